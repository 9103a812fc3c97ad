// Moving single defining points: Point Move and Move Point(s) (one point at
// a place, or the marked points of the selection), and the Hammer that
// dents a grid surface.

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "commands/edit/editredraw.h"
#include "commands/edit/selectedentities.h"
#include "core/pointbuffer.h"
#include "core/scopedvalue.h"
#include "dimtext/dimexpand.h"
#include "dimtext/dimmove.h"
#include "dimtext/hvtext.h"
#include "document/pointmoves.h"
#include "document/undostore.h"
#include "view/halvview.h"
#include "view/pick.h"
#include "view/textboxpoint.h"

namespace {

constexpr std::uint16_t kCmdMovePointsOfSelection = 10388;
// Pick aperture of the point and grid picks, in view units.
constexpr double kPickAperture = 20.0;
// The reach within which a point is the one at the place: half a pixel.
constexpr double kHalfPixel = 0.5;
// The working mark of an entity already moved by this command.
constexpr std::uint8_t kMovedMark = 0x08;
// The last and the first rows of a closed surface coincide within this.
constexpr double kClosedSurfaceTolerance = 0.001;
// Failure text of a point move on an entity whose points have no move yet.
constexpr std::int32_t kMsgPointMoveNotAvailable = 64997;
constexpr int kMaxUndoAge = 127;

// The types Move Point picks.
const char kMovePointTypes[] = {1, 2, 3, 13, 22, 4, 5, 7, 11, 12, 15, 16, 18, 19, 24, 31, 33,
                                75, 74, 77, 80, 76, 81, 79, 78, 90, 17, 0};

// The dimensions whose engine serves no point move keep their points.
// A dimension of a kind without point moves, or one that keeps fewer points
// than its kind lays out (its move would fail), refuses the whole move.
bool HasNoPointMove(const CHALVDoc& doc, std::int32_t entity) {
  const unsigned type = doc.GetEntityType(entity);
  if (!IsDimensionType(type)) return false;
  if (!DimensionMovesPoints(type)) return true;
  return doc.GetEntityPointCount(entity) < DimensionLeastPoints(type);
}

bool WithinOnEachAxis(const PointRecord& a, const PointRecord& b, double reach) {
  return std::fabs(a.x - b.x) <= reach && std::fabs(a.y - b.y) <= reach && std::fabs(a.z - b.z) <= reach;
}

void TakePlace(PointRecord& p, const PointRecord& at) {
  p.x = at.x;
  p.y = at.y;
  p.z = at.z;
}

std::vector<PointRecord> ReadPoints(const CHALVDoc& doc, std::int32_t entity) {
  std::vector<PointRecord> points(static_cast<std::size_t>(std::max(doc.GetEntityPointCount(entity), 0)));
  std::int32_t n = 0;
  if (!points.empty()) doc.GetEntityPoints(entity, points.data(), n, static_cast<std::int32_t>(points.size()));
  points.resize(static_cast<std::size_t>(n));
  return points;
}

void WritePoints(CHALVDoc& doc, std::int32_t entity, const std::vector<PointRecord>& points) {
  if (points.empty()) return;
  doc.PutPoints(points.data(), static_cast<std::int32_t>(points.size()), doc.GetEntityFirstPoint(entity), 1);
  doc.UpdateEntityExtents(entity, 1);
}

// The grid header a row belongs to (the nearest header before it), or -1.
std::int32_t GridHeaderOf(const CHALVDoc& doc, std::int32_t row) {
  for (std::int32_t e = row; e >= 0; --e) {
    const unsigned type = doc.GetEntityType(e);
    if (type == kEntGridHeader) return e;
    if (type != kEntGridRow) return -1;
  }
  return -1;
}

// The rows of the grid that follow the header: [first, end).
struct GridRows {
  std::int32_t first = 0;
  std::int32_t end = 0;
};
GridRows RowsOf(const CHALVDoc& doc, std::int32_t header) {
  GridRows rows{header + 1, header + 1};
  const std::int32_t last = std::min(header + doc.GetEntityPointCount(header), doc.GetEntityCount() - 1);
  while (rows.end <= last && doc.GetEntityType(rows.end) == kEntGridRow) ++rows.end;
  return rows;
}

// The entities the undo copy of a changed entity takes: a grid row's whole
// grid, else the entity itself.
void AddUndoUnit(const CHALVDoc& doc, std::int32_t entity, std::vector<std::int32_t>& unit) {
  const std::int32_t header = doc.GetEntityType(entity) == kEntGridRow ? GridHeaderOf(doc, entity) : -1;
  if (doc.GetEntityType(entity) == kEntGridHeader || header >= 0) {
    const std::int32_t h = header >= 0 ? header : entity;
    unit.push_back(h);
    const GridRows rows = RowsOf(doc, h);
    for (std::int32_t r = rows.first; r < rows.end; ++r) unit.push_back(r);
    return;
  }
  // A progressive member's move rebuilds its whole chain.
  const DimensionChain chain = DimensionChainOf(doc, entity);
  for (std::int32_t e = chain.first; e < chain.end; ++e) unit.push_back(e);
}

// Copies the entities into the undo store (mark 1) and ages every other
// entity of the history by one. false with the store and the marks as they
// were when a copy cannot be made.
bool CopyForUndo(CHALVDoc& doc, std::vector<std::int32_t> entities) {
  std::sort(entities.begin(), entities.end());
  entities.erase(std::unique(entities.begin(), entities.end()), entities.end());
  for (std::int32_t e : entities) {
    if (!SaveEntityToUndo(doc, e)) {
      TrimUndoStore(doc, 1);
      return false;
    }
  }
  auto next = entities.begin();
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    if (next != entities.end() && *next == e) {
      SetUndoMark(doc, e, 1);
      ++next;
    } else if (const int mark = GetUndoMark(doc, e); mark != -1 && mark < kMaxUndoAge) {
      SetUndoMark(doc, e, mark + 1);
    }
  }
  return true;
}

