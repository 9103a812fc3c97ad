/*
 * Runs scans through a separate helper process and checks how they end: with a picture, with a
 * failure and its status text, or with a cancellation. Tests that use the real helper first put a
 * SaneTestBackend in scope, with settings where they need them, and keep it alive until the scan
 * is over. Most then count the child processes before the scan and again after it, so a helper
 * left running or not collected shows as a difference. What the backend cannot produce comes from
 * small Python scripts that take the helper's place and speak its protocol on standard output.
 */
#include "platform/scan/scansession.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "support/sanetestbackend.h"
#include "support/tempdir.h"

using platform::ScanOutcome;
using platform::ScanRequest;
using platform::ScanResult;
using testsupport::ChildProcessCount;
using testsupport::SaneTestBackend;

namespace {

// The test backend's "Color pattern": 80 x 100 mm at 50 dpi.
constexpr int kPatternWidth = 157;
// Sizes are cut down, not rounded: 100 mm / 25.4 * 50 dpi is 196.85 and gives 196 rows, and 80 mm
// gives 157.48, so 157 pixels.
constexpr int kPatternHeight = 196;
constexpr int kDpi = 50;
// A hand scanner is 11 cm wide and sends rows until it stops.
constexpr int kHandScannerWidth = 216;
// Serves two cases: as the row limit the endless hand scan must run into, and as the least height
// the same scan must reach when the limit is far away.
constexpr int kSmallCap = 100;

ScanRequest Request() {
  ScanRequest request;
  request.helperPath = HALV_SCAN_HELPER;
  return request;
}

// Compares only red (bits 16 to 23) with green (bits 8 to 15). Pure red 0xFF0000 gives 255 against
// 0 and counts as colour; a pixel that differs from grey in blue alone does not.
bool HasColour(const platform::Image& image) {
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const std::uint32_t p = image.Pixel(x, y);
      if (((p >> 16) & 0xFF) != ((p >> 8) & 0xFF)) return true;
    }
  return false;
}

// A stand-in helper for what the test backend cannot be made to do.
std::string FakeHelper(const testsupport::TempDir& dir, const std::string& body) {
  // The body can use sys, time and out without importing them. The script's name is fixed, so
  // scripts made in one folder must be run one after another.
  const std::string path = dir.Write("fake-scan", "#!/usr/bin/python3\nimport sys, time\nout = sys.stdout.buffer\n" + body);
  ::chmod(path.c_str(), 0755);
  return path;
}

}  // namespace

TEST(ScanSession, TheDevicesAreTheTestBackendsOwn) {
  const SaneTestBackend backend;
  std::vector<platform::ScanDevice> devices;
  std::string status;
  ASSERT_TRUE(platform::ListScanDevices(Request(), devices, status)) << status;
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].name, "test:0");
  EXPECT_EQ(devices[1].name, "test:1");
  EXPECT_EQ(devices[0].type, "virtual device");
}

TEST(ScanSession, TheColourPatternComesInColourAtItsSizeAndResolution) {
  const SaneTestBackend backend;
  // Taken after the backend is set up and before the scan, so that only the scan's own helper can
  // change the count.
  const int children = ChildProcessCount();
  ScanRequest request = Request();
  request.device = "test:1";
  const ScanResult result = platform::ScanPicture(request);
  ASSERT_EQ(result.outcome, ScanOutcome::kScanned) << result.status;
  EXPECT_EQ(result.image.Width(), kPatternWidth);
  EXPECT_EQ(result.image.Height(), kPatternHeight);
  EXPECT_EQ(result.xDpi, kDpi);
  EXPECT_EQ(result.yDpi, kDpi);
  // The backend is set to grey: the helper asked for colour.
  EXPECT_TRUE(HasColour(result.image));
  EXPECT_EQ(ChildProcessCount(), children);
}

// The backend's awkward modes: each either scans the right picture or
// fails with the library's status text, and leaves no process behind.
TEST(ScanSession, TheBackendsHostileModesScanRightOrFailWithTheStatus) {
  struct Case {
    const char* what;
    std::pair<std::string, std::string> setting;
    int maxRows;
    ScanOutcome outcome;
    std::string status;  // failures
    int width, minHeight;  // scans
  };
  const Case cases[] = {
      {"I/O error", {"read-status-code", "\"SANE_STATUS_IO_ERROR\""}, 32768, ScanOutcome::kFailed,
       "Error during device I/O", 0, 0},
      {"hand scanner past the cap", {"hand-scanner", "true"}, kSmallCap, ScanOutcome::kFailed,
       "the scan is longer than 100 rows", 0, 0},
      {"hand scanner", {"hand-scanner", "true"}, 32768, ScanOutcome::kScanned, "", kHandScannerWidth, kSmallCap},
      {"fuzzy parameters before the start", {"fuzzy-parameters", "true"}, 32768, ScanOutcome::kScanned, "",
       kPatternWidth, kPatternHeight},
      {"pixels lost at each row's end", {"ppl-loss", "7"}, 32768, ScanOutcome::kScanned, "", kPatternWidth - 7,
       kPatternHeight},
  };
  for (const Case& c : cases) {
    // Made anew in each round, so one case's setting is gone before the next case begins.
    const SaneTestBackend backend({c.setting});
    const int children = ChildProcessCount();
    ScanRequest request = Request();
    request.maxRows = c.maxRows;
    const ScanResult result = platform::ScanPicture(request);
    EXPECT_EQ(result.outcome, c.outcome) << c.what << ": " << result.status;
    if (c.outcome == ScanOutcome::kFailed) {
      EXPECT_EQ(result.status, c.status) << c.what;
      EXPECT_TRUE(result.image.IsNull()) << c.what;
    } else {
      EXPECT_EQ(result.image.Width(), c.width) << c.what;
      // Only a lower bound, because a hand scanner does not announce how many rows will come.
      EXPECT_GE(result.image.Height(), c.minHeight) << c.what;
    }
    EXPECT_EQ(ChildProcessCount(), children) << c.what;
  }
}

