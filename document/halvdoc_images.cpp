// The raster image commands of the drawing: choosing an image file, placing
// it as a bitmap entity (Load Image File, 10209, and its completion), and
// saving the view or a part of it as an image file (Save Image File, 10208).

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "app/waitcursorscope.h"
#include "core/imageplacement.h"
#include "core/pointbuffer.h"
#include "document/completionbuilders.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/dialogs/filedialog.h"
#include "platform/draw/bitmap.h"
#include "platform/image/imagesave.h"
#include "platform/system/stringtable.h"
#include "ui/dialogs/files/openfilepreview.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace {

// Loading and saving share one dialog mode on the main frame, one image folder and path string 1.
// A load runs in two stages: OnLoadImageFile settles the name, reads the picture's size into
// m_imageFileInfo and leaves the command waiting for points. PlaceLoadedImage, registered as the
// completion, then takes the name back from the command text and the size from m_imageFileInfo, so
// the first stage must have succeeded. Saving needs no second stage: SaveImageFile settles a name,
// and CaptureViewToImageFile cuts the area out of the view's grabbed picture and writes it.
constexpr std::uint16_t kCmdLoadImage = 10209;
constexpr std::uint16_t kFinishCancel = 0x0004;
constexpr unsigned kTitleLoadImage = 37, kTitleSaveImage = 38, kTitleDefault = 61440;
constexpr unsigned kDefaultExtString = 541;   // "BMP"
constexpr unsigned kDotExtString = 511;       // ".BMP"
constexpr unsigned kMsgNotFound = 64009;      // "%s was not found!"
constexpr unsigned kMsgCannotWrite = 64012;   // "Error opening file %s. ..."
constexpr std::uint32_t kLoadFlags =
    platform::kOfnHideReadOnly | platform::kOfnEnableTemplate | platform::kOfnFileMustExist;
// Used both as the index into the frame's remembered file types and as openDialogKind while the
// load dialog is up.
constexpr int kImagesSlot = 4;
// Stored as the line type of a bitmap entity, to tell the two kinds of picture apart.
constexpr std::uint8_t kPictureHeld = 1, kPictureReferenced = 2;
constexpr int kSaveQualityFactor = 2;

// The patterns of the load dialog's types, in the order of its full filter.
constexpr const char* kLoadPatterns[] = {"*.bmp;*.dib;*.jpg;*.tga;*.tif;*.pcx;*.pct;*.psd;*.pcd;*.wmf",
                                         "*.bmp;*.dib", "*.jpg", "*.tga", "*.tif", "*.pcx", "*.pct", "*.psd",
                                         "*.pcd", "*.wmf", "*.*"};

std::string Text(std::initializer_list<unsigned> ids) {
  std::string text;
  for (unsigned id : ids) text += platform::ResString(id, "");
  return text;
}

// The name is put in by plain replacement of the first "%s", not by a formatting call, so percent
// signs inside a file name come out as they are.
void ShowWithName(unsigned id, std::string_view fallback, const std::string& name) {
  CHALVApp* app = HalvApp();
  if (!app) return;
  std::string text = platform::ResString(id, fallback);
  if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
  const ModalScope modal(app->m_pMainWnd);
  app->ShowMessageBox(text);
}

// A name without an extension (no '.' after its last separator, or one
// followed by more than three characters) gets ".BMP".
void AddImageExtension(std::string& name) {
  // The last separator matters because a folder may contain a dot: in "a.b/pic" the dot comes
  // before the slash, so the name becomes "a.b/pic.BMP". For "photo.jpeg" the count is 10 - 5 - 1
  // = 4, so it also gets the ending. "plan." counts 0 and stays as it is.
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t dot = name.find_last_of('.');
  const bool has =
      dot != std::string::npos && (slash == std::string::npos || dot > slash) && name.size() - dot - 1 <= 3;
  if (!has) name += platform::ResString(kDotExtString, ".BMP");
}

std::string FolderOf(const std::string& path) {
  std::string folder;
  CHALVApp::GetPathDirectory(path, folder);
  return folder;
}

