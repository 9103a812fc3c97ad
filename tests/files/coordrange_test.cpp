// Drawings with a point beyond the coordinates the program holds: both
// drawing readers leave that entity out, keep every other one and name it;
// a drawing read whole writes and reads again whole. And the text writer's
// numbers read back exactly.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/coordrange.h"
#include "files/ascii_fixture.h"
#include "files/nativestreams.h"

using namespace nativefixture;
using namespace asciifixture;

namespace {

std::vector<std::uint8_t> SaveNative(CHALVDoc& doc) {
  CSaveBinary writer(doc, nullptr, NativeSaveSwitches::FromApp(HalvApp()));
  MemoryTagSink sink;
  EXPECT_TRUE(writer.WriteDrawing(sink));
  return sink.bytes();
}

// The formats as File Open reads them: the status, and the problems the
// reader reported.
struct Read {
  bool complete = false;
  std::vector<std::string> problems;
};

Read ReadNative(CHALVDoc& target, CHALVDoc& source) {
  nativestreams::RecordingHost host;
  const NativeReadStatus status =
      nativestreams::ReadInto(target, SaveNative(source), nativeread::kCmdFileOpen, &host);
  return Read{status == NativeReadStatus::kComplete, host.problems};
}

Read ReadText(CHALVDoc& target, CHALVDoc& source) {
  nativestreams::RecordingHost host;
  const AsciiReadStatus status = Open(target, Write(source, PlainSwitches()), &host);
  return Read{status == AsciiReadStatus::kComplete, host.problems};
}

using Reader = Read (*)(CHALVDoc&, CHALVDoc&);
struct Format {
  const char* name;
  Reader read;
};
constexpr Format kFormats[] = {{"native", ReadNative}, {"text", ReadText}};

}  // namespace

// Thirteen lines, the sixth with one far point. 1e155 is where a squared
// length first overflows: the native reader's frame from the extents then
// refused the first entity and opened nothing.
TEST(CoordinateRange, ReadersLeaveOutTheFarEntityAndNameIt) {
  for (const Format& format : kFormats) {
    for (const double far : {1e16, 1e155, 1e200, -1e300}) {
      SCOPED_TRACE(std::string(format.name) + " " + std::to_string(far));
      NativeEnv source;
      for (int i = 0; i < 13; ++i) AddLine(source.doc, i == 5 ? far : i, 0, i + 1, 1);
      NativeEnv target;
      const Read read = format.read(target.doc, source.doc);
      EXPECT_FALSE(read.complete);
      EXPECT_EQ(target.doc.GetEntityCount(), 12);
      EXPECT_TRUE(target.doc.IsModified()) << "the part read must not pass for the whole drawing";
      ASSERT_EQ(read.problems.size(), 1u);
      EXPECT_NE(read.problems[0].find("Entity 6 (Vector)"), std::string::npos) << read.problems[0];
      EXPECT_NE(read.problems[0].find("±1e15"), std::string::npos) << read.problems[0];
    }
  }
}

TEST(CoordinateRange, MoreFarEntitiesAreCountedInTheOneMessage) {
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    NativeEnv source;
    AddLine(source.doc, 0, 0, 1, 1);
    AddLine(source.doc, 0, 2e15, 1, 1);
    AddEntityOf(source.doc, kEntCurve, {Pt(0, 0), Pt(1, 1), Pt(2, -5e15)});
    NativeEnv target;
    const Read read = format.read(target.doc, source.doc);
    EXPECT_EQ(target.doc.GetEntityCount(), 1);
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_NE(read.problems[0].find("Entity 2 (Vector)"), std::string::npos) << read.problems[0];
    EXPECT_NE(read.problems[0].find("1 more entities"), std::string::npos) << read.problems[0];
  }
}

// At the limit itself everything is held, written and read again whole.
TEST(CoordinateRange, PointsAtTheLimitGoRoundWhole) {
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    NativeEnv source;
    AddLine(source.doc, -kCoordinateLimit, -kCoordinateLimit, kCoordinateLimit, kCoordinateLimit);
    AddLine(source.doc, 0, 0, 1, 1);
    NativeEnv target;
    const Read read = format.read(target.doc, source.doc);
    EXPECT_TRUE(read.complete);
    EXPECT_TRUE(read.problems.empty());
    ASSERT_EQ(target.doc.GetEntityCount(), 2);
    const std::vector<Entity> entities = Entities(target.doc);
    EXPECT_EQ(entities[0].points[1].x, kCoordinateLimit);
    EXPECT_EQ(entities[0].points[0].y, -kCoordinateLimit);
  }
}

// The text writer used to print four decimals: small numbers lost their
// digits and the largest ones took hundreds of characters.
TEST(TextWriterNumbers, EveryCoordinateReadsBackExactly) {
  const double values[] = {0.1,     1.0 / 3.0, -2.5e-7, 123456789.123456789, 1e15, -1e15,
                           5e-324,  1.00005,   -0.0,    6.02214076e14,       2e-05};
  NativeEnv source;
  for (const double v : values) AddLine(source.doc, v, -v, v / 7.0, v / 3.0);
  const std::string text = Write(source.doc, PlainSwitches());
  NativeEnv target;
  ASSERT_EQ(Open(target.doc, text), AsciiReadStatus::kComplete);
  const std::vector<Entity> read = Entities(target.doc);
  ASSERT_EQ(read.size(), std::size(values));
  for (std::size_t i = 0; i < read.size(); ++i) {
    const double v = values[i];
    ASSERT_EQ(read[i].points.size(), 2u);
    EXPECT_EQ(read[i].points[0].x, v) << i;
    EXPECT_EQ(read[i].points[0].y, -v) << i;
    EXPECT_EQ(read[i].points[1].x, v / 7.0) << i;
    EXPECT_EQ(read[i].points[1].y, v / 3.0) << i;
  }
}

TEST(TextWriterNumbers, RealTextIsTheShortestExactForm) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{12.0, "12"}, {0.1, "0.1"}, {-3.5, "-3.5"}, {1e15, "1e+15"}, {2e-05, "2e-05"}, {-0.0, "-0"}};
  for (const auto& c : cases) EXPECT_STREQ(ascii::RealText(c.value).c_str(), c.text);
  EXPECT_STREQ(ascii::RealText(std::numeric_limits<double>::max()).c_str(), "1.7976931348623157e+308");
}
