// Point Move, Move Point(s) and Hammer, run through the dispatch as the
// user runs them: which points follow, which stay, what is refused, and
// that one Undo gives the tables back byte for byte while a failure leaves
// them as they were.

#include <gtest/gtest.h>

#include "tablesnapshot.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/commandroads.h"
#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "core/pointbuffer.h"
#include "document/dispatchfixture.h"
#include "document/undostore.h"
#include "platform/system/stringtable.h"
#include "view/textboxpoint.h"

namespace dispatchtest {
namespace {

constexpr std::uint16_t kHammer = 10178;
constexpr std::uint16_t kPointMove = 10337;
constexpr std::uint16_t kMovePoints = 10388;
constexpr std::uint16_t kUndo = 57643;
constexpr double kTolerance = 1e-9;
constexpr double kMarked = 1.0;
constexpr std::int32_t kMsgPointMoveNotAvailable = 64997;
constexpr std::int32_t kSharpProfile = 1;
constexpr std::int32_t kRoundedProfile = 0;

class MovePointsTest : public DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    app().m_cmdOptions.hammerValue = 10.0;
    app().m_cmdOptions.hammerSwitch1 = kSharpProfile;
    app().m_cmdOptions.hammerSwitch2 = 1;
  }

  int Run(std::uint16_t id, std::initializer_list<PointRecord> points) {
    Enter(id, points);
    return doc.DispatchCommand(id, 0);
  }
  // What the selection hit test keeps for Move Point(s).
  void Grab(std::int32_t entity, std::int32_t index, const PointRecord& at) {
    doc.m_dragPick.edit.entity = entity;
    doc.m_dragPick.edit.index = index;
    doc.m_dragPick.edit.slot[0] = at;
  }

  void SetPoints(std::int32_t e, const std::vector<PointRecord>& pts) {
    ASSERT_EQ(doc.PutPoints(pts.data(), static_cast<std::int32_t>(pts.size()), doc.GetEntityFirstPoint(e), 1), 1);
  }
  void MarkPoint(std::int32_t e, int k) {
    std::vector<PointRecord> pts = PointsOf(e);
    pts[static_cast<std::size_t>(k)].w = kMarked;
    SetPoints(e, pts);
  }

  // A grid header and its rows: row r, column c at (c * 10, r * 10, 0).
  std::int32_t AddGrid(int rows, int columns) {
    const std::int32_t header = Add(kEntGridHeader, std::vector<PointRecord>(static_cast<std::size_t>(rows)));
    for (int r = 0; r < rows; ++r) {
      std::vector<PointRecord> row;
      for (int c = 0; c < columns; ++c) row.push_back(Pt(c * 10.0, r * 10.0));
      Add(kEntGridRow, row);
    }
    return header;
  }

  // Every entity exactly, its record's bytes (the places in the tables and
  // the history marks aside: an undo re-adds at the end), all stored points
  // with the extents points, and its text; sorted.
  // withoutPointMarks: every point's w read as 0 (the undo store brings
  // points back without their point-selection marks).
  std::vector<std::string> Tables(bool withoutPointMarks = false) const {
    return snapshot::RecordBytes(doc, withoutPointMarks);
  }
  // The drawing and the undo store's size: what a failure must leave.
  struct Everything {
    std::vector<std::string> tables;
    std::int32_t undoCopies;
    std::vector<int> undoMarks;
    bool operator==(const Everything&) const = default;
  };
  Everything TakeAll() const {
    Everything all{Tables(), const_cast<CHALVDoc&>(doc).UndoTables().entityCount, {}};
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      all.undoMarks.push_back(GetUndoMark(const_cast<CHALVDoc&>(doc), e));
    return all;
  }

  // The entities as a drawing just opened holds them (outside the history,
  // nothing to undo); the tables then.
  std::vector<std::string> Start(bool withoutPointMarks = false) {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) SetUndoMark(doc, e, -1);
    doc.m_nUndoSteps = 0;
    return Tables(withoutPointMarks);
  }

  // One Undo gives back exactly what was there before the command.
  void ExpectUndoGivesBack(const std::vector<std::string>& before, const char* what, bool withoutPointMarks = false) {
    ASSERT_EQ(doc.m_nUndoSteps, 1) << what;
    Enter(kUndo, {});
    EXPECT_EQ(doc.DispatchCommand(kUndo, 0), 1) << what;
    EXPECT_EQ(Tables(withoutPointMarks), before) << what;
  }

  // Half a pixel of the view in world units: the reach of a point move.
  double HalfPixel() const { return view.PixelsToWorld(0.5, nullptr); }
  double Pixel() const { return view.PixelsToWorld(1.0, nullptr); }
};

