// The view layout reader over records a damaged or hostile file may hold.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "docfixture.h"
#include "document/compounddoc.h"
#include "files/tagstream.h"
#include "view/halvview.h"

namespace {

constexpr std::uint16_t kTagSavedClient = 4702;
constexpr std::uint16_t kTagWindowRect = 4701;
constexpr std::uint16_t kTagZoom = 1055;
constexpr std::uint16_t kUnknownTag = 10500;  // in no tag range: cannot be skipped
constexpr std::int32_t kNearMax = std::numeric_limits<std::int32_t>::max() - 10;

struct LayoutFixture {
  LayoutFixture() {
    doc.ResetDocument();
    view.SetClientSize(400, 300);
    view.InitialiseViewParameters();
    container.Views().windows.push_back(ViewWindow{&view, {0, 0, 400, 300}, 0});
  }
  // Reads `bytes` as the layout stream; true when the layout read was whole.
  bool Load(const std::vector<std::uint8_t>& bytes) {
    MemoryTagSource in(bytes);
    bool ok = true;
    container.LoadViewLayout(in, &ok);
    return ok;
  }
  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
  CompoundDocument container{doc};
};

// A layout of one record holding `body`.
std::vector<std::uint8_t> OneRecord(void (*body)(TagSink&), bool withRecordEnd = true) {
  MemoryTagSink out;
  WriteTag(out, kLayoutStart);
  WriteTag(out, kLayoutRecord);
  body(out);
  if (withRecordEnd) WriteTag(out, kLayoutRecordEnd);
  WriteTag(out, kLayoutEnd);
  return out.bytes();
}

TEST(ViewLayoutDamage, WindowRectanglesNearTheIntegerLimitStayOrdered) {
  struct Case {
    const char* what;
    void (*body)(TagSink&);
  };
  const Case cases[] = {
      {"edges near the limit", [](TagSink& out) { WriteTagLong4(out, kTagWindowRect, kNearMax, kNearMax, kNearMax, kNearMax); }},
      {"negative edges", [](TagSink& out) {
         WriteTagLong4(out, kTagWindowRect, -kNearMax, -kNearMax, -kNearMax, -kNearMax);
       }},
      {"rescaled from a one-pixel client", [](TagSink& out) {
         WriteTagLong4(out, kTagSavedClient, 0, 0, 1, 1);
         WriteTagLong4(out, kTagWindowRect, 1 << 30, 1 << 30, 1 << 30, 1 << 30);
       }},
  };
  for (const Case& c : cases) {
    LayoutFixture f;
    EXPECT_TRUE(f.Load(OneRecord(c.body))) << c.what;
    const platform::IntRect& r = f.container.Views().windows[0].normal;
    EXPECT_LE(r.left, r.right) << c.what;
    EXPECT_LE(r.top, r.bottom) << c.what;
    // Width and height taken back (as the save does) are representable.
    EXPECT_GE(static_cast<std::int64_t>(r.right) - r.left, 0) << c.what;
    EXPECT_LE(static_cast<std::int64_t>(r.right) - r.left, std::numeric_limits<std::int32_t>::max()) << c.what;
  }
}

TEST(ViewLayoutDamage, OrdinaryRectangleIsKept) {
  LayoutFixture f;
  EXPECT_TRUE(f.Load(OneRecord([](TagSink& out) { WriteTagLong4(out, kTagWindowRect, 10, 20, 300, 200); })));
  EXPECT_EQ(f.container.Views().windows[0].normal, (platform::IntRect{10, 20, 310, 220}));
}

TEST(ViewLayoutDamage, RecordCutShortMakesTheLayoutIncomplete) {
  ASSERT_EQ(PayloadOfTag(kUnknownTag), TagPayload::kUndefined);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool whole;
  };
  const Case cases[] = {
      {"whole record", OneRecord([](TagSink& out) { WriteTagDouble(out, kTagZoom, 2.0); }), true},
      {"unknown item, no record end", OneRecord([](TagSink& out) {
         WriteTagDouble(out, kTagZoom, 2.0);
         std::uint8_t raw[2];
         raw[0] = kUnknownTag & 0xFF, raw[1] = kUnknownTag >> 8;
         out.Put(raw, sizeof raw);
       }, false), false},
      {"no record end before the layout end",
       OneRecord([](TagSink& out) { WriteTagDouble(out, kTagZoom, 2.0); }, false), false},
  };
  for (const Case& c : cases) {
    LayoutFixture f;
    EXPECT_EQ(f.Load(c.bytes), c.whole) << c.what;
    // What was read before the damage is kept.
    EXPECT_DOUBLE_EQ(f.view.currentView.viewZoom, 2.0) << c.what;
  }
}

}  // namespace
