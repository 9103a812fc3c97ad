// The program's crosshair and the hiding and showing of a running
// command's feedback. Everything is drawn with the inverting pen
// (kR2NotXorPen), so the second drawing of the same thing erases it.

#include <cmath>
#include <memory>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "app/coresettings.h"
#include "document/halvdoc.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"
#include "view/draw/displaygrid.h"
#include "view/feedback.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace {

constexpr int kSmallCrossHalf = 10;   // pixels each side of a small cross
constexpr double kAxisLength = 20.0;  // pixels of each axis line
constexpr double kFullAxisLength = 200.0;

using feedback::NotXorPen;
platform::ColorRef Rgb(std::int32_t paletteRelative) { return feedback::SettingRgb(paletteRelative); }

struct CursorColours {
  platform::ColorRef paper = 0xFFFFFF;
  platform::ColorRef cross = 0x000000;
  platform::ColorRef axis[3] = {0x000000, 0xFF0000, 0x00FF00};
  bool fullCursor = false;
};

CursorColours ReadCursorColours() {
  CursorColours c;
  if (const CHALVApp* app = HalvApp()) {
    c.paper = Rgb(app->m_crPaperColor);
    c.cross = Rgb(app->m_cr2dCursorColor);
    c.axis[0] = Rgb(app->m_cr3dCursorXColor);
    c.axis[1] = Rgb(app->m_cr3dCursorYColor);
    c.axis[2] = Rgb(app->m_cr3dCursorZColor);
    c.fullCursor = app->m_nCrosshair != 0;
  }
  return c;
}

void Line(platform::DeviceContext& dc, platform::ColorRef pen, int x0, int y0, int x1, int y1) {
  dc.SelectPen(platform::SolidPen(pen));
  dc.MoveTo(x0, y0);
  dc.LineTo(x1, y1);
}

// The cross form: two lines through the point, across the whole logical
// client area with the full cursor, else a small cross.
void DrawCrossForm(platform::DeviceContext& dc, const CHALVView& view, const PointRecord& point,
                   const CursorColours& colours) {
  platform::IntPoint c;
  view.WorldToClient(point, c);
  const platform::ColorRef pen = NotXorPen(dc, colours.cross, colours.paper);
  if (colours.fullCursor) {
    const platform::IntRect r = view.LogicalClientRect();
    Line(dc, pen, r.left, c.y, r.right, c.y);
    Line(dc, pen, c.x, r.top, c.x, r.bottom);
  } else {
    Line(dc, pen, c.x - kSmallCrossHalf, c.y, c.x + kSmallCrossHalf + 1, c.y);
    Line(dc, pen, c.x, c.y - kSmallCrossHalf, c.x, c.y + kSmallCrossHalf + 1);
  }
}

// The axis form: a line along each world axis from the point, of a fixed
// length on the screen, each in its axis colour.
void DrawAxisForm(platform::DeviceContext& dc, const CHALVView& view, const PointRecord& point,
                  const CursorColours& colours) {
  platform::IntPoint c;
  view.WorldToClient(point, c);
  const double length = colours.fullCursor ? kFullAxisLength : kAxisLength;
  for (int axis = 0; axis < 3; ++axis) {
    PointRecord end = point;
    (axis == 0 ? end.x : axis == 1 ? end.y : end.z) += 1.0;
    PointRecord a, b;
    view.WorldToView(point, a);
    view.WorldToView(end, b);
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double n = std::sqrt(dx * dx + dy * dy);
    if (!(n > 1e-12) || !std::isfinite(n)) continue;  // the axis points at the eye
    const int ex = c.x + static_cast<int>(std::lround(dx / n * length));
    const int ey = c.y + static_cast<int>(std::lround(dy / n * length));
    Line(dc, NotXorPen(dc, colours.axis[axis], colours.paper), c.x, c.y, ex, ey);
  }
}

using feedback::SilentFeedback;

// The crosshair only replaces a hidden mouse cursor.
bool SystemCursorShown() {
  const CHALVApp* app = HalvApp();
  return app && app->m_cursors.Current().kind != CursorKind::kHidden;
}

// Shows the cursor of the hovered or running command; true when that is a
// visible one (and no crosshair is wanted).
bool ChooseCursor(const CHALVView& view) {
  CHALVApp* app = HalvApp();
  const CHALVDoc* doc = view.GetDocument();
  if (app && doc) app->SetCommandCursor(view.hoverCommand != 0 ? view.hoverCommand : doc->m_wRunningCommand);
  return SystemCursorShown();
}

// The running command takes points, so it has feedback to hide or show.
bool CommandFeedbackExists(const CHALVDoc* doc) {
  return doc && CommandTakesPoints(doc->m_wRunningCommand) != 0;
}

void SetDocumentFeedback(CHALVDoc* doc, CHALVView& self, std::int32_t on) {
  const std::vector<CHALVView*> views = DocumentViews(doc);
  if (views.empty()) self.cursorFeedback = on;
  for (CHALVView* v : views) v->cursorFeedback = on;
}

}  // namespace

