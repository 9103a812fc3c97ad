// The trim commands: a line or arc cut or extended at its intersection
// with another entity, and the part of a line, circle, arc or ellipse
// between two cutting entities removed.

#include "commands/edit/trim.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "commands/edit/editredraw.h"
#include "core/arcdefs.h"
#include "core/curves.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "document/undostore.h"
#include "view/halvview.h"
#include "view/pick.h"
#include "view/pick/intersect.h"

namespace {

// Cuts, extends or splits lines and curves at their crossings with other picked entities. Execute
// sends the two-point commands to TrimAtIntersection and everything else to TrimBetween; both pick
// the entities, check them, copy those to be changed for undo and only then touch geometry. Pieces
// are appended to the entity table while the original is merely marked with kDeleteMark, and
// marked originals are deleted last, because the steps between work with table indices. A refusal
// the user should read goes through Fail; other failures return 0 without setting a message.
constexpr std::uint16_t kCmdTrimOneLine = 10155;
constexpr std::uint16_t kCmdTrimTwoLines = 10156;

constexpr unsigned kMsgCannotSelectLine = 594;
constexpr unsigned kMsgNotLineOrPlane = 601;
constexpr unsigned kMsgCannotTrimCircle = 608;
constexpr unsigned kMsgNotOnWorkingPlane = 609;
constexpr unsigned kMsgNoIntersection = 20132;

constexpr double kPickAperture = 20.0;
// Defining points of a curve in a 2-D drawing within this of each other in
// z lie on the working plane.
constexpr double kFlatTolerance = 0.001;
// Points this close (3-D) are one point; plan offsets this small are none.
constexpr double kSamePoint = 1e-8;
// How far (relative to the entity's size, at least 1) an intersection may
// lie off the entity and still count as on it: the rounding of the
// intersection routines.
constexpr double kOnEntityTolerance = 1e-6;
// Steps per half turn of the expansion that gives an arc its plane.
constexpr int kArcPlaneSteps = 18;
// The defining points of a curve: a circle or arc has 4, an ellipse 7.
constexpr int kCurvePoints = 7;
constexpr int kCircleDefinition = 4;

// Working marks: 0x80 an entity to delete at the end; with 0x04 too one a
// failed split added, removed again at once.
constexpr int kDeleteMark = 0x80;
constexpr int kFailedPieceMark = 0x84;
constexpr int kReleaseLinks = 1;
constexpr int kClearPointFlags = 1;

// The pick filters are zero-terminated strings in which each character is an entity type code.
constexpr char kTrimmedTypes[] = {static_cast<char>(kEntVector), static_cast<char>(kEntCircleArc), '\0'};
// A plane may serve as cutting edge but is not itself trimmed, so it appears only in this list.
constexpr char kCuttingTypes[] = {static_cast<char>(kEntVector), static_cast<char>(kEntCircleArc),
                                  static_cast<char>(kEntPlane), '\0'};
constexpr char kBetweenTypes[] = {static_cast<char>(kEntCircleArc), static_cast<char>(kEntEllipse),
                                  static_cast<char>(kEntEllipseArc), static_cast<char>(kEntEllipseArc5),
                                  static_cast<char>(kEntVector), '\0'};

bool IsEllipseType(unsigned type) { return type == kEntEllipse || type == kEntEllipseArc5 || type == kEntEllipseArc; }
bool IsCurveType(unsigned type) { return type == kEntCircleArc || IsEllipseType(type); }
// A plane is cut with as its boundary polyline.
unsigned LineKind(unsigned type) { return type == kEntPlane ? static_cast<unsigned>(kEntVector) : type; }

double Distance3(const PointRecord& a, const PointRecord& b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}
double DistancePlan(const PointRecord& a, const PointRecord& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Takes the point by value and replaces the coordinates alone, so whatever else the record holds
// is carried along.
PointRecord MovedTo(PointRecord p, const PointRecord& to) {
  p.x = to.x;
  p.y = to.y;
  p.z = to.z;
  return p;
}

// The z of a point of the segment a-b in a 2-D drawing: taken along the
// larger of the plan offsets; a's z when the segment has no plan length.
double DepthAlong(const PointRecord& a, const PointRecord& b, const PointRecord& at) {
  // For a from (0,0,0) to b (10,2,5) and a point at x 4, t is 0.4 and the depth 2. Dividing by the
  // larger offset keeps a nearly axis-parallel segment from magnifying rounding.
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  if (std::max(std::fabs(dx), std::fabs(dy)) <= kSamePoint) return a.z;
  const double t = std::fabs(dx) >= std::fabs(dy) ? (at.x - a.x) / dx : (at.y - a.y) / dy;
  return a.z + t * (b.z - a.z);
}

// The foot of the perpendicular is clamped to the segment: for a segment from 0 to 10 and a point
// at 12, t is held at 1 and the distance is 2. A segment without length measures from its first
// point. With plan set, z plays no part.
double DistanceToSegment(const PointRecord& a, const PointRecord& b, const PointRecord& p, bool plan) {
  const double dx = b.x - a.x, dy = b.y - a.y, dz = plan ? 0.0 : b.z - a.z;
  const double length2 = dx * dx + dy * dy + dz * dz;
  double t = 0.0;
  if (length2 > 0.0) t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy + (plan ? 0.0 : (p.z - a.z) * dz)) / length2, 0.0, 1.0);
  PointRecord foot = a;
  foot.x += t * dx;
  foot.y += t * dy;
  foot.z += t * dz;
  return plan ? DistancePlan(foot, p) : Distance3(foot, p);
}

