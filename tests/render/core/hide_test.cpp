// The exact hidden-line removal: the clip of a segment by one face (the
// margins, the edge-on and in-plane cases, the crossings through vertices
// and along edges, the piercing point), the bookkeeping of the visible
// pieces, and whole runs against a sampled oracle.

#include "render/hide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "renderfixture.h"

namespace {

using rendertest::IdentityMapping;
using rendertest::P;
using rendertest::RecordingHost;
using rendertest::SceneBuilder;

struct Piece {
  std::int32_t entity;
  PointRecord a, b;
};

class Collect : public render::HideOutput {
 public:
  bool Piece(std::int32_t entity, const PointRecord& a, const PointRecord& b) override {
    if (refuseAfter >= 0 && static_cast<int>(pieces.size()) >= refuseAfter) return false;
    pieces.push_back({entity, a, b});
    return true;
  }
  std::vector<::Piece> pieces;
  int refuseAfter = -1;
};

std::vector<PointRecord> Ring(std::vector<PointRecord> corners) {
  corners.push_back(corners.front());
  return corners;
}

struct Rig {
  SceneBuilder b;
  IdentityMapping mapping;
  RecordingHost host;
  Collect out;
  std::vector<Piece> Run(render::HideOptions options = {}) {
    render::CHALVHide hide(b.scene, mapping, host, out, options);
    EXPECT_EQ(hide.RemoveHiddenLines(), 1);
    return out.pieces;
  }
};

// A square face from (10, 10) to (50, 50) at depth z.
std::vector<PointRecord> Square(double z) { return Ring({P(10, 10, z), P(50, 10, z), P(50, 50, z), P(10, 50, z)}); }

TEST(HideClip, ResultsByCase) {
  struct Case {
    const char* what;
    std::vector<PointRecord> face;
    PointRecord a, b;
    int result;
    int w;
  };
  const std::vector<Case> cases = {
      {"short in x and y", Square(10), P(30, 30, 50), P(30.4, 30.3, 50), render::kClipNone, 0},
      {"in the face's plane", Square(10), P(0, 30, 10.3), P(60, 30, 10.2), render::kClipNone, 0},
      {"touching the box within the margin", Square(10), P(0, 10.05, 50), P(60, 10.05, 50), render::kClipNone, 0},
      {"the face lies behind", Square(60), P(0, 30, 50), P(60, 30, 50), render::kClipNone, 0},
      {"edge-on face", Ring({P(10, 30, 0), P(50, 30, 0), P(50, 30, 100)}), P(0, 29, 50), P(60, 31, 50),
       render::kClipNone, 0},
      {"across behind", Square(10), P(0, 30, 50), P(60, 30, 50), render::kClipOdd, 4},
      {"starting inside behind", Square(10), P(30, 30, 50), P(60, 30, 50), render::kClipEven, 3},
      {"wholly inside behind", Square(10), P(20, 30, 50), P(40, 30, 50), render::kClipWhole, 2},
      {"beside the face", Square(10), P(0, 60, 50), P(60, 70, 50), render::kClipNone, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    render::CHALVHide hide(rig.b.scene, rig.mapping, rig.host, rig.out);
    render::WorkArray<PointRecord> o;
    int w = 0;
    EXPECT_EQ(hide.ClipSegmentByFace(c.face.data(), static_cast<int>(c.face.size()), c.a, c.b, o, &w), c.result);
    if (c.result != render::kClipNone) {
      EXPECT_EQ(w, c.w);
    }
  }
}

TEST(HideClip, CrossingsThroughVerticesAndAlongEdges) {
  // A diamond whose left and right corners lie on y = 30: the outline
  // crosses the line there, one crossing each.
  const auto diamond = Ring({P(10, 30, 10), P(30, 10, 10), P(50, 30, 10), P(30, 50, 10)});
  // A house whose roof ridge touches y = 10 only: no crossing there.
  const auto roof = Ring({P(10, 40, 10), P(10, 20, 10), P(30, 10, 10), P(50, 20, 10), P(50, 40, 10)});
  // A notched outline with an edge lying along y = 30 from x 30 to 20 and
  // the outline going on across the line: one crossing for the run, at
  // the vertex where the outline leaves it.
  const auto step = Ring({P(10, 10, 10), P(50, 10, 10), P(50, 50, 10), P(30, 50, 10), P(30, 30, 10),
                          P(20, 30, 10), P(20, 20, 10), P(10, 20, 10)});
  struct Case {
    const char* what;
    const std::vector<PointRecord>* face;
    PointRecord a, b;
    std::vector<double> xs;  // the crossing list along x
  };
  const std::vector<Case> cases = {
      {"through two corners", &diamond, P(0, 30, 50), P(60, 30, 50), {0, 10, 50, 60}},
      {"touching a ridge", &roof, P(0, 10, 50), P(60, 10, 50), {0, 60}},
      {"along an edge", &step, P(0, 30, 50), P(60, 30, 50), {0, 20, 50, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    render::CHALVHide hide(rig.b.scene, rig.mapping, rig.host, rig.out);
    render::WorkArray<PointRecord> o;
    int w = 0;
    const int r = hide.ClipSegmentByFace(c.face->data(), static_cast<int>(c.face->size()), c.a, c.b, o, &w);
    if (c.xs.size() == 2) {
      EXPECT_EQ(r, render::kClipNone);
      continue;
    }
    ASSERT_EQ(w, static_cast<int>(c.xs.size()));
    for (int k = 0; k < w; ++k) EXPECT_NEAR(o[static_cast<std::size_t>(k)].x, c.xs[static_cast<std::size_t>(k)], 1e-9);
    EXPECT_EQ(r, render::kClipOdd);
  }
}

TEST(HideClip, PiercingPoint) {
  // The segment passes through the face's plane inside the outline at x 30:
  // in front before it, behind after it.
  Rig rig;
  render::CHALVHide hide(rig.b.scene, rig.mapping, rig.host, rig.out);
  render::WorkArray<PointRecord> o;
  int w = 0;
  const auto face = Square(30);
  EXPECT_EQ(hide.ClipSegmentByFace(face.data(), 5, P(0, 30, 0), P(60, 30, 60), o, &w), render::kClipOdd);
  ASSERT_EQ(w, 4);
  EXPECT_NEAR(o[1].x, 30, 1e-9);
  EXPECT_NEAR(o[2].x, 50, 1e-9);
  // Piercing exactly on the outline (x 10): half a unit in lies inside, so
  // the piercing point opens the hidden interval.
  EXPECT_EQ(hide.ClipSegmentByFace(face.data(), 5, P(-20, 30, 0), P(40, 30, 60), o, &w), render::kClipOdd);
  ASSERT_EQ(w, 3);
  EXPECT_NEAR(o[1].x, 10, 1e-9);
}

TEST(HideVisiblePieces, SubtractSplitsAndTrims) {
  Rig rig;
  render::CHALVHide hide(rig.b.scene, rig.mapping, rig.host, rig.out);
  const auto xs = [&hide] {
    std::vector<double> v;
    for (const PointRecord& p : hide.VisiblePieces()) v.push_back(p.x);
    return v;
  };
  hide.SetVisiblePieces(P(0, 0, 0), P(100, 0, 0));
  // A hole in the middle splits the piece.
  PointRecord mid[] = {P(0, 0, 0), P(40, 0, 0), P(60, 0, 0), P(100, 0, 0)};
  EXPECT_EQ(hide.SubtractHiddenIntervals(mid, 4, 1, 0), 1);
  EXPECT_EQ(xs(), (std::vector<double>{0, 40, 60, 100}));
  // A hole inside the gap changes nothing; one over a gap's edges trims both pieces.
  PointRecord gap[] = {P(45, 0, 0), P(55, 0, 0)};
  hide.SubtractHiddenIntervals(gap, 2, 0, 0);
  EXPECT_EQ(xs(), (std::vector<double>{0, 40, 60, 100}));
  PointRecord across[] = {P(30, 0, 0), P(70, 0, 0)};
  hide.SubtractHiddenIntervals(across, 2, 0, 0);
  EXPECT_EQ(xs(), (std::vector<double>{0, 30, 70, 100}));
  // Adjacent holes, the first piece's tail and the second's head.
  PointRecord two[] = {P(20, 0, 0), P(30, 0, 0), P(70, 0, 0), P(80, 0, 0)};
  hide.SubtractHiddenIntervals(two, 4, 0, 0);
  EXPECT_EQ(xs(), (std::vector<double>{0, 20, 80, 100}));
  // Everything.
  PointRecord all[] = {P(-5, 0, 0), P(105, 0, 0)};
  EXPECT_EQ(hide.SubtractHiddenIntervals(all, 2, 0, 0), 0);
  EXPECT_TRUE(hide.VisiblePieces().empty());
}

TEST(HideRun, OwnEdgesArrowsAndGrids) {
  Rig rig;
  // A plane in front: its own edges all come out whole.
  rig.b.Plane({P(10, 10, 10), P(50, 10, 10), P(50, 50, 10), P(10, 50, 10)});
  // An arrow behind it: its shaft from (0, 30) to (60, 30); the head's two
  // points are not drawn.
  render::SceneEntity arrow;
  arrow.type = render::kTypeArrow;
  const PointRecord arrowPoints[] = {P(0, 30, 50), P(60, 30, 50), P(55, 28, 50), P(55, 32, 50)};
  const std::int32_t a = rig.b.scene.Count();
  ASSERT_TRUE(rig.b.scene.Add(arrow, arrowPoints, 4));
  const auto pieces = rig.Run();
  int planeEdges = 0;
  std::vector<double> shaft;
  for (const Piece& p : pieces) {
    if (p.entity == 0) ++planeEdges;
    if (p.entity == a) {
      shaft.push_back(std::min(p.a.x, p.b.x));
      shaft.push_back(std::max(p.a.x, p.b.x));
      EXPECT_NEAR(p.a.y, 30, 1e-9);
    }
  }
  EXPECT_EQ(planeEdges, 4);
  EXPECT_EQ(shaft, (std::vector<double>{0, 10, 50, 60}));
}

TEST(HideRun, GridRowsThenColumnsAgainstItsOwnCells) {
  Rig rig;
  // A flat grid facing the viewer, and a line through it behind: the grid's
  // own rows and columns lie on its cells and stay whole.
  rig.b.Grid({{P(0, 0, 10), P(20, 0, 10), P(40, 0, 10)}, {P(0, 20, 10), P(20, 20, 10), P(40, 20, 10)}});
  const std::int32_t line = rig.b.Line({P(-10, 10, 40), P(50, 10, 40)});
  const auto pieces = rig.Run();
  std::vector<int> order;
  for (const Piece& p : pieces)
    if (p.entity == 0) order.push_back(std::fabs(p.a.y - p.b.y) < 1e-9 ? 0 : 1);
  // Two rows of two segments, then three columns of one.
  EXPECT_EQ(order, (std::vector<int>{0, 0, 0, 0, 1, 1, 1}));
  std::vector<double> xs;
  for (const Piece& p : pieces)
    if (p.entity == line) xs.insert(xs.end(), {p.a.x, p.b.x});
  EXPECT_EQ(xs, (std::vector<double>{-10, 0, 40, 50}));
}

TEST(HideRun, FiltersAndRefusals) {
  Rig rig;
  rig.b.Plane({P(10, 10, 10), P(50, 10, 10), P(50, 50, 10), P(10, 50, 10)});
  const std::int32_t line = rig.b.Line({P(0, 30, 50), P(60, 30, 50)});
  // A plane on a hidden layer neither shows nor hides.
  rig.b.scene.Entity(0).layerVisible = false;
  auto pieces = rig.Run();
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].entity, line);
  // Selection only: the unselected plane takes no part; the selected line does.
  rig.b.scene.Entity(0).layerVisible = true;
  rig.b.scene.Entity(line).mark = render::kMarkSelectedBit;
  rig.out.pieces.clear();
  rig.out.selectionOnly = true;
  pieces = rig.Run();
  ASSERT_EQ(pieces.size(), 1u);
  // A refused piece stops the run and says so.
  rig.out.selectionOnly = false;
  rig.out.pieces.clear();
  rig.out.refuseAfter = 2;
  render::CHALVHide hide(rig.b.scene, rig.mapping, rig.host, rig.out);
  EXPECT_EQ(hide.RemoveHiddenLines(), 1);
  EXPECT_TRUE(hide.OutputFailed());
  EXPECT_EQ(rig.out.pieces.size(), 2u);
}

TEST(HideRun, DeviceBreakStopsBetweenEntities) {
  Rig rig;
  for (int k = 0; k < 5; ++k) rig.b.Line({P(0, 10.0 * k, 0), P(60, 10.0 * k, 0)});
  rig.host.onPump = [&rig](int n) { rig.host.cancel = n >= 3; };
  render::HideOptions options;
  options.device = true;
  const auto pieces = rig.Run(options);
  EXPECT_EQ(pieces.size(), 2u);
  EXPECT_EQ(rig.host.progressBegun, 1);
  EXPECT_EQ(rig.host.progressEnded, 1);
}

// The oracle: a point of a segment is hidden (1) when some face other than
// the segment's own plane lies in front of it there, not (0) when none
// does, and undecided (-1) where a face's plane passes within a unit of it.
int HiddenAt(const std::vector<std::vector<PointRecord>>& faces, int own, double x, double y, double z) {
  int hidden = 0;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    if (static_cast<int>(f) == own) continue;
    std::vector<PointRecord> ring = faces[f];
    ring.push_back(ring.front());
    if (PointInPolygon2D(ring.data(), static_cast<int>(ring.size()), x, y) != 1) continue;
    double nx, ny, nz;
    if (PlaneNormalFrom3Points(ring[0], ring[1], ring[2], &nx, &ny, &nz, 1) != 0 || std::fabs(nz) < 1e-9) continue;
    const double d = nx * ring[0].x + ny * ring[0].y + nz * ring[0].z;
    const double faceDepth = (d - nx * x - ny * y) / nz;
    if (std::fabs(faceDepth - z) < 1.0) return -1;
    if (faceDepth < z) hidden = 1;
  }
  return hidden;
}

TEST(HideRun, AgreesWithSampledOracle) {
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> xy(0, 200), depth(0, 100), size(15, 60);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    Rig rig;
    std::vector<std::vector<PointRecord>> faces;
    for (int f = 0; f < 12; ++f) {
      const double cx = xy(random), cy = xy(random), s = size(random);
      const double z0 = depth(random), tx = (depth(random) - 50) / 100, ty = (depth(random) - 50) / 100;
      const auto at = [&](double x, double y) { return P(x, y, z0 + tx * (x - cx) + ty * (y - cy)); };
      faces.push_back({at(cx - s, cy - s * 0.7), at(cx + s, cy - s), at(cx + s * 0.8, cy + s), at(cx - s, cy + s * 0.9)});
      rig.b.Plane(faces.back());
    }
    for (int k = 0; k < 15; ++k) rig.b.Line({P(xy(random), xy(random), depth(random)), P(xy(random), xy(random), depth(random))});
    const auto pieces = rig.Run();
    int checked = 0;
    // Every visible piece's inner samples are unhidden (away from its ends),
    // and every unhidden sample of every segment lies in some piece.
    for (std::int32_t e = 0; e < rig.b.scene.Count(); ++e) {
      const auto& ent = rig.b.scene.Entity(e);
      const PointRecord* pts = rig.b.scene.ViewPoints(e);
      const int own = ent.type == render::kTypePlane ? e : -1;
      for (int k = 0; k + 1 < ent.pointCount; ++k) {
        const PointRecord& a = pts[k];
        const PointRecord& b = pts[k + 1];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        for (int t = 1; t < 200; ++t) {
          const double f = t / 200.0;
          const double x = a.x + (b.x - a.x) * f, y = a.y + (b.y - a.y) * f, z = a.z + (b.z - a.z) * f;
          bool inPiece = false, nearEnd = false;
          for (const Piece& p : pieces) {
            if (p.entity != e) continue;
            // Is (x, y) on the piece?
            const double px = p.b.x - p.a.x, py = p.b.y - p.a.y, l2 = px * px + py * py;
            const double u = l2 > 0 ? ((x - p.a.x) * px + (y - p.a.y) * py) / l2 : 0;
            const double ex = p.a.x + px * u - x, ey = p.a.y + py * u - y;
            if (std::hypot(ex, ey) > 1e-6) continue;
            const double slack = 1.5 / std::max(std::sqrt(l2), 1e-9);
            if (u >= -slack && u <= 1 + slack && (u < slack || u > 1 - slack)) nearEnd = true;
            if (u >= 0 && u <= 1) inPiece = true;
          }
          if (nearEnd || length < 2) continue;
          // Samples near a face's outline are left to the margins.
          const int here = HiddenAt(faces, own, x, y, z);
          bool nearOutline = here < 0;
          for (double dx : {-1.0, 1.0})
            for (double dy : {-1.0, 1.0})
              if (HiddenAt(faces, own, x + dx, y + dy, z) != here) nearOutline = true;
          if (nearOutline) continue;
          ++checked;
          EXPECT_EQ(inPiece, here == 0) << "entity " << e << " at " << x << ", " << y;
        }
      }
    }
    EXPECT_GT(checked, 1000);
  }
}

}  // namespace

