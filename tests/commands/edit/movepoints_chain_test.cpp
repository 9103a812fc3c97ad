// Point Move on a progressive dimension: the point shared by the segments
// of a chain moves the whole chain once, every segment is rebuilt, and one
// Undo gives all of them back.

#include <gtest/gtest.h>

#include "tablesnapshot.h"

#include <string>
#include <vector>

#include "document/dispatchfixture.h"

namespace dispatchtest {
namespace {

constexpr std::uint16_t kPointMove = 10337;
constexpr std::uint16_t kUndo = 57643;
constexpr unsigned kProgressiveDimension = 79;
const std::string kSettings = std::string("+,(((000050\x05R\x07" "100") + "\x14" "400000000034Arial";

class MoveChainTest : public DispatchFixture {
 protected:
  // Base (0, 0), measured (100, 0) and (250, 0), the line at y = 200.
  void AddChain() {
    Add(kProgressiveDimension,
        {Pt(0, 200), Pt(0, 200), Pt(100, 200), Pt(0, 10), Pt(0, 205), Pt(100, 10), Pt(100, 205), Pt(90, 205),
         Pt(90, 215)},
        kSettings);
    Add(kProgressiveDimension,
        {Pt(0, 200), Pt(100, 200), Pt(250, 200), Pt(100, 200), Pt(100, 200), Pt(250, 10), Pt(250, 205),
         Pt(240, 205), Pt(240, 215)},
        kSettings);
  }
  int Run(std::uint16_t id, std::initializer_list<PointRecord> points) {
    Enter(id, points);
    return doc.DispatchCommand(id, 0);
  }
};

TEST_F(MoveChainTest, TheSharedTextPointMovesTheWholeChainOnceAndUndoGivesItBack) {
  AddChain();
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) SetUndoMark(doc, e, -1);
  doc.m_nUndoSteps = 0;
  const std::vector<std::string> before = snapshot::RecordBytes(doc, false);

  // The text point is point 0 of both segments: the line goes to y = 300.
  ASSERT_EQ(Run(kPointMove, {Pt(0, 200), Pt(0, 300)}), 1);
  EXPECT_EQ(FailureBoxes(), 0);
  const std::vector<PointRecord> first = PointsOf(0);
  const std::vector<PointRecord> second = PointsOf(1);
  ExpectNear(first[2], Pt(100, 300));
  ExpectNear(second[1], Pt(100, 300));
  ExpectNear(second[2], Pt(250, 300));
  // Measured from the base as before: the measured points stay where they were.
  EXPECT_NEAR(second[5].x, 250.0, 1e-9);

  ASSERT_EQ(doc.m_nUndoSteps, 1);
  Enter(kUndo, {});
  EXPECT_EQ(doc.DispatchCommand(kUndo, 0), 1);
  EXPECT_EQ(snapshot::RecordBytes(doc, false), before);
}

}  // namespace
}  // namespace dispatchtest
