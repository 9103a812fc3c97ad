// Tangent lines to circles, arcs and ellipses, and circles touching two or
// three picked lines and circles. The picks are made here and kept as the
// running command's items; the entities are turned into their plane and
// the plane geometry (core/tangents.h) does the rest. Nothing is added
// until the builder adds the result, so the rubber band runs the same
// computations freely.

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/docaccess.h"
#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "core/curves.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "core/tangents.h"
#include "document/completionbuilders.h"
#include "document/halvdoc.h"
#include "view/halvview.h"
#include "view/pick.h"

namespace {

constexpr double kPickAperture = 20.0;
// The lines and circles a tangent circle touches (vectors, circles and
// arcs, planes).
constexpr std::int32_t kTouchPickFlags = kPickVectors | kPickCircles | kPickPlanes;
// Circles, arcs, ellipses and elliptical arcs, by type letter.
constexpr char kTangentTypes[] = {static_cast<char>(kEntCircleArc), static_cast<char>(kEntEllipse),
                                  static_cast<char>(kEntEllipseArc), static_cast<char>(kEntEllipseArc5), 0};
// Depth tolerances: a circle flat in a 2-D drawing (tangent lines), an
// entity in the working plane (tangent circles), a circle's points off the
// plane of the picks (three entities).
constexpr double kFlatCircleTolerance = 0.001;
// Applies to circles touching two entities, and to three picks when they are all lines.
constexpr double kInPlaneTolerance = 0.01;
// Applies to three picks as soon as one of them is a circle.
constexpr double kCircleInPlaneTolerance = 0.001;
// How far the second circle of Tangent between Circles may lie off the
// first one's plane: at its centre and start, and at any point.
constexpr double kSecondCircleCentreTolerance = 0.02;
constexpr double kSecondCirclePointTolerance = 0.01;
// The third definition point of a circle touching three entities lies this
// far from its touching point.
constexpr double kPlanePointDistance = 100.0;
// Defining points read of a circle or ellipse, and the room the ellipse
// frame writes into.
constexpr int kDefinitionPoints = 7;
// One more than the points read. EllipseCircleFrame copies into an array of this size and may
// write index 5 even when four points came in.
constexpr int kDefinitionRoom = 8;
constexpr double kDefaultTangentRadius = 160.0;

// Drops the depth, so the point must already be turned into the working plane.
PlanePoint XY(const PointRecord& p) { return {p.x, p.y}; }
// Measures in space, for use before anything is turned into a plane.
double Distance3(const PointRecord& a, const PointRecord& b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}
// The base is taken by value; its fields other than the coordinates carry over into the result.
PointRecord At(PointRecord base, PlanePoint p, double z) {
  base.x = p.x;
  base.y = p.y;
  base.z = z;
  return base;
}

bool IsEllipseType(unsigned type) { return type == kEntEllipse || type == kEntEllipseArc || type == kEntEllipseArc5; }
// A plane counts as a line because the code uses just its picked segment. What is neither line nor
// ellipse is treated as a circle, with its centre at point 0 and a rim point at 1.
bool IsLineType(unsigned type) { return type == kEntVector || type == kEntPlane; }

// The pick flags with "Selected Entities Only" applied.
std::int32_t WithSelection(const CHALVDoc& doc, std::int32_t flags) {
  // Without a selection the flag is left off, since restricting the pick would then leave nothing
  // to find.
  const CHALVApp* app = HalvApp();
  if (app && app->m_inputSettings.applyToSelection && doc.HasSelection()) flags |= kPickSelectedOnly;
  return flags;
}

double TangentRadius() {
  const CHALVApp* app = HalvApp();
  return app ? app->m_staged.tangentCircleRadius : kDefaultTangentRadius;
}

// A picked entity, the pick moved onto it and the segment it lies on.
struct Picked {
  std::int32_t entity = -1;
  PointRecord point{};
  std::int32_t segment = 0;
};

// On failure out keeps its former contents. On success its point is the one the pick left in
// probe[0], not the cursor position passed in.
bool PickAt(CHALVView& view, const PointRecord& at, std::int32_t flags, const char* types, Picked& out) {
  PointRecord probe[3] = {at, at, at};
  std::int32_t entity = -1;
  std::int32_t segment = 0;
  if (!PickEntity({view, probe, &entity, &segment, nullptr, flags, kPickAperture, types, -1}) || entity < 0) return false;
  out.entity = entity;
  out.point = probe[0];
  out.segment = segment;
  return true;
}

// The segment goes into the first four bytes of extra. The item starts zeroed, so storing a fresh
// one also clears a tangent end kept there before.
CHALVDoc::CommandItem ItemOf(const Picked& p) {
  CHALVDoc::CommandItem item{};
  item.entity = p.entity;
  item.point = p.point;
  std::memcpy(item.extra, &p.segment, sizeof p.segment);
  return item;
}

// Must read the same layout that ItemOf writes. The bytes are copied rather than cast because
// extra promises no alignment for the value.
Picked PickedOf(const CHALVDoc::CommandItem& item) {
  Picked p;
  p.entity = item.entity;
  p.point = item.point;
  std::memcpy(&p.segment, item.extra, sizeof p.segment);
  return p;
}

// The tangent end kept behind the segment of a Tangent between Circles item.
PointRecord TangentEndOf(const CHALVDoc::CommandItem& item) {
  PointRecord end{};
  std::memcpy(&end, item.extra + sizeof(std::int32_t), sizeof end);
  return end;
}
// Writes behind the segment, which stays intact, so PickedOf still works on the item.
void SetTangentEnd(CHALVDoc::CommandItem& item, const PointRecord& end) {
  std::memcpy(item.extra + sizeof(std::int32_t), &end, sizeof end);
}
// Guards the layout shared by the four helpers above: a larger PointRecord would otherwise write
// past extra.
static_assert(sizeof(std::int32_t) + sizeof(PointRecord) <= sizeof(CHALVDoc::CommandItem{}.extra));

// A remembered index can outlive its entity, so it is tested before use.
bool ValidEntity(const CHALVDoc& doc, std::int32_t entity) { return entity >= 0 && entity < doc.GetEntityCount(); }

// The picks remembered by the running command, the first slots that hold
// an existing entity.
int RememberedPicks(const CHALVDoc& doc, Picked* out, int wanted) {
  // Stops at the first slot that fails: with slot 0 invalid and slot 1 valid the result is 0, and
  // both are picked again. The slot numbers therefore match the indexes in out.
  CHALVDoc::CommandItem items[CHALVDoc::kCommandMaxItems]{};
  const int n = doc.GetCommandItems(items, CHALVDoc::kCommandMaxItems);
  int valid = 0;
  while (valid < wanted && valid < n && ValidEntity(doc, items[valid].entity)) {
    out[valid] = PickedOf(items[valid]);
    ++valid;
  }
  return valid;
}

// The entity's picks kept in slot, or picked at the point and remembered.
bool RememberedOrPicked(CHALVDoc& doc, CHALVView& view, int slot, int remembered, const PointRecord& at,
                        std::int32_t flags, const char* types, Picked& out) {
  // For such a slot RememberedPicks has already filled out, so the caller must pass the same
  // element it filled there.
  if (slot < remembered) return true;
  if (!PickAt(view, at, flags, types, out)) return false;
  doc.SetCommandItem(ItemOf(out), slot);
  return true;
}

std::vector<PointRecord> StoredPoints(const CHALVDoc& doc, std::int32_t entity) {
  // One extra element keeps the buffer non-empty for an entity without points; the resize below
  // then cuts it to the number really read.
  std::vector<PointRecord> points(static_cast<std::size_t>(std::max(doc.GetEntityPointCount(entity), 0)) + 1);
  std::int32_t n = 0;
  doc.GetEntityPoints(entity, points.data(), n, static_cast<std::int32_t>(points.size()));
  points.resize(static_cast<std::size_t>(n));
  return points;
}

// The two stored points of the entity's segment.
std::array<PointRecord, 2> SegmentPoints(const CHALVDoc& doc, const Picked& p) {
  // The segment number serves as the index of its first point, so segment 2 reads points 2 and 3.
  std::array<PointRecord, 2> s{};
  doc.GetEntityPointRange(p.entity, p.segment, 2, s.data());
  return s;
}

bool ZWithin(const PointRecord* points, std::size_t count, double depth, double tolerance) {
  // The limit itself still passes, and an empty list passes as well, so callers check the point
  // count themselves.
  for (std::size_t i = 0; i < count; ++i)
    if (std::abs(points[i].z - depth) > tolerance) return false;
  return true;
}

// Points turned into a plane.
PointRecord Turned(PointRecord p, const PlaneRotation& r) {
  // Works on the copy, leaving the caller's point unturned.
  RotatePointToPlane(&p, r);
  return p;
}

// Writes the count result points at the depth and turns them back out of
// the plane in a 3-D drawing.
void FinishResult(PointRecord* points, int count, const PointRecord* result, double depth, bool flat,
                  const PlaneRotation& rotation) {
  for (int i = 0; i < count; ++i) {
    // The whole record is copied first, then its depth is replaced, because turning back needs the
    // points to lie exactly in the plane.
    points[i] = result[i];
    points[i].z = depth;
  }
  if (!flat) RotatePointsFromPlane(points, count, rotation, 1, 0.0);
}

// The circle or ellipse a tangent line touches, in its plane.
struct TouchedCurve {
  // ReadTouchedCurve fills this, and IntoCurve and OutOfCurve then use it to move points between
  // the drawing and a frame where the curve is a circle. After reading, def holds points in the
  // plane and no longer in drawing coordinates.
  unsigned type = 0;
  std::array<PointRecord, kDefinitionRoom> def{};
  int count = 0;
  // Cosines 1 and sines 0: no turn, as a 2-D drawing needs.
  PlaneRotation rotation{1.0, 0.0, 1.0, 0.0};
  double depth = 0.0;
  bool flat = true;
  EllipseFrame frame;  // ratio 1 for a circle
  double radius = 0.0;
  // Arc range about the centre (in the stretched frame for an ellipse).
  bool ranged = false;
  double startAngle = 0.0;
  double endAngle = 0.0;
};

// Reads the entity, turns it into its plane (3-D) or checks it is flat
// (2-D), and finds its radius and range; the extra points are turned
// with it.
bool ReadTouchedCurve(const CHALVDoc& doc, CHALVView& view, std::int32_t entity, TouchedCurve& c) {
  c.type = doc.GetEntityType(entity);
  std::int32_t n = 0;
  // Longer entities are cut to seven points, which fits the array.
  doc.GetEntityPoints(entity, c.def.data(), n, kDefinitionPoints);
  c.count = n;
  // A centre and one rim point are the least that gives a radius.
  if (n < 2) return false;
  c.flat = DocumentIs2D(doc);
  if (c.flat) {
    if (!ZWithin(c.def.data(), static_cast<std::size_t>(n), c.def[0].z, kFlatCircleTolerance)) return false;
    // In 2-D the results take the view's depth instead of the entity's own.
    c.depth = view.snapDepth2D;
  } else {
    PolygonPlaneRotation(c.def.data(), n, &c.rotation, 1);
    RotatePointsToPlane(c.def.data(), n, c.rotation, 1, 0.0);
    // After the turn the curve is level, so the depth of its centre stands for the whole curve.
    c.depth = c.def[0].z;
  }
  if (IsEllipseType(c.type)) {
    // The angles come back in the stretched frame, where WithinRange also measures, so the two can
    // be compared directly.
    double start = 0.0, end = 0.0;
    if (!CHALVCmdSave::EllipseCircleFrame(c.type, c.def.data(), n, c.frame, &start, &end)) return false;
    c.radius = c.frame.radius;
    c.ranged = c.type != kEntEllipse;
    // Type 5 runs the other way round.
    c.startAngle = c.type == kEntEllipseArc5 ? end : start;
    c.endAngle = c.type == kEntEllipseArc5 ? start : end;
    return c.radius > 0.0;
  }
  const PointRecord& centre = c.def[0];
  c.radius = std::hypot(c.def[1].x - centre.x, c.def[1].y - centre.y);
  // A circle whose second rim point equals its first is complete; with two different ones it is an
  // arc from def[1] to def[2].
  c.ranged = n >= 3 && (c.def[1].x != c.def[2].x || c.def[1].y != c.def[2].y);
  c.startAngle = VectorAngle(c.def[1].x - centre.x, c.def[1].y - centre.y, nullptr);
  if (c.ranged) c.endAngle = VectorAngle(c.def[2].x - centre.x, c.def[2].y - centre.y, nullptr);
  return c.radius > 0.0;
}

// A point into the curve's frame (plane, then stretch) and back.
PointRecord IntoCurve(const TouchedCurve& c, PointRecord p) {
  // The order matters: the ellipse frame was found from points already in the plane, so the
  // stretch is valid only after the turn. OutOfCurve undoes the two in reverse.
  if (!c.flat) RotatePointToPlane(&p, c.rotation);
  if (IsEllipseType(c.type)) CHALVCmdSave::StretchEllipseToCircle(c.def[0], c.frame, p);
  return p;
}
PointRecord OutOfCurve(const TouchedCurve& c, PointRecord p) {
  if (IsEllipseType(c.type)) CHALVCmdSave::UnstretchPoint(c.def[0], c.frame, p);
  // Sets the depth before turning back, so a point that started off the plane ends up on it.
  p.z = c.depth;
  if (!c.flat) RotatePointFromPlane(&p, c.rotation);
  return p;
}

bool WithinRange(const TouchedCurve& c, PlanePoint touch) {
  // The touching point must be in the curve's frame.
  if (!c.ranged) return true;
  double a = VectorAngle(touch.x - c.def[0].x, touch.y - c.def[0].y, nullptr);
  double end = c.endAngle;
  // Lifts angles below the start by one turn so an arc across zero compares correctly. From 350 to
  // 10 degrees, a touch at 5 becomes 365 and the end 370, inside; a touch at 180 becomes 540,
  // outside.
  if (a < c.startAngle) a += kFullTurn;
  if (end < c.startAngle) end += kFullTurn;
  return a <= end;
}

// Also right for an ellipse, since its radius is that of the stretched circle around the same
// centre.
PlaneCircle CircleOf(const TouchedCurve& c) { return {XY(c.def[0]), c.radius}; }

}  // namespace

