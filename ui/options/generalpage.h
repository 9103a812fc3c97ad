#pragma once
// The General page (template 8102): dragging by bounding box, off-screen
// drawing, what new objects get (selection, group, shading), text
// outlines, single-line option boxes, tool tips, automatic saving, the
// coordinate system, the angle convention, their precisions and formats,
// and the working plane of 2-D drawings. OK applies them to the
// application, the drawing and the frame and takes the drawing's general
// values as the defaults; Save As Default also writes "General Options".
//
// In a 2-D drawing the coordinate system is not shown and stays as it was.
#include "ui/options/optionspage.h"

class CGeneralPage : public COptionsPage {
 public:
  static constexpr int kBoundingBox = 4316;
  static constexpr int kSaveParam = 3935;
  static constexpr int kSavePreview = 3730;
  static constexpr int kSelectCreated = 3934;
  static constexpr int kShadeCreated = 3507;
  static constexpr int kSingleLine = 3728;
  static constexpr int kAutoSave = 3303;
  static constexpr int kToolTips = 3922;
  static constexpr int kOutline = 4089;
  static constexpr int kGroupCreated = 3729;
  static constexpr int kOffScreen = 3921;
  static constexpr int kBackward = 4377;
  static constexpr int kMinutes = 3302;
  static constexpr int kMinutesSpinner = 3301;
  static constexpr int kLeftHand = 3924;
  static constexpr int kRightHand = 3925;
  static constexpr int kCoordPrecision = 3931;
  static constexpr int kMathematical = 3928;
  static constexpr int kGeographical = 3929;
  static constexpr int kAnglePrecision = 3933;
  static constexpr int kPlaneXY = 4249;
  static constexpr int kPlaneZY = 4250;
  static constexpr int kPlaneXZ = 4251;
  static constexpr int kNumericFormat = 4364;
  static constexpr int kFewestMinutes = 1;
  static constexpr int kMostMinutes = 1000;

  CGeneralPage(platform::MessageLoop& loop, CMainFrame& frame);

  void OnOK() override;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

  // The check boxes, in the order of their ids above.
  bool m_bBoundingBox = false;
  bool m_bSaveParam = false;
  bool m_bSavePreview = true;
  bool m_bSelectCreated = false;
  bool m_bShadeCreated = false;
  bool m_bSingleLine = false;
  bool m_bAutoSave = false;
  bool m_bToolTips = false;
  bool m_bOutline = false;
  bool m_bGroupCreated = false;
  bool m_bOffScreen = false;
  bool m_bBackward = false;
  std::int32_t m_nMinutes = 10;
  PageNumber m_coordPrecision;
  PageNumber m_anglePrecision;

 protected:
  void OnInitDialog() override;
  void DoDataExchange(bool save) override;

 private:
  void Apply(CHALVDoc& doc);
  void OnSaveAsDefault();
  void OnNumericFormat();
  void StepMinutes(int step);
};
