// Circular Array and Array run through the completion: where the copies go
// for each axis, span and climb, rows, grids and blocks, copies along open
// and closed curves, what the copies keep from their sources, fresh groups
// per copy, and failures that leave the tables as they were.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/commandids.h"
#include "commands/create/createfixture.h"
#include "commands/edit/tablesnapshot.h"
#include "core/curves.h"
#include "document/completionbuilders.h"

namespace createtest {
namespace {

using dispatchtest::ExpectNear;

constexpr int kAxisX = 0;
constexpr int kAxisY = 1;
constexpr int kAxisZ = 2;
constexpr int kAbout2Points = 3;
constexpr int kAboutLine = 4;
constexpr int kStepsPerPi = 18;
constexpr double kPi = 3.14159265358979323846;
// More copies than the entity table can ever hold.
constexpr std::int32_t kTooManyCopies = 1000000;
constexpr std::int16_t kSourceGroup = 5;

class ArraysTest : public CreateFixture {
 protected:
  void SetUp() override {
    CreateFixture::SetUp();
    RegisterArraysCompletion();
    doc.m_n2DDrawing = 0;
    options().circularArrayCount = 4;
    options().circularArrayAngle = 360.0f;
    app().m_staged.circularArrayOffset = 0.0f;
    app().m_staged.circularArrayPerpendicular = 0;
    app().m_inputSettings.circularArrayAxis = kAxisZ;
    app().m_nCoordSystem = -1;
    options().arrayCopy = {4, 1, 1};
    app().m_inputSettings.arrayAlongCurve = false;
    app().m_staged.arrayPerpendicular = 0;
  }
  void TearDown() override {
    SetCompletionBuilder(kCmdCircularArray, nullptr);
    SetCompletionBuilder(kCmdArray, nullptr);
    CreateFixture::TearDown();
  }

