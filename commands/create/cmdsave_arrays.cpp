// Circular Array and Array: copies of the selection revolved about an axis,
// in a row, a grid or a block, or spaced evenly along a picked curve.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "commands/edit/mappedcopies.h"
#include "commands/edit/selectedentities.h"
#include "core/arrayplacement.h"
#include "core/curves.h"
#include "core/entitytypes.h"
#include "core/pointbuffer.h"
#include "core/vecmath.h"
#include "document/completionbuilders.h"
#include "document/halvdoc.h"
#include "frame/curvework.h"
#include "view/halvview.h"
#include "view/pick.h"
#include "view/pointframes.h"

namespace {

constexpr double kPickAperture = 20.0;
// The path of Along a Curve: editable lines, curves, Beziers, ellipses,
// elliptical arcs and circles.
constexpr std::int32_t kPathPickFlags = kPickEditableOnly | kPickTypeLetters;
constexpr const char* kPathTypes = kLinePathTypes;
// The arc check in RevolveEntityPoints expands an arc before and after its move and compares the
// second points, so both expansions have to use this same step count.
constexpr int kStepsPerHalfTurn = 18;
constexpr int kCurvePointBudget = 200;
constexpr int kBezierPoints = 36;
// A path whose ends agree this closely is closed.
constexpr double kClosedPathTolerance = 1e-5;
// Path points closer than this give no direction.
constexpr double kShortestStep = 1e-15;
// A revolved arc whose second expanded point strays this far from where it
// should be runs the wrong way round.
constexpr double kArcDirectionTolerance = 0.05;
// The arrowhead type whose arrow is drawn along an arc.
constexpr int kArcArrowHead = 3;
// Entered points of the Array row: two handle copies and one to three points.
constexpr std::int32_t kArrayLinePoints = 3;
constexpr std::int32_t kArrayGridPoints = 4;
constexpr std::int32_t kArrayBlockPoints = 5;
// Strings are left to the completion's roll-back.
constexpr std::int32_t kKeepStrings = std::numeric_limits<std::int32_t>::max();

// Sets the tables back to their counts before the command.
class CountsBefore {
 public:
  // The counts are taken here, so the object has to be made before the first addition. It keeps a
  // reference to the document and must not outlive it.
  explicit CountsBefore(CHALVDoc& doc) : doc_(doc), entities_(doc.GetEntityCount()), points_(doc.GetPointCount()) {}
  // Gives back 0, the builders' failure result, so that a caller can undo and leave in one
  // statement.
  int Fail() const {
    doc_.DropEntitiesFrom(entities_, points_, kKeepStrings);
    return 0;
  }

