// The Light Source page on its real window: the drawing's radians and
// fractions shown in degrees and percent and stored back, angles wrapped
// by whole turns, the spinners' steps and limits, a refused intensity,
// the on switch, and Save As Default's keys as another reader reads them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "document/doctypes.h"
#include "optionsfixture.h"
#include "ui/options/lightpage.h"

namespace {

using Page = CLightPage;

// The drawing stores a light's angles in radians and its intensity as a fraction, while the page
// shows degrees and percent. The tests set the stored form through SetLight, work the page, and
// read the stored form back through Light. Control ids run on from light to light, so
// kIntensityFirst + 1 is the intensity field of light 1.
class LightPageTest : public optionstest::OptionsPageTest {
 protected:
  // Reads the record first and changes four fields, so whatever else it holds stays as the drawing
  // had it. The assertion at the end leaves this helper alone on failure; the calling test goes
  // on.
  void SetLight(int n, bool on, float intensity, float horizontal, float vertical) {
    LightRecord l{};
    Doc().GetLight(n, l);
    l.on = on ? 1 : 0;
    l.intensity = intensity;
    l.horizontalAngle = horizontal;
    l.verticalAngle = vertical;
    ASSERT_TRUE(Doc().SetLight(n, l));
  }
  LightRecord Light(int n) {
    LightRecord l{};
    Doc().GetLight(n, l);
    return l;
  }
  // Sends the scroll message a spinner would send, with the spinner's control id in the last
  // parameter to tell the page which field to step.
  void SpinUp(Page& page, int spinner) {
    Loop().SendMessage(page.Handle(), platform::kWmVScroll, platform::kSbLineUp, static_cast<platform::LParam>(spinner));
  }
  void SpinDown(Page& page, int spinner) {
    Loop().SendMessage(page.Handle(), platform::kWmVScroll, platform::kSbLineDown,
                       static_cast<platform::LParam>(spinner));
  }
};

TEST_F(LightPageTest, RadiansAndFractionsShowInDegreesAndPercentAndGoBack) {
  // The numbers are quarters of a half turn: 0.7853982 is pi / 4 and shows as 45, -1.5707964 is
  // -pi / 2 and shows as -90. The fraction 0.5 shows as 50.
  SetLight(0, true, 0.5f, 0.7853982f, 0.7853982f);
  SetLight(1, false, 1.0f, 0.0f, -1.5707964f);
  auto page = Open<Page>();
  EXPECT_TRUE(page->IsDlgButtonChecked(Page::kOnFirst));
  EXPECT_FALSE(page->IsDlgButtonChecked(Page::kOnFirst + 1));
  EXPECT_EQ(page->GetDlgItemText(Page::kIntensityFirst), "50");
  EXPECT_EQ(page->GetDlgItemText(Page::kHorizontalFirst), "45");
  EXPECT_EQ(page->GetDlgItemText(Page::kVerticalFirst), "45");
  EXPECT_EQ(page->GetDlgItemText(Page::kVerticalFirst + 1), "-90");
  EXPECT_EQ(page->FocusedDlgItem(), Page::kIntensityFirst);
  Type(*page, Page::kIntensityFirst + 1, "100");
  page->OnOK();
  // The fields hold whole degrees, and 45 goes back to pi / 4 within float rounding. Values that
  // are not whole degrees would not do for this comparison.
  EXPECT_FLOAT_EQ(Light(0).horizontalAngle, 0.7853982f);
  EXPECT_FLOAT_EQ(Light(0).verticalAngle, 0.7853982f);
  EXPECT_FLOAT_EQ(Light(0).intensity, 0.5f);
  EXPECT_EQ(Light(1).intensity, 1.0f);
  EXPECT_EQ(Frame().m_nLastOptionsPage, App().m_nPagePos[kPageLight]) << "the sheet opens here next";
}

TEST_F(LightPageTest, AnglesWrapByWholeTurns) {
  SetLight(0, true, 0.5f, 0.0f, 0.0f);
  auto page = Open<Page>();
  // Whole turns are taken off towards zero: 400 - 360 gives 40 and -400 + 360 gives -40. Exactly
  // one turn is kept, so 360 and -360 are stored as 2 pi and -2 pi and not as 0.
  Type(*page, Page::kHorizontalFirst, "400");
  Type(*page, Page::kVerticalFirst, "-400");
  Type(*page, Page::kHorizontalFirst + 1, "360");
  Type(*page, Page::kVerticalFirst + 1, "-360");
  page->OnOK();
  EXPECT_TRUE(boxes.boxes.empty());
  // Read after OK, so the wrapped value must also have been written back into the field, not just
  // into the drawing.
  EXPECT_EQ(page->GetDlgItemText(Page::kHorizontalFirst), "40");
  EXPECT_EQ(page->GetDlgItemText(Page::kVerticalFirst), "-40");
  EXPECT_NEAR(Light(0).horizontalAngle, 40 * 3.1415926535898 / 180, 1e-6);
  EXPECT_NEAR(Light(0).verticalAngle, -40 * 3.1415926535898 / 180, 1e-6);
  EXPECT_NEAR(Light(1).horizontalAngle, 2 * 3.1415926535898, 1e-5);
  EXPECT_NEAR(Light(1).verticalAngle, -2 * 3.1415926535898, 1e-5);
}

TEST_F(LightPageTest, TheSpinnersStepByTenWithinTheirLimits) {
  // The start values lie within one step of a limit. Angles wrap: 355 + 10 = 365 becomes 5, and
  // -355 - 10 = -365 becomes -5. Intensities stop: 95 + 10 is held at 100 and 5 - 10 at 0.
  SetLight(0, true, 0.95f, 355 * 3.1415926535898f / 180, -355 * 3.1415926535898f / 180);
  SetLight(1, true, 0.05f, 0.0f, 0.0f);
  auto page = Open<Page>();
  SpinUp(*page, Page::kHorizontalSpinFirst);
  EXPECT_EQ(page->GetDlgItemText(Page::kHorizontalFirst), "5");
  // A step also moves the focus from the spinner to the field it changed.
  EXPECT_EQ(page->FocusedDlgItem(), Page::kHorizontalFirst);
  SpinDown(*page, Page::kVerticalSpinFirst);
  EXPECT_EQ(page->GetDlgItemText(Page::kVerticalFirst), "-5");
  SpinUp(*page, Page::kIntensitySpinFirst);
  EXPECT_EQ(page->GetDlgItemText(Page::kIntensityFirst), "100");
  SpinDown(*page, Page::kIntensitySpinFirst + 1);
  EXPECT_EQ(page->GetDlgItemText(Page::kIntensityFirst + 1), "0");
  page->OnOK();
  EXPECT_EQ(Light(0).intensity, 1.0f);
  EXPECT_EQ(Light(1).intensity, 0.0f);
  EXPECT_NEAR(Light(0).horizontalAngle, 5 * 3.1415926535898 / 180, 1e-5);
  EXPECT_NEAR(Light(0).verticalAngle, -5 * 3.1415926535898 / 180, 1e-5);
}

TEST_F(LightPageTest, ARefusedIntensityKeepsThePageAndStoresNothing) {
  SetLight(0, true, 0.3f, 0.1f, 0.2f);
  auto page = Open<Page>();
  // An intensity above 100 is refused as soon as the field is left. The page shows one message
  // naming the limit, takes the focus back and restores the stored 0.3 as 30.
  Type(*page, Page::kIntensityFirst, "150");
  Leave(*page, Page::kIntensityFirst, Page::kHorizontalFirst);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].text.find("100"), std::string::npos) << boxes.boxes[0].text;
  EXPECT_EQ(page->FocusedDlgItem(), Page::kIntensityFirst);
  EXPECT_EQ(page->GetDlgItemText(Page::kIntensityFirst), "30");
  Type(*page, Page::kIntensityFirst, "-1");
  // The angle 20 is valid on its own, but the -1 in the intensity field makes Apply fail as a
  // whole. Nothing may be stored in part, so the light keeps its 0.1 radians too.
  Type(*page, Page::kHorizontalFirst, "20");
  EXPECT_FALSE(page->OnApply());
  EXPECT_FLOAT_EQ(Light(0).intensity, 0.3f);
  EXPECT_FLOAT_EQ(Light(0).horizontalAngle, 0.1f);
}

