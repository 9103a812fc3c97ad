// The two-solid commands: Solid Add, Solid Intersect, Interference Check
// and the subtract forms (SolidBoolean), Solid Subtract over a target solid
// or group, and what every run shares: the usable-entity rule, whether a
// solid's surface is closed, and the removal of degenerate planes.

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>

#include "commands/solid/solid.h"
#include "commands/solid/solidcommands.h"
#include "commands/solid/solidhost.h"
#include "core/box.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"

namespace {


constexpr double kSameEnd = 1e-6;  // vertices this near are one when a surface's closure is checked

}  // namespace

// ---- What every command shares --------------------------------------------------------------

bool CHALVSolid::Usable(std::int32_t entity) const {
  const CHALVDoc& doc = *m_pDocument;
  const std::uint8_t layer = doc.GetEntityLayer(entity);
  if ((doc.GetLayerStatus(layer) & kLayerVisibleEditable) != kLayerVisibleEditable) return false;
  // When m_bMultipleLayer is off, an entity on another visible and editable layer is still
  // refused; it has to lie on the current layer m_nLayer.
  return doc.m_bMultipleLayer || layer == static_cast<std::uint8_t>(doc.m_nLayer);
}

// Judges planes of exactly three stored points; others are not reported even if two of their
// points coincide. The limit of 1e-48 is far below the spacing of doubles at drawing sizes (about
// 2e-16 next to 1.0), so in practice it asks for equal coordinates and a merely thin triangle is
// kept.
bool CHALVSolid::IsDegeneratePlane(const CHALVDoc& doc, std::int32_t entity) {
  if (doc.GetEntityType(entity) != kEntPlane || doc.GetEntityPointCount(entity) != 3) return false;
  PointRecord p[3];
  doc.GetEntityPointRange(entity, 0, 3, p);
  const auto same = [](const PointRecord& a, const PointRecord& b) {
    return std::fabs(a.x - b.x) < 1e-48 && std::fabs(a.y - b.y) < 1e-48 && std::fabs(a.z - b.z) < 1e-48;
  };
  return same(p[0], p[1]) || same(p[1], p[2]) || same(p[0], p[2]);
}

// Flags first and deletes in one go afterwards, so indices stay put during the scan. Entity
// indices held by a caller may be stale after the call.
void CHALVSolid::DeleteDegeneratePlanes() {
  CHALVDoc& doc = *m_pDocument;
  bool any = false;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    if (!IsDegeneratePlane(doc, e)) continue;
    doc.SetEntityFlags(e, 0x80);
    any = true;
  }
  if (any) DeleteMarked(0x80);
}

