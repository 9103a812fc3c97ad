// Tagged drawing stream primitives.

#include "files/tagstream.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "document/halvdoc.h"
#include "platform/storage/compoundfile.h"
#include "platform/memory/memory.h"

// ---- Sources and sinks ---------------------------------------------------------

bool TagSink::PutSlow(const void* data, std::size_t size) {
  // A failure is final: after one failed write this refuses all further data, so a caller may go
  // on writing and find the failure at the end.
  if (failed_) return false;
  if (size > 0 && !WriteBytes(data, size)) {
    failed_ = true;
    // Dropping the window as well keeps later items from being placed in it after the failure.
    SetWindow(nullptr, nullptr);
  }
  return !failed_;
}

// Repeats until the full size has arrived, since one read may give less. On false, the bytes
// already taken stay consumed and the buffer is partly filled.
bool TagSource::ReadExactSlow(void* buffer, std::size_t size) {
  auto* p = static_cast<std::uint8_t*>(buffer);
  while (size > 0) {
    const std::size_t n = ReadBytes(p, size);
    if (n == 0) return false;
    p += n;
    size -= n;
  }
  return true;
}

std::size_t TagSource::ReadBytes(void* buffer, std::size_t size) {
  auto* p = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    // An empty window is refilled first. A source that cannot refill is read straight into the
    // caller's buffer through ReadMore, and only when that gives nothing as well does the loop end
    // with a short count.
    if (Available() == 0 && !Refill()) {
      const std::size_t n = ReadMore(p + done, size - done);
      if (n == 0) break;
      done += n;
      continue;
    }
    // A request larger than the window is served in several rounds: what is left is copied, then
    // the window is refilled.
    const std::size_t n = std::min(size - done, Available());
    std::memcpy(p + done, window_, n);
    window_ += n;
    done += n;
  }
  return done;
}

bool TagSource::Discard(std::uint64_t size) {
  // Bytes in the window are passed over without being copied.
  const std::size_t inWindow = static_cast<std::size_t>(std::min<std::uint64_t>(size, Available()));
  window_ += inWindow;
  size -= inWindow;
  std::uint8_t scratch[260];
  while (size > 0) {
    // The rest is read into the scratch buffer and forgotten: 600 bytes go as 260, 260 and 80.
    // Running out of input on the way gives false.
    const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(size, sizeof scratch));
    if (!ReadExact(scratch, piece)) return false;
    size -= piece;
  }
  return true;
}

bool MemoryTagSink::WriteBytes(const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  try {
    bytes_.insert(bytes_.end(), p, p + size);
  } catch (const std::bad_alloc&) {
    // Lack of memory becomes an ordinary write failure, which PutSlow then remembers.
    return false;
  }
  return true;
}

void MemoryTagSink::ExpectBytes(std::size_t size) {
  // Written as a subtraction so that the sum cannot wrap; a request beyond the vector's maximum is
  // ignored, as the call is no more than a hint.
  if (size > bytes_.max_size() - bytes_.size()) return;
  try {
    bytes_.reserve(bytes_.size() + size);
  } catch (const std::bad_alloc&) {
    // Growing as the bytes come will do.
  }
}

MovableMemoryTagSink::~MovableMemoryTagSink() {
  if (!block_) return;
  // The block can exist without being locked, when locking it after a change of size failed, so
  // the lock is tested separately.
  if (base_) platform::MemUnlock(block_);
  platform::MemFree(block_);
}

std::size_t MovableMemoryTagSink::Written() const {
  // Items are filled directly in the window without a call to WriteBytes, so while a window is
  // open its position, not written_, tells how much has been written.
  std::uint8_t* at = WindowPosition();
  return at ? static_cast<std::size_t>(at - base_) : written_;
}

std::span<const std::uint8_t> MovableMemoryTagSink::bytes() const {
  return base_ ? std::span<const std::uint8_t>(base_, Written()) : std::span<const std::uint8_t>();
}

