// Working planes and the 2-D/3-D switch: the drawing is turned so that a
// plane becomes X-Y (and back), and a switch of the drawing's mode keeps the
// window layout of the mode it leaves and restores the one it enters.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "app/waitcursorscope.h"
#include "core/curves.h"
#include "core/pointbuffer.h"
#include "core/scopedvalue.h"
#include "core/vecmath.h"
#include "document/halvdoc.h"
#include "frame/bars/coordbar.h"
#include "frame/mainframe.h"
#include "platform/system/paths.h"
#include "view/halvview.h"
#include "view/hiddenentities.h"
#include "view/viewoptionprompt.h"
#include "view/zoom.h"

namespace {

// The perspective the active view takes when a working plane is laid.
constexpr double kPlaneViewXAngle = 0.2617993877991494;   // 15 degrees
constexpr double kPlaneViewYAngle = -0.3490658503988659;  // -20 degrees
// The line type of an arrow drawn along an arc.
constexpr std::int32_t kArcArrowLineType = 3;
// "2dWorkingPlane": the planes a 2-D drawing may lie in.
constexpr std::int32_t kPlaneXY = 0;
constexpr std::int32_t kPlaneZY = 1;
constexpr std::int32_t kPlaneXZ = 2;
constexpr std::int32_t kLayoutNone = 0;
constexpr std::int32_t kLayoutTwoD = 2;
constexpr std::int32_t kLayoutThreeD = 3;

enum class Direction { kToPlane, kFromPlane };

// The plane's rotation, origin and in-plane angle composed into one affine
// matrix, the way the points go: to the plane they are moved by -origin,
// rotated onto X-Y and turned by the angle; from it the reverse.
class PlaneTransform {
 public:
  PlaneTransform(const PlaneRotation& rotation, const PointRecord& origin, double angle, Direction direction)
      : rotation_(rotation), angle_(angle), direction_(direction) {
    // The images of the origin and of the three unit vectors.
    PointRecord images[4] = {};
    const PointRecord shift = direction == Direction::kToPlane ? PointRecord{-origin.x, -origin.y, -origin.z, 0.0, 0}
                                                               : PointRecord{origin.x, origin.y, origin.z, 0.0, 0};
    images[1] = PointRecord{1.0, 0.0, 0.0, 0.0, 0};
    images[2] = PointRecord{0.0, 1.0, 0.0, 0.0, 0};
    images[3] = PointRecord{0.0, 0.0, 1.0, 0.0, 0};
    for (PointRecord& image : images) Linear(image);
    for (int row = 0; row < 3; ++row) {
      const double at0 = Coordinate(images[0], row);
      for (int column = 0; column < 3; ++column) matrix_[4 * row + column] = Coordinate(images[column + 1], row) - at0;
      // The translation: the linear part applied to the shift before it (to
      // the plane) or the shift after it (from the plane).
      matrix_[4 * row + 3] = direction == Direction::kToPlane
                                 ? matrix_[4 * row] * shift.x + matrix_[4 * row + 1] * shift.y + matrix_[4 * row + 2] * shift.z
                                 : Coordinate(shift, row);
    }
    matrix_[12] = matrix_[13] = matrix_[14] = 0.0;
    matrix_[15] = 1.0;
  }

  // A direction (no origin) the way the points go.
  void MapVector(double v[3]) const {
    PointRecord p{v[0], v[1], v[2], 0.0, 0};
    Linear(p);
    v[0] = p.x, v[1] = p.y, v[2] = p.z;
  }
  void MapPoints(PointRecord* points, int count) const { TransformPoints(matrix_, points, points, count); }

 private:
  static double Coordinate(const PointRecord& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }
  // The rotation and the turn in the plane, in the direction's order.
  void Linear(PointRecord& p) const {
    if (direction_ == Direction::kToPlane) {
      RotatePointToPlane(&p, rotation_);
      RotatePoints2DAboutOrigin(&p, 1, angle_);
    } else {
      RotatePoints2DAboutOrigin(&p, 1, angle_);
      RotatePointFromPlane(&p, rotation_);
    }
  }

