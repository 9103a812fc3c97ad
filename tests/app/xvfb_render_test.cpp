// Shading in the built program under a real X server, through the 3-D menu
// and the Shading Options dialog: Phong with anti-aliasing of the entire
// view fills the roofs with graded colours; Gouraud of a section changes the
// picture only between the two corners clicked after OK.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "core/records.h"
#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "platform/draw/image.h"
#include "xvfbdriven.h"

namespace {

using xvfbtest::DrivenRun;

constexpr char k3DMenu[] = "click:334,8";
// From the menu's foot: Light Source..., Hidden Line Removal, then Shading
// (all three are enabled in a drawing with 3-D entities).
constexpr char kShadingItem[] = "key:Up Up Up Return";
constexpr char kViewMenu[] = "click:116,8";
constexpr char kFitItem[] = "key:d";
// The Shading Options dialog shows at the screen's top left (no window
// manager places it). Its buttons are clicked: a mnemonic clicks a button a
// moment later, and the driver does not wait for that.
constexpr char kGouraudButton[] = "click:32,45";
constexpr char kPhongButton[] = "click:32,61";
constexpr char kAntiAliasingBox[] = "click:228,45";
constexpr char kSectionButton[] = "click:176,108";

// The drawing window's client area in the main window (the fixed look puts
// it there), a little inside its edges.
constexpr platform::IntRect kViewArea{60, 90, 840, 650};

// The pixels of the area that differ between the two shots, and how many
// different colours the second shot has there.
struct Change {
  int changed = 0;
  int pixels = 0;
  std::size_t colours = 0;
  double Share() const { return pixels ? static_cast<double>(changed) / pixels : 0.0; }
};

Change ChangeIn(const platform::Image& before, const platform::Image& after, const platform::IntRect& area,
                const platform::IntRect* excluded = nullptr) {
  Change c;
  std::set<std::uint32_t> colours;
  const int bottom = std::min({area.bottom, before.Height(), after.Height()});
  const int right = std::min({area.right, before.Width(), after.Width()});
  for (int y = std::max(0, area.top); y < bottom; ++y)
    for (int x = std::max(0, area.left); x < right; ++x) {
      if (excluded && excluded->Contains(x, y)) continue;
      ++c.pixels;
      const std::uint32_t p = after.Pixel(x, y) & 0xFFFFFF;
      colours.insert(p);
      if ((before.Pixel(x, y) & 0xFFFFFF) != p) ++c.changed;
    }
  c.colours = colours.size();
  return c;
}

class XvfbRender : public xvfbtest::XvfbFixedLook {
 protected:
  void SetUp() override {
    XvfbFixedLook::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    drawing = sandbox_.root.File("roofs.hv");
    CHALVDoc doc;
    doc.ResetDocument();
    doc.m_n2DDrawing = 0;
    // A field of roofs.
    std::vector<PointRecord> b(PointWorkBuffer::kCapacity);
    const auto plane = [&](std::vector<PointRecord> corners) {
      corners.push_back(corners.front());
      for (std::size_t i = 0; i < corners.size(); ++i) b[i] = corners[i];
      doc.AddEntity(kEntPlane, b.data(), static_cast<int>(corners.size()), {}, 0);
      doc.SetEntityColor(doc.GetEntityCount() - 1, 0x020060E0);
    };
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) {
        const double x = j * 30.0, y = i * 30.0;
        plane({{x, y, 0, 1, 0}, {x + 28, y, 0, 1, 0}, {x + 28, y + 14, 10, 1, 0}, {x, y + 14, 10, 1, 0}});
        plane({{x, y + 14, 10, 1, 0}, {x + 28, y + 14, 10, 1, 0}, {x + 28, y + 28, 0, 1, 0}, {x, y + 28, 0, 1, 0}});
      }
    ASSERT_EQ(CompoundDocument(doc).SaveDocument(drawing, ContainerSaveOptions{}), 1);
  }
  // Keeps the run's dumps for a look (HALV_KEEP_DUMPS=folder).
  static void Keep(const DrivenRun& run, const std::vector<std::string>& names) {
    const char* folder = std::getenv("HALV_KEEP_DUMPS");
    if (!folder) return;
    for (const std::string& n : names)
      std::system(("cp '" + run.DumpPath(n + ".xwd") + "' '" + folder + "/" + n + ".xwd' 2>/dev/null").c_str());
  }
  std::string drawing;
};

TEST_F(XvfbRender, PhongAntiAliasedShadingOfTheEntireViewFillsTheRoofs) {
  const std::vector<std::string> steps = {"focus", "wait:2", kViewMenu, kFitItem, "wait:2", "shot:before",
                                          k3DMenu, "wait:1", kShadingItem, "wait:2", kPhongButton,
                                          kAntiAliasingBox, "key:Return",
                                          "wait:3", "shot:shaded"};
  const DrivenRun run = Drive(xvfbtest::kNoWindowManager, steps, drawing);
  Keep(run, {"before", "shaded"});
  const platform::Image before = run.Shot("before"), shaded = run.Shot("shaded");
  ASSERT_FALSE(before.IsNull() || shaded.IsNull());
  EXPECT_LT(ChangeIn(before, before, kViewArea).colours, 8u) << "the wire frame is drawn in one colour on white";
  const Change c = ChangeIn(before, shaded, kViewArea);
  // The 72 roof planes cover about half the view.
  EXPECT_GT(c.Share(), 0.35) << "the view was not shaded";
  // Two slopes in two tones, and the anti-aliased edges between them and
  // the white ground in many more.
  EXPECT_GT(c.colours, 12u) << "no graded edges";
}

TEST_F(XvfbRender, GouraudShadingOfASectionChangesOnlyBetweenItsCorners) {
  const platform::IntRect box{300, 250, 600, 450};
  const std::vector<std::string> steps = {"focus", "wait:2", kViewMenu, kFitItem, "wait:2", "shot:before",
                                          k3DMenu, "wait:1", kShadingItem, "wait:2", kGouraudButton,
                                          kSectionButton, "key:Return",
                                          // Without a window manager the main window gets its focus back here.
                                          "focus", "click:300,250", "click:600,450", "wait:3", "shot:shaded"};
  const DrivenRun run = Drive(xvfbtest::kNoWindowManager, steps, drawing);
  Keep(run, {"before", "shaded"});
  const platform::Image before = run.Shot("before"), shaded = run.Shot("shaded");
  ASSERT_FALSE(before.IsNull() || shaded.IsNull());
  const platform::IntRect inside{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3};
  EXPECT_GT(ChangeIn(before, shaded, inside).Share(), 0.5) << "the section was not shaded";
  // Outside the box and a few pixels about its edges (the cross cursor
  // stands at the second corner) the picture is as before.
  const platform::IntRect margin{box.left - 4, box.top - 4, box.right + 24, box.bottom + 24};
  EXPECT_LT(ChangeIn(before, shaded, kViewArea, &margin).Share(), 0.001) << "shading ran outside the section";
}

}  // namespace
