// The AVI export of the keyframe animation, checked with ffprobe and
// ffmpeg: the film's codec, size, rate and frame count, its frames against
// the frames rendered headless, and what a cancel or a missing folder leaves.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/vecmath.h"
#include "document/halvdoc.h"
#include "document/keyframes.h"
#include "exchange/export.h"
#include "support/appfixture.h"
#include "support/avianswers.h"
#include "support/widgetapp.h"
#include "support/tempdir.h"
#include "view/animframe.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"

namespace {

// Returns what the command prints. Its error output and exit status are dropped, so a command that
// fails is noticed by its missing text. Reading on to the end of the output and then pclose make
// the call wait until the command has finished, so files it writes can be read right after.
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

class AviExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, while TearDown still runs.
    if (Shell("command -v ffprobe").empty()) GTEST_SKIP() << "ffprobe is a test peer (scripts/install-deps.sh)";
    scoped.app.m_crPaperColor = 0x02FFFFFF;
    *GetEntityDrawState() = EntityDrawState{};
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    view.SetClientSize(640, 480);
    view.InitialiseViewParameters();
    // The export command films the active view, so the fixture's view is made the active one here.
    // TearDown takes it back before the view is destroyed.
    scoped.frame.SetActiveChildView(&view);
    doc.m_bAnimationMode = true;
    // A box that moves 100 pixels right by frame 15 and back up by 30.
    PointRecord corners[5];
    const int xy[5][2] = {{200, 200}, {260, 200}, {260, 260}, {200, 260}, {200, 200}};
    // The box is given in client pixels and carried onto the drawing plane; the fifth corner
    // repeats the first to close it.
    for (int i = 0; i < 5; ++i) view.ClientToWorldOnPlane(platform::IntPoint{xy[i][0], xy[i][1]}, corners[i]);
    ASSERT_EQ(doc.AddEntity(kEntVector, corners, 5, std::string(), 0), 1);
    doc.SetEntityColor(0, 0x020000FF);
    doc.ClearSelection(kMarkSelected);
    PointRecord a{};
    PointRecord b{};
    // The world distance of 100 pixels is the difference of two converted points, b - a, which
    // cancels wherever the client's corner lies in the drawing.
    view.ClientToWorldOnPlane(platform::IntPoint{0, 0}, a);
    view.ClientToWorldOnPlane(platform::IntPoint{100, 100}, b);
    Key(0, 0, 0);
    Key(15, b.x - a.x, 0);
    Key(30, b.x - a.x, b.y - a.y);
    ASSERT_EQ(doc.m_animation.keyframeCount, 3);
  }
  void TearDown() override { scoped.frame.SetActiveChildView(nullptr); }

  // A keyframe at the frame with the box's matrix moving it by (dx, dy).
  void Key(std::int32_t frame, double dx, double dy) {
    double m[16];
    // Elements 3 and 7 hold the x and y translation; the rest stays the identity, so the box moves
    // without turning or growing.
    IdentityMatrix4(m);
    m[3] = dx;
    m[7] = dy;
    const std::int32_t slot = doc.m_entityMatrices.Find(0);
    // The matrix holds the whole way from the start, the transform just the step since the last
    // keyframe. At frame 30 x is the same as at frame 15, so its step is 0, and y steps by b.y -
    // a.y.
    AnimationTransform t = ResetAnimationTransform();
    if (slot >= 0) {
      double before[16];
      doc.m_entityMatrices.MatrixAt(slot, before);
      t.translation.x = dx - before[3];
      t.translation.y = dy - before[7];
      doc.m_entityMatrices.SetAt(slot, m);
    } else {
      // The first call finds no matrix for entity 0 and adds one; later calls replace that one.
      ASSERT_TRUE(doc.m_entityMatrices.AddSlot());
      doc.m_entityMatrices.SetLast(0, m);
    }
    // The box is selected while the keyframe is recorded and unmarked right after, so the frames
    // are rendered without a selection.
    doc.SetEntityFlags(0, kMarkSelected);
    doc.SetAnimationTransform(t);
    doc.m_animation.frame = frame;
    doc.RecordKeyframe();
    doc.SetEntityFlags(0, 0);
  }
  // Gives one name=value line for each field of the first video stream. The file name stands in
  // single quotes, so it must not contain one.
  std::string Probe(const std::string& file) {
    return Shell("ffprobe -v error -select_streams v:0 -show_entries "
                 "stream=codec_name,width,height,r_frame_rate,nb_frames -of default=noprint_wrappers=1 '" +
                 file + "'");
  }

  testsupport::ScopedApp scoped;
  CHALVDoc doc;
  CHALVView view{&doc};
  testsupport::TempDir dir;
};

