// The draw path of the text engine: drawing and vector-form creation share
// one glyph walk; arc texts are built, refused and moved point by point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/halvapp.h"
#include "dimtext/hvtext.h"
#include "document/halvdoc.h"
#include "platform/draw/recordingdc.h"
#include "support/appfixture.h"
#include "view/halvview.h"

namespace {

// Appended to a text's content to give it its own font. The engine takes it off again: Text()
// returns the bare Room in the stored text test below.
const std::string kSansPart = std::string("\x14") + "4000000034Liberation Sans";
constexpr int kWidth = 400;
constexpr int kHeight = 300;
// The tests read them as centre, start, end and direction mark at 0 to 3, and the band's extents
// at 5 and 6.
constexpr int kArcPoints = 7;

PointRecord Pt(double x = 0.0, double y = 0.0, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

// The record's line fields carry text settings here: lineType the alignment, lineScale a value
// that depends on the type. For screen text that value is the angle in degrees, so 90 comes out as
// an escapement of 900. No points are stored yet, hence firstPoint is -1.
EntityRecord Header(std::uint8_t type, std::int8_t alignment = 0, float value = 1.0f) {
  EntityRecord r{};
  r.entityType = type;
  r.color = 0x02000000;
  r.lineType = alignment;
  r.lineScale = value;
  r.firstPoint = -1;
  return r;
}

using Segment = std::pair<platform::IntPoint, platform::IntPoint>;

// Orders segments by their end points after putting the smaller one first, by x and then by y. The
// segments (5,2)-(1,7) and (1,7)-(5,2) both get the key 1, 7, 5, 2, so the map keeps one entry for
// them and adds up their counts.
struct SegmentOrder {
  bool operator()(const Segment& a, const Segment& b) const {
    auto key = [](const Segment& s) {
      // Either direction counts as the same segment.
      platform::IntPoint p = s.first, q = s.second;
      if (q.x < p.x || (q.x == p.x && q.y < p.y)) std::swap(p, q);
      return std::tuple(p.x, p.y, q.x, q.y);
    };
    return key(a) < key(b);
  }
};
using SegmentCounts = std::map<Segment, int, SegmentOrder>;

// Counts the segments between neighbouring points. Points that fall on one pixel after projection
// would give segments without length, so these are skipped: (0,0), (0,0), (3,1) counts one
// segment. An empty list or a single point adds nothing.
void AddPolyline(SegmentCounts& out, const std::vector<platform::IntPoint>& pts) {
  for (std::size_t i = 1; i < pts.size(); ++i) {
    if (pts[i] == pts[i - 1]) continue;
    ++out[Segment{pts[i - 1], pts[i]}];
  }
}

// Each test gets a new application, document and view. The members' order matters: the view is
// built on the document's address, so the document must come first and outlive it.
class TextDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The same face as in kSansPart, so that a text without a font part has a default of the same
    // name to fall back on.
    app.app.m_defaultFont.faceName = "Liberation Sans";
    app.app.m_defaultFont.pitchAndFamily = 34;
    doc.ResetDocument();
    // The same size as the device contexts the tests draw on, so that projected points and
    // recorded ones can be compared pixel by pixel.
    view.SetClientSize(kWidth, kHeight);
    view.InitialiseViewParameters();
  }
  // The point lists of the entities added since the count was `from`. Callers take GetEntityCount
  // before the call under test, which relies on new entities going to the end. An entity without
  // points still gets an empty list, so the result's size is the number of entities.
  std::vector<std::vector<PointRecord>> PointsSince(std::int32_t from) {
    std::vector<std::vector<PointRecord>> out;
    for (std::int32_t e = from; e < doc.GetEntityCount(); ++e) {
      EntityRecord r{};
      doc.GetEntityRecord(e, r);
      std::vector<PointRecord> pts(r.pointCount);
      if (r.pointCount > 0) doc.GetPoints(pts.data(), r.pointCount, r.firstPoint);
      out.push_back(std::move(pts));
    }
    return out;
  }
  // Takes in polylines alone: glyphs drawn as filled polygons do not show up here.
  SegmentCounts Drawn(const platform::RecordingDC& dc) {
    SegmentCounts out;
    for (const platform::DcCall& c : dc.CallsNamed("Polyline")) AddPolyline(out, c.points);
    return out;
  }
  // Turns world polylines into the pixel segments they should be drawn as, with the view's own
  // projection. Each polyline is copied, so the caller's world points stay as they were.
  SegmentCounts Projected(const std::vector<std::vector<PointRecord>>& polylines) {
    SegmentCounts out;
    for (std::vector<PointRecord> pts : polylines) {
      std::vector<platform::IntPoint> client(pts.size());
      view.WorldToClientArray(pts.data(), client.data(), static_cast<int>(pts.size()));
      AddPolyline(out, client);
    }
    return out;
  }
  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
};

