// The custom toolboxes as bars of the main window: docked and floated with
// the other bars and kept across a restart, a Main Toolbox button dragged
// onto one, the double-click lock of the toolbox buttons, the images of
// every kind a toolbox button can have.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "files/recognise.h"
#include "frame/bars/buttonimages.h"
#include "frame/bars/hottoolbox.h"
#include "frame/bars/toolboxes.h"
#include "frame/mainframe.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/buttonstrip.h"
#include "platform/storage/compoundfile.h"
#include "platform/window/controlbars.h"
#include "platform/system/profile.h"
#include "platform/system/usersettings.h"
#include "support/activedrawing.h"
#include "support/appfixture.h"
#include "support/widgetapp.h"

namespace {

using platform::DockSide;

constexpr std::int32_t kLineCommand = 10025;
constexpr std::uint32_t kLightGrey = 0xFFC0C0C0u;
constexpr std::uint32_t kRed = 0xFFFF0000u;
// Small colour buttons (the fixture's mode): 16 x 15 images.
constexpr int kImageWidth = 16;
constexpr int kImageHeight = 15;

class HotToolBars : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    userFile = scoped.settingsDir.File("user.ini");
  }
  std::unique_ptr<CMainFrame> MakeFrame() {
    auto f = std::make_unique<CMainFrame>();
    f->SetUserStoreFile(userFile);
    EXPECT_TRUE(f->LoadFrame());
    return f;
  }
  // Toolboxes "A", "B", ... in the store, shown, each holding the line tool.
  void StoreToolboxes(int count) {
    platform::UserSettings store(userFile);
    store.WriteInt("Hot Toolboxes", "Number", count);
    for (int k = 1; k <= count; ++k) {
      const std::string section = "Hot Tool" + std::to_string(k);
      store.WriteString(section, "Name", std::string(1, static_cast<char>('A' + k - 1)));
      store.WriteInt(section, "Show", 1);
      store.WriteInt(section, "HotToolNo", 1);
      store.WriteInt(section, "HotToolCmd1", kLineCommand);
    }
  }
  // Writes what the frame writes at exit.
  static void Exit(CMainFrame& f, const std::string& userFile) {
    ASSERT_TRUE(f.WriteBarLayout());
    platform::UserSettings store(userFile);
    ASSERT_TRUE(f.WriteHotToolboxes(store));
  }
  static platform::Rect Centre(const CHVToolBar& bar, int index) {
    const platform::Rect r = bar.Button(index).rect;
    return {r.left + r.Width() / 2, r.top + r.Height() / 2, 0, 0};
  }
  testsupport::ScopedApp scoped;
  std::string userFile;
};

TEST_F(HotToolBars, ToolboxesAreDockedBarsWhoseLayoutSurvivesARestart) {
  StoreToolboxes(3);
  {
    auto f = MakeFrame();
    ASSERT_EQ(f->CreateHotToolboxes(true), 1);
    platform::BarDocks& docks = *f->Docks();
    for (int slot = 0; slot < 3; ++slot) {
      const CHVHotToolBar* bar = f->HotToolbox(slot);
      ASSERT_NE(bar, nullptr);
      EXPECT_EQ(bar->Id(), kHotToolboxFirstBarId + slot);
      ASSERT_TRUE(docks.Holds(*bar)) << slot;
      EXPECT_EQ(docks.SideOf(*bar), DockSide::kLeft);
      EXPECT_TRUE(docks.IsVisible(*bar));
    }
    // Their buttons take part in the idle pass with the other bars.
    const std::vector<CHVToolBar*> bars = f->ButtonBars();
    EXPECT_NE(std::find(bars.begin(), bars.end(), f->HotToolbox(2)), bars.end());
    docks.Float(*f->HotToolbox(1), 300, 220);
    docks.Dock(*f->HotToolbox(2), DockSide::kBottom);
    Exit(*f, userFile);
  }
  auto f = MakeFrame();
  ASSERT_EQ(f->CreateHotToolboxes(true), 1);
  platform::BarDocks& docks = *f->Docks();
  ASSERT_TRUE(docks.IsFloating(*f->HotToolbox(1)));
  const platform::Rect r = docks.WindowRectOf(*f->HotToolbox(1));
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 220);
  EXPECT_EQ(docks.SideOf(*f->HotToolbox(2)), DockSide::kBottom);
  EXPECT_EQ(docks.SideOf(*f->HotToolbox(0)), DockSide::kLeft);
  // Deleting a toolbox takes its bar out of the docks.
  const CHVHotToolBar* gone = f->HotToolbox(0);
  f->DeleteHotToolbox(0);
  for (const platform::BarPlacement& p : docks.Placements()) EXPECT_NE(p.id, kHotToolboxFirstBarId) << "deleted";
  (void)gone;
}

