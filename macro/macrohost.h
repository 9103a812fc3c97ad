#pragma once
// What the macro runner needs of the program around it: the message loop
// its window lives on, the main frame it posts commands to, the boxes and
// windows it shows, the active drawing it reads and changes, and the system
// values. The program's binding is macro/host/appmacrohost.*; tests hand in
// fakes. Every drawing call works on the active drawing as it is at the
// time of the call: the host never keeps one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/format.h"
#include "core/records.h"
#include "platform/window/messages.h"

namespace macro {

// The place and scale of program coordinates: client = (world - origin) / unit.
struct DrawingFrame {
  PointRecord origin{};
  double unit = 1.0;
  bool negateZ = false;  // the coordinate-system setting 1
};

enum class ProgramStart { kStarted, kRefused, kFailed };

class MacroHost {
 public:
  virtual ~MacroHost() = default;

  virtual platform::MessageLoop& Loop() = 0;
  virtual std::string AppTitle() = 0;

  // ---- The command engine ----
  virtual bool HasDrawing() = 0;
  // File New, for a program that needs a drawing when none is open.
  virtual void NewDrawing() = 0;
  // Posts the command to the main frame with the macro origin.
  virtual bool PostCommand(std::uint16_t commandId) = 0;
  // The program's wait mode for an executable (5, 6, 7; 0 none).
  virtual void SetWaitMode(int mode) = 0;
  // A runner starts: the switches of the program values 480 and 481 and the
  // drawing's ask-before-Escape switch are cleared; a drawing whose command
  // came from automation is marked busy.
  virtual void ProgramStarting() = 0;
  // A runner stopped: the drawing's busy flag and the program value are
  // cleared, and the switches of 470, 480 and 481.
  virtual void ProgramStopped() = 0;
  // The program's lines run (true) or it waits or ended (false): while
  // they run the keys stay keys, so that Escape and ANYKEY find them in the
  // queue (the frame's break accelerators only).
  virtual void ProgramLinesRunning(bool running) { (void)running; }
  // After each finished command: the value a program set with SYS(36).
  virtual void ApplyProgramValue(int value) = 0;
  virtual bool AskBeforeEscape() = 0;

  // ---- Boxes and prompts (the main frame's modal flag is the host's) ----
  virtual int ShowMessageBox(std::string_view text, std::string_view caption, unsigned style) = 0;
  virtual void Beep(bool warning) = 0;
  // The input box; false when it was cancelled.
  virtual bool AskInput(std::string_view prompt, std::string& answer) = 0;
  virtual void ShowStatusText(std::string_view text) = 0;
  virtual void SetProgramPrompt(std::string_view text) = 0;
  // ANYKEY: waits for a key or a button press; the key's code (0 a button,
  // 32 a break).
  virtual int WaitForKey() = 0;

  // ---- The output window ----
  virtual void OpenOutputWindow(int rows, int columns) = 0;
  virtual void CloseOutputWindow() = 0;
  virtual bool HasOutputWindow() = 0;
  virtual void DrawOutputText(int column, int row, std::string_view text, std::uint32_t textColor,
                              std::uint32_t backColor) = 0;
  virtual void ClearOutputWindow() = 0;
  // The window text and window colours of the system (0x00bbggrr).
  virtual std::uint32_t WindowTextColor() = 0;
  virtual std::uint32_t WindowColor() = 0;

  // ---- Files and programs ----
  virtual std::string ProgramFolder() = 0;
  // Whether a program may open the file for writing (OPEN FOR OUTPUT,
  // APPEND or RANDOM); a refused file cannot be opened (error 53's kin).
  virtual bool MayWriteFile(const std::string& path) {
    (void)path;
    return true;
  }
  // Starts an executable named by a program, after the user's confirmation.
  virtual ProgramStart StartExecutable(const std::string& path, const std::vector<std::string>& arguments) = 0;

  // ---- The active drawing ----
  virtual DrawingFrame Frame() = 0;
  virtual NumberSettings Numbers() = 0;
  virtual int EntityCount() = 0;
  // Copies the entity's record, at most maxPoints of its points and its text
  // (at most 260 characters); false for an index out of range.
  virtual bool ReadEntity(int index, EntityRecord& record, PointRecord* points, int maxPoints, int& count,
                          std::string& text) = 0;
  // Attribute 1 to 8 of the entity (type, selection, layer, group, red,
  // green, blue, solid).
  virtual int EntityAttribute(int index, int attribute) = 0;
  virtual void SetEntityAttribute(int index, int attribute, int value) = 0;
  virtual int SelectedCount() = 0;
  // The index + 1 of the n-th selected entity, 0 none.
  virtual int NthSelected(int n) = 0;
  virtual int LayerStatus(int layer) = 0;
  virtual void SetLayerStatus(int layer, int status) = 0;
  virtual int CurrentLayer() = 0;
  virtual void SetCurrentLayer(int layer) = 0;
  // The cursor point of the active view; false when there is none.
  virtual bool CursorPoint(PointRecord& out) = 0;
  // The program reference point (all -100000 when unset).
  virtual PointRecord ReferencePoint() = 0;
  virtual void SetReferencePoint(const PointRecord& point) = 0;
  // The number of points command 10370 asks for.
  virtual void SetPointsWanted(int count) = 0;
  virtual double EntityArea(int index) = 0;
  virtual double EntityLength(int index) = 0;
  virtual bool SolidVolume(int solid, double& out) = 0;
  virtual bool WorldToView(const PointRecord& world, double& x, double& y) = 0;

  // ---- Command files ----
  // The id of a command or parameter name of the command INI files, 0 when
  // unknown (a command's class-library id comes back as the program's own).
  virtual std::uint16_t CommandIdFromName(std::string_view name) = 0;
  virtual std::uint16_t ParameterIdFromName(std::string_view name) = 0;
  // Empties the pending parameter and point lists before a block fills them.
  virtual void FreePendingLists() = 0;
  // A point value (41000, 41038 to 41047) and any other value for the
  // command that is posted next. These only fill the lists: they never call
  // back into the runner, which plays a run of parameter lines on what it
  // read before them.
  virtual void AddPendingPoint(std::uint16_t parameterId, std::string_view value) = 0;
  virtual void AddPendingParameter(std::uint16_t parameterId, std::string_view value) = 0;

  // ---- System values (the program's own codes stay with the runner) ----
  // The value; error 70 and the like in *error.
  virtual double GetSystemValue(int code, int* error) = 0;
  virtual void SetSystemValue(int code, double value) = 0;
  virtual std::string GetSystemString(int code) = 0;
  virtual void SetSystemString(int code, std::string_view text) = 0;
};

}  // namespace macro
