// Erase, Erase Last and Select All through the dispatch.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "commands/edit/cmdexec.h"
#include "commands/edit/tablesnapshot.h"
#include "document/dispatchfixture.h"
#include "document/doctypes.h"
#include "document/selectionfilter.h"

namespace dispatchtest {
namespace {

// Runs the erase and selection commands on generated drawings and compares the entities before and
// after. Entities are turned into sorted text lines, so table order does not matter, and the
// expected set is taken before the command runs because erasing can renumber what stays. Where an
// erase is undone, the undo history is cleared once the drawing is built, so that one undo has
// just the erase to take back. The Select All tests share one set of five entities and read the
// outcome from the entity flags.
constexpr std::uint16_t kCmdErase = 10111;
constexpr std::uint16_t kCmdSelectAll = 10133;
constexpr std::uint16_t kCmdEraseLast = 10371;
constexpr std::uint16_t kCmdUndo = 57643;
// The largest selection still walked through the list; the tests use this count and one more to
// reach both paths.
constexpr std::int32_t kListedSelectionMax = 200;
constexpr std::uint8_t kDimensionType = 76;  // one of the dimension types 74 to 81
// The number the type filter lists for a dimension, whatever its stored type: an entity stored as
// 76 passes a filter holding 75.
constexpr std::int32_t kDimensionsListed = 75;

class EraseTest : public DispatchFixture {
 protected:
  int Run(std::uint16_t command) { return doc.DispatchCommand(command, 0); }
  snapshot::Tables Now() { return snapshot::Take(doc); }
  // The content of every entity for which keep is true.
  template <typename Keep>
  std::vector<std::string> ContentWhere(Keep&& keep) {
    // One line of text per kept entity, made of its record, points and string. The predicate gets
    // the index in the table as it is now, so a predicate written for the old numbering has to run
    // before the erase.
    std::vector<std::string> all;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      if (!keep(e)) continue;
      EntityRecord r{};
      doc.GetEntityRecord(e, r);
      std::string s = snapshot::RecordText(r);
      if (r.firstPoint >= 0) {
        // Two points beyond pointCount are read as well, so a change in those slots also shows up
        // as a difference. Records with a negative firstPoint contribute no points.
        std::vector<PointRecord> pts(static_cast<std::size_t>(r.pointCount) + 2);
        doc.GetEntityPointRange(e, 0, r.pointCount + 2, pts.data());
        s += snapshot::PointsText(pts.data(), r.pointCount + 2);
      }
      std::string text;
      doc.GetEntityTextCString(e, text);
      all.push_back(s + " '" + text + "'");
    }
    // Difference() needs sorted input, and direct comparisons of two results rely on the same
    // order.
    std::sort(all.begin(), all.end());
    return all;
  }
  // The entries of one list missing from the other, both ways: a short
  // report for long tables.
  static std::vector<std::string> Difference(const std::vector<std::string>& got, const std::vector<std::string>& want) {
    // Both inputs must be sorted. Repeated entries are counted: three equal lines against two
    // wanted give one "extra". An empty result means the lists are equal.
    std::vector<std::string> out;
    std::set_difference(got.begin(), got.end(), want.begin(), want.end(), std::back_inserter(out));
    for (std::string& s : out) s = "extra: " + s;
    std::vector<std::string> missing;
    std::set_difference(want.begin(), want.end(), got.begin(), got.end(), std::back_inserter(missing));
    for (std::string& s : missing) out.push_back("missing: " + s);
    return out;
  }
  // Appends three consecutive entities, the header and then its two rows, and returns the header's
  // index. Callers rely on the rows following directly.
  std::int32_t AddGrid(double y) {
    const std::int32_t header = Add(kEntGridHeader, std::vector<PointRecord>(2));
    Add(kEntGridRow, {Pt(0, y), Pt(10, y)});
    Add(kEntGridRow, {Pt(0, y + 10), Pt(10, y + 10)});
    return header;
  }
};

struct EraseCase {
  // The expected length of the selection list, in which the selected grid counts once.
  std::int32_t selected;
  bool shading;
};

class EraseCountTest : public EraseTest, public ::testing::WithParamInterface<EraseCase> {};

// 200 selected are walked in the list, 201 in the table; each way, with the
// shading mode off and on, exactly the selected entities go (a selected
// grid with its rows) and one undo brings them all back.
TEST_P(EraseCountTest, DeletesExactlyTheSelection) {
  const EraseCase c = GetParam();
  app().m_nShadingMode = c.shading ? 1 : 0;
  // With 200 selected there are 400 lines; the loop below marks indices 0, 2, up to 396, which is
  // 199 lines, and the grid header makes 200. With 201 it is 200 lines of 402 and the header.
  for (int i = 0; i < 2 * c.selected; ++i) AddLine(i, 0, i, 10);
  const std::int32_t grid = AddGrid(500);
  const std::int32_t keptGrid = AddGrid(600);
  doc.ClearUndoHistory();
  // Every other line, then the first grid: its header stands for it in the
  // selection list, the rows are selected by their bits.
  for (int i = 0; i < 2 * c.selected - 2; i += 2) doc.SetEntityFlags(i, kMarkSelected);
  // Covers the header and both rows of the first grid, because the second grid starts right after
  // them.
  for (std::int32_t e = grid; e < keptGrid; ++e) doc.SetEntityFlags(e, kMarkSelected);
  doc.RebuildSelectionList();
  ASSERT_EQ(doc.GetSelectionListCount(), c.selected);
  const auto before = Now();
  // Has to be taken before the erase, as it reads the selection bits of the entities about to go.
  const auto unselected = ContentWhere([&](std::int32_t e) { return !(doc.GetEntityFlags(e) & kMarkSelected); });
  // Set to valid beforehand so that the command clearing it can be seen.
  doc.m_nShadedImageValid = 1;

  ASSERT_EQ(Run(kCmdErase), 1);
  EXPECT_EQ(Difference(ContentWhere([](std::int32_t) { return true; }), unselected), std::vector<std::string>{});
  EXPECT_EQ(doc.GetSelectionListCount(), 0);
  EXPECT_EQ(doc.Handles().count, 0);
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) EXPECT_EQ(doc.GetEntityFlags(e) & 0x40, 0) << e;
  EXPECT_EQ(doc.m_nShadedImageValid, c.shading ? 0 : 1) << "the box is repainted in the shading mode only";

