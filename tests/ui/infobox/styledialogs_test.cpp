// The style dialogs on their real windows: typed values tick their "Apply"
// boxes, OK writes the ticked values into the selection as one undo step,
// Cancel writes nothing, and the same dialog opened from the Info box's
// panel writes the same records as when opened from the bar.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/tablesnapshot.h"
#include "document/infocmds.h"
#include "document/undostore.h"
#include "platform/dialogs/dialoginput.h"
#include "support/later.h"
#include "ui/dialogs/command/optionboxfixture.h"
#include "ui/infobox/styles/styledialogs.h"

namespace {

using testsupport::Later;

constexpr int kTextSizeField = 3465;
constexpr int kTextSizeBox = 3468;
constexpr int kTextBox = 3467;
constexpr int kLineScaleField = 3219;
constexpr int kLineScaleBox = 3460;
constexpr int kLineTypeBox = 3459;
constexpr std::uint16_t kCmdUndo = 57643;
constexpr double kNear = 1e-6;
const std::string kFont = FormatFontSuffix(400, 0, 0, 34, "DejaVu Sans");

PointRecord P(double x, double y) { return PointRecord{x, y, 0.0, 0.0, 0}; }

class StyleDialogTest : public testsupport::OptionBoxTest {
 protected:
  void SetUp() override {
    OptionBoxTest::SetUp();
    if (IsSkipped()) return;
    Build();
  }
  void Build() {
    EmptyDrawing();
    text = AddEntity(kEntText2D, {P(0, 0), P(10, 0), P(0, 2), P(10, 2)}, "Hello" + kFont);
    line = AddEntity(kEntVector, {P(0, 10), P(20, 10)}, "");
    doc.ClearUndoHistory();
    doc.SetEntityFlags(text, kMarkSelected);
    doc.SetEntityFlags(line, kMarkSelected);
    doc.RebuildSelectionList();
  }

  // Runs the dialog of the command with the steps done in it; they end it.
  void Run(std::uint16_t command, const StyleDialogOpening& opening, std::function<void(platform::Dialog&)> steps) {
    Later later(app().m_messageLoop, [&] {
      platform::Dialog* running = platform::Dialog::RunningModal();
      ASSERT_NE(running, nullptr);
      modalWhileShown = frame().m_nModal;
      steps(*running);
    });
    RunStyleDialogFor(frame(), doc, command, opening);
  }

  static void TypeInto(platform::Dialog& d, int field, const std::string& value) {
    platform::ActivateDialog(d);
    d.SetFocusToDlgItem(field);
    d.SelectDlgItemText(field);
    platform::TypeKeys(d, value);
  }

  double TextHeight() {
    std::vector<PointRecord> p(PointWorkBuffer::kCapacity);
    std::int32_t n = 0;
    doc.GetEntityPoints(text, p.data(), n);
    return p[2].y - p[0].y;
  }

