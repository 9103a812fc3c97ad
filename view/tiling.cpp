// The program's tiling, the stored and default window layouts and the user
// tile files.

#include "view/tiling.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/halvapp.h"
#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "platform/system/paths.h"
#include "platform/system/stringtable.h"
#include "view/draw/displaygrid.h"
#include "view/halvview.h"
#include "view/hiddenentities.h"
#include "view/viewlayout.h"
#include "view/zoom.h"

namespace {

constexpr char kUserTile2D[] = "UserDefinedHalvorineTile(2D).HTL";
constexpr char kUserTile3D[] = "UserDefinedHalvorineTile(3D).HTL";
constexpr double kTileMainXAngle = 0.26179938779915;      // 15 degrees
constexpr double kTileMainYAngle = -0.3490658503988667;  // -20 degrees
constexpr double kQuarterTurn = 1.5707963267949;
constexpr double kTileSideZoom = 0.15;
constexpr std::int32_t kPerspective = 0;
constexpr std::int32_t kParallel = 1;
constexpr std::int32_t kTwoDimProjectionIndex = 2;
// Eye distance of a tiled view, in drawing units.
constexpr double kTileEyeDistance = -1000.0;
constexpr int kGridErase = -1;
constexpr int kGridDraw = 1;

// Exact only for v of zero or more: 999 gives 333, 1000 gives 333 + 1 = 334, 0 gives 0.
std::int32_t ThirdRoundedUp(std::int32_t v) { return v / 3 + (v % 3 != 0 ? 1 : 0); }

std::string ViewName(const CHALVDoc& doc, const std::string& label) { return doc.GetTitle() + " : " + label; }

// Erases a shown display grid for the scope and draws it again after.
class GridHiddenScope {
 public:
  // The erase runs before the flag is cleared and before the caller changes a view, so the grid is
  // taken away with the views still as they were. Open the scope ahead of any change to the
  // viewing parameters. While it lasts, m_bShowGrid reads false.
  explicit GridHiddenScope(CHALVDoc& doc) : doc_(doc), shown_(doc.m_bShowGrid) {
    if (!shown_) return;
    DrawGridInAllViews(&doc_, kGridErase);
    doc_.m_bShowGrid = false;
  }
  // Runs on early returns too. The state noted at the start decides, so a grid that was off stays
  // off; the flag is set again before the drawing, which then uses the views' new parameters.
  ~GridHiddenScope() {
    if (!shown_) return;
    doc_.m_bShowGrid = true;
    DrawGridInAllViews(&doc_, kGridDraw);
  }
  GridHiddenScope(const GridHiddenScope&) = delete;
  GridHiddenScope& operator=(const GridHiddenScope&) = delete;

 private:
  CHALVDoc& doc_;
  bool shown_;
};

// The view's bars as the setting says.
void SetScrollBars(CHALVView& view, bool shown) {
  // OnToggleScrollBars flips the state, so it may be called only when the state differs from the
  // wanted one; calling it for bars already right would switch them the wrong way.
  if ((view.scrollBarsShown != 0) != shown) view.OnToggleScrollBars();
}

// Puts the view into the slot: name, window, viewing parameters.
void SetUpSlotView(DrawingWindowHost& host, CHALVView& view, const TileSlot& slot, std::int32_t number) {
  CHALVDoc& doc = host.Document();
  view.NoteViewChanged(0);
  // A view a client named keeps its name.
  if (!doc.IsNamedView(view.windowNumber)) view.viewName = TileLabel(slot);
  host.SetTitle(view, ViewName(doc, view.viewName));
  host.Move(view, slot.rect);
  // A reference into the view: the new projection, angles, zoom and eye point take hold only with
  // BuildViewTransform below, so all of them must be set before that call.
  ViewParameters& v = view.currentView;
  v.viewProj = slot.viewProj;
  v.viewXAngle = slot.angles[0];
  v.viewYAngle = slot.angles[1];
  v.viewZAngle = slot.angles[2];
  v.viewZoom = slot.zoom;
  v.viewPRP[0] = 0.0;
  v.viewPRP[1] = 0.0;
  // The eye distance scales with the drawing unit: a unit of 2.0 puts the eye at -2000.0.
  v.viewPRP[2] = kTileEyeDistance * doc.m_dDrawingUnit;
  view.BuildViewTransform();
  // The number is the index of the slot. ApplyDefaultWindowLayout later finds the view's rectangle
  // by it.
  view.viewNumber = number;
  view.UpdateScrollSizes(0);
  view.Invalidate(true);
}

// Null for a null document or when there is no main frame window. The overloads without a host
// then do nothing or return 0.
std::unique_ptr<DrawingWindowHost> FrameHost(CHALVDoc* doc) { return doc ? MakeFrameWindowHost(*doc) : nullptr; }

}  // namespace

