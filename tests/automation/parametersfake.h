#pragma once
// A client's command-parameter object for the drawing object's tests: it
// keeps the values members give it, and counts itself in `alive` while it
// lives (the members' own objects must go when their command has run).

#include <optional>
#include <vector>

#include "automation/documentinput.h"
#include "automation/documentobject.h"
#include "automation/objectregistry.h"
#include "platform/bus/bus.h"

namespace automationtest {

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

}  // namespace automationtest
