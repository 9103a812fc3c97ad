// Points without the mouse: the cursor steps of the arrow and page keys
// (and of the mouse handler's Shift and Ctrl drags), the Insert keys that
// enter the cursor point as a click, and the Point XYZ, Relative and Polar
// commands that make a point of typed values.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/window/messages.h"
#include "view/halvview.h"
#include "view/keypointentry.h"
#include "view/zoom.h"

namespace {

// Direction flags of the steps.
constexpr std::uint32_t kStepLeft = 1;
constexpr std::uint32_t kStepRight = 2;
constexpr std::uint32_t kStepDown = 4;
constexpr std::uint32_t kStepUp = 8;

// MoveCursorTo's flags.
constexpr std::uint32_t kCursorGridSnap = 1;
constexpr std::uint32_t kCursorExact = 2;
// The key flags of a point entered by the Point commands: the left button.
constexpr std::uintptr_t kLeftButtonDown = 1;
// The button keys of the Insert clicks.
constexpr std::uintptr_t kControlKey = 8;
constexpr std::uintptr_t kShiftKey = 4;

constexpr std::int32_t kStepModeScreen = 1;  // a step is divided by the zoom

constexpr std::uint16_t kCmdPointXyz = 10128;
constexpr std::uint16_t kCmdPointRelative = 10129;
constexpr std::uint16_t kCmdPointPolar = 10130;
constexpr std::uint16_t kCmdCursorOptions = 10142;
constexpr std::uint16_t kCmdMoveCursorToInjected = 10383;

enum class StepSize { kLarge, kSmall, kMouse };

struct DirectionStep {
  std::uint16_t id;
  std::uint32_t flags;
  StepSize size;
};
constexpr std::array<DirectionStep, 20> kDirectionSteps = {{
    {10056, kStepUp, StepSize::kLarge},
    {10057, kStepDown, StepSize::kLarge},
    {10058, kStepRight, StepSize::kLarge},
    {10059, kStepLeft, StepSize::kLarge},
    {10138, kStepUp, StepSize::kSmall},
    {10139, kStepDown, StepSize::kSmall},
    {10140, kStepLeft, StepSize::kSmall},
    {10141, kStepRight, StepSize::kSmall},
    {10143, kStepUp | kStepLeft, StepSize::kLarge},
    {10144, kStepUp | kStepRight, StepSize::kLarge},
    {10145, kStepDown | kStepLeft, StepSize::kLarge},
    {10146, kStepDown | kStepRight, StepSize::kLarge},
    {10147, kStepUp | kStepLeft, StepSize::kSmall},
    {10148, kStepDown | kStepLeft, StepSize::kSmall},
    {10149, kStepUp | kStepRight, StepSize::kSmall},
    {10150, kStepDown | kStepRight, StepSize::kSmall},
    {10397, kStepUp, StepSize::kMouse},
    {10398, kStepDown, StepSize::kMouse},
    {10399, kStepRight, StepSize::kMouse},
    {10400, kStepLeft, StepSize::kMouse},
}};

struct DepthStep {
  std::uint16_t id;
  double sign;
  StepSize size;
};
constexpr std::array<DepthStep, 5> kDepthSteps = {{
    {10054, 1.0, StepSize::kSmall},
    {10055, -1.0, StepSize::kSmall},
    {10180, 1.0, StepSize::kLarge},
    {10181, -1.0, StepSize::kLarge},
    {10215, 1.0, StepSize::kMouse},
}};

struct InsertClick {
  std::uint16_t id;
  std::uintptr_t keyFlags;
};
constexpr std::array<InsertClick, 4> kInsertClicks = {{
    {10060, 0},
    {10182, kControlKey},
    {10183, kShiftKey},
    {10184, kControlKey | kShiftKey},
}};

template <typename Table>
auto FindById(const Table& table, std::uint16_t id) -> const typename Table::value_type* {
  const auto it = std::find_if(table.begin(), table.end(), [id](const auto& row) { return row.id == id; });
  return it == table.end() ? nullptr : &*it;
}

// The step of a key in world units (the mouse's step is already one).
double StepLength(const CHALVApp* app, StepSize size, double viewZoom) {
  if (!app) return 0.0;
  if (size == StepSize::kMouse) return app->mouseStep;
  double step = size == StepSize::kLarge ? app->m_dCursorStepLarge : app->m_dCursorStepSmall;
  if (app->m_nCursorStepMode == kStepModeScreen && viewZoom != 0.0) step /= viewZoom;
  return step;
}

// Adds the step to the coordinate of a signed axis code (1 x, 2 y, 3 z,
// negative for the minus direction; 0 changes nothing).
void StepAlongAxis(PointRecord& p, std::int32_t axis, double step) {
  const double signedStep = axis < 0 ? -step : step;
  switch (axis < 0 ? -axis : axis) {
    case 1: p.x += signedStep; break;
    case 2: p.y += signedStep; break;
    case 3: p.z += signedStep; break;
    default: break;
  }
}

// What a Point command remembers before it starts: the points belong to the
// command it interrupts.
struct PointBases {
  PointRecord origin{0.0, 0.0, 0.0, 1.0, 0};
  PointRecord last{0.0, 0.0, 0.0, 1.0, 0};
  PointRecord cursor{0.0, 0.0, 0.0, 1.0, 0};
  bool hasLast = false;
};

// The typed point and whether it only moves the cursor.
struct TypedResult {
  PointRecord point{};
  bool moveOnly = false;
};

// What the dialog offers as the base of a relative or polar point, by where
// the command came from: an accelerator key keeps the remembered choice and
// falls back to the cursor; any other origin measures from the last point,
// which is the drawing origin when there is none.
PointBaseChoice OfferedBase(bool fromAccelerator, bool hasLast, std::int32_t remembered) {
  PointBaseChoice choice;
  if (fromAccelerator) {
    choice.relativeTo = hasLast ? remembered : kRelativeToCursor;
    choice.noLastPoint = !hasLast;
  } else {
    choice.relativeTo = kRelativeToLastPoint;
    choice.noLastPoint = !hasLast;
    choice.originOnly = !hasLast;
  }
  return choice;
}

// The base the dialog's choice stands for (and the choice kept).
PointRecord ChosenBase(const PointBases& bases, bool fromAccelerator, std::int32_t& relativeTo) {
  if (!bases.hasLast && !fromAccelerator) relativeTo = kRelativeToLastPoint;
  return relativeTo == kRelativeToLastPoint ? bases.last : bases.cursor;
}

}  // namespace

