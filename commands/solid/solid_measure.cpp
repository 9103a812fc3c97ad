// Measuring: the area and centroid of a polygon in its plane, Area of the
// entered points, Surface Area and Volume (a cone from the origin to each
// face, signed by the ray test), the centre of gravity and the area of one
// entity.
//
// A solid is measured at ten times its size, as the tolerances of the ray
// test were chosen for: the faces are scaled as they are loaded and the ray
// test sees them scaled (m_rayScale), so the drawing is never written.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "commands/solid/solid.h"
#include "commands/solid/solidcommands.h"
#include "commands/solid/solidhost.h"
#include "core/curves.h"
#include "core/format.h"
#include "document/halvdoc.h"

namespace {

constexpr double kHalfTurnLiteral = 3.1415926535898;
constexpr double kMeasureScale = 10.0;
// Measured at the tenfold scale, so the step is 0.01 in the drawing's own coordinates.
constexpr double kStepOff = 0.1;  // how far the probe of a face's cone steps towards the origin
constexpr int kProgressEnd = 1000;

// These two are passed as the mode of AccumulateFace, next to real command ids. kAreaOnly has to
// equal an id that returns there before the volume is worked out.
constexpr std::uint16_t kAreaOnly = solidcmd::kSurfaceArea;
constexpr std::uint16_t kCentroidOnly = 0;

constexpr int kAreaPrecisionBase = 7;   // "CoordPrec" + 7 selects the list entry

// The kinds a measuring pick takes: lines, curves, Beziers, Bezier curves,
// circles and arcs, planes and grid surfaces.
constexpr char kMeasuredTypes[] = {static_cast<char>(kEntVector),     static_cast<char>(kEntCurve),
                                   static_cast<char>(kEntBezier),     static_cast<char>(kEntBezierCurve),
                                   static_cast<char>(kEntCircleArc),  static_cast<char>(kEntPlane),
                                   static_cast<char>(kEntGridHeader), 0};

// Exact equality, without a tolerance: a last point that differs in the last digit still gets a
// closing point added.
bool SamePoint(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }


bool IsCurved(unsigned type) {
  return type == kEntCurve || type == kEntBezier || type == kEntBezierCurve || type == kEntCircleArc ||
         type == kEntEllipse || type == kEntEllipseArc;
}

// The grid header of a picked grid entity (a row leads back to it).
std::int32_t GridHeaderOf(const CHALVDoc& doc, std::int32_t entity) {
  // Rows follow their header, so walking back over rows ends at it. Anything else found there
  // gives -1.
  std::int32_t h = entity;
  while (h >= 0 && doc.GetEntityType(h) == kEntGridRow) --h;
  return h >= 0 && doc.GetEntityType(h) == kEntGridHeader ? h : -1;
}

// The rows of a grid header that exist: the last row index, or the header
// itself when it has fewer than two.
std::int32_t LastGridRow(const CHALVDoc& doc, std::int32_t header) {
  // The header's point count is its number of rows. The limit keeps the index within the document
  // when fewer entities follow.
  const std::int32_t last = std::min<std::int32_t>(header + doc.GetEntityPointCount(header), doc.GetEntityCount() - 1);
  return last >= header + 1 ? last : header;
}

}  // namespace

// On entry n counts the defining points, on return the points of the expanded outline, written
// over them in the same buffer, which therefore needs room for the result. Other types keep their
// points.
void CHALVSolid::ExpandCurved(unsigned type, PointRecord* points, int& n, const CurveWork& curves, bool ellipses) {
  switch (type) {
    case kEntCurve: ExpandSplineCurve(curves, points, n, nullptr, 200); break;
    case kEntBezier: ExpandBezierPoints(points, n, 36); break;
    case kEntBezierCurve: ExpandBezierChain(curves, points, n, 36); break;
    case kEntCircleArc: ExpandArc(points, n, 18); break;
    case kEntEllipse:
    case kEntEllipseArc:
      if (ellipses) ExpandEllipse(static_cast<int>(type), points, n, 18);
      break;
    default: break;
  }
}

// ---- Polygon area -------------------------------------------------------------------------

void CHALVSolid::TriangleAreaAndCentroid(double x1, double y1, double x2, double y2, double x3, double y3,
                                         double& cx, double& cy, double& area) {
  // Half the absolute cross product, so the order of the corners does not matter. For (0,0),
  // (4,0), (0,3) the only term left is 4 * 3, which gives 6.
  area = std::fabs(x1 * y2 + x2 * y3 + x3 * y1 - y2 * x3 - x1 * y3 - x2 * y1) / 2.0;
  cx = (x1 + x2 + x3) / 3.0;
  cy = (y1 + y2 + y3) / 3.0;
}

