// Fillet and chamfer run through the dispatch with picked points, as the
// user runs them: lines, arcs, a line and an arc, two edges of a plane and
// two segments of a polyline, with and without the leave-lines switch; the
// failures with their messages; Undo after each.

#include <gtest/gtest.h>

#include "tablesnapshot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/fillet.h"
#include "core/arcdefs.h"
#include "core/curves.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "document/dispatchfixture.h"
#include "document/undostore.h"
#include "platform/memory/memory.h"

namespace dispatchtest {
namespace {

constexpr std::uint16_t kChamfer = 10324;
constexpr std::uint16_t kFillet = 10325;
constexpr std::uint16_t kUndo = 57643;
constexpr std::size_t kChamferDepthSlot = 0;
constexpr std::size_t kFilletRadiusSlot = 1;
constexpr std::size_t kChamferSwitch = 0;
constexpr std::size_t kFilletSwitch = 1;
constexpr double kTolerance = 1e-6;
constexpr int kStepsPerHalfTurn = 18;
constexpr std::uint8_t kWorkMark = 0x80;

struct Vec {
  double x;
  double y;
};

double Dist(const PointRecord& p, Vec q) { return std::hypot(p.x - q.x, p.y - q.y); }
double Dist(const PointRecord& p, const PointRecord& q) { return std::hypot(p.x - q.x, p.y - q.y); }

class FilletTest : public DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    Options().filletSize[kChamferDepthSlot] = 10.0;
    Options().filletSize[kFilletRadiusSlot] = 10.0;
    Options().filletSwitch = {0, 0};
  }
  CommandOptionValues& Options() { return app().m_cmdOptions; }

  int Run(std::uint16_t id, std::initializer_list<PointRecord> picks) {
    Enter(id, picks);
    const int result = doc.DispatchCommand(id, 0);
    doc.PopCommandEntry();
    return result;
  }
  std::int32_t AddArc(Vec centre, double radius, double fromDegrees, double toDegrees) {
    const double a = fromDegrees * kHalfTurn / 180.0, b = toDegrees * kHalfTurn / 180.0;
    std::vector<PointRecord> p = {Pt(centre.x, centre.y), Pt(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)),
                                  Pt(centre.x + radius * std::cos(b), centre.y + radius * std::sin(b))};
    p.resize(PointWorkBuffer::kCapacity);
    int n = 3;
    EXPECT_EQ(DefineArcCenterBeginEnd(p.data(), n), 1);
    p.resize(static_cast<std::size_t>(n));
    return Add(kEntCircleArc, p);
  }
  // Every entity byte for byte (record without its places and history
  // marks, every stored point with the extents points, its text), sorted:
  // an undo re-adds entities at the end of the table.
  std::vector<std::string> Tables() const {
    return snapshot::RecordBytes(doc);
  }
  void ExpectNoWorkMark() const {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      EXPECT_EQ(doc.GetEntityFlags(e) & kWorkMark, 0) << "entity " << e;
  }
  // Undo gives the drawing back exactly and leaves no working state.
  void ExpectUndoRestores(const std::vector<std::string>& before, std::int32_t countBefore) {
    ASSERT_EQ(doc.DispatchCommand(kUndo, 0), 1);
    EXPECT_EQ(doc.GetEntityCount(), countBefore);
    EXPECT_EQ(Tables(), before);
    ExpectNoWorkMark();
  }
  std::string LastBox() const { return boxes.boxes.empty() ? std::string() : boxes.boxes.back().text; }

  // The sweep of an arc definition contains the direction of the point.
  static bool SweepHolds(const std::vector<PointRecord>& arc, const PointRecord& p) {
    const double s = VectorAngle(arc[1].x - arc[0].x, arc[1].y - arc[0].y, nullptr);
    const double e = VectorAngle(arc[2].x - arc[0].x, arc[2].y - arc[0].y, nullptr);
    const double a = VectorAngle(p.x - arc[0].x, p.y - arc[0].y, nullptr);
    const double sweep = SweepAngle(s, e, nullptr);
    return SweepAngle(s, a, nullptr) <= sweep + 1e-9;
  }
};

// ---- Two lines --------------------------------------------------------------------------------

