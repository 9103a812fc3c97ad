/*
 * Checks how a drawing document tracks what is selected, which group and solid ids are taken, and
 * which layers may be edited. Selection lives in two places, a mark byte on each entity and a list
 * with its own count, and the tests change them together or apart to show which one an operation
 * reads. Clearing turns the selected mark into a previous-selection mark and saves the handles,
 * which a later swap brings back. Ids likewise sit both on the entities and in a set of used ids.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "docfixture.h"
#include "document/halvdoc.h"

namespace {

using doctest::AddLine;
using doctest::Pt;

// Holds one empty document per test. SetMark changes an entity's mark alone, while Select and
// Deselect also update the list, so after a bare SetMark the two can disagree until the list is
// rebuilt. The app member comes before doc so that it is built first and destroyed last.
class SelectionDoc : public ::testing::Test {
 protected:
  // On an empty document the loop number is also the entity index, and line i stands at x = i. A
  // failed ASSERT here leaves only this helper, not the test that called it.
  void AddLines(int n) {
    for (int i = 0; i < n; ++i) ASSERT_EQ(AddLine(doc, i, 0, i, 1), 1);
  }
  std::uint8_t Mark(std::int32_t i) const {
    EntityRecord r{};
    doc.GetEntityRecord(i, r);
    return r.mark;
  }
  // The whole record is read and written back so that only the mark changes. The value replaces
  // the old mark, so bits to be kept must be passed in again.
  void SetMark(std::int32_t i, std::uint8_t mark) {
    EntityRecord r{};
    doc.GetEntityRecord(i, r);
    r.mark = mark;
    ASSERT_EQ(doc.PutEntityRecord(i, r), 1);
  }
  // Sets the selected bit and adds the entity to the list, as the
  // selection commands do.
  void Select(std::int32_t i) {
    SetMark(i, static_cast<std::uint8_t>(Mark(i) | kMarkSelected));
    doc.SetSelectionListMember(i, 1);
  }
  void Deselect(std::int32_t i) {
    // The bit has to go before the list is told: removing a stored entry may refill the list from
    // the marks, and an entity still marked would be put back.
    SetMark(i, static_cast<std::uint8_t>(Mark(i) & ~kMarkSelected));
    doc.SetSelectionListMember(i, 0);
  }
  static std::vector<std::int32_t> Range(std::int32_t from, std::int32_t to) {
    std::vector<std::int32_t> v(static_cast<std::size_t>(to - from));
    std::iota(v.begin(), v.end(), from);
    return v;
  }

  doctest::AppWithSettings app;
  CHALVDoc doc;
};

TEST_F(SelectionDoc, SelectionListKeepsFirst200AndRefillsAfterStoredRemoval) {
  AddLines(210);
  // All 205 are counted, but just the indices 0 to 199 are stored; 200 to 204 are known by their
  // marks and the count.
  for (int i = 0; i < 205; ++i) Select(i);
  EXPECT_EQ(doc.GetSelectionListCount(), 205);
  EXPECT_EQ(doc.GetSelectionListIndices(), Range(0, 200));

  // A selected entity beyond the stored 200 only lowers the count.
  Deselect(203);
  EXPECT_EQ(doc.GetSelectionListCount(), 204);
  EXPECT_EQ(doc.GetSelectionListIndices(), Range(0, 200));

  // Removing a stored one refills the list from the mark bits.
  Deselect(2);
  EXPECT_EQ(doc.GetSelectionListCount(), 203);
  std::vector<std::int32_t> expected = {0, 1};
  // Entity 200 moves into the freed place, so the list is full again. Of the 203 still selected,
  // 201, 202 and 204 stay outside it.
  for (int i = 3; i <= 200; ++i) expected.push_back(i);
  EXPECT_EQ(doc.GetSelectionListIndices(), expected);
}

TEST_F(SelectionDoc, SelectionListAddIsIdempotentAndRemoveNeverGoesNegative) {
  AddLines(3);
  Select(1);
  doc.SetSelectionListMember(1, 1);
  EXPECT_EQ(doc.GetSelectionListCount(), 1);
  Deselect(1);
  Deselect(1);
  EXPECT_EQ(doc.GetSelectionListCount(), 0);
  EXPECT_EQ(doc.HasSelection(), 0);
  // Below 200 a removal closes the gap without a refill.
  Select(0);
  Select(1);
  Select(2);
  Deselect(0);
  EXPECT_EQ(doc.GetSelectionListIndices(), (std::vector<std::int32_t>{1, 2}));
}

TEST_F(SelectionDoc, QueriesSkipGridRowsButFindFirstDoesNot) {
  AddLines(6);
  ASSERT_EQ(doc.SetEntityType(1, kEntGridRow), 1);
  for (int i : {1, 3, 4}) SetMark(i, kMarkSelected);
  // Without a list count the queries do not look at the marks.
  std::int32_t first = 7;
  EXPECT_EQ(doc.FindFirstSelected(first), 0);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(doc.CountSelected(), 0);

  // The rebuild leaves out entity 1, a grid row, whereas FindFirstSelected goes by the mark and
  // still returns it.
  doc.RebuildSelectionList();
  EXPECT_EQ(doc.GetSelectionListCount(), 2);
  EXPECT_EQ(doc.GetSelectionListIndices(), (std::vector<std::int32_t>{3, 4}));
  EXPECT_EQ(doc.FindFirstSelected(first), 1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(doc.CountSelected(), 2);
  // Both the argument and the result count from 1: the first selected entity has index 3 and comes
  // back as 4. With two selected, 3 and 0 are out of range and give 0, which can't be mistaken for
  // an entity.
  EXPECT_EQ(doc.FindNthSelected(1), 4);
  EXPECT_EQ(doc.FindNthSelected(2), 5);
  EXPECT_EQ(doc.FindNthSelected(3), 0);
  EXPECT_EQ(doc.FindNthSelected(0), 0);
}

TEST_F(SelectionDoc, ClearSelectionWithOtherBitsOnlyClearsThoseBits) {
  AddLines(3);
  Select(0);
  SetMark(0, kMarkSelected | kMarkNeverDrawn);
  SetMark(1, kMarkNeverDrawn | kMarkPrevSelected);
  doc.ClearSelection(kMarkNeverDrawn);
  EXPECT_EQ(Mark(0), kMarkSelected);
  EXPECT_EQ(Mark(1), kMarkPrevSelected);
  EXPECT_EQ(doc.GetSelectionListCount(), 1);

  // With the selected bit in the mask this is a real clear: entity 0 becomes the previous
  // selection, and entity 1, which held that mark from before, loses it.
  doc.ClearSelection(kMarkNeverDrawn | kMarkSelected);
  EXPECT_EQ(Mark(0), kMarkPrevSelected);
  EXPECT_EQ(Mark(1), 0);
  EXPECT_EQ(doc.HasSelection(), 0);
}

TEST_F(SelectionDoc, ClearThenSwapBringsTheSelectionBackWithItsHandles) {
  AddLines(4);
  // Point marks (w) on the selected line's points are cleared with it.
  const PointRecord marked[2] = {Pt(0, 0, 0, 1.0, 3), Pt(0, 1, 0, 1.0, 3)};
  ASSERT_EQ(doc.PutPoints(marked, 2, doc.GetEntityFirstPoint(0), 1), 1);
  Select(0);
  SetMark(0, kMarkSelected | kMarkNeverDrawn);
  Select(2);
  SetMark(3, kMarkPrevSelected);
  const PointRecord handle = Pt(5, 6, 7);
  doc.SetHandlePoints(&handle, 1);

  // Entity 0 ends with the previous-selection mark alone, so its never-drawn bit is gone too
  // although the argument is 0. Entity 3 loses its older mark, or the swap below would select it.
  doc.ClearSelection(0);
  EXPECT_EQ(Mark(0), kMarkPrevSelected);
  EXPECT_EQ(Mark(1), 0);
  EXPECT_EQ(Mark(2), kMarkPrevSelected);
  EXPECT_EQ(Mark(3), 0);
  EXPECT_EQ(doc.HasSelection(), 0);
  EXPECT_EQ(doc.SavedHandles().count, 1);
  PointRecord p[2];
  doc.GetPoints(p, 2, doc.GetEntityFirstPoint(0));
  EXPECT_EQ(p[0].w, 0.0);
  EXPECT_EQ(p[1].w, 0.0);
  EXPECT_EQ(p[0].flag, 3);

  // The handles of the cleared selection were saved; the current block is
  // emptied by the next swap when nothing is selected.
  doc.Handles().count = 0;
  // The swap turns previous marks into selected ones, puts entities 0 and 2 back in the list and
  // takes the saved handles as the current ones.
  doc.RestoreSelection(1);
  EXPECT_EQ(Mark(0), kMarkSelected);
  EXPECT_EQ(Mark(2), kMarkSelected);
  EXPECT_EQ(doc.GetSelectionListIndices(), (std::vector<std::int32_t>{0, 2}));
  ASSERT_EQ(doc.Handles().count, 1);
  EXPECT_EQ(doc.Handles().points[0].x, 5.0);

  // Swapping again leaves nothing selected and no handles.
  doc.RestoreSelection(1);
  EXPECT_EQ(doc.HasSelection(), 0);
  EXPECT_EQ(Mark(0), kMarkPrevSelected);
  EXPECT_EQ(doc.Handles().count, 0);
  EXPECT_EQ(doc.SavedHandles().count, 1);
}

TEST_F(SelectionDoc, RestoreWithoutSwapMakesCurrentSelectionThePreviousOne) {
  AddLines(3);
  SetMark(1, kMarkPrevSelected);
  doc.RestoreSelection(0);  // nothing selected: nothing changes
  EXPECT_EQ(Mark(1), kMarkPrevSelected);

  Select(0);
  doc.RestoreSelection(0);
  EXPECT_EQ(Mark(0), kMarkSelected | kMarkPrevSelected);
  EXPECT_EQ(Mark(1), 0);
  EXPECT_EQ(Mark(2), 0);
}

TEST_F(SelectionDoc, SetSelectedSmoothTouchesOnlySelectedEntities) {
  AddLines(3);
  Select(1);
  doc.SetModifiedFlag(false);
  doc.SetSelectedSmooth(5);
  EXPECT_EQ(doc.GetEntitySmooth(1), 1);
  EXPECT_EQ(doc.GetEntitySmooth(0), 0);
  EXPECT_TRUE(doc.IsModified());
  doc.SetSelectedSmooth(0);
  EXPECT_EQ(doc.GetEntitySmooth(1), 0);
}

// ---- Group and solid ids ------------------------------------------------------

class GroupIdDoc : public SelectionDoc {};

TEST_F(GroupIdDoc, FreeIdIsTheLowestClearBit) {
  EXPECT_EQ(doc.GetFreeGroupId(), 1);
  for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 10}) doc.UseGroupId(id);
  EXPECT_EQ(doc.GetFreeGroupId(), 9);
  EXPECT_TRUE(doc.AnyGroupIdUsed());
  for (int id = 1; id <= kIdSetCapacity; ++id) doc.UseGroupId(id);
  // 0 means that no id is free, which works because ids start at 1.
  EXPECT_EQ(doc.GetFreeGroupId(), 0);
  doc.FreeGroupId(kIdSetCapacity, 0);
  EXPECT_EQ(doc.GetFreeGroupId(), kIdSetCapacity);
  doc.ClearGroupIds();
  EXPECT_EQ(doc.GetFreeGroupId(), 1);
  EXPECT_FALSE(doc.AnyGroupIdUsed());
}

TEST_F(GroupIdDoc, IdsOutsideTheSetAreIgnored) {
  for (int id : {0, -1, kIdSetCapacity + 1}) {
    doc.UseGroupId(id);
    doc.UseSolidId(id);
    EXPECT_EQ(doc.IsSolidIdUsed(id), 0) << id;
    EXPECT_EQ(doc.IsGroupIdUsed(id), 0) << id;
  }
  EXPECT_FALSE(doc.AnyGroupIdUsed());
  EXPECT_EQ(doc.HasSolidIds(), 0);
  EXPECT_EQ(doc.GetFreeSolidId(), 1);
}

TEST_F(GroupIdDoc, FreeWithResetClearsOnlyEntitiesOfThatWholeWord) {
  AddLines(3);
  doc.SetEntityGroup(0, 4);
  doc.SetEntityGroup(1, 4 | 0x4000);  // same low bits, other word
  doc.SetEntityGroup(2, 5);
  doc.UseGroupId(4);
  // The second argument asks for entities to be reset to 0, and only those whose full group word
  // is 4: entity 1 holds 16388 and keeps it.
  doc.FreeGroupId(4, 1);
  EXPECT_EQ(doc.GetEntityGroup(0), 0);
  EXPECT_EQ(doc.GetEntityGroup(1), 4 | 0x4000);
  EXPECT_EQ(doc.GetEntityGroup(2), 5);
  EXPECT_EQ(doc.IsGroupIdUsed(4), 0);
  EXPECT_TRUE(doc.AnyGroupIdUsed());  // the group flag stays set

  doc.SetEntitySolid(2, 9);
  doc.UseSolidId(9);
  doc.FreeSolidId(9, 0);
  EXPECT_EQ(doc.GetEntitySolid(2), 9);  // without reset entities keep it
  EXPECT_EQ(doc.IsSolidIdUsed(9), 0);
  // Unlike the group flag above, this goes back to 0 once the last solid id is freed.
  EXPECT_EQ(doc.HasSolidIds(), 0);
}

TEST_F(GroupIdDoc, RenumberGroupsGivesInsertedGroupsFreshIdsInOrderMet) {
  AddLines(6);
  for (int id = 1; id <= 6; ++id) doc.UseGroupId(id);
  // Entity 0 belongs to the document; 1..5 were inserted.
  const std::int16_t groups[6] = {3, 5, 7, 0, 5 | 0x4000, 7};
  for (int i = 0; i < 6; ++i) doc.SetEntityGroup(i, groups[i]);
  // Ids 1 to 6 are taken, so old group 5 gets 7 and old group 7 gets 8. Entity 4 differs from
  // entity 1 just by the 0x4000 bit and follows it to 7. Entity 2's old 7 must not be confused
  // with the 7 just given to entity 1, and group 0 stays 0.
  doc.RenumberGroups(1, 6);
  const std::int16_t expected[6] = {3, 7, 8, 0, 7, 8};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(doc.GetEntityGroup(i), expected[i]) << i;
    EXPECT_EQ(Mark(i), 0) << i;  // the renumbered marks are all cleared again
  }
  EXPECT_EQ(doc.IsGroupIdUsed(8), 1);
  EXPECT_EQ(doc.GetFreeGroupId(), 9);
}

TEST_F(GroupIdDoc, RenumberWithFullSetDropsTheIds) {
  AddLines(2);
  for (int id = 1; id <= kIdSetCapacity; ++id) doc.UseSolidId(id);
  doc.SetEntitySolid(0, 3);
  doc.SetEntitySolid(1, 3);
  // No id is free, so both entities end with 0 rather than sharing id 3 with a solid already in
  // the document.
  doc.RenumberSolids(0, 2);
  EXPECT_EQ(doc.GetEntitySolid(0), 0);
  EXPECT_EQ(doc.GetEntitySolid(1), 0);
  EXPECT_EQ(Mark(1), 0);
}

TEST_F(GroupIdDoc, RenumberInRangeUsesWholeWordsAndLeavesRangeUnmarked) {
  AddLines(5);
  doc.UseSolidId(1);
  const std::int16_t solids[5] = {2, 2 | 0x4000, 0, 2, 9};
  for (int i = 0; i < 5; ++i) doc.SetEntitySolid(i, solids[i]);
  Select(0);
  SetMark(4, kMarkNeverDrawn);
  // Here 2 and 2 | 0x4000 count as different solids. With just id 1 used, the first gets 2, which
  // equals its old number, and the second gets 3. Entity 0's selected mark is lost in the process.
  doc.RenumberSolidsInRange(0, 3);
  const std::int16_t expected[5] = {2, 3, 0, 2, 9};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(doc.GetEntitySolid(i), expected[i]) << i;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Mark(i), 0) << i;
  EXPECT_EQ(Mark(4), kMarkNeverDrawn);  // outside the range
  EXPECT_EQ(doc.IsSolidIdUsed(3), 1);
}

TEST_F(GroupIdDoc, SetGroupNameDropsUnusedNamesThenMovesOrRenames) {
  AddLines(3);
  doc.SetEntityGroup(0, 2);
  doc.SetEntityGroup(1, 4);
  doc.SetEntityGroup(2, 6);
  EXPECT_EQ(doc.SetGroupName(2, "walls"), 1);
  EXPECT_EQ(doc.SetGroupName(6, "roof"), 1);
  // Accepted although unused, because the purge of unused names comes before the new name is
  // added, not after.
  EXPECT_EQ(doc.SetGroupName(3, "doors"), 1);  // id 3 is used by no entity
  EXPECT_EQ(doc.GroupNameIds(), (std::vector<std::uint16_t>{2, 6, 3}));

  // "doors" goes first (id 3 unused); "walls" moves to id 4.
  EXPECT_EQ(doc.SetGroupName(4, "walls"), 1);
  EXPECT_EQ(doc.GroupNameIds(), (std::vector<std::uint16_t>{4, 6}));
  EXPECT_EQ(doc.GroupNames(), (std::vector<std::string>{"walls", "roof"}));

  // A new name for an id already named replaces its name; the match is
  // case-sensitive.
  EXPECT_EQ(doc.SetGroupName(6, "Walls"), 1);
  // Had case been ignored, "walls" would have moved from id 4 to 6 instead of "roof" being
  // replaced.
  EXPECT_EQ(doc.GroupNames(), (std::vector<std::string>{"walls", "Walls"}));
  EXPECT_TRUE(doc.SolidNames().empty());
  doc.SetEntitySolid(0, 1);
  EXPECT_EQ(doc.SetSolidName(1, "block"), 1);
  EXPECT_EQ(doc.SolidNameIds(), (std::vector<std::uint16_t>{1}));
}

TEST_F(SelectionDoc, MultipleLayerOffThenOnRestoresEditableVisibleLayers) {
  doc.m_nLayer = 1;
  doc.SetLayerStatus(2, kLayerVisible | kLayerEditable);
  doc.SetLayerStatus(3, kLayerVisible);
  doc.SetLayerStatus(4, kLayerEditable);  // hidden
  doc.SetLayerStatus(1, kLayerVisible | kLayerEditable);
  // Switching off takes editing from the layers other than the current one and notes it in
  // kLayerMultiEditable; layer 3 wasn't editable and gets no note.
  doc.SetMultipleLayer(0);
  EXPECT_FALSE(doc.m_bMultipleLayer);
  EXPECT_EQ(doc.GetLayerStatus(2), kLayerVisible | kLayerMultiEditable);
  EXPECT_EQ(doc.GetLayerStatus(3), kLayerVisible);
  EXPECT_EQ(doc.GetLayerStatus(4), kLayerMultiEditable);
  EXPECT_EQ(doc.GetLayerStatus(1), kLayerVisible | kLayerEditable);  // the current layer stays

  doc.SetMultipleLayer(1);
  EXPECT_TRUE(doc.m_bMultipleLayer);
  // The note stays beside the restored bit on a visible layer, while hidden layer 4 loses it
  // without becoming editable.
  EXPECT_EQ(doc.GetLayerStatus(2), kLayerVisible | kLayerEditable | kLayerMultiEditable);
  EXPECT_EQ(doc.GetLayerStatus(3), kLayerVisible);
  EXPECT_EQ(doc.GetLayerStatus(4), 0);  // hidden layers do not get it back
}

TEST_F(SelectionDoc, ResetSelectionStateEmptiesListHandlesAndNames) {
  AddLines(2);
  Select(0);
  const PointRecord handle = Pt(1, 1, 1);
  doc.SetHandlePoints(&handle, 1);
  // Clearing saves the handle, so the reset below has a filled saved block to empty as well.
  doc.ClearSelection(0);
  doc.SetEntityGroup(1, 3);
  doc.SetGroupName(3, "frame");
  doc.SetEntitySolid(1, 2);
  doc.SetSolidName(2, "body");
  doc.UseGroupId(3);
  Select(1);
  doc.ResetSelectionState();
  EXPECT_EQ(doc.GetSelectionListCount(), 0);
  EXPECT_EQ(doc.Handles().count, 0);
  EXPECT_EQ(doc.SavedHandles().count, 0);
  EXPECT_TRUE(doc.GroupNames().empty());
  EXPECT_TRUE(doc.SolidNameIds().empty());
  EXPECT_FALSE(doc.AnyGroupIdUsed());
  EXPECT_EQ(doc.IsGroupIdUsed(3), 0);
}

TEST_F(SelectionDoc, ShowAttributeChangesOnlyOnAChange) {
  doc.m_bShowAttribute = false;
  doc.SetShowAttribute(1, 0);
  EXPECT_TRUE(doc.m_bShowAttribute);
  doc.SetShowAttribute(1, 1);
  EXPECT_TRUE(doc.m_bShowAttribute);
  doc.SetShowAttribute(0, 1);
  EXPECT_FALSE(doc.m_bShowAttribute);
}

}  // namespace

namespace {

TEST_F(SelectionDoc, ResetForgetsSelectionIdsAndNames) {
  AddLines(3);
  Select(1);
  doc.UseGroupId(7);
  doc.SetGroupName(7, "frame");
  doc.Handles().count = 2;
  doc.ResetDocument();
  EXPECT_EQ(doc.GetSelectionListCount(), 0);
  EXPECT_FALSE(doc.HasSelection());
  // This flag stays set after FreeGroupId, so the reset has to clear the flag itself and not just
  // id 7.
  EXPECT_FALSE(doc.AnyGroupIdUsed());
  EXPECT_EQ(doc.GetFreeGroupId(), 1);
  EXPECT_TRUE(doc.GroupNames().empty());
  EXPECT_EQ(doc.Handles().count, 0);
}

}  // namespace
