/*
 * Fills and edits the Info box panels of entities made of a point list. A fill loads the chosen
 * point and the read-outs from the entity into members, and UpdateData(false) puts the members
 * into the fields. When a coordinate field loses the focus, CPointListPanel reads it back and
 * hands the old and new value to the panel's OnCoordinateTyped, which drops tiny changes, asks
 * EditTarget for the entity and writes the points under an Edit. Fields hold user units and points
 * hold drawing units, so coordinates are divided by UnitScale() on the way out and multiplied by
 * it on the way back.
 */
#include "ui/infobox/pointpanels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/halvapp.h"
#include "core/plane.h"
#include "document/halvdoc.h"
#include "document/infocmds.h"
#include "document/measure.h"
#include "frame/mainframe.h"
#include "platform/dialogs/dialog.h"
#include "platform/system/stringtable.h"
#include "ui/dialogs/command/hatchpatterndialog.h"
#include "ui/infobox/panelitems.h"

namespace {

constexpr std::uint16_t kTemplateVector = 8155;
constexpr std::uint16_t kTemplateArrow = 8156;
constexpr std::uint16_t kTemplatePlane = 8142;
constexpr std::uint16_t kTemplateHatch = 8137;

constexpr int kIdVectorArea = 7048;
constexpr int kIdPlaneArea = 3092;
constexpr int kIdSmooth = 2948;
constexpr int kIdPatternButton = 3182;
constexpr int kIdHatchScale = 3184;
constexpr int kIdHatchAngle = 3186;
constexpr int kIdPatternName = 3453;
// Characters of a hatch's pattern name shown.
constexpr int kShownPatternName = 40;

// The smallest changes written back, as shown (user units or degrees) or,
// for the hatch's points and scale, in drawing units.
constexpr double kVectorThreshold = 0.01;
// In shown units like the vector's, but far finer, so a typed change of 0.001 moves a plane corner
// while the vector and arrow panels ignore it.
constexpr double kPlaneThreshold = 1e-6;
constexpr double kHatchPointThreshold = 0.0001;
constexpr double kHatchScaleThreshold = 0.0001;
constexpr double kAngleThreshold = 0.01;
// Subtracting from 90 converts in both directions: a direction of 60 degrees shows as 30, and a
// typed 30 gives 60 again.
constexpr double kGeographicQuarter = 90.0;

struct TypeTitle {
  unsigned type;
  unsigned string;
  const char* text;
};
// Searched by entity type, which SubKindOf reports as the panel's sub-kind; a type added there
// needs a row here or its title is empty.
constexpr TypeTitle kVectorTitles[] = {
    {kEntVector, 14, "Vector"}, {kEntCurve, 64349, "Curve"}, {kEntBezier, 20, "Bezier"},
    {kEntBezierCurve, 64107, "Bezier Curve"}};

// Returns a reference, so callers assign through it to change one coordinate and keep the other
// two. Any axis other than 0 or 1 means z.
double& Coordinate(PointRecord& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

}  // namespace

// ---- The point list ------------------------------------------------------------------

CPointListPanel::CPointListPanel(int kind, std::uint16_t templateId, CMainFrame& frame, bool hasZ)
    : CInfoPanel(kind, templateId, frame), hasZ_(hasZ) {}

void CPointListPanel::FillPointList(CHALVDoc& doc, const EntityRecord& record) {
  chosen_ = RefillPointList(Window(), ListedPoints(record));
  TakeChosenPoint(doc, record);
}

// Starts from a zeroed point, so an entity without points shows zeros instead of reading outside
// its list. With a unit scale of 10, a stored x of 250 is shown as 25. Z also goes through ShownZ,
// after the division.
void CPointListPanel::TakeChosenPoint(const CHALVDoc& doc, const EntityRecord& record) {
  PointRecord p{};
  if (record.firstPoint >= 0 && record.pointCount > 0)
    doc.GetPointsRelative(&p, 1, record.firstPoint + std::clamp(chosen_, 0, record.pointCount - 1));
  const double unit = UnitScale();
  x_ = p.x / unit;
  y_ = p.y / unit;
  z_ = ShownZ(p.z / unit);
}

// The Z field is left out when the panel was built without one, as the hatch panel is; z_ then
// keeps its value from the last TakeChosenPoint.
void CPointListPanel::DoDataExchange(bool save) {
  ExchangeField(save, kIdFieldX, x_, enteredX_, kCoordinateRange);
  ExchangeField(save, kIdFieldY, y_, enteredY_, kCoordinateRange);
  if (hasZ_) ExchangeField(save, kIdFieldZ, z_, enteredZ_, kCoordinateRange);
}

bool CPointListPanel::OnControlCommand(int controlId, std::uint16_t code) {
  if (controlId == kIdPointList && code == platform::kCbnSelChange) {
    CHALVDoc* doc = LiveDocument();
    // The entity index may no longer fit the live drawing, so it is checked before the record is
    // read. The message still counts as handled.
    if (!doc || entity_ < 0 || entity_ >= doc->GetEntityCount()) return true;
    EntityRecord record{};
    doc->GetEntityRecord(entity_, record);
    // A negative selection becomes point 0. The inner max keeps the upper bound from falling below
    // 0 for an empty list, which std::clamp does not allow.
    chosen_ = std::clamp(Window()->GetCurSel(kIdPointList), 0, std::max(ListedPoints(record) - 1, 0));
    TakeChosenPoint(*doc, record);
    UpdateData(false);
    return true;
  }
  const int axis = controlId == kIdFieldX ? 0 : controlId == kIdFieldY ? 1 : controlId == kIdFieldZ ? 2 : -1;
  if (axis < 0 || (axis == 2 && !hasZ_)) return false;
  bool& entered = axis == 0 ? enteredX_ : axis == 1 ? enteredY_ : enteredZ_;
  // NoteEntered sees the notification first, with the flag of this very field; a code it takes
  // never reaches the write-back below.
  if (NoteEntered(code, entered)) return true;
  if (code == platform::kEnKillFocus) {
    double& value = axis == 0 ? x_ : axis == 1 ? y_ : z_;
    // The old value must be copied before UpdateData(true), because `value` refers to the member
    // that the exchange overwrites. Afterwards `old` and `value` are the two sides of the
    // comparison in OnCoordinateTyped.
    const double old = value;
    UpdateData(true);
    OnCoordinateTyped(axis, old, value);
    return true;
  }
  return false;
}

// Moves the focus along the fields instead of closing anything. The last field, Z or else Y, keeps
// the focus.
void CPointListPanel::OnOK() {
  switch (FocusedControl()) {
    case kIdPointList: FocusField(kIdFieldX); break;
    case kIdFieldX: FocusField(kIdFieldY); break;
    case kIdFieldY:
      if (hasZ_) FocusField(kIdFieldZ);
      break;
    default: break;
  }
}

void CPointListPanel::ShowLength(int controlId, double length) {
  if (Window()) Window()->SetDlgItemText(controlId, LengthText(length));
}

// ---- Vector ------------------------------------------------------------------------

CVectorInfoPanel::CVectorInfoPanel(CMainFrame& frame) : CPointListPanel(kPanelVector, kTemplateVector, frame, true) {}

int CVectorInfoPanel::SubKindOf(const CHALVDoc&, const EntityRecord& record) const { return record.entityType; }

std::string CVectorInfoPanel::TitleOfSubKind(int subKind) const {
  for (const TypeTitle& t : kVectorTitles)
    if (static_cast<int>(t.type) == subKind) return platform::ResString(t.string, t.text);
  return {};
}

void CVectorInfoPanel::OnFill(CHALVDoc& doc, const EntityRecord& record) {
  FillPointList(doc, record);
  UpdateData(false);
  ShowLength(kIdLength, GetEntityLength(doc, record));
  if (platform::Dialog* window = Window()) {
    window->SetDlgItemText(kIdPointCount, std::to_string(record.pointCount));
    // Measured when the panel takes the entity, not again after its edits.
    if (areaDoc_ != &doc || areaEntity_ != entity_) {
      ShowEntityArea(*window, kIdVectorArea, doc, entity_);
      // Drawing and index are remembered together, since the same index can name an entity in
      // another drawing too.
      areaDoc_ = &doc;
      areaEntity_ = entity_;
    }
  }
}

void CVectorInfoPanel::OnCoordinateTyped(int axis, double oldShown, double newShown) {
  // Compared as shown: typing 12.504 over 12.5 differs by 0.004 and writes nothing, so leaving an
  // unchanged field makes no edit.
  if (std::fabs(newShown - oldShown) < kVectorThreshold) return;
  const std::optional<Target> target = EditTarget();
  if (!target) return;
  CHALVDoc& doc = *target->doc;
  const EntityRecord& record = target->record;
  const int k = std::clamp(chosen_, 0, std::max(record.pointCount - 1, 0));
  PointRecord p{};
  // The stored point is read first so that the two coordinates that were not typed go back at full
  // precision, not as rounded in the fields.
  doc.GetPointsRelative(&p, 1, record.firstPoint + k);
  // Undoes the display steps in reverse order: Z passes StoredZ first, then the value is scaled to
  // drawing units.
  Coordinate(p, axis) = (axis == 2 ? StoredZ(newShown) : newShown) * UnitScale();
  if (!AllFinite({p})) return;
  {
    // The braces end the edit before the record is read again below. The extents are recomputed
    // while it is still open, after the point is in place.
    Edit edit(*target);
    doc.PutPointsRelative(&p, 1, record.firstPoint + k, 1);
    edit.RecomputeExtents();
  }
  // The record in the target was taken before the write, so the length is measured from a fresh
  // one.
  EntityRecord changed{};
  doc.GetEntityRecord(target->entity, changed);
  ShowLength(kIdLength, GetEntityLength(doc, changed));
}

// ---- Arrow --------------------------------------------------------------------------

CArrowInfoPanel::CArrowInfoPanel(CMainFrame& frame) : CPointListPanel(kPanelArrow, kTemplateArrow, frame, true) {}

// An arrow's last two points form its head. With 5 points, the list numbers points 0 to 2, and the
// head size is the distance between points 3 and 4: (0,0,0) and (3,4,0) give 5 at a unit scale of
// 1. Fewer than two points leave the size at 0.
void CArrowInfoPanel::OnFill(CHALVDoc& doc, const EntityRecord& record) {
  FillPointList(doc, record);
  headSize_ = 0.0;
  if (record.pointCount >= 2) {
    PointRecord head[2];
    doc.GetPointsRelative(head, 2, record.firstPoint + record.pointCount - 2);
    headSize_ = std::hypot(head[1].x - head[0].x, head[1].y - head[0].y, head[1].z - head[0].z) / UnitScale();
  }
  UpdateData(false);
  ShowLength(kIdLength, GetEntityLength(doc, record));
  if (platform::Dialog* window = Window())
    window->SetDlgItemText(kIdPointCount, std::to_string(ListedPoints(record)));
}

void CArrowInfoPanel::OnCoordinateTyped(int axis, double oldShown, double newShown) {
  if (std::fabs(newShown - oldShown) < kVectorThreshold) return;
  const std::optional<Target> target = EditTarget();
  if (!target) return;
  CHALVDoc& doc = *target->doc;
  const EntityRecord& record = target->record;
  // The head's points are not listed: the choice stays on the shaft.
  const int k = std::clamp(chosen_, 0, std::max(ListedPoints(record) - 1, 0));
  PointRecord p{};
  // The clamped index counts from the entity's first point, so it must stay within the listed
  // shaft points: with 5 points stored, 0 to 2.
  doc.GetPointsRelative(&p, 1, record.firstPoint + k);
  Coordinate(p, axis) = (axis == 2 ? StoredZ(newShown) : newShown) * UnitScale();
  if (!AllFinite({p})) return;
  {
    Edit edit(*target);
    doc.PutPointsRelative(&p, 1, record.firstPoint + k, 1);
    edit.RecomputeExtents();
  }
  EntityRecord changed{};
  doc.GetEntityRecord(target->entity, changed);
  ShowLength(kIdLength, GetEntityLength(doc, changed));
}

// ---- Plane ----------------------------------------------------------------------------

bool MovePlaneCorner(std::vector<PointRecord>& ring, int k, const PointRecord& moved) {
  const int n = static_cast<int>(ring.size());
  // Checked before anything is changed, so a rejected index leaves the ring as it was; an empty
  // ring is rejected here too.
  if (k < 0 || k >= n) return false;
  // The first and the last point are one corner of the closed ring.
  if (k == 0 || k == n - 1) {
    ring.front() = moved;
    ring.back() = moved;
  } else {
    ring[static_cast<std::size_t>(k)] = moved;
  }
  // Four points are three corners and the closing one. Three corners always share a plane, so
  // there is nothing to project.
  if (n <= 4) return true;
  // The plane of the other corners (the closing point is corner 0 again):
  // the moved corner falls onto it along its normal, and they stay put.
  const int movedCorner = k == n - 1 ? 0 : k;
  // Take the square (0,0,0), (10,0,0), (10,10,0), (0,10,0) with its closing point, and corner 2
  // moved to (12,10,5). The others lie in z = 0 with a unit normal along z, the distance off the
  // plane is 5 either way, and the corner lands on (12,10,0).
  std::vector<PointRecord> others;
  others.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n - 1; ++i)
    if (i != movedCorner) others.push_back(ring[static_cast<std::size_t>(i)]);
  double nx = 0.0, ny = 0.0, nz = 0.0;
  // Corners all on one line have no plane to keep.
  if (!PolygonNormal(others.data(), static_cast<int>(others.size()), &nx, &ny, &nz, 0)) return true;
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  // Written as a negated test so that a NaN length also returns here, before the divisions.
  if (!(length > 0.0)) return true;
  nx /= length;
  ny /= length;
  nz /= length;
  PointRecord& corner = ring[static_cast<std::size_t>(movedCorner)];
  const PointRecord& on = others.front();
  // Signed distance from the plane, measured along the unit normal from one of the unmoved
  // corners. Flipping the normal flips the sign too, so the correction below comes out the same.
  const double off = (corner.x - on.x) * nx + (corner.y - on.y) * ny + (corner.z - on.z) * nz;
  corner.x -= off * nx;
  corner.y -= off * ny;
  corner.z -= off * nz;
  // The ring stays closed.
  if (movedCorner == 0) ring.back() = ring.front();
  return true;
}