  std::int32_t text = 0;
  std::int32_t line = 0;
  int modalWhileShown = -1;
};

// Select a text, Text Options, type a size (which ticks Size), OK: the text
// has that height; one Undo gives the old one back.
TEST_F(StyleDialogTest, TypedTextSizeTicksItsBoxAndOkWritesIt) {
  bool sizeTicked = false;
  bool textTicked = true;
  Run(kCmdTextOptions, {}, [&](platform::Dialog& d) {
    EXPECT_EQ(d.GetDlgItemText(CTextStyleDialog::kTextField), "Hello");
    EXPECT_FALSE(d.IsDlgButtonChecked(kTextSizeBox)) << "the filled fields tick nothing";
    TypeInto(d, kTextSizeField, "5");
    sizeTicked = d.IsDlgButtonChecked(kTextSizeBox);
    textTicked = d.IsDlgButtonChecked(kTextBox);
    ASSERT_TRUE(platform::ClickDlgItem(d, platform::kIdOkButton));
  });
  EXPECT_TRUE(sizeTicked);
  EXPECT_FALSE(textTicked);
  EXPECT_EQ(modalWhileShown, 1);
  EXPECT_NEAR(TextHeight(), 5.0, kNear);
  std::string stored;
  doc.GetEntityTextCString(text, stored);
  EXPECT_EQ(stored, "Hello" + kFont);
  ASSERT_EQ(doc.DispatchCommand(kCmdUndo, 0), 1);
  // The undo gives the text back at the end of the table.
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
    if (doc.GetEntityType(e) == kEntText2D) text = e;
  EXPECT_NEAR(TextHeight(), 2.0, kNear);
}

TEST_F(StyleDialogTest, CancelWritesNothing) {
  const auto before = snapshot::Take(doc);
  Run(kCmdLineStyle, {}, [&](platform::Dialog& d) {
    TypeInto(d, kLineScaleField, "7");
    ASSERT_TRUE(platform::ClickDlgItem(d, platform::kIdCancelButton));
  });
  EXPECT_EQ(snapshot::Take(doc).marked, before.marked);
  EXPECT_EQ(doc.m_nUndoSteps, 0);
}

// The line style dialog from the bar and from the Multiple panel's button:
// the same typed scale and box give the same records.
TEST_F(StyleDialogTest, PanelAndBarOpeningsWriteTheSameRecords) {
  const auto typeScale = [&](platform::Dialog& d) {
    TypeInto(d, kLineScaleField, "3.5");
    EXPECT_TRUE(d.IsDlgButtonChecked(kLineScaleBox));
    EXPECT_FALSE(d.IsDlgButtonChecked(kLineTypeBox));
    ASSERT_TRUE(platform::ClickDlgItem(d, platform::kIdOkButton));
  };
  StyleDialogOpening fromPanel;
  fromPanel.fromPanel = true;
  fromPanel.anchor = platform::Rect{100, 100, 120, 120};
  Run(kCmdLineStyleAttributes, fromPanel, typeScale);
  const auto panelTables = snapshot::Take(doc);
  EXPECT_NEAR(doc.GetEntityLineScale(line), 3.5, kNear);

  TearDown();
  OptionBoxTest::SetUp();
  Build();
  Run(kCmdLineStyle, {}, typeScale);
  EXPECT_EQ(snapshot::Take(doc).content, panelTables.content);
}

// Enter in an input control moves the focus to the next one of the
// dialog's order (the last one presses its own button); the dialog stays.
TEST_F(StyleDialogTest, EnterMovesTheFocusAlongEachDialogsOrder) {
  struct Case {
    std::uint16_t command;
    std::vector<int> order;  // focus before the first Enter, then after each
  };
  const Case cases[] = {
      {kCmdLineStyle, {3218, 3219, 3220, 3218}},
      {kCmdArrowStyle, {3485, 3486, 3485}},
      {kCmdPointMarkStyle, {3477, 3478, 3477}},
      {kCmdTextOptions, {CTextStyleDialog::kTextField, kTextSizeField, CTextStyleDialog::kFontButton}},
      {kCmdDimensionStyle, {3489, 3474, 3475, CDimensionStyleDialog::kFontButton}},
      {kCmdMaterialStyle, {CMaterialStyleDialog::kList, CMaterialStyleDialog::kApplyButton}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    std::vector<int> seen;
    bool stillOpen = false;
    Run(c.command, {}, [&](platform::Dialog& d) {
      platform::ActivateDialog(d);
      d.SetFocusToDlgItem(c.order.front());
      seen.push_back(d.FocusedDlgItem());
      for (std::size_t i = 1; i < c.order.size(); ++i) {
        platform::PressKey(d, platform::kVkReturn);
        seen.push_back(d.FocusedDlgItem());
      }
      stillOpen = platform::Dialog::RunningModal() == &d;
      ASSERT_TRUE(platform::ClickDlgItem(d, platform::kIdCancelButton));
    });
    EXPECT_EQ(seen, c.order);
    EXPECT_TRUE(stillOpen);
  }
}

// Enter on a box of "Apply" is OK: the typed size is written.
TEST_F(StyleDialogTest, EnterOutsideTheFieldsIsOk) {
  Run(kCmdTextOptions, {}, [&](platform::Dialog& d) {
    TypeInto(d, kTextSizeField, "4");
    d.SetFocusToDlgItem(kTextSizeBox);
    platform::PressKey(d, platform::kVkReturn);
  });
  EXPECT_NEAR(TextHeight(), 4.0, kNear);
}

}  // namespace
