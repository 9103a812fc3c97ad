// The Grid page on its real window: sizes shown in drawing units and
// stored in the drawing's own, the lists of a 2-D and a 3-D drawing, a
// refused size, values that came in unfit, single precision, and Save As
// Default's keys as another reader reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "optionsfixture.h"
#include "ui/options/gridpage.h"

namespace {

using Page = CGridPage;

// Checks the way of a grid size from the drawing to the page and back: it is divided by the
// drawing unit for display, and a typed size is multiplied by it when stored. A test sets the
// document's fields first, opens the page, edits through Type, Pick or Leave, and applies. What
// was not edited must come back as it was, apart from the rounding to single precision, so several
// tests apply with untouched fields. Refused entries are seen through the messages in boxes.
class GridPageTest : public optionstest::OptionsPageTest {};

TEST_F(GridPageTest, SizesAreShownInDrawingUnitsAndTypedOnesStoredInTheDrawing) {
  struct Case {
    const char* what;
    double unit;
    bool flat;
    double snap;  // in the drawing, internal units
    const char* shownSnap;
    const char* typedDisplay;
    double storedDisplay;
  };
  // In the second case 203.2 / 25.4 shows as 8.00, and the typed 1.5 is stored as 1.5 * 25.4 =
  // 38.1.
  const Case cases[] = {
      {"inches, 3-D", 1.0, false, 8.0, "8.00", "20", 20.0},
      {"millimetres, 2-D", 25.4, true, 203.2, "8.00", "1.5", 38.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Doc().m_dDrawingUnit = c.unit;
    Doc().m_n2DDrawing = c.flat ? 1 : 0;
    Doc().m_dSnapGridSpacing = c.snap;
    Doc().m_dDisplayGridSize = 40.0 * c.unit;
    Doc().m_bShowGrid = true;
    Doc().m_nGridType = 1;
    Doc().m_nDisplayGridType2 = 0;
    auto page = Open<Page>();
    EXPECT_EQ(page->GetDlgItemText(Page::kSnapSize), c.shownSnap);
    EXPECT_EQ(page->IsDlgItemEnabled(Page::kPlaneList), !c.flat);
    EXPECT_EQ(page->IsDlgItemEnabled(Page::kTypeList), c.flat);
    EXPECT_TRUE(page->IsDlgButtonChecked(Page::kDisplayGrid));
    Type(*page, Page::kDisplaySize, c.typedDisplay);
    Type(*page, Page::kExtent, "30");
    // The 2-D list stores its row as it is, so row 2 gives 2. The plane list stores the row plus
    // one, so row 2 gives 3. The field of the disabled list keeps its starting value.
    if (c.flat) Pick(*page, Page::kTypeList, 2);
    else Pick(*page, Page::kPlaneList, 2);
    page->OnOK();
    EXPECT_NEAR(Doc().m_dDisplayGridSize, c.storedDisplay, 1e-5);
    EXPECT_EQ(Doc().m_nDisplayGridExtent, 30);
    // The tolerance leaves room for single precision: near 203.2 neighbouring floats lie about
    // 1.5e-5 apart, so rounding moves the value by less than 1e-5.
    EXPECT_NEAR(Doc().m_dSnapGridSpacing, c.snap, 1e-5) << "an untouched size keeps its value";
    EXPECT_EQ(Doc().m_nDisplayGridType2, c.flat ? 2 : 0);
    EXPECT_EQ(Doc().m_nGridType, c.flat ? 1 : 3);
    EXPECT_EQ(Frame().m_nLastOptionsPage, App().m_nPagePos[kPageGrid]) << "the sheet opens here next";
  }
}

TEST_F(GridPageTest, TheSizesAreHeldInSinglePrecisionEvenUntouched) {
  Doc().m_dDrawingUnit = 1.0;
  Doc().m_dSnapGridSpacing = 0.1;
  auto page = Open<Page>();
  page->OnOK();
  // The comparison is exact on purpose: 0.1f widened to double differs from 0.1, so this holds
  // only if OK stored the rounded value.
  EXPECT_EQ(Doc().m_dSnapGridSpacing, static_cast<double>(0.1f));
}

TEST_F(GridPageTest, ARefusedSizeKeepsThePageAndItsOldValue) {
  Doc().m_dDrawingUnit = 1.0;
  Doc().m_dSnapGridSpacing = 8.0;
  Doc().m_dDisplayGridSize = 40.0;
  auto page = Open<Page>();
  Type(*page, Page::kSnapSize, "0");
  // Leaving for another field checks the entry. After the message the old 8.00 is back in the
  // field.
  Leave(*page, Page::kSnapSize, Page::kDisplaySize);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].text.find("between"), std::string::npos) << boxes.boxes[0].text;
  EXPECT_EQ(page->FocusedDlgItem(), Page::kSnapSize) << "the focus goes back to the field";
  EXPECT_EQ(page->GetDlgItemText(Page::kSnapSize), "8.00");
  // Leaving for Cancel checks nothing.
  Type(*page, Page::kSnapSize, "-3");
  Leave(*page, Page::kSnapSize, platform::kIdCancelButton);
  EXPECT_EQ(boxes.boxes.size(), 1u);
  // OK with the refused entry shows the message once and applies nothing.
  Type(*page, Page::kDisplaySize, "25");
  // 25 is a good display size, but the bad snap size beside it stops the whole apply, so neither
  // field of the drawing changes.
  EXPECT_FALSE(page->OnApply());
  EXPECT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(Doc().m_dSnapGridSpacing, 8.0);
  EXPECT_EQ(Doc().m_dDisplayGridSize, 40.0);
}

