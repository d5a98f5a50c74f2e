#pragma once
// Everything that can interrupt an hour on the road. Each scene writes from the cursor's row
// unless it places the cursor itself, and returns to whoever ran it unless it ends the trip.

namespace rw {

// The truck stop, offered every fourth hour: fuel, a tire when the spare is used, sleep.
void TruckStop();
// The hours a rest leaves on the 16-bit clock for the rest of the trip. Without resting, a trip
// adds no more than about 3,700: some 350 hours on the road at 20 MPH, each with at most ten
// hours of flats, tow trucks, barrels and stops, then the waypoints' waits and the warehouse's
// night.
constexpr int kHoursKeptForTheRoad = 4000;

// The police: the hourly speeding roll, the stop itself, radar and construction waypoints.
void SpeedingCheck();
void PoliceStop();
void RadarTrap();
void ConstructionZone();

// Waypoints that stop the truck: a toll, a weigh station, the rock slide at the tunnel.
void TollBooth();
void WeighStation();
void RockSlide();

// Breakdowns: a blown tire, the trailer's refrigeration unit, and the empty-tank chain
// RunOutOfFuel -> BarrelDelivery -> RefrigerationOffDamage, which can be entered further in.
void FlatTire();
void RefrigerationFailure();
void RunOutOfFuel();
void BarrelDelivery();
void RefrigerationOffDamage();
// Miles per gallon at a speed: 4.5 at 55, two tenths less per MPH off 55, and 2.0 from 13 off.
float MilesPerGallon(int speed);

// The end of the truck, and the start-over question.
[[noreturn]] void Accident();

}  // namespace rw
