#pragma once
// A drawing to shade through the program: the application with its main
// frame and the drawing's command map, one turned view of a fixed size,
// and helpers that build planes, a sphere and texts, save the drawing into
// memory and take the commands the run posted to the frame.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "core/primitives.h"
#include "core/records.h"
#include "document/completionbuilders.h"
#include "document/halvdoc.h"
#include "files/nativewrite.h"
#include "files/tagstream.h"
#include "frame/doccommands.h"
#include "frame/mainframe.h"
#include "platform/draw/bitmap.h"
#include "platform/window/messages.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace renderhosttest {

inline constexpr int kWidth = 160;
inline constexpr int kHeight = 120;
inline constexpr double kDegree = 3.1415926535898 / 180.0;
inline constexpr std::uint32_t kPaper = 0x02FFFFFF;

inline PointRecord P(double x, double y, double z = 0.0, std::uint8_t flag = 0) {
  return PointRecord{x, y, z, 0.0, flag};
}

// The state of the drawing a render or a print must leave alone.
struct Untouched {
  std::vector<std::uint8_t> saved;
  std::int32_t entities = 0, points = 0, serial = 0;
  bool modified = false;
};

class RenderCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CHALVApp& a = scoped.app;
    a.m_startup.complete = true;
    a.m_crPaperColor = kPaper;
    a.m_byLineType = 0;
    a.m_fLineBold = 0.0f;
    doc.ResetDocument();
    doc.m_n2DDrawing = 0;
    doc.m_dDrawingUnit = 1.0;
    doc.SetModifiedFlag(false);
    *GetEntityDrawState() = EntityDrawState{};
    SetUpView(view);
    // The cross cursor (drawn when the program has the input, as it has
    // under a window system) far outside the pictures.
    view.cursorPoint = P(1e6, 1e6, 0);
    doc.AddView(&view);
    scoped.frame.SetActiveChildDocument(&doc);
    scoped.frame.SetActiveChildView(&view);
    RegisterSolidsCompletion();
  }
  void TearDown() override {
    TakePostedCommands();
    scoped.frame.SetActiveChildView(nullptr);
    scoped.frame.SetActiveChildDocument(nullptr);
    for (CHALVView* v : std::vector<CHALVView*>(doc.Views())) doc.RemoveView(v);
  }

  static void SetUpView(CHALVView& v) {
    v.SetClientSize(kWidth, kHeight);
    v.InitialiseViewParameters();
    v.currentView.viewXAngle = 25.0 * kDegree;
    v.currentView.viewYAngle = -30.0 * kDegree;
    v.ComputeViewVectors();
    v.SetViewerDistance(2000.0);
    v.currentView.viewZoom *= 0.3;
    v.BuildViewTransform();
  }

  // A closed four-cornered plane.
  void AddPlane(std::vector<PointRecord> corners) {
    std::vector<PointRecord> b(PointWorkBuffer::kCapacity);
    corners.push_back(corners.front());
    for (std::size_t i = 0; i < corners.size(); ++i) b[i] = corners[i];
    ASSERT_EQ(doc.AddEntity(kEntPlane, b.data(), static_cast<int>(corners.size()), {}, 0), 1);
  }
  // Two planes that meet at an edge, as a roof.
  void AddTwoPlanesAtAnEdge() {
    AddPlane({P(-100, -80, 0), P(100, -80, 0), P(100, 0, 60), P(-100, 0, 60)});
    AddPlane({P(-100, 0, 60), P(100, 0, 60), P(100, 80, 0), P(-100, 80, 0)});
  }
  void AddSphere() {
    ASSERT_EQ(doc.PushCommandEntry(kCmdSphere, 0), 1);
    ASSERT_EQ(doc.AddCommandPoint(P(0, 0, 0)), 1);
    ASSERT_EQ(doc.AddCommandPoint(P(90, 0, 0)), 1);
    doc.m_wRunningCommand = kCmdSphere;
    ASSERT_EQ(doc.CompleteDrawingCommand(kCmdSphere), 1);
    doc.PopCommandEntry();
  }
  // A screen text (it faces the viewer however the view turns) at a world
  // point.
  void AddText(const std::string& text, double x, double y) {
    std::vector<PointRecord> b(PointWorkBuffer::kCapacity);
    b[0] = P(x, y, 0);
    ASSERT_EQ(doc.AddEntity(kEntText2D, b.data(), 1, text + FormatFontSuffix(400, 0, 0, 34, "Liberation Sans"), 0), 1);
  }

  // The drawing as a native save writes it.
  std::vector<std::uint8_t> Saved() {
    MemoryTagSink out;
    NativeSaveSwitches switches;
    EXPECT_TRUE(WriteNativeDrawing(out, doc, &view, switches));
    return out.bytes();
  }

  // Fits the drawing into the view (after it is built).
  void Fit(CHALVView& v) {
    CHALVZoom zoom(&doc);
    zoom.FitToWindow(v, 0);
  }

  Untouched Take() {
    return {Saved(), doc.GetEntityCount(), doc.GetPointCount(), doc.GetSerialCounter(), doc.IsModified()};
  }

  // Runs the command as the menu does.
  void Run(std::uint16_t id) { scoped.frame.RouteCommand(id, platform::kOriginMenu); }

  // Takes the commands posted to the main frame out of the queue.
  std::vector<std::uint16_t> TakePostedCommands() {
    std::vector<std::uint16_t> ids;
    platform::Message m;
    while (scoped.app.m_messageLoop.PeekMessage(m, platform::kPmRemove, platform::kWmCommand, platform::kWmCommand))
      ids.push_back(platform::CommandIdOf(m.wParam));
    return ids;
  }

  // The view's window picture (empty when it was never painted).
  platform::Bitmap WindowPicture(const CHALVView& v) const {
    platform::Bitmap b;
    if (!v.GrabClientImage(b)) return {};
    return b;
  }

  testsupport::ScopedApp scoped;
  DrawingCommandMapHandler commands{scoped.frame};
  testsupport::RecordingMessageBox boxes;
  CHALVDoc doc;
  CHALVView view{&doc};
};

// Pixels that are not white (the paper).
inline int InkedPixels(const platform::Bitmap& b) {
  int n = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if ((b.Image().Pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu) ++n;
  return n;
}

// Pixels that are neither white nor black: shades, not lines.
inline int ShadedPixels(const platform::Bitmap& b) {
  int n = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const std::uint32_t c = b.Image().Pixel(x, y) & 0xFFFFFFu;
      if (c != 0xFFFFFFu && c != 0) ++n;
    }
  return n;
}

}  // namespace renderhosttest
