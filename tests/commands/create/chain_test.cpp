// The chain collector through its commands (Combine Lines, Make Plane) and
// through direct calls: which chains it finds and joins, what it deletes,
// what it refuses, and the undo step it leaves.

#include "commands/create/chain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "createfixture.h"
#include "document/undostore.h"

namespace {

using createtest::Pt;
using createtest::SameXYZ;

constexpr std::uint16_t kCombineLines = 10302;
constexpr std::uint16_t kMakePlane = 10314;
constexpr std::uint16_t kUndo = 57643;
// BoxesSaying looks for these two texts anywhere inside a box's message, so other words around
// them do not matter.
const std::string kAlreadySingleLine = "The selected object is already a single line";
const std::string kAlreadyPlane = "The selected object is already a plane";

// A refused or ineffective command is checked by comparing the table before and after it, through
// Shapes or Take, and by NoWorkingMarks, since a bit left on an entity would not show in its type
// or points.
class ChainTest : public createtest::CreateFixture {
 protected:
  std::int32_t AddPolyline(std::vector<PointRecord> pts) { return Add(kEntVector, std::move(pts)); }
  // The flags and the selection list are kept separately, so the list has to be rebuilt after the
  // flags are set.
  void SelectAll() {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) doc.SetEntityFlags(e, kMarkSelected);
    doc.RebuildSelectionList();
  }
  // Runs the command on the drawing as it was opened: what the test drew
  // is saved with it (undo mark -1), so only the command's own step can
  // be undone.
  int Run(std::uint16_t id) {
    // Only marks of 0 are changed. A mark that a test has set, or that an earlier command left,
    // survives, and so Run(kUndo) can follow another Run and still find that command's step.
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (GetUndoMark(doc, e) == 0) SetUndoMark(doc, e, -1);
    // No points are entered, so the command has only the selection to work on.
    Enter(id, {});
    return doc.DispatchCommand(id, 0);
  }
  // The entities' types and points, in table order.
  std::vector<std::string> Shapes() const {
    // Each entity becomes one string: the type number, then x,y pairs with the six decimals of
    // std::to_string. A line from (0, 0) to (10, 0) reads "1: 0.000000,0.000000
    // 10.000000,0.000000". Heights are left out, so two shapes that differ only in z compare equal
    // here.
    std::vector<std::string> all;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      std::string s = std::to_string(doc.GetEntityType(e)) + ":";
      for (const PointRecord& p : PointsOf(e)) s += " " + std::to_string(p.x) + "," + std::to_string(p.y);
      all.push_back(s);
    }
    return all;
  }
  bool NoWorkingMarks() const {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (doc.GetEntityFlags(e) & (kChainCandidate | kMarkWork)) return false;
    return true;
  }
  // A box counts once however often the text occurs in it, because the comparison adds 0 or 1.
  int BoxesSaying(const std::string& text) const {
    int n = 0;
    for (const auto& box : boxes.boxes) n += box.text.find(text) != std::string::npos;
    return n;
  }
};

// ---- What Combine Lines joins ------------------------------------------------------------