TEST_F(HotToolBars, ADraggedMainToolboxButtonJoinsTheToolboxUnderThePointerAndStays) {
  StoreToolboxes(2);
  std::uint16_t dragged = 0;
  {
    auto f = MakeFrame();
    ASSERT_EQ(f->CreateHotToolboxes(true), 1);
    CHVCmdBar& cmd = *f->m_pCommandToolbox;
    const platform::Rect at = Centre(cmd, 1);
    dragged = cmd.Button(1).command;
    ASSERT_TRUE(cmd.OnLButtonDown(at.left, at.top));
    // Held while the pointer left the button: a drag, no fly-out.
    cmd.OnMouseMove(at.left, at.top + 200);
    cmd.OnHeldTimer();
    ASSERT_TRUE(cmd.IsDragging());
    EXPECT_TRUE(f->m_bars.dragging);
    EXPECT_EQ(cmd.Flyout(1), nullptr);
    cmd.DropOn(f->HotToolbox(1));
    EXPECT_FALSE(cmd.IsDragging());
    EXPECT_FALSE(f->m_bars.dragging);
    EXPECT_EQ(cmd.CurrentButton(), 0) << "the first button is pressed again";
    EXPECT_EQ(f->HotToolbox(1)->Commands(), (std::vector<std::int32_t>{kLineCommand, dragged}));
    EXPECT_EQ(f->HotToolbox(0)->Commands(), std::vector<std::int32_t>{kLineCommand});
    EXPECT_FALSE(f->HotToolbox(1)->CellImage(1).IsNull()) << "the dropped tool shows its image";

    // Dropped on a bar that is no toolbox, or on a hidden toolbox: nothing.
    const auto dragTo = [&](const platform::ControlBarWindow* target) {
      ASSERT_TRUE(cmd.OnLButtonDown(at.left, at.top));
      cmd.OnMouseMove(at.left, at.top + 200);
      cmd.OnHeldTimer();
      cmd.DropOn(target);
    };
    dragTo(f->m_pSnapToolbox);
    f->Docks()->Show(*f->HotToolbox(0), false);
    dragTo(f->HotToolbox(0));
    EXPECT_EQ(f->HotToolbox(0)->Commands(), std::vector<std::int32_t>{kLineCommand});
    EXPECT_EQ(f->HotToolbox(1)->Commands().size(), 2u);
    f->Docks()->Show(*f->HotToolbox(0), true);
    Exit(*f, userFile);
  }
  auto f = MakeFrame();
  ASSERT_EQ(f->CreateHotToolboxes(true), 1);
  EXPECT_EQ(f->HotToolbox(1)->m_strName, "B");
  EXPECT_EQ(f->HotToolbox(1)->Commands(), (std::vector<std::int32_t>{kLineCommand, dragged}));
}

