// The document's drawing passes and the hit test of the selection.

#include "document/drawall.h"

#include <gtest/gtest.h>

#include <vector>

#include "frame/userbreak.h"
#include "docfixture.h"
#include "document/halvdoc.h"
#include "platform/memory/memory.h"
#include "platform/window/messages.h"
#include "platform/draw/recordingdc.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"

namespace {

// Room of the text buffer an append is given (the stored text, its font
// suffix and the terminator).
constexpr std::size_t kAppendTextRoom = 260;

using doctest::Pt;

// A 2-D drawing with one 800 x 600 view at one pixel per unit; each line is
// told apart by its colour.
class DrawAllTest : public ::testing::Test {
 protected:
  // The entity draw state is reached through a free function, not through the document, so it is
  // set back here to keep one test's leftovers out of the next.
  DrawAllTest() {
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    view.SetClientSize(800, 600);
    view.InitialiseViewParameters();
    view.print.pageRect = {0, 0, 800, 600};
    *GetEntityDrawState() = EntityDrawState{};
    // Both colours differ from the small numbers used for the lines. A line in the paper colour
    // would be drawn inverted, and one in the selection colour could not be told from a selected
    // line.
    app.app.m_crPaperColor = 0x02FFFFFF;
    app.app.m_crSelectionColor = 0x02C800C8;
  }

  // A short horizontal line at height y in colour 0x02000000 + n.
  std::int32_t AddColouredLine(int n, double y = 0.0, double x0 = -50.0, double x1 = 50.0) {
    // New entities go to the end of the table, so the line just added has the index count - 1.
    doctest::AddLine(doc, x0, y, x1, y);
    const std::int32_t index = doc.GetEntityCount() - 1;
    doc.SetEntityColor(index, 0x02000000 + n);
    return index;
  }
  void Select(std::int32_t index) {
    // The mark has to be set first: RebuildSelectionList takes no arguments and works from what
    // the document holds.
    doc.OrEntityFlags(index, kMarkSelected);
    doc.RebuildSelectionList();
  }

  // Pen colours of the drawn polylines, in order (low bytes only).
  std::vector<int> DrawnColours(const platform::RecordingDC& target) const {
    // The mask drops the top byte, so a line stored as 0x02000003 comes back as 3. The order of
    // the calls is kept, which lets the tests check the drawing order as well as the choice of
    // entities.
    std::vector<int> out;
    for (const platform::DcCall& call : target.CallsNamed("Polyline"))
      out.push_back(static_cast<int>(call.pen.color & 0x00FFFFFF));
    return out;
  }
  std::vector<int> DrawnColours() const { return DrawnColours(dc); }

