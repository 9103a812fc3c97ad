#pragma once
// The result dialogs of Surface Area, Volume and Area: the area and volume
// texts, formatted by the command, and the area with its precision and an
// acres switch, formatted here.

#include <string>

#include "platform/dialogs/dialog.h"

// Template 8064: the surface area and, for Volume only, the volume.
class CAreaVolumeDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8064;
  static constexpr int kAreaField = 3988;
  static constexpr int kVolumeField = 3989;
  static constexpr int kVolumeLabel = 3990;
  // volumeLine: the running command is Volume.
  CAreaVolumeDialog(platform::MessageLoop& loop, bool volumeLine, const platform::FrameWindow* owner = nullptr);
  std::string areaText;
  std::string volumeText;

 protected:
  void OnInitDialog() override;

 private:
  bool volumeLine_;
};

// Template 8093: the area of the entered points.
class CAreaDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8093;
  static constexpr int kAreaField = 3700;
  static constexpr int kPrecisionList = 3701;
  static constexpr int kAcresBox = 3699;
  static constexpr int kFirstPrecisionString = 64278;  // "-7" .. "+15": 23 entries
  static constexpr int kPrecisionCount = 23;
  static constexpr int kPrecisionOffset = 7;  // list position p shows precision p - 7
  static constexpr double kSquareFeetPerAcre = 43560.0;
  CAreaDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner = nullptr);
  int precisionIndex = 0;
  bool inAcres = true;
  double area = 0.0;  // square drawing units
  std::string areaText;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;
  // The text for the area, precision and acres switch as they stand.
  std::string FormatArea() const;

 protected:
  void OnInitDialog() override;

 private:
  void Refresh();
};
