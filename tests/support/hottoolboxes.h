#pragma once
// A custom toolbox made in a slot of the frame with the given commands.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frame/bars/hottoolbox.h"
#include "frame/mainframe.h"

namespace testsupport {

inline void MakeHotToolbox(CMainFrame& frame, int slot, const std::string& name,
                           const std::vector<std::int32_t>& commands) {
  CHVHotToolBar* bar = frame.CreateHotToolbox(slot, name);
  ASSERT_NE(bar, nullptr);
  CHVHotToolBar::Buttons buttons(*bar);
  for (std::size_t i = 0; i < commands.size(); ++i) buttons[static_cast<int>(i)].command = commands[i];
  bar->m_nButtonCount = static_cast<int>(commands.size());
}

}  // namespace testsupport
