// The Edit Color dialog: the scroll codes, the parts shown from the colour
// it starts on, OK's palette-relative result, Cancel, and the Custom Color
// command that runs it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/draw/dc.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "support/steps.h"
#include "support/widgetapp.h"
#include "ui/dialogs/command/editcolordialog.h"

namespace {

using Dlg = CEditColorDialog;
// Three different parts, so a mix-up between the red, green and blue controls would show.
constexpr platform::ColorRef kStart = platform::PaletteRgb(10, 20, 30);

// A page step is 64: 100 goes down to 36 and up to 164, while 40 stops at 0 and 200 stops at 255.
// The thumb value counts only for the two thumb codes, and there too it is limited, so 300 becomes
// 255.
TEST(EditColorScroll, EachCodeMovesThePartWithinItsRange) {
  struct Case {
    int part;
    int code;
    int thumb;
    // Empty when the code moves nothing, as at the end of a scroll; that differs from a move that
    // ends on the same value.
    std::optional<int> moved;
  };
  const Case cases[] = {
      {10, platform::kSbLineUp, 0, 9},       {0, platform::kSbLineUp, 0, 0},
      {254, platform::kSbLineDown, 0, 255},   {255, platform::kSbLineDown, 0, 255},
      {100, platform::kSbPageUp, 0, 36},     {40, platform::kSbPageUp, 0, 0},
      {200, platform::kSbPageDown, 0, 255},   {100, platform::kSbPageDown, 0, 164},
      {5, platform::kSbThumbTrack, 77, 77},    {5, platform::kSbThumbPosition, 300, 255},
      {5, platform::kSbLeftEnd, 0, 0},            {5, platform::kSbRightEnd, 0, 255},
      {5, platform::kSbEndScroll, 0, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScrolledColorPart(c.part, c.code, c.thumb), c.moved) << "part " << c.part << " code " << c.code;
}

class EditColorTest : public ::testing::Test {
 protected:
  void SetUp() override { HALV_REQUIRE_WIDGETS(); }
  // Builds the scroll message as a bar would send it, with the code in the low word and the thumb
  // position in the high word. The last parameter carries the bar's control id.
  void Scroll(Dlg& dialog, int bar, int code, int thumb = 0) {
    scoped.app.m_messageLoop.SendMessage(
        dialog.Handle(), platform::kWmHScroll,
        platform::MakeCommandWParam(static_cast<std::uint16_t>(code), static_cast<std::uint16_t>(thumb)), bar);
  }
  testsupport::ScopedApp scoped;
  testsupport::RecordingMessageBox boxes;
};

TEST_F(EditColorTest, TheBarsAndFieldsMixTheColourThatOkGives) {
  Dlg dialog(scoped.app.m_messageLoop, kStart);
  // `DoModal` blocks until the dialog closes, so the actions are queued beforehand and run from
  // the message loop once the dialog is visible.
  testsupport::Steps steps(scoped.app.m_messageLoop, {
      {"mix", [&] { return dialog.IsVisible(); },
       [&] {
         EXPECT_EQ(dialog.GetDlgItemText(Dlg::kRedEdit), "10");
         EXPECT_EQ(dialog.GetDlgItemText(Dlg::kGreenEdit), "20");
         EXPECT_EQ(dialog.GetDlgItemText(Dlg::kBlueEdit), "30");
         EXPECT_EQ(dialog.GetScrollPos(Dlg::kBlueBar), 30);
         Scroll(dialog, Dlg::kRedBar, platform::kSbLineDown);
         Scroll(dialog, Dlg::kGreenBar, platform::kSbPageDown);
         Scroll(dialog, Dlg::kBlueBar, platform::kSbThumbTrack, 200);
         // One line takes red from 10 to 11 and one page takes green from 20 to 84. Field and bar
         // must agree after each move.
         EXPECT_EQ(dialog.GetDlgItemText(Dlg::kRedEdit), "11");
         EXPECT_EQ(dialog.GetDlgItemText(Dlg::kGreenEdit), "84");
         EXPECT_EQ(dialog.GetScrollPos(Dlg::kGreenBar), 84);
         EXPECT_EQ(dialog.Color(), kStart) << "the result waits for OK";
         // A typed part counts when OK reads the fields.
         dialog.SetDlgItemText(Dlg::kRedEdit, "128");
         dialog.ClickButton(platform::kIdOkButton);
       }},
  });
  EXPECT_EQ(dialog.DoModal(), platform::kIdOkButton);
  EXPECT_TRUE(steps.Finished());
  // Red comes from the typed text, green and blue from the scrolled bars.
  EXPECT_EQ(dialog.Color(), platform::PaletteRgb(128, 84, 200));
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(EditColorTest, APartOutOfRangeIsRefusedAndCancelKeepsTheStart) {
  Dlg dialog(scoped.app.m_messageLoop, kStart);
  // Recorded inside the step, because after `DoModal` returns the dialog is closed in any case.
  bool stayedOpen = false;
  testsupport::Steps steps(scoped.app.m_messageLoop, {
      {"refuse", [&] { return dialog.IsVisible(); },
       [&] {
         dialog.SetDlgItemText(Dlg::kGreenEdit, "300");
         dialog.ClickButton(platform::kIdOkButton);
         stayedOpen = dialog.IsVisible();
         EXPECT_EQ(dialog.GetDlgItemText(Dlg::kGreenEdit), "20") << "the previous value comes back";
         // Red is moved to 255 before Cancel, so the unchanged colour at the end shows that a
         // pending change is dropped.
         Scroll(dialog, Dlg::kRedBar, platform::kSbRightEnd);
         dialog.ClickButton(platform::kIdCancelButton);
       }},
  });
  EXPECT_EQ(dialog.DoModal(), platform::kIdCancelButton);
  EXPECT_TRUE(steps.Finished());
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Please enter a number between 0 and 255");
  // Neither the refused OK nor Cancel may write to the result.
  EXPECT_EQ(dialog.Color(), kStart);
}

}  // namespace