TEST_F(ChainTest, CombineLinesJoinsWhatMeetsAndLeavesTheRest) {
  struct Case {
    const char* what;
    std::vector<std::vector<PointRecord>> lines;
    // The shapes after the command, in table order (the untouched first).
    std::vector<std::string> shapes;
    // How often the user is told that lines did not meet; this notice is counted apart from the
    // failure boxes.
    int unmatchedTold;
  };
  // In the first case the ends lie about 0.036 apart (0.03 across, 0.02 up): (10, 0) stays and
  // (10.03, 0.02) is dropped, so four points become three. In the second the first line ends up in
  // the middle of the chain and is itself reversed, the result running from x = 30 down to 0.
  // Joined entities are added at the end of the table, which is why an untouched line comes first.
  const Case cases[] = {
      {"ends within the meeting distance: the second line's joining point goes",
       {{Pt(0, 0), Pt(10, 0)}, {Pt(10.03, 0.02), Pt(20, 0)}},
       {"1: 0.000000,0.000000 10.000000,0.000000 20.000000,0.000000"},
       0},
      {"members in alternating directions are turned the right way",
       {{Pt(10, 0), Pt(20, 0)}, {Pt(10, 0), Pt(0, 0)}, {Pt(30, 0), Pt(20, 0)}},
       {"1: 30.000000,0.000000 20.000000,0.000000 10.000000,0.000000 0.000000,0.000000"},
       0},
      {"two separate chains become two entities",
       {{Pt(0, 0), Pt(10, 0)}, {Pt(0, 50), Pt(10, 50)}, {Pt(10, 0), Pt(10, 10)}, {Pt(10, 50), Pt(10, 60)}},
       {"1: 0.000000,0.000000 10.000000,0.000000 10.000000,10.000000",
        "1: 0.000000,50.000000 10.000000,50.000000 10.000000,60.000000"},
       0},
      {"a line that touches none stays as it is",
       {{Pt(0, 0), Pt(10, 0)}, {Pt(100, 100), Pt(110, 100)}, {Pt(10, 0), Pt(20, 5)}},
       {"1: 100.000000,100.000000 110.000000,100.000000",
        "1: 0.000000,0.000000 10.000000,0.000000 20.000000,5.000000"},
       0},
      {"no two lines meet: the user is told and nothing changes",
       {{Pt(0, 0), Pt(10, 0)}, {Pt(0, 20), Pt(10, 20)}},
       {"1: 0.000000,0.000000 10.000000,0.000000", "1: 0.000000,20.000000 10.000000,20.000000"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp is called again for each case so that it starts from an empty drawing; without it the
    // shapes of the case before would still be in the table.
    SetUp();
    questions.unmatchedTold = 0;
    for (const auto& line : c.lines) AddPolyline(line);
    SelectAll();
    // The result is 1 even where no two lines meet: that case ends with a notice and not as a
    // failed command.
    EXPECT_EQ(Run(kCombineLines), 1);
    EXPECT_EQ(Shapes(), c.shapes);
    EXPECT_EQ(questions.unmatchedTold, c.unmatchedTold);
    EXPECT_EQ(FailureBoxes(), 0);
    EXPECT_TRUE(NoWorkingMarks());
  }
}

// Only the first line gets values of its own, so finding them on the joined entity shows that they
// were not taken from the second line.
TEST_F(ChainTest, JoinedEntityTakesTheFirstCandidatesLookAndStaysSelected) {
  const std::int32_t first = AddLine(0, 0, 10, 0);
  AddLine(10, 0, 20, 0);
  EntityRecord r{};
  doc.GetEntityRecord(first, r);
  r.color = 0x02000077;
  r.layer = 7;
  r.group = 5;
  r.material = 3;
  r.smooth = 1;
  doc.PutEntityRecord(first, r);
  SelectAll();
  ASSERT_EQ(Run(kCombineLines), 1);
  ASSERT_EQ(doc.GetEntityCount(), 1);
  EntityRecord joined{};
  doc.GetEntityRecord(0, joined);
  EXPECT_EQ(joined.color, 0x02000077);
  EXPECT_EQ(joined.layer, 7);
  EXPECT_EQ(joined.group, 5);
  EXPECT_EQ(joined.material, 3);
  EXPECT_EQ(joined.smooth, 1);
  // The whole mark is compared, not just the selected bit, so a working bit left on the new entity
  // would fail here too.
  EXPECT_EQ(joined.mark, kMarkSelected);
  EXPECT_EQ(doc.GetSelectionListCount(), 1);
}

TEST_F(ChainTest, CombineLinesRefusesASingleLineAndChangesNothing) {
  AddLine(0, 0, 10, 0);
  AddLine(50, 50, 60, 60);
  // Only the first of the two lines is selected. The second must not be drawn in to make up a
  // chain.
  doc.SetEntityFlags(0, kMarkSelected);
  doc.RebuildSelectionList();
  const std::vector<std::string> before = Take();
  // One selected line is a failure with result 0, unlike several lines that do not meet, which
  // give 1.
  EXPECT_EQ(Run(kCombineLines), 0);
  EXPECT_EQ(Take(), before);
  EXPECT_EQ(FailureBoxes(), 1);
  EXPECT_EQ(BoxesSaying(kAlreadySingleLine), 1);
  EXPECT_TRUE(NoWorkingMarks());
}

// Combine Lines' undo step is the dispatch's (it holds the selection
// already), Make Plane's the chain's own: either way one undo gives back
// each source line once, and the line not selected stays.
TEST_F(ChainTest, OneUndoGivesBackTheSourcesOnce) {
  for (const std::uint16_t id : {kCombineLines, kMakePlane}) {
    SCOPED_TRACE(id);
    SetUp();
    AddLine(0, 0, 10, 0);
    AddLine(10, 0, 10, 10);
    AddLine(0, 30, 5, 30);
    doc.SetEntityFlags(0, kMarkSelected);
    doc.SetEntityFlags(1, kMarkSelected);
    doc.RebuildSelectionList();
    const std::vector<std::string> before = Take();
    ASSERT_EQ(Run(id), 1);
    // Two sources out of three lines are replaced by one entity, which leaves it and the
    // unselected line.
    ASSERT_EQ(doc.GetEntityCount(), 2);
    ASSERT_EQ(Run(kUndo), 1);
    EXPECT_EQ(Take(), before);
  }
}

// ---- Make Plane ---------------------------------------------------------------------------------

TEST_F(ChainTest, MakePlaneClosesTheChainAndTurnsACircleIntoAPlane) {
  struct Case {
    const char* what;
    std::vector<std::pair<unsigned, std::vector<PointRecord>>> entities;
    // The closing point, a repeat of the first, is counted as well.
    std::size_t planePoints;
  };
  // The two open lines give three different points plus the closing one, so 4. In the second case
  // the last point is about 0.022 from the first and takes the part of the closing point, so no
  // fifth is added. The circle gives 36 steps round and the closing point, 37.
  const Case cases[] = {
      {"open lines: the last point is joined back to the first",
       {{kEntVector, {Pt(0, 0), Pt(10, 0)}}, {kEntVector, {Pt(10, 0), Pt(10, 10)}}},
       4},
      {"ends that close within the meeting distance close exactly",
       {{kEntVector, {Pt(0, 0), Pt(10, 0), Pt(10, 10)}}, {kEntVector, {Pt(10, 10), Pt(0.02, 0.01)}}},
       4},
      {"a circle alone", {{kEntCircleArc, {Pt(0, 0), Pt(10, 0)}}}, 37},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    for (const auto& [type, pts] : c.entities) Add(type, pts);
    SelectAll();
    EXPECT_EQ(Run(kMakePlane), 1);
    ASSERT_EQ(doc.GetEntityCount(), 1);
    EXPECT_EQ(doc.GetEntityType(0), kEntPlane);
    const std::vector<PointRecord> pts = PointsOf(0);
    EXPECT_EQ(pts.size(), c.planePoints);
    ASSERT_FALSE(pts.empty());
    EXPECT_TRUE(SameXYZ(pts.front(), pts.back()));
    EXPECT_EQ(questions.unmatchedTold, 0);
  }
}

// The second line runs back over the first, so the chain is (0, 0), (10, 0), (0, 0): it is closed
// but encloses no area. The command still returns 1 and the sources stay.
TEST_F(ChainTest, MakePlaneOverThreeCollinearPointsBuildsNothing) {
  AddLine(0, 0, 10, 0);
  AddLine(10, 0, 0, 0);
  SelectAll();
  const std::vector<std::string> before = Shapes();
  EXPECT_EQ(Run(kMakePlane), 1);
  EXPECT_EQ(Shapes(), before);
  EXPECT_TRUE(NoWorkingMarks());
}

TEST_F(ChainTest, MakePlaneOnASelectedPlaneOnlySaysSo) {
  Add(kEntPlane, {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 0)});
  AddLine(0, 0, 10, 0);
  SelectAll();
  const std::vector<std::string> before = Take();
  // A plane in the selection ends the command with a message and result 1, even though a line is
  // selected with it; Combine Lines on a single line returns 0 instead.
  EXPECT_EQ(Run(kMakePlane), 1);
  EXPECT_EQ(Take(), before);
  EXPECT_EQ(BoxesSaying(kAlreadyPlane), 1);
  EXPECT_EQ(FailureBoxes(), 0);
}

TEST_F(ChainTest, NonPlanarChainFollowsTheAnswerToMakePlane) {
  struct Case {
    MakePlaneAnswer answer;
    bool built;
  };
  for (const Case c : {Case{MakePlaneAnswer::kFlat, true}, Case{MakePlaneAnswer::kContinue, true},
                       Case{MakePlaneAnswer::kCancel, false}}) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    SetUp();
    questions.makePlaneAnswer = c.answer;
    questions.makePlaneAsked = 0;
    // The first three corners lie in z = 0 and the fourth is 7 above it, so the four cannot share
    // a plane and the question has to be asked.
    AddPolyline({Pt(0, 0, 0), Pt(10, 0, 0), Pt(10, 10, 0)});
    AddPolyline({Pt(10, 10, 0), Pt(0, 10, 7), Pt(0, 0, 0)});
    SelectAll();
    // Cancelling is not a failure, so the result is 1 for all three answers.
    EXPECT_EQ(Run(kMakePlane), 1);
    EXPECT_EQ(questions.makePlaneAsked, 1);
    if (!c.built) {
      EXPECT_EQ(doc.GetEntityCount(), 2) << "the sources stay";
      EXPECT_TRUE(NoWorkingMarks());
      continue;
    }
    ASSERT_EQ(doc.GetEntityCount(), 1);
    std::vector<PointRecord> pts = PointsOf(0);
    // Four corners and the closing point.
    ASSERT_EQ(pts.size(), 5u);
    // Flattening must give a planar polygon, while continuing must keep the raised corner out of
    // the plane.
    EXPECT_EQ(IsPolygonPlanar(pts.data(), 5, 1) != 0, c.answer == MakePlaneAnswer::kFlat);
  }
}