// ---- Ellipse frame ---------------------------------------------------------------------

int CHALVCmdSave::EllipseCircleFrame(unsigned type, const PointRecord* points, std::int32_t count,
                                     EllipseFrame& frame, double* startAngle, double* endAngle) {
  // Finds the frame that turns an ellipse into a circle. A stretch along one axis keeps straight
  // lines straight and tangents touching, so tangents can be worked out on the circle and carried
  // back.
  if (!points || count < 3) return 0;
  std::array<PointRecord, kDefinitionRoom> p{};
  int n = std::min<int>(count, kDefinitionPoints);
  // A copy, because the points may be rearranged below and the caller's must stay as they are.
  std::copy(points, points + n, p.begin());
  const bool isArc = type == kEntEllipseArc || type == kEntEllipseArc5;
  // An arc whose two points coincide is rejected unless all seven defining points came in.
  if (isArc && n < 7 && p[2].x == p[1].x && p[2].y == p[1].y) return 0;
  if (n == 4) {
    // Four points are brought into the six-point layout: the fourth is repeated at index 5 and
    // index 4 stays zero.
    p[5] = p[3];
    n = 6;
  }
  EllipseAxisFrame f;
  // The ratio is a divisor here and in StretchEllipseToCircle, so zero, negative and NaN values
  // are refused.
  if (!FindEllipseAxisFrame(p.data(), n, f) || !(f.ratio > 0.0)) return 0;
  frame.cosine = f.cosR;
  frame.sine = f.sinR;
  frame.ratio = f.ratio;
  frame.radius = f.a;
  // Dividing by the ratio gives the angle on the circle, not on the ellipse. With ratio 0.5, a
  // point at 0.6 and 0.4 of the radius becomes 0.6 and 0.8, which lies on the circle. Fewer than
  // six points have no start, so the angle is 0.
  const double start = n < 6 ? 0.0 : VectorAngle(f.u1, f.v1 / f.ratio, nullptr);
  if (startAngle) *startAngle = start;
  // A full ellipse ends where it starts.
  if (endAngle) *endAngle = type == kEntEllipse ? start : VectorAngle(f.u2, f.v2 / f.ratio, nullptr);
  return 1;
}

