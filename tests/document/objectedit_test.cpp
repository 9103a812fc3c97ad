// The Object Edit dialog's work on a drawing's named groups and solids: the
// names offered, the member lines, members selected, added and taken out,
// renames and the name handed back on Enter.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docfixture.h"
#include "document/halvdoc.h"
#include "document/objectedit.h"

namespace {

using doctest::AddLine;
using Lines = std::vector<std::string>;

constexpr std::int16_t kGroupA = 5;
constexpr std::int16_t kGroupB = 6;
constexpr std::int16_t kSolidFour = 4;
constexpr std::uint8_t kGroup = ObjectEditModel::kGroup;

std::string TypeName(unsigned type) { return "T" + std::to_string(type); }

class ObjectEditTest : public ::testing::Test {
 protected:
  void SetUp() override { doc.ResetDocument(); }

  std::int32_t Line(std::int16_t group, std::int16_t solid) {
    EXPECT_EQ(AddLine(doc, 0, 0, 1, 1), 1);
    const std::int32_t i = doc.GetEntityCount() - 1;
    doc.SetEntityGroup(i, group);
    doc.SetEntitySolid(i, solid);
    return i;
  }
  std::string LineOf(std::int32_t e) const {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    return TypeName(r.entityType) + " " + std::to_string(r.serial);
  }
  Lines Texts() const {
    Lines texts;
    for (const ObjectMemberLine& l : model.Lines()) texts.push_back(l.text);
    return texts;
  }
  // The fixture's group A: three entities of solid 4 and two plain lines.
  void MakeGroupWithSolid() {
    for (int i = 0; i < 3; ++i) solidMembers.push_back(Line(kGroupA, kSolidFour));
    plain.push_back(Line(kGroupA, 0));
    plain.push_back(Line(kGroupA, 0));
    other = Line(kGroupB, 0);
    doc.RefreshNamedObjects();
  }

