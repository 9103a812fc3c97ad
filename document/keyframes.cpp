/*
 * Keeps an array of animation keyframes consistent and works out from it where entities and views
 * stand at a frame. A keyframe holds, per entity slot, an absolute matrix, the increment that led
 * there from the entity's previous holder, and a per-frame step between the two matrices. The
 * array is expected in ascending frame order, so a change of an entity's holders also has to
 * correct the increment or step of its next holder. NormalizeKeyframes files a keyframe appended
 * at the end, by merging it into one at the same frame or by moving it into place and splitting
 * increments. Evaluation builds a HolderIndex and moves the earlier holder's matrix by the
 * fraction of the next holder's increment that has been reached, while view settings are mixed
 * linearly between keyframes of the same view.
 */
#include "document/keyframes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <numbers>
#include <utility>
#include <vector>

#include "core/vecmath.h"
#include "document/halvdoc.h"
#include "view/halvview.h"

namespace {

// Components of an elimination pivot below this are swapped away.
constexpr double kPivotSwap = 0.001;
// Serves as the shortest axis length TurnMatrix accepts, as the floor of a divisor, and as the
// relative sine below which two vectors count as parallel.
constexpr double kNormalise = 1e-10;

// Signed, so that the backward searches can run down to -1 and compare with it.
int Size(const KeyframeArray& frames) { return static_cast<int>(frames.size()); }

// The inverse turn: the same axis with the angle negated.
PointRecord Reversed(const PointRecord& rotation) {
  PointRecord r = rotation;
  r.w = -r.w;
  return r;
}

// A factor of -1 takes the translation back out; only x, y and z change, never w or the flag.
void AddTranslation(PointRecord& to, const PointRecord& t, double factor = 1.0) {
  to.x += factor * t.x;
  to.y += factor * t.y;
  to.z += factor * t.z;
}

// Solves A u = 0 for a 3 x 3 A of rank two (row-major in a[3][3]) by
// elimination with the pivots the rotation arithmetic has always used.
Vector3 SolveRotationAxis(double a[3][3]) {
  // Columns left of fromColumn are not swapped, since the later steps no longer read them.
  auto swapRows = [&](int r, int s, int fromColumn) {
    for (int c = fromColumn; c < 3; ++c) std::swap(a[r][c], a[s][c]);
  };
  // Clears column 0 below the diagonal. When both lower entries are already negligible they stay
  // as they are, because nothing after this block reads them.
  if (std::fabs(a[1][0]) >= kKeyframeEps || std::fabs(a[2][0]) >= kKeyframeEps) {
    int pivot = 0;
    for (int r = 1; r < 3; ++r)
      if (std::fabs(a[r][0]) > std::fabs(a[pivot][0])) pivot = r;
    // Rows change places only when the present pivot is under kPivotSwap, not whenever a larger
    // one exists. Pivoting more eagerly would alter the rounding of the axis.
    if (std::fabs(a[0][0]) < kPivotSwap && pivot != 0) swapRows(0, pivot, 0);
    if (std::fabs(a[0][0]) >= kKeyframeEps) {
      for (int r = 1; r < 3; ++r) {
        const double f = a[r][0] / a[0][0];
        a[r][1] -= f * a[0][1];
        a[r][2] -= f * a[0][2];
        a[r][0] = 0.0;
      }
    }
  }
  // The same elimination for column 1, on the two lower rows.
  if (std::fabs(a[2][1]) >= kKeyframeEps) {
    const int pivot = std::fabs(a[2][1]) > std::fabs(a[1][1]) ? 2 : 1;
    if (std::fabs(a[1][1]) < kPivotSwap && pivot == 2) swapRows(1, 2, 1);
    if (std::fabs(a[1][1]) >= kKeyframeEps) {
      a[2][2] -= a[1][2] * a[2][1] / a[1][1];
      a[2][1] = 0.0;
    }
  }
  Vector3 u{};
  // Back substitution. A column without a usable pivot leaves its unknown free, and that unknown
  // is set to 1. A quarter turn about z gives the rows (-1,-1,0), (1,-1,0), (0,0,0); elimination
  // makes a[1][1] = -2, z is free and becomes 1, y and x come out 0, so the axis is (0,0,1).
  u.z = std::fabs(a[2][2]) >= kKeyframeEps ? 0.0 : 1.0;
  u.y = std::fabs(a[1][1]) >= kKeyframeEps ? -a[1][2] * u.z / a[1][1] : 1.0;
  u.x = std::fabs(a[0][0]) >= kKeyframeEps ? (-a[0][1] * u.y - a[0][2] * u.z) / a[0][0] : 1.0;
  NormalizeVector(u, &u);
  return u;
}

// A vector across the axis.
Vector3 AcrossAxis(const Vector3& u) {
  // A component of about zero means that the coordinate axis itself lies across u. It may be off
  // by as much as kKeyframeEps, which TurnOfMatrix removes by projection.
  if (std::fabs(u.x) < kKeyframeEps) return {1.0, 0.0, 0.0};
  if (std::fabs(u.y) < kKeyframeEps) return {0.0, 1.0, 0.0};
  if (std::fabs(u.z) < kKeyframeEps) return {0.0, 0.0, 1.0};
  // Dot product with u: -y*x + x*y = 0. Both x and y are nonzero here, so the result is never the
  // null vector.
  return {-u.y, u.x, 0.0};
}

// Applies the 3 x 3 part of a row-major 4 x 4 matrix; the translation in elements 3, 7 and 11 is
// ignored.
Vector3 Apply3(const double* m, const Vector3& v) {
  return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
          m[8] * v.x + m[9] * v.y + m[10] * v.z};
}

double Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const Vector3& a) { return std::sqrt(Dot(a, a)); }

}  // namespace

