#pragma once
// The program started in this process (its windows offscreen) on a private
// bus daemon, with a client connected to the same bus and the object path
// of the active drawing. A test's own SetUp calls this one first and
// returns when it skipped or failed.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/halvapp.h"
#include "frame/mainframe.h"
#include "platform/bus/bus.h"
#include "startupfixture.h"
#include "support/busdaemon.h"
#include "support/recordingmessagebox.h"
#include "support/widgetapp.h"

namespace startuptest {

class ProgramOnBus : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    if (!daemon.Running()) GTEST_SKIP() << "dbus-daemon is not installed (scripts/install-deps.sh brings it)";
    busEnv = std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", daemon.Address());
    app = std::make_unique<CHALVApp>();
    boxes = std::make_unique<testsupport::RecordingMessageBox>();
    app->m_strProgramFolder = sandbox.Folder();
    ASSERT_TRUE(app->InitInstance());
    ASSERT_NE(app->m_pMainWnd, nullptr);
    std::string whyNot;
    client = platform::bus::SessionBus::ConnectTo(daemon.Address(), &whyNot);
    ASSERT_TRUE(client) << whyNot;
    constexpr char kApp[] = "Halvorine.Application";
    const platform::bus::Reply active = client->GetProperty(kApp, "/Halvorine/Application", kApp, "ActiveDocument");
    ASSERT_FALSE(active.Failed()) << active.errorMessage;
    document = std::get<platform::bus::ObjectPath>(active.values.at(0)).path;
    ASSERT_NE(document, "/");
  }
  void TearDown() override {
    client.reset();
    boxes.reset();
    if (app) app->ExitInstance();
    app.reset();
  }
  bool SetUpStopped() const { return IsSkipped() || HasFatalFailure(); }

  testsupport::BusDaemon daemon;
  std::unique_ptr<ScopedEnv> busEnv;
  ProgramSandbox sandbox;
  std::unique_ptr<CHALVApp> app;
  std::unique_ptr<testsupport::RecordingMessageBox> boxes;
  std::unique_ptr<platform::bus::SessionBus> client;
  std::string document;  // the active drawing's object path
};

}  // namespace startuptest