// ---- Cursor steps -------------------------------------------------------------------

void CHALVView::StepCursor(std::uint32_t directionFlags, double step, PointRecord point, PointRecord& out) {
  out = point;
  if (directionFlags & kStepLeft) StepAlongAxis(out, cursorLeftAxis, step);
  if (directionFlags & kStepRight) StepAlongAxis(out, cursorRightAxis, step);
  if (directionFlags & kStepDown) StepAlongAxis(out, cursorDownAxis, step);
  if (directionFlags & kStepUp) StepAlongAxis(out, cursorUpAxis, step);
  MoveCursorTo(out, kCursorGridSnap);
}

void CHALVView::StepCursorDepth(double step) {
  const CHALVDoc* doc = GetDocument();
  if (!doc || doc->m_n2DDrawing != 0) return;
  PointRecord p = cursorPoint;
  switch (cursorPlaneAxis) {
    case 0: p.x += step; break;
    case 1: p.y += step; break;
    case 2: p.z += step; break;
    default: break;  // no cursor plane: the cursor is only drawn again
  }
  MoveCursorTo(p, kCursorGridSnap);
}

void CHALVView::EnterCursorPointAsClick(std::uintptr_t keyFlags) {
  lostFocus = 0;
  TakeKeyboardFocus();
  inputMode = 1;
  injectedPoint = cursorPoint;
  OnLButtonDown(keyFlags, platform::IntPoint{0, 0});
  inputMode = 1;
  OnLButtonUp(keyFlags, platform::IntPoint{0, 0});
}

void CHALVView::OnMoveCursorToInjected() {
  PointRecord p = injectedPoint;
  MoveCursorTo(p, kCursorExact);
}

void CHALVView::OnCursorOptions() {
  CHALVApp* app = HalvApp();
  CMainFrame* frame = app ? app->m_pMainWnd : nullptr;
  if (!frame) return;
  // The options sheet opens at its cursor page once it tells the page's
  // index; until then only the macro and automation callers are answered.
  const std::uint16_t origin = frame->BeginCommandAck();
  frame->EndCommandAck(origin);
}

