#pragma once
// Bearing Options (template 8162): the modeless box that the Bearing
// command's option box opens with its Options button. It sets the bearing
// text's font, style, size and alignment and the formats and precisions of
// the bearing's angle and distance. The option box reads it whenever it
// reads itself; closing it (Esc, the close box) stores the text values and
// tells the option box with command 10505, which then deletes it.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialogs/dialog.h"

class CHALVDoc;

// The four distance samples of the format list, with the dashes the two
// settings ask for.
std::vector<std::string> BearingDistanceSamples(bool dashBeforeFraction, bool dashAfterFeet);

class CBearingOptionsDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8162;
  static constexpr std::uint16_t kClosedCommand = 10505;
  static constexpr int kFontList = 3202;
  static constexpr int kStyleList = 3204;
  static constexpr int kAlignList = 3203;
  static constexpr int kSizeField = 3015;
  static constexpr int kVectorFormCheck = 3622;
  static constexpr int kAngleFormatList = 4103;
  static constexpr int kAnglePrecisionList = 4104;
  static constexpr int kDistanceFormatList = 4105;
  static constexpr int kDistancePrecisionList = 4106;
  // Precision list item k stands for the precision k - offset.
  static constexpr int kAnglePrecisionOffset = 1;
  static constexpr int kDistancePrecisionOffset = 7;
  static constexpr int kAnglePrecisionItems = 9;
  static constexpr int kDistancePrecisionItems = 15;

  // From the settings; document: the drawing whose unit the size is in
  // (null: the current one).
  CBearingOptionsDialog(platform::MessageLoop& loop, CHALVDoc* document, const platform::FrameWindow* owner = nullptr);

  std::string faceName;
  std::int32_t styleIndex = 0;  // 0 Regular, 1 Bold, 2 Italic, 3 Bold Italic
  std::int32_t alignIndex = 0;  // 0 Left, 1 Center, 2 Right
  double size = 0.0;            // drawing units
  bool vectorForm = false;
  std::int32_t angleFormat = 0;
  std::int32_t anglePrecisionItem = 0;
  std::int32_t distanceFormat = 0;
  std::int32_t distancePrecisionItem = 0;
  bool sizeModified = false;
  CHALVDoc* document = nullptr;

  // Where 10505 goes when the box closes (the option box's window).
  void SetParent(platform::MessageTarget* parent) { parent_ = parent; }
  // The controls into the members (true) or the members into the controls;
  // false when the size was refused.
  bool UpdateData(bool saveAndValidate);
  // The text values into the settings: font style and face, size,
  // alignment and vector form.
  void StoreTextSettings();
  // Esc and the close box: the text values are kept, the window goes and
  // the parent is told.
  void Close();

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  std::vector<std::string> fontNames_;
  platform::MessageTarget* parent_ = nullptr;
  bool closing_ = false;
};