TEST_F(HotToolBars, ADoubleClickLocksAToolUntilTheButtonsAreReleased) {
  StoreToolboxes(1);
  auto f = MakeFrame();
  ASSERT_EQ(f->CreateHotToolboxes(true), 1);
  CHVCmdBar& cmd = *f->m_pCommandToolbox;
  const int last = cmd.ButtonCount() - 1;
  // The colour button and the one before it never lock.
  for (int index : {last, last - 1}) {
    const platform::Rect at = Centre(cmd, index);
    cmd.OnLButtonDblClk(at.left, at.top);
    EXPECT_FALSE(f->m_commandButtons.repeatMode) << index;
    EXPECT_EQ(cmd.LockedButton(), -1) << index;
  }
  const platform::Rect at = Centre(cmd, 1);
  {
    ModalScope modal(f.get());
    cmd.OnLButtonDblClk(at.left, at.top);
    EXPECT_EQ(cmd.LockedButton(), -1) << "not while a box is open";
  }
  // Press, release, double click, release: the second release makes the
  // locked tool the one that repeats.
  ASSERT_TRUE(cmd.OnLButtonDown(at.left, at.top));
  cmd.OnLButtonUp(at.left, at.top);
  EXPECT_EQ(f->m_commandButtons.repeatCommand, 0);
  cmd.OnLButtonDblClk(at.left, at.top);
  EXPECT_TRUE(f->m_commandButtons.repeatMode);
  EXPECT_EQ(cmd.LockedButton(), 1);
  cmd.OnLButtonUp(at.left, at.top);
  EXPECT_EQ(f->m_commandButtons.repeatCommand, cmd.Button(1).command);
  EXPECT_EQ(f->ReleaseToolButtons(CMainFrame::kReleaseCommandBar), 1);
  EXPECT_FALSE(f->m_commandButtons.repeatMode);
  EXPECT_EQ(cmd.LockedButton(), -1);
  EXPECT_EQ(f->ReleaseToolButtons(CMainFrame::kReleaseCommandBar), 0) << "nothing left to release";

  // A toolbox button locks the same way and is released with the toolboxes.
  CHVHotToolBar& hot = *f->HotToolbox(0);
  const platform::Rect h = Centre(hot, 0);
  hot.OnLButtonDblClk(h.left, h.top, f->m_bars.hotToolPressed);
  EXPECT_TRUE(f->m_bars.hotToolPressed);
  EXPECT_EQ(hot.m_nLocked, 0);
  EXPECT_TRUE(hot.Button(0).style & kTbbsPressed);
  EXPECT_EQ(f->ReleaseToolButtons(CMainFrame::kReleaseCommandBar | CMainFrame::kReleaseHotToolboxes), 1);
  EXPECT_FALSE(f->m_bars.hotToolPressed);
  EXPECT_EQ(hot.m_nLocked, -1);
}

TEST_F(HotToolBars, ToolboxCommandsTheBarsMenuAndTheDrawingArea) {
  StoreToolboxes(2);
  auto f = MakeFrame();
  ASSERT_EQ(f->CreateHotToolboxes(true), 1);
  platform::BarDocks& docks = *f->Docks();
  CHVHotToolBar& second = *f->HotToolbox(1);
  // 10558 + slot shows and hides a toolbox and keeps its flag; 3304 + slot closes it.
  ASSERT_TRUE(f->OnCommand(platform::MakeCommandWParam(kCmdShowHotToolboxFirst + 1, 0), 0));
  EXPECT_FALSE(docks.IsVisible(second));
  EXPECT_FALSE(second.m_bShown);
  ASSERT_TRUE(f->OnCommand(platform::MakeCommandWParam(kCmdShowHotToolboxFirst + 1, 0), 0));
  EXPECT_TRUE(docks.IsVisible(second));
  ASSERT_TRUE(f->OnCommand(platform::MakeCommandWParam(kHotToolboxFirstBarId + 1, 0), 0));
  EXPECT_FALSE(docks.IsVisible(second));
  EXPECT_FALSE(second.m_bShown);

  // The bars menu lists the toolboxes by name, checked when shown, then Customize.
  CHALVDoc doc;
  f->SetActiveChildDocument(&doc);
  std::vector<platform::MenuItem> items;
  ASSERT_TRUE(f->BuildBarsMenu(items));
  f->SetActiveChildDocument(nullptr);
  ASSERT_GE(items.size(), 3u);
  const platform::MenuItem& last = items.back();
  EXPECT_EQ(last.id, 10415);
  EXPECT_EQ(items[items.size() - 3].text, "A");
  EXPECT_TRUE(items[items.size() - 3].checked);
  EXPECT_EQ(items[items.size() - 2].text, "B");
  EXPECT_EQ(items[items.size() - 2].id, kCmdShowHotToolboxFirst + 1);
  EXPECT_FALSE(items[items.size() - 2].checked);

  // Hidden with the other toolboxes when the last drawing closes, and back as they were.
  f->HideControlBars();
  EXPECT_FALSE(docks.IsVisible(*f->HotToolbox(0)));
  EXPECT_TRUE(f->HotToolbox(0)->m_bShown) << "it showed when they were hidden";
  f->RestoreControlBars();
  EXPECT_TRUE(docks.IsVisible(*f->HotToolbox(0)));
  EXPECT_FALSE(docks.IsVisible(second)) << "hidden by the user before, it stays hidden";

  // A toolbox taken from the left side leaves the drawing area wider.
  f->Window()->Show();
  platform::Rect before;
  ASSERT_TRUE(f->GetDrawingAreaRect(before));
  docks.Show(*f->m_pCommandToolbox, false);
  docks.Show(*f->m_pSnapToolbox, false);
  docks.Show(*f->HotToolbox(0), false);
  f->Window()->RecalcLayout();
  platform::Rect after;
  ASSERT_TRUE(f->GetDrawingAreaRect(after));
  EXPECT_LT(after.left, before.left);
  EXPECT_EQ(after.right, before.right);
}

