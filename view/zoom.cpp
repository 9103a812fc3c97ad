// Fit, zoom and pan, and the operations over every view of a document.

#include "view/zoom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "app/waitcursorscope.h"
#include "document/extents.h"
#include "document/halvdoc.h"
#include "frame/childframe.h"
#include "core/entitytypes.h"
#include "frame/mainframe.h"
#include "platform/window/window.h"
#include "view/halvview.h"

// Works out zoom ratios and pan shifts and applies them to a view's currentView. The commands that
// change the zoom share one path: set viewZoom, call BuildViewTransform, project the target point
// again and shift panOffset until that point is in the middle. The order matters because view
// coordinates computed before the rebuild belong to the old zoom. Operations over a whole document
// loop through a list of its views; the longer ones set drawMode on the views and poll the main
// frame's break flag after each view. A CHALVZoom object keeps its document marked busy
// throughout.
std::vector<CHALVView*> DocumentViews(const CHALVDoc* document) {
  if (!document) return {};
  return document->Views();
}

namespace {

CMainFrame* MainFrame() { return AppMainFrame(); }

// The smaller of the two fit ratios; 0 when neither axis gives a usable one
// (an empty client area, or a box without width and height).
double FitRatio(double width, double height, double spanX, double spanY) {
  // An axis without extent gets ratio 0, which also avoids a division by zero.
  const double fx = spanX > 0.0 ? width / spanX : 0.0;
  const double fy = spanY > 0.0 ? height / spanY : 0.0;
  double f = 0.0;
  // With 800 x 600 and spans 400 x 200 the ratios are 2 and 3, and 2 is taken so that both axes
  // fit. With spans 400 x 0 they are 2 and 0; the minimum would be 0, so the maximum picks the
  // axis that counts.
  if (fx > 0.0 && fy > 0.0) f = std::min(fx, fy);
  else f = std::max(fx, fy);  // only one axis has extent
  // A tiny span can make the quotient infinite. Callers treat 0 as "leave the zoom alone", so such
  // a value never reaches viewZoom.
  return std::isfinite(f) && f > 0.0 ? f : 0.0;
}

// The zoom factor that makes the drawing's extents, as the extents query
// reports them, fill the margin of the client area. The query widens the
// geometry by a fixed amount of view units on each side, which does not
// scale with the zoom: only the geometry inside is scaled, so that the
// widened extents come out at the margin whatever the zoom was before, and a
// second fit changes nothing. An axis whose geometry has no size (all that
// is left is the query's own padding of 1) does not count.
double GeometrySpan(double widenedSpan) {
  constexpr double kWidening = 2.0 * kExtentsWidening;
  constexpr double kZeroSizePadding = 1.0;
  const double span = widenedSpan - kWidening;
  // The comparison with the padding is relative because the rounding error of the subtraction
  // grows with the size of the span. The clamp turns a span smaller than the widening, such as
  // that of all-zero extents, into 0 instead of a negative size.
  return std::fabs(span - kZeroSizePadding) <= 1e-9 * widenedSpan ? 0.0 : std::max(span, 0.0);
}

// Suppose both widenings together were 10 units: a width of 1000 leaves 950 - 10 = 940, and a
// widened span of 480 holds 470 of geometry, so the ratio is 2. Afterwards the geometry spans 940
// and the widened extents 950, and the next fit gives 940 / 940 = 1.
double FitToExtentsRatio(double width, double height, const double* min, const double* max) {
  constexpr double kWidening = 2.0 * kExtentsWidening;
  const double spanX = GeometrySpan(max[0] - min[0]);
  const double spanY = GeometrySpan(max[1] - min[1]);
  const double roomX = width * kFitMargin - kWidening;
  const double roomY = height * kFitMargin - kWidening;
  // Either axis without room sends both to the fallback. Otherwise FitRatio would drop the cramped
  // axis and fit by the other one alone.
  if (roomX <= 0.0 || roomY <= 0.0) {
    // A window too small for the widening: the margin alone.
    return FitRatio(width, height, max[0] - min[0], max[1] - min[1]) * kFitMargin;
  }
  return FitRatio(roomX, roomY, spanX, spanY);
}

// The zoom step of Zoom In and Zoom Out ("Zoom Setting" "InOut").
double ZoomStep() {
  constexpr double kDefault = 0.25;
  CHALVApp* app = HalvApp();
  if (!app) return kDefault;
  const double step = app->m_dZoomInOut;
  // Written so that a NaN fails the comparison too and gives the default.
  return step >= 0.00001 && step <= 1.0 ? step : kDefault;
}

// The setting is returned unchecked. Zoom deals with the special values: a product of 0 means fit,
// a negative or non-finite one becomes 1.
double ZoomFactorSetting() {
  CHALVApp* app = HalvApp();
  return app ? app->m_cmdOptions.zoomFactor : 1.0;
}

// Every entity's points (with its two extents points) become (p + o) x s.
void RescaleDrawing(CHALVDoc& doc, const double* o, double s) {
  std::vector<PointRecord> buffer;
  for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
    EntityRecord r;
    doc.GetEntityRecord(i, r);
    if (r.entityType == kEntGridHeader || r.firstPoint < 0) continue;
    // The two extra points lie directly behind the entity's own, so one read and one write of the
    // same count cover both.
    const std::int32_t count = static_cast<std::int32_t>(r.pointCount) + 2;
    buffer.resize(static_cast<std::size_t>(count));
    doc.GetPoints(buffer.data(), count, r.firstPoint);
    for (PointRecord& p : buffer) {
      // The offset is added before scaling, so it is in the old units: 10 with offset 5 and scale
      // 2 becomes 30.
      p.x = (p.x + o[0]) * s;
      p.y = (p.y + o[1]) * s;
      p.z = (p.z + o[2]) * s;
    }
    doc.PutPoints(buffer.data(), count, r.firstPoint, 1);
  }
  // The document keeps its extents between queries, and those were computed from the old
  // coordinates. One notice after the loop covers all entities.
  doc.NoteExtentsChanged();
}



}  // namespace

