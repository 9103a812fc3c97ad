// Arc, chamfer, diameter and radius dimensions on the screen: their
// previews drawn twice with the inverting pen leave no trace, a new one
// draws exactly what exploding it adds, and its extents hold its text,
// which a click picks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "core/pointbuffer.h"
#include "dimtext/dimexpand.h"
#include "dimtext/dimexplode.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/draw/dc.h"
#include "platform/draw/image.h"
#include "platform/draw/recordingdc.h"
#include "support/appfixture.h"
#include "view/draw/drawentity.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"
#include "view/pick.h"
#include "view/pick/pickindex.h"
#include "view/preview/dimpreviews.h"

namespace {

// Each test takes the same five command inputs, or one chamfer case of its own, and feeds them
// either to the preview drawing or through the command's completion into the fixture's document.
// What reaches the screen is then checked as pixels, as recorded drawing calls, or as the entity a
// pick returns. The fixture holds the document, the view and the measured geometry. Tests that
// build several dimensions let them pile up in that one document. Code that reads the running
// command needs it set before drawing or saving, and it is put back to 0 afterwards.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kTextSize = 8.0;
constexpr double kAperture = 20.0;

PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

struct Kind {
  const char* what;
  std::uint16_t command;
  std::vector<PointRecord> points;  // the entered points, the cursor last
};

// A quarter arc, a chamfer line and a circle, each far from the others,
// and what each command enters on them.
std::vector<Kind> Kinds() {
  // The first point of each entry lies on geometry that SetUp adds, so the two must change
  // together: (30,-70) is the middle of the line from (0,-100) to (60,-40), and (190,50) and
  // (110,50) are opposite ends of the circle of radius 40 about (150,50).
  return {
      {"arc", kCmdDimArc, {P(-140, 0), P(-130, 30)}},
      {"chamfer", kCmdDimChamfer, {P(30, -70), P(80, -110), P(130, -110)}},
      {"chamfer, two points", kCmdDimChamfer, {P(30, -70), P(10, -50)}},
      {"diameter", kCmdDimDiameter, {P(190, 50), P(230, 80)}},
      {"radius", kCmdDimRadius, {P(110, 50), P(60, 120), P(20, 120)}},
  };
}

// The calls of a recording context as comparable keys: lines and arrows
// point by point, arcs (flattened in their own steps by a dimension and by
// the drawer) by their ends.
constexpr std::size_t kMostPiecePoints = 8;
std::vector<std::string> Keys(const platform::RecordingDC& dc, const std::string& name, bool curves) {
  std::vector<std::string> keys;
  auto text = [](const platform::IntPoint& p) { return " " + std::to_string(p.x) + "," + std::to_string(p.y); };
  for (const platform::DcCall& c : dc.CallsNamed(name)) {
    // A call with 8 points counts as a straight piece and one with 9 as a curve, so asking once
    // with each value of curves covers every call that has points.
    if (c.points.empty() || (c.points.size() > kMostPiecePoints) != curves) continue;
    std::string key = name;
    if (curves) {
      // The inner points depend on the number of steps, so only the ends are kept. Their order
      // still counts: the same arc run from its other end gives a different key.
      key += text(c.points.front()) + text(c.points.back());
    } else {
      for (const platform::IntPoint& p : c.points) key += text(p);
    }
    keys.push_back(key);
  }
  // Sorting makes the comparison independent of drawing order. Duplicates stay, so a line drawn
  // once on one side and twice on the other still fails.
  std::sort(keys.begin(), keys.end());
  return keys;
}

class DimensionKindsOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    CHALVApp& a = app.app;
    a.m_crPaperColor = 0x02FFFFFF;
    a.m_byLineType = 0;
    a.m_fLineBold = 0.0f;
    a.m_dimStyle.m_dDimTextSize = kTextSize;
    a.m_defaultFont.faceName = "Arial";
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    doc.m_dDrawingUnit = 1.0;
    doc.m_bFillText = true;
    *GetEntityDrawState() = EntityDrawState{};
    view.SetClientSize(kWidth, kHeight);
    view.InitialiseViewParameters();
    app.frame.SetActiveChildView(&view);
    Add(kEntCircleArc, {P(-200, 0), P(-140, 0), P(-200, 60)});
    Add(kEntVector, {P(0, -100), P(60, -40)});
    Add(kEntCircleArc, {P(150, 50), P(190, 50)});
  }
  // The frame must let go of the view here, because the view is a member of the fixture and is
  // destroyed soon after.
  void TearDown() override { app.frame.SetActiveChildView(nullptr); }

  void Add(unsigned type, std::vector<PointRecord> pts) {
    // The count is taken before the resize, which pads the list with zeroed points up to the work
    // buffer's full capacity.
    const auto n = static_cast<std::int32_t>(pts.size());
    pts.resize(PointWorkBuffer::kCapacity);
    ASSERT_EQ(doc.AddEntity(type, pts.data(), n, {}, 0), 1);
  }

  // The new dimension of the kind, as the command's completion makes it.
  std::int32_t Create(const Kind& kind) {
    doc.m_wRunningCommand = kind.command;
    std::vector<PointRecord> work = kind.points;
    work.resize(PointWorkBuffer::kCapacity);
    // Entities are appended, so the old count is the new one's index: with the three pieces of
    // geometry in place, the first dimension gets index 3. If the count grows by anything but one,
    // the result is -1, which callers must check.
    const std::int32_t before = doc.GetEntityCount();
    CHALVCmdSave(&doc).Dimension(kind.command, work.data(), static_cast<std::int32_t>(kind.points.size()));
    doc.m_wRunningCommand = 0;
    return doc.GetEntityCount() == before + 1 ? before : -1;
  }

  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
};

