// The edits of many entities by a section box rather than by the selection
// (Join Endpoints, Stretch), and Align Drawing, which moves, scales and
// turns the whole drawing onto two given points.

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "commands/edit/editredraw.h"
#include "core/plane.h"
#include "document/doctypes.h"
#include "document/undostore.h"
#include "view/halvview.h"
#include "view/pick.h"
#include "view/zoom.h"

namespace {

// The section box reaches this far beyond its two corners.
constexpr double kSectionMargin = 0.01;
// Reference or target pairs of Align Drawing closer than this give no
// scale.
constexpr double kAlignMinimumDistance = 1e-9;
// An arrow's last two points are its head, not its line.
constexpr int kArrowHeadPoints = 2;

// The option boxes' switches as the two box commands read them.
struct SectionOptions {
  bool viewPlane = false;      // test in the active view's x and y
  bool selectedOnly = false;   // only selected entities take part
  bool endPointsOnly = false;  // Join: only first and last points
};

SectionOptions ReadSectionOptions(const CHALVDoc& doc) {
  SectionOptions o;
  if (const CHALVApp* app = HalvApp()) {
    // "Use 3-D Range Box" is kept inverted.
    o.viewPlane = app->m_cmdOptions.joinStretchSwitch != 0;
    o.selectedOnly = app->m_inputSettings.applyToSelection && doc.HasSelection();
    o.endPointsOnly = app->m_cmdOptions.joinSwitch != 0;
  }
  return o;
}

// The section: the corners' bounds widened by the margin, in world x, y, z
// or in the view's x and y. A point is inside when strictly within.
class SectionBox {
 public:
  SectionBox(const PointRecord& a, const PointRecord& b, const CHALVView* view) : view_(view) {
    double pa[3], pb[3];
    Place(a, pa);
    Place(b, pb);
    for (int k = 0; k < 3; ++k) {
      lo_[k] = std::min(pa[k], pb[k]) - kSectionMargin;
      hi_[k] = std::max(pa[k], pb[k]) + kSectionMargin;
    }
  }
  bool Contains(const PointRecord& world) const {
    double p[3];
    Place(world, p);
    const int axes = view_ ? 2 : 3;
    for (int k = 0; k < axes; ++k)
      if (!(p[k] > lo_[k] && p[k] < hi_[k])) return false;
    return true;
  }

 private:
  void Place(const PointRecord& world, double* out) const {
    PointRecord p = world;
    if (view_) view_->WorldToView(world, p);
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
  }
  const CHALVView* view_;
  double lo_[3];
  double hi_[3];
};

const CHALVView* SectionView(CHALVDoc& doc, const SectionOptions& o) {
  return o.viewPlane ? ActiveViewOf(doc) : nullptr;
}

bool TakesPart(const CHALVDoc& doc, std::int32_t e, const SectionOptions& o) {
  if (o.selectedOnly && !(doc.GetEntityFlags(e) & kMarkSelected)) return false;
  const int status = doc.GetLayerStatus(doc.GetEntityLayer(e));
  return (status & kLayerVisible) && (status & kLayerEditable);
}

bool IsJoinable(unsigned type) {
  return type == kEntVector || type == kEntCurve || type == kEntArrow || type == kEntBezier ||
         type == kEntBezierCurve;
}

// An entity's points that the command changes: indices into its defining
// points.
struct PointChange {
  std::int32_t entity;
  std::vector<std::int32_t> moved;
};

std::vector<PointRecord> ReadPoints(const CHALVDoc& doc, std::int32_t e) {
  std::vector<PointRecord> points(static_cast<std::size_t>(std::max(doc.GetEntityPointCount(e), 0)));
  const std::int32_t first = doc.GetEntityFirstPoint(e);
  if (first >= 0 && !points.empty()) doc.GetPoints(points.data(), static_cast<std::int32_t>(points.size()), first);
  return points;
}

bool WritePoints(CHALVDoc& doc, std::int32_t e, const std::vector<PointRecord>& points) {
  const std::int32_t first = doc.GetEntityFirstPoint(e);
  if (first < 0 || points.empty()) return true;
  return doc.PutPoints(points.data(), static_cast<std::int32_t>(points.size()), first, 1) &&
         doc.UpdateEntityExtents(e, 1);
}

// The undo step of a command that copies what it changes: every changed
// entity copied (all or none: a failed copy takes the copies back), then
// given undo mark 1, every other entity aged. false when a copy failed.
bool SaveChangedEntities(CHALVDoc& doc, const std::vector<std::int32_t>& changed) {
  for (std::int32_t e : changed) {
    if (!SaveEntityToUndo(doc, e)) {
      TrimUndoStore(doc, 1);
      return false;
    }
  }
  std::vector<bool> isChanged(static_cast<std::size_t>(doc.GetEntityCount()), false);
  for (std::int32_t e : changed) isChanged[static_cast<std::size_t>(e)] = true;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    if (isChanged[static_cast<std::size_t>(e)]) {
      SetUndoMark(doc, e, 1);
    } else if (const int mark = GetUndoMark(doc, e); mark != -1 && mark < 127) {
      SetUndoMark(doc, e, mark + 1);
    }
  }
  return true;
}

