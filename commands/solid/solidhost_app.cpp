// The program's host of the solid kernel: the settings of the application
// and the drawing, picks in the drawing's active view, drawing into every
// view, messages under the main frame's modal flag, the wait cursor, the
// status bar's progress and the result dialogs.

#include <memory>
#include <vector>

#include "app/autoparameter.h"
#include "app/commandids.h"
#include "app/coresettings.h"
#include "app/halvapp.h"
#include "commands/solid/solidhost.h"
#include "document/halvdoc.h"
#include "frame/curvework.h"
#include "frame/mainframe.h"
#include "frame/progress.h"
#include "platform/draw/dc.h"
#include "ui/dialogs/command/measuredialogs.h"
#include "view/draw/clip.h"
#include "view/feedback.h"
#include "view/halvview.h"
#include "view/pick.h"

namespace {

// Connects the solid kernel to the running program by answering each host request from the
// application object, the main frame or the drawing's views. These are looked up anew on each
// request, and one that is missing gives defaults, a zero result or no action instead of an error.
// Picks use the view handed in or else the active one, while entity drawing goes through whichever
// view can be found. The setters for colour, shading and 2-D selection write application-wide
// state, so a caller that changes it temporarily must put it back.
constexpr double kPickTolerance = 20.0;

class ProgramSolidHost : public SolidHost {
 public:
  // Keeps a reference to the drawing and a plain pointer to the view and owns neither, so both
  // must outlive the host.
  ProgramSolidHost(CHALVDoc& doc, CHALVView* pickView) : doc_(doc), pickView_(pickView) {}

  SolidSettings Settings() override {
    SolidSettings s;
    CHALVApp* app = HalvApp();
    s.handleColor = doc_.m_crHandleColor;
    s.rubberBandColor = doc_.m_crRubberbandColor;
    s.backgroundColor = doc_.m_crBackgroundColor;
    s.numbers = CurrentNumberSettings();
    // Without an application the drawing's three colours and the number settings are still filled
    // in; the other fields keep the defaults of SolidSettings.
    if (!app) return s;
    s.currentColor = app->m_crCurrentColor;
    s.shadingMode = app->m_nShadingMode != 0;
    s.selectedEntitiesOnly = app->m_inputSettings.applyToSelection;
    s.twoDSelectMode = app->m_n2DSelect != 0;
    s.coordFormat = app->m_nCoordFormat;
    s.numbers.coordPrec = app->m_nCoordPrec;
    const CMainFrame* frame = app->m_pMainWnd;
    // Both conditions are needed: the command must have come in through automation, and there must
    // be a parameter object to receive its results.
    s.automationCommand = frame && (frame->m_routing.inputOrigin & kOriginAutomationCall) != 0 &&
                          app->m_pAutomationParameter != nullptr;
    return s;
  }
  void SetShadingMode(bool on) override {
    if (CHALVApp* app = HalvApp()) app->m_nShadingMode = on ? 1 : 0;
  }
  // Changes the colour for the whole program, not just for this operation. Slice, for example,
  // saves the old value from Settings and sets it again on its exits.
  void SetCurrentColor(std::int32_t color) override {
    if (CHALVApp* app = HalvApp()) app->m_crCurrentColor = color;
  }
  void Set2DSelectMode(bool on) override {
    if (CHALVApp* app = HalvApp()) app->m_n2DSelect = on ? 1 : 0;
  }
  CurveWork Curves() override {
    CHALVApp* app = HalvApp();
    if (app && app->m_pMainWnd) {
      CurveWork work = FrameCurveWork(app->m_pMainWnd);
      // The frame's work area is used only if it carries a state; otherwise the base class
      // supplies arrays of its own, allocated on first use and then kept.
      if (work.state) return work;
    }
    return SolidHost::Curves();
  }

  int Pick(const PointRecord& p, std::int32_t classFlags, const char* types, std::int32_t& entity) override {
    CHALVView* view = PickView();
    if (!view) return 0;
    // The request takes a writable array of points, so the const point is copied into all three
    // places.
    PointRecord probe[3] = {p, p, p};
    std::int32_t found = -1, pointIndex = 0, part = 0;
    PickRequest request{*view, probe, &found, &pointIndex, &part, classFlags, kPickTolerance, types, -1};
    // found starts at -1, so a pick that reports success without naming an entity also counts as a
    // miss. The caller's entity is written only on a hit.
    if (!PickEntity(request) || found < 0) return 0;
    entity = found;
    return 1;
  }
  int NearestPlane(const PointRecord& p, std::int32_t& entity) override {
    CHALVView* view = PickView();
    if (!view) return 0;
    // Works on a copy, so the caller's point stays as it was; the distance found is dropped.
    PointRecord point = p;
    double distance = -1.0;
    return SnapToNearestPlane(*view, point, entity, distance, 0);
  }

