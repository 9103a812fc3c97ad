// Hatch Line and Hatch Fill as the completion runs them: which lines are
// hatched, the boundary the fill traces (rectangles of separate lines, a
// circle as island, one grid cell, nearly closed outlines) and the failures,
// which leave the tables as they were.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "commands/create/createfixture.h"
#include "commands/create/hatchentity.h"
#include "commands/create/hatchfill.h"
#include "document/completionbuilders.h"
#include "document/undostore.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/image.h"
#include "support/golden.h"
#include "support/tablebytes.h"
#include "view/zoom.h"

namespace createtest {
namespace {

using testsupport::TableBytes;

constexpr double kSide = 100.0;
constexpr double kCircleRadius = 20.0;
constexpr const char* kNoAreaText = "Cannot find a proper hatching area.";

class HatchCommandsTest : public CreateFixture {
 protected:
  void SetUp() override {
    CreateFixture::SetUp();
    RegisterHatchCompletion();
  }

  // One device unit in drawing units.
  double DeviceUnit() const { return 1.0 / view.GetScale(); }

  void AddRectangle(double x0, double y0, double x1, double y1) {
    AddLine(x0, y0, x1, y0);
    AddLine(x1, y0, x1, y1);
    AddLine(x1, y1, x0, y1);
    AddLine(x0, y1, x0, y0);
  }
  std::int32_t AddCircle(double cx, double cy, double r) {
    return Add(kEntCircleArc, {Pt(cx, cy), Pt(cx + r, cy), Pt(cx + r, cy)});
  }

  // The hatches in the drawing, in table order.
  std::vector<std::int32_t> Hatches() const {
    std::vector<std::int32_t> out;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (doc.GetEntityType(e) == kEntHatch) out.push_back(e);
    return out;
  }
  // The ring of a hatch: its points without the angle point.
  std::vector<PointRecord> Ring(std::int32_t hatch) const {
    std::vector<PointRecord> pts = PointsOf(hatch);
    if (!pts.empty()) pts.pop_back();
    return pts;
  }

  bool LastBoxSays(const char* text) const {
    return !boxes.boxes.empty() && boxes.boxes.back().text.find(text) != std::string::npos;
  }

