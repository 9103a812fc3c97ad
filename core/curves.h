#pragma once
// Expansion of curved entities into polylines. Each expander takes the
// entity's defining points in a point buffer and replaces them in place by
// the points of the polyline, updating the count. The buffer must hold
// kCurveBufferPoints records (a PointWorkBuffer); no expander writes past
// that, whatever the defining points are.
//
// Generated points get x, y and z only; their w and flag bytes keep what
// the buffer held. Points copied whole keep all five fields.

#include <array>
#include <cstdint>

#include "core/plane.h"
#include "core/records.h"
#include "platform/memory/memory.h"

// Room of the point buffer every expander works in.
inline constexpr int kCurveBufferPoints = 5000;
// Most points one Bezier evaluation writes.
inline constexpr int kBezierMaxPoints = 4999;
// Fewest points one Bezier evaluation writes.
inline constexpr int kBezierMinPoints = 5;

// State kept between calls: the curve expander's continuation after it
// stopped at a full buffer, and the segment counter of the Bezier chain.
// The main frame holds the one instance of the program and hands it in
// (frame/curvework.h).
struct CurveExpansionState {
  // Curve continuation.
  bool pending = false;        // a stopped expansion may be resumed
  int stepsPerSpan = 0;
  bool closed = false;
  int knotCount = 0;
  int lastSpan = 0;            // spans 0 .. lastSpan - 1 are evaluated
  int currentSpan = 0;
  int currentStep = 0;         // points already produced in the current span
  double parameter = 0.0;      // next parameter value to evaluate
  double parameterStep = 0.0;
  double spanEnd = 0.0;
  PointRecord lastPoint{};     // last point emitted before stopping
  // Bezier chain.
  int bezierSegment = 0;
};

// Room of each spline work array, in doubles, and the number of arrays.
inline constexpr int kSplineWorkDoubles = 5000;
inline constexpr int kSplineWorkArrays = 7;

// What the spline and Bezier-chain expanders keep between calls and work in.
// Without a state they do nothing (as without the main frame).
struct CurveWork {
  CurveExpansionState* state = nullptr;
  // Blocks of at least kSplineWorkDoubles doubles: y, x, z values, their
  // second derivatives and the knot parameters.
  std::array<platform::MemHandle, kSplineWorkArrays> splineArrays{};
};

// ---- generators ---------------------------------------------------------

// Points of the ellipse (x, y) = (a cos t, a ratio sin t) for t from
// startAngle to endAngle (radians; direction 0 counter-clockwise, 1
// clockwise), turned by the axis angle (cosR, sinR), moved to (cx, cy, depth)
// in the plane's frame and rotated out of the plane. A full turn
// (startAngle == endAngle) gives 2 stepsPerPi + 1 points, the last a copy of
// the first. Nothing is written when a is not positive. When the requested
// density would not fit the buffer the step is widened so the whole sweep
// fits.
void GenerateEllipsePoints(double a, int direction, double ratio, double startAngle, double endAngle, double cx,
                           double cy, double depth, double cosR, double sinR, PlaneRotation rotation,
                           PointRecord* buffer, int& count, int stepsPerPi);

// Points of the counter-clockwise arc of a completed 4-point arc definition
// (centre, start, end direction, plane point) in the plane of the rotation.
void GenerateArcPoints(PointRecord* buffer, int& count, PlaneRotation rotation, int stepsPerPi);

// ---- expanders by entity type ------------------------------------------

// Completes a circle's or arc's 2- or 3-point definition to the 4-point one
// (centre, start, end direction, plane point) and finds the rotation of its
// plane; the arc runs counter-clockwise about that plane's +Z. False when
// the centre and start coincide (nothing written) or the points span no
// plane (buffer completed, rotation the identity).
bool CompleteArcDefinition(PointRecord* buffer, int& count, PlaneRotation& rotation);
// Circle or arc (type 16) from its 2- to 4-point definition.
void ExpandArc(PointRecord* buffer, int& count, int stepsPerPi);
// Ellipse (type 2) or elliptical arc (5 clockwise, 7 counter-clockwise)
// from a 3- to 7-point definition. 1 expanded, 0 nothing done (count
// unchanged; the points may be left rotated into their plane).
int ExpandEllipse(int type, PointRecord* buffer, int& count, int stepsPerPi);

