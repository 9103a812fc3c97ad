// The per-entity drawers: dispatch by type code, the colour rules (erase,
// selection, colours that would vanish on the paper), the clip box and
// targets, and the state they leave behind.

#include "view/draw/drawentity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/draw/dc.h"
#include "platform/draw/recordingdc.h"
#include "support/appfixture.h"
#include "support/points.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"

#include "view/planviewfixture.h"
#include "view/symbolfixture.h"

namespace {

using testsupport::Pt;

// Document, view, application and draw state come from the base fixture. The shared buffer carries
// points into the document and, for DrawEntityRecord, directly to the drawer, so it must be filled
// again whenever a test needs other points.
class DrawEntityTest : public PlanViewDrawTest {
 protected:

  // Adds an entity of the type over the points; its index.
  int Add(unsigned type, std::initializer_list<PointRecord> pts, const std::string& text = {}) {
    // Writes from the start of the buffer, replacing the points of an earlier call. The entity is
    // appended last, hence count minus one as its index.
    int n = 0;
    for (const PointRecord& p : pts) buffer[n++] = p;
    EXPECT_EQ(doc.AddEntity(type, buffer.data(), n, text, 0), 1);
    return doc.GetEntityCount() - 1;
  }

  // Segments drawn as polylines into the context (a joint may be repeated).
  static int Segments(const platform::RecordingDC& dc) {
    int n = 0;
    // Repeated points are not counted, so the result does not depend on how a drawer joins its
    // pieces: A, B, B, C gives two segments. Comparing i + 1 with the size also keeps an empty
    // list from wrapping the unsigned count.
    for (const platform::DcCall& c : dc.CallsNamed("Polyline"))
      for (std::size_t i = 0; i + 1 < c.points.size(); ++i) n += c.points[i] == c.points[i + 1] ? 0 : 1;
    return n;
  }