void CHALVCmdSave::StretchEllipseToCircle(const PointRecord& centre, const EllipseFrame& frame, PointRecord& point) {
  // A ratio and cosine of 1 change nothing, so circles pass through without rounding.
  if (frame.ratio == 1.0 && frame.cosine == 1.0) return;
  const double dx = point.x - centre.x;
  const double dy = point.y - centre.y;
  // Turns the axes level and then divides the crosswise part by the ratio. With a radius of 10,
  // ratio 0.5 and level axes, the ellipse point (0, 5) from the centre becomes (0, 10). The depth
  // is untouched.
  point.x = centre.x + dx * frame.cosine + dy * frame.sine;
  point.y = centre.y + (dy * frame.cosine - dx * frame.sine) / frame.ratio;
}

void CHALVCmdSave::UnstretchPoint(const PointRecord& centre, const EllipseFrame& frame, PointRecord& point) {
  if (frame.ratio == 1.0 && frame.cosine == 1.0) return;
  const double dx = point.x - centre.x;
  // The exact reverse of the stretch: shrink first, then turn. Swapping the steps would shrink
  // along the wrong direction.
  const double e = (point.y - centre.y) * frame.ratio;
  point.x = centre.x + dx * frame.cosine - e * frame.sine;
  point.y = centre.y + dx * frame.sine + e * frame.cosine;
}