void RecentreView(CHALVView& view, double vx, double vy, bool halvesAsDoubles) {
  const platform::IntRect r = view.LogicalClientRect();
  double cx = 0.0, cy = 0.0;
  // For a rectangle from 0 to 801 the double centre is 400.5 and the integer one 400; a point at
  // 500 then adds 99.5 or 100 to the pan offset.
  if (halvesAsDoubles) {
    cx = (static_cast<double>(r.left) + r.right) / 2.0;
    cy = (static_cast<double>(r.top) + r.bottom) / 2.0;
  } else {
    cx = static_cast<double>((r.left + r.right) / 2);
    cy = static_cast<double>((r.top + r.bottom) / 2);
  }
  view.currentView.panOffset[0] += vx - cx;
  view.currentView.panOffset[1] += vy - cy;
}

void ViewDrawingExtents(const CHALVView& view, double* min, double* max, int allLayers) {
  // Cleared first, so that a view without a document yields a defined, empty box at the origin.
  min[0] = min[1] = min[2] = 0.0;
  max[0] = max[1] = max[2] = 0.0;
  const CHALVDoc* doc = view.GetDocument();
  if (!doc) return;
  // The document keeps the extents per projection: a zoom or pan step is
  // answered without a walk over the drawing.
  doc->ComputeDrawingExtents(view, min, max, 0, allLayers);
}

namespace {

PointRecord ToView(const CHALVView& view, const PointRecord& world) {
  PointRecord v;
  view.WorldToView(world, v);
  return v;
}

// The flag belongs to the document, not to the view, so a change in one view invalidates the
// background for them all. Nothing is redrawn here.
void ChangeFinished(CHALVView& view) {
  if (CHALVDoc* doc = view.GetDocument()) doc->SetBackgroundZBufferValid(false);
}


// Does nothing, and reports nothing, when the template, the frame or either window is missing.
void Activate(CHALVView& view) {
  CHALVApp* app = HalvApp();
  CMainFrame* frame = MainFrame();
  if (!app || !app->m_pDocTemplate || !frame || !frame->Window()) return;
  CHALVFrame* child = app->m_pDocTemplate->FrameOfView(&view);
  if (child && child->Window()) frame->Window()->ActivateChild(*child->Window());
}

}  // namespace