 private:
  CHALVDoc& doc_;
  std::int32_t entities_;
  std::int32_t points_;
};

// The qualifying entities of [first, end): the selected ones or all.
std::vector<std::int32_t> RangeSources(const CHALVDoc& doc, std::int32_t first, std::int32_t end, int selectedOnly) {
  // The indices are collected into a list before anything is added. Copies appended while the
  // caller walks the list therefore never become sources themselves.
  end = std::min(end, doc.GetEntityCount());
  std::vector<std::int32_t> out;
  if (selectedOnly) {
    for (std::int32_t e : SelectedEntities(doc, end))
      if (e >= first) out.push_back(e);
    return out;
  }
  // A negative first starts at entity 0, and a range whose end is not above its start gives an
  // empty list.
  for (std::int32_t e = std::max(first, 0); e < end; ++e) out.push_back(e);
  return out;
}

// Searches counts[from..2]. With {1, 5, 3}, from 0 gives 5 and at = 1, and from 2 then gives 3.
// When nothing is above 1 the answer is 1 with at = 3, so a following search from at + 1 = 4 skips
// the loop and gives 1 as well.
std::int32_t FirstCountAbove1(const std::int32_t* counts, std::int32_t from, std::int32_t* at) {
  for (std::int32_t i = from; i < 3; ++i)
    if (counts[i] > 1) {
      if (at) *at = i;
      return counts[i];
    }
  if (at) *at = 3;
  return 1;
}

// Compares axis by axis, not by distance: one coordinate further apart than the tolerance is
// enough, and a difference equal to it still counts as the same.
bool Differs(const PointRecord& a, const PointRecord& b, double tolerance) {
  return std::fabs(a.x - b.x) > tolerance || std::fabs(a.y - b.y) > tolerance || std::fabs(a.z - b.z) > tolerance;
}

// The points of one entity moved by a revolved copy. Arcs (and arrows drawn
// along an arc) whose moved definition would run the other way round get
// their start and end swapped.
void RevolveEntityPoints(unsigned type, int lineType, PointRecord* p, std::int32_t n, const PointRecord& handle,
                         const PointRecord& target, double sine, double cosine, const PlaneRotation& rotation,
                         PointRecord* scratch) {
  const bool arrowArc = type == kEntArrow && lineType == kArcArrowHead;
  // The last two points of such an arrow are not part of the arc definition. They are moved with
  // the others below but kept out of both expansions.
  const std::int32_t arcPoints = arrowArc ? n - 2 : n;
  const bool checkArc = scratch && (type == kEntCircleArc || arrowArc) && arcPoints >= 3;
  PointRecord reference{};
  bool haveReference = false;
  if (checkArc) {
    // The expansion works on a copy, since p must keep its definition points. The second expanded
    // point, moved like any other point, shows on which side of the start the arc has to continue.
    std::copy(p, p + arcPoints, scratch);
    int m = arcPoints;
    ExpandArc(scratch, m, kStepsPerHalfTurn);
    if (m >= 2) {
      reference = scratch[1];
      MoveRevolvedPoint(reference, handle, target, sine, cosine, rotation);
      haveReference = true;
    }
  }
  for (std::int32_t i = 0; i < n; ++i) MoveRevolvedPoint(p[i], handle, target, sine, cosine, rotation);
  // Without a reference there is nothing to compare: the type is no arc, the definition has fewer
  // than three points, or the expansion gave fewer than two.
  if (!haveReference) return;
  std::copy(p, p + arcPoints, scratch);
  int m = arcPoints;
  ExpandArc(scratch, m, kStepsPerHalfTurn);
  // The moved definition is expanded afresh. If its second point is not where the moved reference
  // lies, the arc leaves its start in the other direction, and exchanging points 1 and 2 restores
  // the course it had before the move.
  if (m >= 2 && Differs(scratch[1], reference, kArcDirectionTolerance)) std::swap(p[1], p[2]);
}

// A unit vector of (b - a), or false when they are too close.
bool UnitDirection(const PointRecord& a, const PointRecord& b, double* out) {
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Written as a negated comparison so that a length that is not a number is refused too. On
  // false, out is left untouched.
  if (!(length >= kShortestStep)) return false;
  out[0] = dx / length;
  out[1] = dy / length;
  out[2] = dz / length;
  return true;
}

// One revolved copy of an entity through the caller's work blocks.
bool AddRevolvedCopy(CHALVDoc& doc, std::int32_t entity, const PointRecord& handle, const PointRecord& target,
                     double sine, double cosine, const PlaneRotation& rotation, PointWorkBuffer& work,
                     PointWorkBuffer& scratch) {
  EntityRecord record{};
  doc.GetEntityRecord(entity, record);
  const auto revolve = [&](std::int32_t e, PointRecord* p, std::int32_t n) {
    // A negative index handed in by the copier is treated as a plain Vector, which leaves out the
    // arc check; otherwise the type read from the source's record decides.
    RevolveEntityPoints(e < 0 ? unsigned{kEntVector} : unsigned{record.entityType}, record.lineType, p, n, handle,
                        target, sine, cosine, rotation, scratch.data());
  };
  return AddMappedCopy(doc, entity, work, revolve, nullptr);
}

}  // namespace

// ---- Settings ----------------------------------------------------------------------------

CircularArraySettings CurrentCircularArraySettings(bool twoDDrawing) {
  CircularArraySettings s;
  // Set ahead of the application check so that a 2-D drawing gets the Z axis even when the
  // defaults are returned.
  if (twoDDrawing) s.axis = kArrayAxisZ;
  const CHALVApp* app = HalvApp();
  if (!app) return s;
  s.copies = app->m_cmdOptions.circularArrayCount;
  s.spanDegrees = app->m_cmdOptions.circularArrayAngle;
  s.verticalOffset = app->m_staged.circularArrayOffset;
  s.axis = twoDDrawing ? kArrayAxisZ : app->m_inputSettings.circularArrayAxis;
  s.keepPerpendicular = app->m_staged.circularArrayPerpendicular != 0;
  s.zDownwards = app->m_nCoordSystem == 1;
  return s;
}

