#pragma once
// The window layer over Qt Widgets: the program's frame window with its MDI
// client and child frames, menus built from menu resources, accelerator
// tables, status bars with panes and plain control bars. Window objects do
// not handle messages themselves: each is bound to a message target (the
// frame object, a child frame object) and turns what Qt reports into
// messages for it: WM_COMMAND for menu items (origin 0) and accelerators
// (origin 1), WM_CLOSE when the user closes a window, WM_MOVE and WM_SIZE,
// WM_MDIACTIVATE when the active child changes.
//
// Every function is for the user-interface thread; windows need a
// QApplication. No Qt type shows here: the platform's own sources reach the
// widgets behind these objects through window_qt.h.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/image.h"
#include "platform/window/menutext.h"
#include "platform/window/messages.h"

namespace platform {

class DeviceContext;
class ViewWidget;

// Messages of the window layer beyond those of the message layer.
inline constexpr MsgId kWmInitMenuPopup = 0x0117;
inline constexpr MsgId kWmMdiActivate = 0x0222;
inline constexpr MsgId kWmSetMessageString = 0x0362;

// Virtual key codes of the keys accelerators use (letters and digits are
// their upper-case characters, 'A' = 0x41, '0' = 0x30).
inline constexpr int kVkPrior = 0x21;
inline constexpr int kVkNext = 0x22;
inline constexpr int kVkEnd = 0x23;
inline constexpr int kVkHome = 0x24;
inline constexpr int kVkLeft = 0x25;
inline constexpr int kVkUp = 0x26;
inline constexpr int kVkRight = 0x27;
inline constexpr int kVkDown = 0x28;
inline constexpr int kVkInsert = 0x2D;
inline constexpr int kVkDelete = 0x2E;
inline constexpr int kVkF1 = 0x70;  // F1 to F12 follow one another
inline constexpr int kVkAdd = 0x6B;
inline constexpr int kVkSubtract = 0x6D;

// A rectangle in pixels; right and bottom lie just outside it.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  Rect Deflated(int d) const { return {left + d, top + d, right - d, bottom - d}; }
  bool operator==(const Rect&) const = default;
};

