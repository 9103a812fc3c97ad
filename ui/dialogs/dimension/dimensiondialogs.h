#pragma once
// The option boxes of the dimension commands: linear (CDimensionDialog),
// the angular, arc, chamfer, coordinate, progressive, baseline and extended
// kinds (CDimensionArcDialog), diameter and radius (CDimDiameterDialog),
// pullout (CPulloutDialog) and balloon (CBalloonDialog). Each opens the
// dimension style panes it offers and, on every read-back, stores its own
// controls and every open pane into the dimension settings
// (StoreSettings).
//
// The alignment choice is choice[0] (the radio button's place in its
// group, -1 none) and "Draw As Text" check[0]; the pullout and balloon
// text is the base's `text`, the balloon size number[0].

#include <cstdint>

#include "frame/commandoptiondialog.h"
#include "ui/dialogs/dimension/dimpanes.h"

class CDimensionBoxBase : public CCommandOptionDialog {
 public:
  static constexpr int kSameAsButton = 4034;
  static constexpr int kDrawAsTextCheck = 3402;
  DimPaneSet panes;
  // Closes every open pane (each stores its values) before the window goes.
  void DestroyWindow() override;

 protected:
  CDimensionBoxBase(std::uint16_t templateId, CMainFrame* parent);
  ~CDimensionBoxBase() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
  bool OnDrawItem(const platform::DrawItem& item) override;
  // The running command (taken from the document as the box initialises).
  std::uint16_t RunningCommand() const;
  // Each open pane's controls into its members, then into the settings.
  void StoreOpenPanes();
  // Draw As Text into its setting and the current document's copy.
  void StoreDrawAsText();
  // The radio buttons' place from the window (the member without one).
  std::int32_t CheckedRadio(int firstRadio, int count, int step) const;
  void CheckRadio(int firstRadio, int count, int step, std::int32_t index);
};

// Dimension 10120 and Dimension Distance Only 10444. choice[0]: 0 automatic,
// 1 free form, 2 X, 3 Y, 4 Z.
class CDimensionDialog : public CDimensionBoxBase {
 public:
  static constexpr int kFirstAlignmentRadio = 4076;
  explicit CDimensionDialog(CMainFrame* parent = nullptr);
  void StoreSettings() override;

 protected:
  int OnInitDialog() override;
};

// The eight kinds of the Dimension Arc box. choice[0]: 0 horizontal,
// 1 vertical, 2 aligned (radio buttons 4023, 4025, 4027).
class CDimensionArcDialog : public CDimensionBoxBase {
 public:
  static constexpr int kFirstAlignmentRadio = 4023;
  explicit CDimensionArcDialog(CMainFrame* parent = nullptr);
  void StoreSettings() override;

 protected:
  int OnInitDialog() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
  bool OnDrawItem(const platform::DrawItem& item) override;
};

// Dimension Diameter 10441 and Dimension Radius 10442. choice[0]: the
// radio buttons 4021, 4023, 4025, 4027 (10486, 10446, 10448, 10445).
class CDimDiameterDialog : public CDimensionBoxBase {
 public:
  static constexpr int kFirstAlignmentRadio = 4021;
  explicit CDimDiameterDialog(CMainFrame* parent = nullptr);
  void StoreSettings() override;

 protected:
  int OnInitDialog() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
  bool OnDrawItem(const platform::DrawItem& item) override;
};

// Pullout 10473: the text (at most 259 characters).
class CPulloutDialog : public CDimensionBoxBase {
 public:
  static constexpr int kTextField = 3018;
  static constexpr std::size_t kMaxTextChars = 259;
  explicit CPulloutDialog(CMainFrame* parent = nullptr);
  void StoreSettings() override;
  void DestroyWindow() override;

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
};

// Balloon 10483: the text and the balloon size (number[0]).
class CBalloonDialog : public CDimensionBoxBase {
 public:
  static constexpr int kTextField = 3000;
  static constexpr int kSizeField = 3001;
  static constexpr std::size_t kMaxTextChars = 259;
  explicit CBalloonDialog(CMainFrame* parent = nullptr);
  bool sizeModified = false;
  void StoreSettings() override;
  void DestroyWindow() override;

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
};

// Alignment codes of the dimension boxes.
inline constexpr std::uint16_t kDimAligned = 10445;
inline constexpr std::uint16_t kDimHorizontal = 10446;
inline constexpr std::uint16_t kDimVertical = 10448;
inline constexpr std::uint16_t kDimInside = 10486;
inline constexpr std::uint16_t kDimFreeForm = 10494;
inline constexpr std::uint16_t kDimAlongX = 10495;
inline constexpr std::uint16_t kDimAlongY = 10496;
inline constexpr std::uint16_t kDimAlongZ = 10497;
