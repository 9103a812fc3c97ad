// Trim Double Lines run through the dispatch as the user runs it: two
// corners of a trim area over the junction of two walls drawn as double
// lines. Corners (in either pairing), tees (either pair the stem), crosses, a
// polyline that reaches into the area twice, and the failures that leave the
// drawing as it was; one Undo gives every table back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/trimdouble.h"
#include "document/dispatchfixture.h"
#include "document/undostore.h"
#include "tablesnapshot.h"

namespace dispatchtest {
namespace {

constexpr std::uint16_t kTrimDoubleLines = 10431;
constexpr std::uint16_t kUndo = 57643;
constexpr std::int32_t kSourceColour = 0x020000FF;
constexpr float kSourceThickness = 0.35f;
constexpr std::int8_t kSourceLineType = 3;

using Line = std::vector<PointRecord>;

class TrimDoubleTest : public DispatchFixture {
 protected:
  // A line with attributes a replacement must keep.
  std::int32_t AddStyled(Line points) {
    const std::int32_t e = Add(kEntVector, std::move(points));
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    r.color = kSourceColour;
    r.lineThickness = kSourceThickness;
    r.lineType = kSourceLineType;
    doc.PutEntityRecord(e, r);
    SetUndoMark(doc, e, -1);  // as a drawing just opened holds it
    return e;
  }
  void AddAll(const std::vector<Line>& lines) {
    for (const Line& l : lines) AddStyled(l);
  }
  int Trim(PointRecord a, PointRecord b) {
    Enter(kTrimDoubleLines, {a, b});
    return doc.DispatchCommand(kTrimDoubleLines, 0);
  }
  // Every line as "(x,y)-(x,y)..." rounded, sorted.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      std::vector<PointRecord> pts(PointWorkBuffer::kCapacity);
      std::int32_t n = 0;
      doc.GetEntityPoints(e, pts.data(), n);
      std::string s;
      char buffer[64];
      for (std::int32_t i = 0; i < n; ++i) {
        // Rounded first, so that a coordinate a hair below zero reads 0.
        std::snprintf(buffer, sizeof buffer, "%s(%.3f,%.3f)", i ? "-" : "", std::round(pts[i].x * 1000) / 1000 + 0.0,
                      std::round(pts[i].y * 1000) / 1000 + 0.0);
        s += buffer;
      }
      out.push_back(s);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  void ExpectNoWorkingMarks() {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      EXPECT_EQ(doc.GetEntityFlags(e) & kMarkWork, 0) << e;
      EXPECT_EQ(doc.GetEntityType(e), kEntVector) << e;
    }
  }
  void ExpectSourceAttributes() {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      EntityRecord r{};
      doc.GetEntityRecord(e, r);
      EXPECT_EQ(r.color, kSourceColour) << e;
      EXPECT_FLOAT_EQ(r.lineThickness, kSourceThickness) << e;
      EXPECT_EQ(r.lineType, kSourceLineType) << e;
    }
  }
};

const PointRecord kAreaLow = Pt(85, -8);
const PointRecord kAreaHigh = Pt(108, 15);

// An L: a wall along x (y 0 and 10) meeting a wall along y (x 100 and 90),
// the lines overshooting into the corner.
const Line kOuterX = {Pt(0, 0), Pt(105, 0)};
const Line kInnerX = {Pt(0, 10), Pt(105, 10)};
const Line kOuterY = {Pt(100, -5), Pt(100, 100)};
const Line kInnerY = {Pt(90, -5), Pt(90, 100)};
const std::vector<std::string> kCornerResult = {"(0.000,0.000)-(100.000,0.000)", "(0.000,10.000)-(90.000,10.000)",
                                               "(100.000,100.000)-(100.000,0.000)",
                                               "(90.000,100.000)-(90.000,10.000)"};

