// Two running copies of the built program on one X server with a window
// manager (openbox) and one private session bus: the copy whose main window
// xdotool activated answers at /Halvorine/ActiveDocument, told apart from
// the other by its drawing's entity count, and closing its drawing hands
// the active document over to the other copy.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/records.h"
#include "document/compounddoc.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "support/busdaemon.h"
#include "support/golden.h"
#include "xvfbdriven.h"
#include "xvfbfixture.h"

namespace {

using xvfbtest::Quoted;

// The drawings' sizes: the copies' answers differ by them.
constexpr std::int32_t kLinesOfA = 1;
constexpr std::int32_t kLinesOfB = 2;

class XvfbActiveCopy : public xvfbtest::XvfbDriven {
 protected:
  // A drawing of `lines` lines, saved in the sandbox.
  std::string SavedDrawing(const std::string& name, std::int32_t lines) {
    CHALVDoc doc;
    for (std::int32_t i = 0; i < lines; ++i) {
      PointRecord line[2] = {{0.0, 10.0 * i, 0.0, 1.0, 0}, {50.0, 10.0 * i, 0.0, 1.0, 0}};
      doc.AddEntity(kEntVector, line, 2, "", 1);
    }
    const std::string path = sandbox_.root.File(name);
    EXPECT_EQ(CompoundDocument(doc).SaveDocument(path, ContainerSaveOptions{}), 1);
    return path;
  }
};

// The entity count as gdbus prints a long.
std::string CountAnswer(std::int32_t count) { return "(" + std::to_string(count) + ",)"; }

TEST_F(XvfbActiveCopy, TheActivatedCopyAnswersAndClosingItsDrawingHandsOver) {
  if (!HasOpenbox()) GTEST_SKIP() << "openbox is not installed";
  if (xvfbtest::FindOnPath("gdbus").empty() || xvfbtest::FindOnPath("dbus-daemon").empty())
    GTEST_SKIP() << "gdbus and dbus-daemon are not installed (scripts/install-deps.sh brings them)";
  testsupport::BusDaemon daemon;
  ASSERT_TRUE(daemon.Running());
  // No tip box at start: a modal box would take the keys and lock the commands.
  sandbox_.root.Write("HALV97.INI", "[Tips Of The Day]\nShowTipsAtStart=0\n");
  const std::string drawingA = SavedDrawing("a.hv", kLinesOfA);
  const std::string drawingB = SavedDrawing("b.hv", kLinesOfB);
  const std::string results = sandbox_.root.File("twocopies.txt");
  const std::string script = std::string(HALV_TEST_DATA_DIR) + "/../xvfb_twocopies.sh";
  const std::string command = "env QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=" + Quoted(daemon.Address()) +
                              " HALV_COUNT_A=" + std::to_string(kLinesOfA) + " HALV_COUNT_B=" +
                              std::to_string(kLinesOfB) + " timeout 240 sh " + Quoted(script) + " " +
                              Quoted(program_) + " " + Quoted(results) + " " + Quoted(drawingA) + " " +
                              Quoted(drawingB) + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const auto seen = xvfbtest::ReadResults(results);
  auto value = [&seen](const std::string& key) {
    const auto found = seen.find(key);
    return found == seen.end() ? std::string() : found->second;
  };
  ASSERT_EQ(value("done"), "1");
  ASSERT_FALSE(value("window.a").empty()) << testsupport::ReadFile(results + ".log.a");
  ASSERT_FALSE(value("window.b").empty()) << testsupport::ReadFile(results + ".log.b");
  for (const auto& [key, step] : seen) EXPECT_NE(key.rfind("busy.", 0), 0u) << step << ": a copy was not idle";
  // How many rounds of clicks each activation took (see the driver).
  RecordProperty("activate_a_tries", value("activate.a.tries"));
  RecordProperty("activate_b_tries", value("activate.b.tries"));

  struct Expected {
    const char* step;
    std::int32_t count;
    const char* copy;
  };
  for (const Expected& e : {Expected{"activate.a", kLinesOfA, "a"}, Expected{"activate.b", kLinesOfB, "b"},
                            Expected{"close.b", kLinesOfA, "a"}}) {
    EXPECT_EQ(value(std::string(e.step) + ".count"), CountAnswer(e.count)) << e.step;
    EXPECT_EQ(value(std::string(e.step) + ".owner"), value(std::string("pid.") + e.copy)) << e.step;
  }
}

}  // namespace
