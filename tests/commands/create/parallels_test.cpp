// The completion of Parallel and Parallel by Distance (the stored copy is
// the preview's computation, a preview changes nothing, a failure adds
// nothing) and the offset curve worker.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/create/createfixture.h"
#include "commands/edit/cmdexec.h"
#include "commands/edit/tablesnapshot.h"
#include "core/offset.h"
#include "document/completionbuilders.h"
#include "platform/draw/recordingdc.h"
#include "view/preview/previews.h"

namespace createtest {
namespace {

constexpr std::uint16_t kCmdParallel = 10328;
constexpr std::uint16_t kCmdParallelByDistance = 10460;
constexpr double kTol = 1e-9;

class ParallelsTest : public CreateFixture {
 protected:
  void SetUp() override {
    CreateFixture::SetUp();
    RegisterParallelsCompletion();
  }

  // What the preview computes for the entered points (a fresh command).
  std::vector<PointRecord> PreviewComputation(std::uint16_t id, const std::vector<PointRecord>& entered,
                                              std::uint16_t& type) {
    EXPECT_EQ(doc.PushCommandEntry(id, 0), 1);
    std::vector<PointRecord> work(PointWorkBuffer::kCapacity);
    std::copy(entered.begin(), entered.end(), work.begin());
    std::int32_t n = static_cast<std::int32_t>(entered.size());
    type = id;
    const int ok = CHALVCmdExec(&doc).ComputeParallel(type, work.data(), n, id == kCmdParallelByDistance);
    doc.PopCommandEntry();
    if (!ok) return {};
    // The store keeps the definition the way AddEntity expands it.
    std::vector<PointRecord> stored(PointWorkBuffer::kCapacity);
    std::copy(work.begin(), work.begin() + n, stored.begin());
    return {stored.begin(), stored.begin() + n};
  }
};

// Every kind of source: the stored copy has exactly the points the preview
// computed, the type it reported, and a run of previews changed nothing.
TEST_F(ParallelsTest, StoredCopyIsThePreviewsComputation) {
  struct Case {
    const char* name;
    unsigned type;
    std::vector<PointRecord> source;
    std::uint16_t command;
    std::vector<PointRecord> entered;
    unsigned resultType;
  };
  const Case cases[] = {
      {"line through a point", kEntVector, {Pt(0, 0), Pt(100, 0)}, kCmdParallel, {Pt(50, 0), Pt(20, 30)}, kEntVector},
      {"polyline by distance", kEntVector, {Pt(0, 0), Pt(100, 0), Pt(100, 100)}, kCmdParallelByDistance,
       {Pt(100, 50), Pt(80, 50)}, kEntVector},
      {"circle inside", kEntCircleArc, {Pt(0, 0), Pt(50, 0), Pt(50, 0)}, kCmdParallel, {Pt(50, 0), Pt(30, 0)},
       kEntCircleArc},
      {"arc by distance", kEntCircleArc, {Pt(0, 0), Pt(50, 0), Pt(0, 50)}, kCmdParallelByDistance,
       {Pt(50 * std::cos(0.5), 50 * std::sin(0.5)), Pt(80, 60)}, kEntCircleArc},
      {"plane", kEntPlane, {Pt(0, 0), Pt(100, 0), Pt(100, 100), Pt(0, 100), Pt(0, 0)}, kCmdParallel,
       {Pt(100, 50), Pt(120, 50)}, kEntPlane},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    Add(c.type, c.source);
    std::uint16_t previewType = 0;
    const std::vector<PointRecord> preview = PreviewComputation(c.command, c.entered, previewType);
    ASSERT_FALSE(preview.empty());
    EXPECT_EQ(previewType, c.resultType);

    // Previews while the mouse moves: the tables stay byte for byte.
    const snapshot::Tables before = snapshot::Take(doc);
    const std::vector<std::string> bytesBefore = snapshot::RecordBytes(doc);
    ASSERT_EQ(doc.PushCommandEntry(c.command, 0), 1);
    platform::RecordingDC dc;
    PointWorkBuffer work;
    for (int run = 0; run < 3; ++run) {
      for (std::size_t i = 0; i < c.entered.size(); ++i) work[static_cast<int>(i)] = c.entered[i];
      DrawParallelPreview(&dc, &view, c.command, work.data(), static_cast<int>(c.entered.size()),
                          c.command == kCmdParallelByDistance);
    }
    EXPECT_GT(dc.CountOf("Polyline"), 0);
    doc.PopCommandEntry();
    snapshot::ExpectSame(snapshot::Take(doc), before, c.name);
    EXPECT_EQ(snapshot::RecordBytes(doc), bytesBefore);

    // The command stores what the preview computed.
    ASSERT_EQ(Complete(c.command, c.entered), 1);
    ASSERT_EQ(doc.GetEntityCount(), 2);
    EXPECT_EQ(doc.GetEntityType(Last()), c.resultType);
    std::vector<PointRecord> expected(PointWorkBuffer::kCapacity);
    std::copy(preview.begin(), preview.end(), expected.begin());
    CHALVDoc scratch;
    scratch.ResetDocument();
    ASSERT_EQ(scratch.AddEntity(c.resultType, expected.data(), static_cast<std::int32_t>(preview.size()),
                                std::string(), 1),
              1);
    std::vector<PointRecord> want(PointWorkBuffer::kCapacity);
    std::int32_t wantCount = 0;
    scratch.GetEntityPoints(0, want.data(), wantCount);
    const std::vector<PointRecord> got = PointsOf(Last());
    ASSERT_EQ(static_cast<std::int32_t>(got.size()), wantCount);
    for (std::int32_t i = 0; i < wantCount; ++i) {
      EXPECT_EQ(got[i].x, want[i].x) << i;
      EXPECT_EQ(got[i].y, want[i].y) << i;
      EXPECT_EQ(got[i].z, want[i].z) << i;
    }
  }
}

// A copy that cannot be made, or that the store refuses, fails the command
// with nothing added.
TEST_F(ParallelsTest, FailuresLeaveTheTablesAsTheyWere) {
  struct Case {
    const char* name;
    std::uint16_t command;
    std::vector<PointRecord> entered;
    double distance;
    bool storeRefuses;
  };
  const Case cases[] = {
      {"nothing under the pick", kCmdParallel, {Pt(300, 300), Pt(310, 300)}, 16.0, false},
      {"a text is no source", kCmdParallel, {Pt(205, 100), Pt(205, 120)}, 16.0, false},
      {"circle by a distance beyond its radius", kCmdParallelByDistance, {Pt(50, 0), Pt(10, 0)}, 60.0, false},
      {"line the store refuses", kCmdParallel, {Pt(50, -100), Pt(50, -90)}, 16.0, true},
      {"circle the store refuses", kCmdParallelByDistance, {Pt(50, 0), Pt(70, 0)}, 16.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    boxes.boxes.clear();
    app().m_cmdOptions.offsetDistance = c.distance;
    Add(kEntCircleArc, {Pt(0, 0), Pt(50, 0), Pt(50, 0)});
    AddLine(0, -100, 100, -100);
    Add(kEntText2D, {Pt(200, 100), Pt(210, 100), Pt(210, 102), Pt(200, 102)}, "T");
    const snapshot::Tables before = snapshot::Take(doc);
    if (c.storeRefuses) doc.SetStoreStatusBits(1);
    EXPECT_EQ(Complete(c.command, c.entered), 0);
    EXPECT_EQ(FailureBoxes(), 1);
    snapshot::ExpectSame(snapshot::Take(doc), before, c.name);
  }
}

// ---- The offset curve worker -------------------------------------------------

// Records the outline pieces drawn.
class RecordingCanvas : public WidePolylineCanvas {
 public:
  void DrawPolyline(const PointRecord* points, int count) override { pieces.emplace_back(points, points + count); }
  std::vector<std::vector<PointRecord>> pieces;
};

class OffsetCurveTest : public ParallelsTest {
 protected:
  int Offset(PointRecord p0, PointRecord p1, int useDistance, std::vector<PointRecord>& out, std::uint16_t& type,
             int outlineOption = 0, WidePolylineCanvas* canvas = nullptr) {
    EXPECT_EQ(doc.PushCommandEntry(kCmdParallelByDistance, 0), 1);
    std::vector<PointRecord> work(PointWorkBuffer::kCapacity);
    work[0] = p0;
    work[1] = p1;
    std::int32_t count = 2;
    const int result =
        CHALVCmdSave(&doc).OffsetCurvePoints(canvas, &view, record, type, work.data(), count, useDistance, outlineOption);
    doc.PopCommandEntry();
    out.assign(work.begin(), work.begin() + (result ? count : 0));
    return result;
  }
  EntityRecord record{};
};

// Circles: grow or shrink by the distance, or pass through P1.
TEST_F(OffsetCurveTest, CirclesOffsetConcentrically) {
  app().m_cmdOptions.offsetDistance = 16.0;
  struct Case {
    const char* name;
    PointRecord p1;
    int useDistance;
    double radius;  // < 0: the offset fails
  };
  const Case cases[] = {
      {"distance, P1 outside", Pt(90, 0), 1, 66.0},
      {"distance, P1 inside", Pt(10, 0), 1, 34.0},
      {"through P1", Pt(0, 25), 0, 25.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    Add(kEntCircleArc, {Pt(0, 0), Pt(50, 0), Pt(50, 0)});
    std::vector<PointRecord> out;
    std::uint16_t type = 0;
    ASSERT_EQ(Offset(Pt(50, 0), c.p1, c.useDistance, out, type), 1);
    EXPECT_EQ(type, kEntCircleArc);
    ASSERT_GE(out.size(), 2u);
    EXPECT_NEAR(out[0].x, 0.0, kTol);
    EXPECT_NEAR(out[0].y, 0.0, kTol);
    EXPECT_NEAR(std::hypot(out[1].x, out[1].y), c.radius, kTol);
    EXPECT_EQ(doc.GetEntityCount(), 1);  // nothing added
  }
  // A radius smaller than the distance, P1 inside: no circle.
  doc.ResetDocument();
  Add(kEntCircleArc, {Pt(0, 0), Pt(10, 0), Pt(10, 0)});
  std::vector<PointRecord> out;
  std::uint16_t type = 0;
  EXPECT_EQ(Offset(Pt(10, 0), Pt(2, 0), 1, out, type), 0);
  EXPECT_EQ(doc.GetEntityCount(), 1);
}

// An ellipse keeps its centre and axes; both semi-axes change by the same
// amount.
TEST_F(OffsetCurveTest, EllipseSemiAxesChangeByTheDistance) {
  app().m_cmdOptions.offsetDistance = 5.0;
  // Centre, both arc ends on the first semi-axis end, two axis points and
  // the semi-axis ends (a = 40 along x, b = 20 along y).
  Add(kEntEllipse, {Pt(0, 0), Pt(40, 0), Pt(40, 0), Pt(-40, 0), Pt(0, -20), Pt(40, 0), Pt(0, 20)});
  std::vector<PointRecord> out;
  std::uint16_t type = 0;
  ASSERT_EQ(Offset(Pt(40, 0), Pt(60, 0), 1, out, type), 1);
  EXPECT_EQ(type, kEntEllipse);
  ASSERT_EQ(out.size(), 7u);
  EXPECT_NEAR(out[5].x, 45.0, kTol);
  EXPECT_NEAR(out[6].y, 25.0, kTol);
  EXPECT_NEAR(out[1].x, 45.0, kTol);
  EXPECT_NEAR(out[2].x, 45.0, kTol);
  // Shrinking below zero fails.
  app().m_cmdOptions.offsetDistance = 25.0;
  EXPECT_EQ(Offset(Pt(40, 0), Pt(10, 0), 1, out, type), 0);
}

// Polylines go to the outline builder, oriented so that P1 lies on their
// left: the outline stands on P1's side either way.
TEST_F(OffsetCurveTest, PolylineIsOrientedTowardsP1) {
  app().m_cmdOptions.offsetDistance = 16.0;
  struct Case {
    const char* name;
    PointRecord p1;
    double y;  // where the outline's side along the line lies
  };
  const Case cases[] = {{"P1 on the left", Pt(50, 5), 16.0}, {"P1 on the right (reversed)", Pt(50, -5), -16.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    AddLine(0, 0, 100, 0);
    RecordingCanvas canvas;
    std::vector<PointRecord> out;
    std::uint16_t type = 0;
    ASSERT_EQ(Offset(Pt(50, 0), c.p1, 1, out, type, 1, &canvas), 1);
    EXPECT_EQ(type, kEntVector);
    ASSERT_FALSE(canvas.pieces.empty());
    bool onSide = false;
    for (const auto& piece : canvas.pieces)
      for (const PointRecord& p : piece) {
        EXPECT_GE(p.y * c.y, -kTol) << p.x << "," << p.y;  // nothing on the far side
        if (std::fabs(p.y - c.y) < 1e-6) onSide = true;
      }
    EXPECT_TRUE(onSide);
    EXPECT_EQ(doc.GetEntityCount(), 1);  // drawn, not added
  }
}

// Without an outline option the outline is added: with the picked
// entity's line type, the current colour and layer; a plane's as a curve,
// an expanded kind's as a polyline.
TEST_F(OffsetCurveTest, AddedOutlineTakesTheSourcesLineTypeAndCurrentAttributes) {
  constexpr std::int32_t kColour = 0x020000FF;
  constexpr std::int16_t kLayer = 7;
  app().m_crCurrentColor = kColour;
  doc.m_nLayer = kLayer;
  struct Case {
    const char* name;
    unsigned type;
    std::vector<PointRecord> source;
    PointRecord p0, p1;
    unsigned storedType;
  };
  const Case cases[] = {
      {"line", kEntVector, {Pt(0, 0), Pt(100, 0)}, Pt(50, 0), Pt(50, 5), kEntVector},
      {"plane", kEntPlane, {Pt(0, 0), Pt(100, 0), Pt(100, 100), Pt(0, 100), Pt(0, 0)}, Pt(100, 50), Pt(110, 50),
       kEntCurve},
      {"Bezier expanded", kEntBezier, {Pt(0, 0), Pt(30, 60), Pt(70, 60), Pt(100, 0)}, Pt(0, 0), Pt(50, 30),
       kEntVector},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    doc.m_nLayer = kLayer;
    const std::int32_t source = Add(c.type, c.source);
    EntityRecord sourceRecord{};
    doc.GetEntityRecord(source, sourceRecord);
    std::vector<PointRecord> out;
    std::uint16_t type = 0;
    ASSERT_EQ(Offset(c.p0, c.p1, 1, out, type), 1);
    ASSERT_GT(doc.GetEntityCount(), 1);
    for (std::int32_t e = 1; e < doc.GetEntityCount(); ++e) {
      EntityRecord r{};
      doc.GetEntityRecord(e, r);
      EXPECT_EQ(r.entityType, c.storedType);
      EXPECT_EQ(r.lineType, sourceRecord.lineType);
      EXPECT_EQ(r.color, kColour);
      EXPECT_EQ(r.layer, kLayer);
    }
  }
}

}  // namespace
}  // namespace createtest