// A right-angled corner, radius 10: the second line's remainder, a quarter
// arc tangent 10 from the corner and the first line's remainder replace
// the two lines, in that order.
TEST_F(FilletTest, FilletOfTwoLinesAtARightAngle) {
  AddLine(0, 0, 100, 0);
  AddLine(0, 0, 0, 100);
  doc.ClearUndoHistory();  // the drawing as opened: outside the history
    const auto before = Tables();
  ASSERT_EQ(Run(kFillet, {Pt(50, 1), Pt(1, 50)}), 1);
  ASSERT_EQ(doc.GetEntityCount(), 3);
  ASSERT_EQ(doc.GetEntityType(0), kEntVector);
  ASSERT_EQ(doc.GetEntityType(1), kEntCircleArc);
  ASSERT_EQ(doc.GetEntityType(2), kEntVector);
  const auto second = PointsOf(0);
  EXPECT_NEAR(Dist(second[0], Vec{0, 100}), 0.0, kTolerance);
  EXPECT_NEAR(Dist(second[1], Vec{0, 10}), 0.0, kTolerance);
  const auto arc = PointsOf(1);
  EXPECT_NEAR(Dist(arc[0], Vec{10, 10}), 0.0, kTolerance);
  EXPECT_NEAR(Dist(arc[1], Vec{0, 10}), 0.0, kTolerance);
  EXPECT_NEAR(Dist(arc[2], Vec{10, 0}), 0.0, kTolerance);
  EXPECT_TRUE(SweepHolds(arc, Pt(10 - 10 / std::sqrt(2.0), 10 - 10 / std::sqrt(2.0)))) << "the arc turns into the corner";
  const auto first = PointsOf(2);
  EXPECT_NEAR(Dist(first[0], Vec{10, 0}), 0.0, kTolerance);
  EXPECT_NEAR(Dist(first[1], Vec{100, 0}), 0.0, kTolerance);
  ExpectNoWorkMark();
  ExpectUndoRestores(before, 2);
}

