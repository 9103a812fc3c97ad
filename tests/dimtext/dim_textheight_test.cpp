// A stored dimension's text given a new height or a new number format: the
// anchor each kind keeps, and the re-broken gap of a centred linear line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/coresettings.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "support/appfixture.h"

namespace {

PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

const std::string kFont = "\x14" "400000000034Arial";
constexpr double kNear = 1e-9;

// A linear string with the text column (setting 4) and alignment letter.
std::string Linear(char column, char align) {
  std::string s = "+,((((((((((,000050";
  // Settings are stored as value plus 40, so columns 0, 1 and 2 become '(', ')' and '*'.
  s[4] = static_cast<char>(column + 40);
  return s + "\x05" + align + kFont;
}

// The middle-column kinds with the text location (setting 3).
std::string Middle(int location) {
  // Precision 0 and arrow type 4. This shorter layout has six setting characters before the
  // digits, and the location sits at position 3.
  std::string s = "(,(((+000050";
  s[3] = static_cast<char>(location + 40);
  return s + "\x05L" + kFont;
}

// X dimension from (0, 0) to (10, 5), line at y = 20, text 1 high at x = 5.
std::vector<PointRecord> LinearPoints() {
  // Points 0 and 1 are measured, 2-3 and 4-5 are the extension lines. The dimension line is broken
  // into 7-6 and 9-8, with 6 and 8 the inner ends around the gap from x = 3.5 to 6.5. The last two
  // are the text's base and top.
  return {P(0, 0),  P(10, 5),  P(0, 1),   P(0, 20.5), P(10, 6),    P(10, 20.5),
          P(3.5, 20), P(0, 20), P(6.5, 20), P(10, 20),  P(5, 19.5), P(5, 20.5)};
}

class DimTextHeight : public ::testing::Test {
 protected:
  DimTextHeight() { doc.m_dDrawingUnit = 1.0; }

  // SetTextHeight changes the points in place. They are taken by value here, so the caller's own
  // list stays as the reference to compare with.
  std::vector<PointRecord> Scaled(int type, const std::string& settings, std::vector<PointRecord> points, double h) {
    EntityRecord r{};
    r.entityType = static_cast<std::uint8_t>(type);
    r.pointCount = static_cast<std::uint16_t>(points.size());
    CHVDim dim(&doc, nullptr, settings, &r);
    dim.SetTextHeight(points.data(), h);
    return points;
  }

  // Measures with the same class and font part as the code under test, so the expected gaps do not
  // depend on the metrics of the installed font.
  double Width(const std::string& text, double h) {
    CHVDim dim(&doc, nullptr, Linear(0, 'C'), nullptr);
    return dim.MeasureText(text, h);
  }

