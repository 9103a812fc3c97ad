// The command recorder on the real frame, engine and drawing: recordings
// of a few commands against their golden files (byte for byte), the same
// files played back into an empty drawing, the life of a recording (pause,
// continue, options, a write error) and a reader written apart checking
// every file recorded here.

#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/commandids.h"
#include "app/commandnames.h"
#include "app/commandroads.h"
#include "app/filecmdfixture.h"
#include "commands/edit/cmdexec.h"
#include "commands/edit/recorder.h"
#include "document/completionbuilders.h"
#include "frame/bars/hottoolbox.h"
#include "frame/childframe.h"
#include "frame/mainframe.h"
#include "platform/window/application.h"
#include "platform/window/controlbars.h"
#include "macro/runner.h"
#include "view/halvview.h"

namespace {

constexpr std::uint16_t kCmdFileNew = 57600;
constexpr std::uint16_t kCmdFileOpen = 57601;
constexpr std::uint16_t kCmdLine = 10025;
constexpr std::uint16_t kCmdCircleCenterRadius = 10474;
constexpr std::uint16_t kCmdText2D = 10110;
constexpr std::uint16_t kCmdSaveAs = 10020;
constexpr std::uint16_t kCmdMacroRecord = 10362;
constexpr std::uint16_t kCmdStopRecording = 10363;
constexpr std::uint16_t kCmdContinue = 10365;
constexpr std::uint16_t kCmdPause = 10366;
constexpr std::uint16_t kCmdRunCommandFile = 10124;
constexpr std::uint16_t kCmdStopPlayback = 10198;
constexpr std::uint16_t kCmdRunExecutable = 10429;
constexpr std::uint16_t kCmdStartupMacro = 11499;
constexpr std::uint16_t kCmdStartupExecutable = 11999;
constexpr std::uint16_t kCmdRotateViewerLeft = 10052;
constexpr std::uint16_t kCmdZoomPrevious = 10081;
constexpr std::uint16_t kCmdLoadCustomToolbox = 10405;
constexpr std::uint16_t kCmdShowNamedToolbox = 10406;
constexpr std::uint16_t kCmdDeleteNamedToolbox = 10646;
constexpr std::uint16_t kParamValue = 41010;
constexpr std::uint16_t kCmdSetBeginningPoint = 10373;
constexpr std::uint16_t kParamPoints = 41000;
constexpr std::uint16_t kParamFileName = 41037;
constexpr std::uint16_t kParamText = 41018;
constexpr int kReferenceBox = 4317;

// Reads in binary, as recordings are compared byte for byte. A file that cannot be opened gives an
// empty text, which is why callers check for emptiness before they compare.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Base of the recorder and toolbox tests. SetUp brings the program to the state after its
// start-up, with names, builders and the recording callback in place; the helpers that post
// commands also pump the queue, so a command's messages are handled when they return.
class Recorder : public filecmdtest::DrawingWindowsFixture {
 protected:
  void SetUp() override {
    filecmdtest::DrawingWindowsFixture::SetUp();
    // A skip in the base SetUp only leaves that function, so it has to be asked for here before
    // the windows are used.
    if (IsSkipped()) return;
    app().m_startup.complete = true;
    // The builders and option boxes the start-up registers: without them
    // the commands that need them are blocked and a played file leaves
    // them out.
    RegisterCommandRoads();
    // The command and parameter names the shipped HV97CMD.INI gives.
    const std::string names = ReadAll(std::string(HALV_TEST_DATA_DIR) + "/../../../../resources/files/HV97CMD.INI");
    ASSERT_FALSE(names.empty());
    scoped.settingsDir.Write("HV97CMD.INI", names);
    app().BuildSettingsFilePaths(scoped.settingsDir.path());
    // A file dialog no test expects is cancelled rather than shown.
    app().m_fileDialogPresenter = [this](const platform::FileDialogRequest& request) {
      requests.push_back(request);
      return platform::FileDialogResult{};
    };
    // Save As writes into the test's folder, named alike in every run.
    savedFolder = std::filesystem::current_path();
    // A relative name such as saved.hv now resolves inside the test's folder; TearDown goes back
    // to the folder kept in savedFolder.
    std::filesystem::current_path(scoped.settingsDir.path());
    // The completion's copy into the record file, as the start-up sets it.
    SetCommandRecorder([](std::FILE* file, std::uint16_t id, int argument) {
      if (CHALVApp* a = HalvApp()) recorder::RecordBlock(*a, a->GetCurrentDocument(), file, id, argument);
    });
  }
  // A test that ended early may leave a recording open, so it is stopped first, while the
  // application and frame still exist. savedFolder is empty when SetUp returned on a skip, and
  // then there is no folder to go back to.
  void TearDown() override {
    if (app().m_macro.recordFile) recorder::StopRecording(app(), &frame());
    SetCommandRecorder(nullptr);
    if (!savedFolder.empty()) std::filesystem::current_path(savedFolder);
    filecmdtest::DrawingWindowsFixture::TearDown();
  }
  std::filesystem::path savedFolder;
  // The program is the active one, as it is for a user working in it: the
  // offscreen platform has no window manager to give the activation back
  // when a command's option box closes, and clicks count only then.
  platform::ApplicationActiveOverride active{true};
  CHALVDoc& NewDrawing() {
    Command(kCmdFileNew);
    Pump();
    EXPECT_NE(frame().GetActiveChildDocument(), nullptr);
    return *frame().GetActiveChildDocument();
  }
  std::string Path(const std::string& name) { return scoped.settingsDir.path() + "/" + name; }
  // The dialog's answer is captured by value, because the presenter stays installed after this
  // function returns. It remains until another is set, so a later file dialog in the same test
  // would get this path too.
  void StartRecording(const std::string& path, bool referenceBox) {
    app().m_fileDialogPresenter = [this, path, referenceBox](const platform::FileDialogRequest& request) {
      requests.push_back(request);
      platform::FileDialogResult r;
      r.confirmed = true;
      r.paths = {path};
      r.optionBoxes = {{kReferenceBox, referenceBox}};
      return r;
    };
    Command(kCmdMacroRecord);
    Pump();
  }
  void Stop() {
    Command(kCmdStopRecording);
    Pump();
  }
  // A command given its points ahead, as a typed line gives them.
  void Draw(std::uint16_t id, const std::vector<std::string>& points) {
    // The points are queued first: the command takes them when it starts, and without them it
    // would wait for input.
    for (const std::string& p : points) app().AddPendingPoint(kParamPoints, p);
    Command(id, platform::kOriginMacro);
    Pump();
  }
  // A click at (5, -3) in the active view.
  void ClickView() {
    CHALVView* view = frame().GetActiveChildView();
    ASSERT_NE(view, nullptr);
    view->EnterPointAt(PointRecord{5.0, -3.0, 0.0, 1.0, 0}, platform::kMkLButton);
    Pump();
  }
  // Plays a command file by handing its path ahead of the command. The queue is pumped until the
  // runner is gone, at most 400 times, so a file that waits for input ends the loop instead of
  // hanging the test.
  void Play(const std::string& path, bool clickForReference = false) {
    app().AddPendingParameter(kParamFileName, path);
    Command(kCmdRunCommandFile, platform::kOriginCommandLine);
    for (int i = 0; i < 400 && app().m_macro.runner; ++i) {
      Pump();
      // The click is given once, when the played file has reached Set a beginning point; earlier
      // there would be no command to take it, and clearing the flag keeps later rounds from
      // clicking again.
      if (clickForReference && frame().GetActiveChildDocument() &&
          frame().GetActiveChildDocument()->m_wRunningCommand == kCmdSetBeginningPoint) {
        ClickView();
        clickForReference = false;
      }
    }
    Pump();
  }
  // Compares byte for byte and then lets the separate reader check the recording. With
  // HALV_WRITE_GOLDEN set, to whatever value, the golden file is overwritten first, so the
  // comparison then holds the recording against itself and proves nothing about its content.
  void ExpectGolden(const std::string& recorded, const std::string& golden) {
    const std::string goldenPath = std::string(HALV_TEST_DATA_DIR) + "/" + golden;
    // HALV_WRITE_GOLDEN=1 writes the recording as the new golden file.
    if (std::getenv("HALV_WRITE_GOLDEN")) {
      std::ofstream(goldenPath, std::ios::binary) << ReadAll(recorded);
    }
    const std::string expected = ReadAll(goldenPath);
    // An absent golden file reads as empty; stopping here names its path instead of showing a long
    // difference.
    ASSERT_FALSE(expected.empty()) << goldenPath;
    EXPECT_EQ(ReadAll(recorded), expected) << golden;
    CheckWithReader(recorded);
  }
  // The reader written apart from the program.
  void CheckWithReader(const std::string& path) {
    // The paths stand in single quotes for the shell that std::system starts, and the reader's
    // output is dropped: its exit status 0 is the verdict.
    const std::string data = HALV_TEST_DATA_DIR;
    const std::string command = "python3 " + data + "/h3m_check.py '" + data +
                                "/../../../../resources/files/HV97CMD.INI' '" + path + "' > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << path;
  }
  struct Shape {
    unsigned type;
    std::vector<PointRecord> points;
    std::uint32_t color;
    int layer;
    int lineType;
  };
  static std::vector<Shape> Shapes(CHALVDoc& doc) {
    std::vector<Shape> shapes;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      Shape s{doc.GetEntityType(e), {}, static_cast<std::uint32_t>(doc.GetEntityColor(e)), doc.GetEntityLayer(e),
              doc.GetEntityLineType(e)};
      std::int32_t count = 0;
      // GetEntityPoints is given no buffer size, so the buffer is made large beforehand and cut to
      // the count it reports.
      std::vector<PointRecord> points(5000);
      doc.GetEntityPoints(e, points.data(), count);
      points.resize(static_cast<std::size_t>(count));
      s.points = points;
      shapes.push_back(s);
    }
    return shapes;
  }
  // Both sides must list their entities in the same order. The size checks return from this helper
  // before an index could run past the shorter list; coordinates may differ by 1e-4, the other
  // fields not at all.
  static void ExpectSameShapes(const std::vector<Shape>& a, const std::vector<Shape>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(a[i].type, b[i].type);
      EXPECT_EQ(a[i].color, b[i].color);
      EXPECT_EQ(a[i].layer, b[i].layer);
      EXPECT_EQ(a[i].lineType, b[i].lineType);
      ASSERT_EQ(a[i].points.size(), b[i].points.size());
      for (std::size_t k = 0; k < a[i].points.size(); ++k) {
        EXPECT_NEAR(a[i].points[k].x, b[i].points[k].x, 1e-4);
        EXPECT_NEAR(a[i].points[k].y, b[i].points[k].y, 1e-4);
        EXPECT_NEAR(a[i].points[k].z, b[i].points[k].z, 1e-4);
      }
    }
  }
  // File Open from the menu, the dialog choosing the given name.
  void OpenFromDialog(const std::string& name) {
    // A relative name is looked up in the current folder. Once the command has run, the cancelling
    // presenter comes back, which also ends an answer left by StartRecording.
    app().m_fileDialogPresenter = [this, name](const platform::FileDialogRequest& request) {
      requests.push_back(request);
      platform::FileDialogResult r;
      r.confirmed = true;
      r.paths = {name};
      return r;
    };
    Command(kCmdFileOpen);
    Pump();
    app().m_fileDialogPresenter = [this](const platform::FileDialogRequest& request) {
      requests.push_back(request);
      return platform::FileDialogResult{};
    };
  }
  // The session the golden files were recorded from: two Lines, a Circle
  // (center-radius) drawn as a plane, a Text, Save As (into the test's
  // folder, the current one), File Open of the file saved (a second
  // drawing) and Set View as Zoom Previous gives it after a rotation.
  // The colour as the colour bar sets it: the drawing keeps its copy.
  void SetColor(CHALVDoc& doc, std::int32_t color) {
    app().m_crCurrentColor = color;
    doc.SyncCurrentColor();
  }
  // Takes the drawing recorded in, which is no longer the active one at the end: File Open makes
  // saved.hv active, and the rotation and Zoom Previous work on its view. Colour, layer and line
  // type change between the entities, so that a setting written for the wrong one shows in the
  // comparison.
  void RunTheSession(CHALVDoc& doc) {
    SetColor(doc, 0x02204080);
    doc.m_nLayer = 3;
    Draw(kCmdLine, {"0,0,0", "40,30,0"});
    SetColor(doc, 0x020000FF);
    doc.m_nLayer = 5;
    app().m_byLineType = 2;
    Draw(kCmdLine, {"10,10,0", "-20,25.5,7.25"});
    app().m_cmdOptions.circleSwitch[kCircleAsPlaneSlot] = 1;
    // The option holds the radius in the drawing's own measure: 3 units times the drawing unit.
    app().m_cmdOptions.circle[kCircleRadiusSlot] = 3.0 * doc.m_dDrawingUnit;
    Draw(kCmdCircleCenterRadius, {"5,5,0"});
    SetColor(doc, 0x0200FF00);
    doc.m_nLayer = 7;
    app().AddPendingParameter(kParamText, "Room 1");
    Draw(kCmdText2D, {"2,8,0", "6,8,0"});
    app().AddPendingParameter(kParamFileName, "saved.hv");
    Command(kCmdSaveAs, platform::kOriginMacro);
    Pump();
    OpenFromDialog("saved.hv");
    Command(kCmdRotateViewerLeft);
    Pump();
    Command(kCmdZoomPrevious);
    Pump();
  }
  // The settings a played file must bring back itself.
  void ForgetTheSettings(CHALVDoc& doc) {
    // These values differ from the session's, so a match after playing has to come from the file:
    // layer 0 against 3, 5 and 7, line type 0 against 2, a radius of 1 unit against 3.
    SetColor(doc, 0x02FFFFFF);
    doc.m_nLayer = 0;
    app().m_byLineType = 0;
    app().m_cmdOptions.circleSwitch[kCircleAsPlaneSlot] = 0;
    app().m_cmdOptions.circle[kCircleRadiusSlot] = doc.m_dDrawingUnit;
    app().SetPulloutText("");
  }
};

