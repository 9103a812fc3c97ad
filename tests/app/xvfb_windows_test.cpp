// The built program on a real X server, driven by keys and clicks through
// xdotool: where drawing windows open, the MDI client's scroll bars, the
// Window menu with its window list, the MDI keys and walking the menu bar by
// keyboard, without a window manager and with one (openbox).

#include <gtest/gtest.h>

#include <QRect>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "document/compounddoc.h"
#include "document/docfixture.h"
#include "document/halvdoc.h"
#include "platform/draw/image.h"
#include "startupfixture.h"
#include "support/golden.h"
#include "support/xwdimage.h"
#include "xvfbdriven.h"
#include "xvfbfixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 1280;
// How far the first windows may open from the client area's top left.
constexpr int kCascadeReach = 120;
// A point on the View menu's title in the menu bar.
constexpr char kViewMenuTitle[] = "116,8";

using xvfbtest::DrivenRun;
using xvfbtest::kNoWindowManager;
using xvfbtest::kOpenbox;
using xvfbtest::XvfbDriven;

// The caption of the active drawing window is the one drawn in the
// highlight colour: the box of those pixels (empty when none shows).
QRect ActiveCaption(const platform::Image& shot) {
  QRect box;
  for (int y = 0; y < shot.Height(); ++y)
    for (int x = 0; x < shot.Width(); ++x) {
      const std::uint32_t c = shot.Pixel(x, y);
      const int red = static_cast<int>((c >> 16) & 0xFFu);
      const int green = static_cast<int>((c >> 8) & 0xFFu);
      const int blue = static_cast<int>(c & 0xFFu);
      if (blue >= 150 && blue - red >= 80 && green - red >= 30) box |= QRect(x, y, 1, 1);
    }
  return box;
}

// The height of the drawing window under `caption`, from the caption's top
// down its left frame edge to the last row before the client area's
// background (taken beside the caption, at the client area's right).
int WindowHeightBelow(const platform::Image& shot, const QRect& caption) {
  const std::uint32_t background = shot.Pixel(shot.Width() - 2, caption.top()) & 0xFFFFFFu;
  const int x = caption.left() + 3;
  int y = caption.top();
  while (y < shot.Height() && (shot.Pixel(x, y) & 0xFFFFFFu) != background) ++y;
  return y - caption.top();
}

// The bracketed part of a frame title ("Halvorine - [drawing : main]"),
// which shows the maximised child; empty when no child is maximised.
std::string MaximisedChild(const std::string& title) {
  const std::size_t open = title.find('[');
  const std::size_t close = title.rfind(']');
  return open == std::string::npos || close == std::string::npos || close < open
             ? std::string()
             : title.substr(open + 1, close - open - 1);
}

TEST_F(XvfbDriven, NewDrawingWindowsOpenCascadedFromTheTopLeftInsideTheClientArea) {
  const DrivenRun run = Drive(kNoWindowManager, {"shot:one", "key:ctrl+n", "shot:two", "key:ctrl+n", "shot:three"});
  std::vector<QRect> captions;
  std::vector<int> heights;
  for (const char* shot : {"one", "two", "three"}) {
    const platform::Image image = run.Shot(shot);
    ASSERT_FALSE(image.IsNull()) << shot;
    const QRect caption = ActiveCaption(image);
    ASSERT_FALSE(caption.isEmpty()) << shot << ": no active window";
    // The whole caption, with its buttons, inside the frame.
    EXPECT_LT(caption.right(), image.Width() - 1) << shot;
    EXPECT_LT(caption.left(), kCascadeReach) << shot;
    captions.push_back(caption);
    heights.push_back(WindowHeightBelow(image, caption));
  }
  // The first window, opened with the main window's first layout, is as
  // high as those opened later (its client area had its final size then).
  EXPECT_GT(heights[0], 0);
  EXPECT_EQ(heights[0], heights[1]);
  EXPECT_EQ(heights[2], heights[1]);
  // Each one step down and right of the one before, the same size.
  const int step = captions[1].left() - captions[0].left();
  EXPECT_GT(step, 0);
  EXPECT_EQ(captions[1].top() - captions[0].top(), step);
  EXPECT_EQ(captions[2].left() - captions[1].left(), step);
  EXPECT_EQ(captions[2].top() - captions[1].top(), step);
  EXPECT_EQ(captions[2].width(), captions[0].width());
}

