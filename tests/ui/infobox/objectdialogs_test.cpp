// The selection filter's dialogs (the criteria of the active drawing, each
// list dialog's Add, Delete and Cancel), the Object Edit dialog over the
// frame, and Change Grid: the lines its dialog offers and where a line is
// inserted or deleted.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "commands/edit/cmdexec.h"
#include "document/doctypes.h"
#include "document/selectionfilter.h"
#include "document/undostore.h"
#include "frame/doccommands.h"
#include "infoboxfixture.h"
#include "ui/infobox/changegriddialog.h"
#include "ui/infobox/filterlistdialogs.h"
#include "ui/infobox/gridlines.h"
#include "ui/infobox/objecteditdialog.h"
#include "ui/infobox/selectionfilterdialog.h"

namespace {

using infoboxtest::P;
using Values = std::vector<std::int32_t>;

constexpr std::int32_t kRed = 0x020000FF;
constexpr std::int32_t kGreen = 0x0200FF00;
constexpr std::uint16_t kCmdSelectionFilter = 10647;
constexpr std::uint16_t kCmdObjectEdit = 10688;

// Adds to the Info box fixture what these dialogs need: commands sent to a given dialog, plain
// lines as drawing content, and grids built and read back row by row. Indexes returned by the
// builders hold until a test deletes entities or rebuilds a grid; after that they must be looked
// up again.
class ObjectDialogsTest : public infoboxtest::InfoBoxTest {
 protected:
  // Calls the dialog's window procedure directly with notification code 0. The base fixture's
  // Notify cannot serve here, since it sends to the window of the current Info box panel.
  void Command(platform::Dialog& dialog, int id) {
    dialog.WindowProc(platform::kWmCommand, platform::MakeCommandWParam(static_cast<std::uint16_t>(id), 0), 0);
  }
  std::int32_t Line(double y, std::int32_t color = kRed) {
    const std::int32_t e = Add(kEntVector, {P(0, y), P(10, y)});
    doc.SetEntityColor(e, color);
    return e;
  }
  // A grid of `rows` rows of three points, row r at y = 10 r.
  std::int32_t Grid(int rows) {
    // The header's point count is what carries the number of rows; its points stay zero. The rows
    // must be added straight after it, because row r, counted from 1, is found as entity header +
    // r. Grid(3) gives a header h and rows h+1 to h+3 at y = 0, 10 and 20.
    const std::int32_t header = Add(kEntGridHeader, std::vector<PointRecord>(static_cast<std::size_t>(rows)));
    for (int r = 0; r < rows; ++r) Add(kEntGridRow, {P(0, 10.0 * r), P(5, 10.0 * r), P(10, 10.0 * r)});
    return header;
  }
  // Takes the number of rows from the header's point count and reads the first point of each
  // following entity. One point is enough, as the three points of a row share their y.
  std::vector<double> RowHeights(std::int32_t header) {
    std::vector<double> ys;
    const int rows = doc.GetEntityPointCount(header);
    for (int r = 1; r <= rows; ++r) {
      PointRecord p{};
      doc.GetPoints(&p, 1, doc.GetEntityFirstPoint(header + r));
      ys.push_back(p.y);
    }
    return ys;
  }
  // Finds the grid again after an insert, a delete or an undo, when the old header index can no
  // longer be relied on. With several grids the highest index wins; without a grid the result is
  // -1.
  std::int32_t LastGridHeader() {
    std::int32_t header = -1;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (doc.GetEntityType(e) == kEntGridHeader) header = e;
    return header;
  }
};

// Runs the same steps on the three list dialogs, once ended by Cancel and once by OK. For the
// colours the list goes from {7} to {7, green} by Add, to {green} by Delete of entry 0, and ends
// as {7} after Cancel or {green} after OK.
TEST_F(ObjectDialogsTest, EachListDialogAddsOnceDeletesAndCancelRestoresItsList) {
  Line(0, kRed);
  Line(1, kGreen);
  struct Case {
    const char* what;
    int list;
    int choice;  // the control Add takes its value from
    int add;
    int remove;
    int chosen;  // its entry
    // The value expected in the filter for that entry. For layers and line types it equals the
    // entry's index; for colours entry 1 is green, because the red line was drawn first.
    std::int32_t value;
  };
  const Case cases[] = {
      {"colours", kFilterListColours, CColorFilterDialog::kDrawingList, CColorFilterDialog::kAddButton,
       CColorFilterDialog::kDeleteButton, 1, kGreen},
      {"layers", kFilterListLayers, CLayerFilterDialog::kLayerChoice, CLayerFilterDialog::kAddButton,
       CLayerFilterDialog::kDeleteButton, 3, 3},
      {"line types", kFilterListLineTypes, CLineTypeFilterDialog::kLineTypeChoice, CLineTypeFilterDialog::kAddButton,
       CLineTypeFilterDialog::kDeleteButton, 2, 2},
  };
  // Differs from the value every case adds, so the entry held before and the added one can be told
  // apart in the results.
  constexpr std::int32_t kHeld = 0x7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool cancel : {true, false}) {
      // Sets the list before the dialog is made, as this is the state Cancel has to bring back. It
      // also undoes what the previous pass left.
      ASSERT_TRUE(SetSelectionFilterList(doc, c.list, Values{kHeld}));
      std::unique_ptr<CFilterListDialog> dialog;
      if (c.list == kFilterListColours) dialog = std::make_unique<CColorFilterDialog>(app().m_messageLoop, &doc);
      if (c.list == kFilterListLayers) dialog = std::make_unique<CLayerFilterDialog>(app().m_messageLoop, &doc);
      if (c.list == kFilterListLineTypes) dialog = std::make_unique<CLineTypeFilterDialog>(app().m_messageLoop, &doc);
      dialog->ShowModeless();
      EXPECT_EQ(dialog->Shown(), Values{kHeld});
      // Makes sure the entry exists before it is chosen by index.
      EXPECT_GT(dialog->ListViewItemCount(c.choice), c.chosen);
      dialog->SetCurSel(c.choice, c.chosen);
      dialog->EnableDlgItem(c.add, true);
      EXPECT_TRUE(dialog->ClickButton(c.add));
      // A value the list holds is not added twice (chosen again, as the
      // user's choice in the drawing's colours enables Add again).
      dialog->SetCurSel(c.choice, c.chosen);
      dialog->EnableDlgItem(c.add, true);
      EXPECT_TRUE(dialog->ClickButton(c.add));
      // The drawing's list changes with the click, not first on OK. That is why Cancel has to
      // restore the list rather than just drop the edits.
      EXPECT_EQ(SelectionFilterValues(doc, c.list), (Values{kHeld, c.value}));
      EXPECT_EQ(dialog->Shown(), (Values{kHeld, c.value}));
      // Delete takes the chosen entry of the filter list.
      dialog->SetCurSel(c.list == kFilterListColours   ? CColorFilterDialog::kFilterList
                        : c.list == kFilterListLayers ? CLayerFilterDialog::kFilterList
                                                      : CLineTypeFilterDialog::kFilterList,
                        0);
      dialog->EnableDlgItem(c.remove, true);
      EXPECT_TRUE(dialog->ClickButton(c.remove));
      EXPECT_EQ(SelectionFilterValues(doc, c.list), Values{c.value});
      Command(*dialog, cancel ? platform::kIdCancelButton : platform::kIdOkButton);
      EXPECT_EQ(SelectionFilterValues(doc, c.list), cancel ? Values{kHeld} : Values{c.value}) << cancel;
    }
  }
}

