// The scan helper: the one program of ours that calls the scanner library.
// The program starts it for one task (list the devices, or one colour scan
// of 8 bits a sample) and reads what it writes on its standard output
// (platform/scan/scanprotocol.h). A scanner driver that hangs or crashes
// takes only this process with it; the program kills it on Cancel, at its
// exit and when it stays silent too long.

#include <sane/sane.h>
#include <sane/saneopts.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scan/scanprotocol.h"

namespace {

namespace protocol = platform::scanprotocol;

// Rows sent in one "rows" block at most.
constexpr int kRowsPerBlock = 16;
constexpr int kSampleBits = 8;

// Writes all bytes; a reader that is gone ends the helper.
void WriteAll(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) std::_Exit(1);
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

// A word of a line: tabs and line ends become blanks.
std::string Word(const char* text) {
  std::string word = text ? text : "";
  for (char& c : word)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return word;
}

void WriteLine(std::initializer_list<std::string> words) {
  std::string line;
  for (const std::string& w : words) {
    if (!line.empty()) line += '\t';
    line += w;
  }
  line += '\n';
  WriteAll(line.data(), line.size());
}

int Fail(const std::string& text) {
  WriteLine({std::string(protocol::kError), Word(text.c_str())});
  return 1;
}

int Fail(SANE_Status status) { return Fail(sane_strstatus(status)); }

int ListDevices() {
  const SANE_Device** devices = nullptr;
  const SANE_Status status = sane_get_devices(&devices, SANE_FALSE);
  if (status != SANE_STATUS_GOOD) return Fail(status);
  for (const SANE_Device** d = devices; d && *d; ++d)
    WriteLine({std::string(protocol::kDevice), Word((*d)->name), Word((*d)->vendor), Word((*d)->model),
               Word((*d)->type)});
  WriteLine({std::string(protocol::kEnd)});
  return 0;
}

// The option of that name that may be set now, or -1.
SANE_Int FindOption(SANE_Handle handle, std::string_view name, const SANE_Option_Descriptor** out) {
  for (SANE_Int i = 1;; ++i) {
    const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, i);
    if (!option) return -1;
    if (option->name && name == option->name && SANE_OPTION_IS_ACTIVE(option->cap)) {
      *out = option;
      return i;
    }
  }
}

// Colour mode and 8 bits a sample where the device has these options; a
// device without them scans as it does.
void SetColourMode(SANE_Handle handle) {
  const SANE_Option_Descriptor* option = nullptr;
  SANE_Int index = FindOption(handle, SANE_NAME_SCAN_MODE, &option);
  if (index >= 0 && SANE_OPTION_IS_SETTABLE(option->cap) && option->type == SANE_TYPE_STRING &&
      option->size > 0) {
    std::vector<char> value(static_cast<std::size_t>(option->size), '\0');
    std::strncpy(value.data(), SANE_VALUE_SCAN_MODE_COLOR, value.size() - 1);
    sane_control_option(handle, index, SANE_ACTION_SET_VALUE, value.data(), nullptr);
  }
  index = FindOption(handle, SANE_NAME_BIT_DEPTH, &option);
  if (index >= 0 && SANE_OPTION_IS_SETTABLE(option->cap) && option->type == SANE_TYPE_INT &&
      option->size == static_cast<SANE_Int>(sizeof(SANE_Word))) {
    SANE_Word depth = kSampleBits;
    sane_control_option(handle, index, SANE_ACTION_SET_VALUE, &depth, nullptr);
  }
}

