// The hatch style dialog on its real window: it opens with the first
// selected hatch's pattern, scale and angle and no box ticked; the list,
// the typed fields and the spinners tick their boxes; OK writes the ticked
// values into every selected hatch as one undo step, Cancel writes
// nothing; the spinners keep what their fields show; opened from the bar
// or from the Multiple panel's button it writes the same records.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/tablesnapshot.h"
#include "document/infocmds.h"
#include "frame/hatchpatterns.h"
#include "platform/dialogs/dialoginput.h"
#include "support/later.h"
#include "support/templatecheck.h"
#include "ui/dialogs/command/optionboxfixture.h"
#include "ui/infobox/styles/styledialogs.h"

namespace {

using testsupport::Later;
using D = CHatchStyleDialog;
using K = platform::ControlKind;

constexpr int kStatic = -1;
constexpr std::uint16_t kCmdUndo = 57643;
constexpr double kNear = 1e-6;
constexpr double kPi = 3.14159265358979323846;
// Two file patterns, then the seven system styles.
const char* const kPatternFile =
    "LINES0\n1,0\n0, 0,0, 0,3\n"
    "CROSS\n2,0\n0, 0,0, 0,3\n90, 0,0, 0,3\n";
constexpr int kFilePatterns = 2;
constexpr int kCrossEntry = 1;
constexpr int kWinCrossEntry = kFilePatterns + 5;

PointRecord P(double x, double y) { return PointRecord{x, y, 0.0, 0.0, 0}; }

TEST(HatchStyleTemplate, HasItsSizeCaptionAndControls) {
  const testsupport::ExpectedTemplate expected{
      D::kTemplate, 220, 190, "Hatch",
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
       {K::kGroupBox, kStatic, "Apply"},
       {K::kCheckBox, D::kApplyPattern, "Hatch Pattern", "TABSTOP"},
       {K::kCheckBox, D::kApplyScale, "Hatch Scale", "TABSTOP"},
       {K::kCheckBox, D::kApplyAngle, "Hatch Angle", "TABSTOP"},
       {K::kDefPushButton, platform::kIdOkButton, "OK", "TABSTOP"},
       {K::kPushButton, platform::kIdCancelButton, "Cancel", "TABSTOP"}}};
  EXPECT_TRUE(testsupport::TemplateMatches(expected));
}

class HatchStyleDialogTest : public testsupport::OptionBoxTest {
 protected:
  void SetUp() override {
    OptionBoxTest::SetUp();
    if (IsSkipped()) return;
    const std::string path = scoped.settingsDir.path() + "/HVHATCH.SYS";
    std::ofstream(path) << kPatternFile;
    ASSERT_EQ(frame().m_patternTables.LoadHatchFile(path), HatchLoadResult::kLoaded);
    Build();
  }
  void TearDown() override {
    app().m_nGeographicAngle = 0;
    OptionBoxTest::TearDown();
  }
  void Build() {
    EmptyDrawing();
    // The first hatch at 0 degrees, scale 2; the second at 45, scale 1.
    hatches = {
        AddEntity(kEntHatch, {P(0, 0), P(50, 0), P(50, 50), P(0, 50), P(0, 0), P(1, 0)}, "CROSS"),
        AddEntity(kEntHatch, {P(60, 0), P(90, 0), P(90, 30), P(60, 30), P(60, 0), P(60.7071, 0.7071)}, "LINES0")};
    doc.SetEntityLineScale(hatches[0], 2.0);
    doc.SetEntityLineScale(hatches[1], 1.0);
    line = AddEntity(kEntVector, {P(0, 100), P(20, 100)}, "");
    doc.ClearUndoHistory();
    for (const std::int32_t e : {hatches[0], hatches[1], line}) doc.SetEntityFlags(e, kMarkSelected);
    doc.RebuildSelectionList();
  }

  // Opens the dialog as the hatch style command does; the steps end it.
  void Run(const StyleDialogOpening& opening, std::function<void(D&)> steps) {
    const std::optional<HatchStyleRequest> request = HatchStyleRequestFor(
        doc, frame().m_patternTables.HatchPatternNames(), app().m_nGeographicAngle != 0);
    ASSERT_TRUE(request.has_value());
    Later later(app().m_messageLoop, [&] {
      auto* running = dynamic_cast<D*>(platform::Dialog::RunningModal());
      ASSERT_NE(running, nullptr);
      modalWhileShown = frame().m_nModal;
      steps(*running);
    });
    RunHatchStyleDialogFor(frame(), doc, *request, opening);
  }

