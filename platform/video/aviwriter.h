#pragma once
// Writes a RIFF AVI film of one video stream ('vids', a 40-byte bitmap
// header, 24 bits per pixel, rows bottom-up) frame by frame: uncompressed
// frames ('00db', rows padded to 4 bytes) or Motion JPEG ('00dc'). The first
// RIFF carries an idx1 index; past the segment size (1 GiB unless a test
// asks for less) the film goes on in OpenDML 'AVIX' segments, each with its
// standard index (ix00) named by the super index (indx) of the stream.
//
// Samples are frame numbers: a frame written at sample 5 first leaves empty
// samples 0 to 4.
//
// The film is written beside its name and renamed over it by Close: until
// then, and after a failure or Abandon, a file of that name stays as it was.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/storage/outputfile.h"

namespace platform {

enum class AviCompression { kUncompressed, kMotionJpeg };

struct AviFormat {
  int width = 0;
  int height = 0;
  int rate = 15;  // frames per second
  AviCompression compression = AviCompression::kUncompressed;
  int quality = 75;  // Motion JPEG, 0 to 100
  std::uint64_t segmentBytes = std::uint64_t{1} << 30;
};

// Bytes of one row of a 24-bit frame, padded to 4.
inline std::size_t AviRowStride(int width) { return ((24 * static_cast<std::size_t>(width) + 31) / 32) * 4; }
inline std::size_t AviImageBytes(int width, int height) {
  return AviRowStride(width) * static_cast<std::size_t>(height);
}

class AviWriter {
 public:
  AviWriter() = default;
  ~AviWriter();
  AviWriter(const AviWriter&) = delete;
  AviWriter& operator=(const AviWriter&) = delete;

  // Starts the film beside `path` and writes the headers; false (Error()
  // says why for a file) when it cannot be made or the format is unusable.
  bool Open(const std::string& path, const AviFormat& format);
  // Writes one frame of AviImageBytes (24-bit, bottom-up rows padded to 4)
  // at the sample, after empty samples up to it; false on a write failure,
  // a sample before the next one, or a film outgrowing its indexes.
  bool WriteFrame(std::int64_t sample, const std::uint8_t* bits);
  // Finishes the indexes and headers and puts the film under its name;
  // false when any write failed (the old file, if any, then stays).
  bool Close();
  // Drops the film; a file under the name stays as it was.
  void Abandon();
  bool IsOpen() const { return open_; }
  const std::string& Error() const { return file_.ErrorText(); }
  std::int64_t Samples() const { return samples_; }
  // The segment the next frame goes to (0 the first RIFF).
  int Segments() const { return static_cast<int>(segments_.size()) + 1; }

 private:
  struct Entry {
    std::uint64_t offset;  // of the chunk's data
    std::uint32_t size;
  };
  struct Segment {
    std::uint64_t indexOffset;  // of the ix00 chunk
    std::uint32_t indexBytes;   // with its header
    std::uint32_t frames;
  };
  bool Put(const void* data, std::size_t bytes);
  bool PutU32(std::uint32_t v);
  bool PatchU32(std::uint64_t at, std::uint32_t v);
  bool WriteChunk(const std::uint8_t* data, std::uint32_t bytes);
  bool StartSegment();
  bool EndSegment();
  bool EncodeJpeg(const std::uint8_t* bits);

  OutputFile file_;
  bool open_ = false;
  AviFormat format_;
  bool ok_ = true;
  std::uint64_t position_ = 0;
  std::uint64_t riffStart_ = 0;  // of the current RIFF's size field's chunk
  std::uint64_t moviStart_ = 0;  // of the current movi LIST
  std::int64_t samples_ = 0;
  std::uint32_t largest_ = 0;
  std::vector<Entry> entries_;       // this segment's chunks
  std::vector<Entry> firstEntries_;  // the first RIFF's, for idx1
  std::vector<Segment> segments_;
  std::uint32_t firstRiffFrames_ = 0;
  // Header fields patched at the end.
  std::uint64_t avihFrames_ = 0;
  std::uint64_t avihBuffer_ = 0;
  std::uint64_t strhLength_ = 0;
  std::uint64_t strhBuffer_ = 0;
  std::uint64_t indxStart_ = 0;
  std::uint64_t dmlhFrames_ = 0;
  std::vector<std::uint8_t> jpeg_;
};

}  // namespace platform
