// Application helpers that need no window: time stamps, search paths, the
// failed-command report, recording options, automation selection, Save As
// Line, varying scales and the auto-save idle step.

#include "app/apphelpers.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <thread>

#include "app/docaccess.h"
#include "app/halvapp.h"
#include "app/coresettings.h"
#include "frame/mainframe.h"
#include "platform/system/paths.h"
#include "platform/system/stringtable.h"

// ---- Clock ---------------------------------------------------------------------

std::tm SystemClock::NowUtc() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  return utc;
}

void SystemClock::SleepMs(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

namespace {

// ---- Time stamps ---------------------------------------------------------------
constexpr unsigned kStampRetryMs = 500;
// Tries before giving up on the clock (it stands still or went back past a
// stamp wrap): several seconds.
constexpr int kStampMaxTries = 10;

std::uint32_t StampNow(AppClock* clock) {
  // A supplied clock replaces the system clock here and in Sleep, so time and waiting come from
  // the same source. UTC keeps daylight saving changes from moving stamps back.
  if (clock) return CHALVApp::PackTimeStamp(clock->NowUtc());
  SystemClock system;
  return CHALVApp::PackTimeStamp(system.NowUtc());
}

void Sleep(AppClock* clock, unsigned ms) {
  if (clock) {
    clock->SleepMs(ms);
  } else {
    SystemClock().SleepMs(ms);
  }
}

// ---- Search paths ---------------------------------------------------------------
constexpr std::array<const char*, CHALVApp::kSearchPathListCount> kSearchPathSections{
    "BITMAPPATH", "SYMBOLPATH", "TEXTUREPATH"};

// Guards the casts to size_t below: a negative list number would turn into a huge index.
bool ValidList(int list) { return list >= 0 && list < CHALVApp::kSearchPathListCount; }

std::string UpperCased(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
    // Changes only a to z, whatever the locale; other characters, accented letters included, are
    // compared as they are.
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  });
  return out;
}

std::string PathKey(int n) { return "Path" + std::to_string(n); }

void EnterSearchPath(std::vector<CHALVApp::SearchPathEntry>& list, std::string_view directory,
                     bool addedWhileRunning) {
  std::string key = UpperCased(directory);
  // Paths that differ only in the case of a to z count as one entry. The first spelling and its
  // place in the search order stay; only the flag takes the new value.
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.key == key; });
  if (it != list.end()) {
    it->addedWhileRunning = addedWhileRunning;
    return;
  }
  list.push_back({std::move(key), std::string(directory), addedWhileRunning});
}

// ---- Failed command -------------------------------------------------------------
constexpr unsigned kCommandFailedString = 64045;
// Input origin of commands that automation runs.
constexpr std::uint16_t kOriginAutomation = 0x80;

// ---- Recording options ----------------------------------------------------------
// Command ids as the recorder compares them: signed 16-bit.
constexpr std::int16_t Cmd(int id) { return static_cast<std::int16_t>(id); }

// Both ends belong to the range; a single command has the same number twice.
struct CommandRange {
  int first;
  int last;
};

bool InRanges(std::span<const CommandRange> ranges, int commandId) {
  // The id and the range ends go through the same conversion, so 57637 becomes -7899 on both sides
  // and still matches. A range that crossed from 32767 to 32768 would have its first end above its
  // last and match nothing.
  const std::int16_t id = Cmd(commandId);
  return std::any_of(ranges.begin(), ranges.end(), [&](const CommandRange& r) {
    return id >= Cmd(r.first) && id <= Cmd(r.last);
  });
}