// Records the session with the options set, compares the file, then plays the golden file and
// compares the drawings. The golden copy is played rather than the fresh recording, so the file
// kept with the tests is shown to work itself.
TEST_F(Recorder, EveryOptionOnRecordsTheSessionAsTheGoldenFile) {
  CHALVDoc& doc = NewDrawing();
  app().m_cmdOptions.recordOption.fill(1);
  const std::string path = Path("on.h3m");
  StartRecording(path, false);
  ASSERT_NE(app().m_macro.recordFile, nullptr);
  ASSERT_NE(frame().m_pMacroToolbox, nullptr);
  RunTheSession(doc);
  // Read from the recorded drawing, not from the opened copy that is active by now.
  const std::vector<Shape> drawn = Shapes(doc);
  // Two lines, the circle's plane and the text.
  ASSERT_EQ(drawn.size(), 4u);
  ASSERT_NE(frame().GetActiveChildView(), nullptr);
  const ViewParameters view = frame().GetActiveChildView()->currentView;
  Stop();
  EXPECT_EQ(app().m_macro.recordFile, nullptr);
  EXPECT_EQ(frame().m_pMacroToolbox, nullptr);
  ExpectGolden(path, "alloptions.h3m");

  // Played into an empty drawing it gives the same entities, saves them
  // under the same name, opens that file into a drawing of its own and
  // ends on the same view.
  std::filesystem::remove(Path("saved.hv"));
  CHALVDoc& fresh = NewDrawing();
  ForgetTheSettings(fresh);
  // Counted after the empty drawing is made, so the one more found below is the file that playback
  // opens.
  const std::size_t drawings = app().m_pDocTemplate->DocumentCount();
  Play(std::string(HALV_TEST_DATA_DIR) + "/alloptions.h3m");
  for (const auto& box : boxes.boxes) ADD_FAILURE() << box.text;
  ExpectSameShapes(Shapes(fresh), drawn);
  // The file was removed before playing, so finding it shows that the played Save As wrote it.
  EXPECT_TRUE(std::filesystem::exists(Path("saved.hv")));
  EXPECT_EQ(app().m_pDocTemplate->DocumentCount(), drawings + 1);
  CHALVDoc* opened = frame().GetActiveChildDocument();
  ASSERT_NE(opened, nullptr);
  EXPECT_NE(opened, &fresh);
  EXPECT_EQ(std::filesystem::path(opened->GetPathName()).filename(), "saved.hv");
  ExpectSameShapes(Shapes(*opened), drawn);
  ASSERT_NE(frame().GetActiveChildView(), nullptr);
  const ViewParameters played = frame().GetActiveChildView()->currentView;
  EXPECT_EQ(played.viewProj, view.viewProj);
  EXPECT_NEAR(played.viewXAngle, view.viewXAngle, 1e-6);
  EXPECT_NEAR(played.viewYAngle, view.viewYAngle, 1e-6);
  EXPECT_NEAR(played.viewZAngle, view.viewZAngle, 1e-6);
  // The zoom is written with four decimals, which can move it by up to 0.00005; the tolerance of
  // 1e-4 leaves room for that.
  EXPECT_NEAR(played.viewZoom, view.viewZoom, 1e-4);
}

