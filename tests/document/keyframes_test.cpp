// The keyframe arithmetic: step matrices, turn composition, filing (merge,
// insertion, deletion, copying), the finders and the evaluation at a frame.

#include "document/keyframes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <tuple>
#include <vector>

#include "core/vecmath.h"
#include "docfixture.h"
#include "view/halvview.h"

namespace {

constexpr double kPi = std::numbers::pi;

// One entity's entry for MakeKeyframe: the absolute placement at that frame and, apart from it,
// the movement that led there. The two are stored independently, so a test has to give values that
// agree.
struct Key {
  std::int32_t entity;
  double x = 0.0;           // the absolute matrix translates by x
  // The reset transform means no movement since the entity's previous keyframe.
  AnimationTransform inc = ResetAnimationTransform();
};

AnimationTransform Shift(double dx) {
  AnimationTransform t = ResetAnimationTransform();
  t.translation.x = dx;
  return t;
}

// A scale of 1 means no scaling. The centre stays as the reset left it, and a test that needs
// another one sets it afterwards.
AnimationTransform Scaled(double s, double dx = 0.0) {
  AnimationTransform t = Shift(dx);
  t.scale = s;
  return t;
}

Keyframe MakeKeyframe(std::int32_t frame, const std::vector<Key>& keys, const char* view = "") {
  Keyframe k;
  k.frame = frame;
  // The blocks must be allocated before they can be locked below. They are parallel: slot i of
  // keys, matrices and transforms belongs to the same entity.
  EXPECT_TRUE(k.AllocateKeys(static_cast<std::int32_t>(keys.size())));
  platform::MemLockGuard<std::int32_t> e(k.keys.Handle());
  platform::MemLockGuard<double> m(k.matrices.Handle());
  platform::MemLockGuard<AnimationTransform> t(k.transforms.Handle());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    e[i] = keys[i].entity;
    // A matrix takes 16 doubles, row by row, so element 3 is the x translation. Only that element
    // is written; the rest stays as AllocateKeys left it.
    m.get()[16 * i + 3] = keys[i].x;
    t[i] = keys[i].inc;
  }
  std::snprintf(k.view.name, sizeof k.view.name, "%s", view);
  return k;
}

AnimationTransform IncrementOf(const Keyframe& k, std::int32_t entity) {
  const int slot = KeyframeSlotOf(k, entity);
  EXPECT_GE(slot, 0);
  platform::MemLockGuard<AnimationTransform> t(k.transforms.Handle());
  return t[static_cast<std::size_t>(slot)];
}

// The block is a parameter so that the same lookup serves both the absolute matrices and the
// steps, which share the slot numbering.
std::vector<double> MatrixOf(const KeyBlock& block, const Keyframe& k, std::int32_t entity) {
  const int slot = KeyframeSlotOf(k, entity);
  EXPECT_GE(slot, 0);
  platform::MemLockGuard<double> m(block.Handle());
  const double* p = m.get() + 16 * slot;
  // The 16 values are copied out because the pointer is good only while the guard holds the lock.
  // The braces build the vector from the range between the two pointers.
  return {p, p + 16};
}

std::vector<std::int32_t> Frames(const KeyframeArray& frames) {
  std::vector<std::int32_t> out;
  for (const Keyframe& k : frames) out.push_back(k.frame);
  return out;
}

void ExpectMatrixNear(const double* a, const double* b, double tolerance) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

// ---- Step matrices ------------------------------------------------------------------------

