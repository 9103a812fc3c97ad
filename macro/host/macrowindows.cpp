/*
 * Puts up the two windows of a running program: a box that asks for one line, and a window that
 * shows text at pixel positions. The box takes its prompt and first answer from members set before
 * it opens, and on OK copies the field back before the base class handles the button. The output
 * window keeps its texts as a list of runs. Each paint fills the background and draws the list
 * again from the oldest run on, so a later text covers an earlier one at the same place.
 */
#include "macro/host/macrowindows.h"

#include "platform/draw/dc.h"

namespace macro {

namespace {

// An unknown id gives an empty template instead of a null pointer. It is static because a
// reference to it leaves the function.
const platform::DialogTemplate& TemplateOf(int id) {
  static const platform::DialogTemplate kEmpty;
  const platform::DialogTemplate* t = platform::FindDialogTemplate(id);
  return t ? *t : kEmpty;
}

constexpr int kEscapeKey = 27;
// Enough runs for a full window many times over; older ones go first.
constexpr std::size_t kMaxRuns = 4000;

// Red sits in the low byte and the top byte is dropped: 0x00FF8000 passes 0, 128, 255 to Rgb.
platform::ColorRef ToColorRef(std::uint32_t c) {
  return platform::Rgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

}  // namespace

CMacroInputDialog::CMacroInputDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner)
    : Dialog(loop, TemplateOf(kTemplateId), owner) {}

void CMacroInputDialog::OnInitDialog() {
  SetDlgItemText(kPromptText, m_strPrompt);
  LimitDlgItemText(kAnswerField, kAnswerMax);
  SetDlgItemText(kAnswerField, m_strAnswer);
  SetFocusToDlgItem(kAnswerField);
}

platform::LResult CMacroInputDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                platform::LParam lParam) {
  // Esc is noted here and the message still goes on to the base class, so the caller can tell a
  // break from an answer by m_bBreak.
  if (message == platform::kWmKeyDown && wParam == static_cast<platform::WParam>(kEscapeKey)) m_bBreak = true;
  if (message == platform::kWmCommand) {
    const int id = platform::CommandIdOf(wParam);
    if (id == platform::kIdOkButton) {
      m_strAnswer = GetDlgItemText(kAnswerField);
      if (m_strAnswer.size() > kAnswerMax) m_strAnswer.resize(kAnswerMax);
    } else if (id == platform::kIdCancelButton) {
      m_bBreak = true;
    }
  }
  return Dialog::WindowProc(message, wParam, lParam);
}

CMacroOutputDialog::CMacroOutputDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner)
    : Dialog(loop, TemplateOf(kTemplateId), owner) {}

int CMacroOutputDialog::CellWidth() const { return BaseUnits().x; }
int CMacroOutputDialog::CellHeight() const { return BaseUnits().y; }

bool CMacroOutputDialog::Create(int rows, int columns) {
  m_nRows = rows;
  m_nColumns = columns;
  ShowModeless(false);
  const platform::Rect box = WindowRect();
  // Two and a half cells are added each way as a margin: 80 columns of 8 pixels give 82.5 * 8 =
  // 660.
  const int width = static_cast<int>((columns + 2.5) * CellWidth());
  const int height = static_cast<int>((rows + 2.5) * CellHeight());
  // The frame's own size stays: the client area becomes the text's.
  MoveWindow(box.left, box.top, width + (box.Width() - ClientWidth()), height + (box.Height() - ClientHeight()));
  SetClientOwnerDrawn(true);
  return true;
}

void CMacroOutputDialog::DrawText(int x, int y, std::string_view text, std::uint32_t textColor,
                                  std::uint32_t backColor) {
  // At 4000 runs the oldest 2000 go at once, so the costly shift of the vector comes once in 2000
  // texts and not with each one.
  if (m_runs.size() >= kMaxRuns) m_runs.erase(m_runs.begin(), m_runs.begin() + kMaxRuns / 2);
  m_runs.push_back({x, y, std::string(text), textColor, backColor});
  SetClientOwnerDrawn(true);  // paints again
}

void CMacroOutputDialog::Clear() {
  m_runs.clear();
  SetClientOwnerDrawn(true);
}

platform::LResult CMacroOutputDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                 platform::LParam lParam) {
  if (message == platform::kWmDrawItem && static_cast<int>(wParam) == platform::kDialogClientItem) {
    auto& item = *reinterpret_cast<platform::DrawItem*>(lParam);
    if (!item.dc) return 1;
    platform::DeviceContext& dc = *item.dc;
    dc.FillRect(platform::IntRect{0, 0, ClientWidth(), ClientHeight()},
                platform::Brush{platform::kBrushSolid, platform::Rgb(192, 192, 192)});
    platform::FontDesc font;
    // Points to pixels at 96 per inch: 9 points give -12. The minus sign asks for the height of
    // the characters, not of the whole cell.
    font.height = -Template().fontPoints * 96 / 72;
    font.faceName = Template().fontFace;
    dc.SelectFont(font);
    dc.SetBkMode(platform::kOpaque);
    for (const Run& run : m_runs) {
      dc.SetTextColor(ToColorRef(run.textColor));
      dc.SetBkColor(ToColorRef(run.backColor));
      dc.TextOut(run.x, run.y, run.text);
    }
    return 1;
  }
  // No buttons end it; the runner closes it.
  if (message == platform::kWmCommand) return 0;
  return Dialog::WindowProc(message, wParam, lParam);
}

}  // namespace macro
