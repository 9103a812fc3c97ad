#pragma once
// Shared set-up of the pattern, arrow and marker drawing tests: an
// application with its main frame (the drawing state and the line-style
// table live there), a 2-D drawing, a 400 x 400 view at a chosen scale and a
// recording device context.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

// The document's headers come before Qt's, whose keyword macros would
// otherwise clash with their member names.
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "platform/draw/dc.h"
#include "platform/draw/recordingdc.h"
#include "support/appfixture.h"
#include "support/guardedbuffer.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"

#include "platform/draw/image.h"

namespace patterntest {

inline PointRecord Pt(double x, double y, double z = 0.0, double w = 0.0, std::uint8_t flag = 0) {
  return PointRecord{x, y, z, w, flag};
}

// Pixel length of a recorded two-point polyline.
inline int PixelLength(const platform::DcCall& call) {
  const auto& p = call.points;
  return std::abs(p.back().x - p.front().x) + std::abs(p.back().y - p.front().y);
}

// The call's points without consecutive repeats (a run may carry each
// shared vertex twice).
inline std::vector<platform::IntPoint> Distinct(const platform::DcCall& call) {
  std::vector<platform::IntPoint> out;
  for (const auto& p : call.points)
    if (out.empty() || !(out.back() == p)) out.push_back(p);
  return out;
}

inline double Distance(const PointRecord& a, const PointRecord& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Every point of the recorded call lies about `radius` pixels from the centre.
inline void ExpectOnCircle(const platform::DcCall& call, platform::IntPoint centre, double radius) {
  ASSERT_GE(call.points.size(), 20u) << call.name;
  for (const auto& p : call.points)
    EXPECT_NEAR(std::hypot(p.x - centre.x, p.y - centre.y), radius, 1.5) << call.name;
}

class DrawFixture : public ::testing::Test {
 protected:
  static constexpr int kSize = 400;

  DrawFixture() {
    doc.m_n2DDrawing = 1;
    view.SetClientSize(kSize, kSize);
    view.InitialiseViewParameters();
    EntityDrawState& s = State();
    s = EntityDrawState{};
    s.lineWidth = 0.0;
  }

  EntityDrawState& State() { return scoped.frame.m_entityDrawState; }

  void SetScale(double pixelsPerUnit) {
    view.currentView.viewZoom = pixelsPerUnit;
    view.BuildViewTransform();
  }

  // Client position of a world point.
  platform::IntPoint Client(const PointRecord& p) const {
    platform::IntPoint out;
    view.WorldToClient(p, out);
    return out;
  }

  // A 5000-point buffer holding the given points.
  PointRecord* Load(std::initializer_list<PointRecord> pts) {
    int i = 0;
    for (const PointRecord& p : pts) buffer[i++] = p;
    return buffer.data();
  }

  testsupport::ScopedApp scoped;
  CHALVDoc doc;
  CHALVView view{&doc};
  platform::RecordingDC dc{kSize, kSize};
  PointWorkBuffer buffer;
};

}  // namespace patterntest
