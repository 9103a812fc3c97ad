// The Dimension page on its real window: the kind list, the controls each
// kind uses, the arrowhead codes, a value left alone kept exactly, OK,
// Save, Reset and Paste, and the keys Save writes as another reader reads
// them.
#include <gtest/gtest.h>

#include <cstdio>

#include "optionsfixture.h"
#include "app/commandroads.h"
#include "commands/create/cmdsave.h"
#include "document/completionbuilders.h"
#include "ui/dialogs/command/registration.h"
#include "ui/options/dimensionpage.h"

namespace {

using Page = CDimensionPage;

// Drives the page through its kind list and compares the controls, the application's dimension
// style, the drawing's copies and the saved keys. A test sets the style first, opens the page,
// shows a kind, changes controls and then applies, saves, resets or pastes. The order matters,
// because showing a kind refills the controls from the stored style. SetUp fixes two decimals and
// a unit of 1, so that shown texts equal stored values unless a test picks another unit.
class DimensionPageTest : public optionstest::OptionsPageTest {
 protected:
  void SetUp() override {
    OptionsPageTest::SetUp();
    App().m_nCoordPrec = 2;
    Doc().m_dDrawingUnit = 1.0;
  }
  // The page with every kind listed, whichever kinds' commands the
  // program builds today.
  std::unique_ptr<Page> OpenAll() {
    auto page = std::make_unique<Page>(Loop(), Frame());
    // The filter has to be replaced before the page is shown, so that the list is built with it.
    page->kindBlocked = [](std::uint16_t) { return false; };
    page->ShowModeless(false);
    return page;
  }
  // Selects a kind by its row in the current list rather than by its enum value, since the two
  // differ once kinds are left out. A kind that is not listed fails the test, but the assertion
  // returns only from this helper and the caller goes on.
  void ShowKind(Page& page, Page::Kind kind) {
    const auto& kinds = page.ListedKinds();
    const auto at = std::find(kinds.begin(), kinds.end(), kind);
    ASSERT_NE(at, kinds.end());
    Pick(page, Page::kKindList, static_cast<int>(at - kinds.begin()));
  }
  // The keys of the "Dimension" section.
  std::vector<std::string> DimensionKeys() const {
    // Asks crudini for the key names, one per line. Errors are discarded, so a section that does
    // not exist gives an empty list, as does a pipe that cannot be opened. Sorting makes the
    // result independent of the order in the file, so expected lists must be in sorted order too.
    std::vector<std::string> keys;
    const std::string command = "crudini --get '" + scoped.SettingsFile() + "' Dimension 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return keys;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
      std::string key = line;
      while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) key.pop_back();
      keys.push_back(key);
    }
    pclose(pipe);
    std::sort(keys.begin(), keys.end());
    return keys;
  }
};

TEST_F(DimensionPageTest, TheKindListAndTheArrowheadCodes) {
  auto page = OpenAll();
  ASSERT_EQ(page->ListedKinds().size(), static_cast<std::size_t>(Page::kKindCount));
  EXPECT_EQ(page->ListedKinds()[7], Page::kBaseline);
  EXPECT_EQ(page->ListedKinds()[11], Page::kDistance);
  // Pairs of stored code and list row. Codes 0 and 6 share row 11, and row 11 gives back 6, so
  // code 0 does not survive a round trip. Codes outside the known range, such as 13 and -3, select
  // no row.
  const std::pair<int, int> codes[] = {{0, 11}, {6, 11}, {1, 0}, {4, 2}, {12, 7}, {13, -1}, {-3, -1}};
  for (const auto& [code, entry] : codes) EXPECT_EQ(Page::ArrowEntryOf(code), entry) << code;
  EXPECT_EQ(Page::ArrowCodeOf(11), 6);
  EXPECT_EQ(Page::ArrowCodeOf(-1), -1);
}

// The kinds whose command the program cannot run are left out; the others
// keep their order, and the entry shown indexes the shorter list.
TEST_F(DimensionPageTest, BlockedKindsAreLeftOutOfTheList) {
  // The registrations come first because the expected list is worked out from the commands that
  // have a road at that moment.
  RegisterCommandOptionDialogs();
  RegisterCreationBuilders();
  RegisterDimensionCompletion();
  {
    auto page = Open<Page>();
    std::vector<Page::Kind> expected;
    for (int k = 0; k < Page::kKindCount; ++k)
      if (HasCommandRoad(Page::kKinds[static_cast<std::size_t>(k)].command))
        expected.push_back(static_cast<Page::Kind>(k));
    EXPECT_EQ(page->ListedKinds(), expected);
  }
  auto page = std::make_unique<Page>(Loop(), Frame());
  // Blocking these two commands removes two kinds, which brings Angle to row 0 and Chamfer to row
  // 1. Picking row 1 must then show Chamfer, whatever its enum value is.
  page->kindBlocked = [](std::uint16_t command) { return command == 10434 || command == 10120; };
  page->ShowModeless(false);
  ASSERT_EQ(page->ListedKinds().size(), static_cast<std::size_t>(Page::kKindCount - 2));
  EXPECT_EQ(page->ListedKinds()[0], Page::kAngle);
  EXPECT_EQ(page->ListedKinds()[1], Page::kChamfer);
  Pick(*page, Page::kKindList, 1);
  EXPECT_EQ(page->ShownKind(), Page::kChamfer);
}

