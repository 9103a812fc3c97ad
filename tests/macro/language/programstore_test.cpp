// The program's stores: lines past 4096, the text pool's ids and limit,
// and the symbol table's limits, each refused before anything is written.

#include <gtest/gtest.h>

#include <string>

#include "macro/programstore.h"

namespace {

using macro::ProgramSymbolTable;
using macro::ProgramTextPool;
using macro::VariableKind;

// Lines count from 0, so the 4097th stored line is Line(4096) and 9999 is the last of 10000. A
// refused Store leaves the count alone.
TEST(ProgramLineStore, GrowsPastFourThousandLinesUpToItsLimit) {
  macro::ProgramLineStore lines(10000);
  for (int i = 0; i < 10000; ++i) ASSERT_TRUE(lines.Store("PRINT " + std::to_string(i)));
  EXPECT_FALSE(lines.Store("ONE TOO MANY"));
  EXPECT_EQ(lines.Count(), 10000u);
  EXPECT_EQ(lines.Line(4096), "PRINT 4096");
  EXPECT_EQ(lines.Line(9999), "PRINT 9999");
}

// The pool holds 20 bytes and the two texts of 10 fill it; id 0 is the answer for a refusal.
TEST(ProgramTextPool, ReusesFreedIdsAndRefusesPastItsLimit) {
  ProgramTextPool pool(20);
  const std::uint32_t a = pool.Add("0123456789");
  const std::uint32_t b = pool.Add("ABCDEFGHIJ");
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_EQ(pool.Add("X"), 0u);  // the 21st byte
  EXPECT_EQ(pool.Get(a), "0123456789");
  pool.Delete(a);
  EXPECT_EQ(pool.IdsInUse(), 1u);
  const std::uint32_t c = pool.Add("SHORT");
  EXPECT_EQ(c, a);  // the freed id comes back
  EXPECT_EQ(pool.Get(b), "ABCDEFGHIJ");
  // A replacement that does not fit leaves the old text.
  EXPECT_FALSE(pool.Store(c, std::string(16, 'Z')));
  EXPECT_EQ(pool.Get(c), "SHORT");
  // The bytes of the text being replaced count as free: 10 for b and 10 for the new text make
  // exactly 20, where the 16 Zs would have made 26.
  EXPECT_TRUE(pool.Store(c, "0123456789"));
  EXPECT_EQ(pool.BytesHeld(), 20u);
}

// The table is built on the pool, so the pool is declared first. Add clears the error, so a code
// found afterwards comes from the latest call.
class SymbolTableTest : public ::testing::Test {
 protected:
  int Add(const std::string& name, VariableKind kind = VariableKind::kNumeric) {
    error = 0;
    return symbols.FindOrAdd(name, kind, &error);
  }
  ProgramTextPool pool;
  ProgramSymbolTable symbols{pool};
  int error = 0;
};

// Ids start at 1, as 0 means failure, so V7, the eighth name, has id 8 and is still found when the
// table is full.
TEST_F(SymbolTableTest, ThreeHundredNamesThenSymbolSpaceRunsOut) {
  for (int i = 0; i < 300; ++i) ASSERT_NE(Add("V" + std::to_string(i)), 0) << i;
  EXPECT_EQ(Add("V300"), 0);
  EXPECT_EQ(error, macro::kErrSymbolSpace);
  EXPECT_EQ(symbols.Count(), 300);
  // Existing names are still found.
  EXPECT_EQ(Add("V7"), 8);
}

// Three names are far from the name limit of 300; it is the string slots, 299 + 1, that run out
// here.
TEST_F(SymbolTableTest, StringSlotsRunOutAtThreeHundred) {
  const int s = Add("S$", VariableKind::kString);
  // A string array of n holds n slots: S$ takes 1 to 299, T$ the last one.
  EXPECT_EQ(symbols.Dimension(s, 299, VariableKind::kString), 0);
  EXPECT_NE(Add("T$", VariableKind::kString), 0);
  EXPECT_EQ(Add("U$", VariableKind::kString), 0);
  EXPECT_EQ(error, macro::kErrTooManyStrings);
}

TEST_F(SymbolTableTest, AStringElementPastItsDimensionIsRefused) {
  const int a = Add("A$", VariableKind::kString);
  ASSERT_EQ(symbols.Dimension(a, 2, VariableKind::kString), 0);
  // B$ is added after A$ has its two elements, so that its slot lies right behind them and an
  // overrun would show in KEEP.
  const int b = Add("B$", VariableKind::kString);
  ASSERT_EQ(symbols.SetString(b, 0, "KEEP"), 0);
  EXPECT_EQ(symbols.SetString(a, 2, "LAST"), 0);
  // Element 3 would be B$'s slot.
  EXPECT_EQ(symbols.SetString(a, 3, "OVER"), macro::kErrSubscript);
  EXPECT_EQ(symbols.StringView(b, 0, nullptr), "KEEP");
  EXPECT_EQ(symbols.SetString(a, -1, "X"), macro::kErrSubscript);
}

// The size is the highest index: 32000 is still an element and 32001 is not. A refused Dimension
// leaves B usable as a single number, and writing it does not touch A.
TEST_F(SymbolTableTest, NumericArraysStopAtTheLastSlot) {
  const int a = Add("A");
  EXPECT_EQ(symbols.Dimension(a, 40000, VariableKind::kNumeric), macro::kErrRunMemory);
  EXPECT_EQ(symbols.Dimension(a, 32000, VariableKind::kNumeric), 0);
  EXPECT_EQ(symbols.SetNumber(a, 32000, 5.0), 0);
  EXPECT_EQ(symbols.GetNumber(a, 32000, nullptr), 5.0);
  EXPECT_EQ(symbols.SetNumber(a, 32001, 5.0), macro::kErrSubscript);
  const int b = Add("B");
  ASSERT_NE(b, 0);
  EXPECT_EQ(symbols.Dimension(b, 1000, VariableKind::kNumeric), macro::kErrRunMemory);
  EXPECT_EQ(symbols.SetNumber(b, 0, 2.0), 0);
  EXPECT_EQ(symbols.GetNumber(a, 32000, nullptr), 5.0);
}

// A table and pool of its own give this test a limit of 8 bytes: SHORT takes 5, the longer text
// 13.
TEST_F(SymbolTableTest, ATextThatCannotBeStoredIsAnErrorAndKeepsTheOldText) {
  ProgramTextPool small(8);
  ProgramSymbolTable table(small);
  int e = 0;
  const int s = table.FindOrAdd("S$", VariableKind::kString, &e);
  ASSERT_EQ(table.SetString(s, 0, "SHORT"), 0);
  EXPECT_EQ(table.SetString(s, 0, "MUCH TOO LONG"), macro::kErrRunMemory);
  EXPECT_EQ(table.StringView(s, 0, nullptr), "SHORT");
}

// Reset also gives the texts back to the pool, although the pool is a separate object of the
// fixture.
TEST_F(SymbolTableTest, ResetEmptiesNamesAndTexts) {
  const int s = Add("S$", VariableKind::kString);
  symbols.SetString(s, 0, "TEXT");
  symbols.Reset();
  EXPECT_EQ(symbols.Count(), 0);
  EXPECT_EQ(symbols.Find("S$"), 0);
  EXPECT_EQ(pool.IdsInUse(), 0u);
}

}  // namespace
