// ZSoft PCX: a 128-byte header, then each row as its planes one after the
// other, `bytesPerLine` bytes each, run-length coded as a whole (a byte of
// the two top bits set counts the next byte 1 to 63 times; runs may go on
// into the next plane or row, as some writers let them).

#include <algorithm>
#include <array>
#include <vector>

#include "platform/draw/rasterimage.h"
#include "platform/image/imagebytes.h"
#include "platform/image/imageheaders.h"
#include "platform/image/imageread.h"
#include "platform/image/imagesave.h"

namespace platform {
namespace {

constexpr std::size_t kPcxTableBytes = 769;  // the marker 12 and 256 colours at the end
constexpr std::uint8_t kPcxTableMarker = 12;

struct PcxLayout {
  int bits = 0;
  int planes = 0;
  int width = 0;
  int height = 0;
  std::size_t bytesPerLine = 0;
  bool runs = true;
};

std::uint32_t Opaque(unsigned r, unsigned g, unsigned b) { return 0xFF000000u | (r << 16) | (g << 8) | b; }

ImageReadError ParsePcx(std::span<const std::uint8_t> bytes, PcxLayout* out, PcxHeader* headerOut = nullptr) {
  // One marker byte: the version and coding must be a PCX's too.
  if (bytes.size() < 4 || bytes[0] != kPcxMarker) return ImageReadError::kNotThisFormat;
  const unsigned version = bytes[1], encoding = bytes[2], bits = bytes[3];
  if (version > 5 || version == 1 || encoding > 1) return ImageReadError::kNotThisFormat;
  PcxHeader h;
  if (!ReadPcxHeaderFields(bytes, &h)) return ImageReadError::kTruncated;
  const unsigned planes = h.planes;
  const bool known = (bits == 1 && planes >= 1 && planes <= 4) || ((bits == 2 || bits == 4) && planes == 1) ||
                     (bits == 8 && (planes == 1 || planes == 3 || planes == 4));
  if (!known) return ImageReadError::kUnsupported;
  if (h.xMax < h.xMin || h.yMax < h.yMin) return ImageReadError::kBadHeader;
  PcxLayout l;
  l.bits = static_cast<int>(bits);
  l.planes = static_cast<int>(planes);
  l.width = static_cast<int>(h.xMax - h.xMin + 1);
  l.height = static_cast<int>(h.yMax - h.yMin + 1);
  l.bytesPerLine = h.bytesPerLine;
  l.runs = encoding == 1;
  if (l.bytesPerLine < (static_cast<std::size_t>(l.width) * bits + 7) / 8) return ImageReadError::kBadHeader;
  *out = l;
  if (headerOut) *headerOut = h;
  return ImageReadError::kOk;
}

// The coded bytes one after the other, runs across rows and planes.
class PcxStream {
 public:
  PcxStream(std::span<const std::uint8_t> data, bool runs) : data_(data), runs_(runs) {}
  // False when the data ends first.
  bool Fill(std::uint8_t* out, std::size_t count) {
    std::size_t i = 0;
    while (i < count) {
      if (left_ == 0 && !NextRun()) return false;
      const std::size_t n = std::min<std::size_t>(left_, count - i);
      std::fill_n(out + i, n, value_);
      i += n;
      left_ -= static_cast<unsigned>(n);
    }
    return true;
  }

 private:
  // The next run (a plain byte is a run of one); a run of none is passed over.
  bool NextRun() {
    while (left_ == 0) {
      if (at_ >= data_.size()) return false;
      const std::uint8_t b = data_[at_++];
      if (runs_ && b >= 0xC0) {
        if (at_ >= data_.size()) return false;
        left_ = b & 0x3Fu;
        value_ = data_[at_++];
      } else {
        left_ = 1;
        value_ = b;
      }
    }
    return true;
  }

