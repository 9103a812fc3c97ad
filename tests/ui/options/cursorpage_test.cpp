// The Cursor page on its real window: steps shown in drawing units (and
// relative to the screen through the view's scale), a value left alone
// kept exactly, the fixed cursor in a 2-D drawing, the kinds, a refused
// step and Save As Default's keys.
#include <gtest/gtest.h>

#include "optionsfixture.h"
#include "ui/options/cursorpage.h"

namespace {

using Page = CCursorPage;

// Checks how the page moves cursor settings between the application, its own fields and the
// drawing. Each test sets the application's values and the drawing's unit before opening the page,
// because the fields are filled from them at that point, then types or clicks and compares what OK
// or Save As Default stored. The base SetUp has to run first. The steps of 8 and 2, the two
// decimals and step mode 2 set after it are the starting point that the expected texts rely on.
class CursorPageTest : public optionstest::OptionsPageTest {
 protected:
  void SetUp() override {
    OptionsPageTest::SetUp();
    App().m_nCoordPrec = 2;
    App().m_dCursorStepLarge = 8.0;
    App().m_dCursorStepSmall = 2.0;
    App().m_nCursorStepMode = 2;
  }
};

TEST_F(CursorPageTest, StepsAreShownInDrawingUnitsAndKeptExactlyWhenLeftAlone) {
  struct Case {
    const char* what;
    double unit;
    const char* shownLarge;
    const char* shownSmall;
  };
  // Stored steps are divided by the drawing unit for display: 8 / 25.4 = 0.315 shows as 0.31, and
  // 2 / 25.4 = 0.079 as 0.08.
  const Case cases[] = {{"inches", 1.0, "8.00", "2.00"}, {"millimetres", 25.4, "0.31", "0.08"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Doc().m_dDrawingUnit = c.unit;
    auto page = Open<Page>();
    EXPECT_EQ(page->GetDlgItemText(Page::kLargeStep), c.shownLarge);
    EXPECT_EQ(page->GetDlgItemText(Page::kSmallStep), c.shownSmall);
    page->OnOK();
    // The shown texts are not read back (0.31 would make 7.874).
    EXPECT_EQ(App().m_dCursorStepLarge, 8.0);
    EXPECT_EQ(App().m_dCursorStepSmall, 2.0);
    EXPECT_EQ(Doc().m_dLCursorStepSize, 8.0);
  }
  Doc().m_dDrawingUnit = 25.4;
  auto page = Open<Page>();
  // Typing marks the field as changed, so this time OK does convert the text back: 1 * 25.4 =
  // 25.4.
  Type(*page, Page::kLargeStep, "1");
  page->OnOK();
  EXPECT_NEAR(App().m_dCursorStepLarge, 25.4, 1e-9) << "a typed step is stored";
}

TEST_F(CursorPageTest, StepsRelativeToTheScreenGoThroughTheViewsScale) {
  App().m_nCursorStepMode = 1;
  App().m_dCursorStepLarge = 40.0;
  Doc().m_dDrawingUnit = 1.0;
  // In step mode 1 the zoom takes part in the conversion both ways: 40 / 4 shows 10.00, and a
  // typed 3 is stored as 3 * 4 = 12. The unit of 1 keeps the drawing unit out of these numbers.
  drawing.view.currentView.viewZoom = 4.0;
  auto page = Open<Page>();
  EXPECT_TRUE(page->IsDlgButtonChecked(Page::kRelativeScreen));
  EXPECT_EQ(page->GetDlgItemText(Page::kLargeStep), "10.00");
  Type(*page, Page::kLargeStep, "3");
  page->OnOK();
  EXPECT_EQ(App().m_dCursorStepLarge, 12.0);
  EXPECT_EQ(Doc().m_nCursorMoveMode, 1);
}

TEST_F(CursorPageTest, KindsAndTheFixedCursorOfA2DDrawing) {
  struct Case {
    const char* what;
    bool flat;
    int clicked;
    std::int32_t crosshair, fixed;
  };
  const Case cases[] = {
      {"crosshair", false, Page::kCrosshair, 1, 0},
      {"3-D cursor", false, Page::kCursor3D, 0, 0},
      {"fixed", false, Page::kFixedCursor, 0, 1},
      {"crosshair in 2-D", true, Page::kCrosshair, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Doc().m_n2DDrawing = c.flat ? 1 : 0;
    // Reset for each case, since the previous OK changed both values. With the fixed cursor on
    // beforehand, a 0 read right after opening can only come from showing the page.
    App().m_nFixedCursor = 1;
    App().m_nCrosshair = 0;
    auto page = Open<Page>();
    EXPECT_EQ(page->IsDlgItemEnabled(Page::kFixedCursor), !c.flat);
    EXPECT_EQ(page->IsDlgItemEnabled(Page::kFixedSize), !c.flat);
    // Showing the page in a 2-D drawing turns the fixed cursor off at once.
    EXPECT_EQ(App().m_nFixedCursor, c.flat ? 0 : 1);
    page->ClickButton(c.clicked);
    page->OnOK();
    EXPECT_EQ(App().m_nCrosshair, c.crosshair);
    EXPECT_EQ(App().m_nFixedCursor, c.fixed);
    EXPECT_EQ(Doc().m_bEnableCrosshair, c.crosshair == 1);
  }
}

TEST_F(CursorPageTest, ARefusedStepReturnsTheFocusAndCancelChecksNothing) {
  Doc().m_dDrawingUnit = 1.0;
  App().m_dFixedCursorSize = 60.0;
  auto page = Open<Page>();
  EXPECT_EQ(page->GetDlgItemText(Page::kFixedSize), "60") << "without decimals";
  Type(*page, Page::kSmallStep, "0");
  // Moving to Cancel must not check the field, or a bad value would keep the user from leaving.
  // The same 0 is refused on the next move, to an ordinary field, which brings one message, the
  // old text and the focus back.
  Leave(*page, Page::kSmallStep, platform::kIdCancelButton);
  EXPECT_TRUE(boxes.boxes.empty());
  Leave(*page, Page::kSmallStep, Page::kLargeStep);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(page->GetDlgItemText(Page::kSmallStep), "2.00");
  EXPECT_EQ(page->FocusedDlgItem(), Page::kSmallStep);
}

TEST_F(CursorPageTest, SaveAsDefaultWritesTheCursorGroup) {
  if (!HaveCrudini()) GTEST_SKIP() << "crudini is not installed";
  Doc().m_dDrawingUnit = 1.0;
  auto page = Open<Page>();
  page->ClickButton(Page::kCrosshair);
  Type(*page, Page::kLargeStep, "5");
  page->ClickButton(kSaveAsDefaultButton);
  EXPECT_EQ(IniValue("Cursor Options", "Crosshair"), "1");
  // The typed 5 is saved without OK, next to the untouched small step, both in one key.
  EXPECT_EQ(IniValue("Cursor Options", "CursorSteps"), "5.000000e+00 2.000000e+00");
  EXPECT_EQ(IniValue("Cursor Options", "CursorStepMode"), "2");
}

}  // namespace
