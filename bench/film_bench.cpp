// Films of 100 frames of 641 x 481 (the size a 640 x 480 view exports),
// written to a memory file system: the writer, uncompressed, beside ffmpeg
// muxing the same raw frames (-c:v rawvideo, the process and its read of
// the frames included) and beside writing the frame bytes through the same
// output file with no film around them; the writer in Motion JPEG beside
// ffmpeg's mjpeg encoder on one thread and beside the program's own JPEG
// encoding of the same frames into memory (the picture encoder's default
// quality); and the reader of the uncompressed film beside reading its
// bytes in one pass; the player showing each frame of the film beside
// copying the frames' bytes into a screen image. The ffmpeg baselines are skipped without ffmpeg
// (scripts/install-deps.sh).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/benchdrawing.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/image.h"
#include "platform/draw/rasterimage.h"
#include "platform/storage/outputfile.h"
#include "platform/video/avireader.h"
#include "platform/video/aviwriter.h"
#include "platform/video/filmplayer.h"

namespace {

constexpr int kWidth = 641;
constexpr int kHeight = 481;
constexpr int kFrames = 100;

// A folder in memory (/dev/shm) where there is one, the run's folder else.
class MemoryFolder {
 public:
  MemoryFolder() {
    std::error_code ignored;
    const std::filesystem::path shm = "/dev/shm";
    if (std::filesystem::is_directory(shm, ignored)) {
      std::string pattern = (shm / "halv-film-bench-XXXXXX").string();
      if (mkdtemp(pattern.data())) path_ = pattern;
    }
    if (path_.empty()) path_ = benchdrawing::BenchDrawings::Get().Folder().File("films");
    std::filesystem::create_directories(path_, ignored);
  }
  ~MemoryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  MemoryFolder(const MemoryFolder&) = delete;
  MemoryFolder& operator=(const MemoryFolder&) = delete;
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

const MemoryFolder& Folder() {
  benchdrawing::BenchDrawings::Get();
  static const MemoryFolder folder;
  return folder;
}

// Frames that differ from each other: a gradient moved by the frame number.
const std::vector<std::vector<std::uint8_t>>& Frames() {
  static const std::vector<std::vector<std::uint8_t>> frames = [] {
    std::vector<std::vector<std::uint8_t>> all(kFrames);
    const std::size_t stride = platform::AviRowStride(kWidth);
    for (int f = 0; f < kFrames; ++f) {
      auto& bits = all[static_cast<std::size_t>(f)];
      bits.assign(platform::AviImageBytes(kWidth, kHeight), 0);
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          std::uint8_t* p = bits.data() + static_cast<std::size_t>(y) * stride + 3 * static_cast<std::size_t>(x);
          p[0] = static_cast<std::uint8_t>(x + f * 4);
          p[1] = static_cast<std::uint8_t>(y + f * 2);
          p[2] = static_cast<std::uint8_t>((x + y) / 4);
        }
    }
    return all;
  }();
  return frames;
}

platform::AviFormat Format(platform::AviCompression compression) {
  platform::AviFormat format;
  format.width = kWidth;
  format.height = kHeight;
  format.compression = compression;
  return format;
}

bool WriteFilm(const std::string& path, platform::AviCompression compression) {
  platform::AviWriter writer;
  if (!writer.Open(path, Format(compression))) return false;
  for (int f = 0; f < kFrames; ++f)
    if (!writer.WriteFrame(f, Frames()[static_cast<std::size_t>(f)].data())) return false;
  return writer.Close();
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFrames *
                          static_cast<std::int64_t>(platform::AviImageBytes(kWidth, kHeight)));
}

