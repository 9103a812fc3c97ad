// The layout stream of a drawing's windows as the layout files hold it:
// the bytes of a tiled four-window layout, and that layout read back into
// one window of a wider MDI client.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "files/tagstream.h"
#include "support/golden.h"
#include "view/tiling.h"
#include "view/zoom.h"
#include "windowhost_fixture.h"

namespace {

using windowhost::FakeWindowHost;
using windowhost::WindowHostFixture;
using Bytes = std::vector<std::uint8_t>;

constexpr char kGoldenLayout[] = "four-view-layout.hvv";
constexpr std::uint16_t kTagViewName = 5006;
constexpr std::uint16_t kTagBackFront = 2003;
constexpr std::uint16_t kTagViewNumber = 6035;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// result and no error, so callers must check for that where it matters.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The items of a layout stream in order: tag and payload, by the payload
// forms of the layout's tags.
std::vector<std::pair<std::uint16_t, Bytes>> Items(const Bytes& data) {
  std::vector<std::pair<std::uint16_t, Bytes>> items;
  std::size_t at = 0;
  // Called once the position is past the tag, because the view name's length has to be read from
  // the payload itself. The other tags have a fixed size.
  auto size = [&](std::uint16_t tag) -> std::size_t {
    if (tag >= 124 && tag <= 127) return 0;
    if (tag >= 1055 && tag <= 1058) return 8;
    if (tag >= 2003 && tag <= 2005) return 16;
    if (tag == 2204 || tag == 2205) return 24;
    if (tag >= 4014 && tag <= 4017) return 1;
    if (tag >= 4500 && tag <= 4503) return 8;
    if (tag == 4701 || tag == 4702) return 16;
    if (tag == 6034 || tag == 6035) return 2;
    // A name is a two-byte length, low byte first, followed by its characters: "main" takes 2 + 4
    // = 6 bytes.
    if (tag == kTagViewName) return 2 + static_cast<std::size_t>(data[at] | data[at + 1] << 8);
    // The size of an unknown tag cannot be known, so nothing after it could be split correctly.
    // Returning the whole data size makes the caller take all the remaining bytes as one payload,
    // which ends its loop.
    ADD_FAILURE() << "tag " << tag << " is no layout tag";
    return data.size();
  };
  while (at + 2 <= data.size()) {
    const std::uint16_t tag = static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
    at += 2;
    // The size is limited to the bytes left, so a payload cut short by the end of the data is kept
    // at its shorter length.
    const std::size_t n = std::min(size(tag), data.size() - at);
    items.emplace_back(tag, Bytes(data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + n)));
    at += n;
  }
  return items;
}

// The index counts doubles, not bytes, so index 1 starts at byte 8. The payload must hold that
// many, as nothing is checked here. Copying the bytes avoids reading a double from an address that
// may not be aligned for it.
double DoubleAt(const Bytes& payload, std::size_t index) {
  double d = 0.0;
  std::memcpy(&d, payload.data() + 8 * index, sizeof d);
  return d;
}

class FourViewLayout : public WindowHostFixture {
 protected:
  // A tiled 3-D drawing of four windows, each with a back and front value
  // and a pan of its own, saved to a file; its bytes.
  Bytes SaveTiled() {
    host.Add({10, 10, 500, 400});
    CHALVZoom(&doc).TileViews(host);
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one.
    EXPECT_EQ(host.Count(), 4u);
    int i = 0;
    for (CHALVView* view : doc.Views()) {
      // Each window gets values of its own. The first has back -100, front 50, pan (10, -4) and
      // zoom 0.5; the last has back -103, front 53, pan (40, -16) and zoom 1.25. The golden file
      // holds these numbers, so changing one means writing that file again.
      view->currentView.viewBack = -100.0 - i;
      view->currentView.viewFront = 50.0 + i;
      view->currentView.panOffset[0] = 10.0 * (i + 1);
      view->currentView.panOffset[1] = -4.0 * (i + 1);
      view->currentView.viewZoom = 0.5 + 0.25 * i;
      // The same value in all four windows, so a save that took the view number from this field
      // would give 5, 5, 5, 5 instead of 0 to 3.
      view->projectionIndex = 5;  // not the view's number
      ++i;
    }
    const std::string path = programFolder.File("four.hvv");
    EXPECT_TRUE(SaveLayoutFile(host, path));
    return ReadFile(path);
  }
};

