// The view's zoom history (Zoom Previous with one redo step), Original Size,
// Set View and the scroll line steps that run past the end of the range.

#include <cstddef>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "commands/edit/recorder.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/memory/memory.h"
#include "platform/window/messages.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace {

// What a recording keeps of a changed view: Set View with its state.
constexpr std::uint16_t kCmdSetViewRecorded = 10009;

// Overwrites only what an entry stores; the other view parameters keep their current values.
void EntryToParameters(const ViewHistoryEntry& e, ViewParameters& v) {
  v.viewProj = e.projection;
  v.viewZoom = e.zoom;
  v.viewXAngle = e.angles[0];
  v.viewYAngle = e.angles[1];
  v.viewZAngle = e.angles[2];
  v.panOffset[0] = e.pan[0];
  v.panOffset[1] = e.pan[1];
  for (int i = 0; i < 2; ++i) {
    v.scrollState.totalSize[i] = e.scrollTotal[i];
    v.scrollState.pageSize[i] = e.scrollPage[i];
    v.scrollState.lineSize[i] = e.scrollLine[i];
    v.scrollState.position[i] = e.scrollPosition[i];
  }
  for (int i = 0; i < 4; ++i) {
    v.viewVRP[i] = e.target[i];
    v.viewPRP[i] = e.viewer[i];
  }
  v.viewBack = e.back;
  v.viewFront = e.front;
}

// Makes the entry the current view and redraws; the scroll sizes and
// positions travel in the restored parameters and the bars take them.
void RestoreEntry(CHALVView& view, const ViewHistoryEntry& entry) {
  EntryToParameters(entry, view.currentView);
  view.SyncProjectionCombo();
  view.BuildViewTransform();
  view.ResyncScrollBars();
  // The stored background depth belongs to the view being left, so it is marked invalid before the
  // redraw could use it.
  if (CHALVDoc* doc = view.GetDocument()) doc->SetBackgroundZBufferValid(false);
  view.RedrawView();
}

// Posted rather than called, so the command runs later from the message loop, after the current
// handler has returned. Without a frame or loop it is dropped.
void PostToMainFrame(std::uint16_t commandId) {
  CMainFrame* frame = AppMainFrame();
  if (frame && frame->Loop()) frame->Loop()->PostMessage(frame->Handle(), platform::kWmCommand, commandId, 0);
}

}  // namespace

// Slot 0 holds the redo view; slots 1 to viewHistoryCount hold the history, the newest last. The
// newest is restored only when its age is 1; otherwise the call just lowers the ages and still
// returns 1. With ages 3 and 1, the first call restores and leaves 2, the second only lowers it to
// 1, and the third restores again.
int CHALVView::ZoomPrevious() {
  if (!viewHistory || viewHistoryCount < 1) return 0;
  ViewHistoryEntry restored{};
  bool restore = false;
  {
    // The entries are reachable only while the guard holds the memory. The wanted one is copied
    // out, so the redraw runs after the lock is released.
    platform::MemLockGuard<ViewHistoryEntry> entries(viewHistory.get());
    if (!entries) return 0;
    const std::size_t newest = static_cast<std::size_t>(viewHistoryCount);
    if (entries[newest].age == 1) {
      FillHistoryEntry(entries[0], currentView);
      restored = entries[newest];
      restore = true;
      redoAvailable = 1;
      // Lowered before the loop below, so the entry just taken keeps its age of 1 and stays in its
      // slot, where ZoomRedo picks it up again.
      --viewHistoryCount;
    }
    for (int i = 1; i <= viewHistoryCount; ++i) --entries[static_cast<std::size_t>(i)].age;
  }
  if (restore) {
    RestoreEntry(*this, restored);
    RepaintRulers();
  }
  if (CHALVApp* app = HalvApp()) recorder::RecordIfRecording(*app, GetDocument(), kCmdSetViewRecorded, 0);
  return 1;
}

// Takes back one Zoom Previous: shows the view saved in slot 0, raises the ages that were lowered
// and counts the removed entry in again. The flag is then cleared, so a second redo in a row
// returns 0.
int CHALVView::ZoomRedo() {
  if (!viewHistory || redoAvailable != 1) return 0;
  ViewHistoryEntry redo{};
  {
    platform::MemLockGuard<ViewHistoryEntry> entries(viewHistory.get());
    if (!entries) return 0;
    redo = entries[0];
    for (int i = 1; i <= viewHistoryCount; ++i) ++entries[static_cast<std::size_t>(i)].age;
  }
  ++viewHistoryCount;
  redoAvailable = 0;
  RestoreEntry(*this, redo);
  RepaintRulers();
  if (CHALVApp* app = HalvApp()) recorder::RecordIfRecording(*app, GetDocument(), kCmdSetViewRecorded, 0);
  return 1;
}

int CHALVView::OriginalSize() {
  // Called before the zoom changes, while currentView still holds the view being left.
  NoteViewChanged(0);
  currentView.viewZoom = 1.0;
  BuildViewTransform();
  CHALVDoc* doc = GetDocument();
  if (doc && doc->GetEntityCount() > 0) {
    double min[3], max[3];
    ViewDrawingExtents(*this, min, max, 1);
    UpdateScrollSizes(kScrollExtentsGiven, min[0], min[1], max[0], max[1]);
    const platform::IntRect r = LogicalClientRect();
    // Moves the pan by the distance from the middle of the visible area to the middle of the
    // drawing: extents 0 to 100 and a visible range 0 to 60 add 50 - 30 = 20. The visible area is
    // read after the transform was rebuilt, so it is measured at zoom 1.
    currentView.panOffset[0] += (max[0] + min[0]) / 2.0 - static_cast<double>((r.left + r.right) / 2);
    currentView.panOffset[1] += (max[1] + min[1]) / 2.0 - static_cast<double>((r.top + r.bottom) / 2);
  }
  if (doc) doc->SetBackgroundZBufferValid(false);
  RedrawView();
  RepaintRulers();
  return 1;
}

// Handles only a line step against the end of the range and returns 0 for the rest, leaving those
// to the caller. With a total of 1000 and a client width of 400, position 600 is the right end,
// since 1000 - 400 <= 600, and a further step posts the step command.
int CHALVView::OnScrollStep(int bar, int code, int /*position*/) {
  const ViewScrollState& s = currentView.scrollState;
  std::uint16_t step = 0;
  if (bar == kScrollBarHorizontal) {
    if (code == kScrollLineUp && s.position[0] < 1) step = kCmdScrollStepLeft;
    else if (code == kScrollLineDown && s.totalSize[0] - clientWidth <= s.position[0]) step = kCmdScrollStepRight;
  } else if (bar == kScrollBarVertical) {
    if (code == kScrollLineUp && s.position[1] < 1) step = kCmdScrollStepUp;
    else if (code == kScrollLineDown && s.totalSize[1] - clientHeight <= s.position[1]) step = kCmdScrollStepDown;
  }
  if (step == 0) return 0;
  PostToMainFrame(step);
  return 1;
}

bool CHALVView::CanSetView() const {
  const CHALVDoc* doc = GetDocument();
  return doc && doc->m_n2DDrawing == 0;
}

bool CHALVView::OnSetView() {
  if (!CanSetView()) return false;
  // Set View then works through the mouse; the engine ends the running
  // command and takes the input lock.
  CHALVApp* app = HalvApp();
  return app && app->StartCommand(GetDocument(), kCmdSetView, kStartEndRunning) != 0;
}
