// Constructions on the built program under a real X server: after two
// crossing lines, Circle Tangent to 2 Lines draws its rubber-band circle
// where the cursor is and the click places the circle last shown, tangent
// to both lines; a Circular Array of a selected line shows the copies'
// boxes while the point moves and then makes the copies; a drawing merged
// by one click lies at the click; a sphere shows its preview and is built
// by its second click; a click inside four lines hatches them; Copy Image
// puts the picture inside its two clicks on the clipboard; Hidden Edge
// hides the box edge it is clicked on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "core/records.h"
#include "document/compounddoc.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "platform/draw/dc.h"
#include "platform/draw/image.h"
#include "support/golden.h"
#include "xvfbdriven.h"

namespace {

using xvfbtest::Click;
using xvfbtest::kDrawMenu;
using xvfbtest::kLineItem;
using xvfbtest::kOpenbox;
using xvfbtest::SavedEntity;

constexpr std::uint8_t kTypeVector = 1;
constexpr std::uint8_t kTypeCircleArc = 16;
constexpr std::uint8_t kTypeHatch = 17;
constexpr std::uint8_t kTypePlane = 31;
constexpr std::uint8_t kTypeGridHeader = 32;
constexpr std::uint8_t kTypeGridRow = 33;
constexpr double kTypedRadius = 15.0;
// The crossing of the two lines, and how far each runs from it.
// (The first drawing window spans about 830 x 600 pixels at the top left.)
constexpr int kCrossX = 400, kCrossY = 350, kReach = 200;

std::vector<std::string> DrawLine(int x1, int y1, int x2, int y2) {
  return {kDrawMenu, kLineItem, xvfbtest::Click(x1, y1), xvfbtest::Click(x2, y2), "key:Return", "wait:1"};
}

// The rubber band is drawn in green, the drawing in black (smoothed).
bool IsBand(std::uint32_t pixel) {
  const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  return g > 150 && r < 100 && b < 100;
}
bool IsInk(std::uint32_t pixel) {
  const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  return r < 128 && g < 128 && b < 128;
}

// The band's pixels in the view around the crossing (the drawing window's
// title bar above holds a green icon).
std::vector<platform::IntPoint> BandPixels(const platform::Image& shot) {
  constexpr int kAround = kReach * 7 / 5;
  std::vector<platform::IntPoint> out;
  for (int y = std::max(0, kCrossY - kAround); y < std::min(shot.Height(), kCrossY + kAround); ++y)
    for (int x = std::max(0, kCrossX - kAround); x < std::min(shot.Width(), kCrossX + kAround); ++x)
      if (IsBand(shot.Pixel(x, y))) out.push_back({x, y});
  return out;
}

// The share of the points that have a pixel of the kind within a few
// pixels in the other dump (the two draw the same curve with different
// pens and smoothing).
template <typename Kind>
double ShareNear(const std::vector<platform::IntPoint>& points, const platform::Image& other, Kind kind) {
  constexpr int kSlack = 3;
  if (points.empty()) return 0.0;
  std::size_t near = 0;
  for (const platform::IntPoint& p : points) {
    bool found = false;
    for (int y = std::max(0, p.y - kSlack); !found && y <= std::min(other.Height() - 1, p.y + kSlack); ++y)
      for (int x = std::max(0, p.x - kSlack); !found && x <= std::min(other.Width() - 1, p.x + kSlack); ++x)
        found = kind(other.Pixel(x, y));
    if (found) ++near;
  }
  return static_cast<double>(near) / static_cast<double>(points.size());
}

void Append(std::vector<std::string>& steps, const std::vector<std::string>& more) {
  steps.insert(steps.end(), more.begin(), more.end());
}

class XvfbConstructions : public xvfbtest::XvfbDriven {
 protected:
  void SetUp() override {
    XvfbDriven::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!HasOpenbox()) GTEST_SKIP() << "openbox is not installed";
    // The typed command names live in the file the program finds beside itself.
    const std::filesystem::path names = std::filesystem::path(xvfbtest::BuiltProgram()).parent_path() / "HV97CMD.INI";
    ASSERT_TRUE(std::filesystem::exists(names)) << names;
    std::filesystem::copy_file(names, sandbox_.root.File("HV97CMD.INI"));
  }

