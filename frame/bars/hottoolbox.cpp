/*
 * Reads the button lists of the user's toolboxes, shows them on their bars and works out which
 * message a click sends. ReadHotToolboxButtons fills 48 fixed records from a section's numbered
 * keys, the same kind of record CHVHotToolBar keeps in its memory block and reaches through a
 * Buttons lock. After the records change, ApplyButtons passes their commands to the bar;
 * CopyButtonImage then stores pictures that show once ReloadImages has joined them into one strip.
 * Record, bar button and well_ entry share one index, so a change in one has to be matched in the
 * others.
 */
#include "frame/bars/hottoolbox.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "app/coresettings.h"
#include "core/inifile.h"
#include "frame/mainframe.h"
#include "platform/system/profile.h"

namespace {

// UserToolPathFits compares these lists exactly against an upper-cased extension, so entries need
// their dot and capital letters.
constexpr std::string_view kMacroFiles[] = {".H3M", ".TQS", ".TQX"};
constexpr std::string_view kExecutableFiles[] = {".EXE"};
constexpr std::string_view kImageFiles[] = {".BMP"};
constexpr std::string_view kImportFiles[] = {".DXF", ".DWG", ".IGS", ".WMF", ".HP",
                                             ".HPG", ".HGL", ".PLT", ".XYZ"};
constexpr std::string_view kDrawingFiles[] = {".HV", ".HW3", ".HV3", ".HW2", ".HV2"};

constexpr std::uint32_t kLightGreyPixel = 0xFFC0C0C0u;
// The command a new button list starts with: the select tool.
constexpr std::int32_t kFirstButtonDefault = 10000;

// The dot counts only after the last slash of either kind: "a.b\tool" gives an empty string,
// "a.b\tool.exe" gives ".EXE". The cast to unsigned char keeps toupper defined for bytes above
// 127.
std::string UpperExtension(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string ext(path.substr(dot));
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

std::string Numbered(std::string_view stem, int n) { return std::string(stem) + std::to_string(n); }

}  // namespace

// Switching on the block base lets one case cover 500 ids: 20730 becomes 20000 + 730 / 500 * 500 =
// 20500, the executables. An id outside the range comes back unchanged and falls to the default.
std::span<const std::string_view> UserToolExtensions(std::int32_t command) {
  switch (UserToolBlockBase(command)) {
    case kUserToolMacro: return kMacroFiles;
    case kUserToolExecutable: return kExecutableFiles;
    case kUserToolImage: return kImageFiles;
    case kUserToolImport: return kImportFiles;
    case kUserToolSymbol:
    case kUserToolMerge: return kDrawingFiles;
    default: return {};
  }
}

// A path without an extension never fits, and neither does any path for a command that is no user
// tool, since its list is empty.
bool UserToolPathFits(std::int32_t command, std::string_view path) {
  const auto exts = UserToolExtensions(command);
  const std::string ext = UpperExtension(path);
  return !ext.empty() && std::find(exts.begin(), exts.end(), ext) != exts.end();
}

// Single built-in commands are matched first, then whole user-tool blocks; both routes share the
// same messages, so 10429 and 20500 to 20999 all give 10526.
platform::MsgId HotToolClickMessage(std::int32_t command) {
  switch (command) {
    case 10123:
    case 10124: return 10403;
    case 10429: return 10526;
    case 10209: return 10723;
    case 10706: return 10724;
    case 10471: return 10722;
    case 10043:
    case 10412: return 10347;
    default: break;
  }
  switch (UserToolBlockBase(command)) {
    case kUserToolMacro: return 10403;
    case kUserToolExecutable: return 10526;
    case kUserToolImage: return 10723;
    case kUserToolImport: return 10724;
    case kUserToolSymbol: return 10722;
    case kUserToolMerge: return 10347;
    default: return 0;
  }
}

// ---- Key sources -----------------------------------------------------------------------

int ProfileSection::GetInt(std::string_view key, int def) const { return file_.ReadInt(section_, key, def); }
// maxLength leaves out the terminator, so a limit of 259 reaches ReadString as 260.
std::string ProfileSection::GetString(std::string_view key, std::size_t maxLength) const {
  return file_.ReadString(section_, key, "", maxLength + 1);
}

// A missing count reads as 1, while a stored 0 stays 0 and gives an empty list.
int ReadHotToolCount(const ToolboxKeySource& source) {
  const int count = source.GetInt("HotToolNo", 1);
  return count < 0 ? 1 : std::min(count, kHotToolboxButtonMax);
}

int ReadHotToolboxButtons(const ToolboxKeySource& source, std::span<HotToolboxButton, kHotToolboxButtonMax> buttons,
                          bool checkKinds, std::vector<DroppedHotTool>* dropped) {
  // Clearing all 48 records first leaves those past the kept ones zeroed, whatever the span held
  // before.
  std::fill(buttons.begin(), buttons.end(), HotToolboxButton{});
  const int count = ReadHotToolCount(source);
  int kept = 0;
  for (int j = 1; j <= count; ++j) {
    HotToolboxButton b{};
    // Only the first button falls back to the select tool; a later one without a command key gets
    // 0, which is no user tool and so passes the kind check.
    b.command = source.GetInt(Numbered("HotToolCmd", j), j == 1 ? kFirstButtonDefault : 0);
    std::string path = source.GetString(Numbered("HotToolPath", j), kHotToolPathMax - 1);
    b.imageKind = source.GetInt(Numbered("HotToolBmpType", j), kHotImageCommand);
    b.imageIndex = source.GetInt(Numbered("HotToolBmpID", j), 0);
    const std::string text = source.GetString(Numbered("HotToolBmpText", j), kHotToolTextMax - 1);
    std::string imagePath = source.GetString(Numbered("HotToolBmpPath", j), kHotToolPathMax - 1);
    if (!path.empty()) ExpandProgramFolderPath(path);
    if (!imagePath.empty()) ExpandProgramFolderPath(imagePath);
    // A file from elsewhere must not run one kind of file under the
    // button of another (a program under a macro's or an image's button).
    if (checkKinds && IsUserTool(b.command) && !UserToolPathFits(b.command, path)) {
      // The report carries the key number j, not the record index. Skipping before kept advances
      // closes the gap: if button 2 of 3 is dropped, button 3 lands in record 1 and the result is
      // 2.
      if (dropped) dropped->push_back({j, b.command, path});
      continue;
    }
    SetHotToolField(b.path, path);
    SetHotToolField(b.text, text);
    SetHotToolField(b.imagePath, imagePath);
    buttons[static_cast<std::size_t>(kept++)] = b;
  }
  return kept;
}

// ---- The bar ---------------------------------------------------------------------------

CHVHotToolBar::CHVHotToolBar(int barId, int buttonWidth, int buttonHeight)
    : CHVToolBar(barId),
      block_(platform::MemAlloc(platform::kMemMoveable | platform::kMemZeroInit, kHotToolboxBlockBytes)),
      buttonWidth_(buttonWidth),
      buttonHeight_(buttonHeight) {
  // The block starts zeroed, so this one command completes the list that m_nButtonCount = 1
  // describes. The lock yields null when there is no memory, hence the check before writing.
  Buttons buttons(*this);
  if (buttons.Valid()) buttons[0].command = kFirstButtonDefault;
}

CHVHotToolBar::~CHVHotToolBar() = default;

// m_nButtonCount is a public field, so it is clamped to the block's 48 records before it is used
// as a bound.
std::vector<std::int32_t> CHVHotToolBar::Commands() const {
  std::vector<std::int32_t> commands;
  Buttons buttons(*this);
  if (!buttons.Valid()) return commands;
  const int count = std::clamp(m_nButtonCount, 0, kHotToolboxButtonMax);
  for (int i = 0; i < count; ++i) commands.push_back(buttons[i].command);
  return commands;
}

void CHVHotToolBar::ApplyButtons() {
  const std::vector<std::int32_t> commands = Commands();
  // The bar's buttons carry 16-bit commands; a record's id is 32-bit.
  std::vector<std::int32_t> shown;
  // An id that does not fit becomes 0 instead of being left out, so button i still stands for
  // record i.
  shown.reserve(commands.size());
  for (std::int32_t c : commands) shown.push_back(c < 0 || c > 0xFFFF ? 0 : c);
  SetButtons(shown, buttonWidth_, buttonHeight_);
  well_.resize(static_cast<std::size_t>(kHotToolboxButtonMax));
}

// The reference points into well_ or to a shared empty image; it must not be kept across a call
// that resizes or shifts the well.
const platform::Image& CHVHotToolBar::CellImage(int index) const {
  static const platform::Image kNone;
  return index >= 0 && index < WellSize() ? well_[static_cast<std::size_t>(index)] : kNone;
}

void CHVHotToolBar::CopyButtonImage(const platform::Image& image, int cell) {
  if (cell < 0 || cell >= kHotToolboxButtonMax) return;
  if (well_.size() < static_cast<std::size_t>(kHotToolboxButtonMax)) well_.resize(kHotToolboxButtonMax);
  well_[static_cast<std::size_t>(cell)] = image;
}

// Adding an empty image at the end keeps the well's size after the erase. Only images move here;
// the records and m_nButtonCount are left alone.
void CHVHotToolBar::RemoveButtonImage(int index) {
  if (index < 0 || index >= WellSize()) return;
  well_.erase(well_.begin() + index);
  well_.emplace_back();
  ReloadImages();
}

void CHVHotToolBar::ReloadImages() {
  const int w = CellWidth();
  const int h = CellHeight();
  if (w <= 0 || h <= 0) return;
  // The bar's cells are its buttons that are no separators, in order;
  // light grey shows the button face where a button has no image.
  int cells = 0;
  for (int i = 0; i < ButtonCount(); ++i)
    if (!(Button(i).style & kTbbsSeparator)) ++cells;
  // At least one cell is made, so a bar without buttons still gets a strip of nonzero width.
  platform::Image well(std::max(1, cells) * w, h, kLightGreyPixel);
  int cell = 0;
  for (int i = 0; i < ButtonCount(); ++i) {
    if (Button(i).style & kTbbsSeparator) continue;
    // The image is looked up by button index but drawn at the running cell number. With 24-pixel
    // cells and a separator at index 1, button 2's image starts at x = 24. Larger images are
    // cropped at the right and bottom; smaller ones leave grey there.
    const platform::Image& image = CellImage(i);
    const int cw = std::min(w, image.Width());
    const int ch = std::min(h, image.Height());
    for (int y = 0; y < ch; ++y) {
      const std::uint32_t* from = image.Row(y);
      std::uint32_t* to = well.Row(y) + cell * w;
      std::copy(from, from + cw, to);
    }
    ++cell;
  }
  SetImageWell(std::move(well), w, h);
}

std::optional<std::string> CHVHotToolBar::ButtonFileTip(int index) const {
  if (index < 0 || index >= std::min(m_nButtonCount, kHotToolboxButtonMax)) return std::nullopt;
  Buttons buttons(*this);
  if (!buttons.Valid()) return std::nullopt;
  const HotToolboxButton& b = buttons[index];
  if (!IsUserTool(b.command) && !CMainFrame::IsFileCommand(static_cast<std::uint32_t>(b.command))) return std::nullopt;
  std::string path = HotToolField(b.path);
  if (path.empty()) return std::nullopt;
  return path;
}

// The frame's flag and m_nLocked are reset even when no button is locked or the index lies past
// the bar's end. The locked button is pressed first because CommonReleasePressedButton takes no
// index.
void CHVHotToolBar::ReleaseLockedButton(bool& frameLockedFlag) {
  frameLockedFlag = false;
  if (m_nLocked >= 0 && m_nLocked < ButtonCount()) {
    PressButton(m_nLocked);
    CommonReleasePressedButton();
  }
  m_nLocked = -1;
}

void CHVHotToolBar::OnLButtonDblClk(int x, int y, bool& frameLockedFlag) {
  const int index = HitTest(x, y);
  if (index < 0) return;
  frameLockedFlag = true;
  if (Button(index).style & kTbbsDisabled) return;
  m_nLocked = index;
  SetButtonPressed(index, true);
}

CHVHotToolBar::ClickMessage CHVHotToolBar::OnLButtonUp(int x, int y) const {
  const int index = HitTest(x, y);
  if (index < 0) return {};
  const ToolBarButton& button = Button(index);
  if (button.style & kTbbsDisabled) return {};
  std::int32_t command = button.command;
  {
    // The record keeps the whole id (the bar's button a 16-bit one).
    Buttons buttons(*this);
    // The lock lasts only for this inner scope. Without a valid block, or past record 47, the
    // bar's own command stands.
    if (buttons.Valid() && index < kHotToolboxButtonMax) command = buttons[index].command;
  }
  const platform::MsgId message = HotToolClickMessage(command);
  if (message == 0) return {};
  // The low 16 bits carry the slot: toolbox number 3 sends 2, and a number still at 0 sends
  // 0xFFFF.
  return {message, static_cast<platform::WParam>(index),
          static_cast<platform::LParam>((m_nNumber - 1) & 0xFFFF)};
}

// ---- The macro toolbox ------------------------------------------------------------------

CMacroToolbox::CMacroToolbox(int buttonWidth, int buttonHeight) : CHVToolBar(kBarId) {
  SetButtons(kCommands, buttonWidth, buttonHeight);
  // The bar starts with its first button, command 10365, pressed.
  PressButton(0);
}

void CMacroToolbox::WritePosition(int left, int top) {
  WriteIniInt("Macro Tool", "Left", left);
  WriteIniInt("Macro Tool", "Top", top);
}

// Each coordinate falls back to 100 on its own when its key is missing.
void CMacroToolbox::ReadPosition(int& left, int& top) {
  constexpr int kDefaultPosition = 100;
  left = ReadIniInt("Macro Tool", "Left", kDefaultPosition);
  top = ReadIniInt("Macro Tool", "Top", kDefaultPosition);
}
