// Fillet Corner and Fillet Edge of a solid through the dispatch: the
// corner of a box of six planes and the apex of a pyramid of four faces
// rounded and closed by a patch, the radius message, a point at no corner;
// a box edge rounded with equal and tapered radii; and no working mark left
// behind by any run.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "app/paramstage_shared.h"
#include "commands/edit/fillet.h"
#include "document/dispatchfixture.h"
#include "document/undostore.h"

namespace dispatchtest {
namespace {

constexpr std::uint16_t kFilletCorner = 10326;
constexpr std::uint16_t kFilletEdge = 10327;
constexpr std::int32_t kWorkingRed = 0x02000000 + 255;
constexpr std::int16_t kBoxSolid = 7;
constexpr std::int16_t kWorkingSolid = -11;
constexpr double kEdge = 20.0;
constexpr char kNoCornerFace[] = "Command failed!\nCan not select a entity for fillet corner";

class FilletCornerTest : public DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    doc.m_n2DDrawing = 0;
    doc.m_dDrawingUnit = 1.0;
    app().m_n2DSelect = 0;
    app().m_cmdOptions.filletCornerSegments = 2;
  }
  void Radius(double r) { app().m_cmdOptions.filletSize[paramstage::kFilletCornerSlot] = r; }

  std::int32_t Face(std::vector<PointRecord> ring) {
    ring.push_back(ring.front());
    const std::int32_t e = Add(kEntPlane, ring);
    doc.SetEntitySolid(e, kBoxSolid);
    return e;
  }
  // The cube [0, 20]^3 as six planes of one solid.
  void Box() {
    const double s = kEdge;
    Face({Pt3(0, 0, 0), Pt3(s, 0, 0), Pt3(s, s, 0), Pt3(0, s, 0)});
    Face({Pt3(0, 0, s), Pt3(s, 0, s), Pt3(s, s, s), Pt3(0, s, s)});
    Face({Pt3(0, 0, 0), Pt3(s, 0, 0), Pt3(s, 0, s), Pt3(0, 0, s)});
    Face({Pt3(0, s, 0), Pt3(s, s, 0), Pt3(s, s, s), Pt3(0, s, s)});
    Face({Pt3(0, 0, 0), Pt3(0, s, 0), Pt3(0, s, s), Pt3(0, 0, s)});
    Face({Pt3(s, 0, 0), Pt3(s, s, 0), Pt3(s, s, s), Pt3(s, 0, s)});
    JoinNewEntitiesToStep(doc);
  }
  static PointRecord Pt3(double x, double y, double z) { return PointRecord{x, y, z, 0.0, 0}; }

  int Run(PointRecord at, std::uint16_t command = kFilletCorner) {
    Enter(command, {at});
    doc.m_wRunningCommand = command;
    return doc.DispatchCommand(command, 0);
  }
  void EdgeRadii(double first, double second) {
    app().m_cmdOptions.filletSize[paramstage::kFilletEdgeSlot] = first;
    app().m_cmdOptions.filletSize[paramstage::kFilletEdgeSlot + 1] = second;
  }

  // No working solid id, set-aside type or grid left half made.
  void ExpectNoWorkingMarks() const {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      EntityRecord r{};
      doc.GetEntityRecord(e, r);
      EXPECT_NE(r.solid, kWorkingSolid) << e;
      EXPECT_LE(r.entityType, 0x80u) << e;
      EXPECT_EQ(r.mark & 0xC0, 0) << e;
      EXPECT_NE(r.color, kWorkingRed) << e;
    }
  }
  std::vector<std::int32_t> OfType(unsigned type) const {
    std::vector<std::int32_t> found;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (doc.GetEntityType(e) == type) found.push_back(e);
    return found;
  }
  bool MessageShown(const std::string& text) const {
    for (const auto& box : boxes.boxes)
      if (box.text.find(text) != std::string::npos) return true;
    return false;
  }
};

