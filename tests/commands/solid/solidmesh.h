/*
 * Turns a drawing's solids into polygons and measures them without the solid kernel's own
 * routines. SolidPolygons collects the faces, and the SolidMesh constructor merges near-equal
 * points into shared vertex numbers and splits edges, so that the later steps can compare edges by
 * index. OpenEdges and Area work on that state directly, while Volume, OutwardFaces and ShellCount
 * first group the faces into shells through Orient. Volume may also reverse stored faces, which is
 * why these three methods are not const. Two helpers at the end print a drawing and list marks
 * left on its entities.
 */
#pragma once
// An independent look at a solid of the drawing: its faces as polygons,
// whether they close (every edge, split at the vertices lying on it, used
// by an even number of faces), and its volume from the faces oriented
// consistently by their shared edges (each closed shell outward, a shell
// inside another counting as a cavity).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "core/pointbuffer.h"
#include "core/records.h"
#include "document/halvdoc.h"

namespace solidtest {

struct V3 {
  double x, y, z;
};
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double Norm(V3 a) { return std::sqrt(Dot(a, a)); }

// The faces of one solid (planes and grid cells) on live entities; with
// solid 0, of every solid.
inline std::vector<std::vector<V3>> SolidPolygons(const CHALVDoc& doc, std::int16_t solid) {
  std::vector<std::vector<V3>> faces;
  std::vector<PointRecord> pts(PointWorkBuffer::kCapacity + 1);
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    // Skipped only when both bits of 0x81 are set; an entity with just one of them still counts.
    if ((doc.GetEntityFlags(e) & 0x81) == 0x81) continue;
    if (solid != 0 && doc.GetEntitySolid(e) != solid) continue;
    const unsigned t = doc.GetEntityType(e);
    if (t == kEntPlane) {
      std::int32_t n = 0;
      doc.GetEntityPoints(e, pts.data(), n);
      std::vector<V3> f;
      for (std::int32_t i = 0; i < n; ++i) f.push_back({pts[i].x, pts[i].y, pts[i].z});
      faces.push_back(f);
    } else if (t == kEntGridHeader) {
      // A header's point count is its number of rows, and the rows are the entities right after
      // it. Cells lie between neighbouring rows and points, so 3 rows of 5 points give 2 x 4 = 8
      // faces.
      const std::int32_t rows = doc.GetEntityPointCount(e);
      // The first row's point count is taken for the whole grid.
      const int perRow = doc.GetEntityPointCount(e + 1);
      for (std::int32_t r = e + 1; r < e + rows; ++r) {
        for (int c = 0; c + 1 < perRow; ++c) {
          std::int32_t n = 0;
          doc.GetGridCellPolygon(pts.data(), n, r, c);
          std::vector<V3> f;
          for (std::int32_t i = 0; i < n; ++i) f.push_back({pts[i].x, pts[i].y, pts[i].z});
          faces.push_back(f);
        }
      }
    }
  }
  return faces;
}

// Faces are lists of indices into verts_, without a repeated closing point. Two faces share an
// edge when both hold the same two indices next to each other, so all the checks depend on Vertex
// giving one number to points that belong together.
class SolidMesh {
 public:
  explicit SolidMesh(const std::vector<std::vector<V3>>& polygons, double tolerance = 1e-6) : tol_(tolerance) {
    for (const auto& poly : polygons) {
      std::vector<int> f;
      for (const V3& p : poly) {
        const int v = Vertex(p);
        // Points that merge into the same vertex would make an edge of zero length, so repeats are
        // dropped here and at the closing point. A face left with fewer than three corners is
        // discarded and does not appear in FaceCount.
        if (!f.empty() && f.back() == v) continue;
        f.push_back(v);
      }
      while (f.size() > 1 && f.front() == f.back()) f.pop_back();
      if (f.size() >= 3) faces_.push_back(f);
    }
    // Has to wait until all polygons are read, because a later face can bring a vertex that lies
    // on an earlier face's edge.
    SplitEdgesAtVertices();
  }

  std::size_t FaceCount() const { return faces_.size(); }