// Finds the axis as the vector that m only scales by s, then turns a vector v lying across it and
// measures the angle from v to m v. The scale s lengthens sine and cosine alike, so it drops out
// of the angle. The angle is 0 to pi and the axis is taken from v x m v, so its direction carries
// the sense: 270 degrees about z is reported as 90 degrees about -z.
AxisTurn TurnOfMatrix(const double* m, double s) {
  double a[3][3];
  // Subtracting s on the diagonal turns m u = s u into the homogeneous system that
  // SolveRotationAxis solves.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) a[r][c] = m[4 * r + c] - (r == c ? s : 0.0);
  const Vector3 u = SolveRotationAxis(a);
  // Exactly across the axis found, so that the angle from v to m v is the
  // whole turn.
  Vector3 v = AcrossAxis(u);
  // The floor on the divisor avoids a division by zero if the axis found has no length.
  const double along = Dot(v, u) / std::max(Dot(u, u), kNormalise);
  v = {v.x - along * u.x, v.y - along * u.y, v.z - along * u.z};
  const Vector3 w = Apply3(m, v);
  Vector3 vxw{};
  CrossProduct(v, w, &vxw);
  const double sine = Length(vxw);
  const double cosine = Dot(v, w);
  AxisTurn turn;
  // Parallel vectors give no usable cross product. Pointing opposite ways they mean a half turn,
  // where the solved axis u has to serve; otherwise the default turn is returned. The negated
  // comparison also sends NaN down this path.
  if (!(sine > kNormalise * Length(v) * Length(w))) {
    if (cosine < 0.0) {
      turn.axis = u;
      turn.angle = std::numbers::pi;
    }
    return turn;
  }
  turn.axis = {vxw.x / sine, vxw.y / sine, vxw.z / sine};
  turn.angle = std::atan2(sine, cosine);
  return turn;
}

namespace {

bool AllFinite(const double* m) {
  return std::all_of(m, m + 16, [](double v) { return std::isfinite(v); });
}

// Stores in own's slot the per-frame step from the entity's previous holder, or the identity when
// there is none. `own` must be the slots of keyframe `index`. The step depends on the two absolute
// matrices and frame numbers, not on the increments, so it has to be redone whenever a matrix or
// the previous holder changes.
void StepOfEntity(const KeyframeArray& frames, int index, int slot, const KeySlots& own) {
  double* step = own.Step(slot);
  int previousSlot = -1;
  const int previous = FindPrevKeyframeWithEntity(frames, index, own.Key(slot), &previousSlot);
  if (previous < 0) {
    IdentityMatrix4(step);
    return;
  }
  const KeySlots before(frames[static_cast<std::size_t>(previous)]);
  ComputeStepMatrix(before.Matrix(previousSlot), frames[static_cast<std::size_t>(previous)].frame, own.Matrix(slot),
                    frames[static_cast<std::size_t>(index)].frame, step);
}

// Recomputes the step of every entity of keyframe `index` at its next holder.
void ComputeNextHoldersSteps(KeyframeArray& frames, int index) {
  const KeySlots own(frames[static_cast<std::size_t>(index)]);
  for (int s = 0; s < own.Count(); ++s) {
    int nextSlot = -1;
    const int next = FindNextKeyframeWithEntity(frames, index, own.Key(s), &nextSlot);
    if (next < 0) continue;
    const KeySlots after(frames[static_cast<std::size_t>(next)]);
    StepOfEntity(frames, next, nextSlot, after);
  }
}

// Moves the movement of a keyframe increment u into K (K takes u back out).
void TakeOut(AnimationTransform& k, const AnimationTransform& u) {
  // The inverse of AddInto on K's side: translations subtract, scales divide, and u's turn is
  // composed reversed.
  AddTranslation(k.translation, u.translation, -1.0);
  k.scale /= u.scale;
  k.rotation = ComposeAxisRotations(k.rotation, Reversed(u.rotation));
  // K now begins after u's translation, so a centre it still scales or turns about has to travel
  // by the same amount.
  if (ScalesOrTurns(k)) AddTranslation(k.centre, u.translation);
}

// Lets u follow p. The centre of p is not touched, so a caller that needs another centre sets it
// before or after the call.
void AddInto(AnimationTransform& p, const AnimationTransform& u) {
  p.scale *= u.scale;
  AddTranslation(p.translation, u.translation);
  p.rotation = ComposeAxisRotations(p.rotation, u.rotation);
}

}  // namespace

// ---- Movement --------------------------------------------------------------------------

bool ScalesOrTurns(const AnimationTransform& t) {
  // Translation does not count: this asks whether the centre matters to the movement.
  return std::fabs(t.scale - 1.0) > kKeyframeEps || std::fabs(t.rotation.w) > kKeyframeEps;
}

// Not the exact negation of ScalesOrTurns: a deviation equal to kKeyframeEps, or a NaN, makes both
// return false. An entity that is only translated also counts as still here.
bool StaysStill(const AnimationTransform& t) {
  return std::fabs(t.scale - 1.0) < kKeyframeEps && std::fabs(t.rotation.w) < kKeyframeEps;
}

// Accepts an axis of any length and normalises it. A null axis gives the identity instead of a
// division by zero.
void TurnMatrix(double x, double y, double z, double angle, double* out16) {
  const double length = std::sqrt(x * x + y * y + z * z);
  if (!(length > kNormalise)) {
    IdentityMatrix4(out16);
    return;
  }
  const PointRecord origin{};
  const PointRecord axis{x / length, y / length, z / length, 0.0, 0};
  AxisRotationMatrix4(origin, axis, angle, out16);
}

