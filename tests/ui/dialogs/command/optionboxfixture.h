#pragma once
// A shown main frame (offscreen) with one 2-D drawing and its view, the
// option boxes registered, and helpers that start a command, reach its box
// and drive the box's controls through its dialog window.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "frame/commandoptiondialog.h"
#include "frame/mainframe.h"
#include "platform/dialogs/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "support/widgetapp.h"
#include "ui/dialogs/command/registration.h"
#include "view/halvview.h"

namespace testsupport {

class OptionBoxTest : public ::testing::Test {
 protected:
  OptionBoxTest() : view(&doc) {}

  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    RegisterCommandOptionDialogs();
    frame().SetUserStoreFile(scoped.settingsDir.path() + "/user.ini");
    ASSERT_TRUE(frame().LoadFrame());
    frame().Window()->Show();
    EmptyDrawing();
    doc.AddView(&view);
    frame().SetActiveChildDocument(&doc);
    frame().SetActiveChildView(&view);
  }
  void TearDown() override {
    doc.DestroyOptionBox(0);
    frame().SetActiveChildView(nullptr);
    frame().SetActiveChildDocument(nullptr);
  }

  CHALVApp& app() { return scoped.app; }
  CMainFrame& frame() { return scoped.frame; }

  // The drawing emptied: 2-D, its drawing unit 1.
  void EmptyDrawing() {
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    doc.m_dDrawingUnit = 1.0;
  }
  // Adds an entity of the points as a command stores it (the reader of
  // the points takes a buffer of the work buffer's size); its index.
  std::int32_t AddEntity(unsigned type, std::vector<PointRecord> points, const std::string& text) {
    const auto count = static_cast<std::int32_t>(points.size());
    points.resize(PointWorkBuffer::kCapacity);
    EXPECT_EQ(doc.AddEntity(type, points.data(), count, text, 0), 1);
    return doc.GetEntityCount() - 1;
  }

  // Starts the command with its box in the strip (singleLine) or floating
  // form. The previous command's box goes first without being read back, so
  // that the settings a case sets are the ones the new box shows.
  CCommandOptionDialog* Start(std::uint16_t id, bool singleLine) {
    doc.DestroyOptionBox(0);
    doc.m_nUseSingleLine = singleLine ? 1 : 0;
    if (app().StartCommand(&doc, id, kStartEndRunning) != 1) return nullptr;
    return doc.m_engine.optionBoxes[0];
  }
  template <typename Box>
  Box* StartBox(std::uint16_t id, bool singleLine) {
    return dynamic_cast<Box*>(Start(id, singleLine));
  }
  int Read() {
    return app().ReadCommandOptions(&doc, doc.m_wRunningCommand, nullptr, nullptr, kInputStageQuery, nullptr,
                                    nullptr);
  }
  static platform::Dialog& Window(CCommandOptionDialog* box) { return *box->Window(); }
  // A control's notification as the window sends it.
  static void Notify(CCommandOptionDialog* box, int controlId, std::uint16_t code) {
    platform::Dialog& window = Window(box);
    window.Loop()->SendMessage(window.Handle(), platform::kWmCommand,
                               platform::MakeCommandWParam(static_cast<std::uint16_t>(controlId), code), 0);
  }
  // Types the text into the field (its change notification follows) and
  // leaves it.
  static void TypeAndLeave(CCommandOptionDialog* box, int controlId, const std::string& text) {
    Window(box).SetDlgItemText(controlId, text);
    Notify(box, controlId, platform::kEnKillFocus);
  }
  // The commands queued for the main frame, taken from the queue.
  std::vector<std::uint16_t> TakePostedCommands() {
    std::vector<std::uint16_t> ids;
    platform::Message m;
    for (int guard = 0; guard < 1000 && app().m_messageLoop.PeekMessage(m, platform::kPmRemove); ++guard)
      if (m.target == frame().Handle() && m.message == platform::kWmCommand)
        ids.push_back(platform::CommandIdOf(m.wParam));
    return ids;
  }

  ScopedApp scoped;
  CHALVDoc doc;
  CHALVView view;
};

}  // namespace testsupport
