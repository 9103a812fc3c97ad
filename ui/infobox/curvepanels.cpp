/*
 * Runs the info panels of point marks, ellipses and circles, the last two sharing their centre
 * fields through CRoundPanel. OnFill turns the stored points into members in shown units, and
 * UpdateData(false) puts these into the fields. When a field loses the focus, its handler keeps
 * the old value, reads the fields back and calls an On...Typed method, which recomputes the points
 * and writes them inside an Edit. Lengths are divided by UnitScale on the way to the panel and
 * multiplied by it on the way back; angles are shown in degrees and computed in radians.
 */
#include "ui/infobox/curvepanels.h"

#include <algorithm>
#include <cmath>

#include "core/plane.h"
#include "document/halvdoc.h"
#include "document/measure.h"
#include "frame/mainframe.h"
#include "platform/dialogs/dialog.h"
#include "ui/infobox/panelgeometry.h"
#include "ui/infobox/panelitems.h"

namespace {

constexpr std::uint16_t kTemplatePointMark = 8134;
constexpr std::uint16_t kTemplateEllipse = 8135;
constexpr std::uint16_t kTemplateCircle = 8136;

constexpr int kIdMarkStyle = 3163;
constexpr int kIdMarkSize = 3165;
constexpr int kIdCentreX = 3061;
constexpr int kIdCentreY = 3062;
constexpr int kIdCentreZ = 3063;
constexpr int kIdRadius = 3064;
constexpr int kIdStart = 3065;
constexpr int kIdSpan = 3066;
constexpr int kIdFirstRadius = 3177;
constexpr int kIdSecondRadius = 3179;
constexpr int kIdEllipseArea = 7046;
constexpr int kIdCircleArea = 7047;

constexpr int kMarkStyles = 4;
// Both thresholds compare the shown values before and after a field is left. Smaller differences
// count as no change, so the rounding of the text makes no edit.
constexpr double kSizeThreshold = 0.0001;
constexpr double kAngleThreshold = 0.01;
constexpr double kFullTurnDegrees = 360.0;
// A span this near a full turn makes the elliptical arc a whole ellipse.
constexpr double kWholeEllipseSpan = 0.001;
// As used below, point 0 is the centre, 1 the start, 2 the end, and 5 and 6 are the ends of the
// first and second axes.
constexpr int kEllipsePoints = 7;
// Centre, start, end and a further point that fixes the plane. The circle code also accepts three
// points, without the last.
constexpr int kCirclePoints = 4;

// Gives a reference, so callers can assign through it; an axis other than 0 or 1 means z.
double& Coordinate(PointRecord& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

}  // namespace

// ---- Point Mark ---------------------------------------------------------------------------

CPointMarkInfoPanel::CPointMarkInfoPanel(CMainFrame& frame) : CInfoPanel(kPanelPointMark, kTemplatePointMark, frame) {}

void CPointMarkInfoPanel::OnFill(CHALVDoc& doc, const EntityRecord& record) {
  const std::vector<PointRecord> points = ReadPoints(doc, record);
  const double unit = UnitScale();
  if (!points.empty()) {
    x_ = points[0].x / unit;
    y_ = points[0].y / unit;
    z_ = ShownZ(points[0].z / unit);
  }
  // The size is the distance of the last two points, in space.
  size_ = points.size() >= 2 ? Distance3D(points[points.size() - 2], points.back()) / unit : 0.0;
  if (platform::Dialog* window = Window()) {
    // The entries are empty strings because OnDrawItem paints the styles. The list is filled again
    // only when its count is wrong, not at each change of entity.
    if (window->ListViewItemCount(kIdMarkStyle) != kMarkStyles) {
      if (platform::ListBoxSink* list = window->ListBox(kIdMarkStyle)) {
        list->ResetContent();
        for (int i = 0; i < kMarkStyles; ++i) list->AddString(std::string());
      }
    }
    // Line types 1 to 4 stand in rows 0 to 3: type 3 selects row 2, while type 0 gives -1 and
    // selects nothing.
    const int style = record.lineType - 1;
    window->SetCurSel(kIdMarkStyle, style >= 0 && style < kMarkStyles ? style : -1);
  }
  UpdateData(false);
}

void CPointMarkInfoPanel::DoDataExchange(bool save) {
  ExchangeField(save, kIdFieldX, x_, enteredX_, kCoordinateRange);
  ExchangeField(save, kIdFieldY, y_, enteredY_, kCoordinateRange);
  ExchangeField(save, kIdFieldZ, z_, enteredZ_, kCoordinateRange);
  ExchangeField(save, kIdMarkSize, size_, enteredSize_, kSmallScaleRange);
}

bool CPointMarkInfoPanel::OnControlCommand(int controlId, std::uint16_t code) {
  if (controlId == kIdMarkStyle) {
    if (code == platform::kCbnSelChange) OnStyleChosen();
    return code == platform::kCbnSelChange;
  }
  const int axis = controlId == kIdFieldX ? 0 : controlId == kIdFieldY ? 1 : controlId == kIdFieldZ ? 2 : -1;
  if (axis >= 0) {
    bool& entered = axis == 0 ? enteredX_ : axis == 1 ? enteredY_ : enteredZ_;
    if (NoteEntered(code, entered)) return true;
    if (code != platform::kEnKillFocus) return false;
    // The old value has to be copied before UpdateData(true) overwrites the member, or
    // OnPlaceTyped would see no difference.
    const double old = axis == 0 ? x_ : axis == 1 ? y_ : z_;
    UpdateData(true);
    OnPlaceTyped(axis, old);
    return true;
  }
  if (controlId == kIdMarkSize) {
    if (NoteEntered(code, enteredSize_)) return true;
    if (code != platform::kEnKillFocus) return false;
    const double old = size_;
    UpdateData(true);
    OnSizeTyped(old);
    return true;
  }
  return false;
}

bool CPointMarkInfoPanel::OnDrawItem(const platform::DrawItem& item) {
  if (item.controlId == kIdMarkStyle) return DrawPointMarkStyleItem(item);
  return CInfoPanel::OnDrawItem(item);
}

void CPointMarkInfoPanel::OnStyleChosen() {
  const int chosen = Window() ? Window()->GetCurSel(kIdMarkStyle) : -1;
  if (chosen < 0 || chosen >= kMarkStyles) return;
  const std::optional<Target> target = EditTarget();
  // Choosing the style already set ends here, before an Edit is opened. Further down no extents
  // are recomputed, since no point moves.
  if (!target || target->record.lineType == chosen + 1) return;
  EntityRecord record = target->record;
  record.lineType = static_cast<std::int8_t>(chosen + 1);
  Edit edit(*target);
  target->doc->PutEntityRecord(target->entity, record);
}

void CPointMarkInfoPanel::OnPlaceTyped(int axis, double oldShown) {
  const double shown = axis == 0 ? x_ : axis == 1 ? y_ : z_;
  // A field left as it was changes nothing (no step of its own).
  if (shown == oldShown) return;
  const std::optional<Target> target = EditTarget();
  if (!target) return;
  std::vector<PointRecord> points = ReadPoints(*target->doc, target->record);
  if (points.empty()) return;
  // Only point 0 moves; the points that carry the size stay where they are. StoredZ undoes for z
  // what ShownZ did in OnFill.
  Coordinate(points[0], axis) = (axis == 2 ? StoredZ(shown) : shown) * UnitScale();
  // Checked before the Edit is opened, so a value that overflows to infinity leaves the drawing
  // untouched.
  if (!AllFinite(points)) return;
  Edit edit(*target);
  target->doc->PutPointsRelative(points.data(), 1, target->record.firstPoint, 1);
  edit.RecomputeExtents();
}

// The size is stored as the distance between the last two points, so the last one is put beside
// the one before it, along x. With a unit of 10, size 0.5 places it 5 to the right, and OnFill
// reads 0.5 again.
void CPointMarkInfoPanel::OnSizeTyped(double oldSize) {
  if (size_ == oldSize) return;
  const std::optional<Target> target = EditTarget();
  if (!target) return;
  std::vector<PointRecord> points = ReadPoints(*target->doc, target->record);
  const std::size_t n = points.size();
  if (n < 2) return;
  PointRecord& q = points[n - 1];
  q = points[n - 2];
  q.x += size_ * UnitScale();
  if (!AllFinite(points)) return;
  Edit edit(*target);
  // Writes just the last two points: with three points from index 20 on, they go to 21 and 22.
  target->doc->PutPointsRelative(&points[n - 2], 2, target->record.firstPoint + static_cast<std::int32_t>(n) - 2, 1);
  edit.RecomputeExtents();
}

// Moves the focus on instead of closing the panel. X leads to Y and Y to Z; the style list leads
// to the size and the size to X. A field that loses the focus is then read by OnControlCommand.
void CPointMarkInfoPanel::OnOK() {
  switch (FocusedControl()) {
    case kIdFieldX: FocusField(kIdFieldY); break;
    case kIdFieldY: FocusField(kIdFieldZ); break;
    case kIdMarkStyle: FocusField(kIdMarkSize); break;
    case kIdMarkSize: FocusField(kIdFieldX); break;
    default: break;
  }
}

// ---- The round panels ----------------------------------------------------------------------

void CRoundPanel::ExchangeCentre(bool save) {
  ExchangeField(save, kIdCentreX, cx_, enteredCx_, kCoordinateRange);
  ExchangeField(save, kIdCentreY, cy_, enteredCy_, kCoordinateRange);
  ExchangeField(save, kIdCentreZ, cz_, enteredCz_, kCoordinateRange);
}

void CRoundPanel::TakeCentre(const CHALVDoc& doc, const EntityRecord& record) {
  // Stays at the origin when the entity has no points, so the centre fields show zeros rather than
  // stray values.
  PointRecord c{};
  if (record.firstPoint >= 0 && record.pointCount > 0) doc.GetPointsRelative(&c, 1, record.firstPoint);
  const double unit = UnitScale();
  cx_ = c.x / unit;
  cy_ = c.y / unit;
  cz_ = ShownZ(c.z / unit);
}

// The answer false means that the control is no centre field or the code is of no interest here;
// the panels then try their own fields. It must therefore be asked first.
bool CRoundPanel::CentreCommand(int controlId, std::uint16_t code) {
  const int axis = controlId == kIdCentreX ? 0 : controlId == kIdCentreY ? 1 : controlId == kIdCentreZ ? 2 : -1;
  if (axis < 0) return false;
  bool& entered = axis == 0 ? enteredCx_ : axis == 1 ? enteredCy_ : enteredCz_;
  if (NoteEntered(code, entered)) return true;
  if (code != platform::kEnKillFocus) return false;
  const double old = axis == 0 ? cx_ : axis == 1 ? cy_ : cz_;
  UpdateData(true);
  OnCentreTyped(axis, old);
  return true;
}

// Moves the whole shape by what the centre moved, so radii and angles stay. With a unit of 10, a
// centre stored at x 20 and 3 typed, the shift is 3 * 10 - 20 = 10 for each point.
void CRoundPanel::OnCentreTyped(int axis, double oldShown) {
  const double shown = axis == 0 ? cx_ : axis == 1 ? cy_ : cz_;
  if (std::fabs(shown - oldShown) < kSizeThreshold) return;
  const std::optional<Target> target = EditTarget();
  if (!target) return;
  std::vector<PointRecord> points = ReadPoints(*target->doc, target->record);
  if (points.empty()) return;
  // Worked out before the loop, which changes points[0] too.
  const double shift = (axis == 2 ? StoredZ(shown) : shown) * UnitScale() - Coordinate(points[0], axis);
  for (PointRecord& p : points) Coordinate(p, axis) += shift;
  if (!AllFinite(points)) return;
  Edit edit(*target);
  target->doc->PutPointsRelative(points.data(), static_cast<std::int32_t>(points.size()), target->record.firstPoint, 1);
  edit.RecomputeExtents();
}

// From the last control of the order, or one not in it, the focus stays. Writing i + 1 < size
// instead of i < size - 1 keeps an empty list from wrapping round.
void CRoundPanel::AdvanceAlong(const std::vector<int>& order) {
  const int focused = FocusedControl();
  for (std::size_t i = 0; i + 1 < order.size(); ++i)
    if (order[i] == focused) {
      FocusField(order[i + 1]);
      return;
    }
}

// ---- Ellipse/Arc ----------------------------------------------------------------------------

CEllipseArcInfoPanel::CEllipseArcInfoPanel(CMainFrame& frame) : CRoundPanel(kPanelEllipseArc, kTemplateEllipse, frame) {}

void CEllipseArcInfoPanel::ShowLength(const CHALVDoc& doc, std::int32_t entity) {
  // The record is read afresh, as the edit may have changed the entity's type. The measures go
  // into local copies, so the members behind the fields keep their values.
  EntityRecord record{};
  doc.GetEntityRecord(entity, record);
  double a = first_, b = second_, start = start_, span = span_, perimeter = 0.0;
  GetEllipseMeasures(doc, record, a, b, start, span, perimeter);
  if (Window()) Window()->SetDlgItemText(kIdLength, LengthText(perimeter));
}

void CEllipseArcInfoPanel::OnFill(CHALVDoc& doc, const EntityRecord& record) {
  platform::Dialog* window = Window();
  if (window) {
    // Enabled again first, because a whole ellipse shown before may have left both fields
    // disabled.
    window->EnableDlgItem(kIdStart, true);
    window->EnableDlgItem(kIdSpan, true);
  }
  TakeCentre(doc, record);
  double perimeter = 0.0;
  GetEllipseMeasures(doc, record, first_, second_, start_, span_, perimeter);
  UpdateData(false);
  if (!window) return;
  window->SetDlgItemText(kIdLength, LengthText(perimeter));
  if (record.entityType == kEntEllipse) {
    window->EnableDlgItem(kIdStart, false);
    window->EnableDlgItem(kIdSpan, false);
  }
  ShowEntityArea(*window, kIdEllipseArea, doc, entity_);
}

void CEllipseArcInfoPanel::DoDataExchange(bool save) {
  ExchangeCentre(save);
  ExchangeField(save, kIdFirstRadius, first_, enteredFirst_, kSizeRange);
  ExchangeField(save, kIdSecondRadius, second_, enteredSecond_, kSizeRange);
  ExchangeField(save, kIdStart, start_, enteredStart_, kAngleRange);
  ExchangeField(save, kIdSpan, span_, enteredSpan_, kSpanRange);
}

bool CEllipseArcInfoPanel::OnControlCommand(int controlId, std::uint16_t code) {
  if (CentreCommand(controlId, code)) return true;
  // The pointer does two jobs: it names the flag NoteEntered works on, and null tells that the
  // control is not one of this panel's.
  bool* entered = controlId == kIdFirstRadius    ? &enteredFirst_
                  : controlId == kIdSecondRadius ? &enteredSecond_
                  : controlId == kIdStart        ? &enteredStart_
                  : controlId == kIdSpan         ? &enteredSpan_
                                                 : nullptr;
  if (!entered) return false;
  if (NoteEntered(code, *entered)) return true;
  if (code != platform::kEnKillFocus) return false;
  const double old = controlId == kIdFirstRadius    ? first_
                     : controlId == kIdSecondRadius ? second_
                     : controlId == kIdStart        ? start_
                                                    : span_;
  UpdateData(true);
  OnShapeTyped(controlId, old);
  return true;
}

// Takes the points into their plane, turns them so that the first axis lies along +x, changes what
// was typed, and undoes both steps in reverse order. A first axis at 30 degrees is turned by -30
// here and by +30 at the end.
void CEllipseArcInfoPanel::OnShapeTyped(int controlId, double oldValue) {
  const double value = controlId == kIdFirstRadius    ? first_
                       : controlId == kIdSecondRadius ? second_
                       : controlId == kIdStart        ? start_
                                                      : span_;
  const bool angle = controlId == kIdStart || controlId == kIdSpan;
  if (std::fabs(value - oldValue) < (angle ? kAngleThreshold : kSizeThreshold)) return;
  const std::optional<Target> target = EditTarget();
  if (!target) return;
  CHALVDoc& doc = *target->doc;
  EntityRecord record = target->record;
  std::vector<PointRecord> points = ReadPoints(doc, record);
  if (points.size() < kEllipsePoints) return;

  // The frame in which the first axis lies along +x about the centre.
  PlaneFrame frame;
  frame.Into(points, points);
  // A copy, not a reference, since the points are rewritten while it serves as the pivot.
  const PointRecord centre = points[0];
  const double theta = AngleAbout(centre, points[5]);
  RotatePoints2D(points.data(), static_cast<int>(points.size()), -theta, centre.x, centre.y);
  // The lengths come from the points because the member of the edited radius already holds the new
  // value, and in shown units.
  const double a = std::hypot(points[5].x - centre.x, points[5].y - centre.y);
  const double b = std::hypot(points[6].x - centre.x, points[6].y - centre.y);
  // Both angles are measured before a radius changes, then handed to PlaceAt with the new radii so
  // that start and end land on the new curve.
  const double phi1 = AngleAbout(centre, points[1]);
  const double phi2 = AngleAbout(centre, points[2]);
  const double unit = UnitScale();
  bool typeChanged = false;
  switch (controlId) {
    case kIdFirstRadius: {
      const double newA = value * unit;
      // A first axis without length has no direction to scale along. Otherwise, with a unit of 1,
      // going from 4 to 6 multiplies the axis by 1.5, while the second axis keeps its length.
      if (a <= 0.0) return;
      points[5].x = centre.x + (points[5].x - centre.x) * newA / a;
      points[5].y = centre.y + (points[5].y - centre.y) * newA / a;
      PlaceAt(points[1], centre, newA, b, phi1);
      PlaceAt(points[2], centre, newA, b, phi2);
      break;
    }
    case kIdSecondRadius: {
      const double newB = value * unit;
      if (b <= 0.0) return;
      points[6].x = centre.x + (points[6].x - centre.x) * newB / b;
      points[6].y = centre.y + (points[6].y - centre.y) * newB / b;
      PlaceAt(points[1], centre, a, newB, phi1);
      PlaceAt(points[2], centre, a, newB, phi2);
      break;
    }
    case kIdStart: {
      // The difference is added to the angle found in the points, not the typed value itself.
      // Going from 30 to 45 turns the start by 15 degrees, and the end follows at the unchanged
      // span.
      const double turned = phi1 + (value - oldValue) / kDegreesPerRadian;
      PlaceAt(points[1], centre, a, b, turned);
      PlaceAt(points[2], centre, a, b, turned + span_ / kDegreesPerRadian);
      break;
    }
    default: {  // the span
      // 359.9995 is 0.0005 from a full turn and makes a whole ellipse; 359.99 is 0.01 away and
      // stays an arc, with just its end point placed anew.
      if (std::fabs(value - kFullTurnDegrees) >= kWholeEllipseSpan) {
        typeChanged = record.entityType != kEntEllipseArc;
        record.entityType = kEntEllipseArc;
        PlaceAt(points[2], centre, a, b, phi1 + value / kDegreesPerRadian);
      } else {
        // A whole ellipse: the type changes, the points stay as stored.
        typeChanged = record.entityType != kEntEllipse;
        record.entityType = kEntEllipse;
        points = ReadPoints(doc, target->record);
      }
      break;
    }
  }
  // The points read again for a whole ellipse were never turned, so turning them back would spoil
  // them. They are not written either; only the record changes. A radius typed for a whole ellipse
  // still takes the normal path.
  const bool whole = controlId == kIdSpan && record.entityType == kEntEllipse;
  if (!whole) {
    RotatePoints2D(points.data(), static_cast<int>(points.size()), theta, centre.x, centre.y);
    frame.Back(points);
  }
  if (!AllFinite(points)) return;
  {
    // The block ends the Edit before ShowLength reads the entity again.
    Edit edit(*target);
    if (typeChanged) doc.PutEntityRecord(target->entity, record);
    if (!whole) doc.PutPointsRelative(points.data(), static_cast<std::int32_t>(points.size()), record.firstPoint, 1);
    edit.RecomputeExtents();
  }
  // Turning the start does not alter the length, so its text can stay.
  if (controlId != kIdStart) ShowLength(doc, target->entity);
}

void CEllipseArcInfoPanel::OnOK() {
  AdvanceAlong({kIdCentreX, kIdCentreY, kIdCentreZ, kIdFirstRadius, kIdSecondRadius, kIdStart, kIdSpan});
}

// ---- Circle/Arc ----------------------------------------------------------------------------

CCircleArcInfoPanel::CCircleArcInfoPanel(CMainFrame& frame) : CRoundPanel(kPanelCircleArc, kTemplateCircle, frame) {}

void CCircleArcInfoPanel::ShowLength(const CHALVDoc& doc, std::int32_t entity) {
  EntityRecord record{};
  doc.GetEntityRecord(entity, record);
  double r = radius_, start = start_, span = span_, length = 0.0;
  GetArcMeasures(doc, record, r, start, span, length);
  if (Window()) Window()->SetDlgItemText(kIdLength, LengthText(length));
}

void CCircleArcInfoPanel::OnFill(CHALVDoc& doc, const EntityRecord& record) {
  double length = 0.0;
  GetArcMeasures(doc, record, radius_, start_, span_, length);
  TakeCentre(doc, record);
  UpdateData(false);
  if (platform::Dialog* window = Window()) {
    window->SetDlgItemText(kIdLength, LengthText(length));
    ShowEntityArea(*window, kIdCircleArea, doc, entity_);
  }
}

void CCircleArcInfoPanel::DoDataExchange(bool save) {
  ExchangeCentre(save);
  ExchangeField(save, kIdRadius, radius_, enteredRadius_, kSizeRange);
  ExchangeField(save, kIdStart, start_, enteredStart_, kAngleRange);
  ExchangeField(save, kIdSpan, span_, enteredSpan_, kSpanRange);
}

bool CCircleArcInfoPanel::OnControlCommand(int controlId, std::uint16_t code) {
  if (CentreCommand(controlId, code)) return true;
  bool* entered = controlId == kIdRadius  ? &enteredRadius_
                  : controlId == kIdStart ? &enteredStart_
                  : controlId == kIdSpan  ? &enteredSpan_
                                          : nullptr;
  if (!entered) return false;
  if (NoteEntered(code, *entered)) return true;
  if (code != platform::kEnKillFocus) return false;
  const double old = controlId == kIdRadius ? radius_ : controlId == kIdStart ? start_ : span_;
  UpdateData(true);
  OnShapeTyped(controlId, old);
  return true;
}

// A new radius is applied directly in space, which works for a tilted circle too. The angles need
// the circle's plane and so at least three points, where the radius manages with two.
void CCircleArcInfoPanel::OnShapeTyped(int controlId, double oldValue) {
  const double value = controlId == kIdRadius ? radius_ : controlId == kIdStart ? start_ : span_;
  const bool angle = controlId != kIdRadius;
  if (std::fabs(value - oldValue) < (angle ? kAngleThreshold : kSizeThreshold)) return;
  const std::optional<Target> target = EditTarget();
  if (!target) return;
  CHALVDoc& doc = *target->doc;
  const EntityRecord& record = target->record;
  std::vector<PointRecord> points = ReadPoints(doc, record);
  if (points.size() < 2) return;
  const double unit = UnitScale();
  if (controlId == kIdRadius) {
    // The ends move along their radii; the plane point stays.
    const PointRecord& c = points[0];
    const double r = Distance3D(c, points[1]);
    if (r <= 0.0) return;
    // With r 5, a unit of 1 and 8 typed, k is 1.6: a start 3, 4, 0 away from the centre moves to
    // 4.8, 6.4, 0. The loop begins at 1, so the centre that c refers to does not change.
    const double k = value * unit / r;
    for (std::size_t i = 1; i <= 2 && i < points.size(); ++i) {
      points[i].x = c.x + (points[i].x - c.x) * k;
      points[i].y = c.y + (points[i].y - c.y) * k;
      points[i].z = c.z + (points[i].z - c.z) * k;
    }
  } else {
    if (points.size() < 3) return;
    // Centre, plane point, start, end: the plane of the first three.
    std::vector<PointRecord> work = {points[0], points.size() >= kCirclePoints ? points[3] : points[2], points[1],
                                     points[2]};
    PlaneFrame frame;
    // The braces pass copies of the three points, since Into rewrites work itself.
    frame.Into(work, {work[0], work[1], work[2]});
    const PointRecord& c = work[0];
    const double r = std::hypot(work[2].x - c.x, work[2].y - c.y);
    // The typed angle counts from the start shown.
    const double start = AngleAbout(c, work[2]) + (controlId == kIdStart ? (value - oldValue) / kDegreesPerRadian : 0.0);
    // When the start is typed the span shown is kept, so the end turns along: from start 30 to 45
    // with a span of 90, the end goes from 120 to 135.
    const double span = (controlId == kIdSpan ? value : span_) / kDegreesPerRadian;
    // For a full circle the end is copied from the start, so that both match exactly; computing it
    // a whole turn further could miss by rounding. The test is for 360 itself, without the
    // tolerance the ellipse has.
    const bool full = (controlId == kIdSpan ? value : span_) == kFullTurnDegrees;
    if (controlId == kIdStart) PlaceAt(work[2], c, r, r, start);
    if (full) {
      work[3] = work[2];
    } else {
      PlaceAt(work[3], c, r, r, start + span);
    }
    frame.Back(work);
    points[0] = work[0];
    if (points.size() >= kCirclePoints) points[3] = work[1];
    points[1] = work[2];
    points[2] = work[3];
  }
  if (!AllFinite(points)) return;
  {
    Edit edit(*target);
    doc.PutPointsRelative(points.data(), static_cast<std::int32_t>(points.size()), record.firstPoint, 1);
    edit.RecomputeExtents();
  }
  if (controlId != kIdStart) ShowLength(doc, target->entity);
}

void CCircleArcInfoPanel::OnOK() {
  AdvanceAlong({kIdCentreX, kIdCentreY, kIdCentreZ, kIdRadius, kIdStart, kIdSpan});
}