  // The edges used an odd number of times (none for a closed surface).
  std::vector<std::string> OpenEdges() const {
    std::map<std::pair<int, int>, int> uses;
    for (const auto& f : faces_)
      for (std::size_t i = 0; i < f.size(); ++i) {
        int a = f[i], b = f[(i + 1) % f.size()];
        if (a == b) continue;
        // The smaller index goes first so that both directions of an edge count as one key.
        if (a > b) std::swap(a, b);
        ++uses[{a, b}];
      }
    std::vector<std::string> open;
    for (const auto& [edge, n] : uses) {
      // Four faces meeting at one edge also pass, as when two boxes touch along an edge.
      if (n % 2 == 0) continue;
      const V3 a = verts_[static_cast<std::size_t>(edge.first)], b = verts_[static_cast<std::size_t>(edge.second)];
      char text[200];
      std::snprintf(text, sizeof text, "(%.4f %.4f %.4f)-(%.4f %.4f %.4f) x%d", a.x, a.y, a.z, b.x, b.y, b.z, n);
      open.emplace_back(text);
    }
    return open;
  }
  bool Closed() const { return OpenEdges().empty(); }

  // The enclosed volume; the faces are oriented shell by shell.
  double Volume() {
    // Fills shells_ on the first call and does nothing afterwards. The shell volumes are rebuilt
    // each time, so calling Volume again gives the same result.
    Orient();
    shellVolumes_.clear();
    double total = 0.0;
    for (std::size_t s = 0; s < shells_.size(); ++s) {
      double v = ShellVolume(s);
      // A negative sum means the faces turn inward. Reversing all of them keeps the shell
      // consistent and makes it turn outward, which Winding and OutwardFaces rely on.
      if (v < 0) {
        for (int f : shells_[s]) std::reverse(faces_[static_cast<std::size_t>(f)].begin(), faces_[static_cast<std::size_t>(f)].end());
        v = -v;
      }
      shellVolumes_.push_back(v);
    }
    // A second pass, since the nesting test compares volumes of all shells. A cube of side 10 with
    // a cavity of side 2 that holds a cube of side 1 has depths 0, 1 and 2, giving 1000 - 8 + 1 =
    // 993.
    for (std::size_t s = 0; s < shells_.size(); ++s) {
      // Nesting depth: the shells holding a vertex of this one.
      const V3 probe = verts_[static_cast<std::size_t>(faces_[static_cast<std::size_t>(shells_[s][0])][0])];
      int depth = 0;
      // Only a larger shell can hold this one. For a closed shell the winding number is near 1
      // inside and near 0 outside, so 0.5 separates the two despite rounding.
      for (std::size_t o = 0; o < shells_.size(); ++o)
        if (o != s && shellVolumes_[o] > shellVolumes_[s] && std::fabs(Winding(o, probe)) > 0.5) ++depth;
      total += depth % 2 == 0 ? shellVolumes_[s] : -shellVolumes_[s];
    }
    return total;
  }

  // The area of all faces.
  double Area() const {
    double a = 0.0;
    for (const auto& f : faces_) {
      // The cross products are added as vectors before the length is taken, so in a concave face
      // the triangles that turn the other way subtract. A unit square gives two vectors of length
      // 1, and 2 / 2 = 1.
      V3 n{0, 0, 0};
      const V3 p0 = verts_[static_cast<std::size_t>(f[0])];
      for (std::size_t i = 1; i + 1 < f.size(); ++i) {
        const V3 c = Cross(verts_[static_cast<std::size_t>(f[i])] - p0, verts_[static_cast<std::size_t>(f[i + 1])] - p0);
        n = {n.x + c.x, n.y + c.y, n.z + c.z};
      }
      a += Norm(n) / 2.0;
    }
    return a;
  }

  // The faces as vertex lists, each turning counter-clockwise seen from
  // outside its shell.
  std::vector<std::vector<V3>> OutwardFaces() {
    // Called for its effect on faces_, not for the number. A cavity's faces also turn outward from
    // their own shell, which means into the material around it.
    Volume();
    std::vector<std::vector<V3>> out;
    for (const auto& f : faces_) {
      std::vector<V3> poly;
      for (int v : f) poly.push_back(verts_[static_cast<std::size_t>(v)]);
      out.push_back(poly);
    }
    return out;
  }

  // Shells are joined only across edges with exactly two users, so two boxes that meet at a
  // four-face edge count as two.
  std::size_t ShellCount() {
    Orient();
    return shells_.size();
  }

