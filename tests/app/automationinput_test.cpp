// The drawing's point, measurement and command members with the real
// program in a process of its own, driven by a client of another bus
// library (python3-dbus) on a private bus.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "peerprogram.h"
#include "programonbus.h"

namespace {

// What the client printed of a program run. Skips without the peers.
class AutomationInputPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = peer.Missing("dbus, gi"); !missing.empty()) GTEST_SKIP() << missing;
  }

  std::map<std::string, std::string> RunClient(const std::string& script) {
    const peertest::ClientRun run = peer.Run(script);
    EXPECT_EQ(run.status, 0) << run.output << run.programLog;
    output = run.output;
    return run.seen;
  }

  void ExpectSeen(const std::map<std::string, std::string>& seen, const std::map<std::string, std::string>& expected) {
    for (const auto& [key, value] : expected) {
      ASSERT_TRUE(seen.count(key)) << key << "\n" << output;
      EXPECT_EQ(seen.at(key), value) << key;
    }
  }

  peertest::PeerProgram peer;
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

// The wait for a running command's points, asked while the drawing runs
// no such command (its select mode runs), answers at once instead of
// waiting for a command that never ends.
class AutomationPointWait : public startuptest::ProgramOnBus {};

TEST_F(AutomationPointWait, GetPointFromViewAnswersAtOnceWhenTheCommandIsNotRunning) {
  if (SetUpStopped()) return;
  constexpr std::int16_t kLines = 10025;
  constexpr int kReplyLimitMs = 20000;  // a wait for ever would end in this time-out
  const platform::bus::Reply reply = client->Call("Halvorine.Application", document, "Halvorine.Document",
                                                  "GetPointFromView", {kLines}, kReplyLimitMs);
  EXPECT_FALSE(reply.Failed()) << reply.errorName << ": " << reply.errorMessage;
}

}  // namespace
