#pragma once
// The drawing object's tests: a fake of a client's command-parameter
// object, and the drawing's object on the private bus with one such object
// of the client's.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/documentinput.h"
#include "automation/documentobject.h"
#include "automation/objectregistry.h"
#include "platform/bus/bus.h"
#include "busfixture.h"

namespace automationtest {

// Keeps the values members give it, and counts itself in `alive` while it
// lives (the members' own objects must go when their command has run).
class FakeParameters : public automation::CommandParameters, public automation::AutomationObject {
 public:
  explicit FakeParameters(int* alive = nullptr) : alive_(alive) {
    if (alive_) ++*alive_;
  }
  ~FakeParameters() override {
    if (alive_) --*alive_;
  }
  FakeParameters(const FakeParameters&) = delete;
  FakeParameters& operator=(const FakeParameters&) = delete;

  void SetShowCmdLine(bool show) override { given.showCmdLine = show; }
  void SetIncomplete(bool value) override { incomplete = value; }
  const platform::bus::Interface& DispatchInterface() const override {
    static const platform::bus::Interface kInterface{"Halvorine.AutoParameter", {}};
    return kInterface;
  }
  platform::bus::Reply Invoke(int, platform::bus::Access, std::vector<platform::bus::Value>&,
                              const platform::bus::Caller&) override {
    return platform::bus::Reply::Of({});
  }

  automation::GivenValues given;
  std::optional<bool> incomplete;
  automation::PolarValues polar;
  double angle = 0.0;

 private:
  int* alive_;
};

// The host's drawing object served with a parameter object of the client;
// a test's SetUp adds what else it serves, then calls Serve.
template <class Host>
class DocumentBusTest : public ServerAndClient {
 protected:
  void SetUp() override {
    ServerAndClient::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    documentPath = registry.AddDocument(document);
    auto made = std::make_unique<FakeParameters>();
    parameters = made.get();
    parameterPath = registry.AddHelper(std::move(made), client->UniqueName());
  }
  platform::bus::Reply Call(const std::string& member, const std::vector<platform::bus::Value>& arguments = {}) {
    return client->Call(server->UniqueName(), documentPath, "Halvorine.Document", member, arguments);
  }
  // A member's status answer; -100 when the call failed.
  std::int16_t Short(const platform::bus::Reply& reply) {
    EXPECT_FALSE(reply.Failed()) << reply.errorMessage;
    return reply.Failed() ? -100 : std::get<std::int16_t>(reply.values.at(0));
  }

  Host host;
  automation::DocumentObject document{host, registry};
  std::string documentPath, parameterPath;
  FakeParameters* parameters = nullptr;
};

}  // namespace automationtest
