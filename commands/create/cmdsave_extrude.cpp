// Extrude: the selected line-like entities, planes and grids dragged along
// the polyline of the entered points, or carried along a picked line or
// curve (square to it on request), growing or shrinking by the scale
// table; planes and grids are closed into solids.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <list>
#include <optional>
#include <vector>

#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "core/pathgeometry.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "core/vecmath.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/memory/memory.h"
#include "view/halvview.h"
#include "view/pick.h"
#include "view/pointframes.h"

namespace {

// The main frame's point block that holds the row being built.
constexpr int kRowBlock = 0;
// "Varying scale takes at most 200 path points."
constexpr std::int32_t kMsgTooManyScalePoints = 64983;
constexpr double kPickAperture = 20.0;
// Path points closer than this in every coordinate are one point.
constexpr double kRepeatedPathPoint = 0.00001;
// The path's ends this close in every coordinate close it.
constexpr double kClosedPath = 0.0001;
// An entered point this close (squared) to a path point moves it.
constexpr double kScalePointSnap = 1.5;
constexpr double kShortestDirection = 1e-15;
constexpr double kPlanarTolerance = 0.000001;
// Strings are left to the completion's roll-back.
constexpr std::int32_t kKeepStrings = 0x7FFFFFFF;

bool ExtrudesType(unsigned type) { return type == kEntGridHeader || IsProfileType(type); }

// The scale table as the command reads it.
struct Scales {
  bool varying = false;
  const float* entries = nullptr;
  double Entry(std::int32_t k) const {
    return entries && k >= 0 && k < static_cast<std::int32_t>(CHALVApp::kScaleFactorCount)
               ? static_cast<double>(entries[k])
               : 1.0;
  }
};
Scales CurrentScales() {
  Scales s;
  if (const CHALVApp* app = HalvApp()) {
    s.varying = app->m_inputSettings.extrudeVaryingScale;
    s.entries = app->m_varyingScales.factors.data();
  }
  return s;
}

// Refuses a varying scale whose path needs entries beyond the table.
bool ScaleTableHolds(const Scales& scales, std::int32_t pathPoints) {
  if (!scales.varying || pathPoints <= static_cast<std::int32_t>(CHALVApp::kScaleFactorCount)) return true;
  if (CHALVApp* app = HalvApp()) app->m_nExtraMessageId = kMsgTooManyScalePoints;
  return false;
}

double Distance(const PointRecord& a, const PointRecord& b) { return std::sqrt(SquaredDistance3D(a, b)); }

// The main frame's row block, held for one command: locked while held and
// refused while another user holds it. Without a frame the command has a
// block of its own.
class RowBlock {
 public:
  RowBlock() {
    CMainFrame* frame = AppMainFrame();
    if (!frame) {
      own_.emplace(PointWorkBuffer::Fill::kUnfilled);
      if (own_->IsValid()) data_ = own_->data();
      return;
    }
    platform::MemHandle h = frame->PointBlock(kRowBlock);
    if (!h || platform::MemLockCount(h) != 0 || platform::MemSize(h) < PointWorkBuffer::kBytes) return;
    data_ = static_cast<PointRecord*>(platform::MemLock(h));
    if (data_) handle_ = h;
  }
  ~RowBlock() {
    if (handle_) platform::MemUnlock(handle_);
  }
  RowBlock(const RowBlock&) = delete;
  RowBlock& operator=(const RowBlock&) = delete;
  PointRecord* data() const { return data_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  platform::MemHandle handle_ = nullptr;
  std::optional<PointWorkBuffer> own_;
  PointRecord* data_ = nullptr;
};

// The selection markers are erased while the command works and drawn again
// on every way out.
class MarkersHidden {
 public:
  explicit MarkersHidden(CHALVDoc& doc) : doc_(doc) { doc_.DrawSelectionHandles(2); }
  ~MarkersHidden() {
    doc_.RebuildSelectionList();
    doc_.DrawSelectionHandles(1);
  }
  MarkersHidden(const MarkersHidden&) = delete;
  MarkersHidden& operator=(const MarkersHidden&) = delete;