std::vector<std::int32_t> EntitiesOf(const std::vector<PointChange>& changes) {
  std::vector<std::int32_t> out;
  out.reserve(changes.size());
  for (const PointChange& c : changes) out.push_back(c.entity);
  return out;
}

}  // namespace

// ---- Join Endpoints ---------------------------------------------------------------------------

int CHALVCmdExec::JoinEndpoints(PointRecord* points, std::int32_t count) {
  CHALVDoc& doc = *m_pDocument;
  if (count < 2) return 0;
  const SectionOptions options = ReadSectionOptions(doc);
  const SectionBox box(points[0], points[1], SectionView(doc, options));

  // The points to join, found before anything changes.
  std::vector<PointChange> changes;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    const unsigned type = doc.GetEntityType(e);
    if (!IsJoinable(type) || !TakesPart(doc, e, options)) continue;
    const std::vector<PointRecord> p = ReadPoints(doc, e);
    const auto n = static_cast<std::int32_t>(p.size()) - (type == kEntArrow ? kArrowHeadPoints : 0);
    if (n < 1) continue;
    const bool endsOnly = options.endPointsOnly || type == kEntBezier || type == kEntBezierCurve;
    PointChange change{e, {}};
    for (std::int32_t i = 0; i < n; ++i) {
      if (endsOnly && i != 0 && i != n - 1) continue;
      if (box.Contains(p[static_cast<std::size_t>(i)])) change.moved.push_back(i);
    }
    if (!change.moved.empty()) changes.push_back(std::move(change));
  }
  if (changes.empty()) return 0;
  if (!SaveChangedEntities(doc, EntitiesOf(changes))) return 0;

  // The common point: the mean of the joined points.
  double sum[3] = {0.0, 0.0, 0.0};
  std::int64_t joined = 0;
  for (const PointChange& c : changes) {
    const std::vector<PointRecord> p = ReadPoints(doc, c.entity);
    for (std::int32_t i : c.moved) {
      sum[0] += p[static_cast<std::size_t>(i)].x;
      sum[1] += p[static_cast<std::size_t>(i)].y;
      sum[2] += p[static_cast<std::size_t>(i)].z;
      ++joined;
    }
  }
  const double common[3] = {sum[0] / static_cast<double>(joined), sum[1] / static_cast<double>(joined),
                            sum[2] / static_cast<double>(joined)};

  doc.DrawSelectionHandles(2);
  EditRedrawPass pass(doc, ShadingModeSetting());
  for (const PointChange& c : changes) {
    pass.Erase(c.entity);
    std::vector<PointRecord> p = ReadPoints(doc, c.entity);
    for (std::int32_t i : c.moved) {
      PointRecord& q = p[static_cast<std::size_t>(i)];
      q.x = common[0];
      q.y = common[1];
      q.z = common[2];
    }
    if (!WritePoints(doc, c.entity, p)) return 0;
    pass.Draw(c.entity);
  }
  pass.Finish();
  doc.DrawSelectionHandles(1);
  return 1;
}

// ---- Stretch ----------------------------------------------------------------------------------

