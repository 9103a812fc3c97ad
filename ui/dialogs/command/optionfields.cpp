/*
 * Carries values between the controls of an option box and its members, in the direction the save
 * flag gives, and handles the events of those controls. Typing sets a field's modified flag in
 * HandleFieldEvent; the next saving ExchangeNumber parses the field and clears the flag. A field
 * nobody typed in is therefore not read back from its printed, possibly rounded text. Leaving a
 * field or choosing a list entry goes on to ReadBackRunningCommand, which has the running command
 * take the new values.
 */
#include "ui/dialogs/command/optionfields.h"

#include <algorithm>
#include <cmath>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/commandoptiondialog.h"
#include "platform/dialogs/dialog.h"
#include "platform/window/window.h"
#include "platform/system/textconvert.h"
#include "view/halvview.h"

bool ExchangeNumber(platform::Dialog* window, bool save, const NumericField& field, double& value, bool* modified,
                    bool wrapIntoRange) {
  platform::TextWindow* text = window ? window->EditField(field.controlId) : nullptr;
  // Counts as success, so a box whose template lacks the field does not fail its whole exchange.
  if (!text) return true;
  const int wrap = wrapIntoRange ? 1 : 0;
  if (save && (!modified || *modified)) {
    // A refused entry gives back the member (limited to the range).
    double read = value;
    const bool accepted = ParseNumericEntry(text, field.minimum, field.maximum, &read, value, wrap, 1.0,
                                            field.precision, field.flags) != 0;
    value = read;
    if (modified) *modified = false;
    return accepted;
  } else {
    // The box's own writing is no typing: the field shows its member.
    ParseNumericEntry(text, field.minimum, field.maximum, nullptr, value, wrap, 1.0, field.precision, field.flags);
    // Cleared after the write, because a change notification raised by the writing would set the
    // flag again.
    if (modified) *modified = false;
  }
  return true;
}

bool ExchangeCount(platform::Dialog* window, bool save, const NumericField& field, std::int32_t& value,
                   bool* modified) {
  double number = value;
  const bool exchanged = ExchangeNumber(window, save, field, number, modified);
  // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3. When showing, the member is
  // not written.
  if (save) value = static_cast<std::int32_t>(std::lround(number));
  return exchanged;
}

void ExchangeCheck(platform::Dialog* window, bool save, int controlId, bool& value) {
  if (!window || !window->HasDlgItem(controlId)) return;
  if (save) {
    value = window->IsDlgButtonChecked(controlId);
  } else {
    window->CheckDlgButton(controlId, value);
  }
}

// The buttons need consecutive ids from firstId, and only the first is tested for being in the
// template. When showing, an index of -1 matches no button and so clears the group.
void ExchangeRadio(platform::Dialog* window, bool save, int firstId, int count, std::int32_t& index) {
  if (!window || !window->HasDlgItem(firstId)) return;
  if (save) {
    index = -1;
    for (int i = 0; i < count; ++i)
      if (window->IsDlgButtonChecked(firstId + i)) index = i;
  } else {
    for (int i = 0; i < count; ++i) window->CheckDlgButton(firstId + i, i == index);
  }
}

void ExchangeListIndex(platform::Dialog* window, bool save, int controlId, std::int32_t& index) {
  if (!window || !window->HasDlgItem(controlId)) return;
  if (save) {
    index = window->GetCurSel(controlId);
  } else {
    window->SetCurSel(controlId, index);
  }
}

void ExchangeText(platform::Dialog* window, bool save, int controlId, std::string& value, std::size_t maxBytes) {
  if (!window || !window->HasDlgItem(controlId)) return;
  if (save) {
    value = window->GetDlgItemText(controlId);
    // The cut may leave fewer than maxBytes bytes: with a limit of 4, "abcé" has 5 bytes and is
    // cut to "abc", as the last character takes two.
    if (maxBytes != 0) value.resize(platform::Utf8PrefixLength(value, maxBytes));
  } else {
    window->LimitDlgItemText(controlId, maxBytes);
    window->SetDlgItemText(controlId, value);
  }
}

void ReadBackRunningCommand() {
  CHALVApp* app = HalvApp();
  CHALVDoc* doc = app ? app->GetCurrentDocument() : nullptr;
  // A document found here also proves that app is not null, which the last call depends on.
  if (!doc) return;
  CHALVView* view = doc->ActiveDrawingView();
  if (view && doc->IsCommandFeedbackShown()) {
    view->UpdateRubberBand(view->cursorPoint, view->cursorPoint, 0);
  } else {
    app->ReadCommandOptions(doc, doc->m_wRunningCommand, nullptr, nullptr, kInputStageQuery, nullptr, nullptr);
  }
}

// The result tells that the event is of a shared kind, not that the control was in a list: a
// change of an unlisted control also gives true. A box that needs such an event for its own
// purpose must not rely on false to see it.
bool HandleFieldEvent(CCommandOptionDialog& box, int controlId, std::uint16_t code,
                      std::initializer_list<FieldFlag> fields, std::initializer_list<int> readBackControls) {
  if (code == platform::kEnSetFocus) {
    box.SelectFocusedEditText();
    return true;
  }
  if (code == platform::kEnChange) {
    for (const FieldFlag& f : fields)
      if (f.controlId == controlId && f.modified) *f.modified = true;
    return true;
  }
  if (code == platform::kEnKillFocus || code == platform::kCbnSelChange) {
    if (std::find(readBackControls.begin(), readBackControls.end(), controlId) != readBackControls.end())
      ReadBackRunningCommand();
    return true;
  }
  return false;
}

void Reveal(platform::Dialog& window, int controlId, bool shown) {
  window.ShowDlgItem(controlId, shown);
  window.EnableDlgItem(controlId, shown);
}

void PlaceAtPointer(platform::Dialog& window, int below) {
  const platform::ScreenPoint pointer = platform::MousePointerPosition();
  const platform::Rect screen = platform::ScreenRect();
  const platform::Rect rect = window.WindowRect();
  // A size of at least 1 makes every step below move the box, so the loops end. With a width of
  // 300, a right screen edge of 1920 and the pointer at 1900, 1900 + 300 is too far and left
  // becomes 1600. The left and top edges are tested last, so a box larger than the screen may
  // stick out at the right or bottom, but not at the left or top.
  const int width = std::max(rect.Width(), 1);
  const int height = std::max(rect.Height(), 1);
  int left = pointer.x;
  int top = pointer.y + below;
  while (left + width > screen.right) left -= width;
  while (left < screen.left) left += width;
  while (top + height > screen.bottom) top -= height;
  while (top < screen.top) top += height;
  window.MoveWindow(left, top);
}
