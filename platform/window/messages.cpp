/*
 * Runs a Win32-style message queue on top of Qt's event loop. Posting appends to the queue and
 * leaves at most one wake-up event with Qt; handling that event dispatches one message and asks
 * for the next wake-up, or does idle work once the queue is empty. Code that reads the queue
 * itself holds these steps back while it lets Qt run, so the messages stay for it to take. Running
 * loops form a stack of levels which a quit ends together, while the modal waits, the termination
 * flag and the set of timers are shared by the whole process.
 */
#include "platform/window/messages.h"
#include "platform/window/messages_qt.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QObject>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Every timer the message layer made, so that the idle signal can ask
// whether a short one runs; a timer leaves the set when it is destroyed.
std::unordered_set<const QTimer*>& ProgramTimers() {
  static std::unordered_set<const QTimer*> timers;
  return timers;
}

// When `destroyed` is emitted the QTimer part of the object is already gone, so the pointer serves
// only as a key there and must not be followed.
void RegisterProgramTimer(QTimer* timer) {
  ProgramTimers().insert(timer);
  QObject::connect(timer, &QObject::destroyed, [timer] { ProgramTimers().erase(timer); });
}


// Pending Qt events are looked at by PeekMessage at most this often, so that
// a long operation polling for a break between small steps stays fast.
constexpr std::chrono::milliseconds kPeekQtInterval{4};

bool InRange(MsgId message, MsgId first, MsgId last) {
  // A range of 0 to 0 means any message, so kWmNull cannot be asked for by itself.
  if (first == 0 && last == 0) return true;
  return message >= first && message <= last;
}

// Counts a running message handler for its scope.
class DepthScope {
 public:
  explicit DepthScope(int& depth) : depth_(depth) { ++depth_; }
  ~DepthScope() { --depth_; }
  DepthScope(const DepthScope&) = delete;
  DepthScope& operator=(const DepthScope&) = delete;

 private:
  int& depth_;
};

// The modal waits the window system runs now, innermost last, and whether a
// termination request stands. Kept for the process: a message box does not
// know the loop it runs under.
struct ModalWaits {
  std::vector<ModalWaitScope*> running;
  bool terminating = false;
};

ModalWaits& Waits() {
  static ModalWaits waits;
  return waits;
}

}  // namespace

// One running Run or RunModalLoop.
struct MessageLoopLevel {
  bool modal = false;
  // Points at a loop on RunLevel's stack, valid only while the level is in Impl::levels.
  QEventLoop* qtLoop = nullptr;
  // The first cause to end a level wins: later ones test this flag and leave the result and
  // endedByQuit alone.
  bool ended = false;
  bool endedByQuit = false;
  int result = 0;
};

// Receives the wake-up events that make Qt step the queue.
class MessageQueueWaker : public QObject {
 public:
  explicit MessageQueueWaker(std::function<void()> step) : step_(std::move(step)) {}
  static QEvent::Type WakeType() {
    // Registered once per process, so the wakers of several loops share one event type.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  bool event(QEvent* e) override {
    if (e->type() != WakeType()) return QObject::event(e);
    step_();
    return true;
  }

 private:
  std::function<void()> step_;
};

struct MessageLoop::Impl {
  using TimerKey = std::pair<WindowHandle, unsigned>;

  std::deque<Message> queue;
  // Not owned; a target enters and leaves in its own constructor and destructor.
  std::unordered_map<WindowHandle, MessageTarget*> targets;
  WindowHandle nextHandle = 1;
  std::map<TimerKey, std::unique_ptr<QTimer>> timers;
  // Outermost first; the entries live in the stack frames of Run and RunModalLoop.
  std::vector<MessageLoopLevel*> levels;
  std::unique_ptr<MessageQueueWaker> waker;
  bool wakePosted = false;
  // While a reader of the queue lets Qt run, wake-ups leave the queue alone.
  int suppressSteps = 0;
  bool wakeDeferred = false;  // a wake-up came while steps were held back
  // Counts sent as well as posted messages, since both go through Dispatch.
  int handlerDepth = 0;
  bool quitPending = false;
  int exitCode = 0;
  IdleHook idleHook;
  // False once the hook has declined further calls; taking a message or setting a hook arms it
  // again.
  bool idleArmed = true;
  long idleCount = 0;
  bool peekedQtOnce = false;
  std::function<void()> atMainLevel;  // of a termination request
  std::chrono::steady_clock::time_point lastPeekQt{};

