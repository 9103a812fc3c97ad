// The General page on its real window: the coordinate system of a 2-D and
// a 3-D drawing, off-screen drawing and the bounding box, outlines drawn
// once, the autosave interval, the working plane, refused precisions and
// minutes, the Numeric Format dialog and Save As Default's keys.
#include <gtest/gtest.h>

#include "optionsfixture.h"
#include "support/steps.h"
#include "ui/dialogs/tools/numericformat.h"
#include "ui/options/generalpage.h"

namespace {

using Page = CGeneralPage;

// Drives the page as a user would: a test fills fields of the document, the application or the
// frame, opens the page so that its controls load them, clicks or types, then applies and compares
// the fields. Values must be set before Open, because the controls are checked against them right
// after it. OnOK and OnApply carry the controls back to the shared state, and messages shown on
// the way collect in boxes. The plain NumericFormatSamples test needs no window and checks the
// sample texts alone.
class GeneralPageTest : public optionstest::OptionsPageTest {};

TEST_F(GeneralPageTest, The2DDrawingLeavesTheCoordinateSystemOfThe3DWorkAlone) {
  struct Case {
    const char* what;
    bool flat;
    // -1 stands for left-hand and 1 for right-hand; the same values are expected back after OK.
    std::int32_t stored;
    int clicked;  // 0: nothing clicked
    std::int32_t after;
  };
  const Case cases[] = {
      {"3-D, right-hand chosen", false, -1, Page::kRightHand, 1},
      {"3-D, left-hand kept", false, -1, 0, -1},
      {"2-D, left-hand stays", true, -1, 0, -1},
      {"2-D, right-hand stays", true, 1, 0, 1},
  };
  // For a flat drawing neither button is checked, so OK must not read "left not checked" as
  // right-hand: a stored -1 has to come back as -1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Doc().m_n2DDrawing = c.flat ? 1 : 0;
    App().m_nCoordSystem = c.stored;
    auto page = Open<Page>();
    EXPECT_EQ(page->IsDlgItemEnabled(Page::kLeftHand), !c.flat);
    EXPECT_EQ(page->IsDlgButtonChecked(Page::kLeftHand), !c.flat && c.stored == -1);
    EXPECT_EQ(page->IsDlgButtonChecked(Page::kRightHand), !c.flat && c.stored == 1);
    // With nothing clicked, OK must give back the stored value by itself.
    if (c.clicked) page->ClickButton(c.clicked);
    page->OnOK();
    EXPECT_EQ(App().m_nCoordSystem, c.after);
  }
}

TEST_F(GeneralPageTest, WithoutOffScreenDrawingTheDragShowsTheBoundingBox) {
  drawing.view.backBufferOn = 1;
  Doc().SetUseBoundingBox(0);
  auto page = Open<Page>();
  EXPECT_TRUE(page->IsDlgButtonChecked(Page::kOffScreen));
  EXPECT_FALSE(page->IsDlgButtonChecked(Page::kBoundingBox));
  // This click switches off-screen drawing off. The bounding box button is never clicked, yet OK
  // has to turn the box on, so that the drag still has something to show.
  page->ClickButton(Page::kOffScreen);
  page->OnOK();
  EXPECT_EQ(drawing.view.backBufferOn, 0);
  EXPECT_FALSE(Frame().m_bOffScreenBitmap);
  EXPECT_EQ(Doc().m_nUseBoundingBox, 1);
  EXPECT_EQ(Doc().GetDragFeedbackMode(), 1);
}

TEST_F(GeneralPageTest, OutlinesAreSwitchedOnceAndOnlyWhenTheBoxChanged) {
  Doc().m_nFillOutlineText = 1;
  Doc().m_bFillText = true;
  auto page = Open<Page>();
  // The button is the inverse of the field: a stored 1 (filled) shows it unchecked, and checking
  // it stores 0.
  EXPECT_FALSE(page->IsDlgButtonChecked(Page::kOutline));
  page->ClickButton(Page::kOutline);
  page->OnOK();
  EXPECT_EQ(Doc().m_nFillOutlineText, 0);
  EXPECT_FALSE(Doc().m_bFillText);
  // The second OK finds the button as the first one left it. A page that switched on every apply
  // would turn the 0 back into 1 here.
  page->OnOK();
  EXPECT_EQ(Doc().m_nFillOutlineText, 0) << "applied again without a change: no second switch";
}

TEST_F(GeneralPageTest, TheAutosaveIntervalAndItsRefusal) {
  Frame().m_autoSave.mode = 1;
  Frame().m_autoSave.minutes = 10;
  // A pending save is set up so that the test can see a changed interval clear it.
  Frame().m_autoSave.pending = true;
  auto page = Open<Page>();
  EXPECT_EQ(page->GetDlgItemText(Page::kMinutes), "10");
  Type(*page, Page::kMinutes, "5");
  page->OnOK();
  EXPECT_EQ(Frame().m_autoSave.minutes, 5);
  EXPECT_FALSE(Frame().m_autoSave.pending) << "the interval starts anew";
  // 0 lies just below the range of 1 to 1000. The apply fails, and the field returns to 5, the
  // value applied last, not to the 10 the page opened with.
  Type(*page, Page::kMinutes, "0");
  EXPECT_FALSE(page->OnApply());
  // ASSERT ends the test here if no message came, before boxes[0] would be read from an empty
  // list.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Please enter an integer between 1 and 1000.");
  EXPECT_EQ(page->GetDlgItemText(Page::kMinutes), "5");
  EXPECT_EQ(Frame().m_autoSave.minutes, 5);
}

