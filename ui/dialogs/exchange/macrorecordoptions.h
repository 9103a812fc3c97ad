#pragma once
// The Macro Record Options dialog (template 8080): which parts of each
// command the command recorder writes. Record Options (10368) fills the six
// members before DoModal and stores them back after OK.
#include <array>
#include <cstdint>

#include "platform/dialogs/dialog.h"

class CMacroRecordOptionsDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8080;
  static constexpr int kStartingPoint = 3949;
  static constexpr int kLayer = 3950;
  static constexpr int kParameters = 3951;
  static constexpr int kLineStyle = 3952;
  static constexpr int kPoints = 3953;
  static constexpr int kColor = 3954;

  CMacroRecordOptionsDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner = nullptr);

  // 1 checked; Record Starting Point starts checked, the others not.
  std::int32_t m_nStartingPoint = 1;
  std::int32_t m_nColor = 0;
  std::int32_t m_nLayer = 0;
  std::int32_t m_nLineStyle = 0;
  std::int32_t m_nPoints = 0;
  std::int32_t m_nParameters = 0;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  // The boxes and their members, in the template's order.
  std::array<std::pair<int, std::int32_t*>, 6> Boxes();
};
