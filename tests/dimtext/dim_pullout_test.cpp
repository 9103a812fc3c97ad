// Pullouts and balloons: the plain entities their creation adds (an arrow
// with its head at the first point, the balloon's circle, the text), the
// squaring of the leader and the text placement, and what adds nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "view/halvview.h"

namespace {

PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

constexpr std::uint8_t kArrow = 24;
constexpr std::uint8_t kCircle = 16;
constexpr std::uint8_t kText = 3;
constexpr int kLeft = 0;
constexpr int kCentred = 1;
constexpr int kRight = 2;
constexpr double kArrowFactor = 1.5;
const std::string kFontPart = "\x14";

void ExpectPoint(const PointRecord& got, const PointRecord& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-6) << what;
  EXPECT_NEAR(got.y, want.y, 1e-6) << what;
  EXPECT_NEAR(got.z, want.z, 1e-6) << what;
}

struct Added {
  EntityRecord record{};
  std::vector<PointRecord> points;
  std::string text;  // without the font part
};

class DimPulloutTest : public ::testing::Test {
 protected:
  DimPulloutTest() {
    app.app.m_dimStyle.m_dDimTextSize = 1.0;
    app.app.m_dimStyle.m_dDimArrowSize = kArrowFactor;
    app.app.m_defaultFont.faceName = "Arial";
    app.app.m_staged.currentText = "Note";
    doc.ResetDocument();
    doc.m_dDrawingUnit = 1.0;
    doc.m_n2DDrawing = 1;  // a plan view: a made-up third point stays in the XY plane
    view.SetClientSize(640, 480);
    view.InitialiseViewParameters();
  }

  // Creates with the command's builder set-up; the entities added.
  std::vector<Added> Create(std::uint16_t command, std::vector<PointRecord> entered, int location = 0,
                            int orientation = 0) {
    doc.m_wRunningCommand = command;
    EntityRecord header{};
    header.lineScale = 1.0f;
    header.layer = 4;
    header.color = 0x02000005;
    CHVDim dim(&doc, &view, std::string(), &header);
    dim.m_nTextLocation = location;
    dim.m_nTextOrientation = orientation;
    const std::int32_t before = doc.GetEntityCount();
    int count = static_cast<int>(entered.size());
    entered.resize(entered.size() + 12);
    if (command == kCmdDimPullout) dim.CreatePullout(nullptr, entered.data(), count);
    else dim.CreateBalloon(nullptr, entered.data(), count);
    doc.m_wRunningCommand = 0;
    std::vector<Added> added;
    for (std::int32_t e = before; e < doc.GetEntityCount(); ++e) {
      Added a;
      doc.GetEntityRecord(e, a.record);
      a.points.resize(a.record.pointCount);
      std::int32_t n = 0;
      doc.GetEntityPoints(e, a.points.data(), n, a.record.pointCount);
      doc.GetEntityTextCString(e, a.text);
      a.text = a.text.substr(0, a.text.find(kFontPart));
      added.push_back(a);
    }
    return added;
  }

  double TextWidth(const std::string& text, double height) {
    CHVDim dim(&doc, &view, std::string(), nullptr);
    return dim.MeasureText(text, height);
  }

  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
};

TEST_F(DimPulloutTest, TwoPointPulloutIsAnArrowAndAText) {
  const std::vector<Added> added = Create(kCmdDimPullout, {P(0, 0), P(10, 0)});
  ASSERT_EQ(added.size(), 2u);
  const Added& arrow = added[0];
  EXPECT_EQ(arrow.record.entityType, kArrow);
  EXPECT_EQ(arrow.record.lineType, 4) << "the arrow type";
  EXPECT_EQ(arrow.record.layer, 4);
  ASSERT_EQ(arrow.points.size(), 4u);
  // The head at the first entered point, then the size pair.
  ExpectPoint(arrow.points[0], P(10, 0), "leader end");
  ExpectPoint(arrow.points[1], P(0, 0), "head");
  EXPECT_NEAR(std::hypot(arrow.points[3].x - arrow.points[2].x, arrow.points[3].y - arrow.points[2].y),
              kArrowFactor, 1e-9);
  const Added& text = added[1];
  EXPECT_EQ(text.record.entityType, kText);
  EXPECT_EQ(text.record.lineType, kLeft);
  EXPECT_EQ(text.text, "Note");
  // Upright, half a height beyond the end and its base half a height below
  // the leader (the box rises a tenth of the height above the base).
  ExpectPoint(text.points[0], P(10.5, -0.4), "base left");
  ExpectPoint(text.points[2], P(10.5, 0.6), "top left");
}