// A point on the screen, in pixels.
struct ScreenPoint {
  int x = 0;
  int y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

// Where a resource text is wrong: its line (from 1) and what is wrong.
struct ResourceError {
  int line = 0;
  std::string message;
};

// ---- Menus ------------------------------------------------------------------------
// One item of a menu resource (text format: resources/menus/README.md).
struct MenuItem {
  // A constructor of its own: a new item (a menu read makes hundreds) sets
  // its members only, rather than zeroing the whole text buffer first.
  MenuItem() noexcept {}  // NOLINT(modernize-use-equals-default)
  MenuText text;          // '&' marks the mnemonic; a tab starts the key text
  std::uint16_t id = 0;   // command id (0 for pop-ups and separators)
  bool separator = false;
  bool popup = false;
  bool grayed = false;
  bool checked = false;
  std::vector<MenuItem> items;  // of a pop-up
};

struct MenuResource {
  std::string name;
  std::vector<MenuItem> items;  // the bar's pop-ups (or a context menu's items)
};

// Reads menu resources from their text; false (and `error` filled) on the
// first fault, with `out` left as it was.
bool ParseMenuResources(std::string_view text, std::vector<MenuResource>& out,
                        ResourceError* error = nullptr);
// The menus compiled in from resources/menus/ (empty when that data is faulty).
const std::vector<MenuResource>& BuiltInMenus();
const MenuResource* FindMenuResource(std::string_view name);
// Problems of the compiled-in menu and accelerator data; empty when sound.
std::string MenuResourceProblems();

// ---- Accelerators -------------------------------------------------------------------
// Modifier bits of an accelerator.
enum AcceleratorModifier : std::uint8_t {
  kAccelShift = 0x04,
  kAccelControl = 0x08,
  kAccelAlt = 0x10,
};

struct Accelerator {
  std::uint16_t key = 0;       // virtual key code
  std::uint8_t modifiers = 0;  // AcceleratorModifier bits
  std::uint16_t command = 0;
};

// One entry of a key table the user customises: 16-bit flags (the bits
// below; any other bit is kept and written back, never looked at), the key
// (a virtual key with kKeyVirtual, else a character code) and the command.
inline constexpr std::uint16_t kKeyVirtual = 0x01;
inline constexpr std::uint16_t kKeyNoInvert = 0x02;
inline constexpr std::uint16_t kKeyShift = 0x04;
inline constexpr std::uint16_t kKeyControl = 0x08;
inline constexpr std::uint16_t kKeyAlt = 0x10;
// The bits two entries must share to bind the same key (no-inversion is
// never compared).
inline constexpr std::uint16_t kKeyCompareMask = 0x1D;
// Virtual keys of the numeric keypad's * + - . / and of F13 to F24.
inline constexpr int kVkMultiply = 0x6A;
inline constexpr int kVkDecimal = 0x6E;
inline constexpr int kVkDivide = 0x6F;
inline constexpr int kVkF24 = 0x87;

struct AcceleratorEntry {
  std::uint16_t flags = 0;
  std::uint16_t key = 0;
  std::uint16_t command = 0;
  bool operator==(const AcceleratorEntry&) const = default;
};
// Whether two entries bind the same key: equal keys, flags equal in
// kKeyCompareMask.
inline bool SameAcceleratorKey(const AcceleratorEntry& a, const AcceleratorEntry& b) {
  return a.key == b.key && (a.flags & kKeyCompareMask) == (b.flags & kKeyCompareMask);
}
// The name of an entry's key: "Alt+", "Ctrl+", "Shift+" as set, then the
// key ("Back Space", "Page Up", "F13", "*" for the keypad's, ...); a
// character stands alone in menu style and between angle brackets in list
// style ("Ctrl+<a>").
std::string AcceleratorKeyName(const AcceleratorEntry& entry, bool listStyle);
// Reads a menu-style name back (flags with kKeyVirtual for a named key;
// a single other character is a character entry); nullopt when the text
// names no key.
std::optional<AcceleratorEntry> ParseAcceleratorKeyName(std::string_view name);
// What a menu shows for the key text after an item's tab: the system's
// own name of the key ("Ctrl+Alt+C", "Backspace", "PgUp", "Num+*") when
// the text names one, else the text as written.
std::string MenuKeyDisplayText(std::string_view keyText);

struct AcceleratorTable {
  std::string name;
  std::vector<Accelerator> entries;
  // A customisable table keeps its entries with their whole flags here
  // instead (asked in their order: virtual keys first, then characters).
  std::vector<AcceleratorEntry> keyEntries;
  // The command of the first entry for exactly this key and these
  // modifiers; a key entry without kKeyVirtual matches the printable
  // character the press typed (0 for none) when no virtual entry matched.
  std::optional<std::uint16_t> Find(std::uint16_t key, std::uint8_t modifiers, std::uint32_t character = 0) const;
};

// Reads accelerator tables (format: resources/accelerators/README.md).
bool ParseAcceleratorTables(std::string_view text, std::vector<AcceleratorTable>& out,
                            ResourceError* error = nullptr);
// The tables compiled in from resources/accelerators/.
const std::vector<AcceleratorTable>& BuiltInAcceleratorTables();
const AcceleratorTable* FindAcceleratorTable(std::string_view name);

// "Ctrl+Alt+Shift+C", "F6", "Esc", "Del", "Enter", ... to a key and
// modifiers (names ignore case); false for an unknown name.
bool ParseKeyName(std::string_view name, std::uint16_t& key, std::uint8_t& modifiers);
// The display text of a key ("Ctrl+Shift+F2").
std::string KeyName(std::uint16_t key, std::uint8_t modifiers);

// ---- Small services --------------------------------------------------------------
// The beep of a refused click.
void MessageBeep();
// The primary screen's rectangle ({0, 0, 1024, 768} without a screen).
Rect ScreenRect();
// The primary screen's pixels per millimetre across and down, from its
// physical size (96 pixels per inch without a screen or a size).
void ScreenPixelsPerMm(double& x, double& y);
// Where the mouse pointer is on the screen ({0, 0} without a GUI application).
ScreenPoint MousePointerPosition();
// Ends a mouse grab of any window of the program.
void ReleaseMouseGrab();
// Shows a pop-up menu of the items at a point of the screen (a bar's
// ClientToScreen gives one) and waits for the choice; the chosen item's
// WM_COMMAND (origin 0) is posted to the target. Returns the chosen id, 0
// when nothing was chosen or without a widget application.
std::uint16_t TrackPopupMenu(const std::vector<MenuItem>& items, ScreenPoint at, MessageLoop& loop,
                             WindowHandle target);

// ---- Control bars ------------------------------------------------------------------
// One button as a bar paints it: a raised frame, sunken while pressed,
// its inside greyed while disabled (bar client coordinates).
struct BarButtonFace {
  Rect rect;
  bool pressed = false;
  bool disabled = false;
  int image = -1;  // cell of the bar's image well shown on it; -1 none
};

// A bar window with a control id (toolbars, rulers); what it shows belongs
// to its owner. Hidden and shown by its owner; visible means not hidden.
class ControlBarWindow {
 public:
  explicit ControlBarWindow(int id);
  virtual ~ControlBarWindow();
  ControlBarWindow(const ControlBarWindow&) = delete;
  ControlBarWindow& operator=(const ControlBarWindow&) = delete;