 private:
  // Returns the index of a known vertex within ten tolerances of p on each axis, or adds p. Cells
  // are as wide as that distance, so a match can fall in a neighbouring cell, and all 27 cells
  // around p are searched. The first point stored keeps its coordinates for those merged into it
  // later.
  int Vertex(const V3& p) {
    const auto key = std::make_tuple(std::llround(p.x / tol_ / 10.0), std::llround(p.y / tol_ / 10.0),
                                     std::llround(p.z / tol_ / 10.0));
    for (long long dx = -1; dx <= 1; ++dx)
      for (long long dy = -1; dy <= 1; ++dy)
        for (long long dz = -1; dz <= 1; ++dz) {
          auto it = grid_.find(std::make_tuple(std::get<0>(key) + dx, std::get<1>(key) + dy, std::get<2>(key) + dz));
          if (it == grid_.end()) continue;
          for (int v : it->second) {
            const V3 q = verts_[static_cast<std::size_t>(v)];
            if (std::fabs(q.x - p.x) <= tol_ * 10 && std::fabs(q.y - p.y) <= tol_ * 10 &&
                std::fabs(q.z - p.z) <= tol_ * 10)
              return v;
          }
        }
    verts_.push_back(p);
    const int v = static_cast<int>(verts_.size()) - 1;
    grid_[key].push_back(v);
    return v;
  }

  // Inserts the vertices that lie on an edge, so that a long edge matches the shorter ones of its
  // neighbours: an edge from 0 to 10 with a vertex at 4 becomes 0-4 and 4-10. Each edge is tested
  // against every vertex, which is slow for large meshes.
  void SplitEdgesAtVertices() {
    for (auto& f : faces_) {
      std::vector<int> out;
      for (std::size_t i = 0; i < f.size(); ++i) {
        const int a = f[i], b = f[(i + 1) % f.size()];
        out.push_back(a);
        const V3 pa = verts_[static_cast<std::size_t>(a)], pb = verts_[static_cast<std::size_t>(b)];
        const V3 d = pb - pa;
        const double len2 = Dot(d, d);
        if (len2 == 0.0) continue;
        std::vector<std::pair<double, int>> on;
        for (std::size_t v = 0; v < verts_.size(); ++v) {
          if (static_cast<int>(v) == a || static_cast<int>(v) == b) continue;
          const V3 q = verts_[v] - pa;
          const double t = Dot(q, d) / len2;
          // Strictly between the ends; t is the position along the edge, 0 at a and 1 at b.
          if (t <= 0.0 || t >= 1.0) continue;
          const V3 off = {q.x - t * d.x, q.y - t * d.y, q.z - t * d.z};
          if (Norm(off) <= tol_ * 10) on.emplace_back(t, static_cast<int>(v));
        }
        // Vertices were found in index order; sorting by t puts them in the order met from a to b.
        std::sort(on.begin(), on.end());
        for (const auto& [t, v] : on) out.push_back(v);
      }
      f = out;
    }
  }

  // Groups the faces into shells by walking from face to face over shared edges, turning each
  // newly reached face to agree with the one it was reached from. Which way the first face turns
  // is left open; Volume settles that by the sign.
  void Orient() {
    if (oriented_) return;
    oriented_ = true;
    std::map<std::pair<int, int>, std::vector<int>> byEdge;
    for (std::size_t fi = 0; fi < faces_.size(); ++fi) {
      const auto& f = faces_[fi];
      for (std::size_t i = 0; i < f.size(); ++i) {
        int a = f[i], b = f[(i + 1) % f.size()];
        if (a > b) std::swap(a, b);
        byEdge[{a, b}].push_back(static_cast<int>(fi));
      }
    }
    std::vector<int> shellOf(faces_.size(), -1);
    for (std::size_t start = 0; start < faces_.size(); ++start) {
      if (shellOf[start] >= 0) continue;
      const int s = static_cast<int>(shells_.size());
      shells_.emplace_back();
      std::vector<int> stack{static_cast<int>(start)};
      shellOf[start] = s;
      while (!stack.empty()) {
        const int fi = stack.back();
        stack.pop_back();
        shells_[static_cast<std::size_t>(s)].push_back(fi);
        const auto f = faces_[static_cast<std::size_t>(fi)];
        for (std::size_t i = 0; i < f.size(); ++i) {
          const int a = f[i], b = f[(i + 1) % f.size()];
          const auto& users = byEdge[{std::min(a, b), std::max(a, b)}];
          if (users.size() != 2) continue;  // a non-manifold edge orients nothing
          for (int g : users) {
            if (g == fi || shellOf[static_cast<std::size_t>(g)] >= 0) continue;
            auto& h = faces_[static_cast<std::size_t>(g)];
            // g must run the edge b -> a.
            bool same = false;
            for (std::size_t j = 0; j < h.size(); ++j)
              if (h[j] == a && h[(j + 1) % h.size()] == b) same = true;
            // Two faces that agree run their shared edge in opposite directions. The reversal
            // comes before the push, so the neighbours of g are later compared with its final
            // direction.
            if (same) std::reverse(h.begin(), h.end());
            shellOf[static_cast<std::size_t>(g)] = s;
            stack.push_back(g);
          }
        }
      }
    }
  }

