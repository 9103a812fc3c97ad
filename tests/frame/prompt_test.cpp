// The command prompt in the status bar.
#include "frame/prompt.h"

#include <gtest/gtest.h>

#include <map>

#include "document/halvdoc.h"
#include "frame/statusbar.h"
#include "support/widgetapp.h"

namespace {

// Checks how CommandPrompt turns a command id into status text. The fixture joins a document, a
// real status bar and a map of test strings in a PromptContext, and each Show call looks its text
// up there. The text goes to pane 0, or to the container's status line while editing in place, and
// the prompt remembers the id it last showed so that a repeat redraws nothing. That memory makes
// the order of Show calls matter within a test. The final test sets no lookup and still expects
// the prompts to be found.
class RecordingStatusLine : public ContainerStatusLine {
 public:
  void SetStatusText(const std::wstring& text) override { texts.push_back(text); }
  std::vector<std::wstring> texts;
};

class PromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    bar = std::make_unique<CHVStatusBar>(kStatusBarId, std::vector<int>{0, 40});
    // The keys are string ids, not command ids. A command's prompt sits at its id plus 10000, so
    // 10025 reads 20025; the variant for 2D drawings sits at plus 15000, so 10030 reads 25030.
    // 10500 is stored under the command's own id, as the fallback.
    strings = {
        {57345, "Ready\nmore"},
        {20025, "Set points for the line"},
        {20030, "Set points: 1-Center, 2-Radius, (3-Plane)"},
        {25030, "Set points: 1-Center, 2-Radius"},
        {20123, "?"},
        {10500, "Own text\nTip"},
        {20600, "Two\nlines"},
    };
    context.document = &doc;
    context.statusBar = bar.get();
    context.macroPrompt = "Pick the hole";
    // The map is read at each call, so a test that erases or adds an entry changes what the next
    // Show finds.
    context.lookup = [this](unsigned id) -> std::optional<std::string> {
      auto it = strings.find(id);
      if (it == strings.end()) return std::nullopt;
      return it->second;
    };
    context.setMessageString = [this](unsigned id) { messageStrings.push_back(id); };
  }
  std::string Pane0() const { return bar->PaneText(0); }

  CHALVDoc doc;
  // Held by pointer so that the bar is built in SetUp after the widget check, not together with
  // the fixture.
  std::unique_ptr<CHVStatusBar> bar;
  std::map<unsigned, std::string> strings;
  std::vector<unsigned> messageStrings;
  PromptContext context;
  CommandPrompt prompt;
};

TEST_F(PromptTest, CommandPromptShowsOnceAndCountsPoints) {
  doc.m_nEnteredPoints = 2;
  prompt.Show(context, 10025);
  EXPECT_EQ(Pane0(), "Set points for the line");
  EXPECT_EQ(bar->PaneText(1), "2");
  EXPECT_EQ(prompt.RememberedId(), 20025);
  const int repaints = bar->RepaintCount();
  prompt.Show(context, 0x00AB0000u | 10025);  // only the low 16 bits count
  EXPECT_EQ(bar->RepaintCount(), repaints);   // nothing redrawn
}

TEST_F(PromptTest, TwoDDrawingsUseTheAlternativePrompt) {
  prompt.Show(context, 10030);
  EXPECT_EQ(Pane0(), "Set points: 1-Center, 2-Radius, (3-Plane)");
  doc.m_n2DDrawing = 1;
  // A new prompt is needed because the remembered id is 20030 for both variants; the first object
  // already holds it and would see no change.
  CommandPrompt fresh;
  fresh.Show(context, 10030);
  EXPECT_EQ(Pane0(), "Set points: 1-Center, 2-Radius");
  EXPECT_EQ(fresh.RememberedId(), 20030);
}

TEST_F(PromptTest, QuestionMarkShowsTheMacroPromptAndTextsKeepTheirFirstLine) {
  prompt.Show(context, 10123);
  EXPECT_EQ(Pane0(), "Pick the hole");
  prompt.Show(context, 10600);
  EXPECT_EQ(Pane0(), "Two");
  // No prompt string: the command's own text serves.
  prompt.Show(context, 10500);
  EXPECT_EQ(Pane0(), "Own text");
  // The fallback remembers the command's own id, not the 20500 that had no string.
  EXPECT_EQ(prompt.RememberedId(), 10500);
}

