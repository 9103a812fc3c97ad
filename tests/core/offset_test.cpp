#include "core/offset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "core/plane.h"
#include "platform/memory/memory.h"

namespace {

using Polyline = std::vector<PointRecord>;

// Sets w and flag to zero. The offset routines use w for piece marks rather than as a coordinate,
// so a test that needs a mark sets it afterwards.
PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

// A packed field read by value: the assertion macros bind references, which
// must not point at the unaligned fields of the records.
template <typename T>
T Val(T v) {
  return v;
}

constexpr PlaneRotation kIdentity{1.0, 0.0, 1.0, 0.0};

// Collects the pieces drawn for the preview.
class RecordingCanvas : public WidePolylineCanvas {
 public:
  // Copies the points out during the call, so the recorded pieces do not depend on how long the
  // caller keeps its buffer.
  void DrawPolyline(const PointRecord* points, int count) override { pieces.emplace_back(points, points + count); }
  std::vector<Polyline> pieces;
};

// Draws the parallel of a copy of the points (with spare room behind them
// that must stay untouched) and returns the pieces.
std::vector<Polyline> Parallel(Polyline points, bool closed, double distance) {
  // Taken before the resize, because the routine must be told only the real points and not the
  // four guards behind them.
  const std::size_t n = points.size();
  PointRecord guard = P(-777, -777, -777);
  guard.w = 42;
  points.resize(n + 4, guard);
  RecordingCanvas canvas;
  EntityRecord record{};
  record.entityType = kEntVector;
  // Canvas given, drawing null and draw mode 1: the pieces go to the canvas. The points arrive by
  // value because BuildWidePolyline may merge duplicates inside the buffer it is given.
  BuildWidePolyline(&canvas, nullptr, record, points.data(), static_cast<int>(n), 1, closed ? 1 : 0, distance, kIdentity);
  // Compares whole records, so a write to w or flag is noticed as well as one to a coordinate. It
  // has to be EXPECT, since the ASSERT macros need a function that returns void.
  for (std::size_t i = n; i < points.size(); ++i) EXPECT_EQ(std::memcmp(&points[i], &guard, sizeof guard), 0);
  return canvas.pieces;
}

// Compares x, y and z but not w or flag. A size mismatch leaves only this helper, which keeps the
// loop in bounds; the calling test carries on.
void ExpectPolyline(const Polyline& got, const Polyline& want, double tol = 1e-9) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    // EXPECT_NEAR takes its operands as double values, so packed fields can be passed here without
    // Val.
    EXPECT_NEAR(got[i].x, want[i].x, tol) << "point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, tol) << "point " << i;
    EXPECT_NEAR(got[i].z, want[i].z, tol) << "point " << i;
  }
}

// A closed piece equals the expected ring up to where it starts (same
// direction of travel).
void ExpectRing(const Polyline& got, const Polyline& ring, double tol = 1e-9) {
  // The expected ring lists each corner once, while the drawn piece repeats its first point at the
  // end. A square therefore has 4 ring points and 5 drawn ones.
  ASSERT_EQ(got.size(), ring.size() + 1);
  EXPECT_NEAR(got.front().x, got.back().x, tol);
  EXPECT_NEAR(got.front().y, got.back().y, tol);
  // The ring size stands for "no match", which the strict check after the loop turns into a
  // failure before any indexing by shift.
  std::size_t shift = ring.size();
  for (std::size_t s = 0; s < ring.size(); ++s) {
    if (std::fabs(got[0].x - ring[s].x) < tol && std::fabs(got[0].y - ring[s].y) < tol) shift = s;
  }
  ASSERT_LT(shift, ring.size()) << "start point not on the ring";
  for (std::size_t i = 0; i < ring.size(); ++i) {
    // Wraps around the ring. If a four-corner piece starts at ring[2], its point 3 is compared
    // with ring[(2 + 3) % 4], which is ring[1].
    const PointRecord& want = ring[(shift + i) % ring.size()];
    EXPECT_NEAR(got[i].x, want.x, tol) << "point " << i;
    EXPECT_NEAR(got[i].y, want.y, tol) << "point " << i;
  }
}

