#pragma once
// Scanning through our scan helper (platform/scan/helper): the program
// itself never calls the scanner library, whose drivers can hang or crash.
// The helper is started without a shell for one task and read over a pipe
// (scanprotocol.h); it is killed when the user cancels, when it stays
// silent for the silence limit, when the session ends early and at the
// program's exit. What it sends is checked: sizes against the picture
// allowance before pixels are kept, a hand scanner's open height grown only
// up to the cap.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/draw/image.h"

namespace platform {

struct ScanDevice {
  std::string name;  // what the helper opens
  std::string vendor;
  std::string model;
  std::string type;
};

struct ScanRequest {
  std::string helperPath;  // empty: ScanHelperPath()
  std::string device;      // empty: the first device there is
  // The helper is killed after this long without a byte from it.
  std::chrono::milliseconds silenceLimit{30000};
  // The most rows kept (a hand scanner's open height grows up to it); the
  // picture allowance holds besides.
  int maxRows = 32768;
  // Asked between reads: true kills the helper and ends the scan.
  std::function<bool()> cancelled;
};

enum class ScanOutcome {
  kScanned,
  kCancelled,
  kFailed,  // `status` says why: the scanner library's status text or ours
};

struct ScanResult {
  ScanOutcome outcome = ScanOutcome::kFailed;
  std::string status;
  Image image;    // the scanned picture (kScanned)
  int xDpi = 0;   // the scan's resolution, dots per inch (0 unknown)
  int yDpi = 0;
};

// The helper beside the program (halv-scan), unless a path was set.
std::string ScanHelperPath();
// Sets the helper's path (tests, an installation elsewhere); empty resets.
void SetScanHelperPath(const std::string& path);

// The devices the helper finds; false with `status` set when it fails.
bool ListScanDevices(const ScanRequest& request, std::vector<ScanDevice>& devices, std::string& status);
// One colour scan of 8 bits a sample.
ScanResult ScanPicture(const ScanRequest& request);

}  // namespace platform
