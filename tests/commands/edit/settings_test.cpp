// Apply settings to the selection (12500 to 12507, 10464) and take
// settings from a picked entity, through the dispatch.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "commands/edit/tablesnapshot.h"
#include "document/dispatchfixture.h"

namespace dispatchtest {
namespace {

// Drives the apply and take commands through the document's dispatch and reads the results back
// from entity records, points and settings. An apply test adds entities, selects some, then
// changes the current settings so that a written value stands out from what the entities were made
// with. A take test goes the other way: it hands over a pick point and checks which settings
// followed the entity found there. Current settings are split between the application object and
// the document, so several checks look at both. Table snapshots taken before a command show that
// Undo, or a command with nothing to do, leaves the tables as they were.
constexpr std::uint16_t kCmdApplyFill = 12500;
constexpr std::uint16_t kCmdApplyThickness = 12501;
constexpr std::uint16_t kCmdApplyLineType = 12502;
constexpr std::uint16_t kCmdApplyColor = 12503;
constexpr std::uint16_t kCmdApplyMaterial = 12504;
constexpr std::uint16_t kCmdApplyArrowSize = 12505;
constexpr std::uint16_t kCmdApplyTextSize = 12506;
constexpr std::uint16_t kCmdApplyLayer = 12507;
constexpr std::uint16_t kCmdApplyLineStyle = 10464;
constexpr std::uint16_t kCmdSameColorAs = 10338;
constexpr std::uint16_t kCmdSameMaterialAs = 10339;
constexpr std::uint16_t kCmdTakeDimArrow = 10450;
constexpr std::uint16_t kCmdTakePointMark = 10458;
constexpr std::uint16_t kCmdTakeLineStyle = 10465;
constexpr std::uint16_t kCmdTakeCircleRadius = 10475;
constexpr std::uint16_t kCmdTakeTextStyle = 10490;
constexpr std::uint16_t kCmdUndo = 57643;
// LineStyleCountTest runs with this count and with one more, so it must equal the capacity of the
// selection list or the two runs no longer fall on either side of it.
constexpr std::int32_t kListedSelectionMax = 200;

// These must differ from the values the entities are made with: the tests detect a write by a
// changed record, and writing an equal value would look like no write. The floats are whole
// numbers, so exact comparison after storing is sound.
constexpr std::int32_t kOtherColor = 0x02010203;
constexpr int kOtherLayer = 7;
constexpr std::uint16_t kOtherMaterial = 3;
constexpr std::uint8_t kOtherLineType = 4;
constexpr float kOtherThickness = 9.0f;
constexpr float kOtherScale = 40.0f;

// A record with the marks that an undo step ages left out.
std::vector<unsigned char> Fields(const CHALVDoc& doc, std::int32_t e) {
  EntityRecord r{};
  doc.GetEntityRecord(e, r);
  r.mark = 0;
  r.undoMark = 0;
  r.prevUndoMark = 0;
  r.redoMark = 0;
  r.prevRedoMark = 0;
  // The whole record is copied as bytes, so a field added to EntityRecord takes part in the
  // comparison without a change here. Only the local copy has its marks zeroed.
  std::vector<unsigned char> bytes(sizeof r);
  std::memcpy(bytes.data(), &r, sizeof r);
  return bytes;
}

// Keeps the command options and colour found after the base set-up, so that a test that builds its
// entities several times can start each round from the same settings.
class SettingsTest : public DispatchFixture {
 protected:
  void SetUp() override {
    // Must come first: the copies below are meant to hold the state that the base set-up leaves.
    DispatchFixture::SetUp();
    madeWith = app().m_cmdOptions;
    madeWithColor = app().m_crCurrentColor;
  }
  // The settings the entities are made with, again.
  void RestoreSettings() {
    // Only the application's settings are put back here; the fill switch, layer and material that
    // ChangeCurrentSettings also alters belong to the document.
    app().m_cmdOptions = madeWith;
    app().m_crCurrentColor = madeWithColor;
    app().m_byLineType = 5;
    app().m_fLineBold = 3.0f;
    app().m_fLineScale = 24.0f;
  }
  CommandOptionValues madeWith;
  std::int32_t madeWithColor = 0;
  int Run(std::uint16_t command) { return doc.DispatchCommand(command, 0); }
  int RunAt(std::uint16_t command, PointRecord at) {
    // The point has to be handed over before the dispatch, because the command runs to its result
    // within that one call.
    Enter(command, {at});
    return doc.DispatchCommand(command, 0);
  }
  // Current settings that differ from what the entities were made with.
  void ChangeCurrentSettings() {
    app().m_crCurrentColor = kOtherColor;
    app().m_byLineType = kOtherLineType;
    app().m_fLineBold = kOtherThickness;
    app().m_fLineScale = kOtherScale;
    // Toggled rather than set, so it differs from the value the entities were just made with,
    // whichever that was.
    doc.m_bFilledWideLine = !doc.m_bFilledWideLine;
    doc.m_nLayer = kOtherLayer;
    doc.m_wMaterial = kOtherMaterial;
  }
  // Corners go origin, end of the width, end of the height, opposite corner. AddText2D(0, 50, 30,
  // 10) gives (0,50), (30,50), (0,60), (30,60), so the height is the distance from the first to
  // the third point.
  std::int32_t AddText2D(double x, double y, double width, double height) {
    return Add(kEntText2D, {Pt(x, y), Pt(x + width, y), Pt(x, y + height), Pt(x + width, y + height)}, "T");
  }
  // A square with sides of 10 whose outline is closed by repeating the first corner, hence five
  // points.
  std::int32_t AddPlane(double x, double y) {
    return Add(kEntPlane, {Pt(x, y), Pt(x + 10, y), Pt(x + 10, y + 10), Pt(x, y + 10), Pt(x, y)});
  }
  void PointsOf(std::int32_t e, std::vector<PointRecord>& out) {
    // GetEntityPoints is given no buffer size, so the vector gets the full work capacity first and
    // is cut to the reported count afterwards.
    out.assign(PointWorkBuffer::kCapacity, PointRecord{});
    std::int32_t n = 0;
    doc.GetEntityPoints(e, out.data(), n);
    out.resize(static_cast<std::size_t>(n));
  }
};

// Which of a selected line, a selected 2-D text, a selected plane and an
// unselected line each apply command changes, and one Undo gives the
// tables back.
struct ApplyCase {
  const char* name;
  std::uint16_t command;
  bool line;
  bool text;
  bool plane;
};

TEST_F(SettingsTest, EachApplyCommandChangesItsKindsOfTheSelectionAndUndoesWhole) {
  // Arrow size and text size are not in the table; they have tests of their own below, which check
  // points and sizes in detail.
  const ApplyCase cases[] = {
      {"fill", kCmdApplyFill, true, false, false},
      {"thickness", kCmdApplyThickness, true, false, false},
      {"line type", kCmdApplyLineType, true, false, false},
      {"colour", kCmdApplyColor, true, true, true},
      {"material", kCmdApplyMaterial, false, false, true},
      {"layer", kCmdApplyLayer, true, true, true},
      {"whole line style", kCmdApplyLineStyle, true, false, false},
  };
  for (const ApplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    RestoreSettings();
    const std::int32_t line = AddLine(0, 0, 100, 0);
    const std::int32_t text = AddText2D(0, 50, 30, 10);
    const std::int32_t plane = AddPlane(200, 0);
    const std::int32_t other = AddLine(0, 100, 100, 100);
    // Drops the additions from the history, so that the Undo below has only the command's own step
    // to take back.
    doc.ClearUndoHistory();
    Select({line, text, plane});
    ChangeCurrentSettings();
    const auto before = snapshot::Take(doc);
    std::vector<std::vector<unsigned char>> fields;
    // Filled in index order. The checks use fields[0] to fields[3] for line, text, plane and
    // other, so the four must be added in that order to an empty document.
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) fields.push_back(Fields(doc, e));

    ASSERT_EQ(Run(c.command), 1);
    // Comparing with the expected flag checks both directions: a record that should change and
    // does not fails, and so does one that changes unasked.
    EXPECT_EQ(Fields(doc, line) != fields[0], c.line);
    EXPECT_EQ(Fields(doc, text) != fields[1], c.text);
    EXPECT_EQ(Fields(doc, plane) != fields[2], c.plane);
    EXPECT_EQ(Fields(doc, other), fields[3]) << "not selected";
    if (c.command == kCmdApplyMaterial) {
      EXPECT_EQ(doc.GetEntityMaterial(plane), kOtherMaterial);
      // The current colour is kOtherColor by now, so a material command that also wrote the colour
      // would be caught here.
      EXPECT_EQ(doc.GetEntityColor(plane), madeWithColor) << "the plane keeps its colour";
    }

    ASSERT_EQ(Run(kCmdUndo), 1);
    EXPECT_EQ(snapshot::Take(doc).content, before.content);
  }
}

class LineStyleCountTest : public SettingsTest, public ::testing::WithParamInterface<std::int32_t> {};

// The selection list holds 200 indexes: 200 selected are walked there, 201
// in the table; either way every selected line takes the style.
TEST_P(LineStyleCountTest, ReachesEverySelectedLine) {
  const std::int32_t selected = GetParam();
  // Twice as many lines as selected, with every even index flagged: for 200 that is 400 lines and
  // the indexes 0, 2 up to 398.
  for (std::int32_t i = 0; i < 2 * selected; ++i) AddLine(i, 0, i, 10);
  for (std::int32_t i = 0; i < 2 * selected; i += 2) doc.SetEntityFlags(i, kMarkSelected);
  // The flags were written straight into the entities, so the list and its count are stale until
  // this call. For 201 the count must still be 201, although the list holds fewer.
  doc.RebuildSelectionList();
  ASSERT_EQ(doc.GetSelectionListCount(), selected);
  ChangeCurrentSettings();
  ASSERT_EQ(Run(kCmdApplyLineStyle), 1);
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    const bool isSelected = e % 2 == 0;
    EXPECT_EQ(doc.GetEntityLineType(e) == kOtherLineType, isSelected) << e;
    EXPECT_EQ(doc.GetEntityThickness(e) == kOtherThickness, isSelected) << e;
    EXPECT_EQ(doc.GetEntityLineScale(e) == kOtherScale, isSelected) << e;
  }
}

