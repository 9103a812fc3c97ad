// The Resize drag's box (the definition points the command stores, and the
// outline the rubber band draws) and the rubber band of Move Point(s).

#include "view/preview/resizepreview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "view/preview/previewfixture.h"

namespace previewtest {
namespace {

constexpr double kTolerance = 1e-6;
constexpr double kMarked = 1.0;
constexpr int kLeftAligned = 0;
constexpr int kCentred = 1;
constexpr int kRightAligned = 2;
// A point no computation gives: what is left where nothing was written.
constexpr double kUntouched = -12345.0;

class ResizeTest : public PreviewTest {
 protected:
  std::int32_t AddWithText(unsigned type, const std::vector<PointRecord>& points, const std::string& text) {
    PointWorkBuffer work;
    for (std::size_t i = 0; i < points.size(); ++i) work[static_cast<int>(i)] = points[i];
    EXPECT_EQ(doc.AddEntity(type, work.data(), static_cast<int>(points.size()), text, 0), 1);
    return doc.GetEntityCount() - 1;
  }
  // A 2-D text whose box runs from (x, y), width wide and height high,
  // turned by degrees, with the direction byte.
  std::int32_t AddText(double x, double y, double width, double height, double degrees, int direction) {
    const std::int32_t e = AddWithText(
        kEntText2D, {Pt(x, y), Pt(x + width, y), Pt(x, y + height), Pt(x + width, y + height)}, "Text");
    EXPECT_EQ(doc.SetEntityLineScale(e, degrees), 1);
    EXPECT_EQ(doc.SetEntityLineType(e, direction), 1);
    return e;
  }
  void Grab(std::int32_t entity, int handle) {
    doc.m_dragPick.edit.entity = entity;
    doc.m_dragPick.edit.index = handle;
  }
  // The four new definition points for the cursor, or nothing.
  int Resize(const PointRecord& cursor, PointRecord* out) {
    for (int i = 0; i < 4; ++i) out[i] = Pt(kUntouched, kUntouched, kUntouched);
    out[0] = cursor;
    return DrawResizeFeedback(nullptr, &view, out, 0);
  }
  std::vector<PointRecord> PointsOf(std::int32_t e) const {
    std::vector<PointRecord> pts(PointWorkBuffer::kCapacity);
    std::int32_t n = 0;
    doc.GetEntityPoints(e, pts.data(), n);
    pts.resize(static_cast<std::size_t>(n));
    return pts;
  }
  void SetPoints(std::int32_t e, const std::vector<PointRecord>& pts) {
    ASSERT_EQ(doc.PutPoints(pts.data(), static_cast<std::int32_t>(pts.size()), doc.GetEntityFirstPoint(e), 1), 1);
  }
};

void ExpectAt(const PointRecord& got, double x, double y, const std::string& what) {
  EXPECT_NEAR(got.x, x, kTolerance) << what;
  EXPECT_NEAR(got.y, y, kTolerance) << what;
}

// ---- Resize ------------------------------------------------------------------------------

// An image keeps its box parallel to the view's axes: a corner follows the
// cursor, an edge handle moves only its edge. The answer is the new box from
// its lower left corner round (the view's y runs down the screen).
TEST_F(ResizeTest, ImageCornersFollowAndEdgesMoveAlone) {
  struct Case {
    int handle;
    PointRecord cursor;
    double left, bottom, right, top;
  };
  const Case cases[] = {
      {2, Pt(50, 35), 0, 0, 50, 35},    // the far corner
      {0, Pt(-5, -5), -5, -5, 40, 20},  // the origin corner
      {1, Pt(45, -8), 0, -8, 45, 20},
      {3, Pt(3, 30), 3, 0, 40, 30},
      {5, Pt(60, 100), 0, 0, 60, 20},   // right edge: across the drag nothing
      {4, Pt(30, -10), 0, -10, 40, 20},  // bottom edge
      {6, Pt(-70, 25), 0, 0, 40, 25},   // top edge
      {7, Pt(10, 3), 10, 0, 40, 20},    // left edge
  };
  const std::int32_t image = AddWithText(kEntBitmap, {Pt(0, 0), Pt(40, 0), Pt(40, 20)}, "picture.bmp");
  for (const Case& c : cases) {
    Grab(image, c.handle);
    PointRecord out[4];
    ASSERT_EQ(Resize(c.cursor, out), 1) << c.handle;
    const std::string what = "handle " + std::to_string(c.handle);
    ExpectAt(out[0], c.left, c.bottom, what);
    ExpectAt(out[1], c.right, c.bottom, what);
    ExpectAt(out[2], c.right, c.top, what);
    ExpectAt(out[3], c.left, c.top, what);
  }
  // The handles as the view shows them are kept for the drag.
  PointRecord box[8];
  doc.GetTextBoxPoints(&view, image, box);
  PointRecord far{};
  view.WorldToView(box[2], far);
  EXPECT_NEAR(doc.m_dragPick.edit.slot[2].x, far.x, kTolerance);
  EXPECT_NEAR(doc.m_dragPick.edit.slot[2].y, far.y, kTolerance);
}

// A text's answer is its anchor and the anchor moved by the new width and
// height; the anchor follows the direction byte (left end, middle or right
// end of the new lower edge).
TEST_F(ResizeTest, TextAnswerIsAnchoredByItsDirection) {
  struct Case {
    const char* name;
    int direction;
    int handle;
    PointRecord cursor;
    double anchorX, anchorY, width, height;
  };
  // Each text is 40 by 10 with its stored origin at (0, 0); the box of a
  // centred text starts at -20, a right-aligned one at -40.
  const Case cases[] = {
      {"left, top edge up", kLeftAligned, 6, Pt(25, 30), 0, 0, 40, 30},
      {"left, far corner", kLeftAligned, 2, Pt(50, 15), 0, 0, 50, 15},
      {"centred, right edge out", kCentred, 5, Pt(30, 5), 5, 0, 50, 10},
      {"centred, bottom edge down", kCentred, 4, Pt(0, -10), 0, -10, 40, 20},
      {"right, left edge out", kRightAligned, 7, Pt(-50, 5), 0, 0, 50, 10},
  };
  for (const Case& c : cases) {
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    const std::int32_t text = AddText(0, 0, 40, 10, 0, c.direction);
    Grab(text, c.handle);
    PointRecord out[4];
    ASSERT_EQ(Resize(c.cursor, out), 1) << c.name;
    ExpectAt(out[0], c.anchorX, c.anchorY, c.name);
    ExpectAt(out[1], c.anchorX + c.width, c.anchorY, c.name);
    ExpectAt(out[2], c.anchorX, c.anchorY + c.height, c.name);
    ExpectAt(out[3], c.anchorX + c.width, c.anchorY + c.height, c.name);
  }
}

// A turned text's edge moves along the text's own width by the part of the
// drag along it; the part across it does nothing.
TEST_F(ResizeTest, TurnedTextTakesOnlyTheDragAlongItsSide) {
  const std::int32_t text = AddText(0, 0, 40, 10, 90, kLeftAligned);
  PointRecord box[8];
  doc.GetTextBoxPoints(&view, text, box);
  // Turned a quarter: the width runs up the y axis.
  ExpectAt(box[1], 0, 40, "the width's end");
  Grab(text, 5);
  PointRecord out[4];
  ASSERT_EQ(Resize(Pt(box[5].x + 7, box[5].y + 12), out), 1);
  EXPECT_NEAR(out[1].x - out[0].x, 52, kTolerance) << "12 along the width";
  EXPECT_NEAR(out[2].y - out[0].y, 10, kTolerance) << "the 7 across changes nothing";
}

// A box side without length gives no direction to scale along: nothing is
// drawn, nothing written, no NaN anywhere.
TEST_F(ResizeTest, BoxSideOfZeroLengthChangesNothing) {
  struct Case {
    const char* name;
    double width, height;
  };
  const Case cases[] = {{"no height", 40, 0}, {"no width", 0, 10}, {"a point", 0, 0}};
  for (const Case& c : cases) {
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    const std::int32_t text = AddText(0, 0, c.width, c.height, 0, kLeftAligned);
    for (int handle = 0; handle < 8; ++handle) {
      Grab(text, handle);
      PointRecord out[4];
      EXPECT_EQ(Resize(Pt(25, 30), out), 0) << c.name << " " << handle;
      for (int i = 1; i < 4; ++i) EXPECT_EQ(out[i].x, kUntouched) << c.name << " " << handle;
      PointRecord cursor[1] = {Pt(25, 30)};
      EXPECT_EQ(DrawResizeFeedback(&dc, &view, cursor, 1), 0) << c.name;
    }
    EXPECT_TRUE(Polylines().empty()) << c.name;
  }
}

// The rubber band draws the closed new outline, its dragged corner on the
// cursor; an entity that is no box has no feedback.
TEST_F(ResizeTest, OutlineDrawnWithTheDraggedCorner) {
  const std::int32_t text = AddText(0, 0, 40, 10, 0, kLeftAligned);
  Grab(text, 2);
  PointRecord cursor[1] = {Pt(60, 30)};
  ASSERT_EQ(DrawResizeFeedback(&dc, &view, cursor, 1), 1);
  const auto lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), 5u);
  EXPECT_EQ(lines[0].front(), lines[0].back());
  EXPECT_EQ(lines[0][2], Client(Pt(60, 30)));
  EXPECT_EQ(lines[0][0], Client(Pt(0, 0)));

