#include "platform/system/profile.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include <sys/stat.h>

#include "platform/storage/inputfile.h"
#include "platform/system/paths.h"

namespace platform {
namespace {

using LineList = std::vector<std::string>;

// Settings files fold only the ASCII letters (bytes of UTF-8 sequences stay
// as they are), the way the C locale folds them, without a call per byte.
constexpr char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Splits the text into lines without their ends; remembers the line end it
// uses and whether its last line has one.
void SplitLines(const std::string& text, LineList& lines, std::string& eol, bool& finalEol) {
  std::size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    bool cr = !line.empty() && line.back() == '\r';
    if (cr) line.pop_back();
    if (first && nl != std::string::npos) eol = cr ? "\r\n" : "\n";
    first = false;
    lines.push_back(std::move(line));
    if (nl == std::string::npos) {
      finalEol = false;
      break;
    }
    pos = nl + 1;
  }
}

// What reading a settings file found.
enum class ReadResult { kRead, kMissing, kRefused };

// Settings files are small text files; anything larger is not one.
constexpr std::size_t kMaxProfileBytes = 16u << 20;

ReadResult ReadLines(const std::string& file, LineList& lines, std::string& eol, bool& finalEol) {
  InputFile::Status status = InputFile::Status::kOk;
  const InputFile in = InputFile::Open(file, &status);
  if (!in.IsOpen()) return status == InputFile::Status::kNotFound ? ReadResult::kMissing : ReadResult::kRefused;
  if (in.Size() > kMaxProfileBytes) return ReadResult::kRefused;
  std::string text(static_cast<std::size_t>(in.Size()), '\0');
  if (!in.ReadAt(0, text.data(), text.size())) return ReadResult::kRefused;
  SplitLines(text, lines, eol, finalEol);
  return ReadResult::kRead;
}

// The file's text, rewritten in one piece (see ReplaceFileContents), so a
// failed write never leaves a half-written settings file.
bool WriteLines(const std::string& file, const LineList& lines, const std::string& eol,
                bool finalEol) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text += lines[i];
    if (i + 1 < lines.size() || finalEol) text += eol;
  }
  return ReplaceFileContents(file, text.data(), text.size());
}

// Section header name of a line, or nullopt when the line is no header.
std::optional<std::string_view> SectionOf(std::string_view line) {
  std::string_view t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  std::size_t close = t.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(t.substr(1, close - 1));
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

std::optional<KeyLine> KeyOf(std::string_view line) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
  std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return KeyLine{Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
}

// Index range [begin, end) of the lines inside the section (after its
// header), or begin == npos when the section is missing.
struct Range {
  std::size_t header = std::string::npos;
  std::size_t begin = std::string::npos;
  std::size_t end = std::string::npos;
};

Range FindSection(const LineList& lines, std::string_view section) {
  Range r;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto s = SectionOf(lines[i]);
    if (!s) continue;
    if (r.begin != std::string::npos) {
      r.end = i;
      return r;
    }
    if (EqualNoCase(*s, section)) {
      r.header = i;
      r.begin = i + 1;
    }
  }
  if (r.begin != std::string::npos) r.end = lines.size();
  return r;
}

// A value without one pair of enclosing quotes.
std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return v;
}

std::optional<std::string> FindValue(const LineList& lines, std::string_view section,
                                     std::string_view key) {
  Range r = FindSection(lines, section);
  if (r.begin == std::string::npos) return std::nullopt;
  for (std::size_t i = r.begin; i < r.end; ++i) {
    auto k = KeyOf(lines[i]);
    if (k && EqualNoCase(k->key, key)) return std::string(Unquote(k->value));
  }
  return std::nullopt;
}

std::string Cut(std::string_view s, std::size_t bufferSize) {
  std::size_t room = bufferSize ? bufferSize - 1 : 0;
  return std::string(s.substr(0, room));
}

