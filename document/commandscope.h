#pragma once
// A command that runs for the length of a scope: started through the
// engine, and finished at once when the scope ends (or earlier) while its
// drawing still runs it, which resumes a command it interrupted.

#include <cstdint>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"

class EngineCommandScope {
 public:
  EngineCommandScope(CHALVApp* app, CHALVDoc* doc, std::uint16_t command, std::uint16_t startFlags)
      : doc_(doc && app && app->StartCommand(doc, command, startFlags) != 0 ? doc : nullptr), command_(command) {}
  ~EngineCommandScope() { Finish(); }
  EngineCommandScope(const EngineCommandScope&) = delete;
  EngineCommandScope& operator=(const EngineCommandScope&) = delete;

  // Finishes the command now; false when it was not started, is finished
  // already or its drawing runs another command.
  bool Finish() {
    CHALVDoc* doc = doc_;
    doc_ = nullptr;
    if (!doc || doc->m_wRunningCommand != command_) return false;
    doc->ExecuteCommand(command_, kFinishImmediate, 0, nullptr);
    return true;
  }
  // Lets the drawing go without finishing (it was closed meanwhile).
  void Release() { doc_ = nullptr; }
  // The command was started and is not finished or let go yet.
  bool Started() const { return doc_ != nullptr; }

 private:
  CHALVDoc* doc_;
  std::uint16_t command_;
};
