// What every view of a drawing shows at once, between full repaints: the
// rubber band of the running command, the cursor moved to a world point
// (with the pointer, and the click it may replay), entities drawn, erased
// or repainted straight into the windows, and lengths between pixels and
// world units.

#include <algorithm>
#include <cmath>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "frame/childframe.h"
#include "frame/mainframe.h"
#include "platform/draw/bitmap.h"
#include "platform/window/messages.h"
#include "platform/window/viewwidget.h"
#include "view/draw/clip.h"
#include "view/draw/drawentity.h"
#include "view/draw/entitydrawstate.h"
#include "view/feedback.h"
#include "view/halvview.h"
#include "view/pick/snapgrid.h"
#include "view/preview/shapeentered.h"

namespace {

// Bits for the flags of MoveCursorTo, which can be combined: 6 skips the snap and replays the
// click.
constexpr std::uint32_t kMoveNoGridSnap = 2;
constexpr std::uint32_t kMoveReplayClick = 4;
// RedrawEntityInViews passes over records of this type; DrawEntityInViews does not.
constexpr std::int16_t kEntGridRowType = 33;
constexpr double kBoxMargin = 2.0;  // view units around a repainted box
constexpr double kProbeOffset = 100.0;  // view units of the perspective length probe

// The grid-snap switch held off for a scope.
class GridSnapSuspended {
 public:
  // The old setting is saved and put back by the destructor, on early returns too. Nested scopes
  // work, since the inner one saves and restores false. A null document is accepted and leaves
  // nothing to do.
  explicit GridSnapSuspended(CHALVDoc* doc) : doc_(doc), saved_(doc && doc->m_bShowSnapGrid) {
    if (doc_) doc_->m_bShowSnapGrid = false;
  }
  ~GridSnapSuspended() {
    if (doc_) doc_->m_bShowSnapGrid = saved_;
  }
  GridSnapSuspended(const GridSnapSuspended&) = delete;
  GridSnapSuspended& operator=(const GridSnapSuspended&) = delete;

 private:
  CHALVDoc* doc_;
  bool saved_;
};

// The loop of the view's own frame comes first, then the application's. The result may be null,
// which SendToView and MoveCursorTo both handle.
platform::MessageLoop* LoopOf(const CHALVView& view) {
  if (const CHALVFrame* frame = view.ParentFrame(); frame && frame->Loop()) return frame->Loop();
  CHALVApp* app = HalvApp();
  return app ? &app->m_messageLoop : nullptr;
}

// A message handled by the view at once: through its window when it has
// one, else by its window procedure directly.
void SendToView(CHALVView& view, platform::MsgId message, platform::WParam wParam, platform::LParam lParam) {
  platform::MessageLoop* loop = LoopOf(view);
  if (loop && view.ViewHandle() != platform::kNoWindow) loop->SendMessage(view.ViewHandle(), message, wParam, lParam);
  else view.WindowProc(message, wParam, lParam);
}

// A left click at the exact point, sent down and up: the click handler
// enters the point unchanged, without grid snap.
void ReplayClick(CHALVView& view, const PointRecord& point, platform::WParam keyFlags) {
  // The point travels in injectedPoint, not in the message, whose position parameter is 0; this
  // avoids rounding it to a pixel.
  view.inputMode = 2;
  view.injectedPoint = point;
  view.lostFocus = 0;
  view.TakeKeyboardFocus();
  const GridSnapSuspended noSnap(view.GetDocument());
  SendToView(view, platform::kWmLButtonDown, keyFlags, 0);
  // Set again so that the button-up is handled in the same mode as the button-down, whatever the
  // first handler left here.
  view.inputMode = 2;
  SendToView(view, platform::kWmLButtonUp, keyFlags, 0);
}

// Gives 0 without a document. The command belongs to the document, so all its views share it.
std::uint16_t RunningCommand(const CHALVView& view) {
  const CHALVDoc* doc = view.GetDocument();
  return doc ? doc->m_wRunningCommand : 0;
}

// The memory context of a view's back buffer, made for one drawing pass
// and deleted at the end of it.
class BackBufferPass {
 public:
  // Three cases: without a usable bitmap nothing is made and the pass tests false; a context the
  // view already has is borrowed and merely guarded; otherwise a memory context is made, owned
  // here and lent to the view until the destructor runs.
  BackBufferPass(CHALVView& view, platform::DeviceContext* window) : view_(view) {
    if (view.backBufferBitmap == nullptr || view.backBufferBitmap->IsNull()) return;
    if (view.backBufferContext == nullptr) {
      own_ = std::make_unique<platform::MemoryDC>(window);
      own_->SelectBitmap(view.backBufferBitmap);
      own_->ResetClipRegion();
      view.backBufferContext = own_.get();
    }
    guard_ = std::make_unique<platform::DCStateGuard>(view.backBufferContext);
  }
  ~BackBufferPass() {
    // The order matters: the guard restores its settings while the context still exists, then the
    // bitmap, which belongs to the view, is released, and the view's pointer is cleared before
    // own_ is destroyed. A borrowed context is left in place.
    guard_.reset();
    if (own_) {
      own_->SelectBitmap(nullptr);
      view_.backBufferContext = nullptr;
    }
  }
  BackBufferPass(const BackBufferPass&) = delete;
  BackBufferPass& operator=(const BackBufferPass&) = delete;

