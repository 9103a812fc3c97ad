// Scan Image and Select Scanner Source on a drawing, scanning from the
// scanner library's test backend through our helper: the picture placed at
// the view's top-left at its size on the screen, the scan's file gone on
// every way out, and failures shown with the scanner's status.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "platform/scan/scansession.h"
#include "platform/storage/tempfile.h"
#include "platform/window/application.h"
#include "support/activedrawing.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "support/sanetestbackend.h"
#include "view/halvview.h"

namespace {

using testsupport::SaneTestBackend;

constexpr int kPatternWidth = 157;  // 80 x 100 mm at 50 dpi
constexpr int kPatternHeight = 196;
constexpr int kDpi = 50;
constexpr char kScanFailed[] =
    "Error occured during a TWAIN device operation. \n\nCheck to see if there is a TWAIN compatible device "
    "attached to the system and properly installed.";

// The scan files ("TSL...") in the user's temporary folder.
std::set<std::string> ScanFiles() {
  std::set<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(platform::UserTemporaryFolder(), error))
    if (entry.path().filename().string().rfind("TSL", 0) == 0) files.insert(entry.path().string());
  return files;
}

class ScanCommandsTest : public ::testing::Test {
 protected:
  ScanCommandsTest() {
    platform::SetScanHelperPath(HALV_SCAN_HELPER);
    drawing.doc.m_n2DDrawing = 1;
    drawing.view.SetClientSize(400, 300);
    drawing.view.InitialiseViewParameters();
  }
  ~ScanCommandsTest() override { platform::SetScanHelperPath({}); }

  testsupport::ScopedApp app;
  testsupport::ActiveDrawingScope drawing{app.frame};
  testsupport::RecordingMessageBox boxes;
};

TEST_F(ScanCommandsTest, TheScanIsPlacedAtTheViewsTopLeftAtItsSizeOnTheScreen) {
  const SaneTestBackend backend;
  CHALVDoc& doc = drawing.doc;
  const std::set<std::string> before = ScanFiles();
  const std::int32_t entities = doc.GetEntityCount();
  ASSERT_EQ(doc.DispatchCommand(10638, 0), 1);
  EXPECT_TRUE(boxes.boxes.empty());
  ASSERT_EQ(doc.GetEntityCount(), entities + 1);
  EXPECT_EQ(doc.GetEntityType(entities), kEntBitmap);
  EXPECT_EQ(doc.GetEntityLineType(entities), 1);
  // Its picture is held by the drawing; the scan's file is gone.
  std::string name;
  doc.GetEntityTextCString(entities, name);
  EXPECT_EQ(std::filesystem::path(name).filename().string().rfind("TSL", 0), 0u) << name;
  EXPECT_FALSE(std::filesystem::exists(name));
  EXPECT_EQ(ScanFiles(), before);
  PictureRecord picture;
  ASSERT_TRUE(doc.GetPicture(name, picture));
  ASSERT_TRUE(picture.image);
  EXPECT_EQ(picture.image->Width(), kPatternWidth);
  EXPECT_EQ(picture.image->Height(), kPatternHeight);
  // The corners span the scan's inches at the screen's resolution, by the
  // zoom and the drawing unit, from the client area's top-left corner.
  const platform::ScreenDpi screen = platform::ScreenLogicalDpi();
  const double perPixel = kDpi * drawing.view.GetScale() / doc.m_dDrawingUnit;
  const int dx = static_cast<int>(kPatternWidth * screen.x / perPixel);
  const int dy = static_cast<int>(kPatternHeight * screen.y / perPixel);
  PointRecord topLeft{}, bottomRight{}, c[4];
  drawing.view.ClientToWorldOnPlane({0, 0}, topLeft);
  drawing.view.ClientToWorldOnPlane({dx, dy}, bottomRight);
  doc.GetEntityPointRange(entities, 0, 3, c);
  PointRecord v0{}, v2{}, want0{}, want2{};
  drawing.view.WorldToViewRaw(c[0], v0);
  drawing.view.WorldToViewRaw(c[2], v2);
  drawing.view.WorldToViewRaw(topLeft, want0);
  drawing.view.WorldToViewRaw(bottomRight, want2);
  EXPECT_NEAR(std::min(v0.x, v2.x), std::min(want0.x, want2.x), 1e-6);
  EXPECT_NEAR(std::max(v0.x, v2.x), std::max(want0.x, want2.x), 1e-6);
  EXPECT_NEAR(std::min(v0.y, v2.y), std::min(want0.y, want2.y), 1e-6);
  EXPECT_NEAR(std::max(v0.y, v2.y), std::max(want0.y, want2.y), 1e-6);
}

// A scan that fails shows the message with the scanner's status on a line
// after it, adds nothing and leaves no file; the command counts as done.
TEST_F(ScanCommandsTest, AFailedScanShowsTheStatusAndLeavesNothing) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> settings;
    bool noDevices;
    std::string status;
  };
  const Case cases[] = {
      {"I/O error", {{"read-status-code", "\"SANE_STATUS_IO_ERROR\""}}, false, "Error during device I/O"},
      {"device busy", {{"read-status-code", "\"SANE_STATUS_DEVICE_BUSY\""}}, false, "Device busy"},
      {"no scanner", {}, true, "Invalid argument"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<SaneTestBackend> backend;
    if (c.settings.empty())
      backend = std::make_unique<SaneTestBackend>();
    else
      backend = std::make_unique<SaneTestBackend>(std::initializer_list<std::pair<std::string, std::string>>{
          c.settings[0]});
    testsupport::TempDir empty;
    if (c.noDevices) {
      empty.Write("dll.conf", "");
      ::setenv("SANE_CONFIG_DIR", empty.path().c_str(), 1);
    }
    boxes.boxes.clear();
    const std::set<std::string> before = ScanFiles();
    const std::int32_t entities = drawing.doc.GetEntityCount();
    EXPECT_EQ(drawing.doc.DispatchCommand(10638, 0), 1) << c.what;
    EXPECT_EQ(drawing.doc.GetEntityCount(), entities) << c.what;
    ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes.boxes[0].text, std::string(kScanFailed) + "\n\n" + c.status) << c.what;
    EXPECT_EQ(ScanFiles(), before) << c.what;
  }
}

}  // namespace
