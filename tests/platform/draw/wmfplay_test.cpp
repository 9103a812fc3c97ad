// Placeable metafiles played through a device context: the mapping of the
// window onto the target, pens and brushes from the object table, and
// refusal of headers and records that do not hold.

#include "platform/draw/wmfplay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/draw/recordingdc.h"
#include "support/wmfbytes.h"

namespace {

using platform::IntPoint;
using namespace testsupport;  // WmfBytes and the record functions
using platform::RecordingDC;

constexpr std::uint16_t kPsDash = 1;
// A ColorRef keeps red in its low byte, so 0x0000FF is red and not blue.
constexpr platform::ColorRef kRed = 0x0000FF;
constexpr platform::ColorRef kGreen = 0x00FF00;
// The box (1000 x 500 units) played into 100 x 50 pixels.
const platform::IntRect kTarget{10, 20, 110, 70};

// Splits a colour into two parameter words, low word first, as pen and brush records hold it.
// kGreen, 0x00FF00, gives 0xFF00 (-256 as a signed word) and then 0.
std::vector<std::int16_t> Colour(platform::ColorRef c) {
  return {static_cast<std::int16_t>(c & 0xFFFF), static_cast<std::int16_t>(c >> 16)};
}

// ok stays false and calls stays empty when the header is refused, so a caller can check both
// without a special case.
struct Played {
  bool ok = false;
  std::vector<platform::DcCall> calls;
};
// Reads the bytes, plays them into kTarget and hands back the figures drawn. Clear comes just
// before the playing, so calls from a test's own setup are not counted; the pen chosen in that
// setup has to survive it, as the first test checks that pen afterwards.
Played Play(const std::vector<std::uint8_t>& bytes, RecordingDC& dc) {
  Played played;
  const std::optional<platform::PlaceableWmf> wmf = platform::ReadPlaceableWmf(bytes.data(), bytes.size());
  EXPECT_TRUE(wmf);
  // EXPECT_TRUE reports but does not stop, and the empty optional must not be dereferenced below.
  if (!wmf) return played;
  dc.Clear();
  played.ok = platform::PlayPlaceableWmf(dc, *wmf, kTarget);
  // Selections and every call whose name starts with "Set" are dropped, since rfind at position 0
  // is a prefix test. The expected counts then depend on figures alone and not on how often the
  // player changes state.
  for (const platform::DcCall& c : dc.Calls())
    if (c.name != "SelectPen" && c.name != "SelectBrush" && c.name.rfind("Set", 0) != 0) played.calls.push_back(c);
  return played;
}

TEST(WmfPlay, TheWindowFillsTheTargetAndObjectsGiveThePenAndBrush) {
  // A pen record is the style, the width as a point of two words, then the colour; a brush record
  // is the style, the colour, then the hatch.
  std::vector<std::int16_t> pen = {kPsDash, 0, 0};
  for (std::int16_t v : Colour(kRed)) pen.push_back(v);
  std::vector<std::int16_t> brush = {0};
  for (std::int16_t v : Colour(kGreen)) brush.push_back(v);
  brush.push_back(0);
  // Objects take table slots in the order they are created. The font draws nothing but must still
  // fill slot 0: a player that passed over it would find the pen and the brush one slot too low
  // for the two selections.
  const WmfBytes wmf = WmfBytes()
                           .Record(wmfrec::kCreateFont, {0, 0, 0})  // slot 0, draws nothing
                           .Record(wmfrec::kCreatePen, pen)         // slot 1
                           .Record(wmfrec::kCreateBrush, brush)     // slot 2
                           .Record(wmfrec::kSelectObject, {1})
                           .Record(wmfrec::kSelectObject, {2})
                           .Record(wmfrec::kMoveTo, {0, 0})  // y, x
                           .Record(wmfrec::kLineTo, {500, 1000})
                           .Record(wmfrec::kRectangle, {500, 1000, 250, 500})  // bottom, right, top, left
                           .Record(wmfrec::kPolyline, {3, 0, 0, 100, 100, 200, 0})
                           .Record(wmfrec::kPolyPolygon, {2, 3, 3, 0, 0, 100, 0, 0, 100, 500, 0, 600, 0, 500, 100})
                           .Record(wmfrec::kTextOut, {1, 'A', 0, 0})  // skipped
                           // A window of a quarter of the box: everything doubles.
                           .Record(wmfrec::kSetWindowExt, {250, 500})
                           .Record(wmfrec::kSetWindowOrg, {0, 500})
                           .Record(wmfrec::kLineTo, {250, 1000});
  RecordingDC dc(200, 200);
  // This pen differs from the metafile's pen in colour, style and width, so the last check can
  // tell a restored pen from a leftover one.
  dc.SelectPen(platform::SolidPen(0x123456, 3));
  const Played played = Play(wmf.Bytes(), dc);
  EXPECT_TRUE(played.ok);
  // MoveTo, LineTo, Rectangle, Polyline, PolyPolygon and the LineTo after the window change; the
  // text leaves no call.
  ASSERT_EQ(played.calls.size(), 6u);
  EXPECT_EQ(played.calls[0].name, "MoveTo");
  EXPECT_EQ(played.calls[0].points, (std::vector<IntPoint>{{10, 20}}));
  EXPECT_EQ(played.calls[1].name, "LineTo");
  // A recorded LineTo holds its start and its end. Ten units make one pixel here, so x = 1000
  // gives 10 + 100 = 110 and y = 500 gives 20 + 50 = 70.
  EXPECT_EQ(played.calls[1].points, (std::vector<IntPoint>{{10, 20}, {110, 70}}));
  EXPECT_EQ(played.calls[1].pen, platform::DashedPen(kRed));
  EXPECT_EQ(played.calls[2].name, "Rectangle");
  // The record's order is turned round to left, top, right, bottom: 10 + 500 / 10 = 60 and 20 +
  // 250 / 10 = 45.
  EXPECT_EQ(played.calls[2].args, (std::vector<std::int64_t>{60, 45, 110, 70}));
  EXPECT_EQ(played.calls[2].brush, platform::SolidBrush(kGreen));
  EXPECT_EQ(played.calls[3].points, (std::vector<IntPoint>{{10, 20}, {20, 30}, {30, 20}}));
  EXPECT_EQ(played.calls[4].name, "PolyPolygon");
  EXPECT_EQ(played.calls[4].points.size(), 6u);
  // The points of both polygons lie in one flat list. Index 4 is the second point of the second
  // polygon, (600, 0), which maps to 10 + 60 = 70 and 20.
  EXPECT_EQ(played.calls[4].points[4], (IntPoint{70, 20}));
  EXPECT_EQ(played.calls[5].name, "LineTo");
  // The window now starts at x = 500 and is 500 by 250 units, so (1000, 250) is its far corner.
  // The mapping before the change would have given (110, 45).
  EXPECT_EQ(played.calls[5].points.back(), (IntPoint{110, 70})) << "the window's corner is the target's";
  EXPECT_EQ(dc.GetPen(), platform::SolidPen(0x123456, 3)) << "the context's pen is put back";
}

TEST(WmfPlay, HeadersThatDoNotHoldAreRefused) {
  const std::vector<std::uint8_t> good = WmfBytes().Record(wmfrec::kLineTo, {1, 1}).Bytes();
  ASSERT_TRUE(platform::ReadPlaceableWmf(good.data(), good.size()));
  // One 16-bit word written over a sound file at byte offset `at`. checksumKept tells whether the
  // checksum is worked out again afterwards.
  struct Case {
    const char* what;
    std::size_t at;
    std::uint16_t value;
    bool checksumKept;
  };
  const Case cases[] = {
      {"another key", 0, 0, true},
      {"a checksum that does not match", 20, 0, false},
      {"no units per inch", 14, 0, true},
      {"an empty box", 10, 0, true},
      {"a metafile size beyond the file", 28, 0xFFFF, true},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bad = good;
    bad[c.at] = static_cast<std::uint8_t>(c.value & 0xFF);
    bad[c.at + 1] = static_cast<std::uint8_t>(c.value >> 8);
    // Without a fresh checksum every case would be refused for the checksum alone, and the check
    // of the field itself would go untested.
    if (c.checksumKept) {
      const std::uint16_t sum = WmfBytes::Checksum(bad);
      bad[20] = static_cast<std::uint8_t>(sum & 0xFF);
      bad[21] = static_cast<std::uint8_t>(sum >> 8);
    }
    EXPECT_FALSE(platform::ReadPlaceableWmf(bad.data(), bad.size())) << c.what;
  }
  // Only four bytes of the metafile's own header are left after the placeable one.
  EXPECT_FALSE(platform::ReadPlaceableWmf(good.data(), platform::kPlaceableHeaderSize + 4)) << "cut short";
  EXPECT_FALSE(platform::ReadPlaceableWmf(nullptr, 0));
}

TEST(WmfPlay, RecordsThatDoNotFitEndThePlayingAfterWhatCameBefore) {
  struct Case {
    const char* what;
    WmfBytes wmf;
  };
  // Every case starts with a sound LineTo, so the test can tell a player that stops at the bad
  // record from one that refuses the whole file. The point count of 1000 would need 2000 words
  // where the record has four, and index 2 is the first one past a table of two.
  const Case cases[] = {
      {"a record of no size", WmfBytes().Record(wmfrec::kLineTo, {5, 5}).Sized(0, wmfrec::kLineTo)},
      {"a record beyond the metafile", WmfBytes().Record(wmfrec::kLineTo, {5, 5}).Sized(0x7FFFFFFF, wmfrec::kLineTo)},
      {"more points than the record holds", WmfBytes().Record(wmfrec::kLineTo, {5, 5}).Record(wmfrec::kPolyline, {1000, 0, 0, 1, 1})},
      {"polygon counts beyond the record", WmfBytes().Record(wmfrec::kLineTo, {5, 5}).Record(wmfrec::kPolyPolygon, {3, 2, 2})},
      {"an object index beyond the table", WmfBytes(2).Record(wmfrec::kLineTo, {5, 5}).Record(wmfrec::kSelectObject, {2})},
      {"a full object table",
       WmfBytes(1).Record(wmfrec::kLineTo, {5, 5}).Record(wmfrec::kCreateFont, {0}).Record(wmfrec::kCreateFont, {0})},
      {"a parameter cut short", WmfBytes().Record(wmfrec::kLineTo, {5, 5}).Record(wmfrec::kLineTo, {7})},
  };
  for (const Case& c : cases) {
    RecordingDC dc;
    const Played played = Play(c.wmf.Bytes(), dc);
    EXPECT_FALSE(played.ok) << c.what;
    // The one call is the line before the bad record: what was drawn stays, and nothing follows.
    ASSERT_EQ(played.calls.size(), 1u) << c.what;
    EXPECT_EQ(played.calls[0].name, "LineTo") << c.what;
  }
  // A deleted slot is free again.
  RecordingDC dc;
  // The table has a single entry, so the second font fits only if the deletion has freed the first
  // one's slot.
  const WmfBytes reused =
      WmfBytes(1).Record(wmfrec::kCreateFont, {0}).Record(wmfrec::kDeleteObject, {0}).Record(wmfrec::kCreateFont, {0}).Record(wmfrec::kLineTo, {5, 5});
  EXPECT_TRUE(Play(reused.Bytes(), dc).ok);
}

}  // namespace