void ExpectAt(const PointRecord& got, double x, double y, double z, const char* what) {
  EXPECT_NEAR(got.x, x, kTolerance) << what;
  EXPECT_NEAR(got.y, y, kTolerance) << what;
  EXPECT_NEAR(got.z, z, kTolerance) << what;
}

// The dispatch's cases open the commands' roads.
TEST_F(MovePointsTest, TheMovesHaveTheirRoads) {
  for (std::uint16_t id : {kPointMove, kMovePoints}) EXPECT_TRUE(HasCommandRoad(id)) << id;
}

// ---- Move one point ----------------------------------------------------------------

// A vertex shared by two lines moves in both; a vertex two pixels away and
// the points elsewhere stay. Undo gives the drawing back.
TEST_F(MovePointsTest, SharedVertexMovesInEveryEntityAtThePoint) {
  const std::int32_t a = AddLine(0, 0, 100, 100);
  const std::int32_t b = Add(kEntVector, {Pt(100, 100), Pt(200, 0), Pt(300, 50)});
  const double away = 2.0 * Pixel();
  const std::int32_t c = AddLine(100 + away, 100, 150, 200);
  const auto before = Start();

  EXPECT_EQ(Run(kPointMove, {Pt(100, 100), Pt(120, 80)}), 1);
  ExpectAt(PointsOf(a)[1], 120, 80, 0, "first line's end");
  ExpectAt(PointsOf(a)[0], 0, 0, 0, "first line's start stays");
  ExpectAt(PointsOf(b)[0], 120, 80, 0, "second line's start");
  ExpectAt(PointsOf(b)[2], 300, 50, 0, "second line's end stays");
  ExpectAt(PointsOf(c)[0], 100 + away, 100, 0, "the vertex two pixels off stays");
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
    EXPECT_EQ(doc.GetEntityFlags(e) & 0x08, 0) << "no working mark left on " << e;
  EXPECT_EQ(FailureBoxes(), 0);
  // The extents follow the moved points.
  PointRecord lo{}, hi{};
  ASSERT_EQ(doc.GetEntityExtents(a, lo, hi), 1);
  EXPECT_NEAR(hi.x, 120, kTolerance);
  EXPECT_NEAR(hi.y, 80, kTolerance);
  ExpectUndoGivesBack(before, "point move");
}

// A grid row's point moves; the undo copy is the whole grid, so after Undo
// the header is followed by its rows again.
TEST_F(MovePointsTest, GridRowPointMoveUndoesTheWholeGrid) {
  AddLine(100, 100, 200, 200);
  const std::int32_t header = AddGrid(2, 3);
  AddLine(300, 300, 400, 400);
  const auto before = Start();
  EXPECT_EQ(Run(kPointMove, {Pt(10, 10), Pt(15, 12)}), 1);
  ExpectAt(PointsOf(header + 2)[1], 15, 12, 0, "the row's point");
  ExpectAt(PointsOf(header + 1)[1], 10, 0, 0, "the other row");
  ExpectUndoGivesBack(before, "grid row");
  std::int32_t found = -1;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
    if (doc.GetEntityType(e) == kEntGridHeader) found = e;
  ASSERT_GE(found, 0);
  ASSERT_LT(found + 2, doc.GetEntityCount());
  EXPECT_EQ(doc.GetEntityType(found + 1), kEntGridRow);
  EXPECT_EQ(doc.GetEntityType(found + 2), kEntGridRow);
  ExpectAt(PointsOf(found + 2)[1], 10, 10, 0, "the row back under its header");
}

