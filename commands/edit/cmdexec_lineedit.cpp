// The line edits: ortho, break, line and curve conversion, smooth and
// segment.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "commands/edit/editredraw.h"
#include "commands/edit/lineeditwork.h"
#include "commands/edit/selectedentities.h"
#include "core/curves.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "document/undostore.h"
#include "frame/curvework.h"
#include "view/halvview.h"
#include "view/pick.h"

namespace {

constexpr double kDefaultOrthoTolerance = 10.0;  // degrees
// The ortho test allows this much beyond the tolerance.
constexpr double kOrthoSlack = 0.25;
constexpr double kRadiansToDegrees = 180.0 / 3.14159265358979323846;
// Interior points averaged into one by Smooth Line.
constexpr int kSmoothGroup = 5;
constexpr int kDefaultSegmentParts = 10;

// Expansion of curved sources before they are cut.
constexpr int kEllipseStepsPerPi = 18;
constexpr int kBezierPoints = 36;
constexpr int kCurveBudget = 200;
// Steps shorter than this add nothing to Segment's length.
constexpr double kSegmentMinStep = 0.001;
// A line whose ends agree this closely counts as closed.
constexpr double kClosedTolerance = 0.01;

constexpr char kSmoothTypes[] = {static_cast<char>(kEntVector), static_cast<char>(kEntCurve), '\0'};
constexpr char kSegmentTypes[] = {static_cast<char>(kEntVector),      static_cast<char>(kEntCurve),
                                  static_cast<char>(kEntEllipse),     static_cast<char>(kEntEllipseArc5),
                                  static_cast<char>(kEntEllipseArc),  static_cast<char>(kEntBezier),
                                  static_cast<char>(kEntBezierCurve), static_cast<char>(kEntCircleArc),
                                  '\0'};

// A polyline the line edits may rework: a vector whose line type is not -1.
bool IsEditableVector(const CHALVDoc& doc, std::int32_t entity) {
  return doc.GetEntityType(entity) == kEntVector && doc.GetEntityLineType(entity) != -1;
}

// The angle in degrees at the origin between a and b; 0 when either has
// no length.
double AngleBetween(const double* a, const double* b) {
  const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  const double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
  if (!(la > 0.0) || !(lb > 0.0)) return 0.0;
  const double c = std::clamp((a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb), -1.0, 1.0);
  return std::acos(c) * kRadiansToDegrees;
}

// Straightens p[k] onto the axis of its largest step from p[k - 1] when
// the step lies within tolerance of it; true when it moved.
bool StraightenVertex(const PointRecord& previous, PointRecord& p, double tolerance) {
  const double d[3] = {p.x - previous.x, p.y - previous.y, p.z - previous.z};
  int axis = 0;
  for (int a = 1; a < 3; ++a)
    if (std::fabs(d[a]) > std::fabs(d[axis])) axis = a;
  if (d[axis] == 0.0) return false;
  double along[3] = {0.0, 0.0, 0.0};
  along[axis] = d[axis];
  if (!(AngleBetween(d, along) < tolerance + kOrthoSlack)) return false;
  const PointRecord before = p;
  if (axis != 0) p.x = previous.x;
  if (axis != 1) p.y = previous.y;
  if (axis != 2) p.z = previous.z;
  return p.x != before.x || p.y != before.y || p.z != before.z;
}

// The new entity takes the source's pen: colour, line type, its scale and
// thickness.
void CopyPen(CHALVDoc& doc, const EntityRecord& source, std::int32_t entity) {
  doc.SetEntityColor(entity, source.color);
  doc.SetEntityLineType(entity, source.lineType);
  doc.SetEntityLineScale(entity, source.lineScale);
  doc.SetEntityThickness(entity, source.lineThickness);
}

bool Differs(const PointRecord& a, const PointRecord& b) { return a.x != b.x || a.y != b.y || a.z != b.z; }

// Adds a polyline of the points (copied into a work buffer the store may
// expand into); its index, or -1 when the add failed.
std::int32_t AddVector(CHALVDoc& doc, const PointRecord* points, std::int32_t count, PointRecord* work) {
  std::copy(points, points + count, work);
  if (doc.AddEntity(kEntVector, work, count, std::string(), 0) != 1) return -1;
  return doc.GetEntityCount() - 1;
}

}  // namespace

