/*
 * Saves and restores the arrangement of a drawing's windows through a window list kept in the
 * drawing's container. Saving collects the host's windows into that list, lets the container write
 * it to memory and only then replaces the file. Loading goes the other way: the bytes are read and
 * their first tag checked, the container reads them into the list, and the list is applied to the
 * real windows. While it is in use the list holds callbacks that refer to the host, so they must
 * be cleared before the host goes. Drawings without a main frame use the container's list alone.
 */
#include "view/viewlayout.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "app/halvapp.h"
#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "files/tagstream.h"
#include "frame/childframe.h"
#include "frame/mainframe.h"
#include "platform/system/paths.h"
#include "platform/storage/tempfile.h"
#include "platform/window/window.h"
#include "view/halvview.h"

namespace {

// A layout file is a few kilobytes; a larger one is not read past this.
constexpr std::size_t kMaxLayoutFileBytes = 1u << 20;
constexpr char kTemporaryLayoutStem[] = "layout";
constexpr char kTemporaryLayoutExtension[] = ".HVV";

platform::IntRect ToIntRect(const platform::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// The drawing windows of the program's main frame.
class FrameWindowHost final : public DrawingWindowHost {
 public:
  // Holds references only, so the host must not outlive the drawing, the application or the frame.
  // It relies on the checks in MakeFrameWindowHost: the document template and the frame's window
  // must exist.
  FrameWindowHost(CHALVDoc& doc, CHALVApp& app, CMainFrame& frame) : doc_(doc), app_(app), frame_(frame) {}

  CHALVDoc& Document() override { return doc_; }
  // Given with its origin at 0, 0, since the places of the child windows are counted from the
  // client's own corner.
  platform::IntRect MdiClient() const override {
    const platform::Rect r = frame_.Window()->MdiClientRect();
    return {0, 0, r.Width(), r.Height()};
  }
  std::vector<CHALVView*> Views() const override { return doc_.Views(); }
  CHALVView* ActiveView() const override {
    // The frame's active child may show another drawing, so it counts only when it is among this
    // drawing's views. Otherwise the first view stands in, and the result is null only for a
    // drawing without views.
    CHALVView* active = frame_.GetActiveChildView();
    const std::vector<CHALVView*>& views = doc_.Views();
    if (active && std::find(views.begin(), views.end(), active) != views.end()) return active;
    return views.empty() ? nullptr : views.front();
  }
  platform::IntRect NormalRect(const CHALVView& view) const override {
    platform::ChildFrameWindow* child = Child(view);
    return child ? ToIntRect(child->NormalRect()) : platform::IntRect{};
  }
  std::uint8_t ShowState(const CHALVView& view) const override {
    platform::ChildFrameWindow* child = Child(view);
    if (!child) return kWindowNormal;
    return child->IsMaximized() ? kWindowMaximized : child->IsMinimized() ? kWindowMinimized : kWindowNormal;
  }
  void Move(CHALVView& view, const platform::IntRect& rect) override {
    if (platform::ChildFrameWindow* child = Child(view)) child->Move(rect.left, rect.top, rect.Width(), rect.Height());
  }
  void Show(CHALVView& view, std::uint8_t showState) override {
    platform::ChildFrameWindow* child = Child(view);
    if (!child) return;
    if (showState == kWindowMaximized) {
      child->Maximize();
    } else if (showState == kWindowMinimized) {
      child->Minimize();
    } else {
      child->Restore();
    }
  }
  void SetTitle(CHALVView& view, const std::string& title) override {
    // The caption is kept in the view even when it has no window; ApplyWindows reads it from there
    // to set the title again.
    view.caption = title;
    if (platform::ChildFrameWindow* child = Child(view)) child->SetTitle(title);
  }
  void ShowRulers(CHALVView& view, bool shown) override {
    CHALVFrame* frame = Frame(view);
    if (!frame) return;
    if (frame->HorizontalRuler()) frame->HorizontalRuler()->Show(shown);
    if (frame->VerticalRuler()) frame->VerticalRuler()->Show(shown);
  }
  CHALVView* CreateWindow() override { return app_.m_pDocTemplate->OpenNewWindow(&doc_); }
  void DestroyWindow(CHALVView& view) override {
    // Never the drawing's last window: that would close the drawing.
    if (doc_.Views().size() > 1) app_.m_pDocTemplate->CloseViewWindow(&view);
  }
  void Activate(CHALVView& view) override {
    if (platform::ChildFrameWindow* child = Child(view)) frame_.Window()->ActivateChild(*child);
  }
  void BringToTop(CHALVView& view) override {
    if (platform::ChildFrameWindow* child = Child(view)) child->BringToTop();
  }

 private:
  CHALVFrame* Frame(const CHALVView& view) const { return app_.m_pDocTemplate->FrameOfView(&view); }
  // Null when the view has no frame or the frame has no window. The operations above then do
  // nothing, or report an empty rectangle and the normal state.
  platform::ChildFrameWindow* Child(const CHALVView& view) const {
    CHALVFrame* frame = Frame(view);
    return frame ? frame->Window() : nullptr;
  }

  CHALVDoc& doc_;
  CHALVApp& app_;
  CMainFrame& frame_;
};

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.clear();
  char buffer[4096];
  // The last read usually comes up short and sets the stream's fail state, yet gcount still tells
  // how many bytes arrived, and they are kept. At 4096 bytes a turn the limit of 1048576 is
  // reached after exactly 256 turns.
  while (in && bytes.size() < kMaxLayoutFileBytes) {
    in.read(buffer, sizeof buffer);
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
  }
  if (bytes.size() > kMaxLayoutFileBytes) bytes.resize(kMaxLayoutFileBytes);
  // Reaching the end is no failure; only a broken stream is. An empty file therefore gives true
  // with no bytes.
  return !in.bad();
}

}  // namespace