// ---- Button images ------------------------------------------------------------------

class ToolButtonImages : public HotToolBars {
 protected:
  void SetUp() override {
    HotToolBars::SetUp();
    bar = scoped.frame.CreateHotToolbox(0, "Images");
    ASSERT_NE(bar, nullptr);
  }
  // Puts a user tool with the image settings at button 0 and builds its image.
  platform::Image ImageOf(std::int32_t kind, int index, const std::string& text, const std::string& path,
                          const std::string& imagePath, int* result = nullptr) {
    {
      CHVHotToolBar::Buttons buttons(*bar);
      HotToolboxButton& b = buttons[0];
      b = HotToolboxButton{};
      b.command = kUserToolMerge;
      b.imageKind = kind;
      b.imageIndex = index;
      SetHotToolField(b.text, text);
      SetHotToolField(b.path, path);
      SetHotToolField(b.imagePath, imagePath);
    }
    platform::Bitmap bitmap;
    int row = -1;
    int column = -1;
    const int made = scoped.frame.BuildToolButtonImage(kUserToolMerge, 0, 0, bitmap, row, column, nullptr);
    if (result) *result = made;
    return scoped.frame.ToolButtonImage(kUserToolMerge, 0, 0);
  }
  static platform::Image LibraryImage(int column) {
    const platform::Image* strip = platform::FindButtonStrip(StripOf(kUserButtonStrips, ButtonMode::kSmallColor));
    return strip ? strip->Copy(column * kImageWidth, 0, kImageWidth, kImageHeight) : platform::Image();
  }
  static int CountPixels(const platform::Image& image, std::uint32_t pixel) {
    int n = 0;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) n += (image.Pixel(x, y) | 0xFF000000u) == pixel;
    return n;
  }
  CHVHotToolBar* bar = nullptr;
};

TEST_F(ToolButtonImages, LibraryAndTextButtons) {
  const platform::Image library = ImageOf(kHotImageLibrary, 3, "", "", "");
  ASSERT_FALSE(library.IsNull());
  EXPECT_EQ(library, LibraryImage(3));
  EXPECT_TRUE(ImageOf(kHotImageLibrary, -1, "", "", "").IsNull()) << "a negative index draws nothing";

  const platform::Image empty = ImageOf(kHotImageText, 0, "", "", "");
  ASSERT_EQ(empty.Width(), kImageWidth);
  ASSERT_EQ(empty.Height(), kImageHeight);
  EXPECT_EQ(CountPixels(empty, kLightGrey), kImageWidth * kImageHeight) << "an empty text is plain grey";
  const platform::Image text = ImageOf(kHotImageText, 0, "Il", "", "");
  EXPECT_GT(CountPixels(text, 0xFF000000u), 5) << "the text is drawn in black";
  // Left-aligned: the right half stays grey.
  EXPECT_EQ(CountPixels(text.Copy(kImageWidth / 2, 0, kImageWidth / 2, kImageHeight), kLightGrey),
            kImageWidth / 2 * kImageHeight);
}

