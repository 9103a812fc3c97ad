// The Boolean engine on the drawing's own faces: two solids combined in
// place, each result a closed surface of the expected volume, no marker
// left.

#include "solidfixture.h"
#include "solidmesh.h"

namespace solidtest {
namespace {

constexpr int kAdd = 1, kSubtract = 0, kIntersect = 2;

class BooleanTest : public SolidFixture {
 protected:
  // Runs the operation on solids a and b; the engine's status.
  int Run(std::int16_t a, std::int16_t b, int operation, int mode = 0) {
    CHALVSolid solid(&doc, &host);
    EXPECT_EQ(solid.m_failed, 0);
    solid.m_solidA = a;
    solid.m_solidB = b;
    solid.m_operation = operation;
    const int status = solid.RunBoolean(a, b, mode);
    failed = solid.m_failed;
    return status;
  }
  double VolumeOf(std::int16_t s) {
    SolidMesh mesh(SolidPolygons(doc, s));
    EXPECT_TRUE(mesh.Closed()) << ::testing::PrintToString(mesh.OpenEdges());
    return mesh.Volume();
  }
  int failed = 0;
};

struct BoxPair {
  const char* name;
  PointRecord a0, a1, b0, b1;
  int operation;
  double volumeA;  // the volume of A afterwards (0: A is gone)
  double volumeB;  // what is left of B as a solid of its own
};

TEST_F(BooleanTest, TwoBoxes) {
  const BoxPair cases[] = {
      {"corner overlap, add", Pt(0, 0, 0), Pt(10, 10, 10), Pt(5, 5, 5), Pt(15, 15, 15), kAdd, 1875, 0},
      {"corner overlap, subtract", Pt(0, 0, 0), Pt(10, 10, 10), Pt(5, 5, 5), Pt(15, 15, 15), kSubtract, 875, 0},
      {"corner overlap, intersect", Pt(0, 0, 0), Pt(10, 10, 10), Pt(5, 5, 5), Pt(15, 15, 15), kIntersect, 125, 0},
      {"apart, add", Pt(0, 0, 0), Pt(10, 10, 10), Pt(20, 0, 0), Pt(30, 10, 10), kAdd, 2000, 0},
      {"apart, subtract", Pt(0, 0, 0), Pt(10, 10, 10), Pt(20, 0, 0), Pt(30, 10, 10), kSubtract, 1000, 1000},
      {"apart, intersect", Pt(0, 0, 0), Pt(10, 10, 10), Pt(20, 0, 0), Pt(30, 10, 10), kIntersect, 0, 0},
      // A result that is B alone takes A's id, which the commands keep.
      {"A inside B, add", Pt(2, 2, 2), Pt(4, 4, 4), Pt(0, 0, 0), Pt(10, 10, 10), kAdd, 1000, 0},
      {"A inside B, subtract", Pt(2, 2, 2), Pt(4, 4, 4), Pt(0, 0, 0), Pt(10, 10, 10), kSubtract, 0, 0},
      {"A inside B, intersect", Pt(2, 2, 2), Pt(4, 4, 4), Pt(0, 0, 0), Pt(10, 10, 10), kIntersect, 8, 0},
      {"B inside A, add", Pt(0, 0, 0), Pt(10, 10, 10), Pt(2, 2, 2), Pt(4, 4, 4), kAdd, 1000, 0},
      {"B inside A, subtract (a hollow)", Pt(0, 0, 0), Pt(10, 10, 10), Pt(2, 2, 2), Pt(4, 4, 4), kSubtract, 992, 0},
      {"B inside A, intersect", Pt(0, 0, 0), Pt(10, 10, 10), Pt(2, 2, 2), Pt(4, 4, 4), kIntersect, 8, 0},
      {"through a middle, subtract", Pt(0, 0, 0), Pt(10, 10, 10), Pt(3, 3, -5), Pt(7, 7, 15), kSubtract, 840, 0},
      {"through a middle, add", Pt(0, 0, 0), Pt(10, 10, 10), Pt(3, 3, -5), Pt(7, 7, 15), kAdd, 1160, 0},
      {"through a middle, intersect", Pt(0, 0, 0), Pt(10, 10, 10), Pt(3, 3, -5), Pt(7, 7, 15), kIntersect, 160, 0},
      {"slot across one side, subtract", Pt(0, 0, 0), Pt(10, 10, 10), Pt(-5, 4, 8), Pt(15, 6, 15), kSubtract, 960, 0},
  };
  for (const BoxPair& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    const std::int16_t a = AddBox(c.a0, c.a1);
    const std::int16_t b = AddBox(c.b0, c.b1);
    ASSERT_NE(a, b);
    EXPECT_EQ(Run(a, b, c.operation), 0);
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(Leftovers(doc).empty()) << ::testing::PrintToString(Leftovers(doc));
    if (c.volumeA == 0)
      EXPECT_TRUE(SolidPolygons(doc, a).empty());
    else
      EXPECT_NEAR(VolumeOf(a), c.volumeA, 1e-6 * c.volumeA);
    if (c.volumeB == 0)
      EXPECT_TRUE(SolidPolygons(doc, b).empty());
    else
      EXPECT_NEAR(VolumeOf(b), c.volumeB, 1e-6 * c.volumeB);
  }
}

}  // namespace
}  // namespace solidtest
