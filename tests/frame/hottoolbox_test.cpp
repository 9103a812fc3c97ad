// The custom (hot) toolboxes: their button lists from the per-user store and
// from custom toolbox files, the exit-time write read back, the click
// messages, and the frame operations that fill and empty the slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/bars/hottoolbox.h"
#include "platform/system/profile.h"
#include "platform/system/usersettings.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "support/widgetapp.h"

namespace {

// The tests below expect this command in the first button of every list read without keys and of a
// newly created toolbox.
constexpr std::int32_t kSelectCommand = 10000;
constexpr std::int32_t kLineCommand = 10025;
constexpr std::int32_t kCircleCommand = 10028;
constexpr int kSlots = CMainFrame::kHotToolboxSlots;

// The frame's user store is pointed at a file in the fixture's own settings directory, so these
// tests read and write nothing else. Store() builds a new object over that same file on each call,
// which lets a test prepare the store before the frame reads it and look at it after the frame has
// written.
class HotToolboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    scoped.frame.SetUserStoreFile(scoped.settingsDir.File("user.ini"));
  }
  platform::UserSettings Store() { return platform::UserSettings(scoped.settingsDir.File("user.ini")); }
  // The result is a copy, so it stays usable after the local Buttons object is gone. It stops at
  // m_nButtonCount because the block may still hold records past the count, such as those left by
  // a deleted button.
  std::vector<HotToolboxButton> Records(const CHVHotToolBar& bar) {
    CHVHotToolBar::Buttons buttons(bar);
    return {buttons.All().begin(), buttons.All().begin() + bar.m_nButtonCount};
  }
  testsupport::ScopedApp scoped;
};

TEST_F(HotToolboxTest, ButtonCountIsBoundedAndMissingKeysTakeTheirDefaults) {
  struct Case {
    const char* count;  // nullptr: no "HotToolNo" key
    int expected;
  };
  // A negative count is not held to 0: "-5" gives 1, the same as a missing key, while a written
  // "0" really means an empty toolbox. Too large a count is cut, so "60" gives 48.
  const Case cases[] = {{"-5", 1}, {"0", 0}, {"60", 48}, {"3", 3}, {nullptr, 1}};
  for (const Case& c : cases) {
    std::string text = "[CustomToolbox]\n";
    if (c.count) text += std::string("HotToolNo=") + c.count + "\n";
    // The same file name is written again on each pass, so the profile has to be opened after the
    // write to see this case's text.
    const platform::ProfileFile file(scoped.settingsDir.Write("count.hvt", text));
    const ProfileSection source(file, kCustomToolboxSection);
    std::array<HotToolboxButton, kHotToolboxButtonMax> buttons{};
    EXPECT_EQ(ReadHotToolboxButtons(source, buttons, false, nullptr), c.expected) << (c.count ? c.count : "missing");
    // Without keys the first button is the select tool and the rest are empty.
    if (c.expected > 0) {
      EXPECT_EQ(buttons[0].command, kSelectCommand);
    }
    // The cases expecting 48 and 3 get here. With a count of 1 the second record is outside the
    // list, and nothing is claimed about it.
    if (c.expected > 1) {
      EXPECT_EQ(buttons[1].command, 0);
    }
  }
}