// Projects p on the line through a and b, then clamps the parameter to the segment. For p = (12,
// 3), a = (0, 0), b = (10, 0), t is 1.2, clamped to 1, and the distance is hypot(2, 3), about
// 3.61. If a equals b, 0/0 gives NaN, which fmin replaces by 1, so the result is the distance to
// that point.
double SegmentDistance(const PointRecord& p, const PointRecord& a, const PointRecord& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
  t = std::fmax(0.0, std::fmin(1.0, t));
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// ---- the offset routines ------------------------------------------------------

struct OffsetCase {
  // One row of a table test. The whole-polyline tests read only the mitred list, as the expected
  // piece, and leave trimmed empty.
  const char* name;
  Polyline source;
  double distance;
  Polyline mitred;
  Polyline trimmed;
};

// Each expected corner is where two shifted lines cross. For the right turn at (10, 0) with
// distance 1, the first leg moves to y = 1 and the second to x = 11, so the mitre is (11, 1).
TEST(OffsetRoutines, MitredAndTrimmedOffsets) {
  const std::vector<OffsetCase> cases = {
      {"outer corner of a right turn", {P(0, 0), P(10, 0), P(10, -10)}, 1.0,
       {P(0, 1), P(11, 1), P(11, -10)}, {P(0, 1)}},
      {"inner corner of a left turn", {P(0, 0), P(10, 0), P(10, 10)}, 1.0,
       {P(0, 1), P(9, 1), P(9, 10)}, {P(0, 1), P(9, 1), P(9, 10)}},
      {"straight run through a middle point", {P(0, 0, 3), P(5, 0, 3), P(10, 0, 3)}, 2.0,
       {P(0, 2, 3), P(5, 2, 3), P(10, 2, 3)}, {P(0, 2, 3), P(5, 2, 3), P(10, 2, 3)}},
      {"negative distance goes right", {P(0, 0), P(10, 0)}, -2.0, {P(0, -2), P(10, -2)}, {P(0, -2), P(10, -2)}},
  };
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.source.size());
    Polyline out(c.source.size());
    // An impossible start value: if the routine left count unset, the resize to a huge size would
    // throw instead of passing by chance.
    int count = -1;
    OffsetPolylineMitred(c.source.data(), out.data(), n, count, c.distance);
    out.resize(static_cast<std::size_t>(count));
    ExpectPolyline(out, c.mitred);
    // A trimmed list of fewer than two points means the row makes no statement about the trimmed
    // routine. The outer corner row uses this.
    if (c.trimmed.size() >= 2) {
      Polyline trimmed(c.source.size());
      OffsetPolylineTrimmed(c.source.data(), trimmed.data(), n, count, c.distance);
      trimmed.resize(static_cast<std::size_t>(count));
      ExpectPolyline(trimmed, c.trimmed);
    }
  }
}

TEST(OffsetRoutines, TrimmedDropsTheSwallowedChamfer) {
  // Two left turns joined by a chamfer shorter than the distance: inside,
  // the chamfer's offset vanishes and the long sides meet directly.
  const Polyline source = {P(0, 0), P(10, 0), P(10.5, 0.5), P(10.5, 10)};
  // The chamfer is about 0.71 long, less than the distance of 1. The long sides move to y = 1 and
  // x = 9.5 and cross at (9.5, 1), so four source points give three.
  Polyline out(4);
  int count = 0;
  OffsetPolylineTrimmed(source.data(), out.data(), 4, count, 1.0);
  out.resize(static_cast<std::size_t>(count));
  ExpectPolyline(out, {P(0, 1), P(9.5, 1), P(9.5, 10)});

  // The mitred offset keeps every segment, so the chamfer folds back.
  Polyline mitred(4);
  OffsetPolylineMitred(source.data(), mitred.data(), 4, count, 1.0);
  ASSERT_EQ(count, 4);
  // The chamfer runs towards larger x, but its offset ends land at about (9.59, 1) and (9.5,
  // 0.91), so the offset segment runs backwards.
  EXPECT_GT(Val(mitred[1].x), Val(mitred[2].x));
}

