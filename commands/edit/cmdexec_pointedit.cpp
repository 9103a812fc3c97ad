// The point edits of one picked entity: add a point, extend or shorten,
// cut in two, remove a point, resize.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "commands/edit/editredraw.h"
#include "commands/edit/lineeditwork.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "document/drawall.h"
#include "document/undostore.h"
#include "view/halvview.h"
#include "view/pick.h"
#include "view/preview/resizepreview.h"

namespace {

constexpr std::uint16_t kCmdExtendPicked = 10522;
// The undo mark the history stops at.
constexpr int kOldestUndoMark = 127;
// Segments shorter than this next to an end belong to that end.
constexpr double kEndTolerance = 0.00001;
// An added point must leave the entity within what the store adds.
constexpr int kMostEditedPoints = PointWorkBuffer::kCapacity - 1;
// Fewest points Remove Point leaves a hatch, an arrow or plane, others.
constexpr int kHatchMinimum = 5;
constexpr int kArrowPlaneMinimum = 4;
constexpr int kLineMinimum = 2;
// The mark of the entity a point edit replaces.
constexpr std::uint8_t kReplacedMark = 0x08;

int MinimumPoints(unsigned type) {
  if (type == kEntHatch) return kHatchMinimum;
  if (type == kEntArrow || type == kEntPlane) return kArrowPlaneMinimum;
  return kLineMinimum;
}

bool ValidEntity(const CHALVDoc& doc, std::int32_t entity) { return entity >= 0 && entity < doc.GetEntityCount(); }

// Room of the text buffer an appended entity's text is handed in.
constexpr std::size_t kTextRoom = 260;

// The entity as the point edits read it: record, points and its text.
struct EntityCopy {
  EntityRecord record{};
  std::vector<PointRecord> points;
  std::string text;

  bool Read(const CHALVDoc& doc, std::int32_t entity, bool withText) {
    const int n = doc.GetEntityPointCount(entity);
    if (n > kPointEditCapacity) return false;
    points.resize(kPointEditCapacity);
    doc.GetEntity(entity, record, points.data(), nullptr, nullptr);
    if (withText && record.stringId != 0) doc.GetEntityTextCString(entity, text);
    points.resize(static_cast<std::size_t>(std::min<int>(n, record.pointCount)));
    return true;
  }
  // Appends the entity anew with these points; its index or -1.
  std::int32_t Append(CHALVDoc& doc, EntityRecord with, const PointRecord* from, std::int32_t count, bool withText) {
    std::vector<PointRecord> work(from, from + count);
    // Made by the running command: it joins the command's undo step.
    with.undoMark = 0;
    with.prevUndoMark = 0;
    // With room for the font suffix the store may append to a text.
    std::string carried = withText ? text : std::string();
    carried.resize(std::max(carried.size(), kTextRoom), '\0');
    char* textArgument = withText && record.stringId != 0 ? carried.data() : nullptr;
    if (doc.AppendEntityWithPoints(with, textArgument, work.data(), count, 0, 0) != 1) return -1;
    return doc.GetEntityCount() - 1;
  }
};

// x and y as the view shows the point (world x and y without a view).
void ViewXY(const CHALVView* view, const PointRecord& world, double& x, double& y) {
  if (!view) {
    x = world.x;
    y = world.y;
    return;
  }
  PointRecord v{};
  view->WorldToView(world, v);
  x = v.x;
  y = v.y;
}

// The parameter of q's foot on the line a -> b as the view shows them;
// 0 when the segment has no length there.
double FootParameter(const CHALVView* view, const PointRecord& a, const PointRecord& b, const PointRecord& q) {
  double ax = 0, ay = 0, bx = 0, by = 0, qx = 0, qy = 0;
  ViewXY(view, a, ax, ay);
  ViewXY(view, b, bx, by);
  ViewXY(view, q, qx, qy);
  const double dx = bx - ax, dy = by - ay;
  const double length2 = dx * dx + dy * dy;
  if (!(length2 > 0.0)) return 0.0;
  return ((qx - ax) * dx + (qy - ay) * dy) / length2;
}

// a + (b - a) t in world coordinates (w and flag of a).
PointRecord Along(const PointRecord& a, const PointRecord& b, double t) {
  PointRecord p = a;
  p.x = a.x + (b.x - a.x) * t;
  p.y = a.y + (b.y - a.y) * t;
  p.z = a.z + (b.z - a.z) * t;
  return p;
}

double Distance(const PointRecord& a, const PointRecord& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The picked segment's end index k (the segment runs from k - 1 to k).
int PickedSegmentEnd(std::int32_t index, int pointCount) { return std::clamp<int>(index, 1, std::max(1, pointCount - 1)); }

// A replacement's working mark is cleared everywhere before the entity
// is read, so that only the replaced entity carries it.
void ClearReplacedMark(CHALVDoc& doc) { doc.ClearSelection(kReplacedMark); }

// Finishes a replacement: the old entity goes, the selection list follows
// and the markers are drawn again.
void ReplaceFinished(CHALVDoc& doc, std::int32_t old, EditRedrawPass& pass) {
  doc.SetEntityFlags(old, kReplacedMark);
  doc.DeleteMarkedEntities(kReplacedMark, 1);
  doc.RebuildSelectionList();
  pass.Finish();
  doc.DrawSelectionHandles(1);
}

// Which end of the polyline the pick moves: 0 the first point, 1 the last,
// -1 none.
int ChooseEnd(const std::vector<PointRecord>& p, int segmentEnd, const PointRecord& pick) {
  const int n = static_cast<int>(p.size());
  if (n == 2) return Distance(pick, p[0]) <= Distance(pick, p[1]) ? 0 : 1;
  // Short segments next to an end belong to that end.
  int firstEnd = 1;
  while (firstEnd < n - 1 && Distance(p[firstEnd - 1], p[firstEnd]) < kEndTolerance) ++firstEnd;
  int lastStart = n - 1;
  while (lastStart > 1 && Distance(p[lastStart - 1], p[lastStart]) < kEndTolerance) --lastStart;
  if (segmentEnd <= firstEnd) return 0;
  if (segmentEnd >= lastStart) return 1;
  return -1;
}

}  // namespace

int JoinEntityToOpenStep(CHALVDoc& doc, std::int32_t entity) {
  // The opening aged the entity: its copy takes the age it had before.
  const int aged = GetUndoMark(doc, entity);
  const bool lowered = aged > 0 && aged != kOldestUndoMark;
  if (lowered) SetUndoMark(doc, entity, aged - 1);
  if (!SaveEntityToUndo(doc, entity)) {
    SetUndoMark(doc, entity, aged);
    return 0;
  }
  SetUndoMark(doc, entity, 1);
  return 1;
}

int CHALVCmdExec::RecordEntityUndo(std::int32_t entity) {
  CHALVDoc& doc = *m_pDocument;
  if (!SaveEntityToUndo(doc, entity)) return 0;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    if (e == entity) {
      SetUndoMark(doc, e, 1);
    } else if (const int mark = GetUndoMark(doc, e); mark >= 0 && mark < kOldestUndoMark) {
      SetUndoMark(doc, e, mark + 1);
    }
  }
  return 1;
}

