#pragma once
// The option boxes of Sweep and Circular Array, of the three hatch commands
// and of the two angle-away constraints. Each keeps its value members in the
// box's slots (the readout's order, given per class).

#include <cstdint>

#include "frame/commandoptiondialog.h"
#include "ui/dialogs/command/hatchpatterndialog.h"

// Sweep 10135 and Circular Array 10134. choice[0] copies, choice[1] the axis
// (0 X, 1 Y, 2 Z, 3 About 2-Points, 4 About a Line; -1 none), number[0] the
// span angle, number[1] the vertical offset (drawing units), check[0] Keep
// Perpendicular (shown for Circular Array only). An axis button takes effect
// at once, in the box and in the command's axis setting.
class CSweepDialog : public CCommandOptionDialog {
 public:
  explicit CSweepDialog(CMainFrame* parent = nullptr);
  bool offsetModified = false;
  bool spanModified = false;

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
};

// Hatch 10540, Hatch Line 10541, Hatch Fill 10542. number[0] the angle
// (degrees, wrapped into -360 to 360), number[1] the scale, choice[0] the
// pattern's index in the main frame's hatch pattern table. The fields are
// read back with the next point, never on leaving them. The pattern button
// shows the pattern and opens the hatch pattern chooser, whose OK writes
// the three values back into the box.
class CHatchDialog : public CCommandOptionDialog, public HatchPatternParent {
 public:
  explicit CHatchDialog(CMainFrame* parent = nullptr);
  bool angleModified = false;
  bool scaleModified = false;

  void TakeHatchPattern(double angle, double scale, int patternIndex) override;
  void ShowHatchPatternName(const std::string& name) override;

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
  bool OnDrawItem(const platform::DrawItem& item) override;

 private:
  void ShowPatternName();
};

// Angle Away From A Line 10621 and From Two Points 10622. number[0] the
// angle added to the picked direction (degrees, wrapped into -360 to 360).
class CAngleLineDialog : public CCommandOptionDialog {
 public:
  explicit CAngleLineDialog(CMainFrame* parent = nullptr);
  bool angleModified = false;

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
};
