// Repeat (10402): the last repeatable command is posted again as a typed
// command, with the file it used handed on as its file name.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "filecmdfixture.h"

namespace {

// Command numbers sent to the frame or expected back from it, and the parameter id under which a
// file name is handed on.
constexpr std::uint16_t kCmdFileNew = 57600;
constexpr std::uint16_t kCmdRepeat = 10402;
constexpr std::uint16_t kCmdLine = 10025;
constexpr std::uint16_t kCmdMergeCommand = 10043;
constexpr std::uint16_t kCmdLoadSymbolCommand = 10471;
constexpr std::uint16_t kCmdRunCommandFile = 10124;
constexpr std::uint16_t kCmdRunExecutableCommand = 10429;
constexpr std::uint16_t kCmdInsertSymbolFile = 10711;
constexpr std::uint16_t kParamFileName = 41037;

class RepeatCommand : public filecmdtest::DrawingWindowsFixture {
 protected:
  // The reference belongs to the frame's active child, so it stays good only while that drawing is
  // open.
  CHALVDoc& NewDrawing() {
    Command(kCmdFileNew);
    EXPECT_NE(frame().GetActiveChildDocument(), nullptr);
    return *frame().GetActiveChildDocument();
  }
  // The command posted to the frame, taken out of the queue.
  std::optional<platform::WParam> TakePostedCommand() {
    // The first command aimed at the frame is kept. Later commands and messages of other kinds are
    // taken out too and dropped, so the queue is drained for the next call. An empty result means
    // that no command was posted.
    std::optional<platform::WParam> found;
    platform::Message m;
    // The limit of 1000 messages ends the loop even if messages keep arriving.
    for (int guard = 0; guard < 1000 && app().m_messageLoop.PeekMessage(m, platform::kPmRemove); ++guard)
      if (m.message == platform::kWmCommand && m.target == frame().Handle() && !found) found = m.wParam;
    return found;
  }
};

}  // namespace

TEST_F(RepeatCommand, PostsTheLastCommandAsTypedWithItsFile) {
  struct Case {
    std::uint16_t last;
    const char* file;
    std::uint16_t posted;
    const char* pending;    // the file name handed on, or null for none
    const char* fileAfter;  // the repeat file name afterwards
  };
  // Two commands change when no file is known: 10043 and 10471 are posted as 10711 instead. 10429
  // without a file is posted unchanged. A file name that is handed on is also cleared from the
  // document.
  const Case cases[] = {
      {kCmdMergeCommand, "room.hv", kCmdMergeCommand, "room.hv", ""},
      {kCmdMergeCommand, "", kCmdInsertSymbolFile, nullptr, ""},
      {kCmdLoadSymbolCommand, "", kCmdInsertSymbolFile, nullptr, ""},
      {kCmdLoadSymbolCommand, "door.hvs", kCmdLoadSymbolCommand, "door.hvs", ""},
      {kCmdRunCommandFile, "steps.h3m", kCmdRunCommandFile, "steps.h3m", ""},
      {kCmdRunExecutableCommand, "", kCmdRunExecutableCommand, nullptr, ""},
      {kCmdLine, "room.hv", kCmdLine, nullptr, "room.hv"},  // a command without a file keeps it
  };
  CHALVDoc& doc = NewDrawing();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    // Drops commands left over from opening the drawing or from the case before, so that the one
    // read below comes from this repeat.
    TakePostedCommand();
    // Pending parameters belong to the application and outlive a case. Without this the count of 1
    // or 0 below would include older ones.
    app().FreePendingParameters();
    doc.m_engine.lastRepeatCommand = c.last;
    doc.m_strRepeatFileName = c.file;
    // Called directly, so no menu command passes through the frame; the next test takes the menu
    // route.
    doc.OnRepeatCommand();
    const std::optional<platform::WParam> posted = TakePostedCommand();
    ASSERT_TRUE(posted);
    // The origin is part of the parameter, so a repeat posted as a menu command would fail here
    // even with the right number.
    EXPECT_EQ(*posted, platform::MakeCommandWParam(c.posted, platform::kOriginCommandLine));
    if (c.pending) {
      ASSERT_EQ(app().PendingParameterCount(), 1u);
      EXPECT_EQ(app().PendingParameterAt(0)->paramId, kParamFileName);
      EXPECT_EQ(app().PendingParameterAt(0)->text, c.pending);
    } else {
      EXPECT_EQ(app().PendingParameterCount(), 0u);
    }
    EXPECT_EQ(doc.m_strRepeatFileName, c.fileAfter);
  }
  app().FreePendingParameters();
}

TEST_F(RepeatCommand, ReachedFromTheMenuAndQuietWithNothingToRepeat) {
  CHALVDoc& doc = NewDrawing();
  TakePostedCommand();
  // Zero stands for no command to repeat, and the menu command must then post nothing.
  doc.m_engine.lastRepeatCommand = 0;
  Command(kCmdRepeat);
  EXPECT_FALSE(TakePostedCommand());

  doc.m_engine.lastRepeatCommand = kCmdLine;
  Command(kCmdRepeat);
  const std::optional<platform::WParam> posted = TakePostedCommand();
  ASSERT_TRUE(posted);
  EXPECT_EQ(*posted, platform::MakeCommandWParam(kCmdLine, platform::kOriginCommandLine));
}
