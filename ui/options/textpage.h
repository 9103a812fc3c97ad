#pragma once
// The Text page (template 8083): the defaults of new text (font face from
// the installed scalable families, style, alignment, size, angle and
// vertical scale) and, for the drawing, the colour and layer of new texts
// and attributes (each the current one or a fixed one) and whether
// attributes are shown. A stored face the list lacks shows its first entry.
#include <string>
#include <vector>

#include "ui/options/optionspage.h"

class CTextPage : public COptionsPage {
 public:
  static constexpr int kTextCurrentColor = 3252;
  static constexpr int kTextCurrentLayer = 3253;
  static constexpr int kAttrCurrentColor = 3254;
  static constexpr int kAttrCurrentLayer = 3255;
  static constexpr int kShowAttribute = 3256;
  static constexpr int kTextColor = 3259;
  static constexpr int kTextLayer = 3260;
  static constexpr int kAttrColor = 3261;
  static constexpr int kAttrLayer = 3262;
  static constexpr int kFont = 4323;
  static constexpr int kStyle = 4324;
  static constexpr int kAlign = 4325;
  static constexpr int kSize = 4326;
  static constexpr int kAngle = 4327;
  static constexpr int kVScale = 4153;
  static constexpr int kLayerItemHeight = 13;
  static constexpr unsigned kMsgNotNumber = 61713;

  CTextPage(platform::MessageLoop& loop, CMainFrame& frame);

  void OnOK() override;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

  bool m_bAttrCurrentColor = true;
  bool m_bAttrCurrentLayer = true;
  bool m_bShowAttribute = false;
  bool m_bTextCurrentColor = true;
  bool m_bTextCurrentLayer = true;
  std::int32_t m_crTextColor = 0x02000000;
  std::int32_t m_crAttrColor = 0x02000000;
  std::string m_strFontName;
  double m_dSize = 0.0;
  double m_dAngle = 0.0;
  double m_dVScale = 1.0;
  // The faces the font list holds, in its order.
  std::vector<std::string> m_fonts;

 protected:
  void OnInitDialog() override;
  void DoDataExchange(bool save) override;
  bool OnDrawItem(const platform::DrawItem& item) override;

 private:
  // One of the three number fields: changed only once typed into.
  struct Field {
    int id;
    double* value;
    bool edited = false;
  };
  void ExchangeField(bool save, Field& field);
  void Apply(CHALVDoc& doc);
  void OnSaveAsDefault();
  void EnableFixedChoices();
  std::vector<Field> fields_;
};