// The old state is saved before the flag is set, so guards can nest: an inner one finds true and
// puts back true, and the document stays busy until the outermost ends. The document must outlive
// the guard, since the destructor writes to it.
CHALVZoom::CHALVZoom(CHALVDoc* document)
    : m_pDocument(document), m_bSavedBusy(document ? document->m_bBusy : false) {
  if (m_pDocument) m_pDocument->m_bBusy = true;
}

CHALVZoom::~CHALVZoom() {
  if (m_pDocument) m_pDocument->m_bBusy = m_bSavedBusy;
}

void CHALVZoom::SetDrawMode(std::int32_t mode) {
  for (CHALVView* v : DocumentViews(m_pDocument)) v->drawMode = mode;
}

void CHALVZoom::SetBreak(std::int32_t value) {
  if (CMainFrame* frame = MainFrame()) frame->m_nBreak = value;
}

// Without a main frame there is no flag to read, and loops run to their end.
bool CHALVZoom::UserBroke() const {
  CMainFrame* frame = MainFrame();
  return frame && frame->m_nBreak != 0;
}

// ---- Fit ----------------------------------------------------------------------

void CHALVZoom::FitBoxInView(CHALVView& view, const double* box) {
  view.NoteViewChanged(0);
  // The corners may come in any order; sorting each axis separately gives a true minimum and
  // maximum.
  const PointRecord lo{std::min(box[0], box[3]), std::min(box[1], box[4]), std::min(box[2], box[5]), 1.0, 0};
  const PointRecord hi{std::max(box[0], box[3]), std::max(box[1], box[4]), std::max(box[2], box[5]), 1.0, 0};
  double r[4];
  view.BoxToViewRect(lo, hi, r);
  const double f = FitRatio(view.clientWidth, view.clientHeight, std::fabs(r[2] - r[0]), std::fabs(r[3] - r[1]));
  // A box that projects to 400 x 200 in an 800 x 600 client area gives 2, and with the margin 1.9,
  // so it ends up 760 x 380. A box that projects to a single point gives 0: the zoom stays and the
  // box is only centred.
  if (f > 0.0) {
    view.currentView.viewZoom *= f * kFitMargin;
    view.BuildViewTransform();
  }
  // The rectangle from before the zoom is out of date once the transform has been rebuilt.
  view.BoxToViewRect(lo, hi, r);
  RecentreView(view, (r[0] + r[2]) / 2.0, (r[1] + r[3]) / 2.0, false);
  ChangeFinished(view);
}

void CHALVZoom::FitBoxInAllViews(const double* box) {
  for (CHALVView* v : DocumentViews(m_pDocument)) FitBoxInView(*v, box);
}

void CHALVZoom::FitToWindow(CHALVView& view, int redraw) {
  CHALVDoc* doc = view.GetDocument();
  // An empty drawing leaves before the ruler refresh as well.
  if (!doc || doc->GetEntityCount() == 0) return;
  {
    // The inner block ends the wait cursor before the rulers are repainted.
    AnimatedWaitCursorScope wait(HalvApp());
    view.NoteViewChanged(0);
    double min[3], max[3];
    ViewDrawingExtents(view, min, max, 0);
    const double f = FitToExtentsRatio(view.clientWidth, view.clientHeight, min, max);
    if (f > 0.0) {
      view.currentView.viewZoom *= f;
      view.BuildViewTransform();
    }
    // Extents are in view coordinates and so change with the zoom; both the scroll ranges and the
    // centre need the new ones.
    ViewDrawingExtents(view, min, max, 0);
    const double cx = (min[0] + max[0]) / 2.0;
    const double cy = (min[1] + max[1]) / 2.0;
    view.UpdateScrollSizes(1, min[0], min[1], max[0], max[1], 0.0, 0.0);
    RecentreView(view, cx, cy, false);
    ChangeFinished(view);
    if (redraw) view.RedrawView();
  }
  view.RepaintRulers();
}