// ---- The limits --------------------------------------------------------------------------------

TEST_F(ChainTest, CandidatesBeyondTheArraysFailCleanly) {
  // Lines end to end: 1200 join into one polyline, 1201 are refused.
  for (const std::int32_t lines : {CHALVChain::kMaxCandidates, CHALVChain::kMaxCandidates + 1}) {
    SCOPED_TRACE(lines);
    SetUp();
    boxes.boxes.clear();
    // Each line starts where the one before ends, so n lines have n + 1 different points: 1200
    // lines join into 1201 points.
    for (std::int32_t i = 0; i < lines; ++i) AddLine(i, 0, i + 1, 0);
    SelectAll();
    const std::vector<std::string> before = Take();
    const int result = Run(kCombineLines);
    if (lines == CHALVChain::kMaxCandidates) {
      EXPECT_EQ(result, 1);
      ASSERT_EQ(doc.GetEntityCount(), 1);
      EXPECT_EQ(PointsOf(0).size(), static_cast<std::size_t>(lines + 1));
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(Take(), before);
      EXPECT_EQ(FailureBoxes(), 1);
      EXPECT_TRUE(NoWorkingMarks());
    }
  }
}

// Make Plane saves its own step only once it has its candidates: refused
// before that, it leaves the previous command's step alone.
TEST_F(ChainTest, RefusedMakePlaneKeepsThePreviousStep) {
  // The <= makes one line more than the limit, which is enough for the refusal.
  for (std::int32_t i = 0; i <= CHALVChain::kMaxCandidates; ++i) AddLine(i, 0, i + 1, 0);
  SelectAll();
  // Drawn after SelectAll, so this line is not among the candidates.
  const std::int32_t previous = AddLine(0, 40, 10, 40);
  SetUndoMark(doc, previous, 1);  // made by the latest command
  const std::vector<std::string> before = Take();
  boxes.boxes.clear();
  EXPECT_EQ(Run(kMakePlane), 0);
  EXPECT_EQ(Take(), before);
  EXPECT_EQ(FailureBoxes(), 1);
}

