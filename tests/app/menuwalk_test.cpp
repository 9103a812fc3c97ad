// Every enabled item of the main menu, chosen on an empty drawing and on a
// drawing of ten lines of the started program, does something a user sees:
// it opens a window (a dialog, a file chooser, a tool window, a drawing
// window), shows a message, starts a command, changes an item's check mark,
// the drawing or its views. Dialogs are closed as soon as they run and
// commands are stepped back with Escape, so that every item is tried on the
// same drawing.

#include <gtest/gtest.h>


#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "document/docfixture.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/dialogs/dialog.h"
#include "platform/window/application.h"
#include "platform/print/print.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "startupfixture.h"
#include "support/recordingmessagebox.h"
#include "support/widgetapp.h"
#include "view/halvview.h"

namespace {

constexpr std::uint16_t kExit = 57665;
constexpr std::uint16_t kClose = 57602;
constexpr std::uint16_t kSelect2D = 10000;
constexpr std::uint16_t kSelect3D = 10001;
constexpr std::uint16_t kGenerateSlides = 10344;
constexpr std::uint16_t kHelpContents = 57666;
constexpr std::uint16_t kHelpUsing = 57668;
constexpr int kLines = 10;
constexpr unsigned kCloserTimer = 1;
constexpr unsigned kCloserMilliseconds = 5;
// Items that work without a trace this test sees: a redraw of the same
// picture, regenerations from the same entities, the selection mode that is
// already on, going back and forth in a zoom history whose views all stand
// alike, and arranging the one drawing window that already stands so.
const std::set<std::uint16_t> kInvisibleWork = {
    10040,  // Regenerate
    10350,  // Regenerate All
    10106,  // Refresh
    10000,  // 2-D Selection
    10081,  // Zoom Previous
    10346,  // Zoom Next
    57649,  // Arrange Icons
    57650,  // Cascade
    57651,  // Tile
};
// Tool windows the first walk opened and left open: the second only raises
// them.
const std::set<std::uint16_t> kToolWindows = {
    10162,  // Calculator
};

void CollectIds(const std::vector<platform::MenuItem>& items, std::vector<std::uint16_t>& ids) {
  for (const platform::MenuItem& item : items) {
    if (item.popup) CollectIds(item.items, ids);
    else if (item.id != 0) ids.push_back(item.id);
  }
}

int printerDialogs = 0;
bool PrinterDialogCancelled(platform::PrinterRecord*, bool) {
  ++printerDialogs;
  return false;
}

// Ends every modal window as soon as it runs, and counts them.
class ModalCloser : public platform::MessageTarget {
 public:
  explicit ModalCloser(platform::MessageLoop& loop) : MessageTarget(loop) {
    loop.SetTimer(Handle(), kCloserTimer, kCloserMilliseconds);
  }
  ~ModalCloser() override { Loop()->KillTimer(Handle(), kCloserTimer); }
  platform::LResult WindowProc(platform::MsgId message, platform::WParam, platform::LParam) override {
    if (message != platform::kWmTimer) return 0;
    if (platform::Dialog* dialog = platform::Dialog::RunningModal()) {
      ++closed;
      dialog->EndDialog(platform::kIdCancelButton);
    } else if (platform::CloseActiveModalWindow()) {
      ++closed;
    }
    return 0;
  }
  int closed = 0;
};

int VisibleTopLevels() { return platform::VisibleTopLevelWindowCount(); }

class MenuWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    app.m_strProgramFolder = sandbox.Folder();
    app.m_strCommandLine = "";
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.m_pMainWnd, nullptr);
    platform::SetPrintDialogPresenter(&PrinterDialogCancelled);
    app.m_fileDialogPresenter = [this](const platform::FileDialogRequest&) {
      ++fileDialogs;
      return platform::FileDialogResult{};
    };
    Pump();
  }
  void TearDown() override {
    if (IsSkipped()) return;
    platform::SetPrintDialogPresenter(nullptr);
    app.ExitInstance();
  }

  void Pump() {
    for (int round = 0; round < 3; ++round) {
      platform::ProcessPendingEvents();
      platform::Message m;
      for (int guard = 0; guard < 1000 && app.m_messageLoop.PeekMessage(m, platform::kPmRemove); ++guard)
        app.m_messageLoop.DispatchMessage(m);
    }
    platform::ProcessPendingEvents();
  }
  bool Enabled(std::uint16_t id) {
    CommandUpdateState state;
    state.id = id;
    return app.m_pMainWnd->RouteCommandUpdate(state) && state.enabled;
  }
  bool Checked(std::uint16_t id) {
    CommandUpdateState state;
    state.id = id;
    app.m_pMainWnd->RouteCommandUpdate(state);
    return state.checked;
  }

  // What a user could see of the application, coarsely.
  struct Look {
    std::size_t drawings = 0;
    int windows = 0;
    std::uint16_t running = 0;
    std::int32_t entities = 0;
    bool modified = false;
    std::int32_t selected = 0;
    std::size_t boxes = 0;
    int fileDialogs = 0;
    // Where two points of the world show in the view (zoom, pan, turn).
    int originX = 0, originY = 0, farX = 0, farY = 0;
    bool operator==(const Look&) const = default;
  };
  Look Now() {
    Look look;
    look.drawings = app.m_pDocTemplate ? app.m_pDocTemplate->DocumentCount() : 0;
    look.windows = VisibleTopLevels() + static_cast<int>(app.m_pMainWnd->Window()->Children().size());
    look.boxes = boxes.boxes.size();
    look.fileDialogs = fileDialogs + printerDialogs;
    if (CHALVDoc* doc = app.m_pMainWnd->GetActiveChildDocument()) {
      look.running = doc->m_wRunningCommand;
      look.entities = doc->GetEntityCount();
      look.modified = doc->IsModified();
      look.selected = doc->GetSelectionListCount();
    }
    if (CHALVView* view = app.m_pMainWnd->GetActiveChildView()) {
      platform::IntPoint origin{}, far{};
      view->WorldToClient(PointRecord{0, 0, 0, 1, 0}, origin);
      view->WorldToClient(PointRecord{100, 100, 100, 1, 0}, far);
      look.originX = origin.x;
      look.originY = origin.y;
      look.farX = far.x;
      look.farY = far.y;
    }
    return look;
  }

  // The enabled items that changed nothing seen.
  std::vector<std::uint16_t> Walk(bool withEntities) {
    const platform::MenuResource* menu = platform::FindMenuResource("IDR_MAINFRAME");
    EXPECT_NE(menu, nullptr);
    std::vector<std::uint16_t> ids;
    if (menu) CollectIds(menu->items, ids);
    std::vector<std::uint16_t> silent;
    CHALVDoc* drawing = app.m_pMainWnd->GetActiveChildDocument();
    for (std::uint16_t id : ids) {
      // Ending the program or its drawing ends the walk's drawing too.
      if (id == kExit || id == kClose || !Enabled(id)) continue;
      const Look before = Now();
      const bool checkedBefore = Checked(id);
      int modalsClosed = 0;
      {
        ModalCloser closer(app.m_messageLoop);
        app.m_messageLoop.SendMessage(app.m_pMainWnd->Handle(), platform::kWmCommand, platform::MakeCommandWParam(id, 0),
                                      0);
        Pump();
        modalsClosed = closer.closed;
      }
      const Look after = Now();
      if (modalsClosed == 0 && after == before && Checked(id) == checkedBefore && !kInvisibleWork.contains(id) &&
          !(withEntities && kToolWindows.contains(id)))
        silent.push_back(id);
      // Back to the walk's drawing, idle and without a selection: commands
      // stepped back, new drawings closed, tool windows left as they are
      // (choosing one again raises it).
      CHALVDoc* active = app.m_pMainWnd->GetActiveChildDocument();
      for (int step = 0; step < 4 && active && active->m_wRunningCommand != kSelect2D &&
                         active->m_wRunningCommand != kSelect3D && active->m_wRunningCommand != 0;
           ++step) {
        active->OnEscape();
        Pump();
      }
      while (app.m_pDocTemplate->DocumentCount() > 1) {
        CHALVDoc* extra = nullptr;
        for (std::size_t i = 0; i < app.m_pDocTemplate->DocumentCount(); ++i)
          if (app.m_pDocTemplate->Document(i) != drawing) extra = app.m_pDocTemplate->Document(i);
        if (!extra) break;
        extra->SetModifiedFlag(false);
        extra->OnCloseDocument();
        app.m_pDocTemplate->CloseDocument(extra);
        Pump();
      }
      if (app.m_pDocTemplate->IndexOf(drawing) < 0) {
        ADD_FAILURE() << id << " took the walk's drawing away";
        break;
      }
      drawing->ClearSelection(0);
      Pump();
    }
    return silent;
  }

  startuptest::ProgramSandbox sandbox;
  CHALVApp app;
  testsupport::RecordingMessageBox boxes;
  int fileDialogs = 0;
};

std::string Listed(const std::vector<std::uint16_t>& ids) {
  std::string text;
  for (std::uint16_t id : ids) text += " " + std::to_string(id);
  return text;
}

TEST_F(MenuWalk, EveryEnabledItemDoesSomethingOnAnEmptyDrawingAndOnOneOfTenLines) {
  CHALVDoc* doc = app.m_pMainWnd->GetActiveChildDocument();
  ASSERT_NE(doc, nullptr);
  // Nothing carries out Generate Slides, and there is no help viewer.
  for (std::uint16_t id : {kGenerateSlides, kHelpContents, kHelpUsing}) EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_EQ(Listed(Walk(false)), "") << "enabled items that did nothing on the empty drawing";
  for (int i = 0; i < kLines; ++i) doctest::AddLine(*doc, 0, 10.0 * i, 100, 10.0 * i + 5);
  doc->SetModifiedFlag(false);
  EXPECT_EQ(Listed(Walk(true)), "") << "enabled items that did nothing on the drawing of ten lines";
}

}  // namespace