int CHALVCmdExec::AddPointToLine(std::uint16_t /*commandId*/, PointRecord* points, std::int32_t count) {
  CHALVDoc& doc = *m_pDocument;
  const DragEditBlock& pick = doc.m_dragPick.edit;
  if (!ValidEntity(doc, pick.entity) || count < 2) return 0;
  const std::int32_t e = pick.entity;
  ClearReplacedMark(doc);
  EntityCopy entity;
  // An entity that already fills the work buffer takes no further point.
  if (doc.GetEntityPointCount(e) + 1 > kMostEditedPoints || !entity.Read(doc, e, true)) return 0;
  const EntityRecord& r = entity.record;
  std::vector<PointRecord>& p = entity.points;
  if (r.entityType == kEntPlane && r.solid != 0) return 0;
  if (p.empty()) return 0;

  PointRecord added = points[1];
  if (r.entityType == kEntPlane) {
    // Laid into the plane: the depth of its first point there.
    std::vector<PointRecord> inPlane = p;
    PlaneRotation rotation{1.0, 0.0, 1.0, 0.0};
    PolygonPlaneRotation(inPlane.data(), static_cast<int>(inPlane.size()), &rotation, 1);
    RotatePointsToPlane(inPlane.data(), static_cast<int>(inPlane.size()), rotation, 1, 0.0);
    RotatePointToPlane(&added, rotation);
    added.z = inPlane[0].z;
    RotatePointFromPlane(&added, rotation);
  }
  const int k = std::clamp<int>(pick.index, 1, static_cast<int>(p.size()));
  added.w = p[static_cast<std::size_t>(k - 1)].w;
  added.flag = 0;

  if (!RecordEntityUndo(e)) return 0;
  EditRedrawPass pass(doc, ShadingModeSetting());
  pass.Erase(e);
  p.insert(p.begin() + k, added);
  const std::int32_t made = entity.Append(doc, r, p.data(), static_cast<std::int32_t>(p.size()), true);
  if (made < 0) return 0;
  pass.Draw(made);
  ReplaceFinished(doc, e, pass);
  return 1;
}

