// Auto trace on small synthetic pictures: colour picking, the outline grid,
// the chains it is followed into, joining (through the end index, with the
// same result as the walk), line and curve detection and the whole pass;
// and OpenCV's contour finder as the peer for the corners of traced shapes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/autotrace.h"
#include "platform/image/dib.h"
#include "support/commandoutput.h"
#include "support/tempdir.h"

namespace {

using core::TraceChain;
using core::TracePoint;

constexpr std::uint32_t kWhite = 0xFFFFFFFFu, kInk = 0xFF102030u;  // ink as 0x00bbggrr: 0x302010

// A picture from rows of text: '#' ink, anything else white.
struct Sketch {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  explicit Sketch(const std::vector<std::string>& rows) {
    height = static_cast<int>(rows.size());
    width = static_cast<int>(rows[0].size());
    for (const std::string& r : rows)
      for (char c : r) pixels.push_back(c == '#' ? kInk : kWhite);
  }
  Sketch(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), kWhite) {}
  void Set(int x, int y) { pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = kInk; }
  core::TracePicture Picture() const { return {width, height, pixels}; }
};

core::TraceColourList Ink() { return {{0x302010u}}; }

std::vector<TraceChain> Chains(const Sketch& s, bool outline = true) {
  std::vector<std::uint8_t> grid = core::BuildTraceGrid(s.Picture(), Ink());
  if (outline) core::KeepOutlineCells(grid, s.width, s.height);
  std::vector<TraceChain> chains;
  EXPECT_TRUE(core::TraceChains(grid, s.width, s.height, 0, 0, &chains));
  return chains;
}

struct Recorder : core::TraceSink {
  std::vector<std::vector<TracePoint>> polylines, curves;
  bool AddPolyline(std::span<const TracePoint> v) override {
    polylines.emplace_back(v.begin(), v.end());
    return true;
  }
  bool AddCurve(std::span<const TracePoint> v) override {
    curves.emplace_back(v.begin(), v.end());
    return true;
  }
};

std::vector<TracePoint> P(std::initializer_list<std::pair<int, int>> list) {
  std::vector<TracePoint> out;
  for (auto [x, y] : list) out.push_back({x, y});
  return out;
}

TEST(AutoTraceChains, OutlinesAreFollowedAsTheTracerWalksThem) {
  // A filled rectangle: one chain round its border from the top-left
  // corner, ending one pixel below it; the interior starts nothing.
  {
    Sketch s(8, 6);
    for (int x = 1; x <= 6; ++x)
      for (int y = 1; y <= 4; ++y) s.Set(x, y);
    const auto chains = Chains(s);
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_EQ(chains[0].vertices, P({{1, 1}, {6, 1}, {6, 4}, {1, 4}, {1, 2}}));
  }
  // A one-pixel line along x: its two ends.
  {
    const auto chains = Chains(Sketch({"........", ".######.", "........"}));
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_EQ(chains[0].vertices, P({{1, 1}, {6, 1}}));
  }
  // Up and to the right (corners touching): a single-vertex chain per
  // pixel; down and to the right: one chain with a vertex per pixel.
  {
    const auto up = Chains(Sketch({"....#", "...#.", "..#..", ".#...", "#...."}));
    ASSERT_EQ(up.size(), 5u);
    for (const TraceChain& c : up) EXPECT_EQ(c.vertices.size(), 1u);
    const auto down = Chains(Sketch({"#....", ".#...", "..#..", "...#.", "....#"}));
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].vertices, P({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}));
    core::TraceSettings settings;
    Recorder sink;
    auto upChains = up;
    EXPECT_EQ(core::MakeTraceEntities(upChains, settings, sink), 0);
  }
  // Matching pixels on the picture's border stay outline cells.
  {
    Sketch s(4, 4);
    for (int x = 0; x < 4; ++x)
      for (int y = 0; y < 4; ++y) s.Set(x, y);
    std::vector<std::uint8_t> grid = core::BuildTraceGrid(s.Picture(), Ink());
    core::KeepOutlineCells(grid, 4, 4);
    int open = 0;
    for (std::uint8_t c : grid) open += c == 0;
    EXPECT_EQ(open, 12);
  }
  // A break asked for after 50 columns ends the trace with no chains.
  {
    Sketch s(120, 3);
    for (int x = 0; x < 120; x += 2) s.Set(x, 1);
    std::vector<std::uint8_t> grid = core::BuildTraceGrid(s.Picture(), Ink());
    std::vector<TraceChain> chains;
    EXPECT_FALSE(core::TraceChains(grid, 120, 3, 0, 0, &chains, [] { return true; }));
    EXPECT_TRUE(chains.empty());
  }
}