TEST_F(ToolButtonImages, ExternalBitmapsAreStretchedAndAMissingOneShowsTheLibrarysFirstImage) {
  // 32 x 30: twice the image size, its left half red, its right half blue.
  platform::Image picture(2 * kImageWidth, 2 * kImageHeight, 0xFF0000FFu);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < kImageWidth; ++x) picture.SetPixel(x, y, kRed);
  const std::string png = scoped.settingsDir.File("tool.png");
  ASSERT_TRUE(platform::ImageSavePng(picture, png));
  const platform::Image stretched = ImageOf(kHotImageFile, 0, "", "", png);
  ASSERT_EQ(stretched.Width(), kImageWidth);
  ASSERT_EQ(stretched.Height(), kImageHeight);
  EXPECT_EQ(CountPixels(stretched, kRed), kImageWidth / 2 * kImageHeight) << "the whole picture, scaled";

  // A .BMP file reads too.
  const std::string bmp = scoped.settingsDir.File("tool.bmp");
  {
    platform::MemBlockOwner file(MakeBmpFileImage(platform::Bitmap(picture)));
    ASSERT_TRUE(file);
    platform::MemLockGuard<std::uint8_t> bytes(file.get());
    std::FILE* out = std::fopen(bmp.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.get(), 1, platform::MemSize(file.get()), out);
    std::fclose(out);
  }
  EXPECT_EQ(ImageOf(kHotImageFile, 0, "", "", bmp), stretched);

  EXPECT_EQ(ImageOf(kHotImageFile, 0, "", "", scoped.settingsDir.File("gone.bmp")), LibraryImage(0));
}

TEST_F(ToolButtonImages, DrawingThumbnailsShowTheNativeFilesPicture) {
  // A drawing whose small toolbox picture is red.
  const std::string drawing = scoped.settingsDir.File("part.hv");
  {
    platform::CompoundFile file = platform::CompoundFile::CreateTransacted(drawing);
    ASSERT_TRUE(file.IsOpen());
    platform::Storage root = file.Root();
    // The drawing's header: tag 5000, the title's length and the title.
    const std::string title = "Halvorine Drawing";
    std::vector<std::uint8_t> header{0x88, 0x13, static_cast<std::uint8_t>(title.size()), 0};
    header.insert(header.end(), title.begin(), title.end());
    platform::Stream contents = root.CreateStream("Contents");
    ASSERT_EQ(contents.Write(header.data(), header.size()), platform::StorageError::kOk);
    platform::MemBlockOwner bmp(MakeBmpFileImage(platform::Bitmap(platform::Image(40, 30, kRed))));
    platform::MemLockGuard<std::uint8_t> bytes(bmp.get());
    platform::Stream icon = root.CreateStream("SMALLICON");
    ASSERT_EQ(icon.Write(bytes.get(), platform::MemSize(bmp.get())), platform::StorageError::kOk);
    ASSERT_EQ(file.Commit(), platform::StorageError::kOk);
  }
  int result = -1;
  const platform::Image thumb = ImageOf(kHotImageThumbnail, 0, "", drawing, "", &result);
  EXPECT_EQ(result, 1);
  ASSERT_EQ(thumb.Width(), kImageWidth);
  EXPECT_EQ(CountPixels(thumb, kRed), kImageWidth * kImageHeight);

  // A drawing that is not there draws nothing but is no failure.
  EXPECT_TRUE(ImageOf(kHotImageThumbnail, 0, "", scoped.settingsDir.File("none.hv"), "", &result).IsNull());
  EXPECT_EQ(result, 1);
  // A file without a picture makes no image.
  const std::string bare = scoped.settingsDir.Write("bare.hv", "not a compound file");
  EXPECT_TRUE(ImageOf(kHotImageThumbnail, 0, "", bare, "", &result).IsNull());
  EXPECT_EQ(result, 0);
}

