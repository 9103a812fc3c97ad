// The AVI export's dialogs: the AVI Option dialog's shading controls that
// only Shading enables and the values it gives back after OK or Cancel; the
// compression dialog's quality field and its range; and the export's
// questions together, the compression kept for the next export.
#include "ui/dialogs/exchange/avioptiondialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/halvdoc.h"
#include "exchange/export.h"
#include "support/appfixture.h"
#include "support/avianswers.h"
#include "support/later.h"
#include "support/recordingmessagebox.h"
#include "support/templatecheck.h"
#include "support/widgetapp.h"

namespace {

using testsupport::Later;
using Options = CAviOptionDialog;
using Compression = CAviCompressionDialog;

// ShadingControlsEnabled walks this list, so a control that Shading governs but that is left out
// here goes unchecked. The order has no effect on the result.
constexpr int kShadingControls[] = {Options::kQuickShading, Options::kGouraud,   Options::kPhong,
                                    Options::kShowText,     Options::kShowLines, Options::kShowDimensions,
                                    Options::kShowArrows};

// Folds the seven states into an AND and an OR, which are equal only when all seven are enabled or
// all are disabled. With six enabled and one disabled, all is false and any is true, so the
// expectation fails. The test still runs on with the false that is returned.
bool ShadingControlsEnabled(const platform::Dialog& dialog) {
  bool all = true;
  bool any = false;
  for (int id : kShadingControls) {
    all = all && dialog.IsDlgItemEnabled(id);
    any = any || dialog.IsDlgItemEnabled(id);
  }
  EXPECT_EQ(all, any) << "the seven go together";
  return all;
}

class AviDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override { HALV_REQUIRE_WIDGETS(); }

  testsupport::ScopedApp scoped;
  testsupport::RecordingMessageBox messages;
  // The dialogs built directly in the tests and their Later steps must share this loop, since the
  // steps have to run while DoModal blocks. The export test uses the frame's own loop instead.
  platform::MessageLoop loop;
};

TEST(AviDialogTemplates, TheirControlsTextsAndStyles) {
  using K = platform::ControlKind;
  // In a Windows dialog template GROUP starts a new set of radio buttons. The two GROUP marks
  // split the six radios into render mode and shading kind, so that picking Phong does not clear
  // Shading.
  EXPECT_TRUE(testsupport::TemplateMatches(
      {Options::kTemplate, 186, 134, "AVI Option",
       {{K::kRadioButton, Options::kWireframe, "&Wireframe", "GROUP TABSTOP"},
        {K::kRadioButton, Options::kHiddenLines, "&Hidden Line Removal"},
        {K::kRadioButton, Options::kShading, "&Shading"},
        {K::kRadioButton, Options::kQuickShading, "&Quick Shading", "GROUP TABSTOP"},
        {K::kRadioButton, Options::kGouraud, "&Gouraud"},
        {K::kRadioButton, Options::kPhong, "&Phong"},
        {K::kGroupBox, -1, "Display"},
        {K::kCheckBox, Options::kShowText, "&Text", "TABSTOP"},
        {K::kCheckBox, Options::kShowDimensions, "&Dimensions", "TABSTOP"},
        {K::kCheckBox, Options::kShowLines, "&Line", "TABSTOP"},
        {K::kCheckBox, Options::kShowArrows, "&Arrow", "TABSTOP"},
        {K::kDefPushButton, platform::kIdOkButton, "&OK", "TABSTOP"},
        {K::kPushButton, platform::kIdCancelButton, "&Cancel", "TABSTOP"}}}));
  // The quality label stands directly before its field because, in Windows dialogs, the mnemonic
  // of a static text moves the focus to the next control that can take it.
  EXPECT_TRUE(testsupport::TemplateMatches(
      {Compression::kTemplate, 186, 74, "Video Compression",
       {{K::kRadioButton, Compression::kUncompressed, "Full Frames (Uncompressed)", "GROUP TABSTOP"},
        {K::kRadioButton, Compression::kMotionJpeg, "Motion JPEG"},
        {K::kLeftText, Compression::kQualityLabel, "&Quality (1-100):"},
        {K::kEditText, Compression::kQualityField, "", "TABSTOP"},
        {K::kDefPushButton, platform::kIdOkButton, "OK", "TABSTOP"},
        {K::kPushButton, platform::kIdCancelButton, "Cancel", "TABSTOP"}}}));
}