const platform::FrameWindow* Owner(const CMainFrame* frame) { return frame ? frame->Window() : nullptr; }

core::ViewXY ToView(const CHALVView& view, const PointRecord& p) {
  PointRecord v{};
  view.WorldToViewRaw(p, v);
  return {v.x, v.y};
}

// The completion of Load Image File: one or two placing points, the second
// moved to keep the picture's proportions when the option asks for it.
int PlaceLoadedImage(CHALVDoc& doc, std::uint16_t, PointRecord* points, std::int32_t count) {
  // Works in view coordinates, since the picture's proportions are judged as seen in the view. The
  // corrected second point is written back into the caller's array.
  CHALVView* view = doc.ActiveDrawingView();
  if (!view || count < 1) return 0;
  int n = std::min<std::int32_t>(count, 2);
  if (n == 2) {
    const core::ViewXY a = ToView(*view, points[0]), b = ToView(*view, points[1]);
    // The count can change here, which is why n is tested again before the ratio is applied.
    n = core::ImagePointCount(a, b, n);
    const CHALVApp* app = HalvApp();
    if (n == 2 && app && app->m_cmdOptions.keepImageScaleRatio) {
      const core::ViewXY kept = core::KeepImageRatio(a, b, doc.m_imageFileInfo.width, doc.m_imageFileInfo.height);
      PointRecord v{};
      // Only x and y are corrected; the second point's own view depth is fetched again so that the
      // way back to world coordinates starts from the same z.
      view->WorldToViewRaw(points[1], v);
      const double in[3] = {kept.x, kept.y, v.z};
      double out[3];
      view->ViewToWorld(in, out);
      points[1].x = out[0], points[1].y = out[1], points[1].z = out[2];
    }
  }
  std::string name;
  doc.GetCommandText(name);
  return doc.PlaceBitmapAtPoints(name, points, n) ? 1 : 0;
}

}  // namespace

// PlaceLoadedImage is local to these helpers, so this call is what makes it reachable as the
// completion of 10209.
void RegisterImageCompletion() { SetCompletionBuilder(kCmdLoadImage, PlaceLoadedImage); }

// On cancel, name, the image folder and path string 1 stay as they were; all three are set only
// after a confirmed choice. Without a main frame the full image filter is used.
bool CHALVDoc::ChooseImageFile(std::string& name, unsigned titleId, std::uint32_t flags) {
  CHALVApp* app = HalvApp();
  if (!app) return false;
  CMainFrame* frame = app->m_pMainWnd;
  const bool images = !frame || frame->m_fileDialogs.mode == COpenFilePreviewDialog::kModeImages;
  COpenFilePreviewDialog dialog;
  platform::FileDialogRequest& request = dialog.request;
  request.title = platform::ResString(titleId == kTitleDefault ? kTitleLoadImage : titleId, "Load Image File");
  // The request's own hide-read-only bit is cleared first, so that the caller's flags alone decide
  // it.
  request.flags = (request.flags & ~static_cast<std::uint32_t>(platform::kOfnHideReadOnly)) | flags;
  request.templateName = "LOADIMAGEDLG";
  request.defaultExtension = platform::ResString(kDefaultExtString, "BMP");
  if (images) {
    request.filters = platform::ParseFilterText(
        Text({60100, 60101, 60102, 60103, 60105, 60106, 60114, 60119, 60120, 60116, 60121, 60122}));
  } else {
    request.filters = {{platform::ResString(36, "Windows Bitmap (*.bmp)"), platform::ResString(35, "*.bmp")},
                       {platform::ResString(61442, "All Files (*.*)"), "*.*"}};
  }
  request.initialFilter = 0;
  if (frame) {
    const CMainFrame::FileTypeMemory& memory = frame->m_fileDialogs.fileTypes[kImagesSlot];
    // An empty extension means no type is remembered, and the first filter and the default
    // extension stand.
    if (!memory.extension.empty()) {
      request.initialFilter = memory.filterIndex;
      request.defaultExtension = memory.extension;
    }
    frame->m_fileDialogs.openDialogKind = kImagesSlot;
  }
  // Keeps the index inside the eleven load patterns, 0 to 10. A remembered index of 2 starts the
  // name box with "*.jpg"; outside image mode anything but 0 gives "*.*".
  const int start = std::clamp(request.initialFilter, 0, 10);
  request.initialName = images ? kLoadPatterns[start] : (start == 0 ? "*.bmp" : "*.*");
  request.startFolder = app->m_strPathDir[kBmpDir];
  dialog.m_bReferenceOnly = app->m_fileCommandState.imageReferenceOnly;
  bool confirmed = false;
  {
    const ModalScope modal(frame);
    confirmed = dialog.Run(Owner(frame), app->m_fileDialogPresenter);
  }
  // Reset before the cancel test, so the slot is not left marked as open on either way out.
  if (frame) frame->m_fileDialogs.openDialogKind = -1;
  if (!confirmed || dialog.fileName.empty()) return false;
  // PlaceBitmapAtPoints reads this choice later, when the points have arrived, and it also presets
  // the next dialog.
  if (images) app->m_fileCommandState.imageReferenceOnly = dialog.m_bReferenceOnly;
  app->m_strPathDir[kBmpDir] = FolderOf(dialog.fileName);
  SetPathString(1, dialog.fileName);
  name = dialog.fileName;
  return true;
}

