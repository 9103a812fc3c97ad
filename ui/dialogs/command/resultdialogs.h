#pragma once
// The modal result dialogs of the measuring commands and the VRML anchor
// dialog. The commands fill the value members before DoModal; the dialogs
// only format and show them, and keep the chosen formats in the
// application's read-out settings on OK.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialogs/dialog.h"

// Template 8065: the shortest distance between two lines.
class CShortestDistanceDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8065;
  static constexpr int kDistanceField = 3880;
  CShortestDistanceDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner = nullptr);
  std::string distanceText;

 protected:
  void OnInitDialog() override;
};

// Template 8124: distance and direction between two points.
class CAngleAndDistanceDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8124;
  static constexpr int kDistanceField = 4102;
  static constexpr int kFirstAngleField = 4176;
  static constexpr int kSecondAngleField = 4180;
  static constexpr int kThirdAngleField = 7039;
  static constexpr int kFirstAngleLabel = 7036;
  static constexpr int kSecondAngleLabel = 7037;
  static constexpr int kThirdAngleLabel = 7038;
  static constexpr int kXyzRadio = 3728;
  static constexpr int kSphereRadio = 3729;
  static constexpr int kAngleFormatList = 4103;
  static constexpr int kAnglePrecisionList = 4104;
  static constexpr int kDistanceFormatList = 4105;
  static constexpr int kDistancePrecisionList = 4106;

  // twoD: the drawing is a 2-D drawing (one angle only).
  CAngleAndDistanceDialog(platform::MessageLoop& loop, bool twoD, const platform::FrameWindow* owner = nullptr);
  // List positions, from the read-out settings.
  int angleFormat = 0;
  int anglePrecisionPosition = 0;
  int distanceFormat = 0;
  int distancePrecisionPosition = 0;
  // The values: degrees, and the distance in drawing units.
  double angle2D = 0.0;
  double xAngle = 0.0;
  double yAngle = 0.0;
  double zAngle = 0.0;
  double xyAngle = 0.0;
  double elevationAngle = 0.0;
  double distance = 0.0;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  void ReadPositions();
  void Refresh();
  void FillDistancePrecision();
  bool twoD_;
};

// Template 8125: the angle between two lines.
class CAngleBetweenTwoLinesDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8125;
  static constexpr int kAngleField = 4102;
  static constexpr int kFormatList = 4103;
  static constexpr int kPrecisionList = 4104;
  CAngleBetweenTwoLinesDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner = nullptr);
  int angleFormat = 0;
  int anglePrecisionPosition = 0;
  double angle = 0.0;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  void Refresh();
};

// Template 8251: the address and description of a VRML anchor, with the
// entries used before offered in the two lists.
class CVrmlAnchorDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8251;
  static constexpr int kAddressList = 3189;
  static constexpr int kDescriptionList = 3188;
  // How many entries each history keeps.
  static constexpr std::size_t kHistoryLength = 20;
  explicit CVrmlAnchorDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner = nullptr);
  std::string address;
  std::string description;

  // Adds both entries to their histories unless equal (letter case
  // counts) to one of the last 20 there.
  void RememberEntries();
  // The histories of the run, oldest first.
  static std::vector<std::string>& AddressHistory();
  static std::vector<std::string>& DescriptionHistory();

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;
};

// The texts of the format and precision lists.
const std::vector<std::string>& AngleFormatSamples();
const std::vector<std::string>& AnglePrecisionTexts();
const std::vector<std::string>& DistanceFormatSamples();
const std::vector<std::string>& DistancePrecisionTexts(int distanceFormat);