// A joined entity holds at most 5000 points: the member that would pass
// them is left unconsumed, neither joined nor deleted.
TEST_F(ChainTest, MembersBeyondTheJoinedPointLimitStayAsTheyWere) {
  constexpr int kRun = 2000;
  for (int piece = 0; piece < 3; ++piece) {
    std::vector<PointRecord> pts;
    // Each piece starts on the last point of the one before: x runs from 0 to 1999, from 1999 to
    // 3998 and from 3998 to 5997. Two pieces share one point and join into 3999; the third would
    // bring the total to 5998, past the limit.
    for (int k = 0; k < kRun; ++k) pts.push_back(Pt(piece * (kRun - 1) + k, 0));
    AddPolyline(pts);
  }
  SelectAll();
  ASSERT_EQ(Run(kCombineLines), 1);
  // The joined sources are deleted and their result is added last, so the third piece moves to
  // index 0 and the joined entity is 1.
  ASSERT_EQ(doc.GetEntityCount(), 2);
  EXPECT_EQ(PointsOf(0).size(), static_cast<std::size_t>(kRun)) << "the third source, untouched";
  EXPECT_EQ(PointsOf(1).size(), static_cast<std::size_t>(2 * kRun - 1)) << "the first two, joined";
  EXPECT_TRUE(NoWorkingMarks());
}