  // The order of these members matters. The application must exist before the document that reads
  // its settings, and the document before the view that points to it; they are destroyed in the
  // reverse order.
  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
  platform::RecordingDC dc{800, 600};
};

TEST_F(DrawAllTest, PenWidth) {
  struct Case {
    unsigned type;
    float thickness;
    int width;
  };
  // The thickness is rounded to the nearest whole pixel with 1 as the least: 2.6 gives 3, 4.4
  // gives 4, 0.2 and -3 give 1. Texts and text arcs get 1 even at a thickness of 5.
  const Case cases[] = {{kEntVector, 2.6f, 3}, {kEntVector, 0.2f, 1},   {kEntTextArc, 5.0f, 1},
                        {kEntText2D, 5.0f, 1}, {kEntCircleArc, 4.4f, 4}, {kEntCurve, -3.0f, 1}};
  for (const Case& c : cases) EXPECT_EQ(CHALVDoc::GetPenWidth(c.type, c.thickness), c.width) << c.type;
}

TEST_F(DrawAllTest, ScreenOrderFollowsDisplayBackward) {
  for (int n = 1; n <= 3; ++n) AddColouredLine(n, 20.0 * n);
  doc.DrawAllEntities(&dc, &view, nullptr, 0, nullptr);
  EXPECT_EQ(DrawnColours(), (std::vector<int>{1, 2, 3}));

  // The setting is looked up when a pass runs, so changing it after the document was built still
  // turns the next pass round.
  app.app.m_nDisplayBackward = 1;
  dc.Clear();
  doc.DrawAllEntities(&dc, &view, nullptr, 0, nullptr);
  EXPECT_EQ(DrawnColours(), (std::vector<int>{3, 2, 1}));

  // Draw flag 0x20 walks first to last whatever the setting.
  dc.Clear();
  doc.DrawAllEntities(&dc, &view, nullptr, kDrawForward, nullptr);
  EXPECT_EQ(DrawnColours(), (std::vector<int>{1, 2, 3}));
}

TEST_F(DrawAllTest, PrintoutGoesLayerByLayer) {
  const int layers[] = {3, 1, 2, 1};
  for (int n = 0; n < 4; ++n) doc.SetEntityLayer(AddColouredLine(n + 1, 20.0 * n), layers[n]);
  app.app.m_nDisplayBackward = 1;
  platform::RecordingDC printer(800, 600);
  printer.SetPrinting(true);
  doc.PrintAllEntities(&printer, &view, nullptr, 0, nullptr);
  EXPECT_EQ(DrawnColours(printer), (std::vector<int>{2, 4, 3, 1}));
}

TEST_F(DrawAllTest, MarksAndInvisibleLayersLeaveEntitiesOut) {
  const std::int32_t plain = AddColouredLine(1, 0);
  const std::int32_t neverDrawn = AddColouredLine(2, 20);
  const std::int32_t skipMarked = AddColouredLine(3, 40);
  const std::int32_t hidden = AddColouredLine(4, 60);
  const std::int32_t selected = AddColouredLine(5, 80);
  (void)plain;
  doc.OrEntityFlags(neverDrawn, kMarkNeverDrawn);
  doc.OrEntityFlags(skipMarked, kMarkSkipDraw);
  doc.SetEntityLayer(hidden, 7);
  // Takes out the visible bit alone and keeps the other status bits of the layer.
  doc.SetLayerStatus(7, doc.GetLayerStatus(7) & ~kLayerVisible);
  Select(selected);
  app.app.m_crSelectionColor = 0x02000009;

  doc.DrawAllEntities(&dc, &view, nullptr, 0, nullptr);
  EXPECT_EQ(DrawnColours(), (std::vector<int>{1, 3, 9}));

  dc.Clear();
  // The third argument chooses which lines are left out. With 0 it is the selected ones, so 5 is
  // missing; with 1, as in the call below, it is those with the skip mark, so 3 is missing and 5
  // is drawn in its own colour.
  doc.DrawUnselectedEntities(&dc, &view, 0, 1, nullptr);
  EXPECT_EQ(DrawnColours(), (std::vector<int>{1, 3}));
  dc.Clear();
  doc.DrawUnselectedEntities(&dc, &view, 1, 1, nullptr);
  EXPECT_EQ(DrawnColours(), (std::vector<int>{1, 5}));
  EXPECT_EQ(doc.m_nBackBufferDrawing, 0);  // restored after the pass

  // The printout ignores the never-drawn mark but not the layer.
  platform::RecordingDC printer(800, 600);
  printer.SetPrinting(true);
  doc.PrintAllEntities(&printer, &view, nullptr, 0, nullptr);
  EXPECT_EQ(DrawnColours(printer), (std::vector<int>{1, 2, 3, 5}));
}

TEST_F(DrawAllTest, SelectionColourAndItsExceptions) {
  AddColouredLine(1, 0);
  Select(AddColouredLine(2, 20));
  app.app.m_crSelectionColor = 0x02000009;
  struct Case {
    const char* name;
    std::uint8_t filterFlags;
    int exporting;
    std::vector<int> colours;
  };
  const Case cases[] = {
      {"selection colour", 0, 0, {1, 9}},
      {"own colours", kFilterOwnColours, 0, {1, 2}},
      {"all black", kFilterAllBlack, 0, {0, 0}},
      {"drawn for export", 0, 1, {1, 2}},
  };
  for (const Case& c : cases) {
    dc.Clear();
    doc.m_nExportDrawing = c.exporting;
    // A filter is a flag byte followed by entity types and ended by a 0. Here no types are listed,
    // so the flags alone take effect; without flags the pass is given no filter at all.
    const std::uint8_t filter[] = {c.filterFlags, 0};
    doc.DrawAllEntities(&dc, &view, nullptr, 0, c.filterFlags ? filter : nullptr);
    EXPECT_EQ(DrawnColours(), c.colours) << c.name;
  }
}

TEST_F(DrawAllTest, PaperColouredEntitiesAreDrawnInTheInvertedPaperColour) {
  // Drawn as it is, such a line would vanish into the paper. The pass turns the three colour bytes
  // over: 0x203040 becomes 0xFF - 0x20, 0xFF - 0x30, 0xFF - 0x40, which is 0xDFCFBF.
  app.app.m_crPaperColor = 0x02203040;
  doc.SetEntityColor(AddColouredLine(1), 0x02203040);
  doc.DrawAllEntities(&dc, &view, nullptr, 0, nullptr);
  EXPECT_EQ(DrawnColours(), (std::vector<int>{0xDFCFBF}));
}

TEST_F(DrawAllTest, TypeFilterChoosesTypes) {
  AddColouredLine(1, 0);
  doctest::Add(doc, kEntCircleArc, {Pt(0, 0), Pt(30, 0)});
  doc.SetEntityColor(1, 0x02000002);
  doctest::Add(doc, kEntEllipse, {Pt(0, 0), Pt(60, 0), Pt(0, 30)});
  doc.SetEntityColor(2, 0x02000003);

  // The first byte says how to read the types after it: as the ones to draw, or, in allBut below,
  // as the ones to leave out. The same list thus gives colours 1 and 2 here and colour 3 there.
  const std::uint8_t only[] = {kFilterListedTypes, kEntVector, kEntCircleArc, 0};
  doc.DrawAllEntities(&dc, &view, nullptr, 0, only);
  EXPECT_EQ(DrawnColours(), (std::vector<int>{1, 2}));

  dc.Clear();
  const std::uint8_t allBut[] = {kFilterUnlistedTypes, kEntVector, kEntCircleArc, 0};
  doc.DrawAllEntities(&dc, &view, nullptr, 0, allBut);
  EXPECT_EQ(DrawnColours(), (std::vector<int>{3}));

  dc.Clear();
  Select(0);
  // The own-colours flag is needed as well, or the selected line would come out in the selection
  // colour instead of 1.
  const std::uint8_t selectedOnly[] = {kFilterSelectedOnly | kFilterOwnColours, 0};
  doc.DrawAllEntities(&dc, &view, nullptr, 0, selectedOnly);
  EXPECT_EQ(DrawnColours(), (std::vector<int>{1}));
}

TEST_F(DrawAllTest, ClipBoxLeavesOutEntitiesOutsideIt) {
  // The world origin is in the middle of the 800 pixel wide view, so x = -300 to -200 becomes 100
  // to 200, inside the clip box, and 200 to 300 becomes 600 to 700, outside it.
  AddColouredLine(1, 0, -300, -200);  // left part of the view
  AddColouredLine(2, 0, 200, 300);    // right part
  // The left half of the view, in view coordinates.
  const double clip[4] = {0.0, 0.0, 400.0, 600.0};
  doc.DrawAllEntities(&dc, &view, clip, 0, nullptr);
  EXPECT_EQ(DrawnColours(), (std::vector<int>{1}));

  // Clip option bit 0 draws everything.
  dc.Clear();
  doc.m_nClipOption = kClipOptionDrawAll;
  doc.DrawAllEntities(&dc, &view, clip, 0, nullptr);
  EXPECT_EQ(DrawnColours(), (std::vector<int>{1, 2}));
}

// The clip test takes each entity's box in the view from the corners of its
// stored extents, worked out quicker where the view allows: it must keep
// exactly the entities whose BoxToViewRect meets the clip box, boxes that
// touch its edges included, in a plan view and in a turned one.
TEST_F(DrawAllTest, ClipBoxKeepsExactlyTheEntitiesWhoseViewBoxMeetsIt) {
  // A fixed seed gives the same lines on each run, so a failure can be repeated. The lowest 8 bits
  // are shifted away because they vary least in this kind of generator, and both lo and hi can
  // come up.
  unsigned seed = 5;
  auto next = [&seed](int lo, int hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + static_cast<int>((seed >> 8) % static_cast<unsigned>(hi - lo + 1));
  };
  // Every line lies inside the 800 x 600 window, so each one the walk keeps
  // is drawn; some end on the clip box's edges (x = -200 or 200, y = -150
  // or 150 in the plan view) and some rise in z.
  for (int n = 1; n <= 240; ++n) {
    // Multiples of 3 start on a side edge of the clip box and multiples of 5 on its top or bottom:
    // n = 3 starts at x = -200, n = 6 at x = 200, and n = 15 in the corner (-200, 150). The random
    // starts reach 340 and 240, and the second point adds at most 40, which stays within 400 and
    // 300.
    const int edgeX = n % 3 == 0 ? (n % 2 ? -200 : 200) : next(-340, 340);
    const int edgeY = n % 5 == 0 ? (n % 2 ? 150 : -150) : next(-240, 240);
    // AddEntity is given a buffer of the full command size even though two points are used.
    std::vector<PointRecord> points(CHALVDoc::kCommandMaxPoints);
    points[0] = Pt(edgeX, edgeY, n % 7 == 0 ? 30.0 : 0.0);
    points[1] = Pt(edgeX + next(-40, 40), edgeY + next(-40, 40), 0.0);
    ASSERT_EQ(doc.AddEntity(kEntVector, points.data(), 2, std::string(), 0), 1);
    doc.SetEntityColor(doc.GetEntityCount() - 1, 0x02000000 + n);
  }
  const double clip[4] = {200.0, 150.0, 600.0, 450.0};
  for (const double turn : {0.0, 0.35}) {
    SCOPED_TRACE(turn == 0.0 ? "plan view" : "turned view");
    view.currentView.viewZAngle = turn;
    view.currentView.viewXAngle = turn / 2.0;
    // The transform is worked out from the angles, so it has to be built again after they change
    // and before BoxToViewRect or a pass uses it.
    view.BuildViewTransform();
    std::vector<int> expected;
    for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
      PointRecord lo{}, hi{};
      ASSERT_EQ(doc.GetEntityExtents(i, lo, hi), 1);
      double box[4];
      view.BoxToViewRect(lo, hi, box);
      // The comparisons are strict, so a box that just touches the clip box counts as meeting it:
      // a right edge at 200 against the clip's left edge of 200 is kept. The colour of entity i is
      // i + 1, which is what gets noted.
      if (!(clip[0] > box[2] || clip[2] < box[0] || clip[1] > box[3] || clip[3] < box[1])) expected.push_back(i + 1);
    }
    // The two limits make sure that the clip box really divides the 240 lines; a box that kept or
    // dropped nearly everything would prove little.
    ASSERT_GT(expected.size(), 20u);
    ASSERT_LT(expected.size(), 220u);
    dc.Clear();
    // Drawing forward makes the order of the colours match the order of the indices in expected.
    doc.DrawAllEntities(&dc, &view, clip, kDrawForward, nullptr);
    EXPECT_EQ(DrawnColours(), expected);
  }
}