bool MovableMemoryTagSink::WriteBytes(const void* data, std::size_t size) {
  // The count must be taken before the window is dropped, since the window's position is what
  // Written reads it from.
  written_ = Written();
  SetWindow(nullptr, nullptr);
  if (size > capacity_ - written_) {
    // Doubling keeps the copies of a long stream few.
    constexpr std::size_t kFirstBlockBytes = 64 * 1024;
    // The largest of three sizes: 64 KB for the first block, twice the old capacity, or what this
    // write needs. Small writes thus give 64, 128 and 256 KB, while a single 1 MB write into an
    // empty sink gets exactly 1 MB.
    const std::size_t wanted = std::max({kFirstBlockBytes, 2 * capacity_, written_ + size});
    // The block is unlocked for the change of size because it may move; base_ is cleared since the
    // old address no longer holds.
    if (base_) platform::MemUnlock(block_);
    base_ = nullptr;
    platform::MemHandle grown = block_ ? platform::MemReAlloc(block_, wanted, platform::kMemMoveable)
                                       : platform::MemAlloc(platform::kMemMoveable, wanted);
    if (!grown) {
      // The old block is locked again when growing fails, so that bytes() can still show what was
      // written before.
      base_ = block_ ? static_cast<std::uint8_t*>(platform::MemLock(block_)) : nullptr;
      return false;
    }
    block_ = grown;
    base_ = static_cast<std::uint8_t*>(platform::MemLock(block_));
    if (!base_) return false;
    capacity_ = wanted;
  }
  std::memcpy(base_ + written_, data, size);
  written_ += size;
  // The unused rest of the block becomes the new window, so the items that follow can be written
  // in place until it is full.
  SetWindow(base_ + written_, base_ + capacity_);
  return true;
}

// Reserve is given a size counted from the start of the stream, so the present position is added.
void StreamTagSink::ExpectBytes(std::size_t size) { stream_.Reserve(stream_.Position() + size); }

bool StreamTagSink::WriteBytes(const void* data, std::size_t size) {
  return stream_.Write(data, size) == platform::StorageError::kOk;
}

// The source counts from the stream's position at this moment, not from its start; a position at
// or past the end gives a total of 0. total_ is computed from start_, so start_ must stay declared
// before it in the class.
StreamTagSource::StreamTagSource(platform::Stream& stream)
    : stream_(stream), start_(stream.Position()), total_(stream.Size() > start_ ? stream.Size() - start_ : 0) {}

std::uint64_t StreamTagSource::TakenBytes() const {
  const std::uint64_t read = stream_.Position() > start_ ? stream_.Position() - start_ : 0;
  // The stream runs ahead of the reader by whatever still lies in the window. With 4096 bytes read
  // from the stream and 100 of them unused, 3996 have been taken.
  return read > Available() ? read - Available() : 0;
}

bool StreamTagSource::Refill() {
  // The buffer is made on the first refill and then reused, so a source that is never read costs
  // no memory for it.
  if (piece_.empty()) {
    try {
      piece_.resize(kPieceBytes);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  const std::size_t n = stream_.Read(piece_.data(), piece_.size());
  // Set even when nothing was read: the window is then empty, and the result tells ReadBytes that
  // there was no refill.
  SetReadWindow(piece_.data(), piece_.data() + n);
  return n > 0;
}

std::size_t FileTagSource::ReadMore(void* buffer, std::size_t size) {
  if (fd_ < 0) return 0;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, size);
    // A read interrupted by a signal has delivered nothing and is simply repeated; other errors
    // give 0, the same as the end of the file.
    if (n < 0 && errno == EINTR) continue;
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }
}

// ---- Encoding ------------------------------------------------------------------

