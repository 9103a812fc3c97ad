#pragma once
// A drawing with views but no windows, for the tests of the view commands:
// an application and main frame (settings in a temporary folder), a
// document and views of a known client size.

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/entitytypes.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "support/appfixture.h"
#include "platform/window/application.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace viewcmdtest {

inline PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 1.0, 0}; }

inline bool SameParameters(const ViewParameters& a, const ViewParameters& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Field by field (the struct has padding, which a copy need not keep).
inline bool SameViewFields(const ViewParameters& a, const ViewParameters& b) {
  auto same4 = [](const double* x, const double* y) { return std::memcmp(x, y, 4 * sizeof(double)) == 0; };
  return a.viewZoom == b.viewZoom && a.viewProj == b.viewProj && same4(a.viewVRP, b.viewVRP) &&
         same4(a.viewNormal, b.viewNormal) && same4(a.viewUp, b.viewUp) && same4(a.viewPRP, b.viewPRP) &&
         a.viewFront == b.viewFront && a.viewBack == b.viewBack && a.viewXAngle == b.viewXAngle &&
         a.viewYAngle == b.viewYAngle && a.viewZAngle == b.viewZAngle &&
         std::memcmp(&a.scrollState, &b.scrollState, sizeof a.scrollState) == 0 &&
         a.panOffset[0] == b.panOffset[0] && a.panOffset[1] == b.panOffset[1];
}

inline bool AllFinite(const ViewParameters& v) {
  bool ok = std::isfinite(v.viewZoom) && std::isfinite(v.panOffset[0]) && std::isfinite(v.panOffset[1]);
  for (int i = 0; i < 4; ++i) ok = ok && std::isfinite(v.viewVRP[i]) && std::isfinite(v.viewPRP[i]);
  return ok;
}

class Drawing {
 public:
  // A 2-D drawing (parallel, angles 0) or a 3-D one, with `views` views of
  // width x height; the first is the main frame's active view.
  explicit Drawing(bool twoD = true, int views = 1, int width = 400, int height = 400) {
    doc.m_n2DDrawing = twoD ? 1 : 0;
    doc.m_dDrawingUnit = 1.0;
    for (int i = 0; i < views; ++i) {
      auto v = std::make_unique<CHALVView>(&doc);
      v->SetClientSize(width, height);
      v->InitialiseViewParameters();
      v->windowNumber = i + 1;
      doc.AddView(v.get());
      owned.push_back(std::move(v));
    }
    app.frame.SetActiveChildDocument(&doc);
    app.frame.SetActiveChildView(owned.front().get());
  }
  ~Drawing() {
    app.frame.SetActiveChildView(nullptr);
    app.frame.SetActiveChildDocument(nullptr);
    for (auto& v : owned) doc.RemoveView(v.get());
    owned.clear();
  }
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;

  CHALVView& view(int i = 0) { return *owned[static_cast<std::size_t>(i)]; }

  // Clicks and the crosshair need live input, which offscreen no window
  // gives.
  platform::ApplicationActiveOverride inputActive{true};

  int AddLine(PointRecord a, PointRecord b) {
    PointWorkBuffer buffer;
    buffer[0] = a;
    buffer[1] = b;
    return doc.AddEntity(kEntVector, buffer.data(), 2, std::string(), 0);
  }

  // Where a world point lands in view coordinates.
  PointRecord ToView(const PointRecord& world, int i = 0) {
    PointRecord out;
    view(i).WorldToView(world, out);
    return out;
  }
  // The world point under a view point on the cursor plane.
  PointRecord ToWorld(double vx, double vy, int i = 0) {
    PointRecord out;
    view(i).ViewToWorldOnPlane(P(vx, vy), out);
    return out;
  }

  testsupport::ScopedApp app;
  CHALVDoc doc;
  std::vector<std::unique_ptr<CHALVView>> owned;
};

}  // namespace viewcmdtest