void ClearMovedMarks(CHALVDoc& doc) {
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    const int flags = doc.GetEntityFlags(e);
    if (flags & kMovedMark) doc.SetEntityFlags(e, flags & ~kMovedMark);
  }
}

// Erases (or gathers) a whole grid before a change and draws it after.
void EraseGrid(EditRedrawPass& pass, const CHALVDoc& doc, std::int32_t header) {
  const GridRows rows = RowsOf(doc, header);
  if (rows.first >= rows.end) return;
  if (!pass.ShadingMode()) {
    pass.Erase(rows.first);
    return;
  }
  for (std::int32_t r = rows.first; r < rows.end; ++r) pass.Gather(r);
}
void DrawGrid(EditRedrawPass& pass, const CHALVDoc& doc, std::int32_t header) {
  const GridRows rows = RowsOf(doc, header);
  if (rows.first >= rows.end) return;
  if (!pass.ShadingMode()) {
    pass.Draw(rows.first);
    return;
  }
  for (std::int32_t r = rows.first; r < rows.end; ++r) pass.Gather(r);
}

// Moves the point of one entity at `from` (within reach) to `to` by the
// entity's kind. true when its points changed.
bool MoveEntityPoint(CHALVDoc& doc, CHALVView* view, std::int32_t entity, const PointRecord& from,
                     const PointRecord& to, double reach) {
  const unsigned type = doc.GetEntityType(entity);
  // A dimension re-lays itself out around the moved point.
  if (IsDimensionType(type)) return MoveDimensionPoint(doc, view, entity, from, to, nullptr, 0) != 0;
  std::vector<PointRecord> points = ReadPoints(doc, entity);
  if (points.empty()) return false;
  if (type == kEntTextArc) {
    // The text engine moves the centre, start or end and rebuilds the rest.
    constexpr std::size_t kArcTextPoints = 7;
    if (points.size() < kArcTextPoints) return false;
    std::string text;
    doc.GetEntityTextCString(entity, text);
    EntityRecord record{};
    doc.GetEntityRecord(entity, record);
    CHVText engine(&doc, doc.ActiveDrawingView(), text, &record);
    if (!engine.MoveArcTextPoint(nullptr, points.data(), from, to, 0)) return false;
    WritePoints(doc, entity, points);
    return true;
  }
  if (type == kEntText3D || type == kEntText2D) {
    if (points.size() < 4) return false;
    PointRecord corners[4] = {from, from, from, from};
    if (!MoveTextBoxPoint(doc, entity, corners, to)) return false;
    for (int i = 0; i < 4; ++i) TakePlace(points[static_cast<std::size_t>(i)], corners[i]);
    WritePoints(doc, entity, points);
    return true;
  }
  if (type == kEntEllipse || type == kEntEllipseArc) {
    const std::vector<PointRecord> before = points;
    bool moved = false;
    for (std::size_t i = 0; i < std::min<std::size_t>(3, points.size()) && !moved; ++i) {
      if (!WithinOnEachAxis(points[i], from, reach)) continue;
      TakePlace(points[i], to);
      moved = true;
    }
    if (!moved || !RebuildMovedEllipse(type, points.data(), static_cast<std::int32_t>(points.size()))) return false;
    WritePoints(doc, entity, points);
    return true;
  }
  // An arrow's head (its last two points) and a hatch's closing point are
  // not compared; the closing point keeps its offset from the first point.
  std::size_t compared = points.size();
  if (type == kEntArrow) compared = points.size() >= 2 ? points.size() - 2 : 0;
  if (type == kEntHatch) compared = points.size() - 1;
  const PointRecord first = points.front();
  bool moved = false;
  for (std::size_t i = 0; i < compared; ++i) {
    if (!WithinOnEachAxis(points[i], from, reach)) continue;
    TakePlace(points[i], to);
    moved = true;
  }
  if (!moved) return false;
  if (type == kEntHatch && points.size() >= 2 && compared > 0 && WithinOnEachAxis(first, from, reach)) {
    PointRecord& closing = points.back();
    closing.x += points.front().x - first.x;
    closing.y += points.front().y - first.y;
    closing.z += points.front().z - first.z;
  }
  WritePoints(doc, entity, points);
  return true;
}