  PlaneRotation rotation_;
  double angle_;
  Direction direction_;
  Matrix4 matrix_{};
};

// How many of the entity's points define its arc (0: no arc).
int ArcPointCount(const EntityRecord& r) {
  switch (r.entityType) {
    case kEntCircleArc: return r.pointCount;
    case kEntDimFirst: return 3;
    case kEntArrow: return r.lineType == kArcArrowLineType ? r.pointCount - 2 : 0;
    default: return 0;
  }
}

// The axis the arc of the definition turns about as its expansion runs (its
// sense): the expansion runs counter-clockwise about its plane's +Z. False
// when the definition makes no arc.
bool ArcTurn(const PointRecord* definition, int count, double turn[3]) {
  if (count < 2 || count > 4) return false;
  PointRecord completed[4];
  std::copy(definition, definition + count, completed);
  int n = count;
  PlaneRotation rotation{};
  if (!CompleteArcDefinition(completed, n, rotation)) return false;
  turn[0] = 0.0;
  turn[1] = 0.0;
  turn[2] = 1.0;
  RotateXYZFromPlane(&turn[0], &turn[1], &turn[2], rotation);
  return true;
}

// Exchanges the start and the end of an arc definition (centre, start, end
// direction) so that it runs the other way over the same points. The end is
// only a direction and may lie anywhere on its ray: the new start is put on
// the circle, so that the radius stays. An angular dimension's points are
// where its lines were picked and are only exchanged.
void ReverseArc(PointRecord* definition, bool keepRadius) {
  const PointRecord& centre = definition[0];
  const PointRecord start = definition[1];
  PointRecord& end = definition[2];
  const double radius = std::hypot(start.x - centre.x, start.y - centre.y, start.z - centre.z);
  const double reach = std::hypot(end.x - centre.x, end.y - centre.y, end.z - centre.z);
  if (keepRadius && reach > 0.0) {
    const double k = radius / reach;
    end.x = centre.x + (end.x - centre.x) * k;
    end.y = centre.y + (end.y - centre.y) * k;
    end.z = centre.z + (end.z - centre.z) * k;
  }
  std::swap(definition[1], definition[2]);
}

// Transforms every entity but grid headers; each arc keeps its sense: when
// the transformed definition would turn against the transformed arc, its
// start and end are exchanged. 0 when the buffers cannot be had.
int TransformDrawing(CHALVDoc& doc, const PlaneTransform& t) {
  PointWorkBuffer points(PointWorkBuffer::Fill::kZeroed);
  if (!points.IsValid()) return 0;
  const std::int32_t total = doc.GetEntityCount();
  for (std::int32_t e = 0; e < total; ++e) {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    if (r.entityType == kEntGridHeader || r.firstPoint < 0) continue;
    std::int32_t count = 0;
    doc.GetEntityPoints(e, points.data(), count, PointWorkBuffer::kCapacity);
    const int arcPoints = std::min<int>(ArcPointCount(r), count);
    double before[3] = {0.0, 0.0, 0.0};
    const bool isArc = arcPoints > 0 && ArcTurn(points.data(), arcPoints, before);
    t.MapPoints(points.data(), count);
    if (isArc) {
      double after[3];
      t.MapVector(before);
      if (arcPoints >= 3 && ArcTurn(points.data(), arcPoints, after) &&
          before[0] * after[0] + before[1] * after[1] + before[2] * after[2] < 0.0)
        ReverseArc(points.data(), r.entityType != kEntDimFirst);
    }
    doc.PutPoints(points.data(), count, r.firstPoint, 1);
    doc.UpdateEntityExtents(e, 1);
  }
  return 1;
}

// Puts the drawing's modified flag back for its lifetime's end.
class ModifiedFlagKeeper {
 public:
  explicit ModifiedFlagKeeper(CHALVDoc& doc) : doc_(doc), modified_(doc.IsModified()) {}
  ~ModifiedFlagKeeper() { doc_.SetModifiedFlag(modified_); }
  ModifiedFlagKeeper(const ModifiedFlagKeeper&) = delete;
  ModifiedFlagKeeper& operator=(const ModifiedFlagKeeper&) = delete;

 private:
  CHALVDoc& doc_;
  bool modified_;
};

// Every view's cursor feedback off for the scope, then on.
class FeedbackOff {
 public:
  explicit FeedbackOff(const std::vector<CHALVView*>& views) : views_(views) {
    for (CHALVView* v : views_) v->cursorFeedback = 0;
  }
  ~FeedbackOff() {
    for (CHALVView* v : views_) v->cursorFeedback = 1;
  }
  FeedbackOff(const FeedbackOff&) = delete;
  FeedbackOff& operator=(const FeedbackOff&) = delete;

