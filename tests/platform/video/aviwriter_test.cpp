// The film writer against a real reader: ffprobe describes what we wrote and
// ffmpeg decodes it.

#include "platform/video/aviwriter.h"
#include "platform/video/avireader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Returns what the command prints on its standard output. Error text is dropped and the exit
// status is not looked at, so a command that fails shows up as empty or short output, which the
// callers' comparisons then catch.
std::string Shell(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    pclose(pipe);
  }
  return out;
}

// "command -v" prints where a program is found and prints nothing when it is not, so empty output
// means the peer is missing.
bool HavePeers() { return !Shell("command -v ffprobe").empty() && !Shell("command -v ffmpeg").empty(); }

// A frame whose every byte depends on the frame, row and column.
std::vector<std::uint8_t> Frame(int width, int height, int index) {
  // The buffer starts at zero, so bytes past 3 * width in a row have a known value when whole
  // buffers are compared.
  std::vector<std::uint8_t> bits(platform::AviImageBytes(width, height), 0);
  const std::size_t stride = platform::AviRowStride(width);
  // For x = 2, y = 1 and index = 1 the three bytes are 22, 24 and 26. Larger sums wrap at 256 in
  // the cast, which does no harm, since the same formula gives both the written and the expected
  // frame.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        bits[static_cast<std::size_t>(y) * stride + 3 * static_cast<std::size_t>(x) + c] =
            static_cast<std::uint8_t>(x * (c + 1) + y * 7 + index * 13);
  return bits;
}

// The frame as ffmpeg's bgr24 gives it: rows top-down, not padded.
std::vector<std::uint8_t> TopDown(const std::vector<std::uint8_t>& bits, int width, int height) {
  std::vector<std::uint8_t> out;
  const std::size_t stride = platform::AviRowStride(width);
  // Row 0 of the buffer is the bottom of the picture, so the rows are taken from the last to the
  // first, and 3 * width bytes of each leave the padding out.
  for (int y = height - 1; y >= 0; --y) {
    const auto row = bits.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * stride);
    out.insert(out.end(), row, row + 3 * width);
  }
  return out;
}

// Asks ffprobe about the first video stream. Without the section wrappers the answer is bare
// key=value lines, which the tests compare as one text. The quotes keep a path with spaces in one
// piece.
std::string Probe(const fs::path& file, const std::string& entries) {
  return Shell("ffprobe -v error -select_streams v:0 -show_entries " + entries +
             " -of default=noprint_wrappers=1 '" + file.string() + "'");
}

class AviWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HavePeers()) GTEST_SKIP() << "ffprobe and ffmpeg are test peers (scripts/install-deps.sh)";
    // The process number and the test's name together keep test programs that run side by side out
    // of each other's folders.
    dir = fs::temp_directory_path() / ("halv-avi-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override {
    // This also runs after a skipped SetUp, when dir is still empty and nothing is removed. Errors
    // go into the code and are not thrown, so a failed clean-up does not fail the test.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  // Writes frames at the samples; the frames written.
  std::vector<std::vector<std::uint8_t>> Write(const fs::path& file, const platform::AviFormat& format,
                                               const std::vector<int>& samples) {
    platform::AviWriter writer;
    EXPECT_TRUE(writer.Open(file.string(), format));
    std::vector<std::vector<std::uint8_t>> frames;
    for (int s : samples) {
      // The sample number also seeds the picture, so frames[i] is the content expected at
      // samples[i].
      frames.push_back(Frame(format.width, format.height, s));
      EXPECT_TRUE(writer.WriteFrame(s, frames.back().data())) << s;
    }
    EXPECT_TRUE(writer.Close());
    return frames;
  }

  fs::path dir;
};

