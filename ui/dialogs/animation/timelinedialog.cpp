/*
 * Turns mouse, timer, scroll, key and button messages into frame choices and keyframe changes on
 * the document. m_layout maps points to cells, and a cell becomes a frame by adding the first
 * frame shown. A press starts a timer: released early it is a click, but if the timer fires over a
 * keyframe it becomes a drag that ends in a copy. Keyframes live in the document and are read
 * again at each painting, so after a change the window only has to be invalidated.
 */
#include "ui/dialogs/animation/timelinedialog.h"

#include <algorithm>

#include "document/halvdoc.h"
#include "document/keyframes.h"
#include "platform/system/stringtable.h"
#include "platform/window/viewwidget.h"
#include "platform/window/window.h"

namespace {

const platform::DialogTemplate& TimeLineTemplate() {
  static const platform::DialogTemplate kEmpty;
  const platform::DialogTemplate* t = platform::FindDialogTemplate(CTimeLineDialog::kTemplateId);
  return t ? *t : kEmpty;
}

// The controls' places in the client area (pixels).
constexpr platform::Rect kRecordPlace{10, 27, 35, 44};
constexpr platform::Rect kDeletePlace{35, 27, 60, 44};
constexpr platform::Rect kHelpPlace{10, 44, 60, 61};
// HitTest counts label rows from 0 at the top, so this is the second row, where the record and
// delete cells are.
constexpr int kRecordRow = 1;

// The words are read as signed because a captured mouse can report positions left of or above the
// client area.
int XOf(platform::LParam l) { return platform::SignedLowWord(l); }
int YOf(platform::LParam l) { return platform::SignedHighWord(l); }

bool IsFrameCell(const TimeLineHit& hit) {
  return hit.region == TimeLineRegion::kKeys || hit.region == TimeLineRegion::kScale;
}

}  // namespace

CTimeLineDialog::CTimeLineDialog(platform::MessageLoop& loop, CHALVDoc* doc, Links links,
                                 const platform::FrameWindow* owner)
    : Dialog(loop, TimeLineTemplate(), owner), m_pDocument(doc), m_links(std::move(links)) {}

// The window can go while a press is being timed or a drag is under way, so the timer is stopped
// and the mouse given back here.
CTimeLineDialog::~CTimeLineDialog() {
  if (Loop()) Loop()->KillTimer(Handle(), kHoldTimer);
  if (m_bDragging) platform::ReleaseMouseGrab();
}

// Initialise must come first: the window size, the scroll bar's place and its range are all read
// from the layout it sets up. The window's top left corner stays where it is, and without a
// document the layout is made for 0 frames.
void CTimeLineDialog::LayOut() {
  const std::int32_t frames = m_pDocument ? m_pDocument->m_animation.lastFrame : 0;
  // The platform's windows are sized by their client area: no extras.
  const TimeLineSize size = m_layout.Initialise(frames, 0, 0);
  const platform::Rect at = WindowRect();
  MoveWindow(at.left, at.top, size.width, size.height);
  MoveDlgItem(kRecordButton, kRecordPlace);
  MoveDlgItem(kDeleteButton, kDeletePlace);
  MoveDlgItem(kHelpButton, kHelpPlace);
  for (const int id : {kRecordButton, kDeleteButton, kHelpButton}) ShowDlgItem(id, true);
  ShowDlgItem(kScrollBar, m_layout.scrolling);
  if (m_layout.scrolling) {
    MoveDlgItem(kScrollBar, m_layout.ScrollBarRect());
    SetScrollRange(kScrollBar, 0, m_layout.ScrollMaximum(frames));
    SetScrollPos(kScrollBar, m_layout.firstFrame);
  }
}

