// The animation template format: keyframes, keys, view snapshots and lights.

#include "document/animkeys.h"

#include <gtest/gtest.h>

#include "support/failingsink.h"

#include <cstring>
#include <vector>

#include "core/vecmath.h"
#include "docfixture.h"
#include "files/tagstream.h"
#include "platform/memory/memory.h"
#include "view/halvview.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The fixture holds a drawing of four lines, entities 0 to 3, and helpers that build a keyframe,
// write an animation to bytes and read it back into the same drawing. Because reading changes that
// drawing's frame, marks and matrix list, the tests check those along with the animation returned.
class AnimKeyTest : public ::testing::Test {
 protected:
  AnimKeyTest() {
    doc.ResetDocument();
    for (int i = 0; i < 4; ++i) doctest::AddLine(doc, 0, i * 10.0, 100, i * 10.0);
  }

  // A keyframe at `frame` with keys for the given entities; each key's
  // matrix translates by (entity + 1) * 10 in x, and its transform's scale is
  // entity + 2.
  void AddKeyframe(AnimationKeys& keys, std::int32_t frame, std::vector<std::int32_t> entities) {
    keys.frames.emplace_back();
    // The reference stays good because nothing more is added to the vector before this function
    // returns.
    Keyframe& f = keys.frames.back();
    f.frame = frame;
    // The key blocks must be allocated before they are locked. The guards below then keep them in
    // place until the function returns.
    ASSERT_TRUE(f.AllocateKeys(static_cast<std::int32_t>(entities.size())));
    platform::MemLockGuard<std::int32_t> k(f.keys.Handle());
    platform::MemLockGuard<double> m(f.matrices.Handle());
    platform::MemLockGuard<AnimationTransform> t(f.transforms.Handle());
    for (std::size_t i = 0; i < entities.size(); ++i) {
      k[i] = entities[i];
      // Each matrix takes 16 doubles row by row, so index 3 is the x translation and index 7 the y
      // translation. Entity 2 gets (2 + 1) * 10 = 30.
      m.get()[16 * i + 3] = (entities[i] + 1) * 10.0;
      m.get()[16 * i + 7] = -2.5;
      t[i].scale = entities[i] + 2.0;
      t[i].rotation.w = 0.75;
      t[i].translation.z = 3.0;
    }
    std::strcpy(f.view.name, "Key view");
    // The frame number is part of the scale and the vectors, so a snapshot can be traced to its
    // keyframe: frame 7 has scale 9 and a first vector starting at 7.
    f.view.scale = 2.0 + frame;
    f.view.projection = 0;
    for (int v = 0; v < 4; ++v)
      for (int c = 0; c < 3; ++c) f.view.vectors[v][c] = v * 10 + c + frame;
    f.view.depth[0] = 1.5, f.view.depth[1] = 800.0;
    f.view.angles[0] = 0.1, f.view.angles[1] = 0.2, f.view.angles[2] = 0.3;
    for (int l = 0; l < kDocLightCount; ++l) {
      f.view.lights[l].horizontalAngle = 0.5f * l;
      f.view.lights[l].intensity = 0.1f * l;
      double derived[14];
      // Light 1 gets 100 to 113 and light 2 gets 200 to 213, so a value that lands at the wrong
      // light or place is noticed.
      for (int d = 0; d < 14; ++d) derived[d] = l * 100 + d;
      std::memcpy(f.view.lights[l].derived, derived, sizeof derived);
    }
    // Only the first light is on by default. Tests that need more turn them on themselves.
    f.view.lights[0].on = 1;
  }

  Bytes Write(const AnimationKeys& keys) {
    MemoryTagSink sink;
    EXPECT_EQ(WriteAnimationKeys(doc, keys, sink), 1);
    return sink.bytes();
  }
  // Without hooks the read works on the drawing and the animation alone, which is enough for the
  // tests that look at no view or bar.
  int Read(const Bytes& data, AnimationKeys& keys, const AnimationApplyHooks& hooks = {}) {
    MemoryTagSource in(data);
    return ReadAnimationKeys(doc, keys, in, hooks);
  }
  int MarkedEntities(std::uint8_t bits) {
    int n = 0;
    // An entity counts once if it has at least one of the given bits.
    for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) n += (doc.GetEntityFlags(i) & bits) != 0;
    return n;
  }

  // Declared before the drawing, so the app and its settings are there when the drawing is built
  // and still there when it is destroyed.
  doctest::AppWithSettings app;
  CHALVDoc doc;
};

