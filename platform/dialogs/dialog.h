#pragma once
// Dialogs built from dialog templates (text format: resources/dialogs/
// README.md): the template data and its loader, dialog-unit scaling and the
// dialog window with its controls found by id. A template without a caption
// makes a window without a frame (a strip). A dialog is a message
// target: buttons send it WM_COMMAND with their control id (notify code 0)
// and WindowProc decides; by default controls 1 (OK) and 2 (Cancel) end it
// with their id. Modal dialogs run a nested loop of the message layer.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs/listbox.h"
#include "platform/window/messages.h"
#include "platform/dialogs/textwindow.h"
#include "platform/window/viewwidget.h"
#include "platform/draw/image.h"
#include "platform/window/window.h"

namespace platform {

// Control ids of the standard buttons.
inline constexpr int kIdOkButton = 1;
inline constexpr int kIdCancelButton = 2;

// States of a check box (GetDlgButtonState).
inline constexpr int kButtonUnchecked = 0;
inline constexpr int kButtonChecked = 1;
inline constexpr int kButtonMixed = 2;

// Notify codes a control sends with its WM_COMMAND (high word of wParam; a
// button's click is code 0). With kEnKillFocus lParam holds the id of the
// control that receives the focus, -1 when the focus leaves the dialog's
// controls.
inline constexpr std::uint16_t kEnSetFocus = 0x0100;
inline constexpr std::uint16_t kEnKillFocus = 0x0200;
inline constexpr std::uint16_t kEnChange = 0x0300;
inline constexpr std::uint16_t kCbnSelChange = 1;
// An editable combo box: its field gets the focus / the user changed its
// text (every keystroke).
inline constexpr std::uint16_t kCbnSetFocus = 3;
inline constexpr std::uint16_t kCbnKillFocus = 4;
inline constexpr std::uint16_t kCbnEditChange = 5;
inline constexpr std::uint16_t kLbnDblClk = 2;  // a list box entry double-clicked
// A list box whose selection the user changed (not SetCurSel).
inline constexpr std::uint16_t kLbnSelChange = 1;
// A single-choice list box whose entry the user deselected (Ctrl and a click
// on it): the list shows no choice any more.
inline constexpr std::uint16_t kLbnSelCancel = 3;
// A list box got / lost the keyboard focus (its window losing the
// activation takes it too).
inline constexpr std::uint16_t kLbnSetFocus = 4;
inline constexpr std::uint16_t kLbnKillFocus = 5;

// A spinner's arrow, pressed (and repeated while held), sends its dialog
// WM_VSCROLL with the scroll code in the low word of wParam (kSpinnerUp for
// the upper arrow, kSpinnerDown for the lower) and the control id in lParam.
inline constexpr MsgId kWmSpinnerScroll = 0x0115;
inline constexpr int kSpinnerUp = 0;    // a line up
inline constexpr int kSpinnerDown = 1;  // a line down

// A scroll bar that the user moves sends its dialog WM_HSCROLL (horizontal)
// or WM_VSCROLL (vertical) with the scroll code in the low word of wParam,
// the thumb's position in the high word (thumb codes only) and the control
// id in lParam. The bar does not move by itself: the dialog sets its
// position (SetScrollPos).
// The codes are viewwidget.h's ScrollCode values, with the two ends:
inline constexpr int kSbLeftEnd = 6;
inline constexpr int kSbRightEnd = 7;

// An owner-drawn control (style OWNERDRAW) asks its dialog to paint it:
// WM_DRAWITEM with the control id in wParam and a DrawItem* in lParam. The
// dialog paints into item->dc (the control's client area, filled with the
// button face first) and answers non-zero; answering 0 leaves the control
// as the fill left it.
inline constexpr MsgId kWmDrawItem = 0x002B;
// Notifications of list views and tab controls: WM_NOTIFY with the control
// id in wParam and the code in lParam.
inline constexpr MsgId kWmNotify = 0x004E;
inline constexpr LParam kNmClick = -2;
inline constexpr LParam kNmDblClk = -3;
inline constexpr LParam kLvnBeginDrag = -109;
inline constexpr LParam kTcnSelChange = -551;

// The "control id" of a dialog's own client area as it paints it.
inline constexpr int kDialogClientItem = 0;

class DeviceContext;

// What an owner-drawn control paints: the whole button, or one entry of a
// list box or combo box (`item` its index, -1 for an empty list's field).
struct DrawItem {
  int controlId = -1;
  int item = -1;
  bool pressed = false;   // a button held down, a selected entry
  bool focused = false;
  bool disabled = false;
  bool checked = false;   // a check box or radio button that is checked
  Rect rect;              // the area to paint, in dc's coordinates
  DeviceContext* dc = nullptr;
};

enum class ControlKind {
  kDefPushButton,
  kPushButton,
  kCheckBox,
  kRadioButton,
  kGroupBox,
  kLeftText,
  kCenterText,
  kRightText,
  kEditText,
  kListBox,
  kComboBox,
  kListView,    // items with images (icons above their texts)
  kTabControl,  // a row of tabs
  kSpinner,  // a pair of arrows that step a value (it holds none itself)
  kScrollBar,  // horizontal when wider than high, else vertical
};

// How a combo box takes its text: as the kind's default (pick-only), only
// picked from its list, or typed as well.
enum class ComboStyle {
  kPlain,
  kDropDownList,
  kDropDown,
};

// The optional style words after a control line's text.
struct DialogControlStyle {
  bool hidden = false;         // HIDDEN
  bool disabled = false;       // DISABLED
  bool groupStart = false;     // GROUP: starts a radio group
  bool tabStop = false;        // TABSTOP
  bool readOnly = false;       // READONLY (edits and combo boxes)
  bool ownerDraw = false;      // OWNERDRAW (buttons, lists, combo boxes)
  bool defaultButton = false;  // DEFAULT (push buttons)
  bool multiLine = false;      // MULTILINE (edits): lines, a vertical scroll bar, Enter starts a line
  bool multiSelect = false;    // MULTISEL (list boxes): several entries selected at once
  ComboStyle combo = ComboStyle::kPlain;  // DROPDOWNLIST / DROPDOWN
  bool operator==(const DialogControlStyle&) const = default;
};

// A combo box's template height is that of its field with the dropped
// list; the closed field is at most this high (dialog units).
inline constexpr int kClosedComboBoxHeight = 12;

struct DialogControlTemplate {
  ControlKind kind = ControlKind::kLeftText;
  int id = -1;
  Rect rect;  // dialog units, relative to the client area
  std::string text;
  DialogControlStyle style;
  // A default button: DEFPUSHBUTTON, or a push button marked DEFAULT.
  bool IsDefaultButton() const { return kind == ControlKind::kDefPushButton || style.defaultButton; }
};

struct DialogTemplate {
  int id = 0;        // 0 for a template known by name
  std::string name;  // "OPENFILEPREVIEW": a template known by name (id 0)
  int width = 0;   // client area, dialog units
  int height = 0;
  std::string caption;
  int fontPoints = 8;
  std::string fontFace = "MS Sans Serif";
  std::vector<DialogControlTemplate> controls;
};

// Reads templates from their text; false (and `error` filled) on the first
// fault, with `out` left as it was.
bool ParseDialogTemplates(std::string_view text, std::vector<DialogTemplate>& out,
                          ResourceError* error = nullptr);
// The keyword of a control kind as templates write it ("EDITTEXT", ...).
std::string_view ControlKindName(ControlKind kind);
// The style words of a control as a template writes them, in the order of
// the README ("" when it has none).
std::string ControlStyleWords(const DialogControlStyle& style);
// The templates compiled in from resources/dialogs/.
const std::vector<DialogTemplate>& BuiltInDialogTemplates();
const DialogTemplate* FindDialogTemplate(int id);
const DialogTemplate* FindDialogTemplate(std::string_view name);
// Problems of the compiled-in templates (faults, ids used twice); empty when sound.
std::string DialogTemplateProblems();

// The base units of a dialog font: pixels per 4 horizontal and per 8
// vertical dialog units.
struct DialogBaseUnits {
  int x = 6;
  int y = 13;
};
// Base units of the font (points, face) at the screen's resolution.
DialogBaseUnits BaseUnitsForFont(int points, std::string_view face);
// Dialog units to pixels, rounded to the nearest pixel.
int DialogUnitsToPixelsX(int units, const DialogBaseUnits& base);
int DialogUnitsToPixelsY(int units, const DialogBaseUnits& base);
Rect DialogUnitsToPixels(const Rect& units, const DialogBaseUnits& base);

// A control painted as a progress bar: the done part (none for no work) in
// `doneColor` and the rest in `restColor`, the text with its top centre at
// (textX, textY) in the other part's colour over each part; control client
// coordinates, colours 0x00bbggrr.
struct ProgressBarFace {
  std::optional<Rect> done;
  Rect rest;
  std::string text;
  int textX = 0;
  int textY = 0;
  std::uint32_t doneColor = 0;
  std::uint32_t restColor = 0;
};

class Dialog : public MessageTarget {
 public:
  // A dialog of the template over its owner frame (none when null).
  Dialog(MessageLoop& loop, const DialogTemplate& dialogTemplate, const FrameWindow* owner = nullptr);
  ~Dialog() override;

