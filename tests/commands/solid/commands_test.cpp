// The two-solid commands through the dispatch: the result of each, the
// messages of the picks that do not lead to two solids, the drawing left as
// it was by a failure, and undo and redo after each.

#include <gtest/gtest.h>

#include "commandfixture.h"

namespace solidtest {
namespace {

constexpr std::uint16_t kSolidAdd = 10103;
constexpr std::uint16_t kSolidSubtract = 10104;
constexpr std::uint16_t kSolidIntersect = 10108;
constexpr std::uint16_t kInterference = 10109;

// Two boxes of 10 overlapping by 4 x 9 x 8 (the second moved by 6, 1, 2).
constexpr double kBoxVolume = 1000.0;
constexpr double kOverlap = 4.0 * 9.0 * 8.0;

class SolidBooleanCommands : public SolidCommandFixture {
 protected:
  void TwoBoxes() {
    a = Box(P(0, 0, 0), P(10, 10, 10));
    b = Box(P(6, 1, 2), P(16, 11, 12));
  }
  // A corner of each box that lies under no part of the other.
  const PointRecord onA = P(0, 0, 0);
  const PointRecord onB = P(16, 11, 12);
  std::int16_t a = 0, b = 0;
};

TEST_F(SolidBooleanCommands, EachOperationLeavesOneClosedSolidOfItsVolume) {
  struct Case {
    const char* name;
    std::uint16_t command;
    double volume;
  };
  const Case cases[] = {
      {"add", kSolidAdd, 2 * kBoxVolume - kOverlap},
      {"intersect", kSolidIntersect, kOverlap},
      {"subtract the second from the first", kSolidSubtract, kBoxVolume - kOverlap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    TwoBoxes();
    const std::vector<std::string> before = Snapshot();
    // Subtract takes the tool first, then the target.
    const PointRecord first = c.command == kSolidSubtract ? onB : onA;
    const PointRecord second = c.command == kSolidSubtract ? onA : onB;
    ASSERT_EQ(Run(c.command, {first, second}), 1);
    EXPECT_TRUE(TakeMessages().empty());
    const std::vector<std::int16_t> left = Solids();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NEAR(VolumeOf(left[0]), c.volume, 1e-9 * c.volume);
    EXPECT_TRUE(Leftovers(doc).empty()) << Leftovers(doc).front();
    ExpectUndoAndRedo(before);
  }
}

TEST_F(SolidBooleanCommands, InterferenceCheckSaysWhetherTheSolidsMeetAndChangesNothing) {
  TwoBoxes();
  const std::int16_t apart = Box(P(30, 30, 30), P(31, 31, 31));
  const std::vector<std::string> before = Snapshot();
  ASSERT_EQ(Run(kInterference, {onA, onB}), 1);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"The two objects interfere."});
  EXPECT_EQ(doc.m_measurements.interferenceResult, 1);
  ASSERT_EQ(Run(kInterference, {onA, P(31, 31, 31)}), 1);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"There is no interference."});
  EXPECT_EQ(doc.m_measurements.interferenceResult, 0);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_NE(apart, 0);
}

// Picks that give no two solids: the command fails with its message and the
// drawing is as it was.
TEST_F(SolidBooleanCommands, PicksThatGiveNoTwoSolidsFailWithTheirMessage) {
  TwoBoxes();
  Face({P(40, 0, 0), P(50, 0, 0), P(50, 10, 0), P(40, 10, 0)});
  const PointRecord onLoosePlane = P(40, 0, 0);
  const PointRecord onNothing = P(-100, -100, 0);
  const std::string kFailed = "Command failed!\n";
  struct Case {
    const char* name;
    std::uint16_t command;
    PointRecord first, second;
    std::string message;
  };
  const Case cases[] = {
      {"add, nothing under the first point", kSolidAdd, onNothing, onB,
       "Can not select a plane or grid entity for boolean operation"},
      {"add, nothing under the second point", kSolidAdd, onA, onNothing,
       "Can not select a plane or grid entity for boolean operation"},
      {"add, a plane of no solid", kSolidAdd, onLoosePlane, onB, "The selected entity is not a solid"},
      {"intersect, one solid twice", kSolidIntersect, onA, P(10, 10, 10), "The selected entity is not a solid"},
      {"subtract, nothing under the target", kSolidSubtract, onB, onNothing,
       "Can not select a plane or grid entity for boolean operation"},
      {"subtract, a plane of no solid as the tool", kSolidSubtract, onLoosePlane, onA,
       "The subtracting entity must be a solid"},
      {"subtract, a solid from itself", kSolidSubtract, onA, P(10, 10, 10), "Can not subtract a solid from itself"},
  };
  const std::vector<std::string> before = Snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.command, {c.first, c.second}), 0);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{kFailed + c.message});
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(Leftovers(doc).empty());
  }
}

// A face the kernel cannot read (a grid whose rows differ in length) fails
// the command before anything changes.
TEST_F(SolidBooleanCommands, AMalformedFaceFailsTheCommandAndChangesNothing) {
  TwoBoxes();
  std::vector<PointRecord> none(PointWorkBuffer::kCapacity);
  ASSERT_EQ(doc.AddEntity(kEntGridHeader, none.data(), 2, std::string(), 0), 1);
  doc.SetEntitySolid(doc.GetEntityCount() - 1, b);
  doc.SetEntitySolid(Add(kEntGridRow, {P(6, 1, 20), P(16, 1, 20), P(16, 11, 20)}), b);
  doc.SetEntitySolid(Add(kEntGridRow, {P(6, 1, 21), P(16, 1, 21)}), b);
  JoinNewEntitiesToStep(doc);
  const std::vector<std::string> before = Snapshot();
  EXPECT_EQ(Run(kSolidAdd, {onA, onB}), 0);
  const std::vector<std::string> shown = TakeMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("A face of the solid cannot be read"), std::string::npos) << shown[0];
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(Leftovers(doc).empty());
}

// Subtract keeps the target's group, gives every group of the drawing a
// fresh id, and undo gives them all back.
TEST_F(SolidBooleanCommands, SubtractKeepsTheTargetsGroupAndUndoGivesEveryGroupBack) {
  constexpr std::int16_t kTargetGroup = 5, kOtherGroup = 9;
  TwoBoxes();
  Group(a, kTargetGroup);
  const std::int32_t partner = Line(P(-20, 0, 0), P(-30, 0, 0));
  doc.SetEntityGroup(partner, kTargetGroup);
  for (const std::int32_t e : {Line(P(-20, 20, 0), P(-30, 20, 0)), Line(P(-20, 30, 0), P(-30, 30, 0))})
    doc.SetEntityGroup(e, kOtherGroup);
  doc.UseGroupId(kOtherGroup);
  const std::vector<std::string> before = Snapshot();

  ASSERT_EQ(Run(kSolidSubtract, {onB, onA}), 1);
  EXPECT_TRUE(TakeMessages().empty());
  const std::vector<std::int16_t> left = Solids();
  ASSERT_EQ(left.size(), 2u) << "the loose lines and the result";
  EXPECT_NEAR(VolumeOf(left[1]), kBoxVolume - kOverlap, 1e-6);
  const std::int16_t resultGroup = doc.GetEntityGroup(partner);
  EXPECT_NE(resultGroup, 0);
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
    if (doc.GetEntitySolid(e) == left[1]) {
      EXPECT_EQ(doc.GetEntityGroup(e), resultGroup) << e;
    }
  EXPECT_EQ(doc.HasSelection(), 0);
  EXPECT_TRUE(Leftovers(doc).empty());
  ExpectUndoAndRedo(before);
}

}  // namespace
}  // namespace solidtest
