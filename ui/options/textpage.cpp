/*
 * Moves the defaults for new text between the dialog's controls, the open document and the
 * application. The constructor copies the switches from the document, and OnInitDialog then loads
 * fonts, numbers, colours and layers and fills the lists. Afterwards DoDataExchange carries check
 * boxes, font and numbers into the members, while style, alignment and layer selections stay in
 * their lists until Apply reads them. OnOK and OnSaveAsDefault both need a successful
 * UpdateData(true) before Apply, which writes document and application together; they differ only
 * in what follows.
 */
#include "ui/options/textpage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "app/settingsfile.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/draw/fonts.h"
#include "ui/options/colorpalette.h"
#include "ui/options/layerpage.h"

namespace {

constexpr const char* kStyles[] = {"Regular", "Bold", "Italic", "Bold Italic"};
constexpr const char* kAligns[] = {"Left", "Center", "Right"};
constexpr char kNotNumberText[] = "Please enter a number.";
constexpr int kLayers = 256;

// Fifteen significant digits hide binary rounding noise: 0.1 shows as "0.1" and 2.50 as "2.5". The
// text can therefore be less exact than the value, which is why ExchangeField skips fields nobody
// typed into.
std::string FormatDouble(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

// Accepts one finite number with optional blanks around it and leaves value untouched on failure.
// "12 " gives 12, while "12mm" stops at the m and fails. Empty text fails because strtod consumes
// nothing, and "inf", "nan" or "1e999" fail the finite test.
bool ReadDouble(const std::string& text, double& value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double read = std::strtod(begin, &end);
  if (end == begin || !std::isfinite(read)) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return false;
  value = read;
  return true;
}

double Finite(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

CTextPage::CTextPage(platform::MessageLoop& loop, CMainFrame& frame) : COptionsPage(loop, frame, kPageText) {
  if (const CHALVDoc* doc = Document()) {
    const KindDefaults& text = doc->m_kindDefaults[kDefaultsText];
    const KindDefaults& attr = doc->m_kindDefaults[kDefaultsAttr];
    m_bAttrCurrentColor = attr.useCurrentColor;
    m_bAttrCurrentLayer = attr.useCurrentLayer;
    m_bShowAttribute = doc->m_bShowAttribute;
    m_bTextCurrentColor = text.useCurrentColor;
    m_bTextCurrentLayer = text.useCurrentLayer;
  }
  // The entries point at this object's own members, so they are valid only for this instance.
  // Their order is also the order of checking: with a bad size and a bad angle, the size is
  // reported first.
  fields_ = {{kSize, &m_dSize}, {kAngle, &m_dAngle}, {kVScale, &m_dVScale}};
}

void CTextPage::OnInitDialog() {
  SetControlNotifications(true);
  CHALVApp* app = HalvApp();
  CHALVDoc* doc = Document();
  if (!app) return;
  m_fonts = platform::InstalledTrueTypeFamilies();
  if (platform::ListBoxSink* list = ListBox(kFont)) {
    list->ResetContent();
    for (const std::string& face : m_fonts) list->AddString(face);
  }
  m_strFontName = app->GetTextFontName();
  // The face is matched without regard to case. If nothing matches, row 0 is selected but
  // m_strFontName keeps the stored name until the next saving exchange replaces it with the face
  // shown.
  const auto found = std::find_if(m_fonts.begin(), m_fonts.end(), [&](const std::string& face) {
    return !m_strFontName.empty() && strcasecmp(face.c_str(), m_strFontName.c_str()) == 0;
  });
  SetCurSel(kFont, found == m_fonts.end() ? 0 : static_cast<int>(found - m_fonts.begin()));
  if (platform::ListBoxSink* list = ListBox(kStyle))
    for (const char* style : kStyles) list->AddString(style);
  if (platform::ListBoxSink* list = ListBox(kAlign))
    for (const char* align : kAligns) list->AddString(align);
  SetCurSel(kAlign, std::clamp<std::int32_t>(app->m_nDefTextAlign, 0, 2));
  m_dAngle = Finite(app->m_dDefTextAngle, 0.0);
  // The application keeps the size multiplied by the drawing unit and the page shows it divided.
  // With a unit of 2, a stored 8 shows as 4, and Apply multiplies it back to 8.
  m_dSize = Finite(app->m_dDefTextSize, 8.0) / PageDrawingUnit(doc);
  // Builds the row of kStyles: bold adds 1 and italic adds 2, so weight 700 with italic gives 3,
  // "Bold Italic". A weight of exactly 400 still counts as regular.
  const int style = (app->m_defaultFont.weight > 400 ? 1 : 0) + (app->m_defaultFont.italic ? 2 : 0);
  SetCurSel(kStyle, style);
  m_dVScale = Finite(app->m_dDefTextVScale, 1.0);
  // The number members must be set before this call, since it writes them into the fields.
  UpdateData(false);
  if (doc) {
    m_crTextColor = doc->m_kindDefaults[kDefaultsText].color;
    m_crAttrColor = doc->m_kindDefaults[kDefaultsAttr].color;
    const std::pair<int, int> lists[] = {{kTextLayer, doc->m_kindDefaults[kDefaultsText].layer},
                                         {kAttrLayer, doc->m_kindDefaults[kDefaultsAttr].layer}};
    for (const auto& [id, layer] : lists) {
      SetListItemHeight(id, kLayerItemHeight);
      if (platform::ListBoxSink* list = ListBox(id)) {
        list->ResetContent();
        // The rows need no text because OnDrawItem paints them. Adding one per layer makes the row
        // index equal the layer number, which both SetCurSel below and Apply rely on.
        for (int i = 0; i < kLayers; ++i) list->AddString("");
      }
      SetCurSel(id, layer);
    }
  }
  EnableFixedChoices();
  ShowSaveAsDefault();
}

// A fixed colour or layer can be chosen only while its "current" switch is off. This reads the
// members, not the check boxes, so a saving exchange has to run first after a click.
void CTextPage::EnableFixedChoices() {
  EnableDlgItem(kTextColor, !m_bTextCurrentColor);
  EnableDlgItem(kTextLayer, !m_bTextCurrentLayer);
  EnableDlgItem(kAttrColor, !m_bAttrCurrentColor);
  EnableDlgItem(kAttrLayer, !m_bAttrCurrentLayer);
}

// Loading shows the value and clears the edited mark, so a field that is merely displayed never
// overwrites its value with rounded text. Saving bad input leaves both value and mark as they
// were, so the next save checks the field again.
void CTextPage::ExchangeField(bool save, Field& field) {
  if (!save) {
    SetDlgItemText(field.id, FormatDouble(*field.value));
    field.edited = false;
    return;
  }
  if (!field.edited) return;
  double read = 0.0;
  if (!ReadDouble(GetDlgItemText(field.id), read)) {
    if (CHALVApp* app = HalvApp()) app->ShowMessageBox(PageString(kMsgNotNumber, kNotNumberText));
    SetFocusToDlgItem(field.id);
    SelectDlgItemText(field.id);
    // DoDataExchange sees this mark through HasError and stops, so the user gets one message at a
    // time.
    MarkError();
    return;
  }
  *field.value = read;
  field.edited = false;
}

void CTextPage::DoDataExchange(bool save) {
  const std::pair<int, bool*> checks[] = {{kAttrCurrentColor, &m_bAttrCurrentColor},
                                          {kAttrCurrentLayer, &m_bAttrCurrentLayer},
                                          {kShowAttribute, &m_bShowAttribute},
                                          {kTextCurrentColor, &m_bTextCurrentColor},
                                          {kTextCurrentLayer, &m_bTextCurrentLayer}};
  // The check boxes come before the numbers, so they are already stored when a bad number ends the
  // exchange early. EnableFixedChoices can then still follow a click.
  for (const auto& [id, member] : checks) {
    if (save) *member = IsDlgButtonChecked(id);
    else CheckDlgButton(id, *member);
  }
  const int font = GetCurSel(kFont);
  if (save && font >= 0 && font < static_cast<int>(m_fonts.size())) m_strFontName = m_fonts[font];
  for (Field& field : fields_) {
    ExchangeField(save, field);
    if (HasError()) return;
  }
}

// Writes the page into doc, the application's defaults and the application's current document. The
// members must be fresh from UpdateData(true); the style, alignment and layer lists are read here
// directly.
void CTextPage::Apply(CHALVDoc& doc) {
  CHALVApp* app = HalvApp();
  if (!app) return;
  CHALVDoc* current = app->GetCurrentDocument();
  if (!m_strFontName.empty()) {
    doc.m_strTextDefaultFont = m_strFontName;
    doc.m_strFontName = m_strFontName;
    // If the face cannot be selected, its name is still recorded, cut to the 31 characters that a
    // Win32 LOGFONT face name holds besides its terminator.
    if (!app->SelectTextFontFace(m_strFontName)) app->m_defaultFont.faceName = m_strFontName.substr(0, 31);
  }
  const int style = std::max(0, GetCurSel(kStyle));
  doc.m_nTextDefaultStyle = style;
  app->SetTextFontStyle(style);
  const int align = std::max(0, GetCurSel(kAlign));
  doc.m_nTextDefaultAlign = align;
  app->m_nDefTextAlign = align;
  const double unit = PageDrawingUnit(&doc);
  // The document default keeps the size as typed, while the application and the current document
  // take it multiplied by the drawing unit.
  doc.m_dTextDefaultSize = m_dSize;
  app->m_dDefTextSize = m_dSize * unit;
  if (current) current->m_dTextSize = m_dSize * unit;
  // The document default holds whole degrees, cut toward zero: 12.7 becomes 12 and -12.7 becomes
  // -12. The application and the current document keep 12.7.
  doc.m_dTextDefaultAngle = std::trunc(m_dAngle);
  app->m_dDefTextAngle = m_dAngle;
  if (current) current->m_dTextAngle = m_dAngle;
  app->m_dDefTextVScale = m_dVScale;
  KindDefaults& attr = doc.m_kindDefaults[kDefaultsAttr];
  attr.useCurrentColor = m_bAttrCurrentColor;
  if (!m_bAttrCurrentColor) attr.color = m_crAttrColor;
  attr.useCurrentLayer = m_bAttrCurrentLayer;
  // The clamp keeps the row within 0 to 255, so the cast to eight bits loses nothing, and a
  // missing selection of -1 becomes layer 0. While the current layer is used, the stored fixed
  // layer stays unchanged.
  if (!m_bAttrCurrentLayer) attr.layer = static_cast<std::uint8_t>(std::clamp(GetCurSel(kAttrLayer), 0, kLayers - 1));
  KindDefaults& text = doc.m_kindDefaults[kDefaultsText];
  text.useCurrentColor = m_bTextCurrentColor;
  if (!m_bTextCurrentColor) text.color = m_crTextColor;
  text.useCurrentLayer = m_bTextCurrentLayer;
  if (!m_bTextCurrentLayer) text.layer = static_cast<std::uint8_t>(std::clamp(GetCurSel(kTextLayer), 0, kLayers - 1));
  // attr and text refer to entries inside doc, so these copies have to come after the last change
  // to either.
  doc.m_autoKindDefaults[kDefaultsAttr] = attr;
  doc.m_autoKindDefaults[kDefaultsText] = text;
  doc.SetShowAttribute(m_bShowAttribute ? 1 : 0, 1);
}

// A bad number stops here before anything is written. Apply runs before TakeDefaultsFromDocument
// so that the document already holds the page's values.
void CTextPage::OnOK() {
  if (!UpdateData(true)) return;
  CHALVDoc* doc = Document();
  if (!doc) return;
  Apply(*doc);
  if (CHALVApp* app = HalvApp()) app->TakeDefaultsFromDocument(kSettingsTextDefaults);
  RecordLastPage();
}

// Applies the page at once, without waiting for OK, and then saves the text group of settings.
// Unlike OnOK it does not record the last page.
void CTextPage::OnSaveAsDefault() {
  if (!UpdateData(true)) return;
  CHALVDoc* doc = Document();
  if (!doc) return;
  Apply(*doc);
  if (CHALVApp* app = HalvApp()) app->SaveSettings(kSettingsTextDefaults);
}

// Without a document the four controls are still claimed as handled but stay unpainted. For the
// layer lists the row index is passed on as the layer number.
bool CTextPage::OnDrawItem(const platform::DrawItem& item) {
  const CHALVDoc* doc = Document();
  switch (item.controlId) {
    case kTextColor:
      if (doc) DrawColorSwatch(item, m_crTextColor);
      return true;
    case kAttrColor:
      if (doc) DrawColorSwatch(item, m_crAttrColor);
      return true;
    case kTextLayer:
    case kAttrLayer:
      if (doc) PaintLayerRow(item, *doc, item.item);
      return true;
    default: return false;
  }
}

platform::LResult CTextPage::WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) {
  if (message == platform::kWmCommand) {
    const int id = platform::CommandIdOf(wParam);
    const std::uint16_t code = platform::CommandOriginOf(wParam);
    for (Field& field : fields_)
      if (field.id == id && code == platform::kEnChange && !writing_) {
        field.edited = true;
        SetModified();
        return 0;
      }
    if ((id == kFont || id == kStyle || id == kAlign || id == kTextLayer || id == kAttrLayer) &&
        code == platform::kCbnSelChange) {
      SetModified();
      return 0;
    }
    if (code == 0) {
      switch (id) {
        case kSaveAsDefaultButton: OnSaveAsDefault(); return 0;
        case kTextCurrentColor:
        case kTextCurrentLayer:
        case kAttrCurrentColor:
        case kAttrCurrentLayer:
        case kShowAttribute:
          // The exchange must come first, because EnableFixedChoices looks at the members it
          // fills.
          UpdateData(true);
          EnableFixedChoices();
          SetModified();
          return 0;
        case kTextColor:
        case kAttrColor: {
          std::int32_t& colour = id == kTextColor ? m_crTextColor : m_crAttrColor;
          const int mode = id == kTextColor ? CColorPaletteDialog::kModeTextPage : CColorPaletteDialog::kModeAttributePage;
          // The reference selects the member behind the clicked swatch. A cancelled choice changes
          // nothing; a new colour needs the redraw because OnDrawItem paints from that member.
          if (const std::optional<std::int32_t> chosen = PickColor(mode, colour)) {
            colour = *chosen;
            SetModified();
            RedrawDlgItem(id);
          }
          return 0;
        }
        default: break;
      }
    }
  }
  return COptionsPage::WindowProc(message, wParam, lParam);
}
