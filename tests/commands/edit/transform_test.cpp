// The selection transforms: move, scale, zoom and the three-point
// transform, run through the dispatch as the user runs them: entity points,
// circles turned into ellipses, symbols exploded, handle points, texts and
// arcs under a mirror, the animation mode, failures rolled back, and Undo
// and Redo of a move.

#include <gtest/gtest.h>

#include "tablesnapshot.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "core/curves.h"
#include "core/pointbuffer.h"
#include "document/dispatchfixture.h"
#include "document/undostore.h"
#include "platform/memory/memory.h"
#include "view/symbolfixture.h"

namespace dispatchtest {
namespace {

constexpr std::uint16_t kMove = 10169;
constexpr std::uint16_t kMoveByHandles = 10170;
constexpr std::uint16_t kScale = 10192;
constexpr std::uint16_t kZoom = 10193;
constexpr std::uint16_t kUndo = 57643;
constexpr std::uint16_t kRedo = 57644;
constexpr double kCurveTolerance = 1e-6;
constexpr int kStepsPerPi = 18;

class TransformTest : public DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    app().m_cmdOptions.scale = {1.0f, 1.0f, 1.0f, 1.0f};
    app().m_cmdOptions.zoomFactor = 1.0;
  }

  void SelectAll() {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) doc.OrEntityFlags(e, kMarkSelected);
    doc.RebuildSelectionList();
  }
  // As given, coinciding points too.
  void SetHandles(std::vector<PointRecord> handles) {
    CHALVDoc::SelectionHandles& h = doc.Handles();
    h.count = static_cast<std::int32_t>(handles.size());
    for (std::size_t i = 0; i < handles.size(); ++i) h.points[i] = handles[i];
  }
  // The entities as a drawing just opened holds them: outside the history.
  void OutsideHistory() {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) SetUndoMark(doc, e, -1);
  }
  int Run(std::uint16_t id, std::initializer_list<PointRecord> points) {
    Enter(id, points);
    return doc.DispatchCommand(id, 0);
  }
  void SetScale(float x, float y, float z) { app().m_cmdOptions.scale = {x, y, z, 1.0f}; }

  // The polyline a circle, arc or ellipse draws as.
  std::vector<PointRecord> Expanded(std::int32_t e) const {
    std::vector<PointRecord> pts = PointsOf(e);
    int n = static_cast<int>(pts.size());
    pts.resize(kCurveBufferPoints);
    const unsigned type = doc.GetEntityType(e);
    if (type == kEntCircleArc)
      ExpandArc(pts.data(), n, kStepsPerPi);
    else
      EXPECT_EQ(ExpandEllipse(static_cast<int>(type), pts.data(), n, kStepsPerPi), 1);
    pts.resize(static_cast<std::size_t>(n));
    return pts;
  }
  std::int32_t CountOfType(unsigned type) const {
    std::int32_t n = 0;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (doc.GetEntityType(e) == type) ++n;
    return n;
  }
  std::int32_t FindType(unsigned type) const {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (doc.GetEntityType(e) == type) return e;
    return -1;
  }

  // Every entity exactly (record without its places and history marks,
  // all stored points with the extents points, the text), sorted: undo
  // re-adds entities at the end of the table.
  std::vector<std::string> Tables() const {
    return snapshot::RecordBytes(doc);
  }
};


// ---- Move ------------------------------------------------------------------------------