// Lines and curves: colour, layer and line style.
constexpr CommandRange kLineCommands[] = {
    {0, 0},         {10025, 10026}, {10028, 10028}, {10030, 10030}, {10068, 10068}, {10074, 10076},
    {10161, 10161}, {10202, 10204}, {10211, 10211}, {10219, 10220}, {10309, 10309}, {10328, 10328},
    {10460, 10460}, {10468, 10469}, {10474, 10474}, {10476, 10476}, {10480, 10482}, {10487, 10487},
    {10600, 10600}, {10602, 10604}, {10606, 10606},
};
// Solids, dimensions, texts and others: colour and layer.
constexpr CommandRange kSolidCommands[] = {
    {10018, 10018}, {10029, 10029}, {10062, 10062}, {10064, 10065}, {10067, 10067}, {10079, 10079},
    {10110, 10110}, {10113, 10114}, {10120, 10121}, {10205, 10205}, {10393, 10393}, {10432, 10434},
    {10440, 10444}, {10449, 10449}, {10456, 10457}, {10472, 10473}, {10483, 10483}, {10539, 10542},
    {10605, 10605}, {10652, 10655}, {10658, 10658},
};
// Pictures, symbols and paste: layer only.
constexpr CommandRange kPictureCommands[] = {
    {10066, 10066}, {10209, 10209}, {10340, 10340}, {10354, 10354}, {10471, 10471}, {57637, 57637},
};
// Shapes with Save As Line: colour and layer, and line style when made as planes.
constexpr CommandRange kShapeCommands[] = {
    {10069, 10069}, {10077, 10078}, {10323, 10323},
};

// These are the item numbers callers pass to GetRecordOption; the option array is indexed
// separately by the kRecord constants.
constexpr int kItemColor = 1, kItemLayer = 2, kItemLineStyle = 3, kItemReference = 4;

// Idle selection: the commands a document sits in between commands.
constexpr int kIdleSelect = 10000, kIdleSelectPoint = 10001;

}  // namespace

// ---- Time stamps ---------------------------------------------------------------

std::uint32_t CHALVApp::PackTimeStamp(const std::tm& utc) {
  // Years count from 1996 and wrap after 64: 2024 gives 28 and 2060 gives 0 again. The second
  // addition and remainder keep earlier years positive, so 1995 gives 63.
  const int yearBits = (((utc.tm_year + 1900 - 1996) % 64) + 64) % 64;
  // The mask keeps a value that is too large from spilling into the neighbouring field.
  const auto field = [](int value, int bits, int shift) {
    return (static_cast<std::uint32_t>(value) & ((1u << bits) - 1u)) << shift;
  };
  // The widths 6 + 4 + 5 + 5 + 6 + 6 fill all 32 bits, with larger units higher up, so comparing
  // two stamps as integers compares their times within one 64-year span. 2 January 1996, 03:04:05
  // packs to 4468997.
  return field(yearBits, 6, 26) | field(utc.tm_mon + 1, 4, 22) | field(utc.tm_mday, 5, 17) |
         field(utc.tm_hour, 5, 12) | field(utc.tm_min, 6, 6) | field(utc.tm_sec, 6, 0);
}

std::uint32_t CHALVApp::SetTimeStampNow() {
  // Takes the time as it is, without waiting, so two calls within a second give equal stamps.
  // WaitForNewTimeStamp is the one that ensures a new value.
  m_nTimeStamp = StampNow(m_pClock);
  return m_nTimeStamp;
}

std::uint32_t CHALVApp::WaitForNewTimeStamp() {
  // Must be kept before the next line overwrites it; the final check needs the stamp handed out
  // last.
  const std::uint32_t previous = m_nTimeStamp;
  m_nTimeStamp = StampNow(m_pClock);
  std::uint32_t stamp = m_nTimeStamp;
  // Stamps resolve whole seconds, so the loop sleeps until the clock shows a later one. It sleeps
  // at least once, as both values start equal, and at most 10 times 500 ms.
  for (int tries = 0; tries < kStampMaxTries && stamp <= m_nTimeStamp; ++tries) {
    Sleep(m_pClock, kStampRetryMs);
    stamp = StampNow(m_pClock);
  }
  // A clock that stands still or went back must not hand out a stamp twice.
  const std::uint32_t floor = std::max(m_nTimeStamp, previous);
  // If the last stamp was 1000 and the clock went back to 900 and then 901, the loop ends but 1001
  // is returned. The result is therefore larger than the previous stamp, though it may run ahead
  // of the clock.
  if (stamp <= floor) stamp = floor + 1;
  m_nTimeStamp = stamp;
  return stamp;
}

// ---- Search paths ---------------------------------------------------------------

