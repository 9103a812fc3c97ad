// Mouse cursors: the program's cursors and the animated wait cursor read
// from the animated cursor file (the cursor each command shows is chosen in
// app/halvapp_cursors.cpp).

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/inputfile.h"

namespace {

// ---- Animated cursor file -----------------------------------------------------------

std::uint32_t ReadU32(const std::uint8_t* p) {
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
    if (len > size - pos - 8) return false;
    if (IsTag(p + pos, "icon")) {
      if (out.frames.size() >= kMaxAniFrames) return false;
      AppCursors::AniFrame f;
      f.image.assign(p + pos + 8, p + pos + 8 + len);
      ReadHotSpot(f);
      out.frames.push_back(std::move(f));
    }
    pos += 8 + len + (len & 1);
  }
  return true;
}

bool ReadU32Array(const std::uint8_t* p, std::uint32_t len, std::vector<int>& out) {
  if (len / 4 > kMaxAniFrames) return false;
  out.clear();
  for (std::uint32_t i = 0; i + 4 <= len; i += 4) out.push_back(static_cast<int>(ReadU32(p + i)));
  return true;
}

// ---- Program cursors ---------------------------------------------------------------

// Stand-ins for the program's cursor images: the nearest Qt shape.
struct ResourceCursorShape {
  int id;
  Qt::CursorShape shape;
};
constexpr ResourceCursorShape kResourceCursors[] = {
    {1000, Qt::ArrowCursor},     {1001, Qt::CrossCursor},        {1002, Qt::CrossCursor},
    {1003, Qt::CrossCursor},     {1004, Qt::CrossCursor},        {1005, Qt::PointingHandCursor},
    {1011, Qt::WhatsThisCursor}, {1012, Qt::SizeAllCursor},      {1013, Qt::SplitHCursor},
    {1014, Qt::SplitVCursor},    {1015, Qt::PointingHandCursor}, {1016, Qt::OpenHandCursor},
    {1017, Qt::SizeFDiagCursor}, {1018, Qt::SizeBDiagCursor},    {1019, Qt::SizeVerCursor},
    {1020, Qt::SizeHorCursor},   {1021, Qt::IBeamCursor},        {1022, Qt::SizeAllCursor},
    {1023, Qt::CrossCursor},     {1024, Qt::ForbiddenCursor},    {1025, Qt::CrossCursor},
};

}  // namespace

// ---- AppCursors ------------------------------------------------------------------------

struct AppCursors::Impl {
  bool loaded = false;
  std::map<int, QCursor> resource;
  std::vector<QCursor> waitFrames;
  AniData ani;
  QTimer* animation = nullptr;  // owned by the Qt application
  std::size_t step = 0;
  bool overrideSet = false;

  ~Impl() { StopAnimation(); }

  void StopAnimation() {
    if (animation) {
      animation->stop();
      delete animation;
      animation = nullptr;
    }
  }

  QCursor WaitFrameAtStep(std::size_t s) const {
    const int frame = ani.sequence.empty() ? static_cast<int>(s) : ani.sequence[s];
    if (frame < 0 || static_cast<std::size_t>(frame) >= waitFrames.size()) return waitFrames.front();
    return waitFrames[static_cast<std::size_t>(frame)];
  }
  std::size_t StepCount() const { return ani.sequence.empty() ? waitFrames.size() : ani.sequence.size(); }
  int StepMs(std::size_t s) const {
    int j = s < ani.jiffies.size() ? ani.jiffies[s] : kDefaultJiffies;
    if (j <= 0) j = kDefaultJiffies;
    return j * 1000 / 60;
  }
};

AppCursors::AppCursors() : m_impl(std::make_unique<Impl>()) {}
AppCursors::~AppCursors() { Release(); }

bool AppCursors::ParseAni(const std::vector<std::uint8_t>& bytes, AniData& out) {
  out = AniData{};
  const std::uint8_t* p = bytes.data();
  if (bytes.size() < 12 || !IsTag(p, "RIFF") || !IsTag(p + 8, "ACON")) return false;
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
    out.jiffies.assign(steps, header.rate > 0 ? static_cast<int>(header.rate) : kDefaultJiffies);
  }
  return true;
}