// Splits the polygon into triangles that share point 1, and weighs their centroids by area. The
// points must be closed and already turned into their plane. A closed square of side 2 has five
// points: two triangles of 2 make 4, and the third adds 0 because points 1 and 5 coincide. The
// area's sign depends on the direction of the outline, so callers take the absolute value.
void CHALVSolid::PolygonAreaAndCentroid(double& area, double& cx, double& cy) const {
  area = 0.0;
  double mx = 0.0, my = 0.0;
  const double* x = m_work.x;
  const double* y = m_work.y;
  for (std::int32_t s = 2; s <= m_workCount - 1; ++s) {
    double tx = 0.0, ty = 0.0, a = 0.0;
    TriangleAreaAndCentroid(x[1], y[1], x[s], y[s], x[s + 1], y[s + 1], tx, ty, a);
    const double a1 = VectorAngle(x[1] - x[s], y[1] - y[s], nullptr);
    const double a2 = VectorAngle(x[1] - x[s + 1], y[1] - y[s + 1], nullptr);
    // Seen from point 1, a triangle that runs the other way counts negative. This is what takes
    // the notches of a concave outline off again.
    if (SweepAngle(a1, a2, nullptr) >= kHalfTurnLiteral) a = -a;
    area += a;
    mx += a * tx;
    my += a * ty;
  }
  // The sign cancels in the quotient, so the centroid is right for both directions. Points without
  // an area get (0, 0) instead of a division by zero.
  if (area != 0.0) {
    cx = mx / area;
    cy = my / area;
  } else {
    cx = cy = 0.0;
  }
}

// ---- Area ------------------------------------------------------------------------------------

int CHALVSolid::MeasureArea(const PointRecord* points, std::int32_t count) {
  if (m_failed || count < 1) return 0;
  // Four open corners of a square become n = 5, and slot 5 repeats slot 1.
  const bool closeIt = !SamePoint(points[0], points[count - 1]);
  const std::int32_t n = count + (closeIt ? 1 : 0);
  if (!EnsureCapacity(n + 1)) return 0;
  for (std::int32_t i = 0; i < count; ++i) {
    m_work.x[i + 1] = points[i].x;
    m_work.y[i + 1] = points[i].y;
    m_work.z[i + 1] = points[i].z;
  }
  if (closeIt) {
    m_work.x[n] = points[0].x;
    m_work.y[n] = points[0].y;
    m_work.z[n] = points[0].z;
  }
  m_workCount = n;
  PlaneRotation frame{};
  // Points on one line define no plane, so there is nothing to measure and the user is told why.
  if (!ComputeFacePlane(frame, 1)) {
    m_pHost->SetFailedMessage(kPointsOnALine);
    return 0;
  }
  for (std::int32_t i = 1; i <= n; ++i) RotateXYZToPlane(&m_work.x[i], &m_work.y[i], &m_work.z[i], frame);
  double signedArea = 0.0, cx = 0.0, cy = 0.0;
  PolygonAreaAndCentroid(signedArea, cx, cy);
  CHALVDoc& doc = *m_pDocument;
  const double u = doc.m_dDrawingUnit;
  // An area holds the unit twice: 400 with a unit of 10 is shown as 4.
  const double value = std::fabs(signedArea) / u / u;
  // Under automation the value is only stored, as a dialog would hold up the calling program.
  if (doc.m_measurements.measuringForAutomation) {
    doc.m_measurements.automationArea = value;
    return 1;
  }
  doc.m_measurements.lastArea = value;
  m_pHost->SetAutomationArea(value);
  m_pHost->ShowAreaDialog(value, m_pHost->Settings().numbers.coordPrec + kAreaPrecisionBase);
  return 1;
}

// ---- Surface area and volume ------------------------------------------------------------------

