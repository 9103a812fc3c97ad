// The point-constraint commands: the constraint word each one leaves, the
// items' enabled and checked states, the J popup's items and the Point
// Control submenu of the menu bar.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "document/halvdoc_commandmap.h"
#include "frame/doccommands.h"
#include "frame/pointconstraintcmds.h"
#include "platform/window/window.h"
#include "support/appfixture.h"
#include "view/pointlocks.h"

namespace {

// Fixed distance is a bit that can stand beside an angle in the same word, unlike the angles,
// which replace each other.
constexpr std::uint32_t kFixed = kConstraintFixedDistanceBit;

// The order of commands matters. Choosing an angle overwrites the whole word, fixed distance
// included, while 10623 flips only its own bit and keeps the angle. So 30 degrees and then fixed
// distance leaves both, but fixed distance and then 45 degrees leaves only the 45.
TEST(PointConstraintCommands, TheWordEachCommandLeaves) {
  struct Case {
    std::uint32_t before;
    std::uint16_t id;
    bool running;
    std::uint32_t after;
  };
  const Case cases[] = {
      {0, 10609, true, kConstraintVertical},
      {0, 10610, true, kConstraintHorizontal},
      {0, 10611, true, kConstraint30},
      {0, 10612, true, kConstraint45},
      {0, 10613, true, kConstraint60},
      {0, 10614, true, kConstraint120},
      {0, 10615, true, kConstraint135},
      {0, 10616, true, kConstraint150},
      {0, 10617, true, kConstraintPreviousAngle},
      {0, 10626, true, kConstraintPreviousPlusOffset},
      {0, 10627, true, kConstraintPreviousMinusOffset},
      {kFixed, 10612, true, kConstraint45},               // an angle ends the fixed distance
      {kConstraint60, 10612, true, kConstraint45},        // and any other angle
      {kConstraint30, 10623, true, kFixed | kConstraint30},
      {kFixed | kConstraint30, 10623, true, kConstraint30},
      {kConstraint30, 10612, false, kConstraint30},       // no command: nothing
      {kConstraint30, 10623, false, kConstraint30},
  };
  for (const Case& c : cases) {
    std::uint32_t word = c.before;
    // The return value tells whether the id belongs to this function, not whether anything
    // changed: it is true even when no command is running and the word stays as it was.
    EXPECT_TRUE(ApplyConstraintCommand(c.id, c.running, word)) << c.id;
    EXPECT_EQ(word, c.after) << c.id << " from " << c.before << " running " << c.running;
  }
  // Custom Angle and New Distance are commands of their own.
  for (const std::uint16_t id : {10618, 10619, 10624, 10625}) {
    // Starting from a set angle makes an unwanted reset to 0 visible as well.
    std::uint32_t word = kConstraint30;
    EXPECT_FALSE(ApplyConstraintCommand(id, true, word)) << id;
    EXPECT_EQ(word, kConstraint30) << id;
  }
}

// A plain angle needs one entered point, while the angles relative to the previous one need two,
// as it takes two points to have a direction. Outside a 2-D drawing the items are disabled
// whatever was entered.
TEST(PointConstraintCommands, ItemsNeedA2DDrawingAndTheirPoints) {
  struct Case {
    std::uint16_t id;
    bool twoD;
    int entered;
    std::uint32_t word;
    bool enabled;
    bool checked;
  };
  const Case cases[] = {
      {10612, true, 1, kConstraint45, true, true},
      {10612, true, 1, kConstraint30, true, false},
      {10612, true, 0, kConstraint45, false, false},
      {10612, false, 1, kConstraint45, false, false},
      {10618, true, 1, kConstraintCustomAngle, true, true},
      {10617, true, 1, kConstraintPreviousAngle, false, false},  // needs two points
      {10617, true, 2, kConstraintPreviousAngle, true, true},
      {10626, true, 2, kConstraintPreviousPlusOffset, true, true},
      {10627, true, 1, 0, false, false},
      {10623, true, 1, kFixed | kConstraint30, true, true},
      {10623, true, 1, kConstraint30, true, false},
      // Disabled, Fixed Distance keeps the check it had.
      {10623, false, 1, 0, false, true},
  };
  for (const Case& c : cases) {
    // Each row gets a new app and document, so points entered for one row do not count in the
    // next.
    testsupport::ScopedApp scoped;
    CHALVDoc doc;
    doc.m_n2DDrawing = c.twoD ? 1 : 0;
    doc.SetCurrentCommand(10025, 0, 0);
    for (int i = 0; i < c.entered; ++i) doc.AddCommandPoint(PointRecord{i * 1.0, 0.0, 0.0, 1.0, 0});
    DocUpdateFacts facts;
    facts.pointConstraintWord = c.word;
    DocCommandUpdate item;
    item.id = c.id;
    // Starting as checked shows which updates really clear the mark. It is also what the last row
    // relies on: its word is 0, yet the disabled item stays checked because the update leaves the
    // mark alone.
    item.checked = true;
    ASSERT_TRUE(UpdateDocCommand(doc, facts, item)) << c.id;
    EXPECT_EQ(item.enabled, c.enabled) << c.id << " 2-D " << c.twoD << " points " << c.entered;
    EXPECT_EQ(item.checked, c.checked) << c.id << " 2-D " << c.twoD << " points " << c.entered;
  }
}

TEST(PointConstraintCommands, PopupItemsAndTheirSeparators) {
  // The predicate answers whether an item is blocked, so a constant false lets all of them
  // through.
  const auto none = [](std::uint16_t) { return false; };
  // The first number is the angle offset, shown with one decimal, and the second is the fixed
  // distance, shown with four.
  std::vector<platform::MenuItem> items = ConstraintPopupItems(none, 5.0, 10.0);
  // The ids 10609 to 10627 are 19 numbers, and 10625 is the popup itself, which leaves 18. The
  // separators at 11 and 17 split them into groups of 11, 5 and 2.
  ASSERT_EQ(items.size(), 20u) << "18 commands and two separators";
  EXPECT_EQ(items[0].id, 10609);
  EXPECT_EQ(items[0].text, "&Vertical");
  EXPECT_EQ(items[9].text, "5.0 Degrees &More");
  EXPECT_EQ(items[10].text, "5.0 Degrees &Less");
  EXPECT_TRUE(items[11].separator);
  EXPECT_EQ(items[12].id, 10618);
  EXPECT_TRUE(items[17].separator);
  EXPECT_EQ(items[18].text, "&Fixed Distance (10.0000)");
  EXPECT_EQ(items[19].id, 10624);

  // A blocked item goes, and its separator with it.
  items = ConstraintPopupItems([](std::uint16_t id) { return id == 10618 || id == 10623 || id == 10611; }, 2.5,
                               1.25);
  // Of the 20 entries three are blocked. Two of those, 10618 and 10623, come right after a
  // separator and take it along, so 20 - 3 - 2 = 15 remain. Blocking 10611 removes no separator.
  ASSERT_EQ(items.size(), 15u);
  for (const platform::MenuItem& item : items) {
    EXPECT_FALSE(item.separator);
    EXPECT_NE(item.id, 10611);
  }
  EXPECT_EQ(FixedDistanceItemText(1.25), "&Fixed Distance (1.2500)");
}

TEST(PointConstraintCommands, RoutedToTheFramesWord) {
  testsupport::ScopedApp scoped;
  CHALVDoc doc;
  doc.m_n2DDrawing = 1;
  scoped.frame.SetActiveChildDocument(&doc);
  // The handler is built on the frame and has to stay alive while the commands below are routed.
  DrawingCommandMapHandler map(scoped.frame);
  doc.SetCurrentCommand(10025, 0, 0);
  // The angle goes first on purpose: in the other order it would clear the fixed-distance bit, and
  // the word would not hold both.
  EXPECT_TRUE(scoped.frame.RouteCommand(10611, 0));
  EXPECT_TRUE(scoped.frame.RouteCommand(10623, 0));
  EXPECT_EQ(scoped.frame.m_pointConstraints.modes, kFixed | kConstraint30);
  EXPECT_TRUE(scoped.frame.RouteCommand(10625, 0)) << "no active view: the popup does not open";
  // The document is destroyed before the app, so the frame must not keep pointing at it.
  scoped.frame.SetActiveChildDocument(nullptr);
}

TEST(PointConstraintCommands, PointControlSubmenu) {
  const platform::MenuResource* menu = platform::FindMenuResource("IDR_MAINFRAME");
  ASSERT_NE(menu, nullptr);
  std::vector<std::uint16_t> ids;
  // The function calls itself for nested popups, so it needs a named std::function type that it
  // can capture by reference; a lambda declared with auto could not refer to itself here. Ids are
  // gathered from every level, while popup entries and separators add none of their own.
  const std::function<void(const std::vector<platform::MenuItem>&)> collect =
      [&](const std::vector<platform::MenuItem>& items) {
        for (const platform::MenuItem& item : items) {
          if (item.popup) collect(item.items);
          else if (!item.separator) ids.push_back(item.id);
        }
      };
  collect(menu->items);
  for (std::uint16_t id = 10609; id <= 10627; ++id) {
    if (id == 10625) continue;  // the popup itself
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
  }
}

}  // namespace
