// A drawing's window, bar and menu members on the program's side: the main
// frame's window and bars, the menu bar and the drive mode, the drawing's
// views, their names and named-view marks.

#include "app/halvapp.h"
#include "automation/host/appdocumentgroups.h"
#include "document/halvdoc.h"
#include "frame/bars/coordbar.h"
#include "frame/bars/materialbar.h"
#include "frame/bars/toolboxes.h"
#include "frame/bars/viewbar.h"
#include "frame/childframe.h"
#include "frame/mainframe.h"
#include "platform/window/controlbars.h"
#include "platform/window/window.h"
#include "ui/dialogs/command/linestylebox.h"
#include "ui/dialogs/tools/toolcommands.h"
#include "view/halvview.h"

namespace automation {

namespace {

// Null before the frame exists and also while the frame has no window of its own, so the callers
// test the result before using it.
platform::FrameWindow* MainWindow(const CHALVApp& app) { return app.m_pMainWnd ? app.m_pMainWnd->Window() : nullptr; }

// Every top-level item of the menu bar enabled or greyed, and the drive
// mode set.
void EnableMainMenu(CHALVApp& app, bool enable, std::int32_t driveMode) {
  // The popups need a window, but the drive mode below is written without one as well, so the lock
  // holds even when no menu bar can be greyed.
  if (platform::FrameWindow* window = MainWindow(app))
    for (int position = 0; position < window->PopupCount(); ++position) window->EnablePopup(position, enable);
  // The value replaces the whole field. A caller that wants to keep some of its bits has to pass
  // them in again, as the undo in SetClientHoldUndos does.
  app.m_nUILock = driveMode;
}

// A bar's window, docked or standing alone.
bool ShownBar(const CMainFrame& frame, const platform::ControlBarWindow* bar) {
  if (!bar) return false;
  const platform::BarDocks* docks = frame.Docks();
  // For a bar the docks hold, the docks' answer counts; the bar's own flag is asked just for a bar
  // that stands alone or when there are no docks.
  return docks && docks->Holds(*bar) ? docks->IsVisible(*bar) : bar->IsVisible();
}

class AppDocumentWindows : public DocumentWindows {
 public:
  AppDocumentWindows(CHALVApp& app, CHALVDoc& doc) : app_(app), doc_(doc) {}

  bool MainWindowVisible() override { return MainWindow(app_) && MainWindow(app_)->IsVisible(); }
  void ShowMainWindow(bool show) override {
    platform::FrameWindow* window = MainWindow(app_);
    if (!window) return;
    if (!show) {
      window->Hide();
      return;
    }
    // Shown normally: out of the task bar's icon.
    Restore(*window);
    window->Show();
  }
  void BringForward() override {
    platform::FrameWindow* window = MainWindow(app_);
    if (!window) return;
    Restore(*window);
    window->Show();
    window->Activate();
    // The main window is restored and activated first, then the drawing's child window inside it.
    // A drawing without a view, or a view without a frame, still gets the main window to the
    // front.
    CHALVView* view = ForwardView();
    CHALVFrame* child = view && app_.m_pDocTemplate ? app_.m_pDocTemplate->FrameOfView(view) : nullptr;
    if (child && child->Window()) window->ActivateChild(*child->Window());
  }

  void EnableMenuBar(bool enable, std::int32_t driveMode) override { EnableMainMenu(app_, enable, driveMode); }

  bool BarVisible(std::uint16_t toggle) override {
    const CMainFrame* frame = app_.m_pMainWnd;
    if (!frame) return false;
    switch (toggle) {
      case kCmdToggleToolbar: return ShownBar(*frame, frame->m_pMainToolBar);
      case kCmdToggleMainToolbox: return ShownBar(*frame, frame->m_pCommandToolbox);
      case kCmdToggleSnapToolbox: return ShownBar(*frame, frame->m_pSnapToolbox);
      // This member is an object around the bar's window, not the window itself, so it needs its
      // own null test before Window() is called; ShownBar tests the other pointers.
      case kCmdToggleCoordinateBar: return frame->m_pCoordBar && ShownBar(*frame, frame->m_pCoordBar->Window());
      case kCmdToggleViewToolbox: return ShownBar(*frame, frame->m_pViewToolbox);
      case kCmdToggleColorToolbox: return ShownBar(*frame, frame->m_pColorToolbox);
      case kCmdToggleMaterialToolbox: return ShownBar(*frame, frame->m_pMaterialToolbox);
      case kCmdToggleInfoBox: return frame->IsInfoBoxBarShown();
      case kCmdToggleLineStyleBox: {
        // The line style box hangs on the tool commands, not on the frame. When either of them is
        // missing the box counts as hidden.
        const ToolCommands* tools = FindToolCommands();
        const CLineStyleBoxDialog* box = tools ? tools->LineStyleBox() : nullptr;
        return box && box->IsVisible();
      }
      default: return false;
    }
  }
  // Reads the stored switch, not the state of a window, unlike the cases of BarVisible that go
  // through ShownBar.
  bool StatusBarSwitch() override { return app_.m_pMainWnd && app_.m_pMainWnd->m_barShown.statusBar; }
  void PostFrameCommand(std::uint16_t command) override { app_.PostFrameCommand(command); }

