// The main menu refreshed on a drawing in real (offscreen) windows: each
// item follows its update rule as the drawing changes between 2-D and 3-D,
// empty, with entities and with a selection, and the view and save commands
// have their whole road (not blocked).

#include <gtest/gtest.h>

#include "app/commandids.h"
#include "document/docfixture.h"
#include "document/doctypes.h"
#include "filecmdfixture.h"
#include "platform/window/window.h"
#include "view/halvview.h"

namespace {

constexpr std::uint16_t kFileNew = 57600;
constexpr std::uint16_t kSave = 10019;
constexpr std::uint16_t kSaveAs = 10020;
constexpr std::uint16_t kSaveSelection = 10186;
constexpr std::uint16_t kFitWindow = 10063;
constexpr std::uint16_t kZoomPrevious = 10081;
constexpr std::uint16_t kPan = 10041;
constexpr std::uint16_t kZoomWindow = 10080;
constexpr std::uint16_t kSetView = 10301;

// Starts each test with one new drawing. The view and document pointers are borrowed from the
// frame, not owned, and hold only while that drawing stays open.
class MenuStates : public filecmdtest::DrawingWindowsFixture {
 protected:
  void SetUp() override {
    DrawingWindowsFixture::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be checked here
    // before the frame is used.
    if (IsSkipped()) return;
    Command(kFileNew);
    // Lets the messages of the new-file command run before the active view is looked up.
    Pump();
    view = frame().GetActiveChildView();
    ASSERT_NE(view, nullptr);
    doc = view->GetDocument();
  }
  // Refreshes the whole menu before reading the item, so the answer reflects the document as it is
  // now. An id missing from the menu records a failure and returns false, so even an expected
  // "disabled" cannot pass unnoticed.
  bool Enabled(std::uint16_t id) {
    frame().Window()->UpdateMenuItems();
    const std::optional<platform::MenuItemState> item = frame().Window()->GetMenuItemState(id);
    EXPECT_TRUE(item.has_value()) << id << " is not on the menu";
    return item && item->enabled;
  }
  CHALVView* view = nullptr;
  CHALVDoc* doc = nullptr;
};

TEST_F(MenuStates, ItemsFollowTheirRulesAcrossTheDrawingsStates) {
  for (std::uint16_t id : {kSave, kSaveAs, kSaveSelection, kFitWindow, kZoomPrevious, kPan, kZoomWindow, kSetView})
    EXPECT_EQ(app().IsCommandBlocked(id, 1, nullptr), 0) << id << " has its road";
  struct State {
    const char* what;
    bool threeD, entities, selection;
  };
  // The order matters: entities are added but never removed, so both empty states have to come
  // before the first one with entities.
  const State states[] = {
      {"2-D empty", false, false, false},
      {"3-D empty", true, false, false},
      {"2-D with entities", false, true, false},
      {"3-D with a selection", true, true, true},
      {"2-D with a selection", false, true, true},
  };
  for (const State& s : states) {
    doc->m_n2DDrawing = s.threeD ? 0 : 1;
    // Adds a line only while the drawing is empty, so the last three states share one entity.
    if (s.entities && doc->GetEntityCount() == 0) doctest::AddLine(*doc, 0, 0, 100, 50);
    // Drops the selection left by the previous state before this state's own is made.
    doc->ClearSelection(0);
    if (s.selection) {
      // The flag is set on the entity first, since the selection list is rebuilt afterwards to
      // match it.
      doc->OrEntityFlags(0, kMarkSelected);
      doc->RebuildSelectionList();
    }
    EXPECT_EQ(Enabled(kSave), s.entities) << s.what;
    EXPECT_EQ(Enabled(kSaveAs), s.entities) << s.what;
    EXPECT_EQ(Enabled(kFitWindow), s.entities) << s.what;
    EXPECT_EQ(Enabled(kSaveSelection), s.selection) << s.what;
    EXPECT_EQ(Enabled(kSetView), s.threeD) << s.what;
    EXPECT_TRUE(Enabled(kPan)) << s.what;
    EXPECT_TRUE(Enabled(kZoomWindow)) << s.what;
  }
  // The zoom history rule reads the active view.
  view->viewHistoryCount = 0;
  EXPECT_FALSE(Enabled(kZoomPrevious)) << "an empty history";
  // The drawing still holds its line from the last state, so Fit Window is enabled. Running it
  // changes the view and leaves an earlier one to go back to.
  Command(kFitWindow);
  Pump();
  EXPECT_TRUE(Enabled(kZoomPrevious));
}

}  // namespace