// ---- Tangent lines ------------------------------------------------------------------

int CHALVCmdSave::ComputeTangentToCircle(PointRecord* points, std::int32_t count) {
  // Point 0 is the free start and point 1 the pick on the curve. Both are overwritten, but just on
  // success, so a failed try leaves the caller's points alone.
  if (!points || count < 2 || !m_pDocument) return 0;
  CHALVDoc& doc = *m_pDocument;
  CHALVView* view = ActiveViewOf(doc);
  if (!view) return 0;
  Picked picked;
  if (!PickAt(*view, points[1], WithSelection(doc, kPickTypeLetters), kTangentTypes, picked)) return 0;
  TouchedCurve c;
  if (!ReadTouchedCurve(doc, *view, picked.entity, c)) return 0;
  const PointRecord start = IntoCurve(c, points[0]);
  // Uses the cursor position rather than the point moved onto the curve, as it serves here just to
  // choose a side.
  const PointRecord pick = IntoCurve(c, points[1]);
  PlanePoint t1, t2;
  if (!TouchingPointsFrom(CircleOf(c), XY(start), t1, t2)) return 0;
  // Takes the first touching point unless the pick is more than a radius from it. For radius 5
  // about the origin and a start at (13, 0) the candidates are about (1.92, 4.62) and (1.92,
  // -4.62); a pick at (0, -5) is 9.8 from the upper one, so if that is t1 the lower is used.
  const PlanePoint touch = PlaneDistance(XY(pick), t1) > c.radius ? t2 : t1;
  // If the chosen point is off the arc the command fails; the other touching point is not tried.
  if (!WithinRange(c, touch)) return 0;
  // OutOfCurve replaces both depths, so a start off the curve's plane is moved onto it and the
  // line lies flat in that plane.
  const PointRecord result[2] = {OutOfCurve(c, start), OutOfCurve(c, At(start, touch, start.z))};
  points[0] = result[0];
  points[1] = result[1];
  return 1;
}

// Point 0 picks the curve and point 1 says how far the line runs. The touching point stays fixed
// once remembered, so later calls change just the far end.
int CHALVCmdSave::ComputeTangentFromCircle(PointRecord* points, std::int32_t count) {
  if (!points || count < 2 || !m_pDocument) return 0;
  CHALVDoc& doc = *m_pDocument;
  CHALVView* view = ActiveViewOf(doc);
  if (!view) return 0;
  Picked picked;
  if (RememberedPicks(doc, &picked, 1) == 0) {
    if (!PickAt(*view, points[0], WithSelection(doc, kPickTypeLetters), kTangentTypes, picked)) return 0;
    std::array<PointRecord, 2> def{};
    // Read in drawing coordinates, ahead of any turn, which is why the distances here are taken in
    // space.
    doc.GetEntityPointRange(picked.entity, 0, 2, def.data());
    const double radius = Distance3(def[0], def[1]);
    if (radius == 0.0) return 0;
    // On a circle or arc the touching point is the nearest one to the pick.
    if (doc.GetEntityType(picked.entity) == kEntCircleArc) {
      const double away = Distance3(def[0], points[0]);
      // A pick on the centre gives no direction towards the rim.
      if (away == 0.0) return 0;
      // Scales the pick out or in to the rim: with radius 5 and a pick 4 from the centre the
      // factor is 1.25.
      const double s = radius / away;
      picked.point = points[0];
      picked.point.x = def[0].x + (points[0].x - def[0].x) * s;
      picked.point.y = def[0].y + (points[0].y - def[0].y) * s;
      picked.point.z = def[0].z + (points[0].z - def[0].z) * s;
    }
    // Stored after the correction, so the next call starts from the point on the rim.
    doc.SetCommandItem(ItemOf(picked), 0);
  }
  TouchedCurve c;
  if (!ReadTouchedCurve(doc, *view, picked.entity, c)) return 0;
  const PointRecord q = IntoCurve(c, picked.point);
  const PointRecord e = IntoCurve(c, points[1]);
  const PlanePoint centre = XY(c.def[0]);
  const double d = PlaneDistance(centre, XY(e));
  // An end point inside or on the circle has no tangent to run along.
  if (d == 0.0 || d <= c.radius) return 0;
  // In the frame where Q - C runs along +x the line is upright through Q;
  // its far end is the foot of E on it.
  const double angle = VectorAngle(q.x - centre.x, q.y - centre.y, nullptr);
  // With the centre at the origin, Q at (0, 5) and E at (7, 9), turning by -90 degrees gives (5,
  // 0) and (9, -7). The foot is (5, -7), which turns back to (7, 5): a level line touching the top
  // of the circle.
  PointRecord frame[2] = {q, e};
  RotatePoints2D(frame, 2, -angle, centre.x, centre.y);
  PointRecord foot = frame[1];
  foot.x = frame[0].x;
  RotatePoints2D(&foot, 1, angle, centre.x, centre.y);
  foot.z = q.z;
  points[0] = OutOfCurve(c, q);
  points[1] = OutOfCurve(c, foot);
  return 1;
}