  static bool HaveQt() { return QCoreApplication::instance() != nullptr; }

  // Without a Qt application the message just stays in the queue; RunLevel wakes again when a loop
  // starts, so nothing posted early is lost.
  void Wake() {
    if (wakePosted || !HaveQt()) return;
    if (!waker) waker = std::make_unique<MessageQueueWaker>([this] { Step(); });
    wakePosted = true;
    QCoreApplication::postEvent(waker.get(), new QEvent(MessageQueueWaker::WakeType()));
  }

  // Lets Qt handle its pending events (or wait for one) without stepping the
  // queue; whatever Qt's handlers post stays in the queue for the caller.
  void ProcessQt(bool wait) {
    if (!HaveQt()) return;
    // A wake-up handled during processEvents would otherwise dispatch the very messages the caller
    // wants to read. Step notes it in wakeDeferred instead, and it is posted again below.
    ++suppressSteps;
    QCoreApplication::processEvents(wait ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
    --suppressSteps;
    if (wakeDeferred || !queue.empty()) {
      wakeDeferred = false;
      Wake();
    }
  }

  // Ends every level, whichever loop or reader took the WM_QUIT. A modal loop already ended with a
  // result keeps that result, because only levels not yet ended are marked as ended by the quit.
  void TakeQuit(int code) {
    quitPending = true;
    exitCode = code;
    for (MessageLoopLevel* level : levels) {
      if (!level->ended) {
        level->ended = true;
        level->endedByQuit = true;
      }
      level->qtLoop->exit(0);
    }
  }

  // Removes the message at `index`; every taken message restarts idling.
  Message Take(std::size_t index) {
    // Copied before the erase, which invalidates references into the queue.
    Message m = queue[index];
    queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(index));
    idleCount = 0;
    idleArmed = true;
    if (m.message == kWmQuit) TakeQuit(static_cast<int>(m.wParam));
    return m;
  }

  bool IdleAllowed() const {
    return !levels.empty() && !levels.back()->modal && !levels.back()->ended && handlerDepth == 0;
  }

  LResult Dispatch(const Message& m) {
    auto it = targets.find(m.target);
    // The target is looked up at delivery, so a message whose target has died since returns 0
    // instead of reaching a dead object.
    if (m.target == kNoWindow || it == targets.end()) return 0;
    DepthScope scope(handlerDepth);
    return it->second->WindowProc(m.message, m.wParam, m.lParam);
  }

  // Only the main loop runs: no modal loop, no modal wait, no handler.
  bool AtMainLevel() const {
    // A wait that was told to end still counts until its scope is destroyed, so the termination
    // callback never runs underneath a message box that is closing.
    return levels.size() == 1 && !levels.front()->modal && !levels.front()->ended &&
           handlerDepth == 0 && Waits().running.empty();
  }

  // Ends every modal loop and modal wait for a termination request.
  void EndModalStates() {
    for (MessageLoopLevel* level : levels) {
      if (!level->modal || level->ended) continue;
      level->ended = true;
      level->endedByQuit = true;
      level->qtLoop->exit(0);
    }
    // An ended wait may take itself out of the list while it returns.
    const std::vector<ModalWaitScope*> running = Waits().running;
    for (ModalWaitScope* wait : running) MessageLoop::EndWait(*wait);
  }

  // One step of the queue from a Qt wake-up: one message, else idle work.
  void Step() {
    // Cleared before anything is dispatched: a handler may run a nested loop, which gets its
    // messages only if Wake can post a new event meanwhile.
    wakePosted = false;
    if (suppressSteps > 0) {
      wakeDeferred = true;
      return;
    }
    // Once the quit is taken, what is left in the queue is no longer dispatched from here.
    if (quitPending) return;
    if (atMainLevel && AtMainLevel()) {
      // Moved out and cleared before the call, so that it runs once and a request made inside it
      // is not wiped out afterwards.
      std::function<void()> call = std::move(atMainLevel);
      atMainLevel = nullptr;
      call();
      Wake();
      return;
    }
    if (!queue.empty()) {
      Message m = Take(0);
      // Take has already ended the loops for WM_QUIT, so there is nothing to dispatch.
      if (m.message != kWmQuit) Dispatch(m);
      Wake();
      return;
    }
    if (!IdleAllowed() || !idleArmed) return;
    if (!idleHook) {
      idleArmed = false;
      return;
    }
    // A hook that answers true, true, false is called with 0, 1 and 2, one call per wake-up, and
    // then rests until a message is taken or a new hook is set.
    if (idleHook(idleCount++)) {
      Wake();
    } else {
      idleArmed = false;
    }
  }