TEST_F(AviDialogsTest, OnlyShadingEnablesItsControlsAndCancelKeepsTheStart) {
  // The same clicks run on a fresh dialog for each closing button, so a difference in the fields
  // afterwards comes from OK or Cancel alone.
  for (const int closing : {platform::kIdOkButton, platform::kIdCancelButton}) {
    Options dialog(loop);
    dialog.m_nRenderMode = Options::kRenderShading;
    // Kind 1 shows as Gouraud, and picking Phong later gives back 2.
    dialog.m_nShadingKind = 1;
    // Each flag starts at the opposite of what is expected below, so steps that never ran fail the
    // test.
    bool atStart = false, afterWireframe = true, afterShading = false, lineKept = false;
    // Queued before DoModal, which does not return until the dialog closes. The last step has to
    // close it.
    Later steps(loop, [&] {
      atStart = ShadingControlsEnabled(dialog) && dialog.IsDlgButtonChecked(Options::kGouraud);
      // Line starts on. Turning it off before leaving Shading lets the later check tell a kept
      // value from one reset to its default.
      dialog.ClickButton(Options::kShowLines);  // off
      dialog.ClickButton(Options::kWireframe);
      afterWireframe = ShadingControlsEnabled(dialog);
      dialog.ClickButton(Options::kShading);
      afterShading = ShadingControlsEnabled(dialog);
      lineKept = !dialog.IsDlgButtonChecked(Options::kShowLines);
      // Phong must be clicked before Hidden Lines, while the shading controls are still enabled.
      dialog.ClickButton(Options::kPhong);
      dialog.ClickButton(Options::kHiddenLines);
      dialog.ClickButton(closing);
    });
    EXPECT_EQ(dialog.DoModal(), closing);
    EXPECT_TRUE(atStart);
    EXPECT_FALSE(afterWireframe);
    EXPECT_TRUE(afterShading);
    EXPECT_TRUE(lineKept) << "re-enabled with their values";
    if (closing == platform::kIdOkButton) {
      // OK gives back all three changes: Hidden Lines is mode 1, and Phong and the cleared Line
      // come back although Shading is no longer the chosen mode.
      EXPECT_EQ(dialog.m_nRenderMode, 1);
      EXPECT_EQ(dialog.m_nShadingKind, 2);
      EXPECT_EQ(dialog.m_bShowLines, 0);
    } else {
      // The same clicks leave no trace after Cancel: mode, kind and Line are as they were before
      // DoModal.
      EXPECT_EQ(dialog.m_nRenderMode, Options::kRenderShading) << "what it started with";
      EXPECT_EQ(dialog.m_nShadingKind, 1);
      EXPECT_EQ(dialog.m_bShowLines, 1);
    }
    // Text is not clicked in either pass, so it keeps its initial 1 whichever button closes the
    // dialog.
    EXPECT_EQ(dialog.m_bShowText, 1);
  }
}