// The movement t as it stands after a of its d frames; d must not be zero. Successive
// premultiplication makes the order: centre to the origin, scale, turn, then back to the centre
// plus the translation reached.
void MovementMatrix(const AnimationTransform& t, double a, double d, double* out16) {
  const double f = a / d;
  const PointRecord& c = t.centre;
  double step[16];
  TranslationMatrix4(Vector3{-c.x, -c.y, -c.z}, out16);
  // A scale of exactly 1 and a turn of exactly 0 are identity steps: most
  // moved entities only move, and a played frame evaluates every one of
  // them (the product is the same either way).
  if (t.scale != 1.0) {
    // The scale grows geometrically, so equal spans multiply by equal factors: a scale of 4 over d
    // = 2 frames gives 2 at a = 1, not 2.5. The logarithm needs a positive scale.
    const double q = std::pow(std::exp(std::log(t.scale) / d), a);
    ScaleMatrix4(Vector3{q, q, q}, step);
    PreMultiplyMatrix4(out16, step);
  }
  if (t.rotation.w * f != 0.0) {
    TurnMatrix(t.rotation.x, t.rotation.y, t.rotation.z, t.rotation.w * f, step);
    PreMultiplyMatrix4(out16, step);
  }
  TranslationMatrix4(Vector3{c.x + t.translation.x * f, c.y + t.translation.y * f, c.z + t.translation.z * f}, step);
  PreMultiplyMatrix4(out16, step);
}

// Breaks the movement from p at frameA to q at frameB into equal parts per frame. The result
// starts as the identity and stays so when frameB is not after frameA, when the relative matrix is
// not finite, or when its scale is not positive.
void ComputeStepMatrix(const double* p, std::int32_t frameA, const double* q, std::int32_t frameB, double* out16) {
  IdentityMatrix4(out16);
  const double n = static_cast<double>(frameB) - static_cast<double>(frameA);
  if (!(n > 0.0)) return;
  double r[16];
  InvertMatrix4(p, r);
  double relative[16];
  // Forms q times the inverse of p, the movement that carries the first placement into the second.
  CopyMatrix4(q, relative);
  MultiplyMatrix4(relative, r);
  if (!AllFinite(relative)) return;
  const double t[3] = {relative[3], relative[7], relative[11]};
  relative[3] = relative[7] = relative[11] = 0.0;
  // The length of the first column is the scale, on the understanding that the scale is the same
  // along all axes.
  const double s = std::sqrt(relative[0] * relative[0] + relative[4] * relative[4] + relative[8] * relative[8]);
  if (!(s > 0.0) || !std::isfinite(s)) return;

  bool turns = false;
  for (int r0 = 0; r0 < 3; ++r0)
    for (int c = 0; c < 3; ++c)
      if (r0 != c && std::fabs(relative[4 * r0 + c]) >= kKeyframeEps) turns = true;
  if (turns) {
    const AxisTurn turn = TurnOfMatrix(relative, s);
    double perFrame = turn.angle / n;
    // A turn too small per frame is dropped instead of being stored as noise.
    if (std::fabs(perFrame) < kKeyframeEps) perFrame = 0.0;
    TurnMatrix(turn.axis.x, turn.axis.y, turn.axis.z, perFrame, out16);
  }
  out16[3] = t[0] / n;
  out16[7] = t[1] / n;
  out16[11] = t[2] / n;
  out16[12] = out16[13] = out16[14] = 0.0;
  // Element 15 carries the scale factor per frame, not the usual 1, and the 3 x 3 part stays
  // unscaled. A scale of 8 over 3 frames is stored as 2. Code reading a step must treat this
  // element apart and not apply the array as an ordinary matrix.
  out16[15] = std::exp(std::log(s) / n);
}

// One turn equal to `first` followed by `second`; the order matters when the axes differ. A
// negligible turn returns the other record whole, flag included; otherwise the flag comes from
// `first`. The resulting angle is 0 to pi, so full revolutions are not kept.
PointRecord ComposeAxisRotations(const PointRecord& first, const PointRecord& second) {
  if (std::fabs(first.w) < kKeyframeEps) return second;
  if (std::fabs(second.w) < kKeyframeEps) return first;
  double m[16];
  double m2[16];
  TurnMatrix(first.x, first.y, first.z, first.w, m);
  TurnMatrix(second.x, second.y, second.z, second.w, m2);
  // Premultiplying puts `second` on the left, so it acts after `first`.
  PreMultiplyMatrix4(m, m2);
  PointRecord result{1.0, 0.0, 0.0, 0.0, first.flag};
  const AxisTurn turn = TurnOfMatrix(m, 1.0);
  if (turn.angle < kKeyframeEps) return result;
  result.x = turn.axis.x;
  result.y = turn.axis.y;
  result.z = turn.axis.z;
  result.w = turn.angle;
  return result;
}

// ---- Finders ----------------------------------------------------------------------------

int KeyframeSlotOf(const Keyframe& frame, std::int32_t entity) {
  // A keyframe without keys is answered before its handle is locked. A failed lock reads as "not
  // held", and of duplicate keys the first slot wins.
  if (frame.keyCount <= 0) return -1;
  platform::MemLockGuard<std::int32_t> keys(frame.keys.Handle());
  if (!keys) return -1;
  for (int s = 0; s < frame.keyCount; ++s)
    if (keys[static_cast<std::size_t>(s)] == entity) return s;
  return -1;
}

namespace {

// `to` is exclusive, so a backward search passes -1. *slot is written only on a hit, and slot may
// be null.
int FindHolder(const KeyframeArray& frames, int from, int to, int direction, std::int32_t entity, int* slot) {
  for (int i = from; i != to; i += direction) {
    const int s = KeyframeSlotOf(frames[static_cast<std::size_t>(i)], entity);
    if (s < 0) continue;
    if (slot) *slot = s;
    return i;
  }
  return -1;
}

// The stored name has to occur inside the caption, not the other way round, so an empty name
// matches every caption. strnlen bounds the read in case the name fills its array without a
// terminator.
bool ViewMatches(const Keyframe& frame, std::string_view caption) {
  const std::string_view name(frame.view.name, strnlen(frame.view.name, sizeof frame.view.name));
  return caption.find(name) != std::string_view::npos;
}

}  // namespace