TEST_F(TrimDoubleTest, ACornerMeetsOuterWithOuterAndInnerWithInnerInEitherPairing) {
  struct Case {
    const char* name;
    std::vector<Line> lines;
  };
  // Listed with the second wall's lines the other way round, the first
  // attempt crosses its corner lines and the second pairs them anew.
  const std::vector<Case> cases = {{"outer first", {kOuterX, kInnerX, kOuterY, kInnerY}},
                                   {"inner first", {kOuterX, kInnerX, kInnerY, kOuterY}},
                                   {"walls listed the other way", {kInnerY, kOuterY, kInnerX, kOuterX}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    AddAll(c.lines);
    const snapshot::Tables before = snapshot::Take(doc);
    ASSERT_EQ(Trim(kAreaLow, kAreaHigh), 1);
    EXPECT_EQ(Lines(), kCornerResult);
    ExpectNoWorkingMarks();
    ExpectSourceAttributes();
    EXPECT_EQ(FailureBoxes(), 0);

    Enter(kUndo, {});
    ASSERT_EQ(doc.DispatchCommand(kUndo, 0), 1);
    EXPECT_EQ(snapshot::Take(doc).content, before.content);
  }
}

// A wall along y (x 95 and 105) ending against a wall along x (y 0 and 10).
const Line kBarFar = {Pt(0, 0), Pt(200, 0)};
const Line kBarNear = {Pt(0, 10), Pt(200, 10)};
const Line kStemLeft = {Pt(95, 100), Pt(95, 8)};
const Line kStemRight = {Pt(105, 100), Pt(105, 8)};

TEST_F(TrimDoubleTest, ATeeEndsTheStemAtTheNearBarLineAndOpensItBetweenTheStemLines) {
  const std::vector<std::string> result = {"(0.000,0.000)-(200.000,0.000)", "(0.000,10.000)-(95.000,10.000)",
                                           "(105.000,10.000)-(200.000,10.000)", "(105.000,100.000)-(105.000,10.000)",
                                           "(95.000,100.000)-(95.000,10.000)"};
  struct Case {
    const char* name;
    std::vector<Line> lines;
  };
  const std::vector<Case> cases = {{"bar listed first", {kBarFar, kBarNear, kStemLeft, kStemRight}},
                                   {"stem listed first", {kStemLeft, kStemRight, kBarFar, kBarNear}},
                                   {"stem lines drawn towards the bar the other way",
                                    {kBarFar, kBarNear, {Pt(95, 8), Pt(95, 100)}, {Pt(105, 100), Pt(105, 8)}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    AddAll(c.lines);
    ASSERT_EQ(Trim(Pt(85, -5), Pt(115, 15)), 1);
    EXPECT_EQ(Lines(), result);
    ExpectNoWorkingMarks();
    ExpectSourceAttributes();
  }
}

TEST_F(TrimDoubleTest, ACrossOpensAllFourLines) {
  AddAll({kBarFar, kBarNear, {Pt(95, -100), Pt(95, 100)}, {Pt(105, -100), Pt(105, 100)}});
  const snapshot::Tables before = snapshot::Take(doc);
  ASSERT_EQ(Trim(Pt(85, -5), Pt(115, 15)), 1);
  std::vector<std::string> result = {
      "(0.000,0.000)-(95.000,0.000)",     "(0.000,10.000)-(95.000,10.000)",   "(105.000,0.000)-(200.000,0.000)",
      "(105.000,10.000)-(200.000,10.000)", "(105.000,10.000)-(105.000,100.000)", "(105.000,-100.000)-(105.000,0.000)",
      "(95.000,-100.000)-(95.000,0.000)",  "(95.000,10.000)-(95.000,100.000)"};
  std::sort(result.begin(), result.end());
  EXPECT_EQ(Lines(), result);
  ExpectNoWorkingMarks();
  Enter(kUndo, {});
  ASSERT_EQ(doc.DispatchCommand(kUndo, 0), 1);
  EXPECT_EQ(snapshot::Take(doc).content, before.content);
}

// The outer line of an L drawn as one polyline reaches into the area twice:
// it is split at its bend, and since its two parts already meet end to end
// only the inner lines are closed into a corner.
TEST_F(TrimDoubleTest, APolylineListedTwiceIsSplitAndTheOtherTwoLinesCloseTheCorner) {
  AddAll({{Pt(0, 0), Pt(100, 0), Pt(100, 100)}, {Pt(0, 10), Pt(95, 10)}, {Pt(90, 5), Pt(90, 100)}});
  const snapshot::Tables before = snapshot::Take(doc);
  ASSERT_EQ(Trim(kAreaLow, kAreaHigh), 1);
  const std::vector<std::string> result = {"(0.000,0.000)-(100.000,0.000)", "(0.000,10.000)-(90.000,10.000)",
                                           "(100.000,0.000)-(100.000,100.000)", "(90.000,100.000)-(90.000,10.000)"};
  EXPECT_EQ(Lines(), result);
  ExpectNoWorkingMarks();
  ExpectSourceAttributes();
  Enter(kUndo, {});
  ASSERT_EQ(doc.DispatchCommand(kUndo, 0), 1);
  EXPECT_EQ(snapshot::Take(doc).content, before.content);
}

TEST_F(TrimDoubleTest, WhatCannotBeTrimmedFailsWithTheDrawingUnchanged) {
  struct Case {
    const char* name;
    std::vector<Line> lines;
  };
  // 11 degrees off the first wall's direction: beyond the parallel limit.
  const Line kSlanted = {Pt(0, 10), Pt(105, 10 + 105 * 0.19438)};
  const std::vector<Case> cases = {
      {"three segments", {kOuterX, kInnerX, kOuterY}},
      {"five segments", {kOuterX, kInnerX, kOuterY, kInnerY, {Pt(95, -6), Pt(95, 14)}}},
      {"no second pair", {kOuterX, kSlanted, kOuterY, kInnerY}},
      // An end exactly on a side of the area does not reach into it.
      {"a line only touching the area", {kOuterX, kInnerX, kOuterY, {Pt(85, 20), Pt(85, -20)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    boxes.boxes.clear();
    AddAll(c.lines);
    const snapshot::Tables before = snapshot::Take(doc);
    EXPECT_EQ(Trim(kAreaLow, kAreaHigh), 0);
    snapshot::ExpectSame(snapshot::Take(doc), before, c.name);
    ExpectNoWorkingMarks();
    EXPECT_EQ(FailureBoxes(), 1);
  }
}

TEST_F(TrimDoubleTest, ALineOnALockedLayerOrAnotherLayerFails) {
  for (const bool locked : {true, false}) {
    SCOPED_TRACE(locked ? "locked layer" : "another layer");
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    AddAll({kOuterX, kInnerX, kOuterY, kInnerY});
    constexpr int kOtherLayer = 5;
    doc.SetEntityLayer(3, kOtherLayer);
    if (locked) {
      doc.m_bMultipleLayer = true;
      doc.SetLayerStatus(kOtherLayer, doc.GetLayerStatus(kOtherLayer) & ~kLayerEditable);
    } else {
      doc.m_bMultipleLayer = false;
    }
    const snapshot::Tables before = snapshot::Take(doc);
    EXPECT_EQ(Trim(kAreaLow, kAreaHigh), 0);
    snapshot::ExpectSame(snapshot::Take(doc), before, "layers");
    ExpectNoWorkingMarks();
  }
}

// Meeting points that cross the corner lines in both pairings: the corner
// takes back what each attempt made and reports that it cannot be done.
TEST_F(TrimDoubleTest, ACornerWhoseBothAttemptsCrossLeavesTheLinesAsTheyWere) {
  AddAll({kOuterX, kInnerX, kInnerY, kOuterY});
  const snapshot::Tables before = snapshot::Take(doc);
  CHALVTrimDouble trim(&doc);
  CHALVTrimDouble::Junction junction;
  const double segments[4][4] = {{0, 0, 105, 0}, {0, 10, 105, 10}, {90, -5, 90, 100}, {100, -5, 100, 100}};
  const int endCodes[4] = {2, 2, 1, 1};
  const PointRecord meetings[4] = {Pt(100, 10), Pt(100, 10), Pt(90, 0), Pt(90, 0)};
  for (int slot = 0; slot < 4; ++slot) {
    junction.entity[slot] = slot;
    std::copy(segments[slot], segments[slot] + 4, junction.segment[slot]);
    junction.endCode[slot] = endCodes[slot];
    junction.meeting[slot] = meetings[slot];
  }
  junction.PackEndCodes();
  EXPECT_EQ(trim.TrimCorner(junction, true), CHALVTrimDouble::kFailed);
  snapshot::ExpectSame(snapshot::Take(doc), before, "after two crossing attempts");
}

// The recognition's building blocks on their own.
TEST(TrimDoubleParts, PointOnSegmentAndSideOfLine) {
  struct OnCase {
    PointRecord p, q, r;
    int expect;
  };
  const OnCase on[] = {
      {Pt(0, 0), Pt(10, 0), Pt(0.0005, 0.0005), 2},  // at the start
      {Pt(0, 0), Pt(10, 0), Pt(5, 0.0005), 1},
      {Pt(0, 0), Pt(10, 0), Pt(5, 0.5), -1},  // beyond the widened ranges
      {Pt(0, 0), Pt(10, 1), Pt(5, 0.9), 0},   // within the ranges, beside the line
      {Pt(0, 0), Pt(0.0005, 0.0005), Pt(0.0012, 0.0003), -27},
  };
  for (const OnCase& c : on) EXPECT_EQ(CHALVTrimDouble::PointOnSegmentTol(c.p, c.q, c.r), c.expect);

  EXPECT_EQ(CHALVTrimDouble::SideOfLine(Pt(0, 0), Pt(10, 0), Pt(3, 1), Pt(4, 2)), 0);
  EXPECT_EQ(CHALVTrimDouble::SideOfLine(Pt(0, 0), Pt(10, 0), Pt(3, 1), Pt(4, -2)), 1);
  EXPECT_EQ(CHALVTrimDouble::SideOfLine(Pt(0, 0), Pt(0, 10), Pt(1, 3), Pt(-1, 4)), 1);
  EXPECT_EQ(CHALVTrimDouble::SideOfLine(Pt(0, 0), Pt(10, 0), Pt(3, 0), Pt(4, 2)), -1);
  EXPECT_EQ(CHALVTrimDouble::SideOfLine(Pt(0, 0), Pt(0.0005, 0), Pt(3, 1), Pt(4, 2)), CHALVTrimDouble::kFailed);

  const double square[] = {0, 10, 10, 0};
  const double squareY[] = {0, 0, 10, 10};
  EXPECT_EQ(CHALVTrimDouble::PointInPolygonTol(square, squareY, 4, 5, 5), 1);
  EXPECT_EQ(CHALVTrimDouble::PointInPolygonTol(square, squareY, 4, 15, 5), 0);
  EXPECT_EQ(CHALVTrimDouble::PointInPolygonTol(square, squareY, 4, 5, 10.01), 1) << "on an edge";

  const double x[] = {0, 0, 10, 0};
  const double underTenDegrees[] = {0, 0, 10, 1.745};
  const double elevenDegrees[] = {0, 0, 10, 1.944};
  const double reversed[] = {10, 0, 0, 0};
  EXPECT_LE(CHALVTrimDouble::AcuteAngleBetween(x, underTenDegrees), 0.1745);
  EXPECT_GT(CHALVTrimDouble::AcuteAngleBetween(x, elevenDegrees), 0.1745);
  EXPECT_DOUBLE_EQ(CHALVTrimDouble::AcuteAngleBetween(x, reversed), 0.0) << "folded into a quarter turn";
}

}  // namespace
}  // namespace dispatchtest
