#pragma once
// The message layer of the user-interface thread. A message is a number with
// two parameters sent to a message target (a window object). Posted messages
// wait in the queue of one MessageLoop; sent messages call the target's
// window procedure at once. The loop runs on Qt's event loop: posting wakes
// Qt, queued messages are dispatched from whatever Qt loop is running
// (nested dialogs included), timers come from QTimer and arrive as WM_TIMER
// through the queue, and long operations may look into the queue themselves
// (PeekMessage), take keyboard messages out or leave clicks in it.
//
// Message numbers, key codes and the command packing keep the values that
// drawing files, macro programs and automation clients rely on.

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

using MsgId = std::uint32_t;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;
// Handle of a message target; 0 names no target (a message for the loop).
using WindowHandle = std::uint32_t;
inline constexpr WindowHandle kNoWindow = 0;

// ---- Message numbers ----------------------------------------------------------
inline constexpr MsgId kWmNull = 0x0000;
inline constexpr MsgId kWmCreate = 0x0001;
inline constexpr MsgId kWmDestroy = 0x0002;
inline constexpr MsgId kWmMove = 0x0003;
inline constexpr MsgId kWmSize = 0x0005;
// A window the user pulls to another size: lParam points at the proposed
// Rect, which the window may change in place.
inline constexpr MsgId kWmSizing = 0x0214;
inline constexpr MsgId kWmActivate = 0x0006;
inline constexpr MsgId kWmSetFocus = 0x0007;
inline constexpr MsgId kWmKillFocus = 0x0008;
inline constexpr MsgId kWmPaint = 0x000F;
inline constexpr MsgId kWmClose = 0x0010;
inline constexpr MsgId kWmQueryEndSession = 0x0011;
inline constexpr MsgId kWmQuit = 0x0012;
inline constexpr MsgId kWmSysColorChange = 0x0015;
inline constexpr MsgId kWmShowWindow = 0x0018;
inline constexpr MsgId kWmActivateApp = 0x001C;
inline constexpr MsgId kWmKeyDown = 0x0100;
inline constexpr MsgId kWmKeyUp = 0x0101;
inline constexpr MsgId kWmChar = 0x0102;
inline constexpr MsgId kWmDeadChar = 0x0103;
inline constexpr MsgId kWmSysKeyDown = 0x0104;
inline constexpr MsgId kWmSysKeyUp = 0x0105;
inline constexpr MsgId kWmSysChar = 0x0106;
inline constexpr MsgId kWmSysDeadChar = 0x0107;
inline constexpr MsgId kWmKeyFirst = 0x0100;
inline constexpr MsgId kWmKeyLast = 0x0108;
inline constexpr MsgId kWmCommand = 0x0111;
inline constexpr MsgId kWmTimer = 0x0113;
inline constexpr MsgId kWmInitMenu = 0x0116;
inline constexpr MsgId kWmMouseMove = 0x0200;
inline constexpr MsgId kWmLButtonDown = 0x0201;
inline constexpr MsgId kWmLButtonUp = 0x0202;
inline constexpr MsgId kWmLButtonDblClk = 0x0203;
inline constexpr MsgId kWmRButtonDown = 0x0204;
inline constexpr MsgId kWmRButtonUp = 0x0205;
inline constexpr MsgId kWmRButtonDblClk = 0x0206;
inline constexpr MsgId kWmMButtonDown = 0x0207;
inline constexpr MsgId kWmMButtonUp = 0x0208;
inline constexpr MsgId kWmMButtonDblClk = 0x0209;
inline constexpr MsgId kWmMouseWheel = 0x020A;
inline constexpr MsgId kWmMouseFirst = 0x0200;
inline constexpr MsgId kWmMouseLast = 0x020A;
inline constexpr MsgId kWmQueryNewPalette = 0x030F;
inline constexpr MsgId kWmPaletteChanged = 0x0311;
inline constexpr MsgId kWmUser = 0x0400;

