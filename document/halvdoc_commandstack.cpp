// The document's command stack: the entries of the running and the
// interrupted commands, their entered points, text and picked items; and the
// selection's handle points with their automation mirror.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "core/inifile.h"
#include "app/commandids.h"
#include "document/halvdoc.h"
#include "view/halvview.h"

namespace {

using Entry = CHALVDoc::CommandStackEntry;
// The block begins with the 32-bit index of the top entry, -1 when it holds none, and the entries
// follow without a gap: entry i starts at byte kTopBytes + i * sizeof(Entry).
constexpr std::size_t kTopBytes = sizeof(std::int32_t);

static_assert(sizeof(Entry) == (kCommandStackBytes - kTopBytes) / 2, "the reset makes room for two entries");

std::size_t BytesFor(std::int32_t entries) { return kTopBytes + static_cast<std::size_t>(entries) * sizeof(Entry); }

// The locked stack block: the top index and the entries that fit the block.
class StackView {
 public:
  // The block stays locked as long as the view lives, so any resizing has to be done before a view
  // is made.
  explicit StackView(platform::MemHandle h) : lock_(h), size_(platform::MemSize(h)) {}
  explicit operator bool() const { return static_cast<bool>(lock_); }
  std::int32_t Top() const {
    std::int32_t top = -1;
    std::memcpy(&top, lock_.get(), kTopBytes);
    return top;
  }
  void SetTop(std::int32_t top) { std::memcpy(lock_.get(), &top, kTopBytes); }
  std::int32_t Room() const {
    // Only whole entries count; a remainder smaller than one entry gives no room.
    return size_ < kTopBytes ? 0 : static_cast<std::int32_t>((size_ - kTopBytes) / sizeof(Entry));
  }
  // Entry i when it lies within 0..top and inside the block; else null.
  Entry* At(std::int32_t i) const {
    // Both limits matter: the stored top may lie past what the block holds, and the block may hold
    // more than is in use. A new entry is therefore reachable only after SetTop has raised the top
    // to it.
    if (i < 0 || i > Top() || i >= Room()) return nullptr;
    return reinterpret_cast<Entry*>(lock_.get() + kTopBytes + static_cast<std::size_t>(i) * sizeof(Entry));
  }

