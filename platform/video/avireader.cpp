/*
 * Finds the frames of an AVI by walking its chunks, then reads them by number. Open takes the
 * RIFFs in turn: WalkRiff hands the header list to ReadHeaders and ReadStreamList, which set size,
 * rate and format, and the movi lists to WalkMovi, which needs that format and adds each frame's
 * place to frames_. The AVI's own indexes are not consulted. ReadFrame and StoredFrameOffset work
 * from frames_, and the file stays open until Close. The walkers just return false on bad data;
 * Open turns that into Fail.
 */
#include "platform/video/avireader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstring>

#include "platform/video/aviwriter.h"

namespace platform {

namespace {

// Puts the first character in the lowest byte, so a tag compares equal to the U32 of its four
// bytes in the file. The array of 5 is four characters and the terminator.
constexpr std::uint32_t FourCC(const char (&s)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[3])) << 24;
}

// Joins the bytes by hand, so neither the host's byte order nor the alignment of p matters.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Lists nest no deeper than hdrl > strl or movi > rec; a deeper file is
// not a film of ours.
constexpr std::uint64_t kPadded = 1;
constexpr std::uint32_t kMaxSide = 32767;

// RIFF chunks start at even offsets, but the size field leaves the pad byte out: size 5 takes 6
// bytes. The sum is 64-bit, so the largest size does not wrap to 0.
std::uint64_t Padded(std::uint32_t size) { return size + (size & kPadded); }

}  // namespace

AviReader::~AviReader() { Close(); }

// Leaves error_ and the film's size and rate alone; Fail relies on the text staying, and Open
// resets them.
void AviReader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  frames_.clear();
}

bool AviReader::Fail() {
  error_ = kAviNotPlayable;
  Close();
  return false;
}

// Comparing with what is left after `at` avoids a sum that could overflow. A file that has shrunk
// since Open gives a short read, which is false as well.
bool AviReader::ReadAt(std::uint64_t at, void* out, std::size_t bytes) {
  if (at > fileSize_ || bytes > fileSize_ - at) return false;
  if (fseeko(file_, static_cast<off_t>(at), SEEK_SET) != 0) return false;
  return std::fread(out, 1, bytes, file_) == bytes;
}

// Resets what an earlier film left behind, because the walkers add to frames_ and streams_ and
// refuse a second header list once haveFormat_ is set.
bool AviReader::Open(const std::string& path, std::uint64_t imageCap) {
  Close();
  error_.clear();
  width_ = height_ = 0;
  rate_ = 0.0;
  jpeg_ = haveFormat_ = topDown_ = false;
  streams_ = 0;
  imageCap_ = imageCap;
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) return Fail();
  if (fseeko(file_, 0, SEEK_END) != 0) return Fail();
  const off_t size = ftello(file_);
  if (size < 0) return Fail();
  fileSize_ = static_cast<std::uint64_t>(size);

  std::uint64_t at = 0;
  bool first = true;
  // Fewer than 12 bytes left over at the end cannot hold a RIFF header and are ignored; a longer
  // tail must be another RIFF.
  while (at + 12 <= fileSize_) {
    std::uint8_t head[12];
    if (!ReadAt(at, head, sizeof head) || U32(head) != FourCC("RIFF")) return Fail();
    const std::uint32_t riffBytes = U32(head + 4);
    const std::uint32_t form = U32(head + 8);
    // The size counts the form type, hence at least 4, but not the 8 bytes of tag and size. `at`
    // is 64-bit, so the sum cannot wrap.
    if (riffBytes < 4 || at + 8 + riffBytes > fileSize_) return Fail();
    if (form != (first ? FourCC("AVI ") : FourCC("AVIX"))) return Fail();
    if (!WalkRiff(at + 12, at + 8 + riffBytes, first)) return Fail();
    at += 8 + Padded(riffBytes);
    first = false;
  }
  // One movi sample is enough here, even an empty one.
  if (first || !haveFormat_ || frames_.empty()) return Fail();
  return true;
}