TEST_F(DrawAllTest, CopyCommandDrawsOnlyTheSelectionAndTheCommandComesBack) {
  AddColouredLine(1, 0);
  Select(AddColouredLine(2, 20));
  doc.m_wRunningCommand = kCmdCopy;
  const std::uint8_t own[] = {kFilterOwnColours, 0};
  doc.DrawAllEntities(&dc, &view, nullptr, 0, own);
  EXPECT_EQ(DrawnColours(), (std::vector<int>{2}));
  EXPECT_EQ(doc.m_wRunningCommand, kCmdCopy);
}

TEST_F(DrawAllTest, WithoutAWorkBufferNothingIsDrawn) {
  AddColouredLine(1);
  doc.m_wRunningCommand = 10025;
  {
    // The failure is confined to this scope. Both passes give up without drawing, yet the running
    // command and the back buffer flag must be as they were before.
    platform::ScopedAllocFailure failing;
    doc.DrawAllEntities(&dc, &view, nullptr, 0, nullptr);
    doc.DrawUnselectedEntities(&dc, &view, 0, 1, nullptr);
  }
  EXPECT_EQ(dc.CountOf("Polyline"), 0);
  EXPECT_EQ(doc.m_wRunningCommand, 10025);
  EXPECT_EQ(doc.m_nBackBufferDrawing, 0);
}

