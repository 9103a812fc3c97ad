// The coordinate bar's display of the cursor: absolute coordinates from the
// drawing origin, offsets from the last entered point, and the locks the
// user typed into the bar.

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "core/plane.h"
#include "document/halvdoc.h"
#include "frame/bars/coordbar.h"
#include "frame/mainframe.h"
#include "view/coorddisplay.h"
#include "view/halvview.h"

namespace {

constexpr double kDegreesPerRadian = 180.0 / 3.1415926535898;

// A 2-D drawing drawn on a side plane shows its depth axis in place of the
// hidden one: plane 1 exchanges x and z, plane 2 y and z.
void ExchangeWorkingPlaneAxes(const CoordinateDisplaySettings& settings, double v[3]) {
  if (!settings.twoD) return;
  if (settings.workingPlane == 1) std::swap(v[0], v[2]);
  else if (settings.workingPlane == 2) std::swap(v[1], v[2]);
}

// The direction in the drawing's plane, in degrees: x-y on plane 0 of a 2-D
// drawing, z-y on plane 1, x-z in every other case (after the exchange).
double PlaneAngleDegrees(const CoordinateDisplaySettings& settings, const double v[3]) {
  double radians = 0.0;
  if (settings.twoD && settings.workingPlane == 0) radians = VectorAngle(v[0], v[1], nullptr);
  else if (settings.twoD && settings.workingPlane == 1) radians = VectorAngle(v[2], v[1], nullptr);
  else radians = VectorAngle(v[0], v[2], nullptr);
  return radians * kDegreesPerRadian;
}

std::string Length(const CoordinateDisplaySettings& settings, double worldLength) {
  std::string out;
  FormatLength(worldLength / settings.unitScale, settings.lengthFormat, settings.lengthPrecision, settings.numbers,
               out);
  return out;
}

std::string Angle(const CoordinateDisplaySettings& settings, double degrees) {
  std::string out;
  FormatAngle(out, degrees, settings.angleFormat, settings.anglePrecision, settings.numbers);
  return out;
}

// The texts of a vector (already exchanged): its three coordinates, and its
// length and direction when asked (else both 0).
CoordinateTexts VectorTexts(const CoordinateDisplaySettings& settings, const double v[3], bool polar) {
  CoordinateTexts t;
  t.x = Length(settings, v[0]);
  t.y = Length(settings, v[1]);
  t.z = Length(settings, settings.zReversed ? -v[2] : v[2]);
  const double distance = polar ? std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) : 0.0;
  t.distance = Length(settings, distance);
  t.angle = Angle(settings, polar ? PlaneAngleDegrees(settings, v) : 0.0);
  return t;
}

CoordinateDisplaySettings DisplaySettings(const CHALVDoc* doc) {
  CoordinateDisplaySettings s;
  if (doc) {
    const double* origin = doc->GetOrigin();
    s.origin[0] = origin[0];
    s.origin[1] = origin[1];
    s.origin[2] = origin[2];
    if (doc->m_dDrawingUnit != 0.0) s.unitScale = doc->m_dDrawingUnit;
    s.twoD = doc->m_n2DDrawing != 0;
  }
  if (const CHALVApp* app = HalvApp()) {
    s.workingPlane = app->m_n2dWorkingPlane;
    s.zReversed = app->m_nCoordSystem == 1;
    s.lengthFormat = app->m_nCoordFormat;
    s.lengthPrecision = app->m_nCoordPrec;
    s.angleFormat = app->m_nAngleFormat;
    s.anglePrecision = app->m_nAnglePrec;
  }
  s.numbers = CurrentNumberSettings();
  return s;
}

// The display routines' process-wide re-entry guards: writing a field can
// send messages that come back here.
std::int32_t g_absoluteDisplayBusy = 0;
std::int32_t g_relativeDisplayBusy = 0;

class DisplayGuard {
 public:
  explicit DisplayGuard(std::int32_t& flag) : flag_(flag) { flag_ = 1; }
  ~DisplayGuard() { flag_ = 0; }
  DisplayGuard(const DisplayGuard&) = delete;
  DisplayGuard& operator=(const DisplayGuard&) = delete;

 private:
  std::int32_t& flag_;
};

struct FieldWrite {
  int field;  // CHVNewCoordBar::Field
  int lock;   // CHALVView::CoordLock
  const std::string* text;
};