  void SetHandle(const PointRecord& p) { doc.SetHandlePoints(&p, 1); }
  // A selected line from the handle point (10, 0, 0) to (12, 0, 0).
  std::int32_t SelectedLine() {
    const std::int32_t e = Add(kEntVector, {Pt(10, 0, 0), Pt(12, 0, 0)});
    Select({e});
    SetHandle(Pt(10, 0, 0));
    return e;
  }
  // The first point of every entity from index first on.
  std::vector<PointRecord> Starts(std::int32_t first) const {
    std::vector<PointRecord> out;
    for (std::int32_t e = first; e < doc.GetEntityCount(); ++e) out.push_back(PointsOf(e)[0]);
    return out;
  }
  static PointRecord OnCircle(double degrees, double radius, double z = 0.0) {
    return Pt(radius * std::cos(degrees * kPi / 180.0), radius * std::sin(degrees * kPi / 180.0), z);
  }
  std::vector<PointRecord> Expanded(std::int32_t e) const {
    std::vector<PointRecord> pts = PointsOf(e);
    int n = static_cast<int>(pts.size());
    pts.resize(PointWorkBuffer::kCapacity);
    ExpandArc(pts.data(), n, kStepsPerPi);
    pts.resize(static_cast<std::size_t>(n));
    return pts;
  }
};

// ---- Circular Array ---------------------------------------------------------------------------

// About the Z axis the copies turn counter-clockwise; a full turn without a
// climb keeps N steps (the last would land on the source), anything else
// N - 1 so that the last copy ends the span.
TEST_F(ArraysTest, RevolvedCopiesByCountSpanAndClimb) {
  struct Case {
    const char* what;
    std::int32_t copies;
    float span;
    float offset;
    int coordSystem;
    std::vector<PointRecord> want;  // the copies' first points
  };
  const Case cases[] = {
      {"4 over 360", 4, 360.0f, 0.0f, -1, {OnCircle(90, 10), OnCircle(180, 10), OnCircle(270, 10)}},
      {"4 over 180", 4, 180.0f, 0.0f, -1, {OnCircle(60, 10), OnCircle(120, 10), OnCircle(180, 10)}},
      {"4 over 360 rising 30", 4, 360.0f, 30.0f, -1,
       {OnCircle(120, 10, 10), OnCircle(240, 10, 20), OnCircle(360, 10, 30)}},
      {"z downwards: the climb is reversed", 4, 360.0f, 30.0f, 1,
       {OnCircle(120, 10, -10), OnCircle(240, 10, -20), OnCircle(360, 10, -30)}},
      {"negative span turns clockwise", 3, -90.0f, 0.0f, -1, {OnCircle(-45, 10), OnCircle(-90, 10)}},
      {"one copy is the source alone", 1, 90.0f, 0.0f, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.ResetDocument();
    doc.m_n2DDrawing = 0;
    SelectedLine();
    options().circularArrayCount = c.copies;
    options().circularArrayAngle = c.span;
    app().m_staged.circularArrayOffset = c.offset;
    app().m_nCoordSystem = c.coordSystem;
    ASSERT_EQ(Complete(kCmdCircularArray, {Pt(0, 0, 0)}), 1);
    const std::vector<PointRecord> got = Starts(1);
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) ExpectNear(got[i], c.want[i], 1e-6);
    ExpectNear(PointsOf(0)[0], Pt(10, 0, 0));
  }
}

// Each axis choice: X and Y turn the other way from Z for one span sign; two
// points at one place revolve about a line parallel to y; "About a Line"
// takes the picked segment's direction.
TEST_F(ArraysTest, AxisChoices) {
  struct Case {
    const char* what;
    int axis;
    std::vector<PointRecord> entered;
    PointRecord wantFirstCopy;
  };
  const Case cases[] = {
      {"X axis", kAxisX, {Pt(0, 0, 0)}, Pt(10, 0, 0)},
      {"Y axis", kAxisY, {Pt(0, 0, 0)}, Pt(0, 0, 10)},
      {"Z axis", kAxisZ, {Pt(0, 0, 0)}, Pt(0, 10, 0)},
      {"two points along x", kAbout2Points, {Pt(0, 0, 0), Pt(5, 0, 0)}, Pt(10, 0, 0)},
      {"two points at one place: about y", kAbout2Points, {Pt(0, 0, 0), Pt(0, 0, 0)}, Pt(0, 0, 10)},
      {"about the picked line along y", kAboutLine, {Pt(0.5, 3, 0)}, Pt(0, 0, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.ResetDocument();
    doc.m_n2DDrawing = 0;
    // A handle off the X axis so that X revolves it too.
    const std::int32_t line = Add(kEntVector, {Pt(10, 0, 0), Pt(10, 2, 0)});
    Add(kEntVector, {Pt(0, -50, 0), Pt(0, 50, 0)});  // the axis line, not copied
    Select({line});
    SetHandle(Pt(10, 0, 0));
    app().m_inputSettings.circularArrayAxis = c.axis;
    ASSERT_EQ(Complete(kCmdCircularArray, c.entered), 1);
    ASSERT_EQ(doc.GetEntityCount(), 5);
    ExpectNear(PointsOf(2)[0], c.wantFirstCopy, 1e-6);
  }
}

// In a 2-D drawing the copies stay in its plane: about Z whatever the
// axis choice.
TEST_F(ArraysTest, ATwoDDrawingRevolvesAboutZ) {
  doc.m_n2DDrawing = 1;
  SelectedLine();
  app().m_inputSettings.circularArrayAxis = kAxisX;
  ASSERT_EQ(Complete(kCmdCircularArray, {Pt(0, 0, 0)}), 1);
  ASSERT_EQ(doc.GetEntityCount(), 4);
  ExpectNear(PointsOf(1)[0], Pt(0, 10, 0), 1e-6);
}

TEST_F(ArraysTest, KeepPerpendicularTurnsTheCopies) {
  SelectedLine();
  app().m_staged.circularArrayPerpendicular = 1;
  ASSERT_EQ(Complete(kCmdCircularArray, {Pt(0, 0, 0)}), 1);
  ASSERT_EQ(doc.GetEntityCount(), 4);
  ExpectNear(PointsOf(1)[0], Pt(0, 10, 0), 1e-6);
  ExpectNear(PointsOf(1)[1], Pt(0, 12, 0), 1e-6);
  ExpectNear(PointsOf(2)[1], Pt(-12, 0, 0), 1e-6);
  app().m_staged.circularArrayPerpendicular = 0;
  ASSERT_EQ(Complete(kCmdCircularArray, {Pt(0, 0, 0)}), 1);
  ExpectNear(PointsOf(4)[1], Pt(2, 10, 0), 1e-6);
}

// Turned half round about X, a quarter arc in the first quadrant must still
// run the short way, through the fourth quadrant.
TEST_F(ArraysTest, RevolvedArcKeepsItsSweep) {
  const std::int32_t arc = Add(kEntCircleArc, {Pt(0, 0), Pt(20, 0), Pt(0, 20)});
  Select({arc});
  SetHandle(Pt(0, 0, 0));
  app().m_inputSettings.circularArrayAxis = kAxisX;
  app().m_staged.circularArrayPerpendicular = 1;
  options().circularArrayCount = 2;
  options().circularArrayAngle = 180.0f;
  ASSERT_EQ(Complete(kCmdCircularArray, {Pt(0, 0, 0)}), 1);
  ASSERT_EQ(doc.GetEntityCount(), 2);
  const std::vector<PointRecord> source = Expanded(arc);
  const std::vector<PointRecord> copy = Expanded(1);
  ASSERT_EQ(copy.size(), source.size());
  const PointRecord& middle = copy[copy.size() / 2];
  EXPECT_GT(middle.x, 5.0);
  EXPECT_LT(middle.y, -5.0);
  // Point for point the turned source, its ends swapped.
  for (std::size_t i = 0; i < copy.size(); ++i) {
    const PointRecord& from = source[source.size() - 1 - i];
    ExpectNear(copy[i], Pt(from.x, -from.y, 0.0), 1e-6);
  }
}

// A copied text keeps its text, an attribute its value; the copies of a
// group form a new group per copy, and the copies keep the source's pen.
TEST_F(ArraysTest, CopiesKeepTextsAndGetFreshGroupsPerCopy) {
  const std::int32_t a = Add(kEntVector, {Pt(10, 0, 0), Pt(12, 0, 0)});
  const std::int32_t b = Add(kEntVector, {Pt(10, 1, 0), Pt(12, 1, 0)});
  const std::int32_t text = Add(kEntText3D, {Pt(10, 2, 0), Pt(14, 2, 0), Pt(14, 3, 0), Pt(10, 3, 0)}, "label");
  const std::int32_t value = Add(kEntAttribute, {Pt(10, 4, 0), Pt(14, 4, 0), Pt(14, 5, 0), Pt(10, 5, 0)}, "v=7");
  for (std::int32_t e : {a, b}) {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    r.group = kSourceGroup;
    r.color = 0x020000FF;
    doc.PutEntityRecord(e, r);
  }
  Select({a, b, text, value});
  SetHandle(Pt(10, 0, 0));
  ASSERT_EQ(Complete(kCmdCircularArray, {Pt(0, 0, 0)}), 1);
  ASSERT_EQ(doc.GetEntityCount(), 16);
  std::set<int> groups{kSourceGroup};
  for (std::int32_t copy = 1; copy <= 3; ++copy) {
    SCOPED_TRACE(copy);
    const std::int32_t first = 4 * copy;
    EntityRecord ra{}, rb{};
    doc.GetEntityRecord(first, ra);
    doc.GetEntityRecord(first + 1, rb);
    EXPECT_EQ(ra.group, rb.group) << "one group within a copy";
    EXPECT_TRUE(groups.insert(ra.group).second) << "a group of its own per copy";
    EXPECT_EQ(ra.color, 0x020000FF);
    EXPECT_EQ(ra.mark & kMarkSelected, 0) << "copies are not selected";
    for (const std::int32_t source : {text, value}) {
      std::string want, got;
      doc.GetEntityTextCString(source, want);
      doc.GetEntityTextCString(first + source, got);
      EXPECT_EQ(got, want);
      EXPECT_EQ(got.rfind(source == text ? "label" : "v=7", 0), 0u);
    }
  }
}

// ---- Array ----------------------------------------------------------------------------------

// Rows, grids and blocks: the copies lie at every combination of the entered
// vectors (the source at the corner), each counted once.
TEST_F(ArraysTest, RowsGridsAndBlocks) {
  struct Case {
    const char* what;
    std::array<std::int32_t, 3> counts;
    std::vector<PointRecord> entered;
    std::vector<std::array<int, 3>> steps;  // multiples of the entered vectors
  };
  const Case cases[] = {
      {"one point, counts 1 3 1", {1, 3, 1}, {Pt(20, 0, 0)}, {{1, 0, 0}, {2, 0, 0}}},
      {"two points, counts 3 1 4", {3, 1, 4}, {Pt(20, 0, 0), Pt(10, 30, 0)}, {}},
      {"three points, 2 2 2", {2, 2, 2}, {Pt(20, 0, 0), Pt(10, 30, 0), Pt(10, 0, 40)}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.ResetDocument();
    doc.m_n2DDrawing = 0;
    SelectedLine();
    options().arrayCopy = c.counts;
    ASSERT_EQ(Complete(kCmdArray, c.entered), 1);
    // Every (i, j, k) but the source's, from the counts the command used.
    std::vector<std::array<int, 3>> steps = c.steps;
    if (steps.empty()) {
      const int n1 = c.entered.size() == 2 ? 3 : 2, n2 = c.entered.size() == 2 ? 4 : 2, n3 = c.entered.size() == 3 ? 2 : 1;
      for (int i = 0; i < n1; ++i)
        for (int j = 0; j < n2; ++j)
          for (int k = 0; k < n3; ++k)
            if (i || j || k) steps.push_back({i, j, k});
    }
    std::multiset<std::string> want, got;
    const auto key = [](const PointRecord& p) {
      char s[96];
      std::snprintf(s, sizeof s, "%.6f %.6f %.6f", p.x, p.y, p.z);
      return std::string(s);
    };
    for (const auto& s : steps) {
      PointRecord p = Pt(10, 0, 0);
      for (std::size_t v = 0; v < c.entered.size(); ++v) {
        p.x += s[v] * (c.entered[v].x - 10.0);
        p.y += s[v] * c.entered[v].y;
        p.z += s[v] * c.entered[v].z;
      }
      want.insert(key(p));
    }
    for (const PointRecord& p : Starts(1)) got.insert(key(p));
    EXPECT_EQ(got, want);
  }
}

// Along an open path the copies take both ends and the points between,
// evenly by arc length; along a closed one they start at its start and go
// once round.
TEST_F(ArraysTest, CopiesAlongOpenAndClosedCurves) {
  app().m_inputSettings.arrayAlongCurve = true;
  options().arrayCopy = {5, 1, 1};
  doc.m_n2DDrawing = 1;
  const std::int32_t path = Add(kEntVector, {Pt(0, 100), Pt(100, 100), Pt(100, 200)});
  const std::int32_t line = Add(kEntVector, {Pt(0, 0), Pt(2, 0)});
  Select({line});
  SetHandle(Pt(0, 0));
  ASSERT_EQ(Complete(kCmdArray, {Pt(50, 100.5)}), 1);
  const std::vector<PointRecord> want = {Pt(0, 100), Pt(50, 100), Pt(100, 100), Pt(100, 150), Pt(100, 200)};
  std::vector<PointRecord> got = Starts(2);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) ExpectNear(got[i], want[i], 1e-9);
  ExpectNear(PointsOf(path)[0], Pt(0, 100));

  // A circle of radius 50 about (300, 300): copies every quarter turn.
  options().arrayCopy = {4, 1, 1};
  const std::int32_t circle = Add(kEntCircleArc, {Pt(300, 300), Pt(350, 300)});
  const std::int32_t before = doc.GetEntityCount();
  ASSERT_EQ(Complete(kCmdArray, {Pt(350.2, 300)}), 1) << circle;
  got = Starts(before);
  ASSERT_EQ(got.size(), 4u);
  const std::vector<PointRecord> expanded = Expanded(circle);
  ExpectNear(got[0], expanded.front(), 1e-9);
  std::set<std::pair<long, long>> places;
  for (const PointRecord& p : got) {
    EXPECT_NEAR(std::hypot(p.x - 300.0, p.y - 300.0), 50.0, 1e-6);
    places.insert({std::lround(p.x), std::lround(p.y)});
  }
  EXPECT_EQ(places.size(), 4u) << "four different places round the circle";
}

// With "Keep Perpendicular" a copy turns with the path: on the upright leg
// a line drawn across the first leg lies across that leg too.
TEST_F(ArraysTest, CopiesAlongACurveTurnWithIt) {
  app().m_inputSettings.arrayAlongCurve = true;
  app().m_staged.arrayPerpendicular = 1;
  options().arrayCopy = {3, 1, 1};
  doc.m_n2DDrawing = 1;
  Add(kEntVector, {Pt(0, 100), Pt(100, 100), Pt(100, 200)});
  const std::int32_t line = Add(kEntVector, {Pt(0, 0), Pt(0, 10)});
  Select({line});
  SetHandle(Pt(0, 0));
  ASSERT_EQ(Complete(kCmdArray, {Pt(50, 100.5)}), 1);
  ASSERT_EQ(doc.GetEntityCount(), 5);
  const std::vector<PointRecord> last = PointsOf(4);
  ExpectNear(last[0], Pt(100, 200), 1e-9);
  EXPECT_NEAR(last[1].y, 200.0, 1e-6) << "across the upright leg";
  EXPECT_NEAR(std::fabs(last[1].x - 100.0), 10.0, 1e-6);
}

// ---- Failures ------------------------------------------------------------------------------

// Counts the table can never take, or that make no copy, a missing axis line
// or path, and a wrong number of points: "Command failed!" and the tables as
// they were.
TEST_F(ArraysTest, FailuresLeaveTheTablesAsBefore) {
  struct Case {
    const char* what;
    std::uint16_t command;
    std::vector<PointRecord> entered;
    void (*set)(CHALVApp&);
  };
  const Case cases[] = {
      {"too many revolved copies", kCmdCircularArray, {Pt(0, 0, 0)},
       [](CHALVApp& a) { a.m_cmdOptions.circularArrayCount = kTooManyCopies; }},
      {"no revolved copy count", kCmdCircularArray, {Pt(0, 0, 0)},
       [](CHALVApp& a) { a.m_cmdOptions.circularArrayCount = 0; }},
      {"about a line with none near", kCmdCircularArray, {Pt(300, 300, 0)},
       [](CHALVApp& a) { a.m_inputSettings.circularArrayAxis = kAboutLine; }},
      {"a row too long", kCmdArray, {Pt(20, 0, 0)},
       [](CHALVApp& a) { a.m_cmdOptions.arrayCopy = {kTooManyCopies, 1, 1}; }},
      {"a block too big", kCmdArray, {Pt(20, 0, 0), Pt(0, 20, 0), Pt(0, 0, 20)},
       [](CHALVApp& a) { a.m_cmdOptions.arrayCopy = {1000, 1000, 1000}; }},
      {"a block with no layer", kCmdArray, {Pt(20, 0, 0), Pt(0, 20, 0), Pt(0, 0, 20)},
       [](CHALVApp& a) { a.m_cmdOptions.arrayCopy = {2, 2, 0}; }},
      {"along a curve with none picked", kCmdArray, {Pt(400, 400, 0)},
       [](CHALVApp& a) { a.m_inputSettings.arrayAlongCurve = true; }},
      {"no point entered", kCmdArray, {}, [](CHALVApp&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    SelectedLine();
    const snapshot::Tables before = snapshot::Take(doc);
    c.set(app());
    const int failuresBefore = FailureBoxes();
    EXPECT_EQ(Complete(c.command, c.entered), 0);
    EXPECT_EQ(FailureBoxes(), failuresBefore + 1);
    snapshot::ExpectSame(snapshot::Take(doc), before, c.what);
  }
}

// A store that refuses every add fails the command with nothing added.
TEST_F(ArraysTest, ARefusedAddFailsTheCommand) {
  for (const std::uint16_t command : {kCmdCircularArray, kCmdArray}) {
    SCOPED_TRACE(command);
    SetUp();
    SelectedLine();
    doc.SetStoreStatusBits(kStoreTableFull);
    const snapshot::Tables before = snapshot::Take(doc);
    const int failuresBefore = FailureBoxes();
    EXPECT_EQ(Complete(command, {Pt(0, 0, 0)}), 0);
    EXPECT_EQ(FailureBoxes(), failuresBefore + 1);
    snapshot::ExpectSame(snapshot::Take(doc), before, "after the refused add");
  }
}

}  // namespace
}  // namespace createtest