std::unique_ptr<DrawingWindowHost> MakeFrameWindowHost(CHALVDoc& doc) {
  CHALVApp* app = HalvApp();
  CMainFrame* frame = AppMainFrame();
  // Callers must test for null: without an application, a document template or a main frame window
  // there are no windows to work on.
  if (!app || !app->m_pDocTemplate || !frame || !frame->Window()) return nullptr;
  return std::make_unique<FrameWindowHost>(doc, *app, *frame);
}

void CollectWindows(DrawingWindowHost& host, ViewWindowLayout& layout) {
  layout.mdiClient = host.MdiClient();
  layout.windows.clear();
  layout.active = 0;
  const CHALVView* active = host.ActiveView();
  for (CHALVView* view : host.Views()) {
    // The size before the push is the index this view is about to get. If no view matches, index 0
    // stays.
    if (view == active) layout.active = layout.windows.size();
    layout.windows.push_back(ViewWindow{view, host.NormalRect(*view), host.ShowState(*view)});
  }
  // Both callbacks hold the host by reference. Whoever keeps the layout longer than the host must
  // clear them, as SaveLayoutFile and ApplyWindows do.
  layout.createWindow = [&host]() { return host.CreateWindow(); };
  layout.destroyWindow = [&host](CHALVView* view) {
    if (view) host.DestroyWindow(*view);
  };
}

void TakeLayoutFractions(const ViewWindowLayout& layout, std::size_t reference) {
  const double w = layout.mdiClient.Width(), h = layout.mdiClient.Height();
  // One window's state decides for all of them; an index past the end counts as normal.
  const std::uint8_t referenceState =
      reference < layout.windows.size() ? layout.windows[reference].showState : kWindowNormal;
  for (const ViewWindow& window : layout.windows) {
    if (!window.view) continue;
    double* fraction = window.view->layoutFraction;
    const platform::IntRect& r = window.normal;
    // In a client of 1000 x 800, a window at 250, 200 of size 500 x 400 gives 0.25, 0.25, 0.5,
    // 0.5. A client without area would mean dividing by zero, so the old fractions stay.
    if (w > 0.0 && h > 0.0) {
      fraction[0] = r.left / w;
      fraction[1] = r.top / h;
      fraction[2] = r.Width() / w;
      fraction[3] = r.Height() / h;
    }
    // The mark replaces the width just stored; left, top and height keep their values.
    if (referenceState == kWindowMaximized) fraction[2] = -1.0;
    if (referenceState == kWindowMinimized) fraction[2] = 0.0;
  }
}

void ApplyWindows(DrawingWindowHost& host, ViewWindowLayout& layout) {
  // Dropped first: the container's list lives on after this call, while the host the callbacks
  // refer to may not.
  layout.createWindow = nullptr;
  layout.destroyWindow = nullptr;
  for (const ViewWindow& w : layout.windows) {
    if (!w.view) continue;
    // The order counts: the window is restored, given its normal place and only then maximised or
    // minimised, so that the place belongs to its normal state. An empty rectangle leaves the
    // window where it is.
    host.Show(*w.view, kWindowNormal);
    if (!w.normal.IsEmpty()) host.Move(*w.view, w.normal);
    if (w.showState != kWindowNormal) host.Show(*w.view, w.showState);
    if (!w.view->caption.empty()) host.SetTitle(*w.view, w.view->caption);
    w.view->Invalidate(true);
  }
  // Comes after all the placing, so that showing or moving another window cannot take the
  // activation away again.
  if (CHALVView* active = layout.ActiveView()) host.Activate(*active);
}

