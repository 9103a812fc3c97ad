// The style applies of the selection: per template, the ticked attributes
// go into every selected entity of the kind, nothing else changes, one
// undo step holds it all and Undo gives the drawing back.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/styleapply.h"
#include "commands/edit/tablesnapshot.h"
#include "dimtext/hvtext.h"
#include "document/dispatchfixture.h"
#include "ui/infobox/dimensionlists.h"

namespace dispatchtest {
namespace {

// Calls the style apply functions directly on a document with ten selected entities of different
// kinds and one unselected line; only Undo goes through the dispatch. Each call takes a set of
// values with a tick per attribute and returns an outcome that tells whether an undo step was
// saved, how many entities changed or were skipped, and any problem text. The tests compare entity
// contents before and after, so writes to the wrong kind show up as well as missing ones. Lengths
// in the line, arrow, text and dimension values are in drawing units, while the document holds
// them multiplied by the unit.
constexpr std::uint16_t kCmdUndo = 57643;
// Other than 1 on purpose, so that a missing conversion shows: a width of 0.5 must be stored as 5.
constexpr double kUnit = 10.0;
constexpr double kNear = 1e-6;
constexpr int kDimLinearX = 75;  // 'K'
const std::string kDejaVu = FormatFontSuffix(400, 0, 0, 34, "DejaVu Sans");
// The suffix without its leading separator character, the form ApplyTextStyle takes. It must stay
// below kDejaVu, because these constants are initialised in order of definition.
const std::string kFontPart = kDejaVu.substr(1);
const std::string kOtherFontPart = FormatFontSuffix(700, 1, 0, 34, "DejaVu Sans").substr(1);

// A linear settings string (text column 0, centred) with the font part.
std::string LinearDimensionText() {
  std::string s = "+,((((((((((,000050";
  // The "C" is kept out of the preceding literal because it is a hex digit: "\x05C" would be read
  // as one escape.
  return s + "\x05" + "C" + kDejaVu;
}
std::vector<PointRecord> LinearDimensionPoints() {
  // The last two points are the text's anchors, (50,195) and (50,215). They lie 20 apart, which
  // reads as a text size of 2.0 at 10 units.
  return {Pt(0, 0),    Pt(100, 50), Pt(0, 10),  Pt(0, 205),  Pt(100, 60),  Pt(100, 205),
          Pt(35, 200), Pt(0, 200),  Pt(65, 200), Pt(100, 200), Pt(50, 195), Pt(50, 215)};
}

// The entity's record, points and text; marks left out.
std::string Content(const CHALVDoc& doc, std::int32_t e) {
  EntityRecord r{};
  doc.GetEntityRecord(e, r);
  std::string text;
  doc.GetEntityTextCString(e, text);
  std::vector<PointRecord> p(PointWorkBuffer::kCapacity);
  std::int32_t n = 0;
  doc.GetEntityPoints(e, p.data(), n);
  char fields[160];
  // Only the fields printed here, the text and the points count as a change, so a template that
  // writes another field needs it added. %g keeps six significant digits; smaller differences
  // vanish.
  std::snprintf(fields, sizeof fields, "c%d th%g sc%g lt%d f%u m%u '", r.color, r.lineThickness, r.lineScale,
                r.lineType, static_cast<unsigned>(r.filled), static_cast<unsigned>(r.material));
  return fields + text + "'" + snapshot::PointsText(p.data(), n);
}

// Builds one entity for each kind the templates handle and selects them all, with one more line
// left out as a control. The index members are public so that the case table can name them through
// member pointers and the checks can read them.
class StyleApplyTest : public DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    doc.m_dDrawingUnit = kUnit;
    line = AddLine(0, 0, 100, 0);
    arc = Add(kEntCircleArc, {Pt(50, 50), Pt(60, 50), Pt(50, 60)});
    // The last point lies one lower than the one before it, so the test can see the head being
    // levelled when a size is written.
    arrow = Add(kEntArrow, {Pt(0, 100), Pt(50, 100), Pt(52, 101), Pt(70, 100)});
    mark = Add(kEntPointMark, {Pt(200, 0), Pt(200, 0), Pt(220, 0)});
    text2d = Add(kEntText2D, {Pt(0, 300), Pt(40, 300), Pt(0, 320), Pt(40, 320)}, "Hello" + kDejaVu);
    // Its height runs along z, from 5 to 25, so only scaling in the text's own plane gives the
    // right result.
    text3d = Add(kEntText3D, {Pt(0, 400, 5), Pt(40, 400, 5), Pt(0, 400, 25), Pt(40, 400, 25)}, "Hello" + kDejaVu);
    attribute = Add(kEntAttribute, {Pt(100, 300), Pt(120, 300)}, "Tag" + kDejaVu);
    // An attribute's text size is kept in its line scale, not in its points; 30 is 3 drawing
    // units.
    doc.SetEntityLineScale(attribute, 30.0);
    dimension = Add(kDimLinearX, LinearDimensionPoints(), LinearDimensionText());
    // The last two points give the pattern's direction, here along x; the angle case turns it.
    hatch = Add(kEntHatch, {Pt(0, 500), Pt(50, 500), Pt(50, 550), Pt(0, 550), Pt(0, 500), Pt(1, 500)}, "WIN_SOLID");
    plane = Add(kEntPlane, {Pt(300, 0), Pt(310, 0), Pt(310, 10), Pt(300, 10), Pt(300, 0)});
    unselected = AddLine(0, 900, 100, 900);
    doc.ClearUndoHistory();
    // Flags every index below the unselected line, which therefore has to be the last entity
    // added.
    for (std::int32_t e = 0; e < unselected; ++e) doc.SetEntityFlags(e, kMarkSelected);
    // Needed after setting flags directly, since the selection list does not follow them by
    // itself.
    doc.RebuildSelectionList();
  }