TEST(StepMatrix, TheCasesOfTheArithmetic) {
  struct Case {
    const char* what;
    std::vector<double> q;  // from the identity
    int frames;
    // A step matrix keeps its scale per frame in element 15, not in the 3x3 part, which therefore
    // holds a pure turn.
    double stepX, scale, turnZ;  // expected translation step, element 15, turn about +z per frame
  };
  double turn270[16];
  TurnMatrix(0, 0, 1, 1.5 * kPi, turn270);
  // The translation is divided evenly, 10 / 5 = 2, and the scale by root, since 2 * 2 * 2 = 8. A
  // turn takes the shorter way: 270 degrees becomes -90, over 3 frames -30 each, or -pi/6. A zero
  // scale, a value that is not finite or a span of no frames gives the identity.
  const std::vector<Case> cases = {
      {"equal matrices", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 4, 0.0, 1.0, 0.0},
      {"translation 10 over 5", {1, 0, 0, 10, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 5, 2.0, 1.0, 0.0},
      {"scale 8 over 3", {8, 0, 0, 0, 0, 8, 0, 0, 0, 0, 8, 0, 0, 0, 0, 1}, 3, 0.0, 2.0, 0.0},
      {"270 ccw is 90 the other way", {turn270, turn270 + 16}, 3, 0.0, 1.0, -kPi / 6},
      {"scale 0", {0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 5, 0.0, 1.0, 0.0},
      {"not finite", {NAN, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 5, 0.0, 1.0, 0.0},
      {"equal frames", {1, 0, 0, 10, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0, 0.0, 1.0, 0.0},
  };
  double identity[16];
  IdentityMatrix4(identity);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double s[16];
    // The first matrix is the identity at frame 10, so q is the whole movement and only the
    // difference of the frames counts.
    ComputeStepMatrix(identity, 10, c.q.data(), 10 + c.frames, s);
    EXPECT_NEAR(s[3], c.stepX, 1e-12);
    EXPECT_NEAR(s[7], 0.0, 1e-12);
    EXPECT_NEAR(s[15], c.scale, 1e-12);
    EXPECT_EQ(s[12], 0.0);
    double expected[16];
    TurnMatrix(0, 0, 1, c.turnZ, expected);
    for (int r = 0; r < 3; ++r)
      for (int col = 0; col < 3; ++col) EXPECT_NEAR(s[4 * r + col], expected[4 * r + col], 1e-9) << r << col;
  }
}

TEST(StepMatrix, RandomTurnsStepNTimesGiveTheWholeMovement) {
  // The fixed seed gives the same trials on each run, so the trial number in the trace is enough
  // to reproduce a failure with the same library.
  std::mt19937 random(59);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    // The factor lies between 0.02 and 0.99. Beyond pi the step would take the shorter way round,
    // and repeating it would still arrive, but the angle drawn here would no longer be the one
    // travelled.
    const double angle = (0.02 + 0.97 * (unit(random) + 1.0) / 2.0) * kPi;  // below pi
    const double scale = std::exp(unit(random));
    const int n = 1 + trial % 30;
    double movement[16];
    TurnMatrix(unit(random), unit(random), unit(random), angle, movement);
    // Only the 3x3 part is scaled. Element 15 stays 1, as this is an ordinary movement and not a
    // step matrix.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) movement[4 * r + c] *= scale;
    movement[3] = 100 * unit(random), movement[7] = 100 * unit(random), movement[11] = 100 * unit(random);
    double p[16];
    TurnMatrix(unit(random), unit(random), unit(random), 3 * unit(random), p);
    p[3] = 50 * unit(random), p[7] = 50 * unit(random), p[11] = 50 * unit(random);
    double q[16];
    CopyMatrix4(movement, q);
    MultiplyMatrix4(q, p);  // Q = movement x P, so Q P^-1 = movement

    double s[16];
    ComputeStepMatrix(p, 3, q, 3 + n, s);
    double turn[16];
    IdentityMatrix4(turn);
    double rotation[16];
    CopyMatrix4(s, rotation);
    // The translation is cleared and the scale taken out of element 15, so that the repeated
    // product below compounds the turn alone. Scale and translation are checked in their own ways.
    rotation[3] = rotation[7] = rotation[11] = 0.0;
    rotation[15] = 1.0;
    for (int i = 0; i < n; ++i) MultiplyMatrix4(turn, rotation);
    // The scale compounds: a step of s repeated n times gives s to the power n, which must match
    // the scale mixed into the 3x3 part of the movement.
    const double total = std::pow(s[15], n);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(turn[4 * r + c] * total, movement[4 * r + c], 1e-9) << r << c;
    // The translation does not compound with the turn. It is a plain share per frame, so n steps
    // must add up to the whole.
    EXPECT_NEAR(n * s[3], movement[3], 1e-9);
    EXPECT_NEAR(n * s[7], movement[7], 1e-9);
    EXPECT_NEAR(n * s[11], movement[11], 1e-9);
  }
}

TEST(ComposeTurns, TheResultTurnsAsTheTwoInOrder) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    // x, y and z are the axis, which need not have unit length, and w is the angle in radians,
    // here within plus or minus 3.
    const PointRecord a{unit(random), unit(random), unit(random), 3 * unit(random), 0};
    const PointRecord b{unit(random), unit(random), unit(random), 3 * unit(random), 0};
    double ma[16];
    double mb[16];
    TurnMatrix(a.x, a.y, a.z, a.w, ma);
    TurnMatrix(b.x, b.y, b.z, b.w, mb);
    PreMultiplyMatrix4(ma, mb);  // b after a
    const PointRecord r = ComposeAxisRotations(a, b);
    EXPECT_LE(r.w, kPi + 1e-12);
    double mr[16];
    // The turns are compared as matrices because axis and angle are not unique: reversing both the
    // axis and the sign of the angle describes the same turn.
    TurnMatrix(r.x, r.y, r.z, r.w, mr);
    ExpectMatrixNear(mr, ma, 1e-9);
  }
  const PointRecord turn{0, 2, 0, 0.5, 3};
  const PointRecord none{5, 5, 5, 0.0, 0};
  // Both orders are tried, so the shortcut must work with the zero turn on either side. The axis
  // (5, 5, 5) of the zero turn must not reach the result.
  for (const auto& [x, y] : {std::pair{turn, none}, std::pair{none, turn}}) {
    const PointRecord r = ComposeAxisRotations(x, y);
    EXPECT_TRUE(doctest::Same(r, turn)) << "a zero turn gives the other one unchanged";
  }
  // A turn and its reverse: nothing left.
  const PointRecord back = ComposeAxisRotations(turn, PointRecord{0, 2, 0, -0.5, 0});
  EXPECT_NEAR(back.w, 0.0, 1e-12);
}