// Slots 0 and 1 hold the two circles, and behind each segment the matching end of the line
// computed last. These ends let the line stay steady while the cursor moves.
int CHALVCmdSave::ComputeTangentBetweenCircles(PointRecord* points, std::int32_t count) {
  if (!points || count < 2 || !m_pDocument) return 0;
  CHALVDoc& doc = *m_pDocument;
  CHALVView* view = ActiveViewOf(doc);
  if (!view) return 0;
  const std::int32_t flags = WithSelection(doc, kPickCircles);
  CHALVDoc::CommandItem items[CHALVDoc::kCommandMaxItems]{};
  const int itemCount = doc.GetCommandItems(items, CHALVDoc::kCommandMaxItems);

  // Set when either circle is new, in which case the stored ends do not belong to this pair and
  // the comparison below is skipped.
  bool freshPick = false;
  if (itemCount < 1 || !ValidEntity(doc, items[0].entity)) {
    Picked first;
    if (!PickAt(*view, points[0], flags, nullptr, first)) return 0;
    items[0] = ItemOf(first);
    doc.SetCommandItem(items[0], 0);
    freshPick = true;
  }
  Picked second;
  // Picked on each call, unlike the first circle, so the second can change while the cursor moves.
  if (!PickAt(*view, points[1], flags, nullptr, second)) return 0;
  if (itemCount < 2 || items[1].entity != second.entity) {
    items[1] = ItemOf(second);
    doc.SetCommandItem(items[1], 1);
    freshPick = true;
  }
  const std::int32_t e0 = items[0].entity;
  const std::int32_t e1 = items[1].entity;
  // A circle has no common tangent with itself.
  if (e0 == e1) return 0;

  if (!freshPick) {
    // The line computed last stays while point 1 keeps to its side of
    // the line through the centres.
    PointRecord q[5] = {};
    doc.GetEntityPoint(e0, 0, q[0]);
    doc.GetEntityPoint(e1, 0, q[1]);
    q[2] = TangentEndOf(items[0]);
    q[3] = TangentEndOf(items[1]);
    q[4] = points[1];
    PlaneRotation r{};
    // The plane comes from the two centres and the two line ends; the cursor is turned along but
    // has no say in it.
    if (!PolygonPlaneRotation(q, 4, &r, 1)) return 0;
    RotatePointsToPlane(q, 5, r, 1, 0.0);
    // Makes the line through the centres level, so the side a point lies on is the sign of its y
    // against that of q[0].
    RotatePoints2D(q, 5, -VectorAngle(q[1].x - q[0].x, q[1].y - q[0].y, nullptr), 0.0, 0.0);
    // With the stored end 5 above the centres, a cursor 3 above gives 15 and the line is kept; one
    // 2 below gives -10 and the line is computed anew. A cursor exactly on the line keeps it.
    if ((q[3].y - q[0].y) * (q[4].y - q[0].y) >= 0.0) {
      points[0] = TangentEndOf(items[0]);
      points[1] = TangentEndOf(items[1]);
      return 1;
    }
    // Takes over the new pick point and clears the stored end.
    items[1] = ItemOf(second);
    doc.SetCommandItem(items[1], 1);
  }

  TouchedCurve c0, c1;
  c0.type = c1.type = kEntCircleArc;
  std::int32_t n0 = 0, n1 = 0;
  doc.GetEntityPoints(e0, c0.def.data(), n0, kDefinitionPoints);
  doc.GetEntityPoints(e1, c1.def.data(), n1, kDefinitionPoints);
  if (n0 < 2 || n1 < 2) return 0;
  const bool flat = DocumentIs2D(doc);
  PlaneRotation rotation{1.0, 0.0, 1.0, 0.0};
  double depth = view->snapDepth2D;
  PointRecord p0 = points[0];
  PointRecord p1 = points[1];
  if (flat) {
    if (!ZWithin(c0.def.data(), static_cast<std::size_t>(n0), c0.def[0].z, kFlatCircleTolerance) ||
        !ZWithin(c1.def.data(), static_cast<std::size_t>(n1), c1.def[0].z, kFlatCircleTolerance))
      return 0;
  } else {
    // The first circle alone sets the plane. The second is turned by the same rotation and must
    // then lie at the same depth.
    PolygonPlaneRotation(c0.def.data(), n0, &rotation, 1);
    RotatePointsToPlane(c0.def.data(), n0, rotation, 1, 0.0);
    RotatePointsToPlane(c1.def.data(), n1, rotation, 1, 0.0);
    depth = c0.def[0].z;
    if (!ZWithin(c1.def.data(), 2, depth, kSecondCircleCentreTolerance) ||
        !ZWithin(c1.def.data(), static_cast<std::size_t>(n1), depth, kSecondCirclePointTolerance))
      return 0;
    // The cursor points must be in the same plane as the circles, because they go into the tangent
    // computation with them.
    RotatePointToPlane(&p0, rotation);
    RotatePointToPlane(&p1, rotation);
  }
  // Measured after the turn, where the flat distance equals the true radius.
  const PlaneCircle first{XY(c0.def[0]), PlaneDistance(XY(c0.def[0]), XY(c0.def[1]))};
  const PlaneCircle secondCircle{XY(c1.def[0]), PlaneDistance(XY(c1.def[0]), XY(c1.def[1]))};
  PlanePoint t1, t2;
  // One circle inside the other has no common tangent: the command fails.
  if (!TangentBetweenCirclesLine(first, secondCircle, XY(p0), XY(p1), t1, t2)) return 0;
  const PointRecord result[2] = {At(p0, t1, depth), At(p1, t2, depth)};
  FinishResult(points, 2, result, depth, flat, rotation);
  // Stored after turning back, in drawing coordinates, since the next call compares them with
  // centres read straight from the document.
  SetTangentEnd(items[0], points[0]);
  SetTangentEnd(items[1], points[1]);
  doc.SetCommandItem(items[0], 0);
  doc.SetCommandItem(items[1], 1);
  return 1;
}

