// The selection transforms: move, scale and zoom, and the three-point
// transform they share with the copies.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "commands/edit/editredraw.h"
#include "commands/edit/selectedentities.h"
#include "core/arcdefs.h"
#include "core/curves.h"
#include "core/pointbuffer.h"
#include "core/vecmath.h"
#include "document/explode.h"
#include "view/draw/symbol.h"
#include "view/pick.h"
#include "view/pointframes.h"

namespace {

constexpr std::uint16_t kCmdSelectionMove = 10169;
constexpr std::uint16_t kCmdSelectionScale = 10192;
constexpr std::uint16_t kCmdSelectionZoom = 10193;

// Steps per half turn of the expansions the arc checks and the ellipse
// conversion read (the conversion takes the points a quarter and a half of
// the way round a full circle's expansion).
constexpr int kArcCheckStepsPerPi = 18;
constexpr int kQuarterOfFullCircle = kArcCheckStepsPerPi / 2;
constexpr int kHalfOfFullCircle = kArcCheckStepsPerPi;
// A text arc's fourth point follows the end it lay on within this.
constexpr double kTextArcEndTolerance = 0.001;
// The first points of an entity whose w values the repairs may move.
constexpr int kRepairedPoints = 8;
// The defining points of an elliptical arc.
constexpr int kEllipseDefinitionPoints = 7;

const char kSymbolFilter[] = {static_cast<char>(kEntSymbol), 0};

// The points out of the target plane and onto the target origin.
void PlaceOnTarget(PointRecord* points, std::int32_t count, const CHALVCmdExec::MappingParameters& m) {
  for (std::int32_t i = 0; i < count; ++i) {
    PointRecord& p = points[i];
    RotateXYZFromPlane(&p.x, &p.y, &p.z, m.targetPlane);
    p.x += m.targetOrigin.x;
    p.y += m.targetOrigin.y;
    p.z += m.targetOrigin.z;
  }
}

// True when the mapping turns shapes over (an odd number of negative
// factors and mirror axes): arcs then run the other way and texts read
// mirrored.
bool TurnsInsideOut(const CHALVCmdExec::MappingParameters& m) {
  bool over = m.mirrorAxis >= 0;
  for (double f : m.factor)
    if (f < 0.0) over = !over;
  return over;
}

// The direction of the first step of an arc's expansion (false when the
// expansion has no step). The definition is copied, not changed.
bool FirstStep(unsigned type, const PointRecord* definition, int count, PointRecord* scratch, PointRecord& start,
               PointRecord& next) {
  std::copy(definition, definition + count, scratch);
  int n = count;
  if (type == kEntCircleArc) {
    ExpandArc(scratch, n, kArcCheckStepsPerPi);
  } else if (!ExpandEllipse(static_cast<int>(type), scratch, n, kArcCheckStepsPerPi)) {
    return false;
  }
  if (n < 2) return false;
  start = scratch[0];
  next = scratch[1];
  return true;
}

double Dot(const PointRecord& a0, const PointRecord& a1, const PointRecord& b0, const PointRecord& b1) {
  return (a1.x - a0.x) * (b1.x - b0.x) + (a1.y - a0.y) * (b1.y - b0.y) + (a1.z - a0.z) * (b1.z - b0.z);
}

// Every point of the entity, extents points included, moved by the offset;
// in pieces of one work block.
int OffsetEntityPoints(CHALVDoc& doc, std::int32_t entity, PointWorkBuffer& work, double dx, double dy,
                       double dz) {
  const std::int32_t first = doc.GetEntityFirstPoint(entity);
  if (first < 0) return 1;
  const std::int32_t total = doc.GetEntityPointCount(entity) + 2;
  for (std::int32_t done = 0; done < total;) {
    const std::int32_t n = std::min(total - done, work.capacity());
    doc.GetPoints(work.data(), n, first + done);
    for (std::int32_t i = 0; i < n; ++i) {
      work[i].x += dx;
      work[i].y += dy;
      work[i].z += dz;
    }
    if (!doc.PutPoints(work.data(), n, first + done, 1)) return 0;
    done += n;
  }
  return 1;
}

// Whether the three factors scale alike.
bool Uniform(const double* f) { return f[0] == f[1] && f[1] == f[2]; }

}  // namespace