// Searches strictly before `before`; a value beyond the end is clamped, so it searches the whole
// array.
int FindPrevKeyframeWithEntity(const KeyframeArray& frames, int before, std::int32_t entity, int* slot) {
  if (Size(frames) < 2 || before <= 0) return -1;
  return FindHolder(frames, std::min(before, Size(frames)) - 1, -1, -1, entity, slot);
}

// Searches strictly after `after`; a negative value starts at the first keyframe.
int FindNextKeyframeWithEntity(const KeyframeArray& frames, int after, std::int32_t entity, int* slot) {
  if (Size(frames) < 2 || after >= Size(frames) - 1) return -1;
  return FindHolder(frames, std::max(after + 1, 0), Size(frames), 1, entity, slot);
}

// Unlike the previous and next finders, this one also answers for an array of a single keyframe.
int FindFirstKeyframeWithEntity(const KeyframeArray& frames, std::int32_t entity, int* slot) {
  return FindHolder(frames, 0, Size(frames), 1, entity, slot);
}

int FindLastKeyframeWithEntity(const KeyframeArray& frames, std::int32_t entity, int* slot) {
  return FindHolder(frames, Size(frames) - 1, -1, -1, entity, slot);
}

int FindFirstViewKeyframe(const KeyframeArray& frames, std::string_view caption) {
  for (int i = 0; i < Size(frames); ++i)
    if (ViewMatches(frames[static_cast<std::size_t>(i)], caption)) return i;
  return -1;
}

int FindLastViewKeyframe(const KeyframeArray& frames, std::string_view caption) {
  for (int i = Size(frames) - 1; i >= 0; --i)
    if (ViewMatches(frames[static_cast<std::size_t>(i)], caption)) return i;
  return -1;
}

// Gives the view's keyframes around `frame`, with first before it and last at or after it; returns
// 1, or -1 with the outputs untouched. With the view at frames 0 and 20 and another view at 10,
// frame 15 stops the forward scan at index 2, and the backward scan skips index 1, giving 0 and 2.
int FindViewKeyframeRange(const KeyframeArray& frames, std::int32_t frame, std::string_view caption, int* first,
                          int* last) {
  if (Size(frames) < 2) return -1;
  auto at = [&](int i) -> const Keyframe& { return frames[static_cast<std::size_t>(i)]; };
  const int a = FindFirstViewKeyframe(frames, caption);
  const int b = FindLastViewKeyframe(frames, caption);
  // After this test the view has a keyframe before the frame and one at or after it, so both scans
  // below end within a and b.
  if (a < 0 || b < 0 || at(a).frame >= frame || at(b).frame < frame) return -1;
  // The pair is the view's own: its last keyframe before the frame and its
  // first at or after it (another view's camera never enters the mix).
  int i = a;
  while (i <= b && (!ViewMatches(at(i), caption) || at(i).frame < frame)) ++i;
  int before = i - 1;
  while (before > a && !ViewMatches(at(before), caption)) --before;
  *first = before;
  *last = i;
  return 1;
}

// ---- Filing -----------------------------------------------------------------------------

void ComputeKeyframeSteps(KeyframeArray& frames, int index) {
  if (index < 0 || index >= Size(frames)) return;
  const KeySlots own(frames[static_cast<std::size_t>(index)]);
  for (int s = 0; s < own.Count(); ++s) StepOfEntity(frames, index, s, own);
}

// Folds the keyframe at newIndex into the one at earlierIndex. Entities held by both combine their
// movements, the others are appended, and the new keyframe's view replaces the old. Moved slots
// get key -1 in the new keyframe, which the caller then removes.
bool MergeKeyframeInto(KeyframeArray& frames, int newIndex, int earlierIndex) {
  Keyframe& e = frames[static_cast<std::size_t>(earlierIndex)];
  const Keyframe& n = frames[static_cast<std::size_t>(newIndex)];
  // The earlier keyframe's next holder of an entity, not the new one.
  auto nextHolder = [&](std::int32_t entity, int* slot) {
    // While a slot's key is still in place the new keyframe itself can be found as next holder;
    // that counts as none.
    const int k = FindNextKeyframeWithEntity(frames, earlierIndex, entity, slot);
    return k == newIndex ? -1 : k;
  };
  std::vector<int> fresh;  // slots of n whose entity e does not hold
  {
    const KeySlots ns(n);
    const KeySlots es(e);
    for (int i = 0; i < ns.Count(); ++i) {
      const std::int32_t entity = ns.Key(i);
      int j = -1;
      for (int s = 0; s < es.Count(); ++s)
        if (es.Key(s) == entity) {
          j = s;
          break;
        }
      if (j < 0) {
        fresh.push_back(i);
        continue;
      }
      AnimationTransform& et = es.Increment(j);
      const AnimationTransform& nt = ns.Increment(i);
      // An earlier movement without scale or turn has no meaningful centre, so it takes the new
      // one, shifted back to where it lay before the earlier translation. With a translation of 10
      // in x and a new centre at x = 12, the combined centre is at x = 2.
      if (StaysStill(et)) {
        et.centre.x = nt.centre.x - et.translation.x;
        et.centre.y = nt.centre.y - et.translation.y;
        et.centre.z = nt.centre.z - et.translation.z;
      }
      AddInto(et, nt);
      CopyMatrix4(ns.Matrix(i), es.Matrix(j));
      StepOfEntity(frames, earlierIndex, j, es);
      int kSlot = -1;
      const int k = nextHolder(entity, &kSlot);
      // The later holder keeps its absolute matrix but now starts from a place that already
      // includes nt, so nt is taken out of its increment and its step is redone.
      if (k >= 0) {
        const KeySlots ks(frames[static_cast<std::size_t>(k)]);
        AnimationTransform& kt = ks.Increment(kSlot);
        AddTranslation(kt.translation, nt.translation, -1.0);
        kt.scale /= nt.scale;
        if (StaysStill(kt)) AddTranslation(kt.centre, nt.translation);
        kt.rotation = ComposeAxisRotations(kt.rotation, Reversed(nt.rotation));
        StepOfEntity(frames, k, kSlot, ks);
      }
      ns.Key(i) = -1;
    }
  }
  e.view = n.view;
  if (fresh.empty()) return true;
  const int old = e.keyCount;
  // The slot views of the block above have ended before the key arrays grow. On failure the shared
  // entities and the view are already merged, while the fresh slots remain in the new keyframe.
  if (!e.GrowKeys(old + static_cast<std::int32_t>(fresh.size()))) return false;
  const KeySlots ns(n);
  const KeySlots es(e);
  for (std::size_t f = 0; f < fresh.size(); ++f) {
    const int i = fresh[f];
    // Fresh slots follow the old ones: with 4 old keys, two fresh entities land in slots 4 and 5.
    const int k = old + static_cast<int>(f);
    es.Key(k) = ns.Key(i);
    CopyMatrix4(ns.Matrix(i), es.Matrix(k));
    es.Increment(k) = ns.Increment(i);
    ns.Key(i) = -1;
  }
  for (std::size_t f = 0; f < fresh.size(); ++f) {
    const int k = old + static_cast<int>(f);
    StepOfEntity(frames, earlierIndex, k, es);
    int kSlot = -1;
    const int next = nextHolder(es.Key(k), &kSlot);
    if (next < 0) continue;
    const KeySlots ks(frames[static_cast<std::size_t>(next)]);
    // The next holder used to step from a holder further back, and now steps from this keyframe.
    StepOfEntity(frames, next, kSlot, ks);
  }
  return true;
}

