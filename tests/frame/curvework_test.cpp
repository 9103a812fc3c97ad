// The curve expanders on the main frame's state (their rules are tested in
// core).
#include "frame/curvework.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/pointbuffer.h"
#include "frame/mainframe.h"
#include "support/appfixture.h"

namespace {

constexpr int kBudget = 200;
constexpr int kChainPoints = 36;

PointRecord P(double x, double y) { return PointRecord{x, y, 0.0, 0.0, 0}; }

TEST(FrameCurveWork, HandsOutTheFramesStateAndWorkBlocksFiveToEleven) {
  testsupport::ScopedApp scoped;
  const CurveWork work = FrameCurveWork(&scoped.frame);
  EXPECT_EQ(work.state, &scoped.frame.m_curveState);
  // WorkBlock counts from 0, so the first spline array is WorkBlock(4), the fifth block.
  for (int i = 0; i < kSplineWorkArrays; ++i)
    EXPECT_EQ(work.splineArrays[static_cast<std::size_t>(i)], scoped.frame.WorkBlock(4 + i)) << i;
  const CurveWork none = FrameCurveWork(nullptr);
  EXPECT_EQ(none.state, nullptr);
}

TEST(FrameCurveWork, EntryPointsExpandOnlyWithAMainFrame) {
  const PointRecord pts[] = {P(0, 0), P(1, 2), P(3, 1), P(4, 4)};
  PointWorkBuffer buffer;
  ASSERT_TRUE(buffer.IsValid());
  int count = 4;
  std::memcpy(buffer.data(), pts, sizeof pts);
  // These calls must come before the ScopedApp below: without a main frame there is no curve state
  // to work on, so the count stays 4 and the chain expander answers 0.
  ExpandSplineCurve(buffer.data(), count, nullptr, kBudget);
  EXPECT_EQ(count, 4) << "no application: the points stay";
  EXPECT_EQ(ExpandBezierChain(buffer.data(), count, kChainPoints), 0);

  testsupport::ScopedApp scoped;
  ExpandSplineCurve(buffer.data(), count, nullptr, kBudget);
  EXPECT_GT(count, 4);
  // An expander writes its result over the input and its count, so both are restored before each
  // further call.
  count = 4;
  std::memcpy(buffer.data(), pts, sizeof pts);
  EXPECT_EQ(ExpandBezierChain(buffer.data(), count, kChainPoints), 1);
  int more = 0;
  count = 4;
  std::memcpy(buffer.data(), pts, sizeof pts);
  EXPECT_EQ(ExpandNextBezierSegment(buffer.data(), count, more, kChainPoints), 1);
  // The position in the chain is kept in the frame's state between calls; after one step it stands
  // at 1.
  EXPECT_EQ(scoped.frame.m_curveState.bezierSegment, 1);
}

}  // namespace