 private:
  std::vector<CHALVView*> views_;
};

// The in-plane angle: the direction from the first to the second point
// once both are turned onto the plane.
double InPlaneAngle(const PointRecord& first, const PointRecord& second, const PlaneRotation& rotation) {
  PointRecord p[2] = {first, second};
  RotatePointsToPlane(p, 2, rotation, 1, 0.0);
  return VectorAngle(p[1].x - p[0].x, p[1].y - p[0].y, nullptr);
}

// The three plane points of a "2dWorkingPlane" value about the drawing
// origin; false for a value without a plane.
bool TwoDimPlanePoints(std::int32_t value, const double* origin, PointRecord out[3]) {
  const PointRecord p{origin[0], origin[1], origin[2], 0.0, 0};
  auto at = [&](double dx, double dy, double dz) { return PointRecord{p.x + dx, p.y + dy, p.z + dz, 0.0, 0}; };
  switch (value) {
    case kPlaneZY: out[0] = p, out[1] = at(0, 0, 1), out[2] = at(0, 1, 0); return true;
    case kPlaneXZ: out[0] = p, out[1] = at(1, 0, 0), out[2] = at(0, 0, 1); return true;
    default: return false;
  }
}

void DeleteFileIfThere(const std::string& path) {
  if (!path.empty() && platform::FileExists(path)) std::remove(path.c_str());
}

bool InPlace(const CHALVDoc& doc) { return doc.m_pServerItem != nullptr; }

}  // namespace

// ---- Working planes ---------------------------------------------------------------------

int CHALVZoom::TransformDrawingToPlane(const PlaneRotation& rotation, const PointRecord& origin, double angle) {
  return TransformDrawing(*m_pDocument, PlaneTransform{rotation, origin, angle, Direction::kToPlane});
}

int CHALVZoom::TransformDrawingFromPlane(const PlaneRotation& rotation, const PointRecord& origin, double angle) {
  return TransformDrawing(*m_pDocument, PlaneTransform{rotation, origin, angle, Direction::kFromPlane});
}

int CHALVZoom::SetWorkingPlane(const PointRecord* points, int count) {
  if (!m_pDocument || !points || count < 3) return 0;
  CHALVDoc& doc = *m_pDocument;
  double nx = 0.0, ny = 0.0, nz = 0.0;
  if (!PolygonNormal(points, 3, &nx, &ny, &nz, 0)) return 0;
  const ModifiedFlagKeeper modified(doc);
  PlaneRotation rotation{};
  PlaneRotationFromNormal(nx, ny, nz, &rotation, 0);
  if (count >= 4) {
    PointRecord first = points[0];
    PointRecord fourth = points[3];
    RotatePointToPlane(&first, rotation);
    RotatePointToPlane(&fourth, rotation);
    if (fourth.z > first.z) PlaneRotationFromNormal(-nx, -ny, -nz, &rotation, 0);
  }
  const double angle = InPlaneAngle(points[0], points[1], rotation);
  CHALVDoc::WorkingPlaneState& plane = doc.m_workingPlane;
  if (plane.set && !TransformDrawingFromPlane(plane.rotation, plane.origin, plane.angle)) return 0;
  plane.set = false;
  if (!TransformDrawingToPlane(rotation, points[0], -angle)) return 0;
  if (CHALVView* active = StepView()) {
    active->currentView.viewProj = 0;
    active->currentView.viewXAngle = kPlaneViewXAngle;
    active->currentView.viewYAngle = kPlaneViewYAngle;
    active->currentView.viewZAngle = 0.0;
  }
  {
    const std::vector<CHALVView*> views = DocumentViews(m_pDocument);
    const FeedbackOff feedback(views);
    const AnimatedWaitCursorScope wait(HalvApp());
    for (CHALVView* v : views) {
      v->SaveViewSnapshot();
      v->SyncProjectionCombo();
      v->BuildViewTransform();
      v->RedrawView();
    }
  }
  plane.rotation = rotation;
  plane.angle = angle;
  plane.origin = points[0];
  plane.set = true;
  return 1;
}

void CHALVZoom::ResetWorkingPlane() {
  if (!m_pDocument || !m_pDocument->m_workingPlane.set) return;
  CHALVDoc& doc = *m_pDocument;
  const ModifiedFlagKeeper modified(doc);
  CHALVDoc::WorkingPlaneState& plane = doc.m_workingPlane;
  if (!TransformDrawingFromPlane(plane.rotation, plane.origin, plane.angle)) return;
  {
    const std::vector<CHALVView*> views = DocumentViews(m_pDocument);
    const FeedbackOff feedback(views);
    const AnimatedWaitCursorScope wait(HalvApp());
    for (CHALVView* v : views) v->RestoreViewSnapshot();
  }
  plane.set = false;
}