void CHALVApp::LoadSearchPaths(int list) {
  if (!ValidList(list)) return;
  const char* section = kSearchPathSections[static_cast<std::size_t>(list)];
  const int count = ReadIniInt(section, "TotalPath", 0);
  // Entries are added to the list already in memory, which is not cleared first. Keys run from
  // Path0 to one below the total, and missing or empty ones are skipped.
  for (int i = 0; i < count; ++i) {
    const std::string dir = ReadIniString(section, PathKey(i));
    if (!dir.empty()) EnterSearchPath(m_searchPaths[static_cast<std::size_t>(list)], dir, false);
  }
}

void CHALVApp::SaveSearchPaths(int list) const {
  if (!ValidList(list)) return;
  const char* section = kSearchPathSections[static_cast<std::size_t>(list)];
  const auto& entries = m_searchPaths[static_cast<std::size_t>(list)];
  // The total decides how many keys a later load reads, so higher numbered keys left from a longer
  // list do no harm. Paths added while running are written too.
  WriteIniInt(section, "TotalPath", static_cast<int>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i)
    WriteIniString(section, PathKey(static_cast<int>(i)), entries[i].directory);
}

void CHALVApp::AddSearchPath(int list, std::string_view directory) {
  if (!ValidList(list) || directory.empty()) return;
  // Also marks a path that was loaded from the settings earlier as added while running.
  EnterSearchPath(m_searchPaths[static_cast<std::size_t>(list)], directory, true);
}

int CHALVApp::FindInSearchPaths(int list, std::string_view fileName, std::string& found) const {
  if (!ValidList(list)) return 0;
  for (const SearchPathEntry& e : m_searchPaths[static_cast<std::size_t>(list)]) {
    std::string candidate = e.directory;
    // No separator is put in between, so the stored directories must end with one. The first
    // directory in list order that has the file wins, and found is left alone when none has it.
    candidate += fileName;
    if (CheckFileExists(candidate, false)) {
      found = std::move(candidate);
      return 1;
    }
  }
  return 0;
}

void CHALVApp::GetPathDirectory(std::string_view path, std::string& directory) {
  // An empty path leaves the directory unchanged, whereas a path without a separator clears it.
  if (path.empty()) return;
  const auto last = std::find_if(path.rbegin(), path.rend(), platform::IsPathSeparator);
  if (last == path.rend()) {
    directory.clear();
    return;
  }
  // Turns the reverse iterator into the separator's index: for "a/bc" the distance is 2, so pos is
  // 1 and the directory is "a". The separator is not included and must be added before the result
  // serves as a search path.
  const std::size_t pos = static_cast<std::size_t>(path.rend() - last) - 1;
  directory.assign(path.substr(0, pos));
}

// ---- Current document and failed commands ---------------------------------------

CHALVDoc* CHALVApp::GetCurrentDocument() const {
  // A document set by automation takes precedence over the active window's.
  if (m_automation.document) return m_automation.document;
  return m_pMainWnd ? m_pMainWnd->GetActiveChildDocument() : nullptr;
}

void CHALVApp::ReportCommandFailed(int errorCode) {
  CHALVDoc* doc = GetCurrentDocument();
  const bool automationRun = m_pMainWnd && (m_pMainWnd->m_routing.inputOrigin & kOriginAutomation) != 0;
  // The message is held back only when a document exists, automation started the command and that
  // document shows no errors. Without a document it appears.
  const bool silent = doc && automationRun && !DocumentShowsErrorMessages(*doc);
  if (!silent) {
    std::string text = platform::ResString(kCommandFailedString, "Command failed!");
    if (m_nExtraMessageId != 0) {
      text += '\n';
      text += platform::ResString(static_cast<unsigned>(m_nExtraMessageId));
    }
    ShowMessageBox(text, platform::kMbOkCancel | platform::kMbIconExclamation);
  }
  // The extra message belongs to this failure only.
  m_nExtraMessageId = 0;
  // The document's mark and the error code are set even when no message was shown, so a silent run
  // still records its failure.
  if (doc) MarkDocumentCommandFailed(*doc);
  m_automation.errorCode = errorCode;
}

