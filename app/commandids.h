#pragma once
// Command identifiers and command origins that the application's own rules
// name. Each is a 16-bit WM_COMMAND number.

#include <cstdint>

inline constexpr std::uint16_t kCmdFileSave = 10019;          // Save
inline constexpr std::uint16_t kCmdTrimDoubleLines = 10431;   // Trim Double Lines
inline constexpr std::uint16_t kCmdFirstPaletteColor = 10230;  // palette colours 10230-10293
inline constexpr std::uint16_t kCmdLastPaletteColor = 10293;

// Ranges of the program's command identifiers (inclusive): its own
// commands, the class library's, and the two user ranges.
struct CommandIdRange {
  std::uint32_t first;
  std::uint32_t last;
};
inline constexpr CommandIdRange kProgramCommandRanges[] = {
    {10000, 10729}, {57600, 57665}, {11000, 12507}, {25000, 26499}};

// Origins of a command (the main frame's input origin).
inline constexpr std::uint16_t kOriginMenu = 0x00;
inline constexpr std::uint16_t kOriginMacro = 0x04;
inline constexpr std::uint16_t kOriginAutomationCall = 0x80;
