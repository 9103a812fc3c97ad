// Shading (10299) and Hidden Line Removal (10298) ask first: the choice of
// their dialogs is stored and names the command that runs next; Cancel
// stores nothing and fails quietly; an automation client that asked for no
// dialogs gets the stored settings. The dialogs themselves: Quick shading
// has no anti-aliasing, the range radios exclude each other.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialogs/dialog.h"
#include "render/host/renderoptions.h"
#include "renderfixture.h"
#include "support/later.h"
#include "support/widgetapp.h"

namespace renderhosttest {
namespace {

using renderhost::CHideCommandDialog;
using renderhost::CShadingOptionsDialog;
using renderhost::HideChoice;
using renderhost::ShadingChoice;

// Checks two layers of the option prompts separately. The command tests swap the real prompts for
// a scripted answerer, run a dialog command, then compare the settings kept in the application
// with the command queued or recorded as the next step. The dialog tests open the real dialogs and
// drive them with button messages from inside their modal loop. In both layers range 0 is the
// entire view and 1 a section, and shading method 0 is Quick, 1 Gouraud and 2 Phong.
constexpr std::uint16_t kCmdHideDialog = 10298, kCmdShadingDialog = 10299;
constexpr std::uint16_t kCmdHideButton = 10216, kCmdShadingButton = 10217;

// Registers itself as the prompter for its own lifetime, so only one should exist at a time: a
// second would replace the first, and its destructor would leave none registered.
class AnsweringPrompter : public renderhost::RenderOptionPrompter {
 public:
  AnsweringPrompter() { renderhost::SetRenderOptionPrompter(this); }
  ~AnsweringPrompter() override { renderhost::SetRenderOptionPrompter(nullptr); }
  bool AskShadingOptions(ShadingChoice& choice) override {
    ++asked;
    // Copied before the answer overwrites it and before the cancel exit, so a test can see what
    // the command offered even when ok is false.
    shown = choice;
    if (!ok) return false;
    choice = shading;
    return true;
  }
  bool AskHideOptions(HideChoice& choice) override {
    ++asked;
    if (!ok) return false;
    choice = hide;
    return true;
  }
  bool ok = true;
  ShadingChoice shading, shown;
  HideChoice hide;
  int asked = 0;
};

class RenderDialogs : public RenderCommandTest {
 protected:
  void SetUp() override {
    // The base set-up resets the document, so the planes have to be added after it.
    RenderCommandTest::SetUp();
    AddTwoPlanesAtAnEdge();
  }
  // As a member of the derived fixture it is still registered during TearDown and is destroyed
  // before the application held by the base.
  AnsweringPrompter prompter;
};

TEST_F(RenderDialogs, TheChoiceNamesTheCommandThatRunsNext) {
  struct Case {
    const char* what;
    std::uint16_t id;
    int method, range;
    std::uint16_t next;
  };
  // Gouraud and Phong share their follow-up commands, 10014 for the entire view and 10297 for a
  // section, while Quick has its own pair, 10015 and 10296. The method itself therefore travels
  // through the stored setting, not through the command number.
  const Case cases[] = {
      {"Quick, section", kCmdShadingDialog, 0, 1, 10296},
      {"Quick, entire view", kCmdShadingDialog, 0, 0, 10015},
      {"Gouraud, section", kCmdShadingDialog, 1, 1, 10297},
      {"Phong, entire view", kCmdShadingDialog, 2, 0, 10014},
      {"the toolbox's Shading", kCmdShadingButton, 2, 1, 10297},
      {"Hide, entire view", kCmdHideDialog, 0, 0, 10021},
      {"Hide, section", kCmdHideDialog, 0, 1, 10295},
      {"the toolbox's Hide", kCmdHideButton, 0, 1, 10295},
  };
  for (const Case& c : cases) {
    // Anti-aliasing is answered as 1 for Quick too, so the 0 expected below shows that storing the
    // choice drops it.
    prompter.shading = ShadingChoice{c.method, 1, c.range, 0, 1, 1, 0};
    prompter.hide = HideChoice{c.range, 1, 0, 1, 0};
    Run(c.id);
    // Taking the commands also empties the queue without running them, so each case starts clean
    // and a second posted command would fail the comparison.
    EXPECT_EQ(TakePostedCommands(), std::vector<std::uint16_t>{c.next}) << c.what;
    EXPECT_TRUE(boxes.boxes.empty()) << c.what;
    EXPECT_FALSE(doc.m_bBusy) << c.what;
    const CHALVApp& a = scoped.app;
    if (c.id == kCmdShadingDialog || c.id == kCmdShadingButton) {
      EXPECT_EQ(a.m_nShadeMethod, c.method) << c.what;
      EXPECT_EQ(a.m_nShadeAntiAlias, c.method == 0 ? 0 : 1) << c.what << ": Quick has no anti-aliasing";
      EXPECT_EQ(a.m_shadeOptions.range, c.range) << c.what;
      EXPECT_EQ(a.m_shadeOptions.text, 0) << c.what;
      EXPECT_EQ(a.m_shadeOptions.line, 1) << c.what;
    } else {
      EXPECT_EQ(a.m_hideOptions.range, c.range) << c.what;
      EXPECT_EQ(a.m_hideOptions.dimension, 0) << c.what;
      EXPECT_EQ(a.m_hideOptions.line, 1) << c.what;
    }
  }
}

TEST_F(RenderDialogs, TheDialogStartsFromTheStoredSettings) {
  scoped.app.m_nShadeMethod = 2;
  scoped.app.m_nShadeAntiAlias = 1;
  scoped.app.m_shadeOptions = {1, 0, 1, 1, 0};
  // Cancelling is enough here, since the prompter records the offered settings first and no
  // follow-up command is queued.
  prompter.ok = false;
  Run(kCmdShadingDialog);
  EXPECT_EQ(prompter.shown.method, 2);
  EXPECT_EQ(prompter.shown.antiAliasing, 1);
  EXPECT_EQ(prompter.shown.range, 1);
  EXPECT_EQ(prompter.shown.text, 0);
  EXPECT_EQ(prompter.shown.dimensions, 1);
  EXPECT_EQ(prompter.shown.arrow, 0);
}

TEST_F(RenderDialogs, CancelStoresNothingAndFailsQuietly) {
  scoped.app.m_nShadeMethod = 1;
  scoped.app.m_shadeOptions = {0, 1, 1, 0, 1};
  scoped.app.m_hideOptions = {1, 0, 0, 1, 0};
  prompter.ok = false;
  prompter.shading = ShadingChoice{0, 0, 1, 0, 0, 1, 0};
  prompter.hide = HideChoice{0, 1, 1, 0, 1};
  for (std::uint16_t id : {kCmdShadingDialog, kCmdHideDialog}) {
    Run(id);
    EXPECT_TRUE(TakePostedCommands().empty()) << id;
    EXPECT_TRUE(boxes.boxes.empty()) << id << ": no failure message";
  }
  // Proves both commands reached the prompter, so the empty queues come from Cancel and not from
  // commands that never ran.
  EXPECT_EQ(prompter.asked, 2);
  const CHALVApp& a = scoped.app;
  EXPECT_EQ(a.m_nShadeMethod, 1);
  EXPECT_EQ(a.m_shadeOptions.range, 0);
  EXPECT_EQ(a.m_shadeOptions.text, 1);
  EXPECT_EQ(a.m_hideOptions.range, 1);
  EXPECT_EQ(a.m_hideOptions.line, 1);
}

TEST_F(RenderDialogs, AnAutomationClientWithoutDialogsGetsTheStoredSettingsAndKeepsTheDrawingBusy) {
  constexpr std::uint16_t kAutomation = 0x4000;
  scoped.app.m_nShadeMethod = 0;
  scoped.app.m_shadeOptions.range = 1;
  scoped.app.m_hideOptions.range = 0;
  struct Case {
    std::uint16_t id;
    bool dialogsAllowed;
    int asked;
    std::uint16_t next;
  };
  // The case that asks comes last because its answer replaces the stored settings. The first case
  // needs the stored Quick and section to arrive at 10296; the answer of Phong and entire view
  // gives 10014.
  for (const Case& c : {Case{kCmdShadingDialog, false, 0, 10296}, Case{kCmdHideDialog, false, 0, 10021},
                        Case{kCmdShadingDialog, true, 1, 10014}}) {
    prompter.asked = 0;
    prompter.shading = ShadingChoice{2, 0, 0, 1, 1, 0, 1};
    doc.m_bDialogsAllowed = c.dialogsAllowed;
    // Cleared for each case, so finding it set afterwards shows that this dispatch set it.
    doc.m_bBusy = false;
    // The entry is pushed and dispatched by hand because Run goes through the frame as a menu
    // command and could not carry the automation flag.
    ASSERT_EQ(doc.PushCommandEntry(c.id, kAutomation), 1);
    doc.m_wRunningCommand = c.id;
    // Zeroed so that a follow-up left by the previous case cannot pass for this one's.
    scoped.app.m_wFollowUpCommand = 0;
    EXPECT_EQ(doc.DispatchCommand(c.id, 0), 1) << c.id;
    doc.PopCommandEntry();
    EXPECT_EQ(prompter.asked, c.asked) << c.id;
    EXPECT_EQ(scoped.app.m_wFollowUpCommand, c.next) << c.id;
    EXPECT_TRUE(doc.m_bBusy) << c.id << ": busy for the follow-up command";
  }
  doc.m_bBusy = false;
  doc.m_bDialogsAllowed = true;
}

// ---- The dialogs ---------------------------------------------------------------------

class RenderOptionDialogs : public ::testing::Test {
 protected:
  void SetUp() override { HALV_REQUIRE_WIDGETS(); }
  // Calls the window procedure directly, so the dialog has handled the click by the time this
  // returns and the next line can read the new state.
  static void Click(platform::Dialog& d, int id) {
    d.WindowProc(platform::kWmCommand, platform::MakeCommandWParam(static_cast<std::uint16_t>(id), 0), 0);
  }
  testsupport::ScopedApp app;
  platform::MessageLoop loop;
};

TEST_F(RenderOptionDialogs, QuickClearsAndDisablesAntiAliasing) {
  CShadingOptionsDialog dialog(loop, ShadingChoice{2, 1, 0, 1, 1, 0, 1});
  // Each flag starts as the opposite of what is expected, so steps that never ran would fail the
  // test.
  bool enabledForPhong = false, checkedForPhong = false, enabledForQuick = true, checkedForQuick = true,
       enabledAgain = false;
  // Has to be set up before DoModal, which does not return until the steps click OK. The control
  // states are read here, while the dialog is open.
  testsupport::Later steps(loop, [&] {
    enabledForPhong = dialog.IsDlgItemEnabled(CShadingOptionsDialog::kAntiAliasing);
    checkedForPhong = dialog.IsDlgButtonChecked(CShadingOptionsDialog::kAntiAliasing);
    Click(dialog, CShadingOptionsDialog::kQuick);
    enabledForQuick = dialog.IsDlgItemEnabled(CShadingOptionsDialog::kAntiAliasing);
    checkedForQuick = dialog.IsDlgButtonChecked(CShadingOptionsDialog::kAntiAliasing);
    // Gouraud enables the box again but does not restore its tick, hence anti-aliasing ends as 0
    // although the dialog opened with 1.
    Click(dialog, CShadingOptionsDialog::kGouraud);
    enabledAgain = dialog.IsDlgItemEnabled(CShadingOptionsDialog::kAntiAliasing);
    Click(dialog, CShadingOptionsDialog::kSection);
    dialog.CheckDlgButton(CShadingOptionsDialog::kLine, true);
    Click(dialog, platform::kIdOkButton);
  });
  EXPECT_EQ(dialog.DoModal(), platform::kIdOkButton);
  EXPECT_TRUE(enabledForPhong);
  EXPECT_TRUE(checkedForPhong);
  EXPECT_FALSE(enabledForQuick);
  EXPECT_FALSE(checkedForQuick);
  EXPECT_TRUE(enabledAgain);
  EXPECT_EQ(dialog.choice.method, 1);
  EXPECT_EQ(dialog.choice.antiAliasing, 0) << "cleared by Quick, not set again";
  EXPECT_EQ(dialog.choice.range, 1);
  EXPECT_EQ(dialog.choice.line, 1);
  EXPECT_EQ(dialog.choice.text, 1);
}

TEST_F(RenderOptionDialogs, TheHideCommandDialogTakesItsFiveSettings) {
  // Opens with entire view, text, dimension and arrow on and line off. The steps change range,
  // text and line, so the result is 1, 0, 1, 1, 1, with dimension and arrow carried through
  // untouched.
  CHideCommandDialog dialog(loop, HideChoice{0, 1, 1, 0, 1});
  bool entireCleared = false;
  testsupport::Later steps(loop, [&] {
    Click(dialog, CHideCommandDialog::kSection);
    entireCleared = !dialog.IsDlgButtonChecked(CHideCommandDialog::kEntireView);
    dialog.CheckDlgButton(CHideCommandDialog::kText, false);
    dialog.CheckDlgButton(CHideCommandDialog::kLine, true);
    Click(dialog, platform::kIdOkButton);
  });
  EXPECT_EQ(dialog.DoModal(), platform::kIdOkButton);
  EXPECT_TRUE(entireCleared);
  EXPECT_EQ(dialog.choice.range, 1);
  EXPECT_EQ(dialog.choice.text, 0);
  EXPECT_EQ(dialog.choice.dimension, 1);
  EXPECT_EQ(dialog.choice.line, 1);
  EXPECT_EQ(dialog.choice.arrow, 1);
}

TEST_F(RenderOptionDialogs, CancelClosesWithoutAChoice) {
  CHideCommandDialog dialog(loop, HideChoice{0, 1, 1, 0, 1});
  testsupport::Later steps(loop, [&] {
    // Changes a setting first, so Cancel is tried on an edited dialog and must still be reported
    // through DoModal's result.
    Click(dialog, CHideCommandDialog::kSection);
    dialog.ClickButton(platform::kIdCancelButton);
  });
  EXPECT_EQ(dialog.DoModal(), platform::kIdCancelButton);
}

}  // namespace
}  // namespace renderhosttest
