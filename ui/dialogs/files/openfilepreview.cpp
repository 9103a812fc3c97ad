// The open dialog with preview: option boxes, the resting-selection timer
// and the preview painting.
#include "ui/dialogs/files/openfilepreview.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "files/recognise.h"
#include "frame/dialogservices.h"
#include "frame/mainframe.h"
#include "platform/window/application.h"
#include "platform/draw/bitmap.h"
#include "platform/memory/memory.h"
#include "platform/system/paths.h"
#include "platform/draw/rasterimage.h"
#include "platform/draw/wmfplay.h"

namespace {

// A metafile's picture stands this far inside its fitted rectangle.
constexpr int kMetafileInset = 10;

// Sizes are compared first, so std::equal cannot run past the end of b. The casts matter because
// std::tolower is undefined for negative char values.
bool SamePathIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The type's first extension: its first pattern without "*.", cut at ';'.
std::string FirstExtension(const std::string& pattern) {
  // "*.jpg;*.jpeg" becomes "jpg;*.jpeg" and then "jpg"; "*.*" gives "*". A pattern of two
  // characters or fewer gives an empty string.
  std::string extension = pattern.size() > 2 ? pattern.substr(2) : std::string();
  if (const auto semicolon = extension.find(';'); semicolon != std::string::npos) extension.resize(semicolon);
  return extension;
}

// Draws the image at its own size with its top-left corner at (x, y).
void DrawImageAt(platform::DeviceContext& dc, const platform::Image& image, int x, int y) {
  platform::Bitmap bitmap(image);
  platform::MemoryDC memory(&dc);
  memory.SelectBitmap(&bitmap);
  dc.BitBlt(x, y, image.Width(), image.Height(), &memory, 0, 0, platform::kSrcCopy);
  // Takes the bitmap out again before the locals are destroyed, so it is not deleted while
  // selected.
  memory.SelectBitmap(nullptr);
}

// Draws the image stretched into the rectangle.
void DrawImageInto(platform::DeviceContext& dc, const platform::Image& image, const platform::Rect& r) {
  // StretchDIBits takes raw rows and a header instead of an Image, so both are made here from the
  // same width and height.
  const std::vector<std::uint8_t> bits = platform::ImageToDib24Bits(image);
  const platform::DibInfoHeader header = platform::MakeDib24Header(image.Width(), image.Height());
  dc.StretchDIBits(r.left, r.top, r.Width(), r.Height(), 0, 0, image.Width(), image.Height(), bits.data(), bits.size(),
                   header, platform::kSrcCopy);
}

// A sunken edge of two lines around the rectangle.
void DrawSunkenEdge(platform::DeviceContext& dc, const platform::Rect& r) {
  // Strokes two sides as one L-shaped path; the guard confines the pen to that one path.
  const auto line = [&](platform::ColorRef color, int x0, int y0, int x1, int y1, int x2, int y2) {
    platform::DCStateGuard guard(&dc);
    guard.SelectPen(platform::Pen{platform::kPenSolid, 1, color});
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
    dc.LineTo(x2, y2);
  };
  // All three paths lie outside the rectangle, so the picture is not painted over. For a rectangle
  // from (10, 10) to (50, 40), shadow runs along column 8 and row 8, highlight along row 41 and
  // column 51, and the frame colour along column 9 and row 9.
  line(kSysButtonShadow, r.left - 2, r.bottom + 1, r.left - 2, r.top - 2, r.right + 2, r.top - 2);
  line(kSysButtonHighlight, r.left - 2, r.bottom + 1, r.right + 1, r.bottom + 1, r.right + 1, r.top - 2);
  line(kSysWindowFrame, r.left - 1, r.bottom, r.left - 1, r.top - 1, r.right + 1, r.top - 1);
}

}  // namespace