  ASSERT_EQ(Run(kCmdUndo), 1);
  EXPECT_EQ(Difference(Now().content, before.content), std::vector<std::string>{});
  app().m_nShadingMode = 0;
}

// Both sides of the limit, each with shading off and on.
INSTANTIATE_TEST_SUITE_P(ListAndTable, EraseCountTest,
                         ::testing::Values(EraseCase{kListedSelectionMax, false}, EraseCase{kListedSelectionMax, true},
                                           EraseCase{kListedSelectionMax + 1, false},
                                           EraseCase{kListedSelectionMax + 1, true}));

TEST_F(EraseTest, NothingSelectedErasesNothing) {
  AddLine(0, 0, 1, 1);
  const auto before = Now();
  // An empty selection still counts as success: the result is 1, not 0.
  ASSERT_EQ(Run(kCmdErase), 1);
  EXPECT_EQ(Now().content, before.content);
}

// ---- Erase Last ---------------------------------------------------------------------------

struct EraseLastCase {
  const char* name;
  // The three vectors run in parallel, one element per line, and must have equal length.
  std::vector<std::int16_t> solids;  // solid id of each line, in table order
  std::vector<std::int16_t> groups;
  std::vector<bool> left;            // which lines stay
};

TEST_F(EraseTest, EraseLastTakesTheLastEntityOrTheRunOfItsSolid) {
  // In the first case the solids are 3, 0, 3, 3. Going back from the end, indices 3 and 2 share
  // solid 3 and index 1 ends the run, so index 0 stays although it belongs to the same solid.
  const EraseLastCase cases[] = {
      {"a solid's run at the end, an earlier member apart", {3, 0, 3, 3}, {0, 0, 0, 0}, {true, true, false, false}},
      {"solid 0: the last alone, though its group is shared", {0, 0, 0}, {4, 4, 4}, {true, true, false}},
      {"the whole drawing one solid", {5, 5}, {0, 0}, {false, false}},
  };
  for (const EraseLastCase& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    for (std::size_t i = 0; i < c.solids.size(); ++i) {
      const std::int32_t e = AddLine(static_cast<double>(i), 0, static_cast<double>(i), 10);
      doc.SetEntitySolid(e, c.solids[i]);
      doc.SetEntityGroup(e, c.groups[i]);
    }
    doc.ClearUndoHistory();
    const auto before = Now();
    // The predicate uses the original indices, so this must come before the erase.
    const auto kept = ContentWhere([&](std::int32_t e) { return c.left[static_cast<std::size_t>(e)]; });
    ASSERT_EQ(Run(kCmdEraseLast), 1);
    EXPECT_EQ(ContentWhere([](std::int32_t) { return true; }), kept);
    ASSERT_EQ(Run(kCmdUndo), 1);
    EXPECT_EQ(Now().content, before.content);
  }
}