void AppCursors::Load(const std::string& aniPath) {
  Release();
  Impl& d = *m_impl;
  if (CHALVApp::HasDisplay()) {
    for (const ResourceCursorShape& r : kResourceCursors) d.resource.emplace(r.id, QCursor(r.shape));
  }
  // An animated cursor file of a few frames; a larger file is none.
  constexpr std::size_t kMaxCursorFileBytes = 4u << 20;
  std::string text;
  if (CHALVApp::HasDisplay() && platform::ReadSmallFile(aniPath, kMaxCursorFileBytes, text)) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    AniData ani;
    if (ParseAni(bytes, ani)) {
      std::vector<QCursor> frames;
      for (const AniFrame& f : ani.frames) {
        QImage image;
        if (!image.loadFromData(f.image.data(), static_cast<int>(f.image.size()), "ICO")) break;
        frames.emplace_back(QPixmap::fromImage(image), f.hotX, f.hotY);
      }
      // A file with any frame that cannot be shown is not used at all.
      if (frames.size() == ani.frames.size()) {
        d.waitFrames = std::move(frames);
        d.ani = std::move(ani);
      }
    }
  }
  d.loaded = true;
}

void AppCursors::Release() {
  while (m_nWaitDepth > 0) EndWait();
  Impl& d = *m_impl;
  d.StopAnimation();
  if (d.overrideSet && CHALVApp::HasDisplay()) QGuiApplication::restoreOverrideCursor();
  d.overrideSet = false;
  d.resource.clear();
  d.waitFrames.clear();
  d.ani = AniData{};
  d.loaded = false;
  m_current = CursorChoice{};
}

bool AppCursors::IsLoaded() const { return m_impl->loaded; }
int AppCursors::WaitCursorFrameCount() const { return static_cast<int>(m_impl->waitFrames.size()); }

namespace {

QCursor QtCursorFor(const CursorChoice& choice, const std::map<int, QCursor>& resource) {
  switch (choice.kind) {
    case CursorKind::kHidden: return QCursor(Qt::BlankCursor);
    case CursorKind::kArrow: return QCursor(Qt::ArrowCursor);
    case CursorKind::kSizeWE: return QCursor(Qt::SizeHorCursor);
    case CursorKind::kSizeNS: return QCursor(Qt::SizeVerCursor);
    case CursorKind::kSizeNESW: return QCursor(Qt::SizeBDiagCursor);
    case CursorKind::kSizeNWSE: return QCursor(Qt::SizeFDiagCursor);
    case CursorKind::kBusy: return QCursor(Qt::BusyCursor);
    case CursorKind::kZoomTool: return QCursor(Qt::CrossCursor);
    case CursorKind::kResource: {
      auto it = resource.find(choice.resourceId);
      return it != resource.end() ? it->second : QCursor(Qt::ArrowCursor);
    }
  }
  return QCursor(Qt::ArrowCursor);
}

}  // namespace

CursorChoice AppCursors::Apply(const CursorChoice& choice) {
  const CursorChoice previous = m_current;
  m_current = choice;
  // While the wait cursor is up it stays on top; the choice shows after it.
  if (m_nWaitDepth > 0 || !CHALVApp::HasDisplay()) return previous;
  QWidget* window = QApplication::activeWindow();
  if (!window) {
    const auto tops = QApplication::topLevelWidgets();
    if (!tops.isEmpty()) window = tops.front();
  }
  if (window) window->setCursor(QtCursorFor(choice, m_impl->resource));
  return previous;
}

void AppCursors::BeginWait() {
  if (m_nWaitDepth++ > 0 || !CHALVApp::HasDisplay()) return;
  Impl& d = *m_impl;
  if (d.waitFrames.empty()) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    d.overrideSet = true;
    return;
  }
  d.step = 0;
  QGuiApplication::setOverrideCursor(d.WaitFrameAtStep(0));
  d.overrideSet = true;
  if (d.StepCount() > 1) {
    d.animation = new QTimer;
    d.animation->setSingleShot(true);
    QObject::connect(d.animation, &QTimer::timeout, [&d] {
      d.step = (d.step + 1) % d.StepCount();
      QGuiApplication::changeOverrideCursor(d.WaitFrameAtStep(d.step));
      d.animation->start(d.StepMs(d.step));
    });
    d.animation->start(d.StepMs(0));
  }
}

void AppCursors::EndWait() {
  if (m_nWaitDepth == 0) return;
  if (--m_nWaitDepth > 0) return;
  Impl& d = *m_impl;
  d.StopAnimation();
  if (d.overrideSet && CHALVApp::HasDisplay()) QGuiApplication::restoreOverrideCursor();
  d.overrideSet = false;
}
