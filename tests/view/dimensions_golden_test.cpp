// Dimensions on the screen: a drawing with a dimension of every kind and a
// text of every kind, each made by its command's completion, drawn through
// the screen pass and compared pixel for pixel with the stored images in a
// plan view and a turned perspective view; drawing a
// stored dimension draws exactly what exploding it adds; and the previews of
// the linear command drawn twice with the inverting pen leave no trace.
//
// Set HALV_UPDATE_GOLDEN=1 to rewrite the stored images from this build
// instead of comparing (then look at them before keeping them).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "core/pointbuffer.h"
#include "dimtext/dimexplode.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/draw/dc.h"
#include "platform/draw/image.h"
#include "platform/draw/recordingdc.h"
#include "support/appfixture.h"
#include "support/golden.h"
#include "view/draw/drawentity.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"
#include "view/preview/dimpreviews.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kGoldenWidth = 960;
constexpr int kGoldenHeight = 720;
constexpr double kTextHeight = 16.0;
constexpr double kWholeFixtureZoom = 0.2;  // the turned view shows the whole fixture
constexpr std::int32_t kBlack = 0x02000000;
constexpr std::int32_t kBlue = 0x02C00000;
constexpr std::int32_t kRed = 0x020000C0;
constexpr std::int32_t kGreen = 0x02008000;
constexpr std::int32_t kReversed = 100;  // an arc text's direction: clockwise
constexpr double kDegree = 3.1415926535898 / 180.0;
constexpr double kScale = 8.0;  // the stored layouts below are in text heights
constexpr std::uint16_t kAutomatic = 10445;
constexpr std::uint16_t kFreeForm = 10494;
constexpr std::uint16_t kXAxis = 10495;
constexpr std::uint16_t kYAxis = 10496;
constexpr std::uint16_t kZAxis = 10497;
constexpr std::uint16_t kAlongX = 10446;
constexpr std::uint16_t kAlongY = 10448;

const std::string kFont = "\x14" "400000000034Arial";
const std::string kAngular = std::string("(,(((+000050\x05L\x07" "100") + kFont;
const std::string kRadial = std::string("(,(((+000050\x05L") + kFont;
const std::string kArc = std::string("+,(((+000050\x05" "C") + kFont;
const std::string kChamfer = std::string("+,(((+000050\x05L") + kFont;
const std::string kCoordinate = std::string("(,(((+000050\x05L\x07" "100") + kFont;
const std::string kProgressive = std::string("(,(((000050\x05L\x07" "100") + kFont;

PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

struct StoredKind {
  const char* name;
  std::uint8_t type;
  std::string settings;
  std::vector<PointRecord> points;  // in text heights about the origin
  double x, y;                      // where the layout goes
};

// One of each stored kind other than linear, in layouts that draw.
std::vector<StoredKind> StoredKinds() {
  const PointRecord c = P(0, 0);
  return {
      {"angular", 74, kAngular,
       {P(0, 0), P(10, 0), P(0, 10), P(8, 0), P(10.5, 0), P(0, 8), P(0, 10.5), P(8, 8), P(8, 9)}, -280, -200},
      {"arc", 77, kArc,
       {P(0, 0), P(12, 0), P(0, 12), P(11, 0), P(12.5, 0), P(0, 11), P(0, 12.5), P(10, 0), P(0, 10),
        P(8.8388, 8.8388), P(9.5459, 9.5459)},
       -150, -200},
      {"chamfer", 80, kChamfer, {P(0, 0), P(4, 4), P(6, 8), P(2, 2), P(6.5, 7.5), P(6.5, 8.5)}, -20, -200},
      {"coordinate", 81, kCoordinate, {P(6, 3), P(10, 3), P(0, 0), P(5, 3), P(10.5, 2.5), P(10.5, 3.5)}, 60, -200},
      {"radius", 76, kRadial,
       {c, c, P(10, 0), P(5, 0), c, P(5, 0), c, P(5, 0), P(10, 0), P(10, 0), P(10.5, -0.5), P(10.5, 0.5)}, 180,
       -200},
      {"diameter", 76, kRadial,
       {c, P(-5, 0), c, P(5, 0), P(-5, 0), P(5, 0), c, c, P(5, 0), P(8, 3), P(10, 3), P(10.5, 2.5), P(10.5, 3.5)},
       -250, -60},
      {"progressive", 79, kProgressive,
       {P(0, 5), P(0, 5), P(10, 5), P(0, 2), P(0, 5.5), P(10, 2), P(10, 5.5), P(9, 5.5), P(9, 6.5)}, -120, -90},
      {"progressive, later step", 79, kProgressive,
       {P(0, 5), P(10, 5), P(20, 5), P(10, 2), P(10, 5.5), P(20, 2), P(20, 5.5), P(19, 5.5), P(19, 6.5)}, -120,
       -90},
      {"radius progressive", 78, kProgressive,
       {P(0, 0), P(5, 0), P(3, 4), P(0, 0), P(5, 0), P(4.5, -0.5), P(4.5, 0.5)}, 100, -90},
  };
}

class DimensionsOnScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CHALVApp& a = app.app;
    a.m_crPaperColor = 0x02FFFFFF;
    a.m_byLineType = 0;
    a.m_fLineBold = 0.0f;
    a.m_dimStyle.m_dDimTextSize = kScale;
    a.m_defaultFont.faceName = "Arial";
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    doc.m_dDrawingUnit = 1.0;
    doc.m_bFillText = true;
    *GetEntityDrawState() = EntityDrawState{};
    view.SetClientSize(kWidth, kHeight);
    view.InitialiseViewParameters();
    app.frame.SetActiveChildView(&view);
  }
  void TearDown() override { app.frame.SetActiveChildView(nullptr); }

  void TurnView(double zoom = 0.35) {
    doc.m_n2DDrawing = 0;
    view.InitialiseViewParameters();
    view.currentView.viewXAngle = 30.0 * kDegree;
    view.currentView.viewYAngle = -35.0 * kDegree;
    view.ComputeViewVectors();
    view.SetViewerDistance(2000.0);
    view.currentView.viewZoom *= zoom;
    view.BuildViewTransform();
  }

  // A linear dimension as the command makes it: the builder of the
  // command, the alignment and the entered points.
  void CreateLinear(std::uint16_t command, std::uint16_t alignment, std::vector<PointRecord> entered) {
    doc.m_wRunningCommand = command;
    app.app.m_dimStyle.m_wDimLineType = alignment;
    EntityRecord header{};
    header.color = 0x02000000;
    header.lineScale = 1.0f;
    header.entityType = 75;
    header.layer = 1;
    CHVDim dim(&doc, &view, std::string(), &header);
    dim.m_wAlignmentType = alignment;
    int count = static_cast<int>(entered.size());
    entered.resize(12);
    const std::int32_t before = doc.GetEntityCount();
    dim.CreateLinear(nullptr, entered.data(), count);
    doc.m_wRunningCommand = 0;
    ASSERT_EQ(doc.GetEntityCount(), before + 1) << "alignment " << alignment;
  }

  std::int32_t AddStored(const StoredKind& kind) {
    std::vector<PointRecord> pts = kind.points;
    for (PointRecord& p : pts) {
      p.x = p.x * kScale + kind.x;
      p.y = p.y * kScale + kind.y;
      p.z *= kScale;
    }
    EntityRecord r{};
    r.color = 0x02000000;
    r.lineScale = 1.0f;
    r.entityType = kind.type;
    r.layer = 1;
    std::string text = kind.settings;
    EXPECT_EQ(doc.AppendEntityWithPoints(r, text.data(), pts.data(), static_cast<std::int32_t>(pts.size()), 0, 1), 1)
        << kind.name;
    return doc.GetEntityCount() - 1;
  }

  // Every kind as its command's completion makes it, with the texts of
  // every kind as the text commands make them, on a larger client.
  void BuildCreatedFixture() {
    view.SetClientSize(kGoldenWidth, kGoldenHeight);
    view.InitialiseViewParameters();
    CHALVApp& a = app.app;
    a.m_nDimColorCurrent = 1;
    a.m_crCurrentColor = kBlack;
    a.m_nTextColorCurrent = 1;
    a.m_dDefTextSize = kTextHeight;
    a.m_defaultFont.faceName = "Liberation Sans";
    a.m_defaultFont.pitchAndFamily = 34;
    a.m_staged.currentText = "Note 1";
    doc.m_bShowAttribute = true;

    // What the dimensions measure or point at: an arc, a chamfer line and
    // two circles.
    AddGeometry(kEntCircleArc, {P(-300, 10), P(-230, 10), P(-300, 80)});
    AddGeometry(kEntVector, {P(-130, 10), P(-80, 70)});
    AddGeometry(kEntCircleArc, {P(60, 40), P(95, 40)});
    AddGeometry(kEntCircleArc, {P(330, 40), P(365, 40)});

    struct Made {
      std::uint16_t command;
      std::uint16_t alignment;  // the command's series or arrangement type, 0: none
      std::vector<PointRecord> entered;
      int added;
    };
    const Made dims[] = {
        {kCmdDimLinear, kXAxis, {P(-460, 130), P(-360, 110), P(-410, 180)}, 1},
        {kCmdDimLinear, kYAxis, {P(-330, 110), P(-300, 190), P(-270, 150)}, 1},
        {kCmdDimLinear, kZAxis, {P(-230, 110, 0), P(-230, 110, 80), P(-230, 150, 40)}, 1},
        {kCmdDimLinear, kFreeForm, {P(-170, 110), P(-90, 170), P(-190, 160)}, 1},
        {kCmdDimLinear, kAutomatic, {P(-40, 110), P(60, 130), P(10, 185)}, 1},
        {kCmdDimDistance, kXAxis, {P(100, 120), P(180, 120), P(140, 160)}, 1},
        {kCmdDimBaseline, kAlongX, {P(220, 110), P(300, 110), P(420, 110), P(260, 140)}, 2},
        {kCmdDimExtended, kAlongX, {P(220, 190), P(300, 190), P(420, 190), P(260, 210)}, 2},
        {kCmdDimAngular, 0, {P(-460, 10), P(-370, 10), P(-460, 100), P(-390, 70)}, 1},
        {kCmdDimArc, 0, {P(-230, 10), P(-215, 55)}, 1},
        {kCmdDimChamfer, 0, {P(-105, 40), P(-50, 20), P(-10, 20)}, 1},
        {kCmdDimDiameter, 0, {P(95, 40), P(140, 85)}, 1},
        {kCmdDimRadius, 0, {P(295, 40), P(250, 95), P(215, 95)}, 1},
        {kCmdDimCoordinate, 0, {P(-460, -200), P(-410, -150), P(-360, -110)}, 1},
        {kCmdDimProgressive, kAlongX, {P(-300, -160), P(-240, -160), P(-170, -140), P(-270, -110)}, 2},
        {kCmdDimProgressive, kAlongY, {P(-110, -220), P(-90, -170), P(-130, -110), P(-50, -200)}, 2},
        {kCmdDimRadiusProgressive, 0, {P(20, -160), P(50, -120), P(80, -210), P(180, -160)}, 2},
        {kCmdDimPullout, 0, {P(-460, -330), P(-400, -270), P(-330, -260)}, 2},  // arrow and text
        {kCmdDimBalloon, 0, {P(-250, -330), P(-180, -290)}, 3},  // and the circle
    };
    a.m_cmdOptions.balloonSize = 3.0;
    for (const Made& m : dims) {
      SCOPED_TRACE(m.command);
      if (m.command == kCmdDimLinear || m.command == kCmdDimDistance) a.m_dimStyle.m_wDimLineType = m.alignment;
      if (m.command == kCmdDimBaseline) a.m_dimStyle.m_wDimBaseType = m.alignment;
      if (m.command == kCmdDimExtended) a.m_dimStyle.m_wDimExtendType = m.alignment;
      if (m.command == kCmdDimProgressive) a.m_dimStyle.m_wDimProgressType = m.alignment;
      doc.m_wRunningCommand = m.command;
      std::vector<PointRecord> work = m.entered;
      work.resize(PointWorkBuffer::kCapacity);
      const std::int32_t before = doc.GetEntityCount();
      CHALVCmdSave(&doc).Dimension(m.command, work.data(), static_cast<std::int32_t>(m.entered.size()));
      doc.m_wRunningCommand = 0;
      EXPECT_EQ(doc.GetEntityCount() - before, m.added);
    }

    // Texts: 3-D ones (plain and turned), 2-D ones (flat and at an angle),
    // an attribute, and arc texts over the top and reversed under the bottom.
    MakeText(kCmdPlaceText3D, {P(-460, 290), P(-250, 290), P(-460, 325), P(-250, 325)}, "Halvorine", kBlack);
    MakeText(kCmdPlaceText3D, {P(-220, 245), P(-70, 290), P(-226, 263), P(-76, 308)}, "Turned 3-D", kBlue);
    MakeText(kCmdPlaceText2D, {P(-20, 310)}, "Flat 2-D", kGreen);
    MakeText(kCmdPlaceText2D, {P(-20, 240), P(80, 280)}, "Angle", kBlue);
    MakeText(kCmdPlaceAttribute, {P(120, 300)}, "ATTR=7", kBlack);
    MakeText(kCmdPlaceTextArc, {P(440, 250), P(360, 330), P(280, 250)}, "ALONG THE ARC", kBlue);
    a.m_nDefTextAlign = kReversed;
    MakeText(kCmdPlaceTextArc, {P(140, -260), P(250, -310), P(360, -260)}, "REVERSED", kRed);
    a.m_nDefTextAlign = 0;
  }

  void AddGeometry(unsigned type, std::vector<PointRecord> pts) {
    const auto n = static_cast<std::int32_t>(pts.size());
    pts.resize(PointWorkBuffer::kCapacity);
    ASSERT_EQ(doc.AddEntity(type, pts.data(), n, {}, 0), 1);
  }

  void MakeText(std::uint16_t command, std::vector<PointRecord> pts, const std::string& text, std::int32_t colour) {
    SCOPED_TRACE(text);
    doc.m_crColor = colour;
    const auto n = static_cast<std::int32_t>(pts.size());
    pts.resize(PointWorkBuffer::kCapacity);
    const std::int32_t before = doc.GetEntityCount();
    ASSERT_EQ(CHALVCmdSave(&doc).Text(pts.data(), n, text, command), 1);
    EXPECT_EQ(doc.GetEntityCount(), before + 1);
  }

  platform::Image Draw(int width = kWidth, int height = kHeight) {
    platform::ImageDC dc(width, height, 0xFFFFFF);
    doc.DrawAllEntities(&dc, &view, nullptr, 0, nullptr);
    return dc.Image();
  }

  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
};