// Scales by the smaller of the two ratios, so the picture keeps its proportions and small ones are
// enlarged. In an area of 200 by 100 at the origin, a 100 by 100 picture has ratios 2 and 1 and
// becomes 100 wide at the left edge; a 400 by 100 one has 0.5 and 1 and becomes 50 high, from 25
// to 75. Only the vertical position is centred. A picture without size gets the whole area, which
// also avoids dividing by zero.
platform::Rect FitPreviewPicture(int pictureWidth, int pictureHeight, const platform::Rect& area) {
  if (pictureWidth <= 0 || pictureHeight <= 0) return area;
  const double rx = static_cast<double>(area.Width()) / pictureWidth;
  const double ry = static_cast<double>(area.Height()) / pictureHeight;
  platform::Rect fitted = area;
  if (rx >= ry) {
    fitted.right = fitted.left + static_cast<int>(pictureWidth * ry);
  } else {
    const int height = static_cast<int>(pictureHeight * rx);
    fitted.top = area.top + (area.Height() - height) / 2;
    fitted.bottom = fitted.top + height;
  }
  return fitted;
}

// Returns false, with nothing drawn, when the file yields no preview bitmap or its bytes cannot be
// converted.
bool DrawDrawingPreview(platform::DeviceContext& dc, const platform::Rect& area, const std::string& path) {
  platform::MemHandle dib = nullptr;
  if (!ReadPreviewBitmap(path, dib) || !dib) return false;
  // Owns the block from here on, so each later return releases it.
  const platform::MemBlockOwner block(dib);
  platform::Image picture;
  {
    // The inner scope ends the lock before the owner releases the block. By then the pixels are in
    // picture.
    const platform::MemLockGuard<const std::uint8_t> bytes(block.get());
    if (!bytes || !platform::PackedDibToImage(bytes.get(), platform::MemSize(block.get()), &picture)) return false;
  }
  // Centred without scaling. A picture larger than the area sticks out on both sides: 120 wide in
  // an area of 100 starts 10 to the left of it.
  const int x = area.left + (area.Width() - picture.Width()) / 2;
  const int y = area.top + (area.Height() - picture.Height()) / 2;
  DrawImageAt(dc, picture, x, y);
  DrawButtonBorder(dc, {x, y, x + picture.Width(), y + picture.Height()}, 0, 2);
  return true;
}

// ---- The window ----------------------------------------------------------------------------

class COpenFilePreviewDialog::DialogWindow : public platform::FileDialogWindow {
 public:
  DialogWindow(COpenFilePreviewDialog& owner, platform::MessageLoop& loop, const platform::FileDialogRequest& request,
               const platform::FrameWindow* frame)
      : FileDialogWindow(loop, request, frame), owner_(owner) {}
  ~DialogWindow() override {
    // Closing the dialog within the preview delay would leave the timer running for a window that
    // is gone. The flag lives in the owner, which outlasts the window, so it is cleared as well.
    if (owner_.m_bTimerRunning && Loop()) Loop()->KillTimer(Handle(), kPreviewTimer);
    owner_.m_bTimerRunning = false;
  }

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override {
    switch (message) {
      case platform::kWmNotify:
        if (lParam == platform::kCdnSelChange) owner_.OnSelectionChange();
        if (lParam == platform::kCdnTypeChange) owner_.OnTypeChange();
        return 0;
      case platform::kWmTimer:
        if (wParam == kPreviewTimer) owner_.OnTimer();
        return 0;
      case platform::kWmDrawItem:
        // Other owner-drawn controls get 0, meaning not drawn. For the preview, lParam carries the
        // address of the draw item, and 1 reports that the drawing was handled.
        if (static_cast<int>(wParam) != kPreviewControl) return 0;
        owner_.DrawPreview(*reinterpret_cast<platform::DrawItem*>(lParam));
        return 1;
      case platform::kWmCommand: {
        const int id = platform::CommandIdOf(wParam);
        if (id == kPreviewSwitch) {
          // The new state is read from the control rather than toggled here, so the member cannot
          // drift from what is shown.
          owner_.OnPreviewSwitch(IsDlgButtonChecked(id));
          return 0;
        }
        if (id == kReferenceOnlyBox || id == kExplodeBox || id == kOriginalScaleBox || id == kSelectWhenCreatedBox) {
          owner_.OnOptionBox(id, IsDlgButtonChecked(id));
          return 0;
        }
        break;
      }
      default: break;
    }
    // Commands that are not handled above, OK and Cancel among them, need the base class to work.
    return FileDialogWindow::WindowProc(message, wParam, lParam);
  }

