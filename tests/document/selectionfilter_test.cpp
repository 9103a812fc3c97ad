// The selection filter's criteria over a table of entities, and the edits
// of its lists and switches the filter dialogs make.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "docfixture.h"
#include "document/halvdoc.h"
#include "document/selectionfilter.h"

namespace {

using doctest::AddLine;
using Values = std::vector<std::int32_t>;

constexpr std::int32_t kRed = 0x020000FF;
constexpr std::int32_t kBlue = 0x02FF0000;
constexpr int kDashed = 2;
constexpr unsigned kAngleDimension = 74;
constexpr unsigned kLinearDimension = 75;
constexpr unsigned kRadialDimension = 81;
constexpr std::int32_t kDimensionListed = 75;

class SelectionFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.ResetDocument();
    // The table: each row one entity with what the criteria read.
    line = Entity(kEntVector, kRed, 3, 0, 0, 0);
    dashedLine = Entity(kEntVector, kBlue, 4, kDashed, 0, 0);
    text = Entity(kEntText2D, kRed, 4, 0, 0, 0);
    angleDim = Entity(kAngleDimension, kBlue, 3, 0, 0, 0);
    linearDim = Entity(kLinearDimension, kBlue, 3, 0, 0, 0);
    radialDim = Entity(kRadialDimension, kBlue, 3, 0, 0, 0);
    grouped = Entity(kEntVector, kRed, 3, 0, 7, 0);
    solidPlane = Entity(kEntPlane, kRed, 3, 0, 0, 9);
  }

  // An entity of the type with the attributes the criteria read (the type
  // written over a line's record: the filter reads only the record).
  std::int32_t Entity(unsigned type, std::int32_t color, int layer, int lineType, std::int16_t group,
                      std::int16_t solid) {
    EXPECT_EQ(AddLine(doc, 0, 0, 1, 1), 1);
    const std::int32_t e = doc.GetEntityCount() - 1;
    doc.SetEntityType(e, type);
    doc.SetEntityColor(e, color);
    doc.SetEntityLayer(e, layer);
    doc.SetEntityLineType(e, lineType);
    doc.SetEntityGroup(e, group);
    doc.SetEntitySolid(e, solid);
    return e;
  }

  std::vector<std::int32_t> Passing() const {
    std::vector<std::int32_t> passing;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (PassesSelectionFilter(doc, e)) passing.push_back(e);
    return passing;
  }

  doctest::AppWithSettings app;
  CHALVDoc doc;
  std::int32_t line = -1, dashedLine = -1, text = -1, angleDim = -1, linearDim = -1, radialDim = -1, grouped = -1,
               solidPlane = -1;
};

TEST_F(SelectionFilterTest, EachCriterionOverTheTable) {
  struct Case {
    const char* what;
    SelectionFilterKind kind;
    int list;  // -1: the criterion has none
    Values values;
  };
  struct Expect {
    Case c;
    std::vector<std::int32_t> passing;
  };
  const std::vector<Expect> table = {
      {{"red only", kFilterByColour, kFilterListColours, {kRed}}, {line, text, grouped, solidPlane}},
      {{"layer 4 only", kFilterByLayer, kFilterListLayers, {4}}, {dashedLine, text}},
      {{"an empty list takes nothing", kFilterByLayer, kFilterListLayers, {}}, {}},
      {{"dimensions of every kind count as 75", kFilterByType, kFilterListTypes, {kDimensionListed}},
       {angleDim, linearDim, radialDim}},
      {{"an angle dimension's own code is no dimension entry", kFilterByType, kFilterListTypes,
        {static_cast<std::int32_t>(kAngleDimension)}},
       {}},
      {{"planes", kFilterByType, kFilterListTypes, {kEntPlane}}, {solidPlane}},
      // Texts, dimensions and planes are not line-like: the line type asks
      // nothing of them.
      {{"dashed lines: what is not line-like passes", kFilterByLineType, kFilterListLineTypes, {kDashed}},
       {dashedLine, text, angleDim, linearDim, radialDim, solidPlane}},
      {{"groups only", kFilterGroupsOnly, -1, {}}, {grouped}},
      {{"solids only", kFilterSolidsOnly, -1, {}}, {solidPlane}},
  };
  for (const Expect& row : table) {
    SCOPED_TRACE(row.c.what);
    SwitchSelectionFilterOff(doc);
    if (row.c.list >= 0) ASSERT_TRUE(SetSelectionFilterList(doc, row.c.list, row.c.values));
    SetSelectionFilterCriterion(doc, row.c.kind, true);
    EXPECT_TRUE(doc.m_selectionFilter.on);
    EXPECT_EQ(Passing(), row.passing);
  }
  // Off, everything passes whatever the lists hold.
  SwitchSelectionFilterOff(doc);
  EXPECT_FALSE(doc.m_selectionFilter.on);
  EXPECT_EQ(Passing().size(), static_cast<std::size_t>(doc.GetEntityCount()));
}

