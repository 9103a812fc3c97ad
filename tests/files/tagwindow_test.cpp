// Sinks that hand out a window of their own memory: items written through a
// small window (so that lists, texts and blocks cross its end many times)
// give exactly the bytes of a plain sink, and a refused write closes it.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "files/tagstream.h"

namespace {

// Bytes land in a window of `size` bytes; a write that does not fit moves
// the window's bytes out first, then goes out whole. `refuseAfter` bytes
// moved out, every further slow write is refused.
class WindowSink : public TagSink {
 public:
  explicit WindowSink(std::size_t size, std::size_t refuseAfter = SIZE_MAX)
      : window_(size), refuseAfter_(refuseAfter) {
    Reopen();
  }
  const std::vector<std::uint8_t>& Bytes() {
    if (!failed()) MoveOut();
    return out_;
  }

 protected:
  bool WriteBytes(const void* data, std::size_t size) override {
    MoveOut();
    if (out_.size() + size > refuseAfter_) return false;
    const auto* p = static_cast<const std::uint8_t*>(data);
    out_.insert(out_.end(), p, p + size);
    return true;
  }

 private:
  void MoveOut() {
    out_.insert(out_.end(), window_.data(), WindowPosition());
    Reopen();
  }
  void Reopen() { SetWindow(window_.data(), window_.data() + window_.size()); }

  std::vector<std::uint8_t> window_;
  std::vector<std::uint8_t> out_;
  std::size_t refuseAfter_;
};

// The same items, in the same order, into any sink.
bool WriteMixedItems(TagSink& out) {
  std::vector<PointRecord> points;
  for (int i = 0; i < 150; ++i) points.push_back(PointRecord{i * 1.5, -i * 0.25, i * 3.0, 0.0, static_cast<std::uint8_t>(i)});
  std::vector<double> values(300);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = 0.5 * static_cast<double>(i);
  std::vector<std::uint8_t> block(5000);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 7);
  return WriteTag(out, 110) && WriteTagPointList(out, 3600, points, nullptr) &&
         WriteTagPointList(out, 3400, std::span(points).first(65), nullptr) && WriteTagWord(out, 6000, -2) &&
         WriteTagDoubleArray(out, 3000, values) && WriteTagString(out, 5000, "a name of some length") &&
         WriteTagString(out, 5001, "") && WriteTagBlock(out, 9000, "symbol", block) &&
         WriteTagBlock(out, 9001, "", {}) && WriteTagDouble3(out, 2200, 1.0, 2.0, 3.0) &&
         WriteTagLong4(out, 4700, 1, -2, 3, -4) && WriteTagByte(out, 4000, 9) && WriteTag(out, 111);
}

TEST(TagStream, WindowedSinksGiveTheBytesOfAPlainSink) {
  MemoryTagSink plain;
  ASSERT_TRUE(WriteMixedItems(plain));
  for (std::size_t window : {1u, 7u, 33u, 1000u, 1u << 20}) {
    WindowSink windowed(window);
    ASSERT_TRUE(WriteMixedItems(windowed)) << window;
    EXPECT_EQ(windowed.Bytes(), plain.bytes()) << "window of " << window << " bytes";
  }
}

TEST(TagStream, LongPointListsKeepCountAndEveryPoint) {
  // More points than one run of the writer's buffer, in both list kinds.
  std::vector<PointRecord> points;
  for (int i = 0; i < 200; ++i) points.push_back(PointRecord{double(i), double(-i), 0.5, 0.0, static_cast<std::uint8_t>(i % 3)});
  for (const std::uint16_t tag : {std::uint16_t{3400}, std::uint16_t{3600}}) {
    MemoryTagSink sink;
    ASSERT_TRUE(WriteTagPointList(sink, tag, points, nullptr));
    const std::size_t per = tag == 3600 ? 4 : 3;
    const auto& b = sink.bytes();
    ASSERT_EQ(b.size(), 4 + points.size() * per * 8);
    EXPECT_EQ(b[2] | (b[3] << 8), 200);
    for (std::size_t i = 0; i < points.size(); ++i) {
      double v[4];
      std::memcpy(v, b.data() + 4 + i * per * 8, per * 8);
      EXPECT_EQ(v[0], points[i].x);
      EXPECT_EQ(v[1], points[i].y);
      EXPECT_EQ(v[2], points[i].z);
      if (per == 4) {
        EXPECT_EQ(v[3], double(points[i].flag));
      }
    }
  }
}

TEST(TagStream, ARefusedWriteClosesTheWindow) {
  WindowSink sink(16, 40);
  std::vector<double> values(20, 1.0);  // 162 bytes: crosses the limit
  EXPECT_FALSE(WriteTagDoubleArray(sink, 3000, values));
  EXPECT_TRUE(sink.failed());
  // Even an item that would fit a fresh window is refused now.
  EXPECT_FALSE(WriteTag(sink, 110));
  EXPECT_FALSE(WriteTagByte(sink, 4000, 1));
  EXPECT_LE(sink.Bytes().size(), 40u);
}

}  // namespace