TEST(Movement, AResetIncrementLeavesPointsAndAPartMovesItsShare) {
  const AnimationTransform reset = ResetAnimationTransform();
  // The parts run from none of the 7 frames to all of them; a reset movement must give the
  // identity for each.
  for (double a : {0.0, 0.3, 1.0, 7.0}) {
    double m[16];
    MovementMatrix(reset, a, 7.0, m);
    double identity[16];
    IdentityMatrix4(identity);
    ExpectMatrixNear(m, identity, 1e-15);
  }
  // Scale 4 about (1, 0, 0) with a quarter turn about z and (8, 0, 0): half
  // of it is scale 2, an eighth turn and (4, 0, 0).
  AnimationTransform t = Scaled(4.0, 8.0);
  t.centre.x = 1.0;
  // The axis has length 3 on purpose: only its direction may matter.
  t.rotation = PointRecord{0, 0, 3, kPi / 2, 0};
  double m[16];
  MovementMatrix(t, 1.0, 2.0, m);
  PointRecord p{2, 0, 0, 0, 0};
  TransformPoints(m, &p, &p, 1);
  // The point (2, 0, 0) lies 1 from the centre. Scaled by 2 and turned by 45 degrees it is at
  // (1.414, 1.414) from the centre; adding the centre's 1 and the shift of 4 gives x = 6.414 and y
  // = 1.414.
  EXPECT_NEAR(p.x, 1 + 2 * std::cos(kPi / 4) + 4, 1e-12);
  EXPECT_NEAR(p.y, 2 * std::sin(kPi / 4), 1e-12);
}

// ---- Finders ------------------------------------------------------------------------------

TEST(Finders, EntitiesAcrossTheArray) {
  // Entity 1 sits in slot 0 of the first keyframe but in slot 1 of the last, so a finder that
  // reported the wrong slot would be caught.
  KeyframeArray frames;
  frames.push_back(MakeKeyframe(0, {{1}, {2}}));
  frames.push_back(MakeKeyframe(10, {{2}}));
  frames.push_back(MakeKeyframe(20, {{3}, {1}}));
  struct Case {
    int (*find)(const KeyframeArray&, int, std::int32_t, int*);
    int from;
    std::int32_t entity;
    int index, slot;
  };
  // The starting index itself is not searched: entity 3 is held at index 2, yet looking back from
  // 2 does not find it. A miss gives -1 for the index and leaves -1 in the slot.
  const std::vector<Case> cases = {
      {FindPrevKeyframeWithEntity, 2, 1, 0, 0},  {FindPrevKeyframeWithEntity, 2, 2, 1, 0},
      {FindPrevKeyframeWithEntity, 0, 1, -1, -1}, {FindPrevKeyframeWithEntity, 2, 3, -1, -1},
      {FindNextKeyframeWithEntity, 0, 1, 2, 1},  {FindNextKeyframeWithEntity, 0, 2, 1, 0},
      {FindNextKeyframeWithEntity, 2, 1, -1, -1}, {FindNextKeyframeWithEntity, 1, 2, -1, -1},
  };
  for (const Case& c : cases) {
    int slot = -1;
    EXPECT_EQ(c.find(frames, c.from, c.entity, &slot), c.index) << c.from << " " << c.entity;
    EXPECT_EQ(slot, c.slot);
  }
  int slot = -1;
  EXPECT_EQ(FindFirstKeyframeWithEntity(frames, 2, &slot), 0);
  EXPECT_EQ(FindLastKeyframeWithEntity(frames, 2, &slot), 1);
  EXPECT_EQ(FindLastKeyframeWithEntity(frames, 9, &slot), -1);

  KeyframeArray one;
  one.push_back(MakeKeyframe(4, {{7}}));
  // Although index 0 holds entity 7, the previous and next finders report nothing in an array of
  // one keyframe, even from just outside it. The first and last finders do find it.
  EXPECT_EQ(FindPrevKeyframeWithEntity(one, 1, 7, &slot), -1);
  EXPECT_EQ(FindNextKeyframeWithEntity(one, -1, 7, &slot), -1);
  EXPECT_EQ(FindFirstKeyframeWithEntity(one, 7, &slot), 0);
  EXPECT_EQ(FindLastKeyframeWithEntity(one, 7, &slot), 0);
  EXPECT_EQ(FindFirstKeyframeWithEntity(KeyframeArray{}, 7, &slot), -1);
}