// The adding step is kept apart from the computation, so the rubber band can call the latter
// alone. The computed ends replace the caller's points.
int CHALVCmdSave::TangentToCircle(PointRecord* points, std::int32_t count) {
  if (!ComputeTangentToCircle(points, count)) return 0;
  return Add(kEntVector, points, 2);
}

int CHALVCmdSave::TangentFromCircle(PointRecord* points, std::int32_t count) {
  if (!ComputeTangentFromCircle(points, count)) return 0;
  return Add(kEntVector, points, 2);
}

int CHALVCmdSave::TangentBetweenCircles(PointRecord* points, std::int32_t count) {
  if (!ComputeTangentBetweenCircles(points, count)) return 0;
  return Add(kEntVector, points, 2);
}

// ---- Circles touching two entities -------------------------------------------------------

int CHALVCmdSave::ComputeCircleTangentTo2Lines(PointRecord* points, std::int32_t count) {
  // Takes two picks but writes back three points, so the array needs room for three records. These
  // are the centre and two points on the circle.
  if (!points || count < 2 || !m_pDocument) return 0;
  CHALVDoc& doc = *m_pDocument;
  CHALVView* view = ActiveViewOf(doc);
  if (!view) return 0;
  const std::int32_t flags = WithSelection(doc, kTouchPickFlags);
  Picked first;
  const int remembered = RememberedPicks(doc, &first, 1);
  if (!RememberedOrPicked(doc, *view, 0, remembered, points[0], flags, nullptr, first)) return 0;
  Picked second;
  // The second entity is not remembered, so it follows the cursor.
  if (!PickAt(*view, points[1], flags, nullptr, second)) return 0;
  const unsigned type0 = doc.GetEntityType(first.entity);
  const unsigned type1 = doc.GetEntityType(second.entity);
  const bool line0 = IsLineType(type0);
  const bool line1 = IsLineType(type1);
  // Two picks on one entity are allowed for lines, because they may lie on different segments.
  if (!line0 && !line1 && first.entity == second.entity) return 0;

  PointRecord p0 = first.point;
  PointRecord p1 = second.point;
  // The cursor itself, apart from p1, which was moved onto the entity. The solvers that involve a
  // circle get this position.
  PointRecord p1raw = points[1];
  const bool flat = DocumentIs2D(doc);
  PlaneRotation rotation{1.0, 0.0, 1.0, 0.0};
  double depth = view->snapDepth2D;

  // Left empty for a line; the loops below use that to skip it.
  std::vector<PointRecord> circle0 = line0 ? std::vector<PointRecord>{} : StoredPoints(doc, first.entity);
  std::vector<PointRecord> circle1 = line1 ? std::vector<PointRecord>{} : StoredPoints(doc, second.entity);
  if ((!line0 && circle0.size() < 2) || (!line1 && circle1.size() < 2)) return 0;
  std::array<PointRecord, 2> seg0{}, seg1{};
  if (line0) seg0 = SegmentPoints(doc, first);
  if (line1) seg1 = SegmentPoints(doc, second);

  if (flat) {
    // In 2-D each circle must be flat in itself; the two may lie at different depths, as depth is
    // ignored in the solution.
    for (const auto* c : {&circle0, &circle1})
      if (!c->empty() && !ZWithin(c->data(), c->size(), (*c)[0].z, kInPlaneTolerance)) return 0;
  } else {
    // The plane of the gathered points: both segments, or the circle's.
    std::vector<PointRecord> gathered;
    // One segment gives no plane, so two lines supply all four ends. Otherwise a circle fixes the
    // plane, the first one when both are circles.
    if (line0 && line1) gathered = {seg0[0], seg0[1], seg1[0], seg1[1]};
    else gathered = line0 ? circle1 : circle0;
    if (!PolygonPlaneRotation(gathered.data(), static_cast<int>(gathered.size()), &rotation, 1)) return 0;
    depth = Turned(gathered[0], rotation).z;
    // Takes its points by value, so testing does not turn the originals, which are turned once
    // further down.
    const auto inPlane = [&](std::vector<PointRecord> pts) {
      RotatePointsToPlane(pts.data(), static_cast<int>(pts.size()), rotation, 1, 0.0);
      return ZWithin(pts.data(), pts.size(), depth, kInPlaneTolerance);
    };
    if (line0 && !inPlane({seg0[0], seg0[1]})) return 0;
    if (line1 && !inPlane({seg1[0], seg1[1]})) return 0;
    // Needed just for two circles: with a single circle, that circle defined the plane and its
    // line was tested above.
    if (!line0 && !line1 && !inPlane(circle1)) return 0;
    p0 = Turned(p0, rotation);
    p1 = Turned(p1, rotation);
    p1raw = Turned(p1raw, rotation);
    for (auto* s : {&seg0, &seg1})
      for (PointRecord& p : *s) p = Turned(p, rotation);
    for (auto* c : {&circle0, &circle1})
      for (PointRecord& p : *c) p = Turned(p, rotation);
  }
  const auto circleOf = [](const std::vector<PointRecord>& c) {
    return PlaneCircle{XY(c[0]), PlaneDistance(XY(c[0]), XY(c[1]))};
  };

  const double radius = TangentRadius();
  PlanePoint result[3];
  if (line0 && line1) {
    PlanePoint centre;
    if (!TangentCircleTwoLines(XY(p0), XY(p1), XY(seg0[0]), XY(seg0[1]), XY(seg1[0]), XY(seg1[1]), radius, centre))
      return 0;
    // The centre and the rim points straight right and up: centre (10, 20) and radius 5 give (15,
    // 20) and (10, 25). Not being in one line, the three also fix the plane of the circle.
    result[0] = centre;
    result[1] = {centre.x + radius, centre.y};
    result[2] = {centre.x, centre.y + radius};
  } else if (!line0 && !line1) {
    // This solver fills all three result points itself.
    if (!TangentCircleTwoCircles(circleOf(circle0), circleOf(circle1), radius, XY(p1), XY(p1raw), result)) return 0;
  } else {
    const PlaneCircle circle = line0 ? circleOf(circle1) : circleOf(circle0);
    const std::array<PointRecord, 2>& seg = line0 ? seg0 : seg1;
    PlanePoint centre;
    if (!TangentCircleCircleLine(circle, XY(seg[0]), XY(seg[1]), radius, XY(p1raw), centre)) return 0;
    result[0] = centre;
    result[1] = {centre.x + radius, centre.y};
    result[2] = {centre.x, centre.y + radius};
  }
  const PointRecord base = points[0];
  const PointRecord out[3] = {At(base, result[0], depth), At(base, result[1], depth), At(base, result[2], depth)};
  FinishResult(points, 3, out, depth, flat, rotation);
  return 1;
}

