// Selection Duplicate, the copies placed by handle points and Selection
// Mirror, run as the user runs them (the completion, or the dispatch when
// the sources go): where the copies land, what they take from their
// sources, their groups and solids, texts and arcs under a mirror, the
// sources removed, failures that change nothing, and Undo.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "commands/edit/tablesnapshot.h"
#include "core/curves.h"
#include "core/pointbuffer.h"
#include "core/vecmath.h"
#include "document/completionbuilders.h"
#include "document/dispatchfixture.h"
#include "document/undostore.h"

namespace dispatchtest {
namespace {

constexpr std::uint16_t kDuplicate = 10167;
constexpr std::uint16_t kCopyByHandles = 10168;
constexpr std::uint16_t kMirror = 10194;
constexpr std::uint16_t kCopyToLocation = 10341;
constexpr std::uint16_t kUndo = 57643;
constexpr int kAboutX = 0;
constexpr int kAboutY = 1;
constexpr int kAboutZ = 2;
constexpr int kPerpendicularPlane = 3;
constexpr int kCustom = 4;
constexpr int kTextArcReversed = 100;
constexpr int kStepsPerPi = 18;
constexpr double kTolerance = 1e-9;

class DuplicateTest : public DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    RegisterSelectionCopyCompletion();
    app().m_inputSettings.mirrorAxis = kAboutX;
    app().m_bMirrorMakeCopy = true;
    app().m_nMirrorText = 0;
  }
  void TearDown() override {
    for (std::uint16_t id : {kDuplicate, kCopyByHandles, kMirror, kCopyToLocation}) SetCompletionBuilder(id, nullptr);
    DispatchFixture::TearDown();
  }

  void SelectAll() {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) doc.OrEntityFlags(e, kMarkSelected);
    doc.RebuildSelectionList();
  }
  void SetHandles(std::vector<PointRecord> handles) {
    doc.SetHandlePoints(handles.data(), static_cast<std::int32_t>(handles.size()));
  }
  // The entities as a drawing just opened holds them.
  void OutsideHistory() {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) SetUndoMark(doc, e, -1);
    doc.m_nUndoSteps = 0;
  }
  // The command with its points, completed as the engine completes a
  // drawing command.
  int Complete(std::uint16_t id, std::initializer_list<PointRecord> points) {
    Enter(id, points);
    return doc.CompleteDrawingCommand(id);
  }
  int Dispatch(std::uint16_t id, std::initializer_list<PointRecord> points) {
    Enter(id, points);
    return doc.DispatchCommand(id, 0);
  }
  std::vector<PointRecord> Expanded(std::int32_t e) const {
    std::vector<PointRecord> pts = PointsOf(e);
    int n = static_cast<int>(pts.size());
    pts.resize(kCurveBufferPoints);
    ExpandArc(pts.data(), n, kStepsPerPi);
    pts.resize(static_cast<std::size_t>(n));
    return pts;
  }
};


// ---- Duplicate and the handle copies --------------------------------------------------------

