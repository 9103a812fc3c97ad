// The VRML 2.0 export's animation keys: which entities move, the key
// fractions, and the translation, turn and scale of each key, which carry
// the entity from its pose at its first keyframe to its pose at the key's
// frame as playback shows it.

#include "exchange/vrml2anim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "core/vecmath.h"
#include "document/keyframes.h"

namespace {

// Builds small keyframe arrays by hand, constructs a Vrml2Animation from them and compares its
// keys with poses worked out independently. A key is taken relative to the entity's pose at the
// first keyframe that holds it, so the proof is geometric: points are put into that first pose,
// moved by the key, and must land where the pose at the key's frame puts them. Where a keyframe
// does not hold the entity, the reference is a known halfway value or the matrix that playback
// gives for that frame. The keyframes own slot storage, which has to outlive the animation's use
// and is freed by Frames.
constexpr double kPi = std::numbers::pi;
constexpr double kPoseTolerance = 1e-6;
constexpr std::int32_t kEntity = 7;
constexpr std::int32_t kOther = 3;

struct Key {
  std::int32_t entity;
  std::vector<double> matrix;  // 16, or empty for the identity
  AnimationTransform increment = ResetAnimationTransform();
};

// EXPECT_TRUE is used because ASSERT_TRUE can only return from a void function. The slots exist
// only after AllocateKeys, so the KeySlots view is taken after it. The caller owns the storage of
// the returned keyframe and hands it to a Frames to be freed.
Keyframe MakeKeyframe(std::int32_t frame, const std::vector<Key>& keys) {
  Keyframe k;
  k.frame = frame;
  EXPECT_TRUE(k.AllocateKeys(static_cast<std::int32_t>(keys.size())));
  const KeySlots slots(k);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const int s = static_cast<int>(i);
    slots.Key(s) = keys[i].entity;
    // An empty matrix leaves the slot as AllocateKeys set it up, which the tests rely on being the
    // identity.
    if (!keys[i].matrix.empty()) CopyMatrix4(keys[i].matrix.data(), slots.Matrix(s));
    slots.Increment(s) = keys[i].increment;
  }
  return k;
}

// Freeing in the destructor also covers the early return of a failed ASSERT. Declare it before the
// Vrml2Animation that is built from its frames, so that the animation is destroyed first.
struct Frames {
  KeyframeArray frames;
  ~Frames() {
    for (Keyframe& k : frames) k.FreeKeys();
  }
};

std::vector<double> Translation(double x, double y, double z) {
  std::vector<double> m(16);
  TranslationMatrix4(Vector3{x, y, z}, m.data());
  return m;
}

std::vector<double> Scaling(double s) {
  std::vector<double> m(16);
  ScaleMatrix4(Vector3{s, s, s}, m.data());
  return m;
}

std::vector<double> TurnAboutZ(double angle) {
  std::vector<double> m(16);
  TurnMatrix(0, 0, 1, angle, m.data());
  return m;
}

// The pose a key gives to a point of the first pose: VRML's Transform
// (translation, rotation, scale about the origin).
Vector3 ApplyKey(const double* position, const double* turn, double scale, const Vector3& p) {
  // The turn is axis x, y, z and then the angle in radians, the order of a VRML rotation value.
  // The matrix is row-major, so r[0], r[1], r[2] make the new x.
  double r[16];
  TurnMatrix(turn[0], turn[1], turn[2], turn[3], r);
  return {position[0] + scale * (r[0] * p.x + r[1] * p.y + r[2] * p.z),
          position[1] + scale * (r[4] * p.x + r[5] * p.y + r[6] * p.z),
          position[2] + scale * (r[8] * p.x + r[9] * p.y + r[10] * p.z)};
}