  std::vector<std::string> AllContent() const {
    std::vector<std::string> all;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) all.push_back(Content(doc, e));
    return all;
  }
  int Undo() { return doc.DispatchCommand(kCmdUndo, 0); }

 public:
  // The fixture's entities, named by the table below.
  std::int32_t line = 0, arc = 0, arrow = 0, mark = 0, text2d = 0, text3d = 0, attribute = 0, dimension = 0,
               hatch = 0, plane = 0, unselected = 0;
};

// The changed entities are member pointers, not indexes, because the table is built once while the
// loop sets the fixture up anew for each case. The settings tests have a struct of the same name;
// the unnamed namespaces keep the two apart.
struct ApplyCase {
  const char* name;
  std::function<StyleApplyOutcome(CHALVDoc&)> apply;
  // The entities the case changes (by the fixture's members).
  std::vector<std::int32_t StyleApplyTest::*> changes;
  // Checks of the written values.
  std::function<void(const CHALVDoc&, const StyleApplyTest&)> check;
};

TEST_F(StyleApplyTest, EachTemplateWritesItsTickedAttributesIntoItsKindsAndUndoesWhole) {
  // Returns all points of the entity, in the order in which SetUp gave them; the indexes in the
  // checks depend on that order.
  const auto firstPoints = [](const CHALVDoc& d, std::int32_t e) {
    std::vector<PointRecord> p(PointWorkBuffer::kCapacity);
    std::int32_t n = 0;
    d.GetEntityPoints(e, p.data(), n);
    p.resize(static_cast<std::size_t>(n));
    return p;
  };
  const ApplyCase cases[] = {
      {"line type and width",
       [](CHALVDoc& d) {
         // Begins with the values read from the selection, then ticks only type and width. The
         // scale stays unticked and must come out equal to that of the unselected line.
         LineStyleValues v = LineStyleStart(d);
         v.lineType = 4;
         v.width = 0.5;
         v.applyType = v.applyWidth = true;
         return ApplyLineStyle(d, v);
       },
       {&StyleApplyTest::line, &StyleApplyTest::arc},
       [](const CHALVDoc& d, const StyleApplyTest& t) {
         for (std::int32_t e : {t.line, t.arc}) {
           EXPECT_EQ(d.GetEntityLineType(e), 4);
           EXPECT_NEAR(d.GetEntityThickness(e), 0.5 * kUnit, kNear);
           EXPECT_EQ(d.GetEntityLineScale(e), d.GetEntityLineScale(t.unselected)) << "scale unticked";
         }
       }},
      {"arrow kind and size",
       [](CHALVDoc& d) {
         ArrowStyleValues v;
         v.picture = 11;  // no head
         v.size = 2.5;
         v.applyType = v.applySize = true;
         return ApplyArrowStyle(d, v);
       },
       {&StyleApplyTest::arrow},
       [&](const CHALVDoc& d, const StyleApplyTest& t) {
         EXPECT_EQ(d.GetEntityLineType(t.arrow), 6);
         const std::vector<PointRecord> p = firstPoints(d, t.arrow);
         // 2.5 units are 25 stored, so the head's end goes from (70,100) to (77,101), level with
         // the point before it.
         EXPECT_NEAR(p[3].x - p[2].x, 25.0, kNear);
         EXPECT_NEAR(p[3].y, p[2].y, kNear);
       }},
      {"point mark style only",
       [](CHALVDoc& d) {
         PointStyleValues v = PointStyleStart(d);
         // Style 2 is stored as line type 3, one higher.
         v.style = 2;
         v.applyType = true;
         return ApplyPointStyle(d, v);
       },
       {&StyleApplyTest::mark},
       [](const CHALVDoc& d, const StyleApplyTest& t) { EXPECT_EQ(d.GetEntityLineType(t.mark), 3); }},
      {"text size",
       [](CHALVDoc& d) {
         TextStyleValues v = TextStyleStart(d);
         v.height = 5.0;
         v.applySize = true;
         return ApplyTextStyle(d, v, kFontPart);
       },
       {&StyleApplyTest::text2d, &StyleApplyTest::text3d, &StyleApplyTest::attribute},
       [&](const CHALVDoc& d, const StyleApplyTest& t) {
         const std::vector<PointRecord> p = firstPoints(d, t.text2d);
         // 5 units are 50 stored against a height of 20, a factor of 2.5, so the width grows from
         // 40 to 100 as well.
         EXPECT_NEAR(p[2].y - p[0].y, 50.0, kNear);
         EXPECT_NEAR(p[1].x - p[0].x, 100.0, kNear);
         const std::vector<PointRecord> q = firstPoints(d, t.text3d);
         EXPECT_NEAR(q[2].z - q[0].z, 50.0, kNear) << "scaled in its own plane";
         // The first point is the fixed point of the scaling; z stays 5 there and the top goes to
         // 55.
         EXPECT_NEAR(q[0].z, 5.0, kNear);
         EXPECT_NEAR(d.GetEntityLineScale(t.attribute), 50.0, kNear);
       }},
      {"text font",
       [](CHALVDoc& d) {
         TextStyleValues v;
         v.fontPart = kOtherFontPart;
         // Both are needed: with the tick but no chosen font nothing is written, as the next test
         // shows.
         v.fontChosen = v.applyFont = true;
         return ApplyTextStyle(d, v, kFontPart);
       },
       {&StyleApplyTest::text2d, &StyleApplyTest::text3d, &StyleApplyTest::attribute},
       [](const CHALVDoc& d, const StyleApplyTest& t) {
         std::string text;
         d.GetEntityTextCString(t.attribute, text);
         // The new font part replaces the old one behind the separator, and the visible text "Tag"
         // stays.
         EXPECT_EQ(text, "Tag\x14" + kOtherFontPart);
       }},
      {"dimension arrow and format",
       [](CHALVDoc& d) {
         DimensionStyleValues v = DimensionStyleStart(d);
         v.arrowPicture = 0;
         v.format = 1;
         v.applyArrow = v.applyFormat = true;
         return ApplyDimensionStyle(d, v);
       },
       {&StyleApplyTest::dimension},
       [](const CHALVDoc& d, const StyleApplyTest& t) {
         std::string text;
         d.GetEntityTextCString(t.dimension, text);
         // Settings are stored as characters offset by 40. Picture 0 is stored as 1 and format 1
         // as 1, so both become 41; before, they were 44 and 40.
         EXPECT_EQ(text[1], 41);
         EXPECT_EQ(text[2], 41);
         EXPECT_EQ(text[0], LinearDimensionText()[0]) << "accuracy unticked";
       }},
      {"dimension accuracy of a length",
       [](CHALVDoc& d) {
         DimensionStyleValues v;
         // Entry 3 is stored as -4, which with the offset of 40 gives character code 36. The
         // remaining values stay at their defaults and are not written, being unticked.
         v.accuracyEntry = 3;  // "10000"
         v.applyAccuracy = true;
         return ApplyDimensionStyle(d, v);
       },
       {&StyleApplyTest::dimension},
       [](const CHALVDoc& d, const StyleApplyTest& t) {
         std::string text;
         d.GetEntityTextCString(t.dimension, text);
         EXPECT_EQ(text[0], -4 + 40);
       }},
      {"hatch pattern, scale and angle",
       [](CHALVDoc& d) {
         HatchStyleValues v;
         v.patternName = "WIN_CROSS";
         v.scale = 3.0;
         v.angle = 90.0;
         v.applyPattern = v.applyScale = v.applyAngle = true;
         return ApplyHatchStyle(d, v, false);
       },
       {&StyleApplyTest::hatch},
       [&](const CHALVDoc& d, const StyleApplyTest& t) {
         std::string text;
         d.GetEntityTextCString(t.hatch, text);
         EXPECT_EQ(text, "WIN_CROSS");
         // The hatch scale is a plain factor and is not multiplied by the drawing unit, unlike the
         // text sizes above.
         EXPECT_NEAR(d.GetEntityLineScale(t.hatch), 3.0, kNear);
         const std::vector<PointRecord> p = firstPoints(d, t.hatch);
         EXPECT_NEAR(p[5].x, p[0].x, kNear);
         // At 90 degrees the direction turns from (1,0) to (0,1), so the last point goes from
         // (1,500) to (0,501).
         EXPECT_NEAR(p[5].y, p[0].y + 1.0, kNear);
       }},
      {"material",
       [](CHALVDoc& d) { return ApplyMaterialStyle(d, 0); },
       {&StyleApplyTest::plane},
       [](const CHALVDoc& d, const StyleApplyTest& t) {
         EXPECT_EQ(d.GetEntityColor(t.plane), d.GetMaterialColor(0));
       }},
  };
  for (const ApplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Gives every case a fresh drawing. The framework has already called SetUp once and calls
    // TearDown at the end, so tearing down first keeps the calls paired.
    TearDown();
    SetUp();
    // The case writes material 0, so the plane starts with 1; otherwise the write might change
    // nothing.
    if (std::string(c.name) == "material") doc.SetEntityMaterial(plane, 1);
    // The material set just above must not remain in the history, because exactly one step is
    // expected after the apply.
    doc.ClearUndoHistory();
    const std::vector<std::string> before = AllContent();
    const auto tables = snapshot::Take(doc);

    const StyleApplyOutcome outcome = c.apply(doc);
    EXPECT_TRUE(outcome.stepSaved);
    EXPECT_EQ(outcome.problem, "");
    EXPECT_EQ(outcome.changed, static_cast<std::int32_t>(c.changes.size()));
    const std::vector<std::string> after = AllContent();
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      bool changed = false;
      // The member pointer yields the index that the latest SetUp assigned.
      for (auto member : c.changes) changed = changed || this->*member == e;
      EXPECT_EQ(after[static_cast<std::size_t>(e)] != before[static_cast<std::size_t>(e)], changed) << e;
    }
    c.check(doc, *this);
    EXPECT_EQ(doc.m_nUndoSteps, 1);

    ASSERT_EQ(Undo(), 1);
    EXPECT_EQ(snapshot::Take(doc).content, tables.content);
    // Back at zero after a single Undo, so the whole apply was held in one step, however many
    // entities it wrote.
    EXPECT_EQ(doc.m_nUndoSteps, 0) << "one step";
  }
}

