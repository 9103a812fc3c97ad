/*
 * Sets up the main frame's data: settings, work blocks, toolbox tables, palette, command line
 * history and command groups. The constructor runs these steps in a fixed order and stops at the
 * first work block it cannot get, leaving only a failure flag. Toolbox contents come from numbered
 * strings, a count followed by its entries, while the command groups and the colour grid are
 * computed from fixed ids. The lookup methods at the end read those tables and answer an index out
 * of range with an empty or zero result.
 */
#include "frame/mainframe.h"

#include "frame/bars/coordbar.h"
#include "frame/bars/hottoolbox.h"
#include "frame/bars/toolboxes.h"
#include "frame/bars/viewbar.h"
#include "frame/statusbar.h"
#include "frame/windowcommands.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "app/halvapp.h"
#include "app/coresettings.h"
#include "platform/system/stringtable.h"
#include "platform/window/window.h"

namespace {

// The string numbered base holds the count, and the entries follow from base + 1. The main toolbar
// thus reads at most strings 1001 to 1030, short of the next list's base at 1040.
struct ListSource {
  unsigned base;
  std::size_t capacity;
};
// In ToolboxList order.
constexpr std::array<ListSource, kToolboxListCount> kListSources{{
    {1000, 30},  // main toolbar
    {1040, 30},  // in-place toolbar
    {1080, 20},  // snap toolbox
    {1120, 20},  // colour toolbox
    {1200, 20},  // command toolbox
}};
// Each row of the command toolbox has its own list, 40 numbers after the one before: row 0 starts
// at 1240, row 3 at 1360.
constexpr unsigned kFirstGroupBase = 1240;
constexpr unsigned kGroupBaseStep = 40;

// The ten built-in command groups from which hot toolboxes are assembled.
const std::array<std::vector<std::int32_t>, CMainFrame::kCommandGroupCount>& BuiltInCommandGroups() {
  static const std::array<std::vector<std::int32_t>, CMainFrame::kCommandGroupCount> groups = [] {
    std::array<std::vector<std::int32_t>, CMainFrame::kCommandGroupCount> g{};
    g[0] = {57600, 57601, 57602, 10019, 10020, 10043, 10471, 10209, 10208, 10638, 10639, 10335, 10336,
            10544, 10332, 10359, 10340, 10066, 10354, 10543, 10331, 10355, 10126, 10218, 10421, 10407};
    g[1] = {10320, 10017, 10422, 10423, 57643, 57644, 10111, 10371, 57635, 57634, 10131, 57637,
            10656, 10133, 10116, 10167, 10194, 10169, 10463, 10302, 10314, 10479, 10478, 10153};
    g[2] = {10152, 10477, 10459, 10171, 10192, 10607, 10193, 10166, 10196, 10313, 10312, 10155, 10156,
            10461, 10431, 10325, 10324, 10326, 10327, 10310, 10311, 10178, 10337, 10195, 10522, 10462};
    g[3] = {10040, 10350, 10063, 10384, 10229, 10038, 10039, 10080, 10081, 10346, 10041, 10385,
            10112, 10301, 10197, 10223, 10224, 10430, 10499, 10023, 10011, 10142, 10210, 10718};
    g[4] = {10212, 10213, 10333, 10334, 10000, 10001, 10002, 10647, 10010, 10300, 10025, 10211,
            10604, 10018, 10026, 10028, 10328, 10460, 10203, 10204, 10309, 10480, 10481, 10482};
    g[5] = {10068, 10219, 10076, 10220, 10476, 10603, 10600, 10602, 10469, 10030, 10074, 10075,
            10474, 10202, 10487, 10468, 10069, 10077, 10078, 10323, 10540, 10541, 10542};
    g[6] = {10457, 10606, 10110, 10113, 10539, 10472, 10114, 10392, 10134, 10135, 10151, 10205,
            10393, 10071, 10072, 10221, 10163, 10164, 10319, 10207, 10315, 10127, 10128, 10129};
    g[7] = {10130, 10374};
    // Adds 16 consecutive ids; with the two before and the six after, this group holds 24.
    for (std::int32_t id = 10609; id <= 10624; ++id) g[7].push_back(id);
    for (std::int32_t id : {10120, 10121, 10434, 10440, 10441, 10442}) g[7].push_back(id);
    g[8] = {10443, 10449, 10456, 10432, 10433, 10444, 10137, 10483, 10473, 10307, 10308, 10318, 10179, 10605, 10518,
            10519, 10029, 10062, 10064, 10065, 10067, 10652, 10653, 10654, 10655, 10079, 10658, 10103, 10104};
    g[9] = {10162, 10123, 10187, 10362, 10363, 10366, 10365, 10368, 10546, 10547, 10548, 10190, 10188, 10507, 10531,
            10537, 10533, 10532, 10534, 10535, 10651, 10298, 10299, 10022, 10660, 10429, 10189, 10191, 10720};
    return g;
  }();
  return groups;
}

// Matched by position with m_bCoordBarField, so reordering the names would attach the settings to
// other fields.
constexpr std::array<const char*, CMainFrame::kCoordBarFieldCount> kCoordBarFieldKeys{
    "Layer", "Distance", "Angle", "X", "DX", "Y", "DY", "Z", "DZ"};
constexpr std::array<const char*, 4> kSymbolDialogKeys{"left", "top", "right", "bottom"};

// Skips leading blanks and stops at the first character that is no digit, so " 12 a" gives 12.
// Empty text, text without a leading number, a plus sign or a value beyond 32 bits gives nothing.
std::optional<std::int32_t> ParseInt(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  while (first < last && (*first == ' ' || *first == '\t')) ++first;
  std::int32_t value = 0;
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end == first) return std::nullopt;
  return value;
}

