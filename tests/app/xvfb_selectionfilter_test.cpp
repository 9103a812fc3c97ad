// The Selection Filter as a user drives it: Select by Layer ticked, layer 3
// added in the Layer Filter, Select All takes only layer 3's lines (they
// show the selection colour, the others keep theirs); Esc in the filter
// switches it off and Select All takes everything.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "core/records.h"
#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "platform/draw/image.h"
#include "support/appfixture.h"
#include "xvfbdriven.h"

namespace {


// The Edit menu's title and its Selection Filter item's letter.
constexpr char kEditMenu[] = "click:62,8";
constexpr char kSelectionFilterItem[] = "key:f";
constexpr char kFilterWindow[] = "waitwindow:^Selection Filter$";
constexpr char kLayerFilterWindow[] = "waitwindow:^Layer Filter$";
constexpr std::uint32_t kRgb = 0x00FFFFFF;
// Entity colours (palette-relative) and the pixels they paint.
constexpr std::int32_t kRedEntity = 0x020000FF;
constexpr std::int32_t kBlueEntity = 0x02FF0000;
constexpr std::uint32_t kRedPixel = 0xFF0000;
constexpr std::uint32_t kBluePixel = 0x0000FF;
constexpr int kFilteredLayer = 3;
constexpr int kOtherLayer = 1;
// Enough pixels of a colour to be a line, not a stray pixel.
constexpr int kLinePixels = 40;

int CountPixels(const platform::Image& image, std::uint32_t rgb) {
  int count = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if ((image.Pixel(x, y) & kRgb) == rgb) ++count;
  return count;
}

std::set<std::uint32_t> Colours(const platform::Image& image) {
  std::set<std::uint32_t> colours;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) colours.insert(image.Pixel(x, y) & kRgb);
  return colours;
}

// Pixels of colours the other picture has nowhere.
int CountNewPixels(const platform::Image& image, const std::set<std::uint32_t>& known) {
  int count = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (!known.count(image.Pixel(x, y) & kRgb)) ++count;
  return count;
}

class XvfbSelectionFilter : public xvfbtest::XvfbDriven {};

TEST_F(XvfbSelectionFilter, OnlyTheFilteredLayerIsSelectedUntilEscSwitchesItOff) {
  const std::string drawing = sandbox_.root.File("layers.hv");
  {
    testsupport::ScopedApp scoped;
    CHALVDoc doc;
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    PointWorkBuffer buffer;
    const auto line = [&](double y, std::int32_t color, int layer) {
      buffer[0] = PointRecord{-20, y, 0.0, 0.0, 0};
      buffer[1] = PointRecord{20, y, 0.0, 0.0, 0};
      ASSERT_EQ(doc.AddEntity(kEntVector, buffer.data(), 2, {}, 0), 1);
      doc.SetEntityColor(doc.GetEntityCount() - 1, color);
      doc.SetEntityLayer(doc.GetEntityCount() - 1, layer);
    };
    line(10, kRedEntity, kFilteredLayer);
    line(5, kRedEntity, kFilteredLayer);
    line(0, kBlueEntity, kOtherLayer);
    line(-5, kBlueEntity, kOtherLayer);
    for (int layer : {kFilteredLayer, kOtherLayer}) doc.SetLayerStatus(layer, doc.GetLayerStatus(layer) | 0x06);
    ASSERT_EQ(CompoundDocument(doc).SaveDocument(drawing, ContainerSaveOptions{}), 1);
  }
  const std::vector<std::string> steps{
      "focus", "wait:1", "shot:before", kEditMenu, kSelectionFilterItem, kFilterWindow, "wait:1",
      // Select by Layer, then its setup.
      "key:alt+l", "key:alt+y", kLayerFilterWindow, "wait:1",
      // The layer choice (after the empty filter list) down to layer 3,
      // Add, then OK past Delete.
      "key:Tab", "key:Down", "key:Down", "key:Down", "key:Tab", "key:space", "key:Tab", "key:Tab", "key:space",
      "wait:1", kFilterWindow, "key:ctrl+a", "wait:1", "shot:filtered",
      // Esc in the filter switches it off; everything is taken then.
      kFilterWindow, "key:Escape", "wait:1", "focus", "key:ctrl+a", "wait:1", "shot:all"};
  const xvfbtest::DrivenRun run = Drive(xvfbtest::kNoWindowManager, steps, drawing);
  EXPECT_EQ(run.Value("^Layer Filter$"), "shown");
  EXPECT_EQ(run.Value("^Selection Filter$"), "shown");
  const platform::Image before = run.Shot("before");
  const platform::Image filtered = run.Shot("filtered");
  const platform::Image all = run.Shot("all");
  ASSERT_FALSE(before.IsNull());
  ASSERT_FALSE(filtered.IsNull());
  ASSERT_FALSE(all.IsNull());
  // Both layers' lines show their own colours first.
  EXPECT_GT(CountPixels(before, kRedPixel), kLinePixels);
  EXPECT_GT(CountPixels(before, kBluePixel), kLinePixels);
  // Filtered: layer 3's red lines take the selection colour (one the
  // first picture has nowhere), layer 1's blue ones keep theirs.
  const std::set<std::uint32_t> shown = Colours(before);
  const int selectedFiltered = CountNewPixels(filtered, shown);
  EXPECT_GT(selectedFiltered, kLinePixels);
  EXPECT_LT(CountPixels(filtered, kRedPixel), CountPixels(before, kRedPixel) - kLinePixels);
  EXPECT_GE(CountPixels(filtered, kBluePixel), CountPixels(before, kBluePixel));
  // Off: every line is selected.
  EXPECT_GT(CountNewPixels(all, shown), selectedFiltered + kLinePixels);
  EXPECT_LT(CountPixels(all, kBluePixel), CountPixels(filtered, kBluePixel) - kLinePixels);
}

}  // namespace