// Radius 5 at the origin corner: its three faces are replaced by rounded
// planes, the three far faces stay, and a grid of facets + 2 rows closes
// the corner inside the box near the corner.
TEST_F(FilletCornerTest, RoundsTheThreeFacesOfABoxCorner) {
  Box();
  Radius(5.0);
  ASSERT_EQ(Run(Pt3(0, 0, 0)), 1);
  ExpectNoWorkingMarks();
  const std::vector<std::int32_t> planes = OfType(kEntPlane);
  ASSERT_EQ(planes.size(), 6u);
  int rounded = 0;
  for (std::int32_t e : planes) {
    const std::vector<PointRecord> ring = PointsOf(e);
    EXPECT_EQ(doc.GetEntitySolid(e), kBoxSolid);
    bool atOrigin = false;
    for (const PointRecord& p : ring) atOrigin = atOrigin || (p.x == 0 && p.y == 0 && p.z == 0);
    EXPECT_FALSE(atOrigin) << "face " << e << " keeps the corner";
    if (ring.size() > 5) ++rounded;
  }
  EXPECT_EQ(rounded, 3);
  const std::vector<std::int32_t> headers = OfType(kEntGridHeader);
  ASSERT_EQ(headers.size(), 1u);
  const std::int32_t rows = doc.GetEntityPointCount(headers[0]);
  EXPECT_EQ(rows, 2 + 2);
  for (std::int32_t r = 1; r <= rows; ++r) {
    ASSERT_EQ(doc.GetEntityType(headers[0] + r), kEntGridRow);
    for (const PointRecord& p : PointsOf(headers[0] + r)) {
      EXPECT_GE(std::min({p.x, p.y, p.z}), -1e-6);
      EXPECT_LE(std::max({p.x, p.y, p.z}), 5.0 + 1e-6);
    }
  }
  EXPECT_EQ(doc.GetEntitySolid(headers[0]), kBoxSolid);
}

// Radius 30 on edges of 20: the message gives the limit, and the drawing
// stays as it was.
TEST_F(FilletCornerTest, TooLargeARadiusSaysTheLimit) {
  Box();
  Radius(30.0);
  const std::vector<std::string> before = Take();
  EXPECT_EQ(Run(Pt3(0, 0, 0)), 0);
  EXPECT_TRUE(MessageShown("The radius is too large\n The radius should be less than 20.000000"));
  EXPECT_EQ(Take(), before);
  ExpectNoWorkingMarks();
}

TEST_F(FilletCornerTest, APointAtNoCornerChangesNothing) {
  Box();
  Radius(5.0);
  // A plane away from the box, on the pick's way.
  const std::vector<std::string> before = Take();
  EXPECT_EQ(Run(Pt3(10, 10, -40)), 0);
  EXPECT_EQ(Take(), before);
  ExpectNoWorkingMarks();
  EXPECT_TRUE(MessageShown(kNoCornerFace));
}

// Two faces of no solid share the corner: the first is rounded, the second
// too, and the third is missing. The undo step held only the picked face,
// so the run copies the second before changing it, and the roll-back
// brings both back.
TEST_F(FilletCornerTest, AFailedRunLeavesEveryFaceAsItWas) {
  const double s = kEdge;
  const std::int32_t a = Face({Pt3(0, 0, 0), Pt3(s, 0, 0), Pt3(s, s, 0), Pt3(0, s, 0)});
  const std::int32_t b = Face({Pt3(0, 0, 0), Pt3(s, 0, 0), Pt3(s, 0, s), Pt3(0, 0, s)});
  doc.SetEntitySolid(a, 0);
  doc.SetEntitySolid(b, 0);
  JoinNewEntitiesToStep(doc);
  Radius(5.0);
  const std::vector<std::string> before = Take();
  EXPECT_EQ(Run(Pt3(0, 0, 0)), 0);
  EXPECT_EQ(Take(), before);
  ExpectNoWorkingMarks();
  EXPECT_TRUE(MessageShown(kNoCornerFace)) << "the third face is missing";
}

// A corner picked on a grid: the grid is split into the cell as a plane and
// smaller grids around it before the cell's corner is rounded.
TEST_F(FilletCornerTest, AGridCellIsSplitOutBeforeItsCornerIsRounded) {
  const double s = kEdge;
  // A 3 x 3 grid over the box's bottom, the box's other faces as planes.
  std::vector<PointRecord> none(1);
  const std::int32_t header = doc.GetEntityCount();
  ASSERT_EQ(doc.AddEntity(kEntGridHeader, none.data(), 4, std::string(), 1), 1);
  for (int r = 0; r < 4; ++r) Add(kEntGridRow, {Pt3(0, r * s / 3, 0), Pt3(s / 3, r * s / 3, 0), Pt3(2 * s / 3, r * s / 3, 0), Pt3(s, r * s / 3, 0)});
  for (std::int32_t e = header; e <= header + 4; ++e) doc.SetEntitySolid(e, kBoxSolid);
  Face({Pt3(0, 0, 0), Pt3(s, 0, 0), Pt3(s, 0, s), Pt3(0, 0, s)});
  Face({Pt3(0, 0, 0), Pt3(0, s, 0), Pt3(0, s, s), Pt3(0, 0, s)});
  JoinNewEntitiesToStep(doc);
  Radius(2.0);
  ASSERT_EQ(Run(Pt3(0, 0, 0)), 1);
  ExpectNoWorkingMarks();
  // The two smaller grids (rows above the cell, the strip right of it) and
  // the corner patch.
  EXPECT_EQ(OfType(kEntGridHeader).size(), 3u);
  for (std::int32_t e : OfType(kEntPlane))
    for (const PointRecord& p : PointsOf(e)) EXPECT_FALSE(p.x == 0 && p.y == 0 && p.z == 0);
}