TEST_F(AviExportTest, TheCommandWritesEveryFrameOfTheActiveView) {
  const std::string name = dir.File("Plan");
  // The name has no extension; the export adds .AVI to it.
  doc.SetCommandText(name);
  CHVExport exporter(&doc);
  ASSERT_EQ(exporter.ExportAvi(), 1) << exporter.LastError();
  const std::string file = name + ".AVI";
  // Frames 0 to 30 make 31, both ends counted. The film is one pixel wider and higher than the 640
  // by 480 client.
  EXPECT_EQ(Probe(file), "codec_name=rawvideo\nwidth=641\nheight=481\nr_frame_rate=15/1\nnb_frames=31\n");
  EXPECT_EQ(doc.m_animation.frame, 30) << "left at the last frame rendered";

  // The film's frames are the frames rendered headless, bit for bit.
  const std::string decoded = dir.File("frames.bgr");
  Shell("ffmpeg -v error -i '" + file + "' -f rawvideo -pix_fmt bgr24 '" + decoded + "'");
  std::ifstream in(decoded, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  // Decoded bgr24 rows follow each other without padding: 641 * 481 * 3 = 924963 bytes for a
  // frame.
  const std::size_t frameBytes = 641u * 481u * 3u;
  ASSERT_EQ(bytes.size(), 31 * frameBytes);
  for (const int f : {0, 7, 15, 30}) {
    std::vector<std::uint8_t> bits;
    ASSERT_TRUE(RenderAnimationFrame(doc, view, f, 641, 481, FrameFilters{}, bits));
    const std::size_t stride = platform::AviRowStride(641);
    bool same = true;
    for (int y = 0; y < 481 && same; ++y) {
      // The rendered rows are stored from the bottom up and the decoded ones from the top down, so
      // decoded row 0 is compared with rendered row 480. Just 641 * 3 bytes are compared, which
      // leaves the padding of the rendered row out.
      const auto row = bits.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(480 - y) * stride);
      same = std::equal(row, row + 641 * 3,
                        bytes.begin() + static_cast<std::ptrdiff_t>(f * frameBytes + static_cast<std::size_t>(y) * 641 * 3));
    }
    EXPECT_TRUE(same) << "frame " << f;
  }
}

TEST_F(AviExportTest, MotionJpegAndAFirstKeyframeLateInTheFilm) {
  // The keyframes at 15 and 30 remain. The film still counts 31 samples from frame 0, but decoding
  // yields just the 16 frames from 15 on.
  ASSERT_TRUE(DeleteKeyframeAt(doc.m_animationKeys.frames, 0));
  CHVExport exporter(&doc);
  CHVExport::AviOptions options;
  options.compression = platform::AviCompression::kMotionJpeg;
  const std::string file = dir.File("late.avi");
  ASSERT_EQ(exporter.ExportAviFile(file, view, options), 1);
  EXPECT_EQ(Probe(file), "codec_name=mjpeg\nwidth=641\nheight=481\nr_frame_rate=15/1\nnb_frames=31\n");
  std::string pts;
  for (int f = 15; f <= 30; ++f) pts += "pts=" + std::to_string(f) + "\n";
  EXPECT_EQ(Shell("ffprobe -v error -select_streams v:0 -show_entries frame=pts -of default=noprint_wrappers=1 '" +
                  file + "'"),
            pts)
      << "samples are frame numbers: 0 to 14 stay empty";
}

// The command as the program runs it: the two dialogs asked, Motion JPEG
// chosen there is what ffprobe finds; Cancel in the compression leaves the
// old file.
TEST_F(AviExportTest, TheCompressionChosenInItsDialogIsTheFilms) {
  HALV_REQUIRE_WIDGETS();
  const std::string file = dir.File("asked.avi");
  { std::ofstream(file) << "old"; }
  platform::MessageLoop& loop = *scoped.frame.Loop();
  // Cancel comes first because it must find the old file in place; the second run then replaces
  // that file.
  for (const bool cancel : {true, false}) {
    doc.SetCommandText(file);
    CHVExport exporter(&doc);
    exporter.aviOptionsPrompt = [this](CHVExport::AviOptions& o) { return AskAviOptions(doc, o); };
    // Set up before the export starts, since ExportAvi does not return until both dialogs have
    // been answered.
    const testsupport::AviDialogAnswers answers(
        loop, [](CAviOptionDialog& d) { d.ClickButton(CAviOptionDialog::kWireframe); },
        [cancel](CAviCompressionDialog& d) {
          d.ClickButton(CAviCompressionDialog::kMotionJpeg);
          d.SetDlgItemText(CAviCompressionDialog::kQualityField, "60");
          // Motion JPEG and the quality are entered in the cancelled run as well, so the button
          // alone makes the difference.
          d.ClickButton(cancel ? platform::kIdCancelButton : platform::kIdOkButton);
        });
    EXPECT_EQ(exporter.ExportAvi(), cancel ? 0 : 1) << exporter.LastError();
    if (cancel) EXPECT_EQ(std::filesystem::file_size(file), 3u) << "the old file stays";
  }
  EXPECT_EQ(Probe(file), "codec_name=mjpeg\nwidth=641\nheight=481\nr_frame_rate=15/1\nnb_frames=31\n");
}

TEST_F(AviExportTest, ACancelOrAMissingFolderLeavesNoFilm) {
  const std::string file = dir.File("old.avi");
  { std::ofstream(file) << "old"; }
  CHVExport exporter(&doc);
  // Answers yes whenever the export asks whether to stop, which cancels it at its first question.
  exporter.progress.breakCheck = [] { return true; };
  EXPECT_EQ(exporter.ExportAviFile(file, view, CHVExport::AviOptions{}), 0);
  EXPECT_EQ(std::filesystem::file_size(file), 3u) << "the old file stays";

  CHVExport other(&doc);
  EXPECT_EQ(other.ExportAviFile(dir.File("missing/film.avi"), view, CHVExport::AviOptions{}), 0);
  // A folder that is not there is a failure with a message, and the export does not create the
  // folder.
  EXPECT_FALSE(other.LastError().empty());
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));

  // With fewer than two keyframes nothing happens.
  doc.m_animationKeys.frames.resize(1);
  CHVExport none(&doc);
  // One keyframe is no error: the export returns 1 and writes no file.
  EXPECT_EQ(none.ExportAviFile(dir.File("none.avi"), view, CHVExport::AviOptions{}), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.File("none.avi")));
}

}  // namespace