  // The horizontal and the vertical line crossing at the crossing point.
  static std::vector<std::string> CrossingLines() {
    std::vector<std::string> steps{"focus"};
    Append(steps, DrawLine(kCrossX - kReach, kCrossY, kCrossX + kReach, kCrossY));
    Append(steps, DrawLine(kCrossX, kCrossY - kReach, kCrossX, kCrossY + kReach));
    return steps;
  }

  // Runs under the window manager (the typed strip gives the focus back
  // through it), saves through the File menu and reads the drawing back.
  // Solids are built in a drawing that starts in 3-D.
  void StartIn3D() {
    std::ofstream settings(sandbox_.root.File("HALV97.INI"));
    settings << "[Startup Settings]\nStartAs2D=0\n";
  }
  std::vector<SavedEntity> DriveAndRead(std::vector<std::string> steps, xvfbtest::DrivenRun* run, double* unit) {
    const std::string saved = sandbox_.root.File("constructed-" + std::to_string(++saves_) + ".hv");
    Append(steps, xvfbtest::SaveAsSteps(saved));
    *run = Drive(kOpenbox, steps);
    return xvfbtest::ReadSavedDrawing(saved, unit);
  }
};

TEST_F(XvfbConstructions, TheTangentCircleFollowsTheCursorAndTheClickPlacesTheLastPreview) {
  // The first pick is on the horizontal line, left of the crossing; the
  // cursor then runs along the vertical line above and below it.
  const int firstPickX = kCrossX - kReach / 2;
  const int aboveY = kCrossY - kReach / 2, belowY = kCrossY + kReach / 2;
  std::vector<std::string> steps = CrossingLines();
  Append(steps, {"key:space", "wait:1", "type:CircleTangentTo2Lines 0,15", "key:Return", "wait:1",
                 Click(firstPickX, kCrossY), "move:" + std::to_string(kCrossX) + "," + std::to_string(aboveY),
                 "wait:1", "shot:above", "move:" + std::to_string(kCrossX) + "," + std::to_string(belowY), "wait:1",
                 "shot:below", Click(kCrossX, belowY), "wait:1", "shot:placed", "key:Escape", "wait:1"});
  xvfbtest::DrivenRun run({}, "");
  double unit = 0.0;
  const std::vector<SavedEntity> entities = DriveAndRead(steps, &run, &unit);

  const platform::Image above = run.Shot("above");
  const platform::Image below = run.Shot("below");
  const platform::Image placed = run.Shot("placed");
  ASSERT_FALSE(above.IsNull());
  ASSERT_FALSE(below.IsNull());
  ASSERT_FALSE(placed.IsNull());
  // A whole circle of band pixels shows at each cursor point, and most of
  // the second lies away from the first: the band followed the cursor.
  constexpr std::size_t kFewestBandPixels = 100;
  const std::vector<platform::IntPoint> bandAbove = BandPixels(above);
  const std::vector<platform::IntPoint> bandBelow = BandPixels(below);
  ASSERT_GT(bandAbove.size(), kFewestBandPixels) << "a rubber-band circle with the cursor above the crossing";
  ASSERT_GT(bandBelow.size(), kFewestBandPixels) << "a rubber-band circle with the cursor below the crossing";
  EXPECT_GT(testsupport::DifferingPixelShare(above, below), 0.0005);
  EXPECT_LT(ShareNear(bandBelow, above, IsBand), 0.5) << "the rubber-band circle follows the cursor";
  // The click puts down the circle shown last: ink lies along all of the
  // last band, and the band is gone.
  EXPECT_GT(ShareNear(bandBelow, placed, IsInk), 0.97) << "the placed circle is the one the preview showed";
  EXPECT_LT(BandPixels(placed).size(), kFewestBandPixels / 10);

  ASSERT_EQ(entities.size(), 3u) << "two lines and the circle";
  EXPECT_EQ(entities[0].type, kTypeVector);
  EXPECT_EQ(entities[1].type, kTypeVector);
  const SavedEntity& circle = entities[2];
  ASSERT_EQ(circle.type, kTypeCircleArc);
  ASSERT_GE(circle.points.size(), 2u);
  ASSERT_GT(unit, 0.0);
  const PointRecord& c = circle.points[0];
  const PointRecord& onCircle = circle.points[1];
  const double radius = std::hypot(onCircle.x - c.x, onCircle.y - c.y, onCircle.z - c.z);
  EXPECT_NEAR(radius / unit, kTypedRadius, 1e-6);
  // Tangent to both lines: the centre lies one radius from each.
  const PointRecord& h0 = entities[0].points.front();
  const PointRecord& v0 = entities[1].points.front();
  EXPECT_NEAR(std::fabs(c.y - h0.y), radius, 1e-6 * unit);
  EXPECT_NEAR(std::fabs(c.x - v0.x), radius, 1e-6 * unit);
  // In the quarter of the picks: left of the vertical line (towards the
  // first pick) and below the horizontal one (towards the cursor).
  EXPECT_LT(c.x, v0.x);
  EXPECT_LT(c.y, h0.y);
}

