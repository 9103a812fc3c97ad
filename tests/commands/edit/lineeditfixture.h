#pragma once
// The drawing the line and point edits run on through the dispatch, with
// the history cleared so that one Undo must give back the tables exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/tablesnapshot.h"
#include "core/pointbuffer.h"
#include "document/dispatchfixture.h"
#include "document/undostore.h"

namespace dispatchtest {

inline constexpr std::uint16_t kCmdUndoStep = 57643;

class LineEditFixture : public DispatchFixture {
 protected:
  int Run(std::uint16_t id, std::initializer_list<PointRecord> points = {}) {
    Enter(id, points);
    const int result = doc.DispatchCommand(id, 0);
    doc.PopCommandEntry();
    return result;
  }
  // The drawing as just opened: every entity outside the history.
  snapshot::Tables Fresh() {
    doc.ClearUndoHistory();
    return snapshot::Take(doc);
  }
  // One Undo gives back the drawing, records, points, texts, flags and
  // undo marks (the redo marks then tell what the redo takes out again).
  void ExpectUndoRestores(const snapshot::Tables& before, const char* where) {
    ASSERT_EQ(doc.DispatchCommand(kCmdUndoStep, 0), 1) << where;
    const snapshot::Tables now = snapshot::Take(doc);
    EXPECT_EQ(now.content, before.content) << where;
    EXPECT_EQ(WithoutRedoMarks(now.marked), WithoutRedoMarks(before.marked)) << where;
    EXPECT_EQ(now.undoCopies.size(), 0u) << where << ": the step's copies went back into the drawing";
  }
  static std::vector<std::string> WithoutRedoMarks(std::vector<std::string> marked) {
    for (std::string& s : marked) s = s.substr(0, s.rfind(" redo"));
    return marked;
  }
  // A failure leaves everything as it was: drawing, marks, stores, flags.
  void ExpectUnchanged(const snapshot::Tables& before, const char* where) {
    snapshot::ExpectSame(snapshot::Take(doc), before, where);
  }
  // The picked entity, point index and position of the point edits.
  void PickRecord(std::int32_t entity, std::int32_t index, PointRecord at) {
    doc.m_dragPick.edit.entity = entity;
    doc.m_dragPick.edit.index = index;
    doc.m_dragPick.edit.slot[0] = at;
  }
};

inline void ExpectXYZ(const PointRecord& got, const PointRecord& want, const char* where = "", double tolerance = 1e-9) {
  EXPECT_NEAR(got.x, want.x, tolerance) << where;
  EXPECT_NEAR(got.y, want.y, tolerance) << where;
  EXPECT_NEAR(got.z, want.z, tolerance) << where;
}

}  // namespace dispatchtest
