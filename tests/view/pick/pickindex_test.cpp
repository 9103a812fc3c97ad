// The pick index picks exactly what the walk over every entity picks: the
// same entity, segment, part and point, ties and filters included, and it
// follows the drawing through appends, edits, deletions and view changes.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "support/appfixture.h"
#include "view/halvview.h"
#include "view/pick.h"
#include "view/pick/pickindex.h"

namespace {

PointRecord P(double x, double y, double z = 0.0) {
  PointRecord p{};
  p.x = x;
  p.y = y;
  p.z = z;
  return p;
}

constexpr std::uint8_t kHiddenLayer = 7;
constexpr std::int32_t kFieldLines = 3000;
constexpr double kAperture = 20.0;

struct Picked {
  int result = 0;
  std::int32_t entity = -2;
  std::int32_t index = -2;
  std::int32_t part = -2;
  PointRecord point[3]{};
};

void ExpectSame(const Picked& walked, const Picked& indexed) {
  EXPECT_EQ(indexed.result, walked.result);
  EXPECT_EQ(indexed.entity, walked.entity);
  EXPECT_EQ(indexed.index, walked.index);
  EXPECT_EQ(indexed.part, walked.part);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(indexed.point[i].x, walked.point[i].x) << i;
    EXPECT_EQ(indexed.point[i].y, walked.point[i].y) << i;
    EXPECT_EQ(indexed.point[i].z, walked.point[i].z) << i;
  }
}

class PickIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    app.app.m_n2DSelect = 1;
    view.SetClientSize(640, 480);
    view.InitialiseViewParameters();
    BuildDrawing();
  }

  void Add(unsigned type, std::vector<PointRecord> pts, const std::string& text = {}) {
    const auto count = static_cast<std::int32_t>(pts.size());
    pts.resize(PointWorkBuffer::kCapacity);
    ASSERT_EQ(doc.AddEntity(type, pts.data(), count, text, 0), 1);
  }

  // Entities of every kind the pick measures, two identical lines (a tie),
  // crossing and overlapping ones, and a field of short lines around them.
  void BuildDrawing() {
    Add(kEntVector, {P(0, 0), P(100, 0)});                           // 0
    Add(kEntVector, {P(0, 0), P(100, 0)});                           // 1: the same line
    Add(kEntVector, {P(0, 50), P(100, 50), P(100, 100)});            // 2
    Add(kEntVector, {P(50, -50), P(50, 150)});                       // 3: crosses 0, 1 and 2
    Add(kEntCircleArc, {P(300, 0), P(350, 0)});                      // 4
    Add(kEntCircleArc, {P(300, 0), P(340, 0), P(300, 40), P(0, 0, 1)});  // 5: an arc inside 4
    Add(kEntCurve, {P(0, 200), P(50, 250), P(100, 200), P(150, 250)});   // 6
    Add(kEntPlane, {P(-200, -200), P(-100, -200), P(-100, -100), P(-200, -100), P(-200, -200)});  // 7
    Add(kEntHatch, {P(200, 200), P(300, 200), P(300, 300), P(200, 300), P(200, 200), P(250, 250)});  // 8
    std::vector<PointRecord> none(PointWorkBuffer::kCapacity);
    ASSERT_EQ(doc.AddEntity(kEntGridHeader, none.data(), 2, {}, 0), 1);    // 9
    Add(kEntGridRow, {P(-300, 100), P(-280, 100), P(-260, 100)});          // 10
    Add(kEntGridRow, {P(-300, 120), P(-280, 120), P(-260, 120)});          // 11
    Add(kEntBitmap, {P(-300, -300), P(-250, -260)}, "photo.bmp");          // 12
    Add(kEntVector, {P(20, 20), P(80, 20)});                               // 13: on the hidden layer
    MoveToLayer(13, kHiddenLayer);
    Add(kEntVector, {P(-400, -400), P(400, 400)});                         // 14: long, across everything
    unsigned seed = 4711;
    auto next = [&seed](double range) {
      seed = seed * 1103515245u + 12345u;
      return (static_cast<double>((seed >> 8) & 0xFFFF) / 65535.0 - 0.5) * range;
    };
    for (std::int32_t i = 0; i < kFieldLines; ++i) {
      const double x = next(1200), y = next(900);
      Add(kEntVector, {P(x, y), P(x + next(30), y + next(30))});
    }
    doc.SetLayerStatus(kHiddenLayer, kLayerStatusAfterReset & ~kLayerVisible);
    // A few of them selected, for the selected-only filter.
    for (std::int32_t k = 0; k < doc.GetEntityCount(); k += 7) doc.OrEntityFlags(k, kMarkSelected);
  }

  void MoveToLayer(std::int32_t entity, std::uint8_t layer) {
    EntityRecord r;
    doc.GetEntityRecord(entity, r);
    r.layer = layer;
    ASSERT_EQ(doc.PutEntityRecord(entity, r), 1);
  }

  Picked Pick(PickWalk walk, PointRecord probe, std::int32_t flags, double tolerance = 0.0,
              const char* letters = nullptr) {
    Picked r;
    r.point[0] = r.point[1] = r.point[2] = probe;
    r.result = PickEntityBy({view, r.point, &r.entity, &r.index, &r.part, flags, tolerance, letters, -1}, walk);
    doc.ClearPickList();
    return r;
  }

  // The pick of every probe under every flag set, both ways.
  void ExpectSamePicks(const std::vector<PointRecord>& probes) {
    static const char kLines[] = {static_cast<char>(kEntVector), 0};
    struct Flags {
      const char* name;
      std::int32_t flags;
      double tolerance;
      const char* letters;
    };
    const Flags sets[] = {
        {"nearest of all", 0, 0.0, nullptr},
        {"lines, curves and circles with ends", kPickVectors | kPickCurves | kPickCircles | kPickWithEnds, 0.0, nullptr},
        {"within the aperture", 0, kAperture, nullptr},
        {"selected only", kPickSelectedOnly, 0.0, nullptr},
        {"editable, spans", kPickEditableOnly | kPickSpans, kAperture, nullptr},
        {"type letters", kPickTypeLetters, 0.0, kLines},
        {"grid cells and planes", kPickPlanes | kPickGridCells | kPickWithEnds, 0.0, nullptr},
        {"no vertex phase", kPickNoVertexPhase, 0.0, nullptr},
    };
    for (const Flags& f : sets) {
      for (const PointRecord& probe : probes) {
        SCOPED_TRACE(::testing::Message() << f.name << " at " << probe.x << ", " << probe.y);
        ExpectSame(Pick(PickWalk::kEveryEntity, probe, f.flags, f.tolerance, f.letters),
                   Pick(PickWalk::kIndexed, probe, f.flags, f.tolerance, f.letters));
      }
    }
  }

  // Probes on vertices (the vertex phase), on and between entities, on the
  // tie, on the hidden line, and far outside the drawing.
  std::vector<PointRecord> Probes() const {
    std::vector<PointRecord> probes = {P(0, 0),     P(100, 0),   P(50, 0),    P(25, 1),     P(50, 25),  P(100, 75),
                                       P(300, 0),   P(350, 0),   P(320, 30),  P(75, 225),   P(-150, -150),
                                       P(250, 250), P(260, 240), P(-280, 110), P(-270, -280), P(50, 20),
                                       P(10, 10),   P(5000, 5000), P(-3000, 20), P(0, -2000)};
    unsigned seed = 99;
    auto next = [&seed](double range) {
      seed = seed * 1103515245u + 12345u;
      return (static_cast<double>((seed >> 8) & 0xFFFF) / 65535.0 - 0.5) * range;
    };
    for (int i = 0; i < 40; ++i) probes.push_back(P(next(1400), next(1000)));
    // Exactly on a field line's start: its vertex, as the view projects it.
    EntityRecord r;
    doc.GetEntityRecord(500, r);
    PointRecord start;
    doc.GetEntityPoint(500, 0, start);
    probes.push_back(start);
    return probes;
  }

  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
};

TEST_F(PickIndexTest, PicksWhatTheWalkPicks) { ExpectSamePicks(Probes()); }

TEST_F(PickIndexTest, TheTieGoesToTheFirstEntityAndTheHiddenLayerIsPassedOver) {
  const Picked tie = Pick(PickWalk::kIndexed, P(25, 1), kPickNoVertexPhase);
  EXPECT_EQ(tie.result, 1);
  EXPECT_EQ(tie.entity, 0) << "two lines at the same distance: the first";
  const Picked hidden = Pick(PickWalk::kIndexed, P(30, 20.5), 0);
  EXPECT_EQ(hidden.result, 1);
  EXPECT_NE(hidden.entity, 13) << "its layer is hidden";
}

