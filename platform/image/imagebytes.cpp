/*
 * Turns raw bytes into fields, and plain bytes into run-length codes and back. The cursor's reads
 * test the space left before they touch the block, and a failed one sets a flag that makes later
 * reads fail too, so callers may test once at the end. The 32-bit reads are two 16-bit ones behind
 * a single test. The packer appends to its output, while the unpacker fills a span whose size
 * tells it when to stop.
 */
#include "platform/image/imagebytes.h"

#include <algorithm>

namespace platform {

std::uint8_t ByteCursor::U8() {
  if (!Has(1)) return Fail(), 0;
  return bytes_[at_++];
}

std::uint16_t ByteCursor::Be16() {
  if (!Has(2)) return Fail(), 0;
  const std::uint16_t v = static_cast<std::uint16_t>((bytes_[at_] << 8) | bytes_[at_ + 1]);
  at_ += 2;
  return v;
}

std::uint32_t ByteCursor::Be32() {
  if (!Has(4)) return Fail(), 0;
  // The high half gets its own statement because the two operands of | have no fixed order of
  // evaluation.
  const std::uint32_t hi = Be16();
  return (hi << 16) | Be16();
}

std::uint16_t ByteCursor::Le16() {
  if (!Has(2)) return Fail(), 0;
  const std::uint16_t v = static_cast<std::uint16_t>(bytes_[at_] | (bytes_[at_ + 1] << 8));
  at_ += 2;
  return v;
}

std::uint32_t ByteCursor::Le32() {
  if (!Has(4)) return Fail(), 0;
  const std::uint32_t lo = Le16();
  return lo | (static_cast<std::uint32_t>(Le16()) << 16);
}

void ByteCursor::Skip(std::size_t count) {
  if (!Has(count)) return Fail();
  at_ += count;
}

std::span<const std::uint8_t> ByteCursor::Take(std::size_t count) {
  if (!Has(count)) return Fail(), std::span<const std::uint8_t>();
  const std::span<const std::uint8_t> taken = bytes_.subspan(at_, count);
  at_ += count;
  return taken;
}

void PackBits(const std::uint8_t* in, std::size_t n, std::vector<std::uint8_t>& out) {
  std::size_t i = 0;
  while (i < n) {
    std::size_t run = 1;
    while (i + run < n && run < 128 && in[i + run] == in[i]) ++run;
    if (run >= 2) {
      out.push_back(static_cast<std::uint8_t>(257 - run));
      out.push_back(in[i]);
      i += run;
      continue;
    }
    std::size_t literal = 1;
    // Stops before a byte that equals its successor, so that pair starts a run: 1 2 2 becomes 0 1,
    // then 255 2.
    while (i + literal < n && literal < 128 && !(i + literal + 1 < n && in[i + literal] == in[i + literal + 1]))
      ++literal;
    out.push_back(static_cast<std::uint8_t>(literal - 1));
    out.insert(out.end(), in + i, in + i + literal);
    i += literal;
  }
}

bool UnpackBits(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, std::size_t unitBytes) {
  std::size_t i = 0, o = 0;
  while (o < out.size()) {
    if (i >= in.size()) return false;
    const unsigned flag = in[i++];
    if (flag == 128) continue;
    // A flag of 254 gives 257 - 254 = 3 units, which is 6 bytes when unitBytes is 2.
    const std::size_t units = flag < 128 ? flag + 1u : 257u - flag;
    const std::size_t bytes = units * unitBytes;
    // o never exceeds the output size here, so the subtraction cannot wrap.
    if (bytes > out.size() - o) return false;
    if (flag < 128) {
      if (bytes > in.size() - i) return false;
      std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(i), bytes, out.begin() + static_cast<std::ptrdiff_t>(o));
      i += bytes;
    } else {
      if (unitBytes > in.size() - i) return false;
      for (std::size_t u = 0; u < units; ++u)
        std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(i), unitBytes,
                    out.begin() + static_cast<std::ptrdiff_t>(o + u * unitBytes));
      i += unitBytes;
    }
    o += bytes;
  }
  return true;
}

}  // namespace platform
