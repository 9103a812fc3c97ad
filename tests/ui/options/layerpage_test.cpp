// The Layer page on its real window: the rows and names of the drawing's
// layers, a rename, Visible and Editable for one and several layers, the
// current layer kept shown, the layer commands that change entities as one
// undo step each, Save Layer's copy and OK.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "document/compounddoc.h"
#include "document/undostore.h"
#include "optionsfixture.h"
#include "support/tempdir.h"
#include "ui/options/layerpage.h"

namespace {

using Page = CLayerPage;

// Every test starts from the same drawing: entity 0 is a line on layer 0, entities 1 and 2 are
// lines on layer 3. The expected counts further down, such as {1, 2, 0} for layers 0, 3 and 5,
// come from these three calls, so another line added here changes them. The drawing is filled
// before a test opens the page, because the page takes its rows and first selection from it.
class LayerPageTest : public optionstest::OptionsPageTest {
 protected:
  void SetUp() override {
    OptionsPageTest::SetUp();
    AddLine(0, 0, 10, 0, 0);
    AddLine(0, 5, 10, 5, 3);
    AddLine(0, 6, 10, 6, 3);
    Doc().SetLayerName(3, "Ściany");
    Doc().m_nLayer = 0;
    // The two bits are or-ed into the status the layer already has, so its other bits survive,
    // among them the one that says the layer has entities. A test that needs a hidden layer clears
    // the bits itself afterwards.
    for (int layer = 0; layer < 8; ++layer)
      Doc().SetLayerStatus(layer, Doc().GetLayerStatus(layer) | kLayerVisible | kLayerEditable);
  }
  // Walks the whole entity table and adds each comparison as 0 or 1. It looks at the layer number
  // alone, so it also counts entities on hidden layers.
  int LinesOn(int layer) {
    int count = 0;
    for (std::int32_t i = 0; i < Doc().GetEntityCount(); ++i) count += Doc().GetEntityLayer(i) == layer;
    return count;
  }
  bool Visible(int layer) { return (Doc().GetLayerStatus(layer) & kLayerVisible) != 0; }
  bool Editable(int layer) { return (Doc().GetLayerStatus(layer) & kLayerEditable) != 0; }
};

TEST_F(LayerPageTest, RowsShowTheMarkNumberAndNameAndTheCurrentLayerIsSelected) {
  // A slot whose name fills it and holds a broken sequence.
  Doc().SetLayerName(7, std::string("abcdefghijklmnopqrs\xC5"));
  // Set before the page opens, because the selection checked below is the one the page makes for
  // itself from the current layer.
  Doc().m_nLayer = 3;
  auto page = Open<Page>();
  EXPECT_EQ(LayerRowText(Doc(), 3), "*  3  Ściany");
  EXPECT_EQ(LayerRowText(Doc(), 5), "   5  ");
  EXPECT_LE(Doc().GetLayerName(7).size(), kLayerNameMax) << "never past the slot";
  EXPECT_EQ(page->SelectedLayers(), std::vector<int>{3});
  EXPECT_EQ(page->GetDlgItemText(Page::kName), "Ściany");
  EXPECT_EQ(page->GetDlgButtonState(Page::kVisible), platform::kButtonChecked);
  // The 19 letters are followed by 0xC5, the first byte of a two-byte UTF-8 character whose second
  // byte is absent. The edit field must show U+FFFD in its place, which is the three bytes EF BF
  // BD, while the stored name keeps its single byte.
  SelectRows(*page, Page::kList, {7});
  const std::string shown = page->GetDlgItemText(Page::kName);
  EXPECT_EQ(shown.substr(0, 19), "abcdefghijklmnopqrs");
  EXPECT_EQ(shown.substr(19), "\xEF\xBF\xBD") << "the broken byte is replaced";
  EXPECT_EQ(Doc().GetLayerName(7), std::string("abcdefghijklmnopqrs\xC5")) << "showing it changes nothing";
}

TEST_F(LayerPageTest, ARenameKeepsNineteenBytesAndNeverCutsACharacter) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  // The limit counts bytes, not characters. The 23 letters of the second name are cut to 19. In
  // the third, each Ś takes two bytes: nine make 18 and a tenth would make 20, so the result is 18
  // bytes long and not 19 with half a character at its end.
  const Case cases[] = {
      {"Ściany", "Ściany"},
      {"abcdefghijklmnopqrstuvw", "abcdefghijklmnopqrs"},
      {"ŚŚŚŚŚŚŚŚŚŚ", "ŚŚŚŚŚŚŚŚŚ"},  // 20 bytes: the tenth would pass 19
      {"", ""},
  };
  auto page = Open<Page>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The same layer is renamed in each round, so every case also replaces the name the one before
    // it left. The empty name at the end therefore really clears something.
    SelectRows(*page, Page::kList, {4});
    // Cleared in each round. Otherwise the mark from the first rename would satisfy the check for
    // the later ones.
    Doc().SetModifiedFlag(false);
    Type(*page, Page::kName, c.typed);
    EXPECT_EQ(Doc().GetLayerName(4), c.stored);
    EXPECT_TRUE(Doc().IsModified());
  }
}