// The same session as above; with the options at 0 the commands are written without their points
// and settings.
TEST_F(Recorder, EveryOptionOffWritesTheNamesAlone) {
  CHALVDoc& doc = NewDrawing();
  app().m_cmdOptions.recordOption.fill(0);
  const std::string path = Path("off.h3m");
  StartRecording(path, false);
  RunTheSession(doc);
  Stop();
  ExpectGolden(path, "nooptions.h3m");
  // Without its points the file's first command asks for them.
  NewDrawing();
  app().AddPendingParameter(kParamFileName, std::string(HALV_TEST_DATA_DIR) + "/nooptions.h3m");
  // Play is not used here: it would keep pumping for a runner that is meant to be waiting.
  Command(kCmdRunCommandFile, platform::kOriginCommandLine);
  for (int i = 0; i < 20; ++i) Pump();
  ASSERT_NE(frame().GetActiveChildDocument(), nullptr);
  EXPECT_EQ(frame().GetActiveChildDocument()->m_wRunningCommand, kCmdLine);
  EXPECT_NE(app().m_macro.runner, nullptr);
  Command(kCmdStopPlayback);
  for (int i = 0; i < 20 && app().m_macro.runner; ++i) Pump();
}

// Shows that a recording made from a clicked reference point can be played from a click again: the
// point is waited for twice, once when the recording starts and once in the played file.
TEST_F(Recorder, TheReferencePointBoxRecordsRelativeToTheClickedPoint) {
  CHALVDoc& doc = NewDrawing();
  app().m_cmdOptions.recordOption.fill(1);
  const std::string path = Path("ref.h3m");
  StartRecording(path, true);
  EXPECT_EQ(app().m_cmdOptions.recordOption[kRecordStartingPoint], 1);
  // The dialog closed: Set a beginning point waits for its point.
  ASSERT_EQ(doc.m_wRunningCommand, kCmdSetBeginningPoint);
  ClickView();
  const std::array<double, 3> reference = app().m_referencePoint;
  RunTheSession(doc);
  const std::vector<Shape> drawn = Shapes(doc);
  Stop();
  // Typed points are taken from the reference point: the first line
  // starts at (5, -3) in the drawing and is written from there again.
  ASSERT_EQ(drawn.size(), 4u);
  ASSERT_FALSE(drawn[0].points.empty());
  EXPECT_NEAR(drawn[0].points[0].x, 5.0, 1e-9);
  EXPECT_NEAR(drawn[0].points[0].y, -3.0, 1e-9);
  ExpectGolden(path, "refpoint.h3m");

  // Played with a click at the same place, the shapes come back where they
  // were.
  ForgetTheSettings(NewDrawing());
  // Zeroed so that the reference checked below must come from the click during playback.
  app().m_referencePoint = {0, 0, 0};
  Play(std::string(HALV_TEST_DATA_DIR) + "/refpoint.h3m", true);
  for (const auto& box : boxes.boxes) ADD_FAILURE() << box.text;
  EXPECT_NEAR(app().m_referencePoint[0], reference[0], 1e-9);
  // The active drawing is the saved.hv that the played session opened, so these shapes have been
  // saved and read back as well.
  ExpectSameShapes(Shapes(*frame().GetActiveChildDocument()), drawn);
}

// With the options at 0 a recorded Line is a bare block, so the single block expected shows three
// things: the Line drawn during the pause is left out, the later one is taken, and Pause and
// Continue themselves leave nothing in the file.
TEST_F(Recorder, PauseLeavesCommandsOutAndContinueTakesThemAgain) {
  CHALVDoc& doc = NewDrawing();
  app().m_cmdOptions.recordOption.fill(0);
  const std::string path = Path("pause.h3m");
  StartRecording(path, false);
  Command(kCmdPause);
  Pump();
  EXPECT_TRUE(app().m_macro.recordPaused);
  Draw(kCmdLine, {"0,0,0", "1,1,0"});
  Command(kCmdContinue);
  Pump();
  EXPECT_FALSE(app().m_macro.recordPaused);
  Draw(kCmdLine, {"0,0,0", "2,2,0"});
  Stop();
  EXPECT_EQ(ReadAll(path), ">Line\n{\n  }\n\n");
  CheckWithReader(path);
  (void)doc;
}

