#pragma once
// Where the keyboard focus is, as Enter, Escape and the focus command see
// it, and the moves of the focus they make. The program's answer comes from
// the main frame's bars and windows (frame/inputfocus.cpp); a document may
// be given another one (tests).

class CHALVView;

enum class InputFocusPlace {
  kNone,           // no window of the program has the keyboard focus
  kView,           // a drawing view
  kCoordBarField,  // one of the coordinate bar's fields
  kViewBarField,   // one of the view bar's fields
  kOptionBox,      // the running command's option box
  kOtherWindow,    // any other window of the program
};

class InputFocusAccess {
 public:
  virtual ~InputFocusAccess() = default;
  virtual InputFocusPlace Place() const = 0;
  // The coordinate-bar field holding the focus (CHVNewCoordBar::Field), -1.
  virtual int CoordBarField() const = 0;
  // The running command's option box / the coordinate bar has a visible window.
  virtual bool OptionBoxShown() const = 0;
  virtual bool CoordBarShown() const = 0;
  virtual void FocusOptionBox() = 0;
  virtual void FocusMainWindow() = 0;
  // The focus to the coordinate bar's first relative (DX) or absolute (X) field.
  virtual void FocusCoordBarFields(bool relative) = 0;
  // Lets the view put its cursor on the locked coordinates (a mouse move
  // with no position posted to it).
  virtual void PostLockedMove(CHALVView& view) = 0;
};

// The program's focus, read from the main frame of the running application.
InputFocusAccess& ProgramInputFocus();