// ---- Virtual key codes (wParam of key messages, GetKeyState) ------------------
inline constexpr int kVkLButton = 0x01;
inline constexpr int kVkRButton = 0x02;
inline constexpr int kVkMButton = 0x04;
inline constexpr int kVkBack = 0x08;
inline constexpr int kVkTab = 0x09;
inline constexpr int kVkReturn = 0x0D;
inline constexpr int kVkShift = 0x10;
inline constexpr int kVkControl = 0x11;
inline constexpr int kVkMenu = 0x12;  // Alt
inline constexpr int kVkEscape = 0x1B;
inline constexpr int kVkSpace = 0x20;

// Button and modifier bits of mouse messages' wParam.
inline constexpr WParam kMkLButton = 0x0001;
inline constexpr WParam kMkRButton = 0x0002;
inline constexpr WParam kMkShift = 0x0004;
inline constexpr WParam kMkControl = 0x0008;
inline constexpr WParam kMkMButton = 0x0010;

// ---- Words of a parameter -------------------------------------------------------
constexpr std::uint16_t LowWord(std::uintptr_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }
constexpr std::uint16_t HighWord(std::uintptr_t value) {
  return static_cast<std::uint16_t>((value >> 16) & 0xFFFF);
}
// Packs two 16-bit halves (a point in client coordinates, say) into an LParam.
constexpr LParam MakeLParam(int low, int high) {
  return static_cast<LParam>((static_cast<std::uint32_t>(high & 0xFFFF) << 16) |
                             static_cast<std::uint32_t>(low & 0xFFFF));
}
// The signed halves of a packed point.
constexpr int SignedLowWord(LParam value) { return static_cast<std::int16_t>(LowWord(static_cast<std::uintptr_t>(value))); }
constexpr int SignedHighWord(LParam value) {
  return static_cast<std::int16_t>(HighWord(static_cast<std::uintptr_t>(value)));
}

// ---- Commands ----------------------------------------------------------------------
// WM_COMMAND carries the command id in the low word of wParam and the code of
// the command's origin in the high word.
enum CommandOrigin : std::uint16_t {
  kOriginMenu = 0x00,         // menu, toolbar or toolbox
  kOriginAccelerator = 0x01,  // accelerator key
  kOriginFile = 0x02,         // posted after a file drop; hot-toolbox button carrying a file
  kOriginMacro = 0x04,        // macro program
  kOriginToolRepeat = 0x08,   // repeat of a held toolbox button
  kOriginNextFile = 0x10,     // next file of a multi-file selection
  kOriginCommandLine = 0x20,  // typed command line
  kOriginUserMenu = 0x40,     // user-menu symbol
  kOriginAutomation = 0x80,   // automation call
};

constexpr WParam MakeCommandWParam(std::uint16_t commandId, std::uint16_t origin) {
  return (static_cast<WParam>(origin) << 16) | commandId;
}
constexpr std::uint16_t CommandIdOf(WParam wParam) { return LowWord(wParam); }
constexpr std::uint16_t CommandOriginOf(WParam wParam) { return HighWord(wParam); }

// ---- Messages and targets ----------------------------------------------------------
struct Message {
  WindowHandle target = kNoWindow;
  MsgId message = kWmNull;
  WParam wParam = 0;
  LParam lParam = 0;
};

class MessageLoop;

// A window object: it gets a handle from its loop for its whole life and
// answers messages in its window procedure. Destroying it drops its queued
// messages and kills its timers. It must not outlive its loop's use; when the
// loop goes first the target is only detached.
class MessageTarget {
 public:
  explicit MessageTarget(MessageLoop& loop);
  virtual ~MessageTarget();
  MessageTarget(const MessageTarget&) = delete;
  MessageTarget& operator=(const MessageTarget&) = delete;

  WindowHandle Handle() const { return handle_; }
  // The loop the target belongs to; null once the loop is gone.
  MessageLoop* Loop() const { return loop_; }

  virtual LResult WindowProc(MsgId message, WParam wParam, LParam lParam) = 0;

 private:
  friend class MessageLoop;
  MessageLoop* loop_;
  WindowHandle handle_;
};

// PeekMessage removal choice.
enum PeekRemove : unsigned {
  kPmNoRemove = 0,
  kPmRemove = 1,
};

// The idle hook: called with the idle count (0, 1, 2, ... since the last
// message was taken from the queue) while the main loop has nothing to do;
// true asks to be called again, false ends idling until a message arrives.
using IdleHook = std::function<bool(long count)>;

