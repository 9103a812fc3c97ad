// Hidden Edge and Units through the dispatch: which edge marks a pick
// toggles on planes and grids, and how the drawing unit follows a typed or
// answered value, with the refusals that keep the old unit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "document/dispatchfixture.h"

namespace dispatchtest {
namespace {

// Picks edges and sets the drawing unit by entering points for a command and dispatching it, then
// reads the result from the point flags, the unit and the message boxes. Run does the whole round:
// it enters the points, adds any typed text, dispatches and drops the entry again. Where Units
// would ask for a distance, the tests put in a callback that answers for the user, and the fixture
// removes it after each test.
constexpr std::uint16_t kCmdHiddenEdge = 10656;
constexpr std::uint16_t kCmdUnits = 10137;
// Kept on a grid point: the edge from this point to the next one in its row.
constexpr std::uint8_t kAlongRowBit = 0x01;
// Kept on a grid point: the edge from this point back to the same column of the row before, so the
// first row's points carry none of the tested across marks.
constexpr std::uint8_t kAcrossBit = 0x02;
constexpr double kStartUnit = 8.0;
constexpr const char* kNothingToMark = "Either a grid or a plane must be selected";
constexpr const char* kUnitKept = "The drawing unit stays as it was";

class EdgeAndUnitTest : public DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    doc.m_dDrawingUnit = kStartUnit;
  }
  void TearDown() override {
    // The callbacks capture locals of the test body by reference, so none may stay installed once
    // the test has returned.
    SetDrawingUnitAsker({});
    DispatchFixture::TearDown();
  }
  int Run(std::uint16_t command, std::initializer_list<PointRecord> points, const char* text = nullptr) {
    Enter(command, points);
    if (text) doc.SetCommandText(text);
    doc.m_wRunningCommand = command;
    const int result = doc.DispatchCommand(command, 0);
    // Drops the entry together with its text. A test that wants to read the command text
    // afterwards has to do these steps itself and read it before the pop.
    doc.PopCommandEntry();
    return result;
  }
  std::uint8_t FlagOf(std::int32_t entity, int point) const { return PointsOf(entity)[static_cast<std::size_t>(point)].flag; }
  bool LastBoxSays(const char* text) const {
    return !boxes.boxes.empty() && boxes.boxes.back().text.find(text) != std::string::npos;
  }

  std::int32_t AddSquarePlane() {
    // Five points with the first repeated to close the outline; edge i runs from point i to point
    // i + 1.
    return Add(kEntPlane, {Pt(0, 0), Pt(100, 0), Pt(100, 100), Pt(0, 100), Pt(0, 0)});
  }
  // A grid of three rows of three points, 50 apart: four cells.
  std::int32_t AddGrid() {
    const std::int32_t header = Add(kEntGridHeader, std::vector<PointRecord>(3));
    for (double y : {0.0, 50.0, 100.0}) Add(kEntGridRow, {Pt(0, y), Pt(50, y), Pt(100, y)});
    return header;
  }
};

// ---- Hidden Edge ---------------------------------------------------------------------

TEST_F(EdgeAndUnitTest, APlaneEdgeTogglesOnBothCoplanarPlanesAndBack) {
  const std::int32_t first = AddSquarePlane();
  const std::int32_t second = AddSquarePlane();
  // The middle of the top edge, from (100, 100) to (0, 100), which lies on both planes.
  ASSERT_EQ(Run(kCmdHiddenEdge, {Pt(50, 100)}), 1);
  // The edge from point 2 to point 3 is hidden on both.
  for (std::int32_t plane : {first, second}) {
    EXPECT_EQ(FlagOf(plane, 2), 1) << plane;
    EXPECT_EQ(FlagOf(plane, 0), 0) << plane;
    EXPECT_EQ(doc.GetEntityFlags(plane) & 0x08, 0) << "no working mark is left";
  }
  ASSERT_EQ(Run(kCmdHiddenEdge, {Pt(50, 100)}), 1);
  for (std::int32_t plane : {first, second}) EXPECT_EQ(FlagOf(plane, 2), 0) << plane;
}