TEST_F(XvfbConstructions, ACircularArrayShowsItsBoxesWhileThePointMovesThenMakesTheCopies) {
  constexpr int kCopies = 5;
  const int lineY = 300;
  std::vector<std::string> steps{"focus"};
  Append(steps, DrawLine(300, lineY, 450, lineY));
  Append(steps, {"key:Escape", Click(375, lineY), "wait:1", "move:700,600", "wait:1", "shot:before",
                 "key:space", "wait:1", "type:CircularArray " + std::to_string(kCopies) + ",360", "key:Return",
                 "wait:1", "move:375,380", "wait:1", "shot:moved", "move:450,420", "wait:1", "shot:movedAgain",
                 Click(450, 420), "wait:2", "key:Escape", "wait:1"});
  xvfbtest::DrivenRun run({}, "");
  const std::vector<SavedEntity> entities = DriveAndRead(steps, &run, nullptr);

  const platform::Image before = run.Shot("before");
  const platform::Image moved = run.Shot("moved");
  const platform::Image movedAgain = run.Shot("movedAgain");
  ASSERT_FALSE(before.IsNull());
  ASSERT_FALSE(moved.IsNull());
  ASSERT_FALSE(movedAgain.IsNull());
  EXPECT_GT(testsupport::DifferingPixelShare(moved, before), 0.0005) << "the boxes show while the point moves";
  EXPECT_GT(testsupport::DifferingPixelShare(movedAgain, before), 0.0005);
  // The copies' boxes are band pixels around the point; at the second
  // point most of them stand elsewhere.
  constexpr std::size_t kFewestBandPixels = 100;
  EXPECT_LT(BandPixels(before).size(), kFewestBandPixels / 10);
  const std::vector<platform::IntPoint> boxes = BandPixels(moved);
  const std::vector<platform::IntPoint> boxesAgain = BandPixels(movedAgain);
  ASSERT_GT(boxes.size(), kFewestBandPixels);
  ASSERT_GT(boxesAgain.size(), kFewestBandPixels);
  EXPECT_LT(ShareNear(boxesAgain, moved, IsBand), 0.5) << "the boxes follow the point";

  ASSERT_FALSE(entities.empty());
  EXPECT_EQ(entities.size(), static_cast<std::size_t>(kCopies)) << "the line and its copies";
  for (const SavedEntity& e : entities) EXPECT_EQ(e.type, kTypeVector);
}

// The merged drawing: a square of 40 by 40 with a roof, from (10, 10) on;
// it stores no handle point, so its first handle is its lower left corner.
constexpr double kHouseLeft = 10.0, kHouseBottom = 10.0, kHouseSide = 40.0, kRoofTop = 70.0;

bool SaveHouse(const std::string& path) {
  CHALVDoc house;
  std::vector<PointRecord> buffer(PointWorkBuffer::kCapacity);
  const auto line = [&](std::vector<std::pair<double, double>> points) {
    for (std::size_t i = 0; i < points.size(); ++i) buffer[i] = PointRecord{points[i].first, points[i].second, 0.0, 0.0, 0};
    return house.AddEntity(kEntVector, buffer.data(), static_cast<std::int32_t>(points.size()), std::string(), 0) == 1;
  };
  const double l = kHouseLeft, b = kHouseBottom, r = kHouseLeft + kHouseSide, t = kHouseBottom + kHouseSide;
  return line({{l, b}, {r, b}, {r, t}, {l, t}, {l, b}}) && line({{l, t}, {(l + r) / 2, kRoofTop}, {r, t}}) &&
         CompoundDocument(house).SaveDocument(path, ContainerSaveOptions{}) == 1;
}