  // Adds signed tetrahedra from the origin to each triangle of the fanned faces. For a closed
  // shell the parts outside cancel, wherever the origin lies. The triangle (1,0,0), (0,1,0),
  // (0,0,1) adds 1/6.
  double ShellVolume(std::size_t s) const {
    double v = 0.0;
    for (int fi : shells_[s]) {
      const auto& f = faces_[static_cast<std::size_t>(fi)];
      const V3 p0 = verts_[static_cast<std::size_t>(f[0])];
      for (std::size_t i = 1; i + 1 < f.size(); ++i)
        v += Dot(p0, Cross(verts_[static_cast<std::size_t>(f[i])], verts_[static_cast<std::size_t>(f[i + 1])])) / 6.0;
    }
    return v;
  }

  // The winding number of the outward shell about p.
  double Winding(std::size_t s, V3 p) const {
    // Adds the signed solid angle of each triangle seen from p and divides by the full sphere, 4
    // pi. The two-argument arctangent keeps angles right when den is negative.
    double w = 0.0;
    for (int fi : shells_[s]) {
      const auto& f = faces_[static_cast<std::size_t>(fi)];
      const V3 a = verts_[static_cast<std::size_t>(f[0])] - p;
      for (std::size_t i = 1; i + 1 < f.size(); ++i) {
        const V3 b = verts_[static_cast<std::size_t>(f[i])] - p, c = verts_[static_cast<std::size_t>(f[i + 1])] - p;
        const double la = Norm(a), lb = Norm(b), lc = Norm(c);
        const double num = Dot(a, Cross(b, c));
        const double den = la * lb * lc + Dot(a, b) * lc + Dot(a, c) * lb + Dot(b, c) * la;
        w += 2.0 * std::atan2(num, den);
      }
    }
    return w / (4.0 * 3.14159265358979323846);
  }

  double tol_;
  std::vector<V3> verts_;
  std::map<std::tuple<long long, long long, long long>, std::vector<int>> grid_;
  std::vector<std::vector<int>> faces_;
  // Set by the first Orient call; without it a second call would append the same shells again.
  bool oriented_ = false;
  std::vector<std::vector<int>> shells_;
  std::vector<double> shellVolumes_;
};

// Prints the drawing's entities (for a failing case while it is studied).
inline void DumpDrawing(const CHALVDoc& doc, const char* title) {
  std::printf("== %s (%d entities)\n", title, doc.GetEntityCount());
  std::vector<PointRecord> pts(PointWorkBuffer::kCapacity + 1);
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    std::int32_t n = 0;
    const unsigned t = doc.GetEntityType(e);
    // A grid header's points are not read: n stays 0, and the row count is printed in its place.
    if (t != kEntGridHeader) doc.GetEntityPoints(e, pts.data(), n);
    std::printf("%3d t%u s%d f%x n%d:", e, t, doc.GetEntitySolid(e), doc.GetEntityFlags(e),
                t == kEntGridHeader ? doc.GetEntityPointCount(e) : n);
    for (int i = 0; i < n; ++i) std::printf(" (%.6g %.6g %.6g)", pts[i].x, pts[i].y, pts[i].z);
    std::printf("\n");
  }
}

// Entities still carrying a marker id, a parked id, type 255 or the 0x40
// or 8 marks: a described list (empty when the drawing is clean).
inline std::vector<std::string> Leftovers(const CHALVDoc& doc) {
  std::vector<std::string> found;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    const std::int16_t s = doc.GetEntitySolid(e);
    const unsigned t = doc.GetEntityType(e);
    const int flags = doc.GetEntityFlags(e);
    // The last test matches the entities that SolidPolygons skips, so a solid can measure
    // correctly and still be reported here.
    if ((s <= -11 && s >= -18) || s == 10241 || s == 10242 || t == 255 || (flags & 0x40) || (flags & 0x08) ||
        (flags & 0x81) == 0x81)
      found.push_back("entity " + std::to_string(e) + " type " + std::to_string(t) + " solid " + std::to_string(s) +
                      " flags " + std::to_string(flags));
  }
  return found;
}

}  // namespace solidtest
