// Select Scanner Source: the scanners of the scanner library's test backend
// offered in the dialog, the one chosen remembered and selected the next
// time, a cancel changing nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "platform/dialogs/dialog.h"
#include "platform/scan/scansession.h"
#include "support/activedrawing.h"
#include "support/appfixture.h"
#include "support/later.h"
#include "support/recordingmessagebox.h"
#include "support/sanetestbackend.h"
#include "support/widgetapp.h"
#include "ui/dialogs/files/scansourcedialog.h"

namespace {

constexpr std::uint16_t kCmdSelectScanner = 10639;

class ScanSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    platform::SetScanHelperPath(HALV_SCAN_HELPER);
  }
  void TearDown() override { platform::SetScanHelperPath({}); }

  // Runs the command; in its dialog notes the entries and the selection,
  // then picks entry `pick` and presses Select or Cancel.
  int Choose(int pick, bool confirm) {
    testsupport::Later later(app.app.m_messageLoop, [&, pick, confirm] {
      platform::Dialog* dialog = platform::Dialog::RunningModal();
      ASSERT_NE(dialog, nullptr);
      selectedWhenShown = dialog->GetCurSel(CScanSourceDialog::kSourceList);
      dialog->SetCurSel(CScanSourceDialog::kSourceList, pick);
      dialog->ClickButton(confirm ? platform::kIdOkButton : platform::kIdCancelButton);
    });
    return drawing.doc.DispatchCommand(kCmdSelectScanner, 0);
  }

  testsupport::SaneTestBackend backend;
  testsupport::ScopedApp app;
  testsupport::ActiveDrawingScope drawing{app.frame};
  testsupport::RecordingMessageBox boxes;
  int selectedWhenShown = -2;
};

TEST_F(ScanSourceTest, TheChosenScannerIsRememberedAndSelectedNextTime) {
  EXPECT_EQ(Choose(1, true), 1);
  EXPECT_EQ(selectedWhenShown, 0);  // nothing chosen yet: the first
  EXPECT_EQ(ReadIniString("Scanner", "Source"), "test:1");
  EXPECT_TRUE(boxes.boxes.empty());
  // Cancelled: nothing chosen (the command's result is 0, which the engine
  // reports) and the one before stays.
  EXPECT_EQ(Choose(0, false), 0);
  EXPECT_EQ(selectedWhenShown, 1);
  EXPECT_EQ(ReadIniString("Scanner", "Source"), "test:1");
}

TEST(ScanSourceDialog, ADeviceLineNamesVendorModelAndName) {
  EXPECT_EQ(CScanSourceDialog::DeviceLine({"test:0", "Noname", "frontend-tester", "virtual device"}),
            "Noname frontend-tester (test:0)");
  EXPECT_EQ(CScanSourceDialog::DeviceLine({"net:host", "", "", ""}), "net:host");
}

}  // namespace