int ParseProfileInt(std::string_view v) {
  std::size_t i = 0;
  bool neg = false;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) neg = v[i++] == '-';
  long long n = 0;
  for (; i < v.size() && std::isdigit(static_cast<unsigned char>(v[i])); ++i) {
    n = n * 10 + (v[i] - '0');
    if (n > 0xFFFFFFFFLL) n = 0xFFFFFFFFLL;
  }
  // The value wraps to 32 bits as the settings code always read it.
  return static_cast<int>(static_cast<unsigned int>(neg ? -n : n));
}

// Sets or removes a key in the section found at `r` (begin == npos: the
// section is missing); true when the lines changed. `r` is kept up to date
// with the lines, so that a run of writes to one section finds it once.
bool SetValue(LineList& lines, bool& finalEol, Range& r, std::string_view section, std::string_view key,
              std::optional<std::string_view> value) {
  if (r.begin == std::string::npos) {
    if (!value) return false;  // nothing to remove
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
    r.header = lines.size();
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(std::string(key) + "=" + std::string(*value));
    r.begin = r.header + 1;
    r.end = lines.size();
    finalEol = true;
    return true;
  }
  std::size_t lastContent = r.header;
  for (std::size_t i = r.begin; i < r.end; ++i) {
    auto k = KeyOf(lines[i]);
    if (!Trim(lines[i]).empty()) lastContent = i;
    if (k && EqualNoCase(k->key, key)) {
      if (value) {
        lines[i] = std::string(k->key) + "=" + std::string(*value);
      } else {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
        --r.end;
      }
      return true;
    }
  }
  if (!value) return false;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastContent + 1),
               std::string(key) + "=" + std::string(*value));
  ++r.end;
  if (lastContent + 1 == lines.size() - 1) finalEol = true;
  return true;
}

// Lower-case copy; sections and keys are folded so that they match without
// regard to case.
void AppendFolded(std::string& out, std::string_view s) {
  for (char c : s) out.push_back(FoldAscii(c));
}

}  // namespace

ProfileIndex::ProfileIndex(const std::string& file) {
  if (file.empty()) return;
  LineList lines;
  std::string eol;
  bool finalEol = true;
  exists_ = ReadLines(file, lines, eol, finalEol) == ReadResult::kRead;
  std::string section;  // folded name of the section being read
  bool inSection = false;  // false before the first header and in a repeated section
  for (const std::string& line : lines) {
    if (auto s = SectionOf(line)) {
      section.clear();
      AppendFolded(section, *s);
      // Only the first section of a name is read, as the file functions read it.
      inSection = sections_.insert(section).second;
      continue;
    }
    if (!inSection) continue;
    auto k = KeyOf(line);
    if (!k) continue;
    std::string joined = section;
    joined.push_back('\n');
    AppendFolded(joined, k->key);
    values_.emplace(std::move(joined), std::string(Unquote(k->value)));  // the first key wins
  }
}

int ProfileIndex::GetInt(std::string_view section, std::string_view key, int def) const {
  const std::optional<std::string_view> v = Find(section, key);
  if (!v || v->empty()) return def;
  return ParseProfileInt(*v);
}

bool ProfileIndex::HasSection(std::string_view section) const {
  std::string folded;
  AppendFolded(folded, section);
  return sections_.contains(folded);
}

std::optional<std::string_view> ProfileIndex::Find(std::string_view section, std::string_view key) const {
  // The folded key is built on the stack; only a very long one needs the heap.
  constexpr std::size_t kStackKey = 256;
  char stackKey[kStackKey];
  std::string heapKey;
  const std::size_t length = section.size() + 1 + key.size();
  char* folded = stackKey;
  if (length > kStackKey) {
    heapKey.resize(length);
    folded = heapKey.data();
  }
  char* out = std::transform(section.begin(), section.end(), folded, FoldAscii);
  *out++ = '\n';
  std::transform(key.begin(), key.end(), out, FoldAscii);
  auto it = values_.find(std::string_view(folded, length));
  if (it == values_.end()) return std::nullopt;
  return std::string_view(it->second);
}