  const DialogTemplate& Template() const { return template_; }
  const DialogBaseUnits& BaseUnits() const { return base_; }
  // The caption shown.
  std::string Caption() const;
  void SetCaption(std::string_view caption);
  // The size of the client area in pixels.
  int ClientWidth() const;
  int ClientHeight() const;

  // Runs the dialog modally: returns the EndDialog result, or
  // kModalEndedByQuit / kNoEventLoop. The dialog must outlive the call.
  int DoModal();
  // Ends a modal dialog with the result (hides it); for a modeless one it
  // only hides it.
  void EndDialog(int result);
  bool IsModal() const { return modal_; }
  // The innermost dialog whose DoModal runs now; null when none does.
  static Dialog* RunningModal();
  // Shows it modeless / hides it. Without activation the window that has
  // the keyboard keeps it: the window system would otherwise hand the focus
  // to the dialog some time after the show, when the caller has moved on.
  void ShowModeless(bool activate = true);
  void Hide();
  bool IsVisible() const;

  // ---- Controls by id ----
  bool HasDlgItem(int id) const;
  // The control's client rectangle ({0, 0, width, height}); nullopt when
  // there is no such control.
  std::optional<Rect> DlgItemClientRect(int id) const;
  // What the control shows now (null when there is no such control).
  Image GrabDlgItem(int id) const;
  // Paints the control as a progress bar from now on and repaints it at
  // once; false when there is no such control.
  bool SetProgressBarFace(int id, const ProgressBarFace& face);
  // The face the control paints (nullopt before the first one).
  std::optional<ProgressBarFace> ShownProgressBarFace(int id) const;
  // The text of a control (caption of buttons and static texts, contents of
  // edits and combo boxes); false when there is no such control.
  bool SetDlgItemText(int id, std::string_view text);
  std::string GetDlgItemText(int id) const;
  bool CheckDlgButton(int id, bool checked);
  bool IsDlgButtonChecked(int id) const;
  // A check box's state: kButtonUnchecked, kButtonChecked or kButtonMixed
  // (a three-state box's third state, which IsDlgButtonChecked counts as
  // checked). Setting mixed makes the box three-state; a click on it then
  // makes it checked, or unchecked when it was checked (never mixed).
  // False for a control that is no check box.
  bool SetDlgButtonState(int id, int state);
  int GetDlgButtonState(int id) const;
  // Makes a check box three-state or two-state (a mixed box turns checked).
  bool SetDlgButtonThreeState(int id, bool on);
  bool EnableDlgItem(int id, bool enable);
  // An edit or combo box as a text field; a list box or combo box as a
  // list to fill; null for other controls.
  TextWindow* EditField(int id);
  ListBoxSink* ListBox(int id);
  // Presses a button as a click does (sends its WM_COMMAND); false when it
  // is missing or disabled.
  bool ClickButton(int id);
  // Limits what can be typed into an edit or combo box to maxBytes bytes of
  // UTF-8 (0: no limit); a longer text, typed, pasted or set, is cut before
  // the first character that does not fit whole. False for other controls.
  bool LimitDlgItemText(int id, std::size_t maxBytes);
  // Repaints an owner-drawn control (a new WM_DRAWITEM follows).
  bool RedrawDlgItem(int id);
  // Repaints one entry of an owner-drawn list box.
  bool RedrawListItem(int id, int index);
  // The entries of a list box are this many pixels high (an owner-drawn
  // list paints each into a rectangle of that height); false for other
  // controls.
  bool SetListItemHeight(int id, int pixels);
  // A list box lays its entries out in cells of that width, left to right
  // and then the next row (a grid); 0 puts one entry on each line.
  bool SetListColumnWidth(int id, int pixels);
  // A click on the entry that is already selected in a single-selection
  // list box sends kLbnSelChange too, as a click on another one does.
  bool SetListClickNotifies(int id, bool on);

