#pragma once
// The two windows of a running program: the input box of INPUT (a prompt
// and one line of answer) and the output window that WINDOW opens and
// PRINT, LOCATE, COLOR and CLS write into. Texts arrive as UTF-8 (the host
// converts the drawings' Latin-1).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialogs/dialog.h"

namespace macro {

class CMacroInputDialog : public platform::Dialog {
 public:
  static constexpr int kTemplateId = 8060;
  static constexpr int kPromptText = 3681;
  static constexpr int kAnswerField = 3680;
  static constexpr std::size_t kAnswerMax = 259;

  CMacroInputDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner);
  std::string m_strPrompt;
  std::string m_strAnswer;
  // Set when the box was left with Esc or Cancel.
  bool m_bBreak = false;

 protected:
  void OnInitDialog() override;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;
};

class CMacroOutputDialog : public platform::Dialog {
 public:
  static constexpr int kTemplateId = 8061;

  CMacroOutputDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner);
  // Sizes itself for the rows and columns of text and shows itself.
  bool Create(int rows, int columns);
  int Rows() const { return m_nRows; }
  int Columns() const { return m_nColumns; }
  // The pixel size of a character cell (average width, height).
  int CellWidth() const;
  int CellHeight() const;
  // Text at (x, y) in pixels, opaque on its background colour.
  void DrawText(int x, int y, std::string_view text, std::uint32_t textColor, std::uint32_t backColor);
  // Fills the client area with light grey.
  void Clear();
  // The texts shown since the last Clear, in order (the tests read them).
  struct Run {
    int x, y;
    std::string text;
    std::uint32_t textColor, backColor;
  };
  const std::vector<Run>& Runs() const { return m_runs; }

 protected:
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 private:
  int m_nRows = 0;
  int m_nColumns = 0;
  std::vector<Run> m_runs;
};

}  // namespace macro