TEST(AutoTraceColours, PickingSamplesTheSquareAndKeepsEachColourOnce) {
  // Columns of black, near-black (within 5), red, near-red, white.
  Sketch s(10, 10);
  const std::uint32_t columns[5] = {0xFF000000u, 0xFF030303u, 0xFFFF0000u, 0xFFFA0000u, kWhite};
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) s.pixels[static_cast<std::size_t>(y * 10 + x)] = columns[std::min(x, 4)];
  // Size 1: the one pixel under the point (x 0.15 of 10 is pixel 1).
  EXPECT_EQ(core::PickTraceColours(s.Picture(), 0.15, 0.5, 1).entries, std::vector<core::TraceColour>{0x030303u});
  // Size 2: the 2 x 2 from one before: pixels 0 and 1, alike within 5.
  EXPECT_EQ(core::PickTraceColours(s.Picture(), 0.15, 0.5, 2).entries.size(), 1u);
  // Size 3: the 4 x 4 from (0, 3): black and red, each once.
  const auto three = core::PickTraceColours(s.Picture(), 0.25, 0.5, 3).entries;
  EXPECT_EQ(three, (std::vector<core::TraceColour>{0x000000u, 0x0000FFu}));
  // Near the left edge the square starts at 0.
  EXPECT_EQ(core::PickTraceColours(s.Picture(), 0.0, 0.0, 5).entries.size(), 3u);
  core::TraceColourList list{{0x0000FFu}};
  EXPECT_TRUE(core::MatchesTraceColour(list, 0x0505FAu));
  EXPECT_FALSE(core::MatchesTraceColour(list, 0x0600FFu));
}

std::vector<TraceChain> Make(std::initializer_list<std::vector<TracePoint>> list) {
  std::vector<TraceChain> chains;
  for (const auto& v : list) chains.push_back({v, true});
  return chains;
}

TEST(AutoTraceJoin, EndsWithinTheJoinDistanceAreJoinedAndAClosedOutlineClosed) {
  // Ends 3 apart (truncated) join, 4 apart do not; the second chain is
  // taken reversed when only its last vertex is near.
  auto chains = Make({P({{0, 0}, {10, 0}}), P({{20, 5}, {13, 0}}), P({{30, 0}, {40, 0}}), P({{-3, 2}, {-3, 9}})});
  core::JoinTraceChains(chains, 0, 3);
  // Forward: (10,0) meets (13,0) as chain 1's last: appended reversed. The
  // chain's start (0,0) meets (-3,2) (3.6, truncated 3): appended after the
  // reversal.
  EXPECT_EQ(chains[0].vertices, P({{20, 5}, {13, 0}, {10, 0}, {0, 0}, {-3, 2}, {-3, 9}}));
  EXPECT_FALSE(chains[1].live);
  EXPECT_TRUE(chains[2].live);
  EXPECT_FALSE(chains[3].live);
  // A closed outline whose ends come within 3 ends with its first vertex.
  auto ring = Make({P({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 2}})});
  core::JoinTraceChains(ring, 0, 3);
  EXPECT_EQ(ring[0].vertices.front(), ring[0].vertices.back());
}

TEST(AutoTraceJoin, TheEndIndexJoinsAsTheWalkOverEveryChainDoes) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coord(0, 60), len(1, 6);
  for (int round = 0; round < 40; ++round) {
    std::vector<TraceChain> walk;
    for (int i = 0; i < 60; ++i) {
      std::vector<TracePoint> v;
      for (int k = len(random); k > 0; --k) v.push_back({coord(random), coord(random)});
      walk.push_back({v, true});
    }
    std::vector<TraceChain> indexed = walk;
    const core::TraceEndIndex index(indexed, 3);
    for (int j = 0; j < 60; ++j) {
      if (!walk[static_cast<std::size_t>(j)].live) continue;
      core::JoinTraceChains(walk, j, 3);
      core::JoinTraceChains(indexed, j, 3, &index);
      for (std::size_t k = 0; k < walk.size(); ++k) {
        ASSERT_EQ(walk[k].live, indexed[k].live) << round << " " << j << " " << k;
        ASSERT_EQ(walk[k].vertices, indexed[k].vertices) << round << " " << j << " " << k;
      }
      walk[static_cast<std::size_t>(j)].live = indexed[static_cast<std::size_t>(j)].live = false;
    }
  }
}