TEST_F(HotToolboxTest, CustomToolboxFileLoadsImagesTextAndBitmapAndDropsToolsOfTheWrongKind) {
  // The recorder has to exist before the load, since the load reports a refused button in a
  // message box and the checks below read that box from here.
  testsupport::RecordingMessageBox boxes;
  // The external bitmap: larger than a small button's 16 x 15 image.
  platform::Image picture(20, 20, 0xff112233);
  // One odd corner pixel shows where the cut begins: the 16 x 15 button image must have this value
  // at (0, 0) and the plain colour at (5, 5).
  picture.SetPixel(0, 0, 0xffabcdef);
  const std::string bitmap = scoped.settingsDir.File("tool.png");
  ASSERT_TRUE(platform::ImageSavePng(picture, bitmap));
  scoped.frame.m_commandButtonImage = [](std::int32_t command) {
    return platform::Image(16, 15, 0xff000000u | static_cast<std::uint32_t>(command));
  };
  const std::string macro = scoped.settingsDir.File("draw.h3m");
  // Five buttons are listed, and the third pairs a command of the macro block with an .exe path.
  // It is dropped and the later ones move up, so the file's button 4 becomes record 2 and its
  // button 5 becomes record 3. The upper-case "a.DXF" is there to show that the extension's case
  // does not matter.
  const std::string file = scoped.settingsDir.Write("my.hvt",
                                                    "[CustomToolbox]\n"
                                                    "Name=Mine\n"
                                                    "HotToolNo=5\n"
                                                    "HotToolCmd1=10025\n"
                                                    "HotToolCmd2=20001\n"
                                                    "HotToolPath2=" + macro + "\n"
                                                    "HotToolBmpType2=2\n"
                                                    "HotToolBmpText2=LongLabel\n"
                                                    "HotToolCmd3=20002\n"
                                                    "HotToolPath3=/usr/bin/tool.exe\n"
                                                    "HotToolCmd4=21500\n"
                                                    "HotToolPath4=" + scoped.settingsDir.File("a.DXF") + "\n"
                                                    "HotToolBmpType4=3\n"
                                                    "HotToolBmpPath4=" + bitmap + "\n"
                                                    "HotToolCmd5=10028\n");
  ASSERT_EQ(scoped.frame.LoadCustomToolbox(4, file), 1);
  const CHVHotToolBar* bar = scoped.frame.HotToolbox(4);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->m_strName, "Mine");
  // The bar's id follows from the slot it was loaded into, here 4, and not from anything in the
  // file.
  EXPECT_EQ(bar->Id(), kHotToolboxFirstBarId + 4);
  EXPECT_TRUE(bar->m_bShown);

  // The macro button was given a program to run: it is left out, with a box.
  ASSERT_EQ(bar->m_nButtonCount, 4);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].text.find("/usr/bin/tool.exe"), std::string::npos);
  // The box names the button by its number in the file, which counts from 1, and not by its index
  // in the finished list.
  EXPECT_NE(boxes.boxes[0].text.find("Button 3"), std::string::npos);
  EXPECT_EQ(boxes.boxes[0].modalFlagWhileShown, 1);

  const std::vector<HotToolboxButton> records = Records(*bar);
  EXPECT_EQ(records[0].command, kLineCommand);
  EXPECT_EQ(records[1].command, 20001);
  // The text field keeps eight characters, so the nine of "LongLabel" lose their last one.
  EXPECT_EQ(HotToolField(records[1].text), "LongLabe");
  EXPECT_EQ(records[2].command, 21500);
  EXPECT_EQ(records[3].command, kCircleCommand);

  // Command buttons show their command's image, the bitmap button its file.
  EXPECT_EQ(bar->CellImage(0).Pixel(0, 0), 0xff000000u | kLineCommand);
  // Cell 3 holds the file's button 5. Its image must follow the moved record; an image kept by
  // file position would show the wrong command here.
  EXPECT_EQ(bar->CellImage(3).Pixel(0, 0), 0xff000000u | kCircleCommand);
  ASSERT_EQ(bar->CellImage(2).Width(), 16);
  ASSERT_EQ(bar->CellImage(2).Height(), 15);
  EXPECT_EQ(bar->CellImage(2).Pixel(0, 0), 0xffabcdefu);
  EXPECT_EQ(bar->CellImage(2).Pixel(5, 5), 0xff112233u);

  // A file tool's tip is its whole path; a command's is its own.
  EXPECT_EQ(bar->ButtonFileTip(1), macro);
  EXPECT_EQ(bar->ButtonFileTip(0), std::nullopt);
}