// Full matrix on a point: the translation sits in elements 3, 7 and 11, the last column, and the
// bottom row is ignored because the poses are affine.
Vector3 Apply(const double* m, const Vector3& p) {
  return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
          m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

struct AllKeys {
  std::vector<std::vector<double>> position, turn;
  std::vector<double> scale;
};

// Every key of the entity, passed in ascending order as the writer does.
AllKeys KeysOf(const Vrml2Animation& animation, std::int32_t entity) {
  AllKeys keys;
  // These live outside the loop and start at rest: no move, no turn, scale 1. A call that leaves
  // its output alone therefore repeats the previous key's value, which is why the keys must be
  // asked for in ascending order.
  double position[3] = {0, 0, 0}, turn[4] = {1, 0, 0, 0}, scale = 1.0;
  for (int q = 0; q < animation.KeyCount(); ++q) {
    animation.Vrml2PositionKey(entity, q, position);
    animation.Vrml2RotationKey(entity, q, turn);
    animation.Vrml2ScaleKey(entity, q, &scale);
    keys.position.emplace_back(position, position + 3);
    keys.turn.emplace_back(turn, turn + 4);
    keys.scale.push_back(scale);
  }
  return keys;
}

void ExpectKeyReproduces(const AllKeys& keys, int q, const double* first, const double* pose) {
  // The origin and the three unit points already fix an affine map completely. The two farther
  // points make small errors in turn or scale show up larger against the tolerance.
  const Vector3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {3, -2, 5}, {-40, 25, 12}};
  for (const Vector3& p : points) {
    const Vector3 start = Apply(first, p);
    const Vector3 want = Apply(pose, p);
    // The key is applied to the point already in its first pose, not to the raw point: the key
    // stands for the pose times the inverse of the first pose.
    const Vector3 got = ApplyKey(keys.position[q].data(), keys.turn[q].data(), keys.scale[q], start);
    EXPECT_NEAR(got.x, want.x, kPoseTolerance) << "key " << q;
    EXPECT_NEAR(got.y, want.y, kPoseTolerance) << "key " << q;
    EXPECT_NEAR(got.z, want.z, kPoseTolerance) << "key " << q;
  }
}

TEST(Vrml2AnimationKeys, FractionsAreEvenWhateverTheFramesAndTheCycleRunsAtTwentyFrames) {
  Frames f;
  f.frames.push_back(MakeKeyframe(0, {{kEntity, {}}, {kOther, {}}}));
  f.frames.push_back(MakeKeyframe(10, {{kOther, {}}}));
  // With frames 0, 10 and 40 a fraction taken from time would be 0.25 for the middle key; the
  // expected 0.5 is its index, 1, over the last index, 2. The frames count only in the cycle: 40
  // frames at 20 a second make 2 seconds.
  f.frames.push_back(MakeKeyframe(40, {{kEntity, Translation(5, 0, 0)}}));
  const Vrml2Animation animation(f.frames);
  ASSERT_EQ(animation.KeyCount(), 3);
  EXPECT_DOUBLE_EQ(animation.KeyFraction(0), 0.0);
  EXPECT_DOUBLE_EQ(animation.KeyFraction(1), 0.5);
  EXPECT_DOUBLE_EQ(animation.KeyFraction(2), 1.0);
  EXPECT_DOUBLE_EQ(animation.CycleInterval(), 2.0);
  EXPECT_TRUE(animation.IsAnimated(kEntity));
  EXPECT_TRUE(animation.IsAnimated(kOther));
  EXPECT_FALSE(animation.IsAnimated(99)) << "held by no keyframe";

  // Two keyframes exist here, but each entity is held by just one of them, so neither has a second
  // pose to move to.
  Frames once;
  once.frames.push_back(MakeKeyframe(0, {{kEntity, {}}}));
  once.frames.push_back(MakeKeyframe(5, {{kOther, {}}}));
  const Vrml2Animation still(once.frames);
  EXPECT_FALSE(still.IsAnimated(kEntity)) << "one keyframe moves nothing";
  EXPECT_FALSE(still.IsAnimated(kOther));
}

