/*
 * Checks the document's command stack, in which a base entry at index 0 lies under the entries of
 * commands that interrupt it. A test pushes, pops, starts or clears entries through a CHALVDoc and
 * reads the result back with getters that take an index or use the top entry. m_nEnteredPoints
 * follows the point count of the top entry through these steps. The later tests write points into
 * an entry by different routes, have the entry made again, and scan its whole point room for
 * leftovers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "docfixture.h"
#include "document/halvdoc.h"
#include "platform/memory/memory.h"
#include "platform/system/paths.h"

namespace {

using doctest::Pt;
using doctest::Same;
using Item = CHALVDoc::CommandItem;

class CommandStackDoc : public ::testing::Test {
 protected:
  // Fills each part from the entity number, so that an item stored in the wrong slot or copied
  // only in part shows up in a comparison. Entity 7 gives the point (7, 14, 3) and extra bytes of
  // 0x07.
  static Item MakeItem(std::int32_t entity) {
    Item item{};
    item.entity = entity;
    item.point = Pt(entity, 2 * entity, 3, 1.0, 9);
    std::memset(item.extra, entity & 0xFF, sizeof item.extra);
    return item;
  }
  // Takes the points of the top entry through a buffer of the greatest size, so nothing is cut
  // off, and then shrinks it to the returned count. It needs an entry on the stack, because a
  // negative count would turn into a huge size in the cast.
  std::vector<PointRecord> TopPoints() const {
    std::vector<PointRecord> out(CHALVDoc::kCommandMaxPoints);
    out.resize(static_cast<std::size_t>(doc.GetCommandPointsAt(doc.GetCommandStackTop(), out.data(),
                                                                CHALVDoc::kCommandMaxPoints)));
    return out;
  }

  doctest::AppWithSettings app;
  CHALVDoc doc;
};

TEST_F(CommandStackDoc, BaseEntryOnlyHasNoInterruptingCommand) {
  ASSERT_EQ(doc.GetCommandStackTop(), 0);
  ASSERT_EQ(doc.SetStartFlagsAt(0, CHALVDoc::kStartByAutomation | CHALVDoc::kStartByMacro), 1);
  // The flags just set belong to the base entry; these getters report how an interrupting command
  // was started, so they stay 0 here.
  EXPECT_EQ(doc.GetStartFlags4800(), 0);
  EXPECT_EQ(doc.GetStartFlag4000(), 0);
  EXPECT_EQ(doc.GetCommandStackValue(), 0);
  doc.SetCommandStackValue(7);
  doc.SetCommandItem(MakeItem(1), -1);
  Item items[4];
  EXPECT_EQ(doc.GetCommandItems(items, 4), 0);
  // Entered points go to the base entry.
  EXPECT_EQ(doc.AddCommandPoint(Pt(1, 2, 3)), 1);
  EXPECT_EQ(doc.GetCommandPointCountAt(0), 1);
  EXPECT_EQ(doc.m_nEnteredPoints, 1);
}

TEST_F(CommandStackDoc, PushMarksTheInterruptedEntryAndPopGivesItsPointsBack) {
  doc.m_nCommandDialogShown = 5;
  ASSERT_EQ(doc.SetCommandIdAt(0, 10001), 1);
  doc.AddCommandPoint(Pt(1, 1, 0));
  doc.AddCommandPoint(Pt(2, 1, 0));
  // Bit 0x0001 is there to show that the flag getters below mask it out, while GetStartFlagsAt(1)
  // still returns it later.
  ASSERT_EQ(doc.PushCommandEntry(10166, CHALVDoc::kStartByAutomation | 0x0001), 1);
  EXPECT_EQ(doc.GetCommandStackTop(), 1);
  EXPECT_EQ(doc.m_nEnteredPoints, 0);
  EXPECT_EQ(doc.GetCommandIdAt(1), 10166);
  EXPECT_EQ(doc.GetCommandPointCountAt(1), 0);
  EXPECT_EQ(doc.GetStartFlag4000(), CHALVDoc::kStartByAutomation);
  EXPECT_EQ(doc.GetStartFlag0800(), 0);
  EXPECT_EQ(doc.GetStartFlags4800(), CHALVDoc::kStartByAutomation);
  EXPECT_EQ(doc.GetCommandStackValue(), 5);
  std::string text = "x";
  EXPECT_EQ(doc.GetCommandText(text), 0);
  EXPECT_TRUE(text.empty());

  // A third entry needs more room than the reset made.
  ASSERT_EQ(doc.PushCommandEntry(10041, CHALVDoc::kStartByMacro), 1);
  EXPECT_EQ(doc.GetStartFlag0800(), CHALVDoc::kStartByMacro);
  doc.AddCommandPoint(Pt(9, 9, 9));
  EXPECT_EQ(doc.GetCommandIdAt(2), 10041);
  EXPECT_EQ(doc.GetCommandIdAt(1), 10166);
  // Being pushed over adds kStartInterrupted to the flags given at the start and removes none of
  // them.
  EXPECT_EQ(doc.GetStartFlagsAt(1), CHALVDoc::kStartByAutomation | CHALVDoc::kStartInterrupted | 0x0001);
  EXPECT_EQ(doc.GetStartFlagsAt(2), CHALVDoc::kStartByMacro);
  EXPECT_EQ(doc.GetCommandPointCountAt(1), 0);

  ASSERT_EQ(doc.PopCommandEntry(), 1);
  ASSERT_EQ(doc.PopCommandEntry(), 1);
  EXPECT_EQ(doc.GetCommandStackTop(), 0);
  EXPECT_EQ(doc.m_nEnteredPoints, 2);
  PointRecord last{};
  ASSERT_EQ(doc.GetLastCommandPoint(last), 1);
  EXPECT_EQ(last.x, 2.0);
  EXPECT_EQ(doc.GetCommandIdAt(0), 10001);
  // The mark stays after the interruption has ended; the base entry had been given no other flags.
  EXPECT_EQ(doc.GetStartFlagsAt(0), CHALVDoc::kStartInterrupted);
  // A popped entry's place starts empty when pushed again.
  ASSERT_EQ(doc.PushCommandEntry(10002, 0), 1);
  ASSERT_EQ(doc.PushCommandEntry(10003, 0), 1);
  EXPECT_EQ(doc.GetCommandPointCountAt(2), 0);
  // Place 2 held kStartByMacro and the point (9, 9, 9) before the pops. Index 3 lies above the top
  // and also reads as 0.
  EXPECT_EQ(doc.GetStartFlagsAt(2), 0);
  EXPECT_EQ(doc.GetStartFlagsAt(3), 0);
}

TEST_F(CommandStackDoc, RefusedGrowthLeavesTheStackAsItWas) {
  // Entry 1 still fits the room made by the reset, so the failure below hits the push of entry 2,
  // the first that has to grow the block.
  ASSERT_EQ(doc.PushCommandEntry(10100, 0), 1);
  doc.SetCommandText("keep");
  {
    platform::ScopedAllocFailure fail(0, 2);  // the grow and its retry
    EXPECT_EQ(doc.PushCommandEntry(10101, 0), 0);
  }
  EXPECT_EQ(doc.GetCommandStackTop(), 1);
  EXPECT_EQ(doc.GetCommandIdAt(1), 10100);
  std::string text;
  EXPECT_EQ(doc.GetCommandText(text), 1);
  EXPECT_EQ(text, "keep");
  EXPECT_EQ(doc.PushCommandEntry(10101, 0), 1);
}

TEST_F(CommandStackDoc, AccessorsOutsideTheStackDoNothing) {
  for (std::int32_t e : {-1, 1, 5}) {
    SCOPED_TRACE(e);
    EXPECT_EQ(doc.GetCommandIdAt(e), 0);
    EXPECT_EQ(doc.SetCommandIdAt(e, 1), 0);
    // An entry that does not exist gives -1, because 0 is the answer for an existing entry without
    // points.
    EXPECT_EQ(doc.GetCommandPointCountAt(e), -1);
    EXPECT_EQ(doc.SetStartFlagsAt(e, 1), 0);
  }
  // With no entry at all the top operations refuse.
  ASSERT_EQ(doc.PopCommandEntry(), 1);
  EXPECT_EQ(doc.GetCommandStackTop(), -1);
  EXPECT_EQ(doc.PopCommandEntry(), 0);
  EXPECT_EQ(doc.AddCommandPoint(Pt(1, 1, 1)), 0);
  // Filled with 7 beforehand to show that the refused call leaves the caller's record alone.
  PointRecord last = Pt(7, 7, 7);
  EXPECT_EQ(doc.GetLastCommandPoint(last), 0);
  EXPECT_EQ(last.x, 7.0);
  EXPECT_EQ(doc.GetCommandIdAt(0), 0);
  EXPECT_EQ(doc.m_nEnteredPoints, 0);
}

TEST_F(CommandStackDoc, CommandTextWithoutEntryIsTheDrawingFileName) {
  ASSERT_EQ(doc.PopCommandEntry(), 1);
  // With the top at -1 the text goes to path string 0, which the text getter then reads too.
  doc.SetCommandText("plan.hvd");
  EXPECT_EQ(doc.GetPathString(0), "plan.hvd");
  std::string text;
  EXPECT_EQ(doc.GetCommandText(text), 1);
  EXPECT_EQ(text, "plan.hvd");

  ASSERT_EQ(doc.PushCommandEntry(10200, 0), 1);
  doc.SetCommandText(std::string(400, 'a'));  // cut to the entry's 259 characters
  EXPECT_EQ(doc.GetCommandText(text), 1);
  EXPECT_EQ(text, std::string(259, 'a'));
  EXPECT_EQ(doc.GetPathString(0), "plan.hvd");

  // A leading * is replaced by the program folder and a slash.
  doc.SetCommandPath("*symbols/door.sym");
  doc.GetCommandText(text);
  EXPECT_EQ(text, platform::ProgramFolder() + "/symbols/door.sym");
}

TEST_F(CommandStackDoc, RepeatedPointIsStoredWithZeroWeight) {
  // The weight and the last value passed in are not kept: a new point gets weight 1, a repeat of
  // an earlier one weight 0, and the last value becomes 0. The third point differs from the second
  // only in z and so counts as new.
  doc.AddCommandPoint(Pt(1, 2, 3, 0.0, 4));
  doc.AddCommandPoint(Pt(1, 2, 3, 1.0, 4));
  doc.AddCommandPoint(Pt(1, 2, 4, 0.0, 4));
  const std::vector<PointRecord> pts = TopPoints();
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_TRUE(Same(pts[0], Pt(1, 2, 3, 1.0, 0)));
  EXPECT_TRUE(Same(pts[1], Pt(1, 2, 3, 0.0, 0)));
  EXPECT_TRUE(Same(pts[2], Pt(1, 2, 4, 1.0, 0)));
  EXPECT_EQ(doc.m_nEnteredPoints, 3);
}

TEST_F(CommandStackDoc, EnteredPointsIn2DDrawingFlattenExceptFromTheView) {
  doc.m_n2DDrawing = 1;
  doc.AddCommandPoint(Pt(1, 2, 0));
  // Compared with its given z 5, so it is new, and then stored with z 0.
  doc.AddCommandPoint(Pt(1, 2, 5));
  doc.AddCommandPointFromView(Pt(3, 3, 6), 1);
  const std::vector<PointRecord> pts = TopPoints();
  ASSERT_EQ(pts.size(), 3u);
  // This keeps weight 1 although it now equals the first point, since the comparison came before
  // the flattening.
  EXPECT_TRUE(Same(pts[1], Pt(1, 2, 0, 1.0, 0)));
  EXPECT_TRUE(Same(pts[2], Pt(3, 3, 6, 1.0, 0)));
}

TEST_F(CommandStackDoc, SetCommandPointsReplacesAllFieldsAndCountsAndCapsAt5000) {
  doc.AddCommandPoint(Pt(9, 9, 9));
  const PointRecord given[2] = {Pt(1, 2, 3, 0.5, 7), Pt(4, 5, 6, 2.0, 8)};
  doc.SetCommandPoints(given, 2);
  std::vector<PointRecord> pts = TopPoints();
  ASSERT_EQ(pts.size(), 2u);
  // Unlike entered points, these keep their own weight and last value, such as 0.5 and 7.
  EXPECT_TRUE(Same(pts[0], given[0]));
  EXPECT_TRUE(Same(pts[1], given[1]));
  EXPECT_EQ(doc.m_nEnteredPoints, 2);

  std::vector<PointRecord> many(CHALVDoc::kCommandMaxPoints, Pt(1, 1, 1));
  doc.SetCommandPoints(many.data(), CHALVDoc::kCommandMaxPoints);
  // A full entry refuses further points instead of writing past its room.
  EXPECT_EQ(doc.AddCommandPoint(Pt(2, 2, 2)), 0);
  EXPECT_EQ(doc.GetCommandPointCountAt(0), CHALVDoc::kCommandMaxPoints);
  EXPECT_EQ(doc.m_nEnteredPoints, CHALVDoc::kCommandMaxPoints);
}

TEST_F(CommandStackDoc, ItemsAreCountedBeyondFourButOnlyFourStored) {
  ASSERT_EQ(doc.PushCommandEntry(10300, 0), 1);
  for (int i = 1; i <= 5; ++i) doc.SetCommandItem(MakeItem(i), -1);
  Item items[5]{};
  // Asked for more than are stored, only the four stored come back.
  EXPECT_EQ(doc.GetCommandItems(items, 5), 4);
  for (int i = 0; i < 4; ++i) {
    const Item expected = MakeItem(i + 1);
    EXPECT_EQ(std::memcmp(&items[i], &expected, sizeof(Item)), 0) << i;
  }
  EXPECT_EQ(items[4].entity, 0);
  EXPECT_EQ(doc.GetCommandItems(items, 2), 2);

  ASSERT_EQ(doc.PushCommandEntry(10301, 0), 1);
  // Writing slot 2 of an empty entry raises the count to 3, one more than the highest slot index
  // written.
  doc.SetCommandItem(MakeItem(7), 2);
  doc.SetCommandItem(MakeItem(8), 4);  // no such slot
  doc.SetCommandItem(MakeItem(8), -2);
  EXPECT_EQ(doc.GetCommandItems(items, 4), 3);
  EXPECT_EQ(items[2].entity, 7);
  doc.SetCommandItem(MakeItem(6), 0);  // below the count: the count stays
  EXPECT_EQ(doc.GetCommandItems(items, 4), 3);
  EXPECT_EQ(items[0].entity, 6);
}

TEST_F(CommandStackDoc, HandlePointsSkipRepeatsAndMirrorInDrawingUnits) {
  doc.m_dDrawingUnit = 8.0;
  const PointRecord a = Pt(8, 16, 24), b = Pt(8, 16, 32), c = Pt(0, 0, 0), d = Pt(1, 1, 1);
  const PointRecord pts[5] = {a, a, b, c, d};
  // The first call offers only a, a and b. The second a is skipped, which leaves two handles.
  doc.SetHandlePoints(pts, 3);
  ASSERT_EQ(doc.Handles().count, 2);
  EXPECT_TRUE(Same(doc.Handles().points[1], b));
  // Each coordinate divided by the drawing unit of 8, for instance 16 / 8 = 2 and, for the z of b,
  // 32 / 8 = 4.
  const double expected[6] = {1, 2, 3, 1, 2, 4};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(doc.m_dHandle[static_cast<std::size_t>(i)], expected[i]) << i;
  EXPECT_EQ(doc.m_dHandle[6], 0.0);

  // A fourth distinct point finds no room.
  doc.SetHandlePoints(pts, 5);
  EXPECT_EQ(doc.Handles().count, 3);
  EXPECT_TRUE(Same(doc.Handles().points[2], c));

  doc.SetHandlePoints(pts, 0);
  EXPECT_EQ(doc.Handles().count, 0);
  // Setting no points empties the handles but does not touch the mirrored values, so the 8 / 8 of
  // the earlier call is still there.
  EXPECT_EQ(doc.m_dHandle[0], 1.0);
}

}  // namespace

// ---- Making an entry again clears every point ever written into it ---------------------

namespace {

constexpr std::uint16_t kFirstCommand = 10025;
constexpr std::uint16_t kSecondCommand = 10166;
// Has to stay below kCommandMaxPoints, or the scan in TopEntryZeroed would not reach the point.
constexpr std::int32_t kFarIndex = 4321;
constexpr std::int32_t kManyPoints = 3000;

// Whether every point of the top entry, counted or not, reads as zero.
bool TopEntryZeroed(const CHALVDoc& doc) {
  PointRecord zero;
  std::memset(&zero, 0, sizeof zero);
  for (std::int32_t i = 0; i < CHALVDoc::kCommandMaxPoints; ++i) {
    PointRecord p;
    // Filled with a nonzero pattern before each read, so a getter that writes nothing makes the
    // check fail instead of passing on old zeros.
    std::memset(&p, 0xA5, sizeof p);
    doc.GetCommandPoint(p, i);
    if (std::memcmp(&p, &zero, sizeof p) != 0) return false;
  }
  return doc.GetCommandPointCountAt(doc.GetCommandStackTop()) == 0;
}

// Each way the top entry's points are written, leaving points the count no
// longer covers.
struct PointWriter {
  const char* name;
  // A plain function pointer: the lambdas in the table can convert to it only while they capture
  // nothing.
  void (*write)(CHALVDoc& doc);
};

const PointWriter kWriters[] = {
    {"entered points", [](CHALVDoc& doc) {
       for (int i = 1; i <= 3; ++i) doc.AddCommandPoint(Pt(i, i, i));
     }},
    {"a point far past the count", [](CHALVDoc& doc) { doc.SetCommandPoint(Pt(7, 8, 9, 1.0, 1), kFarIndex); }},
    {"many points, then fewer", [](CHALVDoc& doc) {
       const std::vector<PointRecord> many(kManyPoints, Pt(1, 2, 3, 1.0, 2));
       doc.SetCommandPoints(many.data(), kManyPoints);
       // Leaves 2999 written points behind a count of 1.
       doc.SetCommandPoints(many.data(), 1);
     }},
};

}  // namespace

TEST_F(CommandStackDoc, EntryMadeAgainReadsZeroWhereverItsPointsWereWritten) {
  for (const PointWriter& writer : kWriters) {
    SCOPED_TRACE(writer.name);
    // An interrupting entry pushed again after its pop.
    ASSERT_EQ(doc.PushCommandEntry(kFirstCommand, 0), 1);
    writer.write(doc);
    doc.PopCommandEntry();
    ASSERT_EQ(doc.PushCommandEntry(kSecondCommand, 0), 1);
    EXPECT_TRUE(TopEntryZeroed(doc)) << "push";
    doc.ClearCommandStack();

    // The base entry reset, and cleared with the stack.
    writer.write(doc);
    doc.ResetBaseCommandEntry();
    EXPECT_TRUE(TopEntryZeroed(doc)) << "base reset";
    // Written afresh because the reset has just emptied the entry; without it the next check would
    // pass whatever the clear did.
    writer.write(doc);
    doc.ClearCommandStack();
    EXPECT_TRUE(TopEntryZeroed(doc)) << "clear";

    // A plain start over the entry of the previous one.
    doc.StartCommandEntry(kFirstCommand, 0);
    writer.write(doc);
    doc.StartCommandEntry(kSecondCommand, 0);
    EXPECT_TRUE(TopEntryZeroed(doc)) << "plain start";
    doc.ClearCommandStack();
  }
}

TEST_F(CommandStackDoc, EntryOneCollectedPointsAreClearedByTheNextStart) {
  doc.StartCommandEntry(kFirstCommand, 0);
  doc.AppendEntryOnePoint(Pt(4, 5, 6));
  doc.AppendEntryOnePoint(Pt(7, 8, 9));
  doc.StartCommandEntry(kSecondCommand, 0);
  EXPECT_TRUE(TopEntryZeroed(doc));
}

TEST_F(CommandStackDoc, EntriesStayZeroedAcrossAShrunkBlockAndANewDocumentBlock) {
  // Three entries deep, the top one written far; the clear shrinks the block
  // to two entries, and pushing grows it again.
  ASSERT_EQ(doc.PushCommandEntry(kFirstCommand, 0), 1);
  ASSERT_EQ(doc.PushCommandEntry(kFirstCommand, 0), 1);
  ASSERT_EQ(doc.GetCommandStackTop(), 2);
  doc.SetCommandPoint(Pt(1, 1, 1, 1.0, 1), kFarIndex);
  doc.ClearCommandStack();
  // The second of these pushes reaches index 2 again, the place where the far point was written
  // before the block shrank.
  ASSERT_EQ(doc.PushCommandEntry(kFirstCommand, 0), 1);
  ASSERT_EQ(doc.PushCommandEntry(kSecondCommand, 0), 1);
  EXPECT_TRUE(TopEntryZeroed(doc)) << "grown again";

  // A reset gives the document a new stack block.
  doc.SetCommandPoint(Pt(2, 2, 2, 1.0, 1), kFarIndex);
  doc.ResetDocument();
  ASSERT_EQ(doc.GetCommandStackTop(), 0);
  EXPECT_TRUE(TopEntryZeroed(doc)) << "after reset";
  doc.SetCommandPoint(Pt(3, 3, 3, 1.0, 1), kFarIndex);
  doc.ResetBaseCommandEntry();
  EXPECT_TRUE(TopEntryZeroed(doc)) << "reset entry of the new block";
}
