/*
 * Encodes a picture as a complete file in memory and, on request, puts it on disk. ImageSaveFile
 * calls ImageEncodeAs, which picks an encoder by code, and the target is replaced only after
 * encoding has succeeded. The writers here build their output in a ByteSink and return an empty
 * vector for a picture they refuse. Fields that depend on later data are either patched in
 * afterwards, as in PICT, or built in a separate sink once that data exists, as in the metafile.
 */
#include "platform/image/imagesave.h"

#include <algorithm>

#include "platform/draw/bitmap.h"
#include "platform/draw/rasterimage.h"
#include "platform/image/dib.h"
#include "platform/image/imagebytes.h"
#include "platform/image/imageheaders.h"
#include "platform/system/paths.h"

namespace platform {
namespace {

std::uint8_t Red(std::uint32_t p) { return static_cast<std::uint8_t>(p >> 16); }
std::uint8_t Green(std::uint32_t p) { return static_cast<std::uint8_t>(p >> 8); }
std::uint8_t Blue(std::uint32_t p) { return static_cast<std::uint8_t>(p); }

}  // namespace

int JpegQualityOfFactor(int qualityFactor) {
  // Factors outside 2 to 16 count as the nearer end. The division drops the fraction: 9 gives 95 -
  // 105 / 14 = 95 - 7 = 88.
  const int f = std::clamp(qualityFactor, 2, 16);
  return 95 - (f - 2) * 15 / 14;
}

std::vector<std::uint8_t> EncodeTga(const Image& image) {
  if (image.IsNull() || image.Width() > 0xFFFF || image.Height() > 0xFFFF) return {};
  ByteSink b;
  b.U8(0), b.U8(0), b.U8(2);  // no id, no colour map, true colour
  b.Zeros(5);                 // first entry, length and entry size of the (absent) colour map
  b.Le16(0), b.Le16(0);       // origin
  b.Le16(static_cast<unsigned>(image.Width())), b.Le16(static_cast<unsigned>(image.Height()));
  b.U8(24), b.U8(0x20);  // 24 bits, rows top first
  b.data.reserve(b.data.size() + 3 * static_cast<std::size_t>(image.Width()) * static_cast<std::size_t>(image.Height()));
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const std::uint32_t p = image.Pixel(x, y);
      b.U8(Blue(p)), b.U8(Green(p)), b.U8(Red(p));
    }
  // The version 2 footer (no extension or developer area): without it the
  // window system's Targa reader refuses the file.
  b.Zeros(8);
  // The loop stops at the terminating zero, which is then written by itself; the footer is 8 + 17
  // + 1 = 26 bytes.
  for (const char* c = "TRUEVISION-XFILE."; *c; ++c) b.U8(static_cast<unsigned char>(*c));
  b.U8(0);
  return b.data;
}

std::vector<std::uint8_t> EncodePcx(const Image& image) {
  if (image.IsNull() || image.Width() > 0xFFFF || image.Height() > 0xFFFF) return {};
  const unsigned w = static_cast<unsigned>(image.Width()), h = static_cast<unsigned>(image.Height());
  const unsigned bytesPerLine = (w + 1) & ~1u;  // even, as the format asks
  PcxHeader header;  // version 5, run-length coded, 8 bits in 3 planes
  header.xMax = w - 1, header.yMax = h - 1;
  header.planes = 3;
  header.bytesPerLine = bytesPerLine;
  ByteSink b;
  WritePcxHeader(b, header);
  std::vector<std::uint8_t> line(bytesPerLine);
  for (unsigned y = 0; y < h; ++y)
    for (int plane = 0; plane < 3; ++plane) {
      for (unsigned x = 0; x < bytesPerLine; ++x) {
        // The padding column of an odd width repeats the last pixel: at width 5, x = 5 reads pixel
        // 4.
        const std::uint32_t p = image.Pixel(static_cast<int>(std::min(x, w - 1)), static_cast<int>(y));
        line[x] = plane == 0 ? Red(p) : plane == 1 ? Green(p) : Blue(p);
      }
      for (unsigned x = 0; x < bytesPerLine;) {
        unsigned run = 1;
        while (x + run < bytesPerLine && run < 63 && line[x + run] == line[x]) ++run;
        // The top two bits mark a count and the low six hold it, hence the run limit of 63. A lone
        // byte of 0xC0 or more would be taken for a count, so it gets a count of 1: 0xC5 becomes
        // 0xC1 0xC5.
        if (run > 1 || line[x] >= 0xC0) b.U8(0xC0 | run);
        b.U8(line[x]);
        x += run;
      }
    }
  return b.data;
}

