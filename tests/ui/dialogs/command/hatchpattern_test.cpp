// The hatch pattern chooser on its real window: the pattern list after the
// frame's table, the spinners' steps, the preview, and its results going
// to the Hatch box that opened it or staying with an opener without one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "document/infocmds.h"
#include "document/undostore.h"
#include "frame/hatchpatterns.h"
#include "platform/dialogs/dialoginput.h"
#include "support/later.h"
#include "support/templatecheck.h"
#include "ui/dialogs/command/hatchpatterndialog.h"
#include "ui/dialogs/command/optionboxfixture.h"
#include "ui/dialogs/command/sweephatchdialogs.h"

namespace {

using testsupport::Later;
using K = platform::ControlKind;
using D = CHatchPatternDialog;

constexpr std::uint16_t kCmdHatch = 10540;
constexpr int kBoxScaleField = 4113;
constexpr int kBoxAngleField = 4114;
constexpr int kBoxPatternName = 4115;
constexpr int kBoxPatternButton = 4116;
constexpr int kStatic = -1;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

// Two file patterns: horizontal lines 3 units apart, and a cross of them.
const char* const kPatternFile =
    "LINES0\n1,0\n0, 0,0, 0,3\n"
    "CROSS\n2,0\n0, 0,0, 0,3\n90, 0,0, 0,3\n";
constexpr int kFilePatterns = 2;
// File patterns come first in the list, 0 for LINES0 and 1 for CROSS, and the system styles follow
// from 2. This style has offset 5 among them, so its index is 2 + 5 = 7. A pattern added to
// kPatternFile moves it unless kFilePatterns is raised too.
constexpr int kWinCross = kFilePatterns + 5;  // "WIN_CROSS" in the list

TEST(HatchPatternTemplate, HasItsSizeCaptionAndControls) {
  // The controls are given with their identifiers, texts and styles. Labels and the group box
  // share the identifier -1, so they can't be looked up by it.
  const testsupport::ExpectedTemplate expected{
      D::kTemplate, 232, 126, "Hatch",
      {{K::kListBox, D::kPatternList, "", "TABSTOP"},
       {K::kGroupBox, kStatic, "Hatch Preview"},
       {K::kPushButton, D::kPreview, "", "DISABLED OWNERDRAW"},
       {K::kLeftText, kStatic, "Name:   "},
       {K::kEditText, D::kNameField, "", "READONLY"},
       {K::kLeftText, kStatic, "Scale:  "},
       {K::kEditText, D::kScaleField, "", "TABSTOP"},
       {K::kSpinner, D::kScaleSpinner, ""},
       {K::kLeftText, kStatic, "Angle:  "},
       {K::kEditText, D::kAngleField, "", "TABSTOP"},
       {K::kSpinner, D::kAngleSpinner, ""},
       {K::kDefPushButton, platform::kIdOkButton, "OK", "TABSTOP"},
       {K::kPushButton, platform::kIdCancelButton, "Cancel", "TABSTOP"}}};
  EXPECT_TRUE(testsupport::TemplateMatches(expected));
}

// Each test starts with the two patterns of kPatternFile loaded into the frame's table, and the
// list positions the tests expect rest on that. Choosers are driven in two ways: Shown opens one
// modeless, for direct access to its members, and WithSteps acts inside one that a call under test
// runs modally.
class HatchPatternDialogTest : public testsupport::OptionBoxTest {
 protected:
  void SetUp() override {
    OptionBoxTest::SetUp();
    if (IsSkipped()) return;
    const std::string path = scoped.settingsDir.path() + "/HVHATCH.SYS";
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before LoadHatchFile opens it.
    std::ofstream(path) << kPatternFile;
    ASSERT_EQ(frame().m_patternTables.LoadHatchFile(path), HatchLoadResult::kLoaded);
    doc.SetCommandFeedback(false);
  }

  // A chooser without a parent, shown, with the values given.
  struct Shown {
    Shown(platform::MessageLoop& loop, double angle, double scale, int pattern, HatchPatternParent* parent = nullptr)
        : dialog(loop, parent) {
      // The values go in before ShowModeless, because the controls are filled from them when the
      // dialog opens.
      dialog.angle = angle;
      dialog.scale = scale;
      dialog.patternIndex = pattern;
      dialog.ShowModeless();
    }
    D dialog;
  };