// Whichever way the lines run and whichever is picked first, the corner
// is rounded and the far ends stay.
TEST_F(FilletTest, FilletOfTwoLinesTakesEitherDirectionAndOrder) {
  struct Case {
    const char* name;
    Vec a0, a1, b0, b1;
    PointRecord pick1, pick2;
  };
  const Case cases[] = {
      {"toward the corner", {100, 0}, {0, 0}, {0, 100}, {0, 0}, Pt(50, 1), Pt(1, 50)},
      {"picked in reverse", {0, 0}, {100, 0}, {0, 0}, {0, 100}, Pt(1, 50), Pt(50, 1)},
      {"lines short of the corner", {5, 0}, {100, 0}, {0, 5}, {0, 100}, Pt(50, 1), Pt(1, 50)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    AddLine(c.a0.x, c.a0.y, c.a1.x, c.a1.y);
    AddLine(c.b0.x, c.b0.y, c.b1.x, c.b1.y);
    doc.ClearUndoHistory();  // the drawing as opened: outside the history
    const auto before = Tables();
    ASSERT_EQ(Run(kFillet, {c.pick1, c.pick2}), 1);
    ASSERT_EQ(doc.GetEntityCount(), 3);
    std::vector<PointRecord> ends;
    for (std::int32_t e : {0, 2}) {
      ASSERT_EQ(doc.GetEntityType(e), kEntVector);
      for (const PointRecord& p : PointsOf(e)) ends.push_back(p);
    }
    const auto arc = PointsOf(1);
    EXPECT_NEAR(Dist(arc[0], Vec{10, 10}), 0.0, kTolerance);
    int atFarEnds = 0, atTangents = 0;
    for (const PointRecord& p : ends) {
      if (Dist(p, Vec{100, 0}) < kTolerance || Dist(p, Vec{0, 100}) < kTolerance) ++atFarEnds;
      if (Dist(p, Vec{10, 0}) < kTolerance || Dist(p, Vec{0, 10}) < kTolerance) ++atTangents;
    }
    EXPECT_EQ(atFarEnds, 2);
    EXPECT_EQ(atTangents, 2);
    ExpectUndoRestores(before, 2);
  }
}

// With the leave-lines switch the remainders, the arc and then the two
// cut-off pieces (tangent point to corner) are added: five new entities.
TEST_F(FilletTest, LeaveLinesKeepsTheCutOffPiecesLast) {
  struct Case {
    std::uint16_t command;
    std::size_t switchSlot;
  };
  for (const Case c : {Case{kFillet, kFilletSwitch}, Case{kChamfer, kChamferSwitch}}) {
    SCOPED_TRACE(c.command);
    doc.ResetDocument();
    Options().filletSwitch = {0, 0};
    Options().filletSwitch[c.switchSlot] = 1;
    AddLine(0, 0, 100, 0);
    AddLine(0, 0, 0, 100);
    doc.ClearUndoHistory();  // the drawing as opened: outside the history
    const auto before = Tables();
    ASSERT_EQ(Run(c.command, {Pt(50, 1), Pt(1, 50)}), 1);
    ASSERT_EQ(doc.GetEntityCount(), 5);
    EXPECT_EQ(doc.GetEntityType(1), c.command == kFillet ? kEntCircleArc : kEntVector);
    const auto cut1 = PointsOf(3);
    const auto cut2 = PointsOf(4);
    EXPECT_NEAR(Dist(cut1[0], Vec{10, 0}), 0.0, kTolerance);
    EXPECT_NEAR(Dist(cut1[1], Vec{0, 0}), 0.0, kTolerance);
    EXPECT_NEAR(Dist(cut2[0], Vec{0, 10}), 0.0, kTolerance);
    EXPECT_NEAR(Dist(cut2[1], Vec{0, 0}), 0.0, kTolerance);
    ExpectUndoRestores(before, 2);
  }
  // The other command's switch does not count.
  doc.ResetDocument();
  Options().filletSwitch = {1, 0};
  AddLine(0, 0, 100, 0);
  AddLine(0, 0, 0, 100);
  ASSERT_EQ(Run(kFillet, {Pt(50, 1), Pt(1, 50)}), 1);
  EXPECT_EQ(doc.GetEntityCount(), 3);
}

// Lines at 60 degrees, depth 10: the chamfer's ends lie 10 / tan(30°) from
// the corner, joined by a straight line.
TEST_F(FilletTest, ChamferOfLinesAt60Degrees) {
  const double along = 100.0;
  AddLine(0, 0, along, 0);
  AddLine(0, 0, along * std::cos(kHalfTurn / 3), along * std::sin(kHalfTurn / 3));
  doc.ClearUndoHistory();  // the drawing as opened: outside the history
    const auto before = Tables();
  ASSERT_EQ(Run(kChamfer, {Pt(60, 1), Pt(30, 30 * std::tan(kHalfTurn / 3))}), 1);
  ASSERT_EQ(doc.GetEntityCount(), 3);
  ASSERT_EQ(doc.GetEntityType(1), kEntVector);
  const auto chamfer = PointsOf(1);
  ASSERT_EQ(chamfer.size(), 2u);
  const double cut = 10.0 / std::tan(kHalfTurn / 6);
  EXPECT_NEAR(Dist(chamfer[0], Vec{0, 0}), cut, kTolerance);
  EXPECT_NEAR(Dist(chamfer[1], Vec{0, 0}), cut, kTolerance);
  EXPECT_NEAR(chamfer[1].y, 0.0, kTolerance) << "from the second line's cut to the first's";
  EXPECT_NEAR(Dist(PointsOf(2)[0], Vec{0, 0}), cut, kTolerance);
  ExpectUndoRestores(before, 2);
}

// Two segments of one polyline: only they are trimmed; the rest of the
// polyline stays as a separate line.
TEST_F(FilletTest, FilletBetweenSegmentsOfAPolylineSplitsIt) {
  Add(kEntVector, {Pt(0, 0), Pt(100, 0), Pt(100, 100), Pt(0, 100)});
  AddLine(500, 500, 600, 500);  // an entity after it keeps its points
  const auto kept = PointsOf(1);
  doc.ClearUndoHistory();  // the drawing as opened: outside the history
    const auto before = Tables();
  ASSERT_EQ(Run(kFillet, {Pt(50, 1), Pt(99, 50)}), 1);
  ASSERT_EQ(doc.GetEntityCount(), 5);
  const auto rest = PointsOf(0);
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_NEAR(Dist(rest[0], Vec{100, 100}), 0.0, kTolerance);
  EXPECT_NEAR(Dist(rest[1], Vec{0, 100}), 0.0, kTolerance);
  EXPECT_EQ(PointsOf(1)[0].x, kept[0].x);
  EXPECT_EQ(PointsOf(1)[1].x, kept[1].x);
  EXPECT_EQ(doc.GetEntityType(3), kEntCircleArc);
  EXPECT_NEAR(Dist(PointsOf(3)[0], Vec{90, 10}), 0.0, kTolerance);
  // The point ranges stay packed: each entity's points follow the last.
  std::int32_t next = 0;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    EXPECT_EQ(doc.GetEntityFirstPoint(e), next) << e;
    next += doc.GetEntityPointCount(e) + 2;
  }
  EXPECT_EQ(doc.GetPointCount(), next);
  ExpectUndoRestores(before, 2);
}