// Nothing ticked, nothing of the kind, or nothing selected: no write and no
// undo step.
TEST_F(StyleApplyTest, NothingToWriteMakesNoStep) {
  struct Case {
    const char* name;
    std::function<StyleApplyOutcome(CHALVDoc&)> apply;
  };
  const Case cases[] = {
      {"arrow unticked", [](CHALVDoc& d) { return ApplyArrowStyle(d, ArrowStyleValues{}); }},
      {"text font without a font", [](CHALVDoc& d) {
         TextStyleValues v;
         v.applyFont = true;
         return ApplyTextStyle(d, v, kFontPart);
       }},
      {"dimension unticked", [](CHALVDoc& d) { return ApplyDimensionStyle(d, DimensionStyleValues{}); }},
      {"hatch unticked", [](CHALVDoc& d) { return ApplyHatchStyle(d, HatchStyleValues{}, false); }},
      {"point unticked", [](CHALVDoc& d) { return ApplyPointStyle(d, PointStyleValues{}); }},
  };
  // The cases share one drawing without a new set-up, which works because none of them may write
  // anything.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto tables = snapshot::Take(doc);
    EXPECT_FALSE(c.apply(doc).stepSaved);
    const auto now = snapshot::Take(doc);
    EXPECT_EQ(now.marked, tables.marked);
    EXPECT_EQ(now.undoCopies, tables.undoCopies);
    EXPECT_EQ(doc.m_nUndoSteps, 0);
  }
  // A selection of grid rows and lines only takes no material.
  doc.ClearSelection(0);
  Select({line});
  EXPECT_FALSE(ApplyMaterialStyle(doc, 0).stepSaved);
  LineStyleValues v;
  // A ticked attribute alone is not enough for a step: the selection must also hold an entity of
  // the kind.
  v.applyScale = true;
  doc.ClearSelection(0);
  Select({text2d});
  EXPECT_FALSE(ApplyLineStyle(doc, v).stepSaved) << "no line-like entity";
  EXPECT_EQ(doc.m_nUndoSteps, 0);
}