TEST(OffsetRoutines, FewerThanTwoPointsGiveNothing) {
  const PointRecord one = P(1, 1);
  PointRecord out[2];
  // A nonzero start value shows that the routine writes zero itself and does not merely return
  // early with count untouched.
  int count = 7;
  OffsetPolylineMitred(&one, out, 1, count, 1.0);
  EXPECT_EQ(count, 0);
  count = 7;
  OffsetPolylineTrimmed(&one, out, 1, count, 1.0);
  EXPECT_EQ(count, 0);
}

TEST(OffsetRoutines, TrimNearSourceCutsBothEnds) {
  // Only the first source segment counts: the last one is never used.
  const Polyline source = {P(-5, 0), P(10, 0), P(20, 0)};
  // Eight points go in and six come out: only (-1, 0.1) and (9, 0.2) are removed. Their neighbours
  // (0, 0.2) and (8, 0.3) stay, although they too lie within 1 of the first segment.
  Polyline offset = {P(-1, 0.1), P(0, 0.2), P(1, 0.3), P(2, 2), P(4, 2), P(6, 0.5), P(8, 0.3), P(9, 0.2)};
  int count = static_cast<int>(offset.size());
  TrimOffsetNearSource(source.data(), offset.data(), 3, count, 1.0);
  offset.resize(static_cast<std::size_t>(count));
  ExpectPolyline(offset, {P(0, 0.2), P(1, 0.3), P(2, 2), P(4, 2), P(6, 0.5), P(8, 0.3)});

  // These points lie 0.1 from the segment (10, 0) to (20, 0), the last of the source, and all
  // three survive.
  Polyline nearLast = {P(12, 0.1), P(15, 0.1), P(18, 0.1)};
  count = 3;
  TrimOffsetNearSource(source.data(), nearLast.data(), 3, count, 1.0);
  EXPECT_EQ(count, 3);

  // With no point as far away as the distance, nothing is left and count becomes zero.
  Polyline allClose = {P(0, 0.1), P(3, 0.2), P(6, 0.1)};
  count = 3;
  TrimOffsetNearSource(source.data(), allClose.data(), 3, count, 1.0);
  EXPECT_EQ(count, 0);
}

TEST(OffsetRoutines, CloseOutlineMeetsAtTheClosingCorner) {
  // The mitred offset of a clockwise square, outward: the closing segment
  // and the first segment reach out to their mitre.
  const Polyline square = {P(0, 0), P(0, 10), P(10, 10), P(10, 0), P(0, 0)};
  // Offset as an open path, the square starts at (-1, 0) and ends at (0, -1). Closing moves both
  // ends to (-1, -1), where the lines x = -1 and y = -1 cross.
  Polyline offset(5);
  int count = 0;
  OffsetPolylineMitred(square.data(), offset.data(), 5, count, 1.0);
  for (PointRecord& p : offset) p.w = kOffsetMarkMitred;
  // Both are inclusive indices into the offset buffer, passed by reference so that the routine can
  // narrow the range.
  int start = 0, end = count - 1;
  CloseOffsetOutline(square.data(), 5, offset.data(), start, end, 1.0);
  ASSERT_EQ(start, 0);
  ASSERT_EQ(end, 4);
  ExpectPolyline(offset, {P(-1, -1), P(-1, 11), P(11, 11), P(11, -1), P(-1, -1)});

  // Two parallel segments never close.
  Polyline strip = {P(0, 1), P(10, 1), P(10, 2), P(0, 2)};
  start = 0;
  end = 3;
  CloseOffsetOutline(square.data(), 5, strip.data(), start, end, 1.0);
  EXPECT_LT(end - start + 1, 1);
}

