// The previews of Circular Array and Array: the boxes of the copies by
// count, span, climb and axis, the boxes the command's copies fill exactly,
// what is drawn, and that previews leave the drawing untouched.

#include "view/preview/arraypreviews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "commands/edit/tablesnapshot.h"
#include "document/completionbuilders.h"
#include "view/preview/previewfixture.h"
#include "view/preview/shapeentered.h"

namespace previewtest {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A box from (10, 0, 0) to (12, 2, 4) with its handle at its minimum.
DragBoxBlock SelectionBox() {
  DragBoxBlock box{};
  box.minimum = Pt(10, 0, 0);
  box.maximum = Pt(12, 2, 4);
  box.handleCount = 1;
  box.handles[0] = Pt(10, 0, 0);
  return box;
}

CircularArraySettings Revolve(std::int32_t copies, float span, float offset, std::int32_t axis = kArrayAxisZ) {
  CircularArraySettings s;
  s.copies = copies;
  s.spanDegrees = span;
  s.verticalOffset = offset;
  s.axis = axis;
  return s;
}

void ExpectAt(const PointRecord& got, double x, double y, double z) {
  EXPECT_NEAR(got.x, x, 1e-6);
  EXPECT_NEAR(got.y, y, 1e-6);
  EXPECT_NEAR(got.z, z, 1e-6);
}

// Where the box minimum goes in each previewed copy (about Z through the
// origin, radius 10), in degrees and height.
TEST(CircularArrayPreviewBoxes, CopiesByCountSpanAndClimb) {
  struct Case {
    const char* what;
    CircularArraySettings settings;
    std::vector<std::pair<double, double>> want;  // angle, height
  };
  CircularArraySettings downwards = Revolve(4, 360.0f, 30.0f);
  downwards.zDownwards = true;
  const Case cases[] = {
      {"4 over 360: the last on the selection", Revolve(4, 360.0f, 0.0f), {{90, 0}, {180, 0}, {270, 0}, {360, 0}}},
      {"4 over 360 rising", Revolve(4, 360.0f, 30.0f), {{120, 10}, {240, 20}, {360, 30}}},
      {"z downwards: the command's climb", downwards, {{120, -10}, {240, -20}, {360, -30}}},
      {"4 over 180", Revolve(4, 180.0f, 0.0f), {{60, 0}, {120, 0}, {180, 0}}},
      {"1 over 90", Revolve(1, 90.0f, 0.0f), {{90, 0}}},
  };
  const PointRecord axis[] = {Pt(0, 0, 0)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<ArrayPreviewCorners> boxes = CircularArrayPreviewBoxes(SelectionBox(), c.settings, axis, 1);
    ASSERT_EQ(boxes.size(), c.want.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const double a = c.want[i].first * kPi / 180.0;
      ExpectAt(boxes[i][0], 10 * std::cos(a), 10 * std::sin(a), c.want[i].second);
      // Without Keep Perpendicular the box moves without turning.
      ExpectAt(boxes[i][6], boxes[i][0].x + 2, boxes[i][0].y + 2, boxes[i][0].z + 4);
    }
  }
}

TEST(CircularArrayPreviewBoxes, AxisChoices) {
  const DragBoxBlock box = SelectionBox();
  const PointRecord one[] = {Pt(0, 0, 0)};
  const PointRecord close[] = {Pt(0, 0, 0), Pt(0.000001, 0, 0)};
  EXPECT_TRUE(CircularArrayPreviewBoxes(box, Revolve(4, 360, 0, kArrayAboutLine), one, 1).empty());
  EXPECT_TRUE(CircularArrayPreviewBoxes(box, Revolve(4, 360, 0, kArrayAbout2Points), close, 2).empty());
  EXPECT_TRUE(CircularArrayPreviewBoxes(box, Revolve(4, 360, 0, kArrayAbout2Points), one, 1).empty());
  EXPECT_TRUE(CircularArrayPreviewBoxes(box, Revolve(4, 360, 0), one, 0).empty());
  // The same span turns a box on the Y axis's side the other way about Z
  // than about X or Y: (0, 0, 10) about X goes to -y... compare one quarter.
  const DragBoxBlock high = [] {
    DragBoxBlock b = SelectionBox();
    b.handles[0] = b.minimum = Pt(0, 10, 10);
    b.maximum = Pt(1, 11, 11);
    return b;
  }();
  const auto quarter = [&](std::int32_t axis) {
    return CircularArrayPreviewBoxes(high, Revolve(4, 360, 0, axis), one, 1).at(0)[0];
  };
  // About X: (y, z) = (10, 10) turned clockwise a quarter -> (10, -10).
  ExpectAt(quarter(kArrayAxisX), 0, 10, -10);
  // About Z: (x, y) = (0, 10) turned counter-clockwise a quarter -> (-10, 0).
  ExpectAt(quarter(kArrayAxisZ), -10, 0, 10);
}

TEST(ArrayPreviewBoxes, CountsAndPoints) {
  struct Case {
    const char* what;
    ArrayCopySettings settings;
    int points;
    bool twoD;
    std::size_t boxes;
  };
  const Case cases[] = {
      {"3 in direction 1, one point", {{3, 1, 1}, false, false}, 1, false, 2},
      {"3 by 2, two points", {{3, 2, 1}, false, false}, 2, false, 5},
      {"1 and 3, one point: along its vector", {{1, 3, 1}, false, false}, 1, false, 2},
      {"3 by 2 by 2, three points", {{3, 2, 2}, false, false}, 3, false, 11},
      {"a 2-D drawing makes one layer", {{3, 2, 2}, false, false}, 3, true, 5},
      {"along a curve: none", {{3, 1, 1}, true, false}, 1, false, 0},
      {"no point: none", {{3, 1, 1}, false, false}, 0, false, 0},
      {"a count beyond any table: none", {{1000000, 1, 1}, false, false}, 1, false, 0},
  };
  const PointRecord points[] = {Pt(30, 0, 0), Pt(10, 20, 0), Pt(10, 0, 40)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ArrayPreviewBoxes(SelectionBox(), c.settings, points, c.points, c.twoD).size(), c.boxes);
  }
  // One point along its vector: the boxes step by it from the handle.
  const auto row = ArrayPreviewBoxes(SelectionBox(), {{1, 3, 1}, false, false}, points, 1, false);
  ExpectAt(row[0][0], 30, 0, 0);
  ExpectAt(row[1][0], 50, 0, 0);
  ExpectAt(row[1][1], 52, 2, 4);
}