TEST_F(DimensionKindsOnScreen, PreviewsDrawnTwiceWithTheInvertingPenLeaveNoTrace) {
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.what);
    doc.m_wRunningCommand = kind.command;
    platform::ImageDC image(kWidth, kHeight, 0xFFFFFF);
    view.OnPrepareDC(&image);
    // This mode writes NOT (screen XOR pen). On white, the red pen gives red; a second stroke over
    // red gives white again.
    image.SetROP2(platform::kR2NotXorPen);
    image.SelectPen(platform::SolidPen(platform::Rgb(255, 0, 0)));
    const platform::Image before = image.Image();
    for (int pass = 0; pass < 2; ++pass) {
      // The preview receives a writable buffer, so each pass starts from a fresh copy and both
      // passes get the same input.
      std::vector<PointRecord> buffer = kind.points;
      buffer.resize(PointWorkBuffer::kCapacity);
      DrawDimensionPreview(&image, &view, kind.command, buffer.data(), static_cast<int>(kind.points.size()));
      // Without this check a preview that drew nothing would also leave the image unchanged and
      // pass.
      if (pass == 0) {
        EXPECT_FALSE(image.Image() == before) << "the preview shows";
      }
    }
    EXPECT_TRUE(image.Image() == before);
  }
  doc.m_wRunningCommand = 0;
}

TEST_F(DimensionKindsOnScreen, TheChamferPreviewShowsTheValueTheDimensionWillShow) {
  // A steep line: 9 along x, 40 long. The stored dimension shows 9.
  Add(kEntVector, {P(-250, -200), P(-241, -160)});
  app.app.m_dimStyle.m_text[4].m_nPrecision = 0;
  app.app.m_dimStyle.m_text[4].m_nLocation = 0;
  app.app.m_dimStyle.m_text[4].m_nOrientation = 2;  // horizontal: the frame's edges run along x and y
  doc.m_wRunningCommand = kCmdDimChamfer;
  platform::RecordingDC dc(kWidth, kHeight);
  view.OnPrepareDC(&dc);
  // The first point is the middle of the steep line: (-250 - 241) / 2 = -245.5 and (-200 - 160) /
  // 2 = -180.
  std::vector<PointRecord> buffer = {P(-245.5, -180), P(-200, -190), P(-180, -150)};
  buffer.resize(PointWorkBuffer::kCapacity);
  DrawDimensionPreview(&dc, &view, kCmdDimChamfer, buffer.data(), 3);
  doc.m_wRunningCommand = 0;
  const auto polylines = dc.CallsNamed("Polyline");
  // The frame's four edges, drawn as segments (start, end) one after another.
  constexpr std::size_t kFrameSegmentPoints = 8;
  const auto frame = std::find_if(polylines.begin(), polylines.end(),
                                  [](const platform::DcCall& c) { return c.points.size() == kFrameSegmentPoints; });
  ASSERT_NE(frame, polylines.end());
  // Points 0 and 1 are the ends of one edge, points 2 and 3 those of the next. Differences in x
  // and y alone give their lengths only because the text is horizontal.
  const double width = std::abs(frame->points[1].x - frame->points[0].x);
  const double height = std::abs(frame->points[3].y - frame->points[2].y);
  ASSERT_GT(height, 0.0);
  CHVDim measure(&doc, &view, std::string(), nullptr);
  const double nine = measure.MeasureText("9", 1.0);
  // Despite the name, this measures "41", the line's true length: the square root of 81 + 1600.
  const double forty = measure.MeasureText("41", 1.0);
  // Comparing the ratio of width to height cancels the view's scale. The tolerance leaves room for
  // corners rounded to whole pixels.
  EXPECT_NEAR(width / height, nine, 0.1 * nine) << "sized for 9, not for the length 41";
  EXPECT_GT(std::fabs(width / height - forty), 0.2 * nine);
}