TEST_F(AnimKeyTest, TemplateRoundTripsKeyframesInFrameOrder) {
  AnimationKeys keys;
  // The later frame is added first, so the order 0, 10 expected after the read cannot simply be
  // the order of adding.
  AddKeyframe(keys, 10, {1});
  AddKeyframe(keys, 0, {0, 2});
  keys.frames[1].view.lights[1].on = 1;
  doc.m_animation.lastFrame = 40;
  doc.m_animation.frame = 5;
  const Bytes data = Write(keys);

  AnimationKeys back;
  // The last frame is overwritten after writing, so the 40 expected below can only come from the
  // template.
  doc.m_animation.lastFrame = 9999;
  ASSERT_EQ(Read(data, back), 1);
  EXPECT_EQ(doc.m_animation.lastFrame, 40);
  EXPECT_EQ(doc.m_animation.frame, 5);
  EXPECT_EQ(doc.m_nAnimationFrameCur, 5);
  EXPECT_EQ(doc.m_animation.keyframeCount, 2);
  ASSERT_EQ(back.frames.size(), 2u);
  EXPECT_EQ(back.frames[0].frame, 0);
  EXPECT_EQ(back.frames[1].frame, 10);

  const Keyframe& f = back.frames[0];
  ASSERT_EQ(f.keyCount, 2);
  platform::MemLockGuard<std::int32_t> k(f.keys.Handle());
  platform::MemLockGuard<double> m(f.matrices.Handle());
  platform::MemLockGuard<AnimationTransform> t(f.transforms.Handle());
  EXPECT_EQ(k[0], 0);
  EXPECT_EQ(k[1], 2);
  // Key 1 belongs to entity 2, and its matrix starts at double 16, so its x translation is (2 + 1)
  // * 10 = 30.
  EXPECT_DOUBLE_EQ(m.get()[16 + 3], 30.0);
  EXPECT_DOUBLE_EQ(m.get()[16 + 7], -2.5);
  EXPECT_DOUBLE_EQ(m.get()[16 + 15], 1.0);  // the fourth row is not stored
  EXPECT_DOUBLE_EQ(t[1].scale, 4.0);
  EXPECT_DOUBLE_EQ(t[1].rotation.w, 0.75);
  // AddKeyframe sets only w of the rotation; x keeps the value AllocateKeys gave it.
  EXPECT_DOUBLE_EQ(t[1].rotation.x, 1.0);
  EXPECT_DOUBLE_EQ(t[1].translation.z, 3.0);

  EXPECT_STREQ(f.view.name, "Key view");
  EXPECT_DOUBLE_EQ(f.view.scale, 2.0);
  EXPECT_EQ(f.view.projection, 0);
  for (int v = 0; v < 4; ++v)
    for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(f.view.vectors[v][c], v * 10 + c);
  EXPECT_DOUBLE_EQ(f.view.depth[1], 800.0);
  EXPECT_DOUBLE_EQ(f.view.angles[2], 0.3);
  EXPECT_TRUE(f.view.lights[0].on && f.view.lights[1].on);
  EXPECT_FALSE(f.view.lights[2].on);
  EXPECT_FLOAT_EQ(f.view.lights[1].horizontalAngle, 0.5f);
  double derived[14];
  std::memcpy(derived, f.view.lights[1].derived, sizeof derived);
  EXPECT_DOUBLE_EQ(derived[0], 100.0);
  EXPECT_DOUBLE_EQ(derived[13], 113.0);

  // The animated entities are selected and listed once each; the rest keep
  // their marks and no key mark is left.
  EXPECT_EQ(doc.GetEntityFlags(0), kMarkSelected);
  EXPECT_EQ(doc.GetEntityFlags(1), kMarkSelected);
  EXPECT_EQ(doc.GetEntityFlags(2), kMarkSelected);
  EXPECT_EQ(doc.GetEntityFlags(3), 0);
  // The two keyframes animate entities 0, 2 and 1, which makes three matrices.
  EXPECT_EQ(doc.m_entityMatrices.Count(), 3);
  EXPECT_GE(doc.m_entityMatrices.Find(2), 0);
  // Reading marks entities with this bit for a while, and none of the marks may remain afterwards.
  EXPECT_EQ(MarkedEntities(kMarkSkipDraw), 0);
}