namespace {

// Little-endian item head being assembled before it goes out in one piece:
// the tag and the fixed part of its payload. Variable parts (texts, lists,
// blocks) follow it in their own Put calls, so an item never needs the heap.
// One fixed-size item, filled in the sink's window where it has room
// (else in a buffer of its own, put whole by Send).
class Item {
 public:
  // `payloadBytes` must match what is then filled in exactly: the room is taken from the sink at
  // once, and nothing checks the count later. Tag and payload together must also fit spare_; the
  // largest is 2 + 24 = 26 bytes.
  Item(TagSink& out, std::uint16_t tag, std::size_t payloadBytes) : out_(out), size_(2 + payloadBytes) {
    at_ = out.TakeRoom(size_);
    if (!at_) at_ = spare_;
    U16(tag);
  }
  // A copy would be wrong: its at_ could still point into the spare buffer of the item it came
  // from.
  Item(const Item&) = delete;
  Item& operator=(const Item&) = delete;
  void U16(std::uint16_t v) { Bytes(v, 2); }
  void I32(std::int32_t v) { Bytes(static_cast<std::uint32_t>(v), 4); }
  void F64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Bytes(bits, 8);
  }
  void U8(std::uint8_t v) { Bytes(v, 1); }
  // Every byte of the item must have been filled.
  bool Send() { return at_ != spare_ || out_.Put(spare_, size_); }

 private:
  void Bytes(std::uint64_t v, int n) {
    // On a little-endian machine the low bytes of `v` come first in memory, so copying the first n
    // gives the file's order directly: 5000 in two bytes is 0x88 0x13. Other machines take the
    // bytes out by shifting.
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(at_ + used_, &v, static_cast<std::size_t>(n));
    } else {
      for (int i = 0; i < n; ++i) at_[used_ + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    used_ += static_cast<std::size_t>(n);
  }
  TagSink& out_;
  std::size_t size_;
  std::uint8_t* at_ = nullptr;
  std::size_t used_ = 0;
  // The largest fixed item: a tag and three doubles.
  std::uint8_t spare_[32];
};

// A double as its 8 little-endian bytes.
void PutF64(std::uint8_t* d, double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  if constexpr (std::endian::native != std::endian::little) {
    for (int i = 0; i < 8; ++i) d[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  } else {
    std::memcpy(d, &bits, sizeof bits);
  }
}

std::int32_t Le32(const std::uint8_t* p) {
  // Put together as unsigned and converted at the end, so four bytes of 0xFF give -1 without a
  // shift into the sign bit.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                   (static_cast<std::uint32_t>(p[2]) << 16) |
                                   (static_cast<std::uint32_t>(p[3]) << 24));
}
double LeF64(const std::uint8_t* p) {
  std::uint64_t bits = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&bits, p, sizeof bits);
  } else {
    // Starts with the highest byte, so that the first byte of the file ends up lowest.
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  }
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

constexpr bool In(std::uint16_t tag, std::uint16_t lo, std::uint16_t hi) { return tag >= lo && tag <= hi; }

void Origin(const CHALVDoc* doc, double o[3]) {
  // Without a document the origin is zero, and points are written with their coordinates
  // unchanged.
  o[0] = o[1] = o[2] = 0.0;
  if (!doc) return;
  const double* origin = doc->GetOrigin();
  o[0] = origin[0];
  o[1] = origin[1];
  o[2] = origin[2];
}

// The flag byte carried as a double: truncated, low byte kept. Values that
// are not finite or do not fit an integer give 0 instead of undefined results.
std::uint8_t FlagFromDouble(double v) {
  // The limits allow for truncation towards zero, so -2147483648.5 still passes. Within them 257.9
  // becomes 257 and then 1, and -1.0 becomes 255.
  if (!std::isfinite(v) || v <= -2147483649.0 || v >= 2147483648.0) return 0;
  return static_cast<std::uint8_t>(static_cast<std::int64_t>(v) & 0xFF);
}

// The number of doubles in one element of a list payload; 0 tells SkipPayload that the payload is
// not such a list.
std::size_t PointListDoubles(TagPayload p) {
  switch (p) {
    case TagPayload::kDoubleList: return 1;
    case TagPayload::kPairList: return 2;
    case TagPayload::kPointList: return 3;
    case TagPayload::kPoint4List: return 4;
    default: return 0;
  }
}