// ---- Move and scale -------------------------------------------------------------------------

int CHALVCmdExec::MoveSelection(std::uint16_t commandId, PointRecord* points, std::int32_t count) {
  if (count < 1) return 0;
  if (commandId == kCmdSelectionMove && count >= 2) return TranslateSelection(points[0], points[1]);
  if (count == 1 || m_handles.count == 1) return TranslateSelection(m_handles.points[0], points[0]);
  PointRecord target[3] = {points[0], points[1], count > 2 ? points[2] : points[1]};
  int n = std::min<std::int32_t>(count, 3);
  ReduceAgainstHandleFrame(m_handles.points, m_handles.count, target, n);
  return TransformSelection(commandId, target, n);
}

int CHALVCmdExec::ScaleSelection(std::uint16_t commandId, PointRecord* pivot, int useGivenPivot) {
  PointRecord at = useGivenPivot && pivot ? *pivot : m_handles.points[0];
  if (m_pDocument->m_bAnimationMode) {
    const CHALVApp* app = HalvApp();
    if (!app) return 0;
    // Each command by its own factor.
    const double factor = commandId == kCmdSelectionZoom ? app->m_cmdOptions.zoomFactor
                                                         : static_cast<double>(app->m_cmdOptions.scale[0]);
    return AnimateScaleOrRotate(&at, factor, 0);
  }
  // The pivot as the one target point: the frame stays, the factors apply.
  return TransformSelection(commandId, &at, 1);
}

// ---- Translate --------------------------------------------------------------------------------

int CHALVCmdExec::TranslateSelection(const PointRecord& from, const PointRecord& to) {
  CHALVDoc& doc = *m_pDocument;
  const double dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
  if (doc.m_bAnimationMode) {
    double matrix[16];
    IdentityMatrix4(matrix);
    matrix[3] = dx;
    matrix[7] = dy;
    matrix[11] = dz;
    doc.SetAnimationMatrix(matrix);
    AnimationTransform record = ResetAnimationTransform();
    record.translation.x = dx;
    record.translation.y = dy;
    record.translation.z = dz;
    doc.SetAnimationTransform(record);
    return RecordAnimationStep(0, nullptr, 2);
  }

  PointWorkBuffer work(PointWorkBuffer::Fill::kUnfilled);
  if (!work.IsValid()) return 0;
  const std::vector<std::int32_t> selected = SelectedEntities(doc);
  // The selection is erased at its old place also after a picture drag:
  // the picture went into the back buffer over the drawing and was taken
  // out again when the drag ended, so the old place still shows it.
  doc.DrawSelectionHandles(2);
  EditRedrawPass pass(doc, ShadingModeSetting());
  for (std::int32_t e : selected) pass.Erase(e);
  for (std::int32_t e : selected) {
    if (doc.GetEntityType(e) == kEntGridHeader) continue;
    if (!OffsetEntityPoints(doc, e, work, dx, dy, dz)) return 0;
  }
  for (std::int32_t i = 0; i < std::clamp(m_handles.count, 0, 3); ++i) {
    m_handles.points[i].x += dx;
    m_handles.points[i].y += dy;
    m_handles.points[i].z += dz;
  }
  for (std::int32_t e : selected) pass.Draw(e);
  pass.Finish();
  doc.DrawSelectionHandles(1);
  return 1;
}

// ---- The three-point transform ----------------------------------------------------------------

void CHALVCmdExec::MapPoints(PointRecord* points, std::int32_t count, const MappingParameters& m) {
  for (std::int32_t i = 0; i < count; ++i) {
    PointRecord& p = points[i];
    double v[3] = {(p.x - m.sourceOrigin.x) * m.factor[0], (p.y - m.sourceOrigin.y) * m.factor[1],
                   (p.z - m.sourceOrigin.z) * m.factor[2]};
    if (m.mirrorAxis >= 0 && m.mirrorAxis < 3) v[m.mirrorAxis] = -v[m.mirrorAxis];
    RotateXYZToPlane(&v[0], &v[1], &v[2], m.sourcePlane);
    p.x = v[0] * m.cosTurn - v[1] * m.sinTurn;
    p.y = v[1] * m.cosTurn + v[0] * m.sinTurn;
    p.z = v[2];
  }
}

