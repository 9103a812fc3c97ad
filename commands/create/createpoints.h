#pragma once
// Small tests on entered points shared by the creation builders.

#include <cstdint>

#include "core/records.h"

// True when the first count points all lie on the first one (x, y and z
// exactly equal): such input spans nothing.
bool AllPointsCoincide(const PointRecord* points, std::int32_t count);