ArrayCopySettings CurrentArrayCopySettings() {
  ArrayCopySettings s;
  const CHALVApp* app = HalvApp();
  if (!app) return s;
  // counts has room for three values, so the application's list must not hold more.
  std::copy(app->m_cmdOptions.arrayCopy.begin(), app->m_cmdOptions.arrayCopy.end(), s.counts);
  s.alongCurve = app->m_inputSettings.arrayAlongCurve;
  s.keepPerpendicular = app->m_staged.arrayPerpendicular != 0;
  return s;
}

bool ArrayCopiesFit(std::int64_t copies, std::int64_t sourceCount, std::int32_t entityCount) {
  constexpr std::int64_t kTableRoom = std::int64_t{EntityTable::kPerBlock} * EntityTable::kMaxBlocks;
  if (copies < 0 || sourceCount < 0) return false;
  // Answered before the division below, which would otherwise divide by zero for an empty
  // selection. A count of 1 means no new copies and so passes here.
  if (copies == 0 || sourceCount == 0) return true;
  const std::int64_t room = kTableRoom - entityCount;
  // Dividing the room avoids a product that could overflow. With room for 10 entities and 3
  // sources, 10 / 3 = 3, so 3 copies (9 entities) fit and 4 do not.
  return copies <= room / sourceCount;
}

// ---- Circular Array ----------------------------------------------------------------------

int CHALVCmdSave::CircularArray(PointRecord* points, std::int32_t count) {
  CHALVDoc& doc = *m_pDocument;
  const CircularArraySettings settings = CurrentCircularArraySettings(doc.m_n2DDrawing != 0);
  if (count < 1) return 0;
  // Laid out as RevolveCopies expects it: handle, handle, axis start, axis end.
  PointRecord axis[4] = {};
  if (settings.axis == kArrayAboutLine) {
    // Only the axis from a picked line needs a view; the other axis choices work without one.
    if (!m_pView) return 0;
    PointRecord picked[3] = {points[0], points[0], points[0]};
    std::int32_t entity = -1;
    std::int32_t segment = -1;
    if (!PickEntity({*m_pView, picked, &entity, &segment, nullptr, kPickWithEnds, kPickAperture, nullptr, -1}) ||
        entity < 0)
      return 0;
    // The axis starts at the picked point and runs parallel to the picked segment, over its
    // length. With segment ends (2,0,0) and (5,0,0) and a pick at (3,0,0) it goes from (3,0,0) to
    // (6,0,0).
    axis[2] = picked[0];
    axis[3] = picked[0];
    axis[3].x += picked[2].x - picked[1].x;
    axis[3].y += picked[2].y - picked[1].y;
    axis[3].z += picked[2].z - picked[1].z;
  } else if (!CircularArrayAxisPoints(settings.axis, points, count, axis[2], axis[3])) {
    return 0;
  }
  // The turned handle is the document's first handle point, not one of the entered points.
  axis[0] = axis[1] = doc.Handles().points[0];
  return RevolveCopies(axis);
}