// What RunModalLoop returns when WM_QUIT or a termination request ended it.
inline constexpr int kModalEndedByQuit = -1;
// What Run and RunModalLoop return without a Qt application object.
inline constexpr int kNoEventLoop = -1;

class ModalWaitScope;

// Makes the process's event-loop object (without windows) when no Qt
// application object exists yet, for programs and tests that run message
// loops and timers without a window system. Lives to the process's end.
void EnsureEventLoopApplication();
// True when a window-system application object runs (windows can be made).
bool HaveWindowSystem();
// Lets the Qt application handle its pending events once (paints, posted
// wake-ups of the queue); nothing without one.
void ProcessPendingEvents();
// Handles the window system's events until every shown top-level window is
// exposed (at most `limitMs`), then what is queued (the paints among it),
// and waits until the window system has carried out every request: after
// it, a screen grab shows what the program drew. False when a shown window
// was still not exposed at the limit.
bool SettleShownWindows(int limitMs);

// The queue of the user-interface thread, its loops, idle work and timers.
// Everything is used from that thread only.
class MessageLoop {
 public:
  MessageLoop();
  ~MessageLoop();
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;

  // Queues a message for a target; false when the target does not exist.
  // A message for kNoWindow is for whoever takes it from the queue (WM_QUIT
  // is one); dispatching it does nothing.
  bool PostMessage(WindowHandle target, MsgId message, WParam wParam, LParam lParam);
  // Calls the target's window procedure at once; 0 when it does not exist.
  LResult SendMessage(WindowHandle target, MsgId message, WParam wParam, LParam lParam);
  // Queues WM_QUIT with the exit code. Whoever takes it from the queue, every
  // running loop ends (innermost first) and Run returns the code.
  void PostQuitMessage(int exitCode);
  // The entry of the window code for keyboard and mouse input translated
  // from Qt: like PostMessage, except that a mouse move replaces the
  // parameters of a mouse move for the same target still last in the queue.
  // The window code posts a key's WM_CHAR together with its WM_KEYDOWN, so
  // that queued input needs no further translation.
  bool PostInputMessage(WindowHandle target, MsgId message, WParam wParam, LParam lParam);

  // Looks for the first queued message whose number lies in [first, last]
  // (both 0: any message) and copies it to `out`; with kPmRemove it is taken
  // out of the queue. Pending Qt events are handled first (at most every few
  // milliseconds), so that input typed meanwhile is seen.
  bool PeekMessage(Message& out, unsigned remove, MsgId first = 0, MsgId last = 0);
  // Takes out the first queued message of that number and wParam (a key
  // that is waiting behind others); false when there is none. Pending Qt
  // events are handled first, as PeekMessage does.
  bool TakeMessage(MsgId message, WParam wParam);
  // Takes the next message, waiting on Qt while the queue is empty; false
  // when the loop is ending (WM_QUIT) or when there is nothing to wait on.
  bool GetMessage(Message& out);
  // Hands the message to its target's window procedure (0 for a message
  // without a living target).
  LResult DispatchMessage(const Message& message);
  // Takes and dispatches one message; false when the loop is ending.
  bool PumpMessage();

  // The main loop: runs until WM_QUIT (or the Qt application's quit) and
  // returns its exit code. The idle hook runs here when the queue is empty,
  // no modal loop runs and no message handler is active.
  int Run();
  // A nested loop inside the running one (a modal state): runs until
  // EndModalLoop or WM_QUIT and returns the EndModalLoop result, or
  // kModalEndedByQuit (the quit then ends the outer loops too).
  int RunModalLoop();
  // Ends the innermost running modal loop with the result; false when no
  // modal loop runs.
  bool EndModalLoop(int result);
  int ModalDepth() const;
  // True from the moment WM_QUIT was taken until the main loop has ended.
  bool IsQuitPending() const;

  // A request to end the program (a termination signal). Every running
  // modal loop ends (RunModalLoop returns kModalEndedByQuit) and every modal
  // wait ends as if cancelled; until the main loop has ended, new ones end
  // at once. As soon as only the main loop runs and no handler is active,
  // `atMainLevel` is called once (it posts the exit). A later request
  // replaces a callback not yet called.
  void RequestTermination(std::function<void()> atMainLevel);
  // A request of the desktop's session to end: the modal loops and waits
  // running now end as for a termination, but new ones run (the program may
  // still ask about unsaved work, and the user may refuse the end); once only
  // the main loop runs, `atMainLevel` is called once.
  void RequestSessionEnd(std::function<void()> atMainLevel);
  bool IsTerminationRequested() const;

