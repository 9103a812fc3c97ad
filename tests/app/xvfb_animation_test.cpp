// The keyframe animation in the built program under a real X server: a
// square in a 3-D drawing, Animation Mode typed on the command line brings
// up the Time Line; the square moved by Selection Move at frames 15 and 30
// (each chosen by a click on the Time Line, the square dragged by its
// handle and recorded by the Time Line's button) gives keyframes; Play
// ends on frame 30, |<< shows frame 0 again, a Time Line click frame 15 and
// >>| frame 30, each as the drawing looked when that keyframe was made;
// Export AVI writes the 31 frames (ffprobe reads the film); leaving the
// mode asks "Save the animation template?" and OK asks for the template's
// name.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "core/records.h"
#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "platform/draw/image.h"
#include "xvfbdriven.h"

namespace {

using xvfbtest::At;
using xvfbtest::Click;
using xvfbtest::DrivenRun;
using Step = std::string;

// The drawing window's client area in the main window, a little inside its
// edges (the fixed look puts it there).
constexpr platform::IntRect kViewArea{60, 90, 840, 650};
// Where the Time Line's keys row shows frame f (its client coordinates).
int CellX(int frame) { return 60 + 10 * frame + 5; }
constexpr int kKeysY = 18;
// The selection's handle (the square's centre, in the middle of the view
// once the view fits the drawing) and its drag.
constexpr int kHandleX = 447, kHandleY = 402;
constexpr int kStepX = 120, kStepY = 60;
// The Time Line's record button (its client coordinates).
constexpr int kRecordX = 20, kRecordY = 30;
constexpr char kViewMenu[] = "click:116,8";
constexpr char kFitItem[] = "key:d";
// Where the pointer rests for a picture: on the title of the menu bar's
// last menu, outside the view.
constexpr char kPark[] = "move:600,8";

// A command typed on the command line, the keyboard back with the main
// window (a click on the Time Line leaves the keys with it).
std::vector<std::string> Typed(const std::string& command) {
  return {"focus", "key:space", "wait:1", "type:" + command, "key:Return", "wait:1"};
}

std::string Shell(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// The share of the area's pixels that differ between two pictures.
double Differing(const platform::Image& a, const platform::Image& b, const platform::IntRect& area) {
  int changed = 0, pixels = 0;
  for (int y = area.top; y < area.bottom && y < a.Height() && y < b.Height(); ++y)
    for (int x = area.left; x < area.right && x < a.Width() && x < b.Width(); ++x) {
      ++pixels;
      if ((a.Pixel(x, y) & 0xFFFFFF) != (b.Pixel(x, y) & 0xFFFFFF)) ++changed;
    }
  return pixels ? static_cast<double>(changed) / pixels : 1.0;
}

class XvfbAnimation : public xvfbtest::XvfbFixedLook {
 protected:
  void SetUp() override {
    XvfbFixedLook::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The command names live in the file the program finds beside itself.
    const std::filesystem::path names = std::filesystem::path(xvfbtest::BuiltProgram()).parent_path() / "HV97CMD.INI";
    ASSERT_TRUE(std::filesystem::exists(names)) << names;
    std::filesystem::copy_file(names, sandbox_.root.File("HV97CMD.INI"));
    drawing = sandbox_.root.File("square.hv");
    CHALVDoc doc;
    doc.ResetDocument();
    doc.m_n2DDrawing = 0;
    const double corners[5][2] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}};
    std::vector<PointRecord> points(PointWorkBuffer::kCapacity);
    for (int i = 0; i < 4; ++i) {
      points[0] = PointRecord{corners[i][0], corners[i][1], 0, 1, 0};
      points[1] = PointRecord{corners[i + 1][0], corners[i + 1][1], 0, 1, 0};
      ASSERT_EQ(doc.AddEntity(kEntVector, points.data(), 2, "", 0), 1);
    }
    ASSERT_EQ(CompoundDocument(doc).SaveDocument(drawing, ContainerSaveOptions{}), 1);
  }
  std::string drawing;
};

}  // namespace