TEST_F(XvfbConstructions, AMergedDrawingPlacedByOneClickLiesAtTheClick) {
  const std::string house = sandbox_.root.File("house.hv");
  ASSERT_TRUE(SaveHouse(house));
  // A line of known length first, to tell pixels from drawing units; then
  // the merge typed with the file's name and placed by one click.
  constexpr int kLineLeft = 250, kLineRight = 450, kLineY = 550;
  constexpr int kClickX = 550, kClickY = 400;
  std::vector<std::string> steps{"focus"};
  Append(steps, DrawLine(kLineLeft, kLineY, kLineRight, kLineY));
  Append(steps, {"key:Escape", "key:space", "wait:1", "type:Merge " + house, "key:Return", "wait:1",
                 Click(kClickX, kClickY), "key:Return", "wait:2", "key:Escape", "move:1000,900", "wait:1",
                 "shot:merged"});
  xvfbtest::DrivenRun run({}, "");
  const std::vector<SavedEntity> entities = DriveAndRead(steps, &run, nullptr);

  ASSERT_EQ(entities.size(), 3u) << "the line and the house's two polylines";
  const SavedEntity& line = entities[0];
  ASSERT_EQ(line.points.size(), 2u);
  const double perPixel = (line.points[1].x - line.points[0].x) / (kLineRight - kLineLeft);
  ASSERT_GT(perPixel, 0.0);
  // The house's lower left corner lands on the click, its shape kept.
  const double clickX = line.points[0].x + (kClickX - kLineLeft) * perPixel;
  const double clickY = line.points[0].y - (kClickY - kLineY) * perPixel;
  const SavedEntity& square = entities[1];
  ASSERT_EQ(square.points.size(), 5u);
  EXPECT_NEAR(square.points[0].x, clickX, 1.5 * perPixel);
  EXPECT_NEAR(square.points[0].y, clickY, 1.5 * perPixel);
  EXPECT_NEAR(square.points[2].x - square.points[0].x, kHouseSide, 1e-9);
  EXPECT_NEAR(square.points[2].y - square.points[0].y, kHouseSide, 1e-9);
  EXPECT_NEAR(entities[2].points[1].y - square.points[0].y, kRoofTop - kHouseBottom, 1e-9);

  const platform::Image shot = run.Shot("merged");
  ASSERT_FALSE(shot.IsNull());
  const platform::IntRect area = testsupport::ViewArea(shot, 300);
  ASSERT_GT(area.Width(), 0);
  testsupport::CompareWithGolden(shot.Copy(area.left, area.top, area.Width(), area.Height()), "xvfb_merge_click.png",
                                 0.002);
}

TEST_F(XvfbConstructions, ASphereShowsItsPreviewWhileThePointMovesThenIsBuiltByTheSecondClick) {
  StartIn3D();
  const int radiusX = kCrossX + kReach / 2;
  const std::vector<std::string> steps{"focus", "move:1000,900", "wait:1", "shot:before", "key:space", "wait:1",
                                       "type:Sphere", "key:Return", "wait:1", Click(kCrossX, kCrossY),
                                       "move:" + std::to_string(radiusX) + "," + std::to_string(kCrossY), "wait:1",
                                       "shot:moving", Click(radiusX, kCrossY), "wait:2", "key:Escape", "wait:1"};
  xvfbtest::DrivenRun run({}, "");
  const std::vector<SavedEntity> entities = DriveAndRead(steps, &run, nullptr);

  const platform::Image before = run.Shot("before");
  const platform::Image moving = run.Shot("moving");
  ASSERT_FALSE(before.IsNull());
  ASSERT_FALSE(moving.IsNull());
  constexpr std::size_t kFewestBandPixels = 100;
  EXPECT_LT(BandPixels(before).size(), kFewestBandPixels / 10);
  EXPECT_GT(BandPixels(moving).size(), kFewestBandPixels) << "the sphere's preview shows while the point moves";

  ASSERT_GT(entities.size(), 1u) << "the sphere's faces";
  for (const SavedEntity& e : entities)
    EXPECT_TRUE(e.type == kTypePlane || e.type == kTypeGridHeader || e.type == kTypeGridRow) << int{e.type};
}

TEST_F(XvfbConstructions, AClickInsideFourLinesHatchesThem) {
  constexpr int kLeft = 300, kRight = 500, kTop = 250, kBottom = 420;
  std::vector<std::string> steps{"focus"};
  Append(steps, DrawLine(kLeft, kTop, kRight, kTop));
  Append(steps, DrawLine(kRight, kTop, kRight, kBottom));
  Append(steps, DrawLine(kRight, kBottom, kLeft, kBottom));
  Append(steps, DrawLine(kLeft, kBottom, kLeft, kTop));
  // The box comes up with the command; the click still reaches the view.
  Append(steps, {"key:Escape", "key:space", "wait:1", "type:HatchFill", "key:Return", "wait:1",
                 Click((kLeft + kRight) / 2, (kTop + kBottom) / 2), "wait:2", "key:Escape", "wait:1"});
  xvfbtest::DrivenRun run({}, "");
  const std::vector<SavedEntity> entities = DriveAndRead(steps, &run, nullptr);

  ASSERT_EQ(entities.size(), 5u) << "the four lines and their hatch";
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(entities[i].type, kTypeVector);
  EXPECT_EQ(entities[4].type, kTypeHatch);
}