TEST_F(SelectionFilterTest, CriteriaTogetherAndTheOnSwitch) {
  ASSERT_TRUE(SetSelectionFilterList(doc, kFilterListColours, Values{kRed}));
  ASSERT_TRUE(SetSelectionFilterList(doc, kFilterListLayers, Values{3}));
  SetSelectionFilterCriterion(doc, kFilterByColour, true);
  SetSelectionFilterCriterion(doc, kFilterByLayer, true);
  EXPECT_EQ(Passing(), (std::vector<std::int32_t>{line, grouped, solidPlane}));
  SetSelectionFilterCriterion(doc, kFilterGroupsOnly, true);
  EXPECT_EQ(Passing(), (std::vector<std::int32_t>{grouped}));
  // The filter stays on while any criterion is.
  SetSelectionFilterCriterion(doc, kFilterByColour, false);
  SetSelectionFilterCriterion(doc, kFilterGroupsOnly, false);
  EXPECT_TRUE(doc.m_selectionFilter.on);
  SetSelectionFilterCriterion(doc, kFilterByLayer, false);
  EXPECT_FALSE(doc.m_selectionFilter.on);
  // Switched off, the lists stay for the next time.
  SetSelectionFilterCriterion(doc, kFilterByLayer, true);
  SwitchSelectionFilterOff(doc);
  EXPECT_EQ(SelectionFilterValues(doc, kFilterListLayers), Values{3});
  EXPECT_FALSE(SelectionFilterCriterion(doc, kFilterByLayer));
}

TEST_F(SelectionFilterTest, ListsHoldEachValueOnceAndHaveNoFixedSize) {
  // A list given twice the same value keeps it once, in its first place.
  ASSERT_TRUE(SetSelectionFilterList(doc, kFilterListLayers, Values{5, 3, 5, 3, 9}));
  EXPECT_EQ(SelectionFilterValues(doc, kFilterListLayers), (Values{5, 3, 9}));
  EXPECT_FALSE(AddSelectionFilterValue(doc, kFilterListLayers, 3));
  EXPECT_EQ(doc.m_selectionFilter.counts[kFilterListLayers], 3);
  // Every colour a drawing can hold fits: the list grows an entry at a time.
  constexpr int kManyColours = 1000;
  for (int i = 0; i < kManyColours; ++i) ASSERT_TRUE(AddSelectionFilterValue(doc, kFilterListColours, 0x02000000 + i));
  EXPECT_EQ(SelectionFilterValues(doc, kFilterListColours).size(), static_cast<std::size_t>(kManyColours));
  // Removal by position; positions out of range change nothing.
  EXPECT_TRUE(RemoveSelectionFilterValue(doc, kFilterListLayers, 1));
  EXPECT_EQ(SelectionFilterValues(doc, kFilterListLayers), (Values{5, 9}));
  EXPECT_FALSE(RemoveSelectionFilterValue(doc, kFilterListLayers, 2));
  EXPECT_FALSE(RemoveSelectionFilterValue(doc, kFilterListLayers, -1));
  EXPECT_TRUE(RemoveSelectionFilterValue(doc, kFilterListLayers, 0));
  EXPECT_TRUE(RemoveSelectionFilterValue(doc, kFilterListLayers, 0));
  // The last one gone, the list keeps no block.
  EXPECT_FALSE(doc.m_selectionFilter.lists[kFilterListLayers].Exists());
  EXPECT_EQ(doc.m_selectionFilter.counts[kFilterListLayers], 0);
  EXPECT_TRUE(SelectionFilterValues(doc, 7).empty());
  EXPECT_FALSE(SetSelectionFilterList(doc, 7, Values{1}));
}

}  // namespace