TEST_F(LayerPageTest, VisibleAndEditableActAtOnceAndKeepTheCurrentLayerShown) {
  auto page = Open<Page>();
  SelectRows(*page, Page::kList, {3});
  // Both bits are on after SetUp, so this click clears Visible. The two boxes pull each other in
  // one direction each: Visible off takes Editable with it, and Editable on brings Visible back.
  page->ClickButton(Page::kVisible);
  EXPECT_FALSE(Visible(3));
  EXPECT_FALSE(Editable(3)) << "a hidden layer cannot be edited";
  EXPECT_EQ(page->GetDlgButtonState(Page::kEditable), platform::kButtonUnchecked);
  // Editable on again shows the layer too.
  page->ClickButton(Page::kEditable);
  EXPECT_TRUE(Visible(3));
  EXPECT_TRUE(Editable(3));
  // The current layer stays visible and editable, with a warning each
  // (with two rows the boxes start in their third state: the first click
  // checks Visible and with it Editable, the second clears Visible).
  SelectRows(*page, Page::kList, {0, 3});
  // The selection mixes the current layer 0 with layer 3, so the page has to refuse the change for
  // one of the chosen layers. Clearing Visible gives the first warning, and the click on Editable
  // after the loop gives the second.
  for (int click = 0; click < 2; ++click) page->ClickButton(Page::kVisible);
  page->ClickButton(Page::kEditable);
  EXPECT_TRUE(Visible(0));
  EXPECT_TRUE(Editable(0));
  // Asserted and not just expected, because the lines below index the first two boxes.
  ASSERT_EQ(boxes.boxes.size(), 2u) << ::testing::PrintToString(Boxes());
  EXPECT_EQ(boxes.boxes[0].text, "Warning - Current layer should always visible!");
  EXPECT_EQ(boxes.boxes[0].caption, "Layer Visibility Check");
  EXPECT_EQ(boxes.boxes[1].text, "Warning - Current layer should always editable!");
  EXPECT_EQ(boxes.boxes[0].modalFlagWhileShown, 1);
  EXPECT_EQ(page->GetDlgButtonState(Page::kVisible), platform::kButtonChecked);
}

