// The previews as the user sees them: a sheet of every curve preview drawn
// with the rubber band's NOT-XOR pen, in a plan view and in a turned 3-D
// view, compared pixel for pixel with the stored images; and every preview
// drawn twice leaves the view's image exactly as it was.
//
// Set HALV_UPDATE_GOLDEN=1 to rewrite the stored images from this build.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "platform/draw/dc.h"
#include "support/golden.h"
#include "view/preview/previewfixture.h"
#include "view/preview/previews.h"

namespace previewtest {
namespace {

// Runs a table of preview cases through real raster drawing. SheetCases pairs points around the
// origin with a callable that draws them; LoadInCell shifts them to a cell, and DrawCase draws
// them with the inverting pen. Sheet puts all cells in one image for the stored pictures, while
// the last test draws a case twice on a painted background and expects the background back. The
// previews use the view as it stands, so TurnView has to come before the drawing.
constexpr std::int32_t kRubberColour = 0x0200C800;
constexpr int kStepsPerPi = 18;
constexpr double kCellWidth = 128.0;
constexpr double kCellHeight = 120.0;
// Five columns of 128 fill the width of 640 and four rows of 120 the height of 480, so the sheet
// has 20 cells; a cell numbered 20 would be centred at y = -300, below the view.
constexpr int kColumns = 5;

using Draw = std::function<void(platform::DeviceContext*, CHALVView*, PointRecord*, int)>;

struct PreviewCase {
  std::string name;
  std::vector<PointRecord> points;  // around the origin; moved into the case's cell
  Draw draw;
};

// The command is captured by value, since the returned callable outlives this call.
Draw Arc(std::uint16_t command) {
  return [command](platform::DeviceContext* dc, CHALVView* view, PointRecord* p, int n) {
    DrawArcPreview(dc, view, command, p, n, kStepsPerPi);
  };
}
Draw Ellipse(std::uint16_t command) {
  return [command](platform::DeviceContext* dc, CHALVView* view, PointRecord* p, int n) {
    DrawEllipsePreview(dc, view, command, p, n, kStepsPerPi);
  };
}

// The curve previews of the sheet, one per cell.
std::vector<PreviewCase> SheetCases() {
  // The index in this list is the cell, so a case put in the middle shifts the later ones and
  // changes both stored images. Where the points alone do not fix the shape, as with the single
  // centre of 10474, the options from SetUp matter too.
  return {
      {"closed curve", {Pt(-40, 0), Pt(0, 40), Pt(40, 0), Pt(0, -30), Pt(-40, 0)}, DrawCurvePreview},
      {"bezier handles", {Pt(-45, -20), Pt(-30, 40), Pt(10, 0), Pt(30, 35), Pt(45, -30)}, DrawBezierPreview},
      {"arc by angle", {Pt(0, 0), Pt(40, 0)}, Arc(10068)},
      {"circle diameter", {Pt(-35, -10), Pt(35, 10)}, Arc(10074)},
      {"circle centre outside", {Pt(0, 0), Pt(30, 25)}, Arc(10030)},
      {"circle 3 points", {Pt(-40, 0), Pt(0, 35), Pt(30, -20)}, Arc(10075)},
      {"arc 3 points", {Pt(-40, 0), Pt(0, 35), Pt(30, -20)}, Arc(10076)},
      {"arc radius begin end", {Pt(-30, -10), Pt(30, 0), Pt(0, 40)}, Arc(10219)},
      {"arc centre begin end", {Pt(0, 0), Pt(40, 0), Pt(-20, 30)}, Arc(10220)},
      {"circle centre radius", {Pt(0, 0)}, Arc(10474)},
      {"arc ends and radius", {Pt(-40, 0), Pt(40, 0), Pt(0, 25)}, Arc(10476)},
      {"quarter circle", {Pt(30, -20), Pt(-10, 30)}, Arc(10600)},
      {"semi circle", {Pt(-40, -10), Pt(40, -10)}, Arc(10602)},
      {"tangent arc", {Pt(-50, -30), Pt(-10, -30), Pt(0, 10)}, Arc(10603)},
      {"ellipse 2 points", {Pt(0, 0), Pt(45, 0)}, Ellipse(10468)},
      {"ellipse 3 points", {Pt(0, 0), Pt(50, 20), Pt(-10, 25)}, Ellipse(10468)},
      {"screen rectangle", {Pt(-40, 30), Pt(35, -35)},
       [](platform::DeviceContext* dc, CHALVView* view, PointRecord* p, int n) { DrawScreenRectangle(dc, view, p, n); }},
  };
}

class PreviewImageTest : public PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    CommandOptionValues& options = app.app.m_cmdOptions;
    options.circle[kArcAngleSlot] = 120.0;
    options.circle[kArcRadiusSlot] = 40.0;
    options.circle[kCircleRadiusSlot] = 35.0;
    options.circle[4] = 70.0;  // tangent arc length
    app.app.m_crPointColor = 0x02C00000;
  }