  // The fill fails with its message and leaves the tables as they were.
  void ExpectNoArea(const PointRecord& at, const char* name) {
    const TableBytes before(doc);
    const int failures = FailureBoxes();
    EXPECT_NE(Complete(kCmdHatchFill, {at}), 1) << name;
    EXPECT_EQ(FailureBoxes(), failures + 1) << name;
    EXPECT_TRUE(LastBoxSays(kNoAreaText)) << name;
    EXPECT_TRUE(TableBytes(doc).SameTablesAs(before)) << name;
    doc.PopCommandEntry();
  }
};

// Whether every corner appears among the ring's points and the ring is
// closed.
void ExpectRingOf(const std::vector<PointRecord>& ring, std::initializer_list<PointRecord> corners) {
  ASSERT_GE(ring.size(), corners.size() + 1);
  EXPECT_TRUE(SameXYZ(ring.front(), ring.back()));
  for (const PointRecord& c : corners) {
    const bool found = std::any_of(ring.begin(), ring.end(), [&](const PointRecord& p) {
      return std::fabs(p.x - c.x) < 1e-9 && std::fabs(p.y - c.y) < 1e-9;
    });
    EXPECT_TRUE(found) << c.x << "," << c.y;
  }
}

// ---- Hatch Line -------------------------------------------------------------------

TEST_F(HatchCommandsTest, HatchLineHatchesEachPickedLineOnceInPickOrder) {
  const std::int32_t circle = AddCircle(0, 0, kCircleRadius);
  const std::int32_t square =
      Add(kEntVector, {Pt(100, 0), Pt(150, 0), Pt(150, 50), Pt(100, 50), Pt(100, 0)});
  // Two points on the circle, one on the square, the circle again.
  ASSERT_EQ(Complete(kCmdHatchLine, {Pt(kCircleRadius, 0), Pt(0, kCircleRadius), Pt(150, 25), Pt(-kCircleRadius, 0)}),
            1);
  const auto hatches = Hatches();
  ASSERT_EQ(hatches.size(), 2u);
  // The circle first (it was picked first), as its expanded ring.
  const auto circleRing = Ring(hatches[0]);
  EXPECT_GT(circleRing.size(), 30u);
  for (const PointRecord& p : circleRing) EXPECT_NEAR(std::hypot(p.x, p.y), kCircleRadius, 1e-6);
  ExpectRingOf(Ring(hatches[1]), {Pt(100, 0), Pt(150, 0), Pt(150, 50), Pt(100, 50)});
  EXPECT_EQ(Ring(hatches[1]).size(), 5u);
  (void)circle;
  (void)square;
}

TEST_F(HatchCommandsTest, HatchLineClosesAnOpenLineWithItsChord) {
  Add(kEntVector, {Pt(0, 0), Pt(60, 0), Pt(60, 40)});
  ASSERT_EQ(Complete(kCmdHatchLine, {Pt(30, 0)}), 1);
  const auto hatches = Hatches();
  ASSERT_EQ(hatches.size(), 1u);
  const auto ring = Ring(hatches[0]);
  ASSERT_EQ(ring.size(), 4u);
  EXPECT_TRUE(SameXYZ(ring[3], ring[0]));
}

TEST_F(HatchCommandsTest, HatchLineWithAPointOffEveryLineStoresNothing) {
  AddCircle(0, 0, kCircleRadius);
  const TableBytes before(doc);
  EXPECT_NE(Complete(kCmdHatchLine, {Pt(kCircleRadius, 0), Pt(400, 300)}), 1);
  EXPECT_TRUE(TableBytes(doc).SameTablesAs(before));
  EXPECT_TRUE(Hatches().empty());
}

TEST_F(HatchCommandsTest, AnOutlineOfTheFullBufferIsCutSoTheStoredRingStaysClosed) {
  // An open polyline of 4999 points along a circle: closed and given its
  // angle point on store, it would overflow 5000 points unless cut.
  constexpr int kOpenPoints = kHatchMaxPoints - 1;
  std::vector<PointRecord> pts;
  for (int i = 0; i < kOpenPoints; ++i) {
    const double a = 2.0 * M_PI * i / kHatchMaxPoints;
    pts.push_back(Pt(200.0 * std::cos(a), 200.0 * std::sin(a)));
  }
  Add(kEntVector, pts);
  ASSERT_EQ(Complete(kCmdHatchLine, {Pt(200, 0)}), 1);
  const auto hatches = Hatches();
  ASSERT_EQ(hatches.size(), 1u);
  const auto all = PointsOf(hatches[0]);
  // The most the store takes: a ring of 4999 and the angle point.
  ASSERT_EQ(static_cast<int>(all.size()), kHatchMaxPoints);
  const auto ring = Ring(hatches[0]);
  EXPECT_TRUE(SameXYZ(ring.front(), ring.back()));
  // The angle point is the first point moved one unit along the angle.
  EXPECT_NEAR(all.back().x - all.front().x, 1.0, 1e-9);
}

// ---- Hatch Fill -------------------------------------------------------------------

TEST_F(HatchCommandsTest, FillTracesARectangleOfFourSeparateLines) {
  AddRectangle(0, 0, kSide, 60);
  ASSERT_EQ(Complete(kCmdHatchFill, {Pt(30, 20)}), 1);
  const auto hatches = Hatches();
  ASSERT_EQ(hatches.size(), 1u);
  const auto ring = Ring(hatches[0]);
  EXPECT_EQ(ring.size(), 5u);
  ExpectRingOf(ring, {Pt(0, 0), Pt(kSide, 0), Pt(kSide, 60), Pt(0, 60)});
  // The search leaves no working marks behind.
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) EXPECT_EQ(doc.GetEntityFlags(e) & 0x0C, 0) << e;
}

TEST_F(HatchCommandsTest, FillAroundACircleMakesTheCircleAnIslandOnABridge) {
  AddRectangle(0, 0, kSide, kSide);
  AddCircle(50, 50, kCircleRadius);
  const std::int32_t entitiesBefore = doc.GetEntityCount();

  struct Case {
    const char* name;
    PointRecord at;
    bool island;
  };
  const Case cases[] = {
      {"in the ring between circle and square", Pt(10, 10), true},
      {"inside the circle", Pt(50, 55), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Complete(kCmdHatchFill, {c.at}), 1);
    ASSERT_EQ(doc.GetEntityCount(), entitiesBefore + 1);
    const auto ring = Ring(doc.GetEntityCount() - 1);
    int onCircle = 0;
    for (const PointRecord& p : ring)
      if (std::fabs(std::hypot(p.x - 50, p.y - 50) - kCircleRadius) < 1e-6) ++onCircle;
    if (c.island) {
      ExpectRingOf(std::vector<PointRecord>(ring.begin(), ring.begin() + 5),
                   {Pt(0, 0), Pt(kSide, 0), Pt(kSide, kSide), Pt(0, kSide)});
      EXPECT_GT(onCircle, 30);
      // The bridge: the outer ring's last vertex again after the island.
      EXPECT_TRUE(SameXYZ(ring.back(), ring[4]));
    } else {
      EXPECT_EQ(onCircle, static_cast<int>(ring.size()));
    }
    // Nothing the fill made for its search survives it.
    doc.DropEntitiesFrom(entitiesBefore, doc.GetPointCount(), doc.Strings().GetLastUsedByte());
    doc.PopCommandEntry();
  }
}

TEST_F(HatchCommandsTest, FillInAGridHatchesOnlyTheCellAroundThePoint) {
  constexpr int kLines = 6;
  constexpr double kCell = 10.0;
  for (int i = 0; i < kLines; ++i) {
    AddLine(i * kCell, 0, i * kCell, (kLines - 1) * kCell);
    AddLine(0, i * kCell, (kLines - 1) * kCell, i * kCell);
  }
  ASSERT_EQ(Complete(kCmdHatchFill, {Pt(23, 36)}), 1);
  const auto hatches = Hatches();
  ASSERT_EQ(hatches.size(), 1u);
  const auto ring = Ring(hatches[0]);
  EXPECT_EQ(ring.size(), 5u);
  ExpectRingOf(ring, {Pt(20, 30), Pt(30, 30), Pt(30, 40), Pt(20, 40)});
}

TEST_F(HatchCommandsTest, AGapBelowOneDeviceUnitIsClosedAndTheOpenLineSavedForUndo) {
  const double gap = 0.5 * DeviceUnit();
  const std::int32_t outline = Add(kEntVector, {Pt(0, 0), Pt(80, 0), Pt(80, 50), Pt(0, 50), Pt(0, gap)});
  const std::int32_t undoBefore = doc.UndoTables().entityCount;
  ASSERT_EQ(Complete(kCmdHatchFill, {Pt(40, 25)}), 1);
  ASSERT_EQ(Hatches().size(), 1u);
  const auto closed = PointsOf(outline);
  EXPECT_TRUE(SameXYZ(closed.back(), closed.front()));
  // The line's open form went to the undo store.
  ASSERT_EQ(doc.UndoTables().entityCount, undoBefore + 1);
  EntityRecord copy{};
  GetUndoRecord(doc, doc.UndoTables().entityCount - 1, copy);
  EXPECT_EQ(copy.entityType, kEntVector);
  EXPECT_EQ(copy.pointCount, 5);

  // Undo takes the hatch and the closing back, Redo brings both again.
  struct Step {
    std::uint16_t command;
    std::size_t hatches;
    bool closed;
  };
  constexpr std::uint16_t kCmdUndo = 57643, kCmdRedo = 57644;
  const Step steps[] = {{kCmdUndo, 0, false}, {kCmdRedo, 1, true}, {kCmdUndo, 0, false}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command == kCmdUndo ? "undo" : "redo");
    ASSERT_EQ(doc.DispatchCommand(step.command, 0), 1);
    EXPECT_EQ(Hatches().size(), step.hatches);
    std::int32_t line = -1;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (doc.GetEntityType(e) == kEntVector) line = e;
    ASSERT_GE(line, 0);
    const auto now = PointsOf(line);
    ASSERT_EQ(now.size(), 5u);
    EXPECT_EQ(SameXYZ(now.back(), now.front()), step.closed);
    if (!step.closed) {
      EXPECT_TRUE(SameXYZ(now.back(), Pt(0, gap)));
    }
  }
}

