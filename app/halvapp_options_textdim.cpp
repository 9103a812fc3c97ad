#include "app/halvapp_options_textdim.h"

#include <algorithm>
#include <initializer_list>

#include "app/commandoptionbox.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "ui/dialogs/command/textblockdialogs.h"

namespace {

constexpr std::uint16_t kCmdTextArc = 10472;
constexpr std::uint16_t kCmdTextBlock = 10539;
constexpr std::uint16_t kCmdBearing = 10605;
// The text of a command-stack entry holds at most this much.
constexpr std::size_t kStackTextMax = 256;

bool Listed(std::uint16_t id, std::initializer_list<std::uint16_t> ids) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool IsTextCommand(std::uint16_t id) { return Listed(id, {10110, 10113, 10114, kCmdTextArc}); }

// The dimension commands whose boxes store their own values.
bool IsDimensionBoxCommand(std::uint16_t id) {
  return Listed(id, {10120, 10444, 10121, 10432, 10433, 10434, 10440, 10443, 10449, 10456, 10441, 10442, 10473,
                     10483});
}

// Text Block: the text, the spacing and whether anything changed since the
// read-back before.
void FillTextBlock(CHALVApp& app, CTextBlockDialog& box) {
  box.number[0] = app.m_cmdOptions.textBlockFactor;
  box.text = app.GetTextContent();
  app.m_cmdOptions.textBlockSwitch = 0;
}

int ReadTextBlock(CHALVApp& app, CTextBlockDialog& box) {
  if (!box.UpdateData(true)) {
    FillTextBlock(app, box);
    box.unchanged = false;
    box.UpdateData(false);
    return 0;
  }
  app.SetTextContent(box.text);
  app.m_cmdOptions.textBlockFactor = box.number[0];
  box.StoreSettings();
  app.m_cmdOptions.textBlockSwitch = box.unchanged ? 1 : 0;
  box.unchanged = true;
  return 1;
}

}  // namespace

bool FillTextDimOptionBox(CHALVApp& app, CHALVDoc& doc, CCommandOptionDialog& box, std::uint16_t id) {
  if (id == kCmdBearing) {
    box.check[0] = app.m_cmdOptions.bearingReverseText != 0;
    return true;
  }
  if (id == kCmdTextBlock) {
    if (auto* block = dynamic_cast<CTextBlockDialog*>(&box)) FillTextBlock(app, *block);
    return true;
  }
  if (IsTextCommand(id)) {
    box.text = app.GetPulloutText();
    if (id == kCmdTextArc) doc.SetCommandText(app.GetPulloutText());
    return true;
  }
  return IsDimensionBoxCommand(id);
}

bool ReadTextDimOptionBox(CHALVApp& app, CHALVDoc& doc, CCommandOptionDialog& box, std::uint16_t id, int& result) {
  if (id == kCmdTextBlock) {
    if (auto* block = dynamic_cast<CTextBlockDialog*>(&box)) result = ReadTextBlock(app, *block) ? result : 0;
    return true;
  }
  if (id == kCmdBearing || IsTextCommand(id)) {
    if (!box.UpdateData(true)) {
      // The text the command had before the refused one.
      doc.GetCommandText(box.text);
      if (box.text.size() > kStackTextMax) box.text.resize(kStackTextMax);
      box.UpdateData(false);
      result = 0;
    } else if (id == kCmdBearing) {
      // The bearing's text follows the points: made afresh, then the command's.
      box.StoreSettings();
      doc.SetCommandText(box.text);
    } else {
      app.SetPulloutText(box.text);
      doc.SetCommandText(box.text);
      box.StoreSettings();
    }
    return true;
  }
  if (!IsDimensionBoxCommand(id)) return false;
  if (box.UpdateData(true)) box.StoreSettings();
  // The kind's own set keeps what the box and its panes chose.
  app.StoreDimensionStyle(id);
  return true;
}
