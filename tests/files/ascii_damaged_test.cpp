// Damaged text drawings: cut at every line and inside every line, counts far
// too large, over-long lines and a document that refuses entities. Every
// read ends cleanly, keeps what came before the damage and leaves the
// drawing marked modified when it was not read whole.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/blocktable.h"
#include "files/ascii_fixture.h"

using namespace nativefixture;
using namespace asciifixture;

namespace {

// Offsets just after each line end of the text.
std::vector<std::size_t> LineEnds(const std::string& text) {
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') ends.push_back(i + 1);
  }
  return ends;
}

// Header lines of entity records as the writer puts them: fourteen numbers.
bool IsEntityHeader(std::string_view line, double* values) {
  return ascii::ParseStrict(line, std::span<double>(values, 40)) == 14;
}

void ExpectSane(const CHALVDoc& doc, AsciiReadStatus status, std::size_t fullCount, const std::string& where) {
  EXPECT_NE(status, AsciiReadStatus::kNoMemory) << where;
  EXPECT_LE(static_cast<std::size_t>(doc.GetEntityCount()), fullCount) << where;
  EXPECT_EQ(doc.IsModified(), status == AsciiReadStatus::kIncomplete) << where;
  for (const Entity& e : Entities(doc)) {
    for (const PointRecord& p : e.points) {
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << where;
    }
  }
}

class AsciiDamaged : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildEveryEntityDrawing(source.doc);
    full = Write(source.doc, PlainSwitches());
    fullCount = static_cast<std::size_t>(source.doc.GetEntityCount());
  }
  AsciiReadStatus ReadPrefix(std::size_t length) {
    target.doc.ResetDocument();
    return Open(target.doc, std::string_view(full).substr(0, length));
  }

  NativeEnv source;
  NativeEnv target;
  std::string full;
  std::size_t fullCount = 0;
};

}  // namespace

TEST_F(AsciiDamaged, CutAtEveryLineAndInsideEveryLine) {
  std::size_t start = 0;
  for (const std::size_t end : LineEnds(full)) {
    for (const std::size_t cut : {start + (end - start) / 2, end}) {
      const AsciiReadStatus status = ReadPrefix(cut);
      ExpectSane(target.doc, status, fullCount, "cut at " + std::to_string(cut));
    }
    start = end;
  }
}

TEST_F(AsciiDamaged, CutInsideARecordIsIncompleteAndBeforeItComplete) {
  const std::vector<std::size_t> ends = LineEnds(full);
  double v[40];
  std::size_t start = 0;
  int checked = 0;
  for (const std::size_t end : ends) {
    const std::string line = full.substr(start, end - start);
    if (IsEntityHeader(line, v)) {
      const int type = static_cast<int>(v[0]);
      // Inside a grid the cut leaves the grid unfinished either way.
      if (type != kEntGridHeader && type != kEntGridRow && v[1] > 0) {
        const std::int32_t before = [&] {
          EXPECT_EQ(ReadPrefix(start), AsciiReadStatus::kComplete) << "before " << start;
          return target.doc.GetEntityCount();
        }();
        EXPECT_EQ(ReadPrefix(end), AsciiReadStatus::kIncomplete) << "after header at " << start;
        EXPECT_EQ(target.doc.GetEntityCount(), before);
        ++checked;
      }
    }
    start = end;
  }
  EXPECT_GT(checked, 15);
}

// A file cut inside a line lost the end of that line: the last numbers or
// text read would be short or 0. Every such cut, in each form the writer
// makes, is damage (before, a cut in the last point line opened as whole).
TEST(AsciiDamagedCuts, ACutInsideAnyLineIsDamage) {
  NativeEnv source;
  BuildEveryEntityDrawing(source.doc);
  const NativeSaveSwitches older = [] {
    NativeSaveSwitches s = PlainSwitches();
    s.saveParam = false;
    return s;
  }();
  for (const NativeSaveSwitches& switches : {PlainSwitches(), older}) {
    const std::string full = Write(source.doc, switches);
    std::size_t start = 0;
    int cuts = 0;
    for (const std::size_t end : LineEnds(full)) {
      // Cut after the line's first character (a line of one character and
      // its line end has no inside). A cut extents line leaves no drawing.
      if (start > 0 && end - start > 3) {
        NativeEnv target;
        const std::size_t cut = start + 1;
        EXPECT_EQ(Open(target.doc, std::string_view(full).substr(0, cut)), AsciiReadStatus::kIncomplete)
            << "cut at " << cut << " in [" << full.substr(start, end - start) << "]";
        EXPECT_TRUE(target.doc.IsModified());
        ++cuts;
      }
      start = end;
    }
    EXPECT_GT(cuts, 40);
    NativeEnv whole;
    EXPECT_EQ(Open(whole.doc, full), AsciiReadStatus::kComplete);
  }
}