// Called once keyframe P stands in its sorted place. For each entity that a later keyframe K also
// holds, K's increment is divided at P's frame, then P's own recorded movement u is added to P and
// taken out of K, so that the total up to K stays the same. An entity with no later holder keeps
// its increment.
void SplitKeyframeIncrements(KeyframeArray& frames, int index) {
  if (index < 0 || index >= Size(frames)) return;
  const Keyframe& p = frames[static_cast<std::size_t>(index)];
  const KeySlots ps(p);
  for (int s = 0; s < ps.Count(); ++s) {
    const std::int32_t entity = ps.Key(s);
    int kSlot = -1;
    const int k = FindNextKeyframeWithEntity(frames, index, entity, &kSlot);
    if (k < 0) continue;
    const KeySlots ks(frames[static_cast<std::size_t>(k)]);
    AnimationTransform& pt = ps.Increment(s);
    AnimationTransform& kt = ks.Increment(kSlot);
    // A copy, because pt is overwritten before u is used.
    const AnimationTransform u = pt;
    const int b = FindPrevKeyframeWithEntity(frames, index, entity, nullptr);
    if (b < 0) {
      // The entity starts here now: P takes K's movement with u on top, K
      // takes u back.
      pt = kt;
      AddInto(pt, u);
      kt = ResetAnimationTransform();
      kt.translation.x = -u.translation.x;
      kt.translation.y = -u.translation.y;
      kt.translation.z = -u.translation.z;
      kt.scale = 1.0 / u.scale;
      kt.rotation = Reversed(u.rotation);
      if (ScalesOrTurns(kt)) {
        // Undoing u happens about the place where its centre stands after u's translation.
        kt.centre = u.centre;
        AddTranslation(kt.centre, u.translation);
      }
      continue;
    }
    // Frames from the previous holder B to P, and from B to K. With B at 0, P at 10 and K at 40, a
    // translation of 8 splits into 2 and 6; a u of 1 then makes them 3 and 5.
    const double n = static_cast<double>(p.frame) - frames[static_cast<std::size_t>(b)].frame;
    const double d = static_cast<double>(frames[static_cast<std::size_t>(k)].frame) -
                     frames[static_cast<std::size_t>(b)].frame;
    if (ScalesOrTurns(kt)) pt.centre = kt.centre;
    // The scale splits by powers so that the parts multiply back to the whole: in the same example
    // a scale of 16 gives 2 for P and 8 for K.
    const double q = std::exp(std::log(kt.scale) / d);
    pt.scale = std::pow(q, n);
    kt.scale = std::pow(q, d - n);
    pt.rotation = kt.rotation;
    pt.rotation.w = kt.rotation.w * n / d;
    // Both parts keep the same axis, so K's angle is simply the remainder.
    kt.rotation.w -= pt.rotation.w;
    // Copies the whole record first, so that fields other than x, y and z come along too.
    pt.translation = kt.translation;
    pt.translation.x = kt.translation.x * n / d;
    pt.translation.y = kt.translation.y * n / d;
    pt.translation.z = kt.translation.z * n / d;
    AddTranslation(kt.translation, pt.translation, -1.0);
    // K starts later by P's share of the translation, so its centre moves on by that share.
    if (ScalesOrTurns(kt)) AddTranslation(kt.centre, pt.translation);
    AddInto(pt, u);
    TakeOut(kt, u);
  }
}

// Files the last keyframe; those before it must already be in ascending frame order. Call it after
// each append, since it places only one keyframe.
void NormalizeKeyframes(KeyframeArray& frames) {
  if (frames.empty()) return;
  // A lone keyframe has nothing to step from.
  if (frames.size() < 2) {
    const KeySlots only(frames.front());
    for (int s = 0; s < only.Count(); ++s) IdentityMatrix4(only.Step(s));
    return;
  }
  const int last = Size(frames) - 1;
  const std::int32_t frame = frames.back().frame;
  for (int p = 0; p < last; ++p) {
    // At most one earlier keyframe can share the frame, so the first match settles it.
    if (frames[static_cast<std::size_t>(p)].frame != frame) continue;
    MergeKeyframeInto(frames, last, p);
    frames.pop_back();
    return;
  }
  int p = 0;
  while (p < last && frames[static_cast<std::size_t>(p)].frame <= frame) ++p;
  if (p == last) {
    ComputeKeyframeSteps(frames, last);
    return;
  }
  // Moves the last keyframe to p and shifts the rest up by one without changing their order: 0,
  // 10, 30 with 20 appended becomes 0, 10, 20, 30 with p = 2.
  std::rotate(frames.begin() + p, frames.begin() + last, frames.end());
  SplitKeyframeIncrements(frames, p);
  ComputeKeyframeSteps(frames, p);
  // Every entity's next holder now steps from p (not only keyframe p + 1's).
  ComputeNextHoldersSteps(frames, p);
}

