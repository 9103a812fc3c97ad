#pragma once
// A cheap lower bound on how near the points of an entity can come to a
// pick's probe, taken from the entity's stored extents box, so that an
// entity that cannot beat the best distance found so far is passed over
// before its points are projected and measured.
//
// The box is only trusted for points it is seen to hold: callers test their
// points with Holds first, which costs a few comparisons per point against
// the projection and the distance it saves.

#include <cstdint>

#include "core/records.h"

class CHALVDoc;
class CHALVView;

class ReachBound {
 public:
  // viewMode: distances in the view's x and y (the pick's 2-D select mode),
  // else 3-D world distances.
  ReachBound(const CHALVView& view, const PointRecord& probe, bool viewMode);

  // Loads the stored extents box of the entity; false when it has none
  // (a grid header, an entity without points).
  bool Load(const CHALVDoc& doc, const EntityRecord& record);
  // True when the loaded box holds all count world points.
  bool Holds(const PointRecord* points, int count) const;
  // True when no point of the loaded box can come strictly nearer than best
  // (best below 0: nothing found yet, so anything can).
  bool CannotBeat(double best) const { return best >= 0.0 && Below() > best; }
  // True when no point of the loaded box can meet the probe exactly.
  bool CannotMeet() const { return Below() > 0.0; }

 private:
  // A distance that no point of the loaded box comes nearer than, less a
  // margin for rounding; 0 when none can be given.
  double Below() const;

  bool viewMode_;
  bool affine_ = false;  // view mode: the projection has no perspective divide
  double matrix_[16]{};
  double offset_[2]{};
  PointRecord probe_;
  double probeView_[2]{};
  PointRecord lo_{};
  PointRecord hi_{};
};
