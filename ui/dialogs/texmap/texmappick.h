#pragma once
// The prompt box of the texture mapping picks (commands 10663 and 10664,
// template 8192): while the user gives two points for a texture axis, or
// snaps four corners onto the plane, it shows what to do; when it goes
// (the pick done or cancelled) the Texture Mapping dialog's buttons are
// usable again.

#include <cstdint>

#include "frame/commandoptiondialog.h"

class CTexMapPickDialog : public CCommandOptionDialog {
 public:
  static constexpr std::uint16_t kTemplate = 8192;
  static constexpr int kPrompt = 4248;
  static constexpr unsigned kPromptCorners = 60061;
  static constexpr unsigned kPromptDirection = 60062;

  explicit CTexMapPickDialog(CMainFrame* parent = nullptr);
  ~CTexMapPickDialog() override;

 protected:
  int OnInitDialog() override;
};
