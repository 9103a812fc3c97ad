// The view layout stream ("VIEWDATA") read into a document with one view
// window; further records get new windows. A layout read completely is
// saved and read into fresh views with the same windows; from then on it is
// stable: saved, read and saved again, the same bytes. (The first round may
// change values that views derive from others.) A hostile stream makes at
// most 16 windows and leaves only finite viewing parameters.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "files/tagstream.h"
#include "fuzzsupport.h"
#include "view/halvview.h"

namespace {

// Windows a frame would give the document at most.
constexpr std::size_t kMaxWindows = 32;

// A document with its container and one window, making further windows
// on request.
struct LayoutDocument {
  explicit LayoutDocument(CHALVDoc& drawing) : doc(drawing) {
    doc.m_embedding.tileMode[0] = doc.m_embedding.tileMode[1] = 0;
    views.push_back(std::make_unique<CHALVView>(&doc));
    views.back()->SetClientSize(400, 300);
    views.back()->InitialiseViewParameters();
    ViewWindowLayout& layout = container.Views();
    layout.windows.push_back(ViewWindow{views.back().get(), {10, 20, 410, 320}, 0});
    layout.createWindow = [this]() -> CHALVView* {
      if (views.size() >= kMaxWindows) return nullptr;
      views.push_back(std::make_unique<CHALVView>(&doc));
      views.back()->SetClientSize(400, 300);
      return views.back().get();
    };
    layout.destroyWindow = [](CHALVView*) {};
  }
  std::vector<std::uint8_t> Save() {
    MemoryTagSink out;
    FUZZ_CHECK(container.SaveViewLayout(out, 0, nullptr));
    return out.bytes();
  }

  CHALVDoc& doc;
  std::vector<std::unique_ptr<CHALVView>> views;
  CompoundDocument container{doc};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::Application();
  // One drawing for the run (a new document per input would cost more than
  // the read); the layout's views and container are made per input.
  static CHALVDoc& doc = *[] {
    auto* made = new CHALVDoc;
    fuzzsupport::AddLines(*made, 2);
    return made;
  }();
  LayoutDocument first(doc);
  bool ok = false;
  {
    MemoryTagSource in(std::span(data, size));
    first.container.LoadViewLayout(in, &ok);
  }
  const ViewWindowLayout& layout = first.container.Views();
  // A stream from outside makes at most as many windows as a layout holds
  // records, and leaves no view a zoom of nothing or a number that is not
  // finite.
  FUZZ_CHECK(layout.windows.size() <= kMaxLayoutRecords);
  FUZZ_CHECK(layout.windows.empty() || layout.active < layout.windows.size());
  for (const ViewWindow& w : layout.windows) {
    const ViewParameters& v = w.view->currentView;
    FUZZ_CHECK(std::isfinite(v.viewZoom) && v.viewZoom > 0.0);
    for (double d : {v.viewXAngle, v.viewYAngle, v.viewZAngle, v.viewVRP[0], v.viewVRP[1], v.viewVRP[2], v.viewPRP[0],
                     v.viewPRP[1], v.viewPRP[2], v.viewBack, v.viewFront, v.panOffset[0], v.panOffset[1],
                     w.view->viewOrigin[0], w.view->viewOrigin[1]})
      FUZZ_CHECK(std::isfinite(d));
    FUZZ_CHECK(w.normal.left <= w.normal.right && w.normal.top <= w.normal.bottom);
  }
  if (!ok) return 0;

  const std::vector<std::uint8_t> saved = first.Save();
  LayoutDocument second(doc);
  {
    MemoryTagSource in(saved);
    second.container.LoadViewLayout(in, &ok);
  }
  FUZZ_CHECK(ok);
  FUZZ_CHECK(second.container.Views().windows.size() == layout.windows.size());
  const std::vector<std::uint8_t> savedAgain = second.Save();
  LayoutDocument third(doc);
  {
    MemoryTagSource in(savedAgain);
    third.container.LoadViewLayout(in, &ok);
  }
  FUZZ_CHECK(ok);
  FUZZ_CHECK_SAME_BYTES(savedAgain, third.Save());
  return 0;
}
