#include "ui/dialogs/texmap/texmapdialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "core/scopedvalue.h"
#include "document/halvdoc.h"
#include "frame/commandoptiondialog.h"
#include "frame/dialogservices.h"
#include "frame/mainframe.h"
#include "platform/dialogs/filedialog.h"
#include "platform/draw/dc.h"
#include "platform/draw/bitmap.h"
#include "platform/system/stringtable.h"
#include "render/host/scenefromdrawing.h"
#include "render/host/viewrender.h"
#include "render/texmap.h"
#include "ui/dialogs/files/openfilepreview.h"
#include "view/halvview.h"
#include "view/pick.h"

namespace {

using texmap::TexMapSettings;

constexpr char kPlaceSection[] = "TexMapDlg";
constexpr char kPlaceLeft[] = "Left";
constexpr char kPlaceTop[] = "Top";

constexpr std::uint16_t kCmdShade = 10014;
constexpr int kGouraud = 1;
constexpr std::uint16_t kStartEndRunning = 8;

// Texts of the mapping list and the labels.
constexpr unsigned kMappingNames = 64413;  // to 64417
constexpr unsigned kLabelImageScale = 64418;
constexpr unsigned kLabelAspectRatio = 64419;
constexpr unsigned kLabelVerticalTimes = 64421;
constexpr unsigned kTextSetBoundary = 64424;
constexpr unsigned kTitleSelectTexture = 64425;
constexpr unsigned kTextChangeDirection = 60053;
constexpr unsigned kTextChangeBoundary = 60054;
// The horizontal label's own id names another text in this string table.
constexpr char kLabelHorizontalTimes[] = "Horizontal Times:";
constexpr unsigned kImageFilters[] = {60100, 60101, 60102, 60103, 60105, 60106,
                                      60114, 60116, 60119, 60120, 60121, 60122};
constexpr char kImagePatterns[] = "*.bmp;*.dib;*.jpg;*.tga;*.tif;*.pcx;*.pct;*.psd;*.pcd;*.wmf";

// The preview's texts, by status (1..5).
constexpr unsigned kStatusTexts[] = {0, 64428, 64429, 64431, 64430, 64432};
constexpr int kStatusWidth = 78;
constexpr int kStatusHeight = 58;
constexpr std::uint32_t kPaletteWhite = 0x02FFFFFF;

// The option lists of the mappings, in order.
const std::vector<std::string>& OptionNames(int mapping) {
  static const std::vector<std::string> names[texmap::kMappingCount] = {
      {"Center"},
      {"Grid Only", "Grid & Plane"},
      {"Box Top", "Box Bottom", "Box Left", "Box Right", "Box Front", "Box Back"},
      {"Center Axis"},
      {"Default", "Cut Off"}};
  static const std::vector<std::string> none;
  return mapping >= 0 && mapping < texmap::kMappingCount ? names[mapping] : none;
}

bool IsWorldKind(int kind) {
  return kind == render::kTexSpherical || kind == render::kTexCylindrical ||
         (kind >= render::kTexBoxTop && kind <= render::kTexBoxBack);
}

const platform::DialogTemplate& TemplateOf(int id) {
  static const platform::DialogTemplate kEmpty{};
  const platform::DialogTemplate* t = platform::FindDialogTemplate(id);
  return t ? *t : kEmpty;
}

std::string FormatFloat(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(v));
  return text;
}

// A whole number of the field, or the fallback when it holds none.
int ReadInt(const platform::Dialog& d, int id, int fallback) {
  const std::string text = d.GetDlgItemText(id);
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str()) return fallback;
  return static_cast<int>(std::clamp(v, -1000000L, 1000000L));
}

float ReadFloat(const platform::Dialog& d, int id, float fallback) {
  const std::string text = d.GetDlgItemText(id);
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  if (end == text.c_str() || !std::isfinite(v)) return fallback;
  return v;
}

// A sunken edge of two lines around the rectangle.
void DrawSunkenEdge(platform::DeviceContext& dc, const platform::Rect& r) {
  const auto line = [&](platform::ColorRef color, int x0, int y0, int x1, int y1, int x2, int y2) {
    platform::DCStateGuard guard(&dc);
    guard.SelectPen(platform::Pen{platform::kPenSolid, 1, color});
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
    dc.LineTo(x2, y2);
  };
  line(kSysButtonShadow, r.left, r.bottom - 1, r.left, r.top, r.right - 1, r.top);
  line(kSysButtonHighlight, r.left, r.bottom - 1, r.right - 1, r.bottom - 1, r.right - 1, r.top);
}

}  // namespace

CTexMapDialog::CTexMapDialog(platform::MessageLoop& loop, CMainFrame& frame, const platform::FrameWindow* owner,
                             std::function<void()> closed)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner), frame_(frame), closed_(std::move(closed)) {}

CTexMapDialog::~CTexMapDialog() = default;

CHALVDoc* CTexMapDialog::Document() const { return frame_.GetActiveChildDocument(); }

