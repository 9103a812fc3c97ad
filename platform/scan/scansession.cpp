/*
 * Runs the scan helper as a child process and turns the lines and pixel bytes it sends into a
 * device list or a finished picture. ListScanDevices and ScanPicture each build a HelperRun, which
 * starts the helper with a verb, and then pull from it with ReadLine and ReadBytes. Both read from
 * one buffer that Fill tops up, and Fill is also where a cancel request and the silence limit are
 * noticed. ScanPicture checks the announced size and each block's row count before it reads the
 * pixels. The helper path and the set of running process ids are shared between runs and guarded
 * by one mutex.
 */
#include "platform/scan/scansession.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string_view>

#include "platform/draw/rasterimage.h"
#include "platform/scan/scanprotocol.h"
#include "platform/system/paths.h"
#include "platform/system/process.h"
#include "platform/system/trace.h"

namespace platform {

namespace {

namespace protocol = scanprotocol;

constexpr std::string_view kHelperName = "halv-scan";
// How often a wait for the helper looks at the cancel request.
constexpr int kPollMilliseconds = 100;
// The most rows one block may announce.
constexpr long kMaxRowsPerBlock = 4096;

std::mutex& HelperMutex() {
  static std::mutex mutex;
  return mutex;
}
// Callers must hold HelperMutex while they use the reference.
std::string& HelperPathSetting() {
  static std::string path;
  return path;
}

// The helpers that run, killed at the program's exit.
std::set<int>& RunningHelpers() {
  static std::set<int> running;
  return running;
}
void KillRunningHelpers() {
  std::set<int> running;
  {
    const std::lock_guard lock(HelperMutex());
    running.swap(RunningHelpers());
  }
  for (const int pid : running) EndWatchedProgram(pid);
}

// Gives at least one word, even for an empty line, so callers may use words[0] unchecked. "a\t"
// gives "a" and an empty word. The views point into the line and die with its content.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at <= line.size()) {
    std::size_t end = line.find('\t', at);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// The whole text must be a number: "-1" passes, while "12x", "+5", an empty word and a value too
// large for long fail.
bool ParseNumber(std::string_view text, long& out) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

// One run of the helper: started on construction, killed on destruction
// unless it ended by itself.
class HelperRun {
 public:
  // Keeps a reference to the request, so the request must outlive the run. A path in the request
  // goes before the one set for the program.
  HelperRun(const ScanRequest& request, std::vector<std::string> arguments) : request_(request) {
    ProgramStartRequest start;
    start.path = request.helperPath.empty() ? ScanHelperPath() : request.helperPath;
    start.arguments = std::move(arguments);
    start.pathFromOutside = false;
    static const bool registered = [] { return std::atexit(KillRunningHelpers) == 0; }();
    (void)registered;
    const ProgramStartResult started = StartPipedProgram(start, &pid_, &fd_);
    if (started != ProgramStartResult::kStarted) {
      // A pid of -1 is what Started and Stop take to mean that there is no helper.
      pid_ = -1;
      fd_ = -1;
      error_ = "the scan helper " + start.path + " could not be started";
      return;
    }
    const std::lock_guard lock(HelperMutex());
    RunningHelpers().insert(pid_);
  }
  ~HelperRun() { Stop(); }
  HelperRun(const HelperRun&) = delete;
  HelperRun& operator=(const HelperRun&) = delete;

  bool Started() const { return pid_ > 0; }
  bool Cancelled() const { return cancelled_; }
  const std::string& Error() const { return error_; }

  // The next line (without its line feed); false on silence, cancel, the
  // helper's end or a line too long (Error() says which).
  bool ReadLine(std::string& line) {
    for (;;) {
      const std::size_t end = buffer_.find('\n', used_);
      if (end != std::string::npos) {
        line.assign(buffer_, used_, end - used_);
        // Steps past the line feed only. Pixel bytes that came in the same read stay in the buffer
        // for ReadBytes.
        used_ = end + 1;
        return true;
      }
      // Bounds what may pile up while no line feed comes.
      if (buffer_.size() - used_ > protocol::kMaxLine) return Fail("the scan helper sent a line too long");
      if (!Fill()) return false;
    }
  }

  // Exactly `size` bytes into `out`.
  bool ReadBytes(std::size_t size, std::vector<unsigned char>& out) {
    out.clear();
    out.reserve(size);
    while (out.size() < size) {
      if (used_ == buffer_.size() && !Fill()) return false;
      const std::size_t take = std::min(size - out.size(), buffer_.size() - used_);
      out.insert(out.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(used_),
                 buffer_.begin() + static_cast<std::ptrdiff_t>(used_ + take));
      used_ += take;
    }
    return true;
  }