  platform::DeviceContext* Get() const { return view_.backBufferContext; }
  explicit operator bool() const { return guard_ != nullptr; }
  // Call this only when the pass tests true; otherwise there is no guard to refer to.
  platform::DCStateGuard& Guard() { return *guard_; }

 private:
  CHALVView& view_;
  std::unique_ptr<platform::MemoryDC> own_;
  std::unique_ptr<platform::DCStateGuard> guard_;
};

// The pen, brush, text colour and transparent mode of an entity drawn in
// the colour.
void SelectEntityColour(platform::DCStateGuard& guard, platform::ColorRef colour) {
  guard.SelectPen(platform::SolidPen(colour, 1));
  guard.SelectBrush(platform::SolidBrush(colour));
  guard.SetTextColor(colour);
  guard.SetBkMode(platform::kTransparent);
}

// The colour an entity is drawn in straight into the windows.
platform::ColorRef EntityPenColour(const platform::DeviceContext& dc, const EntityRecord& record, bool erase) {
  const platform::ColorRef paper = feedback::PaperRgb();
  // Erasing comes before selection: a selected entity is also erased in the paper colour.
  if (erase) return paper;
  if (record.mark & kMarkSelected) {
    const CHALVApp* app = HalvApp();
    return feedback::SettingRgb(app ? app->m_crSelectionColor : kDefaultSelectionColor);
  }
  // An entity whose own colour matches the paper would not show, so the colour is adjusted against
  // it.
  return feedback::DistinctFromPaper(dc, feedback::SettingRgb(record.color), paper);
}

}  // namespace

// ---- The rubber band ----------------------------------------------------------------

void CHALVView::DrawRubberBand(std::uint16_t commandId, PointRecord point, int threshold) {
  // Draws the band in each view of the document by inverting pixels, so a second call with the
  // same command, point and threshold removes it. Callers must therefore pair their calls exactly.
  CHALVDoc* doc = GetDocument();
  if (!viewInitialised || feedback::SilentFeedback(doc)) return;
  const CHALVApp* app = HalvApp();
  const bool selectionBox = commandId == kCmdSelect2D || commandId == kCmdSelect3D;
  const std::int32_t wanted = !app ? 0x0200C800 : selectionBox ? app->m_crRubberColor2 : app->m_crRubberColor;
  bool penKnown = false;
  platform::ColorRef pen = 0;
  for (CHALVView* v : feedback::ViewsOf(*this)) {
    feedback::PreparedWindowDC dc(*v);
    if (!dc) continue;
    if (!penKnown) {
      // Once, on the first view's context: every view draws the same pen.
      pen = feedback::NotXorPen(*dc.Get(), feedback::SettingRgb(wanted), feedback::PaperRgb());
      penKnown = true;
    }
    dc.Guard().SelectPen(platform::SolidPen(pen, 1));
    // Each bit becomes NOT (pen XOR screen), which undoes itself: a screen byte FF with pen 37
    // turns into 37, and the second pass turns 37 back into FF.
    dc.Guard().SetROP2(platform::kR2NotXorPen);
    DrawShapeBeingEntered(dc.Get(), v, commandId, &point, threshold);
  }
}

void CHALVView::UpdateRubberBand(PointRecord oldPoint, PointRecord newPoint, int threshold) {
  if (!viewInitialised) return;
  CHALVDoc* doc = GetDocument();
  const std::uint16_t command = RunningCommand(*this);
  // A threshold below -10 asks only for removal of the old band. The real threshold is the value
  // plus 100, so -101 removes a band that was drawn with -1.
  if (threshold < -10) {
    DrawRubberBand(command, oldPoint, threshold + 100);
    return;
  }
  // The old band goes first, before the command options are read again, so that it is redrawn
  // under the settings it was drawn with.
  DrawRubberBand(command, oldPoint, threshold);
  if (CHALVApp* app = HalvApp(); app && doc) {
    // These two only give the call somewhere to write; neither is read afterwards, and the new
    // band is still drawn for command.
    std::uint16_t effective = command;
    std::int32_t wanted = 0;
    app->ReadCommandOptions(doc, command, &effective, &wanted, 0, nullptr, nullptr);
  }
  DrawRubberBand(command, newPoint, threshold);
}

