#pragma once
// Shared pieces of the fuzz targets: a check that stops the run with the
// failing input kept, a scratch folder for readers that take a path, and one
// application object with a main frame (no window) for the whole run.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "app/halvapp.h"
#include "frame/mainframe.h"
#include "platform/dialogs/messagebox.h"

namespace fuzzsupport {

// Prints the failed check and aborts: libFuzzer reports it as a crash and
// writes the input that caused it.
[[noreturn]] void Fail(const char* file, int line, const char* what);

#define FUZZ_CHECK(cond) \
  do {                   \
    if (!(cond)) ::fuzzsupport::Fail(__FILE__, __LINE__, #cond); \
  } while (false)

// Fails like FUZZ_CHECK when the byte strings differ, naming the first
// differing offset and the bytes there.
void CheckSameBytes(std::span<const std::uint8_t> expected, std::span<const std::uint8_t> actual,
                    const char* file, int line, const char* what);
#define FUZZ_CHECK_SAME_BYTES(expected, actual) \
  ::fuzzsupport::CheckSameBytes(expected, actual, __FILE__, __LINE__, #expected " == " #actual)

// A fresh folder, removed with everything in it at the end of the run.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(std::string_view name) const;
  // Writes the bytes as the named file (replacing it); its path.
  std::string Write(std::string_view name, std::span<const std::uint8_t> data) const;

 private:
  std::string path_;
};

// Answers every message box with its default button and counts them.
class QuietMessageBox : public platform::MessageBoxPresenter {
 public:
  int Show(std::string_view text, std::string_view caption, unsigned style) override;
  int shown = 0;
};

// The application of the run: its settings files live in a scratch folder.
class FuzzApp {
 public:
  FuzzApp();
  ~FuzzApp();
  FuzzApp(const FuzzApp&) = delete;
  FuzzApp& operator=(const FuzzApp&) = delete;

  ScratchDir dir;
  CHALVApp app;
  CMainFrame frame;
  QuietMessageBox boxes;
};

// The run's application, made on first use.
FuzzApp& Application();

// Bytes of a file ("" when it cannot be read).
std::string ReadWholeFile(const std::string& path);

}  // namespace fuzzsupport

class CHALVDoc;
namespace fuzzsupport {
// Adds `count` horizontal lines to the document (entities for keys and
// views to refer to).
void AddLines(CHALVDoc& doc, int count);
}  // namespace fuzzsupport
