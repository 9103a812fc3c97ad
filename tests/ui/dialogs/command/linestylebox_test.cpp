// The Line Style Box: what it stores, what it applies and what it saves.

#include <gtest/gtest.h>

#include <string>

#include "app/coresettings.h"
#include "document/dispatchfixture.h"
#include "platform/system/profile.h"
#include "support/widgetapp.h"
#include "ui/dialogs/command/linestylebox.h"
#include "ui/dialogs/tools/toolcommands.h"

namespace dispatchtest {
namespace {

using Box = CLineStyleBoxDialog;
constexpr std::uint16_t kCmdUndo = 57643;
constexpr std::uint16_t kCmdTakeLineStyle = 10465;
constexpr int kDashed = 3;

class LineStyleBox : public DispatchFixture {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    DispatchFixture::SetUp();
    settings.app.frame.SetActiveChildDocument(&doc);
  }
  void TearDown() override {
    settings.app.frame.SetActiveChildDocument(nullptr);
    DispatchFixture::TearDown();
  }
  // Types a value into a field and leaves it, as the user does.
  static void Type(Box& box, int field, const char* text) {
    box.SetDlgItemText(field, text);
    box.WindowProc(platform::kWmCommand, platform::MakeCommandWParam(field, platform::kEnChange), 0);
    box.WindowProc(platform::kWmCommand, platform::MakeCommandWParam(field, platform::kEnKillFocus), -1);
  }
  std::int32_t LineTypeOf(std::int32_t e) const {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    return r.lineType;
  }
};

// Leaving a field stores its value in internal units at once, in the
// settings and in the drawing; a refused value keeps the one before.
TEST_F(LineStyleBox, LeavingAFieldStoresItsValue) {
  doc.m_dDrawingUnit = 16.0;
  app().m_fLineScale = 32.0f;
  app().m_fLineBold = 0.0f;
  Box box(app().m_messageLoop, nullptr, platform::kNoWindow, {});
  box.ShowModeless();
  EXPECT_EQ(box.GetDlgItemText(Box::kScaleField), "2.00");

  Type(box, Box::kScaleField, "3");
  EXPECT_FLOAT_EQ(app().m_fLineScale, 48.0f);
  EXPECT_DOUBLE_EQ(doc.m_dLineScale, 48.0);
  Type(box, Box::kWidthField, "0.5");
  EXPECT_FLOAT_EQ(app().m_fLineBold, 8.0f);
  EXPECT_DOUBLE_EQ(doc.m_dLineThickness, 8.0);

  Type(box, Box::kScaleField, "5000");
  EXPECT_FLOAT_EQ(app().m_fLineScale, 48.0f);
  EXPECT_EQ(box.GetDlgItemText(Box::kScaleField), "3.00");
  ASSERT_FALSE(boxes.boxes.empty());
  EXPECT_EQ(boxes.boxes.back().text, "Please enter a number between 0.001 and 1000.000");

  box.SetCurSel(Box::kLineTypeList, kDashed);
  box.WindowProc(platform::kWmCommand, platform::MakeCommandWParam(Box::kLineTypeList, platform::kCbnSelChange), 0);
  EXPECT_EQ(app().m_byLineType, kDashed);
  EXPECT_EQ(doc.m_nLineType, kDashed);
}

TEST_F(LineStyleBox, SaveAsDefaultWritesInternalUnits) {
  doc.m_dDrawingUnit = 16.0;
  Box box(app().m_messageLoop, nullptr, platform::kNoWindow, {});
  box.ShowModeless();
  box.SetDlgItemText(Box::kScaleField, "2");
  box.WindowProc(platform::kWmCommand, platform::MakeCommandWParam(Box::kScaleField, platform::kEnChange), 0);
  box.CheckDlgButton(Box::kFillCheck, true);
  box.ClickButton(Box::kSaveDefaultButton);
  const std::string& file = settings.app.SettingsFile();
  EXPECT_EQ(platform::ProfileReadString("Line Style", "Scale", "", file), "32.000000");
  EXPECT_EQ(platform::ProfileReadString("Line Style", "Fill", "", file), "1");
  EXPECT_EQ(platform::ProfileReadString("Line Style", "Type", "", file), std::to_string(app().m_byLineType));
}

// Apply to Whole restyles the line-like kinds only, and one Undo gives the
// old styles back.
TEST_F(LineStyleBox, ApplyToWholeTakesTheLinesAndIsOneUndoStep) {
  const std::int32_t line = AddLine(0, 0, 10, 0);
  const std::int32_t circle = Add(kEntCircleArc, {Pt(5, 5), Pt(7, 5), Pt(7, 5), Pt(5, 6)});
  const std::int32_t mark = Add(kEntPointMark, {Pt(1, 1), Pt(1, 1), Pt(2, 2)});
  const std::int32_t hatchLike = Add(kEntPlane, {Pt(0, 0), Pt(1, 0), Pt(1, 1)});
  doc.SetEntityLineType(mark, 2);
  doc.SetEntityLineType(hatchLike, 0);
  const std::vector<std::string> before = Take();
  app().m_byLineType = kDashed;
  Box box(app().m_messageLoop, nullptr, platform::kNoWindow, {});
  box.ShowModeless();
  box.ClickButton(Box::kApplyWholeButton);
  EXPECT_EQ(LineTypeOf(line), kDashed);
  EXPECT_EQ(LineTypeOf(circle), kDashed);
  EXPECT_EQ(LineTypeOf(mark), 2);
  EXPECT_EQ(LineTypeOf(hatchLike), 0);
  EXPECT_TRUE(doc.IsModified());
  ASSERT_EQ(doc.DispatchCommand(kCmdUndo, 0), 1);
  EXPECT_EQ(Take(), before);
}

// Fill Wide Line turns the drawing's switch over and makes it the setting;
// the entities already drawn keep theirs.
TEST_F(LineStyleBox, FillWideLineTurnsTheSwitchOnly) {
  const std::int32_t line = AddLine(0, 0, 10, 0);
  doc.m_bFilledWideLine = false;
  ASSERT_EQ(doc.DispatchCommand(Box::kCmdToggleFill, 0), 1);
  EXPECT_TRUE(doc.m_bFilledWideLine);
  EXPECT_EQ(app().m_nFillWideLine, 1);
  EntityRecord r{};
  doc.GetEntityRecord(line, r);
  EXPECT_EQ(r.filled, 0);
}

// Taking the style from an entity shows it in the open box.
TEST_F(LineStyleBox, TakenStyleShowsInTheOpenBox) {
  doc.m_dDrawingUnit = 4.0;
  const std::int32_t line = AddLine(0, 0, 100, 0);
  doc.SetEntityLineType(line, kDashed);
  doc.SetEntityLineScale(line, 12.0);
  ToolCommands tools(app(), settings.app.frame);
  tools.HandleCommand(ToolCommands::kCmdLineStyleBox, 0);
  ASSERT_NE(tools.LineStyleBox(), nullptr);
  app().m_pToolCommands.reset(&tools);
  Enter(kCmdTakeLineStyle, {Pt(50, 0)});
  doc.DispatchCommand(kCmdTakeLineStyle, 0);
  app().m_pToolCommands.release();
  EXPECT_EQ(app().m_byLineType, kDashed);
  EXPECT_EQ(tools.LineStyleBox()->GetCurSel(Box::kLineTypeList), kDashed);
  EXPECT_EQ(tools.LineStyleBox()->GetDlgItemText(Box::kScaleField), "3.00");
  // The command again takes the box away.
  tools.HandleCommand(ToolCommands::kCmdLineStyleBox, 0);
  EXPECT_EQ(tools.LineStyleBox(), nullptr);
}

}  // namespace
}  // namespace dispatchtest
