// Sweep: every selected line-like entity and plane turned about an axis in
// equal steps (and raised along it for a helix), stored as grids; a swept
// plane becomes a solid with an end plane.

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "core/arcdefs.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "view/halvview.h"
#include "view/pick.h"

namespace {

// SweepAxisSetting returns one of these numbers; Sweep returns 0 for a value outside them.
enum SweepAxis : std::int32_t { kAxisX = 0, kAxisY = 1, kAxisZ = 2, kAxisTwoPoints = 3, kAxisLine = 4 };

constexpr double kAxisLength = 10.0;
constexpr double kPickAperture = 20.0;
// A span this near a full turn without a rise closes on itself.
constexpr double kClosedSpanTolerance = 0.0001;
// About 6.2831854. The tolerance above lets a span worked out from degrees differ slightly and
// still count as closed.
constexpr double kFullTurnForClosing = 2.0 * 3.1415927;
// The most rows one grid holds.
constexpr std::int32_t kMostGridRows = 5000;

std::int32_t SweepAxisSetting() {
  const CHALVApp* app = HalvApp();
  return app ? app->m_inputSettings.sweepAxis : CommandInputSettings{}.sweepAxis;
}

}  // namespace

// Decides which selected entities SweepWorker turns; other types are passed over without failing
// the sweep.
bool IsProfileType(unsigned type) {
  switch (type) {
    case kEntVector:
    case kEntEllipse:
    case kEntCurve:
    case kEntEllipseArc:
    case kEntBezier:
    case kEntBezierCurve:
    case kEntCircleArc:
    case kEntPlane: return true;
    default: return false;
  }
}

// Reduces the axis setting to two points and passes them on. SweepSelection and SweepWorker read
// the setting again, so it must not change in between.
int CHALVCmdSave::Sweep(PointRecord* points, std::int32_t count) {
  if (count < 1) return 0;
  CHALVDoc& doc = *m_pDocument;
  const std::int32_t axisKind = SweepAxisSetting();
  PointRecord start = points[0];
  PointRecord end = points[0];
  switch (axisKind) {
    case kAxisX: end.x += kAxisLength; break;
    case kAxisY: end.y += kAxisLength; break;
    case kAxisZ: end.z += kAxisLength; break;
    case kAxisTwoPoints:
      // Equal points give no direction, so they fall back to the Y direction, as a single point
      // does.
      if (count > 1 && !SamePointXYZ(points[0], points[1]))
        end = points[1];
      else
        end.y += kAxisLength;
      break;
    case kAxisLine: {
      if (!m_pView) return 0;
      PointRecord picked[3] = {points[0], points[0], points[0]};
      std::int32_t entity = -1;
      std::int32_t segment = -1;
      if (!PickEntity({*m_pView, picked, &entity, &segment, nullptr, kPickWithEnds, kPickAperture, nullptr, -1}) ||
          entity < 0)
        return 0;
      start = picked[0];
      end = picked[1];
      // On the segment's first point the axis runs to its other end.
      if (SamePointXYZ(start, end)) end = picked[2];
      // A segment without length gives no axis.
      if (SamePointXYZ(start, end)) return 0;
      break;
    }
    default: return 0;
  }
  // SweepWorker takes the axis from entries 2 and 3; the first two only fill the places before
  // them.
  PointRecord four[4] = {doc.Handles().points[0], doc.Handles().points[0], start, end};
  return SweepSelection(four, 4);
}

int CHALVCmdSave::SweepSelection(PointRecord* points, std::int32_t count) {
  const CHALVApp* app = HalvApp();
  const CommandOptionValues defaults;
  const CommandOptionValues& o = app ? app->m_cmdOptions : defaults;
  const std::int32_t axisKind = SweepAxisSetting();
  double offset = app ? static_cast<double>(app->m_staged.sweepOffset) : 0.0;
  const bool rightHanded = app && app->m_nCoordSystem == 1;
  // About X and Y the rise changes sign in either coordinate system, about Z only in the
  // right-handed one. A rise of 50 about X becomes -50.
  if (axisKind == kAxisX || axisKind == kAxisY || (axisKind == kAxisZ && rightHanded)) offset = -offset;
  // Degrees to radians: 90 gives half of kHalfTurn.
  const double span = static_cast<double>(o.sweepAngle) * kHalfTurn / 180.0;
  return SweepWorker(points, count, o.sweepSegments, span, offset) != 0 ? 1 : 0;
}

