// The Snap Grid command and its menu item.
#include <gtest/gtest.h>

#include <functional>

#include "document/halvdoc.h"
#include "platform/window/window.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"

namespace {

TEST(SnapGridCommand, EachRunTogglesTheSwitchAndEndsTheCommand) {
  testsupport::ScopedApp scoped;
  testsupport::RecordingMessageBox boxes;
  CHALVDoc doc;
  scoped.frame.SetActiveChildDocument(&doc);
  ASSERT_FALSE(doc.m_bShowSnapGrid);
  doc.OnSnapGrid();
  EXPECT_TRUE(doc.m_bShowSnapGrid);
  // The menu test below looks for the same id, 10212; after the run the document must no longer
  // hold it as the running command.
  EXPECT_NE(doc.m_wRunningCommand, 10212);
  doc.OnSnapGrid();
  EXPECT_FALSE(doc.m_bShowSnapGrid);
  EXPECT_TRUE(boxes.boxes.empty()) << "the command does not fail";
  // The document is declared after the app and so is destroyed first; clearing the pointer keeps
  // the frame from holding a dead document.
  scoped.frame.SetActiveChildDocument(nullptr);
}

TEST(SnapGridCommand, TheMainMenuCarriesIt) {
  const platform::MenuResource* menu = platform::FindMenuResource("IDR_MAINFRAME");
  ASSERT_NE(menu, nullptr);
  // A std::function rather than auto, because the lambda calls itself to search submenus at any
  // depth.
  std::function<bool(const std::vector<platform::MenuItem>&)> has = [&](const auto& items) {
    for (const platform::MenuItem& item : items)
      if (item.id == 10212 || has(item.items)) return true;
    return false;
  };
  EXPECT_TRUE(has(menu->items));
}

}  // namespace
