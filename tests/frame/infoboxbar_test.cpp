// The Info Box bar's layer list (filled for the active drawing, following
// the selection unless dropped down, moving the selection to the layer
// chosen) and Change Material's pick list, which ends on a choice, Esc or
// the loss of its list's focus.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "core/records.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "document/infocmds.h"
#include "document/undostore.h"
#include "frame/bars/infoboxbar.h"
#include "frame/bars/picklistwindow.h"
#include "frame/doccommands.h"
#include "frame/mainframe.h"
#include "platform/dialogs/dialog.h"
#include "platform/window/messages.h"
#include "support/appfixture.h"
#include "support/widgetapp.h"

namespace {

// Each test starts with three two-point lines, entities 0 to 2, in a document that is the frame's
// active drawing, with no undo steps and the layer they were drawn on kept in home.
class InfoBoxBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    frame().SetUserStoreFile(scoped.settingsDir.path() + "/user.ini");
    ASSERT_TRUE(frame().LoadFrame());
    frame().Window()->Show();
    doc.ResetDocument();
    for (int i = 0; i < 3; ++i) {
      // The buffer has the full work capacity, though AddEntity is told to use 2 points. The
      // second point differs per line, with x at 10, 11 and 12.
      std::vector<PointRecord> points(PointWorkBuffer::kCapacity);
      points[1].x = 10.0 + i;
      ASSERT_EQ(doc.AddEntity(kEntVector, points.data(), 2, "", 0), 1);
    }
    // Drawing the lines may have left undo steps; they are cleared so that the tests can count
    // from 0.
    ClearUndoHistory(doc);
    home = doc.GetEntityLayer(0);
    frame().SetActiveChildDocument(&doc);
  }
  // doc is declared after scoped and so is destroyed first, while the frame still lives. The frame
  // has to let go of the document here or it would keep a dangling pointer; the pick list is
  // closed while the drawing is still active.
  void TearDown() override {
    CloseMaterialPickList(frame());
    frame().SetActiveChildDocument(nullptr);
  }
  CMainFrame& frame() { return scoped.frame; }
  // This replaces the selection and does not add to it. The list is rebuilt last, when the flags
  // of all the new entities are set.
  void Select(std::vector<std::int32_t> entities) {
    doc.ClearSelection(CHALVDoc::kClearSelectionNoInfoBox | kMarkSelected);
    for (std::int32_t e : entities) doc.OrEntityFlags(e, kMarkSelected);
    doc.RebuildSelectionList();
  }
  // The commands waiting for the frame (taken out).
  std::vector<std::uint16_t> PostedCommands() {
    std::vector<std::uint16_t> ids;
    platform::Message m;
    // Every message taken out is gone, including those for other windows, and what was waiting
    // before counts too. The guard ends the loop after 1000 messages, should handling keep
    // producing new ones.
    for (int guard = 0; guard < 1000 && scoped.app.m_messageLoop.PeekMessage(m, platform::kPmRemove); ++guard)
      if (m.target == frame().Handle() && m.message == platform::kWmCommand)
        ids.push_back(platform::CommandIdOf(m.wParam));
    return ids;
  }
  bool LayerUsed(int layer) const { return (doc.GetLayerStatus(layer) & kLayerHasEntities) != 0; }

  testsupport::ScopedApp scoped;
  CHALVDoc doc;
  int home = 0;  // the layer the lines were drawn on
};

