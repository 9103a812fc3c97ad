// The colour rules and the prepared window context of the immediate
// drawing in every view.

#include "view/feedback.h"

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/draw/bitmap.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace feedback {

// Works out colours for drawing straight into a view's window and lends out a window context whose
// drawing state is put back afterwards. The paper setting becomes an RGB value, which the colour
// functions compare with the wanted colour as the device would show both. The application object
// supplies the paper colour and, through its main window, the live-input test.
platform::ColorRef SettingRgb(std::int32_t paletteRelative) {
  return static_cast<platform::ColorRef>(paletteRelative) & 0x00FFFFFFu;
}

platform::ColorRef DistinctFromPaper(const platform::DeviceContext& dc, platform::ColorRef colour,
                                     platform::ColorRef paper) {
  const platform::ColorRef b = dc.GetNearestColor(paper);
  return dc.GetNearestColor(colour) == b ? (b ^ 0x00FFFFFFu) : colour;
}

// NOT-XOR leaves ~(pen ^ screen), so ~(c ^ b) over paper b shows c, and a second stroke brings b
// back. With black paper and wanted 0x0000FF the pen is 0xFFFF00.
platform::ColorRef NotXorPen(const platform::DeviceContext& dc, platform::ColorRef wanted, platform::ColorRef paper) {
  const platform::ColorRef b = dc.GetNearestColor(paper);
  const platform::ColorRef c = DistinctFromPaper(dc, wanted, paper);
  return ~(c ^ b) & 0x00FFFFFFu;
}

bool SilentFeedback(const CHALVDoc* doc) { return doc && doc->m_bSilentMode && doc->GetStartFlags4800() != 0; }

bool InputLive() {
  const CHALVApp* app = HalvApp();
  return app && app->m_pMainWnd && app->m_pMainWnd->IsInputActive();
}

platform::ColorRef PaperRgb() { return SettingRgb(HalvApp() ? HalvApp()->m_crPaperColor : AppPaperColor()); }

std::vector<CHALVView*> ViewsOf(CHALVView& view) {
  std::vector<CHALVView*> views = DocumentViews(view.GetDocument());
  if (views.empty()) views.push_back(&view);
  return views;
}

PreparedWindowDC::PreparedWindowDC(CHALVView& view) : view_(view), dc_(view.GetWindowDC()) {
  if (!dc_) return;
  dc_->ResetClipRegion();
  guard_ = std::make_unique<platform::DCStateGuard>(dc_.get());
}

// The guard goes first because it restores state on the context, which the next line moves away.
PreparedWindowDC::~PreparedWindowDC() {
  guard_.reset();
  if (dc_) view_.ReleaseWindowDC(std::move(dc_));
}

}  // namespace feedback