  static void TypeInto(platform::Dialog& d, int field, const std::string& value) {
    platform::ActivateDialog(d);
    d.SetFocusToDlgItem(field);
    d.SelectDlgItemText(field);
    platform::TypeKeys(d, value);
  }
  static std::vector<bool> Ticks(const platform::Dialog& d) {
    return {d.IsDlgButtonChecked(D::kApplyPattern), d.IsDlgButtonChecked(D::kApplyScale),
            d.IsDlgButtonChecked(D::kApplyAngle)};
  }

  std::string Pattern(std::int32_t e) {
    std::string text;
    doc.GetEntityTextCString(e, text);
    return text;
  }
  // The angle point relative to the first point.
  PointRecord Direction(std::int32_t e) {
    std::vector<PointRecord> p(PointWorkBuffer::kCapacity);
    std::int32_t n = 0;
    doc.GetEntityPoints(e, p.data(), n);
    return P(p[static_cast<std::size_t>(n - 1)].x - p[0].x, p[static_cast<std::size_t>(n - 1)].y - p[0].y);
  }

  std::vector<std::int32_t> hatches;
  std::int32_t line = 0;
  int modalWhileShown = -1;
};

// The first selected hatch's values, nothing ticked; WIN_CROSS picked in
// the list ticks "Hatch Pattern" alone; OK gives both hatches that name,
// leaving scales, angles and the line; one Undo takes it back.
TEST_F(HatchStyleDialogTest, ChosenPatternGoesToEverySelectedHatchAsOneStep) {
  const auto before = snapshot::Take(doc);
  std::vector<bool> opened, picked;
  Run({}, [&](D& d) {
    EXPECT_EQ(d.GetCurSel(D::kPatternList), kCrossEntry);
    EXPECT_EQ(d.GetDlgItemText(D::kNameField), "CROSS");
    EXPECT_EQ(d.GetDlgItemText(D::kScaleField), "2.00");
    EXPECT_EQ(d.GetDlgItemText(D::kAngleField), "0");
    EXPECT_EQ(d.ListViewItemCount(D::kPatternList), kFilePatterns + kSystemHatchStyleCount);
    opened = Ticks(d);
    platform::ActivateDialog(d);
    d.SetFocusToDlgItem(D::kPatternList);
    for (int i = kCrossEntry; i < kWinCrossEntry; ++i) platform::PressKey(d, platform::kVkDown);
    EXPECT_EQ(d.GetDlgItemText(D::kNameField), "WIN_CROSS");
    picked = Ticks(d);
    ASSERT_TRUE(platform::ClickDlgItem(d, platform::kIdOkButton));
  });
  EXPECT_EQ(modalWhileShown, 1);
  EXPECT_EQ(opened, (std::vector<bool>{false, false, false}));
  EXPECT_EQ(picked, (std::vector<bool>{true, false, false}));
  for (const std::int32_t e : hatches) EXPECT_EQ(Pattern(e), "WIN_CROSS");
  EXPECT_NEAR(doc.GetEntityLineScale(hatches[0]), 2.0, kNear);
  EXPECT_NEAR(doc.GetEntityLineScale(hatches[1]), 1.0, kNear);
  EXPECT_NEAR(Direction(hatches[1]).y, 0.7071, kNear);
  EXPECT_EQ(doc.m_nUndoSteps, 1);
  ASSERT_EQ(doc.DispatchCommand(kCmdUndo, 0), 1);
  EXPECT_EQ(snapshot::Take(doc).content, before.content);
}

TEST_F(HatchStyleDialogTest, CancelWritesNothing) {
  const auto before = snapshot::Take(doc);
  Run({}, [&](D& d) {
    TypeInto(d, D::kScaleField, "7");
    ASSERT_TRUE(platform::ClickSpinnerArrow(d, D::kAngleSpinner, true));
    ASSERT_TRUE(platform::ClickDlgItem(d, platform::kIdCancelButton));
  });
  EXPECT_EQ(snapshot::Take(doc).content, before.content);
  EXPECT_EQ(doc.m_nUndoSteps, 0);
}

