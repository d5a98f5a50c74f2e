/*
 * Holds the game's single record and resets it by saving the trip totals, assigning a fresh
 * record, then putting them back.
 */
#include "shell/trip_state.h"

namespace rw {

TripState state;

void ResetForRestart(bool clearProfitAndTickets) {
  const float tripsMade = state.tripsMade;
  const float totalProfit = clearProfitAndTickets ? 0.0f : state.totalProfit;
  const int16_t ticketCount = clearProfitAndTickets ? int16_t{0} : state.ticketCount;
  state = TripState{};
  state.tripsMade = tripsMade;
  state.totalProfit = totalProfit;
  state.ticketCount = ticketCount;
}

}  // namespace rw