// A name passed in skips the dialog. The size record is emptied before reading, so a file that
// can't be read does not leave the previous picture's size behind.
bool CHALVDoc::PrepareImageFile(std::string& name) {
  if (name.empty() && !ChooseImageFile(name, kTitleDefault, kLoadFlags)) return false;
  m_imageFileInfo = platform::ImageFileInfo{};
  return platform::ImageGetFileInfo(name, &m_imageFileInfo);
}

void CHALVDoc::OnLoadImageFile() {
  CHALVApp* app = HalvApp();
  if (!app) return;
  const CMainFrame* frame = app->m_pMainWnd;
  // With input origin 2 the command is not started here at all; otherwise a zero from StartCommand
  // ends the handler before anything is touched.
  if (!(frame && frame->m_routing.inputOrigin == 2) && app->StartCommand(this, kCmdLoadImage, kStartEndRunning) == 0)
    return;
  CMainFrame* mainFrame = app->m_pMainWnd;
  const std::int32_t mode = mainFrame ? mainFrame->m_fileDialogs.mode : 1;
  // ChooseImageFile picks its filters by this mode. The former value is put back below, ahead of
  // the failure return.
  if (mainFrame) mainFrame->m_fileDialogs.mode = COpenFilePreviewDialog::kModeImages;
  std::string name;
  bool prepared = false;
  if (GetCommandText(name) && !name.empty()) {
    AddImageExtension(name);
    std::error_code error;
    // The error_code form does not throw; a path that can't be examined counts as not found, and
    // so does a folder.
    if (!std::filesystem::is_regular_file(name, error)) {
      ShowWithName(kMsgNotFound, "%s was not found!", name);
    } else {
      prepared = PrepareImageFile(name);
    }
  } else {
    prepared = PrepareImageFile(name);
    // The completion knows the file only through the command text, so a name chosen in the dialog
    // must be stored there.
    if (prepared) SetCommandText(name);
  }
  if (mainFrame) mainFrame->m_fileDialogs.mode = mode;
  CHALVZoom(this).UpdateAllViewsNow();
  if (!prepared) {
    // Without a usable file there is nothing to place, so the running command is ended through its
    // cancel flag instead of waiting for points.
    ExecuteCommand(m_wRunningCommand, kFinishCancel, 0, nullptr);
    return;
  }
  SetPathString(1, name);
  RefreshCommandFeedback(kCmdLoadImage);
}