// Headers must come before the frames and just once, in the first RIFF, because WalkMovi judges
// chunk sizes by them. Other chunks and lists, idx1 among them, are stepped over.
bool AviReader::WalkRiff(std::uint64_t start, std::uint64_t end, bool first) {
  std::uint64_t at = start;
  while (at + 8 <= end) {
    std::uint8_t head[12];
    if (!ReadAt(at, head, 8)) return false;
    const std::uint32_t id = U32(head);
    const std::uint32_t bytes = U32(head + 4);
    if (at + 8 + bytes > end) return false;
    if (id == FourCC("LIST")) {
      if (bytes < 4 || !ReadAt(at + 8, head + 8, 4)) return false;
      const std::uint32_t type = U32(head + 8);
      if (type == FourCC("hdrl")) {
        if (!first || haveFormat_ || !ReadHeaders(at + 12, at + 8 + bytes)) return false;
      } else if (type == FourCC("movi")) {
        if (!haveFormat_ || !WalkMovi(at + 12, at + 8 + bytes)) return false;
      }
    }
    at += 8 + Padded(bytes);
  }
  return true;
}

// Looks for the stream list and skips the rest, such as avih; the film's size and rate come from
// the stream itself.
bool AviReader::ReadHeaders(std::uint64_t start, std::uint64_t end) {
  std::uint64_t at = start;
  while (at + 8 <= end) {
    std::uint8_t head[12];
    if (!ReadAt(at, head, 8)) return false;
    const std::uint32_t bytes = U32(head + 4);
    if (at + 8 + bytes > end) return false;
    if (U32(head) == FourCC("LIST") && bytes >= 4) {
      if (!ReadAt(at + 8, head + 8, 4)) return false;
      if (U32(head + 8) == FourCC("strl")) {
        ++streams_;
        // Only a film of one video stream is ours.
        if (streams_ > 1 || !ReadStreamList(at + 12, at + 8 + bytes)) return false;
      }
    }
    at += 8 + Padded(bytes);
  }
  return haveFormat_;
}

// Needs strh before strf: until strh has said 'vids' and given a rate, a strf is refused.
bool AviReader::ReadStreamList(std::uint64_t start, std::uint64_t end) {
  bool video = false;
  std::uint64_t at = start;
  while (at + 8 <= end) {
    std::uint8_t head[8];
    if (!ReadAt(at, head, 8)) return false;
    const std::uint32_t id = U32(head);
    const std::uint32_t bytes = U32(head + 4);
    if (at + 8 + bytes > end) return false;
    if (id == FourCC("strh")) {
      std::uint8_t h[56];
      // The 36 bytes reach past scale and rate, at 20 and 24, the last fields used; a header
      // longer than 56 is cut to fit h.
      if (bytes < 36 || !ReadAt(at + 8, h, std::min<std::size_t>(bytes, sizeof h))) return false;
      video = U32(h) == FourCC("vids");
      const std::uint32_t scale = U32(h + 20);
      const std::uint32_t rate = U32(h + 24);
      if (scale == 0 || rate == 0) return false;
      // A film slower than one frame a second plays at one.
      rate_ = std::max(1.0, static_cast<double>(rate) / scale);
    } else if (id == FourCC("strf")) {
      std::uint8_t f[40];
      if (!video || bytes < 40 || !ReadAt(at + 8, f, sizeof f)) return false;
      const auto w = static_cast<std::int32_t>(U32(f + 4));
      auto h = static_cast<std::int32_t>(U32(f + 8));
      // A negative height stores the rows top-down.
      topDown_ = h < 0 && h > -static_cast<std::int32_t>(kMaxSide) - 1;
      if (topDown_) h = -h;
      const std::uint16_t bitCount = static_cast<std::uint16_t>(f[14] | f[15] << 8);
      const std::uint32_t compression = U32(f + 16);
      // Bottom-up 24-bit frames of a sane size, or Motion JPEG.
      if (w <= 0 || h <= 0 || static_cast<std::uint32_t>(w) > kMaxSide || static_cast<std::uint32_t>(h) > kMaxSide)
        return false;
      // Checked before the size is stored, so later buffers of AviImageBytes stay within the cap.
      if (AviImageBytes(w, h) > imageCap_) return false;
      if (compression == 0 && bitCount == 24) {
        jpeg_ = false;
      } else if (compression == FourCC("MJPG")) {
        jpeg_ = true;
      } else {
        return false;
      }
      width_ = w;
      height_ = h;
      haveFormat_ = rate_ > 0.0;
    }
    at += 8 + Padded(bytes);
  }
  return haveFormat_;
}

