// The selection summary the document keeps beside the mark bits: after
// every kind of change it says what one walk over the drawing would, and
// its stamp moves whenever the selection may have changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "docfixture.h"
#include "document/halvdoc.h"
#include "document/undostore.h"

namespace {

using doctest::Pt;

constexpr std::int16_t kGroup = 7;
constexpr std::int16_t kSolid = 9;
constexpr std::uint16_t kUndoCommand = 3129;

// What a walk over every record gives.
struct Walked {
  std::int32_t marked = 0;
  std::int32_t smooth = 0;
  std::int32_t first = -1;
  std::map<unsigned, std::int32_t> types;
  std::map<int, std::int32_t> groups;
  std::map<int, std::int32_t> solids;
};

// Rebuilds the figures from the records alone, reading neither the summary nor the selection list,
// so a summary that missed a change cannot agree by sharing the error.
Walked Walk(const CHALVDoc& doc) {
  Walked w;
  for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
    EntityRecord r{};
    doc.GetEntityRecord(i, r);
    if (!(r.mark & kMarkSelected)) continue;
    if (w.first < 0) w.first = i;
    ++w.marked;
    if (r.smooth) ++w.smooth;
    ++w.types[r.entityType];
    ++w.groups[r.group & SelectionSummary::kIdBits];
    ++w.solids[r.solid & SelectionSummary::kIdBits];
  }
  return w;
}

void ExpectMatchesWalk(const CHALVDoc& doc, const std::string& step) {
  const Walked w = Walk(doc);
  const SelectionSummary& s = doc.GetSelectionSummary();
  EXPECT_EQ(s.Marked(), w.marked) << step;
  EXPECT_EQ(s.Smooth(), w.smooth) << step;
  EXPECT_EQ(doc.GetSelectionSummary().First(), w.first) << step;
  for (unsigned type : {kEntVector, kEntText3D, kEntGridHeader, kEntGridRow, kEntPlane})
    EXPECT_EQ(s.TypeCount(type), w.types.count(type) ? w.types.at(type) : 0) << step << " type " << type;
  // An id is shared when the walk's map has exactly one key. Marked entities with groups 7 and 7
  // give 7; groups 7 and 0 make two keys and give 0, the same answer as an empty selection.
  EXPECT_EQ(s.SharedGroup(), w.groups.size() == 1 ? w.groups.begin()->first : 0) << step;
  EXPECT_EQ(s.SharedSolid(), w.solids.size() == 1 ? w.solids.begin()->first : 0) << step;
  // Members are the marked entities whose solid id is not 0. With entities 3 and 6 marked and
  // solid 9 on entity 6 alone, this expects 2 - 1 = 1, while SharedSolid has two keys and gives 0.
  EXPECT_EQ(s.SolidMembers(), w.marked - (w.solids.count(0) ? w.solids.at(0) : 0)) << step;
  std::int32_t first = -1;
  doc.FindFirstSelected(first);
  EXPECT_EQ(first, w.first) << step;
}

class SelectionSummaryTest : public ::testing::Test {
 protected:
  // The lines take indices 0 to 5 and the text index 6, and the tests address them by these
  // numbers. The undo history is cleared last, so a later Undo cannot reach back to these
  // additions.
  void SetUp() override {
    for (int i = 0; i < 6; ++i) ASSERT_EQ(doctest::AddLine(doc, i, 0, i, 1), 1);
    doctest::Points text{Pt(0, 0), Pt(4, 0), Pt(0, 1), Pt(4, 1)};
    ASSERT_EQ(doctest::Add(doc, kEntText3D, text, "abc"), 1);
    ClearUndoHistory(doc);
  }
  // Sets the mark bit in the record and the membership in the selection list together, keeping the
  // record's other mark bits.
  void Select(std::int32_t i, bool on) {
    EntityRecord r{};
    doc.GetEntityRecord(i, r);
    r.mark = static_cast<std::uint8_t>(on ? (r.mark | kMarkSelected) : (r.mark & ~kMarkSelected));
    doc.PutEntityRecord(i, r);
    doc.SetSelectionListMember(i, on ? 1 : 0);
  }

  doctest::AppWithSettings app;
  CHALVDoc doc;
};

