// What every view shows at once between repaints: the rubber band and the
// crosshair drawn with the inverting pen, the cursor moved to a point (the
// pointer, the click replayed there), entities and boxes drawn straight
// into the windows, and lengths between pixels and world units.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/filecmdfixture.h"
#include "frame/doccommands.h"
#include "frame/mainframe.h"
#include "platform/window/application.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/image.h"
#include "platform/window/messages.h"
#include "platform/window/viewwidget.h"
#include "view/feedback.h"
#include "view/pointlocks.h"
#include "viewcmd_fixture.h"

namespace {

using viewcmdtest::Drawing;
using viewcmdtest::P;

// Command numbers as the tests pass them to the document, the frame and DrawRubberBand().
constexpr std::uint16_t kCmdLine = 10025;
constexpr std::uint16_t kCmdOrthoLine = 10211;
constexpr std::uint16_t kCmdPolygonEdge = 10077;
constexpr std::uint16_t kCmdPolygonCentre = 10078;
constexpr std::int32_t kWhite = 0x02FFFFFF;
constexpr platform::ColorRef kPaperRgb = 0xFFFFFF;
// The low three bytes of the band colour that Shown sets, which is how it reads back from a
// window's image.
constexpr platform::ColorRef kGreen200 = 0x00C800;
// These are bits and may be combined. Most tests turn grid snapping off so that the cursor lands
// exactly on the point they compare.
constexpr std::uint32_t kMoveNoGridSnap = 2;
constexpr std::uint32_t kMoveReplayClick = 4;

// A drawing whose views show their windows' images, with the input live
// and the mouse cursor hidden (the crosshair stands in for it).
struct Shown {
  explicit Shown(bool twoD = true, int views = 1) : d(twoD, views) {
    d.app.app.m_crPaperColor = kWhite;
    d.app.app.m_crRubberColor = 0x0200C800;
    d.app.app.m_cursors.Apply(CursorChoice{CursorKind::kHidden, 0});
    // Each view is painted once so that its window holds real content; the tests then compare
    // images from before and after a direct drawing.
    for (auto& v : d.owned) Paint(*v);
  }
  static void Paint(CHALVView& v) {
    v.Invalidate(true);
    // Makes the paint happen now, so an image grabbed straight afterwards already shows it.
    v.UpdateWindowNow();
  }
  platform::Image Image(int i = 0) {
    platform::Bitmap out;
    EXPECT_TRUE(d.view(i).GrabClientImage(out));
    return out.Image();
  }
  // The window pixel of a world point, and its colour.
  platform::IntPoint Pixel(const PointRecord& world, int i = 0) {
    platform::IntPoint c;
    d.view(i).WorldToClient(world, c);
    const platform::IntRect logical = d.view(i).LogicalClientRect();
    // WorldToClient() gives logical coordinates, whose zero need not be the window's top left
    // corner. If the logical left were -200, an x of 30 would be column 230 of the image.
    return {c.x - logical.left, c.y - logical.top};
  }
  platform::ColorRef ColourAt(const PointRecord& world, int i = 0) {
    const platform::IntPoint p = Pixel(world, i);
    return platform::Rgb32ToColorRef(Image(i).Pixel(p.x, p.y));
  }
  // A command waiting with these points entered.
  void Enter(std::uint16_t id, std::initializer_list<PointRecord> points) {
    // The entry is pushed before the points, which are stored for the command in progress. Nothing
    // is run: the running command is simply set by hand.
    ASSERT_EQ(d.doc.PushCommandEntry(id, 0), 1);
    d.doc.m_wRunningCommand = id;
    for (const PointRecord& p : points) d.doc.AddCommandPoint(p);
  }

