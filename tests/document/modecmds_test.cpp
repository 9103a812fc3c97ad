// The mode, bar and switch commands of the drawing, Close, the input-lock
// commands and the measure of the entity at a point.

#include "document/modecmds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/filecmdfixture.h"
#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "document/halvdoc_commandmap.h"
#include "docfixture.h"
#include "frame/mainframe.h"
#include "platform/window/messages.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "support/tempdir.h"
#include "frame/bars/viewbar.h"
#include "support/widgetapp.h"
#include "view/viewcmd_fixture.h"
#include "view/viewwin_fixture.h"

namespace {

using Calls = std::vector<std::string>;

// A test stores one of these in the frame's m_routing.inputOrigin before it runs a command, and
// the handlers branch on it. Command 10000, for instance, starts with flags 40 from the
// accelerator and 8 from the menu.
constexpr std::uint16_t kOriginMenu = platform::kOriginMenu;
constexpr std::uint16_t kOriginAccel = platform::kOriginAccelerator;
constexpr std::uint16_t kOriginDrop = platform::kOriginFile;
constexpr std::uint16_t kOriginMacro = platform::kOriginMacro;
constexpr std::uint16_t kOriginAuto = platform::kOriginAutomation;

// Both ids lead to the same command: closing through kFileClose is recorded as "S10387/8", the
// number of kClose.
constexpr std::uint16_t kClose = 10387;
constexpr std::uint16_t kFileClose = 57602;
constexpr std::uint16_t kBeginningPoint = 10373;
constexpr std::uint16_t kLockFeedback = 10707;
constexpr std::uint16_t kLockOnly = 10708;
// Neither 0 nor 1, the two values the section commands write, so a command that leaves
// m_nSectionRender alone can be told from one that sets it.
constexpr std::int32_t kUnsetRender = -7;

// Records the handlers' calls as "S<id>/<flags>", "E<id>/<flags>", "F<id>"
// and "beep"; the start answers as told.
class RecordingEngine final : public DocCommandEngine {
 public:
  // The call is recorded before the answer is given, so a refused start still leaves its "S"
  // entry. The id becomes the running command just for a nonzero answer; after a refusal
  // m_wRunningCommand keeps what it held, which the input-lock and texture-mapping checks rely on.
  int Start(CHALVDoc& doc, std::uint16_t id, std::uint16_t flags) override {
    calls.push_back("S" + std::to_string(id) + "/" + Hex(flags));
    if (startAnswer) doc.m_wRunningCommand = id;
    return startAnswer;
  }
  void Execute(CHALVDoc&, std::uint16_t id, std::uint16_t flags) override {
    calls.push_back("E" + std::to_string(id) + "/" + Hex(flags));
  }
  void Feedback(CHALVDoc&, std::uint16_t id) override { calls.push_back("F" + std::to_string(id)); }
  bool InputLocked() const override { return locked; }
  void Beep() override { calls.push_back("beep"); }

  // Writes lower-case hexadecimal without a prefix, so flags 0x2000 read "2000" in the expected
  // calls. A 16-bit value needs four digits at most and fits the buffer with its terminator.
  static std::string Hex(std::uint16_t v) {
    char text[8];
    std::snprintf(text, sizeof text, "%x", v);
    return text;
  }
  Calls calls;
  // Stays as set from one Run to the next. A test that tried a refusal has to put 1 back before it
  // expects another command to start.
  int startAnswer = 1;
  bool locked = false;
};

class ModeCommandsTest : public ::testing::Test {
 protected:
  CHALVApp& app() { return scoped.app; }
  CMainFrame& frame() { return scoped.frame; }
  // Clears the record before the command and returns a copy after it, so a result holds the calls
  // of one command. RunModeCommand has to return true even where no call is expected: a locked or
  // absent target still counts as handled. The lock and the start answer are left to the caller.
  Calls Run(std::uint16_t id, std::uint16_t origin = kOriginMenu) {
    frame().m_routing.inputOrigin = origin;
    engine.calls.clear();
    EXPECT_TRUE(RunModeCommand(doc, id, engine)) << id;
    return engine.calls;
  }

  // Declared ahead of the drawing so that the application and its frame are built first and
  // destroyed last; members are destroyed in reverse order.
  testsupport::ScopedApp scoped;
  CHALVDoc doc;
  RecordingEngine engine;
};

// The handlers check the lock first: a locked case gives one beep and no start. Otherwise Start
// comes first and Execute with 2000 follows a nonzero answer. The toggle 10132 looks at
// m_n2DSelect: with 1 it runs 10001, with 0 it runs 10000, and the calls carry that id in place of
// 10132.
TEST_F(ModeCommandsTest, SelectionModesStartByOriginAndLock) {
  struct Case {
    std::uint16_t id;
    std::uint16_t origin;
    bool locked;
    int startAnswer;
    std::int32_t twoDSelect;
    Calls calls;
  };
  const Case cases[] = {
      // An accelerator interrupts the running command; the menu ends it.
      {10000, kOriginAccel, false, 1, 1, {"S10000/40", "E10000/2000"}},
      {10000, kOriginMenu, false, 1, 1, {"S10000/8", "E10000/2000"}},
      {10001, kOriginMacro, false, 1, 1, {"S10001/8", "E10001/2000"}},
      {10001, kOriginMenu, false, 0, 1, {"S10001/8"}},
      {10000, kOriginAccel, true, 1, 1, {"beep"}},
      // Point select always interrupts.
      {10002, kOriginMenu, false, 1, 1, {"S10002/40", "E10002/2000"}},
      {10002, kOriginMenu, true, 1, 1, {"beep"}},
      // The toggle runs the other mode's handler.
      {10132, kOriginMenu, false, 1, 1, {"S10001/8", "E10001/2000"}},
      {10132, kOriginMenu, false, 1, 0, {"S10000/8", "E10000/2000"}},
      {10132, kOriginAccel, false, 1, 0, {"S10000/40", "E10000/2000"}},
      {10132, kOriginMenu, true, 1, 0, {"beep"}},
  };
  // The engine and the application outlive a case, so the lock, the answer and the selection mode
  // are all set anew before the run.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " origin " + std::to_string(c.origin));
    engine.locked = c.locked;
    engine.startAnswer = c.startAnswer;
    app().m_n2DSelect = c.twoDSelect;
    EXPECT_EQ(Run(c.id, c.origin), c.calls);
  }
}