TEST(ScanSession, CancelKillsTheHelperAndCollectsIt) {
  // Slow rows, so that the scan still runs when the user cancels.
  const SaneTestBackend backend({{"read-delay", "true"}, {"read-delay-duration", "200000"}});
  const int children = ChildProcessCount();
  ScanRequest request = Request();
  int asked = 0;
  // Answers no three times and yes from the fourth call on, so the cancellation arrives while the
  // scan is under way and not before it starts.
  request.cancelled = [&] { return ++asked > 3; };
  const ScanResult result = platform::ScanPicture(request);
  EXPECT_EQ(result.outcome, ScanOutcome::kCancelled) << result.status;
  EXPECT_TRUE(result.image.IsNull());
  EXPECT_EQ(ChildProcessCount(), children);
}

// What a helper may send that the test backend never does: the reader
// refuses it with a reason of its own, kills the helper and keeps nothing.
TEST(ScanSession, AHelperThatMisbehavesIsRefusedAndEnded) {
  const testsupport::TempDir dir;
  struct Case {
    const char* what;
    std::string body;
    std::string status;
  };
  // One row of the 2-pixel picture: a header line that announces 1 row, then 2 * 3 = 6 bytes of
  // pixels. The doubled backslashes leave \t and \n for Python to turn into a tab and a line end.
  const std::string row = "out.write(b'rows\\t1\\n' + bytes(6))\n";
  // The params line gives width and rows before the two resolutions. "Rows cut off" announces 2
  // rows, which is 12 bytes, and sends 7. "Silence" must flush, or its params would sit in
  // Python's buffer while it sleeps.
  const Case cases[] = {
      {"an error after some rows", "out.write(b'params\\t2\\t3\\t50\\t50\\n')\n" + row + row +
                                       "out.write(b'error\\tError during device I/O\\n')\n",
       "Error during device I/O"},
      {"silence", "out.write(b'params\\t2\\t3\\t50\\t50\\n'); out.flush(); time.sleep(60)\n",
       "the scanner sent nothing for 1 seconds"},
      {"more rows than announced", "out.write(b'params\\t2\\t1\\t50\\t50\\n')\n" + row + row + "out.write(b'end\\n')\n",
       "the scanner sent more rows than it announced"},
      {"fewer rows than announced", "out.write(b'params\\t2\\t3\\t50\\t50\\n')\n" + row + "out.write(b'end\\n')\n",
       "the scan ended before all its rows came"},
      {"a size past the allowance", "out.write(b'params\\t40000\\t40000\\t50\\t50\\n')\n",
       "the scan's size 40000 x 40000 is larger than a picture may be"},
      {"rows cut off", "out.write(b'params\\t2\\t3\\t50\\t50\\n')\nout.write(b'rows\\t2\\n' + bytes(7))\n",
       "the scan helper ended before it was done"},
      {"no parameters", "out.write(b'params\\tmany\\n')\n", "the scan helper sent no parameters"},
  };
  for (const Case& c : cases) {
    const int children = ChildProcessCount();
    ScanRequest request;
    request.helperPath = FakeHelper(dir, c.body);
    // Far below the 60 seconds the silent script sleeps, so the limit ends that case and not the
    // script.
    request.silenceLimit = std::chrono::seconds(1);
    const ScanResult result = platform::ScanPicture(request);
    EXPECT_EQ(result.outcome, ScanOutcome::kFailed) << c.what;
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_TRUE(result.image.IsNull()) << c.what;
    EXPECT_EQ(ChildProcessCount(), children) << c.what;
  }
}

TEST(ScanSession, AMissingHelperFailsPlainly) {
  ScanRequest request;
  request.helperPath = "/nonexistent/halv-scan";
  const ScanResult result = platform::ScanPicture(request);
  EXPECT_EQ(result.outcome, ScanOutcome::kFailed);
  EXPECT_EQ(result.status, "the scan helper /nonexistent/halv-scan could not be started");
}