std::optional<std::string> TableString(unsigned id) {
  std::string text;
  if (!platform::LoadResString(id, text)) return std::nullopt;
  return text;
}

platform::MemHandle AllocZeroed(std::size_t bytes) {
  return platform::MemAlloc(platform::kMemMoveable | platform::kMemZeroInit | platform::kMemFreshPages, bytes);
}

}  // namespace

// ---- Free helpers ---------------------------------------------------------------------

std::vector<std::int32_t> ReadCommandList(unsigned base, std::size_t capacity,
                                          const std::function<std::optional<std::string>(unsigned)>& lookup) {
  std::vector<std::int32_t> ids;
  const std::optional<std::string> countText = lookup(base);
  const std::optional<std::int32_t> count = countText ? ParseInt(*countText) : std::nullopt;
  if (!count || *count <= 0) return ids;
  // The count is bounded by the capacity so that a wrong count string cannot
  // make the list outgrow its table.
  const auto n = std::min<std::size_t>(static_cast<std::size_t>(*count), capacity);
  // An entry that is missing or no number is skipped and the rest close up: a count of 3 with a
  // bad second string yields two ids, so a position in the result need not match the string's
  // number.
  for (std::size_t i = 1; i <= n; ++i) {
    const std::optional<std::string> text = lookup(base + static_cast<unsigned>(i));
    if (!text) continue;
    if (const std::optional<std::int32_t> id = ParseInt(*text)) ids.push_back(*id);
  }
  return ids;
}

std::array<std::uint8_t, 768> BuildFramePaletteTriples() { return platform::StandardPaletteRgb(); }

namespace frame_detail {
FrameLoopHolder::FrameLoopHolder() {
  // Uses the application's loop when there is one; otherwise the frame owns a loop, so that the
  // message target always has one to be built on.
  if (CHALVApp* app = HalvApp()) {
    loop_ = &app->m_messageLoop;
  } else {
    own_ = std::make_unique<platform::MessageLoop>();
    loop_ = own_.get();
  }
}
FrameLoopHolder::~FrameLoopHolder() = default;
}  // namespace frame_detail

// ---- Construction ----------------------------------------------------------------------

CMainFrame::CMainFrame() : FrameLoopHolder(), MessageTarget(HeldLoop()) {
  for (int i = 0; i < kFileTypeMemoryCount; ++i) m_fileDialogs.fileTypes[static_cast<std::size_t>(i)].kind = i;
  // The menu bar's tree is the frame's from the start, window or not.
  if (const platform::MenuResource* menu = platform::FindMenuResource("IDR_MAINFRAME")) m_menuBar = *menu;
  InitFromSettings();
  // The work blocks come first: nothing of the frame works without them.
  if (!AllocateWorkBlocks()) {
    // The object still exists after this return, but without its tables, palette and command
    // handlers, so whoever creates a frame must check this flag before using it.
    m_bConstructionFailed = true;
    return;
  }
  LoadToolboxTables();
  BuildFramePalette();
  LoadColorTable();
  ReadCommandLineHistory();
  m_barShown.coordBar = -1;  // read at the first WM_SIZE
  m_nLastOptionsPage = FirstOptionsPage();
  BuildCommandGroups();
  BuildColorCommandGrid();
  m_pHotToolbox.fill(nullptr);
  m_bars.hotToolboxCount = 0;
  m_pWindowCommands = std::make_unique<WindowCommandHandler>(*this);
  m_barCommands = MakeBarCommandHandler(*this);
}