TEST(OffsetRoutines, JoinPiecesMitresAnOuterCornerAndTrimsAnInnerOne) {
  // Left piece then right piece: the outer corner between them is mitred.
  const Polyline s1 = {P(0, 0), P(10, 0), P(10, 10), P(20, 10)};
  // Indices 0 to 2 hold the piece already joined and 3 to 4 the new one, which start and end
  // select. The last record is spare room, and w tells which kind of offset each point came from.
  Polyline buffer = {P(0, 1), P(9, 1), P(9, 10), P(10, 11), P(20, 11), P(-1, -1)};
  buffer[0].w = buffer[1].w = buffer[2].w = kOffsetMarkTrimmed;
  buffer[3].w = buffer[4].w = kOffsetMarkMitred;
  int start = 3, end = 4;
  JoinOffsetPieces(s1.data(), buffer.data(), 4, 6, start, end, 0, 0, 1.0);
  // The lines x = 9 and y = 11 cross at (9, 11). That junction replaces both (9, 10) and (10, 11),
  // so the new piece moves down one place and now runs from index 2 to 3.
  EXPECT_EQ(start, 2);
  ASSERT_EQ(end, 3);
  buffer.resize(4);
  ExpectPolyline(buffer, {P(0, 1), P(9, 1), P(9, 11), P(20, 11)});
  EXPECT_EQ(Val(buffer[2].w), kOffsetMarkJunction);

  // Right piece then left piece: the inner corner cuts both.
  const Polyline s2 = {P(0, 0), P(10, 0), P(10, -10), P(20, -10)};
  // Here the pieces overlap: x = 11 runs down to -10 and y = -9 starts at x = 10. They cross at
  // (11, -9), which shortens both by 1.
  Polyline inner = {P(0, 1), P(11, 1), P(11, -10), P(10, -9), P(20, -9)};
  start = 3;
  end = 4;
  JoinOffsetPieces(s2.data(), inner.data(), 4, 5, start, end, 0, 0, 1.0);
  ASSERT_EQ(end, 3);
  inner.resize(4);
  ExpectPolyline(inner, {P(0, 1), P(11, 1), P(11, -9), P(20, -9)});
}

// ---- BuildWidePolyline ---------------------------------------------------------

TEST(OffsetWidePolyline, OpenPolylines) {
  // Each row must come out as a single piece. The two S shapes mix both turn directions, so inner
  // and outer corners have to be joined within one parallel.
  const std::vector<OffsetCase> cases = {
      // The edge case of the mitred L, on either side of a left turn.
      {"L offset outside (right of a left turn)", {P(0, 0), P(10, 0), P(10, 10)}, -1.0,
       {P(0, -1), P(11, -1), P(11, 10)}, {}},
      {"L offset outside (left of a right turn)", {P(0, 0), P(10, 0), P(10, -10)}, 1.0,
       {P(0, 1), P(11, 1), P(11, -10)}, {}},
      {"L offset inside", {P(0, 0), P(10, 0), P(10, 10)}, 1.0, {P(0, 1), P(9, 1), P(9, 10)}, {}},
      {"swallowed chamfer", {P(0, 0), P(10, 0), P(10.5, 0.5), P(10.5, 10)}, 1.0, {P(0, 1), P(9.5, 1), P(9.5, 10)}, {}},
      {"S: left then right", {P(0, 0), P(10, 0), P(10, 10), P(20, 10)}, 1.0,
       {P(0, 1), P(9, 1), P(9, 11), P(20, 11)}, {}},
      {"S: right then left", {P(0, 0), P(10, 0), P(10, -10), P(20, -10)}, 1.0,
       {P(0, 1), P(11, 1), P(11, -9), P(20, -9)}, {}},
      {"S mirrored by a negative distance", {P(0, 0), P(10, 0), P(10, 10), P(20, 10)}, -1.0,
       {P(0, -1), P(11, -1), P(11, 9), P(20, 9)}, {}},
      {"straight run keeps its middle point", {P(0, 0), P(5, 0), P(10, 0)}, 2.0, {P(0, 2), P(5, 2), P(10, 2)}, {}},
  };
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Polyline> pieces = Parallel(c.source, false, c.distance);
    ASSERT_EQ(pieces.size(), 1u);
    ExpectPolyline(pieces[0], c.mitred);
  }
}