  void DrawEntity(std::int32_t entity, bool erase) override {
    // One view is enough as the way in, because DrawEntityInViews goes on to the others. A drawing
    // without views draws nothing.
    if (CHALVView* view = AnyView()) view->DrawEntityInViews(entity, erase ? 1 : 0, 1, 1);
  }
  void RedrawEntity(std::int32_t entity) override {
    if (CHALVView* view = AnyView()) view->RedrawEntityInViews(entity, 1);
  }
  void RedrawBox(const PointRecord& lo, const PointRecord& hi) override {
    // The stored background depth is declared invalid before the redraw, and also when there is no
    // view to redraw now.
    doc_.SetBackgroundZBufferValid(false);
    if (CHALVView* view = AnyView()) view->RedrawBoxInViews(lo, hi);
  }
  void FlashPolyline(const double* xs, const double* ys, const double* zs, std::int32_t count,
                     std::int32_t color) override {
    // Unlike entity drawing, this goes to the active view alone, with no fallback to another one.
    CHALVView* view = ActiveViewOf(doc_);
    if (!view || count < 2) return;
    feedback::PreparedWindowDC dc(*view);
    if (!dc) return;
    std::vector<PointRecord> points(static_cast<std::size_t>(count) + 1);
    // The incoming arrays start at index 1 and the point list at 0: for a count of 3, xs[1] to
    // xs[3] become points 0 to 2.
    for (std::int32_t i = 1; i <= count; ++i)
      points[static_cast<std::size_t>(i) - 1] = PointRecord{xs[i], ys[i], zs[i], 0.0, 0};
    dc.Guard().SelectPen(platform::SolidPen(feedback::SettingRgb(color), 1));
    DrawPolyline(dc.Get(), view, points.data(), count, 0);
  }
  void DrawSelectionHandles(int mode) override { doc_.DrawSelectionHandles(mode); }

  void ShowMessage(int id) override {
    CHALVApp* app = HalvApp();
    if (!app) return;
    // Held until the message box closes, so the frame's modal flag covers the whole time it is
    // open.
    ModalScope modal(app->m_pMainWnd);
    app->ShowMessageBox(static_cast<unsigned>(id), platform::kMbOk);
  }
  void SetFailedMessage(int id) override {
    // Shows nothing itself; it leaves the id in the application, and a later call replaces an
    // earlier one.
    if (CHALVApp* app = HalvApp()) app->m_nExtraMessageId = id;
  }
  void MarkFailureReported() override { doc_.m_engine.quietFailure = true; }
  void BeginWait() override {
    if (CHALVApp* app = HalvApp()) app->BeginAnimatedWaitCursor();
  }
  void EndWait() override {
    if (CHALVApp* app = HalvApp()) app->EndAnimatedWaitCursor();
  }
  // The free function has the same name as this member and needs the leading :: to be found, here
  // and in EndProgress.
  void BeginProgress() override {
    position_ = 0;
    ::BeginProgress(Progress());
  }
  void ShowProgress(int position) override {
    position_ = position;
    // The 1000 is the full scale of the positions the kernel reports, so 250 stands for a quarter
    // of the work.
    ShowStatusProgress(Progress(), position, 1000, 0, 100);
  }
  void EndProgress() override { ::EndProgress(Progress()); }

  void ShowAreaDialog(double area, int precisionIndex) override {
    CHALVApp* app = HalvApp();
    if (!app) return;
    CMainFrame* frame = app->m_pMainWnd;
    // A missing frame is allowed: the dialog then opens without an owner window.
    CAreaDialog dialog(app->m_messageLoop, frame ? frame->Window() : nullptr);
    dialog.area = area;
    dialog.precisionIndex = precisionIndex;
    // The acres choice goes into the dialog from the application and comes back after it closes.
    // DoModal's result is not looked at, so the choice is kept however the user leaves the dialog.
    dialog.inAcres = app->m_nShowAreaInAcres != 0;
    {
      ModalScope modal(frame);
      dialog.DoModal();
    }
    app->m_nShowAreaInAcres = dialog.inAcres ? 1 : 0;
  }
  void ShowAreaVolumeDialog(const std::string& area, const std::string& volume, bool volumeLine) override {
    CHALVApp* app = HalvApp();
    if (!app) return;
    CMainFrame* frame = app->m_pMainWnd;
    CAreaVolumeDialog dialog(app->m_messageLoop, volumeLine, frame ? frame->Window() : nullptr);
    dialog.areaText = area;
    dialog.volumeText = volume;
    ModalScope modal(frame);
    dialog.DoModal();
  }

  void SetAutomationArea(double v) override {
    // Without a parameter object the result is dropped, so the kernel can report it without asking
    // who started the command.
    if (CAutoParameter* p = Parameter()) p->area.Set(v);
  }
  void SetAutomationVolume(double v) override {
    if (CAutoParameter* p = Parameter()) p->volume.Set(v);
  }
  void SetAutomationInterference(bool v) override {
    if (CAutoParameter* p = Parameter()) p->interference.Set(v ? 1 : 0);
  }

 private:
  CHALVView* PickView() { return pickView_ ? pickView_ : ActiveViewOf(doc_); }
  // Ignores the pick view on purpose of drawing: the active view comes first, then the drawing's
  // first view, and null only when it has none.
  CHALVView* AnyView() {
    CHALVView* view = ActiveViewOf(doc_);
    if (view) return view;
    const auto views = doc_.Views();
    return views.empty() ? nullptr : views.front();
  }
  static CAutoParameter* Parameter() {
    CHALVApp* app = HalvApp();
    return app ? app->m_pAutomationParameter : nullptr;
  }
  // Built afresh for every call, so it follows the frame's present status and progress bars.
  // Without a main frame the context stays at its defaults.
  ProgressContext Progress() const {
    ProgressContext c;
    CHALVApp* app = HalvApp();
    if (!app || !app->m_pMainWnd) return c;
    CMainFrame* frame = app->m_pMainWnd;
    c.statusBar = frame->m_pStatusBar;
    c.progressBar = frame->m_pProgressBar;
    c.frame = frame->Window();
    return c;
  }

  CHALVDoc& doc_;
  CHALVView* pickView_;
  int position_ = 0;
};

}  // namespace

// The caller owns the host returned. A null pickView means that picks follow whichever view is
// active at the time.
std::unique_ptr<SolidHost> MakeProgramSolidHost(CHALVDoc& doc, CHALVView* pickView) {
  return std::make_unique<ProgramSolidHost>(doc, pickView);
}