  PointWorkBuffer buffer;
};

// ---- Dispatch -------------------------------------------------------------------

TEST_F(DrawEntityTest, EachTypeReachesItsDrawer) {
  // Tests the dispatch and not the shapes: for each type the context must contain the one call
  // that is typical of its drawer.
  struct Case {
    const char* name;
    unsigned type;
    std::vector<PointRecord> points;
    std::string text;
    const char* call;  // the call the drawing must contain; null for nothing drawn
  };
  const std::vector<Case> cases = {
      {"vector", kEntVector, {Pt(-50, -50), Pt(50, 40), Pt(60, -20)}, "", "Polyline"},
      {"circle", kEntCircleArc, {Pt(0, 0), Pt(40, 0)}, "", "Polyline"},
      {"ellipse", kEntEllipse, {Pt(0, 0), Pt(60, 0), Pt(0, 30)}, "", "Polyline"},
      {"curve", kEntCurve, {Pt(-60, 0), Pt(-20, 40), Pt(20, -30), Pt(60, 10)}, "", "Polyline"},
      {"bezier", kEntBezier, {Pt(-60, 0), Pt(-20, 40), Pt(20, -30), Pt(60, 10)}, "", "Polyline"},
      {"plane", kEntPlane, {Pt(-40, -40), Pt(40, -40), Pt(40, 40), Pt(-40, -40)}, "", "Polyline"},
      {"solid hatch", kEntHatch, {Pt(-40, -40), Pt(40, -40), Pt(40, 40), Pt(-40, -40), Pt(-39, -40)}, "WIN_SOLID",
       "Polygon"},
      {"arrow", kEntArrow, {Pt(-60, 0), Pt(40, 0), Pt(0, 0), Pt(10, 0)}, "", "Polyline"},
      {"point mark", kEntPointMark, {Pt(20, 20), Pt(0, 0), Pt(16, 0)}, "", "Polyline"},
      {"bezier curve", kEntBezierCurve, {Pt(-60, 0), Pt(-40, 30), Pt(-20, 30), Pt(0, 0), Pt(20, -30), Pt(40, -30),
                                          Pt(60, 0)}, "", "Polyline"},
      // Types without a drawer draw nothing.
      {"type 6", 6, {Pt(0, 0), Pt(10, 10)}, "", nullptr},
      {"type 50", 50, {Pt(0, 0), Pt(10, 10)}, "", nullptr},
      {"type 200", 200, {Pt(0, 0), Pt(10, 10)}, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int n = 0;
    for (const PointRecord& p : c.points) buffer[n++] = p;
    ASSERT_EQ(doc.AddEntity(c.type, buffer.data(), n, c.text, 0), 1);
    platform::RecordingDC dc;
    // Draws the entity just added, into a context of its own, so calls from an earlier row cannot
    // satisfy this one.
    DrawEntity(&dc, &view, doc.GetEntityCount() - 1, 0, 0, nullptr);
    // For a type without a drawer the requirement is stricter than a missing shape: the context
    // must receive no call, not even the selection of a pen.
    if (c.call)
      EXPECT_GT(dc.CountOf(c.call), 0);
    else
      EXPECT_TRUE(dc.Calls().empty());
  }
}

TEST_F(DrawEntityTest, FullCircleResolutionOnScreenAndPrinter) {
  const int circle = Add(kEntCircleArc, {Pt(0, 0), Pt(100, 0)});
  struct Case {
    bool printing;
    bool byRecord;
    int segments;
  };
  // The resolution depends on two things. A stored circle gets 96 segments on screen and 180 on a
  // printer, while one given as a record gets 48 and 128.
  for (const Case& c : {Case{false, false, 96}, Case{true, false, 180}, Case{false, true, 48}, Case{true, true, 128}}) {
    SCOPED_TRACE(testing::Message() << "printing " << c.printing << " record " << c.byRecord);
    platform::RecordingDC dc;
    dc.SetPrinting(c.printing);
    if (c.byRecord) {
      EntityRecord record{};
      std::int32_t n = 0;
      doc.GetEntityRecord(circle, record);
      doc.GetEntityPoints(circle, buffer.data(), n);
      // DrawEntityRecord works with the clip box already in the state, whereas DrawEntity sets one
      // itself. The box is made much larger than the circle of radius 100, so no segment is
      // clipped away and the count stays exact.
      state->clipBox = DrawClipBox{-1000, -1000, 1000, 1000};
      DrawEntityRecord(&dc, &view, nullptr, buffer.data(), record, {}, 0, 0, -1);
    } else {
      // When printing, the clip box comes from the page rectangle, so it has to be set for the
      // circle to appear.
      view.print.pageRect = platform::IntRect{0, 0, 640, 480};
      DrawEntity(&dc, &view, circle, 0, 0, nullptr);
    }
    EXPECT_EQ(Segments(dc), c.segments);
  }
}

TEST_F(DrawEntityTest, HiddenPlaneEdgeIsLeftOutOnlyByTheStoredDrawer) {
  // The edge that starts at the flagged point is hidden.
  int n = 0;
  for (const PointRecord& p : {Pt(-40, -40), Pt(40, -40, 0, 0, 1), Pt(40, 40), Pt(-40, 40), Pt(-40, -40)})
    buffer[n++] = p;
  // Five points make four edges. The flag sits on the second point, so the edge from (40, -40) to
  // (40, 40) is the hidden one and the stored drawer leaves three.
  ASSERT_EQ(doc.AddEntity(kEntPlane, buffer.data(), n, {}, 0), 1);
  const int plane = doc.GetEntityCount() - 1;
  platform::RecordingDC stored;
  DrawEntity(&stored, &view, plane, 0, 0, nullptr);
  EXPECT_EQ(Segments(stored), 3);

  EntityRecord record{};
  std::int32_t count = 0;
  doc.GetEntityRecord(plane, record);
  doc.GetEntityPoints(plane, buffer.data(), count);
  // Confirms that the flag survived storage. Without this, four segments could simply mean that
  // the flag had been lost.
  ASSERT_EQ(buffer[1].flag, 1);
  platform::RecordingDC given;
  DrawEntityRecord(&given, &view, nullptr, buffer.data(), record, {}, 0, 0, -1);
  EXPECT_EQ(Segments(given), 4);
}

TEST_F(DrawEntityTest, GridRowByRecordDrawsRungsToThePreviousRowAndTheRow) {
  EntityRecord record{};
  record.entityType = kEntGridRow;
  record.pointCount = 3;
  record.color = 0x02000000;
  // A line type and a thickness are given on purpose, so that the checks below show the drawer
  // setting them aside.
  record.lineType = 4;
  record.lineThickness = 5.0f;
  const PointRecord previous[3] = {Pt(-40, 0), Pt(0, 0), Pt(40, 0)};
  for (int i = 0; i < 3; ++i) buffer[i] = Pt(-40 + 40 * i, 30);
  platform::RecordingDC dc;
  DrawEntityRecord(&dc, &view, previous, buffer.data(), record, {}, 0, 0, -1);
  // Three rungs, one from each point to its counterpart in the previous row, and two segments
  // along the row itself.
  EXPECT_EQ(Segments(dc), 3 + 2);
  EXPECT_EQ(state->lineStyle, 0);  // grid rows are drawn solid and thin
  EXPECT_EQ(state->lineWidth, 0.0);

  platform::RecordingDC header;
  // The header record goes in with the same points and colour, yet must leave the context
  // untouched.
  record.entityType = kEntGridHeader;
  DrawEntityRecord(&header, &view, nullptr, buffer.data(), record, {}, 0, 0, -1);
  EXPECT_TRUE(header.Calls().empty());
}

// Draws one symbol along both paths, as a stored entity and as a record with its text, and
// compares the resulting lines. The definition is registered under the name that the symbol's text
// refers to, and it holds a single line, so one polyline is expected from either path.
TEST_F(DrawEntityTest, SymbolGivenAsARecordIsDrawnThroughItsDefinitionAsAStoredOneIs) {
  symboltest::BlockBuilder block({symboltest::P(0, 0)});
  block.Add(symboltest::Record(kEntVector), {symboltest::P(0, 0), symboltest::P(30, 20)});
  block.Register(doc, "mark.hvd");
  const int symbol = Add(kEntSymbol, {Pt(0, 0), Pt(1, 0), Pt(0, 1), Pt(0, 0, 1), Pt(10, 10)}, "mark.hvd");
  platform::RecordingDC stored;
  DrawEntity(&stored, &view, symbol, 0, 0, nullptr);
  const std::vector<platform::DcCall> storedLines = stored.CallsNamed("Polyline");
  ASSERT_EQ(storedLines.size(), 1u);

  EntityRecord record{};
  std::int32_t count = 0;
  doc.GetEntityRecord(symbol, record);
  // The record drawer is handed the points as the document stores them, so both paths start from
  // the same data.
  doc.GetEntityPoints(symbol, buffer.data(), count);
  platform::RecordingDC given;
  EXPECT_EQ(DrawEntityRecord(&given, &view, nullptr, buffer.data(), record, "mark.hvd", kPenIntoDC, 0, -1), 1);
  const std::vector<platform::DcCall> givenLines = given.CallsNamed("Polyline");
  ASSERT_EQ(givenLines.size(), 1u) << "a symbol record draws its definition's line";
  EXPECT_EQ(givenLines[0].points, storedLines[0].points);
}

TEST_F(DrawEntityTest, MissingViewDocumentOrEntityDrawsNothing) {
  const int line = Add(kEntVector, {Pt(0, 0), Pt(10, 10)});
  platform::RecordingDC dc;
  // A view without a document, to be told apart from the null view in the next call.
  CHALVView orphan;
  EXPECT_EQ(DrawEntity(&dc, nullptr, line, 0, 0, nullptr), 0);
  EXPECT_EQ(DrawEntity(&dc, &orphan, line, 0, 0, nullptr), 0);
  // One past the last index and -1 are the two nearest invalid values. One context is used for the
  // whole test, so its empty call list at the end covers each of the attempts.
  EXPECT_EQ(DrawEntity(&dc, &view, line + 1, 0, 0, nullptr), 0);
  EXPECT_EQ(DrawEntity(&dc, &view, -1, 0, 0, nullptr), 0);
  EntityRecord record{};
  EXPECT_EQ(DrawEntityRecord(&dc, nullptr, nullptr, buffer.data(), record, {}, 1, 0, -1), 0);
  EXPECT_TRUE(dc.Calls().empty());
}

// The document accepts an entity larger than the drawing buffer, so the limit has to be enforced
// when drawing: the call returns 0 and emits no line, not even a shortened one.
TEST_F(DrawEntityTest, AnEntityWithMorePointsThanTheWorkBufferIsNotDrawn) {
  constexpr std::int32_t kTooMany = PointWorkBuffer::kCapacity + 1000;
  // The points go into a vector of their own, because the fixture's buffer, and with it Add, has
  // room for kCapacity points at most.
  std::vector<PointRecord> points(static_cast<std::size_t>(kTooMany) + 2);
  for (std::int32_t i = 0; i < kTooMany; ++i) points[static_cast<std::size_t>(i)] = Pt(i * 0.01, 0);
  EntityRecord record{};
  record.entityType = kEntVector;
  char text[1] = {};
  ASSERT_EQ(doc.AppendEntityWithPoints(record, text, points.data(), kTooMany, 0, 0), 1);
  platform::RecordingDC dc;
  EXPECT_EQ(DrawEntity(&dc, &view, doc.GetEntityCount() - 1, 0, 0, nullptr), 0);
  EXPECT_TRUE(dc.CallsNamed("Polyline").empty());
}

// ---- Colours -----------------------------------------------------------------------

TEST_F(DrawEntityTest, ColourOfTheStateFollowsEraseAndSelection) {
  const int line = Add(kEntVector, {Pt(0, 0), Pt(10, 10)});
  doc.SetEntityColor(line, 0x02123456);
  struct Case {
    bool selected;
    bool erase;
    std::int32_t colour;
  };
  // Erasing wins over selection: a selected entity is erased in the white of the paper, not in the
  // selection colour. Without erasing, the selection colour replaces the entity's own.
  for (const Case& c : {Case{false, false, 0x02123456}, Case{true, false, 0x02C800C8}, Case{false, true, 0x02FFFFFF},
                        Case{true, true, 0x02FFFFFF}}) {
    // Flags are written in each round, so the mark from the previous case does not carry over.
    doc.SetEntityFlags(line, c.selected ? kMarkSelected : 0);
    platform::RecordingDC dc;
    DrawEntity(&dc, &view, line, 0, c.erase, nullptr);
    EXPECT_EQ(state->color, c.colour) << "selected " << c.selected << " erase " << c.erase;
  }
}

// A record whose colour equals the paper would be invisible, so it is drawn in the inverse of the
// paper. Yellow paper 0x00FFFF inverts to 0xFF0000, and the top byte stays 0x02. Just the low 24
// bits are compared, which is why 0x00FFFFFF matches the paper 0x02FFFFFF. Solid hatches and the
// contents of symbols keep their colour.
TEST_F(DrawEntityTest, PaperColouredRecordIsDrawnInThePapersInverse) {
  struct Case {
    const char* name;
    std::int32_t paper;
    std::int32_t colour;
    unsigned type;
    std::string text;
    std::int32_t symbolMarker;
    std::int32_t drawn;
  };
  const Case cases[] = {
      {"white on white", 0x02FFFFFF, 0x02FFFFFF, kEntVector, "", 0, 0x02000000},
      {"plain RGB on palette paper", 0x02FFFFFF, 0x00FFFFFF, kEntVector, "", 0, 0x02000000},
      {"blue on yellow paper", 0x0200FFFF, 0x0200FFFF, kEntVector, "", 0, 0x02FF0000},
      {"other colour", 0x02FFFFFF, 0x02FF0000, kEntVector, "", 0, 0x02FF0000},
      {"solid hatch keeps", 0x02FFFFFF, 0x02FFFFFF, kEntHatch, "win_solid", 0, 0x02FFFFFF},
      {"line hatch inverts", 0x02FFFFFF, 0x02FFFFFF, kEntHatch, "WIN_CROSS", 0, 0x02000000},
      {"symbol contents keep", 0x02FFFFFF, 0x02FFFFFF, kEntVector, "", -1, 0x02FFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.app.m_crPaperColor = c.paper;
    // The record drawer reads this from the state, so it is set by hand; -1 stands for drawing
    // inside a symbol.
    state->symbolMarker = c.symbolMarker;
    EntityRecord record{};
    record.entityType = static_cast<std::uint8_t>(c.type);
    record.color = c.colour;
    // A hatch uses all five points, the outline and one more; a line takes the first two of the
    // same buffer.
    record.pointCount = c.type == kEntHatch ? 5 : 2;
    int i = 0;
    for (const PointRecord& p : {Pt(0, 0), Pt(40, 0), Pt(40, 40), Pt(0, 0), Pt(1, 0)}) buffer[i++] = p;
    platform::RecordingDC dc;
    const platform::Pen before = dc.GetPen();
    DrawEntityRecord(&dc, &view, nullptr, buffer.data(), record, c.text, kPenIntoDC, 0, -1);
    // The replacement is written into the caller's record, so a caller that goes on using the
    // record sees the changed colour. The state, by contrast, still holds the original.
    EXPECT_EQ(record.color, c.drawn);
    EXPECT_EQ(state->color, c.colour);  // the state keeps the record's colour
    if (c.type == kEntHatch) {
      // A hatch may be filled by polygons or set pixel by pixel, so either kind of call counts.
      EXPECT_GT(dc.CountOf("Polygon") + dc.CountOf("SetPixelV"), 0);
    } else {
      const auto lines = dc.CallsNamed("Polyline");
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines[0].pen.color, static_cast<platform::ColorRef>(c.drawn));
    }
    // The text colour follows the drawn colour for each type here, not just for entities with
    // text.
    EXPECT_EQ(dc.GetTextColor(), static_cast<platform::ColorRef>(c.drawn));
    EXPECT_EQ(dc.GetPen(), before);  // deselected at the end
  }
}

TEST_F(DrawEntityTest, PenModeSelectsTheColourIntoTheContextAndTheBackBuffer) {
  platform::RecordingDC dc;
  platform::RecordingDC back;
  // For the echo three things are set: the document's switch, the view's own switch and a context
  // to draw into.
  doc.m_nBackBufferDrawing = 1;
  view.backBufferOn = 1;
  view.backBufferContext = &back;
  EntityRecord record{};
  record.entityType = kEntVector;
  record.color = 0x02003399;
  record.pointCount = 2;
  buffer[0] = Pt(0, 0);
  buffer[1] = Pt(30, 30);
  // The two mode bits select the pen into one target each. Both contexts must show the record's
  // pen and brush while drawing and their default pen afterwards.
  DrawEntityRecord(&dc, &view, nullptr, buffer.data(), record, {}, kPenIntoDC | kPenIntoBackBuffer, 0, -1);
  for (const platform::RecordingDC* target : {&dc, &back}) {
    const auto lines = target->CallsNamed("Polyline");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].pen, platform::SolidPen(0x02003399, 1));
    EXPECT_EQ(lines[0].brush, platform::SolidBrush(0x02003399));
    EXPECT_EQ(target->GetPen(), platform::Pen{});
  }
  EXPECT_EQ(state->backBufferDC, &back);

