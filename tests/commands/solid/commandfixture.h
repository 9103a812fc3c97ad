#pragma once
// The solid commands as the program runs them: entered points handed to the
// document's dispatch, picks in a view that looks straight down the z axis,
// the program's message boxes recorded, undo and redo through their
// commands; snapshots of the drawing that hold the solid and group ids.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "commands/create/cmdsave.h"
#include "document/dispatchfixture.h"
#include "document/undostore.h"
#include "solidmesh.h"

namespace solidtest {

inline constexpr std::uint16_t kUndo = 57643;
inline constexpr std::uint16_t kRedo = 57644;

class SolidCommandFixture : public dispatchtest::DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    doc.m_n2DDrawing = 0;
    doc.m_dDrawingUnit = 1.0;
    app().m_n2DSelect = 0;
    app().m_nShadingMode = 0;
    app().m_inputSettings.applyToSelection = false;
    view.InitialiseViewParameters();
    LookDown();
  }

  // The view from above: a point picks what lies under it in x and y.
  void LookDown() {
    view.currentView.viewXAngle = 0.0;
    view.currentView.viewYAngle = 0.0;
    view.currentView.viewZAngle = 0.0;
    view.BuildViewTransform();
  }

  static PointRecord P(double x, double y, double z) { return PointRecord{x, y, z, 0.0, 0}; }

  // A box through the program's Box, part of the drawing before the
  // command (its own undo step); its solid id.
  std::int16_t Box(PointRecord a, PointRecord b) {
    std::vector<PointRecord> pts(PointWorkBuffer::kCapacity);
    pts[0] = a;
    pts[1] = b;
    CHALVCmdSave save(&doc);
    EXPECT_EQ(save.Box(pts.data(), 2), 1);
    JoinNewEntitiesToStep(doc);
    return doc.GetEntitySolid(doc.GetEntityCount() - 1);
  }
  std::int32_t Face(std::vector<PointRecord> ring, std::int16_t solid = 0) {
    ring.push_back(ring.front());
    const std::int32_t e = Add(kEntPlane, ring);
    if (solid != 0) doc.SetEntitySolid(e, solid);
    JoinNewEntitiesToStep(doc);
    return e;
  }
  std::int32_t Line(PointRecord a, PointRecord b) {
    const std::int32_t e = Add(kEntVector, {a, b});
    JoinNewEntitiesToStep(doc);
    return e;
  }
  void Group(std::int16_t solid, std::int16_t group) {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (doc.GetEntitySolid(e) == solid) doc.SetEntityGroup(e, group);
    doc.UseGroupId(group);
  }

  int Run(std::uint16_t command, std::initializer_list<PointRecord> points) {
    return RunPoints(command, std::vector<PointRecord>(points));
  }
  int RunPoints(std::uint16_t command, const std::vector<PointRecord>& points) {
    EXPECT_EQ(doc.PushCommandEntry(command, 0), 1);
    for (const PointRecord& p : points) EXPECT_EQ(doc.AddCommandPoint(p), 1);
    doc.m_wRunningCommand = command;
    const int result = doc.DispatchCommand(command, 0);
    doc.PopCommandEntry();
    return result;
  }
  int Undo() { return doc.DispatchCommand(kUndo, 0); }
  int Redo() { return doc.DispatchCommand(kRedo, 0); }

  // Every entity as text with its solid and group ids, points to 1e-6,
  // sorted (an undo adds its copies at the end). Solid and group ids are
  // compared as the partition they make: each is replaced by the order of
  // its first appearance in the sorted list.
  std::vector<std::string> Snapshot() const {
    std::vector<std::pair<std::string, std::pair<int, int>>> rows;
    std::vector<PointRecord> pts(PointWorkBuffer::kCapacity + 1);
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      EntityRecord r{};
      doc.GetEntityRecord(e, r);
      std::string s = "t" + std::to_string(r.entityType) + " c" + std::to_string(r.color) + " l" +
                      std::to_string(r.layer) + " m" + std::to_string(r.material);
      std::int32_t n = 0;
      if (r.entityType != kEntGridHeader) doc.GetEntityPoints(e, pts.data(), n);
      else s += " rows" + std::to_string(r.pointCount);
      std::vector<std::string> ring;
      for (std::int32_t i = 0; i < n; ++i) {
        char text[100];
        std::snprintf(text, sizeof text, " (%.6f,%.6f,%.6f)", pts[i].x, pts[i].y, pts[i].z);
        s += text;
      }
      rows.push_back({s, {r.solid, r.group}});
    }
    std::sort(rows.begin(), rows.end());
    std::vector<int> solids, groups;
    const auto order = [](std::vector<int>& seen, int id) -> int {
      if (id == 0) return 0;
      auto it = std::find(seen.begin(), seen.end(), id);
      if (it == seen.end()) it = seen.insert(seen.end(), id);
      return static_cast<int>(it - seen.begin()) + 1;
    };
    std::vector<std::string> out;
    for (const auto& [text, ids] : rows)
      out.push_back(text + " s" + std::to_string(order(solids, ids.first)) + " g" +
                    std::to_string(order(groups, ids.second)));
    return out;
  }

  // The solid ids in the drawing, in increasing order.
  std::vector<std::int16_t> Solids() const {
    std::vector<std::int16_t> ids;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) ids.push_back(doc.GetEntitySolid(e));
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
  }
  double VolumeOf(std::int16_t solid) const {
    SolidMesh mesh(SolidPolygons(doc, solid));
    EXPECT_TRUE(mesh.Closed()) << "solid " << solid << " open at " << mesh.OpenEdges().front();
    return mesh.Volume();
  }

  // The texts of the message boxes shown since the last call.
  std::vector<std::string> TakeMessages() {
    std::vector<std::string> texts;
    for (const auto& box : boxes.boxes) texts.push_back(box.text);
    boxes.boxes.clear();
    return texts;
  }

  // Undo gives the drawing before back, redo the drawing after.
  void ExpectUndoAndRedo(const std::vector<std::string>& before) {
    const std::vector<std::string> after = Snapshot();
    ASSERT_EQ(Undo(), 1);
    EXPECT_EQ(Snapshot(), before) << "undo";
    ASSERT_EQ(Redo(), 1);
    EXPECT_EQ(Snapshot(), after) << "redo";
    EXPECT_TRUE(Leftovers(doc).empty());
  }
};

}  // namespace solidtest