  int Id() const { return id_; }
  void Show(bool show);
  bool IsVisible() const;
  // Repaints now (RepaintNow) or later (Invalidate, InvalidateRect).
  void RepaintNow();
  void Invalidate();
  void InvalidateRect(const Rect& part);
  // Right clicks, in the bar's client coordinates.
  void SetRightClickHandler(std::function<void(int x, int y)> handler);
  // Mouse moves over the bar (client coordinates).
  void SetMouseMoveHandler(std::function<void(int x, int y)> handler);
  // Left presses on the bar (client coordinates): true when the press was
  // used (the bar's own handling does not run).
  void SetLeftButtonHandler(std::function<bool(int x, int y)> handler);
  // Left releases (client coordinates) after a press the bar used.
  void SetLeftButtonUpHandler(std::function<void(int x, int y)> handler);
  // Called after each paint of the bar.
  void SetPaintedHandler(std::function<void()> handler);
  // Left double clicks (client coordinates); the press before it came to
  // the left-button handler as usual.
  void SetDoubleClickHandler(std::function<void(int x, int y)> handler);
  // Every mouse event goes to this bar until ReleaseCapture (a drag out of
  // the bar); HasCapture tells whether it holds it.
  void SetCapture();
  void ReleaseCapture();
  bool HasCapture() const;
  // The bar whose window lies under the screen point (the point inside the
  // bar itself or one of its children); null for none.
  static ControlBarWindow* BarAt(ScreenPoint at);
  // The bar paints its background and the buttons these give at the time
  // it paints (a strip of buttons).
  void SetButtonFaces(std::function<std::vector<BarButtonFace>()> faces);
  // What the owner paints over the bar's background and buttons, through a
  // context on a picture of the bar (client width and height), shown when
  // the handler returns: owner-drawn parts, scales. A null handler stops it.
  void SetPaintHandler(std::function<void(DeviceContext& dc, int width, int height)> handler);
  // The bar's client area as it paints now (null without a window).
  Image GrabClient() const;
  // The images of the buttons: one row of cells of the given size, light
  // grey (192, 192, 192) showing the button face. A disabled button shows
  // its image engraved. A null image takes the images away.
  void SetImageWell(const Image& well, int imageWidth, int imageHeight);
  // The tip shown while the pointer rests over the point (client
  // coordinates); an empty text shows none.
  void SetToolTipHandler(std::function<std::string(int x, int y)> handler);
  // The pointer left the bar.
  void SetMouseLeaveHandler(std::function<void()> handler);
  // The bar's client size; SetClientSize also makes it the least size.
  void SetClientSize(int width, int height);
  int ClientWidth() const;
  int ClientHeight() const;
  ScreenPoint ClientToScreen(int x, int y) const;
  // Whether the bar sits in a window (a frame, a floating window) rather
  // than standing alone.
  bool HasParentWindow() const;