// The defining points of a curve entity (room for the ellipse arithmetic).
struct CurveDefinition {
  std::array<PointRecord, kCurvePoints + 1> points{};
  std::int32_t count = 0;
};

CurveDefinition ReadCurve(const CHALVDoc& doc, std::int32_t entity) {
  CurveDefinition d;
  doc.GetEntityPoints(entity, d.points.data(), d.count, kCurvePoints);
  return d;
}

// A circle or arc seen in its own plane: angles about the centre measured
// counter-clockwise from the start.
class ArcFrame {
 public:
  // The centre, start and end of a half circle lie on one line and fix no plane, so the arc is
  // first expanded into a polyline and the plane taken from that. Without a work buffer the
  // defining points have to do.
  explicit ArcFrame(const CurveDefinition& d) {
    PointWorkBuffer buffer;
    int n = std::min(d.count, kCircleDefinition);
    if (buffer.IsValid()) {
      std::copy(d.points.begin(), d.points.begin() + n, buffer.data());
      ExpandArc(buffer.data(), n, kArcPlaneSteps);
      PolygonPlaneRotation(buffer.data(), n, &rotation_, 1);
    } else {
      PolygonPlaneRotation(d.points.data(), n, &rotation_, 1);
    }
    // The order is fixed: InPlane needs the rotation, and AngleOf needs the centre, before the
    // start angle can be taken.
    centre_ = InPlane(d.points[0]);
    start_ = AngleOf(d.points[1], 0.0);
  }
  // The counter-clockwise sweep from the start to the point.
  double Sweep(const PointRecord& p) const { return AngleOf(p, start_); }

 private:
  PointRecord InPlane(PointRecord p) const {
    RotatePointToPlane(&p, rotation_);
    return p;
  }
  // The result wraps past the zero direction: from 350 degrees to a point at 10 degrees is a sweep
  // of 20, not -340.
  double AngleOf(const PointRecord& p, double from) const {
    const PointRecord q = InPlane(p);
    const double angle = VectorAngle(q.x - centre_.x, q.y - centre_.y, nullptr);
    return SweepAngle(from, angle, nullptr);
  }

  PlaneRotation rotation_{1.0, 0.0, 1.0, 0.0};
  PointRecord centre_{};
  double start_ = 0.0;
};

// The attributes the pieces of a trimmed entity take over from it.
enum class Inherit { kSplit, kPieces };

// Works on the piece's own record, so its type and point range stay. Both modes copy colour, line
// attributes and group; a split polyline also hands on solid, material, layer and smooth, the
// pieces of TrimBetween the fill instead.
void InheritFrom(CHALVDoc& doc, const EntityRecord& source, std::int32_t piece, Inherit what) {
  EntityRecord r{};
  doc.GetEntityRecord(piece, r);
  r.color = source.color;
  r.lineThickness = source.lineThickness;
  r.lineScale = source.lineScale;
  r.group = source.group;
  r.lineType = source.lineType;
  if (what == Inherit::kSplit) {
    r.solid = source.solid;
    r.material = source.material;
    r.layer = source.layer;
    r.smooth = source.smooth;
  } else {
    r.filled = source.filled;
  }
  doc.PutEntityRecord(piece, r);
}

// Takes out the entities added from first on (a failed build).
void RemoveAddedFrom(CHALVDoc& doc, std::int32_t first) {
  // New entities are appended, so everything from first on belongs to the failed build; an index
  // at the end of the table means nothing was added.
  if (first >= doc.GetEntityCount()) return;
  for (std::int32_t e = first; e < doc.GetEntityCount(); ++e) doc.OrEntityFlags(e, kFailedPieceMark);
  doc.DeleteMarkedEntities(kFailedPieceMark, kReleaseLinks);
}

}  // namespace

CHALVTrim::CHALVTrim(CHALVDoc* document, TrimSettings settings) : m_pDoc(document), m_settings(settings) {}

CHALVTrim::~CHALVTrim() = default;

// Returns the failure result itself, so a caller can record the message and leave in one
// statement.
int CHALVTrim::Fail(unsigned message) {
  m_failureMessage = message;
  return 0;
}

int CHALVTrim::Execute(std::uint16_t commandId, const PointRecord* points, std::int32_t count) {
  if (!m_pDoc || !points) return 0;
  if (commandId == kCmdTrimOneLine || commandId == kCmdTrimTwoLines) {
    if (count < 2) return Fail(kMsgCannotSelectLine);
    return TrimAtIntersection(commandId, points);
  }
  // Three points are needed here: the entity to trim and then two cutting entities. The message
  // tells which kind of pick is missing.
  if (count < 1) return Fail(kMsgCannotSelectLine);
  if (count < 3) return Fail(kMsgNotLineOrPlane);
  return TrimBetween(points);
}