bool CHALVView::OnKeyboardPointCommand(std::uint16_t commandId) {
  const CHALVApp* app = HalvApp();
  if (const DirectionStep* row = FindById(kDirectionSteps, commandId)) {
    StepCursor(row->flags, StepLength(app, row->size, currentView.viewZoom), cursorPoint, injectedPoint);
    return true;
  }
  if (const DepthStep* row = FindById(kDepthSteps, commandId)) {
    StepCursorDepth(row->sign * StepLength(app, row->size, currentView.viewZoom));
    return true;
  }
  if (const InsertClick* row = FindById(kInsertClicks, commandId)) {
    EnterCursorPointAsClick(row->keyFlags);
    return true;
  }
  switch (commandId) {
    case kCmdPointXyz: OnPointXyz(); return true;
    case kCmdPointRelative: OnPointRelative(); return true;
    case kCmdPointPolar: OnPointPolar(); return true;
    case kCmdMoveCursorToInjected: OnMoveCursorToInjected(); return true;
    case kCmdCursorOptions: OnCursorOptions(); return true;
    default: return false;
  }
}

// ---- Point XYZ, Relative and Polar ----------------------------------------------------

namespace {

// The frame the three commands share: remember the bases, start the Point
// command as an interruption, obtain the values, place the cursor, end the
// command (the interrupted one resumes) and enter the point into it.
class PointCommandRun {
 public:
  PointCommandRun(CHALVView& view, std::uint16_t commandId) : view_(view), commandId_(commandId) {
    doc_ = view.GetDocument();
    app_ = HalvApp();
    if (!doc_ || !app_) return;
    const double* origin = doc_->GetOrigin();
    bases_.origin = PointRecord{origin[0], origin[1], origin[2], 1.0, 0};
    bases_.hasLast = doc_->GetLastCommandPoint(bases_.last) != 0;
    if (!bases_.hasLast) bases_.last = bases_.origin;
    bases_.cursor = view.cursorPoint;
    CMainFrame* frame = app_->m_pMainWnd;
    fromAccelerator_ = frame && frame->m_routing.inputOrigin == platform::kOriginAccelerator;
    started_ = app_->StartCommand(doc_, commandId, kStartForce) != 0;
  }

  bool Started() const { return started_; }
  CHALVApp& App() const { return *app_; }
  const PointBases& Bases() const { return bases_; }
  bool FromAccelerator() const { return fromAccelerator_; }
  bool TwoD() const { return doc_->m_n2DDrawing != 0; }
  double UnitScale() const { return doc_->m_dDrawingUnit; }
  double Depth2D() const { return view_.snapDepth2D; }
  PointEntryPrompter& Prompter() const {
    return view_.pointEntryPrompter ? *view_.pointEntryPrompter : ProgramPointEntryPrompter();
  }

  // Runs a dialog with the frame's modal switch raised; the views are
  // repainted before the cursor moves.
  template <typename Ask>
  bool RunDialog(Ask&& ask) {
    bool ok = false;
    {
      ModalScope modal(app_->m_pMainWnd);
      ok = ask(Prompter());
    }
    CHALVZoom(doc_).UpdateAllViewsNow();
    return ok;
  }

  void Finish(const std::optional<TypedResult>& typed) {
    doc_->SetCommandFeedback(false);
    PointRecord p = typed ? typed->point : bases_.cursor;
    if (typed) {
      if (TwoD()) p.z = view_.snapDepth2D;
      view_.MoveCursorTo(p, typed->moveOnly ? kCursorGridSnap : kCursorExact);
    }
    doc_->SetCommandFeedback(true);
    doc_->ExecuteCommand(commandId_, kFinishImmediate, 0, nullptr);
    if (typed && !typed->moveOnly) view_.EnterPointAt(p, kLeftButtonDown);
  }

