/*
 * Turns pairs of closed surfaces into OpenSCAD scenes and reads volume and area back from the Nef
 * polyhedron files it exports. A caller first asks HasProgram whether the tool can be run, writes
 * the text from ScadScene to a file, runs OpenSCAD on it and hands the output path to ReadNef3.
 * ScadScene builds its text from two ScadPolyhedron blocks. The functions share no state, and a
 * PeerMeasure's numbers mean something once its read flag is set.
 */
#pragma once
// The peers a solid result is checked against: OpenSCAD, whose exact
// (CGAL) result is read from its Nef polyhedron file, and FreeCAD's
// command line when it is installed.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "solidmesh.h"

namespace solidtest {

// Whether a program is on the search path.
inline bool HasProgram(const char* name) {
  // The shell's own lookup is used: its output is dropped and exit status 0 means the name was
  // found.
  const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// A closed surface as OpenSCAD's polyhedron: faces counter-clockwise seen
// from outside become the clockwise order it reads.
inline std::string ScadPolyhedron(const std::vector<std::vector<V3>>& outward) {
  std::ostringstream out;
  out.precision(17);
  out << "polyhedron(points=[";
  std::vector<std::vector<int>> faces;
  // Each corner gets an index of its own, even where faces share a vertex: two triangles use 0, 1,
  // 2 and 3, 4, 5.
  int next = 0;
  // Spans all faces, since the points form one flat list with a comma before each but the first.
  bool first = true;
  for (const auto& f : outward) {
    std::vector<int> ids;
    for (const V3& p : f) {
      out << (first ? "" : ",") << "[" << p.x << "," << p.y << "," << p.z << "]";
      first = false;
      ids.push_back(next++);
    }
    // Written backwards to flip the winding: 0, 1, 2, 3 becomes 3, 2, 1, 0.
    faces.emplace_back(ids.rbegin(), ids.rend());
  }
  out << "],faces=[";
  for (std::size_t i = 0; i < faces.size(); ++i) {
    out << (i ? "," : "") << "[";
    for (std::size_t j = 0; j < faces[i].size(); ++j) out << (j ? "," : "") << faces[i][j];
    out << "]";
  }
  out << "]);\n";
  return out.str();
}

// "union", "difference" or "intersection" of the two surfaces.
inline std::string ScadScene(const char* operation, const std::vector<std::vector<V3>>& a,
                             const std::vector<std::vector<V3>>& b) {
  // The order matters for "difference", which takes b away from a.
  return std::string(operation) + "(){\n" + ScadPolyhedron(a) + ScadPolyhedron(b) + "}\n";
}

struct PeerMeasure {
  // Set at the very end, if the file listed vertices. A file that is absent or lacks a header
  // leaves it false with both numbers 0.
  bool read = false;
  double volume = 0.0;
  double area = 0.0;
};

// Volume and area of the solid in an OpenSCAD Nef polyhedron file: the
// half-facets bounding a marked (inside) volume, walked through their
// sphere-map edges; each plane's normal points into the volume it bounds.
inline PeerMeasure ReadNef3(const std::string& path) {
  PeerMeasure m;
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::size_t i = 0;
  // Searches forward for a line starting with the name, returns the number after it and leaves i
  // on the next line. Calls must therefore follow the order of the headers in the file.
  const auto count = [&](const char* name) {
    while (i < lines.size() && lines[i].rfind(name, 0) != 0) ++i;
    if (i >= lines.size()) return -1;
    return std::atoi(lines[i++].c_str() + std::strlen(name));
  };
  const int nv = count("vertices"), nh = count("halfedges"), nf = count("facets"), nvol = count("volumes"),
            ns = count("shalfedges");
  // These calls also move i past the last two headers, onto the first vertex. A header not found
  // sends i to the end, which makes the later counts -1 as well, so testing the last ones catches
  // a gap earlier on.
  if (count("shalfloops") < 0 || count("sfaces") < 0 || nv < 0 || ns < 0) return m;
  const auto body = [&](const std::string& l) {
    const auto a = l.find('{'), b = l.rfind('}');
    return a == std::string::npos || b == std::string::npos ? std::string() : l.substr(a + 1, b - a - 1);
  };
  // Empty fields are kept, so positions stay fixed: "a,,b" gives three.
  const auto fields = [](const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
      if (c == ',') {
        out.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    out.push_back(cur);
    return out;
  };
  std::vector<V3> vertices;
  for (int k = 0; k < nv; ++k) {
    const std::string b = body(lines[i++]);
    std::istringstream p(b.substr(b.find('|') + 1));
    long double x = 0, y = 0, z = 0, w = 1;
    p >> x >> y >> z >> w;
    // Coordinates are homogeneous: 4 6 8 2 stands for the point (2, 3, 4).
    vertices.push_back({static_cast<double>(x / w), static_cast<double>(y / w), static_cast<double>(z / w)});
  }
  // For each halfedge, the index of the vertex it belongs to.
  std::vector<int> centre;
  for (int k = 0; k < nh; ++k) centre.push_back(std::atoi(fields(body(lines[i++]))[1].c_str()));
  // Holds one starting edge per boundary cycle, the index of the volume it bounds, and a, b, c, d
  // of the plane ax + by + cz + d = 0.
  struct Facet {
    std::vector<int> cycles;
    int volume;
    long double plane[4];
  };
  std::vector<Facet> facets;
  for (int k = 0; k < nf; ++k) {
    const std::string b = body(lines[i++]);
    const auto bar = b.find('|');
    const auto f = fields(b.substr(0, bar));
    Facet facet{};
    std::istringstream cyc(f[1]);
    for (int e; cyc >> e;) facet.cycles.push_back(e);
    facet.volume = std::atoi(f[3].c_str());
    std::istringstream pl(b.substr(bar + 1));
    pl >> facet.plane[0] >> facet.plane[1] >> facet.plane[2] >> facet.plane[3];
    facets.push_back(facet);
  }
  std::vector<int> volumeMark;
  for (int k = 0; k < nvol; ++k) {
    const std::string& l = lines[i++];
    // The mark is the number after the closing brace; 1 means inside.
    volumeMark.push_back(std::atoi(l.c_str() + l.rfind('}') + 1));
  }
  std::vector<int> source, next;
  for (int k = 0; k < ns; ++k) {
    const std::string b = body(lines[i++]);
    const auto f = fields(b.substr(0, b.find('|')));
    // Field 3 is an index into the halfedges, which centre turns into a vertex; field 6 is the
    // next edge along the same facet cycle.
    source.push_back(std::atoi(f[3].c_str()));
    next.push_back(std::atoi(f[6].c_str()));
  }
  for (const Facet& f : facets) {
    if (f.volume < 0 || f.volume >= nvol || volumeMark[static_cast<std::size_t>(f.volume)] != 1) continue;
    const double n[3] = {static_cast<double>(f.plane[0]), static_cast<double>(f.plane[1]),
                         static_cast<double>(f.plane[2])};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Summed over all cycles of the facet before the area is taken, so a hole running the other
    // way subtracts: a 4 by 4 outline with a 1 by 1 hole gives 32 - 2 = 30, area 15.
    double va[3] = {0, 0, 0};
    for (int e0 : f.cycles) {
      std::vector<V3> pts;
      int e = e0;
      // Follows next until it is back at the start; the size limit ends the walk if the cycle
      // never returns there.
      do {
        pts.push_back(vertices[static_cast<std::size_t>(centre[static_cast<std::size_t>(source[static_cast<std::size_t>(e)])])]);
        e = next[static_cast<std::size_t>(e)];
      } while (e != e0 && pts.size() <= static_cast<std::size_t>(ns));
      for (std::size_t k = 0; k < pts.size(); ++k) {
        const V3 c = Cross(pts[k], pts[(k + 1) % pts.size()]);
        va[0] += c.x, va[1] += c.y, va[2] += c.z;
      }
    }
    const double area = std::fabs((va[0] * n[0] + va[1] * n[1] + va[2] * n[2]) / len) / 2.0;
    m.area += area;
    // Adds the cone from the origin to the facet, a third of distance times area. With normals
    // pointing inward, d / len is positive on far faces and negative on near ones. For a box from
    // 1 to 3 on each axis, x = 3 adds 3 * 4 / 3 = 4 and x = 1 takes away 4 / 3; three axes give 8.
    m.volume += static_cast<double>(f.plane[3]) / len * area / 3.0;
  }
  m.read = nv > 0;
  return m;
}

}  // namespace solidtest
