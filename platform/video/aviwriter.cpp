/*
 * Builds the film front to back, with zeros where a count or size is not known yet. Open writes
 * the headers and notes where those fields lie; WriteFrame passes samples to WriteChunk, which
 * ends a full segment with EndSegment and begins another with StartSegment; Close ends the last
 * segment and patches the noted fields. position_ counts the bytes put so far and supplies the
 * offsets for the indexes. ok_ stays false after a failed write until the next Open, so runs of
 * Put calls need no checks between them.
 */
#include "platform/video/aviwriter.h"

#include <QBuffer>
#include <QImage>

#include <cstring>

namespace platform {

namespace {

// Puts the first character in the lowest byte, which PutU32 writes first, so the tag reads in
// order in the file.
constexpr std::uint32_t FourCC(const char (&s)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[3])) << 24;
}

// Segments the super index has room for (256 GiB at the usual segment size).
constexpr std::uint32_t kSuperEntries = 256;
// The data of the indx chunk without its 8-byte header: 24 bytes of fields and 16 per segment,
// 4120 in total.
constexpr std::uint32_t kSuperIndexBytes = 24 + 16 * kSuperEntries;
constexpr std::uint32_t kKeyFrame = 0x10;        // idx1: AVIIF_KEYFRAME
constexpr std::uint32_t kNotKey = 0x80000000u;   // ix00: the size's top bit
constexpr std::uint32_t kHasIndex = 0x10;        // avih: AVIF_HASINDEX
// Keeps the top bit of a chunk size clear, since ix00 uses that bit as a flag.
constexpr std::uint32_t kMaxChunk = 0x7FFFFFF0u;

std::uint32_t ChunkId(AviCompression c) { return c == AviCompression::kMotionJpeg ? FourCC("00dc") : FourCC("00db"); }

}  // namespace

AviWriter::~AviWriter() { Abandon(); }

// Appends at the end. position_ is the running offset that the indexes and patches are computed
// from, so whatever is appended must go through here.
bool AviWriter::Put(const void* data, std::size_t bytes) {
  if (!ok_ || !open_) return false;
  if (bytes) file_.Write(data, bytes);
  if (file_.Failed()) ok_ = false;
  position_ += bytes;
  return ok_;
}

bool AviWriter::PutU32(std::uint32_t v) {
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                             static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  return Put(b, 4);
}

// Overwrites a field written earlier and leaves position_ alone, as the film does not grow.
bool AviWriter::PatchU32(std::uint64_t at, std::uint32_t v) {
  if (!ok_ || !open_) return false;
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                             static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  file_.WriteAt(at, b, 4);
  if (file_.Failed()) ok_ = false;
  return ok_;
}