// What changes the drawing after an index was made is picked as it is now.
TEST_F(PickIndexTest, FollowsAppendsEditsDeletionsAndTheView) {
  const PointRecord probe = P(620, 10);
  ExpectSame(Pick(PickWalk::kEveryEntity, probe, 0), Pick(PickWalk::kIndexed, probe, 0));

  // An appended line right at the probe.
  Add(kEntVector, {P(610, 10), P(630, 10)});
  const std::int32_t appended = doc.GetEntityCount() - 1;
  Picked now = Pick(PickWalk::kIndexed, probe, 0);
  EXPECT_EQ(now.entity, appended);
  ExpectSame(Pick(PickWalk::kEveryEntity, probe, 0), now);

  // Moved away in place: its points written over.
  PointRecord moved[2] = {P(-610, -500), P(-630, -500)};
  ASSERT_EQ(doc.PutPoints(moved, 2, doc.GetEntityFirstPoint(appended), 0), 1);
  ASSERT_EQ(doc.UpdateEntityExtents(appended, 1), 1);
  now = Pick(PickWalk::kIndexed, probe, 0);
  EXPECT_NE(now.entity, appended);
  ExpectSame(Pick(PickWalk::kEveryEntity, probe, 0), now);
  ExpectSame(Pick(PickWalk::kEveryEntity, P(-620, -500), 0), Pick(PickWalk::kIndexed, P(-620, -500), 0));

  // The first entities deleted: every later index moves down.
  doc.SetEntityFlags(0, kMarkWork);
  doc.SetEntityFlags(1, kMarkWork);
  doc.DeleteMarkedEntities(kMarkWork, 0);
  ExpectSamePicks({P(50, 1), P(-620, -500), P(300, 0), P(620, 10)});

  // A pan and another window size project everything elsewhere.
  view.currentView.panOffset[0] += 37.5;
  ExpectSamePicks({P(50, 1), P(320, 30), P(100, 100)});
  view.SetClientSize(800, 300);
  view.InitialiseViewParameters();
  ExpectSamePicks({P(50, 1), P(320, 30), P(100, 100)});
}

// The index keeps its rectangles in single precision: far from the view's
// origin, where single precision steps by a hundredth of a pixel, a probe
// exactly on a vertex still finds its entity, and an entity beyond single
// precision's range is picked as the walk picks it.
TEST_F(PickIndexTest, VerticesFarOutAndCoordinatesPastSinglePrecisionPickAsTheWalk) {
  constexpr double kFarPan = 123456.789;
  constexpr double kPastSingle = 1e200;
  std::vector<PointRecord> probes;
  for (int i = 0; i < 12; ++i) {
    const PointRecord a = P(i * 10.0 + 1.0 / 3.0, 400.0 + i / 7.0), b = P(i * 10.0 + 5.0 / 7.0, 410.0 + i / 3.0);
    Add(kEntVector, {a, b});
    probes.push_back(a);
    probes.push_back(b);
  }
  Add(kEntVector, {P(kPastSingle, 0), P(kPastSingle, 1)});
  const std::int32_t beyond = doc.GetEntityCount() - 1;
  probes.push_back(P(kPastSingle, 0.5));
  ExpectSamePicks(probes);
  view.currentView.panOffset[0] += kFarPan;
  view.currentView.panOffset[1] -= kFarPan;
  ExpectSamePicks(probes);
  EXPECT_EQ(Pick(PickWalk::kIndexed, P(kPastSingle, 0.5), 0).entity, beyond);
}

