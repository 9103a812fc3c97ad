// The AVI export of the keyframe animation: each frame from the first to
// the last keyframe, rendered from the active view, into our own film
// writer.

#include <algorithm>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "document/keyframes.h"
#include "exchange/export.h"
#include "view/halvview.h"

namespace {

const ExchangeFormat kAviExportFormat = {
    {60057, "AVI Files (*.avi)|*.avi|All Files (*.*)|*.*||"},
    {60056, "AVI"},
    {60055, ".AVI"},
    {60058, "Save AVI File"},
    {60059, "Halvorine AVI Export"},
    {0, ""},
    nullptr,
};

// The document's hidden-line and shaded frame styles for the length of the
// export, set from the display mode.
class FrameStyles {
 public:
  FrameStyles(AnimationKeys& keys, int displayMode)
      : keys_(keys), hidden_(keys.hiddenLineDisplay), shaded_(keys.shadedDisplay) {
    keys_.hiddenLineDisplay = displayMode == 1;
    keys_.shadedDisplay = displayMode == 2;
  }
  ~FrameStyles() {
    keys_.hiddenLineDisplay = hidden_;
    keys_.shadedDisplay = shaded_;
  }
  FrameStyles(const FrameStyles&) = delete;
  FrameStyles& operator=(const FrameStyles&) = delete;

 private:
  AnimationKeys& keys_;
  bool hidden_;
  bool shaded_;
};

}  // namespace

int CHVExport::ExportAviFile(const std::string& path, CHALVView& view, const AviOptions& options) {
  CHALVDoc* doc = document;
  if (!doc) return 0;
  const KeyframeArray& frames = doc->m_animationKeys.frames;
  if (frames.size() < 2) return 1;
  const std::int32_t first = frames.front().frame;
  const std::int32_t last = frames.back().frame;
  platform::AviFormat format;
  format.width = FrameWidthOf(view);
  format.height = FrameHeightOf(view);
  format.rate = options.rate;
  format.compression = options.compression;
  format.quality = options.quality;
  format.segmentBytes = options.segmentBytes;
  platform::AviWriter writer;
  if (!writer.Open(path, format)) {
    m_lastError = writer.Error();
    return 0;
  }
  const FrameStyles styles(doc->m_animationKeys, options.displayMode);
  // Samples are frame numbers; a film starts at sample 0 at the earliest.
  const std::int32_t shift = std::min<std::int32_t>(first, 0);
  std::vector<std::uint8_t> bits;
  for (std::int32_t f = first; f <= last; ++f) {
    if (!progress.PollNow(static_cast<std::uint64_t>(f - first), static_cast<std::uint64_t>(last - first))) {
      writer.Abandon();
      return 0;
    }
    if (!RenderAnimationFrame(*doc, view, f, format.width, format.height, options.filters, bits) ||
        !writer.WriteFrame(f - shift, bits.data())) {
      m_lastError = writer.Error();
      writer.Abandon();
      return 0;
    }
  }
  if (!writer.Close()) {
    m_lastError = writer.Error();
    return 0;
  }
  return 1;
}

int CHVExport::ExportAvi() {
  CHALVDoc* doc = document;
  if (!doc || doc->m_animationKeys.frames.size() < 2) return 1;
  CHALVView* view = doc->ActiveDrawingView();
  if (!view) return 0;
  ExportFlow flow(*this, kAviExportFormat);
  if (!flow.ChooseFile()) return 0;
  AviOptions options;
  if (aviOptionsPrompt && !aviOptionsPrompt(options)) {
    doc->m_engine.quietFailure = true;
    return 0;
  }
  flow.ShowProgress();
  return flow.Finish(ExportAviFile(flow.Path(), *view, options));
}
