// The measuring commands through the dispatch: Line Distance, Angle &
// Distance between points and Angle between two lines.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/edit/cmdexec.h"
#include "commands/edit/editresults.h"
#include "commands/edit/tablesnapshot.h"
#include "document/dispatchfixture.h"

namespace dispatchtest {
namespace {

// Measures between entered points or picked lines and checks each result in the two places it
// goes. Measure enters two points, dispatches and pops the entry again; the command then leaves
// its numbers in the document's m_lastMeasurement and shows them through the dialog interface.
// RecordedResults stands in for the dialogs and collects what would be shown, so a test can also
// prove that nothing was. Distances are kept in drawing units, so a world length is divided by
// kUnit before it is compared.
constexpr std::uint16_t kCmdLineDistance = 10318;
constexpr std::uint16_t kCmdAngleAndDistance = 10518;
constexpr std::uint16_t kCmdAngleBetweenLines = 10519;
constexpr double kUnit = 8.0;  // the drawing unit of a new drawing
constexpr char kNotInOnePlane[] = "Command Failed - Lines are not on the same plane";
constexpr char kCannotSelectLine[] = "Can not select a line";

// Records what the commands show.
class RecordedResults : public EditResultDialogs {
 public:
  void ShowShortestDistance(const std::string& text) override { distances.push_back(text); }
  void ShowAngleAndDistance(CHALVDoc&) override { ++angleAndDistance; }
  void ShowAngleBetweenLines(double degrees) override { angles.push_back(degrees); }
  bool AskVrmlAnchor(std::string&, std::string&) override { return false; }
  std::vector<std::string> distances;
  std::vector<double> angles;
  int angleAndDistance = 0;
};

class MeasureTest : public DispatchFixture {
 protected:
  // The base set-up goes first and the unit is set after it, so the tests can count on 8 world
  // units to one drawing unit.
  void SetUp() override {
    DispatchFixture::SetUp();
    doc.m_dDrawingUnit = kUnit;
  }
  int Measure(std::uint16_t command, PointRecord first, PointRecord second) {
    Enter(command, {first, second});
    const int result = doc.DispatchCommand(command, 0);
    doc.PopCommandEntry();
    return result;
  }
  std::int32_t AddLine3D(PointRecord a, PointRecord b) { return Add(kEntVector, {a, b}); }
  // Looks for the text as a part of any box recorded so far, so boxes from earlier commands in the
  // same test count too.
  bool BoxSays(const char* text) const {
    for (const auto& box : boxes.boxes)
      if (box.text.find(text) != std::string::npos) return true;
    return false;
  }
  // Must be declared before the scope: members are built in this order and destroyed in reverse,
  // so the scope never refers to a recorder that is not yet built or already gone.
  RecordedResults results;
  EditResultDialogsScope scope{results};
};

// ---- Angle between two lines ------------------------------------------------------------

struct AngleCase {
  const char* name;
  bool threeD;
  bool secondFirst;     // pick the second line first
  bool reverseSecond;   // the second line stored from its far end
  double degrees;       // the second line's direction
  double want;
};

// Lines at 30 degrees give 30 whichever is picked first (a sweep of 330
// is 30); parallel lines give 0; a 3-D drawing measures in the lines' plane.
TEST_F(MeasureTest, AngleBetweenTwoLines) {
  // The order of picking must not matter, and neither must the direction in which a parallel line
  // is stored: the opposite one gives 0, not 180. Otherwise the angle is not reduced to the acute
  // one, so 150 stays 150.
  const AngleCase cases[] = {
      {"30 degrees", false, false, false, 30.0, 30.0},
      {"30 degrees, picked the other way", false, true, false, 30.0, 30.0},
      {"150 degrees", false, false, false, 150.0, 150.0},
      {"parallel", false, false, false, 0.0, 0.0},
      {"parallel, opposite", false, false, true, 0.0, 0.0},
      {"3-D, 30 degrees", true, false, false, 30.0, 30.0},
      {"3-D, picked the other way", true, true, false, 30.0, 30.0},
  };
  for (const AngleCase& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    doc.m_n2DDrawing = c.threeD ? 0 : 1;
    // The recorder lives for the whole test, so it is emptied for each case; the check for exactly
    // one angle below depends on it.
    results.angles.clear();
    const double a = c.degrees * 3.1415926535898 / 180.0;
    // The first along x from the origin, the second from (0, 200) (from
    // (0, 300) for parallels, off the first's line); in 3-D both at z 50.
    const double z = c.threeD ? 50.0 : 0.0;
    AddLine3D(Pt(0, 0, z), Pt(400, 0, z));
    const PointRecord s0 = Pt(0, 200, z);
    const PointRecord s1 = Pt(400 * std::cos(a), 200 + 400 * std::sin(a), z);
    AddLine3D(c.reverseSecond ? s1 : s0, c.reverseSecond ? s0 : s1);
    const PointRecord onFirst = Pt(300, 0, z);
    // Halfway along the second line, 200 of its 400 units; at 30 degrees this is about (173.2,
    // 300). The spot is the same when the line is stored from its far end, so that case changes
    // only the stored direction.
    const PointRecord onSecond = Pt(200 * std::cos(a), 200 + 200 * std::sin(a), z);
    const int result = c.secondFirst ? Measure(kCmdAngleBetweenLines, onSecond, onFirst)
                                     : Measure(kCmdAngleBetweenLines, onFirst, onSecond);
    ASSERT_EQ(result, 1);
    EXPECT_NEAR(doc.m_lastMeasurement.angleBetweenLines, c.want, 1e-9);
    ASSERT_EQ(results.angles.size(), 1u);
    EXPECT_NEAR(results.angles[0], c.want, 1e-9);
  }
}

// Lines that do not share a plane fail the command with their message,
// so an automation caller gets a failure, not a success without an angle.
TEST_F(MeasureTest, LinesNotInOnePlaneFailTheCommand) {
  doc.m_n2DDrawing = 0;
  AddLine3D(Pt(0, 0, 0), Pt(400, 0, 0));
  // This line climbs from z 30 to 90 while the first stays at z 0, and the two neither meet nor
  // run parallel, so no plane holds both. The second pick (150, 300, 60) is its midpoint, so both
  // picks succeed and the failure comes from the planes alone.
  AddLine3D(Pt(0, 200, 30), Pt(300, 400, 90));
  doc.ClearUndoHistory();
  const auto before = snapshot::Take(doc);
  // A value that no measured angle takes, so any write by the failing command would be noticed.
  doc.m_lastMeasurement.angleBetweenLines = -1.0;
  EXPECT_EQ(Measure(kCmdAngleBetweenLines, Pt(300, 0, 0), Pt(150, 300, 60)), 0);
  EXPECT_EQ(FailureBoxes(), 1);
  EXPECT_TRUE(BoxSays(kNotInOnePlane));
  EXPECT_TRUE(results.angles.empty());
  EXPECT_EQ(doc.m_lastMeasurement.angleBetweenLines, -1.0) << "no angle kept";
  EXPECT_EQ(snapshot::Take(doc).marked, before.marked);
}

// The first pick hits the line, the second lies 300 away from it. One line found is not enough:
// the command fails and shows no angle.
TEST_F(MeasureTest, AngleWithoutALineAtAPointFails) {
  AddLine3D(Pt(0, 0), Pt(400, 0));
  EXPECT_EQ(Measure(kCmdAngleBetweenLines, Pt(300, 0), Pt(300, 300)), 0);
  EXPECT_TRUE(BoxSays(kCannotSelectLine));
  EXPECT_TRUE(results.angles.empty());
}

// The switch silences only the display. The command still succeeds and keeps the 45 degrees for
// callers that read the document.
TEST_F(MeasureTest, AngleResultSwitchOffShowsNothing) {
  AddLine3D(Pt(0, 0), Pt(400, 0));
  AddLine3D(Pt(0, 200), Pt(400, 600));
  doc.m_bShowAngleResult = false;
  ASSERT_EQ(Measure(kCmdAngleBetweenLines, Pt(300, 0), Pt(200, 400)), 1);
  EXPECT_NEAR(doc.m_lastMeasurement.angleBetweenLines, 45.0, 1e-9);
  EXPECT_TRUE(results.angles.empty());
}

// ---- Line distance ------------------------------------------------------------------------

struct DistanceCase {
  const char* name;
  PointRecord a0, a1, b0, b1;
  PointRecord pickA, pickB;
  double want;  // world units
};

TEST_F(MeasureTest, LineDistanceBetweenSkewAndParallelLines) {
  // Skew lines are measured as segments. In the second case the foot would be at x 500, but the
  // first line ends at 400, so the distance runs from that end: 100 along and 30 up give about
  // 104.4. Parallel lines are measured as endless: the nearest ends are about 223.6 apart, yet the
  // answer is the 100 between the lines.
  const DistanceCase cases[] = {
      {"skew, the common perpendicular inside both", Pt(0, 0, 0), Pt(400, 0, 0), Pt(200, -200, 30),
       Pt(200, 200, 30), Pt(50, 0, 0), Pt(200, 150, 30), 30.0},
      {"skew, the foot beyond the first line's end", Pt(0, 0, 0), Pt(400, 0, 0), Pt(500, -200, 30),
       Pt(500, 200, 30), Pt(50, 0, 0), Pt(500, 150, 30), std::sqrt(100.0 * 100.0 + 30.0 * 30.0)},
      {"parallel, not clamped to the segments", Pt(0, 0, 0), Pt(400, 0, 0), Pt(600, 100, 0), Pt(900, 100, 0),
       Pt(50, 0, 0), Pt(700, 100, 0), 100.0},
  };
  for (const DistanceCase& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    doc.m_n2DDrawing = 0;
    // Set again after the reset, so the expected values do not depend on the unit a reset leaves
    // behind.
    doc.m_dDrawingUnit = kUnit;
    results.distances.clear();
    AddLine3D(c.a0, c.a1);
    AddLine3D(c.b0, c.b1);
    ASSERT_EQ(Measure(kCmdLineDistance, c.pickA, c.pickB), 1);
    // World length over drawing unit: 30 / 8 = 3.75 for the first case and 100 / 8 = 12.5 for the
    // parallel one.
    EXPECT_NEAR(doc.m_lastMeasurement.distance, c.want / kUnit, 1e-9);
    EXPECT_EQ(results.distances.size(), 1u);
  }
}

TEST_F(MeasureTest, LineDistanceTakesVectorsOnly) {
  AddLine3D(Pt(0, 0), Pt(400, 0));
  Add(kEntCircleArc, {Pt(300, 300), Pt(340, 300), Pt(340, 300)});
  // The second pick lies on the circle, 40 from its centre, so there is something to hit, but it
  // is not a vector and the command returns 0.
  EXPECT_EQ(Measure(kCmdLineDistance, Pt(100, 0), Pt(340, 300)), 0);
  EXPECT_TRUE(results.distances.empty());
}

// ---- Angle and distance -------------------------------------------------------------------

TEST_F(MeasureTest, AngleAndDistanceInTwoAndThreeDimensions) {
  // Needs no lines, only the two points. The step is 3 across and 4 up, so the distance is 5 / 8 =
  // 0.625 and the angle to x about 53.13 degrees.
  ASSERT_EQ(Measure(kCmdAngleAndDistance, Pt(1, 1), Pt(4, 5)), 1);
  EXPECT_NEAR(doc.m_lastMeasurement.distance, 5.0 / kUnit, 1e-12);
  EXPECT_NEAR(doc.m_lastMeasurement.xAngle, std::atan2(4.0, 3.0) * 180.0 / 3.1415926535898, 1e-9);

  // Straight up: XY 90 by rule, Z 0, X and Y 90.
  doc.m_n2DDrawing = 0;
  // The points differ by 8 in z only, which is exactly one drawing unit. Without any extent in x
  // and y there is no direction to take the XY angle from, hence the fixed 90.
  ASSERT_EQ(Measure(kCmdAngleAndDistance, Pt(1, 1, 1), Pt(1, 1, 9)), 1);
  const CHALVDoc::LastMeasurement& m = doc.m_lastMeasurement;
  EXPECT_NEAR(m.distance, 1.0, 1e-12);
  EXPECT_NEAR(m.xyAngle, 90.0, 1e-9);
  EXPECT_NEAR(m.zAngle, 0.0, 1e-9);
  EXPECT_NEAR(m.xAngle, 90.0, 1e-9);
  EXPECT_NEAR(m.yAngle, 90.0, 1e-9);
  EXPECT_EQ(results.angleAndDistance, 2);

  EXPECT_EQ(Measure(kCmdAngleAndDistance, Pt(1, 1), Pt(1, 1)) == 1, true) << "two equal points still measure";
  // Entered by hand because Measure always supplies two points.
  Enter(kCmdAngleAndDistance, {Pt(1, 1)});
  EXPECT_EQ(doc.DispatchCommand(kCmdAngleAndDistance, 0), 0) << "one point is not enough";
}

}  // namespace
}  // namespace dispatchtest