 private:
  CHALVView& view_;
  std::uint16_t commandId_;
  CHALVDoc* doc_ = nullptr;
  CHALVApp* app_ = nullptr;
  PointBases bases_;
  bool fromAccelerator_ = false;
  bool started_ = false;
};

std::optional<TypedResult> TypedXyz(PointCommandRun& run) {
  CHALVApp& app = run.App();
  CHALVApp::TypedPoint& pending = app.m_keyPoints.pendingPointXyz;
  const std::int32_t cs = app.m_nCoordSystem;
  if (pending.present) {
    pending.present = false;
    const double* v = pending.values;
    return TypedResult{OffsetPoint(run.Bases().origin, v[0], v[1], v[2], run.UnitScale(), cs, !run.TwoD()),
                       pending.moveOnly};
  }
  PointXyzEntry entry;
  entry.twoD = run.TwoD();
  if (entry.twoD && run.UnitScale() != 0.0) entry.z = run.Depth2D() / run.UnitScale();
  if (!run.RunDialog([&](PointEntryPrompter& p) { return p.AskPointXyz(entry); })) return std::nullopt;
  return TypedResult{OffsetPoint(run.Bases().origin, entry.x, entry.y, entry.z, run.UnitScale(), cs, true),
                     entry.moveOnly};
}

std::optional<TypedResult> TypedRelative(PointCommandRun& run) {
  CHALVApp& app = run.App();
  CHALVApp::KeyboardPointState& kept = app.m_keyPoints;
  CHALVApp::TypedPoint& pending = kept.pendingPointRelative;
  const std::int32_t cs = app.m_nCoordSystem;
  const PointBases& bases = run.Bases();
  if (pending.present) {
    pending.present = false;
    const PointRecord base = bases.hasLast ? bases.last : bases.cursor;
    const double* v = pending.values;
    return TypedResult{OffsetPoint(base, v[0], v[1], v[2], run.UnitScale(), cs, !run.TwoD()), pending.moveOnly};
  }
  PointRelativeEntry entry;
  entry.dx = kept.lastRelative[0];
  entry.dy = kept.lastRelative[1];
  entry.dz = run.TwoD() ? 0.0 : kept.lastRelative[2];
  entry.twoD = run.TwoD();
  entry.base = OfferedBase(run.FromAccelerator(), bases.hasLast, kept.relativeTo);
  if (!run.RunDialog([&](PointEntryPrompter& p) { return p.AskPointRelative(entry); })) return std::nullopt;
  std::int32_t relativeTo = entry.base.relativeTo;
  const PointRecord base = ChosenBase(bases, run.FromAccelerator(), relativeTo);
  kept.relativeTo = relativeTo;
  kept.lastRelative[0] = entry.dx;
  kept.lastRelative[1] = entry.dy;
  kept.lastRelative[2] = entry.dz;
  return TypedResult{OffsetPoint(base, entry.dx, entry.dy, entry.dz, run.UnitScale(), cs, true), entry.moveOnly};
}

std::optional<TypedResult> TypedPolar(PointCommandRun& run) {
  CHALVApp& app = run.App();
  CHALVApp::KeyboardPointState& kept = app.m_keyPoints;
  CHALVApp::TypedPoint& pending = kept.pendingPointPolar;
  const bool geographic = app.m_nGeographicAngle != 0;
  const PointBases& bases = run.Bases();
  if (pending.present) {
    pending.present = false;
    const PointRecord base = bases.hasLast ? bases.last : bases.cursor;
    const std::int32_t plane = run.TwoD() ? kPolarPlaneXY : pending.plane;
    const double angle = geographic ? BearingToMathAngle(pending.values[1]) : pending.values[1];
    return TypedResult{PolarPoint(base, pending.values[0], angle, plane, run.UnitScale()), pending.moveOnly};
  }
  PointPolarEntry entry;
  entry.plane = run.TwoD() ? kPolarPlaneXY : kept.polarPlane;
  entry.twoD = run.TwoD();
  entry.base = OfferedBase(run.FromAccelerator(), bases.hasLast, kept.relativeTo);
  entry.distance = kept.lastPolarDistance;
  entry.angle = geographic ? MathAngleToShownBearing(kept.lastPolarAngle) : 0.0;
  if (!run.RunDialog([&](PointEntryPrompter& p) { return p.AskPointPolar(entry); })) return std::nullopt;
  const std::int32_t plane = run.TwoD() ? kPolarPlaneXY : entry.plane;
  if (!run.TwoD()) kept.polarPlane = entry.plane;
  std::int32_t relativeTo = entry.base.relativeTo;
  const PointRecord base = ChosenBase(bases, run.FromAccelerator(), relativeTo);
  kept.relativeTo = relativeTo;
  const double angle = geographic ? BearingToMathAngle(entry.angle) : entry.angle;
  kept.lastPolarDistance = entry.distance;
  kept.lastPolarAngle = angle;
  return TypedResult{PolarPoint(base, entry.distance, angle, plane, run.UnitScale()), entry.moveOnly};
}

template <typename Obtain>
void RunPointCommand(CHALVView& view, std::uint16_t commandId, Obtain&& obtain) {
  PointCommandRun run(view, commandId);
  if (!run.Started()) return;
  run.Finish(obtain(run));
}

}  // namespace

void CHALVView::OnPointXyz() { RunPointCommand(*this, kCmdPointXyz, TypedXyz); }

void CHALVView::OnPointRelative() { RunPointCommand(*this, kCmdPointRelative, TypedRelative); }

void CHALVView::OnPointPolar() { RunPointCommand(*this, kCmdPointPolar, TypedPolar); }
