// Progressive and radius progressive chains as they are entered: the stored
// layout of each segment, the settings string, the refusals; and the chain
// rebuilt after one of its points was dragged, which must equal the chain
// created at the moved points.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "dimtext/dimmove.h"
#include "dimtext/dimsettings.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "support/appfixture.h"
#include "view/halvview.h"

namespace {

PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

constexpr std::uint16_t kAlongX = 10446;
constexpr std::uint16_t kAlongY = 10448;
constexpr int kSegmentPoints = 9;
constexpr int kMemberPoints = 7;
constexpr int kRight = 2;
constexpr double kTolerance = 1e-9;
const std::string kFontPart = "\x14";

void ExpectPoint(const PointRecord& got, const PointRecord& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-6) << what;
  EXPECT_NEAR(got.y, want.y, 1e-6) << what;
  EXPECT_NEAR(got.z, want.z, 1e-6) << what;
}

class DimChainTest : public ::testing::Test {
 protected:
  DimChainTest() {
    app.app.m_dimStyle.m_dDimTextSize = 1.0;
    app.app.m_dimStyle.m_wDimProgressType = kAlongX;
    app.app.m_defaultFont.faceName = "Arial";
    doc.ResetDocument();
    doc.m_dDrawingUnit = 1.0;
    view.SetClientSize(640, 480);
    view.InitialiseViewParameters();
  }

  // Creates a chain as the command does (command, record type); the
  // entities added.
  int Create(CHALVDoc& into, CHALVView& in, std::uint16_t command, std::uint8_t type,
             std::vector<PointRecord> entered) {
    into.m_wRunningCommand = command;
    EntityRecord header{};
    header.lineScale = 1.0f;
    header.entityType = type;
    header.layer = 2;
    CHVDim dim(&into, &in, std::string(), &header);
    const std::int32_t before = into.GetEntityCount();
    int count = static_cast<int>(entered.size());
    entered.resize(entered.size() + 12);
    if (command == kCmdDimProgressive) dim.CreateProgressive(nullptr, entered.data(), count);
    else dim.CreateRadiusProgressive(nullptr, entered.data(), count);
    into.m_wRunningCommand = 0;
    return into.GetEntityCount() - before;
  }

  static std::vector<PointRecord> Points(const CHALVDoc& from, std::int32_t e) {
    std::vector<PointRecord> p(static_cast<std::size_t>(from.GetEntityPointCount(e)));
    std::int32_t n = 0;
    from.GetEntityPoints(e, p.data(), n, static_cast<std::int32_t>(p.size()));
    return p;
  }

  static std::string Text(const CHALVDoc& from, std::int32_t e) {
    std::string t;
    from.GetEntityTextCString(e, t);
    return t.substr(0, t.find(kFontPart));
  }

  // Every entity of `got` has the points of the same entity of `want`.
  static void ExpectSameChain(const CHALVDoc& got, const CHALVDoc& want, const std::string& what) {
    ASSERT_EQ(got.GetEntityCount(), want.GetEntityCount()) << what;
    for (std::int32_t e = 0; e < got.GetEntityCount(); ++e) {
      const std::vector<PointRecord> a = Points(got, e);
      const std::vector<PointRecord> b = Points(want, e);
      ASSERT_EQ(a.size(), b.size()) << what;
      for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].x, b[i].x, kTolerance) << what << ": entity " << e << " point " << i;
        EXPECT_NEAR(a[i].y, b[i].y, kTolerance) << what << ": entity " << e << " point " << i;
        EXPECT_NEAR(a[i].z, b[i].z, kTolerance) << what << ": entity " << e << " point " << i;
      }
    }
  }

  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
};