 private:
  friend struct WindowAccess;
  struct Impl;
  int id_;
  std::unique_ptr<Impl> impl_;
};

// A status bar of text panes. A pane of width 0 or less stretches.
class StatusBarWindow {
 public:
  StatusBarWindow(int id, std::vector<int> paneWidths);
  ~StatusBarWindow();
  StatusBarWindow(const StatusBarWindow&) = delete;
  StatusBarWindow& operator=(const StatusBarWindow&) = delete;

  int Id() const { return id_; }
  int PaneCount() const;
  // False for a pane that does not exist.
  bool SetPaneText(int pane, std::string_view text);
  std::string PaneText(int pane) const;
  // The pane's rectangle in the bar's client coordinates (empty when the
  // pane does not exist).
  Rect PaneRect(int pane) const;
  // A strip filled over the pane (bar client coordinates, palette-relative
  // colour 0x02bbggrr); nullopt removes it. Setting the pane's text also
  // removes it.
  void SetPaneFill(int pane, std::optional<Rect> strip, std::uint32_t color);
  std::optional<Rect> PaneFill(int pane) const;

  void Show(bool show);
  bool IsVisible() const;
  // Paints the bar on the screen at once, alone (the window's other
  // waiting paints stay for the loop's next paint); RepaintCount counts
  // these repaints.
  void RepaintNow();
  int RepaintCount() const { return repaints_; }
  void SetRightClickHandler(std::function<void(int x, int y)> handler);
  ScreenPoint ClientToScreen(int x, int y) const;
  // The bar's size while it stands alone (in a frame the frame lays it out).
  void Resize(int width, int height);

 private:
  friend struct WindowAccess;
  struct Impl;
  int id_;
  int repaints_ = 0;
  std::unique_ptr<Impl> impl_;
};

// ---- Floating bars -------------------------------------------------------------------
class FrameWindow;

// A tool window without caption or system menu that holds control bars
// side by side (in a column when `column`), kept at the size of its bars,
// shown without being activated; over its owner frame when there is one.
class FloatingBarWindow {
 public:
  FloatingBarWindow(const FrameWindow* owner, bool column);
  ~FloatingBarWindow();
  FloatingBarWindow(const FloatingBarWindow&) = delete;
  FloatingBarWindow& operator=(const FloatingBarWindow&) = delete;

  // Takes the bar in (shown) or gives it back standing alone; the window
  // never owns its bars.
  void Add(ControlBarWindow& bar);
  void Remove(ControlBarWindow& bar);
  void MoveTo(int x, int y);
  // Fits the window to its bars now.
  void FitToBars();
  void Show();
  void Hide();
  bool IsVisible() const;
  bool HasCaption() const;
  int X() const;
  int Y() const;
  int Width() const;
  int Height() const;

 private:
  friend struct WindowAccess;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// ---- Child frames ------------------------------------------------------------------

// An MDI child window around one content widget (a view). Its target gets
// WM_MOVE, WM_SIZE and WM_CLOSE (the target destroys the child through the
// frame when it agrees to close).
class ChildFrameWindow {
 public:
  ~ChildFrameWindow();
  ChildFrameWindow(const ChildFrameWindow&) = delete;
  ChildFrameWindow& operator=(const ChildFrameWindow&) = delete;

  WindowHandle Target() const { return target_; }
  FrameWindow& Frame() const { return frame_; }
  void SetTitle(std::string_view title);
  std::string Title() const;
  // The content (a view window); the child takes it over and deletes it
  // when it goes (null deletes the old one).
  void SetContent(ViewWidget* content);
  ViewWidget* Content() const;
  // A bar along an edge of the child (rulers): kEdgeBottom, kEdgeRight, ...
  enum Edge { kEdgeTop, kEdgeBottom, kEdgeLeft, kEdgeRight };
  void AttachBar(ControlBarWindow& bar, Edge edge);
  // The client area (content) rectangle in the child's own coordinates.
  Rect ClientRect() const;
  void Move(int x, int y, int width, int height);
  // The child's outer rectangle in the MDI client's coordinates.
  Rect WindowRect() const;
  // Show states of an MDI child.
  void Maximize();
  void Minimize();
  void Restore();
  bool IsMaximized() const;
  bool IsMinimized() const;
  // The outer rectangle the child has when shown normal (the one it had
  // before it was maximised or minimised).
  Rect NormalRect() const;
  // Puts the child above its siblings in the MDI client.
  void BringToTop();

