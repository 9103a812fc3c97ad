/*
 * Runs core's curve expanders on memory owned by the main frame. FrameCurveWork gathers pointers
 * to the frame's curve state and work blocks, and each wrapper builds such a set for its call.
 * Calls on the same frame therefore share state and arrays.
 */
#include "frame/curvework.h"

#include "app/halvapp.h"
#include "frame/mainframe.h"

namespace {

// The spline's arrays are the frame's work blocks 5 to 11.
constexpr int kFirstSplineBlock = 4;
// Stops the build when the frame's blocks are too short or too few.
static_assert(CMainFrame::kWorkDoubles >= kSplineWorkDoubles);
static_assert(kFirstSplineBlock + kSplineWorkArrays <= CMainFrame::kWorkBlockCount);

CMainFrame* CurrentMainFrame() {
  CHALVApp* app = HalvApp();
  return app ? app->m_pMainWnd : nullptr;
}

}  // namespace

CurveWork FrameCurveWork(CMainFrame* frame) {
  CurveWork work;
  if (!frame) return work;
  work.state = &frame->m_curveState;
  // Blocks count from zero: array 0 is WorkBlock(4).
  for (int i = 0; i < kSplineWorkArrays; ++i)
    work.splineArrays[static_cast<std::size_t>(i)] = frame->WorkBlock(kFirstSplineBlock + i);
  return work;
}

void ExpandSplineCurve(PointRecord* buffer, int& count, int* continuation, int pointBudget) {
  ExpandSplineCurve(FrameCurveWork(CurrentMainFrame()), buffer, count, continuation, pointBudget);
}

int ExpandNextBezierSegment(PointRecord* buffer, int& count, int& more, int n) {
  return ExpandNextBezierSegment(FrameCurveWork(CurrentMainFrame()), buffer, count, more, n);
}

int ExpandBezierChain(PointRecord* buffer, int& count, int n) {
  return ExpandBezierChain(FrameCurveWork(CurrentMainFrame()), buffer, count, n);
}