  // Pen mode 0 uses the caller's pen and no back buffer.
  platform::RecordingDC plain;
  // Cleared so that the check below sees the second call alone. The view's back buffer is still
  // switched on, which shows that pen mode 0 by itself keeps the echo away.
  back.Clear();
  DrawEntityRecord(&plain, &view, nullptr, buffer.data(), record, {}, 0, 0, -1);
  EXPECT_EQ(plain.CountOf("SelectPen"), 0);
  EXPECT_TRUE(back.Calls().empty());
  EXPECT_EQ(state->backBufferDC, nullptr);
}

// ---- Clip box and targets ----------------------------------------------------------------

TEST_F(DrawEntityTest, ClipBoxIsTheAreaToDrawWidenedByOnePixel) {
  const int line = Add(kEntVector, {Pt(0, 0), Pt(10, 10)});
  struct Case {
    const char* name;
    // A plain function pointer suffices, as the lambdas below capture nothing.
    void (*prepare)(platform::RecordingDC&, CHALVView&);
    DrawClipBox box;
  };
  // The boxes list minimum x and y, then maximum x and y. A surface of 640 by 480 becomes -1, -1,
  // 641, 481, and a clip of 10, 20, 100, 200 becomes 9, 19, 101, 201. Cutting out a hole leaves a
  // region that one rectangle cannot describe, so the whole client area is used.
  const Case cases[] = {
      {"whole surface", [](platform::RecordingDC&, CHALVView&) {}, {-1, -1, 641, 481}},
      {"narrowed", [](platform::RecordingDC& dc, CHALVView&) { dc.IntersectClipRect(10, 20, 100, 200); },
       {9, 19, 101, 201}},
      {"not a rectangle: the client area",
       [](platform::RecordingDC& dc, CHALVView&) { dc.ExcludeClipRect(10, 10, 20, 20); }, {-1, -1, 641, 481}},
      {"printing: the print rectangle",
       [](platform::RecordingDC& dc, CHALVView& v) {
         // The page rectangle takes the place of the context's clip when printing: 5, 6, 305, 406
         // widened to 4, 5, 306, 407.
         dc.SetPrinting(true);
         v.print.pageRect = platform::IntRect{5, 6, 305, 406};
       },
       {4, 5, 306, 407}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::RecordingDC dc;
    c.prepare(dc, view);
    DrawEntity(&dc, &view, line, 0, 0, nullptr);
    EXPECT_EQ(state->clipBox.minX, c.box.minX);
    EXPECT_EQ(state->clipBox.minY, c.box.minY);
    EXPECT_EQ(state->clipBox.maxX, c.box.maxX);
    EXPECT_EQ(state->clipBox.maxY, c.box.maxY);
    EXPECT_EQ(state->backBufferDC, nullptr);
    EXPECT_EQ(state->originX, 0);
  }
}

TEST_F(DrawEntityTest, BackBufferTargetGetsTheLineShiftedByItsOrigin) {
  const int line = Add(kEntVector, {Pt(-20, -20), Pt(30, 10)});
  platform::RecordingDC back(1280, 960);
  doc.m_nBackBufferDrawing = 1;
  view.backBufferOn = 1;
  view.backBufferContext = &back;
  // The buffer is larger than the window and starts 320 pixels left of it and 240 above. In client
  // coordinates it spans -320 to 960 and -240 to 720, which widened by one gives the clip box
  // checked below.
  view.backBufferOrigin = platform::IntPoint{-320, -240};
  view.backBufferSize[0] = 1280;
  view.backBufferSize[1] = 960;
  // Makes the clip box follow the buffer instead of the window; the second half of the test
  // switches it off again.
  view.redrawStrips = true;

  platform::RecordingDC dc;
  DrawEntity(&dc, &view, line, 0, 0, nullptr);
  EXPECT_EQ(state->backBufferDC, &back);
  EXPECT_EQ(state->originX, -320);
  EXPECT_EQ(state->clipBox.minX, -321);
  EXPECT_EQ(state->clipBox.minY, -241);
  EXPECT_EQ(state->clipBox.maxX, 961);
  EXPECT_EQ(state->clipBox.maxY, 721);
  const auto mine = dc.CallsNamed("Polyline");
  const auto theirs = back.CallsNamed("Polyline");
  ASSERT_EQ(mine.size(), 1u);
  ASSERT_EQ(theirs.size(), 1u);
  // A buffer position is the client position minus the origin, and minus -320 means 320 pixels
  // further right.
  EXPECT_EQ(theirs[0].points[0].x, mine[0].points[0].x + 320);
  EXPECT_EQ(theirs[0].points[0].y, mine[0].points[0].y + 240);

  // Without redraw strips the clip box is the context's.
  view.redrawStrips = false;
  DrawEntity(&dc, &view, line, 0, 0, nullptr);
  EXPECT_EQ(state->clipBox.maxX, 641);

  // No echo on a printer or while the drawing is written as a metafile.
  for (int which = 0; which < 2; ++which) {
    // The earlier calls have echoed into the buffer, so its record is emptied before each round.
    // Round 0 prints, round 1 writes a metafile.
    back.Clear();
    platform::RecordingDC other;
    other.SetPrinting(which == 0);
    doc.m_nMetafileOutput = which == 1;
    DrawEntity(&other, &view, line, 0, 0, nullptr);
    EXPECT_EQ(state->backBufferDC, nullptr);
    EXPECT_TRUE(back.Calls().empty());
  }
}

// ---- State left behind and the work buffer ------------------------------------------------

TEST_F(DrawEntityTest, LineStyleIsResetAfterTheCallAndTheDashWalkBeforeIt) {
  // The line style is put back to 0 after drawing, so a dashed entity cannot affect what is drawn
  // next. The position in the dash pattern is reset at the start instead, so a line begins its
  // pattern afresh.
  const int line = Add(kEntVector, {Pt(0, 0), Pt(10, 10)});
  doc.SetEntityLineType(line, 3);
  platform::RecordingDC styled;
  DrawEntity(&styled, &view, line, 0, 0, nullptr);
  EXPECT_EQ(state->lineStyle, 0);
  // A solid line leaves the dash walk where the reset put it.
  doc.SetEntityLineType(line, 0);
  // Values that no reset would produce. The line drawn next is solid and does not advance the
  // pattern, so zeros afterwards must come from the reset.
  state->patternPosition = 4;
  state->patternCarry = 2.5;
  platform::RecordingDC dc;
  DrawEntity(&dc, &view, line, 0, 0, nullptr);
  EXPECT_EQ(state->lineStyle, 0);
  EXPECT_EQ(state->patternPosition, 0);
  EXPECT_EQ(state->patternCarry, 0.0);
}

// The main frame owns one point buffer with a busy flag. A call takes it if it is free and
// releases it on return, which the first check confirms.
TEST_F(DrawEntityTest, SharedWorkBufferIsHeldOnlyForTheCall) {
  const int line = Add(kEntVector, {Pt(0, 0), Pt(10, 10)});
  platform::RecordingDC dc;
  EXPECT_GT(DrawEntity(&dc, &view, line, 0, 0, nullptr), 0);
  EXPECT_FALSE(app.frame.m_bDrawPointBufferBusy);
  // While an outer call holds it, a call gets a buffer of its own.
  app.frame.m_bDrawPointBufferBusy = true;
  dc.Clear();
  EXPECT_GT(DrawEntity(&dc, &view, line, 0, 0, nullptr), 0);
  EXPECT_EQ(dc.CountOf("Polyline"), 1);
  EXPECT_TRUE(app.frame.m_bDrawPointBufferBusy);
  app.frame.m_bDrawPointBufferBusy = false;
  // A lent buffer receives the entity's points.
  PointWorkBuffer lent;
  DrawEntity(&dc, &view, line, 0, 0, &lent);
  // The second point of the line is (10, 10), so the lent buffer was used and still holds the
  // points after the call.
  EXPECT_EQ(lent[1].x, 10.0);
}

}  // namespace
