// The on-screen calculator: what Compute makes of what is typed, what it
// refuses, and where the next calculator of the run opens.

#include <gtest/gtest.h>

#include <string>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "support/widgetapp.h"
#include "ui/dialogs/tools/calculatordialog.h"
#include "ui/dialogs/tools/toolcommands.h"

namespace {

constexpr int kField = CCalculatorDialog::kField;

class Calculator : public ::testing::Test {
 protected:
  void SetUp() override { HALV_REQUIRE_WIDGETS(); }
  CHALVApp& App() { return app.app; }
  // Hands every queued message of the program's loop to its target.
  void Drain() {
    platform::Message m;
    for (int guard = 0; guard < 1000 && App().m_messageLoop.PeekMessage(m, platform::kPmRemove); ++guard)
      App().m_messageLoop.DispatchMessage(m);
  }
  testsupport::ScopedApp app;
  platform::MessageLoop loop;
  CalculatorPlace place;
};

struct Typed {
  const char* text;
  const char* shown;  // the field afterwards
  bool accepted;
};

TEST_F(Calculator, ComputesWhatANumericFieldReads) {
  App().m_nCoordPrec = 2;
  const Typed cases[] = {
      {"2*3+4", "10.00", true},
      {"[2+3]*4", "20.00", true},
      {"(1+2)*(3+4)", "21.00", true},
      {"[SQRT(16)]", "4.00", true},
      {"2^10", "1024.00", true},
      {"[SIN(30)]*4", "2.00", true},      // the functions take degrees
      {"2'6", "2.50", true},              // feet and inches, in feet
      {"1'6+1", "2.50", true},
      {"6\"*2", "1.00", true},
      {"7.5", "7.50", true},
      {"3-5", "7.50", false},              // below the range: the last value returns
      {"0", "7.50", false},
      {"1/0", "7.50", false},             // no answer: refused, not the left operand
      {"[4]/0", "7.50", false},
      {"abc", "7.50", false},
      {"[2+", "7.50", false},
      {"2e11", "7.50", false},             // above the range
  };
  testsupport::RecordingMessageBox boxes;
  CCalculatorDialog calculator(loop, place, nullptr, {});
  calculator.ShowModeless();
  for (const Typed& c : cases) {
    SCOPED_TRACE(c.text);
    const std::size_t before = boxes.boxes.size();
    calculator.SetDlgItemText(kField, c.text);
    EXPECT_EQ(calculator.Compute(), c.accepted);
    EXPECT_EQ(calculator.GetDlgItemText(kField), c.shown);
    // A refused entry shows the range, once.
    EXPECT_EQ(boxes.boxes.size() - before, c.accepted ? 0u : 1u);
    if (!c.accepted && boxes.boxes.size() > before) {
      EXPECT_EQ(boxes.boxes.back().text, "Please enter a number between 0.000 and 10000000000.000");
    }
  }
}

TEST_F(Calculator, ShowsTheRangesFloorFirstAndKeepsAComputedValue) {
  App().m_nCoordPrec = 2;
  CCalculatorDialog calculator(loop, place, nullptr, {});
  calculator.ShowModeless();
  EXPECT_EQ(calculator.GetDlgItemText(kField), "0.00");
  calculator.SetDlgItemText(kField, "2*3+4");
  ASSERT_TRUE(calculator.Compute());
  // Computing the result again leaves it.
  ASSERT_TRUE(calculator.Compute());
  EXPECT_EQ(calculator.GetDlgItemText(kField), "10.00");
  EXPECT_DOUBLE_EQ(calculator.value, 10.0);

  App().m_nCoordPrec = 0;
  testsupport::RecordingMessageBox boxes;
  calculator.SetDlgItemText(kField, "-1");
  EXPECT_FALSE(calculator.Compute());
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Please enter a number between 0 and 10000000000");
}

// The command opens one calculator only with a drawing; a closed one is
// gone, and the next opens where it stood.
TEST_F(Calculator, TheCommandKeepsOneCalculatorAndItsPlace) {
  ToolCommands tools(App(), app.frame);
  EXPECT_TRUE(tools.HandleCommand(ToolCommands::kCmdCalculator, 0));
  EXPECT_EQ(tools.Calculator(), nullptr);  // no drawing

  CHALVDoc doc;
  app.frame.SetActiveChildDocument(&doc);
  tools.HandleCommand(ToolCommands::kCmdCalculator, 0);
  CCalculatorDialog* first = tools.Calculator();
  ASSERT_NE(first, nullptr);
  tools.HandleCommand(ToolCommands::kCmdCalculator, 0);
  EXPECT_EQ(tools.Calculator(), first);
  EXPECT_EQ(first->WindowRect().left, 0);

  first->MoveWindow(120, 90);
  const platform::Rect stood = first->WindowRect();
  first->ClickButton(platform::kIdCancelButton);
  Drain();
  EXPECT_EQ(tools.Calculator(), nullptr);
  EXPECT_EQ(tools.CalculatorPlaceKept().left, stood.left);

  tools.HandleCommand(ToolCommands::kCmdCalculator, 0);
  ASSERT_NE(tools.Calculator(), nullptr);
  EXPECT_EQ(tools.Calculator()->WindowRect().left, stood.left);
  EXPECT_EQ(tools.Calculator()->WindowRect().top, stood.top);
  app.frame.SetActiveChildDocument(nullptr);
}

}  // namespace
