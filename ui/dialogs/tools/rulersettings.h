#pragma once
// The Ruler Settings dialog (template 8101): into how many parts the
// rulers divide each numbered interval (10, 4, 8 or 16), one painted ruler
// sample per choice beside its radio button.
#include <cstdint>

#include "platform/dialogs/dialog.h"

// The parts a division setting gives: 4, 8 and 16 as they are, any other
// value 10.
int RulerParts(std::int32_t division);

class CRulerSettingsDialog : public platform::Dialog {
 public:
  static constexpr int kTemplateId = 8101;
  // The pictures (owner-drawn buttons) and their radio buttons, top to bottom.
  static constexpr int kPictures[4] = {3497, 3495, 3496, 3498};
  static constexpr int kRadios[4] = {3501, 3499, 3500, 3502};
  static constexpr int kParts[4] = {10, 4, 8, 16};

  CRulerSettingsDialog(platform::MessageLoop& loop, std::int32_t division, const platform::FrameWindow* owner = nullptr);

  // In: the division shown; out after OK: the division chosen.
  std::int32_t m_nDivision;
  // The picture of the current choice.
  int m_nChoice = kPictures[0];

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  void Choose(int picture);
  void DrawRulerSample(const platform::DrawItem& item) const;
};