// For a client of 1000 x 700, c is 334 and r is 234: main covers 334 to 1002 across and 0 to 700
// down, and side ends at 702. The order of the entries matters, as the index becomes the view's
// number and slot 0 goes to the active view.
std::array<TileSlot, kTileSlotCount> TileSlots(std::int32_t width, std::int32_t height) {
  const std::int32_t c = ThirdRoundedUp(width), r = ThirdRoundedUp(height);
  // Whole thirds: the main view is two columns wide and the side view one
  // row high, so that every view of a tiling has the same proportions; with
  // a remainder they reach up to 2 pixels past the client's edges.
  return {{
      {{c, 0, 3 * c, height}, kPerspective, {kTileMainXAngle, kTileMainYAngle, 0.0}, 1.0, 60078, "main"},
      {{0, 0, c, r}, kParallel, {0.0, 0.0, 0.0}, kTileSideZoom, 60079, "front"},
      {{0, r, c, 2 * r}, kParallel, {kQuarterTurn, 0.0, 0.0}, kTileSideZoom, 60080, "top"},
      {{0, 2 * r, c, 3 * r}, kParallel, {0.0, -kQuarterTurn, 0.0}, kTileSideZoom, 60081, "side"},
  }};
}

std::string TileLabel(const TileSlot& slot) { return platform::ResString(slot.labelString, slot.label); }

std::string UserTileFile(const CHALVDoc& doc, const std::string& folder) {
  return folder + platform::kPathSeparator + (doc.m_n2DDrawing ? kUserTile2D : kUserTile3D);
}

std::string UserTileFolder() {
  // The application's folder wins when it is set; with no application or an empty folder name the
  // platform's answer is used.
  const CHALVApp* app = HalvApp();
  return app && !app->m_strProgramFolder.empty() ? app->m_strProgramFolder : platform::ProgramFolder();
}

// ---- CHALVZoom ----------------------------------------------------------------------------

void CHALVZoom::TileViews() {
  if (auto host = FrameHost(m_pDocument)) TileViews(*host);
}