TEST_F(AviDialogsTest, TheQualityCountsForMotionJpegOnlyAndKeepsItsRange) {
  struct Case {
    bool motionJpeg;
    const char* typed;
    bool closes;
    int quality;
  };
  // 0 and 101 lie just outside the range of 1 to 100 and "abc" is no number, so OK is refused and
  // quality stays at its initial 75. The last row types the same "abc" but returns to full frames,
  // where the text is not judged and OK closes with 75.
  const Case cases[] = {{true, "40", true, 40},   {true, "0", false, 75},  {true, "101", false, 75},
                        {true, "abc", false, 75}, {false, "abc", true, 75}};
  for (const Case& c : cases) {
    // The recorder is shared by all rows, so boxes left from a refused row would spoil the next
    // count.
    messages.boxes.clear();
    Compression dialog(loop);
    bool enabledAtStart = true, enabledWithJpeg = false;
    Later steps(loop, [&] {
      enabledAtStart = dialog.IsDlgItemEnabled(Compression::kQualityField);
      dialog.ClickButton(Compression::kMotionJpeg);
      enabledWithJpeg = dialog.IsDlgItemEnabled(Compression::kQualityField);
      dialog.SetDlgItemText(Compression::kQualityField, c.typed);
      // Switching back only after typing leaves the bad text in the field, which is the case the
      // last row needs.
      if (!c.motionJpeg) dialog.ClickButton(Compression::kUncompressed);
      dialog.ClickButton(platform::kIdOkButton);
      // A refused OK leaves the dialog open, and without this Cancel DoModal would not return.
      if (dialog.IsVisible()) dialog.ClickButton(platform::kIdCancelButton);
    });
    const int answer = dialog.DoModal();
    EXPECT_FALSE(enabledAtStart) << "whole frames at the start";
    EXPECT_TRUE(enabledWithJpeg);
    EXPECT_EQ(answer, c.closes ? platform::kIdOkButton : platform::kIdCancelButton) << c.typed;
    EXPECT_EQ(dialog.quality, c.quality) << c.typed;
    // The compression is compared only after an accepted OK, since a refused row ends in Cancel.
    if (c.closes) EXPECT_EQ(dialog.motionJpeg, c.motionJpeg) << c.typed;
    EXPECT_EQ(messages.boxes.size(), c.closes ? 0u : 1u) << c.typed;
  }
}

using Answers = testsupport::AviDialogAnswers;

TEST_F(AviDialogsTest, TheExportAsksBothAndKeepsTheCompressionForTheRun) {
  CHALVDoc doc;
  platform::MessageLoop& frameLoop = *scoped.frame.Loop();
  CHVExport::AviOptions options;
  bool jpegAtStart = true;
  {
    // The block ends these answers before the next ones are set up on the same loop. The first
    // callback only picks the render mode, while the compression callback presses its own closing
    // button.
    Answers answers(
        frameLoop, [](Options& d) { d.ClickButton(Options::kHiddenLines); },
        [&](Compression& d) {
          jpegAtStart = d.IsDlgButtonChecked(Compression::kMotionJpeg);
          d.ClickButton(Compression::kMotionJpeg);
          d.SetDlgItemText(Compression::kQualityField, "40");
          d.ClickButton(platform::kIdOkButton);
        });
    // An assertion, because the options checked below mean something only if both dialogs were
    // accepted.
    ASSERT_TRUE(AskAviOptions(doc, options));
  }
  EXPECT_FALSE(jpegAtStart);
  EXPECT_EQ(options.displayMode, 1);
  EXPECT_EQ(options.compression, platform::AviCompression::kMotionJpeg);
  EXPECT_EQ(options.quality, 40);

  // The next export starts on that choice; Cancel there ends the export.
  CHVExport::AviOptions again;
  // Starts at 0, outside the quality range, so the 40 expected below can only have come from the
  // field.
  int qualityShown = 0;
  bool jpegShown = false;
  {
    Answers answers(
        frameLoop, [](Options&) {},
        [&](Compression& d) {
          jpegShown = d.IsDlgButtonChecked(Compression::kMotionJpeg);
          qualityShown = std::stoi(d.GetDlgItemText(Compression::kQualityField));
          d.ClickButton(platform::kIdCancelButton);
        });
    EXPECT_FALSE(AskAviOptions(doc, again));
  }
  EXPECT_TRUE(jpegShown);
  EXPECT_EQ(qualityShown, 40);
  // Unlike the compression, the display mode is not carried over: the first export chose 1, and
  // this one is back at 2.
  EXPECT_EQ(again.displayMode, 2) << "the preset: shading";
}

}  // namespace