// Removes the keyframe at this frame and hands its movements to each entity's next holder, so that
// they still lead to that holder's matrix: a move of 3 deleted before a move of 5 leaves one of 8.
// Returns false when no keyframe has the frame.
bool DeleteKeyframeAt(KeyframeArray& frames, std::int32_t frame) {
  const auto found = std::find_if(frames.begin(), frames.end(), [&](const Keyframe& k) { return k.frame == frame; });
  if (found == frames.end()) return false;
  const int d = static_cast<int>(found - frames.begin());
  std::vector<std::pair<int, int>> touched;  // (keyframe, slot) whose steps change
  {
    const KeySlots ds(*found);
    for (int s = 0; s < ds.Count(); ++s) {
      int xSlot = -1;
      const int x = FindNextKeyframeWithEntity(frames, d, ds.Key(s), &xSlot);
      if (x < 0) continue;
      const KeySlots xs(frames[static_cast<std::size_t>(x)]);
      const AnimationTransform& dt = ds.Increment(s);
      AnimationTransform& xt = xs.Increment(xSlot);
      if (ScalesOrTurns(dt) || ScalesOrTurns(xt)) {
        // The next holder's centre was given after the deleted translation, so it is moved back by
        // it. If only the deleted keyframe scales or turns, its centre is taken over.
        if (ScalesOrTurns(xt)) {
          AddTranslation(xt.centre, dt.translation, -1.0);
        } else {
          xt.centre = dt.centre;
        }
        // The deleted turn came first, so it is the first operand.
        xt.rotation = ComposeAxisRotations(dt.rotation, xt.rotation);
      }
      xt.scale *= dt.scale;
      AddTranslation(xt.translation, dt.translation);
      // Recorded as x - 1 because erasing d, which lies before x, shifts it down by one.
      touched.emplace_back(x - 1, xSlot);
    }
  }
  frames.erase(found);
  // Each next holder now steps from the entity's holder before the deleted one.
  for (const auto& [index, slot] : touched) {
    const KeySlots xs(frames[static_cast<std::size_t>(index)]);
    StepOfEntity(frames, index, slot, xs);
  }
  if (d < Size(frames)) ComputeKeyframeSteps(frames, d);
  return true;
}

// Inserts a copy of the source keyframe at the target frame. The increments move to the copy and
// are reset in the source, while keys and matrices stay in both. Returns false with the array
// unchanged when the target frame is taken, the source is missing or the key allocation fails.
bool CopyKeyframeTo(KeyframeArray& frames, std::int32_t target, std::int32_t source) {
  if (frames.empty()) return false;
  auto frameIs = [](std::int32_t f) { return [f](const Keyframe& k) { return k.frame == f; }; };
  if (std::any_of(frames.begin(), frames.end(), frameIs(target))) return false;
  const auto from = std::find_if(frames.begin(), frames.end(), frameIs(source));
  if (from == frames.end()) return false;
  // The copy is made from the source before anything moves.
  Keyframe copy;
  if (!copy.AllocateKeys(from->keyCount)) return false;
  copy.frame = target;
  copy.view = from->view;
  {
    const KeySlots qs(*from);
    const KeySlots cs(copy);
    for (int s = 0; s < qs.Count(); ++s) {
      cs.Key(s) = qs.Key(s);
      CopyMatrix4(qs.Matrix(s), cs.Matrix(s));
      cs.Increment(s) = qs.Increment(s);
      qs.Increment(s) = ResetAnimationTransform();
    }
  }
  // The first later keyframe marks the place; if there is none, the copy goes to the end.
  const auto at = std::find_if(frames.begin(), frames.end(), [&](const Keyframe& k) { return k.frame > target; });
  const int p = static_cast<int>(at - frames.begin());
  frames.insert(at, std::move(copy));
  ComputeKeyframeSteps(frames, p);
  // Every entity's next holder after the copy steps from it now; the
  // source's own next holders step from it with its movement gone.
  ComputeNextHoldersSteps(frames, p);
  if (p + 1 < Size(frames)) ComputeKeyframeSteps(frames, p + 1);
  return true;
}

// ---- Evaluation ------------------------------------------------------------------------

HolderIndex::HolderIndex(const KeyframeArray& frames) : index_(frames.size()) {
  // Gives every keyframe a list of (entity, slot) pairs sorted by entity, so that evaluating many
  // entities needs a binary search per keyframe instead of locking and scanning the keys each
  // time. The slot views are kept in the index, so the keyframes must not change while it lives.
  for (std::size_t k = 0; k < frames.size(); ++k) {
    const KeySlots& ks = slots_.emplace_back(frames[k]);
    auto& entries = index_[k];
    entries.reserve(static_cast<std::size_t>(ks.Count()));
    for (int s = 0; s < ks.Count(); ++s) entries.emplace_back(ks.Key(s), s);
    // Stable: the first slot of an entity stays first, as the finders take
    // it. Keys are mostly recorded in table order: those need no sort.
    const auto byEntity = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(entries.begin(), entries.end(), byEntity))
      std::stable_sort(entries.begin(), entries.end(), byEntity);
  }
}

// lower_bound lands on the first of equal entities, which the stable sort keeps as the lowest
// slot.
int HolderIndex::SlotIn(int k, std::int32_t entity) const {
  const auto& entries = index_[static_cast<std::size_t>(k)];
  const auto it = std::lower_bound(entries.begin(), entries.end(), entity,
                                   [](const auto& e, std::int32_t v) { return e.first < v; });
  return it != entries.end() && it->first == entity ? it->second : -1;
}

