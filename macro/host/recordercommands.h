#pragma once
// The drawing's handlers of the command recorder and of the commands that
// run files from outside the running command:
//   10362 Macro Record, 10363 Stop Recording, 10365 Continue, 10366 Pause,
//   10368 Record Options, 10348 the macro toolbox
//   10124 Run Command File (an H3M file in a new runner)
//   10429 Run Executable (a program, started without a shell)
//   11000-11499 user-menu programs (11499 the start-up program), folded
//   into 10123; 11500-11999 executables (11999 the start-up executable),
//   folded into 10429; 12000-12499 symbols (Load Symbol)
//   25500 a command file assigned to a key or menu item, run as 10124
// and their cases in the drawing's execution switch.

#include <cstdint>
#include <string>
#include <vector>

class CHALVDoc;
class DocCommandEngine;
struct DispatchCall;

namespace macro {

// The handler of id; false for an id that is none of these (or a range id
// without a file, which the routing then offers on).
bool RunRecorderCommand(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine);

// A command text of Run Executable: the program and its arguments, split
// at blanks (no shell reads them).
std::vector<std::string> SplitCommandWords(const std::string& text);

}  // namespace macro

namespace dispatchcases {
int StartMacroRecord(DispatchCall& call);
int StopRecording(DispatchCall& call);
int SetReferencePoint(DispatchCall& call);
int RunCommandFile(DispatchCall& call);
int RunExecutable(DispatchCall& call);
int LoadCustomToolbox(DispatchCall& call);
int ShowNamedToolbox(DispatchCall& call);
int DeleteNamedToolbox(DispatchCall& call);
}  // namespace dispatchcases
