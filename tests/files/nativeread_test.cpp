// The native reader over hand-made streams, section by section, and round
// trips through the writer.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <cmath>
#include <cstring>
#include <fstream>

#include "files/nativeread.h"
#include "files/nativewrite.h"
#include "nativefixture.h"
#include "nativestreams.h"
#include "support/tempdir.h"

using namespace nativestreams;
using nativefixture::NativeEnv;

namespace {

// The running command decides how a stream is taken in. An open also takes over settings, layers
// and lights, while a merge leaves those of the document alone and places the entities on the
// given targets.
constexpr std::uint16_t kOpen = nativeread::kCmdFileOpen;
constexpr std::uint16_t kMerge = kCmdMerge;

// The record is zeroed first, so that a field which the document does not fill in reads as 0 and
// not as a leftover from the stack.
EntityRecord Record(const CHALVDoc& doc, std::int32_t i) {
  EntityRecord r{};
  doc.GetEntityRecord(i, r);
  return r;
}

PointRecord PointOf(const CHALVDoc& doc, std::int32_t entity, int n) {
  PointRecord p{};
  doc.GetEntityPoint(entity, n, p);
  return p;
}

// The do/while wrapper makes the three checks one statement, so the macro can stand under an if or
// for without braces. The argument p is evaluated three times, so pass nothing with side effects;
// the PointOf calls used here merely look the point up again.
#define EXPECT_XYZ(p, ex, ey, ez)    \
  do {                               \
    EXPECT_NEAR((p).x, (ex), 1e-9);  \
    EXPECT_NEAR((p).y, (ey), 1e-9);  \
    EXPECT_NEAR((p).z, (ez), 1e-9);  \
  } while (0)

}  // namespace

// ---- The drawing loop ---------------------------------------------------------------------

TEST(NativeRead, TitleAndEndLeaveAnEmptyUnmodifiedDocument) {
  NativeEnv env;
  // The flag is set beforehand so that the last check proves something: a complete open has to
  // clear it, not just leave it as it was.
  env.doc.SetModifiedFlag(true);
  const auto bytes = Stream().Title().End().bytes();
  EXPECT_EQ(ReadInto(env.doc, bytes, kOpen), NativeReadStatus::kComplete);
  EXPECT_EQ(env.doc.GetEntityCount(), 0);
  EXPECT_EQ(env.doc.m_wRunningCommand, kOpen) << "the running command is restored";
  EXPECT_FALSE(env.doc.IsModified());
}

TEST(NativeRead, AnOpenWithoutAViewReadsTheWholeDrawing) {
  NativeEnv env;
  RecordingHost host;  // no view
  ASSERT_FALSE(host.HasView());
  const auto bytes = Stream().Title().Entity(kEntVector, {P(0, 0), P(5, 5)}).Entity(kEntVector, {P(1, 1), P(2, 2)}).End().bytes();
  EXPECT_EQ(ReadInto(env.doc, bytes, kOpen, &host), NativeReadStatus::kComplete);
  EXPECT_EQ(env.doc.GetEntityCount(), 2);
  EXPECT_FALSE(env.doc.IsModified());
  EXPECT_TRUE(host.problems.empty());
}

// The first entity carries a value other than the default for each attribute under test, and the
// second one brings few of them. Together they show both that stored values arrive and which
// values step in: layer 0 turns into the document's current layer 7, and smooth becomes 1.
TEST(NativeRead, EntitiesKeepTheirAttributesAndLayerZeroGoesOnTheCurrentLayer) {
  NativeEnv env;
  env.doc.m_nLayer = 7;
  Stream s;
  s.Title().Extents(0, 0, 0, 10, 10, 0);
  s.Tag(100).Tag(102).Word(6023, 1).Word(6022, 2).Long(7000, 0x020000FF).Word(6000, -1).Double(1003, 2.5)
      .Double(1004, 1.5).Byte(4013, 0).Byte(4032, 1).Word(6003, 3).Tag(103)
      .Tag(104).Points(3600, {P(1, 2, 3), P(4, 5, 6)}).Tag(105).Tag(101);
  s.Entity(1, {P(0, 0), P(1, 1)}, 0);
  s.End();
  ASSERT_EQ(ReadInto(env.doc, s.bytes(), kOpen), NativeReadStatus::kComplete);
  ASSERT_EQ(env.doc.GetEntityCount(), 2);
  const EntityRecord a = Record(env.doc, 0);
  EXPECT_EQ(a.color, 0x020000FF);
  EXPECT_EQ(a.lineType, -1);
  EXPECT_FLOAT_EQ(a.lineScale, 2.5f);
  EXPECT_FLOAT_EQ(a.lineThickness, 1.5f);
  EXPECT_EQ(a.smooth, 0);
  EXPECT_EQ(a.filled, 1);
  EXPECT_EQ(a.layer, 3);
  EXPECT_EQ(a.mark, 0);
  EXPECT_XYZ(PointOf(env.doc, 0, 1), 4, 5, 6);
  EXPECT_EQ(Record(env.doc, 1).layer, 7) << "layer 0 becomes the current layer";
  EXPECT_EQ(Record(env.doc, 1).smooth, 1) << "smooth defaults to 1";
  // Serial numbers follow the reading order without a gap. The + 0 promotes the left side just as
  // + 1 promotes the right side, so both operands compare in the same type.
  EXPECT_EQ(Record(env.doc, 1).serial + 0, Record(env.doc, 0).serial + 1);
}

// The counterpart to an open, which leaves the mark at 0: after this command the entities that
// were read stay selected.
TEST(NativeRead, InsertLeavesEveryReadEntitySelected) {
  NativeEnv env;
  const auto bytes = Stream().Title().Entity(1, {P(0, 0), P(1, 1)}).Entity(1, {P(2, 2), P(3, 3)}).End().bytes();
  ASSERT_EQ(ReadInto(env.doc, bytes, kCmdInsertWithHandles), NativeReadStatus::kComplete);
  ASSERT_EQ(env.doc.GetEntityCount(), 2);
  EXPECT_EQ(Record(env.doc, 0).mark & kMarkSelected, kMarkSelected);
  EXPECT_EQ(Record(env.doc, 1).mark & kMarkSelected, kMarkSelected);
}