TEST(Finders, ViewsBySubstringOfTheirCaption) {
  // The stored view name is searched for inside the window caption, so "2" matches "Plan.hv : 2".
  // The keyframe of view "Top" lies between those of "2" and must be skipped by the range search.
  KeyframeArray frames;
  frames.push_back(MakeKeyframe(0, {{1}}, "2"));
  frames.push_back(MakeKeyframe(5, {{1}}, "Top"));
  frames.push_back(MakeKeyframe(10, {{1}}, "2"));
  frames.push_back(MakeKeyframe(20, {{1}}, "2"));
  EXPECT_EQ(FindFirstViewKeyframe(frames, "Plan.hv : 2"), 0);
  EXPECT_EQ(FindLastViewKeyframe(frames, "Plan.hv : 2"), 3);
  EXPECT_EQ(FindFirstViewKeyframe(frames, "Plan.hv : Top"), 1);
  EXPECT_EQ(FindFirstViewKeyframe(frames, "Plan.hv : Side"), -1);
  KeyframeArray any;
  any.push_back(MakeKeyframe(0, {{1}}, ""));
  EXPECT_EQ(FindFirstViewKeyframe(any, "whatever"), 0) << "an empty name matches every view";

  struct Case {
    std::int32_t frame;
    int result, first, last;
  };
  // Frame 7 lies between the frames 0 and 10 of view "2", at indices 0 and 2. A frame exactly on a
  // keyframe counts as the end of the range before it, so 10 also gives 0 and 2. Frame 0 has
  // nothing before it and 25 nothing after it, so both fail.
  for (const Case& c : std::vector<Case>{{7, 1, 0, 2}, {15, 1, 2, 3}, {10, 1, 0, 2}, {0, -1, 0, 0}, {25, -1, 0, 0}}) {
    int first = 0;
    int last = 0;
    EXPECT_EQ(FindViewKeyframeRange(frames, c.frame, "Plan.hv : 2", &first, &last), c.result) << c.frame;
    // After a failure the two indices have no agreed value and are not compared.
    if (c.result < 0) continue;
    EXPECT_EQ(first, c.first) << c.frame;
    EXPECT_EQ(last, c.last) << c.frame;
  }
}

// ---- Filing -------------------------------------------------------------------------------

TEST(Normalize, MergeInsertAndAppend) {
  // A new keyframe is pushed at the end, whatever its frame, and NormalizeKeyframes then files it.
  // The array must be in order before each push.
  KeyframeArray frames;
  frames.push_back(MakeKeyframe(0, {{1, 0.0}}));
  frames.push_back(MakeKeyframe(10, {{1, 10.0, Shift(10.0)}}));

  // Half way, with no movement of its own: the movement splits in two.
  frames.push_back(MakeKeyframe(5, {{1, 5.0}}));
  NormalizeKeyframes(frames);
  ASSERT_EQ(Frames(frames), (std::vector<std::int32_t>{0, 5, 10}));
  // The movement of 10 over frames 0 to 10 is cut at 5 into two halves of 5. Each covers 5 frames,
  // so both steps are 1 per frame.
  EXPECT_NEAR(IncrementOf(frames[1], 1).translation.x, 5.0, 1e-12);
  EXPECT_NEAR(IncrementOf(frames[2], 1).translation.x, 5.0, 1e-12);
  EXPECT_NEAR(MatrixOf(frames[1].steps, frames[1], 1)[3], 1.0, 1e-12);
  EXPECT_NEAR(MatrixOf(frames[2].steps, frames[2], 1)[3], 1.0, 1e-12);

  // At a frame already held: merged, the count stays, the movement adds up.
  frames.push_back(MakeKeyframe(10, {{1, 12.0, Shift(2.0)}, {4, 0.0}}));
  NormalizeKeyframes(frames);
  ASSERT_EQ(Frames(frames), (std::vector<std::int32_t>{0, 5, 10}));
  // The 5 left at frame 10 and the new 2 add up to 7. The absolute matrix is not added but
  // replaced, so it is exactly 12. The step follows from the matrices: from 5 to 12 over 5 frames.
  EXPECT_NEAR(IncrementOf(frames[2], 1).translation.x, 7.0, 1e-12);
  EXPECT_EQ(MatrixOf(frames[2].matrices, frames[2], 1)[3], 12.0);
  EXPECT_NEAR(MatrixOf(frames[2].steps, frames[2], 1)[3], 7.0 / 5.0, 1e-12);
  EXPECT_EQ(frames[2].keyCount, 2) << "entity 4 is appended";

  // Before the first: index 0, its steps identities.
  frames.push_back(MakeKeyframe(-3, {{1, -2.0}}));
  NormalizeKeyframes(frames);
  ASSERT_EQ(Frames(frames), (std::vector<std::int32_t>{-3, 0, 5, 10}));
  double identity[16];
  IdentityMatrix4(identity);
  ExpectMatrixNear(MatrixOf(frames[0].steps, frames[0], 1).data(), identity, 0.0);
  // The former first keyframe now has a predecessor: from x = -2 to 0 in 3 frames makes 2/3 per
  // frame.
  EXPECT_NEAR(MatrixOf(frames[1].steps, frames[1], 1)[3], 2.0 / 3.0, 1e-12);

  KeyframeArray one;
  one.push_back(MakeKeyframe(3, {{1, 5.0}}));
  {
    // A wrong step is planted to show that a lone keyframe has its steps reset too. The inner
    // block ends the lock before the array is normalized.
    platform::MemLockGuard<double> s(one[0].steps.Handle());
    s[3] = 99.0;
  }
  NormalizeKeyframes(one);
  ExpectMatrixNear(MatrixOf(one[0].steps, one[0], 1).data(), identity, 0.0);
}

