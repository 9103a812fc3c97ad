#pragma once
// Scan conversion of a closed polygon ring in device coordinates (x the
// pixel column, y the pixel row, z the view depth): the edge table sorted
// by the edges' lower ends, and the active edge list of one scanline with
// x, depth and a three-value attribute (a vertex normal, or a darkness in
// its first value) and their per-row steps, kept sorted by x.
//
// Calling order: BuildEdgeTable once per ring, BeginActiveEdges for the
// first scanline, then NextActiveEdges with y one more each time. The
// depth pass and the flat fill use the same lists without attributes (null
// attributes: the attribute values stay 0). An edge is horizontal when its
// ends' y differ by less than 0.00001; otherwise its lower end belongs to
// it and its upper end does not.

#include <cstdint>

#include "core/records.h"
#include "render/workarray.h"

namespace render {

enum EdgeKind : std::int32_t { kEdgeDescending = 0, kEdgeAscending = 1, kEdgeHorizontal = 2 };

struct Attribute3 {
  double v[3];
};

struct ActiveEdge {
  std::int32_t edge;  // position in the edge table
  double x;
  double depth;
  double xStep;
  double depthStep;
  Attribute3 attribute;
  Attribute3 attributeStep;
};

class EdgeLists {
 public:
  // Fills the edge table of the ring (count points, the last repeating the
  // first: count - 1 edges); false when the lists could not grow to it.
  bool BuildEdgeTable(const PointRecord* points, int count);
  // Empties the list and the edge counter and builds the list of scanline
  // y. attributes: one per point, or null. normalise: the attributes are
  // normals (Phong), renormalised after every step.
  void BeginActiveEdges(const PointRecord* points, int count, int y, const Attribute3* attributes, bool normalise);
  // Moves the list to scanline y (one more than the last).
  void NextActiveEdges(const PointRecord* points, int count, int y, const Attribute3* attributes, bool normalise);

  int ActiveCount() const { return activeCount_; }
  const ActiveEdge& Active(int i) const { return active_[static_cast<std::size_t>(i)]; }
  // Edge-table entries examined since BeginActiveEdges.
  int EdgeCounter() const { return edgeCounter_; }
  // The table, in sorted order.
  int EdgeCount() const { return edgeCount_; }
  std::int32_t TableStart(int i) const { return start_[static_cast<std::size_t>(i)]; }
  std::int32_t TableKind(int i) const { return kind_[static_cast<std::size_t>(i)]; }
  double TableKey(int i) const { return key_[static_cast<std::size_t>(i)]; }

 private:
  void AddStarting(const PointRecord* points, int y, const Attribute3* attributes);
  void Insert(const ActiveEdge& entry);
  void Normalise();

  WorkArray<std::int32_t> start_;
  WorkArray<std::int32_t> kind_;
  WorkArray<double> key_;
  WorkArray<ActiveEdge> active_;
  int edgeCount_ = 0;
  int activeCount_ = 0;
  int edgeCounter_ = 0;
};

}  // namespace render