// Uncompressed frames may come with or without row padding: at 5 by 4 pixels a row is 15 bytes, so
// a frame is 60 packed or 64 padded. Any other size but 0 refuses the film.
bool AviReader::WalkMovi(std::uint64_t start, std::uint64_t end) {
  const std::uint64_t packed = static_cast<std::uint64_t>(width_) * 3 * static_cast<std::uint64_t>(height_);
  const std::uint64_t padded = AviImageBytes(width_, height_);
  std::uint64_t at = start;
  while (at + 8 <= end) {
    std::uint8_t head[12];
    if (!ReadAt(at, head, 8)) return false;
    const std::uint32_t id = U32(head);
    const std::uint32_t bytes = U32(head + 4);
    if (at + 8 + bytes > end) return false;
    if (id == FourCC("LIST")) {
      // A 'rec ' list groups chunks; its chunks are the movi's.
      if (bytes < 4 || !ReadAt(at + 8, head + 8, 4)) return false;
      if (U32(head + 8) == FourCC("rec ") && !WalkMovi(at + 12, at + 8 + bytes)) return false;
    } else if (id == FourCC("00db") || id == FourCC("00dc")) {
      if (bytes > imageCap_) return false;
      if (bytes != 0 && !jpeg_ && bytes != padded && bytes != packed) return false;
      // Empty chunks are kept too, so that an index into frames_ equals the sample number. The
      // offset is past the 8-byte chunk header.
      frames_.push_back(Chunk{at + 8, bytes});
    }
    at += 8 + Padded(bytes);
  }
  return true;
}

bool AviReader::IsEmptyFrame(std::int64_t index) const {
  return index < 0 || index >= FrameCount() || frames_[static_cast<std::size_t>(index)].size == 0;
}

// Lets a caller copy the frame from the file itself. Packed frames pass too when the width makes
// both layouts equal, as 4 pixels do with 12 bytes a row.
bool AviReader::StoredFrameOffset(std::int64_t index, std::uint64_t& offset) const {
  if (!file_ || jpeg_ || topDown_ || IsEmptyFrame(index)) return false;
  const Chunk& c = frames_[static_cast<std::size_t>(index)];
  if (c.size != AviImageBytes(width_, height_) || c.offset > fileSize_ || c.size > fileSize_ - c.offset) return false;
  offset = c.offset;
  return true;
}

// Has three ways: a direct read, a row copy for packed or top-down frames, and JPEG decoding. The
// last two go through chunk_, which is reused between calls. bits may already be changed when it
// returns false.
bool AviReader::ReadFrame(std::int64_t index, std::vector<std::uint8_t>& bits) {
  if (!file_ || IsEmptyFrame(index)) return false;
  const Chunk& c = frames_[static_cast<std::size_t>(index)];
  const std::size_t stride = AviRowStride(width_);
  const std::size_t row = 3 * static_cast<std::size_t>(width_);
  const std::size_t bytes = AviImageBytes(width_, height_);
  if (!jpeg_ && !topDown_ && c.size == bytes) {
    // Straight into the caller's rows: a player reads every frame so.
    bits.resize(bytes);
    return ReadAt(c.offset, bits.data(), bytes);
  }
  // Zeros the padding at the row ends, which the row copies below do not write.
  bits.assign(bytes, 0);
  chunk_.resize(c.size);
  if (!ReadAt(c.offset, chunk_.data(), chunk_.size())) return false;
  if (!jpeg_) {
    // Distance between rows in the chunk, which WalkMovi has limited to the padded or the packed
    // size.
    const std::size_t from = c.size == bits.size() ? stride : row;
    for (int y = 0; y < height_; ++y) {
      // In a top-down film of height 4, stored row 0 goes to row 3.
      const int to = topDown_ ? height_ - 1 - y : y;
      std::memcpy(bits.data() + static_cast<std::size_t>(to) * stride, chunk_.data() + static_cast<std::size_t>(y) * from,
                  row);
    }
    return true;
  }
  // A frame must be of the film's size, which its header says before any
  // pixel is decoded.
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(chunk_.data()), static_cast<qsizetype>(chunk_.size()));
  QBuffer buffer(&data);
  if (!buffer.open(QIODevice::ReadOnly)) return false;
  QImageReader frame(&buffer, "JPG");
  if (frame.size() != QSize(width_, height_)) return false;
  QImage picture;
  if (!frame.read(&picture) || picture.width() != width_ || picture.height() != height_) return false;
  // BGR888 has the byte order of the film's 24-bit pixels, so rows can be copied whole.
  const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
  // QImage has its top row first and the result its bottom row first. Copying by scan line leaves
  // QImage's own row padding out of it.
  for (int y = 0; y < height_; ++y)
    std::memcpy(bits.data() + static_cast<std::size_t>(height_ - 1 - y) * stride, bgr.constScanLine(y), row);
  return true;
}

}  // namespace platform