// Resize runs first because the bar's rectangle and the scroll maximum depend on the new row
// widths. It also sets the first frame to 0, which is why the bar's position is put to 0 as well.
void CTimeLineDialog::OnSize(int cx, int cy) {
  m_layout.Resize(cx, cy);
  ShowDlgItem(kScrollBar, false);
  if (m_layout.scrolling) {
    const std::int32_t frames = m_pDocument ? m_pDocument->m_animation.lastFrame : 0;
    MoveDlgItem(kScrollBar, m_layout.ScrollBarRect());
    SetScrollRange(kScrollBar, 0, m_layout.ScrollMaximum(frames));
    SetScrollPos(kScrollBar, 0);
    ShowDlgItem(kScrollBar, true);
  }
  InvalidateClient();
}

void CTimeLineDialog::OnInitDialog() {
  SetClientOwnerDrawn(true);
  SetMouseMessages(true);
  SetDoubleClickMessages(true);
  SetKeyMessages(true);
  // The user may pull it wider or narrower (whole cells, the rows kept).
  SetUserSizing(true);
  LayOut();
  for (const int id : {kRecordButton, kDeleteButton, kHelpButton})
    SetDlgItemToolTip(id, platform::ResString(static_cast<unsigned>(id)));
  // Opening the Time Line records the drawing's state at the current frame
  // (a refresh does not: it would add a keyframe at every change of the
  // number of frames).
  if (!m_bInitialised && m_pDocument) {
    m_pDocument->RecordKeyframe();
  }
  // Set with or without a document, so that running the initialisation again records nothing.
  m_bInitialised = true;
}

void CTimeLineDialog::Refresh() {
  EnsureInitialized();
  LayOut();
  InvalidateClient();
}

void CTimeLineDialog::RepaintRows() { InvalidateClient(); }

bool CTimeLineDialog::AnimationRunning() const { return m_pDocument && m_pDocument->m_animation.playing; }

// Looks through the whole array, so the keyframes need not be in frame order. Without a document
// no frame has a keyframe.
bool CTimeLineDialog::KeyframeAt(std::int32_t frame) const {
  if (!m_pDocument) return false;
  const KeyframeArray& frames = m_pDocument->m_animationKeys.frames;
  return std::any_of(frames.begin(), frames.end(), [frame](const Keyframe& k) { return k.frame == frame; });
}

// Cells count from the left edge of the rows: with first frame 20, source cell 3 and target cell 7
// copy frame 23 to frame 27.
bool CTimeLineDialog::CopyKeyframe(int targetCell, int sourceCell) {
  if (!m_pDocument) return false;
  const bool copied = m_pDocument->CopyKeyframe(FrameOfCell(targetCell), FrameOfCell(sourceCell));
  if (copied) RepaintRows();
  return copied;
}

// The frame is applied first, since the bounds must be those of the drawing as it stands at that
// frame. Handle point 0 then moves to their centre: x bounds of 10 and 30 give 20. The views are
// redrawn last, when both are up to date.
void CTimeLineDialog::ShowChosenFrame() {
  if (!m_pDocument) return;
  CHALVDoc& doc = *m_pDocument;
  doc.ShowAnimationFrame();
  PointRecord bounds[2]{};
  doc.GetDrawingBounds(bounds, 1, 1, 0);
  PointRecord& handle = doc.Handles().points[0];
  handle.x = (bounds[0].x + bounds[1].x) * 0.5;
  handle.y = (bounds[0].y + bounds[1].y) * 0.5;
  handle.z = (bounds[0].z + bounds[1].z) * 0.5;
  if (m_links.regenerateAll) m_links.regenerateAll(doc);
}

// Needs a document, which the caller has to check. The frame goes into both document fields before
// ShowChosenFrame runs, and into m_nSelectedFrame, which the Delete key and Enter consult.
void CTimeLineDialog::ChooseFrame(std::int32_t frame) {
  m_nSelectedFrame = frame;
  m_pDocument->m_animation.frame = frame;
  m_pDocument->m_nAnimationFrameCur = frame;
  RepaintRows();
  ShowChosenFrame();
}