// Lights that are on come back packed from the first slot, so a light keeps its values but not
// always its slot. The one at index 2 returns at index 1 with its angle 0.5 * 2 = 1.0 and
// intensity 0.1 * 2 = 0.2.
TEST_F(AnimKeyTest, LightsThatAreOnKeepTheirValues) {
  AnimationKeys keys;
  AddKeyframe(keys, 0, {0});
  keys.frames[0].view.lights[2].on = 1;  // lights 1 and 3 on, 2 off
  AnimationKeys back;
  ASSERT_EQ(Read(Write(keys), back), 1);
  const KeyframeView& v = back.frames[0].view;
  EXPECT_TRUE(v.lights[0].on);
  EXPECT_TRUE(v.lights[1].on);
  EXPECT_FALSE(v.lights[2].on);
  // The second record carries the light that was on.
  EXPECT_FLOAT_EQ(v.lights[1].horizontalAngle, 1.0f);
  EXPECT_FLOAT_EQ(v.lights[1].intensity, 0.2f);
}

TEST_F(AnimKeyTest, ActiveViewTakesTheSnapshotOfTheCurrentFrameOnly) {
  CHALVView view(&doc);
  view.SetClientSize(400, 300);
  view.InitialiseViewParameters();
  AnimationKeys keys;
  AddKeyframe(keys, 3, {0});
  AddKeyframe(keys, 7, {1});

  AnimationApplyHooks hooks;
  hooks.activeView = &view;
  int shown = 0, regenerated = 0;
  // Starting at -1 shows whether the hook was called at all, since no frame in this test has that
  // number.
  std::int32_t barFrame = -1;
  hooks.showFrame = [&] { ++shown; };
  hooks.regenerateAll = [&] { ++regenerated; };
  hooks.showFrameNumber = [&](std::int32_t f) { barFrame = f; };

  // Frame 6 lies between the keyframes at 3 and 7. No snapshot matches, so the view keeps its zoom
  // of 1, yet the frame is still shown, everything regenerated and the bar told the number.
  doc.m_animation.frame = 6;
  AnimationKeys back;
  ASSERT_EQ(Read(Write(keys), back, hooks), 1);
  EXPECT_DOUBLE_EQ(view.currentView.viewZoom, 1.0);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(regenerated, 1);
  EXPECT_EQ(barFrame, 6);

  // The animation is written again with the current frame at 7, so the second keyframe now matches
  // and its snapshot reaches the view.
  doc.m_animation.frame = 7;
  ASSERT_EQ(Read(Write(keys), back, hooks), 1);
  EXPECT_DOUBLE_EQ(view.currentView.viewZoom, 9.0);
  EXPECT_EQ(view.currentView.viewProj, 0);
  EXPECT_DOUBLE_EQ(view.currentView.viewVRP[0], 7.0);
  // This is the third value of the fourth vector: 3 * 10 + 2 + 7 = 39.
  EXPECT_DOUBLE_EQ(view.currentView.viewPRP[2], 39.0);
  // The record keeps the two values after the viewer vector second first.
  EXPECT_DOUBLE_EQ(view.currentView.viewBack, 1.5);
  EXPECT_DOUBLE_EQ(view.currentView.viewFront, 800.0);
  EXPECT_DOUBLE_EQ(view.currentView.viewZAngle, 0.3);
}