int CHALVCmdExec::ExtendLine(std::uint16_t commandId, PointRecord* points, std::int32_t count, int preview) {
  CHALVDoc& doc = *m_pDocument;
  if (!points || count < 2) return 0;
  CHALVView* view = ActiveViewOf(doc);
  const PointRecord target = points[1];

  // The line and the end to move.
  std::int32_t e = -1;
  int end = -1;
  CHALVDoc::CommandItem items[CHALVDoc::kCommandMaxItems]{};
  const bool picking = commandId == kCmdExtendPicked;
  if (!picking) {
    e = doc.m_dragPick.edit.entity;
    if (!ValidEntity(doc, e)) return 0;
  } else if (doc.GetCommandItems(items, CHALVDoc::kCommandMaxItems) > 0 && ValidEntity(doc, items[0].entity) &&
             doc.GetEntityType(items[0].entity) == kEntVector) {
    e = items[0].entity;
    std::memcpy(&end, items[0].extra, sizeof end);
  } else {
    if (!view) return 0;
    const CHALVApp* app = HalvApp();
    std::int32_t flags = kLineEditPickFlags;
    if (doc.HasSelection() && app && app->m_inputSettings.applyToSelection) flags |= kPickSelectedOnly;
    static constexpr char kVectorsOnly[] = {static_cast<char>(kEntVector), '\0'};
    std::int32_t segment = 0;
    PointRecord probe[3] = {points[0], points[0], points[0]};
    if (!PickEntity({*view, probe, &e, &segment, nullptr, flags, kLineEditPickAperture, kVectorsOnly, -1}) || e < 0)
      return 0;
    std::vector<PointRecord> line(kPointEditCapacity);
    std::int32_t n = 0;
    doc.GetEntityPoints(e, line.data(), n, kPointEditCapacity);
    line.resize(static_cast<std::size_t>(n));
    if (n < 2) return 0;
    end = ChooseEnd(line, std::clamp(segment + 1, 1, n - 1), probe[0]);
    if (end < 0) return 0;
    CHALVDoc::CommandItem item{};
    item.entity = e;
    item.point = probe[0];
    std::memcpy(item.extra, &end, sizeof end);
    doc.SetCommandItem(item, 0);
  }
  if (doc.GetEntityType(e) != kEntVector && picking) return 0;
  std::vector<PointRecord> p(kPointEditCapacity);
  std::int32_t n = 0;
  doc.GetEntityPoints(e, p.data(), n, kPointEditCapacity);
  p.resize(static_cast<std::size_t>(n));
  if (n < 2) return 0;
  if (!picking) {
    const int k = PickedSegmentEnd(doc.m_dragPick.edit.index, n);
    end = ChooseEnd(p, k, doc.m_dragPick.edit.slot[0]);
    if (end < 0) return 0;
  }
  const int a = end == 0 ? 0 : n - 1;
  const int inward = end == 0 ? 1 : -1;
  int b = a + inward;
  while (b >= 0 && b < n && Distance(p[static_cast<std::size_t>(b)], p[static_cast<std::size_t>(a)]) < kEndTolerance)
    b += inward;
  if (b < 0 || b >= n) return 0;
  const PointRecord A = p[static_cast<std::size_t>(a)];
  const PointRecord B = p[static_cast<std::size_t>(b)];
  const PointRecord moved = Along(B, A, FootParameter(view, B, A, target));

  if (preview) {
    points[0] = moved;
    points[1] = B;
    return 1;
  }
  if (!RecordEntityUndo(e)) return 0;
  const bool selected = (doc.GetEntityFlags(e) & kMarkSelected) != 0;
  if (picking && selected) doc.DrawSelectionHandles(2);
  EditRedrawPass pass(doc, ShadingModeSetting());
  pass.Erase(e);
  // Every point on the end moves with it.
  for (int i = a; i != b; i += inward) {
    PointRecord& q = p[static_cast<std::size_t>(i)];
    q.x = moved.x;
    q.y = moved.y;
    q.z = moved.z;
  }
  doc.PutPoints(p.data(), n, doc.GetEntityFirstPoint(e), 1);
  doc.UpdateEntityExtents(e, 1);
  pass.Draw(e);
  pass.Finish();
  if (picking && selected) doc.DrawSelectionHandles(1);
  return 1;
}

