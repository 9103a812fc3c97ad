#pragma once
// What the point moves (the commands and their rubber band) share: the
// point-selection mark, the point the selection hit test grabbed, and the
// rebuild of an ellipse whose defining point moved.

#include <cstdint>

#include "core/records.h"

class CHALVDoc;

// Dimensions (74 to 81) move their points through their own engine.
inline bool IsDimensionType(unsigned type) { return type >= kEntDimFirst && type <= kEntDimLast; }

// The point-selection mark of a stored point: bit 0 of its w taken as an
// integer (point selection writes 1.0). A w no integer holds is unmarked.
bool IsMarkedPoint(const PointRecord& p);

// Whether the point the selection hit test kept (m_dragPick.edit: entity
// and point index) is a marked point. A 2-D text or an image is grabbed by
// its box, never by a marked point.
bool IsGrabbedPointMarked(const CHALVDoc& doc);

// Rebuilds an ellipse (2, from its centre and two axis points) or an
// elliptical arc (7, from its whole definition, so that its ends stay on
// it) after a defining point moved: count points (at least 3, or 7 for the
// arc), their w and flags kept. false with the points unchanged when no
// ellipse fits them.
bool RebuildMovedEllipse(unsigned type, PointRecord* points, std::int32_t count);
