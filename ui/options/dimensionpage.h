#pragma once
// The Dimension page (template 8182): the dimension style of the
// application, one kind of dimension at a time (its text format,
// precision, location and orientation) and what all kinds share (the
// arrowhead, the dimension line, the extension lines, the text size and
// the plane of linear dimensions' text), with the drawing's dimension
// colour and layer and the two dash switches of feet-and-inch lengths.
// Which controls a kind uses decides what OK applies and Save writes; Save
// and Reset write and read the "Dimension" section themselves, Paste copies
// the shown kind's text settings to its related kinds.
#include <array>
#include <cstdint>
#include <functional>

#include "ui/options/optionspage.h"

class CDimensionPage : public COptionsPage {
 public:
  static constexpr int kKindList = 4268;
  static constexpr int kFormatList = 4269;
  static constexpr int kPrecisionList = 4270;
  static constexpr int kLocationList = 4272;
  static constexpr int kOrientationList = 4273;
  static constexpr int kPositionAuto = 4274;
  static constexpr int kPositionXY = 4275;
  static constexpr int kPositionYZ = 4276;
  static constexpr int kPositionZX = 4277;
  static constexpr int kLinePositionList = 4278;
  static constexpr int kArrowList = 4279;
  static constexpr int kArrowSize = 4280;
  static constexpr int kOvershoot = 4281;
  static constexpr int kExtLength = 4282;
  static constexpr int kExtGap = 4283;
  static constexpr int kLineOffset = 4178;
  static constexpr int kTextSize = 4173;
  static constexpr int kFixedLength = 4213;
  static constexpr int kVariableLength = 4216;
  static constexpr int kSameSize = 3728;
  static constexpr int kCurrentColor = 3250;
  static constexpr int kCurrentLayer = 3251;
  static constexpr int kColorButton = 3257;
  static constexpr int kLayerList = 3258;
  static constexpr int kDashBeforeFraction = 3420;
  static constexpr int kDashAfterFeet = 3421;
  static constexpr int kPaste = 3534;
  static constexpr int kSave = 4219;
  static constexpr int kReset = 4284;
  static constexpr int kPictureWidth = 60;
  static constexpr int kPictureHeight = 15;

  enum class Family { kLinear, kAngular, kRadial, kCoordinate, kPullout, kBalloon };
  enum Kind {
    kLinear, kAngle, kArc, kChamfer, kDiameter, kRadius, kCoordinate, kBaseline, kExtended, kProgressive,
    kRadiusProgressive, kDistance, kPullout, kBalloon, kKindCount
  };
  // A kind of the kind list.
  struct KindInfo {
    std::uint16_t command;
    const char* text;
    Family family;
    int textSlot;       // its text settings among the application's, -1 none
    const char* infix;  // of its keys; "" for the shared ones
  };
  static const std::array<KindInfo, kKindCount> kKinds;
  // Arrowhead entries: the type code each stands for.
  static constexpr std::array<int, 12> kArrowCodes{1, 10, 4, 8, 5, 9, 11, 12, 3, 7, 2, 6};
  // The entry of a type code (0 and 6 the plain line), -1 for none.
  static int ArrowEntryOf(int code);
  // The type code of an entry, -1 for none.
  static int ArrowCodeOf(int entry);

  CDimensionPage(platform::MessageLoop& loop, CMainFrame& frame);

  void OnOK() override;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

  // The kinds of the kind list in its order (kinds whose command is
  // blocked are left out).
  const std::vector<Kind>& ListedKinds() const { return listed_; }
  Kind ShownKind() const;
  // Whether a kind's command is blocked, asked when the list is filled
  // (the application's answer unless replaced).
  std::function<bool(std::uint16_t)> kindBlocked;

  int m_nKindEntry = 0;
  int m_nArrowEntry = -1;
  int m_nLinePosition = 0;
  int m_nFormat = 0;
  int m_nLocation = 0;
  int m_nOrientation = 0;
  int m_nPrecisionEntry = 0;
  int m_nTextPosition = 0;
  int m_nExtType = 1;
  bool m_bCurrentColor = true;
  bool m_bCurrentLayer = true;
  bool m_bDashAfterFeet = false;
  bool m_bDashBeforeFraction = false;
  std::int32_t m_crColor = 0x02000000;
  PageNumber m_arrowSize;
  PageNumber m_lineOffset;
  PageNumber m_extGap;
  PageNumber m_extLength;
  PageNumber m_overshoot;
  PageNumber m_textSize;

 protected:
  void OnInitDialog() override;
  void DoDataExchange(bool save) override;
  bool OnDrawItem(const platform::DrawItem& item) override;

 private:
  void SetUpForKind(int entry);
  void SelectExtensionMode(int radio);
  void OnKindChange();
  void OnSameSizeAsText();
  void OnSave();
  void OnPaste();
  void OnResetButton();
  void ApplyColorLayerAndDashes();
  void SaveKindTextKeys();
  void SaveArrowAndLineKeys();
  void SaveExtensionKeys();
  void LoadKindTextKeys();
  void LoadArrowAndLineKeys();
  void LoadExtensionKeys();
  // A list filled with its entries (enabled) or emptied (disabled).
  void FillList(int id, const std::vector<std::string>& entries);
  void EmptyList(int id);
  void ClearField(int id);
  bool On(int id) const { return IsDlgItemEnabled(id); }
  double DefaultTextSize() const;
  std::vector<Kind> listed_;
  Family locationFamily_ = Family::kLinear;
};