TEST_F(XvfbDriven, ChildrenBeyondAFrameMadeSmallerAreReachedThroughTheClientScrollBars) {
  // Three windows tiled one above another, the lowest one active; then the
  // frame is made too small to show it, and the client area is scrolled.
  constexpr int kSmallWidth = 800;
  constexpr int kSmallHeight = 600;
  constexpr int kWheelTurns = 20;
  const std::string wheel = "wheel:" + std::to_string(kSmallWidth - 4) + "," + std::to_string(kSmallHeight / 2) + "," +
                            std::to_string(kWheelTurns);
  const DrivenRun run = Drive(kNoWindowManager, {"key:ctrl+n", "key:ctrl+n", "key:alt+o s", "key:ctrl+F6",
                                                 "key:ctrl+F6", "shot:tiled", "size:800x600", "shot:small", wheel,
                                                 "shot:scrolled"});
  const platform::Image tiled = run.Shot("tiled");
  const QRect lowest = ActiveCaption(tiled);
  ASSERT_FALSE(lowest.isEmpty());
  EXPECT_GT(lowest.top(), tiled.Height() / 2) << "the active window is not the lowest";

  const platform::Image small = run.Shot("small");
  ASSERT_EQ(small.Width(), kSmallWidth);
  EXPECT_TRUE(ActiveCaption(small).isEmpty()) << "the active window should lie below the smaller frame";

  const platform::Image scrolled = run.Shot("scrolled");
  const QRect reached = ActiveCaption(scrolled);
  ASSERT_FALSE(reached.isEmpty()) << "scrolling the client area did not bring the window into view";
  EXPECT_LT(reached.top(), scrolled.Height() / 2);
}

TEST_F(XvfbDriven, WindowMenuArrangesTheWindowsAndListsThemToChooseFrom) {
  const DrivenRun run =
      Drive(kNoWindowManager, {"key:alt+o", "shot:menuOfOne", "key:Escape", "key:Escape", "key:ctrl+n", "key:ctrl+n",
                               "key:alt+o", "shot:menuOfThree", "key:Escape", "key:Escape", "key:alt+o s",
                               "shot:tiled", "key:alt+o 2", "shot:second", "key:alt+o 1", "shot:first",
                               "key:alt+o k", "shot:cascaded"});
  // The window list grows with the windows.
  const std::vector<QRect> one = run.Popups("menuOfOne");
  const std::vector<QRect> three = run.Popups("menuOfThree");
  ASSERT_EQ(one.size(), 1u);
  ASSERT_EQ(three.size(), 1u);
  EXPECT_GT(three[0].height(), one[0].height());

  // Tile stacks them, the active one (the third) on top, then the second
  // and first below: the list's entries 2 and 1 activate those.
  const platform::Image tiled = run.Shot("tiled");
  const QRect top = ActiveCaption(tiled);
  ASSERT_FALSE(top.isEmpty());
  EXPECT_GT(top.width(), tiled.Width() * 9 / 10) << "not tiled";
  const int row = tiled.Height() / 3;
  EXPECT_LT(top.top(), row);
  const QRect second = ActiveCaption(run.Shot("second"));
  EXPECT_GT(second.top(), 2 * row - row / 3) << "entry 2 did not activate the lowest window";
  const QRect first = ActiveCaption(run.Shot("first"));
  EXPECT_GT(first.top(), row - row / 3);
  EXPECT_LT(first.top(), 2 * row - row / 3) << "entry 1 did not activate the middle window";
  EXPECT_EQ(first.width(), top.width());

  // Cascade gives them their overlapping sizes again.
  const platform::Image cascaded = run.Shot("cascaded");
  const QRect cascadedCaption = ActiveCaption(cascaded);
  ASSERT_FALSE(cascadedCaption.isEmpty());
  EXPECT_LT(cascadedCaption.width(), cascaded.Width() * 9 / 10) << "not cascaded";
}