CPlaneInfoPanel::CPlaneInfoPanel(CMainFrame& frame) : CPointListPanel(kPanelPlane, kTemplatePlane, frame, true) {}

void CPlaneInfoPanel::ShowMeasures(const CHALVDoc& doc, const EntityRecord& record) {
  ShowLength(kIdLength, GetEntityLength(doc, record));
  // One spare point is added, while PolygonArea is still given the record's count: 5 points make a
  // vector of 6. The area code may write just past the count, and the spare slot takes that write.
  std::vector<PointRecord> points = ReadPoints(doc, record);
  // The area works in place and closes an open list after its end.
  points.push_back(points.empty() ? PointRecord{} : points.front());
  const double unit = UnitScale();
  // The sign depends on the direction the corners run in, hence fabs. An area scales with the
  // square of the unit: 5000 at a unit scale of 10 shows as 50.
  const double area = std::fabs(PolygonArea(points.data(), record.pointCount)) / (unit * unit);
  ShowLength(kIdPlaneArea, area);
  if (platform::Dialog* window = Window())
    window->SetDlgItemText(kIdPointCount, std::to_string(record.pointCount));
}

void CPlaneInfoPanel::OnFill(CHALVDoc& doc, const EntityRecord& record) {
  ShowMeasures(doc, record);
  FillPointList(doc, record);
  UpdateData(false);
  // The caption describes the whole selection, not just the entity the panel shows.
  if (platform::Dialog* window = Window()) window->SetDlgItemText(kIdSmooth, SmoothStateText(GetSelectionSmoothState(doc)));
}

