// The coordinate bar: layout of its list and fields, and the typed locks.

#include "frame/bars/coordbar.h"

#include <cmath>
#include <utility>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "core/plane.h"
#include "document/halvdoc.h"
#include "frame/bars/hvcontrols.h"
#include "frame/mainframe.h"
#include "platform/dialogs/dialog.h"
#include "view/halvview.h"

namespace {

using Bar = CHVNewCoordBar;

// Slot of a template control: 0 the layer list (2900, 2901), then the
// fields in template order (2902 to 2917).
constexpr int kFirstTemplateId = 2900;
// Label and control ids come in pairs, so halving joins them: 2902 and 2903 both give slot 1, and
// 2917 gives slot 8.
int SlotOf(int id) { return (id - kFirstTemplateId) / 2; }
constexpr int kLayerSlot = 0;
// Fields start at slot 1 because slot 0 belongs to the layer list.
int SlotOfField(int field) { return field + 1; }

// The frame's switches, in their order there: Layer, Distance, Angle, X,
// DX, Y, DY, Z, DZ.
constexpr int kLayerSwitch = 0;
// Indexed by field, giving the switch: the first entry, 3, is X, and the last two, 1 and 2, are
// Distance and Angle. A change in either order must be carried into this table.
constexpr std::array<int, Bar::kFieldCount> kFieldSwitch = {3, 5, 7, 4, 6, 8, 1, 2};

// The view's locks: X, Y, Z, DX, DY, DZ, angle, distance.
constexpr int kLockX = 0, kLockY = 1, kLockZ = 2, kLockDX = 3, kLockDY = 4, kLockDZ = 5, kLockAngle = 6,
              kLockDistance = 7;

// The order the focus commands look for the first field.
constexpr std::array<int, Bar::kFieldCount> kAbsoluteOrder = {
    Bar::kFieldX, Bar::kFieldY, Bar::kFieldZ, Bar::kFieldDX, Bar::kFieldDY, Bar::kFieldDZ, Bar::kFieldDistance,
    Bar::kFieldAngle};
// The same fields with the relative ones first; the absolute ones serve only when no relative,
// distance or angle field is laid out.
constexpr std::array<int, Bar::kFieldCount> kRelativeOrder = {
    Bar::kFieldDX, Bar::kFieldDY, Bar::kFieldDZ, Bar::kFieldDistance, Bar::kFieldAngle,
    Bar::kFieldX,  Bar::kFieldY,  Bar::kFieldZ};

constexpr double kCoordinateLimit = 1e10;
constexpr double kFullCircleDegrees = 360.0;
constexpr double kDegreesToRadians = 3.1415926535898 / 180.0;
constexpr int kPolarPrecision = 3;
constexpr unsigned kReadFlags = kEntryFeetInches | kEntryWriteWindow;  // 0x12
// A bit of the frame's constraint modes. ApplyLockedFields sets it for a typed angle and
// OnEditDone lifts it while the cursor moves.
constexpr std::uint32_t kCustomAngleConstraint = 0x800;
constexpr int kLayerListExtraHeight = 153;
constexpr int kBarFontWeight = 100;
constexpr std::int16_t kLayerWithoutDocument = 1;

platform::Rect RectAt(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

// Lifts a bit of the point constraints for a scope (when it is set) and
// sets it again afterwards.
class ConstraintBitLift {
 public:
  // A bit that was not set is remembered as 0, so neither the clearing here nor the destructor
  // changes anything. The modes are held by reference and must outlive this object.
  ConstraintBitLift(std::uint32_t& modes, std::uint32_t bit) : modes_(modes), bit_((modes & bit) ? bit : 0) {
    modes_ &= ~bit_;
  }
  // Only the lifted bit is put back, so changes made to other bits during the scope survive.
  ~ConstraintBitLift() { modes_ |= bit_; }
  // A copy would set the bit again at its own end, while the first object still needs it lifted.
  ConstraintBitLift(const ConstraintBitLift&) = delete;
  ConstraintBitLift& operator=(const ConstraintBitLift&) = delete;

 private:
  std::uint32_t& modes_;
  std::uint32_t bit_;
};

// Swaps the coordinate that the 2-D working plane hides with z.
void SwapForPlane(int plane, double& x, double& y, double& z) {
  // The swap is its own inverse, so the same call goes into the plane's axes and back. Any plane
  // other than 1 or 2 leaves the values alone.
  if (plane == 1) std::swap(x, z);
  else if (plane == 2) std::swap(y, z);
}

}  // namespace

CoordBarSettings AppCoordBarSettings() {
  CoordBarSettings s;
  // Without an application object the struct's own initial values are returned.
  if (const CHALVApp* app = HalvApp()) {
    s.workingPlane2D = app->m_n2dWorkingPlane;
    s.zDirection = app->m_nCoordSystem;
  }
  return s;
}

// The settings are kept as a function and asked for at each use, so a changed working plane or Z
// direction counts from the next layout or typed entry. The function is called without a test and
// must not be empty.
CHVNewCoordBar::CHVNewCoordBar(CMainFrame& frame, std::function<CoordBarSettings()> settings)
    : frame_(frame), settings_(std::move(settings)) {}

CHVNewCoordBar::~CHVNewCoordBar() = default;

// Builds the window and one hidden control for each usable template entry. The hidden list and
// edits serve only as size patterns; LayoutControls makes the ones the user works with. A second
// call returns false and keeps the existing window.
bool CHVNewCoordBar::Create() {
  if (window_) return false;
  const platform::DialogTemplate* pattern = platform::FindDialogTemplate(kTemplateId);
  if (!pattern) return false;
  window_ = std::make_unique<platform::ControlBarWindow>(kBarId);
  const platform::DialogBaseUnits base = platform::BaseUnitsForFont(pattern->fontPoints, pattern->fontFace);
  // The bar takes the template's height; its width follows the frame (the
  // fields it lays out need no more than they take).
  window_->SetClientSize(1, platform::DialogUnitsToPixelsY(pattern->height, base));
  window_->SetMouseMoveHandler([this](int, int) {
    CHALVView* view = frame_.GetActiveChildView();
    if (view && view->cursorFeedback) view->HideCursorFeedback();
  });
  for (const platform::DialogControlTemplate& c : pattern->controls) {
    const int slot = SlotOf(c.id);
    // The id needs its own test because division rounds toward zero: 2899 would give -1 / 2 = 0,
    // the layer list's slot. Ids above 2917 fall out by their slot.
    if (c.id < kFirstTemplateId || slot > kFieldCount) continue;
    const platform::Rect rect = platform::DialogUnitsToPixels(c.rect, base);
    const auto index = static_cast<std::size_t>(slot);
    if (c.kind == platform::ControlKind::kLeftText) {
      labels_[index] = std::make_unique<platform::BarLabelControl>(*window_, c.id, rect, c.text);
      labels_[index]->Show(false);
    } else if (c.kind == platform::ControlKind::kComboBox) {
      patterns_[index] = std::make_unique<platform::BarComboControl>(*window_, c.id, rect);
      patterns_[index]->Show(false);
    } else if (c.kind == platform::ControlKind::kEditText) {
      patterns_[index] = std::make_unique<platform::BarEditControl>(*window_, c.id, rect, true);
      patterns_[index]->Show(false);
    }
  }
  return true;
}

void CHVNewCoordBar::Show(bool show) {
  if (window_) window_->Show(show);
}

bool CHVNewCoordBar::HasWindow() const { return window_ != nullptr; }
bool CHVNewCoordBar::IsVisible() const { return window_ && window_->IsVisible(); }

platform::BarLabelControl* CHVNewCoordBar::Label(int labelId) const {
  const int slot = SlotOf(labelId);
  if (slot < 0 || slot > kFieldCount) return nullptr;
  return labels_[static_cast<std::size_t>(slot)].get();
}

// Checks both the range and that the field is laid out now. The field methods go through it, which
// makes them harmless for a field that is switched off or not yet built.
bool CHVNewCoordBar::HasField(int field) const {
  return field >= 0 && field < kFieldCount && fields_[static_cast<std::size_t>(field)] != nullptr;
}

void CHVNewCoordBar::SetFieldText(int field, const std::string& text) {
  if (HasField(field)) fields_[static_cast<std::size_t>(field)]->SetText(text);
}

std::string CHVNewCoordBar::FieldText(int field) const {
  return HasField(field) ? fields_[static_cast<std::size_t>(field)]->GetText() : std::string();
}

int CHVNewCoordBar::FocusedField() const {
  for (int f = 0; f < kFieldCount; ++f)
    if (HasField(f) && fields_[static_cast<std::size_t>(f)]->HasFocus()) return f;
  return -1;
}

// The bar keeps ownership. The pointer ends with the next HideFields or LayoutControls, so do not
// store it.
CHVEdit* CHVNewCoordBar::FieldEdit(int field) const {
  return HasField(field) ? fields_[static_cast<std::size_t>(field)].get() : nullptr;
}

void CHVNewCoordBar::SelectFieldText(int field) {
  if (HasField(field)) fields_[static_cast<std::size_t>(field)]->FocusAndSelectAll();
}

void CHVNewCoordBar::UpdateWindowNow() {
  if (window_) window_->RepaintNow();
}

// ---- Layout ---------------------------------------------------------------------------

bool CHVNewCoordBar::FieldWanted(int field, const CHALVDoc* document) const {
  // A field that is switched off stays out whatever the drawing is.
  if (!frame_.m_bCoordBarField[static_cast<std::size_t>(kFieldSwitch[static_cast<std::size_t>(field)])])
    return false;
  // Only a 2-D drawing hides an axis, and it hides the absolute and the relative field together:
  // plane 0 drops Z and DZ, plane 1 drops X and DX, plane 2 drops Y and DY.
  const bool plainAxes = document == nullptr || document->m_n2DDrawing == 0;
  const int plane = settings_().workingPlane2D;
  switch (field) {
    case kFieldX:
    case kFieldDX: return plainAxes || plane != 1;
    case kFieldY:
    case kFieldDY: return plainAxes || plane != 2;
    case kFieldZ:
    case kFieldDZ: return plainAxes || plane != 0;
    case kFieldDistance: return true;
    case kFieldAngle: return document == nullptr || document->m_n2DDrawing != 0;
    default: return false;
  }
}

// Labels and patterns are only hidden, since the next layout measures them again. The layer list
// and the edits are destroyed, and any text typed in them goes too.
void CHVNewCoordBar::HideFields() {
  for (auto& label : labels_)
    if (label) label->Show(false);
  for (auto& pattern : patterns_)
    if (pattern) pattern->Show(false);
  layerList_.reset();
  for (auto& field : fields_) field.reset();
}

// Rebuilds the visible controls from nothing, placing them left to right with x as the running
// edge. Which fields exist is decided only here, so a change of switches, active drawing or
// working plane shows after the next call.
void CHVNewCoordBar::LayoutControls() {
  if (!window_) return;
  // 1. The bar's font.
  FontDescription description;
  if (const CHALVApp* app = HalvApp()) app->InitDefaultFont(description);
  // Only the face is taken from the application's default font; height and weight are fixed here.
  font_.face = description.faceName;
  font_.height = -13;
  font_.weight = kBarFontWeight;
  // 2. The template's sizes.
  auto width = [](const auto& control) { return control ? control->Geometry().Width() : 0; };
  // A control the template did not supply counts as size 0.
  auto height = [](const auto& control) { return control ? control->Geometry().Height() : 0; };
  const int layerLabelHeight = height(labels_[kLayerSlot]);
  const int listWidth = width(patterns_[kLayerSlot]);
  const int listHeight = height(patterns_[kLayerSlot]);
  // The X field's pattern gives the size for all eight fields.
  const auto& fieldPattern = patterns_[static_cast<std::size_t>(SlotOfField(kFieldX))];
  const int fieldWidth = width(fieldPattern);
  const int fieldHeight = height(fieldPattern);
  // 3, 4.
  HideFields();
  const int clientHeight = window_->ClientHeight();
  int x = 4;
  // With a bar 30 high and a label 13 high this is 17 / 2 + 2 = 10.
  const int labelTop = (clientHeight - layerLabelHeight) / 2 + 2;
  const int fieldTop = (clientHeight - fieldHeight) / 2;
  CHALVDoc* document = frame_.GetActiveChildDocument();
  // 5. The layer list.
  const bool layerShown = frame_.m_bCoordBarField[kLayerSwitch];
  if (layerShown) {
    if (auto& label = labels_[kLayerSlot]) {
      const platform::Rect g = label->Geometry();
      label->Move(RectAt(4, labelTop, g.Width(), g.Height()));
      label->Show(true);
      x += 2 + g.Width();
    }
    // The last value of the rectangle is a bottom edge, not a height: from top 3 to listHeight +
    // 153 the list is 150 higher than its pattern.
    layerList_ = std::make_unique<CLayerComboBox>(*window_, kLayerListId,
                                                  platform::Rect{x, 3, x + listWidth, listHeight + kLayerListExtraHeight},
                                                  frame_);
    x += 4 + listWidth;
    layerList_->SetSelectionHeight(fieldHeight - 1);
    layerList_->SetFont(font_);
    // The choice goes to the active drawing as the list's command.
    layerList_->SetSelEndOkHandler([this](int) { frame_.PostFrameCommand(kLayerListId, 0); });
  }
  // 6. The fields.
  for (int field = 0; field < kFieldCount; ++field) {
    // A field left out takes no width, so the next one closes up, and its entry stays null for
    // HasField.
    if (!FieldWanted(field, document)) continue;
    const auto slot = static_cast<std::size_t>(SlotOfField(field));
    if (auto& label = labels_[slot]) {
      const platform::Rect g = label->Geometry();
      label->Move(RectAt(x, labelTop, g.Width(), g.Height()));
      label->Show(true);
      x += 2 + g.Width();
    }
    // The control's id is what OnEditDone receives, so these ids must agree with its table of
    // pairs or a typed value sets no lock.
    auto edit = std::make_unique<CHVEdit>(*window_, kFieldControlIds[static_cast<std::size_t>(field)],
                                          RectAt(x, fieldTop, fieldWidth, fieldHeight),
                                          [this](int id) { return static_cast<platform::LResult>(OnEditDone(id)); },
                                          frame_.Window());
    x += 4 + fieldWidth;
    edit->SetFont(font_);
    edit->SetText("0");
    fields_[static_cast<std::size_t>(field)] = std::move(edit);
  }
  // 7. The layers.
  if (layerShown && layerList_) {
    // The layer number goes into the high 16 bits: layer 3 is stored as 0x30000. Items are added
    // from layer 0 upward, so that the layer number can serve as the selected index below.
    for (int layer = 0; layer < CLayerComboBox::kLayerCount; ++layer)
      layerList_->AddItemData(static_cast<std::uintptr_t>(layer) << 16);
    layerList_->SetCurSel(document ? document->m_nLayer : kLayerWithoutDocument);
  }
}

void CHVNewCoordBar::FocusAbsoluteFields() {
  // Stops at the first field that is laid out; with none, the focus stays where it is.
  for (int field : kAbsoluteOrder)
    if (HasField(field)) return SelectFieldText(field);
}

void CHVNewCoordBar::FocusRelativeFields() {
  for (int field : kRelativeOrder)
    if (HasField(field)) return SelectFieldText(field);
}

// ---- The locks ---------------------------------------------------------------------------

double CHVNewCoordBar::ReadField(int field, double minimum, double maximum, double scale, int precision) {
  // Only the number goes back to the caller, who cannot tell a typed 0 from an entry that left
  // this start value untouched.
  double value = 0.0;
  platform::TextWindow* window = HasField(field) ? fields_[static_cast<std::size_t>(field)].get() : nullptr;
  std::string none;
  ParseNumericEntry(window, minimum, maximum, &value, 0.0, 0, scale, precision, kReadFlags, &none);
  return value;
}

// Takes a point and overwrites the coordinates whose locks are set; the others stay as passed. It
// also changes the view's locks and the frame's point constraints, so a second call need not give
// the same result.
void CHVNewCoordBar::ApplyLockedFields(double& x, double& y, double& z) {
  CHALVView* view = frame_.GetActiveChildView();
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc) return;
  // Points into the view, so clearing an entry below releases the view's own lock.
  std::int32_t* lock = view->coordLocks;
  const CoordBarSettings settings = settings_();
  const double unit = doc->m_dDrawingUnit;
  const double* o = doc->GetOrigin();
  double origin[3] = {o[0], o[1], o[2]};
  PointRecord last{};
  // Relative entries count from the last command point or, when there is none, from the cursor.
  const PointRecord ref = doc->GetLastCommandPoint(last) ? last : view->cursorPoint;
  double reference[3] = {ref.x, ref.y, ref.z};
  const bool twoD = doc->m_n2DDrawing != 0;
  // Plane 0 makes the swaps do nothing in a 3-D drawing.
  const int plane = twoD ? settings.workingPlane2D : 0;
  SwapForPlane(plane, origin[0], origin[1], origin[2]);
  SwapForPlane(plane, reference[0], reference[1], reference[2]);
  // With Z direction 1 a typed Z counts downward: 3 over an origin at 10 gives 7, for a unit of 1.
  const double zSign = settings.zDirection == 1 ? -1.0 : 1.0;
  auto read = [&](int field) {
    return ReadField(field, -kCoordinateLimit, kCoordinateLimit, unit, kEntryCoordPrecision);
  };
  // Absolute, then relative.
  if (lock[kLockX]) x = read(kFieldX) + origin[0];
  if (lock[kLockY]) y = read(kFieldY) + origin[1];
  if (lock[kLockZ]) z = zSign * read(kFieldZ) + origin[2];
  // Coming after the absolute locks, a relative lock would win on the same axis. OnEditDone clears
  // the partner of the lock it sets.
  if (lock[kLockDX]) x = read(kFieldDX) + reference[0];
  if (lock[kLockDY]) y = read(kFieldDY) + reference[1];
  if (lock[kLockDZ]) z = zSign * read(kFieldDZ) + reference[2];
  bool anyCoordinate = false;
  // Relies on the six coordinate locks being numbered in one run, X to DZ.
  for (int i = kLockX; i <= kLockDZ; ++i) anyCoordinate = anyCoordinate || lock[i] != 0;
  if (anyCoordinate) SwapForPlane(plane, x, y, z);
  // Distance and angle.
  const bool distanceLocked = lock[kLockDistance] != 0;
  const bool angleLocked = lock[kLockAngle] != 0;
  if (!distanceLocked && !angleLocked) return;
  // Polar entry works in 2-D drawings only, so the locks are released here instead of staying set
  // without effect.
  if (!twoD) {
    lock[kLockDistance] = 0;
    lock[kLockAngle] = 0;
    return;
  }
  const double d = distanceLocked ? ReadField(kFieldDistance, 0.0, kCoordinateLimit, unit, kPolarPrecision) : 0.0;
  // An angle is no length, so it is read with scale 1.0 and not the drawing unit.
  const double a = angleLocked ? ReadField(kFieldAngle, 0.0, kFullCircleDegrees, 1.0, kPolarPrecision) : 0.0;
  CMainFrame::PointConstraints& constraints = frame_.m_pointConstraints;
  const bool hasPoint = doc->m_nEnteredPoints > 0;
  if (distanceLocked && angleLocked) {
    // With both locked, the passed x and y play no part: from reference (10, 20), distance 5 and
    // angle 90 give (10, 25).
    const double radians = a * kDegreesToRadians;
    x = reference[0] + d * std::cos(radians);
    y = reference[1] + d * std::sin(radians);
    z = origin[2];
  } else if (distanceLocked) {
    // A distance alone needs an entered point to measure from; without one the lock is released
    // and the point stays as passed.
    if (!hasPoint) {
      lock[kLockDistance] = 0;
    } else if (!(constraints.modes & CMainFrame::kConstraintFixedDistance)) {
      // Keeps the direction from the reference to the point and replaces the length: reference (0,
      // 0), point (3, 4) and distance 10 give (6, 8).
      const double angle = VectorAngle(x - reference[0], y - reference[1], nullptr);
      x = reference[0] + d * std::cos(angle);
      y = reference[1] + d * std::sin(angle);
      z = origin[2];
      constraints.modes |= CMainFrame::kConstraintFixedDistance;
      // Divides out the unit that ReadField was given as its scale.
      constraints.fixedDistance = d / unit;
      constraints.releaseDistanceOnSet = true;
    }
  } else {
    if (hasPoint && !(constraints.modes & kCustomAngleConstraint)) {
      // The reverse of the distance case: the length is kept and the direction replaced. Reference
      // (0, 0), point (3, 4) and angle 90 give length 5 and the point (0, 5).
      double dx = 0.0, dy = 0.0, dist = 0.0;
      Delta2D(reference[0], reference[1], x, y, &dx, &dy, &dist);
      const double radians = a * kDegreesToRadians;
      x = reference[0] + dist * std::cos(radians);
      y = reference[1] + dist * std::sin(radians);
      z = origin[2];
      // This replaces the whole set of modes, while the distance case adds its bit to those
      // already there.
      constraints.modes = kCustomAngleConstraint;
      // Stored in degrees as typed, not in the radians used above.
      constraints.fixedAngle = a;
      constraints.releaseAngleOnSet = true;
    }
    // An angle lock on its own lasts for one call, whether or not it could be applied.
    lock[kLockAngle] = 0;
  }
}

