// Stored dimensions take the room of their expanded geometry: their extents
// hold their text frame, and a click on their text picks them, through the
// pick index on a large drawing as well.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "dimtext/dimexpand.h"
#include "document/halvdoc.h"
#include "support/appfixture.h"
#include "view/halvview.h"
#include "view/pick.h"
#include "view/pick/pickindex.h"

namespace {

PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

const std::string kLinear = std::string("+,((((((((((,000050\x05" "C\x07" "100") + "\x14" "400000000034Arial";
constexpr double kAperture = 20.0;
constexpr int kLinearPoints = 12;

// An X dimension of (ox, oy) to (ox + 10, oy + 5), its text (2 high) lifted
// to base (ox + 30, oy + 19): beside the extension lines, not between them.
std::vector<PointRecord> LinearAt(double ox, double oy) {
  std::vector<PointRecord> p = {P(0, 0),     P(10, 5),  P(0, 1),   P(0, 20.5), P(10, 6),  P(10, 20.5),
                                P(3.5, 20),  P(0, 20),  P(6.5, 20), P(10, 20), P(30, 19), P(30, 21)};
  for (PointRecord& q : p) {
    q.x += ox;
    q.y += oy;
  }
  return p;
}

class DimPick : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.ResetDocument();
    doc.m_dDrawingUnit = 1.0;
    view.SetClientSize(640, 480);
    view.InitialiseViewParameters();
  }

  void AddLinear(double ox, double oy) {
    std::vector<PointRecord> pts = LinearAt(ox, oy);
    pts.resize(PointWorkBuffer::kCapacity);
    ASSERT_EQ(doc.AddEntity(kEntDimFirst + 1, pts.data(), kLinearPoints, kLinear, 0), 1);
  }

  // The frame corners of entity e as the expansion gives them.
  std::vector<PointRecord> Frame(std::int32_t e) {
    std::vector<PointRecord> pts(PointWorkBuffer::kCapacity);
    std::int32_t n = 0;
    doc.GetEntityPoints(e, pts.data(), n, kLinearPoints);
    std::string text;
    doc.GetEntityTextCString(e, text);
    n = ExpandDimensionEntity(&doc, doc.GetEntityType(e), text, pts.data(), n);
    return {pts.begin() + n - 4, pts.begin() + n};
  }

  std::int32_t PickAt(PointRecord at, PickWalk walk) {
    PointRecord probe[3] = {at, at, at};
    std::int32_t entity = -1, index = 0, part = 0;
    PickEntityBy({view, probe, &entity, &index, &part, 0, kAperture, nullptr, -1}, walk);
    return entity;
  }

  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
};

TEST_F(DimPick, NewDimensionExtentsHoldItsTextFrame) {
  AddLinear(0, 0);
  const auto frame = Frame(0);
  PointRecord lo{}, hi{};
  ASSERT_TRUE(doc.GetEntityExtents(0, lo, hi));
  for (const PointRecord& c : frame) {
    EXPECT_GE(c.x, lo.x);
    EXPECT_LE(c.x, hi.x);
    EXPECT_GE(c.y, lo.y);
    EXPECT_LE(c.y, hi.y);
  }
  // The centred text reaches past its anchors (x = 30) and above them.
  EXPECT_GT(hi.x, 30.5);
  EXPECT_GT(hi.y, 21.0);

  // Moving the text rewrites the extents from the new frame.
  std::vector<PointRecord> pts = LinearAt(0, 0);
  pts[10] = P(-40, 19);
  pts[11] = P(-40, 21);
  ASSERT_TRUE(doc.PutPoints(pts.data(), kLinearPoints, doc.GetEntityFirstPoint(0), 1));
  ASSERT_TRUE(doc.UpdateEntityExtents(0, 1));
  ASSERT_TRUE(doc.GetEntityExtents(0, lo, hi));
  EXPECT_LT(lo.x, -40.5);
  EXPECT_LT(hi.x, 11.0);
}

TEST_F(DimPick, ClickOnTheTextPicksTheDimension) {
  app.app.m_n2DSelect = 1;
  doc.m_n2DDrawing = 1;
  AddLinear(0, 0);
  // A line far from the text, so that a miss finds something else.
  std::vector<PointRecord> line = {P(200, 200), P(210, 200)};
  line.resize(PointWorkBuffer::kCapacity);
  ASSERT_EQ(doc.AddEntity(kEntVector, line.data(), 2, {}, 0), 1);
  const auto frame = Frame(0);
  const PointRecord middle = P((frame[0].x + frame[2].x) / 2.0, (frame[0].y + frame[2].y) / 2.0);
  EXPECT_EQ(PickAt(middle, PickWalk::kEveryEntity), 0);
  EXPECT_EQ(PickAt(P(200, 201), PickWalk::kEveryEntity), 1);
}

TEST_F(DimPick, PickIndexFindsTheTextOnALargeDrawing) {
  app.app.m_n2DSelect = 1;
  doc.m_n2DDrawing = 1;
  constexpr int kColumns = 80;
  constexpr int kRows = 60;  // 4800 dimensions: the index serves the picks
  for (int i = 0; i < kColumns * kRows; ++i) AddLinear((i % kColumns) * 60.0, (i / kColumns) * 40.0);
  ASSERT_GE(doc.GetEntityCount(), PickIndex::kIndexFrom);
  for (const std::int32_t e : {0, 1234, 2000}) {
    const auto frame = Frame(e);
    // Near the right end of the text: right of every defining point.
    const PointRecord onText = P(frame[1].x - 0.05 * (frame[1].x - frame[0].x), (frame[1].y + frame[2].y) / 2.0);
    EXPECT_EQ(PickAt(onText, PickWalk::kIndexed), e);
    EXPECT_EQ(PickAt(onText, PickWalk::kEveryEntity), e);
  }
}

}  // namespace