  void DropMessagesOf(WindowHandle handle) {
    std::erase_if(queue, [handle](const Message& m) { return m.target == handle; });
  }

  bool HasQueuedTimer(WindowHandle handle, unsigned id) const {
    return std::any_of(queue.begin(), queue.end(), [&](const Message& m) {
      return m.target == handle && m.message == kWmTimer && m.wParam == id;
    });
  }

  void OnTimer(WindowHandle handle, unsigned id) {
    // Ticks that come while one is still queued are dropped, so a busy program finds one WM_TIMER
    // per timer and not a backlog.
    if (HasQueuedTimer(handle, id)) return;
    queue.push_back(Message{handle, kWmTimer, id, 0});
    Wake();
  }

  void RunLevel(MessageLoopLevel& level) {
    QEventLoop qtLoop;
    level.qtLoop = &qtLoop;
    levels.push_back(&level);
    // Messages may have been queued before this loop began, perhaps before Qt existed; this starts
    // their dispatching.
    Wake();
    const int qtCode = qtLoop.exec();
    levels.pop_back();
    // Only the Qt application's own quit ends a loop behind our back: it
    // ends the outer loops too, as WM_QUIT would.
    if (!level.ended) {
      level.endedByQuit = true;
      // The level is off the stack by now, so only the outer ones are told to exit. They are
      // marked as ended here and do not record the code a second time.
      TakeQuit(qtCode);
    }
  }
};

void EnsureEventLoopApplication() {
  if (QCoreApplication::instance()) return;
  // Static because QCoreApplication keeps using argc and argv for as long as it lives.
  static int argc = 1;
  static char name[] = "halvorine";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  (void)app;
}

// Unlike ProcessQt this does not hold steps back: a posted wake-up may dispatch a queued message,
// and so run a handler, before the call returns.
void ProcessPendingEvents() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

bool SettleShownWindows(int limitMs) {
  auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  // Without a GUI application no window can be waiting to be exposed, so this counts as settled.
  if (!gui) return true;
  const auto allExposed = [] {
    for (const QWindow* window : QGuiApplication::topLevelWindows())
      if (window->isVisible() && !window->isExposed()) return false;
    return true;
  };
  // The limit covers only the wait for exposure; the rounds below run even after it has passed.
  // With a limit of 0 the windows are checked once and not waited for.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  bool exposed = allExposed();
  while (!exposed && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    exposed = allExposed();
  }
  // Posted paints may post more (a layout, then its paint): a few rounds.
  constexpr int kRounds = 3;
  for (int round = 0; round < kRounds; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QGuiApplication::sync();
  }
  return exposed;
}

bool HaveWindowSystem() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// ---- MessageTarget ------------------------------------------------------------------

MessageTarget::MessageTarget(MessageLoop& loop) : loop_(&loop), handle_(loop.Register(*this)) {}

MessageTarget::~MessageTarget() {
  if (loop_) loop_->Unregister(handle_);
}

// ---- MessageLoop --------------------------------------------------------------------

MessageLoop::MessageLoop() : impl_(std::make_unique<Impl>()) {}

MessageLoop::~MessageLoop() {
  // Targets that outlive the loop would otherwise unregister themselves from a destroyed object.
  for (auto& entry : impl_->targets) entry.second->loop_ = nullptr;
}

WindowHandle MessageLoop::Register(MessageTarget& target) {
  // Counting starts at 1 because 0 is kNoWindow. Handles of dead targets are not handed out again
  // until the 32-bit counter wraps, so an old handle finds no target rather than a newer one.
  WindowHandle handle = impl_->nextHandle++;
  impl_->targets[handle] = &target;
  return handle;
}

// Destroying a QTimer here does not pull it from under its own signal when a WM_TIMER handler
// deletes its target: the signal only queued the message, and the handler runs later from the
// queue.
void MessageLoop::Unregister(WindowHandle handle) {
  impl_->targets.erase(handle);
  impl_->DropMessagesOf(handle);
  for (auto it = impl_->timers.begin(); it != impl_->timers.end();) {
    it = it->first.first == handle ? impl_->timers.erase(it) : std::next(it);
  }
}