TEST_F(XvfbDriven, TheMdiKeysAndTheWindowListReachOtherWindowsPastAMaximisedOne) {
  const DrivenRun run = Drive(
      kNoWindowManager, {"key:ctrl+F10", "key:ctrl+n", "key:ctrl+n", "shot:third",
                         "key:ctrl+F6", "shot:next", "key:ctrl+shift+F6", "shot:back", "key:alt+o 2", "shot:listed",
                         "key:ctrl+Tab", "shot:tab"});
  const std::string third = MaximisedChild(run.Title("third"));
  ASSERT_FALSE(third.empty()) << "the windows are not maximised: " << run.Title("third");
  const std::string next = MaximisedChild(run.Title("next"));
  EXPECT_FALSE(next.empty());
  EXPECT_NE(next, third) << "Ctrl+F6 did not move to another window";
  EXPECT_EQ(MaximisedChild(run.Title("back")), third) << "Ctrl+Shift+F6 did not come back";
  const std::string listed = MaximisedChild(run.Title("listed"));
  EXPECT_FALSE(listed.empty());
  EXPECT_NE(listed, third);
  EXPECT_NE(listed, next);
  // Ctrl+Tab from the second window goes on to the third.
  EXPECT_EQ(MaximisedChild(run.Title("tab")), third);
}

// Menus by keyboard: Alt and a menu's letter, the arrows between the menus
// of an open menu, F10; the same with and without a window manager.
void WalkTheMenuBar(const DrivenRun& run) {
  EXPECT_TRUE(run.Popups("closed").empty());
  const std::vector<QRect> file = run.Popups("file");
  ASSERT_EQ(file.size(), 1u) << "Alt+P did not open the File menu";
  const QRect window = run.Window("file");
  EXPECT_LT(file[0].left() - window.left(), kScreenWidth / 10) << "not the first menu";
  const std::vector<QRect> edit = run.Popups("edit");
  ASSERT_EQ(edit.size(), 1u);
  EXPECT_GT(edit[0].left(), file[0].left()) << "Right did not move to the next menu";
  const std::vector<QRect> back = run.Popups("back");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].left(), file[0].left()) << "Left did not move back";
  const std::vector<QRect> f10 = run.Popups("f10");
  ASSERT_EQ(f10.size(), 1u) << "F10 did not open the menu bar";
  EXPECT_EQ(f10[0].left(), file[0].left());
  const std::vector<QRect> windowMenu = run.Popups("window");
  ASSERT_EQ(windowMenu.size(), 1u) << "Alt+O did not open the Window menu";
  EXPECT_GT(windowMenu[0].left(), edit[0].left());
  EXPECT_TRUE(run.Popups("end").empty());
}

const std::vector<std::string> kMenuWalk = {
    "shot:closed", "key:alt+p",  "shot:file",  "key:Right",  "shot:edit", "key:Left",
    "shot:back",   "key:Escape", "key:Escape", "key:F10",    "shot:f10",  "key:Escape",
    "key:Escape",  "key:alt+o",  "shot:window", "key:Escape", "key:Escape", "shot:end"};

TEST_F(XvfbDriven, TheMenuBarIsWalkedByKeyboardWithoutAWindowManager) {
  WalkTheMenuBar(Drive(kNoWindowManager, kMenuWalk));
}

TEST_F(XvfbDriven, TheMenuBarIsWalkedByKeyboardUnderAWindowManager) {
  if (!HasOpenbox()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps.sh brings it)";
  WalkTheMenuBar(Drive(kOpenbox, kMenuWalk));
}


