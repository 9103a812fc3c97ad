#include "platform/storage/filemapping.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <utility>

namespace platform {

namespace {

// The mappings the bus-error handler knows. A fixed table: the handler may
// not allocate or lock, and a program holds few large files at once (with
// every place taken a file is read as before).
constexpr int kGuardedMappings = 64;

struct GuardedMapping {
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::size_t> length{0};
  std::atomic<bool> lost{false};
  std::atomic<bool> taken{false};
};

GuardedMapping gMappings[kGuardedMappings];
struct sigaction gPreviousBusAction {};

void OnBusError(int signal, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (GuardedMapping& m : gMappings) {
    const std::uintptr_t begin = m.begin.load(std::memory_order_acquire);
    if (begin == 0 || at < begin || at - begin >= m.length.load(std::memory_order_acquire)) continue;
    // The file shrank under this mapping: the page gives zeros from now on
    // (the faulting read is made again on return) and the mapping is lost.
    const auto pageBytes = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    void* page = reinterpret_cast<void*>(at - at % pageBytes);
    if (::mmap(page, pageBytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
      m.lost.store(true, std::memory_order_release);
      return;
    }
    break;
  }
  // Not one of ours: as the handler before would have it.
  if ((gPreviousBusAction.sa_flags & SA_SIGINFO) != 0 && gPreviousBusAction.sa_sigaction) {
    gPreviousBusAction.sa_sigaction(signal, info, context);
    return;
  }
  if (gPreviousBusAction.sa_handler != SIG_DFL && gPreviousBusAction.sa_handler != SIG_IGN) {
    gPreviousBusAction.sa_handler(signal);
    return;
  }
  // The default action: the faulting read is made again and ends the program.
  ::signal(signal, SIG_DFL);
}

bool InstallBusErrorHandler() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, &gPreviousBusAction) == 0;
  }();
  return installed;
}

int TakeSlot(char* data, std::size_t size) {
  for (int i = 0; i < kGuardedMappings; ++i) {
    bool expected = false;
    GuardedMapping& m = gMappings[i];
    if (!m.taken.compare_exchange_strong(expected, true)) continue;
    m.lost.store(false, std::memory_order_relaxed);
    m.length.store(size, std::memory_order_release);
    m.begin.store(reinterpret_cast<std::uintptr_t>(data), std::memory_order_release);
    return i;
  }
  return -1;
}

void FreeSlot(int slot) {
  GuardedMapping& m = gMappings[slot];
  m.begin.store(0, std::memory_order_release);
  m.length.store(0, std::memory_order_release);
  m.taken.store(false, std::memory_order_release);
}

}  // namespace

FileMapping FileMapping::Map(int fd, std::size_t size) {
  FileMapping mapping;
  if (fd < 0 || size == 0 || !InstallBusErrorHandler()) return mapping;
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (data == MAP_FAILED) return mapping;
  const int slot = TakeSlot(static_cast<char*>(data), size);
  if (slot < 0) {
    ::munmap(data, size);
    return mapping;
  }
  // Readers go through a file from its start to its end.
  ::madvise(data, size, MADV_SEQUENTIAL);
  mapping.m_data = static_cast<char*>(data);
  mapping.m_size = size;
  mapping.m_slot = slot;
  return mapping;
}

FileMapping::~FileMapping() { Unmap(); }

FileMapping::FileMapping(FileMapping&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_slot(std::exchange(other.m_slot, -1)) {}

FileMapping& FileMapping::operator=(FileMapping&& other) noexcept {
  if (this != &other) {
    Unmap();
    m_data = std::exchange(other.m_data, nullptr);
    m_size = std::exchange(other.m_size, 0);
    m_slot = std::exchange(other.m_slot, -1);
  }
  return *this;
}

bool FileMapping::Lost() const {
  return m_slot >= 0 && gMappings[m_slot].lost.load(std::memory_order_acquire);
}

void FileMapping::Unmap() {
  if (!m_data) return;
  // The handler forgets the range before it is given back to the system.
  FreeSlot(m_slot);
  ::munmap(m_data, m_size);
  m_data = nullptr;
  m_size = 0;
  m_slot = -1;
}

}  // namespace platform