bool CHALVDoc::PlaceBitmapAtPoints(const std::string& fileName, PointRecord* points, std::int32_t count) {
  CHALVApp* app = HalvApp();
  CHALVView* view = ActiveDrawingView();
  if (!view || count < 1) return false;
  const AnimatedWaitCursorScope wait(app);
  std::string name = fileName;
  // A name from the command text may still lack its ending here, since OnLoadImageFile extends
  // only its own copy. One that already has it passes unchanged.
  AddImageExtension(name);
  // The picture is acquired before the entity that refers to it by name; each failure from here on
  // gives it up again with RemovePicture.
  if (!AcquirePicture(name, name, 9)) {
    RemovePicture(name);
    return false;
  }
  // AddImageEntity writes four corners into the array it is given, while the caller may have
  // passed just one or two points, so it works on this larger copy.
  std::vector<PointRecord> buffer(PointWorkBuffer::kCapacity);
  std::copy(points, points + std::min<std::int32_t>(count, 2), buffer.begin());
  if (!AddImageEntity(*view, buffer.data(), std::min<std::int32_t>(count, 2), m_imageFileInfo.width,
                      m_imageFileInfo.height, name)) {
    RemovePicture(name);
    return false;
  }
  // Takes the entity just added to be the last one. Its line type is set before the redraw.
  const std::int32_t entity = GetEntityCount() - 1;
  const bool referenced = app && app->m_fileCommandState.imageReferenceOnly;
  SetEntityLineType(entity, referenced ? kPictureReferenced : kPictureHeld);
  view->RedrawEntityInViews(entity, 0);
  return true;
}

// The array must have room for four records, whatever count says: the placing points are read
// first and then overwritten by the corners. With a single point, second stays zero and count
// tells ImageCorners so. Zero means failure to the caller.
int CHALVDoc::AddImageEntity(CHALVView& view, PointRecord* points, std::int32_t count, int width, int height,
                             const std::string& name) {
  if (count < 1) return 0;
  PointRecord first{}, second{};
  view.WorldToViewRaw(points[0], first);
  if (count >= 2) view.WorldToViewRaw(points[1], second);
  const auto corners = core::ImageCorners({first.x, first.y}, {second.x, second.y}, count, width, height);
  for (int i = 0; i < 4; ++i) {
    // All four corners take the first point's view depth, so the picture lies parallel to the view
    // even if the second point was at another depth.
    const double in[3] = {corners[static_cast<std::size_t>(i)].x, corners[static_cast<std::size_t>(i)].y, first.z};
    double out[3];
    view.ViewToWorld(in, out);
    // The record is cleared before it is refilled, so the flag has to be carried across.
    const auto flag = points[i].flag;
    points[i] = PointRecord{};
    points[i].x = out[0], points[i].y = out[1], points[i].z = out[2];
    points[i].flag = flag;
  }
  return AddEntity(kEntBitmap, points, 4, name, 1);
}

bool CHALVDoc::ChooseSaveImageFile(std::string& name, std::uint32_t flags, int& code, std::string& extension) {
  CHALVApp* app = HalvApp();
  if (!app) return false;
  CMainFrame* frame = app->m_pMainWnd;
  platform::FileDialogRequest request;
  request.save = true;
  request.title = platform::ResString(kTitleSaveImage, "Save Image File");
  request.flags = platform::kOfnHideReadOnly | flags;
  std::string filter;
  // The filter text follows the order of kImageSaveTypes, and the chosen filter index is turned
  // back into a format below; the two must stay in step.
  for (const core::ImageSaveType& t : core::kImageSaveTypes) filter += platform::ResString(t.filterString, "");
  request.filters = platform::ParseFilterText(filter + platform::ResString(60122, "|"));
  request.startFolder = app->m_strPathDir[kBmpDir];
  request.defaultExtension = platform::ResString(kDefaultExtString, "BMP");
  request.initialName = name;
  platform::FileDialogResult result;
  {
    const ModalScope modal(frame);
    result = platform::RunFileDialog(request, Owner(frame), app->m_fileDialogPresenter);
  }
  // A cancelled dialog leaves code and extension at the caller's defaults.
  if (!result.confirmed || result.paths.empty()) return false;
  name = result.paths[0];
  app->m_strPathDir[kBmpDir] = FolderOf(name);
  SetPathString(1, name);
  const core::ImageSaveType type = core::ImageSaveTypeOfFilter(result.filterIndex);
  code = type.formatCode;
  extension = type.extension;
  return true;
}