std::vector<std::uint8_t> EncodePsd(const Image& image) {
  if (image.IsNull()) return {};
  PsdHeader header;  // 3 channels of 8 bits, RGB
  header.height = static_cast<std::uint32_t>(image.Height());
  header.width = static_cast<std::uint32_t>(image.Width());
  ByteSink b;
  WritePsdHeader(b, header);
  b.Be32(0), b.Be32(0), b.Be32(0);  // colour mode data, resources, layers
  b.Be16(0);                        // raw
  // Planes are stored whole, all of red before green and blue, so the picture is walked three
  // times.
  for (int plane = 0; plane < 3; ++plane)
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) {
        const std::uint32_t p = image.Pixel(x, y);
        b.U8(plane == 0 ? Red(p) : plane == 1 ? Green(p) : Blue(p));
      }
  return b.data;
}

std::vector<std::uint8_t> EncodePict(const Image& image) {
  if (image.IsNull() || image.Width() > 0x3FFF || image.Height() > 0x7FFF) return {};
  const unsigned w = static_cast<unsigned>(image.Width()), h = static_cast<unsigned>(image.Height());
  const unsigned rowBytes = 4 * w;
  auto rect = [&](ByteSink& b) { b.Be16(0), b.Be16(0), b.Be16(h), b.Be16(w); };  // top, left, bottom, right
  ByteSink b;
  b.Zeros(kPictLeaderBytes);
  b.Be16(0);  // picture size, patched below
  rect(b);
  b.Be16(kPictOpVersion), b.Be16(kPictVersion2);
  b.Be16(kPictOpHeader);  // extended version 2
  b.Be16(0xFFFE), b.Be16(0);
  b.Be32(0x00480000), b.Be32(0x00480000);
  rect(b);
  b.Be32(0);
  // The 10 counts its own two bytes and the rectangle's eight.
  b.Be16(kPictOpClip), b.Be16(10);  // clip region: the frame
  rect(b);
  b.Be16(kPictOpDirectBitsRect);
  b.Be32(0x000000FF);  // base address of a direct pixel map
  b.Be16(0x8000 | rowBytes);
  rect(b);
  // The packing type must agree with the row loop below, which uses the same test: width 1 gives 4
  // bytes and is unpacked, width 2 gives 8 and is packed.
  b.Be16(0), b.Be16(rowBytes < 8 ? 1 : 4), b.Be32(0);  // version, packing by component
  b.Be32(0x00480000), b.Be32(0x00480000);
  b.Be16(16), b.Be16(32), b.Be16(3), b.Be16(8);  // direct, 32 bits, 3 components of 8
  b.Be32(0), b.Be32(0), b.Be32(0);
  rect(b);  // source
  rect(b);  // destination
  b.Be16(0);  // copy
  std::vector<std::uint8_t> planes(3 * static_cast<std::size_t>(w)), packed;
  for (unsigned y = 0; y < h; ++y) {
    if (rowBytes < 8) {  // narrow rows are stored unpacked, 32 bits a pixel
      for (unsigned x = 0; x < w; ++x) {
        const std::uint32_t p = image.Pixel(static_cast<int>(x), static_cast<int>(y));
        b.U8(0), b.U8(Red(p)), b.U8(Green(p)), b.U8(Blue(p));
      }
      continue;
    }
    for (unsigned x = 0; x < w; ++x) {
      const std::uint32_t p = image.Pixel(static_cast<int>(x), static_cast<int>(y));
      // Two pixels are laid out as R0 R1 G0 G1 B0 B1, which puts equal neighbours of a component
      // side by side for PackBits.
      planes[x] = Red(p), planes[w + x] = Green(p), planes[2 * w + x] = Blue(p);
    }
    // PackBits appends, so the last row's bytes must go first.
    packed.clear();
    PackBits(planes.data(), planes.size(), packed);
    // The choice hangs on rowBytes, not the packed size, as a reader must know the field's width
    // before reading it. PackBits grows data by a third at worst, so 62 pixels, with rowBytes 248
    // and 186 bytes of planes, give at most 248, which fits a byte.
    if (PictRowLengthIsWord(rowBytes)) b.Be16(static_cast<unsigned>(packed.size()));
    else b.U8(static_cast<unsigned>(packed.size()));
    b.Append(packed);
  }
  if (b.data.size() % 2) b.U8(0);  // opcodes are word aligned
  b.Be16(kPictOpEnd);
  const std::size_t size = b.data.size() - kPictLeaderBytes;
  // Only the low 16 bits of the size are kept: 70000 is stored as 4464.
  b.data[kPictLeaderBytes] = static_cast<std::uint8_t>(size >> 8);
  b.data[kPictLeaderBytes + 1] = static_cast<std::uint8_t>(size);
  return b.data;
}

