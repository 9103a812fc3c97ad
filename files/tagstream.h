#pragma once
// The tagged drawing stream: a flat sequence of items, each a 16-bit tag and
// a payload whose size follows from the range the tag lies in. All numbers
// are little-endian and unaligned. These primitives write one item, read one
// payload and skip an unwanted item; the drawing writer and reader, the view
// layout and the animation data are built on them.
//
// Writers return false when the sink refuses bytes, when the tag does not lie
// in a range the routine's payload belongs to, or when a count does not fit
// its 16-bit field; nothing is written in the last two cases. Readers return
// true only when the whole payload was delivered and fits the caller's buffer.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "core/records.h"

namespace platform {
class Stream;
struct MemBlock;
using MemHandle = MemBlock*;
}
class CHALVDoc;

// ---- Byte sources and sinks --------------------------------------------------

class TagSink {
 public:
  virtual ~TagSink() = default;
  // Writes all bytes or returns false (and stays failed). Bytes that fit the
  // sink's window are copied there without a virtual call.
  bool Put(const void* data, std::size_t size) {
    if (window_ && size <= static_cast<std::size_t>(windowEnd_ - window_)) {
      std::memcpy(window_, data, size);
      window_ += size;
      return true;
    }
    return PutSlow(data, size);
  }
  bool failed() const { return failed_; }
  // The next `size` bytes of the window, taken: the caller fills all of
  // them. Null (nothing taken) when the window holds fewer; then Put.
  // Filling in place saves composing an item on the stack and copying it.
  std::uint8_t* TakeRoom(std::size_t size) {
    if (!window_ || size > static_cast<std::size_t>(windowEnd_ - window_)) return nullptr;
    std::uint8_t* room = window_;
    window_ += size;
    return room;
  }
  // Tells a sink that about `size` more bytes are coming, so that memory
  // of its own grows once instead of step by step. Only a hint.
  virtual void ExpectBytes(std::size_t) {}

 protected:
  // Called for bytes that do not fit the window (all bytes, without one).
  virtual bool WriteBytes(const void* data, std::size_t size) = 0;
  // A sink with memory of its own may hand out [begin, end) for Put to fill;
  // WindowPosition() tells how far it got. A failed sink has no window.
  void SetWindow(std::uint8_t* begin, std::uint8_t* end) {
    window_ = failed_ ? nullptr : begin;
    windowEnd_ = failed_ ? nullptr : end;
  }
  std::uint8_t* WindowPosition() const { return window_; }

 private:
  bool PutSlow(const void* data, std::size_t size);

  bool failed_ = false;
  std::uint8_t* window_ = nullptr;
  std::uint8_t* windowEnd_ = nullptr;
};

class TagSource {
 public:
  virtual ~TagSource() = default;
  TagSource() = default;
  TagSource(const TagSource&) = delete;
  TagSource& operator=(const TagSource&) = delete;
  // Delivers up to `size` bytes; fewer only at the end of the data or on error.
  std::size_t ReadBytes(void* buffer, std::size_t size);
  // True when exactly `size` bytes were delivered. Bytes already in the
  // source's window are copied without a virtual call.
  bool ReadExact(void* buffer, std::size_t size) {
    if (size <= Available()) {
      if (size > 0) std::memcpy(buffer, window_, size);
      window_ += size;
      return true;
    }
    return ReadExactSlow(buffer, size);
  }
  // Reads and discards `size` bytes; true when all of them were there.
  bool Discard(std::uint64_t size);
  // The bytes the source holds in all and those taken so far, for the
  // progress of a long read; a source that does not know gives 0 for both.
  virtual std::uint64_t TotalBytes() const { return 0; }
  virtual std::uint64_t TakenBytes() const { return 0; }
  // The next `size` bytes in place, consumed, when the window holds them
  // all; nullptr (and nothing consumed) when it does not.
  const std::uint8_t* TakeInPlace(std::size_t size) {
    if (size > Available()) return nullptr;
    const std::uint8_t* p = window_;
    window_ += size;
    return p;
  }