 private:
  CHALVDoc& doc_;
};

// Everything a failing extrusion must give back: what it added, the solid
// ids it took and the sources it made part of a solid.
class ExtrudeRollback {
 public:
  explicit ExtrudeRollback(CHALVDoc& doc)
      : doc_(doc), entities_(doc.GetEntityCount()), points_(doc.GetPointCount()) {}
  void TookSolid(int id) { solids_.push_back(id); }
  void ChangedSource(std::int32_t entity) { sources_.push_back({entity, doc_.GetEntitySolid(entity)}); }
  int Fail() {
    for (auto it = sources_.rbegin(); it != sources_.rend(); ++it) doc_.SetEntitySolid(it->entity, it->solid);
    doc_.DropEntitiesFrom(entities_, points_, kKeepStrings);
    for (int id : solids_) doc_.FreeSolidId(id, 0);
    return 0;
  }
  std::int32_t Entities() const { return entities_; }

 private:
  struct Source {
    std::int32_t entity;
    std::int16_t solid;
  };
  CHALVDoc& doc_;
  std::int32_t entities_;
  std::int32_t points_;
  std::vector<int> solids_;
  std::vector<Source> sources_;
};

// The points of an entity expanded by its type; its count (0 when none).
int ExpandedPoints(const CHALVDoc& doc, std::int32_t entity, PointRecord* out) {
  std::int32_t n = 0;
  doc.GetEntityPoints(entity, out, n, PointWorkBuffer::kCapacity);
  int count = n;
  const unsigned type = doc.GetEntityType(entity);
  if (type != kEntPlane && !ExpandPathPoints(type, out, count)) return 0;
  return std::clamp(count, 0, PointWorkBuffer::kCapacity);
}

// The four border lines of a grid: first row, first column, last row, last
// column.
int GridBorder(const CHALVDoc& doc, std::int32_t header, int border, PointRecord* out) {
  const std::int32_t rows = doc.GetEntityPointCount(header);
  if (rows < 1) return 0;
  const int columns = doc.GetEntityPointCount(header + 1);
  std::int32_t n = 0;
  switch (border) {
    case 0: doc.GetEntityPoints(header + 1, out, n, PointWorkBuffer::kCapacity); break;
    case 1: doc.GetGridColumn(header, 0, out, n); break;
    case 2: doc.GetEntityPoints(header + rows, out, n, PointWorkBuffer::kCapacity); break;
    default: doc.GetGridColumn(header, columns - 1, out, n); break;
  }
  return n;
}

// Gives the entities from first on the source's colour, material, layer
// and smooth flag, the solid id and (when selectedMark) the selected mark.
void TakeSourceAttributes(CHALVDoc& doc, std::int32_t first, const EntityRecord& source, int solid,
                          bool selectedMark) {
  for (std::int32_t e = first; e < doc.GetEntityCount(); ++e) {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    r.color = source.color;
    r.material = source.material;
    r.layer = source.layer;
    r.smooth = source.smooth;
    r.solid = static_cast<std::int16_t>(solid);
    if (selectedMark) r.mark = kMarkSelected;
    doc.PutEntityRecord(e, r);
  }
}

}  // namespace

// ---- Straight extrusion -----------------------------------------------------------------

int CHALVCmdSave::ExtrudeRows(const PointRecord* path, std::int32_t count, const PointRecord* profile,
                              std::int32_t profileCount, double length, std::int32_t& rows) {
  RowBlock row;
  if (!row) return 0;
  const Scales scales = CurrentScales();
  const PointRecord centre = m_pDocument->Handles().points[0];
  double scale = 1.0;
  double along = 0.0;
  for (std::int32_t k = 1; k < count; ++k) {
    const double segment = Distance(path[k - 1], path[k]);
    along += segment;
    double next = scale;
    if (scales.varying)
      next = scales.Entry(k);
    else if (length != 0.0)
      next = 1.0 + (scales.Entry(0) - 1.0) * along / length;
    const bool changed = next != scale;
    scale = next;
    if (segment == 0.0 && (!scales.varying || !changed)) {
      --rows;
      continue;
    }
    for (std::int32_t i = 0; i < profileCount; ++i) {
      PointRecord p = profile[i];
      p.x = centre.x + (p.x - centre.x) * scale + (path[k].x - path[0].x);
      p.y = centre.y + (p.y - centre.y) * scale + (path[k].y - path[0].y);
      p.z = centre.z + (p.z - centre.z) * scale + (path[k].z - path[0].z);
      row.data()[i] = p;
    }
    if (Add(kEntGridRow, row.data(), profileCount) != 1) return 0;
  }
  return 1;
}

int CHALVCmdSave::Extrude(std::uint16_t, PointRecord* path, std::int32_t count) {
  if (count < 2) return 0;
  const Scales scales = CurrentScales();
  if (!ScaleTableHolds(scales, count)) return 0;
  CHALVDoc& doc = *m_pDocument;
  double length = 0.0;
  for (std::int32_t k = 1; k < count; ++k) length += Distance(path[k - 1], path[k]);

  ExtrudeRollback rollback(doc);
  PointWorkBuffer profile(PointWorkBuffer::Fill::kUnfilled);
  if (!profile.IsValid()) return 0;
  MarkersHidden markers(doc);
  const double endScale = scales.varying ? scales.Entry(count - 1) : scales.Entry(0);
  const PointRecord centre = doc.Handles().points[0];
  const PointRecord offset{path[count - 1].x - path[0].x, path[count - 1].y - path[0].y,
                           path[count - 1].z - path[0].z, 0.0, 0};
  const auto moveToEnd = [&](PointRecord* p, int n) {
    for (int i = 0; i < n; ++i) {
      p[i].x = centre.x + (p[i].x - centre.x) * endScale + offset.x;
      p[i].y = centre.y + (p[i].y - centre.y) * endScale + offset.y;
      p[i].z = centre.z + (p[i].z - centre.z) * endScale + offset.z;
    }
  };
  // One grid: the line as it is, then one row per path point.
  const auto extrudeLine = [&](int n) {
    const std::int32_t header = doc.GetEntityCount();
    if (n < 1 || Add(kEntGridHeader, profile.data(), count) != 1) return false;
    PointWorkBuffer first(PointWorkBuffer::Fill::kUnfilled);
    if (!first.IsValid()) return false;
    std::copy(profile.data(), profile.data() + n, first.data());
    if (Add(kEntGridRow, first.data(), n) != 1) return false;
    std::int32_t rows = count;
    if (!ExtrudeRows(path, count, profile.data(), n, length, rows)) return false;
    doc.SetEntityPointCount(header, rows);
    return true;
  };

  const std::int32_t sources = rollback.Entities();
  for (std::int32_t e = 0; e < sources; ++e) {
    if (!(doc.GetEntityFlags(e) & kMarkSelected) || !ExtrudesType(doc.GetEntityType(e))) continue;
    EntityRecord record{};
    doc.GetEntityRecord(e, record);
    const bool closedShape = record.entityType == kEntPlane || record.entityType == kEntGridHeader;
    const int solid = record.group != 0 || record.solid != 0 || closedShape ? doc.GetFreeSolidId() : 0;
    const std::int32_t firstAdded = doc.GetEntityCount();
    const bool endPlane = closedShape && endScale != 0.0;

    if (record.entityType == kEntGridHeader) {
      for (int border = 0; border < 4; ++border)
        if (!extrudeLine(GridBorder(doc, e, border, profile.data()))) return rollback.Fail();
      if (endPlane) {
        const std::int32_t rows = record.pointCount;
        if (Add(kEntGridHeader, profile.data(), rows) != 1) return rollback.Fail();
        for (std::int32_t r = 1; r <= rows; ++r) {
          std::int32_t n = 0;
          doc.GetEntityPoints(e + r, profile.data(), n, PointWorkBuffer::kCapacity);
          moveToEnd(profile.data(), n);
          if (Add(kEntGridRow, profile.data(), n) != 1) return rollback.Fail();
        }
      }
    } else {
      const int n = ExpandedPoints(doc, e, profile.data());
      if (!extrudeLine(n)) return rollback.Fail();
      if (endPlane) {
        std::int32_t m = 0;
        doc.GetEntityPoints(e, profile.data(), m, PointWorkBuffer::kCapacity);
        moveToEnd(profile.data(), m);
        if (Add(kEntPlane, profile.data(), m) != 1) return rollback.Fail();
      }
    }
    TakeSourceAttributes(doc, firstAdded, record, solid, true);
    if (solid != 0) {
      // The source stays in place as the start of the solid (a grid with its rows).
      const std::int32_t last = record.entityType == kEntGridHeader ? e + record.pointCount : e;
      for (std::int32_t s = e; s <= last; ++s) {
        rollback.ChangedSource(s);
        doc.SetEntitySolid(s, static_cast<std::int16_t>(solid));
      }
      doc.UseSolidId(solid);
      rollback.TookSolid(solid);
    }
  }
  return 1;
}

// ---- Along a curve ---------------------------------------------------------------------------

namespace {

struct PathNode {
  PointRecord p{};
  bool marker = false;
  double scale = 0.0;
};

void UnitDirection(const PointRecord& from, const PointRecord& to, double* out) {
  out[0] = to.x - from.x;
  out[1] = to.y - from.y;
  out[2] = to.z - from.z;
  const double length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
  if (length > 0.0)
    for (int i = 0; i < 3; ++i) out[i] /= length;
}

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// 3x3 row-major: out = m * v.
void Apply(const double* m, const PointRecord& v, PointRecord& out) {
  const double x = v.x, y = v.y, z = v.z;
  out.x = m[0] * x + m[1] * y + m[2] * z;
  out.y = m[3] * x + m[4] * y + m[5] * z;
  out.z = m[6] * x + m[7] * y + m[8] * z;
}

// m := R * m, where R turns the unit direction a onto b.
void TurnOnto(double* m, const double* a, const double* b) {
  double r[3][3];
  RotationBetweenVectors(a, b, r);
  PreMultiplyMatrix3(m, Vector3{r[0][0], r[0][1], r[0][2]}, Vector3{r[1][0], r[1][1], r[1][2]},
                     Vector3{r[2][0], r[2][1], r[2][2]});
}

// The path and how profiles are carried along it.
struct CurvePath {
  std::vector<PathNode> nodes;
  bool closed = false;
  double length = 0.0;
  Scales scales;
  bool perpendicular = false;
  bool planar = false;
  double normal[3] = {0.0, 0.0, 1.0};  // N0, the profiles' normal
  double start[3] = {1.0, 0.0, 0.0};   // T0, the direction at the first node