bool CHALVTrim::Pick(CHALVView& view, const PointRecord& at, const char* types, bool editableOnly,
                     Picked& out) const {
  std::int32_t flags = kPickTypeLetters | kPickNoVertexPhase;
  if (editableOnly) flags |= kPickEditableOnly;
  // The restriction to selected entities applies only while a selection exists; otherwise no pick
  // could ever succeed.
  if (m_settings.selectedOnly && m_pDoc->HasSelection()) flags |= kPickSelectedOnly;
  PointRecord probe = at;
  std::int32_t entity = -1;
  std::int32_t segment = 0;
  if (!PickEntity(PickRequest{view, &probe, &entity, &segment, nullptr, flags, kPickAperture, types, -1}) ||
      entity < 0)
    return false;
  out.entity = entity;
  out.segment = segment;
  return true;
}

// Returns 0 when the curve can be used, else the message to show. A start equal to the end means a
// full circle, which one crossing cannot cut into parts. In a 2-D drawing the defining points must
// share the z of the first within the flat tolerance.
unsigned CHALVTrim::CurveCheck(std::int32_t entity, bool refuseFullCircle) const {
  const CurveDefinition d = ReadCurve(*m_pDoc, entity);
  if (refuseFullCircle && d.count >= 3 && SamePointXYZ(d.points[1], d.points[2])) return kMsgCannotTrimCircle;
  if (m_pDoc->m_n2DDrawing) {
    for (std::int32_t i = 1; i < d.count; ++i)
      if (std::fabs(d.points[static_cast<std::size_t>(i)].z - d.points[0].z) > kFlatTolerance)
        return kMsgNotOnWorkingPlane;
  }
  return 0;
}

int CHALVTrim::SaveForUndo(std::int32_t entity) {
  CHALVDoc& doc = *m_pDoc;
  // The command's opening aged every mark: the copy keeps the mark the
  // entity had before the command, the entity becomes part of this step.
  const int aged = GetUndoMark(doc, entity);
  // A mark that the command's opening raised from 1 to 2 is copied as 1, then the entity gets 1 as
  // part of this step. A mark of 0 was not raised and is copied as it is. If the copy fails the
  // aged mark is put back.
  SetUndoMark(doc, entity, aged > 0 ? aged - 1 : aged);
  if (!SaveEntityToUndo(doc, entity)) {
    SetUndoMark(doc, entity, aged);
    return 0;
  }
  SetUndoMark(doc, entity, 1);
  return 1;
}

// ---- Intersection of two picks ------------------------------------------------------------

namespace {

// The two points of segment s of a line-like entity (a plane's last edge
// closes the ring).
void SegmentPoints(const CHALVDoc& doc, std::int32_t entity, std::int32_t segment, PointRecord* out) {
  const int n = doc.GetEntityPointCount(entity);
  const std::int32_t s = std::clamp(segment, 0, std::max(n - 1, 0));
  doc.GetEntityPointRange(entity, s, 1, &out[0]);
  // Wraps to point 0 after the last one: segment 3 of a plane with four points runs from point 3
  // to point 0.
  doc.GetEntityPointRange(entity, s + 1 < n ? s + 1 : 0, 1, &out[1]);
}

}  // namespace

// pair.point carries the reference point in and the crossing out, and is left alone when nothing
// is found. Two lines, two circles or arcs, and a line with a curve are handled; an ellipse
// against another curve gives no crossing.
int CHALVTrim::IntersectPicked(PickPair& pair) {
  const CHALVDoc& doc = *m_pDoc;
  const unsigned a = LineKind(doc.GetEntityType(pair.entityA));
  const unsigned b = LineKind(doc.GetEntityType(pair.entityB));
  PointRecord out{};
  int found = 0;
  if (a == kEntVector && b == kEntVector) {
    PointRecord sa[2], sb[2];
    SegmentPoints(doc, pair.entityA, pair.segmentA, sa);
    SegmentPoints(doc, pair.entityB, pair.segmentB, sb);
    found = IntersectLineSegments(doc, sa[0], sa[1], sb[0], sb[1], out);
  } else if (a == kEntCircleArc && b == kEntCircleArc) {
    found = IntersectCurves(doc, pair.entityA, pair.entityB, pair.point, pair.point, out);
  } else if (a == kEntVector && IsCurveType(b)) {
    PointRecord s[2];
    SegmentPoints(doc, pair.entityA, pair.segmentA, s);
    found = IntersectSegmentWithArc(doc, s[0], s[1], pair.entityB, pair.point, out, 1);
  } else if (IsCurveType(a) && b == kEntVector) {
    PointRecord s[2];
    SegmentPoints(doc, pair.entityB, pair.segmentB, s);
    found = IntersectSegmentWithArc(doc, s[0], s[1], pair.entityA, pair.point, out, 1);
  }
  if (!found) return 0;
  pair.point = out;
  return 1;
}

// ---- Splitting polylines ----------------------------------------------------------------------