 private:
  friend class FrameWindow;
  friend struct WindowAccess;
  struct Impl;
  ChildFrameWindow(FrameWindow& frame, WindowHandle target);
  FrameWindow& frame_;
  WindowHandle target_;
  std::unique_ptr<Impl> impl_;
};

// ---- The frame window --------------------------------------------------------------
// State of one menu item, as an update handler sees and sets it.
struct MenuItemState {
  std::uint16_t id = 0;
  bool enabled = true;
  bool checked = false;
};
using MenuUpdateHandler = std::function<void(MenuItemState& state)>;

// Placement of a top-level window (normal rectangle and show state).
struct WindowPlacement {
  Rect normal;
  bool minimized = false;
  bool maximized = false;
};

// kWmActivateApp's wParam for a press in an active program's frame.
inline constexpr WParam kActivateAppPressed = 2;

class FrameWindow {
 public:
  // A frame whose messages go to `target` through `loop`. Besides closing,
  // moving and sizing, the target hears kWmActivateApp (wParam 1 or 0)
  // whenever the program as a whole becomes the desktop's active program or
  // stops being it, and (wParam kActivateAppPressed) when a mouse button is
  // pressed in the frame while the program holds itself active.
  FrameWindow(MessageLoop& loop, WindowHandle target);
  ~FrameWindow();
  FrameWindow(const FrameWindow&) = delete;
  FrameWindow& operator=(const FrameWindow&) = delete;

  MessageLoop& Loop() const { return loop_; }
  WindowHandle Target() const { return target_; }

  void SetTitle(std::string_view title);
  std::string Title() const;
  // The outer size of the frame in pixels.
  void Resize(int width, int height);
  void Show();
  void Hide();
  bool IsVisible() const;
  // Makes the frame the active window of the desktop.
  void Activate();
  WindowPlacement GetPlacement() const;
  void SetPlacement(const WindowPlacement& placement);

  // ---- Menu bar ----
  // Builds the menu bar from the resource (replacing the one shown). With
  // `keepShownTexts` (the same bar built again after an edit) an item that
  // comes back with its id and own text keeps the text shown over it and
  // its hidden state (recent files, changing captions).
  void SetMenu(const MenuResource& menu, bool keepShownTexts = false);
  // Called for every item of a pop-up before it opens (and by UpdateMenuItems).
  void SetMenuUpdateHandler(MenuUpdateHandler handler);
  // Runs the update handler over every item of the menu bar now.
  void UpdateMenuItems();
  // The item's state; nullopt when the menu bar has no item with that id.
  std::optional<MenuItemState> GetMenuItemState(std::uint16_t id) const;
  bool EnableMenuItem(std::uint16_t id, bool enable);
  bool CheckMenuItem(std::uint16_t id, bool check);
  // The command ids of the menu bar's command items (pop-ups included), in
  // menu order; an id that several items carry is listed for each.
  std::vector<std::uint16_t> MenuCommands() const;
  // The text of the first item with the id ('&' marks, tab and key text as
  // shown); nullopt when there is none. MenuItemOwnText gives the text the
  // menu resource gave it, whatever was set since.
  std::optional<std::string> GetMenuItemText(std::uint16_t id) const;
  std::optional<std::string> MenuItemOwnText(std::uint16_t id) const;
  // Set on every item with the id; false when there is none.
  bool SetMenuItemText(std::uint16_t id, std::string_view text);
  bool ShowMenuItem(std::uint16_t id, bool show);
  // Whether the first item with the id is shown; nullopt when there is none.
  std::optional<bool> IsMenuItemShown(std::uint16_t id) const;
  // Chooses the item as a click does: WM_COMMAND (origin 0) is posted to the
  // target when the item exists and is enabled, and its pop-up too.
  bool ChooseMenuItem(std::uint16_t id);
  // The pop-up at a position of the menu bar (its items' ids, for scripted
  // menus); empty when there is none.
  std::vector<std::uint16_t> PopupCommands(int position) const;
  int PopupCount() const;
  // Enables or greys the pop-up at a position of the menu bar (a greyed one
  // does not open); false when there is none.
  bool EnablePopup(int position, bool enable);
  bool IsPopupEnabled(int position) const;

