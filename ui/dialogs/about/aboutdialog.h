#pragma once
// The About box (template 8183) with its picture, and the System
// Information sheet that its "System Info" button shows: the "System" page
// of facts of this system and the "System DLL's" page of the shared
// libraries the program has loaded. Nothing named by outside data is run.
#include <string>
#include <vector>

#include "platform/dialogs/dialog.h"
#include "platform/dialogs/propertysheet.h"
#include "platform/system/systeminfo.h"

// The lines of the "System" page for the facts (tab characters between
// label and value).
std::vector<std::string> SystemInfoLines(const platform::SystemFacts& facts);

class CAboutDialog : public platform::Dialog {
 public:
  static constexpr int kTemplateId = 8183;
  static constexpr int kSystemInfoButton = 2918;
  static constexpr int kPictureBitmap = 5005;
  static constexpr int kTextFrame = 4288;
  static constexpr int kButtonFrame = 4290;

  CAboutDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner = nullptr);

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

  // Shows the System Information sheet modally.
  void ShowSystemInfo();
  // The picture area of the painting (client coordinates).
  platform::Rect PictureArea() const;

 protected:
  void OnInitDialog() override;

 private:
  void Paint(platform::DrawItem& item);
};

class CSystemInfoPage : public platform::PropertyPage {
 public:
  static constexpr int kTemplateId = 8186;
  static constexpr int kList = 4346;
  CSystemInfoPage(platform::MessageLoop& loop);

 protected:
  void OnInitDialog() override;
};

class CSystemDllPage : public platform::PropertyPage {
 public:
  static constexpr int kTemplateId = 8187;
  static constexpr int kList = 4348;
  CSystemDllPage(platform::MessageLoop& loop);

 protected:
  void OnInitDialog() override;
};