  void SetIdleHook(IdleHook hook);

  // Starts (or restarts) timer `id` of the target: every `milliseconds` a
  // WM_TIMER with wParam `id` is queued for it, at most one at a time. False
  // for a missing target or without a Qt application object.
  bool SetTimer(WindowHandle target, unsigned id, unsigned milliseconds);
  // Stops the timer and drops its queued WM_TIMER; false when it did not run.
  bool KillTimer(WindowHandle target, unsigned id);

  // The living target with that handle, or null.
  MessageTarget* FindTarget(WindowHandle handle) const;

 private:
  friend class MessageTarget;
  struct Impl;
  static void EndWait(ModalWaitScope& wait);
  WindowHandle Register(MessageTarget& target);
  void Unregister(WindowHandle handle);

  std::unique_ptr<Impl> impl_;
};

// A modal wait that the window system runs in a loop of its own (a message
// box, a file dialog, a pop-up menu). While the scope lives, a termination
// request calls `end`, which must make the wait return; a wait whose scope
// starts after the request should not start at all (Ended() is then true
// from the beginning).
class ModalWaitScope {
 public:
  explicit ModalWaitScope(std::function<void()> end);
  ~ModalWaitScope();
  ModalWaitScope(const ModalWaitScope&) = delete;
  ModalWaitScope& operator=(const ModalWaitScope&) = delete;

  // True once a termination request ended (or forbade) the wait.
  bool Ended() const { return ended_; }

 private:
  friend class MessageLoop;
  std::function<void()> end_;
  bool ended_ = false;
};

// A timer that calls back once on the user-interface thread, `milliseconds`
// after Start (Start again restarts it); nothing arrives after Stop or once
// the timer is gone. Needs a running Qt application object to fire.
class SingleShotTimer {
 public:
  SingleShotTimer();
  ~SingleShotTimer();
  SingleShotTimer(const SingleShotTimer&) = delete;
  SingleShotTimer& operator=(const SingleShotTimer&) = delete;

  void Start(int milliseconds, std::function<void()> onTimeout);
  void Stop();
  bool IsActive() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// True while a timer of the message loops or a SingleShotTimer runs with an
// interval of at most kShortTimerMilliseconds: work the program has asked
// for is due soon (a preview after the selection rests, a held button's
// fly-out, the double-click window), so the program is not idle yet. Long
// timers (auto-save) do not count.
inline constexpr int kShortTimerMilliseconds = 1000;
bool ShortTimerRunning();

// ---- Draining the queue ------------------------------------------------------------
// Takes every queued message numbered first to last (any target) out of the
// queue, after letting Qt hand over what it holds. True when one of them was
// `watch` (kWmNull: none is watched).
bool DrainMessages(MessageLoop& loop, MsgId first, MsgId last, MsgId watch = kWmNull);
// The mouse messages (moves and buttons, not the wheel); true when a left
// button press was among them.
inline bool DrainMouseMessages(MessageLoop& loop) {
  return DrainMessages(loop, kWmMouseMove, kWmMButtonDblClk, kWmLButtonDown);
}
// The "mouse moved on" test of drawing loops that give up for a newer
// mouse position: true when a WM_MOUSEMOVE waits in the queue (it is left
// there) and its point lies more than `distance` from (fromX, fromY) in x
// or in y. Only the first waiting move is looked at.
bool MouseMovedOn(MessageLoop& loop, int fromX, int fromY, int distance);

// ---- Key state -------------------------------------------------------------------
// Shift, Ctrl, Alt and the three mouse buttons, as Win32-style key states:
// negative (bit 15 set) while down, else 0. Other keys read 0.
// GetKeyState gives the state as of the input Qt handled last,
// GetAsyncKeyState the modifiers as they are now. Without a Qt GUI
// application both read 0.
std::int16_t GetKeyState(int virtualKey);
std::int16_t GetAsyncKeyState(int virtualKey);

}  // namespace platform