// The order of the writes below is the file's layout. The list sizes are computed ahead, so a
// field added or dropped must change them too.
bool AviWriter::Open(const std::string& path, const AviFormat& format) {
  Abandon();
  if (format.width <= 0 || format.height <= 0 || format.rate <= 0 || format.width > 32767 ||
      format.height > 32767 || AviImageBytes(format.width, format.height) > kMaxChunk)
    return false;
  file_ = OutputFile();
  if (!file_.Open(path)) return false;
  open_ = true;
  format_ = format;
  ok_ = true;
  position_ = 0;
  samples_ = 0;
  largest_ = 0;
  entries_.clear();
  firstEntries_.clear();
  segments_.clear();
  firstRiffFrames_ = 0;

  const auto w = static_cast<std::uint32_t>(format.width);
  const auto h = static_cast<std::uint32_t>(format.height);
  const auto image = static_cast<std::uint32_t>(AviImageBytes(format.width, format.height));
  const bool jpeg = format.compression == AviCompression::kMotionJpeg;

  riffStart_ = 0;
  PutU32(FourCC("RIFF"));
  PutU32(0);
  PutU32(FourCC("AVI "));
  // A list's size counts its 4-byte type and its chunks with their 8-byte headers: strl is 4 + 64
  // + 48 + 4128 = 4244, odml 260 and hdrl 4588.
  const std::uint32_t strlBytes = 4 + (8 + 56) + (8 + 40) + (8 + kSuperIndexBytes);
  const std::uint32_t odmlBytes = 4 + 8 + 248;
  const std::uint32_t hdrlBytes = 4 + (8 + 56) + (8 + strlBytes) + (8 + odmlBytes);
  PutU32(FourCC("LIST"));
  PutU32(hdrlBytes);
  PutU32(FourCC("hdrl"));

  PutU32(FourCC("avih"));
  PutU32(56);
  // Microseconds per frame, rounded down: 66666 at 15 frames a second.
  PutU32(1000000u / static_cast<std::uint32_t>(format.rate));
  PutU32(image * static_cast<std::uint32_t>(format.rate));
  PutU32(0);
  PutU32(kHasIndex);
  avihFrames_ = position_;
  PutU32(0);
  PutU32(0);  // initial frames
  PutU32(1);  // streams
  avihBuffer_ = position_;
  PutU32(image);
  PutU32(w);
  PutU32(h);
  for (int i = 0; i < 4; ++i) PutU32(0);

  PutU32(FourCC("LIST"));
  PutU32(strlBytes);
  PutU32(FourCC("strl"));
  PutU32(FourCC("strh"));
  PutU32(56);
  PutU32(FourCC("vids"));
  PutU32(jpeg ? FourCC("MJPG") : 0);
  PutU32(0);  // flags
  PutU32(0);  // priority, language
  PutU32(0);  // initial frames
  PutU32(1);  // scale
  PutU32(static_cast<std::uint32_t>(format.rate));
  PutU32(0);  // start
  strhLength_ = position_;
  PutU32(0);
  strhBuffer_ = position_;
  PutU32(image);
  PutU32(0xFFFFFFFFu);  // quality: the default
  PutU32(0);            // sample size: varies
  PutU32(0);            // frame rectangle: left, top
  // Two 16-bit values in one: 640 by 480 gives 0x01E00280.
  PutU32(w | h << 16);  // right, bottom

  PutU32(FourCC("strf"));
  PutU32(40);
  PutU32(40);
  PutU32(w);
  PutU32(h);  // positive: rows bottom-up
  // One plane in the low half, 24 bits per pixel in the high half.
  PutU32(1 | 24u << 16);
  PutU32(jpeg ? FourCC("MJPG") : 0);
  PutU32(image);
  for (int i = 0; i < 4; ++i) PutU32(0);

  // Room for the whole super index is set aside now, because Close fills it in without moving the
  // frames behind it.
  indxStart_ = position_;
  PutU32(FourCC("indx"));
  PutU32(kSuperIndexBytes);
  const std::vector<std::uint8_t> zeros(kSuperIndexBytes, 0);
  Put(zeros.data(), zeros.size());

  PutU32(FourCC("LIST"));
  PutU32(odmlBytes);
  PutU32(FourCC("odml"));
  PutU32(FourCC("dmlh"));
  PutU32(248);
  dmlhFrames_ = position_;
  Put(zeros.data(), 248);

  moviStart_ = position_;
  PutU32(FourCC("LIST"));
  PutU32(0);
  PutU32(FourCC("movi"));
  // One test covers the writes above, since a failure in one of them leaves ok_ false.
  if (!ok_) {
    Abandon();
    return false;
  }
  return true;
}

// Begins an AVIX RIFF, which holds just a movi list; the headers are not repeated. EndSegment must
// have run first, as riffStart_ and moviStart_ are replaced.
bool AviWriter::StartSegment() {
  riffStart_ = position_;
  PutU32(FourCC("RIFF"));
  PutU32(0);
  PutU32(FourCC("AVIX"));
  moviStart_ = position_;
  PutU32(FourCC("LIST"));
  PutU32(0);
  PutU32(FourCC("movi"));
  return ok_;
}

// The order matters: ix00 goes inside movi, so the list's size is patched after it; idx1 follows
// the list but lies inside the RIFF, whose size is patched last.
bool AviWriter::EndSegment() {
  if (segments_.size() >= kSuperEntries) return ok_ = false;
  const std::uint32_t id = ChunkId(format_.compression);
  // The segment's standard index, last in its movi list.
  const auto count = static_cast<std::uint32_t>(entries_.size());
  // Taken before the index is written, so position_ is still the start of ix00. Ten frames give 8
  // + 24 + 80 = 112 bytes.
  Segment segment{position_, 8 + 24 + 8 * count, count};
  PutU32(FourCC("ix00"));
  PutU32(24 + 8 * count);
  PutU32(2 | 0u << 16 | 1u << 24);  // longs per entry, sub-type, index of chunks
  PutU32(count);
  PutU32(id);
  // Entries are 32-bit offsets from this 64-bit base, so a segment can lie past 4 GiB in the file.
  const std::uint64_t base = riffStart_;
  PutU32(static_cast<std::uint32_t>(base));
  PutU32(static_cast<std::uint32_t>(base >> 32));
  PutU32(0);
  for (const Entry& e : entries_) {
    PutU32(static_cast<std::uint32_t>(e.offset - base));
    PutU32(e.size ? e.size : kNotKey);
  }
  // The size field does not count the 8 bytes of tag and size before the list's content.
  PatchU32(moviStart_ + 4, static_cast<std::uint32_t>(position_ - moviStart_ - 8));
  if (segments_.empty()) {
    PutU32(FourCC("idx1"));
    PutU32(16 * count);
    for (const Entry& e : entries_) {
      PutU32(id);
      PutU32(e.size ? kKeyFrame : 0);
      // idx1 points at the chunk header, counted from the 'movi' type word. The first chunk's data
      // lies 20 bytes after moviStart_, giving 20 - 8 - 8 = 4.
      PutU32(static_cast<std::uint32_t>(e.offset - 8 - (moviStart_ + 8)));
      PutU32(e.size);
    }
    firstRiffFrames_ = count;
  }
  PatchU32(riffStart_ + 4, static_cast<std::uint32_t>(position_ - riffStart_ - 8));
  segments_.push_back(segment);
  entries_.clear();
  return ok_;
}