namespace {

// The crosshair of one view on a context the caller prepared: the axis
// form in a 3-D drawing when asked, else the cross form.
void DrawCrosshairForm(platform::DeviceContext& dc, const CHALVView& view, const PointRecord& point, bool axisForm) {
  platform::DCStateGuard guard(&dc);
  guard.SetROP2(platform::kR2NotXorPen);
  guard.SelectPen(dc.GetPen());
  const CursorColours colours = ReadCursorColours();
  if (axisForm) DrawAxisForm(dc, view, point, colours);
  else DrawCrossForm(dc, view, point, colours);
}

bool Is3D(const CHALVDoc* doc) { return doc && doc->m_n2DDrawing == 0; }

bool IsClickedView(const CHALVDoc* doc, const CHALVView* view) { return doc && doc->m_input.clickedView == view; }

// Draws the crosshair into every view of the document; axisIn picks the
// view that shows the 3-D axis form.
void CrosshairInViews(CHALVView& self, const PointRecord& point, const CHALVView* axisIn) {
  const CHALVDoc* doc = self.GetDocument();
  for (CHALVView* v : feedback::ViewsOf(self)) {
    feedback::PreparedWindowDC dc(*v);
    if (!dc) continue;
    DrawCrosshairForm(*dc.Get(), *v, point, Is3D(doc) && v == axisIn);
  }
}

// The crosshair may be drawn now: the input is live, the view ready, the
// feedback not silent, and the command's cursor (set here) is hidden.
bool CrosshairWanted(CHALVView& view) {
  const CHALVDoc* doc = view.GetDocument();
  if (!feedback::InputLive() || !view.viewInitialised || SilentFeedback(doc)) return false;
  return !ChooseCursor(view);
}

}  // namespace

void CHALVView::DrawCrossCursorWithContext(platform::DeviceContext* dc, PointRecord point) {
  const CHALVDoc* doc = GetDocument();
  if (!feedback::InputLive() || !viewInitialised || SystemCursorShown() || SilentFeedback(doc)) return;
  const bool axisForm = Is3D(doc) && IsClickedView(doc, this);
  if (dc) {
    DrawCrosshairForm(*dc, *this, point, axisForm);
    return;
  }
  feedback::PreparedWindowDC own(*this);
  if (own) DrawCrosshairForm(*own.Get(), *this, point, axisForm);
}

void CHALVView::DrawCursor(platform::DeviceContext* dc, PointRecord point) { DrawCrossCursorWithContext(dc, point); }

void CHALVView::DrawCrossCursor(PointRecord point) {
  const CHALVDoc* doc = GetDocument();
  if (doc && (doc->m_input.playback || doc->m_animation.playing)) return;
  if (!CrosshairWanted(*this)) return;
  CrosshairInViews(*this, point, doc ? doc->m_input.clickedView : nullptr);
}

void CHALVView::MoveCrossCursor(PointRecord point) {
  if (!CrosshairWanted(*this)) return;
  const CHALVDoc* doc = GetDocument();
  // Erased where the axis form was drawn, drawn where it belongs now.
  CrosshairInViews(*this, cursorPoint, doc ? doc->m_input.cursorView : nullptr);
  CrosshairInViews(*this, point, doc ? doc->m_input.clickedView : nullptr);
}

void CHALVView::HideCursorFeedback() {
  CHALVDoc* doc = GetDocument();
  if (CommandFeedbackExists(doc)) {
    const PointRecord p = cursorPoint;
    UpdateRubberBand(p, p, -101);
    DrawCrossCursor(p);
    if (CHALVApp* app = HalvApp()) app->SetCommandCursor(0);
  }
  SetDocumentFeedback(doc, *this, 0);
}

void CHALVView::ShowCursorFeedback() {
  CHALVDoc* doc = GetDocument();
  {
    CHALVZoom guard(doc);
    guard.UpdateAllViewsNow();
  }
  SetDocumentFeedback(doc, *this, 1);
  if (CommandFeedbackExists(doc)) {
    const PointRecord p = cursorPoint;
    UpdateRubberBand(p, p, -101);
    DrawCrossCursor(p);
  }
}

// ---- Entered-point marks -----------------------------------------------------------

namespace {


// Commands that show no marks of their entered points.
bool HidesEnteredPoints(std::uint16_t command) {
  return command == kCmdPan || (command >= kCmdSelectionRotate && command <= kCmdRotateOnPlane) ||
         command == kCmdSketch;
}

}  // namespace

void CHALVView::DrawEnteredPointMark(platform::DeviceContext* dc, PointRecord point) {
  if (dc == nullptr) return;
  const CHALVApp* app = HalvApp();
  const platform::ColorRef paper = Rgb(app ? app->m_crPaperColor : AppPaperColor());
  const platform::ColorRef wanted = Rgb(app ? app->m_crPointColor : 0x02000000);
  platform::DCStateGuard guard(dc);
  guard.SelectPen(platform::SolidPen(NotXorPen(*dc, wanted, paper), 1));
  guard.SetROP2(platform::kR2NotXorPen);
  DrawPointCross(dc, this, point);
}

void CHALVView::ToggleEnteredPointMark(PointRecord point) {
  const CHALVDoc* doc = GetDocument();
  if (point.w == 0.0 || !viewInitialised || SilentFeedback(doc)) return;
  if (doc && HidesEnteredPoints(doc->m_wRunningCommand)) return;
  for (CHALVView* v : feedback::ViewsOf(*this)) {
    feedback::PreparedWindowDC dc(*v);
    if (dc) v->DrawEnteredPointMark(dc.Get(), point);
  }
}