TEST(NativeRead, AnUnfinishedGridIsDroppedAndTheFollowingLineKept) {
  NativeEnv env;
  nativefixture::AddLine(env.doc, 0, 0, 5, 5);
  const std::int32_t pointsBefore = env.doc.GetPointCount();
  Stream s;
  // The header announces three rows but only two arrive before the line. When the line turns up,
  // the reader has to take back the header and both rows, without touching the line that the
  // document had before the merge or the one that interrupts the grid.
  s.Title().GridHeader(3).Entity(33, {P(0, 0), P(1, 0)}).Entity(33, {P(0, 1), P(1, 1)});
  s.Entity(1, {P(7, 7), P(8, 8)}).End();
  // The rows the file announced are missing: the read says so.
  ASSERT_EQ(ReadInto(env.doc, s.bytes(), kMerge), NativeReadStatus::kIncomplete);
  ASSERT_EQ(env.doc.GetEntityCount(), 2) << "the old line and the new line";
  EXPECT_EQ(Record(env.doc, 1).entityType, kEntVector);
  EXPECT_XYZ(PointOf(env.doc, 1, 0), 7, 7, 0);
  EXPECT_EQ(env.doc.GetPointCount(), pointsBefore + 4) << "the rows' points went with them";
}

TEST(NativeRead, AGridWhoseRowsNeverComeMakesTheReadIncomplete) {
  constexpr std::int16_t kAnnouncedRows = 32767;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::int32_t entities;
  };
  // In the first case nothing is left once the header without rows is dropped. In the second, the
  // first grid lacks one of its two rows and goes, while the second grid is whole and stays: one
  // header and one row make 2 entities. The status is incomplete all the same, since something the
  // file announced was lost.
  const Case cases[] = {
      {"end tag after the header", Stream().Title().GridHeader(kAnnouncedRows).End().bytes(), 0},
      {"a second header", Stream().Title().GridHeader(2).Entity(33, {P(0, 0), P(1, 0)}).GridHeader(1)
                              .Entity(33, {P(0, 1), P(1, 1)}).End().bytes(), 2},
  };
  for (const Case& c : cases) {
    NativeEnv env;
    EXPECT_EQ(ReadInto(env.doc, c.bytes, kOpen), NativeReadStatus::kIncomplete) << c.what;
    EXPECT_EQ(env.doc.GetEntityCount(), c.entities) << c.what;
    EXPECT_TRUE(env.doc.IsModified()) << c.what;
  }
}

TEST(NativeRead, NonFiniteCoordinatesMakeTheReadIncomplete) {
  // A hatch with one NaN point used to open as complete and reach the
  // drawer; an infinite line end likewise.
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    unsigned type;
    std::vector<PointRecord> points;
  };
  // The bad value sits in x twice and in z once, and it is NaN as well as infinity, so a check of
  // only one axis or one kind of value would not be enough.
  const Case cases[] = {
      {"hatch with a NaN point", kEntHatch, {P(0, 0), P(10, 0), P(kNaN, 10), P(0, 0)}},
      {"line to infinity", kEntVector, {P(0, 0), P(kInf, 1)}},
      {"line with a NaN height", kEntVector, {P(0, 0, kNaN), P(1, 1)}},
  };
  for (const Case& c : cases) {
    NativeEnv env;
    const auto bytes = Stream().Title().Entity(kEntVector, {P(0, 0), P(1, 1)}).Entity(c.type, c.points).End().bytes();
    EXPECT_EQ(ReadInto(env.doc, bytes, kOpen), NativeReadStatus::kIncomplete) << c.what;
    EXPECT_EQ(env.doc.GetEntityCount(), 1) << c.what << ": what came before is kept";
    // Looks at the stored points themselves, because a correct entity count alone would not show
    // that a bad coordinate had slipped into the line that was kept.
    for (int n = 0; n < env.doc.GetEntityPointCount(0); ++n) {
      const PointRecord p = PointOf(env.doc, 0, n);
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << c.what;
    }
  }
}

// The sound counterpart of the unfinished grids above: two rows announced and two delivered, so
// the header and its rows stay and make 3 entities.
TEST(NativeRead, ACompleteGridIsKept) {
  NativeEnv env;
  const auto bytes = Stream().Title().GridHeader(2).Entity(33, {P(0, 0), P(1, 0)}).Entity(33, {P(0, 1), P(1, 1)})
                         .End().bytes();
  ASSERT_EQ(ReadInto(env.doc, bytes, kOpen), NativeReadStatus::kComplete);
  EXPECT_EQ(env.doc.GetEntityCount(), 3);
}

TEST(NativeRead, MergeOntoOnePointTranslatesAndScalesByTheUnitRatio) {
  struct Case {
    double streamUnit;
    double docUnit;
    double expectScale;
  };
  // The scale is the document's unit divided by the stream's, so 8 / 4 gives 2 in the second case.
  // The lower corner (10, 20) lands on the target (100, 100), and (15, 25), which lies 5 away on
  // each axis, lands on 110. Line scale and thickness are lengths too and grow along, from 2 to 4
  // and from 1 to 2.
  for (const Case c : {Case{8.0, 8.0, 1.0}, Case{4.0, 8.0, 2.0}}) {
    NativeEnv env;
    env.doc.m_dDrawingUnit = c.docUnit;
    Stream s;
    s.Title().Extents(10, 20, 0, 30, 40, 0).Unit(c.streamUnit);
    s.Tag(100).Tag(102).Word(6023, 1).Word(6022, 2).Long(7000, 0).Double(1003, 2.0).Double(1004, 1.0)
        .Word(6003, 1).Tag(103).Tag(104).Points(3600, {P(10, 20), P(15, 25)}).Tag(105).Tag(101);
    s.End();
    ASSERT_EQ(ReadInto(env.doc, s.bytes(), kMerge, nullptr, {P(100, 100)}), NativeReadStatus::kComplete);
    ASSERT_EQ(env.doc.GetEntityCount(), 1);
    EXPECT_XYZ(PointOf(env.doc, 0, 0), 100, 100, 0);  // lower corner on the target
    EXPECT_XYZ(PointOf(env.doc, 0, 1), 100 + 5 * c.expectScale, 100 + 5 * c.expectScale, 0);
    EXPECT_FLOAT_EQ(Record(env.doc, 0).lineScale, static_cast<float>(2.0 * c.expectScale));
    EXPECT_FLOAT_EQ(Record(env.doc, 0).lineThickness, static_cast<float>(1.0 * c.expectScale));
  }
}

