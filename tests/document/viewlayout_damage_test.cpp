// The view layout reader over records a damaged or hostile file may hold.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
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
// 2147483637. Two of these added give 4294967274, which no 32-bit integer holds, so a left edge
// plus a width of this size must be limited by the reader.
constexpr std::int32_t kNearMax = std::numeric_limits<std::int32_t>::max() - 10;

// A container with one open window, 400 by 300, whose view is the fixture's own. The first layout
// record goes to that view; later records ask createWindow for more, and those views are collected
// in `made` in the order they were created.
struct LayoutFixture {
  LayoutFixture() {
    doc.ResetDocument();
    view.SetClientSize(400, 300);
    view.InitialiseViewParameters();
    container.Views().windows.push_back(ViewWindow{&view, {0, 0, 400, 300}, 0});
    // The container gets a bare pointer; `made` keeps the ownership, and moving a unique_ptr when
    // the vector grows does not move the view itself.
    container.Views().createWindow = [this]() -> CHALVView* {
      made.push_back(std::make_unique<CHALVView>(&doc));
      made.back()->SetClientSize(400, 300);
      made.back()->InitialiseViewParameters();
      return made.back().get();
    };
    // Nothing to free here, since the fixture owns the views.
    container.Views().destroyWindow = [](CHALVView*) {};
  }
  // Reads `bytes` as the layout stream; true when the layout read was whole.
  bool Load(const std::vector<std::uint8_t>& bytes) {
    MemoryTagSource in(bytes);
    // Starts as true, so a false result shows that the reader itself reported the damage.
    bool ok = true;
    container.LoadViewLayout(in, &ok);
    return ok;
  }
  // The order of these members matters: the views are built on the document and the container
  // points to the views, so the container is declared last and destroyed first.
  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
  std::vector<std::unique_ptr<CHALVView>> made;
  CompoundDocument container{doc};
};

// A layout of one record holding `body`.
std::vector<std::uint8_t> OneRecord(void (*body)(TagSink&), bool withRecordEnd = true) {
  MemoryTagSink out;
  WriteTag(out, kLayoutStart);
  WriteTag(out, kLayoutRecord);
  body(out);
  // Left out on request, which puts the layout end where the reader still expects items of the
  // record.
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
         // Scaling from a 1 by 1 client to 400 by 300 multiplies x values by 400: 1073741824
         // becomes 429496729600, far beyond 32 bits.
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
    // Subtracted in 64 bits, so that the check itself cannot overflow when the edges lie far
    // apart.
    EXPECT_LE(static_cast<std::int64_t>(r.right) - r.left, std::numeric_limits<std::int32_t>::max()) << c.what;
  }
}

TEST(ViewLayoutDamage, OrdinaryRectangleIsKept) {
  LayoutFixture f;
  EXPECT_TRUE(f.Load(OneRecord([](TagSink& out) { WriteTagLong4(out, kTagWindowRect, 10, 20, 300, 200); })));
  // The record holds left, top, width and height, the window its edges: 10 + 300 = 310 and 20 +
  // 200 = 220. No saved client is given, so nothing is scaled.
  EXPECT_EQ(f.container.Views().windows[0].normal, (platform::IntRect{10, 20, 310, 220}));
}

TEST(ViewLayoutDamage, RecordCutShortMakesTheLayoutIncomplete) {
  // The second case rests on this: without a known payload the reader can't tell how many bytes to
  // skip.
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
         // Low byte first: 10500 is 0x2904, written as 0x04, 0x29.
         raw[0] = kUnknownTag & 0xFF, raw[1] = kUnknownTag >> 8;
         out.Put(raw, sizeof raw);
       }, false), false},
      {"no record end before the layout end",
       OneRecord([](TagSink& out) { WriteTagDouble(out, kTagZoom, 2.0); }, false), false},
  };
  for (const Case& c : cases) {
    // A new fixture for each case, so that a zoom of 2.0 can't be left over from the one before.
    LayoutFixture f;
    EXPECT_EQ(f.Load(c.bytes), c.whole) << c.what;
    // What was read before the damage is kept.
    EXPECT_DOUBLE_EQ(f.view.currentView.viewZoom, 2.0) << c.what;
  }
}