// The resolution the device scans at, in dots per inch (0 when unknown).
int Resolution(SANE_Handle handle, std::string_view name) {
  const SANE_Option_Descriptor* option = nullptr;
  const SANE_Int index = FindOption(handle, name, &option);
  if (index < 0 || option->size < static_cast<SANE_Int>(sizeof(SANE_Word))) return 0;
  if (option->type != SANE_TYPE_INT && option->type != SANE_TYPE_FIXED) return 0;
  std::vector<SANE_Word> value(static_cast<std::size_t>(option->size) / sizeof(SANE_Word));
  if (sane_control_option(handle, index, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
    return 0;
  const double dpi = option->type == SANE_TYPE_FIXED ? SANE_UNFIX(value[0]) : value[0];
  return dpi > 0 && dpi < 1e6 ? static_cast<int>(dpi + 0.5) : 0;
}

// Reads the frame and sends its rows; false after an error was sent.
bool SendRows(SANE_Handle handle, const SANE_Parameters& p) {
  const int channels = p.format == SANE_FRAME_RGB ? 3 : 1;
  const std::size_t rowBytes = static_cast<std::size_t>(p.bytes_per_line);
  const std::size_t pixels = static_cast<std::size_t>(p.pixels_per_line);
  const std::size_t outRow = pixels * protocol::kBytesPerPixel;
  std::vector<SANE_Byte> row(rowBytes);
  std::vector<unsigned char> block;
  block.reserve(outRow * kRowsPerBlock);
  std::size_t have = 0;
  long sent = 0;
  auto flush = [&] {
    if (block.empty()) return;
    const std::string head =
        std::string(protocol::kRows) + '\t' + std::to_string(block.size() / outRow) + '\n';
    WriteAll(head.data(), head.size());
    WriteAll(block.data(), block.size());
    block.clear();
  };
  for (;;) {
    if (p.lines >= 0 && sent >= p.lines) break;  // a device that sends more than it said
    SANE_Int got = 0;
    const SANE_Status status =
        sane_read(handle, row.data() + have, static_cast<SANE_Int>(rowBytes - have), &got);
    if (status == SANE_STATUS_EOF) break;
    if (status != SANE_STATUS_GOOD) {
      flush();
      Fail(status);
      return false;
    }
    if (got < 0 || static_cast<std::size_t>(got) > rowBytes - have) {
      flush();
      Fail("the scanner sent more bytes than it asked for");
      return false;
    }
    have += static_cast<std::size_t>(got);
    if (have < rowBytes) continue;
    have = 0;
    ++sent;
    // The row's pixels only: the bytes past them (ppl-loss) are dropped.
    for (std::size_t x = 0; x < pixels; ++x) {
      for (int c = 0; c < protocol::kBytesPerPixel; ++c)
        block.push_back(row[x * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channels == 3 ? c : 0)]);
    }
    if (block.size() >= outRow * kRowsPerBlock) flush();
  }
  flush();
  if (p.lines >= 0 && sent < p.lines) {
    Fail("the scan ended before all its rows came");
    return false;
  }
  return true;
}

int Scan(const char* wanted) {
  std::string name = wanted ? wanted : "";
  if (name.empty()) {
    const SANE_Device** devices = nullptr;
    const SANE_Status status = sane_get_devices(&devices, SANE_FALSE);
    if (status != SANE_STATUS_GOOD) return Fail(status);
    if (!devices || !devices[0]) return Fail(sane_strstatus(SANE_STATUS_INVAL));
    name = devices[0]->name;
  }
  SANE_Handle handle = nullptr;
  SANE_Status status = sane_open(name.c_str(), &handle);
  if (status != SANE_STATUS_GOOD) return Fail(status);
  SetColourMode(handle);
  const int xDpi = Resolution(handle, SANE_NAME_SCAN_RESOLUTION);
  int yDpi = Resolution(handle, SANE_NAME_SCAN_Y_RESOLUTION);
  if (yDpi == 0) yDpi = xDpi;
  status = sane_start(handle);
  if (status != SANE_STATUS_GOOD) {
    sane_close(handle);
    return Fail(status);
  }
  // The parameters after the start are the ones that hold.
  SANE_Parameters p{};
  status = sane_get_parameters(handle, &p);
  int result = 0;
  if (status != SANE_STATUS_GOOD) {
    result = Fail(status);
  } else if (p.depth != kSampleBits || (p.format != SANE_FRAME_RGB && p.format != SANE_FRAME_GRAY) ||
             !p.last_frame) {
    result = Fail("the scanner does not give one frame of 8-bit colour or grey");
  } else if (p.pixels_per_line <= 0 ||
             p.bytes_per_line < p.pixels_per_line * (p.format == SANE_FRAME_RGB ? 3 : 1) || p.lines < -1) {
    result = Fail("the scanner gave parameters that do not fit together");
  } else {
    WriteLine({std::string(protocol::kParams), std::to_string(p.pixels_per_line), std::to_string(p.lines),
               std::to_string(xDpi), std::to_string(yDpi)});
    if (SendRows(handle, p))
      WriteLine({std::string(protocol::kEnd)});
    else
      result = 1;
  }
  sane_cancel(handle);
  sane_close(handle);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  // The helper dies with the program, however the program ends (a driver
  // stuck in a read would never see its pipe go).
  const pid_t parent = ::getppid();
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) return 1;
  // A reader that has gone shows as a failed write, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s devices | scan <device>\n", argv[0]);
    return 2;
  }
  SANE_Int version = 0;
  const SANE_Status status = sane_init(&version, nullptr);
  if (status != SANE_STATUS_GOOD) return Fail(status);
  const std::string_view verb = argv[1];
  int result = 2;
  if (verb == protocol::kDevicesVerb)
    result = ListDevices();
  else if (verb == protocol::kScanVerb)
    result = Scan(argc > 2 ? argv[2] : "");
  else
    std::fprintf(stderr, "unknown task: %s\n", argv[1]);
  sane_exit();
  return result;
}
