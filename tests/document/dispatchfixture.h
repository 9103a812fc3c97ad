#pragma once
// A drawing with a view that the main frame shows as its active view, the
// entities the dispatch and Same As tests work on, and the message boxes
// shown meanwhile.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "docfixture.h"
#include "document/halvdoc.h"
#include "document/undostore.h"
#include "frame/mainframe.h"
#include "support/recordingmessagebox.h"
#include "view/halvview.h"

namespace dispatchtest {

using doctest::Pt;

inline constexpr char kCommandFailed[] = "Command failed!";

// Coordinates of two points agree within the tolerance (w and the flag are
// not compared).
inline void ExpectNear(const PointRecord& got, const PointRecord& want, double tolerance = 1e-9) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

class DispatchFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    view.SetClientSize(640, 480);
    view.InitialiseViewParameters();
    settings.app.frame.SetActiveChildView(&view);
  }
  void TearDown() override { settings.app.frame.SetActiveChildView(nullptr); }

  CHALVApp& app() { return settings.app.app; }

  // Adds an entity (the store writes the extents after the points); its index.
  std::int32_t Add(unsigned type, std::vector<PointRecord> pts, const std::string& text = {}) {
    const auto count = static_cast<std::int32_t>(pts.size());
    pts.resize(PointWorkBuffer::kCapacity);
    EXPECT_EQ(doc.AddEntity(type, pts.data(), count, text, 0), 1);
    return doc.GetEntityCount() - 1;
  }
  std::int32_t AddLine(double x0, double y0, double x1, double y1) {
    return Add(kEntVector, {Pt(x0, y0), Pt(x1, y1)});
  }

  // Every stored point of an entity, however many it has.
  std::vector<PointRecord> PointsOf(std::int32_t e) const {
    std::vector<PointRecord> pts(std::max(PointWorkBuffer::kCapacity + 1, doc.GetEntityPointCount(e)));
    std::int32_t n = 0;
    doc.GetEntityPoints(e, pts.data(), n, static_cast<std::int32_t>(pts.size()));
    pts.resize(static_cast<std::size_t>(n));
    return pts;
  }

  void Select(std::initializer_list<std::int32_t> entities) {
    for (std::int32_t e : entities) doc.SetEntityFlags(e, kMarkSelected);
    doc.RebuildSelectionList();
  }

  // Makes the command the top entry with the entered points.
  void Enter(std::uint16_t commandId, std::initializer_list<PointRecord> points) {
    ASSERT_EQ(doc.PushCommandEntry(commandId, 0), 1);
    for (const PointRecord& p : points) ASSERT_EQ(doc.AddCommandPoint(p), 1);
  }

  int FailureBoxes() const {
    int n = 0;
    for (const auto& box : boxes.boxes)
      if (box.text.rfind(kCommandFailed, 0) == 0) ++n;
    return n;
  }

  // Every entity as text (type, colour, layer, string, points), sorted: an
  // undo re-adds entities at the end, so the order is not compared.
  std::vector<std::string> Take() const { return Take(doc); }
  static std::vector<std::string> Take(const CHALVDoc& doc) {
    std::vector<std::string> all;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      EntityRecord r{};
      doc.GetEntityRecord(e, r);
      std::string text;
      doc.GetEntityTextCString(e, text);
      std::string s = std::to_string(r.entityType) + " c" + std::to_string(r.color) + " l" +
                      std::to_string(r.layer) + " t" + std::to_string(r.lineType) + " m" +
                      std::to_string(r.material) + " '" + text + "'";
      std::vector<PointRecord> pts(PointWorkBuffer::kCapacity);
      std::int32_t n = 0;
      doc.GetEntityPoints(e, pts.data(), n);
      for (std::int32_t i = 0; i < n; ++i)
        s += " (" + std::to_string(pts[i].x) + "," + std::to_string(pts[i].y) + "," + std::to_string(pts[i].z) + ")";
      all.push_back(s);
    }
    std::sort(all.begin(), all.end());
    return all;
  }

  doctest::AppWithSettings settings;
  CHALVDoc doc;
  CHALVView view{&doc};
  testsupport::RecordingMessageBox boxes;
};
}  // namespace dispatchtest
