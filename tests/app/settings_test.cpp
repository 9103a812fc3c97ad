/*
 * Checks the settings held by the application object, from construction to the values worked out
 * from them. The first group builds a fresh application and reads its fields, with no settings
 * file path built yet. The later groups cover the memory blocks it owns, the table of settings
 * file paths, the positions of the options pages, the default font and the toolbar button sizes.
 * Building the path table also fills the page positions, so both are empty or absent before that
 * call. Font and button values follow a mode field, which has to be set before the method that
 * reads it is called.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "app/halvapp.h"
#include "platform/memory/memory.h"
#include "platform/system/paths.h"
#include "support/appfixture.h"
#include "support/tempdir.h"
#include "support/userconfigfolder.h"

namespace {

using Switches = std::array<std::optional<std::string>, kOptionsPageCount>;

// Gives all pages the same switch text; a test then overwrites single entries by page index.
// Entries of a plain Switches{} are missing instead, which is a separate case from empty text.
Switches AllSwitches(const char* value) {
  Switches s;
  s.fill(std::string(value));
  return s;
}

// A block that cannot be locked counts as not zero, so a missing block cannot pass as a cleared
// one. The caller must pass no more bytes than the block holds.
bool BlockIsZero(platform::MemHandle h, std::size_t bytes) {
  platform::MemLockGuard<unsigned char> p(h);
  if (!p.get()) return false;
  for (std::size_t i = 0; i < bytes; ++i)
    if (p.get()[i] != 0) return false;
  return true;
}

}  // namespace

// --- Constructor defaults ----------------------------------------------------

TEST(AppSettingsDefaults, StartUpTextRotationAndView) {
  CHALVApp app;
  EXPECT_EQ(app.m_nStartAs2D, 0);
  EXPECT_EQ(app.m_nShowTipsAtStart, 1);
  EXPECT_EQ(app.m_nStartTipsAt, 0);
  EXPECT_DOUBLE_EQ(app.m_dDefTextSize, 8.0);
  EXPECT_DOUBLE_EQ(app.m_dDefTextAngle, 0.0);
  EXPECT_EQ(app.m_nDefTextAlign, 0);
  EXPECT_DOUBLE_EQ(app.m_dDefTextVScale, 1.0);
  // The same face, character set and pitch that InitDefaultFont gives for character set mode 0,
  // the mode a new application starts in.
  EXPECT_EQ(app.m_defaultFont.faceName, "Arial CE");
  EXPECT_EQ(app.m_defaultFont.charSet, 0);
  EXPECT_EQ(app.m_defaultFont.pitchAndFamily, 34);
  EXPECT_DOUBLE_EQ(app.m_dRotationAngle, 15.0);
  EXPECT_EQ(app.m_nShowScrollBar, 1);
  EXPECT_DOUBLE_EQ(app.m_dZoomInOut, 0.25);
  EXPECT_EQ(app.m_nRulerShow, 0);
  EXPECT_EQ(app.m_nRulerDivision, 4);
}

TEST(AppSettingsDefaults, HatchLineStyleAndPrint) {
  CHALVApp app;
  EXPECT_EQ(app.m_nHatchID, 0);
  EXPECT_DOUBLE_EQ(app.m_dHatchAngle, 0.0);
  EXPECT_DOUBLE_EQ(app.m_dHatchScale, 1.0);
  EXPECT_EQ(app.m_byLineType, 0);
  EXPECT_FLOAT_EQ(app.m_fLineScale, 16.0f);
  EXPECT_FLOAT_EQ(app.m_fLineBold, 0.0f);
  EXPECT_EQ(app.m_nFillWideLine, 0);
  EXPECT_DOUBLE_EQ(app.m_dPrintUnit, 1.0);
  EXPECT_EQ(app.m_nPrintCentered, 1);
  EXPECT_EQ(app.m_nPrintFitToPaper, 1);
  EXPECT_EQ(app.m_nPrintOverallArea, 0);
  EXPECT_EQ(app.m_nPrintPanelNumber, 0);
  EXPECT_EQ(app.m_nPrintPanelMark, 0);
  for (float m : {app.m_fTopMargin, app.m_fLeftMargin, app.m_fBottomMargin, app.m_fRightMargin})
    EXPECT_FLOAT_EQ(m, 0.5f);
  EXPECT_EQ(app.m_nPrintOrientation, 1);
}

TEST(AppSettingsDefaults, GeneralOptions) {
  CHALVApp app;
  // The values are copied into the table from the fields, and the key is there only to name the
  // failing entry in the message. CoordSystem is the one default here that is negative.
  struct {
    const char* key;
    std::int32_t value;
    std::int32_t expected;
  } cases[] = {
      {"SaveParam", app.m_nSaveParam, 1},         {"SavePreviewBitmap", app.m_nSavePreviewBitmap, 1},
      {"CoordSystem", app.m_nCoordSystem, -1},    {"SelectAsCreated", app.m_nSelectAsCreated, 0},
      {"2dWorkingPlane", app.m_n2dWorkingPlane, 0}, {"FillOutlineText", app.m_nFillOutlineText, 1},
      {"UseBoundingBox", app.m_nUseBoundingBox, 0}, {"UseSingleLine", app.m_nUseSingleLine, 0},
      {"GroupAsCreated", app.m_nGroupAsCreated, 0}, {"ShadingMode", app.m_nShadingMode, 0},
      {"DisplayBackward", app.m_nDisplayBackward, 0}, {"GeographicAngle", app.m_nGeographicAngle, 0},
      {"CoordPrec", app.m_nCoordPrec, 2},         {"AnglePrec", app.m_nAnglePrec, 0},
      {"CoordFormat", app.m_nCoordFormat, 0},     {"AngleFormat", app.m_nAngleFormat, 0},
      {"ShowAttribute", app.m_nShowAttribute, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, c.expected) << c.key;
}

TEST(AppSettingsDefaults, DimensionStyle) {
  CHALVApp app;
  // A reference into the application, so it must not be used after app is gone.
  const DimensionStyle& d = app.m_dimStyle;
  EXPECT_EQ(d.m_wDimBaseType, 10446);
  EXPECT_EQ(d.m_wDimExtendType, 10446);
  EXPECT_EQ(d.m_wDimProgressType, 10446);
  EXPECT_EQ(d.m_wDimDiameterType, 10445);
  EXPECT_EQ(d.m_wDimRadiusType, 10445);
  EXPECT_EQ(d.m_wDimLineType, 10445);
  EXPECT_DOUBLE_EQ(d.m_dDimArrowSize, 1.0);
  EXPECT_EQ(d.m_nDimArrowType, 4);
  EXPECT_DOUBLE_EQ(d.m_dDimLineOffset, 2.0);
  EXPECT_EQ(d.m_nDimExtType, 1);
  EXPECT_DOUBLE_EQ(d.m_dDimExtOverShoot, 0.5);
  EXPECT_DOUBLE_EQ(d.m_dDimExtGap, 1.0);
  EXPECT_DOUBLE_EQ(d.m_dDimExtLength, 2.0);
  // Precision 3 for every kind but the angular one (index 1), which has 1.
  for (int k = 0; k < kDimTextKindCount; ++k)
    EXPECT_EQ(d.m_text[static_cast<std::size_t>(k)].m_nPrecision, k == 1 ? 1 : 3) << "kind " << k;
  // The tolerance limits are kept as text with their signs, so the strings are compared exactly:
  // "+0.01" and "0.01" are different defaults.
  for (const DimTolerance& t : d.m_tolerance) {
    EXPECT_EQ(t.m_strToler1, "0.01");
    EXPECT_EQ(t.m_strToler2U, "+0.01");
    EXPECT_EQ(t.m_strToler2D, "-0.01");
    EXPECT_EQ(t.m_nTolerType, 0);
  }
  EXPECT_DOUBLE_EQ(d.m_dDimTextSize, 0.0);
  EXPECT_EQ(d.m_nDimLink, 0);
  EXPECT_DOUBLE_EQ(d.m_dDimTolerSize, 0.5);
}

TEST(AppSettingsDefaults, CursorSelectModeAndGrid) {
  CHALVApp app;
  EXPECT_DOUBLE_EQ(app.m_dFixedCursorSize, 60.0);
  EXPECT_EQ(app.m_nFixedCursor, 0);
  EXPECT_EQ(app.m_nCrosshair, 0);
  EXPECT_EQ(app.m_nCursorStepMode, 2);
  EXPECT_DOUBLE_EQ(app.m_dCursorStepLarge, 8.0);
  EXPECT_DOUBLE_EQ(app.m_dCursorStepSmall, 2.0);
  EXPECT_EQ(app.m_n2DSelect, 1);
  EXPECT_EQ(app.m_n2DSelectCopy1, 1);
  EXPECT_EQ(app.m_n2DSelectCopy2, 1);
  EXPECT_EQ(app.m_nPointSelect, 0);
  EXPECT_EQ(app.m_nSnapGrid, 0);
  EXPECT_DOUBLE_EQ(app.m_dSnapGridSize, 8.0);
  EXPECT_EQ(app.m_nDisplayGrid, 0);
  EXPECT_DOUBLE_EQ(app.m_dDisplayGridSize, 40.0);
  EXPECT_EQ(app.m_nDisplayGridExtent, 20);
  EXPECT_EQ(app.m_nDisplayGridType, 1);
  EXPECT_EQ(app.m_nDisplayGridType2, 0);
  for (double c : app.m_dDisplayGridCenter) EXPECT_DOUBLE_EQ(c, 0.0);
}

// The top byte 0x02 marks a palette-relative colour, and the lower bytes are blue, green and red
// from high to low. So 0x020000FF is pure red, 0x02FF0000 pure blue, and 0x0200C800 a green of
// 200. The brush is the exception: it is plain 0, without the mark.
TEST(AppSettingsDefaults, ColoursArePaletteRelative) {
  CHALVApp app;
  struct {
    const char* name;
    std::int32_t value;
    std::int32_t expected;
  } cases[] = {
      {"current", app.m_crCurrentColor, 0x02000000},     {"paper", app.m_crPaperColor, 0x02FFFFFF},
      {"point", app.m_crPointColor, 0x02000000},         {"rubber", app.m_crRubberColor, 0x0200C800},
      {"2d cursor", app.m_cr2dCursorColor, 0x02000000},  {"3d cursor x", app.m_cr3dCursorXColor, 0x02000000},
      {"3d cursor y", app.m_cr3dCursorYColor, 0x020000FF}, {"3d cursor z", app.m_cr3dCursorZColor, 0x0200FF00},
      {"selection", app.m_crSelectionColor, 0x02C800C8}, {"select point", app.m_crSelectPointColor, 0x02FF0000},
      {"grid", app.m_crGridColor, 0x02C0C0C0},           {"rubber 2", app.m_crRubberColor2, 0x02FF0000},
      {"brush", app.m_crBrushColor, 0},                  {"dimension", app.m_crDimColor, 0x02000000},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
}

TEST(AppSettingsDefaults, DrawingAndTextOptionsAndToolbar) {
  CHALVApp app;
  EXPECT_EQ(app.m_nDimColorCurrent, 1);
  EXPECT_EQ(app.m_nTextColorCurrent, 1);
  EXPECT_EQ(app.m_nAttrColorCurrent, 1);
  EXPECT_EQ(app.m_nDimLayerCurrent, 1);
  EXPECT_EQ(app.m_nTextLayerCurrent, 1);
  EXPECT_EQ(app.m_nAttrLayerCurrent, 1);
  EXPECT_EQ(app.m_byDimLayer, 1);
  EXPECT_EQ(app.m_byTextLayer, 1);
  EXPECT_EQ(app.m_byAttrLayer, 1);
  EXPECT_EQ(app.m_nDashBeforeFraction, 0);
  EXPECT_EQ(app.m_nDashAfterFeet, 0);
  EXPECT_EQ(app.m_strTextFont, "Ariel");
  EXPECT_DOUBLE_EQ(app.m_dTextSize, 2.0);
  EXPECT_EQ(app.m_nTextStyle, 0);
  EXPECT_EQ(app.m_nTextAlign, 0);
  EXPECT_EQ(app.m_nTextAngle, 0);
  // Size 0 goes with the 23 by 21 buttons checked in the toolbar test at the end.
  EXPECT_EQ(app.m_nButtonSize, 0);
  EXPECT_EQ(app.m_nColorButtons, 1);
  for (const std::string& p : app.m_strPathDir) EXPECT_TRUE(p.empty());
  for (const std::string& p : app.m_strSymbolListDir) EXPECT_TRUE(p.empty());
}

TEST(AppSettingsDefaults, CommandOptionValues) {
  CHALVApp app;
  const CommandOptionValues& o = app.m_cmdOptions;
  // The fifth circle value is the arc length of radius 160 over 30 degrees.
  EXPECT_NEAR(o.circle[4], 160.0 * 30.0 * 3.14159265358979323846 / 180.0, 1e-9);
  // Index 4, checked above, comes to about 83.78, since 160 times 30 degrees in radians (0.5236)
  // is 83.78.
  EXPECT_DOUBLE_EQ(o.circle[1], 400.0);
  EXPECT_EQ(o.rotateMode, 2);
  EXPECT_FLOAT_EQ(o.rotateAngle, 90.0f);
  EXPECT_EQ(o.polygonSides, 6);
  EXPECT_EQ(o.sphereSegments1, 16);
  EXPECT_EQ(o.hemisphereSegments2, 9);
  EXPECT_EQ(o.torusSegments1, 48);
  for (double s : o.filletSize) EXPECT_DOUBLE_EQ(s, 24.0);
  // This angle is held in radians: pi / 6 is about 0.5236, or 30 degrees. The rotate angle above
  // is a plain 90.
  EXPECT_NEAR(o.shadingAngle, 3.14159265358979323846 / 6.0, 1e-12);
  EXPECT_EQ(o.shading[8], 3);
  for (std::int32_t r : o.recordOption) EXPECT_EQ(r, 1);
  EXPECT_EQ(o.newDrawingPointType, 1);
}

TEST(AppSettingsDefaults, WorkingStateStartsEmpty) {
  CHALVApp app;
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_FALSE(app.m_startup.complete);
  EXPECT_EQ(app.m_automation.document, nullptr);
  EXPECT_EQ(app.m_hPendingParams.get(), nullptr);
  EXPECT_EQ(app.m_hMultiFileSelection.get(), nullptr);
  EXPECT_EQ(app.m_nSkipEntityTypeCount, 0);
  EXPECT_EQ(app.m_nCharSetMode, 0);
  // Before the path table is built there is no settings file and no page.
  for (int slot = 0; slot < kSettingsFileCount; ++slot) EXPECT_TRUE(app.GetSettingsFilePath(slot).empty());
  // Page positions stay absent until BuildSettingsFilePaths works them out.
  for (std::int32_t p : app.m_nPagePos) EXPECT_EQ(p, kPageAbsent);
}

// --- Owned memory blocks ------------------------------------------------------

TEST(AppSettingsBlocks, TextListAndLightTableAreZeroFilledAndFreed) {
  // The count is taken before the application exists and compared after the inner scope has
  // destroyed it, so a block that the application fails to free shows up as a difference.
  const std::size_t before = platform::MemLiveBlocks();
  {
    CHALVApp app;
    // The handles are asserted first because the size and content checks below mean nothing
    // without a block.
    ASSERT_NE(app.m_hTextList.get(), nullptr);
    ASSERT_NE(app.m_hLightTable.get(), nullptr);
    EXPECT_EQ(platform::MemSize(app.m_hTextList.get()), 5208u);
    EXPECT_EQ(platform::MemSize(app.m_hLightTable.get()), 1024u);
    EXPECT_TRUE(BlockIsZero(app.m_hTextList.get(), 5208));
    EXPECT_TRUE(BlockIsZero(app.m_hLightTable.get(), 1024));
    // Blocks that other parts hand over are freed with the application too.
    app.m_hPendingParams.reset(platform::MemAlloc(platform::kMemMoveable | platform::kMemZeroInit, 206));
  }
  EXPECT_EQ(platform::MemLiveBlocks(), before);
}

TEST(AppSettingsBlocks, FailedAllocationLeavesHandlesNull) {
  const std::size_t before = platform::MemLiveBlocks();
  {
    // Must stand before the application, because the constructor is what allocates the two blocks.
    // It is also destroyed after it, so the failure setting covers the whole life of the
    // application.
    platform::ScopedAllocFailure fail(0, 100);
    CHALVApp app;
    EXPECT_EQ(app.m_hTextList.get(), nullptr);
    EXPECT_EQ(app.m_hLightTable.get(), nullptr);
  }
  // With both handles null the destructor has nothing to free, and the count must come out
  // unchanged.
  EXPECT_EQ(platform::MemLiveBlocks(), before);
}

// --- Settings-file path table -------------------------------------------------

TEST(AppSettingsPaths, EverySlotIsItsFileBesideTheFolder) {
  testsupport::TempDir dir;
  CHALVApp app;
  app.BuildSettingsFilePaths(dir.path());
  // The order of the names is the order of the slots, so moving one here or in the application
  // breaks the match between slot number and file.
  const char* names[kSettingsFileCount] = {"HV97DEF.INI", "HV97CMD.INI",  "HV97KEY.INI", "HV97KEY.SYS",
                                           "HV97MENU.SYS", "HVHATCH.SYS", "HALV97.INI",  "Wait.ani"};
  for (int slot = 0; slot < kSettingsFileCount; ++slot)
    EXPECT_EQ(app.GetSettingsFilePath(slot), dir.path() + "/" + names[slot]) << "slot " << slot;
  // The temporary folder can be written, so the main settings file stays beside the others. The
  // next test shows where it goes otherwise.
  EXPECT_EQ(app.GetSettingsFilePath(kMainSettingsFile), dir.File("HALV97.INI"));
  // One below the first slot and one past the last give an empty path, so a caller with a bad slot
  // number gets no file name.
  EXPECT_TRUE(app.GetSettingsFilePath(-1).empty());
  EXPECT_TRUE(app.GetSettingsFilePath(kSettingsFileCount).empty());
}

TEST(AppSettingsPaths, FolderWithTrailingSeparatorGetsNoSecondOne) {
  // Neither folder can be written: HALV97.INI goes to the user's folder.
  const testsupport::ScopedUserConfigFolder config;
  CHALVApp app;
  app.BuildSettingsFilePaths("/opt/halv/");
  // Only the main settings file moves to the user's folder; the defaults file keeps the given
  // folder even though that cannot be written.
  EXPECT_EQ(app.GetSettingsFilePath(kDefaultsFile), "/opt/halv/HV97DEF.INI");
  EXPECT_EQ(app.GetSettingsFilePath(kMainSettingsFile), config.path() + "/halvorine/HALV97.INI");
  // The root folder is nothing but a separator, so the result must be "/HV97DEF.INI" with one
  // slash. Calling the method again replaces the paths of the first call.
  app.BuildSettingsFilePaths("/");
  EXPECT_EQ(app.GetSettingsFilePath(kDefaultsFile), "/HV97DEF.INI");
}

TEST(AppSettingsPaths, DefaultFolderIsTheProgramFolder) {
  CHALVApp app;
  app.BuildSettingsFilePaths();
  // Holds when the program folder can be written, since the main settings file is otherwise placed
  // in the user's folder.
  EXPECT_EQ(app.GetSettingsFilePath(kMainSettingsFile), platform::ProgramFolder() + "/HALV97.INI");
}

TEST(AppSettingsPaths, ScopedAppPointsIntoItsOwnFolder) {
  testsupport::ScopedApp a;
  EXPECT_EQ(a.SettingsFile(), a.settingsDir.File("HALV97.INI"));
  EXPECT_TRUE(platform::FolderExists(a.settingsDir.path()));
}

TEST(AppSettingsPaths, StringTableShowsEveryPageAndLeavesStartIn2DOff) {
  CHALVApp app;
  app.BuildSettingsFilePaths("/tmp");
  // Positions count from 1 while pages are indexed from 0: with no page left out, page 0 gets 1
  // and page 13 gets 14. The call above filled them, as the constructor leaves them absent.
  for (int i = 0; i < kOptionsPageCount; ++i) EXPECT_EQ(app.m_nPagePos[static_cast<std::size_t>(i)], i + 1);
  EXPECT_EQ(app.m_nStartAs2D, 0);
}

// --- Options page positions -----------------------------------------------------

TEST(AppSettingsPages, PositionsFromTheSwitches) {
  // Pages are numbered in index order. Switch "1" leaves a page out and uses up no number, "2"
  // gives the page its number negated, and other or missing text gives the plain number.
  struct Case {
    const char* name;
    Switches switches;
    std::array<std::int32_t, kOptionsPageCount> expected;
  };
  const std::int32_t A = kPageAbsent;
  Switches generalOff = AllSwitches("0");
  generalOff[kPageGeneral] = "1";
  // A negated page still uses up its number: Material at index 4 becomes -5 and the page after it
  // gets 6.
  Switches materialNegative = AllSwitches("0");
  materialNegative[kPageMaterial] = "2";
  Switches missingAndOdd = AllSwitches("1");
  missingAndOdd[kPageView] = std::nullopt;  // a missing string shows the page
  missingAndOdd[kPageMenu] = "x";           // any text but "1" shows it
  missingAndOdd[kPageText] = "";
  // View at index 0 is left out, so index 1 gets 1. Grid at index 2 gets the next number, negated
  // to -2, and index 3 goes on with 3. Text is left out at index 13, so the last number given is
  // 12.
  Switches mixed = AllSwitches("0");
  mixed[kPageView] = "1";
  mixed[kPageGrid] = "2";
  mixed[kPageText] = "1";
  const Case cases[] = {
      {"all shown", AllSwitches("0"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
      {"all missing", Switches{}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
      {"General left out", generalOff, {1, A, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
      {"Material negative", materialNegative, {1, 2, 3, 4, -5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
      {"all left out", AllSwitches("1"), {A, A, A, A, A, A, A, A, A, A, A, A, A, A}},
      {"missing and odd texts", missingAndOdd, {1, A, A, A, A, A, A, A, A, 2, A, A, A, 3}},
      {"left out before a negative one", mixed, {A, 1, -2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, A}},
  };
  // The positions depend on the switches alone, so no application object is needed.
  for (const Case& c : cases) EXPECT_EQ(CHALVApp::ComputePagePositions(c.switches), c.expected) << c.name;
}

// --- Default font and button geometry --------------------------------------------

TEST(AppSettingsFont, CharacterSetModeChoosesCharSetAndPitch) {
  CHALVApp app;
  struct {
    std::int32_t mode;
    int charSet;
    int pitch;
  } cases[] = {{0, 0, 34}, {1, 136, 17}, {2, 128, 17}, {3, 0, 34}};
  // Modes 1 and 2 change the character set and share pitch 17. Mode 3 gives the same values as
  // mode 0, so a mode outside the known ones falls back to the default.
  for (const auto& c : cases) {
    // InitDefaultFont reads the mode from the application, so it has to be set before the call.
    app.m_nCharSetMode = c.mode;
    FontDescription f;
    // Starts from values that differ from the expected ones, so that a field left untouched would
    // show. The weight comes back as 400 and not as zero.
    f.weight = 700;
    f.italic = 1;
    f.height = -13;
    app.InitDefaultFont(f);
    EXPECT_EQ(f.faceName, "Arial CE") << c.mode;
    EXPECT_EQ(f.charSet, c.charSet) << c.mode;
    EXPECT_EQ(f.pitchAndFamily, c.pitch) << c.mode;
    // The description is cleared first.
    EXPECT_EQ(f.weight, 400) << c.mode;
    EXPECT_EQ(f.italic, 0) << c.mode;
    EXPECT_EQ(f.height, 0) << c.mode;
  }
}

// In both sizes the button is 7 wider and 6 higher than its image: 16 by 15 gives 23 by 21, and 24
// by 23 gives 31 by 29. The derived size is 0.6 of the button height: 21 gives 12.6 and 29 gives
// 17.4.
TEST(AppSettingsToolbar, ButtonGeometryFollowsTheSizeSetting) {
  CHALVApp app;
  // The small geometry is already in place after construction, with no call to ApplyButtonGeometry
  // here.
  EXPECT_EQ(app.m_nButtonWidth, 23);
  EXPECT_EQ(app.m_nButtonHeight, 21);
  EXPECT_EQ(app.m_nImageWidth, 16);
  EXPECT_EQ(app.m_nImageHeight, 15);
  EXPECT_NEAR(app.m_dButtonDerivedSize, 12.6, 1e-12);
  app.m_nButtonSize = 1;
  // Code that changes the size setting must call this afterwards, because the widths and heights
  // are stored fields worked out from it.
  app.ApplyButtonGeometry();
  EXPECT_EQ(app.m_nButtonWidth, 31);
  EXPECT_EQ(app.m_nButtonHeight, 29);
  EXPECT_EQ(app.m_nImageWidth, 24);
  EXPECT_EQ(app.m_nImageHeight, 23);
  EXPECT_NEAR(app.m_dButtonDerivedSize, 17.4, 1e-12);
}