  // ---- Accelerators ----
  // The tables consulted for keys pressed in the frame, first table first.
  void SetAcceleratorTables(std::vector<AcceleratorTable> tables);
  const std::vector<AcceleratorTable>& AcceleratorTables() const { return accelerators_; }
  // Looks the key up; when found, posts WM_COMMAND (origin 1) to the target
  // and returns true.
  bool TranslateAccelerator(std::uint16_t key, std::uint8_t modifiers, std::uint32_t character = 0);

  // ---- MDI children ----
  ChildFrameWindow& CreateChild(WindowHandle childTarget, std::string_view title);
  // Destroys the child (and its content); false when it is not ours.
  bool DestroyChild(ChildFrameWindow& child);
  ChildFrameWindow* ActiveChild() const;
  void ActivateChild(ChildFrameWindow& child);
  std::vector<ChildFrameWindow*> Children() const;
  // Child of a target; null when none.
  ChildFrameWindow* FindChild(WindowHandle childTarget) const;
  void CascadeChildren();
  void TileChildren();
  // ---- MDI client arrangement and keys (the Window menu) ----
  // kHorizontal stacks the children that are not minimised one above the
  // other (in columns when more than three), kVertical sets them side by side.
  enum class TileDirection { kHorizontal, kVertical };
  void TileChildren(TileDirection direction);
  // Lines the minimised children up along the bottom of the MDI client.
  void ArrangeIconicChildren();
  // Activates the next child in creation order (the previous one when
  // `backwards`), wrapping round: Ctrl+F6 and Ctrl+Shift+F6.
  void ActivateNextChild(bool backwards);
  // The window list that the Window menu ends with: the children's titles in
  // creation order with their "&1 " numbers, and which entry is checked
  // (the active child; -1 when none).
  std::vector<std::string> WindowListTexts() const;
  int WindowListChecked() const;
  // Chooses a window-list entry as a click does: activates that child and
  // restores it when it is minimised. False for no such entry.
  bool ChooseWindowListEntry(int index);
  // Handles a key as the frame's window does when it is pressed outside an
  // open menu: accelerators first, then the MDI keys (Ctrl+F6, Ctrl+Tab,
  // with Shift backwards; Ctrl+F4 closes the active child), then F10 opens
  // the first menu of the bar. True when the key was used.
  bool TranslateFrameKey(std::uint16_t key, std::uint8_t modifiers, std::uint32_t character = 0);

  // ---- Bars ----
  // Places a status bar along the bottom (several may share the place; the
  // owner shows one of them at a time). The frame does not own it.
  void AttachStatusBar(StatusBarWindow& bar);
  // Places a control bar along the top; the frame does not own it.
  void AttachControlBar(ControlBarWindow& bar);
  // The free area of the MDI client (frame client coordinates).
  Rect MdiClientRect() const;
  // The frame's whole client area (bars and drawing area), at 0, 0.
  Rect ClientRect() const;
  // A point of the frame's client area on the screen.
  ScreenPoint ClientToScreen(int x, int y) const;
  // Lays the frame out again now.
  void RecalcLayout();

 private:
  struct Impl;
  friend class ChildFrameWindow;
  friend struct WindowAccess;
  void OnActiveChildChanged();
  // Rebuilds the window list at the end of the Window menu.
  void FillWindowList();
  MessageLoop& loop_;
  WindowHandle target_;
  std::vector<AcceleratorTable> accelerators_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