TEST_F(XvfbAnimation, KeyframesMadeOnTheTimeLinePlayAndStepBackToTheirPictures) {
  // First where the Time Line shows up over the main window.
  std::vector<std::string> opening{"focus", "wait:1", kViewMenu, kFitItem, "wait:1", "key:ctrl+a", "wait:1"};
  for (const std::string& s : Typed("AnimationMode")) opening.push_back(s);
  opening.push_back("waitwindow:Time Line");
  opening.push_back(kPark);
  opening.push_back("shot:mode");
  const DrivenRun first = Drive(xvfbtest::kNoWindowManager, opening, drawing);
  ASSERT_EQ(first.Value("Time Line"), "shown");
  const auto popups = first.Popups("mode");
  ASSERT_EQ(popups.size(), 1u) << "the Time Line alone";
  const auto main = first.Window("mode");
  const int lineX = popups[0].x() - main.x(), lineY = popups[0].y() - main.y();
  const auto cell = [&](int frame) { return Click(lineX + CellX(frame), lineY + kKeysY); };

  std::vector<std::string> steps = opening;
  const auto add = [&steps](std::vector<std::string> more) { steps.insert(steps.end(), more.begin(), more.end()); };
  const Step record = Click(lineX + kRecordX, lineY + kRecordY);
  // At 15 the square dragged by its handle, recorded by the button.
  add({"shot:frame0", cell(15), "wait:1", At("down", kHandleX, kHandleY), At("move", kHandleX + 10, kHandleY + 10),
       At("move", kHandleX + kStepX, kHandleY + kStepY), "wait:1", "up", "wait:1", record, "wait:1", kPark,
       "shot:frame15", cell(30), "wait:1"});
  // At 30 the viewpoint moved left: the command records the keyframe itself.
  add(Typed("MoveViewpointLeft"));
  add({kPark, "shot:frame30"});
  add(Typed("AnimationPlay"));
  add({"wait:3", kPark, "shot:played"});
  add(Typed("AnimationFirst"));
  add({kPark, "shot:first", cell(15), "wait:1", kPark, "shot:chosen15"});
  add(Typed("AnimationLast"));
  add({kPark, "shot:last"});
  // Export AVI: the save dialog's own name replaced by a typed one.
  const std::string film = sandbox_.root.File("square.avi");
  add(Typed("ExportAVI"));
  add({"key:ctrl+a", "type:" + film, "key:Return"});
  // The AVI options as they stand, then Full Frames (Uncompressed).
  add({"waitwindow:^AVI Option$", "key:Return", "waitwindow:^Video Compression$", "key:Return", "wait:3"});
  add(Typed("AnimationMode"));
  add({"waitpopup", "shot:ask", "key:Return", "waitwindow:^Dialog$", "key:Escape", "wait:1", kPark, "shot:left"});
  const DrivenRun run = Drive(xvfbtest::kNoWindowManager, steps, drawing);
  // The run's dumps kept for a look (HALV_KEEP_DUMPS=folder).
  if (const char* folder = std::getenv("HALV_KEEP_DUMPS"))
    for (const char* n : {"frame0", "frame15", "frame30", "played", "first", "chosen15", "last", "ask", "left"})
      std::system(("cp '" + run.DumpPath(std::string(n) + ".xwd") + "' '" + folder + "/" + n + ".xwd' 2>/dev/null").c_str());

  const platform::Image frame0 = run.Shot("frame0"), frame15 = run.Shot("frame15"), frame30 = run.Shot("frame30");
  ASSERT_FALSE(frame0.IsNull());
  ASSERT_FALSE(frame15.IsNull());
  ASSERT_FALSE(frame30.IsNull());
  // Each move changed the picture.
  EXPECT_GT(Differing(frame0, frame15, kViewArea), 0.0005);
  EXPECT_GT(Differing(frame15, frame30, kViewArea), 0.0005);
  // Each frame shown again looks as it did when its keyframe was made.
  struct Again {
    const char* shot;
    const platform::Image* as;
  };
  for (const Again& a : {Again{"played", &frame30}, Again{"first", &frame0}, Again{"chosen15", &frame15},
                         Again{"last", &frame30}}) {
    const platform::Image shot = run.Shot(a.shot);
    ASSERT_FALSE(shot.IsNull()) << a.shot;
    EXPECT_LT(Differing(shot, *a.as, kViewArea), 0.0005) << a.shot;
  }
  // The film: a frame for each of 0 to 30 at 15 a second, uncompressed,
  // one pixel wider and higher than the view's client area.
  if (!Shell("command -v ffprobe").empty()) {
    const std::string probe = Shell("ffprobe -v error -select_streams v:0 -show_entries "
                                    "stream=codec_name,width,height,r_frame_rate,nb_frames -of "
                                    "default=noprint_wrappers=1 '" + film + "'");
    RecordProperty("film", probe);
    EXPECT_NE(probe.find("codec_name=rawvideo"), std::string::npos) << probe;
    EXPECT_NE(probe.find("r_frame_rate=15/1"), std::string::npos) << probe;
    EXPECT_NE(probe.find("nb_frames=31"), std::string::npos) << probe;
    const auto value = [&probe](const std::string& key) {
      const std::size_t at = probe.find(key + "=");
      return at == std::string::npos ? -1 : std::atoi(probe.c_str() + at + key.size() + 1);
    };
    EXPECT_EQ(value("width") % 2, 1) << probe;
    EXPECT_GT(value("width"), 600) << probe;
    EXPECT_GT(value("height"), 400) << probe;
  }
  // Leaving asks about the template (a box over the Time Line), OK asks for
  // its name; Cancel there leaves the mode and the Time Line goes.
  EXPECT_GE(run.Popups("ask").size(), 2u);
  EXPECT_EQ(run.Value("^Dialog$"), "shown");
  EXPECT_TRUE(run.Popups("left").empty());
}