  // Runs `steps` inside the next modal dialog, which they must end.
  template <typename Ask>
  auto WithSteps(std::function<void(platform::Dialog&)> steps, Ask ask) {
    // The steps are scheduled before ask() runs, since ask() doesn't return until the modal dialog
    // has ended. They run from inside that dialog's own loop. Capturing by reference works because
    // `later` and `steps` live until WithSteps returns. A failed assertion in here leaves the
    // lambda only, not the test.
    Later later(app().m_messageLoop, [&] {
      platform::Dialog* running = platform::Dialog::RunningModal();
      ASSERT_NE(running, nullptr);
      // The frame's modal count is sampled while the dialog is up, so a test can expect 1 here and
      // 0 after the call has returned.
      modalWhileShown = frame().m_nModal;
      steps(*running);
    });
    return ask();
  }
  // The -1 stands until a dialog has been sampled, so it can't be mistaken for a real count.
  int modalWhileShown = -1;

  // Counts the pixels of one colour. The mask keeps the low 24 bits, so whatever the top byte
  // holds doesn't affect the comparison.
  static int Count(const platform::Image& image, std::uint32_t color) {
    int n = 0;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) n += (image.Pixel(x, y) & 0xFFFFFFu) == color ? 1 : 0;
    return n;
  }
};

TEST_F(HatchPatternDialogTest, ListsTheFilePatternsThenTheSystemStylesAndShowsTheChosenOne) {
  Shown shown(app().m_messageLoop, 30.0, 2.0, 1);
  D& d = shown.dialog;
  EXPECT_EQ(d.GetDlgItemText(D::kNameField), "CROSS");
  EXPECT_EQ(d.GetCurSel(D::kPatternList), 1);
  EXPECT_EQ(d.GetDlgItemText(D::kAngleField), "30");
  EXPECT_EQ(d.GetDlgItemText(D::kScaleField), "2.00");
  // The user moves down the list: the index and the name follow.
  platform::ActivateDialog(d);
  // The keys below must reach the list, so it gets the focus first. Index 1 plus five presses is
  // 6, the system style at offset 6 - 2 = 4.
  d.SetFocusToDlgItem(D::kPatternList);
  for (int i = 0; i < 5; ++i) platform::PressKey(d, platform::kVkDown);
  EXPECT_EQ(d.patternIndex, 6);
  EXPECT_EQ(d.GetDlgItemText(D::kNameField), "WIN_BKDIAGONAL");
  platform::PressKey(d, platform::kVkDown);
  platform::PressKey(d, platform::kVkDown);
  // Two more presses give 8, which must be the last entry: the file patterns and the system styles
  // together fill the list, with nothing after them.
  EXPECT_EQ(d.patternIndex, kFilePatterns + kSystemHatchStyleCount - 1);
  EXPECT_EQ(d.GetDlgItemText(D::kNameField), "WIN_DIAGCROSS");
}

