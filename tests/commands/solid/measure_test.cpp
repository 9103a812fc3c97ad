// Area of entered points, Surface Area and Volume of what is picked, and
// the macro language's and automation's measurements: the values, what the
// dialogs are given, and a drawing left untouched.

#include <cmath>

#include "solidfixture.h"
#include "solidmesh.h"

namespace solidtest {
namespace {

// The command number passed to SurfaceAreaAndVolume decides how the target is named and where the
// result goes. The first two pick at an entered point and end in dialog texts. The macro pair
// takes an id or entity index and writes through the double pointer, and the last writes into the
// entered point itself.
constexpr std::uint16_t kSurfaceArea = 10307;
constexpr std::uint16_t kVolume = 10308;
constexpr std::uint16_t kMacroVolume = 10424;
constexpr std::uint16_t kMacroGridArea = 10425;
constexpr std::uint16_t kAutomationCentre = 10527;
// Added to coordPrec to get the precision the area dialog is given: with coordPrec 2 the expected
// value is 9.
constexpr int kPrecisionListBase = 7;
constexpr int kPointsOnALine = 593;
constexpr int kNotASolid = 591;
// A progress run is expected as -1, then values that never fall and finish at 1000, then -2.
constexpr int kProgressBegun = -1, kProgressEnded = -2, kProgressEnd = 1000;

class MeasureTest : public SolidFixture {
 protected:
  void SetUp() override {
    SolidFixture::SetUp();
    // The expected texts below, such as "24.00", are written with two decimals and depend on this
    // setting.
    host.settings.numbers.coordPrec = 2;
  }
  // Every entity with its points, for "nothing changed".
  std::vector<std::string> Take() const {
    std::vector<std::string> all;
    // GetEntityPoints is given no buffer size, so the buffer must hold the largest entity. It is
    // reused for each entity, and just the first n points belong to the current one.
    std::vector<PointRecord> pts(PointWorkBuffer::kCapacity + 1);
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      EntityRecord r{};
      doc.GetEntityRecord(e, r);
      // Solid id and mark go into the text beside the points, so an entity that changed owner or
      // kept a mark shows up even when its geometry is the same.
      std::string s = std::to_string(r.entityType) + " s" + std::to_string(r.solid) + " f" + std::to_string(r.mark);
      std::int32_t n = 0;
      // For a grid header n stays 0, so its text holds type, solid and mark alone.
      if (r.entityType != kEntGridHeader) doc.GetEntityPoints(e, pts.data(), n);
      for (std::int32_t i = 0; i < n; ++i)
        s += " " + std::to_string(pts[i].x) + "," + std::to_string(pts[i].y) + "," + std::to_string(pts[i].z);
      all.push_back(s);
    }
    return all;
  }
  // Runs a measurement as a pick at one point: the command is set on the document as well as
  // passed, the solid id is 0 and there is no result pointer, so callers look at what the host
  // recorded.
  int Measure(std::uint16_t command, PointRecord at) {
    doc.m_wRunningCommand = command;
    CHALVSolid solid(&doc, &host);
    PointRecord p[1] = {at};
    return solid.SurfaceAreaAndVolume(command, p, 1, 0, nullptr);
  }
};

// The area of entered points in any plane; the polygon is closed when its
// last point is not its first; the drawing unit divides twice.
TEST_F(MeasureTest, AreaOfEnteredPointsInTiltedPlanes) {
  // Turning about x by 0.5 radians keeps lengths: the edge (0, 4c, 4s) is still 4 long, so the
  // square's area stays 16.
  const double c = std::cos(0.5), s = std::sin(0.5);
  struct Case {
    const char* name;
    std::vector<PointRecord> points;
    double unit;
    double want;
  };
  // The triangle has sides of sqrt(2), giving sqrt(3)/4 * 2 = sqrt(3)/2. The L is 1 by 3 plus 1 by
  // 1, so 4. The rectangle is 200 square units, and 200 / 10 / 10 = 2.
  const Case cases[] = {
      {"a square turned about x, left open", {Pt(0, 0, 0), Pt(4, 0, 0), Pt(4, 4 * c, 4 * s), Pt(0, 4 * c, 4 * s)},
       1.0, 16.0},
      {"the same square closed by its first point",
       {Pt(0, 0, 0), Pt(4, 0, 0), Pt(4, 4 * c, 4 * s), Pt(0, 4 * c, 4 * s), Pt(0, 0, 0)}, 1.0, 16.0},
      {"a triangle on the plane x + y + z = 1", {Pt(1, 0, 0), Pt(0, 1, 0), Pt(0, 0, 1)}, 1.0, std::sqrt(3.0) / 2.0},
      {"an L in a vertical plane, clockwise",
       {Pt(0, 5, 0), Pt(0, 5, 3), Pt(1, 5, 3), Pt(1, 5, 1), Pt(2, 5, 1), Pt(2, 5, 0)}, 1.0, 4.0},
      {"a 20 by 10 rectangle far from the origin in units of 10",
       {Pt(1000, 2000, 30), Pt(1020, 2000, 30), Pt(1020, 2010, 30), Pt(1000, 2010, 30)}, 10.0, 2.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    doc.m_dDrawingUnit = k.unit;
    // Cleared for each case so that the size check below counts this case's dialog alone.
    host.areaDialogs.clear();
    CHALVSolid solid(&doc, &host);
    ASSERT_EQ(solid.MeasureArea(k.points.data(), static_cast<std::int32_t>(k.points.size())), 1);
    ASSERT_EQ(host.areaDialogs.size(), 1u);
    // Relative above 1 and absolute below it: 16 may be off by 1.6e-8, the triangle's 0.866 by
    // 1e-9.
    EXPECT_NEAR(host.areaDialogs[0], k.want, 1e-9 * std::max(1.0, k.want));
    EXPECT_NEAR(doc.m_measurements.lastArea, k.want, 1e-9 * std::max(1.0, k.want));
    EXPECT_EQ(host.areaPrecision, host.settings.numbers.coordPrec + kPrecisionListBase);
  }
}

TEST_F(MeasureTest, AreaOfPointsOnALineFailsWithItsMessage) {
  // All three are multiples of (1, 1, 1), so they span no plane and enclose no area.
  const PointRecord line[] = {Pt(0, 0, 0), Pt(1, 1, 1), Pt(3, 3, 3)};
  CHALVSolid solid(&doc, &host);
  EXPECT_EQ(solid.MeasureArea(line, 3), 0);
  EXPECT_EQ(host.failedMessage, kPointsOnALine);
  EXPECT_TRUE(host.areaDialogs.empty());
}

// Volume and surface area of boxes around and away from the origin and of
// a sphere (against the closed polyhedron's own volume); the dialog gets
// the texts at the precision asked, at least 2; the drawing is untouched.
TEST_F(MeasureTest, VolumeOfSolidsAroundAndAwayFromTheOrigin) {
  struct Case {
    const char* name;
    PointRecord lo, hi;
    double unit;
    const char* areaText;
    const char* volumeText;
  };
  // The 2 by 3 by 4 box has area 2 * (6 + 8 + 12) = 52 and volume 24. The 4 by 6 by 8 box in units
  // of 2 gives the same texts: 208 / 2² = 52 and 192 / 2³ = 24.
  const Case cases[] = {
      {"around the origin", Pt(-1, -1, -1), Pt(1, 1, 1), 1.0, "24.00", "8.00"},
      {"away from the origin", Pt(10, 20, 30), Pt(12, 23, 34), 1.0, "52.00", "24.00"},
      {"on the origin's plane, in units of 2", Pt(0, 0, 0), Pt(4, 6, 8), 2.0, "52.00", "24.00"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    doc.ResetDocument();
    doc.m_dDrawingUnit = k.unit;
    host.areaTexts.clear();
    host.volumeTexts.clear();
    host.volumeLines.clear();
    AddBox(k.lo, k.hi);
    // Cleared after the box is added, so a flag found set later can come from the measurement
    // alone.
    doc.SetModifiedFlag(false);
    const std::vector<std::string> before = Take();
    ASSERT_EQ(Measure(kVolume, k.hi), 1);
    ASSERT_EQ(host.volumeTexts.size(), 1u);
    EXPECT_EQ(host.areaTexts[0], k.areaText);
    EXPECT_EQ(host.volumeTexts[0], k.volumeText);
    EXPECT_TRUE(host.volumeLines[0]);
    const double u = k.unit;
    for (int i = 0; i < 3; ++i) {
      const double lo[] = {k.lo.x, k.lo.y, k.lo.z}, hi[] = {k.hi.x, k.hi.y, k.hi.z};
      // Lengths are divided by the unit once: in the third case x is (0 + 4) / 2 / 2 = 1.
      EXPECT_NEAR(doc.m_measurements.centerOfGravity[i], (lo[i] + hi[i]) / 2.0 / u, 1e-9) << i;
    }
    EXPECT_EQ(Take(), before);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(host.progress.front(), kProgressBegun);
    EXPECT_EQ(host.progress.back(), kProgressEnded);
    EXPECT_EQ(host.progress[host.progress.size() - 2], kProgressEnd);
    // Both end markers are left out, since the closing -2 would break the rising order.
    EXPECT_TRUE(std::is_sorted(host.progress.begin() + 1, host.progress.end() - 1));
  }

  doc.ResetDocument();
  doc.m_dDrawingUnit = 1.0;
  const std::int16_t sphere = AddSphere(Pt(5, -3, 2), 4.0, 32, 16);
  SolidMesh mesh(SolidPolygons(doc, sphere));
  // The sphere is made of flat faces, so the reference is its own mesh's volume and not 4/3 * pi *
  // r³, about 268.08 for radius 4.
  const double want = mesh.Volume();
  CHALVSolid solid(&doc, &host);
  double got = 0.0;
  // No points are given here: the solid is named by its id and the volume comes back in got.
  ASSERT_EQ(solid.SurfaceAreaAndVolume(kMacroVolume, nullptr, 0, sphere, &got), 1);
  EXPECT_NEAR(got, want, 1e-9 * want);
}

TEST_F(MeasureTest, SurfaceAreaMeasuresThePickedFaceAlone) {
  AddBox(Pt(0, 0, 0), Pt(2, 3, 4));
  // A point inside the bottom face only.
  ASSERT_EQ(Measure(kSurfaceArea, Pt(1, 1, 0)), 1);
  ASSERT_EQ(host.areaTexts.size(), 1u);
  // The bottom face is 2 by 3; the whole box would give 52.00.
  EXPECT_EQ(host.areaTexts[0], "6.00");
  EXPECT_EQ(host.volumeTexts[0], "");
  EXPECT_FALSE(host.volumeLines[0]);
}

TEST_F(MeasureTest, VolumeOfWhatIsNoSolidFails) {
  // A single flat face encloses no volume, although its outline is closed.
  Add(kEntPlane, {Pt(0, 0), Pt(4, 0), Pt(4, 4), Pt(0, 4), Pt(0, 0)});
  EXPECT_EQ(Measure(kVolume, Pt(2, 2)), 0);
  EXPECT_EQ(host.failedMessage, kNotASolid);
  EXPECT_TRUE(host.volumeTexts.empty());
  EXPECT_EQ(Measure(kVolume, Pt(50, 50)), 0) << "nothing at the point";
}

// The macro language's area of a grid by its header, and volume of solid
// 0; automation's centre of gravity comes back in the entered point.
TEST_F(MeasureTest, MacroAndAutomationMeasurements) {
  const std::int32_t header =
      AddGrid({{Pt(0, 0, 0), Pt(2, 0, 0), Pt(4, 0, 0)}, {Pt(0, 3, 0), Pt(2, 3, 0), Pt(4, 3, 0)}});
  CHALVSolid solid(&doc, &host);
  // Starts at a value no measurement gives, so the check shows that the call wrote its result.
  double value = -1.0;
  ASSERT_EQ(solid.SurfaceAreaAndVolume(kMacroGridArea, nullptr, 0, header, &value), 1);
  // Here the fourth argument is the header's entity index, not a solid id. The grid spans 4 by 3,
  // hence 12.
  EXPECT_NEAR(value, 12.0, 1e-9);
  value = -1.0;
  EXPECT_EQ(solid.SurfaceAreaAndVolume(kMacroVolume, nullptr, 0, 0, &value), 0);
  // The failing call must still overwrite the -1 with 0.
  EXPECT_EQ(value, 0.0);

  AddBox(Pt(10, 10, 10), Pt(14, 12, 20));
  // One array serves as input and output: it goes in as a corner of the box and comes back as the
  // centre, for x (10 + 14) / 2 = 12.
  PointRecord at[1] = {Pt(14, 12, 20)};
  ASSERT_EQ(solid.SurfaceAreaAndVolume(kAutomationCentre, at, 1, 0, nullptr), 1);
  EXPECT_NEAR(at[0].x, 12.0, 1e-9);
  EXPECT_NEAR(at[0].y, 11.0, 1e-9);
  EXPECT_NEAR(at[0].z, 15.0, 1e-9);
  EXPECT_TRUE(host.volumeTexts.empty()) << "no dialog";
}

}  // namespace
}  // namespace solidtest