std::vector<std::uint8_t> EncodePlaceableWmf(const Image& image) {
  if (image.IsNull() || image.Width() > 0x7FFF || image.Height() > 0x7FFF) return {};
  const unsigned w = static_cast<unsigned>(image.Width()), h = static_cast<unsigned>(image.Height());
  const std::vector<std::uint8_t> dib = ImageToPackedDib24(image);
  // Metafile sizes count 16-bit words, so an odd block cannot be recorded; the upper limit keeps
  // the word sums below within 32 bits.
  if (dib.size() % 2 || dib.size() / 2 > 0x7FFFFFF0u) return {};
  ByteSink p;  // the placeable header
  p.Le32(0x9AC6CDD7u);
  p.Le16(0), p.Le16(0), p.Le16(0), p.Le16(w), p.Le16(h), p.Le16(96), p.Le32(0);
  unsigned sum = 0;
  // The checksum is the XOR of the ten 16-bit words written so far.
  for (int i = 0; i < 20; i += 2) sum ^= p.data[static_cast<std::size_t>(i)] | (p.data[static_cast<std::size_t>(i) + 1] << 8);
  p.Le16(sum);
  ByteSink r;  // the records
  r.Le32(5), r.Le16(0x020B), r.Le16(0), r.Le16(0);  // SETWINDOWORG y, x
  r.Le32(5), r.Le16(0x020C), r.Le16(h), r.Le16(w);  // SETWINDOWEXT y, x
  // In words: 3 for the size and function, 11 for the parameters (2 raster operation, 1 colour
  // use, 8 for the two rectangles), then the bitmap.
  const std::uint32_t stretchWords = static_cast<std::uint32_t>(3 + 11 + dib.size() / 2);
  r.Le32(stretchWords), r.Le16(0x0F43);
  r.Le32(0x00CC0020);  // SRCCOPY
  r.Le16(0);           // RGB colours
  r.Le16(h), r.Le16(w), r.Le16(0), r.Le16(0);  // source height, width, y, x
  r.Le16(h), r.Le16(w), r.Le16(0), r.Le16(0);  // destination height, width, y, x
  r.Append(dib);
  r.Le32(3), r.Le16(0);  // end of file
  // The metafile header is built after the records, though it precedes them in the file, because
  // it holds their total. The 9 words added are its own 18 bytes; the placeable header is not
  // counted.
  ByteSink m;
  m.Le16(1), m.Le16(9), m.Le16(0x0300);
  m.Le32(static_cast<std::uint32_t>(9 + r.data.size() / 2));
  m.Le16(0), m.Le32(stretchWords), m.Le16(0);
  ByteSink out;
  out.Append(p.data);
  out.Append(m.data);
  out.Append(r.data);
  return out.data;
}

bool ImageEncodeAs(const Image& image, int code, int qualityFactor, std::vector<std::uint8_t>& out) {
  if (image.IsNull()) return false;
  switch (code) {
    case kImageBmp: out = EncodeBmpFile(image, 24, {}); break;
    case kImageJpeg:
      return ImageEncode(RasterImage(image), ImageFileFormat::kJpeg, out, JpegQualityOfFactor(qualityFactor));
    case kImageTiff: return ImageEncode(RasterImage(image), ImageFileFormat::kTiff, out);
    case kImageTarga: out = EncodeTga(image); break;
    case kImagePcx: out = EncodePcx(image); break;
    case kImagePsd: out = EncodePsd(image); break;
    case kImagePict: out = EncodePict(image); break;
    case kImageWmf: out = EncodePlaceableWmf(image); break;
    default: return false;
  }
  // The writers above report failure as an empty vector, which has then already replaced out.
  return !out.empty();
}

bool ImageSaveFile(const std::string& path, const Image& image, int code, int qualityFactor) {
  std::vector<std::uint8_t> bytes;
  return !path.empty() && ImageEncodeAs(image, code, qualityFactor, bytes) &&
         ReplaceFileContents(path, bytes.data(), bytes.size());
}

}  // namespace platform
