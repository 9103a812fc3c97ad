// The document framework: the template makes each drawing's document, its
// child frames and views, keeps the list of open drawings, closes them and
// follows the active drawing window.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "app/halvapp.h"
#include "automation/host/automationserver.h"
#include "document/halvdoc.h"
#include "frame/bars/materialbar.h"
#include "frame/childframe.h"
#include "frame/mainframe.h"
#include "platform/system/paths.h"
#include "platform/system/stringtable.h"
#include "platform/window/window.h"
#include "view/halvview.h"

namespace {

constexpr unsigned kMsgNoMemoryToRun = 67;
constexpr unsigned kMsgResourcesLow = 66;
constexpr unsigned kMsgCannotOpenFile = 64012;
constexpr unsigned kDefaultViewNameString = 60078;
constexpr std::uint16_t kCmdCloseSplash = 10372;

CMainFrame* MainFrame() { return AppMainFrame(); }

platform::FrameWindow* MainWindow() {
  CMainFrame* frame = MainFrame();
  return frame ? frame->Window() : nullptr;
}

void ShowFileMessage(unsigned id, const std::string& file) {
  CHALVApp* app = HalvApp();
  if (!app) return;
  char text[1024];
  std::snprintf(text, sizeof text, platform::ResString(id).c_str(), file.c_str());
  app->ShowMessageBox(text);
}

// The view's window steps.
bool ViewCreateWindow(CHALVView& view, CHALVFrame& frame) { return view.CreateViewWindow(frame); }
void ViewDestroyWindow(CHALVView& view) { view.DestroyViewWindow(); }
void ViewInitialUpdate(CHALVView& view, CHALVFrame& /*frame*/) { view.OnInitialUpdate(); }

// The caption of a drawing window: the drawing's title, " : " and the
// view's name.
std::string WindowCaption(const CHALVDoc& doc) { return doc.GetTitle() + " : " + doc.m_strDefaultViewName; }

void ViewActivate(CHALVView& view, bool activate, CHALVView* activated, CHALVView* deactivated) {
  view.OnActivateView(activate, activated, deactivated);
  // The drawing of the active view is the one automation clients get as
  // the active document.
  CHALVApp* app = HalvApp();
  if (activate && activated && activated == &view && app && app->m_automation.server)
    app->m_automation.server->ViewActivated(activated->GetDocument());
}

// The out-of-memory report of a document that could not be made: while the
// splash window is up the program cannot go on.
void ReportNoDocument() {
  CHALVApp* app = HalvApp();
  if (!app) return;
  if (app->m_startup.splashWindow) {
    app->PostFrameCommand(kCmdCloseSplash);
    app->ShowMessageBox(kMsgNoMemoryToRun);
    if (CMainFrame* frame = app->m_pMainWnd) app->m_messageLoop.PostMessage(frame->Handle(), platform::kWmClose, 0, 0);
  } else {
    app->ShowMessageBox(kMsgResourcesLow);
  }
}

}  // namespace

CHALVDocTemplate::CHALVDocTemplate(unsigned resourceId) : m_nResourceId(resourceId) {}

CHALVDocTemplate::~CHALVDocTemplate() {
  // Windows first (their views point at the drawings), and the frame must
  // not keep pointing at a drawing that goes.
  DestroyAllWindows();
  CMainFrame* frame = MainFrame();
  for (const OpenDocument& d : m_documents) {
    if (frame && frame->GetActiveChildDocument() == d.doc.get()) frame->SetActiveChildDocument(nullptr);
  }
}