  const int line = AddEntity(kEntVector, {Pt(0, 0), Pt(10, 10)});
  Grab(line, 0);
  EXPECT_EQ(DrawResizeFeedback(&dc, &view, cursor, 1), 0);
}

// ---- Point-move rubber band ---------------------------------------------------------

// With a marked point grabbed, every marked point of the selection moves
// by the same offset and each affected line is drawn so.
TEST_F(ResizeTest, MarkedPointsOfTheSelectionMoveTogether) {
  const int a = AddEntity(kEntVector, {Pt(0, 0), Pt(100, 100)});
  const int b = AddEntity(kEntVector, {Pt(100, 100), Pt(200, 0), Pt(250, 0)});
  const int untouched = AddEntity(kEntVector, {Pt(-100, -100), Pt(-50, -50)});
  SetPoints(a, {Pt(0, 0), Pt(100, 100, 0, kMarked)});
  SetPoints(b, {Pt(100, 100, 0, kMarked), Pt(200, 0, 0, kMarked), Pt(250, 0)});
  for (int e : {a, b, untouched}) doc.SetEntityFlags(e, kMarkSelected);
  doc.RebuildSelectionList();
  doc.m_dragPick.edit.entity = a;
  doc.m_dragPick.edit.index = 1;

  DrawMovePointsPreview(&dc, &view, buffer.data(), Pt(120, 90));
  const auto lines = Polylines();
  ASSERT_EQ(lines.size(), 2u) << "the selected line without marks is not drawn";
  EXPECT_EQ(lines[0], (std::vector<IntPoint>{Client(Pt(0, 0)), Client(Pt(120, 90))}));
  EXPECT_EQ(lines[1], (std::vector<IntPoint>{Client(Pt(120, 90)), Client(Pt(220, -10)), Client(Pt(250, 0))}));
}

