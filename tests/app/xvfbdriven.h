#pragma once
// The built program on an X server of its own, driven through the steps of
// xvfb_keys.sh (keys, clicks, pointer moves, typed text, window dumps): what
// one run saw, and the fixture that copies the program into a sandbox and
// runs it.

#include <gtest/gtest.h>

#include <QRect>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/records.h"
#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "platform/draw/image.h"
#include "startupfixture.h"
#include "support/golden.h"
#include "support/xwdimage.h"
#include "xvfbfixture.h"

namespace xvfbtest {

inline constexpr char kScreen[] = "1280x1024x24";
inline constexpr char kNoWindowManager[] = "none";
inline constexpr char kOpenbox[] = "openbox";

// Menu titles of the bar (main-window coordinates) and the items the tests
// choose. A running command keeps the keys in the view, so menus open by a
// click on their title; in an open menu an item's own letter chooses it, or
// marks the first of several.
inline constexpr char kFileMenu[] = "click:20,8";
inline constexpr char kDrawMenu[] = "click:165,8";
inline constexpr char kLineItem[] = "key:l";
inline constexpr char kSaveAsItem[] = "key:a";

// A step at a point of the main window ("click", "down", ...).
inline std::string At(const char* step, int x, int y) {
  return std::string(step) + ":" + std::to_string(x) + "," + std::to_string(y);
}
inline std::string Click(int x, int y) { return At("click", x, y); }

// The steps that save the drawing under the path through File, Save As.
inline std::vector<std::string> SaveAsSteps(const std::string& path) {
  return {kFileMenu, kSaveAsItem, "type:" + path, "key:Return", "wait:2"};
}

// What one driven run saw: results by key and the screen dumps.
class DrivenRun {
 public:
  DrivenRun(std::map<std::string, std::string> seen, std::string dumps)
      : seen_(std::move(seen)), dumps_(std::move(dumps)) {}

  std::string Value(const std::string& key) const {
    auto it = seen_.find(key);
    return it == seen_.end() ? std::string() : it->second;
  }
  // A file a step wrote beside the dumps (<dump prefix>.<name>).
  std::string DumpPath(const std::string& name) const { return dumps_ + "." + name; }
  std::string Title(const std::string& shot) const { return Value(shot + ".title"); }
  // The main window's rectangle on the screen.
  QRect Window(const std::string& shot) const {
    const std::vector<QRect> rects = Rects(Value(shot + ".window"));
    return rects.empty() ? QRect() : rects.front();
  }
  // The program's other windows shown (open menus).
  std::vector<QRect> Popups(const std::string& shot) const { return Rects(Value(shot + ".popups")); }
  // The dump of the main window.
  platform::Image Shot(const std::string& shot) const {
    return testsupport::ReadXwdImage(testsupport::ReadFile(dumps_ + "." + shot + ".xwd"));
  }

 private:
  static std::vector<QRect> Rects(const std::string& text) {
    std::stringstream in(text);
    std::vector<QRect> out;
    int x = 0, y = 0, w = 0, h = 0;
    while (in >> x >> y >> w >> h) out.push_back(QRect(x, y, w, h));
    return out;
  }
  std::map<std::string, std::string> seen_;
  std::string dumps_;
};

// One entity of a saved drawing with its defining points.
struct SavedEntity {
  std::uint8_t type = 0;
  std::vector<PointRecord> points;
};

// The entities of a saved drawing, in order; empty when it does not open.
// drawingUnit (may be null) gets the world units of one drawing unit.
inline std::vector<SavedEntity> ReadSavedDrawing(const std::string& path, double* drawingUnit = nullptr) {
  CHALVDoc doc;
  std::vector<SavedEntity> out;
  if (CompoundDocument(doc).OpenDocument(path) != 1) return out;
  if (drawingUnit) *drawingUnit = doc.m_dDrawingUnit;
  for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
    EntityRecord record;
    doc.GetEntityRecord(i, record);
    SavedEntity e;
    e.type = record.entityType;
    std::int32_t count = 0;
    e.points.resize(record.pointCount + 2u);
    doc.GetEntityPoints(i, e.points.data(), count, static_cast<std::int32_t>(e.points.size()));
    e.points.resize(static_cast<std::size_t>(count));
    out.push_back(std::move(e));
  }
  return out;
}

class XvfbDriven : public ::testing::Test {
 protected:
  void SetUp() override {
    if (FindOnPath("Xvfb").empty() || FindOnPath("xdotool").empty() ||
        FindOnPath("xwd").empty())
      GTEST_SKIP() << "Xvfb, xdotool and xwd are not installed";
    const std::string built = BuiltProgram();
    ASSERT_FALSE(built.empty()) << "the halvorine executable was not found beside the tests";
    program_ = sandbox_.root.File("halvorine");
    std::filesystem::copy_file(built, program_);
  }

