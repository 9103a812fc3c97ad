// Texts on the screen: a drawing with a text of every kind (3-D texts,
// 2-D texts, an attribute, arc texts, one reversed) drawn through the
// screen pass pixel for pixel in a plan view and a turned perspective view;
// the text commands' feedback drawn twice in not-exclusive-or leaves the
// image as it was; a new text's extents cover it and a click on it picks it.
//
// Set HALV_UPDATE_GOLDEN=1 to rewrite the stored images from this build.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "core/pointbuffer.h"
#include "dimtext/hvtext.h"
#include "document/halvdoc.h"
#include "platform/draw/dc.h"
#include "platform/draw/image.h"
#include "support/appfixture.h"
#include "support/golden.h"
#include "support/points.h"
#include "view/draw/drawentity.h"
#include "view/halvview.h"
#include "view/pick.h"
#include "view/preview/previews.h"

namespace {

using testsupport::Pt;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr std::int32_t kBlack = 0x02000000;
constexpr std::int32_t kBlue = 0x02C00000;
constexpr std::int32_t kRed = 0x020000C0;
constexpr std::int32_t kGreen = 0x02008000;
constexpr std::int8_t kReversed = 100;
const std::string kSans = std::string("\x14") + "4000000034Liberation Sans";
const std::string kSerif = std::string("\x14") + "7001000018Liberation Serif";

// Every pixel a different colour, so that a wrong write shows.
void FillNoise(platform::Image& img) {
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x)
      img.SetPixel(x, y, 0xFF000000u | (static_cast<std::uint32_t>(x * 2654435761u + y * 40503u) & 0xFFFFFFu));
}

platform::IntRect InkBox(const platform::Image& img) {
  platform::IntRect box{img.Width(), img.Height(), 0, 0};
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) {
      if ((img.Pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  return box;
}

class TextScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CHALVApp& a = app.app;
    a.m_crPaperColor = 0x02FFFFFF;
    a.m_defaultFont.faceName = "Liberation Sans";
    a.m_defaultFont.pitchAndFamily = 34;
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    doc.m_bShowAttribute = true;
    doc.m_bFillText = true;
  }

  int Add(unsigned type, std::vector<PointRecord> pts, std::int32_t colour, const std::string& text) {
    for (std::size_t i = 0; i < pts.size(); ++i) buffer[static_cast<int>(i)] = pts[i];
    EXPECT_EQ(doc.AddEntity(type, buffer.data(), static_cast<int>(pts.size()), text, 0), 1);
    const int e = doc.GetEntityCount() - 1;
    doc.SetEntityColor(e, colour);
    return e;
  }

  void AddArcText(CHALVView& view, std::vector<PointRecord> entered, const std::string& text, std::int32_t colour,
                  std::int8_t direction) {
    EntityRecord header{};
    header.entityType = kEntTextArc;
    header.color = colour;
    header.layer = 1;
    header.lineType = direction;
    header.firstPoint = -1;
    CHVText engine(&doc, &view, text, &header);
    entered.resize(8);
    int count = 3;
    ASSERT_EQ(engine.CreateArcText(nullptr, entered.data(), count), 1);
  }

  void BuildFixture(CHALVView& view) {
    // 3-D texts: plain, turned, outlined (filled glyphs are the rule).
    Add(kEntText3D, {Pt(-290, 170), Pt(-60, 170), Pt(-290, 205), Pt(-60, 205)}, kBlack, "Halvorine" + kSans);
    Add(kEntText3D, {Pt(-290, 60), Pt(-110, 140), Pt(-300, 82), Pt(-120, 162)}, kBlue, "Turned 3-D" + kSerif);
    Add(kEntText3D, {Pt(-290, 0), Pt(-160, 0), Pt(-290, 40), Pt(-160, 40)}, kRed, "Big" + kSans);
    // 2-D texts: left, centred and right of their point, one at an angle.
    const int left = Add(kEntText2D, {Pt(20, 190), Pt(140, 190), Pt(20, 210), Pt(140, 210)}, kBlack, "Left" + kSans);
    const int centre =
        Add(kEntText2D, {Pt(150, 150), Pt(250, 150), Pt(150, 170), Pt(250, 170)}, kGreen, "Centre" + kSans);
    doc.SetEntityLineType(centre, 1);
    const int right = Add(kEntText2D, {Pt(290, 110), Pt(390, 110), Pt(290, 126), Pt(390, 126)}, kRed, "Right" + kSerif);
    doc.SetEntityLineType(right, 2);
    const int turned = Add(kEntText2D, {Pt(40, 20), Pt(160, 20), Pt(40, 36), Pt(160, 36)}, kBlue, "Angle" + kSans);
    doc.SetEntityLineScale(turned, 30.0);
    // The angle of a 2-D text is its line-scale field, in degrees.
    for (int flat : {left, centre, right}) doc.SetEntityLineScale(flat, 0.0);
    // An attribute: one point and its height.
    const int attribute = Add(kEntAttribute, {Pt(40, -40)}, kBlack, "ATTR=7" + kSans);
    doc.SetEntityLineScale(attribute, 14.0);
    // Arc texts: counter-clockwise over the top, and a reversed one
    // clockwise under the bottom.
    AddArcText(view, {Pt(-40, -120), Pt(-130, -30), Pt(-220, -120)}, "ALONG THE ARC" + kSans, kBlue, 0);
    AddArcText(view, {Pt(60, -150), Pt(170, -200), Pt(280, -150)}, "REVERSED" + kSans, kRed, kReversed);
  }

  platform::Image Draw(CHALVView& view) {
    platform::ImageDC dc(kWidth, kHeight, 0xFFFFFF);
    doc.DrawAllEntities(&dc, &view, nullptr, 0, nullptr);
    return dc.Image();
  }

  testsupport::ScopedApp app;
  CHALVDoc doc;
  PointWorkBuffer buffer;
};