int CHALVTrim::IsolateSegment(std::int32_t& entity, std::int32_t segment) {
  // Turns the segment into a two-point entity of its own and redirects entity to it. A polyline of
  // two points is already isolated and is returned unchanged; a longer original stays in the
  // table, marked for deletion.
  CHALVDoc& doc = *m_pDoc;
  if (doc.GetEntityType(entity) != kEntVector) return 0;
  const int n = doc.GetEntityPointCount(entity);
  if (n < 3) return 1;
  // A polyline of n points has n - 1 segments, so n - 2 is the last valid index.
  if (segment < 0 || segment > n - 2) return 0;
  PointWorkBuffer source;
  PointWorkBuffer work;
  if (!source.IsValid() || !work.IsValid()) return 0;
  std::int32_t read = 0;
  doc.GetEntityPoints(entity, source.data(), read, PointWorkBuffer::kCapacity);
  // A polyline longer than the work buffer would lose points in the split, so it is refused.
  if (read != n) return 0;

  const std::int32_t first = doc.GetEntityCount();
  // Both ends are inclusive, so neighbouring pieces share their common point.
  auto add = [&](int from, int to) {
    std::copy(source.data() + from, source.data() + to + 1, work.data());
    return doc.AddEntity(kEntVector, work.data(), to - from + 1, std::string(), 0) == 1;
  };
  bool added = false;
  if (segment == 0) {
    // Every branch adds the wanted segment last, because the code below takes the last entity of
    // the table as the isolated one. With 5 points and segment 2 the pieces are points 0 to 2, 3
    // to 4, and then 2 to 3. IsolateTwoSegments also relies on the piece before the segment coming
    // ahead of the one after it.
    added = add(1, n - 1) && add(0, 1);
  } else if (segment == n - 2) {
    added = add(0, n - 2) && add(n - 2, n - 1);
  } else {
    added = add(0, segment) && add(segment + 1, n - 1) && add(segment, segment + 1);
  }
  if (!added) {
    RemoveAddedFrom(doc, first);
    return 0;
  }
  EntityRecord sourceRecord{};
  doc.GetEntityRecord(entity, sourceRecord);
  for (std::int32_t e = first; e < doc.GetEntityCount(); ++e) InheritFrom(doc, sourceRecord, e, Inherit::kSplit);
  // Only marked, not deleted: deleting here would shift the indices the callers still hold.
  doc.OrEntityFlags(entity, kDeleteMark);
  entity = doc.GetEntityCount() - 1;
  return 1;
}

// For two picks on the same polyline. Splitting for segment A retires the original, so segment B
// has to be found again in one of the pieces before it can be isolated in turn.
int CHALVTrim::IsolateTwoSegments(std::int32_t& entityA, std::int32_t segmentA, std::int32_t& entityB,
                                  std::int32_t& segmentB) {
  CHALVDoc& doc = *m_pDoc;
  if (entityA != entityB || doc.GetEntityType(entityA) != kEntVector) return 0;
  const int n = doc.GetEntityPointCount(entityA);
  if (n < 3) return 1;
  const std::int32_t firstPiece = doc.GetEntityCount();
  if (!IsolateSegment(entityA, segmentA)) return 0;
  // Where segment B went: the piece before segment A or the one after it.
  std::int32_t piece = firstPiece;
  std::int32_t index = segmentB;
  // With 6 points, A = 1 and B = 3, the pieces are points 0 to 1, 2 to 5 and 1 to 2; B now lies in
  // the second piece at index 3 - 2 = 1. For A = 0 the remaining piece starts at point 1, so B
  // drops by one. A segment ahead of A keeps its index in the first piece.
  if (segmentA == 0) {
    index = segmentB - 1;
  } else if (segmentA != n - 2 && segmentB > segmentA) {
    piece = firstPiece + 1;
    index = segmentB - (segmentA + 1);
  }
  entityB = piece;
  segmentB = index;
  return IsolateSegment(entityB, segmentB);
}

// ---- Trim One Line and Trim Two Lines ------------------------------------------------------

void CHALVTrim::TrimSegment(std::int32_t entity, const PointRecord& crossing, const PointRecord& pick) {
  // Expects an entity whose first two points are the whole segment, as IsolateSegment leaves it,
  // and moves one of them onto the crossing.
  CHALVDoc& doc = *m_pDoc;
  const std::int32_t first = doc.GetEntityFirstPoint(entity);
  PointRecord ends[2];
  doc.GetPoints(ends, 2, first);
  PointRecord& a = ends[0];
  PointRecord& b = ends[1];
  const bool flat = doc.m_n2DDrawing != 0;
  PointRecord x = crossing;
  // In a 2-D drawing the crossing takes the segment's own depth, so trimming does not tilt the
  // line.
  if (flat) x.z = DepthAlong(a, b, x);

  auto nearerEndMoves = [&] {
    // A crossing 3 from A and 7 from B moves A, so the longer part remains; on a tie B moves. For
    // a crossing outside the segment the same rule lengthens it from the end that is nearer.
    const double da = flat ? DistancePlan(a, x) : Distance3(a, x);
    const double db = flat ? DistancePlan(b, x) : Distance3(b, x);
    if (da < db)
      a = MovedTo(a, x);
    else
      b = MovedTo(b, x);
  };

  if (m_settings.trimShorterEnd) {
    nearerEndMoves();
  } else {
    // A crossing on an end leaves nothing to cut or extend.
    if (Distance3(x, a) <= kSamePoint || Distance3(x, b) <= kSamePoint) return;
    // The box of the segment, widened by the rounding of the crossing.
    auto outside = [&](double lo, double hi, double v) {
      return v < std::min(lo, hi) - kSamePoint || v > std::max(lo, hi) + kSamePoint;
    };
    // Beyond the segment there is no part to choose by the pick, so the line is extended instead.
    // Depth does not count in a 2-D drawing.
    const bool beyond = outside(a.x, b.x, x.x) || outside(a.y, b.y, x.y) || (!flat && outside(a.z, b.z, x.z));
    if (beyond) {
      nearerEndMoves();
    } else {
      // The part on the pick's side stays: end B goes when the pick lies
      // on the other side of the crossing.
      auto part = [](double v) { return std::fabs(v) < kSamePoint ? 0.0 : v; };
      // Offsets below the tolerance become zero so that rounding across an axis-parallel line
      // gives no false sign. For A at 0, B at 10, the crossing at 6 and the pick at 2, the offsets
      // are -4 and 4: opposite signs, so B moves to 6 and the part from 0 to 6 stays.
      const double toPick[3] = {part(pick.x - x.x), part(pick.y - x.y), part(pick.z - x.z)};
      const double toB[3] = {part(b.x - x.x), part(b.y - x.y), part(b.z - x.z)};
      bool opposite = false;
      for (int i = 0; i < (flat ? 2 : 3); ++i)
        if (toPick[i] * toB[i] < 0.0) opposite = true;
      if (opposite)
        b = MovedTo(b, x);
      else
        a = MovedTo(a, x);
    }
  }
  doc.PutPoints(ends, 2, first, 0);
  doc.UpdateEntityExtents(entity, 1);
}