TEST_F(DimChainTest, ProgressiveSegmentsStoreTheirLayoutAndCountFromTheBase) {
  // Base (0, 0), measured (10, 0) and (25, 0), the line through y = 20.
  ASSERT_EQ(Create(doc, view, kCmdDimProgressive, 79, {P(0, 0), P(10, 0), P(25, 0), P(5, 20)}), 2);
  const std::vector<PointRecord> want[2] = {
      // text point, line 1-2, extension lines at S and E, text base and top
      {P(0, 20), P(0, 20), P(10, 20), P(0, 1), P(0, 20.5), P(10, 1), P(10, 20.5), P(9, 20.5), P(9, 21.5)},
      // a later segment has no extension line at its start
      {P(0, 20), P(10, 20), P(25, 20), P(10, 20), P(10, 20), P(25, 1), P(25, 20.5), P(24, 20.5), P(24, 21.5)},
  };
  for (std::int32_t e = 0; e < 2; ++e) {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    EXPECT_EQ(r.entityType, 79);
    EXPECT_EQ(r.pointCount, kSegmentPoints);
    EXPECT_FLOAT_EQ(r.lineScale, 1.0f);  // the arrow size factor
    const std::vector<PointRecord> p = Points(doc, e);
    for (int i = 0; i < kSegmentPoints; ++i)
      ExpectPoint(p[static_cast<std::size_t>(i)], want[e][static_cast<std::size_t>(i)],
                  "segment " + std::to_string(e) + " point " + std::to_string(i));
    // Right aligned beside the measured point; the gap in hundredths.
    EXPECT_EQ(Text(doc, e), std::string("+,(((000050\x05R\x07" "100"));
  }
}