TEST_F(DimensionPageTest, EachKindUsesItsControlsAndAChangeNotAppliedIsLostWithTheKind) {
  App().m_dimStyle.m_text[0].m_nFormat = 1;
  auto page = OpenAll();
  ShowKind(*page, Page::kLinear);
  EXPECT_TRUE(page->IsDlgItemEnabled(Page::kPositionXY));
  EXPECT_EQ(page->GetCurSel(Page::kFormatList), 1);
  // Picked but never applied: going to Balloon and back must show format 1 again, not 3.
  Pick(*page, Page::kFormatList, 3);
  ShowKind(*page, Page::kBalloon);
  for (int id : {Page::kFormatList, Page::kPrecisionList, Page::kLocationList, Page::kOrientationList,
                 Page::kTextSize, Page::kSameSize, Page::kPositionAuto})
    EXPECT_FALSE(page->IsDlgItemEnabled(id)) << id;
  EXPECT_TRUE(page->IsDlgItemEnabled(Page::kArrowList));
  ShowKind(*page, Page::kLinear);
  EXPECT_EQ(page->GetCurSel(Page::kFormatList), 1) << "refilled from the settings";
  ShowKind(*page, Page::kBaseline);
  EXPECT_TRUE(page->IsDlgItemEnabled(Page::kLineOffset)) << "only Baseline has the offset";
  ShowKind(*page, Page::kCoordinate);
  EXPECT_FALSE(page->IsDlgItemEnabled(Page::kArrowList));
  EXPECT_FALSE(page->IsDlgItemEnabled(Page::kLocationList));
  EXPECT_TRUE(page->IsDlgItemEnabled(Page::kFixedLength));
}

TEST_F(DimensionPageTest, SameSizeAsTextShowsTheTextSizeInDrawingUnits) {
  // A stored size of 0 means "same as text". The field then shows the default text size in drawing
  // units, 10 / 2 = 5.00, and OK must keep the 0 rather than store the size shown.
  App().m_dimStyle.m_dDimTextSize = 0.0;
  App().m_dDefTextSize = 10.0;
  Doc().m_dDrawingUnit = 2.0;
  auto page = OpenAll();
  EXPECT_TRUE(page->IsDlgButtonChecked(Page::kSameSize));
  EXPECT_EQ(page->GetDlgItemText(Page::kTextSize), "5.00");
  EXPECT_FALSE(page->IsDlgItemEnabled(Page::kTextSize));
  page->OnOK();
  EXPECT_EQ(App().m_dimStyle.m_dDimTextSize, 0.0);
}

TEST_F(DimensionPageTest, OkKeepsValuesLeftAloneAndStoresTheArrowheadCode) {
  App().m_dimStyle.m_dDimArrowSize = 0.3937;
  App().m_dimStyle.m_nDimArrowType = 0;
  auto page = OpenAll();
  ShowKind(*page, Page::kLinear);
  EXPECT_EQ(page->GetDlgItemText(Page::kArrowSize), "0.39");
  EXPECT_EQ(page->GetCurSel(Page::kArrowList), 11) << "code 0 shows the plain line";
  // OK rewrites the arrowhead even when it was not touched: code 0 was shown as row 11, which is
  // stored as 6. The arrow size, in contrast, keeps all its digits.
  page->OnOK();
  EXPECT_EQ(App().m_dimStyle.m_dDimArrowSize, 0.3937) << "the shown text is not read back";
  EXPECT_EQ(App().m_dimStyle.m_nDimArrowType, 6);
  EXPECT_EQ(Doc().m_nDimArrowheadType, 6);
  // With no row selected, the code stored is -1.
  page->SetCurSel(Page::kArrowList, -1);
  page->OnOK();
  EXPECT_EQ(App().m_dimStyle.m_nDimArrowType, -1);
  EXPECT_EQ(Frame().m_nLastOptionsPage, App().m_nPagePos[kPageDimension]);
}

