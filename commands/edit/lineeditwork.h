#pragma once
// The pieces of the line and point edits that work on point lists alone,
// and the undo bookkeeping they share.

#include <array>
#include <cstdint>
#include <vector>

#include "core/records.h"
#include "view/pick.h"

class CHALVDoc;

// The pick of Smooth, Segment and Extend: by type, on the drawn shape,
// within 20 view units.
inline constexpr std::int32_t kLineEditPickFlags = kPickNoVertexPhase | kPickTypeLetters;
inline constexpr double kLineEditPickAperture = 20.0;
// Segment's area of expanded points: a line with more does not fit it.
inline constexpr std::int32_t kSegmentAreaPoints = 1002;
// The point edits read an entity into one work buffer of this many points;
// an entity that already fills it takes no further point.
inline constexpr std::int32_t kPointEditCapacity = 5000;

// Smooth Line's points: the ends kept, the inner points averaged in groups
// of five (a last group of two to four too, a single leftover dropped), in
// place. The new count.
std::int32_t SmoothPoints(PointRecord* points, std::int32_t count);

// Segment's walk: the polyline cut into parts pieces of equal length
// (steps of 0.001 or less count for nothing). A closed line's short
// remainder joins its last piece; an open line's remainder of at most half
// a piece is dropped. false when the line has no length.
bool CutIntoPieces(const PointRecord* points, std::int32_t count, std::int32_t parts,
                   std::vector<std::vector<PointRecord>>& pieces);

// Segment of a circle or arc definition (type 16): parts arc definitions
// (centre, start, end, plane point) of equal sweep; an arc from its start
// to its end counter-clockwise, a full circle from the direction of the
// entered point. false when the definition has no radius or plane.
bool DivideCircle(const PointRecord* definition, int count, PointRecord entered, std::int32_t parts,
                  std::vector<std::array<PointRecord, 4>>& arcs);

// The entity joins the undo step the dispatch has already opened (the
// other entities aged by it): copied with its age before the step, then
// marked as changed by it. 1, or 0 when the copy failed (nothing changed).
int JoinEntityToOpenStep(CHALVDoc& doc, std::int32_t entity);