// Writes the unlocked fields and selects the text of a focused one of them.
// A written field is painted with the loop's next paint: one paint for every
// write of a turn. Painting the bar at once here also painted everything
// else waiting for a paint in the main window (the view's whole image among
// it), at each of the several cursor moves a command step makes.
void WriteFields(CoordinateBarAccess& bar, const std::int32_t* locks, std::initializer_list<FieldWrite> writes) {
  for (const FieldWrite& w : writes)
    if (locks[w.lock] == 0) bar.SetFieldText(w.field, *w.text);
  const int focused = bar.FocusedField();
  for (const FieldWrite& w : writes)
    if (w.field == focused) bar.SelectFieldText(focused);
}

// The main frame's bar, looked up at each call.
class FrameCoordinateBar final : public CoordinateBarAccess {
 public:
  bool HasWindow() const override { return Bar() && Bar()->HasWindow(); }
  bool IsVisible() const override { return Bar() && Bar()->IsVisible(); }
  void SetFieldText(int field, const std::string& text) override {
    if (CHVNewCoordBar* bar = Bar()) bar->SetFieldText(field, text);
  }
  int FocusedField() const override { return Bar() ? Bar()->FocusedField() : -1; }
  void SelectFieldText(int field) override {
    if (CHVNewCoordBar* bar = Bar()) bar->SelectFieldText(field);
  }
  void ApplyLockedFields(double& x, double& y, double& z) override {
    if (CHVNewCoordBar* bar = Bar()) bar->ApplyLockedFields(x, y, z);
  }

 private:
  static CHVNewCoordBar* Bar() {
    const CMainFrame* frame = AppMainFrame();
    return frame ? frame->m_pCoordBar : nullptr;
  }
};

}  // namespace

CoordinateTexts AbsoluteCoordinateTexts(const CoordinateDisplaySettings& settings, const PointRecord& point,
                                        bool pointEntered) {
  double a[3] = {point.x - settings.origin[0], point.y - settings.origin[1], point.z - settings.origin[2]};
  ExchangeWorkingPlaneAxes(settings, a);
  return VectorTexts(settings, a, pointEntered);
}

CoordinateTexts RelativeCoordinateTexts(const CoordinateDisplaySettings& settings, const PointRecord& point,
                                        const PointRecord& last) {
  double p[3] = {point.x, point.y, point.z};
  double l[3] = {last.x, last.y, last.z};
  ExchangeWorkingPlaneAxes(settings, p);
  ExchangeWorkingPlaneAxes(settings, l);
  const double d[3] = {p[0] - l[0], p[1] - l[1], p[2] - l[2]};
  return VectorTexts(settings, d, true);
}

CoordinateBarAccess& MainFrameCoordinateBar() {
  static FrameCoordinateBar bar;
  return bar;
}

CoordinateBarAccess& CHALVView::CoordinateBar() const {
  return coordinateBar ? *coordinateBar : MainFrameCoordinateBar();
}

void CHALVView::UpdateCoordinateDisplay(CHALVDoc* document, PointRecord point) {
  CoordinateBarAccess& bar = CoordinateBar();
  if (g_absoluteDisplayBusy != 0 || !bar.HasWindow()) return;
  DisplayGuard guard(g_absoluteDisplayBusy);
  if (!bar.IsVisible()) return;
  const CoordinateTexts t =
      AbsoluteCoordinateTexts(DisplaySettings(document), point, document && document->m_nEnteredPoints > 0);
  using F = CHVNewCoordBar;
  WriteFields(bar, coordLocks,
              {{F::kFieldX, kLockX, &t.x},
               {F::kFieldY, kLockY, &t.y},
               {F::kFieldZ, kLockZ, &t.z},
               {F::kFieldDistance, kLockDistance, &t.distance},
               {F::kFieldAngle, kLockAngle, &t.angle}});
}

void CHALVView::UpdateRelativeDisplay(PointRecord point) {
  CoordinateBarAccess& bar = CoordinateBar();
  if (g_relativeDisplayBusy != 0 || !bar.HasWindow()) return;
  DisplayGuard guard(g_relativeDisplayBusy);
  if (!bar.IsVisible()) return;
  const CHALVDoc* doc = GetDocument();
  PointRecord last = point;
  if (doc && doc->m_nEnteredPoints > 0) doc->GetLastCommandPoint(last);
  const CoordinateTexts t = RelativeCoordinateTexts(DisplaySettings(doc), point, last);
  using F = CHVNewCoordBar;
  WriteFields(bar, coordLocks,
              {{F::kFieldDX, kLockDX, &t.x},
               {F::kFieldDY, kLockDY, &t.y},
               {F::kFieldDZ, kLockDZ, &t.z},
               {F::kFieldDistance, kLockDistance, &t.distance},
               {F::kFieldAngle, kLockAngle, &t.angle}});
}

void CHALVView::ClearCoordinateLocks() {
  for (std::int32_t& lock : coordLocks) lock = 0;
  TakeKeyboardFocus();
}