TEST_F(LightPageTest, TurningALightOffKeepsItsValues) {
  SetLight(2, true, 0.7f, 0.4f, 0.6f);
  auto page = Open<Page>();
  // Setting the check state does not tell the page about it. The command message after it stands
  // for the notice a real click sends, and the page marks itself modified in answer to that.
  page->CheckDlgButton(Page::kOnFirst + 2, false);
  Loop().SendMessage(page->Handle(), platform::kWmCommand,
                     platform::MakeCommandWParam(static_cast<std::uint16_t>(Page::kOnFirst + 2), 0), 0);
  EXPECT_TRUE(page->IsModified());
  page->OnOK();
  EXPECT_EQ(Light(2).on, 0);
  EXPECT_FLOAT_EQ(Light(2).intensity, 0.7f);
  EXPECT_FLOAT_EQ(Light(2).horizontalAngle, 0.4f);
  EXPECT_FLOAT_EQ(Light(2).verticalAngle, 0.6f);
}

TEST_F(LightPageTest, SaveAsDefaultStoresAndWritesTheLightsEvenAfterCancel) {
  SetLight(0, true, 0.5f, 0.0f, 0.0f);
  auto page = Open<Page>();
  Type(*page, Page::kIntensityFirst, "30");
  Loop().SendMessage(page->Handle(), platform::kWmCommand,
                     platform::MakeCommandWParam(static_cast<std::uint16_t>(kSaveAsDefaultButton), 0), 0);
  // The button has already stored the typed 30 in the drawing as 0.3, so Cancel has nothing left
  // to throw away. This is checked before the skip below, so it also runs where crudini is not
  // installed.
  page->OnCancel();
  EXPECT_FLOAT_EQ(Light(0).intensity, 0.3f);
  if (!HaveCrudini()) GTEST_SKIP() << "crudini is not installed";
  const std::optional<std::string> key = IniValue("Light Source Options", "LightSource0");
  ASSERT_TRUE(key.has_value());
  int on = -1;
  double intensity = -1, h = -1, v = -1;
  // The key holds four values parted by blanks: the switch as a whole number, then intensity and
  // the two angles. The result 4 means each was read, and the starting -1 values cannot pass for
  // read ones. The intensity is written as the fraction 0.3, not as percent.
  ASSERT_EQ(std::sscanf(key->c_str(), "%d %lf %lf %lf", &on, &intensity, &h, &v), 4) << *key;
  EXPECT_EQ(on, 1);
  EXPECT_NEAR(intensity, 0.3, 1e-6);
}

}  // namespace
