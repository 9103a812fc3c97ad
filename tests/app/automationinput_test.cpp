// The drawing's point, measurement and command members with the real
// program in a process of its own, driven by a client of another bus
// library (python3-dbus) on a private bus.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "startupfixture.h"
#include "xvfbfixture.h"
#include "support/busdaemon.h"
#include "support/tempdir.h"

namespace {

// Runs the program offscreen on a private bus and the client script
// against it; what the client printed. Skips without the peers.
class AutomationInputPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("/usr/bin/python3 -c 'import dbus, gi' 2>/dev/null") != 0)
      GTEST_SKIP() << "python3-dbus and python3-gi are not installed (scripts/install-deps.sh brings them)";
    if (xvfbtest::BuiltProgram().empty()) GTEST_SKIP() << "the halvorine executable was not found beside the tests";
    if (!daemon.Running()) GTEST_SKIP() << "dbus-daemon is not installed (scripts/install-deps.sh brings it)";
  }

  std::map<std::string, std::string> RunClient(const std::string& script) {
    const std::string program = sandbox.root.File("halvorine");
    std::filesystem::copy_file(xvfbtest::BuiltProgram(), program);
    sandbox.root.Write("HV97CMD.INI", testsupport::ReadFile(std::string(HALV_TEST_DATA_DIR) +
                                                            "/../../../resources/files/HV97CMD.INI"));
    const std::string pidFile = sandbox.root.File("pid");
    const std::string start = "(env DBUS_SESSION_BUS_ADDRESS='" + daemon.Address() + "' QT_QPA_PLATFORM=offscreen '" +
                              program + "' > '" + sandbox.root.File("program.log") + "' 2>&1 & echo $! > '" +
                              pidFile + "')";
    EXPECT_EQ(std::system(start.c_str()), 0);
    const std::string results = sandbox.root.File("results.txt");
    const std::string client = "/usr/bin/python3 '" + std::string(HALV_TEST_DATA_DIR) + "/" + script + "' '" +
                               daemon.Address() + "' > '" + results + "' 2>&1";
    const int clientStatus = std::system(client.c_str());
    // A changed drawing would ask before closing: the program is ended here.
    const std::string pid = testsupport::ReadFile(pidFile);
    if (!pid.empty()) std::system(("kill -9 " + pid + " 2>/dev/null").c_str());
    EXPECT_EQ(clientStatus, 0) << testsupport::ReadFile(results) << testsupport::ReadFile(sandbox.root.File("program.log"));
    output = testsupport::ReadFile(results);
    return xvfbtest::ReadResults(results);
  }

  void ExpectSeen(const std::map<std::string, std::string>& seen, const std::map<std::string, std::string>& expected) {
    for (const auto& [key, value] : expected) {
      ASSERT_TRUE(seen.count(key)) << key << "\n" << output;
      EXPECT_EQ(seen.at(key), value) << key;
    }
  }

  testsupport::BusDaemon daemon;
  startuptest::ProgramSandbox sandbox;
  std::string output;
};

TEST_F(AutomationInputPeer, PointsABoxItsVolumeAndACircleOfAGivenRadius) {
  const std::map<std::string, std::string> seen = RunClient("automation_input_client.py");
  const std::map<std::string, std::string> expected = {
      // A count past the arrays enters nothing at all.
      {"setpoints_short", "0"}, {"given_after_short", "0"}, {"toggled", "0"},
      // The box on its two given corners, in drawing units.
      {"setpoints", "2"}, {"box", "0"}, {"box_minX", "0"}, {"box_maxX", "10"}, {"box_minY", "0"},
      {"box_maxY", "10"}, {"box_minZ", "0"}, {"box_maxZ", "10"},
      // The solid picked at its corner: 10 x 10 x 10.
      {"setpoint", "0"}, {"volume", "1000"},
      // Centre (30, 40) and the radius of the parameter object, no option box.
      {"centre", "0"}, {"circle4", "0"}, {"circle_maxX", "32.5"}, {"circle_maxY", "42.5"},
      {"extrude_past", "-1"}, {"snap_wrong", "-1"}};
  ExpectSeen(seen, expected);
  if (HasFatalFailure()) return;
  EXPECT_EQ(std::stoi(seen.at("entities_circle")), std::stoi(seen.at("entities_box")) + 1);
}

// A client closes the drawing while a request of its waits for the user's
// clicks: the wait ends without a point and without touching the gone
// drawing (the sanitized program would stop on that), the close goes
// through, and a second request meanwhile was refused.
TEST_F(AutomationInputPeer, ADrawingClosedDuringAPointWaitEndsTheWait) {
  const std::map<std::string, std::string> seen = RunClient("close_during_wait_client.py");
  ExpectSeen(seen, {{"second", "0"},
                    {"getpoints", "0"},
                    {"close", "0"},
                    {"alive", "halvorine"},
                    {"gone", "org.freedesktop.DBus.Error.UnknownObject"}});
}

}  // namespace