// The colours come in the order in which they first appear, so red, green, red gives {red, green}.
// With a limit of 1 the collection ends after red.
TEST_F(ObjectDialogsTest, ColourFilterOffersTheDrawingsColoursOnce) {
  Line(0, kRed);
  Line(1, kGreen);
  Line(2, kRed);
  EXPECT_EQ(CollectDrawingColors(doc, CColorFilterDialog::kMaxDrawingColors), (Values{kRed, kGreen}));
  EXPECT_EQ(CollectDrawingColors(doc, 1), Values{kRed});
}

// The dialog holds no fixed drawing but asks a callback for the active one, so the test switches
// drawings by changing one pointer.
TEST_F(ObjectDialogsTest, SelectionFilterShowsAndEditsTheActiveDrawing) {
  CHALVDoc other;
  other.ResetDocument();
  SetSelectionFilterCriterion(other, kFilterByLayer, true);
  CHALVDoc* active = &doc;
  // The lambda refers to the local pointer, so both the pointer and the drawings it names are
  // declared before the dialog and outlive it.
  CSelectionFilterDialog dialog(app().m_messageLoop, [&] { return active; });
  int setups = 0;
  // Stands in for opening a list dialog. It gets the button pressed and the active drawing, and
  // adds layer 3 as a user would; the value is looked for again after Esc.
  dialog.SetListDialogRunner([&](int button, CHALVDoc& d) {
    EXPECT_EQ(&d, active);
    EXPECT_EQ(button, CSelectionFilterDialog::kSetupLayerButton);
    AddSelectionFilterValue(d, kFilterListLayers, 3);
    ++setups;
  });
  dialog.ShowModeless();
  EXPECT_FALSE(dialog.IsDlgButtonChecked(CSelectionFilterDialog::kByLayerBox));
  EXPECT_TRUE(dialog.ClickButton(CSelectionFilterDialog::kByLayerBox));
  // Ticking a criterion also switches the whole filter on.
  EXPECT_TRUE(doc.m_selectionFilter.on);
  EXPECT_TRUE(SelectionFilterCriterion(doc, kFilterByLayer));
  EXPECT_TRUE(dialog.ClickButton(CSelectionFilterDialog::kSetupLayerButton));
  EXPECT_EQ(setups, 1);
  // Another drawing active: its criteria are shown and edited.
  active = &other;
  // Changing the pointer tells the dialog nothing; this call makes it read the criteria of the
  // drawing now active.
  dialog.ShowCriteria();
  EXPECT_TRUE(dialog.IsDlgButtonChecked(CSelectionFilterDialog::kByLayerBox));
  EXPECT_TRUE(dialog.ClickButton(CSelectionFilterDialog::kGroupsOnlyBox));
  EXPECT_TRUE(SelectionFilterCriterion(other, kFilterGroupsOnly));
  EXPECT_FALSE(SelectionFilterCriterion(doc, kFilterGroupsOnly));
  // Esc switches the active drawing's filter off; its lists stay.
  active = &doc;
  dialog.ShowCriteria();
  Command(dialog, platform::kIdCancelButton);
  EXPECT_FALSE(dialog.IsVisible());
  EXPECT_FALSE(doc.m_selectionFilter.on);
  EXPECT_EQ(SelectionFilterValues(doc, kFilterListLayers), Values{3});
  EXPECT_FALSE(dialog.IsDlgButtonChecked(CSelectionFilterDialog::kByLayerBox));
}