// ---- Smooth -----------------------------------------------------------------------

std::int32_t SmoothPoints(PointRecord* p, std::int32_t n) {
  if (n <= 2) return n;
  const PointRecord last = p[n - 1];
  std::int32_t m = 1;
  for (std::int32_t first = 1; first < n - 1; first += kSmoothGroup) {
    const std::int32_t size = std::min<std::int32_t>(kSmoothGroup, n - 1 - first);
    // A single leftover point is dropped.
    if (size < 2) break;
    PointRecord average = p[first];
    double x = 0.0, y = 0.0, z = 0.0;
    for (std::int32_t i = first; i < first + size; ++i) {
      x += p[i].x;
      y += p[i].y;
      z += p[i].z;
    }
    average.x = x / size;
    average.y = y / size;
    average.z = z / size;
    p[m++] = average;  // m <= first: the group is read before it is overwritten
  }
  p[m++] = last;
  return m;
}

// ---- Segment's walk ------------------------------------------------------------------

bool CutIntoPieces(const PointRecord* points, std::int32_t count, std::int32_t parts,
                   std::vector<std::vector<PointRecord>>& pieces) {
  pieces.clear();
  if (count < 2 || parts < 1) return false;
  double total = 0.0;
  for (std::int32_t i = 1; i < count; ++i) {
    const double step = std::sqrt((points[i].x - points[i - 1].x) * (points[i].x - points[i - 1].x) +
                                  (points[i].y - points[i - 1].y) * (points[i].y - points[i - 1].y) +
                                  (points[i].z - points[i - 1].z) * (points[i].z - points[i - 1].z));
    if (step > kSegmentMinStep) total += step;
  }
  if (!(total > 0.0)) return false;
  const double length = total / parts;
  const PointRecord& first = points[0];
  const PointRecord& end = points[count - 1];
  const bool closed = std::fabs(first.x - end.x) < kClosedTolerance && std::fabs(first.y - end.y) < kClosedTolerance &&
                      std::fabs(first.z - end.z) < kClosedTolerance;

  std::vector<PointRecord> piece{first};
  bool gathering = true;
  bool stopped = false;
  double accumulated = 0.0;
  for (std::int32_t i = 1; i < count && !stopped; ++i) {
    const PointRecord a = points[i - 1];
    const PointRecord b = points[i];
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const double step = std::sqrt(dx * dx + dy * dy + dz * dz);
    const bool lastStep = i == count - 1;
    if (step > kSegmentMinStep) {
      accumulated += step;
      while (accumulated >= length) {
        accumulated -= length;
        if (closed && lastStep && accumulated < length / 2.0) {
          stopped = true;
          break;
        }
        // The cut lies (step - accumulated) along this step.
        const double t = (step - accumulated) / step;
        PointRecord cut = a;
        cut.x = a.x + dx * t;
        cut.y = a.y + dy * t;
        cut.z = a.z + dz * t;
        if (gathering) {
          piece.push_back(cut);
          pieces.push_back(std::move(piece));
        }
        piece.assign(1, cut);
        gathering = !(lastStep && accumulated <= length / 2.0);
        if (!gathering) break;
      }
    }
    // A cut on the step's end already started the piece there.
    if (!stopped && gathering && !lastStep && Differs(piece.back(), b)) piece.push_back(b);
  }
  if (gathering || stopped) {
    piece.push_back(end);
    if (piece.size() >= 2) pieces.push_back(std::move(piece));
  }
  return !pieces.empty();
}