TEST(AutoTraceLines, SimplifyingKeepsCornersAndDropsWhatLiesOnTheLine) {
  struct Case {
    const char* what;
    std::vector<TracePoint> in;
    int tolerance;
    std::vector<TracePoint> out;
  } cases[] = {
      {"a straight pixel line keeps its ends", P({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {9, 0}}), 2, P({{0, 0}, {9, 0}})},
      {"a corner stays", P({{0, 0}, {10, 0}, {10, 10}}), 2, P({{0, 0}, {10, 0}, {10, 10}})},
      {"a point off the line by 2 goes at tolerance 2", P({{0, 0}, {10, 2}, {20, 0}}), 2, P({{0, 0}, {20, 0}})},
      {"and stays at tolerance 0", P({{0, 0}, {10, 2}, {20, 0}}), 0, P({{0, 0}, {10, 2}, {20, 0}})},
      {"tolerance 0 drops a repeated last point", P({{0, 0}, {10, 5}, {20, 0}, {20, 0}}), 0,
       P({{0, 0}, {10, 5}, {20, 0}})},
      // A short vertical step then a horizontal one is cut across.
      {"a stair step is cut", P({{0, 0}, {0, 3}, {3, 3}, {3, 40}}), 1, P({{0, 2}, {2, 3}, {3, 3}, {3, 40}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TraceChain chain{c.in, true};
    core::SimplifyTraceChain(chain, c.tolerance);
    EXPECT_EQ(chain.vertices, c.out);
  }
}

// Points of a circle, one vertex per pixel step.
std::vector<TracePoint> Arc(int cx, int cy, int r, double from, double to, int steps) {
  std::vector<TracePoint> v;
  for (int i = 0; i <= steps; ++i) {
    const double a = from + (to - from) * i / steps;
    v.push_back({cx + static_cast<int>(std::lround(r * std::cos(a))), cy + static_cast<int>(std::lround(r * std::sin(a)))});
  }
  return v;
}

TEST(AutoTraceCurves, GentleShortRunsBecomeCurvesAndTheRestStaysAChain) {
  // A long straight lead-in, then a gently turning arc of short segments.
  std::vector<TracePoint> points = P({{-100, 40}, {0, 40}});
  const std::vector<TracePoint> arc = Arc(0, 0, 40, std::acos(0.0), 2.5, 12);
  points.insert(points.end(), arc.begin() + 1, arc.end());
  for (int tolerance : {0, 2}) {
    SCOPED_TRACE(tolerance);
    auto chains = Make({points});
    Recorder sink;
    const bool made = core::DetectTraceCurves(chains, 0, tolerance, sink);
    if (tolerance == 0) {
      EXPECT_FALSE(made);  // no segment is short
      EXPECT_TRUE(sink.curves.empty());
      continue;
    }
    ASSERT_TRUE(made);
    ASSERT_EQ(sink.curves.size(), 1u);
    EXPECT_GE(sink.curves[0].size(), 5u);
    // The chain's first point is never part of a curve; the chain keeps the
    // points up to the curve's first.
    EXPECT_NE(sink.curves[0].front(), points.front());
    EXPECT_EQ(chains[0].vertices.back(), sink.curves[0].front());
  }
  // A chain of fewer than 6 points never yields a curve.
  auto small = Make({P({{0, 0}, {2, 0}, {4, 1}, {6, 2}, {8, 4}})});
  Recorder sink;
  EXPECT_FALSE(core::DetectTraceCurves(small, 0, 5, sink));
}

TEST(AutoTraceCurves, ACurveEndsAtTheLimitAndTheRestStaysInTheRemainderChain) {
  // A huge gentle circle of short steps: every point could join the curve.
  const int steps = 7000;
  std::vector<TracePoint> points;
  for (int i = 0; i <= steps; ++i) {
    const double a = 3.0 * i / steps;
    points.push_back({static_cast<int>(std::lround(20000 * std::cos(a))), static_cast<int>(std::lround(20000 * std::sin(a)))});
  }
  auto chains = Make({points});
  Recorder sink;
  ASSERT_TRUE(core::DetectTraceCurves(chains, 0, 5, sink));
  ASSERT_EQ(sink.curves.size(), 1u);
  EXPECT_EQ(sink.curves[0].size(), static_cast<std::size_t>(core::kMaxTraceCurvePoints));
  ASSERT_EQ(chains.size(), 2u);
  EXPECT_EQ(chains[1].vertices.front(), sink.curves[0].back());
  EXPECT_EQ(chains[1].vertices.back(), points.back());
}

TEST(AutoTraceEntities, TheWholePassMakesOnePolylinePerShapeAndNothingOfSpecks) {
  Sketch s(30, 20);
  for (int x = 2; x <= 12; ++x)
    for (int y = 2; y <= 9; ++y) s.Set(x, y);
  s.Set(25, 15);  // a speck
  s.Set(27, 15);
  core::TraceSettings settings;
  settings.detectCurves = false;
  auto chains = Chains(s);
  Recorder sink;
  EXPECT_EQ(core::MakeTraceEntities(chains, settings, sink), 1);
  ASSERT_EQ(sink.polylines.size(), 1u);
  // Joined (so reversed) and closed; the corner beside the closing point
  // lies within the line tolerance of the closing segment and goes.
  EXPECT_EQ(sink.polylines[0], P({{2, 3}, {2, 9}, {12, 9}, {12, 2}, {2, 3}}));
  // Only specks: nothing.
  Sketch specks(10, 10);
  specks.Set(1, 1);
  specks.Set(5, 5);
  auto few = Chains(specks);
  Recorder none;
  EXPECT_EQ(core::MakeTraceEntities(few, settings, none), 0);
}

// OpenCV's corners of the ink shapes in a BMP file: "x,y" per line, a blank
// line between contours.
std::vector<std::vector<TracePoint>> OpenCvCorners(const std::string& path) {
  const std::string out = testsupport::CommandOutput(
      "/usr/bin/python3 -c \"import sys, cv2\n"
      "im = cv2.imread(sys.argv[1])\n"
      "mask = cv2.inRange(im, (0x30, 0x20, 0x10), (0x30, 0x20, 0x10))\n"
      "cs = cv2.findContours(mask, cv2.RETR_EXTERNAL, cv2.CHAIN_APPROX_NONE)[-2]\n"
      "for c in cs:\n"
      "  for p in cv2.approxPolyDP(c, 1.5, True): print('%d %d' % (p[0][0], p[0][1]))\n"
      "  print('-')\n\" '" + path + "'");
  std::vector<std::vector<TracePoint>> shapes(1);
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line == "-") {
      shapes.emplace_back();
      continue;
    }
    TracePoint p;
    std::istringstream(line) >> p.x >> p.y;
    shapes.back().push_back(p);
  }
  shapes.pop_back();
  return shapes;
}

// Within a pixel of the closed polygon's outline.
bool OnOutline(const std::vector<TracePoint>& polygon, TracePoint p) {
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const TracePoint a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    if (std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y) <= 1.0) return true;
  }
  return false;
}

