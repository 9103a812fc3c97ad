#pragma once
// The option boxes of the text commands: Text 2-D, Text 3-D and Attribute
// (CTextDialog) and Text Arc (CTextArcDialog), one template pair; their
// Font/Text Size box (CTextOptionDialog, also opened by Text Block), the
// ready-made texts of Text Insert (CTextInsertDialog) and the history of
// texts typed (the application's "Text List").
//
// The command boxes keep the text in the base's `text`; the document, the
// view and the command id are the base's too.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/commandoptiondialog.h"
#include "platform/dialogs/dialog.h"

class CHALVApp;
class CHALVDoc;
class CHALVView;

// ---- The history of texts ------------------------------------------------------

// The texts of the history, oldest first.
std::vector<std::string> TextHistoryEntries(const CHALVApp& app);
// Makes the text the newest entry: an entry equal to it (ignoring case when
// asked) moves to the newest place and takes the text as now typed; with
// the history full the oldest entry goes.
void RememberTypedText(CHALVApp& app, const std::string& text, bool ignoreCase);

// ---- Font/Text Size ------------------------------------------------------------------

// The modeless Font/Text Size box over a command box: font, style,
// alignment, size, angle, vertical scale and Save in Vector Form of the
// command it was made for. OK and Cancel (Enter, Esc, the close box) both
// store its values and tell the parent with command 10505, which then
// deletes it.
class CTextOptionDialog {
 public:
  static constexpr int kTemplate = 8121;
  static constexpr std::uint16_t kClosedCommand = 10505;

  // From the settings, for the document's running command (null: the
  // application's current document).
  explicit CTextOptionDialog(CHALVDoc* document = nullptr);
  ~CTextOptionDialog();
  CTextOptionDialog(const CTextOptionDialog&) = delete;
  CTextOptionDialog& operator=(const CTextOptionDialog&) = delete;

  double size = 0.0;           // drawing units
  double angle = 0.0;          // degrees as shown
  std::int32_t styleIndex = 0; // 0 Regular, 1 Bold, 2 Italic, 3 Bold Italic
  std::int32_t alignIndex = 0; // 0 Left, 1 Center, 2 Right
  bool vectorForm = false;
  bool vectorFormAllowed = false;
  double verticalScale = 1.0;
  std::string faceName;
  CHALVView* view = nullptr;
  CHALVDoc* document = nullptr;
  bool angleDisabled = false;
  std::uint16_t commandId = 0;
  // Set by typing into the numeric fields; a field is read only after it changed.
  bool sizeModified = false;
  bool angleModified = false;
  bool scaleModified = false;

  // Creates the window over the parent box's window (no window system:
  // only the values count). The parent gets the closed command.
  bool Create(platform::Dialog* parent);
  bool HasWindow() const { return window_ != nullptr; }
  void BringToTop();
  // Closes the window without storing (the owner is going).
  void DestroyWindow();
  platform::Dialog* Window() const;
  // The controls into the members (true) / the members into the controls.
  bool UpdateData(bool saveAndValidate);
  // Reads the controls and stores the values as the command forCommand keeps them.
  void StoreSettings(std::uint16_t forCommand);
  // OK and Cancel alike: store, hide, tell the parent.
  void Close();

 private:
  class OptionWindow;
  void InitWindow();
  std::vector<std::string> fontNames_;
  std::unique_ptr<OptionWindow> window_;
  platform::Dialog* parent_ = nullptr;
};

// ---- Text Insert ---------------------------------------------------------------------

// The lists of Text Insert: 0 short dates, 1 long dates, 2 times, 3 the
// drawing's name, 4 others.
struct TextInsertMoment {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};
TextInsertMoment CurrentLocalMoment();
std::vector<std::string> TextInsertItems(int kind, const TextInsertMoment& now, const std::string& drawingTitle);

class CTextInsertDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8190;
  static constexpr int kList = 4299;
  static constexpr int kFirstKindRadio = 4310;
  static constexpr int kKinds = 5;
  CTextInsertDialog(platform::MessageLoop& loop, std::int32_t kind, std::string drawingTitle,
                    const platform::FrameWindow* owner = nullptr);
  std::int32_t kind;
  std::string chosen;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  void Fill();
  std::string title_;
  std::vector<std::string> items_;
};

// ---- The command boxes ---------------------------------------------------------------

// What the text boxes share: the text combo with its history, the three
// buttons and the Font/Text Size box.
class CTextBoxBase : public CCommandOptionDialog {
 public:
  static constexpr int kTextCombo = 3014;
  static constexpr int kFontButton = 3654;
  static constexpr int kInsertButton = 3653;
  static constexpr int kSameAsButton = 3652;
  static constexpr std::size_t kMaxTextChars = 255;

  // The open Font/Text Size box (null when none).
  std::unique_ptr<CTextOptionDialog> textOption;

  // Stores the open Font/Text Size box's values for this box's command.
  void StoreSettings() override;
  // Closes the Font/Text Size box and files the text in the history
  // (once, when the box had its window), then the window goes.
  void DestroyWindow() override;
  // The items of the text combo's list, in order.
  const std::vector<std::string>& ComboItems() const { return comboItems_; }

 protected:
  CTextBoxBase(std::uint16_t sameAsCommand, bool historyIgnoresCase, CMainFrame* parent);
  ~CTextBoxBase() override;
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
  bool OnDrawItem(const platform::DrawItem& item) override;
  // The command whose settings the Font/Text Size box stores.
  virtual std::uint16_t StoringCommand() const = 0;

 private:
  void OpenTextOption();
  void InsertText();
  void DestroyTextBox();
  std::vector<std::string> comboItems_;
  std::uint16_t sameAsCommand_;
  bool historyIgnoresCase_;
  bool filed_ = false;
};

// Text 2-D 10110, Text 3-D 10113, Attribute 10114. Same As posts 10490;
// the history compares ignoring case.
class CTextDialog : public CTextBoxBase {
 public:
  explicit CTextDialog(CMainFrame* parent = nullptr);
  ~CTextDialog() override;

 protected:
  std::uint16_t StoringCommand() const override { return commandId; }
};

// Text Arc 10472. Same As posts 10491; the history compares exactly.
class CTextArcDialog : public CTextBoxBase {
 public:
  explicit CTextArcDialog(CMainFrame* parent = nullptr);
  ~CTextArcDialog() override;

 protected:
  std::uint16_t StoringCommand() const override;
};
