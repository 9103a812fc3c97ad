// The command-entry strip: its history of typed lines and what Enter and
// Esc take.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs/dialog.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "support/later.h"
#include "support/widgetapp.h"
#include "ui/dialogs/command/commandentry.h"

namespace {

using Lines = std::vector<std::string>;
constexpr int kCombo = CCommandEntryDialog::kCommandCombo;

TEST(CommandHistory, RepeatsMoveToTheNewestPlaceAndTheOldestGoes) {
  struct Case {
    const char* what;
    Lines before;
    const char* line;
    Lines after;
  };
  // Lines are compared without regard to case. In the third row, "CIRCLE 1" removes "Circle 1"
  // from the middle and goes to the end, so the history does not grow and the latest spelling
  // stays.
  const Case cases[] = {
      {"the first line", {}, "LINE", {"LINE"}},
      {"a new line is appended", {"a", "b"}, "c", {"a", "b", "c"}},
      {"a repeat moves to the newest place with its new spelling", {"a", "Circle 1", "b"}, "CIRCLE 1",
       {"a", "b", "CIRCLE 1"}},
      {"the newest repeated stays alone", {"a", "b"}, "B", {"a", "B"}},
  };
  for (const Case& c : cases) {
    Lines history = c.before;
    AddToCommandHistory(history, c.line);
    EXPECT_EQ(history, c.after) << c.what;
  }
  // After 21 different lines the oldest is gone.
  Lines history;
  // The loop includes kMaxLines itself and so adds l0 to l20, one line more than fits. Only l0 may
  // drop out.
  for (int i = 0; i <= static_cast<int>(CCommandEntryDialog::kMaxLines); ++i) AddToCommandHistory(history, "l" + std::to_string(i));
  ASSERT_EQ(history.size(), CCommandEntryDialog::kMaxLines);
  EXPECT_EQ(history.front(), "l1");
  EXPECT_EQ(history.back(), "l20");
}

using testsupport::Later;

class CommandEntryStrip : public ::testing::Test {
 protected:
  void SetUp() override { HALV_REQUIRE_WIDGETS(); }
  static void Enter(platform::Dialog& dialog) {
    // Sends the command of the OK button straight to the dialog, so the result does not depend on
    // which control has the focus.
    dialog.WindowProc(platform::kWmCommand, platform::MakeCommandWParam(platform::kIdOkButton, 0), 0);
  }
  // Members are destroyed in reverse order, so the loop and the message recorder go while the
  // application still exists.
  testsupport::ScopedApp app;
  testsupport::RecordingMessageBox messages;
  platform::MessageLoop loop;
};

TEST_F(CommandEntryStrip, TheFirstUseShowsNothing) {
  Lines history;
  CCommandEntryDialog dialog(loop, history);
  dialog.ShowModeless();
  EXPECT_EQ(dialog.GetDlgItemText(kCombo), "");
  EXPECT_EQ(dialog.line, "");
  EXPECT_FALSE(dialog.SetCurSel(kCombo, 0));  // an empty list
}

TEST_F(CommandEntryStrip, ListsTheHistoryNewestFirstAndStartsWithTheNewest) {
  Lines history = {"oldest", "middle", "newest"};
  CCommandEntryDialog dialog(loop, history);
  dialog.ShowModeless();
  EXPECT_EQ(dialog.GetDlgItemText(kCombo), "newest");
  EXPECT_EQ(dialog.line, "newest");
  // The history is kept oldest first but listed the other way round: row 0 shows the last element
  // and row 2 the first.
  const Lines shown = {"newest", "middle", "oldest"};
  for (std::size_t i = 0; i < shown.size(); ++i) {
    ASSERT_TRUE(dialog.SetCurSel(kCombo, static_cast<int>(i)));
    EXPECT_EQ(dialog.GetDlgItemText(kCombo), shown[i]) << i;
  }
  // The combo box reaches to just before the strip's right edge.
  const auto combo = dialog.DlgItemRect(kCombo);
  ASSERT_TRUE(combo.has_value());
  EXPECT_EQ(combo->right, dialog.ClientWidth() - CCommandEntryDialog::kRightMargin);
}

TEST_F(CommandEntryStrip, EnterTakesTheTypedLineAndEscTakesNothing) {
  Lines history = {"a"};
  CCommandEntryDialog dialog(loop, history);
  // DoModal returns only when the strip closes, so the typing has to be queued before it is
  // called.
  Later type(loop, [&] {
    dialog.SetDlgItemText(kCombo, "Circle 0,50");
    Enter(dialog);
  });
  EXPECT_EQ(dialog.DoModal(), platform::kIdOkButton);
  EXPECT_EQ(dialog.line, "Circle 0,50");
  // The strip writes into the caller's history, and a taken line goes behind the older ones.
  EXPECT_EQ(history, (Lines{"a", "Circle 0,50"}));

  CCommandEntryDialog escaped(loop, history);
  Later esc(loop, [&] {
    escaped.SetDlgItemText(kCombo, "Line");
    escaped.WindowProc(platform::kWmCommand, platform::MakeCommandWParam(platform::kIdCancelButton, 0), 0);
  });
  EXPECT_EQ(escaped.DoModal(), platform::kIdCancelButton);
  // The second strip held "Line" when Esc came. The history must be the same as before, so text
  // that was not confirmed is never remembered.
  EXPECT_EQ(history, (Lines{"a", "Circle 0,50"}));
}

TEST_F(CommandEntryStrip, AnEmptyLineClosesAndATooLongOneIsRefused) {
  Lines history = {"a"};
  CCommandEntryDialog empty(loop, history);
  Later clear(loop, [&] {
    empty.SetDlgItemText(kCombo, "");
    Enter(empty);
  });
  // Enter on an empty line gives the Cancel result, so the caller needs no check of its own for an
  // empty command.
  EXPECT_EQ(empty.DoModal(), platform::kIdCancelButton);
  EXPECT_EQ(history, (Lines{"a"}));

  CCommandEntryDialog strip(loop, history);
  bool stayedOpen = false;
  Later steps(loop, [&] {
    // One character over the limit comes first, then exactly the limit in the same run. This pins
    // the border from both sides and shows that a refusal leaves the strip usable.
    strip.SetDlgItemText(kCombo, std::string(CCommandEntryDialog::kMaxLineChars + 1, 'x'));
    Enter(strip);
    // Noted while the steps run, because the strip is closed by the time DoModal returns.
    stayedOpen = strip.IsVisible();
    strip.SetDlgItemText(kCombo, std::string(CCommandEntryDialog::kMaxLineChars, 'x'));
    Enter(strip);
  });
  EXPECT_EQ(strip.DoModal(), platform::kIdOkButton);
  EXPECT_TRUE(stayedOpen);
  // Exactly one message: the line that is too long brings it, and the line of 259 characters
  // passes without one.
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text, "Please enter no more than 259 characters.");
  EXPECT_EQ(strip.line.size(), CCommandEntryDialog::kMaxLineChars);
}

}  // namespace