// One command both shows and hides the dialog, and its menu state is checked while the dialog is
// visible.
TEST_F(ObjectDialogsTest, SelectionFilterCommandShowsAndHidesTheFramesDialog) {
  DrawingCommandMapHandler map(frame());
  EXPECT_TRUE(frame().OnCommand(platform::MakeCommandWParam(kCmdSelectionFilter, platform::kOriginMenu), 0));
  ASSERT_NE(frame().SelectionFilterDialog(), nullptr);
  EXPECT_TRUE(frame().IsSelectionFilterDialogVisible());
  CommandUpdateState state;
  state.id = kCmdSelectionFilter;
  EXPECT_TRUE(frame().RouteCommandUpdate(state));
  EXPECT_TRUE(state.enabled);
  EXPECT_TRUE(state.checked);
  // Hidden by the command, the criteria stay on.
  frame().SelectionFilterDialog()->ClickButton(CSelectionFilterDialog::kSolidsOnlyBox);
  // Hiding by the command differs from Esc, which switches the filter off.
  frame().OnCommand(platform::MakeCommandWParam(kCmdSelectionFilter, platform::kOriginMenu), 0);
  EXPECT_FALSE(frame().IsSelectionFilterDialogVisible());
  EXPECT_TRUE(doc.m_selectionFilter.on);
}

