// The side file of older drawings restores their windows or their tiles;
// without one the views are tiled.

#include <gtest/gtest.h>

#include <fstream>

#include "view/sidelayout.h"
#include "windowhost_fixture.h"

namespace {

using windowhost::WindowHostFixture;

// Writes small side files next to a drawing path in a temporary folder, runs RestoreWindowLayout
// on a host that already has one window, and reads the result from the windows and their view
// parameters. The first word of the file must be the product name. A second line "HalvorineTile"
// selects the tile form, where records carry a tile index; otherwise each VIEW line starts a
// section for one window. The drawing file itself is not created, only its path is used.
class SideLayout : public WindowHostFixture {
 protected:
  void SetUp() override {
    WindowHostFixture::SetUp();
    host.Add({0, 0, 400, 300});
    drawing = folder.path() + "/plan.hw3";
  }
  void WriteSide(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // layout is restored.
    std::ofstream(folder.path() + "/" + name) << text;
  }
  testsupport::TempDir folder;
  std::string drawing;
};

TEST_F(SideLayout, NamesReplaceShortExtensionsAndIgnoreCase) {
  EXPECT_EQ(SideLayoutFileName("/d/plan.hw3", 'a'), "/d/plan.A3D");
  EXPECT_EQ(SideLayoutFileName("/d/plan.hw3", 'B'), "/d/plan.B3D");
  EXPECT_EQ(SideLayoutFileName("/d/plan.drawing", 'B'), "/d/plan.drawing.B3D") << "5 characters from the dot stay";
  WriteSide("plan.b3d", "x\n");
  // An existing file is found whatever its case, and the name is returned as it is on disk instead
  // of the upper-case form built above.
  EXPECT_EQ(SideLayoutFileName(drawing, 'B'), folder.path() + "/plan.b3d");
}

TEST_F(SideLayout, WithoutASideFileTheViewsAreTiled) {
  const SideLayoutResult r = RestoreWindowLayout(host, drawing, 'B', false);
  EXPECT_TRUE(r.tiled);
  EXPECT_EQ(host.Count(), 4u) << "a 3-D drawing tiles into four views";
}

TEST_F(SideLayout, WindowFormMakesOneWindowPerSectionKeptOnScreen) {
  // In a 10001 line the first value marks the window to activate and the second its show state, 2
  // being minimized. Left, top, width and height follow: 10 20 300 200 becomes the rectangle 10,
  // 20, 310, 220.
  WriteSide("plan.B3D",
            "Halvorine 2.0\n"
            "VIEW [first]\n"
            "10001 0 0 10 20 300 200\n"
            "10003 0\n"
            "10004 2.5 0 0\n"
            "10006 1 2 3\n"
            "10007 4 5 6\n"
            "view\n"
            "10004 9 0 0\n"            // before its window line: ignored
            "10001 1 0 5000 5000 300 200\n"
            "10005 0 0.5 0.25 0.125\n"
            "VIEW\n"
            "10001 0 2\n"
            "10017 1\n");
  const SideLayoutResult r = RestoreWindowLayout(host, drawing, 'b', false);
  EXPECT_FALSE(r.tiled);
  // Three sections give three windows, not four, because the first section takes over the window
  // from SetUp.
  ASSERT_EQ(host.Count(), 3u);
  const std::vector<CHALVView*> views = doc.Views();
  CHALVView& first = *views[0];
  EXPECT_EQ(host.NormalRect(first), (platform::IntRect{10, 20, 310, 220}));
  EXPECT_EQ(first.currentView.viewProj, 0);
  EXPECT_DOUBLE_EQ(first.currentView.viewZoom, 2.5);
  EXPECT_DOUBLE_EQ(first.currentView.viewVRP[2], 3.0);
  EXPECT_DOUBLE_EQ(first.currentView.viewPRP[0], 4.0);

  CHALVView& second = *views[1];
  EXPECT_NE(second.currentView.viewZoom, 9.0);
  const platform::IntRect rect = host.NormalRect(second);
  // The stored position 5000, 5000 is pulled back until just the margin of the window remains
  // inside the client area.
  EXPECT_EQ(rect.left, host.client.Width() - sidelayout::kOnScreenMargin);
  EXPECT_EQ(rect.top, host.client.Height() - sidelayout::kOnScreenMargin);
  EXPECT_DOUBLE_EQ(second.currentView.viewYAngle, 0.25);
  EXPECT_EQ(r.activate, &second);
  EXPECT_EQ(host.active, &second);

  EXPECT_EQ(host.ShowState(*views[2]), kWindowMinimized);
  EXPECT_TRUE(r.twoDimAfterLoading);
}

TEST_F(SideLayout, TileFormSetsTheTilesByIndex) {
  WriteSide("plan.B3D",
            "Halvorine\n"
            "HalvorineTile\n"
            "VIEW\n"
            "10011 2 4.0 0 0\n"
            "10010 3 0\n"
            "10011 7 8.0 0 0\n");  // no such tile
  const SideLayoutResult r = RestoreWindowLayout(host, drawing, 'B', false);
  EXPECT_FALSE(r.tiled);
  ASSERT_EQ(host.Count(), 4u);
  std::vector<CHALVView*> views = doc.Views();
  // Tile 0 is the active view. Moving it to the front while the others keep their order makes the
  // position in the vector equal to the tile index used in the file.
  std::stable_partition(views.begin(), views.end(), [&](CHALVView* v) { return v == host.ActiveView(); });
  EXPECT_DOUBLE_EQ(views[2]->currentView.viewZoom, 4.0);
  EXPECT_EQ(views[3]->currentView.viewProj, 0);
}

TEST_F(SideLayout, AFileWithoutTheProductNameRestoresNothing) {
  WriteSide("plan.B3D", "Something else\nVIEW\n10004 3 0 0\n");
  const double zoom = doc.Views()[0]->currentView.viewZoom;
  const SideLayoutResult r = RestoreWindowLayout(host, drawing, 'B', false);
  // A file that is present but not recognised does not lead to tiling, unlike a missing one: the
  // single window stays as it was.
  EXPECT_FALSE(r.tiled);
  EXPECT_EQ(host.Count(), 1u);
  EXPECT_EQ(doc.Views()[0]->currentView.viewZoom, zoom);
}

}  // namespace
