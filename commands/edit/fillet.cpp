// Fillet and chamfer between two lines, two arcs, a line and an arc, or two
// edges of one plane: the picks, the corner and the fillet centre in the
// entities' common plane, the trims and the pieces added in their place.

#include "commands/edit/fillet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/create/chain.h"
#include "commands/edit/editredraw.h"
#include "core/arcdefs.h"
#include "core/curves.h"
#include "document/halvdoc.h"
#include "view/halvview.h"
#include "view/pick.h"
#include "view/pick/intersect.h"

namespace {

// Rounds or cuts off the corner between two picked entities, or between two edges of a plane's
// outline. FilletOrChamfer resolves the picks, turns both segments into a common plane, finds the
// corner and then the centre by crossing offset copies, splits the picked segments out, adds the
// remainders and the joining piece, and deletes the picked ones. A plane is worked on as an
// appended copy of its outline that a chain joins again. The helpers share the buffer m_points, so
// its contents last until the next helper fills it; m_rotation must be set before FromPlane or
// TrimArcToTangent.
constexpr std::uint16_t kCmdChamfer = 10324;
constexpr std::uint16_t kCmdFillet = 10325;
constexpr std::uint16_t kCmdFilletCorner = 10326;
constexpr std::uint16_t kCmdFilletEdge = 10327;

// Failure messages (string ids).
constexpr std::int32_t kMsgNotLineOrPlane = 601;
constexpr std::int32_t kMsgNotSamePlane = 602;
constexpr std::int32_t kMsgSecondNotLine = 603;
constexpr std::int32_t kMsgNotCoplanar = 604;
constexpr std::int32_t kMsgNoIntersection = 605;

// Picks: vectors, circles and planes on editable layers, aperture 20.
constexpr std::int32_t kFilletPickFlags = kPickEditableOnly | kPickPlanes | kPickCircles | kPickVectors;
constexpr double kPickAperture = 20.0;

constexpr int kArcStepsPerHalfTurn = 18;
// The two entities' far ends may differ this much in depth in their plane.
constexpr double kDepthTolerance = 0.2;
// Coordinates closer than this count as one in the trims.
constexpr double kTrimTolerance = 0.0005;
constexpr double kPi = kHalfTurn;

constexpr std::uint8_t kDeleteMark = kMarkWork;

// What one construction adds at most after the offsets: four split
// pieces, two remainders with their cut-off parts, the fillet, two cut-off
// lines and a joined plane (whose outline comes on top for a plane).
constexpr std::int32_t kMostEntitiesAdded = 12;
constexpr std::int32_t kMostPointsAdded = 256;

// Work points of one construction: the segment ends of both entities and
// the extra plane points of arcs.
constexpr int kEndsRoom = 8;

double Distance2(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

double Distance3(const PointRecord& a, const PointRecord& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

double AngleOf(double dx, double dy) { return VectorAngle(dx, dy, nullptr); }

// Whether b lies counter-clockwise of a by less than a half turn.
bool TurnsLeft(double a, double b) { return (b > a && b - a < kPi) || (a > b && a - b > kPi); }

PointRecord At(double x, double y, double z) {
  PointRecord p{};
  p.x = x;
  p.y = y;
  p.z = z;
  return p;
}

}  // namespace

// A null document is accepted here; FilletOrChamfer then returns 0. The colour, layer and material
// put into m_template are what new entities get unless a picked entity's record replaces the
// template later.
CHALVFillet::CHALVFillet(CHALVDoc* document)
    : m_pDocument(document), m_pView(document ? document->ActiveDrawingView() : nullptr) {
  if (document) {
    if (const CHALVApp* app = HalvApp()) m_template.color = app->m_crCurrentColor;
    m_template.layer = static_cast<std::uint8_t>(document->m_nLayer);
    m_template.material = document->m_wMaterial;
  }
  // The application keeps no smooth switch for new entities: smooth stays 0.
  const unsigned flags = platform::kMemMoveable | platform::kMemZeroInit;
  m_points = platform::PinnedBlock<PointRecord>(
      platform::MemAlloc(flags, static_cast<std::size_t>(kWorkPoints) * sizeof(PointRecord)));
  if (m_points)
    m_coordinates = platform::PinnedBlock<double>(
        platform::MemAlloc(flags, 3 * static_cast<std::size_t>(kWorkPoints) * sizeof(double)));
  if (m_coordinates)
    m_indices = platform::PinnedBlock<std::int32_t>(
        platform::MemAlloc(flags, static_cast<std::size_t>(kWorkPoints) * sizeof(std::int32_t)));
  if (!HasWorkBlocks()) {
    // All or none: the blocks obtained so far go again.
    m_points = {};
    m_coordinates = {};
    m_indices = {};
    return;
  }
  // One block of 3 * kWorkPoints doubles serves as three arrays in a row, so an index of
  // kWorkPoints or more in m_x would run into m_y.
  m_x = m_coordinates.data();
  m_y = m_x + kWorkPoints;
  m_z = m_y + kWorkPoints;
}

CHALVFillet::~CHALVFillet() = default;

// Copies the points into a vector of its own instead of m_points, so the result survives later
// calls that refill the shared buffer. An entity without points gives an empty vector.
std::vector<PointRecord> CHALVFillet::EntityPoints(std::int32_t entity) const {
  const CHALVDoc& doc = *m_pDocument;
  std::vector<PointRecord> points(static_cast<std::size_t>(std::max(doc.GetEntityPointCount(entity), 0)));
  std::int32_t n = 0;
  if (!points.empty()) doc.GetEntityPoints(entity, points.data(), n, static_cast<std::int32_t>(points.size()));
  points.resize(static_cast<std::size_t>(n));
  return points;
}

// Tries the entities in m_pickCandidates first, each on its own, and keeps the one found nearest
// to the given point; a tie stays with the earlier candidate. When none of them is hit, one pick
// over the whole drawing decides. Without a view nothing can be picked and the result is false.
bool CHALVFillet::PickAt(const PointRecord& at, std::int32_t& entity, std::int32_t& segment) const {
  entity = -1;
  segment = -1;
  if (!m_pView) return false;
  const std::int32_t entities = m_pDocument->GetEntityCount();
  auto pick = [&](std::int32_t only, std::int32_t& found, std::int32_t& index, double& distance) {
    std::array<PointRecord, 3> probe{at, at, at};
    found = -1;
    index = -1;
    PickEntity(PickRequest{*m_pView, probe.data(), &found, &index, nullptr, kFilletPickFlags, kPickAperture,
                           nullptr, only});
    // The pick works on probe, a copy of the given point. How far its first point has moved from
    // the original is the distance that ranks the candidates.
    distance = Distance3(probe[0], at);
    return found >= 0 && found < entities;
  };
  double nearest = -1.0;
  for (const std::int32_t candidate : m_pickCandidates) {
    if (candidate < 0 || candidate >= entities) continue;
    std::int32_t found = -1, index = -1;
    double distance = 0.0;
    if (pick(candidate, found, index, distance) && (nearest < 0.0 || distance < nearest)) {
      nearest = distance;
      entity = found;
      segment = index;
    }
  }
  if (entity >= 0) return true;
  double ignored = 0.0;
  return pick(-1, entity, segment, ignored);
}

// Leaves the message id with the application and does nothing else: the caller still has to return
// its own failure value.
void CHALVFillet::Fail(std::int32_t messageId) const {
  if (CHALVApp* app = HalvApp()) app->m_nExtraMessageId = messageId;
}

// ---- Building blocks --------------------------------------------------------------

void CHALVFillet::SaveTableCounts() {
  m_nSavedEntityCount = m_pDocument->GetEntityCount();
  m_nSavedPointCount = m_pDocument->GetPointCount();
  m_nSavedStringBytes = m_pDocument->Strings().GetLastUsedByte();
}

// Cuts the tables back to the counts SaveTableCounts took. This takes back what was appended since
// then, not changes to records below those counts, which is why a plane fillet works on an
// appended copy.
void CHALVFillet::RestoreTableCounts() {
  m_pDocument->DropEntitiesFrom(m_nSavedEntityCount, m_nSavedPointCount, m_nSavedStringBytes);
}

// The points pass through m_points, so whatever that held is lost. The count is cut to the range 0
// to kWorkPoints, and the cut value is returned.
std::int32_t CHALVFillet::ReadPoints(std::int32_t entity, double* x, double* y, double* z, std::int32_t offset,
                                     std::int32_t count) {
  count = std::clamp(count, 0, kWorkPoints);
  m_pDocument->GetEntityPointRange(entity, offset, count, m_points.data());
  for (std::int32_t i = 0; i < count; ++i) {
    x[i] = m_points.data()[i].x;
    y[i] = m_points.data()[i].y;
    z[i] = m_points.data()[i].z;
  }
  return count;
}

void CHALVFillet::ReadAllPoints(std::int32_t entity, double* x, double* y, double* z, std::int32_t& count) {
  count = ReadPoints(entity, x, y, z, 0, m_pDocument->GetEntityPointCount(entity));
}

// Appends one entity and then gives it the attributes of the record passed in, or of m_template
// when that is null. Null points make an entity without points. A count of kWorkPoints or more is
// refused with 0 before the document is touched. The new index, handed back through made, is the
// last one in the table.
int CHALVFillet::AddPoints(unsigned type, const EntityRecord* attributes, const PointRecord* points,
                           std::int32_t count, std::int32_t* made) {
  CHALVDoc& doc = *m_pDocument;
  if (count < 0 || count >= kWorkPoints) return 0;
  PointRecord* buffer = m_points.data();
  if (points && points != buffer) std::copy(points, points + count, buffer);
  if (doc.AddEntity(type, points ? buffer : nullptr, points ? count : 0, std::string(), 1) != 1) return 0;
  const std::int32_t entity = doc.GetEntityCount() - 1;
  const EntityRecord& from = attributes ? *attributes : m_template;
  // The record is read back first and six fields are replaced, so the point range and type that
  // AddEntity stored stay intact. Writing the whole template would point the new entity at another
  // entity's points.
  EntityRecord record{};
  doc.GetEntityRecord(entity, record);
  record.color = from.color;
  record.layer = from.layer;
  record.solid = from.solid;
  record.material = from.material;
  record.smooth = from.smooth;
  record.group = from.group;
  doc.PutEntityRecord(entity, record);
  if (made) *made = entity;
  return 1;
}

int CHALVFillet::AddWorkEntity(unsigned type, const EntityRecord* attributes, const double* x, const double* y,
                               const double* z, std::int32_t count) {
  if (!x || !y || !z) return AddPoints(type, attributes, nullptr, 0, nullptr);
  if (count < 0 || count >= kWorkPoints) return 0;
  for (std::int32_t i = 0; i < count; ++i) m_points.data()[i] = At(x[i], y[i], z[i]);
  return AddPoints(type, attributes, m_points.data(), count, nullptr);
}

int CHALVFillet::IsWorkPlanar(const double* x, const double* y, const double* z, std::int32_t count) {
  count = std::clamp(count, 0, kWorkPoints);
  for (std::int32_t i = 0; i < count; ++i) m_points.data()[i] = At(x[i], y[i], z[i]);
  return IsPolygonPlanar(m_points.data(), count, 1);
}

int CHALVFillet::WorkPlaneRotation(const double* x, const double* y, const double* z, std::int32_t count,
                                   PlaneRotation& rotation, int orient) {
  count = std::clamp(count, 0, kWorkPoints);
  for (std::int32_t i = 0; i < count; ++i) m_points.data()[i] = At(x[i], y[i], z[i]);
  return PolygonPlaneRotation(m_points.data(), count, &rotation, orient);
}

// Works in place: up to four defining points go in and up to kWorkPoints points come out, so the
// three arrays need room for kWorkPoints values whatever count is passed.
void CHALVFillet::ExpandWorkArc(double* x, double* y, double* z, std::int32_t& count) {
  PointRecord* buffer = m_points.data();
  const std::int32_t given = std::clamp(count, 0, 4);
  for (std::int32_t i = 0; i < given; ++i) buffer[i] = At(x[i], y[i], z[i]);
  int n = given;
  ExpandArc(buffer, n, kArcStepsPerHalfTurn);
  n = std::clamp(n, 0, kWorkPoints);
  for (int i = 0; i < n; ++i) {
    x[i] = buffer[i].x;
    y[i] = buffer[i].y;
    z[i] = buffer[i].z;
  }
  count = n;
}

// Cuts a vector or curve in two at its point k, counted from 1. That point ends the first piece,
// which keeps the index, and is repeated as the start of the second, which goes to entity + 1.
// Every entity behind moves up one index, so a caller holding such an index must add one.
void CHALVFillet::SplitLineAtPoint(std::int32_t entity, std::int32_t k) {
  CHALVDoc& doc = *m_pDocument;
  const std::int32_t entities = doc.GetEntityCount();
  if (entity < 0 || entity >= entities) return;
  EntityRecord record{};
  doc.GetEntityRecord(entity, record);
  if (record.entityType != kEntVector && record.entityType != kEntCurve) return;
  const std::int32_t n = record.pointCount;
  // Both pieces need at least two points, so k must lie between 2 and n - 1; with 5 points that is
  // 2 to 4. Other values leave the entity whole.
  if (k < 2 || k > n - 1 || record.firstPoint < 0) return;
  const bool curve = record.entityType == kEntCurve;
  EditRedrawPass pass(doc, ShadingModeSetting());
  // A split vector still covers the same segments on the screen, so just a curve is erased and
  // drawn again.
  if (curve) pass.Erase(entity);

  // Three points more at the end of the table, then the points from the
  // shared one on move up by three.
  const std::int32_t points = doc.GetPointCount();
  for (int i = 0; i < 3; ++i)
    if (!doc.AppendPoint(0.0, 0.0, 0.0, 0.0, 0)) return;
  // With firstPoint 10, n = 5 and k = 3 the shared point sits at 12. Points 12 to 14 are copied to
  // 15 to 17, while 10 to 12 stay as the first piece. The second piece then starts at 10 + 3 + 2 =
  // 15 and has 5 - 3 + 1 = 3 points.
  const std::int32_t from = record.firstPoint + k - 1;
  PointRecord* buffer = m_points.data();
  // The run at the top moves first. Source and target overlap, so starting from the bottom would
  // overwrite the first three points of the next run before they were read.
  for (std::int32_t end = points; end > from;) {
    const std::int32_t run = std::min(end - from, kWorkPoints);
    const std::int32_t start = end - run;
    doc.GetPoints(buffer, run, start);
    doc.PutPoints(buffer, run, start + 3, 1);
    end = start;
  }
  // One record more; the later ones move up a place, their points by three.
  EntityRecord last{};
  // A copy of the last record is appended just to make the table one longer; the loop below writes
  // the real contents.
  doc.GetEntityRecord(entities - 1, last);
  char noText[1] = {};
  if (!doc.AppendEntityRecord(last, noText, 0)) return;
  // Runs downwards so that each record is copied up before its own place is overwritten. It relies
  // on the entities behind the split one having their points behind its points too.
  for (std::int32_t i = entities - 1; i > entity; --i) {
    EntityRecord r{};
    doc.GetEntityRecord(i, r);
    // A first point of -1 means the record has no points, and the mark must not be shifted.
    if (r.firstPoint != -1) r.firstPoint += 3;
    doc.PutEntityRecord(i + 1, r);
  }
  EntityRecord second = record;
  second.firstPoint = record.firstPoint + k + 2;
  second.pointCount = static_cast<std::uint16_t>(n - k + 1);
  doc.PutEntityRecord(entity + 1, second);
  record.pointCount = static_cast<std::uint16_t>(k);
  doc.PutEntityRecord(entity, record);
  // In the shading mode Draw gathers the stored extents, so both pieces need theirs up to date
  // before it is called.
  doc.UpdateEntityExtents(entity, 1);
  doc.UpdateEntityExtents(entity + 1, 1);
  if (curve) {
    pass.Draw(entity);
    pass.Draw(entity + 1);
  }
}

// Adds a parallel to a-b at distance d, to the left of the direction from a to b for a positive d.
// For a = (0,0), b = (10,0) and d = 2 it runs from (0,2) to (10,2). Both ends take the depth of a.
int CHALVFillet::OffsetLine(const PointRecord& a, const PointRecord& b, double d) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  // Written as a negated comparison so that a NaN length is refused along with zero, before the
  // division below.
  if (!(length > 0.0)) return 0;
  std::array<PointRecord, 2> line{};
  line[0] = At(a.x - d * dy / length, a.y + d * dx / length, a.z);
  line[1] = At(line[0].x + dx, line[0].y + dy, a.z);
  return AddPoints(kEntVector, nullptr, line.data(), 2, nullptr);
}

// Adds an arc about the same centre with its radius changed by d, by scaling start and end away
// from the centre. Radius 10 with d = -2 gives the factor 0.8. With d = -10 or less nothing would
// be left, so 0 is returned and no entity is made. An arc of fewer than three points uses its
// start as its end.
int CHALVFillet::OffsetArc(std::int32_t arc, double d) {
  std::array<PointRecord, 3> p{};
  for (int i = 0; i < 3; ++i) m_pDocument->GetEntityPoint(arc, i, p[static_cast<std::size_t>(i)]);
  if (m_pDocument->GetEntityPointCount(arc) < 3) p[2] = p[1];
  const double radius = Distance3(p[0], p[1]);
  if (!(radius > 0.0)) return 0;
  const double f = (radius + d) / radius;
  if (!(f > 0.0)) return 0;
  for (int i = 1; i <= 2; ++i) {
    PointRecord& q = p[static_cast<std::size_t>(i)];
    q = At(p[0].x + (q.x - p[0].x) * f, p[0].y + (q.y - p[0].y) * f, p[0].z + (q.z - p[0].z) * f);
  }
  return AddWorldArc(p[0], p[1], p[2], nullptr);
}

// Appends at most one crossing for a pair of offsets, so the four pairs of the caller fit its four
// places. For a pair with an arc both results start at the guess, and the second one is dropped.
bool CHALVFillet::IntersectOffsets(std::int32_t e1, std::int32_t e2, const Point2& guess, Point2* candidates,
                                   std::int32_t& n) const {
  const CHALVDoc& doc = *m_pDocument;
  const bool line1 = doc.GetEntityType(e1) == kEntVector;
  const bool line2 = doc.GetEntityType(e2) == kEntVector;
  if (line1 && line2) {
    PointRecord a1{}, b1{}, a2{}, b2{};
    doc.GetEntityPoint(e1, 0, a1);
    doc.GetEntityPoint(e1, 1, b1);
    doc.GetEntityPoint(e2, 0, a2);
    doc.GetEntityPoint(e2, 1, b2);
    double x = 0.0, y = 0.0;
    if (IntersectLines2DPrecise(a1.x, a1.y, b1.x, b1.y, a2.x, a2.y, b2.x, b2.y, &x, &y, 0) < 0) return false;
    candidates[n++] = {x, y};
    return true;
  }
  double x1 = guess.x, y1 = guess.y, x2 = guess.x, y2 = guess.y;
  if (!line1 && !line2) {
    if (!IntersectCircles(doc, e1, e2, x1, y1, x2, y2)) return false;
  } else {
    const std::int32_t line = line1 ? e1 : e2;
    const std::int32_t arc = line1 ? e2 : e1;
    std::array<PointRecord, 2> ends{};
    doc.GetEntityPoint(line, 0, ends[0]);
    doc.GetEntityPoint(line, 1, ends[1]);
    if (!IntersectLineWithArc(doc, ends.data(), arc, x1, y1, x2, y2, 1)) return false;
  }
  candidates[n++] = {x1, y1};
  return true;
}

// On return a is the tangent point, b the end that stays and cut the end that goes. The tangent
// point is the foot of the perpendicular from the centre to the line.
void CHALVFillet::TrimLineToTangent(Point2& a, Point2& b, const Point2& centre, const Point2& corner, Point2& cut) {
  cut = a;
  Point2 foot{};
  ProjectPointOnSegment2D(a.x, a.y, b.x, b.y, centre.x, centre.y, &foot.x, &foot.y);
  double u = 0.0, v = 0.0;
  // Compares directions along x, or along y when foot and corner have practically the same x, as
  // on an upright line.
  if (std::fabs(foot.x - corner.x) > kTrimTolerance) {
    u = foot.x - corner.x;
    v = a.x - b.x;
  } else {
    u = foot.y - corner.y;
    v = a.y - b.y;
  }
  // Equal signs mean that a lies on the far side of the foot from the corner, so a is the end to
  // keep. With corner (0,0), foot (2,0), a = (10,0) and b = (0,0), u is 2 and v is 10: cut becomes
  // (0,0), b becomes (10,0) and a becomes (2,0).
  if ((u > 0.0 && v > 0.0) || (u < 0.0 && v < 0.0)) {
    cut = b;
    b = a;
  }
  a = foot;
}

// Finds where the fillet touches a picked arc and which part of the arc stays. The arc's stored
// points are in world coordinates and are turned into the common plane first, so centre, corner
// and the results are all plane coordinates.
void CHALVFillet::TrimArcToTangent(std::int32_t arc, const Point2& centre, const Point2& corner, double d,
                                   Point2& tangent, ArcPiece& piece) const {
  std::array<PointRecord, 3> p{};
  for (int i = 0; i < 3; ++i) m_pDocument->GetEntityPoint(arc, i, p[static_cast<std::size_t>(i)]);
  if (m_pDocument->GetEntityPointCount(arc) < 3) p[2] = p[1];
  for (PointRecord& q : p) RotatePointToPlane(&q, m_rotation);
  const Point2 c{p[0].x, p[0].y}, s{p[1].x, p[1].y}, e{p[2].x, p[2].y};
  const double radius = Distance2(s.x, s.y, c.x, c.y);
  const double toCentre = Distance2(centre.x, centre.y, c.x, c.y);
  // Should both centres coincide there is no direction between them; the x axis is taken to avoid
  // dividing by zero.
  const double ux = toCentre > 0.0 ? (centre.x - c.x) / toCentre : 1.0;
  const double uy = toCentre > 0.0 ? (centre.y - c.y) / toCentre : 0.0;
  // The tangent point lies on the line through both centres. For an arc about (0,0) of radius 10
  // and d = 2, a fillet centre at (12,0) or at (8,0) gives (10,0), which is 2 away from either. If
  // the distance does not come out as d, the opposite point of the circle is taken.
  tangent = {c.x + radius * ux, c.y + radius * uy};
  if (std::fabs(Distance2(tangent.x, tangent.y, centre.x, centre.y) - d) > kTrimTolerance)
    tangent = {c.x - radius * ux, c.y - radius * uy};  // the fillet lies inside the arc's circle
  const double aI = AngleOf(corner.x - c.x, corner.y - c.y);
  const double aT = AngleOf(tangent.x - c.x, tangent.y - c.y);
  // If the tangent point lies counter-clockwise of the corner, the part from it to the arc's end
  // stays, otherwise the part from the start up to it. The test copes with the zero angle: corner
  // at 350 degrees and tangent at 10 differ by 340, more than a half turn, so the tangent counts
  // as counter-clockwise.
  if (TurnsLeft(aI, aT))
    piece = {c, tangent, e};
  else
    piece = {c, s, tangent};
}

bool CHALVFillet::ReserveRoom(std::int32_t entities, std::int32_t points) {
  CHALVDoc& doc = *m_pDocument;
  if (doc.GetStoreStatus() != 0) return false;
  // A record or a point written just beyond the capacity, far beyond the
  // counts, brings the next block.
  while (doc.GetEntityCount() + entities >= doc.GetEntityCapacity()) {
    if (!doc.PutEntityRecord(doc.GetEntityCapacity(), EntityRecord{})) return false;
  }
  while (doc.GetPointCount() + points >= doc.GetPointCapacity()) {
    const PointRecord blank{};
    if (!doc.PutPoints(&blank, 1, doc.GetPointCapacity() - 1, 0)) return false;
  }
  return true;
}

// Deletes both entities in one call, as deleting them one after the other would shift the index of
// the second. The document deletes by mark and not by index, so no other entity may carry
// kDeleteMark at this point. Passing the same index twice deletes that one entity.
bool CHALVFillet::DeletePair(std::int32_t e1, std::int32_t e2) {
  CHALVDoc& doc = *m_pDocument;
  const std::int32_t before = doc.GetEntityCount();
  doc.OrEntityFlags(e1, kDeleteMark);
  doc.OrEntityFlags(e2, kDeleteMark);
  doc.DeleteMarkedEntities(kDeleteMark, 1);
  if (doc.GetEntityCount() < before) return true;
  // Nothing went (no work buffer): the marks go again.
  for (const std::int32_t e : {e1, e2}) doc.SetEntityFlags(e, doc.GetEntityFlags(e) & ~kDeleteMark);
  return false;
}

PointRecord CHALVFillet::FromPlane(const Point2& p, double depth) const {
  PointRecord q = At(p.x, p.y, depth);
  RotatePointFromPlane(&q, m_rotation);
  return q;
}

int CHALVFillet::AddWorldArc(PointRecord centre, PointRecord start, PointRecord end, std::int32_t* made) {
  PointRecord* buffer = m_points.data();
  buffer[0] = centre;
  buffer[1] = start;
  buffer[2] = end;
  int n = 3;
  // The call turns centre, start and end into the stored form in place and updates n, which is
  // then the point count of the new arc.
  if (!DefineArcCenterBeginEnd(buffer, n)) return 0;
  return AddPoints(kEntCircleArc, nullptr, buffer, n, made);
}

int CHALVFillet::AddPlaneArc(const ArcPiece& piece, double depth, std::int32_t* made) {
  return AddWorldArc(FromPlane(piece.centre, depth), FromPlane(piece.start, depth), FromPlane(piece.end, depth),
                     made);
}

int CHALVFillet::AddPlaneLine(const Point2& from, const Point2& to, double depth, std::int32_t* made) {
  const std::array<PointRecord, 2> line{FromPlane(from, depth), FromPlane(to, depth)};
  return AddPoints(kEntVector, nullptr, line.data(), 2, made);
}

// ---- The construction ----------------------------------------------------------------

int CHALVFillet::FilletOrChamfer(std::uint16_t commandId, PointRecord* points, std::int32_t& count, double distance,
                                 std::int32_t flags) {
  // With kByEntityIndex the memory behind points holds two 32-bit entity indices instead of picked
  // positions, and for Fillet Corner count is the number of the corner, from 1. On success a
  // fillet writes its entity index back into the same memory.
  const bool byIndex = (flags & kByEntityIndex) != 0;
  if (!byIndex && count < 2) return 0;
  if (!m_pDocument || !points || !HasWorkBlocks()) return 0;
  CHALVDoc& doc = *m_pDocument;
  // commandId is rewritten for Fillet Edge further down; later choices that depend on the command
  // actually given use this copy.
  const std::uint16_t givenId = commandId;
  const CHALVApp* app = HalvApp();

  auto pickAt = [this](const PointRecord& at, std::int32_t& entity, std::int32_t& segment) {
    return PickAt(at, entity, segment);
  };
  auto midpoint = [&](std::int32_t entity, std::int32_t s) {
    PointRecord a{}, b{};
    doc.GetEntityPoint(entity, s - 1, a);
    doc.GetEntityPoint(entity, s, b);
    return At((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0);
  };
  std::array<std::int32_t, 2> given{-1, -1};
  if (byIndex) std::memcpy(given.data(), points, sizeof given);

  // The first entity and its segment (1-based: the index of its end point).
  std::int32_t e1 = -1, s1 = 0;
  PointRecord pick1{}, pick2{};
  if (byIndex) {
    e1 = given[0];
    s1 = commandId == kCmdFilletCorner ? count : 1;
    if (e1 < 0 || e1 >= doc.GetEntityCount()) {
      Fail(kMsgNotLineOrPlane);
      return 0;
    }
  } else {
    pick1 = points[0];
    std::int32_t k = -1;
    if (!pickAt(pick1, e1, k)) {
      Fail(kMsgNotLineOrPlane);
      return 0;
    }
    s1 = k + 1;
  }
  // For these two commands the new pieces take the attributes of the first picked entity; the
  // others keep the defaults set by the constructor.
  if (commandId == kCmdChamfer || commandId == kCmdFillet) doc.GetEntityRecord(e1, m_template);
  unsigned t1 = doc.GetEntityType(e1);
  const bool planeFillet = t1 == kEntPlane;
  // The outline of a plane is handled as a vector from here on, so the line branches below serve
  // planes as well.
  if (planeFillet) t1 = kEntVector;
  const std::int32_t n1 = doc.GetEntityPointCount(e1);
  if ((t1 != kEntVector && t1 != kEntCircleArc) || (t1 == kEntVector && n1 < 2)) {
    Fail(kMsgNotLineOrPlane);
    return 0;
  }
  // Segment s joins the points s - 1 and s, counted from 0, so its valid range is 1 to n1 - 1.
  if (s1 >= n1) s1 = n1 - 1;
  s1 = std::max(s1, 1);

  // The second.
  std::int32_t e2 = -1, s2 = 0;
  if (commandId == kCmdFilletCorner) {
    e2 = e1;
    // The other segment at the same corner, for an outline whose last point repeats the first.
    // With 5 points, corner 3 gives the segments 3 and 2; corner 1 gives 1 and 4; corner 5 gives
    // 5, already cut to 4 above, and 1.
    s2 = count == 1 ? n1 - 1 : (count == n1 ? 1 : count - 1);
  } else if (byIndex) {
    e2 = given[1];
    s2 = 1;
    if (e2 < 0 || e2 >= doc.GetEntityCount()) {
      Fail(kMsgNotLineOrPlane);
      return 0;
    }
  } else {
    pick2 = points[1];
    std::int32_t k = -1;
    if (!pickAt(pick2, e2, k)) {
      Fail(kMsgNotLineOrPlane);
      return 0;
    }
    s2 = k + 1;
  }
  if (byIndex) {
    // There are no picked positions in this case. The middles of the segments take their place,
    // since the picks decide below on which side of the corner the fillet goes.
    pick1 = midpoint(e1, s1);
    pick2 = midpoint(e2, std::clamp(s2, 1, std::max(doc.GetEntityPointCount(e2) - 1, 1)));
  }
  // Fillet Edge runs as a fillet from here; its leave-lines switch never counts.
  const bool runsAsItself = givenId == kCmdChamfer || givenId == kCmdFillet;
  if (commandId == kCmdFilletEdge) commandId = kCmdFillet;

  unsigned t2 = kEntVector;
  if (planeFillet) {
    if (e2 != e1) {
      Fail(kMsgNotSamePlane);
      return 0;
    }
  } else {
    t2 = doc.GetEntityType(e2);
    if ((t2 != kEntVector && t2 != kEntCircleArc) || (t2 == kEntVector && doc.GetEntityPointCount(e2) < 2)) {
      Fail(kMsgSecondNotLine);
      return 0;
    }
  }
  const std::int32_t n2 = doc.GetEntityPointCount(e2);
  if (s2 >= n2) s2 = n2 - 1;
  s2 = std::max(s2, 1);

  // Order: the lower index first, and along one entity the lower segment.
  bool swapped = false;
  // The splits below insert records and count on e1 not lying behind e2, or s1 behind s2 within
  // one entity. swapped remembers the exchange for the direction reported at the end.
  if (e2 < e1) {
    std::swap(e1, e2);
    std::swap(s1, s2);
    std::swap(t1, t2);
    std::swap(pick1, pick2);
    swapped = true;
  } else if (e1 == e2 && s2 < s1) {
    std::swap(s1, s2);
    std::swap(pick1, pick2);
    swapped = true;
  }

  // Taken before the outline copy is appended, so a restore removes the copy with everything built
  // from it.
  SaveTableCounts();
  const std::int32_t pickedPlane = planeFillet ? e1 : -1;
  const std::int32_t firstNew = doc.GetEntityCount();
  // In a plane fillet everything added goes again on a failure; the plane
  // itself never changes before the outline is joined.
  auto failPlane = [&](std::int32_t message) {
    if (planeFillet) RestoreTableCounts();
    if (message != 0) Fail(message);
    return 0;
  };
  if (planeFillet) {
    std::int32_t n = 0;
    ReadAllPoints(e1, m_x, m_y, m_z, n);
    if (!IsWorkPlanar(m_x, m_y, m_z, n)) {
      Fail(kMsgNotCoplanar);
      return 0;
    }
    EntityRecord planeRecord{};
    doc.GetEntityRecord(e1, planeRecord);
    // An outline of kWorkPoints points or more was read as exactly kWorkPoints, which
    // AddWorkEntity refuses; the command then ends here with the plane untouched.
    if (!AddWorkEntity(kEntVector, &planeRecord, m_x, m_y, m_z, n)) {
      RestoreTableCounts();
      return 0;
    }
    e1 = e2 = doc.GetEntityCount() - 1;
  }

  // Segment ends (A the start, B the end; an arc's start and end), world.
  std::array<PointRecord, kEndsRoom> work{};
  std::int32_t workCount = 0;
  std::array<PointRecord, 3> arc1{}, arc2{};  // centre, start, end of a picked arc
  // Adds two points per entity, so work[0] and work[1] belong to the first and work[2] and work[3]
  // to the second; ends relies on this order. With two more points for each arc the total is at
  // most 8, the size of kEndsRoom.
  auto readEnds = [&](std::int32_t e, unsigned t, std::int32_t s, std::array<PointRecord, 3>& arc) {
    if (t == kEntCircleArc) {
      const std::int32_t n = doc.GetEntityPointCount(e);
      for (int i = 0; i < 3; ++i) doc.GetEntityPoint(e, i, arc[static_cast<std::size_t>(i)]);
      if (n < 3) arc[2] = arc[1];
      work[static_cast<std::size_t>(workCount++)] = arc[1];
      work[static_cast<std::size_t>(workCount++)] = arc[2];
    } else {
      doc.GetEntityPoint(e, s - 1, work[static_cast<std::size_t>(workCount++)]);
      doc.GetEntityPoint(e, s, work[static_cast<std::size_t>(workCount++)]);
    }
  };
  readEnds(e1, t1, s1, arc1);
  readEnds(e2, t2, s2, arc2);
  // An arc's plane comes with its own defining points: the plane point and
  // the centre (the stored extents points lie off a tilted arc's plane).
  for (const auto* arc : {t1 == kEntCircleArc ? &arc1 : nullptr, t2 == kEntCircleArc ? &arc2 : nullptr}) {
    if (!arc) continue;
    const std::int32_t e = arc == &arc1 ? e1 : e2;
    PointRecord planePoint = (*arc)[0];
    if (doc.GetEntityPointCount(e) > 3) doc.GetEntityPoint(e, 3, planePoint);
    work[static_cast<std::size_t>(workCount++)] = planePoint;
    work[static_cast<std::size_t>(workCount++)] = (*arc)[0];
  }
  for (std::int32_t i = 0; i < workCount; ++i) {
    m_x[i + 1] = work[static_cast<std::size_t>(i)].x;
    m_y[i + 1] = work[static_cast<std::size_t>(i)].y;
    m_z[i + 1] = work[static_cast<std::size_t>(i)].z;
  }
  m_nWorkCount = workCount;
  if (!WorkPlaneRotation(m_x + 1, m_y + 1, m_z + 1, workCount, m_rotation, 1)) return failPlane(kMsgNotCoplanar);
  std::array<PointRecord, 4> ends{work[0], work[1], work[2], work[3]};
  for (PointRecord& p : ends) RotatePointToPlane(&p, m_rotation);
  RotatePointToPlane(&pick1, m_rotation);
  RotatePointToPlane(&pick2, m_rotation);
  // Entities in parallel planes can share a rotation and still lie at different depths, and the
  // flat construction below would ignore that.
  if (std::fabs(ends[1].z - ends[3].z) > kDepthTolerance) return failPlane(kMsgNotCoplanar);
  Point2 a1{ends[0].x, ends[0].y}, b1{ends[1].x, ends[1].y};
  Point2 a2{ends[2].x, ends[2].y}, b2{ends[3].x, ends[3].y};
  const Point2 p1{pick1.x, pick1.y}, p2{pick2.x, pick2.y};

  // The corner.
  Point2 corner{};
  const bool line1 = t1 == kEntVector;
  const bool line2 = t2 == kEntVector;
  if (line1 && line2) {
    if (IntersectLines2DPrecise(a1.x, a1.y, b1.x, b1.y, a2.x, a2.y, b2.x, b2.y, &corner.x, &corner.y, 0) < 0)
      return failPlane(kMsgNoIntersection);
  } else if (!line1 && !line2) {
    double x2 = p1.x, y2 = p1.y;
    // The corner goes into the call as the picked position and comes back as the crossing; the
    // second crossing is not used.
    corner = p1;
    if (!IntersectCircles(doc, e1, e2, corner.x, corner.y, x2, y2)) return failPlane(kMsgNoIntersection);
  } else {
    const std::array<PointRecord, 2> line = line1 ? std::array{ends[0], ends[1]} : std::array{ends[2], ends[3]};
    const Point2 guess = line1 ? p2 : p1;
    double x2 = guess.x, y2 = guess.y;
    corner = guess;
    if (!IntersectLineWithArc(doc, line.data(), line1 ? e2 : e1, corner.x, corner.y, x2, y2, 1))
      return failPlane(kMsgNoIntersection);
  }
  // Everything added below is placed at this one depth, even where the second entity's ends differ
  // a little within the tolerance.
  const double z0 = ends[0].z;
  const double d = distance;

  // The centre: where the offsets of the two entities cross. They are
  // found and dropped again before the picked entities change, so every
  // failure up to here leaves the drawing as it was.
  const std::int32_t entitiesBeforeOffsets = doc.GetEntityCount();
  const std::int32_t pointsBeforeOffsets = doc.GetPointCount();
  const std::int32_t stringsBeforeOffsets = doc.Strings().GetLastUsedByte();
  // Makes a copy on either side of an entity. A side that cannot be made, such as the inner one of
  // an arc of radius 5 with d = 8, stays -1 and is passed over.
  auto offsetsOf = [&](std::int32_t e, unsigned t, const PointRecord& a, const PointRecord& b) {
    std::array<std::int32_t, 2> made{-1, -1};
    for (int side = 0; side < 2; ++side) {
      const double signedD = side == 0 ? d : -d;
      const int added = t == kEntCircleArc ? OffsetArc(e, signedD) : OffsetLine(a, b, signedD);
      if (added) made[static_cast<std::size_t>(side)] = doc.GetEntityCount() - 1;
    }
    return made;
  };
  const std::array<std::int32_t, 2> off1 = offsetsOf(e1, t1, ends[0], ends[1]);
  const std::array<std::int32_t, 2> off2 = offsetsOf(e2, t2, ends[2], ends[3]);
  std::array<Point2, 4> candidates{};
  std::int32_t found = 0;
  for (std::int32_t i : off1)
    for (std::int32_t j : off2)
      if (i >= 0 && j >= 0) IntersectOffsets(i, j, corner, candidates.data(), found);
  doc.DropEntitiesFrom(entitiesBeforeOffsets, pointsBeforeOffsets, stringsBeforeOffsets);
  if (found == 0) return failPlane(kMsgNoIntersection);

  Point2 centre{};
  double best = -1.0;
  for (std::int32_t i = 0; i < found; ++i) {
    const Point2& c = candidates[static_cast<std::size_t>(i)];
    double x = 0.0, y = 0.0;
    // The line from the corner through a candidate should pass between the two picks, and the
    // candidate closest to both wins. With corner (0,0), picks (5,0) and (0,5) and d = 2, the
    // lines through (2,2) and (-2,-2) both meet the picks' line at (2.5,2.5); the distance sums
    // are about 7.2 and 14.6, so (2,2) is taken.
    if (IntersectLines2D(corner.x, corner.y, c.x, c.y, p1.x, p1.y, p2.x, p2.y, &x, &y, 0) < 0) continue;
    // True when the crossing lies on the side of from that faces to. Asked from each pick on a
    // line; with two arcs neither test applies and the distance alone decides.
    auto between = [&](const Point2& from, const Point2& to) {
      return (x - from.x) * (to.x - from.x) >= 0.0 && (y - from.y) * (to.y - from.y) >= 0.0;
    };
    bool valid = true;
    if (line1) valid = valid && between(p1, p2);
    if (line2) valid = valid && between(p2, p1);
    if (!valid) continue;
    const double sum = Distance2(c.x, c.y, p1.x, p1.y) + Distance2(c.x, c.y, p2.x, p2.y);
    if (best < 0.0 || sum < best) {
      best = sum;
      centre = c;
    }
  }
  if (best < 0.0) {
    // No candidate lies between the picks. The one whose distances to both picks come nearest to d
    // is taken instead.
    best = 1e20;
    for (std::int32_t i = 0; i < found; ++i) {
      const Point2& c = candidates[static_cast<std::size_t>(i)];
      const double miss = std::fabs(Distance2(c.x, c.y, p1.x, p1.y) - d) + std::fabs(Distance2(c.x, c.y, p2.x, p2.y) - d);
      if (miss < best) {
        best = miss;
        centre = c;
      }
    }
  }

  // Room for everything the construction adds, so that no add of the
  // steps below needs a block the store might refuse after the picked
  // entities were changed.
  if (!ReserveRoom(kMostEntitiesAdded, kMostPointsAdded + (planeFillet ? 2 * doc.GetEntityPointCount(e1) : 0)))
    return failPlane(0);

  // Each picked segment becomes a 2-point line of its own.
  if (line1 && s1 < doc.GetEntityPointCount(e1) - 1) {
    // Point s1 + 1, counted from 1, is the segment's end. For two segments of one entity the later
    // one now sits in the new piece: s1 = 1 and s2 = 2 of entity 7 become segment 1 of entity 7
    // and segment 1 of entity 8. A separate second entity just moves up one index.
    SplitLineAtPoint(e1, s1 + 1);
    if (e2 == e1) s2 -= s1;
    ++e2;
  }
  if (line1 && s1 >= 2) {
    // Cuts off what comes before the segment. The segment itself lands in the inserted record, so
    // e1 moves up along with e2.
    SplitLineAtPoint(e1, s1);
    if (e2 == e1) s2 -= s1;
    ++e1;
    ++e2;
    s1 = 1;
  }
  // The same two cuts for the second segment. They insert behind e1, which therefore keeps its
  // index.
  if (line2 && s2 < doc.GetEntityPointCount(e2) - 1) SplitLineAtPoint(e2, s2 + 1);
  if (line2 && s2 >= 2) {
    SplitLineAtPoint(e2, s2);
    ++e2;
    s2 = 1;
  }
  // The splits put records into the middle of the tables, so cutting the end off cannot take them
  // back. A failure without a plane therefore drops what was added after this point.
  const std::int32_t entitiesAfterSplits = doc.GetEntityCount();
  const std::int32_t pointsAfterSplits = doc.GetPointCount();
  const std::int32_t stringsAfterSplits = doc.Strings().GetLastUsedByte();

  EditRedrawPass pass(doc, ShadingModeSetting());
  // The old pieces are erased before any new one is drawn, because the new ones partly cover them,
  // and while e1 and e2 still name them.
  pass.Erase(e2);
  if (e1 != e2) pass.Erase(e1);

  // Tangent points (into A), the kept ends (B), the cut ends and the arcs'
  // new definitions.
  Point2 cut1{}, cut2{};
  ArcPiece piece1{}, piece2{};
  if (line1)
    TrimLineToTangent(a1, b1, centre, corner, cut1);
  else
    TrimArcToTangent(e1, centre, corner, d, a1, piece1);
  if (line2)
    TrimLineToTangent(a2, b2, centre, corner, cut2);
  else
    TrimArcToTangent(e2, centre, corner, d, a2, piece2);
  // The arc is built counter-clockwise. With centre (2,2), a1 = (2,0) and a2 = (0,2) the angles
  // are 270 and 180 degrees, so a1 to a2 would be the long way round; reverse makes it run from a2
  // to a1, a quarter turn.
  const bool reverse = !TurnsLeft(AngleOf(a1.x - centre.x, a1.y - centre.y), AngleOf(a2.x - centre.x, a2.y - centre.y));

  const bool chamfer = commandId == kCmdChamfer;
  bool leaveLines = false;
  if (runsAsItself && app) leaveLines = app->m_cmdOptions.filletSwitch[chamfer ? 0 : 1] != 0;

  // The part of a picked arc beyond its tangent point, kept with the
  // leave-lines switch.
  auto addArcCut = [&](const std::array<PointRecord, 3>& picked, const ArcPiece& piece) {
    const PointRecord newStart = FromPlane(piece.start, z0);
    const PointRecord newEnd = FromPlane(piece.end, z0);
    // The smallest of the four gaps shows which end of the picked arc the kept piece still shares.
    // Gap 0 means the start stayed, so the cut part runs from the new end to the old end; gap 3
    // means the end stayed, so it runs from the old start to the new start. The other two pairings
    // add nothing.
    const std::array<double, 4> gaps{Distance3(picked[1], newStart), Distance3(picked[1], newEnd),
                                      Distance3(picked[2], newStart), Distance3(picked[2], newEnd)};
    int nearest = 0;
    for (int i = 1; i < 4; ++i)
      if (gaps[static_cast<std::size_t>(i)] < gaps[static_cast<std::size_t>(nearest)]) nearest = i;
    std::int32_t made = -1;
    if (nearest == 0) {
      if (!AddWorldArc(picked[0], newEnd, picked[2], &made)) return false;
    } else if (nearest == 3) {
      if (!AddWorldArc(picked[0], picked[1], newStart, &made)) return false;
    } else {
      return true;
    }
    pass.Draw(made);
    return true;
  };
  // A failed add ends the command as a failure: what it added goes again
  // and the dispatcher's undo puts the picked entities back.
  auto failAdd = [&] {
    if (planeFillet)
      RestoreTableCounts();
    else
      doc.DropEntitiesFrom(entitiesAfterSplits, pointsAfterSplits, stringsAfterSplits);
    return 0;
  };

  // The second entity's remainder.
  std::int32_t made = -1;
  std::int32_t filletEntity = -1;
  // The remainder of the second entity runs from its kept end b2 to the tangent point a2, and the
  // first one's later from a1 to b1, with the joining piece added in between.
  if (line2 ? !AddPlaneLine(b2, a2, z0, &made) : !AddPlaneArc(piece2, z0, &made)) return failAdd();
  pass.Draw(made);
  if (leaveLines && !line2 && !addArcCut(arc2, piece2)) return failAdd();

  // The fillet or the chamfer.
  if (chamfer) {
    if (!AddPlaneLine(a2, a1, z0, &made)) return failAdd();
  } else {
    const Point2& from = reverse ? a2 : a1;
    const Point2& to = reverse ? a1 : a2;
    // A plain fillet between separate entities stays a true arc. For a plane, or for Fillet Edge,
    // the arc is expanded to a polyline.
    if (givenId == kCmdFillet && !planeFillet) {
      if (!AddPlaneArc({centre, from, to}, z0, &made)) return failAdd();
    } else {
      const std::array<Point2, 4> definition{centre, from, to, to};
      for (int i = 0; i < 4; ++i) {
        const PointRecord q = FromPlane(definition[static_cast<std::size_t>(i)], z0);
        m_x[i] = q.x;
        m_y[i] = q.y;
        m_z[i] = q.z;
      }
      std::int32_t n = 4;
      ExpandWorkArc(m_x, m_y, m_z, n);
      if (!AddWorkEntity(kEntVector, nullptr, m_x, m_y, m_z, n)) return failAdd();
      made = doc.GetEntityCount() - 1;
    }
    filletEntity = made;
    // Tells the caller which way the fillet runs: 1 from the second entity it gave to the first, 0
    // from the first to the second. The exchange made by the ordering is undone by the comparison.
    count = reverse != swapped ? 1 : 0;
  }
  pass.Draw(made);

  // The first entity's remainder.
  if (line1 ? !AddPlaneLine(a1, b1, z0, &made) : !AddPlaneArc(piece1, z0, &made)) return failAdd();
  pass.Draw(made);
  if (leaveLines && !line1 && !addArcCut(arc1, piece1)) return failAdd();

  // The picked pieces go; the fillet's index follows them down.
  if (!DeletePair(e1, e2)) return failAdd();
  if (!chamfer) {
    // Each deleted entity below the fillet moves it down by one: with e1 = 3, e2 = 5 and the
    // fillet at 11, the index becomes 9.
    filletEntity -= (e1 < filletEntity ? 1 : 0) + (e2 < filletEntity ? 1 : 0);
    std::memcpy(points, &filletEntity, sizeof filletEntity);
  }

  if (planeFillet) {
    // Fillet Corner keeps the fillet as a line of its own beside the plane
    // that takes it into its outline.
    std::vector<PointRecord> filletPoints;
    // Copied now because the chain below replaces the separate pieces, the fillet among them, with
    // the joined outline.
    if (givenId == kCmdFilletCorner) filletPoints = EntityPoints(filletEntity);
    std::int32_t* list = m_indices.data();
    std::int32_t listed = 0;
    // Everything from firstNew on came from the outline copy: the split pieces, both remainders
    // and the joining piece.
    for (std::int32_t e = firstNew; e < doc.GetEntityCount() && listed < kWorkPoints; ++e) list[listed++] = e;
    CHALVChain chain(&doc);
    chain.SetCallerKeepsUndo(true);
    chain.CollectChain(list, listed, kChainPlanes | kChainEntityList, 1);
    // The chain counts as closed when a single entity is left where the pieces began and that
    // entity is a plane.
    const bool joined = doc.GetEntityCount() == firstNew + 1 && doc.GetEntityType(firstNew) == kEntPlane;
    if (!joined) {
      // The outline did not close: the plane stays as it was.
      RestoreTableCounts();
      return 1;
    }
    // Must come before the deletion, after which this index names another entity.
    pass.Erase(pickedPlane);
    if (!DeletePair(pickedPlane, pickedPlane)) {
      RestoreTableCounts();
      return 0;
    }
    if (givenId == kCmdFilletCorner) {
      if (!AddPoints(kEntVector, nullptr, filletPoints.data(), static_cast<std::int32_t>(filletPoints.size()), &made))
        return 0;
      // Replaces the index written earlier, which named a piece that has since gone into the
      // plane.
      std::memcpy(points, &made, sizeof made);
    }
  }

  // The cut-off ends of lines, from the tangent point to the removed end; those of arcs were added
  // above. They are appended after the deletion, so the fillet index already handed back stays
  // right.
  if (leaveLines) {
    const std::array<std::pair<bool, std::pair<Point2, Point2>>, 2> pieces{
        std::pair{line1, std::pair{a1, cut1}}, std::pair{line2, std::pair{a2, cut2}}};
    for (const auto& [isLine, span] : pieces) {
      if (!isLine) continue;
      if (!AddPlaneLine(span.first, span.second, z0, &made)) return 0;
      pass.Draw(made);
    }
  }
  return 1;
}
