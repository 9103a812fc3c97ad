#pragma once
// The Cancel strip of the long shading and hidden-line commands: one Cancel
// button over the toolbar. Pressing it raises the main frame's cancel
// request, which the command's drawing loop sees between its steps; the
// strip itself stays until the command ends.

#include <cstdint>

#include "frame/commandoptiondialog.h"

class CCancelOptionDialog : public CCommandOptionDialog {
 public:
  static constexpr std::uint16_t kTemplate = 8035;
  // Clears the main frame's cancel request: a request left from an earlier
  // run must not stop this one.
  explicit CCancelOptionDialog(CMainFrame* parent = nullptr);

 protected:
  // Placed as a strip, with the keyboard on its Cancel button.
  int OnInitDialog() override;
  // Esc or the button: the cancel request, not the end of the command.
  void OnCancel() override;
};