TEST(Normalize, AnInsertionReachesEveryLaterHolderOfItsEntities) {
  // Entity 2 is held at 0 and 20 only; a keyframe at 10 holding it changes
  // the step at 20 although keyframe 15 lies between.
  KeyframeArray frames;
  frames.push_back(MakeKeyframe(0, {{2, 0.0}}));
  frames.push_back(MakeKeyframe(15, {{3, 0.0}}));
  frames.push_back(MakeKeyframe(20, {{2, 20.0, Shift(20.0)}}));
  frames.push_back(MakeKeyframe(10, {{2, 10.0}}));
  NormalizeKeyframes(frames);
  ASSERT_EQ(Frames(frames), (std::vector<std::int32_t>{0, 10, 15, 20}));
  // Entity 2 now goes from 10 at frame 10 to 20 at frame 20, a step of 1, and its movement of 20
  // is halved.
  EXPECT_NEAR(MatrixOf(frames[3].steps, frames[3], 2)[3], 1.0, 1e-12);
  EXPECT_NEAR(IncrementOf(frames[3], 2).translation.x, 10.0, 1e-12);
}

TEST(DeleteKeyframe, FoldsTheMovementIntoTheNextHolder) {
  KeyframeArray frames;
  frames.push_back(MakeKeyframe(0, {{1, 0.0}, {2, 0.0}}));
  frames.push_back(MakeKeyframe(10, {{1, 5.0, Shift(5.0)}, {2, 0.0, Scaled(2.0)}}));
  frames.push_back(MakeKeyframe(20, {{1, 8.0, Shift(3.0)}, {2, 0.0, Scaled(3.0)}}));
  EXPECT_FALSE(DeleteKeyframeAt(frames, 7));
  ASSERT_TRUE(DeleteKeyframeAt(frames, 10));
  ASSERT_EQ(Frames(frames), (std::vector<std::int32_t>{0, 20}));
  // Translations add, 5 + 3 = 8, while scales multiply, 2 * 3 = 6. The step of the next holder now
  // spans 20 frames, so it is 8 / 20.
  EXPECT_NEAR(IncrementOf(frames[1], 1).translation.x, 8.0, 1e-12);
  EXPECT_NEAR(IncrementOf(frames[1], 2).scale, 6.0, 1e-12);
  EXPECT_NEAR(MatrixOf(frames[1].steps, frames[1], 1)[3], 8.0 / 20.0, 1e-12);

  // The first and the last keyframe have no neighbour to fold into on one side or on both, and
  // deleting them must still work down to an empty array.
  ASSERT_TRUE(DeleteKeyframeAt(frames, 0));
  ASSERT_TRUE(DeleteKeyframeAt(frames, 20));
  EXPECT_TRUE(frames.empty());
}

TEST(CopyKeyframe, TheMovementPassesToTheCopy) {
  KeyframeArray frames;
  frames.push_back(MakeKeyframe(5, {{1, 0.0}}));
  frames.push_back(MakeKeyframe(10, {{1, 4.0, Shift(4.0)}, {2, 1.0, Scaled(2.0)}}));
  // The target frame comes first and the source second.
  ASSERT_TRUE(CopyKeyframeTo(frames, 20, 10));
  ASSERT_EQ(Frames(frames), (std::vector<std::int32_t>{5, 10, 20}));
  // The source keeps its keys and matrices but its movement is reset. Otherwise the same movement
  // would be held at both keyframes.
  EXPECT_TRUE(StaysStill(IncrementOf(frames[1], 2)));
  EXPECT_EQ(IncrementOf(frames[1], 1).translation.x, 0.0);
  EXPECT_EQ(IncrementOf(frames[2], 1).translation.x, 4.0);
  EXPECT_EQ(IncrementOf(frames[2], 2).scale, 2.0);
  EXPECT_EQ(MatrixOf(frames[2].matrices, frames[2], 2)[3], 1.0);
  EXPECT_EQ(frames[2].keyCount, 2);

  // Onto frame 0, before the first: index 0, copied from the record that
  // the insertion moves (keyframe 20, now at index 3).
  ASSERT_TRUE(CopyKeyframeTo(frames, 0, 20));
  ASSERT_EQ(Frames(frames), (std::vector<std::int32_t>{0, 5, 10, 20}));
  EXPECT_EQ(frames[0].keyCount, 2);
  EXPECT_EQ(IncrementOf(frames[0], 1).translation.x, 4.0);
  EXPECT_EQ(MatrixOf(frames[0].matrices, frames[0], 1)[3], 4.0);
  EXPECT_TRUE(StaysStill(IncrementOf(frames[3], 2)));

  EXPECT_FALSE(CopyKeyframeTo(frames, 5, 10)) << "an occupied target";
  EXPECT_FALSE(CopyKeyframeTo(frames, 30, 11)) << "no source";
  // A refused copy leaves no half-made keyframe behind.
  EXPECT_EQ(frames.size(), 4u);
}

