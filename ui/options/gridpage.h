#pragma once
// The Grid page (template 8104): the drawing's snap grid and display grid
// (sizes in drawing units on the page, held to single precision as the
// page has always held them) and the grid colour. OK and Apply give them
// to the drawing and redraw its views once; Save As Default also makes
// them the defaults and writes "Grid Options" and the grid colour.
#include "ui/options/optionspage.h"

class CGridPage : public COptionsPage {
 public:
  static constexpr int kSnapGrid = 3960;
  static constexpr int kSnapSize = 3962;
  static constexpr int kDisplayGrid = 3964;
  static constexpr int kDisplaySize = 3967;
  static constexpr int kExtent = 3969;
  static constexpr int kPlaneLabel = 3971;
  static constexpr int kPlaneList = 3970;
  static constexpr int kTypeLabel = 7034;
  static constexpr int kTypeList = 4331;
  static constexpr int kColorButton = 3973;
  static constexpr unsigned kPlaneStrings[3] = {53, 54, 55};
  static constexpr unsigned kTypeStrings[3] = {64395, 64396, 64397};

  CGridPage(platform::MessageLoop& loop, CMainFrame& frame);

  void OnOK() override;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

  bool m_bSnapGrid = false;
  PageNumber m_snapSize;
  PageNumber m_displaySize;
  PageNumber m_extent;
  std::int32_t m_crColor = 0;

 protected:
  void OnInitDialog() override;
  void DoDataExchange(bool save) override;
  bool OnDrawItem(const platform::DrawItem& item) override;

 private:
  // The page's values into the drawing (and the application's colour).
  void Apply();
  void OnSaveAsDefault();
};