TEST_F(EdgeAndUnitTest, EachGridCellEdgeTogglesItsOwnBit) {
  struct Case {
    const char* name;
    PointRecord at;
    // Row and column name the point that carries the mark, not the cell. A pick at (0, 25) lies
    // between rows 0 and 1 and is marked on row 1; one at (75, 100) lies between columns 1 and 2
    // and is marked on column 1.
    int row;      // 0 to 2
    int column;   // 0 to 2
    std::uint8_t bit;
  };
  const Case cases[] = {
      {"along the first row", Pt(25, 0), 0, 0, kAlongRowBit},
      {"along the last row", Pt(75, 100), 2, 1, kAlongRowBit},
      {"across at the first column", Pt(0, 25), 1, 0, kAcrossBit},
      {"across at the last column", Pt(100, 75), 2, 2, kAcrossBit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    const std::int32_t header = AddGrid();
    const std::int32_t row = header + 1 + c.row;
    ASSERT_EQ(Run(kCmdHiddenEdge, {c.at}), 1);
    // All nine points are looked at, so a mark on the wrong end of the edge fails too.
    for (int r = 0; r < 3; ++r)
      for (int p = 0; p < 3; ++p)
        EXPECT_EQ(FlagOf(header + 1 + r, p), header + 1 + r == row && p == c.column ? c.bit : 0) << r << "," << p;
    ASSERT_EQ(Run(kCmdHiddenEdge, {c.at}), 1);
    EXPECT_EQ(FlagOf(row, c.column), 0);
  }
}

TEST_F(EdgeAndUnitTest, AnEdgeAlongARowKeepsTheAcrossMarkOfTheSamePoint) {
  const std::int32_t header = AddGrid();
  const std::int32_t middleRow = header + 2;
  // This pick sets 2 on the middle row's first point and the next adds 1, giving 3; repeating the
  // first pick takes only the 2 away.
  ASSERT_EQ(Run(kCmdHiddenEdge, {Pt(0, 25)}), 1);
  ASSERT_EQ(Run(kCmdHiddenEdge, {Pt(25, 50)}), 1);
  EXPECT_EQ(FlagOf(middleRow, 0), kAlongRowBit | kAcrossBit);
  ASSERT_EQ(Run(kCmdHiddenEdge, {Pt(0, 25)}), 1);
  EXPECT_EQ(FlagOf(middleRow, 0), kAlongRowBit);
}

TEST_F(EdgeAndUnitTest, HiddenEdgeOnALineOrCircleOnlyFailsWithItsMessage) {
  AddLine(0, 0, 100, 0);
  Add(kEntCircleArc, {Pt(200, 200), Pt(240, 200), Pt(240, 200)});
  for (PointRecord at : {Pt(50, 0), Pt(240, 200)}) {
    // The failure's roll-back may give entities back at the end of the
    // table; what the drawing holds is the same.
    const auto before = Take();
    EXPECT_EQ(Run(kCmdHiddenEdge, {at}), 0);
    EXPECT_TRUE(LastBoxSays(kNothingToMark));
    EXPECT_EQ(Take(), before);
  }
}

// ---- Units ---------------------------------------------------------------------------

TEST_F(EdgeAndUnitTest, UnitsTakesATypedValueWithoutAsking) {
  int asked = 0;
  // Would accept if called; the count staying 0 proves that typed text, even unreadable text,
  // suppresses the question.
  SetDrawingUnitAsker([&](double&) { return ++asked, true; });
  struct Case {
    const char* text;
    double unit;
  };
  // Points 10 apart: 1.25 units of 8 now.
  const Case cases[] = {
      {"5", 2.0},         // one unit is 2 world units
      {"1.25", kStartUnit},  // the same value changes nothing
      {"no number", kStartUnit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    doc.m_dDrawingUnit = kStartUnit;
    EXPECT_EQ(Run(kCmdUnits, {Pt(0, 0), Pt(6, 8)}, c.text), 1);
    EXPECT_DOUBLE_EQ(doc.m_dDrawingUnit, c.unit);
  }
  EXPECT_EQ(asked, 0);
}

TEST_F(EdgeAndUnitTest, UnitsTakesTheAnswerAndRecordsItWithFourDecimals) {
  double shown = 0.0;
  SetDrawingUnitAsker([&](double& distance) {
    shown = distance;
    distance = 4.0;
    return true;
  });
  app().m_macro.recording = true;
  std::string recorded;
  // Done by hand instead of through Run, because the text must be read before the entry is popped.
  Enter(kCmdUnits, {Pt(0, 0), Pt(10, 0)});
  doc.m_wRunningCommand = kCmdUnits;
  EXPECT_EQ(doc.DispatchCommand(kCmdUnits, 0), 1);
  doc.GetCommandText(recorded);
  doc.PopCommandEntry();
  app().m_macro.recording = false;
  // The question starts from the present measure, 10 / 8 = 1.25; the answer 4 then makes the unit
  // 10 / 4 = 2.5.
  EXPECT_DOUBLE_EQ(shown, 10.0 / kStartUnit);
  EXPECT_DOUBLE_EQ(doc.m_dDrawingUnit, 2.5);
  EXPECT_EQ(recorded, "4.0000");
}

TEST_F(EdgeAndUnitTest, AZeroDistanceOrAnAnswerOfZeroKeepsTheUnitAndSaysWhy) {
  double answer = 0.0;
  bool asked = false;
  SetDrawingUnitAsker([&](double& distance) {
    asked = true;
    distance = answer;
    return true;
  });
  struct Case {
    const char* name;
    PointRecord second;
    const char* text;
    bool asks;
  };
  // Coincident points are refused before anything is asked. A zero value is refused whether
  // answered or typed, since the distance would be divided by it; unlike unreadable text, a typed
  // 0 is a failure.
  const Case cases[] = {
      {"coincident points", Pt(0, 0), nullptr, false},
      {"an answer of 0", Pt(10, 0), nullptr, true},
      {"a typed 0", Pt(10, 0), "0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    asked = false;
    // Boxes pile up over the cases, so each one is measured from its own starting count.
    const int failures = FailureBoxes();
    EXPECT_EQ(Run(kCmdUnits, {Pt(0, 0), c.second}, c.text), 0);
    EXPECT_EQ(asked, c.asks);
    EXPECT_DOUBLE_EQ(doc.m_dDrawingUnit, kStartUnit);
    EXPECT_EQ(FailureBoxes(), failures + 1);
    EXPECT_TRUE(LastBoxSays(kUnitKept));
  }
}

}  // namespace
}  // namespace dispatchtest