// Each way a move is asked for places the line and the first handle point
// where the user put them; the extents points go along.
TEST_F(TransformTest, MovesPlaceTheSelectionAndItsHandles) {
  struct Case {
    const char* name;
    std::uint16_t id;
    std::vector<PointRecord> handles;
    std::vector<PointRecord> entered;
    PointRecord wantStart, wantEnd, wantHandle;
  };
  const Case cases[] = {
      {"two points: from the first to the second", kMove, {Pt(0, 0)}, {Pt(5, 5), Pt(15, 25)}, Pt(10, 20), Pt(20, 20),
       Pt(10, 20)},
      {"one point: the first handle point goes there", kMoveByHandles, {Pt(10, 0)}, {Pt(40, 40)}, Pt(30, 40),
       Pt(40, 40), Pt(40, 40)},
      {"one point with two handles still only moves", kMoveByHandles, {Pt(0, 0), Pt(10, 0)}, {Pt(-5, 7)},
       Pt(-5, 7), Pt(5, 7), Pt(-5, 7)},
      {"two points onto two handles: scaled by 2 and turned a quarter", kMoveByHandles, {Pt(0, 0), Pt(10, 0)},
       {Pt(100, 100), Pt(100, 120)}, Pt(100, 100), Pt(100, 120), Pt(100, 100)},
      {"second point within 0.1 of the first counts as one", kMoveByHandles, {Pt(0, 0), Pt(10, 0)},
       {Pt(50, 50), Pt(50.05, 50.05)}, Pt(50, 50), Pt(60, 50), Pt(50, 50)},
      {"three points turn the frame into their plane", kMoveByHandles, {Pt(0, 0), Pt(10, 0), Pt(0, 10)},
       {Pt(0, 0, 0), Pt(0, 0, 10), Pt(10, 0, 0)}, Pt(0, 0, 0), Pt(0, 0, 10), Pt(0, 0, 0)},
      {"coinciding handles give the factor 1", kMoveByHandles, {Pt(0, 0), Pt(0, 0)}, {Pt(20, 0), Pt(20, 30)},
       Pt(20, 0), Pt(20, 10), Pt(20, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    const std::int32_t line = AddLine(0, 0, 10, 0);
    SelectAll();
    SetHandles(c.handles);
    Enter(c.id, {});
    doc.SetCommandPoints(c.entered.data(), static_cast<std::int32_t>(c.entered.size()));
    ASSERT_EQ(doc.DispatchCommand(c.id, 0), 1);
    const std::vector<PointRecord> pts = PointsOf(line);
    ASSERT_EQ(pts.size(), 2u);
    ExpectNear(pts[0], c.wantStart, 1e-6);
    ExpectNear(pts[1], c.wantEnd, 1e-6);
    ExpectNear(doc.Handles().points[0], c.wantHandle, 1e-6);
    if (c.handles.size() == 3 && c.entered.size() == 3)
      ExpectNear(doc.Handles().points[2], c.entered[2], 1e-6);
    EXPECT_EQ(doc.Handles().count, static_cast<std::int32_t>(c.handles.size()));
    PointRecord lo{}, hi{};
    ASSERT_EQ(doc.GetEntityExtents(line, lo, hi), 1);
    EXPECT_NEAR(lo.x, std::min(c.wantStart.x, c.wantEnd.x), 1e-6);
    EXPECT_NEAR(hi.y, std::max(c.wantStart.y, c.wantEnd.y), 1e-6);
  }
  EXPECT_EQ(FailureBoxes(), 0);
}

// Without an entered point the selection goes from its first handle point
// to the cursor, which becomes the command's one entered point.
TEST_F(TransformTest, MoveWithoutAPointGoesToTheCursor) {
  for (std::uint16_t id : {kMove, kMoveByHandles}) {
    SCOPED_TRACE(id);
    doc.ResetDocument();
    const std::int32_t line = AddLine(0, 0, 10, 0);
    SelectAll();
    SetHandles({Pt(10, 0)});
    view.cursorPoint = Pt(30, 30);
    ASSERT_EQ(Run(id, {}), 1);
    ExpectNear(PointsOf(line)[0], Pt(20, 30));
    std::vector<PointRecord> entered(PointWorkBuffer::kCapacity);
    std::int32_t count = 0;
    doc.CopyCommandPoints(entered.data(), count);
    ASSERT_EQ(count, 1);
    ExpectNear(entered[0], Pt(30, 30));
  }
  // Without a view there is no cursor: nothing moves and no message shows.
  doc.ResetDocument();
  const std::int32_t line = AddLine(0, 0, 10, 0);
  SelectAll();
  SetHandles({Pt(10, 0)});
  settings.app.frame.SetActiveChildView(nullptr);
  EXPECT_EQ(Run(kMove, {}), 0);
  ExpectNear(PointsOf(line)[0], Pt(0, 0));
  EXPECT_EQ(FailureBoxes(), 0);
}

// ---- Scale and zoom ----------------------------------------------------------------------

// Lines, about the first handle point; the handle frame keeps its place.
TEST_F(TransformTest, ScaleAndZoomAboutTheFirstHandlePoint) {
  struct Case {
    const char* name;
    std::uint16_t id;
    float sx, sy, sz;
    double zoom;
    PointRecord wantEnd;
  };
  const Case cases[] = {
      {"uniform scale", kScale, 2, 2, 2, 1, Pt(30, 30, 20)},
      {"non-uniform scale", kScale, 3, 1, 0.5f, 1, Pt(40, 20, 5)},
      {"zoom uses its own factor", kZoom, 5, 5, 5, 0.5, Pt(15, 15, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    doc.m_n2DDrawing = 0;
    const std::int32_t line = Add(kEntVector, {Pt(10, 10, 0), Pt(20, 20, 10)});
    SelectAll();
    SetHandles({Pt(10, 10, 0), Pt(20, 10, 0)});
    SetScale(c.sx, c.sy, c.sz);
    app().m_cmdOptions.zoomFactor = c.zoom;
    ASSERT_EQ(Run(c.id, {}), 1);
    const std::vector<PointRecord> pts = PointsOf(line);
    ExpectNear(pts[0], Pt(10, 10, 0));
    ExpectNear(pts[1], c.wantEnd);
    ExpectNear(doc.Handles().points[0], Pt(10, 10, 0));
    ExpectNear(doc.Handles().points[1], Pt(10 + 10 * (c.id == kZoom ? c.zoom : c.sx), 10, 0));
  }
}

// Every point a circle or arc draws as, scaled, lies on what the scaled
// entity draws as, and the drawn arc keeps its sweep: it starts and ends at
// the scaled ends and passes the scaled middle. Under a non-uniform factor
// the circle is replaced by an ellipse (type 2) or elliptical arc (type 7)
// with its attributes.
TEST_F(TransformTest, CirclesAndArcsKeepTheirShapeUnderScale) {
  struct Case {
    const char* name;
    std::vector<PointRecord> definition;
    float sx, sy, sz;
    unsigned wantType;
  };
  const Case cases[] = {
      {"full circle, uniform", {Pt(10, 0), Pt(30, 0), Pt(30, 0)}, 2, 2, 2, kEntCircleArc},
      {"full circle, non-uniform", {Pt(10, 0), Pt(30, 0), Pt(30, 0)}, 2, 1, 1, kEntEllipse},
      {"quarter arc, non-uniform", {Pt(0, 0), Pt(20, 0), Pt(0, 20)}, 2, 1, 1, kEntEllipseArc},
      {"three-quarter arc, non-uniform", {Pt(0, 0), Pt(0, 20), Pt(20, 0)}, 1, 3, 1, kEntEllipseArc},
      {"arc upright in x-z", {Pt(0, 0, 0), Pt(20, 0, 0), Pt(0, 0, 20), Pt(10, 0, 10)}, 1, 1, 3, kEntEllipseArc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    doc.m_n2DDrawing = 0;
    const std::int32_t circle = Add(kEntCircleArc, c.definition);
    doc.SetEntityColor(circle, 0x02112233);
    doc.SetEntityLayer(circle, 7);
    doc.SetEntityLineType(circle, 4);
    doc.SetEntityGroup(circle, 5);
    const std::vector<PointRecord> before = Expanded(circle);
    const PointRecord pivot = Pt(-10, 5, 2);
    SelectAll();
    SetHandles({pivot});
    SetScale(c.sx, c.sy, c.sz);
    ASSERT_EQ(Run(kScale, {}), 1);

    ASSERT_EQ(doc.GetEntityCount(), 1) << "the circle is replaced, not kept";
    EntityRecord r{};
    doc.GetEntityRecord(0, r);
    EXPECT_EQ(r.entityType, c.wantType);
    EXPECT_EQ(r.color, 0x02112233);
    EXPECT_EQ(r.layer, 7);
    EXPECT_EQ(r.lineType, 4);
    EXPECT_EQ(r.group & 0x3FFF, 5) << "the ellipse stays in the circle's group";
    EXPECT_TRUE(r.mark & kMarkSelected);
    EXPECT_EQ(doc.GetSelectionListCount(), 1);

    const double f[3] = {c.sx, c.sy, c.sz};
    auto scaled = [&](const PointRecord& p) {
      return Pt(pivot.x + (p.x - pivot.x) * f[0], pivot.y + (p.y - pivot.y) * f[1], pivot.z + (p.z - pivot.z) * f[2]);
    };
    auto unscaled = [&](const PointRecord& q) {
      return Pt(pivot.x + (q.x - pivot.x) / f[0], pivot.y + (q.y - pivot.y) / f[1], pivot.z + (q.z - pivot.z) / f[2]);
    };
    const std::vector<PointRecord> after = Expanded(0);
    ASSERT_GE(after.size(), 3u);
    // On the scaled curve: taken back, at the radius in the circle's plane.
    const PointRecord centre = c.definition[0];
    const double radius = std::hypot(c.definition[1].x - centre.x, c.definition[1].y - centre.y,
                                     c.definition[1].z - centre.z);
    for (const PointRecord& q : after) {
      const PointRecord p = unscaled(q);
      EXPECT_NEAR(std::hypot(p.x - centre.x, p.y - centre.y, p.z - centre.z), radius, kCurveTolerance);
    }
    ExpectNear(after.front(), scaled(before.front()), kCurveTolerance);
    ExpectNear(after.back(), scaled(before.back()), kCurveTolerance);
    // The same side of the circle: the middle of the drawn arc is the
    // scaled middle (a reversed arc would draw the rest of the circle).
    if (c.wantType != kEntEllipse && c.definition[1].x != c.definition[2].x) {
      const PointRecord mid = scaled(before[before.size() / 2]);
      double nearest = 1e30;
      for (const PointRecord& q : after) nearest = std::min(nearest, std::hypot(q.x - mid.x, q.y - mid.y, q.z - mid.z));
      EXPECT_LT(nearest, radius * 0.2);
    }
  }
}

// Grid rows have every point moved or scaled; the grid header has none of
// its own.
TEST_F(TransformTest, GridRowsAreMappedWhole) {
  struct Case {
    const char* name;
    std::uint16_t id;
    std::vector<PointRecord> entered;
    PointRecord (*want)(const PointRecord&);
  };
  const Case cases[] = {
      {"move", kMove, {Pt(0, 0), Pt(5, -3)}, [](const PointRecord& p) { return Pt(p.x + 5, p.y - 3); }},
      {"scale", kScale, {}, [](const PointRecord& p) { return Pt(2 * p.x, 3 * p.y); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    std::vector<PointRecord> header(PointWorkBuffer::kCapacity);
    ASSERT_EQ(doc.AddEntity(kEntGridHeader, header.data(), 2, std::string(), 0), 1);
    const std::int32_t lastRow = Add(kEntGridRow, {Pt(0, 0), Pt(10, 0), Pt(20, 0)});
    Add(kEntGridRow, {Pt(0, 10), Pt(10, 10), Pt(20, 10)});
    std::vector<std::vector<PointRecord>> before;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) before.push_back(PointsOf(e));
    SelectAll();
    SetHandles({Pt(0, 0)});
    SetScale(2, 3, 1);
    Enter(c.id, {});
    doc.SetCommandPoints(c.entered.data(), static_cast<std::int32_t>(c.entered.size()));
    ASSERT_EQ(doc.DispatchCommand(c.id, 0), 1);
    ASSERT_EQ(doc.GetEntityCount(), 3);
    EXPECT_EQ(doc.GetEntityFirstPoint(0), -1);
    for (std::int32_t e = 1; e < 3; ++e) {
      const std::vector<PointRecord> after = PointsOf(e);
      ASSERT_EQ(after.size(), before[static_cast<std::size_t>(e)].size());
      for (std::size_t i = 0; i < after.size(); ++i) ExpectNear(after[i], c.want(before[static_cast<std::size_t>(e)][i]));
    }
    PointRecord lo{}, hi{};
    ASSERT_EQ(doc.GetEntityExtents(lastRow, lo, hi), 1);
    ExpectNear(lo, c.want(Pt(0, 0)));
    ExpectNear(hi, c.want(Pt(20, 0)));
  }
}

// A symbol under a non-uniform factor becomes its simple entities, which
// end selected and scaled; under a uniform factor a symbol placed by two
// points stays a symbol.
TEST_F(TransformTest, SymbolsAreExplodedWhereTheFactorDistortsThem) {
  symboltest::BlockBuilder block({Pt(0, 0), Pt(10, 0), Pt(10, 10)});
  block.Add(symboltest::Record(kEntVector), {Pt(0, 0), Pt(10, 0)});
  block.Add(symboltest::Record(kEntVector), {Pt(0, 0), Pt(0, 10)});
  struct Case {
    const char* name;
    float sx, sy;
    bool wantExploded;
  };
  const Case cases[] = {{"non-uniform", 2, 1, true}, {"uniform", 2, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    block.Register(doc, "parts.hvd");
    std::vector<PointRecord> pts = symboltest::InsertPoints({Pt(0, 0), Pt(10, 0)});
    ASSERT_EQ(doc.AddEntity(kEntSymbol, pts.data(), 6, "parts.hvd", 0), 1);
    const std::int32_t other = AddLine(0, 20, 10, 20);
    SelectAll();
    SetHandles({Pt(0, 0)});
    SetScale(c.sx, c.sy, c.sy);
    ASSERT_EQ(Run(kScale, {}), 1);
    EXPECT_EQ(CountOfType(kEntSymbol), c.wantExploded ? 0 : 1);
    if (!c.wantExploded) continue;
    ASSERT_EQ(doc.GetEntityCount(), 3);
    EXPECT_EQ(doc.GetSelectionListCount(), 3);
    std::vector<std::string> ends;
    for (std::int32_t e = 0; e < 3; ++e) {
      EXPECT_TRUE(doc.GetEntityFlags(e) & kMarkSelected) << e;
      const std::vector<PointRecord> p = PointsOf(e);
      char s[64];
      std::snprintf(s, sizeof s, "(%g,%g)-(%g,%g)", p[0].x, p[0].y, p[1].x, p[1].y);
      ends.push_back(s);
    }
    std::sort(ends.begin(), ends.end());
    EXPECT_EQ(ends, (std::vector<std::string>{"(0,0)-(0,10)", "(0,0)-(20,0)", "(0,20)-(20,20)"}));
    (void)other;
  }
}

// ---- The mapping's repairs -----------------------------------------------------------

// A mapping that mirrors: arcs keep drawing the mirrored arc (their ends
// swap), texts stay readable unless texts are mirrored, text arcs swap their
// ends and a fourth point on the start goes to the new start.
TEST_F(TransformTest, MirroredArcsAndTextsAreRepaired) {
  CHALVCmdExec::MappingParameters mirrorX;
  mirrorX.mirrorAxis = 0;
  std::vector<PointRecord> scratch(kCurveBufferPoints);
  mirrorX.scratch = scratch.data();

  // Quarter arc from +x to +y about the origin, mirrored in x: the arc from
  // -x to +y through the upper left.
  const std::int32_t arc = Add(kEntCircleArc, {Pt(0, 0), Pt(20, 0), Pt(0, 20)});
  const std::int32_t text = Add(kEntText3D, {Pt(0, 0), Pt(10, 0), Pt(10, 2), Pt(0, 2)}, "A");
  const std::int32_t textArc = Add(kEntTextArc, {Pt(0, 0), Pt(20, 0), Pt(0, 20), Pt(20, 0)}, "B");

  CHALVCmdExec exec(&doc);
  std::vector<PointRecord> p = PointsOf(arc);
  std::int32_t n = static_cast<std::int32_t>(p.size());
  exec.TransformEntity(arc, p.data(), n, mirrorX);
  ExpectNear(p[1], Pt(0, 20));
  ExpectNear(p[2], Pt(-20, 0));

  struct TextCase {
    const char* name;
    bool mirrorText;
    std::vector<PointRecord> want;
  };
  const TextCase texts[] = {
      {"readable: corners reordered", false, {Pt(-10, 0), Pt(0, 0), Pt(0, 2), Pt(-10, 2)}},
      {"mirrored like the rest", true, {Pt(0, 0), Pt(-10, 0), Pt(-10, 2), Pt(0, 2)}},
  };
  for (const TextCase& c : texts) {
    SCOPED_TRACE(c.name);
    CHALVCmdExec::MappingParameters m = mirrorX;
    m.mirrorText = c.mirrorText;
    p = PointsOf(text);
    n = 4;
    exec.TransformEntity(text, p.data(), n, m);
    for (int i = 0; i < 4; ++i) ExpectNear(p[i], c.want[i]);
  }

  p = PointsOf(textArc);
  n = 4;
  exec.TransformEntity(textArc, p.data(), n, mirrorX);
  ExpectNear(p[1], Pt(0, 20));
  ExpectNear(p[2], Pt(-20, 0));
  // The fourth point lay on the start, so it is on the new start.
  ExpectNear(p[3], Pt(0, 20));

  // Without a mirror nothing is reordered.
  CHALVCmdExec::MappingParameters plain;
  plain.scratch = scratch.data();
  for (std::int32_t e : {arc, text, textArc}) {
    const std::vector<PointRecord> original = PointsOf(e);
    p = original;
    n = static_cast<std::int32_t>(p.size());
    exec.TransformEntity(e, p.data(), n, plain);
    for (std::size_t i = 0; i < p.size(); ++i) ExpectNear(p[i], original[i]);
  }
}

// ---- Animation mode --------------------------------------------------------------------

// A move stores no point: the current matrix holds the offset and every
// selected entity but 2-D texts, attributes, hatches, bitmaps and grid rows
// gets it as its entity matrix; a second move merges into the same slot.
TEST_F(TransformTest, AnimationModeMovesByMatricesOnly) {
  const std::int32_t line = AddLine(0, 0, 10, 0);
  const std::int32_t text = Add(kEntText2D, {Pt(0, 0)}, "T");
  SelectAll();
  SetHandles({Pt(0, 0)});
  doc.m_bAnimationMode = true;
  const std::vector<std::string> before = Tables();
  ASSERT_EQ(Run(kMove, {Pt(0, 0), Pt(5, 7)}), 1);
  EXPECT_EQ(Tables(), before);
  double m[16];
  doc.GetAnimationMatrix(m);
  EXPECT_EQ(m[3], 5.0);
  EXPECT_EQ(m[7], 7.0);
  EXPECT_EQ(doc.m_animationTransform.translation.x, 5.0);
  ASSERT_EQ(doc.m_entityMatrices.Count(), 1);
  EXPECT_EQ(doc.m_entityMatrices.KeyAt(0), line);
  EXPECT_EQ(doc.m_entityMatrices.Find(text), -1);
  ExpectNear(doc.Handles().points[0], Pt(5, 7));

  ASSERT_EQ(Run(kMove, {Pt(0, 0), Pt(1, 1)}), 1);
  ASSERT_EQ(doc.m_entityMatrices.Count(), 1) << "the second step merges";
  double merged[16];
  doc.m_entityMatrices.MatrixAt(0, merged);
  EXPECT_EQ(merged[3], 6.0);
  EXPECT_EQ(merged[7], 8.0);

  // Zoom scales by its own factor about the first handle point.
  app().m_cmdOptions.zoomFactor = 3.0;
  SetScale(2, 2, 2);
  doc.m_entityMatrices.Free();
  ASSERT_EQ(Run(kZoom, {}), 1);
  ASSERT_EQ(doc.m_entityMatrices.Count(), 1);
  doc.m_entityMatrices.MatrixAt(0, merged);
  EXPECT_EQ(merged[0], 3.0);
  EXPECT_EQ(merged[3], 6.0 - 3.0 * 6.0) << "about the handle point (6, 8)";
  EXPECT_EQ(Tables(), before);
}

// ---- Failures and history ------------------------------------------------------------

// Whichever block the command cannot have, it fails with the message and
// the drawing is exactly as before; otherwise it is done.
TEST_F(TransformTest, AFailedBlockRollsTheCommandBack) {
  struct Case {
    const char* name;
    std::uint16_t id;
    std::vector<PointRecord> entered;
    float sx;
  };
  const Case cases[] = {
      {"move", kMove, {Pt(0, 0), Pt(5, 5)}, 1},
      {"scale with circles made ellipses", kScale, {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool failedSomewhere = false;
    bool doneSomewhere = false;
    for (int succeed = 0; succeed < 40 && !doneSomewhere; ++succeed) {
      SCOPED_TRACE(succeed);
      doc.ResetDocument();
      AddLine(0, 0, 10, 0);
      Add(kEntCircleArc, {Pt(0, 0), Pt(10, 0), Pt(10, 0)});
      Add(kEntCircleArc, {Pt(50, 0), Pt(60, 0), Pt(0, 60)});
      SelectAll();
      OutsideHistory();
      SetHandles({Pt(0, 0)});
      SetScale(c.sx, 1, 1);
      const std::vector<std::string> before = Tables();
      boxes.boxes.clear();
      Enter(c.id, {});
      doc.SetCommandPoints(c.entered.data(), static_cast<std::int32_t>(c.entered.size()));
      int result = 0;
      {
        // Two in a row: a block is tried again once.
        platform::ScopedAllocFailure fail(succeed, 2);
        result = doc.DispatchCommand(c.id, 0);
      }
      if (result) {
        doneSomewhere = true;
        EXPECT_NE(Tables(), before);
      } else {
        failedSomewhere = true;
        EXPECT_EQ(FailureBoxes(), 1);
        EXPECT_EQ(Tables(), before);
      }
    }
    EXPECT_TRUE(failedSomewhere);
    EXPECT_TRUE(doneSomewhere);
  }
}

// Move, Undo, Redo, Undo through the dispatch: each step gives back the
// tables exactly as they were.
TEST_F(TransformTest, UndoAndRedoOfAMoveRestoreTheTables) {
  AddLine(0, 0, 10, 0);
  Add(kEntCircleArc, {Pt(0, 0), Pt(10, 0), Pt(0, 10)});
  Add(kEntText3D, {Pt(0, 0), Pt(10, 0), Pt(10, 2), Pt(0, 2)}, "label");
  AddLine(100, 100, 110, 110);  // not selected
  for (std::int32_t e = 0; e < 3; ++e) doc.OrEntityFlags(e, kMarkSelected);
  doc.RebuildSelectionList();
  OutsideHistory();
  SetHandles({Pt(0, 0)});
  const std::vector<std::string> before = Tables();
  ASSERT_EQ(Run(kMove, {Pt(0, 0), Pt(30, -5)}), 1);
  const std::vector<std::string> moved = Tables();
  ASSERT_NE(moved, before);
  ASSERT_EQ(Run(kUndo, {}), 1);
  EXPECT_EQ(Tables(), before);
  ASSERT_EQ(Run(kRedo, {}), 1);
  EXPECT_EQ(Tables(), moved);
  ASSERT_EQ(Run(kUndo, {}), 1);
  EXPECT_EQ(Tables(), before);
  EXPECT_EQ(FailureBoxes(), 0);
}

}  // namespace
}  // namespace dispatchtest
