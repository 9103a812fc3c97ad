// The About box, the System Information sheet it opens, and the splash
// window.
#include <gtest/gtest.h>

#include <utility>

#include "platform/dialogs/propertysheet.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/buttonstrip.h"
#include "platform/system/aheadwork.h"
#include "platform/window/window.h"
#include "support/appfixture.h"
#include "support/steps.h"
#include "support/widgetapp.h"
#include "ui/dialogs/about/aboutdialog.h"
#include "ui/dialogs/about/splashwindow.h"

namespace {

// 5 * 2^40 bytes is 5 * 2^30 = 5368709120 KB. That is past the 32-bit maximum of 4294967295 even
// after the division by 1024, so a 32-bit count anywhere on the way shows up as a wrong number.
constexpr std::uint64_t kFiveTerabytes = 5ull << 40;

// The facts are filled in by hand, so the expected text does not depend on the machine running the
// test. Two mounts give ten lines: the mounts come last, in the order given, at indexes 8 and 9.
TEST(SystemInformation, TheSystemPageShowsLinuxFactsAndWideFreeSpace) {
  platform::SystemFacts facts;
  facts.systemName = "Linux";
  facts.kernelRelease = "6.1.0";
  facts.machine = "x86_64";
  facts.totalMemoryKb = 1024;
  facts.availableMemoryKb = 512;
  facts.tempFolder = "/tmp";
  facts.mounts = {{"/", kFiveTerabytes}, {"/home", 2048}};
  const std::vector<std::string> lines = SystemInfoLines(facts);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "Operating System:\t\tLinux");
  EXPECT_EQ(lines[1], "Kernel Version:\t\t6.1.0");
  EXPECT_EQ(lines[3], "Total Physical Memory:\t1024 KB");
  EXPECT_EQ(lines[7], "Temp Directory:\t\t/tmp");
  EXPECT_EQ(lines[8], "Free Space On /:\t5368709120 KB") << "free space does not wrap at 4 GB";
  EXPECT_EQ(lines[9], "Free Space On /home:\t2 KB");
}

// The scoped member is built with the fixture, before SetUp runs. A skip in SetUp keeps the test
// body from running at all.
class AboutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::EnsureWidgetApp()) GTEST_SKIP() << "needs a widget application";
  }
  testsupport::ScopedApp scoped;
};

TEST_F(AboutTest, TheBoxPaintsItsPictureAboveTheTextFrameAndOpensTheSheet) {
  CAboutDialog about(scoped.app.m_messageLoop);
  std::vector<std::string> tabs;
  // Both step lists must exist before DoModal, which does not return until the box is ended; the
  // steps act from inside its message loop.
  testsupport::Steps steps(scoped.app.m_messageLoop, {
      {"shown", [&] { return about.IsVisible(); },
       [&] {
         EXPECT_FALSE(about.IsDlgItemShown(CAboutDialog::kTextFrame));
         const platform::Rect area = about.PictureArea();
         const std::optional<platform::Rect> frame = about.DlgItemRect(CAboutDialog::kTextFrame);
         // A failed ASSERT returns from this step alone, not from the test. The click below is
         // then left out and the sheet's list stays unfinished.
         ASSERT_TRUE(frame.has_value());
         // The hidden text frame still gives the layout: its gap to the right edge is the margin,
         // used once left of the picture and twice between the picture and the frame.
         const int margin = about.ClientWidth() - frame->right;
         EXPECT_EQ(area.left, margin);
         EXPECT_EQ(area.bottom, frame->top - 2 * margin);
         // The sheet runs inside the click; the next step ends it.
         about.ClickButton(CAboutDialog::kSystemInfoButton);
       }},
      {"end", nullptr, [&] { about.EndDialog(platform::kIdOkButton); }},
  });
  // The sheet needs a list of its own, because the first list is still inside its "shown" step
  // while the sheet runs.
  testsupport::Steps sheet(scoped.app.m_messageLoop, {
      {"sheet", [] { return platform::PropertySheet::Running() != nullptr; },
       [&] {
         tabs = platform::PropertySheet::Running()->TabTexts();
         EXPECT_EQ(platform::PropertySheet::Running()->Caption(), "System Information");
         platform::PropertySheet::Running()->End();
       }},
  });
  EXPECT_EQ(about.DoModal(), platform::kIdOkButton);
  EXPECT_TRUE(steps.Finished());
  EXPECT_TRUE(sheet.Finished());
  EXPECT_EQ(tabs, (std::vector<std::string>{"System", "System DLL's"}));
}