void CTexMapDialog::OnInitDialog() {
  SetControlNotifications(true);
  SetDlgItemToolTip(kLoadTexture, "Select a Texture");
  SetDlgItemToolTip(kRotate90, "Rotate ");
  SetDlgItemToolTip(kMirrorHorizontally, "Horizontal Flip");
  SetDlgItemToolTip(kMirrorVertically, "vertical Flip");
  SetDlgItemToolTip(kAngle, "Rotates texture around the given direction");
  toolTipsActive_ = frame_.m_bShowToolTips;
  RefreshFromSelection();
}

// ---- The selection ------------------------------------------------------------------------

int CTexMapDialog::RefreshFromSelection() {
  if (refreshing_) return 1;
  const ScopedValue<bool> busy(refreshing_, true);
  descriptor_ = TextureDescriptor{};
  const CHALVDoc* doc = Document();
  const texmap::SelectionTextures t = doc ? texmap::ReadSelectionTextures(*doc) : texmap::SelectionTextures{};
  if (t.singlePlane >= 0) planeEntity_ = t.singlePlane;
  const bool S = t.any, P = t.surface, T = t.textured, A = t.allSame;
  planeOnly_ = t.planeOnly;
  const TextureDescriptor& first = t.first;
  s_.tile = T && (first.bytes[0] & 0x40) != 0;
  s_.customise = T && (first.bytes[15] & 0x80) != 0;

  FillMappingList();
  EnableDlgItem(kLoadTexture, S && P);
  EnableDlgItem(kMapping, S && T);
  EnableDlgItem(kOption, S && T);
  for (const int id : {kRotate90, kMirrorHorizontally, kMirrorVertically, kCustomise}) EnableDlgItem(id, S && T && A);
  if (s_.customise) {
    EnableDlgItem(kTile, false);
    EnableDlgItem(kSeamless, S && A);
    EnableDlgItem(kImageScale, S && A);
    EnableDlgItem(kAspectRatio, S && A);
  } else {
    EnableDlgItem(kTile, S && T && A);
    for (const int id : {kSeamless, kAcross, kDown, kAcrossSpinner, kDownSpinner}) EnableDlgItem(id, S && A && s_.tile);
  }
  SetLabels(s_.customise);
  for (const int id : {kAcross, kDown, kAcrossSpinner, kDownSpinner}) ShowDlgItem(id, !s_.customise);
  ShowDlgItem(kImageScale, s_.customise);
  ShowDlgItem(kAspectRatio, s_.customise);
  for (const int id : {kFileName, kOk, kClearTexture, kApply}) EnableDlgItem(id, S && T && A);
  for (const int id : {kSetPoints, kRotateLabel, kAngle, kAngleSpinner, kSetBoundary}) ShowDlgItem(id, false);

  if (S && T && A) {
    descriptor_ = first;
    fileName_ = t.fileName;
    texmap::ResetSettings(s_);
    texmap::ReadDescriptor(first, s_);
    const int kind = s_.kind;
    if (IsWorldKind(kind)) {
      SetDlgItemText(kSetPoints, platform::ResString(kTextChangeDirection, "Change Direction"));
      SetAngleStep(12);
      ShowDlgItem(kSetPoints, true);
      EnableDlgItem(kSetPoints, true);
      for (const int id : {kRotateLabel, kAngle, kAngleSpinner}) ShowDlgItem(id, true);
    } else if (kind == render::kTexPlaneWarp) {
      ShowDlgItem(kSetBoundary, true);
      CheckDlgButton(kSetBoundary, s_.setBoundary);
      SetDlgItemText(kSetBoundary, platform::ResString(kTextSetBoundary, "Set Boundary"));
      SetDlgItemText(kSetPoints, platform::ResString(kTextChangeBoundary, "Change Boundary"));
      ShowDlgItem(kSetPoints, true);
      EnableDlgItem(kSetPoints, s_.setBoundary);
    } else if (kind == render::kTexPlaneCutOff) {
      for (const int id : {kRotateLabel, kAngle, kAngleSpinner}) ShowDlgItem(id, true);
      SetAngleStep(2);
    }
    FillOptionList(s_.mapping, kind & 15);
    if (!fileName_.empty() && LoadPreview()) {
      ShowImageInfo();
      SetDlgItemText(kFileName, fileName_);
      previewStatus_ = kShowImage;
    } else {
      ReleasePreview();
      previewStatus_ = kTextureMissing;
    }
  } else {
    texmap::ResetSettings(s_);
    fileName_.clear();
    ReleasePreview();
    SetDlgItemText(kBitmapInfo, "");
    SetDlgItemText(kFileName, "");
    SetDlgItemText(kQuarterTurn, "");
    FillOptionList(texmap::kMappingNone, -1);
    if (S && T) previewStatus_ = kMultipleTextures;
    else if (S && P) previewStatus_ = kNoTexture;
    else if (S) previewStatus_ = kNoProperEntity;
    else previewStatus_ = kNoEntity;
  }
  settingsChanged_ = false;
  PushControls();
  RedrawPreview();
  return 1;
}