TEST(OffsetWidePolyline, DuplicatePointsAreMergedInTheCallersBuffer) {
  // The second and third points differ by 0.000005 in x and in y and count as one. The fifth
  // record lies beyond the count of 4 and must keep its value.
  PointRecord points[5] = {P(0, 0), P(5, 0), P(5.000005, 0.000005), P(10, 0), P(99, 99)};
  RecordingCanvas canvas;
  BuildWidePolyline(&canvas, nullptr, EntityRecord{}, points, 4, 1, 0, 1.0, kIdentity);
  // The merge closes the gap in place: (10, 0) moves from index 3 to index 2 of the caller's
  // array, so callers cannot rely on their points staying as they were.
  EXPECT_EQ(Val(points[2].x), 10.0);
  ASSERT_EQ(canvas.pieces.size(), 1u);
  EXPECT_EQ(canvas.pieces[0].size(), 3u);
  EXPECT_EQ(Val(points[4].x), 99.0);

  // 0.00002 apart in x: both stay.
  const std::vector<Polyline> pieces = Parallel({P(0, 0), P(5, 0), P(5.00002, 0), P(10, 0)}, false, 1.0);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].size(), 4u);
}

TEST(OffsetWidePolyline, ClosedOutlines) {
  // The same distance gives opposite sides for the two directions of travel: the left side is the
  // inside of the counter-clockwise square and the outside of the clockwise one.
  const Polyline ccwSquare = {P(0, 0), P(10, 0), P(10, 10), P(0, 10)};
  const Polyline cwSquare = {P(0, 0), P(0, 10), P(10, 10), P(10, 0)};
  const Polyline ccwL = {P(0, 0), P(10, 0), P(10, 5), P(5, 5), P(5, 10), P(0, 10)};
  struct Case {
    const char* name;
    Polyline source;
    double distance;
    Polyline ring;
  };
  const std::vector<Case> cases = {
      {"square inside", ccwSquare, 1.0, {P(1, 1), P(9, 1), P(9, 9), P(1, 9)}},
      {"square outside", ccwSquare, -1.0, {P(-1, -1), P(11, -1), P(11, 11), P(-1, 11)}},
      {"clockwise square outside", cwSquare, 1.0, {P(-1, -1), P(-1, 11), P(11, 11), P(11, -1)}},
      {"clockwise square inside", cwSquare, -1.0, {P(1, 1), P(1, 9), P(9, 9), P(9, 1)}},
      {"L inside", ccwL, 1.0, {P(1, 1), P(9, 1), P(9, 4), P(4, 4), P(4, 9), P(1, 9)}},
      {"L outside", ccwL, -1.0, {P(-1, -1), P(11, -1), P(11, 6), P(6, 6), P(6, 11), P(-1, 11)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The source omits the repeated first point, so the closing segment has to come from the
    // closed flag.
    const std::vector<Polyline> open = Parallel(c.source, true, c.distance);
    ASSERT_EQ(open.size(), 1u);
    ExpectRing(open[0], c.ring);
    // Already closed, or closed within 1e-6: no further point is added.
    Polyline closed = c.source;
    PointRecord last = c.source[0];
    last.y += 5e-7;
    closed.push_back(last);
    const std::vector<Polyline> again = Parallel(closed, true, c.distance);
    ASSERT_EQ(again.size(), 1u);
    // The looser tolerance allows for the last point being 5e-7 off, which can shift the corners
    // slightly.
    ExpectRing(again[0], c.ring, 1e-5);
  }
}

TEST(OffsetWidePolyline, NarrowWaistSplitsIntoSeparatePieces) {
  // An hourglass whose waist (2 wide) is narrower than twice the distance:
  // the inner parallel is two triangles, the crossed-over loop is dropped.
  const Polyline hourglass = {P(0, 0), P(10, 0), P(6, 5), P(10, 10), P(0, 10), P(4, 5)};
  const double d = 1.5;
  const std::vector<Polyline> pieces = Parallel(hourglass, true, d);
  ASSERT_EQ(pieces.size(), 2u);
  for (const Polyline& piece : pieces) {
    ASSERT_EQ(piece.size(), 4u);
    // Exact equality, not a tolerance: a closed piece must end on the same coordinates it started
    // with.
    EXPECT_EQ(Val(piece.front().x), Val(piece.back().x));
    EXPECT_EQ(Val(piece.front().y), Val(piece.back().y));
  }

  double total = 0.0;
  // Both flags must end up true, so two pieces in the same lobe would not pass.
  bool below = false, above = false;
  for (const Polyline& piece : pieces) {
    ASSERT_GE(piece.size(), 2u);
    for (std::size_t i = 0; i < piece.size(); ++i) {
      const PointRecord& p = piece[i];
      below = below || p.y < 5.0;
      above = above || p.y > 5.0;
      for (std::size_t e = 0; e < hourglass.size(); ++e)
        EXPECT_GE(SegmentDistance(p, hourglass[e], hourglass[(e + 1) % hourglass.size()]), d - 1e-6);
      if (i > 0) {
        // The product is negative only when the two ends of a segment lie on opposite sides of y =
        // 5, the height of the waist.
        EXPECT_FALSE((piece[i - 1].y - 5.0) * (p.y - 5.0) < 0.0) << "a piece crosses the waist";
        total += std::hypot(p.x - piece[i - 1].x, p.y - piece[i - 1].y);
      }
    }
  }
  EXPECT_TRUE(below);
  EXPECT_TRUE(above);
  // Each lobe is the triangle (0,0), (10,0), (5,6.25) shrunk about its
  // in-centre by (r - d) / r.
  const double side = std::hypot(5.0, 6.25);
  const double perimeter = 10.0 + 2.0 * side;
  // In-radius as twice the area (31.25) over the perimeter, about 2.40. Moving the sides in by 1.5
  // scales the triangle by about 0.376, so both pieces together measure about 19.55.
  const double r = 2.0 * 31.25 / perimeter;
  EXPECT_NEAR(total, 2.0 * perimeter * (r - d) / r, 1e-6);
}

// Three ways to run short: a single point, two points that merge into one, and a closed outline
// with only two corners.
TEST(OffsetWidePolyline, TooFewPointsProduceNothing) {
  EXPECT_TRUE(Parallel({P(1, 1)}, false, 1.0).empty());
  EXPECT_TRUE(Parallel({P(1, 1), P(1.000001, 1)}, false, 1.0).empty());
  EXPECT_TRUE(Parallel({P(0, 0), P(10, 0)}, true, 1.0).empty());
}

TEST(OffsetWidePolyline, LongAndWildInputsStayInBounds) {
  // The fixed seed makes a failure repeatable from run to run.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-100.0, 100.0);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    Polyline points;
    // Rounds 0 and 1 use 5000 points and rounds 2 and 3 use 300. Even rounds scribble and odd
    // rounds zigzag, so both shapes are tried at both lengths.
    const int n = round < 2 ? 5000 : 300;
    for (int i = 0; i < n; ++i) {
      if (round % 2 == 0)
        points.push_back(P(coordinate(random), coordinate(random)));  // random scribble
      else
        points.push_back(P(i * 0.5, (i % 2) * 3.0));  // tight zigzag: one run per corner
    }
    for (bool closed : {false, true}) {
      for (double d : {0.7, -2.5}) {
        // The exact shape is not checked here, only piece sizes and finite coordinates. Parallel
        // adds the guard check behind the input points on each call.
        for (const Polyline& piece : Parallel(points, closed, d)) {
          EXPECT_GE(piece.size(), 2u);
          EXPECT_LE(piece.size(), static_cast<std::size_t>(kMaxWidePiecePoints));
          for (const PointRecord& p : piece) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        }
      }
    }
  }
}

TEST(OffsetWidePolyline, LongPieceIsSplitSharingItsEndPoints) {
  Polyline points;
  // A nearly straight zigzag, so the parallel stays in one run and keeps all 5000 points.
  for (int i = 0; i < 5000; ++i) points.push_back(P(i, (i % 2) * 0.001));
  const std::vector<Polyline> pieces = Parallel(points, false, 1.0);
  // Two pieces are enough only while kMaxWidePiecePoints lies between 2501 and 4999. A change of
  // that constant needs a new point count here.
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].size(), static_cast<std::size_t>(kMaxWidePiecePoints));
  // The extra one is the shared point: it ends the first piece and starts the second, so the sizes
  // add up to 5001.
  EXPECT_EQ(pieces[1].size(), 5000u - kMaxWidePiecePoints + 1);
  EXPECT_EQ(std::memcmp(&pieces[0].back(), &pieces[1].front(), sizeof(PointRecord)), 0);
}

