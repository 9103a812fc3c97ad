#pragma once
// The application object a client reaches as "Halvorine.Application" at
// /Halvorine/Application: the running program as a whole. It reports the
// program's identity and state, moves and shows the main window, opens,
// creates, lists and closes drawings, and carries the status word
// (ErrorCode) in which every automation call reports its outcome.
//
//   ApplicationHost     what the object needs of the program (filled above)
//   CHVAPP              the object: its member table in dispatch order and
//                       the members

#include <cstdint>
#include <string>

#include "automation/objectregistry.h"

namespace automation {

// The error of a member that would change something while the program
// takes no input from clients (a modal box is up, or commands are locked).
inline constexpr char kErrorBusy[] = "Halvorine.Error.Busy";

class ApplicationHost {
 public:
  struct WindowRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
  };
  enum class WindowCommand { kMinimize, kMaximize, kRestore };

  virtual ~ApplicationHost() = default;

  // False while a modal box is up or commands are locked.
  virtual bool TakesChanges() const = 0;
  // The status word of the current application object.
  virtual std::int16_t GetErrorCode() const = 0;
  virtual void SetErrorCode(std::int16_t code) = 0;

  virtual bool MainWindowVisible() const = 0;
  virtual void ShowMainWindow(bool show) = 0;
  // Restored when minimized, then made the desktop's active window.
  virtual void BringMainWindowToTop() = 0;
  virtual void CloseMainWindow() = 0;
  virtual WindowRect MainWindowRect() const = 0;
  virtual void MoveMainWindow(const WindowRect& rect) = 0;
  virtual void MainWindowCommand(WindowCommand command) = 0;
  virtual void RestoreWindowPlacement() = 0;

  // The program file, for FullName, Name and Path.
  virtual std::string ProgramFile() const = 0;

  virtual bool PointSelectMode() const = 0;
  // Takes the new point-select setting (selection markers redrawn).
  virtual void SetPointSelectMode(bool on) = 0;
  virtual bool SelectMode2D() const = 0;
  // Runs the 2-D or 3-D selection-mode command on the active drawing, or
  // sets the setting when there is none.
  virtual void SetSelectMode2D(bool twoD) = 0;
  virtual int OperationMode() const = 0;

  // Opens a drawing by name (the Open dialog for an empty name); the
  // outcome goes to ErrorCode.
  virtual void OpenDrawing(const std::string& name) = 0;
  virtual void NewDrawing() = 0;
  virtual void SaveSettings(unsigned groups) = 0;

  // The active drawing's object, or null.
  virtual AutomationObject* ActiveDocument() = 0;
  // Activates the drawing's first view when the object is a drawing's;
  // false otherwise.
  virtual bool ActivateDocument(AutomationObject* document) = 0;
  // The drawings open beside the active one (0 without an active drawing),
  // and the n-th of them from 1 (null past the count).
  virtual int DocumentCount() = 0;
  virtual AutomationObject* Document(int n) = 0;
  // Runs Close on a drawing's object with these parameters; false when the
  // object is not a drawing's.
  virtual bool CloseDocument(AutomationObject* document, bool saveChanges, const std::string& fileName) = 0;
};

// "Halvorine.Application": the application object's members in dispatch order.
const Interface& ApplicationInterface();

class CHVAPP : public AutomationObject {
 public:
  CHVAPP(ApplicationHost& host, ObjectRegistry& registry);

  const Interface& DispatchInterface() const override;
  Reply Invoke(int index, Access access, std::vector<Value>& arguments, const Caller& caller) override;

  // The groups SaveSettings saves: select mode, colours, paths, dimension,
  // text list.
  static constexpr unsigned kSavedSettingGroups = 0x570;
  static constexpr char kProgramVersion[] = "9.00";

 private:
  Reply Property(const std::string& name, Access access, std::vector<Value>& arguments, const Caller& caller);
  Reply Method(const std::string& name, std::vector<Value>& arguments, const Caller& caller);
  // Visible and ShowWindow: the window as it is now decides whether
  // anything changes (a client may have shown it through a drawing).
  void ShowMainWindow(bool show, const Caller& caller);

  ApplicationHost& host_;
  ObjectRegistry& registry_;
  ApplicationHost::WindowRect stored_;  // what clients last set
  bool userControl_ = false;
  std::string fullName_, name_, path_;
  std::string programVersion_ = kProgramVersion;
  std::int16_t dummy_ = 0;  // Dummy17 to Dummy30 share it
};

}  // namespace automation