  // Ends the helper: collected when it ended by itself, else killed.
  void Stop() {
    // With the pipe closed first, a helper that is still writing sees its write fail. The resets
    // to -1 make a second Stop do nothing.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (pid_ <= 0) return;
    {
      const std::lock_guard lock(HelperMutex());
      // The id leaves the set before the process is ended, so that it is not listed once the
      // system may give the number to another process.
      RunningHelpers().erase(pid_);
    }
    EndWatchedProgram(pid_);
    pid_ = -1;
  }

  // Keeps the first reason: after a cancel, a later "not running" does not replace it. The result
  // is false so that callers can return it directly.
  bool Fail(std::string text) {
    if (error_.empty()) error_ = std::move(text);
    return false;
  }

 private:
  // Reads what the helper has sent, waiting up to the silence limit.
  bool Fill() {
    if (fd_ < 0) return Fail("the scan helper is not running");
    // Dropping the bytes already used keeps the buffer from growing over a long scan.
    if (used_ > 0) {
      buffer_.erase(0, used_);
      used_ = 0;
    }
    // Set afresh on each call, so the limit applies to a silence and not to the length of the
    // whole scan.
    const auto deadline = std::chrono::steady_clock::now() + request_.silenceLimit;
    for (;;) {
      if (request_.cancelled && request_.cancelled()) {
        cancelled_ = true;
        Stop();
        return Fail("cancelled");
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        Stop();
        return Fail("the scanner sent nothing for " + std::to_string(request_.silenceLimit.count() / 1000) +
                    " seconds");
      }
      pollfd wait{fd_, POLLIN, 0};
      // Waits in short slices so that a cancel is seen soon: with 250 ms left the waits are at
      // most 100, 100 and 50.
      const int ready = ::poll(&wait, 1, static_cast<int>(std::min<long long>(left.count(), kPollMilliseconds)));
      if (ready < 0 && errno != EINTR) return Fail("the scan helper's pipe failed");
      // A slice that ran out or was interrupted goes back to the cancel and deadline tests.
      if (ready <= 0) continue;
      char chunk[65536];
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      // Zero bytes mean that the writing end is closed, and the caller still wanted more.
      if (n <= 0) return Fail("the scan helper ended before it was done");
      buffer_.append(chunk, static_cast<std::size_t>(n));
      return true;
    }
  }