 protected:
  void OnInitDialog() override { owner_.OnInitDialog(); }

 private:
  COpenFilePreviewDialog& owner_;
};

// ---- The dialog ----------------------------------------------------------------------------

COpenFilePreviewDialog::COpenFilePreviewDialog() {
  request.flags = platform::kOfnHideReadOnly;
  // The mode comes first because it decides which of the two remembered reference-only settings is
  // taken below. Without a frame or an application the members keep their initial values.
  if (const CMainFrame* frame = AppMainFrame()) m_nMode = frame->m_fileDialogs.mode;
  if (const CHALVApp* app = HalvApp()) {
    const auto& state = app->m_fileCommandState;
    m_bReferenceOnly = m_nMode == kModeImages ? state.imageReferenceOnly : state.loadFileReferenceOnly;
    m_bOriginalScale = state.originalScale;
    m_bSelectWhenCreated = app->m_nSelectWhenCreated != 0;
  }
}

COpenFilePreviewDialog::~COpenFilePreviewDialog() = default;

platform::FileDialogWindow* COpenFilePreviewDialog::Window() const { return window_.get(); }

bool COpenFilePreviewDialog::Run(const platform::FrameWindow* owner, const platform::FileDialogPresenter& presenter) {
  request.save = false;
  // A template named by the caller stands; otherwise the mode picks it.
  if (request.templateName.empty()) request.templateName = m_nMode == kModeDrawings ? "OPENFILEPREVIEW" : "LOADIMAGEDLG";
  // The type remembered for this kind of dialog is chosen again.
  if (const CMainFrame* frame = AppMainFrame()) {
    // The slot is range-checked before it indexes the memory. An entry with an empty extension has
    // nothing to restore, so the initial filter stays as the caller set it.
    const int slot = frame->m_fileDialogs.openDialogKind;
    if (slot >= 0 && slot < CMainFrame::kFileTypeMemoryCount &&
        !frame->m_fileDialogs.fileTypes[static_cast<std::size_t>(slot)].extension.empty())
      request.initialFilter = frame->m_fileDialogs.fileTypes[static_cast<std::size_t>(slot)].filterIndex;
  }
  platform::FileDialogResult result;
  CHALVApp* app = HalvApp();
  if (!platform::HaveWindowSystem() || !app) {
    // Without windows only a presenter answers; its option boxes act as clicks.
    result = platform::RunFileDialog(request, owner, presenter);
    // With no window this only turns the preview off. The answered boxes are then replayed through
    // the same handler as real clicks, in their given order, so a later one can switch off an
    // earlier one.
    OnInitDialog();
    for (const auto& [id, checked] : result.optionBoxes) OnOptionBox(id, checked);
  } else {
    // The handlers find the window through window_, so it is set before the dialog runs. Resetting
    // it afterwards runs the destructor that stops the timer and makes Window return null again.
    window_ = std::make_unique<DialogWindow>(*this, app->m_messageLoop, request, owner);
    result = window_->Run(presenter);
    window_.reset();
  }
  // On cancel the names and the filter index stay as they were, but settings written at the click,
  // such as the preview switch, remain.
  if (!result.confirmed || result.paths.empty()) return false;
  fileNames = result.paths;
  fileName = fileNames.front();
  filterIndex = result.filterIndex;
  // Also stored when the type was never changed, a case in which OnTypeChange has not been called.
  RememberFileType(filterIndex);
  return true;
}

void COpenFilePreviewDialog::OnInitDialog() {
  platform::Dialog* w = window_.get();
  // The preview needs the switch in the template as well as the remembered setting; a template
  // without the switch runs with the preview off.
  m_bPreview = w && w->HasDlgItem(kPreviewSwitch) && HalvApp() && HalvApp()->m_fileCommandState.previewInDialogs;
  if (w) {
    w->CheckDlgButton(kPreviewSwitch, m_bPreview);
    // Only reveals boxes. Those not named for the current case stay as the template has them.
    const auto show = [w](int id, bool checked) {
      w->ShowDlgItem(id, true);
      w->CheckDlgButton(id, checked);
    };
    if (m_bSymbol) {
      show(kReferenceOnlyBox, m_bReferenceOnly);
      show(kExplodeBox, m_bExplode);
      show(kOriginalScaleBox, m_bOriginalScale);
      show(kSelectWhenCreatedBox, m_bSelectWhenCreated);
    } else if (m_nMode == kModeImages) {
      show(kReferenceOnlyBox, m_bReferenceOnly);
    }
    if (const CMainFrame* frame = AppMainFrame()) frame->CenterOverFrame(*w);
  }
}