 protected:
  // Bytes past the window. A source either refills the window (Refill) or
  // delivers bytes straight into the caller's buffer (ReadMore).
  virtual bool Refill() { return false; }
  virtual std::size_t ReadMore(void*, std::size_t) { return 0; }
  void SetReadWindow(const std::uint8_t* begin, const std::uint8_t* end) {
    window_ = begin;
    windowEnd_ = end;
  }
  const std::uint8_t* ReadWindowPosition() const { return window_; }
  std::size_t Available() const { return static_cast<std::size_t>(windowEnd_ - window_); }

 private:
  bool ReadExactSlow(void* buffer, std::size_t size);

  const std::uint8_t* window_ = nullptr;
  const std::uint8_t* windowEnd_ = nullptr;
};

// Growing memory buffer.
class MemoryTagSink : public TagSink {
 public:
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  void ExpectBytes(std::size_t size) override;

 protected:
  bool WriteBytes(const void* data, std::size_t size) override;

 private:
  std::vector<std::uint8_t> bytes_;
};

// Growing movable memory block of the platform's allocator, as the
// clipboard's data is held: a block that cannot grow refuses the write.
class MovableMemoryTagSink : public TagSink {
 public:
  MovableMemoryTagSink() = default;
  ~MovableMemoryTagSink() override;
  MovableMemoryTagSink(const MovableMemoryTagSink&) = delete;
  MovableMemoryTagSink& operator=(const MovableMemoryTagSink&) = delete;
  // The bytes written so far (valid until the next write).
  std::span<const std::uint8_t> bytes() const;

 protected:
  bool WriteBytes(const void* data, std::size_t size) override;

 private:
  std::size_t Written() const;

  platform::MemHandle block_ = nullptr;
  std::uint8_t* base_ = nullptr;  // the block, locked while it is held
  std::size_t written_ = 0;       // bytes before the window
  std::size_t capacity_ = 0;
};

// Reads a caller's buffer, which must outlive the source.
class MemoryTagSource : public TagSource {
 public:
  explicit MemoryTagSource(std::span<const std::uint8_t> data) : data_(data) {
    SetReadWindow(data.data(), data.data() + data.size());
  }
  std::size_t position() const { return static_cast<std::size_t>(ReadWindowPosition() - data_.data()); }
  std::uint64_t TotalBytes() const override { return data_.size(); }
  std::uint64_t TakenBytes() const override { return position(); }

 private:
  std::span<const std::uint8_t> data_;
};

// A compound file stream, at its current position.
class StreamTagSink : public TagSink {
 public:
  explicit StreamTagSink(platform::Stream& stream) : stream_(stream) {}
  void ExpectBytes(std::size_t size) override;

 protected:
  bool WriteBytes(const void* data, std::size_t size) override;

 private:
  platform::Stream& stream_;
};

// A compound file stream from its current position, read ahead in pieces
// into a buffer of the source's own. The stream is left where the source
// stopped reading ahead, not where its reader stopped.
class StreamTagSource : public TagSource {
 public:
  explicit StreamTagSource(platform::Stream& stream);
  std::uint64_t TotalBytes() const override { return total_; }
  std::uint64_t TakenBytes() const override;

 protected:
  bool Refill() override;

 private:
  static constexpr std::size_t kPieceBytes = 64 * 1024;
  platform::Stream& stream_;
  std::uint64_t start_ = 0;  // the stream's position when the source was made
  std::uint64_t total_ = 0;  // bytes from there to the stream's end
  std::vector<std::uint8_t> piece_;
};

// A raw file descriptor owned by the caller; -1 means no source (every read
// fails). Nothing is read ahead: the descriptor stays at the last byte taken.
class FileTagSource : public TagSource {
 public:
  explicit FileTagSource(int fd) : fd_(fd) {}

 protected:
  std::size_t ReadMore(void* buffer, std::size_t size) override;

 private:
  int fd_;
};

// ---- Tag ranges ----------------------------------------------------------------

enum class TagPayload {
  kNone,        // 100-999: structure tags
  kDouble,      // 1000-1499
  kDouble2,     // 2000-2199
  kDouble3,     // 2200-2399: a point
  kDoubleList,  // 3000-3199: count, doubles
  kPairList,    // 3200-3399: count, pairs of doubles
  kPointList,   // 3400-3599: count, points (x, y, z)
  kPoint4List,  // 3600-3799: count, points (x, y, z, flag)
  kByte,        // 4000-4299
  kInt32,       // 4300-4499, 7000-7999
  kInt32x2,     // 4500-4699, 8000-8999
  kInt32x4,     // 4700-4799
  kText,        // 5000-5299: length, bytes
  kInt16,       // 6000-6299
  kBlock,       // 9000-9999: name length, name, block size, bytes
  kUndefined,   // everything else: cannot be skipped
};