// Per kind: which points follow the moved one.
TEST_F(MovePointsTest, KindsMoveTheirOwnPoints) {
  struct Case {
    const char* name;
    unsigned type;
    std::vector<PointRecord> points;
    PointRecord from, to;
    std::vector<PointRecord> want;
  };
  const Case cases[] = {
      // The closing point keeps its offset from the first point.
      {"hatch's first point carries its closing point",
       kEntHatch,
       {Pt(0, 0), Pt(40, 0), Pt(40, 40), Pt(0, 40), Pt(3, 2)},
       Pt(0, 0),
       Pt(10, 20),
       {Pt(10, 20), Pt(40, 0), Pt(40, 40), Pt(0, 40), Pt(13, 22)}},
      {"hatch's inner point moves alone",
       kEntHatch,
       {Pt(0, 0), Pt(40, 0), Pt(40, 40), Pt(0, 40), Pt(3, 2)},
       Pt(40, 40),
       Pt(50, 60),
       {Pt(0, 0), Pt(40, 0), Pt(50, 60), Pt(0, 40), Pt(3, 2)}},
      // The head's points are not compared: only the shaft's end that lies there moves.
      {"arrow's head stays",
       kEntArrow,
       {Pt(0, 0), Pt(50, 0), Pt(50, 0), Pt(50, 0)},
       Pt(50, 0),
       Pt(60, 10),
       {Pt(0, 0), Pt(60, 10), Pt(50, 0), Pt(50, 0)}},
      {"closed polyline's both ends",
       kEntVector,
       {Pt(0, 0), Pt(40, 0), Pt(40, 40), Pt(0, 0)},
       Pt(0, 0),
       Pt(-5, -5),
       {Pt(-5, -5), Pt(40, 0), Pt(40, 40), Pt(-5, -5)}},
  };
  for (const Case& c : cases) {
    doc.ResetDocument();
    const std::int32_t e = Add(c.type, c.points);
    const auto before = Start();
    EXPECT_EQ(Run(kPointMove, {c.from, c.to}), 1) << c.name;
    const std::vector<PointRecord> got = PointsOf(e);
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) ExpectAt(got[i], c.want[i].x, c.want[i].y, c.want[i].z, c.name);
    ExpectUndoGivesBack(before, c.name);
  }
}

// A 2-D text moves whole; a 3-D text is resized about the corner that stays
// (the box move of the text box routine, the same the rubber band shows).
TEST_F(MovePointsTest, TextsFollowTheBoxMove) {
  const std::vector<PointRecord> box = {Pt(0, 0), Pt(40, 0), Pt(0, 10), Pt(40, 10)};
  for (unsigned type : {kEntText2D, kEntText3D}) {
    doc.ResetDocument();
    const std::int32_t e = Add(type, box, "Text");
    ASSERT_EQ(doc.SetEntityLineScale(e, 0.0), 1);  // not turned: its box is its points
    PointRecord want[4] = {Pt(40, 10)};
    ASSERT_EQ(MoveTextBoxPoint(doc, e, want, Pt(60, 30)), 1);
    const auto before = Start();
    EXPECT_EQ(Run(kPointMove, {Pt(40, 10), Pt(60, 30)}), 1) << type;
    const std::vector<PointRecord> got = PointsOf(e);
    for (int i = 0; i < 4; ++i) ExpectAt(got[static_cast<std::size_t>(i)], want[i].x, want[i].y, want[i].z, "corner");
    if (type == kEntText2D) ExpectAt(got[0], 20, 20, 0, "a 2-D text moves whole");
    ExpectUndoGivesBack(before, "text");
  }
}