  // The case's points moved into its cell of the sheet.
  int LoadInCell(const PreviewCase& c, int cell) {
    // The integer division gives the row, the remainder the column, and 0.5 the middle of the
    // cell. Cell 7 is column 2, row 1: cx = -320 + 128 * 2.5 = 0 and cy = 240 - 120 * 1.5 = 60.
    const double cx = -320.0 + kCellWidth * (cell % kColumns + 0.5);
    const double cy = 240.0 - kCellHeight * (cell / kColumns + 0.5);
    std::vector<PointRecord> moved = c.points;
    for (PointRecord& p : moved) {
      p.x += cx;
      p.y += cy;
    }
    return Load(moved);
  }

  // One preview with the rubber band's pen and raster mode.
  void DrawCase(platform::DeviceContext& target, const PreviewCase& c, int cell) {
    platform::DCStateGuard guard(&target);
    guard.SelectPen(platform::SolidPen(static_cast<platform::ColorRef>(kRubberColour)));
    // NOT-XOR undoes itself: a byte 0x70 under a pen byte 0xC8 becomes 0x47, and the same pen
    // turns 0x47 back into 0x70. On white the first pass leaves the pen's own colour. For the same
    // reason a pixel crossed twice within one preview disappears.
    guard.SetROP2(platform::kR2NotXorPen);
    c.draw(&target, &view, buffer.data(), LoadInCell(c, cell));
  }

  platform::Image Sheet() {
    platform::ImageDC image(kWidth, kHeight, 0xFFFFFF);
    const std::vector<PreviewCase> cases = SheetCases();
    for (std::size_t i = 0; i < cases.size(); ++i) DrawCase(image, cases[i], static_cast<int>(i));
    return image.Image();
  }

  void TurnView() {
    doc.m_n2DDrawing = 0;
    view.currentView.viewXAngle = 35.0 * 3.1415926535898 / 180.0;
    view.currentView.viewYAngle = -40.0 * 3.1415926535898 / 180.0;
    view.ComputeViewVectors();
    view.SetViewerDistance(1400.0);
    // Scales the current zoom, so a second call on the same view would leave 0.64 of the original;
    // turn a view only once.
    view.currentView.viewZoom *= 0.8;
    view.BuildViewTransform();
  }
};

TEST_F(PreviewImageTest, SheetInAPlanView) { testsupport::CompareWithGolden(Sheet(), "previews_plan.png"); }

TEST_F(PreviewImageTest, SheetInATurnedView) {
  TurnView();
  testsupport::CompareWithGolden(Sheet(), "previews_turned.png");
}

// A background of coloured lines and blocks, so that a preview crosses
// pixels of many values.
void PaintBackground(platform::ImageDC& image) {
  for (int i = 0; i < 24; ++i) {
    // The top is at most 399, so a block 60 high stays inside the 480 rows; for i = 8 it is 424 %
    // 400 = 24.
    image.FillRect({i * 27, (i * 53) % 400, i * 27 + 40, (i * 53) % 400 + 60},
                   platform::SolidBrush(static_cast<platform::ColorRef>(0x103070 * (i + 1) & 0xFFFFFF)));
    image.SelectPen(platform::SolidPen(static_cast<platform::ColorRef>((0x2A51C3 * (i + 3)) & 0xFFFFFF), 1 + i % 3));
    image.MoveTo(0, i * 20);
    image.LineTo(PreviewTest::kWidth, 480 - i * 20);
  }
  image.SelectPen(platform::SolidPen(0));
}