// ---- Preview and command agree ------------------------------------------------------------

class ArrayPreviewTest : public PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    doc.m_n2DDrawing = 0;
    RegisterArraysCompletion();
    CHALVApp& a = app.app;
    a.m_cmdOptions.circularArrayCount = 4;
    a.m_cmdOptions.circularArrayAngle = 360.0f;
    a.m_staged.circularArrayOffset = 0.0f;
    a.m_staged.circularArrayPerpendicular = 0;
    a.m_inputSettings.circularArrayAxis = kArrayAxisZ;
    a.m_nCoordSystem = -1;
    a.m_cmdOptions.arrayCopy = {4, 1, 1};
    a.m_inputSettings.arrayAlongCurve = false;
  }
  void TearDown() override {
    SetCompletionBuilder(kCmdCircularArray, nullptr);
    SetCompletionBuilder(kCmdArray, nullptr);
    PreviewTest::TearDown();
  }
  // A selected line from the box minimum to its maximum: its bounds are
  // the drag box, its ends two of the box's corners.
  void SelectDiagonal(const PointRecord& lo, const PointRecord& hi) {
    const int e = AddEntity(kEntVector, {lo, hi});
    doc.SetEntityFlags(e, kMarkSelected);
    doc.RebuildSelectionList();
    doc.SetHandlePoints(&lo, 1);
    PointRecord bounds[2]{};
    doc.GetDrawingBounds(bounds, 1, 1, 0);
    DragBoxBlock& box = doc.m_dragPick.box;
    box.minimum = bounds[0];
    box.maximum = bounds[1];
    box.handles[0] = lo;
  }
  int Complete(std::uint16_t id, const std::vector<PointRecord>& points) {
    EXPECT_EQ(doc.PushCommandEntry(id, 0), 1);
    for (const PointRecord& p : points) EXPECT_EQ(doc.AddCommandPoint(p), 1);
    doc.m_wRunningCommand = id;
    return doc.CompleteDrawingCommand(id);
  }
  PointRecord Point(int e, int i) const {
    PointRecord p{};
    doc.GetEntityPoint(e, i, p);
    return p;
  }
  static void ExpectSame(const PointRecord& a, const PointRecord& b) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
  }
};

