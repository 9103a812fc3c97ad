// The measuring result dialogs and the VRML anchor dialog: what they show
// and what they keep.

#include <gtest/gtest.h>

#include <string>

#include "app/halvapp.h"
#include "platform/dialogs/dialog.h"
#include "support/appfixture.h"
#include "support/widgetapp.h"
#include "ui/dialogs/command/resultdialogs.h"

namespace {

// Angle format and number of decimals, the first two members of the read-out setting.
constexpr int kDegreesFormat = 0;
constexpr int kBearingFormat = 4;
constexpr int kOneDecimal = 1;

class ResultDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    // Both lists are static and shared by every anchor dialog. They are emptied before and after
    // each test, so entries pass neither into a test nor out of it.
    CVrmlAnchorDialog::AddressHistory().clear();
    CVrmlAnchorDialog::DescriptionHistory().clear();
  }
  void TearDown() override {
    CVrmlAnchorDialog::AddressHistory().clear();
    CVrmlAnchorDialog::DescriptionHistory().clear();
  }
  CHALVApp& App() { return app.app; }
  testsupport::ScopedApp app;
  platform::MessageLoop loop;
};

// The angle between lines is written in the plain form: no geographic
// turn and never a bearing, whatever the read-out setting asks.
TEST_F(ResultDialogs, AngleBetweenLinesShowsThePlainAngle) {
  // Both settings that could alter the text are on: the geographic turn for both rounds, the
  // bearing format for the second.
  App().m_nGeographicAngle = 1;
  for (const int format : {kDegreesFormat, kBearingFormat}) {
    SCOPED_TRACE(format);
    App().m_cmdOptions.readout = {format, kOneDecimal, 0, 3};
    CAngleBetweenTwoLinesDialog dialog(loop);
    dialog.angle = 30.0;
    dialog.ShowModeless();
    const std::string shown = dialog.GetDlgItemText(CAngleBetweenTwoLinesDialog::kAngleField);
    // A starts-with check, which leaves decimals and unit sign open.
    EXPECT_EQ(shown.rfind("30", 0), 0u) << shown;
    // A bearing names its quarter by letters such as N, so the letter would give it away.
    EXPECT_EQ(shown.find('N'), std::string::npos) << shown;
  }
  App().m_nGeographicAngle = 0;
}

// The flat form shows one angle with one decimal and the distance with two, and disables the
// second angle and the sphere choice. The other form starts on XYZ and puts the Y angle into the
// second field.
TEST_F(ResultDialogs, AngleAndDistanceShowsOneAngleInTwoDimensions) {
  App().m_cmdOptions.readout = {kDegreesFormat, kOneDecimal, 0, 2};
  CAngleAndDistanceDialog flat(loop, true);
  flat.angle2D = 45.0;
  flat.distance = 2.5;
  flat.ShowModeless();
  EXPECT_EQ(flat.GetDlgItemText(CAngleAndDistanceDialog::kDistanceField), "2.50");
  EXPECT_EQ(flat.GetDlgItemText(CAngleAndDistanceDialog::kFirstAngleField).rfind("45.0", 0), 0u);
  EXPECT_FALSE(flat.IsDlgItemEnabled(CAngleAndDistanceDialog::kSecondAngleField));
  EXPECT_FALSE(flat.IsDlgItemEnabled(CAngleAndDistanceDialog::kSphereRadio));

  CAngleAndDistanceDialog solid(loop, false);
  solid.yAngle = 60.0;
  solid.ShowModeless();
  EXPECT_TRUE(solid.IsDlgButtonChecked(CAngleAndDistanceDialog::kXyzRadio));
  EXPECT_EQ(solid.GetDlgItemText(CAngleAndDistanceDialog::kSecondAngleField).rfind("60.0", 0), 0u);
  EXPECT_EQ(solid.GetDlgItemText(CAngleAndDistanceDialog::kSecondAngleLabel), "Y Angle:");
}

// An entry equal to a remembered one adds nothing; one differing only in
// letter case is new; OK takes what the lists' fields hold.
TEST_F(ResultDialogs, AnchorDialogRemembersEachEntryOnce) {
  CVrmlAnchorDialog dialog(loop);
  dialog.ShowModeless();
  for (const char* address : {"http://a.example/", "http://a.example/", "HTTP://A.EXAMPLE/"}) {
    dialog.SetDlgItemText(CVrmlAnchorDialog::kAddressList, address);
    dialog.SetDlgItemText(CVrmlAnchorDialog::kDescriptionList, "Door");
    // OK copies the two fields into the dialog's members; the histories grow in the separate
    // RememberEntries call that follows.
    dialog.WindowProc(platform::kWmCommand, platform::MakeCommandWParam(platform::kIdOkButton, 0), 0);
    EXPECT_EQ(dialog.address, address);
    dialog.RememberEntries();
  }
  // Of three addresses the second repeats the first and the third differs in case, which leaves
  // two. "Door", entered three times, is kept once.
  EXPECT_EQ(CVrmlAnchorDialog::AddressHistory(),
            (std::vector<std::string>{"http://a.example/", "HTTP://A.EXAMPLE/"}));
  EXPECT_EQ(CVrmlAnchorDialog::DescriptionHistory(), (std::vector<std::string>{"Door"}));

  // The next dialog starts with the first remembered entry.
  CVrmlAnchorDialog next(loop);
  next.ShowModeless();
  EXPECT_EQ(next.GetDlgItemText(CVrmlAnchorDialog::kAddressList), "http://a.example/");
}

TEST_F(ResultDialogs, TemplatesHoldTheControlsTheCommandsUse) {
  // Asserted before the captions are read, since those lines dereference the lookup's result.
  for (const int id : {CShortestDistanceDialog::kTemplate, CAngleAndDistanceDialog::kTemplate,
                       CAngleBetweenTwoLinesDialog::kTemplate, CVrmlAnchorDialog::kTemplate})
    ASSERT_NE(platform::FindDialogTemplate(id), nullptr) << id;
  EXPECT_EQ(platform::FindDialogTemplate(CVrmlAnchorDialog::kTemplate)->caption, "VRML Anchor");
  EXPECT_EQ(platform::FindDialogTemplate(CAngleBetweenTwoLinesDialog::kTemplate)->caption, "Angle Between Two Lines");
  // An empty text means that the check of the templates found nothing to report.
  EXPECT_EQ(platform::DialogTemplateProblems(), "");
}

}  // namespace