// Size in bytes of payloads whose length follows from the tag alone. For the rest 0 is returned,
// and their length has to be read from the stream.
std::size_t FixedPayloadSize(TagPayload p) {
  switch (p) {
    case TagPayload::kDouble: return 8;
    case TagPayload::kDouble2: return 16;
    case TagPayload::kDouble3: return 24;
    case TagPayload::kByte: return 1;
    case TagPayload::kInt32: return 4;
    case TagPayload::kInt32x2: return 8;
    case TagPayload::kInt32x4: return 16;
    case TagPayload::kInt16: return 2;
    default: return 0;
  }
}

// The ranges do not overlap, so their order does not matter. Tags in the gaps, such as 1500 to
// 1999, and those from 10000 on are undefined.
constexpr TagPayload PayloadByRange(std::uint16_t tag) {
  if (In(tag, 100, 999)) return TagPayload::kNone;
  if (In(tag, 1000, 1499)) return TagPayload::kDouble;
  if (In(tag, 2000, 2199)) return TagPayload::kDouble2;
  if (In(tag, 2200, 2399)) return TagPayload::kDouble3;
  if (In(tag, 3000, 3199)) return TagPayload::kDoubleList;
  if (In(tag, 3200, 3399)) return TagPayload::kPairList;
  if (In(tag, 3400, 3599)) return TagPayload::kPointList;
  if (In(tag, 3600, 3799)) return TagPayload::kPoint4List;
  if (In(tag, 4000, 4299)) return TagPayload::kByte;
  if (In(tag, 4300, 4499) || In(tag, 7000, 7999)) return TagPayload::kInt32;
  if (In(tag, 4500, 4699) || In(tag, 8000, 8999)) return TagPayload::kInt32x2;
  if (In(tag, 4700, 4799)) return TagPayload::kInt32x4;
  if (In(tag, 5000, 5299)) return TagPayload::kText;
  if (In(tag, 6000, 6299)) return TagPayload::kInt16;
  if (In(tag, 9000, 9999)) return TagPayload::kBlock;
  return TagPayload::kUndefined;
}

// Every range starts and ends on a whole hundred, so the payload of a tag
// below 10000 is that of its hundred: one table look-up per item.
constexpr std::size_t kTagHundreds = 100;

struct PayloadTable {
  TagPayload byHundred[kTagHundreds] = {};
  constexpr PayloadTable() {
    // The first tag of a hundred stands for all of it. That holds only while no range begins or
    // ends inside a hundred, which the static assertions below enforce.
    for (std::size_t h = 0; h < kTagHundreds; ++h) byHundred[h] = PayloadByRange(static_cast<std::uint16_t>(h * 100));
  }
};

constexpr PayloadTable kPayloads;

constexpr TagPayload PayloadByTable(std::uint16_t tag) {
  // Tag 2250 falls in hundred 22 and gives three doubles; tag 12000 falls in hundred 120, beyond
  // the table, and is undefined.
  const std::size_t hundred = tag / 100;
  return hundred < kTagHundreds ? kPayloads.byHundred[hundred] : TagPayload::kUndefined;
}

// Compares the table with the ranges for the tags from `first` up to but not including `end`. The
// counter has 32 bits because the last `end` is 0x10000, which a 16-bit tag cannot hold.
constexpr bool TableMatchesRanges(std::uint32_t first, std::uint32_t end) {
  for (std::uint32_t tag = first; tag < end; ++tag) {
    const auto t = static_cast<std::uint16_t>(tag);
    if (PayloadByTable(t) != PayloadByRange(t)) return false;
  }
  return true;
}