TEST_F(ObjectDialogsTest, ObjectEditCommandShowsTheDialogAndHoldsTheInputUntilItCloses) {
  const std::int32_t a = Line(0);
  const std::int32_t b = Line(1);
  // A shared group number makes the two lines members of one object. The names are built by
  // RefreshNamedObjects, so it has to follow the grouping.
  doc.SetEntityGroup(a, 3);
  doc.SetEntityGroup(b, 3);
  doc.RefreshNamedObjects();
  DrawingCommandMapHandler map(frame());
  const std::int32_t stepsBefore = doc.UndoTables().entityCount;
  EXPECT_TRUE(frame().OnCommand(platform::MakeCommandWParam(kCmdObjectEdit, platform::kOriginMenu), 0));
  CObjectEditDialog* dialog = frame().GetVisibleObjectEditDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(doc.UndoTables().entityCount, stepsBefore);  // no undo step
  EXPECT_EQ(app().m_wInputLock[0], kCmdObjectEdit);
  // Meanwhile other commands are refused.
  EXPECT_EQ(app().StartCommand(&doc, kCmdSelect2D, kStartEndRunning), 0);
  EXPECT_EQ(dialog->ListViewItemCount(CObjectEditDialog::kMemberList), 2);
  EXPECT_EQ(dialog->GetDlgItemText(CObjectEditDialog::kNamesBox), "Group 3");
  // Selecting a member line selects its entity in the drawing.
  dialog->SetItemSelected(CObjectEditDialog::kMemberList, 1, true);
  dialog->OnMemberSelChange();
  EXPECT_EQ(doc.GetEntityFlags(b) & kMarkSelected, kMarkSelected);
  // Rename through the name dialog's answer.
  dialog->SetNameAsker([](const std::string& start) {
    EXPECT_EQ(start, "Group 3");
    return std::optional<std::string>("Frame");
  });
  dialog->OnRenameObject();
  EXPECT_EQ(doc.m_namedObjects.names, (std::vector<std::string>{"Frame"}));
  // Close ends the hold; the frame deletes the dialog at the next idle time.
  Command(*dialog, platform::kIdCancelButton);
  EXPECT_EQ(app().m_wInputLock[0], 0);
  EXPECT_EQ(app().StartCommand(&doc, kCmdSelect2D, kStartEndRunning), 1);
  EXPECT_EQ(frame().GetVisibleObjectEditDialog(), nullptr);
  // Runs the idle-time step by hand. The dialog pointer must not be used after this.
  frame().RefreshObjectDialogsWhenChanged();
}

TEST_F(ObjectDialogsTest, ObjectEditFollowsTheDrawing) {
  const std::int32_t a = Line(0);
  const std::int32_t b = Line(1);
  const std::int32_t c = Line(2);
  for (std::int32_t e : {a, b}) doc.SetEntitySolid(e, 4);
  doc.SetEntitySolid(c, 4);
  doc.RefreshNamedObjects();
  frame().ShowObjectEditDialog();
  CObjectEditDialog* dialog = frame().GetVisibleObjectEditDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->ListViewItemCount(CObjectEditDialog::kMemberList), 3);
  // Selecting a member in the drawing selects its line; deselecting it
  // clears the line.
  CHALVCmdExec exec(&doc);
  exec.SelectEntity(b, 1, 0, 0);
  // Index 1 because b is the second of the members a, b and c.
  EXPECT_EQ(dialog->GetSelectedItems(CObjectEditDialog::kMemberList), std::vector<int>{1});
  exec.SelectEntity(b, 0, 0, 0);
  EXPECT_TRUE(dialog->GetSelectedItems(CObjectEditDialog::kMemberList).empty());
  // A command that made a member of the solid refreshes the list.
  const std::int32_t d = Line(3);
  doc.SetEntitySolid(d, 4);
  // The drawing's refresh reaches the open dialog by itself; the test calls nothing on the dialog
  // here.
  doc.RefreshNamedObjects();
  EXPECT_EQ(dialog->ListViewItemCount(CObjectEditDialog::kMemberList), 4);
  // The member deleted: its line goes at the next refresh.
  doc.SetEntityFlags(a, kMarkWork);
  doc.DeleteMarkedEntities(kMarkWork, 1);
  dialog->UpdateButtons();
  EXPECT_EQ(dialog->ListViewItemCount(CObjectEditDialog::kMemberList), 3);
  // With one of four entities gone, a line still holding the old last index would point past the
  // end, so the lines must follow the new numbering.
  for (const ObjectMemberLine& line : dialog->Model().Lines()) EXPECT_LT(line.entity, doc.GetEntityCount());
}