int CHALVCmdExec::CutLine() {
  CHALVDoc& doc = *m_pDocument;
  const DragEditBlock& pick = doc.m_dragPick.edit;
  if (!ValidEntity(doc, pick.entity)) return 0;
  const std::int32_t e = pick.entity;
  if (doc.GetEntityType(e) == kEntPlane) return 0;
  // The work block first: without it nothing is recorded or changed.
  PointWorkBuffer block(PointWorkBuffer::Fill::kUnfilled);
  if (!block.IsValid()) return 0;
  ClearReplacedMark(doc);
  EntityCopy entity;
  if (!entity.Read(doc, e, false)) return 0;
  const std::vector<PointRecord>& p = entity.points;
  const int n = static_cast<int>(p.size());
  if (n < 2) return 0;
  const int k = PickedSegmentEnd(pick.index, n);
  const PointRecord& A = p[static_cast<std::size_t>(k - 1)];
  const PointRecord& B = p[static_cast<std::size_t>(k)];
  const PointRecord cut = Along(A, B, FootParameter(ActiveViewOf(doc), A, B, pick.slot[0]));

  if (!RecordEntityUndo(e)) return 0;
  doc.DrawSelectionHandles(2);
  EditRedrawPass pass(doc, ShadingModeSetting());
  pass.Erase(e);
  EntityRecord first = entity.record;
  first.stringId = 0;
  if (first.entityType == kEntArrow) {
    // The head stays with the second piece.
    first.entityType = kEntVector;
    first.lineType = 0;
    first.lineThickness = 0.0f;
  }
  std::vector<PointRecord> run(p.begin(), p.begin() + k);
  run.push_back(cut);
  const std::int32_t one = entity.Append(doc, first, run.data(), static_cast<std::int32_t>(run.size()), false);
  EntityRecord second = entity.record;
  second.stringId = 0;
  second.mark = 0;
  run.assign(1, cut);
  run.insert(run.end(), p.begin() + k, p.end());
  const std::int32_t two =
      one < 0 ? -1 : entity.Append(doc, second, run.data(), static_cast<std::int32_t>(run.size()), false);
  if (two < 0) return 0;
  pass.Draw(one);
  pass.Draw(two);
  ReplaceFinished(doc, e, pass);
  return 1;
}

int CHALVCmdExec::RemovePointFromLine() {
  CHALVDoc& doc = *m_pDocument;
  const DragEditBlock& pick = doc.m_dragPick.edit;
  if (!ValidEntity(doc, pick.entity)) return 0;
  const std::int32_t e = pick.entity;
  ClearReplacedMark(doc);
  EntityCopy entity;
  if (!entity.Read(doc, e, true)) return 0;
  std::vector<PointRecord>& p = entity.points;
  const int n = static_cast<int>(p.size());
  if (n < 1) return 0;
  const int k = std::clamp<int>(pick.index, 0, n - 1);

  if (!RecordEntityUndo(e)) return 0;
  doc.DrawSelectionHandles(2);
  EditRedrawPass pass(doc, ShadingModeSetting());
  pass.Erase(e);
  const unsigned type = entity.record.entityType;
  p.erase(p.begin() + k);
  // A plane stays closed: the closing point follows the new first point.
  if (type == kEntPlane && k == 0 && !p.empty()) p.back() = p.front();
  if (static_cast<int>(p.size()) >= MinimumPoints(type)) {
    const std::int32_t made = entity.Append(doc, entity.record, p.data(), static_cast<std::int32_t>(p.size()), true);
    if (made < 0) return 0;
    pass.Draw(made);
  }
  ReplaceFinished(doc, e, pass);
  return 1;
}

int CHALVCmdExec::ResizeSelection(PointRecord* points, std::int32_t count) {
  CHALVDoc& doc = *m_pDocument;
  const std::int32_t e = doc.m_dragPick.edit.entity;
  CHALVView* view = ActiveViewOf(doc);
  if (!ValidEntity(doc, e) || !view || !points || count < 1) return 0;
  constexpr int kCorners = 4;
  if (doc.GetEntityPointCount(e) < kCorners) return 0;
  PointRecord corners[kCorners] = {points[count - 1], {}, {}, {}};
  if (!DrawResizeFeedback(nullptr, view, corners, 0)) return 0;
  for (const PointRecord& c : corners)
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) return 0;
  doc.DrawSelectionHandles(2);
  EditRedrawPass pass(doc, ShadingModeSetting());
  pass.Erase(e);
  doc.PutPoints(corners, kCorners, doc.GetEntityFirstPoint(e), 1);
  doc.UpdateEntityExtents(e, 1);
  pass.Draw(e);
  pass.Finish();
  doc.DrawSelectionHandles(1);
  return 1;
}