TEST_F(DrawAllTest, PenAndBrushChangeOnlyWithTheColour) {
  AddColouredLine(1, 0);
  AddColouredLine(1, 20);
  AddColouredLine(2, 40);
  const platform::Pen before = dc.GetPen();
  doc.DrawAllEntities(&dc, &view, nullptr, 0, nullptr);
  // Three lines lead to two pen changes, because the second line has the colour of the first. One
  // more selection puts the old pen back, and the brush follows the same pattern.
  const std::vector<platform::DcCall> pens = dc.CallsNamed("SelectPen");
  // Colour 1, colour 2, then the pen from before the pass.
  ASSERT_EQ(pens.size(), 3u);
  EXPECT_EQ(dc.GetPen(), before);
  EXPECT_EQ(dc.CountOf("SelectBrush"), 3);
}

TEST_F(DrawAllTest, EscapeInTheQueueStopsTheRepaint) {
  // The heights repeat from 0 to 199, so all 1000 lines stay inside the view, which reaches 300
  // above its middle. A missing line is then due to the key and not to clipping.
  for (int n = 0; n < 1000; ++n) AddColouredLine(1, n % 200);
  app.app.m_messageLoop.PostMessage(platform::kNoWindow, platform::kWmKeyDown, platform::kVkEscape, 0);
  doc.DrawAllEntities(&dc, &view, nullptr, kDrawBreakOnEsc | kDrawSetBreakFlag, nullptr);
  // The queue is looked at before the first line is drawn, so a key that is already waiting stops
  // the pass at once. The second flag is what passes the stop on to the frame's m_nBreak.
  EXPECT_EQ(dc.CountOf("Polyline"), 0);
  EXPECT_EQ(app.frame.m_nBreak, 1);

  // Without the Esc flag the whole drawing comes out.
  app.frame.m_nBreak = 0;
  dc.Clear();
  app.app.m_messageLoop.PostMessage(platform::kNoWindow, platform::kWmKeyDown, platform::kVkEscape, 0);
  doc.DrawAllEntities(&dc, &view, nullptr, 0, nullptr);
  EXPECT_EQ(dc.CountOf("Polyline"), 1000);
}