int CHALVCmdSave::RevolveCopies(const PointRecord* points) {
  CHALVDoc& doc = *m_pDocument;
  const CircularArraySettings settings = CurrentCircularArraySettings(doc.m_n2DDrawing != 0);
  // The selection is read once, before any copy exists, so each step copies the same originals and
  // not the copies of the step before.
  const std::vector<std::int32_t> sources = SelectedEntities(doc);
  // The setting counts the source, so 6 copies of 10 entities need room for 50 more. A setting of
  // 1 passes, skips the loop and succeeds with nothing added.
  if (settings.copies < 1 || !ArrayCopiesFit(settings.copies - 1, static_cast<std::int64_t>(sources.size()),
                                             doc.GetEntityCount()))
    return 0;
  const RevolveFrame frame(points[0], points[2], points[3], CircularArraySteps(settings));
  // Both buffers serve the whole run and are checked before the first addition: one takes the
  // entity's points, the other the trial expansions of arcs.
  PointWorkBuffer work(PointWorkBuffer::Fill::kUnfilled);
  PointWorkBuffer scratch(PointWorkBuffer::Fill::kUnfilled);
  if (!work.IsValid() || !scratch.IsValid()) return 0;
  const CountsBefore before(doc);
  // Step 0 is the source itself, which stays where it is.
  for (std::int32_t k = 1; k < settings.copies; ++k) {
    const PointRecord target = frame.Target(k);
    double sine = 0.0, cosine = 1.0;
    frame.Turn(k, settings.keepPerpendicular, sine, cosine);
    // Marks where this step's copies begin, so that the renumbering after the inner loop covers
    // one step at a time and each set of copies is handled apart from the earlier ones.
    const std::int32_t firstCopy = doc.GetEntityCount();
    for (std::int32_t e : sources)
      if (!AddRevolvedCopy(doc, e, frame.Handle(), target, sine, cosine, frame.Rotation(), work, scratch))
        return before.Fail();
    RenumberCopiedIds(doc, firstCopy);
  }
  return 1;
}

int CHALVCmdSave::CopyEntityRevolved(std::int32_t entity, const PointRecord& handle, const PointRecord& target,
                                     double sine, double cosine, const PlaneRotation& rotation) {
  CHALVDoc& doc = *m_pDocument;
  // Each call allocates its own two buffers, which RevolveCopies avoids by sharing a pair over its
  // loop. Renumbering of copied ids is left to the caller.
  PointWorkBuffer work(PointWorkBuffer::Fill::kUnfilled);
  PointWorkBuffer scratch(PointWorkBuffer::Fill::kUnfilled);
  if (!work.IsValid() || !scratch.IsValid()) return 0;
  return AddRevolvedCopy(doc, entity, handle, target, sine, cosine, rotation, work, scratch) ? 1 : 0;
}

// ---- Array -------------------------------------------------------------------------------

int CHALVCmdSave::ArrayCopy(std::uint16_t, PointRecord* points, std::int32_t count) {
  CHALVDoc& doc = *m_pDocument;
  const ArrayCopySettings settings = CurrentArrayCopySettings();
  const std::int32_t* k = settings.counts;
  // Read before anything is added: it bounds the source range and is also the table size the room
  // check starts from.
  const std::int32_t end = doc.GetEntityCount();
  const auto sourceCount = static_cast<std::int64_t>(SelectedEntities(doc).size());
  // items counts the source as well, so one less is checked as new copies.
  const auto fits = [&](std::int64_t items) { return ArrayCopiesFit(items - 1, sourceCount, end); };
  switch (count) {
    case kArrayLinePoints:
      // Widened before the addition so that the largest count cannot overflow. The added 1 cancels
      // the subtraction in fits, because the source does not take one of the places along the
      // path.
      if (settings.alongCurve) {
        // Every one of the K1 places along the path gets a copy.
        if (!fits(std::int64_t{k[0]} + 1)) return 0;
        return CopyAlongCurve(0, end, 1, points, k[0]);
      } else {
        // A row has one direction, so the first setting above 1 is used whichever direction it was
        // entered for: {1, 5, 1} gives a row of 5.
        const std::int32_t n = FirstCountAbove1(k, 0, nullptr);
        if (!fits(n)) return 0;
        return CopyLinear(0, end, 1, points[0], points[1], points[2], n);
      }
    case kArrayGridPoints: {
      std::int32_t at = 0;
      const std::int32_t k1 = FirstCountAbove1(k, 0, &at);
      // Starts behind the setting k1 came from, so one setting is not used twice: {4, 1, 3} gives
      // k1 = 4 and k2 = 3.
      const std::int32_t k2 = FirstCountAbove1(k, at + 1, nullptr);
      if (!fits(std::int64_t{k1} * k2)) return 0;
      return CopyGrid2D(0, end, 1, points[0], points[1], points[2], points[3], k1, k2);
    }
    case kArrayBlockPoints:
      // Each count is tested on its own because two negative ones would multiply to a positive
      // product: -2 * -3 * 1 would look like 6 items.
      if (k[0] < 1 || k[1] < 1 || k[2] < 1 || !fits(std::int64_t{k[0]} * k[1] * k[2])) return 0;
      return CopyGrid3D(0, end, 1, points[0], points[1], points[2], points[3], points[4], k[0], k[1], k[2]);
    default: return 0;
  }
}

