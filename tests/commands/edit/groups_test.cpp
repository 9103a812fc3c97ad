// Group and solid define and explode, Selection Explode and Vector
// Convert, Text Convert and VRML anchors, through the dispatch.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/edit/cmdexec.h"
#include "commands/edit/editresults.h"
#include "commands/edit/tablesnapshot.h"
#include "document/dispatchfixture.h"

namespace dispatchtest {
namespace {

// Drives the group, solid, explode, convert and anchor commands by number through the document's
// dispatcher and checks what they do to the entity tables. A typical test builds a small drawing,
// clears the undo history, selects some entities, takes a snapshot, runs the command and compares.
// Clearing the history after the set-up matters: a later Undo then takes back the command and not
// the building of the drawing. The fixture's helpers read ids and flags straight from the tables,
// so a wrong id or a leftover mark shows even where the command returned 1.
constexpr std::uint16_t kCmdVectorConvert = 10152;
constexpr std::uint16_t kCmdSelectionExplode = 10153;
constexpr std::uint16_t kCmdGroupExplode = 10188;
constexpr std::uint16_t kCmdSolidDefine = 10189;
constexpr std::uint16_t kCmdGroupDefine = 10190;
constexpr std::uint16_t kCmdSolidExplode = 10191;
constexpr std::uint16_t kCmdVrmlAnchor = 10637;
constexpr std::uint16_t kCmdTextConvert = 10726;
constexpr std::uint16_t kCmdUndo = 57643;
constexpr std::int32_t kListedSelectionMax = 200;
// The low 14 bits of an entity's group value, 0 to 16383, are read as its id. Higher bits count as
// working state and must be zero once a command has ended.
constexpr std::int32_t kGroupIdBits = 0x3FFF;

// Answers the anchor question as told and records what was asked.
class AnchorAnswers : public EditResultDialogs {
 public:
  void ShowShortestDistance(const std::string&) override {}
  void ShowAngleAndDistance(CHALVDoc&) override {}
  void ShowAngleBetweenLines(double) override {}
  bool AskVrmlAnchor(std::string& address, std::string& description) override {
    // Counted before the answer is given, so a cancelled question counts as asked too.
    ++asked;
    // Both strings are filled in even when confirm is false; the cancel test thereby also shows
    // that text typed before a cancel is not stored.
    address = typedAddress;
    description = typedDescription;
    return confirm;
  }
  bool confirm = true;
  std::string typedAddress = "http://example.org/";
  std::string typedDescription = "A door";
  int asked = 0;
};

class GroupsTest : public DispatchFixture {
 protected:
  // A result of 1 does not prove a change: define and explode with nothing selected return 1 as
  // well. Tests that care must also compare the tables.
  int Run(std::uint16_t command) { return doc.DispatchCommand(command, 0); }
  // Returns the header's index. The header gets one blank point per row and the rows follow it
  // directly, so row i is entity header + 1 + i; AddGrid(100, 3) puts rows at y 100, 110 and 120.
  std::int32_t AddGrid(double y, int rows) {
    const std::int32_t header = Add(kEntGridHeader, std::vector<PointRecord>(static_cast<std::size_t>(rows)));
    for (int i = 0; i < rows; ++i) Add(kEntGridRow, {Pt(0, y + 10.0 * i), Pt(10, y + 10.0 * i)});
    return header;
  }
  // Masks the higher bits away so that ids compare cleanly; ExpectNoWorkingState looks at those
  // bits separately.
  int Group(std::int32_t e) const { return doc.GetEntityGroup(e) & kGroupIdBits; }
  // Reads the flags and not the selection list, in table order, so an expected list must be in
  // ascending order.
  std::vector<std::int32_t> Selected() const {
    std::vector<std::int32_t> out;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (doc.GetEntityFlags(e) & kMarkSelected) out.push_back(e);
    return out;
  }
  // No working mark left on any entity, no working solid marker.
  void ExpectNoWorkingState() const {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      EXPECT_EQ(doc.GetEntityFlags(e) & ~(kMarkSelected | kMarkPrevSelected), 0) << e;
      // Zero means no solid and positive values are ids; a negative value here is a working marker
      // that was not taken away.
      EXPECT_GE(doc.GetEntitySolid(e), 0) << e;
      EXPECT_EQ(doc.GetEntityGroup(e) & ~kGroupIdBits, 0) << e;
    }
  }
};

class DefineCountTest : public GroupsTest, public ::testing::WithParamInterface<std::int32_t> {};

// 200 selected are walked in the list, 201 in the table: every selected
// entity gets the one new id, nothing else does; one Undo takes it back.
TEST_P(DefineCountTest, GroupAndSolidGoToExactlyTheSelection) {
  const std::int32_t selected = GetParam();
  for (const std::uint16_t command : {kCmdGroupDefine, kCmdSolidDefine}) {
    SCOPED_TRACE(command);
    doc.ResetDocument();
    // Twice as many lines as will be selected, of which the even ones are taken: for 200 that is
    // 400 lines with 0, 2, ... 398 selected. Each selected line thus has an unselected neighbour
    // that would show an id given to the wrong entity.
    for (std::int32_t i = 0; i < 2 * selected; ++i) AddLine(i, 0, i, 10);
    doc.ClearUndoHistory();
    for (std::int32_t i = 0; i < 2 * selected; i += 2) doc.SetEntityFlags(i, kMarkSelected);
    // The flags were set directly, so the list has to be rebuilt from them before the command
    // runs.
    doc.RebuildSelectionList();
    const auto before = snapshot::Take(doc);
    ASSERT_EQ(Run(command), 1);
    const bool solid = command == kCmdSolidDefine;
    // Entity 0 is selected in both parameter cases, so its id serves as the one that the other
    // even entities must share.
    const int id = solid ? doc.GetEntitySolid(0) : Group(0);
    EXPECT_GT(id, 0);
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      EXPECT_EQ(solid ? doc.GetEntitySolid(e) : Group(e), e % 2 == 0 ? id : 0) << e;
    ExpectNoWorkingState();
    ASSERT_EQ(Run(kCmdUndo), 1);
    EXPECT_EQ(snapshot::Take(doc).content, before.content);
  }
}

INSTANTIATE_TEST_SUITE_P(ListAndTable, DefineCountTest, ::testing::Values(kListedSelectionMax, kListedSelectionMax + 1));

TEST_F(GroupsTest, SolidDefineGivesAGridsRowsTheIdAndNamesTheSolid) {
  // Stands just before the header in the table and must stay without an id, which shows that the
  // solid spreads to the grid's rows and not to a neighbour.
  const std::int32_t line = AddLine(0, 0, 10, 0);
  const std::int32_t grid = AddGrid(100, 3);
  doc.ClearUndoHistory();
  doc.SetEntityFlags(grid, kMarkSelected);  // the header alone
  doc.RebuildSelectionList();
  const auto before = snapshot::Take(doc);
  ASSERT_EQ(Run(kCmdSolidDefine), 1);
  const std::int16_t solid = doc.GetEntitySolid(grid);
  ASSERT_GT(solid, 0);
  for (std::int32_t row = grid + 1; row <= grid + 3; ++row) EXPECT_EQ(doc.GetEntitySolid(row), solid) << row;
  EXPECT_EQ(doc.GetEntitySolid(line), 0);
  // Names and ids are parallel lists: entry 0 of one belongs to entry 0 of the other. For solid 1
  // they hold "Solid 1" and 1.
  ASSERT_EQ(doc.SolidNames().size(), 1u);
  EXPECT_EQ(doc.SolidNames()[0], "Solid " + std::to_string(solid));
  EXPECT_EQ(doc.SolidNameIds()[0], static_cast<std::uint16_t>(solid));
  EXPECT_TRUE(doc.IsSolidIdUsed(solid));
  ASSERT_EQ(Run(kCmdUndo), 1);
  EXPECT_EQ(snapshot::Take(doc).content, before.content) << "the rows come back without the id";
}

TEST_F(GroupsTest, DefineWithNothingSelectedChangesNothing) {
  AddLine(0, 0, 10, 0);
  doc.ClearUndoHistory();
  const auto before = snapshot::Take(doc);
  // Called directly, the define reports the empty selection with -1; through the dispatch the same
  // case gives 1, so the user is not told of a failure.
  EXPECT_EQ(CHALVCmdExec(&doc).DefineGroup(), -1);
  for (const std::uint16_t command : {kCmdGroupDefine, kCmdSolidDefine, kCmdGroupExplode, kCmdSolidExplode}) {
    EXPECT_EQ(Run(command), 1) << command;
    EXPECT_EQ(snapshot::Take(doc).content, before.content) << command;
  }
  EXPECT_FALSE(doc.IsGroupIdUsed(1));
}

// Exploding from one member takes the group or solid apart whole, the
// members that were not selected too, and leaves nothing selected; other
// groups stay.
TEST_F(GroupsTest, ExplodeFromOneMemberFreesEveryMember) {
  for (const bool solid : {false, true}) {
    SCOPED_TRACE(solid ? "solid" : "group");
    doc.ResetDocument();
    const std::int32_t a = AddLine(0, 0, 10, 0);
    const std::int32_t b = AddLine(0, 10, 10, 10);
    const std::int32_t c = AddLine(0, 20, 10, 20);
    const std::int32_t kept = AddLine(0, 30, 10, 30);
    Select({a, b, c});
    ASSERT_EQ(Run(solid ? kCmdSolidDefine : kCmdGroupDefine), 1);
    // Without this the first three lines would still be selected when the second define runs, and
    // kept could not get an id of its own.
    doc.ClearSelection(0);
    Select({kept});
    ASSERT_EQ(Run(solid ? kCmdSolidDefine : kCmdGroupDefine), 1);
    const int keptId = solid ? doc.GetEntitySolid(kept) : Group(kept);
    const int id = solid ? doc.GetEntitySolid(a) : Group(a);
    doc.ClearSelection(0);
    // Both defines are dropped from the history here, so the Undo at the end can only take back
    // the explode.
    doc.ClearUndoHistory();
    Select({b});
    const auto before = snapshot::Take(doc);

    ASSERT_EQ(Run(solid ? kCmdSolidExplode : kCmdGroupExplode), 1);
    for (std::int32_t e : {a, b, c}) EXPECT_EQ(solid ? doc.GetEntitySolid(e) : Group(e), 0) << e;
    EXPECT_EQ(solid ? doc.GetEntitySolid(kept) : Group(kept), keptId);
    // Once the last member has lost the id, it no longer counts as used.
    EXPECT_EQ(solid ? doc.IsSolidIdUsed(id) : doc.IsGroupIdUsed(id), 0);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(doc.Handles().count, 0);

    ASSERT_EQ(Run(kCmdUndo), 1);
    EXPECT_EQ(snapshot::Take(doc).content, before.content);
  }
}

// ---- Selection Explode and Vector Convert -------------------------------------------------

TEST_F(GroupsTest, SelectionExplodeOfPlainLinesChangesNothingAndKeepsTheSelection) {
  const std::int32_t a = AddLine(0, 0, 10, 0);
  const std::int32_t b = AddLine(0, 10, 10, 10);
  doc.ClearUndoHistory();
  Select({a, b});
  const auto before = snapshot::Take(doc);
  for (const std::uint16_t command : {kCmdSelectionExplode, kCmdVectorConvert}) {
    ASSERT_EQ(Run(command), 1) << command;
    EXPECT_EQ(snapshot::Take(doc).content, before.content) << command;
    EXPECT_EQ(Selected(), (std::vector<std::int32_t>{a, b})) << command;
  }
}

// A selected circle becomes a polyline in the circle's colour, which joins
// the selection; the unselected circle and the line stay; one Undo gives
// the tables back.
TEST_F(GroupsTest, VectorConvertReplacesSelectedCurvesByTheirSelectedVectors) {
  const std::int32_t line = AddLine(0, 0, 100, 0);
  const std::int32_t circle = Add(kEntCircleArc, {Pt(300, 0), Pt(340, 0), Pt(340, 0)});
  const std::int32_t otherCircle = Add(kEntCircleArc, {Pt(600, 0), Pt(640, 0), Pt(640, 0)});
  // A colour set by hand, so that a polyline drawn in some default colour would fail the
  // comparison below.
  const std::int32_t color = 0x02112233;
  doc.SetEntityColor(circle, color);
  doc.ClearUndoHistory();
  Select({line, circle});
  const auto before = snapshot::Take(doc);

  ASSERT_EQ(Run(kCmdVectorConvert), 1);
  // The table goes from line, circle, other circle to line, other circle, polyline: removing
  // entity 1 moves entity 2 down, and the new vector is added at the end as entity 2.
  ASSERT_EQ(doc.GetEntityCount(), 3) << "the circle became one polyline";
  EXPECT_EQ(doc.GetEntityType(0), kEntVector);
  EXPECT_EQ(doc.GetEntityType(1), kEntCircleArc) << "the unselected circle moved down into the gap";
  for (std::int32_t e = 2; e < doc.GetEntityCount(); ++e) {
    EXPECT_EQ(doc.GetEntityType(e), kEntVector) << e;
    EXPECT_EQ(doc.GetEntityColor(e), color) << e;
    EXPECT_TRUE(doc.GetEntityFlags(e) & kMarkSelected) << e;
  }
  EXPECT_TRUE(doc.GetEntityFlags(0) & kMarkSelected) << "the line stays selected";
  EXPECT_FALSE(doc.GetEntityFlags(1) & kMarkSelected);
  // Everything but the unselected circle, here 2 of 3. This checks the selection list, which must
  // agree with the flags tested above.
  EXPECT_EQ(doc.GetSelectionListCount(), doc.GetEntityCount() - 1);
  ExpectNoWorkingState();
  (void)otherCircle;

  ASSERT_EQ(Run(kCmdUndo), 1);
  EXPECT_EQ(snapshot::Take(doc).content, before.content);
}

// ---- Text Convert ----------------------------------------------------------------------------

// A 2-D text (13) of width 30, height 10 at 30 degrees becomes a text in
// its own plane across the view's dominant axis through its first point;
// converted back it has its size and angle again.
TEST_F(GroupsTest, TextConvertLaysTheTextAcrossTheViewAxisAndBack) {
  constexpr double kAngle = 30.0;
  const double a = kAngle * 3.1415926535898 / 180.0;
  // u and v are the coordinate indices (0 x, 1 y, 2 z) that span the text's plane for this view;
  // the index left over is the view's dominant axis.
  struct AxisCase {
    const char* name;
    double normal[3];
    int u;
    int v;
  };
  const AxisCase cases[] = {{"view along z", {0, 0, 1}, 0, 1}, {"view along x", {1, 0, 0}, 1, 2}};
  for (const AxisCase& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    for (int i = 0; i < 3; ++i) view.currentView.viewNormal[i] = c.normal[i];
    const std::int32_t text = Add(kEntText2D, {Pt(5, 6, 7), Pt(35, 6, 7), Pt(5, 16, 7), Pt(35, 16, 7)}, "T");
    // For a 2-D text this field carries the angle in degrees, as the check after converting back
    // shows.
    doc.SetEntityLineScale(text, static_cast<float>(kAngle));
    // Not zero, so that the reset to 0 by the conversion can be seen.
    doc.SetEntityLineType(text, 2);
    doc.ClearUndoHistory();
    Select({text});
    const auto before = snapshot::Take(doc);

    ASSERT_EQ(Run(kCmdTextConvert), 1);
    ASSERT_EQ(doc.GetEntityType(text), kEntText3D);
    EXPECT_EQ(doc.GetEntityLineType(text), 0);
    const std::vector<PointRecord> p = PointsOf(text);
    ASSERT_EQ(p.size(), 4u);
    auto coord = [](const PointRecord& q, int i) { return i == 0 ? q.x : i == 1 ? q.y : q.z; };
    // The three indices add up to 3, so this gives the remaining one: 3 - 0 - 1 = 2 for the view
    // along z, 3 - 1 - 2 = 0 along x.
    const int across = 3 - c.u - c.v;
    const double origin[3] = {5, 6, 7};
    // Offsets from the first point: the width turned by 30 degrees, the height turned likewise,
    // and their sum. In numbers about (25.98, 15), (-5, 8.66) and (20.98, 23.66).
    const double want[4][2] = {{0, 0},
                               {30 * std::cos(a), 30 * std::sin(a)},
                               {-10 * std::sin(a), 10 * std::cos(a)},
                               {30 * std::cos(a) - 10 * std::sin(a), 30 * std::sin(a) + 10 * std::cos(a)}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(coord(p[i], c.u) - origin[c.u], want[i][0], 1e-9) << i;
      EXPECT_NEAR(coord(p[i], c.v) - origin[c.v], want[i][1], 1e-9) << i;
      EXPECT_NEAR(coord(p[i], across), origin[across], 1e-9) << i;
    }

    // Back to a 2-D text: the angle is measured in the plane's own frame,
    // which for the XY plane is the drawing's.
    ASSERT_EQ(Run(kCmdTextConvert), 1);
    ASSERT_EQ(doc.GetEntityType(text), kEntText2D);
    if (c.u == 0) {
      EXPECT_NEAR(doc.GetEntityLineScale(text), kAngle, 1e-4);
    }

    // Each conversion is a step of its own, so it takes two Undos to reach the first text again.
    ASSERT_EQ(Run(kCmdUndo), 1);
    ASSERT_EQ(Run(kCmdUndo), 1);
    EXPECT_EQ(snapshot::Take(doc).content, before.content);
  }
  // The last case leaves the view looking along x; this turns it back to z.
  for (int i = 0; i < 3; ++i) view.currentView.viewNormal[i] = i == 2 ? 1.0 : 0.0;
}

TEST_F(GroupsTest, TextConvertLeavesOtherKindsAlone) {
  const std::int32_t line = AddLine(0, 0, 10, 0);
  // Has a string and the same four-point layout as a text, so only its type keeps it from being
  // converted.
  const std::int32_t attribute = Add(kEntAttribute, {Pt(0, 20), Pt(30, 20), Pt(0, 30), Pt(30, 30)}, "A");
  doc.ClearUndoHistory();
  Select({line, attribute});
  const auto before = snapshot::Take(doc);
  ASSERT_EQ(Run(kCmdTextConvert), 1);
  EXPECT_EQ(snapshot::Take(doc).content, before.content);
}

// ---- VRML anchors ------------------------------------------------------------------------

TEST_F(GroupsTest, VrmlAnchorGroupsTheSelectionOnOkOnly) {
  AnchorAnswers answers;
  // Declared after answers and so destroyed before it; the dialogs outlive the scope that uses
  // them.
  EditResultDialogsScope scope(answers);
  const std::int32_t a = AddLine(0, 0, 10, 0);
  const std::int32_t b = AddLine(0, 10, 10, 10);
  doc.ClearUndoHistory();
  Select({a, b});
  const auto before = snapshot::Take(doc);

  answers.confirm = false;
  // A cancel gives 0, as a failure would, but must bring up no message box and leave no anchor
  // record.
  EXPECT_EQ(Run(kCmdVrmlAnchor), 0);
  EXPECT_EQ(answers.asked, 1);
  EXPECT_TRUE(doc.m_vrmlAnchors.empty());
  EXPECT_EQ(snapshot::Take(doc).marked, before.marked);
  EXPECT_EQ(FailureBoxes(), 0) << "a cancel is no failure to report";

  answers.confirm = true;
  ASSERT_EQ(Run(kCmdVrmlAnchor), 1);
  ASSERT_EQ(doc.m_vrmlAnchors.size(), 1u);
  const CHALVDoc::VrmlAnchorRecord& anchor = doc.m_vrmlAnchors[0];
  EXPECT_EQ(anchor.address, answers.typedAddress);
  EXPECT_EQ(anchor.description, answers.typedDescription);
  EXPECT_EQ(anchor.flag, 0);
  EXPECT_GT(anchor.group, 0);
  // The anchor holds no entity list: it is tied to its entities by the group id that they share
  // with it.
  EXPECT_EQ(Group(a), anchor.group);
  EXPECT_EQ(Group(b), anchor.group);

  // With nothing selected the anchor is kept, for no entity.
  doc.ClearSelection(0);
  ASSERT_EQ(Run(kCmdVrmlAnchor), 1);
  ASSERT_EQ(doc.m_vrmlAnchors.size(), 2u);
  EXPECT_EQ(doc.m_vrmlAnchors[1].group, -1);
}

}  // namespace
}  // namespace dispatchtest