// ---- Circles touching three entities -----------------------------------------------------

int CHALVCmdSave::ComputeTangentCircleAlt(PointRecord* points, std::int32_t count) {
  // Here the three entities determine the radius, so the radius setting is not read. On success
  // the points become centre, touching point and a third point for the plane.
  if (!points || count < 3 || !m_pDocument) return 0;
  CHALVDoc& doc = *m_pDocument;
  CHALVView* view = ActiveViewOf(doc);
  if (!view) return 0;
  const std::int32_t flags = WithSelection(doc, kTouchPickFlags);
  Picked picked[3];
  // The first two entities are kept in slots 0 and 1; the third is picked again on each call.
  const int remembered = RememberedPicks(doc, picked, 2);
  for (int i = 0; i < 2; ++i)
    if (!RememberedOrPicked(doc, *view, i, remembered, points[i], flags, nullptr, picked[i])) return 0;
  if (!PickAt(*view, points[2], flags, nullptr, picked[2])) return 0;

  bool isLine[3];
  int circles = 0;
  for (int i = 0; i < 3; ++i) {
    isLine[i] = IsLineType(doc.GetEntityType(picked[i].entity));
    if (!isLine[i]) ++circles;
  }
  // The segment is compared too, because different sides of one plane are valid separate lines.
  const auto sameSegment = [&](int a, int b) {
    return picked[a].entity == picked[b].entity && picked[a].segment == picked[b].segment;
  };

  const bool flat = DocumentIs2D(doc);
  PlaneRotation rotation{1.0, 0.0, 1.0, 0.0};
  double depth = view->snapDepth2D;
  PointRecord picks[3] = {points[0], points[1], points[2]};
  if (!flat) {
    // The plane comes from the three picked positions, not from the entities, which are tested
    // against it further down.
    if (!PolygonPlaneRotation(picks, 3, &rotation, 1)) return 0;
    RotatePointsToPlane(picks, 3, rotation, 1, 0.0);
    depth = picks[0].z;
  }
  const double tolerance = circles > 0 ? kCircleInPlaneTolerance : kInPlaneTolerance;
  // Each entity's points in the plane: the segment of a line, all stored
  // points of a circle.
  std::vector<PointRecord> shapes[3];
  for (int i = 0; i < 3; ++i) {
    if (isLine[i]) {
      const auto s = SegmentPoints(doc, picked[i]);
      shapes[i] = {s[0], s[1]};
    } else {
      shapes[i] = StoredPoints(doc, picked[i].entity);
      if (shapes[i].size() < 2) return 0;
    }
    if (!flat) {
      RotatePointsToPlane(shapes[i].data(), static_cast<int>(shapes[i].size()), rotation, 1, 0.0);
      if (!ZWithin(shapes[i].data(), shapes[i].size(), depth, tolerance)) return 0;
    }
  }
  const PlanePoint planePicks[3] = {XY(picks[0]), XY(picks[1]), XY(picks[2])};
  const auto circleAt = [&](int i) {
    return PlaneCircle{XY(shapes[i][0]), PlaneDistance(XY(shapes[i][0]), XY(shapes[i][1]))};
  };
  const auto segmentAt = [&](int i) { return PlaneSegment{XY(shapes[i][0]), XY(shapes[i][1])}; };

  PlanePoint centre, touch;
  bool solved = false;
  if (circles == 3) {
    // The same circle twice would leave fewer than three conditions.
    if (picked[0].entity == picked[1].entity || picked[0].entity == picked[2].entity ||
        picked[1].entity == picked[2].entity)
      return 0;
    const PlaneCircle c[3] = {circleAt(0), circleAt(1), circleAt(2)};
    solved = TangentCircleThreeCircles(c, planePicks, centre, touch);
  } else if (circles == 2) {
    const int line = isLine[0] ? 0 : isLine[1] ? 1 : 2;
    const int a = line == 0 ? 1 : 0;
    const int b = line == 2 ? 1 : 2;
    if (picked[a].entity == picked[b].entity) return 0;
    solved = TangentCircleLineTwoCircles(segmentAt(line), circleAt(a), circleAt(b), planePicks, centre, touch);
  } else if (circles == 1) {
    const int circle = !isLine[0] ? 0 : !isLine[1] ? 1 : 2;
    const int a = circle == 0 ? 1 : 0;
    const int b = circle == 2 ? 1 : 2;
    if (sameSegment(a, b)) return 0;
    solved = TangentCircleTwoLinesCircle(segmentAt(a), segmentAt(b), circleAt(circle), planePicks, centre, touch);
  } else {
    if (sameSegment(2, 0) || sameSegment(2, 1)) return 0;
    const PlaneSegment lines[3] = {segmentAt(0), segmentAt(1), segmentAt(2)};
    solved = TangentCircleThreeLines(planePicks, lines, centre, touch);
  }
  if (!solved) return 0;
  // Moves the third point along the axis in which the touching point is nearer to the centre,
  // which keeps the three out of one line. Centre (0, 0) and touch (3, 40) give (103, 40); for a
  // touch at (0, 40), moving along y instead would land on the line through the centre.
  const PlanePoint third = std::abs(touch.x - centre.x) <= std::abs(touch.y - centre.y)
                               ? PlanePoint{touch.x + kPlanePointDistance, touch.y}
                               : PlanePoint{touch.x, touch.y + kPlanePointDistance};
  const PointRecord base = points[0];
  const PointRecord out[3] = {At(base, centre, depth), At(base, touch, depth), At(base, third, depth)};
  FinishResult(points, 3, out, depth, flat, rotation);
  return 1;
}

