// Frames rendered off the window: the animation at a frame, walk-through
// positions, the colours and the selection they leave alone.

#include "view/animframe.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/vecmath.h"
#include "document/keyframes.h"
#include "planviewfixture.h"
#include "platform/video/aviwriter.h"

namespace {

// Red is the low byte, so rendered pixels are searched for as 0x0000FF, without the high byte
// 0x02.
constexpr std::int32_t kRed = 0x020000FF;
// At 24 bits a row of 321 pixels takes 963 bytes, no multiple of four, so rows are padded and a
// search that ignored the stride would drift.
constexpr int kW = 321;
constexpr int kH = 241;

// Starts inside out, so the first pixel found sets all four sides through min and max. With no
// pixel found `right` stays -1, which is what Empty tests; the centre means nothing then, so check
// Empty first. Sides 120 and 200 give a centre of 160.
struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool Empty() const { return right < 0; }
  double CentreX() const { return (left + right) / 2.0; }
};

// Pixels of the colour (0x00bbggrr) in a bottom-up 24-bit frame, as rows
// from the top.
Box Find(const std::vector<std::uint8_t>& bits, int w, int h, std::uint32_t rgb) {
  Box box;
  const std::size_t stride = platform::AviRowStride(w);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The frame is stored bottom-up: of 241 rows, the top one (y = 0) is stored last, at index
      // 240.
      const std::uint8_t* p = bits.data() + static_cast<std::size_t>(h - 1 - y) * stride + 3 * static_cast<std::size_t>(x);
      // Bytes lie in the order blue, green, red. A red pixel is 0, 0, 255 and is put together as
      // 0x0000FF, the layout `rgb` is given in.
      const std::uint32_t c = p[2] | p[1] << 8 | p[0] << 16;
      if (c != rgb) continue;
      box.left = std::min(box.left, x), box.right = std::max(box.right, x);
      box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
    }
  return box;
}

// Geometry is given in client pixels and turned into world points by At, so a distance on the
// window can be compared directly with one measured in the rendered frame.
class AnimFrameTest : public PlanViewDrawTest {
 protected:
  PointRecord At(int x, int y) {
    PointRecord p{};
    view.ClientToWorldOnPlane(platform::IntPoint{x, y}, p);
    return p;
  }
  void SetUp() override {
    PlanViewDrawTest::SetUp();
    // The client area is 320 x 240, one pixel less each way than the frames. The size has to be
    // set before the view's parameters are initialised, and both before At is used.
    view.SetClientSize(kW - 1, kH - 1);
    view.InitialiseViewParameters();
    app.frame.SetActiveChildView(&view);
    doc.m_bAnimationMode = true;
  }
  // The frame must not keep a pointer to this test's view after the test.
  void TearDown() override { app.frame.SetActiveChildView(nullptr); }

  // A red line across the middle, moved by dx world units from frame 0 to
  // frame 10.
  void AnimateLine(double dx) {
    PointRecord a = At(kW / 2 - 40, kH / 2);
    PointRecord b = At(kW / 2 + 40, kH / 2);
    PointRecord pts[2] = {a, b};
    ASSERT_EQ(doc.AddEntity(kEntVector, pts, 2, std::string(), 0), 1);
    doc.SetEntityColor(0, kRed);
    doc.ClearSelection(kMarkSelected);
    // The first keyframe is recorded before any matrix is added, so it holds the line where it was
    // drawn.
    doc.m_animation.frame = 0;
    doc.RecordKeyframe();
    double m[16];
    IdentityMatrix4(m);
    // The fourth element is the x translation. The matrix and the animation transform below carry
    // the same dx and have to be changed together.
    m[3] = dx;
    ASSERT_TRUE(doc.m_entityMatrices.AddSlot());
    doc.m_entityMatrices.SetLast(0, m);
    AnimationTransform t = ResetAnimationTransform();
    t.translation.x = dx;
    // ClearSelection above took the mark off, so it is set again before the transform. The line
    // stays selected when the helper returns, and the interpolation test expects to find it so
    // after rendering.
    doc.SetEntityFlags(0, kMarkSelected);
    doc.SetAnimationTransform(t);
    doc.m_animation.frame = 10;
    doc.RecordKeyframe();
    ASSERT_EQ(doc.m_animation.keyframeCount, 2);
  }

  std::vector<std::uint8_t> Frame(std::int32_t f) {
    std::vector<std::uint8_t> bits;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(RenderAnimationFrame(doc, view, f, kW, kH, FrameFilters{}, bits));
    EXPECT_EQ(bits.size(), platform::AviImageBytes(kW, kH));
    return bits;
  }
};