TEST_F(TextScreenTest, PlanViewOfEveryTextKind) {
  CHALVView view(&doc);
  view.SetClientSize(kWidth, kHeight);
  view.InitialiseViewParameters();
  BuildFixture(view);
  testsupport::CompareWithGolden(Draw(view), "texts_2d.png");
}

TEST_F(TextScreenTest, TurnedPerspectiveViewOfEveryTextKind) {
  doc.m_n2DDrawing = 0;
  CHALVView view(&doc);
  view.SetClientSize(kWidth, kHeight);
  view.InitialiseViewParameters();
  BuildFixture(view);
  view.currentView.viewXAngle = 35.0 * 3.1415926535898 / 180.0;
  view.currentView.viewYAngle = -40.0 * 3.1415926535898 / 180.0;
  view.ComputeViewVectors();
  view.SetViewerDistance(1400.0);
  view.currentView.viewZoom *= 1.45;
  view.BuildViewTransform();
  testsupport::CompareWithGolden(Draw(view), "texts_3d.png");
}

// The feedback of every text command, and the band of a dragged arc-text
// point, drawn twice in not-exclusive-or: the image comes back bit for bit.
TEST_F(TextScreenTest, FeedbackDrawnTwiceInNotXorLeavesTheImage) {
  CHALVView view(&doc);
  view.SetClientSize(kWidth, kHeight);
  view.InitialiseViewParameters();
  struct Case {
    std::uint16_t command;
    std::vector<PointRecord> points;
  };
  const Case cases[] = {
      {kCmdPlaceText2D, {Pt(-100, 0), Pt(50, 40)}},
      {kCmdPlaceText3D, {Pt(-100, 0), Pt(50, 40)}},
      {kCmdPlaceAttribute, {Pt(-100, 0)}},
      {kCmdPlaceTextArc, {Pt(100, 0), Pt(0, 100), Pt(-100, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    doc.SetCurrentCommand(c.command, 8, 0);
    doc.SetCommandText("Feedback text" + kSans);
    platform::ImageDC dc(kWidth, kHeight);
    FillNoise(dc.Image());
    const platform::Image before = dc.Image();
    dc.SetROP2(platform::kR2NotXorPen);
    dc.SelectPen(platform::SolidPen(0x00C800, 1));
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<PointRecord> pts = c.points;
      pts.resize(PointWorkBuffer::kCapacity);
      DrawTextCommandPreview(&dc, &view, c.command, pts.data(), static_cast<int>(c.points.size()));
      if (pass == 0) {
        EXPECT_GT(testsupport::DifferingPixelShare(dc.Image(), before), 0.0) << "nothing drawn";
      }
    }
    EXPECT_EQ(testsupport::DifferingPixelShare(dc.Image(), before), 0.0);
  }

  // A stored text and arc text drawn twice, filled, by the entity drawer.
  BuildFixture(view);
  platform::ImageDC dc(kWidth, kHeight);
  FillNoise(dc.Image());
  const platform::Image before = dc.Image();
  dc.SetROP2(platform::kR2NotXorPen);
  dc.SelectBrush(platform::SolidBrush(0x0000C0));
  for (int pass = 0; pass < 2; ++pass) {
    for (int e = 0; e < doc.GetEntityCount(); ++e) DrawEntity(&dc, &view, e, 0, 0, nullptr);
  }
  EXPECT_EQ(testsupport::DifferingPixelShare(dc.Image(), before), 0.0);

  // The band of a dragged arc-text point.
  const int arc = doc.GetEntityCount() - 1;
  std::vector<PointRecord> pts(PointWorkBuffer::kCapacity);
  std::int32_t n = 0;
  doc.GetEntityPoints(arc, pts.data(), n, 7);
  std::string text;
  doc.GetEntityTextCString(arc, text);
  EntityRecord record{};
  doc.GetEntityRecord(arc, record);
  platform::ImageDC band(kWidth, kHeight);
  FillNoise(band.Image());
  const platform::Image plain = band.Image();
  band.SetROP2(platform::kR2NotXorPen);
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<PointRecord> work = pts;
    CHVText engine(&doc, &view, text, &record);
    EXPECT_EQ(engine.MoveArcTextPoint(&band, work.data(), work[1], Pt(work[1].x * 1.2, work[1].y * 1.2), 1), 1);
    if (pass == 0) {
      EXPECT_GT(testsupport::DifferingPixelShare(band.Image(), plain), 0.0);
    }
  }
  EXPECT_EQ(testsupport::DifferingPixelShare(band.Image(), plain), 0.0);
}

// A text made by its command: its stored extents cover what is drawn of
// it, and a click on it picks it.
TEST_F(TextScreenTest, NewTextIsCoveredByItsExtentsAndPickedByAClick) {
  CHALVView view(&doc);
  view.SetClientSize(kWidth, kHeight);
  view.InitialiseViewParameters();
  struct Case {
    std::uint16_t command;
    std::vector<PointRecord> points;
    PointRecord click;  // on the text
  };
  const Case cases[] = {
      {kCmdPlaceText3D, {Pt(-100, 20), Pt(60, 20)}, Pt(-20, 0)},
      {kCmdPlaceTextArc, {Pt(100, 0), Pt(0, 100), Pt(-100, 0)}, Pt(0, 100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    doc.ResetDocument();
    std::vector<PointRecord> pts = c.points;
    pts.resize(PointWorkBuffer::kCapacity);
    ASSERT_EQ(CHALVCmdSave(&doc).Text(pts.data(), static_cast<int>(c.points.size()), "HIT ME" + kSans, c.command), 1);
    ASSERT_EQ(doc.GetEntityCount(), 1);

    platform::ImageDC dc(kWidth, kHeight, 0xFFFFFF);
    dc.SelectBrush(platform::SolidBrush(0));
    DrawEntity(&dc, &view, 0, 0, 0, nullptr);
    const platform::IntRect ink = InkBox(dc.Image());
    ASSERT_FALSE(ink.IsEmpty());
    PointRecord lo{}, hi{};
    ASSERT_EQ(doc.GetEntityExtents(0, lo, hi), 1);
    platform::IntPoint a{}, b{};
    view.WorldToClient(lo, a);
    view.WorldToClient(hi, b);
    EXPECT_LE(std::min(a.x, b.x), ink.left + 1);
    EXPECT_GE(std::max(a.x, b.x), ink.right - 2);
    EXPECT_LE(std::min(a.y, b.y), ink.top + 1);
    // 3-D texts stand on their base line: capitals end on it.
    EXPECT_GE(std::max(a.y, b.y), ink.bottom - 2);

    PointRecord probe = c.command == kCmdPlaceText3D ? pts[0] : c.click;
    if (c.command == kCmdPlaceText3D) {
      // The middle of the text's box.
      std::vector<PointRecord> box(8);
      std::int32_t got = 0;
      doc.GetEntityPoints(0, box.data(), got, 4);
      probe = Pt((box[1].x + box[2].x) / 2, (box[1].y + box[2].y) / 2);
    }
    std::int32_t entity = -1, index = -1, part = -1;
    PointRecord at[3] = {probe, probe, probe};
    EXPECT_EQ(PickEntity({view, at, &entity, &index, &part, 0, 4.0, nullptr, -1}), 1);
    EXPECT_EQ(entity, 0);
  }
}

TEST_F(TextScreenTest, TextCommandRefusesTextsThatCannotBeStoredWhole) {
  std::vector<PointRecord> pts(PointWorkBuffer::kCapacity);
  pts[0] = Pt(0, 0);
  const std::string longText(250, 'W');
  app.app.m_nExtraMessageId = 0;
  EXPECT_EQ(CHALVCmdSave(&doc).Text(pts.data(), 1, longText, kCmdPlaceText3D), 0);
  EXPECT_EQ(doc.GetEntityCount(), 0);
  EXPECT_NE(app.app.m_nExtraMessageId, 0);
  // An empty text is no failure and adds nothing.
  EXPECT_EQ(CHALVCmdSave(&doc).Text(pts.data(), 1, "", kCmdPlaceText3D), 1);
  EXPECT_EQ(doc.GetEntityCount(), 0);
  // Collinear arc points are refused with their own message.
  pts[1] = Pt(10, 0);
  pts[2] = Pt(20, 0);
  app.app.m_nExtraMessageId = 0;
  EXPECT_EQ(CHALVCmdSave(&doc).Text(pts.data(), 3, "ARC", kCmdPlaceTextArc), 0);
  EXPECT_EQ(doc.GetEntityCount(), 0);
  EXPECT_NE(app.app.m_nExtraMessageId, 0);
}

}  // namespace
