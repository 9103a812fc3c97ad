// Mouse cursors: the program's cursors and the animated wait cursor read
// from the animated cursor file (the cursor each command shows is chosen in
// app/halvapp_cursors.cpp).

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/window/cursor.h"
#include "platform/storage/inputfile.h"
#include "platform/window/messages.h"

namespace {

// ---- Animated cursor file -----------------------------------------------------------

std::uint32_t ReadU32(const std::uint8_t* p) {
  // The bytes are put together low byte first, so the result does not depend on the machine's byte
  // order or on the pointer's alignment. Each byte is widened before its shift because a plain int
  // could not hold a top byte of 128 or more shifted by 24.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t ReadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
bool IsTag(const std::uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// Frames and steps are far fewer in any real file; more means damage.
constexpr std::uint32_t kMaxAniFrames = 1024;
// Default step time when the header gives none (1/60 s units).
constexpr int kDefaultJiffies = 10;

// The hot spot of an ICO/CUR image: a cursor file (type 2) keeps it in its
// first directory entry; an icon has none.
void ReadHotSpot(AppCursors::AniFrame& frame) {
  const std::vector<std::uint8_t>& d = frame.image;
  // 22 bytes are the 6-byte directory header plus one 16-byte entry, so the reads at 10 and 12
  // stay inside the image. When the test fails, the frame keeps the hot spot it came with.
  if (d.size() < 22 || ReadU16(&d[2]) != 2 || ReadU16(&d[4]) == 0) return;
  frame.hotX = ReadU16(&d[10]);
  frame.hotY = ReadU16(&d[12]);
}

struct AniHeader {
  std::uint32_t frames = 0;
  std::uint32_t steps = 0;
  std::uint32_t rate = 0;
  bool found = false;
};

// The chunks of a LIST "fram": one "icon" chunk per frame.
bool ReadFrameList(const std::uint8_t* p, std::size_t size, AppCursors::AniData& out) {
  std::size_t pos = 0;
  while (pos + 8 <= size) {
    const std::uint32_t len = ReadU32(p + pos + 4);
    // The loop condition guarantees pos + 8 <= size, so this subtraction cannot wrap, and a huge
    // length from a damaged file is refused before anything is copied. Frames already appended
    // stay in `out`, so a caller must drop it on false.
    if (len > size - pos - 8) return false;
    if (IsTag(p + pos, "icon")) {
      if (out.frames.size() >= kMaxAniFrames) return false;
      AppCursors::AniFrame f;
      f.image.assign(p + pos + 8, p + pos + 8 + len);
      ReadHotSpot(f);
      out.frames.push_back(std::move(f));
    }
    // Chunks start at even offsets: a length of 5 takes 8 + 5 + 1 = 14 bytes. The pad byte is not
    // counted in the length.
    pos += 8 + len + (len & 1);
  }
  return true;
}

// Replaces what `out` held, so the last of several chunks of one kind wins. Bytes after the last
// whole value are ignored: a length of 10 gives two values. A value too large for int turns
// negative, which ParseAni refuses in a sequence and StepMs replaces with the default time.
bool ReadU32Array(const std::uint8_t* p, std::uint32_t len, std::vector<int>& out) {
  if (len / 4 > kMaxAniFrames) return false;
  out.clear();
  for (std::uint32_t i = 0; i + 4 <= len; i += 4) out.push_back(static_cast<int>(ReadU32(p + i)));
  return true;
}

// ---- Program cursors ---------------------------------------------------------------

using platform::StandardCursor;

// Stand-ins for the program's cursor images: the nearest standard shape.
struct ResourceCursorShape {
  int id;
  StandardCursor shape;
};
constexpr ResourceCursorShape kResourceCursors[] = {
    {1000, StandardCursor::kArrow},    {1001, StandardCursor::kCross},    {1002, StandardCursor::kCross},
    {1003, StandardCursor::kCross},    {1004, StandardCursor::kCross},    {1005, StandardCursor::kHand},
    {1011, StandardCursor::kHelp},     {1012, StandardCursor::kSizeAll},  {1013, StandardCursor::kSplitH},
    {1014, StandardCursor::kSplitV},   {1015, StandardCursor::kHand},     {1016, StandardCursor::kOpenHand},
    {1017, StandardCursor::kSizeNWSE}, {1018, StandardCursor::kSizeNESW}, {1019, StandardCursor::kSizeNS},
    {1020, StandardCursor::kSizeWE},   {1021, StandardCursor::kIBeam},    {1022, StandardCursor::kSizeAll},
    {1023, StandardCursor::kCross},    {1024, StandardCursor::kNo},       {1025, StandardCursor::kCross},
};

}  // namespace

// ---- AppCursors ------------------------------------------------------------------------

struct AppCursors::Impl {
  bool loaded = false;
  std::map<int, platform::Cursor> resource;
  // Holds either every frame of the file or none; `ani.sequence` indexes into it, so the two are
  // set and cleared together.
  std::vector<platform::Cursor> waitFrames;
  AniData ani;
  platform::SingleShotTimer animation;
  // A position in the playing order, not a frame number; WaitFrameAtStep turns it into a frame.
  std::size_t step = 0;
  // The wait cursor while it is shown.
  std::optional<platform::OverrideCursorScope> waitShown;

  // The timer's callback points at this object, so it is stopped before the members go.
  ~Impl() { StopAnimation(); }

  void StopAnimation() { animation.Stop(); }
  void EndWaitCursor() {
    // NextStep starts the timer again on each run, so clearing `waitShown` alone would leave it
    // ticking.
    StopAnimation();
    waitShown.reset();
  }
  // Shows the next step of the animation when its time has come.
  void NextStep() {
    // StepCount must not be zero here; BeginWait starts the timer just for two steps or more.
    step = (step + 1) % StepCount();
    if (waitShown) waitShown->Change(WaitFrameAtStep(step));
    animation.Start(StepMs(step), [this] { NextStep(); });
  }

  // Needs at least one wait frame and a step below StepCount. With the sequence 0, 1, 0 step 2
  // shows frame 0 again; without a sequence the step is the frame number.
  const platform::Cursor& WaitFrameAtStep(std::size_t s) const {
    const int frame = ani.sequence.empty() ? static_cast<int>(s) : ani.sequence[s];
    if (frame < 0 || static_cast<std::size_t>(frame) >= waitFrames.size()) return waitFrames.front();
    return waitFrames[static_cast<std::size_t>(frame)];
  }
  std::size_t StepCount() const { return ani.sequence.empty() ? waitFrames.size() : ani.sequence.size(); }
  int StepMs(std::size_t s) const {
    int j = s < ani.jiffies.size() ? ani.jiffies[s] : kDefaultJiffies;
    if (j <= 0) j = kDefaultJiffies;
    // Converts 1/60 s units to whole milliseconds, rounding down: the default 10 gives 10000 / 60
    // = 166.
    return j * 1000 / 60;
  }
};

AppCursors::AppCursors() : m_impl(std::make_unique<Impl>()) {}
AppCursors::~AppCursors() { Release(); }

// Gathers the chunks in whatever order they come and checks them against each other after the
// loop. On false `out` may be partly filled and must not be used.
bool AppCursors::ParseAni(const std::vector<std::uint8_t>& bytes, AniData& out) {
  out = AniData{};
  const std::uint8_t* p = bytes.data();
  if (bytes.size() < 12 || !IsTag(p, "RIFF") || !IsTag(p + 8, "ACON")) return false;
  // The size field leaves out the first 8 bytes of the file. With a field of 100, a 200-byte file
  // is read up to 108, and a 90-byte one up to its real end.
  const std::size_t end = std::min<std::size_t>(bytes.size(), 8 + static_cast<std::size_t>(ReadU32(p + 4)));
  AniHeader header;
  std::size_t pos = 12;
  while (pos + 8 <= end) {
    const std::uint8_t* chunk = p + pos;
    const std::uint32_t len = ReadU32(chunk + 4);
    if (len > end - pos - 8) return false;
    const std::uint8_t* data = chunk + 8;
    if (IsTag(chunk, "anih") && len >= 36) {
      header.frames = ReadU32(data + 4);
      header.steps = ReadU32(data + 8);
      header.rate = ReadU32(data + 28);
      header.found = true;
    } else if (IsTag(chunk, "rate")) {
      if (!ReadU32Array(data, len, out.jiffies)) return false;
    } else if (IsTag(chunk, "seq ")) {
      if (!ReadU32Array(data, len, out.sequence)) return false;
    } else if (IsTag(chunk, "LIST") && len >= 4 && IsTag(data, "fram")) {
      // The list's length includes its 4-byte type, so the frame chunks begin after it.
      if (!ReadFrameList(data + 4, len - 4, out)) return false;
    }
    pos += 8 + len + (len & 1);
  }
  if (!header.found || out.frames.empty()) return false;
  // Steps naming frames that do not exist make the file unusable.
  for (int f : out.sequence) {
    if (f < 0 || static_cast<std::size_t>(f) >= out.frames.size()) return false;
  }
  const std::size_t steps = out.sequence.empty() ? out.frames.size() : out.sequence.size();
  if (out.jiffies.size() != steps) {
    // A rate table of the wrong length is replaced as a whole, not padded: four steps with three
    // rates all get the header's rate, or the default when that is zero.
    out.jiffies.assign(steps, header.rate > 0 ? static_cast<int>(header.rate) : kDefaultJiffies);
  }
  return true;
}

void AppCursors::Load(const std::string& aniPath) {
  Release();
  Impl& d = *m_impl;
  if (CHALVApp::HasDisplay()) {
    for (const ResourceCursorShape& r : kResourceCursors) d.resource.emplace(r.id, platform::Cursor(r.shape));
  }
  // An animated cursor file of a few frames; a larger file is none.
  constexpr std::size_t kMaxCursorFileBytes = 4u << 20;
  std::string text;
  if (CHALVApp::HasDisplay() && platform::ReadSmallFile(aniPath, kMaxCursorFileBytes, text)) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    AniData ani;
    if (ParseAni(bytes, ani)) {
      std::vector<platform::Cursor> frames;
      for (const AniFrame& f : ani.frames) {
        platform::Cursor frame;
        // Stopping early leaves fewer frames than the file has, which the count below detects.
        if (!platform::Cursor::FromImageData(f.image, "ICO", f.hotX, f.hotY, frame)) break;
        frames.push_back(std::move(frame));
      }
      // A file with any frame that cannot be shown is not used at all.
      if (frames.size() == ani.frames.size()) {
        d.waitFrames = std::move(frames);
        d.ani = std::move(ani);
      }
    }
  }
  // Set even without a display or a usable animation; BeginWait then falls back to a standard
  // cursor.
  d.loaded = true;
}

void AppCursors::Release() {
  while (m_nWaitDepth > 0) EndWait();
  Impl& d = *m_impl;
  // The animation must end before the frames are cleared, because NextStep reads them.
  d.EndWaitCursor();
  d.resource.clear();
  d.waitFrames.clear();
  d.ani = AniData{};
  d.loaded = false;
  m_current = CursorChoice{};
}

bool AppCursors::IsLoaded() const { return m_impl->loaded; }
int AppCursors::WaitCursorFrameCount() const { return static_cast<int>(m_impl->waitFrames.size()); }

namespace {

platform::Cursor CursorFor(const CursorChoice& choice, const std::map<int, platform::Cursor>& resource) {
  switch (choice.kind) {
    case CursorKind::kHidden: return platform::Cursor(StandardCursor::kBlank);
    case CursorKind::kArrow: return platform::Cursor(StandardCursor::kArrow);
    case CursorKind::kSizeWE: return platform::Cursor(StandardCursor::kSizeWE);
    case CursorKind::kSizeNS: return platform::Cursor(StandardCursor::kSizeNS);
    case CursorKind::kSizeNESW: return platform::Cursor(StandardCursor::kSizeNESW);
    case CursorKind::kSizeNWSE: return platform::Cursor(StandardCursor::kSizeNWSE);
    case CursorKind::kBusy: return platform::Cursor(StandardCursor::kAppStarting);
    case CursorKind::kZoomTool: return platform::Cursor(StandardCursor::kCross);
    case CursorKind::kResource: {
      auto it = resource.find(choice.resourceId);
      // An id not in the table, or any id when the map was left empty for want of a display, gives
      // the arrow.
      return it != resource.end() ? it->second : platform::Cursor(StandardCursor::kArrow);
    }
  }
  return platform::Cursor(StandardCursor::kArrow);
}

}  // namespace

// Returns the choice it replaces, so a caller can put it back later. The new choice is recorded
// even when it cannot be shown now.
CursorChoice AppCursors::Apply(const CursorChoice& choice) {
  const CursorChoice previous = m_current;
  m_current = choice;
  // While the wait cursor is up it stays on top; the choice shows after it.
  if (m_nWaitDepth > 0 || !CHALVApp::HasDisplay()) return previous;
  platform::SetActiveWindowCursor(CursorFor(choice, m_impl->resource));
  return previous;
}

void AppCursors::BeginWait() {
  // The depth is counted without a display too, so each EndWait still has its match. Inner calls
  // leave the running animation alone.
  if (m_nWaitDepth++ > 0 || !CHALVApp::HasDisplay()) return;
  Impl& d = *m_impl;
  if (d.waitFrames.empty()) {
    d.waitShown.emplace(platform::Cursor(StandardCursor::kAppStarting));
    return;
  }
  d.step = 0;
  d.waitShown.emplace(d.WaitFrameAtStep(0));
  if (d.StepCount() > 1) d.animation.Start(d.StepMs(0), [&d] { d.NextStep(); });
}

void AppCursors::EndWait() {
  // A surplus call is ignored, which keeps the depth from going below zero, for instance when
  // Release has already ended the waits. After two BeginWait calls the first EndWait leaves the
  // depth at 1 and the cursor up.
  if (m_nWaitDepth == 0) return;
  if (--m_nWaitDepth > 0) return;
  m_impl->EndWaitCursor();
}