TEST_F(DimensionPageTest, TheOffsetRefusesMoreThanFifty) {
  App().m_dimStyle.m_dDimLineOffset = 2.0;
  auto page = OpenAll();
  ShowKind(*page, Page::kBaseline);
  Type(*page, Page::kLineOffset, "50.5");
  // A refused value stops the whole apply: one message appears, the stored 2.0 stays and the field
  // shows it again.
  EXPECT_FALSE(page->OnApply());
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(App().m_dimStyle.m_dDimLineOffset, 2.0);
  EXPECT_EQ(page->GetDlgItemText(Page::kLineOffset), "2.00");
}

TEST_F(DimensionPageTest, PrecisionsAreStoredAsTheirKindKeepsThem) {
  auto page = OpenAll();
  ShowKind(*page, Page::kAngle);
  Pick(*page, Page::kPrecisionList, 3);
  page->OnOK();
  EXPECT_EQ(App().m_dimStyle.m_text[1].m_nPrecision, 3) << "the angle's entry itself";
  EXPECT_EQ(Doc().m_nAngDimPrecision, 3);
  ShowKind(*page, Page::kLinear);
  // The list for lengths is offset by seven from the stored precision, so row 10 is stored as 10 -
  // 7 = 3, while row 3 of the angle list is stored as 3.
  Pick(*page, Page::kPrecisionList, 10);
  page->OnOK();
  EXPECT_EQ(App().m_dimStyle.m_text[0].m_nPrecision, 3) << "a length's entry less seven";
  EXPECT_EQ(Doc().m_nDimPrecision, 3);
}

TEST_F(DimensionPageTest, PasteWithAngleShownCopiesLocationAndOrientationOnly) {
  auto& text = App().m_dimStyle.m_text;
  // All slots start equal, with the checked values at 0, so a 1 found later must have come from
  // Paste.
  for (auto& t : text) t = DimTextSettings{0, 0, 0, 3};
  auto page = OpenAll();
  ShowKind(*page, Page::kAngle);
  Pick(*page, Page::kFormatList, 2);
  Pick(*page, Page::kLocationList, 1);
  Pick(*page, Page::kOrientationList, 1);
  // Paste takes the picks straight from the controls, with no OK before it. The linear slot must
  // stay as it was.
  page->ClickButton(Page::kPaste);
  // Slots: 0 linear, 1 angle, 2 progressive, 3 arc, 6 radius progressive.
  for (int slot : {0, 2, 3}) EXPECT_EQ(text[static_cast<std::size_t>(slot)].m_nFormat, 0) << slot;
  EXPECT_EQ(text[3].m_nLocation, 1);
  EXPECT_EQ(text[2].m_nLocation, 1);
  EXPECT_EQ(text[0].m_nLocation, 0);
  for (int slot : {3, 2, 6}) EXPECT_EQ(text[static_cast<std::size_t>(slot)].m_nOrientation, 1) << slot;
  EXPECT_EQ(text[0].m_nOrientation, 0);
}

TEST_F(DimensionPageTest, ResetReadsTheSectionBackAndEnablesTheExtensionField) {
  auto page = OpenAll();
  // Chamfer is chosen because it normally disables the extension field, so the change made by
  // Reset can be seen.
  ShowKind(*page, Page::kChamfer);
  EXPECT_FALSE(page->IsDlgItemEnabled(Page::kExtGap));
  page->ClickButton(Page::kReset);
  EXPECT_TRUE(page->IsDlgItemEnabled(Page::kExtGap)) << "the reset enables it even for Chamfer";
  EXPECT_TRUE(page->IsDlgButtonChecked(Page::kSameSize));
  EXPECT_EQ(page->GetDlgItemText(Page::kExtGap), "1.00");
}

TEST_F(DimensionPageTest, SaveWithBalloonShownWritesOnlyTheSharedKeys) {
  if (!HaveCrudini()) GTEST_SKIP() << "crudini is not installed";
  auto page = OpenAll();
  ShowKind(*page, Page::kBalloon);
  page->ClickButton(Page::kSave);
  // This exact comparison has to come before the save with Linear shown, which adds further keys
  // to the section.
  EXPECT_EQ(DimensionKeys(), (std::vector<std::string>{"DimArrowSize", "DimArrowType", "DimExtType"}));
  ShowKind(*page, Page::kLinear);
  Pick(*page, Page::kPrecisionList, 10);
  page->ClickButton(Page::kSave);
  // The file holds the stored precision, 10 - 7 = 3, and not the row picked.
  EXPECT_EQ(IniValue("Dimension", "DimTextPrecision"), "3");
  EXPECT_EQ(IniValue("Dimension", "DimArrowSize"), "1.000000");
}

}  // namespace
