#pragma once
// The one record of every game variable. Members keep the types the game was designed with:
// 16-bit whole numbers, single-precision money, fuel and weights, plain texts, and tables
// indexed the way the scenes index them.

#include <array>
#include <cstdint>
#include <string>

namespace rw {

inline constexpr int kLegs = 26;   // waypoints 0..25 (0 is never used)
inline constexpr int kRoutes = 3;  // 0 Middle, 1 Northern, 2 Southern

// The loads a trip can carry, as `cargoType` holds them: the number the driver chose them by.
inline constexpr int16_t kOranges = 1;
inline constexpr int16_t kFreight = 2;
inline constexpr int16_t kMail = 3;

template <typename T>
using RouteTable = std::array<std::array<T, kRoutes>, kLegs>;  // [leg][route]

struct TripState {
  // Game-wide members.
  float pauseScale = 0;
  float pauseSeconds = 0;
  float pauseDeadline = 0;
  std::string keyText;
  int16_t keyCode = 0;
  std::string quitAnswer;
  std::string soundPlayer;
  std::array<std::string, 7> dayName;  // 0 Monday .. 6 Sunday
  std::array<std::string, 5> ordinal;  // 1..4; 0 stays empty
  std::string moneyFormat;
  std::string centsFormat;
  std::array<std::string, 4> playerChoice;  // 1..3
  std::array<std::string, 21> pageLine;     // rows 1..20
  int16_t precipitationFlag = 0;

  // Route tables, loaded afresh at every trip setup.
  std::array<int16_t, kRoutes> routeMiles{};
  RouteTable<int16_t> legMile{};
  RouteTable<std::string> legPlace;
  RouteTable<std::string> legRoad;
  RouteTable<float> legEvent{};

  // Trip members.
  int16_t cargoType = 0;  // kOranges, kFreight or kMail
  float cargoWeight = 0;
  int16_t route = 0;
  int16_t policeLevel = 0;
  float tripExpenses = 0;
  int16_t odometer = 0;
  int16_t elapsedHours = 0;
  int16_t hoursAwake = 0;
  int16_t sleepTotal = 0;
  int16_t hoursSinceStop = 0;
  float fuel = 0;
  float fuelBurned = 0;
  float tireRisk = 0;
  float spareTire = 0;
  int16_t speed = 0;
  int16_t speedLimit = 0;
  int16_t nextLeg = 0;
  float eventParam = 0;
  int16_t fatigueFactor = 0;
  std::string fatigueText;
  int16_t weatherFactor = 0;
  std::string weatherText;
  int16_t clockHour = 0;
  int16_t dayIndex = 0;
  std::string clockSuffix;
  int16_t orangeDamage = 0;
  float fuelOutParked = 0;
  float tripProfit = 0;

  // Totals over trips: they outlive a restart.
  float tripsMade = 0;
  float totalProfit = 0;
  int16_t ticketCount = 0;
};

// The process-wide record.
extern TripState state;

// Back to the program-start values for another run of start-up. The totals over trips carry
// over; after an accident the money and the tickets start again from nothing.
void ResetForRestart(bool clearProfitAndTickets);

}  // namespace rw