int CHALVCmdSave::SweepWorker(PointRecord* points, std::int32_t count, std::int32_t copies, double span,
                              double offset) {
  // Needs the four-point layout built by Sweep. A selection without profiles still returns 1.
  if (count < 4 || copies < 1) return 0;
  CHALVDoc& doc = *m_pDocument;
  const std::int32_t axisKind = SweepAxisSetting();
  const int orient = axisKind == kAxisTwoPoints || axisKind == kAxisLine ? 0 : 1;
  PlaneRotation rotation{};
  PlaneRotationFromPoints(points[2], points[3], &rotation, orient);
  // From here the axis runs along the local z, so turning changes x and y and the rise changes z.
  RotatePointsToPlane(points, 4, rotation, 1, 0.0);
  const PointRecord axisStart = points[2];
  const double stepAngle = span / copies;
  const double stepRise = offset / copies;

  PointWorkBuffer source(PointWorkBuffer::Fill::kZeroed);
  PointWorkBuffer row(PointWorkBuffer::Fill::kZeroed);
  if (!source.IsValid() || !row.IsValid()) return 0;
  // The offset may arrive as -0.0 after the sign change, which still equals 0.0.
  const bool closed = std::fabs(span - kFullTurnForClosing) <= kClosedSpanTolerance && offset == 0.0;

  // Solid ids taken so far, given back when a later entity fails.
  std::vector<int> solidsTaken;
  const auto fail = [&] {
    for (int id : solidsTaken) doc.FreeSolidId(id, 0);
    return 0;
  };

  // Counted before anything is added, so the new grids and planes are not swept in their turn.
  const std::int32_t entities = doc.GetEntityCount();
  for (std::int32_t e = 0; e < entities; ++e) {
    if (!(doc.GetEntityFlags(e) & kMarkSelected) || !IsProfileType(doc.GetEntityType(e))) continue;
    EntityRecord record{};
    doc.GetEntityRecord(e, record);
    const bool plane = record.entityType == kEntPlane;
    const int solid = plane ? doc.GetFreeSolidId() : 0;
    const std::int32_t firstAdded = doc.GetEntityCount();

    std::int32_t n = 0;
    doc.GetEntityPoints(e, row.data(), n, PointWorkBuffer::kCapacity);
    int expanded = n;
    // A plane goes on with its own points when there is no path to expand; other types are
    // skipped.
    if (!ExpandPathPoints(record.entityType, row.data(), expanded) && !plane) continue;
    n = std::clamp(expanded, 0, PointWorkBuffer::kCapacity);
    if (n < 1) continue;
    std::copy(row.data(), row.data() + n, source.data());
    // The source in the axis frame, once.
    RotatePointsToPlane(source.data(), n, rotation, 1, 0.0);

    // For 12 copies this is 13 rows, the source being the first.
    std::int32_t rowsLeft = copies + 1;  // rows still to add, the first included
    std::int32_t rowsInGrid = 0;
    const auto startGrid = [&] {
      rowsInGrid = 0;
      return Add(kEntGridHeader, row.data(), std::min(rowsLeft, kMostGridRows)) == 1;
    };
    const auto addRow = [&] {
      if (Add(kEntGridRow, row.data(), n) != 1) return false;
      ++rowsInGrid;
      --rowsLeft;
      return true;
    };
    // The first row: the points as they are (still in row).
    if (!startGrid() || !addRow()) return fail();
    for (std::int32_t k = 1; k <= copies; ++k) {
      const double turn = k * stepAngle;
      const double rise = k * stepRise;
      const double c = std::cos(turn);
      const double s = std::sin(turn);
      // Tested before a further row is made, so exactly 5000 rows start no second grid. With 6000
      // copies the first grid takes 5000 of 6001 rows; 1001 remain, and the repeated row makes the
      // second header 1002.
      if (rowsInGrid == kMostGridRows) {
        // The next grid starts with a copy of the last row (still in row),
        // so the two join.
        ++rowsLeft;
        if (!startGrid() || !addRow()) return fail();
      }
      for (std::int32_t i = 0; i < n; ++i) {
        // Rows are computed from the source and not from the row before, so rounding does not
        // build up over the steps.
        const PointRecord& p = source[i];
        const double dx = p.x - axisStart.x;
        const double dy = p.y - axisStart.y;
        PointRecord& out = row[i];
        // Copies the record's other fields before the coordinates are replaced.
        out = p;
        out.x = axisStart.x + dx * c - dy * s;
        out.y = axisStart.y + dx * s + dy * c;
        out.z = p.z + rise;
      }
      // Brings the row back to drawing coordinates, the form in which Add and a following grid's
      // first row need it.
      RotatePointsFromPlane(row.data(), n, rotation, 1, 0.0);
      if (!addRow()) return fail();
    }
    // The row buffer still holds the last position, which becomes the end plane. On a closed sweep
    // that plane would fall on the source.
    if (plane && !closed && Add(kEntPlane, row.data(), n) != 1) return fail();

    // Relies on Add appending: whatever stands from firstAdded on came from this source. For
    // sources other than planes, solid is 0.
    for (std::int32_t added = firstAdded; added < doc.GetEntityCount(); ++added) {
      doc.SetEntityMaterial(added, record.material);
      doc.SetEntityColor(added, record.color);
      doc.SetEntityLayer(added, record.layer);
      doc.SetEntityGroup(added, record.group);
      doc.SetEntitySolid(added, static_cast<std::int16_t>(solid));
    }
    if (solid != 0) {
      // Recorded after the whole entity succeeded, so fail frees the ids of earlier entities and
      // not the current one.
      doc.UseSolidId(solid);
      solidsTaken.push_back(solid);
    }
  }
  return 1;
}
