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
#include <vector>

#include "core/records.h"

class CHALVDoc;
class CHALVView;

// The layer statuses of a document, each read once for a walk over its
// entities (when an entity on that layer first asks) instead of under one
// lock per entity.
class LayerStatusSnapshot {
 public:
  explicit LayerStatusSnapshot(const CHALVDoc& doc) : doc_(doc) {}
  // What CHALVDoc::GetLayerStatus gives for the layer.
  int operator[](std::uint8_t layer) const {
    if (!known_[layer]) Read(layer);
    return status_[layer];
  }

 private:
  void Read(std::uint8_t layer) const;

  const CHALVDoc& doc_;
  mutable bool known_[256]{};
  mutable int status_[256];
};

// The entity records of a walk, copied out of the table a block at a time
// instead of under one lock per record.
class RecordRun {
 public:
  explicit RecordRun(const CHALVDoc& doc) : doc_(doc) {}
  // The record of entity k (below the entity count), as GetEntityRecord
  // gives it.
  const EntityRecord& At(std::int32_t k);

 private:
  const CHALVDoc& doc_;
  std::vector<EntityRecord> records_;
  std::int32_t first_ = 0;
  std::int32_t count_ = 0;
};

// The entity's stored points as GetEntityPoints gives them (at most max),
// read with its record in hand. When there is room the two extents points
// that follow them are read in the same run, into out[r.pointCount] and
// out[r.pointCount + 1], and withBox is set. In the animation mode the
// points of an entity with a matrix are moved by it (and come without the
// box, which is the stored entity's).
std::int32_t ReadStoredPoints(const CHALVDoc& doc, std::int32_t entity, const EntityRecord& r, PointRecord* out, std::int32_t max,
                              bool& withBox);

class ReachBound {
 public:
  // viewMode: distances in the view's x and y (the pick's 2-D select mode),
  // else 3-D world distances.
  ReachBound(const CHALVView& view, const PointRecord& probe, bool viewMode);

  // Loads the stored extents box of the entity; false when it has none
  // (a grid header, an entity without points).
  bool Load(const CHALVDoc& doc, const EntityRecord& record);
  // Takes the box from its two corners (as ReadStoredPoints gives them).
  bool Load(const PointRecord& lo, const PointRecord& hi);
  // True when the loaded box holds all count world points.
  bool Holds(const PointRecord* points, int count) const;
  // True when no point of the loaded box can come strictly nearer than best
  // (best below 0: nothing found yet, so anything can).
  bool CannotBeat(double best) const;
  // True when no point of the loaded box can meet the probe exactly.
  bool CannotMeet() const;

 private:
  // How far the probe lies outside the loaded box along each axis (x and y
  // of the view in view mode), and the allowance for rounding. False when
  // no bound can be given.
  struct Gaps {
    double x = 0.0, y = 0.0, z = 0.0, margin = 0.0;
  };
  bool Measure(Gaps& gaps) const;

  bool viewMode_;
  bool affine_ = false;  // view mode: the projection has no perspective divide
  double matrix_[16]{};
  double absMatrix_[16]{};
  double offset_[2]{};
  double base_[2]{};         // the x and y rows' translation less the offsets
  double fixedScale_ = 0.0;  // the part of the rounding allowance every box shares
  PointRecord probe_;
  double probeView_[2]{};
  PointRecord lo_{};
  PointRecord hi_{};
};