// ---- The cursor ---------------------------------------------------------------------

void CHALVView::SetCursorPointInViews(PointRecord point) {
  // All views hold the same world point, because the band is drawn in each of them and is removed
  // at cursorPoint. The document also notes which view set it.
  for (CHALVView* v : feedback::ViewsOf(*this)) v->cursorPoint = point;
  if (CHALVDoc* doc = GetDocument()) doc->m_input.cursorView = this;
}

// Removes the cursor and band at the old point, settles the new point and its pixel, stores it in
// all views, then draws both again. The argument is also a result: after a grid snap the caller
// gets the snapped point back.
void CHALVView::MoveCursorTo(PointRecord& point, std::uint32_t flags) {
  CHALVDoc* doc = GetDocument();
  DrawCrossCursor(cursorPoint);
  // Must happen while cursorPoint still holds the old point, as the band disappears only when the
  // same shape is drawn again.
  DrawRubberBand(RunningCommand(*this), cursorPoint, -1);

  // Mouse input that waited meanwhile is dropped; with the replay flag a
  // click among it is made again at the new cursor point below.
  platform::MessageLoop* loop = LoopOf(*this);
  // The drain stands before the flag test in the condition, so waiting input is dropped whatever
  // the flags say.
  const bool clicked = loop && platform::DrainMouseMessages(*loop) && (flags & kMoveReplayClick);

  if (!(flags & kMoveNoGridSnap) && doc && doc->m_bShowSnapGrid) {
    PointRecord snapped = point;
    if (SnapToGrid(this, snapped)) point = snapped;
  }

  platform::IntPoint pixel;
  {
    // Snapping is off while the point is converted and stored, since it has either been snapped
    // already or is meant to stay exact.
    const GridSnapSuspended noSnap(doc);
    WorldToClient(point, pixel);
    const platform::IntRect logical = LogicalClientRect();
    // From logical to window coordinates: with the logical left edge at 200, a pixel at 250
    // becomes 50. lastMovePos keeps this form.
    pixel.x -= logical.left;
    pixel.y -= logical.top;
    const bool inside = pixel.x >= 0 && pixel.x <= clientWidth && pixel.y >= 0 && pixel.y <= clientHeight;
    // A point outside the window leaves the pointer alone, but the cursor point, the band and the
    // displays still move to it.
    if (!feedback::SilentFeedback(doc) && inside) {
      inputMode = 2;
      // Set before the pointer is warped, so that the exact point is in place for a move this
      // causes; the pixel alone would give a rounded one.
      injectedPoint = point;
      if (HasWindow()) Widget()->WarpPointer(pixel.x, pixel.y);
    }
    previousCursorPoint = cursorPoint;
    SetCursorPointInViews(point);
  }
  lastMovePos = pixel;
  // The cursor plane follows the point along its fixed axis. With any other axis value the level
  // stays.
  switch (cursorPlaneAxis) {
    case 0: cursorPlaneLevel = point.x; break;
    case 1: cursorPlaneLevel = point.y; break;
    case 2: cursorPlaneLevel = point.z; break;
    default: break;
  }

  DrawRubberBand(RunningCommand(*this), cursorPoint, -1);
  DrawCrossCursor(cursorPoint);
  UpdateCoordinateDisplay(doc, cursorPoint);
  UpdateRelativeDisplay(cursorPoint);
  const CHALVApp* app = HalvApp();
  // Only the active child view moves the ruler marks; a cursor moved in another view leaves them
  // alone.
  if (app && app->m_pMainWnd && app->m_pMainWnd->GetActiveChildView() == this) TrackRulers(lastMovePos.x, lastMovePos.y);

  // Last, when the new point is stored and drawn, because the click handler may change the command
  // or its band.
  if (clicked) ReplayClick(*this, cursorPoint, 0);
}

void CHALVView::EnterPointAt(PointRecord point, std::uintptr_t keyFlags) {
  // The point is entered unsnapped. The replay flag is left out on purpose of the call below:
  // waiting clicks are dropped and exactly one click, with the caller's key flags, is made here.
  if (!cursorFeedback) ShowCursorFeedback();
  MoveCursorTo(point, kMoveNoGridSnap);
  ReplayClick(*this, point, keyFlags);
}