TEST_F(HotToolboxTest, UserToolPathsMustMatchTheirBlock) {
  struct Case {
    std::int32_t command;
    const char* path;
    bool fits;
  };
  // The command number picks the block and the block decides which extensions fit: 20000 and 20499
  // take macros, 20500 programs, 21000 bitmaps, 21500 drawings, 22000 and 22999 symbols. Case is
  // ignored. What counts is the end of the file name, so "x.exe.txt" is no program and the dot in
  // "dir.hv/file" belongs to a directory. 19999 lies just below the first block and fits nothing.
  const Case cases[] = {
      {20000, "a.h3m", true},          {20499, "dir/b.TQX", true},  {20000, "a.exe", false},
      {20500, "c:\\tools\\x.EXE", true}, {20500, "x.exe.txt", false}, {21000, "p.bmp", true},
      {21499, "p.png", false},         {21500, "d.dwg", true},      {22000, "s.hv", true},
      {22999, "m.hv3", true},          {22500, "noextension", false}, {22500, "dir.hv/file", false},
      {19999, "a.h3m", false},
  };
  for (const Case& c : cases) EXPECT_EQ(UserToolPathFits(c.command, c.path), c.fits) << c.command << " " << c.path;
}

TEST_F(HotToolboxTest, ClickPostsTheMessageOfTheToolsKind) {
  struct Case {
    std::int32_t command;
    platform::MsgId message;
  };
  // Built-in commands and user tools of one kind share a message: 10123 and 20010 both give 10403.
  // The symbol numbers are split, as 22000 gives 10722 but 22999 gives 10347. A plain drawing
  // command such as the line gives 0, meaning no message of this sort.
  const Case cases[] = {{10123, 10403}, {20010, 10403}, {10429, 10526}, {20999, 10526}, {10209, 10723},
                        {21000, 10723}, {10706, 10724}, {21700, 10724}, {10471, 10722}, {22000, 10722},
                        {10043, 10347}, {10412, 10347}, {22999, 10347}, {kLineCommand, 0}};
  for (const Case& c : cases) EXPECT_EQ(HotToolClickMessage(c.command), c.message) << c.command;

  // A symbol button in toolbox number 3 posts its index and 2.
  CHVHotToolBar* bar = scoped.frame.CreateHotToolbox(2, "Three");
  ASSERT_NE(bar, nullptr);
  // The call returns 0 although the button is added; the count is what shows it, going from the
  // select tool alone to 2.
  ASSERT_EQ(scoped.frame.OnAddHotToolboxButton(22000, 2), 0);
  ASSERT_EQ(bar->ButtonCount(), 2);
  // The click point is one pixel inside the button's own rectangle, so the test does not depend on
  // where the layout puts it.
  const platform::Rect r = bar->Button(1).rect;
  const CHVHotToolBar::ClickMessage click = bar->OnLButtonUp(r.left + 1, r.top + 1);
  EXPECT_EQ(click.message, 10722u);
  EXPECT_EQ(click.wParam, 1u);
  // The slot is sent counting from 0, so toolbox number 3 arrives as 2.
  EXPECT_EQ(click.lParam, 2);
}