  double EndScale() const { return scales.varying ? nodes.back().scale : scales.Entry(0); }
  // The node's direction in perpendicular mode.
  void Direction(std::size_t j, double* out) const {
    const std::size_t last = nodes.size() - 1;
    if (j == 0 || (j == last && closed)) {
      std::copy(start, start + 3, out);
      return;
    }
    double incoming[3];
    UnitDirection(nodes[j - 1].p, nodes[j].p, incoming);
    if (j == last) {
      std::copy(incoming, incoming + 3, out);
      return;
    }
    UnitDirection(nodes[j].p, nodes[j + 1].p, out);
    AddBisectorDirection(out, incoming);
  }
};

// Carries one profile (points relative to the scaling centre) along the
// path, a row per node, through add (which adds one row and answers
// whether it could). rows counts the rows added; lastTurn and lastScale
// are what the last row was carried with. False when an addition fails or
// a mitre plane lies along its segment.
template <typename AddRow>
bool CarryAlongPath(const CurvePath& path, const PointRecord* q, int n, PointRecord* row, PointRecord* previous,
                    std::int32_t& rows, double* lastTurn, double& lastScale, AddRow add) {
  const std::size_t count = path.nodes.size();
  double turn[9];
  IdentityMatrix3(turn);
  double current[3] = {path.normal[0], path.normal[1], path.normal[2]};
  double scale = 1.0;
  double previousScale = 1.0;
  double along = 0.0;
  rows = 0;
  std::size_t previousNode = 0;
  for (std::size_t j = 0; j < count; ++j) {
    const PointRecord& pj = path.nodes[j].p;
    if (j > 0) {
      const double segmentIn = Distance(path.nodes[j - 1].p, pj);
      along += segmentIn;
      double next = scale;
      if (path.scales.varying)
        next = path.nodes[j].scale;
      else if (path.length != 0.0)
        next = 1.0 + (path.scales.Entry(0) - 1.0) * along / path.length;
      const bool changed = next != scale;
      scale = next;
      const double leaving = j + 1 < count ? Distance(pj, path.nodes[j + 1].p) : segmentIn;
      if (leaving == 0.0 && (!path.scales.varying || !changed)) continue;
    }
    double direction[3] = {0.0, 0.0, 0.0};
    if (path.perpendicular) {
      path.Direction(j, direction);
      TurnOnto(turn, current, direction);
      std::copy(direction, direction + 3, current);
    }
    const bool mitre = path.perpendicular && path.planar && j > 0;
    if (!mitre) {
      // The first node's scale is 1, so the mitre's first row is M0 Q' + P0.
      for (int i = 0; i < n; ++i) {
        PointRecord p = q[i];
        if (path.perpendicular) Apply(turn, q[i], p);
        row[i] = q[i];
        row[i].x = p.x * scale + pj.x;
        row[i].y = p.y * scale + pj.y;
        row[i].z = p.z * scale + pj.z;
      }
      if (path.perpendicular && path.planar) std::copy(row, row + n, previous);
    } else if (path.closed && j == count - 1) {
      // The last row is the first scaled about the last node, so the sweep
      // closes exactly.
      for (int i = 0; i < n; ++i) {
        row[i] = previous[i];
        row[i].x = pj.x + (previous[i].x - pj.x) * scale;
        row[i].y = pj.y + (previous[i].y - pj.y) * scale;
        row[i].z = pj.z + (previous[i].z - pj.z) * scale;
      }
    } else {
      // The row before, scaled about its node, moved along the incoming
      // segment onto the plane square to this node's direction.
      const PointRecord& pp = path.nodes[previousNode].p;
      double incoming[3];
      UnitDirection(pp, pj, incoming);
      const double across = Dot(incoming, direction);
      if (across == 0.0) return false;
      const double ratio = previousScale != 0.0 ? scale / previousScale : 0.0;
      for (int i = 0; i < n; ++i) {
        PointRecord& x = row[i];
        x.x = pp.x + (x.x - pp.x) * ratio;
        x.y = pp.y + (x.y - pp.y) * ratio;
        x.z = pp.z + (x.z - pp.z) * ratio;
        const double toPlane[3] = {pj.x - x.x, pj.y - x.y, pj.z - x.z};
        const double t = Dot(toPlane, direction) / across;
        x.x += t * incoming[0];
        x.y += t * incoming[1];
        x.z += t * incoming[2];
      }
    }
    if (!add(row)) return false;
    ++rows;
    previousNode = j;
    previousScale = scale;
    std::copy(turn, turn + 9, lastTurn);
    lastScale = scale;
  }
  return true;
}

}  // namespace

int CHALVCmdSave::ExtrudeAlongCurve() {
  CHALVDoc& doc = *m_pDocument;
  std::vector<PointRecord> entered;
  std::int32_t enteredCount = 0;
  doc.CopyCommandPointsToList(entered, enteredCount);
  if (enteredCount < 1 || !m_pView) return 0;
  CurvePath path;
  path.scales = CurrentScales();
  // Scale point k reads entry k + 1 of the table.
  if (!ScaleTableHolds(path.scales, enteredCount)) return 0;
  ExtrudeRollback rollback(doc);
  const std::int32_t sourceEnd = rollback.Entities();

  PointRecord picked[3] = {entered[0], entered[0], entered[0]};
  std::int32_t pathEntity = -1;
  std::int32_t segment = -1;
  if (!PickEntity({*m_pView, picked, &pathEntity, &segment, nullptr, kPickTypeLetters, kPickAperture, kLinePathTypes,
                   -1}) ||
      pathEntity < 0)
    return 0;
  PointWorkBuffer block(PointWorkBuffer::Fill::kUnfilled);
  if (!block.IsValid()) return 0;
  if (doc.GetEntityPointCount(pathEntity) < 2) return 0;
  const int expanded = ExpandedPoints(doc, pathEntity, block.data());
  if (expanded < 2) return 0;

  // The path list without repeated points.
  std::list<PathNode> list;
  for (int i = 0; i < expanded; ++i) {
    const PointRecord& p = block[i];
    if (!list.empty()) {
      const PointRecord& q = list.back().p;
      if (std::fabs(p.x - q.x) < kRepeatedPathPoint && std::fabs(p.y - q.y) < kRepeatedPathPoint &&
          std::fabs(p.z - q.z) < kRepeatedPathPoint)
        continue;
    }
    list.push_back(PathNode{p, false, 0.0});
  }

  // Scale points placed on the path, through a temporary line along it.
  bool anyMarker = false;
  if (enteredCount > 1) {
    std::vector<std::list<PathNode>::iterator> original;
    for (auto it = list.begin(); it != list.end(); ++it) original.push_back(it);
    std::int32_t n = 0;
    for (const PathNode& node : list) block[n++] = node.p;
    const std::int32_t temporary = doc.GetEntityCount();
    const std::int32_t pointsBefore = doc.GetPointCount();
    if (Add(kEntVector, block.data(), n) != 1) return 0;
    std::vector<int> inserted(original.size(), 0);
    std::vector<std::list<PathNode>::iterator> lastInserted(original.size(), list.end());
    for (std::int32_t k = 1; k < enteredCount; ++k) {
      PointRecord e[3] = {entered[static_cast<std::size_t>(k)], entered[static_cast<std::size_t>(k)],
                          entered[static_cast<std::size_t>(k)]};
      std::int32_t found = -1;
      std::int32_t j = -1;
      if (!PickEntity({*m_pView, e, &found, &j, nullptr, kPickVectors | kPickWithEnds, kPickAperture, nullptr,
                       temporary}) ||
          found != temporary || j < 0 || j >= static_cast<std::int32_t>(original.size()))
        continue;
      const PathNode placed{e[0], true, 0.0};
      const std::size_t js = static_cast<std::size_t>(j);
      auto a = inserted[js] > 0 ? lastInserted[js] : original[js];
      for (int tries = 0; tries <= inserted[js] && a != list.end(); ++tries, ++a) {
        auto b = std::next(a);
        if (b == list.end()) break;
        if (SquaredDistance3D(a->p, placed.p) <= kScalePointSnap) {
          *a = placed;
        } else if (SquaredDistance3D(placed.p, b->p) <= kScalePointSnap) {
          *b = placed;
        } else if (SquaredDistance3D(a->p, b->p) > SquaredDistance3D(a->p, placed.p)) {
          lastInserted[js] = list.insert(b, placed);
          ++inserted[js];
        } else {
          continue;
        }
        anyMarker = true;
        break;
      }
    }
    doc.DropEntitiesFrom(temporary, pointsBefore, kKeepStrings);
  }
  path.nodes.assign(list.begin(), list.end());
  const std::size_t m = path.nodes.size();
  if (m < 2) return 0;
  const PointRecord& firstNode = path.nodes.front().p;
  const PointRecord& lastNode = path.nodes.back().p;
  path.closed = std::fabs(firstNode.x - lastNode.x) <= kClosedPath && std::fabs(firstNode.y - lastNode.y) <= kClosedPath &&
                std::fabs(firstNode.z - lastNode.z) <= kClosedPath;
  for (std::size_t j = 1; j < m; ++j) path.length += Distance(path.nodes[j - 1].p, path.nodes[j].p);

  // Node scales: linear from entry s at one placed point to entry s + 1 at
  // the next; 1 after the last. Without placed points every node keeps 1.
  if (!anyMarker) {
    for (PathNode& node : path.nodes) node.scale = 1.0;
  } else {
    std::int32_t s = 0;
    std::size_t stretchStart = 0;
    double along = 0.0;
    for (std::size_t j = 0; j < m; ++j) {
      if (j > 0) along += Distance(path.nodes[j - 1].p, path.nodes[j].p);
      path.nodes[j].scale = along;
      if (!path.nodes[j].marker) continue;
      const double stretch = along;
      const double from = path.scales.Entry(s);
      const double to = path.scales.Entry(s + 1);
      for (std::size_t k = stretchStart; k <= j; ++k)
        path.nodes[k].scale = stretch > 0.0 ? from + (to - from) * path.nodes[k].scale / stretch : to;
      ++s;
      stretchStart = j + 1;
      along = 0.0;
    }
    for (std::size_t k = stretchStart; k < m; ++k) path.nodes[k].scale = 1.0;
  }

  // Perpendicular mode: the profiles' normal and the start direction.
  const CHALVApp* app = HalvApp();
  path.perpendicular = app && app->m_staged.extrudePerpendicular != 0;
  if (path.perpendicular) {
    bool haveNormal = false;
    for (std::int32_t e = 0; e < sourceEnd && !haveNormal; ++e) {
      if (!(doc.GetEntityFlags(e) & kMarkSelected) || doc.GetEntityType(e) == kEntGridHeader) continue;
      std::int32_t n = 0;
      doc.GetEntityPoints(e, block.data(), n, PointWorkBuffer::kCapacity);
      haveNormal = n >= 3 && PolygonNormal(block.data(), n, &path.normal[0], &path.normal[1], &path.normal[2], 0) == 1;
    }
    path.planar = haveNormal;
    for (std::int32_t e = 0; e < sourceEnd && path.planar; ++e) {
      if (!(doc.GetEntityFlags(e) & kMarkSelected)) continue;
      if (doc.GetEntityType(e) == kEntGridHeader) {
        path.planar = false;
        break;
      }
      std::int32_t n = 0;
      doc.GetEntityPoints(e, block.data(), n, PointWorkBuffer::kCapacity);
      for (std::int32_t i = 1; i < n && path.planar; ++i) {
        const double d[3] = {block[i].x - block[0].x, block[i].y - block[0].y, block[i].z - block[0].z};
        path.planar = std::fabs(Dot(d, path.normal)) <= kPlanarTolerance;
      }
    }
    bool haveStart = false;
    for (std::size_t j = 1; j < m && !haveStart; ++j) {
      if (Distance(firstNode, path.nodes[j].p) >= kShortestDirection) {
        UnitDirection(firstNode, path.nodes[j].p, path.start);
        haveStart = true;
      }
    }
    if (haveStart && path.closed) {
      haveStart = false;
      for (std::size_t j = m - 1; j-- > 0 && !haveStart;) {
        if (Distance(path.nodes[j].p, lastNode) > 0.0) {
          double endDirection[3];
          UnitDirection(path.nodes[j].p, lastNode, endDirection);
          AddBisectorDirection(path.start, endDirection);
          haveStart = true;
        }
      }
    }
    path.perpendicular = haveNormal && haveStart;
    if (!path.perpendicular) path.planar = false;
  }

  const double endScale = path.EndScale();
  RowBlock row;
  PointWorkBuffer previous(PointWorkBuffer::Fill::kUnfilled);
  if (!row || !previous.IsValid()) return 0;
  MarkersHidden markers(doc);
  const PointRecord centre = doc.Handles().points[0];
  int solid = 0;
  const auto addRow = [&](int n) { return [&, n](PointRecord* r) { return Add(kEntGridRow, r, n) == 1; }; };
  // One profile (relative to the centre) carried along the path as a grid.
  const auto carry = [&](const PointRecord* q, int n, double* lastTurn, double& lastScale) {
    const std::int32_t header = doc.GetEntityCount();
    if (n < 1 || Add(kEntGridHeader, row.data(), static_cast<std::int32_t>(m)) != 1) return false;
    std::int32_t rows = 0;
    if (!CarryAlongPath(path, q, n, row.data(), previous.data(), rows, lastTurn, lastScale, addRow(n))) return false;
    doc.SetEntityPointCount(header, rows);
    return true;
  };
  // The points of a row carried to node `at` by the turn and scale given.
  const auto carriedRow = [&](PointRecord* q, int n, const double* turn, double scale, const PointRecord& at) {
    for (int i = 0; i < n; ++i) {
      PointRecord p = q[i];
      if (turn) Apply(turn, q[i], p);
      q[i].x = p.x * scale + at.x;
      q[i].y = p.y * scale + at.y;
      q[i].z = p.z * scale + at.z;
    }
  };
  const auto relative = [&](PointRecord* p, int n) {
    for (int i = 0; i < n; ++i) {
      p[i].x -= centre.x;
      p[i].y -= centre.y;
      p[i].z -= centre.z;
    }
  };
  double startTurn[9];
  IdentityMatrix3(startTurn);
  if (path.perpendicular) TurnOnto(startTurn, path.normal, path.start);

  for (std::int32_t e = 0; e < sourceEnd; ++e) {
    if (!(doc.GetEntityFlags(e) & kMarkSelected) || !ExtrudesType(doc.GetEntityType(e))) continue;
    const std::int32_t firstAdded = doc.GetEntityCount();
    EntityRecord record{};
    doc.GetEntityRecord(e, record);
    const bool grid = record.entityType == kEntGridHeader;
    const bool planeSource = record.entityType == kEntPlane;
    if ((record.group != 0 || record.solid != 0 || planeSource || grid) && solid == 0) {
      solid = doc.GetFreeSolidId();
      doc.UseSolidId(solid);
      rollback.TookSolid(solid);
    }
    const bool endPlane = !path.closed && (planeSource || grid) && endScale != 0.0;
    const bool startPlane = !path.closed && path.scales.Entry(0) != 0.0 && planeSource;
    double lastTurn[9];
    IdentityMatrix3(lastTurn);
    double lastScale = 1.0;
    const double* turnAtStart = path.perpendicular ? startTurn : nullptr;

    if (grid) {
      const std::int32_t sourceRows = record.pointCount;
      const auto addGridAt = [&](const double* turn, double scale, const PointRecord& at) {
        if (Add(kEntGridHeader, block.data(), sourceRows) != 1) return false;
        for (std::int32_t r = 1; r <= sourceRows; ++r) {
          std::int32_t n = 0;
          doc.GetEntityPoints(e + r, block.data(), n, PointWorkBuffer::kCapacity);
          relative(block.data(), n);
          carriedRow(block.data(), n, turn, scale, at);
          if (Add(kEntGridRow, block.data(), n) != 1) return false;
        }
        return true;
      };
      if (!path.closed && !addGridAt(turnAtStart, 1.0, firstNode)) return rollback.Fail();
      for (int border = 0; border < 4; ++border) {
        const int n = GridBorder(doc, e, border, block.data());
        relative(block.data(), n);
        if (!carry(block.data(), n, lastTurn, lastScale)) return rollback.Fail();
      }
      if (endPlane && !addGridAt(path.perpendicular ? lastTurn : nullptr, endScale, lastNode)) return rollback.Fail();
    } else {
      const int n = ExpandedPoints(doc, e, block.data());
      if (n < 1) continue;
      relative(block.data(), n);
      if (startPlane) {
        std::copy(block.data(), block.data() + n, row.data());
        carriedRow(row.data(), n, turnAtStart, 1.0, firstNode);
        if (Add(kEntPlane, row.data(), n) != 1) return rollback.Fail();
      }
      if (!carry(block.data(), n, lastTurn, lastScale)) return rollback.Fail();
      // row still holds the last row added.
      if (endPlane && Add(kEntPlane, row.data(), n) != 1) return rollback.Fail();
    }
    TakeSourceAttributes(doc, firstAdded, record, solid, false);
  }
  return 1;
}
