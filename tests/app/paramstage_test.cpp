/*
 * Applies the pending-parameter list to a current drawing and checks where colour, layer, line
 * style and the more-input flag end up in the application and the document. The fixture connects
 * its document to the frame for each test and disconnects it afterwards. Tests file their
 * parameters first and then call Stage, which applies them for one command and origin and normally
 * uses up the list. With kStartEndRunning alone the list stays filed, so that test frees it
 * itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "support/appfixture.h"

namespace {

constexpr std::uint16_t kLine = 10025;
constexpr std::uint16_t kDisplayGrid = 10333;
constexpr std::uint16_t kCustomColor = 10023;
constexpr double kUnit = 8.0;

// The current drawing of an application whose commands came from a macro.
class ParameterStageTest : public ::testing::Test {
 protected:
  ParameterStageTest() {
    doc.ResetDocument();
    doc.m_dDrawingUnit = kUnit;
    scoped.frame.SetActiveChildDocument(&doc);
  }
  ~ParameterStageTest() override { scoped.frame.SetActiveChildDocument(nullptr); }
  CHALVApp& app() { return scoped.app; }
  void Stage(std::uint16_t command, std::uint16_t flags = kStartMacro) {
    app().ApplyPendingParameters(&doc, command, flags);
  }

  // Must stay ahead of doc, so that the application outlives the document.
  testsupport::ScopedApp scoped;
  CHALVDoc doc;
};

TEST_F(ParameterStageTest, ColourGoesToTheDrawingColourOrTheGridColour) {
  struct Case {
    std::uint16_t command;
    const char* value;
    bool taken;
  } cases[] = {
      {kLine, "10, 20, 30", true},
      {kLine, "266 20 30", true},  // each number by its low byte
      {kLine, "10,20", false},     // another count is ignored
      {kLine, "10,20,30,40", false},
      {kDisplayGrid, "10,20,30", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " " << c.value);
    app().m_crCurrentColor = 0x02000000;
    app().m_crGridColor = 0x02C0C0C0;
    doc.m_crColor = 0x02000000;
    doc.m_crGridColor = 0x02C0C0C0;
    app().AddPendingParameter(kParamColor, c.value);
    Stage(c.command);
    // The numbers fill the bytes from the lowest up, below the high byte 0x02. 266 gives the same
    // result as 10, since 266 - 256 = 10.
    const std::int32_t expected = c.taken ? 0x02000000 + 10 + 20 * 256 + 30 * 65536 : 0;
    if (c.command == kDisplayGrid) {
      EXPECT_EQ(app().m_crGridColor, expected);
      EXPECT_EQ(doc.m_crGridColor, expected);
      EXPECT_EQ(app().m_crCurrentColor, 0x02000000) << "the drawing colour stays";
    } else {
      EXPECT_EQ(app().m_crCurrentColor, c.taken ? expected : 0x02000000);
      EXPECT_EQ(doc.m_crColor, c.taken ? expected : 0x02000000);
      EXPECT_EQ(app().m_crGridColor, 0x02C0C0C0);
    }
    EXPECT_EQ(app().PendingParameterCount(), 0u) << "the list is freed";
  }
}

TEST_F(ParameterStageTest, CustomColourTakesTheTextAsItsArgument) {
  // The text is read back from the running command, so the command is started first.
  ASSERT_EQ(app().StartCommand(&doc, kCustomColor, kStartNoOptionBox), 1);
  app().m_crCurrentColor = 0x02000000;
  app().AddPendingParameter(kParamColor, "1,2,3");
  Stage(kCustomColor);
  std::string text;
  doc.GetCommandText(text);
  EXPECT_EQ(text, "1,2,3");
  EXPECT_EQ(app().m_crCurrentColor, 0x02000000);
  doc.ExecuteCommand(kCustomColor, kFinishClearStack, 0, nullptr);
}

TEST_F(ParameterStageTest, LayerLineStyleAndMoreInput) {
  app().AddPendingParameter(kParamLayer, "5");
  app().AddPendingParameter(kParamLineStyle, "2, 0.5, 0.25");
  app().AddPendingParameter(kParamMoreInputFollows, "");
  Stage(kLine, kStartTyped);
  EXPECT_EQ(doc.m_nLayer, 5);
  EXPECT_EQ(app().m_byLineType, 2);
  // Scale and thickness are multiplied by the unit, giving 0.5 * 8 = 4 and 0.25 * 8 = 2; the style
  // number is stored as given.
  EXPECT_FLOAT_EQ(app().m_fLineScale, static_cast<float>(0.5 * kUnit));
  EXPECT_FLOAT_EQ(app().m_fLineBold, static_cast<float>(0.25 * kUnit));
  EXPECT_EQ(doc.m_nLineType, 2);
  EXPECT_DOUBLE_EQ(doc.m_dLineScale, 0.5 * kUnit);
  EXPECT_DOUBLE_EQ(doc.m_dLineThickness, 0.25 * kUnit);
  EXPECT_TRUE(app().m_bMoreInputFollows);

  // The next stage starts with the flag clear.
  Stage(kLine);
  EXPECT_FALSE(app().m_bMoreInputFollows);
}

TEST_F(ParameterStageTest, OtherOriginsLeaveTheListForTheirCommand) {
  app().AddPendingParameter(kParamLayer, "7");
  Stage(kLine, kStartEndRunning);
  EXPECT_NE(doc.m_nLayer, 7);
  EXPECT_EQ(app().PendingParameterCount(), 1u);
  app().FreePendingParameters();
}

}  // namespace