TEST_F(GridPageTest, ValuesThatCameInUnfitShowLimitedAndStayUntilEdited) {
  Doc().m_dDrawingUnit = 1.0;
  // The three values are unfit in different ways: below the range, not a number, and above the
  // upper limit of 32000.
  Doc().m_dSnapGridSpacing = -5.0;
  Doc().m_dDisplayGridSize = std::numeric_limits<double>::quiet_NaN();
  Doc().m_nDisplayGridExtent = 1000000;
  auto page = Open<Page>();
  EXPECT_EQ(page->GetDlgItemText(Page::kSnapSize), "0.00") << "limited to the range";
  EXPECT_EQ(page->GetDlgItemText(Page::kDisplaySize), "40.00") << "not a number shows the default";
  EXPECT_EQ(page->GetDlgItemText(Page::kExtent), "32000");
  // Nothing was typed, so OK passes without a message and the limited texts on the page do not
  // replace the odd values in the drawing.
  page->OnOK();
  EXPECT_EQ(Doc().m_dSnapGridSpacing, -5.0);
  // NaN is unequal to itself, so EXPECT_EQ could not check this.
  EXPECT_TRUE(std::isnan(Doc().m_dDisplayGridSize));
  EXPECT_EQ(Doc().m_nDisplayGridExtent, 1000000);
  EXPECT_TRUE(boxes.boxes.empty());
  // Edited, they are stored, never at or below zero.
  Type(*page, Page::kDisplaySize, "12");
  page->OnOK();
  EXPECT_EQ(Doc().m_dDisplayGridSize, 12.0);
  // The untouched field showed 0.00 and passed OK; the same zero typed in counts as an edit and is
  // refused.
  Type(*page, Page::kSnapSize, "0");
  EXPECT_FALSE(page->OnApply());
  EXPECT_EQ(Doc().m_dSnapGridSpacing, -5.0) << "0 is refused";
}

TEST_F(GridPageTest, SaveAsDefaultMakesTheValuesTheDefaultsAndWritesThem) {
  if (!HaveCrudini()) GTEST_SKIP() << "crudini is not installed";
  Doc().m_dDrawingUnit = 25.4;
  Doc().m_dDisplayGridSize = 40.0 * 25.4;
  auto page = Open<Page>();
  Type(*page, Page::kDisplaySize, "20");
  // The click turns the snap switch over from its starting state, so the key is compared with the
  // button further down.
  page->ClickButton(Page::kSnapGrid);
  page->ClickButton(kSaveAsDefaultButton);
  EXPECT_NEAR(App().m_dDisplayGridSize, 508.0, 1e-4);
  // The file holds the internal size, 20 * 25.4 = 508, not the 20 that was typed, with six
  // decimals and an exponent.
  EXPECT_EQ(IniValue("Grid Options", "DisplayGridSize"), "5.080000e+02");
  EXPECT_EQ(IniValue("Grid Options", "SnapGrid"), page->IsDlgButtonChecked(Page::kSnapGrid) ? "1" : "0");
  EXPECT_EQ(IniValue("Color Options", "GridColor"), "192 192 192");
}

}  // namespace