namespace {

// Faces that pierce one another and a sphere whose rim cells are seen
// nearly edge-on.
void BuildPiercedScene(SceneBuilder& b) {
  b.Plane({P(20, 30, 10), P(200, 40, 120), P(190, 150, 120), P(30, 140, 10)}, 0x02000000);
  b.Plane({P(40, 20, 110), P(210, 25, 0), P(205, 130, 0), P(35, 135, 110)}, 0x02000000);
  b.Grid(rendertest::SphereRows(110, 85, 60, 45, 10, 16), 0x02000000, 0, 0, 0);
}

bool IsVertexOf(const std::vector<PointRecord>& ring, const PointRecord& p) {
  for (const PointRecord& q : ring)
    if (q.x == p.x && q.y == p.y && q.z == p.z) return true;
  return false;
}

// Inside (1), outside (-1) or within 1e-7 of the outline (0): the crossing
// rule, half-open in y (PointInPolygon2D's tolerance of vertical edges
// misleads it on a line through a vertical edge).
int InsideRing(const std::vector<PointRecord>& ring, double x, double y) {
  const std::size_t n = ring.size();
  bool inside = false;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const PointRecord& p = ring[i];
    const PointRecord& q = ring[j];
    const double ex = q.x - p.x, ey = q.y - p.y, l2 = ex * ex + ey * ey;
    const double u = l2 > 0 ? std::clamp(((x - p.x) * ex + (y - p.y) * ey) / l2, 0.0, 1.0) : 0.0;
    if (std::hypot(p.x + ex * u - x, p.y + ey * u - y) < 1e-7) return 0;
    if ((p.y > y) != (q.y > y) && x < p.x + (y - p.y) * ex / ey) inside = !inside;
  }
  return inside ? 1 : -1;
}