void CPlaneInfoPanel::OnCoordinateTyped(int axis, double oldShown, double newShown) {
  if (std::fabs(newShown - oldShown) <= kPlaneThreshold) return;
  const std::optional<Target> target = EditTarget();
  if (!target) return;
  CHALVDoc& doc = *target->doc;
  const EntityRecord& record = target->record;
  std::vector<PointRecord> ring = ReadPoints(doc, record);
  const int k = std::clamp(chosen_, 0, std::max(record.pointCount - 1, 0));
  if (ring.empty()) return;
  PointRecord moved = ring[static_cast<std::size_t>(k)];
  Coordinate(moved, axis) = (axis == 2 ? StoredZ(newShown) : newShown) * UnitScale();
  // Both checks work on the copy in memory, so returning here leaves the drawing untouched.
  if (!MovePlaneCorner(ring, k, moved) || !AllFinite(ring)) return;
  {
    Edit edit(*target);
    // The whole ring is written, not one point, because moving the first corner also moves the
    // closing point.
    doc.PutPointsRelative(ring.data(), record.pointCount, record.firstPoint, 1);
    edit.RecomputeExtents();
  }
  // The corner as it lies on the plane now.
  TakeChosenPoint(doc, record);
  // Dropping the corner onto the plane can change coordinates that were not typed, so all three
  // fields are refreshed.
  UpdateData(false);
  EntityRecord changed{};
  doc.GetEntityRecord(target->entity, changed);
  ShowMeasures(doc, changed);
}