// A dimension that keeps fewer points than its kind lays out (a damaged
// one: six points of a linear, angular, arc, radius progressive or
// progressive dimension) refuses the whole move with its message: nothing
// moves, not even the line beside it, and no undo step or working mark is
// left.
TEST_F(MovePointsTest, ADimensionWithFewerPointsThanItsKindStoresRefusesTheMove) {
  constexpr unsigned kAngularDimension = 74;
  constexpr unsigned kLinearDimension = 75;
  constexpr unsigned kArcDimension = 77;
  constexpr unsigned kRadiusProgressiveDimension = 78;
  constexpr unsigned kProgressiveDimension = 79;
  for (unsigned type : {kAngularDimension, kLinearDimension, kArcDimension, kRadiusProgressiveDimension,
                        kProgressiveDimension}) {
    doc.ResetDocument();
    boxes.boxes.clear();
    const std::int32_t line = AddLine(0, 0, 100, 100);
    Add(type, {Pt(100, 100), Pt(150, 100), Pt(150, 150), Pt(100, 150), Pt(120, 120), Pt(130, 130)}, "12");
    Start();
    const Everything before = TakeAll();

    EXPECT_EQ(Run(kPointMove, {Pt(100, 100), Pt(120, 80)}), 0) << type;
    EXPECT_EQ(TakeAll(), before) << type;
    ExpectAt(PointsOf(line)[1], 100, 100, 0, "the line stays too");
    EXPECT_EQ(doc.m_nUndoSteps, 0) << "no step left to undo";
    ASSERT_EQ(boxes.boxes.size(), 1u) << type;
    EXPECT_EQ(boxes.boxes[0].text, std::string(kCommandFailed) + "\n" + platform::ResString(kMsgPointMoveNotAvailable));
  }
}

// A linear dimension's text point dragged: its text goes there, the rest of
// the dimension stays, and one Undo gives the dimension back.
TEST_F(MovePointsTest, LinearDimensionTextPointFollows) {
  constexpr unsigned kLinearDimension = 75;
  const std::string settings = std::string("+,((((((((((,000050\x05" "C\x07" "100") + "\x14" "400000000034Arial";
  const std::int32_t dim =
      Add(kLinearDimension, {Pt(0, 0), Pt(100, 50), Pt(0, 10), Pt(0, 205), Pt(100, 60), Pt(100, 205), Pt(35, 200),
                             Pt(0, 200), Pt(65, 200), Pt(100, 200), Pt(50, 195), Pt(50, 205)},
          settings);
  const std::vector<std::string> before = Start();
  EXPECT_EQ(Run(kPointMove, {Pt(50, 195), Pt(70, 230)}), 1);
  const std::vector<PointRecord> moved = PointsOf(dim);
  ExpectAt(moved[10], 70, 230, 0, "the text base at the cursor");
  ExpectAt(moved[11], 70, 240, 0, "the text top with it");
  ExpectAt(moved[7], 0, 200, 0, "the dimension line stays");
  EXPECT_EQ(FailureBoxes(), 0);
  ExpectUndoGivesBack(before, "text point move");
}

// Nothing at the point: success with nothing changed and no step to undo.
TEST_F(MovePointsTest, NothingAtThePointChangesNothing) {
  AddLine(0, 0, 100, 100);
  Start();
  const Everything before = TakeAll();
  EXPECT_EQ(Run(kPointMove, {Pt(50, 0), Pt(60, 10)}), 1);
  EXPECT_EQ(TakeAll(), before);
  EXPECT_EQ(doc.m_nUndoSteps, 0);
  EXPECT_EQ(FailureBoxes(), 0);
}

// The pick compares all three coordinates, also while the 2-D selection
// mode is on, and the mode is back afterwards.
TEST_F(MovePointsTest, PicksCompareDepthWhateverTheSelectMode) {
  doc.m_n2DDrawing = 0;
  app().m_n2DSelect = 1;
  const std::int32_t low = Add(kEntVector, {Pt(0, 0, 0), Pt(100, 100, 0)});
  const std::int32_t high = Add(kEntVector, {Pt(0, 0, 50), Pt(100, 100, 50)});
  EXPECT_EQ(Run(kPointMove, {Pt(100, 100, 50), Pt(100, 120, 50)}), 1);
  ExpectAt(PointsOf(high)[1], 100, 120, 50, "the point at that depth");
  ExpectAt(PointsOf(low)[1], 100, 100, 0, "the point below it stays");
  EXPECT_EQ(app().m_n2DSelect, 1);
}

// An ellipse's centre moves and the ellipse is rebuilt round it.
TEST_F(MovePointsTest, EllipseIsRebuiltFromItsMovedDefinition) {
  const std::int32_t e = Add(kEntEllipse, {Pt(0, 0), Pt(40, 0), Pt(0, 20)});
  const std::vector<PointRecord> stored = PointsOf(e);
  ASSERT_GE(stored.size(), 3u);
  EXPECT_EQ(Run(kPointMove, {Pt(40, 0), Pt(60, 0)}), 1);
  const std::vector<PointRecord> got = PointsOf(e);
  ASSERT_EQ(got.size(), stored.size());
  ExpectAt(got[0], 0, 0, 0, "centre stays");
  ExpectAt(got[1], 60, 0, 0, "the moved axis end");
  for (const PointRecord& p : got) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << "no NaN stored";
}

