// The clipboard copy of the selection: the drawing stream in the program's
// private format and a picture of the selection for other programs, put on
// the clipboard in one step.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/halvapp.h"
#include "app/waitcursorscope.h"
#include "commands/edit/cmdexec.h"
#include "document/doctypes.h"
#include "files/recognise.h"
#include "files/tagstream.h"
#include "platform/draw/bitmap.h"
#include "platform/window/clipboard.h"
#include "platform/draw/image.h"
#include "view/pick.h"
#include "view/zoom.h"

namespace {

// The longest side of the clipboard picture in pixels: a selection larger
// than that at the view's scale is zoomed out to fit.
constexpr int kClipboardPictureMaxSide = 2048;

// The three clipboard-writer switches (the first three of the application's
// copy-and-save values) as the copy runs them.
constexpr std::size_t kWriterSwitchCount = 3;
constexpr std::array<std::int32_t, kWriterSwitchCount> kCopyWriterSwitches{1, 0, 0};

// Sets the writer switches for the copy and puts the old values back.
class WriterSwitchesScope {
 public:
  explicit WriterSwitchesScope(CHALVApp* app) : m_app(app) {
    if (!m_app) return;
    auto& switches = m_app->m_cmdOptions.clipboard;
    std::copy_n(switches.begin(), kWriterSwitchCount, m_saved.begin());
    std::copy(kCopyWriterSwitches.begin(), kCopyWriterSwitches.end(), switches.begin());
  }
  ~WriterSwitchesScope() {
    if (m_app) std::copy(m_saved.begin(), m_saved.end(), m_app->m_cmdOptions.clipboard.begin());
  }
  WriterSwitchesScope(const WriterSwitchesScope&) = delete;
  WriterSwitchesScope& operator=(const WriterSwitchesScope&) = delete;

 private:
  CHALVApp* m_app;
  std::array<std::int32_t, kWriterSwitchCount> m_saved{};
};

// Makes the command the document's running command (the native writer takes
// the selection alone while it is Copy) and puts the old one back.
class RunningCommandScope {
 public:
  RunningCommandScope(CHALVDoc& doc, std::uint16_t command)
      : m_doc(doc), m_saved(std::exchange(doc.m_wRunningCommand, command)) {}
  ~RunningCommandScope() { m_doc.m_wRunningCommand = m_saved; }
  RunningCommandScope(const RunningCommandScope&) = delete;
  RunningCommandScope& operator=(const RunningCommandScope&) = delete;

 private:
  CHALVDoc& m_doc;
  std::uint16_t m_saved;
};

// The selection as PNG bytes, drawn at the active view's scale; empty when
// no picture could be made.
std::vector<std::uint8_t> SelectionPng(CHALVDoc& doc) {
  std::vector<std::uint8_t> png;
  const platform::Bitmap picture = RenderSelectionAtViewScale(doc, ActiveViewOf(doc), kClipboardPictureMaxSide);
  if (!picture.IsNull() && !platform::ImageEncodePng(picture.Image(), png)) png.clear();
  return png;
}

}  // namespace

int CHALVCmdExec::CopyToClipboard() {
  CHALVDoc& doc = *m_pDocument;
  if (!doc.HasSelection()) return 1;
  CHALVApp* app = HalvApp();
  const std::optional<platform::ClipboardFormat> own =
      app ? platform::FindClipboardFormat(app->m_startup.clipboardFormat) : std::nullopt;
  if (!own) return 0;

  bool put = false;
  {
    WriterSwitchesScope switches(app);
    RunningCommandScope running(doc, kCmdCopy);
    AnimatedWaitCursorScope wait(app);
    MovableMemoryTagSink stream;
    if (doc.WriteClipboardStream(stream)) {
      // Without a picture the drawing still goes on the clipboard.
      const std::vector<std::uint8_t> png = SelectionPng(doc);
      std::vector<platform::ClipboardItem> items{{*own, stream.bytes()}};
      if (!png.empty()) items.push_back({platform::PngClipboardFormat(), png});
      put = platform::SetClipboardItems(items);
    }
  }
  // The views were not changed: nothing is left to repaint.
  CHALVZoom(&doc).ValidateAllViews(1);
  return put ? 1 : 0;
}
