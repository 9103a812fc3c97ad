// The copies of the selection: Selection Duplicate (moved copies), the
// copies placed by one point or by the handle frame, and Selection Mirror
// (mirrored copies, the sources kept or removed).

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "commands/edit/editredraw.h"
#include "commands/edit/mappedcopies.h"
#include "commands/edit/selectedentities.h"
#include "core/entitytypes.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "core/vecmath.h"
#include "view/pointframes.h"

namespace {

constexpr std::uint16_t kCmdSelectionDuplicate = 10167;
constexpr std::uint16_t kCmdSelectionMirror = 10194;

// Mirror modes of the Mirror box.
constexpr int kMirrorAboutPerpendicularPlane = 3;
constexpr int kMirrorCustom = 4;
constexpr int kLastAxisMode = 2;
// Two points of the 2-D mirror axis closer than this give no axis.
constexpr double kAxisMinimumLength = 1e-5;
// A text arc's line-type byte when it runs reversed ('d').
constexpr int kTextArcReversed = 100;

// The Mirror box's settings as the command reads them.
struct MirrorSettings {
  int mode = 0;
  bool keepSource = true;
  bool mirrorText = false;
};

MirrorSettings ReadMirrorSettings() {
  MirrorSettings s;
  if (const CHALVApp* app = HalvApp()) {
    s.mode = std::clamp(app->m_inputSettings.mirrorAxis, 0, kMirrorCustom);
    s.keepSource = app->m_bMirrorMakeCopy;
    s.mirrorText = app->m_nMirrorText != 0;
  }
  return s;
}

// The reflection in the plane through the point whose rotation is plane:
// the z the rotation gives is negated, the rest turned back. Negating z
// before a rotation equals the rotation with both angles negated followed
// by the negation, so the reflection fits the transform's mapping (negate,
// turn to the source plane, turn from the target plane).
CHALVCmdExec::MappingParameters ReflectionMapping(const PointRecord& point, const PlaneRotation& plane) {
  CHALVCmdExec::MappingParameters m;
  m.sourceOrigin = point;
  m.targetOrigin = point;
  m.mirrorAxis = 2;
  m.sourcePlane = PlaneRotation{plane.cosA, -plane.sinA, plane.cosB, -plane.sinB};
  m.targetPlane = plane;
  return m;
}

}  // namespace

// ---- The completion of the copying commands --------------------------------------------------

int CHALVCmdExec::Mirror(std::uint16_t commandId, PointRecord* points, std::int32_t count) {
  if (count < 1) return 0;
  if (commandId == kCmdSelectionMirror) return MirrorSelection(commandId, points, std::min<std::int32_t>(count, 3));
  if (commandId == kCmdSelectionDuplicate && count >= 2) return DuplicateSelection(points[0], points[1]);
  if (count == 1 || m_handles.count <= 1) return DuplicateSelection(m_handles.points[0], points[0]);
  // As the move by handles: the entered points reduced against the frame.
  PointRecord target[3] = {points[0], points[1], count > 2 ? points[2] : points[1]};
  int n = std::min<std::int32_t>(count, 3);
  ReduceAgainstHandleFrame(m_handles.points, m_handles.count, target, n);
  if (n <= 1) return DuplicateSelection(m_handles.points[0], target[0]);
  return MirrorSelection(commandId, target, n);
}

int CHALVCmdExec::DuplicateSelection(const PointRecord& from, const PointRecord& to) {
  CHALVDoc& doc = *m_pDocument;
  PointWorkBuffer work(PointWorkBuffer::Fill::kUnfilled);
  if (!work.IsValid()) return 0;
  const double dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
  const auto offset = [&](std::int32_t, PointRecord* p, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
      p[i].x += dx;
      p[i].y += dy;
      p[i].z += dz;
    }
  };
  return AddMappedCopies(doc, SelectedEntities(doc), work, offset, nullptr) ? 1 : 0;
}

int CHALVCmdExec::BuildAxisMirrorMatrix(const PointRecord* two, double* matrix) {
  const double dx = two[1].x - two[0].x, dy = two[1].y - two[0].y, dz = two[1].z - two[0].z;
  if (std::sqrt(dx * dx + dy * dy + dz * dz) < kAxisMinimumLength) return 0;
  // To the origin, the line turned about Z and then about Y onto the X
  // axis, the Y row negated, turned back and moved back.
  const double aboutY = std::atan2(dz, std::hypot(dx, dy));
  const double aboutZ = -std::atan2(dy, dx);
  double step[16], m[16];
  IdentityMatrix4(m);
  const auto then = [&](const double* next) { PreMultiplyMatrix4(m, next); };
  TranslationMatrix4(Vector3{-two[0].x, -two[0].y, -two[0].z}, step);
  then(step);
  RotationZMatrix4(aboutZ, step);
  then(step);
  RotationYMatrix4(aboutY, step);
  then(step);
  IdentityMatrix4(step);
  step[5] = -1.0;
  then(step);
  RotationYMatrix4(-aboutY, step);
  then(step);
  RotationZMatrix4(-aboutZ, step);
  then(step);
  TranslationMatrix4(Vector3{two[0].x, two[0].y, two[0].z}, step);
  then(step);
  std::copy(m, m + 16, matrix);
  return 1;
}

