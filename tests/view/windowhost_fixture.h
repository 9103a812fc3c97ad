/*
 * Keeps a drawing's windows in memory behind the DrawingWindowHost interface, and joins that host
 * to a freshly reset document in a gtest fixture. The host owns the views and registers them with
 * the document as it creates them, and the document drops a view before the host frees it.
 * Requests such as moving or showing a window end as plain fields in a record found by the view's
 * address, so a test acts through the interface and then reads the record. The document has to
 * outlive the host.
 */
#pragma once
// A drawing with windows kept by a stand-in of the main frame: each window
// has a normal rectangle and a show state, new ones can be made and old
// ones closed, so tiling and layouts run without a window system.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "support/tempdir.h"
#include "view/halvview.h"
#include "view/viewlayout.h"

namespace windowhost {

class FakeWindowHost : public DrawingWindowHost {
 public:
  explicit FakeWindowHost(CHALVDoc& doc) : doc_(doc) {}
  // Views are taken off the document while they still exist, because windows_ is freed only after
  // this body. The document is therefore not left with pointers to freed views.
  ~FakeWindowHost() override {
    for (auto& w : windows_) doc_.RemoveView(w.view.get());
  }

  struct Window {
    std::unique_ptr<CHALVView> view;
    platform::IntRect normal{0, 0, 400, 300};
    std::uint8_t state = kWindowNormal;
    std::string title;
    bool rulers = false;
  };

  // A new window at the rectangle (the first one made is active).
  CHALVView& Add(const platform::IntRect& rect) {
    CHALVView* view = CreateWindow();
    Find(*view)->normal = rect;
    return *view;
  }

  CHALVDoc& Document() override { return doc_; }
  platform::IntRect MdiClient() const override { return client; }
  std::vector<CHALVView*> Views() const override { return doc_.Views(); }
  // Until Activate is called, and again after the active window is destroyed, the document's first
  // view stands in. Null comes back only when the document has no views.
  CHALVView* ActiveView() const override { return active ? active : (doc_.Views().empty() ? nullptr : doc_.Views().front()); }
  platform::IntRect NormalRect(const CHALVView& view) const override { return Find(view)->normal; }
  std::uint8_t ShowState(const CHALVView& view) const override { return Find(view)->state; }
  void Move(CHALVView& view, const platform::IntRect& rect) override { Find(view)->normal = rect; }
  void Show(CHALVView& view, std::uint8_t state) override { Find(view)->state = state; }
  void SetTitle(CHALVView& view, const std::string& title) override {
    view.caption = title;
    Find(view)->title = title;
  }
  void ShowRulers(CHALVView& view, bool shown) override { Find(view)->rulers = shown; }
  CHALVView* CreateWindow() override {
    // The limit is checked before anything is built, so a refused request changes neither the
    // document nor the counter. With maxWindows at 2, the third call returns null.
    if (windows_.size() >= maxWindows) return nullptr;
    Window w;
    w.view = std::make_unique<CHALVView>(&doc_);
    w.view->SetClientSize(400, 300);
    w.view->InitialiseViewParameters();
    w.view->caption = doc_.GetTitle() + " : " + doc_.m_strDefaultViewName;
    w.title = w.view->caption;
    doc_.AddView(w.view.get());
    // Moving the record passes on the unique_ptr, not the view itself, so the address just
    // registered with the document stays valid even when the vector reallocates.
    windows_.push_back(std::move(w));
    ++made;
    return windows_.back().view.get();
  }
  void DestroyWindow(CHALVView& view) override {
    // The active pointer is cleared and the document lets go first, since the erase below frees
    // the view.
    if (active == &view) active = nullptr;
    doc_.RemoveView(&view);
    std::erase_if(windows_, [&view](const Window& w) { return w.view.get() == &view; });
    ++destroyed;
  }
  void Activate(CHALVView& view) override { active = &view; }
  void BringToTop(CHALVView& view) override { raised.push_back(&view); }

  // Const so that the const queries can share it with the setters. The returned pointer holds only
  // until windows_ next grows or shrinks.
  Window* Find(const CHALVView& view) const {
    for (const Window& w : windows_)
      if (w.view.get() == &view) return const_cast<Window*>(&w);
    ADD_FAILURE() << "not a window of the host";
    // A miss fails the test but still gives the caller a record to read or write, so the run goes
    // on to report the failure.
    static Window none;
    return &none;
  }
  std::size_t Count() const { return windows_.size(); }

  platform::IntRect client{0, 0, 1000, 601};
  CHALVView* active = nullptr;
  std::size_t maxWindows = 64;
  int made = 0;
  int destroyed = 0;
  // Holds the views in the order they were raised, with repeats kept.
  std::vector<CHALVView*> raised;

 private:
  CHALVDoc& doc_;
  std::vector<Window> windows_;
};

class WindowHostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.ResetDocument();
    // Title and default view name together form the caption of new views, here "plan.hv : main".
    doc.SetTitle("plan.hv");
    doc.m_strDefaultViewName = "main";
    doc.m_n2DDrawing = 0;
    doc.m_bShowGrid = false;
    app.app.m_strProgramFolder = programFolder.path();
  }

  testsupport::ScopedApp app;
  testsupport::RecordingMessageBox boxes;
  testsupport::TempDir programFolder;
  CHALVDoc doc;
  // Declared after doc and so destroyed before it, which its destructor needs in order to remove
  // the views.
  FakeWindowHost host{doc};
};

}  // namespace windowhost