// Every tag is checked, a block of tags per constant evaluation, so that no
// single evaluation runs past a compiler's step limit.
constexpr std::uint32_t kTagsPerCheck = 0x2000;
template <std::uint32_t Block>
struct TagBlockCheck {
  static_assert(TableMatchesRanges(Block * kTagsPerCheck, (Block + 1) * kTagsPerCheck),
                "a tag range does not start or end on a whole hundred");
  static constexpr bool kChecked = true;
};
template <std::uint32_t... Blocks>
constexpr bool AllTagBlocksChecked(std::integer_sequence<std::uint32_t, Blocks...>) {
  // Naming each block's member makes the compiler instantiate that block, and with it the
  // assertion inside.
  return (TagBlockCheck<Blocks>::kChecked && ...);
}
// Eight blocks of 8192 tags cover all 65536. Changing a range so that it splits a hundred stops
// the build here.
static_assert(AllTagBlocksChecked(std::make_integer_sequence<std::uint32_t, 0x10000 / kTagsPerCheck>{}));

}  // namespace

TagPayload PayloadOfTag(std::uint16_t tag) { return PayloadByTable(tag); }

// ---- Write primitives ----------------------------------------------------------

bool WriteTag(TagSink& out, std::uint16_t tag) {
  // Like the writers below, this refuses a tag whose range promises another payload, and does so
  // before anything is written. A reader finds an item's length through its tag, so a mismatch
  // would put it out of step for the rest of the stream.
  if (PayloadByTable(tag) != TagPayload::kNone) return false;
  return Item(out, tag, 0).Send();
}

bool WriteTagWord(TagSink& out, std::uint16_t tag, std::int16_t value) {
  if (PayloadByTable(tag) != TagPayload::kInt16) return false;
  Item item(out, tag, 2);
  // The bits are kept as they are, so -1 is stored as 0xFFFF.
  item.U16(static_cast<std::uint16_t>(value));
  return item.Send();
}

bool WriteTagLong(TagSink& out, std::uint16_t tag, std::int32_t value) {
  if (PayloadByTable(tag) != TagPayload::kInt32) return false;
  Item item(out, tag, 4);
  item.I32(value);
  return item.Send();
}

bool WriteTagLong2(TagSink& out, std::uint16_t tag, std::int32_t a, std::int32_t b) {
  if (PayloadByTable(tag) != TagPayload::kInt32x2) return false;
  Item item(out, tag, 8);
  item.I32(a);
  item.I32(b);
  return item.Send();
}

bool WriteTagLong4(TagSink& out, std::uint16_t tag, std::int32_t a, std::int32_t b, std::int32_t c,
                   std::int32_t d) {
  if (PayloadByTable(tag) != TagPayload::kInt32x4) return false;
  Item item(out, tag, 16);
  for (std::int32_t v : {a, b, c, d}) item.I32(v);
  return item.Send();
}

bool WriteTagDouble(TagSink& out, std::uint16_t tag, double value) {
  if (PayloadByTable(tag) != TagPayload::kDouble) return false;
  Item item(out, tag, 8);
  item.F64(value);
  return item.Send();
}

bool WriteTagDouble2(TagSink& out, std::uint16_t tag, double a, double b) {
  if (PayloadByTable(tag) != TagPayload::kDouble2) return false;
  Item item(out, tag, 16);
  item.F64(a);
  item.F64(b);
  return item.Send();
}

bool WriteTagDouble3(TagSink& out, std::uint16_t tag, double x, double y, double z) {
  if (PayloadByTable(tag) != TagPayload::kDouble3) return false;
  Item item(out, tag, 24);
  item.F64(x);
  item.F64(y);
  item.F64(z);
  return item.Send();
}

bool WriteTagDoubleArray(TagSink& out, std::uint16_t tag, std::span<const double> values) {
  // Lists longer than kMaxTagCount are refused whole instead of being cut, before the head goes
  // out.
  if (PayloadByTable(tag) != TagPayload::kDoubleList || values.size() > kMaxTagCount) return false;
  Item head(out, tag, 2);
  head.U16(static_cast<std::uint16_t>(values.size()));
  if (!head.Send()) return false;
  for (double v : values) {
    std::uint8_t d[8];
    PutF64(d, v);
    if (!out.Put(d, sizeof d)) return false;
  }
  return true;
}