bool AviWriter::WriteChunk(const std::uint8_t* data, std::uint32_t bytes) {
  // Room for the chunk, this segment's index so far and, in the first RIFF,
  // its idx1.
  const std::uint64_t indexes = (entries_.size() + 1) * (segments_.empty() ? 24 : 8) + 64;
  // A segment without chunks takes the frame whatever its size; otherwise a frame larger than
  // segmentBytes would start new segments without end.
  if (!entries_.empty() && position_ - riffStart_ + 8 + bytes + 1 + indexes > format_.segmentBytes) {
    if (!EndSegment() || !StartSegment()) return false;
  }
  PutU32(ChunkId(format_.compression));
  PutU32(bytes);
  // Recorded after the chunk header, so the offset is that of the data.
  entries_.push_back(Entry{position_, bytes});
  Put(data, bytes);
  // The pad byte keeps the next chunk at an even offset and is not counted in the size written
  // above.
  if (bytes & 1) Put("", 1);
  if (bytes > largest_) largest_ = bytes;
  return ok_;
}

// The QImage wraps the caller's rows without copying. They are bottom-up, so the picture is turned
// over before it is saved.
bool AviWriter::EncodeJpeg(const std::uint8_t* bits) {
  const QImage bottomUp(bits, format_.width, format_.height, static_cast<qsizetype>(AviRowStride(format_.width)),
                        QImage::Format_BGR888);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!bottomUp.mirrored(false, true).save(&buffer, "JPG", format_.quality)) return false;
  jpeg_.assign(bytes.begin(), bytes.end());
  return true;
}

// With samples_ at 3, a frame for sample 5 writes empty chunks 3 and 4, then its own, and samples_
// becomes 6. A sample already passed is refused without spoiling the film.
bool AviWriter::WriteFrame(std::int64_t sample, const std::uint8_t* bits) {
  if (!open_ || !ok_ || sample < samples_ || !bits) return false;
  while (samples_ < sample) {
    if (!WriteChunk(nullptr, 0)) return false;
    ++samples_;
  }
  if (format_.compression == AviCompression::kMotionJpeg) {
    if (!EncodeJpeg(bits) || jpeg_.size() > kMaxChunk) return ok_ = false;
    if (!WriteChunk(jpeg_.data(), static_cast<std::uint32_t>(jpeg_.size()))) return false;
  } else if (!WriteChunk(bits, static_cast<std::uint32_t>(AviImageBytes(format_.width, format_.height)))) {
    return false;
  }
  ++samples_;
  return true;
}

// EndSegment's result shows in ok_, which is tested after the patches and decides between Commit
// and Discard.
bool AviWriter::Close() {
  if (!open_) return false;
  EndSegment();
  const std::uint32_t id = ChunkId(format_.compression);
  PatchU32(indxStart_ + 8, 4 | 0u << 16 | 0u << 24);  // longs per entry, index of indexes
  PatchU32(indxStart_ + 12, static_cast<std::uint32_t>(segments_.size()));
  PatchU32(indxStart_ + 16, id);
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    // Entries start after the 8-byte chunk header and 24 bytes of fields: the first at 32, the
    // second at 48.
    const std::uint64_t at = indxStart_ + 32 + 16 * i;
    PatchU32(at, static_cast<std::uint32_t>(segments_[i].indexOffset));
    PatchU32(at + 4, static_cast<std::uint32_t>(segments_[i].indexOffset >> 32));
    PatchU32(at + 8, segments_[i].indexBytes);
    PatchU32(at + 12, segments_[i].frames);
  }
  // avih gets the frames of the first RIFF alone, while strh and dmlh get the samples of the whole
  // film.
  PatchU32(avihFrames_, firstRiffFrames_);
  PatchU32(avihBuffer_, largest_);
  PatchU32(strhLength_, static_cast<std::uint32_t>(samples_));
  PatchU32(strhBuffer_, largest_);
  PatchU32(dmlhFrames_, static_cast<std::uint32_t>(samples_));
  open_ = false;
  if (!ok_) {
    file_.Discard();
    return false;
  }
  return file_.Commit();
}

// Does nothing once Close has cleared open_, so the destructor leaves a finished film alone.
void AviWriter::Abandon() {
  if (open_) file_.Discard();
  open_ = false;
}

}  // namespace platform
