// A dialog driven as a user drives it: typing and tabbing with the
// notifications that follow, keys it leaves to its frame, text limits in
// UTF-8 bytes, and owner-drawn controls painted through a device context.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>

#include <memory>
#include <string>
#include <vector>

#include "platform/draw/dc.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/dialog_qt.h"
#include "platform/dialogs/dialoginput.h"
#include "platform/draw/image_qt.h"
#include "platform/system/textconvert.h"
#include "platform/window/window.h"
#include "support/widgetapp.h"

namespace {

using platform::LParam;
using platform::LResult;
using platform::MsgId;
using platform::WParam;

// Drives a dialog through typed text, keys and painting, and checks the notifications, frame
// commands and pixels that result. DrivenDialog records control notifications and paints its
// owner-drawn controls; keys it does not use go to the FrameWindow, whose accelerators turn them
// into commands for a Recorder. A dialog has to be shown and activated before keys are sent, and
// FrameCommands has to empty the queues before the Recorder's list is complete. Two further tests
// check the text conversion and the cutting of UTF-8 without a dialog.
constexpr int kFirstField = 1000;
constexpr int kSecondField = 1001;
constexpr int kPictureButton = 1010;
constexpr int kPictureList = 1011;
// Both command ids are repeated as plain numbers in the accelerator text of SetUp and have to stay
// equal to it.
constexpr std::uint16_t kSaveCommand = 10019;
constexpr std::uint16_t kHelpCommand = 57670;
// A ColorRef keeps red in its lowest byte, so this red is 0x0000FF while the same red read from an
// image is 0xFF0000.
constexpr platform::ColorRef kRed = 0x0000FF;
constexpr platform::ColorRef kBlue = 0xFF0000;

// Only the two edit fields are tab stops, so Tab moves from 1000 to 1001 and passes over the
// owner-drawn controls.
platform::DialogTemplate TwoFields() {
  std::vector<platform::DialogTemplate> out;
  EXPECT_TRUE(platform::ParseDialogTemplates(
      "DIALOG 600 200 60\n"
      "  EDITTEXT 1000 5 5 60 12 TABSTOP\n"
      "  EDITTEXT 1001 70 5 60 12 TABSTOP\n"
      "  PUSHBUTTON 1010 140 5 20 20 OWNERDRAW\n"
      "  LISTBOX 1011 5 25 60 30 OWNERDRAW\n"
      "END\n",
      out));
  return out.at(0);
}

struct Note {
  int id;
  std::uint16_t code;
  // Filled only when a field loses the focus, with the id of the control that gets it; otherwise
  // 0.
  LParam lParam;
  bool operator==(const Note&) const = default;
};

// Notes the notifications; paints owner-drawn buttons red (blue while
// pressed) and list entries blue for odd ones, red for even ones.
class DrivenDialog : public platform::Dialog {
 public:
  // The frame may be null; keys the dialog leaves then have no accelerators to reach.
  // Notifications are switched on here, so notes can gather before a test begins its own steps.
  DrivenDialog(platform::MessageLoop& loop, platform::FrameWindow* frame)
      : platform::Dialog(loop, TwoFields(), frame) {
    SetControlNotifications(true);
  }
  std::vector<Note> notes;
  std::vector<platform::DrawItem> drawn;
  LResult WindowProc(MsgId message, WParam wParam, LParam lParam) override {
    // Code 0 marks button and key commands, which are left out. lParam is kept for kEnKillFocus
    // alone, so that expected lists need not state it for other codes.
    if (message == platform::kWmCommand && platform::CommandOriginOf(wParam) != 0)
      notes.push_back({platform::CommandIdOf(wParam), platform::CommandOriginOf(wParam),
                       platform::CommandOriginOf(wParam) == platform::kEnKillFocus ? lParam : 0});
    if (message == platform::kWmDrawItem) {
      // The message carries a pointer to the item. A copy is stored for later checks of the plain
      // fields, while dc is used only here, during the paint message.
      auto* item = reinterpret_cast<platform::DrawItem*>(lParam);
      drawn.push_back(*item);
      const bool blue = item->controlId == kPictureButton ? item->pressed : item->item % 2 == 1;
      item->dc->FillRect({item->rect.left, item->rect.top, item->rect.right, item->rect.bottom},
                         platform::Brush{platform::kBrushSolid, blue ? kBlue : kRed});
      // Returns 1 without the base class: the control has been painted.
      return 1;
    }
    return platform::Dialog::WindowProc(message, wParam, lParam);
  }
};

// Stands at the end of the accelerator path: the frame is given its handle, and the command ids it
// sends are kept in order.
class Recorder : public platform::MessageTarget {
 public:
  using MessageTarget::MessageTarget;
  std::vector<std::uint16_t> commands;
  LResult WindowProc(MsgId message, WParam wParam, LParam) override {
    if (message == platform::kWmCommand) commands.push_back(platform::CommandIdOf(wParam));
    return 0;
  }
};

class DialogLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    framePtr = std::make_unique<platform::FrameWindow>(loop, target.Handle());
    std::vector<platform::AcceleratorTable> tables;
    // Del has an entry on purpose. Without it, the test could not show that the edit field takes
    // the key before the frame's table does.
    ASSERT_TRUE(platform::ParseAcceleratorTables("ACCELERATORS A\n  Ctrl+S 10019\n  F1 57670\n  Del 10111\nEND\n", tables));
    framePtr->SetAcceleratorTables(tables);
  }
  // Lets Qt deliver its pending events first, since these may post commands, then dispatches
  // queued messages until PeekMessage finds none. The list covers the whole test so far, not just
  // the messages since the last call.
  std::vector<std::uint16_t> FrameCommands() {
    platform::ProcessPendingEvents();
    platform::Message m;
    while (loop.PeekMessage(m, platform::kPmRemove)) loop.DispatchMessage(m);
    return target.commands;
  }
  // Drops the alpha byte; what remains is 0xRRGGBB, the reverse byte order of a ColorRef.
  std::uint32_t Rgb(const platform::Image& image, int x, int y) { return image.Pixel(x, y) & 0xFFFFFFu; }

  // Order matters: target and frame are built on the loop, and members are destroyed in reverse,
  // so the frame goes first and the loop last.
  platform::MessageLoop loop;
  Recorder target{loop};
  std::unique_ptr<platform::FrameWindow> framePtr;
};

