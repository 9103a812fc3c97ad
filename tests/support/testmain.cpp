// The entry point of every test program: GoogleTest's, with the off-screen
// window system's notes about what it cannot do left out of the log.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/window/application.h"

int main(int argc, char** argv) {
  platform::QuietOffscreenPluginNotes();
  // No test reaches the user's own session bus: the automation tests start
  // bus daemons of their own, and a program started here serves no client.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
