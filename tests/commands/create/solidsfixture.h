#pragma once
// The ground of the solid, sweep and extrude tests: a 3-D drawing in a plan
// view with the solid builders registered, summaries of what a command
// added, and the check that a failing command leaves the drawing as it was.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/create/createfixture.h"
#include "document/completionbuilders.h"
#include "platform/memory/memory.h"

namespace createtest {

// The drawing's entities and points in use, with the solid ids taken.
struct DrawingState {
  explicit DrawingState(const CHALVDoc& doc) : entityCount(doc.GetEntityCount()), pointCount(doc.GetPointCount()) {
    entities.resize(static_cast<std::size_t>(entityCount));
    for (std::int32_t e = 0; e < entityCount; ++e) {
      EntityRecord& r = entities[static_cast<std::size_t>(e)];
      doc.GetEntityRecord(e, r);
      // The undo marks belong to the completion's undo step, not to the
      // builder.
      r.undoMark = r.prevUndoMark = 0;
      r.redoMark = r.prevRedoMark = 0;
    }
    points.resize(static_cast<std::size_t>(pointCount));
    if (pointCount > 0) doc.GetPoints(points.data(), pointCount, 0);
    for (int id = 1; id <= kSolidIdsLooked; ++id) solidsUsed.push_back(doc.IsSolidIdUsed(id));
  }
  bool operator==(const DrawingState& o) const {
    return entityCount == o.entityCount && pointCount == o.pointCount && solidsUsed == o.solidsUsed &&
           SameBytes(entities, o.entities) && SameBytes(points, o.points);
  }
  // Records compare by their bytes (they have no operator==); an empty
  // vector's data() may be null, which memcmp must not be given.
  template <typename T>
  static bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
  }
  static constexpr int kSolidIdsLooked = 16;
  std::int32_t entityCount;
  std::int32_t pointCount;
  std::vector<EntityRecord> entities;
  std::vector<PointRecord> points;
  std::vector<int> solidsUsed;
};

class SolidsFixture : public CreateFixture {
 protected:
  void SetUp() override {
    CreateFixture::SetUp();
    RegisterSolidsCompletion();
    doc.m_n2DDrawing = 0;
    doc.m_dDrawingUnit = 1.0;
  }

  // The entity's type and count, "31:5", "32:17", "33:19", from first on.
  std::vector<std::string> Shape(std::int32_t first = 0) const {
    std::vector<std::string> out;
    for (std::int32_t e = first; e < doc.GetEntityCount(); ++e)
      out.push_back(std::to_string(doc.GetEntityType(e)) + ":" + std::to_string(doc.GetEntityPointCount(e)));
    return out;
  }
  // The solid ids of the entities from first on, each once in order.
  std::vector<int> SolidIds(std::int32_t first = 0) const {
    std::vector<int> out;
    for (std::int32_t e = first; e < doc.GetEntityCount(); ++e) {
      const int id = doc.GetEntitySolid(e);
      if (out.empty() || out.back() != id) out.push_back(id);
    }
    return out;
  }
  // Completes the command once for every allocation it makes, that one
  // (and its retry) failing, until it runs without a failure. A failed run
  // leaves the drawing exactly as before; a run that still succeeds adds
  // the whole shape (added entities, when given). The number of runs.
  int ExpectEveryAllocationFailureRollsBack(std::uint16_t id, const std::vector<PointRecord>& points,
                                            std::int32_t added = -1) {
    constexpr int kMostRuns = 400;
    for (int k = 0; k < kMostRuns; ++k) {
      const DrawingState before(doc);
      int result = 0;
      int failures = 0;
      {
        platform::ScopedAllocFailure fail(k, 2);
        result = Complete(id, points);
        failures = fail.failures();
      }
      doc.PopCommandEntry();
      if (result == 1) {
        if (added >= 0) {
          EXPECT_EQ(doc.GetEntityCount() - before.entityCount, added) << "allocation " << k;
        }
        if (failures == 0) return k;
        DropEntitiesSince(before);
        continue;
      }
      EXPECT_TRUE(DrawingState(doc) == before) << "allocation " << k << " failed";
    }
    ADD_FAILURE() << "the command never succeeded";
    return kMostRuns;
  }
  void DropEntitiesSince(const DrawingState& before) {
    doc.DropEntitiesFrom(before.entityCount, before.pointCount, 0x7FFFFFFF);
    for (int id = 1; id <= DrawingState::kSolidIdsLooked; ++id) {
      if (!before.solidsUsed[static_cast<std::size_t>(id - 1)]) {
        doc.FreeSolidId(id, 0);
      }
    }
  }
};

}  // namespace createtest