int CHALVCmdExec::MirrorSelection(std::uint16_t commandId, PointRecord* target, std::int32_t count) {
  CHALVDoc& doc = *m_pDocument;
  if (count < 1) return 0;
  const bool mirrorCommand = commandId == kCmdSelectionMirror;
  const MirrorSettings settings = ReadMirrorSettings();

  // The mapping first: a mirror that finds no plane or axis changes nothing.
  MappingParameters m;
  if (mirrorCommand && settings.mode == kMirrorAboutPerpendicularPlane) {
    // At right angles to the line from the entered point to the first
    // handle point, half way: the handle point lands on the entered point.
    const PointRecord& from = target[0];
    const PointRecord& to = m_handles.points[0];
    if (FramePointsCoincide(from, to, kAxisMinimumLength)) return 0;
    PlaneRotation plane{};
    PlaneRotationFromPoints(from, to, &plane, 0);
    PointRecord middle = from;
    middle.x = (from.x + to.x) / 2.0;
    middle.y = (from.y + to.y) / 2.0;
    middle.z = (from.z + to.z) / 2.0;
    m = ReflectionMapping(middle, plane);
  } else if (mirrorCommand && settings.mode == kMirrorCustom) {
    PlaneRotation plane{};
    if (doc.m_n2DDrawing != 0) {
      if (count < 2) return 0;
      double axisMirror[16];
      if (!BuildAxisMirrorMatrix(target, axisMirror)) return 0;
      // The same reflection as the matrix: in the upright plane through the axis.
      const double ax = target[1].x - target[0].x, ay = target[1].y - target[0].y;
      const double length = std::hypot(ax, ay);
      if (length < kAxisMinimumLength) return 0;  // an axis along z only
      PlaneRotationFromNormal(-ay / length, ax / length, 0.0, &plane, 0);
    } else if (count < 3 || !PolygonPlaneRotation(target, count, &plane, 0)) {
      return 0;
    }
    m = ReflectionMapping(target[0], plane);
  } else {
    m = HandleFrameMapping(target, count);
    if (mirrorCommand) {
      std::fill(std::begin(m.factor), std::end(m.factor), 1.0);
      m.mirrorAxis = std::min(settings.mode, kLastAxisMode);
    }
  }
  m.mirrorText = settings.mirrorText;

  PointWorkBuffer work(PointWorkBuffer::Fill::kUnfilled);
  PointWorkBuffer scratch(PointWorkBuffer::Fill::kUnfilled);
  if (!work.IsValid() || !scratch.IsValid()) return 0;
  m.scratch = scratch.data();

  const std::vector<std::int32_t> sources = SelectedEntities(doc);
  const bool removeSources = mirrorCommand && !settings.keepSource;
  EditRedrawPass pass(doc, ShadingModeSetting());
  if (removeSources) {
    doc.ClearSelection(kMarkSkipDraw);
    doc.DrawSelectionHandles(2);
    for (std::int32_t e : sources) {
      doc.SetEntityFlags(e, kMarkSkipDraw);
      pass.Erase(e);
    }
  }
  const bool flipTextArcs = mirrorCommand && settings.mirrorText;
  const auto mapped = [&](std::int32_t e, PointRecord* p, std::int32_t n) { TransformEntity(e, p, n, m); };
  std::vector<std::int32_t> copies;
  if (!AddMappedCopies(doc, sources, work, mapped, &copies)) return 0;
  if (flipTextArcs) {
    for (std::int32_t c : copies)
      if (doc.GetEntityType(c) == kEntTextArc)
        doc.SetEntityLineType(c, doc.GetEntityLineType(c) == kTextArcReversed ? 0 : kTextArcReversed);
  }
  if (removeSources) {
    for (std::int32_t c : copies) pass.Draw(c);
    pass.Finish();
    if (!doc.DeleteMarkedEntities(kMarkSkipDraw, 1)) return 0;
    doc.SetHandlePoints(nullptr, 0);
    doc.RebuildSelectionList();
  }
  return 1;
}