// ---- pieces shared with the curve definitions ---------------------------

// The point that fixes the plane of a circle whose defining points leave it
// open: p1 moved 10 view units across the chord p0-p1 as the user sees it,
// at p1's depth. The view used is the plan view (view x and y are world x
// and y).
PointRecord PlanePointAcrossChord(const PointRecord& p0, const PointRecord& p1);

// First semi-axis and ratio of an ellipse definition of n points (n >= 3;
// a 4-point list already turned into 6) lying in its plane's frame.
struct EllipseAxisFrame {
  double a = 0.0;     // first semi-axis length
  double cosR = 1.0;  // its direction
  double sinR = 0.0;
  double ratio = 1.0;  // second semi-axis / a
  double u1 = 0.0, v1 = 0.0;  // P1 in the axis frame
  double u2 = 0.0, v2 = 0.0;  // P2 in the axis frame
};
// Finds the frame, nudging a zero axis through P1 and writing P5 (fewer
// than 6 points) and P6 (fewer than 7). 0 when P2 lies on the axis line of
// a list of fewer than 4 points or beyond the axis end (the axis fields are
// written even then, with ratio 1); else 1 (the ratio may still be 0).
int FindEllipseAxisFrame(PointRecord* p, int n, EllipseAxisFrame& frame);

// The parameter of step `step` of `steps` equal steps from start to end.
// Loops over a span count their steps and take the parameter from here: far
// from the origin a step can be smaller than the spacing of doubles there,
// and a parameter that is only ever increased would then stop moving.
inline double SpanStepParameter(double start, double end, int step, int steps) {
  return start + (end - start) * static_cast<double>(step) / static_cast<double>(steps);
}

// Second derivatives of the natural cubic spline through (t[i], values[i]),
// i < n (n at most 5000). Returns false, with all derivatives 0, when its
// elimination block cannot be allocated or n is out of range.
bool SolveSplineCoefficients(const double* t, const double* values, double* secondDerivatives, int n);
// Value of the spline at t within the span starting at knot number span.
double EvaluateSpline(double t, const double* knots, const double* values, const double* secondDerivatives,
                      int span);
// Curve (type 4) through its points, about pointBudget points in all. With
// a continuation flag the output comes in pieces of at most 5000 points:
// the flag is 1 while more follows (call again with it at 1) and 0 at the
// end. Without a flag the output is cut at 5000 points. Needs the work
// arrays; without them the points are left as they were.
void ExpandSplineCurve(const CurveWork& work, PointRecord* buffer, int& count, int* continuation,
                       int pointBudget);

// n points of the cubic Bezier of four control points (control may lie in
// output).
void EvaluateBezier4(PointRecord* output, const PointRecord* control, int n);
// Bezier (type 11): n points (5 to 4999) of its first four control points.
// 1 done, 0 nothing done.
int ExpandBezierPoints(PointRecord* buffer, int& count, int n);
// The next segment of a Bezier Curve chain (type 12); more is 0 to start a
// chain and is set to 1 while further segments follow. 1 done, 0 nothing.
int ExpandNextBezierSegment(const CurveWork& work, PointRecord* buffer, int& count, int& more, int n);
// A whole Bezier Curve chain (type 12), thinned to about 200 points.
// 1 done, 0 failure (count unchanged).
int ExpandBezierChain(const CurveWork& work, PointRecord* buffer, int& count, int n);

// Symbol frame (type 26): the four frame points become the 8 corners of the
// symbol's box.
void ExpandSymbolFrame(PointRecord* buffer, int& count);