TEST_F(AviWriterTest, UncompressedFramesDecodeBitExactWithOddSides) {
  platform::AviFormat format;
  // 641 pixels take 1923 bytes, which is not a multiple of four, so each row needs one byte of
  // padding. Rows written without it would slant the decoded picture.
  format.width = 641;
  format.height = 481;
  format.rate = 15;
  const fs::path file = dir / "raw.avi";
  std::vector<int> samples;
  for (int s = 0; s <= 30; ++s) samples.push_back(s);
  const auto frames = Write(file, format, samples);

  EXPECT_EQ(Probe(file, "stream=codec_name,width,height,r_frame_rate,nb_frames"),
            "codec_name=rawvideo\nwidth=641\nheight=481\nr_frame_rate=15/1\nnb_frames=31\n");
  const fs::path decoded = dir / "raw.bgr";
  // The output is headerless: the frames follow one another with no gap, so frame i starts at i *
  // frameBytes.
  Shell("ffmpeg -v error -i '" + file.string() + "' -f rawvideo -pix_fmt bgr24 '" + decoded.string() + "'");
  std::ifstream in(decoded, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  const std::size_t frameBytes = 641u * 481u * 3u;
  // This has to be an ASSERT, because the loop below reads up to the end of the last expected
  // frame and a short decode would take it past the buffer.
  ASSERT_EQ(bytes.size(), frames.size() * frameBytes);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const std::vector<std::uint8_t> expected = TopDown(frames[i], 641, 481);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i * frameBytes)))
        << "frame " << i;
  }
}

TEST_F(AviWriterTest, SamplesAreFrameNumbers) {
  platform::AviFormat format;
  format.width = 33;
  format.height = 17;
  const fs::path file = dir / "late.avi";
  std::vector<int> samples;
  // Sixteen frames are written, for samples 5 to 20, yet the stream counts 21: samples 0 to 4 take
  // their place in the film without a picture. The time stamps below therefore start at 5.
  for (int s = 5; s <= 20; ++s) samples.push_back(s);
  Write(file, format, samples);
  EXPECT_EQ(Probe(file, "stream=nb_frames"), "nb_frames=21\n");
  std::string expected;
  for (int s = 5; s <= 20; ++s) expected += "pts=" + std::to_string(s) + "\n";
  EXPECT_EQ(Shell("ffprobe -v error -select_streams v:0 -show_entries frame=pts -of default=noprint_wrappers=1 '" +
                file.string() + "'"),
            expected);

  platform::AviWriter writer;
  ASSERT_TRUE(writer.Open((dir / "back.avi").string(), format));
  const auto frame = Frame(33, 17, 0);
  EXPECT_TRUE(writer.WriteFrame(3, frame.data()));
  // The refusal does not spoil the film: sample 3 is already in it and Close still succeeds.
  EXPECT_FALSE(writer.WriteFrame(2, frame.data())) << "a sample already passed";
  EXPECT_TRUE(writer.Close());
}

TEST_F(AviWriterTest, MotionJpegIsReadAsMjpeg) {
  platform::AviFormat format;
  format.width = 641;
  format.height = 481;
  format.compression = platform::AviCompression::kMotionJpeg;
  format.quality = 90;
  const fs::path file = dir / "mjpg.avi";
  // Both counts are checked. nb_frames is what the file's headers say, while -count_frames makes
  // ffprobe go through the stream and count the frames it really gets.
  Write(file, format, {0, 1, 2, 3, 4});
  EXPECT_EQ(Probe(file, "stream=codec_name,width,height,r_frame_rate,nb_frames"),
            "codec_name=mjpeg\nwidth=641\nheight=481\nr_frame_rate=15/1\nnb_frames=5\n");
  EXPECT_EQ(Shell("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of "
                "default=noprint_wrappers=1 '" +
                file.string() + "'"),
            "nb_read_frames=5\n");
}