TEST_F(DrawAllTest, EscapeDoesNotStopARepaintWhileAMacroRuns) {
  for (int n = 0; n < 50; ++n) AddColouredLine(1, n);
  int runner = 0;
  // A runner window that is not null stands for a running macro. The pointer refers to a local
  // variable, so it is taken back before the test ends and the fixture is torn down.
  app.app.m_macro.runnerWindow = &runner;
  app.app.m_messageLoop.PostMessage(platform::kNoWindow, platform::kWmKeyDown, platform::kVkEscape, 0);
  doc.DrawAllEntities(&dc, &view, nullptr, kDrawBreakOnEsc | kDrawBreakOnLeftButton, nullptr);
  app.app.m_macro.runnerWindow = nullptr;
  EXPECT_EQ(dc.CountOf("Polyline"), 50);
}

TEST_F(DrawAllTest, ForwardFlagDropsAStopRequestMadeBeforeThePass) {
  for (int n = 0; n < 20; ++n) AddColouredLine(1, n);
  // A request left over from earlier must not end the new pass: it is cleared and all 20 lines are
  // drawn.
  app.frame.m_nPendingStop = 1;
  doc.DrawAllEntities(&dc, &view, nullptr, kDrawForward, nullptr);
  EXPECT_EQ(dc.CountOf("Polyline"), 20);
  EXPECT_EQ(app.frame.m_nPendingStop, 0);
}

TEST_F(DrawAllTest, MouseMovesEndTheSelectionPassOnlyBeyondTenPixels) {
  for (int n = 0; n < 30; ++n) AddColouredLine(1, n);
  view.lastMovePos = {100, 100};
  struct Case {
    int x, y;
    int drawn;
  };
  // The limit applies to x and y separately. From (100, 100), the point (110, 90) is 10 away on
  // both axes and the pass goes on, while 111 or 89 is 11 away on one axis and ends it.
  for (const Case c : {Case{110, 90, 30}, Case{111, 100, 0}, Case{100, 89, 0}}) {
    dc.Clear();
    platform::Message m;
    // Empties the queue so that a move posted for an earlier case cannot decide this one.
    while (app.app.m_messageLoop.PeekMessage(m, platform::kPmRemove)) {
    }
    app.app.m_messageLoop.PostMessage(platform::kNoWindow, platform::kWmMouseMove, 0,
                                      platform::MakeLParam(c.x, c.y));
    doc.DrawUnselectedEntities(&dc, &view, 0, 0, nullptr);
    EXPECT_EQ(dc.CountOf("Polyline"), c.drawn) << c.x << "," << c.y;
  }
  // noBreak: the mouse is not looked at.
  dc.Clear();
  doc.DrawUnselectedEntities(&dc, &view, 0, 1, nullptr);
  EXPECT_EQ(dc.CountOf("Polyline"), 30);
}

// ---- Point marks ---------------------------------------------------------------------

