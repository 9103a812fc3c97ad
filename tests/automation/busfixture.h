#pragma once
// The automation tests' bus: a private daemon with the program's side (the
// server, serving the registry) and a client connected to it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "automation/objectregistry.h"
#include "platform/bus/bus.h"
#include "platform/window/messages.h"
#include "support/busdaemon.h"
#include "support/pumpuntil.h"

namespace automationtest {

using testsupport::PumpUntil;

class ServerAndClient : public ::testing::Test {
 protected:
  // Connects both; a test then fills the registry and calls Serve.
  void SetUp() override {
    platform::EnsureEventLoopApplication();
    if (!daemon.Running()) GTEST_SKIP() << "dbus-daemon is not installed (scripts/install-deps.sh brings it)";
    std::string whyNot;
    server = platform::bus::SessionBus::ConnectTo(daemon.Address(), &whyNot);
    client = platform::bus::SessionBus::ConnectTo(daemon.Address(), &whyNot);
    ASSERT_TRUE(server && client) << whyNot;
  }
  void Serve() { ASSERT_TRUE(server->Serve(automation::kRootPath, registry)); }

  testsupport::BusDaemon daemon;
  automation::ObjectRegistry registry;
  std::unique_ptr<platform::bus::SessionBus> server, client;
};

}  // namespace automationtest
