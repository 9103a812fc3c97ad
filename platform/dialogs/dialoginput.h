#pragma once
// Input to a dialog as a user gives it: keys pressed on the control that has
// the keyboard focus (so that Tab moves it, Enter and Esc reach the dialog
// and unused keys its key frame) and mouse clicks on a control. The window
// system's own events travel the usual road; tests and the benchmarks use
// these to drive dialogs without a person.

#include <cstdint>
#include <string_view>

#include "platform/dialogs/dialog.h"

namespace platform {

// Makes the dialog the active window, so that focus changes send their
// notifications.
void ActivateDialog(Dialog& dialog);
// Types the UTF-8 text, one key press per character.
void TypeKeys(Dialog& dialog, std::string_view text);
// Presses and releases a key (virtual key code) with modifiers
// (AcceleratorModifier bits).
void PressKey(Dialog& dialog, std::uint16_t virtualKey, std::uint8_t modifiers = 0);
// Clicks the middle of the control with the left button; false when there
// is no such control.
bool ClickDlgItem(Dialog& dialog, int id);
// Clicks a spinner's upper or lower arrow; false when there is no such
// spinner.
bool ClickSpinnerArrow(Dialog& dialog, int id, bool up);
// A mouse message (kWmLButtonDown, kWmLButtonUp, kWmRButtonDown,
// kWmRButtonUp or kWmMouseMove with the held buttons kMkLButton,
// kMkRButton) at a point of the dialog's client area, given to the widget
// under it so that it travels the window system's road.
void MouseAtDialogPoint(Dialog& dialog, MsgId message, int x, int y, WParam heldButtons = 0);

}  // namespace platform