TEST_F(EraseTest, EraseLastKeepsTheSelectionOfWhatStays) {
  const std::int32_t first = AddLine(0, 0, 10, 0);
  const std::int32_t last = AddLine(0, 5, 10, 5);
  // Both lines are selected, so the first erase must drop one from the selection list and keep the
  // other. The entity count goes 2, 1, 0 and stays at 0.
  Select({first, last});
  ASSERT_EQ(Run(kCmdEraseLast), 1);
  EXPECT_EQ(doc.GetEntityCount(), 1);
  EXPECT_EQ(doc.GetSelectionListCount(), 1);
  ASSERT_EQ(Run(kCmdEraseLast), 1);
  EXPECT_EQ(doc.GetEntityCount(), 0);
  EXPECT_EQ(doc.Handles().count, 0);
  EXPECT_EQ(Run(kCmdEraseLast), 1) << "an empty drawing: nothing to do";
  EXPECT_EQ(doc.GetEntityCount(), 0);
}

// ---- Select All --------------------------------------------------------------------------

class SelectAllTest : public EraseTest {
 protected:
  void SetUp() override {
    EraseTest::SetUp();
    line = AddLine(0, 0, 100, 0);
    doc.SetEntityLineType(line, 2);
    text = Add(kEntText2D, {Pt(0, 20), Pt(30, 20), Pt(30, 30), Pt(0, 30)}, "T");
    doc.SetEntityLineType(text, 7);
    dimension = AddLine(0, 40, 100, 40);
    // Changing the type afterwards keeps the two points of the line.
    doc.SetEntityType(dimension, kDimensionType);
    hidden = AddLine(0, 60, 100, 60);
    doc.SetEntityLayer(hidden, kHiddenLayer);
    // The status is replaced by the editable bit alone, which leaves the layer invisible.
    doc.SetLayerStatus(kHiddenLayer, kLayerEditable);
    locked = AddLine(0, 80, 100, 80);
    doc.SetEntityLayer(locked, kLockedLayer);
    doc.SetLayerStatus(kLockedLayer, kLayerVisible);
  }
  // Adds to whatever filter is already set, so a caller wanting one criterion empties the filter
  // first.
  void FilterOn(int kind, int list, std::vector<std::int32_t> values) {
    doc.m_selectionFilter.on = true;
    doc.m_selectionFilter.kindSwitch[static_cast<std::size_t>(kind)] = 1;
    ASSERT_TRUE(SetSelectionFilterList(doc, list, values.data(), static_cast<std::int32_t>(values.size())));
  }
  // Reads the flags, not the selection list, and returns indices in ascending table order;
  // expected lists must be written in that order.
  std::vector<std::int32_t> Selected() {
    std::vector<std::int32_t> out;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (doc.GetEntityFlags(e) & kMarkSelected) out.push_back(e);
    return out;
  }