// The fill switch is no Apply box: the line style writes it always, and it
// becomes the drawing's for later lines.
TEST_F(StyleApplyTest, LineStyleAlwaysWritesTheFillSwitch) {
  LineStyleValues v = LineStyleStart(doc);
  v.filled = true;
  const StyleApplyOutcome outcome = ApplyLineStyle(doc, v);
  // No attribute is ticked, yet a step is saved, because the fill switch counts as a write.
  EXPECT_TRUE(outcome.stepSaved);
  EXPECT_TRUE(doc.m_bFilledWideLine);
  EXPECT_EQ(doc.GetEntitySmooth(line), 0);
  for (std::int32_t e : {line, arc}) {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    EXPECT_EQ(r.filled, 1);
  }
  EntityRecord r{};
  doc.GetEntityRecord(unselected, r);
  EXPECT_EQ(r.filled, 0);
}

// The start values: the style dialog takes the last selected line-like
// entity, the sub-dialog the first selected entity.
TEST_F(StyleApplyTest, LineStyleStartValues) {
  doc.SetEntityLineType(line, 2);
  doc.SetEntityLineScale(line, 20.0);
  doc.SetEntityLineType(arc, 7);
  doc.SetEntityThickness(arc, 5.0);
  // Later selected entities, such as the arrow and the texts, are passed over and the arc is
  // found. Its thickness of 5 reads as 0.5 units.
  const LineStyleValues last = LineStyleStart(doc);
  EXPECT_EQ(last.lineType, 7);
  EXPECT_NEAR(last.width, 0.5, kNear);
  // The line has the lowest index, so it is the first selected; its scale of 20 reads as 2.0
  // units.
  const LineStyleValues first = LineStyleStartOfFirst(doc);
  EXPECT_EQ(first.lineType, 2);
  EXPECT_NEAR(first.scale, 2.0, kNear);
}

