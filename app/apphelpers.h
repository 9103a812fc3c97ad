#pragma once
// Services of the application object that need no window: the clock behind
// the time stamps and the idle step of auto-save.

#include <cstdint>
#include <ctime>
#include <span>

// The clock of the time stamps. Tests give their own so that waiting for a
// new stamp needs no real sleep.
class AppClock {
 public:
  virtual ~AppClock() = default;
  // Now, in UTC.
  virtual std::tm NowUtc() = 0;
  virtual void SleepMs(unsigned ms) = 0;
};

// The system clock.
class SystemClock final : public AppClock {
 public:
  std::tm NowUtc() override;
  void SleepMs(unsigned ms) override;
};

// A document as auto-save sees it.
class AutoSaveTarget {
 public:
  virtual ~AutoSaveTarget() = default;
  virtual bool IsModified() const = 0;
  // The command the document runs (10000 and 10001: idle selection).
  virtual int RunningCommand() const = 0;
  // Writes the auto-save file; false when it could not be written.
  virtual bool AutoSave() = 0;
  // After a written auto-save: unmodified, with the auto-saved flag set.
  virtual void MarkAutoSaved() = 0;
};

struct AutoSaveIdleResult {
  bool ran = false;          // auto-save applied and was due
  int saved = 0;             // documents written
  int failed = 0;            // documents whose auto-save file could not be written
  bool busy = false;         // a modified document was inside a command
  std::uint32_t timerMs = 0;  // the auto-save timer to set now (0: none)
};

// The idle step of auto-save. With auto-save on (minutes non-zero) and due:
// clears the due flag and auto-saves every modified document that sits in
// idle selection. When one was inside a command the flag is set again, so
// the next idle time retries; otherwise the timer is to be set to the
// interval. A document whose auto-save fails stays modified and is tried
// again at the next interval.
AutoSaveIdleResult AutoSaveIdleStep(std::int32_t autoSaveMinutes, bool& due,
                                    std::span<AutoSaveTarget* const> documents);