// Extents so far apart that their distance overflows give no placement
// scale: the drawing unit stays a number, and a point the placement cannot
// hold makes the read damaged instead of storing infinity.
TEST(NativeRead, ExtentsBeyondTheRangeOfADistanceKeepTheUnitAndRefuseOverflowingPoints) {
  // The square is about 3.6e501, while a double ends near 1.8e308, so the distance between the
  // corners comes out as infinity although both corners are finite. A scale computed from it would
  // ruin the drawing unit.
  constexpr double kFarApart = 6e250;  // squared, beyond the range of a double
  constexpr double kNearTheLimit = 1.7e308;
  {
    NativeEnv env;
    const auto bytes = Stream().Title().Extents(-kFarApart, 0, 0, 100, 20, 0).Unit(8.0).End().bytes();
    ASSERT_EQ(ReadInto(env.doc, bytes, kOpen), NativeReadStatus::kComplete);
    EXPECT_DOUBLE_EQ(env.doc.m_dDrawingUnit, 8.0);
  }
  {
    NativeEnv env;
    // Here the plain difference of the corners, 3.4e308, already overflows, and the first point of
    // the line lies at the far edge of the range.
    const auto bytes = Stream().Title().Extents(-kNearTheLimit, 0, 0, kNearTheLimit, 20, 0)
                           .Entity(1, {P(kNearTheLimit, 0), P(10, 0)}).End().bytes();
    EXPECT_EQ(ReadInto(env.doc, bytes, kOpen), NativeReadStatus::kIncomplete);
    // The number of entities that remain is left open. What matters is that no stored x is
    // infinite or NaN, and the line in the stream has just the two points visited here.
    for (std::int32_t i = 0; i < env.doc.GetEntityCount(); ++i)
      for (int n = 0; n < 2; ++n) EXPECT_TRUE(std::isfinite(PointOf(env.doc, i, n).x));
  }
}

TEST(NativeRead, TwoTargetsCloserThanATenthActAsOne) {
  // Each call reads the same stream into a new environment, so entity 0 is the line just read and
  // the two results differ only through their targets.
  const auto read = [](std::vector<PointRecord> targets) {
    NativeEnv env;
    const auto bytes = Stream().Title().Extents(0, 0, 0, 10, 10, 0).Entity(1, {P(0, 0), P(10, 0)}).End().bytes();
    EXPECT_EQ(ReadInto(env.doc, bytes, kMerge, nullptr, targets), NativeReadStatus::kComplete);
    return PointOf(env.doc, 0, 1);
  };
  const PointRecord one = read({P(50, 50)});
  // The targets lie about 0.07 apart, which is under a tenth. Taken as a real pair, they would
  // turn the line by 45 degrees and shrink it to almost nothing; taken as one, they only move it,
  // and (10, 0) goes to (60, 50).
  const PointRecord two = read({P(50, 50), P(50.05, 50.05)});
  EXPECT_XYZ(two, one.x, one.y, one.z);
  EXPECT_XYZ(one, 60, 50, 0);
}

TEST(NativeRead, MergeOntoTwoTargetsRotatesAndScalesByTheirSpan) {
  NativeEnv env;
  const auto bytes = Stream().Title().Extents(0, 0, 0, 10, 10, 0).Entity(1, {P(0, 0), P(10, 0)}).End().bytes();
  // Without stored handles the lower edge of the extents, 10 long, serves as the base. The targets
  // are 20 apart and straight above each other, so the drawing is scaled by 2 and turned by 90
  // degrees: (10, 0) becomes (0, 20) and, moved to the first target, (5, 25).
  ASSERT_EQ(ReadInto(env.doc, bytes, kMerge, nullptr, {P(5, 5), P(5, 25)}), NativeReadStatus::kComplete);
  EXPECT_XYZ(PointOf(env.doc, 0, 0), 5, 5, 0);
  EXPECT_XYZ(PointOf(env.doc, 0, 1), 5, 25, 0);
}

TEST(NativeRead, HandlesPlaceTheDrawingAndOpenKeepsThem) {
  NativeEnv env;
  RecordingHost host;
  // The second handle repeats the first on purpose. The merge has to put (2, 2) on the target,
  // which takes (4, 2) to (2, 0), and the open has to pass on only the two distinct handles, so
  // that (4, 2) moves up to index 1.
  const auto bytes = Stream().Title().Extents(0, 0, 0, 10, 10, 0)
                         .Tag(110).Points(3400, {P(2, 2), P(2, 2), P(4, 2)}).Tag(111)
                         .Entity(1, {P(2, 2), P(4, 2)}).End().bytes();
  ASSERT_EQ(ReadInto(env.doc, bytes, kMerge, &host, {P(0, 0)}), NativeReadStatus::kComplete);
  EXPECT_XYZ(PointOf(env.doc, 0, 0), 0, 0, 0);  // the first handle on the target
  EXPECT_XYZ(PointOf(env.doc, 0, 1), 2, 0, 0);

  NativeEnv opened;
  RecordingHost openHost;
  ASSERT_EQ(ReadInto(opened.doc, bytes, kOpen, &openHost), NativeReadStatus::kComplete);
  ASSERT_EQ(openHost.handles.size(), 2u) << "a repeated handle is removed";
  EXPECT_XYZ(openHost.handles[1], 4, 2, 0);
}

TEST(NativeRead, GroupsOfAMergeGetFreshIdsOnePerStoredGroup) {
  NativeEnv env;
  nativefixture::AddLine(env.doc, 0, 0, 1, 1);
  env.doc.SetEntityGroup(0, 1);
  // Marks id 1 as taken in the document, as it would be for a group made there. The stream uses
  // the id 1 as well, and without a new number its lines would join the group of the existing
  // line.
  env.doc.UseGroupId(1);
  Stream s;
  s.Title();
  for (int i = 0; i < 3; ++i) {
    // The first two lines share the stored group 1 and the third has group 2, so the test sees
    // both that members stay together and that different groups stay apart.
    s.Tag(100).Tag(102).Word(6023, 1).Word(6022, 2).Long(7000, 0).Word(6001, i < 2 ? 1 : 2).Word(6003, 1)
        .Tag(103).Tag(104).Points(3600, {P(0, 0), P(1, i)}).Tag(105).Tag(101);
  }
  s.End();
  ASSERT_EQ(ReadInto(env.doc, s.bytes(), kMerge), NativeReadStatus::kComplete);
  ASSERT_EQ(env.doc.GetEntityCount(), 4);
  const std::int16_t g1 = env.doc.GetEntityGroup(1), g2 = env.doc.GetEntityGroup(2), g3 = env.doc.GetEntityGroup(3);
  EXPECT_EQ(g1, g2) << "one stored group stays one group";
  EXPECT_NE(g1, g3);
  EXPECT_NE(g1, 1) << "the document's own group keeps its id to itself";
  EXPECT_NE(g3, 1);
}