bool SaveLayoutFile(DrawingWindowHost& host, const std::string& path) {
  CompoundDocument& container = host.Document().Container();
  CollectWindows(host, container.Views());
  // The stream is built in memory first, so that a failure while writing it leaves an existing
  // file at the path untouched.
  MemoryTagSink sink;
  const bool written = container.SaveViewLayout(sink, 0, nullptr) && !sink.failed();
  // Cleared on failure as well, because the container keeps the list after the host is gone.
  container.Views().createWindow = nullptr;
  container.Views().destroyWindow = nullptr;
  return written && platform::ReplaceFileContents(path, sink.bytes().data(), sink.bytes().size());
}

LayoutFileResult LoadLayoutFile(DrawingWindowHost& host, const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (!platform::FileExists(path) || !ReadWholeFile(path, bytes)) return LayoutFileResult::kCannotOpen;
  {
    // A source of its own for the check, so that the real reading below starts again at the first
    // byte. Nothing in the drawing or its windows has changed up to here.
    MemoryTagSource probe(bytes);
    std::uint16_t tag = 0;
    if (!ReadBinWord(tag, probe) || tag != kLayoutStart) return LayoutFileResult::kNotLayout;
  }
  CompoundDocument& container = host.Document().Container();
  CollectWindows(host, container.Views());
  // Each window is read into as shown normal.
  for (ViewWindow& w : container.Views().windows) {
    if (!w.view || w.showState == kWindowNormal) continue;
    host.Show(*w.view, kWindowNormal);
    w.showState = kWindowNormal;
    // Read again after restoring, so that the list holds the rectangle the window has now.
    w.normal = host.NormalRect(*w.view);
  }
  MemoryTagSource in(bytes);
  bool whole = true;
  container.LoadViewLayout(in, &whole);
  // Applied for a cut stream too, so the windows show whatever was read; the flag only decides
  // which result is returned.
  ApplyWindows(host, container.Views());
  return whole ? LayoutFileResult::kRead : LayoutFileResult::kTruncated;
}

namespace {

// A new temporary layout file of the user's own holding the bytes; empty
// when none could be made (nothing is left then).
std::string WriteTemporaryLayout(const std::vector<std::uint8_t>& bytes) {
  // The call yields a file that is already there, so when filling it fails it is removed again. On
  // success the file is left for the caller.
  const std::string path = platform::CreateUserTemporaryFile(kTemporaryLayoutStem, kTemporaryLayoutExtension);
  if (path.empty()) return {};
  if (platform::ReplaceFileContents(path, bytes.data(), bytes.size())) return path;
  std::remove(path.c_str());
  return {};
}

}  // namespace

std::string SaveTemporaryLayout(DrawingWindowHost& host) {
  const std::string path = platform::CreateUserTemporaryFile(kTemporaryLayoutStem, kTemporaryLayoutExtension);
  if (path.empty()) return {};
  if (SaveLayoutFile(host, path)) return path;
  std::remove(path.c_str());
  return {};
}

std::string SaveTemporaryLayout(CHALVDoc& doc) {
  // With a host the list is first filled from the real windows; without one the container's list
  // is written as it stands.
  if (std::unique_ptr<DrawingWindowHost> host = MakeFrameWindowHost(doc)) return SaveTemporaryLayout(*host);
  // A drawing without a main frame: its container's own window list.
  MemoryTagSink sink;
  if (!doc.Container().SaveViewLayout(sink, 0, nullptr) || sink.failed()) return {};
  return WriteTemporaryLayout(sink.bytes());
}

LayoutFileResult LoadLayoutFile(CHALVDoc& doc, const std::string& path) {
  // The host's way also checks the first tag and moves the windows. The way below only reads the
  // stream into the container and touches no window.
  if (std::unique_ptr<DrawingWindowHost> host = MakeFrameWindowHost(doc)) return LoadLayoutFile(*host, path);
  std::vector<std::uint8_t> bytes;
  if (!platform::FileExists(path) || !ReadWholeFile(path, bytes)) return LayoutFileResult::kCannotOpen;
  MemoryTagSource in(bytes);
  bool whole = true;
  doc.Container().LoadViewLayout(in, &whole);
  return whole ? LayoutFileResult::kRead : LayoutFileResult::kTruncated;
}