// ---- A damaged or hostile stream: what is refused and what is kept ------------------------

constexpr std::uint16_t kTagAngleX = 1056;
constexpr std::uint16_t kTagTarget = 2205;
constexpr std::uint16_t kTagBackFront = 2003;
constexpr std::uint16_t kTagViewOrigin = 2004;
constexpr std::uint16_t kTagPan = 2005;
constexpr std::uint16_t kTagScrollTotal = 4501;
constexpr std::uint16_t kTagScrollLine = 4503;
constexpr std::uint16_t kTagName = 5006;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// What a view holds after a read, for comparing with what it held before.
struct ViewState {
  // Takes copies, so a snapshot made before Load keeps the old values. The origin is copied apart
  // because it lies in the view and not in its ViewParameters.
  explicit ViewState(LayoutFixture& f)
      : v(f.view.currentView), origin{f.view.viewOrigin[0], f.view.viewOrigin[1]},
        rect(f.container.Views().windows[0].normal), name(f.view.viewName) {}
  ViewParameters v;
  double origin[2];
  platform::IntRect rect;
  std::string name;
};

TEST(ViewLayoutDamage, RefusedItemsLeaveTheViewAsItWas) {
  struct Case {
    const char* what;
    void (*body)(TagSink&);
  };
  const Case cases[] = {
      {"window of no width", [](TagSink& out) { WriteTagLong4(out, kTagWindowRect, 10, 10, 0, 50); }},
      {"window of negative height", [](TagSink& out) { WriteTagLong4(out, kTagWindowRect, 10, 10, 50, -5); }},
      {"scroll total of nothing", [](TagSink& out) { WriteTagLong2(out, kTagScrollTotal, 0, 500); }},
      {"scroll line of nothing", [](TagSink& out) { WriteTagLong2(out, kTagScrollLine, 8, 0); }},
      {"zoom of nothing", [](TagSink& out) { WriteTagDouble(out, kTagZoom, 0.0); }},
      {"negative zoom", [](TagSink& out) { WriteTagDouble(out, kTagZoom, -2.0); }},
      {"zoom not a number", [](TagSink& out) { WriteTagDouble(out, kTagZoom, kNaN); }},
      {"infinite angle", [](TagSink& out) { WriteTagDouble(out, kTagAngleX, kInf); }},
      {"target not a number", [](TagSink& out) { WriteTagDouble3(out, kTagTarget, 1.0, kNaN, 2.0); }},
      {"infinite back value", [](TagSink& out) { WriteTagDouble2(out, kTagBackFront, -kInf, 1.0); }},
      {"origin not a number", [](TagSink& out) { WriteTagDouble2(out, kTagViewOrigin, kNaN, 0.0); }},
      {"infinite pan", [](TagSink& out) { WriteTagDouble2(out, kTagPan, 0.0, kInf); }},
      {"pan grown past the doubles by the client ratio", [](TagSink& out) {
         // The pan in the stream is finite, but the client ratio of 400 turns the largest double
         // into infinity. The value therefore has to be checked after scaling, not just as it was
         // read.
         WriteTagLong4(out, kTagSavedClient, 0, 0, 1, 1);
         WriteTagDouble2(out, kTagPan, std::numeric_limits<double>::max(), 0.0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LayoutFixture f;
    const ViewState before(f);
    // A refused item does not make the layout incomplete: the reader drops the value and goes on
    // to the record end.
    EXPECT_TRUE(f.Load(OneRecord(c.body)));
    const ViewState after(f);
    EXPECT_EQ(after.rect, before.rect);
    // These two are compared because the cases put their zero there: the first number of the
    // scroll total and the second of the scroll line.
    EXPECT_EQ(after.v.scrollState.totalSize[0], before.v.scrollState.totalSize[0]);
    EXPECT_EQ(after.v.scrollState.lineSize[1], before.v.scrollState.lineSize[1]);
    EXPECT_TRUE(std::isfinite(after.v.viewZoom));
    EXPECT_GT(after.v.viewZoom, 0.0);
    // For the angle, target, back and front, origin and pan the test asks for finite values, not
    // for the ones held before.
    for (double d : {after.v.viewXAngle, after.v.viewVRP[0], after.v.viewVRP[1], after.v.viewVRP[2], after.v.viewBack,
                     after.v.viewFront, after.v.panOffset[0], after.v.panOffset[1], after.origin[0], after.origin[1]})
      EXPECT_TRUE(std::isfinite(d));
  }
}

TEST(ViewLayoutDamage, AClientOfNoSizeGivesNoScaling) {
  LayoutFixture f;
  EXPECT_TRUE(f.Load(OneRecord([](TagSink& out) {
    // The width is 0 but the height is 600. A ratio taken for y alone would be 300 / 600 and halve
    // the top from 20 to 10, so the unchanged rectangle shows that neither direction is scaled.
    WriteTagLong4(out, kTagSavedClient, 0, 0, 0, 600);
    WriteTagLong4(out, kTagWindowRect, 10, 20, 300, 200);
    WriteTagDouble(out, kTagZoom, 3.0);
  })));
  EXPECT_EQ(f.container.Views().windows[0].normal, (platform::IntRect{10, 20, 310, 220}));
  EXPECT_DOUBLE_EQ(f.view.currentView.viewZoom, 3.0);
}

TEST(ViewLayoutDamage, ANameCutShortIsRefusedAndEndsTheRead) {
  LayoutFixture f;
  f.view.viewName = "before";
  MemoryTagSink out;
  WriteTag(out, kLayoutStart);
  WriteTag(out, kLayoutRecord);
  WriteTagDouble(out, kTagZoom, 2.0);
  // The tag with its low byte first, then a length of 10 of which just three characters follow.
  const std::uint8_t cut[] = {kTagName & 0xFF, kTagName >> 8, 10, 0, 'a', 'b', 'c'};
  out.Put(cut, sizeof cut);
  EXPECT_FALSE(f.Load(out.bytes()));
  EXPECT_EQ(f.view.viewName, "before");
  EXPECT_DOUBLE_EQ(f.view.currentView.viewZoom, 2.0) << "what came before stays";
}

TEST(ViewLayoutDamage, AtMostSixteenRecordsMakeWindows) {
  constexpr int kRecords = 40;
  MemoryTagSink out;
  WriteTag(out, kLayoutStart);
  for (int i = 0; i < kRecords; ++i) {
    WriteTag(out, kLayoutRecord);
    // Record i carries the zoom 1 + i, so a view's zoom tells which record it was read from.
    WriteTagDouble(out, kTagZoom, 1.0 + i);
    WriteTag(out, kLayoutRecordEnd);
  }
  WriteTag(out, kLayoutEnd);
  LayoutFixture f;
  // Records beyond the limit are passed over without making the layout incomplete.
  EXPECT_TRUE(f.Load(out.bytes()));
  EXPECT_EQ(f.container.Views().windows.size(), kMaxLayoutRecords);
  // One fewer than the windows, since the first record uses the window that was already open. The
  // last view made belongs to record 15 and has the zoom 16.
  EXPECT_EQ(f.made.size(), kMaxLayoutRecords - 1);
  EXPECT_DOUBLE_EQ(f.made.back()->currentView.viewZoom, static_cast<double>(kMaxLayoutRecords));
}

TEST(ViewLayoutDamage, AStreamCutInASecondRecordKeepsItsWindow) {
  MemoryTagSink out;
  WriteTag(out, kLayoutStart);
  WriteTag(out, kLayoutRecord);
  // An empty record is enough to take up the open window, so the next one has to make its own.
  WriteTag(out, kLayoutRecordEnd);
  WriteTag(out, kLayoutRecord);
  WriteTagDouble(out, kTagZoom, 5.0);
  WriteTagLong4(out, kTagWindowRect, 1, 2, 30, 40);
  std::vector<std::uint8_t> bytes = out.bytes();
  // The rectangle is the last item written, so the cut falls inside it while the zoom before it
  // stays whole.
  bytes.resize(bytes.size() - 5);  // into the rectangle
  LayoutFixture f;
  EXPECT_FALSE(f.Load(bytes));
  ASSERT_EQ(f.container.Views().windows.size(), 2u);
  EXPECT_DOUBLE_EQ(f.made.front()->currentView.viewZoom, 5.0);
}

}  // namespace