int CHALVCmdSave::TranslatePoints(PointRecord* points, std::int32_t count, const PointRecord& from,
                                  const PointRecord& to) {
  TranslatePointList(points, count, from, to);
  return 1;
}

int CHALVCmdSave::CopyLinear(std::int32_t first, std::int32_t end, int selectedOnly, const PointRecord& a,
                             const PointRecord& b, const PointRecord& c, std::int32_t n) {
  CHALVDoc& doc = *m_pDocument;
  PointWorkBuffer work(PointWorkBuffer::Fill::kUnfilled);
  if (!work.IsValid()) return 0;
  // Fixed before the loop, so each target receives the original entities and no copies of copies.
  const std::vector<std::int32_t> sources = RangeSources(doc, first, end, selectedOnly);
  for (const PointRecord& target : LinearCopyTargets(a, b, c, n)) {
    const auto move = [&](std::int32_t, PointRecord* p, std::int32_t count) { TranslatePoints(p, count, a, target); };
    if (!AddMappedCopies(doc, sources, work, move, nullptr)) return 0;
  }
  return 1;
}

int CHALVCmdSave::CopyGrid2D(std::int32_t first, std::int32_t end, int selectedOnly, const PointRecord& a,
                             const PointRecord& b, const PointRecord& c, const PointRecord& d, std::int32_t k1,
                             std::int32_t k2) {
  // Builds the row through the source, then the column through the source, then repeats the
  // column's copies along the row. For k1 = 4 and k2 = 3 that is 3 + 2 + 2 * 3 = 11 sets, which
  // with the source make 12.
  if (!CopyLinear(first, end, selectedOnly, a, b, c, k1)) return 0;
  const std::int32_t columnFirst = m_pDocument->GetEntityCount();
  if (!CopyLinear(first, end, selectedOnly, a, b, d, k2)) return 0;
  const std::int32_t columnEnd = m_pDocument->GetEntityCount();
  // The range holds just the column's copies, all of them wanted whatever their selection state,
  // hence selectedOnly 0. Including the source here would lay the first row twice.
  return CopyLinear(columnFirst, columnEnd, 0, a, b, c, k1);
}

int CHALVCmdSave::CopyGrid3D(std::int32_t first, std::int32_t end, int selectedOnly, const PointRecord& a,
                             const PointRecord& b, const PointRecord& c, const PointRecord& d, const PointRecord& e,
                             std::int32_t k1, std::int32_t k2, std::int32_t k3) {
  // The entities added from here to gridEnd are the first layer without its source. They are
  // repeated along the third direction first, and the source by a separate call. For 2, 3 and 4
  // that gives 5 + 5 * 3 + 3 = 23 sets beside the source.
  const std::int32_t gridFirst = m_pDocument->GetEntityCount();
  if (!CopyGrid2D(first, end, selectedOnly, a, b, c, d, k1, k2)) return 0;
  const std::int32_t gridEnd = m_pDocument->GetEntityCount();
  if (!CopyLinear(gridFirst, gridEnd, 0, a, b, e, k3)) return 0;
  return CopyLinear(first, end, selectedOnly, a, b, e, k3);
}

bool ExpandPathPoints(unsigned type, PointRecord* path, int& n) {
  // The points are replaced in place and n becomes the expanded count, so the buffer needs room
  // for the result, not just for the definition.
  switch (type) {
    case kEntVector: return true;
    case kEntEllipse:
    case kEntEllipseArc: return ExpandEllipse(static_cast<int>(type), path, n, kStepsPerHalfTurn) != 0;
    case kEntCurve: ExpandSplineCurve(path, n, nullptr, kCurvePointBudget); return true;
    case kEntBezier: return ExpandBezierPoints(path, n, kBezierPoints) != 0;
    case kEntBezierCurve: return ExpandBezierChain(path, n, kBezierPoints) != 0;
    case kEntCircleArc: ExpandArc(path, n, kStepsPerHalfTurn); return true;
    default: return false;
  }
}

