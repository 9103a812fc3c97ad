// Damaged old binary files: every fixture cut at every byte (record
// boundaries and the inside of records alike), counts and lengths too
// large, over-long headers and strings. Every reading must stop cleanly,
// keep what came before and say that the drawing was not read whole.

#include <gtest/gtest.h>

#include <string>

#include "oldbinary_fixture.h"
#include "support/recordingmessagebox.h"

using namespace oldbinfixture;

namespace {

const char* const kFixtures[] = {"two_d_singles.hw2", "three_d_doubles.hw3", "extended_3d.hw3",
                                 "sticky_singles.hw3", "merge_source.hw2",   "merge_handles.hw2",
                                 "merge_unit.hw2",    "thumbnail.hw2"};
constexpr std::size_t kHeaderBytes = 6;
constexpr std::size_t kModeRecordBytes = 4;
// A case whose outcome is not fixed: it must only end cleanly.
constexpr std::int32_t kAnyOutcome = -1;

class OldBinaryDamaged : public OldBinaryTest {
 protected:
  testsupport::RecordingMessageBox boxes;
};

TEST_F(OldBinaryDamaged, EveryCutOfEveryFixtureStopsCleanly) {
  for (const char* name : kFixtures) {
    const Bytes whole = Fixture(name);
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
      const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
      CHALVDoc d;
      const OldBinaryReadStatus status = Read(d, part);
      if (cut < kHeaderBytes) {
        EXPECT_EQ(status, OldBinaryReadStatus::kRefused) << name << " cut at " << cut;
      }
      if (status == OldBinaryReadStatus::kRefused) {
        // Refused only inside the header and an extended file's mode record.
        EXPECT_LT(cut, kHeaderBytes + kModeRecordBytes) << name;
        EXPECT_EQ(d.GetEntityCount(), 0);
        continue;
      }
      EXPECT_NE(status, OldBinaryReadStatus::kComplete) << name << " cut at " << cut;
      EXPECT_TRUE(d.IsModified()) << name << " cut at " << cut << ": a partial drawing must not pass for the file";

      // The lighter readings take the same cut without harm.
      MemoryTagSource extentsIn(part);
      InsertPreviewBlock preview;
      CHALVRetrieveBinary(d).ReadDrawingExtents(extentsIn, preview);
      EXPECT_GE(preview.handleCount, 0);
      EXPECT_LE(preview.handleCount, 3);
      MemoryTagSource symbolIn(part);
      SymbolCacheRecord symbol;
      if (CHALVRetrieveBinary(d).ReadSymbol(symbol, symbolIn)) {
        {
          const platform::MemLockGuard<const std::uint8_t> bytes(symbol.block);
          EXPECT_TRUE(symbolblock::Validate({bytes.get(), symbol.size})) << name << " cut at " << cut;
        }
        platform::MemFree(symbol.block);
      }
    }
  }
}

TEST_F(OldBinaryDamaged, OversizedCountsAndLengthsStopOrAreCut) {
  struct Case {
    const char* what;
    Builder file;
    OldBinaryReadStatus status;
    std::int32_t entities;
  };
  std::vector<Case> cases;
  {
    // 30000 points announced, none there.
    Builder b;
    b.Header(1000, 4, 8).Line(0, 0, 1, 1).Head(1, 2).Put<std::int16_t>(30000).End();
    cases.push_back({"points past the data", b, OldBinaryReadStatus::kIncomplete, 1});
  }
  {
    // A text whose length runs past the data.
    Builder b;
    b.Header(1000, 4, 8).Head(3, 2).Put<std::int16_t>(1);
    b.Put(0.0).Put(0.0).Put<std::uint16_t>(60000).Put('a');
    cases.push_back({"string past the data", b, OldBinaryReadStatus::kIncomplete, 0});
  }
  {
    // A 23-word header: the words past the longest one are dropped.
    Builder b;
    b.Header(1000, 4, 8).Head(1, 46).Put<std::int16_t>(2);
    for (int i = 1; i < 23; ++i) b.Put<std::int16_t>(0);
    b.Put(0.0).Put(10.0).Put(0.0).Put(0.0).End();
    cases.push_back({"23-word header", b, OldBinaryReadStatus::kComplete, 1});
  }
  {
    // A text of 300 characters: cut to what a stored text may hold.
    Builder b;
    b.Header(1000, 4, 8).Head(13, 2).Put<std::int16_t>(1).Put(0.0).Put(0.0).Put<std::uint16_t>(300);
    for (int i = 0; i < 300; ++i) b.Put('x');
    b.End();
    cases.push_back({"over-long string", b, OldBinaryReadStatus::kComplete, 1});
  }
  {
    // A negative length of a skipped record.
    Builder b;
    b.Header(1000, 4, 8).Line(0, 0, 1, 1).Head(1250, -4).End();
    cases.push_back({"negative length", b, OldBinaryReadStatus::kIncomplete, 1});
  }
  {
    // Reals the header calls singles in a file of doubles read as singles:
    // values come out wrong but in bounds; the data ends early.
    Builder b;
    b.Header(1000, 4, 4).Line(0, 0, 1, 1).End();
    cases.push_back({"wrong real size", b, OldBinaryReadStatus::kComplete, kAnyOutcome});
  }
  for (Case& c : cases) {
    CHALVDoc d;
    const OldBinaryReadStatus status = Read(d, c.file.bytes);
    if (c.entities == kAnyOutcome) continue;
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(d.GetEntityCount(), c.entities) << c.what;
  }
}

TEST_F(OldBinaryDamaged, AFullTableStopsTheReadingWithOneMessagePerBit) {
  // The store out of memory from the start: every further append fails.
  doc.SetStoreStatusBits(0x01);
  Builder b;
  b.Header(1000, 4, 8).Line(0, 0, 1, 1).Line(0, 0, 2, 2).Line(0, 0, 3, 3).End();
  EXPECT_EQ(Read(doc, b.bytes), OldBinaryReadStatus::kIncomplete);
  EXPECT_EQ(doc.GetEntityCount(), 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Memory Low!");
  EXPECT_TRUE(doc.IsModified());
}

}  // namespace