// Moves only the start or the end point; the centre stays, and with it the circle the arc lies on.
void CHALVTrim::TrimArc(std::int32_t entity, const PointRecord& crossing, const PointRecord& pick) {
  CHALVDoc& doc = *m_pDoc;
  const CurveDefinition d = ReadCurve(doc, entity);
  if (d.count < 3) return;
  const ArcFrame frame(d);
  PointRecord x = crossing;
  // A 2-D drawing's crossings lie at the view's depth: the arc keeps its own.
  if (doc.m_n2DDrawing) x.z = d.points[0].z;
  // Both angles count from the arc's start, so at <= w means that the crossing lies on the arc
  // itself.
  const double w = frame.Sweep(d.points[2]);
  const double at = frame.Sweep(x);
  bool startMoves = false;
  if (at <= w) {
    // For a sweep of 90 with the crossing at 30, the shorter part is the first, so the start moves
    // and 60 remain. Without that setting the pick decides: if it lies at or after the crossing
    // the start moves, so the picked part is kept.
    startMoves = m_settings.trimShorterEnd ? at <= w - at : at <= frame.Sweep(pick);
  } else {
    // Off the arc, the end with the shorter way extends. With a sweep of 90 and the crossing at
    // 300, the end would need 210 but the start only 60, so the start moves back.
    const double beyondEnd = SweepAngle(w, at, nullptr);
    startMoves = kFullTurn - at <= beyondEnd;
  }
  const int index = startMoves ? 1 : 2;
  const PointRecord moved = MovedTo(d.points[static_cast<std::size_t>(index)], x);
  doc.PutPoints(&moved, 1, doc.GetEntityFirstPoint(entity) + index, 0);
  doc.UpdateEntityExtents(entity, 1);
}

// All picks and checks come first, then the undo copies, then the crossing, and only after that
// the geometry changes. The crossing has to be computed before any split, since the picked segment
// numbers refer to the unsplit polylines.
int CHALVTrim::TrimAtIntersection(std::uint16_t commandId, const PointRecord* points) {
  CHALVDoc& doc = *m_pDoc;
  CHALVView* view = doc.ActiveDrawingView();
  if (!view) return Fail(kMsgCannotSelectLine);
  const bool oneLine = commandId == kCmdTrimOneLine;

  Picked picked[2];
  if (!Pick(*view, points[0], kTrimmedTypes, true, picked[0])) return Fail(kMsgCannotSelectLine);
  if (doc.GetEntityType(picked[0].entity) == kEntCircleArc) {
    // A full circle is refused where it would be trimmed; as the cutting edge of Trim One Line it
    // is accepted.
    if (const unsigned message = CurveCheck(picked[0].entity, true)) return Fail(message);
  }
  // The cutting edge of Trim One Line may lie on a layer that cannot be edited.
  if (!Pick(*view, points[1], oneLine ? kCuttingTypes : kTrimmedTypes, !oneLine, picked[1]))
    return Fail(kMsgCannotSelectLine);
  if (doc.GetEntityType(picked[1].entity) == kEntCircleArc) {
    if (const unsigned message = CurveCheck(picked[1].entity, !oneLine)) return Fail(message);
  }
  // When both picks hit one entity it must be copied for undo and erased only once.
  const bool samePolyline = picked[0].entity == picked[1].entity;

  if (!SaveForUndo(picked[0].entity)) return 0;
  if (!samePolyline && !SaveForUndo(picked[1].entity)) return 0;

  PickPair pair{picked[0].entity, picked[1].entity, picked[0].segment, picked[1].segment, points[0]};
  if (!IntersectPicked(pair)) return Fail(kMsgNoIntersection);
  const PointRecord crossing = pair.point;

  EditRedrawPass redraw(doc, ShadingModeSetting());
  // Entities from this index on are pieces made by this command; the drawing loops below use it to
  // tell them from the originals.
  const std::int32_t countBefore = doc.GetEntityCount();
  const int trimmed = oneLine ? 1 : 2;
  redraw.Erase(picked[0].entity);
  if (!oneLine && !samePolyline) redraw.Erase(picked[1].entity);

  // Two picks on one polyline are isolated together, as isolating the first alone would leave the
  // second pick pointing at a retired original. Afterwards each entity is a single segment, hence
  // segment 0 for both.
  if (!oneLine && samePolyline && doc.GetEntityType(picked[0].entity) == kEntVector) {
    if (!IsolateTwoSegments(picked[0].entity, picked[0].segment, picked[1].entity, picked[1].segment)) return 0;
    picked[0].segment = picked[1].segment = 0;
  }
  for (int k = 0; k < trimmed; ++k) {
    std::int32_t& entity = picked[k].entity;
    if (doc.GetEntityType(entity) == kEntVector) {
      if (!IsolateSegment(entity, picked[k].segment)) return 0;
      // Both passes use the same crossing but their own pick point, so the two trimmed lines meet
      // in one point. The entity index here may already be that of the isolated piece.
      TrimSegment(entity, crossing, points[k]);
    } else {
      TrimArc(entity, crossing, points[k]);
    }
  }

  for (int k = 0; k < trimmed; ++k) {
    const std::int32_t e = picked[k].entity;
    // Covers entities changed in place; pieces follow in the next loop, and originals marked for
    // deletion are drawn in neither.
    if (e < countBefore && !(doc.GetEntityFlags(e) & kDeleteMark)) redraw.Draw(e);
  }
  for (std::int32_t e = countBefore; e < doc.GetEntityCount(); ++e)
    if (!(doc.GetEntityFlags(e) & kDeleteMark)) redraw.Draw(e);
  // Comes after all drawing, because the loops above still address entities by their index.
  if (doc.GetEntityCount() > countBefore) doc.DeleteMarkedEntities(kDeleteMark, kReleaseLinks);
  return 1;
}