TEST_F(DialogLayerTest, TypingAndTabbingSendChangeAndFocusNotes) {
  DrivenDialog dialog(loop, framePtr.get());
  dialog.ShowModeless();
  platform::ActivateDialog(dialog);
  ASSERT_TRUE(dialog.SetFocusToDlgItem(kFirstField));
  // Setting the focus has already produced notes, which are not part of what is compared below.
  dialog.notes.clear();
  platform::TypeKeys(dialog, "12");
  platform::PressKey(dialog, platform::kVkTab);
  EXPECT_EQ(dialog.GetDlgItemText(kFirstField), "12");
  EXPECT_EQ(dialog.FocusedDlgItem(), kSecondField);
  // The field losing the focus names the one that gets it.
  EXPECT_EQ(dialog.notes, (std::vector<Note>{{kFirstField, platform::kEnChange, 0},
                                             {kFirstField, platform::kEnChange, 0},
                                             {kFirstField, platform::kEnKillFocus, kSecondField},
                                             {kSecondField, platform::kEnSetFocus, 0}}));
  // Shift+Tab walks back.
  platform::PressKey(dialog, platform::kVkTab, platform::kAccelShift);
  EXPECT_EQ(dialog.FocusedDlgItem(), kFirstField);
}

TEST_F(DialogLayerTest, KeysTheDialogLeavesReachTheFramesAccelerators) {
  DrivenDialog dialog(loop, framePtr.get());
  dialog.ShowModeless();
  platform::ActivateDialog(dialog);
  dialog.SetFocusToDlgItem(kFirstField);
  platform::TypeKeys(dialog, "abc");
  // Del and the letters belong to the field; Ctrl+S and F1 to the frame.
  platform::PressKey(dialog, platform::kVkDelete);
  platform::PressKey(dialog, 'S', platform::kAccelControl);
  platform::PressKey(dialog, platform::kVkF1);
  EXPECT_EQ(FrameCommands(), (std::vector<std::uint16_t>{kSaveCommand, kHelpCommand}));
  // The caret stands behind "abc", so Del has nothing to remove. That it was not sent to the frame
  // shows in the missing 10111 above.
  EXPECT_EQ(dialog.GetDlgItemText(kFirstField), "abc");

  // Without a key frame the keys go nowhere.
  dialog.SetKeyFrame(nullptr);
  platform::PressKey(dialog, platform::kVkF1);
  // The list keeps growing during a test, so a size still at 2 means that this F1 added nothing.
  EXPECT_EQ(FrameCommands().size(), 2u);
}