// The command's copies of the diagonal run exactly from corner 0 to corner
// 6 of the matching preview box, for turned and unturned copies, a climb
// and the reversed climb of a downward z.
TEST_F(ArrayPreviewTest, RevolvedBoxesHoldTheCommandsCopiesExactly) {
  struct Case {
    const char* what;
    std::int32_t axis;
    int perpendicular;
    float offset;
    int coordSystem;
    std::vector<PointRecord> entered;
  };
  const Case cases[] = {
      {"about X, turned", kArrayAxisX, 1, 0.0f, -1, {Pt(0, 3, 1)}},
      {"about Y, climbing", kArrayAxisY, 0, 25.0f, -1, {Pt(2, 0, 0)}},
      {"about Z, climbing down", kArrayAxisZ, 1, 25.0f, 1, {Pt(1, 1, 0)}},
      {"about two points", kArrayAbout2Points, 1, 12.0f, -1, {Pt(0, 0, 0), Pt(3, 4, 5)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.ResetDocument();
    doc.m_n2DDrawing = 0;
    SelectDiagonal(Pt(10, 1, 2), Pt(13, 5, 6));
    app.app.m_inputSettings.circularArrayAxis = c.axis;
    app.app.m_staged.circularArrayPerpendicular = c.perpendicular;
    app.app.m_staged.circularArrayOffset = c.offset;
    app.app.m_nCoordSystem = c.coordSystem;
    const std::vector<ArrayPreviewCorners> boxes = CircularArrayPreviewBoxes(
        doc.m_dragPick.box, CurrentCircularArraySettings(false), c.entered.data(), static_cast<int>(c.entered.size()));
    ASSERT_EQ(Complete(kCmdCircularArray, c.entered), 1);
    const int copies = doc.GetEntityCount() - 1;
    ASSERT_EQ(copies, 3);
    ASSERT_GE(boxes.size(), static_cast<std::size_t>(copies));
    for (int k = 1; k <= copies; ++k) {
      ExpectSame(Point(k, 0), boxes[static_cast<std::size_t>(k - 1)][0]);
      ExpectSame(Point(k, 1), boxes[static_cast<std::size_t>(k - 1)][6]);
    }
  }
}

TEST_F(ArrayPreviewTest, ArrayBoxesHoldTheCommandsCopiesExactly) {
  const std::vector<std::vector<PointRecord>> entered = {
      {Pt(31.3, 0.7, 0)}, {Pt(31.3, 0.7, 0), Pt(9.1, 20.3, 0.2)}, {Pt(31.3, 0.7, 0), Pt(9.1, 20.3, 0.2), Pt(10, 1, 40.7)}};
  app.app.m_cmdOptions.arrayCopy = {3, 4, 3};
  for (const auto& points : entered) {
    SCOPED_TRACE(points.size());
    doc.ResetDocument();
    doc.m_n2DDrawing = 0;
    SelectDiagonal(Pt(10, 1, 2), Pt(13, 5, 6));
    const std::vector<ArrayPreviewBox> boxes = ArrayPreviewBoxes(doc.m_dragPick.box, CurrentArrayCopySettings(),
                                                                 points.data(), static_cast<int>(points.size()), false);
    ASSERT_EQ(Complete(kCmdArray, points), 1);
    ASSERT_EQ(static_cast<std::size_t>(doc.GetEntityCount() - 1), boxes.size());
    for (std::size_t k = 0; k < boxes.size(); ++k) {
      ExpectSame(Point(static_cast<int>(k) + 1, 0), boxes[k][0]);
      ExpectSame(Point(static_cast<int>(k) + 1, 1), boxes[k][1]);
    }
  }
}

// Through the rubber band's shape the boxes are drawn, and a run of
// previews leaves the tables byte for byte as they were.
TEST_F(ArrayPreviewTest, DrawnThroughTheShapeAndLeavingTheTables) {
  SelectDiagonal(Pt(10, 1, 0), Pt(40, 31, 0));
  doc.m_n2DDrawing = 1;
  const std::vector<std::string> bytes = snapshot::RecordBytes(doc);
  const snapshot::Tables before = snapshot::Take(doc);
  for (const std::uint16_t command : {kCmdCircularArray, kCmdArray}) {
    SCOPED_TRACE(command);
    dc.Clear();
    doc.ClearCommandStack();
    ASSERT_EQ(doc.PushCommandEntry(command, 0), 1);
    ASSERT_EQ(doc.AddCommandPoint(Pt(60, 40)), 1);
    doc.m_wRunningCommand = command;
    for (double x : {100.0, 120.0, 140.0}) {
      const PointRecord cursor = Pt(x, 50);
      DrawShapeBeingEntered(&dc, &view, command, &cursor, 0);
    }
    EXPECT_FALSE(dc.CallsNamed("Polyline").empty()) << "the boxes are drawn";
    doc.ClearCommandStack();
    EXPECT_EQ(snapshot::RecordBytes(doc), bytes);
    snapshot::ExpectSame(snapshot::Take(doc), before, "after the previews");
  }
}

}  // namespace
}  // namespace previewtest
