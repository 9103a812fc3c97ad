// The expanded geometry of stored dimensions: the points each kind traces
// and the text frame that closes the list.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/coresettings.h"
#include "core/curves.h"
#include "dimtext/dimexpand.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "support/appfixture.h"

namespace {

PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

const std::string kFont = "\x14" "400000000034Arial";
// Linear: precision 3, centred.
const std::string kLinear = std::string("+,((((((((((,000050\x05" "C\x07" "100") + kFont;
// Middle-column kinds: precision 0, left aligned.
const std::string kMiddle = std::string("(,(((+000050\x05L\x07" "100") + kFont;
// Progressive kinds: precision 0, left aligned.
const std::string kProgressive = std::string("(,(((000050\x05L") + kFont;

constexpr double kNear = 1e-9;

// X dimension from (0, 0) to (10, 5), dimension line at y = 20, text 1 high.
std::vector<PointRecord> LinearPoints() {
  return {P(0, 0),  P(10, 5),  P(0, 1),   P(0, 20.5), P(10, 6),    P(10, 20.5),
          P(3.5, 20), P(0, 20), P(6.5, 20), P(10, 20),  P(5, 19.5), P(5, 20.5)};
}

// A quarter angle at the origin, radius 10; text at (8, 8) one unit high.
std::vector<PointRecord> AngularPoints(double sweepDegrees) {
  const double a = sweepDegrees * 3.14159265358979 / 180.0;
  return {P(0, 0),  P(10, 0), P(10 * std::cos(a), 10 * std::sin(a)), P(8, 0), P(10.5, 0),
          P(8 * std::cos(a), 8 * std::sin(a)), P(10.5 * std::cos(a), 10.5 * std::sin(a)), P(8, 8), P(8, 9)};
}

class DimExpand : public ::testing::Test {
 protected:
  DimExpand() { doc.m_dDrawingUnit = 1.0; }

  std::vector<PointRecord> Expand(int type, const std::string& settings, std::vector<PointRecord> points) {
    const int stored = static_cast<int>(points.size());
    points.resize(points.size() + kDimExpansionRoom);
    const int n = ExpandDimensionEntity(&doc, static_cast<unsigned>(type), settings, points.data(), stored);
    points.resize(static_cast<std::size_t>(n));
    return points;
  }

  testsupport::ScopedApp app;
  CHALVDoc doc;
};

void ExpectSame(const PointRecord& got, const PointRecord& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, kNear) << what;
  EXPECT_NEAR(got.y, want.y, kNear) << what;
  EXPECT_NEAR(got.z, want.z, kNear) << what;
}

double FrameWidth(const std::vector<PointRecord>& list) {
  const PointRecord& bl = list[list.size() - 4];
  const PointRecord& br = list[list.size() - 3];
  return std::hypot(br.x - bl.x, br.y - bl.y);
}

int ArcChainLength(PointRecord centre, PointRecord start, PointRecord end) {
  PointRecord chain[64] = {centre, start, end};
  int k = 3;
  ExpandArc(chain, k, 10);
  return k;
}