bool CPlaneInfoPanel::OnControlCommand(int controlId, std::uint16_t code) {
  // Code 0 is a button click; other notifications go on to the point list and the coordinate
  // fields.
  if (controlId == kIdSmooth && code == 0) {
    OnSmooth();
    return true;
  }
  return CPointListPanel::OnControlCommand(controlId, code);
}

void CPlaneInfoPanel::OnSmooth() {
  const std::optional<Target> target = EditTarget();
  if (!target) return;
  // Switches the whole selection; the target only shows that editing is possible and names the
  // drawing.
  const int state = ToggleSelectionSmooth(*target->doc);
  if (platform::Dialog* window = Window()) window->SetDlgItemText(kIdSmooth, SmoothStateText(state));
}

// ---- Hatch ----------------------------------------------------------------------------

CHatchInfoPanel::CHatchInfoPanel(CMainFrame& frame) : CPointListPanel(kPanelHatch, kTemplateHatch, frame, false) {}

// The last point is not part of the boundary: the line from the first point to it gives the
// pattern's direction. From (0,0) to (0,1) that is 90 degrees, shown as 0 with geographic angles.
double CHatchInfoPanel::ShownAngle(const std::vector<PointRecord>& points) const {
  if (points.size() < 2) return 0.0;
  const double degrees =
      VectorAngle(points.back().x - points.front().x, points.back().y - points.front().y, nullptr) * kDegreesPerRadian;
  return GeographicAngle() ? kGeographicQuarter - degrees : degrees;
}