TEST_F(Recorder, AWriteErrorStopsTheRecordingAndNamesTheFile) {
  NewDrawing();
  const std::string path = Path("full.h3m");
  StartRecording(path, false);
  ASSERT_NE(app().m_macro.recordFile, nullptr);
  // A stream that cannot write stands for a full disk.
  std::fclose(app().m_macro.recordFile);
  // /dev/full can be opened for writing like a file but refuses the data with a no-space error, so
  // the failure arises while the command is recorded and not at the start.
  app().m_macro.recordFile = std::fopen("/dev/full", "wb");
  ASSERT_NE(app().m_macro.recordFile, nullptr);
  app().m_macro.recordPath = path;
  Draw(kCmdLine, {"0,0,0", "1,1,0"});
  EXPECT_EQ(app().m_macro.recordFile, nullptr);
  EXPECT_FALSE(app().m_macro.recording);
  ASSERT_FALSE(boxes.boxes.empty());
  EXPECT_NE(boxes.boxes.back().text.find(path), std::string::npos) << boxes.boxes.back().text;
}

// A script that writes each word it was given on a line of its own.
std::string WriteArgumentScript(const std::string& script, const std::string& out) {
  // The quoted "$@" keeps a word whole even if it holds marks the shell would act on, so the
  // output shows the words as they arrived. The redirection creates the file even without words,
  // which the tests that pass none rely on.
  std::ofstream f(script, std::ios::binary);
  f << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out << "'\n";
  f.close();
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script;
}

// Polls up to 100 times at 50 ms, about five seconds. The shell creates the file before it writes
// to it, so mere existence is not enough; the calls with an error code do not throw while the file
// is still missing.
bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 100; ++i) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The command file gives the script and its words in one FileName value. The run asks first, and
// the box must show the whole line, words included. Marks such as ; and $HOME have to come through
// as plain text.
TEST_F(Recorder, RunExecutableFromACommandFileAsksAndPassesTheWordsApart) {
  NewDrawing();
  const std::string out = Path("words.txt");
  const std::string script = WriteArgumentScript(Path("words.sh"), out);
  const std::string file = Path("run.h3m");
  {
    // The inner block closes the stream, so the file is complete before it is played.
    std::ofstream f(file, std::ios::binary);
    f << ">RunExecutable\n{\n  <FileName " << script << " one two;three $HOME `x`\n  }\n";
  }
  boxes.answers.push_back(platform::kIdYes);
  Play(file);
  ASSERT_FALSE(boxes.boxes.empty());
  EXPECT_NE(boxes.boxes.front().text.find(script + " one two;three $HOME `x`"), std::string::npos)
      << boxes.boxes.front().text;
  ASSERT_TRUE(WaitForFile(out));
  // No shell read the words: each reaches the program as it was written.
  EXPECT_EQ(ReadAll(out), "one\ntwo;three\n$HOME\n`x`\n");
}

