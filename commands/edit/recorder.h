#pragma once
// The command recorder's pieces around CHALVCmdExec::RecordCommand: the
// recorded form of command ids, the text and number forms of the lines, the
// block writer over the parameter names, and the life of a recording
// (start, pause, continue, stop, and the stop that a write error forces).
//
// The record file is written with LF line ends and numbers in the C locale
// whatever the user's locale; each block is flushed when it is complete.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class CHALVApp;
class CHALVDoc;
class CMainFrame;

namespace recorder {

// The id as it is recorded (class-library and second ids folded onto the
// program's own); the high word is kept.
std::uint32_t FoldRecordedCommand(std::uint32_t commandId);
// The commands that are never recorded (the macro and recorder commands,
// the point-entry helpers and the animation player's buttons).
bool IsNeverRecorded(std::uint16_t commandId);

// A real with 4 decimals ("%.4f" in the C locale).
std::string Fixed4(double value);
// A text as a parameter value: each '[', '"', CR and LF becomes
// [CHR$(n)], so that playing gives the character back.
std::string EscapeText(std::string_view text);

// Lines of one block, each named by its parameter id through the command
// INI files; a parameter without a name is left out.
class BlockWriter {
 public:
  explicit BlockWriter(std::string& out) : out_(out) {}
  // "  <Name value"; false when the parameter has no name.
  bool Line(std::uint16_t parameterId, std::string_view value);
  // "  <Name" alone.
  bool Marker(std::uint16_t parameterId);
  bool Int(std::uint16_t parameterId, long long value) { return Line(parameterId, std::to_string(value)); }
  bool QuotedInt(std::uint16_t parameterId, long long value) {
    return Line(parameterId, "\"" + std::to_string(value) + "\"");
  }
  bool Real(std::uint16_t parameterId, double value) { return Line(parameterId, Fixed4(value)); }
  bool Reals(std::uint16_t parameterId, std::initializer_list<double> values);
  bool Ints(std::uint16_t parameterId, std::initializer_list<long long> values);
  bool Text(std::uint16_t parameterId, std::string_view text) { return Line(parameterId, EscapeText(text)); }
  bool Quoted(std::uint16_t parameterId, std::string_view text) {
    return Line(parameterId, "\"" + EscapeText(text) + "\"");
  }
  bool Flag(std::uint16_t parameterId, bool on) { return Line(parameterId, on ? "1" : "0"); }
  void Raw(std::string_view text) { out_ += text; }

 private:
  std::string& out_;
};

// The block of one completed command (CHALVCmdExec::RecordCommand); the
// document may be null (Close records after its drawing is gone): then
// only the command's name and its empty section are written. A command
// that ran outside its drawing's command entry (File Open: the drawing it
// names is the new one) hands its text argument over as commandText; the
// others' is the drawing's command text.
void RecordBlock(CHALVApp& app, CHALVDoc* doc, std::FILE* file, std::int32_t commandId, std::int32_t flags,
                 const std::string* commandText = nullptr);
// RecordBlock with the open record file while recording is on and not
// paused; nothing otherwise.
void RecordIfRecording(CHALVApp& app, CHALVDoc* doc, std::int32_t commandId, std::int32_t flags,
                       const std::string* commandText = nullptr);
// The command-specific lines (CHALVCmdExec::RecordCommandParameters).
void WriteCommandParameters(std::string& out, CHALVApp& app, CHALVDoc& doc, std::uint16_t commandId,
                            std::int32_t flags, const std::string* commandText = nullptr);

// Writes a finished block and flushes it. A write error stops the
// recording (the blocks before stay in the file) and names the file in a
// message; false then.
bool WriteBlock(CHALVApp& app, std::string_view block);

// The steps of the recorder commands on the application's state and the
// macro toolbox (the frame may be null).
// A record file was opened: recording starts with it.
void BeginRecording(CHALVApp& app, CMainFrame* frame, std::FILE* file, std::string path);
// 10363 and a write error: the file is closed and the toolbox removed.
void StopRecording(CHALVApp& app, CMainFrame* frame);
void PauseRecording(CHALVApp& app, CMainFrame* frame);
void ContinueRecording(CHALVApp& app, CMainFrame* frame);
// The text of the Macro Toolbox item: "Hide ..." while the toolbox exists.
std::string MacroToolboxItemText(const CMainFrame* frame);
// The macro toolbox shows the recorder's state: button 0 recording, 1
// paused (2 while the options dialog is open).
void ShowRecorderState(CMainFrame* frame, int button);

}  // namespace recorder