// The keyframes' own cases: an entity held by keyframes 0 and 2 of three
// gets the middle key from playback's movement between them.
TEST(Vrml2AnimationKeys, MiddleKeysFollowTheMovementBetweenHolders) {
  struct Case {
    const char* what;
    std::vector<double> last;
    AnimationTransform increment;
    double position[3][3];
    double scale[3];
  };
  AnimationTransform shift = ResetAnimationTransform();
  shift.translation.x = 10.0;
  AnimationTransform four = ResetAnimationTransform();
  four.scale = 4.0;
  // Each last matrix agrees with the increment stored beside it. The middle scale tells the two
  // ways of interpolating apart: halfway to 4 is 2 by equal ratios, while a linear step would give
  // 2.5.
  const Case cases[] = {
      {"translated by 10", Translation(10, 0, 0), shift, {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, {1, 1, 1}},
      {"scaled by 4", Scaling(4), four, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {1, 2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frames f;
    f.frames.push_back(MakeKeyframe(0, {{kEntity, {}}}));
    f.frames.push_back(MakeKeyframe(10, {{kOther, {}}}));
    f.frames.push_back(MakeKeyframe(20, {{kEntity, c.last, c.increment}}));
    const Vrml2Animation animation(f.frames);
    const AllKeys keys = KeysOf(animation, kEntity);
    for (int q = 0; q < 3; ++q) {
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(keys.position[q][i], c.position[q][i], 1e-12) << q;
      EXPECT_NEAR(keys.scale[q], c.scale[q], 1e-12) << q;
      // Only the angle is compared, since the axis of a zero turn has no effect.
      EXPECT_NEAR(keys.turn[q][3], 0.0, 1e-12) << q;
    }
  }
}

TEST(Vrml2AnimationKeys, ATurnKeyTurnsTheWayTheEntityDoes) {
  struct Case {
    const char* what;
    double angle;
    double axisZ;
  };
  const Case cases[] = {
      {"counter-clockwise quarter (x onto y)", kPi / 2, 1.0},
      {"clockwise quarter (x onto -y)", -kPi / 2, -1.0},
      {"three quarters counter-clockwise: a quarter the other way", 3 * kPi / 2, -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frames f;
    f.frames.push_back(MakeKeyframe(0, {{kEntity, {}}}));
    f.frames.push_back(MakeKeyframe(10, {{kEntity, TurnAboutZ(c.angle)}}));
    const Vrml2Animation animation(f.frames);
    const AllKeys keys = KeysOf(animation, kEntity);
    EXPECT_NEAR(keys.turn[1][0], 0.0, 1e-12);
    EXPECT_NEAR(keys.turn[1][1], 0.0, 1e-12);
    // The angle stays positive and the axis carries the direction: 3π/2 about +z is the same as
    // -π/2, which is written as π/2 about -z.
    EXPECT_NEAR(keys.turn[1][2], c.axisZ, 1e-12);
    EXPECT_NEAR(keys.turn[1][3], kPi / 2, 1e-12);
    const double first[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The temporary vector lives until the end of this full expression, so its data pointer stays
    // valid during the call.
    ExpectKeyReproduces(keys, 1, first, TurnAboutZ(c.angle).data());
  }
}

TEST(Vrml2AnimationKeys, KeysBeforeTheFirstHolderRestAndAfterTheLastRepeat) {
  Frames f;
  f.frames.push_back(MakeKeyframe(0, {{kOther, {}}}));
  f.frames.push_back(MakeKeyframe(4, {{kEntity, Translation(1, 2, 3)}}));
  f.frames.push_back(MakeKeyframe(8, {{kEntity, Translation(4, 2, 3)}, {kOther, {}}}));
  f.frames.push_back(MakeKeyframe(12, {{kOther, Translation(9, 9, 9)}}));
  const Vrml2Animation animation(f.frames);
  const AllKeys keys = KeysOf(animation, kEntity);
  // Keys are relative to the first holder at (1, 2, 3), so the pose at (4, 2, 3) becomes (3, 0,
  // 0). Small whole numbers are exact in a double, which allows EXPECT_EQ on the vectors.
  const std::vector<double> rest = {0, 0, 0}, moved = {3, 0, 0};
  EXPECT_EQ(keys.position[0], rest);
  EXPECT_EQ(keys.position[1], rest) << "the first holder's own key rests";
  EXPECT_EQ(keys.position[2], moved);
  EXPECT_EQ(keys.position[3], moved) << "after the last holder the last value stays";
}

// Random poses: a turn about a random axis, a scale and a translation at
// every keyframe, the first pose not the identity, and a keyframe that does
// not hold the entity, whose key must match playback at its frame.
TEST(Vrml2AnimationKeys, EveryKeyAppliedReproducesThePoseAtItsFrame) {
  std::mt19937 random(20261219);
  std::uniform_real_distribution<double> unit(-1.0, 1.0), angle(-kPi * 0.999, kPi * 0.999), scale(0.2, 5.0),
      shift(-100.0, 100.0);
  const auto pose = [&] {
    std::vector<double> m(16), step(16);
    // A single draw, read back from step[0], serves all three axes. The scale has to be uniform: a
    // pose times the inverse of another is then again one turn, one scale and one move, which a
    // key can express. Unequal factors could bring in a shear.
    ScaleMatrix4(Vector3{scale(random), 0, 0}, step.data());
    const double s = step[0];
    ScaleMatrix4(Vector3{s, s, s}, m.data());
    TurnMatrix(unit(random), unit(random), unit(random), angle(random), step.data());
    PreMultiplyMatrix4(m.data(), step.data());
    TranslationMatrix4(Vector3{shift(random), shift(random), shift(random)}, step.data());
    PreMultiplyMatrix4(m.data(), step.data());
    return m;
  };
  for (int run = 0; run < 50; ++run) {
    SCOPED_TRACE(run);
    constexpr int kKeys = 6;
    constexpr int kSkipped = 3;  // this keyframe holds only the other entity
    Frames f;
    std::vector<std::vector<double>> poses;
    for (int q = 0; q < kKeys; ++q) {
      poses.push_back(pose());
      AnimationTransform increment = ResetAnimationTransform();
      increment.scale = scale(random);
      increment.rotation = PointRecord{unit(random), unit(random), unit(random), angle(random), 0};
      increment.translation = PointRecord{shift(random), shift(random), shift(random), 0, 0};
      increment.centre = PointRecord{shift(random), shift(random), shift(random), 0, 0};
      // Adding run % 3 shifts the first frame, so run 1 uses frames 1, 8, 15, 22, 29 and 36 and
      // the keys may not depend on starting at frame 0.
      if (q == kSkipped) f.frames.push_back(MakeKeyframe(q * 7 + run % 3, {{kOther, poses.back()}}));
      else f.frames.push_back(MakeKeyframe(q * 7 + run % 3, {{kEntity, poses.back(), increment}, {kOther, {}}}));
    }
    const Vrml2Animation animation(f.frames);
    ASSERT_TRUE(animation.IsAnimated(kEntity));
    double first[16];
    ASSERT_TRUE(animation.FirstMatrix(kEntity, first));
    const AllKeys keys = KeysOf(animation, kEntity);
    for (int q = 0; q < kKeys; ++q) {
      if (q != kSkipped) {
        ExpectKeyReproduces(keys, q, first, poses[static_cast<std::size_t>(q)].data());
        continue;
      }
      // For the skipped keyframe the pose stored there belongs to the other entity, so the
      // expected matrix comes from playback. In run 0 that is frame 21, between the holders at 14
      // and 28.
      EntityMatrixList list;
      ASSERT_TRUE(list.AddSlot());
      // Slot 0 names the entity and starts from its first pose; after EntityMatricesAtFrame it is
      // read back as the pose shown at that frame.
      list.SetLast(kEntity, first);
      EntityMatricesAtFrame(f.frames, f.frames[kSkipped].frame, list);
      double shown[16];
      list.MatrixAt(0, shown);
      ExpectKeyReproduces(keys, q, first, shown);
      list.Free();
    }
  }
}

}  // namespace