TEST_F(DimExpand, EachKindListsItsLinesInOrderThenFourFrameCorners) {
  const auto linear = LinearPoints();
  const auto angular = AngularPoints(90);
  // Arc: centre, dimension arc ends, two extension lines, measured arc ends, text.
  const std::vector<PointRecord> arc = {P(0, 0), P(12, 0), P(0, 12), P(10.2, 0), P(12.5, 0), P(0, 10.2),
                                        P(0, 12.5), P(10, 0), P(0, 10), P(9, 9), P(9, 10)};
  // Chamfer: A, B, a three-point leader from the text end, text.
  const std::vector<PointRecord> chamfer = {P(0, 0), P(2, 2), P(6, 3), P(4, 3), P(1, 1), P(6, 3), P(6, 4)};
  // Diameter: arrows 0-1 and 2-3, measured pair 4-5, line 6-7, leader 8-9, text.
  const std::vector<PointRecord> radial = {P(-4, 0), P(-5, 0), P(4, 0), P(5, 0), P(-5, 0), P(5, 0), P(-4, 0),
                                           P(4, 0),  P(5, 0),  P(8, 2), P(8, 2), P(8, 3)};
  // Coordinate: leader start and end, base, feature, text.
  const std::vector<PointRecord> coordinate = {P(5, 4), P(5, 8), P(0, 0), P(5, 3), P(5.5, 8.5), P(4.5, 8.5)};
  // Progressive segment: text point, line ends, two extension lines, text.
  const std::vector<PointRecord> progressive = {P(0, 10), P(0, 10), P(5, 10), P(0, 1), P(0, 10.5),
                                                P(5, 1),  P(5, 10.5), P(1, 10), P(1, 11)};
  // Radius progressive: centre, arc ends, a leader point, text.
  const std::vector<PointRecord> radiusProgressive = {P(0, 0), P(5, 0), P(0, 5), P(3, 3), P(6, 6), P(6, 6),
                                                      P(6, 7)};
  struct Case {
    const char* name;
    int type;
    const std::string& settings;
    const std::vector<PointRecord>& stored;
    std::vector<int> lines;  // stored indices before the arc (or all of them)
    bool withArc;
    std::vector<int> after;  // stored indices after the arc
    int count;               // without the arc
  };
  const Case cases[] = {
      {"linear", 75, kLinear, linear, {0, 2, 3, 7, 6, 8, 9, 5, 4, 1}, false, {}, 14},
      {"angular", 74, kMiddle, angular, {0, 3, 4}, true, {6, 5, 0}, 10},
      {"arc", 77, kMiddle, arc, {3, 4}, true, {5, 6}, 8},
      {"chamfer", 80, kMiddle, chamfer, {2, 3, 4}, false, {}, 7},
      {"diameter", 76, kMiddle, radial, {6, 7, 1, 0, 2, 3, 8, 9}, false, {}, 12},
      {"coordinate", 81, kMiddle, coordinate, {0, 1}, false, {}, 6},
      {"progressive", 79, kProgressive, progressive, {3, 4, 1, 2, 5, 6}, false, {}, 10},
      {"radius progressive", 78, kProgressive, radiusProgressive, {0, 3, 4}, true, {}, 7},
  };
  for (const Case& c : cases) {
    const auto list = Expand(c.type, c.settings, c.stored);
    const int arcLength = c.withArc ? ArcChainLength(c.stored[0], c.stored[1], c.stored[2]) : 0;
    ASSERT_EQ(static_cast<int>(list.size()), c.count + arcLength) << c.name;
    std::size_t at = 0;
    for (int i : c.lines) ExpectSame(list[at++], c.stored[static_cast<std::size_t>(i)], c.name);
    if (c.withArc) {
      // The chain runs from the arc's start to its end.
      ExpectSame(list[at], c.stored[1], std::string(c.name) + " arc start");
      ExpectSame(list[at + static_cast<std::size_t>(arcLength) - 1], c.stored[2], std::string(c.name) + " arc end");
      at += static_cast<std::size_t>(arcLength);
    }
    for (int i : c.after) ExpectSame(list[at++], c.stored[static_cast<std::size_t>(i)], c.name);
    EXPECT_EQ(at + 4, list.size()) << c.name;
    EXPECT_GT(FrameWidth(list), 0.0) << c.name;
  }
}

TEST_F(DimExpand, LinearFrameIsTheBoxTheTextIsDrawnIn) {
  const auto list = Expand(75, kLinear, LinearPoints());
  CHVDim dim(&doc, nullptr, kLinear, nullptr);
  std::string value;
  FormatLength(10.0, 0, 3, value);
  // The renderer lays the centred text from base (5, 19.5) to top (5, 20.5)
  // without a margin: 0.1 to 1.1 text heights above the base.
  PointRecord box[5] = {P(5, 19.5), P(5, 20.5)};
  dim.BuildTextBox(box, 2, value, 8 + 1, nullptr, nullptr);
  for (int i = 0; i < 4; ++i) ExpectSame(list[10 + static_cast<std::size_t>(i)], box[i], "corner " + std::to_string(i));
  EXPECT_NEAR(list[10].y, 19.6, kNear);
  EXPECT_NEAR(list[12].y, 20.6, kNear);
  EXPECT_NEAR(list[10].x + list[11].x, 10.0, kNear);  // centred on x = 5
}