 public:
  static constexpr int kHiddenLayer = 3;
  static constexpr int kLockedLayer = 4;  // visible, not editable
  // Public because the expectation lambdas reach these through a SelectAllTest reference, which
  // protected access would not allow from the derived test class.
  std::int32_t line = -1, text = -1, dimension = -1, hidden = -1, locked = -1;
};

TEST_F(SelectAllTest, WithoutTheFilterEveryVisibleEntityIsSelected) {
  doc.SetEntityFlags(line, 0x40);  // a working mark left over
  ASSERT_EQ(Run(kCmdSelectAll), 1);
  EXPECT_EQ(Selected(), (std::vector<std::int32_t>{line, text, dimension, locked}));
  // Compares the whole flag value, so a leftover 0x40 beside the selection bit would fail.
  EXPECT_EQ(doc.GetEntityFlags(line), kMarkSelected) << "working marks cleared";
  EXPECT_NE(doc.GetLayerStatus(kLockedLayer) & kLayerEditable, 0) << "a visible layer becomes editable";
  EXPECT_EQ(doc.GetLayerStatus(kHiddenLayer) & kLayerVisible, 0);
  EXPECT_EQ(doc.GetSelectionListCount(), 4);
  ASSERT_EQ(doc.Handles().count, 1);
  // The selected entities span x from 0 to 100 and y from 0, the line, to 80, the line on the
  // locked layer, so the centre is (50, 40).
  EXPECT_DOUBLE_EQ(doc.Handles().points[0].x, 50.0);
  EXPECT_DOUBLE_EQ(doc.Handles().points[0].y, 40.0) << "the centre of the selected entities' bounds";
}

TEST_F(SelectAllTest, TheFilterDecidesWhatIsTaken) {
  struct Case {
    const char* name;
    int kind;
    int list;
    std::vector<std::int32_t> values;
    // The indices are fixture members, so the expectation is a captureless lambda that is handed
    // the fixture.
    std::vector<std::int32_t> (*want)(const SelectAllTest&);
  };
  // The line has line type 2 and the text 7. With 9 listed the line is refused, yet the text and
  // the dimension pass because their line type is not looked at; listing 2 adds the line to them.
  const Case cases[] = {
      {"a dimension is listed as 75", kFilterByType, kFilterListTypes, {kDimensionsListed},
       [](const SelectAllTest& t) { return std::vector<std::int32_t>{t.dimension}; }},
      {"the line type applies to line-like entities only", kFilterByLineType, kFilterListLineTypes, {9},
       [](const SelectAllTest& t) { return std::vector<std::int32_t>{t.text, t.dimension}; }},
      {"a line whose line type is listed", kFilterByLineType, kFilterListLineTypes, {2},
       [](const SelectAllTest& t) { return std::vector<std::int32_t>{t.line, t.text, t.dimension}; }},
      {"nothing passes", kFilterByType, kFilterListTypes, {kEntBitmap},
       [](const SelectAllTest&) { return std::vector<std::int32_t>{}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.m_selectionFilter.Empty();
    doc.ClearSelection(1);
    // The previous pass made this layer editable; without the reset the check below would hold
    // even if the command did nothing to the layer.
    doc.SetLayerStatus(kLockedLayer, kLayerVisible);
    FilterOn(c.kind, c.list, c.values);
    ASSERT_EQ(Run(kCmdSelectAll), 1);
    EXPECT_EQ(Selected(), c.want(*this));
    EXPECT_NE(doc.GetLayerStatus(kLockedLayer) & kLayerEditable, 0)
        << "the layer is made editable though none of its entities passes";
    EXPECT_EQ(doc.Handles().count, Selected().empty() ? 0 : 1);
  }
}

}  // namespace
}  // namespace dispatchtest
