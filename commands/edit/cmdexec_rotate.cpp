// Selection Rotate: the selection and its handle points turned about an
// axis parallel to X, Y or Z, through two points, along a picked line or
// at right angles to a picked face; in animation mode by entity matrices.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "commands/edit/editredraw.h"
#include "commands/edit/selectedentities.h"
#include "core/curves.h"
#include "core/entitytypes.h"
#include "core/pointbuffer.h"
#include "core/vecmath.h"
#include "view/pick.h"

namespace {

constexpr double kDegreesToRadians = 3.1415926535898 / 180.0;
// The pick of the axis entity: vectors, circles and arcs, planes and grid
// headers, with the ends of the nearest segment and the grid cell it lies on.
constexpr std::int32_t kAxisPickFlags =
    kPickVectors | kPickCircles | kPickPlanes | kPickGridHeaders | kPickWithEnds | kPickGridCells;
constexpr double kAxisPickAperture = 20.0;
constexpr int kArcStepsPerPi = 18;
// Axes and normals no longer than this give no direction.
constexpr double kShortestAxis = 1e-5;
// A turned texture direction whose squared length is below this is not stored.
constexpr double kShortestTextureDirection = 1e-5;
// The arrows whose first three points define an arc.
constexpr std::int8_t kArcArrowLineType = 3;
// The texture kinds that keep a direction, and where it is kept in the
// descriptor: the kind in byte 3, the sign bits (x, y, z) in the low three
// bits of byte 4, |x| and |y| as big-endian 32-bit fractions from byte 5.
constexpr int kTextureKindByte = 3;
constexpr int kTextureSignByte = 4;
constexpr int kTextureXByte = 5;
constexpr int kTextureYByte = 9;
constexpr std::uint8_t kTextureSignBits = 0x07;
constexpr double kTextureFractionScale = 4294967295.0;

using Mode = CHALVCmdExec::RotateMode;

double Length(const PointRecord& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The unit vector of v, or false when v is no longer than kShortestAxis.
bool Normalised(PointRecord& v) {
  const double length = Length(v);
  if (length <= kShortestAxis) return false;
  v.x /= length;
  v.y /= length;
  v.z /= length;
  return true;
}

// One rotate command's turn: about pivot by sine and cosine, in plane (its
// Z direction the axis) or else in the mode's plane.
struct Turn {
  PointRecord pivot{};
  double sine = 0.0;
  double cosine = 1.0;
  const PlaneRotation* plane = nullptr;
  int mode = Mode::kRotateAboutZ;
};

void TurnPoints(PointRecord* points, std::int32_t count, const Turn& t) {
  if (!t.plane) {
    CHALVCmdExec::RotatePoints(points, count, t.pivot, t.sine, t.cosine, t.mode);
    return;
  }
  PointRecord pivot = t.pivot;
  RotatePointToPlane(&pivot, *t.plane);
  for (std::int32_t i = 0; i < count; ++i) {
    PointRecord& p = points[i];
    RotateXYZToPlane(&p.x, &p.y, &p.z, *t.plane);
    const double dx = p.x - pivot.x, dy = p.y - pivot.y;
    p.x = pivot.x + t.cosine * dx - t.sine * dy;
    p.y = pivot.y + t.sine * dx + t.cosine * dy;
    RotateXYZFromPlane(&p.x, &p.y, &p.z, *t.plane);
  }
}

// Whether the entity's first three points define an arc whose ends the
// turn may have to swap (the expanders run the positive way about the
// plane's upward normal, so an arc turned upside down would run backward).
bool HasArcEnds(const EntityRecord& r) {
  switch (r.entityType) {
    case kEntCircleArc:
    case kEntEllipseArc:
    case kEntDimFirst: return r.pointCount >= 3;
    case kEntArrow: return r.lineType == kArcArrowLineType && r.pointCount >= 3;
    default: return false;
  }
}

// The first step of the arc's expansion (false when it has none).
bool FirstArcStep(unsigned type, const PointRecord* definition, int count, PointRecord* scratch, PointRecord& start,
                  PointRecord& next) {
  std::copy(definition, definition + count, scratch);
  int n = count;
  if (type == kEntEllipseArc) {
    if (!ExpandEllipse(static_cast<int>(type), scratch, n, kArcStepsPerPi)) return false;
  } else {
    n = 3;
    ExpandArc(scratch, n, kArcStepsPerPi);
  }
  if (n < 2) return false;
  start = scratch[0];
  next = scratch[1];
  return true;
}

double StepDot(const PointRecord& a0, const PointRecord& a1, const PointRecord& b0, const PointRecord& b1) {
  return (a1.x - a0.x) * (b1.x - b0.x) + (a1.y - a0.y) * (b1.y - b0.y) + (a1.z - a0.z) * (b1.z - b0.z);
}

std::uint32_t ReadBigEndian32(const std::uint8_t* b) {
  return (static_cast<std::uint32_t>(b[0]) << 24) | (static_cast<std::uint32_t>(b[1]) << 16) |
         (static_cast<std::uint32_t>(b[2]) << 8) | static_cast<std::uint32_t>(b[3]);
}

void WriteBigEndian32(std::uint8_t* b, std::uint32_t v) {
  b[0] = static_cast<std::uint8_t>(v >> 24);
  b[1] = static_cast<std::uint8_t>(v >> 16);
  b[2] = static_cast<std::uint8_t>(v >> 8);
  b[3] = static_cast<std::uint8_t>(v);
}

bool KeepsTextureDirection(const EntityRecord& r) {
  if (!IsSurfaceEntityType(r.entityType) || r.texture.bytes[0] == 0) return false;
  const std::uint8_t kind = r.texture.bytes[kTextureKindByte];
  return kind == 0 || (kind >= 32 && kind <= 37) || kind == 48;
}

std::uint32_t Fraction(double magnitude) {
  const double scaled = std::clamp(magnitude, 0.0, 1.0) * kTextureFractionScale;
  return static_cast<std::uint32_t>(std::llround(scaled));
}

// The texture direction turned like the points; false when the turned
// direction is too short to store (the descriptor then stays).
bool TurnTextureDirection(TextureDescriptor& texture, const Turn& turn) {
  std::uint8_t* b = texture.bytes;
  const std::uint8_t signs = b[kTextureSignByte];
  double x = ReadBigEndian32(b + kTextureXByte) / kTextureFractionScale;
  double y = ReadBigEndian32(b + kTextureYByte) / kTextureFractionScale;
  double z = std::sqrt(std::max(0.0, 1.0 - x * x - y * y));
  if (signs & 0x01) x = -x;
  if (signs & 0x02) y = -y;
  if (signs & 0x04) z = -z;
  // The origin and the direction point both turned; their difference.
  PointRecord ends[2] = {turn.pivot, turn.pivot};
  ends[1].x += x;
  ends[1].y += y;
  ends[1].z += z;
  TurnPoints(ends, 2, turn);
  PointRecord d{ends[1].x - ends[0].x, ends[1].y - ends[0].y, ends[1].z - ends[0].z, 0.0, 0};
  const double squared = d.x * d.x + d.y * d.y + d.z * d.z;
  if (squared < kShortestTextureDirection) return false;
  const double length = std::sqrt(squared);
  d.x /= length;
  d.y /= length;
  d.z /= length;
  WriteBigEndian32(b + kTextureXByte, Fraction(std::fabs(d.x)));
  WriteBigEndian32(b + kTextureYByte, Fraction(std::fabs(d.y)));
  std::uint8_t newSigns = 0;
  if (d.x < 0.0) newSigns |= 0x01;
  if (d.y < 0.0) newSigns |= 0x02;
  if (d.z < 0.0) newSigns |= 0x04;
  b[kTextureSignByte] = static_cast<std::uint8_t>((signs & ~kTextureSignBits) | newSigns);
  return true;
}

// Turns the entity's points (in pieces of the work block when it has more)
// with the arc repair, its texture direction, and writes it back with new
// extents. 0 when a write fails.
int TurnEntity(CHALVDoc& doc, std::int32_t entity, const Turn& turn, PointWorkBuffer& work, PointWorkBuffer& scratch) {
  EntityRecord r{};
  doc.GetEntityRecord(entity, r);
  const std::int32_t first = r.firstPoint;
  const std::int32_t total = r.pointCount;
  // A grid header's count is its rows': its points are theirs, only its
  // texture direction turns with it.
  if (r.entityType != kEntGridHeader && first >= 0 && total > 0) {
    if (total > work.capacity()) {
      for (std::int32_t done = 0; done < total;) {
        const std::int32_t n = std::min(total - done, work.capacity());
        doc.GetPoints(work.data(), n, first + done);
        TurnPoints(work.data(), n, turn);
        if (!doc.PutPoints(work.data(), n, first + done, 1)) return 0;
        done += n;
      }
    } else {
      doc.GetPoints(work.data(), total, first);
      PointRecord before[2]{};
      const bool arc = HasArcEnds(r) && FirstArcStep(r.entityType, work.data(), total, scratch.data(), before[0], before[1]);
      if (arc) TurnPoints(before, 2, turn);
      TurnPoints(work.data(), total, turn);
      PointRecord after[2]{};
      if (arc && FirstArcStep(r.entityType, work.data(), total, scratch.data(), after[0], after[1]) &&
          StepDot(after[0], after[1], before[0], before[1]) < 0.0)
        std::swap(work[1], work[2]);
      if (!doc.PutPoints(work.data(), total, first, 1)) return 0;
    }
    if (!doc.UpdateEntityExtents(entity, 1)) return 0;
  }
  if (KeepsTextureDirection(r)) {
    EntityRecord turned{};
    doc.GetEntityRecord(entity, turned);
    if (TurnTextureDirection(turned.texture, turn) && !doc.PutEntityRecord(entity, turned)) return 0;
  }
  return 1;
}

// The entity matrix that moves the entity (a grid row's header's) in
// animation mode; false when it has none.
bool AnimatedMatrixOf(CHALVDoc& doc, std::int32_t entity, double* matrix) {
  std::int32_t owner = entity;
  while (owner > 0 && doc.GetEntityType(owner) == kEntGridRow) --owner;
  if (doc.m_entityMatrices.Count() == 0) return false;
  const std::int32_t slot = doc.m_entityMatrices.Find(owner);
  if (slot < 0) return false;
  doc.m_entityMatrices.MatrixAt(slot, matrix);
  return true;
}

// The outline of the grid cell the pick lay on: entity the row, column the
// cell's first column (a pick on the last row names the row before it).
std::int32_t GridCellFace(const CHALVDoc& doc, std::int32_t entity, std::int32_t column, PointRecord* face) {
  std::int32_t row = entity;
  if (doc.GetEntityType(row) == kEntGridHeader) row += 1;
  if (row + 1 >= doc.GetEntityCount() || doc.GetEntityType(row + 1) != kEntGridRow) row -= 1;
  if (row < 0 || doc.GetEntityType(row) != kEntGridRow || doc.GetEntityType(row + 1) != kEntGridRow) return 0;
  const std::int32_t perRow = std::min(doc.GetEntityPointCount(row), doc.GetEntityPointCount(row + 1));
  if (perRow < 2) return 0;
  const int cell = static_cast<int>(std::clamp<std::int32_t>(column, 0, perRow - 2));
  std::int32_t n = 0;
  doc.GetGridCellPolygon(face, n, row, cell);
  return n;
}

}  // namespace

// ---- Points ------------------------------------------------------------------------------

void CHALVCmdExec::RotatePoints(PointRecord* points, std::int32_t count, const PointRecord& pivot, double s,
                                double c, int mode) {
  for (std::int32_t i = 0; i < count; ++i) {
    PointRecord& p = points[i];
    const double dx = p.x - pivot.x, dy = p.y - pivot.y, dz = p.z - pivot.z;
    switch (mode) {
      case kRotateAboutX:
        p.y = pivot.y + s * dz + c * dy;
        p.z = pivot.z + c * dz - s * dy;
        break;
      case kRotateAboutY:
        p.x = pivot.x + c * dx - s * dz;
        p.z = pivot.z + s * dx + c * dz;
        break;
      default:
        p.x = pivot.x + c * dx - s * dy;
        p.y = pivot.y + s * dx + c * dy;
        break;
    }
  }
}

int CHALVCmdExec::RotateEntity(std::int32_t entity, const PointRecord& pivot, double sine, double cosine,
                               const PlaneRotation* plane, int mode) {
  PointWorkBuffer work(PointWorkBuffer::Fill::kUnfilled);
  PointWorkBuffer scratch(PointWorkBuffer::Fill::kUnfilled);
  if (!work.IsValid() || !scratch.IsValid()) return 0;
  Turn turn;
  turn.pivot = pivot;
  turn.sine = sine;
  turn.cosine = cosine;
  turn.plane = plane;
  turn.mode = mode;
  return TurnEntity(*m_pDocument, entity, turn, work, scratch);
}

// ---- The axis ---------------------------------------------------------------------------------

namespace {

using AxisResult = CHALVCmdExec::RotationAxisResult;

// The axis of the modes that pick, from the entity under at: About a Line
// the picked segment (a circle's centre and normal), On a Plane the normal
// of the picked face (a grid's picked cell, a circle's expansion, else the
// entity's points). The through point is on the axis.
AxisResult PickedAxis(CHALVDoc& doc, int mode, const PointRecord& at, bool animated, PointRecord& through,
                      PointRecord& direction, std::int32_t& picked) {
  CHALVView* view = ActiveViewOf(doc);
  if (!view) return CHALVCmdExec::kNoRotationAxis;
  PointRecord found[3] = {at, at, at};
  std::int32_t entity = -1;
  std::int32_t index = 0;
  std::int32_t part = 0;
  const PickRequest request{*view, found, &entity, &index, &part, kAxisPickFlags, kAxisPickAperture, nullptr, -1};
  if (!PickEntity(request) || entity < 0) return CHALVCmdExec::kNoRotationAxis;
  picked = entity;
  PointWorkBuffer work(PointWorkBuffer::Fill::kUnfilled);
  if (!work.IsValid()) return CHALVCmdExec::kNoRotationAxis;
  double matrix[16];
  const bool moved = animated && AnimatedMatrixOf(doc, entity, matrix);
  const unsigned type = doc.GetEntityType(entity);

  if (mode == CHALVCmdExec::kRotateAboutLine && type != kEntCircleArc) {
    PointRecord ends[2] = {found[1], found[2]};
    if (ends[0].x == ends[1].x && ends[0].y == ends[1].y && ends[0].z == ends[1].z)
      return CHALVCmdExec::kNoRotationAxis;
    if (moved) TransformPoints(matrix, ends, ends, 2);
    through = ends[0];
    direction = PointRecord{ends[1].x - ends[0].x, ends[1].y - ends[0].y, ends[1].z - ends[0].z, 0.0, 0};
  } else {
    std::int32_t n = 0;
    if (type == kEntGridRow || type == kEntGridHeader) {
      n = GridCellFace(doc, entity, index, work.data());
    } else {
      // The work block holds the face (an arc's expansion is far smaller).
      if (doc.GetEntityPointCount(entity) > work.capacity()) return CHALVCmdExec::kNoRotationAxis;
      doc.GetEntityPoints(entity, work.data(), n, work.capacity());
      if (type == kEntCircleArc) {
        int expanded = std::min<std::int32_t>(n, 3);
        ExpandArc(work.data(), expanded, kArcStepsPerPi);
        n = expanded;
      }
    }
    if (n < 2) return CHALVCmdExec::kNoRotationAxis;
    if (moved) TransformPoints(matrix, work.data(), work.data(), n);
    double nx = 0.0, ny = 0.0, nz = 0.0;
    if (!PolygonNormal(work.data(), n, &nx, &ny, &nz, 1)) return CHALVCmdExec::kNoRotationAxis;
    through = work[0];
    if (type == kEntCircleArc) {
      // A circle's axis runs through its centre.
      std::int32_t one = 0;
      doc.GetEntityPoints(entity, &through, one, 1);
      if (moved) TransformPoints(matrix, &through, &through, 1);
    }
    direction = PointRecord{nx, ny, nz, 0.0, 0};
  }
  through.w = 0.0;
  return CHALVCmdExec::kRotationAxisFound;
}

}  // namespace

CHALVCmdExec::RotationAxisResult CHALVCmdExec::FindRotationAxis(int mode, const PointRecord* points,
                                                                 std::int32_t count, bool animated,
                                                                 RotationAxis& out) {
  const CHALVApp* app = HalvApp();
  const bool aboutHandle = (app && app->m_cmdOptions.rotateSwitch != 0) || animated;
  const PointRecord handle = m_handles.points[0];
  RotationAxis axis;
  axis.pivot = handle;
  switch (mode) {
    case kRotateAboutX:
    case kRotateAboutY:
    case kRotateAboutZ:
      if (count >= 1 && !aboutHandle) axis.pivot = points[0];
      axis.direction.x = mode == kRotateAboutX ? 1.0 : 0.0;
      axis.direction.y = mode == kRotateAboutY ? 1.0 : 0.0;
      axis.direction.z = mode == kRotateAboutZ ? 1.0 : 0.0;
      out = axis;
      return kRotationAxisFound;
    case kRotateAbout2Points:
      if (count < 2) return kNoRotationAxis;
      axis.direction = PointRecord{points[1].x - points[0].x, points[1].y - points[0].y, points[1].z - points[0].z,
                                   0.0, 0};
      if (!aboutHandle) axis.pivot = points[0];
      break;
    case kRotateAboutLine:
    case kRotateOnPlane: {
      if (count < 1) return kNoRotationAxis;
      PointRecord through{};
      const AxisResult picked =
          PickedAxis(*m_pDocument, mode, points[0], animated, through, axis.direction, axis.entity);
      if (picked != kRotationAxisFound) return picked;
      if (mode == kRotateAboutLine) {
        if (!aboutHandle) axis.pivot = through;
      } else if (!aboutHandle && count >= 2) {
        axis.pivot = points[1];
      }
      break;
    }
    default: return kNoRotationAxis;
  }
  if (!Normalised(axis.direction)) return kRotationAxisTooShort;
  axis.inPlane = true;
  PlaneRotationFromNormal(axis.direction.x, axis.direction.y, axis.direction.z, &axis.plane, 0);
  out = axis;
  return kRotationAxisFound;
}

// ---- The command ------------------------------------------------------------------------------

int CHALVCmdExec::RotateSelection(PointRecord* points, std::int32_t count) {
  CHALVDoc& doc = *m_pDocument;
  const CHALVApp* app = HalvApp();
  if (!app) return 0;
  const int mode = app->m_inputSettings.rotationAxis;
  const double angle = static_cast<double>(app->m_cmdOptions.rotateAngle) * kDegreesToRadians;
  const bool animation = doc.m_bAnimationMode;

  RotationAxis axis;
  const RotationAxisResult found = FindRotationAxis(mode, points, count, animation, axis);
  // A vanishing axis turns nothing; only the animation takes that as done.
  if (found == kRotationAxisTooShort) return animation ? 1 : 0;
  if (found != kRotationAxisFound) return 0;
  if (animation) {
    const PointRecord unit[2] = {PointRecord{0.0, 0.0, 0.0, 0.0, 0}, axis.direction};
    return AnimateScaleOrRotate(unit, angle, 1);
  }

  PointWorkBuffer work(PointWorkBuffer::Fill::kUnfilled);
  PointWorkBuffer scratch(PointWorkBuffer::Fill::kUnfilled);
  if (!work.IsValid() || !scratch.IsValid()) return 0;
  Turn turn;
  turn.pivot = axis.pivot;
  turn.sine = std::sin(angle);
  turn.cosine = std::cos(angle);
  turn.plane = axis.inPlane ? &axis.plane : nullptr;
  turn.mode = mode;
  const float degrees = app->m_cmdOptions.rotateAngle;
  const bool turnTextAngles = doc.m_n2DDrawing != 0 && !axis.inPlane;

  const std::vector<std::int32_t> selected = SelectedEntities(doc);
  doc.DrawSelectionHandles(2);
  EditRedrawPass pass(doc, ShadingModeSetting());
  for (std::int32_t e : selected) pass.Erase(e);
  for (std::int32_t e : selected) {
    if (!TurnEntity(doc, e, turn, work, scratch)) return 0;
    if (turnTextAngles && doc.GetEntityType(e) == kEntText2D) {
      EntityRecord r{};
      doc.GetEntityRecord(e, r);
      r.lineScale += degrees;
      if (!doc.PutEntityRecord(e, r)) return 0;
    }
  }
  TurnPoints(m_handles.points, 3, turn);
  for (std::int32_t e : selected) pass.Draw(e);
  pass.Finish();
  doc.DrawSelectionHandles(1);
  return 1;
}
