// The program's auto-save pass reaches the open drawings: a modified,
// idle drawing gets its "(AutoSave)" copy at the interval; a busy one
// defers the pass.

#include <gtest/gtest.h>

#include "document/docfixture.h"
#include "filecmdfixture.h"
#include "platform/system/paths.h"

namespace {

class ProgramAutoSave : public filecmdtest::DrawingWindowsFixture {};

TEST_F(ProgramAutoSave, WritesTheCopyOfAModifiedIdleDrawingAndDefersABusyOne) {
  const std::string path = SavedDrawing("plan.hv", 3);
  AnswerDialogWith({path});
  Command(57601);
  Pump();
  ASSERT_EQ(Children(), 1u);
  CHALVDoc* doc = frame().GetActiveChildDocument();
  ASSERT_NE(doc, nullptr);
  doctest::AddLine(*doc, 0, 0, 50, 50);
  doc->SetModifiedFlag(true);
  frame().m_autoSave.mode = 1;
  frame().m_autoSave.minutes = 1;
  const std::string copy = scoped.settingsDir.path() + "/plan(AutoSave).hv";

  // Busy in a command other than the idle selection: nothing is written.
  const std::uint16_t idle = doc->m_wRunningCommand;
  doc->m_wRunningCommand = 10019;
  frame().m_autoSave.pending = true;
  app().RunFrameAutoSave();
  EXPECT_FALSE(platform::FileExists(copy));
  EXPECT_TRUE(doc->IsModified());

  doc->m_wRunningCommand = idle == 10000 || idle == 10001 ? idle : 10000;
  frame().m_autoSave.pending = true;
  app().RunFrameAutoSave();
  EXPECT_TRUE(platform::FileExists(copy));
  EXPECT_FALSE(doc->IsModified());
  // Closing still asks about the changes.
  boxes.answers.push_back(platform::kIdNo);
  Command(57602);
  Pump();
  ASSERT_FALSE(boxes.boxes.empty());
  EXPECT_NE(boxes.boxes.back().text.find("plan"), std::string::npos) << boxes.boxes.back().text;
}

}  // namespace
