// Whether a command may run now: by the kind of drawing, by its content and
// selection, and by the interface locks of macro programs and automation.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>

#include "app/commandids.h"
#include "app/commandroads.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"

namespace {

// Commands that only three-dimensional drawings allow (sorted).
constexpr std::uint16_t kThreeDimensionalCommands[] = {
    10001, 10062, 10064, 10065, 10067, 10079, 10103, 10108, 10109, 10135, 10151,
    10205, 10223, 10224, 10303, 10305, 10308, 10310, 10311, 10314, 10317, 10326,
    10327, 10343, 10344, 10393, 10652, 10653, 10654, 10655, 10656, 10658};

// Commands that need entities in the drawing (sorted).
constexpr std::uint16_t kNeedEntitiesCommands[] = {
    10010, 10017, 10019, 10020, 10063, 10103, 10108, 10109, 10116, 10126, 10133, 10155,
    10156, 10178, 10195, 10196, 10202, 10203, 10204, 10205, 10218, 10298, 10299, 10305,
    10307, 10308, 10309, 10310, 10311, 10312, 10313, 10317, 10318, 10320, 10323, 10324,
    10325, 10326, 10327, 10328, 10331, 10343, 10344, 10355, 10371, 10384, 10393, 10407,
    10421, 10460, 10461, 10462, 10480, 10481, 10482, 10487, 10519, 10522, 10642, 10643};

// Commands that need a selection (sorted).
constexpr std::uint16_t kNeedSelectionCommands[] = {
    10004, 10005, 10111, 10134, 10135, 10151, 10152, 10153, 10166, 10167, 10169, 10171,
    10186, 10188, 10189, 10190, 10191, 10192, 10193, 10194, 10302, 10303, 10314, 10392,
    10459, 10463, 10477, 10478, 10479, 10628, 10629, 10634, 10689, 57634, 57635};

// Commands that stay allowed while the interface is locked (sorted ranges):
// selection modes, views and zooms, point entry, snaps, grid, cursor, layer
// and material choice, Options, Stop Macro, Stop Recording, digitizer menus,
// Info Box, window arrangement, About and Help.
constexpr CommandIdRange kAllowedWhileLocked[] = {
    {10000, 10002}, {10009, 10009}, {10011, 10011}, {10023, 10023}, {10027, 10027},
    {10038, 10042}, {10044, 10049}, {10052, 10060}, {10063, 10063}, {10070, 10073},
    {10080, 10090}, {10105, 10106}, {10112, 10112}, {10127, 10130}, {10137, 10150},
    {10162, 10164}, {10166, 10166}, {10180, 10184}, {10187, 10187}, {10197, 10198},
    {10206, 10207}, {10210, 10210}, {10212, 10214}, {10221, 10222}, {10224, 10224},
    {10229, 10294}, {10300, 10301}, {10315, 10315}, {10319, 10319}, {10333, 10334},
    {10338, 10339}, {10346, 10346}, {10350, 10350}, {10353, 10353}, {10363, 10363},
    {10374, 10381}, {10384, 10385}, {10450, 10455}, {10458, 10458}, {10465, 10467},
    {10475, 10475}, {10489, 10491}, {10499, 10499}, {10507, 10507}, {10521, 10521},
    {10531, 10535}, {10537, 10537}, {10546, 10549}, {10645, 10645}, {10657, 10657},
    {10676, 10684}, {10688, 10688}, {10718, 10718}, {57648, 57652}, {57664, 57664},
    {57668, 57670}};

static_assert(std::size(kThreeDimensionalCommands) == 32);
static_assert(std::size(kNeedEntitiesCommands) == 60);
static_assert(std::size(kNeedSelectionCommands) == 35);
static_assert(std::ranges::is_sorted(kThreeDimensionalCommands) && std::ranges::is_sorted(kNeedEntitiesCommands) &&
              std::ranges::is_sorted(kNeedSelectionCommands));

bool InList(std::span<const std::uint16_t> sorted, std::uint32_t id) {
  return id <= 0xFFFF && std::binary_search(sorted.begin(), sorted.end(), static_cast<std::uint16_t>(id));
}

bool IsProgramCommand(std::uint32_t id) { return InCommandRanges(kProgramCommandRanges, id); }

bool IsPaletteColorCommand(std::uint32_t id) { return id >= kCmdFirstPaletteColor && id <= kCmdLastPaletteColor; }

bool BlockedByDrawingKind(const CHALVDoc& doc, std::uint32_t id) {
  if (doc.m_n2DDrawing) return InList(kThreeDimensionalCommands, id);
  return id == kCmdTrimDoubleLines;
}

bool BlockedByContent(const CHALVDoc& doc, std::uint32_t id) {
  if (doc.GetEntityCount() == 0) return InList(kNeedEntitiesCommands, id);
  return !doc.HasSelection() && InList(kNeedSelectionCommands, id);
}

}  // namespace

int CHALVApp::IsCommandBlocked(std::uint32_t commandId, int query, const CHALVDoc* doc) const {
  if (commandId <= 0xFFFF && !HasCommandRoad(static_cast<std::uint16_t>(commandId))) return 1;
  return IsCommandHeldByRules(commandId, query, doc);
}

int CHALVApp::IsCommandHeldByRules(std::uint32_t commandId, int query, const CHALVDoc* doc) const {
  if (!m_startup.complete) return 0;
  if (!doc) doc = GetCurrentDocument();
  if (!doc) return 0;

  if (BlockedByDrawingKind(*doc, commandId)) return 1;
  // Saving an empty drawing is decided by its own switch alone.
  if (doc->GetEntityCount() == 0 && commandId == kCmdFileSave) return doc->m_bSaveEmptyFile ? 0 : 1;
  if (BlockedByContent(*doc, commandId)) return 1;

  if (query != 0) return 0;
  const std::uint16_t origin = m_pMainWnd ? m_pMainWnd->m_routing.inputOrigin : kOriginMenu;
  const bool macroLock = (m_nUILock & 1) != 0 && m_macro.runnerWindow != nullptr && origin != kOriginMacro;
  const bool automationLock = (m_nUILock & 2) != 0 && origin != kOriginAutomationCall;
  if (!macroLock && !automationLock) return 0;
  if (!IsProgramCommand(commandId)) return 0;
  return InCommandRanges(kAllowedWhileLocked, commandId) || IsPaletteColorCommand(commandId) ? 0 : 1;
}