TEST_F(DrawAllTest, ClearPointSelectionMarks) {
  doctest::Add(doc, kEntVector, {Pt(0, 0), Pt(1, 0), Pt(2, 0)});
  doctest::Add(doc, kEntCircleArc, {Pt(0, 0), Pt(5, 0)});
  // The marks are bits in the w of a stored point, so 3 means both bits are set. PutPoints writes
  // them straight into the point table.
  const PointRecord vector[3] = {Pt(0, 0, 0, 1), Pt(1, 0, 0, 2), Pt(2, 0, 0, 3)};
  const PointRecord circle[2] = {Pt(0, 0, 0, 3), Pt(5, 0, 0, 1)};
  doc.PutPoints(vector, 3, doc.GetEntityFirstPoint(0), 1);
  doc.PutPoints(circle, 2, doc.GetEntityFirstPoint(1), 1);
  auto w = [&](std::int32_t entity, int n) {
    PointRecord p{};
    doc.GetEntityPoint(entity, n, p);
    return static_cast<int>(p.w);
  };
  // This list holds types alone and ends with a 0; unlike a drawing filter it has no flag byte in
  // front.
  const char vectorsOnly[] = {static_cast<char>(kEntVector), 0};
  // Clearing bit 0 in the vector turns 1, 2, 3 into 0, 2, 2.
  doc.ClearPointSelectionMarks(0x01, vectorsOnly);
  EXPECT_EQ(w(0, 0), 0);
  EXPECT_EQ(w(0, 1), 2);
  EXPECT_EQ(w(0, 2), 2);
  EXPECT_EQ(w(1, 0), 3);  // not a listed type

  // Both bits asked: bit 0 goes first, bit 1 only where bit 0 was clear.
  doc.ClearPointSelectionMarks(0x03, nullptr);
  EXPECT_EQ(w(0, 1), 0);
  EXPECT_EQ(w(0, 2), 0);
  // The 3 loses bit 0 in this call and keeps bit 1, so it takes another call to bring such a point
  // down to 0.
  EXPECT_EQ(w(1, 0), 2);
  EXPECT_EQ(w(1, 1), 0);

  // Selected entities are left alone with 0x04.
  Select(1);
  // 0x06 asks for bit 1 together with the exception for selected entities, so the 2 on the
  // selected circle stays.
  doc.ClearPointSelectionMarks(0x06, nullptr);
  EXPECT_EQ(w(1, 0), 2);
}

// ---- The hit test of the selection -------------------------------------------------------

class PickTest : public DrawAllTest {
 protected:
  // Turns on picking by points; without it a pick finds the selection's handle and no vertices or
  // segments.
  PickTest() { app.app.m_nPointSelect = 1; }

  // One selected vector of four points (a staircase).
  void SelectStaircase() {
    doctest::Add(doc, kEntVector, {Pt(0, 0), Pt(100, 0), Pt(100, 100), Pt(200, 100)});
    Select(doc.GetEntityCount() - 1);
  }
  // A bitmap entity 120 wide and 80 high at (10, 20).
  std::int32_t AddBitmap() {
    EntityRecord r{};
    r.color = 0x02000000;
    r.entityType = kEntBitmap;
    r.layer = 1;
    // Three corners define the box: its width is 130 - 10 = 120 and its height 100 - 20 = 80. The
    // fourth corner, (10, 100), is worked out when the box is asked for.
    PointRecord pts[3] = {Pt(10, 20), Pt(130, 20), Pt(130, 100)};
    char name[] = "picture.bmp";
    doc.AppendEntityWithPoints(r, name, pts, 3, 0, 0);
    return doc.GetEntityCount() - 1;
  }
  // Returns the kind of hit and hands back the entity, the position in it and the cursor, which
  // moves onto the point if one was hit.
  int Pick(PointRecord& cursor, std::int32_t& entity, std::int32_t& position) {
    return doc.PickSelectionHandle(&view, cursor, entity, position);
  }
};

TEST_F(PickTest, VerticesAndSegmentsOfASingleLine) {
  SelectStaircase();
  struct Case {
    const char* name;
    PointRecord cursor;
    int kind;
    int position;
    bool snapped;
  };
  // For a vertex the position is its index. An end segment reports the end vertex of the line, 0
  // or 3, while the inner segment from 1 to 2 reports its far point, 2.
  const Case cases[] = {
      {"inner vertex", Pt(102, 2), kHitInnerVertex, 1, true},
      {"end vertex", Pt(199, 101), kHitEndVertex, 3, true},
      {"first segment", Pt(50, 2), kHitEndSegment, 0, false},
      {"second (inner) segment", Pt(102, 50), kHitInnerSegment, 2, false},
      {"last segment", Pt(150, 98), kHitEndSegment, 3, false},
      {"away from it", Pt(50, 50), kHitNothing, -1, false},
  };
  for (const Case& c : cases) {
    PointRecord cursor = c.cursor;
    // Starting values that no hit can produce, so an output that was not written shows up.
    std::int32_t entity = -5, position = -1;
    EXPECT_EQ(Pick(cursor, entity, position), c.kind) << c.name;
    if (c.kind == kHitNothing) continue;
    EXPECT_EQ(entity, 0) << c.name;
    EXPECT_EQ(position, c.position) << c.name;
    // A vertex pulls the cursor onto itself, so (102, 2) becomes (100, 0). A segment leaves the
    // cursor where it was.
    if (c.snapped) {
      PointRecord vertex{};
      doc.GetEntityPoint(0, c.position, vertex);
      EXPECT_EQ(cursor.x, vertex.x) << c.name;
      EXPECT_EQ(cursor.y, vertex.y) << c.name;
    } else {
      EXPECT_EQ(cursor.x, c.cursor.x) << c.name;
    }
  }
}

