// The program's crosshair and the hiding and showing of a running
// command's feedback. Everything is drawn with the inverting pen
// (kR2NotXorPen), so the second drawing of the same thing erases it.

#include <cmath>
#include <memory>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "app/coresettings.h"
#include "document/halvdoc.h"
#include "platform/bitmap.h"
#include "platform/dc.h"
#include "view/draw/displaygrid.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace {

constexpr int kSmallCrossHalf = 10;   // pixels each side of a small cross
constexpr double kAxisLength = 20.0;  // pixels of each axis line
constexpr double kFullAxisLength = 200.0;

platform::ColorRef Rgb(std::int32_t paletteRelative) {
  return static_cast<platform::ColorRef>(paletteRelative) & 0x00FFFFFFu;
}

// The pen that, drawn with kR2NotXorPen over paper, shows exactly the
// wanted colour; a colour the device shows as the paper is replaced by the
// paper's inverse first.
platform::ColorRef FeedbackPen(const platform::DeviceContext& dc, platform::ColorRef wanted,
                               platform::ColorRef paper) {
  const platform::ColorRef b = dc.GetNearestColor(paper);
  platform::ColorRef c = wanted;
  if (dc.GetNearestColor(c) == b) c = b ^ 0x00FFFFFFu;
  return ~(c ^ b) & 0x00FFFFFFu;
}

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
  const platform::ColorRef pen = FeedbackPen(dc, colours.cross, colours.paper);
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
    Line(dc, FeedbackPen(dc, colours.axis[axis], colours.paper), c.x, c.y, ex, ey);
  }
}

// No feedback while a macro program or automation runs the command silently.
bool SilentFeedback(const CHALVDoc* doc) { return doc && doc->m_bSilentMode && doc->GetStartFlags4800() != 0; }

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

void CHALVView::DrawCursor(platform::DeviceContext* dc, PointRecord point) {
  const CHALVDoc* doc = GetDocument();
  if (!viewInitialised || SilentFeedback(doc) || SystemCursorShown()) return;
  std::unique_ptr<platform::MemoryDC> own;
  if (!dc) {
    if (!HasWindow()) return;
    own = GetWindowDC();
    if (!own) return;
    dc = own.get();
  }
  const int savedRop = dc->SetROP2(platform::kR2NotXorPen);
  const platform::Pen savedPen = dc->GetPen();
  const CursorColours colours = ReadCursorColours();
  if (doc && doc->m_n2DDrawing == 0) DrawAxisForm(*dc, *this, point, colours);
  else DrawCrossForm(*dc, *this, point, colours);
  dc->SelectPen(savedPen);
  dc->SetROP2(savedRop);
  if (own) ReleaseWindowDC(std::move(own));
}

void CHALVView::DrawCrossCursor(PointRecord point) {
  const CHALVDoc* doc = GetDocument();
  if (!viewInitialised || SilentFeedback(doc)) return;
  if (doc && doc->m_animation.playing) return;
  if (ChooseCursor(*this)) return;
  const std::vector<CHALVView*> views = DocumentViews(doc);
  if (views.empty()) {
    DrawCursor(nullptr, point);
    return;
  }
  for (CHALVView* v : views) v->DrawCursor(nullptr, point);
}

// The shape of the command being entered is drawn by the command engine's
// drawers; until they exist there is no band to erase or draw.
void CHALVView::UpdateRubberBand(PointRecord, PointRecord, int) {}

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
  guard.SelectPen(platform::SolidPen(FeedbackPen(*dc, wanted, paper), 1));
  guard.SetROP2(platform::kR2NotXorPen);
  DrawPointCross(dc, this, point);
}

void CHALVView::ToggleEnteredPointMark(PointRecord point) {
  const CHALVDoc* doc = GetDocument();
  if (point.w == 0.0 || !viewInitialised || SilentFeedback(doc)) return;
  if (doc && HidesEnteredPoints(doc->m_wRunningCommand)) return;
  std::vector<CHALVView*> views = DocumentViews(doc);
  if (views.empty()) views.push_back(this);
  for (CHALVView* v : views) {
    std::unique_ptr<platform::MemoryDC> dc = v->GetWindowDC();
    if (!dc) continue;
    dc->ResetClipRegion();
    v->DrawEnteredPointMark(dc.get(), point);
    v->ReleaseWindowDC(std::move(dc));
  }
}