  // Starts the program on an X server of its own and goes through the
  // steps of xvfb_keys.sh.
  DrivenRun Drive(const std::string& windowManager, const std::vector<std::string>& steps,
                  const std::string& drawing = std::string()) {
    const std::string results = sandbox_.root.File("results-" + std::to_string(++runs_) + ".txt");
    const std::string dumps = sandbox_.root.File("shot-" + std::to_string(runs_));
    const std::string script = std::string(HALV_TEST_DATA_DIR) + "/../xvfb_keys.sh";
    const std::string drawingVariable = drawing.empty() ? std::string() : "HALV_XVFB_DRAWING=" + Quoted(drawing) + " ";
    std::string command = std::string("env QT_QPA_PLATFORM=xcb ") + drawingVariable + "timeout 120 sh " + Quoted(script) + " " +
                          screen_ + " " + Quoted(program_) + " " + Quoted(results) + " " +
                          Quoted(dumps) + " " + windowManager;
    for (const std::string& step : steps) command += " " + Quoted(step);
    command += " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    DrivenRun run(ReadResults(results), dumps);
    EXPECT_FALSE(run.Value("window").empty()) << "no main window appeared\n" << testsupport::ReadFile(results + ".log");
    EXPECT_EQ(run.Value("exit"), "0") << testsupport::ReadFile(results + ".log");
    return run;
  }

  bool HasOpenbox() const { return !FindOnPath("openbox").empty(); }

  // Runs the steps without a window manager, saves the drawing through the
  // File menu and reads it back (drawingUnit as ReadSavedDrawing).
  std::pair<DrivenRun, std::vector<SavedEntity>> RunAndRead(std::vector<std::string> steps,
                                                            double* drawingUnit = nullptr) {
    const std::string saved = sandbox_.root.File("saved-" + std::to_string(++saves_) + ".hv");
    for (const std::string& s : SaveAsSteps(saved)) steps.push_back(s);
    DrivenRun run = Drive(kNoWindowManager, steps);
    return {std::move(run), ReadSavedDrawing(saved, drawingUnit)};
  }

  std::string program_;
  // The X server's screen (WxHxD) of the next runs.
  std::string screen_ = kScreen;
  startuptest::ProgramSandbox sandbox_;
  int runs_ = 0;
  int saves_ = 0;
};

// Runs whose pictures do not depend on the machine: one style, the DejaVu
// and Liberation faces alone (`fontRules` adds to the font set), no
// scaling. The program started by the tests inherits these.
class XvfbFixedLook : public XvfbDriven {
 protected:
  explicit XvfbFixedLook(const std::string& fontRules = std::string())
      : fontsEnv_("FONTCONFIG_FILE", sandbox_.root.File("fonts.conf")),
        styleEnv_("QT_STYLE_OVERRIDE", "Fusion"),
        scaleEnv_("QT_SCALE_FACTOR", "1"),
        highDpiEnv_("QT_ENABLE_HIGHDPI_SCALING", "0"),
        dpiEnv_("QT_FONT_DPI", "96") {
    sandbox_.root.Write("fonts.conf", "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                      "<fontconfig>\n  <dir>" + std::string(kDejaVuFolder) + "</dir>\n  <dir>" +
                                          kLiberationFolder + "</dir>\n" + fontRules + "  <cachedir>" +
                                          sandbox_.root.File("fontcache") + "</cachedir>\n</fontconfig>\n");
  }

  void SetUp() override {
    XvfbDriven::SetUp();
    if (!IsSkipped() && (!std::filesystem::exists(std::string(kDejaVuFolder) + "/DejaVuSans.ttf") ||
                         !std::filesystem::exists(std::string(kLiberationFolder) + "/LiberationSans-Regular.ttf")))
      GTEST_SKIP() << "the DejaVu and Liberation fonts are not installed";
  }

 private:
  static constexpr char kDejaVuFolder[] = "/usr/share/fonts/truetype/dejavu";
  static constexpr char kLiberationFolder[] = "/usr/share/fonts/truetype/liberation";
  startuptest::ScopedEnv fontsEnv_;
  startuptest::ScopedEnv styleEnv_;
  startuptest::ScopedEnv scaleEnv_;
  startuptest::ScopedEnv highDpiEnv_;
  startuptest::ScopedEnv dpiEnv_;
};

}  // namespace xvfbtest
