#pragma once
// The command-parameter object a client gets from a drawing's AutoParameter
// property ("Halvorine.AutoParameter", a helper object of its maker's): the
// values a command would otherwise take from its option box or the user,
// each with its given flag. A put stores the value and sets the flag; the
// command that takes a value clears its flag.

#include <string>
#include <vector>

#include "app/autoparameter.h"
#include "automation/documentobject.h"
#include "automation/objectregistry.h"

class CHALVApp;

namespace automation {

const Interface& AutoParameterInterface();

class CAutoParameterObject : public AutomationObject, public CommandParameters {
 public:
  // `app` may be null (a test without the program).
  explicit CAutoParameterObject(CHALVApp* app);
  // The application stops pointing at the values when they go.
  ~CAutoParameterObject() override;

  const Interface& DispatchInterface() const override { return AutoParameterInterface(); }
  Reply Invoke(int index, Access access, std::vector<Value>& arguments, const Caller& caller) override;

  void SetShowCmdLine(bool show) override { parameters.showCmdLine.Set(show ? 1 : 0); }
  void SetIncomplete(bool incomplete) override { parameters.incomplete.Set(incomplete ? 1 : 0); }

  CAutoParameter parameters;

 private:
  CHALVApp* app_;
};

}  // namespace automation