int CHALVCmdExec::TransformEntity(std::int32_t entity, PointRecord* points, std::int32_t& count,
                                  const MappingParameters& m) {
  const unsigned type = entity >= 0 ? m_pDocument->GetEntityType(entity) : 0;
  // An arc's direction before the mapping: its first step, mapped alone.
  const bool arc = (type == kEntCircleArc || type == kEntEllipseArc) && m.scratch && count >= 3;
  PointRecord step[2]{};
  const bool stepFound = arc && FirstStep(type, points, count, m.scratch, step[0], step[1]);
  if (stepFound) {
    MapPoints(step, 2, m);
    PlaceOnTarget(step, 2, m);
  }

  MapPoints(points, count, m);
  PlaceOnTarget(points, count, m);
  if (entity < 0) return 1;

  // The expanders always begin at the second point and run the positive
  // way about the plane's upward normal, so an arc the mapping turned over
  // starts where it should but runs the other way: its ends swap.
  PointRecord mapped[2]{};
  if (stepFound && FirstStep(type, points, count, m.scratch, mapped[0], mapped[1]) &&
      Dot(mapped[0], mapped[1], step[0], step[1]) < 0.0)
    std::swap(points[1], points[2]);

  if (!TurnsInsideOut(m)) return 1;
  if (type == kEntTextArc && count >= 4) {
    const bool onStart = FramePointsCoincide(points[3], points[1], kTextArcEndTolerance);
    std::swap(points[1], points[2]);
    points[3] = onStart ? points[1] : points[2];
  } else if (type == kEntText3D && count >= 4 && !m.mirrorText) {
    std::swap(points[0], points[1]);
    std::swap(points[2], points[3]);
  }
  return 1;
}

CHALVCmdExec::MappingParameters CHALVCmdExec::HandleFrameMapping(const PointRecord* target,
                                                                 std::int32_t targetCount) const {
  // Frames: the handle points onto the target points.
  PointRecord source[3] = {m_handles.points[0], m_handles.points[1], m_handles.points[2]};
  int sourceCount = std::clamp(m_handles.count, 0, 3);
  int frameCount = std::clamp<std::int32_t>(targetCount, 1, 3);
  PointRecord frame[3] = {target[0], target[std::min(1, frameCount - 1)], target[frameCount - 1]};
  MergeCoincidentFramePoints(frame, frameCount, kFrameCompleteTolerance);
  // Fewer than three targets give no plane of their own: both planes face up.
  const int orient = frameCount < 3 ? 1 : 0;
  CompletePointFrames(source, sourceCount, frame, frameCount);

  MappingParameters m;
  const double sourceSide = FrameDistance(source[0], source[1]);
  const double f = sourceSide > 0.0 ? FrameDistance(frame[0], frame[1]) / sourceSide : 1.0;
  std::fill(std::begin(m.factor), std::end(m.factor), f);
  m.sourceOrigin = source[0];
  m.targetOrigin = frame[0];
  SymbolPlacement planes{};
  SetPlacementFrames(planes, source, 3, frame, 3, orient);
  m.sourcePlane = planes.source;
  m.targetPlane = planes.target;
  m.sinTurn = planes.sinTurn;
  m.cosTurn = planes.cosTurn;
  return m;
}