// The Hammer's weight of a point at distance d within radius r.
double HammerWeight(double d, double r, bool sharp) {
  if (!(r > 0.0) || d > r) return 0.0;
  const double s = (r - d) / r;
  if (sharp) return s * s;
  return (std::sin((2.0 * s - 1.0) * std::numbers::pi / 2.0) + 1.0) / 2.0;
}

double Distance3(const PointRecord& a, const PointRecord& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace

int CHALVCmdExec::MovePoint(std::uint16_t commandId, PointRecord* points, std::int32_t count,
                            std::int32_t* copiedEntities) {
  if (copiedEntities) *copiedEntities = 0;
  CHALVDoc& doc = *m_pDocument;
  CHALVView* view = ActiveViewOf(doc);
  if (!points || count < 2 || !view) return 0;
  const PointRecord from = points[0];
  const PointRecord to = points[1];
  CHALVApp* app = HalvApp();
  // Picks compare all three coordinates while the command runs.
  std::int32_t noSwitch = 0;
  ScopedValue<std::int32_t> threeD(app ? app->m_n2DSelect : noSwitch, 0);
  const double reach = view->PixelsToWorld(kHalfPixel, &from);

  // Every entity at the place first, so that a refusal changes nothing.
  ClearMovedMarks(doc);
  std::vector<std::int32_t> found;
  bool refused = false;
  std::int32_t flags = kPickTypeLetters | kPickSkipMarked;
  if (commandId == kCmdMovePointsOfSelection) flags |= kPickSelectedOnly;
  for (;;) {
    PointRecord at = from;
    std::int32_t entity = -1;
    std::int32_t segment = 0;
    if (!PickEntity({*view, &at, &entity, &segment, nullptr, flags, kPickAperture, kMovePointTypes, -1})) break;
    if (entity < 0 || entity >= doc.GetEntityCount() || !WithinOnEachAxis(at, from, reach)) break;
    doc.OrEntityFlags(entity, kMovedMark);
    if (HasNoPointMove(doc, entity)) refused = true;
    found.push_back(entity);
  }
  ClearMovedMarks(doc);
  if (refused) {
    if (app) app->m_nExtraMessageId = kMsgPointMoveNotAvailable;
    return 0;
  }
  if (found.empty()) return 1;

  std::vector<std::int32_t> copies;
  for (std::int32_t e : found) AddUndoUnit(doc, e, copies);
  if (!CopyForUndo(doc, copies)) return 0;
  if (copiedEntities) *copiedEntities = static_cast<std::int32_t>(copies.size());

  EditRedrawPass pass(doc, ShadingModeSetting());
  std::vector<DimensionChain> movedChains;
  for (std::int32_t e : found) {
    const bool row = doc.GetEntityType(e) == kEntGridRow;
    const std::int32_t header = row ? GridHeaderOf(doc, e) : -1;
    // A chain moves once, by the first of its members found.
    const DimensionChain chain = header >= 0 ? DimensionChain{e, e + 1} : DimensionChainOf(doc, e);
    const auto sameChain = [&](const DimensionChain& c) { return e >= c.first && e < c.end; };
    if (std::any_of(movedChains.begin(), movedChains.end(), sameChain)) continue;
    movedChains.push_back(chain);
    if (header >= 0)
      EraseGrid(pass, doc, header);
    else
      for (std::int32_t m = chain.first; m < chain.end; ++m) pass.Erase(m);
    MoveEntityPoint(doc, view, e, from, to, reach);
    if (header >= 0)
      DrawGrid(pass, doc, header);
    else
      for (std::int32_t m = chain.first; m < chain.end; ++m) pass.Draw(m);
  }
  pass.Finish();
  return 1;
}

int CHALVCmdExec::MovePointsOfSelection(const PointRecord& from, const PointRecord& to,
                                        std::int32_t* copiedEntities) {
  if (copiedEntities) *copiedEntities = 0;
  CHALVDoc& doc = *m_pDocument;
  const double dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
  const auto skipped = [](unsigned type) {
    return type == kEntText2D || type == kEntSymbol || type == kEntGridRow || IsDimensionType(type) ||
           type == kEntBitmap;
  };
  const auto anyMarked = [](const std::vector<PointRecord>& points) {
    return std::any_of(points.begin(), points.end(), IsMarkedPoint);
  };

  // The entities (a grid header stands for its rows) whose points move.
  std::vector<std::int32_t> moving;
  std::vector<std::int32_t> copies;
  for (std::int32_t e : SelectedEntities(doc)) {
    const unsigned type = doc.GetEntityType(e);
    if (skipped(type)) continue;
    bool marked = false;
    if (type == kEntGridHeader) {
      const GridRows rows = RowsOf(doc, e);
      for (std::int32_t r = rows.first; r < rows.end && !marked; ++r) marked = anyMarked(ReadPoints(doc, r));
    } else {
      marked = anyMarked(ReadPoints(doc, e));
    }
    if (!marked) continue;
    moving.push_back(e);
    AddUndoUnit(doc, e, copies);
  }
  if (moving.empty()) return 1;
  if (!CopyForUndo(doc, copies)) return 0;
  if (copiedEntities) *copiedEntities = static_cast<std::int32_t>(copies.size());

  // Moves the marked points of one entity; true when any moved.
  const auto moveMarked = [&](std::int32_t entity) {
    std::vector<PointRecord> points = ReadPoints(doc, entity);
    bool moved = false;
    for (PointRecord& p : points) {
      if (!IsMarkedPoint(p)) continue;
      p.x += dx;
      p.y += dy;
      p.z += dz;
      moved = true;
    }
    if (!moved) return false;
    const unsigned type = doc.GetEntityType(entity);
    if (type == kEntEllipse || type == kEntEllipseArc) RebuildMovedEllipse(type, points.data(), static_cast<std::int32_t>(points.size()));
    WritePoints(doc, entity, points);
    return true;
  };

  EditRedrawPass pass(doc, ShadingModeSetting());
  for (std::int32_t e : moving) {
    if (doc.GetEntityType(e) == kEntGridHeader) {
      EraseGrid(pass, doc, e);
      const GridRows rows = RowsOf(doc, e);
      for (std::int32_t r = rows.first; r < rows.end; ++r) moveMarked(r);
      DrawGrid(pass, doc, e);
      continue;
    }
    pass.Erase(e);
    moveMarked(e);
    pass.Draw(e);
  }
  pass.Finish();
  return 1;
}

int CHALVCmdExec::Hammer(PointRecord* points, std::int32_t count) {
  CHALVDoc& doc = *m_pDocument;
  if (!points || count < 2) return 0;
  const PointRecord p0 = points[0];
  const PointRecord p1 = points[1];
  if (p0.x == p1.x && p0.y == p1.y && p0.z == p1.z) return 1;
  CHALVView* view = ActiveViewOf(doc);
  if (!view) return 0;

  PointRecord at = p0;
  std::int32_t picked = -1;
  std::int32_t segment = 0;
  if (!PickEntity({*view, &at, &picked, &segment, nullptr, kPickGridHeaders | kPickEditableOnly, kPickAperture,
                   nullptr, -1}))
    return 0;
  const std::int32_t header = doc.GetEntityType(picked) == kEntGridHeader ? picked : GridHeaderOf(doc, picked);
  if (header < 0) return 0;

  const CHALVApp* app = HalvApp();
  const double radius = app ? app->m_cmdOptions.hammerValue : 160.0;
  const bool sharp = app && app->m_cmdOptions.hammerSwitch1 == 1;
  const bool freeSwitch = app && app->m_cmdOptions.hammerSwitch2 != 0;

  const GridRows rowRange = RowsOf(doc, header);
  const std::int32_t rows = rowRange.end - rowRange.first;
  if (rows < 2 || rows != doc.GetEntityPointCount(header)) return 0;
  const std::int32_t cols = doc.GetEntityPointCount(rowRange.first);
  if (cols < 2) return 0;
  for (std::int32_t r = rowRange.first; r < rowRange.end; ++r)
    if (doc.GetEntityPointCount(r) < cols) return 0;

  std::unique_ptr<PointRecord[]> row(new (std::nothrow) PointRecord[static_cast<std::size_t>(cols) + 1]);
  std::unique_ptr<PointRecord[]> top(new (std::nothrow) PointRecord[static_cast<std::size_t>(cols) + 1]);
  std::unique_ptr<PointRecord[]> bottom(new (std::nothrow) PointRecord[static_cast<std::size_t>(cols) + 1]);
  std::unique_ptr<double[]> topDistance(new (std::nothrow) double[static_cast<std::size_t>(cols)]);
  std::unique_ptr<double[]> bottomDistance(new (std::nothrow) double[static_cast<std::size_t>(cols)]);
  if (!row || !top || !bottom || !topDistance || !bottomDistance) return 0;

  std::int32_t n = 0;
  doc.GetEntityPoints(rowRange.first, top.get(), n, cols);
  doc.GetEntityPoints(rowRange.end - 1, bottom.get(), n, cols);
  bool closed = true;
  for (std::int32_t c = 0; c < cols && closed; ++c) closed = WithinOnEachAxis(top[c], bottom[c], kClosedSurfaceTolerance);
  const bool freeEdges = freeSwitch || rows == 2 || cols == 2 || closed;
  for (std::int32_t c = 0; c < cols; ++c) {
    topDistance[c] = Distance3(p0, top[c]);
    bottomDistance[c] = Distance3(p0, bottom[c]);
  }

  const double dx = p1.x - p0.x, dy = p1.y - p0.y, dz = p1.z - p0.z;
  EditRedrawPass pass(doc, ShadingModeSetting());
  EraseGrid(pass, doc, header);
  for (std::int32_t i = 0; i < rows; ++i) {
    if (!freeEdges && (i == 0 || i == rows - 1)) continue;
    const std::int32_t entity = rowRange.first + i;
    doc.GetEntityPoints(entity, row.get(), n, cols);
    const double v = static_cast<double>(i) / static_cast<double>(rows - 1);
    const double left = Distance3(p0, row[0]);
    const double right = Distance3(p0, row[cols - 1]);
    bool changed = false;
    for (std::int32_t c = 0; c < cols; ++c) {
      double reach = radius;
      if (!freeEdges) {
        if (c == 0 || c == cols - 1) continue;
        const double u = static_cast<double>(c) / static_cast<double>(cols - 1);
        reach = std::min({radius, left + (right - left) * u, topDistance[c] + (bottomDistance[c] - topDistance[c]) * v});
      }
      const double weight = HammerWeight(Distance3(p0, row[c]), reach, sharp);
      if (weight == 0.0) continue;
      row[c].x += weight * dx;
      row[c].y += weight * dy;
      row[c].z += weight * dz;
      changed = true;
    }
    if (!changed) continue;
    doc.PutPoints(row.get(), cols, doc.GetEntityFirstPoint(entity), 1);
    doc.UpdateEntityExtents(entity, 1);
  }
  DrawGrid(pass, doc, header);
  pass.Finish();
  return 1;
}