// m_nPagePos gives the position of a page in the options sheet, and a value of 0 or below means
// the page is absent. For a present page the position is stored as the frame's start page and
// command 10300 opens the sheet. With the layer page at 4 the start page becomes 4; at -4 it stays
// 99 and nothing starts.
TEST_F(ModeCommandsTest, PageCommandsOpenTheOptionsSheetOnlyAtAPresentPage) {
  struct Case {
    std::uint16_t id;
    OptionsPage page;
    std::int32_t position;
    bool locked;
    Calls calls;
    std::int32_t startPage;  // the frame's start page afterwards (it starts at 99)
  };
  const Case cases[] = {
      {10213, kPageGrid, 3, false, {"S10300/40", "E10300/2000"}, 3},
      {10011, kPageLayer, 4, false, {"S10300/40", "E10300/2000"}, 4},
      {10022, kPageLight, 6, false, {"S10300/40", "E10300/2000"}, 6},
      // No such page: nothing at all.
      {10213, kPageGrid, 0, false, {}, 99},
      {10011, kPageLayer, -4, false, {}, 99},
      // The page is chosen before the lock refuses the sheet.
      {10022, kPageLight, 6, true, {"beep"}, 6},
      // Material... and New Material (the Material page's request 55).
      {10499, kPageMaterial, 5, false, {"S10300/40", "E10300/2000"}, 5},
      {10499, kPageMaterial, 0, false, {}, 99},
      {10498, kPageMaterial, 5, false, {"S10300/40", "E10300/2000"}, 55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " at " + std::to_string(c.position));
    // The other pages are put at 1, a position no case expects. A handler that looked up the wrong
    // page would leave 1 as the start page, or would open the sheet where the case's own page is
    // absent.
    app().m_nPagePos.fill(1);
    app().m_nPagePos[static_cast<std::size_t>(c.page)] = c.position;
    frame().m_nLastOptionsPage = 99;
    engine.locked = c.locked;
    EXPECT_EQ(Run(c.id), c.calls);
    EXPECT_EQ(frame().m_nLastOptionsPage, c.startPage);
  }
}

