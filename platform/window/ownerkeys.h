#pragma once
// A modeless dialog that takes the keys typed into its owner frame: a
// progress window, whose Esc must cancel the work even when the window
// system leaves the keyboard with the frame.

namespace platform {

class Dialog;

// Until the dialog is destroyed, the keys typed into its owner frame go to
// it while it is shown.
void TakeOwnerKeys(Dialog& dialog);

}  // namespace platform