TEST_F(PromptTest, CallersTextResetsTheRememberedPrompt) {
  prompt.Show(context, 10025);
  const std::string own = "Choose a corner";
  prompt.Show(context, 10025, &own);
  EXPECT_EQ(Pane0(), own);
  EXPECT_EQ(prompt.RememberedId(), kPromptNone);
  // The same command as the first call is written again, because the caller's text reset the
  // remembered id.
  prompt.Show(context, 10025);
  EXPECT_EQ(Pane0(), "Set points for the line");
}

TEST_F(PromptTest, IdleAndCommandsWithoutPrompt) {
  prompt.Show(context, 0);
  EXPECT_EQ(Pane0(), "Ready");
  EXPECT_EQ(prompt.RememberedId(), kIdleTextId);
  prompt.Show(context, 10025);
  // A command without any string keeps the previous prompt, then idles.
  prompt.Show(context, 10999);
  EXPECT_EQ(Pane0(), "Set points for the line");
  EXPECT_EQ(prompt.RememberedId(), kIdleTextId);
  prompt.Show(context, 10999);
  EXPECT_EQ(Pane0(), "Ready");
  // Without the idle string the frame's own message is asked for.
  strings.erase(57345);
  // 65535 has no prompt and no text of its own, so Show goes to the idle text; with that erased,
  // the callback receives the idle id instead.
  prompt.Show(context, 65535);
  EXPECT_EQ(messageStrings, (std::vector<unsigned>{kIdleTextId}));
  // Ids whose prompt id would pass 65535 have no prompt (no wrap-around).
  strings[57600 + 10000 - 65536] = "wrapped";
  // 57600 + 10000 is 67600, which cut to 16 bits would be 2064, the key just filled.
  prompt.Show(context, 57600);
  EXPECT_NE(Pane0(), "wrapped");
}

TEST_F(PromptTest, NothingWithoutDocumentOrVisibleStatusBar) {
  context.document = nullptr;
  prompt.Show(context, 10025);
  EXPECT_EQ(Pane0(), "");
  context.document = &doc;
  context.showStatusBar = false;
  prompt.Show(context, 10025);
  EXPECT_EQ(Pane0(), "");
  EXPECT_EQ(prompt.RememberedId(), kPromptNone);
}

TEST_F(PromptTest, InPlaceGoesToTheContainersStatusLine) {
  RecordingStatusLine line;
  context.editingInPlace = true;
  context.container = &line;
  prompt.Show(context, 10025);
  prompt.Show(context, 10025);  // unchanged: not sent again
  prompt.Show(context, 10999);  // no prompt: the idle text
  prompt.Show(context, 10999);
  // Four calls give two texts: the repeats are dropped, and 10999 goes to the idle text at once,
  // where the pane would first keep the old prompt.
  EXPECT_EQ(line.texts, (std::vector<std::wstring>{L"Set points for the line", L"Ready"}));
  EXPECT_EQ(Pane0(), "");
  // The automation point request shows the text stored with the command.
  doc.PushCommandEntry(10427, 0);
  doc.SetCommandText("Click the centre");
  prompt.Show(context, kCmdAutomationPoint);
  EXPECT_EQ(line.texts.back(), L"Click the centre");
}

}  // namespace

namespace {

TEST(PromptStringTableTest, ShippedPromptsAndIdleText) {
  HALV_REQUIRE_WIDGETS();
  CHALVDoc doc;
  CHVStatusBar bar(kStatusBarId, {0, 40});
  PromptContext context;
  context.document = &doc;
  context.statusBar = &bar;
  CommandPrompt prompt;
  prompt.Show(context, 10025);
  EXPECT_EQ(bar.PaneText(0), "Set points for the line");
  doc.m_n2DDrawing = 1;
  prompt.Show(context, 10030);
  EXPECT_EQ(bar.PaneText(0), "Set points: 1-Center, 2-Radius");
  prompt.Show(context, 0);
  EXPECT_EQ(bar.PaneText(0), "Ready");
}

}  // namespace