// ---- Evaluation ---------------------------------------------------------------------------

TEST(FrameEvaluation, EntityMatricesBetweenAtAndAroundKeyframes) {
  KeyframeArray frames;
  frames.push_back(MakeKeyframe(0, {{1, 0.0}}));
  frames.push_back(MakeKeyframe(10, {{1, 10.0, Shift(10.0)}}));
  frames.push_back(MakeKeyframe(20, {{1, 10.0}, {2, 3.0}}));
  frames.push_back(MakeKeyframe(30, {{2, 9.0, Shift(6.0)}}));
  EntityMatrixList list;
  double start[16];
  IdentityMatrix4(start);
  // A start at -1 is a value that none of the keyframes holds, so an entity that was left alone
  // can be told from one that was placed.
  start[3] = -1.0;
  for (std::int32_t e : {1, 2, 7}) {
    ASSERT_TRUE(list.AddSlot());
    list.SetLast(e, start);
  }
  auto xOf = [&](std::int32_t e) {
    double m[16];
    list.MatrixAt(list.Find(e), m);
    return m[3];
  };
  struct Case {
    std::int32_t frame;
    double one, two;
  };
  // Entity 2 is held only from 20 on: before that it keeps its matrix
  // (-1), except before the first keyframe, where every entity takes its
  // first holder's. Past its last holder (20) entity 1 rests at 10.
  for (const Case& c : std::vector<Case>{{5, 5.0, -1.0}, {10, 10.0, -1.0}, {25, 10.0, 6.0}, {-4, 0.0, 3.0},
                                          {40, 10.0, 9.0}, {30, 10.0, 9.0}}) {
    SCOPED_TRACE(c.frame);
    // An entity that is not placed keeps its matrix, so without this reset it would show the
    // result of the previous case. Entity 7 needs none, as nothing writes it.
    for (std::int32_t e : {1, 2}) list.SetAt(list.Find(e), start);
    EntityMatricesAtFrame(frames, c.frame, list);
    EXPECT_NEAR(xOf(1), c.one, 1e-12);
    EXPECT_NEAR(xOf(2), c.two, 1e-12);
    EXPECT_EQ(xOf(7), -1.0) << "no keyframe holds it";
  }
  KeyframeArray one;
  one.push_back(MakeKeyframe(0, {{1, 50.0}}));
  EntityMatricesAtFrame(one, 0, list);
  EXPECT_NE(xOf(1), 50.0) << "one keyframe changes nothing";
}

TEST(FrameEvaluation, ViewsInterpolateAndLightsHoldUntilTheNextKeyframe) {
  KeyframeArray frames;
  frames.push_back(MakeKeyframe(0, {{1}}, "2"));
  frames.push_back(MakeKeyframe(10, {{1}}, "2"));
  frames.push_back(MakeKeyframe(20, {{1}}, "Top"));
  frames[0].view.scale = 1.0;
  frames[1].view.scale = 3.0;
  // Row 3 of the view's vectors comes back as viewPRP. Its z is halfway between -100 and -200 at
  // frame 5, while w keeps the earlier keyframe's 1 and not a mean of 1 and 7.
  frames[0].view.vectors[3][2] = -100.0;
  frames[1].view.vectors[3][2] = -200.0;
  frames[0].view.vectors[3][3] = 1.0;
  frames[1].view.vectors[3][3] = 7.0;
  frames[1].view.projection = 0;
  for (int i = 0; i < 3; ++i) frames[static_cast<std::size_t>(i)].view.lights[0].intensity = static_cast<float>(i);

  ViewParameters v;
  ASSERT_TRUE(ViewAtFrame(frames, 5, "Plan : 2", v));
  EXPECT_DOUBLE_EQ(v.viewZoom, 2.0);
  EXPECT_DOUBLE_EQ(v.viewPRP[2], -150.0);
  EXPECT_DOUBLE_EQ(v.viewPRP[3], 1.0) << "w is not interpolated";
  EXPECT_EQ(v.viewProj, 1) << "the projection is the earlier keyframe's";
  // The keyframe at 20 belongs to another view, so view "2" has no later one and holds its last
  // state.
  ASSERT_TRUE(ViewAtFrame(frames, 15, "Plan : 2", v));
  EXPECT_DOUBLE_EQ(v.viewZoom, 3.0);
  ViewParameters untouched;
  EXPECT_FALSE(ViewAtFrame(frames, 5, "Plan : Side", untouched));

  struct Case {
    std::int32_t frame;
    int keyframe;
  };
  // The lights are not tied to a view: the last keyframe at or before the frame counts, whatever
  // its name, and before the first one index 0 is used.
  for (const Case& c : std::vector<Case>{{-5, 0}, {0, 0}, {9, 0}, {10, 1}, {19, 1}, {25, 2}})
    EXPECT_EQ(LightsKeyframeAt(frames, c.frame), c.keyframe) << c.frame;
  KeyframeArray one;
  one.push_back(MakeKeyframe(0, {{1}}));
  EXPECT_EQ(LightsKeyframeAt(one, 0), -1);
}

