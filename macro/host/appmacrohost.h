#pragma once
// The macro runner's binding to the program: the application, the main
// frame and the active drawing, fetched again at every call (a statement
// never works on a drawing that has gone away), the program's input box
// and output window, and the system values.

#include <map>
#include <memory>
#include <vector>
#include <set>
#include <string>

#include "macro/macrohost.h"
#include "platform/system/textconvert.h"
#include "platform/window/window.h"

class CHALVApp;
class CHALVDoc;
class CMainFrame;
class CHALVView;

namespace macro {

class CMacroOutputDialog;

class AppMacroHost : public MacroHost {
 public:
  explicit AppMacroHost(CHALVApp& app);
  ~AppMacroHost() override;

  // The runner the system values of the runner's own codes go to.
  CHALVApp& App() { return app_; }
  CHALVDoc* Document() const;
  CMainFrame* Frame_() const;
  CMacroOutputDialog* OutputWindow() const { return output_.get(); }

  // MacroHost
  platform::MessageLoop& Loop() override;
  std::string AppTitle() override;
  bool HasDrawing() override;
  void NewDrawing() override;
  bool PostCommand(std::uint16_t commandId) override;
  void SetWaitMode(int mode) override;
  void ProgramStarting() override;
  void ProgramStopped() override;
  void ProgramLinesRunning(bool running) override;
  void ApplyProgramValue(int value) override;
  bool AskBeforeEscape() override { return askBeforeEscape_; }
  int ShowMessageBox(std::string_view text, std::string_view caption, unsigned style) override;
  void Beep(bool warning) override;
  bool AskInput(std::string_view prompt, std::string& answer) override;
  void ShowStatusText(std::string_view text) override;
  void SetProgramPrompt(std::string_view text) override;
  int WaitForKey() override;
  void OpenOutputWindow(int rows, int columns) override;
  void CloseOutputWindow() override;
  bool HasOutputWindow() override { return output_ != nullptr; }
  void DrawOutputText(int column, int row, std::string_view text, std::uint32_t textColor,
                      std::uint32_t backColor) override;
  void ClearOutputWindow() override;
  std::uint32_t WindowTextColor() override;
  std::uint32_t WindowColor() override;
  std::string ProgramFolder() override;
  ProgramStart StartExecutable(const std::string& path, const std::vector<std::string>& arguments) override;
  DrawingFrame Frame() override;
  NumberSettings Numbers() override;
  int EntityCount() override;
  bool ReadEntity(int index, EntityRecord& record, PointRecord* points, int maxPoints, int& count,
                  std::string& text) override;
  int EntityAttribute(int index, int attribute) override;
  void SetEntityAttribute(int index, int attribute, int value) override;
  int SelectedCount() override;
  int NthSelected(int n) override;
  int LayerStatus(int layer) override;
  void SetLayerStatus(int layer, int status) override;
  int CurrentLayer() override;
  void SetCurrentLayer(int layer) override;
  bool CursorPoint(PointRecord& out) override;
  PointRecord ReferencePoint() override;
  void SetReferencePoint(const PointRecord& point) override;
  void SetPointsWanted(int count) override;
  double EntityArea(int index) override;
  double EntityLength(int index) override;
  bool SolidVolume(int solid, double& out) override;
  bool WorldToView(const PointRecord& world, double& x, double& y) override;
  std::uint16_t CommandIdFromName(std::string_view name) override;
  std::uint16_t ParameterIdFromName(std::string_view name) override;
  void FreePendingLists() override;
  void AddPendingPoint(std::uint16_t parameterId, std::string_view value) override;
  void AddPendingParameter(std::uint16_t parameterId, std::string_view value) override;
  double GetSystemValue(int code, int* error) override;
  void SetSystemValue(int code, double value) override;
  std::string GetSystemString(int code) override;
  void SetSystemString(int code, std::string_view text) override;

  // The switches of the drawing the program keeps while it runs.
  bool askBeforeEscape_ = false;
  int documentSwitch997_ = 0;

 private:
  CHALVApp& app_;
  std::unique_ptr<CMacroOutputDialog> output_;
  // The frame's accelerator tables while the lines run (restored after).
  std::vector<platform::AcceleratorTable> savedAccelerators_;
  bool acceleratorsSwapped_ = false;
  // Executables the user let start while this program runs.
  std::set<std::string> allowed_;
  // The system values the program keeps while it runs: settings with no
  // place in the program yet, the pick filter (SYS 480) and the program's
  // own folder slots of SYS$.
  std::map<int, double> stored_;
  std::vector<int> pickFilter_;
  std::map<int, std::string> programSlots_;
};

// The rows of the system-value table as a setting sees them: whether the
// code can be set, the range of the value as given (unless any value goes)
// and whether it is a length.
struct SystemValueRange {
  int code;
  bool settable;
  double low, high;
  bool length;
  bool anyValue;
};
std::vector<SystemValueRange> SystemValueRanges();

// Latin-1 (the drawings' texts) to UTF-8 (boxes and windows) and back.
using platform::Latin1ToUtf8;

}  // namespace macro