void CHALVZoom::FitToAllWindows(int redraw) {
  SetDrawMode(kDrawModeRegenerate);
  // A break left over from an earlier command would otherwise end the loop after the first view.
  SetBreak(0);
  for (CHALVView* v : DocumentViews(m_pDocument)) {
    FitToWindow(*v, redraw);
    // Tested after the fit, so at least one view is done; the views not reached keep their zoom.
    if (UserBroke()) break;
  }
  SetDrawMode(kDrawModeNormal);
  SetBreak(0);
  if (CMainFrame* frame = MainFrame(); frame && frame->GetActiveChildView())
    frame->GetActiveChildView()->SyncProjectionCombo();
}

// Scroll ranges from the drawing's extents with the view point's offset from
// their minimum, then the point into the middle of the window again.
void CHALVZoom::RecentreWithExtents(CHALVView& view, const PointRecord& world) {
  PointRecord v = ToView(view, world);
  double min[3], max[3];
  ViewDrawingExtents(view, min, max, 0);
  // The last two arguments are the point's distance from the minimum corner: a point at 350 with a
  // minimum of 100 passes 250.
  view.UpdateScrollSizes(3, min[0], min[1], max[0], max[1], v.x - min[0], v.y - min[1]);
  v = ToView(view, world);
  RecentreView(view, v.x, v.y, true);
}

// ---- Zoom window, pan, zoom ---------------------------------------------------------

