/*
 * Checks two ways in which stored text becomes current settings of the application: the font
 * suffix behind a text, and the settings string of a picked dimension. In the first half the
 * default font is written onto a text by AppendTextFontSuffix and taken back by
 * ReadTextFontSuffix, with the text as the carrier between them. In the second half DimText and
 * Field build a settings string, PickedDimension supplies the entity and its points, and the Take
 * calls copy their parts into m_dimStyle and m_dimCurrent. Each test makes its own ScopedApp, and
 * tests that share one across cases reset the checked values first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "platform/draw/fonts.h"
#include "support/appfixture.h"

namespace {

using testsupport::ScopedApp;

// A string instead of the bare character, because adding a char to a string literal would move a
// pointer and not join text.
const std::string kMarker(1, kTextFontSuffixMarker);

// Sets the five values that the suffix carries and leaves the rest of the font, such as its
// height, alone. The last three numbers are narrowed to a byte, so they must lie in 0 to 255.
void SetFont(CHALVApp& app, const char* face, int weight, int italic, int charSet, int pitchAndFamily) {
  app.m_defaultFont.faceName = face;
  app.m_defaultFont.weight = weight;
  app.m_defaultFont.italic = static_cast<std::uint8_t>(italic);
  app.m_defaultFont.charSet = static_cast<std::uint8_t>(charSet);
  app.m_defaultFont.pitchAndFamily = static_cast<std::uint8_t>(pitchAndFamily);
}

// ---- Writing and reading the suffix ------------------------------------------

TEST(FontSuffix, AppendWritesTheCurrentFont) {
  ScopedApp s;
  // Behind the marker stand three digits of weight, one of italic, three of character set and
  // three of pitch and family, then the face name. Weight 400, italic 1, set 0 and pitch 18 give
  // 4001000018. The zero padding keeps the face at offset 10, and an empty face leaves just the
  // ten digits.
  struct Case {
    const char* face;
    int weight, italic, charSet, pitch;
    const char* suffix;
  } cases[] = {
      {"Arial", 700, 0, 0, 34, "7000000034Arial"},
      {"Times New Roman", 400, 1, 0, 18, "4001000018Times New Roman"},
      {"MS Mincho", 400, 0, 128, 49, "4000128049MS Mincho"},
      {"", 100, 0, 2, 2, "1000002002"},
  };
  for (const Case& c : cases) {
    SetFont(s.app, c.face, c.weight, c.italic, c.charSet, c.pitch);
    std::string text = "Note";
    s.app.AppendTextFontSuffix(text);
    EXPECT_EQ(text, "Note" + kMarker + c.suffix);
  }
}

TEST(FontSuffix, AppendLeavesTextsThatHoldTheMarker) {
  ScopedApp s;
  SetFont(s.app, "Arial", 700, 0, 0, 34);
  // A marker at the end, at the start or in the middle is enough to leave the text alone, whatever
  // follows it. The loop variable is a copy, so the call can change it without touching the list.
  for (std::string text : {"Note" + kMarker + "4000000034Courier", kMarker, "a" + kMarker + "b"}) {
    const std::string before = text;
    s.app.AppendTextFontSuffix(text);
    EXPECT_EQ(text, before);
  }
}

TEST(FontSuffix, AppendCutsTheTextToKeepTheStoredLength) {
  ScopedApp s;
  SetFont(s.app, "Arial Black", 400, 0, 0, 34);  // 10 + 1 + 11 = 22 suffix characters
  const std::string suffix = kMarker + "4000000034Arial Black";
  struct Case {
    std::size_t length;
    std::size_t kept;
  } cases[] = {{0, 0}, {232, 232}, {233, 232}, {250, 232}, {400, 232}};
  // The result may have 254 characters, so a suffix of 22 leaves 232 for the text. A text of 232
  // stays whole and one of 233 loses its last character; the suffix itself is kept in full.
  for (const Case& c : cases) {
    std::string text(c.length, 'x');
    s.app.AppendTextFontSuffix(text);
    EXPECT_EQ(text, std::string(c.kept, 'x') + suffix) << c.length;
    EXPECT_LE(text.size(), kStoredTextMax);
  }
  // The example of a 16-character suffix: 250 characters are cut to 238.
  SetFont(s.app, "Arial", 400, 0, 0, 34);
  // Marker, ten digits and the five letters of Arial make 16, and 254 - 16 = 238. The marker's
  // position below is therefore the length of the text that was kept.
  std::string text(250, 'y');
  s.app.AppendTextFontSuffix(text);
  EXPECT_EQ(text.size(), 254u);
  EXPECT_EQ(text.find(kTextFontSuffixMarker), 238u);
}

TEST(FontSuffix, AppendIntoABufferStaysWithinIt) {
  ScopedApp s;
  SetFont(s.app, "Arial", 700, 0, 0, 34);
  char big[256] = "Note";
  s.app.AppendTextFontSuffix(big, sizeof big);
  EXPECT_EQ(std::string(big), "Note" + kMarker + "7000000034Arial");

  // A small buffer gets what fits, terminated, and nothing past it.
  char small[12 + 1 + 4];
  // The array has 17 bytes but the call is told 12, so the last five are guards that must keep
  // their filler.
  std::fill(std::begin(small), std::end(small), 'z');
  std::memcpy(small, "Note", 5);
  s.app.AppendTextFontSuffix(small, 12);
  // Twelve bytes hold eleven characters and the terminator: four of text, the marker and six
  // digits. When the buffer is the limit, the suffix is cut and the text stays.
  EXPECT_EQ(std::string(small), "Note" + kMarker + "700000");
  EXPECT_EQ(small[12], 'z');

  // An unterminated buffer is read only within its size.
  char raw[8];
  // No zero byte is anywhere in the array, so a search for the terminator that ignored the size
  // would run past its end.
  std::fill(std::begin(raw), std::end(raw), 'q');
  s.app.AppendTextFontSuffix(raw, sizeof raw);
  // The eighth byte becomes the terminator, which leaves seven characters and no room for the
  // marker.
  EXPECT_EQ(std::string(raw), "qqqqqqq");
}

TEST(FontSuffix, ReadMakesTheStoredFontCurrent) {
  ScopedApp s;
  // Weights are reduced to two values when read: above 400 gives 700, anything else gives 400, so
  // 600 becomes 700 and 300 becomes 400. The last suffix ends after the character set, and the
  // face then becomes empty instead of keeping its old name.
  struct Case {
    const char* suffix;
    int weight, italic, charSet;
    const char* face;
  } cases[] = {
      {"7000000034Arial", 700, 0, 0, "Arial"},
      {"6000000034Arial", 700, 0, 0, "Arial"},   // above 400: bold
      {"4001000018Times", 400, 1, 0, "Times"},   // italic at 400
      {"3000128049Mincho", 400, 0, 128, "Mincho"},  // light reads as regular
      {"9002136017Song", 700, 1, 136, "Song"},
      {"4000000", 400, 0, 0, ""},                  // cut short: no face
  };
  for (const Case& c : cases) {
    // Weight 100, set 77 and this face name match no expected result, so a value that was not
    // written shows up as a failure.
    SetFont(s.app, "Before", 100, 0, 77, 99);
    // The text itself contains digits, so reading has to begin at the marker and not at the first
    // number.
    s.app.ReadTextFontSuffix(std::string("Note 123") + kMarker + c.suffix);
    EXPECT_EQ(s.app.m_defaultFont.weight, c.weight) << c.suffix;
    EXPECT_EQ(s.app.m_defaultFont.italic, c.italic) << c.suffix;
    EXPECT_EQ(s.app.m_defaultFont.charSet, c.charSet) << c.suffix;
    EXPECT_EQ(s.app.m_defaultFont.faceName, c.face) << c.suffix;
    EXPECT_EQ(s.app.m_defaultFont.pitchAndFamily, 99) << "pitch and family is not read";
  }
}

TEST(FontSuffix, ReadWithoutMarkerChangesNothingAndFaceIsCapped) {
  ScopedApp s;
  SetFont(s.app, "Keep", 700, 1, 5, 6);
  // This has the form of a suffix, but without the marker it is ordinary text.
  s.app.ReadTextFontSuffix("7000000034Arial");
  EXPECT_EQ(s.app.m_defaultFont.faceName, "Keep");
  EXPECT_EQ(s.app.m_defaultFont.weight, 700);

  const std::string longFace(40, 'F');
  // Here the marker is the first character of the text, which is a valid place for it. The
  // 40-letter face is cut to 31.
  s.app.ReadTextFontSuffix(kMarker + "4000000034" + longFace);
  EXPECT_EQ(s.app.m_defaultFont.faceName, std::string(31, 'F'));
}

TEST(FontSuffix, AppendThenReadRoundTrips) {
  ScopedApp s;
  SetFont(s.app, "Liberation Serif", 700, 1, 238, 18);
  std::string text = "Label";
  s.app.AppendTextFontSuffix(text);
  // The font is changed in between so that the values checked below can come only from the text.
  // Pitch and family stays at 18 because reading does not restore it. Weight 700 survives the
  // trip, while 600 would come back as 700.
  SetFont(s.app, "Other", 400, 0, 0, 18);
  s.app.ReadTextFontSuffix(text);
  EXPECT_EQ(s.app.m_defaultFont.faceName, "Liberation Serif");
  EXPECT_EQ(s.app.m_defaultFont.weight, 700);
  EXPECT_EQ(s.app.m_defaultFont.italic, 1);
  EXPECT_EQ(s.app.m_defaultFont.charSet, 238);
}

TEST(FontSuffix, TextStyleNumbers) {
  ScopedApp s;
  // The style works like two flags: 1 adds bold, 2 adds italic and 3 is both. Numbers outside 0 to
  // 3 change nothing, which the start values 555 and 7 make visible, as no style produces them.
  struct Case {
    int style, weight, italic;
  } cases[] = {{0, 400, 0}, {1, 700, 0}, {2, 400, 1}, {3, 700, 1}, {4, 555, 7}, {-1, 555, 7}};
  for (const Case& c : cases) {
    s.app.m_defaultFont.weight = 555;
    s.app.m_defaultFont.italic = 7;
    s.app.SetTextFontStyle(c.style);
    EXPECT_EQ(s.app.m_defaultFont.weight, c.weight) << c.style;
    EXPECT_EQ(s.app.m_defaultFont.italic, c.italic) << c.style;
  }
}

TEST(FontSuffix, SelectFaceTakesTheInstalledFamily) {
  ScopedApp s;
  // The face is looked up among the fonts of the machine, so without this family there is nothing
  // to select and the test is skipped.
  if (!platform::FindTrueTypeFace("Liberation Serif")) GTEST_SKIP() << "Liberation fonts are not installed";
  // Character set 128 and pitch 49 differ from the 0 and 18 expected below, so those must have
  // come from the installed font.
  SetFont(s.app, "Before", 700, 1, 128, 49);
  s.app.m_defaultFont.height = -24;
  EXPECT_TRUE(s.app.SelectTextFontFace("Liberation Serif"));
  EXPECT_EQ(s.app.m_defaultFont.faceName, "Liberation Serif");
  EXPECT_EQ(s.app.m_defaultFont.charSet, 0);
  EXPECT_EQ(s.app.m_defaultFont.pitchAndFamily, 18);
  // Height, weight and italic stay.
  EXPECT_EQ(s.app.m_defaultFont.height, -24);
  EXPECT_EQ(s.app.m_defaultFont.weight, 700);
  EXPECT_EQ(s.app.m_defaultFont.italic, 1);
  EXPECT_EQ(s.app.GetTextFontName(), "Liberation Serif");
}

TEST(FontSuffix, SelectUnknownFaceChangesNothing) {
  ScopedApp s;
  SetFont(s.app, "Before", 400, 0, 0, 34);
  // The last name differs from an installed family just in its case, so the lookup has to match
  // case exactly. The result is the same on machines without that font.
  for (const char* name : {"No Such Face 123", "", "liberation serif"}) {
    EXPECT_FALSE(s.app.SelectTextFontFace(name)) << name;
    EXPECT_EQ(s.app.m_defaultFont.faceName, "Before");
    EXPECT_EQ(s.app.m_defaultFont.pitchAndFamily, 34);
  }
}

// ---- Dimension attribute take-over --------------------------------------------

// A dimension settings string: header characters 0-5 (values + 40), filler
// up to 15, the tolerance size digits at 16-18, then the given fields.
std::string DimText(std::array<int, 6> header, const char* tolerDigits = "050", const std::string& fields = {}) {
  std::string s;
  // The offset of 40 keeps small values clear of the control bytes that start the fields: 0 is
  // stored as '(' and 7 as '/'.
  for (int v : header) s += static_cast<char>(v + 40);
  while (s.size() < 16) s += static_cast<char>(40);
  // The digits land at 16 because the filler has brought the string to that length. They must be
  // three characters, so that the fields begin at 19.
  s += tolerDigits;
  return s + fields;
}

// The control is a byte value such as 5, not the digit '5'. A field has no length of its own and
// runs up to the next control byte or the font marker, so a value must contain neither.
std::string Field(char control, const std::string& value) { return std::string(1, control) + value; }

// A picked dimension of the given type letter whose last two defining points
// are `size` internal units apart.
struct PickedDimension {
  // The record refers to its points by index into this document, so the two are handed to the Take
  // calls together.
  CHALVDoc doc;
  EntityRecord record{};
  explicit PickedDimension(char letter, double size = 16.0) {
    // Some points before it, so that the entity's range is not at 0.
    const PointRecord lead[2] = {{99, 99, 99, 0, 0}, {98, 98, 98, 0, 0}};
    doc.AppendPoints(lead, 2, 0);
    const PointRecord pts[3] = {{0, 0, 0, 0, 0}, {100, 0, 0, 0, 0}, {100, size, 0, 0, 0}};
    // Read after the lead points are in and before the dimension's own are added, so that it is
    // the index of the first of the three.
    record.firstPoint = doc.GetPointCount();
    doc.AppendPoints(pts, 3, 0);
    record.pointCount = 3;
    record.entityType = static_cast<std::uint8_t>(letter);
    // The arrow size is taken from this value; the arrow test expects 2.5 back.
    record.lineScale = 2.5f;
  }
};

TEST(FontSuffix, DimArrowAndExtensionLine) {
  ScopedApp s;
  PickedDimension dim('K');
  // The arrow type is header character 1. Character 0 holds a different value, so reading the
  // wrong place would give 3 instead of 7.
  std::string text = DimText({3, 7, 0, 0, 0, 0});
  s.app.TakeDimArrowFromEntity(dim.record, text, dim.doc);
  EXPECT_EQ(s.app.m_dimStyle.m_nDimArrowType, 7);
  EXPECT_DOUBLE_EQ(s.app.m_dimStyle.m_dDimArrowSize, 2.5);

  // Field 6 is what marks the extension line: with it the type becomes 2. The second string has
  // fields 5 and 7 but no 6, and gives 1.
  std::string withExt = DimText({0, 0, 0, 0, 0, 0}, "050", Field(5, "a") + Field(6, "b") + kMarker + "4000000034Arial");
  s.app.TakeDimExtensionFromEntity(dim.record, withExt, dim.doc);
  EXPECT_EQ(s.app.m_dimStyle.m_nDimExtType, 2);
  std::string withoutExt = DimText({0, 0, 0, 0, 0, 0}, "050", Field(5, "a") + Field(7, "c"));
  s.app.TakeDimExtensionFromEntity(dim.record, withoutExt, dim.doc);
  EXPECT_EQ(s.app.m_dimStyle.m_nDimExtType, 1);
}

TEST(FontSuffix, DimTextFormatByKind) {
  // Header: precision 4, arrow 1, format 2, char 3 = 1, char 4 = 2, char 5 = 5.
  const std::array<int, 6> header{4, 1, 2, 1, 2, 5};
  // The header characters mean different things by type. For K the location combines two of them,
  // 3 * 1 + 2 = 5, and the orientation is character 5. Most other types take the location from
  // character 3 and the orientation from character 4; Q and N leave the location alone.
  struct Case {
    char letter;
    std::vector<std::size_t> kinds;  // indices into m_text that take the values
    int location;                    // -1: location unchanged
    int orientation;
  } cases[] = {
      {'K', {0}, 3 * 1 + 2, 5},
      {'J', {1}, 1, 2},
      {'M', {3}, 1, 2},
      {'Q', {5}, -1, 2},  // coordinate: orientation from character 4, no location
      {'O', {2}, 1, 2},
      {'N', {6}, -1, 1},  // radius progressive: orientation from character 3
      {'P', {4}, 1, 2},
      {'L', {9, 8}, 1, 2},  // radius and diameter together
  };
  for (const Case& c : cases) {
    ScopedApp s;
    // No header here yields -9, so a value that still reads -9 was not touched.
    for (DimTextSettings& t : s.app.m_dimStyle.m_text) t = {-9, -9, -9, -9};
    PickedDimension dim(c.letter, 24.0);
    std::string text = DimText(header);
    s.app.TakeDimTextFormatFromEntity(dim.record, text, dim.doc);
    // All kinds are checked, not just the expected ones, so that writing into a neighbour's entry
    // fails too.
    for (std::size_t k = 0; k < kDimTextKindCount; ++k) {
      const DimTextSettings& t = s.app.m_dimStyle.m_text[k];
      const bool taken = std::find(c.kinds.begin(), c.kinds.end(), k) != c.kinds.end();
      SCOPED_TRACE(std::string(1, c.letter) + " kind " + std::to_string(k));
      EXPECT_EQ(t.m_nPrecision, taken ? 4 : -9);
      EXPECT_EQ(t.m_nFormat, taken ? 2 : -9);
      EXPECT_EQ(t.m_nLocation, taken && c.location >= 0 ? c.location : -9);
      EXPECT_EQ(t.m_nOrientation, taken ? c.orientation : -9);
    }
    // 24 internal units at 8 internal units per drawing unit.
    EXPECT_DOUBLE_EQ(s.app.m_dimStyle.m_dDimTextSize, 3.0) << c.letter;
  }
}

TEST(FontSuffix, DimTextFormatIgnoresShortHeadersAndOtherTypes) {
  ScopedApp s;
  s.app.m_dimStyle.m_text[1] = {-9, -9, -9, -9};
  s.app.m_dimStyle.m_dDimTextSize = 7.0;
  PickedDimension angular('J');
  // Character 43 stands for precision 3. The header ends there, so precision is taken and the
  // values behind it stay at -9.
  std::string shortText = std::string(1, static_cast<char>(43));  // precision only
  s.app.TakeDimTextFormatFromEntity(angular.record, shortText, angular.doc);
  EXPECT_EQ(s.app.m_dimStyle.m_text[1].m_nPrecision, 3);
  EXPECT_EQ(s.app.m_dimStyle.m_text[1].m_nFormat, -9);
  EXPECT_EQ(s.app.m_dimStyle.m_text[1].m_nOrientation, -9);

  PickedDimension text('A');
  std::string header = DimText({4, 1, 2, 1, 2, 5});
  // Set again because the call for the J dimension may have replaced it; its 16 units would give a
  // size of 2.
  s.app.m_dimStyle.m_dDimTextSize = 7.0;
  s.app.TakeDimTextFormatFromEntity(text.record, header, text.doc);
  EXPECT_DOUBLE_EQ(s.app.m_dimStyle.m_dDimTextSize, 7.0);
}

TEST(FontSuffix, DimToleranceKinds) {
  // The literal is split because a hex escape takes in all hex digits that follow, and \xB10 would
  // no longer be the plus-minus character.
  const std::string pm = "\xB1" "0.05";
  // These fields follow the tolerance in the string, so each case also checks that the tolerance
  // value stops at the next control byte.
  const std::string tail = Field(5, "x") + Field(6, "y") + Field(7, "z") + kMarker + "4000000034Arial";
  // Field 4 decides the kind: starting with the plus-minus character it is a single tolerance,
  // kind 1, and otherwise the lower value of a pair, kind 2, even when empty. Without field 4 the
  // kind is 0, yet a field 3 is still stored as the upper value.
  struct Case {
    std::string fields;
    int kind;
    std::string single, upper, lower;
  } cases[] = {
      {Field(4, pm) + tail, 1, pm, "keepU", "keepD"},
      {Field(3, "+0.2") + Field(4, "-0.1") + tail, 2, "keep1", "+0.2", "-0.1"},
      {Field(1, "R") + Field(2, "mm") + Field(3, "+0.3") + tail, 0, "keep1", "+0.3", "keepD"},
      {tail, 0, "keep1", "keepU", "keepD"},
      {Field(4, ""), 2, "keep1", "keepU", ""},
  };
  for (const Case& c : cases) {
    ScopedApp s;
    DimCurrentValues& cur = s.app.m_dimCurrent;
    // Values that no case writes, so that whatever a case leaves alone can be told from what it
    // takes.
    cur.m_nTolerType = 9;
    cur.m_strToler1 = "keep1";
    cur.m_strToler2U = "keepU";
    cur.m_strToler2D = "keepD";
    PickedDimension dim('K');
    std::string text = DimText({0, 0, 0, 0, 0, 0}, "125", c.fields);
    s.app.TakeDimToleranceFromEntity(dim.record, text, dim.doc);
    EXPECT_EQ(cur.m_nTolerType, c.kind);
    EXPECT_EQ(cur.m_strToler1, c.single);
    EXPECT_EQ(cur.m_strToler2U, c.upper);
    EXPECT_EQ(cur.m_strToler2D, c.lower);
    // The three digits count hundredths: 125 gives 1.25.
    EXPECT_DOUBLE_EQ(s.app.m_dimStyle.m_dDimTolerSize, 1.25);
  }
}

TEST(FontSuffix, DimTextStyleChoosesListEntries) {
  ScopedApp s;
  DimCurrentValues& cur = s.app.m_dimCurrent;
  EXPECT_EQ(cur.m_strPrefixList[0], "None");
  EXPECT_EQ(cur.m_strPrefixList[5], "Custom5");
  // The entries are close to each other on purpose: D against Dia, and mm against mm with a
  // trailing blank. Choosing the right one needs a comparison of the whole text.
  cur.m_strPrefixList = {"None", "R", "D", "Dia", "Custom4", "Custom5"};
  cur.m_strSuffixList = {"None", "mm", "in", "mm ", "Custom4", "Custom5"};
  struct Case {
    std::string fields;
    int prefix, suffix;
  } cases[] = {
      {Field(1, "Dia") + Field(2, "in") + Field(3, "+1") + Field(4, "-1") + Field(6, "") + kMarker + "400", 3, 2},
      {Field(2, "mm") + kMarker + "400", 9, 1},       // no prefix field: prefix stays
      {Field(1, "dia") + Field(2, "MM"), 9, 9},       // case matters: both stay
      {Field(1, "None") + Field(2, "None"), 9, 9},    // entry 0 is never chosen
      {Field(1, "R"), 1, 9},
  };
  for (const Case& c : cases) {
    // The lists have entries 0 to 5, so 9 cannot be the result of a match and means that the
    // choice was left alone.
    cur.m_nPrefixChoice = 9;
    cur.m_nSuffixChoice = 9;
    PickedDimension dim('J');
    std::string text = DimText({0, 0, 0, 0, 0, 0}, "050", c.fields);
    s.app.TakeDimTextStyleFromEntity(dim.record, text, dim.doc);
    EXPECT_EQ(cur.m_nPrefixChoice, c.prefix);
    EXPECT_EQ(cur.m_nSuffixChoice, c.suffix);
  }
}

TEST(FontSuffix, DimTakeOverAllOnOneCopy) {
  ScopedApp s;
  DimCurrentValues& cur = s.app.m_dimCurrent;
  cur.m_strPrefixList = {"None", "R", "", "", "", ""};
  cur.m_strSuffixList = {"None", "mm", "", "", "", ""};
  PickedDimension dim('J', 40.0);
  // One string goes through all five calls, so a call that damaged it would spoil the results of
  // those after it.
  std::string text = DimText({2, 6, 1, 4, 3, 0}, "075",
                             Field(1, "R") + Field(2, "mm") + Field(3, "+0.1") + Field(4, "-0.2") + Field(5, "?") +
                                 Field(6, "") + kMarker + "7000000034Arial");
  // The order of the take-all command: arrow, extension line, text format,
  // tolerance, text style.
  s.app.TakeDimArrowFromEntity(dim.record, text, dim.doc);
  s.app.TakeDimExtensionFromEntity(dim.record, text, dim.doc);
  s.app.TakeDimTextFormatFromEntity(dim.record, text, dim.doc);
  s.app.TakeDimToleranceFromEntity(dim.record, text, dim.doc);
  s.app.TakeDimTextStyleFromEntity(dim.record, text, dim.doc);
  EXPECT_EQ(s.app.m_dimStyle.m_nDimArrowType, 6);
  EXPECT_EQ(s.app.m_dimStyle.m_nDimExtType, 2);
  EXPECT_EQ(s.app.m_dimStyle.m_text[1].m_nPrecision, 2);
  // For type J the location is header character 3 and the orientation character 4, here 4 and 3.
  EXPECT_EQ(s.app.m_dimStyle.m_text[1].m_nLocation, 4);
  EXPECT_EQ(s.app.m_dimStyle.m_text[1].m_nOrientation, 3);
  // The last two points are 40 internal units apart, and 40 / 8 = 5 drawing units.
  EXPECT_DOUBLE_EQ(s.app.m_dimStyle.m_dDimTextSize, 5.0);
  EXPECT_DOUBLE_EQ(s.app.m_dimStyle.m_dDimTolerSize, 0.75);
  EXPECT_EQ(cur.m_nTolerType, 2);
  EXPECT_EQ(cur.m_strToler2U, "+0.1");
  EXPECT_EQ(cur.m_strToler2D, "-0.2");
  EXPECT_EQ(cur.m_nPrefixChoice, 1);
  EXPECT_EQ(cur.m_nSuffixChoice, 1);
}

}  // namespace