// ---- Trim Between Two Lines ---------------------------------------------------------------

bool CHALVTrim::OnEntity(std::int32_t entity, std::int32_t segment, const PointRecord& at) const {
  // Tells whether a crossing lies on the entity itself and not merely on its extension. A polyline
  // is tested by the distance to the picked segment; a curve is turned into its plane, an ellipse
  // is mapped to a circle, and then radius, depth and angle are compared.
  const CHALVDoc& doc = *m_pDoc;
  const unsigned type = doc.GetEntityType(entity);
  const bool flat = doc.m_n2DDrawing != 0;
  if (type == kEntVector) {
    if (segment < 0 || segment + 1 >= doc.GetEntityPointCount(entity)) return false;
    PointRecord s[2];
    doc.GetEntityPointRange(entity, segment, 2, s);
    const double size = flat ? DistancePlan(s[0], s[1]) : Distance3(s[0], s[1]);
    // The tolerance grows with the segment: 0.0005 at a length of 500, but never less than
    // 0.000001 for short ones.
    return DistanceToSegment(s[0], s[1], at, flat) <= kOnEntityTolerance * std::max(1.0, size);
  }
  CurveDefinition d = ReadCurve(doc, entity);
  if (d.count < 3) return false;
  PointRecord* p = d.points.data();
  PlaneRotation rotation{};
  PolygonPlaneRotation(p, d.count, &rotation, 1);
  RotatePointsToPlane(p, d.count, rotation, 1, 0.0);
  PointRecord x = at;
  RotatePointToPlane(&x, rotation);
  double ratio = 1.0, sine = 0.0, cosine = 1.0;
  // An ellipse without usable parameters cannot be mapped to a circle, so no point counts as lying
  // on it.
  if (IsEllipseType(type) && (!EllipseParameters(type, p, d.count, ratio, sine, cosine) || !(ratio > 0.0)))
    return false;
  const PointRecord centre = p[0];
  auto toFrame = [&](PointRecord q) {
    double factor = 1.0;
    // For a circle the ratio stays 1 and points pass through unchanged, so the tests below serve
    // both kinds of curve.
    if (ratio != 1.0) MapPointToEllipseFrame(centre, q.x, q.y, sine, cosine, ratio, factor);
    return q;
  };
  const PointRecord s = toFrame(p[1]);
  const PointRecord e = toFrame(p[2]);
  const PointRecord q = toFrame(x);
  const double radius = DistancePlan(centre, s);
  const double tolerance = kOnEntityTolerance * std::max(1.0, radius);
  if (std::fabs(DistancePlan(centre, q) - radius) > tolerance) return false;
  if (!flat && std::fabs(x.z - centre.z) > tolerance) return false;
  // Must be settled before the angles are compared: equal start and end would give a sweep of zero
  // and reject nearly every point of a full circle.
  const bool full = type == kEntEllipse || (type == kEntCircleArc && s.x == e.x && s.y == e.y);
  if (full) return true;
  // An end point is accepted by distance, since rounding could put it just before the start and
  // turn its sweep into almost a full turn.
  if (DistancePlan(q, s) <= tolerance || DistancePlan(q, e) <= tolerance) return true;
  double from = VectorAngle(s.x - centre.x, s.y - centre.y, nullptr);
  double to = VectorAngle(e.x - centre.x, e.y - centre.y, nullptr);
  if (type == kEntEllipseArc5) std::swap(from, to);  // stored clockwise
  const double angle = VectorAngle(q.x - centre.x, q.y - centre.y, nullptr);
  // For an arc from 350 to 40 degrees and a crossing at 10, the sweeps are 20 and 50, so the
  // crossing is on the arc.
  return SweepAngle(from, angle, nullptr) <= SweepAngle(from, to, nullptr);
}