bool WriteTagString(TagSink& out, std::uint16_t tag, std::string_view text) {
  if (PayloadByTable(tag) != TagPayload::kText || text.size() > kMaxTagCount) return false;
  Item item(out, tag, 2);
  item.U16(static_cast<std::uint16_t>(text.size()));
  // The text follows its length without a terminator: a title of 17 letters takes 2 + 2 + 17 = 21
  // bytes. An empty text is just the tag and a zero length.
  return item.Send() && (text.empty() || out.Put(text.data(), text.size()));
}

bool WriteTagByte(TagSink& out, std::uint16_t tag, std::uint8_t value) {
  if (PayloadByTable(tag) != TagPayload::kByte) return false;
  Item item(out, tag, 1);
  item.U8(value);
  return item.Send();
}

bool WriteTagPoint(TagSink& out, std::uint16_t tag, const PointRecord& point, const CHALVDoc* doc) {
  double o[3];
  Origin(doc, o);
  // Coordinates are stored relative to the document's origin: x = 110 with an origin at 100 is
  // written as 10. The point's flag is not part of this item.
  return WriteTagDouble3(out, tag, point.x - o[0], point.y - o[1], point.z - o[2]);
}

bool WriteTagPointList(TagSink& out, std::uint16_t tag, std::span<const PointRecord> points,
                       const CHALVDoc* doc) {
  const TagPayload kind = PayloadByTable(tag);
  // The tag alone decides the form: kPoint4List tags carry the flag as a fourth double, kPointList
  // tags leave it out.
  if ((kind != TagPayload::kPointList && kind != TagPayload::kPoint4List) || points.size() > kMaxTagCount) {
    return false;
  }
  double o[3];
  Origin(doc, o);
  Item head(out, tag, 2);
  head.U16(static_cast<std::uint16_t>(points.size()));
  if (!head.Send()) return false;
  const bool withFlag = kind == TagPayload::kPoint4List;
  const std::size_t pointBytes = withFlag ? 32 : 24;
  auto encode = [&o, withFlag](std::uint8_t* d, const PointRecord& p) {
    PutF64(d, p.x - o[0]);
    PutF64(d + 8, p.y - o[1]);
    PutF64(d + 16, p.z - o[2]);
    if (withFlag) PutF64(d + 24, static_cast<double>(p.flag));
  };
  // The usual case: the whole list fits the sink's window.
  if (std::uint8_t* room = out.TakeRoom(points.size() * pointBytes)) {
    for (const PointRecord& p : points) {
      encode(room, p);
      room += pointBytes;
    }
    return true;
  }
  // Else the points go out in runs of a stack buffer: no heap for long lists.
  constexpr std::size_t kRunPoints = 64;
  std::uint8_t run[kRunPoints * 32];
  std::size_t used = 0;
  for (const PointRecord& p : points) {
    encode(run + used, p);
    used += pointBytes;
    // The buffer is sized for 32-byte points. A run is 64 points in either form, 1536 bytes
    // without flags and 2048 with them, so no point is split between two runs.
    if (used == kRunPoints * pointBytes) {
      if (!out.Put(run, used)) return false;
      used = 0;
    }
  }
  // Sends the last, partly filled run, which is empty when the number of points is a multiple of
  // 64.
  return out.Put(run, used);
}

bool WriteTagBlock(TagSink& out, std::uint16_t tag, std::string_view name,
                   std::span<const std::uint8_t> block) {
  // The block's size is read back as a signed 32-bit number and refused when negative, so larger
  // blocks are not written.
  if (PayloadByTable(tag) != TagPayload::kBlock || name.size() > kMaxTagCount ||
      block.size() > 0x7FFFFFFFu) {
    return false;
  }
  Item head(out, tag, 2);
  head.U16(static_cast<std::uint16_t>(name.size()));
  std::uint8_t size[4];
  const auto n = static_cast<std::uint32_t>(block.size());
  for (int i = 0; i < 4; ++i) size[i] = static_cast<std::uint8_t>(n >> (8 * i));
  // The order in the stream is tag, name length, name, four-byte size, bytes. The first part that
  // fails stops the rest.
  return head.Send() && (name.empty() || out.Put(name.data(), name.size())) && out.Put(size, sizeof size) &&
         (block.empty() || out.Put(block.data(), block.size()));
}

