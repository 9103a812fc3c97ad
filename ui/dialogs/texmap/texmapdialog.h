#pragma once
// The Texture Mapping dialog (command 10660, template 8084): a modeless
// window the main frame keeps one of. It shows the texture of the selected
// planes and grid surfaces (a preview of its picture turned and mirrored
// as it maps), edits the settings of their TextureDescriptor, picks a
// texture axis (command 10663) or four boundary corners (10664) in the
// drawing, and writes the texture into the selection (Apply shades the
// selection at once; OK closes). The settings and the writes are
// texmapsettings.h's; this is the window around them.
//
// Map of the members (ui/dialogs/texmap/):
//   texmapdialog.cpp   the controls: refresh from the selection, data
//                      exchange, the preview, the buttons and lists, the
//                      picks' results
//   texmappick.cpp     the pick prompt box of commands 10663 and 10664

#include <cstdint>
#include <functional>
#include <string>

#include "core/records.h"
#include "platform/dialogs/dialog.h"
#include "platform/draw/rasterimage.h"
#include "ui/dialogs/texmap/texmapsettings.h"

class CHALVDoc;
class CHALVView;
class CMainFrame;

class CTexMapDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8084;
  // Controls.
  static constexpr int kLoadTexture = 4125, kClearTexture = 2922, kRotate90 = 4126;
  static constexpr int kMirrorHorizontally = 4127, kMirrorVertically = 4128;
  static constexpr int kPreview = 4139, kFileName = 4140, kBitmapInfo = 4134, kQuarterTurn = 4330;
  static constexpr int kApply = 4328, kOk = 4294, kCancel = 2, kHelp = 4360;
  static constexpr int kTile = 3683, kSeamless = 3682, kSetBoundary = 4329, kSetPoints = 4242;
  static constexpr int kRotateLabel = 4246, kAngle = 4143, kAngleSpinner = 4146;
  static constexpr int kMapping = 4240, kOption = 4239;
  static constexpr int kAcrossLabel = 4338, kAcross = 4130, kAcrossSpinner = 4131;
  static constexpr int kDownLabel = 4339, kDown = 4132, kDownSpinner = 4133;
  static constexpr int kCustomise = 4342, kImageScale = 4340, kAspectRatio = 4341;
  // What the preview shows instead of a picture.
  enum PreviewStatus : std::uint8_t {
    kShowImage = 0,
    kNoTexture = 1,
    kMultipleTextures = 2,
    kNoEntity = 3,
    kNoProperEntity = 4,
    kTextureMissing = 5,
  };
  // The picks.
  static constexpr std::uint16_t kCmdPickDirection = 10663;
  static constexpr std::uint16_t kCmdPickCorners = 10664;
  static constexpr std::uint16_t kCmdHelpTopic = 10721;
  enum PickMode : std::uint8_t { kPickNone = 0, kPickDirection = 1, kPickCorners = 2 };

  // closed runs once the window has gone (OK, Cancel, the caption's close):
  // the owner then deletes the dialog.
  CTexMapDialog(platform::MessageLoop& loop, CMainFrame& frame, const platform::FrameWindow* owner,
                std::function<void()> closed);
  ~CTexMapDialog() override;

  // Reads the active drawing's selection into the dialog (its controls,
  // the preview); 1.
  int RefreshFromSelection();
  // The picks' results (the view hands them over when the points of 10663
  // or 10664 are all entered): a new texture axis, or four corners on the
  // plane. Either way the buttons are usable again.
  void SetDirectionFromPoints(const PointRecord& p, const PointRecord& q);
  void PickCornerPoints(CHALVView& view, const PointRecord* points, int count);
  // The pick box of 10663/10664 went (the pick ended or was cancelled).
  void PickEnded();

  // The buttons, as their clicks run them.
  // Builds the descriptor and, when it or the picture changed, writes both
  // into the selection (one undo step); true when something was written.
  bool ApplyToSelection();
  void OnApply();
  void ApplyAndClose();
  void OnCancel();
  void OnClearTexture();
  // Asks for a picture; true when one was chosen and loaded.
  bool OnLoadTexture();
  // Takes the picture as the chosen one (what Load Texture does with the
  // path its dialog gives); false when it cannot be loaded.
  bool UseTexture(const std::string& path);
  void OnRotate90();
  void OnMirror(bool horizontally);
  void OnTile();
  void OnSeamless();
  void OnCustomizeStretching();
  void OnImageScaleKillFocus();
  void OnAspectRatioKillFocus();
  void OnMappingChange();
  void OnMappingOption();
  void OnSetBoundary();
  void OnSetPoints();
  // Enter: between the two fields of a pair it moves the focus, else nothing.
  void OnOK();

  // ---- State (tests read it) ------------------------------------------------------
  const texmap::TexMapSettings& Settings() const { return s_; }
  const TextureDescriptor& Descriptor() const { return descriptor_; }
  const std::string& FileName() const { return fileName_; }
  std::uint8_t PreviewStatusValue() const { return previewStatus_; }
  std::uint8_t PickModeValue() const { return pickMode_; }
  bool SettingsChanged() const { return settingsChanged_; }
  std::int32_t PlaneEntity() const { return planeEntity_; }
  bool PlaneOnlySelection() const { return planeOnly_; }
  // The picture as the preview shows it (turned and mirrored).
  const platform::Image& PreviewImage() const { return preview_; }
  // Paints the preview into the item (WM_DRAWITEM of control 4139).
  void DrawPreview(platform::DrawItem& item);

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  CHALVDoc* Document() const;
  // The data exchange: controls into the settings (with their ranges), and
  // the settings into the controls.
  void ReadControls();
  void PushControls();
  // The picture of the file name; false when it cannot be loaded.
  bool LoadPreview();
  void ReleasePreview();
  // The preview again from the picture and the turns and mirrors.
  void ArrangePreviewImage();
  void ShowImageInfo();
  void RedrawPreview();
  void FillOptionList(int mapping, int selected);
  void FillMappingList();
  // The angle field's spinner: its range is 0..360 in this step.
  void SetAngleStep(int step);
  void SetLabels(bool customise);
  // The five buttons a pick disables (OK, Apply, Cancel, Clear Texture,
  // Set), enabled or not.
  void EnablePickButtons(bool enable);
  void StepSpinner(int spinner, bool up);
  void KeepPlace();
  void Close();

  CMainFrame& frame_;
  std::function<void()> closed_;
  texmap::TexMapSettings s_;
  TextureDescriptor descriptor_{};
  bool settingsChanged_ = false;
  std::string fileName_;
  std::uint8_t previewStatus_ = kNoEntity;
  platform::RasterImage picture_;
  platform::Image preview_;
  std::int32_t planeEntity_ = -1;
  bool planeOnly_ = false;
  std::uint8_t pickMode_ = kPickNone;
  int angleStep_ = 12;
  bool toolTipsActive_ = false;
  bool closing_ = false;
  bool refreshing_ = false;
};