INSTANTIATE_TEST_SUITE_P(ListAndTable, LineStyleCountTest,
                         ::testing::Values(kListedSelectionMax, kListedSelectionMax + 1));

TEST_F(SettingsTest, LineStyleWithNothingSelectedFails) {
  AddLine(0, 0, 10, 0);
  doc.ClearUndoHistory();
  const auto before = snapshot::Take(doc);
  // With nothing selected this command returns 0, while 12500 to 12507 return 1 in the same
  // situation, as the next test shows.
  EXPECT_EQ(Run(kCmdApplyLineStyle), 0);
  EXPECT_EQ(snapshot::Take(doc).marked, before.marked);
}

TEST_F(SettingsTest, ApplyFamilyWithNothingSelectedChangesNothing) {
  AddLine(0, 0, 10, 0);
  ChangeCurrentSettings();
  const auto before = snapshot::Take(doc);
  // Relies on the eight command numbers being consecutive; arrow size and text size are covered
  // here too.
  for (std::uint16_t command = kCmdApplyFill; command <= kCmdApplyLayer; ++command) {
    EXPECT_EQ(Run(command), 1) << command;
    EXPECT_EQ(snapshot::Take(doc).content, before.content) << command;
  }
}

// The head's last point lies the arrow size along x from the one before,
// at its own z: a 3-D arrow's head changes in x only.
TEST_F(SettingsTest, ArrowHeadTakesTheSizeAlongXAndKeepsItsDepth) {
  constexpr double kArrowSize = 6.5;
  const std::int32_t arrow = Add(kEntArrow, {Pt(0, 0, 0), Pt(20, 0, 0), Pt(30, 5, 0), Pt(10, 4, 3), Pt(12, 9, 7)});
  Select({arrow});
  app().m_cmdOptions.arrowSize = kArrowSize;
  std::vector<PointRecord> before;
  PointsOf(arrow, before);
  // The checks index last - 1, and with fewer than two points that unsigned index would wrap.
  ASSERT_GE(before.size(), 2u);
  ASSERT_EQ(Run(kCmdApplyArrowSize), 1);
  std::vector<PointRecord> after;
  PointsOf(arrow, after);
  ASSERT_EQ(after.size(), before.size());
  const std::size_t last = after.size() - 1;
  // From (10,4,3) and (12,9,7) the last point becomes (16.5,4,7): x is 10 + 6.5, y comes from the
  // point before, z stays its own.
  EXPECT_DOUBLE_EQ(after[last].x, before[last - 1].x + kArrowSize);
  EXPECT_DOUBLE_EQ(after[last].y, before[last - 1].y);
  EXPECT_DOUBLE_EQ(after[last].z, before[last].z);
  for (std::size_t i = 0; i < last; ++i) EXPECT_TRUE(doctest::Same(after[i], before[i])) << i;
}

