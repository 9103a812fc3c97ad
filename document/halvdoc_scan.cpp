// Scan Image (10638) and Select Scanner Source (10639): a picture from the
// chosen scanner, through our scan helper (platform/scan), placed as a
// bitmap entity at the top-left of the active view; the scanner chosen
// from the helper's device list and remembered in the settings file.

#include <cstdio>
#include <string>
#include <vector>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "app/waitcursorscope.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "frame/userbreak.h"
#include "platform/image/imagesave.h"
#include "platform/scan/scansession.h"
#include "platform/storage/tempfile.h"
#include "platform/system/stringtable.h"
#include "platform/window/application.h"
#include "ui/dialogs/files/scansourcedialog.h"
#include "view/halvview.h"

namespace {

constexpr unsigned kMsgScanFailed = 64237;
constexpr std::string_view kMsgScanFailedText =
    "Error occured during a TWAIN device operation. \n\nCheck to see if there is a TWAIN compatible device "
    "attached to the system and properly installed.";
constexpr std::string_view kScannerSection = "Scanner";
constexpr std::string_view kSourceKey = "Source";
constexpr std::uint8_t kPictureHeld = 1;
constexpr int kSaveQualityFactor = 2;

// The scan failed: the message, the scanner's own words on a line after it.
void ReportScanFailure(const std::string& status) {
  CHALVApp* app = HalvApp();
  if (!app) return;
  const ModalScope modal(app->m_pMainWnd);
  app->ShowMessageBox(platform::ResString(kMsgScanFailed, kMsgScanFailedText) + "\n\n" + status);
}

// The scan's file, removed when the scope ends, whatever the way out.
class ScanFileScope {
 public:
  explicit ScanFileScope(std::string path) : path_(std::move(path)) {}
  ~ScanFileScope() {
    if (!path_.empty()) std::remove(path_.c_str());
  }
  ScanFileScope(const ScanFileScope&) = delete;
  ScanFileScope& operator=(const ScanFileScope&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

platform::ScanRequest ScanRequestOfSettings() {
  platform::ScanRequest request;
  request.device = ReadIniString(kScannerSection, kSourceKey);
  // Esc cancels; the program's windows go on painting meanwhile.
  request.cancelled = [] { return PollUserBreak(kBreakOnEscape) != 0 || PumpPendingMessages() == 0; };
  return request;
}

// The view units a scanned row or column covers: its inches at the
// screen's logical resolution, by the view's zoom and the drawing's unit.
int ScanSpan(int pixels, int screenDpi, int scanDpi, double zoom, double unitScale) {
  const double perPixel = static_cast<double>(scanDpi > 0 ? scanDpi : screenDpi) * zoom / unitScale;
  return perPixel > 0 ? static_cast<int>(pixels * static_cast<double>(screenDpi) / perPixel) : pixels;
}

}  // namespace

bool CHALVDoc::ScanImage() {
  CHALVApp* app = HalvApp();
  CHALVView* view = ActiveDrawingView();
  if (!view) return false;
  const platform::ScanResult scan = platform::ScanPicture(ScanRequestOfSettings());
  if (scan.outcome == platform::ScanOutcome::kCancelled) return true;
  if (scan.outcome != platform::ScanOutcome::kScanned) {
    ReportScanFailure(scan.status);
    return true;
  }
  const AnimatedWaitCursorScope wait(app);
  // A new file only the user can reach, gone again on every way out.
  const ScanFileScope file(platform::CreateUserTemporaryFile("TSL", ".BMP"));
  if (file.path().empty()) return false;
  if (!platform::ImageSaveFile(file.path(), scan.image, platform::kImageBmp, kSaveQualityFactor)) return false;
  const platform::ScreenDpi screen = platform::ScreenLogicalDpi();
  const double zoom = view->GetScale();
  const int dx = ScanSpan(scan.image.Width(), screen.x, scan.xDpi, zoom, m_dDrawingUnit);
  const int dy = ScanSpan(scan.image.Height(), screen.y, scan.yDpi, zoom, m_dDrawingUnit);
  // From the client area's top-left corner, right and down.
  std::vector<PointRecord> corners(PointWorkBuffer::kCapacity);
  view->ClientToWorldOnPlane({0, 0}, corners[0]);
  view->ClientToWorldOnPlane({dx, dy}, corners[1]);
  if (!AcquirePicture(file.path(), file.path(), 9)) return false;
  if (!AddImageEntity(*view, corners.data(), 2, scan.image.Width(), scan.image.Height(), file.path())) {
    RemovePicture(file.path());
    return false;
  }
  const std::int32_t entity = GetEntityCount() - 1;
  SetEntityLineType(entity, kPictureHeld);
  view->RedrawEntityInViews(entity, 0);
  return true;
}

bool CHALVDoc::SelectScanSource() {
  CHALVApp* app = HalvApp();
  if (!app) return false;
  std::vector<platform::ScanDevice> devices;
  std::string status;
  // A short task: no cancel, and no message runs meanwhile.
  platform::ScanRequest request;
  if (!platform::ListScanDevices(request, devices, status)) return false;
  CMainFrame* frame = app->m_pMainWnd;
  CScanSourceDialog dialog(app->m_messageLoop, std::move(devices), ReadIniString(kScannerSection, kSourceKey),
                           frame ? frame->Window() : nullptr);
  int answer = 0;
  {
    const ModalScope modal(frame);
    answer = dialog.DoModal();
  }
  if (answer != platform::kIdOkButton || dialog.Chosen().empty()) return false;
  return WriteIniString(kScannerSection, kSourceKey, dialog.Chosen());
}
