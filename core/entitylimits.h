#pragma once
// The most points one entity of a drawing holds: a work buffer's worth, so
// that every entity can be fetched into one (its two extents points are
// copied in pieces where they go along). Longer runs of points are split
// into entities of this many.

#include "core/pointbuffer.h"

inline constexpr int kMaxEntityPoints = PointWorkBuffer::kCapacity;