namespace {

// What tells one state of a file from another without reading it.
struct FileStamp {
  bool present = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t mtimeSec = 0;
  long mtimeNsec = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& file) {
  FileStamp stamp;
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return stamp;
  stamp.present = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.mtimeSec = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  stamp.mtimeNsec = st.st_mtim.tv_nsec;
  return stamp;
}

// How long a shared index is trusted before its file is looked at again:
// lookups come in bursts (a typed line, a command file), and a file edited
// outside the program is seen within this time. Writes through this layer
// are seen at once.
constexpr std::chrono::milliseconds kIndexRecheckInterval{1000};

// Moved by every write through this layer and by RefreshSharedProfileIndexes:
// an index checked under another generation is looked at again.
std::atomic<std::uint64_t> g_indexGeneration{0};

struct SharedIndexEntry {
  FileStamp stamp;
  std::shared_ptr<const ProfileIndex> index;
  SharedIndexCheck check;
};

// Whether an index checked at `check` is given again without looking at its file.
bool CheckedSince(const SharedIndexCheck& check, std::chrono::steady_clock::time_point now, std::uint64_t generation) {
  return check.generation == generation && now - check.checkedAt < kIndexRecheckInterval;
}

}  // namespace

std::shared_ptr<const ProfileIndex> SharedProfileIndex(const std::string& file, SharedIndexCheck& check) {
  static std::mutex guard;
  static std::unordered_map<std::string, SharedIndexEntry> entries;
  const auto now = std::chrono::steady_clock::now();
  const std::uint64_t generation = g_indexGeneration.load();
  std::lock_guard<std::mutex> lock(guard);
  SharedIndexEntry& entry = entries[file];
  if (!entry.index || !CheckedSince(entry.check, now, generation)) {
    const FileStamp stamp = StampOf(file);
    if (!entry.index || !(entry.stamp == stamp)) {
      entry.index = std::make_shared<const ProfileIndex>(file);
      entry.stamp = stamp;
    }
    entry.check = SharedIndexCheck{now, generation};
  }
  check = entry.check;
  return entry.index;
}

std::shared_ptr<const ProfileIndex> SharedProfileIndex(const std::string& file) {
  SharedIndexCheck check;
  return SharedProfileIndex(file, check);
}

bool SharedIndexStillCurrent(const SharedIndexCheck& check) {
  return CheckedSince(check, std::chrono::steady_clock::now(), g_indexGeneration.load());
}

void RefreshSharedProfileIndexes() { ++g_indexGeneration; }

namespace {

// The readings of an open ProfileReadScope, kept under the write generation
// they were made in.
struct ReadScopeCache {
  struct Reading {
    FileStamp stamp;
    std::unique_ptr<const ProfileFile> file;
  };
  std::uint64_t generation = 0;
  std::unordered_map<std::string, Reading> files;
};

thread_local std::unique_ptr<ReadScopeCache> t_readScope;

// Calls `read` with the file's contents: the scope's reading while it is
// still the file's, else a fresh one.
template <class Read>
auto WithReading(const std::string& file, Read&& read) {
  ReadScopeCache* cache = t_readScope.get();
  if (!cache || file.empty()) return read(ProfileFile(file));
  const std::uint64_t generation = g_indexGeneration.load();
  if (cache->generation != generation) {
    cache->files.clear();
    cache->generation = generation;
  }
  // The stamp before the reading: a change while reading shows at the next read.
  const FileStamp stamp = StampOf(file);
  ReadScopeCache::Reading& reading = cache->files[file];
  if (!reading.file || !(reading.stamp == stamp)) {
    reading.file = std::make_unique<const ProfileFile>(file);
    reading.stamp = stamp;
  }
  return read(*reading.file);
}

}  // namespace

ProfileReadScope::ProfileReadScope() : outermost_(!t_readScope) {
  if (outermost_) {
    t_readScope = std::make_unique<ReadScopeCache>();
    t_readScope->generation = g_indexGeneration.load();
  }
}

ProfileReadScope::~ProfileReadScope() {
  if (outermost_) t_readScope.reset();
}