void CHALVSolid::AccumulateFace(std::uint16_t mode, double& area, std::int16_t solid, double& volume, double& mx,
                                double& my, double& mz) {
  PlaneRotation frame{};
  ComputeFacePlane(frame, 1);
  for (std::int32_t i = 1; i <= m_workCount; ++i) RotateXYZToPlane(&m_work.x[i], &m_work.y[i], &m_work.z[i], frame);
  double a = 0.0, cx = 0.0, cy = 0.0;
  PolygonAreaAndCentroid(a, cx, cy);
  const double z0 = m_workCount > 0 ? m_work.z[1] : 0.0;
  area += std::fabs(a);
  if (mode == kCentroidOnly) {
    double x = cx, y = cy, z = z0;
    RotateXYZFromPlane(&x, &y, &z, frame);
    mx = x;
    my = y;
    mz = z;
    return;
  }
  if (mode == solidcmd::kSurfaceArea || mode == solidcmd::kMacroGridArea) return;
  double ix = 0.0, iy = 0.0;
  std::int32_t found = 0;
  // The centroid of a concave face may lie outside it, so the ray test starts from a point known
  // to be inside. A face without such a point adds its area but no volume.
  FindInteriorPoint(ix, iy, found);
  if (found != 1) return;
  // The world origin stays the origin in the face's frame: the face's
  // height is its signed distance from it.
  const double d = z0;
  // A plane through the origin gives a flat cone, which has no volume.
  if (d == 0.0 || a == 0.0) return;
  // A third of base times height: an area of 100 at a distance of 6 gives 200.
  double v = std::fabs(d * a / 3.0);
  double q[3] = {ix, iy, z0};
  RotateXYZFromPlane(&q[0], &q[1], &q[2], frame);
  const double h = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
  // The probe moves 0.1 along the line to the origin: at h = 5 the factor is 0.98, which leaves
  // 4.9. For a point within 0.1 of the origin that step would overshoot it, so it goes a tenth of
  // the way instead.
  const double towards = h > kStepOff ? (h - kStepOff) / h : 0.9;
  // The answer comes back in m_status. A cone counts positive where the solid lies on the origin's
  // side of the face, and negative where it does not. For a box from height 2 to 5 with a base of
  // 100, the top adds 500 / 3 and the bottom takes off 200 / 3.
  PointInSolid(q[0] * towards, q[1] * towards, q[2] * towards, solid, 0, m_pDocument->GetEntityCount(), 0);
  if (m_status == kSolidNoAnswer) return;
  if (m_status == 0) v = -v;
  double c[3] = {cx, cy, z0};
  RotateXYZFromPlane(&c[0], &c[1], &c[2], frame);
  volume += v;
  // A cone's centre of gravity lies three quarters of the way from its tip, here the origin, to
  // the centroid of its base. The sums are moments and become a centre only when divided by the
  // volume.
  mx += 0.75 * c[0] * v;
  my += 0.75 * c[1] * v;
  mz += 0.75 * c[2] * v;
}

