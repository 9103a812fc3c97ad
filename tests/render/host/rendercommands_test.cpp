// Shade, Quick Shade and Hidden Line Removal run as the menu runs them: the
// view shows what the raster core renders, the drawing and its modified
// state are what they were before (the native save byte for byte, even
// while the run pumps and after every failed allocation), the overlay
// follows the settings, and Esc or a close stops the run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/commandroads.h"
#include "frame/longrun.h"
#include "platform/memory/memory.h"
#include "render/host/renderoptions.h"
#include "render/host/scenefromdrawing.h"
#include "render/host/viewrender.h"
#include "render/renderhost.h"
#include "render/shade.h"
#include "renderfixture.h"
#include "view/symbolfixture.h"

namespace renderhosttest {
namespace {

using renderhost::kCmdHiddenLines;
using renderhost::kCmdHiddenLinesSection;
using renderhost::kCmdHideDialog;
using renderhost::kCmdQuickShade;
using renderhost::kCmdQuickShadeSection;
using renderhost::kCmdShade;
using renderhost::kCmdShadeSection;
using renderhost::kCmdShadeSwitchOn;
using renderhost::kCmdShadingDialog;

// The failed-allocation test counts this id among the commands a run posts, expecting one for each
// message box.
constexpr std::uint16_t kCmdRegenerate = 10040;
constexpr std::uint16_t kCmdHideDialogButton = 10216;
constexpr std::uint16_t kCmdShadingDialogButton = 10217;

// A message target whose message, when the run pumps it, calls `during`.
class DuringRun : public platform::MessageTarget {
 public:
  // Construction posts nothing, so a test can set `during` first and then call PostOnce. The
  // message waits in the loop until something pumps it, which is how the callback gets to run in
  // the middle of a render.
  explicit DuringRun(platform::MessageLoop& loop) : MessageTarget(loop) {}
  void PostOnce() { Loop()->PostMessage(Handle(), kMessage, 0, 0); }
  platform::LResult WindowProc(platform::MsgId message, platform::WParam, platform::LParam) override {
    // A message that arrives while `during` is empty is dropped and not counted, so `calls` equals
    // the number of times the callback ran.
    if (message == kMessage && during) {
      ++calls;
      during();
    }
    return 0;
  }
  static constexpr platform::MsgId kMessage = 0x0400 + 77;
  std::function<void()> during;
  int calls = 0;
};

class RenderCommands : public RenderCommandTest {
 protected:
  // Compares the drawing with a snapshot that must be taken just before the run. The counts and
  // the serial counter catch entities that were added and taken out again imperfectly. The later
  // checks cover state a run holds while it works: busy flag, command lock, paint lock, break flag
  // and long-run state must be released however the run ended, or the next command would start
  // with them set.
  void ExpectUntouched(const Untouched& before, const std::string& what) {
    EXPECT_TRUE(Saved() == before.saved) << what << ": the native save changed";
    EXPECT_EQ(doc.GetEntityCount(), before.entities) << what;
    EXPECT_EQ(doc.GetPointCount(), before.points) << what;
    EXPECT_EQ(doc.GetSerialCounter(), before.serial) << what;
    EXPECT_EQ(doc.IsModified(), before.modified) << what;
    EXPECT_FALSE(doc.m_bBusy) << what;
    EXPECT_FALSE(scoped.frame.m_routing.commandsLocked) << what;
    EXPECT_EQ(view.paintLocked, 0) << what;
    EXPECT_EQ(scoped.frame.m_nBreak, 0) << what;
    EXPECT_FALSE(LongRunActive()) << what;
  }
  void SetMethod(int method, bool antiAliasing) {
    scoped.app.m_nShadeMethod = method;
    scoped.app.m_nShadeAntiAlias = antiAliasing ? 1 : 0;
  }
  // No overlay: the picture is the render's alone.
  void NoOverlay() {
    // Both option sets are cleared because the shade commands and the hidden-line commands each
    // read their own.
    for (CHALVApp::RenderOptions* o : {&scoped.app.m_shadeOptions, &scoped.app.m_hideOptions}) o->text = o->dimension = o->arrow = 0;
  }
  // The section command with its two corners entered.
  void RunSection(std::uint16_t id, const PointRecord& a, const PointRecord& b) {
    // Run only starts the command, which then waits for its points; the id must be the running
    // command before the corners are added. The immediate finish after the second corner makes it
    // render.
    Run(id);
    ASSERT_EQ(doc.m_wRunningCommand, id);
    ASSERT_EQ(doc.AddCommandPoint(a), 1);
    ASSERT_EQ(doc.AddCommandPoint(b), 1);
    doc.ExecuteCommand(id, kFinishImmediate, 0, nullptr);
  }
  // The box of world points in the view's picture (pixels from its top
  // left; the view's logical coordinates start at its client rectangle).
  platform::IntRect ViewBox(std::vector<PointRecord> world) {
    // The vector is taken by value because the transform writes the view coordinates back over the
    // world ones.
    view.WorldToViewArray(world.data(), world.data(), static_cast<int>(world.size()), false);
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const PointRecord& p : world) {
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    const platform::IntRect c = view.LogicalClientRect();
    // The casts drop the fraction, so an edge can be off by up to a pixel. Callers leave a margin
    // of a pixel or two around the box for that.
    return {static_cast<int>(x0) - c.left, static_cast<int>(y0) - c.top, static_cast<int>(x1) - c.left,
            static_cast<int>(y1) - c.top};
  }
};

// Counts the pixels that satisfy `is` in a box whose right and bottom edges are included. The box
// is clipped to the bitmap, so one that reaches past the picture is safe to pass, and one wholly
// outside gives 0. The top byte is masked off before the test, so the predicates compare plain
// colours.
int CountIn(const platform::Bitmap& b, const platform::IntRect& r, bool (*is)(std::uint32_t)) {
  int n = 0;
  for (int y = std::max(r.top, 0); y <= std::min(r.bottom, b.Height() - 1); ++y)
    for (int x = std::max(r.left, 0); x <= std::min(r.right, b.Width() - 1); ++x)
      if (is(b.Image().Pixel(x, y) & 0xFFFFFFu)) ++n;
  return n;
}
// Paints the view's window white, as a painted empty view is.
void PaintPaper(CHALVView& v) {
  auto dc = v.GetWindowDC();
  dc->FillRect(v.LogicalClientRect(), platform::SolidBrush(0xFFFFFF));
  v.ReleaseWindowDC(std::move(dc));
}

bool IsBlack(std::uint32_t c) { return c == 0; }
bool IsNotPaper(std::uint32_t c) { return c != 0xFFFFFFu; }

TEST_F(RenderCommands, EveryShadingAndHiddenLineCommandHasItsRoad) {
  AddTwoPlanesAtAnEdge();
  // The two dialogs are listed under two ids each, since either id must find a road and be
  // unblocked for an open drawing.
  for (std::uint16_t id : {kCmdHideDialog, kCmdShadingDialog, kCmdHideDialogButton, kCmdShadingDialogButton, kCmdShade,
                           kCmdQuickShade, kCmdHiddenLines, kCmdHiddenLinesSection, kCmdQuickShadeSection,
                           kCmdShadeSection, kCmdShadeSwitchOn}) {
    EXPECT_TRUE(HasCommandRoad(id)) << id;
    EXPECT_EQ(scoped.app.IsCommandBlocked(id, 0, &doc), 0) << id;
  }
}

TEST_F(RenderCommands, TheWholeViewIsRenderedAndTheDrawingIsLeftAsItWas) {
  struct Case {
    const char* what;
    std::uint16_t id;
    int method;
    bool antiAliasing;
    bool shades;  // else lines on paper
  };
  const Case cases[] = {
      {"Gouraud", kCmdShade, 1, false, true},
      {"Phong, anti-aliased", kCmdShade, 2, true, true},
      {"Quick", kCmdQuickShade, 0, false, true},
      {"shade with the links on", kCmdShadeSwitchOn, 1, false, true},
      {"hidden lines", kCmdHiddenLines, 1, false, false},
  };
  AddTwoPlanesAtAnEdge();
  AddSphere();
  NoOverlay();
  for (const Case& c : cases) {
    SetMethod(c.method, c.antiAliasing);
    // Quick Shade starts from a modified drawing and the other cases from an unmodified one, so a
    // run that sets the flag and a run that clears it would both be caught.
    doc.SetModifiedFlag(c.id == kCmdQuickShade);
    const Untouched before = Take();
    Run(c.id);
    const platform::Bitmap picture = WindowPicture(view);
    ASSERT_FALSE(picture.IsNull()) << c.what;
    if (c.shades) {
      EXPECT_GT(ShadedPixels(picture), kWidth * kHeight / 10) << c.what;
    } else {
      EXPECT_GT(InkedPixels(picture), 100) << c.what;
    }
    ExpectUntouched(before, c.what);
    EXPECT_TRUE(boxes.boxes.empty()) << c.what;
    // A run that succeeds posts no command; a Regenerate here would mean it had taken its failure
    // path.
    EXPECT_TRUE(TakePostedCommands().empty()) << c.what;
    EXPECT_NE(doc.m_wRunningCommand, c.id) << c.what << ": the command is over";
  }
}

TEST_F(RenderCommands, TheViewShowsWhatTheCoreRendersOfTheDrawing) {
  AddTwoPlanesAtAnEdge();
  AddSphere();
  NoOverlay();
  SetMethod(2, true);
  Run(kCmdShade);
  const platform::Bitmap shown = WindowPicture(view);
  ASSERT_FALSE(shown.IsNull());

  // The same scene through the core alone, into a picture of the paper.
  render::RenderScene scene;
  // The scene can be taken after the command has run because the run leaves the drawing as it was.
  ASSERT_TRUE(renderhost::TakeSceneFromDrawing(doc, &view, scene));
  // Both bitmaps start as paper, so pixels the renderer doesn't touch compare equal to the
  // untouched paper of the view.
  platform::Bitmap window(kWidth, kHeight, kPaper), target(kWidth, kHeight, kPaper);
  platform::MemoryDC windowDC, targetDC;
  windowDC.SelectBitmap(&window);
  targetDC.SelectBitmap(&target);
  // Gives the memory DC the view's own coordinate setup, so that the core draws at the same place
  // as in the window.
  view.OnPrepareDC(&windowDC);
  renderhost::ProgramRenderHost host(scoped.app, doc, &view);
  renderhost::ViewTransformMapping mapping(view);
  // The settings come from the application, so the method and anti-aliasing set above apply to
  // this render as they did to the command.
  render::CHALVShade shade(scene, mapping, host, renderhost::SettingsFromApplication(scoped.app, doc), kCmdShade);
  render::RenderTargets targets;
  targets.dc = &windowDC;
  targets.target = &targetDC;
  targets.targetBitmap = &target;
  targets.client = view.LogicalClientRect();
  ASSERT_NE(shade.Render(targets, nullptr, 1), 0);
  windowDC.SelectBitmap(nullptr);
  targetDC.SelectBitmap(nullptr);

  int differing = 0;
  // No tolerance is allowed: both pictures come from the same core with the same scene, mapping
  // and settings.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if ((shown.Image().Pixel(x, y) & 0xFFFFFFu) != (target.Image().Pixel(x, y) & 0xFFFFFFu)) ++differing;
  EXPECT_EQ(differing, 0);
}

TEST_F(RenderCommands, ASectionRendersInsideItsCornersOnly) {
  AddTwoPlanesAtAnEdge();
  Fit(view);
  NoOverlay();
  struct Case {
    const char* what;
    std::uint16_t id;
  };
  for (const Case& c : {Case{"shade", kCmdShadeSection}, Case{"quick shade", kCmdQuickShadeSection},
                        Case{"hidden lines", kCmdHiddenLinesSection}}) {
    SetMethod(1, false);
    // Start from a painted, empty window.
    {
      // Without fresh paper, what the previous case drew would still be in the window and count as
      // ink outside the corners.
      PaintPaper(view);
    }
    const Untouched before = Take();
    // Corners about the roof's far half, leaving its near end outside.
    const PointRecord a = P(-20, -10, 60), b = P(120, 100, 0);
    const platform::IntRect box = ViewBox({a, b});
    RunSection(c.id, a, b);
    const platform::Bitmap picture = WindowPicture(view);
    ASSERT_FALSE(picture.IsNull());
    // The inner box is shrunk by two pixels and the outer one below grown by one, leaving the
    // border unjudged. With a left edge at 100, ink counts as inside from 102 and as outside up to
    // 98; columns 99 to 101 may hold either.
    const platform::IntRect inside{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
    EXPECT_GT(CountIn(picture, inside, IsNotPaper), 20) << c.what;
    int outside = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const bool in = x >= box.left - 1 && x <= box.right + 1 && y >= box.top - 1 && y <= box.bottom + 1;
        if (!in && (picture.Image().Pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu) ++outside;
      }
    EXPECT_EQ(outside, 0) << c.what;
    ExpectUntouched(before, c.what);
    EXPECT_TRUE(boxes.boxes.empty()) << c.what;
  }
}

TEST_F(RenderCommands, TheOverlayFollowsTheSwitchesOfItsCommand) {
  AddTwoPlanesAtAnEdge();
  // A text well away from the roof, on the paper.
  AddText("Note", -200, 100);
  Fit(view);
  const platform::IntRect textBox = ViewBox({P(-200, 100), P(-140, 115)});
  struct Case {
    const char* what;
    std::uint16_t id;
    int shadeText, hideText;
    bool drawn;
  };
  // The other command's switch is set to the opposite value in each case, so a command that read
  // the wrong one would give the wrong result.
  const Case cases[] = {
      {"shade, its text switch on", kCmdShade, 1, 0, true},
      {"shade, its text switch off", kCmdShade, 0, 1, false},
      {"hidden lines take the Hide Command's switch", kCmdHiddenLines, 0, 1, true},
      {"hidden lines, off", kCmdHiddenLines, 1, 0, false},
  };
  SetMethod(1, false);
  for (const Case& c : cases) {
    {
      PaintPaper(view);
    }
    scoped.app.m_shadeOptions.text = c.shadeText;
    scoped.app.m_hideOptions.text = c.hideText;
    Run(c.id);
    const platform::Bitmap picture = WindowPicture(view);
    ASSERT_FALSE(picture.IsNull());
    // Only pure black counts, and the text stands clear of the roof, so black in this box comes
    // from the text.
    const int black = CountIn(picture, {textBox.left - 2, textBox.top - 2, textBox.right + 2, textBox.bottom + 2}, IsBlack);
    if (c.drawn) {
      EXPECT_GT(black, 5) << c.what;
    } else {
      EXPECT_EQ(black, 0) << c.what;
    }
  }
}

TEST_F(RenderCommands, OtherViewsAreNotDrawnInto) {
  AddTwoPlanesAtAnEdge();
  CHALVView other{&doc};
  SetUpView(other);
  doc.AddView(&other);
  {
    PaintPaper(other);
    auto dc = other.GetWindowDC();
    // The second view gets a real picture first, so that both drawing into it and wiping it would
    // change the comparison.
    doc.DrawAllEntities(dc.get(), &other, nullptr, 0, nullptr);
    other.ReleaseWindowDC(std::move(dc));
  }
  const platform::Bitmap before = WindowPicture(other);
  Run(kCmdShade);
  const platform::Bitmap after = WindowPicture(other);
  ASSERT_FALSE(after.IsNull());
  EXPECT_TRUE(before.Image() == after.Image());
  // The view is a local of this test and the document outlives it, so it is taken off the list
  // before it is destroyed.
  doc.RemoveView(&other);
}

TEST_F(RenderCommands, WhileTheRunPumpsTheDrawingIsAsSaved) {
  AddTwoPlanesAtAnEdge();
  AddSphere();
  const Untouched before = Take();
  DuringRun probe(scoped.app.m_messageLoop);
  std::vector<std::uint8_t> midRun;
  bool inRun = false;
  // Runs from inside the render's message pump. Saving at that moment shows that a save in mid-run
  // would write the same bytes as one before it.
  probe.during = [&] {
    inRun = LongRunActive() && scoped.frame.m_routing.commandsLocked;
    midRun = Saved();
  };
  probe.PostOnce();
  Run(kCmdShade);
  // Checked first, since without the callback `inRun` and `midRun` would still hold their starting
  // values.
  ASSERT_EQ(probe.calls, 1) << "the run pumps the messages";
  EXPECT_TRUE(inRun);
  EXPECT_TRUE(midRun == before.saved);
  ExpectUntouched(before, "after");
}

TEST_F(RenderCommands, ACloseDuringTheRunStopsItAndComesAgainAfter) {
  AddTwoPlanesAtAnEdge();
  AddSphere();
  const Untouched before = Take();
  DuringRun probe(scoped.app.m_messageLoop);
  bool held = false;
  int closed = 0;
  // During a run the close is held: the call returns true and the callback is kept until the run
  // has stopped, which brings `closed` to 1. Outside a run it returns false and doesn't call it,
  // so the count stays at 1.
  probe.during = [&] { held = HoldCloseForLongRun([&closed] { ++closed; }); };
  probe.PostOnce();
  Run(kCmdShade);
  EXPECT_TRUE(held);
  EXPECT_EQ(closed, 1) << "the close is made again once the run has stopped";
  ExpectUntouched(before, "after the close");
  // Outside a run a close is not held.
  EXPECT_FALSE(HoldCloseForLongRun([&closed] { ++closed; }));
  EXPECT_EQ(closed, 1);
}

TEST_F(RenderCommands, EscStopsTheRunAndLeavesTheDrawing) {
  AddTwoPlanesAtAnEdge();
  AddSphere();
  for (std::uint16_t id : {kCmdShade, kCmdHiddenLines}) {
    const Untouched before = Take();
    DuringRun probe(scoped.app.m_messageLoop);
    // The key is posted from within the pump, so it arrives when the run is already under way and
    // not before it starts.
    probe.during = [&] {
      scoped.app.m_messageLoop.PostInputMessage(view.ViewHandle(), platform::kWmKeyDown, platform::kVkEscape, 0);
    };
    probe.PostOnce();
    Run(id);
    EXPECT_EQ(probe.calls, 1) << id;
    ExpectUntouched(before, "Esc");
    // Stopping by Esc is no error and shows no message.
    EXPECT_TRUE(boxes.boxes.empty()) << id;
  }
}

TEST_F(RenderCommands, ShadesTheSurfacesOfASymbolAndTakesThePiecesOutAgain) {
  using symboltest::BlockBuilder;
  using symboltest::Record;
  // The symbol's two planes share the edge from (0, 0, 0) to (0, 80, 40). The drawing itself holds
  // only the insert, so shaded pixels can come only from the symbol's surfaces.
  BlockBuilder b({P(0, 0)});
  b.Add(Record(kEntPlane), {P(0, 0), P(80, 0), P(80, 80, 40), P(0, 80, 40), P(0, 0)});
  b.Add(Record(kEntPlane), {P(0, 0), P(0, 80, 40), P(-60, 80, 0), P(-60, 0, 0), P(0, 0)});
  b.Register(doc, "roof.hvd");
  std::vector<PointRecord> insert = symboltest::InsertPoints({P(-20, -40)});
  ASSERT_EQ(doc.AddEntity(kEntSymbol, insert.data(), 5, "roof.hvd", 0), 1);
  NoOverlay();
  SetMethod(1, false);
  // Adding the symbol is an edit; the flag is cleared so that the run starts from an unmodified
  // drawing.
  doc.SetModifiedFlag(false);
  const Untouched before = Take();
  Run(kCmdShade);
  const platform::Bitmap picture = WindowPicture(view);
  ASSERT_FALSE(picture.IsNull());
  EXPECT_GT(ShadedPixels(picture), 200);
  ExpectUntouched(before, "symbol");
}

TEST_F(RenderCommands, AFailedAllocationEndsTheRunWithOneMessageAndOneRegenerate) {
  AddTwoPlanesAtAnEdge();
  AddSphere();
  NoOverlay();
  int failedRuns = 0;
  for (std::uint16_t id : {kCmdShade, kCmdQuickShade, kCmdHiddenLines}) {
    SetMethod(id == kCmdQuickShade ? 0 : 2, id == kCmdShade);
    // Moves the failing allocation further into the run each time. The step is 1 up to 8 and then
    // grows by about an eighth (8, 10, 12, 14, 16, 19), so early allocations are each tried while
    // long runs still finish in reasonable time.
    for (int succeed = 0;; succeed += 1 + succeed / 8) {
      const Untouched before = Take();
      boxes.boxes.clear();
      int failures = 0;
      {
        // Lets `succeed` allocations through and then fails one. The scope ends before the checks,
        // so their own allocations are not refused.
        platform::ScopedAllocFailure fail(succeed, 1);
        Run(id);
        failures = fail.failures();
      }
      const std::vector<std::uint16_t> posted = TakePostedCommands();
      const std::string what = std::to_string(id) + " failing after " + std::to_string(succeed);
      ExpectUntouched(before, what);
      // No failure means the run needed no more than `succeed` allocations, so later values would
      // test nothing new. This clean run has still passed the check above.
      if (failures == 0) break;
      const int regenerates = static_cast<int>(std::count(posted.begin(), posted.end(), kCmdRegenerate));
      // A failure may be absorbed without a message, and then no Regenerate is posted either. When
      // one is shown it is the only one, and exactly one Regenerate goes with it.
      EXPECT_LE(boxes.boxes.size(), 1u) << what;
      EXPECT_EQ(regenerates, static_cast<int>(boxes.boxes.size())) << what;
      if (!boxes.boxes.empty()) ++failedRuns;
      ASSERT_LT(succeed, 100000) << "the run never ends without a failure";
    }
  }
  // Guards against the loop passing without a single reported failure; the count runs over the
  // three commands together.
  EXPECT_GT(failedRuns, 3) << "some failures reached the renderer";
}

}  // namespace
}  // namespace renderhosttest