TEST_F(LayerPageTest, SeveralLayersOfDifferentStatusShowTheThirdStateUntilClicked) {
  // Layer 4 loses both bits while layer 3 keeps them, so neither box has one answer for the two
  // layers and both must show the third state.
  Doc().SetLayerStatus(4, Doc().GetLayerStatus(4) & ~(kLayerVisible | kLayerEditable));
  auto page = Open<Page>();
  SelectRows(*page, Page::kList, {3, 4});
  EXPECT_EQ(page->GetDlgButtonState(Page::kVisible), platform::kButtonMixed);
  EXPECT_EQ(page->GetDlgButtonState(Page::kEditable), platform::kButtonMixed);
  EXPECT_TRUE(page->GetDlgItemText(Page::kName).empty());
  EXPECT_FALSE(page->IsDlgItemEnabled(Page::kName)) << "a name belongs to one layer";
  page->ClickButton(Page::kVisible);
  EXPECT_NE(page->GetDlgButtonState(Page::kVisible), platform::kButtonMixed) << "a click never gives the third state";
  // The test does not fix which way the first click goes. It reads the state the box took and asks
  // that both layers agree with it.
  const bool on = page->GetDlgButtonState(Page::kVisible) == platform::kButtonChecked;
  EXPECT_EQ(Visible(3), on);
  EXPECT_EQ(Visible(4), on);
}

