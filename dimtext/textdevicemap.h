#pragma once
// Device points of a text's glyph points, which lie in the text's own plane.
//
// The general path turns each point back from the plane into the world and
// projects it through the view's 4x4 matrix. In a parallel view both steps
// are affine, so one composed 2x3 map gives the device point in a few
// products. The composed sums round differently from the general path's, so
// a coordinate that comes out within a safe margin of an integer (where the
// truncation to a pixel could tip either way) is worked again through the
// general path: the device points are always exactly the general path's.
#include <cstdint>

#include "core/plane.h"
#include "core/records.h"
#include "platform/draw/dc.h"
#include "platform/draw/glyphoutline.h"
#include "view/draw/clip.h"

class CHALVView;

class PlaneDeviceMap {
 public:
  // The map of points at depth in the plane of rotation. Perspective views
  // (and a missing view) take the general path for every point.
  PlaneDeviceMap(const CHALVView* view, const PlaneRotation& rotation, double depth);

  // As ProjectForDrawing of the plane points (at the map's depth) turned
  // back into the world; returns the number of points written. dropRepeats
  // leaves out the points that repeat the one before them on the device
  // (and lie, with the next one, in front of the near cut): the segment
  // between them is empty and the next starts on the same pixel, so a
  // polyline draws the same pixels. The last point always stays, so that a
  // list of two or more keeps two or more.
  int Project(const platform::GlyphPoint* plane, int count, ProjectedPoint* out, bool dropRepeats) const;
  // As CHALVView::WorldToClientArray of those world points, with the same
  // choice (an edge between two equal points crosses no row, so a polygon
  // fills the same pixels).
  int ToClient(const platform::GlyphPoint* plane, int count, platform::IntPoint* out, bool dropRepeats) const;
  // The world point of a plane point, as the general path has it.
  PointRecord ToWorld(const platform::GlyphPoint& plane) const;

 private:
  // The device x and y of a plane point by the composed map, truncated
  // toward zero into pixel; false when either lies too near a pixel
  // boundary to be trusted.
  bool Composed(const platform::GlyphPoint& plane, std::int32_t* pixel) const;

  const CHALVView* m_view;
  PlaneRotation m_rotation;
  double m_depth;
  bool m_composed = false;
  // device axis = along[axis] * x + across[axis] * y + offset[axis]
  double m_along[2] = {};
  double m_across[2] = {};
  double m_offset[2] = {};
  // The margin within which the composed value of an axis may differ from
  // the general path's: a part growing with the point's coordinates and a
  // fixed part (the depth, the matrix's and the view's offsets).
  double m_marginPerReach[2] = {};
  double m_marginFixed[2] = {};
};