// ---- Read primitives -----------------------------------------------------------

bool ReadBinInts(std::span<std::int32_t> out, TagSource& in, std::size_t n) {
  if (n > out.size()) return false;
  // When all the numbers lie in the window they are decoded where they are; otherwise they are
  // read one at a time, so that a number split across two windows still comes out whole.
  if (const std::uint8_t* p = in.TakeInPlace(4 * n)) {
    for (std::size_t i = 0; i < n; ++i) out[i] = Le32(p + 4 * i);
    return true;
  }
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t b[4];
    // On a short source the numbers read so far stay in `out`, so the array must not be used after
    // a false result.
    if (!in.ReadExact(b, 4)) return false;
    out[i] = Le32(b);
  }
  return true;
}

bool ReadBinLongs(std::span<std::int32_t> out, TagSource& in, std::size_t n) {
  return ReadBinInts(out, in, n);
}

// Numbers of a drawing are finite: NaN or an infinity is damage, refused
// where the number is read.
bool AllFinite(std::span<const double> values) {
  bool finite = true;
  // Runs through the whole list without an early exit; an empty list counts as finite.
  for (const double v : values) finite &= std::isfinite(v);
  return finite;
}

bool ReadBinDoubles(std::span<double> out, TagSource& in, std::size_t n) {
  if (n > out.size()) return false;
  if (const std::uint8_t* p = in.TakeInPlace(8 * n)) {
    for (std::size_t i = 0; i < n; ++i) out[i] = LeF64(p + 8 * i);
    // The numbers are already stored and the source stands behind them when this test fails; only
    // the result tells the caller to refuse them.
    return AllFinite(out.first(n));
  }
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t b[8];
    if (!in.ReadExact(b, 8)) return false;
    out[i] = LeF64(b);
  }
  return AllFinite(out.first(n));
}

bool ReadBinBlock(std::span<std::uint8_t> out, std::size_t n, TagSource& in) {
  if (n > out.size()) return false;
  return in.ReadExact(out.data(), n);
}

bool ReadBinString(std::span<char> out, std::size_t n, TagSource& in) {
  // One place is kept for the terminator, so a buffer of 20 takes at most 19 characters. A longer
  // text is refused with nothing read.
  if (out.empty() || n > out.size() - 1) return false;
  std::size_t done = 0;
  while (done < n) {
    const std::size_t got = in.ReadBytes(out.data() + done, n - done);
    if (got == 0) break;
    done += got;
  }
  // Terminated after a short read too, so the buffer holds a proper string even when the result is
  // false.
  out[done] = '\0';
  return done == n;
}

bool ReadBinByte(std::uint8_t& value, TagSource& in) { return in.ReadExact(&value, 1); }