// The Time Line pulled wider by its edge: the window snaps to whole cells
// (the frames outnumber them: 700 less the scroll bar's 16, to 20 + 10 n)
// and keeps its rows' height with the bar below; the keys row stretches to
// it, so a click past the old 40 cells chooses that frame and paints its
// cell as the current one.
TEST_F(XvfbAnimation, TheTimeLinePulledWiderSnapsToCellsAndItsRowsFollow) {
  constexpr int kPulledWidth = 700, kPulledHeight = 95;
  constexpr int kSnappedWidth = 680, kSnappedHeight = 70;
  constexpr int kFarCell = 55;
  std::vector<std::string> steps{"focus", "wait:1"};
  for (const std::string& s : Typed("AnimationMode")) steps.push_back(s);
  steps.push_back("waitwindow:Time Line");
  steps.push_back(kPark);
  steps.push_back("shot:opened");
  const DrivenRun first = Drive(xvfbtest::kNoWindowManager, steps, drawing);
  ASSERT_EQ(first.Popups("opened").size(), 1u);
  const QRect opened = first.Popups("opened")[0];
  ASSERT_LT(opened.width(), CellX(kFarCell)) << "the cell lies past the opened width";
  const QRect main = first.Window("opened");

  steps.push_back("popupsize:" + std::to_string(kPulledWidth) + "x" + std::to_string(kPulledHeight));
  steps.push_back("wait:1");
  steps.push_back(Click(opened.x() - main.x() + CellX(kFarCell), opened.y() - main.y() + kKeysY));
  steps.push_back(kPark);
  steps.push_back("wait:1");
  steps.push_back("shot:pulled");
  steps.push_back("screen:pulledscreen");
  const DrivenRun run = Drive(xvfbtest::kNoWindowManager, steps, drawing);
  const auto popups = run.Popups("pulled");
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].width(), kSnappedWidth);
  EXPECT_EQ(popups[0].height(), kSnappedHeight);
  // The chosen cell shows the current frame's navy.
  const platform::Image screen = run.Shot("pulledscreen");
  ASSERT_FALSE(screen.IsNull());
  const std::uint32_t cell = screen.Pixel(popups[0].x() + CellX(kFarCell), popups[0].y() + kKeysY) & 0xFFFFFF;
  EXPECT_EQ(cell, 0x000080u) << std::hex << cell;
}
