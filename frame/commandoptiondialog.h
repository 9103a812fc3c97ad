#pragma once
// The modeless option box of a running command. The command start makes it,
// fills its values and creates its window from the command's strip template
// (laid across the top of the drawing area) or its floating template (at the
// place the user last left a floating box, kept in the settings file); the
// option readout takes the values back. Enter in the box hands the keyboard
// back to the drawing view; Esc ends the command (strip) or hides the box
// (floating).
//
// The readout sees the box's values by the role they play in the box's row
// (number, choice and check slots, text); the box classes keep their value
// members in those slots and exchange them with their controls.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/window/messages.h"

class CHALVApp;
class CHALVDoc;
class CHALVView;
class CMainFrame;
namespace platform {
class Dialog;
struct DrawItem;
}

// Section and keys of the floating box's place in the main settings file.
inline constexpr const char* kCommandDialogSection = "Command Dialog";
inline constexpr const char* kCommandDialogLeftKey = "PositionX";
inline constexpr const char* kCommandDialogTopKey = "PositionY";

// Where a floating box goes: its remembered place pulled back onto the
// screen. Window size (width, height) and screen size in pixels.
struct FloatingBoxPlace {
  int left = 0;
  int top = 0;
};
FloatingBoxPlace KeepFloatingBoxOnScreen(FloatingBoxPlace place, int width, int height, int screenWidth,
                                         int screenHeight);

// Raises the application's exchange flag for the scope (nested exchanges
// leave it to the outermost): every data exchange of a dialog runs in one.
class OptionExchangeScope {
 public:
  OptionExchangeScope();
  ~OptionExchangeScope();
  OptionExchangeScope(const OptionExchangeScope&) = delete;
  OptionExchangeScope& operator=(const OptionExchangeScope&) = delete;

 private:
  CHALVApp* app_;
  bool outer_;
};

class CCommandOptionDialog {
 public:
  // A box of the template over the main frame (null: the application's).
  explicit CCommandOptionDialog(std::uint16_t templateId = 0, CMainFrame* parent = nullptr);
  virtual ~CCommandOptionDialog();
  CCommandOptionDialog(const CCommandOptionDialog&) = delete;
  CCommandOptionDialog& operator=(const CCommandOptionDialog&) = delete;

  // saveAndValidate true: validate the controls and take them into the
  // members (false when a control holds a rejected value); false: show the
  // members in the controls. The base runs DoDataExchange with the
  // application's exchange flag raised, so that the readout is not
  // re-entered meanwhile.
  virtual bool UpdateData(bool saveAndValidate);
  // Stores the box's values into the application's settings itself (boxes
  // whose row says so).
  virtual void StoreSettings() {}

  // Control values in the order the box's row names them: numbers (lengths
  // in drawing units, angles in degrees), choices (list or radio indices,
  // counts) and check boxes; the text of the text boxes.
  static constexpr std::size_t kControlSlots = 4;
  std::array<double, kControlSlots> number{};
  std::array<std::int32_t, kControlSlots> choice{};
  std::array<bool, kControlSlots> check{};
  std::string text;

  // ---- The window -----------------------------------------------------------
  // Creates the modeless window from the template (no parent window) and
  // runs OnInitDialog. The strip is shown; the floating form is shown when
  // the value kept with the active document's top command entry is
  // non-zero, else hidden. Without a window system the box keeps its state
  // only. False when the template does not exist.
  bool Create(std::uint16_t templateId);
  // Boxes with sub-windows or values to keep at the end override it.
  virtual void DestroyWindow();
  void ShowWindow(bool show);
  // The dialog window; null before Create and without a window system.
  platform::Dialog* Window() const;

  bool hasWindow = false;
  bool windowShown = false;
  std::uint16_t windowTemplate = 0;
  // Cleared for the floating form: the box keeps its own screen position.
  bool stripForm = true;
  // Cleared when the drawing view keeps the keyboard while the box is up:
  // the box then shows without taking the focus from the view.
  bool activatesOnShow = true;
  // The floating window's place as last read back (screen pixels).
  std::int32_t rememberedLeft = 0;
  std::int32_t rememberedTop = 0;
  // Given by the start to the boxes that use them (null or 0 otherwise).
  CHALVDoc* document = nullptr;
  CHALVView* view = nullptr;
  std::uint16_t commandId = 0;
  // Polygon (edge) starts with its Type list hidden.
  bool typeListHidden = false;

  // Where the box's commands go (Escape, Enter, Same As ...): the main frame
  // unless another window is set.
  void SetCommandWindow(platform::MessageLoop* loop, platform::WindowHandle window);

  // Selects the whole text of the control that has the keyboard focus.
  void SelectFocusedEditText();

  // The window's messages: control notifications (WM_COMMAND), owner-drawn
  // controls to paint (WM_DRAWITEM) and WM_MOVE.
  platform::LResult OnWindowMessage(platform::MsgId message, platform::WParam wParam, platform::LParam lParam);

 protected:
  // The exchange of the derived box (Window() may be null: then only the
  // members count).
  virtual bool DoDataExchange(bool /*saveAndValidate*/) { return true; }
  // Shows the members in the controls; then the strip is placed by the
  // shared placement routine and a floating box moved to its remembered
  // place kept on the screen, which is written back. Returns 1.
  virtual int OnInitDialog();
  // Enter: the keyboard goes to the active drawing view; the box stays.
  virtual void OnOK();
  // Esc: the strip ends the running command; a floating box only hides.
  virtual void OnCancel();
  // A control's notification (button clicks carry code 0); true when taken.
  virtual bool OnControlCommand(int /*controlId*/, std::uint16_t /*code*/) { return false; }
  // An owner-drawn control to paint (WM_DRAWITEM); true when painted.
  virtual bool OnDrawItem(const platform::DrawItem& /*item*/) { return false; }
  // Remembers the floating window's place and writes it to the settings.
  void OnMove();

  CMainFrame* ParentFrame() const;
  // Queues a command for the main window.
  void PostCommand(std::uint16_t commandId);
  // The keyboard to the active drawing view of the current document (its
  // focus-lost flag cleared) / to the main frame.
  void FocusActiveView();
  void FocusMainFrame();

 private:
  class BoxWindow;
  void RememberWindowPlace();
  CMainFrame* parent_;
  std::uint16_t ownTemplate_;
  platform::MessageLoop* commandLoop_ = nullptr;
  platform::WindowHandle commandWindow_ = platform::kNoWindow;
  std::unique_ptr<BoxWindow> window_;
};