// ---- Save As Line, recording options, automation selection, scales -------------

void CHALVApp::SetSaveAsLineMode(std::int32_t value) {
  // Flat drawings keep a mode of their own. The conditional below selects the variable itself, so
  // the assignment reaches just one of the two; without a document it is the general one.
  const CHALVDoc* doc = m_pMainWnd ? m_pMainWnd->GetActiveChildDocument() : nullptr;
  (doc && DocumentIs2D(*doc) ? m_cmdOptions.saveAsLine2D : m_cmdOptions.saveAsLine) = value;
}

std::int32_t CHALVApp::GetSaveAsLineMode() const {
  const CHALVDoc* doc = m_pMainWnd ? m_pMainWnd->GetActiveChildDocument() : nullptr;
  return doc && DocumentIs2D(*doc) ? m_cmdOptions.saveAsLine2D : m_cmdOptions.saveAsLine;
}

std::int32_t CHALVApp::GetRecordOption(int item, int commandId) const {
  const auto& opt = m_cmdOptions.recordOption;
  // The starting point option applies whatever the command is, so it is answered before the tables
  // are searched.
  if (item == kItemReference) return opt[kRecordStartingPoint];
  bool has = false;
  switch (item) {
    case kItemColor:
      has = InRanges(kLineCommands, commandId) || InRanges(kSolidCommands, commandId) ||
            InRanges(kShapeCommands, commandId);
      return has ? opt[kRecordColor] : 0;
    case kItemLayer:
      has = InRanges(kLineCommands, commandId) || InRanges(kSolidCommands, commandId) ||
            InRanges(kPictureCommands, commandId) || InRanges(kShapeCommands, commandId);
      return has ? opt[kRecordLayer] : 0;
    case kItemLineStyle:
      // Shapes count as line work only while Save As Line is on for the active drawing. A result
      // of 0 can mean either that the option is 0 or that the command has no line style.
      has = InRanges(kLineCommands, commandId) ||
            (InRanges(kShapeCommands, commandId) && GetSaveAsLineMode() != 0);
      return has ? opt[kRecordLineStyle] : 0;
    default:
      return 0;
  }
}

std::int32_t CHALVApp::GetAutomationSelectMode() const {
  // Modes 1 and 2 map to the separate bits 4 and 8, and mode 3 to both together, 12. Other modes
  // give 0.
  switch (m_automation.selectMode) {
    case 1: return 4;
    case 2: return 8;
    case 3: return 12;
    default: return 0;
  }
}

void CHALVApp::ClearSelectionTypeFilter() { m_automation.selectTypeFilter.fill(0); }

void CHALVApp::ResetVaryingScales(float value) { m_varyingScales.factors.fill(value); }

// ---- Auto-save --------------------------------------------------------------------

AutoSaveIdleResult AutoSaveIdleStep(std::int32_t autoSaveMinutes, bool& due,
                                    std::span<AutoSaveTarget* const> documents) {
  AutoSaveIdleResult result;
  // Does nothing when auto-save is off or the interval has not yet run out.
  if (autoSaveMinutes <= 0 || !due) return result;
  result.ran = true;
  // Cleared before the round; it is set again below only if a document was busy.
  due = false;
  for (AutoSaveTarget* doc : documents) {
    if (!doc || !doc->IsModified()) continue;
    const int command = doc->RunningCommand();
    // A document in the middle of a command is not saved now, but the others still get their turn.
    if (command != kIdleSelect && command != kIdleSelectPoint) {
      result.busy = true;
      continue;
    }
    if (doc->AutoSave()) {
      doc->MarkAutoSaved();
      ++result.saved;
    } else {
      // A failed save does not set busy, so by itself it is not repeated at the next idle step but
      // waits for the next interval.
      ++result.failed;
    }
  }
  if (result.busy) {
    // Keeps the save due, so a later idle step tries again without waiting for the timer.
    due = true;
  } else {
    // Minutes to milliseconds: 10 gives 600000. The minutes are positive here because of the first
    // check, so the cast to unsigned is sound.
    result.timerMs = static_cast<std::uint32_t>(autoSaveMinutes) * 60000u;
  }
  return result;
}