// HiddenAt for a sample of a segment (a, b): the faces it is an edge of
// are its own.
int HiddenAtSegment(const std::vector<std::vector<PointRecord>>& faces, const PointRecord& a, const PointRecord& b,
                    double x, double y, double z) {
  int hidden = 0;
  for (const auto& f : faces) {
    if (IsVertexOf(f, a) && IsVertexOf(f, b)) continue;
    if (InsideRing(f, x, y) != 1) continue;
    double nx, ny, nz;
    std::vector<PointRecord> ring = f;
    if (PlaneNormalFrom3Points(ring[0], ring[1], ring[2], &nx, &ny, &nz, 1) != 0 || std::fabs(nz) < 1e-9) continue;
    const double d = nx * ring[0].x + ny * ring[0].y + nz * ring[0].z;
    const double faceDepth = (d - nx * x - ny * y) / nz;
    if (std::fabs(faceDepth - z) < 1.0) return -1;
    if (faceDepth < z) hidden = 1;
  }
  return hidden;
}

// The exact removal against the oracle where the depth-buffer render is
// least sure: every sample of a visible piece is unhidden, and every
// plainly unhidden sample of a plane edge or sphere row or column lies in
// a piece. (The depth-buffer render itself differs from both at the
// sphere's rim, where its depth slack hides cells seen edge-on.)
TEST(HideRun, AgreesWithTheOracleOnPiercingFacesAndASphere) {
  Rig rig;
  BuildPiercedScene(rig.b);
  const auto pieces = rig.Run();
  ASSERT_FALSE(pieces.empty());

  std::vector<std::vector<PointRecord>> faces;
  std::vector<std::pair<PointRecord, PointRecord>> segments;
  for (std::int32_t e = 0; e < rig.b.scene.Count(); ++e) {
    const auto& ent = rig.b.scene.Entity(e);
    if (ent.type != render::kTypePlane) continue;
    const PointRecord* pts = rig.b.scene.ViewPoints(e);
    faces.emplace_back(pts, pts + ent.pointCount);
    for (int k = 0; k < ent.pointCount; ++k) segments.emplace_back(pts[k], pts[(k + 1) % ent.pointCount]);
  }
  const auto rows = rendertest::SphereRows(110, 85, 60, 45, 10, 16);
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < rows[i].size(); ++j) {
      if (j + 1 < rows[i].size()) segments.emplace_back(rows[i][j], rows[i][j + 1]);
      if (i + 1 < rows.size()) segments.emplace_back(rows[i][j], rows[i + 1][j]);
      if (i + 1 < rows.size() && j + 1 < rows[i].size())
        faces.push_back({rows[i][j], rows[i][j + 1], rows[i + 1][j + 1], rows[i + 1][j]});
    }

  // A piece lies along one segment: its samples are judged against that
  // segment's other faces.
  int pieceSamples = 0;
  for (const Piece& p : pieces) {
    const std::pair<PointRecord, PointRecord>* along = nullptr;
    for (const auto& s : segments) {
      const double sx = s.second.x - s.first.x, sy = s.second.y - s.first.y, l = std::hypot(sx, sy);
      if (l < 1e-9) continue;
      const double da = std::fabs((p.a.x - s.first.x) * sy - (p.a.y - s.first.y) * sx) / l;
      const double db = std::fabs((p.b.x - s.first.x) * sy - (p.b.y - s.first.y) * sx) / l;
      const double ua = ((p.a.x - s.first.x) * sx + (p.a.y - s.first.y) * sy) / (l * l);
      const double ub = ((p.b.x - s.first.x) * sx + (p.b.y - s.first.y) * sy) / (l * l);
      const double za = s.first.z + (s.second.z - s.first.z) * ua, zb = s.first.z + (s.second.z - s.first.z) * ub;
      if (da < 1e-6 && db < 1e-6 && ua > -1e-6 && ua < 1 + 1e-6 && ub > -1e-6 && ub < 1 + 1e-6 &&
          std::fabs(za - p.a.z) < 1e-6 && std::fabs(zb - p.b.z) < 1e-6) {
        along = &s;
        break;
      }
    }
    ASSERT_NE(along, nullptr) << "a piece off every segment at " << p.a.x << ", " << p.a.y;
    const double length = std::hypot(p.b.x - p.a.x, p.b.y - p.a.y);
    for (double t = 1; t < length - 1; t += 0.5) {
      const double f = t / length;
      const double x = p.a.x + (p.b.x - p.a.x) * f, y = p.a.y + (p.b.y - p.a.y) * f, z = p.a.z + (p.b.z - p.a.z) * f;
      ++pieceSamples;
      EXPECT_NE(HiddenAtSegment(faces, along->first, along->second, x, y, z), 1)
          << "a hidden sample shown at " << x << ", " << y;
    }
  }
  EXPECT_GT(pieceSamples, 1000);

  int checked = 0;
  for (const auto& [a, b] : segments) {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (length < 3) continue;
    for (double t = 1.5; t < length - 1.5; t += 1) {
      const double f = t / length;
      const double x = a.x + (b.x - a.x) * f, y = a.y + (b.y - a.y) * f, z = a.z + (b.z - a.z) * f;
      bool plain = HiddenAtSegment(faces, a, b, x, y, z) == 0;
      for (double dx : {-1.0, 1.0})
        for (double dy : {-1.0, 1.0})
          if (plain && HiddenAtSegment(faces, a, b, x + dx, y + dy, z) != 0) plain = false;
      if (!plain) continue;
      ++checked;
      bool inPiece = false;
      for (const Piece& p : pieces) {
        const double px = p.b.x - p.a.x, py = p.b.y - p.a.y, l2 = px * px + py * py;
        const double u = l2 > 0 ? std::clamp(((x - p.a.x) * px + (y - p.a.y) * py) / l2, 0.0, 1.0) : 0.0;
        if (std::hypot(p.a.x + px * u - x, p.a.y + py * u - y) < 1e-4) {
          inPiece = true;
          break;
        }
      }
      EXPECT_TRUE(inPiece) << "an unhidden sample left out at " << x << ", " << y;
    }
  }
  EXPECT_GT(checked, 500);
}

}  // namespace