void CHALVView::TakeKeyboardFocus() {
  if (HasWindow()) Widget()->TakeFocus();
  // Cleared even without a window, so no later click is left waiting to take the focus.
  focusOnClick = false;
}

bool CHALVView::IsScreenCursorInside() const { return HasWindow() && Widget()->IsScreenCursorInside(); }

// ---- Entities straight into the windows ---------------------------------------------

void CHALVView::DrawEntityInViews(std::int32_t entityIndex, int erase, int backBuffer, int wholeGrid) {
  CHALVDoc* doc = GetDocument();
  // An index outside the document's entities is ignored without a message, so callers may pass -1.
  if (!viewInitialised || !doc || entityIndex < 0 || entityIndex >= doc->GetEntityCount()) return;
  EntityRecord record{};
  doc->GetEntityRecord(entityIndex, record);
  for (CHALVView* v : feedback::ViewsOf(*this)) {
    feedback::PreparedWindowDC dc(*v);
    if (!dc) continue;
    // Worked out per view, because the check against the paper uses that view's device context.
    const platform::ColorRef colour = EntityPenColour(*dc.Get(), record, erase != 0);
    SelectEntityColour(dc.Guard(), colour);
    std::unique_ptr<BackBufferPass> buffer;
    if (backBuffer && v->backBufferBitmap != nullptr) {
      buffer = std::make_unique<BackBufferPass>(*v, dc.Get());
      if (*buffer) SelectEntityColour(buffer->Guard(), colour);
      else buffer.reset();
    }
    // Raised only once the buffer context is ready and lowered after each view, so a view without
    // a buffer is drawn into its window alone.
    if (buffer) doc->m_nBackBufferDrawing = 1;
    DrawEntity(dc.Get(), v, entityIndex, wholeGrid, erase, nullptr);
    if (buffer) doc->m_nBackBufferDrawing = 0;
  }
}

void CHALVView::RedrawEntityInViews(std::int32_t entityIndex, int wholeGrid) {
  CHALVDoc* doc = GetDocument();
  if (!viewInitialised || !doc || entityIndex < 0 || entityIndex >= doc->GetEntityCount()) return;
  EntityRecord record{};
  doc->GetEntityRecord(entityIndex, record);
  if (record.entityType == kEntGridRowType) return;
  for (CHALVView* v : feedback::ViewsOf(*this)) {
    feedback::PreparedWindowDC dc(*v);
    if (!dc) continue;
    const platform::ColorRef colour = EntityPenColour(*dc.Get(), record, false);
    SelectEntityColour(dc.Guard(), colour);
    // The caller raised the document's back-buffer flag when the buffers
    // take the entity too; the memory context is this pass's own.
    std::unique_ptr<BackBufferPass> buffer;
    // The caller's context is set aside so that BackBufferPass makes its own instead of borrowing
    // it.
    platform::DeviceContext* callersContext = v->backBufferContext;
    if (v->backBufferOn && doc->m_nBackBufferDrawing && v->backBufferBitmap != nullptr) {
      v->backBufferContext = nullptr;
      buffer = std::make_unique<BackBufferPass>(*v, dc.Get());
      if (*buffer) SelectEntityColour(buffer->Guard(), colour);
    }
    DrawEntity(dc.Get(), v, entityIndex, wholeGrid, 0, nullptr);
    // The pass must end before the pointer is restored: its destructor sets backBufferContext to
    // null and would otherwise wipe out the caller's context.
    buffer.reset();
    v->backBufferContext = callersContext;
  }
}

