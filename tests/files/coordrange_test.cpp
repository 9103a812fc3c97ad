// Drawings with a point beyond the coordinates the program holds: both
// drawing readers and the symbol readers leave that entity out, keep every
// other one and name it; a drawing read whole writes and reads again whole,
// an entity of the most points included. And the text writer's numbers read
// back exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <limits>
#include <string>
#include <vector>

#include "core/coordrange.h"
#include "core/entitylimits.h"
#include "core/pointbuffer.h"
#include "files/ascii_fixture.h"
#include "files/nativestreams.h"
#include "oldbinary_fixture.h"

using namespace nativefixture;
using namespace asciifixture;

namespace {

std::vector<std::uint8_t> SaveNative(CHALVDoc& doc) {
  CSaveBinary writer(doc, nullptr, NativeSaveSwitches::FromApp(HalvApp()));
  MemoryTagSink sink;
  EXPECT_TRUE(writer.WriteDrawing(sink));
  return sink.bytes();
}

// Two-point lines (x0, y0, x1, y1).
using Lines = std::vector<std::array<double, 4>>;

void AddLines(CHALVDoc& doc, const Lines& lines) {
  for (const auto& l : lines) AddLine(doc, l[0], l[1], l[2], l[3]);
}

// A symbol definition as a symbol reader built it: its corners, handles and
// records' points, and the problems the reader reported.
struct SymbolRead {
  bool built = false;
  PointRecord lower{}, upper{};
  std::vector<PointRecord> handles;
  std::vector<std::vector<PointRecord>> records;
  std::vector<std::string> problems;
};

SymbolRead TakeSymbol(bool built, SymbolCacheRecord& record, const nativestreams::RecordingHost& host) {
  SymbolRead out;
  out.built = built;
  out.problems = host.problems;
  if (!record.block) return out;
  {
    const platform::MemLockGuard<const std::uint8_t> bytes(record.block);
    const std::span<const std::uint8_t> block(bytes.get(), record.size);
    std::memcpy(&out.lower, block.data() + symbolblock::kLowerOffset, sizeof out.lower);
    std::memcpy(&out.upper, block.data() + symbolblock::kUpperOffset, sizeof out.upper);
    std::int32_t handleCount = 0;
    std::memcpy(&handleCount, block.data() + symbolblock::kHandleCountOffset, sizeof handleCount);
    out.handles.resize(static_cast<std::size_t>(std::clamp(handleCount, 0, 3)));
    std::memcpy(out.handles.data(), block.data() + symbolblock::kHandlesOffset, sizeof(PointRecord) * out.handles.size());
    EXPECT_TRUE(symbolblock::ForEachRecord(block, [&](const symbolblock::RecordView& view) {
      std::vector<PointRecord> points(view.pointCount);
      std::memcpy(points.data(), block.data() + view.pointsOffset, sizeof(PointRecord) * points.size());
      out.records.push_back(std::move(points));
      return true;
    })) << "the definition built is a valid one";
  }
  platform::MemFree(record.block);
  return out;
}

SymbolRead NativeSymbol(CHALVDoc& doc, const Lines& lines) {
  NativeEnv source;
  AddLines(source.doc, lines);
  const std::vector<std::uint8_t> bytes = SaveNative(source.doc);
  nativestreams::RecordingHost host;
  CRetrieveBinary reader(doc, &host);
  MemoryTagSource in(bytes);
  SymbolCacheRecord record;
  const bool built = reader.ReadSymbol(record, in);
  return TakeSymbol(built, record, host);
}

SymbolRead TextSymbol(CHALVDoc& doc, const Lines& lines) {
  NativeEnv source;
  AddLines(source.doc, lines);
  const std::string text = Write(source.doc, PlainSwitches());
  nativestreams::RecordingHost host;
  CHALVRetrieveAscii reader(doc, &host);
  ascii::AsciiMemorySource in(text);
  SymbolCacheRecord record;
  const bool built = reader.ReadSymbol(record, in);
  return TakeSymbol(built, record, host);
}

// The old binary format has no writer: the file is made by hand, framed by
// an extents record over every line as its writer framed it.
SymbolRead OldBinarySymbol(CHALVDoc& doc, const Lines& lines) {
  oldbinfixture::Builder b;
  b.Header(1000, 4, 8);  // 2-D, doubles
  double lowX = 0, lowY = 0, highX = 0, highY = 0;
  for (const auto& l : lines) {
    lowX = std::min({lowX, l[0], l[2]});
    lowY = std::min({lowY, l[1], l[3]});
    highX = std::max({highX, l[0], l[2]});
    highY = std::max({highY, l[1], l[3]});
  }
  // The extents record: the lower corner, then width and height.
  b.Head(1200, static_cast<std::int16_t>(4 * sizeof(double))).Put(lowX).Put(lowY).Put(highX - lowX).Put(highY - lowY);
  for (const auto& l : lines) b.Line(l[0], l[1], l[2], l[3]);
  b.End();
  nativestreams::RecordingHost host;
  CHALVRetrieveBinary reader(doc, &host);
  MemoryTagSource in(b.bytes);
  SymbolCacheRecord record;
  const bool built = reader.ReadSymbol(record, in);
  return TakeSymbol(built, record, host);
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

// A symbol's definition holds the coordinates a drawing holds: each symbol
// reader leaves out the entity with a far point, names it, and frames the
// definition by what it kept (the file's own frame took in the far point).
// The definitions had kept such points, and an insert's transform and
// extents then worked on them.
TEST(CoordinateRange, SymbolReadersLeaveOutTheFarEntityAndNameIt) {
  using SymbolReader = SymbolRead (*)(CHALVDoc&, const Lines&);
  const struct {
    const char* name;
    SymbolReader read;
  } readers[] = {{"native", NativeSymbol}, {"text", TextSymbol}, {"old binary", OldBinarySymbol}};
  for (const auto& reader : readers) {
    for (const double far : {1e16, 1e155, -1e300}) {
      SCOPED_TRACE(std::string(reader.name) + " " + std::to_string(far));
      NativeEnv target;
      const SymbolRead s = reader.read(target.doc, {{0, 0, 1, 1}, {far, 0, 1, 1}, {2, 3, 4, 5}});
      ASSERT_TRUE(s.built);
      ASSERT_EQ(s.records.size(), 2u);
      EXPECT_EQ(s.records[1][1].x, 4.0);
      ASSERT_EQ(s.problems.size(), 1u);
      EXPECT_NE(s.problems[0].find("Entity 2 (Vector)"), std::string::npos) << s.problems[0];
      EXPECT_NE(s.problems[0].find("±1e15"), std::string::npos) << s.problems[0];
      EXPECT_TRUE(InCoordinateRange(s.lower) && InCoordinateRange(s.upper));
      EXPECT_EQ(s.lower.x, 0.0);
      EXPECT_EQ(s.upper.y, 5.0);
      ASSERT_FALSE(s.handles.empty());
      for (const PointRecord& h : s.handles) EXPECT_TRUE(InCoordinateRange(h));
      EXPECT_EQ(target.doc.GetEntityCount(), 0) << "a symbol's entities never enter the drawing";
    }
  }
}

// A definition block with any point beyond the range is not valid (the
// symbol cache takes none, and no walk reads it), whichever reader or
// stored drawing it came from. The check had asked only for finite numbers.
TEST(CoordinateRange, ADefinitionWithAFarPointIsNotValid) {
  NativeEnv env;
  // A block as the reader makes it, to plant far numbers in.
  NativeEnv source;
  AddLine(source.doc, 0, 0, 1, 1);
  const std::vector<std::uint8_t> stream = SaveNative(source.doc);
  CRetrieveBinary reader(env.doc);
  MemoryTagSource in(stream);
  SymbolCacheRecord record;
  ASSERT_TRUE(reader.ReadSymbol(record, in));
  std::vector<std::uint8_t> block;
  {
    const platform::MemLockGuard<const std::uint8_t> bytes(record.block);
    block.assign(bytes.get(), bytes.get() + record.size);
  }
  platform::MemFree(record.block);
  ASSERT_TRUE(symbolblock::Validate(block));
  symbolblock::RecordView view;
  ASSERT_TRUE(symbolblock::ReadRecordAt(block, symbolblock::kRecordsOffset, view));
  const struct {
    const char* where;
    std::size_t offset;  // of a coordinate
  } places[] = {{"lower corner x", symbolblock::kLowerOffset},
                {"upper corner z", symbolblock::kUpperOffset + 2 * sizeof(double)},
                {"first handle y", symbolblock::kHandlesOffset + sizeof(double)},
                {"record point x", view.pointsOffset},
                {"last record point z", view.pointsOffset + sizeof(PointRecord) + 2 * sizeof(double)}};
  for (const auto& place : places) {
    for (const double far : {kCoordinateLimit * 2, -1e200, std::numeric_limits<double>::quiet_NaN()}) {
      SCOPED_TRACE(std::string(place.where) + " " + std::to_string(far));
      std::vector<std::uint8_t> planted = block;
      std::memcpy(planted.data() + place.offset, &far, sizeof far);
      EXPECT_FALSE(symbolblock::Validate(planted));
    }
    std::vector<std::uint8_t> atLimit = block;
    std::memcpy(atLimit.data() + place.offset, &kCoordinateLimit, sizeof kCoordinateLimit);
    EXPECT_TRUE(symbolblock::Validate(atLimit)) << place.where << ": the limit itself is held";
  }
}

// An entity of as many points as a drawing holds in one entity: the native
// reader had room for one point less and read the saved drawing as damaged.
TEST(EntityPointLimit, AnEntityOfTheMostPointsGoesRoundWhole) {
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    NativeEnv source;
    std::vector<PointRecord> points;
    for (int k = 0; k < kMaxEntityPoints; ++k) points.push_back(Pt(k, k % 5));
    ASSERT_EQ(source.doc.AddEntity(kEntVector, points.data(), kMaxEntityPoints, "", 0), 1);
    NativeEnv target;
    const Read read = format.read(target.doc, source.doc);
    EXPECT_TRUE(read.complete);
    EXPECT_TRUE(read.problems.empty());
    const std::vector<Entity> entities = Entities(target.doc);
    ASSERT_EQ(entities.size(), 1u);
    ASSERT_EQ(entities[0].points.size(), static_cast<std::size_t>(kMaxEntityPoints));
    EXPECT_EQ(entities[0].points.back().x, kMaxEntityPoints - 1.0);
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
