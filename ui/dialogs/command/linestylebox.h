#pragma once
// The Line Style Box (command 10467 shows and removes it): a small
// modeless tool window that sets the current line style of new entities
// (line type, line-type scale and line width in drawing units, the fill of
// wide lines), applies it to the selection (10464) or to every line-like
// entity of the drawing, takes it from a picked entity (10465) and saves it
// as the default. It is no command option box: every value it takes is
// stored into the settings and the active drawing at once.

#include <cstdint>
#include <functional>

#include "platform/dialogs/dialog.h"

class CHALVDoc;

class CLineStyleBoxDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8004;
  static constexpr int kLineTypeList = 3218;
  static constexpr int kScaleField = 3219;
  static constexpr int kWidthField = 3220;
  static constexpr int kFillCheck = 3221;
  static constexpr int kApplySelectionButton = 4350;
  static constexpr int kApplyWholeButton = 4351;
  static constexpr int kTakeButton = 3223;
  static constexpr int kSaveDefaultButton = 3721;
  static constexpr int kLineTypes = 13;
  static constexpr int kItemHeight = 17;

  static constexpr std::uint16_t kCmdShowHide = 10467;
  static constexpr std::uint16_t kCmdToggleFill = 10466;
  static constexpr std::uint16_t kCmdApplyToSelection = 10464;
  static constexpr std::uint16_t kCmdTakeFromEntity = 10465;

  // closed runs once the window has gone (the owner then deletes the box);
  // the box's commands go to the frame window's target.
  CLineStyleBoxDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner,
                      platform::WindowHandle commandTarget, std::function<void()> closed);

  // The values shown: line type 0 to 12, scale and width in drawing units.
  std::int32_t lineType = 0;
  double scale = 0.0;
  double width = 0.0;
  // Set by typing; a field is read only after it changed.
  bool scaleModified = false;
  bool widthModified = false;

  // saveAndValidate: the controls into the members and on into the
  // settings and the active drawing (false when a field was refused);
  // otherwise the members into the controls.
  bool UpdateData(bool saveAndValidate);
  // The settings into the members and the controls (after 10465 took a
  // style from an entity).
  void ShowCurrentStyle();
  // The style to every line-like entity of the active drawing, as one undo
  // step; the views show the change.
  void ApplyToWhole();
  // UpdateData, then the style written to the main settings file as the
  // default ("Line Style": Type, Scale, Bold, Fill).
  void SaveAsDefault();
  // Closes the window (as its close box does).
  void Close();

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  void OnEnter();
  void Post(std::uint16_t command);
  platform::WindowHandle commandTarget_;
  std::function<void()> closed_;
  bool closing_ = false;
};

// A line type's sample in an owner-drawn entry: the entity drawer's
// pattern of line type 0 to 12 across white, inverted while selected;
// nothing for another line type.
void DrawLineTypeSample(const platform::DrawItem& item, int lineType);

// The open box is shown the settings again (10465 took a style); nothing
// when no box is open.
void ShowTakenLineStyle();