TEST(NativeRead, CancelEndsTheReadKeepingWhatWasReadAndTheModifiedMark) {
  NativeEnv env;
  RecordingHost host;
  host.strip = true;
  // The host cancels after one entity, so the second and third line of the stream must not arrive.
  // A cancel is a result of its own and not damage, which is why no problem may be reported.
  host.cancelAfter = 1;
  const auto bytes = Stream().Title().Entity(1, {P(0, 0), P(1, 1)}).Entity(1, {P(0, 0), P(2, 2)})
                         .Entity(1, {P(0, 0), P(3, 3)}).End().bytes();
  EXPECT_EQ(ReadInto(env.doc, bytes, kOpen, &host), NativeReadStatus::kCancelled);
  EXPECT_EQ(env.doc.GetEntityCount(), 1);
  EXPECT_TRUE(env.doc.IsModified()) << "a partial drawing must not pass for the file";
  EXPECT_TRUE(host.problems.empty()) << "the user asked for it";
}

TEST(NativeRead, SymbolAndPictureInsertsAcquireTheirFiles) {
  NativeEnv env;
  RecordingHost host;
  Stream s;
  s.Title().Entity(kEntSymbol, {P(0, 0), P(1, 0), P(1, 1), P(0, 1)}, 1, "DOOR.HVS");
  s.Tag(100).Tag(102).Word(6023, kEntBitmap).Word(6022, 4).Long(7000, 0).Word(6000, 2).Word(6003, 1)
      .Text(5001, "PHOTO.BMP").Tag(103).Tag(104).Points(3600, {P(0, 0), P(1, 0), P(1, 1), P(0, 1)}).Tag(105)
      .Tag(101);
  s.End();
  CRetrieveBinary* result = nullptr;
  // The reader is driven directly here, because AllSymbolsFound has to be asked of the reader
  // object itself after the read. The running command, which selects the mode, must therefore be
  // set by hand first.
  env.doc.m_wRunningCommand = kOpen;
  CRetrieveBinary reader(env.doc, &host);
  result = &reader;
  MemoryTagSource in(s.bytes());
  ASSERT_EQ(result->ReadDrawing(in, nullptr, 0), NativeReadStatus::kComplete);
  EXPECT_EQ(host.acquired, (std::vector<std::string>{"DOOR.HVS/5", "PHOTO.BMP/9"}));
  // The drawing reads as complete even though a symbol is absent: a definition that cannot be
  // found is told apart from damage and shows only in this answer.
  EXPECT_FALSE(result->AllSymbolsFound()) << "DOOR.HVS is not cached";
}

// ---- Sections -------------------------------------------------------------------------------

TEST(NativeReadSections, MaterialsAreMatchedByNameOrAddedAndEntitiesRemapped) {
  NativeEnv env;
  // Exactly 12 materials make the indices predictable. Stream material 0 bears the name of
  // document material 5 and maps there. Stream material 1 has no name, so it is appended at index
  // 12 and named after its one-based position, MAT13.
  nativefixture::KeepMaterials(env.doc, 12);
  char existing[18] = {};
  env.doc.GetMaterialName(5, existing);
  Stream s;
  s.Title().Tag(136);
  s.Tag(120).Byte(4024, 1).Text(5007, existing).Tag(121);           // stream 0: an existing name
  s.Tag(120).Byte(4024, 99).Byte(4025, 98).Text(5007, "").Tag(121);  // stream 1: unnamed, new
  s.Tag(137);
  s.Tag(100).Tag(102).Word(6023, 1).Word(6022, 2).Long(7000, 0).Word(6029, 0).Word(6003, 1).Tag(103)
      .Tag(104).Points(3600, {P(0, 0), P(1, 1)}).Tag(105).Tag(101);
  s.Tag(100).Tag(102).Word(6023, 1).Word(6022, 2).Long(7000, 0).Word(6029, 1).Word(6003, 1).Tag(103)
      .Tag(104).Points(3600, {P(0, 0), P(1, 1)}).Tag(105).Tag(101);
  // The stream defines only materials 0 and 1, so index 9 has nothing to map to and falls back to
  // 0.
  s.Tag(100).Tag(102).Word(6023, 1).Word(6022, 2).Long(7000, 0).Word(6029, 9).Word(6003, 1).Tag(103)
      .Tag(104).Points(3600, {P(0, 0), P(1, 1)}).Tag(105).Tag(101);
  s.End();
  ASSERT_EQ(ReadInto(env.doc, s.bytes(), kMerge), NativeReadStatus::kComplete);
  ASSERT_EQ(env.doc.Materials().GetCount(), 13);
  char added[18] = {};
  env.doc.GetMaterialName(12, added);
  EXPECT_STREQ(added, "MAT13");
  EXPECT_EQ(env.doc.GetEntityMaterial(0), 5);
  EXPECT_EQ(env.doc.GetEntityMaterial(1), 12);
  EXPECT_EQ(env.doc.GetEntityMaterial(2), 0) << "an index beyond the stream's materials";
}

TEST(NativeReadSections, LightsComeBackInTableOrder) {
  NativeEnv env;
  const auto bytes = Stream().Title().Tag(134)
                         .Tag(132).Double(1080, 0.5).Double(1081, 0.25).Double(1082, 0.75).Tag(133)
                         .Tag(132).Double(1080, 1.0).Double(1082, -1.0).Tag(133)
                         .Tag(135).End().bytes();
  ASSERT_EQ(ReadInto(env.doc, bytes, kOpen), NativeReadStatus::kComplete);
  LightRecord l{};
  env.doc.GetLight(0, l);
  EXPECT_EQ(l.on, 1);
  EXPECT_FLOAT_EQ(l.horizontalAngle, 0.5f);
  EXPECT_FLOAT_EQ(l.intensity, 0.75f);
  env.doc.GetLight(1, l);
  EXPECT_EQ(l.on, 1);
  EXPECT_FLOAT_EQ(l.horizontalAngle, 1.0f);
  EXPECT_FLOAT_EQ(l.intensity, 1.0f) << "a non-positive intensity is not taken";
  // The stream says nothing of the remaining lights, so they must be off; the loop covers the rest
  // of the table.
  for (int i = 2; i < kDocLightCount; ++i) {
    env.doc.GetLight(i, l);
    EXPECT_EQ(l.on, 0) << i;
  }
}

