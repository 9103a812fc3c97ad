#pragma once
// The option box of Bearing (10605): it shows the text the command will
// place, the angle and the distance of the first two entered points, as
// soon as two points exist; it lets the user reverse the text's direction
// and opens Bearing Options for the text's font and the formats.
//
// The text is the base's `text`; the reverse switch is check slot 0.

#include <cstdint>
#include <memory>
#include <string>

#include "frame/commandoptiondialog.h"

class CBearingOptionsDialog;
class CHALVDoc;
struct PointRecord;

// The bearing text of two points: the angle of the direction from the first
// to the second in the angle format and precision, two blanks, the distance
// divided by the drawing unit in the distance format and precision.
std::string BearingText(const PointRecord& first, const PointRecord& second, double drawingUnit, int angleFormat,
                        int anglePrecision, int distanceFormat, int distancePrecision);

class CBearingDialog : public CCommandOptionDialog {
 public:
  static constexpr int kTextField = 4102;
  static constexpr int kReverseCheck = 4154;
  static constexpr int kOptionsButton = 3654;

  explicit CBearingDialog(CMainFrame* parent = nullptr);
  ~CBearingDialog() override;

  // The open Bearing Options box (null when none).
  std::unique_ptr<CBearingOptionsDialog> options;

  // The open Bearing Options box's values and the reverse switch into the
  // settings; then the text of the running command's two points (empty with
  // fewer) into `text` and the field.
  void StoreSettings() override;
  void DestroyWindow() override;
  // The Options button: makes the box on the first click, brings it to the
  // top after.
  void OpenOptions();

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
};
