#pragma once
// Facts of the system the program runs on, for the System Information
// sheet: kernel, processor, memory, the temporary folder, free space per
// mounted file system, and the shared libraries loaded into the process.
// Everything is read from the kernel's own interfaces; nothing is run.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct MountSpace {
  std::string mountPoint;
  std::uint64_t freeBytes = 0;  // free to an unprivileged user
};

struct SystemFacts {
  std::string systemName;     // "Linux"
  std::string kernelRelease;  // "6.1.0-18-amd64"
  std::string machine;        // "x86_64"
  std::uint64_t totalMemoryKb = 0;
  std::uint64_t availableMemoryKb = 0;
  std::uint64_t totalSwapKb = 0;
  std::uint64_t freeSwapKb = 0;
  std::string tempFolder;  // without a final separator
  std::vector<MountSpace> mounts;
};

// Reads the facts now.
SystemFacts ReadSystemFacts();

// The fields of a /proc/meminfo text: total, available, swap total and
// free, in kB (0 for a line that is missing).
void ParseMemInfo(std::string_view text, SystemFacts& facts);
// The mount points of a /proc/self/mounts text that hold files on a
// device (not the kernel's own virtual file systems), in order, each once.
std::vector<std::string> ParseDeviceMounts(std::string_view text);
// The file names (without folders) of the shared libraries of a
// /proc/self/maps text, each once, sorted.
std::vector<std::string> ParseLoadedLibraries(std::string_view text);
// The shared libraries loaded into this process.
std::vector<std::string> LoadedLibraries();

}  // namespace platform