TEST_F(DimExpand, OnlyTheLinearFrameFollowsTheMeasuredValue) {
  auto longer = LinearPoints();
  longer[9].x = 1000.0;  // the dimension line now measures 1000
  EXPECT_LT(FrameWidth(Expand(75, kLinear, LinearPoints())), FrameWidth(Expand(75, kLinear, longer)));
  EXPECT_NEAR(FrameWidth(Expand(74, kMiddle, AngularPoints(5))), FrameWidth(Expand(74, kMiddle, AngularPoints(170))),
              kNear);
}

TEST_F(DimExpand, TolerancesWidenTheFrame) {
  const auto plain = Expand(75, kLinear, LinearPoints());
  CHVDim measure(&doc, nullptr, kLinear, nullptr);
  std::string value;
  FormatLength(10.0, 0, 3, value);
  const double h = 1.0;
  struct Case {
    const char* name;
    std::string fields;
    std::string visible;  // what the frame is measured for, besides the stack
    std::string stack;
  };
  const Case cases[] = {
      {"symmetric", "\x04\xB1" "0.1", value + " \xB1" "0.1", ""},
      {"upper and lower, the lower longer", "\x03+0.2\x04-0.15", value + " ", "-0.15"},
      {"equal lengths take the lower", "\x03+0.25\x04-0.15", value + " ", "-0.15"},
      {"upper longer", "\x03+0.255\x04-0.15", value + " ", "+0.255"},
  };
  constexpr double kToleranceFactor = 0.5;
  for (const Case& c : cases) {
    const std::string settings = std::string("+,((((((((((,000050") + c.fields + "\x05L" + kFont;
    const auto list = Expand(75, settings, LinearPoints());
    const double stack = c.stack.empty() ? 0.0 : measure.MeasureText(c.stack, h) * kToleranceFactor;
    EXPECT_NEAR(FrameWidth(list), measure.MeasureText(c.visible, h) + stack, 1e-9) << c.name;
    EXPECT_GT(FrameWidth(list), FrameWidth(plain)) << c.name;
  }
}

TEST_F(DimExpand, WidthTableAgreesWithTheBuilderMeasure) {
  CHVDim dim(&doc, nullptr, kLinear, nullptr);
  for (const std::string text : {"10.000", "WiW 123", "\xB1" "0.05", ""}) {
    EXPECT_NEAR(dim.StoredTextWidth(text, 2.5), dim.MeasureText(text, 2.5), 1e-9) << text;
  }
  CHVDim other(&doc, nullptr, std::string("+,((((((((((,000050\x05L\x14" "700100000034Courier New"), nullptr);
  EXPECT_NEAR(other.StoredTextWidth("10.000", 1.0), other.MeasureText("10.000", 1.0), 1e-9);
}

TEST_F(DimExpand, SlantedLinearFrameLiesInTheDimensionPlane) {
  // The linear dimension of LinearPoints stood up in the XZ plane.
  auto points = LinearPoints();
  for (PointRecord& p : points) {
    p.z = p.y;
    p.y = 3.0;
  }
  const auto list = Expand(75, kLinear, points);
  ASSERT_EQ(list.size(), 14u);
  for (std::size_t i = 10; i < 14; ++i) EXPECT_NEAR(list[i].y, 3.0, kNear) << i;
  EXPECT_NEAR(FrameWidth(list), FrameWidth(Expand(75, kLinear, LinearPoints())), kNear);
}

TEST_F(DimExpand, OtherTypesAndShortRunsAreLeftAlone) {
  auto points = LinearPoints();
  const auto before = points;
  points.resize(points.size() + kDimExpansionRoom);
  EXPECT_EQ(ExpandDimensionEntity(&doc, 1, kLinear, points.data(), 12), 12);
  EXPECT_EQ(ExpandDimensionEntity(&doc, 82, kLinear, points.data(), 12), 12);
  EXPECT_EQ(ExpandDimensionEntity(&doc, 75, kLinear, points.data(), 11), 11);
  for (std::size_t i = 0; i < before.size(); ++i) ExpectSame(points[i], before[i], "point " + std::to_string(i));
}

}  // namespace