TEST(Utf8PrefixTest, NeverEndsInsideACharacter) {
  struct Case {
    const char* text;
    std::size_t limit;
    std::size_t kept;
  };
  // With limit 2, "a" ends at byte 1 and the umlaut would end at 3, so 1 byte is kept. Some
  // literals are split because a hex escape would otherwise swallow a following "b" or "a" as
  // another digit.
  const Case cases[] = {
      {"abc", 5, 3},
      {"abc", 2, 2},
      {"a\xC3\xA4" "b", 2, 1},            // a, a-umlaut (2 bytes), b
      {"a\xC3\xA4" "b", 3, 3},
      {"\xE2\x82\xAC\xE2\x82\xAC", 5, 3},  // two euro signs (3 bytes each)
      {"\xF0\x9F\x98\x80x", 3, 0},        // a 4-byte character first
      {"\xC3" "a", 1, 1},                  // a broken sequence counts byte by byte
      {"", 4, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::Utf8PrefixLength(c.text, c.limit), c.kept) << c.text << " " << c.limit;
}

TEST(Latin1TextTest, EveryByteGoesOutAsUtf8AndComesBackWhole) {
  std::string bytes;
  for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
  const std::string outside = platform::Latin1ToUtf8(bytes);
  // Bytes 1 to 127 stay single and 128 to 255 take two each: 127 + 256 = 383. Zero is left out of
  // the loop.
  EXPECT_EQ(outside.size(), 127u + 2u * 128u);
  EXPECT_EQ(platform::Latin1ToUtf8("Caf\xE9"), "Caf\xC3\xA9");
  EXPECT_EQ(platform::Utf8ToLatin1(outside), bytes);
}

TEST_F(DialogLayerTest, TextLimitsCountBytesAndKeepWholeCharacters) {
  DrivenDialog dialog(loop, nullptr);
  dialog.ShowModeless();
  platform::ActivateDialog(dialog);
  constexpr std::size_t kLimit = 5;
  ASSERT_TRUE(dialog.LimitDlgItemText(kFirstField, kLimit));
  // A push button has no editable text to limit, so the call reports false.
  EXPECT_FALSE(dialog.LimitDlgItemText(kPictureButton, kLimit));
  // Set: "äää" is 6 bytes; the third "ä" does not fit whole.
  dialog.SetDlgItemText(kFirstField, "\xC3\xA4\xC3\xA4\xC3\xA4");
  EXPECT_EQ(dialog.GetDlgItemText(kFirstField), "\xC3\xA4\xC3\xA4");
  // Typed: one byte is left, for "x" but not for "ä".
  dialog.SetFocusToDlgItem(kFirstField);
  platform::TypeKeys(dialog, "\xC3\xA4x");
  EXPECT_EQ(dialog.GetDlgItemText(kFirstField), "\xC3\xA4\xC3\xA4x");
  // A limit of 0 lifts it.
  dialog.LimitDlgItemText(kFirstField, 0);
  // The text already fills the old limit of 5 bytes; "yz" brings it to 7, which only works once
  // the limit is gone.
  platform::TypeKeys(dialog, "yz");
  EXPECT_EQ(dialog.GetDlgItemText(kFirstField), "\xC3\xA4\xC3\xA4xyz");
}

TEST_F(DialogLayerTest, OwnerDrawnControlsArePaintedByTheDialog) {
  DrivenDialog dialog(loop, nullptr);
  dialog.ListBox(kPictureList)->AddString("zero");
  dialog.ListBox(kPictureList)->AddString("one");
  dialog.ShowModeless();
  const platform::Image button = dialog.GrabDlgItem(kPictureButton);
  ASSERT_FALSE(button.IsNull());
  // The middle pixel is red as 0xRRGGBB, the colour for a button that is not pressed.
  EXPECT_EQ(Rgb(button, button.Width() / 2, button.Height() / 2), 0xFF0000u);
  ASSERT_FALSE(dialog.drawn.empty());
  // A reference into drawn, which grows with more painting and may then move its elements. Read it
  // before the list is grabbed below.
  const platform::DrawItem& face = dialog.drawn.back();
  EXPECT_EQ(face.controlId, kPictureButton);
  EXPECT_EQ(face.rect, (platform::Rect{0, 0, button.Width(), button.Height()}));
  EXPECT_FALSE(face.pressed);

  // The entries: each painted with its index, inside its own row.
  auto* list = qobject_cast<QListWidget*>(platform::DialogAccess::Item(dialog, kPictureList));
  ASSERT_NE(list, nullptr);
  // The viewport is grabbed, not the whole list widget, because visualItemRect gives positions
  // relative to the viewport.
  const platform::Image entries = platform::FromQImage(list->viewport()->grab().toImage());
  const QRect first = list->visualItemRect(list->item(0));
  const QRect second = list->visualItemRect(list->item(1));
  EXPECT_EQ(Rgb(entries, first.center().x(), first.center().y()), 0xFF0000u);
  EXPECT_EQ(Rgb(entries, second.center().x(), second.center().y()), 0x0000FFu);
  bool listDrawn = false;
  // The button's items are in the same list, so both the control id and the index have to match.
  for (const auto& item : dialog.drawn) listDrawn = listDrawn || (item.controlId == kPictureList && item.item == 1);
  EXPECT_TRUE(listDrawn);
}

}  // namespace