// The indexed counterpart of FindHolder, with `to` exclusive again; here slot must not be null.
int HolderIndex::Holder(int from, int to, int direction, std::int32_t entity, int* slot) const {
  for (int k = from; k != to; k += direction) {
    const int s = SlotIn(k, entity);
    if (s < 0) continue;
    *slot = s;
    return k;
  }
  return -1;
}

namespace {

// The matrix at `frame` between holder b and the next holder: b's absolute
// matrix moved by the part of the next holder's increment reached there.
void MatrixBetweenHolders(const KeyframeArray& frames, const HolderIndex& index, int b, int bSlot, int next, int kSlot,
                          std::int32_t frame, double* out16) {
  // Frames since b, out of the frames between the holders: with holders at 10 and 30, frame 15
  // gives 5 of 20, a quarter of the increment.
  const double a = static_cast<double>(frame) - frames[static_cast<std::size_t>(b)].frame;
  const double d =
      static_cast<double>(frames[static_cast<std::size_t>(next)].frame) - frames[static_cast<std::size_t>(b)].frame;
  MovementMatrix(index.Slots(next).Increment(kSlot), a, d, out16);
  // b's matrix goes on the right, so the entity is first placed by b and then moved.
  MultiplyMatrix4(out16, index.Slots(b).Matrix(bSlot));
}

}  // namespace

// Returns false, leaving out16 untouched, when the index is out of range or the entity is neither
// held here nor held on both sides.
bool EntityMatrixAtKeyframe(const KeyframeArray& frames, const HolderIndex& index, int key, std::int32_t entity,
                            double* out16) {
  if (key < 0 || key >= Size(frames)) return false;
  int slot = -1;
  if ((slot = index.SlotIn(key, entity)) >= 0) {
    CopyMatrix4(index.Slots(key).Matrix(slot), out16);
    return true;
  }
  int bSlot = -1;
  int kSlot = -1;
  const int b = index.Holder(key - 1, -1, -1, entity, &bSlot);
  const int next = index.Holder(key + 1, Size(frames), 1, entity, &kSlot);
  if (b < 0 || next < 0) return false;
  MatrixBetweenHolders(frames, index, b, bSlot, next, kSlot, frames[static_cast<std::size_t>(key)].frame, out16);
  return true;
}

// Entities held by no keyframe keep the matrix already in the list.
void EntityMatricesAtStart(const KeyframeArray& frames, EntityMatrixList& list) {
  const HolderIndex index(frames);
  const EntityMatrixLock held(list);
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    int slot = -1;
    const int k = index.Holder(0, Size(frames), 1, list.KeyAt(i), &slot);
    if (k >= 0) list.SetAt(i, index.Slots(k).Matrix(slot));
  }
}

void EntityMatricesAtFrame(const KeyframeArray& frames, std::int32_t frame, EntityMatrixList& list) {
  if (frames.size() < 2) return;
  // Handled before an index or a list lock is made here, since EntityMatricesAtStart makes its
  // own.
  if (frame <= frames.front().frame) {
    EntityMatricesAtStart(frames, list);
    return;
  }
  const HolderIndex index(frames);
  const int n = Size(frames);
  // One lock of the list for the frame, not one per entity.
  const EntityMatrixLock held(list);
  if (frame >= frames.back().frame) {
    for (std::int32_t i = 0; i < list.Count(); ++i) {
      int slot = -1;
      const int k = index.Holder(n - 1, -1, -1, list.KeyAt(i), &slot);
      if (k >= 0) list.SetAt(i, index.Slots(k).Matrix(slot));
    }
    return;
  }
  int k = 0;
  // Finds the first span that contains the frame, both ends included. With keyframes at 0, 10 and
  // 20, frame 10 gives k = 0, so the keyframe at 10 is reached as the `next` holder.
  while (k + 1 < n && !(frames[static_cast<std::size_t>(k)].frame <= frame &&
                        frames[static_cast<std::size_t>(k) + 1].frame >= frame))
    ++k;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    const std::int32_t entity = list.KeyAt(i);
    int bSlot = -1;
    int kSlot = -1;
    // The holder at or before k, and the one after k (FindPrev/FindNext).
    const int b = index.Holder(std::min(k + 1, n) - 1, -1, -1, entity, &bSlot);
    const int next = k >= n - 1 ? -1 : index.Holder(k + 1, n, 1, entity, &kSlot);
    if (b >= 0 && frames[static_cast<std::size_t>(b)].frame == frame) {
      list.SetAt(i, index.Slots(b).Matrix(bSlot));
      continue;
    }
    // A holder exactly at the frame supplies its recorded matrix, without the rounding of an
    // interpolation.
    if (next >= 0 && frames[static_cast<std::size_t>(next)].frame == frame) {
      list.SetAt(i, index.Slots(next).Matrix(kSlot));
      continue;
    }
    if (b >= 0 && next < 0) {
      // Past its last holder the entity rests there, as it does past the
      // last keyframe, whatever frames were shown before.
      list.SetAt(i, index.Slots(b).Matrix(bSlot));
      continue;
    }
    // Before its first holder an entity has no matrix to start from, so its list entry stays as it
    // was.
    if (b < 0 || next < 0) continue;
    double m[16];
    MatrixBetweenHolders(frames, index, b, bSlot, next, kSlot, frame, m);
    list.SetAt(i, m);
  }
}

void TakeKeyframeView(const KeyframeView& snap, ViewParameters& v) {
  v.viewZoom = snap.scale;
  v.viewProj = snap.projection;
  double* targets[4] = {v.viewVRP, v.viewNormal, v.viewUp, v.viewPRP};
  // All four components of each vector are copied, not just x, y and z.
  for (int i = 0; i < 4; ++i) std::memcpy(targets[i], snap.vectors[i], 4 * sizeof(double));
  // The record keeps the two parameters after the viewer vector second first.
  v.viewBack = snap.depth[0];
  v.viewFront = snap.depth[1];
  v.viewXAngle = snap.angles[0];
  v.viewYAngle = snap.angles[1];
  v.viewZAngle = snap.angles[2];
}