int CHALVCmdSave::CopyAlongCurve(std::int32_t first, std::int32_t end, int selectedOnly, const PointRecord* points,
                                 std::int32_t n) {
  CHALVDoc& doc = *m_pDocument;
  if (!m_pView) return 0;
  const PointRecord handle = points[0];
  // The path is picked at the third entered point; the first two are the handle.
  PointRecord picked[3] = {points[2], points[2], points[2]};
  std::int32_t path = -1;
  std::int32_t segment = -1;
  if (!PickEntity({*m_pView, picked, &path, &segment, nullptr, kPathPickFlags, kPickAperture, kPathTypes, -1}) ||
      path < 0)
    return 0;

  // The expanded path has to survive the whole loop, while the other buffer is overwritten for
  // each copied entity.
  PointWorkBuffer pathBuffer(PointWorkBuffer::Fill::kUnfilled);
  PointWorkBuffer work(PointWorkBuffer::Fill::kUnfilled);
  if (!pathBuffer.IsValid() || !work.IsValid()) return 0;
  PointRecord* p = pathBuffer.data();
  int count = 0;
  {
    std::int32_t read = 0;
    doc.GetEntityPoints(path, p, read, PointWorkBuffer::kCapacity);
    count = read;
  }
  if (!ExpandPathPoints(doc.GetEntityType(path), p, count) || count < 1) return 0;
  count = std::min(count, PointWorkBuffer::kCapacity);

  const bool closed = !Differs(p[0], p[count - 1], kClosedPathTolerance);
  // An open path has a copy at both ends, so n places make n - 1 intervals. On a closed path the
  // last place would fall on the first. Five copies over a length of 100 lie at 0, 25, 50, 75, 100
  // when open and at 0, 20, 40, 60, 80 when closed.
  if (!closed) --n;
  // The running arc length in w.
  p[0].w = 0.0;
  for (int i = 1; i < count; ++i) {
    const double dx = p[i].x - p[i - 1].x, dy = p[i].y - p[i - 1].y, dz = p[i].z - p[i - 1].z;
    p[i].w = p[i - 1].w + std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  const double length = p[count - 1].w;

  const std::vector<std::int32_t> sources = RangeSources(doc, first, end, selectedOnly);
  // Turning: the selection's normal and the path's end tangents.
  bool turning = false;
  double normal[3] = {0.0, 0.0, 1.0};
  double startTangent[3] = {0.0, 0.0, 0.0};
  double endTangent[3] = {0.0, 0.0, 0.0};
  if (CurrentArrayCopySettings().keepPerpendicular) {
    bool haveNormal = false;
    // The first entity whose points give a normal decides for the whole selection, which is then
    // turned as one rigid group.
    for (std::int32_t e : sources) {
      if (doc.GetEntityType(e) == kEntGridHeader) continue;
      std::int32_t m = 0;
      doc.GetEntityPoints(e, work.data(), m, work.capacity() - 1);
      if (PolylineNormal(doc, work.data(), m, normal, doc.m_n2DDrawing)) {
        haveNormal = true;
        break;
      }
    }
    bool haveStart = false, haveEnd = false;
    // Looks past points that coincide with the end, so a repeated first or last point does not
    // cost the tangent.
    for (int i = 1; i < count && !haveStart; ++i) haveStart = UnitDirection(p[0], p[i], startTangent);
    for (int i = count - 2; i >= 0 && !haveEnd; --i) haveEnd = UnitDirection(p[i], p[count - 1], endTangent);
    // If the normal or either tangent is missing, the copies are only shifted, not turned, and the
    // command still goes on.
    turning = haveNormal && haveStart && haveEnd;
    if (turning && closed) {
      PointRecord origin{};
      PointRecord sum{};
      sum.x = startTangent[0] + endTangent[0];
      sum.y = startTangent[1] + endTangent[1];
      sum.z = startTangent[2] + endTangent[2];
      // At the seam of a closed path the copy faces the mean of the leaving and arriving
      // directions: (1,0,0) and (0,1,0) give about (0.707, 0.707, 0). Directly opposite ones add
      // up to zero, have no mean, and switch turning off.
      turning = UnitDirection(origin, sum, startTangent);
    }
  }

  const CountsBefore before(doc);
  double m[9];
  IdentityMatrix3(m);
  // Starting from the selection's normal makes the first rotation bring that normal onto the
  // path's start direction. Later rotations lead from one direction to the next and accumulate in
  // m.
  double previous[3] = {normal[0], normal[1], normal[2]};
  int walk = 0;
  const std::int32_t last = closed ? n - 1 : n;
  for (std::int32_t k = 0; k <= last; ++k) {
    PointRecord t = p[0];
    double direction[3] = {startTangent[0], startTangent[1], startTangent[2]};
    // Reached on open paths only, where the last copy takes the exact end point instead of an
    // interpolated one. It has to be tested first: with a single copy n is 0, so the copy goes to
    // the path's end and the division by n is never made.
    if (k == n) {
      t = p[count - 1];
      std::copy(endTangent, endTangent + 3, direction);
    } else if (k > 0) {
      // The targets grow with k, so walk only moves forward and the path is passed once. With
      // lengths 0, 10, 30 and a target at 15, walk stops at 1 and f is (15 - 10) / 20 = 0.25.
      const double at = k * length / n;
      while (walk < count - 2 && p[walk + 1].w < at) ++walk;
      const PointRecord& s0 = p[walk];
      // The limit matters for a path of a single point, where both ends become that point and the
      // copy is placed on it.
      const PointRecord& s1 = p[std::min(walk + 1, count - 1)];
      const double span = s1.w - s0.w;
      t = s0;
      if (span >= kShortestStep) {
        const double f = (at - s0.w) / span;
        t.x = s0.x + f * (s1.x - s0.x);
        t.y = s0.y + f * (s1.y - s0.y);
        t.z = s0.z + f * (s1.z - s0.z);
      }
      // A segment too short to have a direction keeps the last one, so the rotation below changes
      // nothing.
      if (!UnitDirection(s0, s1, direction)) std::copy(previous, previous + 3, direction);
    }
    if (turning) {
      double r[3][3];
      RotationBetweenVectors(previous, direction, r);
      // The new rotation is applied after those gathered so far. m thus always leads from the
      // original position, which is what the copier hands to place for each copy.
      PreMultiplyMatrix3(m, Vector3{r[0][0], r[0][1], r[0][2]}, Vector3{r[1][0], r[1][1], r[1][2]},
                         Vector3{r[2][0], r[2][1], r[2][2]});
      std::copy(direction, direction + 3, previous);
    }
    const auto place = [&](std::int32_t, PointRecord* q, std::int32_t qn) {
      if (!turning) {
        TranslatePoints(q, qn, handle, t);
        return;
      }
      // Turns the points about the handle and then carries the handle to the place on the path;
      // adding t before the rotation would swing the copy away from the path.
      for (std::int32_t i = 0; i < qn; ++i) {
        const double x = q[i].x - handle.x, y = q[i].y - handle.y, z = q[i].z - handle.z;
        q[i].x = m[0] * x + m[1] * y + m[2] * z + t.x;
        q[i].y = m[3] * x + m[4] * y + m[5] * z + t.y;
        q[i].z = m[6] * x + m[7] * y + m[8] * z + t.z;
      }
    };
    // One failed addition removes the copies of the earlier places too, so no partial row is left
    // along the path.
    if (!AddMappedCopies(doc, sources, work, place, nullptr)) return before.Fail();
  }
  return 1;
}

// ---- Registration ------------------------------------------------------------------------

void RegisterArraysCompletion() {
  // The executor is made inside the call because it takes the active view at construction; one
  // made at registration would keep the view of that moment.
  SetCompletionBuilder(kCmdCircularArray, [](CHALVDoc& doc, std::uint16_t, PointRecord* points, std::int32_t count) {
    return CHALVCmdSave(&doc).CircularArray(points, count);
  });
  SetCompletionBuilder(kCmdArray, [](CHALVDoc& doc, std::uint16_t id, PointRecord* points, std::int32_t count) {
    return CHALVCmdSave(&doc).ArrayCopy(id, points, count);
  });
}