void CHALVView::RedrawBoxInViews(PointRecord minCorner, PointRecord maxCorner) {
  CHALVDoc* doc = GetDocument();
  if (!doc) return;
  // The entity walk culls by the box while the clip-less switch is off.
  const std::int32_t savedClipOption = doc->m_nClipOption;
  // Restored after the loop. The loop leaves views only by continue; a return added inside it
  // would leave the option at 0.
  doc->m_nClipOption = 0;
  for (CHALVView* v : feedback::ViewsOf(*this)) {
    double box[4];
    v->BoxToViewRect(minCorner, maxCorner, box);
    box[0] -= kBoxMargin;
    box[1] -= kBoxMargin;
    box[2] += kBoxMargin;
    box[3] += kBoxMargin;
    const platform::IntRect client = v->LogicalClientRect();
    // A box that merely touches an edge is skipped. Because the test is a negated overlap, a box
    // with NaN coordinates is skipped as well.
    if (!(box[0] < client.right && box[2] > client.left && box[1] < client.bottom && box[3] > client.top)) continue;
    // The part of the box inside the window: in a client area 800 wide, a box from 10 to 900
    // becomes 8 to 902 with the margin, and 8 to 800 here.
    const platform::IntRect clipped{std::max(client.left, ClientTruncate(box[0])),
                                    std::max(client.top, ClientTruncate(box[1])),
                                    std::min(client.right, ClientTruncate(box[2])),
                                    std::min(client.bottom, ClientTruncate(box[3]))};
    feedback::PreparedWindowDC dc(*v);
    if (!dc) continue;
    const platform::Brush paper = platform::SolidBrush(feedback::PaperRgb());
    // The area is wiped to paper first; DrawAllEntities then draws the entities back within the
    // same rectangle.
    dc.Get()->FillRect(clipped, paper);
    platform::DeviceContext* callersContext = v->backBufferContext;
    v->backBufferContext = nullptr;
    {
      // The inner scope ends the pass before the caller's context is put back, for the same reason
      // as in RedrawEntityInViews.
      BackBufferPass buffer(*v, dc.Get());
      const std::int32_t savedFlag = doc->m_nBackBufferDrawing;
      if (buffer) {
        // The buffer has its own origin: a left edge of 120 with the origin at 20 is column 100 of
        // the bitmap.
        const platform::IntRect shifted{clipped.left - v->backBufferOrigin.x, clipped.top - v->backBufferOrigin.y,
                                        clipped.right - v->backBufferOrigin.x, clipped.bottom - v->backBufferOrigin.y};
        buffer.Get()->FillRect(shifted, paper);
        doc->m_nBackBufferDrawing = 1;
      }
      const double clip[4] = {static_cast<double>(clipped.left), static_cast<double>(clipped.top),
                              static_cast<double>(clipped.right), static_cast<double>(clipped.bottom)};
      doc->DrawAllEntities(dc.Get(), v, clip, 1, nullptr);
      doc->m_nBackBufferDrawing = savedFlag;
    }
    v->backBufferContext = callersContext;
  }
  doc->m_nClipOption = savedClipOption;
}

void CHALVView::DrawSegmentInViews(std::uint32_t colour, PointRecord first, PointRecord second) {
  if (!viewInitialised) return;
  if (EntityDrawState* state = GetEntityDrawState()) state->ResetDashWalk();
  for (CHALVView* v : feedback::ViewsOf(*this)) {
    feedback::PreparedWindowDC dc(*v);
    if (!dc) continue;
    const platform::ColorRef pen =
        feedback::DistinctFromPaper(*dc.Get(), feedback::SettingRgb(static_cast<std::int32_t>(colour)), feedback::PaperRgb());
    dc.Guard().SelectPen(platform::SolidPen(pen, 1));
    // Built anew for each view, so nothing DrawPolyline does to the array can reach the next one.
    PointRecord points[2] = {first, second};
    DrawPolyline(dc.Get(), v, points, 2, 0);
  }
}

// ---- Lengths between pixels and world units -----------------------------------------

namespace {

// World length of kProbeOffset view units at the point (the origin when none).
double WorldPerProbe(const CHALVView& view, const PointRecord* point) {
  // In perspective the scale changes with depth, so it is measured: the point is taken to view
  // space, moved sideways by the probe, taken back, and the world distance between both points is
  // the result.
  const PointRecord q = point ? *point : PointRecord{0.0, 0.0, 0.0, 1.0, 0};
  PointRecord v;
  view.WorldToView(q, v);
  const double shifted[3] = {v.x + kProbeOffset, v.y, v.z};
  double back[3];
  view.ViewToWorld(shifted, back);
  const PointRecord q2{back[0], back[1], back[2], 1.0, 0};
  double dx = 0.0, dy = 0.0, dz = 0.0, distance = 0.0;
  PointDelta3D(q, q2, &dx, &dy, &dz, &distance);
  return distance;
}

}  // namespace

double CHALVView::PixelsToWorld(double length, const PointRecord* point) const {
  // A parallel view has one scale everywhere, so the point is not used: at zoom 4, 20 pixels are 5
  // world units.
  if (currentView.viewProj != 0) return length / currentView.viewZoom;
  // If the probe of 100 view units spans 25 world units at the point, 8 pixels are 2 world units.
  return length * WorldPerProbe(*this, point) / kProbeOffset;
}

double CHALVView::WorldToPixels(double length, const PointRecord* point) const {
  if (currentView.viewProj != 0) return length * currentView.viewZoom;
  // The inverse of PixelsToWorld at the same point: with that probe of 25, 2 world units are 8
  // pixels again.
  return length * kProbeOffset / WorldPerProbe(*this, point);
}