// Drawn while created in vector form, every outline that is added is the
// polyline drawn: the screen and the exploded texts come from one walk.
TEST_F(TextDrawTest, VectorFormDrawsExactlyTheOutlinesItAdds) {
  struct Case {
    std::uint8_t type;
    std::vector<PointRecord> points;
  };
  // The flat text's box is given as base start, base end, top start, top end. The arc text comes
  // with its full seven points: a half circle of radius 120 about the origin.
  const Case cases[] = {
      {kEntText3D, {Pt(-150, -20), Pt(100, -20), Pt(-150, 40), Pt(100, 40)}},
      {kEntTextArc, {Pt(0, 0), Pt(120, 0), Pt(-120, 0), Pt(120, 0), Pt(-120, 0), Pt(120, 120), Pt(60, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    platform::RecordingDC dc(kWidth, kHeight);
    const EntityRecord header = Header(c.type);
    CHVText engine(&doc, &view, "Rag 8" + kSansPart, &header);
    std::vector<PointRecord> pts = c.points;
    // The array has room for eight points while count says how many are in use.
    pts.resize(8);
    int count = static_cast<int>(c.points.size());
    const std::int32_t before = doc.GetEntityCount();
    if (c.type == kEntTextArc) {
      engine.RenderArcText(&dc, pts.data(), count, kTextRenderDraw | kTextRenderVector);
    } else {
      engine.RenderText(&dc, pts.data(), count, kTextRenderDraw | kTextRenderVector, 0);
    }
    const auto added = PointsSince(before);
    // Four characters of the text have ink, and each must add one outline or more; the space need
    // not add any.
    ASSERT_GE(added.size(), 4u);
    const SegmentCounts drawn = Drawn(dc);
    // Without this check two empty maps would compare equal and the test would pass with nothing
    // drawn.
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn, Projected(added));
  }
}

// Drawn from the stored entity, unfilled, the contours are those the
// explode step adds at the screen's finer curve steps: the same glyph
// polygons (every contour starts where the explode's does).
TEST_F(TextDrawTest, StoredTextDrawsOneOutlinePerContourItExplodesTo) {
  doc.m_bFillText = false;
  const EntityRecord header = Header(kEntText3D);
  const std::vector<PointRecord> box = {Pt(-150, -20), Pt(100, -20), Pt(-150, 40), Pt(100, 40)};
  std::vector<PointRecord> pts = box;
  pts.resize(8);
  int count = 4;
  platform::RecordingDC dc(kWidth, kHeight);
  CHVText drawer(&doc, &view, "O8" + kSansPart, &header);
  drawer.RenderText(&dc, pts.data(), count, kTextRenderDraw, 0);
  const int drawnContours = dc.CountOf("Polyline");

  // The second engine starts from a fresh box and count, so that nothing the first run did to them
  // can change the comparison.
  pts = box;
  pts.resize(8);
  count = 4;
  const std::int32_t before = doc.GetEntityCount();
  CHVText exploder(&doc, &view, "O8" + kSansPart, &header);
  // Without a device context and with the vector flag alone, the outlines go to the document as
  // entities and nothing is drawn.
  exploder.RenderText(nullptr, pts.data(), count, kTextRenderVector, 0);
  EXPECT_EQ(static_cast<std::size_t>(drawnContours), PointsSince(before).size());
  EXPECT_EQ(drawnContours, 5);  // O has two rings, 8 three
}

TEST_F(TextDrawTest, FilledTextsArePolygonsWithTheNullPenAndSmallOnesTheirBox) {
  doc.m_bFillText = true;
  const EntityRecord header = Header(kEntText3D);
  struct Case {
    double height;
    bool filled;
  };
  // The small text is 0.5 high and its three characters share a width of 1, about a third of a
  // unit each. Both measures must be small, since either one reaching the limit would make the
  // text readable.
  for (const Case& c : {Case{60.0, true}, Case{0.5, false}}) {
    SCOPED_TRACE(c.height);
    // Too small to read when neither its height nor a character's width
    // reaches 2 pixels.
    const double width = c.filled ? 250.0 : 1.0;
    std::vector<PointRecord> pts = {Pt(-150, 0), Pt(-150 + width, 0), Pt(-150, c.height), Pt(-150 + width, c.height)};
    pts.resize(8);
    int count = 4;
    platform::RecordingDC dc(kWidth, kHeight);
    CHVText engine(&doc, &view, "Box" + kSansPart, &header);
    engine.RenderText(&dc, pts.data(), count, kTextRenderDraw, 0);
    const auto fills = dc.CallsNamed("PolyPolygon");
    const auto singles = dc.CallsNamed("Polygon");
    if (c.filled) {
      // A glyph may arrive as a PolyPolygon, which can hold the holes of B and o, or as a plain
      // Polygon, so the two kinds are added up.
      EXPECT_EQ(fills.size() + singles.size(), 3u);  // one call per glyph
      for (const auto& call : fills) EXPECT_EQ(call.pen.style, platform::kPenNull);
    } else {
      EXPECT_TRUE(fills.empty() && singles.empty());
      EXPECT_EQ(dc.CountOf("Polyline"), 1);  // the box
    }
  }
}

// The separate blobs of ink (8-connected non-white pixels) of an image, and
// the box they lie in.
struct Ink {
  int blobs = 0;
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; right < left without ink
};
// Finds each blob by a flood fill from its first unseen pixel, row by row, with a stack of its own
// instead of recursion, so large blobs cannot exhaust the call stack. The box starts inside out
// (left at the width, right at -1), so the first inked pixel sets all four sides, and an image
// without ink keeps right below left.
Ink InkOf(const platform::Image& image) {
  const int w = image.Width(), h = image.Height();
  // The mask leaves the top byte out of the comparison. Any shade other than pure white is ink, so
  // grey edge pixels count too.
  auto inked = [&](int x, int y) { return (image.Pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu; };
  std::vector<bool> seen(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), false);
  Ink ink;
  ink.left = w, ink.top = h;
  std::vector<std::pair<int, int>> stack;
  for (int y0 = 0; y0 < h; ++y0) {
    for (int x0 = 0; x0 < w; ++x0) {
      if (!inked(x0, y0) || seen[static_cast<std::size_t>(y0 * w + x0)]) continue;
      ++ink.blobs;
      stack.assign(1, {x0, y0});
      // Marked when pushed, not when popped, so that a pixel with several inked neighbours goes on
      // the stack once.
      seen[static_cast<std::size_t>(y0 * w + x0)] = true;
      while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            // The range tests must stay ahead of inked, which reads the pixel: the short circuit
            // keeps it from reading outside the image.
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || !inked(nx, ny)) continue;
            if (seen[static_cast<std::size_t>(ny * w + nx)]) continue;
            seen[static_cast<std::size_t>(ny * w + nx)] = true;
            stack.emplace_back(nx, ny);
          }
        }
      }
    }
  }
  return ink;
}