namespace {

// Lays the "2dWorkingPlane" plane through the drawing (undoing a set one
// first); -1 when the value has no plane, 0 for X-Y (nothing laid), 1 laid.
int LayTwoDimPlane(CHALVZoom& zoom, CHALVDoc& doc, std::int32_t value) {
  PointRecord p[3];
  if (!TwoDimPlanePoints(value, doc.GetOrigin(), p)) return -1;
  PlaneRotation rotation{};
  if (!PolygonPlaneRotation(p, 3, &rotation, 1)) return -1;
  const ModifiedFlagKeeper modified(doc);
  const double angle = InPlaneAngle(p[0], p[1], rotation);
  CHALVDoc::WorkingPlaneState& plane = doc.m_workingPlane;
  if (plane.set && !zoom.TransformDrawingFromPlane(plane.rotation, plane.origin, plane.angle)) return -1;
  plane.set = false;
  if (!zoom.TransformDrawingToPlane(rotation, p[0], -angle)) return -1;
  plane.rotation = rotation;
  plane.angle = angle;
  plane.origin = p[0];
  plane.set = true;
  return 1;
}

void RelayoutCoordinateBar() {
  const CHALVApp* app = HalvApp();
  if (app && app->m_pMainWnd && app->m_pMainWnd->m_pCoordBar) app->m_pMainWnd->m_pCoordBar->LayoutControls();
}

// Undoes a set working plane; false when the transform could not run.
bool UndoWorkingPlane(CHALVZoom& zoom, CHALVDoc& doc) {
  CHALVDoc::WorkingPlaneState& plane = doc.m_workingPlane;
  if (plane.set && !zoom.TransformDrawingFromPlane(plane.rotation, plane.origin, plane.angle)) return false;
  plane.set = false;
  return true;
}

}  // namespace

void CHALVZoom::ApplyTwoDimWorkingPlane() {
  CHALVApp* app = HalvApp();
  if (!m_pDocument || !app || !m_pDocument->m_n2DDrawing) return;
  CHALVDoc& doc = *m_pDocument;
  const std::int32_t value = app->m_n2dWorkingPlane;
  if (value != kPlaneZY && value != kPlaneXZ) {
    {
      const ModifiedFlagKeeper modified(doc);
      if (!UndoWorkingPlane(*this, doc)) return;
    }
    for (CHALVView* v : DocumentViews(m_pDocument)) v->RedrawView();
  } else {
    if (LayTwoDimPlane(*this, doc, value) != 1) return;
    const AnimatedWaitCursorScope wait(app);
    for (CHALVView* v : DocumentViews(m_pDocument)) v->RedrawView();
  }
  RelayoutCoordinateBar();
}

// ---- The 2-D/3-D switch --------------------------------------------------------------------

int CHALVZoom::EnterTwoDimMode(int x, ModeSwitchWindows& windows) {
  CHALVApp* app = HalvApp();
  if (!m_pDocument || !app) return -1;
  CHALVDoc& doc = *m_pDocument;
  if (app->m_n2dWorkingPlane != kPlaneXY && LayTwoDimPlane(*this, doc, app->m_n2dWorkingPlane) != 1) return -1;

  app->m_n2DSelectCopy2 = app->m_n2DSelect;
  std::string written;
  if (app->m_n2DMode == 0) {
    const ScopedValue<std::int32_t> threeD(doc.m_n2DDrawing, 0);
    written = windows.SaveLayoutToTemporaryFile(doc);
  }
  bool restored = false;
  {
    const HiddenEntitiesScope hold(&doc);
    const CHALVDoc::ModeLayoutState& kept = doc.m_modeLayout;
    if (kept.kind == kLayoutTwoD && kept.plane == app->m_n2dWorkingPlane && platform::FileExists(kept.file))
      restored = windows.RestoreLayout(doc, kept.file);
    if (!restored && !InPlace(doc)) {
      doc.m_bKeepsWindowLayout = false;
      if (ApplyUserTile() == 0) TileViews();
      doc.m_bKeepsWindowLayout = true;
      if (x == 0 && !doc.m_bHasStoredLayout) windows.MaximiseActiveWindow();
    }
    app->m_n2DSelect = 1;
    app->m_n2DSelectCopy1 = 1;
    if (CHALVView* active = StepView()) active->cursorPlaneLevel = 0.0;
  }
  doc.m_bFullRepaintPending = true;
  if (!InPlace(doc) && app->m_nRulerShow) {
    windows.ShowRulers(doc, true);
    RefreshAllRulers();
  }
  DeleteFileIfThere(doc.m_modeLayout.file);
  doc.m_modeLayout = written.empty() ? CHALVDoc::ModeLayoutState{kLayoutNone, -1, {}}
                                     : CHALVDoc::ModeLayoutState{kLayoutThreeD, -1, written};
  return restored ? 1 : 0;
}