// ---- Move Point(s) -----------------------------------------------------------------

// Grabbing a marked point moves every marked point of the selection by one
// offset; unmarked points, unselected entities and dimensions stay.
TEST_F(MovePointsTest, MarkedPointsOfTheSelectionMoveTogether) {
  const std::int32_t a = AddLine(0, 0, 100, 100);
  const std::int32_t b = Add(kEntVector, {Pt(100, 100), Pt(200, 0), Pt(300, 0)});
  const std::int32_t dim = Add(kEntDimFirst, {Pt(200, 0), Pt(250, 0), Pt(250, 50), Pt(200, 50)}, "50");
  const std::int32_t free = AddLine(300, 0, 400, 0);
  const std::int32_t grid = AddGrid(2, 3);
  MarkPoint(a, 1);
  MarkPoint(b, 0);
  MarkPoint(b, 1);
  MarkPoint(dim, 0);
  MarkPoint(free, 0);
  MarkPoint(grid + 2, 1);
  Select({a, b, dim, grid, grid + 1, grid + 2});
  const auto before = Start(true);

  Grab(a, 1, Pt(100, 100));
  EXPECT_EQ(Run(kMovePoints, {Pt(110, 105)}), 1);
  ExpectAt(PointsOf(a)[1], 110, 105, 0, "grabbed point");
  ExpectAt(PointsOf(a)[0], 0, 0, 0, "unmarked point");
  EXPECT_EQ(PointsOf(a)[1].w, kMarked) << "the mark stays";
  ExpectAt(PointsOf(b)[0], 110, 105, 0, "second line's first marked point");
  ExpectAt(PointsOf(b)[1], 210, 5, 0, "second line's second marked point");
  ExpectAt(PointsOf(b)[2], 300, 0, 0, "second line's unmarked point");
  ExpectAt(PointsOf(dim)[0], 200, 0, 0, "the dimension is left alone");
  ExpectAt(PointsOf(free)[0], 300, 0, 0, "an unselected line");
  ExpectAt(PointsOf(grid + 2)[1], 20, 15, 0, "a grid row's marked point");
  ExpectAt(PointsOf(grid + 1)[1], 10, 0, 0, "the other row");
  EXPECT_EQ(FailureBoxes(), 0);
  ExpectUndoGivesBack(before, "marked points", true);
}

// Grabbing an unmarked point moves just that point, in selected entities only.
TEST_F(MovePointsTest, UnmarkedGrabMovesOnePointOfTheSelection) {
  const std::int32_t a = AddLine(0, 0, 100, 100);
  const std::int32_t b = AddLine(100, 100, 200, 0);
  const std::int32_t c = Add(kEntVector, {Pt(300, 0), Pt(400, 0)});
  MarkPoint(c, 0);
  Select({a, c});
  const auto before = Start();
  Grab(a, 1, Pt(100, 100));
  EXPECT_EQ(Run(kMovePoints, {Pt(90, 120)}), 1);
  ExpectAt(PointsOf(a)[1], 90, 120, 0, "the grabbed point");
  ExpectAt(PointsOf(b)[0], 100, 100, 0, "the unselected line stays");
  ExpectAt(PointsOf(c)[0], 300, 0, 0, "a marked point elsewhere stays");
  ExpectUndoGivesBack(before, "one point of the selection");
}

// ---- Hammer --------------------------------------------------------------------------

struct ProfileCase {
  const char* name;
  std::int32_t profile;
  double wantShare;  // of the drag, for a point at half the radius
};

