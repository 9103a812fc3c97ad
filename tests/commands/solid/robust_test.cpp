// A seeded table of solid pairs made with the program's Box, Extrude and
// Sphere, in general position, with coplanar faces, touching faces and
// edges, nested and apart, each combined by Add, Subtract and Intersect:
// every result closed, no marker left, and the volumes consistent (the
// analytic volume for boxes; A + B = (A or B) + (A and B) and A - B =
// A - (A and B) for the rest).

#include <functional>
#include <random>

#include "solidfixture.h"
#include "solidmesh.h"

namespace solidtest {
namespace {

constexpr int kAdd = 1, kSubtract = 0, kIntersect = 2;

struct Pair {
  std::string name;
  std::function<std::int16_t(SolidFixture&)> a, b;
  // Analytic volumes of A + B, A - B, A and B (negative: not known).
  double add = -1, subtract = -1, intersect = -1;
};

class RobustTest : public SolidFixture {
 public:
  using SolidFixture::AddBox;
  using SolidFixture::AddPrism;
  using SolidFixture::AddSphere;

 protected:
  struct Outcome {
    int status = 0, failed = 0;
    double volume = 0;
    bool closed = true;
    std::vector<std::string> open, left;
    std::vector<int> messages;
  };
  Outcome RunCase(const Pair& p, int operation, double& va, double& vb) {
    doc.ResetDocument();
    host.messages.clear();
    const std::int16_t a = p.a(*this);
    const std::int16_t b = p.b(*this);
    va = SolidMesh(SolidPolygons(doc, a)).Volume();
    vb = SolidMesh(SolidPolygons(doc, b)).Volume();
    CHALVSolid solid(&doc, &host);
    solid.m_solidA = a;
    solid.m_solidB = b;
    solid.m_operation = operation;
    Outcome o;
    o.status = solid.RunBoolean(a, b, 0);
    o.failed = solid.m_failed;
    o.messages = host.messages;
    o.left = Leftovers(doc);
    // The result: solid A (what Subtract leaves of B apart from A is not
    // part of it); Add and Intersect may leave it under B's id.
    std::vector<std::vector<V3>> faces = SolidPolygons(doc, a);
    if (operation != kSubtract)
      for (auto& f : SolidPolygons(doc, b)) faces.push_back(f);
    SolidMesh mesh(faces);
    o.open = mesh.OpenEdges();
    o.closed = o.open.empty();
    o.volume = faces.empty() ? 0.0 : mesh.Volume();
    if (!o.closed && std::getenv("SOLID_DUMP")) DumpDrawing(doc, p.name.c_str());
    return o;
  }
};

PointRecord RandomPoint(std::mt19937& rng, double lo, double hi) {
  std::uniform_real_distribution<double> d(lo, hi);
  return Pt(d(rng), d(rng), d(rng));
}

std::vector<Pair> MakePairs() {
  std::vector<Pair> pairs;
  std::mt19937 rng(20240613);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const auto box = [](PointRecord a, PointRecord b) {
    return [a, b](SolidFixture& f) { return static_cast<RobustTest&>(f).AddBox(a, b); };
  };
  const auto boxVolume = [](PointRecord a, PointRecord b) {
    return std::fabs((b.x - a.x) * (b.y - a.y) * (b.z - a.z));
  };
  const auto overlap = [](double a0, double a1, double b0, double b1) {
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
  };
  const auto addBoxes = [&](const std::string& name, PointRecord a0, PointRecord a1, PointRecord b0, PointRecord b1) {
    const double va = boxVolume(a0, a1), vb = boxVolume(b0, b1);
    const double vi = overlap(a0.x, a1.x, b0.x, b1.x) * overlap(a0.y, a1.y, b0.y, b1.y) *
                      overlap(a0.z, a1.z, b0.z, b1.z);
    pairs.push_back({name, box(a0, a1), box(b0, b1), va + vb - vi, va - vi, vi});
  };
  for (int i = 0; i < 6; ++i) {
    // General position: B's lower corner inside A.
    const PointRecord a0 = RandomPoint(rng, 0, 2), a1 = RandomPoint(rng, 8, 10);
    const PointRecord b0 = RandomPoint(rng, 3, 7), b1 = RandomPoint(rng, 11, 14);
    addBoxes("general boxes " + std::to_string(i), a0, a1, b0, b1);
  }
  for (int i = 0; i < 4; ++i) {
    // Coplanar: B shares A's bottom (and with odd i A's left side).
    const PointRecord a0 = RandomPoint(rng, 0, 2), a1 = RandomPoint(rng, 8, 10);
    PointRecord b0 = RandomPoint(rng, 3, 7), b1 = RandomPoint(rng, 11, 14);
    b0.z = a0.z;
    if (i % 2) b0.x = a0.x;
    addBoxes("coplanar boxes " + std::to_string(i), a0, a1, b0, b1);
  }
  for (int i = 0; i < 3; ++i) {
    // Touching faces: B stands on A's top.
    const PointRecord a0 = RandomPoint(rng, 0, 2), a1 = RandomPoint(rng, 8, 10);
    PointRecord b0 = RandomPoint(rng, 3, 7), b1 = RandomPoint(rng, 11, 14);
    b0.z = a1.z;
    addBoxes("touching faces " + std::to_string(i), a0, a1, b0, b1);
  }
  for (int i = 0; i < 2; ++i) {
    // Touching along an edge.
    const PointRecord a0 = RandomPoint(rng, 0, 2), a1 = RandomPoint(rng, 8, 10);
    PointRecord b0 = RandomPoint(rng, 3, 7), b1 = RandomPoint(rng, 11, 14);
    b0.z = a1.z;
    b0.x = a1.x;
    addBoxes("touching edge " + std::to_string(i), a0, a1, b0, b1);
  }
  {
    const PointRecord a0 = RandomPoint(rng, 0, 1), a1 = RandomPoint(rng, 9, 10);
    const PointRecord b0 = RandomPoint(rng, 3, 4), b1 = RandomPoint(rng, 5, 6);
    addBoxes("nested boxes", a0, a1, b0, b1);
    addBoxes("nested boxes, A inner", b0, b1, a0, a1);
    const PointRecord c0 = RandomPoint(rng, 20, 21), c1 = RandomPoint(rng, 25, 26);
    addBoxes("boxes apart", a0, a1, c0, c1);
  }
  // Prisms: random convex outlines extruded along z.
  const auto prism = [](std::vector<PointRecord> outline, double h) {
    return [outline, h](SolidFixture& f) { return static_cast<RobustTest&>(f).AddPrism(outline, h); };
  };
  const auto outline = [&](double cx, double cy, double z, double r, int n) {
    std::vector<double> angles;
    for (int k = 0; k < n; ++k) angles.push_back(u(rng) * 2 * 3.14159265358979);
    std::sort(angles.begin(), angles.end());
    std::vector<PointRecord> pts;
    for (double t : angles) pts.push_back(Pt(cx + r * std::cos(t), cy + r * std::sin(t), z));
    pts.push_back(pts[0]);
    return pts;
  };
  for (int i = 0; i < 4; ++i) {
    const int n = 3 + i;
    pairs.push_back({"prism and box " + std::to_string(i), prism(outline(5, 5, 0.5 + u(rng), 4 + u(rng), n), 6 + u(rng)),
                     box(RandomPoint(rng, 3, 5), RandomPoint(rng, 9, 11))});
    pairs.push_back({"two prisms " + std::to_string(i), prism(outline(5, 5, u(rng), 5, n + 1), 7 + u(rng)),
                     prism(outline(7 + u(rng), 6 + u(rng), 2 + u(rng), 4, n), 8)});
  }
  // Spheres.
  const auto sphere = [](PointRecord c, double r, int around, int steps) {
    return [c, r, around, steps](SolidFixture& f) {
      return static_cast<RobustTest&>(f).AddSphere(c, r, around, steps);
    };
  };
  pairs.push_back({"two spheres", sphere(Pt(0, 0, 0), 10, 12, 8), sphere(Pt(6, 1, 2), 10, 12, 8)});
  pairs.push_back({"sphere and box", sphere(Pt(0, 0, 0), 10, 12, 8), box(Pt(2.5, -3.3, -4.1), Pt(15, 12, 13))});
  pairs.push_back({"box inside sphere", sphere(Pt(0, 0, 0), 10, 12, 8), box(Pt(-2, -2, -2), Pt(3, 3, 3))});
  return pairs;
}

TEST_F(RobustTest, PairsStayClosedAndConsistent) {
  for (const Pair& p : MakePairs()) {
    SCOPED_TRACE(p.name);
    double va = 0, vb = 0;
    const Outcome add = RunCase(p, kAdd, va, vb);
    const Outcome sub = RunCase(p, kSubtract, va, vb);
    const Outcome inter = RunCase(p, kIntersect, va, vb);
    const Outcome* all[] = {&add, &sub, &inter};
    const char* names[] = {"add", "subtract", "intersect"};
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(names[k]);
      const Outcome& o = *all[k];
      EXPECT_EQ(o.failed, 0) << ::testing::PrintToString(o.messages);
      EXPECT_TRUE(o.closed) << ::testing::PrintToString(o.open);
      EXPECT_TRUE(o.left.empty()) << ::testing::PrintToString(o.left);
    }
    const double scale = va + vb;
    const double tol = 1e-6 * scale;
    if (p.add >= 0) {
      EXPECT_NEAR(add.volume, p.add, tol);
      EXPECT_NEAR(sub.volume, p.subtract, tol);
      EXPECT_NEAR(inter.volume, p.intersect, tol);
    }
    EXPECT_NEAR(add.volume + inter.volume, va + vb, tol);
    EXPECT_NEAR(sub.volume, va - inter.volume, tol);
  }
}

}  // namespace
}  // namespace solidtest