TEST_F(ObjectDialogsTest, TheFilterDialogShowsTheDrawingThatBecameActive) {
  frame().ToggleSelectionFilterDialog();
  CSelectionFilterDialog* dialog = frame().SelectionFilterDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->ShownDocument(), &doc);
  CHALVDoc other;
  other.ResetDocument();
  SetSelectionFilterCriterion(other, kFilterSolidsOnly, true);
  frame().SetActiveChildDocument(&other);
  // The dialog takes over the new drawing at this refresh, so it has to come after the change of
  // the active drawing.
  frame().RefreshObjectDialogsWhenChanged();
  EXPECT_EQ(dialog->ShownDocument(), &other);
  EXPECT_TRUE(dialog->IsDlgButtonChecked(CSelectionFilterDialog::kSolidsOnlyBox));
  // The other drawing is a local that ends with the test while the frame lives on, so the frame is
  // given its own drawing back.
  frame().SetActiveChildDocument(&doc);
  frame().RefreshObjectDialogsWhenChanged();
  EXPECT_FALSE(dialog->IsDlgButtonChecked(CSelectionFilterDialog::kSolidsOnlyBox));
}

TEST_F(ObjectDialogsTest, ObjectEditOnADrawingWithoutObjects) {
  // The drawing names its objects when the dialog starts, which refreshes
  // the dialog: it starts once, with nothing to show.
  Line(0);
  frame().ShowObjectEditDialog();
  CObjectEditDialog* dialog = frame().GetVisibleObjectEditDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->ListViewItemCount(CObjectEditDialog::kNamesBox), 0);
  EXPECT_FALSE(dialog->Model().Current());
  // Add with no name chosen does nothing.
  Select({0});
  dialog->OnAddItem();
  // Group 0 means the line was left in no group, although it was selected when Add ran.
  EXPECT_EQ(doc.GetEntityGroup(0), 0);
  Command(*dialog, platform::kIdOkButton);
  EXPECT_FALSE(dialog->IsVisible());
}

// A grid of one row offers neither operation, one of two rows can only grow, and one of five can
// do both. The last line to insert after is rows - 1, while the last to delete is rows. For the
// single row insertMax is not read, as the loop moves on before it.
TEST_F(ObjectDialogsTest, ChangeGridOffersTheLinesItsGridHas) {
  struct Case {
    int rows;
    bool insert;
    bool remove;
    int insertMax;
  };
  for (const Case c : {Case{1, false, false, 1}, Case{2, true, false, 1}, Case{5, true, true, 4}}) {
    SCOPED_TRACE(c.rows);
    doc.ResetDocument();
    const std::int32_t header = Grid(c.rows);
    Select({header});
    CChangeGridDialog dialog(app().m_messageLoop, &doc);
    dialog.ShowModeless();
    EXPECT_EQ(dialog.GridHeader(), header);
    EXPECT_EQ(dialog.IsDlgItemEnabled(CChangeGridDialog::kInsertButton), c.insert);
    EXPECT_EQ(dialog.IsDlgItemEnabled(CChangeGridDialog::kDeleteButton), c.remove);
    EXPECT_TRUE(dialog.IsDlgButtonChecked(CChangeGridDialog::kNoneButton));
    EXPECT_FALSE(dialog.IsDlgItemEnabled(CChangeGridDialog::kLineField));
    EXPECT_EQ(dialog.GetDlgItemText(CChangeGridDialog::kRowsText), std::to_string(c.rows) + " ");
    if (!c.insert) continue;
    dialog.CheckDlgButton(CChangeGridDialog::kInsertButton, true);
    // Types the number of rows, one more than Insert allows, so that OnInsert has to bring it
    // down: 5 becomes 4 and 2 becomes 1.
    dialog.SetDlgItemText(CChangeGridDialog::kLineField, std::to_string(c.rows));
    dialog.OnInsert();
    // The last line cannot be inserted after.
    EXPECT_EQ(dialog.Maximum(), c.insertMax);
    EXPECT_EQ(dialog.Line(), c.insertMax);
    if (!c.remove) continue;
    dialog.CheckDlgButton(CChangeGridDialog::kDeleteButton, true);
    dialog.OnDelete();
    // Delete may take the last line too, so the maximum rises from 4 to 5 when the operation
    // changes.
    EXPECT_EQ(dialog.Maximum(), c.rows);
    // A line past the grid, or no whole number, is refused.
    for (const char* typed : {"9", "2.5", "x"}) {
      dialog.SetDlgItemText(CChangeGridDialog::kLineField, typed);
      EXPECT_FALSE(dialog.ReadBack(false)) << typed;
    }
    dialog.SetDlgItemText(CChangeGridDialog::kLineField, "3");
    EXPECT_TRUE(dialog.ReadBack(false));
    EXPECT_EQ(dialog.Line(), 3);
    EXPECT_EQ(dialog.Operation(), CChangeGridDialog::kDelete);
  }
}