// Each copying command adds one copy per selected entity where the user
// put it; the sources stay where and as they were, still selected, and the
// copies are not selected.
TEST_F(DuplicateTest, CopiesLandWhereThePointsPutThem) {
  struct Case {
    const char* name;
    std::uint16_t id;
    std::vector<PointRecord> handles;
    std::vector<PointRecord> entered;
    PointRecord wantStart, wantEnd;
  };
  const Case cases[] = {
      {"duplicate: offset by point 2 - point 1", kDuplicate, {Pt(0, 0)}, {Pt(1, 1), Pt(6, 8)}, Pt(5, 7), Pt(15, 7)},
      {"duplicate with one point: from the first handle", kDuplicate, {Pt(10, 0)}, {Pt(40, 40)}, Pt(30, 40),
       Pt(40, 40)},
      {"by handles, one point", kCopyByHandles, {Pt(10, 0), Pt(20, 0)}, {Pt(40, 40)}, Pt(30, 40), Pt(40, 40)},
      {"by handles, two points: scaled by 2, turned a quarter", kCopyByHandles, {Pt(0, 0), Pt(10, 0)},
       {Pt(100, 100), Pt(100, 120)}, Pt(100, 100), Pt(100, 120)},
      {"to a new location, one point", kCopyToLocation, {Pt(0, 0)}, {Pt(-5, 3)}, Pt(-5, 3), Pt(5, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    const std::int32_t line = AddLine(0, 0, 10, 0);
    doc.SetEntityColor(line, 0x02123456);
    doc.SetEntityLayer(line, 9);
    doc.SetEntityLineType(line, 3);
    doc.SetEntityThickness(line, 2.5);
    doc.SetEntityMaterial(line, 4);
    doc.SetEntitySmooth(line, 1);
    SelectAll();
    SetHandles(c.handles);
    Enter(c.id, {});
    doc.SetCommandPoints(c.entered.data(), static_cast<std::int32_t>(c.entered.size()));
    ASSERT_EQ(doc.CompleteDrawingCommand(c.id), 1);
    ASSERT_EQ(doc.GetEntityCount(), 2);
    ExpectNear(PointsOf(0)[0], Pt(0, 0));
    ExpectNear(PointsOf(0)[1], Pt(10, 0));
    EXPECT_TRUE(doc.GetEntityFlags(0) & kMarkSelected);
    EXPECT_FALSE(doc.GetEntityFlags(1) & kMarkSelected);
    const std::vector<PointRecord> copy = PointsOf(1);
    ASSERT_EQ(copy.size(), 2u);
    ExpectNear(copy[0], c.wantStart, 1e-6);
    ExpectNear(copy[1], c.wantEnd, 1e-6);
    EntityRecord r{};
    doc.GetEntityRecord(1, r);
    EXPECT_EQ(r.color, 0x02123456);
    EXPECT_EQ(r.layer, 9);
    EXPECT_EQ(r.lineType, 3);
    EXPECT_FLOAT_EQ(r.lineThickness, 2.5f);
    EXPECT_EQ(r.material, 4);
    EXPECT_EQ(r.smooth, 1);
  }
  EXPECT_EQ(FailureBoxes(), 0);
}

// The copies form groups and solids of their own: members of one source
// group share one new group, separate from every source group; a grid is
// copied header and rows, with the header's row count.
TEST_F(DuplicateTest, CopiesGetFreshGroupsAndSolids) {
  const std::int32_t a = AddLine(0, 0, 10, 0);
  const std::int32_t b = AddLine(0, 5, 10, 5);
  const std::int32_t c = AddLine(0, 9, 10, 9);
  doc.SetEntityGroup(a, 5);
  doc.SetEntityGroup(b, 5);
  doc.SetEntityGroup(c, 6);
  doc.SetEntitySolid(a, 3);
  doc.SetEntitySolid(b, 3);
  doc.UseGroupId(5);
  doc.UseGroupId(6);
  doc.UseSolidId(3);
  std::vector<PointRecord> none(PointWorkBuffer::kCapacity);
  ASSERT_EQ(doc.AddEntity(kEntGridHeader, none.data(), 2, std::string(), 0), 1);
  const std::int32_t header = doc.GetEntityCount() - 1;
  Add(kEntGridRow, {Pt(0, 20), Pt(10, 20)});
  Add(kEntGridRow, {Pt(0, 30), Pt(10, 30)});
  for (std::int32_t e = header; e < header + 3; ++e) doc.SetEntityGroup(e, 6);
  SelectAll();
  SetHandles({Pt(0, 0)});
  ASSERT_EQ(Complete(kDuplicate, {Pt(0, 0), Pt(100, 0)}), 1);

  const std::int32_t first = header + 3;
  ASSERT_EQ(doc.GetEntityCount(), 2 * first);
  EXPECT_EQ(doc.GetEntityType(first + header), static_cast<unsigned>(kEntGridHeader));
  EXPECT_EQ(doc.GetEntityPointCount(first + header), 2);
  EXPECT_EQ(doc.GetEntityType(first + header + 1), static_cast<unsigned>(kEntGridRow));
  ExpectNear(PointsOf(first + header + 2)[1], Pt(110, 30));

  const auto group = [&](std::int32_t e) { return doc.GetEntityGroup(e) & 0x3FFF; };
  const std::int16_t copyGroupAB = static_cast<std::int16_t>(group(first + a));
  EXPECT_EQ(group(first + b), copyGroupAB);
  EXPECT_NE(group(first + c), copyGroupAB);
  for (std::int32_t g : {copyGroupAB, static_cast<std::int16_t>(group(first + c))}) {
    EXPECT_NE(g, 0);
    EXPECT_NE(g, 5);
    EXPECT_NE(g, 6);
  }
  // The grid copy went with the copy of line c: one source group, one copy group.
  for (std::int32_t e = header; e < header + 3; ++e) EXPECT_EQ(group(first + e), group(first + c)) << e;
  EXPECT_EQ(doc.GetEntitySolid(first + a), doc.GetEntitySolid(first + b));
  EXPECT_NE(doc.GetEntitySolid(first + a), 3);
  EXPECT_NE(doc.GetEntitySolid(first + a), 0);
  EXPECT_EQ(doc.GetEntitySolid(first + c), 0) << "no solid stays no solid";
  // The sources keep theirs.
  EXPECT_EQ(group(a), 5);
  EXPECT_EQ(doc.GetEntitySolid(a), 3);
}

// A text and a text arc are copied with their strings.
TEST_F(DuplicateTest, TextsAreCopiedWithTheirStrings) {
  Add(kEntText3D, {Pt(0, 0), Pt(10, 0), Pt(10, 2), Pt(0, 2)}, "label");
  Add(kEntTextArc, {Pt(0, 0), Pt(20, 0), Pt(0, 20), Pt(20, 0)}, "round");
  SelectAll();
  ASSERT_EQ(Complete(kDuplicate, {Pt(0, 0), Pt(0, 50)}), 1);
  ASSERT_EQ(doc.GetEntityCount(), 4);
  for (std::int32_t e = 0; e < 2; ++e) {
    std::string source, copy;
    doc.GetEntityTextCString(e, source);
    doc.GetEntityTextCString(2 + e, copy);
    EXPECT_EQ(copy, source) << e;
    EXPECT_EQ(copy.rfind(e == 0 ? "label" : "round", 0), 0u) << e;
  }
}

// A polyline longer than a work block is copied whole, and mirrored whole.
TEST_F(DuplicateTest, LongPolylinesAreCopiedWhole) {
  constexpr std::int32_t kLong = PointWorkBuffer::kCapacity + 1000;
  std::vector<PointRecord> points;
  for (std::int32_t i = 0; i < kLong; ++i) points.push_back(Pt(i, i % 2));
  EntityRecord r{};
  r.entityType = kEntVector;
  r.layer = 1;
  ASSERT_EQ(doc.AppendEntityWithPoints(r, nullptr, points.data(), kLong, 0, 0), 1);
  SelectAll();
  SetHandles({Pt(0, 0)});
  for (const std::uint16_t id : {kDuplicate, kMirror}) {
    SCOPED_TRACE(id);
    const int done = id == kDuplicate ? Complete(id, {Pt(0, 0), Pt(0, 10)}) : Complete(id, {Pt(0, 0)});
    ASSERT_EQ(done, 1);
    const std::int32_t copy = doc.GetEntityCount() - 1;
    ASSERT_EQ(doc.GetEntityPointCount(copy), kLong);
    std::vector<PointRecord> got(static_cast<std::size_t>(kLong));
    doc.GetPoints(got.data(), kLong, doc.GetEntityFirstPoint(copy));
    const double wantX = id == kDuplicate ? kLong - 1 : -(kLong - 1);
    ExpectNear(got.back(), Pt(wantX, (kLong - 1) % 2 + (id == kDuplicate ? 10 : 0)));
    PointRecord lo{}, hi{};
    ASSERT_EQ(doc.GetEntityExtents(copy, lo, hi), 1);
    EXPECT_NEAR(id == kDuplicate ? hi.x : lo.x, wantX, kTolerance);
    EXPECT_FALSE(doc.GetEntityFlags(copy) & kMarkSelected);
  }
}

// ---- Mirror ---------------------------------------------------------------------------------

// Every mirror mode with the copy kept beside its source.
TEST_F(DuplicateTest, MirrorModesPlaceTheMirroredCopy) {
  struct Case {
    const char* name;
    int mode;
    bool twoD;
    std::vector<PointRecord> source;
    PointRecord handle;
    std::vector<PointRecord> entered;
    std::vector<PointRecord> want;
  };
  const Case cases[] = {
      {"about x: the handle frame's x negated, at the entered point", kAboutX, true, {Pt(1, 0), Pt(2, 0)}, Pt(0, 0),
       {Pt(5, 0)}, {Pt(4, 0), Pt(3, 0)}},
      {"about y", kAboutY, true, {Pt(1, 1), Pt(2, 3)}, Pt(0, 0), {Pt(5, 0)}, {Pt(6, -1), Pt(7, -3)}},
      {"about z in 3-D", kAboutZ, false, {Pt(1, 1, 1), Pt(2, 3, 4)}, Pt(0, 0, 0), {Pt(0, 0, 10)},
       {Pt(1, 1, 9), Pt(2, 3, 6)}},
      {"the plane half way to the handle: the handle lands on the point", kPerpendicularPlane, true,
       {Pt(1, 0), Pt(2, 2)}, Pt(0, 0), {Pt(10, 0)}, {Pt(9, 0), Pt(8, 2)}},
      {"custom in 3-D: the plane of the points", kCustom, false, {Pt(0, 0, 1), Pt(1, 1, 2)}, Pt(0, 0, 0),
       {Pt(0, 0, 0), Pt(1, 0, 0), Pt(0, 1, 0)}, {Pt(0, 0, -1), Pt(1, 1, -2)}},
      {"custom in 3-D: a tilted plane", kCustom, false, {Pt(1, 0, 0), Pt(0, 0, 3)}, Pt(0, 0, 0),
       {Pt(0, 0, 0), Pt(0, 1, 0), Pt(1, 0, 1)}, {Pt(0, 0, 1), Pt(3, 0, 0)}},
      {"custom in 2-D: the line through two points", kCustom, true, {Pt(1, 0), Pt(2, 0)}, Pt(0, 0),
       {Pt(0, 0), Pt(1, 1)}, {Pt(0, 1), Pt(0, 2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    doc.m_n2DDrawing = c.twoD ? 1 : 0;
    Add(kEntVector, c.source);
    SelectAll();
    SetHandles({c.handle});
    app().m_inputSettings.mirrorAxis = c.mode;
    Enter(kMirror, {});
    doc.SetCommandPoints(c.entered.data(), static_cast<std::int32_t>(c.entered.size()));
    ASSERT_EQ(doc.CompleteDrawingCommand(kMirror), 1);
    ASSERT_EQ(doc.GetEntityCount(), 2) << "the source is kept";
    ExpectNear(PointsOf(0)[0], c.source[0]);
    const std::vector<PointRecord> copy = PointsOf(1);
    ASSERT_EQ(copy.size(), c.want.size());
    for (std::size_t i = 0; i < copy.size(); ++i) ExpectNear(copy[i], c.want[i], 1e-6);
  }
  EXPECT_EQ(FailureBoxes(), 0);
}

// The axis matrix is the 2-D mirror about the line through its two
// points, whatever the line's direction; closer than 1e-5 there is none.
TEST_F(DuplicateTest, AxisMirrorMatrixMirrorsAboutTheLine) {
  struct Case {
    PointRecord a, b;
  };
  const Case cases[] = {{Pt(0, 0), Pt(1, 1)}, {Pt(3, -2), Pt(3, 7)}, {Pt(-4, 1), Pt(6, 1)}, {Pt(2, 5), Pt(-7, -1)}};
  for (const Case& c : cases) {
    const PointRecord two[2] = {c.a, c.b};
    double m[16];
    ASSERT_EQ(CHALVCmdExec::BuildAxisMirrorMatrix(two, m), 1);
    for (const PointRecord& p : {Pt(0, 0), Pt(5, -3), Pt(-2, 8)}) {
      PointRecord q{};
      TransformPoints(m, &p, &q, 1);
      // The axis is the perpendicular bisector of p and its image.
      const double dx = c.b.x - c.a.x, dy = c.b.y - c.a.y;
      EXPECT_NEAR((q.x - p.x) * dx + (q.y - p.y) * dy, 0.0, 1e-9);
      const double mx = (p.x + q.x) / 2 - c.a.x, my = (p.y + q.y) / 2 - c.a.y;
      EXPECT_NEAR(mx * dy - my * dx, 0.0, 1e-9);
      EXPECT_NEAR(q.z, p.z, 1e-12);
    }
  }
  const PointRecord close[2] = {Pt(1, 1), Pt(1, 1.000001)};
  double m[16];
  EXPECT_EQ(CHALVCmdExec::BuildAxisMirrorMatrix(close, m), 0);
}

// Texts stay readable unless texts are mirrored; a text arc swaps its ends
// and with Mirror Text flips its direction byte; an arc keeps its drawn
// shape (its ends swap).
TEST_F(DuplicateTest, MirroredTextsAndArcs) {
  for (const bool mirrorText : {false, true}) {
    SCOPED_TRACE(mirrorText ? "mirror text" : "readable");
    doc.ResetDocument();
    app().m_nMirrorText = mirrorText ? 1 : 0;
    app().m_inputSettings.mirrorAxis = kAboutX;
    Add(kEntText3D, {Pt(0, 0), Pt(10, 0), Pt(10, 2), Pt(0, 2)}, "A");
    const std::int32_t forward = Add(kEntTextArc, {Pt(0, 0), Pt(20, 0), Pt(0, 20), Pt(20, 0)}, "B");
    doc.SetEntityLineType(forward, 0);
    const std::int32_t reversed = Add(kEntTextArc, {Pt(0, 0), Pt(20, 0), Pt(0, 20), Pt(20, 0)}, "C");
    doc.SetEntityLineType(reversed, kTextArcReversed);
    const std::int32_t arc = Add(kEntCircleArc, {Pt(0, 0), Pt(20, 0), Pt(0, 20)});
    SelectAll();
    SetHandles({Pt(0, 0)});
    ASSERT_EQ(Complete(kMirror, {Pt(0, 0)}), 1);
    ASSERT_EQ(doc.GetEntityCount(), 8);
    const std::vector<PointRecord> text = PointsOf(4);
    const std::vector<PointRecord> want =
        mirrorText ? std::vector<PointRecord>{Pt(0, 0), Pt(-10, 0), Pt(-10, 2), Pt(0, 2)}
                   : std::vector<PointRecord>{Pt(-10, 0), Pt(0, 0), Pt(0, 2), Pt(-10, 2)};
    for (int i = 0; i < 4; ++i) ExpectNear(text[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)]);
    ExpectNear(PointsOf(4 + forward)[1], Pt(0, 20));
    ExpectNear(PointsOf(4 + forward)[2], Pt(-20, 0));
    EXPECT_EQ(doc.GetEntityLineType(4 + forward), mirrorText ? kTextArcReversed : 0);
    EXPECT_EQ(doc.GetEntityLineType(4 + reversed), mirrorText ? 0 : kTextArcReversed);
    // The mirrored quarter arc runs through the upper left.
    const std::vector<PointRecord> drawn = Expanded(4 + arc);
    ASSERT_GE(drawn.size(), 3u);
    const PointRecord& middle = drawn[drawn.size() / 2];
    EXPECT_LT(middle.x, -5.0);
    EXPECT_GT(middle.y, 5.0);
  }
}

// Without Make a Copy the mirror runs as an edit: only the mirrored copies
// are left, none selected, and no handle points. One Undo gives back the
// whole tables.
TEST_F(DuplicateTest, MirrorWithoutKeepingTheSourcesAndItsUndo) {
  AddLine(1, 0, 2, 0);
  AddLine(1, 5, 3, 5);
  const std::int32_t unselected = AddLine(-50, -50, -40, -40);
  OutsideHistory();
  Select({0, 1});
  SetHandles({Pt(0, 0)});
  app().m_bMirrorMakeCopy = false;
  const snapshot::Tables before = snapshot::Take(doc);

  ASSERT_EQ(Dispatch(kMirror, {Pt(5, 0)}), 1);
  ASSERT_EQ(doc.GetEntityCount(), 3);
  std::vector<std::string> ends;
  for (std::int32_t e = 0; e < 3; ++e) {
    EXPECT_FALSE(doc.GetEntityFlags(e) & kMarkSelected) << e;
    EXPECT_FALSE(doc.GetEntityFlags(e) & kMarkSkipDraw) << e;
    const std::vector<PointRecord> p = PointsOf(e);
    char s[80];
    std::snprintf(s, sizeof s, "(%g,%g)-(%g,%g)", p[0].x, p[0].y, p[1].x, p[1].y);
    ends.push_back(s);
  }
  std::sort(ends.begin(), ends.end());
  EXPECT_EQ(ends, (std::vector<std::string>{"(-50,-50)-(-40,-40)", "(4,0)-(3,0)", "(4,5)-(2,5)"}));
  EXPECT_EQ(doc.Handles().count, 0);
  EXPECT_FALSE(doc.HasSelection());
  (void)unselected;

  ASSERT_EQ(Dispatch(kUndo, {}), 1);
  snapshot::Tables after = snapshot::Take(doc);
  EXPECT_EQ(after.content, before.content) << "the drawing as before";
  EXPECT_EQ(FailureBoxes(), 0);
}

// One Undo after a copy kept beside its source takes the copies away.
TEST_F(DuplicateTest, UndoTakesTheCopiesAway) {
  for (const std::uint16_t id : {kDuplicate, kMirror}) {
    SCOPED_TRACE(id);
    doc.ResetDocument();
    AddLine(0, 0, 10, 0);
    Add(kEntCircleArc, {Pt(0, 0), Pt(20, 0), Pt(0, 20)});
    OutsideHistory();
    SelectAll();
    SetHandles({Pt(0, 0)});
    const snapshot::Tables before = snapshot::Take(doc);
    ASSERT_EQ(Complete(id, {Pt(1, 1), Pt(30, 0)}), 1);
    ASSERT_EQ(doc.GetEntityCount(), 4);
    ASSERT_EQ(Dispatch(kUndo, {}), 1);
    EXPECT_EQ(snapshot::Take(doc).content, before.content);
    EXPECT_EQ(doc.m_nRedoSteps, 1);
  }
}

// A custom mirror whose points give no plane (3-D) or no axis (2-D) fails
// with "Command failed!" and changes nothing, through the completion and
// through the dispatch.
TEST_F(DuplicateTest, CustomMirrorWithoutPlaneOrAxisChangesNothing) {
  struct Case {
    const char* name;
    bool twoD;
    bool keepSource;
    std::vector<PointRecord> entered;
  };
  const Case cases[] = {
      {"2-D, coincident points, copy kept", true, true, {Pt(3, 3), Pt(3, 3)}},
      {"2-D, coincident points, sources removed", true, false, {Pt(3, 3), Pt(3, 3.000001)}},
      {"3-D, points on one line", false, true, {Pt(0, 0, 0), Pt(1, 1, 1), Pt(2, 2, 2)}},
      {"3-D, two points only, sources removed", false, false, {Pt(0, 0, 0), Pt(1, 0, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    boxes.boxes.clear();
    doc.m_n2DDrawing = c.twoD ? 1 : 0;
    AddLine(1, 0, 2, 0);
    Add(kEntText3D, {Pt(0, 0), Pt(10, 0), Pt(10, 2), Pt(0, 2)}, "A");
    OutsideHistory();
    SelectAll();
    SetHandles({Pt(0, 0)});
    app().m_inputSettings.mirrorAxis = kCustom;
    app().m_bMirrorMakeCopy = c.keepSource;
    const snapshot::Tables before = snapshot::Take(doc);
    Enter(kMirror, {});
    doc.SetCommandPoints(c.entered.data(), static_cast<std::int32_t>(c.entered.size()));
    const int result = c.keepSource ? doc.CompleteDrawingCommand(kMirror) : doc.DispatchCommand(kMirror, 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(FailureBoxes(), 1);
    snapshot::ExpectSame(snapshot::Take(doc), before, c.name);
    EXPECT_EQ(doc.GetSelectionListCount(), 2);
    EXPECT_EQ(doc.Handles().count, 1);
  }
}

}  // namespace
}  // namespace dispatchtest