bool DivideCircle(const PointRecord* definition, int count, PointRecord entered, std::int32_t parts,
                  std::vector<std::array<PointRecord, 4>>& arcs) {
  arcs.clear();
  if (count < 2 || parts < 1 || !Differs(definition[0], definition[1])) return false;
  // The definition completed as the arc expander completes it, so that the
  // pieces lie in the plane it draws the source in.
  PointRecord d[4] = {definition[0], definition[1], count >= 3 ? definition[2] : definition[1], definition[1]};
  const bool full = !Differs(d[1], d[2]);
  if (count >= 4) {
    d[3] = definition[3];
  } else {
    d[3] = d[1];
    if (!full) {
      d[3].x = (d[1].x + d[2].x) / 2.0;
      d[3].y = (d[1].y + d[2].y) / 2.0;
      d[3].z = (d[1].z + d[2].z) / 2.0;
    }
    if (full || !Differs(d[3], d[0])) d[3] = PlanePointAcrossChord(d[0], d[1]);
  }
  const PointRecord trio[3] = {d[0], d[1], d[3]};
  PlaneRotation rotation{};
  if (!PolygonPlaneRotation(trio, 3, &rotation, 1) && !PolygonPlaneRotation(trio, 2, &rotation, 1)) return false;
  RotatePointsToPlane(d, 4, rotation, 1, 0.0);
  RotatePointToPlane(&entered, rotation);
  const PointRecord centre = d[0];
  const double radius = std::hypot(d[1].x - centre.x, d[1].y - centre.y);
  if (!(radius > 0.0)) return false;
  double start = 0.0;
  double sweep = kFullTurn;
  if (full) {
    start = VectorAngle(entered.x - centre.x, entered.y - centre.y, nullptr);
  } else {
    start = VectorAngle(d[1].x - centre.x, d[1].y - centre.y, nullptr);
    const double end = VectorAngle(d[2].x - centre.x, d[2].y - centre.y, nullptr);
    SweepAngle(start, end, &sweep);
  }
  const double step = std::fabs(sweep) / parts;
  const auto onCircle = [&](double angle) {
    PointRecord p = d[1];
    p.x = centre.x + radius * std::cos(angle);
    p.y = centre.y + radius * std::sin(angle);
    p.z = centre.z;
    return p;
  };
  for (std::int32_t i = 0; i < parts; ++i) {
    const double from = start + i * step;
    std::array<PointRecord, 4> arc{centre, onCircle(from), onCircle(from + step), onCircle(from + kFullTurn / 4.0)};
    // One piece of a whole circle is the circle itself.
    if (full && parts == 1) arc[2] = arc[1];
    RotatePointsFromPlane(arc.data(), 4, rotation, 1, 0.0);
    arcs.push_back(arc);
  }
  return true;
}

// ---- The commands -----------------------------------------------------------------------

int CHALVCmdExec::OrthoSelection() {
  CHALVDoc& doc = *m_pDocument;
  PointWorkBuffer buffer(PointWorkBuffer::Fill::kUnfilled);
  if (!buffer.IsValid()) return 0;
  const CHALVApp* app = HalvApp();
  const double tolerance = app ? app->m_cmdOptions.orthoSelection : kDefaultOrthoTolerance;
  doc.DrawSelectionHandles(2);
  {
    EditRedrawPass pass(doc, ShadingModeSetting());
    for (const std::int32_t e : SelectedEntities(doc)) {
      if (!IsEditableVector(doc, e)) continue;
      pass.Erase(e);
      PointRecord* p = buffer.data();
      std::int32_t n = 0;
      doc.GetEntityPoints(e, p, n, PointWorkBuffer::kCapacity);
      bool moved = false;
      // Each vertex against the one before as already straightened.
      for (std::int32_t k = 1; k < n; ++k) moved = StraightenVertex(p[k - 1], p[k], tolerance) || moved;
      if (moved) {
        doc.PutPoints(p, n, doc.GetEntityFirstPoint(e), 1);
        doc.UpdateEntityExtents(e, 1);
      }
      pass.Draw(e);
    }
  }
  doc.DrawSelectionHandles(1);
  return 1;
}