// The steps share one document and run in order, each starting from the selection the one before
// left, so moving or dropping one changes what the later ones test.
TEST_F(SelectionSummaryTest, AgreesWithAWalkAfterEveryKindOfChange) {
  struct Step {
    const char* name;
    std::function<void()> run;
  };
  const std::vector<Step> steps = {
      {"one selected", [&] { Select(3, true); }},
      {"an earlier one joins", [&] { Select(1, true); }},
      {"the first leaves", [&] { Select(1, false); }},
      {"the text joins", [&] { Select(6, true); }},
      {"a setter changes a selected type", [&] { doc.SetEntityType(3, kEntPlane); }},
      {"group ids given", [&] {
         doc.SetEntityGroup(3, kGroup);
         doc.SetEntityGroup(6, kGroup);
       }},
      {"solid ids and smooth", [&] {
         doc.SetEntitySolid(6, kSolid);
         doc.SetSelectedSmooth(1);
       }},
      {"the list rebuilt from marks", [&] {
         EntityRecord r{};
         doc.GetEntityRecord(0, r);
         r.mark = kMarkSelected;
         doc.PutEntityRecord(0, r);
         doc.RebuildSelectionList();
       }},
      {"a selected entity deleted", [&] {
         // Bit 0x80 picks the entity for DeleteMarkedEntities, which gets the same mask; the
         // selected bit is set beside it so that the deletion hits a member of the selection.
         doc.SetEntityFlags(0, kMarkSelected | 0x80);
         doc.DeleteMarkedEntities(0x80, 1);
         doc.RebuildSelectionList();
       }},
      {"an edit undone", [&] {
         {
           // The inner block destroys the scope object before Undo runs, so the step is closed by
           // the time it is undone.
           const UndoStepScope step(doc, kUndoCommand, nullptr, 0);
           doc.SetEntityGroup(2, kGroup);
         }
         doc.Undo();
       }},
      {"swapped with the previous selection", [&] { doc.RestoreSelection(1); }},
      {"swapped back", [&] { doc.RestoreSelection(1); }},
      {"everything deselected", [&] { doc.ClearSelection(1); }},
  };
  for (const Step& step : steps) {
    // Taken anew before each step, so the stamp has to move even when a swap brings an earlier
    // selection back.
    const std::uint64_t stamp = doc.SelectionStamp();
    step.run();
    EXPECT_NE(doc.SelectionStamp(), stamp) << step.name;
    ExpectMatchesWalk(doc, step.name);
  }
}

TEST_F(SelectionSummaryTest, AnEntityOutsideTheSelectionLeavesTheStampAlone) {
  Select(2, true);
  const std::uint64_t stamp = doc.SelectionStamp();
  doc.SetEntityGroup(4, kGroup);
  doc.SetEntityLayer(5, 3);
  EXPECT_EQ(doc.SelectionStamp(), stamp);
  // The walk counts no layers, yet a layer edit on a selected entity must still move the stamp.
  doc.SetEntityLayer(2, 3);
  EXPECT_NE(doc.SelectionStamp(), stamp);
}

TEST_F(SelectionSummaryTest, AGridCountsOnceInTheListAndItsRowsApart) {
  doctest::Points none(0);
  ASSERT_EQ(doc.AddEntity(kEntGridHeader, none.data(), 2, std::string(), 0), 1);
  const std::int32_t header = doc.GetEntityCount() - 1;
  for (int row = 0; row < 2; ++row) {
    doctest::Points line{Pt(0, row), Pt(1, row)};
    ASSERT_EQ(doctest::Add(doc, kEntGridRow, line), 1);
  }
  for (std::int32_t i = header; i < doc.GetEntityCount(); ++i) doc.SetEntityFlags(i, kMarkSelected);
  doc.RebuildSelectionList();
  const SelectionSummary& s = doc.GetSelectionSummary();
  // Three marks: the header and two rows. Taking off the 2 rows leaves the 1 that is listed.
  EXPECT_EQ(s.Marked(), 3);
  EXPECT_EQ(s.Rows(), 2);
  EXPECT_EQ(s.Listed(), 1);
  EXPECT_EQ(s.SoleGridHeader(), header);
  EXPECT_EQ(doc.GetSelectionListCount(), 1);
}

}  // namespace
