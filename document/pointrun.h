#pragma once
// Giving one entity a longer or shorter run of points in the middle of the
// point table: the runs after it move along, so that no run ever overlaps
// another and the table keeps the entities' order.
#include <cstdint>

class CHALVDoc;

// The most points a run can grow by in one call.
inline constexpr std::int32_t kMaxPointRunGrowth = 5000;

// Gives the entity a run of count defining points (and its two extents
// points) in place of its own: the first min(old, new) points stay, added
// ones are zero; the caller writes the points and the extents next. 1, or
// 0 with nothing changed for an entity without points, a growth over
// kMaxPointRunGrowth or a table that cannot grow.
int ResizeEntityPointRun(CHALVDoc& doc, std::int32_t entity, std::int32_t count);