TEST_F(AnimKeyTest, DisplayModeSwitchesAndRunsTheDisplays) {
  AnimationKeys keys;
  AddKeyframe(keys, 0, {0});
  keys.hiddenLineDisplay = true;
  const Bytes hidden = Write(keys);
  keys.hiddenLineDisplay = false;
  const Bytes none = Write(keys);

  int buffers = 0, ranMode = 0;
  AnimationApplyHooks hooks;
  hooks.buildZBuffers = [&] { ++buffers; };
  hooks.drawSelectionDisplay = [&](int mode) { ranMode = mode; };
  AnimationKeys back;
  // The target starts with shading on, so the read has to clear it when the template asks for
  // hidden lines.
  back.shadedDisplay = true;
  ASSERT_EQ(Read(hidden, back, hooks), 1);
  EXPECT_TRUE(back.hiddenLineDisplay);
  EXPECT_FALSE(back.shadedDisplay);
  EXPECT_EQ(buffers, 1);
  EXPECT_EQ(ranMode, 0);

  // The same target still has hidden lines on from the first read. A template with neither display
  // turns them off and runs the selection display with mode 1.
  ASSERT_EQ(Read(none, back, hooks), 1);
  EXPECT_FALSE(back.hiddenLineDisplay);
  EXPECT_EQ(ranMode, 1);
}

