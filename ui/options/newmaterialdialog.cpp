/*
 * Makes a new material from an existing one: the fields start with the values of material
 * m_wMaterial, and OK adds the edited record to the active document under the name typed.
 * UpdateData carries values between the controls and the members, and IntoRecord puts the members
 * into a record for both the preview and the final add. Edits, focus changes, spinners and buttons
 * all arrive in WindowProc. The flag writing_ separates the dialog's own writes to its controls
 * from the user's typing. After a successful add, m_wMaterial names the new material.
 */
#include "ui/options/newmaterialdialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "ui/options/colorpalette.h"
#include "ui/options/materialpage.h"
#include "ui/options/materialpreview.h"
#include "ui/options/optionssheet.h"
#include "ui/options/toolboxdialogs.h"

namespace {

constexpr int kName = CMaterialPage::kName;
constexpr int kTextureType = CMaterialPage::kTextureType;
constexpr int kColor = CMaterialPage::kColor;
constexpr int kPreviewButton = CMaterialPage::kPreviewButton;

// Rounds to the nearest whole number and holds it within 0 to 100, so 42.6 gives 43 and 130 gives
// 100.
std::uint8_t Byte(const PageNumber& n) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(n.value), 0L, 100L));
}

}  // namespace

CNewMaterialDialog::CNewMaterialDialog(platform::MessageLoop& loop, CMainFrame& frame, platform::Dialog* parent)
    : Dialog(loop, OptionsTemplate(kTemplateId), frame.Window()), frame_(frame) {
  (void)parent;
  m_ambient = {CMaterialPage::kAmbient, 0.0, 100.0, 0, kPagePlainNumber, 0.0};
  m_diffuse = {CMaterialPage::kDiffuse, 0.0, 100.0, 0, kPagePlainNumber, 0.0};
  m_specular = {CMaterialPage::kSpecular, 0.0, 100.0, 0, kPagePlainNumber, 0.0};
  m_contrast = {CMaterialPage::kContrast, 0.0, 100.0, 0, kPagePlainNumber, 0.0};
  m_textureScale = {CMaterialPage::kTextureScale, 0.0, 100.0, 0, kPagePlainNumber, 0.0};
  // The array points at this object's own members. Its order must match the indexes in Spin's
  // kPairs, or a spinner would step another field.
  numbers_[0] = &m_ambient, numbers_[1] = &m_diffuse, numbers_[2] = &m_specular;
  numbers_[3] = &m_contrast, numbers_[4] = &m_textureScale;
}

CHALVDoc* CNewMaterialDialog::Document() const { return frame_.GetActiveChildDocument(); }

void CNewMaterialDialog::OnInitDialog() {
  SetControlNotifications(true);
  LimitDlgItemText(kName, MaterialTable::kMaxNameLength);
  if (const CHALVDoc* doc = Document()) {
    MaterialRecord m{};
    doc->GetMaterial(m_wMaterial, m);
    // strnlen stops at the limit, so a name that fills its space without a terminating zero is
    // still read within bounds.
    m_strName.assign(m.name, strnlen(m.name, MaterialTable::kMaxNameLength));
    m_ambient.Load(m.ambient);
    m_diffuse.Load(m.diffuse);
    m_specular.Load(m.specular);
    m_contrast.Load(m.contrast);
    m_textureScale.Load(m.textureScale);
    m_nTextureType = m.textureType;
    m_shading1 = m.byte9;
    m_shading2 = m.byte10;
    m_crColor = doc->GetMaterialColor(m_wMaterial);
  }
  if (platform::ListBoxSink* combo = ListBox(kTextureType)) {
    combo->ResetContent();
    for (const std::string& name : TextureTypeNames()) combo->AddString(name);
  }
  // Comes after the combo box is filled, since the texture type can be selected only once its
  // entries exist.
  UpdateData(false);
  frame_.CenterOverFrame(*this);
  SetFocusToDlgItem(kName);
  SelectDlgItemText(kName);
}

