#pragma once
// The Toolbox page's window (template 8002): the page's logic
// (frame/bars/toolboxpage.h) shown in its controls, with its dialogs:
// Assign Button, New Custom Toolbox, the custom toolbox file, the folder
// chooser, Coordinate, and the deletion of a whole toolbox.
#include <optional>
#include <string>

#include "frame/bars/toolboxpage.h"
#include "platform/dialogs/propertysheet.h"

class CMainFrame;
class COptionsSheet;

class CToolboxPageWindow : public platform::PropertyPage {
 public:
  static constexpr int kTemplateId = 8002;
  static constexpr int kCategories = 2958;
  static constexpr int kAvailable = 2959;
  static constexpr int kPreview = 2963;
  static constexpr int kAdd = 2955;
  static constexpr int kDelete = 2956;
  static constexpr int kToolboxes = 2961;
  static constexpr int kContent = 2954;
  static constexpr int kDirectory = 2962;
  static constexpr int kFolderText = 2964;
  static constexpr int kNewToolbox = 3738;
  static constexpr int kDeleteToolbox = 3739;
  static constexpr int kLoadToolbox = 3741;
  static constexpr int kCustomizeCoordinateBar = 3557;
  static constexpr unsigned kMsgNoToolboxSelected = 64166;
  static constexpr unsigned kMsgDeleteToolbox = 64320;
  static constexpr unsigned kCategoryTexts[kToolboxCategoryCount] = {64151, 64152, 300, 64154, 64319, 64155, 64156};

  CToolboxPageWindow(platform::MessageLoop& loop, CMainFrame& frame, COptionsSheet* sheet = nullptr);

  CToolboxPage& Logic() { return logic_; }
  // Where the Assign Button dialog leaves an external bitmap's path.
  std::string m_strExternalBitmap;

  // "D&elete Toolbox": the chosen toolbox, after a question.
  void OnDeleteToolbox();
  // The lists filled anew from the frame's toolboxes (the View page made or
  // deleted one), the chosen category kept.
  void Refill();

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;
  void OnOK() override;

 protected:
  void OnInitDialog() override;

 private:
  void ShowLists();
  void ShowContent();
  void ShowToolboxes();
  void FillList(int id, const std::vector<std::string>& items);
  int FirstSelected(int id) const;
  void OnCategory();
  void OnDirectory();
  void PlacePreview();
  // The preview button: the chosen tool's image on the button face, framed.
  void DrawToolPreview(const platform::DrawItem& item);
  std::optional<CToolboxPage::ImageChoice> AskImage();
  CMainFrame& frame_;
  COptionsSheet* sheet_;
  CToolboxPage logic_;
};