// Texts are scaled about their first point to the current height (in
// their own plane for type 3); attributes take it as their size; a type 3
// text whose points span no plane is passed over and the pass goes on.
TEST_F(SettingsTest, TextHeightScalesTextsInTheirPlaneAndPassesOverOneWithoutAPlane) {
  constexpr double kHeight = 20.0;  // twice the texts' 10
  const std::int32_t flat = AddText2D(0, 0, 30, 10);
  // Four points on one line span no plane. It is added before the upright text, so a pass that
  // stopped here would leave that one unscaled.
  const std::int32_t noPlane = Add(kEntText3D, {Pt(0, 50), Pt(10, 50), Pt(20, 50), Pt(30, 50)}, "T");
  // Its height runs along z at a constant y of 100, so scaling in x and y alone would miss it.
  const std::int32_t upright =
      Add(kEntText3D, {Pt(0, 100, 0), Pt(30, 100, 0), Pt(0, 100, 10), Pt(30, 100, 10)}, "T");
  const std::int32_t attribute = Add(kEntAttribute, {Pt(0, 200), Pt(30, 200), Pt(0, 210), Pt(30, 210)}, "A");
  Select({flat, noPlane, upright, attribute});
  app().m_dDefTextSize = kHeight;
  std::vector<PointRecord> noPlaneBefore;
  PointsOf(noPlane, noPlaneBefore);

  ASSERT_EQ(Run(kCmdApplyTextSize), 1);
  std::vector<PointRecord> p;
  PointsOf(flat, p);
  const PointRecord wantFlat[] = {Pt(0, 0), Pt(60, 0), Pt(0, 20), Pt(60, 20)};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(p[i].x, wantFlat[i].x, 1e-9) << i;
    EXPECT_NEAR(p[i].y, wantFlat[i].y, 1e-9) << i;
  }
  PointsOf(noPlane, p);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(doctest::Same(p[i], noPlaneBefore[i])) << i;
  PointsOf(upright, p);
  // Factor 2 about (0,100,0): the width goes from 30 to 60 and the height from 10 to 20. Scaling
  // about the origin would have moved y to 200.
  const PointRecord wantUpright[] = {Pt(0, 100, 0), Pt(60, 100, 0), Pt(0, 100, 20), Pt(60, 100, 20)};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(p[i].x, wantUpright[i].x, 1e-9) << i;
    EXPECT_NEAR(p[i].y, wantUpright[i].y, 1e-9) << i;
    EXPECT_NEAR(p[i].z, wantUpright[i].z, 1e-9) << i;
  }
  EXPECT_FLOAT_EQ(doc.GetEntityLineScale(attribute), static_cast<float>(kHeight));
}