TEST(OffsetWidePolyline, OutOfMemoryProducesNothingAndLeaksNothing) {
  // A baseline taken first, so blocks that were already live do not count as leaks.
  const std::size_t live = platform::MemLiveBlocks();
  // Fails after 0, 1 and 2 successful allocations in turn, to reach the cleanup at different
  // depths. An empty result for all three values relies on the build needing at least three such
  // allocations.
  for (int succeed = 0; succeed < 3; ++succeed) {
    platform::ScopedAllocFailure failure(succeed);
    EXPECT_TRUE(Parallel({P(0, 0), P(10, 0), P(10, 10)}, false, 1.0).empty());
  }
  EXPECT_EQ(platform::MemLiveBlocks(), live);
}

// ---- adding the pieces to the drawing --------------------------------------------

// Takes the pieces as the drawing would (refusing them once `refuse` is set).
class RecordingDrawing : public WidePolylineDrawing {
 public:
  bool IsFlatDrawing() const override { return flat; }
  bool AddPiece(const EntityRecord& record, PointRecord* points, int count) override {
    // Counted before the refusal, so offered also includes pieces that were turned down.
    ++offered;
    if (refuse) return false;
    records.push_back(record);
    pieces.emplace_back(points, points + count);
    return true;
  }
  bool flat = false;
  bool refuse = false;
  int offered = 0;
  std::vector<EntityRecord> records;
  std::vector<Polyline> pieces;
};

