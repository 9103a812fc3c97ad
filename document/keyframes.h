#pragma once
// The keyframe animation's arithmetic and queries over a keyframe array (a
// document's AnimationKeys::frames, kept in ascending frame order).
//
// Map:
// - movement: StaysStill / ScalesOrTurns, TurnMatrix, MovementMatrix (a
//   part of an increment as a matrix), ComputeStepMatrix (the per-frame step
//   between two absolute matrices), ComposeAxisRotations;
// - finders: the keyframes holding an entity (previous, next, first, last)
//   and the keyframes of a view (first, last, the pair around a frame);
// - filing: NormalizeKeyframes (files the last record: merge, insertion
//   with its increment split, step matrices), DeleteKeyframeAt and
//   CopyKeyframeTo (each folds the increments it moves);
// - evaluation at a frame: EntityMatricesAtFrame, ViewAtFrame and
//   LightsKeyframeAt;
// - FillKeyframe (a record's view part from a view or another record) and
//   IsAnimationKeyCommand.
//
// Matrices are 16 doubles, row-major, points as columns (A x B applies B
// first), translation in elements 3, 7 and 11.

#include <cstdint>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

#include "core/vecmath.h"
#include "document/animkeys.h"
#include "platform/memory/memory.h"

class CHALVDoc;
class CHALVView;
struct ViewParameters;

using KeyframeArray = std::vector<Keyframe>;

// Below this a scale step counts as none and an angle as zero.
inline constexpr double kKeyframeEps = 0.00001;

// |scale - 1| > eps or |angle| > eps.
bool ScalesOrTurns(const AnimationTransform& t);
// |scale - 1| < eps and |angle| < eps (a magnitude of exactly eps is
// neither still nor moving by ScalesOrTurns).
bool StaysStill(const AnimationTransform& t);

// The right-handed turn by angle about the axis (x, y, z, normalised here;
// a zero axis gives the identity).
void TurnMatrix(double x, double y, double z, double angle, double* out16);

// The part a/d of increment t as a matrix: translate(t.translation a/d) x
// translate(centre) x turn(axis, angle a/d) x scale(q^a) x
// translate(-centre), q = scale^(1/d). d > 0.
void MovementMatrix(const AnimationTransform& t, double a, double d, double* out16);

// The per-frame step from absolute matrix p at frameA to q at frameB: the
// turn per frame in the 3 x 3 part, the translation per frame in 3, 7 and
// 11, the scale per frame in element 15. Equal frames, a scale of 0 or a
// non-finite movement give the identity (element 15 = 1).
void ComputeStepMatrix(const double* p, std::int32_t frameA, const double* q, std::int32_t frameB, double* out16);

// One turn equal to `first` followed by `second` (x, y, z the axis, w the
// angle); the axis is oriented so that the angle, at most pi, turns the
// right way.
PointRecord ComposeAxisRotations(const PointRecord& first, const PointRecord& second);

// The turn of the rotation part of m (3 x 3, possibly scaled by s) found from
// its axis: the angle from a vector v across the axis to m v, about v x m v.
// A half turn has no plane through v and m v: its axis is the solved one.
struct AxisTurn {
  Vector3 axis{1.0, 0.0, 0.0};
  double angle = 0.0;  // 0 to pi
};
AxisTurn TurnOfMatrix(const double* m, double s);

// ---- Finders (slot: out, the entity's slot in the keyframe found) ----------------------

// The highest index below `before` holding the entity; -1 when none, when
// before is 0 or with fewer than two keyframes.
int FindPrevKeyframeWithEntity(const KeyframeArray& frames, int before, std::int32_t entity, int* slot);
// The lowest index above `after` holding the entity; -1 when none, when
// after is the last index or with fewer than two keyframes.
int FindNextKeyframeWithEntity(const KeyframeArray& frames, int after, std::int32_t entity, int* slot);
int FindFirstKeyframeWithEntity(const KeyframeArray& frames, std::int32_t entity, int* slot);
int FindLastKeyframeWithEntity(const KeyframeArray& frames, std::int32_t entity, int* slot);
// The slot of the entity in one keyframe, or -1.
int KeyframeSlotOf(const Keyframe& frame, std::int32_t entity);

// Keyframes whose view name occurs in the view's caption (an empty name
// matches every view): the lowest and the highest index, -1 when none.
int FindFirstViewKeyframe(const KeyframeArray& frames, std::string_view caption);
int FindLastViewKeyframe(const KeyframeArray& frames, std::string_view caption);
// The view's pair of keyframes around the frame: its last keyframe before
// the frame and its first at or after it; 1, or -1 when its keyframes do not
// enclose the frame.
int FindViewKeyframeRange(const KeyframeArray& frames, std::int32_t frame, std::string_view caption, int* first,
                          int* last);

// ---- Filing --------------------------------------------------------------------------