TEST_F(HotToolboxTest, SavedToolboxesComeBackInOrderWithoutTheDeletedOne) {
  // Each toolbox gets a line command of its own, 10025, 10026 and 10027, so that after the reload
  // the commands tell which toolbox ended up where.
  for (int slot = 0; slot < 3; ++slot) {
    CHVHotToolBar* bar = scoped.frame.CreateHotToolbox(slot, "Box" + std::to_string(slot));
    ASSERT_NE(bar, nullptr);
    scoped.frame.OnAddHotToolboxButton(kLineCommand + slot, slot);
  }
  // One toolbox is hidden before the write and one stays shown, so both values of the flag make
  // the round trip.
  scoped.frame.HotToolbox(2)->m_bShown = false;
  scoped.frame.DeleteHotToolbox(1);
  EXPECT_EQ(scoped.frame.FindFreeHotToolboxSlot(), 1);
  // The toolbox behind the hole still counts.
  EXPECT_TRUE(scoped.frame.IsCommandOnHotToolbox(kLineCommand + 2));
  // Command 10026 was on the deleted toolbox alone, so it must no longer be found.
  EXPECT_FALSE(scoped.frame.IsCommandOnHotToolbox(kLineCommand + 1));
  {
    // The block ends this store object's life before the checks open the file again through a new
    // one.
    platform::UserSettings store = Store();
    // A section of an earlier run beyond the toolboxes in use goes.
    store.WriteString("Hot Tool7", "Name", "Old");
    ASSERT_TRUE(scoped.frame.WriteHotToolboxes(store));
  }
  EXPECT_FALSE(Store().HasSection("Hot Tool7"));
  // The hole is closed on writing, so the number is 2 though slot 2 was in use. The default of -1
  // keeps a missing key from passing as a count.
  EXPECT_EQ(Store().GetInt("Hot Toolboxes", "Number", -1), 2);

  // A second frame on the same file plays the next run. Its store must be set before the toolboxes
  // are created from it.
  CMainFrame other;
  other.SetUserStoreFile(scoped.settingsDir.File("user.ini"));
  ASSERT_EQ(other.CreateHotToolboxes(true), 1);
  ASSERT_NE(other.HotToolbox(0), nullptr);
  ASSERT_NE(other.HotToolbox(1), nullptr);
  EXPECT_EQ(other.HotToolbox(2), nullptr);
  EXPECT_EQ(other.HotToolbox(0)->m_strName, "Box0");
  EXPECT_EQ(other.HotToolbox(1)->m_strName, "Box2");
  // Box2 was in slot 2 and comes back in slot 1; its bar id goes with the new slot.
  EXPECT_EQ(other.HotToolbox(1)->Id(), kHotToolboxFirstBarId + 1);
  EXPECT_TRUE(other.HotToolbox(0)->m_bShown);
  EXPECT_FALSE(other.HotToolbox(1)->m_bShown);
  EXPECT_EQ(other.HotToolbox(1)->Commands(), (std::vector<std::int32_t>{kSelectCommand, kLineCommand + 2}));
  EXPECT_EQ(other.m_bars.hotToolboxCount, 2);
}

TEST_F(HotToolboxTest, StoreListsAreBoundedAndUnnamedToolboxesTakeTheirNumber) {
  {
    platform::UserSettings store = Store();
    // 99 is more than there are slots, so the count must be held to kSlots.
    store.WriteInt("Hot Toolboxes", "Number", 99);
    // Section names count from 1, so "Hot Tool3" describes slot 2, whose list is expected to be
    // empty below.
    store.WriteInt("Hot Tool3", "HotToolNo", 0);
  }
  ASSERT_EQ(scoped.frame.CreateHotToolboxes(true), 1);
  EXPECT_EQ(scoped.frame.m_bars.hotToolboxCount, kSlots);
  // With all slots taken the search answers -1, which callers must test for before using it as an
  // index.
  EXPECT_EQ(scoped.frame.FindFreeHotToolboxSlot(), -1);
  // A missing section: named by its number, hidden, the select tool alone.
  EXPECT_EQ(scoped.frame.HotToolbox(0)->m_strName, "1");
  EXPECT_FALSE(scoped.frame.HotToolbox(0)->m_bShown);
  EXPECT_EQ(scoped.frame.HotToolbox(0)->Commands(), std::vector<std::int32_t>{kSelectCommand});
  EXPECT_TRUE(scoped.frame.HotToolbox(2)->Commands().empty());
  // Creating over a slot in use is refused with a null pointer; the toolbox already there is not
  // replaced.
  EXPECT_EQ(scoped.frame.CreateHotToolbox(5, "taken"), nullptr);
  // kSlots is one past the last slot, so the load is refused with 0 where a successful one returns
  // 1.
  EXPECT_EQ(scoped.frame.LoadCustomToolbox(kSlots, scoped.settingsDir.Write("x.hvt", "[CustomToolbox]\n")), 0);
}