MessageTarget* MessageLoop::FindTarget(WindowHandle handle) const {
  auto it = impl_->targets.find(handle);
  return it == impl_->targets.end() ? nullptr : it->second;
}

bool MessageLoop::PostMessage(WindowHandle target, MsgId message, WParam wParam, LParam lParam) {
  if (target != kNoWindow && !FindTarget(target)) return false;
  impl_->queue.push_back(Message{target, message, wParam, lParam});
  impl_->Wake();
  return true;
}

LResult MessageLoop::SendMessage(WindowHandle target, MsgId message, WParam wParam, LParam lParam) {
  return impl_->Dispatch(Message{target, message, wParam, lParam});
}

void MessageLoop::PostQuitMessage(int exitCode) {
  PostMessage(kNoWindow, kWmQuit, static_cast<WParam>(exitCode), 0);
}

bool MessageLoop::PostInputMessage(WindowHandle target, MsgId message, WParam wParam, LParam lParam) {
  auto& queue = impl_->queue;
  // Only the last message is compared, which keeps moves in order with clicks. Moves to (10,10)
  // and (12,11) become one at (12,11), but with a button press between them both stay.
  if (message == kWmMouseMove && !queue.empty() && queue.back().message == kWmMouseMove &&
      queue.back().target == target && FindTarget(target)) {
    queue.back().wParam = wParam;
    queue.back().lParam = lParam;
    return true;
  }
  return PostMessage(target, message, wParam, lParam);
}

bool MessageLoop::PeekMessage(Message& out, unsigned remove, MsgId first, MsgId last) {
  auto now = std::chrono::steady_clock::now();
  if (!impl_->peekedQtOnce || now - impl_->lastPeekQt >= kPeekQtInterval) {
    impl_->peekedQtOnce = true;
    impl_->ProcessQt(false);
    // Read again after Qt has run, so that a slow Qt handler does not use up the 4 ms and make the
    // next call go to Qt at once.
    impl_->lastPeekQt = std::chrono::steady_clock::now();
  }
  auto& queue = impl_->queue;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    if (!InRange(queue[i].message, first, last)) continue;
    // Taking has the effects of Take: it restarts idling, and a WM_QUIT taken here ends the loops.
    out = (remove & kPmRemove) ? impl_->Take(i) : queue[i];
    return true;
  }
  return false;
}

bool MessageLoop::TakeMessage(MsgId message, WParam wParam) {
  Message first;
  // The message found is ignored, since its wParam may differ; the search below compares both.
  // Messages ahead of the match keep their places.
  PeekMessage(first, kPmNoRemove, message, message);  // lets Qt's pending input in
  auto& queue = impl_->queue;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    if (queue[i].message != message || queue[i].wParam != wParam) continue;
    impl_->Take(i);
    return true;
  }
  return false;
}

bool MouseMovedOn(MessageLoop& loop, int fromX, int fromY, int distance) {
  Message move;
  if (!loop.PeekMessage(move, kPmNoRemove, kWmMouseMove, kWmMouseMove)) return false;
  // The halves are read as signed because a point can lie left of or above the client area: x = -5
  // is packed as 0xFFFB and must come back as -5, not 65531. With a distance of 3, a move from x =
  // 100 to 103 does not count and one to 104 does.
  const int dx = SignedLowWord(move.lParam) - fromX;
  const int dy = SignedHighWord(move.lParam) - fromY;
  return dx > distance || -dx > distance || dy > distance || -dy > distance;
}

bool DrainMessages(MessageLoop& loop, MsgId first, MsgId last, MsgId watch) {
  // PeekMessage skips Qt when it asked less than 4 ms ago, so Qt is asked here regardless of that
  // interval.
  ProcessPendingEvents();
  bool seen = false;
  Message taken;
  while (loop.PeekMessage(taken, kPmRemove, first, last)) seen = seen || (watch != kWmNull && taken.message == watch);
  return seen;
}

bool MessageLoop::GetMessage(Message& out) {
  // ProcessQt may return after events that queued nothing, hence the loop. When the message taken
  // is WM_QUIT the result is false, although `out` has been filled with it.
  for (;;) {
    if (impl_->quitPending) return false;
    if (!impl_->queue.empty()) {
      out = impl_->Take(0);
      return out.message != kWmQuit;
    }
    if (!Impl::HaveQt()) return false;
    impl_->ProcessQt(true);
  }
}