int CHALVCmdExec::BreakLines() {
  CHALVDoc& doc = *m_pDocument;
  PointWorkBuffer buffer(PointWorkBuffer::Fill::kUnfilled);
  PointWorkBuffer work(PointWorkBuffer::Fill::kUnfilled);
  if (!buffer.IsValid() || !work.IsValid()) return 0;
  doc.DrawSelectionHandles(2);
  // Only the broken lines carry the mark their deletion looks for.
  doc.ClearSelection(kMarkWork);
  std::vector<std::int32_t> broken;
  bool failed = false;
  {
    EditRedrawPass pass(doc, ShadingModeSetting());
    // Only the entities present at the start: the pieces are added behind.
    for (const std::int32_t e : SelectedEntities(doc, doc.GetEntityCount())) {
      if (!IsEditableVector(doc, e) || doc.GetEntityPointCount(e) <= 2) continue;
      EntityRecord source{};
      doc.GetEntityRecord(e, source);
      PointRecord* p = buffer.data();
      std::int32_t n = 0;
      doc.GetEntityPoints(e, p, n, PointWorkBuffer::kCapacity);
      pass.Erase(e);
      doc.SetEntityFlags(e, kMarkWork);
      broken.push_back(e);
      for (std::int32_t i = 1; i < n && !failed; ++i) {
        if (!Differs(p[i - 1], p[i])) continue;
        const std::int32_t piece = AddVector(doc, p + i - 1, 2, work.data());
        if (piece < 0) {
          failed = true;
          break;
        }
        CopyPen(doc, source, piece);
        doc.SetEntityGroup(piece, static_cast<std::int16_t>(source.group & 0x3FFF));
        doc.SetEntityFlags(piece, kMarkSelected);
        pass.Draw(piece);
      }
      if (failed) break;
    }
  }
  if (failed) {
    // The dispatch's undo takes the pieces away and brings the sources back.
    for (const std::int32_t e : broken) doc.SetEntityFlags(e, kMarkSelected);
    doc.RebuildSelectionList();
    doc.DrawSelectionHandles(1);
    return 0;
  }
  if (!broken.empty()) doc.DeleteMarkedEntities(kMarkWork, 1);
  doc.RebuildSelectionList();
  doc.DrawSelectionHandles(1);
  return 1;
}

int CHALVCmdExec::ConvertLineCurve(unsigned fromType, unsigned toType) {
  CHALVDoc& doc = *m_pDocument;
  doc.DrawSelectionHandles(2);
  {
    EditRedrawPass pass(doc, ShadingModeSetting());
    for (const std::int32_t e : SelectedEntities(doc)) {
      if (doc.GetEntityType(e) != fromType) continue;
      if (fromType == kEntVector && doc.GetEntityLineType(e) == -1) continue;
      pass.Erase(e);
      doc.SetEntityType(e, toType);
      // A curve's extents follow its spline, a line's its points.
      doc.UpdateEntityExtents(e, 1);
      pass.Draw(e);
    }
  }
  doc.DrawSelectionHandles(1);
  return 1;
}

int CHALVCmdExec::SmoothLine(PointRecord point) {
  CHALVDoc& doc = *m_pDocument;
  PointWorkBuffer buffer(PointWorkBuffer::Fill::kUnfilled);
  if (!buffer.IsValid()) return 0;

  std::int32_t picked = -1;
  if (!doc.HasSelection()) {
    CHALVView* view = ActiveViewOf(doc);
    if (!view) return 0;
    std::int32_t segment = 0;
    PointRecord probe[3] = {point, point, point};
    if (!PickEntity({*view, probe, &picked, &segment, nullptr, kLineEditPickFlags, kLineEditPickAperture,
                     kSmoothTypes, -1}) ||
        picked < 0)
      return 0;
    // The dispatch's step copied the (empty) selection: the picked line is
    // copied into it here, as if it had been selected before the step.
    if (!JoinEntityToOpenStep(doc, picked)) return 0;
    doc.SetEntityFlags(picked, doc.GetEntityFlags(picked) | kMarkSelected);
    doc.RebuildSelectionList();
  }

  doc.DrawSelectionHandles(2);
  doc.ClearSelection(kMarkWork);
  const std::vector<std::int32_t> selected = SelectedEntities(doc);
  for (const std::int32_t e : selected) {
    const unsigned type = doc.GetEntityType(e);
    if (type == kEntVector || type == kEntCurve) doc.OrEntityFlags(e, kMarkWork);
  }
  bool smoothed = false;
  {
    EditRedrawPass pass(doc, ShadingModeSetting());
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
      const std::int32_t e = *it;
      const int flags = doc.GetEntityFlags(e);
      if (!(flags & kMarkSelected) || !(flags & kMarkWork)) continue;
      if (e == picked) doc.SetEntityFlags(e, flags & ~kMarkSelected);
      pass.Erase(e);
      PointRecord* p = buffer.data();
      std::int32_t n = 0;
      doc.GetEntityPoints(e, p, n, PointWorkBuffer::kCapacity);
      if (n < 2) {
        pass.Draw(e);
        continue;
      }
      const std::int32_t m = SmoothPoints(p, n);
      doc.PutPoints(p, m, doc.GetEntityFirstPoint(e), 1);
      doc.SetEntityType(e, kEntCurve);
      doc.SetEntityPointCount(e, m);
      // The extents points now follow the m points; the table is closed
      // up once at the end.
      doc.UpdateEntityExtents(e, 1);
      pass.Draw(e);
      smoothed = true;
    }
  }
  if (smoothed) doc.ClosePointGaps();
  doc.ClearSelection(kMarkWork);
  doc.RebuildSelectionList();
  doc.DrawSelectionHandles(1);
  return smoothed ? 1 : 0;
}

