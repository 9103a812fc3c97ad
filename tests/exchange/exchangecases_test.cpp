// The end of an import: the new entities selected and every view drawn
// once, after it was fitted.
#include <gtest/gtest.h>

#include "exchange/exchangecases.h"
#include "view/viewwin_fixture.h"

namespace {

using viewwin::ViewFixture;

class FinishImportTest : public ViewFixture {};

TEST_F(FinishImportTest, SelectsTheNewEntitiesAndDrawsEachViewOnce) {
  for (const bool buffered : {true, false}) {
    SCOPED_TRACE(buffered ? "with the back buffer" : "without the back buffer");
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    CHALVView v(&doc);
    AddLine(0.0, 0.0, 10.0, 10.0);
    Show(v, 200, 150);
    v.SetBackBufferEnabled(buffered);
    const std::int32_t before = doc.GetEntityCount();
    // What an import adds, far outside the window, which it marked for repaint.
    AddLine(5000.0, 5000.0, 5200.0, 5100.0);
    AddLine(-3000.0, 4000.0, -2900.0, 4100.0);
    v.Invalidate(true);
    const int walks = v.paintCounters.entityWalks;

    FinishImport(doc, before, 1);

    EXPECT_EQ(v.paintCounters.entityWalks, walks + 1);
    for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i)
      EXPECT_EQ((doc.GetEntityFlags(i) & kMarkSelected) != 0, i >= before) << i;
  }
}

}  // namespace