TEST_F(HatchPatternDialogTest, TheSpinnersStepWithinTheirLimits) {
  struct Case {
    const char* what;
    int spinner;
    bool up;
    double angle;
    double scale;
    double angleAfter;
    double scaleAfter;
  };
  // The scale moves by 0.5 and the angle by 2. A scale step that would end at zero or below is
  // refused: 0.6 - 0.5 = 0.1 is taken, but 0.5 - 0.5 = 0 leaves 0.5. Angles wrap at a full turn
  // and keep their sign: 359 + 2 = 361 becomes 1, and -359 - 2 = -361 becomes -1.
  const Case cases[] = {
      {"0.6 steps down to 0.1", D::kScaleSpinner, false, 0, 0.6, 0, 0.1},
      {"0.1 stays", D::kScaleSpinner, false, 0, 0.1, 0, 0.1},
      {"0.5 stays", D::kScaleSpinner, false, 0, 0.5, 0, 0.5},
      {"up by a half", D::kScaleSpinner, true, 0, 1.0, 0, 1.5},
      {"not beyond the largest", D::kScaleSpinner, true, 0, 100000.0, 0, 100000.0},
      {"358 up is 0", D::kAngleSpinner, true, 358, 1, 0, 1},
      {"359 up is 1", D::kAngleSpinner, true, 359, 1, 1, 1},
      {"-358 down is 0", D::kAngleSpinner, false, -358, 1, 0, 1},
      {"-359 down is -1", D::kAngleSpinner, false, -359, 1, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shown shown(app().m_messageLoop, c.angle, c.scale, 0);
    D& d = shown.dialog;
    ASSERT_TRUE(platform::ClickSpinnerArrow(d, c.spinner, c.up));
    EXPECT_DOUBLE_EQ(d.angle, c.angleAfter);
    EXPECT_DOUBLE_EQ(d.scale, c.scaleAfter);
    // The stepped field shows the value and has the focus; the preview
    // waits for the timer.
    const int field = c.spinner == D::kScaleSpinner ? D::kScaleField : D::kAngleField;
    EXPECT_EQ(d.FocusedDlgItem(), field);
    EXPECT_TRUE(d.timerRunning);
    EXPECT_DOUBLE_EQ(d.previewedAngle, c.angle);
    EXPECT_DOUBLE_EQ(d.previewedScale, c.scale);
    // The timer's message is sent by hand, so the test doesn't depend on real time. Handling it
    // must stop the timer and bring the previewed values up to the stepped ones.
    d.WindowProc(platform::kWmTimer, D::kPreviewTimer, 0);
    EXPECT_FALSE(d.timerRunning);
    EXPECT_DOUBLE_EQ(d.previewedAngle, c.angleAfter);
    EXPECT_DOUBLE_EQ(d.previewedScale, c.scaleAfter);
  }
}

TEST_F(HatchPatternDialogTest, ThePreviewDrawsTheSystemStyleOrTheFilesLines) {
  // A system style: black cross-hatching on white, lines every 8 pixels.
  Shown shown(app().m_messageLoop, 0.0, 1.0, kWinCross);
  D& d = shown.dialog;
  const platform::Image cross = d.GrabDlgItem(D::kPreview);
  ASSERT_GT(cross.Width(), 16);
  ASSERT_GT(cross.Height(), 16);
  // White and black together must account for the whole image, which rules out a third colour such
  // as a border or a blended edge.
  EXPECT_EQ(Count(cross, kWhite) + Count(cross, kBlack), cross.Width() * cross.Height());
  EXPECT_GT(Count(cross, kBlack), 0);

  // A file pattern of horizontal lines: at angle 0 every row is all black
  // or all white; turned by 90 degrees, every column (a line's last pixel
  // at the rectangle's edge may be left out).
  const auto uniform = [](const platform::Image& image, bool rows) {
    // Returns the number of black rows or columns, or -1 as soon as one of them mixes colours.
    // Each is compared with its own pixel 1, from pixel 2 to the last but one, so the first and
    // last pixels don't count.
    const int outer = rows ? image.Height() : image.Width();
    const int inner = rows ? image.Width() : image.Height();
    int blackLines = 0;
    for (int a = 0; a < outer; ++a) {
      // `a` picks the row or column and `b` runs along it, so the coordinates change places
      // between the two directions.
      const auto at = [&](int b) { return image.Pixel(rows ? b : a, rows ? a : b) & 0xFFFFFFu; };
      for (int b = 2; b < inner - 1; ++b)
        if (at(b) != at(1)) return -1;
      blackLines += at(1) == kBlack ? 1 : 0;
    }
    return blackLines;
  };
  // Setting the member directly sends no notification, so the preview is redrawn explicitly before
  // it is grabbed. The angle and scale changes below need the same.
  d.patternIndex = 0;
  d.RedrawDlgItem(D::kPreview);
  const platform::Image lines = d.GrabDlgItem(D::kPreview);
  const int rows = uniform(lines, true);
  EXPECT_GT(rows, 2);
  d.angle = 90.0;
  d.RedrawDlgItem(D::kPreview);
  EXPECT_GT(uniform(d.GrabDlgItem(D::kPreview), false), 2);
  // At scale 2 the lines stand twice as far apart.
  d.angle = 0.0;
  d.scale = 2.0;
  d.RedrawDlgItem(D::kPreview);
  const int wider = uniform(d.GrabDlgItem(D::kPreview), true);
  // This check is needed beside the next one: a mixed image gives -1, which would also be less
  // than `rows`.
  EXPECT_GT(wider, 0);
  EXPECT_LT(wider, rows);
}

TEST_F(HatchPatternDialogTest, TheHatchBoxsButtonOpensItAndOkWritesTheChoiceBack) {
  // The settings are written before the box starts, because it takes its opening values from them:
  // pattern 0 is the LINES0 expected below.
  app().m_dHatchAngle = 10.0;
  app().m_dHatchScale = 1.0;
  app().m_nHatchID = 0;
  auto* box = StartBox<CHatchDialog>(kCmdHatch, false);
  ASSERT_NE(box, nullptr);
  platform::Dialog& window = *box->Window();
  EXPECT_TRUE(window.IsDlgItemEnabled(kBoxPatternButton));
  EXPECT_EQ(window.GetDlgItemText(kBoxPatternName), "LINES0");
  // A value typed into the box reaches the chooser.
  window.SetDlgItemText(kBoxAngleField, "20");
  Notify(box, kBoxAngleField, platform::kEnChange);

  struct Case {
    const char* what;
    bool ok;          // OK, else the caption's close or Cancel
    bool close;
    bool keptInBox;
  };
  // Closing by the caption keeps the choice just as OK does; Cancel alone discards it.
  const Case cases[] = {{"cancelled", false, false, false}, {"closed", false, true, true}, {"ok", true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // number[0] is the angle, number[1] the scale and choice[0] the pattern. They are put back for
    // each case, since "closed" leaves CROSS at 1.5 behind and "ok" would then start from there.
    // UpdateData(false) carries the members to the controls.
    box->number[0] = 20.0;
    box->number[1] = 1.0;
    box->choice[0] = 0;
    box->UpdateData(false);
    double shownAngle = 0.0;
    WithSteps(
        [&](platform::Dialog& d) {
          // The cast relies on the box's button opening this kind of dialog; nothing checks the
          // type at run time.
          auto& chooser = static_cast<D&>(d);
          shownAngle = chooser.angle;
          platform::ActivateDialog(d);
          d.SetFocusToDlgItem(D::kPatternList);
          platform::PressKey(d, platform::kVkDown);  // CROSS
          // One step up takes the scale from 1.0 to 1.5, so both the pattern and the scale differ
          // from the box's values before the dialog ends.
          ASSERT_TRUE(platform::ClickSpinnerArrow(d, D::kScaleSpinner, true));
          if (c.ok) {
            d.ClickButton(platform::kIdOkButton);
          } else if (c.close) {
            d.Loop()->SendMessage(d.Handle(), platform::kWmClose, 0, 0);
          } else {
            d.ClickButton(platform::kIdCancelButton);
          }
        },
        [&] { return window.ClickButton(kBoxPatternButton); });
    EXPECT_DOUBLE_EQ(shownAngle, 20.0);
    EXPECT_EQ(modalWhileShown, 1);
    EXPECT_EQ(frame().m_nModal, 0);
    EXPECT_EQ(box->choice[0], c.keptInBox ? 1 : 0);
    EXPECT_DOUBLE_EQ(box->number[1], c.keptInBox ? 1.5 : 1.0);
    EXPECT_EQ(window.GetDlgItemText(kBoxScaleField), c.keptInBox ? "1.50" : "1.00");
    EXPECT_EQ(window.GetDlgItemText(kBoxPatternName), c.keptInBox ? "CROSS" : "LINES0");
  }
  // The next point's read-back stores the choice.
  EXPECT_EQ(Read(), 1);
  EXPECT_EQ(app().m_nHatchID, 1);
  EXPECT_DOUBLE_EQ(app().m_dHatchScale, 1.5);
  EXPECT_DOUBLE_EQ(app().m_dHatchAngle, 20.0);
}

TEST_F(HatchPatternDialogTest, TheFloatingHatchBoxsCaptionCloseHidesItAsCancelDoes) {
  auto* box = StartBox<CHatchDialog>(kCmdHatch, false);
  ASSERT_NE(box, nullptr);
  platform::Dialog& window = *box->Window();
  box->ShowWindow(true);
  ASSERT_TRUE(window.IsVisible());
  // The close must hide the window without destroying it, as `window` is asked for its visibility
  // right after.
  window.Loop()->SendMessage(window.Handle(), platform::kWmClose, 0, 0);
  EXPECT_FALSE(window.IsVisible());
}

TEST_F(HatchPatternDialogTest, AnOpenerWithoutAParentReadsTheResultsAfterOk) {
  double angle = 5.0;
  double scale = 3.0;
  int pattern = 0;
  // With no parent to write to, the results come back through the three variables, which also
  // supply the opening values.
  const bool answered = WithSteps(
      [&](platform::Dialog& d) {
        platform::ActivateDialog(d);
        d.SetFocusToDlgItem(D::kAngleField);
        // The old text is selected first, so the typed digits replace the "5" instead of joining
        // it. Return then presses OK, the template's default button.
        d.SelectDlgItemText(D::kAngleField);
        platform::TypeKeys(d, "370");
        platform::PressKey(d, platform::kVkReturn);
      },
      [&] { return RunHatchPatternDialog(nullptr, angle, scale, pattern); });
  EXPECT_TRUE(answered);
  // Typed beyond a turn, the angle is wrapped into the range.
  EXPECT_DOUBLE_EQ(angle, 10.0);
  EXPECT_DOUBLE_EQ(scale, 3.0);
  EXPECT_EQ(pattern, 0);
}

// The Info box hatch panel's pattern button on a hatch over a square whose
// angle point lies at 0 degrees from its first point.
class HatchPanelButtonTest : public HatchPatternDialogTest {
 protected:
  std::int32_t AddHatch(const std::string& name) {
    // Five points close the square, and the sixth is the angle point. It lies 1 unit from the
    // first point, so its coordinates are the cosine and sine of the hatch angle.
    std::vector<PointRecord> points = {Pt(0, 0), Pt(4, 0), Pt(4, 4), Pt(0, 4), Pt(0, 0), Pt(1, 0)};
    // The vector grows by eight empty records, but the count handed to AddEntity stays 6, so they
    // are not among the hatch's points.
    points.resize(points.size() + 8);
    EXPECT_EQ(doc.AddEntity(kEntHatch, points.data(), 6, name, 1), 1);
    const std::int32_t e = doc.GetEntityCount() - 1;
    doc.SetEntityLineScale(e, 1.0);
    // The adding is closed as its own undo step and the count then set to 0, so a test sees just
    // the steps made after this.
    FinishUndoStep(doc);
    doc.m_nUndoSteps = 0;
    doc.SetEntityFlags(e, kMarkSelected);
    // The flag was set directly on the entity, so the selection list has to be rebuilt to include
    // it.
    doc.RebuildSelectionList();
    return e;
  }
  static PointRecord Pt(double x, double y) { return PointRecord{x, y, 0.0, 0.0, 0}; }
  std::string Text(std::int32_t e) const {
    std::string s;
    doc.GetEntityTextCString(e, s);
    return s;
  }
  PointRecord AnglePoint(std::int32_t e) const {
    PointRecord p{};
    // The angle point is the hatch's last point, hence the count minus 1.
    doc.GetEntityPoint(e, static_cast<int>(doc.GetEntityPointCount(e)) - 1, p);
    return p;
  }
  // Picks CROSS, types the angle and the scale and presses Enter.
  static void ChooseCross(platform::Dialog& d, const char* angle, const char* scale) {
    platform::ActivateDialog(d);
    d.SetFocusToDlgItem(D::kPatternList);
    // One press reaches CROSS only if the chooser opened on LINES0. The angle is typed last,
    // because Return ends the dialog.
    platform::PressKey(d, platform::kVkDown);
    d.SetFocusToDlgItem(D::kScaleField);
    d.SelectDlgItemText(D::kScaleField);
    platform::TypeKeys(d, scale);
    d.SetFocusToDlgItem(D::kAngleField);
    d.SelectDlgItemText(D::kAngleField);
    platform::TypeKeys(d, angle);
    platform::PressKey(d, platform::kVkReturn);
  }
};

TEST_F(HatchPanelButtonTest, OkWritesThePatternScaleAndAngleUnderOneUndoStep) {
  struct Case {
    const char* what;
    bool geographic;
    const char* angleShownFirst;
    double storedDegrees;  // of "30" typed
  };
  // In geographic mode the stored 0 shows as 90 - 0 = 90, and the typed 30 is stored as 90 - 30 =
  // 60.
  const Case cases[] = {
      {"mathematical angles", false, "0", 30.0},
      {"geographic angles show and take 90 minus the angle", true, "90", 60.0},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh document, so the first case's hatch and undo steps don't reach the
    // second.
    doc.ResetDocument();
    app().m_nGeographicAngle = c.geographic ? 1 : 0;
    const std::int32_t hatch = AddHatch("LINES0");
    std::string angleShown;
    std::string nameShown;
    const bool changed = WithSteps(
        [&](platform::Dialog& d) {
          angleShown = d.GetDlgItemText(D::kAngleField);
          nameShown = d.GetDlgItemText(D::kNameField);
          ChooseCross(d, "30", "2");
        },
        [&] { return RunHatchPanelPatternButton(doc, hatch); });
    ASSERT_TRUE(changed) << c.what;
    EXPECT_EQ(angleShown, c.angleShownFirst) << c.what;
    EXPECT_EQ(nameShown, "LINES0") << c.what;
    EXPECT_EQ(modalWhileShown, 1) << c.what;
    EXPECT_EQ(frame().m_nModal, 0) << c.what;
    EXPECT_EQ(Text(hatch), "CROSS") << c.what;
    EXPECT_DOUBLE_EQ(doc.GetEntityLineScale(hatch), 2.0) << c.what;
    const double a = c.storedDegrees * 3.1415926535898 / 180.0;
    EXPECT_NEAR(AnglePoint(hatch).x, std::cos(a), 1e-9) << c.what;
    EXPECT_NEAR(AnglePoint(hatch).y, std::sin(a), 1e-9) << c.what;

    // A single Undo must bring back the name, the scale and the angle point together, which shows
    // that the three changes share one step.
    ASSERT_EQ(Undo(doc), 1) << c.what;
    // The index is taken anew, as the restored hatch is expected at the end of the list and not
    // necessarily at its former index.
    const std::int32_t back = doc.GetEntityCount() - 1;
    EXPECT_EQ(Text(back), "LINES0") << c.what;
    EXPECT_DOUBLE_EQ(doc.GetEntityLineScale(back), 1.0) << c.what;
    EXPECT_NEAR(AnglePoint(back).x, 1.0, 1e-9) << c.what;
    EXPECT_NEAR(AnglePoint(back).y, 0.0, 1e-9) << c.what;
  }
  app().m_nGeographicAngle = 0;
}

TEST_F(HatchPanelButtonTest, CancelChangesNothingAndAnUnknownNameOpensOnTheFirstPattern) {
  const std::int32_t hatch = AddHatch("NOT_THERE");
  // Starting at -1 makes the 0 expected below proof that the steps ran and read the list.
  int shownSelection = -1;
  const bool changed = WithSteps(
      [&](platform::Dialog& d) {
        shownSelection = d.GetCurSel(D::kPatternList);
        d.EndDialog(platform::kIdCancelButton);
      },
      [&] { return RunHatchPanelPatternButton(doc, hatch); });
  EXPECT_FALSE(changed);
  EXPECT_EQ(shownSelection, 0);
  // The fallback to the first pattern affects the list's selection only; the hatch keeps its
  // unknown name.
  EXPECT_EQ(Text(hatch), "NOT_THERE");
  EXPECT_DOUBLE_EQ(doc.GetEntityLineScale(hatch), 1.0);
  EXPECT_EQ(doc.m_nUndoSteps, 0);
}

TEST_F(HatchPanelButtonTest, AnEntityThatIsNoHatchOpensNothing) {
  std::vector<PointRecord> line = {Pt(0, 0), Pt(5, 5)};
  line.resize(10);
  ASSERT_EQ(doc.AddEntity(kEntVector, line.data(), 2, std::string(), 1), 1);
  // No steps are scheduled here, so a dialog opened by mistake would have nobody to end it. The
  // next line checks that the writing function refuses the entity by itself, too.
  EXPECT_FALSE(RunHatchPanelPatternButton(doc, doc.GetEntityCount() - 1));
  EXPECT_FALSE(ApplyHatchPatternChoice(doc, doc.GetEntityCount() - 1, 0.0, 1.0, "CROSS", false));
}

}  // namespace
