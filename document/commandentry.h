#pragma once
// Typed command entry (10159, the space bar's key): the command-entry strip
// asks for one command line, which the typed command line then runs.

#include <cstdint>
#include <string>

class CHALVDoc;

// Asks the user for a command line; the program's strip, or a test's.
class CommandLinePrompter {
 public:
  virtual ~CommandLinePrompter() = default;
  // Shows the strip over the drawing area; true when it ended with OK, the
  // typed line then in `line`.
  virtual bool AskCommandLine(CHALVDoc& doc, std::string& line) = 0;
};

// The program's command-entry strip (modal over the main frame).
CommandLinePrompter& ProgramCommandLinePrompter();

// The handler of typed command entry: with the frame's modal switch raised
// the prompter asks for a line; a line confirmed and not empty runs through
// the typed command line (cut to its longest line). False when id is not
// the entry command. Null prompter: the program's strip.
bool RunCommandEntryCommand(CHALVDoc& doc, std::uint16_t id, CommandLinePrompter* prompter = nullptr);
