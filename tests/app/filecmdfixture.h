#pragma once
// The application with a real main frame window (offscreen), the document
// template and the file, drawing and view command handlers, for tests of
// drawing windows and file commands.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "document/compounddoc.h"
#include "document/docfixture.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/window/window.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "support/widgetapp.h"

namespace filecmdtest {

class DrawingWindowsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::EnsureWidgetApp()) GTEST_SKIP() << "needs a widget application";
    frame().SetUserStoreFile(scoped.settingsDir.path() + "/user.ini");
    ASSERT_TRUE(frame().LoadFrame());
    frame().Window()->Show();
    app().m_pDocTemplate = std::make_unique<CHALVDocTemplate>();
    app().CreateFrameCommandHandlers(frame());
  }
  void TearDown() override {
    // The drawings' windows and the handlers go before the frame does.
    app().m_pDocTemplate.reset();
    app().ReleaseFrameCommandHandlers();
  }

  CHALVApp& app() { return scoped.app; }
  CMainFrame& frame() { return scoped.frame; }
  CHALVDocTemplate& docs() { return *app().m_pDocTemplate; }
  std::size_t Children() { return frame().Window()->Children().size(); }

  // Runs every queued message (the program's and the window system's).
  void Pump() {
    platform::ProcessPendingEvents();
    platform::Message m;
    for (int guard = 0; guard < 1000 && app().m_messageLoop.PeekMessage(m, platform::kPmRemove); ++guard)
      app().m_messageLoop.DispatchMessage(m);
    platform::ProcessPendingEvents();
  }
  // Sends a menu command to the frame.
  void Command(std::uint16_t id, std::uint16_t origin = 0) {
    app().m_messageLoop.SendMessage(frame().Handle(), platform::kWmCommand, platform::MakeCommandWParam(id, origin), 0);
  }

  // A saved drawing of `lines` lines in the test folder.
  std::string SavedDrawing(const std::string& name, int lines = 1) {
    CHALVDoc doc;
    for (int i = 0; i < lines; ++i) doctest::AddLine(doc, 0, i, 10, i + 5);
    CompoundDocument container(doc);
    const std::string path = scoped.settingsDir.path() + "/" + name;
    EXPECT_EQ(container.SaveDocument(path, ContainerSaveOptions{}), 1) << path;
    return path;
  }

  // The open dialog answers with these paths (or cancels when empty).
  void AnswerDialogWith(std::vector<std::string> paths) {
    app().m_fileDialogPresenter = [this, paths](const platform::FileDialogRequest& request) {
      requests.push_back(request);
      platform::FileDialogResult r;
      r.confirmed = !paths.empty();
      r.paths = paths;
      return r;
    };
  }

  testsupport::ScopedApp scoped;
  testsupport::RecordingMessageBox boxes;
  std::vector<platform::FileDialogRequest> requests;
};

}  // namespace filecmdtest