TEST_F(InfoBoxBarTest, MovingTheSelectionToALayerIsOneStepAndTheLayersInUseFollow) {
  EXPECT_EQ(MoveSelectionToLayer(doc, 7, CInfoBoxBar::kLayerListId), 0) << "nothing selected";
  Select({0, 2});
  // These are the nearest values outside the valid layers, 0 to kLayerCount - 1.
  for (int layer : {-1, kLayerCount})
    EXPECT_EQ(MoveSelectionToLayer(doc, layer, CInfoBoxBar::kLayerListId), 0) << layer;
  // A refused move must leave no empty step behind for the user to undo.
  EXPECT_EQ(doc.m_nUndoSteps, 0);

  // The result is the number of entities moved, here 2, yet both go into a single undo step, so
  // one Undo brings both back.
  EXPECT_EQ(MoveSelectionToLayer(doc, 7, CInfoBoxBar::kLayerListId), 2);
  EXPECT_EQ(doc.GetEntityLayer(0), 7);
  EXPECT_EQ(doc.GetEntityLayer(1), home);
  EXPECT_EQ(doc.GetEntityLayer(2), 7);
  EXPECT_TRUE(LayerUsed(7));
  EXPECT_TRUE(LayerUsed(home));
  ASSERT_EQ(doc.m_nUndoSteps, 1);
  doc.Undo();
  EXPECT_EQ(doc.GetEntityLayer(0), home);
  EXPECT_EQ(doc.GetEntityLayer(2), home);

  // Every entity leaving its layer leaves it unused.
  Select({0, 1, 2});
  EXPECT_EQ(MoveSelectionToLayer(doc, 3, CInfoBoxBar::kLayerListId), 3);
  EXPECT_FALSE(LayerUsed(home));
}

TEST_F(InfoBoxBarTest, TheLayerListFollowsTheSelectionExceptWhileItIsDroppedDown) {
  ASSERT_NE(frame().m_pInfoBoxBar, nullptr);
  CInfoBoxBar& bar = *frame().m_pInfoBoxBar;
  ASSERT_TRUE(bar.RecreateLayerCombo());
  // The pointer is fetched after the recreation, so it belongs to the new control.
  CHVComboBox* list = bar.LayerList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Count(), kLayerCount);
  // SelectLayer counts layers from 1 while the list's entries count from 0, so 8 selects entry 7.
  // The document's own layer numbers match the entries: layer 9 shows as entry 9 in the next test.
  bar.SelectLayer(8);
  EXPECT_EQ(list->GetCurSel(), 7);

  list->ShowDropDown(true);
  EXPECT_FALSE(bar.Following());
  bar.SelectLayer(3);
  EXPECT_EQ(list->GetCurSel(), 7) << "the entry under the pointer stays";
  list->ShowDropDown(false);
  EXPECT_TRUE(bar.Following());
  bar.SelectLayer(3);
  EXPECT_EQ(list->GetCurSel(), 2);

  // A choice moves the selection there.
  Select({1});
  // The argument is the document's layer number, not SelectLayer's count from 1, so entity 1 ends
  // on layer 12 itself.
  bar.OnLayerSelEndOk(12);
  EXPECT_EQ(doc.GetEntityLayer(1), 12);
  EXPECT_EQ(doc.GetEntityLayer(0), home);

  // Without a drawing the list is empty.
  frame().SetActiveChildDocument(nullptr);
  bar.FillLayerList();
  EXPECT_EQ(list->Count(), 0);
}

TEST_F(InfoBoxBarTest, TheBarsButtonsAndListFollowTheSelectionWhileItIsUp) {
  ASSERT_NE(frame().m_pInfoBoxBar, nullptr);
  CInfoBoxBar& bar = *frame().m_pInfoBoxBar;
  ASSERT_NE(bar.LayerList(), nullptr);
  scoped.app.m_startup.complete = true;
  const DrawingCommandMapHandler drawingCommands(frame());
  frame().ShowInfoBoxBar(true);
  // Buttons are found by command, not by position. A missing one is recorded as a failure, because
  // the false returned alone would satisfy the checks that expect a disabled button.
  const auto enabled = [&bar](std::uint16_t command) {
    for (int i = 0; i < bar.ButtonCount(); ++i)
      if (bar.Button(i).command == command) return !(bar.Button(i).style & kTbbsDisabled);
    ADD_FAILURE() << "no button " << command;
    return false;
  };
  // The bars menu offers it, checked while it is up.
  std::vector<platform::MenuItem> items;
  ASSERT_TRUE(frame().BuildBarsMenu(items));
  const auto item = std::find_if(items.begin(), items.end(), [](const auto& i) { return i.id == kCmdInfoBox; });
  ASSERT_NE(item, items.end());
  EXPECT_EQ(item->text, "Info Box");
  EXPECT_TRUE(item->checked);
  // The program's own bars come first, under their names (the string table
  // holds another message under the coordinate bar's number).
  std::vector<std::string> names;
  // The size test keeps a short menu from being read past its end; the comparison below then fails
  // with the names that were found.
  for (std::size_t i = 0; i < 7 && i < items.size(); ++i) names.push_back(items[i].text);
  EXPECT_EQ(names, (std::vector<std::string>{"Toolbar", "Coordinate Bar", "Status Bar", "Main Toolbox",
                                              "View Toolbox", "Snap Toolbox", "Color Toolbox"}));

  // Layer and selection are both changed before the update, since UpdateBarButtons is the call
  // expected to bring the buttons and the list up to date.
  doc.SetEntityLayer(1, 9);
  Select({1});
  frame().UpdateBarButtons();
  EXPECT_TRUE(enabled(kCmdExpand));
  EXPECT_FALSE(enabled(kCmdTextOptions)) << "no text selected";
  EXPECT_EQ(bar.LayerList()->Count(), kLayerCount);
  EXPECT_EQ(bar.LayerList()->GetCurSel(), 9);
  EXPECT_TRUE(bar.LayerList()->IsEnabled());

  doc.ClearSelection(CHALVDoc::kClearSelectionNoInfoBox | kMarkSelected);
  doc.RebuildSelectionList();
  frame().UpdateBarButtons();
  EXPECT_FALSE(enabled(kCmdExpand));
  EXPECT_FALSE(bar.LayerList()->IsEnabled());
}

