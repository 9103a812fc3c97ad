// The document's handlers of 2-D Mode and the working-plane commands: the
// input lock, the start flags, the refusal in a 2-D drawing and the
// crosshair a switch to 3-D turns off.

#include "document/planecmds.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "docfixture.h"
#include "document/halvdoc.h"
#include "document/halvdoc_commandmap.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"

namespace {

// RunPlaneCommand must accept these three ids; the last test uses 10225 as one it turns down.
constexpr std::uint16_t kSetPlane = 10223;
constexpr std::uint16_t kResetPlane = 10224;
constexpr std::uint16_t kTwoDMode = 10430;
constexpr char kWarning[] =
    "This command cannot be executed in 2-D Mode.\nPlease turn off 2-D Mode before executing this command.";

// Stands in for the command engine: a test sets accept and locked beforehand, the handler calls
// in, and the lists and the beep count show afterwards what it asked for.
class FakeEngine final : public DocCommandEngine {
 public:
  int Start(CHALVDoc&, std::uint16_t id, std::uint16_t flags) override {
    // Noted before the answer is given, so a refused start is in the list as well.
    started.push_back({id, flags});
    return accept ? 1 : 0;
  }
  void Execute(CHALVDoc& doc, std::uint16_t id, std::uint16_t) override {
    // Without the toggle, a handler that looks at the mode after Execute would find it unchanged,
    // and the crosshair test could not tell a switch to 3-D from one to 2-D.
    executed.push_back(id);
    // The switch's case toggles the drawing.
    if (id == kTwoDMode) doc.m_n2DDrawing = doc.m_n2DDrawing ? 0 : 1;
  }
  void Feedback(CHALVDoc&, std::uint16_t) override {}
  bool InputLocked() const override { return locked; }
  void Beep() override { ++beeps; }

  struct Started {
    std::uint16_t id;
    std::uint16_t flags;
  };
  // By default the engine is unlocked and accepts, which the tests without a table rely on.
  bool accept = true;
  bool locked = false;
  int beeps = 0;
  std::vector<Started> started;
  std::vector<std::uint16_t> executed;
};

struct Case {
  const char* what;
  std::uint16_t id;
  bool twoD;
  bool locked;
  bool accept;
  // What should happen.
  bool warns;
  int beeps;
  std::uint16_t startFlags;  // 0: nothing started
  bool executes;
};

TEST(PlaneCommandHandlers, StartRefuseAndWarnAsTheirRulesSay) {
  // Set plane only starts and leaves the execution for later, and it does not ask for the lock.
  // Reset plane and 2-D Mode beep and stop when locked, and otherwise execute at once if the start
  // is accepted. Both plane commands warn in a 2-D drawing before anything starts, while 2-D Mode
  // must run there, being the way out of it.
  const Case cases[] = {
      {"set plane in 3-D starts", kSetPlane, false, false, true, false, 0, kStartEndRunning, false},
      {"set plane in 2-D warns", kSetPlane, true, false, true, true, 0, 0, false},
      {"set plane ignores the lock", kSetPlane, false, true, true, false, 0, kStartEndRunning, false},
      {"reset in 3-D interrupts and runs", kResetPlane, false, false, true, false, 0, kStartForce, true},
      {"reset in 2-D warns", kResetPlane, true, false, true, true, 0, 0, false},
      {"reset while locked beeps", kResetPlane, false, true, true, false, 1, 0, false},
      {"reset refused starts nothing more", kResetPlane, false, false, false, false, 0, kStartForce, false},
      {"2-D mode runs", kTwoDMode, false, false, true, false, 0, kStartEndRunning, true},
      {"2-D mode from 2-D runs too", kTwoDMode, true, false, true, false, 0, kStartEndRunning, true},
      {"2-D mode while locked beeps", kTwoDMode, false, true, true, false, 1, 0, false},
  };
  for (const Case& c : cases) {
    // App, message recorder, document and engine are new for each case, so no count carries over.
    testsupport::ScopedApp app;
    testsupport::RecordingMessageBox messages;
    CHALVDoc doc;
    doc.ResetDocument();
    // Set after the reset, which could otherwise put the mode back.
    doc.m_n2DDrawing = c.twoD ? 1 : 0;
    FakeEngine engine;
    engine.locked = c.locked;
    engine.accept = c.accept;
    // True also when the command warned, beeped or was refused: the result says that the id
    // belongs here, not that the command ran.
    ASSERT_TRUE(RunPlaneCommand(doc, c.id, engine)) << c.what;
    ASSERT_EQ(messages.boxes.size(), c.warns ? 1u : 0u) << c.what;
    if (c.warns) {
      EXPECT_EQ(messages.boxes[0].text, kWarning) << c.what;
      EXPECT_EQ(messages.boxes[0].caption, "Warning") << c.what;
      EXPECT_EQ(messages.boxes[0].modalFlagWhileShown, 1) << c.what;
    }
    EXPECT_EQ(engine.beeps, c.beeps) << c.what;
    if (c.startFlags == 0) {
      EXPECT_TRUE(engine.started.empty()) << c.what;
    } else {
      ASSERT_EQ(engine.started.size(), 1u) << c.what;
      EXPECT_EQ(engine.started[0].id, c.id) << c.what;
      EXPECT_EQ(engine.started[0].flags, c.startFlags) << c.what;
    }
    EXPECT_EQ(engine.executed.size(), c.executes ? 1u : 0u) << c.what;
  }
}

TEST(PlaneCommandHandlers, ASwitchTo3DTurnsTheCrosshairOff) {
  for (bool fromTwoD : {true, false}) {
    testsupport::ScopedApp app;
    CHALVDoc doc;
    doc.ResetDocument();
    // The frame has to know this document as the active one, as it would when a user gives the
    // command.
    app.frame.SetActiveChildDocument(&doc);
    doc.m_n2DDrawing = fromTwoD ? 1 : 0;
    // The crosshair is kept in two places, the application's setting and the document's flag, and
    // a switch must leave the two in agreement.
    app.app.m_nCrosshair = 1;
    doc.m_bEnableCrosshair = true;
    FakeEngine engine;
    RunPlaneCommand(doc, kTwoDMode, engine);
    // Into 3-D: both off; into 2-D: both kept.
    EXPECT_EQ(app.app.m_nCrosshair, fromTwoD ? 0 : 1) << fromTwoD;
    EXPECT_EQ(doc.m_bEnableCrosshair, !fromTwoD) << fromTwoD;
    // The document is destroyed before the app at the end of the round, so the frame must let go
    // of the pointer first.
    app.frame.SetActiveChildDocument(nullptr);
  }
}

TEST(PlaneCommandHandlers, TheMapOpensTheirRoads) {
  // A command needs all three to be reachable: an entry in the map, a handler marked as built, and
  // a case in the document's dispatch.
  for (std::uint16_t id : {kSetPlane, kResetPlane, kTwoDMode}) {
    const DocCommandEntry* entry = FindDocCommand(id);
    ASSERT_NE(entry, nullptr) << id;
    EXPECT_TRUE(IsDocCommandHandlerBuilt(*entry)) << id;
    EXPECT_TRUE(CHALVDoc::HasDispatchCase(id)) << id;
  }
  testsupport::ScopedApp app;
  CHALVDoc doc;
  FakeEngine engine;
  // False leaves the id to the caller, with nothing handled.
  EXPECT_FALSE(RunPlaneCommand(doc, 10225, engine));
}

}  // namespace