// More than the selection list holds: every selected entity of the kind.
TEST_F(StyleApplyTest, ReachesEverySelectedEntityPastTheList) {
  constexpr std::int32_t kLines = 450;
  // After the reset the fixture's members no longer name the entities they were set for, so this
  // test uses plain indexes.
  doc.ResetDocument();
  doc.m_dDrawingUnit = 1.0;
  for (std::int32_t i = 0; i < kLines; ++i) AddLine(i, 0, i, 10);
  for (std::int32_t i = 0; i < kLines; i += 2) doc.SetEntityFlags(i, kMarkSelected);
  doc.RebuildSelectionList();
  doc.ClearUndoHistory();
  {
    const StyleApplyOutcome outcome = ApplyColorToSelection(doc, 0x02112233);
    // The even indexes of 450 lines make 225 changed entities.
    EXPECT_EQ(outcome.changed, kLines / 2);
    for (std::int32_t e = 0; e < kLines; ++e) EXPECT_EQ(doc.GetEntityColor(e) == 0x02112233, e % 2 == 0) << e;
  }
  ASSERT_EQ(Undo(), 1);
  // Checked before the loop: Undo must take back the colours only and leave the lines in place.
  ASSERT_EQ(doc.GetEntityCount(), kLines);
  for (std::int32_t e = 0; e < kLines; ++e) EXPECT_NE(doc.GetEntityColor(e), 0x02112233) << e;
}

