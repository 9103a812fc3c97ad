/*
 * Checks how CHALVApp loads its settings from an INI file and writes them back, down to the exact
 * text of single keys. Most tests take a ScopedApp with its own settings file, fill that file from
 * the fixture or key by key through Put and call LoadSettings, or set members and save with a mask
 * of groups, then look at the members, the file or both. Settings flattens an app into named text
 * values, so whole states can be compared before and after a trip through the file. The later
 * tests attach a drawing to the frame and show that a save first copies the drawing's values into
 * the app.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/halvapp.h"
#include "app/settingsfile.h"
#include "core/inifile.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "platform/memory/memory.h"
#include "platform/system/paths.h"
#include "platform/system/profile.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "support/tempdir.h"
#include "support/userconfigfolder.h"

namespace {

// Mask with the eleven lowest bits set, for calls that should reach each settings group at once.
// The groups are single flags joined with |, so a flag above 0x400 would not be covered by this
// value.
constexpr std::uint32_t kEveryGroup = 0x7FF;
const std::string kFixture = std::string(HALV_TEST_DATA_DIR) + "/HALV97.INI";

// Replaces the app's settings file with the fixture, byte for byte; binary mode keeps line ends as
// they are. It must run before LoadSettings. A failed ASSERT leaves just this helper, so the
// calling test carries on and then fails on its own checks.
void CopyFixture(const testsupport::ScopedApp& s) {
  const std::string content = testsupport::ReadFile(kFixture);
  // An absent or empty fixture is caught here; otherwise the load would quietly give defaults and
  // the failures would point at the wrong place.
  ASSERT_FALSE(content.empty());
  std::FILE* f = std::fopen(s.SettingsFile().c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(content.data(), 1, content.size(), f);
  std::fclose(f);
}

// Reads one key straight from the file, without going through CHALVApp, so a check on it shows
// what was really written. The fallback "<missing>" tells an absent key from one with an empty
// value.
std::string Value(const testsupport::ScopedApp& s, const char* section, const char* key) {
  return platform::ProfileReadString(section, key, "<missing>", s.SettingsFile());
}

// Writes one key into the app's settings file. It returns void because ASSERT_TRUE needs that.
void Put(const testsupport::ScopedApp& s, const char* section, const char* key, const char* value) {
  ASSERT_TRUE(platform::ProfileWriteString(section, key, value, s.SettingsFile()));
}

// Turns a setting into text that is equal just when the values are equal, which lets numbers and
// strings share one snapshot type.
template <typename T>
std::string Text(const T& v) {
  std::ostringstream out;
  // Seventeen significant digits are enough to tell any two different doubles apart, so a loss in
  // the last bit still shows up in a comparison.
  out.precision(17);
  // A stream would print a one-byte value as a character: line type 3 would come out as a control
  // character instead of "3".
  if constexpr (sizeof(T) == 1)
    out << static_cast<int>(v);
  else
    out << v;
  return out.str();
}

// Returns a copy of light i, made while the table is still locked; the guard unlocks it on return.
// The index is not checked, so it must stay below kLightCount.
LightRecord Light(const CHALVApp& app, int i) {
  platform::MemLockGuard<LightRecord> lights(app.m_hLightTable.get());
  return lights.get()[i];
}

// Unpacks the text list block: a 32-bit count at offset 0, then fixed slots of kTextListEntry
// bytes from offset 4, each holding a zero-terminated string. Text 2 therefore starts at 4 + 2 *
// kTextListEntry.
std::vector<std::string> TextList(const CHALVApp& app) {
  platform::MemLockGuard<char> block(app.m_hTextList.get());
  std::int32_t count = 0;
  // Copying the bytes avoids reading an integer through a char pointer cast to another type.
  std::memcpy(&count, block.get(), sizeof count);
  std::vector<std::string> texts;
  for (std::int32_t i = 0; i < count; ++i) texts.emplace_back(block.get() + 4 + i * CHALVApp::kTextListEntry);
  return texts;
}

// Writes the same layout that TextList reads. Nothing is checked here: each text with its
// terminator has to fit in kTextListEntry bytes, and the count in the block.
void SetTextList(CHALVApp& app, const std::vector<std::string>& texts) {
  platform::MemLockGuard<char> block(app.m_hTextList.get());
  // Clearing the whole block first removes texts of an earlier, longer list. With an empty vector
  // it leaves a count of 0 and no text at all.
  std::memset(block.get(), 0, CHALVApp::kTextListBytes);
  const auto count = static_cast<std::int32_t>(texts.size());
  std::memcpy(block.get(), &count, sizeof count);
  for (std::size_t i = 0; i < texts.size(); ++i)
    std::strcpy(block.get() + 4 + i * CHALVApp::kTextListEntry, texts[i].c_str());
}

using Snapshot = std::vector<std::pair<std::string, std::string>>;

// Every setting the settings file keeps, by name, as text.
Snapshot Settings(const CHALVApp& a) {
  // Entries are added in a fixed order, so two snapshots can be compared index by index. The text
  // list is the one part whose length varies, and it comes last. A new setting has to be added
  // here before the round-trip tests can notice its loss.
  Snapshot out;
  auto add = [&out](std::string name, std::string value) { out.emplace_back(std::move(name), std::move(value)); };
// The entry's name is the member expression as spelled in the ITEM call, for example
// "m_dDisplayGridCenter[0]". Skip sets must use that same spelling, or the entry is compared after
// all.
#define ITEM(m) add(#m, Text(a.m))
  ITEM(m_nStartAs2D); ITEM(m_nShowTipsAtStart); ITEM(m_nStartTipsAt);
  ITEM(m_dDefTextSize); ITEM(m_dDefTextAngle); ITEM(m_nDefTextAlign); ITEM(m_dDefTextVScale);
  ITEM(m_defaultFont.faceName); ITEM(m_defaultFont.weight); ITEM(m_defaultFont.italic);
  ITEM(m_defaultFont.charSet); ITEM(m_defaultFont.pitchAndFamily);
  ITEM(m_dRotationAngle); ITEM(m_nShowScrollBar); ITEM(m_dZoomInOut); ITEM(m_nRulerShow); ITEM(m_nRulerDivision);
  ITEM(m_nHatchID); ITEM(m_dHatchAngle); ITEM(m_dHatchScale);
  ITEM(m_byLineType); ITEM(m_fLineScale); ITEM(m_fLineBold); ITEM(m_nFillWideLine);
  ITEM(m_dPrintUnit); ITEM(m_nPrintCentered); ITEM(m_nPrintFitToPaper); ITEM(m_nPrintOverallArea);
  ITEM(m_nPrintPanelNumber); ITEM(m_nPrintPanelMark); ITEM(m_fTopMargin); ITEM(m_fLeftMargin);
  ITEM(m_fBottomMargin); ITEM(m_fRightMargin); ITEM(m_nPrintOrientation);
  ITEM(m_nSaveParam); ITEM(m_nSavePreviewBitmap); ITEM(m_nCoordSystem); ITEM(m_nSelectAsCreated);
  ITEM(m_n2dWorkingPlane); ITEM(m_nFillOutlineText); ITEM(m_nUseBoundingBox); ITEM(m_nUseSingleLine);
  ITEM(m_nGroupAsCreated); ITEM(m_nShadingMode); ITEM(m_nDisplayBackward); ITEM(m_nGeographicAngle);
  ITEM(m_nCoordPrec); ITEM(m_nAnglePrec); ITEM(m_nCoordFormat); ITEM(m_nAngleFormat); ITEM(m_nShowAttribute);
  ITEM(m_dimStyle.m_nDimensionType); ITEM(m_dimStyle.m_nDimTextPosition);
  ITEM(m_dimStyle.m_wDimBaseType); ITEM(m_dimStyle.m_wDimExtendType); ITEM(m_dimStyle.m_wDimProgressType);
  ITEM(m_dimStyle.m_wDimDiameterType); ITEM(m_dimStyle.m_wDimRadiusType); ITEM(m_dimStyle.m_wDimLineType);
  ITEM(m_dimStyle.m_nDimLinePosition); ITEM(m_dimStyle.m_dDimArrowSize); ITEM(m_dimStyle.m_nDimArrowType);
  ITEM(m_dimStyle.m_dDimLineOffset); ITEM(m_dimStyle.m_nDimExtType); ITEM(m_dimStyle.m_dDimExtOverShoot);
  ITEM(m_dimStyle.m_dDimExtGap); ITEM(m_dimStyle.m_dDimExtLength); ITEM(m_dimStyle.m_dDimTextSize);
  ITEM(m_dimStyle.m_nDimLink); ITEM(m_dimStyle.m_dDimTolerSize);
  // Indexed settings get names built by hand, such as "m_dimStyle.m_text[5].location";
  // KeysWrittenElsewhere builds the same strings and has to change along with these.
  for (std::size_t k = 0; k < kDimTextKindCount; ++k) {
    const DimTextSettings& t = a.m_dimStyle.m_text[k];
    const std::string n = "m_dimStyle.m_text[" + std::to_string(k) + "].";
    add(n + "format", Text(t.m_nFormat));
    add(n + "location", Text(t.m_nLocation));
    add(n + "orientation", Text(t.m_nOrientation));
    add(n + "precision", Text(t.m_nPrecision));
  }
  // Affixes and tolerances are parallel arrays, so index k means the same dimension kind in both.
  // Both go under the one name "affix[k]".
  for (std::size_t k = 0; k < kDimAffixKindCount; ++k) {
    const DimAffixes& x = a.m_dimStyle.m_affixes[k];
    const DimTolerance& t = a.m_dimStyle.m_tolerance[k];
    const std::string n = "m_dimStyle.affix[" + std::to_string(k) + "].";
    add(n + "pre", Text(x.m_nPreIndex));
    add(n + "suf", Text(x.m_nSufIndex));
    for (std::size_t i = 0; i < kDimAffixChoiceCount; ++i) {
      add(n + "prefix" + std::to_string(i), x.m_strPrefix[i]);
      add(n + "suffix" + std::to_string(i), x.m_strSuffix[i]);
    }
    add(n + "toler1", t.m_strToler1);
    add(n + "toler2U", t.m_strToler2U);
    add(n + "toler2D", t.m_strToler2D);
    add(n + "tolerType", Text(t.m_nTolerType));
  }
  ITEM(m_dFixedCursorSize); ITEM(m_nFixedCursor); ITEM(m_nCrosshair); ITEM(m_nCursorStepMode);
  ITEM(m_dCursorStepLarge); ITEM(m_dCursorStepSmall);
  ITEM(m_crPaperColor); ITEM(m_crPointColor); ITEM(m_crRubberColor); ITEM(m_cr2dCursorColor);
  ITEM(m_cr3dCursorXColor); ITEM(m_cr3dCursorYColor); ITEM(m_cr3dCursorZColor); ITEM(m_crSelectionColor);
  ITEM(m_crSelectPointColor); ITEM(m_crGridColor);
  for (std::size_t i = 0; i < kPathFolderCount; ++i) add("m_strPathDir[" + std::to_string(i) + "]", a.m_strPathDir[i]);
  for (std::size_t i = 0; i < kSymbolListDirCount; ++i)
    add("m_strSymbolListDir[" + std::to_string(i) + "]", a.m_strSymbolListDir[i]);
  ITEM(m_nDimColorCurrent); ITEM(m_crDimColor); ITEM(m_nTextColorCurrent); ITEM(m_crTextColor);
  ITEM(m_nAttrColorCurrent); ITEM(m_crAttrColor); ITEM(m_nDimLayerCurrent); ITEM(m_byDimLayer);
  ITEM(m_nDashBeforeFraction); ITEM(m_nDashAfterFeet); ITEM(m_nTextLayerCurrent); ITEM(m_byTextLayer);
  ITEM(m_nAttrLayerCurrent); ITEM(m_byAttrLayer);
  ITEM(m_strTextFont); ITEM(m_nTextStyle); ITEM(m_dTextSize); ITEM(m_nTextAlign); ITEM(m_nTextAngle);
  ITEM(m_nSnapGrid); ITEM(m_dSnapGridSize); ITEM(m_nDisplayGrid); ITEM(m_dDisplayGridSize);
  ITEM(m_nDisplayGridExtent); ITEM(m_nDisplayGridType); ITEM(m_nDisplayGridType2);
  ITEM(m_dDisplayGridCenter[0]); ITEM(m_dDisplayGridCenter[1]); ITEM(m_dDisplayGridCenter[2]);
  ITEM(m_nButtonSize); ITEM(m_nColorButtons); ITEM(m_nButtonWidth); ITEM(m_nButtonHeight);
  ITEM(m_nImageWidth); ITEM(m_nImageHeight); ITEM(m_dButtonDerivedSize);
#undef ITEM
  // The lights live in a locked memory block and not in members, so ITEM cannot reach them.
  for (int i = 0; i < static_cast<int>(CHALVApp::kLightCount); ++i) {
    const LightRecord l = Light(a, i);
    const std::string n = "light[" + std::to_string(i) + "].";
    add(n + "on", Text(l.on));
    add(n + "intensity", Text(l.intensity));
    add(n + "horizontal", Text(l.horizontalAngle));
    add(n + "vertical", Text(l.verticalAngle));
  }
  const std::vector<std::string> texts = TextList(a);
  // The count is an entry of its own, though lists of different length already differ in snapshot
  // size.
  add("textList.count", Text(texts.size()));
  for (std::size_t i = 0; i < texts.size(); ++i) add("textList[" + std::to_string(i) + "]", texts[i]);
  return out;
}

// Compares two snapshots entry by entry, leaving out the names in skip.
void ExpectSameSettings(const Snapshot& expected, const Snapshot& actual, const std::set<std::string>& skip = {}) {
  // Stops before the loop when the sizes differ, as with text lists of different length; the loop
  // would otherwise index past the end of the shorter snapshot.
  ASSERT_EQ(expected.size(), actual.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // The skip test uses the expected side's name; both snapshots come from Settings, so the same
    // index carries the same name in each.
    if (skip.count(expected[i].first)) continue;
    EXPECT_EQ(expected[i].second, actual[i].second) << expected[i].first;
  }
}

// Settings whose keys other parts of the program write: a fresh file made by
// SaveSettings does not hold them.
std::set<std::string> KeysWrittenElsewhere() {
  // These names are passed as the skip set when a file made from nothing is reloaded, since their
  // values then fall back to defaults. The line settings belong here because such a file has no
  // "Line Style" section.
  std::set<std::string> s = {"m_nStartAs2D", "m_byLineType", "m_fLineScale", "m_fLineBold", "m_nFillWideLine",
                             "m_dDisplayGridCenter[0]", "m_dDisplayGridCenter[1]", "m_dDisplayGridCenter[2]",
                             "m_nRulerShow"};
  // The m_wDim types and m_nDimLink are left out on purpose of this list: they are saved, so the
  // round trip must bring them back.
  for (const char* m : {"m_nDimensionType", "m_nDimTextPosition", "m_nDimLinePosition", "m_dDimArrowSize",
                        "m_nDimArrowType", "m_dDimLineOffset", "m_nDimExtType", "m_dDimExtOverShoot", "m_dDimExtGap",
                        "m_dDimExtLength", "m_dDimTextSize", "m_dDimTolerSize"})
    s.insert(std::string("m_dimStyle.") + m);
  for (std::size_t k = 0; k < kDimTextKindCount; ++k)
    for (const char* item : {"format", "location", "orientation", "precision"})
      s.insert("m_dimStyle.m_text[" + std::to_string(k) + "]." + item);
  // Covers each affix and tolerance entry that Settings makes, from "pre" and "suf" down to the
  // numbered prefix and suffix choices.
  for (std::size_t k = 0; k < kDimAffixKindCount; ++k) {
    const std::string n = "m_dimStyle.affix[" + std::to_string(k) + "].";
    for (const char* item : {"pre", "suf", "toler1", "toler2U", "toler2D", "tolerType"}) s.insert(n + item);
    for (std::size_t i = 0; i < kDimAffixChoiceCount; ++i) {
      s.insert(n + "prefix" + std::to_string(i));
      s.insert(n + "suffix" + std::to_string(i));
    }
  }
  return s;
}

// Gives the program folder without trailing separators, the form in which LoadSettings stores it
// as a default path. "/opt/halv/" becomes "/opt/halv", while a bare "/" stays because the last
// character is never removed.
std::string ProgramFolderPath() {
  std::string folder = platform::ProgramFolder();
  while (folder.size() > 1 && platform::IsPathSeparator(folder.back())) folder.pop_back();
  return folder;
}

}  // namespace

// --- Loading -------------------------------------------------------------------

TEST(SettingsFile, LoadsEverySectionOfTheFixture) {
  // Loads the fixture and checks members from each part of it. When the fixture changes, these
  // numbers change with it, and so do the file values expected in
  // SaveOverTheFixtureKeepsWhatNoGroupWrites.
  testsupport::ScopedApp s;
  CopyFixture(s);
  CHALVApp& a = s.app;
  a.LoadSettings();

  EXPECT_EQ(a.m_nStartAs2D, 0);
  EXPECT_EQ(TextList(a), (std::vector<std::string>{"first phrase", "second phrase", "third phrase"}));
  EXPECT_EQ(a.m_defaultFont.faceName, "Liberation Sans");
  EXPECT_EQ(a.m_defaultFont.charSet, 238);
  EXPECT_EQ(a.m_defaultFont.pitchAndFamily, 18);
  EXPECT_EQ(a.m_defaultFont.weight, 700);
  EXPECT_EQ(a.m_defaultFont.italic, 1);
  EXPECT_DOUBLE_EQ(a.m_dDefTextSize, 12.5);
  EXPECT_DOUBLE_EQ(a.m_dDefTextAngle, 45.5);
  EXPECT_DOUBLE_EQ(a.m_dDefTextVScale, 0.75);
  EXPECT_DOUBLE_EQ(a.m_dRotationAngle, 22.5);
  EXPECT_EQ(a.m_nShowScrollBar, 0);
  EXPECT_DOUBLE_EQ(a.m_dHatchAngle, 0.785398);
  EXPECT_DOUBLE_EQ(a.m_dHatchScale, 2.5);
  EXPECT_EQ(a.m_nHatchID, 7);
  EXPECT_EQ(a.m_byLineType, 3);
  EXPECT_EQ(a.m_nFillWideLine, 1);  // "Line Style" "Fill" wins over "FillWideLine"
  EXPECT_FLOAT_EQ(a.m_fLineScale, 24.5f);
  EXPECT_FLOAT_EQ(a.m_fLineBold, 1.25f);
  EXPECT_DOUBLE_EQ(a.m_dZoomInOut, 0.5);
  EXPECT_EQ(a.m_nShowTipsAtStart, 0);
  EXPECT_EQ(a.m_nStartTipsAt, 12);
  EXPECT_DOUBLE_EQ(a.m_dPrintUnit, 2.54);
  EXPECT_EQ(a.m_nPrintOverallArea, 1);
  EXPECT_FLOAT_EQ(a.m_fTopMargin, 0.25f);
  EXPECT_FLOAT_EQ(a.m_fRightMargin, 1.5f);
  EXPECT_EQ(a.m_nPrintOrientation, 2);
  EXPECT_EQ(a.m_nCoordSystem, 2);
  EXPECT_EQ(a.m_nCoordPrec, 4);
  EXPECT_EQ(a.m_nAngleFormat, 1);
  EXPECT_EQ(a.m_nShowAttribute, 1);

  const DimensionStyle& d = a.m_dimStyle;
  EXPECT_EQ(d.m_nDimensionType, 1);
  EXPECT_EQ(d.m_wDimBaseType, 10448);
  EXPECT_EQ(d.m_wDimLineType, 10446);
  EXPECT_DOUBLE_EQ(d.m_dDimArrowSize, 1.5);
  EXPECT_EQ(d.m_nDimArrowType, 2);
  EXPECT_DOUBLE_EQ(d.m_dDimExtLength, 4.0);
  EXPECT_EQ(d.m_text[0].m_nFormat, 1);
  EXPECT_EQ(d.m_text[9].m_nPrecision, 5);
  EXPECT_EQ(d.m_text[5].m_nLocation, 0);     // kind Co has no location key
  EXPECT_EQ(d.m_text[7].m_nFormat, 0);       // kind Pu has no format key
  EXPECT_EQ(d.m_text[7].m_nLocation, 2);
  EXPECT_DOUBLE_EQ(d.m_dDimTextSize, 2.5);
  EXPECT_EQ(d.m_affixes[6].m_nPreIndex, 0);
  EXPECT_EQ(d.m_affixes[3].m_nSufIndex, 4);
  EXPECT_EQ(d.m_affixes[2].m_strPrefix[1], "RadP1");
  EXPECT_EQ(d.m_affixes[6].m_strSuffix[5], "ArcS5");
  EXPECT_EQ(d.m_tolerance[4].m_strToler1, "0.06");
  EXPECT_EQ(d.m_tolerance[4].m_strToler2D, "-0.5");
  EXPECT_EQ(d.m_tolerance[5].m_nTolerType, 2);
  EXPECT_EQ(d.m_nDimLink, 1);
  EXPECT_DOUBLE_EQ(d.m_dDimTolerSize, 0.8);

  EXPECT_DOUBLE_EQ(a.m_dFixedCursorSize, 45.0);
  EXPECT_EQ(a.m_nCursorStepMode, 1);
  EXPECT_DOUBLE_EQ(a.m_dCursorStepLarge, 16.0);
  EXPECT_DOUBLE_EQ(a.m_dCursorStepSmall, 4.0);
  // A colour holds red in its lowest byte, then green, then blue, with 0x02 on top. 0x021E140A is
  // thus red 10, green 20, blue 30, the order in which the file lists the three numbers.
  EXPECT_EQ(a.m_crPaperColor, 0x021E140A);
  EXPECT_EQ(a.m_crGridColor, 0x02151413);
  // The main folders come back as written in the file; unlike the symbol folders that follow, they
  // need not exist on the machine running the test.
  EXPECT_EQ(a.m_strPathDir[kDrawingDir], "/data/halv/drawingdir");
  EXPECT_EQ(a.m_strPathDir[kExportDir], "/data/halv/exportdir");
  EXPECT_EQ(a.m_strSymbolListDir[0], "/");
  EXPECT_EQ(a.m_strSymbolListDir[1], "");
  EXPECT_EQ(a.m_strSymbolListDir[2], "");  // names no folder
  // This slot holds the program folder, which is also what a symbol folder gets when there is no
  // settings file.
  EXPECT_EQ(a.m_strSymbolListDir[3], ProgramFolderPath());

  const LightRecord l0 = Light(a, 0);
  EXPECT_EQ(l0.on, 0);
  EXPECT_FLOAT_EQ(l0.intensity, 0.5f);
  EXPECT_FLOAT_EQ(l0.horizontalAngle, 1.0f);
  const LightRecord l3 = Light(a, 3);
  EXPECT_EQ(l3.on, 1);
  EXPECT_FLOAT_EQ(l3.horizontalAngle, -1.5f);
  EXPECT_FLOAT_EQ(l3.verticalAngle, 1.25f);
  const LightRecord l2 = Light(a, 2);
  EXPECT_EQ(l2.on, 0);
  EXPECT_FLOAT_EQ(l2.intensity, 1.0f);

  EXPECT_EQ(a.m_nDimColorCurrent, 0);
  EXPECT_EQ(a.m_crDimColor, 0x02786E64);  // "Drawing Options", not "DimensionColor"
  EXPECT_EQ(a.m_crAttrColor, 0x02B4AAA0);
  EXPECT_EQ(a.m_byDimLayer, 12);
  EXPECT_EQ(a.m_nDashAfterFeet, 1);
  EXPECT_EQ(a.m_byAttrLayer, 14);
  EXPECT_EQ(a.m_strTextFont, "Courier");
  EXPECT_DOUBLE_EQ(a.m_dTextSize, 3.5);
  EXPECT_EQ(a.m_nTextAngle, 30);
  EXPECT_EQ(a.m_nSnapGrid, 1);
  EXPECT_DOUBLE_EQ(a.m_dSnapGridSize, 12.5);
  EXPECT_DOUBLE_EQ(a.m_dDisplayGridSize, 50.0);
  EXPECT_EQ(a.m_nDisplayGridType2, 1);
  EXPECT_DOUBLE_EQ(a.m_dDisplayGridCenter[1], -2.5);
  EXPECT_EQ(a.m_nButtonSize, 1);
  EXPECT_EQ(a.m_nButtonWidth, 31);
  EXPECT_EQ(a.m_nImageHeight, 23);
  EXPECT_DOUBLE_EQ(a.m_dButtonDerivedSize, 17.4);
  EXPECT_EQ(a.m_nColorButtons, 0);
  EXPECT_EQ(a.m_nRulerShow, 0);
  EXPECT_EQ(a.m_nRulerDivision, 8);
}

// Compares an app that loaded from an absent file with one that was never loaded. Settings whose
// defaults differ between the two are checked by value and then skipped; the rest must equal what
// the constructor gave.
TEST(SettingsFile, MissingFileGivesTheDefaults) {
  Snapshot constructed;
  {
    testsupport::ScopedApp fresh;
    // Taken without calling LoadSettings, so these are the constructor's own values. The snapshot
    // is plain text and outlives the app it came from.
    constructed = Settings(fresh.app);
  }
  testsupport::ScopedApp s;
  s.app.LoadSettings();
  const CHALVApp& a = s.app;
  // Where the file's defaults differ from the constructor's.
  EXPECT_EQ(a.m_nStartAs2D, 1);
  EXPECT_EQ(a.m_nRulerShow, 1);
  EXPECT_EQ(a.m_strPathDir[kVRMLDir], ProgramFolderPath());
  EXPECT_EQ(a.m_strSymbolListDir[14], ProgramFolderPath());
  EXPECT_EQ(Light(a, 0).on, 1);
  EXPECT_FLOAT_EQ(Light(a, 0).intensity, 1.0f);
  EXPECT_EQ(Light(a, 7).on, 0);
  EXPECT_FLOAT_EQ(Light(a, 7).intensity, 1.0f);
  EXPECT_EQ(TextList(a).size(), 0u);
  // The built-in prefix and suffix choices, the others named after their choice.
  EXPECT_EQ(a.m_dimStyle.m_affixes[2].m_strPrefix[1], "R");
  EXPECT_EQ(a.m_dimStyle.m_affixes[2].m_strPrefix[2], "SR");
  // The non-ASCII signs are spelled as UTF-8 bytes, so the check does not depend on how the
  // compiler reads the source file's encoding.
  EXPECT_EQ(a.m_dimStyle.m_affixes[3].m_strPrefix[1], "\xC3\x98");
  EXPECT_EQ(a.m_dimStyle.m_affixes[4].m_strSuffix[1], "x45\xC2\xB0");
  EXPECT_EQ(a.m_dimStyle.m_affixes[4].m_strSuffix[2], "C");
  EXPECT_EQ(a.m_dimStyle.m_affixes[0].m_strPrefix[0], "None");
  EXPECT_EQ(a.m_dimStyle.m_affixes[2].m_strPrefix[3], "Custom3");
  EXPECT_EQ(a.m_dimStyle.m_affixes[6].m_strSuffix[5], "Custom5");

  // Leaving a name out of this set is itself a check: light[1].on to light[7].on, for instance,
  // must still match the constructor.
  std::set<std::string> differ = {"m_nStartAs2D", "m_nRulerShow", "light[0].on"};
  for (std::size_t i = 0; i < kPathFolderCount; ++i) differ.insert("m_strPathDir[" + std::to_string(i) + "]");
  for (std::size_t i = 0; i < kSymbolListDirCount; ++i) differ.insert("m_strSymbolListDir[" + std::to_string(i) + "]");
  // A constructed light has intensity 0, while loading without a file sets 1.0, even for lights
  // that stay off.
  for (int i = 0; i < 8; ++i) differ.insert("light[" + std::to_string(i) + "].intensity");
  for (std::size_t k = 0; k < kDimAffixKindCount; ++k)
    for (std::size_t i = 0; i < kDimAffixChoiceCount; ++i) {
      differ.insert("m_dimStyle.affix[" + std::to_string(k) + "].prefix" + std::to_string(i));
      differ.insert("m_dimStyle.affix[" + std::to_string(k) + "].suffix" + std::to_string(i));
    }
  ExpectSameSettings(constructed, Settings(a), differ);
}

// --- Saving and reloading ----------------------------------------------------

TEST(SettingsFile, SaveIntoFreshFileAndReloadKeepsEverySetting) {
  // Loads the fixture, deletes the file and saves again, so whatever the second app reads back was
  // produced by the two save calls and not left over from the fixture.
  Snapshot loaded;
  std::string saved;
  {
    testsupport::ScopedApp s;
    CopyFixture(s);
    s.app.LoadSettings();
    loaded = Settings(s.app);
    // Without this the saves would update the fixture's file, and keys that no group writes would
    // survive and hide a gap.
    std::remove(s.SettingsFile().c_str());
    EXPECT_TRUE(s.app.SaveSettings(kEveryGroup));
    // The exit save is needed as well as the groups; it is the call that writes the print unit,
    // the select mode and the dimension link.
    EXPECT_TRUE(s.app.SaveSettingsAtExit());
    saved = testsupport::ReadFile(s.SettingsFile());
  }
  // A second app gets the saved bytes in a file of its own, so nothing can pass from the first app
  // to this one except through the file's content.
  testsupport::ScopedApp r;
  std::FILE* f = std::fopen(r.SettingsFile().c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(saved.data(), 1, saved.size(), f);
  std::fclose(f);

  // The vectors are compared in order, so this also pins the sequence in which the sections are
  // created. Changing the order of writes inside the save calls for a new list here.
  const std::vector<std::string> sections = platform::ProfileReadSections(r.SettingsFile());
  const std::vector<std::string> expected = {
      "Dimension",           "General Options",    "Ruler",              "Grid Options",
      "Color Options",       "Light Source Options", "Cursor Options",   "Select Mode",
      "Drawing Options",     "Default Rotation Step", "Text Options",    "Default Font",
      "Default Text Size",   "Default Text Style", "Default Text Align", "Default Text Angle",
      "Default Text VScale", "Path Options",       "Text List",          "Zoom Setting",
      "Tips Of The Day",     "Hatch Pattern",      "Toolbar Button",     "Print Options"};
  EXPECT_EQ(sections, expected);

  r.app.LoadSettings();
  // Settings not named in the skip set must come back with the very value the fixture gave them.
  ExpectSameSettings(loaded, Settings(r.app), KeysWrittenElsewhere());
}

// The counterpart of the fresh-file test: the fixture stays in place while the app saves over it.
// Keys that the save does not touch must remain, so the reload has to match completely and no skip
// set is passed.
TEST(SettingsFile, SaveOverTheFixtureKeepsWhatNoGroupWrites) {
  Snapshot loaded;
  std::string saved;
  {
    testsupport::ScopedApp s;
    CopyFixture(s);
    s.app.LoadSettings();
    loaded = Settings(s.app);
    EXPECT_TRUE(s.app.SaveSettings(kEveryGroup));
    EXPECT_TRUE(s.app.SaveSettingsAtExit());
    // The line scale keeps its text as found. Had the save rewritten it in the form used for grid
    // and cursor sizes, it would read "2.450000e+01".
    EXPECT_EQ(Value(s, "Line Style", "Scale"), "24.5");
    EXPECT_EQ(Value(s, "Grid Options", "DisplayGridCenter"), "1.5 -2.5 3.25");
    EXPECT_EQ(Value(s, "Dimension", "DimArcPrefix3"), "ArcP3");
    EXPECT_EQ(Value(s, "General Options", "OffScreenBitmap"), "1");
    // The texts close up; keys beyond them are gone.
    EXPECT_EQ(Value(s, "Text List", "TextList01"), "second phrase");
    EXPECT_EQ(Value(s, "Text List", "TextList02"), "third phrase");
    EXPECT_EQ(Value(s, "Text List", "TextList05"), "<missing>");
    saved = testsupport::ReadFile(s.SettingsFile());
  }
  testsupport::ScopedApp r;
  std::FILE* f = std::fopen(r.SettingsFile().c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(saved.data(), 1, saved.size(), f);
  std::fclose(f);
  r.app.LoadSettings();
  // Even the settings from KeysWrittenElsewhere are compared here, because their keys were in the
  // file before the save.
  ExpectSameSettings(loaded, Settings(r.app));
}

// Pins the exact text of each number format in the file. Grid, cursor and light values use
// exponent form, zoom, hatch scale and margins use six decimals, text sizes and angles are whole
// hundredths, and the print unit is a code.
TEST(SettingsFile, WriteFormats) {
  testsupport::ScopedApp s;
  CHALVApp& a = s.app;
  a.m_dSnapGridSize = 8.0;
  a.m_dFixedCursorSize = 60.0;
  a.m_dCursorStepLarge = 8.0;
  a.m_dCursorStepSmall = 2.0;
  a.m_dZoomInOut = 0.25;
  // A third has no finite decimal form; it is written as "0.333333", so this setting comes back
  // with six decimals and not with its full precision.
  a.m_dHatchScale = 1.0 / 3.0;
  a.m_fTopMargin = 0.5f;
  // Written as the code "1", since the file stores which unit is meant and not the factor.
  a.m_dPrintUnit = 0.0254;
  // The bytes from low to high are 0x80, 0x00 and 0xFF, which gives "128 0 255" in the file.
  a.m_crPaperColor = 0x02FF0080;
  a.m_dDefTextSize = 2.5;
  // In binary, 2.3 * 100 comes out just under 230. The expected "230" therefore needs rounding;
  // cutting off the fraction would write "229".
  a.m_dTextSize = 2.3;
  a.m_dDefTextAngle = -12.34;
  a.m_dRotationAngle = 15.0;
  a.SetTextFontStyle(3);
  a.m_dimStyle.m_wDimBaseType = 10448;
  {
    platform::MemLockGuard<LightRecord> lights(a.m_hLightTable.get());
    // The record's order in memory differs from the file's: here the values are on, horizontal
    // 0.5, vertical 0.25, intensity 0.75, while the file puts intensity right after the switch,
    // giving 1, 0.75, 0.5, 0.25. The inner block unlocks the table before the save reads it.
    lights.get()[0] = LightRecord{1, 0.5f, 0.25f, 0.75f, {}};
  }
  // The text list is empty at this point, so TextList00 stays absent below even though the mask
  // asks for that group too.
  EXPECT_TRUE(a.SaveSettings(kEveryGroup));
  EXPECT_TRUE(a.SaveSettingsAtExit());

  EXPECT_EQ(Value(s, "Grid Options", "SnapGridSize"), "8.000000e+00");
  EXPECT_EQ(Value(s, "Cursor Options", "FixedCursorSize"), "6.000000e+01");
  EXPECT_EQ(Value(s, "Cursor Options", "CursorSteps"), "8.000000e+00 2.000000e+00");
  EXPECT_EQ(Value(s, "Light Source Options", "LightSource0"), "1 7.500000e-01 5.000000e-01 2.500000e-01");
  EXPECT_EQ(Value(s, "Zoom Setting", "InOut"), "0.250000");
  EXPECT_EQ(Value(s, "Hatch Pattern", "Scale"), "0.333333");
  EXPECT_EQ(Value(s, "Print Options", "TopMargin"), "0.500000");
  EXPECT_EQ(Value(s, "Print Options", "Unit"), "1");
  EXPECT_EQ(Value(s, "Color Options", "PaperColor"), "128 0 255");
  EXPECT_EQ(Value(s, "Default Text Size", "TextSize"), "250");
  EXPECT_EQ(Value(s, "Text Options", "Text Size"), "230");
  EXPECT_EQ(Value(s, "Default Text Angle", "TextAngle"), "-1234");
  EXPECT_EQ(Value(s, "Default Rotation Step", "RotationAngle"), "1500");
  EXPECT_EQ(Value(s, "Default Text Style", "TextStyle"), "3");
  EXPECT_EQ(Value(s, "Dimension", "DimBaseType"), "10448");
  EXPECT_EQ(Value(s, "Select Mode", "2DSelect"), "1");
  // Groups are written only when asked for.
  EXPECT_EQ(Value(s, "Text List", "TextList00"), "<missing>");
  // This key is written with the colours, but loading takes the dimension colour from "Drawing
  // Options" and ignores this one.
  EXPECT_EQ(Value(s, "Color Options", "DimensionColor"), "0 0 0");
}

// Shows which sections a single group leaves in an empty file. The rotation step and
// "ShowScrollBar" appear whatever group is asked for.
TEST(SettingsFile, OnlyTheAskedGroupsAndTheAlwaysKeysAreWritten) {
  testsupport::ScopedApp s;
  EXPECT_TRUE(s.app.SaveSettings(kSettingsCursor));
  EXPECT_EQ(platform::ProfileReadSections(s.SettingsFile()),
            (std::vector<std::string>{"Cursor Options", "Default Rotation Step", "General Options"}));
  // "General Options" exists here just for this one key, which proves that the general group
  // itself was not written.
  EXPECT_EQ(platform::ProfileReadKeys("General Options", s.SettingsFile()),
            (std::vector<std::string>{"ShowScrollBar"}));

  testsupport::ScopedApp g;
  // The general group reaches beyond its own section, into "Ruler" and "Drawing Options". "General
  // Options" now heads the list, where above it came last, so the expected order depends on the
  // group asked for.
  EXPECT_TRUE(g.app.SaveSettings(kSettingsGeneral));
  EXPECT_EQ(platform::ProfileReadSections(g.SettingsFile()),
            (std::vector<std::string>{"General Options", "Ruler", "Drawing Options", "Default Rotation Step"}));
}

TEST(SettingsFile, ExitWritesPathsOnlyWhenString704SaysSo) {
  testsupport::ScopedApp s;
  EXPECT_TRUE(s.app.SaveSettingsAtExit());
  // The string table holds no string 704: no paths at exit.
  EXPECT_EQ(Value(s, "Path Options", "DrawingDir"), "<missing>");
  // These three keys are there although SaveSettings was never called, so the exit save writes
  // them by itself.
  EXPECT_EQ(Value(s, "Select Mode", "PointSelect"), "0");
  EXPECT_EQ(Value(s, "Dimension", "DimLink"), "0");
  EXPECT_EQ(Value(s, "Print Options", "Unit"), "0");
}

TEST(SettingsFile, UnwritableTargetFailsAndKeepsTheSettings) {
  testsupport::TempDir dir;
  // The settings folder is a plain file, so nothing can be written under it.
  const std::string blocker = dir.Write("not-a-folder", "x");
  // Nor under the user's configuration folder: the user is told once.
  const testsupport::ScopedUserConfigFolder config(blocker + "/config");
  // A bare CHALVApp is used so that the test can choose the settings folder itself. The
  // configuration folder is redirected and the message box recorder is in place before
  // BuildSettingsFilePaths runs, because that call already looks for a writable place and reports
  // the failure.
  CHALVApp app;
  testsupport::RecordingMessageBox boxes;
  app.BuildSettingsFilePaths(blocker);
  EXPECT_EQ(boxes.boxes.size(), 1u);
  // Any value other than the default 2 would do; it shows below that a failed save changes nothing
  // in memory.
  app.m_nCoordPrec = 5;
  EXPECT_FALSE(app.SaveSettings(kEveryGroup));
  EXPECT_FALSE(app.SaveSettingsAtExit());
  EXPECT_EQ(app.m_nCoordPrec, 5);
  EXPECT_FALSE(platform::FileExists(app.GetSettingsFilePath(kMainSettingsFile)));
  // With no file to read, the load puts the default 2 back over the 5, so the 5 was not kept
  // anywhere on disk.
  app.LoadSettings();
  EXPECT_EQ(app.m_nCoordPrec, 2);
}

TEST(SettingsFile, TargetThatCannotBeReplacedIsLeftAlone) {
  testsupport::ScopedApp s;
  // A folder where the file should be: no write can replace it.
  ASSERT_TRUE(std::filesystem::create_directory(s.SettingsFile()));
  // The save has to report failure and must not remove the folder to make room for its file.
  EXPECT_FALSE(s.app.SaveSettings(kSettingsColors));
  EXPECT_TRUE(platform::FolderExists(s.SettingsFile()));
  // Clears the name again, so that CopyFixture can create a real file there for the second half.
  std::filesystem::remove(s.SettingsFile());

  if (::geteuid() == 0) return;  // permissions do not hold back the superuser
  CopyFixture(s);
  const std::string before = testsupport::ReadFile(s.SettingsFile());
  const auto folder = std::filesystem::path(s.SettingsFile()).parent_path();
  // Without write permission on the folder no file can be created in it or renamed into place. The
  // execute bit stays, since without it the file inside could not be reached by the next line or
  // by the save.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // Closes the other way in: the folder's permissions alone would not stop a write into the
  // existing file.
  std::filesystem::permissions(s.SettingsFile(), std::filesystem::perms::owner_read);
  EXPECT_FALSE(s.app.SaveSettings(kEveryGroup));
  // Given back before the content is compared, so the folder can be used and cleaned up normally
  // again.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  EXPECT_EQ(testsupport::ReadFile(s.SettingsFile()), before);
}

// --- Range and form of the values read ---------------------------------------

struct ReadCase {
  // Passed to SCOPED_TRACE, so a failed check inside the lambda names the case it belongs to.
  const char* name;
  std::vector<std::array<const char*, 3>> entries;  // section, key, value
  // Runs on the app after LoadSettings has read the entries. Values that were refused are
  // recognised by the default still standing.
  std::function<void(const CHALVApp&)> check;
};

// Each case writes its few keys into an otherwise empty settings file, loads it and checks the
// outcome. Since no other key is present, a refused value shows as the default: 8 and 2 for the
// cursor steps, 60 for the fixed cursor, 0.25 for the zoom.
TEST(SettingsFile, RangeAndFormCases) {
  // Some rules can be read from neighbouring cases. A zoom of 1 is taken, while 0, 1.5 and "half"
  // fall back to 0.25. A colour is taken whole or not at all: "255 255 256" changes no component.
  // "FillWideLine" has no effect on the setting, with or without the "Line Style" key beside it.
  const std::vector<ReadCase> cases = {
      {"large step taken, small out of range",
       {{"Cursor Options", "CursorSteps", "5 20000000000"}},
       [](const CHALVApp& a) {
         // The two steps are judged one by one once both numbers are there, so a bad second step
         // does not cost the first.
         EXPECT_DOUBLE_EQ(a.m_dCursorStepLarge, 5.0);
         EXPECT_DOUBLE_EQ(a.m_dCursorStepSmall, 2.0);
       }},
      {"large step out of range, small taken",
       {{"Cursor Options", "CursorSteps", "50000000000 1"}},
       [](const CHALVApp& a) {
         EXPECT_DOUBLE_EQ(a.m_dCursorStepLarge, 8.0);
         EXPECT_DOUBLE_EQ(a.m_dCursorStepSmall, 1.0);
       }},
      {"one step alone is ignored",
       {{"Cursor Options", "CursorSteps", "3"}},
       [](const CHALVApp& a) {
         // A single number leaves both steps alone, even though 3 would be acceptable as the large
         // one.
         EXPECT_DOUBLE_EQ(a.m_dCursorStepLarge, 8.0);
         EXPECT_DOUBLE_EQ(a.m_dCursorStepSmall, 2.0);
       }},
      {"fixed cursor size at the low bound is kept out",
       {{"Cursor Options", "FixedCursorSize", "0.00001"}},
       [](const CHALVApp& a) { EXPECT_DOUBLE_EQ(a.m_dFixedCursorSize, 60.0); }},
      {"zoom 0", {{"Zoom Setting", "InOut", "0"}}, [](const CHALVApp& a) { EXPECT_DOUBLE_EQ(a.m_dZoomInOut, 0.25); }},
      {"zoom 1.5", {{"Zoom Setting", "InOut", "1.5"}}, [](const CHALVApp& a) { EXPECT_DOUBLE_EQ(a.m_dZoomInOut, 0.25); }},
      {"zoom 1", {{"Zoom Setting", "InOut", "1"}}, [](const CHALVApp& a) { EXPECT_DOUBLE_EQ(a.m_dZoomInOut, 1.0); }},
      {"zoom unreadable",
       {{"Zoom Setting", "InOut", "half"}},
       [](const CHALVApp& a) { EXPECT_DOUBLE_EQ(a.m_dZoomInOut, 0.25); }},
      {"hatch scale 0 and unreadable angle",
       {{"Hatch Pattern", "Scale", "0"}, {"Hatch Pattern", "Angle", "steep"}},
       [](const CHALVApp& a) {
         // A scale of 0 is readable but refused, and text that is no number is refused as well;
         // both end at the default.
         EXPECT_DOUBLE_EQ(a.m_dHatchScale, 1.0);
         EXPECT_DOUBLE_EQ(a.m_dHatchAngle, 0.0);
       }},
      {"line scale 0 and bold -1",
       {{"Line Style", "Scale", "0"}, {"Line Style", "Bold", "-1"}},
       [](const CHALVApp& a) {
         EXPECT_FLOAT_EQ(a.m_fLineScale, 16.0f);
         EXPECT_FLOAT_EQ(a.m_fLineBold, 0.0f);
       }},
      {"print unit 7", {{"Print Options", "Unit", "7"}}, [](const CHALVApp& a) { EXPECT_DOUBLE_EQ(a.m_dPrintUnit, 1.0); }},
      {"print unit 3", {{"Print Options", "Unit", "3"}}, [](const CHALVApp& a) { EXPECT_DOUBLE_EQ(a.m_dPrintUnit, 25.4); }},
      {"negative margin keeps 0.5",
       {{"Print Options", "LeftMargin", "-0.1"}, {"Print Options", "TopMargin", "0"}},
       [](const CHALVApp& a) {
         EXPECT_FLOAT_EQ(a.m_fLeftMargin, 0.5f);
         // Zero is a valid margin, so the limit lies just below it: 0 replaces the default 0.5
         // while -0.1 does not.
         EXPECT_FLOAT_EQ(a.m_fTopMargin, 0.0f);
       }},
      {"colour component 256 is ignored",
       {{"Color Options", "PaperColor", "255 255 256"}},
       [](const CHALVApp& a) { EXPECT_EQ(a.m_crPaperColor, 0x02FFFFFF); }},
      {"colour of two numbers is ignored",
       {{"Color Options", "SelectionColor", "1 2"}},
       [](const CHALVApp& a) { EXPECT_EQ(a.m_crSelectionColor, 0x02C800C8); }},
      {"blue colour",
       {{"Color Options", "PointColor", "0 0 255"}},
       [](const CHALVApp& a) { EXPECT_EQ(a.m_crPointColor, 0x02FF0000); }},
      {"dimension colour comes from the drawing options only",
       {{"Color Options", "DimensionColor", "9 9 9"}},
       [](const CHALVApp& a) { EXPECT_EQ(a.m_crDimColor, a.m_crCurrentColor); }},
      {"light with intensity out of range",
       {{"Light Source Options", "LightSource1", "1 1.5 0.3 0.2"}},
       [](const CHALVApp& a) {
         // The four numbers are on, intensity, horizontal and vertical angle. An intensity of 1.5
         // gives 1.0, and the other three are still taken. With fewer than four numbers, as in the
         // next case, the light stays as it was.
         const LightRecord l = Light(a, 1);
         EXPECT_EQ(l.on, 1);
         EXPECT_FLOAT_EQ(l.intensity, 1.0f);
         EXPECT_FLOAT_EQ(l.horizontalAngle, 0.3f);
         EXPECT_FLOAT_EQ(l.verticalAngle, 0.2f);
       }},
      {"light of three numbers is ignored",
       {{"Light Source Options", "LightSource0", "0 0.5 0.3"}},
       [](const CHALVApp& a) { EXPECT_EQ(Light(a, 0).on, 1); }},
      {"line style fill wins over fill wide line",
       {{"Drawing Options", "FillWideLine", "1"}, {"Line Style", "Fill", "0"}},
       [](const CHALVApp& a) { EXPECT_EQ(a.m_nFillWideLine, 0); }},
      {"fill wide line alone",
       {{"Drawing Options", "FillWideLine", "1"}},
       [](const CHALVApp& a) { EXPECT_EQ(a.m_nFillWideLine, 0); }},
      {"scaled text size", {{"Default Text Size", "TextSize", "250"}},
       [](const CHALVApp& a) { EXPECT_DOUBLE_EQ(a.m_dDefTextSize, 2.5); }},
      {"unreadable snap grid size keeps its value",
       {{"Grid Options", "SnapGridSize", "fine"}},
       [](const CHALVApp& a) { EXPECT_DOUBLE_EQ(a.m_dSnapGridSize, 8.0); }},
      {"empty face name takes the default face",
       {{"Default Font", "FaceName", ""}, {"Default Text Style", "TextStyle", "9"}},
       [](const CHALVApp& a) {
         // An empty value is treated as if no face had been named, so the font never ends up
         // without a name.
         EXPECT_EQ(a.m_defaultFont.faceName, "Arial CE");
         EXPECT_EQ(a.m_defaultFont.weight, 400);  // style 9 changes nothing
       }},
      {"dimension reals as decimal text",
       {{"Dimension", "DimArrowSize", "abc"}, {"Dimension", "DimExtGap", ""}, {"Dimension", "DimTolerSize", "1.75mm"}},
       [](const CHALVApp& a) {
         // These values follow looser rules than the grid size above, where "fine" keeps the old
         // value. Here "abc" counts as 0, an empty text gives 1.0, and "1.75mm" is read up to the
         // first character that does not belong to the number.
         EXPECT_DOUBLE_EQ(a.m_dimStyle.m_dDimArrowSize, 0.0);
         EXPECT_DOUBLE_EQ(a.m_dimStyle.m_dDimExtGap, 1.0);
         EXPECT_DOUBLE_EQ(a.m_dimStyle.m_dDimTolerSize, 1.75);
       }},
      {"existing symbol folder is kept, a missing one emptied",
       {{"Path Options", "SymbolListDir5", "/"}, {"Path Options", "SymbolListDir6", "/no/such/place"}},
       [](const CHALVApp& a) {
         // The keys count from 1 and the array from 0, so "SymbolListDir5" lands in slot 4 and
         // "SymbolListDir6" in slot 5.
         EXPECT_EQ(a.m_strSymbolListDir[4], "/");
         EXPECT_EQ(a.m_strSymbolListDir[5], "");
       }},
      {"main folders are not checked",
       {{"Path Options", "MacroDir", "/no/such/place"}},
       [](const CHALVApp& a) { EXPECT_EQ(a.m_strPathDir[kMacroDir], "/no/such/place"); }},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new app and file for each case, so no key or loaded value carries over to the next.
    testsupport::ScopedApp s;
    for (const auto& [section, key, value] : c.entries) Put(s, section, key, value);
    s.app.LoadSettings();
    c.check(s.app);
  }
}

// Follows one text through load and save: it sits under key 01 behind an empty key 00, becomes the
// first text in memory, and is saved as key 00.
TEST(SettingsFile, TextListClosesUpEmptyKeysAndSavesFromZero) {
  testsupport::ScopedApp s;
  Put(s, "Text List", "TextList00", "");
  Put(s, "Text List", "TextList01", "only");
  s.app.LoadSettings();
  EXPECT_EQ(TextList(s.app), std::vector<std::string>{"only"});
  EXPECT_TRUE(s.app.SaveSettings(kSettingsTextList));
  EXPECT_EQ(Value(s, "Text List", "TextList00"), "only");
  EXPECT_EQ(Value(s, "Text List", "TextList01"), "<missing>");  // no stale copy left behind

  // Emptied in memory, emptied in the file.
  SetTextList(s.app, {});
  // Saving an empty list has to delete the old keys. If it merely wrote nothing, "only" would come
  // back at the next load.
  EXPECT_TRUE(s.app.SaveSettings(kSettingsTextList));
  EXPECT_TRUE(platform::ProfileReadKeys("Text List", s.SettingsFile()).empty());
  s.app.LoadSettings();
  EXPECT_TRUE(TextList(s.app).empty());

  testsupport::ScopedApp e;
  // With no texts and no earlier section, the group does not even create "Text List"; the two
  // sections expected here are the ones written with any group.
  EXPECT_TRUE(e.app.SaveSettings(kSettingsTextList));
  EXPECT_EQ(platform::ProfileReadSections(e.SettingsFile()),
            (std::vector<std::string>{"Default Rotation Step", "General Options"}));
}

TEST(SettingsFile, TextSizeRoundTripsInHundredths) {
  // Sizes with at most two decimals, the finest step the file can hold. 2.3 is the delicate one,
  // because its product with 100 falls just below 230.
  for (double size : {2.5, 2.3, 0.07, 123.45}) {
    SCOPED_TRACE(size);
    testsupport::ScopedApp s;
    s.app.m_dDefTextSize = size;
    EXPECT_TRUE(s.app.SaveSettings(kSettingsTextDefaults));
    // Wiped in memory so that the value checked below can come only from the file.
    s.app.m_dDefTextSize = 0.0;
    s.app.LoadSettings();
    // The size is rebuilt from a whole number of hundredths, so the last bit may differ from the
    // literal; the tolerance allows for that and for nothing visible.
    EXPECT_NEAR(s.app.m_dDefTextSize, size, 1e-12);
  }
}

TEST(SettingsFile, PrintUnitWrittenBackByFactor) {
  // The factors 1.0, 0.0254, 2.54 and 25.4 map to codes 0 to 3. A factor that matches none of
  // them, such as 3.0, is written as "0", just as loading the unknown code 7 gives the factor 1.0.
  const std::pair<double, const char*> cases[] = {{1.0, "0"}, {0.0254, "1"}, {2.54, "2"}, {25.4, "3"}, {3.0, "0"}};
  for (const auto& [factor, written] : cases) {
    testsupport::ScopedApp s;
    s.app.m_dPrintUnit = factor;
    EXPECT_TRUE(s.app.SaveSettingsAtExit());
    EXPECT_EQ(Value(s, "Print Options", "Unit"), written) << factor;
  }
}

// --- The current drawing's settings --------------------------------------------

class SettingsFileWithDrawing : public ::testing::Test {
 protected:
  // Makes the member document the active drawing, which is where SaveSettings and
  // TakeDefaultsFromDocument take their values from.
  SettingsFileWithDrawing() { s.frame.SetActiveChildDocument(&doc); }
  // Members are destroyed in reverse order, so doc goes before s. Detaching it here keeps the
  // frame from holding a pointer to a dead document while the app is torn down.
  ~SettingsFileWithDrawing() override { s.frame.SetActiveChildDocument(nullptr); }
  testsupport::ScopedApp s;
  CHALVDoc doc;
};

TEST_F(SettingsFileWithDrawing, GridGroupTakesTheDrawingsGrid) {
  doc.m_bShowSnapGrid = true;
  doc.m_dSnapGridSpacing = 4.5;
  doc.m_bShowGrid = true;
  doc.m_dDisplayGridSize = 20.0;
  doc.m_nDisplayGridExtent = 7;
  doc.m_nGridType = 3;
  doc.m_nDisplayGridType2 = 2;
  EXPECT_TRUE(s.app.SaveSettings(kSettingsGrid));
  // The save changes the app as well as the file: the drawing's grid becomes the app's own
  // setting, with true turned into 1.
  EXPECT_EQ(s.app.m_nSnapGrid, 1);
  EXPECT_DOUBLE_EQ(s.app.m_dSnapGridSize, 4.5);
  EXPECT_EQ(s.app.m_nDisplayGridType, 3);
  EXPECT_EQ(Value(s, "Grid Options", "SnapGridSize"), "4.500000e+00");
  EXPECT_EQ(Value(s, "Grid Options", "DisplayGrid"), "1");
  EXPECT_EQ(Value(s, "Grid Options", "DisplayGridSize"), "2.000000e+01");
  EXPECT_EQ(Value(s, "Grid Options", "DisplayGridExtent"), "7");
  EXPECT_EQ(Value(s, "Grid Options", "DisplayGridType2"), "2");
  // The grid colour lives in "Color Options", yet it is written with the grid group, without the
  // colours group being asked for.
  EXPECT_EQ(Value(s, "Color Options", "GridColor"), "192 192 192");
}

TEST_F(SettingsFileWithDrawing, LightGroupCopiesTheDrawingsLights) {
  LightRecord l{};
  l.on = 1;
  l.intensity = 0.25f;
  l.horizontalAngle = 1.5f;
  l.verticalAngle = -0.5f;
  // Index 5 is used on both sides: light 5 of the drawing becomes light 5 of the app and the key
  // "LightSource5".
  ASSERT_TRUE(doc.SetLight(5, l));
  EXPECT_TRUE(s.app.SaveSettings(kSettingsLights));
  EXPECT_EQ(Light(s.app, 5).on, 1);
  EXPECT_FLOAT_EQ(Light(s.app, 5).intensity, 0.25f);
  EXPECT_EQ(Value(s, "Light Source Options", "LightSource5"), "1 2.500000e-01 1.500000e+00 -5.000000e-01");
}

TEST_F(SettingsFileWithDrawing, TextGroupTakesTheDrawingsTextDefaults) {
  doc.m_strFontName = "Gentium";
  doc.m_nTextDefaultAlign = 2;
  doc.m_dTextDefaultSize = 3.25;
  doc.m_nTextDefaultStyle = 1;
  doc.m_dTextDefaultAngle = 45.0;
  // The first field is the colour and the third the layer, as the checks on 0x02010203 and 9 below
  // show.
  doc.m_kindDefaults[kDefaultsAttr] = KindDefaults{0x02010203, false, 9, false};
  doc.m_kindDefaults[kDefaultsText] = KindDefaults{0x02040506, false, 8, true};
  doc.m_bShowAttribute = true;
  EXPECT_TRUE(s.app.SaveSettings(kSettingsTextDefaults));
  EXPECT_EQ(s.app.m_strTextFont, "Gentium");
  EXPECT_DOUBLE_EQ(s.app.m_dTextSize, 3.25);
  // The drawing's angle is a double, the app's a whole number. It is written as plain "45", unlike
  // the size just before it, where 3.25 is stored as "325" hundredths.
  EXPECT_EQ(s.app.m_nTextAngle, 45);
  EXPECT_EQ(s.app.m_crAttrColor, 0x02010203);
  EXPECT_EQ(s.app.m_byTextLayer, 8);
  EXPECT_EQ(s.app.m_nShowAttribute, 1);
  EXPECT_EQ(Value(s, "Text Options", "Text Font"), "Gentium");
  EXPECT_EQ(Value(s, "Text Options", "Text Size"), "325");
  EXPECT_EQ(Value(s, "Text Options", "Text Angle"), "45");
  // 0x02010203 has 3 in its lowest byte, so the file lists the colour as "3 2 1".
  EXPECT_EQ(Value(s, "Drawing Options", "AttrColor"), "3 2 1");
  EXPECT_EQ(Value(s, "Drawing Options", "AttrLayer"), "9");
  // The text group also writes this one key of the general options.
  EXPECT_EQ(Value(s, "General Options", "ShowAttribute"), "1");
}

TEST_F(SettingsFileWithDrawing, DrawingDefaultsKeepTheAttributeColourToo) {
  doc.m_kindDefaults[kDefaultsDim] = KindDefaults{0x02111111, false, 4, false};
  doc.m_kindDefaults[kDefaultsAttr] = KindDefaults{0x02222222, false, 5, false};
  EXPECT_TRUE(s.app.SaveSettings(kSettingsDrawingDefaults));
  EXPECT_EQ(s.app.m_crDimColor, 0x02111111);
  EXPECT_EQ(s.app.m_byDimLayer, 4);
  EXPECT_EQ(s.app.m_crAttrColor, 0x02222222);
  // 0x11 is 17 and 0x22 is 34, in each of the three components.
  EXPECT_EQ(Value(s, "Drawing Options", "DimColor"), "17 17 17");
  EXPECT_EQ(Value(s, "Drawing Options", "AttrColor"), "34 34 34");
  // The attribute colour is shared with the text group, but the text keys themselves are not
  // written by this one.
  EXPECT_EQ(Value(s, "Text Options", "Text Font"), "<missing>");
}

TEST_F(SettingsFileWithDrawing, GeneralGroupWritesTheDrawingsSwitches) {
  doc.m_nFillOutlineText = 0;
  doc.m_nUseBoundingBox = 1;
  doc.m_nUseSingleLine = 1;
  doc.m_bShowAttribute = true;
  EXPECT_TRUE(s.app.SaveSettings(kSettingsGeneral));
  EXPECT_EQ(Value(s, "General Options", "FillOutlineText"), "0");
  EXPECT_EQ(Value(s, "General Options", "UseBoundingBox"), "1");
  EXPECT_EQ(Value(s, "General Options", "UseSingleLine"), "1");
  EXPECT_EQ(Value(s, "General Options", "ShowAttribute"), "1");
  // The drawing's switch has reached the app too, so it also applies once this drawing is gone.
  EXPECT_EQ(s.app.m_nUseBoundingBox, 1);
}

// Calls TakeDefaultsFromDocument with one mask after another on the same app. The copies add up,
// so each step also checks that settings of groups not yet named are still untouched, and the
// order of the steps matters.
TEST_F(SettingsFileWithDrawing, TakeDefaultsCopiesOnlyTheNamedGroups) {
  doc.m_bShowAttribute = true;
  doc.m_bShowSnapGrid = true;
  doc.m_kindDefaults[kDefaultsDim] = KindDefaults{0x02333333, false, 6, false};
  doc.m_kindDefaults[kDefaultsText] = KindDefaults{0x02444444, false, 7, false};
  LightRecord l{};
  l.on = 1;
  l.intensity = 0.5f;
  ASSERT_TRUE(doc.SetLight(4, l));

  // Neither of these two groups takes lights, attributes or dimension defaults from a drawing, so
  // the app stays as constructed.
  s.app.TakeDefaultsFromDocument(kSettingsCursor | kSettingsColors);
  EXPECT_EQ(s.app.m_nShowAttribute, 0);
  EXPECT_EQ(s.app.m_crDimColor, 0x02000000);
  EXPECT_EQ(Light(s.app, 4).on, 0);

  s.app.TakeDefaultsFromDocument(kSettingsLights);
  EXPECT_EQ(Light(s.app, 4).on, 1);
  EXPECT_EQ(s.app.m_nSnapGrid, 0);
  EXPECT_EQ(s.app.m_nShowAttribute, 0);

  s.app.TakeDefaultsFromDocument(kSettingsGrid);
  EXPECT_EQ(s.app.m_nSnapGrid, 1);
  EXPECT_EQ(s.app.m_crDimColor, 0x02333333);
  EXPECT_EQ(s.app.m_crTextColor, 0x02000000);  // grid brings the dimension defaults only

  // The general group brings the attribute switch and the text defaults, which completes what the
  // earlier steps left out.
  s.app.TakeDefaultsFromDocument(kSettingsGeneral);
  EXPECT_EQ(s.app.m_nShowAttribute, 1);
  EXPECT_EQ(s.app.m_crTextColor, 0x02444444);
  EXPECT_EQ(s.app.m_byTextLayer, 7);
  // Taking defaults works in memory alone; writing is left to the save calls.
  EXPECT_FALSE(platform::FileExists(s.SettingsFile()));
}

TEST(SettingsFile, DrawingGroupsWithoutADrawingWriteTheDefaults) {
  testsupport::ScopedApp s;
  // With no active drawing the app's own members are what gets saved, so these two values must
  // reach the file unchanged.
  s.app.m_nSnapGrid = 1;
  s.app.m_crAttrColor = 0x02030201;
  s.app.TakeDefaultsFromDocument(kEveryGroup);  // no drawing: nothing to take
  EXPECT_TRUE(s.app.SaveSettings(kSettingsDrawingDefaults | kSettingsGrid | kSettingsGeneral | kSettingsLights));
  EXPECT_EQ(Value(s, "Grid Options", "SnapGrid"), "1");
  EXPECT_EQ(Value(s, "Drawing Options", "AttrColor"), "1 2 3");
  // Nothing was loaded here, so the intensity is the constructor's 0 and not the 1.0 that
  // LoadSettings would have set.
  EXPECT_EQ(Value(s, "Light Source Options", "LightSource7"), "0 0.000000e+00 0.000000e+00 0.000000e+00");
}