TEST_F(XvfbConstructions, CopyImagePutsThePictureInsideItsTwoClicksOnTheClipboard) {
  constexpr int kLeft = 250, kTop = 200, kRight = 450, kBottom = 350;
  std::vector<std::string> steps{"focus"};
  Append(steps, DrawLine(kLeft + 20, kTop + 20, kRight - 20, kBottom - 20));
  Append(steps, {"key:Escape", "key:space", "wait:1", "type:CopyImage", "key:Return", "wait:1", Click(kLeft, kTop),
                 Click(kRight, kBottom), "wait:1", "cliptargets:targets", "clippng:image", "key:Escape", "wait:1"});
  xvfbtest::DrivenRun run({}, "");
  DriveAndRead(steps, &run, nullptr);

  platform::Image picture;
  ASSERT_TRUE(platform::ImageLoadPng(run.DumpPath("image.png"), picture)) << run.Value("targets");
  // The box between the clicks, give or take its border pixels.
  constexpr int kSlack = 2;
  EXPECT_NEAR(picture.Width(), kRight - kLeft, kSlack);
  EXPECT_NEAR(picture.Height(), kBottom - kTop, kSlack);
  // The line drawn inside shows in the picture.
  int ink = 0;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) ink += IsInk(picture.Pixel(x, y)) ? 1 : 0;
  EXPECT_GT(ink, 100);
}

TEST_F(XvfbConstructions, HiddenEdgeHidesTheBoxEdgeItIsClickedOn) {
  StartIn3D();
  // The first click is a corner of the box; the 3-D start view is turned a
  // little, so of the edges only the left one from that corner runs nearly
  // straight down the screen: it is the one clicked.
  constexpr int kLeft = 300, kRight = 500, kTop = 250, kBottom = 400;
  constexpr int kEdgeY = (kTop + kBottom) / 2;
  const std::vector<std::string> steps{"focus", "key:space", "wait:1", "type:Box", "key:Return", "wait:1",
                                       Click(kLeft, kTop), Click(kRight, kBottom), "wait:2", "key:Escape",
                                       "move:1000,900", "wait:1", "shot:box", "key:space", "wait:1",
                                       "type:HiddenEdge", "key:Return", "wait:1", Click(kLeft, kEdgeY), "wait:2",
                                       "key:Escape", "move:1000,900", "wait:1", "shot:hidden"};
  xvfbtest::DrivenRun run({}, "");
  const std::vector<SavedEntity> entities = DriveAndRead(steps, &run, nullptr);

  ASSERT_FALSE(entities.empty());
  int hiddenEdges = 0;
  for (const SavedEntity& e : entities) {
    EXPECT_EQ(e.type, kTypePlane);
    for (const PointRecord& p : e.points) hiddenEdges += p.flag != 0 ? 1 : 0;
  }
  EXPECT_GT(hiddenEdges, 0) << "the faces along the clicked edge mark it hidden";

  // The edge's ink is gone about the click (its ends are corners of other
  // edges, still drawn).
  const auto inkAlongEdge = [](const platform::Image& shot) {
    constexpr int kHalfHeight = 40, kHalfWidth = 5;
    int ink = 0;
    for (int y = kEdgeY - kHalfHeight; y <= kEdgeY + kHalfHeight; ++y)
      for (int x = kLeft - kHalfWidth; x <= kLeft + kHalfWidth; ++x) ink += IsInk(shot.Pixel(x, y)) ? 1 : 0;
    return ink;
  };
  const platform::Image box = run.Shot("box");
  const platform::Image hidden = run.Shot("hidden");
  ASSERT_FALSE(box.IsNull());
  ASSERT_FALSE(hidden.IsNull());
  EXPECT_GT(inkAlongEdge(box), 50) << "the box's edge is drawn";
  EXPECT_LT(inkAlongEdge(hidden), 5) << "the hidden edge is not";
}

}  // namespace