// The meaning of the arguments depends on the command: kMacroVolume takes a solid's id and
// kMacroGridArea an entity index in entityOrSolid, while the others pick an entity at points[0].
// Only those two macros write outValue. For the centre commands points[0] is also the result.
int CHALVSolid::SurfaceAreaAndVolume(std::uint16_t commandId, PointRecord* points, std::int32_t count,
                                     std::int32_t entityOrSolid, double* outValue) {
  (void)count;
  if (m_failed) return 0;
  CHALVDoc& doc = *m_pDocument;
  std::int16_t solid = 0;
  std::int32_t entity = -1;
  if (commandId == solidcmd::kMacroVolume) {
    solid = static_cast<std::int16_t>(entityOrSolid);
    if (solid == 0) {
      if (outValue) *outValue = 0.0;
      return 0;
    }
  } else if (commandId == solidcmd::kMacroGridArea) {
    entity = entityOrSolid;
    if (entity < 0 || entity >= doc.GetEntityCount()) return 0;
  } else {
    if (!points) return 0;
    // The pick gets a copy, so that the caller's point is changed only by a finished centre of
    // gravity.
    PointRecord probe = points[0];
    if (!m_pHost->Pick(probe, kSolidPickTypeLetters, kMeasuredTypes, entity) || entity < 0 ||
        entity >= doc.GetEntityCount())
      return 0;
    solid = doc.GetEntitySolid(entity);
    if (commandId == solidcmd::kVolume && solid == 0) {
      m_pHost->SetFailedMessage(kNotASolid);
      return 0;
    }
  }

  double area = 0.0, volume = 0.0, mx = 0.0, my = 0.0, mz = 0.0;
  const auto loadPlane = [&](std::int32_t e, double scale) {
    std::int32_t n = 0;
    if (!LoadEntityPolygon(e, m_work, n)) return false;
    m_workCount = n;
    for (std::int32_t i = 1; i <= n; ++i) {
      m_work.x[i] *= scale;
      m_work.y[i] *= scale;
      m_work.z[i] *= scale;
    }
    return true;
  };
  // Returns the number of points so that callers can leave out cells of three or fewer, which
  // enclose nothing once the closing point is counted.
  const auto loadCell = [&](std::int32_t row, int column, double scale) {
    std::int32_t n = 0;
    LoadGridCell(m_work, n, row, column);
    m_workCount = n;
    for (std::int32_t i = 1; i <= n; ++i) {
      m_work.x[i] *= scale;
      m_work.y[i] *= scale;
      m_work.z[i] *= scale;
    }
    return n;
  };
  // Every cell of more than three points of the grid: f(row, column).
  const auto forEachCell = [&](std::int32_t header, auto&& f) {
    const std::int32_t last = LastGridRow(doc, header);
    // A cell lies between two rows and two columns, so four rows of five points have 3 * 4 = 12
    // cells. The first row's point count stands for the whole grid.
    const int perRow = last > header ? doc.GetEntityPointCount(header + 1) : 0;
    for (std::int32_t row = header + 1; row < last; ++row)
      for (int c = 0; c + 1 < perRow; ++c) f(row, c);
  };

  if (solid != 0) {
    const std::uint16_t mode = commandId == solidcmd::kMacroVolume ? solidcmd::kVolume : commandId;
    // The faces: for Surface Area the picked face alone, else the solid.
    std::int32_t only = -1;
    if (commandId == solidcmd::kSurfaceArea) {
      only = doc.GetEntityType(entity) == kEntPlane ? entity : GridHeaderOf(doc, entity);
      // An index past the last entity matches nothing, whereas -1 would select the whole solid.
      if (only < 0) only = doc.GetEntityCount();  // nothing to measure
    }
    const auto chosen = [&](std::int32_t e) {
      const unsigned t = doc.GetEntityType(e);
      if (t != kEntPlane && t != kEntGridHeader) return false;
      return only >= 0 ? e == only : doc.GetEntitySolid(e) == solid;
    };
    const std::int32_t entities = doc.GetEntityCount();
    // Counted beforehand with the same choice as the loop below, so that the progress ends at its
    // full value. At least 1, as it is a divisor.
    int total = 0;
    for (std::int32_t e = 0; e < entities; ++e) {
      if (!chosen(e)) continue;
      if (doc.GetEntityType(e) == kEntPlane)
        ++total;
      else
        forEachCell(e, [&](std::int32_t, int) { ++total; });
    }
    total = std::max(total, 1);
    // Must agree with the scale of the loaded faces for as long as AccumulateFace runs, since its
    // ray test compares both.
    m_rayScale = kMeasureScale;
    m_pHost->BeginProgress();
    int done = 0;
    const auto step = [&] {
      ++done;
      // The product is formed in 64 bits: three million cells times 1000 would not fit into an
      // int.
      m_pHost->ShowProgress(std::min(kProgressEnd, static_cast<int>(static_cast<long long>(done) * kProgressEnd / total)));
    };
    bool ok = true;
    for (std::int32_t e = 0; e < entities && ok; ++e) {
      if (!chosen(e)) continue;
      if (doc.GetEntityType(e) == kEntPlane) {
        if (!loadPlane(e, kMeasureScale)) {
          // Leaves the loop instead of the method, so that the progress display is ended and
          // m_rayScale goes back to 1.0 before the return.
          ok = false;
          break;
        }
        AccumulateFace(mode, area, solid, volume, mx, my, mz);
        step();
      } else {
        forEachCell(e, [&](std::int32_t row, int c) {
          if (loadCell(row, c, kMeasureScale) > 3) AccumulateFace(mode, area, solid, volume, mx, my, mz);
          step();
        });
      }
    }
    m_pHost->EndProgress();
    m_rayScale = 1.0;
    if (!ok) return 0;
    const double scale = kMeasureScale;
    // Lengths were ten times too great, so a volume is divided by 1000, an area by 100 and a
    // moment, which is a volume times a length, by 10000.
    volume /= scale * scale * scale;
    area /= scale * scale;
    mx /= scale * scale * scale * scale;
    my /= scale * scale * scale * scale;
    mz /= scale * scale * scale * scale;
  } else {
    // An entity outside a solid has no volume. It gives its area, and for the other commands its
    // centroid too.
    const bool centre = commandId != solidcmd::kSurfaceArea && commandId != solidcmd::kMacroGridArea;
    const std::uint16_t mode = centre ? kCentroidOnly : kAreaOnly;
    const unsigned type = doc.GetEntityType(entity);
    if (type == kEntGridHeader || type == kEntGridRow) {
      const std::int32_t header = GridHeaderOf(doc, entity);
      if (header < 0) return 0;
      // A loose grid's centre: its cells' centroids weighed by their areas.
      double weighed[3] = {0.0, 0.0, 0.0};
      forEachCell(header, [&](std::int32_t row, int c) {
        if (loadCell(row, c, 1.0) <= 3) return;
        // AccumulateFace adds to the running area, so the difference is this cell's own. Cells of
        // 2 and 6 with centroids at x = 1 and x = 5 give (2 + 30) / 8 = 4.
        const double before = area;
        double cx = 0.0, cy = 0.0, cz = 0.0;
        AccumulateFace(mode, area, 0, volume, cx, cy, cz);
        const double a = area - before;
        weighed[0] += a * cx;
        weighed[1] += a * cy;
        weighed[2] += a * cz;
      });
      if (centre && area > 0.0) {
        mx = weighed[0] / area;
        my = weighed[1] / area;
        mz = weighed[2] / area;
      }
    } else {
      std::int32_t n = doc.GetEntityPointCount(entity);
      // Two points define no plane, so the middle of the line is taken without AccumulateFace.
      if (centre && (type == kEntVector || type == kEntCurve) && n == 2) {
        PointRecord two[2]{};
        doc.GetEntityPointRange(entity, 0, 2, two);
        mx = (two[0].x + two[1].x) / 2.0;
        my = (two[0].y + two[1].y) / 2.0;
        mz = (two[0].z + two[1].z) / 2.0;
      } else if (type == kEntCircleArc && n >= 3 && [&] {
                   // A full circle is stored with equal start and end points. It is measured
                   // exactly from its radius instead of from an expanded outline, and its centre
                   // is the centroid.
                   PointRecord def[3]{};
                   doc.GetEntityPointRange(entity, 0, 3, def);
                   return SamePoint(def[1], def[2]);
                 }()) {
        PointRecord def[3]{};
        doc.GetEntityPointRange(entity, 0, 3, def);
        double dx = 0.0, dy = 0.0, dz = 0.0, r = 0.0;
        PointDelta3D(def[0], def[1], &dx, &dy, &dz, &r);
        area = r * r * kHalfTurnLiteral;
        mx = def[0].x;
        my = def[0].y;
        mz = def[0].z;
      } else {
        if (IsCurved(type)) {
          // m_pointBuffer is limited to kMostPoints, so the count is held to that both before and
          // after the expansion.
          n = std::min(n, kMostPoints);
          doc.GetEntityPointRange(entity, 0, n, m_pointBuffer);
          int expanded = n;
          ExpandCurved(type, m_pointBuffer, expanded, m_pHost->Curves(), false);
          n = std::min(expanded, kMostPoints);
          if (!EnsureCapacity(n + 1)) return 0;
          for (std::int32_t i = 0; i < n; ++i) {
            m_work.x[i + 1] = m_pointBuffer[i].x;
            m_work.y[i + 1] = m_pointBuffer[i].y;
            m_work.z[i + 1] = m_pointBuffer[i].z;
          }
          m_workCount = n;
        } else if (!loadPlane(entity, 1.0)) {
          return 0;
        }
        AccumulateFace(mode, area, 0, volume, mx, my, mz);
      }
    }
  }

  const double u = doc.m_dDrawingUnit;
  if (commandId == solidcmd::kMacroVolume) {
    if (outValue) *outValue = std::fabs(volume) / (u * u * u);
    return 1;
  }
  if (commandId == solidcmd::kMacroGridArea) {
    if (outValue) *outValue = area / (u * u);
    return 1;
  }
  doc.m_measurements.automationVolume = volume / (u * u * u);
  // For a solid these are still moments, and dividing by the signed volume cancels its sign, which
  // is why the absolute value is taken afterwards. With a volume of 0 they are left as they are,
  // for a loose entity already the centroid.
  double centroid[3] = {mx, my, mz};
  if (volume != 0.0) {
    for (double& c : centroid) c /= volume;
    volume = std::fabs(volume);
  }
  if (commandId == solidcmd::kCenterOfGravity || commandId == solidcmd::kAutomationCenter) {
    if (points) {
      points[0].x = centroid[0];
      points[0].y = centroid[1];
      points[0].z = centroid[2];
    }
  } else if (!doc.m_measurements.measuringForAutomation) {
    const SolidSettings settings = m_pHost->Settings();
    const int precision = std::max(settings.numbers.coordPrec, 2);
    // Formats other than 0 and 1 are shown as 0.
    const int format = settings.coordFormat == 0 || settings.coordFormat == 1 ? settings.coordFormat : 0;
    std::string areaText, volumeText;
    const double shownArea = area / (u * u);
    FormatLength(shownArea, format, precision, settings.numbers, areaText);
    doc.m_measurements.lastArea = shownArea;
    m_pHost->SetAutomationArea(shownArea);
    // Without a volume its text stays empty and the last stored volume is not touched.
    if (volume != 0.0) {
      const double shownVolume = volume / (u * u * u);
      FormatLength(shownVolume, format, precision, settings.numbers, volumeText);
      doc.m_measurements.lastVolume = shownVolume;
      m_pHost->SetAutomationVolume(shownVolume);
    }
    m_pHost->ShowAreaVolumeDialog(areaText, volumeText, doc.m_wRunningCommand == solidcmd::kVolume);
  }
  // Kept in drawing units, whereas points[0] above receives the undivided coordinates.
  for (int i = 0; i < 3; ++i) doc.m_measurements.centerOfGravity[i] = centroid[i] / u;
  return 1;
}

