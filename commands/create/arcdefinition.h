#pragma once
// The definition routine of each circle and arc command, chosen by its id:
// the one place the builder of the entity and the shape shown while the
// points are entered take it from, so the two agree.

#include <cstdint>

#include "core/records.h"

// The option values the circle and arc commands read (degrees, drawing
// units).
struct ArcCommandValues {
  double arcAngleDegrees = 0.0;
  double arcRadius = 0.0;
  double circleRadius = 0.0;
};
// The values of the application's command options now.
ArcCommandValues CurrentArcCommandValues();

// Turns the entered points of a circle or arc command (10030, 10068,
// 10074-10076, 10219, 10220, 10474, 10476, 10600, 10602, 10603) into its
// stored definition in place (count updated); 0 when the points define none
// or the id is none of them.
int DefineArcOfCommand(std::uint16_t commandId, PointRecord* points, int& count, const ArcCommandValues& values);