// A stored text is drawn as its letters inside its box, whether it holds its
// font part or not (files from elsewhere may lack one) and whether its top
// corners come in the stored order or round the box's edge: a box whose
// sides cross must not pinch every glyph into one point.
TEST_F(TextDrawTest, StoredTextFillsSeparateLettersInsideItsBox) {
  doc.m_bFillText = true;
  struct Case {
    const char* what;
    std::string text;
    std::vector<PointRecord> box;
  };
  const PointRecord baseStart = Pt(-150, -20), baseEnd = Pt(100, -20), topStart = Pt(-150, 40),
                    topEnd = Pt(100, 40);
  const Case cases[] = {
      {"stored order, font part", "Room" + kSansPart, {baseStart, baseEnd, topStart, topEnd}},
      {"stored order, no font part", "Room", {baseStart, baseEnd, topStart, topEnd}},
      {"round the edge, no font part", "Room", {baseStart, baseEnd, topEnd, topStart}},
  };
  // R, o, o and m are each one connected shape. Letters that touch would lower the count, and a
  // glyph broken into pieces would raise it.
  constexpr int kLettersOfRoom = 4;
  constexpr int kSlack = 1;  // pixels: rounding of the projected box
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<PointRecord> pts = c.box;
    pts.resize(8);
    int count = 4;
    platform::ImageDC dc(kWidth, kHeight);
    // The letters are filled with this brush; black stands out from the white that InkOf takes as
    // empty.
    dc.SelectBrush(platform::SolidBrush(0x000000));
    const EntityRecord header = Header(kEntText3D);
    CHVText engine(&doc, &view, c.text, &header);
    engine.RenderText(&dc, pts.data(), count, kTextRenderDraw, 0);
    EXPECT_EQ(engine.Text(), "Room");

    std::vector<PointRecord> corners = c.box;
    std::vector<platform::IntPoint> client(corners.size());
    view.WorldToClientArray(corners.data(), client.data(), static_cast<int>(corners.size()));
    // The sides start at the opposite edges so that the first corner replaces them. Taking the
    // minimum and maximum of all four corners gives the same box for either corner order.
    int left = kWidth, top = kHeight, right = 0, bottom = 0;
    for (const platform::IntPoint& q : client) {
      left = std::min(left, q.x), right = std::max(right, q.x);
      top = std::min(top, q.y), bottom = std::max(bottom, q.y);
    }
    // The width check at the end works in whole pixels: a box 250 pixels wide asks for ink more
    // than 187 wide, which glyphs squeezed towards one point would not reach.
    const Ink ink = InkOf(dc.Image());
    EXPECT_EQ(ink.blobs, kLettersOfRoom);
    // Stops here when there is no ink, as the box is then inside out and the checks below would
    // mean nothing.
    ASSERT_LE(ink.left, ink.right);
    EXPECT_GE(ink.left, left - kSlack);
    EXPECT_LE(ink.right, right + kSlack);
    EXPECT_GE(ink.top, top - kSlack);
    EXPECT_LE(ink.bottom, bottom + kSlack);
    // The letters run along the base line over most of the box.
    EXPECT_GT(ink.right - ink.left, (right - left) * 3 / 4);
  }
}