TEST(InfoBoxBarFont, TheListsFontGrowsWithTheButtonsAndHasAFloor) {
  // The heights fit six tenths of the image size, rounded, with 12 as the least: 48 gives 28.8 and
  // so 29, while 15 would give 9 and is raised to 12.
  const std::pair<int, int> cases[] = {{0, -12}, {15, -12}, {20, -12}, {24, -14}, {32, -19}, {48, -29}};
  for (const auto& [image, height] : cases) EXPECT_EQ(CInfoBoxBar::LayerFontHeight(image), height) << image;
}

TEST_F(InfoBoxBarTest, ThePickListEndsOnAChoiceEscOrTheLossOfItsFocus) {
  Select({0});
  ASSERT_TRUE(OpenMaterialPickList(frame()));
  CPickListWindow* pick = MaterialPickList(frame());
  ASSERT_NE(pick, nullptr);
  ASSERT_GT(pick->ItemCount(), 0);
  EXPECT_TRUE(OpenMaterialPickList(frame())) << "a second call keeps the one open";
  EXPECT_EQ(MaterialPickList(frame()), pick);
  // Commands left over from opening the list are thrown away, so the checks below see just their
  // own.
  PostedCommands();

  constexpr int kList = 3095;
  const auto send = [&](int id, std::uint16_t code) {
    pick->Loop()->SendMessage(pick->Handle(), platform::kWmCommand,
                              platform::MakeCommandWParam(static_cast<std::uint16_t>(id), code), 0);
  };
  // Ending the list only posts the close command. PostedCommands takes it out before the frame
  // acts on it, so the window and pick stay valid for the next steps until the explicit close at
  // the end.
  send(kList, platform::kLbnKillFocus);
  EXPECT_EQ(PostedCommands(), std::vector<std::uint16_t>{kCmdCloseChangeMaterial});
  send(platform::kIdCancelButton, 0);
  EXPECT_EQ(PostedCommands(), std::vector<std::uint16_t>{kCmdCloseChangeMaterial});
  // Enter alone does not end it.
  send(platform::kIdOkButton, 0);
  EXPECT_TRUE(PostedCommands().empty());

  // A choice gives the selection its material and ends it.
  const int last = pick->ItemCount() - 1;
  const std::string chosen = pick->ListViewItemText(kList, last);
  // The row is set first and the notification sent by hand after it, because the handler has to
  // find the new choice in place.
  pick->SetCurSel(kList, last);
  send(kList, platform::kLbnSelChange);
  EXPECT_EQ(PostedCommands(), std::vector<std::uint16_t>{kCmdCloseChangeMaterial});
  char name[64] = {};
  doc.GetMaterialName(doc.GetEntityMaterial(0), name);
  // The row's text may hold more than the name, so the material's name is looked for inside it.
  EXPECT_NE(chosen.find(name), std::string::npos) << chosen;

  CloseMaterialPickList(frame());
  EXPECT_EQ(MaterialPickList(frame()), nullptr);
}

}  // namespace