// The apex of a pyramid with four faces: four fillets, a four-sided patch.
TEST_F(FilletCornerTest, AFourFacedCornerGetsAFourSidedPatch) {
  const PointRecord apex = Pt3(0, 0, 20);
  const PointRecord base[4] = {Pt3(-20, -20, 0), Pt3(20, -20, 0), Pt3(20, 20, 0), Pt3(-20, 20, 0)};
  for (int i = 0; i < 4; ++i) Face({apex, base[i], base[(i + 1) % 4]});
  JoinNewEntitiesToStep(doc);
  Radius(3.0);
  ASSERT_EQ(Run(apex), 1);
  ExpectNoWorkingMarks();
  const std::vector<std::int32_t> headers = OfType(kEntGridHeader);
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(OfType(kEntPlane).size(), 4u);
  for (std::int32_t e : OfType(kEntPlane))
    for (const PointRecord& p : PointsOf(e)) EXPECT_FALSE(p.x == 0 && p.y == 0 && p.z == 20);
}

// The bottom front edge of the box (y = 0, z = 0), picked near its x = 0
// end: the bottom and front faces are cut back by the radius at each end,
// a ruled grid of one row of planes spans the fillet, the two end faces get
// the profile, the three other faces stay.
TEST_F(FilletCornerTest, FilletEdgeWithEqualAndTaperedRadii) {
  struct Case {
    const char* name;
    double nearRadius;
    double farRadius;
  };
  const Case cases[] = {{"equal radii", 5.0, 5.0}, {"tapered", 5.0, 8.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    Box();
    EdgeRadii(c.nearRadius, c.farRadius);
    app().m_cmdOptions.filletEdgeSegments = 4;
    ASSERT_EQ(Run(Pt3(3, 0, 0), kFilletEdge), 1);
    ExpectNoWorkingMarks();
    const std::vector<std::int32_t> headers = OfType(kEntGridHeader);
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(doc.GetEntityPointCount(headers[0]), 2);  // one plane down
    EXPECT_EQ(doc.GetEntityPointCount(headers[0] + 1), 5);  // four planes across
    EXPECT_EQ(OfType(kEntVector).size(), 0u);
    const std::vector<std::int32_t> planes = OfType(kEntPlane);
    ASSERT_EQ(planes.size(), 6u);
    // The bottom face's edge now runs from (0, r1, 0) to (20, r2, 0).
    bool bottomCut = false;
    for (std::int32_t e : planes) {
      const std::vector<PointRecord> ring = PointsOf(e);
      bool nearTouch = false, farTouch = false, flat = true;
      for (const PointRecord& p : ring) {
        flat = flat && std::fabs(p.z) < 1e-6;
        nearTouch = nearTouch || (std::fabs(p.x) < 1e-6 && std::fabs(p.y - c.nearRadius) < 1e-6);
        farTouch = farTouch || (std::fabs(p.x - kEdge) < 1e-6 && std::fabs(p.y - c.farRadius) < 1e-6);
      }
      if (flat && nearTouch && farTouch) bottomCut = true;
    }
    EXPECT_TRUE(bottomCut);
  }
}

// One plane of no solid: the first face is found and set aside, the second
// is missing; the run ends with every face as it was and no working line.
TEST_F(FilletCornerTest, FilletEdgeWithoutASecondFaceLeavesTheDrawing) {
  const std::int32_t lone = Face({Pt3(0, 0, 0), Pt3(kEdge, 0, 0), Pt3(kEdge, kEdge, 0), Pt3(0, kEdge, 0)});
  doc.SetEntitySolid(lone, 0);
  JoinNewEntitiesToStep(doc);
  EdgeRadii(5.0, 5.0);
  const std::vector<std::string> before = Take();
  EXPECT_EQ(Run(Pt3(3, 0, 0), kFilletEdge), 0);
  EXPECT_EQ(Take(), before);
  ExpectNoWorkingMarks();
}

TEST_F(FilletCornerTest, FilletEdgeOffEverySurfaceChangesNothing) {
  Box();
  EdgeRadii(5.0, 5.0);
  const std::vector<std::string> before = Take();
  view.SetClientSize(640, 480);
  EXPECT_EQ(Run(Pt3(500, 500, 500), kFilletEdge), 0);
  EXPECT_EQ(Take(), before);
  ExpectNoWorkingMarks();
}

}  // namespace
}  // namespace dispatchtest