LResult MessageLoop::DispatchMessage(const Message& message) { return impl_->Dispatch(message); }

bool MessageLoop::PumpMessage() {
  Message m;
  if (!GetMessage(m)) return false;
  impl_->Dispatch(m);
  return true;
}

int MessageLoop::Run() {
  // If WM_QUIT was taken before any loop ran, no loop is started and its code is returned
  // directly.
  if (!impl_->quitPending) {
    if (!Impl::HaveQt()) return kNoEventLoop;
    MessageLoopLevel level;
    impl_->exitCode = 0;
    impl_->idleCount = 0;
    impl_->idleArmed = true;
    impl_->RunLevel(level);
  }
  // The quit stays pending until the outermost loop has seen it; so does a
  // termination request.
  if (impl_->levels.empty()) {
    impl_->quitPending = false;
    impl_->atMainLevel = nullptr;
    Waits().terminating = false;
  }
  return impl_->exitCode;
}

int MessageLoop::RunModalLoop() {
  // Refused at once while the program is ending, so that a handler on its way out cannot open a
  // new modal state and hold up the outer loops.
  if (impl_->quitPending || Waits().terminating) return kModalEndedByQuit;
  if (!Impl::HaveQt()) return kNoEventLoop;
  MessageLoopLevel level;
  level.modal = true;
  impl_->RunLevel(level);
  // kModalEndedByQuit and kNoEventLoop are both -1, so an EndModalLoop result of -1 cannot be told
  // from them.
  return level.endedByQuit ? kModalEndedByQuit : level.result;
}

bool MessageLoop::EndModalLoop(int result) {
  auto& levels = impl_->levels;
  for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
    MessageLoopLevel* level = *it;
    // Levels already ended but not yet returned are skipped. With two nested modal loops, a second
    // call made before the inner one has returned therefore ends the outer one.
    if (!level->modal || level->ended) continue;
    level->ended = true;
    level->result = result;
    level->qtLoop->exit(0);
    return true;
  }
  return false;
}

// Includes modal loops that were ended but have not returned yet.
int MessageLoop::ModalDepth() const {
  return static_cast<int>(std::count_if(impl_->levels.begin(), impl_->levels.end(),
                                        [](const MessageLoopLevel* level) { return level->modal; }));
}

bool MessageLoop::IsQuitPending() const { return impl_->quitPending; }

void MessageLoop::RequestTermination(std::function<void()> atMainLevel) {
  // Set before the waits are ended, so that a modal loop or wait begun from one of their callbacks
  // is refused too.
  Waits().terminating = true;
  impl_->atMainLevel = std::move(atMainLevel);
  impl_->EndModalStates();
  impl_->Wake();
}

void MessageLoop::RequestSessionEnd(std::function<void()> atMainLevel) {
  if (Waits().terminating) return;  // a forced end is under way already
  impl_->atMainLevel = std::move(atMainLevel);
  impl_->EndModalStates();
  impl_->Wake();
}

bool MessageLoop::IsTerminationRequested() const { return Waits().terminating; }

void MessageLoop::EndWait(ModalWaitScope& wait) {
  if (wait.ended_) return;
  // Set before the callback runs, so that a request arriving from within it does not call it
  // again.
  wait.ended_ = true;
  if (wait.end_) wait.end_();
}

// ---- ModalWaitScope -----------------------------------------------------------------

ModalWaitScope::ModalWaitScope(std::function<void()> end) : end_(std::move(end)) {
  // A scope that starts as ended never has its `end` called, so its owner must check Ended()
  // before starting the wait.
  ended_ = Waits().terminating;
  Waits().running.push_back(this);
}

ModalWaitScope::~ModalWaitScope() {
  std::erase(Waits().running, this);
}

// The idle count is not reset, so a new hook carries on from the old one's number until a message
// is taken.
void MessageLoop::SetIdleHook(IdleHook hook) {
  impl_->idleHook = std::move(hook);
  impl_->idleArmed = true;
  impl_->Wake();
}