// The typed text may separate its parts by commas or blanks, and the three are judged one by one.
// For "7.9 -1" the red part is cut to 7, the green part lies below 0 and stays 20, and the missing
// blue part stays 30.
TEST_F(ModeCommandsTest, CustomColourTakesTheTypedPartsWithinTheirRange) {
  constexpr std::uint16_t kCustomColor = 10023;
  // Red sits in the low byte, green in the next and blue in the third, below a top byte of 2 that
  // the command must keep. The parts 10, 20 and 30 make 0x021E140A.
  constexpr std::int32_t kStartColour = 0x02000000 | 10 | 20 << 8 | 30 << 16;
  struct Case {
    const char* typed;
    int red, green, blue;
  };
  const Case cases[] = {
      {"1,2,3", 1, 2, 3},
      // A part out of 0 to 255 keeps its value; a fraction is cut.
      {"300 0 0", 10, 0, 0},
      {"7.9 -1", 7, 20, 30},
      {"5", 5, 20, 30},
      {"255 255 256", 255, 255, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    app().m_crCurrentColor = kStartColour;
    // The typed text is given to the drawing after an entry for the command has been pushed. The
    // stack is cleared at the end of the case so that entries do not pile up from one typed text
    // to the next.
    ASSERT_EQ(doc.PushCommandEntry(kCustomColor, 0), 1);
    doc.SetCommandText(c.typed);
    EXPECT_EQ(Run(kCustomColor), (Calls{"S10023/40", "E10023/2000"}));
    EXPECT_EQ(app().m_crCurrentColor, 0x02000000 | c.red | c.green << 8 | c.blue << 16);
    EXPECT_EQ(doc.m_crColor, app().m_crCurrentColor) << "the drawing takes the colour";
    doc.ClearCommandStack();
  }
  engine.startAnswer = 0;
  app().m_crCurrentColor = kStartColour;
  EXPECT_EQ(Run(kCustomColor), (Calls{"S10023/40"})) << "a refused start runs nothing";
  EXPECT_EQ(app().m_crCurrentColor, kStartColour);
}

// A switch is run twice, once to turn it on and once to turn it off, so both directions are
// checked and the test ends its first part with all of them off. The flags differ by command:
// smoothing starts with 8, the palette with 40.
TEST_F(ModeCommandsTest, SwitchesToggleOnlyOnceTheirCommandStarted) {
  // Surface smoothing: the application's switch and the drawing's copy.
  EXPECT_EQ(Run(10016), (Calls{"S10016/8", "E10016/2000"}));
  EXPECT_TRUE(app().m_bSurfaceSmoothing);
  EXPECT_TRUE(doc.m_bSmoothSurface);
  EXPECT_EQ(Run(10016), (Calls{"S10016/8", "E10016/2000"}));
  EXPECT_FALSE(app().m_bSurfaceSmoothing);
  EXPECT_FALSE(doc.m_bSmoothSurface);

  // The palette: built when turned on.
  EXPECT_EQ(Run(10105), (Calls{"S10105/40", "E10105/2000"}));
  EXPECT_TRUE(doc.m_bPaletteShown);
  EXPECT_TRUE(doc.IsPaletteMade());
  EXPECT_EQ(Run(10105), (Calls{"S10105/40", "E10105/2000"}));
  EXPECT_FALSE(doc.m_bPaletteShown);

  // Objects as bitmap: a plain toggle, no command.
  EXPECT_TRUE(Run(10414).empty());
  EXPECT_TRUE(doc.m_bObjectsAsBitmap);
  EXPECT_TRUE(Run(10414).empty());
  EXPECT_FALSE(doc.m_bObjectsAsBitmap);

  // Refused starts change nothing.
  engine.startAnswer = 0;
  // Smoothing and the palette are both off here, so a handler that toggled before looking at the
  // start's answer would turn one on and fail the checks below.
  EXPECT_EQ(Run(10016), (Calls{"S10016/8"}));
  EXPECT_EQ(Run(10105), (Calls{"S10105/40"}));
  EXPECT_FALSE(app().m_bSurfaceSmoothing);
  EXPECT_FALSE(doc.m_bSmoothSurface);
  EXPECT_FALSE(doc.m_bPaletteShown);
}

TEST_F(ModeCommandsTest, ApplyMaterialGivesTheSelectionTheMaterialAndItsColour) {
  ASSERT_EQ(doctest::AddLine(doc, 0, 0, 10, 0), 1);
  ASSERT_EQ(doctest::AddLine(doc, 0, 5, 10, 5), 1);
  // A grid of two rows: selected by its header, it brings its rows.
  std::vector<PointRecord> b(PointWorkBuffer::kCapacity);
  ASSERT_EQ(doc.AddEntity(kEntGridHeader, b.data(), 2, std::string(), 0), 1);
  for (int row = 0; row < 2; ++row) {
    b[0] = PointRecord{0, 10.0 * row, 0, 0, 0};
    b[1] = PointRecord{10, 10.0 * row, 0, 0, 0};
    ASSERT_EQ(doc.AddEntity(kEntGridRow, b.data(), 2, std::string(), 0), 1);
  }
  // A selection is held in two places, the mark in the entity's record and the membership in the
  // selection list, and both are set here so that they agree. The record is edited in a local
  // variable and has to be put back to take effect.
  for (std::int32_t e : {0, 2}) {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    r.mark |= kMarkSelected;
    doc.PutEntityRecord(e, r);
    doc.SetSelectionListMember(e, 1);
  }
  doc.m_wMaterial = 0;
  const std::int32_t colour = doc.GetMaterialColor(0);
  // Read before entity 1 is given material 7, so the last check also depends on SetEntityMaterial
  // leaving an entity's colour alone.
  const std::int32_t before = doc.GetEntityColor(1);
  doc.SetEntityMaterial(1, 7);
  // Material 7 differs from the current material 0, so an entity the command passed over would
  // still show 7. The comma joins the two calls into one loop body.
  for (std::int32_t e : {0, 2, 3, 4}) doc.SetEntityMaterial(e, 7), doc.SetEntityColor(e, 0x02123456);
  EXPECT_EQ(Run(10500), Calls{}) << "no command started, nothing recorded";
  for (std::int32_t e : {0, 2, 3, 4}) {
    EXPECT_EQ(doc.GetEntityMaterial(e), 0) << e;
    EXPECT_EQ(doc.GetEntityColor(e), colour) << e;
  }
  EXPECT_EQ(doc.GetEntityMaterial(1), 7) << "not selected";
  EXPECT_EQ(doc.GetEntityColor(1), before);
}

TEST_F(ModeCommandsTest, SmoothCommandsSetTheSelectedEntitiesOnly) {
  ASSERT_EQ(doctest::AddLine(doc, 0, 0, 10, 0), 1);
  ASSERT_EQ(doctest::AddLine(doc, 0, 5, 10, 5), 1);
  EntityRecord r{};
  doc.GetEntityRecord(0, r);
  r.mark |= kMarkSelected;
  doc.PutEntityRecord(0, r);
  doc.SetSelectionListMember(0, 1);

  EXPECT_EQ(Run(10225), (Calls{"S10225/8", "E10225/2000"}));
  EXPECT_EQ(doc.GetEntitySmooth(0), 1);
  EXPECT_EQ(doc.GetEntitySmooth(1), 0);
  engine.startAnswer = 0;
  EXPECT_EQ(Run(10226), (Calls{"S10226/8"}));
  EXPECT_EQ(doc.GetEntitySmooth(0), 1) << "a refused start smooths nothing";
  engine.startAnswer = 1;
  EXPECT_EQ(Run(10226), (Calls{"S10226/8", "E10226/2000"}));
  EXPECT_EQ(doc.GetEntitySmooth(0), 0);
}

// All of these start with flags 408, and a refused start neither executes nor touches the render
// switch. Once started, 10014, 12510 and 10297 set it to 1, 10015 and 10296 set it to 0, and 10021
// and 10295 leave it. The ids from 10295 to 10297 have no Execute step.
TEST_F(ModeCommandsTest, SectionCommandsSetTheRenderSwitch) {
  struct Case {
    std::uint16_t id;
    int startAnswer;
    Calls calls;
    std::int32_t render;
  };
  const Case cases[] = {
      {10014, 1, {"S10014/408", "E10014/2000"}, 1},
      {12510, 1, {"S12510/408", "E12510/2000"}, 1},
      {10015, 1, {"S10015/408", "E10015/2000"}, 0},
      {10021, 1, {"S10021/408", "E10021/2000"}, kUnsetRender},
      {10297, 1, {"S10297/408"}, 1},
      {10296, 1, {"S10296/408"}, 0},
      {10295, 1, {"S10295/408"}, kUnsetRender},
      {10014, 0, {"S10014/408"}, kUnsetRender},
      {10296, 0, {"S10296/408"}, kUnsetRender},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    doc.m_nSectionRender = kUnsetRender;
    engine.startAnswer = c.startAnswer;
    EXPECT_EQ(Run(c.id), c.calls);
    EXPECT_EQ(doc.m_nSectionRender, c.render);
  }
}

// The buttons run from 10230 to 10293 in rows of eight, while the rows of the colour table lie ten
// slots apart. Button 10247 is 17 past the first, which is row 2, column 1, so its slot is 21. The
// ids just outside the range give -1.
TEST(PaletteColors, ButtonsAddressRowsAndColumnsOfTheColourTable) {
  const std::pair<std::uint16_t, int> cases[] = {
      {10230, 0}, {10237, 7}, {10238, 10}, {10247, 21}, {10285, 67}, {10293, 77}, {10229, -1}, {10294, -1},
  };
  for (const auto& [id, slot] : cases) EXPECT_EQ(PaletteColorSlot(id), slot) << id;
}

class PaletteColorTest : public ModeCommandsTest {
 protected:
  static constexpr std::uint32_t kSlot21 = 0x02332211;  // red 0x11, green 0x22, blue 0x33

  // Slot 21 is the one that button 10247 addresses, and the tests of this fixture press that
  // button to pick up a known colour.
  void SetUp() override { frame().SetColorTableEntry(21, kSlot21); }
  // Runs button 10247 while recording into a file; what the file holds.
  std::string RecordedBy(bool recording, bool paused, std::uint16_t running, std::int32_t colourOption) {
    const std::string path = dir.path() + "/rec.txt";
    // Opening for writing empties the file, so repeated calls within a test do not see the text of
    // an earlier recording.
    app().m_macro.recordFile = std::fopen(path.c_str(), "w");
    app().m_macro.recording = recording;
    app().m_macro.recordPaused = paused;
    // The whole option array gets the same value, so the result does not depend on which entry the
    // recorder looks up for the colour.
    app().m_cmdOptions.recordOption.fill(colourOption);
    doc.m_wRunningCommand = running;
    EXPECT_EQ(RunPaletteColorCommand(doc, 10247), 1);
    // The file has to be closed before it is read, or the recorded text could still sit in the
    // stream's buffer. The pointer is then cleared so that the application does not keep a closed
    // file.
    std::fclose(app().m_macro.recordFile);
    app().m_macro.recordFile = nullptr;
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  testsupport::TempDir dir;
};

TEST_F(PaletteColorTest, TheButtonSetsTheCurrentColour) {
  app().m_crCurrentColor = 0x02000000;
  EXPECT_EQ(RunPaletteColorCommand(doc, 10247), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(app().m_crCurrentColor), kSlot21);
  // 10294 lies one past the last button: the command answers 0 and the colour chosen before stays.
  EXPECT_EQ(RunPaletteColorCommand(doc, 10294), 0);
  EXPECT_EQ(static_cast<std::uint32_t>(app().m_crCurrentColor), kSlot21);
  // Through the command router's entry as well.
  app().m_crCurrentColor = 0;
  EXPECT_TRUE(Run(10247).empty()) << "no command starts";
  EXPECT_EQ(static_cast<std::uint32_t>(app().m_crCurrentColor), kSlot21);
}

// The first call meets all the conditions, and the others change one argument at a time. The
// recorded lines are the parts of the slot's colour in decimal: 0x11 is 17, 0x22 is 34 and 0x33 is
// 51, in the order red, green, blue.
TEST_F(PaletteColorTest, TheColourIsRecordedOnlyWhileRecordingTheSelection) {
  constexpr std::uint16_t kSelect2D = 10000;
  EXPECT_EQ(RecordedBy(true, false, kSelect2D, 1), "SYS(300)=17\nSYS(301)=34\nSYS(302)=51\n");
  EXPECT_EQ(RecordedBy(true, true, kSelect2D, 1), "") << "paused";
  EXPECT_EQ(RecordedBy(false, false, kSelect2D, 1), "") << "not recording";
  EXPECT_EQ(RecordedBy(true, false, 10001, 1), "") << "another command runs";
  EXPECT_EQ(RecordedBy(true, false, kSelect2D, 0), "") << "the colour option is off";
}

// The lock takes the command's id in its first element even when the start was refused. The
// feedback names whichever command is running after the start: 10707 once the engine has accepted
// it, or the 10001 set up below when it refused.
TEST_F(ModeCommandsTest, InputLockCommandsHoldTheLockWhateverTheStartSaid) {
  struct Case {
    std::uint16_t id;
    int startAnswer;
    Calls calls;
  };
  const Case cases[] = {
      {kBeginningPoint, 1, {"S10373/8"}},
      {kBeginningPoint, 0, {"S10373/8"}},
      {kLockFeedback, 1, {"S10707/8", "F10707"}},
      // Refused: the feedback of the command that still runs.
      {kLockFeedback, 0, {"S10707/8", "F10001"}},
      {kLockOnly, 1, {"S10708/8"}},
      {kLockOnly, 0, {"S10708/8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + (c.startAnswer ? " taken" : " refused"));
    app().m_wInputLock = {0, 0};
    doc.m_wRunningCommand = 10001;
    engine.startAnswer = c.startAnswer;
    EXPECT_EQ(Run(c.id), c.calls);
    EXPECT_EQ(app().m_wInputLock[0], c.id);
    EXPECT_EQ(app().m_wInputLock[1], 0);
  }
}

// In a 2-D drawing both 10029 and 10658 start 10161 in their place. 10317 needs at least one
// entity and otherwise shows a message without starting. The box recorder spans all the cases, so
// the count of one at the end also proves that no other command showed a box.
TEST_F(ModeCommandsTest, OneLineHandlers) {
  testsupport::RecordingMessageBox boxes;
  struct Case {
    std::uint16_t id;
    std::int32_t twoD;
    bool entities;
    std::uint16_t origin;
    int startAnswer;
    Calls calls;
  };
  const Case cases[] = {
      {10029, 1, false, kOriginMenu, 1, {"S10161/8"}},
      {10029, 0, false, kOriginMenu, 1, {"S10029/8"}},
      {10658, 1, false, kOriginMenu, 1, {"S10161/8"}},
      {10658, 0, false, kOriginMenu, 1, {"S10658/8"}},
      {10660, 0, false, kOriginMenu, 1, {"S10660/8", "E10660/2100"}},
      {10660, 0, false, kOriginMenu, 0, {"S10660/8"}},
      {10317, 0, true, kOriginMenu, 1, {"S10317/8"}},
      {10317, 0, false, kOriginMenu, 1, {}},
      // A drop does not start the import; both execute it.
      {10706, 0, false, kOriginMenu, 1, {"S10706/8", "E10706/2000"}},
      {10706, 0, false, kOriginMenu, 0, {"S10706/8", "E10706/2000"}},
      {10706, 0, false, kOriginDrop, 1, {"E10706/2000"}},
      {10656, 0, false, kOriginMenu, 1, {"S10656/8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " 2-D " + std::to_string(c.twoD));
    // The line added for one case must be gone in the next: 10317 runs first with a line and then
    // needs an empty drawing to give its message.
    doc.ResetDocument();
    doc.m_n2DDrawing = c.twoD;
    if (c.entities) {
      ASSERT_EQ(doctest::AddLine(doc, 0, 0, 10, 0), 1);
    }
    engine.startAnswer = c.startAnswer;
    EXPECT_EQ(Run(c.id, c.origin), c.calls);
  }
  // Texture mapping becomes the current command before its start.
  engine.startAnswer = 0;
  // The engine refuses here and so does not set the running command itself. The 10660 found
  // afterwards can therefore only have been written by the handler.
  doc.m_wRunningCommand = 10001;
  Run(10660);
  EXPECT_EQ(doc.m_wRunningCommand, 10660);
  // The slide template without a drawing says why, as a modal box.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Create drawing before making slide template");
  EXPECT_EQ(boxes.boxes[0].style, platform::kMbOk);
  EXPECT_EQ(boxes.boxes[0].modalFlagWhileShown, 1);
}

// lastCombo names the bar combo being edited, and 0 means none. Keys 10389 and 10390 reset it for
// all three combos even though there is no view bar to act on, while 10391 leaves it as it was.
TEST_F(ModeCommandsTest, ComboKeysEndTheEditOfTheBarCombo) {
  // Without a view bar the keys only end the edit.
  for (std::uint16_t key : {10389, 10390}) {
    for (std::int32_t combo : {1, 2, 3}) {
      frame().m_bars.lastCombo = combo;
      EXPECT_TRUE(Run(key).empty());
      EXPECT_EQ(frame().m_bars.lastCombo, 0) << key << " " << combo;
    }
  }
  frame().m_bars.lastCombo = 2;
  EXPECT_TRUE(Run(10391).empty());
  EXPECT_EQ(frame().m_bars.lastCombo, 2) << "Esc only moves the focus";
}

// The view bar's projection combo: presets first, then the stored views.
class ProjectionComboKeysTest : public ::testing::Test {
 protected:
  // The bar is handed to the frame as a plain pointer and stays owned by the fixture. The four
  // views are stored before the combo is filled so that the list contains them: six presets take
  // items 0 to 5, and North, South, East and West follow as items 6 to 9.
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    drawing = std::make_unique<viewcmdtest::Drawing>(false);
    bar = std::make_unique<CHVViewBar>(frame(), 23, 21);
    bar->CreateControls();
    bar->Show(true);
    frame().m_pViewToolbox = bar.get();
    StoredView stored;
    for (const char* name : {"North", "South", "East", "West"}) {
      SetStoredViewName(stored, name);
      ASSERT_EQ(frame().AddStoredView(stored), 1);
    }
    drawing->view().FillProjectionCombo();
  }
  // The drawing is null if the set-up stopped early, and frame() reaches through it, hence the
  // check. The frame's pointer is cleared because the bar is destroyed before the frame that
  // refers to it.
  void TearDown() override {
    if (drawing) frame().m_pViewToolbox = nullptr;
  }
  CMainFrame& frame() { return drawing->app.frame; }
  // Plays one key as if the projection combo were being edited: combo 1 keeps its remembered item
  // in element 0. The key must be handled without starting a command and must end the edit.
  void Key(std::uint16_t id, int remembered) {
    frame().m_bars.lastCombo = 1;
    frame().m_barComboRememberedItem[0] = remembered;
    RecordingEngine engine;
    EXPECT_TRUE(RunModeCommand(drawing->doc, id, engine));
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(frame().m_bars.lastCombo, 0);
  }
  std::unique_ptr<viewcmdtest::Drawing> drawing;
  std::unique_ptr<CHVViewBar> bar;  // goes before the drawing
};

// Item 8 less the six presets is stored view 2, "East". Its removal moves "West" from 3 down to 2
// and shortens the list from ten items to nine; then item 7, "South", becomes the view's
// projection.
TEST_F(ProjectionComboKeysTest, DeleteRemovesTheRememberedStoredViewAndChoosesTheOneBefore) {
  constexpr int kSouthItem = 7;
  Key(10390, 8);  // "East", stored view 2
  ASSERT_EQ(frame().GetStoredViewCount(), 3);
  std::string name;
  const char* left[] = {"North", "South", "West"};
  for (int i = 0; i < 3; ++i) {
    frame().GetStoredViewName(i, name);
    EXPECT_EQ(name, left[i]);
  }
  EXPECT_EQ(bar->ProjectionList()->Count(), 9);
  // The item before is chosen and applied (the list then shows the entry
  // that matches the applied view).
  EXPECT_EQ(drawing->view().projectionIndex, kSouthItem);
}

TEST_F(ProjectionComboKeysTest, EnterChoosesTheRememberedItemAgain) {
  constexpr int kTopViewItem = 3;
  // The list is moved to item 0 first, so finding item 3 selected afterwards shows that the key
  // took the remembered item and not the one selected in the list.
  bar->ProjectionList()->SetCurSel(0);
  Key(10389, kTopViewItem);
  EXPECT_EQ(bar->ProjectionList()->GetCurSel(), kTopViewItem);
  EXPECT_EQ(drawing->view().projectionIndex, kTopViewItem);
  EXPECT_EQ(frame().GetStoredViewCount(), 4) << "Enter deletes nothing";
}

// ---- Close ---------------------------------------------------------------------------

class CloseTest : public filecmdtest::DrawingWindowsFixture {
 protected:
  // Opens `count` new drawings; the first gets a line and the modified flag
  // when asked.
  CHALVDoc* Open(std::size_t count, bool modified) {
    // The result is the drawing opened first, even when more follow it, and null for a count of 0.
    // The document template keeps the drawings; the caller gets a plain pointer.
    CHALVDoc* first = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
      CHALVDoc* d = docs().OpenDocumentFile(nullptr, true);
      if (!first) first = d;
    }
    if (first && modified) {
      doctest::AddLine(*first, 0, 0, 10, 0);
      first->SetModifiedFlag(true);
    }
    return first;
  }
};

// A start with flags 8 precedes the closing, and Execute follows when the user cancels and the
// drawing stays. A close from a macro does nothing for the last open drawing: with one open no
// call is made, with two open the count drops to one.
TEST_F(CloseTest, Branches) {
  struct Case {
    const char* what;
    std::uint16_t id;
    std::uint16_t origin;
    std::size_t open;
    bool modified;
    int answer;           // to the save question (0: none expected)
    bool clearSaveSwitch;  // the stage cleared the save-on-close switch during the start
    Calls calls;
    bool closed;
  };
  const Case cases[] = {
      {"menu, unmodified", kClose, kOriginMenu, 1, false, 0, false, {"S10387/8"}, true},
      {"File Close id", kFileClose, kOriginMenu, 1, false, 0, false, {"S10387/8"}, true},
      {"menu, saved no", kClose, kOriginMenu, 1, true, platform::kIdNo, false, {"S10387/8"}, true},
      {"menu, cancelled", kClose, kOriginMenu, 1, true, platform::kIdCancel, false,
       {"S10387/8", "E10387/2000"}, false},
      {"macro, last drawing", kClose, kOriginMacro, 1, false, 0, false, {}, false},
      {"macro, two drawings", kClose, kOriginMacro, 2, false, 0, false, {"S10387/8"}, true},
      // The switch cleared: the drawing is closed unsaved, no question.
      {"automation, switch cleared", kClose, kOriginAuto, 1, true, 0, true, {"S10387/8"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::RecordingMessageBox boxes;
    if (c.answer) boxes.answers.push_back(c.answer);
    CHALVDoc* doc = Open(c.open, c.modified);
    ASSERT_NE(doc, nullptr);
    const std::size_t before = docs().DocumentCount();
    RecordingEngine engine;
    app().m_nSaveOnClose = 0;
    frame().m_routing.inputOrigin = c.origin;
    // Stands between the handler and the recorder: it can reset the save switch while the start is
    // running, then passes the call on so that it still appears in the recorded calls. It reports
    // no input lock.
    struct ClearingEngine final : DocCommandEngine {
      RecordingEngine& inner;
      CHALVApp& app;
      bool clear;
      ClearingEngine(RecordingEngine& e, CHALVApp& a, bool c) : inner(e), app(a), clear(c) {}
      int Start(CHALVDoc& d, std::uint16_t id, std::uint16_t flags) override {
        if (clear) app.m_nSaveOnClose = 0;
        return inner.Start(d, id, flags);
      }
      void Execute(CHALVDoc& d, std::uint16_t id, std::uint16_t f) override { inner.Execute(d, id, f); }
      void Feedback(CHALVDoc& d, std::uint16_t id) override { inner.Feedback(d, id); }
      bool InputLocked() const override { return false; }
      void Beep() override {}
    } clearing(engine, app(), c.clearSaveSwitch);
    EXPECT_TRUE(RunModeCommand(*doc, c.id, clearing));
    EXPECT_EQ(engine.calls, c.calls);
    EXPECT_EQ(docs().DocumentCount(), c.closed ? before - 1 : before);
    EXPECT_EQ(boxes.boxes.size(), c.answer ? 1u : 0u);
    // The switch is 0 before the run, so a 1 here was set by the handler. It must be set before
    // the start, because a reset made during the start survives to the end. A close that starts
    // nothing leaves it at 0.
    EXPECT_EQ(app().m_nSaveOnClose, c.calls.empty() || c.clearSaveSwitch ? 0 : 1);
    // A closed drawing no longer exists, so its pointer may be followed only in the cases where it
    // stayed open.
    if (!c.closed) {
      EXPECT_FALSE(doc->m_bBusy);
    }
    while (docs().DocumentCount() > 0) docs().CloseDocument(docs().Document(0));
  }
}

// For a close by automation the command text serves as the file name. The save leaves nothing
// modified, so the drawing closes without a question. After that the pointer is dead, and the
// checks look at the document count, the boxes and the file.
TEST_F(CloseTest, AutomationCloseSavesUnderTheCommandTextAndEndsTheCall) {
  testsupport::RecordingMessageBox boxes;
  CHALVDoc* doc = Open(1, true);
  ASSERT_NE(doc, nullptr);
  const std::string path = scoped.settingsDir.path() + "/closed.hv";
  doc->SetCommandText(path);
  frame().m_routing.inputOrigin = kOriginAuto;
  RecordingEngine engine;
  EXPECT_TRUE(RunModeCommand(*doc, kClose, engine));
  EXPECT_EQ(docs().DocumentCount(), 0u) << "saved, so no question and closed";
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_TRUE(std::ifstream(path).good()) << "the drawing was written under the command text";
}

// The text "?" does not count as a file name, so nothing is saved and the modified drawing brings
// up the question. Cancel keeps it open: Execute runs as for a cancelled close from the menu, and
// the busy flag must be off again.
TEST_F(CloseTest, ATextWithAQuestionMarkIsNotSavedAndTheRefusalFreesTheCall) {
  testsupport::RecordingMessageBox boxes;
  boxes.answers.push_back(platform::kIdCancel);
  CHALVDoc* doc = Open(1, true);
  ASSERT_NE(doc, nullptr);
  doc->SetCommandText("?");
  doc->m_bCommandFinished = false;
  frame().m_routing.inputOrigin = kOriginAuto;
  RecordingEngine engine;
  EXPECT_TRUE(RunModeCommand(*doc, kClose, engine));
  ASSERT_EQ(docs().DocumentCount(), 1u);
  EXPECT_EQ(boxes.boxes.size(), 1u) << "still modified: the user is asked";
  EXPECT_FALSE(doc->m_bBusy);
  EXPECT_FALSE(doc->m_bCommandFinished);
  EXPECT_EQ(engine.calls, (Calls{"S10387/8", "E10387/2000"}));
}

// The close stops early because a macro asks to close the last drawing, yet the input lock has
// already been released by then. The recording must keep the same file and stay on; the test
// opened that file and so closes it itself.
TEST_F(CloseTest, ARecordingGoesOnAcrossClose) {
  CHALVDoc* doc = Open(1, false);
  ASSERT_NE(doc, nullptr);
  const std::string path = scoped.settingsDir.path() + "/rec.txt";
  std::FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  app().m_macro.recordFile = file;
  app().m_macro.recording = true;
  app().m_wInputLock = {10301, 0};
  frame().m_routing.inputOrigin = kOriginMacro;  // the last drawing: it stays
  RecordingEngine engine;
  EXPECT_TRUE(RunModeCommand(*doc, kClose, engine));
  EXPECT_EQ(docs().DocumentCount(), 1u);
  EXPECT_EQ(app().m_macro.recordFile, file);
  EXPECT_TRUE(app().m_macro.recording);
  EXPECT_EQ(app().m_wInputLock[0], 0);
  std::fclose(file);
  app().m_macro.recordFile = nullptr;
  app().m_macro.recording = false;
}

// Close takes two passes during playback. The first stops the animation, sets m_nCloseAfterStop
// and leaves the lock and the drawing alone. The second finds playback stopped and closes the
// drawing, although animation mode is still on.
TEST_F(CloseTest, DuringPlaybackThePlayerClosesTheDrawingOnceStopped) {
  CHALVDoc* doc = Open(1, false);
  ASSERT_NE(doc, nullptr);
  doc->m_bAnimationMode = true;
  doc->m_animation.playing = true;
  app().m_wInputLock = {10301, 0};
  RecordingEngine engine;
  EXPECT_TRUE(RunModeCommand(*doc, kClose, engine));
  EXPECT_TRUE(engine.calls.empty());
  EXPECT_EQ(docs().DocumentCount(), 1u);
  EXPECT_FALSE(doc->m_animation.playing);
  EXPECT_EQ(doc->m_nCloseAfterStop, 1);
  EXPECT_EQ(app().m_wInputLock[0], 10301) << "nothing else happens yet";
  // Stopped, in animation mode: Close goes on.
  EXPECT_TRUE(RunModeCommand(*doc, kClose, engine));
  EXPECT_EQ(docs().DocumentCount(), 0u);
}

// ---- The measure of the entity at a point --------------------------------------------

class MeasureTest : public viewwin::ViewFixture {
 protected:
  // Picking works through the frame's active view, so the fixture's view is made active once the
  // base class has set it up.
  void SetUp() override {
    ViewFixture::SetUp();
    app.frame.SetActiveChildView(&view);
  }
  void TearDown() override { app.frame.SetActiveChildView(nullptr); }
};

TEST_F(MeasureTest, TheNearestEntityIsMeasuredByItsKind) {
  AddLine(-40.0, 0.0, 20.0, 0.0);
  std::vector<PointRecord> pts(PointWorkBuffer::kCapacity);
  // A quarter arc of radius 10 about (0, 40): centre, start, end and a
  // point on the inside that gives the plane.
  pts[0] = PointRecord{0.0, 40.0, 0.0, 0.0, 0};
  pts[1] = PointRecord{10.0, 40.0, 0.0, 0.0, 0};
  pts[2] = PointRecord{0.0, 50.0, 0.0, 0.0, 0};
  pts[3] = PointRecord{3.0, 43.0, 0.0, 0.0, 0};
  ASSERT_EQ(doc.AddEntity(kEntCircleArc, pts.data(), 4, std::string(), 0), 1);
  Show(view, 200, 200);
  EntityRecord line{};
  EntityRecord arc{};
  doc.GetEntityRecord(0, line);
  doc.GetEntityRecord(1, arc);
  double radius = 0, start = 0, sweep = 0, arcLength = 0;
  doc.GetArcMeasures(arc, radius, start, sweep, arcLength);
  const double lineLength = doc.GetEntityLength(line);
  ASSERT_GT(lineLength, 0.0);
  // Guards the arc case: if both functions gave the same length, the table could not show that an
  // arc is measured by GetArcMeasures and other entities by GetEntityLength.
  ASSERT_GT(std::abs(arcLength - doc.GetEntityLength(arc)), 1e-3) << "the two measures differ for the arc";

  struct Case {
    const char* what;
    PointRecord at;
    double length;
  };
  // The first point lies 0.5 above the line. The second lies on the arc at 45 degrees: 10 times
  // 0.707 from the centre (0, 40) gives (7.07, 47.07). The third is too far from either to pick
  // anything.
  const Case cases[] = {
      {"on the line", PointRecord{0.0, 0.5, 0.0, 1.0, 0}, lineLength},
      {"on the arc", PointRecord{7.07, 47.07, 0.0, 1.0, 0}, arcLength},
      {"far from both", PointRecord{90.0, -90.0, 0.0, 1.0, 0}, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A length cannot be -1, so the 0.0 expected far from both entities has to be written by the
    // call and cannot be left over from the case before.
    doc.m_dMeasuredLength = -1.0;
    doc.MeasurePickedEntityLength(c.at);
    EXPECT_NEAR(doc.m_dMeasuredLength, c.length, 1e-9);
  }
  // Without an active view nothing is picked.
  app.frame.SetActiveChildView(nullptr);
  // This point measured the line while the view was active; with no active view the same point
  // gives 0.0.
  doc.MeasurePickedEntityLength(PointRecord{0.0, 0.5, 0.0, 1.0, 0});
  EXPECT_EQ(doc.m_dMeasuredLength, 0.0);
}

}  // namespace
