#pragma once
// The Cursor page (template 8103): the cursor's kind (3-D cursor,
// crosshair or fixed-size cursor), the fixed cursor's size and the large
// and small steps of the cursor keys, in drawing units or, relative to the
// screen, divided by the active view's scale. A 2-D drawing has no fixed
// cursor: showing the page there turns it off at once.
#include "ui/options/optionspage.h"

class CCursorPage : public COptionsPage {
 public:
  static constexpr int kCursor3D = 3982;
  static constexpr int kCrosshair = 3983;
  static constexpr int kFixedCursor = 3984;
  static constexpr int kRelativeScreen = 3985;
  static constexpr int kRelativeDrawing = 3986;
  static constexpr int kLargeStep = 3977;
  static constexpr int kSmallStep = 3978;
  static constexpr int kFixedSize = 3980;

  CCursorPage(platform::MessageLoop& loop, CMainFrame& frame);

  void OnOK() override;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

  PageNumber m_largeStep;
  PageNumber m_smallStep;
  PageNumber m_fixedSize;

 protected:
  void OnInitDialog() override;
  void DoDataExchange(bool save) override;

 private:
  void Apply(CHALVDoc& doc);
  void OnSaveAsDefault();
  // The factor a shown step is multiplied by to be stored.
  double StepFactor(const CHALVDoc& doc, bool relativeToScreen) const;
};
