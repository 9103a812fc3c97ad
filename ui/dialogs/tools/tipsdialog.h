#pragma once
// Tip of the Day (template 8085): one tip of the tips file at a time in a
// white panel under "Did you know...", beside a light bulb; Next Tip steps
// on, "Show tips at startup" is the start-up setting. The number of the tip
// shown next is the setting StartTipsAt, so every showing goes on where the
// last one stopped.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialogs/dialog.h"

class CHALVApp;

class CTipOfTheDayDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8085;
  static constexpr int kTipField = 4352;
  static constexpr int kShowAtStartCheck = 4353;
  static constexpr int kNextButton = 4361;
  static constexpr int kBulbBitmap = 5419;

  // The tips to show (ParseTips); the settings are the application's.
  CTipOfTheDayDialog(platform::MessageLoop& loop, std::vector<std::string> tips,
                     const platform::FrameWindow* owner = nullptr);

  // The tip shown now.
  const std::string& Tip() const { return tip_; }
  // The panel: the client area above the buttons, less the margin.
  platform::Rect PanelRect() const;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  bool Select();
  void Paint(platform::DrawItem& item);
  std::vector<std::string> tips_;
  std::string tip_;
};

// The tips file's path: the program's folder and its name.
std::string TipsFilePath(const CHALVApp& app);
// Reads and parses the tips file; false, after telling the user, when it
// cannot be read or holds no tip.
bool LoadTips(CHALVApp& app, std::vector<std::string>& tips);
// Shows the dialog modally over the main frame while the current drawing
// runs command 10720, then counts the showing (StartTipsAt grows by one,
// whether or not the file could be shown).
void ShowTipOfTheDay(CHALVApp& app);