TEST(NativeReadSections, SettingsGoToTheDocumentAndTheApplication) {
  NativeEnv env;
  RecordingHost host;
  const auto bytes = Stream().Title().Tag(106)
                         .Point(2209, 200000, 5, 0).Double(1084, 0.0).Double(1001, 12.0).Double(1016, 3.0)
                         .Word(6018, 1).Word(6019, 2).Long(7011, 33).Byte(4018, 0).Long(7007, 0x02112233)
                         .Word(6043, 0x104).Doubles(3000, {1, 2, 3}).Word(6030, 9).Double(1000, 4.0)
                         .Tag(107).End().bytes();
  ASSERT_EQ(ReadInto(env.doc, bytes, kOpen, &host), NativeReadStatus::kComplete);
  CHALVDoc& d = env.doc;
  EXPECT_XYZ(d.m_displayGridCenter, 0, 5, 0);
  EXPECT_TRUE(host.fitToPaper);
  EXPECT_EQ(host.printScale, 0.0);
  EXPECT_EQ(env.app.app.m_nPrintFitToPaper, 1);
  EXPECT_EQ(env.app.app.m_dCursorStepLarge, 12.0);
  EXPECT_EQ(d.m_dSnapGridSpacing, 3.0);
  EXPECT_TRUE(d.m_bShowGrid);
  EXPECT_EQ(d.m_nGridType, 2);
  EXPECT_EQ(d.m_nDisplayGridExtent, 33);
  EXPECT_FALSE(d.m_kindDefaults[kDefaultsDim].useCurrentColor);
  EXPECT_EQ(d.m_kindDefaults[kDefaultsDim].color, 0x02112233);
  // One stored colour goes to two tables, the defaults and the automatic defaults for dimensions,
  // and both must agree after the open.
  EXPECT_EQ(d.m_autoKindDefaults[kDefaultsDim].color, 0x02112233);
  // Only the low byte of the stored word is the layer: 0x104 & 0xFF is 4.
  EXPECT_EQ(d.m_kindDefaults[kDefaultsDim].layer, 4);
  EXPECT_EQ(d.m_dDrawingUnit, 4.0);
}

TEST(NativeReadSections, SettingsLayersAndLightsAreSkippedOutsideOpenMode) {
  NativeEnv env;
  env.doc.SetLayerName(3, "Mine");
  const int status = env.doc.GetLayerStatus(3);
  const std::int16_t current = env.doc.m_nLayer;
  const auto bytes = Stream().Title().Tag(106).Double(1016, 99.0).Tag(107)
                         .Tag(112).Word(6025, 3).Word(6024, 3).Text(5003, "Theirs").Word(6026, 0).Tag(113)
                         .End().bytes();
  // Layer and snap values are noted before the read, so the checks compare with what the document
  // had and do not depend on its defaults. The stream's own values differ from them, so one that
  // leaked through would show.
  const double snap = env.doc.m_dSnapGridSpacing;
  ASSERT_EQ(ReadInto(env.doc, bytes, kMerge), NativeReadStatus::kComplete);
  EXPECT_EQ(env.doc.GetLayerName(3), "Mine");
  EXPECT_EQ(env.doc.GetLayerStatus(3), status);
  EXPECT_EQ(env.doc.m_nLayer, current);
  EXPECT_EQ(env.doc.m_dSnapGridSpacing, snap);
}

TEST(NativeReadSections, LayersInOpenMode) {
  NativeEnv env;
  env.doc.SetLayerName(9, "Old");
  const std::string longName(30, 'N');
  // The name of 30 characters is cut to 20, and of the status 0xFF only the visible and editable
  // bits are kept. The numbers 300 and 256 are not valid layers, so what follows 300 must not
  // overwrite layer 4, and 256 must not become the current layer.
  const auto bytes = Stream().Title().Tag(112).Word(6025, 4).Word(6024, 4).Text(5003, longName)
                         .Word(6026, 0xFF).Word(6024, 300).Text(5003, "Ignored").Word(6025, 256).Tag(113)
                         .End().bytes();
  ASSERT_EQ(ReadInto(env.doc, bytes, kOpen), NativeReadStatus::kComplete);
  EXPECT_EQ(env.doc.GetLayerName(9), "") << "open mode clears every name first";
  EXPECT_EQ(env.doc.GetLayerName(4), std::string(20, 'N'));
  EXPECT_EQ(env.doc.GetLayerStatus(4), kLayerVisible | kLayerEditable);
  EXPECT_EQ(env.doc.m_nLayer, 4);
}

TEST(NativeReadSections, WorkingPlaneNeedsItsPointAndExactlyFourValues) {
  for (const bool four : {false, true}) {
    NativeEnv env;
    RecordingHost host;
    // With three values the plane stays unset, yet the read is still complete: an unusable plane
    // is passed over and not treated as damage. With four values, 0.6 and 0.8 form a unit
    // direction (0.36 + 0.64 = 1), and the second of them is the sine.
    std::vector<double> values = four ? std::vector<double>{0.6, 0.8, 1.0, 0.0} : std::vector<double>{1, 0, 1};
    const auto bytes = Stream().Title().Tag(122).Point(2208, 1, 2, 3).Doubles(3001, values).Double(1085, 7.0)
                           .Tag(123).End().bytes();
    ASSERT_EQ(ReadInto(env.doc, bytes, kOpen, &host), NativeReadStatus::kComplete);
    EXPECT_EQ(host.plane.set, four);
    if (four) {
      EXPECT_EQ(host.plane.rotation.sinA, 0.8);
      EXPECT_EQ(host.plane.depth, 7.0);
      EXPECT_XYZ(host.plane.origin, 1, 2, 3);
    }
  }
}

TEST(NativeReadSections, ContainerViewIsKeptWhenServingAContainer) {
  NativeEnv env;
  RecordingHost host;
  host.container = true;
  const auto bytes = Stream().Title().Tag(124).Word(6034, 2).Double(1055, 1.5).Double(1061, 6.0).Double(1060, 5.0)
                         .Byte(4015, 7).Point(2205, 1, 2, 3).Tag(125).End().bytes();
  // The command is 0, so neither open nor merge is running; the view section is taken because the
  // host says that it serves a container. The stored scroll bar byte 7 comes back as 1, since it
  // is reduced to a yes or no.
  ASSERT_EQ(ReadInto(env.doc, bytes, 0, &host), NativeReadStatus::kComplete);
  EXPECT_EQ(host.view.present, 1);
  EXPECT_EQ(host.view.projection, 2);
  EXPECT_EQ(host.view.zoom, 1.5);
  EXPECT_EQ(host.view.backDepth, 6.0);
  EXPECT_EQ(host.view.frontDepth, 5.0);
  EXPECT_EQ(host.view.scrollBarsShown, 1);
  EXPECT_EQ(host.view.viewReference[2], 3.0);
}