void CHALVZoom::TileViews(DrawingWindowHost& host) {
  if (host.EditingInPlace()) return;
  // The active view becomes the main one: it is the window kept in a 2-D drawing and takes slot 0
  // in a 3-D one.
  CHALVView* main = host.ActiveView();
  if (!main) return;
  CHALVDoc& doc = host.Document();
  const CHALVApp* app = HalvApp();
  // The first window of a drawing being opened is set up only once the
  // drawing is read; tiled before, it starts from the first values here and
  // counts as set up, so that the set-up keeps what the tiling and the
  // reader's fit give it.
  for (CHALVView* view : host.Views())
    if (!view->viewInitialised) view->InitialiseViewParameters();
  {
    // This block closes before the centring and the fit at the end. Its scopes end in reverse
    // order, so the grid comes back last, drawn with the transforms the tiling has built.
    GridHiddenScope grid(doc);
    // Without an application object the bars are shown, while the rulers below are then off.
    const bool scrollBars = !app || app->m_nShowScrollBar != 0;
    for (CHALVView* view : host.Views()) SetScrollBars(*view, scrollBars);
    HiddenEntitiesScope hidden(&doc);
    const std::string mainLabel = platform::ResString(60078, "main");
    if (doc.m_n2DDrawing) {
      main->rulersShown = app && app->m_nRulerShow ? 1 : 0;
      host.ShowRulers(*main, main->rulersShown != 0);
      // Only the projection and the angles are reset for the flat view; its zoom and eye point are
      // left for the centring and the fit.
      ViewParameters& v = main->currentView;
      v.viewProj = kParallel;
      v.viewXAngle = v.viewYAngle = v.viewZAngle = 0.0;
      main->projectionIndex = kTwoDimProjectionIndex;
      main->BuildViewTransform();
      main->viewName = mainLabel;
      host.SetTitle(*main, ViewName(doc, mainLabel));
      main->UpdateScrollSizes(0);
      // Views() hands back its own vector, so closing windows inside the loop does not disturb the
      // iteration.
      for (CHALVView* view : host.Views())
        if (view != main) host.DestroyWindow(*view);
      host.Show(*main, kWindowMaximized);
    } else {
      const platform::IntRect client = host.MdiClient();
      const std::array<TileSlot, kTileSlotCount> slots = TileSlots(client.Width(), client.Height());
      // The main view comes first and the others follow in the host's order, so position i in this
      // list is slot i.
      std::vector<CHALVView*> ordered{main};
      // Every window is brought to the normal state before any is moved, since the slots are
      // places of normal windows.
      for (CHALVView* view : host.Views()) {
        host.ShowRulers(*view, false);
        host.Show(*view, kWindowNormal);
        if (view != main) ordered.push_back(view);
      }
      // With six views, 0 to 3 take the slots and 4 and 5 are closed. With two views, this loop
      // fills slots 0 and 1 and the next one makes windows for 2 and 3.
      for (std::size_t i = 0; i < ordered.size(); ++i) {
        if (i >= kTileSlotCount) {
          host.DestroyWindow(*ordered[i]);
          continue;
        }
        SetUpSlotView(host, *ordered[i], slots[i], static_cast<std::int32_t>(i));
      }
      // Missing slots get new windows named after their labels.
      for (std::size_t i = std::min(ordered.size(), kTileSlotCount); i < kTileSlotCount; ++i) {
        // The document's default view name is lent to the new window for one call. It is put back
        // before the result is tested, so a failed creation leaves it unchanged too.
        const std::string saved = doc.m_strDefaultViewName;
        doc.m_strDefaultViewName = TileLabel(slots[i]);
        CHALVView* made = host.CreateWindow();
        doc.m_strDefaultViewName = saved;
        // After one failure no further windows are tried; the tiling goes on with those it has.
        if (!made) break;
        SetScrollBars(*made, scrollBars);
        SetUpSlotView(host, *made, slots[i], static_cast<std::int32_t>(i));
      }
      // Comes after the creation loop, so that main ends up active whatever windows were made
      // above.
      host.Activate(*main);
    }
  }
  main->CentreOriginInViews();
  FitToAllWindows(1);
  // The first switch is passed through as it stands and the second is cleared. With no stored
  // layout, ApplyStoredWindowLayout returns 0 until the switch is set again.
  SetLayoutSwitches(doc, KeepsWindowLayout(doc), false);
}

int CHALVZoom::ApplyUserTile() {
  auto host = FrameHost(m_pDocument);
  return host ? ApplyUserTile(*host) : 0;
}

int CHALVZoom::ApplyUserTile(DrawingWindowHost& host) {
  if (host.EditingInPlace()) return 0;
  CHALVDoc& doc = host.Document();
  const std::string path = UserTileFile(doc, UserTileFolder());
  if (!platform::FileExists(path)) return 0;
  {
    GridHiddenScope grid(doc);
    HiddenEntitiesScope hidden(&doc);
    // A file that holds no layout is no tile: the program tiles instead.
    const LayoutFileResult read = LoadLayoutFile(host, path);
    // Both scopes are undone on this return and the layout switches are not touched. A file cut
    // short goes on as a success, because the windows have already taken what could be read.
    if (read == LayoutFileResult::kCannotOpen || read == LayoutFileResult::kNotLayout) return 0;
    SetLayoutSwitches(doc, KeepsWindowLayout(doc), true);
  }
  // The active view is asked for only now, since loading can make, close and activate windows; a
  // pointer taken earlier could be stale.
  if (CHALVView* active = host.ActiveView()) active->CentreOriginInViews();
  RegenerateAll();
  return 1;
}

int CHALVZoom::SetAsUserTile() {
  auto host = FrameHost(m_pDocument);
  return host ? SetAsUserTile(*host) : 0;
}

int CHALVZoom::SetAsUserTile(DrawingWindowHost& host) {
  if (host.EditingInPlace()) return 0;
  CHALVDoc& doc = host.Document();
  // The old switches are noted first, because a failed save must put them back.
  const bool keeps = KeepsWindowLayout(doc), stored = HasStoredLayout(doc);
  SetLayoutSwitches(doc, true, true);
  if (!SaveLayoutFile(host, UserTileFile(doc, UserTileFolder()))) {
    SetLayoutSwitches(doc, keeps, stored);
    return 0;
  }
  // The fractions go into the views only after the file is written. The active window's show state
  // stands for all: if it is maximised, each view is marked maximised.
  ViewWindowLayout windows;
  CollectWindows(host, windows);
  TakeLayoutFractions(windows, windows.active);
  return 1;
}