TEST_F(AnimFrameTest, AFrameBetweenKeyframesIsDrawnWithTheInterpolatedMatrix) {
  const PointRecord origin = At(0, 0);
  const PointRecord right = At(60, 0);
  // The world distance that covers 60 pixels. Frame 5 lies halfway between the keyframes at 0 and
  // 10, so the line must have moved 30 pixels there; the tolerance of one pixel allows for
  // rounding.
  AnimateLine(right.x - origin.x);  // 60 pixels to the right by frame 10
  const Box at0 = Find(Frame(0), kW, kH, 0x0000FF);
  const Box at5 = Find(Frame(5), kW, kH, 0x0000FF);
  const Box at10 = Find(Frame(10), kW, kH, 0x0000FF);
  ASSERT_FALSE(at0.Empty());
  ASSERT_FALSE(at10.Empty());
  EXPECT_NEAR(at10.CentreX() - at0.CentreX(), 60.0, 1.0);
  EXPECT_NEAR(at5.CentreX() - at0.CentreX(), 30.0, 1.0);
  EXPECT_EQ(doc.m_animation.frame, 10);
  EXPECT_EQ(doc.m_nAnimationFrameCur, 10);
  // The selection is back as it was, bit for bit.
  EXPECT_EQ(doc.GetEntityFlags(0) & (kMarkSelected | kMarkSkipDraw), kMarkSelected);
}

TEST_F(AnimFrameTest, ColoursSelectionAndTheBackBufferAreLeftAsTheyWere) {
  PointRecord pts[2] = {At(10, 10), At(100, 10)};
  ASSERT_EQ(doc.AddEntity(kEntVector, pts, 2, std::string(), 0), 1);
  doc.SetEntityColor(0, 0x02FFFFFF);  // the paper's colour
  // Either mark would spoil the picture if it were obeyed: one brings the selection colour, the
  // other leaves the line out. The line must show in black all the same, and both marks must be
  // there again afterwards.
  doc.SetEntityFlags(0, kMarkSelected | kMarkSkipDraw);
  doc.m_animationKeys.frames.clear();
  // An odd little rectangle and origin, so that any change the rendering leaves in the view's back
  // buffer fields shows up below.
  const platform::IntRect before{0, 0, 7, 9};
  view.SetBackBufferRect(before, platform::IntPoint{3, 4});
  std::vector<std::uint8_t> bits;
  ASSERT_TRUE(RenderAnimationFrame(doc, view, 0, kW, kH, FrameFilters{}, bits));
  EXPECT_FALSE(Find(bits, kW, kH, 0x000000).Empty()) << "drawn in the paper's inverse";
  EXPECT_TRUE(Find(bits, kW, kH, 0xC800C8).Empty()) << "not in the selection colour";
  EXPECT_EQ(doc.GetEntityFlags(0) & 0xFF, kMarkSelected | kMarkSkipDraw);
  platform::IntRect rect{};
  platform::IntPoint origin{};
  view.GetBackBufferRect(rect, &origin);
  EXPECT_EQ(rect.Width(), 7);
  EXPECT_EQ(rect.Height(), 9);
  EXPECT_EQ(origin.x, 3);
  EXPECT_EQ(origin.y, 4);
}

TEST_F(AnimFrameTest, FiltersCountInTheShadedStyleAndHiddenLayersOnlyInWalkThroughs) {
  PointRecord pts[2] = {At(10, 10), At(100, 10)};
  ASSERT_EQ(doc.AddEntity(kEntVector, pts, 2, std::string(), 0), 1);
  doc.SetEntityColor(0, kRed);
  // The filter alone changes nothing; it takes effect once shadedDisplay is on.
  FrameFilters noLines;
  noLines.lines = false;
  std::vector<std::uint8_t> bits;
  ASSERT_TRUE(RenderAnimationFrame(doc, view, 0, kW, kH, noLines, bits));
  EXPECT_FALSE(Find(bits, kW, kH, 0x0000FF).Empty()) << "without the shaded style every kind is drawn";
  doc.m_animationKeys.shadedDisplay = true;
  ASSERT_TRUE(RenderAnimationFrame(doc, view, 0, kW, kH, noLines, bits));
  EXPECT_TRUE(Find(bits, kW, kH, 0x0000FF).Empty());
  // Switched off again so that the layer alone decides what the next frames show.
  doc.m_animationKeys.shadedDisplay = false;

  const int layer = doc.GetEntityLayer(0);
  // Clears just the visible bit and keeps the layer's other status bits.
  doc.SetLayerStatus(layer, doc.GetLayerStatus(layer) & ~kLayerVisible);
  ASSERT_TRUE(RenderAnimationFrame(doc, view, 0, kW, kH, FrameFilters{}, bits));
  EXPECT_TRUE(Find(bits, kW, kH, 0x0000FF).Empty()) << "a hidden layer";
  // Records one position, so index 0 can be rendered and index 1 is refused.
  ASSERT_TRUE(view.AddWalkThroughPoint());
  EXPECT_TRUE(RenderWalkThroughFrame(doc, view, 0, kW, kH, bits));
  EXPECT_FALSE(Find(bits, kW, kH, 0x0000FF).Empty()) << "a walk-through draws hidden layers";
  EXPECT_FALSE(RenderWalkThroughFrame(doc, view, 1, kW, kH, bits)) << "no position 1";
}

}  // namespace
