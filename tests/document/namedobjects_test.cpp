#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docfixture.h"
#include "document/halvdoc.h"

namespace {

using doctest::AddLine;

constexpr std::uint8_t kGroup = 0;
constexpr std::uint8_t kSolid = 1;
constexpr std::uint16_t kImmediate = 0x2000;
constexpr std::uint16_t kBuild = 0x0001;

class NamedObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override { doc.ResetDocument(); }

  // A line in the group and solid (0 for none); its index.
  std::int32_t Line(std::int16_t group, std::int16_t solid) {
    EXPECT_EQ(AddLine(doc, 0, 0, 1, 1), 1);
    const std::int32_t i = doc.GetEntityCount() - 1;
    doc.SetEntityGroup(i, group);
    doc.SetEntitySolid(i, solid);
    return i;
  }

  const std::vector<std::string>& Names() const { return doc.m_namedObjects.names; }

  void ExpectParallel() const {
    EXPECT_EQ(doc.m_namedObjects.numbers.size(), Names().size());
    EXPECT_EQ(doc.m_namedObjects.kinds.size(), Names().size());
  }

  doctest::AppWithSettings app;
  CHALVDoc doc;
};

TEST_F(NamedObjectsTest, ATakenNameGetsTheFirstFreeCounter) {
  const std::int32_t five = Line(5, 0);
  doc.AddNamedObject(five, kGroup);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Group 5"}));
  doc.AddNamedObject(five, kGroup);
  doc.AddNamedObject(five, kGroup);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Group 5", "Group 5.0", "Group 5.1"}));
  // Solids take their own word; kinds other than 0 and 1 add nothing.
  const std::int32_t solid = Line(0, 12);
  doc.AddNamedObject(solid, kSolid);
  doc.AddNamedObject(solid, 2);
  EXPECT_EQ(Names().back(), "Solid 12");
  EXPECT_EQ(doc.m_namedObjects.numbers.back(), 12);
  EXPECT_EQ(doc.m_namedObjects.kinds.back(), kSolid);
  ExpectParallel();
  // Names compare exactly.
  EXPECT_EQ(doc.IsNamedObjectNameUsed("Group 5.1"), 1);
  EXPECT_EQ(doc.IsNamedObjectNameUsed("group 5"), 0);
}

TEST_F(NamedObjectsTest, RefreshNamesEachNewGroupOnceAndTheSolidOnlyOfUngroupedEntities) {
  Line(3, 7);   // group 3 in solid 7: only the group is named
  Line(3, 0);
  Line(0, 9);   // solid 9 outside any group
  Line(0, 0);
  Line(4, 9);
  doc.RefreshNamedObjects();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Group 3", "Solid 9", "Group 4"}));
  EXPECT_EQ(doc.m_namedObjects.numbers, (std::vector<std::uint16_t>{3, 9, 4}));
  EXPECT_EQ(doc.m_namedObjects.kinds, (std::vector<std::uint8_t>{kGroup, kSolid, kGroup}));
  // A second refresh changes nothing: solid 7 stays unnamed.
  doc.RefreshNamedObjects();
  EXPECT_EQ(Names().size(), 3u);
  EXPECT_EQ(doc.IsNewNamedObject(7, kSolid), 1);
  EXPECT_EQ(doc.IsNewNamedObject(3, kSolid), 1);  // the kind counts
  EXPECT_EQ(doc.IsNewNamedObject(3, kGroup), 0);
}

TEST_F(NamedObjectsTest, RefreshRebuildsTheSelectionList) {
  const std::int32_t i = Line(2, 0);
  doc.SetEntityFlags(i, kMarkSelected);
  ASSERT_EQ(doc.GetSelectionListCount(), 0);
  doc.RefreshNamedObjects();
  EXPECT_EQ(doc.GetSelectionListCount(), 1);
}

TEST_F(NamedObjectsTest, UsedAndRemovedByPosition) {
  const std::int32_t grouped = Line(6, 0);
  Line(0, 6);
  doc.RefreshNamedObjects();
  ASSERT_EQ(Names(), (std::vector<std::string>{"Group 6", "Solid 6"}));
  EXPECT_EQ(doc.IsNamedObjectUsed(0), 1);
  EXPECT_EQ(doc.IsNamedObjectUsed(1), 1);
  EXPECT_EQ(doc.IsNamedObjectUsed(2), 0);  // no such position
  // Group 6 loses its only member; solid 6 is a different object.
  doc.SetEntityGroup(grouped, 0);
  EXPECT_EQ(doc.IsNamedObjectUsed(0), 0);
  EXPECT_EQ(doc.IsNamedObjectUsed(1), 1);
  doc.RemoveNamedObject(0);
  doc.RemoveNamedObject(5);  // out of range: nothing
  EXPECT_EQ(Names(), (std::vector<std::string>{"Solid 6"}));
  ExpectParallel();
  // Refresh never brings back a removed name whose object has no member.
  doc.RefreshNamedObjects();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Solid 6"}));
}

TEST_F(NamedObjectsTest, MayHaveChangedWhenEntitiesCameOrAfterAGroupingCommand) {
  Line(0, 0);
  struct Case {
    std::uint16_t id;
    std::uint16_t flags;
    std::int32_t countBefore;
    int expected;
  };
  const Case cases[] = {
      {10025, kBuild, 0, 1},        // a new entity
      {10025, kBuild, 1, 0},        // nothing new
      {10103, kImmediate, 1, 1},    // first of the grouping commands
      {57644, kImmediate, 1, 1},    // last of them
      {10688, kImmediate, 1, 1},
      {10103, kBuild, 1, 0},        // not run as an immediate command
      {10102, kImmediate, 1, 0},    // a neighbour that is not one of them
      {10105, kImmediate, 1, 0},
      {57645, kImmediate, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(doc.NamedObjectsMayHaveChanged(c.id, c.flags, c.countBefore), c.expected)
        << c.id << " flags " << c.flags << " before " << c.countBefore;
  }
}

}  // namespace