  std::span<const std::uint8_t> data_;
  bool runs_;
  std::size_t at_ = 0;
  unsigned left_ = 0;
  std::uint8_t value_ = 0;
};

}  // namespace

ImageReadError ReadPcxHeader(std::span<const std::uint8_t> bytes, ImageHeader* header) {
  PcxLayout l;
  if (const ImageReadError e = ParsePcx(bytes, &l); e != ImageReadError::kOk) return e;
  *header = {kImagePcx, l.bits * l.planes, l.width, l.height};
  return ImageReadError::kOk;
}

ImageReadError DecodePcx(std::span<const std::uint8_t> bytes, Image* out) {
  PcxLayout l;
  PcxHeader header;
  if (const ImageReadError e = ParsePcx(bytes, &l, &header); e != ImageReadError::kOk) return e;
  if (const ImageReadError e = CheckImageAllowance(l.width, l.height, bytes.size()); e != ImageReadError::kOk) return e;
  // The coded rows may be wider than the picture; their bytes too stay
  // within (twice) the allowance, so a header cannot make the work unbounded.
  const std::uint64_t streamBytes = static_cast<std::uint64_t>(l.bytesPerLine) * static_cast<std::uint64_t>(l.planes) *
                                    static_cast<std::uint64_t>(l.height);
  if (streamBytes > 2 * ImagePixelAllowance(bytes.size())) return ImageReadError::kTooLarge;

  // The colours: the header's 16 for up to 4 bits, the table at the end
  // for 8 bits in one plane (a grey ramp when there is none).
  std::array<std::uint32_t, 256> table{};
  const std::uint8_t* map16 = header.colourMap;
  for (int i = 0; i < 16; ++i) table[i] = Opaque(map16[3 * i], map16[3 * i + 1], map16[3 * i + 2]);
  if (l.bits == 1 && l.planes == 1 && table[0] == table[1]) table[0] = Opaque(0, 0, 0), table[1] = Opaque(255, 255, 255);
  std::span<const std::uint8_t> data = bytes.subspan(kPcxHeaderBytes);
  if (l.bits == 8 && l.planes == 1) {
    const bool hasTable = bytes.size() >= kPcxHeaderBytes + kPcxTableBytes &&
                          bytes[bytes.size() - kPcxTableBytes] == kPcxTableMarker;
    for (unsigned i = 0; i < 256; ++i) {
      const std::uint8_t* e = bytes.data() + bytes.size() - kPcxTableBytes + 1 + 3 * i;
      table[i] = hasTable ? Opaque(e[0], e[1], e[2]) : Opaque(i, i, i);
    }
    if (hasTable) data = data.first(data.size() - kPcxTableBytes);
  }

  Image image(l.width, l.height);
  if (image.IsNull()) return ImageReadError::kTooLarge;
  PcxStream stream(data, l.runs);
  std::vector<std::uint8_t> line(l.bytesPerLine * static_cast<std::size_t>(l.planes));
  for (int y = 0; y < l.height; ++y) {
    if (!stream.Fill(line.data(), line.size())) return ImageReadError::kTruncated;
    std::uint32_t* px = image.Row(y);
    const std::uint8_t* plane[4];
    for (int p = 0; p < l.planes; ++p) plane[p] = line.data() + static_cast<std::size_t>(p) * l.bytesPerLine;
    for (int x = 0; x < l.width; ++x) {
      const std::size_t ux = static_cast<std::size_t>(x);
      if (l.bits == 8 && l.planes >= 3) {
        px[x] = Opaque(plane[0][ux], plane[1][ux], plane[2][ux]);
        continue;
      }
      unsigned index = 0;
      switch (l.bits) {
        case 1:
          for (int p = 0; p < l.planes; ++p) index |= ((plane[p][ux >> 3] >> (7 - (ux & 7))) & 1u) << p;
          break;
        case 2: index = (plane[0][ux >> 2] >> (6 - 2 * (ux & 3))) & 3u; break;
        case 4: index = (ux & 1) ? plane[0][ux >> 1] & 0x0Fu : plane[0][ux >> 1] >> 4; break;
        default: index = plane[0][ux];
      }
      px[x] = table[index];
    }
  }
  *out = std::move(image);
  return ImageReadError::kOk;
}

}  // namespace platform