TEST_F(LayerPageTest, DeleteMoveAndSeparateAreOneUndoStepEach) {
  struct Case {
    const char* what;
    int button;
    std::vector<int> linesAfter;  // on layers 0, 3 and 5
  };
  // The counts are for layers 0, 3 and 5 in that order. Deleting layer 3 drops its two lines,
  // giving {1, 0, 0}; moving them to layer 5 gives {1, 0, 2}. Layer 0 keeps its one line in both.
  const Case cases[] = {
      {"delete layer 3", Page::kDeleteLayer, {1, 0, 0}},
      {"move layer 3 to 5", Page::kMoveLayer, {1, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = Open<Page>();
    // Answers the question for the target layer, so no prompt has to be worked by hand. It is set
    // before the click because the move asks during the click.
    page->m_askTargetLayer = [] { return std::optional<int>(5); };
    SelectRows(*page, Page::kList, {3});
    ASSERT_TRUE(page->ClickButton(c.button));
    EXPECT_EQ((std::vector<int>{LinesOn(0), LinesOn(3), LinesOn(5)}), c.linesAfter);
    // One undo must bring back both lines together. It also restores the start state on which the
    // next case relies.
    ASSERT_EQ(Undo(Doc()), 1);
    EXPECT_EQ((std::vector<int>{LinesOn(0), LinesOn(3), LinesOn(5)}), (std::vector<int>{1, 2, 0})) << "undone";
  }
  // Separate puts each colour on a layer of its own: the nearest entries
  // of the drawing's colour table tell the colours apart.
  std::array<std::uint8_t, 256 * 3> table{};
  // Entry i becomes the grey (i, i, i), three bytes to an entry, so entry 0 is black. Replacing
  // entry 1 with pure red then gives the two colours used below an exact match each.
  for (int i = 0; i < 256; ++i) table[i * 3] = table[i * 3 + 1] = table[i * 3 + 2] = static_cast<std::uint8_t>(i);
  table[3] = 255, table[4] = 0, table[5] = 0;  // entry 1 red
  Doc().SetFixedPalette(false);
  Doc().BuildPalette(table.data(), 255);
  // The low byte is red, so entities 0 and 2 are black and entity 1 is red. Black is met first and
  // gets layer 1, red gets layer 2, and entity 2 joins the first: {1, 2, 1}.
  Doc().SetEntityColor(0, 0x02000000);
  Doc().SetEntityColor(1, 0x020000FF);
  Doc().SetEntityColor(2, 0x02000000);
  auto page = Open<Page>();
  ASSERT_TRUE(page->ClickButton(Page::kSeparate));
  EXPECT_EQ((std::vector<int>{Doc().GetEntityLayer(0), Doc().GetEntityLayer(1), Doc().GetEntityLayer(2)}),
            (std::vector<int>{1, 2, 1}))
      << "layers from 1 on, in the order of each colour's first entity";
  ASSERT_EQ(Undo(Doc()), 1);
  EXPECT_EQ(LinesOn(3), 2);
  EXPECT_EQ(LinesOn(0), 1);
}

TEST_F(LayerPageTest, AMoveThatIsCancelledOrOutOfRangeChangesNothing) {
  // The empty optional stands for a cancelled question, and 256 for a layer number the page must
  // refuse. The undo check comes after both rounds, so a step opened by either one would show
  // there.
  for (const std::optional<int> answer : {std::optional<int>(), std::optional<int>(256)}) {
    auto page = Open<Page>();
    page->m_askTargetLayer = [answer] { return answer; };
    SelectRows(*page, Page::kList, {3});
    page->ClickButton(Page::kMoveLayer);
    EXPECT_EQ(LinesOn(3), 2);
  }
  EXPECT_EQ(Undo(Doc()), 0) << "no step was opened";
}

TEST_F(LayerPageTest, SaveLayerWritesOnlyTheChosenLayersAndTheDrawingKeepsItsNameAndState) {
  testsupport::TempDir dir;
  const std::string target = dir.File("walls.hv");
  Doc().SetPathName(dir.File("house.hv"));
  // Saving a whole drawing would normally take its new path and clear this flag. With the flag set
  // beforehand, the checks below can tell that writing a copy did neither.
  Doc().SetModifiedFlag(true);
  App().m_fileDialogPresenter = [&](const platform::FileDialogRequest&) {
    platform::FileDialogResult r;
    r.confirmed = true;
    r.paths = {target};
    return r;
  };
  auto page = Open<Page>();
  SelectRows(*page, Page::kList, {3});
  page->ClickButton(Page::kSaveLayer);
  ASSERT_TRUE(std::filesystem::exists(target));
  EXPECT_EQ(Doc().GetPathName(), dir.File("house.hv"));
  EXPECT_TRUE(Doc().IsModified());
  // Save Layer flags the chosen layers in their status. A mark left behind would be found by a
  // later save, so it has to be gone when the click returns.
  EXPECT_EQ(Doc().GetLayerStatus(3) & kLayerSaveMark, 0) << "the marks are used once";
  CHALVDoc saved;
  // The copy is read into a fresh document, so the counts come from the file and not from the
  // drawing in memory. Two entities on layer 3 mean that the line on layer 0 stayed out.
  ASSERT_EQ(CompoundDocument(saved).OpenDocument(target), 1);
  ASSERT_EQ(saved.GetEntityCount(), 2);
  for (std::int32_t i = 0; i < saved.GetEntityCount(); ++i) EXPECT_EQ(saved.GetEntityLayer(i), 3);
  // The copy is a compound file another reader opens as well.
  const std::string check = "python3 -c \"import olefile,sys; sys.exit(0 if olefile.isOleFile('" + target +
                            "') else 1)\" 2>/dev/null";
  // The second opinion needs Python with the olefile module. Where that import fails, this check
  // is passed over and the test still counts, since the file was already read back above.
  if (std::system("python3 -c 'import olefile' 2>/dev/null") == 0) {
    EXPECT_EQ(std::system(check.c_str()), 0);
  }
}

TEST_F(LayerPageTest, MakeCurrentAndMultilayerEditing) {
  // Layer 5 starts hidden and locked, so making it current has to switch both bits on. That keeps
  // the rule that the current layer is visible and editable.
  Doc().SetLayerStatus(5, Doc().GetLayerStatus(5) & ~(kLayerVisible | kLayerEditable));
  auto page = Open<Page>();
  SelectRows(*page, Page::kList, {5});
  page->ClickButton(Page::kMakeCurrent);
  EXPECT_EQ(Doc().m_nLayer, 5);
  EXPECT_TRUE(Visible(5));
  EXPECT_TRUE(Editable(5));
  // Two rows: Make Current needs one.
  SelectRows(*page, Page::kList, {3, 4});
  page->ClickButton(Page::kMakeCurrent);
  EXPECT_EQ(Doc().m_nLayer, 5);
  page->ClickButton(Page::kMultilayer);
  // Compares the drawing's flag with the box after the click, whichever state it started in.
  EXPECT_EQ(Doc().m_bMultipleLayer, page->IsDlgButtonChecked(Page::kMultilayer));
}

}  // namespace