void CHatchInfoPanel::OnFill(CHALVDoc& doc, const EntityRecord& record) {
  FillPointList(doc, record);
  const std::vector<PointRecord> points = ReadPoints(doc, record);
  scale_ = record.lineScale;
  angle_ = ShownAngle(points);
  // Zero-filled and one longer than the characters asked for, so the name is terminated even when
  // it is cut at 40.
  char name[kShownPatternName + 1] = {};
  doc.GetStringChars(name, record.stringId, kShownPatternName);
  patternName_ = name;
  if (platform::Dialog* window = Window()) {
    window->SetDlgItemText(kIdPatternName, patternName_);
    window->SetDlgItemText(kIdPointCount, std::to_string(ListedPoints(record)));
    // Has to follow the assignment of patternName_, which OnDrawItem reads to pick the picture.
    window->RedrawDlgItem(kIdPatternButton);
  }
  UpdateData(false);
}

void CHatchInfoPanel::DoDataExchange(bool save) {
  CPointListPanel::DoDataExchange(save);
  ExchangeField(save, kIdHatchScale, scale_, enteredScale_, kSmallScaleRange);
  ExchangeField(save, kIdHatchAngle, angle_, enteredAngle_, kAngleRange);
}

bool CHatchInfoPanel::OnControlCommand(int controlId, std::uint16_t code) {
  if (controlId == kIdPatternButton && code == 0) {
    OnPatternButton();
    return true;
  }
  if (controlId == kIdHatchScale || controlId == kIdHatchAngle) {
    bool& entered = controlId == kIdHatchScale ? enteredScale_ : enteredAngle_;
    if (NoteEntered(code, entered)) return true;
    if (code != platform::kEnKillFocus) return false;
    // Both values are saved because UpdateData(true) reads both fields, whichever one lost the
    // focus.
    const double oldScale = scale_;
    const double oldAngle = angle_;
    UpdateData(true);
    if (controlId == kIdHatchScale) OnScaleTyped(oldScale);
    else OnAngleTyped(oldAngle);
    return true;
  }
  return CPointListPanel::OnControlCommand(controlId, code);
}

bool CHatchInfoPanel::OnDrawItem(const platform::DrawItem& item) {
  if (item.controlId == kIdPatternButton) {
    CHALVDoc* doc = frame_.GetActiveChildDocument();
    // The name belongs to the drawing the panel was filled from. While another one is active an
    // empty name is passed, which leaves just the border.
    DrawHatchPatternItem(item, doc == doc_ ? patternName_ : std::string(), frame_);
    return true;
  }
  return CInfoPanel::OnDrawItem(item);
}