TEST_F(AboutTest, TheSystemPagesListTheFactsAndTheLoadedLibraries) {
  CSystemInfoPage system(scoped.app.m_messageLoop);
  CSystemDllPage libraries(scoped.app.m_messageLoop);
  platform::PropertySheet sheet(scoped.app.m_messageLoop, "System Information");
  sheet.AddPage(system);
  sheet.AddPage(libraries);
  int facts = 0;
  int loaded = 0;
  testsupport::Steps steps(scoped.app.m_messageLoop, {
      {"system page", [&] { return platform::PropertySheet::Running() != nullptr; },
       [&] {
         facts = system.ListViewItemCount(CSystemInfoPage::kList);
         EXPECT_FALSE(libraries.IsCreated()) << "a page is filled when first shown";
         sheet.SetActivePage(1);
         // Read straight after the page change, so the second page must be created and filled by
         // the time SetActivePage returns.
         loaded = libraries.ListViewItemCount(CSystemDllPage::kList);
         sheet.PressButton(platform::kIdOkButton);
       }},
  });
  EXPECT_EQ(sheet.DoModal(), platform::kIdOkButton);
  EXPECT_TRUE(steps.Finished());
  // The eight lines that do not depend on mounts are the lower bound; the mounts add a number that
  // differs between machines.
  EXPECT_GE(facts, 8);
  EXPECT_GE(loaded, 3) << "at least the C library and Qt's";
}

// What the splash window paints into a bitmap of its picture's size.
platform::Image PaintedPicture(platform::MessageLoop& loop, CSplashWindow& splash) {
  platform::Bitmap shown(splash.ClientWidth(), splash.ClientHeight(), 0);
  platform::MemoryDC dc;
  dc.SelectBitmap(&shown);
  // The item lives on the stack and travels as a pointer, which works because SendMessage handles
  // the message before it returns.
  platform::DrawItem item;
  item.controlId = platform::kDialogClientItem;
  item.rect = {0, 0, splash.ClientWidth(), splash.ClientHeight()};
  item.dc = &dc;
  loop.SendMessage(splash.Handle(), platform::kWmDrawItem, static_cast<platform::WParam>(platform::kDialogClientItem),
                   reinterpret_cast<platform::LParam>(&item));
  dc.SelectBitmap(nullptr);
  return shown.Image();
}

TEST_F(AboutTest, TheSplashTakesThePictureSizeCentredAndIgnoresEnterAndEsc) {
  EXPECT_EQ(CSplashWindow::PictureFor(16, 4), CSplashWindow::kPicture16Colours);
  EXPECT_EQ(CSplashWindow::PictureFor(256, 8), CSplashWindow::kPicture);
  EXPECT_EQ(CSplashWindow::PictureFor(0, 24), CSplashWindow::kPicture);
  CSplashWindow splash(scoped.app.m_messageLoop);
  EXPECT_TRUE(splash.Create());
  EXPECT_TRUE(splash.IsVisible());
  EXPECT_EQ(splash.ClientWidth(), 600);
  EXPECT_EQ(splash.ClientHeight(), 350);
  const platform::Rect screen = platform::ScreenRect();
  const platform::Rect r = splash.WindowRect();
  // The halves are whole-number divisions: on a screen 1024 wide the left edge is (1024 - 600) / 2
  // = 212 from the screen's own.
  EXPECT_EQ(r.left, screen.left + (screen.Width() - 600) / 2);
  EXPECT_EQ(r.top, screen.top + (screen.Height() - 350) / 2);
  scoped.app.m_messageLoop.SendMessage(splash.Handle(), platform::kWmCommand, platform::kIdOkButton, 0);
  scoped.app.m_messageLoop.SendMessage(splash.Handle(), platform::kWmCommand, platform::kIdCancelButton, 0);
  EXPECT_TRUE(splash.IsVisible()) << "only the application closes it";

  // It paints its picture, which it holds itself while it lives.
  const platform::Image shown = PaintedPicture(scoped.app.m_messageLoop, splash);
  EXPECT_EQ(shown, platform::DecodeButtonStrip(CSplashWindow::kPicture));
  // Equality alone would also hold for two blank images.
  EXPECT_FALSE(shown.IsUniform());
  platform::ReleaseMouseGrab();
}

TEST_F(AboutTest, TheSplashPictureDecodedAheadOnAnotherThreadIsTheOneItPaints) {
  platform::Image ahead;
  {
    // The thread writes to ahead by reference, so the work has to end with this scope, before
    // ahead is read below.
    platform::AheadWork work([&ahead] { ahead = CSplashWindow::DecodePictureAhead(); });
  }
  ASSERT_FALSE(ahead.IsNull()) << "the picture must stay of the kind decoded without the window system";
  const platform::Image decoded = platform::DecodeButtonStrip(CSplashWindow::kPicture);
  // Compared before the move below hands the image to the splash; from then on only decoded is
  // used.
  EXPECT_EQ(ahead, decoded);
  CSplashWindow splash(scoped.app.m_messageLoop, nullptr, std::move(ahead));
  EXPECT_TRUE(splash.Create());
  EXPECT_EQ(splash.ClientWidth(), decoded.Width());
  EXPECT_EQ(splash.ClientHeight(), decoded.Height());
  EXPECT_EQ(PaintedPicture(scoped.app.m_messageLoop, splash), decoded);
  platform::ReleaseMouseGrab();
}

}  // namespace