 private:
  platform::MemLockGuard<std::uint8_t> lock_;
  std::size_t size_;
};

// The comparison is exact, without a tolerance, and ignores w and flag.
bool SameXYZ(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Clamped because the count comes from the block and is used as an index and a copy length.
std::int32_t StoredPoints(const Entry& e) { return std::clamp(e.pointCount, 0, CHALVDoc::kCommandMaxPoints); }

// Zeroes the entry, of its points only the first pointsWritten (the rest
// are zero already): an entry is 165 KB, most of it points never entered.
void ZeroEntry(Entry& e, std::int32_t pointsWritten) {
  // Three pieces are cleared: all before the points, the written points, and all from text on.
  // This relies on text following points in the entry; a too small pointsWritten would leave old
  // coordinates in place.
  auto* bytes = reinterpret_cast<unsigned char*>(&e);
  const std::size_t pointsAt = offsetof(Entry, points);
  const std::size_t afterPoints = offsetof(Entry, text);
  const auto written = static_cast<std::size_t>(std::clamp(pointsWritten, 0, CHALVDoc::kCommandMaxPoints));
  std::memset(bytes, 0, pointsAt);
  std::memset(bytes + pointsAt, 0, written * sizeof(PointRecord));
  std::memset(bytes + afterPoints, 0, sizeof(Entry) - afterPoints);
}

void MakeEntry(Entry& e, std::int32_t pointsWritten, std::uint16_t commandId, std::uint16_t startFlags,
               std::int32_t dialogShown) {
  // Zeroing comes first as it also wipes the three fields set below; the point count, item count
  // and text stay zero.
  ZeroEntry(e, pointsWritten);
  e.commandId = commandId;
  e.startFlags = startFlags;
  e.dialogShown = dialogShown;
}

}  // namespace

template <typename Fn>
bool CHALVDoc::AccessCommandEntry(std::int32_t entry, Fn&& fn) const {
  // Runs fn on the entry while the block is locked. When it returns false fn was not called, so
  // the defaults callers set beforehand are their results for a missing entry.
  StackView stack(m_commandStack.Handle());
  if (!stack) return false;
  Entry* e = stack.At(entry);
  if (!e) return false;
  fn(*e);
  return true;
}

template <typename Fn>
bool CHALVDoc::AccessTopEntry(std::int32_t minTop, Fn&& fn) const {
  // minTop 0 accepts the base entry too; minTop 1 asks for a command above it, so with the top at
  // 0 such a call does nothing and returns false.
  StackView stack(m_commandStack.Handle());
  if (!stack || stack.Top() < minTop) return false;
  Entry* e = stack.At(stack.Top());
  if (!e) return false;
  fn(*e);
  return true;
}

std::int32_t CHALVDoc::GetCommandStackTop() const {
  StackView stack(m_commandStack.Handle());
  // A block that cannot be locked reads like an empty stack.
  return stack ? stack.Top() : -1;
}

int CHALVDoc::PushCommandEntry(std::uint16_t commandId, std::uint16_t startFlags) {
  std::int32_t top = GetCommandStackTop();
  // Room is made before the lock is taken, since resizing may move the block. With top 1 this
  // ensures three entries, so entry 2 is certain to fit below.
  if (top < -1 || !ReserveCommandEntry()) return 0;
  StackView stack(m_commandStack.Handle());
  if (!stack) return 0;
  // On an empty stack At(-1) is null and nothing is marked as interrupted.
  if (Entry* below = stack.At(top)) below->startFlags |= kStartInterrupted;
  // The top is raised first because At refuses an index above it.
  stack.SetTop(++top);
  MakeEntry(*stack.At(top), TakeCommandPointsWritten(top), commandId, startFlags, m_nCommandDialogShown);
  m_nEnteredPoints = 0;
  return 1;
}

int CHALVDoc::PopCommandEntry() {
  StackView stack(m_commandStack.Handle());
  if (!stack || stack.Top() < 0) return 0;
  // The popped entry keeps its bytes; the push that uses the place again clears them.
  stack.SetTop(stack.Top() - 1);
  // The interrupted command finds its points again.
  const Entry* e = stack.At(stack.Top());
  m_nEnteredPoints = e ? StoredPoints(*e) : 0;
  return 1;
}

int CHALVDoc::GetCommandText(std::string& out) const {
  // The path string is used only when there is no entry at all; an entry with empty text gives an
  // empty result and 0. strnlen stops at the end of the field.
  if (!AccessTopEntry(0, [&](Entry& e) { out.assign(e.text, strnlen(e.text, sizeof e.text)); })) {
    out = GetPathString(0);
  }
  return out.empty() ? 0 : 1;
}

void CHALVDoc::SetCommandText(std::string_view text) {
  const bool stored = AccessTopEntry(0, [&](Entry& e) {
    // Clearing the whole field removes the tail of a longer earlier text, and the copy leaves the
    // last byte as the terminating zero. Longer text is cut.
    std::memset(e.text, 0, sizeof e.text);
    std::memcpy(e.text, text.data(), std::min(text.size(), sizeof e.text - 1));
  });
  if (!stored) SetPathString(0, text);
}

void CHALVDoc::SetCommandPath(std::string path) {
  ExpandProgramFolderPath(path);
  SetCommandText(path);
}

int CHALVDoc::GetStartFlags4800() const {
  int flags = 0;
  // The base entry's flags are not consulted: with the top at 0 the result is 0.
  AccessTopEntry(1, [&](Entry& e) { flags = e.startFlags & (kStartByAutomation | kStartByMacro); });
  return flags;
}

int CHALVDoc::GetStartFlag4000() const { return GetStartFlags4800() & kStartByAutomation; }
int CHALVDoc::GetStartFlag0800() const { return GetStartFlags4800() & kStartByMacro; }

std::int32_t CHALVDoc::GetCommandStackValue() const {
  std::int32_t value = 0;
  AccessTopEntry(1, [&](Entry& e) { value = e.dialogShown; });
  return value;
}

void CHALVDoc::SetCommandStackValue(std::int32_t value) {
  // With only the base entry on the stack the value is dropped silently.
  AccessTopEntry(1, [&](Entry& e) { e.dialogShown = value; });
}

int CHALVDoc::GetCommandItems(CommandItem* out, int maximum) const {
  int n = 0;
  AccessTopEntry(1, [&](Entry& e) {
    // Items past the fourth are counted but never stored.
    n = std::clamp(std::min(e.itemCount, maximum), 0, kCommandMaxItems);
    std::copy(e.items, e.items + n, out);
  });
  return n;
}

void CHALVDoc::SetCommandItem(const CommandItem& item, int slot) {
  AccessTopEntry(1, [&](Entry& e) {
    // Slot -1 appends. Another slot within range is overwritten and raises the count when needed:
    // slot 2 with a count of 1 makes it 3. Other slots are ignored.
    if (slot == -1) {
      const std::int32_t old = e.itemCount++;
      if (old >= 0 && old < kCommandMaxItems) e.items[old] = item;
    } else if (slot >= 0 && slot < kCommandMaxItems) {
      e.items[slot] = item;
      if (slot >= e.itemCount) e.itemCount = slot + 1;
    }
  });
}

std::uint16_t CHALVDoc::GetCommandIdAt(std::int32_t entry) const {
  std::uint16_t id = 0;
  AccessCommandEntry(entry, [&](Entry& e) { id = e.commandId; });
  return id;
}

int CHALVDoc::SetCommandIdAt(std::int32_t entry, std::uint16_t id) {
  return AccessCommandEntry(entry, [&](Entry& e) { e.commandId = id; }) ? 1 : 0;
}

std::int32_t CHALVDoc::GetCommandPointCountAt(std::int32_t entry) const {
  // -1 tells a missing entry from one without points. The count is returned as stored, not
  // clamped.
  std::int32_t count = -1;
  AccessCommandEntry(entry, [&](Entry& e) { count = e.pointCount; });
  return count;
}

int CHALVDoc::SetStartFlagsAt(std::int32_t entry, std::uint16_t flags) {
  return AccessCommandEntry(entry, [&](Entry& e) { e.startFlags = flags; }) ? 1 : 0;
}

std::uint16_t CHALVDoc::GetStartFlagsAt(std::int32_t entry) const {
  std::uint16_t flags = 0;
  AccessCommandEntry(entry, [&](Entry& e) { flags = e.startFlags; });
  return flags;
}

int CHALVDoc::GetCommandPointsAt(std::int32_t entry, PointRecord* out, std::int32_t maximum) const {
  std::int32_t n = 0;
  AccessCommandEntry(entry, [&](Entry& e) {
    n = std::clamp(std::min(StoredPoints(e), maximum), 0, kCommandMaxPoints);
    std::copy(e.points, e.points + n, out);
  });
  return n;
}

void CHALVDoc::SetCommandPoints(const PointRecord* points, std::int32_t count) {
  const std::int32_t n = std::clamp(count, 0, kCommandMaxPoints);
  const bool set = AccessTopEntry(0, [&](Entry& e) {
    std::copy(points, points + n, e.points);
    e.pointCount = n;
  });
  // The running count and the written mark change only when the points were really stored; the
  // mark lets a later clearing of this entry reach all of them.
  if (set) {
    m_nEnteredPoints = n;
    NoteCommandPointsWritten(GetCommandStackTop(), n);
  }
}

int CHALVDoc::AppendCommandPoint(PointRecord point, bool flattenIn2D, bool mark) {
  bool stored = false;
  std::int32_t written = 0;
  AccessTopEntry(0, [&](Entry& e) {
    const std::int32_t n = StoredPoints(e);
    if (n >= kCommandMaxPoints) return;  // the entry is full: the point is refused
    written = n + 1;
    const bool repeated = std::any_of(e.points, e.points + n, [&](const PointRecord& p) { return SameXYZ(p, point); });
    // w tells whether the position is new: after (0,0,0) and (10,0,0), another (0,0,0) is stored
    // with w 0, while (5,0,0) gets w 1.
    point.w = repeated ? 0.0 : 1.0;
    point.flag = 0;
    // The flattening goes into a copy, so point keeps its z for the mark drawn below.
    PointRecord kept = point;
    if (flattenIn2D && m_n2DDrawing) kept.z = 0.0;
    e.points[n] = kept;
    e.pointCount = n + 1;
    stored = true;
  });
  // A refused point leaves the counter, the written mark and the views as they were.
  if (!stored) return 0;
  NoteCommandPointsWritten(GetCommandStackTop(), written);
  ++m_nEnteredPoints;
  // The mark of a new point (w 1) at the point as given, in every view; Pan
  // and Sketch mark nothing.
  if (mark && m_wRunningCommand != kCmdPan && m_wRunningCommand != kCmdSketch)
    if (CHALVView* view = ActiveDrawingView()) view->ToggleEnteredPointMark(point);
  return 1;
}

int CHALVDoc::AddCommandPoint(PointRecord point) { return AppendCommandPoint(point, true, true); }

int CHALVDoc::AddCommandPointFromView(PointRecord point, int markFlag) {
  // Unlike AddCommandPoint, this keeps the point's z even in a 2-D drawing and lets the caller
  // choose whether it is marked.
  return AppendCommandPoint(point, false, markFlag != 0);
}

int CHALVDoc::DropLastCommandPoint() {
  bool dropped = false;
  AccessTopEntry(0, [&](Entry& e) {
    const std::int32_t n = StoredPoints(e);
    if (n == 0) return;
    e.pointCount = n - 1;
    // There may not be more items than points left: 3 points with 3 items become 2 and 2, while 4
    // points with 2 items become 3 and 2.
    e.itemCount = std::min(e.itemCount, e.pointCount);
    dropped = true;
  });
  if (!dropped) return 0;
  if (m_nEnteredPoints > 0) --m_nEnteredPoints;
  return 1;
}

int CHALVDoc::GetLastCommandPoint(PointRecord& out) const {
  // out is left untouched when the entry is missing or has no points.
  bool found = false;
  AccessTopEntry(0, [&](Entry& e) {
    const std::int32_t n = StoredPoints(e);
    if (n == 0) return;
    out = e.points[n - 1];
    found = true;
  });
  return found ? 1 : 0;
}

void CHALVDoc::SetHandlePoints(const PointRecord* points, std::int32_t count) {
  if (count <= 0 || !points) {
    m_handles.count = 0;
    return;
  }
  // The mirror holds coordinates in drawing units: x 50 with a unit of 10 is stored as 5. A unit
  // of 0 counts as 1 to avoid the division by zero.
  const double unit = m_dDrawingUnit != 0.0 ? m_dDrawingUnit : 1.0;
  auto store = [&](const PointRecord& p) {
    const auto k = static_cast<std::size_t>(m_handles.count);
    m_handles.points[k] = p;
    m_dHandle[3 * k] = p.x / unit;
    m_dHandle[3 * k + 1] = p.y / unit;
    m_dHandle[3 * k + 2] = p.z / unit;
    ++m_handles.count;
  };
  m_handles.count = 0;
  store(points[0]);
  // Repeated points are skipped; a fourth distinct point finds no room.
  for (std::int32_t i = 1; i < count && m_handles.count < 3; ++i) {
    const PointRecord* begin = m_handles.points;
    if (std::none_of(begin, begin + m_handles.count, [&](const PointRecord& h) { return SameXYZ(h, points[i]); })) {
      store(points[i]);
    }
  }
}

// ---- Entered points of the top entry ------------------------------------------------

void CHALVDoc::SetCommandPoint(const PointRecord& point, std::int32_t index) {
  if (index < 0 || index >= kCommandMaxPoints) return;
  // The point count does not change here, but the written mark must cover the index, or clearing
  // the entry would miss a point set past the count.
  if (AccessTopEntry(0, [&](Entry& e) { e.points[index] = point; }))
    NoteCommandPointsWritten(GetCommandStackTop(), index + 1);
}

void CHALVDoc::GetCommandPoint(PointRecord& out, std::int32_t index) const {
  // Only the array limit is checked, not the point count; out stays as it was when nothing is
  // read.
  if (index < 0 || index >= kCommandMaxPoints) return;
  AccessTopEntry(0, [&](Entry& e) { out = e.points[index]; });
}

void CHALVDoc::CopyCommandPoints(PointRecord* out, std::int32_t& count) const {
  // out must have room for as many as kCommandMaxPoints points.
  count = 0;
  AccessTopEntry(0, [&](Entry& e) {
    count = StoredPoints(e);
    std::copy(e.points, e.points + count, out);
  });
}

void CHALVDoc::CopyCommandPointsToList(std::vector<PointRecord>& list, std::int32_t& count) const {
  count = 0;
  AccessTopEntry(0, [&](Entry& e) {
    count = StoredPoints(e);
    // The points go behind what the list already holds; count is the number added, not the list's
    // size.
    list.insert(list.end(), e.points, e.points + count);
  });
}

void CHALVDoc::GetCommandStackTop(std::uint16_t& commandId, PointRecord* points, std::int32_t& count,
                                  std::string& text) const {
  // Without an entry only count is set; the id, points and text keep the caller's values.
  count = 0;
  AccessTopEntry(0, [&](Entry& e) {
    commandId = e.commandId;
    count = StoredPoints(e);
    std::copy(e.points, e.points + count, points);
    text.assign(e.text, strnlen(e.text, sizeof e.text));
  });
}

// ---- The engine's stack steps ---------------------------------------------------------

void CHALVDoc::NoteCommandPointsWritten(std::int32_t entry, std::int32_t end) {
  if (entry < 0) return;
  // The marks belong to one block. When the handle differs they say nothing about the new block
  // and are dropped.
  if (m_commandPointsBlock != m_commandStack.Handle()) {
    m_commandPointsWritten.clear();
    m_commandPointsBlock = m_commandStack.Handle();
  }
  const auto at = static_cast<std::size_t>(entry);
  if (at >= m_commandPointsWritten.size()) m_commandPointsWritten.resize(at + 1, 0);
  // The mark only grows: 50 points followed by a set of 3 keeps it at 50, because the other 47
  // still lie in the entry.
  m_commandPointsWritten[at] = std::max(m_commandPointsWritten[at], std::min(end, kCommandMaxPoints));
}

std::int32_t CHALVDoc::TakeCommandPointsWritten(std::int32_t entry) {
  // A block of its own was made zeroed: nothing written into it yet. A
  // block that shrank and grew again is zeroed where it grew; the marks of
  // the entries it lost only make the clearing longer than needed.
  if (m_commandPointsBlock != m_commandStack.Handle()) return 0;
  const auto at = static_cast<std::size_t>(entry);
  if (entry < 0 || at >= m_commandPointsWritten.size()) return 0;
  // Taking the mark resets it, so the caller has to clear the entry with the value returned.
  return std::exchange(m_commandPointsWritten[at], 0);
}

bool CHALVDoc::ReserveCommandEntry() {
  platform::MemHandle h = m_commandStack.Handle();
  if (!h) return false;
  const std::int32_t top = std::max(GetCommandStackTop(), 0);
  // Entries 0 to top and one more; an empty stack is treated like top 0 and gets two. The block is
  // never shrunk here, and added bytes come zeroed, as ZeroEntry expects of points not noted as
  // written.
  const std::size_t wanted = BytesFor(top + 2);
  return platform::MemSize(h) >= wanted ||
         platform::MemReAllocWithRetry(h, wanted, platform::kMemMoveable | platform::kMemZeroInit);
}

void CHALVDoc::ResetCommandStackTo(std::int32_t top, std::uint16_t commandId, std::uint16_t startFlags) {
  platform::MemHandle h = m_commandStack.Handle();
  if (!h) return;
  // The block goes back to two entries; one that cannot be resized stays
  // in use as it is.
  platform::MemReAllocWithRetry(h, BytesFor(2), platform::kMemMoveable | platform::kMemZeroInit);
  StackView stack(h);
  // If the block has no room for the wanted top, the stack stays unchanged.
  if (!stack || stack.Room() < top + 1) return;
  // Entries below the new top keep their content.
  stack.SetTop(top);
  MakeEntry(*stack.At(top), TakeCommandPointsWritten(top), commandId, startFlags, m_nCommandDialogShown);
}

void CHALVDoc::StartCommandEntry(std::uint16_t commandId, std::uint16_t startFlags) {
  // The command goes into entry 1 and replaces what was there and above; base entry 0 is kept.
  ResetCommandStackTo(1, commandId, startFlags);
}

void CHALVDoc::ClearCommandStack() { ResetCommandStackTo(0, 0, 0); }

void CHALVDoc::ResetBaseCommandEntry() {
  // Only entry 0 is remade; the top and the entries above it stay.
  AccessCommandEntry(0, [&](Entry& e) { MakeEntry(e, TakeCommandPointsWritten(0), 0, 0, m_nCommandDialogShown); });
}

void CHALVDoc::ClearTopCommandEntry() {
  AccessTopEntry(0, [](Entry& e) {
    // The id, flags and text survive. The old points stay in the array behind a count of 0, still
    // covered by their written mark.
    e.pointCount = 0;
    e.itemCount = 0;
  });
}

void CHALVDoc::AppendEntryOnePoint(const PointRecord& point) {
  // The point goes to entry 1 even when another command lies above it, and is stored as given: no
  // test for repeats, no flattening and no mark in the views.
  AccessCommandEntry(1, [&](Entry& e) {
    const std::int32_t n = StoredPoints(e);
    if (n >= kCommandMaxPoints) return;
    e.points[n] = point;
    e.pointCount = n + 1;
    ++m_nEnteredPoints;
    NoteCommandPointsWritten(1, n + 1);
  });
}