void COpenFilePreviewDialog::OnSelectionChange() {
  platform::FileDialogWindow* w = window_.get();
  if (!w) return;
  const std::string path = w->CurrentPath();
  if (path.empty()) {
    m_strPreviewPath.clear();
    return;
  }
  // Case is ignored, so the same file spelled differently does not count as a new selection. The
  // disk is asked only about a path that differs.
  const bool differs = !SamePathIgnoringCase(path, m_strPreviewPath);
  if (differs && !platform::FileExists(path)) {
    // A folder (or a file that cannot be read) shows no preview and no
    // name, unless the name is being typed (a typed name selects too).
    m_strPreviewPath.clear();
    if (w->FocusedDlgItem() != platform::kFileNameFieldId) w->SetDlgItemText(platform::kFileNameFieldId, "");
    w->RedrawDlgItem(kPreviewControl);
    return;
  }
  if (w->HasDlgItem(kPreviewControl)) {
    // Each different file restarts the delay, so moving quickly through the list paints only the
    // file the selection rests on. The flag takes the result of SetTimer, so a timer that failed
    // to start is not killed later.
    if (m_bTimerRunning) w->Loop()->KillTimer(w->Handle(), kPreviewTimer);
    m_bTimerRunning = false;
    if (differs) m_bTimerRunning = w->Loop()->SetTimer(w->Handle(), kPreviewTimer, kPreviewDelayMs);
  }
  // Stored last, since the comparison above needs the previous path. OnTimer checks the selection
  // against it, and DrawPreview paints from it.
  m_strPreviewPath = path;
}

void COpenFilePreviewDialog::OnTimer() {
  platform::FileDialogWindow* w = window_.get();
  if (!w) return;
  const std::string path = w->CurrentPath();
  // A window timer repeats until it is killed, so this makes it fire once. The redraw follows only
  // if the selection is still the path that was stored when the delay began.
  w->Loop()->KillTimer(w->Handle(), kPreviewTimer);
  if (path == m_strPreviewPath) w->RedrawDlgItem(kPreviewControl);
  m_bTimerRunning = false;
}

void COpenFilePreviewDialog::OnPreviewSwitch(bool on) {
  m_bPreview = on;
  // Written at the click, so the next dialog starts with this setting even if this one is
  // cancelled.
  if (CHALVApp* app = HalvApp()) app->m_fileCommandState.previewInDialogs = on;
  // With no stored path the current file counts as different, so OnSelectionChange below starts a
  // new delay for it. When switching off, DrawPreview is left with nothing to paint.
  m_strPreviewPath.clear();
  platform::FileDialogWindow* w = window_.get();
  if (!w) return;
  if (on) {
    OnSelectionChange();
  } else {
    if (m_bTimerRunning) w->Loop()->KillTimer(w->Handle(), kPreviewTimer);
    m_bTimerRunning = false;
    w->RedrawDlgItem(kPreviewControl);
  }
}

// Works with or without a window: the members change in either case, and only the other box's
// check mark needs one.
void COpenFilePreviewDialog::OnOptionBox(int id, bool checked) {
  platform::Dialog* w = window_.get();
  // The other of reference-only and explode goes off, when it can be changed.
  const auto clearOther = [w](int other) {
    if (w && w->IsDlgItemEnabled(other)) w->CheckDlgButton(other, false);
  };
  CHALVApp* app = HalvApp();
  switch (id) {
    case kReferenceOnlyBox:
      m_bReferenceOnly = checked;
      // Outside the drawings mode, reference-only leaves the explode setting alone.
      if (checked && m_nMode == kModeDrawings) {
        clearOther(kExplodeBox);
        m_bExplode = false;
      }
      break;
    case kExplodeBox:
      m_bExplode = checked;
      if (checked) {
        clearOther(kReferenceOnlyBox);
        m_bReferenceOnly = false;
      }
      break;
    case kOriginalScaleBox:
      m_bOriginalScale = checked;
      // This setting and the next go to the application at once and outlast a cancel.
      // Reference-only and explode change only this dialog's members here.
      if (app) app->m_fileCommandState.originalScale = checked;
      break;
    case kSelectWhenCreatedBox:
      m_bSelectWhenCreated = checked;
      if (app) app->m_nSelectWhenCreated = checked ? 1 : 0;
      break;
    default: break;
  }
}

