// The rulers' scale (label step, subdivisions, tick stride, marks), their
// labels, cursor mark and origin button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/bars/rulerbar.h"
#include "platform/draw/bitmap.h"
#include "support/widgetapp.h"

namespace {

constexpr double kOrigin = 0.0;
constexpr double kUnitScale = 1.0;

TEST(RulerScaleTest, StridesFollowThePixelsPerUnit) {
  struct Case {
    double zoom;        // pixels per drawing unit (unit scale 1)
    int division;       // "Ruler" "Division"
    double labelStep;   // D
    int tickStride;     // K, in subdivisions
    bool unitTicks;
    bool everySubdivision;
  };
  const Case cases[] = {
      // Three pixels a unit: labels every 20 units, a tick every 5 (d = 5).
      {3.0, 4, 20.0, 20, false, false},
      // Forty pixels a unit: every subdivision (4 pixels apart) is ticked.
      {40.0, 10, 2.0, 1, true, true},
      // Twelve pixels: unit ticks only (half a unit is 6 pixels).
      {12.0, 8, 5.0, 8, true, false},
      // Twenty-four pixels, 16 divisions: half ticks (1.5 pixels a subdivision).
      {24.0, 16, 5.0, 8, true, false},
      // A setting other than 4, 8 or 16 counts as 10.
      {3.0, 7, 20.0, 50, false, false},
  };
  for (const Case& c : cases) {
    const RulerScale s = ComputeRulerScale(-50.0, 50.0, kOrigin, kUnitScale, c.zoom, c.division);
    EXPECT_EQ(s.labelStep, c.labelStep) << c.zoom;
    EXPECT_EQ(s.tickStride, c.tickStride) << c.zoom;
    EXPECT_EQ(s.unitTicks, c.unitTicks) << c.zoom;
    EXPECT_EQ(s.everySubdivision, c.everySubdivision) << c.zoom;
    EXPECT_EQ(s.period, static_cast<int>(s.labelStep) * s.divisions) << c.zoom;
  }
}

TEST(RulerScaleTest, LabelStepsRoundUpToTheSeries) {
  const std::pair<double, double> cases[] = {{0.5, 1},      {1.0, 1},       {1.5, 2},    {4.9, 5},
                                             {20.0, 20},    {4999, 5000},   {6000, 10000}, {10000, 10000},
                                             {25000, 30000}};
  for (const auto& [smallest, step] : cases) EXPECT_EQ(RulerLabelStep(smallest), step) << smallest;
}

TEST(RulerScaleTest, MarksAtThreePixelsAUnit) {
  const RulerScale s = ComputeRulerScale(-7.0, 47.0, kOrigin, kUnitScale, 3.0, 4);
  const std::vector<RulerMark> marks = RulerMarks(-7.0, 47.0, kOrigin, kUnitScale, s);
  std::vector<double> positions;
  std::vector<std::string> labels;
  for (const RulerMark& m : marks) {
    positions.push_back(m.position);
    EXPECT_EQ(m.tick, m.label.empty() ? RulerTick::kStride : RulerTick::kLabel) << m.position;
    if (!m.label.empty()) labels.push_back(m.label);
  }
  EXPECT_EQ(positions, (std::vector<double>{-5, 0, 5, 10, 15, 20, 25, 30, 35, 40, 45}));
  EXPECT_EQ(labels, (std::vector<std::string>{"0", "20", "40"}));
}

TEST(RulerScaleTest, LabelsCountFromTheOriginInDrawingUnits) {
  // Origin at 100, two world units a drawing unit, 20 pixels a drawing unit.
  const double origin = 100.0;
  const double scale = 2.0;
  const RulerScale s = ComputeRulerScale(90.0, 130.0, origin, scale, 10.0, 4);
  std::vector<std::string> labels;
  for (const RulerMark& m : RulerMarks(90.0, 130.0, origin, scale, s))
    if (m.tick == RulerTick::kLabel) labels.push_back(m.label);
  EXPECT_EQ(s.labelStep, 5.0);
  EXPECT_EQ(labels, (std::vector<std::string>{"0", "5", "10"}));
  EXPECT_EQ(RulerTickLength(RulerTick::kUnit, true), 13);
  EXPECT_EQ(RulerTickLength(RulerTick::kUnit, false), 11);
  EXPECT_EQ(RulerTickLength(RulerTick::kSubdivision, false), 2);
}

TEST(RulerScaleTest, TrimNumberText) {
  const std::pair<const char*, const char*> cases[] = {
      {"-0", "0"}, {"-0.0", "0"}, {"12.500", "12.5"}, {"3.", "3"}, {"100", "100"}, {"0.000", "0"}, {"-2.50", "-2.5"}};
  for (const auto& [in, out] : cases) {
    std::string text = in;
    TrimNumberText(text);
    EXPECT_EQ(text, out) << in;
  }
}

class RulerBarTest : public ::testing::Test {
 protected:
  void SetUp() override { HALV_REQUIRE_WIDGETS(); }
};

TEST_F(RulerBarTest, CursorMarkDrawnTwiceLeavesTheRulerAsItWas) {
  CRulerBar ruler(10649, false);
  platform::Bitmap bitmap(200, CRulerBar::kThickness);
  platform::MemoryDC dc;
  dc.SelectBitmap(&bitmap);
  ruler.DoPaint(dc, 200, CRulerBar::kThickness);
  const platform::Image painted = *dc.Surface();
  ruler.MoveCursorMark(dc, 80, 10, 200, CRulerBar::kThickness);
  EXPECT_FALSE(*dc.Surface() == painted);
  // A repaint takes the mark away first, so none is left behind.
  ruler.DoPaint(dc, 200, CRulerBar::kThickness);
  EXPECT_TRUE(ruler.MarkHidden());
  EXPECT_TRUE(*dc.Surface() == painted);
}

TEST_F(RulerBarTest, OriginButtonPostsOnAReleaseInItsSquare) {
  CRulerBar ruler(10649, false);
  EXPECT_TRUE(ruler.OnLButtonDown(10, 10, 0));
  EXPECT_TRUE(ruler.OriginPressed());
  EXPECT_FALSE(ruler.OnLButtonUp(60, 10, 0)) << "released outside";
  EXPECT_FALSE(ruler.OriginPressed());
  EXPECT_FALSE(ruler.OnLButtonDown(60, 10, 0));
  EXPECT_TRUE(ruler.OnLButtonUp(10, 10, 0)) << "pressed elsewhere, released in the square";
  EXPECT_TRUE(ruler.OnLButtonDown(10, 10, 0));
  EXPECT_FALSE(ruler.OnLButtonUp(10, 10, 1)) << "a modal box is open";
}

TEST_F(RulerBarTest, ScaleTicksLandWhereTheViewShowsThem) {
  CRulerBar ruler(10648, true);
  // Three pixels a unit, unit 0 at client y 30.
  ruler.SetViewSource([]() -> std::optional<CRulerBar::ViewReading> {
    CRulerBar::ViewReading r;
    r.clientToWorld = [](int y) { return (y - 30) / 3.0; };
    r.worldToClient = [](double v) { return static_cast<int>(30 + v * 3.0); };
    r.zoom = 3.0;
    return r;
  });
  std::vector<std::pair<int, std::string>> labels;
  ruler.SetLabelPainter([&](platform::DeviceContext&, int, int y, const std::string& text, bool vertical) {
    EXPECT_TRUE(vertical);
    labels.emplace_back(y, text);
  });
  platform::Bitmap bitmap(CRulerBar::kThickness, 200);
  platform::MemoryDC dc;
  dc.SelectBitmap(&bitmap);
  ruler.DoPaint(dc, CRulerBar::kThickness, 200);
  EXPECT_EQ(labels, (std::vector<std::pair<int, std::string>>{{30, "0"}, {90, "20"}, {150, "40"}}));
  // A label tick runs 7 pixels from 4 pixels in (the viewport is 4 across).
  const platform::Image& image = *dc.Surface();
  EXPECT_EQ(image.Pixel(4 + 4, 30) & 0xFFFFFF, 0u);
  EXPECT_EQ(image.Pixel(4 + 4 + 6, 30) & 0xFFFFFF, 0u);
  EXPECT_EQ(image.Pixel(4 + 4 + 7, 30) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(image.Pixel(4 + 4, 31) & 0xFFFFFF, 0xFFFFFFu);
}

// The bar's window paints the ruler through its paint hook: the face, the
// ticks of the view's scale and the cursor mark where the cursor is.
TEST_F(RulerBarTest, TheWindowShowsTicksAndTheCursorMark) {
  constexpr int kLength = 300;
  constexpr int kUnitAt = 100;  // ruler client x of world 0
  constexpr std::uint32_t kMagenta = 0xFF00FF;  // the same as 0xRRGGBB and 0xBBGGRR
  CRulerBar ruler(10649, false);
  ruler.SetLabelFace("Arial CE");  // the program's default face
  ruler.SetViewSource([]() -> std::optional<CRulerBar::ViewReading> {
    CRulerBar::ViewReading r;
    r.clientToWorld = [](int x) { return (x - kUnitAt) / 3.0; };
    r.worldToClient = [](double v) { return static_cast<int>(kUnitAt + v * 3.0); };
    r.zoom = 3.0;
    return r;
  });
  ruler.SetClientSize(kLength, CRulerBar::kThickness);
  EXPECT_EQ(ruler.ClientHeight(), CRulerBar::kThickness);
  const auto tickAt = [](const platform::Image& image, int x) {
    // A label-length tick runs down 7 pixels from 4 below the top border.
    constexpr int kFrom = CRulerBar::kBorderTop + CRulerBar::kTickStart;
    for (int y = kFrom; y < kFrom + 7; ++y)
      if ((image.Pixel(x, y) & 0xFFFFFF) != 0) return false;
    return true;
  };
  platform::Image image = ruler.GrabClient();
  ASSERT_EQ(image.Width(), kLength);
  // A tick every 5 units (15 pixels), a label tick at 0 with its label.
  for (int x : {kUnitAt - 30, kUnitAt - 15, kUnitAt, kUnitAt + 15, kUnitAt + 60}) EXPECT_TRUE(tickAt(image, x)) << x;
  EXPECT_FALSE(tickAt(image, kUnitAt + 7));
  int labelInk = 0;
  for (int y = CRulerBar::kThickness / 2; y < CRulerBar::kThickness - CRulerBar::kBorderBottom; ++y)
    for (int x = kUnitAt - 6; x <= kUnitAt + 6; ++x) labelInk += (image.Pixel(x, y) & 0xFFFFFF) == 0 ? 1 : 0;
  EXPECT_GT(labelInk, 0) << "the label 0 under its tick";
  // The origin button fills the corner with the button face.
  EXPECT_EQ(image.Pixel(2, 2) & 0xFFFFFF, 0xC0C0C0u);

  constexpr int kMarkX = 200, kMarkY = 20;
  ruler.MoveCursorMarkTo(ruler.ClientToScreen(kMarkX, 0));
  image = ruler.GrabClient();
  EXPECT_EQ(image.Pixel(kMarkX, kMarkY) & 0xFFFFFF, kMagenta);
  EXPECT_FALSE(ruler.MarkHidden());
  ruler.HideCursorMark();
  image = ruler.GrabClient();
  EXPECT_EQ(image.Pixel(kMarkX, kMarkY) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
