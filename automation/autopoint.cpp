/*
 * Serves the two holder objects on the bus. Each interface lists its members, and Invoke turns a
 * member's index into a field, which Plain reads or stores, so list order and index order must
 * agree.
 */
#include "automation/autopoint.h"

#include <utility>

namespace automation {

namespace {

using platform::bus::PropertyMember;

// A plain member property: a get gives it, a put stores it.
template <typename T>
Reply Plain(T& member, Access access, std::vector<Value>& arguments) {
  if (access == Access::kSet) {
    // A missing argument or one of another type throws here, before the member has changed.
    member = std::get<T>(arguments.at(0));
    return Reply::Of({});
  }
  return Reply::Of({member});
}

}  // namespace

const Interface& AutoPointInterface() {
  static const Interface kInterface{
      "Halvorine.AutoPoint", {PropertyMember("x", "d", true), PropertyMember("y", "d", true), PropertyMember("z", "d", true)}};
  return kInterface;
}

const Interface& AutoValueInterface() {
  static const Interface kInterface{"Halvorine.AutoValue",
                                    {PropertyMember("value", "i", true), PropertyMember("realValue", "d", true)}};
  return kInterface;
}

Reply CAutoPoint::Invoke(int index, Access access, std::vector<Value>& arguments, const Caller&) {
  // The order matches the list in AutoPointInterface: index 2 is z.
  double* members[] = {&x, &y, &z};
  return Plain(*members[index], access, arguments);
}

Reply CAutoValue::Invoke(int index, Access access, std::vector<Value>& arguments, const Caller&) {
  if (index == 0) return Plain(value, access, arguments);
  return Plain(realValue, access, arguments);
}

}  // namespace automation
