// The "Trim Shorter End" setting: on when the application starts, switched
// by the pending parameter of a macro's trim command.

#include <gtest/gtest.h>

#include <cstdint>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "support/appfixture.h"

namespace {

constexpr std::uint16_t kTrimOneLine = 10155;

TEST(TrimShorterEndSetting, StartsOnAndFollowsThePendingParameter) {
  testsupport::ScopedApp scoped;
  CHALVDoc doc;
  doc.ResetDocument();
  scoped.frame.SetActiveChildDocument(&doc);
  CHALVApp& app = scoped.app;
  EXPECT_TRUE(app.m_bTrimShorterEnd);
  struct Case {
    const char* value;
    bool after;
  } cases[] = {{"0", false}, {"1", true}, {"0 1", true} /* two numbers: ignored */, {"0", false}, {"2", false} /* on or off only: 2 leaves it */, {"1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    app.AddPendingParameter(kParamTrimShorterEnd, c.value);
    app.ApplyPendingParameters(&doc, kTrimOneLine, kStartMacro);
    EXPECT_EQ(app.m_bTrimShorterEnd, c.after);
  }
  scoped.frame.SetActiveChildDocument(nullptr);
}

}  // namespace