// ---- Arcs ---------------------------------------------------------------------------------

// Two crossing arcs, and an arc crossed by a line: the fillet of radius 5
// touches both (its centre 5 from each), the remainders end at its ends
// and still hold the picked parts.
TEST_F(FilletTest, FilletOfArcsAndOfALineWithAnArc) {
  const double radius = 5.0;
  Options().filletSize[kFilletRadiusSlot] = radius;
  const double s60 = 50 * std::sin(kHalfTurn / 3), c60 = 25.0;
  struct Case {
    const char* name;
    bool secondIsArc;
    PointRecord pick1, pick2;
  };
  const Case cases[] = {
      {"two arcs", true, Pt(c60, s60), Pt(80 - c60, s60)},
      {"a line and an arc", false, Pt(c60, s60), Pt(80, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    const std::int32_t first = AddArc({0, 0}, 50, 0, 90);
    if (c.secondIsArc)
      AddArc({80, 0}, 50, 90, 180);
    else
      AddLine(-20, 30, 100, 30);
    const auto firstArc = PointsOf(first);
    doc.ClearUndoHistory();  // the drawing as opened: outside the history
    const auto before = Tables();
    ASSERT_EQ(Run(kFillet, {c.pick1, c.pick2}), 1);
    ASSERT_EQ(doc.GetEntityCount(), 3);
    ASSERT_EQ(doc.GetEntityType(1), kEntCircleArc);
    const auto fillet = PointsOf(1);
    EXPECT_NEAR(Dist(fillet[0], fillet[1]), radius, kTolerance);
    const double fromFirst = Dist(fillet[0], Vec{0, 0});
    EXPECT_TRUE(std::fabs(fromFirst - 45) < kTolerance || std::fabs(fromFirst - 55) < kTolerance) << fromFirst;
    if (c.secondIsArc) {
      const double fromSecond = Dist(fillet[0], Vec{80, 0});
      EXPECT_TRUE(std::fabs(fromSecond - 45) < kTolerance || std::fabs(fromSecond - 55) < kTolerance) << fromSecond;
    } else {
      EXPECT_NEAR(std::fabs(fillet[0].y - 30), radius, kTolerance);
    }
    // The remainders: index 0 the second entity's, 2 the first arc's.
    const auto rest1 = PointsOf(2);
    ASSERT_EQ(doc.GetEntityType(2), kEntCircleArc);
    EXPECT_NEAR(Dist(rest1[0], firstArc[0]), 0.0, kTolerance) << "the first arc keeps its centre";
    EXPECT_TRUE(SweepHolds(rest1, c.pick1)) << "the picked part of the first arc stays";
    const auto rest2 = PointsOf(0);
    if (c.secondIsArc) {
      EXPECT_TRUE(SweepHolds(rest2, c.pick2));
    } else {
      EXPECT_TRUE(Dist(rest2[0], Vec{100, 30}) < kTolerance || Dist(rest2[1], Vec{100, 30}) < kTolerance);
    }
    // The fillet's ends are where the remainders end.
    int shared = 0;
    for (const PointRecord& f : {fillet[1], fillet[2]})
      for (const auto* rest : {&rest1, &rest2})
        for (std::size_t i = rest == &rest1 || c.secondIsArc ? 1 : 0; i <= 2 && i < rest->size(); ++i)
          if (Dist(f, (*rest)[i]) < kTolerance) ++shared;
    EXPECT_EQ(shared, 2);
    ExpectUndoRestores(before, 2);
  }
}

// An arc smaller than the fillet has no inner offset: the fillet touches
// it from outside.
TEST_F(FilletTest, ArcSmallerThanTheRadiusIsFilletedFromOutside) {
  AddArc({0, 0}, 5, 0, 180);
  AddLine(-20, 3, 20, 3);
  doc.ClearUndoHistory();
  const auto before = Tables();
  ASSERT_EQ(Run(kFillet, {Pt(0, 5), Pt(15, 3)}), 1);
  ASSERT_EQ(doc.GetEntityCount(), 3);
  const auto fillet = PointsOf(1);
  EXPECT_NEAR(Dist(fillet[0], Vec{0, 0}), 15.0, kTolerance);
  EXPECT_NEAR(std::fabs(fillet[0].y - 3), 10.0, kTolerance);
  ExpectUndoRestores(before, 2);
}

// With the leave-lines switch an arc keeps its part beyond the tangent
// point as an arc of its own.
TEST_F(FilletTest, LeaveLinesKeepsTheArcsCutOffPart) {
  Options().filletSize[kFilletRadiusSlot] = 5.0;
  Options().filletSwitch[kFilletSwitch] = 1;
  AddArc({0, 0}, 50, 0, 90);
  AddLine(-20, 30, 100, 30);
  doc.ClearUndoHistory();  // the drawing as opened: outside the history
    const auto before = Tables();
  ASSERT_EQ(Run(kFillet, {Pt(25, 50 * std::sin(kHalfTurn / 3)), Pt(80, 30)}), 1);
  std::int32_t arcs = 0;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
    if (doc.GetEntityType(e) == kEntCircleArc) ++arcs;
  EXPECT_EQ(arcs, 3) << "fillet, remainder and cut-off part";
  EXPECT_EQ(doc.GetEntityCount(), 5) << "and the line's remainder and cut-off piece";
  ExpectUndoRestores(before, 2);
}

// ---- A plane --------------------------------------------------------------------------------

// Two edges of a square plane: the plane is replaced by one whose outline
// holds the fillet as a polyline, 18 steps per half turn.
TEST_F(FilletTest, FilletOfTwoEdgesOfAPlane) {
  Add(kEntPlane, {Pt(0, 0), Pt(100, 0), Pt(100, 100), Pt(0, 100), Pt(0, 0)});
  doc.ClearUndoHistory();  // the drawing as opened: outside the history
    const auto before = Tables();
  ASSERT_EQ(Run(kFillet, {Pt(50, 1), Pt(1, 50)}), 1);
  ASSERT_EQ(doc.GetEntityCount(), 1);
  ASSERT_EQ(doc.GetEntityType(0), kEntPlane);
  const auto outline = PointsOf(0);
  int onFillet = 0;
  for (std::size_t i = 0; i + 1 < outline.size(); ++i) {  // the closing point once
    const PointRecord& p = outline[i];
    EXPECT_GT(Dist(p, Vec{0, 0}), 4.0) << "the corner is gone";
    if (std::fabs(Dist(p, Vec{10, 10}) - 10) < kTolerance && p.x <= 10 + kTolerance && p.y <= 10 + kTolerance)
      ++onFillet;
  }
  EXPECT_EQ(onFillet, kStepsPerHalfTurn / 2 + 1) << "a quarter turn in 9 steps";
  EXPECT_EQ(Dist(outline.front(), outline.back()), 0.0) << "closed";
  ExpectUndoRestores(before, 1);
}

// ---- Failures -------------------------------------------------------------------------------

// Every failure names its reason, leaves the drawing exactly as it was
// and no working entity or mark behind.
TEST_F(FilletTest, FailuresLeaveTheDrawingAsItWas) {
  struct Case {
    const char* name;
    std::uint16_t command;
    PointRecord pick1, pick2;
    const char* message;
  };
  const Case cases[] = {
      {"nothing at the first pick", kFillet, Pt(-500, -500), Pt(50, 1),
       "The selected entity must be either a line or a plane"},
      {"a text first", kFillet, Pt(300, 400), Pt(50, 1), "The selected entity must be either a line or a plane"},
      {"a plane first, a line second", kFillet, Pt(250, 201), Pt(50, 1),
       "The same plane must be selected for fillet operation"},
      {"a line first, a plane second", kChamfer, Pt(50, 1), Pt(250, 201),
       "The second entity must be a line"},
      {"a bent plane", kFillet, Pt(500, 201), Pt(401, 250), "The points of the entities are not on the same plane"},
      {"parallel lines", kFillet, Pt(50, 1), Pt(50, 99), "Can not find the intersection point of the two lines"},
  };
  AddLine(0, 0, 100, 0);
  AddLine(0, 100, 100, 100);
  Add(kEntText2D, {Pt(300, 400)}, "text");
  Add(kEntPlane, {Pt(200, 200), Pt(300, 200), Pt(300, 300), Pt(200, 300), Pt(200, 200)});
  Add(kEntPlane, {Pt(400, 200, 0), Pt(600, 200, 0), Pt(600, 300, 40), Pt(400, 300, 0), Pt(400, 200, 0)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ClearUndoHistory();  // the drawing as opened: outside the history
    const auto before = Tables();
    const std::int32_t count = doc.GetEntityCount();
    EXPECT_EQ(Run(c.command, {c.pick1, c.pick2}), 0);
    EXPECT_EQ(LastBox(), std::string(kCommandFailed) + "\n" + c.message);
    EXPECT_EQ(doc.GetEntityCount(), count);
    EXPECT_EQ(Tables(), before);
    ExpectNoWorkMark();
  }
}

// Fewer than two points: nothing happens and no reason is given.
TEST_F(FilletTest, OnePointFailsWithoutAMessage) {
  AddLine(0, 0, 100, 0);
  doc.ClearUndoHistory();  // the drawing as opened: outside the history
    const auto before = Tables();
  CHALVFillet fillet(&doc);
  std::vector<PointRecord> points(PointWorkBuffer::kCapacity);
  points[0] = Pt(50, 1);
  std::int32_t count = 1;
  app().m_nExtraMessageId = 0;
  EXPECT_EQ(fillet.FilletOrChamfer(kFillet, points.data(), count, 10.0, 0), 0);
  EXPECT_EQ(app().m_nExtraMessageId, 0);
  EXPECT_EQ(Tables(), before);
}

// The fillet's index comes back in the first int32 of the points, with
// whether its points run from the second entity's tangent point.
TEST_F(FilletTest, ReportsTheFilletEntityAndItsDirection) {
  AddLine(0, 0, 100, 0);
  AddLine(0, 0, 0, 100);
  CHALVFillet fillet(&doc);
  std::vector<PointRecord> points(PointWorkBuffer::kCapacity);
  points[0] = Pt(50, 1);
  points[1] = Pt(1, 50);
  std::int32_t count = 2;
  ASSERT_EQ(fillet.FilletOrChamfer(kFillet, points.data(), count, 10.0, 0), 1);
  std::int32_t made = -1;
  std::memcpy(&made, points.data(), sizeof made);
  ASSERT_EQ(made, 1) << "after the second line's remainder, the picked lines gone";
  EXPECT_EQ(count, 1) << "from (0, 10) on the second line to (10, 0) on the first";
  EXPECT_EQ(doc.GetEntityType(1), kEntCircleArc);
}

// Lines in a tilted plane of a 3-D drawing, handed over by index: the
// fillet is built in their plane and turned back into it.
TEST_F(FilletTest, FilletInATiltedPlane) {
  doc.m_n2DDrawing = 0;
  const double h = 100.0 / std::sqrt(2.0);
  Add(kEntVector, {Pt(0, 0, 0), Pt(100, 0, 0)});
  Add(kEntVector, {Pt(0, 0, 0), Pt(0, h, h)});
  CHALVFillet fillet(&doc);
  std::vector<PointRecord> points(PointWorkBuffer::kCapacity);
  const std::int32_t pair[2] = {0, 1};
  std::memcpy(points.data(), pair, sizeof pair);
  std::int32_t count = 0;
  ASSERT_EQ(fillet.FilletOrChamfer(kFillet, points.data(), count, 10.0, CHALVFillet::kByEntityIndex), 1);
  ASSERT_EQ(doc.GetEntityCount(), 3);
  ASSERT_EQ(doc.GetEntityType(1), kEntCircleArc);
  const auto arc = PointsOf(1);
  const double u = 10.0 / std::sqrt(2.0);
  auto near = [](const PointRecord& p, double x, double y, double z) {
    return std::fabs(p.x - x) < kTolerance && std::fabs(p.y - y) < kTolerance && std::fabs(p.z - z) < kTolerance;
  };
  EXPECT_TRUE(near(arc[0], 10, u, u)) << arc[0].x << " " << arc[0].y << " " << arc[0].z;
  EXPECT_TRUE(near(arc[1], 10, 0, 0) || near(arc[2], 10, 0, 0));
  EXPECT_TRUE(near(arc[1], 0, u, u) || near(arc[2], 0, u, u));
  const auto first = PointsOf(2);
  EXPECT_TRUE(near(first[0], 10, 0, 0));
  const auto second = PointsOf(0);
  EXPECT_TRUE(near(second[0], 0, h, h));
  EXPECT_TRUE(near(second[1], 0, u, u));
}

// Arcs and lines in a tilted plane give the fillet of the same figure in
// the XY plane, tilted: the plane z = y, reached by (x, y, 0) ->
// (x, y / sqrt 2, y / sqrt 2).
TEST_F(FilletTest, ArcsInATiltedPlaneGiveTheTiltedFigure) {
  const double s = 1.0 / std::sqrt(2.0);
  auto tilt = [s](const PointRecord& p) { return Pt(p.x, p.y * s, p.y * s); };
  struct Case {
    const char* name;
    bool secondIsArc;
  };
  for (const Case c : {Case{"a line and an arc", false}, Case{"two arcs", true}}) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<PointRecord>> flat;
    for (const bool tilted : {false, true}) {
      doc.ResetDocument();
      doc.m_n2DDrawing = 0;
      auto place = [&](std::vector<PointRecord> p) {
        if (tilted)
          for (PointRecord& q : p) q = tilt(q);
        return p;
      };
      // The arcs by centre, start and a point toward the end.
      auto arc = [&](Vec centre, Vec start, Vec end) {
        std::vector<PointRecord> p = place({Pt(centre.x, centre.y), Pt(start.x, start.y), Pt(end.x, end.y)});
        p.resize(PointWorkBuffer::kCapacity);
        int n = 3;
        EXPECT_EQ(DefineArcCenterBeginEnd(p.data(), n), 1);
        p.resize(static_cast<std::size_t>(n));
        Add(kEntCircleArc, p);
      };
      arc({0, 0}, {50, 0}, {0, 50});
      if (c.secondIsArc)
        arc({80, 0}, {80, 50}, {30, 0});
      else
        Add(kEntVector, place({Pt(-20, 30), Pt(100, 30)}));
      CHALVFillet fillet(&doc);
      std::vector<PointRecord> points(PointWorkBuffer::kCapacity);
      const std::int32_t pair[2] = {0, 1};
      std::memcpy(points.data(), pair, sizeof pair);
      std::int32_t count = 0;
      ASSERT_EQ(fillet.FilletOrChamfer(kFillet, points.data(), count, 5.0, CHALVFillet::kByEntityIndex), 1);
      ASSERT_EQ(doc.GetEntityCount(), 3);
      for (std::int32_t e = 0; e < 3; ++e) {
        const auto got = PointsOf(e);
        if (!tilted) {
          flat.push_back(got);
          continue;
        }
        const auto& want = flat[static_cast<std::size_t>(e)];
        ASSERT_EQ(doc.GetEntityType(e), e == 1 || c.secondIsArc || e == 2 ? kEntCircleArc : kEntVector) << e;
        // Centre, start and end of each piece (an arc's plane point may sit
        // elsewhere on its plane).
        for (std::size_t i = 0; i < std::min<std::size_t>(3, want.size()); ++i) {
          const PointRecord w = tilt(want[i]);
          EXPECT_NEAR(got[i].x, w.x, 1e-6) << e << " " << i;
          EXPECT_NEAR(got[i].y, w.y, 1e-6) << e << " " << i;
          EXPECT_NEAR(got[i].z, w.z, 1e-6) << e << " " << i;
        }
      }
    }
  }
}

// The added entities take the attributes of the entity picked first.
TEST_F(FilletTest, NewEntitiesTakeTheFirstPickedEntitysAttributes) {
  constexpr std::int32_t kColor = 0x02112233;
  constexpr std::uint16_t kMaterial = 3;
  AddLine(0, 0, 100, 0);
  AddLine(0, 0, 0, 100);
  doc.SetEntityColor(1, kColor);
  doc.SetEntityMaterial(1, kMaterial);
  ASSERT_EQ(Run(kFillet, {Pt(1, 50), Pt(50, 1)}), 1);
  ASSERT_EQ(doc.GetEntityCount(), 3);
  for (std::int32_t e = 0; e < 3; ++e) {
    EXPECT_EQ(doc.GetEntityColor(e), kColor) << e;
    EXPECT_EQ(doc.GetEntityMaterial(e), kMaterial) << e;
  }
}

// Picks measure the given candidates (the undo step's entities); when none
// of them is hit they measure the whole drawing.
TEST_F(FilletTest, PicksFallBackToTheWholeDrawing) {
  AddLine(0, 0, 100, 0);
  AddLine(0, 0, 0, 100);
  const std::int32_t far = AddLine(900, 900, 1000, 900);
  CHALVFillet fillet(&doc);
  fillet.SetPickCandidates({far});
  std::vector<PointRecord> points(PointWorkBuffer::kCapacity);
  points[0] = Pt(50, 1);
  points[1] = Pt(1, 50);
  std::int32_t count = 2;
  ASSERT_EQ(fillet.FilletOrChamfer(kFillet, points.data(), count, 10.0, 0), 1);
  ASSERT_EQ(doc.GetEntityCount(), 4);
  EXPECT_EQ(PointsOf(0)[0].x, 900.0) << "the far line stays";
  EXPECT_EQ(doc.GetEntityType(2), kEntCircleArc);
}

}  // namespace
}  // namespace dispatchtest