TEST_F(PickTest, CommandsByKindAndKeys) {
  SelectStaircase();
  struct Case {
    PointRecord cursor;
    int keys;
    std::uint16_t command;
  };
  // The same spot leads to different commands by key. On an inner vertex no key moves it, Ctrl
  // cuts the line and Ctrl with Shift removes the point. Shift extends the line from an end vertex
  // or an end segment, and an inner segment without keys gets a new point.
  const Case cases[] = {
      {Pt(101, 1), 0, kCmdMovePoints},
      {Pt(101, 1), kHitKeyCtrl, kCmdCutLine},
      {Pt(101, 1), kHitKeyCtrl | kHitKeyShift, kCmdRemovePoint},
      {Pt(0, 1), kHitKeyShift, kCmdExtendLine},
      {Pt(0, 1), 0, kCmdMovePoints},
      {Pt(102, 50), 0, kCmdAddPoint},
      {Pt(102, 50), kHitKeyCtrl, kCmdCutLine},
      {Pt(50, 2), kHitKeyShift, kCmdExtendLine},
      {Pt(50, 2), kHitKeyCtrl, kCmdCutLine},
      {Pt(50, 50), 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(doc.HitTestSelection(&view, c.cursor, c.keys | kHitKeyLeftButton), c.command)
        << c.cursor.x << "," << c.cursor.y << " keys " << c.keys;
  // The pick is kept for the command that follows.
  doc.HitTestSelection(&view, Pt(102, 1), kHitKeyLeftButton);
  EXPECT_EQ(doc.m_dragPick.edit.entity, 0);
  EXPECT_EQ(doc.m_dragPick.edit.index, 1);
  // The stored point is the vertex itself, x = 100, not the clicked x = 102.
  EXPECT_EQ(doc.m_dragPick.edit.slot[0].x, 100.0);
}

TEST_F(PickTest, FirstHandleStartsAMoveOrCopyDrag) {
  SelectStaircase();
  doc.Handles().count = 1;
  // The handle lies well away from the line, and the cursor at (63, 44) is 3 and 4 units off it, a
  // distance of 5. So the handle alone can answer here.
  doc.Handles().points[0] = Pt(60, 40);
  EXPECT_EQ(doc.HitTestSelection(&view, Pt(63, 44), kHitKeyLeftButton), kCmdMoveSelectionDrag);
  EXPECT_EQ(doc.HitTestSelection(&view, Pt(63, 44), kHitKeyLeftButton | kHitKeyCtrl), kCmdCopySelectionDrag);
  // The drag frame: the selection's size from (0, 0, 0), the handle relative
  // to the minimum corner.
  EXPECT_EQ(doc.m_dragPick.box.minimum.x, 0.0);
  EXPECT_NEAR(doc.m_dragPick.box.maximum.x, 200.0, 1e-9);
  EXPECT_NEAR(doc.m_dragPick.box.maximum.y, 100.0, 1e-9);
  EXPECT_EQ(doc.m_dragPick.box.handleCount, 1);
  EXPECT_NEAR(doc.m_dragPick.box.handles[0].x, 60.0, 1e-9);
  EXPECT_NEAR(doc.m_dragPick.box.handles[0].y, 40.0, 1e-9);

  // In animation mode only the move drag survives.
  doc.m_bAnimationMode = true;
  // Ctrl would ask for the copy drag, which animation mode refuses. The vertex near (101, 1) is
  // refused as well, although it would start a point move in normal mode.
  EXPECT_EQ(doc.HitTestSelection(&view, Pt(63, 44), kHitKeyLeftButton | kHitKeyCtrl), 0);
  EXPECT_EQ(doc.HitTestSelection(&view, Pt(63, 44), kHitKeyLeftButton), kCmdMoveSelectionDrag);
  EXPECT_EQ(doc.HitTestSelection(&view, Pt(101, 1), kHitKeyLeftButton), 0);
}

TEST_F(PickTest, EntitySelectModeOnlyKnowsTheHandle) {
  SelectStaircase();
  app.app.m_nPointSelect = 0;
  // The cursor is close to vertex 1 of the staircase, yet nothing is hit until a handle is placed
  // at the same spot.
  PointRecord cursor = Pt(101, 1);
  std::int32_t entity = 0, position = 0;
  EXPECT_EQ(Pick(cursor, entity, position), kHitNothing);
  doc.Handles().count = 1;
  doc.Handles().points[0] = Pt(101, 1);
  EXPECT_EQ(Pick(cursor, entity, position), kHitFirstHandle);
}

TEST_F(PickTest, BitmapBoxPoints) {
  const std::int32_t bitmap = AddBitmap();
  PointRecord box[8];
  EXPECT_EQ(doc.GetTextBoxPoints(&view, bitmap, box), 1);
  // Points 0 to 3 are the corners in order, and 4 to 7 are the middles of the sides 0-1, 1-2, 2-3
  // and 3-0. Point 4, for example, is at x = (10 + 130) / 2 = 70.
  const double expected[8][2] = {{10, 20}, {130, 20}, {130, 100}, {10, 100},
                                 {70, 20}, {130, 60}, {70, 100},  {10, 60}};
  for (int k = 0; k < 8; ++k) {
    EXPECT_NEAR(box[k].x, expected[k][0], 1e-6) << k;
    EXPECT_NEAR(box[k].y, expected[k][1], 1e-6) << k;
  }
  Select(bitmap);
  // Corner 2 of the box: kind 11, the Resize command.
  PointRecord cursor = Pt(129, 101);
  std::int32_t entity = -1, position = -1;
  EXPECT_EQ(Pick(cursor, entity, position), 11);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(doc.HitTestSelection(&view, Pt(129, 101), kHitKeyLeftButton), kCmdResizeObject);
  // The side 1-2 midpoint.
  cursor = Pt(131, 61);
  EXPECT_EQ(Pick(cursor, entity, position), 10);
}

TEST_F(PickTest, TextBoxTurnsWithTheTextAndFollowsItsAlignment) {
  // 100 wide, 20 high, turned by 90 degrees and centred on its point.
  EntityRecord r{};
  r.entityType = kEntText2D;
  r.layer = 1;
  // For a text this field holds the turning angle in degrees, and the line type below holds the
  // alignment.
  r.lineScale = 90.0f;
  r.lineType = 1;
  // The second point gives the width of the text and the third its height.
  PointRecord pts[3] = {Pt(0, 0), Pt(100, 0), Pt(0, 20)};
  char text[kAppendTextRoom] = "abc";  // appends write the font suffix in place
  doc.AppendEntityWithPoints(r, text, pts, 3, 0, 0);
  PointRecord box[8];
  doc.GetTextBoxPoints(&view, doc.GetEntityCount() - 1, box);
  // Centring puts the box at x = -50 to 50 and y = 0 to 20. A turn by 90 degrees takes (x, y) to
  // (-y, x), so the corner (-50, 0) becomes (0, -50) and (50, 20) becomes (-20, 50).
  const double expected[4][2] = {{0, -50}, {0, 50}, {-20, 50}, {-20, -50}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(box[k].x, expected[k][0], 1e-6) << k;
    EXPECT_NEAR(box[k].y, expected[k][1], 1e-6) << k;
  }
  EXPECT_NEAR(box[7].x, -10.0, 1e-6);  // the middle of side 3-0
  EXPECT_NEAR(box[7].y, -50.0, 1e-6);
}

TEST_F(PickTest, PointsOfOtherSelectedEntities) {
  doctest::Add(doc, kEntCircleArc, {Pt(0, 0), Pt(50, 0)});
  doctest::Add(doc, kEntVector, {Pt(300, 0), Pt(300, 50)});
  // With two entities selected, the end of a vector is reported as a plain entity point and not as
  // an end vertex, which is what a single selected line gives.
  Select(0);
  Select(1);
  PointRecord cursor = Pt(299, 52);
  std::int32_t entity = 0, position = 0;
  EXPECT_EQ(Pick(cursor, entity, position), kHitEntityPoint);
  EXPECT_EQ(entity, 1);
  EXPECT_EQ(position, 1);
  // The cursor is pulled from (299, 52) onto the stored point (300, 50), as with a vertex of a
  // single line.
  EXPECT_EQ(cursor.y, 50.0);
  cursor = Pt(49, 1);
  EXPECT_EQ(Pick(cursor, entity, position), kHitEntityPoint);
  EXPECT_EQ(entity, 0);
  EXPECT_EQ(position, 1);
}

}  // namespace
