#pragma once
// The option boxes of the edit commands: Chamfer, Fillet and Selection
// Rotate. Each keeps its value members in the box's slots (the readout's
// order, given per class).

#include <cstdint>

#include "frame/commandoptiondialog.h"

// Chamfer 10324. number[0] the depth (drawing units), check[0] Leave
// Original Line.
class CChamferDialog : public CCommandOptionDialog {
 public:
  explicit CChamferDialog(CMainFrame* parent = nullptr);
  bool depthModified = false;

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
};

// Fillet 10325. number[0] the radius (drawing units), check[0] Leave
// Original Lines.
class CFilletDialog : public CCommandOptionDialog {
 public:
  explicit CFilletDialog(CMainFrame* parent = nullptr);

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
};

// Selection Rotate 10171 and the axis commands 10172 to 10177 it switches
// to. choice[0] the axis (0 X, 1 Y, 2 Z, 3 about 2 points, 4 about a
// line, 5 on a plane; -1 none), number[0] the angle, number[1] the drag
// increment, check[0] drag mode (the Drag Mode button toggles it).
class CRotateDialog : public CCommandOptionDialog {
 public:
  explicit CRotateDialog(CMainFrame* parent = nullptr);
  bool angleModified = false;
  bool incrementModified = false;
  bool angleValid = true;
  bool incrementValid = true;

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;

 private:
  // Enables the increment while drag mode is on.
  void ShowDragMode();
  // A typed angle, once taken, goes to the settings and the running
  // command's band shows the selection turned by it about the picked pivot.
  void PreviewTypedAngle();
  // The drawing the box serves: the one it was started for, else the current one.
  CHALVDoc* Document() const;
};