// Files the last record (just appended) in frame order: merged into a
// keyframe of the same frame, or moved to its place with the increments
// around it split; the step matrices it changes are recomputed.
void NormalizeKeyframes(KeyframeArray& frames);
// Merges keyframe newIndex (the last) into earlierIndex of the same frame;
// the caller drops newIndex afterwards. False when earlierIndex could not
// grow for the new entities (it keeps what was merged already).
bool MergeKeyframeInto(KeyframeArray& frames, int newIndex, int earlierIndex);
// Redistributes the increments around keyframe `index` just inserted.
void SplitKeyframeIncrements(KeyframeArray& frames, int index);
// Recomputes the step matrices of keyframe `index` from each entity's
// previous holder (identity without one).
void ComputeKeyframeSteps(KeyframeArray& frames, int index);
// Deletes the keyframe of `frame`, folding its increments into each
// entity's next holder; false when no keyframe has that frame.
bool DeleteKeyframeAt(KeyframeArray& frames, std::int32_t frame);
// Copies the keyframe of frame `source` to frame `target` (the movement
// passes to the copy); false when target is taken, source has none or
// memory fails.
bool CopyKeyframeTo(KeyframeArray& frames, std::int32_t target, std::int32_t source);

// The four blocks of a keyframe, locked for one operation. No keyframe's
// blocks may grow while one is alive.
class KeySlots {
 public:
  explicit KeySlots(const Keyframe& k)
      : keys_(k.keys.Handle()), matrices_(k.matrices.Handle()), steps_(k.steps.Handle()),
        increments_(k.transforms.Handle()), count_(k.keyCount) {
    if (!keys_ || !matrices_ || !steps_ || !increments_) count_ = 0;
  }
  int Count() const { return count_; }
  std::int32_t& Key(int s) const { return keys_[static_cast<std::size_t>(s)]; }
  double* Matrix(int s) const { return matrices_.get() + 16 * static_cast<std::size_t>(s); }
  double* Step(int s) const { return steps_.get() + 16 * static_cast<std::size_t>(s); }
  AnimationTransform& Increment(int s) const { return increments_[static_cast<std::size_t>(s)]; }

 private:
  platform::MemLockGuard<std::int32_t> keys_;
  platform::MemLockGuard<double> matrices_;
  platform::MemLockGuard<double> steps_;
  platform::MemLockGuard<AnimationTransform> increments_;
  int count_;
};

// The holders of a keyframe array for one evaluation: every keyframe's
// blocks locked once and its keys sorted with their first slots, so a
// drawing's matrices are found by binary search instead of a walk over
// every key of every keyframe for each entity. No keyframe may change while
// one is alive.
class HolderIndex {
 public:
  explicit HolderIndex(const KeyframeArray& frames);
  const KeySlots& Slots(int k) const { return slots_[static_cast<std::size_t>(k)]; }
  // The entity's first slot in keyframe k, or -1.
  int SlotIn(int k, std::int32_t entity) const;
  // The first holder from `from` stepping by `direction` up to (not
  // including) `to`, as the finders; -1 when none.
  int Holder(int from, int to, int direction, std::int32_t entity, int* slot) const;

 private:
  std::deque<KeySlots> slots_;
  std::vector<std::vector<std::pair<std::int32_t, int>>> index_;
};

// The entity's matrix at keyframe `key`'s frame as playback shows it: its
// own matrix there, else the one between its holders around the keyframe;
// false when no holders enclose it.
bool EntityMatrixAtKeyframe(const KeyframeArray& frames, const HolderIndex& index, int key, std::int32_t entity,
                            double* out16);

// ---- Evaluation at a frame -----------------------------------------------------------

// Every entry of the list takes the entity's matrix at the frame: its first
// holder's before the first keyframe, interpolated between two holders, its
// last holder's after that; entries held only later, and those no keyframe
// holds, keep theirs. Nothing with fewer than two keyframes.
void EntityMatricesAtFrame(const KeyframeArray& frames, std::int32_t frame, EntityMatrixList& list);
// Every entry takes the absolute matrix of the first keyframe holding it.
void EntityMatricesAtStart(const KeyframeArray& frames, EntityMatrixList& list);
// The viewing parameters of the view with that caption at the frame; false
// (view unchanged) when it has no keyframe enclosing or bounding the frame.
bool ViewAtFrame(const KeyframeArray& frames, std::int32_t frame, std::string_view caption, ViewParameters& view);
// The keyframe whose lights hold at the frame: the last one at or before
// it, keyframe 0 before the first; -1 with fewer than two keyframes.
int LightsKeyframeAt(const KeyframeArray& frames, std::int32_t frame);
// Copies a keyframe's view fields into viewing parameters.
void TakeKeyframeView(const KeyframeView& source, ViewParameters& view);

// The name a view's keyframes carry: its caption from two characters after
// the first ':' ("drawing : view"), else the whole caption, at most 255.
std::string KeyframeViewName(std::string_view caption);
// Fills the record's view part from the view (name, viewing parameters) and
// the document's lights, or, without a view, copies it from `source` (with
// neither, only the lights are filled).
void FillKeyframe(KeyframeView& record, const KeyframeView* source, const CHALVView* view, const CHALVDoc* doc);

// The commands after which animation mode records a keyframe.
bool IsAnimationKeyCommand(std::uint16_t id);