int CHALVCmdSave::TangentCircle(std::uint16_t commandId, PointRecord* points, std::int32_t count) {
  // Command ids other than the two-line one go to the three-entity computation.
  const int found = commandId == kCmdCircleTangentTo2Lines ? ComputeCircleTangentTo2Lines(points, count)
                                                           : ComputeTangentCircleAlt(points, count);
  if (!found) return 0;
  // A circle that cannot be added fails the command.
  return Circle(kCmdCircleCenterOutside, points, 3, 0) == 1 ? 1 : 0;
}

// ---- Registration --------------------------------------------------------------------

void RegisterTangentCompletion() {
  // A new CHALVCmdSave is made for each call, so picks that must last between calls are kept in
  // the document's command items.
  SetCompletionBuilder(kCmdTangentToCircle, [](CHALVDoc& doc, std::uint16_t, PointRecord* points, std::int32_t count) {
    return CHALVCmdSave(&doc).TangentToCircle(points, count);
  });
  SetCompletionBuilder(kCmdTangentFromCircle,
                       [](CHALVDoc& doc, std::uint16_t, PointRecord* points, std::int32_t count) {
                         return CHALVCmdSave(&doc).TangentFromCircle(points, count);
                       });
  SetCompletionBuilder(kCmdTangentBetweenCircles,
                       [](CHALVDoc& doc, std::uint16_t, PointRecord* points, std::int32_t count) {
                         return CHALVCmdSave(&doc).TangentBetweenCircles(points, count);
                       });
  // One builder serves both circle commands and passes the id on, by which TangentCircle chooses.
  const auto circle = [](CHALVDoc& doc, std::uint16_t id, PointRecord* points, std::int32_t count) {
    return CHALVCmdSave(&doc).TangentCircle(id, points, count);
  };
  SetCompletionBuilder(kCmdCircleTangentTo2Lines, circle);
  SetCompletionBuilder(kCmdCircleTangentTo3Lines, circle);
}