void CTimeLineDialog::Record() {
  if (!m_pDocument) return;
  m_pDocument->RecordKeyframe();
  RepaintRows();
}

void CTimeLineDialog::Delete() {
  if (!m_pDocument) return;
  m_pDocument->DeleteKeyframe();
  RepaintRows();
}

void CTimeLineDialog::RecordOrDeleteSelected() {
  if (KeyframeAt(m_nSelectedFrame)) Delete();
  else Record();
}

// Only notes the place and starts the half-second timer; whether this is a click or a drag is
// decided by which comes first, OnHoldTimer or OnLeftButtonUp.
void CTimeLineDialog::OnLeftButtonDown(int x, int y) {
  if (AnimationRunning()) return;
  Loop()->SetTimer(Handle(), kHoldTimer, kHoldMilliseconds);
  m_nPressX = x;
  m_nPressY = y;
}

void CTimeLineDialog::OnHoldTimer() {
  // Stopped at once so that it fires a single time for each press.
  Loop()->KillTimer(Handle(), kHoldTimer);
  const TimeLineHit hit = m_layout.HitTest(m_nPressX, m_nPressY);
  // When the press was not on a keyframe no drag starts, and the release is still handled as a
  // click.
  if (hit.region != TimeLineRegion::kKeys || !KeyframeAt(FrameOfCell(hit.index))) return;
  m_nDragCell = hit.index;
  m_bDragging = true;
  CaptureMouse();
}

void CTimeLineDialog::OnMouseMove(int x) {
  if (!m_bDragging) return;
  // The drag stays on the row it started on.
  const TimeLineHit hit = m_layout.HitTest(x, m_nPressY);
  int highlight = -1;
  if (hit.region == TimeLineRegion::kKeys && !KeyframeAt(FrameOfCell(hit.index)) &&
      FrameOfCell(hit.index) != m_nSelectedFrame)
    highlight = hit.index;
  // Repaints only when the highlighted cell changes, not for every mouse move within the same
  // cell.
  if (highlight != m_nHighlightCell) {
    m_nHighlightCell = highlight;
    InvalidateClient();
  }
  m_nPressX = x;
}

void CTimeLineDialog::OnLeftButtonUp(int x, int y) {
  if (AnimationRunning()) return;
  // The row of the press is used here too, so a release above or below the keys row still counts
  // by its x alone. Dragging cell 3 to cell 8 with first frame 0 copies frame 3 to frame 8.
  if (m_bDragging) {
    platform::ReleaseMouseGrab();
    m_nHighlightCell = -1;
    const TimeLineHit hit = m_layout.HitTest(x, m_nPressY);
    if (hit.region == TimeLineRegion::kKeys) CopyKeyframe(hit.index, m_nDragCell);
    m_bDragging = false;
    RepaintRows();
    return;
  }
  // Without this the timer could fire after the release and start a drag with no button held down.
  Loop()->KillTimer(Handle(), kHoldTimer);
  if (!m_pDocument) return;
  const TimeLineHit hit = m_layout.HitTest(x, y);
  if (IsFrameCell(hit)) {
    ChooseFrame(FrameOfCell(hit.index));
  } else if (hit.region == TimeLineRegion::kLabels && hit.index == kRecordRow) {
    // The record row is split in two: the part up to kTimeLineRecordCellWidth records, the rest
    // deletes.
    if (x < m_layout.labels.left + kTimeLineRecordCellWidth) Record();
    else Delete();
  }
}

void CTimeLineDialog::OnDoubleClick(int x, int y) {
  const TimeLineHit hit = m_layout.HitTest(x, y);
  if (!IsFrameCell(hit) || !m_pDocument) return;
  m_nSelectedFrame = FrameOfCell(hit.index);
  RecordOrDeleteSelected();
}