// ---- Records and command ids -------------------------------------------------------------

TEST(KeyframeRecords, ViewNamesAndTheCommandsThatRecord) {
  // The name is what follows the colon, without the blank. A title with no colon is taken whole,
  // one that ends in a colon gives an empty name, and long names are cut to 255 characters.
  EXPECT_EQ(KeyframeViewName("Plan.hv : 2"), "2");
  EXPECT_EQ(KeyframeViewName("Untitled"), "Untitled");
  EXPECT_EQ(KeyframeViewName("a:"), "");
  EXPECT_EQ(KeyframeViewName(std::string(300, 'x')).size(), 255u);

  int count = 0;
  // The loop variable is wider than the ids: a 16-bit one would wrap at 0xFFFF and never end. The
  // count over the whole range catches an id added to or dropped from the set by mistake.
  for (unsigned id = 0; id <= 0xFFFF; ++id) count += IsAnimationKeyCommand(static_cast<std::uint16_t>(id));
  EXPECT_EQ(count, 51);
  for (std::uint16_t id : {10169, 10170, 10044, 10047, 10172, 10177, 10715}) EXPECT_TRUE(IsAnimationKeyCommand(id)) << id;
  for (std::uint16_t id : {10178, 10025, 10043, 10711}) EXPECT_FALSE(IsAnimationKeyCommand(id)) << id;
}

// ---- The document's operations -----------------------------------------------------------

class DocKeyframes : public ::testing::Test {
 protected:
  DocKeyframes() { doc.ResetDocument(); }
  // Replaces the entity's whole matrix, so any turn or scale it had is lost. A slot is added only
  // on first use, because Find must lead to a single slot for each entity.
  void SetMatrixX(std::int32_t e, double x) {
    double m[16];
    IdentityMatrix4(m);
    m[3] = x;
    const std::int32_t slot = doc.m_entityMatrices.Find(e);
    if (slot >= 0) {
      doc.m_entityMatrices.SetAt(slot, m);
      return;
    }
    ASSERT_TRUE(doc.m_entityMatrices.AddSlot());
    doc.m_entityMatrices.SetLast(e, m);
  }
  double MatrixX(std::int32_t e) {
    double m[16];
    doc.m_entityMatrices.MatrixAt(doc.m_entityMatrices.Find(e), m);
    return m[3];
  }
  // The light is read first and written back with one field changed, so its other values survive.
  void SetLightIntensity(float value) {
    LightRecord light{};
    ASSERT_TRUE(doc.GetLight(0, light));
    light.intensity = value;
    ASSERT_TRUE(doc.SetLight(0, light));
  }
  float LightIntensity() {
    LightRecord light{};
    doc.GetLight(0, light);
    return light.intensity;
  }

  // The app is declared before the document, so it is built first and destroyed last.
  doctest::AppWithSettings app;
  CHALVDoc doc;
};

TEST_F(DocKeyframes, OnlyTextsHatchesAndBitmapsRecordNothing) {
  // A text alone is drawn content but not an animated kind, so no empty keyframe may appear,
  // neither in the array nor in the document's own count.
  ASSERT_TRUE(doctest::Add(doc, kEntText2D, doctest::Points{doctest::Pt(0, 0)}, "t"));
  doc.RecordKeyframe();
  EXPECT_EQ(doc.m_animation.keyframeCount, 0);
  EXPECT_TRUE(doc.m_animationKeys.frames.empty());
}