int CHALVCmdExec::TransformSelection(std::uint16_t commandId, const PointRecord* target, std::int32_t targetCount) {
  CHALVDoc& doc = *m_pDocument;
  const CHALVApp* app = HalvApp();
  if (!app || targetCount < 1) return 0;

  MappingParameters m = HandleFrameMapping(target, targetCount);
  if (commandId == kCmdSelectionScale) {
    for (int axis = 0; axis < 3; ++axis) m.factor[axis] = static_cast<double>(app->m_cmdOptions.scale[axis]);
  } else if (commandId == kCmdSelectionZoom) {
    std::fill(std::begin(m.factor), std::end(m.factor), app->m_cmdOptions.zoomFactor);
  }
  const bool uniform = Uniform(m.factor);
  m.mirrorText = app->m_nMirrorText != 0;

  PointWorkBuffer work(PointWorkBuffer::Fill::kUnfilled);
  PointWorkBuffer scratch(PointWorkBuffer::Fill::kUnfilled);
  if (!work.IsValid() || !scratch.IsValid()) return 0;
  m.scratch = scratch.data();

  // The marks of this command start clear.
  doc.ClearSelection(kMarkWork);
  std::vector<std::int32_t> selected = SelectedEntities(doc);
  doc.DrawSelectionHandles(2);
  EditRedrawPass pass(doc, ShadingModeSetting());
  for (std::int32_t e : selected) pass.Erase(e);

  // Symbols the factor would distort become their simple entities, selected.
  const bool symbolSelected = std::any_of(selected.begin(), selected.end(),
                                          [&](std::int32_t e) { return doc.GetEntityType(e) == kEntSymbol; });
  if (symbolSelected) {
    const std::int32_t before = doc.GetEntityCount();
    const int flags = kExplodeSelectedOnly | kExplodeMarkSources | (uniform ? kExplodeFrameSymbolsOnly : 0);
    ExplodeDocumentEntities(doc, kSymbolFilter, flags, commandId, ActiveViewOf(doc));
    for (std::int32_t e = before; e < doc.GetEntityCount(); ++e) doc.OrEntityFlags(e, kMarkSelected);
    if (!doc.DeleteMarkedEntities(kMarkWork, 1)) return 0;
    doc.RebuildSelectionList();
    selected = SelectedEntities(doc);
  }

  bool circleReplaced = false;
  for (std::int32_t e : selected) {
    const unsigned type = doc.GetEntityType(e);
    if (type == kEntGridHeader) continue;
    std::int32_t moved = e;
    if (type == kEntCircleArc && !uniform) {
      const std::int32_t ellipse = ConvertCircleToEllipse(e);
      if (ellipse == kEllipseAddFailed) return 0;
      if (ellipse == kNoEllipseForm) continue;
      doc.OrEntityFlags(e, kMarkWork);
      circleReplaced = true;
      moved = ellipse;
    }
    const std::int32_t first = doc.GetEntityFirstPoint(moved);
    const std::int32_t total = doc.GetEntityPointCount(moved);
    if (first < 0 || total <= 0) continue;
    if (total > work.capacity()) {
      // A long polyline: its points in pieces (nothing of it is repaired).
      for (std::int32_t done = 0; done < total;) {
        std::int32_t n = std::min(total - done, work.capacity());
        doc.GetPoints(work.data(), n, first + done);
        TransformEntity(-1, work.data(), n, m);
        if (!doc.PutPoints(work.data(), n, first + done, 1)) return 0;
        done += n;
      }
    } else {
      std::int32_t n = total;
      doc.GetPoints(work.data(), n, first);
      double storedW[kRepairedPoints];
      const int kept = std::min<std::int32_t>(n, kRepairedPoints);
      for (int i = 0; i < kept; ++i) storedW[i] = work[i].w;
      TransformEntity(moved, work.data(), n, m);
      for (int i = 0; i < kept; ++i) work[i].w = storedW[i];
      if (!doc.PutPoints(work.data(), n, first, 1)) return 0;
    }
    if (!doc.UpdateEntityExtents(moved, 1)) return 0;
  }
  // The ellipses keep the group and solid of the circles they replace, so
  // no ids are given anew here.
  if (circleReplaced) {
    if (!doc.DeleteMarkedEntities(kMarkWork, 1)) return 0;
    doc.RebuildSelectionList();
  }

  std::int32_t three = 3;
  TransformEntity(-1, m_handles.points, three, m);
  for (std::int32_t e : SelectedEntities(doc)) pass.Draw(e);
  pass.Finish();
  doc.DrawSelectionHandles(1);
  return 1;
}

// ---- Circle to ellipse ------------------------------------------------------------------------

