#pragma once
// Distance from a probe to a polyline, in the view's plane or in world space,
// against a running best shared by all polylines of one pick; the inside test
// and the region pick that find hatches, bitmaps and symbols by containment.

#include <cstdint>

#include "core/records.h"

class CHALVDoc;
class CHALVView;

// Who a measured polyline stands for, for the pick-list exclusions. pickList
// is the document whose pick list refuses earlier picks, or null for none.
struct PolylineOwner {
  const CHALVDoc* pickList = nullptr;
  std::int32_t entity = -1;
  std::int32_t subIndex = 0;  // grid cell column; 0 otherwise, -1 for spans
};

// Projects points into the view in place and measures x-y distances to the
// view point (px, py). out holds the nearest point in view coordinates (and
// with withEnds the two ends of its segment after it). Returns the index of
// the best segment when this polyline improved on best, else -1.
int NearestPointOnPolylineView(const CHALVView& view, PointRecord* points, int count, double px, double py,
                               PointRecord* out, double& best, bool withEnds, const PolylineOwner& owner);
// The same with 3-D distances in world coordinates.
int NearestPointOnPolyline3D(const PointRecord* points, int count, const PointRecord& probe, PointRecord* out,
                             double& best, bool withEnds, const PolylineOwner& owner);

// 1 when the view point (x, y) lies inside the view projection of the
// polygon (closed implicitly), 0 otherwise; a point within 0.05 view units of
// an edge crossing counts as outside.
int PointInViewPolygon(const CHALVView& view, const PointRecord* points, int count, double x, double y);

// The six faces of a symbol insert's box, each a closed outline of five
// points, from the eight corners ExpandSymbolFrame makes of its frame: the
// origin corner, its neighbours along x, y and z, the far corner, then the
// far corners of the bottom, the y-z and the x-z sides. Bottom and top come
// first, then the sides at the far y, the near y, the near x and the far x.
inline constexpr int kSymbolBoxFaces = 6;
inline constexpr int kSymbolFacePoints = 5;
void SymbolBoxFaces(const PointRecord* corners, PointRecord (*faces)[kSymbolFacePoints]);

// The entity of a type in typeCodes (zero-terminated) whose region contains
// the world point, or -1. On a hit point becomes the nearest point of that
// region's boundary (world coordinates; with flag 0x1000 followed by the ends
// of the segment) and pointIndex the boundary segment. flags: 0x400, 0x800,
// 0x8000 and 0x1000 of the pick; viewMode measures in the view's plane.
std::int32_t PickEntityInside(const CHALVView& view, PointRecord* point, std::int32_t* pointIndex, std::int32_t flags,
                              const char* typeCodes, const CHALVDoc* pickList, bool viewMode);