// ---- Take settings --------------------------------------------------------------------------

TEST_F(SettingsTest, TakesEachSettingFromThePickedEntityOfItsKind) {
  const std::int32_t line = AddLine(0, 0, 100, 0);
  doc.SetEntityColor(line, kOtherColor);
  doc.SetEntityMaterial(line, kOtherMaterial);
  doc.SetEntityLineType(line, kOtherLineType);
  doc.SetEntityThickness(line, kOtherThickness);
  doc.SetEntityLineScale(line, kOtherScale);
  // Centre (300,0) and rim point (340,0) give the radius of 40 expected below. The entities lie
  // far apart, so each pick point meets only one.
  Add(kEntCircleArc, {Pt(300, 0), Pt(340, 0), Pt(340, 0)});
  const std::int32_t mark = Add(kEntPointMark, {Pt(0, 200), Pt(0, 200), Pt(12, 200)});
  doc.SetEntityLineType(mark, 3);

  ASSERT_EQ(RunAt(kCmdSameColorAs, Pt(50, 0)), 1);
  EXPECT_EQ(app().m_crCurrentColor, kOtherColor);
  EXPECT_EQ(doc.m_crColor, kOtherColor);

  ASSERT_EQ(RunAt(kCmdSameMaterialAs, Pt(50, 0)), 1);
  EXPECT_EQ(doc.m_wMaterial, kOtherMaterial);
  // The colour comes from the material, not from the line, whose own colour is kOtherColor.
  EXPECT_EQ(app().m_crCurrentColor, doc.GetMaterialColor(kOtherMaterial));

  ASSERT_EQ(RunAt(kCmdTakeLineStyle, Pt(50, 0)), 1);
  EXPECT_EQ(app().m_byLineType, kOtherLineType);
  EXPECT_EQ(app().m_fLineBold, kOtherThickness);
  EXPECT_EQ(app().m_fLineScale, kOtherScale);
  EXPECT_EQ(doc.m_nLineType, kOtherLineType);
  EXPECT_EQ(doc.m_dLineThickness, kOtherThickness);

  ASSERT_EQ(RunAt(kCmdTakeCircleRadius, Pt(340, 0)), 1);
  EXPECT_DOUBLE_EQ(app().m_cmdOptions.circle[kCircleRadiusSlot], 40.0);

  ASSERT_EQ(RunAt(kCmdTakePointMark, Pt(0, 200)), 1);
  EXPECT_EQ(app().m_cmdOptions.pointMarkType, 3);
  EXPECT_DOUBLE_EQ(app().m_cmdOptions.pointMarkSize, 12.0);
  // A kind outside 1 to 4 is not taken; the size still is.
  doc.SetEntityLineType(mark, 7);
  // Moves the mark's third point from 12 to 5 away from its first, so the second take has a new
  // size to bring. The index is the mark's first point plus 2.
  const PointRecord nearer = Pt(0, 205);
  doc.PutPoints(&nearer, 1, doc.GetEntityFirstPoint(mark) + 2, 1);
  ASSERT_EQ(RunAt(kCmdTakePointMark, Pt(0, 200)), 1);
  // Still the 3 of the previous take, since kind 7 is out of range.
  EXPECT_EQ(app().m_cmdOptions.pointMarkType, 3);
  EXPECT_DOUBLE_EQ(app().m_cmdOptions.pointMarkSize, 5.0);

  EXPECT_EQ(FailureBoxes(), 0);
}