class OffsetWidePolylineDrawing : public ::testing::Test {
 protected:
  // A record with distinct layer and line type values, so a test can tell which fields are carried
  // over and which are changed.
  EntityRecord Record() const {
    EntityRecord r{};
    r.entityType = kEntVector;
    r.color = 0x02000000 + 0xFF;
    r.layer = 3;
    r.lineType = 1;
    return r;
  }

  RecordingDrawing drawing;
};

TEST_F(OffsetWidePolylineDrawing, PiecesBecomeEntitiesRotatedBackIntoTheirPlane) {
  // An L in the plane x = 5 (normal +X), rotated into plane coordinates.
  PlaneRotation rotation{};
  // The same rotation is used to bring the points into the plane and is then handed to
  // BuildWidePolyline, which must undo it before the pieces are stored.
  PlaneRotationFromNormal(1.0, 0.0, 0.0, &rotation, 0);
  Polyline world = {P(5, 0, 0), P(5, 10, 0), P(5, 10, 10)};
  Polyline points = world;
  RotatePointsToPlane(points.data(), 3, rotation, 1, 0.0);
  for (PointRecord& p : points) p.flag = 3;

  BuildWidePolyline(nullptr, &drawing, Record(), points.data(), 3, 0, 0, 1.0, rotation);

  ASSERT_EQ(drawing.pieces.size(), 1u);
  const EntityRecord& added = drawing.records[0];
  EXPECT_EQ(Val(added.entityType), kEntVector);
  EXPECT_EQ(Val(added.layer), 3);
  EXPECT_EQ(Val(added.lineType), 2);  // raised by one
  const Polyline& stored = drawing.pieces[0];
  ASSERT_EQ(stored.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(stored[i].x, 5.0, 1e-9);
    // The marks used while building must be cleared from w before a piece reaches the drawing.
    EXPECT_EQ(Val(stored[i].w), 0.0);
  }
  // The parallel lies 1 away from both legs, on one side of the L.
  const double dy = stored[1].y - 10.0, dz = stored[1].z;
  EXPECT_NEAR(std::fabs(dy), 1.0, 1e-9);
  EXPECT_NEAR(std::fabs(dz), 1.0, 1e-9);
  // The first leg runs along y and must keep a constant z; the second runs along z and must keep a
  // constant y.
  EXPECT_NEAR(stored[0].z, stored[1].z, 1e-9);
  EXPECT_NEAR(stored[1].y, stored[2].y, 1e-9);
}

