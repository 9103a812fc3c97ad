#pragma once
// The small holders a client gets from a drawing and hands back to it:
// a point ("Halvorine.AutoPoint": x, y, z in client coordinates, drawing
// units from the drawing's origin) and a number ("Halvorine.AutoValue":
// value, realValue, which no member of the drawing reads or writes). Both
// are helper objects of their maker's.

#include <cstdint>
#include <vector>

#include "automation/objectregistry.h"

namespace automation {

const Interface& AutoPointInterface();
const Interface& AutoValueInterface();

class CAutoPoint : public AutomationObject {
 public:
  const Interface& DispatchInterface() const override { return AutoPointInterface(); }
  Reply Invoke(int index, Access access, std::vector<Value>& arguments, const Caller& caller) override;

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

class CAutoValue : public AutomationObject {
 public:
  const Interface& DispatchInterface() const override { return AutoValueInterface(); }
  Reply Invoke(int index, Access access, std::vector<Value>& arguments, const Caller& caller) override;

  std::int32_t value = 0;
  double realValue = 0.0;
};

}  // namespace automation
