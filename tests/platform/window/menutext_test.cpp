// MenuText: texts inside the item up to its inline room and on the heap past;
// copies, moves and assignments across that line, a text assigned from a
// part of itself, and items moved about in a growing list keep their own
// bytes.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/window/window.h"

namespace {

using platform::MenuItem;
using platform::MenuText;

// Lengths on either side of the inline room.
const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = {
      "", "&Line\tL", std::string(MenuText::kInlineBytes, 'a'), std::string(MenuText::kInlineBytes + 1, 'b'),
      std::string(300, 'c') + "\tCtrl+X"};
  return texts;
}

TEST(MenuText, CopiesMovesAndAssignmentsAcrossTheInlineRoomKeepTheirBytes) {
  for (const std::string& from : Texts()) {
    for (const std::string& to : Texts()) {
      const MenuText source(from);
      MenuText copied(to);
      copied = source;
      EXPECT_EQ(copied, from);
      EXPECT_EQ(source, from);

      MenuText moving(from);
      MenuText moved(to);
      moved = std::move(moving);
      EXPECT_EQ(moved, from);
      EXPECT_TRUE(moving.empty());  // NOLINT(bugprone-use-after-move): a moved text is left empty

      MenuText constructed(std::move(moved));
      EXPECT_EQ(constructed, from);
      EXPECT_EQ(std::string(constructed.c_str()), from) << "ends in NUL";

      MenuText assigned(to);
      assigned = std::string_view(from);
      EXPECT_EQ(assigned.size(), from.size());
      EXPECT_EQ(assigned, from);
    }
  }
}

TEST(MenuText, ATextAssignedFromAPartOfItselfKeepsThatPart) {
  for (const std::string& text : Texts()) {
    if (text.size() < 2) continue;
    MenuText t(text);
    t = t.View().substr(1);
    EXPECT_EQ(t, text.substr(1));
    t = t.View().substr(0, t.size() / 2);
    EXPECT_EQ(t, text.substr(1, (text.size() - 1) / 2));
  }
}

TEST(MenuText, ItemsMovedInAGrowingListKeepTheirTexts) {
  std::vector<MenuItem> items;
  std::vector<std::string> expected;
  for (int i = 0; i < 200; ++i) {
    const std::string& base = Texts()[static_cast<std::size_t>(i) % Texts().size()];
    MenuItem item;
    item.text = base + std::to_string(i);
    item.items.resize(static_cast<std::size_t>(i % 3));
    for (MenuItem& sub : item.items) sub.text = item.text;
    // Into the middle: the items after it move.
    const std::size_t at = items.size() / 2;
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), item);
    expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), base + std::to_string(i));
  }
  const std::vector<MenuItem> copy = items;
  items.front().text += "+";
  for (std::size_t i = 0; i < copy.size(); ++i) {
    EXPECT_EQ(copy[i].text, expected[i]);
    for (const MenuItem& sub : copy[i].items) EXPECT_EQ(sub.text, expected[i]);
  }
  EXPECT_EQ(items.front().text, expected.front() + "+");
}

TEST(MenuText, ReadsAndJoinsAsAString) {
  const MenuText t("&Open...\tCtrl+O");
  const std::size_t tab = t.find('\t');
  EXPECT_EQ(tab, 8u);
  EXPECT_EQ(t.substr(0, tab) + "\t" + "F3", "&Open...\tF3");
  EXPECT_EQ("<" + t + ">", "<&Open...\tCtrl+O>");
  EXPECT_EQ(t.find("Ctrl"), 9u);
  EXPECT_EQ(t.find('x'), MenuText::npos);
  const std::string asString = t;
  EXPECT_EQ(asString, t);
  EXPECT_LT(MenuText("A"), MenuText("B"));
  EXPECT_NE(t, MenuText("&Open..."));
}

}  // namespace