CMainFrame::~CMainFrame() {
  // The docks hold bars of the frame's own members, and the bar commands
  // sit in the handler list: both go first.
  m_toolboxBars.reset();
  m_barCommands.reset();
  FreeBlocks();
  // Cleared only if it still points to this frame, so destroying one frame cannot detach another
  // that has taken its place.
  if (CHALVApp* app = HalvApp(); app && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
}

void CMainFrame::InitFromSettings() {
  for (std::size_t i = 0; i < kSymbolDialogKeys.size(); ++i)
    m_symbolLibrary.windowRect[i] = ReadIniInt("Symbol Dialog", kSymbolDialogKeys[i], 0);
  for (std::size_t i = 0; i < kCoordBarFieldKeys.size(); ++i)
    m_bCoordBarField[i] = ReadIniFlag("Coord Bar", kCoordBarFieldKeys[i], true);
  const CHALVApp* app = HalvApp();
  // Must be set before the next lines: an embedded start forces the off-screen bitmap on and the
  // scroll bars off, whatever the settings say.
  m_bEmbedding = app && app->m_startup.embedded;
  m_bOffScreenBitmap = m_bEmbedding || ReadIniFlag("General Options", "OffScreenBitmap", true);
  m_bShowToolTips = ReadIniFlag("General Options", "ShowToolTips", true);
  m_autoSave.mode = ReadIniInt("Auto Save", "Save", 0);
  m_autoSave.minutes = ReadIniInt("Auto Save", "Minutes", 10);
  m_barShown.toolTips = ReadIniFlag("Tool Tips", "Show", true);
  m_barShown.scrollBars = !m_bEmbedding && ReadIniFlag("ScrollBar", "Show", true);
  ReadBarShowFlags();
}

// With nothing stored, the tool, status, command and snap bars are shown and the view, colour and
// material bars are hidden.
void CMainFrame::ReadBarShowFlags() {
  m_barShown.toolBar = ReadIniFlag("Tool Bar", "Show", true);
  m_barShown.statusBar = ReadIniFlag("Status Bar", "Show", true);
  m_barShown.commandTool = ReadIniFlag("Command Tool", "Show", true);
  m_barShown.viewTool = ReadIniFlag("View Tool", "Show", false);
  m_barShown.colorTool = ReadIniFlag("Color Tool", "Show", false);
  m_barShown.materialTool = ReadIniFlag("Material Tool", "Show", false);
  m_barShown.snapTool = ReadIniFlag("Snap Tool", "Show", true);
}

// On failure the blocks already obtained stay with their owners, to be released by FreeBlocks or
// with the frame.
bool CMainFrame::AllocateWorkBlocks() {
  for (auto& block : m_workBlocks) {
    block.reset(AllocZeroed(kWorkBlockBytes));
    if (!block) return false;
  }
  for (auto& block : m_pointBlocks) {
    block.reset(AllocZeroed(kPointBlockBytes));
    if (!block) return false;
  }
  return true;
}

// Also runs for a frame whose construction stopped early, when some of these owners are still
// empty.
void CMainFrame::FreeBlocks() {
  for (auto& block : m_workBlocks) block.reset();
  for (auto& block : m_pointBlocks) block.reset();
  m_hPaletteColors.reset();
}

bool CMainFrame::HasWorkBlocks() const {
  const auto held = [](const platform::MemBlockOwner& block) { return static_cast<bool>(block); };
  return std::all_of(m_workBlocks.begin(), m_workBlocks.end(), held) &&
         std::all_of(m_pointBlocks.begin(), m_pointBlocks.end(), held);
}

int CMainFrame::LoadToolboxTables() {
  for (std::size_t i = 0; i < kListSources.size(); ++i)
    m_toolboxLists[i] = ReadCommandList(kListSources[i].base, kListSources[i].capacity, TableString);
  // Zeroed first, so that a short group ends in zeros and a second load leaves no ids of the
  // first.
  for (auto& row : m_toolboxGroups) row.fill(0);
  // The number of commands read above decides how many group rows are read, so the lists must be
  // loaded before the groups.
  const auto& commands = m_toolboxLists[kListCommandToolbox];
  const std::size_t rows = std::min<std::size_t>(commands.size(), kToolboxGroupRows);
  for (std::size_t i = 0; i < rows; ++i) {
    const auto group = ReadCommandList(kFirstGroupBase + kGroupBaseStep * static_cast<unsigned>(i),
                                       kToolboxGroupColumns, TableString);
    std::copy(group.begin(), group.end(), m_toolboxGroups[i].begin());
  }
  return 1;
}

void CMainFrame::BuildFramePalette() {
  const auto rgb = BuildFramePaletteTriples();
  m_hPaletteColors.reset(AllocZeroed(rgb.size()));
  // If the block cannot be locked it stays unfilled, but the palette below is still complete
  // because it is built from the local triples.
  if (platform::MemLockGuard<std::uint8_t> block{m_hPaletteColors.get()}) std::copy(rgb.begin(), rgb.end(), block.get());
  m_framePalette = platform::Palette{};
  for (std::size_t i = 0; i < 256; ++i) {
    // The first byte of a triple goes lowest: 255, 128, 0 becomes 0x0080FF.
    const std::uint32_t color = rgb[3 * i] | (rgb[3 * i + 1] << 8) | (static_cast<std::uint32_t>(rgb[3 * i + 2]) << 16);
    m_framePalette.Append(static_cast<platform::ColorRef>(color));
  }
}

// Reads the keys CmdLine00, CmdLine01 and so on up to the limit; gaps come back as empty lines,
// which SetCommandLineHistory drops.
void CMainFrame::ReadCommandLineHistory() {
  std::vector<std::string> lines;
  for (int n = 0; n < kCommandLineHistoryMax; ++n) {
    char key[16];
    std::snprintf(key, sizeof key, "CmdLine%02d", n);
    lines.push_back(ReadIniString("Command Line", key));
  }
  SetCommandLineHistory(lines);
}

// Empty lines do not count towards the limit, and longer lines are cut to kCommandLineMax
// characters. The old history is cleared first, so the argument must not be that same list.
void CMainFrame::SetCommandLineHistory(const std::vector<std::string>& lines) {
  m_commandLineHistory.clear();
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    if (m_commandLineHistory.size() == static_cast<std::size_t>(kCommandLineHistoryMax)) break;
    m_commandLineHistory.push_back(line.substr(0, kCommandLineMax));
  }
}