TEST_F(AnimKeyTest, EveryCutOfTheStreamFailsWithAnEmptyAnimation) {
  AnimationKeys keys;
  AddKeyframe(keys, 0, {0, 1});
  AddKeyframe(keys, 4, {2});
  const Bytes data = Write(keys);
  // Each proper prefix is tried, from no bytes to all but the last one. Even the shortest cut at
  // the end fails, because the closing tag is then incomplete.
  for (std::size_t n = 0; n < data.size(); ++n) {
    SCOPED_TRACE(n);
    AnimationKeys back;
    AddKeyframe(back, 99, {3});  // an animation that must be dropped
    const Bytes cut(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
    ASSERT_EQ(Read(cut, back), 0);
    EXPECT_TRUE(back.frames.empty());
    // A failed read must also leave the drawing without entity matrices, without a keyframe count
    // and without key marks, not just empty the animation.
    EXPECT_EQ(doc.m_entityMatrices.Count(), 0);
    EXPECT_EQ(doc.m_animation.keyframeCount, 0);
    EXPECT_EQ(MarkedEntities(kMarkSkipDraw), 0);
  }
}

// Hand-made templates with one malformed item.
Bytes Tag(std::uint16_t t) { return {static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(t >> 8)}; }
Bytes Word(std::uint16_t tag, std::int16_t v) {
  Bytes b = Tag(tag);
  // The value is stored like a tag, low byte first. The cast keeps its bits, so -1 becomes two
  // bytes of 0xFF.
  const Bytes w = Tag(static_cast<std::uint16_t>(v));
  b.insert(b.end(), w.begin(), w.end());
  return b;
}
Bytes Counted(std::uint16_t tag, std::uint16_t count, std::size_t doubles) {
  Bytes b = Word(tag, static_cast<std::int16_t>(count));
  // The announced count and the doubles that follow are separate arguments. Counted(1059, 4, 4)
  // gives 2 + 2 + 32 = 36 bytes, and the zero bytes read as 0.0.
  b.resize(b.size() + 8 * doubles, 0);
  return b;
}
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes Double(std::uint16_t tag, double v) {
  Bytes b = Tag(tag);
  b.resize(b.size() + 8);
  // The value starts after the two tag bytes and so need not be aligned for a double; copying its
  // bytes avoids writing through a double pointer.
  std::memcpy(b.data() + 2, &v, 8);
  return b;
}
// A keyframe without keys whose one light has the given vertical angle.
Bytes OneLightTemplate(double verticalAngle) {
  // Tags 128 and 129 enclose the template, 130 and 131 the keyframe, and 132 and 133 the light.
  // The key count of 0 lets the light follow without any key.
  return Join({Tag(128), Word(6037, 1), Tag(130), Word(6037, 0), Word(6040, 0), Tag(132),
               Double(1063, verticalAngle), Tag(133), Tag(131), Tag(129)});
}
Bytes OneKeyTemplate(const Bytes& keyBody, std::int16_t keyCount = 1) {
  // The key body goes between tags 100 and 101. The announced key count is an argument of its own,
  // so a template can claim more or fewer keys than it holds.
  return Join({Tag(128), Word(6037, 1), Tag(130), Word(6037, 0), Word(6040, keyCount), Tag(100), Word(6041, 0),
               keyBody, Tag(101), Tag(131), Tag(129)});
}

TEST_F(AnimKeyTest, MalformedKeysFailTheRead) {
  // A key's matrix is stored as three rows of four doubles, followed by a transform of eleven.
  const Bytes rows = Join({Counted(1059, 4, 4), Counted(1059, 4, 4), Counted(1059, 4, 4)});
  const Bytes transform = Counted(1083, 11, 11);
  {
    // The well-formed templates are read first. They show that the failures below come from the
    // one item changed in each case and not from the hand-made framing.
    AnimationKeys back;
    ASSERT_EQ(Read(OneKeyTemplate(Join({rows, transform})), back), 1) << "the well-formed template";
    EXPECT_EQ(back.frames.size(), 1u);
  }
  {
    AnimationKeys back;
    ASSERT_EQ(Read(OneLightTemplate(0.25), back), 1) << "the well-formed light";
    EXPECT_FLOAT_EQ(back.frames[0].view.lights[0].verticalAngle, 0.25f);
  }
  struct Case {
    const char* name;
    Bytes data;
  };
  // The rows must be three, of four doubles each, and stand together before the transform. In the
  // case with too many keys, the body closes the first key and opens a second although only one
  // was announced.
  const std::vector<Case> cases = {
      {"row of 3", OneKeyTemplate(Join({Counted(1059, 3, 3), Counted(1059, 4, 4), Counted(1059, 4, 4), transform}))},
      {"transform of 10", OneKeyTemplate(Join({rows, Counted(1083, 10, 10)}))},
      {"one row only", OneKeyTemplate(Join({Counted(1059, 4, 4), transform}))},
      {"rows apart", OneKeyTemplate(Join({Counted(1059, 4, 4), Counted(1059, 4, 4), transform, Counted(1059, 4, 4)}))},
      {"more keys than announced", OneKeyTemplate(Join({rows, Tag(101), Tag(100), rows}), 1)},
      {"negative key count", OneKeyTemplate(rows, -1)},
      // A claim the data does not hold (32,767 keys in a few bytes).
      {"fewer keys than announced", OneKeyTemplate(rows, 32767)},
      {"no end tag", Join({Tag(128), Word(6036, 5)})},
      // Kept as a float, the angle would become infinity on the next write.
      {"light angle beyond a float", OneLightTemplate(1e300)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnimationKeys back;
    EXPECT_EQ(Read(c.data, back), 0);
    EXPECT_TRUE(back.frames.empty());
    EXPECT_EQ(MarkedEntities(kMarkSkipDraw), 0);
  }
}

TEST_F(AnimKeyTest, KeyBlocksGrowAsKeysArrive) {
  // More keys than the first blocks hold, each with its own matrix.
  constexpr int kKeys = 100;
  std::vector<std::int32_t> entities;
  // The entities repeat as 0, 1, 2, 3, so an entity may have several keys in one keyframe and each
  // of them must survive.
  for (int i = 0; i < kKeys; ++i) entities.push_back(i % 4);
  AnimationKeys keys;
  AddKeyframe(keys, 3, entities);
  AnimationKeys back;
  ASSERT_EQ(Read(Write(keys), back), 1);
  ASSERT_EQ(back.frames.size(), 1u);
  const Keyframe& f = back.frames[0];
  ASSERT_EQ(f.keyCount, kKeys);
  // Whatever room the block took while growing, it ends at exactly 100 * 4 = 400 bytes.
  EXPECT_EQ(f.keys.Size(), kKeys * sizeof(std::int32_t));
  platform::MemLockGuard<std::int32_t> k(f.keys.Handle());
  platform::MemLockGuard<double> m(f.matrices.Handle());
  // AddKeyframe does not fill the step matrices, so their identity must come from the allocation
  // or the read.
  platform::MemLockGuard<double> steps(f.steps.Handle());
  for (int i = 0; i < kKeys; ++i) {
    EXPECT_EQ(k[i], entities[i]);
    EXPECT_DOUBLE_EQ(m.get()[16 * i + 3], (entities[i] + 1) * 10.0);
    EXPECT_DOUBLE_EQ(steps.get()[16 * i + 15], 1.0);  // identity
  }
}

TEST_F(AnimKeyTest, RefusedBlocksFailTheReadAndFreeEverything) {
  AnimationKeys keys;
  AddKeyframe(keys, 0, {0, 1});
  AddKeyframe(keys, 2, {2, 3});
  const Bytes data = Write(keys);
  // Counted after the source animation is built and before any target exists, so the number is
  // what must remain once a round has freed its own blocks.
  const std::size_t live = platform::MemLiveBlocks();
  for (int succeed = 0; succeed < 8; ++succeed) {
    SCOPED_TRACE(succeed);
    AnimationKeys back;
    int result = 0;
    {
      // The refusal ends with this block, so the checks and the freeing below run with normal
      // allocation.
      platform::ScopedAllocFailure fail(succeed, 1);
      result = Read(data, back);
    }
    // The test does not demand a failure in every round. A failed read must leave nothing behind,
    // and the block count below is compared whether the read failed or not.
    if (result == 0) {
      EXPECT_TRUE(back.frames.empty());
      EXPECT_EQ(doc.m_entityMatrices.Count(), 0);
    }
    // Both the animation and the drawing's matrix list hold blocks after a successful read. They
    // are freed before counting, since otherwise they would look like leaks.
    back.FreeKeyframes();
    doc.m_entityMatrices.Free();
    EXPECT_EQ(platform::MemLiveBlocks(), live);
  }
}

TEST_F(AnimKeyTest, RefusedBytesFailTheWrite) {
  AnimationKeys keys;
  AddKeyframe(keys, 0, {0});
  const std::size_t full = Write(keys).size();
  // The sink runs out at once, early, halfway and on the very last byte; each time the write must
  // answer 0.
  for (std::size_t room : {std::size_t{0}, std::size_t{10}, full / 2, full - 1}) {
    testsupport::FailingTagSink sink(room);
    EXPECT_EQ(WriteAnimationKeys(doc, keys, sink), 0) << room;
  }
  // Room for exactly the full size is enough, so the failure with one byte less is a real limit.
  testsupport::FailingTagSink enough(full);
  EXPECT_EQ(WriteAnimationKeys(doc, keys, enough), 1);
}

// Find answers the first slot of an entity after every kind of change of
// the keys, also when it was asked before the change.
TEST(EntityMatrixList, FindFollowsEveryChangeOfTheKeys) {
  EntityMatrixList list;
  double m[16];
  IdentityMatrix4(m);
  // The lambda reuses one identity matrix and changes only its x translation, so the slots differ
  // in their key and in that number.
  auto add = [&](std::int32_t entity, double x) {
    m[3] = x;
    ASSERT_TRUE(list.AddSlot());
    list.SetLast(entity, m);
  };
  auto slots = [&](std::initializer_list<std::int32_t> entities) {
    std::vector<std::int32_t> found;
    for (const std::int32_t e : entities) found.push_back(list.Find(e));
    return found;
  };
  EXPECT_EQ(list.Find(5), -1) << "empty";
  add(5, 1.0);
  add(3, 2.0);
  add(5, 4.0);
  add(9, 8.0);
  // Entity 5 has slots 0 and 2, and the first one is answered. Entity 7 is not there yet, and no
  // slot is keyed -1.
  EXPECT_EQ(slots({5, 3, 9, 7, -1}), (std::vector<std::int32_t>{0, 1, 3, -1, -1}));
  add(7, 16.0);
  EXPECT_EQ(list.Find(7), 4) << "a slot added after a search";
  ASSERT_TRUE(list.AddSlot());
  EXPECT_EQ(list.Find(-1), 5) << "a new slot is keyed -1 until SetLast";
  list.SetLast(2, m);
  EXPECT_EQ(slots({-1, 2}), (std::vector<std::int32_t>{-1, 5}));
  // Both slots of entity 5 go, and the others move down: 3, 9, 7 and 2 now stand at 0 to 3.
  list.Remove(5);
  EXPECT_EQ(slots({5, 3, 9, 7, 2}), (std::vector<std::int32_t>{-1, 0, 1, 2, 3}));
  add(3, 32.0);
  // The new last slot repeats entity 3, so it is merged into slot 0 and disappears. The x
  // translations 2 and 32 add up to 34.
  list.MergeLast();
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Find(3), 0);
  double merged[16];
  list.MatrixAt(0, merged);
  EXPECT_DOUBLE_EQ(merged[3], 34.0) << "the merged slot moves by both";
  list.Free();
  EXPECT_EQ(slots({3, 9}), (std::vector<std::int32_t>{-1, -1}));
}

// Held for a frame, the list reads and writes its slots as ever and keeps
// them; slots are neither added nor dropped until the last hold ends.
TEST(EntityMatrixList, ALockHeldForAFrameKeepsTheSlotsInPlace) {
  EntityMatrixList list;
  double m[16];
  IdentityMatrix4(m);
  for (const std::int32_t e : {4, 2}) {
    ASSERT_TRUE(list.AddSlot());
    m[3] = e;
    list.SetLast(e, m);
  }
  {
    const EntityMatrixLock held(list);
    // A second hold on the same list must be possible, and both end together with this block.
    const EntityMatrixLock nested(list);
    EXPECT_EQ(list.KeyAt(1), 2);
    m[7] = 9.0;
    list.SetAt(0, m);
    double read[16];
    list.MatrixAt(0, read);
    EXPECT_DOUBLE_EQ(read[7], 9.0);
    // While the list is held, adding a slot is refused, and removing or freeing does nothing, so
    // the count stays at 2.
    EXPECT_FALSE(list.AddSlot());
    list.Remove(4);
    list.Free();
    EXPECT_EQ(list.Count(), 2);
  }
  double read[16];
  list.MatrixAt(0, read);
  EXPECT_DOUBLE_EQ(read[7], 9.0) << "written while held";
  EXPECT_EQ(list.Find(2), 1);
  // With both holds gone the changes work again: one slot is added, then entity 4 is dropped,
  // which brings the count from 3 back to 2.
  EXPECT_TRUE(list.AddSlot());
  list.Remove(4);
  EXPECT_EQ(list.Count(), 2);
}

// The version tells a drawing made of the matrices whether it still holds:
// every change of a key or matrix moves it, writing the same matrix again
// does not.
TEST(EntityMatrixList, TheVersionMovesWithEveryChangeAndOnlyThen) {
  EntityMatrixList list;
  double m[16];
  IdentityMatrix4(m);
  std::uint64_t seen = list.Version();
  // Each call also takes over the current version, so the next check sees only what happened in
  // between.
  const auto moved = [&] {
    const bool changed = list.Version() != seen;
    seen = list.Version();
    return changed;
  };
  ASSERT_TRUE(list.AddSlot());
  EXPECT_TRUE(moved()) << "a slot added";
  list.SetLast(3, m);
  EXPECT_TRUE(moved()) << "its key";
  list.SetAt(0, m);
  EXPECT_FALSE(moved()) << "the same matrix again";
  m[3] = 2.0;
  {
    const EntityMatrixLock held(list);
    list.SetAt(0, m);
  }
  EXPECT_TRUE(moved()) << "a new matrix, written while held";
  ASSERT_TRUE(list.AddSlot());
  list.SetLast(3, m);
  // The answer is dropped on purpose: the call absorbs the added slot and its key, so that the
  // next check is about the merge alone.
  moved();
  list.MergeLast();
  EXPECT_TRUE(moved()) << "merged";
  list.Remove(8);
  EXPECT_FALSE(moved()) << "nothing removed";
  list.Remove(3);
  EXPECT_TRUE(moved()) << "removed";
  EntityMatrixList other;
  // Two lists do not share a version, so something drawn from one cannot pass for a drawing of the
  // other.
  EXPECT_NE(other.Version(), list.Version());
  // The last slot is already gone, but freeing the empty list still moves the version.
  list.Free();
  EXPECT_TRUE(moved()) << "freed";
}

}  // namespace
