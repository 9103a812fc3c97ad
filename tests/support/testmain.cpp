// The entry point of every test program: GoogleTest's, with the off-screen
// window system's notes about what it cannot do left out of the log.

#include <gtest/gtest.h>

#include "platform/window/application.h"

int main(int argc, char** argv) {
  platform::QuietOffscreenPluginNotes();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