TagPayload PayloadOfTag(std::uint16_t tag);

inline constexpr std::size_t kMaxTagCount = 65535;

// ---- Write primitives ----------------------------------------------------------

bool WriteTag(TagSink& out, std::uint16_t tag);
bool WriteTagWord(TagSink& out, std::uint16_t tag, std::int16_t value);
bool WriteTagLong(TagSink& out, std::uint16_t tag, std::int32_t value);
bool WriteTagLong2(TagSink& out, std::uint16_t tag, std::int32_t a, std::int32_t b);
bool WriteTagLong4(TagSink& out, std::uint16_t tag, std::int32_t a, std::int32_t b, std::int32_t c,
                   std::int32_t d);
bool WriteTagDouble(TagSink& out, std::uint16_t tag, double value);
bool WriteTagDouble2(TagSink& out, std::uint16_t tag, double a, double b);
bool WriteTagDouble3(TagSink& out, std::uint16_t tag, double x, double y, double z);
// At most 65535 values.
bool WriteTagDoubleArray(TagSink& out, std::uint16_t tag, std::span<const double> values);
// At most 65535 bytes of text.
bool WriteTagString(TagSink& out, std::uint16_t tag, std::string_view text);
bool WriteTagByte(TagSink& out, std::uint16_t tag, std::uint8_t value);
// x, y and z less the document's drawing origin (no document: origin 0, 0, 0).
bool WriteTagPoint(TagSink& out, std::uint16_t tag, const PointRecord& point, const CHALVDoc* doc);
// Count, then each point less the origin; in the 3600-3799 range each point's
// flag byte follows as a fourth double. At most 65535 points.
bool WriteTagPointList(TagSink& out, std::uint16_t tag, std::span<const PointRecord> points,
                       const CHALVDoc* doc);
// 9000-9999: name length, name (at most 65535 bytes), block size, the block.
bool WriteTagBlock(TagSink& out, std::uint16_t tag, std::string_view name,
                   std::span<const std::uint8_t> block);

// ---- Read primitives -----------------------------------------------------------

inline bool ReadBinWord(std::uint16_t& value, TagSource& in) {
  std::uint8_t b[2];
  if (!in.ReadExact(b, 2)) return false;
  value = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  return true;
}
// n 32-bit integers into out[0..n); fails when n exceeds out.size().
bool ReadBinInts(std::span<std::int32_t> out, TagSource& in, std::size_t n);
bool ReadBinLongs(std::span<std::int32_t> out, TagSource& in, std::size_t n);
// n doubles into out[0..n); fails as well when one is NaN or infinite (a
// drawing holds finite numbers only), the values having been stored.
bool ReadBinDoubles(std::span<double> out, TagSource& in, std::size_t n);
bool ReadBinBlock(std::span<std::uint8_t> out, std::size_t n, TagSource& in);
// n bytes, then a terminating zero at out[n]: out must hold n + 1 bytes. On a
// short read the bytes delivered are terminated.
bool ReadBinString(std::span<char> out, std::size_t n, TagSource& in);
bool ReadBinByte(std::uint8_t& value, TagSource& in);
// Count, then x, y, z of each point into out (w and flag left as they were).
// `count` gets the announced count on success and the number of records
// filled on failure. A count of 0 fails; a list longer than `out` is read to
// its end (so the stream stays in step) and fails, as does a list holding a
// coordinate (or flag) that is NaN or infinite.
bool ReadBinPointList(std::span<PointRecord> out, int& count, TagSource& in);
// As ReadBinPointList with a fourth double per point, stored as the flag byte.
bool ReadBinPointList4(std::span<PointRecord> out, int& count, TagSource& in);

// Reads and discards the payload of an item whose tag was already read.
bool SkipTaggedItem(std::uint16_t tag, TagSource& in);