// A field of circles, arcs and ellipses, tilted out of the plan plane, in a
// turned parallel view: the index takes each curve's kept extents box
// instead of expanding it, and picks as the walk over every entity does;
// so it does after a curve moved.
TEST_F(PickIndexTest, CurvesTakenInByTheirKeptBoxesInATurnedViewPickAsTheWalk) {
  constexpr int kCurves = 600;
  constexpr double kDegree = 3.14159265358979323846 / 180.0;
  const std::int32_t firstCurve = doc.GetEntityCount();
  for (int i = 0; i < kCurves; ++i) {
    const double x = (i % 30) * 40.0 - 600.0, y = (i / 30) * 40.0 - 400.0, z = (i % 7) * 3.0;
    switch (i % 3) {
      case 0: Add(kEntCircleArc, {P(x, y, z), P(x + 12, y, z + 4)}); break;
      case 1: Add(kEntCircleArc, {P(x, y, z), P(x + 15, y + 2, z), P(x - 3, y + 14, z + 5)}); break;
      default: Add(kEntEllipse, {P(x, y, z), P(x + 16, y + 3, z), P(x, y + 6, z + 2)}); break;
    }
  }
  doc.m_n2DDrawing = 0;
  view.InitialiseViewParameters();
  view.currentView.viewXAngle = 30.0 * kDegree;
  view.currentView.viewYAngle = -35.0 * kDegree;
  view.ComputeViewVectors();
  view.currentView.viewZoom *= 0.5;
  view.currentView.viewProj = 1;
  view.BuildViewTransform();

  const std::uint64_t found = doc.CurveExtents().FoundCount();
  ASSERT_NE(PickIndex::For(view), nullptr);
  EXPECT_GE(doc.CurveExtents().FoundCount(), found + kCurves) << "the curves were expanded again";
  std::vector<PointRecord> probes;
  for (int i = 0; i < kCurves; i += 37) {
    const double x = (i % 30) * 40.0 - 600.0, y = (i / 30) * 40.0 - 400.0, z = (i % 7) * 3.0;
    probes.push_back(P(x + 12, y, z));
    probes.push_back(P(x + 3.5, y - 2.0, z));
  }
  ExpectSamePicks(probes);

  // One circle moved away from everything: picked where it is now.
  const PointRecord moved[2] = {P(3000, 3000, 0), P(3030, 3000, 0)};
  ASSERT_EQ(doc.PutPoints(moved, 2, doc.GetEntityFirstPoint(firstCurve), 0), 1);
  ASSERT_EQ(doc.UpdateEntityExtents(firstCurve, 1), 1);
  probes.push_back(P(3030, 3000, 0));
  ExpectSamePicks(probes);
  EXPECT_EQ(Pick(PickWalk::kIndexed, P(3030, 3000, 0), 0).entity, firstCurve);
}

// A large drawing gets its index from its first pick, not ahead of it; once
// it has one, an edit's new index is laid out ahead of the next pick. A
// small drawing is left to the walk, and the last view to close lets the
// drawing's index go.
TEST_F(PickIndexTest, AnIndexComesWithTheFirstPickAndIsLaidOutAgainAfterAnEdit) {
  EXPECT_FALSE(PickIndex::IsReady(view));
  EXPECT_FALSE(PreparePickIndex(view)) << "nothing to lay out";
  EXPECT_FALSE(PickIndex::IsReady(view)) << "fewer entities than the index is made for";
  while (doc.GetEntityCount() < PickIndex::kIndexFrom) Add(kEntVector, {P(0, 900), P(10, 900)});
  EXPECT_FALSE(PreparePickIndex(view)) << "no pick has asked for an index yet";
  EXPECT_FALSE(PickIndex::MadeFor(doc));
  EXPECT_EQ(Pick(PickWalk::kAuto, P(5, 900), 0).result, 1);
  EXPECT_TRUE(PickIndex::IsReady(view)) << "the pick made it";
  ASSERT_EQ(doc.SetEntityType(0, kEntVector), 1);
  EXPECT_FALSE(PickIndex::IsReady(view)) << "an edit outdates it";
  while (PreparePickIndex(view)) {
  }
  EXPECT_TRUE(PickIndex::IsReady(view));
  ExpectSamePicks({P(5, 900), P(25, 1)});
  {
    CHALVView second{&doc};
  }
  EXPECT_FALSE(PickIndex::MadeFor(doc)) << "the drawing's last view closed";
}

// Laid out in slices between input events: ready only after the last one,
// and then picking as the walk over every entity does; a pick in between
// completes it at once.
TEST_F(PickIndexTest, AnIndexLaidOutInSlicesIsReadyAfterTheLastAndPicksAsTheWalk) {
  while (doc.GetEntityCount() < PickIndex::kIndexFrom) Add(kEntVector, {P(0, 900), P(10, 900)});
  constexpr std::int32_t kSlice = 1000;
  const std::int32_t slices = (doc.GetEntityCount() + kSlice - 1) / kSlice;
  for (std::int32_t i = 1; i < slices; ++i) {
    EXPECT_FALSE(PickIndex::Prepare(view, kSlice)) << "slice " << i;
    EXPECT_FALSE(PickIndex::IsReady(view));
  }
  EXPECT_TRUE(PickIndex::Prepare(view, kSlice));
  EXPECT_TRUE(PickIndex::IsReady(view));
  ExpectSamePicks({P(5, 900), P(25, 1), P(300, 0)});

  // Outdated by an edit, one slice laid out, then a pick.
  ASSERT_EQ(doc.SetEntityType(0, kEntVector), 1);
  EXPECT_FALSE(PickIndex::Prepare(view, kSlice));
  ExpectSamePicks({P(5, 900), P(25, 1), P(300, 0)});
  EXPECT_TRUE(PickIndex::IsReady(view));
}

}  // namespace