// Appends what remains of the entity outside the two crossings and returns the number of pieces, 0
// when nothing was built and -1 on failure. The original is not changed; after -1 the caller has
// to remove pieces already added.
int CHALVTrim::BuildPieces(std::int32_t entity, std::int32_t segment, PointRecord x1, PointRecord x2) {
  CHALVDoc& doc = *m_pDoc;
  const unsigned type = doc.GetEntityType(entity);
  PointWorkBuffer work;
  if (!work.IsValid()) return -1;
  PointRecord* w = work.data();
  int added = 0;
  bool failed = false;
  auto add = [&](unsigned pieceType, std::int32_t count) {
    // After the first failure no further piece is tried, and the result becomes -1 even if earlier
    // ones were added.
    if (failed) return;
    if (doc.AddEntity(pieceType, w, count, std::string(), kClearPointFlags) == 1)
      ++added;
    else
      failed = true;
  };

  if (type == kEntVector) {
    PointWorkBuffer source;
    if (!source.IsValid()) return -1;
    std::int32_t n = 0;
    doc.GetEntityPoints(entity, source.data(), n, PointWorkBuffer::kCapacity);
    const PointRecord* p = source.data();
    // Both crossings lie on the picked segment: X1 the one nearer its start.
    if (n < 2) return -1;
    const std::int32_t s = std::clamp(segment, 0, n - 2);
    // From here on the stretch between x1 and x2 runs in the direction of the polyline. For a line
    // from 0 to 10 cut at 7 and 3 they are swapped, and the pieces become 0 to 3 and 7 to 10.
    if (Distance3(x2, p[s]) < Distance3(x1, p[s])) std::swap(x1, x2);
    auto product = [&](int axis, const PointRecord& u0, const PointRecord& u1, const PointRecord& v0,
                       const PointRecord& v1) {
      const double u[3] = {u1.x - u0.x, u1.y - u0.y, u1.z - u0.z};
      const double v[3] = {v1.x - v0.x, v1.y - v0.y, v1.z - v0.z};
      // A negative product means that the two directions are opposed along this axis.
      return u[axis] * v[axis];
    };
    // The piece before the crossings: the points up to the segment's start
    // and X1, unless X1 is that start or lies behind it.
    std::int32_t count = 0;
    for (std::int32_t i = 0; i <= s; ++i) w[count++] = p[i];
    bool appendX1 = Distance3(x1, p[s]) > kSamePoint;
    if (appendX1 && s == 0) {
      for (int axis = 0; axis < 3; ++axis)
        if (product(axis, x1, x2, p[0], x1) < 0.0) appendX1 = false;
    }
    if (appendX1) w[count++] = MovedTo(p[s], x1);
    // On the first segment the start alone is no line: without X1 the count is 1 and no piece is
    // made.
    if (count >= 2) add(kEntVector, count);
    // The piece after: X2 and the points from the segment's end on.
    count = 0;
    const bool x2AtEnd = Distance3(x2, p[s + 1]) <= kSamePoint;
    // Two or more points after the segment always form a piece. With just the end point left, X2
    // must lie before it: for crossings 3 and 7 and an end at 10 the directions are 4 and -3,
    // their product is negative and the piece is made.
    bool make = n - (s + 1) >= 2;
    if (n - (s + 1) == 1 && !x2AtEnd) {
      for (int axis = 0; axis < 3; ++axis)
        if (product(axis, x1, x2, p[s + 1], x2) < 0.0) make = true;
    }
    if (make) {
      // Left out when X2 falls on the segment's end, which would otherwise be stored twice.
      if (!x2AtEnd) w[count++] = MovedTo(p[s + 1], x2);
      for (std::int32_t i = s + 1; i < n; ++i) w[count++] = p[i];
      if (count >= 2) add(kEntVector, count);
    }
  } else if (type == kEntCircleArc) {
    const CurveDefinition d = ReadCurve(doc, entity);
    if (d.count < 3) return -1;
    const PointRecord& c = d.points[0];
    const PointRecord& start = d.points[1];
    const PointRecord& end = d.points[2];
    // The last defining point, the fourth where there is one. It is handed to each piece so that a
    // piece of half a turn still knows the plane of the original.
    const PointRecord planePoint = d.points[static_cast<std::size_t>(std::min(d.count, kCircleDefinition) - 1)];
    auto addArc = [&](const PointRecord& from, const PointRecord& to) {
      w[0] = c;
      w[1] = MovedTo(start, from);
      w[2] = MovedTo(end, to);
      w[3] = planePoint;
      int count = d.count >= kCircleDefinition ? kCircleDefinition : 3;
      if (!DefineArcCenterBeginEnd(w, count)) {
        failed = true;
        return;
      }
      add(kEntCircleArc, count);
    };
    if (SamePointXYZ(start, end)) {
      // A full circle leaves a single arc, counter-clockwise from the first crossing to the
      // second. The crossings are not sorted here, so the order of the two cutting picks decides
      // which side remains.
      addArc(x1, x2);
    } else {
      const ArcFrame frame(d);
      // A crossing on the start is at sweep 0, not a full turn by rounding.
      auto sweep = [&](const PointRecord& p) { return Distance3(p, start) <= kSamePoint ? 0.0 : frame.Sweep(p); };
      // Sorted by sweep from the start: an arc from 0 to 90 cut at 60 and 20 gives pieces from 0
      // to 20 and from 60 to 90.
      if (sweep(x2) < sweep(x1)) std::swap(x1, x2);
      // A crossing on an end makes no piece there; an arc with start equal to end would be taken
      // for a full circle.
      if (Distance3(x1, start) > kSamePoint) addArc(start, x1);
      if (Distance3(x2, end) > kSamePoint) addArc(x2, end);
    }
  } else if (type == kEntEllipse || type == kEntEllipseArc) {
    // The pieces keep the whole definition (axis points and both semi-axis
    // ends), with only their ends replaced.
    const CurveDefinition d = ReadCurve(doc, entity);
    if (d.count < 3) return -1;
    auto addEllipseArc = [&](unsigned pieceType, const PointRecord& from, const PointRecord& to) {
      if (Distance3(from, to) <= kSamePoint) return;  // no arc, and not a whole ellipse either
      std::copy(d.points.begin(), d.points.begin() + d.count, w);
      w[1] = MovedTo(d.points[1], from);
      w[2] = MovedTo(d.points[2], to);
      add(pieceType, d.count);
    };
    if (type == kEntEllipse) {
      // This type is stored clockwise, so going from x2 to x1 keeps the same side as the
      // counter-clockwise arc from x1 to x2 that a full circle leaves.
      addEllipseArc(kEntEllipseArc5, x2, x1);
    } else {
      if (Distance3(x2, d.points[1]) < Distance3(x1, d.points[1])) std::swap(x1, x2);
      addEllipseArc(kEntEllipseArc, d.points[1], x1);
      addEllipseArc(kEntEllipseArc, x2, d.points[2]);
    }
  }
  if (failed) return -1;
  return added;
}