bool CHALVDoc::CaptureViewToImageFile(CHALVView& view, std::string& name, const PointRecord* points,
                                      std::int32_t count, bool given) {
  // Fewer than two points means the whole client area.
  int left = 0, top = 0, width = view.clientWidth, height = view.clientHeight;
  if (count >= 2) {
    PointRecord a{}, b{};
    view.WorldToViewRaw(points[0], a);
    view.WorldToViewRaw(points[1], b);
    // The fraction is cut off: view x of 10.6 and 110.2 give a width of 99 and a left edge of 10,
    // whichever point came first.
    width = static_cast<int>(std::fabs(b.x - a.x));
    height = static_cast<int>(std::fabs(b.y - a.y));
    platform::IntPoint corner{static_cast<int>(std::min(a.x, b.x)), static_cast<int>(std::min(a.y, b.y))};
    platform::MemoryDC dc;
    // The corner is in the view's logical coordinates, while the copy below counts pixels of the
    // grabbed picture, so it is converted with the view's own mapping.
    view.OnPrepareDC(&dc);
    dc.LPtoDP(&corner, 1);
    left = corner.x;
    top = corner.y;
  }
  // An area with no width or height ends here, before the user is asked for a name.
  if (width <= 0 || height <= 0) return false;
  int code = platform::kImageBmp;
  std::string extension = "bmp";
  if (!given) {
    const CMainFrame* frame = AppMainFrame();
    if (frame && frame->m_fileDialogs.mode == COpenFilePreviewDialog::kModeImages) name.clear();
    const bool chosen =
        ChooseSaveImageFile(name, platform::kOfnHideReadOnly | platform::kOfnPathMustExist, code, extension);
    // The dialog leaves no trace in the picture.
    CHALVZoom(this).UpdateAllViewsNow();
    if (!chosen) return false;
  }
  // The view's own painted picture (its back buffer), never the screen.
  platform::Bitmap shown;
  // Pending painting is finished first so that the grab gets the current drawing. If the grab
  // fails, one full repaint is forced and it is tried once more.
  view.UpdateWindowNow();
  if (!view.GrabClientImage(shown)) {
    view.Invalidate(true);
    view.UpdateWindowNow();
    if (!view.GrabClientImage(shown)) return false;
  }
  const platform::Image part = shown.Image().Copy(left, top, width, height);
  if (part.IsNull()) return false;
  if (platform::ImageSaveFile(name, part, code, kSaveQualityFactor)) return true;
  ShowWithName(kMsgCannotWrite, "Error opening file %s.\nCheck the path and try it again.", name);
  return false;
}

int CHALVDoc::SaveImageFile(PointRecord* points, std::int32_t count) {
  CHALVApp* app = HalvApp();
  std::string name;
  // Settled before the macro branch below stores a name as command text; tested after it, that
  // stored name would pass for a given one and the dialog would be skipped.
  const bool given = GetCommandText(name) && !name.empty();
  if (!given) {
    name = GetPathString(1);
    if (name.empty()) name = GetTitle();
  }
  AddImageExtension(name);
  if (app && app->m_macro.recording && !app->m_macro.recordPaused) SetCommandText(name);
  CMainFrame* frame = app ? app->m_pMainWnd : nullptr;
  const std::int32_t mode = frame ? frame->m_fileDialogs.mode : 1;
  // Set for the capture, which looks at the mode before it opens the dialog, and restored whatever
  // the capture returns.
  if (frame) frame->m_fileDialogs.mode = COpenFilePreviewDialog::kModeImages;
  if (CHALVView* view = ActiveDrawingView()) CaptureViewToImageFile(*view, name, points, std::min(count, 2), given);
  if (frame) frame->m_fileDialogs.mode = mode;
  // The file is written beside its place and renamed: a failed save leaves
  // no file of its own and never removes one it did not make.
  return 1;
}