// Replacing a text by the same text twice doubles its box's width (the
// advances add up) and keeps its height and font part.
TEST_F(StyleApplyTest, NewTextWidensTheBoxByTheAdvances) {
  TextStyleValues v;
  v.text = "HelloHello";
  v.applyText = true;
  const std::vector<PointRecord> before = PointsOf(text2d);
  // The font is not ticked, so the text keeps its own font part, as the last check confirms.
  const StyleApplyOutcome outcome = ApplyTextStyle(doc, v, kFontPart);
  ASSERT_TRUE(outcome.stepSaved);
  EXPECT_EQ(outcome.problem, "");
  const std::vector<PointRecord> after = PointsOf(text2d);
  // The box was 40 wide, so it must now be 80.
  EXPECT_NEAR(after[1].x - after[0].x, 2.0 * (before[1].x - before[0].x), 1e-6);
  EXPECT_NEAR(after[2].y - after[0].y, before[2].y - before[0].y, kNear);
  std::string text;
  doc.GetEntityTextCString(text2d, text);
  EXPECT_EQ(text, "HelloHello" + kDejaVu);
}

// A text that with its font part would pass the store's limit is refused
// with a message naming the limit; the old text stays; the others are
// written.
TEST_F(StyleApplyTest, TooLongTextIsRefusedAndTheRestWritten) {
  const std::string longFace(200, 'F');
  // With both texts deselected, only the attribute and the long-font entity are left to take the
  // new text, which makes the counts below exactly one each.
  doc.SetEntityFlags(text2d, 0);
  doc.SetEntityFlags(text3d, 0);
  const std::int32_t longFont =
      Add(kEntAttribute, {Pt(0, 700), Pt(10, 700)}, "x" + FormatFontSuffix(400, 0, 0, 34, longFace));
  doc.SetEntityFlags(longFont, kMarkSelected);
  doc.RebuildSelectionList();
  doc.ClearUndoHistory();
  TextStyleValues v;
  // 60 characters and a font part with a face name of 200 pass 255, while the same 60 with the
  // short font part fit.
  v.text = std::string(60, 'a');
  v.applyText = true;
  std::string oldText;
  doc.GetEntityTextCString(longFont, oldText);
  const std::string expectedAttribute = v.text + kDejaVu;
  const StyleApplyOutcome outcome = ApplyTextStyle(doc, v, kFontPart);
  EXPECT_EQ(outcome.changed, 1);
  EXPECT_EQ(outcome.skipped, 1);
  // Looks only for the number, so the wording of the message may change.
  EXPECT_NE(outcome.problem.find("255"), std::string::npos) << outcome.problem;
  std::string longText;
  doc.GetEntityTextCString(longFont, longText);
  EXPECT_EQ(longText, oldText);
  std::string attributeText;
  doc.GetEntityTextCString(attribute, attributeText);
  EXPECT_EQ(attributeText, expectedAttribute);
}

// A dimension's text size goes through the dimension builder's own rule,
// and its extents follow.
TEST_F(StyleApplyTest, DimensionTextSizeMovesItsAnchorsAndExtents) {
  DimensionStyleValues v = DimensionStyleStart(doc);
  EXPECT_NEAR(v.textSize, 2.0, kNear) << "anchors (50,195) to (50,215), unit 10";
  // 3.0 units are 30 stored, so the two anchors must end up 30 apart instead of 20.
  v.textSize = 3.0;
  v.applySize = true;
  ASSERT_TRUE(ApplyDimensionStyle(doc, v).stepSaved);
  const std::vector<PointRecord> p = PointsOf(dimension);
  const std::size_t n = LinearDimensionPoints().size();
  // The distance is measured without regard to direction, so the check does not depend on where
  // the builder puts the anchors.
  EXPECT_NEAR(std::hypot(p[n - 1].x - p[n - 2].x, p[n - 1].y - p[n - 2].y), 30.0, 1e-6);
  PointRecord lo{}, hi{};
  doc.GetEntityExtents(dimension, lo, hi);
  // The extents may reach higher than the text, so only a lower bound is required: they must cover
  // the upper anchor.
  EXPECT_GE(hi.y, std::max(p[n - 1].y, p[n - 2].y) - kNear);
}

}  // namespace
}  // namespace dispatchtest
