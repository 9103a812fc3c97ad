// A seeded table of solid pairs made with the program's Box, Extrude and
// Sphere, in general position, with coplanar faces, touching faces and
// edges, nested and apart, each combined by Add, Subtract and Intersect:
// every result closed, no marker left, and the volumes consistent (the
// analytic volume for boxes; A + B = (A or B) + (A and B) and A - B =
// A - (A and B) for the rest).

#include "robustpairs.h"
#include "solidmesh.h"

namespace solidtest {
namespace {

constexpr int kAdd = 1, kSubtract = 0, kIntersect = 2;

class RobustTest : public SolidFixture {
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
    const std::int16_t a = p.a(doc, settings.app.app);
    const std::int16_t b = p.b(doc, settings.app.app);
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