  const ScanRequest& request_;
  int pid_ = -1;
  int fd_ = -1;
  std::string buffer_;
  std::size_t used_ = 0;
  bool cancelled_ = false;
  std::string error_;
};

// The helper's error line, else the reader's own reason.
bool ReadsAsError(const std::vector<std::string_view>& words, std::string& status) {
  // Sets status only when it returns true.
  if (words.empty() || words[0] != protocol::kError) return false;
  status = words.size() > 1 ? std::string(words[1]) : std::string("the scan failed");
  return true;
}

}  // namespace

std::string ScanHelperPath() {
  const std::lock_guard lock(HelperMutex());
  // The copy for the caller is made while the lock is still held.
  if (!HelperPathSetting().empty()) return HelperPathSetting();
  return ProgramFolder() + "/" + std::string(kHelperName);
}

void SetScanHelperPath(const std::string& path) {
  const std::lock_guard lock(HelperMutex());
  HelperPathSetting() = path;
}

// True only once the helper's end line has come. After a failure, devices may still hold the
// entries read before it.
bool ListScanDevices(const ScanRequest& request, std::vector<ScanDevice>& devices, std::string& status) {
  devices.clear();
  HelperRun run(request, {std::string(protocol::kDevicesVerb)});
  if (!run.Started()) {
    status = run.Error();
    return false;
  }
  std::string line;
  while (run.ReadLine(line)) {
    const std::vector<std::string_view> words = Words(line);
    if (ReadsAsError(words, status)) return false;
    if (words[0] == protocol::kEnd) return true;
    // A device line has its keyword and four fields. Lines of another shape, or without a device
    // name, are passed over.
    if (words[0] == protocol::kDevice && words.size() == 5 && !words[1].empty())
      devices.push_back({std::string(words[1]), std::string(words[2]), std::string(words[3]), std::string(words[4])});
  }
  status = run.Error();
  return false;
}

ScanResult ScanPicture(const ScanRequest& request) {
  ScanResult result;
  HelperRun run(request, {std::string(protocol::kScanVerb), request.device});
  // Starts from an empty result, so no failure carries part of a picture. Whether it counts as
  // cancelled is asked of the run, not read from the text.
  auto fail = [&](std::string status) {
    result = ScanResult{};
    result.outcome = run.Cancelled() ? ScanOutcome::kCancelled : ScanOutcome::kFailed;
    result.status = std::move(status);
    Trace("scan ended: %s\n", result.status.c_str());
    return result;
  };
  if (!run.Started()) return fail(run.Error());
  std::string line;
  if (!run.ReadLine(line)) return fail(run.Error());
  std::vector<std::string_view> words = Words(line);
  std::string status;
  if (ReadsAsError(words, status)) return fail(status);
  long width = 0, height = 0, xDpi = 0, yDpi = 0;
  if (words.size() != 5 || words[0] != protocol::kParams || !ParseNumber(words[1], width) ||
      !ParseNumber(words[2], height) || !ParseNumber(words[3], xDpi) || !ParseNumber(words[4], yDpi))
    return fail("the scan helper sent no parameters");
  // The caller's row limit can lower the largest image side but not raise it.
  const long cap = std::min<long>(request.maxRows, kMaxImageSide);
  // The width fixes the pixel bytes of a row; the rows may not pass the cap.
  if (width <= 0 || width > kMaxImageSide || height < -1 || height == 0 || height > cap ||
      !RasterImage::IsAcceptableSize(static_cast<int>(width), 1))
    return fail("the scan's size " + std::to_string(width) + " x " + std::to_string(height) +
                " is larger than a picture may be");
  const std::size_t rowBytes = static_cast<std::size_t>(width) * protocol::kBytesPerPixel;
  // Pixels are gathered before an image exists, because a height of -1 means the row count is
  // known only at the end.
  std::vector<std::uint32_t> pixels;
  long rows = 0;
  std::vector<unsigned char> block;
  for (;;) {
    if (!run.ReadLine(line)) return fail(run.Error());
    // ReadLine has overwritten the text that the earlier words pointed into, so they must be split
    // anew each time.
    words = Words(line);
    if (ReadsAsError(words, status)) return fail(status);
    if (words[0] == protocol::kEnd) break;
    long count = 0;
    if (words.size() != 2 || words[0] != protocol::kRows || !ParseNumber(words[1], count) || count <= 0 ||
        count > kMaxRowsPerBlock)
      return fail("the scan helper sent rows out of order");
    // An announced height is the limit; with -1 the cap takes its place. The test comes before
    // ReadBytes, so surplus rows are refused before room is made for them.
    const long limit = height > 0 ? height : cap;
    if (rows + count > limit || !RasterImage::IsAcceptableSize(static_cast<int>(width), static_cast<int>(rows + count)))
      return fail(height > 0 ? "the scanner sent more rows than it announced"
                             : "the scan is longer than " + std::to_string(cap) + " rows");
    if (!run.ReadBytes(rowBytes * static_cast<std::size_t>(count), block)) return fail(run.Error());
    // Three bytes make one 32-bit pixel: red 0x12, green 0x34 and blue 0x56 become 0x123456
    // combined with kOpaquePixel.
    for (std::size_t i = 0; i < block.size(); i += protocol::kBytesPerPixel)
      pixels.push_back(kOpaquePixel | std::uint32_t{block[i]} << 16 | std::uint32_t{block[i + 1]} << 8 |
                       block[i + 2]);
    rows += count;
  }
  // An end line alone is not enough: at least one row must have come, and exactly the announced
  // number if there was one.
  if (rows == 0 || (height > 0 && rows != height)) return fail("the scan ended before all its rows came");
  // All rows are in, so the helper is let go before the picture is built.
  run.Stop();
  Image image(static_cast<int>(width), static_cast<int>(rows));
  if (image.IsNull()) return fail("not enough memory for the scan");
  // Relies on the image storing its rows one after another without gaps, in the order they were
  // scanned.
  std::copy(pixels.begin(), pixels.end(), image.Bits());
  result.outcome = ScanOutcome::kScanned;
  result.image = std::move(image);
  // Clamping as long first makes the cast to int lossless; a negative value becomes 0, which the
  // helper also sends for an unknown resolution.
  result.xDpi = static_cast<int>(std::clamp<long>(xDpi, 0, 1000000));
  result.yDpi = static_cast<int>(std::clamp<long>(yDpi, 0, 1000000));
  return result;
}

}  // namespace platform
