#pragma once
// What the immediate drawing of the views shares: the colour rules, the
// silent-feedback test and a prepared window context of one view.
// View-internal: for the view's own drawing files.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"

class CHALVDoc;
class CHALVView;

namespace feedback {

// The RGB of a palette-relative colour setting (0x02bbggrr).
platform::ColorRef SettingRgb(std::int32_t paletteRelative);

// A colour that the device shows as the paper is replaced by the paper's
// inverse (entities drawn in their own colour, copy pen).
platform::ColorRef DistinctFromPaper(const platform::DeviceContext& dc, platform::ColorRef colour,
                                     platform::ColorRef paper);

// The pen that, drawn with the NOT-XOR raster operation over paper, shows
// exactly the wanted colour (after DistinctFromPaper); a replaced colour
// gives a black pen, which inverts the screen.
platform::ColorRef NotXorPen(const platform::DeviceContext& dc, platform::ColorRef wanted, platform::ColorRef paper);

// No feedback while a macro program or automation runs the command silently.
bool SilentFeedback(const CHALVDoc* doc);

// The input is live (the main frame says so; no frame: not live).
bool InputLive();

// The paper colour setting as RGB.
platform::ColorRef PaperRgb();

// The views of the view's document, first to last (the view alone when
// its document lists none).
std::vector<CHALVView*> ViewsOf(CHALVView& view);

// One view's window context, prepared for feedback: the view's mapping,
// no clip region; every pen, brush, colour and raster operation selected
// through Guard() is put back, and the context released, at the end.
class PreparedWindowDC {
 public:
  explicit PreparedWindowDC(CHALVView& view);
  ~PreparedWindowDC();
  PreparedWindowDC(const PreparedWindowDC&) = delete;
  PreparedWindowDC& operator=(const PreparedWindowDC&) = delete;

  platform::DeviceContext* Get() const { return dc_.get(); }
  explicit operator bool() const { return dc_ != nullptr; }
  platform::DCStateGuard& Guard() { return *guard_; }

 private:
  CHALVView& view_;
  std::unique_ptr<platform::MemoryDC> dc_;
  std::unique_ptr<platform::DCStateGuard> guard_;
};

}  // namespace feedback
