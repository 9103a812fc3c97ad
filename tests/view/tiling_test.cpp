// The program's tiling, the stored and default window layouts and the
// user tile files, over a stand-in of the main frame's windows.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "view/tiling.h"
#include "view/zoom.h"
#include "windowhost_fixture.h"

namespace {

using windowhost::WindowHostFixture;

// Both sides leave a remainder of 1 when divided by three, so rounding shows in the slots: 1000 /
// 3 gives 334 and 601 / 3 gives 201. The tests below compare windows placed by the host with slots
// worked out from these two numbers, so they must stay equal to the client size of the fixture's
// host.
constexpr std::int32_t kClientWidth = 1000;
constexpr std::int32_t kClientHeight = 601;
constexpr std::int32_t kPerspective = 0;
constexpr std::int32_t kParallel = 1;

// The thirds are rounded up: on a client of 1000 x 601 the main window is
// 668 x 601 at (334, 0) and the side view 334 x 201 at (0, 402), both ending
// past the client's edges by the remainders.
TEST(TileSlots, AClientOf1000By601GivesWholeThirdsRoundedUp) {
  struct Row {
    const char* label;
    platform::IntRect rect;
    std::int32_t projection;
    double zoom;
  };
  // The rows stand in slot order, which is also the order of the view numbers the tiling hands
  // out. The rectangles are left, top, right, bottom, so the sums spell out position plus size:
  // main ends at 334 + 668 = 1002, two past the client.
  const Row rows[] = {
      {"main", {334, 0, 334 + 668, 601}, kPerspective, 1.0},
      {"front", {0, 0, 334, 201}, kParallel, 0.15},
      {"top", {0, 201, 334, 402}, kParallel, 0.15},
      {"side", {0, 402, 334, 402 + 201}, kParallel, 0.15},
  };
  const auto slots = TileSlots(kClientWidth, kClientHeight);
  for (std::size_t i = 0; i < kTileSlotCount; ++i) {
    EXPECT_EQ(TileLabel(slots[i]), rows[i].label);
    EXPECT_EQ(slots[i].rect, rows[i].rect) << rows[i].label;
    EXPECT_EQ(slots[i].viewProj, rows[i].projection) << rows[i].label;
    EXPECT_DOUBLE_EQ(slots[i].zoom, rows[i].zoom) << rows[i].label;
  }
  // An even division stays as it is.
  EXPECT_EQ(TileSlots(900, 600)[0].rect, (platform::IntRect{300, 0, 900, 600}));
  // The thirds are 300 and 200 here, so main takes 300 to 900 and the side view 400 to 600, ending
  // exactly on the client's edges. Rounding up must not add one to an exact third.
  EXPECT_EQ(TileSlots(900, 600)[3].rect, (platform::IntRect{0, 400, 300, 600}));
}

class Tiling : public WindowHostFixture {};

TEST_F(Tiling, A3DDrawingWithOneWindowGetsThreeMoreInTheirSlots) {
  // The window starts maximised and with a rectangle that matches no slot, so the checks on show
  // state and rectangle pass only if the tiling sets both.
  CHALVView& main = host.Add({10, 10, 500, 400});
  host.Show(main, kWindowMaximized);
  CHALVZoom(&doc).TileViews(host);

  ASSERT_EQ(host.Count(), 4u);
  EXPECT_EQ(host.ActiveView(), &main);
  // Taken after the tiling, because the list must hold the three new views too. The loop relies on
  // the document's list being in slot order, with the window that was there before at index 0.
  const std::vector<CHALVView*> views = doc.Views();
  const char* labels[] = {"main", "front", "top", "side"};
  const auto slots = TileSlots(kClientWidth, kClientHeight);
  for (std::size_t i = 0; i < views.size(); ++i) {
    SCOPED_TRACE(labels[i]);
    EXPECT_EQ(host.Find(*views[i])->title, std::string("plan.hv : ") + labels[i]);
    EXPECT_EQ(host.NormalRect(*views[i]), slots[i].rect);
    EXPECT_EQ(host.ShowState(*views[i]), kWindowNormal);
    EXPECT_EQ(views[i]->viewNumber, static_cast<std::int32_t>(i));
    EXPECT_EQ(views[i]->currentView.viewProj, slots[i].viewProj);
    EXPECT_DOUBLE_EQ(views[i]->currentView.viewXAngle, slots[i].angles[0]);
    EXPECT_DOUBLE_EQ(views[i]->currentView.viewYAngle, slots[i].angles[1]);
    // The third component is expected to scale with the drawing unit, so it is worked out from the
    // document and not written as a fixed -1000.
    EXPECT_DOUBLE_EQ(views[i]->currentView.viewPRP[2], -1000.0 * doc.m_dDrawingUnit);
  }
  // Tiling by the program is not a layout of the user's, so it must not leave the document marked
  // as having a stored one.
  EXPECT_FALSE(HasStoredLayout(doc));
}

TEST_F(Tiling, AWindowBeyondTheFourthIsClosedAndTheActiveOneTakesTheMainSlot) {
  for (int i = 0; i < 5; ++i) host.Add({i * 10, 0, 300, 300});
  // The third of five windows is made active, so it can reach slot 0 only by being active and not
  // by its place in the list.
  CHALVView* active = doc.Views()[2];
  host.Activate(*active);
  CHALVZoom(&doc).TileViews(host);
  ASSERT_EQ(host.Count(), 4u);
  EXPECT_EQ(active->viewNumber, 0);
  EXPECT_EQ(host.NormalRect(*active), TileSlots(kClientWidth, kClientHeight)[0].rect);
  // The count includes the five windows added by the test itself, so 5 means that the tiling made
  // none. Closing too many and making new ones would also end at four windows, but with a higher
  // count here.
  EXPECT_EQ(host.made, 5) << "no window is made when there are enough";
}

TEST_F(Tiling, A2DDrawingKeepsOnlyTheActiveWindowMaximised) {
  doc.m_n2DDrawing = 1;
  for (int i = 0; i < 3; ++i) host.Add({i * 10, 0, 300, 300});
  CHALVView* active = doc.Views()[1];
  host.Activate(*active);
  // A turned view is set up first, so the zero angle checked at the end shows that the tiling
  // resets it for a 2-D drawing.
  active->currentView.viewXAngle = 0.5;
  CHALVZoom(&doc).TileViews(host);
  ASSERT_EQ(host.Count(), 1u);
  EXPECT_EQ(doc.Views().front(), active);
  EXPECT_EQ(host.ShowState(*active), kWindowMaximized);
  EXPECT_EQ(host.Find(*active)->title, "plan.hv : main");
  EXPECT_EQ(active->projectionIndex, 2);
  EXPECT_DOUBLE_EQ(active->currentView.viewXAngle, 0.0);
}

TEST_F(Tiling, WithoutRoomForNewWindowsTheSlotsStayEmpty) {
  // One window exists and the limit is two, so one of the three missing windows can be made. The
  // tiling has to end normally with the two it has.
  host.maxWindows = 2;
  host.Add({0, 0, 100, 100});
  CHALVZoom(&doc).TileViews(host);
  EXPECT_EQ(host.Count(), 2u);
}

// The four fractions are left, top, width and height as parts of the client. Width also carries
// the show state: -1 stands for maximised and 0 for minimised, and in both cases the window's
// normal rectangle has to stay as it was.
TEST_F(Tiling, StoredFractionsPlaceTheWindows) {
  struct Case {
    const char* what;
    double fraction[4];
    std::uint8_t state;
    platform::IntRect rect;  // when shown normal
  };
  // The first case on 1000 x 601: left 500, top 0.25 * 601 = 150.25, width 333.3, height 300.5.
  // Each is cut to a whole number, and right and bottom are the cut position plus the cut size,
  // giving 833 and 450.
  const Case cases[] = {
      {"a quarter, truncated", {0.5, 0.25, 0.3333, 0.5}, kWindowNormal, {500, 150, 500 + 333, 150 + 300}},
      {"width -1: maximised", {0.0, 0.0, -1.0, 1.0}, kWindowMaximized, {7, 7, 70, 70}},
      {"width 0: minimised", {0.0, 0.0, 0.0, 1.0}, kWindowMinimized, {7, 7, 70, 70}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own host, so a show state or rectangle left by the case before cannot
    // make the next one pass.
    windowhost::FakeWindowHost own(doc);
    CHALVView& view = own.Add({7, 7, 70, 70});
    std::copy(c.fraction, c.fraction + 4, view.layoutFraction);
    SetLayoutSwitches(doc, true, true);
    EXPECT_EQ(CHALVZoom(&doc).ApplyStoredWindowLayout(own), 1);
    EXPECT_EQ(own.ShowState(view), c.state);
    EXPECT_EQ(own.NormalRect(view), c.rect);
  }
  // With the last switch off, the call has to answer 0 although the switch before it is still on.
  SetLayoutSwitches(doc, true, false);
  windowhost::FakeWindowHost own(doc);
  own.Add({7, 7, 70, 70});
  EXPECT_EQ(CHALVZoom(&doc).ApplyStoredWindowLayout(own), 0) << "no stored layout";
}

TEST_F(Tiling, TheDefaultLayoutMovesWindowsByTheirNumber) {
  CHALVView& a = host.Add({1, 1, 50, 50});
  CHALVView& b = host.Add({2, 2, 50, 50});
  CHALVView& c = host.Add({3, 3, 50, 50});
  // The numbers differ from the order in which the windows were added, so placing by list position
  // would fail. 7 lies beyond the last slot, 3, and must not be used as an index into the slots.
  a.viewNumber = 3, b.viewNumber = 0, c.viewNumber = 7;
  b.currentView.viewXAngle = 0.25;
  CHALVZoom(&doc).ApplyDefaultWindowLayout(host);
  const auto slots = TileSlots(kClientWidth, kClientHeight);
  EXPECT_EQ(host.NormalRect(a), slots[3].rect);
  EXPECT_EQ(host.NormalRect(b), slots[0].rect);
  EXPECT_EQ(host.NormalRect(c), (platform::IntRect{3, 3, 50, 50})) << "a number beyond the slots stays";
  EXPECT_DOUBLE_EQ(b.currentView.viewXAngle, 0.25) << "angles are not touched";
}

TEST_F(Tiling, BringingToFrontRaisesTheActiveWindowLast) {
  CHALVView& a = host.Add({0, 0, 50, 50});
  CHALVView& b = host.Add({0, 0, 50, 50});
  host.Activate(a);
  CHALVZoom(&doc).BringViewsToFront(host);
  // The active window was added first, so raising in plain list order would leave the other one on
  // top. It has to come last to end up in front.
  EXPECT_EQ(host.raised, (std::vector<CHALVView*>{&b, &a}));
  host.raised.clear();
  // With the active window maximised nothing is to be raised. The list was cleared just before, so
  // it shows the second call alone.
  host.Show(a, kWindowMaximized);
  CHALVZoom(&doc).BringViewsToFront(host);
  EXPECT_TRUE(host.raised.empty());
}

// ---- The user tile files ----------------------------------------------------------------------

class UserTile : public WindowHostFixture {
 protected:
  // The path is worked out anew on each call and follows the document's 2-D or 3-D mode at that
  // moment, so a test that changes the mode gets the other file.
  std::string TileFile() const { return UserTileFile(doc, programFolder.path()); }
};

TEST_F(UserTile, EachModeHasItsOwnFileBesideTheProgram) {
  EXPECT_EQ(TileFile(), programFolder.path() + "/UserDefinedHalvorineTile(3D).HTL");
  doc.m_n2DDrawing = 1;
  EXPECT_EQ(TileFile(), programFolder.path() + "/UserDefinedHalvorineTile(2D).HTL");
}

TEST_F(UserTile, SetThenApplyBringsTheWindowsBack) {
  CHALVView& a = host.Add({0, 0, 500, 300});
  CHALVView& b = host.Add({500, 0, 1000, 601});
  a.currentView.viewZoom = 2.5;
  host.Activate(a);
  ASSERT_EQ(CHALVZoom(&doc).SetAsUserTile(host), 1);
  EXPECT_TRUE(std::filesystem::exists(TileFile()));
  EXPECT_TRUE(KeepsWindowLayout(doc));
  EXPECT_TRUE(HasStoredLayout(doc));
  // The second window starts at 500 of 1000 and is 500 wide, giving 0.5 for both left and width.
  // It spans all 601 rows, giving height 1.0.
  EXPECT_DOUBLE_EQ(b.layoutFraction[0], 0.5);
  EXPECT_DOUBLE_EQ(b.layoutFraction[2], 0.5);
  EXPECT_DOUBLE_EQ(b.layoutFraction[3], 1.0);

  // Tiled by the program, then the user's tile again.
  CHALVZoom(&doc).TileViews(host);
  // Four windows here show that the arrangement really changed, so applying the user's tile has to
  // close two and move the others back.
  ASSERT_EQ(host.Count(), 4u);
  ASSERT_EQ(CHALVZoom(&doc).ApplyUserTile(host), 1);
  ASSERT_EQ(host.Count(), 2u);
  EXPECT_EQ(host.NormalRect(a), (platform::IntRect{0, 0, 500, 300}));
  EXPECT_EQ(host.NormalRect(b), (platform::IntRect{500, 0, 1000, 601}));
  EXPECT_DOUBLE_EQ(a.currentView.viewZoom, 2.5);
  EXPECT_TRUE(HasStoredLayout(doc));
}

TEST_F(UserTile, AMaximisedActiveWindowStoresEveryWidthAsMaximised) {
  CHALVView& a = host.Add({0, 0, 500, 300});
  CHALVView& b = host.Add({500, 0, 1000, 601});
  host.Activate(a);
  host.Show(a, kWindowMaximized);
  ASSERT_EQ(CHALVZoom(&doc).SetAsUserTile(host), 1);
  EXPECT_DOUBLE_EQ(a.layoutFraction[2], -1.0);
  // This window is not maximised itself. The active window's state decides the stored width of
  // both, so the layout comes back maximised as a whole.
  EXPECT_DOUBLE_EQ(b.layoutFraction[2], -1.0);
}

TEST_F(UserTile, AFileThatCannotBeMadeChangesNothing) {
  host.Add({0, 0, 500, 300});
  // The file's folder does not exist, so writing fails. Both switches are cleared beforehand, so a
  // switch set before the file was written would show up in the checks.
  app.app.m_strProgramFolder = programFolder.path() + "/missing/folder";
  SetLayoutSwitches(doc, false, false);
  EXPECT_EQ(CHALVZoom(&doc).SetAsUserTile(host), 0);
  EXPECT_FALSE(KeepsWindowLayout(doc));
  EXPECT_FALSE(HasStoredLayout(doc));
}

TEST_F(UserTile, WithoutAFileThereIsNoTileAndRestoreStillTiles) {
  host.Add({0, 0, 500, 300});
  EXPECT_EQ(CHALVZoom(&doc).ApplyUserTile(host), 0);
  // Restoring has no file to delete here. That must not stop it from tiling, and it leaves the
  // layout switch on with no stored layout.
  CHALVZoom(&doc).RestoreDefaultTile(host);
  EXPECT_EQ(host.Count(), 4u);
  EXPECT_TRUE(KeepsWindowLayout(doc));
  EXPECT_FALSE(HasStoredLayout(doc));
}

TEST_F(UserTile, RestoreDeletesTheFileOfTheModeOnly) {
  host.Add({0, 0, 500, 300});
  ASSERT_EQ(CHALVZoom(&doc).SetAsUserTile(host), 1);
  // The 2-D file is written by hand, as the document is in 3-D mode and would save only its own.
  // Its content does not matter here, just that it survives.
  const std::string other = programFolder.Write("UserDefinedHalvorineTile(2D).HTL", "x");
  CHALVZoom(&doc).RestoreDefaultTile(host);
  EXPECT_FALSE(std::filesystem::exists(TileFile()));
  EXPECT_TRUE(std::filesystem::exists(other));
}

TEST_F(UserTile, AFileWithoutALayoutIsNoTile) {
  host.Add({0, 0, 500, 300});
  programFolder.Write("UserDefinedHalvorineTile(3D).HTL", "not a layout");
  EXPECT_EQ(CHALVZoom(&doc).ApplyUserTile(host), 0);
  // The window is still there, so the file has to be found unusable before any window is closed or
  // made.
  EXPECT_EQ(host.Count(), 1u);
}

}  // namespace