// A definition block: header, the given records, closing record.
std::vector<std::uint8_t> SymbolBlock(const std::vector<std::pair<EntityRecord, std::vector<PointRecord>>>& records) {
  std::vector<std::uint8_t> b(symbolblock::kRecordsOffset, 0);
  const std::int32_t handles = 1;
  std::memcpy(b.data() + symbolblock::kHandleCountOffset, &handles, 4);
  for (const auto& [r, pts] : records) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
    b.insert(b.end(), p, p + sizeof r);
    // The single zero is an empty text with its terminator. The point count follows as two bytes,
    // low byte first, so two points give 02 00, and after it come the raw point records without
    // padding in between.
    b.push_back(0);
    const auto n = static_cast<std::uint16_t>(pts.size());
    b.push_back(static_cast<std::uint8_t>(n & 0xFF));
    b.push_back(static_cast<std::uint8_t>(n >> 8));
    const auto* q = reinterpret_cast<const std::uint8_t*>(pts.data());
    b.insert(b.end(), q, q + pts.size() * sizeof(PointRecord));
  }
  // A zeroed record has entity type 0, which marks the end of the definition. A walk over the
  // records needs it to know where to stop.
  b.resize(b.size() + sizeof(EntityRecord), 0);
  return b;
}

TEST(NativeReadSections, SymbolBlocksGetTheirMaterialsMappedAndBadBlocksAreDropped) {
  NativeEnv env;
  nativefixture::KeepMaterials(env.doc, 4);
  RecordingHost host;
  EntityRecord r{};
  r.entityType = 1;
  r.pointCount = 2;
  r.material = 2;
  const auto good = SymbolBlock({{r, {P(0, 0), P(1, 1)}}});
  const std::vector<std::uint8_t> bad(good.begin(), good.end() - 10);  // the closing record is cut
  char name2[18] = {};
  env.doc.GetMaterialName(3, name2);
  Stream s;
  s.Title().Tag(136);
  // The third stream material bears the name of document material 3, so the index 2 inside the
  // symbol's record has to be rewritten to 3. The two names before it make the stream index and
  // the document index differ, so a record left unmapped would be noticed.
  s.Tag(120).Text(5007, "New one").Tag(121).Tag(120).Text(5007, "Other").Tag(121).Tag(120).Text(5007, name2).Tag(121);
  s.Tag(137).Tag(140).Block(9002, "CHAIR.HVS", good).Block(9002, "BAD.HVS", bad).Tag(141).End();
  // The bad block comes after the good one and makes the whole read incomplete, but the good
  // symbol that was handed over before stays with the host.
  EXPECT_EQ(ReadInto(env.doc, s.bytes(), kMerge, &host), NativeReadStatus::kIncomplete);
  ASSERT_EQ(host.symbols.count("CHAIR.HVS"), 1u);
  EXPECT_EQ(host.symbols.count("BAD.HVS"), 0u) << "a block that does not hold together is not handed on";
  const auto bytes = host.SymbolBytes("CHAIR.HVS");
  EntityRecord stored{};
  std::memcpy(&stored, bytes.data() + symbolblock::kRecordsOffset, sizeof stored);
  EXPECT_EQ(stored.material, 3) << "stream material 2 was matched to document material 3";
  EXPECT_EQ(host.problems.size(), 1u);
}

TEST(NativeReadSections, PicturesAreHandedOver) {
  NativeEnv env;
  RecordingHost host;
  // More than 65535 bytes, so a size kept in 16 bits would cut the picture short. The i * 7
  // pattern also reveals pieces that are lost, repeated or in the wrong order, unless they are
  // shifted by a multiple of 256.
  std::vector<std::uint8_t> image(70000);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7);
  const auto bytes = Stream().Title().Tag(138).Block(9001, "PHOTO.BMP", image).Tag(139).End().bytes();
  ASSERT_EQ(ReadInto(env.doc, bytes, kOpen, &host), NativeReadStatus::kComplete);
  EXPECT_EQ(host.pictures["PHOTO.BMP"], image);
}

// ---- Extents and symbols -------------------------------------------------------------------

TEST(NativeReadSymbol, ExtentsWithoutHandlesGiveTheDefaultHandles) {
  NativeEnv env;
  const auto bytes = Stream().Title().Extents(1, 2, 3, 11, 22, 3).Entity(1, {P(0, 0), P(1, 1)}).End().bytes();
  CRetrieveBinary reader(env.doc);
  MemoryTagSource in(bytes);
  InsertPreviewBlock preview;
  ASSERT_TRUE(reader.ReadDrawingExtents(in, preview));
  // The three handles are derived from the extents when the stream has none: the lower corner, the
  // corner with the upper x and the lower y, and the upper corner.
  ASSERT_EQ(preview.handleCount, 3);
  EXPECT_XYZ(preview.handles[0], 1, 2, 3);
  EXPECT_XYZ(preview.handles[1], 11, 2, 3);
  EXPECT_XYZ(preview.handles[2], 11, 22, 3);
}

TEST(NativeReadSymbol, ExtentsOfADrawingOfTwiceTheUnitAreHalvedAboutTheFirstHandle) {
  NativeEnv env;
  env.doc.m_dDrawingUnit = 8.0;
  const auto bytes = Stream().Title().Extents(2, 2, 0, 12, 22, 0).Unit(16.0).End().bytes();
  CRetrieveBinary reader(env.doc);
  MemoryTagSource in(bytes);
  InsertPreviewBlock preview;
  // The scale is 8 / 16 = 0.5, taken about the first handle at (2, 2), which therefore stays in
  // place. The upper corner becomes 2 + 10 * 0.5 = 7 and 2 + 20 * 0.5 = 12, and the handles
  // derived from it follow.
  ASSERT_TRUE(reader.ReadDrawingExtents(in, preview));
  EXPECT_XYZ(preview.upper, 7, 12, 0);
  EXPECT_XYZ(preview.handles[2], 7, 12, 0);
  EXPECT_XYZ(preview.lower, 2, 2, 0);
}

TEST(NativeReadSymbol, ExtentsFailWithoutTitleOrWithAnEmptyHandleSection) {
  NativeEnv env;
  // The three streams fail for different reasons: the first lacks its title, the second opens a
  // handle section without any handle, and the third has a lone value where a section should
  // begin.
  for (const auto& bytes : {Stream().Extents(0, 0, 0, 1, 1, 1).End().bytes(),
                            Stream().Title().Tag(110).Tag(111).End().bytes(),
                            Stream().Title().Word(6000, 1).End().bytes()}) {
    CRetrieveBinary reader(env.doc);
    MemoryTagSource in(bytes);
    InsertPreviewBlock preview;
    EXPECT_FALSE(reader.ReadDrawingExtents(in, preview));
  }
}

struct SymbolRead {
  bool ok = false;
  std::vector<std::uint8_t> bytes;
};

