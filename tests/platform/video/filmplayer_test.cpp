// The film player: the window centred at the film's size over a view's
// client area, the frames its own timer steps through (empty samples
// before the first one skipped), repeat, and a film that goes bad while it
// plays.

#include "platform/video/filmplayer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/video/aviwriter.h"
#include "platform/window/messages.h"
#include "platform/window/viewwidget.h"
#include "platform/window/viewwidget_qt.h"
#include "support/widgetapp.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFilmWidth = 41;
constexpr int kFilmHeight = 31;
constexpr int kRate = 20;
// Starting at 3 leaves samples 0 to 2 without a picture, so the tests can see how the player
// treats an empty start.
constexpr std::int64_t kFirstSample = 3;
constexpr std::int64_t kLastSample = 7;

// A frame of one colour that tells its sample.
std::vector<std::uint8_t> Frame(std::int64_t sample) {
  std::vector<std::uint8_t> bits(platform::AviImageBytes(kFilmWidth, kFilmHeight), 0);
  const std::size_t stride = platform::AviRowStride(kFilmWidth);
  for (int y = 0; y < kFilmHeight; ++y)
    for (int x = 0; x < kFilmWidth; ++x) {
      std::uint8_t* p = &bits[static_cast<std::size_t>(y) * stride + 3 * static_cast<std::size_t>(x)];
      // The samples give 60, 80, 100, 120 and 140: all fit in a byte and lie far enough apart to
      // be told from one another after JPEG's loss.
      p[0] = static_cast<std::uint8_t>(sample * 20);  // blue
      // The rows are stored bottom-up, so y = 0 is the lowest row of the picture. It shows whether
      // the film is drawn upside down.
      p[1] = static_cast<std::uint8_t>(y == 0 ? 255 : 0);  // green: the bottom row
      p[2] = 7;
    }
  return bits;
}

class FilmPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name is the same for each test in the process; TearDown removes the folder, so each test
    // starts with a newly written film.
    dir = fs::temp_directory_path() / ("halv-film-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    film = (dir / "film.avi").string();
    platform::AviFormat format;
    format.width = kFilmWidth;
    format.height = kFilmHeight;
    format.rate = kRate;
    platform::AviWriter writer;
    ASSERT_TRUE(writer.Open(film, format));
    // The temporary frame lives until the end of the full call, so its data pointer stays valid
    // while WriteFrame uses it.
    for (std::int64_t s = kFirstSample; s <= kLastSample; ++s) ASSERT_TRUE(writer.WriteFrame(s, Frame(s).data()));
    ASSERT_TRUE(writer.Close());
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir;
  std::string film;
};

TEST_F(FilmPlayerTest, HeadlessStepsShowEachFrameAndSkipTheEmptyStart) {
  platform::FilmPlayer player;
  // Without a view there is no window to look at. The test reads the picture from ScreenBits and
  // calls Tick itself in place of the timer.
  ASSERT_TRUE(player.Open(nullptr, film)) << player.Error();
  EXPECT_EQ(player.FirstFrame(), kFirstSample);
  EXPECT_EQ(player.LastFrame(), kLastSample);
  EXPECT_EQ(player.Position(), kFirstSample) << "opened at its first real frame";
  // 1000 / 20 gives 50 ms a frame.
  EXPECT_EQ(player.PeriodMilliseconds(), 1000 / kRate);
  EXPECT_EQ(player.ScreenBits(), Frame(kFirstSample));
  ASSERT_TRUE(player.ShowFrame(5));
  EXPECT_EQ(player.ScreenBits(), Frame(5));
  // Success here does not mean a new picture: sample 1 is empty, so the one of frame 5 stays.
  ASSERT_TRUE(player.ShowFrame(1)) << "an empty sample keeps the picture";
  EXPECT_EQ(player.ScreenBits(), Frame(5));
  EXPECT_FALSE(player.ShowFrame(kLastSample + 1));

  // The timer's steps: to the last frame, then stop, or start again.
  ASSERT_TRUE(player.ShowFrame(kLastSample - 1));
  // Without repeat: from frame 6 the first step reaches 7, and the next finds nothing after it and
  // ends playback.
  player.Play(false);
  player.Tick();
  EXPECT_EQ(player.Position(), kLastSample);
  player.Tick();
  EXPECT_FALSE(player.Playing());
  EXPECT_EQ(player.Position(), kLastSample) << "stays on the last frame";
  player.Play(true);
  player.Tick();
  // Repeat goes back to frame 3, the first with a picture, not to the empty sample 0.
  EXPECT_EQ(player.Position(), kFirstSample);
  EXPECT_TRUE(player.Playing());
}