TEST_F(HatchCommandsTest, FailuresReportNoAreaAndLeaveTheTablesAsBefore) {
  struct Case {
    const char* name;
    double gapInDeviceUnits;
    PointRecord at;
  };
  const Case cases[] = {
      {"a gap above one device unit", 2.0, Pt(40, 25)},
      {"a point outside every closed area", 0.0, Pt(300, 200)},
  };
  for (const Case& c : cases) {
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    Add(kEntVector, {Pt(0, 0), Pt(80, 0), Pt(80, 50), Pt(0, 50), Pt(0, c.gapInDeviceUnits * DeviceUnit())});
    AddCircle(200, 200, kCircleRadius);
    ExpectNoArea(c.at, c.name);
  }
}

TEST_F(HatchCommandsTest, WithSelectedEntitiesOnlyUnselectedLinesAreNoBoundary) {
  AddRectangle(0, 0, 50, 50);
  const std::int32_t outer = Add(kEntVector, {Pt(-50, -50), Pt(150, -50), Pt(150, 150), Pt(-50, 150), Pt(-50, -50)});
  Select({outer});
  app().m_inputSettings.applyToSelection = true;
  ASSERT_EQ(Complete(kCmdHatchFill, {Pt(25, 25)}), 1);
  const auto hatches = Hatches();
  ASSERT_EQ(hatches.size(), 1u);
  ExpectRingOf(Ring(hatches[0]), {Pt(-50, -50), Pt(150, -50), Pt(150, 150), Pt(-50, 150)});
}