  // ---- List views and tab controls ----
  // A list view's items: inserted at index (the end when past it) with the
  // image shown at the list's image size; the index, or -1 when the control
  // is no list view. GetCurSel/SetCurSel take the selected item.
  int InsertListViewItem(int id, int index, std::string_view text, const Image& image);
  // Empties a list view or a list box.
  bool DeleteAllListViewItems(int id);
  // The entries of a list view, a list box or a combo box.
  int ListViewItemCount(int id) const;
  std::string ListViewItemText(int id, int index) const;
  Image ListViewItemImage(int id, int index) const;
  bool SetListViewImageSize(int id, int width, int height);
  // Offers the text to a drag from the list view (copy or move) and waits
  // for its end; true when it was dropped somewhere.
  bool RunTextDrag(int id, std::string_view text);
  // A tab control's tabs (an owner-drawn one asks WM_DRAWITEM per tab, the
  // tab's index as the item); GetCurSel/SetCurSel take the current tab.
  int InsertTab(int id, int index, std::string_view text);
  int TabCount(int id) const;
  std::string TabText(int id, int index) const;

  // Keys that the dialog and its controls leave unused (all but what an edit
  // types, Tab, Enter, Esc, arrows in a group ...) go to the frame as
  // pressed in its own window: its accelerators first. Null: to nobody (the
  // owner frame given to the constructor is the default).
  void SetKeyFrame(FrameWindow* frame);
  // The dialog paints its own client area (behind its controls) from now
  // on: WM_DRAWITEM with kDialogClientItem, over a face of the button colour.
  void SetClientOwnerDrawn(bool on);
  // Repaints the client area later (an owner-drawn one gets WM_DRAWITEM).
  void RedrawClient();
  // What the client area shows now, controls and all (null before the
  // window exists).
  Image GrabClient() const;
  // Keeps the window above all others (or not).
  void SetTopmost(bool on);
  // The window takes every mouse click of the program (ReleaseMouseGrab of
  // window.h ends it).
  void CaptureMouse();