TEST_F(DocKeyframes, RecordShowDeleteAndCopyKeepTheDocumentInStep) {
  ASSERT_TRUE(doctest::AddLine(doc, 0, 0, 10, 0));
  ASSERT_TRUE(doctest::AddLine(doc, 0, 5, 10, 5));
  const std::int32_t line = 0;
  const std::int32_t other = 1;
  doc.ClearSelection(kMarkSelected);
  SetLightIntensity(0.25f);
  doc.RecordKeyframe();  // frame 0: both at rest
  ASSERT_EQ(doc.m_animation.keyframeCount, 1);
  // Both lines are recorded although neither is selected. The selection only decides who receives
  // the current movement, as the second recording shows.
  EXPECT_EQ(doc.m_animationKeys.frames[0].keyCount, 2);

  // The user moves the line by 10 and records at frame 10.
  doc.m_animation.frame = 10;
  doc.SetEntityFlags(line, kMarkSelected);
  // The matrix and the current movement are set by hand to the same shift of 10, because recording
  // stores the two separately.
  SetMatrixX(line, 10.0);
  AnimationTransform moved = Scaled(2.0, 10.0);
  moved.centre = PointRecord{1, 2, 3, 0, 0};
  doc.SetAnimationTransform(moved);
  SetLightIntensity(0.75f);
  doc.m_animationTemplateState = AnimationTemplateState::kAsked;
  doc.RecordKeyframe();
  ASSERT_EQ(doc.m_animation.keyframeCount, 2);
  EXPECT_TRUE(StaysStill(doc.m_animationTransform)) << "recording resets the current movement";
  EXPECT_EQ(doc.m_animationTemplateState, AnimationTemplateState::kAsk) << "the template is unsaved again";
  EXPECT_EQ(IncrementOf(doc.m_animationKeys.frames[1], line).scale, 2.0);
  EXPECT_TRUE(StaysStill(IncrementOf(doc.m_animationKeys.frames[1], other))) << "not selected";

  double x = 0, y = 0, z = 0;
  ASSERT_TRUE(doc.InterpolateKeyframePosition(line, 5, &x, &y, &z));
  // The position follows the movement's centre: it starts at x = 1 and halfway through a shift of
  // 10 stands at 6. z has no movement and stays 3.
  EXPECT_DOUBLE_EQ(x, 6.0);
  EXPECT_DOUBLE_EQ(z, 3.0);
  EXPECT_FALSE(doc.InterpolateKeyframePosition(other, 5, &x, &y, &z)) << "a centre that does not move";
  EXPECT_FALSE(doc.InterpolateKeyframePosition(line, 11, &x, &y, &z)) << "past the last keyframe";

  // Frames outside the recorded range show the nearest end: -2 looks like 0, and 12 like 10, for
  // the lights as well as for the matrix.
  for (const auto& [frame, lineX, light] : {std::tuple{0, 0.0, 0.25f}, std::tuple{10, 10.0, 0.75f},
                                             std::tuple{-2, 0.0, 0.25f}, std::tuple{12, 10.0, 0.75f}}) {
    doc.m_animation.frame = frame;
    doc.ShowAnimationFrame();
    EXPECT_NEAR(MatrixX(line), lineX, 1e-12) << frame;
    EXPECT_EQ(LightIntensity(), light) << frame;
  }
  // Between the keyframes the line scales about (1, 2, 3) and moves.
  doc.m_animation.frame = 5;
  doc.ShowAnimationFrame();
  double expected[16];
  // The line rests at the identity at frame 0, so its matrix at frame 5 is just the part 5 of 10
  // of the movement.
  MovementMatrix(IncrementOf(doc.m_animationKeys.frames[1], line), 5, 10, expected);
  double m[16];
  doc.m_entityMatrices.MatrixAt(doc.m_entityMatrices.Find(line), m);
  ExpectMatrixNear(m, expected, 1e-12);

  // Recording at a frame already held merges.
  doc.m_animation.frame = 10;
  doc.RecordKeyframe();
  EXPECT_EQ(doc.m_animation.keyframeCount, 2);

  // The state is set to kAsked by hand before the copy and again before the deletion, so each has
  // to bring back kAsk on its own.
  doc.m_animationTemplateState = AnimationTemplateState::kAsked;
  EXPECT_TRUE(doc.CopyKeyframe(20, 10));
  EXPECT_EQ(doc.m_animation.keyframeCount, 3);
  EXPECT_EQ(doc.m_animationTemplateState, AnimationTemplateState::kAsk);
  // Frame 20 was filled by the copy just above, so it is now an occupied target.
  EXPECT_FALSE(doc.CopyKeyframe(20, 0));

  // DeleteKeyframe takes no argument and works on the document's current frame.
  doc.m_animation.frame = 7;
  EXPECT_FALSE(doc.DeleteKeyframe()) << "no keyframe at 7";
  doc.m_animation.frame = 10;
  doc.m_animationTemplateState = AnimationTemplateState::kAsked;
  EXPECT_TRUE(doc.DeleteKeyframe());
  EXPECT_EQ(doc.m_animation.keyframeCount, 2);
  EXPECT_EQ(doc.m_animationTemplateState, AnimationTemplateState::kAsk);
  EXPECT_EQ(Frames(doc.m_animationKeys.frames), (std::vector<std::int32_t>{0, 20}));
}

}  // namespace
