#pragma once
// The Light Source page (template 8107): the eight lights of the active
// drawing, each on or off, its intensity in percent and its horizontal and
// vertical angle in degrees (the drawing holds radians and 0..1, single
// precision). OK stores them into the drawing and makes them the lights
// new drawings take; Save As Default also writes "Light Source Options".
// Cancel leaves the drawing's lights as they are.
#include "ui/options/optionspage.h"

class CLightPage : public COptionsPage {
 public:
  static constexpr int kLights = 8;
  // Light n (0..7): its check box, its three edits and their spinners.
  static constexpr int kOnFirst = 3768;
  static constexpr int kIntensityFirst = 3776;
  static constexpr int kIntensitySpinFirst = 3784;
  static constexpr int kHorizontalFirst = 3792;
  static constexpr int kHorizontalSpinFirst = 3800;
  static constexpr int kVerticalFirst = 3808;
  static constexpr int kVerticalSpinFirst = 3816;

  CLightPage(platform::MessageLoop& loop, CMainFrame& frame);

  void OnOK() override;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

  bool m_on[kLights] = {};
  PageNumber m_intensity[kLights];   // percent
  PageNumber m_horizontal[kLights];  // degrees
  PageNumber m_vertical[kLights];    // degrees

 protected:
  void OnInitDialog() override;
  void DoDataExchange(bool save) override;

 private:
  // The page's lights into the drawing's.
  void Store();
  void OnSaveAsDefault();
  // A spinner's step of its edit.
  void Spin(int spinner, bool up);
};
