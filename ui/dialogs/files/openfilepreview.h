#pragma once
// The open dialog with a preview of the selected file: the file dialog in
// the child template "OPENFILEPREVIEW" (drawings, with the symbol option
// boxes) or "LOADIMAGEDLG" (images). The preview of a drawing is its stored
// "PREVIEW" picture; an image is read and fitted into the preview area, a
// placeable metafile played into it. A
// preview is drawn only once the selection has rested for 300 ms (timer
// 20). Without a window system the presenter answers alone.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs/dialog.h"
#include "platform/dialogs/filedialog.h"

// Where a w x h picture goes in the area (the fitting rule of image
// previews): wider in proportion, it takes the area's width and is centred
// vertically; else it takes the area's height at the area's left edge.
platform::Rect FitPreviewPicture(int pictureWidth, int pictureHeight, const platform::Rect& area);

// Draws a drawing file's stored preview at its own size centred in the
// area, framed; false (nothing drawn) when the file has none.
bool DrawDrawingPreview(platform::DeviceContext& dc, const platform::Rect& area, const std::string& path);

// Draws a placeable metafile's preview: fitted into the area, 10 pixels
// inside the fitted rectangle, with a sunken edge. False when the file is
// no placeable metafile (a damaged one draws nothing and gives true).
bool DrawMetafilePreview(platform::DeviceContext& dc, const platform::Rect& area, const std::string& path);

class COpenFilePreviewDialog {
 public:
  static constexpr int kPreviewControl = 3877;
  static constexpr int kPreviewSwitch = 1103;
  static constexpr int kReferenceOnlyBox = 3516;
  static constexpr int kExplodeBox = 3559;
  static constexpr int kOriginalScaleBox = 4374;
  static constexpr int kSelectWhenCreatedBox = 4375;
  static constexpr unsigned kPreviewTimer = 20;
  static constexpr unsigned kPreviewDelayMs = 300;
  // File-dialog modes of the main frame.
  static constexpr int kModeImages = 0;
  static constexpr int kModeDrawings = 1;
  static constexpr int kModeTextures = 2;

  // Takes the application's settings and the main frame's file-dialog mode.
  COpenFilePreviewDialog();
  ~COpenFilePreviewDialog();

  // Shows the dialog modally; true when a file was chosen (fileName,
  // fileNames and filterIndex hold it). The request's template name is
  // filled by the mode when the caller gave none.
  bool Run(const platform::FrameWindow* owner, const platform::FileDialogPresenter& presenter);

  platform::FileDialogRequest request;
  std::string fileName;
  std::vector<std::string> fileNames;
  int filterIndex = 0;

  // The choices, read back by the callers.
  bool m_bSymbol = false;
  bool m_bReferenceOnly = false;
  bool m_bExplode = false;
  bool m_bOriginalScale = true;
  bool m_bSelectWhenCreated = true;
  // The file whose preview is shown, the timer state and the preview switch.
  std::string m_strPreviewPath;
  bool m_bTimerRunning = false;
  bool m_bPreview = false;
  int m_nMode = kModeDrawings;

  // The shown window while Run runs (tests drive it); null otherwise.
  platform::FileDialogWindow* Window() const;

 private:
  class DialogWindow;
  friend class DialogWindow;
  std::unique_ptr<DialogWindow> window_;

  void OnInitDialog();
  void OnSelectionChange();
  void OnTimer();
  void OnPreviewSwitch(bool on);
  void OnOptionBox(int id, bool checked);
  void OnTypeChange();
  void DrawPreview(platform::DrawItem& item);
  void DrawImagePreview(platform::DrawItem& item);
  void RememberFileType(int index);
};