TEST_F(DimensionsOnScreenTest, EveryKindAsCreatedInPlanView) {
  BuildCreatedFixture();
  testsupport::CompareWithGolden(Draw(kGoldenWidth, kGoldenHeight), "dimensions_plan.png");
}

TEST_F(DimensionsOnScreenTest, EveryKindAsCreatedInATurnedPerspectiveView) {
  BuildCreatedFixture();
  TurnView(kWholeFixtureZoom);
  testsupport::CompareWithGolden(Draw(kGoldenWidth, kGoldenHeight), "dimensions_turned.png");
}

// The calls of a recording context as comparable keys. Lines and arrows
// (up to kMostPiecePoints points) are compared point by point; arcs, which
// a dimension flattens in its own steps and an arc entity in the drawer's,
// by their ends (curves: true).
constexpr std::size_t kMostPiecePoints = 8;
std::vector<std::string> Keys(const platform::RecordingDC& dc, const std::string& name, bool curves) {
  std::vector<std::string> keys;
  auto text = [](const platform::IntPoint& p) { return " " + std::to_string(p.x) + "," + std::to_string(p.y); };
  for (const platform::DcCall& c : dc.CallsNamed(name)) {
    if (c.points.empty() || (c.points.size() > kMostPiecePoints) != curves) continue;
    std::string key = name;
    if (curves) {
      key += text(c.points.front()) + text(c.points.back());
    } else {
      for (const platform::IntPoint& p : c.points) key += text(p);
    }
    keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

TEST_F(DimensionsOnScreenTest, DrawingADimensionDrawsWhatExplodingItAdds) {
  CreateLinear(kCmdDimLinear, kXAxis, {P(-100, 0), P(60, 30), P(-20, 80)});
  std::vector<StoredKind> kinds = StoredKinds();
  for (StoredKind& kind : kinds) kind.x = kind.y = 0.0;
  std::vector<std::int32_t> dims = {0};
  for (const StoredKind& kind : kinds) dims.push_back(AddStored(kind));
  for (std::int32_t e : dims) {
    SCOPED_TRACE(e);
    platform::RecordingDC drawn(kWidth, kHeight);
    view.OnPrepareDC(&drawn);
    DrawEntity(&drawn, &view, e, 0, 0, nullptr);

    EntityRecord r{};
    std::vector<PointRecord> pts(64);
    doc.GetEntity(e, r, pts.data(), nullptr, nullptr);
    std::string settings;
    doc.GetEntityTextCString(e, settings);
    // The pieces go to a drawing of their own with the same plan view.
    CHALVDoc exploded;
    exploded.ResetDocument();
    exploded.m_dDrawingUnit = 1.0;
    exploded.m_n2DDrawing = doc.m_n2DDrawing;
    CHALVView explodedView{&exploded};
    explodedView.SetClientSize(kWidth, kHeight);
    explodedView.InitialiseViewParameters();
    RenderDimensionForExplode(exploded, explodedView, r, pts.data(), r.pointCount, settings);
    ASSERT_GT(exploded.GetEntityCount(), 0);
    platform::RecordingDC pieces(kWidth, kHeight);
    explodedView.OnPrepareDC(&pieces);
    for (std::int32_t p = 0; p < exploded.GetEntityCount(); ++p) DrawEntity(&pieces, &explodedView, p, 0, 0, nullptr);

    // Lines, arcs and arrows go the same way; the text's glyphs are the
    // dimension's own filled outlines (the plain text draws through the
    // text engine).
    EXPECT_EQ(Keys(drawn, "Polyline", false), Keys(pieces, "Polyline", false));
    EXPECT_EQ(Keys(drawn, "Polyline", true), Keys(pieces, "Polyline", true));
    EXPECT_GT(drawn.CountOf("Polygon") + drawn.CountOf("PolyPolygon"), 0) << "the value is drawn";
  }
}

TEST_F(DimensionsOnScreenTest, LinearPreviewsDrawnTwiceWithTheInvertingPenLeaveNoTrace) {
  struct Case {
    const char* what;
    std::uint16_t command, alignment;
    std::vector<PointRecord> points;
  };
  const Case cases[] = {
      {"automatic", kCmdDimLinear, kAutomatic, {P(-100, 0), P(60, 30), P(-20, 80)}},
      {"free form, two points", kCmdDimLinear, kFreeForm, {P(-100, 0), P(60, 30)}},
      {"X axis", kCmdDimLinear, kXAxis, {P(-100, 0), P(60, 30), P(-20, 80)}},
      {"Y axis", kCmdDimLinear, kYAxis, {P(-100, 0), P(60, 30), P(-20, 80)}},
      {"Z axis", kCmdDimLinear, kZAxis, {P(0, 0, -50), P(0, 0, 60), P(0, 40, 0)}},
      {"distance only", kCmdDimDistance, kXAxis, {P(-100, 0), P(60, 30), P(-20, 80)}},
      {"baseline", kCmdDimBaseline, kXAxis, {P(-100, 0), P(0, 10), P(80, 0), P(-20, 60)}},
      {"extended", kCmdDimExtended, kXAxis, {P(-100, 0), P(0, 10), P(80, 0), P(-20, 60)}},
      {"angular", kCmdDimAngular, kXAxis, {P(0, 0), P(100, 0), P(0, 80), P(60, 60)}},
  };
  TurnView();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.m_wRunningCommand = c.command;
    app.app.m_dimStyle.m_wDimLineType = c.alignment;
    platform::ImageDC image(kWidth, kHeight, 0xFFFFFF);
    view.OnPrepareDC(&image);
    image.SetROP2(platform::kR2NotXorPen);
    image.SelectPen(platform::SolidPen(platform::Rgb(255, 0, 0)));
    const platform::Image before = image.Image();
    std::vector<PointRecord> buffer = c.points;
    buffer.resize(12);
    DrawDimensionPreview(&image, &view, c.command, buffer.data(), static_cast<int>(c.points.size()));
    EXPECT_FALSE(image.Image() == before) << "the preview shows";
    buffer = c.points;
    buffer.resize(12);
    DrawDimensionPreview(&image, &view, c.command, buffer.data(), static_cast<int>(c.points.size()));
    EXPECT_TRUE(image.Image() == before);
  }
}

TEST_F(DimensionsOnScreenTest, PreviewNeedsTwoPointsAndAKnownAlignment) {
  platform::RecordingDC dc(kWidth, kHeight);
  view.OnPrepareDC(&dc);
  std::vector<PointRecord> one = {P(0, 0)};
  one.resize(12);
  doc.m_wRunningCommand = kCmdDimLinear;
  app.app.m_dimStyle.m_wDimLineType = kXAxis;
  DrawDimensionPreview(&dc, &view, kCmdDimLinear, one.data(), 1);
  EXPECT_TRUE(dc.Calls().empty() || dc.CountOf("Polyline") == 0);
  app.app.m_dimStyle.m_wDimLineType = 10446;  // a series type, not a linear mode
  std::vector<PointRecord> two = {P(0, 0), P(50, 0), P(20, 30)};
  two.resize(12);
  DrawDimensionPreview(&dc, &view, kCmdDimLinear, two.data(), 3);
  EXPECT_EQ(dc.CountOf("Polyline"), 0);
}

}  // namespace