// Screen text goes out as a single TextOut call instead of glyph outlines. Alignments 0, 1 and 2
// must become left, centre and right, and the angle an escapement in tenths of a degree.
TEST_F(TextDrawTest, ScreenTextUsesTheDeviceTextOutputFacingTheViewer) {
  struct Case {
    float angleDegrees;
    std::int8_t alignment;
    unsigned horizontal;
    std::int32_t escapement;
  };
  const Case cases[] = {{0.0f, 0, platform::kTaLeft, 0},
                        {0.0f, 1, platform::kTaCenter, 0},
                        {90.0f, 2, platform::kTaRight, 900}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment);
    const EntityRecord header = Header(kEntText2D, c.alignment, c.angleDegrees);
    std::vector<PointRecord> pts = {Pt(-50, 0), Pt(50, 0), Pt(-50, 20), Pt(50, 20)};
    pts.resize(8);
    int count = 4;
    platform::RecordingDC dc(kWidth, kHeight);
    CHVText engine(&doc, &view, "Plan" + kSansPart, &header);
    engine.RenderText(&dc, pts.data(), count, kTextRenderDraw, 0);
    const auto out = dc.CallsNamed("TextOut");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, "Plan");
    // The font in force at the output.
    const platform::DcCall* font = nullptr;
    // Keeps the last font selected before the output. The loop stops at TextOut, so a font put
    // back afterwards is not mistaken for the one used.
    for (const platform::DcCall& call : dc.Calls()) {
      if (call.name == "TextOut") break;
      if (call.name == "SelectFont") font = &call;
    }
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->args.at(2), c.escapement);
    const auto align = dc.CallsNamed("SetTextAlign");
    ASSERT_FALSE(align.empty());
    // The first call is the one that sets up the output; a later one may put the old alignment
    // back. The baseline flag belongs to all three cases.
    EXPECT_EQ(align.front().args.at(0), c.horizontal | platform::kTaBaseline);
  }
  // Too small to read: its box.
  const EntityRecord header = Header(kEntText2D);
  // Half a unit wide for four characters and 0.3 high, so neither measure makes it readable.
  std::vector<PointRecord> tiny = {Pt(0, 0), Pt(0.5, 0), Pt(0, 0.3), Pt(0.5, 0.3)};
  tiny.resize(8);
  int count = 4;
  platform::RecordingDC dc(kWidth, kHeight);
  CHVText engine(&doc, &view, "Plan" + kSansPart, &header);
  engine.RenderText(&dc, tiny.data(), count, kTextRenderDraw, 0);
  EXPECT_EQ(dc.CountOf("TextOut"), 0);
  EXPECT_EQ(dc.CountOf("Polyline"), 1);
}