  doctest::AppWithSettings app;
  CHALVDoc doc;
  ObjectEditModel model{TypeName};
  std::vector<std::int32_t> solidMembers, plain;
  std::int32_t other = -1;
};

TEST_F(ObjectEditTest, AGroupListsItsSolidOnceAndItsOtherMembersByName) {
  MakeGroupWithSolid();
  model.Start(doc);
  model.RefreshNames(doc);
  EXPECT_EQ(model.Names(), (Lines{"Group 5", "Group 6"}));
  // Nothing selected: the first named object.
  ASSERT_TRUE(model.Current());
  EXPECT_EQ(*model.Current(), (NamedObjectKey{kGroupA, kGroup}));
  model.FillMemberList(doc);
  EXPECT_EQ(Texts(), (Lines{"Solid 4", LineOf(plain[0]), LineOf(plain[1])}));
  EXPECT_EQ(model.EntityOfLine(0), solidMembers[0]);
  EXPECT_EQ(model.FindEntity(plain[1]), 2);
  EXPECT_EQ(model.FindEntity(other), -1);
  // A selection starts at its first entity's group; the solid when it has
  // no group.
  doc.OrEntityFlags(other, kMarkSelected);
  doc.RebuildSelectionList();
  model.Start(doc);
  EXPECT_EQ(*model.Current(), (NamedObjectKey{kGroupB, kGroup}));
  // A solid lists each member, grid rows never.
  doc.SetEntityGroup(solidMembers[0], 0);
  doc.RefreshNamedObjects();
  ASSERT_TRUE(model.Choose(doc, "Solid 4"));
  model.FillMemberList(doc);
  EXPECT_EQ(Texts(), (Lines{LineOf(solidMembers[0]), LineOf(solidMembers[1]), LineOf(solidMembers[2])}));
  doc.SetEntityType(solidMembers[2], kEntGridRow);
  model.FillMemberList(doc);
  EXPECT_EQ(model.Lines().size(), 2u);
}

TEST_F(ObjectEditTest, LinesAreCheckedAgainstTheTableBeforeUse) {
  MakeGroupWithSolid();
  model.Start(doc);
  model.FillMemberList(doc);
  ASSERT_EQ(model.Lines().size(), 3u);
  // A member leaves the group, another entity is deleted: their lines go.
  doc.SetEntityGroup(plain[0], 0);
  doc.SetEntityFlags(plain[1], kMarkWork);
  doc.DeleteMarkedEntities(kMarkWork, 1);
  EXPECT_TRUE(model.DropStaleLines(doc));
  EXPECT_EQ(model.Lines().size(), 1u);
  EXPECT_EQ(model.Lines()[0].text, "Solid 4");
  // A line past the table is never used.
  std::vector<std::int32_t> changed;
  EXPECT_EQ(model.EntityOfLine(7), -1);
  model.SelectLineEntities(doc, 7, ObjectEditModel::kSelectValue, changed);
  EXPECT_TRUE(changed.empty());
}

TEST_F(ObjectEditTest, MemberLinesSelectTheirEntities) {
  MakeGroupWithSolid();
  model.Start(doc);
  model.FillMemberList(doc);
  std::vector<std::int32_t> changed;
  // The solid's line selects the solid's three entities.
  model.MemberSelectionChanged(doc, 0, true, {0}, changed);
  EXPECT_EQ(changed, solidMembers);
  for (std::int32_t e : solidMembers) EXPECT_EQ(doc.GetEntityFlags(e), ObjectEditModel::kSelectValue);
  EXPECT_EQ(doc.HasSelection(), 1);
  changed.clear();
  model.MemberSelectionChanged(doc, 2, true, {0, 2}, changed);
  EXPECT_EQ(changed, (std::vector<std::int32_t>{plain[1]}));
  // Deselecting a line writes 2 and selects the still selected lines again.
  changed.clear();
  model.MemberSelectionChanged(doc, 0, false, {2}, changed);
  for (std::int32_t e : solidMembers) EXPECT_EQ(doc.GetEntityFlags(e), ObjectEditModel::kDeselectValue);
  EXPECT_EQ(doc.GetEntityFlags(plain[1]), ObjectEditModel::kSelectValue);
}

TEST_F(ObjectEditTest, TakingMembersOut) {
  MakeGroupWithSolid();
  model.Start(doc);
  model.FillMemberList(doc);
  std::vector<std::int32_t> changed;
  // The solid's line takes its three entities out of the group, all of
  // them; the plain lines stay.
  EXPECT_EQ(model.DeleteMembers(doc, {0}, changed), 3);
  for (std::int32_t e : solidMembers) {
    EXPECT_EQ(doc.GetEntityGroup(e), 0);
    EXPECT_EQ(doc.GetEntitySolid(e), kSolidFour);
  }
  EXPECT_EQ(Texts(), (Lines{LineOf(plain[0]), LineOf(plain[1])}));
  // Without a line chosen the selected members go, deselected.
  doc.OrEntityFlags(plain[0], kMarkSelected);
  doc.OrEntityFlags(other, kMarkSelected);
  doc.RebuildSelectionList();
  EXPECT_EQ(model.DeleteMembers(doc, {}, changed), 1);
  EXPECT_EQ(doc.GetEntityGroup(plain[0]), 0);
  EXPECT_EQ(doc.GetEntityFlags(plain[0]), ObjectEditModel::kDeselectValue);
  EXPECT_EQ(doc.GetEntityGroup(other), kGroupB);  // of another group
  EXPECT_EQ(Texts(), (Lines{LineOf(plain[1])}));
  // A solid's members leave the solid.
  ASSERT_TRUE(model.Choose(doc, "Solid 4"));
  model.FillMemberList(doc);
  EXPECT_EQ(model.DeleteMembers(doc, {1}, changed), 1);
  EXPECT_EQ(doc.GetEntitySolid(solidMembers[1]), 0);
  EXPECT_EQ(doc.GetEntitySolid(solidMembers[0]), kSolidFour);
}

TEST_F(ObjectEditTest, AddingGivesTheCurrentObjectsNumber) {
  MakeGroupWithSolid();
  // A member of solid 4 outside the group names the solid.
  Line(0, kSolidFour);
  doc.RefreshNamedObjects();
  const std::int32_t loose = Line(0, 0);
  doc.OrEntityFlags(loose, kMarkSelected);
  doc.RebuildSelectionList();
  model.Start(doc);
  ASSERT_TRUE(model.Choose(doc, "Solid 4"));
  EXPECT_EQ(model.AddSelected(doc), 1);
  EXPECT_EQ(doc.GetEntitySolid(loose), kSolidFour);
  EXPECT_EQ(doc.GetEntityGroup(loose), 0);  // the group number unchanged
  ASSERT_TRUE(model.Choose(doc, "Group 6"));
  model.AddSelected(doc);
  EXPECT_EQ(doc.GetEntityGroup(loose), kGroupB);
  EXPECT_EQ(model.FindEntity(loose), 1);  // after other, in index order
}

TEST_F(ObjectEditTest, RenamesKeepNamesUniqueAndShort) {
  MakeGroupWithSolid();
  model.Start(doc);
  model.RefreshNames(doc);
  EXPECT_EQ(model.Rename(doc, "Frame"), ObjectRenameResult::kRenamed);
  EXPECT_EQ(model.CurrentName(doc), "Frame");
  EXPECT_EQ(model.Names(), (Lines{"Frame", "Group 6"}));
  EXPECT_EQ(*model.Current(), (NamedObjectKey{kGroupA, kGroup}));
  EXPECT_EQ(model.Rename(doc, "Group 6"), ObjectRenameResult::kTaken);
  EXPECT_EQ(model.Rename(doc, ""), ObjectRenameResult::kUnchanged);
  EXPECT_EQ(model.Rename(doc, std::string(kObjectNameMaxLength + 1, 'x')), ObjectRenameResult::kTooLong);
  EXPECT_EQ(model.Rename(doc, std::string(kObjectNameMaxLength, 'x')), ObjectRenameResult::kRenamed);
  EXPECT_EQ(model.CurrentName(doc), std::string(kObjectNameMaxLength, 'x'));
}

TEST_F(ObjectEditTest, ANewGroupStaysListedWhileTheDialogLives) {
  MakeGroupWithSolid();
  model.Start(doc);
  model.ClearCurrent();
  const int freeId = doc.GetFreeGroupId();
  EXPECT_EQ(model.Rename(doc, "Empty"), ObjectRenameResult::kCreated);
  ASSERT_TRUE(model.Current());
  EXPECT_EQ(model.Current()->number, freeId);
  model.FillMemberList(doc);
  EXPECT_TRUE(model.Lines().empty());
  // Bringing the names in step keeps it though no entity carries it yet.
  model.RefreshNames(doc);
  EXPECT_EQ(model.Names(), (Lines{"Empty", "Group 5", "Group 6"}));
  // Closed, the next refresh lets it go.
  model.Forget();
  model.RefreshNames(doc);
  EXPECT_EQ(model.Names(), (Lines{"Group 5", "Group 6"}));
}

TEST_F(ObjectEditTest, EnterHandsTheChosenNameBackUnderItsOwnId) {
  MakeGroupWithSolid();
  model.Start(doc);
  model.RefreshNames(doc);
  // "Group 6" sorts after "Group 5", but the drawing's list is not sorted:
  // the name goes to the chosen object's id, never to the id at its place.
  ASSERT_TRUE(model.Choose(doc, "Group 6"));
  ASSERT_EQ(model.Rename(doc, "A first"), ObjectRenameResult::kRenamed);
  model.HandBackName(doc);
  const auto& ids = doc.GroupNameIds();
  const auto& names = doc.GroupNames();
  ASSERT_EQ(ids.size(), names.size());
  bool found = false;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (names[i] != "A first") continue;
    EXPECT_EQ(ids[i], kGroupB);
    found = true;
  }
  EXPECT_TRUE(found);
}

}  // namespace