int CHALVCmdExec::Stretch(PointRecord* points, std::int32_t count) {
  CHALVDoc& doc = *m_pDocument;
  if (count < 4) return 0;
  const SectionOptions options = ReadSectionOptions(doc);
  const SectionBox box(points[0], points[1], SectionView(doc, options));
  const double offset[3] = {points[3].x - points[2].x, points[3].y - points[2].y, points[3].z - points[2].z};

  // What moves, found before anything changes. A grid goes whole into the
  // step (header and every row) once any row has a point inside.
  std::vector<PointChange> changes;
  std::vector<std::int32_t> gridHeaders;
  const auto inside = [&](std::int32_t e) {
    PointChange change{e, {}};
    const std::vector<PointRecord> p = ReadPoints(doc, e);
    for (std::size_t i = 0; i < p.size(); ++i)
      if (box.Contains(p[i])) change.moved.push_back(static_cast<std::int32_t>(i));
    return change;
  };
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    const unsigned type = doc.GetEntityType(e);
    if (type == kEntGridRow || !TakesPart(doc, e, options)) continue;
    if (type != kEntGridHeader) {
      PointChange change = inside(e);
      if (!change.moved.empty()) changes.push_back(std::move(change));
      continue;
    }
    std::vector<PointChange> rows;
    bool any = false;
    for (std::int32_t row = e + 1; row < doc.GetEntityCount() && doc.GetEntityType(row) == kEntGridRow; ++row) {
      rows.push_back(inside(row));
      any = any || !rows.back().moved.empty();
    }
    if (!any) continue;
    gridHeaders.push_back(e);
    changes.push_back(PointChange{e, {}});
    for (PointChange& row : rows) changes.push_back(std::move(row));
  }
  if (changes.empty()) return 1;
  if (!SaveChangedEntities(doc, EntitiesOf(changes))) return 0;

  doc.DrawSelectionHandles(2);
  EditRedrawPass pass(doc, ShadingModeSetting());
  // A grid is drawn by its header; in shading mode its rows give the box.
  for (const PointChange& c : changes) {
    if (doc.GetEntityType(c.entity) == kEntGridRow)
      pass.Gather(c.entity);
    else
      pass.Erase(c.entity);
  }
  for (const PointChange& c : changes) {
    if (c.moved.empty()) continue;
    std::vector<PointRecord> p = ReadPoints(doc, c.entity);
    for (std::int32_t i : c.moved) {
      PointRecord& q = p[static_cast<std::size_t>(i)];
      q.x += offset[0];
      q.y += offset[1];
      q.z += offset[2];
    }
    if (!WritePoints(doc, c.entity, p)) return 0;
  }
  for (const PointChange& c : changes) {
    if (doc.GetEntityType(c.entity) == kEntGridRow)
      pass.Gather(c.entity);
    else
      pass.Draw(c.entity);
  }
  pass.Finish();
  doc.DrawSelectionHandles(1);
  return 1;
}

// ---- Align Drawing ---------------------------------------------------------------------------

int CHALVCmdExec::AlignDrawing(PointRecord* points, std::int32_t count) {
  CHALVDoc& doc = *m_pDocument;
  if (count < 2) return 1;
  double scale = 1.0;
  double angle = 0.0;
  if (count >= 4) {
    double dx = 0.0, dy = 0.0, dz = 0.0, d1 = 0.0, d2 = 0.0;
    PointDelta3D(points[0], points[2], &dx, &dy, &dz, &d1);
    const double a1 = VectorAngle(dx, dy, nullptr);
    PointDelta3D(points[1], points[3], &dx, &dy, &dz, &d2);
    const double a2 = VectorAngle(dx, dy, nullptr);
    // Coinciding reference points give no scale, coinciding targets would
    // shrink the drawing to a point: both refuse the command.
    if (!(d1 > kAlignMinimumDistance) || !(d2 > kAlignMinimumDistance)) return 0;
    scale = d2 / d1;
    angle = SweepAngle(a1, a2, nullptr);
  }
  const PointRecord from = points[0];
  const PointRecord to = points[1];

  // Every entity with points, grid rows too (a grid is its rows' points).
  std::vector<PointRecord> p;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    if (doc.GetEntityFirstPoint(e) < 0) continue;
    p = ReadPoints(doc, e);
    for (PointRecord& q : p) {
      q.x = (q.x - from.x) * scale + to.x;
      q.y = (q.y - from.y) * scale + to.y;
    }
    if (angle != 0.0) RotatePoints2D(p.data(), static_cast<int>(p.size()), angle, to.x, to.y);
    if (!WritePoints(doc, e, p)) return 0;
  }
  // Lengths in drawing units stay as they were.
  doc.m_dDrawingUnit *= scale;
  CHALVZoom zoom(&doc);
  zoom.RegenerateAll();
  return 1;
}