TEST_F(FilmPlayerTest, MotionJpegFramesAreDecodedAsTheyAreShown) {
  const std::string jpeg = (dir / "jpeg.avi").string();
  platform::AviFormat format;
  format.width = kFilmWidth;
  format.height = kFilmHeight;
  format.rate = kRate;
  format.compression = platform::AviCompression::kMotionJpeg;
  format.quality = 95;
  platform::AviWriter writer;
  ASSERT_TRUE(writer.Open(jpeg, format));
  for (std::int64_t s = kFirstSample; s <= kLastSample; ++s) ASSERT_TRUE(writer.WriteFrame(s, Frame(s).data()));
  ASSERT_TRUE(writer.Close());
  platform::FilmPlayer player;
  ASSERT_TRUE(player.Open(nullptr, jpeg)) << player.Error();
  ASSERT_TRUE(player.ShowFrame(6));
  // The first byte, blue, of the pixel at row 15, column 20. It lies well away from the green
  // bottom row, whose edge JPEG would smear into its surroundings.
  const std::size_t middle = static_cast<std::size_t>(kFilmHeight / 2) * platform::AviRowStride(kFilmWidth) + 3 * 20;
  // The neighbouring frames have 100 and 140, so a tolerance of 8 around 120 still tells which
  // frame was shown.
  EXPECT_NEAR(player.ScreenBits()[middle], 6 * 20, 8) << "the blue of frame 6, within JPEG's loss";
}

TEST_F(FilmPlayerTest, AFilmThatIsNoneOrGoesBadEndsWithTheOneText) {
  platform::FilmPlayer player;
  const std::string text = (dir / "text.avi").string();
  { std::FILE* f = std::fopen(text.c_str(), "wb"); std::fputs("RIFF but no film", f); std::fclose(f); }
  for (const std::string& path : {text, (dir / "missing.avi").string()}) {
    EXPECT_FALSE(player.Open(nullptr, path)) << path;
    EXPECT_TRUE(player.Failed());
    EXPECT_EQ(player.Error(), platform::kAviNotPlayable) << path;
  }
  // Cut the film short under the open player: the next frame cannot be read.
  ASSERT_TRUE(player.Open(nullptr, film));
  // The same player failed twice above; a successful Open clears that state.
  EXPECT_FALSE(player.Failed());
  fs::resize_file(film, fs::file_size(film) / 2);
  player.Play(true);
  // With repeat on, playback would not end by itself. Eight steps are more than one round of the
  // five pictures, so the part that was cut off is reached, and the bound keeps the test from
  // hanging.
  for (int i = 0; i < 8 && player.Playing(); ++i) player.Tick();
  EXPECT_FALSE(player.Playing()) << "playback ends";
  EXPECT_TRUE(player.Failed());
  EXPECT_EQ(player.Error(), platform::kAviNotPlayable);
}

TEST_F(FilmPlayerTest, TheWindowSitsCentredAtTheFilmsSizeAndItsTimerPlays) {
  HALV_REQUIRE_WIDGETS();
  struct Case {
    int clientWidth, clientHeight;
    int x, y;
  };
  // 641 x 481 in 640 x 480 lies at 0, 0 (integer halves); smaller films
  // sit in the middle.
  EXPECT_EQ(platform::CentredFilmOrigin(640, 480, 641, 481).x, 0);
  // Client and film are halved separately: 480 / 2 - 481 / 2 = 240 - 240 = 0. The order matters:
  // for 200 and 41 it gives 100 - 20 = 80, while half of the difference would be 79.
  EXPECT_EQ(platform::CentredFilmOrigin(640, 480, 641, 481).y, 0);
  for (const Case& c : {Case{200, 100, 100 - 20, 50 - 15}, Case{41, 31, 0, 0}}) {
    platform::MessageLoop loop;
    auto* view = new platform::ViewWidget(loop, platform::WindowHandle{});
    QWidget* window = platform::ViewWidgetAccess::Window(*view);
    QWidget* client = platform::ViewWidgetAccess::Client(*view);
    view->ShowScrollBars(false);
    window->show();
    client->setFixedSize(c.clientWidth, c.clientHeight);
    window->adjustSize();
    // The new size takes effect through the event loop. The check after it makes sure the client
    // area really has that size before the player works out its place from it.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(client->width(), c.clientWidth);
    platform::FilmPlayer player;
    ASSERT_TRUE(player.Open(view, film));
    EXPECT_EQ(player.Origin().x, c.x) << c.clientWidth;
    EXPECT_EQ(player.Origin().y, c.y) << c.clientWidth;
    // Direct children alone are counted, so the single one found must be the film's window.
    const QList<QWidget*> children = client->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children.front()->geometry(), QRect(c.x, c.y, kFilmWidth, kFilmHeight));

    // The picture is the film's right way up: its bottom row is green.
    const QImage shown = children.front()->grab().toImage();
    // A QImage counts its rows from the top, so the last row here is row 0 of the film's buffer.
    EXPECT_EQ(QColor(shown.pixel(5, kFilmHeight - 1)).green(), 255);
    EXPECT_EQ(QColor(shown.pixel(5, 0)).green(), 0);

    // Its own timer runs it to the end.
    player.Play(false);
    // No Tick is called here: the player's timer fires from the event loop. Four steps of 50 ms
    // take about 200 ms, and the limit of five seconds only keeps a stuck player from hanging the
    // test.
    QElapsedTimer waited;
    waited.start();
    while (player.Playing() && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_EQ(player.Position(), kLastSample);
    // The player is destroyed at the end of the loop body, after the view has been deleted, so it
    // is closed first, while the client area that holds its window still exists.
    player.Close();
    EXPECT_TRUE(client->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
    delete view;
  }
}

}  // namespace
