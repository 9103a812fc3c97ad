// What the window shows after Erase, Undo and Redo: the same picture as a
// fresh view of the drawing, entity by entity and through the box repaint.

#include <gtest/gtest.h>

#include "view/viewwin_fixture.h"

namespace viewwin {
namespace {

constexpr std::uint16_t kCmdErase = 10111;
constexpr std::uint16_t kCmdUndo = 57643;
constexpr std::uint16_t kCmdRedo = 57644;
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kColumns = 20;
constexpr int kRows = 11;

class EraseViewTest : public ViewFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    // Short segments far enough apart that erasing one touches no other.
    for (int row = 0; row < kRows; ++row)
      for (int column = 0; column < kColumns; ++column)
        AddLine(column * 10.0, row * 10.0, column * 10.0 + 5.0, row * 10.0);
    doc.ClearUndoHistory();
    Show(view, kWidth, kHeight);
    app.frame.SetActiveChildView(&view);
  }
  void TearDown() override { app.frame.SetActiveChildView(nullptr); }

  // What the window shows now, and whether a full redraw of the drawing
  // would show the same.
  platform::Image ShownAsRedrawn(const char* where) {
    view.UpdateWindowNow();
    const platform::Image shown = Grab(view);
    view.RedrawView();
    view.UpdateWindowNow();
    EXPECT_EQ(Diff(shown, Grab(view)), "same") << where;
    return shown;
  }
};

// 201 selected: beyond the selection list, so the erase walks the table;
// every selected segment must leave the window, the last one too, and come
// back with the undo (drawn one by one, or the box repainted once).
TEST_P(EraseViewTest, TheWindowFollowsEraseUndoAndRedo) {
  app.app.m_nShadingMode = GetParam() ? 1 : 0;
  for (std::int32_t e = 0; e < 201; ++e) doc.SetEntityFlags(e, kMarkSelected);
  doc.RebuildSelectionList();
  // The handle point an undo gives a selection without one: the centre of
  // the selected segments' extents.
  const PointRecord centre{97.5, 50.0, 0.0, 0.0, 0};
  doc.SetHandlePoints(&centre, 1);
  view.RedrawView();
  const platform::Image start = ShownAsRedrawn("selected");

  ASSERT_EQ(doc.DispatchCommand(kCmdErase, 0), 1);
  const platform::Image erased = ShownAsRedrawn("after the erase");
  EXPECT_LT(CountNonPaper(erased), CountNonPaper(start));
  ASSERT_EQ(doc.DispatchCommand(kCmdUndo, 0), 1);
  EXPECT_EQ(Diff(ShownAsRedrawn("after the undo"), start), "same");
  ASSERT_EQ(doc.DispatchCommand(kCmdRedo, 0), 1);
  EXPECT_EQ(Diff(ShownAsRedrawn("after the redo"), erased), "same");
  app.app.m_nShadingMode = 0;
}

INSTANTIATE_TEST_SUITE_P(ShadingOffAndOn, EraseViewTest, ::testing::Bool());

}  // namespace
}  // namespace viewwin