bool Near(const std::vector<TracePoint>& set, TracePoint p) {
  for (const TracePoint& q : set)
    if (std::abs(q.x - p.x) <= 1 && std::abs(q.y - p.y) <= 1) return true;
  return false;
}

TEST(AutoTracePeer, OpenCvFindsTheSameCornersWithinAPixel) {
  ASSERT_TRUE(testsupport::CommandOutput("/usr/bin/python3 -c 'import cv2' 2>&1").empty())
      << "python3-opencv (scripts/install-deps.sh)";
  // A rectangle, an L and a right triangle with a 45-degree side.
  Sketch s(60, 40);
  for (int x = 3; x <= 15; ++x)
    for (int y = 3; y <= 12; ++y) s.Set(x, y);
  for (int x = 25; x <= 45; ++x)
    for (int y = 3; y <= 20; ++y)
      if (x <= 31 || y >= 15) s.Set(x, y);
  for (int y = 24; y <= 36; ++y)
    for (int x = 5; x <= 5 + (y - 24); ++x) s.Set(x, y);
  platform::Image image(s.width, s.height);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) image.SetPixel(x, y, s.pixels[static_cast<std::size_t>(y * s.width + x)]);
  testsupport::TempDir dir;
  const std::vector<std::uint8_t> file = platform::EncodeBmpFile(image, 24, {});
  const std::string path = dir.Write("shapes.bmp", std::string(file.begin(), file.end()));
  const auto theirs = OpenCvCorners(path);
  ASSERT_EQ(theirs.size(), 3u);

  core::TraceSettings settings;
  settings.detectCurves = false;
  auto chains = Chains(s);
  Recorder sink;
  core::MakeTraceEntities(chains, settings, sink);
  ASSERT_EQ(sink.polylines.size(), 3u);
  std::vector<TracePoint> ours, all;
  for (const auto& line : sink.polylines) ours.insert(ours.end(), line.begin(), line.end());
  for (const auto& shape : theirs) all.insert(all.end(), shape.begin(), shape.end());
  for (const TracePoint& p : all) EXPECT_TRUE(Near(ours, p)) << "OpenCV corner " << p.x << "," << p.y;
  // And every traced vertex lies on an outline OpenCV found.
  for (const TracePoint& p : ours) {
    bool on = false;
    for (const auto& shape : theirs) on = on || OnOutline(shape, p);
    EXPECT_TRUE(on) << "traced vertex " << p.x << "," << p.y;
  }
}

}  // namespace
