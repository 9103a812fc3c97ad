/*
 * Checks lookup of numbered texts, the fallback for unknown numbers and the filling of
 * placeholders.
 */
#include "platform/system/stringtable.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(StringTable, DataIsSound) { EXPECT_EQ(StringTableProblems(), ""); }

TEST(StringTable, LooksUpByNumberWithEscapesAndFallback) {
  std::string s;
  ASSERT_TRUE(LoadResString(64012, s));
  EXPECT_EQ(s, "Error opening file %s.\nCheck the path and try it again.");
  EXPECT_EQ(ResString(57344), "Halvorine");
  // A failed lookup also clears s, which still held the text loaded above.
  EXPECT_FALSE(LoadResString(1, s));
  EXPECT_EQ(s, "");
  EXPECT_EQ(ResString(1, "fallback"), "fallback");
  EXPECT_FALSE(HasResString(1));
}

TEST(StringTable, FillsTheFirstPlaceholderWithTheValueAsData) {
  // A value holding "%s" is not filled in again.
  EXPECT_EQ(ResStringWith(64012, "", "/tmp/a%s.hv"), "Error opening file /tmp/a%s.hv.\nCheck the path and try it again.");
  // Number 1 has no text, so the fallback is filled, and only its first "%s".
  EXPECT_EQ(ResStringWith(1, "%s and %s", "x"), "x and %s");
  EXPECT_EQ(ResStringWith(1, "no place", "x"), "no place");
}