void CHALVZoom::RestoreDefaultTile() {
  if (auto host = FrameHost(m_pDocument)) RestoreDefaultTile(*host);
}

void CHALVZoom::RestoreDefaultTile(DrawingWindowHost& host) {
  if (host.EditingInPlace()) return;
  CHALVDoc& doc = host.Document();
  const std::string path = UserTileFile(doc, UserTileFolder());
  if (platform::FileExists(path)) std::remove(path.c_str());
  // TileViews passes the first switch through, so it stays off during the tiling and is turned on
  // only by the last call, which also leaves the stored layout off.
  SetLayoutSwitches(doc, false, HasStoredLayout(doc));
  TileViews(host);
  SetLayoutSwitches(doc, true, false);
}

int CHALVZoom::ApplyStoredWindowLayout() {
  auto host = FrameHost(m_pDocument);
  return host ? ApplyStoredWindowLayout(*host) : 0;
}

int CHALVZoom::ApplyStoredWindowLayout(DrawingWindowHost& host) {
  if (host.EditingInPlace() || !HasStoredLayout(host.Document()) || !host.ActiveView()) return 0;
  const std::vector<CHALVView*> views = host.Views();
  // All windows are restored before the client is measured, so that the fractions are applied to
  // the client area as it is with normal windows.
  for (CHALVView* view : views) host.Show(*view, kWindowNormal);
  const platform::IntRect client = host.MdiClient();
  const double w = client.Width(), h = client.Height();
  for (CHALVView* view : views) {
    // The third fraction also carries the show state, as TakeLayoutFractions writes it: negative
    // for maximised, exactly 0 for minimised, otherwise the width.
    const double* f = view->layoutFraction;
    if (f[2] < 0.0) {
      host.Show(*view, kWindowMaximized);
    } else if (f[2] == 0.0) {
      host.Show(*view, kWindowMinimized);
    } else {
      // In a client of 1000 x 800, the fractions 0.25, 0.5, 0.5, 0.25 give left 250, top 400,
      // right 750 and bottom 600. Each product is cut to a whole pixel by itself.
      const auto left = static_cast<std::int32_t>(w * f[0]), top = static_cast<std::int32_t>(h * f[1]);
      host.Move(*view, {left, top, left + static_cast<std::int32_t>(w * f[2]), top + static_cast<std::int32_t>(h * f[3])});
      view->Invalidate(true);
    }
    view->UpdateScrollSizes(0);
    view->RepaintRulers();
  }
  return 1;
}

void CHALVZoom::ApplyDefaultWindowLayout() {
  if (auto host = FrameHost(m_pDocument)) ApplyDefaultWindowLayout(*host);
}

void CHALVZoom::ApplyDefaultWindowLayout(DrawingWindowHost& host) {
  CHALVView* active = host.ActiveView();
  if (host.Document().m_n2DDrawing || host.EditingInPlace() || !active) return;
  host.Show(*active, kWindowNormal);
  const platform::IntRect client = host.MdiClient();
  const std::array<TileSlot, kTileSlotCount> slots = TileSlots(client.Width(), client.Height());
  for (CHALVView* view : host.Views()) {
    // The views keep their viewing parameters and only move. One whose number is outside 0 to 3
    // has no slot and stays where it is.
    if (view->viewNumber >= 0 && view->viewNumber < static_cast<std::int32_t>(kTileSlotCount))
      host.Move(*view, slots[static_cast<std::size_t>(view->viewNumber)].rect);
    if (view->scrollBarsShown) view->Invalidate(true);
    view->RepaintRulers();
  }
}

void CHALVZoom::BringViewsToFront() {
  if (auto host = FrameHost(m_pDocument)) BringViewsToFront(*host);
}

void CHALVZoom::BringViewsToFront(DrawingWindowHost& host) {
  CHALVView* active = host.ActiveView();
  // A maximised active window covers the others, so changing their order would show nothing.
  if (!active || host.ShowState(*active) == kWindowMaximized) return;
  bool others = false;
  for (CHALVView* view : host.Views()) {
    if (view == active) continue;
    host.BringToTop(*view);
    others = true;
  }
  // Raising the others put them above the active window, so it is raised again last. With a single
  // window nothing is raised at all.
  if (others) host.BringToTop(*active);
}