void CHALVZoom::ZoomWindow(CHALVView& view, const PointRecord& p1, const PointRecord& p2) {
  // Points that differ only along the line of sight pass this test but project to one spot. The
  // ratio is then 0, and the view is recentred without a zoom.
  if (p1.x != p2.x || p1.y != p2.y || p1.z != p2.z) {
    AnimatedWaitCursorScope wait(HalvApp());
    view.NoteViewChanged(0);
    PointRecord a = ToView(view, p1);
    PointRecord b = ToView(view, p2);
    // No margin is applied here: a 200 x 100 window in an 800 x 600 client area gives min(4, 6) =
    // 4 and fills the full width.
    const double f = FitRatio(view.clientWidth, view.clientHeight, std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    if (f > 0.0) {
      view.currentView.viewZoom *= f;
      view.BuildViewTransform();
    }
    // The midpoint is taken in world coordinates because a and b no longer hold after the
    // transform is rebuilt.
    const PointRecord mid{(p1.x + p2.x) / 2.0, (p1.y + p2.y) / 2.0, (p1.z + p2.z) / 2.0, 1.0, 0};
    const PointRecord m = ToView(view, mid);
    RecentreView(view, m.x, m.y, false);
    RecentreWithExtents(view, mid);
    ChangeFinished(view);
    view.RedrawView();
  }
  view.RepaintRulers();
}

void CHALVZoom::Pan(CHALVView& view, const PointRecord& p1, const PointRecord& p2) {
  if (p1.x != p2.x || p1.y != p2.y || p1.z != p2.z) {
    view.NoteViewChanged(0);
    const PointRecord a = ToView(view, p1);
    const PointRecord b = ToView(view, p2);
    // With p1 at 300 and p2 at 200 the offset grows by 100, which brings what was at p1 to where
    // p2 was. The zoom is untouched, so the transform need not be rebuilt.
    view.currentView.panOffset[0] += a.x - b.x;
    view.currentView.panOffset[1] += a.y - b.y;
    ChangeFinished(view);
    AnimatedWaitCursorScope wait(HalvApp());
    view.RedrawView();
  }
  view.RepaintRulers();
}

void CHALVZoom::Zoom(CHALVView& view, std::uint16_t commandId, const PointRecord* points, int count) {
  view.NoteViewChanged(0);
  const double s0 = view.currentView.viewZoom;
  PointRecord z{};
  if (points && count >= 1) {
    // Only the first point counts; further ones are ignored.
    z = points[0];
  } else {
    const platform::IntRect r = view.LogicalClientRect();
    const PointRecord centre{(static_cast<double>(r.left) + r.right) / 2.0,
                             (static_cast<double>(r.top) + r.bottom) / 2.0, 0.0, 1.0, 0};
    // The centre must be turned into a world point while the old transform still holds, so that it
    // can be found again after the zoom.
    view.ViewToWorldOnPlane(centre, z);
  }
  double s = s0;
  switch (commandId) {
    case kCmdZoomIn:
      s = s0 * (1.0 + ZoomStep());
      break;
    case kCmdZoomOut:
      // Dividing makes this the inverse of Zoom In: with step 0.25, zoom 2 goes to 2.5 and back to
      // 2. Multiplying by 0.75 would end at 1.875.
      s = s0 / (1.0 + ZoomStep());
      break;
    case kCmdZoomByFactor:
      s = ZoomFactorSetting() * s0;
      if (s == 0.0) {
        FitToWindow(view, 1);
        // FitToWindow has already centred and redrawn the view and refreshed the rulers.
        return;
      }
      // The fallback is an absolute zoom of 1, not the previous zoom.
      if (s < 0.0 || !std::isfinite(s)) s = 1.0;
      break;
    case kCmdRescaleDrawing: {
      CHALVDoc* doc = view.GetDocument();
      double o[3] = {0.0, 0.0, 0.0};
      // The current zoom is moved into the geometry: with zoom 2 and factor 1.5 the points are
      // scaled by 3 and the view zoom is set to 1 below.
      s = ZoomFactorSetting() * s0;
      if (s == 0.0) {
        FitToWindow(view, 1);
        s = view.currentView.viewZoom;
        const platform::IntRect r = view.LogicalClientRect();
        view.ClientToWorldOnPlane(platform::IntPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, z);
        o[0] = z.x, o[1] = z.y, o[2] = z.z;
      } else if (s < 0.0 || !std::isfinite(s)) {
        s = 1.0;
      }
      const bool identity = s == 1.0 && o[0] == 0.0 && o[1] == 0.0 && o[2] == 0.0;
      // An identity transform is skipped, which saves reading and writing back every entity for
      // nothing.
      if (doc && !identity) RescaleDrawing(*doc, o, s);
      s = 1.0;
      break;
    }
    // Any other command id keeps the zoom and only centres the view on the point.
    default:
      break;
  }
  view.currentView.viewZoom = s;
  view.BuildViewTransform();
  const PointRecord v = ToView(view, z);
  RecentreView(view, v.x, v.y, true);
  RecentreWithExtents(view, z);
  ChangeFinished(view);
  {
    AnimatedWaitCursorScope wait(HalvApp());
    view.RedrawView();
  }
  view.RepaintRulers();
}

// ---- Every view ---------------------------------------------------------------------

void CHALVZoom::RegenerateAll() {
  SetDrawMode(kDrawModeRegenerate);
  SetBreak(0);
  for (CHALVView* v : DocumentViews(m_pDocument)) {
    v->RedrawView();
    if (UserBroke()) break;
  }
  SetDrawMode(kDrawModeNormal);
  SetBreak(0);
}

void CHALVZoom::RegenerateAllDocuments() {
  CHALVApp* app = HalvApp();
  SetDrawMode(kDrawModeRegenerate);
  bool broke = false;
  if (app && app->m_pDocTemplate) {
    const CHALVDocTemplate& templ = *app->m_pDocTemplate;
    // The flag is needed because the break below leaves only the loop over one document's views.
    for (std::size_t i = 0; i < templ.DocumentCount() && !broke; ++i) {
      for (CHALVView* v : DocumentViews(templ.Document(i))) {
        v->Invalidate(true);
        // Painting at once, rather than leaving it pending, is what gives the break test after
        // each view a meaning.
        v->UpdateWindowNow();
        if (UserBroke()) {
          broke = true;
          break;
        }
      }
    }
  }
  SetDrawMode(kDrawModeNormal);
  SetBreak(0);
}

void CHALVZoom::ValidateAllViews(int flag) {
  for (CHALVView* v : DocumentViews(m_pDocument)) {
    // A nonzero flag paints here; with 0 the views are only marked for a later repaint.
    if (flag) v->UpdateWindowNow();  // painted now, so nothing is left pending
    else v->Invalidate(true);
  }
}

void CHALVZoom::UpdateAllViewsNow() {
  const std::vector<CHALVView*> views = DocumentViews(m_pDocument);
  std::vector<std::int32_t> saved;
  saved.reserve(views.size());
  // Feedback is switched off in all views before the first one paints. Saving and restoring go by
  // index, so both loops must use this same list.
  for (CHALVView* v : views) {
    saved.push_back(v->cursorFeedback);
    v->cursorFeedback = 0;
  }
  for (CHALVView* v : views) v->UpdateWindowNow();
  for (std::size_t i = 0; i < views.size(); ++i) views[i]->cursorFeedback = saved[i];
}

void CHALVZoom::RefreshAllRulers() {
  const std::vector<CHALVView*> views = DocumentViews(m_pDocument);
  if (views.empty() || !StepView()) return;
  for (CHALVView* v : views) v->RepaintRulers();
}

int CHALVZoom::CountViews() const { return static_cast<int>(DocumentViews(m_pDocument).size()); }

int CHALVZoom::ActiveViewNumber() const {
  // A sole view counts as number 1 whatever its windowNumber says; activating and closing by
  // number follow the same rule.
  if (CountViews() == 1) return 1;
  const CHALVView* active = StepView();
  return active ? active->windowNumber : 0;
}

int CHALVZoom::ActivateViewByNumber(int number) {
  const std::vector<CHALVView*> views = DocumentViews(m_pDocument);
  CHALVView* active = StepView();
  CHALVView* target = nullptr;
  if (views.size() == 1) {
    if (number == 1) target = views.front();
  } else {
    // The active view already has the number, so success is reported without activating it again.
    if (active && active->windowNumber == number) return 1;
    for (CHALVView* v : views) {
      if (v != active && v->windowNumber == number) {
        target = v;
        break;
      }
    }
  }
  if (!target) return 0;
  Activate(*target);
  target->SyncProjectionCombo();
  return 1;
}

namespace {

bool CloseView(CHALVView& view) {
  CHALVApp* app = HalvApp();
  return app && app->m_pDocTemplate && app->m_pDocTemplate->CloseViewWindow(&view);
}

}  // namespace

int CHALVZoom::CloseViewByNumber(int number) {
  const std::vector<CHALVView*> views = DocumentViews(m_pDocument);
  // The number is tested first, so a sole view is closed only for 1.
  if (views.size() == 1) return number == 1 && CloseView(*views.front()) ? 1 : 0;
  for (CHALVView* v : views) {
    // Returns at once, so neither the closed view nor the rest of the list is touched after the
    // close.
    if (v->windowNumber == number) return CloseView(*v) ? 1 : 0;
  }
  return 0;
}

CHALVView* CHALVZoom::StepView() const {
  if (!m_pDocument) return nullptr;
  if (CHALVView* v = m_pDocument->ActiveDrawingView()) return v;
  const std::vector<CHALVView*> views = DocumentViews(m_pDocument);
  if (CMainFrame* frame = MainFrame()) {
    CHALVView* active = frame->GetActiveChildView();
    // The frame's active view may show another document, so it is accepted only if it is in this
    // document's list.
    if (active && std::find(views.begin(), views.end(), active) != views.end()) return active;
  }
  return views.empty() ? nullptr : views.front();
}