  // Members are built in this order, so app exists before doc and outlives it.
  testsupport::ScopedApp app;
  CHALVDoc doc;
};

void ExpectXY(const PointRecord& p, double x, double y, const char* what) {
  EXPECT_NEAR(p.x, x, kNear) << what;
  EXPECT_NEAR(p.y, y, kNear) << what;
}

TEST_F(DimTextHeight, EachKindKeepsItsAnchor) {
  // Angular: the text anchors (7, 8) from (8, 8) to (8, 9).
  const std::vector<PointRecord> angular = {P(0, 0), P(10, 0), P(0, 10), P(8, 0), P(10.5, 0),
                                            P(0, 8), P(0, 10.5), P(8, 8), P(8, 9)};
  // Coordinate: leader end at (5, 8); the top point farther from it than the base.
  const std::vector<PointRecord> coordinate = {P(5, 4), P(5, 8), P(0, 0), P(5, 3), P(5, 8.5), P(5, 9.5)};
  struct Case {
    const char* name;
    int type;
    std::string settings;
    std::vector<PointRecord> points;
    double baseY, topY;  // of the last two points after the height became 3
  };
  const Case cases[] = {
      {"linear above its line grows up", 75, Linear(1, 'C'), LinearPoints(), 19.5, 22.5},
      {"linear below its line grows down", 75, Linear(2, 'C'), LinearPoints(), 17.5, 20.5},
      {"linear on its line grows both ways", 75, Linear(0, 'L'), LinearPoints(), 18.5, 21.5},
      {"angular at location 0 keeps its base", 74, Middle(0), angular, 8.0, 11.0},
      {"angular at location 1 keeps its top", 74, Middle(1), angular, 6.0, 9.0},
      {"angular at location 2 keeps its height", 74, Middle(2), angular, 8.0, 9.0},
      {"coordinate growing away from its leader", 81, Middle(0), coordinate, 8.5, 11.5},
  };
  // The height goes from 1 to 3. Above the line the base 19.5 stays and the top becomes 22.5;
  // below it the top 20.5 stays and the base drops to 17.5; on the line the middle 20 stays,
  // giving 18.5 and 21.5. For the coordinate kind the end nearer the leader end at y = 8 stays,
  // here the base at 8.5.
  for (const Case& c : cases) {
    const auto out = Scaled(c.type, c.settings, c.points, 3.0);
    // The text's base and top are the last two points of each kind used here, whether it has 6, 9
    // or 12 points, so they are counted from the end.
    const std::size_t n = out.size();
    EXPECT_NEAR(out[n - 2].y, c.baseY, kNear) << c.name;
    EXPECT_NEAR(out[n - 1].y, c.topY, kNear) << c.name;
    EXPECT_NEAR(out[n - 2].x, c.points[n - 2].x, kNear) << c.name;
    // Nothing else moves: a left-aligned linear line keeps its gap.
    for (std::size_t i = 0; i + 2 < n; ++i) ExpectXY(out[i], c.points[i].x, c.points[i].y, c.name);
  }
}

TEST_F(DimTextHeight, CentredLinearLineIsReBrokenForTheNewWidth) {
  std::string value;
  // Format 0 and precision 3 are what Linear writes, so this is the value whose width decides the
  // gap.
  FormatLength(10.0, 0, 3, value);
  struct Case {
    const char* name;
    double h;
  };
  for (const Case& c : {Case{"fits between the ends", 1.5}, Case{"too wide for the line", 4.0}}) {
    const auto out = Scaled(75, Linear(0, 'C'), LinearPoints(), c.h);
    const double w = Width(value, c.h);
    // The gap is the text width plus one text height on either side, centred between the ends.
    // With h = 1.5 and a width of 3, say, the inner end lies at (10 - 3) / 2 - 1.5 = 2. Once that
    // sum reaches the full length of 10, both inner ends fall back onto the outer ones.
    const double e = 10.0 <= 2.0 * c.h + w ? 0.0 : (10.0 - w) / 2.0 - c.h;
    ExpectXY(out[6], e, 20, c.name);
    ExpectXY(out[8], 10.0 - e, 20, c.name);
    ExpectXY(out[7], 0, 20, c.name);
    ExpectXY(out[9], 10, 20, c.name);
  }
}

TEST_F(DimTextHeight, DegenerateHeightsChangeNothing) {
  auto onOnePlace = LinearPoints();
  // Base and top coincide, so there is neither an old height to scale from nor a direction to grow
  // in.
  onOnePlace[11] = onOnePlace[10];
  struct Case {
    const char* name;
    std::vector<PointRecord> points;
    double h;
  };
  const Case cases[] = {{"no height to scale", onOnePlace, 2.0},
                        {"zero height asked", LinearPoints(), 0.0},
                        {"no number asked", LinearPoints(), std::nan("")}};
  for (const Case& c : cases) {
    const auto out = Scaled(75, Linear(0, 'C'), c.points, c.h);
    // All twelve points are compared. A NaN that reached a coordinate would fail too, since
    // EXPECT_NEAR does not hold for it.
    for (std::size_t i = 0; i < out.size(); ++i) ExpectXY(out[i], c.points[i].x, c.points[i].y, c.name);
  }
}

TEST_F(DimTextHeight, FewerDecimalsCloseTheGapSymmetrically) {
  EntityRecord r{};
  r.entityType = 75;
  r.pointCount = 12;
  auto points = LinearPoints();
  CHVDim dim(&doc, nullptr, Linear(0, 'C'), &r);
  // The settings string still says precision 3; the zeros passed here take its place. The shorter
  // value is measured at the height of 1 that the stored text points give.
  dim.RecenterText(points.data(), 0, 0);
  std::string value;
  FormatLength(10.0, 0, 0, value);
  // The same gap rule as for a new height, with the text height of 1 as the margin on either side.
  const double e = (10.0 - Width(value, 1.0)) / 2.0 - 1.0;
  ExpectXY(points[6], e, 20, "first inner end");
  ExpectXY(points[8], 10.0 - e, 20, "second inner end");
  ExpectXY(points[10], 5, 19.5, "text base stays");

  // Left aligned: the line stays as it is.
  auto left = LinearPoints();
  CHVDim other(&doc, nullptr, Linear(0, 'L'), &r);
  other.RecenterText(left.data(), 0, 0);
  ExpectXY(left[6], 3.5, 20, "left aligned inner end");
}

}  // namespace
