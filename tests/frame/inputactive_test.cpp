// Whether the views take input: the program is the active application, or
// the active drawing is edited in place inside a container.

#include <gtest/gtest.h>

#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/window/application.h"
#include "support/appfixture.h"

namespace {

TEST(InputActive, FollowsTheApplicationUnlessAContainerShowsTheDrawing) {
  testsupport::ScopedApp scoped;
  CHALVDoc doc;
  scoped.frame.SetActiveChildDocument(&doc);
  int serverItem = 0;  // stands for the embedded item; only its presence counts
  struct Case {
    bool active;
    bool servesContainer;
    bool input;
  };
  const Case cases[] = {{true, false, true}, {false, false, false}, {false, true, true}, {true, true, true}};
  for (const Case& c : cases) {
    platform::ApplicationActiveOverride active(c.active);
    doc.m_pServerItem = c.servesContainer ? &serverItem : nullptr;
    EXPECT_EQ(scoped.frame.IsInputActive(), c.input) << c.active << c.servesContainer;
  }
  doc.m_pServerItem = nullptr;
  scoped.frame.SetActiveChildDocument(nullptr);
  platform::ApplicationActiveOverride inactive(false);
  EXPECT_FALSE(scoped.frame.IsInputActive()) << "no active drawing";
}

}  // namespace