// Reads one definition and returns a plain copy, so that callers need not deal with movable
// memory. A block left in the record belongs to this function, which frees it whether or not the
// read succeeded; without a block the bytes stay empty.
SymbolRead ReadSymbolOf(CHALVDoc& doc, const std::vector<std::uint8_t>& stream) {
  SymbolRead result;
  CRetrieveBinary reader(doc);
  MemoryTagSource in(stream);
  SymbolCacheRecord record;
  result.ok = reader.ReadSymbol(record, in);
  if (record.block) {
    {
      // The inner scope unlocks the block before MemFree gets it. The copy has to be made while
      // the guard is alive, because the pointer is valid only under the lock.
      platform::MemLockGuard<const std::uint8_t> b(record.block);
      result.bytes.assign(b.get(), b.get() + record.size);
    }
    platform::MemFree(record.block);
  }
  return result;
}

TEST(NativeReadSymbol, EmptySymbolIsTheHeaderAndTheClosingRecord) {
  NativeEnv env;
  const SymbolRead s = ReadSymbolOf(env.doc, Stream().Title().Extents(0, 0, 0, 4, 4, 0).End().bytes());
  ASSERT_TRUE(s.ok);
  // 280 bytes are the header plus the closing record. The other size checks add their records to
  // this base.
  ASSERT_EQ(s.bytes.size(), 280u);
  EXPECT_EQ(s.bytes[symbolblock::kRecordsOffset + symbolblock::kTypeOffset], 0);
  EXPECT_TRUE(symbolblock::Validate(s.bytes));
}

TEST(NativeReadSymbol, ARecordTakesItsTextAndPoints) {
  NativeEnv env;
  const SymbolRead s = ReadSymbolOf(
      env.doc, Stream().Title().Entity(3, {P(0, 0), P(1, 0), P(1, 1)}, 1, "Hello").End().bytes());
  ASSERT_TRUE(s.ok);
  // Of the 177 bytes, the text takes 5, its zero 1 and the point count 2; the remaining 169 hold
  // the entity record and the three points.
  EXPECT_EQ(s.bytes.size(), 280u + 177u);
  symbolblock::RecordView view;
  ASSERT_TRUE(symbolblock::ReadRecordAt(s.bytes, symbolblock::kRecordsOffset, view));
  EXPECT_EQ(view.text, "Hello");
  EXPECT_EQ(view.pointCount, 3);
}

TEST(NativeReadSymbol, ALargeDefinitionGrowsAndStaysValid) {
  NativeEnv env;
  Stream s;
  s.Title();
  std::vector<PointRecord> pts;
  // 200 points per entity do not fit the block's initial size, so it has to grow while records are
  // added. Size and validity at the end show that no earlier record was lost on the way.
  for (int i = 0; i < 200; ++i) pts.push_back(P(i, i));
  s.Entity(1, pts).Entity(1, pts).End();
  const SymbolRead r = ReadSymbolOf(env.doc, s.bytes());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.bytes.size(), 280u + 2 * symbolblock::RecordBytes(0, 200));
  EXPECT_TRUE(symbolblock::Validate(r.bytes));
}

TEST(NativeReadSymbol, AGrowthThatFailsReportsTheSizeAndKeepsNoBlock) {
  NativeEnv env;
  RecordingHost host;
  std::vector<PointRecord> pts(200, P(1, 1));
  const auto stream = Stream().Title().Entity(1, pts).End().bytes();
  const std::size_t live = platform::MemLiveBlocks();
  bool ok = true;
  SymbolCacheRecord record;
  {
    CRetrieveBinary reader(env.doc, &host);
    MemoryTagSource in(stream);
    // The third allocation is the one that grows the block. The reader then still owns the old
    // block and has to free it itself, which is why the record must be empty and the live count
    // back at its earlier value once the reader is gone.
    platform::ScopedAllocFailure fail(2);  // the block and the work points, then no growth
    ok = reader.ReadSymbol(record, in);
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(record.block, nullptr);
  EXPECT_EQ(platform::MemLiveBlocks(), live);
  ASSERT_EQ(host.problems.size(), 1u);
  EXPECT_NE(host.problems[0].find("The size required = "), std::string::npos);
}

TEST(NativeReadSymbol, ASymbolWithoutItsEndFails) {
  NativeEnv env;
  // The entity is whole and only the end tag is missing. A definition cut off here would look
  // plausible, so the read must fail and not return it.
  auto bytes = Stream().Title().Entity(1, {P(0, 0), P(1, 1)}).bytes();
  EXPECT_FALSE(ReadSymbolOf(env.doc, bytes).ok);
}

// ---- Linked file names ---------------------------------------------------------------------

TEST(NativeRead, LinkedFileNamesResolveOnlyInsideTheChosenFolders) {
  testsupport::TempDir dir;
  { std::ofstream(dir.path() + "/Door.hvs") << "x"; }
  const std::vector<std::string> folders{dir.path()};
  // Folders and drive in the stored name are ignored, and only the last component is looked up,
  // without regard to case. The result carries the spelling found on disk. This lets drawings
  // saved with DOS paths find their files, and keeps a stored path from leading out of the chosen
  // folders.
  EXPECT_EQ(ResolveLinkedFileName("C:\\SYMBOLS\\DOOR.HVS", folders), dir.path() + "/Door.hvs");
  EXPECT_EQ(ResolveLinkedFileName("../../../../Door.hvs", folders), dir.path() + "/Door.hvs")
      << "only the last component is used";
  EXPECT_EQ(ResolveLinkedFileName("..", folders), "");
  EXPECT_EQ(ResolveLinkedFileName("C:", folders), "");
  EXPECT_EQ(ResolveLinkedFileName("/dev/null", std::vector<std::string>{"/dev"}), "") << "no special file";
  EXPECT_EQ(ResolveLinkedFileName("missing.hvs", folders), "");
}

// ---- Round trips through the writer ----------------------------------------------------------

namespace {

// The switches come from the current application, so a NativeEnv must exist when this is called. A
// failed write is recorded as a test failure but does not stop the test; the bytes written up to
// then are returned.
std::vector<std::uint8_t> Save(CHALVDoc& doc) {
  NativeSaveSwitches switches = NativeSaveSwitches::FromApp(HalvApp());
  CSaveBinary writer(doc, nullptr, switches);
  MemoryTagSink sink;
  EXPECT_TRUE(writer.WriteDrawing(sink));
  return sink.bytes();
}

}  // namespace

TEST(NativeReadRoundTrip, EveryEntityTypeComesBackRecordByRecord) {
  NativeEnv source;
  nativefixture::BuildEveryEntityDrawing(source.doc);
  const auto bytes = Save(source.doc);

  CHALVDoc copy;
  copy.ResetDocument();
  // Source and copy both start from the same single built-in material. The two added ones
  // therefore get the same indices in both documents, and the material numbers of the entities can
  // be compared directly.
  nativefixture::KeepMaterials(copy, 1);
  RecordingHost host;
  ASSERT_EQ(ReadInto(copy, bytes, kOpen, &host), NativeReadStatus::kComplete);
  ASSERT_EQ(copy.GetEntityCount(), source.doc.GetEntityCount());
  for (std::int32_t i = 0; i < copy.GetEntityCount(); ++i) {
    const EntityRecord a = Record(source.doc, i), b = Record(copy, i);
    SCOPED_TRACE("entity " + std::to_string(i) + " type " + std::to_string(a.entityType));
    EXPECT_EQ(a.entityType, b.entityType);
    EXPECT_EQ(a.pointCount, b.pointCount);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.lineType, b.lineType);
    EXPECT_EQ(a.lineScale, b.lineScale);
    EXPECT_EQ(a.lineThickness, b.lineThickness);
    EXPECT_EQ(a.group, b.group);
    EXPECT_EQ(a.solid, b.solid);
    EXPECT_EQ(a.material, b.material);
    EXPECT_EQ(a.smooth, b.smooth);
    EXPECT_EQ(a.filled, b.filled);
    EXPECT_EQ(a.layer, b.layer);
    EXPECT_EQ(0, std::memcmp(&a.texture, &b.texture, sizeof a.texture));
    std::string ta, tb;
    source.doc.GetEntityTextCString(i, ta);
    copy.GetEntityTextCString(i, tb);
    EXPECT_EQ(ta, tb);
    // For a grid header only the record and the text are compared, not its points.
    if (a.entityType == kEntGridHeader) continue;
    for (int n = 0; n < a.pointCount; ++n) {
      const PointRecord pa = PointOf(source.doc, i, n), pb = PointOf(copy, i, n);
      EXPECT_EQ(pa.x, pb.x);
      EXPECT_EQ(pa.y, pb.y);
      EXPECT_EQ(pa.z, pb.z);
      EXPECT_EQ(pa.flag, pb.flag);
    }
  }
  ASSERT_EQ(copy.Materials().GetCount(), source.doc.Materials().GetCount());
  for (std::uint16_t m = 0; m < copy.Materials().GetCount(); ++m) {
    MaterialRecord a{}, b{};
    source.doc.GetMaterial(m, a);
    copy.GetMaterial(m, b);
    // The properties are compared as raw bytes but the name as a string, because whatever lies
    // behind the name's terminating zero has no meaning.
    EXPECT_EQ(0, std::memcmp(&a, &b, MaterialTable::kPropertyBytes)) << m;
    EXPECT_STREQ(a.name, b.name);
  }
  for (int layer : {1, 2}) EXPECT_EQ(copy.GetLayerName(layer), source.doc.GetLayerName(layer));
  LightRecord l{};
  copy.GetLight(0, l);
  EXPECT_FLOAT_EQ(l.horizontalAngle, 0.5f);
  // The source has lights 0 and 3 on. Only lit ones are stored, without their position, so light 3
  // returns in the next free place, which is 1.
  copy.GetLight(1, l);
  EXPECT_EQ(l.on, 1) << "the second light on comes back as light 1";
  EXPECT_FLOAT_EQ(l.verticalAngle, -0.5f);
  EXPECT_EQ(copy.m_dDrawingUnit, source.doc.m_dDrawingUnit);
  EXPECT_FALSE(copy.IsModified());
}