TEST_F(OffsetWidePolylineDrawing, ATwoDimensionalDrawingKeepsThePlaneCoordinates) {
  drawing.flat = true;
  PlaneRotation rotation{};
  PlaneRotationFromNormal(1.0, 0.0, 0.0, &rotation, 0);
  // The differing heights 4, 5 and 6 show that the result takes the height of the first point
  // throughout.
  Polyline points = {P(0, 0, 4), P(10, 0, 5), P(10, 10, 6)};
  BuildWidePolyline(nullptr, &drawing, Record(), points.data(), 3, 0, 0, -1.0, rotation);
  ASSERT_EQ(drawing.pieces.size(), 1u);
  ExpectPolyline(drawing.pieces[0], {P(0, -1, 4), P(11, -1, 4), P(11, 10, 4)});
}

TEST_F(OffsetWidePolylineDrawing, EveryPieceOfACutOutlineIsAdded) {
  Polyline hourglass = {P(0, 0), P(10, 0), P(6, 5), P(10, 10), P(0, 10), P(4, 5), P(0, 0)};
  // Parallel works on a copy, so the outline is still unchanged when it is built again for the
  // drawing.
  const std::size_t drawn = Parallel(hourglass, true, 1.5).size();
  BuildWidePolyline(nullptr, &drawing, Record(), hourglass.data(), 7, 0, 1, 1.5, kIdentity);
  EXPECT_EQ(drawing.pieces.size(), drawn);
  for (const EntityRecord& r : drawing.records) EXPECT_EQ(Val(r.lineType), 2);
}

TEST_F(OffsetWidePolylineDrawing, ARefusedPieceEndsTheAdding) {
  drawing.refuse = true;
  Polyline hourglass = {P(0, 0), P(10, 0), P(6, 5), P(10, 10), P(0, 10), P(4, 5), P(0, 0)};
  // Guards the test itself: with only one piece, a count of one offer would not show that the
  // adding stopped early.
  ASSERT_GT(Parallel(hourglass, true, 1.5).size(), 1u);
  BuildWidePolyline(nullptr, &drawing, Record(), hourglass.data(), 7, 0, 1, 1.5, kIdentity);
  EXPECT_EQ(drawing.offered, 1);
  EXPECT_TRUE(drawing.pieces.empty());
}

TEST_F(OffsetWidePolylineDrawing, WithoutADrawingNothingIsAdded) {
  Polyline points = {P(0, 0), P(10, 0)};
  // Neither target is given, so the call only has to return. The next call has a drawing, but draw
  // mode 1 must not fall back to it when the canvas is null.
  BuildWidePolyline(nullptr, nullptr, Record(), points.data(), 2, 0, 0, 1.0, kIdentity);
  BuildWidePolyline(nullptr, &drawing, Record(), points.data(), 2, 1, 0, 1.0, kIdentity);  // draw mode, no canvas
  EXPECT_EQ(drawing.offered, 0);
}

}  // namespace
