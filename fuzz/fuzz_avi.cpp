// Films from outside (the players' reader, platform::AviReader). A film
// that opens has a size within the image cap and a rate of at least one;
// every frame that reads has exactly the bytes of one image. The first
// frames, written again uncompressed at the same samples, read back the
// same: the same pixels, and empty where the first film's frame was empty
// or did not read (a film with no frame that reads is not written again).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzzsupport.h"
#include "platform/video/avireader.h"
#include "platform/video/aviwriter.h"

namespace {

constexpr std::uint64_t kImageCap = std::uint64_t{1} << 20;
constexpr std::int64_t kFramesChecked = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::FuzzApp& fuzz = fuzzsupport::Application();
  const std::string path = fuzz.dir.Write("input.avi", std::span<const std::uint8_t>(data, size));
  platform::AviReader reader;
  if (!reader.Open(path, kImageCap)) {
    FUZZ_CHECK(reader.Error() == platform::kAviNotPlayable);
    return 0;
  }
  const int width = reader.Width();
  const int height = reader.Height();
  FUZZ_CHECK(width > 0 && height > 0);
  const std::size_t image = platform::AviImageBytes(width, height);
  FUZZ_CHECK(image <= kImageCap);
  FUZZ_CHECK(std::isfinite(reader.Rate()) && reader.Rate() >= 1.0);

  const std::int64_t checked = std::min(reader.FrameCount(), kFramesChecked);
  std::vector<std::vector<std::uint8_t>> frames(static_cast<std::size_t>(checked));
  std::vector<bool> read(static_cast<std::size_t>(checked), false);
  for (std::int64_t i = 0; i < checked; ++i) {
    auto& bits = frames[static_cast<std::size_t>(i)];
    if (reader.ReadFrame(i, bits)) {
      FUZZ_CHECK(!reader.IsEmptyFrame(i));
      FUZZ_CHECK(bits.size() == image);
      read[static_cast<std::size_t>(i)] = true;
    }
  }
  // Past the end nothing reads.
  std::vector<std::uint8_t> none;
  FUZZ_CHECK(!reader.ReadFrame(reader.FrameCount(), none));
  reader.Close();
  if (std::none_of(read.begin(), read.end(), [](bool r) { return r; })) return 0;

  platform::AviFormat format;
  format.width = width;
  format.height = height;
  platform::AviWriter writer;
  const std::string again = fuzz.dir.File("again.avi");
  FUZZ_CHECK(writer.Open(again, format));
  std::int64_t last = -1;
  for (std::int64_t i = 0; i < checked; ++i) {
    if (!read[static_cast<std::size_t>(i)]) continue;
    FUZZ_CHECK(writer.WriteFrame(i, frames[static_cast<std::size_t>(i)].data()));
    last = i;
  }
  FUZZ_CHECK(writer.Close());
  platform::AviReader back;
  FUZZ_CHECK(back.Open(again, kImageCap));
  FUZZ_CHECK(back.Width() == width && back.Height() == height && !back.MotionJpeg());
  FUZZ_CHECK(back.FrameCount() == last + 1);
  std::vector<std::uint8_t> bits;
  for (std::int64_t i = 0; i <= last; ++i) {
    if (read[static_cast<std::size_t>(i)]) {
      FUZZ_CHECK(back.ReadFrame(i, bits));
      FUZZ_CHECK_SAME_BYTES(std::span<const std::uint8_t>(frames[static_cast<std::size_t>(i)]),
                            std::span<const std::uint8_t>(bits));
    } else {
      FUZZ_CHECK(back.IsEmptyFrame(i));
    }
  }
  return 0;
}
