#pragma once
// A MacroHost without windows or a document: a small drawing of its own
// (entities, layers, a cursor), stored system values, and a record of what
// the program showed and posted. The fuzz target and the benchmarks run
// programs on it; the tests derive their recording hosts from it. Commands
// the runner posts wait in Posted() until AnswerCommands plays the
// engine's part.

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "macro/macrohost.h"

namespace macro {

class CMacroRunner;

class HeadlessMacroHost : public MacroHost {
 public:
  struct Entity {
    EntityRecord record{};
    std::vector<PointRecord> points;
    std::string text;
  };

  explicit HeadlessMacroHost(platform::MessageLoop& loop) : loop_(loop) {}

  // ---- What a program did ----
  // One line per visible effect: "print ...", "status ...", "box caption|text",
  // "input prompt", "cmd id", "window rows columns", "draw column row text",
  // "cls", "wclose", "run path args".
  std::vector<std::string> trace;
  std::deque<std::uint16_t> posted;
  // Answers of the input box, in order; nullopt cancels. None left: cancel.
  std::deque<std::optional<std::string>> answers;
  std::deque<int> keys;
  // The answer of message boxes with buttons (Yes/No questions).
  int boxAnswer = 1;
  // Points command 10370 gives, in world coordinates.
  std::vector<PointRecord> clicks;
  bool traceBoxes = true;
  bool allowExecutables = false;

  // ---- The drawing ----
  std::vector<Entity> entities;
  int layers[256] = {};
  int currentLayer = 0;
  bool haveView = true;
  PointRecord cursor{};
  PointRecord reference{-100000.0, -100000.0, -100000.0, 1.0, 0};
  DrawingFrame frame{};
  int pointsWanted = 0;
  std::map<int, double> values;
  std::map<int, std::string> strings;
  std::string programFolder = ".";
  // When set, files are written inside this folder only.
  std::string writableFolder;
  int silentMode = 0;
  // Command-file names (looked up without regard to ASCII case) and the
  // pending lists they fill: "point id value" and "param id value" lines go
  // to the trace as well, "free" when a block empties the lists.
  std::map<std::string, std::uint16_t> commandNames;
  std::map<std::string, std::uint16_t> parameterNames;
  bool outputWindow = false;
  bool askBeforeEscape = false;

  // Plays the engine for every command posted so far (and the ones they
  // lead to): 10370 hands over the clicks, then each command is taken and
  // finished. Returns the number of commands answered; stops after `limit`.
  int AnswerCommands(CMacroRunner& runner, int limit = 1000000);

  // MacroHost
  platform::MessageLoop& Loop() override { return loop_; }
  std::string AppTitle() override { return "Halvorine"; }
  bool HasDrawing() override { return true; }
  void NewDrawing() override {}
  bool PostCommand(std::uint16_t commandId) override;
  void SetWaitMode(int mode) override;
  void ProgramStarting() override {}
  void ProgramStopped() override {}
  void ApplyProgramValue(int value) override { silentMode = value; }
  bool AskBeforeEscape() override { return askBeforeEscape; }
  int ShowMessageBox(std::string_view text, std::string_view caption, unsigned style) override;
  void Beep(bool) override {}
  bool AskInput(std::string_view prompt, std::string& answer) override;
  void ShowStatusText(std::string_view text) override;
  void SetProgramPrompt(std::string_view text) override;
  int WaitForKey() override;
  void OpenOutputWindow(int rows, int columns) override;
  void CloseOutputWindow() override;
  bool HasOutputWindow() override { return outputWindow; }
  void DrawOutputText(int column, int row, std::string_view text, std::uint32_t textColor,
                      std::uint32_t backColor) override;
  void ClearOutputWindow() override;
  std::uint32_t WindowTextColor() override { return 0x000000; }
  std::uint32_t WindowColor() override { return 0xFFFFFF; }
  std::string ProgramFolder() override { return programFolder; }
  bool MayWriteFile(const std::string& path) override;
  ProgramStart StartExecutable(const std::string& path, const std::vector<std::string>& arguments) override;
  DrawingFrame Frame() override { return frame; }
  NumberSettings Numbers() override { return NumberSettings{}; }
  int EntityCount() override { return static_cast<int>(entities.size()); }
  bool ReadEntity(int index, EntityRecord& record, PointRecord* points, int maxPoints, int& count,
                  std::string& text) override;
  int EntityAttribute(int index, int attribute) override;
  void SetEntityAttribute(int index, int attribute, int value) override;
  int SelectedCount() override;
  int NthSelected(int n) override;
  int LayerStatus(int layer) override { return layers[layer & 255]; }
  void SetLayerStatus(int layer, int status) override { layers[layer & 255] = status; }
  int CurrentLayer() override { return currentLayer; }
  void SetCurrentLayer(int layer) override { currentLayer = layer; }
  bool CursorPoint(PointRecord& out) override;
  PointRecord ReferencePoint() override { return reference; }
  void SetReferencePoint(const PointRecord& point) override { reference = point; }
  void SetPointsWanted(int count) override { pointsWanted = count; }
  double EntityArea(int index) override;
  double EntityLength(int index) override;
  // No solids measure without the program: VOLUME gives error 104 and 0.
  bool SolidVolume(int, double&) override { return false; }
  bool WorldToView(const PointRecord& world, double& x, double& y) override;
  std::uint16_t CommandIdFromName(std::string_view name) override;
  std::uint16_t ParameterIdFromName(std::string_view name) override;
  void FreePendingLists() override { Record("free"); }
  void AddPendingPoint(std::uint16_t parameterId, std::string_view value) override;
  void AddPendingParameter(std::uint16_t parameterId, std::string_view value) override;
  double GetSystemValue(int code, int* error) override;
  void SetSystemValue(int code, double value) override { values[code] = value; }
  std::string GetSystemString(int code) override;
  void SetSystemString(int code, std::string_view text) override { strings[code] = std::string(text); }

 private:
  void Record(std::string line);
  platform::MessageLoop& loop_;
};

}  // namespace macro
