// The headless host: a drawing of its own and a record of the program's effects.

#include "macro/headlesshost.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/plane.h"
#include "macro/runner.h"

namespace macro {

// Stands in for the window, drawing and engine while a macro program runs: prompts, status lines
// and drawn text become lines in trace, while input boxes and key waits take prepared answers.
// PostCommand carries nothing out; it queues the id, and AnswerCommands later reports it to the
// runner as taken and finished. SetWaitMode feeds the same queue, with id 0 for a resume. Entity
// queries and edits work directly on the entities vector, and system values come from two maps.
void HeadlessMacroHost::Record(std::string line) { trace.push_back(std::move(line)); }

bool HeadlessMacroHost::PostCommand(std::uint16_t commandId) {
  // A stop is recorded but not queued, so AnswerCommands never sees it.
  if (commandId == kCmdStopMacro) {
    Record("stop");
    return true;
  }
  Record("cmd " + std::to_string(commandId));
  posted.push_back(commandId);
  return true;
}

namespace {

// Scans the whole map, since its ordering is case-sensitive and find() would miss "line" for
// "LINE". If two keys differ only in case, the first in map order wins. 0 means not found, so no
// name should map to 0.
std::uint16_t FindName(const std::map<std::string, std::uint16_t>& names, std::string_view name) {
  for (const auto& [key, id] : names) {
    if (key.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < key.size() && same; ++i)
      same = AsciiUpper(key[i]) == AsciiUpper(name[i]);
    if (same) return id;
  }
  return 0;
}

}  // namespace

std::uint16_t HeadlessMacroHost::CommandIdFromName(std::string_view name) { return FindName(commandNames, name); }

std::uint16_t HeadlessMacroHost::ParameterIdFromName(std::string_view name) {
  return FindName(parameterNames, name);
}

void HeadlessMacroHost::AddPendingPoint(std::uint16_t parameterId, std::string_view value) {
  Record("point " + std::to_string(parameterId) + " " + std::string(value));
}

void HeadlessMacroHost::AddPendingParameter(std::uint16_t parameterId, std::string_view value) {
  Record("param " + std::to_string(parameterId) + " " + std::string(value));
}

void HeadlessMacroHost::SetWaitMode(int mode) {
  Record("wait " + std::to_string(mode));
  // Modes 5 and 6 wait for a resume: it comes with the next answers.
  if (mode == kWaitActivate || mode == kWaitResume) posted.push_back(0);
}

// Callbacks into the runner may post further commands; these join the back of the queue and are
// answered in the same call until the limit is reached or the runner stops.
int HeadlessMacroHost::AnswerCommands(CMacroRunner& runner, int limit) {
  int answered = 0;
  while (!posted.empty() && answered < limit && !runner.IsStopped()) {
    const std::uint16_t id = posted.front();
    // Popped before the runner is called, so the front is settled when callbacks add to the queue.
    posted.pop_front();
    ++answered;
    if (id == kCmdProgramPoints) {
      // With 3 points wanted and 2 clicks, n is 2. The clicks are not used up, so the next such
      // command gets them again from the start.
      const int n = std::min(pointsWanted, static_cast<int>(clicks.size()));
      runner.SetProgramPoints(clicks.data(), n);
    }
    // Id 0 is the resume queued by SetWaitMode: no command was taken, only the finish is reported.
    if (id != 0) runner.OnCommandTaken(id);
    runner.OnCommandFinished(id);
  }
  return answered;
}

int HeadlessMacroHost::ShowMessageBox(std::string_view text, std::string_view caption, unsigned style) {
  if (traceBoxes) {
    std::string line = "box ";
    line += caption;
    line += '|';
    // Line breaks become '|' so that one box stays one trace line.
    for (char c : text) line += c == '\n' ? '|' : c;
    Record(line);
  }
  // The low four style bits choose the buttons; 0 is a plain OK box, whose answer is 1 whatever
  // boxAnswer holds.
  return (style & 0x0F) == 0 ? 1 : boxAnswer;
}

bool HeadlessMacroHost::AskInput(std::string_view prompt, std::string& answer) {
  Record("input " + std::string(prompt));
  // On either kind of cancel the caller's string stays untouched; a queued nullopt is used up, so
  // the next call gets the answer after it.
  if (answers.empty()) return false;
  std::optional<std::string> a = answers.front();
  answers.pop_front();
  if (!a) return false;
  answer = *a;
  return true;
}

void HeadlessMacroHost::ShowStatusText(std::string_view text) { Record("status " + std::string(text)); }

void HeadlessMacroHost::SetProgramPrompt(std::string_view text) { Record("prompt " + std::string(text)); }

int HeadlessMacroHost::WaitForKey() {
  if (keys.empty()) return 0;
  const int key = keys.front();
  keys.pop_front();
  return key;
}

void HeadlessMacroHost::OpenOutputWindow(int rows, int columns) {
  outputWindow = true;
  Record("window " + std::to_string(rows) + " " + std::to_string(columns));
}

void HeadlessMacroHost::CloseOutputWindow() {
  outputWindow = false;
  Record("wclose");
}

void HeadlessMacroHost::DrawOutputText(int column, int row, std::string_view text, std::uint32_t textColor,
                                       std::uint32_t backColor) {
  char colors[40];
  std::snprintf(colors, sizeof(colors), " %06x/%06x", textColor, backColor);
  Record("draw " + std::to_string(column) + " " + std::to_string(row) + " " + std::string(text) + colors);
}

void HeadlessMacroHost::ClearOutputWindow() { Record("cls"); }

ProgramStart HeadlessMacroHost::StartExecutable(const std::string& path, const std::vector<std::string>& arguments) {
  // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole path.
  std::string line = "run " + path.substr(path.find_last_of('/') + 1);
  for (const std::string& a : arguments) line += " " + a;
  Record(line);
  return allowExecutables ? ProgramStart::kStarted : ProgramStart::kRefused;
}

bool HeadlessMacroHost::ReadEntity(int index, EntityRecord& record, PointRecord* points, int maxPoints, int& count,
                                   std::string& text) {
  if (index < 0 || index >= EntityCount()) return false;
  const Entity& e = entities[static_cast<std::size_t>(index)];
  record = e.record;
  // count is the full number of points even when fewer are copied: 10 points with maxPoints 4 fill
  // 4 entries and report 10.
  count = static_cast<int>(e.points.size());
  for (int i = 0; i < count && i < maxPoints; ++i) points[i] = e.points[static_cast<std::size_t>(i)];
  text = e.text;
  return true;
}

int HeadlessMacroHost::EntityAttribute(int index, int attribute) {
  const EntityRecord& r = entities[static_cast<std::size_t>(index)].record;
  const auto color = static_cast<std::uint32_t>(r.color);
  switch (attribute) {
    case 1: return r.entityType;
    case 2: return r.mark;
    case 3: return r.layer;
    case 4: return r.group;
    case 5: return static_cast<int>(color & 0xFF);
    case 6: return static_cast<int>((color >> 8) & 0xFF);
    case 7: return static_cast<int>((color >> 16) & 0xFF);
    default: return r.solid;
  }
}

void HeadlessMacroHost::SetEntityAttribute(int index, int attribute, int value) {
  EntityRecord& r = entities[static_cast<std::size_t>(index)].record;
  auto setByte = [&](int shift) {
    // Replaces one colour byte and sets the top byte to 02: 0x02112233 with shift 8 and value
    // 0x1FF becomes 0x0211FF33.
    auto color = static_cast<std::uint32_t>(r.color) & 0x00FFFFFFu;
    color = (color & ~(0xFFu << shift)) | ((static_cast<std::uint32_t>(value) & 0xFF) << shift);
    r.color = static_cast<std::int32_t>(color | 0x02000000u);
  };
  switch (attribute) {
    case 1: r.entityType = static_cast<std::uint8_t>(value); break;
    case 2:
      // Clearing removes only the selected bit. Setting overwrites the whole mark with 1, but
      // leaves an already selected entity's mark as it is.
      if (value == 0) r.mark &= static_cast<std::uint8_t>(~kMarkSelected);
      else if (!(r.mark & kMarkSelected)) r.mark = 1;
      break;
    case 3: r.layer = static_cast<std::uint8_t>(value); break;
    case 4: r.group = static_cast<std::int16_t>(value & 0x3FFF); break;
    case 5: setByte(0); break;
    case 6: setByte(8); break;
    case 7: setByte(16); break;
    default: r.solid = static_cast<std::int16_t>(value & 0x3FFF); break;
  }
}

int HeadlessMacroHost::SelectedCount() {
  int n = 0;
  for (const Entity& e : entities)
    if (e.record.mark & kMarkSelected) ++n;
  return n;
}

// n counts down only on selected entities. The result is a 1-based number, 0 when there are fewer
// than n: with indexes 1 and 3 selected, n = 2 gives 4.
int HeadlessMacroHost::NthSelected(int n) {
  for (std::size_t i = 0; i < entities.size(); ++i)
    if ((entities[i].record.mark & kMarkSelected) && --n == 0) return static_cast<int>(i) + 1;
  return 0;
}

bool HeadlessMacroHost::CursorPoint(PointRecord& out) {
  if (!haveView) return false;
  out = cursor;
  return true;
}

double HeadlessMacroHost::EntityArea(int index) {
  std::vector<PointRecord> p = entities[static_cast<std::size_t>(index)].points;
  const int n = static_cast<int>(p.size());
  p.push_back(PointRecord{});
  // fabs drops the sign that depends on the outline's direction. Area scales with the square of
  // the unit: 500 at unit 10 gives 5.
  return std::fabs(PolygonArea(p.data(), n)) / (frame.unit * frame.unit);
}

// Sums the segments between neighbouring points without closing the outline, so fewer than two
// points give 0. (0,0), (3,0), (3,4) at unit 1 give 7.
double HeadlessMacroHost::EntityLength(int index) {
  const std::vector<PointRecord>& p = entities[static_cast<std::size_t>(index)].points;
  double sum = 0.0;
  for (std::size_t i = 1; i < p.size(); ++i)
    sum += std::sqrt((p[i].x - p[i - 1].x) * (p[i].x - p[i - 1].x) + (p[i].y - p[i - 1].y) * (p[i].y - p[i - 1].y) +
                     (p[i].z - p[i - 1].z) * (p[i].z - p[i - 1].z));
  return sum / frame.unit;
}

bool HeadlessMacroHost::WorldToView(const PointRecord& world, double& x, double& y) {
  if (!haveView) return false;
  x = world.x;
  y = -world.y;
  return true;
}

double HeadlessMacroHost::GetSystemValue(int code, int*) {
  // find() rather than operator[], so that reading an unset code adds no entry.
  const auto it = values.find(code);
  return it == values.end() ? 0.0 : it->second;
}

bool HeadlessMacroHost::MayWriteFile(const std::string& path) {
  if (writableFolder.empty()) return true;
  std::error_code ec;
  // Resolves ".." and existing links on both sides, so the comparison sees real locations; the
  // file itself need not exist yet.
  const std::filesystem::path folder = std::filesystem::weakly_canonical(writableFolder, ec);
  if (ec) return false;
  const std::filesystem::path file = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
  if (ec) return false;
  // Inside the folder: every component of the folder leads the file's path.
  auto f = file.begin();
  // Compares whole components, not characters: folder /a/b does not admit /a/bc/x.
  for (auto d = folder.begin(); d != folder.end(); ++d, ++f)
    if (f == file.end() || *d != *f) return false;
  // The folder's own path is refused; at least one component must follow it.
  return f != file.end();
}

std::string HeadlessMacroHost::GetSystemString(int code) {
  const auto it = strings.find(code);
  return it == strings.end() ? std::string() : it->second;
}

}  // namespace macro
