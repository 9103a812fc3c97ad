#pragma once
// The Color page (template 8175): the colours the views draw everything
// but the entities in: background, 2-D cursor, the 3-D cursor's axes,
// grid, selection, selection handles, rubber band and point marks. OK
// stores them in the application and the current drawing and draws the
// views again once when the background, the grid or (with a selection)
// the selection colours changed; Restore Defaults shows the page's own
// defaults, applied only with the page.
#include <array>

#include "ui/options/optionspage.h"

class CColorPage : public COptionsPage {
 public:
  static constexpr int kRestoreDefaults = 3504;
  // The colours of the page, in this order.
  enum Colour { kBackground, k2DCursor, kXAxis, kYAxis, kZAxis, kGrid, kSelection, kRubberBand, kPoint, kHandle,
                kSelectionWindow, kColourCount };
  // The button of each shown colour (the selection-window colour has none).
  static constexpr std::array<int, kColourCount - 1> kButtons{4258, 4236, 4234, 4252, 4253,
                                                              4254, 4256, 4257, 4259, 4260};
  // What Restore Defaults gives (palette-relative 0x02bbggrr).
  static constexpr std::array<std::int32_t, kColourCount> kRestored{
      0x02FFFFFF, 0x02000000, 0x02000000, 0x020000FF, 0x0200FF00, 0x02C0C0C0,
      0x02FF00FF, 0x0200FF00, 0x02000000, 0x02FF0000, 0x02FF0000};

  CColorPage(platform::MessageLoop& loop, CMainFrame& frame);

  void OnOK() override;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

  std::array<std::int32_t, kColourCount> m_colours{};

 protected:
  void OnInitDialog() override;
  void DoDataExchange(bool /*save*/) override {}
  bool OnDrawItem(const platform::DrawItem& item) override;

 private:
  void Store();
  void OnRestoreDefaults();
  void OnSaveAsDefault();
  // The colours the views must be drawn anew for, as they were at set-up.
  std::int32_t setUpBackground_ = 0;
  std::int32_t setUpGrid_ = 0;
  std::int32_t setUpSelection_ = 0;
  std::int32_t setUpHandle_ = 0;
};