// Runs when an edit reports that its entry is done: locks that field's value, then moves the
// cursor to the point the locks give. Without an active view nothing is locked.
std::intptr_t CHVNewCoordBar::OnEditDone(int controlId) {
  CHALVView* view = frame_.GetActiveChildView();
  if (!view) return 0;
  std::int32_t* lock = view->coordLocks;
  struct Pair {
    int id, on, off;
  };
  // Each row holds a control id, the lock it sets and the lock it clears. Typing DX (2909) sets
  // the DX lock and clears X, since one axis cannot follow both; distance and angle have no
  // partner.
  constexpr Pair kPairs[] = {{2903, kLockX, kLockDX},  {2905, kLockY, kLockDY},  {2907, kLockZ, kLockDZ},
                             {2909, kLockDX, kLockX},  {2911, kLockDY, kLockY},  {2913, kLockDZ, kLockZ},
                             {2915, kLockDistance, -1}, {2917, kLockAngle, -1}};
  for (const Pair& p : kPairs) {
    if (p.id != controlId) continue;
    lock[p.on] = 1;
    if (p.off >= 0) lock[p.off] = 0;
  }
  bool any = false;
  // Goes through all eight locks, so one left from an earlier entry also moves the cursor.
  for (int i = 0; i < kFieldCount; ++i) any = any || lock[i] != 0;
  if (!any) return 0;
  // Works on a copy; the view's cursor changes only through MoveCursorTo.
  PointRecord point = view->cursorPoint;
  // Both flags must be read before ApplyLockedFields, which can clear these locks and always
  // clears an angle locked alone. Read afterwards, they would pick the wrong bit to lift.
  const bool distanceLocked = lock[kLockDistance] != 0;
  const bool angleLocked = lock[kLockAngle] != 0;
  ApplyLockedFields(point.x, point.y, point.z);
  PointRecord last{};
  const CHALVDoc* doc = view->GetDocument();
  // Without a last command point the relative entry was counted from the cursor. Left locked, a DX
  // of 5 would shift the cursor by another 5 at each later entry.
  if (!doc || !doc->GetLastCommandPoint(last)) lock[kLockDX] = lock[kLockDY] = lock[kLockDZ] = 0;
  // When both are locked, the distance bit is the one chosen.
  const std::uint32_t lifted = distanceLocked ? CMainFrame::kConstraintFixedDistance
                               : angleLocked  ? kCustomAngleConstraint
                                              : 0;
  // Must come after ApplyLockedFields, which may just have set the bit, and must stay a named
  // local so that the bit is still lifted during MoveCursorTo. The point already obeys the typed
  // value; the bit returns when the method ends.
  const ConstraintBitLift lift(frame_.m_pointConstraints.modes, lifted);
  view->MoveCursorTo(point, 1);
  return 0;
}