// ---- arc texts ----------------------------------------------------------------

TEST_F(TextDrawTest, ArcTextFromThreePointsGetsItsSevenPointDefinition) {
  // Both cases are one half circle of radius 50, entered from either end. Start and end are stored
  // counter-clockwise in both, so those points alone cannot tell the cases apart; the direction
  // mark at index 3 can.
  struct Case {
    PointRecord first, middle, last;
    bool clockwise;
  };
  const double r = 50.0;
  const Case cases[] = {
      {Pt(r, 0), Pt(0, r), Pt(-r, 0), false},   // counter-clockwise over the top
      {Pt(-r, 0), Pt(0, r), Pt(r, 0), true},    // the same arc entered the other way
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clockwise);
    const std::int32_t before = doc.GetEntityCount();
    EntityRecord header = Header(kEntTextArc);
    CHVText engine(&doc, &view, "ARC" + kSansPart, &header);
    std::vector<PointRecord> pts = {c.first, c.middle, c.last};
    pts.resize(8);
    int count = 3;
    ASSERT_EQ(engine.CreateArcText(nullptr, pts.data(), count), 1);
    ASSERT_EQ(doc.GetEntityCount(), before + 1);
    EXPECT_EQ(doc.GetEntityType(before), kEntTextArc);
    const auto stored = PointsSince(before).at(0);
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(kArcPoints));
    EXPECT_NEAR(stored[0].x, 0.0, 1e-9);
    EXPECT_NEAR(stored[0].y, 0.0, 1e-9);
    // Start at +x, end at -x, counter-clockwise; the direction mark on the
    // first entered point.
    EXPECT_NEAR(stored[1].x, r, 1e-9);
    EXPECT_NEAR(stored[2].x, -r, 1e-9);
    // For the clockwise case this is (-50, 0), the same place as the stored end point.
    EXPECT_NEAR(stored[3].x, c.first.x, 1e-9);
    // The band's extents: inside the circle for a counter-clockwise text,
    // outside for a clockwise one.
    const double band = 2 * 3.14159265 * r / 3;  // two characters of the arc
    // The half circle is 157.08 long, so three characters get 52.36 each and the band is 104.72.
    // The counter-clockwise text expects 50 + 52.36 = 102.36 here, the clockwise one 50 + 104.72 +
    // 52.36 = 207.08. The next check expects x at 25 and 75.
    EXPECT_NEAR(stored[5].y, (c.clockwise ? r + band : r) + band / 2, 0.05);
    EXPECT_NEAR(stored[6].x, c.clockwise ? 1.5 * r : 0.5 * r, 1e-9);
  }
}

// Refusal means both a result of 0 and an unchanged entity count, so an entity stored before the
// points were found useless would be noticed.
TEST_F(TextDrawTest, ArcTextWithoutAnArcIsRefusedAndStoresNothing) {
  const std::vector<std::vector<PointRecord>> cases = {
      {Pt(0, 0), Pt(10, 0), Pt(20, 0)},   // collinear
      {Pt(5, 5), Pt(10, 0), Pt(5, 5)},    // the arc ends where it starts
      {Pt(5, 5), Pt(5, 5), Pt(5, 5)},     // one point
  };
  for (const auto& entered : cases) {
    const std::int32_t before = doc.GetEntityCount();
    EntityRecord header = Header(kEntTextArc);
    CHVText engine(&doc, &view, "ARC" + kSansPart, &header);
    std::vector<PointRecord> pts = entered;
    pts.resize(8);
    int count = 3;
    EXPECT_EQ(engine.CreateArcText(nullptr, pts.data(), count), 0);
    EXPECT_EQ(doc.GetEntityCount(), before);
  }
}

