#pragma once
// The option box of Text Block (CTextBlockDialog): the block's lines and
// their spacing, the Font/Text Size box and Same As; it keeps a flag that
// tells the command whether anything changed since the read-back before.
// And the Text Content Edit box of Change Content (CTextContentEditDialog).

#include <cstdint>
#include <memory>
#include <string>

#include "frame/commandoptiondialog.h"
#include "platform/dialogs/dialog.h"
#include "ui/dialogs/command/textdialogs.h"

// Text Block 10539. The text is the base's `text` (lines ended by carriage
// return and line feed), the line spacing number[0].
class CTextBlockDialog : public CCommandOptionDialog {
 public:
  static constexpr int kTemplate = 8087;
  static constexpr int kTextField = 4111;
  static constexpr int kSpacingField = 4112;
  static constexpr int kFontButton = 3654;
  static constexpr int kSameAsButton = 3652;
  static constexpr std::size_t kMaxTextChars = 64000;

  explicit CTextBlockDialog(CMainFrame* parent = nullptr);
  ~CTextBlockDialog() override;

  std::unique_ptr<CTextOptionDialog> textOption;
  // Nothing changed since the read-back before.
  bool unchanged = false;
  bool spacingModified = false;

  // The open Font/Text Size box into the text settings, noting changes.
  void StoreSettings() override;
  // Closes the Font/Text Size box and keeps the text and the spacing.
  void DestroyWindow() override;

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
  bool OnDrawItem(const platform::DrawItem& item) override;

 private:
  void KeepTextAndSpacing();
};

// Template 8029: the content of a text entity, at most 259 characters.
class CTextContentEditDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8029;
  static constexpr int kTextField = 3125;
  static constexpr std::size_t kMaxTextChars = 259;
  CTextContentEditDialog(platform::MessageLoop& loop, std::string content, const platform::FrameWindow* owner = nullptr);
  std::string text;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;
};