// ---- Direct callers -------------------------------------------------------------------------

TEST_F(ChainTest, CallerKeepingSourcesGetsTheJoinedEntityAndNoDialog) {
  const std::int32_t a = AddLine(0, 0, 10, 0);
  const std::int32_t b = AddLine(10, 0, 20, 0);
  const std::int32_t far = AddLine(90, 90, 95, 95);
  const std::int32_t list[] = {a, b};
  CHALVChain chain(&doc);
  // The call does not go through the dispatch. Only a and b are listed, so the far line takes no
  // part, and with the sources kept the joined entity is the fourth, at index 3.
  ASSERT_EQ(chain.CollectChain(list, 2, kChainKeepSources | kChainEntityList, 0), 1);
  ASSERT_EQ(doc.GetEntityCount(), 4);
  EXPECT_EQ(PointsOf(3).size(), 3u);
  EXPECT_TRUE(NoWorkingMarks());

  // The selection, where nothing meets: still no dialog.
  doc.SetEntityFlags(a, kMarkSelected);
  doc.SetEntityFlags(far, kMarkSelected);
  doc.RebuildSelectionList();
  CHALVChain again(&doc);
  // With no list and without kChainEntityList the run works on the selection. The cast gives the
  // null pointer a type, since CollectChain is called with entity indices and with picked points.
  // Finding nothing to join still counts as success.
  EXPECT_EQ(again.CollectChain(static_cast<const std::int32_t*>(nullptr), 0, kChainKeepSources | kChainInteractive, 0),
            1);
  EXPECT_EQ(doc.GetEntityCount(), 4);
  EXPECT_EQ(questions.unmatchedTold, 0);
}

TEST_F(ChainTest, ListThatNamesNoLineFailsWithItsMessageAndChangesNothing) {
  AddLine(0, 0, 10, 0);
  const std::int32_t mark = Add(kEntPointMark, {Pt(50, 50), Pt(50, 50), Pt(50, 52)});
  const std::vector<std::string> before = Take();
  const std::int32_t entities[] = {0, mark};
  // Cleared before each call, so that the 600 found afterwards comes from that call and not from
  // an earlier one.
  app().m_nExtraMessageId = 0;
  CHALVChain chain(&doc);
  // The list holds a line and a point mark, and the run as a whole fails; the line is left as it
  // was.
  EXPECT_EQ(chain.CollectChain(entities, 2, kChainEntityList, 0), 0);
  EXPECT_EQ(app().m_nExtraMessageId, 600);

  // A picked point on empty paper finds no line either.
  const PointRecord nowhere[] = {Pt(-500, -500)};
  app().m_nExtraMessageId = 0;
  CHALVChain picked(&doc);
  EXPECT_EQ(picked.CollectChain(nowhere, 1, 0, 0), 0);
  EXPECT_EQ(app().m_nExtraMessageId, 600);

  // And without anything to work on, the run does not start.
  CHALVChain empty(&doc);
  // With kChainEntityList an empty list gives 0, in contrast to the empty list without that flag,
  // which falls back on the selection.
  EXPECT_EQ(empty.CollectChain(static_cast<const std::int32_t*>(nullptr), 0, kChainEntityList, 0), 0);
  EXPECT_EQ(Take(), before);
  EXPECT_TRUE(NoWorkingMarks());
}

TEST_F(ChainTest, ChainKeepsItsOwnUndoStep) {
  AddLine(0, 0, 10, 0);
  AddLine(10, 0, 20, 0);
  AddLine(0, 30, 5, 30);
  // Gives the unlisted line the mark of the newest step, so that its ageing to 2 shows that the
  // chain opened a step of its own.
  SetUndoMark(doc, 2, 1);
  const std::vector<std::string> before = Take();
  const std::int32_t list[] = {0, 1};
  CHALVChain chain(&doc);
  // Without kChainKeepSources the two sources are deleted, so the unlisted line moves from index 2
  // to 0 and the joined line becomes 1.
  ASSERT_EQ(chain.CollectChain(list, 2, 0, 0), 1);
  ASSERT_EQ(doc.GetEntityCount(), 2);
  EXPECT_EQ(GetUndoMark(doc, 0), 2) << "the untouched line ages";
  EXPECT_EQ(GetUndoMark(doc, 1), 1) << "the joined line is the newest step";
  EXPECT_EQ(doc.Undo(false), 1);
  EXPECT_EQ(Take(), before);
}

}  // namespace
