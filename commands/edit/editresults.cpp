// The measuring results and the VRML anchor question as the program shows
// them: modal dialogs over the main frame.

#include "commands/edit/editresults.h"

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "ui/dialogs/command/resultdialogs.h"

namespace {

// Fills a modal dialog from the arguments or from the document's last measurement and runs it over
// the main frame. Callers reach it through gCurrent, which starts at the one instance here and
// which an EditResultDialogsScope points elsewhere for its lifetime. Without an application the
// Show methods return silently and the anchor question answers false, just as on a cancel.
class ProgramDialogs final : public EditResultDialogs {
 public:
  void ShowShortestDistance(const std::string& distanceText) override {
    CHALVApp* app = HalvApp();
    if (!app) return;
    CMainFrame* frame = app->m_pMainWnd;
    CShortestDistanceDialog dialog(app->m_messageLoop, frame ? frame->Window() : nullptr);
    dialog.distanceText = distanceText;
    ModalScope modal(frame);
    dialog.DoModal();
  }
  void ShowAngleAndDistance(CHALVDoc& doc) override {
    CHALVApp* app = HalvApp();
    if (!app) return;
    CMainFrame* frame = app->m_pMainWnd;
    CAngleAndDistanceDialog dialog(app->m_messageLoop, doc.m_n2DDrawing != 0, frame ? frame->Window() : nullptr);
    const CHALVDoc::LastMeasurement& m = doc.m_lastMeasurement;
    dialog.distance = m.distance;
    dialog.angle2D = m.xAngle;
    dialog.xAngle = m.xAngle;
    dialog.yAngle = m.yAngle;
    dialog.zAngle = m.zAngle;
    dialog.xyAngle = m.xyAngle;
    dialog.elevationAngle = m.zAngle;
    ModalScope modal(frame);
    dialog.DoModal();
  }
  void ShowAngleBetweenLines(double degrees) override {
    CHALVApp* app = HalvApp();
    if (!app) return;
    CMainFrame* frame = app->m_pMainWnd;
    CAngleBetweenTwoLinesDialog dialog(app->m_messageLoop, frame ? frame->Window() : nullptr);
    dialog.angle = degrees;
    ModalScope modal(frame);
    dialog.DoModal();
  }
  bool AskVrmlAnchor(std::string& address, std::string& description) override {
    CHALVApp* app = HalvApp();
    if (!app) return false;
    CMainFrame* frame = app->m_pMainWnd;
    CVrmlAnchorDialog dialog(app->m_messageLoop, frame ? frame->Window() : nullptr);
    dialog.address = address;
    dialog.description = description;
    int result = platform::kIdCancelButton;
    {
      // The inner block ends the ModalScope before the result is looked at, so RememberEntries
      // runs after the modal state is over.
      ModalScope modal(frame);
      result = dialog.DoModal();
    }
    // Any result but OK leaves the caller's two strings as they came in.
    if (result != platform::kIdOkButton) return false;
    address = dialog.address;
    description = dialog.description;
    dialog.RememberEntries();
    return true;
  }
};

ProgramDialogs gProgramDialogs;
EditResultDialogs* gCurrent = &gProgramDialogs;

}  // namespace

EditResultDialogs& CurrentEditResultDialogs() { return *gCurrent; }

EditResultDialogsScope::EditResultDialogsScope(EditResultDialogs& dialogs) : previous_(gCurrent) {
  // previous_ already holds the dialogs in use before, so nested scopes unwind step by step. They
  // must end in the reverse order of their start, and the dialogs passed in must outlive the
  // scope.
  gCurrent = &dialogs;
}

EditResultDialogsScope::~EditResultDialogsScope() { gCurrent = previous_; }