platform::LResult CTimeLineDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                              platform::LParam lParam) {
  switch (message) {
    case platform::kWmDrawItem: {
      auto* item = reinterpret_cast<platform::DrawItem*>(lParam);
      if (!item || !item->dc) return 0;
      if (item->controlId == platform::kDialogClientItem) {
        TimeLineShown shown;
        if (m_pDocument) {
          for (const Keyframe& k : m_pDocument->m_animationKeys.frames) shown.keyframes.push_back(k.frame);
          shown.currentFrame = m_pDocument->m_animation.frame;
        }
        PaintTimeLine(*item->dc, m_layout, shown);
        // Painted after the rows so that it lies on top of them.
        if (m_nHighlightCell >= 0) PaintDragHighlight(*item->dc, m_layout, m_nHighlightCell, true);
        return 1;
      }
      if (item->controlId == kRecordButton) {
        // The bits are combined, so a button both pressed and focused passes 0x0011 to its border
        // painting.
        unsigned state = 0;
        if (item->pressed) state |= 0x0001;
        if (item->focused) state |= 0x0010;
        PaintRecordButton(*item->dc, item->rect, state);
        return 1;
      }
      return 0;
    }
    case platform::kWmLButtonDown: OnLeftButtonDown(XOf(lParam), YOf(lParam)); return 0;
    case platform::kWmLButtonUp: OnLeftButtonUp(XOf(lParam), YOf(lParam)); return 0;
    case platform::kWmLButtonDblClk: OnDoubleClick(XOf(lParam), YOf(lParam)); return 0;
    case platform::kWmMouseMove: OnMouseMove(XOf(lParam)); return 0;
    case platform::kWmTimer:
      if (wParam == kHoldTimer) OnHoldTimer();
      return 0;
    case platform::kWmSizing:
      // The proposed window rectangle is changed in place, and the 1 returned says it was handled.
      if (auto* proposed = reinterpret_cast<platform::Rect*>(lParam))
        m_layout.AdjustSizing(*proposed, m_pDocument ? m_pDocument->m_animation.lastFrame : 0);
      return 1;
    case platform::kWmSize: OnSize(platform::LowWord(static_cast<std::uintptr_t>(lParam)),
                                   platform::HighWord(static_cast<std::uintptr_t>(lParam)));
      return 0;
    case platform::kWmHScroll: {
      // lParam holds the control's id here, so other scroll bars are ignored. The low word of
      // wParam is the scroll code and the high word the thumb position.
      if (static_cast<int>(lParam) != kScrollBar || !m_pDocument) return 0;
      const std::int32_t maximum = m_layout.ScrollMaximum(m_pDocument->m_animation.lastFrame);
      if (m_layout.Scroll(platform::LowWord(wParam), platform::HighWord(wParam), maximum)) {
        SetScrollPos(kScrollBar, m_layout.firstFrame);
        InvalidateClient();
      }
      return 0;
    }
    case platform::kWmKeyDown:
      // Delete deletes the selected frame's keyframe; other keys go on.
      if (wParam != static_cast<platform::WParam>(platform::kVkDelete)) return 0;
      // Delete counts as handled, with 1, even when the selected frame has no keyframe.
      if (KeyframeAt(m_nSelectedFrame)) Delete();
      return 1;
    case platform::kWmCommand: {
      // Only plain commands, with code 0, are handled here; control notifications go to the base
      // class.
      if (platform::CommandOriginOf(wParam) != 0) break;
      switch (platform::CommandIdOf(wParam)) {
        case kRecordButton: Record(); return 0;
        case kDeleteButton: Delete(); return 0;
        case kHelpButton:
          if (m_links.postFrameCommand) m_links.postFrameCommand(kHelpCommand);
          return 0;
        // Enter arrives as OK. It is answered here and does not reach the base class, so it
        // toggles the keyframe instead of acting as the dialog's OK.
        case platform::kIdOkButton: RecordOrDeleteSelected(); return 0;
        default: break;
      }
      break;
    }
    default: break;
  }
  return Dialog::WindowProc(message, wParam, lParam);
}