// Ignores the old shown value and compares with the stored point, in drawing units.
void CHatchInfoPanel::OnCoordinateTyped(int axis, double, double newShown) {
  const std::optional<Target> target = EditTarget();
  if (!target) return;
  CHALVDoc& doc = *target->doc;
  const EntityRecord& record = target->record;
  std::vector<PointRecord> points = ReadPoints(doc, record);
  const int n = static_cast<int>(points.size());
  if (n < 2) return;
  // With 6 points, 0 to 4 are the ring, 4 repeating 0, and 5 is the direction point; the choice is
  // held to 0 to 4.
  const int k = std::clamp(chosen_, 0, n - 2);
  const double value = newShown * UnitScale();
  PointRecord& p = points[static_cast<std::size_t>(k)];
  if (std::fabs(value - Coordinate(p, axis)) < kHatchPointThreshold) return;
  // The direction must be taken before the point changes: moving the first point would otherwise
  // turn the pattern.
  const double theta = VectorAngle(points.back().x - points.front().x, points.back().y - points.front().y, nullptr);
  Coordinate(p, axis) = value;
  // Either end of the ring moves the other with it, and the direction
  // point stays at distance 1 from the first point.
  if (k == 0 || k == n - 2) {
    points[static_cast<std::size_t>(k == 0 ? n - 2 : 0)] = p;
    PointRecord& direction = points.back();
    direction.x = points.front().x + std::cos(theta);
    direction.y = points.front().y + std::sin(theta);
    direction.z = points.front().z;
  }
  if (!AllFinite(points)) return;
  {
    Edit edit(*target);
    doc.PutPointsRelative(points.data(), n, record.firstPoint, 1);
    edit.RecomputeExtents();
  }
}

void CHatchInfoPanel::OnScaleTyped(double oldScale) {
  const std::optional<Target> target = EditTarget();
  if (!target) return;
  // scale_ already holds the typed value here. It has to differ both from the stored scale and
  // from what the field held before.
  if (std::fabs(target->record.lineScale - scale_) < kHatchScaleThreshold || scale_ == oldScale) return;
  EntityRecord record = target->record;
  // The scale is stored as a float, so a later fill may show a slightly rounded value.
  record.lineScale = static_cast<float>(scale_);
  Edit edit(*target);
  target->doc->PutEntityRecord(target->entity, record);
}

void CHatchInfoPanel::OnAngleTyped(double) {
  const std::optional<Target> target = EditTarget();
  if (!target) return;
  CHALVDoc& doc = *target->doc;
  const EntityRecord& record = target->record;
  std::vector<PointRecord> points = ReadPoints(doc, record);
  if (points.size() < 2 || std::fabs(ShownAngle(points) - angle_) < kAngleThreshold) return;
  // With geographic angles a typed 30 becomes 60 degrees, which puts the direction point at about
  // (0.5, 0.866) from the first point. Its z stays as stored.
  const double a = (GeographicAngle() ? kGeographicQuarter - angle_ : angle_) / kDegreesPerRadian;
  PointRecord& direction = points.back();
  direction.x = points.front().x + std::cos(a);
  direction.y = points.front().y + std::sin(a);
  Edit edit(*target);
  // Just the direction point is written. It is no boundary corner, and the extents are not
  // recomputed.
  doc.PutPointsRelative(&direction, 1, record.firstPoint + record.pointCount - 1, 1);
}

void CHatchInfoPanel::OnPatternButton() {
  const std::optional<Target> target = EditTarget();
  if (!target) return;
  if (!RunHatchPanelPatternButton(*target->doc, target->entity)) return;
  EntityRecord record{};
  target->doc->GetEntityRecord(target->entity, record);
  std::int32_t kind = Kind();
  // Filled again from the drawing so that the panel shows what the pattern dialog stored.
  Fill(*target->doc, target->entity, kind);
}

// Replaces the base order: there is no Z, so Y leads to the pattern button, where Enter opens the
// pattern choice. Scale leads to angle.
void CHatchInfoPanel::OnOK() {
  switch (FocusedControl()) {
    case kIdPointList: FocusField(kIdFieldX); break;
    case kIdFieldX: FocusField(kIdFieldY); break;
    case kIdFieldY: FocusField(kIdPatternButton, false); break;
    case kIdPatternButton: OnPatternButton(); break;
    case kIdHatchScale: FocusField(kIdHatchAngle); break;
    default: break;
  }
}