// The lines far from the picked point are only looked at by their boxes,
// so they must not change what the fill stores: the same area with and
// without them gives the same hatch, byte for byte. Some far lines lie on
// the rays' paths (their points are read), the island square inside the
// area is met by no ray and is found only by its box.
TEST_F(HatchCommandsTest, FarAwayLinesLeaveTheStoredHatchByteForByte) {
  constexpr double kFar = 10000.0;
  constexpr int kFarRows = 30;
  constexpr int kFarColumns = 40;
  const PointRecord pick = Pt(20, 10);
  auto nearShapes = [&] {
    AddRectangle(0, 0, 40, 30);
    Add(kEntVector, {Pt(5, 20), Pt(10, 20), Pt(10, 25), Pt(5, 25), Pt(5, 20)});
  };
  auto farLines = [&](double x0, double y0) {
    for (int row = 0; row < kFarRows; ++row)
      for (int column = 0; column < kFarColumns; ++column)
        AddLine(x0 + column * 3.0, y0 + row * 3.0, x0 + column * 3.0 + 2.0, y0 + row * 3.0 + 1.0);
  };
  auto hatchBytes = [&] {
    const auto hatches = Hatches();
    EXPECT_EQ(hatches.size(), 1u);
    if (hatches.size() != 1u) return std::string();
    EntityRecord r{};
    doc.GetEntityRecord(hatches[0], r);
    // The ring and the hatch's two extents points.
    std::vector<PointRecord> points(static_cast<std::size_t>(r.pointCount) + 2);
    doc.GetPoints(points.data(), r.pointCount + 2, r.firstPoint);
    return std::string(reinterpret_cast<const char*>(points.data()), points.size() * sizeof(PointRecord));
  };

  nearShapes();
  ASSERT_EQ(Complete(kCmdHatchFill, {pick}), 1);
  const std::string alone = hatchBytes();
  const auto ring = Ring(Hatches()[0]);
  ExpectRingOf(ring, {Pt(0, 0), Pt(40, 0), Pt(40, 30), Pt(0, 30), Pt(5, 20), Pt(10, 25)});
  doc.PopCommandEntry();

  struct Case {
    const char* name;
    double farX, farY;  // the far block's lower left corner
  };
  const Case cases[] = {
      {"across the ray to the right", kFar, pick.y - 1.0},
      {"across the ray upwards", pick.x - 1.0, kFar},
      {"off every ray", -kFar, -kFar},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    // Far lines before and after the area's lines in the table.
    farLines(c.farX, c.farY);
    nearShapes();
    farLines(c.farX, c.farY + kFarRows * 3.0);
    ASSERT_EQ(Complete(kCmdHatchFill, {pick}), 1);
    EXPECT_EQ(hatchBytes(), alone);
    doc.PopCommandEntry();
  }
}

