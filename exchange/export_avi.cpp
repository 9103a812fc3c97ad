// The AVI export of the keyframe animation: each frame from the first to
// the last keyframe, rendered from the active view, into our own film
// writer.

#include <algorithm>
#include <optional>

#include "app/halvapp.h"
#include "core/scopedvalue.h"
#include "document/halvdoc.h"
#include "document/keyframes.h"
#include "exchange/export.h"
#include "frame/mainframe.h"
#include "ui/dialogs/exchange/avioptiondialog.h"
#include "view/animframe.h"
#include "view/halvview.h"

namespace {

// Films the keyframe animation by rendering the active view once per frame number into an
// AviWriter. ExportAvi gets the path from ExportFlow and the options from aviOptionsPrompt;
// ExportAviFile then does the work and its 1 or 0 goes to the flow's Finish. While it runs, the
// document's display flags, the entities' marks and the application's shading method may be
// changed for the film, and scoped objects put them back on each way out, a cancel included.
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
  // The old flags are saved in the initialiser list, before the body overwrites them. Mode 0
  // clears both flags, which leaves wireframe.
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
  // The range comes from the two ends of the array, so it relies on the keyframes standing in
  // rising frame order.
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
  // Opened before the display state is touched, so a failure here has nothing to put back.
  if (!writer.Open(path, format)) {
    m_lastError = writer.Error();
    return 0;
  }
  const FrameStyles styles(doc->m_animationKeys, options.displayMode);
  // Hidden lines and shading draw every entity as moving, in the shading
  // quality asked for; the marks and the quality are put back afterwards.
  std::optional<EveryEntityMoving> moving;
  if (options.displayMode == 1 || options.displayMode == 2) moving.emplace(*doc);
  CHALVApp* app = HalvApp();
  std::optional<ScopedValue<std::int32_t>> quality;
  // A shading kind outside 0 to 2, such as -1, leaves the application's method in force.
  if (app && options.displayMode == 2 && options.shadingKind >= 0 && options.shadingKind <= 2)
    quality.emplace(app->m_nShadeMethod, options.shadingKind);
  // Samples are frame numbers; a film starts at sample 0 at the earliest.
  const std::int32_t shift = std::min<std::int32_t>(first, 0);
  std::vector<std::uint8_t> bits;
  for (std::int32_t f = first; f <= last; ++f) {
    // PollNow and not Poll, which would look at the clock once in 256 calls: rendering a frame is
    // a long step, so Cancel is checked before each one.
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

bool AskAviOptions(CHALVDoc& doc, CHVExport::AviOptions& options) {
  CHALVApp* app = HalvApp();
  CMainFrame* frame = AppMainFrame();
  // Without a window or message loop nothing can be asked; true lets the export go on with the
  // options as they came.
  if (!app || !frame || !frame->Loop()) return true;
  CHALVApp::ExchangeSettings& kept = app->m_exchange;
  const bool unattended = doc.GetStartFlag4000() != 0 || doc.GetStartFlag0800() != 0;
  if (!unattended) {
    const ModalScope modal(frame);
    CAviOptionDialog display(*frame->Loop(), frame->Window());
    display.m_nRenderMode = options.displayMode;
    display.m_nShadingKind = options.shadingKind;
    display.DoModal();
    // Whichever button closed it, its values stand.
    options.displayMode = display.m_nRenderMode < 0 ? 0 : display.m_nRenderMode;
    options.shadingKind = display.m_nShadingKind;
    options.filters = FrameFilters{display.m_bShowText != 0, display.m_bShowDimensions != 0,
                                   display.m_bShowLines != 0, display.m_bShowArrows != 0};
    CAviCompressionDialog compression(*frame->Loop(), frame->Window());
    compression.motionJpeg = kept.aviMotionJpeg;
    compression.quality = kept.aviQuality;
    // Cancel leaves the kept settings unchanged, since they are stored after this test. The
    // display values are already in options by now, but ExportAvi drops those on false.
    if (compression.DoModal() != platform::kIdOkButton) return false;
    kept.aviMotionJpeg = compression.motionJpeg;
    kept.aviQuality = compression.quality;
  }
  options.compression = kept.aviMotionJpeg ? platform::AviCompression::kMotionJpeg
                                           : platform::AviCompression::kUncompressed;
  options.quality = kept.aviQuality;
  return true;
}

int CHVExport::ExportAvi() {
  CHALVDoc* doc = document;
  // Checked before the dialogs, so that an animation too short to film asks for no file name.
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