  bool ActiveDrawingIs2D() override {
    const CHALVDoc* active = ActiveDocument();
    return active && active->m_n2DDrawing;
  }
  // Nothing embeds the program's drawings here.
  bool ActiveDrawingServesContainer() override { return false; }
  bool RulerVisible() override {
    const CHALVView* view = ActiveView();
    const CHALVFrame* child = view ? view->ParentFrame() : nullptr;
    const CRulerBar* ruler = child ? child->HorizontalRuler() : nullptr;
    return ruler && ruler->IsVisible();
  }
  bool ScrollBarsOn() override {
    const CHALVView* view = ActiveView();
    return view && view->scrollBarsShown != 0;
  }
  void ToggleScrollBars() override {
    // The view's own handler of the toggle, at once.
    if (CHALVView* view = ActiveView()) view->OnToggleScrollBars();
  }
  bool ExpandedInfoBoxVisible() override { return app_.m_pMainWnd && app_.m_pMainWnd->GetVisibleInfoPanel(); }

  std::vector<View> Views() override {
    std::vector<View> views;
    // The order is that of the drawing's own list, and RenameView's index counts in the same order
    // from 0. An index taken from here goes stale when views are opened or closed.
    for (const CHALVView* view : doc_.Views()) views.push_back({view->windowNumber, view->viewName});
    return views;
  }
  void RenameView(std::size_t index, const std::string& name) override {
    // An index past the end is ignored without an error: with two views, 0 and 1 rename and 2 does
    // nothing.
    if (index >= doc_.Views().size()) return;
    CHALVView* view = doc_.Views()[index];
    view->viewName = name;
    // The mark goes by the view's window number, not by its index in the list.
    doc_.SetNamedViewMark(view->windowNumber);
  }

  void ClearResult() override { doc_.m_nPendingInput = 0; }
  std::int16_t Result() override { return static_cast<std::int16_t>(doc_.m_nPendingInput); }

  void PrepareForClient() override {
    doc_.m_nReturnValue = 0;
    // A first view that has not had its initial update gets it here, before the projection combo
    // is filled from the active drawing view. The flag keeps the update from running a second
    // time.
    if (!doc_.Views().empty() && !doc_.Views().front()->viewInitialised) doc_.Views().front()->OnInitialUpdate();
    app_.RestoreWindowPlacement();
    if (CHALVView* view = doc_.ActiveDrawingView()) {
      // The combo gets its entries before its selection is matched to the view, since a selection
      // needs entries to point at.
      view->FillProjectionCombo();
      view->SyncProjectionCombo();
    }
    // The client holds the program: the drawings ask about their changes
    // when they close.
    app_.m_automation.hold = true;
    // Sends the command of the mode already in force, with the menu as its origin: a nonzero
    // m_n2DSelect gives kCmdSelectMode2D, zero gives kCmdSelectMode3D. Without a frame there is no
    // handle to send to.
    if (app_.m_pMainWnd)
      app_.m_messageLoop.SendMessage(app_.m_pMainWnd->Handle(), platform::kWmCommand,
                                     platform::MakeCommandWParam(app_.m_n2DSelect ? kCmdSelectMode2D : kCmdSelectMode3D,
                                                                 platform::kOriginMenu),
                                     0);
  }

 private:
  static void Restore(platform::FrameWindow& window) {
    platform::WindowPlacement placement = window.GetPlacement();
    // A window that is not minimized is left alone, so its placement is not written back
    // needlessly. Otherwise just the minimized flag changes, and the rest of the placement goes
    // back as read.
    if (!placement.minimized) return;
    placement.minimized = false;
    window.SetPlacement(placement);
  }
  CHALVDoc* ActiveDocument() const { return app_.m_pMainWnd ? app_.m_pMainWnd->GetActiveChildDocument() : nullptr; }
  CHALVView* ActiveView() const { return app_.m_pMainWnd ? app_.m_pMainWnd->GetActiveChildView() : nullptr; }
  // The drawing's active drawing view when it is one of its views, else its
  // first view.
  CHALVView* ForwardView() const {
    const std::vector<CHALVView*>& views = doc_.Views();
    if (views.empty()) return nullptr;
    // With views A and B, an active view B gives B. No active view gives A on the first pass of
    // the loop, and an active view that is not in the list falls through to A at the end.
    const CHALVView* active = doc_.ActiveDrawingView();
    for (CHALVView* view : views)
      if (!active || view == active) return view;
    return views.front();
  }

  CHALVApp& app_;
  CHALVDoc& doc_;
};

}  // namespace

std::unique_ptr<DocumentWindows> MakeAppDocumentWindows(CHALVApp& app, CHALVDoc& doc, ObjectRegistry*) {
  return std::make_unique<AppDocumentWindows>(app, doc);
}

// Stores what has to be undone for a client's holds. Both functions capture the program by
// reference and read its state when they run, so the program must outlive the holds, and lock bits
// set after this call are still kept.
void SetClientHoldUndos(CHALVApp& app, ClientHolds& holds) {
  // Only automation's lock goes: a macro program's stays.
  holds.SetUndo(ClientHolds::Hold::kMenusLocked,
                [&app] { EnableMainMenu(app, true, app.m_nUILock & ~kDriveAutomationLocked); });
  holds.SetUndo(ClientHolds::Hold::kWindowHidden, [&app] {
    if (platform::FrameWindow* window = MainWindow(app)) window->Show();
  });
}

}  // namespace automation
