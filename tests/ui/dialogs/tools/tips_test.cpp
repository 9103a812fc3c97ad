// Tip of the Day: the tips file's parse (header, blank lines, blanks,
// a last tip without its line end, hostile bytes), which tip shows and how
// the number wraps, and the dialog's settings and file errors.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "support/appfixture.h"
#include "support/later.h"
#include "support/recordingmessagebox.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"
#include "ui/dialogs/tools/tipsdialog.h"
#include "ui/dialogs/tools/tipsfile.h"

namespace {

using Tips = std::vector<std::string>;

// Covers the tips from raw text to the shown dialog. ParseTips turns the file's text into a list,
// SelectTip picks from it by a number it also corrects, and the dialog tests check how that number
// and the startup setting in the application object change. Those tests point the program folder
// at a temporary one, so the tips file must be written there before ShowTipOfTheDay is called.
TEST(TipsFile, ParseKeepsOneTipALine) {
  struct Case {
    const char* what;
    std::string text;
    Tips tips;
  };
  // Blanks and line ends are skipped before the first tip alone: in the third case A loses its
  // leading blanks while B keeps its two, though its trailing ones go. The header test comes after
  // that skip and applies once, so a later #B is a tip. The NUL case passes its length, 11,
  // because a string built from the bare literal would stop at the NUL.
  const Case cases[] = {
      {"header, blank line, two tips", "#Tips\nA\n\nB\n", {"A", "B"}},
      {"CR LF and runs of line ends", "A\r\n\r\n\r\nB\r\n", {"A", "B"}},
      {"leading blanks of the file only", "  \n\t A\n  B  \n", {"A", "  B"}},
      {"a header only after the leading blanks", "\n\n# head\nA\n#B\n", {"A", "#B"}},
      {"the header line is the first only", "A\n#B\n", {"A", "#B"}},
      {"a last tip without its line end is kept", "A\nB", {"A", "B"}},
      {"a file of one unended line", "only", {"only"}},
      {"a tip ends at a NUL", std::string("A\0hidden\nB\n", 11), {"A", "B"}},
      {"nothing", "", {}},
      {"blanks and line ends only", " \n\r\n\t", {}},
      {"a header only", "# header\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseTips(c.text), c.tips) << c.what;
}

TEST(TipsFile, HostileTextStaysBounded) {
  // A line far longer than a tip is cut, never inside a UTF-8 character.
  std::string longLine(kTipMaxBytes - 1, 'x');
  // The first two-byte character would take bytes kTipMaxBytes and kTipMaxBytes + 1. A cut at the
  // limit would split it, so the whole character is dropped and the tip keeps the kTipMaxBytes - 1
  // letters.
  longLine += "\xC3\xA9\xC3\xA9 tail\n";
  const Tips tips = ParseTips(longLine);
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_EQ(tips[0].size(), kTipMaxBytes - 1);
  // Any bytes make tips of their lines; past the read limit nothing counts.
  std::string bytes;
  // Puts each byte value from 0 to 255 in the text once, including NUL, the line ends and bytes
  // that are not valid UTF-8.
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  EXPECT_FALSE(ParseTips(bytes).empty());
  // The line ends use up the whole read limit, so "beyond" starts just past it. A tip in the
  // result would mean the limit was not kept.
  std::string huge(kTipsFileMaxBytes, '\n');
  huge += "beyond\n";
  EXPECT_TRUE(ParseTips(huge).empty());
}

// The tips file the program ships: every line after the header a tip of
// its own, each ended, none longer than a tip may be.
TEST(TipsFile, TheShippedFileHoldsCompleteTips) {
  const std::string path = std::string(HALV_TEST_DATA_DIR) + "/../../../resources/files/HV97TIPS.TXT";
  const std::string text = testsupport::ReadFile(path);
  // Fatal on purpose: front() and back() are undefined on an empty string.
  ASSERT_FALSE(text.empty()) << path;
  EXPECT_EQ(text.front(), '#') << "a header line";
  EXPECT_EQ(text.back(), '\n') << "the last tip is ended";
  const std::vector<std::string> tips = ParseTips(text);
  constexpr std::size_t kAFewTips = 5;
  // A lower bound and not the exact count, so tips can be added or removed while at least five
  // remain.
  EXPECT_GE(tips.size(), kAFewTips);
  for (const std::string& tip : tips) {
    EXPECT_FALSE(tip.empty());
    EXPECT_LT(tip.size(), kTipMaxBytes);
    // Just the first line is dropped as a header; a later line starting with # would be shown to
    // the user as a tip.
    EXPECT_NE(tip.front(), '#') << tip;
  }
}

// The number is passed by reference and corrected in place. With two tips, 2 is already past the
// end and gives A with the number set to 0, as do -3 and 99.
TEST(TipsFile, APastTheEndNumberStartsAgain) {
  const Tips tips = {"A", "B"};
  struct Case {
    int asked;
    const char* shown;
    int after;
  };
  for (const Case& c : {Case{0, "A", 0}, Case{1, "B", 1}, Case{2, "A", 0}, Case{-3, "A", 0}, Case{99, "A", 0}}) {
    int startAt = c.asked;
    EXPECT_EQ(SelectTip(tips, startAt), c.shown) << c.asked;
    EXPECT_EQ(startAt, c.after) << c.asked;
  }
  int startAt = 0;
  // With no tips there is no valid number to fall back to, so the result is empty.
  EXPECT_FALSE(SelectTip({}, startAt).has_value());
}

class TipDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    App().m_strProgramFolder = folder.path();
  }
  CHALVApp& App() { return scoped.app; }
  // Binary mode keeps the line ends as given, and the temporary stream closes with the statement,
  // so the file is complete before it is read.
  void WriteTips(const std::string& text) { std::ofstream(folder.File("HV97TIPS.TXT"), std::ios::binary) << text; }
  testsupport::ScopedApp scoped;
  testsupport::TempDir folder;
  testsupport::RecordingMessageBox boxes;
};

TEST_F(TipDialog, NextTipStepsOnAndWrapsAndTheCheckBoxIsTheSetting) {
  App().m_nStartTipsAt = 1;
  App().m_nShowTipsAtStart = 1;
  CTipOfTheDayDialog dialog(App().m_messageLoop, {"A", "B"});
  // A modeless showing returns at once, which lets the test click and read the dialog directly.
  dialog.ShowModeless();
  EXPECT_EQ(dialog.GetDlgItemText(CTipOfTheDayDialog::kTipField), "B");
  EXPECT_TRUE(dialog.IsDlgButtonChecked(CTipOfTheDayDialog::kShowAtStartCheck));
  // The number goes from 1 to 2, past the end of two tips, and wraps to 0. The next click takes it
  // to 1 again.
  ASSERT_TRUE(dialog.ClickButton(CTipOfTheDayDialog::kNextButton));
  EXPECT_EQ(dialog.GetDlgItemText(CTipOfTheDayDialog::kTipField), "A");
  EXPECT_EQ(App().m_nStartTipsAt, 0);
  ASSERT_TRUE(dialog.ClickButton(CTipOfTheDayDialog::kNextButton));
  EXPECT_EQ(dialog.GetDlgItemText(CTipOfTheDayDialog::kTipField), "B");
  EXPECT_EQ(App().m_nStartTipsAt, 1);
  // The tip lies inside the panel, right of the bulb's strip.
  const platform::Rect panel = dialog.PanelRect();
  const std::optional<platform::Rect> field = dialog.DlgItemRect(CTipOfTheDayDialog::kTipField);
  ASSERT_TRUE(field.has_value());
  // The left edge must lie beyond the first sixth of the panel's width.
  EXPECT_GT(field->left, panel.left + panel.Width() / 6);
  EXPECT_LE(field->right, panel.right);
  EXPECT_LE(field->bottom, panel.bottom);
}

TEST_F(TipDialog, AFileThatCannotBeShownIsToldAndStillCounts) {
  struct Case {
    const char* what;
    bool write;
    std::string text;
    const char* message;  // after the path for a missing file
  };
  const Case cases[] = {
      {"missing", false, "", " Not Found."},
      {"no tip in it", true, "# header only\n\n", "Corruppted Tips File"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes what an earlier case may have written; when there is no file the call just fails,
    // which does no harm here.
    std::remove(folder.File("HV97TIPS.TXT").c_str());
    if (c.write) WriteTips(c.text);
    boxes.boxes.clear();
    // The number must go from 4 to 5 even though no tip is shown.
    App().m_nStartTipsAt = 4;
    ShowTipOfTheDay(App());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The message for a missing file begins with its full path; the one for a file without tips is
    // the bare text.
    const std::string expected = c.write ? c.message : TipsFilePath(App()) + c.message;
    EXPECT_EQ(boxes.boxes[0].text, expected);
    EXPECT_EQ(App().m_nStartTipsAt, 5);
  }
}

TEST_F(TipDialog, ClosingWithTheBoxUncheckedTurnsTheStartupTipOff) {
  WriteTips("#Tips of the run\nA\n\nB\n");
  App().m_nStartTipsAt = 0;
  App().m_nShowTipsAtStart = 1;
  std::string shown;
  // Set up before ShowTipOfTheDay because that call does not return until its modal dialog closes.
  // The steps run from the message loop meanwhile.
  testsupport::Later later(App().m_messageLoop, [&] {
    platform::Dialog* running = platform::Dialog::RunningModal();
    ASSERT_NE(running, nullptr);
    shown = running->GetDlgItemText(CTipOfTheDayDialog::kTipField);
    // The setting starts at 1, so the box opens ticked and one click clears it.
    ASSERT_TRUE(running->ClickButton(CTipOfTheDayDialog::kShowAtStartCheck));
    // This click ends the modal dialog and lets ShowTipOfTheDay return.
    ASSERT_TRUE(running->ClickButton(platform::kIdOkButton));
  });
  ShowTipOfTheDay(App());
  EXPECT_EQ(shown, "A");
  EXPECT_EQ(App().m_nShowTipsAtStart, 0);
  EXPECT_EQ(App().m_nStartTipsAt, 1) << "the next showing goes on with B";
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
