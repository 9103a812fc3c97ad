#pragma once
// The Numeric Format dialog (template 8086): how lengths and angles are
// written, each chosen from a list of samples; the General options page
// opens it and takes the two choices at once.
#include <array>
#include <cstdint>
#include <string>

#include "platform/dialogs/dialog.h"

// The samples of the coordinate formats 0 to 3 under the two dash settings,
// and those of the angle formats 0 to 3.
std::array<std::string, 4> NumericLengthSamples(bool dashBeforeFraction, bool dashAfterFeet);
std::array<std::string, 4> NumericAngleSamples();

class CNumericFormatDialog : public platform::Dialog {
 public:
  static constexpr int kTemplateId = 8086;
  static constexpr int kCoordinateList = 4362;
  static constexpr int kAngleList = 4363;
  static constexpr int kItemHeight = 17;

  CNumericFormatDialog(platform::MessageLoop& loop, std::int32_t coordFormat, std::int32_t angleFormat,
                       const platform::FrameWindow* owner = nullptr);

  // In: the formats shown; out after OK: the formats chosen.
  std::int32_t m_nCoordFormat;
  std::int32_t m_nAngleFormat;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;
};