  // Declared before the drawing so that the application counts as active while the drawing is
  // built, used and destroyed.
  platform::ApplicationActiveOverride live{true};
  Drawing d;
};

// Compares the colour bytes and ignores the top byte. Both images must have the same size, since
// the loops take their limits from a. The text result puts the number of differing pixels into a
// failure message.
std::string Differs(const platform::Image& a, const platform::Image& b) {
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if ((a.Pixel(x, y) & 0xFFFFFF) != (b.Pixel(x, y) & 0xFFFFFF)) ++n;
  return n == 0 ? "same" : std::to_string(n) + " pixels differ";
}

// ---- The colour rule -----------------------------------------------------------------

TEST(FeedbackColour, NotXorPenShowsTheWantedColourOrInvertsWhenItWouldVanish) {
  platform::Bitmap bitmap(4, 4, 0xFFFFFF);
  platform::MemoryDC dc;
  dc.SelectBitmap(&bitmap);
  struct Case {
    platform::ColorRef wanted, paper, pen;
  };
  // This raster mode leaves ~(pen ^ paper), so the pen must be ~(wanted ^ paper). For 0x00C800 on
  // white that is 0x00C800 again, and on black 0xFF37FF. When wanted equals paper the formula
  // gives white, which changes nothing on screen, so black is used and inverts the paper.
  const Case cases[] = {
      {kGreen200, 0xFFFFFF, kGreen200},          // on white the pen is the colour itself
      {kGreen200, 0x000000, 0xFF37FF},           // on black its inverse
      {0xFFFFFF, 0xFFFFFF, 0x000000},            // paper-coloured: a black pen, which inverts
      {0x000000, 0x000000, 0x000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(feedback::NotXorPen(dc, c.wanted, c.paper), c.pen) << std::hex << c.wanted << " on " << c.paper;
    // What the pen leaves on paper is the wanted colour, or the paper's inverse.
    const platform::ColorRef shown = ~(c.pen ^ c.paper) & 0xFFFFFF;
    EXPECT_EQ(shown, c.wanted == c.paper ? (c.paper ^ 0xFFFFFF) : c.wanted);
  }
  // The rule for drawing with a plain copy pen: a colour equal to the paper is replaced by the
  // paper's inverse, and another colour passes through unchanged.
  EXPECT_EQ(feedback::DistinctFromPaper(dc, 0xFFFFFF, 0xFFFFFF), 0x000000u);
  EXPECT_EQ(feedback::DistinctFromPaper(dc, 0x123456, 0xFFFFFF), 0x123456u);
  dc.SelectBitmap(nullptr);
}

// ---- The rubber band -------------------------------------------------------------------

TEST(RubberBand, EveryInlineShapeDrawnTwiceLeavesTheWindowAsItWas) {
  struct Case {
    const char* what;
    std::uint16_t id;
    std::vector<PointRecord> entered;
    PointRecord cursor;
  };
  const std::vector<Case> cases = {
      {"line", kCmdLine, {P(-80, -40), P(30, 60)}, P(90, -70)},
      {"ortho line", kCmdOrthoLine, {P(-50, 10)}, P(60, 40)},
      {"polygon by an edge", kCmdPolygonEdge, {P(-20, -20)}, P(30, -10)},
      {"polygon by centre and vertex", kCmdPolygonCentre, {P(0, 0)}, P(70, 20)},
  };
  for (const bool paperIsRubber : {false, true}) {
    for (const Case& c : cases) {
      Shown s;
      if (paperIsRubber) s.d.app.app.m_crRubberColor = kWhite;
      // Inversion has to undo itself over drawn content as well as over blank paper, so an entity
      // is placed where the band crosses it.
      s.d.AddLine(P(-150, 0), P(150, 5));  // the band also crosses a drawn line
      Shown::Paint(s.d.view());
      // The command is started without points because the case holds them in a vector, which
      // Enter() does not take; they are added one by one below.
      s.Enter(c.id, {});
      for (const PointRecord& p : c.entered) s.d.doc.AddCommandPoint(p);
      const platform::Image before = s.Image();
      s.d.view().DrawRubberBand(c.id, c.cursor, -1);
      EXPECT_NE(Differs(s.Image(), before), "same") << c.what << ": the band shows";
      // The same call again is the eraser: inverting the same pixels twice restores them, provided
      // that both passes cover exactly the same ones.
      s.d.view().DrawRubberBand(c.id, c.cursor, -1);
      EXPECT_EQ(Differs(s.Image(), before), "same") << c.what << (paperIsRubber ? " (paper = band)" : "");
    }
  }
}

TEST(RubberBand, ColourOnPaperAndTheInverseWhenThePaperHasTheBandColour) {
  for (const bool paperIsRubber : {false, true}) {
    Shown s;
    if (paperIsRubber) s.d.app.app.m_crRubberColor = kWhite;
    s.Enter(kCmdLine, {P(0, 0)});
    s.d.view().DrawRubberBand(kCmdLine, P(60, 0), -1);
    // (30, 0) is the middle of the band from (0, 0) to (60, 0). On white the band shows its own
    // colour, or black when its colour is white as well.
    EXPECT_EQ(s.ColourAt(P(30, 0)), paperIsRubber ? 0x000000u : kGreen200);
  }
}

TEST(RubberBand, EveryViewOfTheDrawingShowsTheBand) {
  Shown s(true, 2);
  s.Enter(kCmdLine, {P(0, 0)});
  // Drawn through the second view, so the first one shows the band only if the call reaches every
  // view of the document.
  s.d.view(1).DrawRubberBand(kCmdLine, P(60, 0), -1);
  EXPECT_EQ(s.ColourAt(P(30, 0), 0), kGreen200);
  EXPECT_EQ(s.ColourAt(P(30, 0), 1), kGreen200);
}

TEST(RubberBand, ThresholdRepeatedCursorPointAndSilentFeedback) {
  {
    // With no point entered a threshold of 0 draws nothing.
    Shown s;
    s.Enter(kCmdLine, {});
    const platform::Image before = s.Image();
    s.d.view().DrawRubberBand(kCmdLine, P(60, 0), 0);
    EXPECT_EQ(Differs(s.Image(), before), "same");
  }
  {
    // A cursor on the last entered point is not a second point.
    Shown s;
    s.Enter(kCmdLine, {P(10, 10)});
    const platform::Image before = s.Image();
    // The band would have no length. Nothing at all may be drawn, not even a single inverted
    // pixel.
    s.d.view().DrawRubberBand(kCmdLine, P(10, 10), -1);
    EXPECT_EQ(Differs(s.Image(), before), "same");
  }
  {
    // A macro's command in silent mode shows no band.
    Shown s;
    s.d.doc.m_bSilentMode = true;
    // Enter() is not used here because the entry must carry the mark of a macro start, which
    // together with silent mode suppresses the band.
    ASSERT_EQ(s.d.doc.PushCommandEntry(kCmdLine, CHALVDoc::kStartByMacro), 1);
    s.d.doc.AddCommandPoint(P(0, 0));
    const platform::Image before = s.Image();
    s.d.view().DrawRubberBand(kCmdLine, P(60, 0), -1);
    EXPECT_EQ(Differs(s.Image(), before), "same");
  }
}

TEST(RubberBand, ThePointLocksShapeTheBandAsTheyShapeAClick) {
  // Horizontal with a fixed distance of 40: the cursor left of and above
  // the last point gives a band 40 to the left on the point's level.
  Shown s;
  CMainFrame::PointConstraints& locks = s.d.app.frame.m_pointConstraints;
  // With both locks on, the cursor at (-90, 25) first drops to the level y = 0 and is then held 40
  // away from (0, 0), so the band ends at (-40, 0). The samples at -30 and -50 lie on either side
  // of that end.
  locks.modes = kConstraintHorizontal | kConstraintFixedDistanceBit;
  locks.fixedDistance = 40.0;
  s.Enter(kCmdLine, {P(0, 0)});
  s.d.view().DrawRubberBand(kCmdLine, P(-90, 25), -1);
  EXPECT_EQ(s.ColourAt(P(-30, 0)), kGreen200);
  EXPECT_EQ(s.ColourAt(P(-50, 0)), kPaperRgb) << "no further than the fixed distance";
  EXPECT_EQ(s.ColourAt(P(-45, 12.5)), kPaperRgb) << "not toward the cursor";
}

TEST(RubberBand, OrthoLineFollowsTheAxisOfTheLargestMove) {
  struct Case {
    PointRecord cursor;
    PointRecord onBand;
  };
  const Case cases[] = {
      {P(60, 20), P(30, 0)},   // x wins
      {P(20, 60), P(0, 30)},   // y wins
      {P(40, 40), P(20, 0)},   // a tie goes to x
  };
  for (const Case& c : cases) {
    Shown s;
    s.Enter(kCmdOrthoLine, {P(0, 0)});
    s.d.view().DrawRubberBand(kCmdOrthoLine, c.cursor, -1);
    EXPECT_EQ(s.ColourAt(c.onBand), kGreen200) << c.cursor.x << "," << c.cursor.y;
  }
}

TEST(RubberBand, AutomationPointRequestShowsTheShapeOfItsRubberType) {
  struct Case {
    std::int32_t rubberType;
    bool orthoBand;
  };
  // An axis-bound band toward (60, 20) runs along y = 0 and covers (30, 0). A straight one would
  // pass through (30, 10), so paper at the sampled point rules out the axis-bound shape only.
  for (const Case c : {Case{14, true}, Case{0, false}, Case{21, false}}) {
    Shown s;
    s.d.doc.m_nRubberType = c.rubberType;
    s.Enter(kCmdTracePoints, {P(0, 0)});
    s.d.view().DrawRubberBand(kCmdTracePoints, P(60, 20), -1);
    EXPECT_EQ(s.ColourAt(P(30, 0)), c.orthoBand ? kGreen200 : kPaperRgb) << c.rubberType;
  }
}

TEST(RubberBand, UpdateErasesAtTheOldPointAndDrawsAtTheNew) {
  Shown s;
  s.Enter(kCmdLine, {P(0, 0)});
  CHALVView& v = s.d.view();
  // The image without a band, kept as the target for the last erase.
  const platform::Image empty = s.Image();
  v.DrawRubberBand(kCmdLine, P(60, 0), -1);
  // Two passes in one call: the first inverts the old band away and the second draws the new one.
  // The old point must be exactly the one last drawn, or remains of the band would stay behind.
  v.UpdateRubberBand(P(60, 0), P(0, 60), -1);
  EXPECT_EQ(s.ColourAt(P(30, 0)), kPaperRgb);
  EXPECT_EQ(s.ColourAt(P(0, 30)), kGreen200);
  // Below -10: one pass at the old point with the threshold put back.
  v.UpdateRubberBand(P(0, 60), P(99, 99), -101);
  // The new point (99, 99) must have been ignored: a second pass there would leave a band and the
  // image would differ from the empty one.
  EXPECT_EQ(Differs(s.Image(), empty), "same");
}

// ---- The cursor --------------------------------------------------------------------------

TEST(MoveCursor, MovingAwayAndBackLeavesOneCrosshairAndOneBand) {
  for (const bool twoD : {true, false}) {
    Shown s(twoD, 2);
    s.Enter(kCmdLine, {P(0, 0)});
    CHALVView& v = s.d.view();
    PointRecord a = P(40, 30), b = P(-70, 55);
    v.MoveCursorTo(a, kMoveNoGridSnap);
    // The images after the first move are the reference. Coming back to the same point must
    // reproduce them pixel by pixel, which fails if a crosshair or band is left behind or drawn
    // twice.
    const platform::Image atA0 = s.Image(0), atA1 = s.Image(1);
    v.MoveCursorTo(b, kMoveNoGridSnap);
    EXPECT_NE(Differs(s.Image(0), atA0), "same");
    v.MoveCursorTo(a, kMoveNoGridSnap);
    EXPECT_EQ(Differs(s.Image(0), atA0), "same") << (twoD ? "2-D" : "3-D");
    EXPECT_EQ(Differs(s.Image(1), atA1), "same") << "the other view too";
    // Both views hold the point; this view ran the cursor last.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(s.d.view(i).cursorPoint.x, a.x);
    // The document remembers which view moved the cursor last, although both views took over the
    // point.
    EXPECT_EQ(s.d.doc.m_input.cursorView, &v);
  }
}

TEST(MoveCursor, InsideTheClientTheNextClickTakesThePointExactlyOutsideNothingIsInjected) {
  struct Case {
    const char* what;
    PointRecord point;
    bool inside;
  };
  const Case cases[] = {
      {"inside", P(25, -40), true},
      {"on the client's edge", P(200, 200), true},  // 400 x 400 around the origin
      {"outside", P(900, 0), false},
  };
  for (const Case& c : cases) {
    Shown s;
    CHALVView& v = s.d.view();
    // Starts from 4 so that the change is visible: 2 means that a point has been injected for the
    // next click, while an unchanged 4 means that none has.
    v.inputMode = 4;
    PointRecord point = c.point;
    v.MoveCursorTo(point, kMoveNoGridSnap);
    EXPECT_EQ(v.cursorPoint.x, c.point.x) << c.what << ": the program's cursor moves in any case";
    EXPECT_EQ(v.inputMode, c.inside ? 2 : 4) << c.what;
    if (c.inside) {
      EXPECT_EQ(v.injectedPoint.x, c.point.x) << c.what;
    }
    // The last position is updated even for a point outside the client, where nothing is injected.
    EXPECT_EQ(v.lastMovePos, s.Pixel(c.point)) << c.what;
  }
}

TEST(MoveCursor, CursorPlaneFollowsThePointOnItsAxis) {
  Shown s(false);
  CHALVView& v = s.d.view();
  for (const int axis : {0, 1, 2, -1}) {
    v.cursorPlaneAxis = axis;
    // A level that none of the coordinates has, so an untouched value can be recognised.
    v.cursorPlaneLevel = -5.0;
    PointRecord p = P(1, 2, 3);
    v.MoveCursorTo(p, kMoveNoGridSnap);
    // The point is (1, 2, 3), so the level for axis 0, 1 or 2 is axis + 1. Axis -1 means no plane
    // axis, and the level stays at -5.
    EXPECT_EQ(v.cursorPlaneLevel, axis < 0 ? -5.0 : axis + 1.0) << axis;
  }
}

// A drawing whose frame runs the engine's commands.
struct Running : Shown {
  Running() {
    map = std::make_unique<DrawingCommandMapHandler>(d.app.frame);
  }
  std::unique_ptr<DrawingCommandMapHandler> map;
};

TEST(MoveCursor, AClickMadeMeanwhileEntersTheNewCursorPointOnlyWithTheReplayFlag) {
  for (const bool replay : {true, false}) {
    Running r;
    ASSERT_TRUE(r.d.app.frame.RouteCommand(kCmdLine, 0));
    CHALVView& v = r.d.view();
    // The user clicked elsewhere while the cursor was being moved.
    r.d.app.app.m_messageLoop.PostMessage(platform::kNoWindow, platform::kWmMouseMove, 0, platform::MakeLParam(5, 5));
    r.d.app.app.m_messageLoop.PostMessage(platform::kNoWindow, platform::kWmLButtonDown, platform::kMkLButton,
                                          platform::MakeLParam(5, 5));
    PointRecord target = P(30, 40);
    v.MoveCursorTo(target, kMoveNoGridSnap | (replay ? kMoveReplayClick : 0));
    platform::Message left;
    // Looks without removing, over the range of mouse messages from the move to the middle
    // button's double click. Both runs must find the queue empty of them, with or without the
    // replay flag.
    EXPECT_FALSE(r.d.app.app.m_messageLoop.PeekMessage(left, platform::kPmNoRemove, platform::kWmMouseMove,
                                                        platform::kWmMButtonDblClk))
        << "the mouse messages are drained";
    // The waiting click was at pixel (5, 5). With the flag it counts as one click at the target
    // (30, 40); without it the click is dropped and no point is entered.
    ASSERT_EQ(r.d.doc.m_nEnteredPoints, replay ? 1 : 0);
    if (replay) {
      PointRecord entered;
      r.d.doc.GetCommandPoint(entered, 0);
      EXPECT_EQ(entered.x, target.x);
      EXPECT_EQ(entered.y, target.y);
      EXPECT_EQ(v.inputMode, 4) << "the click took the injected point";
    }
  }
}

TEST(EnterPoint, EntersThePointOnceUnsnappedAndGivesTheGridSwitchBack) {
  Running r;
  ASSERT_TRUE(r.d.app.frame.RouteCommand(kCmdLine, 0));
  CHALVView& v = r.d.view();
  r.d.doc.m_bShowSnapGrid = true;
  v.cursorFeedback = 0;
  // Coordinates unlikely to lie on a snap grid, with the grid switched on, so any snapping would
  // change the entered values.
  const PointRecord exact = P(12.345, -6.789);
  v.EnterPointAt(exact, platform::kMkLButton);
  ASSERT_EQ(r.d.doc.m_nEnteredPoints, 1) << "one point for one click";
  PointRecord entered;
  r.d.doc.GetCommandPoint(entered, 0);
  EXPECT_EQ(entered.x, exact.x);
  EXPECT_EQ(entered.y, exact.y);
  // Snapping has to be held off for this one point only, so the user's switch must be on again
  // afterwards.
  EXPECT_TRUE(r.d.doc.m_bShowSnapGrid);
  EXPECT_EQ(v.cursorFeedback, 1) << "the hidden feedback is shown first";
  EXPECT_EQ(v.inputMode, 4);
  EXPECT_EQ(v.cursorPoint.x, exact.x);
}

// ---- Entities and boxes straight into the windows ---------------------------------------

TEST(DrawInViews, EntityColourSelectionPaperAndErase) {
  struct Case {
    const char* what;
    std::int32_t colour;
    bool selected;
    int erase;
    platform::ColorRef shown;
  };
  const Case cases[] = {
      {"own colour", 0x020000FF, false, 0, 0x0000FF},
      {"selected", 0x020000FF, true, 0, 0xC800C8},
      {"paper-coloured", kWhite, false, 0, 0x000000},
      {"erased", 0x020000FF, false, 1, kPaperRgb},
  };
  for (const Case& c : cases) {
    Shown s(true, 2);
    // Added after the views were painted, and no repaint follows, so what the windows show of the
    // line comes from the direct drawing call.
    ASSERT_EQ(s.d.AddLine(P(-100, 10), P(100, 10)), 1);
    s.d.doc.SetEntityColor(0, c.colour);
    if (c.selected) s.d.doc.OrEntityFlags(0, kMarkSelected);
    s.d.view().DrawEntityInViews(0, c.erase, 0, 0);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(s.ColourAt(P(0, 10), i), c.shown) << c.what << " in view " << i;
  }
}

TEST(DrawInViews, TheBackBufferTakesTheEntityOnlyWhenAsked) {
  // Drawn with the back-buffer argument, or redrawn while the caller has
  // raised the document's back-buffer flag.
  struct Case {
    bool redraw;
    int backBuffer;
  };
  for (const Case c : {Case{false, 1}, Case{false, 0}, Case{true, 1}, Case{true, 0}}) {
    const int backBuffer = c.backBuffer;
    Shown s;
    CHALVView& v = s.d.view();
    v.OnInitialUpdate();
    Shown::Paint(v);
    // The setup and a first paint are needed before there is a buffer to look at; the line is
    // added later and so is not in it yet.
    ASSERT_NE(v.BackBuffer(), nullptr) << "the first paint made the buffer";
    ASSERT_EQ(s.d.AddLine(P(-100, 10), P(100, 10)), 1);
    s.d.doc.SetEntityColor(0, 0x020000FF);
    if (c.redraw) {
      // The redraw call has no argument for the buffer. It reads the document's flag, which the
      // caller raises before the call and must lower afterwards.
      s.d.doc.m_nBackBufferDrawing = backBuffer;
      v.RedrawEntityInViews(0, 0);
      s.d.doc.m_nBackBufferDrawing = 0;
    } else {
      v.DrawEntityInViews(0, 0, backBuffer, 0);
    }
    platform::IntPoint at;
    v.WorldToClient(P(0, 10), at);
    const platform::Image buffer = v.BackBuffer()->Image();
    const platform::ColorRef inBuffer =
        platform::Rgb32ToColorRef(buffer.Pixel(at.x - v.backBufferOrigin.x, at.y - v.backBufferOrigin.y));
    EXPECT_EQ(inBuffer, backBuffer ? 0x0000FFu : kPaperRgb) << (c.redraw ? "redrawn, " : "drawn, ") << backBuffer;
    EXPECT_EQ(s.ColourAt(P(0, 10)), 0x0000FFu) << "the window always";
    EXPECT_EQ(v.backBufferContext, nullptr) << "the pass's memory context is gone";
    EXPECT_EQ(s.d.doc.m_nBackBufferDrawing, 0);
  }
}

TEST(DrawInViews, RedrawBoxRepaintsTheGrownBoxClippedToTheClientAndNothingElse) {
  Shown s(true, 2);
  s.d.AddLine(P(-300, 0), P(300, 0));
  // The second view looks far away: the box is outside it.
  s.d.view(1).currentView.panOffset[0] = 5000.0;
  // The new pan offset reaches the view's mapping only with this rebuild.
  s.d.view(1).BuildViewTransform();
  for (int i = 0; i < 2; ++i) {
    CHALVView& v = s.d.view(i);
    auto dc = v.GetWindowDC();
    // Fills the window with a colour found in neither the paper nor the line, so that repainted
    // pixels can be told from untouched ones.
    dc->FillRect(v.LogicalClientRect(), platform::SolidBrush(0x00FFFF));
    v.ReleaseWindowDC(std::move(dc));
  }
  const platform::Image farBefore = s.Image(1);
  // With its margin of 2 units the box covers -22 to 22 on both axes: (-21, 10) is repainted,
  // while (-25, 10) keeps the fill colour.
  s.d.view().RedrawBoxInViews(P(-20, -20), P(20, 20));
  // Inside the box and its 2-unit margin: paper and the line again.
  EXPECT_EQ(s.ColourAt(P(0, 0)), 0x000000u);
  EXPECT_EQ(s.ColourAt(P(-21, 10)), kPaperRgb);
  EXPECT_EQ(s.ColourAt(P(15, -15)), kPaperRgb);
  // Beyond the margin the window keeps what it showed (an entity crossing
  // the box is drawn whole, over itself).
  EXPECT_EQ(s.ColourAt(P(-25, 10)), 0x00FFFFu);
  EXPECT_EQ(s.ColourAt(P(0, 30)), 0x00FFFFu);
  EXPECT_EQ(Differs(s.Image(1), farBefore), "same") << "a box outside a view leaves it alone";

  // A box reaching over the client's edge is cut at the edge.
  s.d.view().RedrawBoxInViews(P(150, -20), P(900, 20));
  // The client ends at x = 200, so of the box from 150 to 900 only the part up to the edge is
  // repainted. (195, 0) shows the line again and (140, 10) lies left of the margin.
  EXPECT_EQ(s.ColourAt(P(195, 0)), 0x000000u);
  EXPECT_EQ(s.ColourAt(P(195, 10)), kPaperRgb);
  EXPECT_EQ(s.ColourAt(P(140, 10)), 0x00FFFFu);
  // The clipping used for the box must not stay switched on for later drawing.
  EXPECT_EQ(s.d.doc.m_nClipOption, 0);
}

TEST(DrawInViews, SegmentInEveryViewInItsColourWithTheCopyPen) {
  Shown s(true, 2);
  s.d.view().DrawSegmentInViews(0x020000FF, P(-50, -50), P(50, -50));
  // Unlike the rubber band, a second pass does not erase: the copy pen writes the colour itself,
  // whatever is there already.
  s.d.view().DrawSegmentInViews(0x020000FF, P(-50, -50), P(50, -50));
  for (int i = 0; i < 2; ++i) EXPECT_EQ(s.ColourAt(P(0, -50), i), 0x0000FFu) << "drawn twice, still shown";
  s.d.view().DrawSegmentInViews(kWhite, P(-50, 50), P(50, 50));
  EXPECT_EQ(s.ColourAt(P(0, 50)), 0x000000u) << "a paper-coloured segment in the paper's inverse";
}

// ---- Lengths -------------------------------------------------------------------------------

TEST(PixelLengths, ParallelByTheZoomPerspectiveByThePoint) {
  Drawing plan(true);
  // At 4 pixels per unit, 20 pixels are 5 units and 5 units are 20 pixels. No transform is rebuilt
  // in between, so in a plan view these lengths follow the zoom value itself.
  plan.view().currentView.viewZoom = 4.0;
  EXPECT_DOUBLE_EQ(plan.view().PixelsToWorld(20.0, nullptr), 5.0);
  EXPECT_DOUBLE_EQ(plan.view().WorldToPixels(5.0, nullptr), 20.0);

  Drawing turned(false);  // a 3-D drawing starts in perspective
  CHALVView& v = turned.view();
  ASSERT_EQ(v.currentView.viewProj, 0);
  const PointRecord origin = P(0, 0, 0);
  const PointRecord near = P(-300, -300, 300), far = P(300, 300, -300);
  // In perspective a length needs a depth, and a null point stands for the world origin.
  EXPECT_DOUBLE_EQ(v.PixelsToWorld(50.0, nullptr), v.PixelsToWorld(50.0, &origin)) << "no point: the origin";
  EXPECT_NE(v.PixelsToWorld(50.0, &near), v.PixelsToWorld(50.0, &far)) << "the length depends on the depth";
  for (const PointRecord& p : {origin, near, far}) {
    const double world = v.PixelsToWorld(50.0, &p);
    EXPECT_GT(world, 0.0);
    EXPECT_NEAR(v.WorldToPixels(world, &p), 50.0, 1e-9);
    // Along the view's x at the point's depth the world length spans the pixels.
    PointRecord at;
    v.WorldToView(p, at);
    // One unit along the view's x axis, taken back to world space, gives the direction in which a
    // world length shows at full size on screen.
    const double shifted[3] = {at.x + 1.0, at.y, at.z};
    double step[3];
    v.ViewToWorld(shifted, step);
    const double ux = step[0] - p.x, uy = step[1] - p.y, uz = step[2] - p.z;
    // The step need not have length 1 in world units, so it is normalised before being scaled to
    // the length under test. The end point, projected again, must then lie 50 pixels away.
    const double n = std::sqrt(ux * ux + uy * uy + uz * uz);
    const PointRecord end = P(p.x + ux / n * world, p.y + uy / n * world, p.z + uz / n * world);
    PointRecord endView;
    v.WorldToView(end, endView);
    EXPECT_NEAR(std::hypot(endView.x - at.x, endView.y - at.y), 50.0, 1e-6);
  }
}

// ---- The window's messages -------------------------------------------------------------

TEST(WindowRouting, FocusMessagesReachTheFocusHandlers) {
  struct Case {
    const char* what;
    std::uint16_t running;
    platform::MsgId message;
    platform::WParam wParam;
    std::int32_t lostBefore, lostAfter;
  };
  // For the message that gives the focus, wParam 0 stands for no previous window of the program
  // and 1 for some other window. In all three of these rows the mark must be cleared, whichever
  // command is running.
  const Case cases[] = {
      {"losing the focus", kCmdLine, platform::kWmKillFocus, 0, 0, 1},
      {"focus from outside the program", kCmdSelect2D, platform::kWmSetFocus, 0, 1, 0},
      {"focus from another window, pointer outside", kCmdSelect2D, platform::kWmSetFocus, 1, 1, 0},
      {"focus from another window during Line", kCmdLine, platform::kWmSetFocus, 1, 1, 0},
  };
  for (const Case& c : cases) {
    Drawing d;
    d.doc.m_wRunningCommand = c.running;
    d.view().lostFocus = c.lostBefore;
    d.view().WindowProc(c.message, c.wParam, 0);
    EXPECT_EQ(d.view().lostFocus, c.lostAfter) << c.what;
  }
}

// ---- The pointer, in a real window ---------------------------------------------------

class CursorWindow : public filecmdtest::DrawingWindowsFixture {
 protected:
  void SetUp() override {
    DrawingWindowsFixture::SetUp();
    // A skip raised in the base set-up only returns from that function, so it has to be checked
    // here before any window is used.
    if (IsSkipped()) return;
    Command(57600);  // File New
    // Lets the messages caused by the command be handled, so that the new child view and its
    // window exist when they are asked for.
    Pump();
    view = frame().GetActiveChildView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->HasWindow());
  }
  // The world point under a client pixel, on the cursor plane.
  PointRecord WorldAt(int x, int y) const {
    const platform::IntRect logical = view->LogicalClientRect();
    PointRecord out;
    // The reverse of Pixel(): the window's offset is added before the conversion, where Pixel()
    // subtracts it after.
    view->ClientToWorldOnPlane(platform::IntPoint{x + logical.left, y + logical.top}, out);
    return out;
  }
  platform::IntPoint Pixel(const PointRecord& world) const {
    platform::IntPoint c;
    view->WorldToClient(world, c);
    const platform::IntRect logical = view->LogicalClientRect();
    return {c.x - logical.left, c.y - logical.top};
  }
  platform::IntPoint Pointer() const {
    platform::IntPoint p;
    view->Widget()->PointerPosition(p.x, p.y);
    return p;
  }

  platform::ApplicationActiveOverride live{true};
  CHALVView* view = nullptr;
};

TEST_F(CursorWindow, ThePointerFollowsACursorPointInsideTheClientOnly) {
  // The tested pixel (110, 90) must lie within the client for the first half of the test to mean
  // anything.
  ASSERT_GT(view->clientWidth, 120);
  ASSERT_GT(view->clientHeight, 100);
  PointRecord inside = WorldAt(110, 90);
  const platform::IntPoint pixel = Pixel(inside);
  view->MoveCursorTo(inside, kMoveNoGridSnap);
  // Some window systems do not let a program place the pointer. That is no failure of the view, so
  // the test is skipped there.
  if (Pointer() != pixel) GTEST_SKIP() << "the window system does not move the pointer";
  EXPECT_EQ(view->lastMovePos, pixel) << "the pixel is the pointer read back";
  EXPECT_EQ(view->inputMode, 2);

  // Put back to 4 because the move inside left it at 2; otherwise the last check could not show
  // that the outside point was not injected.
  view->inputMode = 4;
  // A point 300 pixels beyond the right edge. The real pointer must stay where it was, while the
  // program's own cursor and last position go there.
  PointRecord outside = WorldAt(view->clientWidth + 300, 40);
  view->MoveCursorTo(outside, kMoveNoGridSnap);
  EXPECT_EQ(Pointer(), pixel) << "the pointer stays";
  EXPECT_EQ(view->cursorPoint.x, outside.x) << "the program's cursor moves";
  EXPECT_EQ(view->inputMode, 4);
  EXPECT_EQ(view->lastMovePos, Pixel(outside));
}

}  // namespace