// The seed drawings cut at seven eighths of their length, as the issue's
// case was found.
TEST(AsciiDamagedCuts, SevenEighthsOfADrawingIsIncomplete) {
  NativeEnv source;
  BuildEveryEntityDrawing(source.doc);
  const std::string full = Write(source.doc, PlainSwitches());
  NativeEnv target;
  EXPECT_EQ(Open(target.doc, std::string_view(full).substr(0, full.size() * 7 / 8)), AsciiReadStatus::kIncomplete);
  EXPECT_LT(target.doc.GetEntityCount(), source.doc.GetEntityCount());
}

// A record with a negative count says nothing of its length: it is damage,
// and nothing after it is taken (before, it read as a record of no points
// and the drawing opened as whole).
TEST(AsciiDamagedCounts, NegativeCountIsRefused) {
  for (const char* record : {"1 -5 1 0 0 1\n", "1 -1 1 0 0 1 0 0 0 0 0 0 0 1\n0 0 0\n", "32 -2 1 0 0 1\n"}) {
    NativeEnv env;
    KeepMaterials(env.doc, 1);
    const std::string text =
        std::string("0 0 10 10 0 0 0\n1 2 1 0 0 1\n0 0 0\n1 1 0\n") + record + "1 2 1 0 0 1\n5 5 0\n6 6 0\n";
    EXPECT_EQ(Open(env.doc, text), AsciiReadStatus::kIncomplete) << record;
    EXPECT_EQ(env.doc.GetEntityCount(), 1) << record;
    EXPECT_TRUE(env.doc.IsModified());
  }
}

TEST(AsciiDamagedCounts, CountsFarTooLargeEndTheReadAtTheFileEnd) {
  const char* const cases[] = {
      "1 2000000000 1 0 0 1\n0 0 0\n1 1 0\n",
      "1 -5 1 0 0 1\n1 2 1 0 0 1\n0 0 0\n1 1 0\n",
      "32 65536 1 0 0 1\n33 2 1 0 0 1\n0 0 0\n1 1 0\n",
      "50 100000000 0 0 0 0\n0.5 1 3 0.6 0.2 1\n",
      "0 1e300 0 0 0 0\n1 1 1\n",
      "51 3 0 0 0 0\n1 2 3\n",
      "1e300 -1e300 1e300 1e300 1e300\n",
      "1 2 1e39 -1e39 1e300 1e300 1e300 0 1e300 1e300 1e300 1e300 1e300 1e300\n1e308 1e308 1e308\n-1e308 0 0\n",
  };
  for (const char* c : cases) {
    NativeEnv env;
    KeepMaterials(env.doc, 1);
    const AsciiReadStatus status = Open(env.doc, std::string("0 0 10 10 0 0 0\n") + c);
    ExpectSane(env.doc, status, 2, c);
  }
}

TEST(AsciiDamagedLines, OverLongLinesAreReadToTheirEnd) {
  NativeEnv env;
  // A header line of a hundred thousand characters, then a whole record.
  const std::string text =
      "0 0 10 10 0 0 0\n1 2 1 0 0 1 " + std::string(100000, '7') + "\n0 0 0\n1 1 0\n1 2 1 0 0 1\n0 0 0\n2 2 0\n";
  ASSERT_EQ(Open(env.doc, text), AsciiReadStatus::kComplete);
  EXPECT_EQ(env.doc.GetEntityCount(), 2);
}

TEST(AsciiDamagedStore, RefusedEntitiesAreReportedAndTheDrawingStaysModified) {
  NativeEnv env;
  env.doc.SetStoreStatusBits(kStoreTableFull);
  env.doc.m_wRunningCommand = nativeread::kCmdFileOpen;
  const std::string text = "0 0 10 10 0 0 0\n1 2 1 0 0 1\n0 0 0\n1 1 0\n";
  ascii::AsciiMemorySource in(text);
  CHALVRetrieveAscii reader(env.doc);
  EXPECT_EQ(reader.ReadDrawing(in, nullptr, 0), AsciiReadStatus::kIncomplete);
  EXPECT_NE(reader.OverflowBits() & (kOverflowEntities | kOverflowPoints), 0);
  EXPECT_EQ(env.doc.GetEntityCount(), 0);
  EXPECT_TRUE(env.doc.IsModified());
}
