/*
 * Edits the active drawing's materials, holding one at a time in the page's members between the
 * drawing and the controls. Load copies a material into the members, UpdateData moves them to and
 * from the controls, and StoreInto writes them back; a change of the list's selection stores the
 * old material before it loads the new one. The drawing knows materials by index but the sorted
 * list knows them by name, so an index has to be found again from the name after a selection or a
 * deletion. While filling_ is set, selection changes made by the code are not taken for the
 * user's. A preview sphere joins the drawing at set-up and is removed by OK or Cancel.
 */
#include "ui/options/materialpage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "document/materialfile.h"
#include "frame/bars/materialbar.h"
#include "frame/dialogservices.h"
#include "frame/mainframe.h"
#include "platform/dialogs/filedialog.h"
#include "platform/system/stringtable.h"
#include "platform/window/messages.h"
#include "ui/options/newmaterialdialog.h"
#include "ui/options/optionssheet.h"

namespace {

constexpr std::uint8_t kLibraryFlag = 0xFF;
// The names are consecutive strings, and the position in the list is the texture type a material
// stores: type 3 takes string 59, or "Wood" as its fallback.
constexpr unsigned kFirstTextureString = 56;
constexpr const char* kTextureFallbacks[] = {"None", "Marble", "Grain", "Wood", "Cement", "Patch"};
constexpr const char kFilterFallback[] = "Halvorine Material (*.mat)|*.mat|All Files (*.*)|*.*||";
constexpr const char kMsgStillUsedFallback[] = "%s can not be deleted, still used by some entities!\n";
constexpr const char kMsgExistsFallback[] = "%s already exist, try a different name!\n";
// The editing controls a built-in material greys.
constexpr int kFirstEditingControl = 3842;
constexpr int kLastEditingControl = 3853;

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 127 become where char is signed.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The byte a page value stands for: the nearest whole number in 0..100.
std::uint8_t Byte(const PageNumber& n) {
  // Rounds before clamping, so 49.5 gives 50 and 100.4 gives 100. The limits are long because
  // std::clamp needs one type and std::lround returns long.
  return static_cast<std::uint8_t>(std::clamp(std::lround(n.value), 0L, 100L));
}

// Replaces each "%s" by hand instead of passing the text to printf: a percent sign in the name or
// elsewhere in the format is copied as it is, and the length has no fixed limit.
std::string Formatted(unsigned id, const char* fallback, const std::string& name) {
  const std::string format = PageString(id, fallback);
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
      out += name;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> TextureTypeNames() {
  std::vector<std::string> names;
  for (unsigned i = 0; i < std::size(kTextureFallbacks); ++i)
    names.push_back(PageString(kFirstTextureString + i, kTextureFallbacks[i]));
  return names;
}

// Takes off at most one star at each end, so "Oak*", as FillList writes a built-in material, gives
// "Oak".
std::string ListedMaterialName(const std::string& entry) {
  std::string name = entry;
  if (!name.empty() && name.front() == '*') name.erase(0, 1);
  if (!name.empty() && name.back() == '*') name.pop_back();
  return name;
}

void ShowPageMessage(CMainFrame& frame, const std::string& text) {
  CHALVApp* app = HalvApp();
  if (!app) return;
  // The scope is opened before the box and closes on return, so it covers the whole time the box
  // is up.
  ModalScope modal(&frame);
  app->ShowMessageBox(text, platform::kMbOk);
}

CMaterialPage::CMaterialPage(platform::MessageLoop& loop, CMainFrame& frame)
    : COptionsPage(loop, frame, kPageMaterial) {
  m_ambient = {kAmbient, 0.0, 100.0, 0, kPagePlainNumber, 0.0};
  m_diffuse = {kDiffuse, 0.0, 100.0, 0, kPagePlainNumber, 0.0};
  m_specular = {kSpecular, 0.0, 100.0, 0, kPagePlainNumber, 0.0};
  m_contrast = {kContrast, 0.0, 100.0, 0, kPagePlainNumber, 0.0};
  m_textureScale = {kTextureScale, 0.0, 100.0, 0, kPagePlainNumber, 0.0};
  SetNumbers({&m_ambient, &m_diffuse, &m_specular, &m_contrast, &m_textureScale});
}

// Also false when there is no drawing, so a caller that goes on to change something has to test
// the document itself.
bool CMaterialPage::IsLibrary(std::uint16_t material) const {
  const CHALVDoc* doc = Document();
  return doc && doc->GetMaterialLibraryFlag(material) == kLibraryFlag;
}

// Fills the members only; the controls keep the old values until the caller runs
// UpdateData(false).
void CMaterialPage::Load(std::uint16_t material) {
  const CHALVDoc* doc = Document();
  if (!doc) return;
  MaterialRecord m{};
  doc->GetMaterial(material, m);
  // The length is bounded because a name that fills its field may have no terminating zero.
  m_strName.assign(m.name, strnlen(m.name, MaterialTable::kMaxNameLength));
  m_ambient.Load(m.ambient);
  m_diffuse.Load(m.diffuse);
  m_specular.Load(m.specular);
  m_contrast.Load(m.contrast);
  m_textureScale.Load(m.textureScale);
  m_nTextureType = m.textureType;
  // No control shows these two bytes. They are carried along so that IntoRecord gives back what
  // was loaded.
  m_shading1 = m.byte9;
  m_shading2 = m.byte10;
  m_crColor = doc->GetMaterialColor(material);
}

// Leaves the record's name alone. The colour holds red in its lowest byte, so 0x00FF8040 is split
// into red 0x40, green 0x80 and blue 0xFF, and the top byte is dropped.
void CMaterialPage::IntoRecord(MaterialRecord& m) const {
  m.ambient = Byte(m_ambient);
  m.diffuse = Byte(m_diffuse);
  m.specular = Byte(m_specular);
  m.contrast = Byte(m_contrast);
  m.textureScale = Byte(m_textureScale);
  // A combo box without a selection can leave a negative type here, which becomes 0, "None".
  m.textureType = static_cast<std::uint8_t>(std::clamp(m_nTextureType, 0, 5));
  m.red = static_cast<std::uint8_t>(m_crColor & 0xFF);
  m.green = static_cast<std::uint8_t>((m_crColor >> 8) & 0xFF);
  m.blue = static_cast<std::uint8_t>((m_crColor >> 16) & 0xFF);
  m.byte9 = m_shading1;
  m.byte10 = m_shading2;
}

// Starts from the stored record so that fields IntoRecord does not set survive. The built-in check
// belongs here because OnOK calls this for whichever material is current.
void CMaterialPage::StoreInto(std::uint16_t material) {
  CHALVDoc* doc = Document();
  if (!doc || IsLibrary(material)) return;
  MaterialRecord m{};
  doc->GetMaterial(material, m);
  IntoRecord(m);
  doc->SetMaterial(material, m);
  // A name the drawing already has elsewhere is refused by the table: the
  // material keeps its own.
  doc->SetMaterialName(material, m_strName);
}

// Once sorted, a row number is no longer a material index: a table of Steel, Brass puts Brass in
// row 0 although its index is 1. Code that starts from a row therefore has to go through listed_
// and the name.
void CMaterialPage::FillList() {
  listed_.clear();
  const CHALVDoc* doc = Document();
  if (doc) {
    for (std::uint16_t i = 0; i < doc->Materials().GetCount(); ++i) {
      char name[32] = {};
      doc->GetMaterialName(i, name);
      listed_.push_back(std::string(name) + (IsLibrary(i) ? "*" : ""));
    }
  }
  // The list sorts its entries as a sorted list box does, without regard
  // to case.
  std::stable_sort(listed_.begin(), listed_.end(),
                   [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
  ShowList();
}

void CMaterialPage::ShowList() {
  // Refilling the list moves its selection: no change of the user's.
  const bool wasFilling = filling_;
  filling_ = true;
  if (platform::ListBoxSink* list = ListBox(kList)) {
    list->ResetContent();
    for (const std::string& entry : listed_) list->AddString(entry);
  }
  // Puts back the earlier value rather than false, so a caller that had already set filling_ stays
  // guarded.
  filling_ = wasFilling;
}

// Compares beginnings without regard to case, so "oak" also finds the row "Oak*". The first match
// in list order is taken, and with no match the selection stays where it is.
void CMaterialPage::SelectName(const std::string& name) {
  const std::string wanted = Lower(name);
  for (std::size_t i = 0; i < listed_.size(); ++i)
    if (Lower(listed_[i]).starts_with(wanted)) {
      const bool wasFilling = filling_;
      filling_ = true;
      SetCurSel(kList, static_cast<int>(i));
      filling_ = wasFilling;
      return;
    }
}

// Walks the whole id range and skips the ids that have no control. Delete, the colour button and
// Preview are set by name after it.
void CMaterialPage::EnableEditing(bool enable) {
  for (int id = kFirstEditingControl; id <= kLastEditingControl; ++id)
    if (HasDlgItem(id)) EnableDlgItem(id, enable);
  EnableDlgItem(kDelete, enable);
  EnableDlgItem(kColor, enable);
  EnableDlgItem(kPreviewButton, enable);
}

void CMaterialPage::OnInitDialog() {
  SetControlNotifications(true);
  LimitDlgItemText(kName, MaterialTable::kMaxNameLength);
  const CHALVApp* app = HalvApp();
  // A page whose position is negative is shown but does nothing.
  active_ = app && app->m_nPagePos[kPageMaterial] >= 0;
  CHALVDoc* doc = Document();
  if (!active_ || !doc) return;
  // Has to be read before the sphere is added: RemoveSphere hands this value back so that the
  // sphere's coming and going can be told from a real change.
  modifiedAtSetUp_ = doc->IsModified();
  if (CHALVView* view = doc->ActiveDrawingView()) AddPreviewSphere(*doc, *view, PreviewBoxSize(*this).x, sphere_);
  FillList();
  // An index beyond the table, such as 12 with 10 materials, falls back to the first material.
  m_wCurrentMaterial = doc->m_wMaterial < doc->Materials().GetCount() ? doc->m_wMaterial : 0;
  Load(m_wCurrentMaterial);
  if (platform::ListBoxSink* combo = ListBox(kTextureType)) {
    combo->ResetContent();
    for (const std::string& name : TextureTypeNames()) combo->AddString(name);
  }
  // Comes after the combo box is filled, because selecting the texture type needs its entries to
  // be there.
  UpdateData(false);
  EnableEditing(!IsLibrary(m_wCurrentMaterial));
  // The entry first: a shown list that takes the focus without one picks
  // its first entry, which would become the current material.
  SelectName(m_strName);
  SetFocusToDlgItem(kList);
  if (frame_.m_nLastOptionsPage == kNewMaterialRequest) {
    // Posted rather than called, so the page finishes setting up before the New Material dialog
    // opens.
    if (Loop()) Loop()->PostMessage(Handle(), platform::kWmCommand, platform::MakeCommandWParam(kAdd, 0), 0);
    // The request is taken: the next Options opens on this page without
    // starting New Material again.
    RecordLastPage();
  }
}

void CMaterialPage::DoDataExchange(bool save) {
  if (save) {
    m_nTextureType = GetCurSel(kTextureType);
    if (HasDlgItem(kName)) {
      std::string name = GetDlgItemText(kName);
      if (name.size() > MaterialTable::kMaxNameLength) name.resize(MaterialTable::kMaxNameLength);
      m_strName = name;
    }
  } else {
    SetCurSel(kTextureType, m_nTextureType);
    if (HasDlgItem(kName)) SetDlgItemText(kName, m_strName);
  }
  for (PageNumber* n : {&m_ambient, &m_diffuse, &m_specular, &m_contrast, &m_textureScale}) {
    ExchangeNumber(save, *n);
    // The value is the whole number the field shows.
    if (save) n->value = std::nearbyint(n->value);
  }
}

void CMaterialPage::OnMaterialSelChange() {
  CHALVDoc* doc = Document();
  if (!doc) return;
  // The fields still belong to the material being left, so they are stored under its index before
  // the selection is read. A built-in material has nothing to store.
  if (!IsLibrary(m_wCurrentMaterial)) {
    UpdateData(true);
    StoreInto(m_wCurrentMaterial);
  }
  const int selected = GetCurSel(kList);
  if (selected < 0 || selected >= static_cast<int>(listed_.size())) return;
  std::string name = listed_[static_cast<std::size_t>(selected)];
  const std::uint16_t material = FindMaterialIndex(doc, name);
  // A name the lookup does not find keeps the previous material, which is then loaded again.
  if (material != MaterialTable::kNone) m_wCurrentMaterial = material;
  Load(m_wCurrentMaterial);
  UpdateData(false);
  // The rendered picture belongs to the material just left.
  shown_.reset();
  RedrawDlgItem(kPreviewBox);
  RedrawDlgItem(kColor);
  EnableEditing(!IsLibrary(m_wCurrentMaterial));
}

void CMaterialPage::OnMaterialColor() {
  // An empty result leaves the colour alone. A picked one stays in the page until StoreInto writes
  // it.
  if (const std::optional<std::int32_t> color = PickColor(kPaletteMode, m_crColor)) {
    m_crColor = *color;
    RedrawDlgItem(kColor);
    SetModified();
  }
}

// The dialog starts from the current material and the sphere's centre, and hands back the index of
// the material to show. Any answer but OK leaves the page as it was.
void CMaterialPage::OnAddMaterial() {
  CHALVDoc* doc = Document();
  if (!doc || !Loop()) return;
  CNewMaterialDialog dialog(*Loop(), frame_, this);
  dialog.m_wMaterial = m_wCurrentMaterial;
  dialog.m_centre = sphere_.centre;
  int result = 0;
  {
    ModalScope modal(&frame_);
    result = dialog.DoModal();
  }
  if (result != platform::kIdOkButton) return;
  m_wCurrentMaterial = dialog.m_wMaterial;
  // Load comes before the list is refilled because it sets m_strName, which SelectName then looks
  // for.
  Load(m_wCurrentMaterial);
  FillList();
  SelectName(m_strName);
  UpdateData(false);
  shown_.reset();
  RedrawDlgItem(kPreviewBox);
  EnableEditing(true);
}

void CMaterialPage::OnDeleteMaterial() {
  CHALVDoc* doc = Document();
  // A built-in material is never deleted (its button is greyed).
  if (!doc || IsLibrary(m_wCurrentMaterial)) return;
  const std::uint16_t doomed = m_wCurrentMaterial;
  for (std::int32_t e = 0; e < doc->GetEntityCount(); ++e) {
    // Entities with the preview mark do not count as users, so a temporary one cannot block a
    // deletion.
    if (doc->GetEntityFlags(e) & kPreviewMark) continue;
    if (doc->GetEntityMaterial(e) == doomed) {
      char name[32] = {};
      doc->GetMaterialName(doomed, name);
      ShowPageMessage(frame_, Formatted(kMsgStillUsed, kMsgStillUsedFallback, name));
      return;
    }
  }
  const int selected = GetCurSel(kList);
  if (selected < 0 || selected >= static_cast<int>(listed_.size())) return;
  listed_.erase(listed_.begin() + selected);
  ShowList();
  // Moves to the row above the deleted one: row 5 gives row 4, and rows 0 and 1 both give row 0.
  const int next = selected <= 1 ? 0 : selected - 1;
  // The notice from this selection is held back because OnMaterialSelChange is called directly
  // below; otherwise the change could be handled twice. That call still sees the doomed material
  // as current, so it stores the fields there a last time before loading the next one.
  filling_ = true;
  SetCurSel(kList, next);
  filling_ = false;
  OnMaterialSelChange();
  // The name is kept because indices shift: after index 4 is deleted, the material at 7 is found
  // at 6.
  const std::string keep = m_strName;
  doc->DeleteMaterial(doomed);
  // Later materials moved down by one: the one shown is found again.
  const std::uint16_t found = doc->FindMaterial(keep);
  m_wCurrentMaterial = found != MaterialTable::kNone ? found : 0;
  RefreshMaterialBar(frame_, *doc);
}

// Writes the page's values as they stand, edited or not, and leaves the drawing's material alone.
void CMaterialPage::OnSaveMaterialFile() {
  CHALVApp* app = HalvApp();
  if (!app) return;
  platform::FileDialogRequest request;
  request.save = true;
  request.title = PageString(kSaveTitleString, "Save Material File");
  request.filters = platform::ParseFilterText(PageString(kFilterString, kFilterFallback));
  request.flags = platform::kOfnHideReadOnly;
  request.defaultExtension = "MAT";
  request.startFolder = app->m_strPathDir[kMaterialDir];
  platform::FileDialogResult result;
  {
    ModalScope modal(&frame_);
    result = platform::RunFileDialog(request, frame_.Window(), app->m_fileDialogPresenter);
  }
  if (!result.confirmed || result.paths.empty()) return;
  const std::string& path = result.paths.front();
  CHALVApp::GetPathDirectory(path, app->m_strPathDir[kMaterialDir]);
  // The fields are read only once a path is confirmed, so a cancelled dialog leaves the page's
  // members untouched.
  UpdateData(true);
  MaterialRecord m{};
  IntoRecord(m);
  // A file that cannot be written is said, not passed over.
  if (WriteMaterialFileAt(path, MaterialFileValues::FromRecord(m)) != MaterialFileIo::kOk)
    ShowPageMessage(frame_, Formatted(0, std::string(kMsgCannotWriteMaterialFile).c_str(), path));
}

// Brings in a material file as a new material of the drawing. A file that cannot be opened returns
// before any value changes, a bad one after the members are filled, and a taken name after the
// controls show them; past those points the new material becomes current.
void CMaterialPage::OnRetrieveMaterialFile() {
  CHALVApp* app = HalvApp();
  CHALVDoc* doc = Document();
  if (!app || !doc) return;
  platform::FileDialogRequest request;
  request.title = PageString(kOpenTitleString, "Open Material File");
  request.filters = platform::ParseFilterText(PageString(kFilterString, kFilterFallback));
  request.flags = platform::kOfnFileMustExist | platform::kOfnHideReadOnly;
  request.defaultExtension = "MAT";
  request.startFolder = app->m_strPathDir[kMaterialDir];
  platform::FileDialogResult result;
  {
    ModalScope modal(&frame_);
    result = platform::RunFileDialog(request, frame_.Window(), app->m_fileDialogPresenter);
  }
  if (!result.confirmed || result.paths.empty()) return;
  const std::string& path = result.paths.front();
  CHALVApp::GetPathDirectory(path, app->m_strPathDir[kMaterialDir]);
  MaterialRecord current{};
  IntoRecord(current);
  // Seeded from the page, so a value the reader leaves untouched keeps what the page has now
  // instead of zero.
  MaterialFileValues values = MaterialFileValues::FromRecord(current);
  const MaterialFileIo read = ReadMaterialFileAt(path, values);
  if (read == MaterialFileIo::kCannotOpen) {
    ShowPageMessage(frame_, Formatted(0, std::string(kMsgCannotOpenMaterialFile).c_str(), path));
    return;
  }
  // The name and whatever was read stay in the page's values, even from a
  // bad file; the drawing is changed only by a good one.
  m_strName = MaterialNameFromPath(path);
  MaterialRecord shown{};
  values.IntoRecord(shown);
  m_ambient.Load(shown.ambient);
  m_diffuse.Load(shown.diffuse);
  m_specular.Load(shown.specular);
  m_contrast.Load(shown.contrast);
  m_textureScale.Load(shown.textureScale);
  m_nTextureType = shown.textureType;
  m_shading1 = shown.byte9;
  m_shading2 = shown.byte10;
  // Packs the bytes in the order IntoRecord takes them apart: red 64, green 128 and blue 255 give
  // 0x02FF8040.
  m_crColor = 0x02000000 | shown.red | (shown.green << 8) | (shown.blue << 16);
  if (read == MaterialFileIo::kBad) {
    ShowPageMessage(frame_, PageString(kMsgBadFile, std::string(kMsgBadMaterialFile).c_str()));
    return;
  }
  // Shows the file's values before the drawing is asked to add them, so they stay on view even
  // when the name is taken.
  UpdateData(false);
  std::uint16_t added = MaterialTable::kNone;
  const MaterialRetrieve outcome = AddRetrievedMaterial(*doc, m_wCurrentMaterial, values, m_strName, &added);
  if (outcome == MaterialRetrieve::kNameTaken) {
    ShowPageMessage(frame_, Formatted(kMsgExists, kMsgExistsFallback, m_strName));
    return;
  }
  if (outcome != MaterialRetrieve::kAdded || added == MaterialTable::kNone) return;
  m_wCurrentMaterial = added;
  RefreshMaterialBar(frame_, *doc);
  // The application's current colour is set first and the document is synchronised after it, the
  // same order OnOK uses.
  app->m_crCurrentColor = doc->GetMaterialColor(added);
  doc->SyncCurrentColor();
  // Colour and name are read back from the drawing, so the page shows what the table really holds.
  m_crColor = doc->GetMaterialColor(added);
  char name[32] = {};
  doc->GetMaterialName(added, name);
  m_strName = name;
  FillList();
  SelectName(m_strName);
  UpdateData(false);
  EnableEditing(true);
  SetDlgItemText(kName, m_strName);
  SetFocusToDlgItem(kName);
  shown_.reset();
  RedrawDlgItem(kPreviewBox);
}

// Renders the page's values from a temporary record, so a preview needs nothing stored in the
// material. If rendering gives no picture, the earlier one is kept.
void CMaterialPage::OnPreview() {
  CHALVDoc* doc = Document();
  if (!doc) return;
  UpdateData(true);
  MaterialRecord m{};
  IntoRecord(m);
  std::snprintf(m.name, sizeof m.name, "%s", "mtrlPreview");
  const platform::IntPoint box = PreviewBoxSize(*this);
  std::optional<platform::Bitmap> picture = RenderSpherePreview(*doc, sphere_.centre, m, m_crColor, box.x, box.y);
  if (picture) {
    WriteMaterialPreviewFile(*picture, m_strName);
    shown_ = std::move(picture);
    // Must be set together with shown_: OnDrawItem paints the picture only while this name matches
    // the selected one.
    shownName_ = m_strName;
  }
  RedrawDlgItem(kPreviewBox);
  SetFocusToDlgItem(kPreviewButton);
}

bool CMaterialPage::OnDrawItem(const platform::DrawItem& item) {
  if (item.controlId == kPreviewBox) {
    // The selected row gives the name, without its star; with no valid row the page's own name is
    // used. A picture made under another name is not passed on, so the box never shows it for the
    // wrong entry.
    const int selected = GetCurSel(kList);
    const std::string name = selected >= 0 && selected < static_cast<int>(listed_.size())
                                 ? ListedMaterialName(listed_[static_cast<std::size_t>(selected)])
                                 : m_strName;
    PaintPreviewBox(item, name, shown_ && shownName_ == name ? &*shown_ : nullptr);
    return true;
  }
  if (item.controlId == kColor) {
    DrawColorSwatch(item, m_crColor);
    return true;
  }
  if (item.controlId == kGreySquare) {
    if (item.dc) {
      const platform::Rect& r = item.rect;
      item.dc->FillRect({r.left, r.top, r.right, r.bottom}, platform::Brush{platform::kBrushSolid, 0xC0C0C0});
    }
    return true;
  }
  return false;
}

void CMaterialPage::RemoveSphere() {
  if (CHALVDoc* doc = Document()) RemovePreviewSphere(*doc, sphere_, modifiedAtSetUp_);
}

void CMaterialPage::OnOK() {
  if (!active_) return;
  CHALVDoc* doc = Document();
  // A refused field stops OK before anything is stored, with the preview sphere still in the
  // drawing.
  if (!UpdateData(true) || !doc) return;
  doc->m_wMaterial = m_wCurrentMaterial;
  // Stored before the bar is refreshed and the colour is read back, so both take the edited
  // values.
  StoreInto(m_wCurrentMaterial);
  RefreshMaterialBar(frame_, *doc);
  if (CHALVApp* app = HalvApp()) app->m_crCurrentColor = doc->GetMaterialColor(m_wCurrentMaterial);
  doc->SyncCurrentColor();
  RemoveSphere();
  RecordLastPage();
}

// Takes out the sphere and nothing else: materials added, deleted or stored by a change of
// selection stay that way.
void CMaterialPage::OnCancel() { RemoveSphere(); }

void CMaterialPage::Spin(int spinner, bool up) {
  static constexpr std::pair<int, int> kPairs[] = {{kAmbientSpin, kAmbient},   {kDiffuseSpin, kDiffuse},
                                                   {kSpecularSpin, kSpecular}, {kContrastSpin, kContrast},
                                                   {kTextureScaleSpin, kTextureScale}};
  // Has to keep the order of kPairs, since one index serves both.
  PageNumber* numbers[] = {&m_ambient, &m_diffuse, &m_specular, &m_contrast, &m_textureScale};
  for (std::size_t i = 0; i < std::size(kPairs); ++i) {
    if (kPairs[i].first != spinner) continue;
    PageNumber& n = *numbers[i];
    // Takes in typed text first, so the step starts from what the field shows. That read leaves
    // whole numbers, so steps of one meet the limits exactly: 99 goes to 100 and stops there.
    UpdateData(true);
    if (up && n.value < 100.0) n.value += 1.0;
    if (!up && n.value > 0.0) n.value -= 1.0;
    n.keepStored = false;
    UpdateData(false);
    SetFocusToDlgItem(n.id);
    SelectDlgItemText(n.id);
    SetModified();
    return;
  }
}

platform::LResult CMaterialPage::WindowProc(platform::MsgId message, platform::WParam wParam,
                                            platform::LParam lParam) {
  // Each vertical scroll message ends here; only the line-up and line-down codes make a step.
  if (message == platform::kWmVScroll) {
    const unsigned code = static_cast<unsigned>(wParam & 0xFFFF);
    if (code == platform::kSbLineUp || code == platform::kSbLineDown)
      Spin(static_cast<int>(lParam), code == platform::kSbLineUp);
    return 0;
  }
  if (message == platform::kWmCommand) {
    const int id = platform::CommandIdOf(wParam);
    const std::uint16_t code = platform::CommandOriginOf(wParam);
    if (id == kList && code == platform::kLbnSelChange) {
      // Selections made by ShowList, SelectName and the deletion arrive with filling_ set and are
      // dropped here; otherwise they would store and reload materials in the middle of an update.
      if (!filling_) OnMaterialSelChange();
      return 0;
    }
    if (id == kTextureType && code == platform::kCbnSelChange) return SetModified(), 0;
    if (id == kName && code == platform::kEnChange) {
      // Only the name is read: a refused number elsewhere waits for its
      // own field's check rather than interrupting the typing.
      if (!writing_ && Document()) {
        m_strName = GetDlgItemText(kName).substr(0, MaterialTable::kMaxNameLength);
        SetModified();
      }
      return 0;
    }
    // Button clicks carry code 0. An id not listed goes on to the base class.
    if (code == 0) {
      switch (id) {
        case kPreviewButton: OnPreview(); return 0;
        case kColor: OnMaterialColor(); return 0;
        case kAdd: OnAddMaterial(); return 0;
        case kDelete: OnDeleteMaterial(); return 0;
        case kSave: OnSaveMaterialFile(); return 0;
        case kRetrieve: OnRetrieveMaterialFile(); return 0;
        default: break;
      }
    }
  }
  return COptionsPage::WindowProc(message, wParam, lParam);
}
