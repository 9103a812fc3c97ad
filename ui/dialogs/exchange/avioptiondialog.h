#pragma once
// The two dialogs of the AVI export:
// - CAviOptionDialog (template 8301, "AVI Option"): how the frames are
//   drawn (wireframe, hidden-line removal, shading), the shading quality
//   and the kinds of entity shaded frames show; the shading quality and
//   the four kinds are enabled only while Shading is chosen. The caller
//   presets the members and reads all six afterwards, whichever button
//   closed it (after Cancel they are what it started with).
// - CAviCompressionDialog (template 8302, "Video Compression"): whole
//   uncompressed frames or Motion JPEG at a quality of 1 to 100 (the field
//   enabled for Motion JPEG only); Cancel ends the export.
#include <cstdint>

#include "platform/dialogs/dialog.h"

class CAviOptionDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8301;
  static constexpr int kWireframe = 4354;
  static constexpr int kHiddenLines = 4355;
  static constexpr int kShading = 4356;
  static constexpr int kQuickShading = 4357;
  static constexpr int kGouraud = 4358;
  static constexpr int kPhong = 4359;
  static constexpr int kShowText = 3708;
  static constexpr int kShowDimensions = 3709;
  static constexpr int kShowLines = 3710;
  static constexpr int kShowArrows = 3711;
  static constexpr int kRenderShading = 2;

  CAviOptionDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner = nullptr);

  // -1 none chosen; 0 wireframe, 1 hidden lines, 2 shading.
  std::int32_t m_nRenderMode = -1;
  // -1 none chosen; 0 quick, 1 Gouraud, 2 Phong.
  std::int32_t m_nShadingKind = -1;
  std::int32_t m_bShowText = 1;
  std::int32_t m_bShowDimensions = 1;
  std::int32_t m_bShowLines = 1;
  std::int32_t m_bShowArrows = 1;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  void DoDataExchange(bool save);
  void EnableShadingControls(bool enable);
};

class CAviCompressionDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8302;
  static constexpr int kUncompressed = 4390;
  static constexpr int kMotionJpeg = 4391;
  static constexpr int kQualityLabel = 4392;
  static constexpr int kQualityField = 4393;
  static constexpr int kMinimumQuality = 1;
  static constexpr int kMaximumQuality = 100;

  CAviCompressionDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner = nullptr);

  bool motionJpeg = false;
  int quality = 75;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  void EnableQuality(bool enable);
  // Reads the quality; false when the field holds none in range (the
  // range was shown and the quality kept).
  bool ReadQuality();
  bool m_reading = false;
};