// Moves all values one way: controls to members when save is true, members to controls otherwise.
// error_ starts afresh on each call, so it tells about the latest exchange only. Both writing_ and
// the application's exchange flag return to their former values at the end, which keeps a nested
// call from clearing them early.
void CNewMaterialDialog::UpdateData(bool save) {
  error_ = false;
  const bool wasWriting = writing_;
  writing_ = writing_ || !save;
  CHALVApp* app = HalvApp();
  const bool exchangeBefore = app ? app->m_bOptionExchangeInProgress : false;
  if (app) app->m_bOptionExchangeInProgress = true;
  if (save) {
    m_nTextureType = GetCurSel(kTextureType);
    m_strName = GetDlgItemText(kName).substr(0, MaterialTable::kMaxNameLength);
  } else {
    SetCurSel(kTextureType, m_nTextureType);
    SetDlgItemText(kName, m_strName);
  }
  for (PageNumber* n : numbers_) {
    // A field that fails does not stop the loop; the rest are still exchanged and error_ stays
    // set.
    if (!ExchangePageNumber(EditField(n->id), save, *n, fieldUnderValidation_)) error_ = true;
    // With the default rounding mode halves go to the even neighbour: 12.5 becomes 12 and 13.5
    // becomes 14.
    if (save) n->value = std::nearbyint(n->value);
  }
  if (app) app->m_bOptionExchangeInProgress = exchangeBefore;
  writing_ = wasWriting;
}

void CNewMaterialDialog::ValidateField(int id, int focusTo) {
  // Nothing is checked when focus goes to no control of the dialog or to Cancel, so a bad number
  // cannot hold the user back from cancelling.
  if (focusTo < 0 || focusTo == platform::kIdCancelButton) return;
  fieldUnderValidation_ = id;
  UpdateData(true);
  fieldUnderValidation_ = 0;
  if (error_) SetFocusToDlgItem(id);
  // Asked after the possible move back, so a refused field is itself the one selected for
  // retyping.
  const int focused = FocusedDlgItem();
  if (IsOptionsNumericEdit(focused)) SelectDlgItemText(focused);
}

// Leaves the name, bytes 9 and 10 and libraryFlag untouched, so callers first fill the record from
// the starting material.
void CNewMaterialDialog::IntoRecord(MaterialRecord& m) const {
  m.ambient = Byte(m_ambient);
  m.diffuse = Byte(m_diffuse);
  m.specular = Byte(m_specular);
  m.contrast = Byte(m_contrast);
  m.textureScale = Byte(m_textureScale);
  // An index below zero, as when nothing is selected, is stored as type 0.
  m.textureType = static_cast<std::uint8_t>(std::clamp(m_nTextureType, 0, 5));
  // The colour holds red in its lowest byte: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
  m.red = static_cast<std::uint8_t>(m_crColor & 0xFF);
  m.green = static_cast<std::uint8_t>((m_crColor >> 8) & 0xFF);
  m.blue = static_cast<std::uint8_t>((m_crColor >> 16) & 0xFF);
}

void CNewMaterialDialog::OnMaterialColor() {
  CColorPaletteDialog dialog(*Loop(), frame_, kPaletteMode, m_crColor, this);
  int result = 0;
  {
    // The inner block ends the modal scope as soon as the palette closes, before its result is
    // used.
    ModalScope modal(&frame_);
    result = dialog.DoModal();
  }
  if (result != platform::kIdOkButton) return;
  m_crColor = dialog.m_crColor;
  RedrawDlgItem(kColor);
}

void CNewMaterialDialog::OnPreview() {
  CHALVDoc* doc = Document();
  if (!doc) return;
  UpdateData(true);
  // The preview works on a local copy under a name of its own, so the values being tried are not
  // written into the document's material here.
  MaterialRecord m{};
  doc->GetMaterial(m_wMaterial, m);
  IntoRecord(m);
  m.byte9 = m_shading1;
  m.byte10 = m_shading2;
  std::snprintf(m.name, sizeof m.name, "%s", "mtrlPreview");
  const platform::IntPoint box = PreviewBoxSize(*this);
  // When rendering yields no picture, the earlier one stays in shown_ and is painted again.
  if (std::optional<platform::Bitmap> picture = RenderSpherePreview(*doc, m_centre, m, m_crColor, box.x, box.y))
    shown_ = std::move(picture);
  RedrawDlgItem(kPreviewBox);
  SetFocusToDlgItem(kPreviewButton);
}