void BM_FilmWriteUncompressed(benchmark::State& state) {
  const std::string path = Folder().File("film-raw.avi");
  Frames();
  for (auto _ : state)
    if (!WriteFilm(path, platform::AviCompression::kUncompressed)) state.SkipWithError("the film was not written");
  SetBytes(state);
}
BENCHMARK(BM_FilmWriteUncompressed)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the frames' bytes through the same output file, no chunks,
// no index.
void BM_FilmFrameBytesWrite(benchmark::State& state) {
  const std::string path = Folder().File("film-bytes.bin");
  Frames();
  for (auto _ : state) {
    platform::OutputFile out;
    if (!out.Open(path)) {
      state.SkipWithError("no file");
      break;
    }
    for (const auto& bits : Frames()) out.Write(bits.data(), bits.size());
    if (!out.Commit()) state.SkipWithError("the bytes were not written");
  }
  SetBytes(state);
}
BENCHMARK(BM_FilmFrameBytesWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FilmWriteMotionJpeg(benchmark::State& state) {
  const std::string path = Folder().File("film-mjpeg.avi");
  Frames();
  for (auto _ : state)
    if (!WriteFilm(path, platform::AviCompression::kMotionJpeg)) state.SkipWithError("the film was not written");
  SetBytes(state);
}
BENCHMARK(BM_FilmWriteMotionJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the frames turned into pictures and encoded as JPEG files
// in memory.
void BM_FilmJpegEncodeOnly(benchmark::State& state) {
  Frames();
  const platform::DibInfoHeader header = platform::MakeDib24Header(kWidth, kHeight);
  std::vector<std::uint8_t> jpeg;
  for (auto _ : state) {
    for (const auto& bits : Frames()) {
      platform::Image image;
      if (!platform::Dib24BitsToImage(header, bits.data(), bits.size(), &image) ||
          !platform::ImageEncode(platform::RasterImage(image), platform::ImageFileFormat::kJpeg, jpeg))
        state.SkipWithError("no JPEG");
      benchmark::DoNotOptimize(jpeg.data());
    }
  }
  SetBytes(state);
}
BENCHMARK(BM_FilmJpegEncodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FilmReadUncompressed(benchmark::State& state) {
  const std::string path = Folder().File("film-read.avi");
  if (!WriteFilm(path, platform::AviCompression::kUncompressed)) {
    state.SkipWithError("the film was not written");
    return;
  }
  std::vector<std::uint8_t> bits;
  for (auto _ : state) {
    platform::AviReader reader;
    if (!reader.Open(path)) {
      state.SkipWithError("the film does not open");
      break;
    }
    for (std::int64_t f = 0; f < reader.FrameCount(); ++f)
      if (!reader.ReadFrame(f, bits)) state.SkipWithError("a frame does not read");
    benchmark::DoNotOptimize(bits.data());
  }
  SetBytes(state);
}
BENCHMARK(BM_FilmReadUncompressed)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the same file's bytes read in frame-sized pieces.
void BM_FilmFileBytesRead(benchmark::State& state) {
  const std::string path = Folder().File("film-read.avi");
  if (!WriteFilm(path, platform::AviCompression::kUncompressed)) {
    state.SkipWithError("the film was not written");
    return;
  }
  std::vector<std::uint8_t> bits(platform::AviImageBytes(kWidth, kHeight));
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
      state.SkipWithError("no file");
      break;
    }
    while (std::fread(bits.data(), 1, bits.size(), file) == bits.size()) benchmark::DoNotOptimize(bits.data());
    std::fclose(file);
  }
  SetBytes(state);
}
BENCHMARK(BM_FilmFileBytesRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// Playing the uncompressed film: each of its frames put into the player's
// screen image (what its window paints), stepped as its timer steps it.
void BM_FilmPlayback(benchmark::State& state) {
  const std::string path = Folder().File("film-play.avi");
  if (!WriteFilm(path, platform::AviCompression::kUncompressed)) {
    state.SkipWithError("the film was not written");
    return;
  }
  platform::FilmPlayer player;
  if (!player.Open(nullptr, path)) {
    state.SkipWithError("the film does not open");
    return;
  }
  for (auto _ : state) {
    for (std::int64_t f = 0; f < player.FrameCount(); ++f)
      if (!player.ShowFrame(f)) state.SkipWithError("a frame does not show");
    benchmark::DoNotOptimize(player.ScreenBits().data());
  }
  SetBytes(state);
}
BENCHMARK(BM_FilmPlayback)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the frames' bytes, held in memory, copied into a screen
// image of the same size.
void BM_FilmScreenCopy(benchmark::State& state) {
  Frames();
  std::vector<std::uint8_t> screen(platform::AviImageBytes(kWidth, kHeight));
  for (auto _ : state) {
    for (const auto& bits : Frames()) {
      std::copy(bits.begin(), bits.end(), screen.begin());
      benchmark::DoNotOptimize(screen.data());
      benchmark::ClobberMemory();
    }
  }
  SetBytes(state);
}
BENCHMARK(BM_FilmScreenCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

bool HaveFfmpeg() {
  static const bool have = std::system("command -v ffmpeg > /dev/null 2>&1") == 0;
  return have;
}

// The frames as ffmpeg's raw input: packed bgr24 rows, top-down.
const std::string& RawFramesFile() {
  static const std::string path = [] {
    const std::string file = Folder().File("frames.bgr");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    const std::size_t stride = platform::AviRowStride(kWidth);
    for (const auto& bits : Frames())
      for (int y = kHeight - 1; y >= 0; --y)
        out.write(reinterpret_cast<const char*>(bits.data() + static_cast<std::size_t>(y) * stride),
                  static_cast<std::streamsize>(3 * kWidth));
    return file;
  }();
  return path;
}

void RunFfmpeg(benchmark::State& state, const std::string& codec) {
  if (!HaveFfmpeg()) {
    state.SkipWithError("no ffmpeg");
    return;
  }
  const std::string command = "ffmpeg -v error -y -threads 1 -f rawvideo -pix_fmt bgr24 -s " +
                              std::to_string(kWidth) + "x" + std::to_string(kHeight) + " -r 15 -i '" +
                              RawFramesFile() + "' " + codec + " '" + Folder().File("ffmpeg.avi") + "'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("ffmpeg failed");
  SetBytes(state);
}

void BM_FilmFfmpegMuxUncompressed(benchmark::State& state) { RunFfmpeg(state, "-c:v rawvideo"); }
BENCHMARK(BM_FilmFfmpegMuxUncompressed)->Unit(benchmark::kMillisecond)->UseRealTime();

// Quality 75 in our writer; ffmpeg's quality scale is its own (-q:v 4).
void BM_FilmFfmpegMotionJpeg(benchmark::State& state) { RunFfmpeg(state, "-c:v mjpeg -q:v 4"); }
BENCHMARK(BM_FilmFfmpegMotionJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