// ---- Entity area and centre of gravity -------------------------------------------------------

int CHALVSolid::EntityArea(std::int32_t entity, double& area) {
  m_status = 0;
  area = 0.0;
  if (m_failed || entity < 0 || entity >= m_pDocument->GetEntityCount()) return 1;
  const CHALVDoc& doc = *m_pDocument;
  const unsigned type = doc.GetEntityType(entity);
  std::int32_t n = 0;
  if (!LoadEntityPolygon(entity, m_work, n)) return 1;
  m_workCount = n;
  double measured = 0.0;
  // Slot 1 holds the centre, and equal points in slots 2 and 3 mean a full circle, whose area
  // follows from the radius.
  if (type == kEntCircleArc && n >= 3 && m_work.x[2] == m_work.x[3] && m_work.y[2] == m_work.y[3] &&
      m_work.z[2] == m_work.z[3]) {
    double dx = 0.0, dy = 0.0, dz = 0.0, d = 0.0;
    Delta3D(m_work.x[1], m_work.y[1], m_work.z[1], m_work.x[2], m_work.y[2], m_work.z[2], &dx, &dy, &dz, &d);
    measured = kHalfTurnLiteral * d * d;
  } else if (IsCurved(type)) {
    int expanded = std::min(n, kMostPoints);
    // m_work counts from 1 and the buffer from 0, so the index shifts by one here and back again
    // after the expansion.
    for (std::int32_t i = 0; i < expanded; ++i) m_pointBuffer[i] = PointRecord{m_work.x[i + 1], m_work.y[i + 1], m_work.z[i + 1], 0.0, 0};
    ExpandCurved(type, m_pointBuffer, expanded, m_pHost->Curves(), true);
    expanded = std::min(expanded, kMostPoints);
    for (std::int32_t i = 0; i < expanded; ++i) {
      m_work.x[i + 1] = m_pointBuffer[i].x;
      m_work.y[i + 1] = m_pointBuffer[i].y;
      m_work.z[i + 1] = m_pointBuffer[i].z;
    }
    m_workCount = expanded;
    // The point buffer keeps a spare record for the closing point.
    measured = std::fabs(PolygonArea(m_pointBuffer, expanded));
  } else {
    // Stored points of any number: measured in a copy with room to close.
    std::vector<PointRecord> copy(static_cast<std::size_t>(n) + 1);
    for (std::int32_t i = 0; i < n; ++i)
      copy[static_cast<std::size_t>(i)] = PointRecord{m_work.x[i + 1], m_work.y[i + 1], m_work.z[i + 1], 0.0, 0};
    measured = std::fabs(PolygonArea(copy.data(), n));
  }
  const double s = doc.m_dDrawingUnit;
  area = measured / s / s;
  return 1;
}

// The point goes in as the place to pick and comes back as the centre of gravity. It is left
// unchanged when the pick or the measuring fails. The wait scope lasts until the return.
int CHALVSolid::CenterOfGravity(PointRecord& point) {
  if (m_failed) return 0;
  SolidWaitScope wait(*m_pHost);
  return SurfaceAreaAndVolume(solidcmd::kCenterOfGravity, &point, 0, 0, nullptr);
}
