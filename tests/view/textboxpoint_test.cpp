// Moving one point of a text box: whole moves of one text kind, resizing
// about the corner that stays for the other, and the boxes that give no
// finite resize.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "viewcmd_fixture.h"
#include "view/textboxpoint.h"

namespace {

using viewcmdtest::Drawing;
using viewcmdtest::P;

using Box = std::array<PointRecord, 4>;

constexpr double kNear = 1e-9;

// A0 (0, 10), A1 (20, 10) over A2 (0, 0), A3 (20, 0).
const Box kBox = {P(0, 10), P(20, 10), P(0, 0), P(20, 0)};

int AddText(CHALVDoc& doc, unsigned type, const Box& box) {
  PointWorkBuffer buffer;
  for (int i = 0; i < 4; ++i) buffer[i] = box[static_cast<std::size_t>(i)];
  EXPECT_EQ(doc.AddEntity(type, buffer.data(), 4, std::string("Abc"), 0), 1);
  return doc.GetEntityCount() - 1;
}

// The corners MoveTextBoxPoint gives when `picked` goes to `to`.
Box Move(CHALVDoc& doc, int entity, const PointRecord& picked, const PointRecord& to) {
  Box out{picked, P(-99, -99), P(-99, -99), P(-99, -99)};
  EXPECT_EQ(MoveTextBoxPoint(doc, entity, out.data(), to), 1);
  return out;
}

void ExpectBox(const Box& actual, const Box& expected) {
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, kNear) << "A" << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, kNear) << "A" << i;
    EXPECT_NEAR(actual[i].z, expected[i].z, kNear) << "A" << i;
  }
}

TEST(MoveTextBoxPoint, FlatTextMovesWhole) {
  Drawing d(true);
  const int text = AddText(d.doc, kEntText2D, kBox);
  // Whichever point was picked, the box moves by the drag.
  for (const PointRecord& picked : {kBox[0], kBox[3], P(7, 3)}) {
    SCOPED_TRACE(picked.x);
    const PointRecord to = P(picked.x + 5, picked.y, picked.z + 2);
    ExpectBox(Move(d.doc, text, picked, to), {P(5, 10, 2), P(25, 10, 2), P(5, 0, 2), P(25, 0, 2)});
  }
}

TEST(MoveTextBoxPoint, ResizedAboutTheCornerThatStays) {
  struct Case {
    const char* what;
    Box box;
    PointRecord picked, to;
    Box expected;
  };
  const Case cases[] = {
      {"A1 to (40, 10): row and side doubled, same side", kBox, P(20, 10), P(40, 10),
       {P(0, 10), P(40, 10), P(0, -10), P(40, -10)}},
      {"A0 out to the left", kBox, P(0, 10), P(-20, 10), {P(-20, 10), P(20, 10), P(-20, -10), P(20, -10)}},
      {"A2: the upper row is rebuilt", kBox, P(0, 0), P(-20, 0), {P(-20, 20), P(20, 20), P(-20, 0), P(20, 0)}},
      {"A3 halfway out", kBox, P(20, 0), P(30, 0), {P(0, 15), P(30, 15), P(0, 0), P(30, 0)}},
      {"picked within 0.5 of A1", kBox, P(19.6, 10.4), P(40, 10), {P(0, 10), P(40, 10), P(0, -10), P(40, -10)}},
      {"picked near no corner: A0 moves", kBox, P(50, 50), P(-20, 10),
       {P(-20, 10), P(20, 10), P(-20, -10), P(20, -10)}},
      // Turned by 45 degrees and shortened: the other row stays across the
      // new one, on the old side, at the row's scale.
      {"A1 turned up", kBox, P(20, 10), P(10, 20), {P(0, 10), P(10, 20), P(5, 5), P(15, 15)}},
      {"upright box in x-z", {P(0, 0, 10), P(20, 0, 10), P(0, 0, 0), P(20, 0, 0)}, P(20, 0, 10), P(40, 0, 10),
       {P(0, 0, 10), P(40, 0, 10), P(0, 0, -10), P(40, 0, -10)}},
      // A1 and A3 both lie within 0.5 of the pick: the last one, A3, moves.
      {"the last matching corner", {P(0, 0.4), P(20, 0.4), P(0, 0), P(20, 0)}, P(20, 0.2), P(30, 0),
       {P(0, 0.6), P(30, 0.6), P(0, 0), P(30, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d(false);
    const int text = AddText(d.doc, kEntText3D, c.box);
    ExpectBox(Move(d.doc, text, c.picked, c.to), c.expected);
  }
}

TEST(MoveTextBoxPoint, BoxesWithoutAFiniteResizeStayAsTheyWere) {
  struct Case {
    const char* what;
    Box box;
    PointRecord picked, to;
  };
  const Case cases[] = {
      {"the old row has no length", {P(0, 10), P(0, 10), P(0, 0), P(0, 0)}, P(0, 10), P(20, 10)},
      {"the new row has no length", kBox, P(20, 10), P(0, 10)},
      {"the new row runs along the old side", kBox, P(20, 10), P(0, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d(false);
    const int text = AddText(d.doc, kEntText3D, c.box);
    const Box out = Move(d.doc, text, c.picked, c.to);
    ExpectBox(out, c.box);
    for (const PointRecord& p : out) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  }
}

TEST(MoveTextBoxPoint, NoBoxNoAnswer) {
  Drawing d(false);
  PointWorkBuffer buffer;
  buffer[0] = P(0, 0);
  buffer[1] = P(10, 0);
  ASSERT_EQ(d.doc.AddEntity(kEntText3D, buffer.data(), 2, std::string("A"), 0), 1);
  Box out{P(1, 2, 3), P(4, 5, 6), P(7, 8, 9), P(10, 11, 12)};
  const Box before = out;
  EXPECT_EQ(MoveTextBoxPoint(d.doc, 0, out.data(), P(5, 5)), 0) << "two points are no box";
  EXPECT_EQ(MoveTextBoxPoint(d.doc, 7, out.data(), P(5, 5)), 0) << "no such entity";
  ExpectBox(out, before);
}

}  // namespace