TEST_F(FourViewLayout, BytesAreGolden) {
  const Bytes bytes = SaveTiled();
  const std::string golden = testsupport::GoldenPath(kGoldenLayout);
  // In update mode the comparison below still runs, now against the bytes just written, so it also
  // shows that the golden file could be written and read back.
  if (testsupport::UpdateGolden()) {
    std::ofstream(golden, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<std::streamsize>(bytes.size()));
  }
  EXPECT_EQ(bytes, ReadFile(golden)) << "HALV_UPDATE_GOLDEN=1 writes " << golden;
}

TEST_F(FourViewLayout, RecordsFileBackBeforeFrontAndTheViewNumber) {
  const auto items = Items(SaveTiled());
  std::vector<std::string> names;
  std::vector<std::pair<double, double>> backFront;
  std::vector<std::int16_t> numbers;
  for (const auto& [tag, payload] : items) {
    // The first two payload bytes are the name's length and are skipped.
    if (tag == kTagViewName) names.emplace_back(payload.begin() + 2, payload.end());
    // The back value comes first in the payload and the front value second. Their ranges here,
    // -100 to -103 and 50 to 53, cannot be confused if the two are swapped.
    if (tag == kTagBackFront) backFront.emplace_back(DoubleAt(payload, 0), DoubleAt(payload, 1));
    if (tag == kTagViewNumber) numbers.push_back(static_cast<std::int16_t>(payload[0] | payload[1] << 8));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"main", "front", "top", "side"}));
  EXPECT_EQ(numbers, (std::vector<std::int16_t>{0, 1, 2, 3}));
  ASSERT_EQ(backFront.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(backFront[i].first, -100.0 - i);
    EXPECT_DOUBLE_EQ(backFront[i].second, 50.0 + i);
  }
  // The stream must open and close with its marks. The last item is the end mark only if every
  // payload before it was split at the right size.
  EXPECT_EQ(items.front().first, kLayoutStart);
  EXPECT_EQ(items.back().first, kLayoutEnd);
}