// Without a mark only the grabbed point moves: every point at the same
// place goes with it (a closed outline stays closed); a 2-D text's box
// moves whole under the grabbed corner; an entity keeping a text of its own
// (a textured plane's file name) shows nothing.
TEST_F(ResizeTest, SinglePointMoves) {
  const int closed = AddEntity(kEntVector, {Pt(0, 0), Pt(50, 0), Pt(50, 50), Pt(0, 0)});
  doc.m_dragPick.edit.entity = closed;
  doc.m_dragPick.edit.index = 0;
  DrawMovePointsPreview(&dc, &view, buffer.data(), Pt(-10, -20));
  auto lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], (std::vector<IntPoint>{Client(Pt(-10, -20)), Client(Pt(50, 0)), Client(Pt(50, 50)),
                                             Client(Pt(-10, -20))}));

  dc.Clear();
  const std::int32_t text = AddText(100, 100, 40, 10, 0, kLeftAligned);
  doc.m_dragPick.edit.entity = text;
  doc.m_dragPick.edit.index = 2;  // the far corner (140, 110)
  DrawMovePointsPreview(&dc, &view, buffer.data(), Pt(150, 130));
  lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], (std::vector<IntPoint>{Client(Pt(110, 120)), Client(Pt(150, 120)), Client(Pt(150, 130)),
                                             Client(Pt(110, 130)), Client(Pt(110, 120))}));

  dc.Clear();
  const std::int32_t plane = AddEntity(kEntPlane, {Pt(0, 200), Pt(50, 200), Pt(50, 250), Pt(0, 250), Pt(0, 200)});
  EntityRecord textured{};
  doc.GetEntityRecord(plane, textured);
  textured.stringId = doc.AddString("brick.bmp");
  textured.texture.bytes[0] = 1;
  ASSERT_EQ(doc.PutEntityRecord(plane, textured), 1);
  std::string texture;
  ASSERT_TRUE(doc.GetEntityTextCString(plane, texture));
  ASSERT_EQ(texture, "brick.bmp");
  doc.m_dragPick.edit.entity = plane;
  doc.m_dragPick.edit.index = 1;
  DrawMovePointsPreview(&dc, &view, buffer.data(), Pt(60, 190));
  EXPECT_TRUE(Polylines().empty());
}

}  // namespace
}  // namespace previewtest
