#pragma once
// Reads the films the program plays: RIFF AVI with one video stream of
// 24-bit uncompressed frames (rows padded to 4 or packed, bottom-up or, with
// a negative height, top-down) or
// Motion JPEG, in one RIFF or with OpenDML 'AVIX' segments, as the writer
// and ffmpeg write them. Every chunk, list and frame size is checked against
// its parent, the file and the image cap before it is used; anything else is
// refused with the one error text the players show.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// What the players show for a film they cannot play.
inline constexpr const char* kAviNotPlayable = "not a video this program plays";

class AviReader {
 public:
  AviReader() = default;
  ~AviReader();
  AviReader(const AviReader&) = delete;
  AviReader& operator=(const AviReader&) = delete;

  // Opens the film and finds its frames; false (Error() says why) for a
  // file that is not a film this reader plays. imageCap bounds the bytes of
  // one frame.
  bool Open(const std::string& path, std::uint64_t imageCap = std::uint64_t{1} << 28);
  void Close();
  const std::string& Error() const { return error_; }

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Frames per second (rate / scale of the stream, at least 1).
  double Rate() const { return rate_; }
  bool MotionJpeg() const { return jpeg_; }
  // Samples, empty ones included.
  std::int64_t FrameCount() const { return static_cast<std::int64_t>(frames_.size()); }
  bool IsEmptyFrame(std::int64_t index) const;
  // Frame `index` as 24-bit bottom-up rows padded to 4 (AviImageBytes);
  // false for an empty sample, a frame out of range or one that cannot be
  // read or decoded to the film's size.
  bool ReadFrame(std::int64_t index, std::vector<std::uint8_t>& bits);
  // Where frame `index` lies in the file when its bytes are the rows
  // ReadFrame gives (uncompressed, bottom-up, padded to 4): the offset, its
  // length AviImageBytes and inside the file as opened. False for an empty
  // sample and for frames that need converting or decoding.
  bool StoredFrameOffset(std::int64_t index, std::uint64_t& offset) const;
  std::uint64_t FileSize() const { return fileSize_; }

 private:
  struct Chunk {
    std::uint64_t offset;  // of the data
    std::uint32_t size;
  };
  bool Fail();
  bool ReadAt(std::uint64_t at, void* out, std::size_t bytes);
  bool WalkRiff(std::uint64_t start, std::uint64_t end, bool first);
  bool ReadHeaders(std::uint64_t start, std::uint64_t end);
  bool ReadStreamList(std::uint64_t start, std::uint64_t end);
  bool WalkMovi(std::uint64_t start, std::uint64_t end);

  std::FILE* file_ = nullptr;
  std::uint64_t fileSize_ = 0;
  std::uint64_t imageCap_ = 0;
  std::string error_;
  int width_ = 0;
  int height_ = 0;
  double rate_ = 0.0;
  bool jpeg_ = false;
  bool haveFormat_ = false;
  bool topDown_ = false;
  int streams_ = 0;
  std::vector<Chunk> frames_;
  std::vector<std::uint8_t> chunk_;
};

}  // namespace platform