TEST_F(ObjectDialogsTest, GridLinesInsertedAndDeletedAtTheirPlaces) {
  struct Case {
    const char* what;
    int rows;
    bool insert;
    int line;
    std::vector<double> heights;
    double handleY;
  };
  const Case cases[] = {
      {"after line 1 of 3: halfway between 1 and 2", 3, true, 1, {0, 5, 10, 20}, 5},
      {"after line 2 of 3", 3, true, 2, {0, 10, 15, 20}, 15},
      {"line 1 of 4: the handles on the old line 2", 4, false, 1, {10, 20, 30}, 10},
      {"line 3 of 4: the handles on line 2", 4, false, 3, {0, 10, 30}, 10},
      {"the last line of 4", 4, false, 4, {0, 10, 20}, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.ResetDocument();
    // A line outside the grid, added before it, to show that the rebuild leaves other entities
    // alone. It accounts for one of the two 1s in the entity counts below; the other is the
    // header.
    const std::int32_t loose = Line(100);
    const std::int32_t header = Grid(c.rows);
    doc.SetEntityColor(header, kGreen);
    // The group is set on the header alone, yet it is checked on the first row of the rebuilt
    // grid.
    doc.SetEntityGroup(header, 9);
    Select({header});
    // Empties the history so that the Undo below can take back nothing but the grid change.
    ClearUndoHistory(doc);
    ASSERT_TRUE(c.insert ? InsertGridLine(doc, header, c.line) : DeleteGridLine(doc, header, c.line));
    const std::int32_t rebuilt = LastGridHeader();
    EXPECT_EQ(doc.GetEntityCount(), 1 + 1 + static_cast<std::int32_t>(c.heights.size()));
    EXPECT_EQ(RowHeights(rebuilt), c.heights);
    EXPECT_EQ(doc.GetEntityColor(rebuilt), kGreen);
    EXPECT_EQ(doc.GetEntityGroup(rebuilt + 1), 9);
    EXPECT_EQ(doc.GetEntityFlags(rebuilt) & kMarkSelected, kMarkSelected);
    ASSERT_EQ(doc.Handles().count, 2);
    EXPECT_EQ(doc.Handles().points[0].y, c.handleY);
    EXPECT_EQ(doc.GetEntityType(loose), kEntVector);
    // One step: Undo brings the old grid back.
    doc.ExecuteCommand(57643, 0x2000, 0, nullptr);
    const std::int32_t restored = LastGridHeader();
    // Stops here if Undo brought back no grid, since -1 is no index to read a point count from.
    ASSERT_GE(restored, 0);
    EXPECT_EQ(doc.GetEntityPointCount(restored), c.rows);
    EXPECT_EQ(doc.GetEntityCount(), 1 + 1 + c.rows);
  }
  // Lines out of range and what is no grid are refused, the drawing kept.
  doc.ResetDocument();
  const std::int32_t header = Grid(3);
  const std::int32_t count = doc.GetEntityCount();
  EXPECT_FALSE(InsertGridLine(doc, header, 3));
  EXPECT_FALSE(InsertGridLine(doc, header, 0));
  EXPECT_FALSE(DeleteGridLine(doc, header, 4));
  // The entity after the header is a row, not a grid header.
  EXPECT_FALSE(DeleteGridLine(doc, header + 1, 1));
  EXPECT_EQ(doc.GetEntityCount(), count);
  doc.ResetDocument();
  const std::int32_t small = Grid(2);
  // Two rows are the least a grid keeps, which agrees with the dialog's disabled Delete for two
  // rows.
  EXPECT_FALSE(DeleteGridLine(doc, small, 1));
}

}  // namespace