TEST_F(DimPulloutTest, PulloutPlacementByTable) {
  struct Case {
    const char* what;
    std::vector<PointRecord> entered;
    int location, orientation;
    PointRecord leaderEnd;  // the arrow's first point
    PointRecord baseLeft;   // the text's first corner
    int alignment;
  };
  const double w = TextWidth("Note", 1.0);
  const Case cases[] = {
      {"leftwards: read left to right, right aligned", {P(0, 0), P(-10, 0)}, 0, 0, P(-10, 0), P(-10.5 - w, -0.4),
       kRight},
      {"above the leg: the leader runs on under the text", {P(0, 0), P(10, 0)}, 1, 0, P(10 + w, 0),
       P(10 + w - w, 0.6), kRight},
      {"below the leg", {P(0, 0), P(10, 0)}, 2, 0, P(10 + w, 0), P(10 + w - w, -1.4), kRight},
      {"across: centred beyond the end, read upwards", {P(0, 0), P(10, 0)}, 0, 1, P(10, 0),
       P(11.5 - 0.1, -w / 2.0), kCentred},
      {"turned half a turn: base and top exchange", {P(0, 0), P(10, 0)}, 0, 4, P(10, 0), P(10.5 + w, 0.4), kRight},
      {"repeated points count once", {P(0, 0), P(10, 0), P(10, 0)}, 0, 0, P(10, 0), P(10.5, -0.4), kLeft},
      {"a straight leader lies in the view's plane", {P(0, 0), P(5, 0), P(10, 0)}, 0, 0, P(10, 0), P(10.5, -0.4),
       kLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Added> added = Create(kCmdDimPullout, c.entered, c.location, c.orientation);
    ASSERT_EQ(added.size(), 2u);
    ExpectPoint(added[0].points[0], c.leaderEnd, "leader end");
    ExpectPoint(added[1].points[0], c.baseLeft, "text base left");
    EXPECT_EQ(added[1].record.lineType, c.alignment);
  }
}

TEST_F(DimPulloutTest, AnObliqueLastLegIsSquaredBySlidingTheMiddlePoint) {
  // The last leg nearer to horizontal: the middle point slides along the
  // first leg until the last leg is horizontal.
  std::vector<Added> added = Create(kCmdDimPullout, {P(0, 0), P(10, 10), P(20, 12)});
  ASSERT_EQ(added.size(), 2u);
  ASSERT_EQ(added[0].points.size(), 5u);
  ExpectPoint(added[0].points[0], P(20, 12), "end");
  ExpectPoint(added[0].points[1], P(12, 12), "slid middle point");
  // Legs less than 0.05 apart in direction stay as entered.
  added = Create(kCmdDimPullout, {P(0, 0), P(10, 0), P(20, 0.4)});
  ASSERT_EQ(added.size(), 2u);
  ExpectPoint(added[0].points[1], P(10, 0), "middle point kept");
}

TEST_F(DimPulloutTest, BalloonCirclesItsTextAndShrinksAWideOne) {
  app.app.m_cmdOptions.balloonSize = 2.0;
  std::vector<Added> added = Create(kCmdDimBalloon, {P(0, 0), P(20, 0)});
  ASSERT_EQ(added.size(), 3u);
  EXPECT_EQ(added[0].record.entityType, kArrow);
  ExpectPoint(added[0].points[0], P(19, 0), "the leader stops on the circle");
  EXPECT_EQ(added[1].record.entityType, kCircle);
  EXPECT_EQ(added[1].record.lineType, 0);
  ASSERT_EQ(added[1].points.size(), 3u);
  ExpectPoint(added[1].points[0], P(20, 0), "centre");
  ExpectPoint(added[1].points[1], P(19, 0), "on the circle");
  EXPECT_EQ(added[2].record.lineType, kCentred);
  // "Note" is wider than 1.5 heights: its height becomes 1.5 h h / w.
  const double w = TextWidth("Note", 1.0);
  ASSERT_GT(w, 1.5);
  const double h = 1.5 / w;
  const Added& text = added[2];
  EXPECT_NEAR(text.points[2].y - text.points[0].y, h, 1e-9) << "the box is the reduced height";
  EXPECT_NEAR((text.points[0].x + text.points[1].x) / 2.0, 20.0, 1e-9) << "centred in the balloon";
}

TEST_F(DimPulloutTest, NothingToPlaceAddsNothing) {
  app.app.m_staged.currentText = "";
  EXPECT_TRUE(Create(kCmdDimPullout, {P(0, 0), P(10, 0)}).empty()) << "no text";
  app.app.m_staged.currentText = "Note";
  EXPECT_TRUE(Create(kCmdDimPullout, {P(0, 0)}).empty()) << "one point";
  EXPECT_TRUE(Create(kCmdDimBalloon, {P(3, 3), P(3, 3)}).empty()) << "one distinct point";
}

TEST_F(DimPulloutTest, ATextTooLongForItsFontPartIsRefusedWithAMessage) {
  testsupport::RecordingMessageBox boxes;
  app.app.m_staged.currentText = std::string(250, 'x');
  EXPECT_TRUE(Create(kCmdDimPullout, {P(0, 0), P(10, 0)}).empty());
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].text.find("too long"), std::string::npos) << boxes.boxes[0].text;
  // One that fits is stored whole.
  app.app.m_staged.currentText = std::string(200, 'x');
  const std::vector<Added> added = Create(kCmdDimPullout, {P(0, 0), P(10, 0)});
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[1].text, std::string(200, 'x'));
}

}  // namespace
