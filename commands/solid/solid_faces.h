#pragma once
// The faces of one solid as the ray test walks them, kept for a run: each
// plane and grid cell (of four outline points or more) below the entity
// limit, in the walk's order, with its plane frame, its outline turned
// into that frame and flattened onto the plane, and the box of that
// outline in the world widened by the test's tolerance. A tree of the
// boxes hands a ray only the faces it can reach (in the walk's order), so
// a test costs what the faces near the ray cost, not what all of them do.

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "commands/solid/solid.h"
#include "core/plane.h"

class CHALVDoc;

// 1 inside, -1 outside, 0 on the outline (tolerance 0.0025) of the polygon
// of n points (1-based arrays, x and y only); an open outline counts as
// closed when n is below 5000.
int LocatePointInOutline(const double* xs, const double* ys, std::int32_t n, double x, double y);

// The crossing of the segment start -> end (world) with a face given by
// its frame, flattened outline (1-based, n points) and height z0: -1 none,
// 0 on the outline, 1 inside, 2 the start lies on the face, 3 the end does.
// crossing: the point in the face's frame.
int CrossFaceInFrame(const PlaneRotation& frame, const double* xs, const double* ys, std::int32_t n, double z0,
                     const double* start, const double* end, double* crossing);

struct SolidFace {
  std::int32_t entity = 0;  // the plane or grid header it came from
  bool hasPlane = false;
  bool isPlane = false;     // a plane (not a grid cell)
  PlaneRotation frame{1.0, 0.0, 1.0, 0.0};
  double z0 = 0.0;
  std::int32_t first = 0;   // its first outline point in the set's tables
  std::int32_t count = 0;
  double box[6]{};          // minimum x, y, z, maximum x, y, z (world, widened)
};

class SolidFaceSet {
 public:
  struct Key {
    std::int16_t solid = 0;
    std::int32_t limit = -1;
    double scale = 1.0;
    std::uint64_t geometry = 0;
    std::uint64_t epoch = 0;
    const CHALVDoc* doc = nullptr;
    bool operator==(const Key&) const = default;
  };

  // Takes the faces of the key's solid below its limit, every point times
  // its scale.
  void Build(const CHALVDoc& doc, const Key& key);
  const Key& KeyOf() const { return key_; }

  const std::vector<SolidFace>& Faces() const { return faces_; }
  // The outline of a face in its frame, 1-based: index 1 is its first point.
  const double* OutlineX(const SolidFace& f) const { return xs_.data() + f.first - 1; }
  const double* OutlineY(const SolidFace& f) const { return ys_.data() + f.first - 1; }

  // The faces the segment may meet or graze, by rising index (faces
  // without a plane always among them).
  void FacesNear(const double* start, const double* end, std::vector<std::int32_t>& out) const;

 private:
  struct Node {
    double box[6];
    std::int32_t left = -1;   // children, or -1 for a leaf
    std::int32_t right = -1;
    std::int32_t first = 0;   // a leaf's range in order_
    std::int32_t count = 0;
  };
  void BuildTree() const;
  std::int32_t BuildNode(std::int32_t first, std::int32_t count) const;
  // The columns along z of a grid over the faces' reach in x and y, each
  // listing the faces whose box reaches into it; none when they would be
  // too many.
  void BuildColumns();
  std::int32_t ColumnOf(double v, int axis) const;

  Key key_;
  std::vector<SolidFace> faces_;
  // The faces' boxes side by side, for the tree's build and walk.
  std::vector<std::array<double, 6>> boxes_;
  std::vector<double> xs_, ys_;
  // The faces with a plane, as the tree holds them (built on first need).
  mutable std::vector<std::int32_t> order_;
  std::vector<std::int32_t> noPlane_;    // faces without one
  mutable std::vector<Node> nodes_;
  mutable bool treeBuilt_ = false;
  double reach_[6]{};                    // the box of the faces with a plane
  std::int32_t columnsX_ = 0, columnsY_ = 0;
  double columnOrigin_[2]{}, columnStep_[2]{};
  std::vector<std::int32_t> columnStart_;  // per column, its first entry; one more at the end
  // A face in a column with its reach in x and y (single precision).
  struct ColumnEntry {
    std::int32_t face;
    float x0, y0, x1, y1;
  };
  std::vector<ColumnEntry> columns_;
};

// The intersection lines (type 1, solid -11) from a first entity on, found
// by the x of either end, so that a segment already recorded is found
// without a walk over the drawing. Taken again from the drawing whenever
// the kernel changed lines other than by recording one.
struct CHALVSolid::LineIndex {
  struct Line {
    std::int32_t entity;
    double a[3], b[3];
  };
  std::int32_t first = -1;
  bool valid = false;
  std::vector<Line> lines;
  std::multimap<double, std::int32_t> byX;  // the x of each end -> its line

  void Insert(std::int32_t entity, const double* a, const double* b) {
    const auto slot = static_cast<std::int32_t>(lines.size());
    lines.push_back(Line{entity, {a[0], a[1], a[2]}, {b[0], b[1], b[2]}});
    byX.emplace(a[0], slot);
    byX.emplace(b[0], slot);
  }
};