TEST_F(FourViewLayout, ReadIntoOneWindowOfAWiderClient) {
  const Bytes bytes = SaveTiled();
  // The golden layout (saved with a client of 1000 x 601) into a drawing
  // with one window and a client twice as wide.
  const Bytes golden = ReadFile(testsupport::GoldenPath(kGoldenLayout));
  // A golden file that cannot be read comes back as empty bytes, so the test stops here instead of
  // failing later in the load.
  ASSERT_FALSE(golden.empty());
  const std::string path = programFolder.File("golden.hvv");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(golden.data()),
                                              static_cast<std::streamsize>(golden.size()));
  CHALVDoc other;
  other.ResetDocument();
  other.SetTitle("plan.hv");
  FakeWindowHost wide(other);
  // The width ratio is 2000 / 1000 = 2 and the height ratio 601 / 601 = 1. With unequal ratios the
  // checks below can tell which of them each value follows.
  wide.client = {0, 0, 2000, 601};
  CHALVView& only = wide.Add({0, 0, 300, 300});
  // The name in the layout must replace this one; the loop below expects "main" for the first
  // view.
  only.viewName = "kept?";
  ASSERT_EQ(LoadLayoutFile(wide, path), LayoutFileResult::kRead);

  ASSERT_EQ(wide.Count(), 4u);
  // The window that was already there is used again and stays active, so the load has only three
  // to create.
  EXPECT_EQ(wide.ActiveView(), &only);
  const auto slots = TileSlots(1000, 601);
  const char* names[] = {"main", "front", "top", "side"};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(names[i]);
    const CHALVView& v = *other.Views()[i];
    const platform::IntRect r = wide.NormalRect(v);
    // Left edge and width double with the client, while top and height keep their saved values.
    EXPECT_EQ(r.left, 2 * slots[i].rect.left);
    EXPECT_EQ(r.Width(), 2 * slots[i].rect.Width());
    EXPECT_EQ(r.top, slots[i].rect.top);
    EXPECT_EQ(r.Height(), slots[i].rect.Height());
    EXPECT_EQ(v.viewName, names[i]);
    EXPECT_EQ(wide.Find(v)->title, std::string("plan.hv : ") + names[i]);
    EXPECT_EQ(v.viewNumber, static_cast<std::int32_t>(i));
    EXPECT_DOUBLE_EQ(v.currentView.viewBack, -100.0 - static_cast<double>(i));
    EXPECT_DOUBLE_EQ(v.currentView.viewFront, 50.0 + static_cast<double>(i));
    // The smaller ratio is 1: the zoom stays; the pan follows the width.
    EXPECT_DOUBLE_EQ(v.currentView.viewZoom, 0.5 + 0.25 * static_cast<double>(i));
    // The saved pan of the first window, (10, -4), becomes (20, -4): x is multiplied by the width
    // ratio 2, y by the height ratio 1.
    EXPECT_DOUBLE_EQ(v.currentView.panOffset[0], 20.0 * static_cast<double>(i + 1));
    EXPECT_DOUBLE_EQ(v.currentView.panOffset[1], -4.0 * static_cast<double>(i + 1));
  }
  EXPECT_EQ(bytes, golden) << "the same layout as saved now";
}

TEST_F(FourViewLayout, ViewsBeyondTheLayoutAreClosedAndTheActiveStays) {
  const Bytes bytes = SaveTiled();
  const std::string path = programFolder.File("again.hvv");
  // A layout of one window read into the four.
  CHALVDoc single;
  single.ResetDocument();
  FakeWindowHost one(single);
  one.Add({0, 0, 200, 200});
  ASSERT_TRUE(SaveLayoutFile(one, path));
  // The third view is made active on purpose. If the load simply kept the first window in the
  // list, the check on the surviving view would fail.
  CHALVView* active = doc.Views()[2];
  host.Activate(*active);
  ASSERT_EQ(LoadLayoutFile(host, path), LayoutFileResult::kRead);
  ASSERT_EQ(host.Count(), 1u);
  // The active view takes the layout's only record, including its window rectangle, and the other
  // three are closed.
  EXPECT_EQ(doc.Views().front(), active);
  EXPECT_EQ(host.NormalRect(*active), (platform::IntRect{0, 0, 200, 200}));
  (void)bytes;
}

TEST_F(FourViewLayout, ATemporaryLayoutIsKeptAndReadBack) {
  SaveTiled();
  const std::string kept = SaveTemporaryLayout(host);
  ASSERT_FALSE(kept.empty());
  // Tiling again replaces the back, front and pan values set by SaveTiled. The front values 50 to
  // 53 checked at the end can then come only from the kept file.
  CHALVZoom(&doc).TileViews(host);  // parameters of the tiling again
  CHALVView* main = doc.Views()[0];
  while (host.Count() > 1) host.DestroyWindow(*doc.Views().back());
  host.Activate(*main);
  ASSERT_EQ(LoadLayoutFile(host, kept), LayoutFileResult::kRead);
  ASSERT_EQ(host.Count(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(doc.Views()[i]->currentView.viewFront, 50.0 + static_cast<double>(i));
  // The temporary file is still there after it has been read, so the test removes it. Loading the
  // same path again then shows that a missing file is reported as kCannotOpen.
  std::filesystem::remove(kept);
  EXPECT_EQ(LoadLayoutFile(host, kept), LayoutFileResult::kCannotOpen);
}

}  // namespace