TEST_F(AviWriterTest, PastTheSegmentSizeTheFilmGoesOnInOpenDmlSegments) {
  platform::AviFormat format;
  format.width = 21;
  format.height = 11;
  format.segmentBytes = 8192;  // about ten frames a segment
  const fs::path file = dir / "odml.avi";
  std::vector<int> samples;
  for (int s = 0; s < 100; ++s) samples.push_back(s);
  platform::AviWriter writer;
  ASSERT_TRUE(writer.Open(file.string(), format));
  std::vector<std::vector<std::uint8_t>> frames;
  for (int s : samples) {
    frames.push_back(Frame(21, 11, s));
    ASSERT_TRUE(writer.WriteFrame(s, frames.back().data()));
  }
  // A row of 63 bytes is padded to 64, so a frame takes 704 bytes and a hundred take 70,400, more
  // than eight times the limit of 8192. The count is read before Close, while the film is still
  // open.
  EXPECT_GT(writer.Segments(), 5);
  ASSERT_TRUE(writer.Close());
  // A film whose later segments were not linked in would give fewer than 100 in one of the two
  // counts.
  EXPECT_EQ(Shell("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_frames,nb_read_frames -of "
                "default=noprint_wrappers=1 '" +
                file.string() + "'"),
            "nb_frames=100\nnb_read_frames=100\n");
  const fs::path decoded = dir / "odml.bgr";
  Shell("ffmpeg -v error -i '" + file.string() + "' -f rawvideo -pix_fmt bgr24 '" + decoded.string() + "'");
  std::ifstream in(decoded, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(bytes.size(), 100u * 21u * 11u * 3u);
  // The last frame is compared from the end of the decoded bytes. With the right total size, this
  // shows that the data of the last segment is intact and in its place.
  const std::vector<std::uint8_t> last = TopDown(frames.back(), 21, 11);
  EXPECT_TRUE(std::equal(last.begin(), last.end(), bytes.end() - static_cast<std::ptrdiff_t>(last.size())));
}

TEST_F(AviWriterTest, AFilmReplacesAFileOnlyWhenItIsWhole) {
  const fs::path file = dir / "old.avi";
  { std::ofstream(file) << "old"; }
  platform::AviFormat format;
  format.width = 5;
  format.height = 3;
  const auto frame = Frame(5, 3, 0);
  {
    platform::AviWriter writer;
    ASSERT_TRUE(writer.Open(file.string(), format));
    ASSERT_TRUE(writer.WriteFrame(0, frame.data()));
    // One film is given up by a call and the next by its destructor; neither may touch the file
    // that is already there.
    writer.Abandon();
  }
  {
    platform::AviWriter dropped;  // ends without Close
    ASSERT_TRUE(dropped.Open(file.string(), format));
    ASSERT_TRUE(dropped.WriteFrame(0, frame.data()));
  }
  // Three bytes is the length of "old".
  EXPECT_EQ(fs::file_size(file), 3u) << "the old file stays";
  // One entry in the folder means that no partly written film was left next to the old file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "nothing left beside it";
  // The same path with a proper Close does replace the old file.
  Write(file, format, {0});
  EXPECT_EQ(Probe(file, "stream=nb_frames"), "nb_frames=1\n");
}

TEST(AviWriter, RefusesWhatCannotBeAFilm) {
  platform::AviWriter writer;
  platform::AviFormat format;
  format.width = 0;
  format.height = 10;
  EXPECT_FALSE(writer.Open("/tmp/never.avi", format));
  // The size is valid now, so the refusal comes from the folder that does not exist.
  format.width = 10;
  EXPECT_FALSE(writer.Open("/nonexistent-folder/film.avi", format));
  EXPECT_FALSE(writer.IsOpen());
  // One byte is enough, since with no film open the call has to fail before it reads any pixels.
  std::uint8_t byte = 0;
  EXPECT_FALSE(writer.WriteFrame(0, &byte));
  EXPECT_FALSE(writer.Close());
}


// ---- The reader ------------------------------------------------------------------------------

namespace reader {

// The average distance per byte: {10, 20} against {13, 19} gives (3 + 1) / 2 = 2. Buffers of
// different sizes, or empty ones, give a huge value, so they fail the limit where a 0 would pass
// it.
double MeanDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 1e9;
  double sum = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
  return sum / static_cast<double>(a.size());
}

// A smooth frame (JPEG keeps it close).
std::vector<std::uint8_t> Smooth(int width, int height, int index) {
  std::vector<std::uint8_t> bits(platform::AviImageBytes(width, height), 0);
  const std::size_t stride = platform::AviRowStride(width);
  // The colour moves by one step every three columns and every four rows. The largest value the
  // tests reach, in a 77 x 41 frame of sample 39, is 77 + 80 + 10 = 167, so nothing wraps at 256
  // into a hard edge that JPEG would blur.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        bits[static_cast<std::size_t>(y) * stride + 3 * static_cast<std::size_t>(x) + c] =
            static_cast<std::uint8_t>((x + index * 4) / 3 + c * 40 + y / 4);
  return bits;
}

// Takes over the folder, the skip without peers and the Write helper, and gives the reader's tests
// a suite name of their own.
class AviReaderTest : public AviWriterTest {};

TEST_F(AviReaderTest, ReadsWhatTheWriterWrites) {
  for (const auto compression : {platform::AviCompression::kUncompressed, platform::AviCompression::kMotionJpeg}) {
    const bool jpeg = compression == platform::AviCompression::kMotionJpeg;
    SCOPED_TRACE(jpeg);
    platform::AviFormat format;
    format.width = 77;
    format.height = 41;
    format.compression = compression;
    format.quality = 95;
    // A raw frame here is 232 * 41 = 9512 bytes, so about four fit into a segment and the 37
    // frames need several. The JPEG film keeps the default size.
    format.segmentBytes = jpeg ? format.segmentBytes : 40000;  // the raw film in several segments
    const fs::path file = dir / (jpeg ? "j.avi" : "r.avi");
    platform::AviWriter writer;
    ASSERT_TRUE(writer.Open(file.string(), format));
    std::vector<std::vector<std::uint8_t>> frames;
    for (int s = 3; s < 40; ++s) {
      frames.push_back(Smooth(77, 41, s));
      ASSERT_TRUE(writer.WriteFrame(s, frames.back().data()));
    }
    ASSERT_TRUE(writer.Close());

    platform::AviReader reader;
    ASSERT_TRUE(reader.Open(file.string())) << reader.Error();
    EXPECT_EQ(reader.Width(), 77);
    EXPECT_EQ(reader.Height(), 41);
    EXPECT_EQ(reader.Rate(), 15.0);
    EXPECT_EQ(reader.MotionJpeg(), jpeg);
    // The count runs to the last sample, with the three empty ones at the start included: 37
    // pictures, 40 frames.
    ASSERT_EQ(reader.FrameCount(), 40);
    std::vector<std::uint8_t> bits;
    for (int s = 0; s < 3; ++s) {
      // An empty sample can be told from a damaged one: ReadFrame returns false for it, but
      // IsEmptyFrame says why.
      EXPECT_TRUE(reader.IsEmptyFrame(s));
      EXPECT_FALSE(reader.ReadFrame(s, bits));
    }
    for (int s = 3; s < 40; ++s) {
      ASSERT_TRUE(reader.ReadFrame(s, bits)) << s;
      // Sample 3 is the first one written, so it sits at index 0.
      const auto& expected = frames[static_cast<std::size_t>(s - 3)];
      if (jpeg) {
        EXPECT_LT(MeanDifference(bits, expected), 3.0) << s;
      } else {
        EXPECT_EQ(bits, expected) << s;
      }
    }
    // The samples run from 0 to 39, so 40 is the first number past the end.
    EXPECT_FALSE(reader.ReadFrame(40, bits));
  }
}

TEST_F(AviReaderTest, ReadsFfmpegsRawAndMotionJpegFilmsOfTheSameFrames) {
  const int w = 65;
  const int h = 33;
  const fs::path raw = dir / "frames.bgr";
  std::vector<std::vector<std::uint8_t>> frames;
  {
    // The inner scope closes the stream, so the bytes are on disk before ffmpeg reads them.
    std::ofstream out(raw, std::ios::binary);
    for (int i = 0; i < 12; ++i) {
      frames.push_back(Smooth(w, h, i));
      // ffmpeg takes raw frames top-down and without padding, the reverse of how the buffers are
      // laid out.
      const auto top = TopDown(frames.back(), w, h);
      out.write(reinterpret_cast<const char*>(top.data()), static_cast<std::streamsize>(top.size()));
    }
  }
  for (const std::string codec : {"rawvideo", "mjpeg"}) {
    SCOPED_TRACE(codec);
    const fs::path film = dir / (codec + ".avi");
    // Raw input has no header, so its size, pixel format and rate must be given. For mjpeg, the
    // high quality and the full colour resolution of yuvj444p keep the loss within the limit
    // checked below.
    Shell("ffmpeg -v error -y -f rawvideo -pix_fmt bgr24 -s " + std::to_string(w) + "x" + std::to_string(h) +
          " -r 15 -i '" + raw.string() + "' -c:v " + codec + (codec == "mjpeg" ? " -q:v 2 -pix_fmt yuvj444p" : "") +
          " '" + film.string() + "'");
    platform::AviReader reader;
    ASSERT_TRUE(reader.Open(film.string())) << reader.Error();
    ASSERT_EQ(reader.FrameCount(), 12);
    EXPECT_EQ(reader.Width(), w);
    std::vector<std::uint8_t> bits;
    for (int i = 0; i < 12; ++i) {
      ASSERT_TRUE(reader.ReadFrame(i, bits)) << i;
      if (codec == "rawvideo") {
        // The whole buffer is compared, so the reader must return the rows bottom-up and with zero
        // in the padding, as Smooth makes them.
        EXPECT_EQ(bits, frames[static_cast<std::size_t>(i)]) << i;
      } else {
        EXPECT_LT(MeanDifference(bits, frames[static_cast<std::size_t>(i)]), 4.0) << i;
      }
    }
  }
}

TEST_F(AviReaderTest, ABadFilmIsRefusedWithOneMessage) {
  platform::AviFormat format;
  format.width = 9;
  format.height = 5;
  const fs::path good = dir / "good.avi";
  Write(good, format, {0, 1, 2});
  std::ifstream in(good, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  // The stream is closed when the lambda returns, so the file is complete by the time a reader
  // opens it. Writing to the same name again replaces the earlier content.
  auto writeBytes = [&](const std::string& name, const std::vector<std::uint8_t>& data) {
    const fs::path p = dir / name;
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return p;
  };
  // The first chunk of that id in the movi list (the super index names
  // '00db' before it), the headers' otherwise.
  auto findChunk = [&](const char* id) {
    const std::string hay(bytes.begin(), bytes.end());
    const std::size_t movi = hay.find("movi");
    const std::size_t inMovi = hay.find(id, movi);
    return std::string(id) == "00db" ? inMovi : hay.find(id);
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> data;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  // Half the file still has its headers, but they promise more than is there.
  cases.push_back({"cut in the frames", {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2)}});
  auto patched = [&](const char* id, std::size_t delta, std::uint32_t value) {
    std::vector<std::uint8_t> b = bytes;
    // A delta of -4 becomes a huge unsigned number, and the addition wraps round to four bytes
    // before the id. The value is then stored low byte first, as RIFF does: 7 becomes 07 00 00 00.
    const std::size_t at = findChunk(id) + delta;
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    return b;
  };
  // A chunk is a four-byte id followed by a four-byte size, so +4 is the size of the first frame.
  cases.push_back({"a frame chunk past its list", patched("00db", 4, 0x7FFFFFF0u)});
  // A frame of 9 x 5 takes 28 * 5 = 140 bytes, so a size of 7 stays inside the list but cannot be
  // a picture.
  cases.push_back({"a frame of the wrong size", patched("00db", 4, 7)});
  // "movi" is the list's type, and the four bytes before it are the list's size.
  cases.push_back({"a list past the file", patched("movi", -4, 0x10000000u)});
  // After the chunk's 8-byte head come the format's own size and then its width, hence 12. 30000
  // is over the 4096 given to Open below.
  cases.push_back({"a width past the cap", patched("strf", 12, 30000)});
  // The compression field lies 16 bytes into the format, which is 24 with the chunk's head.
  cases.push_back({"a compression we do not play", patched("strf", 24, 0x31637661)});
  // Adding one to the little-endian value changes just the first letter, so "RIFF" becomes "SIFF".
  cases.push_back({"not a RIFF", patched("RIFF", 0, 0x46464952u + 1)});
  for (const Case& c : cases) {
    platform::AviReader reader;
    EXPECT_FALSE(reader.Open(writeBytes("bad.avi", c.data).string(), 4096)) << c.what;
    EXPECT_EQ(reader.Error(), platform::kAviNotPlayable) << c.what;
    EXPECT_EQ(reader.FrameCount(), 0) << c.what;
  }
  platform::AviReader reader;
  EXPECT_FALSE(reader.Open((dir / "missing.avi").string()));
  // Opened with the same cap as the damaged copies, so their refusals come from the changed bytes
  // and not from the cap.
  EXPECT_TRUE(reader.Open(good.string(), 4096)) << "the untouched film";
  EXPECT_DOUBLE_EQ(reader.Rate(), 15.0);
  // A stream of 15 frames in 1000 s plays at one frame a second, not at one
  // frame a minute.
  ASSERT_TRUE(reader.Open(writeBytes("slow.avi", patched("strh", 8 + 20, 1000)).string(), 4096));
  // The patch sets the stream header's scale, 20 bytes into its data, to 1000. The rate would be
  // 15 / 1000 = 0.015 frames a second, and the reader raises it to 1.
  EXPECT_DOUBLE_EQ(reader.Rate(), 1.0);
}

}  // namespace reader

}  // namespace