void COpenFilePreviewDialog::OnTypeChange() {
  platform::Dialog* w = window_.get();
  // Remembered as soon as the type changes, so it is kept even when the dialog is cancelled.
  if (w) RememberFileType(w->GetCurSel(platform::kFileTypeComboId));
}

void COpenFilePreviewDialog::RememberFileType(int index) {
  CMainFrame* frame = AppMainFrame();
  // An index that fits no filter, including a negative one for no selection, leaves the memory
  // unchanged.
  if (!frame || index < 0 || static_cast<std::size_t>(index) >= request.filters.size()) return;
  const int slot = frame->m_fileDialogs.openDialogKind;
  if (slot < 0 || slot >= CMainFrame::kFileTypeMemoryCount) return;
  CMainFrame::FileTypeMemory& memory = frame->m_fileDialogs.fileTypes[static_cast<std::size_t>(slot)];
  memory.kind = slot;
  memory.filterIndex = index;
  // Run takes a nonempty extension as the sign that the slot holds a filter index to restore.
  memory.extension = FirstExtension(request.filters[static_cast<std::size_t>(index)].pattern);
}

void COpenFilePreviewDialog::DrawPreview(platform::DrawItem& item) {
  // These cases paint nothing: no device context, preview switched off, or no file selected.
  if (!item.dc || !m_bPreview || m_strPreviewPath.empty()) return;
  if (m_nMode != kModeDrawings) {
    DrawImagePreview(item);
    return;
  }
  // The file is checked again because it may have gone since it was selected.
  if (CheckFileExists(m_strPreviewPath, false)) DrawDrawingPreview(*item.dc, item.rect, m_strPreviewPath);
}

// The result says whether the file was taken as a metafile, not whether anything was drawn. It is
// false only when LoadPlaceableWmfFile refuses the file, and only then does DrawImagePreview try
// it as a raster image.
bool DrawMetafilePreview(platform::DeviceContext& dc, const platform::Rect& area, const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (!platform::LoadPlaceableWmfFile(path, &bytes)) return false;
  const std::optional<platform::PlaceableWmf> wmf = platform::ReadPlaceableWmf(bytes.data(), bytes.size());
  if (!wmf) return true;
  // The inset comes off every side after fitting: 100 by 50 becomes 80 by 30. A fitted side of 20
  // or less leaves nothing, which the next test catches.
  const platform::Rect fitted = FitPreviewPicture(wmf->PixelWidth(), wmf->PixelHeight(), area).Deflated(kMetafileInset);
  if (fitted.Width() <= 0 || fitted.Height() <= 0) return true;
  platform::PlayPlaceableWmf(dc, *wmf, {fitted.left, fitted.top, fitted.right, fitted.bottom});
  DrawSunkenEdge(dc, fitted);
  return true;
}

// Tries the file as a metafile first and as a raster image second; one that is neither leaves the
// control unpainted. Raster pictures fill the fitted rectangle without the inset.
void COpenFilePreviewDialog::DrawImagePreview(platform::DrawItem& item) {
  if (DrawMetafilePreview(*item.dc, item.rect, m_strPreviewPath)) return;
  platform::RasterImage image;
  if (!platform::ImageLoadFile(image, m_strPreviewPath)) return;
  const platform::Rect fitted = FitPreviewPicture(image.Width(), image.Height(), item.rect);
  DrawImageInto(*item.dc, image.Image(), fitted);
  DrawSunkenEdge(*item.dc, fitted);
}
