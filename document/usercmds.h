#pragma once
// The document's handlers of the user files and macro commands, the repeat
// command, the symbol refresh and the calculator, and the lookups of the
// files that user menus, keys and the start-up run.

#include <cstdint>
#include <string>

class CHALVApp;
class CHALVDoc;
class DocCommandEngine;

// Runs the handler of id; false when id is none of the commands built here.
bool RunUserCommand(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine);

// A macro program may start from a user menu or Macro Execute only while no
// other one runs and nothing is recorded.
bool MacroProgramMayStart(const CHALVApp& app);

// The file of a user-menu command: for the last id of the macro-program and
// executable ranges (11499, 11999) the start-up program of HV97DEF.INI, for
// the others the string-table text at id + 10000; empty when there is none
// or id is in no user-menu range.
std::string UserMenuFile(const CHALVApp& app, std::uint16_t id);

// The file assigned to a key or button ("Command-File") or to a menu item
// ("Menu-Command-File", when the command came from a menu) in HV97KEY.INI.
std::string AssignedCommandFile(const CHALVApp& app, std::uint16_t assignedCommand, bool fromMenu);