  // ---- Modeless windows: controls shown, selection, focus and place ----
  // From now on edits, combo boxes and list boxes send their notifications
  // (kEnChange, kEnSetFocus, kEnKillFocus, kCbnSelChange, kLbnDblClk) as
  // WM_COMMAND with the code
  // in the high word; off by default.
  void SetControlNotifications(bool on);
  // From now on the mouse over the dialog comes to it as WM_LBUTTONDOWN,
  // WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP and WM_MOUSEMOVE with the
  // point in the dialog's client coordinates in lParam and the held
  // buttons (kMkLButton, kMkRButton) in wParam; a disabled control lets the
  // mouse through to the dialog, an enabled one keeps its clicks. Off by
  // default.
  void SetMouseMessages(bool on);
  // From now on (with mouse messages on) a double click's second press
  // comes as WM_LBUTTONDBLCLK instead of WM_LBUTTONDOWN.
  void SetDoubleClickMessages(bool on);
  // From now on keys that no control used come to the dialog first as
  // WM_KEYDOWN with the virtual key in wParam: an answer other than 0 takes
  // the key, 0 passes it on to the key frame. Enter comes so before it
  // presses the default button (0: it presses it).
  void SetKeyMessages(bool on);
  // Paints the owner-drawn client area again.
  void InvalidateClient();
  // Shown means not hidden by ShowDlgItem (the dialog itself may be hidden).
  // The tip shown while the pointer rests over the control ("" none).
  bool SetDlgItemToolTip(int id, std::string_view tip);
  std::string DlgItemToolTip(int id) const;
  bool ShowDlgItem(int id, bool show);
  bool IsDlgItemShown(int id) const;
  bool IsDlgItemEnabled(int id) const;
  // The selected entry of a combo box or list box (-1 for none or for no
  // such control); setting -1 clears the selection.
  int GetCurSel(int id) const;
  bool SetCurSel(int id, int index);
  // A MULTISEL list box's selected entries in order, and one entry's
  // selection changed (the program's change tells nobody).
  std::vector<int> GetSelectedItems(int id) const;
  bool SetItemSelected(int id, int index, bool selected);
  // A scroll bar's range and position; false / -1 for other controls.
  bool SetScrollRange(int id, int minimum, int maximum);
  bool SetScrollPos(int id, int position);
  int GetScrollPos(int id) const;
  // Keyboard focus within the dialog: given to a control, and the control
  // holding it (-1 when none of the dialog's controls does).
  bool SetFocusToDlgItem(int id);
  int FocusedDlgItem() const;
  // Selects the whole text of an edit or combo box.
  bool SelectDlgItemText(int id);
  // Lets the user type the text of a combo box (a drop-down combo) or only
  // pick from its list; typed texts are not added to the list. False when
  // the control is no combo box.
  bool SetComboBoxEditable(int id, bool editable);
  // The control's rectangle in the dialog's client coordinates (pixels),
  // and a move of it there; nullopt / false when there is no such control.
  std::optional<Rect> DlgItemRect(int id) const;
  bool MoveDlgItem(int id, const Rect& rect);
  // The same rectangle on the screen.
  std::optional<Rect> DlgItemScreenRect(int id) const;
  // The dialog window's outer rectangle in screen coordinates; moving it
  // keeps its size unless one is given. Every move of the window (by the
  // program or the user) sends the dialog WM_MOVE with the new client
  // origin in lParam.
  Rect WindowRect() const;
  void MoveWindow(int left, int top);
  void MoveWindow(int left, int top, int width, int height);

  // From now on the user may pull the window to another size: each size
  // the user gives it comes to the dialog first as WM_SIZING with lParam
  // pointing at the proposed window Rect (screen pixels, the client area's
  // size), which the dialog may change in place; the window then takes the
  // adjusted size. Every size the window takes, the program's too, comes
  // as WM_SIZE with the client width and height in lParam. Off: the window
  // keeps the size the program gives it.
  void SetUserSizing(bool on);

  // Default handling: WM_COMMAND of controls 1 and 2 end the dialog with
  // their id; WM_CLOSE (the caption's close button) is Cancel's command;
  // everything else answers 0.
  LResult WindowProc(MsgId message, WParam wParam, LParam lParam) override;

 protected:
  // Called once the controls exist (the place to fill them); default empty.
  virtual void OnInitDialog() {}
  // Runs OnInitDialog unless it ran (showing the dialog runs it too).
  void EnsureInitialized();

 private:
  friend struct DialogAccess;
  struct Impl;
  DialogTemplate template_;
  DialogBaseUnits base_;
  bool modal_ = false;
  bool initialized_ = false;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