ProfileFile::ProfileFile(std::string file) : file_(std::move(file)) {
  if (file_.empty()) return;
  const ReadResult result = ReadLines(file_, lines_, eol_, finalEol_);
  exists_ = result == ReadResult::kRead;
  // A file there that is no readable settings file (a pipe, a device, one
  // far too large) is never replaced by what was written here.
  refused_ = result == ReadResult::kRefused;
}

std::string ProfileFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view def, std::size_t bufferSize) const {
  auto v = FindValue(lines_, section, key);
  return Cut(v ? std::string_view(*v) : def, bufferSize);
}

int ProfileFile::ReadInt(std::string_view section, std::string_view key, int def) const {
  auto v = FindValue(lines_, section, key);
  if (!v || v->empty()) return def;
  return ParseProfileInt(*v);
}

std::vector<std::string> ProfileFile::ReadKeys(std::string_view section) const {
  std::vector<std::string> keys;
  Range r = FindSection(lines_, section);
  if (r.begin == std::string::npos) return keys;
  for (std::size_t i = r.begin; i < r.end; ++i) {
    if (auto k = KeyOf(lines_[i])) keys.emplace_back(k->key);
  }
  return keys;
}

std::vector<std::string> ProfileFile::ReadSections() const {
  std::vector<std::string> out;
  for (const auto& line : lines_) {
    if (auto s = SectionOf(line)) out.emplace_back(*s);
  }
  return out;
}

void ProfileFile::WriteString(std::string_view section, std::string_view key,
                              std::optional<std::string_view> value) {
  // The section written last is remembered: writes come in runs per section,
  // and a long file would otherwise be searched again for every key.
  if (!writeSection_.valid || !EqualNoCase(writeSection_.name, section)) {
    const Range r = FindSection(lines_, section);
    writeSection_ = {std::string(section), r.header, r.begin, r.end, true};
  }
  Range r{writeSection_.header, writeSection_.begin, writeSection_.end};
  if (SetValue(lines_, finalEol_, r, section, key, value)) dirty_ = true;
  writeSection_.header = r.header;
  writeSection_.begin = r.begin;
  writeSection_.end = r.end;
}

void ProfileFile::DeleteSection(std::string_view section) {
  Range r = FindSection(lines_, section);
  if (r.begin == std::string::npos) return;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(r.header),
               lines_.begin() + static_cast<std::ptrdiff_t>(r.end));
  writeSection_.valid = false;
  dirty_ = true;
}

bool ProfileFile::Save() {
  if (!dirty_) return true;
  if (file_.empty() || refused_ || !WriteLines(file_, lines_, eol_, finalEol_)) return false;
  dirty_ = false;
  exists_ = true;
  RefreshSharedProfileIndexes();
  return true;
}

std::string ProfileReadString(std::string_view section, std::string_view key,
                              std::string_view def, const std::string& file,
                              std::size_t bufferSize) {
  return WithReading(file, [&](const ProfileFile& f) { return f.ReadString(section, key, def, bufferSize); });
}

int ProfileReadInt(std::string_view section, std::string_view key, int def,
                   const std::string& file) {
  return WithReading(file, [&](const ProfileFile& f) { return f.ReadInt(section, key, def); });
}

bool ProfileWriteString(std::string_view section, std::string_view key,
                        std::optional<std::string_view> value, const std::string& file) {
  ProfileFile f(file);
  f.WriteString(section, key, value);
  return f.Save();
}

bool ProfileDeleteSection(std::string_view section, const std::string& file) {
  ProfileFile f(file);
  f.DeleteSection(section);
  return f.Save();
}

std::vector<std::string> ProfileReadKeys(std::string_view section, const std::string& file) {
  return WithReading(file, [&](const ProfileFile& f) { return f.ReadKeys(section); });
}

std::vector<std::string> ProfileReadSections(const std::string& file) {
  return WithReading(file, [](const ProfileFile& f) { return f.ReadSections(); });
}

}  // namespace platform