// Every pick, check and crossing is settled before the undo copy, so a refusal up to there leaves
// the drawing untouched.
int CHALVTrim::TrimBetween(const PointRecord* points) {
  CHALVDoc& doc = *m_pDoc;
  CHALVView* view = doc.ActiveDrawingView();
  if (!view) return Fail(kMsgCannotSelectLine);
  const bool flat = doc.m_n2DDrawing != 0;

  Picked trimmed;
  if (!Pick(*view, points[0], kBetweenTypes, true, trimmed)) return Fail(kMsgCannotSelectLine);
  const std::int32_t entity = trimmed.entity;
  const unsigned type = doc.GetEntityType(entity);
  if (flat && type != kEntVector) {
    // Full circles are allowed here, since two crossings do divide them; only the working plane is
    // checked, and only in a 2-D drawing.
    if (const unsigned message = CurveCheck(entity, false)) return Fail(message);
  }
  Picked cutting[2];
  for (int k = 0; k < 2; ++k) {
    if (!Pick(*view, points[k + 1], kCuttingTypes, false, cutting[k])) return Fail(kMsgNotLineOrPlane);
    if (flat && doc.GetEntityType(cutting[k].entity) == kEntCircleArc) {
      if (const unsigned message = CurveCheck(cutting[k].entity, false)) return Fail(message);
    }
  }
  PointRecord crossing[2];
  for (int k = 0; k < 2; ++k) {
    // The trimmed entity is paired with each cutting entity in turn, with the pick on the cutting
    // entity as reference point.
    PickPair pair{entity, cutting[k].entity, trimmed.segment, cutting[k].segment, points[k + 1]};
    if (!IntersectPicked(pair)) return Fail(kMsgNoIntersection);
    crossing[k] = pair.point;
    if (flat && type == kEntVector) {
      PointRecord s[2];
      SegmentPoints(doc, entity, trimmed.segment, s);
      // The crossing is brought to the entity's own depth, so that the pieces built from it stay
      // at that depth.
      crossing[k].z = DepthAlong(s[0], s[1], crossing[k]);
    } else if (flat) {
      PointRecord first{};
      doc.GetEntityPoint(entity, 0, first);
      crossing[k].z = first.z;
    }
    // A crossing off the picked segment or off the arc ends the command without setting a message.
    if (!OnEntity(entity, trimmed.segment, crossing[k])) return 0;
  }
  // The clockwise elliptical arc has no pieces of its own.
  if (type == kEntEllipseArc5) return 0;

  if (!SaveForUndo(entity)) return 0;
  EditRedrawPass redraw(doc, ShadingModeSetting());
  redraw.Erase(entity);
  const std::int32_t countBefore = doc.GetEntityCount();
  const int pieces = BuildPieces(entity, trimmed.segment, crossing[0], crossing[1]);
  // Removes the pieces of the failed attempt and draws the original again, which was erased but
  // never altered.
  if (pieces < 0) {
    RemoveAddedFrom(doc, countBefore);
    redraw.Draw(entity);
    return 0;
  }
  // Nothing was built, so the original stays in the table and is only drawn again.
  if (pieces == 0) {
    redraw.Draw(entity);
    return 1;
  }
  EntityRecord source{};
  doc.GetEntityRecord(entity, source);
  for (std::int32_t e = countBefore; e < doc.GetEntityCount(); ++e) {
    // Before drawing, so that the piece appears with the colour and line style of its source.
    InheritFrom(doc, source, e, Inherit::kPieces);
    redraw.Draw(e);
  }
  // The original goes last: its record was needed for the pieces, and the loop above ran over
  // table indices that a deletion could shift.
  doc.OrEntityFlags(entity, kDeleteMark);
  doc.DeleteMarkedEntities(kDeleteMark, kReleaseLinks);
  return 1;
}
