// What the Info box panels show without a window: the dimension lists and
// their stored codes, the panel and caption of an entity, a stored text cut
// at its font part, and the Font dialog's style and face choices.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "core/records.h"
#include "platform/draw/fonts.h"
#include "ui/infobox/dimensionlists.h"
#include "ui/infobox/fontdialog.h"
#include "ui/infobox/infopanel.h"
#include "ui/infobox/textpanels.h"

namespace {

TEST(DimensionLists, EveryAccuracyCodeHasOneEntryAndComesBack) {
  struct Case {
    bool angular;
    int first, last;
    std::size_t entries;
  };
  // Plain lengths use codes -7 to 15, which makes 23 entries, and angles use 0 to 15, which makes
  // 16.
  for (const Case& c : {Case{false, -7, 15, 23}, Case{true, 0, 15, 16}}) {
    EXPECT_EQ(DimensionAccuracyTexts(c.angular).size(), c.entries) << c.angular;
    std::set<int> seen;
    for (int code = c.first; code <= c.last; ++code) {
      const int entry = AccuracyEntryOfCode(code, c.angular);
      ASSERT_GE(entry, 0) << code;
      ASSERT_LT(entry, static_cast<int>(c.entries)) << code;
      // The insert fails on an entry already seen. With as many codes as entries, and each entry
      // in range, this proves that no entry is left without a code.
      EXPECT_TRUE(seen.insert(entry).second) << code;
      EXPECT_EQ(AccuracyCodeOfEntry(entry, c.angular), code) << code;
    }
    EXPECT_EQ(AccuracyEntryOfCode(c.first - 1, c.angular), -1);
    EXPECT_EQ(AccuracyEntryOfCode(c.last + 1, c.angular), -1);
    // The two directions answer bad input differently: an unknown code gives entry -1, but an
    // entry outside the list gives code 0. Since 0 is also a real accuracy, a caller cannot tell
    // from the code that the entry was bad.
    EXPECT_EQ(AccuracyCodeOfEntry(static_cast<int>(c.entries), c.angular), 0);
    EXPECT_EQ(AccuracyCodeOfEntry(-1, c.angular), 0);
  }
  // Code 0 is the whole-unit accuracy in both lists.
  EXPECT_EQ(DimensionAccuracyTexts(false)[static_cast<std::size_t>(AccuracyEntryOfCode(0, false))], "1");
  EXPECT_EQ(DimensionAccuracyTexts(true)[static_cast<std::size_t>(AccuracyEntryOfCode(0, true))], "1");
  EXPECT_EQ(DimensionAccuracyTexts(true).back(), "+15");
  // The angular list starts at code 0 and its entries from 1 on carry a plus sign, so entry 5
  // reads +5 and the last, entry 15, reads +15.
  EXPECT_EQ(DimensionAccuracyTexts(true)[5], "+5");
}

TEST(DimensionLists, ArrowheadCodesFillTheTwelveEntriesAndCodeZeroShowsAsTheDefault) {
  std::set<int> entries;
  for (int code = 1; code <= 12; ++code) {
    const int entry = ArrowheadEntryOfCode(code);
    ASSERT_GE(entry, 0) << code;
    ASSERT_LT(entry, kArrowheadEntries) << code;
    EXPECT_TRUE(entries.insert(entry).second) << code;
    EXPECT_EQ(ArrowheadCodeOfEntry(entry), code) << code;
  }
  // Codes 0 and 6 share entry 11. Going back from that entry gives 6, so a stored 0 does not
  // survive the round trip.
  EXPECT_EQ(ArrowheadEntryOfCode(0), ArrowheadEntryOfCode(6));
  EXPECT_EQ(ArrowheadEntryOfCode(0), 11);
  EXPECT_EQ(ArrowheadCodeOfEntry(11), 6);
  EXPECT_EQ(ArrowheadEntryOfCode(-1), -1);
  EXPECT_EQ(ArrowheadEntryOfCode(13), -1);
  // Entry 12 is one past the end and falls back to the default code 6, while codes outside 0 to 12
  // are refused with -1.
  EXPECT_EQ(ArrowheadCodeOfEntry(12), 6);
}

TEST(DimensionLists, TheLengthFormatsFollowTheDashSettings) {
  struct Case {
    bool beforeFraction, afterFeet;
    std::vector<std::string> texts;
  };
  // The first switch puts a dash in front of the fraction, which touches entries 1 and 3. The
  // second puts one after the feet mark, which touches entries 2 and 3. Only the last entry shows
  // both, and the decimal entry 0 never changes.
  const std::vector<Case> cases = {
      {false, false, {"1.500", "1 1/2", "1' 6.75\"", "1' 6 3/4\""}},
      {true, false, {"1.500", "1-1/2", "1' 6.75\"", "1' 6-3/4\""}},
      {false, true, {"1.500", "1 1/2", "1'-6.75\"", "1'-6 3/4\""}},
      {true, true, {"1.500", "1-1/2", "1'-6.75\"", "1'-6-3/4\""}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DimensionFormatTexts(false, c.beforeFraction, c.afterFeet), c.texts)
        << c.beforeFraction << c.afterFeet;
  EXPECT_EQ(DimensionFormatTexts(true, true, true).size(), 4u);
  // A format code is its own entry number, and one past either end gives -1.
  EXPECT_EQ(FormatEntryOfCode(3), 3);
  EXPECT_EQ(FormatEntryOfCode(4), -1);
  EXPECT_EQ(FormatEntryOfCode(-1), -1);
}

TEST(InfoPanelKinds, EachTypeHasItsPanelAndCaption) {
  struct Case {
    unsigned type;
    int kind;
    const char* name;
  };
  // Several types share one panel but keep their own captions, as Vector, Curve and Bezier do. The
  // grid header has a caption name but no panel of its own, and the last two rows have neither.
  const std::vector<Case> cases = {
      {kEntVector, kPanelVector, "Vector"},         {kEntCurve, kPanelVector, "Curve"},
      {kEntBezier, kPanelVector, "Bezier"},          {kEntCircleArc, kPanelCircleArc, "Circle/Arc"},
      {kEntEllipse, kPanelEllipseArc, "Ellipse"},    {kEntEllipseArc, kPanelEllipseArc, "Ellipse/Arc"},
      {kEntText3D, kPanelText, "Text"},              {kEntText2D, kPanelText, "Text"},
      {kEntPlane, kPanelPlane, "Plane"},             {kEntHatch, kPanelHatch, "Hatch"},
      {kEntArrow, kPanelArrow, "Arrow"},             {kEntPointMark, kPanelPointMark, "Point Mark"},
      {kEntSymbol, kPanelSymbol, "Symbol"},          {kEntBitmap, kPanelBitmap, "Bitmap"},
      {kEntAttribute, kPanelAttribute, "Attribute"}, {kEntTextArc, kPanelTextArc, "Text Arc"},
      {74, kPanelDimension, "Dimension"},            {81, kPanelDimension, "Dimension"},
      {kEntGridHeader, 0, "Grid"},                   {kEntEllipseArc5, 0, ""},
      {200, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PanelKindOfType(c.type), c.kind) << c.type;
    // Kind and template must agree on whether a panel exists, so a nonzero kind without a template
    // to build it from fails here.
    EXPECT_EQ(PanelTemplateOfKind(c.kind) != 0, c.kind != 0) << c.type;
    EXPECT_EQ(EntityTypeCaptionName(c.type), c.name) << c.type;
  }
  EXPECT_EQ(PanelTemplateOfKind(0), 0);

  // The caption names the group before the solid, then the entity.
  EntityRecord r{};
  r.entityType = kEntVector;
  EXPECT_EQ(InfoBoxCaption(r, 12), "Info Box--Vector (12)");
  r.solid = 3;
  EXPECT_EQ(InfoBoxCaption(r, 12), "Info Box--Solid (3)");
  // The solid number 3 is still set, so this shows that the group wins over it.
  r.group = 9;
  EXPECT_EQ(InfoBoxCaption(r, 12), "Info Box--Group (9)");
}

TEST(StoredTexts, AStoredTextIsCutAtItsFontPart) {
  // The suffix comes from the same formatter that stored texts use, so the cases do not spell out
  // its layout.
  const std::string part = FormatFontSuffix(700, 1, 0, 18, "Liberation Serif");
  struct Case {
    std::string stored;
    std::string content, fontPart, face;
  };
  // The cut falls at the marker whether or not a readable font follows. In the last case the text
  // is still split, but no face is found. A line end after the font stays with the font part and
  // does not spoil the face.
  const std::vector<Case> cases = {
      {"plain", "plain", "", ""},
      {"", "", "", ""},
      {"bold" + part, "bold", part, "Liberation Serif"},
      {"bold" + part + "\r\n", "bold", part + "\r\n", "Liberation Serif"},
      {std::string("odd") + kTextFontSuffixMarker + "not a font", "odd",
       std::string(1, kTextFontSuffixMarker) + "not a font", ""},
  };
  for (const Case& c : cases) {
    const StoredTextParts parts = SplitStoredText(c.stored);
    EXPECT_EQ(parts.content, c.content) << c.stored;
    EXPECT_EQ(parts.fontPart, c.fontPart) << c.stored;
    EXPECT_EQ(FaceOfFontPart(parts.fontPart), c.face) << c.stored;
  }
  // Characters are counted, not bytes: C3 A9 is one letter in UTF-8, so these four bytes make
  // three characters.
  EXPECT_EQ(CharacterCount("a\xC3\xA9z"), 3u);
  EXPECT_EQ(CharacterCount(""), 0u);
}

TEST(FontChoices, StyleEntriesComeBackAndAFaceMustBeInstalled) {
  for (int entry = 0; entry < 4; ++entry) {
    // Both are passed by reference and filled in from the entry. The weight and slant found there
    // must lead back to the same entry.
    int weight = 0, italic = 0;
    FontStyleOfEntry(entry, weight, italic);
    EXPECT_EQ(FontStyleEntry(weight, italic), entry) << entry;
  }
  // Semi-bold counts as bold, light as regular.
  EXPECT_EQ(FontStyleEntry(600, 0), 2);
  EXPECT_EQ(FontStyleEntry(300, 1), 1);

  // These refusals do not depend on which fonts the machine has, so they run before the test may
  // be skipped.
  EXPECT_FALSE(FontChoiceOf("No Such Face At All", 0).has_value());
  EXPECT_FALSE(FontChoiceOf("", 0).has_value());
  const std::vector<std::string> installed = platform::InstalledTrueTypeFamilies();
  if (installed.empty()) GTEST_SKIP() << "no scalable font installed";
  // Entry 3 is bold italic, which the weight of at least 700 and the italic flag confirm below.
  const std::optional<FontSuffixFields> chosen = FontChoiceOf(installed.front(), 3);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->faceName, installed.front());
  EXPECT_GE(chosen->weight, 700);
  EXPECT_EQ(chosen->italic, 1);
}

}  // namespace
