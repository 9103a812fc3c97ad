// Box, the eight solids of revolution and the Rounded Box: closed solids
// made of planes and grid surfaces that share one new solid id.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "app/paramstage_shared.h"
#include "commands/create/cmdsave.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "core/primitives.h"
#include "document/completionbuilders.h"
#include "document/halvdoc.h"
#include "view/halvview.h"

namespace {

// Builds closed solids as runs of ordinary entities: planes for flat faces and caps, grid headers
// followed by their rows for the other surfaces. Each builder notes the entity count first, adds
// its parts through Add, and only when all succeed gives the new entities one solid id. The solids
// of revolution share BuildPrimitive, which gets a profile and axis and has RevolveProfile turn
// them. Box and RoundedBox share the corner checks and become a single plane when flat along one
// axis. RegisterSolidsCompletion ties the command ids to these builders.
constexpr std::uint16_t kCmdBox = 10029;
constexpr std::uint16_t kCmdRoundedBox = 10658;

// Corners that project this close in every view coordinate make no box.
constexpr double kViewCoincidence = 0.01;
// A world coordinate that differs less than this is shared.
constexpr double kFlatAxis = 1e-30;
// Four corners and the first one again, which closes the ring.
constexpr int kRingPoints = 5;
constexpr int kAxisPoints = 4;
constexpr int kBoxCorners = 8;
constexpr double kQuarterTurn = 1.5707963267949;

// The other fields of p are carried along, so points made from A keep whatever else A's record
// holds.
PointRecord WithXYZ(PointRecord p, double x, double y, double z) {
  p.x = x;
  p.y = y;
  p.z = z;
  return p;
}

double Coordinate(const PointRecord& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// Gives every entity from first on one new solid id (0 when all are taken).
void GiveNewSolidId(CHALVDoc& doc, std::int32_t first) {
  const int solid = doc.GetFreeSolidId();
  // Takes everything from first to the end of the document, so first must be read before the
  // solid's first Add.
  for (std::int32_t e = first; e < doc.GetEntityCount(); ++e) doc.SetEntitySolid(e, static_cast<std::int16_t>(solid));
  doc.UseSolidId(solid);
}

// The shared refusals of Box and Rounded Box: corners that meet in the view
// or share two or three world coordinates (0); the number of shared
// coordinates otherwise (0 or 1), with the shared axis in flatAxis.
struct CornerCheck {
  // False until the checks have passed, so the early return for corners meeting in the view is a
  // refusal.
  bool usable = false;
  int flatCount = 0;
  int flatAxis = -1;
};
CornerCheck CheckCorners(const CHALVView* view, const PointRecord& a, const PointRecord& b) {
  CornerCheck check;
  if (view) {
    PointRecord world[2] = {a, b};
    PointRecord projected[2]{};
    view->WorldToViewArray(world, projected, 2, false);
    // All three view coordinates must be close; corners that merely lie behind each other but
    // differ in view depth still pass.
    if (std::fabs(projected[0].x - projected[1].x) < kViewCoincidence &&
        std::fabs(projected[0].y - projected[1].y) < kViewCoincidence &&
        std::fabs(projected[0].z - projected[1].z) < kViewCoincidence)
      return check;
  }
  for (int axis = 0; axis < 3; ++axis) {
    // A (0,0,0) and B (4,3,0) share z: one flat axis, usable as a rectangle. A and B (4,0,0) share
    // two, leaving only a line, and are refused. flatAxis holds the last match, so it is
    // meaningful only when flatCount is 1.
    if (std::fabs(Coordinate(b, axis) - Coordinate(a, axis)) < kFlatAxis) {
      ++check.flatCount;
      check.flatAxis = axis;
    }
  }
  check.usable = check.flatCount < 2;
  return check;
}

// The rectangle of a box flat along one axis, at A's value of it.
void FlatRectangle(const PointRecord& a, const PointRecord& b, int flatAxis, PointRecord* ring) {
  // a and b must not be elements of ring, because the writes below would change b while it is
  // still being read. The callers pass copies.
  ring[0] = a;
  switch (flatAxis) {
    case 2:
      ring[1] = WithXYZ(a, b.x, a.y, a.z);
      ring[2] = WithXYZ(a, b.x, b.y, a.z);
      ring[3] = WithXYZ(a, a.x, b.y, a.z);
      break;
    case 1:
      ring[1] = WithXYZ(a, b.x, a.y, a.z);
      ring[2] = WithXYZ(a, b.x, a.y, b.z);
      ring[3] = WithXYZ(a, a.x, a.y, b.z);
      break;
    default:
      ring[1] = WithXYZ(a, a.x, b.y, a.z);
      ring[2] = WithXYZ(a, a.x, b.y, b.z);
      ring[3] = WithXYZ(a, a.x, a.y, b.z);
      break;
  }
  ring[4] = a;
}

// The face across axis d through the point `at` (A or B), spanned by A and B.
void BoxFace(const PointRecord& a, const PointRecord& b, int d, const PointRecord& at, PointRecord* ring) {
  // With a (0,0,0), b (4,3,2), d 2 and at b, the ring is (0,0,2), (4,0,2), (4,3,2), (0,3,2). The
  // face at a lists its corners in the same order, so the two rings can serve as matching grid
  // rows.
  switch (d) {
    case 0:
      ring[0] = WithXYZ(a, at.x, a.y, a.z);
      ring[1] = WithXYZ(a, at.x, b.y, a.z);
      ring[2] = WithXYZ(a, at.x, b.y, b.z);
      ring[3] = WithXYZ(a, at.x, a.y, b.z);
      break;
    case 1:
      ring[0] = WithXYZ(a, a.x, at.y, a.z);
      ring[1] = WithXYZ(a, b.x, at.y, a.z);
      ring[2] = WithXYZ(a, b.x, at.y, b.z);
      ring[3] = WithXYZ(a, a.x, at.y, b.z);
      break;
    default:
      ring[0] = WithXYZ(a, a.x, a.y, at.z);
      ring[1] = WithXYZ(a, b.x, a.y, at.z);
      ring[2] = WithXYZ(a, b.x, b.y, at.z);
      ring[3] = WithXYZ(a, a.x, b.y, at.z);
      break;
  }
  ring[4] = ring[0];
}

int DominantViewAxis(const CHALVView* view) {
  // Without a view the z axis is taken.
  return view ? CHALVView::CursorPlaneAxisFor(view->currentView.viewNormal) : 2;
}

// The local frame of a rounded-box strip or patch: the plane through P, Q
// and R turned flat, then turned about P so that Q lies along +x.
struct CornerFrame {
  PlaneRotation rotation{1.0, 0.0, 1.0, 0.0};
  double theta = 0.0;
  PointRecord p{}, q{}, r{}, s{};
  double sx = 1.0, sy = 1.0, sz = 1.0;

  bool Set(const PointRecord& p0, const PointRecord& q0, const PointRecord& r0, const PointRecord& s0) {
    double nx = 0.0, ny = 0.0, nz = 0.0;
    // Three points that give no normal make no frame, and the strip or patch fails.
    if (PlaneNormalFrom3Points(p0, q0, r0, &nx, &ny, &nz, 0) != 0) return false;
    PlaneRotationFromNormal(nx, ny, nz, &rotation, 0);
    PointRecord four[4] = {p0, q0, r0, s0};
    RotatePointsToPlane(four, 4, rotation, 1, 0.0);
    // The angle of PQ in the flattened plane. If PQ points along +y, all four points are turned
    // back a quarter turn about P and Q ends on +x.
    theta = VectorAngle(four[1].x - four[0].x, four[1].y - four[0].y, nullptr);
    RotatePoints2D(four, 4, -theta, four[0].x, four[0].y);
    p = four[0];
    q = four[1];
    r = four[2];
    s = four[3];
    // The signs tell on which side of P the other corners lie, so the builders can step inward
    // from P without knowing the corner's orientation.
    sx = q.x - p.x >= 0.0 ? 1.0 : -1.0;
    sy = r.y - p.y >= 0.0 ? 1.0 : -1.0;
    sz = s.z - p.z >= 0.0 ? 1.0 : -1.0;
    return true;
  }
  void TurnBack(PointRecord* points, int count) const {
    // Undoes Set in the opposite order: first the turn about P, then the turn out of the plane.
    // Swapping them would put the points elsewhere.
    RotatePoints2D(points, count, theta, p.x, p.y);
    RotatePointsFromPlane(points, count, rotation, 1, 0.0);
  }
};

}  // namespace

SolidFacets CurrentSolidFacets(std::uint16_t commandId) {
  SolidFacets f;
  CHALVApp* app = HalvApp();
  // Stands in for the options when there is no application, and must outlive the reference o
  // below.
  CommandOptionValues defaults;
  const CommandOptionValues& o = app ? app->m_cmdOptions : defaults;
  switch (commandId) {
    case kCmdSphere:
      f.steps = o.sphereSegments1;
      f.second = o.sphereSegments2;
      break;
    case kCmdHemisphere:
      f.steps = o.hemisphereSegments1;
      f.second = o.hemisphereSegments2;
      break;
    case kCmdTorus:
      f.steps = o.torusSegments1;
      // The torus hands on one more than its setting: 12 becomes 13.
      f.second = o.torusSegments2 + 1;
      break;
    default:
      if (app) {
        f.steps = paramstage::SolidFacetCount(*app, commandId);
      } else {
        f.steps = commandId == kCmdPyramid ? o.pyramidSides : o.cylinderSegments;
      }
      break;
  }
  // Without an application placeBy keeps its default.
  if (app) f.placeBy = paramstage::SolidOrientation(*app, commandId);
  return f;
}

// ---- Box ------------------------------------------------------------------------------

int CHALVCmdSave::Box(PointRecord* points, std::int32_t count) {
  if (count < 2) return 0;
  CHALVDoc& doc = *m_pDocument;
  const PointRecord a = points[0];
  const PointRecord b = points[1];
  const CornerCheck check = CheckCorners(m_pView, a, b);
  if (!check.usable) return 0;
  // The rings are written into the caller's array, which must have room for five points. A and B
  // were copied first because they are overwritten here.
  PointRecord* ring = points;
  if (check.flatCount == 1) {
    FlatRectangle(a, b, check.flatAxis, ring);
    return Add(kEntPlane, ring, kRingPoints) == 1 ? 1 : 0;
  }

  const std::int32_t first = doc.GetEntityCount();
  // The axis chooses only which two opposite faces become planes. The other four sides come from
  // the grid between the same two rings.
  const int d = DominantViewAxis(m_pView);
  PointRecord faces[2][kRingPoints];
  BoxFace(a, b, d, a, faces[0]);
  BoxFace(a, b, d, b, faces[1]);
  const auto addRing = [&](unsigned type, const PointRecord* face) {
    std::copy(face, face + kRingPoints, ring);
    return Add(type, ring, kRingPoints) == 1;
  };
  if (!addRing(kEntPlane, faces[0]) || !addRing(kEntPlane, faces[1])) return 0;
  // A header's count is the number of rows that follow it, here 2, and the rows must come directly
  // after it.
  if (Add(kEntGridHeader, ring, 2) != 1) return 0;
  if (!addRing(kEntGridRow, faces[0]) || !addRing(kEntGridRow, faces[1])) return 0;
  // Done last, so that the two planes, the header and both rows are all included.
  GiveNewSolidId(doc, first);
  return 1;
}

// ---- Solids of revolution ---------------------------------------------------------------

int CHALVCmdSave::RevolveProfile(PointRecord* profile, std::int32_t count, PointRecord* axis, double totalAngle,
                                 std::int32_t steps, int capKind) {
  // The step limit matters for the caps: they collect one point per row and one more to close.
  if (steps < 1 || steps > kMostRevolveSteps || count < 1 || count > PointWorkBuffer::kCapacity) return 0;
  PointWorkBuffer row(PointWorkBuffer::Fill::kUnfilled);
  if (!row.IsValid()) return 0;
  const bool capped = capKind != 0;
  PointWorkBuffer ends(PointWorkBuffer::Fill::kUnfilled);
  PointWorkBuffer firsts(PointWorkBuffer::Fill::kUnfilled);
  if (capped && (!ends.IsValid() || !firsts.IsValid())) return 0;

  PlaneRotation rotation{};
  PlaneRotationFromPoints(axis[0], axis[1], &rotation, 1);
  // In the turned frame the axis stands upright, so revolving is a plain 2-D rotation about this
  // point. The caller's axis[0] is changed.
  RotatePointToPlane(&axis[0], rotation);
  const double cx = axis[0].x;
  const double cy = axis[0].y;
  // A full turn in 12 steps gives 30 degrees a step and 13 rows, the last one back at the start.
  const double step = totalAngle / steps;

  const auto addRow = [&] {
    // Add is given a copy, since profile itself must stay intact to be turned for the next row.
    std::copy(profile, profile + count, row.data());
    return Add(kEntGridRow, row.data(), count) == 1;
  };
  int capPoints = 0;
  const auto noteEnds = [&] {
    if (!capped) return;
    // The profile's last and first points trace the two rims, one point per row, and become the
    // cap rings.
    ends[capPoints] = profile[count - 1];
    firsts[capPoints] = profile[0];
    ++capPoints;
  };
  if (Add(kEntGridHeader, row.data(), steps + 1) != 1 || !addRow()) return 0;
  noteEnds();
  for (std::int32_t i = 1; i <= steps; ++i) {
    // Each pass turns the profile on from its previous position rather than from the start, so it
    // must not be reset between rows. On return the caller's profile stands at the final angle.
    RotatePointsToPlane(profile, count, rotation, 1, 0.0);
    RotatePoints2D(profile, count, step, cx, cy);
    RotatePointsFromPlane(profile, count, rotation, 1, 0.0);
    if (!addRow()) return 0;
    noteEnds();
  }
  const auto addCap = [&](PointWorkBuffer& cap) {
    // Closes the ring: 12 steps have noted 13 points, so the cap is stored with 14.
    cap[capPoints] = cap[0];
    return Add(kEntPlane, cap.data(), capPoints + 1) == 1;
  };
  // Cap kinds: -1 closes the rim of the last profile points, 1 that of the first, 2 both, and 0
  // neither.
  if ((capKind == -1 || capKind == 2) && !addCap(ends)) return 0;
  if ((capKind == 1 || capKind == 2) && !addCap(firsts)) return 0;
  return 1;
}

namespace {

// How each primitive hands its counts on (see CHALVCmdSave::Sphere and the rest).
struct PrimitiveRow {
  std::uint16_t id;
  int enteredCount;    // 0: the entered count
  int fixedProfile;    // 0: the profile count as built
  int fixedCap;        // -9: the cap kind as built
  bool doubledSecond;  // the hemisphere's steps per half turn
  bool usesSecond;
};
constexpr int kCapAsBuilt = -9;
// The columns are read in BuildPrimitive. A cylinder, for instance, always revolves 2 profile
// points and gets both caps, whatever the profile builder left in the counts.
constexpr PrimitiveRow kPrimitiveRows[] = {
    {kCmdSphere, 2, 0, 0, false, true},          {kCmdHemisphere, 0, 0, kCapAsBuilt, true, true},
    {kCmdTorus, 3, 0, 0, false, true},           {kCmdCylinder, 0, 2, 2, false, false},
    {kCmdCone, 0, 2, 1, false, false},           {kCmdPyramid, 0, 2, 1, false, false},
    {kCmdTube, 0, 0, kCapAsBuilt, false, false}, {kCmdTruncatedCone, 0, 2, 2, false, false},
};

}  // namespace

namespace solidbuild {

// One solid of revolution from the entered points: the profile and axis
// from the entered points, turned a full turn as one new solid.
int BuildPrimitive(CHALVCmdSave& save, std::uint16_t id, PointRecord* points, std::int32_t count) {
  const PrimitiveRow* row = nullptr;
  for (const PrimitiveRow& r : kPrimitiveRows)
    if (r.id == id) row = &r;
  if (!row) return 0;
  const SolidFacets facets = CurrentSolidFacets(id);
  // Refused before anything is built: the cap rings would overflow.
  if (facets.steps < 1 || facets.steps > kMostRevolveSteps) return 0;
  // Surplus entered points are dropped: a torus given 5 uses 3. Fewer than the row's number are
  // passed on as they are.
  int n = row->enteredCount != 0 ? std::min(count, row->enteredCount) : count;
  PointRecord axis[kAxisPoints]{};
  int cap = 0;
  // The hemisphere's setting is doubled, so 8 becomes 16; the primitives that do not use the count
  // get 0.
  const int second = !row->usesSecond ? 0 : row->doubledSecond ? 2 * facets.second : facets.second;
  if (!BuildSolidPrimitive(points, n, axis, id, facets.steps, second, cap, facets.placeBy)) return 0;
  if (row->fixedProfile != 0) n = row->fixedProfile;
  // Only the hemisphere and the tube keep the cap kind that came out of BuildSolidPrimitive.
  if (row->fixedCap != kCapAsBuilt) cap = row->fixedCap;
  CHALVDoc& doc = *save.Document();
  // Read after the profile is built and before the first Add, so the id covers exactly the
  // revolved parts.
  const std::int32_t first = doc.GetEntityCount();
  if (!save.RevolveProfile(points, n, axis, kFullTurn, facets.steps, cap)) return 0;
  GiveNewSolidId(doc, first);
  return 1;
}

}  // namespace solidbuild

// Like the seven below, it differs only in the id, which selects both the table row and the facet
// settings.
int CHALVCmdSave::Sphere(PointRecord* points, std::int32_t count) {
  return solidbuild::BuildPrimitive(*this, kCmdSphere, points, count);
}
int CHALVCmdSave::Hemisphere(PointRecord* points, std::int32_t count) {
  return solidbuild::BuildPrimitive(*this, kCmdHemisphere, points, count);
}
int CHALVCmdSave::Cylinder(PointRecord* points, std::int32_t count) {
  return solidbuild::BuildPrimitive(*this, kCmdCylinder, points, count);
}
int CHALVCmdSave::Cone(PointRecord* points, std::int32_t count) {
  return solidbuild::BuildPrimitive(*this, kCmdCone, points, count);
}
int CHALVCmdSave::Torus(PointRecord* points, std::int32_t count) {
  return solidbuild::BuildPrimitive(*this, kCmdTorus, points, count);
}
int CHALVCmdSave::Tube(PointRecord* points, std::int32_t count) {
  return solidbuild::BuildPrimitive(*this, kCmdTube, points, count);
}
int CHALVCmdSave::TruncatedCone(PointRecord* points, std::int32_t count) {
  return solidbuild::BuildPrimitive(*this, kCmdTruncatedCone, points, count);
}
int CHALVCmdSave::Pyramid(PointRecord* points, std::int32_t count) {
  return solidbuild::BuildPrimitive(*this, kCmdPyramid, points, count);
}

// ---- Rounded box -------------------------------------------------------------------------

int CHALVCmdSave::RoundedBox(PointRecord* points, std::int32_t count) {
  if (count < 2) return 0;
  CHALVDoc& doc = *m_pDocument;
  const PointRecord a = points[0];
  const PointRecord b = points[1];
  const CornerCheck check = CheckCorners(m_pView, a, b);
  if (!check.usable) return 0;
  if (check.flatCount == 1) {
    FlatRectangle(a, b, check.flatAxis, points);
    return Add(kEntPlane, points, kRingPoints) == 1 ? 1 : 0;
  }

  const std::int32_t first = doc.GetEntityCount();
  const CHALVApp* app = HalvApp();
  const CommandOptionValues defaults;
  const CommandOptionValues& o = app ? app->m_cmdOptions : defaults;
  const std::int32_t facets = o.roundedBoxSegments;
  // A corner patch writes facets + 1 points in a row, so the facet count must stay below the
  // buffer's capacity.
  if (facets < 1 || facets >= PointWorkBuffer::kCapacity) return 0;
  // The radius is kept per drawing unit.
  double radius = o.roundedBoxRadius * doc.m_dDrawingUnit;
  for (int axis = 0; axis < 3; ++axis) {
    const double extent = std::fabs(Coordinate(b, axis) - Coordinate(a, axis));
    // Keeps at least a third of every side flat. With extents 10, 6 and 3 and radius 1.5, the
    // first two pass and the third lowers the radius to 1. Sides already checked stay valid
    // because the radius only shrinks.
    if (extent < 3.0 * radius) radius = extent / 3.0;
  }
  // The signs point from A towards B, so the corners may be entered in any order.
  const double sx = b.x - a.x >= 0.0 ? 1.0 : -1.0;
  const double sy = b.y - a.y >= 0.0 ? 1.0 : -1.0;
  const double sz = b.z - a.z >= 0.0 ? 1.0 : -1.0;
  // The inner box, one radius in from every side. For A (0,0,0), B (10,6,3) and radius 1, ia is
  // (1,1,1) and ib is (9,5,2).
  const PointRecord ia = WithXYZ(a, a.x + sx * radius, a.y + sy * radius, a.z + sz * radius);
  const PointRecord ib = WithXYZ(a, b.x - sx * radius, b.y - sy * radius, b.z - sz * radius);
  // The six flat parts. Each keeps one coordinate on the outer box and takes the other two from
  // the inner box; in the same example the first is (0,1,1), (0,5,1), (0,5,2), (0,1,2).
  const PointRecord faces[6][4] = {
      {WithXYZ(a, a.x, ia.y, ia.z), WithXYZ(a, a.x, ib.y, ia.z), WithXYZ(a, a.x, ib.y, ib.z), WithXYZ(a, a.x, ia.y, ib.z)},
      {WithXYZ(a, ia.x, b.y, ia.z), WithXYZ(a, ib.x, b.y, ia.z), WithXYZ(a, ib.x, b.y, ib.z), WithXYZ(a, ia.x, b.y, ib.z)},
      {WithXYZ(a, b.x, ia.y, ia.z), WithXYZ(a, b.x, ib.y, ia.z), WithXYZ(a, b.x, ib.y, ib.z), WithXYZ(a, b.x, ia.y, ib.z)},
      {WithXYZ(a, ia.x, a.y, ia.z), WithXYZ(a, ib.x, a.y, ia.z), WithXYZ(a, ib.x, a.y, ib.z), WithXYZ(a, ia.x, a.y, ib.z)},
      {WithXYZ(a, ia.x, ia.y, b.z), WithXYZ(a, ia.x, ib.y, b.z), WithXYZ(a, ib.x, ib.y, b.z), WithXYZ(a, ib.x, ia.y, b.z)},
      {WithXYZ(a, ia.x, ia.y, a.z), WithXYZ(a, ia.x, ib.y, a.z), WithXYZ(a, ib.x, ib.y, a.z), WithXYZ(a, ib.x, ia.y, a.z)},
  };
  for (const auto& face : faces) {
    std::copy(face, face + 4, points);
    points[4] = face[0];
    if (Add(kEntPlane, points, kRingPoints) != 1) return 0;
  }
  // The index order is fixed: 0 to 3 go round at A's z, and 4 to 7 repeat them at B's z. The edge
  // and corner tables rely on it.
  const PointRecord corners[kBoxCorners] = {
      WithXYZ(a, a.x, a.y, a.z), WithXYZ(a, a.x, b.y, a.z), WithXYZ(a, b.x, b.y, a.z), WithXYZ(a, b.x, a.y, a.z),
      WithXYZ(a, a.x, a.y, b.z), WithXYZ(a, a.x, b.y, b.z), WithXYZ(a, b.x, b.y, b.z), WithXYZ(a, b.x, a.y, b.z),
  };
  // A strip or patch that cannot be added fails the whole box: a solid
  // with a hole is no solid.
  if (!RoundBoxEdges(corners, facets, radius) || !RoundBoxCorners(corners, facets, radius)) return 0;
  GiveNewSolidId(doc, first);
  return 1;
}

int CHALVCmdSave::RoundBoxEdges(const PointRecord* c, std::int32_t facets, double radius) {
  // Each row is P, Q, R, S: the edge runs from P to S, while Q and R are P's neighbours across the
  // two faces that meet there. In the first row corners 0 and 3 differ only in x.
  static constexpr int kEdges[12][4] = {
      {0, 1, 4, 3}, {1, 0, 5, 2}, {5, 1, 4, 6}, {4, 0, 5, 7},  // along x
      {0, 1, 3, 4}, {1, 0, 2, 5}, {2, 1, 3, 6}, {3, 0, 2, 7},  // along z
      {0, 3, 4, 1}, {4, 0, 7, 5}, {7, 3, 4, 6}, {3, 0, 7, 2},  // along y
  };
  for (const auto& e : kEdges)
    if (!RoundBoxEdgeStrip(c[e[0]], c[e[1]], c[e[2]], c[e[3]], facets, radius)) return 0;
  return 1;
}

int CHALVCmdSave::RoundBoxCorners(const PointRecord* c, std::int32_t facets, double radius) {
  // Each row is a corner followed by its three neighbours, which give the patch its frame and its
  // inward directions.
  static constexpr int kCorners[8][4] = {
      {0, 1, 3, 4}, {1, 0, 2, 5}, {2, 1, 3, 6}, {3, 0, 2, 7},
      {4, 0, 5, 7}, {5, 1, 4, 6}, {6, 7, 5, 2}, {7, 4, 6, 3},
  };
  for (const auto& k : kCorners)
    if (!RoundBoxCornerPatch(c[k[0]], c[k[1]], c[k[2]], c[k[3]], facets, radius)) return 0;
  return 1;
}

int CHALVCmdSave::RoundBoxEdgeStrip(PointRecord p, PointRecord q, PointRecord r, PointRecord s, std::int32_t facets,
                                    double radius) {
  CornerFrame f;
  if (facets < 1 || !f.Set(p, q, r, s)) return 0;
  // The arc's centre lies one radius inward from both faces, in the plane at right angles to the
  // edge.
  const double cx = f.p.x + f.sx * radius;
  const double cy = f.p.y + f.sy * radius;
  PointWorkBuffer row(PointWorkBuffer::Fill::kUnfilled);
  if (!row.IsValid() || Add(kEntGridHeader, row.data(), facets + 1) != 1) return 0;
  for (std::int32_t i = 0; i <= facets; ++i) {
    const double angle = i * kQuarterTurn / facets;
    // At angle 0 the point lies on the face through PQ, at a quarter turn on the face through PR.
    // With P at the origin and radius 1 the strip runs from (1,0) to (0,1) and passes about
    // (0.29,0.29) halfway.
    const double x = cx - std::sin(angle) * f.sx * radius;
    const double y = cy - std::cos(angle) * f.sy * radius;
    // The strip starts and stops one radius short of the edge's ends, leaving room for the corner
    // patches.
    row[0] = WithXYZ(f.p, x, y, f.p.z + f.sz * radius);
    row[1] = WithXYZ(f.p, x, y, f.s.z - f.sz * radius);
    f.TurnBack(row.data(), 2);
    if (Add(kEntGridRow, row.data(), 2) != 1) return 0;
  }
  return 1;
}

int CHALVCmdSave::RoundBoxCornerPatch(PointRecord p, PointRecord q, PointRecord r, PointRecord s,
                                      std::int32_t facets, double radius) {
  CornerFrame f;
  // Each row holds facets + 1 points and must fit the work buffer.
  if (facets < 1 || facets >= PointWorkBuffer::kCapacity || !f.Set(p, q, r, s)) return 0;
  const double cx = f.p.x + f.sx * radius;
  const double cy = f.p.y + f.sy * radius;
  const double cz = f.p.z + f.sz * radius;
  PointWorkBuffer row(PointWorkBuffer::Fill::kUnfilled);
  if (!row.IsValid() || Add(kEntGridHeader, row.data(), facets + 1) != 1) return 0;
  for (std::int32_t i = 0; i <= facets; ++i) {
    const double a = i * kQuarterTurn / facets;
    for (std::int32_t j = 0; j <= facets; ++j) {
      const double b = j * kQuarterTurn / facets;
      // An eighth of a sphere: a swings from one side face to the other, b tilts towards the face
      // through P, Q and R. At b = 0 the row starts on the arc where an edge strip ends, and at a
      // quarter turn all rows meet in one point on that face. Strips and patches use the same
      // facet count, so their seam points coincide.
      row[j] = WithXYZ(f.p, cx - std::sin(a) * std::cos(b) * f.sx * radius,
                       cy - std::cos(a) * std::cos(b) * f.sy * radius, cz - std::sin(b) * f.sz * radius);
    }
    f.TurnBack(row.data(), facets + 1);
    if (Add(kEntGridRow, row.data(), facets + 1) != 1) return 0;
  }
  return 1;
}

// ---- Registration ---------------------------------------------------------------------------

void RegisterSolidsCompletion() {
  SetCompletionBuilder(kCmdBox, [](CHALVDoc& doc, std::uint16_t, PointRecord* points, std::int32_t count) {
    return CHALVCmdSave(&doc).Box(points, count);
  });
  SetCompletionBuilder(kCmdRoundedBox, [](CHALVDoc& doc, std::uint16_t, PointRecord* points, std::int32_t count) {
    return CHALVCmdSave(&doc).RoundedBox(points, count);
  });
  for (const PrimitiveRow& row : kPrimitiveRows) {
    // The lambda captures nothing, so the primitive is found again from the id it is called with.
    SetCompletionBuilder(row.id, [](CHALVDoc& doc, std::uint16_t id, PointRecord* points, std::int32_t count) {
      CHALVCmdSave save(&doc);
      return solidbuild::BuildPrimitive(save, id, points, count);
    });
  }
  SetCompletionBuilder(kCmdSweep, [](CHALVDoc& doc, std::uint16_t, PointRecord* points, std::int32_t count) {
    return CHALVCmdSave(&doc).Sweep(points, count);
  });
  SetCompletionBuilder(kCmdExtrude, [](CHALVDoc& doc, std::uint16_t id, PointRecord* points,
                                            std::int32_t count) {
    const CHALVApp* app = HalvApp();
    CHALVCmdSave save(&doc);
    // Extruding along a curve takes no entered points. Without an application the plain extrusion
    // is used.
    if (app && app->m_cmdOptions.extrudeAlongCurve != 0) return save.ExtrudeAlongCurve();
    return save.Extrude(id, points, count);
  });
}