// ---- Data exchange ------------------------------------------------------------------------

void CTexMapDialog::ReadControls() {
  s_.customise = IsDlgButtonChecked(kCustomise);
  s_.tile = IsDlgButtonChecked(kTile);
  s_.seamless = IsDlgButtonChecked(kSeamless);
  s_.setBoundary = IsDlgButtonChecked(kSetBoundary);
  s_.tilesAcross = std::clamp(ReadInt(*this, kAcross, s_.tilesAcross), 1, 255);
  s_.tilesDown = std::clamp(ReadInt(*this, kDown, s_.tilesDown), 1, 255);
  s_.imageScale = std::clamp(ReadFloat(*this, kImageScale, s_.imageScale), 0.0016f, 100.0f);
  s_.aspectRatio = std::clamp(ReadFloat(*this, kAspectRatio, s_.aspectRatio), 0.002f, 100.0f);
  s_.mapping = GetCurSel(kMapping);
  // The angle is stored in steps of at most 5 bits (12 degrees) or a byte
  // (2 degrees): beyond a full turn it would wrap.
  s_.angle = std::clamp(ReadInt(*this, kAngle, s_.angle), 0, 360);
}

void CTexMapDialog::PushControls() {
  CheckDlgButton(kCustomise, s_.customise);
  CheckDlgButton(kTile, s_.tile);
  CheckDlgButton(kSeamless, s_.seamless);
  CheckDlgButton(kSetBoundary, s_.setBoundary);
  SetDlgItemText(kAcross, std::to_string(s_.tilesAcross));
  SetDlgItemText(kDown, std::to_string(s_.tilesDown));
  SetDlgItemText(kImageScale, FormatFloat(s_.imageScale));
  SetDlgItemText(kAspectRatio, FormatFloat(s_.aspectRatio));
  SetCurSel(kMapping, s_.mapping);
  SetDlgItemText(kAngle, std::to_string(s_.angle));
}

void CTexMapDialog::FillMappingList() {
  platform::ListBoxSink* list = ListBox(kMapping);
  if (!list) return;
  list->ResetContent();
  static constexpr const char* kNames[] = {"Spherical Mapping", "Grid Patch Mapping", "Box Mapping",
                                           "Cylindrical Mapping", "Plane Warp Mapping"};
  for (unsigned k = 0; k < 5; ++k) list->AddString(platform::ResString(kMappingNames + k, kNames[k]));
}

void CTexMapDialog::FillOptionList(int mapping, int selected) {
  platform::ListBoxSink* list = ListBox(kOption);
  if (!list) return;
  list->ResetContent();
  const std::vector<std::string>& names = OptionNames(mapping);
  for (const std::string& n : names) list->AddString(n);
  SetCurSel(kOption, selected >= 0 && selected < static_cast<int>(names.size()) ? selected : -1);
}

void CTexMapDialog::SetAngleStep(int step) { angleStep_ = step; }

void CTexMapDialog::SetLabels(bool customise) {
  SetDlgItemText(kAcrossLabel, customise ? platform::ResString(kLabelImageScale, "Image Scale:")
                                         : std::string(kLabelHorizontalTimes));
  SetDlgItemText(kDownLabel, customise ? platform::ResString(kLabelAspectRatio, "Aspect Ratio:")
                                       : platform::ResString(kLabelVerticalTimes, "Vertical Times:"));
}

void CTexMapDialog::EnablePickButtons(bool enable) {
  for (const int id : {kOk, kApply, kCancel, kClearTexture, kSetPoints}) EnableDlgItem(id, enable);
}

// ---- The preview ----------------------------------------------------------------------------

bool CTexMapDialog::LoadPreview() {
  const CHALVDoc* doc = Document();
  if (!doc || fileName_.empty()) return false;
  platform::RasterImage loaded;
  if (!renderhost::LoadTexturePicture(*doc, fileName_, loaded)) return false;
  picture_ = std::move(loaded);
  ArrangePreviewImage();
  return true;
}

void CTexMapDialog::ReleasePreview() {
  picture_ = platform::RasterImage();
  preview_ = platform::Image();
}

void CTexMapDialog::ArrangePreviewImage() {
  preview_ = texmap::ArrangePreview(picture_.Image(), s_.quarterTurns, s_.mirrorHorizontally, s_.mirrorVertically);
}

void CTexMapDialog::ShowImageInfo() {
  char text[64];
  std::snprintf(text, sizeof text, "%d x %d, %d bpp", preview_.Width(), preview_.Height(),
                picture_.SourceBitsPerPixel());
  SetDlgItemText(kBitmapInfo, text);
  SetDlgItemText(kQuarterTurn, std::to_string(s_.quarterTurns * 90));
}

void CTexMapDialog::RedrawPreview() { RedrawDlgItem(kPreview); }