// Older-format drawings carry no picture: their buttons draw the drawing
// itself through the active view, on the button face's light grey; with no
// drawing open there is no view to draw through and no image.
TEST_F(ToolButtonImages, OlderFormatDrawingsAreDrawnThroughTheActiveView) {
  // The file readers' fixtures, beside this folder's.
  const std::filesystem::path files = std::filesystem::path(HALV_TEST_DATA_DIR).parent_path().parent_path() / "files/data";
  const std::string older = (files / "oldbinary/thumbnail.hw2").string();
  const std::string text = (files / "ascii/small_full.hv3").string();
  int result = -1;
  EXPECT_TRUE(ImageOf(kHotImageThumbnail, 0, "", older, "", &result).IsNull());
  EXPECT_EQ(result, 0) << "no view to draw through";

  const testsupport::ActiveDrawingScope drawing(scoped.frame);
  for (const std::string& path : {older, text}) {
    SCOPED_TRACE(path);
    const platform::Image thumb = ImageOf(kHotImageThumbnail, 0, "", path, "", &result);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(thumb.Width(), kImageWidth);
    ASSERT_EQ(thumb.Height(), kImageHeight);
    const int face = CountPixels(thumb, kLightGrey);
    EXPECT_GT(face, kImageWidth * kImageHeight / 2) << "the background is the button face";
    EXPECT_LT(face, kImageWidth * kImageHeight) << "the drawing drew nothing";
  }
  EXPECT_EQ(drawing.doc.GetEntityCount(), 0) << "a button's picture adds nothing to the open drawing";
}

TEST_F(ToolButtonImages, CommandImagesComeFromTheirGroupsStrip) {
  platform::Bitmap bitmap;
  int row = -1;
  int column = -1;
  // A command of a fly-out group: that group's strip, its column.
  const auto& group = scoped.frame.ToolboxGroup(1);
  ASSERT_NE(group[2], 0);
  ASSERT_EQ(scoped.frame.BuildToolButtonImage(group[2], -1, -1, bitmap, row, column, nullptr), 1);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 2);
  const platform::Image* strip = platform::FindButtonStrip(ToolboxRowStrip(1, ButtonMode::kSmallColor));
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(scoped.frame.ToolButtonImage(group[2], -1, -1), strip->Copy(2 * kImageWidth, 0, kImageWidth, kImageHeight));
  // Commands of no fly-out group, only of a built-in command group (New
  // first in group 1, Print in group 2, Set Drawing Handles in group 5, the
  // last of group 10): that group's strip (5346 + 4k on), their column.
  struct GroupCase {
    std::int32_t command;
    int group;
    int column;
  };
  const GroupCase groups[] = {{57600, 1, 0}, {10017, 2, 1}, {10010, 5, 8}, {10720, 10, 28}};
  for (const GroupCase& c : groups) {
    SCOPED_TRACE(c.command);
    column = -1;
    ASSERT_EQ(scoped.frame.BuildToolButtonImage(c.command, -1, -1, bitmap, row, column, nullptr), 1);
    EXPECT_EQ(column, c.column);
    const platform::Image* own = platform::FindButtonStrip(5346 + 4 * c.group + 2);  // small colour
    ASSERT_NE(own, nullptr);
    ASSERT_GE(own->Width(), (c.column + 1) * kImageWidth);
    const platform::Image image = scoped.frame.ToolButtonImage(c.command, -1, -1);
    EXPECT_FALSE(image.IsNull());
    EXPECT_EQ(image, own->Copy(c.column * kImageWidth, 0, kImageWidth, kImageHeight));
  }
  // A command found nowhere: none, with its place on the Main Toolbox or -1.
  EXPECT_EQ(scoped.frame.BuildToolButtonImage(59999, -1, -1, bitmap, row, column, nullptr), 0);
  EXPECT_EQ(row, -1);
  // A toolbox button above the user tools has no image.
  EXPECT_EQ(scoped.frame.BuildToolButtonImage(23000, 0, 0, bitmap, row, column, nullptr), 0);
  EXPECT_EQ(row, -1);
}

}  // namespace
