// The dimension commands through the completion: the header a new
// dimension starts from and the builder each command reaches.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "createfixture.h"
#include "dimtext/hvdim.h"
#include "document/completionbuilders.h"

namespace createtest {
namespace {

// Completes the dimension commands and checks the type, layer and colour of the stored records.
// The first tests dimension entered points only; the last one first puts an arc, a line and a
// circle into the drawing and dimensions them by clicks. Success and adding something are separate
// here: a command that finds nothing to measure returns 1 and leaves the entity count unchanged,
// so the tests check both.
constexpr std::uint8_t kLinearType = 75;
constexpr std::uint8_t kDimLayer = 7;
constexpr std::int32_t kDimColour = 0x020000FF;

class DimensionCommandTest : public CreateFixture {
 protected:
  void SetUp() override {
    CreateFixture::SetUp();
    RegisterDimensionCompletion();
    app().m_dimStyle.m_dDimTextSize = 1.0;
    app().m_dimStyle.m_wDimLineType = 10495;  // X axis
    doc.m_dDrawingUnit = 1.0;
  }

  // GetEntity needs somewhere to put the points, so a scratch buffer is passed and dropped; only
  // the record is returned. A linear dimension fills 12 of its 16 places.
  EntityRecord RecordOf(std::int32_t e) {
    EntityRecord r{};
    std::vector<PointRecord> pts(16);
    doc.GetEntity(e, r, pts.data(), nullptr, nullptr);
    return r;
  }
};

TEST_F(DimensionCommandTest, LinearAndDistanceOnlyStoreOneLinearDimension) {
  for (std::uint16_t id : {kCmdDimLinear, kCmdDimDistance}) {
    SCOPED_TRACE(id);
    const std::int32_t before = doc.GetEntityCount();
    EXPECT_EQ(Complete(id, {Pt(0, 0), Pt(40, 10), Pt(20, 30)}), 1);
    ASSERT_EQ(doc.GetEntityCount(), before + 1);
    const EntityRecord r = RecordOf(Last());
    EXPECT_EQ(r.entityType, kLinearType);
    // Three points are entered; the other stored ones are worked out by the builder.
    EXPECT_EQ(r.pointCount, 12);
  }
}

TEST_F(DimensionCommandTest, TheDrawingsDimensionLayerAndColourUnlessTheCurrentOnesAreChosen) {
  app().m_nDimLayerCurrent = 0;
  app().m_byDimLayer = kDimLayer;
  app().m_nDimColorCurrent = 0;
  app().m_crDimColor = kDimColour;
  // Differs from kDimLayer, so the check can tell which of the two layers was used.
  doc.m_nLayer = 2;
  ASSERT_EQ(Complete(kCmdDimLinear, {Pt(0, 0), Pt(40, 10), Pt(20, 30)}), 1);
  EntityRecord r = RecordOf(Last());
  EXPECT_EQ(r.layer, kDimLayer);
  EXPECT_EQ(r.color, kDimColour);

  // With both flags set, the same points must give the drawing's layer 2 and the application's
  // current colour. The dimension layer and colour set above stay in place and must be ignored.
  app().m_nDimLayerCurrent = 1;
  app().m_nDimColorCurrent = 1;
  ASSERT_EQ(Complete(kCmdDimLinear, {Pt(0, 0), Pt(40, 10), Pt(20, 30)}), 1);
  r = RecordOf(Last());
  EXPECT_EQ(r.layer, 2);
  EXPECT_EQ(r.color, app().m_crCurrentColor);
}

TEST_F(DimensionCommandTest, DegeneratePointsCountAsDoneWithNothingAdded) {
  const std::int32_t before = doc.GetEntityCount();
  // The first two points share x = 5 and the style measures along X, so the distance is 0 although
  // the points are 30 apart in y.
  EXPECT_EQ(Complete(kCmdDimLinear, {Pt(5, 0), Pt(5, 30), Pt(20, 30)}), 1);
  EXPECT_EQ(doc.GetEntityCount(), before);
}

TEST_F(DimensionCommandTest, BaselineAddsOneDimensionPerMeasuredPoint) {
  app().m_dimStyle.m_wDimBaseType = 10446;
  const std::int32_t before = doc.GetEntityCount();
  EXPECT_EQ(Complete(kCmdDimBaseline, {Pt(0, 0), Pt(10, 0), Pt(25, 0), Pt(5, 8)}), 1);
  // Of the four points the first is the common base and the last places the dimensions, which
  // leaves (10,0) and (25,0) to be measured.
  EXPECT_EQ(doc.GetEntityCount(), before + 2);
}

}  // namespace
}  // namespace createtest

namespace createtest {
namespace {

// The kinds that dimension a picked entity: a quarter arc, a line and a
// circle, each clicked on.
TEST_F(DimensionCommandTest, ArcChamferDiameterAndRadiusDimensionWhatTheyPick) {
  std::vector<PointRecord> arc = {Pt(0, 0), Pt(40, 0), Pt(0, 40)};
  std::vector<PointRecord> line = {Pt(100, 0), Pt(140, 40)};
  std::vector<PointRecord> circle = {Pt(-100, 0), Pt(-60, 0)};
  // Going through pointers lets the loop recognise the line by its address and give it another
  // entity type.
  for (auto* pts : {&arc, &line, &circle}) {
    // The real point count has to be read before the resize, which pads the vector to the full
    // buffer.
    const auto n = static_cast<std::int32_t>(pts->size());
    pts->resize(PointWorkBuffer::kCapacity);
    // The arc and the circle share one type; three points (centre, start, end) make the arc and
    // two (centre, rim) the full circle.
    ASSERT_EQ(doc.AddEntity(pts == &line ? kEntVector : kEntCircleArc, pts->data(), n, {}, 0), 1);
  }
  struct Case {
    std::uint16_t id;
    std::vector<PointRecord> points;
    std::uint8_t type;
  };
  // The first point of each row is the click on the entity: the arc's start, the middle of the
  // line, and two opposite rim points of the circle of radius 40 around (-100,0). Diameter and
  // radius dimensions share type 76.
  const Case cases[] = {
      {kCmdDimArc, {Pt(40, 0), Pt(40, 40)}, 77},
      {kCmdDimChamfer, {Pt(120, 20), Pt(150, 0), Pt(170, 0)}, 80},
      {kCmdDimDiameter, {Pt(-60, 0), Pt(-30, 10)}, 76},
      {kCmdDimRadius, {Pt(-140, 0), Pt(-170, 10)}, 76},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::int32_t before = doc.GetEntityCount();
    EXPECT_EQ(Complete(c.id, c.points), 1);
    ASSERT_EQ(doc.GetEntityCount(), before + 1);
    EXPECT_EQ(RecordOf(Last()).entityType, c.type);
  }
  // A click on nothing dimensions nothing, and the command is done.
  const std::int32_t before = doc.GetEntityCount();
  // (500,500) is far from all three entities and from the dimensions just added, so the pick finds
  // nothing.
  EXPECT_EQ(Complete(kCmdDimArc, {Pt(500, 500), Pt(520, 520)}), 1);
  EXPECT_EQ(doc.GetEntityCount(), before);
}

}  // namespace
}  // namespace createtest
