#pragma once
// A 2-D drawing with a plan view of 640 x 480 pixels, white paper and the
// program's drawing state cleared: the ground of the drawer tests.

#include <gtest/gtest.h>

#include "document/halvdoc.h"
#include "support/appfixture.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"

class PlanViewDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.app.m_crPaperColor = 0x02FFFFFF;
    app.app.m_crSelectionColor = 0x02C800C8;
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    view.SetClientSize(640, 480);
    view.InitialiseViewParameters();
    state = GetEntityDrawState();
    ASSERT_NE(state, nullptr);
    *state = EntityDrawState{};
  }

  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
  EntityDrawState* state = nullptr;
};