TEST(NativeReadRoundTrip, ASavedSymbolDefinitionReadsBackAsAValidBlock) {
  NativeEnv source;
  nativefixture::AddLine(source.doc, 0, 0, 10, 10);
  nativefixture::AddEntityOf(source.doc, kEntText2D, {nativefixture::Pt(1, 1), nativefixture::Pt(5, 1),
                                                      nativefixture::Pt(1, 3)}, "Label");
  const auto bytes = Save(source.doc);
  const SymbolRead s = ReadSymbolOf(source.doc, bytes);
  ASSERT_TRUE(s.ok);
  ASSERT_TRUE(symbolblock::Validate(s.bytes));
  int records = 0;
  symbolblock::ForEachRecord(s.bytes, [&](const symbolblock::RecordView& v) {
    ++records;
    // Each record in a block carries its own points right behind it, so an index into the source
    // document's point table must not survive here.
    EXPECT_EQ(v.record.firstPoint, 0);
    return true;
  });
  EXPECT_EQ(records, 2);
  // A second, separately written walk over the same bytes has to find the same two records, so a
  // mistake in one walk cannot hide itself.
  EXPECT_EQ(ReadSymbolBlockRecords(s.bytes).size(), 2u) << "the writer's walk agrees";
}

TEST(NativeReadRoundTrip, SolidIdsOutsideTheSetComeBackAsFreshIds) {
  // The solid kernel's working ids never outlive a command: a file that
  // brings one (an operand, a parked entity, a wild word) gets fresh ids,
  // one per stored word, distinct from the ids the file uses itself.
  constexpr std::int16_t kOperand = -11, kParked = 10241, kOwn = 7;
  const std::int16_t stored[] = {kOperand, kOperand, kParked, kOwn};
  NativeEnv source;
  for (std::int16_t id : stored) {
    const std::int32_t e = nativefixture::AddLine(source.doc, 0, 0, 10, id);
    EntityRecord r = Record(source.doc, e);
    // The id is put into the record directly, so that values outside the normal range reach the
    // file as they are.
    r.solid = id;
    source.doc.PutEntityRecord(e, r);
  }
  const auto bytes = Save(source.doc);

  CHALVDoc copy;
  copy.ResetDocument();
  RecordingHost host;
  ASSERT_EQ(ReadInto(copy, bytes, kOpen, &host), NativeReadStatus::kComplete);
  ASSERT_EQ(copy.GetEntityCount(), 4);
  // Entities 0 and 1 share the stored word -11 and must share one new id, while 10241 gets
  // another. The id 7 is valid and stays, so neither new id may be 7, even though its entity comes
  // last in the file.
  const std::int16_t operand = Record(copy, 0).solid, parked = Record(copy, 2).solid;
  EXPECT_EQ(Record(copy, 1).solid, operand) << "one solid stays one solid";
  EXPECT_EQ(Record(copy, 3).solid, kOwn);
  for (std::int16_t id : {operand, parked}) {
    EXPECT_GE(id, 1);
    EXPECT_LE(id, kIdSetCapacity);
    EXPECT_NE(id, kOwn);
    // The new ids must also be entered as used in the document, or the next solid made there could
    // be given the same number.
    EXPECT_EQ(copy.IsSolidIdUsed(id), 1);
  }
  EXPECT_NE(operand, parked);
}