// Outside the view's own first and last keyframes the nearest one is taken unchanged; between them
// the camera is mixed linearly. Returns false with the view untouched when no keyframe belongs to
// the caption.
bool ViewAtFrame(const KeyframeArray& frames, std::int32_t frame, std::string_view caption, ViewParameters& view) {
  int first = FindFirstViewKeyframe(frames, caption);
  if (first < 0) return false;
  auto at = [&](int i) -> const KeyframeView& { return frames[static_cast<std::size_t>(i)].view; };
  auto frameOf = [&](int i) { return frames[static_cast<std::size_t>(i)].frame; };
  if (frame <= frameOf(first)) {
    TakeKeyframeView(at(first), view);
    return true;
  }
  int last = FindLastViewKeyframe(frames, caption);
  if (frame >= frameOf(last)) {
    TakeKeyframeView(at(last), view);
    return true;
  }
  if (FindViewKeyframeRange(frames, frame, caption, &first, &last) < 0) return false;
  // Equal frames would make the divisor of f zero.
  if (frameOf(first) == frameOf(last)) {
    TakeKeyframeView(at(first), view);
    return true;
  }
  const KeyframeView& a = at(first);
  const KeyframeView& b = at(last);
  // With keyframes at 10 and 30, frame 15 gives f = 0.25.
  const double f = (static_cast<double>(frame) - frameOf(first)) / (static_cast<double>(frameOf(last)) - frameOf(first));
  auto mix = [f](double x, double y) { return x + f * (y - x); };
  // Starts from a, so what is not mixed below, such as the projection and the fourth vector
  // components, holds its value until the next keyframe takes over.
  KeyframeView mixed = a;
  mixed.scale = mix(a.scale, b.scale);
  for (int v = 0; v < 4; ++v)
    for (int c = 0; c < 3; ++c) mixed.vectors[v][c] = mix(a.vectors[v][c], b.vectors[v][c]);
  for (int i = 0; i < 2; ++i) mixed.depth[i] = mix(a.depth[i], b.depth[i]);
  for (int i = 0; i < 3; ++i) mixed.angles[i] = mix(a.angles[i], b.angles[i]);
  TakeKeyframeView(mixed, view);
  return true;
}

// Lights are not interpolated: the index is that of the last keyframe at or before the frame. With
// keyframes at 0, 10 and 20, frame 15 gives 1; a frame before the first gives 0, and fewer than
// two keyframes give -1.
int LightsKeyframeAt(const KeyframeArray& frames, std::int32_t frame) {
  if (frames.size() < 2) return -1;
  int count = 0;
  while (count < Size(frames) && frames[static_cast<std::size_t>(count)].frame <= frame) ++count;
  return count == 0 ? 0 : count - 1;
}

// ---- Records --------------------------------------------------------------------------

std::string KeyframeViewName(std::string_view caption) {
  const std::size_t colon = caption.find(':');
  std::string_view name = caption;
  // Skips the first colon and the character after it, so "Drawing: Front" gives "Front". The clamp
  // keeps substr in range when the colon ends the caption; a caption without a colon is used
  // whole.
  if (colon != std::string_view::npos) name = caption.substr(std::min(colon + 2, caption.size()));
  // Cut so that a terminator still fits into the record's name field.
  return std::string(name.substr(0, sizeof(KeyframeView::name) - 1));
}

// With a source and no view, the whole record is copied, lights included, and doc is not
// consulted. Otherwise the lights come from doc and the camera from view; whichever is null leaves
// its part of the record as it was.
void FillKeyframe(KeyframeView& record, const KeyframeView* source, const CHALVView* view, const CHALVDoc* doc) {
  if (!view && source) {
    record = *source;
    return;
  }
  if (doc)
    for (int l = 0; l < kDocLightCount; ++l) doc->GetLight(l, record.lights[l]);
  if (!view) return;
  const std::string name = KeyframeViewName(view->caption);
  // Clearing the field first supplies the terminator and removes the rest of a longer earlier
  // name.
  std::memset(record.name, 0, sizeof record.name);
  std::memcpy(record.name, name.data(), name.size());
  const ViewParameters& v = view->currentView;
  record.scale = v.viewZoom;
  record.projection = v.viewProj;
  const double* sources[4] = {v.viewVRP, v.viewNormal, v.viewUp, v.viewPRP};
  for (int i = 0; i < 4; ++i) std::memcpy(record.vectors[i], sources[i], 4 * sizeof(double));
  // The same order as TakeKeyframeView reads back: back first, then front. The two functions must
  // change together.
  record.depth[0] = v.viewBack;
  record.depth[1] = v.viewFront;
  record.angles[0] = v.viewXAngle;
  record.angles[1] = v.viewYAngle;
  record.angles[2] = v.viewZAngle;
}

bool IsAnimationKeyCommand(std::uint16_t id) {
  // Searched linearly, so the order of the ids is free. The two unbroken runs are tested as ranges
  // below and are not repeated here.
  static constexpr std::uint16_t kSingles[] = {10009, 10038, 10039, 10041, 10048, 10049, 10052, 10053, 10063,
                                               10080, 10081, 10082, 10083, 10084, 10085, 10086, 10087, 10088,
                                               10089, 10090, 10169, 10170, 10171, 10192, 10229, 10301, 10329,
                                               10335, 10346, 10353, 10384, 10521, 10628, 10629, 10634, 10645,
                                               10710, 10712, 10713, 10714, 10715};
  if (id >= 10044 && id <= 10047) return true;  // Move Viewpoint Left, Right, Up, Down
  if (id >= 10172 && id <= 10177) return true;  // the further rotate variants
  return std::find(std::begin(kSingles), std::end(kSingles), id) != std::end(kSingles);
}