void CNewMaterialDialog::OnOK() {
  UpdateData(true);
  if (error_) return;
  CHALVDoc* doc = Document();
  if (!doc) {
    EndDialog(platform::kIdOkButton);
    return;
  }
  MaterialRecord m{};
  doc->GetMaterial(m_wMaterial, m);
  // Bytes 9 and 10 stay the starting material's, which the dialog showed.
  IntoRecord(m);
  // Clearing first removes the tail of the starting name: "Steel" copied over "Aluminium" would
  // otherwise read "Steelnium".
  std::memset(m.name, 0, sizeof m.name);
  std::memcpy(m.name, m_strName.data(), std::min(m_strName.size(), MaterialTable::kMaxNameLength));
  m.libraryFlag = 0;
  // The tests run left to right, so AddMaterial is reached only with a name that is not empty and
  // a record IsNewMaterial accepts. Any refusal leaves the dialog open with its entries kept.
  if (m_strName.empty() || !doc->IsNewMaterial(m) || !doc->AddMaterial(m)) {
    std::string text = PageString(CMaterialPage::kMsgExists, "%s already exist, try a different name!\n");
    if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, m_strName);
    ShowPageMessage(frame_, text);
    return;
  }
  // Until here m_wMaterial is the starting material, from which the record above was loaded; it
  // must not change before the add succeeds.
  m_wMaterial = doc->FindMaterial(m.name);
  const platform::IntPoint box = PreviewBoxSize(*this);
  if (std::optional<platform::Bitmap> picture = RenderSpherePreview(*doc, m_centre, m, m_crColor, box.x, box.y))
    WriteMaterialPreviewFile(*picture, m_strName);
  if (CHALVApp* app = HalvApp()) app->m_crCurrentColor = m_crColor;
  doc->SyncCurrentColor();
  EndDialog(platform::kIdOkButton);
}

void CNewMaterialDialog::Spin(int spinner, bool up) {
  static constexpr std::pair<int, int> kPairs[] = {
      {CMaterialPage::kAmbientSpin, 0},  {CMaterialPage::kDiffuseSpin, 1},      {CMaterialPage::kSpecularSpin, 2},
      {CMaterialPage::kContrastSpin, 3}, {CMaterialPage::kTextureScaleSpin, 4}};
  for (const auto& [id, at] : kPairs) {
    if (id != spinner) continue;
    PageNumber& n = *numbers_[at];
    // Takes in typed text before stepping, so the step starts from what the field shows. The save
    // also rounds: 41.7 typed and then one step up gives 43. At 100 or 0 a further step changes
    // nothing.
    UpdateData(true);
    if (up && n.value < 100.0) n.value += 1.0;
    if (!up && n.value > 0.0) n.value -= 1.0;
    UpdateData(false);
    SetFocusToDlgItem(n.id);
    SelectDlgItemText(n.id);
    return;
  }
}

platform::LResult CNewMaterialDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                 platform::LParam lParam) {
  // Owner-drawn items answer 1 once painted here and 0 for any other control. The preview box gets
  // a null picture until OnPreview has produced one.
  if (message == platform::kWmDrawItem) {
    const auto* item = reinterpret_cast<const platform::DrawItem*>(lParam);
    if (!item) return 0;
    if (item->controlId == kPreviewBox) {
      PaintPreviewBox(*item, m_strName, shown_ ? &*shown_ : nullptr);
      return 1;
    }
    if (item->controlId == kColor) {
      DrawColorSwatchItem(*item, m_crColor);
      return 1;
    }
    return 0;
  }
  if (message == platform::kWmVScroll) {
    // The low word of wParam is the scroll code and lParam carries the spinner's id; codes other
    // than a line up or down do nothing.
    const unsigned code = static_cast<unsigned>(wParam & 0xFFFF);
    if (code == platform::kSbLineUp || code == platform::kSbLineDown)
      Spin(static_cast<int>(lParam), code == platform::kSbLineUp);
    return 0;
  }
  if (message == platform::kWmCommand) {
    const int id = platform::CommandIdOf(wParam);
    const std::uint16_t code = platform::CommandOriginOf(wParam);
    for (PageNumber* n : numbers_) {
      if (n->id != id) continue;
      if (code == platform::kEnChange) {
        // Writes made by UpdateData(false) raise change notices too; without this test they would
        // mark every field as edited by the user.
        if (!writing_) n->edited = true;
        return 0;
      }
      if (code == platform::kEnKillFocus) {
        // For this notice lParam holds the control that receives the focus, which ValidateField
        // needs to let Cancel through.
        ValidateField(id, static_cast<int>(lParam));
        return 0;
      }
    }
    if (id == kName && code == platform::kEnChange) {
      if (!writing_) m_strName = GetDlgItemText(kName).substr(0, MaterialTable::kMaxNameLength);
      return 0;
    }
    if (code == 0) {
      switch (id) {
        case platform::kIdOkButton: OnOK(); return 0;
        case kPreviewButton: OnPreview(); return 0;
        case kColor: OnMaterialColor(); return 0;
        default: break;
      }
    }
  }
  return Dialog::WindowProc(message, wParam, lParam);
}