std::string CHALVDocTemplate::GetDocString(int index) const {
  const std::string all = platform::ResString(m_nResourceId, "");
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) {
    start = all.find('\n', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  const std::size_t end = all.find('\n', start);
  return all.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string CHALVDocTemplate::GetTitle(const CHALVDoc* doc) const {
  return IndexOf(doc) >= 0 ? doc->GetTitle() : std::string();
}

int CHALVDocTemplate::IndexOf(const CHALVDoc* doc) const {
  for (std::size_t i = 0; i < m_documents.size(); ++i)
    if (m_documents[i].doc.get() == doc) return static_cast<int>(i);
  return -1;
}

CHALVFrame* CHALVDocTemplate::FrameOfView(const CHALVView* view) const {
  for (const DrawingWindow& w : m_windows)
    if (w.view.get() == view) return w.frame.get();
  return nullptr;
}

CHALVView* CHALVDocTemplate::ViewOfFrame(platform::WindowHandle frameTarget) const {
  for (const DrawingWindow& w : m_windows)
    if (w.frame && w.frame->Handle() == frameTarget) return w.view.get();
  return nullptr;
}

CHALVDocTemplate::DrawingWindow* CHALVDocTemplate::CreateDrawingWindow(CHALVDoc* doc) {
  platform::FrameWindow* mainWindow = MainWindow();
  CHALVApp* app = HalvApp();
  if (!mainWindow || !app) return nullptr;
  DrawingWindow window;
  window.doc = doc;
  window.frame = std::make_unique<CHALVFrame>(app->m_messageLoop);
  window.view = std::make_unique<CHALVView>(doc);
  if (CMainFrame* owner = MainFrame()) window.view->SetPaintLock(&owner->m_paintLock);
  window.frame->Create(*mainWindow, WindowCaption(*doc));
  if (!ViewCreateWindow(*window.view, *window.frame)) return nullptr;
  // The number automation clients name the window by: the lowest one
  // no other window of the drawing has.
  const std::vector<CHALVView*>& others = doc->Views();
  for (int number = 1; !window.view->windowNumber; ++number)
    if (std::none_of(others.begin(), others.end(), [number](const CHALVView* v) { return v->windowNumber == number; }))
      window.view->windowNumber = number;
  doc->AddView(window.view.get());
  // A retitled view (Save As, a new name) shows its caption in its window.
  doc->m_onViewTitleChanged = [this](CHALVView* view) {
    CHALVFrame* owner = FrameOfView(view);
    if (owner && owner->Window()) owner->Window()->SetTitle(view->caption);
  };
  // The close box: the last window of a drawing asks about unsaved changes
  // first. The frame destroys its own window when this says yes, so the
  // frame object is kept until the next open or close.
  const platform::WindowHandle target = window.frame->Handle();
  window.frame->m_canClose = [this, target] {
    auto it = std::find_if(m_windows.begin(), m_windows.end(),
                           [target](const DrawingWindow& w) { return w.frame->Handle() == target; });
    if (it == m_windows.end()) return true;
    CHALVDoc* owner = it->doc;
    const bool last = std::count_if(m_windows.begin(), m_windows.end(),
                                    [owner](const DrawingWindow& w) { return w.doc == owner; }) == 1;
    if (last && !owner->SaveModified()) return false;
    it->frame->m_canClose = nullptr;
    m_retiredFrames.push_back(std::move(it->frame));
    DestroyDrawingWindow(it->view.get());
    if (last) {
      owner->OnCloseDocument();
      CloseDocument(owner);
    }
    return true;
  };
  m_windows.push_back(std::move(window));
  return &m_windows.back();
}

namespace {

// The viewing parameters a view received from the drawing's saved window
// layout before its first set-up (the layout reader marks such a view set
// up); the set-up starts every view at zoom 1, so they are put back after it.
struct RestoredView {
  ViewParameters parameters;
  double origin[2] = {0.0, 0.0};
  std::int32_t number = 0;  // the tile slot or layout number it was given

  static std::optional<RestoredView> Take(const CHALVView& view) {
    if (!view.viewInitialised) return std::nullopt;
    RestoredView r;
    r.parameters = view.currentView;
    r.origin[0] = view.viewOrigin[0];
    r.origin[1] = view.viewOrigin[1];
    r.number = view.viewNumber;
    return r;
  }

  // The zoom, angles, target, viewer, pan and view number come back; the
  // scroll ranges are made for this window, and the pan takes up their
  // change, so the drawing keeps its place in the window.
  void ApplyTo(CHALVView& view) const {
    view.currentView = parameters;
    view.viewNumber = number;
    view.viewOrigin[0] = origin[0];
    view.viewOrigin[1] = origin[1];
    view.UpdateViewBarValues();
    view.BuildViewTransform();
    const platform::IntRect before = view.LogicalClientRect();
    view.UpdateScrollSizes(0);
    const platform::IntRect after = view.LogicalClientRect();
    view.currentView.panOffset[0] -= after.left - before.left;
    view.currentView.panOffset[1] -= after.top - before.top;
    view.BuildViewTransform();
    view.SavePreviousView();
  }
};

}  // namespace

void CHALVDocTemplate::InitialUpdate(DrawingWindow& window) {
  const std::optional<RestoredView> restored = RestoredView::Take(*window.view);
  ViewInitialUpdate(*window.view, *window.frame);
  if (restored) restored->ApplyTo(*window.view);
  platform::FrameWindow* mainWindow = MainWindow();
  platform::ChildFrameWindow* child = window.frame->Window();
  if (!mainWindow || !child) return;
  if (window.view->caption.empty()) window.view->caption = WindowCaption(*window.doc);
  child->SetTitle(window.view->caption);
  CMainFrame* frame = MainFrame();
  const platform::WindowHandle before =
      frame && frame->GetActiveChildView() ? [&] {
        CHALVFrame* f = FrameOfView(frame->GetActiveChildView());
        return f ? f->Handle() : platform::kNoWindow;
      }()
                                           : platform::kNoWindow;
  mainWindow->ActivateChild(*child);
  // The frame's activation notice may have come while the window was being
  // made; the new window is the active one now in any case.
  OnMdiActivate(window.frame->Handle(), before);
}

void CHALVDocTemplate::DestroyDrawingWindow(CHALVView* view) {
  auto it = std::find_if(m_windows.begin(), m_windows.end(),
                         [view](const DrawingWindow& w) { return w.view.get() == view; });
  if (it == m_windows.end()) return;
  CMainFrame* frame = MainFrame();
  if (frame && frame->GetActiveChildView() == view) frame->SetActiveChildView(nullptr);
  ViewDestroyWindow(*it->view);
  it->doc->RemoveView(view);
  DrawingWindow gone = std::move(*it);
  m_windows.erase(it);
  gone.view.reset();
  if (gone.frame) gone.frame->m_canClose = nullptr;
  gone.frame.reset();  // destroys the child window
}

void CHALVDocTemplate::DestroyAllWindows() {
  while (!m_windows.empty()) DestroyDrawingWindow(m_windows.back().view.get());
  m_retiredFrames.clear();
}

void CHALVDocTemplate::DestroyWindowsOf(const CHALVDoc* doc) {
  for (std::size_t i = m_windows.size(); i-- > 0;) {
    if (i < m_windows.size() && m_windows[i].doc == doc) DestroyDrawingWindow(m_windows[i].view.get());
  }
}

CHALVDoc* CHALVDocTemplate::OpenDocumentFile(const char* path, bool makeVisible) {
  (void)makeVisible;  // every drawing made here is shown
  CHALVApp* app = HalvApp();
  CMainFrame* frame = MainFrame();
  m_retiredFrames.clear();
  auto made = std::make_unique<CHALVDoc>();
  if (made->GetStoreStatus() & 0x01) {  // out of memory while resetting
    ReportNoDocument();
    return nullptr;
  }
  const std::string file = path ? path : "";
  if (!file.empty() && !platform::FileExists(file)) {
    ShowFileMessage(kMsgCannotOpenFile, file);
    return nullptr;
  }
  made->m_strDefaultViewName = platform::ResString(kDefaultViewNameString, "main");
  if (file.empty()) {
    made->SetTitle(GetDocString(1) + std::to_string(m_nUntitledCount + 1));
  } else {
    made->SetPathName(file);
  }

  OpenDocument entry;
  entry.doc = std::move(made);
  CHALVDoc* doc = entry.doc.get();
  m_documents.push_back(std::move(entry));
  doc->m_nDocumentNumber = static_cast<std::int32_t>(m_documents.size());

  // The window is up (and titled) before the drawing is read; its view is
  // set up once the drawing is there, so the first view fits what was read.
  DrawingWindow* window = nullptr;
  if (MainWindow()) {
    window = CreateDrawingWindow(doc);
    if (!window) {
      CloseDocument(doc);
      ReportNoDocument();
      return nullptr;
    }
  }
  if (frame) frame->SetActiveChildDocument(doc);
  // A read may open or close windows of the drawing (a layout file beside
  // it, the tiling of a 3-D drawing), which moves the entries of the window
  // list: the first window is found again by its view afterwards.
  const CHALVView* firstView = window ? window->view.get() : nullptr;

  const bool ok = file.empty() ? doc->OnNewDocument() != 0 : (m_reader ? m_reader(*doc, file) : doc->OnOpenDocument(file.c_str()) != 0);
  if (!ok) {
    CloseDocument(doc);
    if (file.empty() && app) app->ShowMessageBox(kMsgResourcesLow);
    return nullptr;
  }
  if (firstView) {
    auto it = std::find_if(m_windows.begin(), m_windows.end(),
                           [firstView](const DrawingWindow& w) { return w.view.get() == firstView; });
    if (it != m_windows.end()) InitialUpdate(*it);
  }
  if (file.empty()) {
    ++m_nUntitledCount;
  } else if (app) {
    app->AddToRecentFileList(file);
  }
  return doc;
}

CHALVView* CHALVDocTemplate::OpenNewWindow(CHALVDoc* doc) {
  if (IndexOf(doc) < 0) return nullptr;
  m_retiredFrames.clear();
  DrawingWindow* window = CreateDrawingWindow(doc);
  if (!window) return nullptr;
  InitialUpdate(*window);
  return window->view.get();
}

void CHALVDocTemplate::CloseDocument(CHALVDoc* doc) {
  const int index = IndexOf(doc);
  if (index < 0) return;
  DestroyWindowsOf(doc);
  if (CMainFrame* frame = MainFrame(); frame && frame->GetActiveChildDocument() == doc) {
    frame->SetActiveChildDocument(nullptr);
    frame->SetActiveChildView(nullptr);
  }
  if (CHALVApp* app = HalvApp()) {
    if (app->m_fileCommandState.previousDocument == doc) app->m_fileCommandState.previousDocument = nullptr;
    if (app->m_automation.document == doc) app->m_automation.document = nullptr;
    if (app->m_automation.server) app->m_automation.server->DocumentGoing(doc);
  }
  m_documents.erase(m_documents.begin() + index);
}

bool CHALVDocTemplate::CloseDocumentAsked(CHALVDoc* doc) {
  if (IndexOf(doc) < 0) return false;
  m_retiredFrames.clear();
  if (doc->SaveModified() == 0) return false;
  doc->OnCloseDocument();
  CloseDocument(doc);
  return true;
}

bool CHALVDocTemplate::CloseViewWindow(CHALVView* view) {
  auto it = std::find_if(m_windows.begin(), m_windows.end(),
                         [view](const DrawingWindow& w) { return w.view.get() == view; });
  if (it == m_windows.end()) return false;
  CHALVDoc* doc = it->doc;
  const bool last = std::count_if(m_windows.begin(), m_windows.end(),
                                  [doc](const DrawingWindow& w) { return w.doc == doc; }) == 1;
  if (last) return CloseDocumentAsked(doc);
  DestroyDrawingWindow(view);
  return true;
}

void CHALVDocTemplate::OnMdiActivate(platform::WindowHandle now, platform::WindowHandle before) {
  CMainFrame* frame = MainFrame();
  if (!frame) return;
  CHALVView* nowView = ViewOfFrame(now);
  CHALVView* beforeView = ViewOfFrame(before);
  // A window being made is not listed yet: keep what its maker sets.
  if (now != platform::kNoWindow && !nowView) return;
  frame->SetActiveChildView(nowView);
  frame->SetActiveChildDocument(nowView ? nowView->GetDocument() : nullptr);
  // The material sample shows the current material of the drawing now active.
  if (frame->m_pMaterialToolbox) frame->m_pMaterialToolbox->RepaintSample();
  if (beforeView && beforeView != nowView) ViewActivate(*beforeView, false, nowView, beforeView);
  if (nowView) ViewActivate(*nowView, true, nowView, beforeView);
}
