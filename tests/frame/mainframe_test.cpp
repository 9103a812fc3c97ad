/*
 * Checks what a main frame holds once it is constructed: command lists and built-in tables, the
 * palette, the settings taken from the ini store and the work blocks. Table tests read the frame
 * that ScopedApp provides. Settings tests write their keys first and then construct another
 * CMainFrame, because the values are read at construction. The last tests cover a frame whose
 * allocations failed, one without an application and one that outlives its application, where
 * calls must fail quietly.
 */
#include "frame/mainframe.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "app/coresettings.h"
#include "platform/memory/memory.h"
#include "support/appfixture.h"

namespace {

using Ids = std::vector<std::int32_t>;

// ---- String-table lists ---------------------------------------------------------------

TEST(MainFrameTables, ShippedToolboxListsAndGroups) {
  testsupport::ScopedApp scoped;
  const CMainFrame& f = scoped.frame;
  // The zeros are entries in their own right and take up positions, so they must stay when the
  // list is edited.
  EXPECT_EQ(f.ToolboxCommands(kListMainToolbar),
            (Ids{57600, 57601, 10019, 0, 10017, 0, 57635, 57634, 57637, 0, 57643, 57644, 0,
                 10301, 10106, 10040, 0, 10298, 10299, 0, 10430, 10002, 10718, 0, 57669}));
  EXPECT_EQ(f.ToolboxCommands(kListInPlaceToolbar).size(), 20u);
  EXPECT_EQ(f.ToolboxCommands(kListSnapToolbox).front(), 10222);
  EXPECT_EQ(f.ToolboxCommands(kListColorToolbox),
            (Ids{10230, 10238, 10246, 10254, 10262, 10270, 10278, 10286, 10115, 10338}));
  ASSERT_EQ(f.ToolboxCommands(kListCommandToolbox).size(), 13u);

  EXPECT_EQ(f.ToolboxGroup(0)[0], 10000);
  EXPECT_EQ(f.ToolboxGroup(0)[1], 10001);
  // The group has two commands here; the rest of a row reads as 0, which marks the end for whoever
  // walks it.
  EXPECT_EQ(f.ToolboxGroup(0)[2], 0);
  EXPECT_EQ(f.ToolboxGroup(2)[15], 10606);  // the sixteen-command Line group
  EXPECT_EQ(f.ToolboxGroup(10)[8], 10327);
  // Buttons 11 and 12 have no group strings; rows past the list stay empty.
  for (int row : {11, 12, 13, 17})
    for (std::int32_t id : f.ToolboxGroup(row)) EXPECT_EQ(id, 0) << "row " << row;
}

TEST(MainFrameTables, CommandListReaderSkipsWhatDoesNotParse) {
  struct Case {
    const char* name;
    std::map<unsigned, std::string> strings;
    std::size_t capacity;
    Ids expected;
  };
  // The string at the first id, here 100, is the count and the entries follow from 101. The count
  // says how many ids to try, not how many entries come back: with a count of 4 and "7", "x", "0",
  // "9" the result is 7, 0, 9. A bad or missing entry leaves no gap, whereas a readable "0" is
  // kept. Without a usable count nothing is read.
  const std::vector<Case> cases = {
      {"count missing", {{101, "5"}}, 20, {}},
      {"count not a number", {{100, "many"}, {101, "5"}}, 20, {}},
      {"negative count", {{100, "-3"}, {101, "5"}}, 20, {}},
      {"bad entry skipped, later ones move up", {{100, "4"}, {101, "7"}, {102, "x"}, {103, "0"}, {104, "9"}}, 20,
       {7, 0, 9}},
      {"missing entry skipped", {{100, "3"}, {101, "1"}, {103, "3"}}, 20, {1, 3}},
      {"count held to the capacity", {{100, "999"}, {101, "1"}, {102, "2"}, {103, "3"}}, 2, {1, 2}},
      {"leading blanks allowed", {{100, " 2"}, {101, " 10025"}, {102, "10026"}}, 20, {10025, 10026}},
  };
  for (const Case& c : cases) {
    // A missing string is told apart from an empty one by returning nullopt.
    const auto lookup = [&](unsigned id) -> std::optional<std::string> {
      auto it = c.strings.find(id);
      if (it == c.strings.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(ReadCommandList(100, c.capacity, lookup), c.expected) << c.name;
  }
}

TEST(MainFrameTables, BuiltInGroupsBitmapsAndColourGrid) {
  testsupport::ScopedApp scoped;
  const CMainFrame& f = scoped.frame;
  // Groups count from 1, so the first number belongs to group 1; 0 and 11 lie just outside and
  // must give empty groups.
  const std::array<std::size_t, 10> counts{26, 24, 26, 24, 24, 23, 24, 24, 29, 29};
  for (int g = 1; g <= 10; ++g) EXPECT_EQ(f.CommandGroup(g).size(), counts[static_cast<std::size_t>(g - 1)]) << g;
  EXPECT_TRUE(f.CommandGroup(0).empty());
  EXPECT_TRUE(f.CommandGroup(11).empty());
  const auto g8 = f.CommandGroup(8);
  // Places 2 and 17 fit a run of sixteen consecutive numbers, 10609 to 10624, and place 18 leaves
  // it.
  EXPECT_EQ(g8[2], 10609);
  EXPECT_EQ(g8[17], 10624);
  EXPECT_EQ(g8[18], 10120);

  // The ids fit 5350 + 4 * (group - 1) + variant: group 10 with variant 3 gives 5350 + 36 + 3 =
  // 5389.
  EXPECT_EQ(f.GroupBitmapId(1, 0), 5350);
  EXPECT_EQ(f.GroupBitmapId(1, 3), 5353);
  EXPECT_EQ(f.GroupBitmapId(10, 0), 5386);
  EXPECT_EQ(f.GroupBitmapId(10, 3), 5389);
  EXPECT_EQ(f.GroupBitmapId(11, 0), 0);

  // The commands fit 10230 + 8 * first + second, so (1, 3) gives 10241. An index outside 0 to 7
  // gives 0: (1, 8) must not run on into 10246, the command of (2, 0).
  EXPECT_EQ(f.ColorCommandAt(0, 0), 10230);
  EXPECT_EQ(f.ColorCommandAt(7, 7), 10293);
  EXPECT_EQ(f.ColorCommandAt(1, 3), 10241);
  EXPECT_EQ(f.ColorCommandAt(1, 8), 0);
  EXPECT_EQ(f.ColorCommandAt(8, 0), 0);
  EXPECT_EQ(f.ColorCommandAt(-1, 0), 0);
}

// ---- Frame palette ----------------------------------------------------------------------

// The short display names of the entity types; a type of no name (a
// dimension, an attribute, a grid row) is "Unknown".
TEST(MainFrameTables, EntityTypeNames) {
  const std::map<unsigned, std::string> names = {
      {1, "Vector"},   {2, "Ellipse"},   {3, "Text"},     {13, "Text"},     {4, "Curve"},    {5, "Arc"},
      {7, "Ellip Arc"}, {11, "Bezier"},  {12, "Bz Curve"}, {16, "Cir Arc"}, {17, "Hatch"},   {22, "Text Arc"},
      {24, "Arrow"},   {26, "Symbol"},   {31, "Plane"},   {32, "Grid"},     {90, "Bitmap"},  {74, "Unknown"},
      {15, "Unknown"}, {33, "Unknown"},  {0, "Unknown"},
  };
  for (const auto& [type, name] : names) EXPECT_EQ(CMainFrame::GetEntityTypeName(type), name) << type;
}

TEST(MainFramePalette, EntriesFollowTheLevelTable) {
  const auto rgb = BuildFramePaletteTriples();
  // Entry i takes the three values from 3 * i on, in the order red, green, blue.
  const auto entry = [&](int i) {
    return std::array<int, 3>{rgb[static_cast<std::size_t>(3 * i)], rgb[static_cast<std::size_t>(3 * i + 1)],
                              rgb[static_cast<std::size_t>(3 * i + 2)]};
  };
  EXPECT_EQ(entry(0), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(entry(8), (std::array<int, 3>{0, 109, 170}));
  EXPECT_EQ(entry(9), (std::array<int, 3>{0, 73, 170}));
  EXPECT_EQ(entry(128), (std::array<int, 3>{0, 146, 0}));
  EXPECT_EQ(entry(255), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(entry(1), (std::array<int, 3>{0, 0, 85}));
  EXPECT_EQ(entry(16 * 3 + 12), (std::array<int, 3>{109, 0, 255}));

  testsupport::ScopedApp scoped;
  const CMainFrame& f = scoped.frame;
  ASSERT_EQ(f.FramePalette().Size(), 256);
  // The same entry 8 as above, (0, 109, 170), with blue in the high byte: 170 is 0xAA, 109 is 0x6D
  // and red is 0.
  EXPECT_EQ(f.FramePalette().Entry(8), 0xAA6D00u);  // 0x00bbggrr
  // The block holds plain triples, 256 * 3 = 768 bytes, without the fourth byte a palette entry
  // has.
  ASSERT_EQ(platform::MemSize(f.FramePaletteColors()), 768u);
  platform::MemLockGuard<std::uint8_t> block(f.FramePaletteColors());
  ASSERT_TRUE(block);
  EXPECT_EQ(std::vector<std::uint8_t>(block.get(), block.get() + 768), std::vector<std::uint8_t>(rgb.begin(), rgb.end()));
}

// ---- Settings read at construction --------------------------------------------------------

TEST(MainFrameSettings, CommandLineHistoryKeepsNonEmptyKeysInOrder) {
  testsupport::ScopedApp scoped;
  {
    // This frame is built before any key is written, so it shows the history of an empty store.
    CMainFrame none;
    EXPECT_TRUE(none.CommandLineHistory().empty());
  }
  // The keys are written out of order and one is empty. The history follows the key numbers and
  // closes the gaps, so CmdLine05 ends up second.
  ASSERT_TRUE(WriteIniString("Command Line", "CmdLine05", "second"));
  ASSERT_TRUE(WriteIniString("Command Line", "CmdLine00", "first"));
  ASSERT_TRUE(WriteIniString("Command Line", "CmdLine03", ""));
  CMainFrame f;
  EXPECT_EQ(f.CommandLineHistory(), (std::vector<std::string>{"first", "second"}));
}

TEST(MainFrameSettings, HistoryLinesAreBoundedInCountAndLength) {
  testsupport::ScopedApp scoped;
  // Both limits are passed at once: 25 lines must be cut to 20, and the first line of 400
  // characters to 259.
  std::vector<std::string> lines(25, "x");
  lines[0] = std::string(400, 'a');
  scoped.frame.SetCommandLineHistory(lines);
  ASSERT_EQ(scoped.frame.CommandLineHistory().size(), 20u);
  EXPECT_EQ(scoped.frame.CommandLineHistory()[0].size(), 259u);
}

TEST(MainFrameSettings, StartValuesAndTheEmbeddingOverrides) {
  testsupport::ScopedApp scoped;
  // Most values differ from what a frame takes without the key, so a key that is not read shows
  // up. Settings not written here, such as the ten minutes of the auto save, check the defaults.
  ASSERT_TRUE(WriteIniInt("General Options", "OffScreenBitmap", 0));
  ASSERT_TRUE(WriteIniInt("ScrollBar", "Show", 1));
  ASSERT_TRUE(WriteIniInt("Coord Bar", "DX", 0));
  ASSERT_TRUE(WriteIniInt("Auto Save", "Save", 1));
  ASSERT_TRUE(WriteIniInt("Symbol Dialog", "right", 640));
  {
    CMainFrame f;
    EXPECT_FALSE(f.m_bOffScreenBitmap);
    EXPECT_TRUE(f.m_barShown.scrollBars);
    EXPECT_FALSE(f.m_bEmbedding);
    EXPECT_FALSE(f.m_bCoordBarField[4]);  // DX
    EXPECT_TRUE(f.m_bCoordBarField[3]);  // X
    EXPECT_EQ(f.m_autoSave.mode, 1);
    EXPECT_EQ(f.m_autoSave.minutes, 10);
    // The "right" key goes to index 2 of the window rectangle.
    EXPECT_EQ(f.m_symbolLibrary.windowRect[2], 640);
    EXPECT_EQ(f.m_barShown.coordBar, -1);
    EXPECT_EQ(f.m_pointConstraints.angleOffset, 5.0);
    EXPECT_EQ(f.m_pointConstraints.fixedDistance, 10.0);
    EXPECT_EQ(f.m_fileDialogs.fileTypes[7].kind, 7);
    EXPECT_EQ(f.m_fileDialogs.openDialogKind, -1);
  }
  // The flag is set after the first frame is gone and before the second is built, because it
  // counts at construction. The ini still says 0 for the bitmap and 1 for the scroll bars;
  // embedding overrides both.
  scoped.app.m_startup.embedded = true;
  CMainFrame embedded;
  EXPECT_TRUE(embedded.m_bOffScreenBitmap);
  EXPECT_FALSE(embedded.m_barShown.scrollBars);
  EXPECT_TRUE(embedded.m_bEmbedding);
}

// ---- Work blocks and construction failure ---------------------------------------------------

TEST(MainFrameBlocks, EighteenZeroFilledWorkBlocks) {
  testsupport::ScopedApp scoped;
  const CMainFrame& f = scoped.frame;
  ASSERT_TRUE(f.HasWorkBlocks());
  EXPECT_FALSE(f.ConstructionFailed());
  for (int i = 0; i < CMainFrame::kWorkBlockCount; ++i) EXPECT_EQ(platform::MemSize(f.WorkBlock(i)), 40000u);
  for (int i = 0; i < CMainFrame::kPointBlockCount; ++i) {
    ASSERT_EQ(platform::MemSize(f.PointBlock(i)), 165000u);
    platform::MemLockGuard<PointRecord> points(f.PointBlock(i));
    // Looking at record 4999 and not at the first shows that the zero fill reaches far into the
    // block.
    EXPECT_EQ(points[4999].x, 0.0);
    EXPECT_EQ(points[4999].flag, 0);
  }
}

TEST(MainFrameBlocks, AFailedBlockRefusesTheWindowAndLeaksNothing) {
  testsupport::ScopedApp scoped;
  // Counted once the scoped application exists, so its own blocks are part of the base and just
  // those of the frames under test can change the number.
  const std::size_t before = platform::MemLiveBlocks();
  for (int fail : {0, 12, 13, 17}) {
    std::unique_ptr<CMainFrame> f;
    {
      // The failure covers the construction alone; the inner block ends it so that the checks
      // below run with normal allocation. The frame is held by a pointer to outlive that block.
      platform::ScopedAllocFailure failure(fail, 1);
      f = std::make_unique<CMainFrame>();
    }
    EXPECT_TRUE(f->ConstructionFailed()) << fail;
    EXPECT_FALSE(f->HasWorkBlocks()) << fail;
    // Answering -1 to the create message is how a window refuses to be created.
    EXPECT_EQ(f->Loop()->SendMessage(f->Handle(), platform::kWmCreate, 0, 0), -1) << fail;
    EXPECT_FALSE(f->LoadFrame()) << fail;
    // The frame has to be destroyed before counting, since the blocks it did get are released with
    // it.
    f.reset();
    EXPECT_EQ(platform::MemLiveBlocks(), before) << fail;
  }
}

TEST(MainFrameBlocks, WithoutAnApplicationTheFrameHasALoopOfItsOwn) {
  // The test means something only if no application is left over from elsewhere, so this is
  // asserted first.
  ASSERT_EQ(HalvApp(), nullptr);
  CMainFrame f;
  ASSERT_NE(f.Loop(), nullptr);
  EXPECT_EQ(f.Loop()->FindTarget(f.Handle()), &f);
  // The start value differs from the 1 sent below. The second argument of MakeCommandWParam is
  // what must arrive in inputOrigin.
  f.m_routing.inputOrigin = 7;
  EXPECT_EQ(f.Loop()->SendMessage(f.Handle(), platform::kWmCommand, platform::MakeCommandWParam(10025, 1), 0), 0);
  EXPECT_EQ(f.m_routing.inputOrigin, 1);
}

TEST(MainFrameBlocks, AFrameThatOutlivesItsLoopStaysQuiet) {
  std::unique_ptr<CMainFrame> f;
  {
    // The application ends with this block while the frame lives on, and the frame must then
    // report a null loop and not a stale pointer.
    CHALVApp app;
    f = std::make_unique<CMainFrame>();
  }
  ASSERT_EQ(f->Loop(), nullptr);
  f->m_routing.inputOrigin = 4;
  // This call and the next have no result to check; the point is that they return without a loop
  // to work with.
  f->EndCommandAck(f->BeginCommandAck());
  f->StartClickWindow();
  EXPECT_FALSE(f->StartAutoSaveTimer());
  EXPECT_FALSE(f->LoadFrame());
  CHALVDoc doc;
  // The status starts at 0, so the busy value can only have come from the call, which must return
  // without waiting for a loop that is gone.
  std::uint16_t status = 0;
  f->RunCommandAndWait(&doc, 10025, status);
  EXPECT_EQ(status, kAutomationStatusBusy);
  EXPECT_TRUE(f->OnCommand(platform::MakeCommandWParam(10025, 0), 0) == false);
}

}  // namespace