// The mirror of the test before: with No the refusal is reported under the script's path, and its
// output must not appear.
TEST_F(Recorder, RunExecutableRefusedStartsNothingAndSaysSo) {
  NewDrawing();
  const std::string out = Path("refused.txt");
  const std::string script = WriteArgumentScript(Path("refused.sh"), out);
  const std::string file = Path("refuse.h3m");
  {
    std::ofstream f(file, std::ios::binary);
    f << ">RunExecutable\n{\n  <FileName " << script << " a\n  }\n";
  }
  boxes.answers.push_back(platform::kIdNo);
  Play(file);
  bool said = false;
  for (const auto& box : boxes.boxes) said = said || box.text.find(script + " could not be started") != std::string::npos;
  EXPECT_TRUE(said);
  // Absence cannot be waited for; the pause gives a script started by mistake time to create its
  // file.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(Recorder, RunExecutableFromTheDialogStartsWithoutAsking) {
  NewDrawing();
  const std::string out = Path("chosen.txt");
  const std::string script = WriteArgumentScript(Path("chosen.sh"), out);
  app().m_fileDialogPresenter = [this, script](const platform::FileDialogRequest& request) {
    requests.push_back(request);
    platform::FileDialogResult r;
    r.confirmed = true;
    r.paths = {script};
    return r;
  };
  Command(kCmdRunExecutable);
  Pump();
  ASSERT_FALSE(requests.empty());
  // Programs carry no extension here: the dialog opens on All Files.
  EXPECT_EQ(requests.back().initialFilter, 1);
  EXPECT_TRUE(boxes.boxes.empty());
  // No words: the script writes an empty file, so wait for it to exist.
  for (int i = 0; i < 100 && !std::filesystem::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(std::filesystem::exists(out));
}

// The recording must not name Zoom Previous but hold the view it led to, so playing does not
// depend on the views shown before.
TEST_F(Recorder, ZoomPreviousIsWrittenAsTheViewItGivesBack) {
  NewDrawing();
  app().m_cmdOptions.recordOption.fill(1);
  const std::string path = Path("view.h3m");
  StartRecording(path, false);
  Command(kCmdRotateViewerLeft);
  Pump();
  Command(kCmdZoomPrevious);
  Pump();
  CHALVView* view = frame().GetActiveChildView();
  ASSERT_NE(view, nullptr);
  const ViewParameters back = view->currentView;
  Stop();
  const std::string text = ReadAll(path);
  EXPECT_EQ(text.find("ZoomPrevious"), std::string::npos) << text;
  // rfind picks the last such block, the one for Zoom Previous, should the rotation have written
  // one as well.
  const std::size_t block = text.rfind(">SetViewParameters\n{\n");
  ASSERT_NE(block, std::string::npos) << text;
  const std::string tail = text.substr(block);
  EXPECT_NE(tail.find("  <Mode " + std::to_string(back.viewProj) + "\n"), std::string::npos) << tail;
  EXPECT_NE(tail.find("  <Zoom " + recorder::Fixed4(back.viewZoom) + "\n"), std::string::npos) << tail;
  // For the target its first coordinate is compared and the rest of the line left open, hence no
  // line end here.
  EXPECT_NE(tail.find("  <Target " + recorder::Fixed4(back.viewVRP[0])), std::string::npos) << tail;
  CheckWithReader(path);
}

// Both entries of the start-up section are run by their own commands: the empty one must start no
// runner and show no box, the other must start the script without a question.
TEST_F(Recorder, TheStartUpExecutableStartsWithoutAskingAndAnEmptyKeyDoesNothing) {
  NewDrawing();
  const std::string out = Path("startup.txt");
  const std::string script = WriteArgumentScript(Path("startup.sh"), out);
  {
    // Opened for appending, with a line break first, so that the section starts on its own line
    // whatever the file ends with.
    std::ofstream f(scoped.settingsDir.path() + "/HV97DEF.INI", std::ios::binary | std::ios::app);
    f << "\r\n[Startup Program]\r\nTarquell=\r\nExecutable=" << script << "\r\n";
  }
  app().BuildSettingsFilePaths(scoped.settingsDir.path());
  Command(kCmdStartupMacro);
  Pump();
  EXPECT_EQ(app().m_macro.runner, nullptr);
  EXPECT_TRUE(boxes.boxes.empty());
  Command(kCmdStartupExecutable);
  Pump();
  // The program's own settings named it: no question.
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
  for (int i = 0; i < 100 && !std::filesystem::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(std::filesystem::exists(out));
}

TEST_F(Recorder, RunCommandFileFromItsDialogPlaysTheChosenFile) {
  NewDrawing();
  const std::string file = Path("chosen.h3m");
  {
    std::ofstream f(file, std::ios::binary);
    f << ">Line\n{\n  <Points 0,0,0\n  <Points 10,5,0\n  }\n\n";
  }
  app().m_fileDialogPresenter = [this, file](const platform::FileDialogRequest& request) {
    requests.push_back(request);
    platform::FileDialogResult r;
    r.confirmed = true;
    r.paths = {file};
    return r;
  };
  Command(kCmdRunCommandFile);
  for (int i = 0; i < 400 && app().m_macro.runner; ++i) Pump();
  Pump();
  ASSERT_FALSE(requests.empty());
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
  EXPECT_EQ(frame().GetActiveChildDocument()->GetEntityCount(), 1);
}

// Commands whose points all come ahead draw from them at once, whatever
// their start needs besides (an option box, a builder of their own).
TEST_F(Recorder, ACommandFileOfEachShapeDrawsItIntoAnEmptyDrawing) {
  // A block to play and what its first entity must look like; later entities, such as further
  // faces of the box, are not compared.
  struct Case {
    const char* block;
    unsigned type;  // of the first entity
    // Its first two points, in drawing units.
    std::array<double, 3> first;
    // For the circle this is the centre moved by the radius along x: 2 + 3 = 5. For the box it is
    // a corner of the bottom face, not the typed opposite corner 10,5,4.
    std::array<double, 3> second;
  } cases[] = {
      {">Line\n{\n  <Points 0,0,0\n  <Points 10,5,0\n  }\n", 1, {0, 0, 0}, {10, 5, 0}},
      {">Arrow\n{\n  <Points 0,0,0\n  <Points 10,5,0\n  }\n", 24, {0, 0, 0}, {10, 5, 0}},
      // A box in space: its bottom face first.
      {">Box\n{\n  <Points 0,0,0\n  <Points 10,5,4\n  }\n", 31, {0, 0, 0}, {10, 0, 0}},
      // The circle by its centre and the radius given with it.
      {">CircleCenterRadius\n{\n  <Mode 0\n  <Radius 3\n  <Points 2,2,0\n  }\n", 16, {2, 2, 0}, {5, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    // A new drawing for each case, so that the first entity is the one just drawn.
    NewDrawing();
    const std::string file = Path("shape.h3m");
    // The temporary stream is destroyed at the end of this statement, which writes the file out
    // before it is played.
    std::ofstream(file, std::ios::binary) << c.block;
    Play(file);
    EXPECT_EQ(app().m_macro.runner, nullptr) << "the file ran to its end";
    CHALVDoc* doc = frame().GetActiveChildDocument();
    ASSERT_NE(doc, nullptr);
    const std::vector<Shape> shapes = Shapes(*doc);
    ASSERT_FALSE(shapes.empty());
    EXPECT_EQ(shapes[0].type, c.type);
    ASSERT_GE(shapes[0].points.size(), 2u);
    const double unit = doc->m_dDrawingUnit;
    // Entities keep their points multiplied by the drawing unit, while the file gives them in
    // units, so they are divided back.
    const auto expectAt = [unit](const PointRecord& p, const std::array<double, 3>& want) {
      EXPECT_NEAR(p.x / unit, want[0], 1e-9);
      EXPECT_NEAR(p.y / unit, want[1], 1e-9);
      EXPECT_NEAR(p.z / unit, want[2], 1e-9);
    };
    expectAt(shapes[0].points[0], c.first);
    expectAt(shapes[0].points[1], c.second);
    for (const auto& box : boxes.boxes) ADD_FAILURE() << box.text;
    // Emptied so that a box of one shape is not counted against the next.
    boxes.boxes.clear();
  }
}

TEST_F(Recorder, CommandRowsWriteTheirSettings) {
  CHALVDoc& doc = NewDrawing();
  app().m_staged.shadeShow = {1, 0, 1, 0};
  // The opposite pattern of shadeShow, so a row that read the wrong group of switches would not
  // match.
  app().m_staged.hideShow = {0, 1, 0, 1};
  app().m_cmdOptions.arrowSize = 2.5;
  app().m_dimStyle.m_nDimArrowType = 3;
  app().m_nRulerDivision = 8;
  app().m_cmdOptions.curveSwitch = 1;
  struct Case {
    std::uint16_t command;
    // In the rows for 10417 and 10418 the mode written is the flags divided by 4: flags 4, 8 and
    // 12 give 1, 2 and 3.
    std::int32_t flags;
    const char* lines;
  } cases[] = {
      {10014, 0, "  <ShowText 1\n  <ShowDimensions 0\n  <ShowLines 1\n  <ShowArrows 0\n"},
      {10021, 0, "  <ShowText 0\n  <ShowDimensions 1\n  <ShowLines 0\n  <ShowArrows 1\n"},
      {10018, 0, "  <Size 2.5000\n  <Mode 3\n"},
      {10026, 0, "  <Mode 1\n"},
      {10650, 0, "  <Divisions 8\n"},
      {10417, 0, "  <Mode 0\n"},
      {10417, 4, "  <Mode 1\n"},
      {10418, 8, "  <Mode 2\n"},
      {10418, 12, "  <Mode 3\n"},
      {10137, 0, ""},  // no command text: nothing
      {10025, 0, ""},  // Line has no settings of its own
  };
  for (const Case& c : cases) {
    std::string out;
    recorder::WriteCommandParameters(out, app(), doc, c.command, c.flags);
    EXPECT_EQ(out, c.lines) << c.command << " flags " << c.flags;
  }
}

// The settings the dimension, bearing, section, dimension-style and shading
// rows write, all set apart from their defaults.
void SetDimensionAndTextSettings(CHALVApp& app) {
  // Shared by the test that checks the written rows and the one that hands them back, so both
  // start from the same settings.
  DimensionStyle& d = app.m_dimStyle;
  d.m_wDimLineType = 10495;
  d.m_wDimBaseType = 10448;
  d.m_wDimProgressType = 10445;
  d.m_wDimDiameterType = 10446;
  d.m_wDimRadiusType = 10445;
  d.m_text[0] = DimTextSettings{2, 1, 3, 4};  // format, location, orientation, precision
  // The location 5 does not turn up in the row for 10433, which has no text location; the other
  // three do.
  d.m_text[6] = DimTextSettings{1, 5, 1, 2};  // the radius progressive kind
  d.m_text[7] = DimTextSettings{0, 6, 5, 0};  // the pullout
  d.m_nDimensionType = 1;
  d.m_nDimTextPosition = 2;
  d.m_dDimTextSize = 2.5;
  d.m_dDimTolerSize = 0.4;
  d.m_nDimExtType = 2;
  d.m_dDimExtGap = 1.25;
  d.m_dDimExtLength = 3.0;
  d.m_dDimExtOverShoot = 0.75;
  d.m_nDimArrowType = 2;
  d.m_dDimArrowSize = 1.5;
  d.m_dDimLineOffset = 6.0;
  d.m_nDimLinePosition = 1;
  app.m_nDashAfterFeet = 1;
  app.m_nDashBeforeFraction = 0;
  app.m_dimCurrent.m_nTolerType = 2;
  app.SetDimTolerance("0.05");
  app.SetDimToleranceUpper("+0.1");
  app.SetDimToleranceLower("-0.2");
  app.m_dimCurrent.m_nSuffixChoice = 3;
  app.m_dimCurrent.m_nPrefixChoice = 1;
  app.m_defaultFont.faceName = "Sans";
  // Weight 700 and italic together come out as FontStyle 3 in the bearing row.
  app.m_defaultFont.weight = 700;
  app.m_defaultFont.italic = 1;
  app.m_nDefTextAlign = 1;
  // With the drawing unit of 2.0 that both tests set, the bearing row writes this as 4.0 / 2.0 =
  // 2.0000.
  app.m_dDefTextSize = 4.0;
  app.SetPulloutText("Wall 3");
  app.m_cmdOptions.balloonSize = 4.0;
  app.m_staged.staticDimension = 1;
  app.m_cmdOptions.textSwitch[CommandOptionValues::kTextVectorFormSlot] = 1;
  // The first, second and last value appear as Setting2 3, Setting4 2 and Setting3 -2; the row's
  // order does not follow the setting numbers.
  app.m_cmdOptions.readout = {3, 2, 1, -2};
  app.m_cmdOptions.bearingReverseText = 1;
  app.m_staged.sectionShow = {0, 1, 1, 0};
  app.m_staged.sectionFifthSwitch = 1;
}

TEST_F(Recorder, DimensionBearingAndStyleRowsWriteTheirSettings) {
  CHALVDoc& doc = NewDrawing();
  // A unit other than 1 shows which sizes are divided by it: the bearing text is, while the
  // balloon's 4.0 and the dimension text's 2.5 are written unchanged.
  doc.m_dDrawingUnit = 2.0;
  SetDimensionAndTextSettings(app());
  // The tolerance and affix lines every dimension writes, then its font.
  const std::string tolerances =
      "  <ToleranceType 2\n  <ToleranceSize 0.4000\n  <ToleranceLower -0.2\n  <ToleranceUpper +0.1\n"
      "  <Tolerance 0.05\n  <Suffix \"3\"\n  <Prefix \"1\"\n  <FontFace \"Sans\"\n";
  // Kept apart from the line position below because the baseline row puts its offset between the
  // two.
  const std::string lines = "  <Mode 1\n  <EdgeType 1\n  <ExtensionGap 1.2500\n  <Length 3.0000\n"
                            "  <Overshoot 0.7500\n  <ArrowType 2\n  <ArrowSize 1.5000\n";
  // From m_text[0], which is set as format 2, location 1, orientation 3, precision 4; the row has
  // an order of its own.
  const std::string linearText = "  <Orientation 3\n  <TextPrecision 4\n  <TextFormat 2\n  <TextLocation 1\n";
  const std::string tail = lines + "  <LinePosition 1\n";
  struct Case {
    std::uint16_t command;
    std::string expected;
  } cases[] = {
      {10120, "  <Axis 2\n" + linearText + tolerances + "  <Size 2.5000\n" + tail},
      {10444, "  <Axis 2\n" + linearText + tolerances + "  <Size 2.5000\n" + tail},
      // Baseline: its choice and its line offset.
      {10449, "  <Axis 2\n" + linearText + tolerances + "  <Size 2.5000\n" + lines + "  <Offset 6.0000\n" +
                  "  <LinePosition 1\n"},
      // Progressive with a choice it does not have: its first.
      {10432, "  <Axis 1\n  <Orientation 0\n  <TextPrecision 3\n  <TextFormat 0\n  <TextLocation 0\n" + tolerances +
                  "  <Size 2.5000\n" + tail},
      {10441, "  <Axis 1\n  <Orientation 0\n  <TextPrecision 3\n  <TextFormat 0\n  <TextLocation 0\n" + tolerances +
                  "  <Size 2.5000\n" + tail},
      {10442, "  <Axis 3\n  <Orientation 0\n  <TextPrecision 3\n  <TextFormat 0\n  <TextLocation 0\n" + tolerances +
                  "  <Size 2.5000\n" + tail},
      // Radius progressive and coordinate have no text location.
      {10433, "  <Axis 0\n  <Orientation 1\n  <TextPrecision 2\n  <TextFormat 1\n" + tolerances + "  <Size 2.5000\n" +
                  tail},
      {10443, "  <Axis 0\n  <Orientation 0\n  <TextPrecision 3\n  <TextFormat 0\n" + tolerances + "  <Size 2.5000\n" +
                  tail},
      // Pullout: orientation and location of its own, and its text.
      {10473, "  <Axis 0\n  <Orientation 5\n  <TextLocation 6\n" + tolerances + "  <Text \"Wall 3\"\n" +
                  "  <Size 2.5000\n" + tail},
      // Balloon: no text settings; its text and its own size.
      {10483, "  <Axis 0\n" + tolerances + "  <Text \"Wall 3\"\n  <Size 4.0000\n" + tail},
      // Bearing: the text settings (the size per drawing unit) and the box's.
      {10605, "  <FontFace \"Sans\"\n  <FontStyle 3\n  <TextAlign 1\n  <Size 2.0000\n  <Mode 1\n  <Setting1 1\n"
              "  <Setting2 3\n  <Setting4 2\n  <Setting3 -2\n  <Setting5 1\n"},
      {12508, "  <FifthSwitch 1\n  <ShowDimensions 1\n  <ShowText 0\n  <ShowArrows 0\n  <ShowLines 1\n"},
      {12509, "  <DimensionType 1\n  <ExtensionLines 1\n  <ExtensionLength 3.0000\n  <NoExtensionLines 0\n"
              "  <DimensionGap 1.2500\n  <DashAfterFeet 1\n  <DashBeforeFraction 0\n  <DimTextFormat 2\n"
              "  <DimTextPrecision 4\n  <DimTextLocation 1\n  <DimTextOrientation 3\n  <DimTextSize 2.5000\n"
              "  <DimTextSizeSwitch 1\n  <DimTextPosition 2\n  <DimLinePosition 1\n  <DimLineOffset 6.0000\n"
              "  <DimArrowType 2\n  <DimArrowSize 1.5000\n  <SaveDimensions\n  <LoadDimensions\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    recorder::WriteCommandParameters(out, app(), doc, c.command, 0);
    EXPECT_EQ(out, c.expected) << c.command;
  }
  // The shading-mode word of 12510: both modes, with and without the switch.
  struct Shading {
    // Mode and switch share one number, (mode - 1) * 2 + switch + 1: mode 2 with the switch on
    // gives 2 + 1 + 1 = 4.
    std::int32_t mode, on;
    const char* expected;
  } shading[] = {{1, 0, "  <ShadingMode 1\n"}, {1, 1, "  <ShadingMode 2\n"}, {2, 0, "  <ShadingMode 3\n"},
                 {2, 1, "  <ShadingMode 4\n"}};
  for (const Shading& c : shading) {
    app().m_staged.shadeMode = c.mode;
    app().m_staged.shadeSwitch = c.on;
    std::string out;
    recorder::WriteCommandParameters(out, app(), doc, 12510, 0);
    EXPECT_EQ(out, c.expected) << c.mode << " " << c.on;
  }
  // A text of the file's own marks is written so that playing gives it back.
  app().SetDimToleranceLower("-0.2[x\"");
  std::string out;
  recorder::WriteCommandParameters(out, app(), doc, 10120, 0);
  EXPECT_NE(out.find("  <ToleranceLower -0.2[CHR$(91)]x[CHR$(34)]\n"), std::string::npos) << out;
}

// The settings a row carries, as one text to compare.
std::string DimensionSettings(const CHALVApp& a) {
  const DimensionStyle& d = a.m_dimStyle;
  std::ostringstream s;
  s << d.m_nDimExtType << ' ' << d.m_dDimExtGap << ' ' << d.m_dDimExtLength << ' '
    << d.m_nDimArrowType << ' ' << d.m_dDimArrowSize << ' ' << d.m_nDimLinePosition << ' ' << d.m_dDimExtOverShoot
    << ' ' << d.m_dDimTextSize << ' ' << d.m_dDimTolerSize << ' ' << a.m_dimCurrent.m_nTolerType << ' '
    << a.GetDimTolerance() << ' ' << a.GetDimToleranceUpper() << ' ' << a.GetDimToleranceLower() << ' '
    << a.m_dimCurrent.m_nSuffixChoice << a.m_dimCurrent.m_nPrefixChoice << ' ' << a.GetTextFontName() << ' '
    << a.m_staged.staticDimension;
  return s.str();
}

std::string TextKind(const DimTextSettings& t) {
  // Format, location, orientation and precision in a row: the linear kind {2, 1, 3, 4} gives
  // "2134".
  return std::to_string(t.m_nFormat) + std::to_string(t.m_nLocation) + std::to_string(t.m_nOrientation) +
         std::to_string(t.m_nPrecision);
}

// What a row writes, handed back as a player hands the values ahead,
// gives the command the settings it was recorded with.
TEST_F(Recorder, TheWrittenRowsGiveTheirSettingsBack) {
  CHALVDoc& doc = NewDrawing();
  doc.m_dDrawingUnit = 2.0;
  using Probe = std::string (*)(const CHALVApp&);
  // A command and a function that reads settings its row carries, so values the row leaves out do
  // not count against it.
  struct Trip {
    std::uint16_t command;
    Probe probe;
  } trips[] = {
      {10120,
       [](const CHALVApp& a) {
         return DimensionSettings(a) + " " + std::to_string(a.m_dimStyle.m_wDimLineType) + " " +
                TextKind(a.m_dimStyle.m_text[0]);
       }},
      {10473,
       [](const CHALVApp& a) {
         const DimTextSettings& t = a.m_dimStyle.m_text[7];
         // For the pullout orientation and location are taken, not format and precision, as its
         // row writes just those two.
         return DimensionSettings(a) + " " + std::to_string(t.m_nOrientation) + std::to_string(t.m_nLocation) + " " +
                a.GetPulloutText();
       }},
      {10605,
       [](const CHALVApp& a) {
         const CommandOptionValues& o = a.m_cmdOptions;
         std::ostringstream s;
         // The weight is reduced to bold or not, since a FontStyle number cannot bring back an
         // exact 700.
         s << a.GetTextFontName() << ' ' << (a.m_defaultFont.weight > 400) << static_cast<int>(a.m_defaultFont.italic) << ' '
           << a.m_nDefTextAlign << ' ' << a.m_dDefTextSize << ' ' << o.textSwitch[CommandOptionValues::kTextVectorFormSlot]
           << ' ' << o.readout[0] << ' ' << o.readout[1] << ' ' << o.readout[2] << ' ' << o.readout[3] << ' '
           << o.bearingReverseText;
         return s.str();
       }},
      {12508,
       [](const CHALVApp& a) {
         const StagedShowSwitches& w = a.m_staged.sectionShow;
         return std::to_string(w.showText) + std::to_string(w.showDimension) + std::to_string(w.showLines) +
                std::to_string(w.showArrow) + std::to_string(a.m_staged.sectionFifthSwitch);
       }},
      {12509,
       [](const CHALVApp& a) {
         const DimensionStyle& d = a.m_dimStyle;
         std::ostringstream s;
         s << d.m_nDimensionType << ' ' << d.m_nDimExtType << ' ' << d.m_dDimExtLength << ' ' << d.m_dDimExtGap << ' '
           << a.m_nDashAfterFeet << a.m_nDashBeforeFraction << ' ' << TextKind(d.m_text[0]) << ' ' << d.m_dDimTextSize
           << ' ' << d.m_nDimTextPosition << ' ' << d.m_nDimLinePosition << ' ' << d.m_dDimLineOffset << ' '
           << d.m_nDimArrowType << ' ' << d.m_dDimArrowSize;
         return s.str();
       }},
      {12510,
       [](const CHALVApp& a) { return std::to_string(a.m_staged.shadeMode) + std::to_string(a.m_staged.shadeSwitch); }},
  };
  for (const Trip& trip : trips) {
    SCOPED_TRACE(trip.command);
    // Set anew for each command, because the trip before has reset them.
    SetDimensionAndTextSettings(app());
    app().m_staged.shadeMode = 2;
    app().m_staged.shadeSwitch = 1;
    std::string out;
    recorder::WriteCommandParameters(out, app(), doc, trip.command, 0);
    const std::string recorded = trip.probe(app());
    // Other values everywhere, then the written lines ahead of the command.
    app().m_dimStyle = DimensionStyle{};
    app().m_dimCurrent = DimCurrentValues{};
    app().m_nDashAfterFeet = 0;
    app().m_defaultFont.faceName = "Serif";
    app().m_defaultFont.weight = 400;
    app().m_defaultFont.italic = 0;
    app().m_nDefTextAlign = 0;
    app().m_dDefTextSize = 1.0;
    app().m_staged = StagedSettings{};
    app().m_cmdOptions = CommandOptionValues{};
    // If the reset left the probed text unchanged, the final comparison would pass without a
    // single value having been applied.
    ASSERT_NE(trip.probe(app()), recorded);
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      ASSERT_EQ(line.rfind("  <", 0), 0u) << line;
      const std::size_t blank = line.find(' ', 3);
      // The name starts behind the two blanks and the <, at index 3: in "  <Size 2.5000" the blank
      // is at 7, so 7 - 3 = 4 characters give Size and the rest is 2.5000.
      const std::string name = line.substr(3, blank == std::string::npos ? std::string::npos : blank - 3);
      std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);
      // Quotes belong to the written form and not to the value: "3" is handed over as 3.
      std::erase(value, '"');
      // Saving and loading the dimension settings are actions, no settings.
      if (name == "SaveDimensions" || name == "LoadDimensions") continue;
      // An id of 0 means the name is unknown, so a row written with a name that cannot be looked
      // up stops the test here.
      const std::uint16_t id = ParameterIdFromName(name.c_str());
      ASSERT_NE(id, 0) << name;
      app().AddPendingParameter(id, value);
    }
    app().ApplyPendingParameters(&doc, trip.command, kStartMacro);
    EXPECT_EQ(trip.probe(app()), recorded) << out;
  }
}

// Folding maps several ids onto the one written to the file: 57601 and 10037 both become 10228,
// while 10025 stays itself. In the last pair the bits above the low word pass through unchanged
// and the id below them is folded.
TEST_F(Recorder, IdsFoldAndTheMacroCommandsAreNeverRecorded) {
  struct Case {
    std::uint32_t given;
    std::uint32_t recorded;
  } folds[] = {{57643, 10007}, {57644, 10008}, {57600, 10227}, {57601, 10228}, {10037, 10228}, {57602, 10387},
               {57637, 10006}, {57634, 10004}, {57635, 10005}, {10157, 10417}, {10158, 10418}, {10168, 10167},
               {10170, 10169}, {10172, 10171}, {10177, 10171}, {10301, 10009}, {10388, 10337}, {10025, 10025},
               {0x00200000u | 57643, 0x00200000u | 10007}};
  for (const Case& c : folds) EXPECT_EQ(recorder::FoldRecordedCommand(c.given), c.recorded) << c.given;
  // Among these are the commands for recording, pausing, continuing, stopping and running command
  // files, which the tests above send.
  for (std::uint16_t id : {10123, 10124, 10128, 10129, 10130, 10187, 10198, 10348, 10362, 10363, 10365, 10366, 10368,
                           10609, 10615, 10624})
    EXPECT_TRUE(recorder::IsNeverRecorded(id)) << id;
  // 10608 and 10625 are direct neighbours of ids in the list above, so a check by range that
  // reaches too far would fail here. Set a beginning point, 10373, must stay recordable.
  for (std::uint16_t id : {10025, 10608, 10625, 10373, 10009}) EXPECT_FALSE(recorder::IsNeverRecorded(id)) << id;
}

TEST_F(Recorder, TextsAndNumbersAreWrittenSoThatPlayingGivesThemBack) {
  EXPECT_EQ(recorder::EscapeText("plain text"), "plain text");
  // A mark is opened by [, so that sign has to be escaped while ] may stand alone; the numbers are
  // character codes, 34 for the quote, 91 for [, 13 and 10 for the line break.
  EXPECT_EQ(recorder::EscapeText("a\"b[c]\r\n"), "a[CHR$(34)]b[CHR$(91)]c][CHR$(13)][CHR$(10)]");
  EXPECT_EQ(recorder::Fixed4(2.5), "2.5000");
  // Rounding to four decimals keeps the sign, so a tiny negative number is written as minus zero.
  EXPECT_EQ(recorder::Fixed4(-0.00004), "-0.0000");
  EXPECT_EQ(recorder::Fixed4(1234567.123456), "1234567.1235");
}

// ---- The custom toolboxes by name (10405, 10406, 10646) ----

class NamedToolboxes : public Recorder {
 protected:
  // Writes a toolbox file of two tools and returns its path. An empty name leaves the Name line
  // out altogether.
  std::string Hvt(const std::string& file, const std::string& name) {
    const std::string path = Path(file);
    std::ofstream f(path, std::ios::binary);
    f << "[CustomToolbox]\r\n";
    if (!name.empty()) f << "Name=" << name << "\r\n";
    f << "HotToolNo=2\r\nHotToolCmd1=10025\r\nHotToolCmd2=10029\r\n";
    return path;
  }
  // Hands the path or toolbox name ahead of the command, and the mode too; a null mode adds no
  // value parameter.
  void Given(std::uint16_t id, const std::string& text, const char* mode = nullptr) {
    app().AddPendingParameter(kParamFileName, text);
    if (mode) app().AddPendingParameter(kParamValue, mode);
    Command(id, platform::kOriginMacro);
    Pump();
  }
  int Count() {
    int n = 0;
    for (int slot = 0; slot < CMainFrame::kHotToolboxSlots; ++slot) n += frame().HotToolbox(slot) ? 1 : 0;
    return n;
  }
  // Compares with regard to case, unlike the commands under test, so it is asked for a name as the
  // file spelled it.
  CHVHotToolBar* Named(const std::string& name) {
    for (int slot = 0; slot < CMainFrame::kHotToolboxSlots; ++slot)
      if (CHVHotToolBar* bar = frame().HotToolbox(slot); bar && bar->m_strName == name) return bar;
    return nullptr;
  }
  bool Visible(CHVHotToolBar& bar) {
    // The docks answer for a bar they hold; for one they do not, or without docks, the bar is
    // asked itself.
    platform::BarDocks* docks = frame().Docks();
    return docks && docks->Holds(bar) ? docks->IsVisible(bar) : bar.IsVisible();
  }
  bool Said(const std::string& text) {
    for (const auto& box : boxes.boxes)
      if (box.text.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(NamedToolboxes, AFileLoadsOnceAndItsNameIsTakenWithoutRegardToCase) {
  NewDrawing();
  const int before = Count();
  Given(kCmdLoadCustomToolbox, Hvt("shop.hvt", "Shop"));
  ASSERT_NE(Named("Shop"), nullptr);
  EXPECT_EQ(Count(), before + 1);
  Given(kCmdLoadCustomToolbox, Hvt("shop.hvt", "Shop"));
  EXPECT_TRUE(Said("Shop already exists!"));
  // Another file whose name differs in case alone. The message repeats the new spelling, and the
  // search heeds case, so the box for Shop cannot satisfy this check.
  Given(kCmdLoadCustomToolbox, Hvt("lower.hvt", "SHOP"));
  EXPECT_TRUE(Said("SHOP already exists!"));
  EXPECT_EQ(Count(), before + 1);
  // Without the extension the .HVT one is taken.
  Hvt("other.hvt", "Other");
  Given(kCmdLoadCustomToolbox, Path("other"));
  EXPECT_NE(Named("Other"), nullptr);
}

TEST_F(NamedToolboxes, ABlankNameGivesTheSlotsOwnName) {
  NewDrawing();
  // Asked before loading, while the slot is still free; loading into slot 2, for example, gives
  // CustomTool2.
  const int slot = frame().FindFreeHotToolboxSlot();
  ASSERT_GE(slot, 0);
  Given(kCmdLoadCustomToolbox, Hvt("blank.hvt", ""));
  EXPECT_NE(Named("CustomTool" + std::to_string(slot)), nullptr);
}

TEST_F(NamedToolboxes, WithEverySlotTakenNoMoreIsLoaded) {
  NewDrawing();
  // The second condition bounds the loop, should a load fail and leave its slot free.
  for (int i = 0; frame().FindFreeHotToolboxSlot() >= 0 && i < CMainFrame::kHotToolboxSlots; ++i)
    Given(kCmdLoadCustomToolbox, Hvt("t" + std::to_string(i) + ".hvt", "Box" + std::to_string(i)));
  ASSERT_EQ(Count(), CMainFrame::kHotToolboxSlots);
  Given(kCmdLoadCustomToolbox, Hvt("last.hvt", "Last"));
  EXPECT_TRUE(Said("Cannot create anymore Custom Toolboxes!"));
  EXPECT_EQ(Named("Last"), nullptr);
}

// Mode 0 hides, 1 shows and the 2 sent last toggles. Sending 0 and 1 twice tells them from
// toggles, and the name is given in different cases to show it is found regardless.
TEST_F(NamedToolboxes, ShowHidesShowsAndTogglesByNameAndDeleteRemoves) {
  NewDrawing();
  Given(kCmdLoadCustomToolbox, Hvt("shop.hvt", "Shop"));
  CHVHotToolBar* bar = Named("Shop");
  ASSERT_NE(bar, nullptr);
  const bool first = Visible(*bar);
  Given(kCmdShowNamedToolbox, "shop", "0");  // hide
  EXPECT_FALSE(Visible(*bar));
  Given(kCmdShowNamedToolbox, "SHOP", "0");  // already hidden: stays
  EXPECT_FALSE(Visible(*bar));
  Given(kCmdShowNamedToolbox, "Shop", "1");  // show
  EXPECT_TRUE(Visible(*bar));
  Given(kCmdShowNamedToolbox, "Shop", "1");  // already shown: stays
  EXPECT_TRUE(Visible(*bar));
  Given(kCmdShowNamedToolbox, "Shop", "2");  // anything else toggles
  EXPECT_FALSE(Visible(*bar));
  (void)first;
  Given(kCmdDeleteNamedToolbox, "sHoP");
  EXPECT_EQ(Named("Shop"), nullptr);
  // A name no toolbox has changes nothing.
  const int count = Count();
  Given(kCmdDeleteNamedToolbox, "Nothing");
  EXPECT_EQ(Count(), count);
}

}  // namespace
