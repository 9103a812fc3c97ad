// The text panels and the Dimension panel on a shown frame: a text's
// length and height with the ratio kept, the threshold of each, a 2-D
// text's angle, a new content with its width and the old font part, a
// content the store cannot hold, the font change through the Font
// dialog's choice; a dimension's text size, accuracy, arrowhead and
// reversed direction.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "document/textcontent.h"
#include "infoboxfixture.h"
#include "ui/infobox/dimensionlists.h"
#include "ui/infobox/fontdialog.h"
#include "ui/infobox/textpanels.h"

namespace {

using infoboxtest::P;

constexpr int kTextAngle = 3069;
constexpr int kTextLength = 3067;
constexpr int kTextHeight = 3068;
constexpr int kKeepRatio = 3458;
constexpr int kContent = 3127;
constexpr int kFontButton = 3141;
constexpr int kArcStart = 3076;
constexpr int kArcSpan = 3078;
constexpr int kDimSize = 3070;
constexpr int kAccuracy = 3136;
constexpr int kArrowhead = 3137;
constexpr int kReverse = 3173;
constexpr double kNear = 1e-6;
const std::string kSansPart = std::string("\x14") + "4000000034Liberation Sans";

double Distance(const PointRecord& a, const PointRecord& b) { return std::hypot(b.x - a.x, b.y - a.y, b.z - a.z); }

// The Font dialog's answer for a test.
class FixedFontChooser : public FontChooser {
 public:
  std::optional<FontSuffixFields> ChooseFont(const FontSuffixFields& initial, int logHeight) override {
    askedFace = initial.faceName;
    askedHeight = logHeight;
    return answer;
  }
  std::optional<FontSuffixFields> answer;
  std::string askedFace;
  int askedHeight = 0;
};

class InfoBoxText : public infoboxtest::InfoBoxTest {
 protected:
  std::int32_t AddText(unsigned type, double length, double height, const std::string& content) {
    return Add(type, {P(0, 0), P(length, 0), P(0, height), P(length, height)}, content + kSansPart);
  }
};

TEST_F(InfoBoxText, ALengthWithTheRatioKeptScalesTheHeightAndEachSideHasItsThreshold) {
  const std::int32_t text = AddText(kEntText3D, 10, 2, "abc");
  Select({text});
  auto* panel = ExpandAs<CTextInfoPanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(Window().IsDlgButtonChecked(kKeepRatio));
  Type(kTextHeight, "2.005");  // below the height's threshold
  EXPECT_EQ(doc.m_nUndoSteps, 0);
  Type(kTextLength, "20");
  EXPECT_NEAR(Distance(Points(text)[0], Points(text)[1]), 20.0, kNear);
  EXPECT_NEAR(Distance(Points(text)[0], Points(text)[2]), 4.0, kNear);
  EXPECT_NEAR(ShownNumber(kTextHeight), 4.0, kNear);
  ClearUndoHistory(doc);
  Type(kTextLength, "20.005");  // a length this small is applied
  EXPECT_EQ(doc.m_nUndoSteps, 1);

  // Cleared by the user, the ratio is left alone; a refill ticks it again.
  Window().CheckDlgButton(kKeepRatio, false);
  Type(kTextLength, "10");
  EXPECT_NEAR(Distance(Points(text)[0], Points(text)[2]), 4.0 * 20.005 / 20.0, 1e-3);
  frame().RefreshInfoBox();
  EXPECT_TRUE(Window().IsDlgButtonChecked(kKeepRatio));
}

TEST_F(InfoBoxText, A2DTextTurnsByItsRecordAndKeepsItsRatioAlways) {
  app().m_nGeographicAngle = 1;
  const std::int32_t text = AddText(kEntText2D, 10, 2, "abc");
  EntityRecord r = Record(text);
  r.lineScale = 0.0f;
  doc.PutEntityRecord(text, r);
  Select({text});
  auto* panel = ExpandAs<CTextInfoPanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(Window().IsDlgItemEnabled(kKeepRatio));
  EXPECT_NEAR(panel->Angle(), 90.0, kNear);  // stored 0, shown geographic
  const std::vector<PointRecord> before = Points(text);
  Type(kTextAngle, "60");
  EXPECT_NEAR(Record(text).lineScale, 30.0f, 1e-5);
  EXPECT_EQ(Points(text)[1].x, before[1].x);
  EXPECT_EQ(Points(text)[2].y, before[2].y);
}

TEST_F(InfoBoxText, ANewContentTakesItsWidthAndKeepsTheFontPart) {
  const std::int32_t text = AddText(kEntText3D, 10, 2, "abc");
  Select({text});
  auto* panel = ExpandAs<CTextInfoPanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(Shown(kContent), "abc");
  EXPECT_EQ(Shown(kFontButton), "Liberation Sans");
  Type(kContent, "abcdef");
  EXPECT_EQ(Text(text), "abcdef" + kSansPart);
  const double width = TextContentWidth(doc, text);
  ASSERT_GT(width, 0.0);
  EXPECT_NEAR(Distance(Points(text)[0], Points(text)[1]), width, kNear);
  EXPECT_NEAR(panel->Length(), width, kNear);
  EXPECT_EQ(doc.m_nUndoSteps, 1);
  doc.Undo();
  EXPECT_EQ(Text(text), "abc" + kSansPart);

  // An emptied content has no width to take: the length stays.
  const double length = Distance(Points(text)[0], Points(text)[1]);
  Type(kContent, "");
  EXPECT_EQ(Text(text), kSansPart);
  EXPECT_NEAR(Distance(Points(text)[0], Points(text)[1]), length, kNear);
}

TEST_F(InfoBoxText, AContentTooLongForTheStoreIsRefusedAndTheOldTextStays) {
  const std::int32_t text = AddText(kEntText3D, 10, 2, "abc");
  Select({text});
  ASSERT_NE(ExpandAs<CTextInfoPanel>(), nullptr);
  Type(kContent, std::string(250, 'x'));
  EXPECT_EQ(Text(text), "abc" + kSansPart);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_NE(messages.boxes[0].text.find("too long"), std::string::npos);
  EXPECT_EQ(Shown(kContent), "abc");
}

TEST_F(InfoBoxText, TheFontChosenRewritesOnlyTheFontPart) {
  const std::int32_t attribute = Add(kEntAttribute, {P(0, 0), P(1, 0), P(0, 1), P(1, 1)}, "tag" + kSansPart);
  Select({attribute});
  ASSERT_NE(ExpandAs<CAttributeInfoPanel>(), nullptr);
  FixedFontChooser chooser;
  const ScopedFontChooser scope(chooser);
  chooser.answer = FontSuffixFields{700, 1, 0, 18, "Liberation Serif"};
  Notify(kFontButton, 0);
  EXPECT_EQ(chooser.askedFace, "Liberation Sans");
  EXPECT_EQ(chooser.askedHeight, -6);  // the attribute's own starting height
  EXPECT_EQ(Text(attribute), "tag" + FormatFontSuffix(700, 1, 0, 18, "Liberation Serif"));
  EXPECT_EQ(Shown(kFontButton), "Liberation Serif");
  // Cancel changes nothing.
  ClearUndoHistory(doc);
  chooser.answer.reset();
  Notify(kFontButton, 0);
  EXPECT_EQ(doc.m_nUndoSteps, 0);
}

TEST_F(InfoBoxText, ATextArcKeepsItsStartWhenItsSpanChangesAndItsEndPointFollows) {
  // Centre, start (radius 5 at 0 degrees), end (at 90), P3 on the end.
  const std::int32_t arc = Add(kEntTextArc, {P(0, 0), P(5, 0), P(0, 5), P(0, 5)}, "arc" + kSansPart);
  Select({arc});
  auto* panel = ExpandAs<CTextArcInfoPanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_NEAR(panel->Radius(), 5.0, kNear);
  EXPECT_NEAR(panel->Span(), 90.0, kNear);
  Type(kArcSpan, "180");
  std::vector<PointRecord> p = Points(arc);
  EXPECT_NEAR(p[1].x, 5.0, kNear);
  EXPECT_NEAR(p[2].x, -5.0, kNear);
  EXPECT_NEAR(p[2].y, 0.0, kNear);
  EXPECT_NEAR(p[3].x, p[2].x, kNear);
  Type(kArcStart, "90");
  p = Points(arc);
  EXPECT_NEAR(p[1].y, 5.0, kNear);
  EXPECT_NEAR(p[2].y, -5.0, kNear);  // the span of 180 kept
}

// A linear dimension from (0, 0) to (10, 5), its line at y = 20, its text
// 1 high, centred on the line.
std::string LinearSettings(char align) {
  std::string s = "+,((((((((((,000050";
  return s + "\x05" + align + kSansPart;
}
std::vector<PointRecord> LinearPoints() {
  return {P(0, 0),  P(10, 5),   P(0, 1),  P(0, 20.5), P(10, 6),   P(10, 20.5),
          P(3.5, 20), P(0, 20), P(6.5, 20), P(10, 20), P(5, 19.5), P(5, 20.5)};
}

TEST_F(InfoBoxText, ADimensionsSettingsAndTextSizeAreWrittenBack) {
  const std::int32_t dim = Add(75, LinearPoints(), LinearSettings('L'));
  Select({dim});
  auto* panel = ExpandAs<CDimensionInfoPanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(Window().Caption(), "Info Box--Dimension (" + std::to_string(dim) + ")");
  EXPECT_NEAR(panel->TextSize(), 1.0, kNear);
  // "+" is code 3 of the accuracy: entry 10 ("+5"... counted from "-7").
  EXPECT_EQ(Window().GetCurSel(kAccuracy), AccuracyEntryOfCode('+' - 40, false));
  EXPECT_EQ(Window().GetCurSel(kArrowhead), ArrowheadEntryOfCode(',' - 40));

  Type(kDimSize, "3");
  const std::vector<PointRecord> sized = Points(dim);
  EXPECT_NEAR(Distance(sized[10], sized[11]), 3.0, kNear);

  Choose(kArrowhead, 3);
  EXPECT_EQ(Text(dim)[1], static_cast<char>(ArrowheadCodeOfEntry(3) + 40));
  Choose(kAccuracy, AccuracyEntryOfCode(2, false));
  EXPECT_EQ(Text(dim)[0], static_cast<char>(2 + 40));

  const std::vector<PointRecord> before = Points(dim);
  Notify(kReverse, 0);
  const std::vector<PointRecord> reversed = Points(dim);
  EXPECT_EQ(reversed[10].y, before[11].y);
  EXPECT_EQ(reversed[11].y, before[10].y);
  EXPECT_NE(Text(dim).find("\x05R"), std::string::npos);
}

TEST_F(InfoBoxText, TheDimensionTitleFollowsItsKind) {
  EXPECT_EQ(DimensionPanelTitle(80), "Dimension Chamfer");
  EXPECT_EQ(DimensionPanelTitle(81), "Dimension Coordinate");
  EXPECT_EQ(DimensionPanelTitle(76), "Dim Diameter/Radius");
  // No kind is left without a title.
  for (unsigned type = 74; type <= 81; ++type) EXPECT_FALSE(DimensionPanelTitle(type).empty()) << type;
}

}  // namespace
