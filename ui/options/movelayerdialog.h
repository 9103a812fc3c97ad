#pragma once
// The Move Layer dialog (template 8074): the number of the layer the
// entities of the layers chosen on the Layer page go to.
#include <cstdint>

#include "platform/dialogs/dialog.h"

class CMoveLayerDialog : public platform::Dialog {
 public:
  static constexpr int kTemplateId = 8074;
  static constexpr int kLayerField = 3901;
  static constexpr int kLastLayer = 255;
  static constexpr unsigned kMsgNotInteger = 61712;
  static constexpr unsigned kMsgIntegerRange = 61714;

  explicit CMoveLayerDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner = nullptr);

  // The layer chosen (0 until OK takes a valid number).
  std::int32_t m_nTargetLayer = 0;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  void OnOK();
};

// The integer a field holds, as the dialogs' integer exchange reads it
// (blanks around it allowed, nothing else); false for any other text.
bool ReadDialogInteger(const std::string& text, std::int32_t& value);