// The spinners step, the field shows the value clamped to its range and
// rounded to its decimals, the dialog keeps what is shown and OK checks
// it against the range once more.
TEST_F(HatchStyleDialogTest, SpinnersKeepTheShownValueInsideTheRange) {
  struct Case {
    const char* name;
    int field;
    const char* start;
    int spinner;
    bool up;
    int clicks;
    const char* shown;
    double scale;      // written (scale cases)
    double direction;  // written angle point's y (angle cases)
    std::size_t boxes;  // range messages at OK
  };
  const Case cases[] = {
      {"three ups from 355 stop at 360", D::kAngleField, "355", D::kAngleSpinner, true, 3, "360", 2.0, 0.0, 0},
      {"one up from 45 gives 47", D::kAngleField, "45", D::kAngleSpinner, true, 1, "47", 2.0, std::sin(47 * kPi / 180),
       0},
      {"down from 0.5 shows 0.00, OK writes the minimum", D::kScaleField, "0.5", D::kScaleSpinner, false, 1, "0.00",
       0.0001, 0.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    testsupport::RecordingMessageBox boxes;
    std::string shown;
    std::vector<bool> ticked;
    Run({}, [&](D& d) {
      TypeInto(d, c.field, c.start);
      d.SetFocusToDlgItem(D::kPatternList);
      for (int i = 0; i < c.clicks; ++i) ASSERT_TRUE(platform::ClickSpinnerArrow(d, c.spinner, c.up));
      shown = d.GetDlgItemText(c.field);
      ticked = Ticks(d);
      ASSERT_TRUE(platform::ClickDlgItem(d, platform::kIdOkButton));
    });
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(ticked[c.field == D::kScaleField ? 1 : 2], true);
    EXPECT_EQ(boxes.boxes.size(), c.boxes);
    for (const std::int32_t e : hatches) {
      if (c.field == D::kScaleField) {
        EXPECT_NEAR(doc.GetEntityLineScale(e), c.scale, 1e-7);
      } else {
        EXPECT_NEAR(Direction(e).y, c.direction, kNear);
      }
    }
  }
}

// With geographic angles a hatch along +x shows 90, and 90 written back
// leaves its direction as it was.
TEST_F(HatchStyleDialogTest, GeographicAnglesShowAndWriteTheSameDirection) {
  app().m_nGeographicAngle = 1;
  std::string shown;
  Run({}, [&](D& d) {
    shown = d.GetDlgItemText(D::kAngleField);
    TypeInto(d, D::kAngleField, "90");
    ASSERT_TRUE(platform::ClickDlgItem(d, platform::kIdOkButton));
  });
  EXPECT_EQ(shown, "90");
  for (const std::int32_t e : hatches) {
    EXPECT_NEAR(Direction(e).x, 1.0, kNear);
    EXPECT_NEAR(Direction(e).y, 0.0, kNear);
  }
}

// The same typed values from the bar and from the Multiple panel's button
// give the same records.
TEST_F(HatchStyleDialogTest, PanelAndBarOpeningsWriteTheSameRecords) {
  const auto steps = [&](D& d) {
    TypeInto(d, D::kScaleField, "3.5");
    TypeInto(d, D::kAngleField, "30");
    d.SetFocusToDlgItem(D::kPatternList);
    platform::PressKey(d, platform::kVkDown);
    ASSERT_TRUE(platform::ClickDlgItem(d, platform::kIdOkButton));
  };
  StyleDialogOpening fromPanel;
  fromPanel.fromPanel = true;
  fromPanel.anchor = platform::Rect{100, 100, 120, 120};
  Run(fromPanel, steps);
  const auto panelTables = snapshot::Take(doc);
  TearDown();
  SetUp();
  Run({}, steps);
  EXPECT_EQ(snapshot::Take(doc).content, panelTables.content);
  EXPECT_EQ(Pattern(hatches[0]), "WIN_SOLID");
}

// Enter moves the focus from the list to the scale, the angle and the list
// again (each field's text selected); Enter elsewhere is OK.
TEST_F(HatchStyleDialogTest, EnterMovesThroughTheFieldsAndIsOkElsewhere) {
  std::vector<int> focus;
  bool stillOpen = false;
  Run({}, [&](D& d) {
    platform::ActivateDialog(d);
    d.SetFocusToDlgItem(D::kPatternList);
    for (int i = 0; i < 3; ++i) {
      platform::PressKey(d, platform::kVkReturn);
      focus.push_back(d.FocusedDlgItem());
    }
    // Typed after Enter, the text replaces the whole field.
    platform::PressKey(d, platform::kVkReturn);
    platform::TypeKeys(d, "4");
    stillOpen = platform::Dialog::RunningModal() == &d;
    d.SetFocusToDlgItem(D::kApplyAngle);
    platform::PressKey(d, platform::kVkReturn);
  });
  EXPECT_EQ(focus, (std::vector<int>{D::kScaleField, D::kAngleField, D::kPatternList}));
  EXPECT_TRUE(stillOpen);
  // OK wrote the typed scale.
  for (const std::int32_t e : hatches) EXPECT_NEAR(doc.GetEntityLineScale(e), 4.0, kNear);
}

}  // namespace
