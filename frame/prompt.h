#pragma once
// The command prompt: what the status bar (or, while a drawing is edited in
// place, the container's status line) tells the user while a command runs,
// chosen from the string table by the command id: id + 10000 is the
// prompt, id + 15000 its form for 2-D drawings, the text of id itself
// serves when there is no prompt, and "?" stands for the macro program's
// prompt. Without a command the idle text (string 57345, "Ready") shows.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class CHALVDoc;
class CHVStatusBar;

inline constexpr std::uint16_t kPromptNone = 65535;
inline constexpr unsigned kIdleTextId = 57345;
inline constexpr std::uint32_t kCmdAutomationPoint = 10427;

// The container's status line while a drawing is edited in place.
class ContainerStatusLine {
 public:
  virtual ~ContainerStatusLine() = default;
  virtual void SetStatusText(const std::wstring& text) = 0;
};

// What one call works with.
struct PromptContext {
  CHALVDoc* document = nullptr;  // the active drawing; nothing happens without one
  CHVStatusBar* statusBar = nullptr;
  bool showStatusBar = true;     // the "Status Bar" show setting
  bool editingInPlace = false;
  ContainerStatusLine* container = nullptr;
  std::string_view macroPrompt;  // the frame's macro prompt text
  // Strings by id; the string table when not set.
  std::function<std::optional<std::string>(unsigned)> lookup;
  // The frame's own idle message (WM_SETMESSAGESTRING 57345) for when the
  // idle string is missing; the status bar's pane 0 is left alone when unset.
  std::function<void(unsigned)> setMessageString;
};

// The prompt state kept for the whole program (the frame holds one).
class CommandPrompt {
 public:
  // Shows the prompt of the command (only its low 16 bits count; 0 and
  // 65535 are the idle prompt), or the caller's own text when given.
  void Show(const PromptContext& context, std::uint32_t commandId, const std::string* text = nullptr);
  // The string id last shown (id + 10000, id or 57345), 65535 after a
  // caller's own text.
  std::uint16_t RememberedId() const { return remembered_; }

 private:
  std::uint16_t remembered_ = kPromptNone;
};