namespace {

// Stores one point; false when a coordinate (or the flag) is not finite.
bool StorePoint(PointRecord& out, const std::uint8_t* p, bool withFlag) {
  // The fields are stored before they are tested. Without the flag form, out.flag keeps the value
  // it had.
  out.x = LeF64(p);
  out.y = LeF64(p + 8);
  out.z = LeF64(p + 16);
  bool finite = std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
  if (withFlag) {
    const double flag = LeF64(p + 24);
    finite &= std::isfinite(flag);
    out.flag = FlagFromDouble(flag);
  }
  return finite;
}

bool ReadPoints(std::span<PointRecord> out, int& count, TagSource& in, bool withFlag) {
  count = 0;
  std::uint16_t announced = 0;
  if (!ReadBinWord(announced, in)) return false;
  const std::size_t pointBytes = withFlag ? 32 : 24;
  // Taking the list in place is tried only when `out` can hold all of it; longer lists go through
  // the loop below.
  if (announced > 0 && announced <= out.size()) {
    // The usual case: the whole list lies in the source's window.
    if (const std::uint8_t* p = in.TakeInPlace(pointBytes * announced)) {
      bool finite = true;
      // The list is decoded to its end even after a bad number, so `count` is complete and the
      // source stands behind the list either way.
      for (std::size_t i = 0; i < announced; ++i) finite &= StorePoint(out[i], p + pointBytes * i, withFlag);
      count = announced;
      return finite;
    }
  }
  bool finite = true;
  for (std::size_t i = 0; i < announced; ++i) {
    std::uint8_t b[32];
    if (!in.ReadExact(b, pointBytes)) return false;
    // With 10 points announced and room for 4, all 10 are read, the first 4 are kept, `count` is 4
    // and the result is false. The source is left at the next item, so the caller can still go on.
    if (i >= out.size()) continue;  // read on to the end of the list, keep nothing
    finite &= StorePoint(out[i], b, withFlag);
    count = static_cast<int>(i + 1);
  }
  // An empty list also gives false, with `count` at 0; a caller can tell it from a list that was
  // too long by that count.
  if (announced == 0 || announced > out.size()) return false;
  count = announced;
  return finite;
}

// Fixed payloads and lists; structures and undefined tags are handled by the caller.
bool SkipPayload(TagPayload kind, TagSource& in) {
  if (const std::size_t size = FixedPayloadSize(kind); size > 0) return in.Discard(size);
  if (const std::size_t per = PointListDoubles(kind); per > 0) {
    std::uint16_t count = 0;
    if (!ReadBinWord(count, in)) return false;
    // Computed in 64 bits from the count in the stream: three points of three doubles are 8 x 3 x
    // 3 = 72 bytes.
    return in.Discard(std::uint64_t{8} * per * count);
  }
  if (kind == TagPayload::kText) {
    std::uint16_t length = 0;
    return ReadBinWord(length, in) && in.Discard(length);
  }
  if (kind == TagPayload::kBlock) {
    std::uint16_t nameLength = 0;
    std::int32_t size = 0;
    // The parts must be taken in this order, as each length lies behind the part before it. A
    // negative size is refused before the conversion, which would turn it into an enormous skip.
    return ReadBinWord(nameLength, in) && in.Discard(nameLength) &&
           ReadBinLongs(std::span<std::int32_t>(&size, 1), in, 1) && size >= 0 &&
           in.Discard(static_cast<std::uint64_t>(size));
  }
  return false;
}

}  // namespace

bool ReadBinPointList(std::span<PointRecord> out, int& count, TagSource& in) {
  return ReadPoints(out, count, in, false);
}

bool ReadBinPointList4(std::span<PointRecord> out, int& count, TagSource& in) {
  return ReadPoints(out, count, in, true);
}

bool SkipTaggedItem(std::uint16_t tag, TagSource& in) {
  const TagPayload kind = PayloadByTable(tag);
  // An undefined tag gives no clue to its length, so it cannot be skipped and the read fails.
  if (kind != TagPayload::kNone) return kind != TagPayload::kUndefined && SkipPayload(kind, in);
  // A structure runs to the tag one above its own at the same level; nested
  // structures are tracked on a stack instead of by recursion, so deeply
  // nested input cannot exhaust the call stack.
  std::vector<std::uint16_t> ends{static_cast<std::uint16_t>(tag + 1)};
  while (!ends.empty()) {
    std::uint16_t next = 0;
    if (!ReadBinWord(next, in)) return false;
    // The end tag is tested first because it usually lies in the structure range itself and would
    // otherwise open another level. For tag 100, the sequence 200, 201, 101 opens and closes one
    // nested structure and then ends the outer one.
    if (next == ends.back()) {
      ends.pop_back();
      continue;
    }
    const TagPayload nested = PayloadOfTag(next);
    if (nested == TagPayload::kNone) {
      // The stack grows by one entry for each open structure, and each entry has cost two bytes of
      // input, so its size is bounded by the length of the stream.
      ends.push_back(static_cast<std::uint16_t>(next + 1));
    } else if (nested == TagPayload::kUndefined || !SkipPayload(nested, in)) {
      return false;
    }
  }
  return true;
}