// Far from the origin a float cannot hold a coordinate: the lines' boxes
// must still hold every point (a right edge at 1e8 + 44.5 would round to
// 1e8 + 48 and the walk along the bottom would miss it).
TEST_F(HatchCommandsTest, FillFarFromTheOriginFindsEdgesBetweenFloats) {
  constexpr double kOrigin = 1e8;
  constexpr double kLeft = kOrigin + 4.5, kRight = kOrigin + 44.5;
  constexpr double kEdgeTolerance = 1e-6;
  AddRectangle(kLeft, 4.5, kRight, 34.5);
  ASSERT_EQ(Complete(kCmdHatchFill, {Pt(kOrigin + 20.0, 10.0)}), 1);
  const auto hatches = Hatches();
  ASSERT_EQ(hatches.size(), 1u);
  const auto ring = Ring(hatches[0]);
  ASSERT_EQ(ring.size(), 5u);
  const auto [low, high] =
      std::minmax_element(ring.begin(), ring.end(), [](const PointRecord& a, const PointRecord& b) { return a.x < b.x; });
  EXPECT_NEAR(low->x, kLeft, kEdgeTolerance);
  EXPECT_NEAR(high->x, kRight, kEdgeTolerance);
}

// The filled ring between a square and a circle, as the view paints it in
// solid fill: the island stays paper.
TEST_F(HatchCommandsTest, AFilledHatchWithAnIslandPaintsAsTheGoldenImage) {
  constexpr int kGoldenWidth = 160;
  constexpr int kGoldenHeight = 120;
  constexpr std::int32_t kWhitePaper = 0x02FFFFFF;
  app().m_crPaperColor = kWhitePaper;
  view.SetClientSize(kGoldenWidth, kGoldenHeight);
  view.InitialiseViewParameters();
  doc.AddView(&view);
  AddRectangle(0, 0, kSide, kSide);
  AddCircle(50, 50, kCircleRadius);
  ASSERT_EQ(Complete(kCmdHatchFill, {Pt(10, 10)}), 1);
  CHALVZoom(&doc).FitToWindow(view, 1);
  view.cursorFeedback = 0;
  view.Invalidate(true);
  view.UpdateWindowNow();
  platform::Bitmap painted;
  ASSERT_TRUE(view.GrabClientImage(painted));
  testsupport::CompareWithGolden(painted.Image(), "hatchfill_island.png");
  doc.RemoveView(&view);
}

}  // namespace
}  // namespace createtest
