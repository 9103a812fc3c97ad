#pragma once
// Feedback drawn over stored entities: the point markers of one entity (the
// small squares at its defining points that selection and point editing
// show) and the marks of the hidden edges of planes and grid surfaces.

#include <cstdint>

#include "core/records.h"

namespace platform {
class DeviceContext;
}
class CHALVDoc;
class CHALVView;

// Modes of DrawEntityPointMarkers.
enum PointMarkerMode : int {
  kMarkersOutline = 0,    // outline in "SelectPointColor", filled with "PaperColor"
  kMarkersSelection = 1,  // selected points (w non-zero) filled with "SelectPointColor"
  kMarkersErase = 2,      // outline and fill in "PaperColor"
};

// Colour of the hidden-edge marks: plain yellow.
inline constexpr std::uint32_t kHiddenEdgeMarkColor = 0x0000FFFF;

// Writes the world points of the entity that get markers into out (room for
// 5000 records): all defining points, the first 3 of ellipses, elliptical
// arcs and circles, all but the last 2 of arrows and point marks, none of a
// grid header. Texts and images would show the 8 points of their box, which
// the text engine computes: they get none while it is missing. Returns the
// number of points.
int CollectMarkerPoints(const CHALVDoc& doc, int entityIndex, PointRecord* out);

// Draws the markers of the entity's points that lie in the view's client
// area, a 5 x 5 pixel square each. Returns the number of markers drawn (0
// when the work buffer could not be had).
int DrawEntityPointMarkers(platform::DeviceContext* dc, CHALVView* view, int entityIndex, int mode);

// Draws the marks of the hidden edges of every plane and grid surface of the
// view's document on a visible layer (and not left out of drawing) into dc
// and, when the view has one, into its back-buffer context; with `erase`
// the same segments are painted in the paper colour. Returns the number of
// edges drawn.
int DrawHiddenEdgeMarksInView(platform::DeviceContext* dc, CHALVView* view, int erase);
