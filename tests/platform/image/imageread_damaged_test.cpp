// Damaged and hostile picture files for our own readers: each is refused
// with its reason, no read passes the bytes (the sanitizers watch), and the
// image given to the loader is left as it was. Also PackBits both ways.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "imagefixtures.h"
#include "platform/draw/rasterimage.h"
#include "platform/image/imagebytes.h"
#include "platform/image/imageread.h"
#include "platform/image/imagesave.h"

namespace {

using platform::ImageReadError;
using Bytes = std::vector<std::uint8_t>;

// Three hundred columns make a PICT row longer than 250 bytes, so its packed length takes two
// bytes. The cases that write a 16-bit length at kPictFirstRow depend on that.
constexpr int kWidth = 300, kHeight = 7;

// Can only shorten: std::min stops resize from padding b with zeros when size is beyond its end.
// Like the helpers below, it takes b by value, so the file a case starts from stays whole for the
// next case.
Bytes Cut(Bytes b, std::size_t size) {
  b.resize(std::min(size, b.size()));
  return b;
}
// Writes the low byte first, as PCX and Targa store numbers: 0xFFFE becomes FE FF. Returning the
// changed copy lets calls nest to alter several fields. Nothing checks the offset, so at + 1 must
// lie inside b.
Bytes PutLe16(Bytes b, std::size_t at, unsigned v) {
  b[at] = static_cast<std::uint8_t>(v), b[at + 1] = static_cast<std::uint8_t>(v >> 8);
  return b;
}
// The high byte goes first, as Photoshop and PICT store numbers. The same bound on at holds as for
// PutLe16.
Bytes PutBe16(Bytes b, std::size_t at, unsigned v) {
  b[at] = static_cast<std::uint8_t>(v >> 8), b[at + 1] = static_cast<std::uint8_t>(v);
  return b;
}
// Splits v into two halves, the high one at at and the low one two bytes on: 40000 is 0x9C40 and
// becomes 00 00 9C 40. Four bytes from at must exist.
Bytes PutBe32(Bytes b, std::size_t at, std::uint32_t v) {
  return PutBe16(PutBe16(std::move(b), at, v >> 16), at + 2, v & 0xFFFF);
}
// Overwrites without changing the length, so every later offset still holds. The bytes must fit
// before the end of b, since std::copy does not grow it.
Bytes Put(Bytes b, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
  std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
  return b;
}

// Unlike Put, this makes the file longer, for data that has to follow the last byte.
Bytes Append(Bytes b, std::initializer_list<std::uint8_t> bytes) {
  b.insert(b.end(), bytes.begin(), bytes.end());
  return b;
}

// A grey Photoshop file, PackBits rows: the lengths table then the rows.
Bytes RlePsd(int width, int height) {
  // The fields are written strictly in file order, because the kPsd offsets below are used on this
  // file too: 26 bytes of header, 12 of section lengths and 2 of compression put the row lengths
  // at 40.
  platform::ByteSink b;
  b.data = {'8', 'B', 'P', 'S'};
  b.Be16(1), b.Zeros(6), b.Be16(1);
  b.Be32(static_cast<std::uint32_t>(height)), b.Be32(static_cast<std::uint32_t>(width));
  // Eight bits a channel, then colour mode 1, which is greyscale and goes with the single channel
  // written above.
  b.Be16(8), b.Be16(1);
  // Empty colour mode data, image resources and layer sections: each is just a 32-bit length of
  // zero.
  b.Be32(0), b.Be32(0), b.Be32(0);
  // Compression 1 is PackBits, which makes a table of row lengths come before the pixels.
  b.Be16(1);
  // Packed rows wait here, because all the lengths must be written before the first row's bytes.
  std::vector<Bytes> rows;
  for (int y = 0; y < height; ++y) {
    Bytes row(static_cast<std::size_t>(width));
    // The left half climbs by one a pixel and packs as literals; the right half repeats y and
    // packs as a run. Each row thus holds both kinds of packet.
    for (int x = 0; x < width; ++x) row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(x < width / 2 ? x : y);
    Bytes packed;
    platform::PackBits(row.data(), row.size(), packed);
    b.Be16(static_cast<unsigned>(packed.size()));
    rows.push_back(packed);
  }
  for (const Bytes& r : rows) b.Append(r);
  return b.data;
}

Bytes PcdPack() {
  // The Base image starts at 0x30000 and has 256 groups of 2304 bytes. Each group covers two rows
  // of 768 pixels: 2 * 768 bytes of luma and 2 * 384 of chroma. The size is exact, so any cut
  // inside the image leaves rows missing.
  Bytes pack(0x30000 + 256 * 2304, 0x80);
  std::copy_n("PCD_IPI", 7, pack.begin() + 2048);
  // The turn byte would otherwise keep the 0x80 fill; 0 means the picture is upright as stored.
  pack[0xE02] = 0;
  return pack;
}

// Where our writers put their fields.
constexpr std::size_t kPcxBits = 3, kPcxXMax = 8, kPcxYMax = 10, kPcxPlanes = 65, kPcxLine = 66;
// The last two offsets hold only while the three sections after the header are empty: 26 + 3 * 4 =
// 38 for the compression, and two bytes more for the lengths. A writer that filled a section would
// move them.
constexpr std::size_t kPsdChannels = 12, kPsdHeight = 14, kPsdWidth = 18, kPsdDepth = 22, kPsdMode = 24,
                      kPsdModeData = 26, kPsdCompression = 38, kPsdRleLengths = 40;
// Counted from the start of the file: 512 bytes of file header, then 2 of size and 8 of frame give
// 522 for the version opcode. A change to any opcode the writer puts before the pixels shifts the
// offsets after it.
constexpr std::size_t kPictVersion = 522, kPictClip = 552, kPictRowBytes = 570, kPictBottom = 576,
                      kPictRight = 578, kPictPackType = 582, kPictPixelSize = 598, kPictFirstRow = 634;
// The checksum is the last word of the 22-byte placeable header. The stretch record begins with
// its own size, a 32-bit count of 16-bit words with the low byte first.
constexpr std::size_t kWmfChecksum = 20, kWmfStretchRecord = 58;

// Each case damages one copy of a good file. The loop at the end reads the undamaged files, which
// shows that the refusals come from the edits and not from the files they started as.
TEST(ImageReadDamaged, EveryBadFileIsRefusedWithItsReasonAndTheImageKept) {
  const platform::Image picture = imagetest::Picture(kWidth, kHeight);
  // The header takes 128 bytes, so a cut at 129 leaves one byte of row data, and 0xC5 there
  // announces five copies of a value that never comes. Edges are inclusive: a right edge of 0xFFFE
  // with the left at 0 is 65535 pixels.
  const Bytes pcx = platform::EncodePcx(picture);
  // The cut at 20 falls inside the 26-byte header, the one at 30 inside the section lengths that
  // follow it.
  const Bytes psd = platform::EncodePsd(picture);
  // Five rows give ten bytes of lengths, so the first packed row starts at 40 + 2 * 5 = 50. A case
  // writes 0x81 there, a run of 257 - 129 = 128 bytes for a row of 40.
  const Bytes rlePsd = RlePsd(40, 5);
  // The file ends with the two-byte end opcode. One case cuts it off, adds a drawing opcode and
  // puts the end back, so that only the extra drawing can be the reason for refusal.
  const Bytes pict = platform::EncodePict(picture);
  const Bytes wmf = platform::EncodePlaceableWmf(picture);
  const Bytes pcd = PcdPack();
  struct Case {
    const char* what;
    Bytes data;
    // The exact reason also pins the order of the checks. The 3000 x 3000 PCX cut to 300 bytes
    // lacks its rows as well, yet must give kTooLarge, so the size has to be judged before missing
    // data is reported.
    ImageReadError expected;
  } cases[] = {
      {"PCX cut in its header", Cut(pcx, 100), ImageReadError::kTruncated},
      {"PCX cut in its rows", Cut(pcx, pcx.size() / 2), ImageReadError::kTruncated},
      {"PCX ending on a run's count", Put(Cut(pcx, 129), 128, {0xC5}), ImageReadError::kTruncated},
      {"PCX of 3 bits", Put(pcx, kPcxBits, {3}), ImageReadError::kUnsupported},
      {"PCX of 8 bits in 2 planes", Put(pcx, kPcxPlanes, {2}), ImageReadError::kUnsupported},
      {"PCX whose right edge is left of its left", PutLe16(PutLe16(pcx, 4, 10), kPcxXMax, 5), ImageReadError::kBadHeader},
      {"PCX rows shorter than the picture", PutLe16(pcx, kPcxLine, 10), ImageReadError::kBadHeader},
      {"PCX of 65535 x 65535", PutLe16(PutLe16(PutLe16(pcx, kPcxXMax, 0xFFFE), kPcxYMax, 0xFFFE), kPcxLine, 0xFFFF),
       ImageReadError::kTooLarge},
      {"PCX of 3000 x 3000 in a few bytes", PutLe16(PutLe16(PutLe16(Cut(pcx, 300), kPcxXMax, 2999), kPcxYMax, 2999), kPcxLine, 3000),
       ImageReadError::kTooLarge},
      {"PCX of 3000 rows of 65535 bytes", PutLe16(PutLe16(pcx, kPcxYMax, 2999), kPcxLine, 0xFFFF), ImageReadError::kTooLarge},

      {"PSD cut in its header", Cut(psd, 20), ImageReadError::kTruncated},
      {"PSD cut in its lengths", Cut(psd, 30), ImageReadError::kTruncated},
      {"PSD cut in its channels", Cut(psd, psd.size() - 10), ImageReadError::kTruncated},
      {"PSD of version 2", PutBe16(psd, 4, 2), ImageReadError::kUnsupported},
      {"PSD of no channels", PutBe16(psd, kPsdChannels, 0), ImageReadError::kBadHeader},
      {"RGB PSD of 2 channels", PutBe16(psd, kPsdChannels, 2), ImageReadError::kBadHeader},
      {"PSD 40000 wide", PutBe32(psd, kPsdWidth, 40000), ImageReadError::kBadHeader},
      {"PSD of 30000 x 30000", PutBe32(PutBe32(psd, kPsdWidth, 30000), kPsdHeight, 30000), ImageReadError::kTooLarge},
      {"PSD of 32 bits", PutBe16(psd, kPsdDepth, 32), ImageReadError::kUnsupported},
      {"CMYK PSD", PutBe16(psd, kPsdMode, 4), ImageReadError::kUnsupported},
      {"indexed PSD without its table", PutBe16(PutBe16(psd, kPsdChannels, 1), kPsdMode, 2), ImageReadError::kBadHeader},
      {"PSD whose mode data passes its end", PutBe32(psd, kPsdModeData, 0x7FFFFFF0), ImageReadError::kTruncated},
      {"PSD of zip compression", PutBe16(psd, kPsdCompression, 2), ImageReadError::kUnsupported},
      {"PSD row length past the end", PutBe16(rlePsd, kPsdRleLengths, 0xFFFF), ImageReadError::kTruncated},
      {"PSD row that runs past its row", Put(rlePsd, kPsdRleLengths + 2 * 5, {0x81}), ImageReadError::kBadData},

      {"PICT cut in its header", Cut(pict, 530), ImageReadError::kTruncated},
      {"PICT cut in its pixel map", Cut(pict, 600), ImageReadError::kTruncated},
      {"PICT cut in its rows", Cut(pict, pict.size() / 2), ImageReadError::kTruncated},
      {"PICT version 1", Put(pict, kPictVersion, {0x11, 0x01}), ImageReadError::kUnsupported},
      {"PICT drawing a frame", Put(pict, kPictClip, {0x00, 0x30, 0, 0, 0, 0, 0, 9, 0, 9, 0, 0}),
       ImageReadError::kUnsupported},
      {"PICT clip region of size 0", Put(pict, kPictClip + 2, {0, 0}), ImageReadError::kBadData},
      {"PICT clip region past the end", Put(pict, kPictClip + 2, {0xFF, 0xFF}), ImageReadError::kTruncated},
      {"PICT without a pixel map", Put(pict, kPictClip, {0x00, 0xFF}), ImageReadError::kUnsupported},
      {"PICT of no height", PutBe16(pict, kPictBottom, 0), ImageReadError::kBadHeader},
      {"PICT rows shorter than the picture", PutBe16(pict, kPictRowBytes, 0x8000 | 100), ImageReadError::kBadHeader},
      {"PICT of 24-bit pixels", PutBe16(pict, kPictPixelSize, 24), ImageReadError::kUnsupported},
      {"PICT of packing 9", PutBe16(pict, kPictPackType, 9), ImageReadError::kUnsupported},
      {"PICT of 16000 x 16000", PutBe16(PutBe16(PutBe16(pict, kPictRowBytes, 0xBFFF), kPictBottom, 16000), kPictRight, 4000),
       ImageReadError::kTooLarge},
      {"PICT row length past the end", PutBe16(pict, kPictFirstRow, 0xFFFF), ImageReadError::kTruncated},
      {"PICT row that runs past its row", Put(pict, kPictFirstRow, {0, 2, 0x81, 0}), ImageReadError::kBadData},
      {"PICT drawing after its pixels", Append(Cut(pict, pict.size() - 2), {0x00, 0x30, 0, 0, 0, 0, 0, 9, 0, 9, 0x00, 0xFF}),
       ImageReadError::kUnsupported},

      {"Photo CD cut in its Base image", Cut(pcd, 0x30000 + 1000), ImageReadError::kTruncated},
      {"Photo CD cut before its turn", Cut(pcd, 0xE00), ImageReadError::kTruncated},
      {"Photo CD overview pack", Put(pcd, 0, {'P', 'C', 'D', '_', 'O', 'P', 'A'}), ImageReadError::kUnsupported},

      {"metafile of a wrong checksum", Put(wmf, kWmfChecksum, {0x12, 0x34}), ImageReadError::kBadHeader},
      {"metafile record of a lying size", Put(wmf, kWmfStretchRecord, {0xFF, 0xFF, 0xFF, 0x0F}), ImageReadError::kBadData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The size 2 x 2 is none of the sizes the files name, so a decoder that replaced the image
    // before failing would show in its width.
    platform::Image image(2, 2, 0xFF123456u);
    EXPECT_EQ(platform::DecodeOwnImage(c.data, &image), c.expected);
    EXPECT_EQ(image.Width(), 2);
    platform::RasterImage loaded(platform::Image(3, 1));
    // The loader must refuse too: no other reader behind it may accept what ours turned down.
    EXPECT_FALSE(platform::ImageLoadFromMemory(c.data.data(), c.data.size(), loaded));
    EXPECT_EQ(loaded.Width(), 3);
    platform::ImageHeader header;
    // The result is left unchecked because it differs by case: a file cut in its rows can still
    // have a whole header.
    platform::ReadOwnImageHeader(c.data, &header);  // must not read past the bytes either
  }
  // Every one of them whole is read.
  for (const Bytes* whole : {&pcx, &psd, &rlePsd, &pict, &wmf, &pcd}) {
    platform::Image image;
    EXPECT_EQ(platform::DecodeOwnImage(*whole, &image), ImageReadError::kOk);
  }
}

// Targa has no mark of its own: a header that no Targa file has is not
// one; a Targa header that does not hold is refused with its reason.
TEST(ImageReadDamaged, BadTargaFilesAreRefusedWithTheirReason) {
  // Without the version 2 footer, so that only our reader takes them.
  constexpr std::size_t kFooterBytes = 26;
  const Bytes written = platform::EncodeTga(imagetest::Picture(kWidth, kHeight));
  const Bytes tga = Cut(written, written.size() - kFooterBytes);
  // A run-length file of one 2 x 1 run: packet 0x81, one blue, green, red pixel.
  const Bytes rle = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0x20, 0x81, 1, 2, 3};
  // With no identifier and no colour map, the first packet follows the 18-byte header directly. In
  // rle, 0x81 means two pixels, so 0x82 means three and overruns the 2 x 1 picture; a cut to 20
  // bytes leaves one of the pixel's three bytes.
  constexpr std::size_t kType = 2, kWidthAt = 12, kHeightAt = 14, kDepth = 16, kDescriptor = 17, kPacket = 18;
  struct Case {
    const char* what;
    Bytes data;
    ImageReadError expected;
  } cases[] = {
      {"too short for a header", Cut(tga, 17), ImageReadError::kNotThisFormat},
      {"image type 5", Put(tga, kType, {5}), ImageReadError::kNotThisFormat},
      {"7 bits a pixel", Put(tga, kDepth, {7}), ImageReadError::kNotThisFormat},
      {"no width", PutLe16(tga, kWidthAt, 0), ImageReadError::kNotThisFormat},
      {"interleaved rows", Put(tga, kDescriptor, {0x60}), ImageReadError::kNotThisFormat},
      {"a colour map past the end", Put(PutLe16(Put(tga, 1, {1}), 5, 0xFFFF), 7, {24}), ImageReadError::kTruncated},
      {"cut in its rows", Cut(tga, tga.size() / 2), ImageReadError::kTruncated},
      {"65535 x 65535", PutLe16(PutLe16(tga, kWidthAt, 0xFFFF), kHeightAt, 0xFFFF), ImageReadError::kTooLarge},
      {"a run past the picture", Put(rle, kPacket, {0x82}), ImageReadError::kBadData},
      {"a run without its pixel", Cut(rle, 20), ImageReadError::kTruncated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::Image image(2, 2);
    // Calls the Targa decoder directly, since kNotThisFormat is its own answer about a header and
    // the format has no mark to be found by.
    EXPECT_EQ(platform::DecodeTga(c.data, &image), c.expected);
    EXPECT_EQ(image.Width(), 2);
    platform::RasterImage loaded(platform::Image(3, 1));
    EXPECT_FALSE(platform::ImageLoadFromMemory(c.data.data(), c.data.size(), loaded));
    EXPECT_EQ(loaded.Width(), 3);
  }
  platform::Image image;
  ASSERT_EQ(platform::DecodeTga(rle, &image), ImageReadError::kOk);
  // The second pixel shows that the run was repeated. The stored bytes 1, 2, 3 are blue, green,
  // red, hence 0x030201, and a 24-bit file gets full alpha.
  EXPECT_EQ(image.Pixel(1, 0), 0xFF030201u);
}

// Cut anywhere, a file is refused, never read past: every length of a
// small file of each kind.
TEST(ImageReadDamaged, EveryCutOfASmallFileIsRefused) {
  // Kept tiny because each file is decoded once for nearly every length it has, so the work grows
  // with the square of its size.
  const platform::Image picture = imagetest::Picture(9, 3);
  for (const Bytes& whole : {platform::EncodePcx(picture), platform::EncodePsd(picture), platform::EncodePict(picture),
                             RlePsd(9, 3), platform::EncodePlaceableWmf(picture)}) {
    // Starts at the empty file and stops two bytes short of the whole. Of the sizes tried, only
    // the last two may succeed: a PICT can lose its two-byte end opcode and one byte of padding.
    for (std::size_t size = 0; size < whole.size() - 1; ++size) {
      platform::Image image;
      // The end opcode and the padding before it are not needed.
      if (platform::DecodeOwnImage(Cut(whole, size), &image) == ImageReadError::kOk)
        EXPECT_GE(size, whole.size() - 3) << size << " of " << whole.size();
    }
  }
}

// The window system's readers too meet the allowance before any pixel.
TEST(ImageReadDamaged, AHugeTargaHeaderIsRefusedBeforeItsPixels) {
  // The footer stays on here, unlike in the test above, so the window system's reader can take the
  // file.
  Bytes tga = platform::EncodeTga(imagetest::Picture(4, 4));
  constexpr std::size_t kWidthAt = 12, kHeightAt = 14;
  // The header now names 400 million pixels while the data still holds 16, so memory must not be
  // set aside on the header's word.
  tga = PutLe16(PutLe16(tga, kWidthAt, 20000), kHeightAt, 20000);
  platform::RasterImage image(platform::Image(3, 1));
  EXPECT_FALSE(platform::ImageLoadFromMemory(tga.data(), tga.size(), image));
  EXPECT_EQ(image.Width(), 3);
  testsupport::TempDir dir;
  // The same bytes again from disk, where the name is also a hint to the format.
  EXPECT_FALSE(platform::ImageLoadFile(image, imagetest::WriteBytes(dir, "huge.tga", tga)));
}

// A first byte n up to 127 means n + 1 literal units, 129 to 255 means 257 - n copies of the next
// unit, and 128 is skipped. So 0xFE gives three copies and 0xFF two.
TEST(PackBits, RunsAndLiteralsBothWays) {
  struct Case {
    const char* what;
    Bytes packed;
    // The size of the row to fill. Decoding succeeds once it is full, even with packed bytes left
    // over, and fails if the data ends first or a packet would overrun it.
    std::size_t outBytes;
    // Packets count units, not bytes: with a unit of 2, {0xFF, 1, 2} gives the pair 1, 2 twice,
    // four bytes in all.
    std::size_t unit;
    bool ok;
    Bytes unpacked;
  } cases[] = {
      {"a literal", {2, 'a', 'b', 'c'}, 3, 1, true, {'a', 'b', 'c'}},
      {"a run", {0xFE, 'x'}, 3, 1, true, {'x', 'x', 'x'}},
      {"the no-op skipped", {0x80, 0xFF, 'y'}, 2, 1, true, {'y', 'y'}},
      {"bytes after the row", {0xFF, 'z', 0, 'q'}, 2, 1, true, {'z', 'z'}},
      {"a run of 2-byte units", {0xFF, 1, 2}, 4, 2, true, {1, 2, 1, 2}},
      {"a literal past the row", {3, 1, 2, 3, 4}, 3, 1, false, {}},
      {"a run past the row", {0x81, 0}, 100, 1, false, {}},
      {"a literal past the data", {5, 1, 2}, 6, 1, false, {}},
      {"a run without its byte", {0xFE}, 3, 1, false, {}},
      {"data ending first", {0, 7}, 2, 1, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Sized beforehand, because the length of the output tells UnpackBits how much to produce.
    Bytes out(c.outBytes);
    ASSERT_EQ(platform::UnpackBits(c.packed, out, c.unit), c.ok);
    if (c.ok) EXPECT_EQ(out, c.unpacked);
  }
  // Packed by the writers' coder and back.
  Bytes row;
  // The 300 nines exceed the longest run of 128, so the coder must split them. After them come
  // pairs and single values in turn (45, 45, 46, 48, 48, 49), which test the switch between runs
  // and literals.
  for (int i = 0; i < 700; ++i) row.push_back(static_cast<std::uint8_t>(i < 300 ? 9 : i % 3 ? i : i + 1));
  Bytes packed, back(row.size());
  platform::PackBits(row.data(), row.size(), packed);
  ASSERT_TRUE(platform::UnpackBits(packed, back));
  EXPECT_EQ(back, row);
}

}  // namespace
