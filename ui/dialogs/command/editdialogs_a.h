#pragma once
// The option boxes of the trim, copy and transform commands: Trim, Array,
// Selection Scale, Selection Zoom, Selection Mirror, Join Endpoints,
// Stretch, Surface Connect and the "Selected Entities Only" box. Each keeps
// its value members in the box's slots (the readout's order, given per
// class).

#include <array>
#include <cstdint>

#include "frame/commandoptiondialog.h"

// Trim One Line 10155, Trim Two Lines 10156. check[0] Trim Shorter End.
class CTrimDialog : public CCommandOptionDialog {
 public:
  explicit CTrimDialog(CMainFrame* parent = nullptr);

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  // The keyboard stays with the main frame.
  int OnInitDialog() override;
};

// Array 10392. choice[0..2] the copies in directions 1 to 3, check[0]
// Along a Curve, check[1] Keep Perpendicular.
class CArrayDialog : public CCommandOptionDialog {
 public:
  explicit CArrayDialog(CMainFrame* parent = nullptr);

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;

 private:
  // Along a curve there is one direction (and Keep Perpendicular);
  // otherwise two, three in a 3-D drawing.
  void ShowDirections();
};

// The factor boxes of Selection Scale and Selection Zoom: each factor
// field has a modified and a valid flag. Leaving a field or Enter with a
// refused factor puts the keyboard back into the first refused field;
// Enter with every factor taken hands the keyboard to the drawing and
// enters the command's input.
template <std::size_t Fields>
class CFactorOptionDialog : public CCommandOptionDialog {
 public:
  std::array<bool, Fields> modified{};
  std::array<bool, Fields> valid{};

 protected:
  CFactorOptionDialog(std::uint16_t templateId, CMainFrame* parent, const std::array<int, Fields>& fieldIds);
  bool DoDataExchange(bool saveAndValidate) override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
  void OnOK() override;

 private:
  // Exchanges and, when a field was refused, gives it the keyboard with
  // its text selected; true when every field is valid.
  bool CheckValidFields();
  std::array<int, Fields> fieldIds_;
};

// Selection Scale 10192. number[0..2] the X, Y and Z factors.
class CScaleDialog : public CFactorOptionDialog<3> {
 public:
  explicit CScaleDialog(CMainFrame* parent = nullptr);

 protected:
  int OnInitDialog() override;
};

// Selection Zoom 10193. number[0] the factor.
class CSelectionZoomDialog : public CFactorOptionDialog<1> {
 public:
  explicit CSelectionZoomDialog(CMainFrame* parent = nullptr);
};

// Selection Mirror 10194. choice[0] the axis button (0 X, 1 Y, 2 Z, 3
// custom axis, 4 custom mirror; -1 none), check[0] Make a Copy, check[1]
// Mirror Text.
class CMirrorDialog : public CCommandOptionDialog {
 public:
  explicit CMirrorDialog(CMainFrame* parent = nullptr);

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
};

// The range-box boxes of Join Endpoints and Stretch: check[0] Use 3-D
// Range Box, takes effect as soon as it is clicked; the last check slot
// of the box is "Selected Entities Only", shown with a selection only.
class CRangeBoxOptionDialog : public CCommandOptionDialog {
 protected:
  CRangeBoxOptionDialog(std::uint16_t templateId, CMainFrame* parent, std::size_t selectedOnlySlot);
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
  CHALVDoc* Document() const;

 private:
  std::size_t selectedOnlySlot_;
};

// Join Endpoints 10195. check[0] Use 3-D Range Box, check[1] Join
// Endpoints Only, check[2] Selected Entities Only.
class CJoinDialog : public CRangeBoxOptionDialog {
 public:
  explicit CJoinDialog(CMainFrame* parent = nullptr);

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
};

// Stretch 10196. check[0] Use 3-D Selection Box, check[1] Stretch
// Selection Only.
class CStretchDialog : public CRangeBoxOptionDialog {
 public:
  explicit CStretchDialog(CMainFrame* parent = nullptr);
};

// Surface Connect 10393. choice[0] the Connection Type (0 Normal, 1 Curved,
// 2 Smooth), choice[1] the planes between lines, choice[2] the
// intermediate breaks.
class CSurfaceConnectDialog : public CCommandOptionDialog {
 public:
  explicit CSurfaceConnectDialog(CMainFrame* parent = nullptr);

  // The most breaks the points entered so far allow.
  static std::int32_t BreakLimit(std::int32_t enteredPoints);

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
};

// The "Selected Entities Only" box of Perpendicular to a Line, Slice,
// Section Cutoff, Section Delete, Parallel, the circle tangents and
// Extend. check[0] Selected Entities Only.
class CApplyToSelectionDialog : public CCommandOptionDialog {
 public:
  explicit CApplyToSelectionDialog(CMainFrame* parent = nullptr);

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
};