// The share of the ink (not white) pixels of either image with no ink of
// the other within one pixel: 0 for drawings at most a pixel apart.
double InkWithoutPartner(const platform::Image& a, const platform::Image& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return 1.0;
  auto ink = [](const platform::Image& image, int x, int y) {
    return x >= 0 && y >= 0 && x < image.Width() && y < image.Height() &&
           (image.Pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
  };
  int inked = 0, alone = 0;
  for (const auto& [one, other] : {std::pair{&a, &b}, std::pair{&b, &a}})
    for (int y = 0; y < one->Height(); ++y)
      for (int x = 0; x < one->Width(); ++x) {
        if (!ink(*one, x, y)) continue;
        ++inked;
        bool partner = false;
        for (int v = -1; v <= 1 && !partner; ++v)
          for (int u = -1; u <= 1 && !partner; ++u) partner = ink(*other, x + u, y + v);
        alone += partner ? 0 : 1;
      }
  return inked == 0 ? 0.0 : static_cast<double>(alone) / inked;
}

std::string At(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

// Pan from the menu with one click, Zoom Window from the menu with two
// clicks, one more click ends the resumed Pan. The same zoom and pan done
// directly is a second run with Zoom Window first and an uninterrupted Pan:
// its first click is where Pan's first point lies after the zoom. Pan's
// first point is the middle of the zoom window's corners, which the zoom
// puts at the middle of the view.
TEST_F(XvfbDriven, ZoomWindowInterruptsPanAndThePanResumesAsIfDoneDirectly) {
  CHALVDoc drawn;
  drawn.m_n2DDrawing = 1;
  const double house[][4] = {{0, 0, 200, 0}, {200, 0, 200, 120}, {200, 120, 0, 120},
                             {0, 120, 0, 0}, {0, 120, 100, 190}, {100, 190, 200, 120}};
  for (const auto& l : house) doctest::AddLine(drawn, l[0], l[1], l[2], l[3]);
  const std::string drawing = sandbox_.root.File("house.hv");
  ASSERT_EQ(CompoundDocument(drawn).SaveDocument(drawing, ContainerSaveOptions{}), 1);

  const DrivenRun look = Drive(kNoWindowManager, {"shot:before"}, drawing);
  const platform::Image before = look.Shot("before");
  ASSERT_FALSE(before.IsNull());
  const platform::IntRect area = testsupport::ViewArea(before, 200);
  const QRect view(area.left, area.top, area.Width(), area.Height());
  ASSERT_GE(view.width(), 300) << "no drawing view in the window";
  ASSERT_GE(view.height(), 200);
  // Corners around the house's left wall and roof, with an even sum, so
  // that their middle is a pixel.
  const int bx = view.left() + 280, by = view.top() + 180;
  const int cx = bx + 160, cy = by + 100;
  const int ax = (bx + cx) / 2, ay = (by + cy) / 2;
  const int dx = view.left() + view.width() / 2 + 37, dy = view.top() + view.height() / 2 + 21;
  const int centreX = view.left() + view.width() / 2, centreY = view.top() + view.height() / 2;
  // The View menu opens by a click on its title (a running command keeps
  // the keyboard in the view); the items' letters are shared in it: the
  // first press marks the first item with it, Return chooses it.
  const std::string viewMenu = "click:" + std::string(kViewMenuTitle);
  const std::string pan = "key:r Return", zoomWindow = "key:o Return";

  const DrivenRun road = Drive(kNoWindowManager,
                               {viewMenu, pan, "click:" + At(ax, ay), viewMenu, zoomWindow, "click:" + At(bx, by), "click:" + At(cx, cy),
                                "shot:zoomed", "click:" + At(dx, dy), "shot:after"},
                               drawing);
  const DrivenRun direct = Drive(kNoWindowManager,
                                 {viewMenu, zoomWindow, "click:" + At(bx, by), "click:" + At(cx, cy), viewMenu, pan,
                                  "click:" + At(centreX, centreY), "click:" + At(dx, dy), "shot:after"},
                                 drawing);
  const platform::Image zoomed = road.Shot("zoomed");
  const platform::Image after = road.Shot("after");
  const platform::Image wanted = direct.Shot("after");
  ASSERT_FALSE(zoomed.IsNull() || after.IsNull() || wanted.IsNull());
  const platform::Image beforeView = before.Copy(view.left(), view.top(), view.width(), view.height());
  const platform::Image zoomedView = zoomed.Copy(view.left(), view.top(), view.width(), view.height());
  const platform::Image afterView = after.Copy(view.left(), view.top(), view.width(), view.height());
  const platform::Image wantedView = wanted.Copy(view.left(), view.top(), view.width(), view.height());
  EXPECT_GT(testsupport::DifferingPixelShare(zoomedView, beforeView), 0.0) << "the zoom window changed nothing";
  EXPECT_GT(testsupport::DifferingPixelShare(afterView, zoomedView), 0.0) << "the resumed pan changed nothing";
  // A view of odd width or height has its middle between two pixels: the
  // direct run's click may lie half a pixel off, so its lines may lie a
  // pixel apart, no more.
  EXPECT_EQ(InkWithoutPartner(afterView, wantedView), 0.0);
  EXPECT_GT(InkWithoutPartner(afterView, zoomedView), 0.5) << "the pan moved the drawing by more than a pixel";
}

}  // namespace