namespace dispatchtest {
namespace {

// Each allocation of a fillet run failing in turn (the table's next block
// among them: the drawing fills its first block but for the room the
// offsets take): the run either completes, or fails with "Command failed!"
// and the drawing exactly as it was, the picked entities still there and
// no working mark left.
TEST_F(FilletTest, EveryAllocationFailingInTurnCompletesOrChangesNothing) {
  Options().filletSize[kFilletRadiusSlot] = 5.0;
  Options().filletSwitch[kFilletSwitch] = 1;
  const std::int32_t entities = EntityTable::kPerBlock - 4;
  const double s60 = 50 * std::sin(kHalfTurn / 3);
  struct Case {
    const char* name;
    bool arcs;
    PointRecord pick1, pick2;
    std::int32_t made;  // entities the run adds beyond the picked ones it removes
  };
  const Case cases[] = {
      {"two arcs", true, Pt(25, s60), Pt(55, s60), 3},
      {"two segments of a polyline", false, Pt(50, 1), Pt(99, 50), 5},
  };
  for (const Case& c : cases) {
    bool blockRefused = false;
    for (int k = 0;; ++k) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(k));
      doc.ResetDocument();
      for (std::int32_t i = 0; doc.GetEntityCount() < entities - 2; ++i) AddLine(5000 + i, 5000, 5000 + i, 5001);
      if (c.arcs) {
        AddArc({0, 0}, 50, 0, 90);
        AddArc({80, 0}, 50, 90, 180);
      } else {
        Add(kEntVector, {Pt(0, 0), Pt(100, 0), Pt(100, 100), Pt(0, 100)});
        AddLine(500, 500, 600, 500);
      }
      doc.ClearUndoHistory();
      const auto before = Tables();
      boxes.boxes.clear();
      Enter(kFillet, {c.pick1, c.pick2});
      int result = 0;
      int refused = 0;
      {
        platform::ScopedAllocFailure fail(k, 2);  // an allocation and its retry
        result = doc.DispatchCommand(kFillet, 0);
        refused = fail.failures();
      }
      doc.PopCommandEntry();
      ExpectNoWorkMark();
      if (result == 1) {
        EXPECT_EQ(doc.GetEntityCount(), entities + c.made);
      } else {
        EXPECT_EQ(LastBox().rfind(kCommandFailed, 0), 0u);
        EXPECT_EQ(doc.GetEntityCount(), entities);
        EXPECT_EQ(Tables(), before);
        if ((doc.GetStoreStatus() & kStoreOutOfMemory) != 0) blockRefused = true;
      }
      if (refused == 0) break;  // the run made fewer allocations than k
    }
    EXPECT_TRUE(blockRefused) << c.name << ": one run met the table's next block";
  }
}

}  // namespace
}  // namespace dispatchtest
