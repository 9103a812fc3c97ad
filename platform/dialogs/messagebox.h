#pragma once
// Message boxes. The style bits and answer codes keep the numbers that
// macro programs and automation clients see.

#include <string>
#include <string_view>

namespace platform {

enum MessageBoxStyle : unsigned {
  kMbOk = 0x00,
  kMbOkCancel = 0x01,
  kMbAbortRetryIgnore = 0x02,
  kMbYesNoCancel = 0x03,
  kMbYesNo = 0x04,
  kMbRetryCancel = 0x05,
  kMbIconStop = 0x10,
  kMbIconQuestion = 0x20,
  kMbIconExclamation = 0x30,
  kMbIconInformation = 0x40,
  kMbDefButton2 = 0x100,
  kMbDefButton3 = 0x200,
};

enum MessageBoxAnswer : int {
  kIdOk = 1,
  kIdCancel = 2,
  kIdAbort = 3,
  kIdRetry = 4,
  kIdIgnore = 5,
  kIdYes = 6,
  kIdNo = 7,
};

// Texts shown on the buttons in place of their own ("Yes", "No",
// "Cancel"); an empty one keeps the button's own. The answers stay those of
// the buttons.
struct MessageBoxButtonTexts {
  std::string yes;
  std::string no;
  std::string cancel;
};

// Shows message boxes; the application object holds the one in use.
class MessageBoxPresenter {
 public:
  virtual ~MessageBoxPresenter() = default;
  virtual int Show(std::string_view text, std::string_view caption, unsigned style) = 0;
  // The box with its buttons named by `texts`; a presenter that cannot
  // name them shows the plain box.
  virtual int ShowWithButtonTexts(std::string_view text, std::string_view caption, unsigned style,
                                  const MessageBoxButtonTexts& texts) {
    (void)texts;
    return Show(text, caption, style);
  }
};

// The answer a box gives when nobody can be asked: its default button.
int DefaultAnswer(unsigned style);
// The answer of a box closed without a choice (Esc, or a termination
// request): Cancel where the box has it, No for Yes/No, Abort for
// Abort/Retry/Ignore, OK for a box with OK alone.
int EscapeAnswer(unsigned style);

// Shows the box with Qt widgets when a widget application runs; otherwise
// writes the text to standard error and gives the default answer.
class StandardMessageBoxPresenter : public MessageBoxPresenter {
 public:
  int Show(std::string_view text, std::string_view caption, unsigned style) override;
  int ShowWithButtonTexts(std::string_view text, std::string_view caption, unsigned style,
                          const MessageBoxButtonTexts& texts) override;
};

}  // namespace platform