// Welds the corners of the solid's faces into numbered vertices, cuts each face edge at the
// vertices lying on it, and counts how often each piece is used; an odd count means open. A cube's
// 12 edges are each used twice, but with one face taken off four edges are used once and the
// answer is false. Loading the faces overwrites m_work and m_workCount, so a caller must not keep
// a polygon there across the call.
bool CHALVSolid::SolidClosed(std::int16_t solid) {
  CHALVDoc& doc = *m_pDocument;
  // The faces as vertex lists; vertices nearer than kSameEnd are one.
  std::vector<std::array<double, 3>> vertices;
  std::unordered_map<std::uint64_t, std::vector<std::int32_t>> cells;
  // Different cells may share a key, since it is a hash. That only adds candidates to a lookup,
  // because both lookups compare real coordinates afterwards.
  const auto key = [](std::int64_t x, std::int64_t y, std::int64_t z) {
    return (static_cast<std::uint64_t>(x) * 73856093u) ^ (static_cast<std::uint64_t>(y) * 19349663u) ^
           (static_cast<std::uint64_t>(z) * 83492791u);
  };
  // A cell is ten tolerances wide, so two points within kSameEnd of each other lie in the same
  // cell or in neighbouring ones, and the 3 x 3 x 3 block around a point is enough to search.
  const double cell = kSameEnd * 10.0;
  const auto vertexOf = [&](double x, double y, double z) -> std::int32_t {
    const auto cx = static_cast<std::int64_t>(std::floor(x / cell)), cy = static_cast<std::int64_t>(std::floor(y / cell)),
               cz = static_cast<std::int64_t>(std::floor(z / cell));
    for (std::int64_t dx = -1; dx <= 1; ++dx)
      for (std::int64_t dy = -1; dy <= 1; ++dy)
        for (std::int64_t dz = -1; dz <= 1; ++dz) {
          auto it = cells.find(key(cx + dx, cy + dy, cz + dz));
          if (it == cells.end()) continue;
          for (std::int32_t v : it->second) {
            const auto& q = vertices[static_cast<std::size_t>(v)];
            if (std::fabs(q[0] - x) <= kSameEnd && std::fabs(q[1] - y) <= kSameEnd && std::fabs(q[2] - z) <= kSameEnd)
              return v;
          }
        }
    vertices.push_back({x, y, z});
    const auto v = static_cast<std::int32_t>(vertices.size()) - 1;
    cells[key(cx, cy, cz)].push_back(v);
    return v;
  };
  std::vector<std::vector<std::int32_t>> faces;
  const auto addFace = [&]() {
    std::vector<std::int32_t> f;
    for (std::int32_t i = 1; i <= m_workCount; ++i) {
      const std::int32_t v = vertexOf(m_work.x[i], m_work.y[i], m_work.z[i]);
      // Neighbouring points that weld to one vertex are taken once, and the closing point goes
      // too: A, B, B, C, A becomes A, B, C. A face left with fewer than three vertices adds no
      // edges.
      if (f.empty() || f.back() != v) f.push_back(v);
    }
    while (f.size() > 1 && f.front() == f.back()) f.pop_back();
    if (f.size() >= 3) faces.push_back(std::move(f));
  };
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    if (doc.GetEntitySolid(e) != solid || HasAllFlags(e, 0x81)) continue;
    const unsigned t = doc.GetEntityType(e);
    if (t == kEntPlane) {
      std::int32_t n = 0;
      // A face that cannot be loaded makes the answer false; the caller cannot tell this from an
      // open surface.
      if (!LoadEntityPolygon(e, m_work, n)) return false;
      m_workCount = n;
      addFace();
    } else if (t == kEntGridHeader) {
      // A header's point count is its number of rows, which follow it as entities. With the header
      // at 10, 4 rows and 5 points in each, last is 14 and row runs from 11 to 13: three strips of
      // four cells, 12 faces. The clamp keeps a header near the end of the drawing from reading
      // past the last entity.
      const std::int32_t last = std::min(e + doc.GetEntityPointCount(e), doc.GetEntityCount() - 1);
      const int perRow = last > e ? doc.GetEntityPointCount(e + 1) : 0;
      for (std::int32_t row = e + 1; row < last; ++row)
        for (int c = 0; c + 1 < perRow; ++c) {
          std::int32_t n = 0;
          LoadGridCell(m_work, n, row, c);
          m_workCount = n;
          addFace();
        }
    }
  }
  if (faces.empty()) return false;
  // Each edge split at the vertices on it (found through a grid of the
  // edges' boxes), then every piece used an even number of times.
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  for (const auto& v : vertices)
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], v[static_cast<std::size_t>(a)]);
      hi[a] = std::max(hi[a], v[static_cast<std::size_t>(a)]);
    }
  const double span = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2], 1e-9});
  // Aims at about one vertex per cell when they fill the box evenly: 1000 vertices across a span
  // of 10 give a step of 10 / 10 = 1.
  const double step = span / std::max(1.0, std::cbrt(static_cast<double>(vertices.size())));
  std::unordered_map<std::uint64_t, std::vector<std::int32_t>> byCell;
  const auto cellOf = [&](double v, int a) { return static_cast<std::int64_t>(std::floor((v - lo[a]) / step)); };
  for (std::size_t i = 0; i < vertices.size(); ++i)
    byCell[key(cellOf(vertices[i][0], 0), cellOf(vertices[i][1], 1), cellOf(vertices[i][2], 2))].push_back(
        static_cast<std::int32_t>(i));
  std::map<std::pair<std::int32_t, std::int32_t>, int> uses;
  std::vector<std::pair<double, std::int32_t>> on;
  for (const auto& f : faces) {
    for (std::size_t i = 0; i < f.size(); ++i) {
      const std::int32_t a = f[i], b = f[(i + 1) % f.size()];
      const auto& pa = vertices[static_cast<std::size_t>(a)];
      const auto& pb = vertices[static_cast<std::size_t>(b)];
      const double d[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
      const double len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
      on.clear();
      std::int64_t c0[3], c1[3];
      for (int k = 0; k < 3; ++k) {
        c0[k] = cellOf(std::min(pa[static_cast<std::size_t>(k)], pb[static_cast<std::size_t>(k)]) - kSameEnd, k);
        c1[k] = cellOf(std::max(pa[static_cast<std::size_t>(k)], pb[static_cast<std::size_t>(k)]) + kSameEnd, k);
      }
      for (std::int64_t x = c0[0]; x <= c1[0]; ++x)
        for (std::int64_t y = c0[1]; y <= c1[1]; ++y)
          for (std::int64_t z = c0[2]; z <= c1[2]; ++z) {
            auto it = byCell.find(key(x, y, z));
            if (it == byCell.end()) continue;
            for (std::int32_t v : it->second) {
              if (v == a || v == b || len2 == 0.0) continue;
              const auto& q = vertices[static_cast<std::size_t>(v)];
              const double w[3] = {q[0] - pa[0], q[1] - pa[1], q[2] - pa[2]};
              // t is the place along the edge of the point nearest the vertex, 0 at a and 1 at b.
              // For an edge from (0,0,0) to (10,0,0) and a vertex at (4,0,0) it is 40 / 100 = 0.4,
              // and the offset is zero. Places at or beyond the ends do not split the edge.
              const double t = (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / len2;
              if (t <= 0.0 || t >= 1.0) continue;
              const double off[3] = {w[0] - t * d[0], w[1] - t * d[1], w[2] - t * d[2]};
              if (off[0] * off[0] + off[1] * off[1] + off[2] * off[2] <= kSameEnd * kSameEnd * 100.0)
                on.emplace_back(t, v);
            }
          }
      // In order along the edge, so that consecutive entries bound its pieces. Sorting also brings
      // equal entries together when two cells with one key listed the same vertex twice, and the
      // erase then drops the repeat.
      std::sort(on.begin(), on.end());
      on.erase(std::unique(on.begin(), on.end(), [](const auto& l, const auto& r) { return l.second == r.second; }),
               on.end());
      std::int32_t from = a;
      const auto use = [&](std::int32_t p, std::int32_t q) {
        // The smaller index goes first, so faces that run along an edge in opposite directions
        // meet in one count.
        if (p != q) ++uses[{std::min(p, q), std::max(p, q)}];
      };
      // This lets a long edge match shorter ones: if one face has A-B and its neighbours have A-M
      // and M-B, the split at M counts both halves twice. Without it all three would count once
      // and the solid would seem open.
      for (const auto& [t, v] : on) {
        use(from, v);
        from = v;
      }
      use(from, b);
    }
  }
  // An even count is asked for, not exactly two: where two boxes touch along an edge, four faces
  // use it, and that still passes as closed.
  for (const auto& [edge, n] : uses)
    if (n % 2 != 0) return false;
  return true;
}

// kSolidNoRoomQuiet has its own text, and other causes apart from kSolidNoRoom, such as
// kSolidAddFailed, are told as a lack of memory. The failure is marked as reported even when
// nothing is shown here.
void CHALVSolid::ReportAbort() {
  if (m_status == kSolidNoRoomQuiet) {
    m_pHost->ShowMessage(kExceedArraySize);
  } else if (m_status != kSolidNoRoom) {
    m_pHost->ShowMessage(kNotEnoughMemory);
  }
  // 11: the message was shown when the table could not grow.
  m_pHost->MarkFailureReported();
}

// ---- Solid Add, Intersect, Interference Check, the subtract forms --------------------------

int CHALVSolid::SolidBoolean(std::uint16_t commandId, PointRecord point1, PointRecord point2, int idsGiven) {
  // Settles the two operands, runs the operation on them and tidies up; 1 means done, 0 failed. A
  // return of 0 can come after entities have been relabelled or cut, and this method does not put
  // them back itself.
  if (m_failed) return 0;
  CHALVDoc& doc = *m_pDocument;
  SolidHost& host = *m_pHost;
  const bool subtractForm = commandId == solidcmd::kSubtractFromSelection || commandId == solidcmd::kSectionSubtract;
  if (idsGiven) {
    // Here the points carry solid ids, not places: SolidSubtract passes the solid to be cut in
    // point1.x and the tool in point2.x. With picks the roles are the other way round, as point1
    // finds B.
    m_solidA = static_cast<std::int16_t>(point1.x);
    m_solidB = static_cast<std::int16_t>(point2.x);
  } else {
    const std::int32_t flags = kSolidPickFaces | (commandId == solidcmd::kSolidIntersect ? 0 : kSolidPickEditable);
    std::int32_t first = -1;
    if (!host.Pick(point1, flags, nullptr, first)) {
      host.SetFailedMessage(kNoFaceToPick);
      return 0;
    }
    m_solidB = doc.GetEntitySolid(first);
    if (m_solidB == 0) {
      host.SetFailedMessage(kNotASolid);
      return 0;
    }
    if (subtractForm) {
      // The selection becomes solid A, each entity keeping its own id.
      bool any = false;
      for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
        EntityRecord r{};
        doc.GetEntityRecord(e, r);
        if (!(r.mark & kMarkSelected)) continue;
        // The entity's own id waits in workWord while it carries the operand's id, and is read
        // back from there near the end of the method. Whatever runs in between must leave that
        // word alone.
        r.workWord = r.solid;
        r.solid = kSolidSelectionOperand;
        r.mark = 0;
        doc.PutEntityRecord(e, r);
        any = true;
      }
      ++m_solidEpoch;
      if (!any) return 0;
      m_solidA = kSolidSelectionOperand;
    } else {
      std::int32_t second = -1;
      if (!host.Pick(point2, flags, nullptr, second)) {
        host.SetFailedMessage(kNoFaceToPick);
        return 0;
      }
      m_solidA = doc.GetEntitySolid(second);
      if (m_solidA == 0 || m_solidA == m_solidB) {
        host.SetFailedMessage(kNotASolid);
        return 0;
      }
      if (commandId != solidcmd::kInterference) {
        const auto deselect = [&](std::int16_t s) {
          for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
            if (doc.GetEntitySolid(e) == s) doc.SetEntityFlags(e, doc.GetEntityFlags(e) & ~kMarkSelected);
        };
        if (doc.GetEntityFlags(second) & kMarkSelected) deselect(m_solidA);
        if (doc.GetEntityFlags(first) & kMarkSelected) deselect(m_solidB);
        doc.RebuildSelectionList();
        if (!doc.HasSelection()) {
          doc.DrawSelectionHandles(2);
          doc.SetHandlePoints(nullptr, 0);
        }
      }
    }
  }
  const std::int16_t a = m_solidA, b = m_solidB;
  m_status = 0;
  SolidWaitScope wait(host);
  switch (commandId) {
    case solidcmd::kSolidAdd: m_operation = 1; break;
    case solidcmd::kSolidIntersect: m_operation = 2; break;
    case solidcmd::kSubtractFromSelection: m_operation = 3; break;
    case solidcmd::kSectionSubtract: m_operation = a == 0 ? -4 : -3; break;
    default: m_operation = 0; break;
  }

  if (commandId == solidcmd::kInterference) {
    int hit = 0;
    // The answer goes out through the message, m_measurements and, under automation, the host. The
    // return value is 1 whether or not the solids meet.
    IntersectSolids(a, b, 0, 1, hit);
    host.ShowMessage(hit ? kInterfere : kNoInterference);
    doc.m_measurements.interferenceResult = hit ? 1 : 0;
    if (host.Settings().automationCommand) host.SetAutomationInterference(hit != 0);
    return 1;
  }

  if (!SolidsReadable(a, b)) return 0;
  // Both operands closed: a result that is not fails the command.
  const bool closedBefore = a > 0 && b > 0 && commandId != solidcmd::kSectionSubtract && SolidClosed(a) && SolidClosed(b);

  const SolidSettings settings = host.Settings();
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    const std::int16_t s = doc.GetEntitySolid(e);
    if (!(s == a || (s == b && commandId != solidcmd::kSectionSubtract))) continue;
    if ((doc.GetLayerStatus(doc.GetEntityLayer(e)) & kLayerVisibleEditable) != kLayerVisibleEditable) continue;
    if (!settings.shadingMode) {
      host.DrawEntity(e, true);
    } else if (doc.GetEntityType(e) != kEntGridHeader) {
      WidenRedrawBox(e);
    }
  }
  // Shading is off for the run and put back before the status is looked at, so the failure returns
  // below leave the mode as it was.
  host.SetShadingMode(false);
  RunBoolean(a, b, commandId == solidcmd::kSubtractFromSelection ? 2 : 0);
  host.SetShadingMode(settings.shadingMode);

  if (m_status == kSolidNoRoomQuiet || m_status == kSolidNoRoom || m_status == kSolidAddFailed || m_failed) {
    // An early abort: the command fails and its undo copy gives the
    // drawing back.
    ReportAbort();
    return 0;
  }
  if (m_status == kSolidNoAnswer) {
    host.SetFailedMessage(kNotASolid);
    return 0;
  }
  if (closedBefore) {
    bool closed = true;
    for (std::int16_t s : {a, b}) {
      bool present = false;
      for (std::int32_t e = 0; e < doc.GetEntityCount() && !present; ++e)
        present = doc.GetEntitySolid(e) == s && !HasAllFlags(e, 0x81);
      // An id with no entities left is passed over: SolidClosed answers false when it finds no
      // faces, which would fail the command although nothing is open.
      if (present && !SolidClosed(s)) closed = false;
    }
    if (!closed) {
      host.SetFailedMessage(kResultNotClosed);
      return 0;
    }
  }
  if (commandId == solidcmd::kSubtractFromSelection) {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      EntityRecord r{};
      doc.GetEntityRecord(e, r);
      if (r.solid != kSolidSelectionOperand) continue;
      r.solid = r.workWord;
      r.mark = kMarkSelected;
      doc.PutEntityRecord(e, r);
    }
    ++m_solidEpoch;
  }
  doc.RebuildSelectionList();
  if (b > 0) doc.FreeSolidId(b, 1);
  ++m_solidEpoch;
  // kSolidSubtract is left out because SolidSubtract makes several runs and repaints the gathered
  // box itself after the last one.
  if (commandId != solidcmd::kSolidSubtract && settings.shadingMode && !m_redrawEmpty) host.RedrawBox(m_redrawMin, m_redrawMax);
  // Done last, because it can delete entities and shift the indices of those behind them.
  DeleteDegeneratePlanes();
  return 1;
}