int CHALVCmdExec::SegmentLine(PointRecord point) {
  CHALVDoc& doc = *m_pDocument;
  CHALVView* view = ActiveViewOf(doc);
  if (!view) return 0;
  std::int32_t entity = -1;
  std::int32_t segment = 0;
  PointRecord probe[3] = {point, point, point};
  if (!PickEntity({*view, probe, &entity, &segment, nullptr, kLineEditPickFlags, kLineEditPickAperture,
                   kSegmentTypes, -1}) ||
      entity < 0)
    return 0;
  PointWorkBuffer buffer(PointWorkBuffer::Fill::kUnfilled);
  PointWorkBuffer work(PointWorkBuffer::Fill::kUnfilled);
  if (!buffer.IsValid() || !work.IsValid()) return 0;

  EntityRecord source{};
  doc.GetEntityRecord(entity, source);
  const unsigned type = source.entityType;
  const CHALVApp* app = HalvApp();
  const std::int32_t parts = app ? app->m_cmdOptions.segmentParts : kDefaultSegmentParts;
  if (parts < 1) return 0;
  PointRecord* s = buffer.data();
  int n = 0;
  {
    std::int32_t read = 0;
    doc.GetEntityPoints(entity, s, read, PointWorkBuffer::kCapacity);
    n = read;
  }

  // Every piece is computed before anything changes, so that a line that
  // does not fit the work areas fails with the drawing as it was.
  std::vector<std::vector<PointRecord>> pieces;
  std::vector<std::array<PointRecord, 4>> arcs;
  if (type == kEntCircleArc) {
    if (!DivideCircle(s, n, point, parts, arcs)) return 0;
  } else {
    if (type == kEntEllipse || type == kEntEllipseArc5 || type == kEntEllipseArc) {
      if (!ExpandEllipse(static_cast<int>(type), s, n, kEllipseStepsPerPi)) return 0;
    } else if (type == kEntBezier) {
      if (!ExpandBezierPoints(s, n, kBezierPoints)) return 0;
    } else if (type == kEntBezierCurve) {
      if (!ExpandBezierChain(s, n, kBezierPoints)) return 0;
    } else if (type == kEntCurve) {
      ExpandSplineCurve(s, n, nullptr, kCurveBudget);
    }
    // The expanded points must fit their area.
    if (n > kSegmentAreaPoints) return 0;
    if (!CutIntoPieces(s, n, parts, pieces)) return 0;
  }

  if (!RecordEntityUndo(entity)) return 0;
  EditRedrawPass pass(doc, ShadingModeSetting());
  pass.Erase(entity);
  const auto addPiece = [&](unsigned pieceType, const PointRecord* points, std::int32_t count) {
    std::copy(points, points + count, work.data());
    if (doc.AddEntity(pieceType, work.data(), count, std::string(), 0) != 1) return false;
    const std::int32_t added = doc.GetEntityCount() - 1;
    CopyPen(doc, source, added);
    pass.Draw(added);
    return true;
  };
  for (const auto& piece : pieces)
    if (!addPiece(kEntVector, piece.data(), static_cast<std::int32_t>(piece.size()))) return 0;
  for (const auto& arc : arcs)
    if (!addPiece(kEntCircleArc, arc.data(), 4)) return 0;
  doc.ClearSelection(kMarkWork);
  doc.SetEntityFlags(entity, kMarkWork);
  doc.DeleteMarkedEntities(kMarkWork, 1);
  doc.RebuildSelectionList();
  return 1;
}