// Gives the first positive entry itself, not its index; 0 stands both for no such entry and for no
// application.
int CMainFrame::FirstOptionsPage() const {
  const CHALVApp* app = HalvApp();
  if (!app) return 0;
  for (std::int32_t pos : app->m_nPagePos)
    if (pos > 0) return pos;
  return 0;
}

void CMainFrame::BuildCommandGroups() { m_commandGroups = BuiltInCommandGroups(); }

// Groups are numbered from 1, so group 1 is element 0. The span refers to the frame's own table
// and must not outlive it or a rebuild of the groups.
std::span<const std::int32_t> CMainFrame::CommandGroup(int group) const {
  if (group < 1 || group > kCommandGroupCount) return {};
  return m_commandGroups[static_cast<std::size_t>(group - 1)];
}

// Four consecutive ids per group: group 1 has 5350 to 5353, group 10 has 5386 to 5389. 0 means no
// bitmap.
std::int32_t CMainFrame::GroupBitmapId(int group, int kind) const {
  if (group < 1 || group > kCommandGroupCount || kind < 0 || kind > 3) return 0;
  return 5346 + 4 * group + kind;
}

// The grid is 16 cells wide, but only its first 8 rows and columns get commands. Row 1, column 2
// is cell 18 and holds 10240; the last, row 7, column 7, is cell 119 with 10293.
void CMainFrame::BuildColorCommandGrid() {
  m_colorCommandGrid.fill(0);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) m_colorCommandGrid[static_cast<std::size_t>(16 * r + c)] = 10230 + 8 * r + c;
}

// 0 means no command, for a cell outside the grid as well as for an unfilled one.
std::int32_t CMainFrame::ColorCommandAt(int row, int column) const {
  if (row < 0 || row >= 16 || column < 0 || column >= 16) return 0;
  return m_colorCommandGrid[static_cast<std::size_t>(16 * row + column)];
}