void CHALVSolid::WidenRedrawBox(std::int32_t entity) {
  PointRecord lo{}, hi{};
  if (!m_pDocument->GetEntityExtents(entity, lo, hi)) return;
  // The first box is copied, not joined, since until then the two members hold no extents to
  // widen.
  if (m_redrawEmpty) {
    m_redrawMin = lo;
    m_redrawMax = hi;
    m_redrawEmpty = 0;
    return;
  }
  WidenBox(m_redrawMin, m_redrawMax, lo, hi);
}

// ---- Solid Subtract ---------------------------------------------------------------------------

int CHALVSolid::SolidSubtract(const PointRecord* points, std::int32_t count) {
  // points[0] lies on the tool and points[1] on the target. The target's entities are selected,
  // the tool is copied aside and the other usable entities are parked under kParkedSolidId. Then
  // SolidBoolean runs once for each solid id still in play, with the tool restored from its copy
  // after each run. For a target group holding solids 2 and 5 and a tool 7 that makes two runs, 2
  // less 7 and 5 less 7.
  if (m_failed || count < 2) return 0;
  CHALVDoc& doc = *m_pDocument;
  SolidHost& host = *m_pHost;
  const std::int32_t starting = doc.GetEntityCount();
  const std::int32_t pickFlags = kSolidPickFaces | kSolidPickEditable;
  std::int32_t target = -1;
  if (!host.Pick(points[1], pickFlags, nullptr, target)) {
    host.SetFailedMessage(kNoFaceToPick);
    return 0;
  }
  const std::int16_t targetId = doc.GetEntitySolid(target);
  const std::int16_t targetGroup = doc.GetEntityGroup(target);
  if (doc.HasSelection()) {
    doc.DrawSelectionHandles(2);
    doc.ClearSelection(1);
  }
  // A face with neither solid nor group is a target by itself; matching on id 0 would take in
  // every loose face.
  if (targetId == 0 && targetGroup == 0) {
    doc.SetEntityFlags(target, kMarkSelected);
  } else {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      if (!Usable(e)) continue;
      if ((targetId != 0 && doc.GetEntitySolid(e) == targetId) ||
          (targetGroup != 0 && doc.GetEntityGroup(e) == targetGroup))
        doc.SetEntityFlags(e, kMarkSelected);
    }
  }
  doc.RebuildSelectionList();
  if (!doc.HasSelection()) return 0;
  std::int32_t toolEntity = -1;
  if (!host.Pick(points[0], pickFlags, nullptr, toolEntity)) {
    host.SetFailedMessage(kNoFaceToPick);
    return 0;
  }
  const std::int16_t toolId = doc.GetEntitySolid(toolEntity);
  if (toolId == 0) {
    host.SetFailedMessage(kToolNotASolid);
    return 0;
  }
  // The same id is accepted when the target is in a group, since the group may hold other solids
  // to cut; the run loop skips the tool's own id.
  if (toolId == targetId && targetGroup == 0) {
    host.SetFailedMessage(kSubtractFromItself);
    return 0;
  }
  SolidWaitScope wait(host);

  // A copy of an entity of the tool at the end of the drawing, with the id.
  const auto copyEntity = [&](std::int32_t e, std::int16_t id) {
    const unsigned t = doc.GetEntityType(e);
    std::int32_t n = doc.GetEntityPointCount(e);
    PointWorkBuffer pts;
    if (!pts.IsValid()) return false;
    // A grid header's count is its number of rows, so there are no points to read and the count is
    // passed on as it is.
    if (t != kEntGridHeader) {
      n = std::min<std::int32_t>(n, PointWorkBuffer::kCapacity);
      doc.GetEntityPointRange(e, 0, n, pts.data());
    }
    if (!doc.AddEntity(t, pts.data(), n, std::string(), 1)) return false;
    doc.SetEntitySolid(doc.GetEntityCount() - 1, id);
    return true;
  };
  // The tool stashed, the highest id found.
  std::int16_t topId = 0;
  for (std::int32_t k = 0; k < starting; ++k) {
    if (!Usable(k)) continue;
    topId = std::max(topId, doc.GetEntitySolid(k));
    if (doc.GetEntitySolid(k) == toolId && !copyEntity(k, kToolCopySolidId)) {
      host.SetFailedMessage(kNotEnoughMemory);
      return 0;
    }
  }
  // The bystanders parked, each keeping its own id and working word.
  std::vector<std::pair<std::int32_t, std::int16_t>> parked;
  for (std::int32_t k = 0; k < starting; ++k) {
    // SolidBoolean finds its entities by id, and loose faces share id 0. Without parking, the run
    // for id 0 would take in loose faces outside the target as well.
    if (!Usable(k) || (doc.GetEntityFlags(k) & kMarkSelected) || doc.GetEntitySolid(k) == toolId) continue;
    EntityRecord r{};
    doc.GetEntityRecord(k, r);
    parked.emplace_back(k, r.workWord);
    r.workWord = r.solid;
    r.solid = kParkedSolidId;
    doc.PutEntityRecord(k, r);
  }
  ++m_solidEpoch;

  // A failed run ends the loop but not the method: the tool's copies are still removed and the
  // parked ids restored before 0 is returned.
  bool failedRun = false;
  // Starts at 0 to take in the target's loose faces. The counter is wider than an id, so it can
  // pass a topId of 32767 and end the loop.
  for (std::int32_t s = 0; s <= topId && !failedRun; ++s) {
    if (s == toolId) continue;
    bool carried = false;
    for (std::int32_t e = 0; e < doc.GetEntityCount() && !carried; ++e)
      carried = Usable(e) && doc.GetEntitySolid(e) == s;
    if (!carried) continue;
    const std::uint16_t operation = s == 0 ? solidcmd::kSubtractFromSelection : solidcmd::kSolidSubtract;
    // The ids go to copies of the entered points: the recorder reads them.
    PointRecord first = points[0], second = points[1];
    first.x = s;
    second.x = toolId;
    if (!SolidBoolean(operation, first, second, 1)) failedRun = true;
    // The tool again from its copy: what the run left of it goes.
    doc.ClearSelection(kMarkSkipDraw);
    // Marked before the fresh copies are made, because those carry the same id and must survive
    // the DeleteMarked below.
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (doc.GetEntitySolid(e) == toolId) doc.SetEntityFlags(e, kMarkSkipDraw);
    const std::int32_t end = doc.GetEntityCount();
    for (std::int32_t e = 0; e < end && !failedRun; ++e)
      if (doc.GetEntitySolid(e) == kToolCopySolidId && !copyEntity(e, toolId)) failedRun = true;
    DeleteMarked(kMarkSkipDraw);
  }
  // The tool and its copy go; the bystanders come back.
  doc.ClearSelection(kMarkSkipDraw);
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    const std::int16_t s = doc.GetEntitySolid(e);
    if (s == toolId || s == kToolCopySolidId) doc.SetEntityFlags(e, kMarkSkipDraw);
  }
  DeleteMarked(kMarkSkipDraw);
  std::size_t next = 0;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    if (r.solid != kParkedSolidId) {
      if (targetGroup != 0 && Usable(e)) doc.SetEntityGroup(e, targetGroup);
      continue;
    }
    // The order matters: the id has to be read out of workWord before that word gets its earlier
    // value back.
    r.solid = r.workWord;
    // Parked entities stay in their order (deletions only close up behind
    // them), so their working words come back in turn.
    if (next < parked.size()) r.workWord = parked[next++].second;
    doc.PutEntityRecord(e, r);
  }
  ++m_solidEpoch;
  doc.RebuildSelectionList();
  // The document's renumbering takes the end past the last entity.
  doc.RenumberGroups(0, doc.GetEntityCount());
  doc.ClearSelection(1);
  const SolidSettings settings = host.Settings();
  if (settings.shadingMode && !m_redrawEmpty) host.RedrawBox(m_redrawMin, m_redrawMax);
  // A failed run fails the command: the undo copy gives the drawing back.
  if (failedRun) return 0;
  return 1;
}