TEST_F(TextDrawTest, MovingArcTextPointsKeepsTheArcOnItsCircle) {
  const double r = 50.0;
  // Creating the text turns the three entered points into the seven of the definition within the
  // same array, which is why it needs the room and why the moves below can work on it. Each case
  // makes its own, since a move changes the points.
  auto make = [&] {
    EntityRecord header = Header(kEntTextArc);
    CHVText engine(&doc, &view, "ARC" + kSansPart, &header);
    std::vector<PointRecord> pts = {Pt(r, 0), Pt(0, r), Pt(-r, 0)};
    pts.resize(8);
    int count = 3;
    engine.CreateArcText(nullptr, pts.data(), count);
    return pts;
  };
  struct Case {
    const char* what;
    PointRecord from, to;
    int moved;
  };
  // The point to move is named by its position. The centre's target (3, -20) lies off the bisector
  // of start and end, so it has to come out as (0, -20), with the sideways part dropped.
  const Case cases[] = {
      {"start to radius 80 keeps the end's angle", Pt(r, 0), Pt(80, 0), 1},
      {"end", Pt(-r, 0), Pt(0, -60), 1},
      {"centre along the bisector", Pt(0, 0), Pt(3, -20), 1},
      {"a band corner cannot be dragged", Pt(0, 0), Pt(0, 0), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<PointRecord> pts = make();
    EntityRecord header = Header(kEntTextArc);
    CHVText engine(&doc, &view, "ARC" + kSansPart, &header);
    // The corner's place follows from the text and the radius, so it is read from the finished
    // definition instead of being written in the table.
    PointRecord from = c.moved < 0 ? pts[5] : c.from;
    const int result = engine.MoveArcTextPoint(nullptr, pts.data(), from, c.to, 0);
    if (c.moved < 0) {
      EXPECT_EQ(result, 0);
      continue;
    }
    ASSERT_EQ(result, 1);
    const PointRecord centre = pts[0];
    const double r1 = std::hypot(pts[1].x - centre.x, pts[1].y - centre.y);
    const double r2 = std::hypot(pts[2].x - centre.x, pts[2].y - centre.y);
    // The checks are chosen by how the case's name begins, so renaming a case can silently drop
    // its checks.
    if (std::string(c.what).rfind("centre", 0) == 0) {
      EXPECT_NEAR(centre.x, 0.0, 1e-9);  // the bisector of the chord is the y axis
      EXPECT_NEAR(centre.y, -20.0, 1e-9);
      EXPECT_NEAR(pts[1].x, r, 1e-9);  // start and end stay
    } else {
      // Moving one end changes the radius for both: with the end at (0, -60) the start must lie 60
      // from the centre as well.
      EXPECT_NEAR(r1, r2, 1e-9);
    }
    if (std::string(c.what).rfind("start", 0) == 0) {
      EXPECT_NEAR(pts[1].x, 80.0, 1e-9);
      EXPECT_NEAR(pts[2].x, -80.0, 1e-9);  // the end's angle kept
    }
    // Start and mark lie on the same point in a counter-clockwise text, and must still match
    // exactly after any of the moves.
    EXPECT_EQ(pts[3].x, pts[1].x);  // the direction mark follows the start
    EXPECT_EQ(pts[3].y, pts[1].y);
  }
}

TEST_F(TextDrawTest, ArcFeedbackBandShowsOnlyWhenItFitsInside) {
  struct Case {
    double radius;
    const char* text;
    bool drawn;
  };
  // A counter-clockwise band thicker than the radius shows nothing.
  const Case cases[] = {{50.0, "LONG TEXT ALONG", true}, {50.0, "W", false}};
  // With a band two characters thick, as in the creation test, 15 characters on the half circle of
  // 157.08 give about 20.9, well inside the radius of 50. The single W gives about 314 and does
  // not fit.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CHVText engine(&doc, &view, "x", nullptr);
    // The preview text has to win over the constructor's x: a single character would make the band
    // too thick and the first case would show nothing.
    engine.SetPreviewText(std::string(c.text) + kSansPart);
    std::vector<PointRecord> pts = {Pt(c.radius, 0), Pt(0, c.radius), Pt(-c.radius, 0)};
    pts.resize(8);
    int count = 3;
    platform::RecordingDC dc(kWidth, kHeight);
    engine.DrawArcTextPreview(&dc, pts.data(), count);
    // Only whether something is drawn is checked; the number of polylines that make up the band is
    // left open.
    EXPECT_EQ(dc.CountOf("Polyline") > 0, c.drawn);
  }
}

}  // namespace
