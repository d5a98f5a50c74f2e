#include "drive/waypoint.h"

#include <cmath>
#include <string>

#include "events/events.h"
#include "settlement/settlement.h"
#include "shell/clock.h"
#include "shell/console.h"
#include "shell/trip_state.h"

namespace rw {
namespace {

// The kind is the whole part of the code; each event reads its own parameter from the
// fraction left in `eventParam`.
void RunEventOfKind(int kind) {
  switch (kind) {
    case 1:
      TimeZoneChange();
      break;
    case 2:
      TollBooth();
      break;
    case 3:
      ConstructionZone();
      break;
    case 4:
      RadarTrap();
      break;
    case 5:
      WeighStation();
      break;
    case 6:
      RockSlide();
      break;
    case 7:
      RefrigerationFailure();
      break;
    default:
      break;  // only announced
  }
}

// The events write from row 5 down; their area is blanked for the road lines that follow,
// leaving the right edge and anything written lower down standing.
void ClearEventArea() {
  const std::string blanks(70, ' ');
  for (int row = 5; row <= 11; ++row) {
    Locate(row, 1);
    PrintLine(blanks);
  }
}

}  // namespace

void PassWaypoint() {
  const int leg = state.nextLeg;
  const int route = state.route;
  // Written over whatever the row held: a shorter name leaves the end of a longer one.
  Locate(4, 1);
  PrintLine(" You have just passed " + state.legPlace[leg][route]);
  state.eventParam = state.legEvent[leg][route];
  state.speedLimit = 55;  // every waypoint ends whatever limit came before it
  const int kind = static_cast<int>(std::floor(state.eventParam));
  RunEventOfKind(kind);
  ++state.nextLeg;
  if (kind == 8) ArriveInNewYork();
  ClearEventArea();
  Locate(5, 1);
}

}  // namespace rw
