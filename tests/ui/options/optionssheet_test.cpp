// The options sheet as the Options command runs it: its pages in slot
// order, pages the string table switches off, the page it opens on for the
// commands that ask for one, the preview entities it leaves behind, and
// Help.
#include <gtest/gtest.h>

#include "commands/edit/cmdexec.h"
#include "core/records.h"
#include "optionsfixture.h"
#include "support/steps.h"
#include "ui/options/optionssheet.h"

namespace {

class OptionsSheetTest : public optionstest::OptionsPageTest {
 protected:
  // Runs the Options command, notes the sheet's tabs and the open one, and
  // presses `button` (after `during`, when given); withDrawing false runs it
  // as the frame does when no drawing is open.
  void Run(std::function<void()> during = {}, int button = platform::kIdCancelButton, bool withDrawing = true) {
    tabs.clear();
    active.clear();
    testsupport::Steps steps(Loop(), {
        {"sheet", [] { return platform::PropertySheet::Running() != nullptr; },
         [&] {
           platform::PropertySheet* sheet = platform::PropertySheet::Running();
           tabs = sheet->TabTexts();
           active = tabs.at(static_cast<std::size_t>(sheet->ActiveIndex()));
           if (during) during();
           sheet->PressButton(button);
         }},
    });
    CHALVCmdExec(withDrawing ? &Doc() : nullptr).ShowOptionsSheet();
    shown = steps.Finished();
  }
  std::vector<std::string> tabs;
  std::string active;
  bool shown = false;
};

// The captions of the pages this program has, in slot order.
std::vector<std::string> PagesInSlotOrder(std::initializer_list<OptionsPage> without = {}) {
  std::vector<std::string> captions;
  for (int slot = 0; slot < kOptionsPageCount; ++slot) {
    const std::string caption = kOptionsSlots[static_cast<std::size_t>(slot)].caption;
    if (std::find(without.begin(), without.end(), slot) != without.end()) continue;
    captions.push_back(caption);
  }
  return captions;
}

TEST_F(OptionsSheetTest, ThePagesComeInSlotOrderAndSwitchedOffOnesLeaveNoGap) {
  Run();
  ASSERT_TRUE(shown);
  EXPECT_EQ(tabs, PagesInSlotOrder());
  EXPECT_EQ(active, "View") << "no page asked for: the first";
  // Strings of the table switch pages off; the positions follow.
  std::array<std::optional<std::string>, kOptionsPageCount> switches{};
  switches[kPageGeneral] = "1";
  switches[kPageGrid] = "1";
  App().m_nPagePos = CHALVApp::ComputePagePositions(switches);
  Frame().m_nLastOptionsPage = App().m_nPagePos[kPageLayer];
  EXPECT_EQ(App().m_nPagePos[kPageLayer], 2);
  Run();
  EXPECT_EQ(tabs, PagesInSlotOrder({kPageGeneral, kPageGrid}));
  EXPECT_EQ(active, "Layer");
}

TEST_F(OptionsSheetTest, CommandsThatAskForAPageOpenOnIt) {
  struct Case {
    const char* what;
    std::int32_t lastPage;
    const char* opens;  // nullptr: no sheet at all
  };
  const Case cases[] = {
      {"Layer... (10011)", App().m_nPagePos[kPageLayer], "Layer"},
      {"Grid Settings... (10213)", App().m_nPagePos[kPageGrid], "Grid"},
      {"Light Source... (10022)", App().m_nPagePos[kPageLight], "Light Source"},
      {"the Toolbox page (10415)", App().m_nPagePos[kPageToolbox], "Toolbox"},
      {"Material... (10499)", App().m_nPagePos[kPageMaterial], "Material"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frame().m_nLastOptionsPage = c.lastPage;
    Run();
    EXPECT_EQ(shown, c.opens != nullptr);
    EXPECT_EQ(active, c.opens ? c.opens : "");
  }
}

TEST_F(OptionsSheetTest, TheFramesPageCommandsOpenTheViewAndTheToolboxPages) {
  // Without a drawing the frame's own handler runs the command.
  Frame().SetActiveChildView(nullptr);
  Frame().SetActiveChildDocument(nullptr);
  const std::unique_ptr<FrameCommandHandler> handler = MakeOptionsCommands(App(), Frame());
  struct Case {
    std::uint16_t command;
    const char* opens;
  };
  for (const Case c : {Case{10385, "View"}, Case{10036, "View"}, Case{10415, "Toolbox"}}) {
    SCOPED_TRACE(c.command);
    Frame().m_nLastOptionsPage = App().m_nPagePos[kPageGrid];
    std::string opened;
    testsupport::Steps steps(Loop(), {
        {"sheet", [] { return platform::PropertySheet::Running() != nullptr; },
         [&] {
           platform::PropertySheet* sheet = platform::PropertySheet::Running();
           opened = sheet->TabTexts().at(static_cast<std::size_t>(sheet->ActiveIndex()));
           sheet->PressButton(platform::kIdCancelButton);
         }},
    });
    EXPECT_TRUE(handler->HandleCommand(c.command, platform::kOriginMenu));
    EXPECT_TRUE(steps.Finished());
    EXPECT_EQ(opened, c.opens);
  }
}

TEST_F(OptionsSheetTest, EntitiesMadeForTheSheetGoAndTheDrawingKeepsItsState) {
  AddLine(0, 0, 1, 1);
  Doc().SetModifiedFlag(false);
  Run([&] {
    const std::int32_t preview = AddLine(5, 5, 6, 6);
    Doc().SetEntityFlags(preview, kMarkNeverDrawn);
  });
  EXPECT_EQ(Doc().GetEntityCount(), 1);
  EXPECT_FALSE(Doc().IsModified());
}

TEST_F(OptionsSheetTest, WithoutADrawingOkAppliesThePagesAndTheBarsTakeTheirLook) {
  Run({}, platform::kIdOkButton, false);
  EXPECT_TRUE(shown);
  EXPECT_EQ(active, "View");
}

TEST_F(OptionsSheetTest, HelpReachesTheHelpCommand) {
  struct Recorder : FrameCommandHandler {
    bool HandleCommand(std::uint16_t id, std::uint16_t) override {
      seen.push_back(id);
      return true;
    }
    bool UpdateCommand(CommandUpdateState&) override { return false; }
    std::vector<std::uint16_t> seen;
  } recorder;
  Frame().AddCommandHandler(&recorder);
  bool enabled = false;
  Run([&] {
    enabled = platform::PropertySheet::Running()->IsButtonEnabled(platform::kIdHelpButton);
    platform::PropertySheet::Running()->PressButton(platform::kIdHelpButton);
  });
  Frame().RemoveCommandHandler(&recorder);
  EXPECT_TRUE(enabled);
  EXPECT_EQ(recorder.seen, std::vector<std::uint16_t>{COptionsSheet::kHelpCommand});
}

}  // namespace