TEST_F(DimChainTest, ProgressiveSegmentRulesByTable) {
  struct Case {
    const char* what;
    std::uint16_t subMode;
    int orientation, location, extensionType;
    std::vector<PointRecord> entered;  // S, E, T of one segment
    std::vector<PointRecord> want;     // points 0, 1, 2, 7, 8
    int alignment;
  };
  const Case cases[] = {
      {"backwards: left aligned beyond the point", kAlongX, 0, 0, 1, {P(0, 0), P(-10, 0), P(0, 20)},
       {P(0, 20), P(0, 20), P(-10, 20), P(-9, 20.5), P(-9, 21.5)}, 0},
      {"negative side", kAlongX, 0, 1, 1, {P(0, 0), P(10, 0), P(0, 20)},
       {P(0, 20), P(0, 20), P(10, 20), P(9, 18.5), P(9, 19.5)}, kRight},
      {"turned orientation stores base and top exchanged", kAlongX, 2, 0, 1, {P(0, 0), P(10, 0), P(0, 20)},
       {P(0, 20), P(0, 20), P(10, 20), P(9, 21.5), P(9, 20.5)}, 0},
      {"across the line", kAlongX, 1, 0, 1, {P(0, 0), P(10, 0), P(0, 20)},
       {P(0, 20), P(0, 20), P(10, 20), P(9, 20.5), P(8, 20.5)}, 0},
      {"fixed extension lines push the line out", kAlongX, 0, 0, 2, {P(0, 0), P(10, 0), P(0, 1.5)},
       {P(0, 3), P(0, 3), P(10, 3), P(9, 3.5), P(9, 4.5)}, kRight},
      {"along y: x and y exchanged", kAlongY, 0, 0, 1, {P(0, 0), P(0, 10), P(20, 0)},
       {P(20, 0), P(20, 0), P(20, 10), P(20.5, 9), P(21.5, 9)}, kRight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.m_wRunningCommand = kCmdDimProgressive;
    CHVDim dim(&doc, &view, std::string(), nullptr);
    dim.m_wAlignmentType = c.subMode;
    dim.m_nTextOrientation = c.orientation;
    dim.m_nTextLocation = c.location;
    dim.m_nExtensionType = c.extensionType;
    std::vector<PointRecord> p = c.entered;
    p.resize(kSegmentPoints);
    std::string encoded;
    ASSERT_EQ(dim.EncodeProgressive(nullptr, p.data(), 3, encoded), 1);
    const int kept[] = {0, 1, 2, 7, 8};
    for (std::size_t i = 0; i < 5; ++i) ExpectPoint(p[static_cast<std::size_t>(kept[i])], c.want[i], "point");
    EXPECT_EQ(dim.m_nTextAlignment, c.alignment);
    EXPECT_EQ(encoded.find('\x06') != std::string::npos, c.extensionType == 2) << "field 6";
  }
}

TEST_F(DimChainTest, ProgressiveRefusals) {
  doc.m_wRunningCommand = kCmdDimProgressive;
  CHVDim dim(&doc, &view, std::string(), nullptr);
  std::vector<PointRecord> p = {P(0, 0), P(10, 0), P(0, 20)};
  p.resize(kSegmentPoints);
  std::string encoded;
  dim.m_wAlignmentType = 10445;  // not a progressive sub-mode
  EXPECT_EQ(dim.EncodeProgressive(nullptr, p.data(), 3, encoded), 0);
  EXPECT_TRUE(encoded.empty());
  dim.m_wAlignmentType = kAlongX;
  EXPECT_EQ(dim.BuildProgressiveAlongX(nullptr, p.data(), 1, 0), 0) << "one point";
  std::vector<PointRecord> line = {P(0, 0), P(10, 0), P(20, 0)};
  line.resize(kSegmentPoints);
  EXPECT_EQ(dim.BuildProgressiveAlongX(nullptr, line.data(), 3, 0), 0) << "no plane";
  // Creation stops at a segment on one line with the text point.
  EXPECT_EQ(Create(doc, view, kCmdDimProgressive, 79, {P(0, 0), P(10, 0), P(20, 0)}), 0);
  EXPECT_EQ(Create(doc, view, kCmdDimProgressive, 79, {P(0, 0)}), 0);
}

TEST_F(DimChainTest, RadiusProgressiveMembersSwingOntoTheAxis) {
  // Base (0, 0); r = 5 above the axis, r = 10 below it; the axis along +x.
  ASSERT_EQ(Create(doc, view, kCmdDimRadiusProgressive, 78, {P(0, 0), P(3, 4), P(6, -8), P(12, 0)}), 2);
  const double a1 = std::atan2(4.0, 3.0) - 0.2;          // the gap of one height at r = 5
  const double a2 = 2.0 * std::numbers::pi - std::atan2(8.0, 6.0) + 0.1;
  const std::vector<PointRecord> want[2] = {
      {P(0, 0), P(5 * std::cos(0.1), -5 * std::sin(0.1)), P(5 * std::cos(a1), 5 * std::sin(a1)), P(0, 0), P(5, 0),
       P(4.5, -1.5), P(4.5, -0.5)},
      {P(0, 0), P(10 * std::cos(a2), 10 * std::sin(a2)), P(10 * std::cos(0.05), 10 * std::sin(0.05)), P(5, 0),
       P(10, 0), P(9.5, 0.5), P(9.5, 1.5)},
  };
  for (std::int32_t e = 0; e < 2; ++e) {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    EXPECT_EQ(r.entityType, 78);
    EXPECT_EQ(r.pointCount, kMemberPoints);
    const std::vector<PointRecord> p = Points(doc, e);
    for (int i = 0; i < kMemberPoints; ++i)
      ExpectPoint(p[static_cast<std::size_t>(i)], want[e][static_cast<std::size_t>(i)],
                  "member " + std::to_string(e) + " point " + std::to_string(i));
    // No text location of its own: the fourth setting character is "(".
    EXPECT_EQ(Text(doc, e), std::string("+,(((000050\x05R\x07" "100"));
  }
}

TEST_F(DimChainTest, RadiusProgressiveSkipsPointsOnTheBaseAndTurnsTextsLeftOfIt) {
  ASSERT_EQ(Create(doc, view, kCmdDimRadiusProgressive, 78, {P(0, 0), P(0.0005, 0), P(3, 4), P(-12, 0)}), 1);
  const std::vector<PointRecord> p = Points(doc, 0);
  // The axis runs to -x: the text base and top are exchanged so that it
  // reads left to right, left aligned.
  ExpectPoint(p[4], P(-5, 0), "axis point");
  ExpectPoint(p[5], P(-4.5, -1.5), "text base");
  ExpectPoint(p[6], P(-4.5, -0.5), "text top");
  EXPECT_NE(Text(doc, 0).find("\x05L"), std::string::npos);
}

// ---- chain moves ------------------------------------------------------------------

class DimChainMoveTest : public DimChainTest {
 protected:
  // The chain the move should leave: created afresh at the chain points.
  void ExpectChainCreatedAt(std::uint16_t command, std::uint8_t type, const std::vector<PointRecord>& chainPoints,
                            const std::string& what) {
    CHALVDoc fresh;
    fresh.ResetDocument();
    fresh.m_dDrawingUnit = 1.0;
    CHALVView freshView{&fresh};
    freshView.SetClientSize(640, 480);
    freshView.InitialiseViewParameters();
    Create(fresh, freshView, command, type, chainPoints);
    ExpectSameChain(doc, fresh, what);
  }

  int Move(std::int32_t entity, PointRecord from, PointRecord to) {
    return MoveDimensionPoint(doc, &view, entity, from, to, nullptr, 0);
  }
};

TEST_F(DimChainMoveTest, ProgressiveChainIsRebuiltAsCreatedAtTheMovedPoints) {
  struct Case {
    const char* what;
    std::int32_t entity;
    PointRecord from, to;
    std::vector<PointRecord> chain;  // base, one point per segment, text point
  };
  // The chain points: the base and the measured points found again one gap
  // before their extension lines, the text point.
  const Case cases[] = {
      {"the text point moves the base and the line", 1, P(0, 20), P(3, 30),
       {P(3, 0), P(10, 0), P(25, 0), P(25, 30)}},
      {"a measured point by its extension line: the line start to the cursor", 1, P(25, 1), P(30, 2),
       {P(0, 0), P(10, 0), P(30, 1), P(25, 20)}},
      {"a line end moves along the axis and takes the line", 0, P(10, 20), P(12, 40),
       {P(0, 0), P(12, 0), P(25, 0), P(12, 40)}},
      {"a point far from every stored one drags the text point", 0, P(100, 100), P(101, 105),
       {P(101, 0), P(10, 0), P(25, 0), P(25, 105)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.ResetDocument();
    doc.m_dDrawingUnit = 1.0;
    ASSERT_EQ(Create(doc, view, kCmdDimProgressive, 79, {P(0, 0), P(10, 0), P(25, 0), P(5, 20)}), 2);
    const std::string before = Text(doc, 0);
    ASSERT_EQ(Move(c.entity, c.from, c.to), 1);
    ExpectChainCreatedAt(kCmdDimProgressive, 79, c.chain, c.what);
    EXPECT_EQ(Text(doc, 0), before) << "the settings strings stay";
    EXPECT_NE(doc.GetEntityFlags(0) & 0x08, 0) << "the members are marked moved";
  }
}

TEST_F(DimChainMoveTest, AChainWithoutItsFirstSegmentStartsAtItsTextPoint) {
  // Only the second segment of a chain is left.
  CHALVDoc scratch;
  scratch.ResetDocument();
  scratch.m_dDrawingUnit = 1.0;
  CHALVView scratchView{&scratch};
  scratchView.SetClientSize(640, 480);
  scratchView.InitialiseViewParameters();
  ASSERT_EQ(Create(scratch, scratchView, kCmdDimProgressive, 79, {P(0, 0), P(10, 0), P(25, 0), P(5, 20)}), 2);
  EntityRecord r{};
  scratch.GetEntityRecord(1, r);
  std::vector<PointRecord> kept = Points(scratch, 1);
  std::string text;
  scratch.GetEntityTextCString(1, text);
  ASSERT_EQ(doc.AppendEntityWithPoints(r, text.data(), kept.data(), kSegmentPoints, 0, 1), 1);
  ASSERT_EQ(Move(0, P(0, 20), P(3, 30)), 1);
  ExpectChainCreatedAt(kCmdDimProgressive, 79, {P(3, 20), P(25, 0), P(25, 30)}, "one segment left");
}

TEST_F(DimChainMoveTest, RepeatedMovesKeepTheExtensionLines) {
  ASSERT_EQ(Create(doc, view, kCmdDimProgressive, 79, {P(0, 0), P(10, 0), P(25, 0), P(5, 20)}), 2);
  for (int i = 1; i <= 5; ++i) ASSERT_EQ(Move(1, P(0, 20 + i - 1), P(0, 20 + i)), 1);
  const std::vector<PointRecord> last = Points(doc, 1);
  ExpectPoint(last[5], P(25, 1), "the line still starts one gap from its point");
  ExpectPoint(last[6], P(25, 25.5), "and reaches past the moved line");
}

TEST_F(DimChainMoveTest, AVerticalChainMovesAcrossItsOwnAxis) {
  app.app.m_dimStyle.m_wDimProgressType = kAlongY;
  ASSERT_EQ(Create(doc, view, kCmdDimProgressive, 79, {P(0, 0), P(0, 10), P(0, 25), P(20, 5)}), 2);
  // The text point takes the base point's y; dragging it moves the base's y.
  ASSERT_EQ(Move(1, P(20, 0), P(30, 3)), 1);
  ExpectChainCreatedAt(kCmdDimProgressive, 79, {P(0, 3), P(0, 10), P(0, 25), P(30, 25)}, "vertical chain");
}

TEST_F(DimChainMoveTest, ProgressiveRefusalsChangeNothing) {
  ASSERT_EQ(Create(doc, view, kCmdDimProgressive, 79, {P(0, 0), P(10, 0), P(25, 0), P(5, 20)}), 2);
  const std::vector<PointRecord> before = Points(doc, 1);
  EXPECT_EQ(Move(1, P(24, 20.5), P(40, 40)), 0) << "a text anchor";
  EXPECT_EQ(Move(1, P(0, 20), P(0, 20, 3)), 0) << "the same place in the plane";
  const std::vector<PointRecord> after = Points(doc, 1);
  for (std::size_t i = 0; i < before.size(); ++i) ExpectPoint(after[i], before[i], "unchanged");
}

TEST_F(DimChainMoveTest, ChainMembersAreTheRunOfOneTextPoint) {
  ASSERT_EQ(Create(doc, view, kCmdDimProgressive, 79, {P(0, 0), P(10, 0), P(25, 0), P(5, 20)}), 2);
  ASSERT_EQ(Create(doc, view, kCmdDimProgressive, 79, {P(0, 50), P(10, 50), P(5, 70)}), 1);
  const DimensionChain first = DimensionChainOf(doc, 1);
  EXPECT_EQ(first.first, 0);
  EXPECT_EQ(first.end, 2);
  const DimensionChain second = DimensionChainOf(doc, 2);
  EXPECT_EQ(second.first, 2);
  EXPECT_EQ(second.end, 3);
  // Moving the first chain leaves the second as it was.
  const std::vector<PointRecord> other = Points(doc, 2);
  ASSERT_EQ(Move(0, P(0, 20), P(0, 30)), 1);
  const std::vector<PointRecord> after = Points(doc, 2);
  for (std::size_t i = 0; i < other.size(); ++i) ExpectPoint(after[i], other[i], "other chain");
}

TEST_F(DimChainMoveTest, RadiusProgressiveChainFollowsItsCentre) {
  ASSERT_EQ(Create(doc, view, kCmdDimRadiusProgressive, 78, {P(0, 0), P(3, 4), P(6, -8), P(12, 0)}), 2);
  const std::vector<PointRecord> m1 = Points(doc, 1);
  // The chain points: centre, each member's measured point found again a
  // gap beyond the end of its arc, the last axis point.
  ASSERT_EQ(Move(1, P(0, 0), P(1, 0)), 1);
  ExpectChainCreatedAt(kCmdDimRadiusProgressive, 78, {P(1, 0), P(3, 4), P(6, -8), m1[4]}, "centre dragged");
}

TEST_F(DimChainMoveTest, RadiusProgressiveTextPointsCannotBeDragged) {
  // Text four units high: its points lie apart from the others.
  app.app.m_dimStyle.m_dDimTextSize = 4.0;
  ASSERT_EQ(Create(doc, view, kCmdDimRadiusProgressive, 78, {P(0, 0), P(12, 16), P(40, 0)}), 1);
  const std::vector<PointRecord> before = Points(doc, 0);
  EXPECT_EQ(Move(0, before[5], P(40, 40)), 0);
  EXPECT_EQ(Move(0, before[6], P(40, 40)), 0);
  const std::vector<PointRecord> after = Points(doc, 0);
  for (std::size_t i = 0; i < before.size(); ++i) ExpectPoint(after[i], before[i], "unchanged");
}

}  // namespace