std::int32_t CHALVCmdExec::ConvertCircleToEllipse(std::int32_t entity) {
  CHALVDoc& doc = *m_pDocument;
  PointWorkBuffer work(PointWorkBuffer::Fill::kUnfilled);
  if (!work.IsValid()) return kEllipseAddFailed;
  EntityRecord circle{};
  doc.GetEntityRecord(entity, circle);
  if (circle.entityType != kEntCircleArc) return kNoEllipseForm;
  PointRecord definition[4]{};
  std::int32_t count = 0;
  doc.GetEntityPoints(entity, definition, count, 4);
  if (count < 2) return kNoEllipseForm;
  if (count == 2) definition[2] = definition[1];
  const PointRecord centre = definition[0];
  const bool full = definition[1].x == definition[2].x && definition[1].y == definition[2].y;

  // The circle's own plane, from its centre and two points of its expansion
  // (a quarter and a half of the way round a full circle; of an arc, the
  // same fractions of its sweep).
  std::copy(definition, definition + count, work.data());
  int expanded = count;
  ExpandArc(work.data(), expanded, kArcCheckStepsPerPi);
  if (expanded < 3) return kNoEllipseForm;
  const int quarter = full ? kQuarterOfFullCircle : (expanded - 1) / 4;
  const int half = full ? kHalfOfFullCircle : (expanded - 1) / 2;
  if (half >= expanded || quarter == half || quarter == 0) return kNoEllipseForm;
  const PointRecord arcStart = work[0];
  const PointRecord arcNext = work[1];
  const PointRecord trio[3] = {centre, work[quarter], work[half]};
  PlaneRotation plane{};
  if (!PolygonPlaneRotation(trio, 3, &plane, 1)) return kNoEllipseForm;
  const double radius = FrameDistance(centre, definition[1]);
  if (!(radius > 0.0)) return kNoEllipseForm;
  // The centre plus the radius along the plane's x and y directions.
  auto along = [&](double x, double y) {
    double v[3] = {x * radius, y * radius, 0.0};
    RotateXYZFromPlane(&v[0], &v[1], &v[2], plane);
    PointRecord p = centre;
    p.x += v[0];
    p.y += v[1];
    p.z += v[2];
    return p;
  };
  const PointRecord axisX = along(1.0, 0.0);
  const PointRecord axisY = along(0.0, 1.0);

  PointRecord p[kEllipseDefinitionPoints]{};
  unsigned type = kEntEllipse;
  if (full) {
    p[0] = centre;
    p[1] = axisX;
    p[2] = axisY;
    std::copy(p, p + 3, work.data());
    int n = 3;
    if (!DefineEllipse(kCmdEllipse, work.data(), n)) return kNoEllipseForm;
    count = n;
    std::copy(work.data(), work.data() + count, p);
  } else {
    // Centre, the arc's ends, then the axis points twice over (as the
    // definition of an entered elliptical arc holds them).
    type = kEntEllipseArc;
    p[0] = centre;
    p[1] = definition[1];
    p[2] = definition[2];
    p[3] = p[5] = axisX;
    p[4] = p[6] = axisY;
    count = kEllipseDefinitionPoints;
    // The same way round as the arc.
    PointRecord start{}, next{};
    if (FirstStep(kEntEllipseArc, p, count, work.data(), start, next) && Dot(start, next, arcStart, arcNext) < 0.0)
      std::swap(p[1], p[2]);
  }
  for (int i = 0; i < count; ++i) {
    p[i].w = 0.0;
    p[i].flag = 0;
  }
  std::copy(p, p + count, work.data());
  if (!doc.AddEntity(type, work.data(), count, std::string(), 0)) return kEllipseAddFailed;
  const std::int32_t added = doc.GetEntityCount() - 1;
  EntityRecord r{};
  doc.GetEntityRecord(added, r);
  r.color = circle.color;
  r.lineThickness = circle.lineThickness;
  r.lineScale = circle.lineScale;
  r.group = circle.group;
  r.solid = circle.solid;
  r.layer = circle.layer;
  r.lineType = circle.lineType;
  r.mark = circle.mark;
  r.undoMark = circle.undoMark;
  r.prevUndoMark = circle.prevUndoMark;
  doc.PutEntityRecord(added, r);
  return added;
}
