// The Text page on its real window: the installed scalable faces with the
// stored one chosen (or the first), what OK gives the drawing and the
// defaults of new text, fixed colours and layers, a refused number and
// Save As Default's keys.
#include <gtest/gtest.h>

#include "optionsfixture.h"
#include "platform/draw/fonts.h"
#include "ui/options/textpage.h"

namespace {

using Page = CTextPage;

// Sets the drawing's and the application's text defaults, opens the page on them, changes its
// controls and compares both sides after OK, Apply or Save as Default. Sizes pass through the
// drawing unit on their way in and out, so the expected numbers depend on the unit each test sets.
// The installed faces are read once per test and serve as the expected content of the font list.
class TextPageTest : public optionstest::OptionsPageTest {
 protected:
  void SetUp() override {
    OptionsPageTest::SetUp();
    faces = platform::InstalledTrueTypeFamilies();
    // A skip in SetUp keeps the test body from running, so the tests may use faces[0] without
    // checking.
    if (faces.empty()) GTEST_SKIP() << "no scalable font is installed";
  }
  std::vector<std::string> faces;
};

TEST_F(TextPageTest, TheStoredFaceIsChosenAndAFaceTheListLacksShowsTheFirst) {
  struct Case {
    std::string stored;
    std::string shown;
  };
  // With a single face installed this is the first one again; the cases still hold but no longer
  // tell a match from the fallback.
  const std::string second = faces.size() > 1 ? faces[1] : faces[0];
  std::string lower = second;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold.
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // The lower-case name must find its face regardless of case and come back in the list's
  // spelling. An unknown or empty name falls to the first face.
  const Case cases[] = {{second, second}, {lower, second}, {"No Such Face 97", faces[0]}, {"", faces[0]}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    App().m_defaultFont.faceName = c.stored;
    auto page = Open<Page>();
    EXPECT_EQ(page->m_fonts, faces);
    // Stops here when nothing is selected, since a negative index would read outside faces.
    ASSERT_GE(page->GetCurSel(Page::kFont), 0);
    EXPECT_EQ(faces[static_cast<std::size_t>(page->GetCurSel(Page::kFont))], c.shown);
    page->OnOK();
    EXPECT_EQ(App().GetTextFontName(), c.shown) << "the face of the next text";
    EXPECT_EQ(Doc().GetTextFontName(), c.shown);
  }
}

TEST_F(TextPageTest, SizeAngleStyleAndAlignmentReachTheDrawingAndTheDefaults) {
  // With a unit of 2, the stored 8.0 is shown as 8 / 2 = 4, and the typed 4.5 is stored as 4.5 * 2
  // = 9.
  Doc().m_dDrawingUnit = 2.0;
  App().m_dDefTextSize = 8.0;
  auto page = Open<Page>();
  EXPECT_EQ(page->GetDlgItemText(Page::kSize), "4");
  Type(*page, Page::kSize, "4.5");
  Type(*page, Page::kAngle, "30.7");
  Pick(*page, Page::kStyle, 3);
  Pick(*page, Page::kAlign, 1);
  page->OnOK();
  EXPECT_EQ(App().m_dDefTextSize, 9.0);
  EXPECT_EQ(Doc().m_dTextSize, 9.0);
  // This field keeps the size as typed, without the unit, unlike m_dTextSize above.
  EXPECT_EQ(Doc().m_dTextDefaultSize, 4.5);
  // The fraction is dropped, not rounded: 30.7 gives 30, while the two other angle fields keep
  // 30.7.
  EXPECT_EQ(Doc().m_dTextDefaultAngle, 30.0) << "whole degrees";
  EXPECT_EQ(App().m_dDefTextAngle, 30.7);
  EXPECT_EQ(Doc().m_dTextAngle, 30.7);
  // Style entry 3 sets both the bold weight and the italic flag.
  EXPECT_EQ(App().m_defaultFont.weight, 700);
  EXPECT_EQ(App().m_defaultFont.italic, 1);
  EXPECT_EQ(App().m_nDefTextAlign, 1);
  EXPECT_EQ(Frame().m_nLastOptionsPage, App().m_nPagePos[kPageText]);
}

TEST_F(TextPageTest, FixedColoursAndLayersAreTakenOnlyWhenTheirSwitchIsOff) {
  // Both kinds start on layer 1 with their current-layer switch on, so a change in one can be told
  // from the other.
  Doc().m_kindDefaults[kDefaultsText] = KindDefaults{0x02000000, true, 1, true};
  Doc().m_kindDefaults[kDefaultsAttr] = KindDefaults{0x02000000, true, 1, true};
  auto page = Open<Page>();
  EXPECT_FALSE(page->IsDlgItemEnabled(Page::kTextLayer));
  Pick(*page, Page::kTextLayer, 7);  // shown, but the switch is on
  // The click turns the switch off, which enables the attribute layer list.
  page->ClickButton(Page::kAttrCurrentLayer);
  EXPECT_TRUE(page->IsDlgItemEnabled(Page::kAttrLayer));
  Pick(*page, Page::kAttrLayer, 9);
  page->ClickButton(Page::kShowAttribute);
  page->OnOK();
  // Entry 7 was picked in the list, but with the switch still on OK leaves the stored layer at 1.
  EXPECT_EQ(Doc().m_kindDefaults[kDefaultsText].layer, 1);
  EXPECT_FALSE(Doc().m_kindDefaults[kDefaultsAttr].useCurrentLayer);
  EXPECT_EQ(Doc().m_kindDefaults[kDefaultsAttr].layer, 9);
  EXPECT_EQ(App().m_byAttrLayer, 9) << "the defaults follow the drawing";
  EXPECT_TRUE(Doc().m_bShowAttribute);
}

TEST_F(TextPageTest, ANumberThatIsNoneIsRefusedAndNothingApplied) {
  App().m_dDefTextAngle = 0.0;
  auto page = Open<Page>();
  Type(*page, Page::kAngle, "steep");
  // OnApply is called directly so that its refusal can be seen as the return value.
  EXPECT_FALSE(page->OnApply());
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Please enter a number."});
  // The focus goes to the field with the bad text, ready for correction.
  EXPECT_EQ(page->FocusedDlgItem(), Page::kAngle);
  EXPECT_EQ(App().m_dDefTextAngle, 0.0);
}

TEST_F(TextPageTest, SaveAsDefaultWritesTheTextKeys) {
  if (!HaveCrudini()) GTEST_SKIP() << "crudini is not installed";
  Doc().m_dDrawingUnit = 1.0;
  auto page = Open<Page>();
  Type(*page, Page::kSize, "12.5");
  page->ClickButton(kSaveAsDefaultButton);
  // The file holds the size in hundredths as a whole number: 12.5 * 1.0 * 100 = 1250. The same
  // value goes under two sections.
  EXPECT_EQ(IniValue("Default Text Size", "TextSize"), "1250");
  EXPECT_EQ(IniValue("Default Font", "FaceName"), App().GetTextFontName());
  EXPECT_EQ(IniValue("Text Options", "Text Size"), "1250");
}

}  // namespace