TEST_F(DimensionKindsOnScreen, DrawingANewDimensionDrawsWhatExplodingItAdds) {
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.what);
    const std::int32_t e = Create(kind);
    ASSERT_GE(e, 0);
    platform::RecordingDC drawn(kWidth, kHeight);
    view.OnPrepareDC(&drawn);
    DrawEntity(&drawn, &view, e, 0, 0, nullptr);

    EntityRecord r{};
    std::vector<PointRecord> pts(static_cast<std::size_t>(doc.GetEntityPointCount(e)) + 64);
    doc.GetEntity(e, r, pts.data(), nullptr, nullptr);
    std::string settings;
    doc.GetEntityTextCString(e, settings);
    CHALVDoc exploded;
    exploded.ResetDocument();
    exploded.m_dDrawingUnit = 1.0;
    // Unit, drawing mode and client size must match the fixture's, since the keys compare pixel
    // positions.
    exploded.m_n2DDrawing = doc.m_n2DDrawing;
    CHALVView explodedView{&exploded};
    explodedView.SetClientSize(kWidth, kHeight);
    explodedView.InitialiseViewParameters();
    RenderDimensionForExplode(exploded, explodedView, r, pts.data(), r.pointCount, settings);
    ASSERT_GT(exploded.GetEntityCount(), 0);
    platform::RecordingDC pieces(kWidth, kHeight);
    explodedView.OnPrepareDC(&pieces);
    for (std::int32_t p = 0; p < exploded.GetEntityCount(); ++p) DrawEntity(&pieces, &explodedView, p, 0, 0, nullptr);
    // Two empty lists would compare equal, so the drawn side must have straight pieces first.
    EXPECT_FALSE(Keys(drawn, "Polyline", false).empty());
    EXPECT_EQ(Keys(drawn, "Polyline", false), Keys(pieces, "Polyline", false));
    EXPECT_EQ(Keys(drawn, "Polyline", true), Keys(pieces, "Polyline", true));
    EXPECT_GT(drawn.CountOf("Polygon") + drawn.CountOf("PolyPolygon"), 0) << "the value is drawn";
  }
}

TEST_F(DimensionKindsOnScreen, ANewDimensionsExtentsHoldItsTextWhichAClickPicks) {
  app.app.m_n2DSelect = 1;
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.what);
    const std::int32_t e = Create(kind);
    ASSERT_GE(e, 0);
    std::vector<PointRecord> pts(PointWorkBuffer::kCapacity);
    std::int32_t n = 0;
    doc.GetEntityPoints(e, pts.data(), n);
    std::string text;
    doc.GetEntityTextCString(e, text);
    // The stored points are expanded in place and n becomes the new count. The last four are then
    // taken as the corners of the text.
    n = ExpandDimensionEntity(&doc, doc.GetEntityType(e), text, pts.data(), n);
    ASSERT_GE(n, 4);
    PointRecord lo{}, hi{};
    ASSERT_TRUE(doc.GetEntityExtents(e, lo, hi));
    for (int i = n - 4; i < n; ++i) {
      EXPECT_GE(pts[i].x, lo.x - 1e-9);
      EXPECT_LE(pts[i].x, hi.x + 1e-9);
      EXPECT_GE(pts[i].y, lo.y - 1e-9);
      EXPECT_LE(pts[i].y, hi.y + 1e-9);
    }
    // Corners n-4 and n-2 are opposite each other, so their average is the middle of the text.
    const PointRecord middle = P((pts[n - 4].x + pts[n - 2].x) / 2.0, (pts[n - 4].y + pts[n - 2].y) / 2.0);
    PointRecord probe[3] = {middle, middle, middle};
    std::int32_t picked = -1, index = 0, part = 0;
    PickEntityBy({view, probe, &picked, &index, &part, 0, kAperture, nullptr, -1}, PickWalk::kEveryEntity);
    // Dimensions from earlier rounds are still in the document, so the pick must find this one
    // among them.
    EXPECT_EQ(picked, e);
  }
}

}  // namespace