bool MessageLoop::SetTimer(WindowHandle target, unsigned id, unsigned milliseconds) {
  if (!FindTarget(target) || !Impl::HaveQt()) return false;
  // A new key yields an empty pointer; a known one keeps its QTimer and connection and is merely
  // restarted with the new interval.
  auto& timer = impl_->timers[{target, id}];
  if (!timer) {
    timer = std::make_unique<QTimer>();
    RegisterProgramTimer(timer.get());
    Impl* impl = impl_.get();
    QObject::connect(timer.get(), &QTimer::timeout, [impl, target, id] { impl->OnTimer(target, id); });
  }
  // QTimer takes an int: 0xFFFFFFFF would turn into -1, so longer times are cut to 0x7FFFFFFF,
  // about 24.8 days.
  timer->start(static_cast<int>(std::min<unsigned>(milliseconds, 0x7FFFFFFF)));
  return true;
}

bool MessageLoop::KillTimer(WindowHandle target, unsigned id) {
  auto it = impl_->timers.find({target, id});
  if (it == impl_->timers.end()) return false;
  impl_->timers.erase(it);
  // A tick may already be waiting; dropping it means that no WM_TIMER of this timer is dispatched
  // after the kill.
  std::erase_if(impl_->queue, [&](const Message& m) {
    return m.target == target && m.message == kWmTimer && m.wParam == id;
  });
  return true;
}

// Judges by the whole interval, not the time left: a 60000 ms timer due in 200 ms does not count.
// Stopped timers remain in the set, hence the test for active ones.
bool ShortTimerRunning() {
  for (const QTimer* timer : ProgramTimers())
    if (timer->isActive() && timer->interval() <= kShortTimerMilliseconds) return true;
  return false;
}

// ---- Key state ----------------------------------------------------------------------

std::int16_t KeyStateFromQt(int virtualKey, unsigned qtModifiers, unsigned qtButtons) {
  const Qt::KeyboardModifiers modifiers = Qt::KeyboardModifiers::fromInt(static_cast<int>(qtModifiers));
  const Qt::MouseButtons buttons = Qt::MouseButtons::fromInt(static_cast<int>(qtButtons));
  bool down = false;
  switch (virtualKey) {
    case kVkShift: down = modifiers.testFlag(Qt::ShiftModifier); break;
    case kVkControl: down = modifiers.testFlag(Qt::ControlModifier); break;
    case kVkMenu: down = modifiers.testFlag(Qt::AltModifier); break;
    case kVkLButton: down = buttons.testFlag(Qt::LeftButton); break;
    case kVkRButton: down = buttons.testFlag(Qt::RightButton); break;
    case kVkMButton: down = buttons.testFlag(Qt::MiddleButton); break;
    default: break;
  }
  // -0x8000 is the 16-bit pattern with only bit 15 set, so callers may test either for a negative
  // value or for that bit.
  return down ? static_cast<std::int16_t>(-0x8000) : 0;
}

std::int16_t GetKeyState(int virtualKey) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
  return KeyStateFromQt(virtualKey, QGuiApplication::keyboardModifiers().toInt(),
                        QGuiApplication::mouseButtons().toInt());
}

std::int16_t GetAsyncKeyState(int virtualKey) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
  // Only the modifiers are queried afresh; the buttons come from the same Qt state that
  // GetKeyState reads.
  return KeyStateFromQt(virtualKey, QGuiApplication::queryKeyboardModifiers().toInt(),
                        QGuiApplication::mouseButtons().toInt());
}

}  // namespace platform

namespace platform {

struct SingleShotTimer::Impl {
  QTimer timer;
  std::function<void()> onTimeout;
};

SingleShotTimer::SingleShotTimer() : impl_(std::make_unique<Impl>()) {
  impl_->timer.setSingleShot(true);
  RegisterProgramTimer(&impl_->timer);
  // The lambda holds the Impl and not the SingleShotTimer; the connection ends with the QTimer
  // inside that same Impl.
  QObject::connect(&impl_->timer, &QTimer::timeout, [impl = impl_.get()] {
    // The callback may start the timer again with a new callback.
    const std::function<void()> call = impl->onTimeout;
    if (call) call();
  });
}

// Defined here because unique_ptr needs the complete Impl to delete it.
SingleShotTimer::~SingleShotTimer() = default;

void SingleShotTimer::Start(int milliseconds, std::function<void()> onTimeout) {
  // Replaces the callback of a start still pending, which then never runs.
  impl_->onTimeout = std::move(onTimeout);
  impl_->timer.start(milliseconds);
}

// The callback, with whatever it captured, is kept until the next Start or the destructor.
void SingleShotTimer::Stop() { impl_->timer.stop(); }
bool SingleShotTimer::IsActive() const { return impl_->timer.isActive(); }

}  // namespace platform