TEST_F(SettingsTest, TakingFromTheWrongKindOrFromNothing) {
  AddLine(0, 0, 100, 0);
  // With lines at y 0 and y 300, the pick at (50,150) is 150 away from both.
  AddLine(0, 300, 100, 300);
  const double radius = app().m_cmdOptions.circle[kCircleRadiusSlot];
  doc.ClearUndoHistory();
  const auto before = snapshot::Take(doc);
  EXPECT_EQ(RunAt(kCmdTakeCircleRadius, Pt(50, 0)), 1) << "a line is no circle: nothing taken, no failure";
  EXPECT_EQ(app().m_cmdOptions.circle[kCircleRadiusSlot], radius);
  EXPECT_EQ(RunAt(kCmdTakeDimArrow, Pt(50, 0)), 0) << "a line is no dimension";
  EXPECT_EQ(RunAt(kCmdTakePointMark, Pt(50, 0)), 0) << "near a line but no point mark";
  EXPECT_EQ(RunAt(kCmdSameColorAs, Pt(50, 150)), 0) << "nothing within the aperture";
  // One snapshot covers all four commands above, so a change by any of them shows here.
  EXPECT_EQ(snapshot::Take(doc).marked, before.marked);
}

// A text gives its height (first to third point, stored units), its
// direction and its font; a line gives none of them.
TEST_F(SettingsTest, TextStyleComesOnlyFromTextsAndAttributes) {
  constexpr double kStartHeight = 5.0;
  const std::int32_t text = AddText2D(0, 0, 60, 16);
  doc.SetEntityLineType(text, 2);
  AddLine(0, 100, 100, 100);
  app().m_dDefTextSize = kStartHeight;
  app().m_nDefTextAlign = 0;

  // The line is picked first, while the start values are still in place; after the text has been
  // taken they would be gone. The command returns 1 although it takes nothing.
  ASSERT_EQ(RunAt(kCmdTakeTextStyle, Pt(50, 100)), 1);
  EXPECT_EQ(app().m_dDefTextSize, kStartHeight);
  EXPECT_EQ(app().m_nDefTextAlign, 0);

  // Halfway up the text's left edge, which runs from (0,0) to (0,16).
  ASSERT_EQ(RunAt(kCmdTakeTextStyle, Pt(0, 8)), 1);
  EXPECT_DOUBLE_EQ(app().m_dDefTextSize, 16.0);
  EXPECT_DOUBLE_EQ(doc.m_dTextSize, 16.0);
  // The direction is read from the text's line type, set to 2 above.
  EXPECT_EQ(app().m_nDefTextAlign, 2);
}

}  // namespace
}  // namespace dispatchtest