void CTexMapDialog::DrawPreview(platform::DrawItem& item) {
  if (!Document() || !item.dc) return;
  platform::DeviceContext& dc = *item.dc;
  const platform::Rect& r = item.rect;
  if (previewStatus_ != kShowImage || preview_.IsNull()) {
    const platform::Rect box{r.left, r.top, r.left + kStatusWidth, r.top + kStatusHeight};
    dc.FillRect(platform::IntRect{box.left, box.top, box.right, box.bottom}, platform::SolidBrush(kPaletteWhite));
    const unsigned status = std::min<unsigned>(previewStatus_, 5);
    std::string text = status ? platform::ResString(kStatusTexts[status], "") : std::string();
    std::vector<std::string> lines;
    for (std::size_t start = 0;;) {
      const std::size_t end = text.find('\n', start);
      lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    platform::DCStateGuard guard(&dc);
    guard.SetBkMode(platform::kTransparent);
    guard.SetTextColor(platform::Rgb(0, 0, 0));
    const int lineHeight = std::max(1, dc.GetTextExtentUtf8("Ag").y);
    int y = box.top + (box.Height() - lineHeight * static_cast<int>(lines.size())) / 2;
    for (const std::string& line : lines) {
      const int width = dc.GetTextExtentUtf8(line).x;
      dc.TextOutUtf8(box.left + (box.Width() - width) / 2, y, line);
      y += lineHeight;
    }
    DrawSunkenEdge(dc, box);
    return;
  }
  dc.FillRect(platform::IntRect{r.left, r.top, r.right, r.bottom}, platform::SolidBrush(kSysButtonFace));
  const int w = r.Width(), h = r.Height();
  if (w <= 0 || h <= 0) return;
  double iw = preview_.Width(), ih = preview_.Height();
  double k = 1.0;
  if (s_.customise) {
    iw = std::trunc(preview_.Width() * static_cast<double>(s_.imageScale));
    ih = std::trunc(iw / std::max(static_cast<double>(s_.aspectRatio), 0.002));
    const double g = iw * 10.0 * ih * s_.aspectRatio / (static_cast<double>(w) * w);
    if (g < 1.0 && g > 0.0) k = std::sqrt(g);
  }
  iw = std::max(iw, 1.0), ih = std::max(ih, 1.0);
  const double sx = w / iw, sy = h / ih;
  platform::Rect shown = r;
  if (sx < sy) {
    const int height = static_cast<int>(std::trunc(ih * sx * k));
    shown.right = r.left + static_cast<int>(w * k);
    shown.top = r.top + (h - height) / 2;
    shown.bottom = shown.top + height;
  } else {
    shown.right = r.left + static_cast<int>(std::trunc(iw * sy * k));
    shown.bottom = r.top + static_cast<int>(std::trunc(h * k));
  }
  if (shown.Width() <= 0 || shown.Height() <= 0) return;
  const std::vector<std::uint8_t> bits = platform::ImageToDib24Bits(preview_);
  const platform::DibInfoHeader header = platform::MakeDib24Header(preview_.Width(), preview_.Height());
  dc.StretchDIBits(shown.left, shown.top, shown.Width(), shown.Height(), 0, 0, preview_.Width(), preview_.Height(),
                   bits.data(), bits.size(), header, platform::kSrcCopy);
  DrawSunkenEdge(dc, shown);
}

// ---- Applying ---------------------------------------------------------------------------------

bool CTexMapDialog::ApplyToSelection() {
  ReadControls();
  const TextureDescriptor d = texmap::BuildDescriptor(s_);
  if (std::memcmp(d.bytes, descriptor_.bytes, sizeof d.bytes) != 0) settingsChanged_ = true;
  if (!settingsChanged_) return false;
  descriptor_ = d;
  CHALVDoc* doc = Document();
  if (!doc) return false;
  texmap::WriteTextureToSelection(*doc, d, fileName_);
  settingsChanged_ = false;
  return true;
}

void CTexMapDialog::OnApply() {
  CHALVDoc* doc = Document();
  CHALVApp* app = HalvApp();
  if (!doc || !app) return;
  CHALVView* view = doc->ActiveDrawingView();
  ApplyToSelection();
  for (const int id : {kOk, kApply, kCancel, kClearTexture}) EnableDlgItem(id, false);
  doc->DrawSelectionHandles(2);
  const std::int32_t handles = doc->Handles().count;
  doc->Handles().count = 0;
  doc->DrawSelectionHandles(2);
  {
    const ScopedValue<bool> silent(doc->m_bSilentMode, false);
    if (view) {
      view->lostFocus = 0;
      view->TakeKeyboardFocus();
    }
    app->StartCommand(doc, kCmdShade, 0);
    const ScopedValue<std::int32_t> method(app->m_nShadeMethod, kGouraud);
    const ScopedValue<std::int32_t> range(app->m_shadeOptions.range, 0);
    if (view) renderhost::RenderView(*doc, *view, kCmdShade, nullptr, 2);
  }
  doc->Handles().count = handles;
  if (doc->m_engine.optionBoxes[0]) doc->DestroyOptionBox(0);
  for (const int id : {kOk, kApply, kCancel, kClearTexture}) EnableDlgItem(id, true);
}

void CTexMapDialog::KeepPlace() {
  const platform::Rect place = WindowRect();
  WriteIniInt(kPlaceSection, kPlaceLeft, place.left);
  WriteIniInt(kPlaceSection, kPlaceTop, place.top);
}

void CTexMapDialog::Close() {
  if (closing_) return;
  closing_ = true;
  Hide();
  if (closed_) closed_();
}

void CTexMapDialog::ApplyAndClose() {
  ApplyToSelection();
  KeepPlace();
  Close();
}

void CTexMapDialog::OnCancel() {
  KeepPlace();
  Close();
}

void CTexMapDialog::OnClearTexture() {
  ReleasePreview();
  previewStatus_ = kNoTexture;
  texmap::ResetSettings(s_, true);
  SetDlgItemText(kBitmapInfo, "");
  for (const int id : {kAcross, kDown, kSeamless, kRotate90, kMirrorHorizontally, kMirrorVertically, kTile, kFileName,
                       kOk, kApply, kClearTexture})
    EnableDlgItem(id, false);
  for (const int id : {kSetPoints, kRotateLabel, kAngle, kAngleSpinner, kSetBoundary}) ShowDlgItem(id, false);
  fileName_.clear();
  SetDlgItemText(kFileName, "");
  if (CHALVDoc* doc = Document()) texmap::ClearTextureOfSelection(*doc);
  // The selection holds no texture now: a later Apply compares with that.
  descriptor_ = TextureDescriptor{};
  settingsChanged_ = false;
  PushControls();
  RedrawPreview();
}

// ---- Loading a picture ----------------------------------------------------------------------

bool CTexMapDialog::OnLoadTexture() {
  CHALVApp* app = HalvApp();
  if (!app) return false;
  std::string chosen;
  {
    const ScopedValue<std::int32_t> purpose(frame_.m_fileDialogs.mode, COpenFilePreviewDialog::kModeTextures);
    COpenFilePreviewDialog dialog;
    platform::FileDialogRequest& request = dialog.request;
    request.title = platform::ResString(kTitleSelectTexture, "Select Texture");
    request.flags |= platform::kOfnFileMustExist | platform::kOfnHideReadOnly;
    std::string filters;
    for (const unsigned id : kImageFilters) filters += platform::ResString(id, "");
    request.filters = platform::ParseFilterText(filters);
    request.initialFilter = 0;
    request.initialName = kImagePatterns;
    request.templateName = "LOADIMAGEDLG";
    const ModalScope modal(&frame_);
    if (!dialog.Run(frame_.Window(), app->m_fileDialogPresenter)) return false;
    chosen = dialog.fileName;
  }
  ReadControls();
  return UseTexture(chosen);
}

bool CTexMapDialog::UseTexture(const std::string& path) {
  std::string kept = std::exchange(fileName_, path);
  const TexMapSettings before = s_;
  // The new picture is shown as it is, then turned and mirrored anew.
  s_.quarterTurns = 0;
  s_.mirrorHorizontally = s_.mirrorVertically = false;
  if (!LoadPreview()) {
    fileName_ = std::move(kept);
    s_ = before;
    return false;
  }
  if (s_.mapping == texmap::kMappingNone) {
    for (const int id : {kSetPoints, kRotateLabel, kAngle, kAngleSpinner}) ShowDlgItem(id, true);
    if (planeOnly_) {
      s_.mapping = texmap::kMappingPlaneWarp;
      s_.kind = render::kTexPlaneWarp;
      s_.setBoundary = false;
      s_.angles[1] = 0;
      s_.angle = 0;
      SetDlgItemText(kSetPoints, platform::ResString(kTextChangeBoundary, "Change Boundary"));
      EnableDlgItem(kSetPoints, false);
      ShowDlgItem(kSetBoundary, true);
      SetDlgItemText(kSetBoundary, platform::ResString(kTextSetBoundary, "Set Boundary"));
      for (const int id : {kRotateLabel, kAngle, kAngleSpinner}) ShowDlgItem(id, false);
      SetAngleStep(2);
      FillOptionList(texmap::kMappingPlaneWarp, 0);
    } else {
      s_.mapping = texmap::kMappingSpherical;
      s_.kind = render::kTexSpherical;
      s_.axisX = 0;
      s_.axisY = 0xFFFFFFFFu;
      s_.axisSigns = 2;
      s_.angles[0] = 0;
      s_.angle = 0;
      SetDlgItemText(kSetPoints, platform::ResString(kTextChangeDirection, "Change Direction"));
      EnableDlgItem(kSetPoints, true);
      SetAngleStep(12);
      FillOptionList(texmap::kMappingSpherical, 0);
    }
  }
  s_.imageScale = 1.0f;
  s_.aspectRatio = picture_.Height() > 0 ? static_cast<float>(picture_.Width()) / picture_.Height() : 1.0f;
  ArrangePreviewImage();
  ShowImageInfo();
  SetDlgItemText(kFileName, fileName_);
  previewStatus_ = kShowImage;

  for (const int id : {kAcross, kDown, kAcrossSpinner, kDownSpinner}) ShowDlgItem(id, !s_.customise);
  ShowDlgItem(kImageScale, s_.customise);
  ShowDlgItem(kAspectRatio, s_.customise);
  if (s_.customise) {
    EnableDlgItem(kTile, false);
    EnableDlgItem(kSeamless, true);
    EnableDlgItem(kImageScale, true);
    EnableDlgItem(kAspectRatio, true);
  } else {
    EnableDlgItem(kTile, true);
    for (const int id : {kSeamless, kAcross, kDown, kAcrossSpinner, kDownSpinner}) EnableDlgItem(id, s_.tile);
  }
  SetLabels(s_.customise);
  for (const int id : {kCustomise, kLoadTexture, kClearTexture, kRotate90, kMirrorHorizontally, kMirrorVertically,
                       kFileName, kOk, kApply, kMapping, kOption})
    EnableDlgItem(id, true);
  settingsChanged_ = true;
  PushControls();
  RedrawPreview();
  return true;
}

// ---- The picture's turns and mirrors --------------------------------------------------------

void CTexMapDialog::OnRotate90() {
  s_.quarterTurns = (s_.quarterTurns + 1) & 3;
  ArrangePreviewImage();
  if (!preview_.IsNull()) ShowImageInfo();
  else SetDlgItemText(kQuarterTurn, std::to_string(s_.quarterTurns * 90));
  RedrawPreview();
}

void CTexMapDialog::OnMirror(bool horizontally) {
  bool& flag = horizontally ? s_.mirrorHorizontally : s_.mirrorVertically;
  flag = !flag;
  ArrangePreviewImage();
  RedrawPreview();
}

// ---- Tiling and stretching ------------------------------------------------------------------

void CTexMapDialog::OnTile() {
  ReadControls();
  for (const int id : {kSeamless, kAcross, kDown, kAcrossSpinner, kDownSpinner}) EnableDlgItem(id, s_.tile);
  if (!s_.tile) {
    s_.tilesAcross = s_.tilesDown = 1;
    PushControls();
  }
}

void CTexMapDialog::OnSeamless() {
  ReadControls();
  (s_.customise ? s_.seamlessStretch : s_.seamlessTile) = s_.seamless;
}

void CTexMapDialog::OnCustomizeStretching() {
  ReadControls();
  if (s_.customise) {
    s_.seamless = s_.seamlessStretch;
    SetLabels(true);
    ShowDlgItem(kImageScale, true);
    ShowDlgItem(kAspectRatio, true);
    for (const int id : {kAcross, kDown, kAcrossSpinner, kDownSpinner}) ShowDlgItem(id, false);
    EnableDlgItem(kImageScale, true);
    EnableDlgItem(kAspectRatio, true);
    EnableDlgItem(kTile, false);
    EnableDlgItem(kSeamless, true);
  } else {
    s_.seamless = s_.seamlessTile;
    SetLabels(false);
    EnableDlgItem(kTile, true);
    ShowDlgItem(kImageScale, false);
    ShowDlgItem(kAspectRatio, false);
    for (const int id : {kAcross, kDown, kAcrossSpinner, kDownSpinner}) {
      ShowDlgItem(id, true);
      EnableDlgItem(id, s_.tile);
    }
    EnableDlgItem(kSeamless, s_.tile);
  }
  CheckDlgButton(kSeamless, s_.seamless);
  RedrawPreview();
}

void CTexMapDialog::OnImageScaleKillFocus() {
  ReadControls();
  s_.imageScale = texmap::ClampImageScale(s_.imageScale, s_.aspectRatio, preview_.Width());
  SetDlgItemText(kImageScale, FormatFloat(s_.imageScale));
  RedrawPreview();
}

void CTexMapDialog::OnAspectRatioKillFocus() {
  ReadControls();
  s_.aspectRatio = texmap::ClampAspectRatio(s_.aspectRatio, s_.imageScale, preview_.Width());
  SetDlgItemText(kAspectRatio, FormatFloat(s_.aspectRatio));
  RedrawPreview();
}

// ---- The mapping lists ----------------------------------------------------------------------

void CTexMapDialog::OnMappingChange() {
  const int now = GetCurSel(kMapping);
  if (now == s_.mapping || now < 0) return;
  // The angle typed for the mapping left is kept for it.
  if (const int slot = texmap::AngleSlot(s_.mapping); slot >= 0)
    s_.angles[static_cast<std::size_t>(slot)] = std::clamp(ReadInt(*this, kAngle, s_.angle), 0, 360);
  const int previousKind = s_.kind;
  s_.mapping = now;
  const auto worldMapping = [&](int kind) {
    SetDlgItemText(kSetPoints, platform::ResString(kTextChangeDirection, "Change Direction"));
    for (const int id : {kSetPoints, kRotateLabel, kAngle, kAngleSpinner}) ShowDlgItem(id, true);
    EnableDlgItem(kSetPoints, true);
    ShowDlgItem(kSetBoundary, false);
    SetAngleStep(12);
    s_.angle = s_.angles[static_cast<std::size_t>(texmap::AngleSlot(now))];
    FillOptionList(now, 0);
    s_.kind = kind;
  };
  switch (now) {
    case texmap::kMappingSpherical: worldMapping(render::kTexSpherical); break;
    case texmap::kMappingGridPatch:
      for (const int id : {kSetPoints, kRotateLabel, kAngle, kAngleSpinner}) ShowDlgItem(id, false);
      FillOptionList(now, previousKind & 15);
      s_.kind = render::kTexGridOnly;
      break;
    case texmap::kMappingBox: worldMapping(render::kTexBoxTop); break;
    case texmap::kMappingCylindrical: worldMapping(render::kTexCylindrical); break;
    case texmap::kMappingPlaneWarp:
      SetDlgItemText(kSetPoints, platform::ResString(kTextChangeBoundary, "Change Boundary"));
      ShowDlgItem(kSetPoints, true);
      EnableDlgItem(kSetPoints, s_.setBoundary);
      for (const int id : {kRotateLabel, kAngle, kAngleSpinner}) ShowDlgItem(id, false);
      ShowDlgItem(kSetBoundary, true);
      SetDlgItemText(kSetBoundary, platform::ResString(kTextSetBoundary, "Set Boundary"));
      SetAngleStep(2);
      s_.angle = s_.angles[1];
      FillOptionList(now, previousKind & 15);
      s_.kind = render::kTexPlaneWarp;
      break;
    default: break;
  }
  // The option kept from the previous kind (Grid & Plane, Cut Off) counts.
  if (const int option = GetCurSel(kOption); option > 0) s_.kind |= option;
  PushControls();
}

void CTexMapDialog::OnMappingOption() {
  ReadControls();
  const int option = std::max(GetCurSel(kOption), 0);
  const int kind = s_.mapping << 4 | option;
  if (kind == s_.kind) return;
  s_.kind = kind;
  if (kind == render::kTexPlaneWarp) {
    ShowDlgItem(kSetBoundary, true);
    SetDlgItemText(kSetBoundary, platform::ResString(kTextSetBoundary, "Set Boundary"));
    CheckDlgButton(kSetBoundary, s_.setBoundary);
    ShowDlgItem(kSetPoints, true);
    EnableDlgItem(kSetPoints, s_.setBoundary);
    SetDlgItemText(kSetPoints, platform::ResString(kTextChangeBoundary, "Change Boundary"));
    for (const int id : {kRotateLabel, kAngle, kAngleSpinner}) ShowDlgItem(id, false);
  } else if (kind == render::kTexPlaneCutOff) {
    ShowDlgItem(kSetBoundary, false);
    ShowDlgItem(kSetPoints, false);
    for (const int id : {kRotateLabel, kAngle, kAngleSpinner}) ShowDlgItem(id, true);
  }
}

void CTexMapDialog::OnSetBoundary() {
  ReadControls();
  EnableDlgItem(kSetPoints, s_.setBoundary);
}

// ---- Picking in the drawing -----------------------------------------------------------------

void CTexMapDialog::OnSetPoints() {
  CHALVDoc* doc = Document();
  CHALVApp* app = HalvApp();
  if (!doc || !app) return;
  ReadControls();
  std::uint16_t command = 0;
  if (s_.mapping == texmap::kMappingSpherical || s_.mapping == texmap::kMappingBox ||
      s_.mapping == texmap::kMappingCylindrical) {
    pickMode_ = kPickDirection;
    command = kCmdPickDirection;
  } else if (s_.mapping == texmap::kMappingPlaneWarp) {
    if (planeEntity_ >= 0 && planeEntity_ < doc->GetEntityCount()) {
      // The plane's first two points show where its outline starts.
      PointRecord shown[2]{};
      const int count = std::min(doc->GetEntityPointCount(planeEntity_), 2);
      doc->GetEntityPointRange(planeEntity_, 0, count, shown);
      doc->DrawSelectionHandles(2);
      doc->SetHandlePoints(shown, count);
      doc->DrawSelectionHandles(1);
    }
    pickMode_ = kPickCorners;
    command = kCmdPickCorners;
  }
  // A mapping without a pick leaves the buttons as they are.
  if (command == 0) return;
  EnablePickButtons(false);
  if (app->StartCommand(doc, command, kStartEndRunning) == 0) EnablePickButtons(true);
}

void CTexMapDialog::SetDirectionFromPoints(const PointRecord& p, const PointRecord& q) {
  texmap::DirectionFromPoints(p, q, s_);
  EnablePickButtons(true);
}

void CTexMapDialog::PickCornerPoints(CHALVView& view, const PointRecord* points, int count) {
  CHALVDoc* doc = Document();
  // However the pick ends, the buttons are usable again.
  EnablePickButtons(true);
  if (!doc || planeEntity_ < 0 || planeEntity_ >= doc->GetEntityCount() || count < 0 || count > 4) return;
  std::array<std::uint16_t, 4> indices{};
  for (int i = 0; i < count; ++i) {
    PointRecord probe[3] = {points[i], {}, {}};
    std::int32_t entity = -1, index = -1, part = 0;
    const PickRequest request{view, probe, &entity, &index, &part, kPickPlanes | kPickWithEnds, 20.0, nullptr,
                              planeEntity_};
    if (!PickEntity(request) || entity != planeEntity_ || index < 0) return;
    indices[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(std::min(index, 65535));
  }
  if (indices[0] != indices[1] && indices[1] != indices[2] && indices[2] != indices[3]) {
    s_.cornersSet = true;
    s_.corners = indices;
  } else {
    s_.cornersSet = false;
  }
}

void CTexMapDialog::PickEnded() {
  pickMode_ = kPickNone;
  EnablePickButtons(true);
  EnableDlgItem(kSetPoints, s_.mapping != texmap::kMappingPlaneWarp || IsDlgButtonChecked(kSetBoundary));
}

// ---- Keys and messages ----------------------------------------------------------------------

void CTexMapDialog::OnOK() {
  const int focus = FocusedDlgItem();
  int next = -1;
  if (focus == kAcross) next = kDown;
  else if (focus == kDown) next = kAcross;
  else if (focus == kImageScale) next = kAspectRatio;
  else if (focus == kAspectRatio) next = kImageScale;
  if (next < 0) return;
  SetFocusToDlgItem(next);
  SelectDlgItemText(next);
}

void CTexMapDialog::StepSpinner(int spinner, bool up) {
  if (spinner == kAngleSpinner) {
    const int v = std::clamp(ReadInt(*this, kAngle, s_.angle) + (up ? angleStep_ : -angleStep_), 0, 360);
    SetDlgItemText(kAngle, std::to_string(v));
    return;
  }
  const int field = spinner == kAcrossSpinner ? kAcross : kDown;
  const int v = std::clamp(ReadInt(*this, field, 1) + (up ? 1 : -1), 1, 255);
  SetDlgItemText(field, std::to_string(v));
}

platform::LResult CTexMapDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                            platform::LParam lParam) {
  if (message == platform::kWmClose) {
    OnCancel();
    return 0;
  }
  if (message == platform::kWmDrawItem && static_cast<int>(wParam) == kPreview) {
    if (auto* item = reinterpret_cast<platform::DrawItem*>(lParam)) DrawPreview(*item);
    return 1;
  }
  if (message == platform::kWmSpinnerScroll) {
    const int spinner = static_cast<int>(lParam);
    if (spinner == kAngleSpinner || spinner == kAcrossSpinner || spinner == kDownSpinner)
      StepSpinner(spinner, platform::LowWord(wParam) == platform::kSpinnerUp);
    return 0;
  }
  if (message != platform::kWmCommand) return platform::Dialog::WindowProc(message, wParam, lParam);
  const int id = platform::CommandIdOf(wParam);
  const std::uint16_t code = platform::CommandOriginOf(wParam);
  if (code == platform::kEnKillFocus) {
    if (id == kImageScale) OnImageScaleKillFocus();
    if (id == kAspectRatio) OnAspectRatioKillFocus();
    return 0;
  }
  if (code == platform::kCbnSelChange && id == kMapping) {
    OnMappingChange();
    return 0;
  }
  if (code == platform::kCbnSelChange && id == kOption) {
    OnMappingOption();
    return 0;
  }
  if (code != 0) return 0;
  switch (id) {
    case kLoadTexture: OnLoadTexture(); break;
    case kClearTexture: OnClearTexture(); break;
    case kRotate90: OnRotate90(); break;
    case kMirrorHorizontally: OnMirror(true); break;
    case kMirrorVertically: OnMirror(false); break;
    case kApply: OnApply(); break;
    case kOk: ApplyAndClose(); break;
    case kCancel: OnCancel(); break;
    case platform::kIdOkButton: OnOK(); break;
    case kHelp:
      if (CHALVApp* app = HalvApp()) app->PostFrameCommand(kCmdHelpTopic);
      break;
    case kTile: OnTile(); break;
    case kSeamless: OnSeamless(); break;
    case kCustomise: OnCustomizeStretching(); break;
    case kSetBoundary: OnSetBoundary(); break;
    case kSetPoints: OnSetPoints(); break;
    default: break;
  }
  return 0;
}