int CHALVZoom::EnterThreeDimMode(ModeSwitchWindows& windows) {
  CHALVApp* app = HalvApp();
  if (!m_pDocument || !app) return 0;
  CHALVDoc& doc = *m_pDocument;
  std::string written;
  if (app->m_n2DMode != 0) {
    const ScopedValue<std::int32_t> twoD(doc.m_n2DDrawing, 1);
    written = windows.SaveLayoutToTemporaryFile(doc);
  }
  const std::int32_t planeLeft = app->m_n2dWorkingPlane;
  doc.m_n2DDrawing = 0;
  if (planeLeft != kPlaneXY) {
    const ModifiedFlagKeeper modified(doc);
    UndoWorkingPlane(*this, doc);
  }
  bool restored = false;
  {
    const HiddenEntitiesScope hold(&doc);
    if (!InPlace(doc)) windows.ShowRulers(doc, false);
    const CHALVDoc::ModeLayoutState& kept = doc.m_modeLayout;
    if (kept.kind == kLayoutThreeD && platform::FileExists(kept.file)) {
      restored = windows.RestoreLayout(doc, kept.file);
      if (restored) windows.DispatchPendingMessages();
    }
    if (!restored && !InPlace(doc)) {
      doc.m_bKeepsWindowLayout = false;
      if (ApplyUserTile() == 0) TileViews();
      doc.m_bKeepsWindowLayout = true;
    }
    if (doc.m_bKeepsWindowLayout) windows.TakeLayoutFractionsFromWindows(doc);
    app->m_n2DSelect = app->m_n2DSelectCopy2;
    app->m_n2DSelectCopy1 = app->m_n2DSelectCopy2;
    doc.m_bFullRepaintPending = true;
  }
  DeleteFileIfThere(doc.m_modeLayout.file);
  doc.m_modeLayout = written.empty() ? CHALVDoc::ModeLayoutState{kLayoutNone, -1, {}}
                                     : CHALVDoc::ModeLayoutState{kLayoutTwoD, planeLeft, written};
  return restored ? 1 : 0;
}

int CHALVZoom::SwitchDrawingMode(int x, ModeSwitchWindows& windows) {
  // A message pumped during the switch must not start a second one.
  static bool switching = false;
  CHALVApp* app = HalvApp();
  if (switching || !m_pDocument || !app) return -1;
  const ScopedValue<bool> guard(switching, true);
  CHALVDoc& doc = *m_pDocument;
  const std::int32_t wasTwoD = doc.m_n2DDrawing;
  const bool wasSwitched = doc.m_bModeSwitched;
  doc.m_n2DDrawing = wasTwoD ? 0 : 1;
  doc.m_bModeSwitched = true;
  const int r = doc.m_n2DDrawing ? EnterTwoDimMode(x, windows) : EnterThreeDimMode(windows);
  if (r == -1) {
    // Refused: the drawing stays in the mode it had.
    doc.m_n2DDrawing = wasTwoD;
    doc.m_bModeSwitched = wasSwitched;
    return -1;
  }
  const bool keeps = doc.m_bKeepsWindowLayout;
  const bool hasStored = doc.m_bHasStoredLayout;
  RelayoutCoordinateBar();
  WriteIniInt("Startup Settings", "StartAs2D", doc.m_n2DDrawing ? 1 : 0);
  {
    const HiddenEntitiesScope hold(&doc);
    windows.DispatchPendingMessages();
  }
  if (r == 1)
    RegenerateAll();
  else
    FitToAllWindows(1);
  doc.m_bKeepsWindowLayout = keeps;
  doc.m_bHasStoredLayout = hasStored;
  return r;
}
