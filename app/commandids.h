#pragma once
// Command identifiers and command origins that the application's own rules
// name. Each is a 16-bit WM_COMMAND number.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <span>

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
// Whether the id lies in one of the inclusive ranges.
constexpr bool InCommandRanges(std::span<const CommandIdRange> ranges, std::uint32_t id) {
  return std::any_of(ranges.begin(), ranges.end(), [id](const CommandIdRange& r) { return id >= r.first && id <= r.last; });
}
// Whether the id is one of the listed ones.
constexpr bool IsOneOf(std::uint16_t id, std::initializer_list<std::uint16_t> ids) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Origins of a command (the main frame's input origin).
inline constexpr std::uint16_t kOriginMenu = 0x00;
inline constexpr std::uint16_t kOriginMacro = 0x04;
inline constexpr std::uint16_t kOriginAutomationCall = 0x80;

// ---- Commands the per-command input table resolves, folds or tests ---------------
inline constexpr std::uint16_t kCmdMacroExecute = 10123;        // Macro Execute...
inline constexpr std::uint16_t kCmdRunExecutable = 10429;       // Run Executable...
inline constexpr std::uint16_t kCmdLoadSymbol = 10471;          // Load Symbol...
inline constexpr std::uint16_t kCmdCircularArray = 10134;
inline constexpr std::uint16_t kCmdSweep = 10135;
inline constexpr std::uint16_t kCmdExtrude = 10151;
inline constexpr std::uint16_t kCmdBox2D = 10161;               // 2-D Box
inline constexpr std::uint16_t kCmdSelectionDuplicate = 10167;
inline constexpr std::uint16_t kCmdSelectionCopyByHandles = 10168;
inline constexpr std::uint16_t kCmdSelectionMoveByHandles = 10170;
inline constexpr std::uint16_t kCmdSelectionRotate = 10171;
// The sub-commands of Selection Rotate, in the order of its axis choice.
inline constexpr std::uint16_t kCmdRotateAboutX = 10172;
inline constexpr std::uint16_t kCmdRotateAboutY = 10173;
inline constexpr std::uint16_t kCmdRotateAboutZ = 10174;
inline constexpr std::uint16_t kCmdRotateAbout2Points = 10175;
inline constexpr std::uint16_t kCmdRotateAboutLine = 10176;
inline constexpr std::uint16_t kCmdRotateOnPlane = 10177;
inline constexpr std::uint16_t kCmdSelectionMirror = 10194;
inline constexpr std::uint16_t kCmdZoom = 10229;                // Reset Drawing Size off
inline constexpr std::uint16_t kCmdZoomResetSize = 10329;       // Reset Drawing Size on
inline constexpr std::uint16_t kCmdSlice = 10305;
inline constexpr std::uint16_t kCmdSliceSelected = 10306;       // Slice of the selection only
inline constexpr std::uint16_t kCmdMacroPoints = 10370;         // entered points to the macro runner
inline constexpr std::uint16_t kCmdInsertDrawing = 10412;       // Insert Drawing
inline constexpr std::uint16_t kCmdArray = 10392;
inline constexpr std::uint16_t kCmdTracePoints = 10427;
inline constexpr std::uint16_t kCmdDigitizerMenuCreate = 10531;

// ---- Commands the command engine treats by name -------------------------------------
inline constexpr std::uint16_t kCmdPan = 10041;
inline constexpr std::uint16_t kCmdMerge = 10043;               // Merge...
inline constexpr std::uint16_t kCmdEnter = 10073;               // finish the running command
inline constexpr std::uint16_t kCmdInsertWithHandles = 10185;   // insert a drawing at 1 to 3 points
inline constexpr std::uint16_t kCmdSurfacePatch = 10205;
inline constexpr std::uint16_t kCmdSetView = 10301;
inline constexpr std::uint16_t kCmdDisplayGrid = 10333;
inline constexpr std::uint16_t kCmdAutomationPoints = 10428;    // an entry that only collects points
inline constexpr std::uint16_t kCmdTangentArc = 10603;
inline constexpr std::uint16_t kCmdSketch = 10604;
inline constexpr std::uint16_t kCmdWalkThrough = 10657;
inline constexpr std::uint16_t kCmdPaste = 57637;

// Folded user ranges (inclusive): macro programs, executables and symbols
// put on menus run as the built-in command of their kind.
struct FoldedCommandRange {
  std::uint16_t first;
  std::uint16_t last;
  std::uint16_t foldedTo;
};
inline constexpr FoldedCommandRange kFoldedCommandRanges[] = {
    {11000, 11499, kCmdMacroExecute}, {11500, 11999, kCmdRunExecutable}, {12000, 12499, kCmdLoadSymbol}};
// The built-in command a user-range identifier runs as; others unchanged.
constexpr std::uint16_t FoldUserCommand(std::uint16_t id) {
  for (const FoldedCommandRange& range : kFoldedCommandRanges)
    if (id >= range.first && id <= range.last) return range.foldedTo;
  return id;
}

// ---- Start flags of a command (kept in its command stack entry) ---------------------
inline constexpr std::uint16_t kStartEndRunning = 0x0008;   // end the running command first
inline constexpr std::uint16_t kStartForce = 0x0040;        // pass the input locks; interrupt the running command
inline constexpr std::uint16_t kStartResume = 0x0200;       // taken up again from its own entry
inline constexpr std::uint16_t kStartNoOptionBox = 0x0400;  // open no option box
inline constexpr std::uint16_t kStartMacro = 0x0800;        // macro origin
inline constexpr std::uint16_t kStartRecorded = 0x1000;     // the recorder wrote a file as it started
inline constexpr std::uint16_t kStartAutomation = 0x4000;   // automation origin
inline constexpr std::uint16_t kStartTyped = 0x8000;        // no pending-parameter stage; typed-line origin
// Shading and hidden-line commands: end the running command, no option box.
inline constexpr std::uint16_t kStartRender = kStartEndRunning | kStartNoOptionBox;

// ---- Finish flags of a command (the flag word it is executed with) -----------------
inline constexpr std::uint16_t kFinishBuild = 0x0001;        // build its entities
inline constexpr std::uint16_t kFinishFile = 0x0002;         // select and group the new entities
inline constexpr std::uint16_t kFinishClearStack = 0x0008;   // resume nothing
inline constexpr std::uint16_t kFinishClearStack2 = 0x0010;  // resume nothing (second bit)
inline constexpr std::uint16_t kFinishKeep = 0x0020;         // stay current for the next repetition
inline constexpr std::uint16_t kFinishNoResume = 0x0080;     // not recorded as repeatable
inline constexpr std::uint16_t kFinishKeepButtons = 0x0100;  // keep pressed buttons and the pending snap
inline constexpr std::uint16_t kFinishImmediate = 0x2000;    // run through the execution switch
// The usual words of the input table.
inline constexpr std::uint16_t kFinishBuildAndClear = kFinishBuild | kFinishFile | kFinishClearStack;  // 11
inline constexpr std::uint16_t kFinishBuildAndKeep = kFinishBuild | kFinishFile | kFinishKeep;         // 35
inline constexpr std::uint16_t kFinishBuildAndResume = kFinishBuild | kFinishFile;                     // 3
