#pragma once
// H3M command files: text files of drawing commands, each with the values
// the command would otherwise ask for, read and run by the same loader and
// runner as a program. A command block is
//   >Name          the command, by its name in the command INI files
//   {              its parameter section (possibly empty)
//   <Param value   one value ahead of the command, in any order, mixed
//                  with statements when needed
//   }
// The player here keeps the block structure while loading and plays the
// lines; the runner's PostProgramCommand (with a name) and
// ApplyParameterLine do the work.

#include "macro/runner.h"

namespace macro {

// Messages of a broken block structure, found while loading.
inline constexpr unsigned kMsgMissingSection = 64003;   // "Missing parameter section of Halvorine command"
inline constexpr unsigned kMsgMissingOpen = 64004;      // "Missing '{' for Halvorine command parameter section"
inline constexpr unsigned kMsgParameterOutside = 64005; // "A Halvorine parameter command is not in a parameter section"
inline constexpr unsigned kMsgStrayOpen = 64006;        // "'{' should only be used after a Halvorine command"
inline constexpr unsigned kMsgMissingClose = 64333;     // "Missing '}' for Halvorine command parameter section"

// The parameter ids whose values are points (41000, 41038 to 41047).
bool IsPointParameter(std::uint16_t parameterId);

class H3mCommandFilePlayer final : public CommandFilePlayer {
 public:
  // States of the block check: outside a block, after a command line,
  // inside its parameter section.
  enum : int { kOutside = 0, kAfterCommand = 1, kInSection = 2 };
  unsigned CheckLine(char first, int& state) override;
  unsigned CheckEnd(int state) override;
  StatementResult Play(CMacroRunner& runner, std::string_view line) override;
};

}  // namespace macro
