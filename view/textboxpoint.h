#pragma once
// Moving one point of a text entity's box: the Move Point(s) command stores
// the four corners this gives instead of the one point.

#include <cstdint>

#include "core/records.h"

class CHALVDoc;

// The new box corners A0 to A3 of the text entity when the point points[0]
// (as picked) goes to newPoint. The box's rows are A0-A1 and A2-A3, with A2
// beside A0. Type 13 moves whole; other text is resized about the corner
// that stays, keeping its proportions (a box whose rows have no length or
// no width gives its corners unchanged). points must hold four records;
// their first four become the corners. 1 written; 0 when the entity has no
// box of four points or no work block was had (points untouched).
int MoveTextBoxPoint(const CHALVDoc& doc, std::int32_t entity, PointRecord* points, const PointRecord& newPoint);