// A point at half the radius moves by a quarter of the drag with the Sharp
// profile and by half with the Rounded one; the point under the hammer by
// the whole drag; points beyond the radius stay.
TEST_F(MovePointsTest, HammerProfiles) {
  const ProfileCase cases[] = {{"sharp", kSharpProfile, 0.25}, {"rounded", kRoundedProfile, 0.5}};
  for (const ProfileCase& c : cases) {
    doc.ResetDocument();
    app().m_cmdOptions.hammerSwitch1 = c.profile;
    app().m_cmdOptions.hammerValue = 20.0;
    const std::int32_t header = AddGrid(5, 5);  // free edges: the switch is on
    const auto before = Start();
    // Under (20, 20); (30, 20) is half the radius away, (0, 20) beyond it.
    EXPECT_EQ(Run(kHammer, {Pt(20, 20), Pt(20, 20, 8)}), 1) << c.name;
    const std::int32_t middle = header + 3;
    ExpectAt(PointsOf(middle)[2], 20, 20, 8, c.name);
    ExpectAt(PointsOf(middle)[3], 30, 20, 8 * c.wantShare, c.name);
    ExpectAt(PointsOf(middle)[0], 0, 20, 0, c.name);
    ExpectUndoGivesBack(before, c.name);
  }
}

// Fixed edges hold the border rows and columns of a 5 by 5 grid; a grid of
// 2 rows has free edges whatever the switch says, and so has a closed one.
TEST_F(MovePointsTest, HammerHoldsTheBorderUnlessTheEdgesAreFree) {
  app().m_cmdOptions.hammerSwitch2 = 0;
  app().m_cmdOptions.hammerValue = 100.0;
  doc.m_n2DDrawing = 0;  // the dent goes along z
  {
    const std::int32_t header = AddGrid(5, 5);
    EXPECT_EQ(Run(kHammer, {Pt(20, 20), Pt(20, 20, 8)}), 1);
    for (int r = 0; r < 5; ++r) {
      const std::vector<PointRecord> row = PointsOf(header + 1 + r);
      for (int c = 0; c < 5; ++c) {
        const bool border = r == 0 || r == 4 || c == 0 || c == 4;
        if (border)
          EXPECT_EQ(row[static_cast<std::size_t>(c)].z, 0.0) << r << "," << c;
        else
          EXPECT_GT(row[static_cast<std::size_t>(c)].z, 0.0) << r << "," << c;
      }
    }
  }
  doc.ResetDocument();
  {
    const std::int32_t header = AddGrid(2, 5);
    EXPECT_EQ(Run(kHammer, {Pt(20, 0), Pt(20, 0, 8)}), 1);
    ExpectAt(PointsOf(header + 1)[2], 20, 0, 8, "a border point of a two-row grid moves");
  }
  doc.ResetDocument();
  {
    // A closed surface: its last row lies on its first.
    const std::int32_t header = AddGrid(5, 5);
    SetPoints(header + 5, PointsOf(header + 1));
    EXPECT_EQ(Run(kHammer, {Pt(20, 0), Pt(20, 0, 8)}), 1);
    ExpectAt(PointsOf(header + 1)[2], 20, 0, 8, "the first row of a closed surface moves");
    ExpectAt(PointsOf(header + 5)[2], 20, 0, 8, "and the last row with it");
  }
}

// No grid at the point, a grid of one column: failures with nothing changed;
// coinciding points: success with nothing changed.
TEST_F(MovePointsTest, HammerFailuresChangeNothing) {
  struct Case {
    const char* name;
    int rows, columns;
    PointRecord from, to;
    int wantResult;
  };
  const Case cases[] = {
      {"no grid there", 3, 3, Pt(500, 500), Pt(500, 500, 5), 0},
      {"one column", 3, 1, Pt(0, 10), Pt(0, 10, 5), 0},
      {"the points coincide", 3, 3, Pt(10, 10), Pt(10, 10), 1},
  };
  for (const Case& c : cases) {
    doc.ResetDocument();
    boxes.boxes.clear();
    AddGrid(c.rows, c.columns);
    AddLine(500, 0, 600, 0);
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) SetUndoMark(doc, e, -1);
    doc.m_nUndoSteps = 0;
    const auto before = Start();
    EXPECT_EQ(Run(kHammer, {c.from, c.to}), c.wantResult) << c.name;
    EXPECT_EQ(Tables(), before) << c.name;
    EXPECT_EQ(FailureBoxes(), c.wantResult == 0 ? 1 : 0) << c.name;
  }
}

}  // namespace
}  // namespace dispatchtest
