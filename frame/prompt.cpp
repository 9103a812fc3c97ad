/*
 * Picks one text for the running command and puts it on the status bar, or on the container's line
 * while a drawing is edited in place. CommandPrompt::Show tries its sources in order: a caller's
 * or stored text, the idle text, the command's strings, then the previous prompt. PromptOutput
 * hides which of the two lines is written. The id kept in remembered_ links the calls: it saves
 * needless repaints and tells a command without a prompt what to show.
 */
#include "frame/prompt.h"

#include "document/halvdoc.h"
#include "frame/statusbar.h"
#include "platform/system/stringtable.h"
#include "platform/system/textconvert.h"

namespace {

std::optional<std::string> Lookup(const PromptContext& c, unsigned id) {
  if (id > 0xFFFF) return std::nullopt;  // beyond the string table's ids
  if (c.lookup) return c.lookup(id);
  std::string text;
  if (!platform::LoadResString(id, text)) return std::nullopt;
  return text;
}

std::string FirstLine(std::string text) {
  const std::size_t end = text.find('\n');
  if (end != std::string::npos) text.resize(end);
  return text;
}

// The text shown for a prompt string: its 2-D form when allowed, the macro
// prompt for "?", else its first line.
std::string PromptText(const PromptContext& c, unsigned id, std::string text, bool allow2D) {
  // For command 100 the caller passes id 10100, so the 2-D form is string 15100; if that is
  // missing, the plain text stays. The "?" test comes after this, so a 2-D form may also ask for
  // the macro prompt.
  if (allow2D && c.document && c.document->m_n2DDrawing) {
    if (auto alt = Lookup(c, id + 5000)) text = *alt;
  }
  if (text == "?") return std::string(c.macroPrompt);
  return FirstLine(std::move(text));
}

class PromptOutput {
 public:
  explicit PromptOutput(const PromptContext& c) : c_(c) {}
  bool InPlace() const { return c_.editingInPlace; }
  void Show(const std::string& text) const {
    if (InPlace()) c_.container->SetStatusText(platform::Utf8ToWide(text));
    else c_.statusBar->SetPaneText(0, text);
  }
  // The container's line can't be read back, so in place this is false whatever it shows.
  bool Holds(const std::string& text) const { return !InPlace() && c_.statusBar->PaneText(0) == text; }
  void Repaint() const {
    if (!InPlace()) c_.statusBar->RepaintNow();
  }
  // The idle text, or the frame's own message when the string is missing.
  void ShowIdle() const {
    if (auto idle = Lookup(c_, kIdleTextId)) Show(FirstLine(*idle));
    else if (InPlace()) Show("Ready");
    else if (c_.setMessageString) c_.setMessageString(kIdleTextId);
  }

 private:
  const PromptContext& c_;
};

}  // namespace

void CommandPrompt::Show(const PromptContext& c, std::uint32_t commandId, const std::string* text) {
  if (!c.document) return;
  const unsigned id = commandId & 0xFFFF;
  std::string given;
  if (text) given = *text;
  if (id == kCmdAutomationPoint) {
    std::string stored;
    if (c.document->GetCommandText(stored) && !stored.empty()) {
      given = stored;
      text = &given;
    }
  }
  // PromptOutput uses these pointers unchecked, so this test must come before it. Returning here
  // leaves remembered_ as it was.
  if (c.editingInPlace ? !c.container : (!c.statusBar || !c.showStatusBar)) return;
  const PromptOutput out(c);

  if (text) {
    remembered_ = kPromptNone;
    out.Show(given);
    out.Repaint();
    return;
  }
  if (!out.InPlace()) c.statusBar->SetPaneText(1, std::to_string(c.document->m_nEnteredPoints));

  if (id == 0 || id == kPromptNone) {
    remembered_ = static_cast<std::uint16_t>(kIdleTextId);
    out.ShowIdle();
    out.Repaint();
    return;
  }

  // The command's prompt (id + 10000, with its 2-D form) or its own text.
  unsigned stringId = id + 10000;
  auto prompt = Lookup(c, stringId);
  bool allow2D = true;
  if (!prompt) {
    stringId = id;
    prompt = Lookup(c, id);
    allow2D = false;
  }
  if (prompt) {
    const std::string shown = PromptText(c, stringId, *prompt, allow2D);
    // The pane must still hold the text, since other code may have written over it while
    // remembered_ stayed the same.
    if (remembered_ == stringId && (out.InPlace() || out.Holds(shown))) return;
    remembered_ = static_cast<std::uint16_t>(stringId);
    out.Show(shown);
    out.Repaint();
    return;
  }

  // No prompt for this command: the previous prompt stays.
  if (out.InPlace()) {
    // In place the idle text replaces the old prompt, once for a run of such commands.
    if (remembered_ == kIdleTextId) return;
    remembered_ = static_cast<std::uint16_t>(kIdleTextId);
    out.ShowIdle();
    return;
  }
  // After prompt 10100 the first command without a prompt writes that string again; remembered_
  // then becomes 57345, so the next one brings up the idle text.
  if (auto previous = Lookup(c, remembered_)) {
    const std::string shown = PromptText(c, remembered_, *previous, false);
    if (remembered_ == kIdleTextId && out.Holds(shown)) return;
    out.Show(shown);
  } else if (c.setMessageString) {
    c.setMessageString(kIdleTextId);
  }
  remembered_ = static_cast<std::uint16_t>(kIdleTextId);
  out.Repaint();
}