TEST_F(PreviewImageTest, EveryPreviewDrawnTwiceLeavesTheImageAsItWas) {
  std::vector<PreviewCase> cases = SheetCases();
  // The constructions on entities of the drawing, and the wall.
  AddEntity(kEntVector, {Pt(-300, -200), Pt(-200, -200), Pt(-200, -120)});
  AddEntity(kEntCurve, {Pt(-100, -200), Pt(-50, -130), Pt(0, -200), Pt(50, -140)});
  AddEntity(kEntCircleArc, {Pt(150, -160), Pt(200, -160), Pt(200, -160), Pt(150, -110)});
  // The first point has to lie on the entity meant: (-250, -200) is on the polyline's first
  // segment, (-50, -130) is a point of the curve and (200, -160) is on the circle. Shifting these
  // cases to a cell would lose the pick.
  cases.push_back({"parallel of a polyline", {Pt(-250, -200), Pt(-240, -180)},
                   [](platform::DeviceContext* dc, CHALVView* v, PointRecord* p, int n) { DrawParallelPreview(dc, v, 10328, p, n, 0); }});
  cases.push_back({"parallel of a curve by distance", {Pt(-50, -130), Pt(-50, -110)},
                   [](platform::DeviceContext* dc, CHALVView* v, PointRecord* p, int n) { DrawParallelPreview(dc, v, 10460, p, n, 1); }});
  cases.push_back({"parallel of a circle", {Pt(200, -160), Pt(180, -160)},
                   [](platform::DeviceContext* dc, CHALVView* v, PointRecord* p, int n) { DrawParallelPreview(dc, v, 10328, p, n, 0); }});
  cases.push_back({"perpendicular plane", {Pt(-250, -200), Pt(-220, -200)},
                   [](platform::DeviceContext* dc, CHALVView* v, PointRecord* p, int n) {
                     DrawPerpendicularPlanePreview(10323, dc, v, p, n);
                   }});
  cases.push_back({"plane", {Pt(-300, 200), Pt(300, 150), Pt(0, -200), Pt(-300, 200)}, DrawPlanePreview});
  cases.push_back({"wall", {Pt(-200, -100, 0), Pt(150, 120, 200)},
                   [](platform::DeviceContext* dc, CHALVView* v, PointRecord* p, int n) { DrawWallPreview(dc, v, p, n, 30.0); }});
  cases.push_back({"long curve", {}, DrawCurvePreview});
  // Fills cases.back(), so the long curve must be the last case pushed before this loop. Its x
  // runs from -300 to -300 + 0.4 * 1499 = 299.6, with neighbours less than half a pixel apart in x
  // in the plan view.
  for (int i = 0; i < 1500; ++i) cases.back().points.push_back(Pt(-300 + 0.4 * i, 200 * std::sin(i * 0.031)));

  for (const bool turned : {false, true}) {
    if (turned) TurnView();
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const PreviewCase& c = cases[i];
      const int cell = i < SheetCases().size() ? static_cast<int>(i) : -1;
      platform::ImageDC image(kWidth, kHeight, 0xFFFFFF);
      PaintBackground(image);
      const platform::Image before = image.Image();
      // The points are loaded afresh for both passes, since a draw function gets a writable
      // buffer; other points the second time would not cancel the first pass.
      auto draw = [&] {
        if (cell >= 0) {
          DrawCase(image, c, cell);
          return;
        }
        platform::DCStateGuard guard(&image);
        guard.SelectPen(platform::SolidPen(static_cast<platform::ColorRef>(kRubberColour)));
        guard.SetROP2(platform::kR2NotXorPen);
        c.draw(&image, &view, buffer.data(), Load(c.points));
      };
      draw();
      // A preview that draws nothing would pass the check after the second pass, so the first has
      // to change something.
      EXPECT_GT(testsupport::DifferingPixelShare(image.Image(), before), 0.0) << c.name << " drew nothing";
      draw();
      EXPECT_EQ(testsupport::DifferingPixelShare(image.Image(), before), 0.0) << c.name << (turned ? " (turned)" : "");
    }
  }
}

}  // namespace
}  // namespace previewtest