TEST_F(HotToolboxTest, DroppedButtonsStopAtFortyEightAndStartFromAClearRecord) {
  CHVHotToolBar* bar = scoped.frame.CreateHotToolbox(0, "Full");
  ASSERT_NE(bar, nullptr);
  {
    // What a deleted button left behind in the block.
    CHVHotToolBar::Buttons buttons(*bar);
    // A new toolbox has one button, so record 1 is past its count but is the very record the next
    // button will take. Without clearing it first, the new button would inherit this path and
    // image kind.
    SetHotToolField(buttons[1].path, "/tmp/stale.hv");
    buttons[1].imageKind = kHotImageThumbnail;
  }
  scoped.frame.OnAddHotToolboxButton(10471, 0);
  EXPECT_EQ(HotToolField(Records(*bar)[1].path), "");
  EXPECT_EQ(Records(*bar)[1].imageKind, kHotImageCommand);
  while (bar->m_nButtonCount < kHotToolboxButtonMax) scoped.frame.OnAddHotToolboxButton(kLineCommand, 0);
  // The 49th button is a different command on purpose: if it overwrote the last record and left
  // the count alone, the check of the last command would still catch it.
  scoped.frame.OnAddHotToolboxButton(kCircleCommand, 0);
  EXPECT_EQ(bar->m_nButtonCount, kHotToolboxButtonMax);
  EXPECT_EQ(Records(*bar).back().command, kLineCommand);
}

}  // namespace

namespace {

// The strips the custom and macro toolboxes draw from: large 24 x 23 and
// small 16 x 15 images, colour and monochrome, image i at column i.
TEST(ToolboxStripTest, EveryStripHasWholeImagesOfItsMode) {
  struct Strip {
    int id;
    int imageWidth;
    int imageHeight;
    int images;
  };
  constexpr int kLibraryImages = 12;
  constexpr int kMacroImages = 4;
  // Width is image width times image count: a large library strip is 24 x 12 = 288 pixels wide and
  // a small macro strip 16 x 4 = 64.
  const Strip strips[] = {{5299, 24, 23, kLibraryImages}, {5300, 24, 23, kLibraryImages},
                          {5051, 16, 15, kLibraryImages}, {5298, 16, 15, kLibraryImages},
                          {5254, 24, 23, kMacroImages},   {5269, 24, 23, kMacroImages},
                          {5044, 16, 15, kMacroImages},   {5284, 16, 15, kMacroImages}};
  const std::string data = HALV_TEST_DATA_DIR;
  // The resources lie beside the tests directory, so the data path is cut at its last "/tests/":
  // "/src/tests/data" becomes "/src/resources/bitmaps/". A path without that part would be kept
  // whole, and the loads below would fail.
  const std::string folder = data.substr(0, data.rfind("/tests/")) + "/resources/bitmaps/";
  for (const Strip& s : strips) {
    platform::Image image;
    // A strip that does not load ends the whole test, since the size and pixel checks would have
    // no image to work on.
    ASSERT_TRUE(platform::ImageLoadPng(folder + std::to_string(s.id) + ".png", image)) << s.id;
    EXPECT_EQ(image.Width(), s.imageWidth * s.images) << s.id;
    EXPECT_EQ(image.Height(), s.imageHeight) << s.id;
    // The corner of every image is the background the bars turn into the face.
    for (int i = 0; i < s.images; ++i) EXPECT_EQ(image.Pixel(i * s.imageWidth, 0), 0xffc0c0c0u) << s.id << " " << i;
  }
}

}  // namespace