TEST_F(GeneralPageTest, PrecisionsWorkingPlaneAndWhatNewObjectsGet) {
  App().m_nCoordPrec = 2;
  App().m_n2dWorkingPlane = 0;
  Doc().m_n2DDrawing = 0;
  auto page = Open<Page>();
  EXPECT_EQ(page->GetDlgItemText(Page::kCoordPrecision), "2");
  Type(*page, Page::kCoordPrecision, "16");
  // Moving the focus to another field triggers the check, so 16 is refused before any OK.
  Leave(*page, Page::kCoordPrecision, Page::kAnglePrecision);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Please enter a number between -7 and 15");
  // A negative precision inside -7 to 15 is accepted and replaces the refused 16, so the OK below
  // goes through.
  Type(*page, Page::kCoordPrecision, "-3");
  page->ClickButton(Page::kPlaneZY);
  page->ClickButton(Page::kSelectCreated);
  page->ClickButton(Page::kGeographical);
  page->OnOK();
  EXPECT_EQ(App().m_nCoordPrec, -3);
  EXPECT_EQ(App().m_n2dWorkingPlane, 1) << "stored; a 3-D drawing lays no plane";
  EXPECT_EQ(App().m_nSelectAsCreated, 1);
  EXPECT_EQ(App().m_nGeographicAngle, 1);
  EXPECT_EQ(Frame().m_nLastOptionsPage, App().m_nPagePos[kPageGeneral]);
}

TEST_F(GeneralPageTest, NumericFormatTakesTheChosenFormatsAtOnce) {
  App().m_nCoordFormat = 0;
  App().m_nAngleFormat = 0;
  App().m_nDashBeforeFraction = 1;
  App().m_nDashAfterFeet = 0;
  auto page = Open<Page>();
  std::vector<std::string> lengths;
  // The step must stand ready before the click, since the dialog runs modally inside it. The first
  // function waits until the dialog is the running one; the second then fills it in and closes it.
  testsupport::Steps steps(Loop(), {
      {"dialog", [] { return dynamic_cast<CNumericFormatDialog*>(platform::Dialog::RunningModal()) != nullptr; },
       [&] {
         auto* dialog = dynamic_cast<CNumericFormatDialog*>(platform::Dialog::RunningModal());
         EXPECT_EQ(Frame().m_nModal, 1);
         dialog->SetCurSel(CNumericFormatDialog::kCoordinateList, 3);
         dialog->SetCurSel(CNumericFormatDialog::kAngleList, 2);
         dialog->ClickButton(platform::kIdOkButton);
       }},
  });
  page->ClickButton(Page::kNumericFormat);
  EXPECT_TRUE(steps.Finished());
  // The formats have changed although the page's own OK was never pressed: the dialog's OK stores
  // them.
  EXPECT_EQ(App().m_nCoordFormat, 3);
  EXPECT_EQ(App().m_nAngleFormat, 2);
  EXPECT_EQ(Frame().m_nModal, 0);
}

TEST(NumericFormatSamples, FollowTheTwoDashSwitches) {
  struct Case {
    bool before, after;
    const char* fraction;
    const char* feet;
    const char* feetFraction;
  };
  // The first switch puts a dash between whole inches and a fraction, the second after the foot
  // mark. With both on, one foot 6 3/4 inches reads 1'-6-3/4".
  const Case cases[] = {
      {false, false, "1 1/2", "1' 6.75\"", "1' 6 3/4\""},
      {true, false, "1-1/2", "1' 6.75\"", "1' 6-3/4\""},
      {false, true, "1 1/2", "1'-6.75\"", "1'-6 3/4\""},
      {true, true, "1-1/2", "1'-6.75\"", "1'-6-3/4\""},
  };
  for (const Case& c : cases) {
    const std::array<std::string, 4> samples = NumericLengthSamples(c.before, c.after);
    // The decimal sample has neither a fraction nor feet, so the switches leave it alone.
    EXPECT_EQ(samples[0], "1.500");
    EXPECT_EQ(samples[1], c.fraction);
    EXPECT_EQ(samples[2], c.feet);
    EXPECT_EQ(samples[3], c.feetFraction);
  }
  // The two bytes are the degree sign in UTF-8. The literal is split because the 0 after it would
  // otherwise be read as part of the hex escape.
  EXPECT_EQ(NumericAngleSamples()[3], "45\xC2\xB0" "0'0\"");
}

TEST_F(GeneralPageTest, SaveAsDefaultWritesTheGeneralGroupButNotTheAutosave) {
  if (!HaveCrudini()) GTEST_SKIP() << "crudini is not installed";
  // A 3-D drawing is needed: in a 2-D one the coordinate system would stay at -1.
  Doc().m_n2DDrawing = 0;
  App().m_nCoordSystem = -1;
  auto page = Open<Page>();
  page->ClickButton(Page::kRightHand);
  page->ClickButton(Page::kToolTips);
  Type(*page, Page::kMinutes, "7");
  page->ClickButton(kSaveAsDefaultButton);
  EXPECT_EQ(IniValue("General Options", "CoordSystem"), "1");
  // The click turns the switch over from whatever it was, so the file is compared with the frame
  // and not with a fixed value.
  EXPECT_EQ(IniValue("General Options", "ShowToolTips"), Frame().m_bShowToolTips ? "1" : "0");
  EXPECT_EQ(IniValue("General Options", "CoordPrec"), std::to_string(App().m_nCoordPrec));
  EXPECT_TRUE(IniValue("Ruler", "Division").has_value());
  EXPECT_FALSE(IniValue("Auto Save", "Minutes").has_value()) << "the frame writes it at exit";
}

}  // namespace
