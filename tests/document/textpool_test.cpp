/*
 * Exercises a store of short strings addressed by integer ids: an id table maps an id to an offset
 * in a byte pool, where a string lies as one length byte followed by its characters. The tests
 * add, replace and delete strings, then compare ids, offsets and the last used byte, since these
 * show where the bytes went. Refused calls return 0 or false; running out of ids, pool space or
 * memory also sets a bit in a status word owned by the test. Create must succeed before anything
 * can be stored. Forced allocation failures, live block counts and a map model cover growth,
 * ownership and mixed edits.
 */
#include "document/textpool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "document/blocktable.h"
#include "platform/memory/memory.h"

namespace {

class TextPoolTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes googletest skip the test body, so the bodies can rely on a
  // created pool.
  void SetUp() override { ASSERT_TRUE(pool.Create()); }

  // Returns the string of an id, or an empty string when the read gives 0, so a free id and a
  // stored empty string look the same here. Tests that must tell them apart check GetStringOffset,
  // which is 0 for a free id.
  std::string Read(std::int32_t id) const {
    // Holds the longest possible string, 255 characters, plus its terminator. The limit of 0
    // passed below means no limit, so a smaller buffer could be overrun.
    char buffer[256];
    std::memset(buffer, '#', sizeof(buffer));
    const int n = pool.GetStringChars(buffer, id, 0);
    return std::string(buffer, static_cast<std::size_t>(n));
  }

  // Declared before the pool because the pool is bound to it: members are built in this order and
  // destroyed in reverse, so the word outlives the pool. Writing 0 here clears the error bits the
  // pool acts on.
  std::uint16_t status = 0;
  TextPool pool{status};
};

// With the last used byte at 1, the first string starts at offset 2. No string therefore lies at
// offset 0, which leaves that value free to mark an unused id.
TEST_F(TextPoolTest, CreateGivesTheInitialSizes) {
  EXPECT_EQ(pool.GetIdCapacity(), 1024);
  EXPECT_EQ(pool.GetPoolCapacity(), 20480);
  EXPECT_EQ(pool.GetLastUsedByte(), 1);
  EXPECT_EQ(pool.GetStringOffset(1), 0);
}

// Reads while pinned are the reads without a pin, also after the id table
// and the pool grew (and moved) under the pin; every lock is back after it.
TEST_F(TextPoolTest, PinnedReadsFollowTheBlocksWhenTheyGrow) {
  ASSERT_EQ(pool.AddString("first"), 1);
  {
    // Two nested pins on one pool must still lock its two blocks once each, which is why the count
    // below is 2 and not 4. The inner pin is destroyed first, and the locks must be gone when the
    // outer one ends.
    const TablePin<TextPool> outer(pool);
    const TablePin<TextPool> inner(pool);
    EXPECT_TRUE(pool.Pinned());
    EXPECT_EQ(pool.OutstandingLocks(), 2u) << "each block once";
    EXPECT_EQ(Read(1), "first");
    // Past the first ids and bytes: both blocks are resized.
    const std::string text(200, 'x');
    // Ids up to 1100 pass the initial 1024, and 1099 strings of at least 202 bytes pass the
    // initial 20480 bytes, so both blocks have to grow while locked.
    for (int i = 2; i <= 1100; ++i) ASSERT_EQ(pool.AddString(text + std::to_string(i)), i);
    ASSERT_GT(pool.GetIdCapacity(), TextPool::kInitialIds);
    ASSERT_GT(pool.GetPoolCapacity(), TextPool::kInitialPoolBytes);
    EXPECT_EQ(Read(1), "first");
    EXPECT_EQ(Read(1100), text + "1100");
    std::string s;
    // The length is 200 characters plus the three digits of 700.
    EXPECT_EQ(pool.GetStringCString(s, 700), 203);
    EXPECT_EQ(s, text + "700");
  }
  EXPECT_FALSE(pool.Pinned());
  EXPECT_EQ(pool.OutstandingLocks(), 0u);
  EXPECT_EQ(Read(1100), std::string(200, 'x') + "1100");
  // A pool freed under a pin ends it.
  {
    const TablePin<TextPool> pin(pool);
    // The pin object is still alive after Free and Create. It must not carry over to the new
    // blocks, and its destructor at the end of this scope must not unlock blocks it never locked.
    pool.Free();
    EXPECT_FALSE(pool.Pinned());
    ASSERT_TRUE(pool.Create());
    ASSERT_EQ(pool.AddString("again"), 1);
    EXPECT_EQ(pool.OutstandingLocks(), 0u);
  }
  EXPECT_EQ(Read(1), "again");
}

// A freed id is preferred over a fresh one: after id 3 is deleted the next add takes 3, and the
// one after that continues at 6. The neighbours must keep their text although the bytes behind the
// deleted string moved.
TEST_F(TextPoolTest, DeletedIdIsReusedFirst) {
  for (int i = 1; i <= 5; ++i) ASSERT_EQ(pool.AddString("text" + std::to_string(i)), i);
  ASSERT_EQ(pool.DeleteString(3), 1);
  EXPECT_EQ(pool.AddString("again"), 3);
  EXPECT_EQ(pool.AddString("next"), 6);
  EXPECT_EQ(Read(2), "text2");
  EXPECT_EQ(Read(3), "again");
  EXPECT_EQ(Read(5), "text5");
}

TEST_F(TextPoolTest, FullIdTableGrowsByHalf) {
  // Id 0 is not usable, so a table of 1024 entries holds ids 1 to 1023. The next add needs entry
  // 1024 and makes the table grow to 1024 + 512 = 1536.
  for (int i = 1; i <= 1023; ++i) ASSERT_EQ(pool.AddString("x"), i);
  EXPECT_EQ(pool.AddString("y"), 1024);
  EXPECT_EQ(pool.GetIdCapacity(), 1536);
  EXPECT_EQ(Read(1024), "y");
  EXPECT_EQ(Read(1023), "x");
  // The new ids are free and handed out in order.
  EXPECT_EQ(pool.AddString("z"), 1025);
  // The last entry of the grown table must read as free, so the added half has to be cleared and
  // not just allocated.
  EXPECT_EQ(pool.GetStringOffset(1535), 0);
  EXPECT_EQ(status, 0);
}

// A refused store must leave no trace: the used bytes, the free id 2 and the text of id 1 are
// checked after each bad call. Bad arguments are not storage failures, so the status word stays 0.
TEST_F(TextPoolTest, RefusedStoresChangeNothing) {
  ASSERT_EQ(pool.AddString("keep"), 1);
  const std::int32_t lastUsed = pool.GetLastUsedByte();
  const std::string tooLong(256, 'L');
  struct Case {
    const char* what;
    std::string text;
    std::int32_t id;
  };
  const Case cases[] = {
      {"id 0", "a", 0},
      {"negative id", "a", -4},
      {"id at the capacity", "a", 1024},
      {"id past the capacity", "a", 5000},
      {"text over 255 characters", tooLong, 2},
      {"text over 255 characters on a taken id", tooLong, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pool.PutString(c.text, c.id), 0);
    EXPECT_EQ(pool.GetLastUsedByte(), lastUsed);
    EXPECT_EQ(pool.GetStringOffset(2), 0);
    EXPECT_EQ(Read(1), "keep");
  }
  EXPECT_EQ(pool.AddString(tooLong), 0);
  EXPECT_EQ(pool.GetStringOffset(2), 0);
  EXPECT_EQ(pool.GetLastUsedByte(), lastUsed);
  // The offset is a valid place to write, so the refusal can come only from the length of 256.
  EXPECT_EQ(pool.WritePoolString(lastUsed + 1, tooLong), 0);
  EXPECT_EQ(status, 0);
  // 255 characters is the longest text a length byte can describe.
  const std::string longest(255, 'M');
  const std::int32_t id = pool.AddString(longest);
  ASSERT_EQ(id, 2);
  EXPECT_EQ(Read(id), longest);
  EXPECT_EQ(Read(1), "keep");
}

TEST_F(TextPoolTest, DeletingClosesTheGap) {
  ASSERT_EQ(pool.AddString("first"), 1);
  ASSERT_EQ(pool.AddString("middle!"), 2);
  ASSERT_EQ(pool.AddString("third"), 3);
  const std::int32_t first = pool.GetStringOffset(1);
  const std::int32_t third = pool.GetStringOffset(3);
  const std::int32_t lastUsed = pool.GetLastUsedByte();
  ASSERT_EQ(pool.DeleteString(2), 1);
  EXPECT_EQ(pool.GetStringOffset(1), first);
  EXPECT_EQ(pool.GetStringOffset(2), 0);
  // The deleted string took 8 bytes, its length byte and the 7 characters of "middle!". Strings
  // behind it slide down by 8 and their offsets in the id table must follow, while strings before
  // it stay put.
  EXPECT_EQ(pool.GetStringOffset(3), third - 8);
  EXPECT_EQ(pool.GetLastUsedByte(), lastUsed - 8);
  EXPECT_EQ(Read(1), "first");
  EXPECT_EQ(Read(3), "third");
  // The last string and then the first: nothing is left in use.
  ASSERT_EQ(pool.DeleteString(3), 1);
  ASSERT_EQ(pool.DeleteString(1), 1);
  EXPECT_EQ(pool.GetLastUsedByte(), 1);
  EXPECT_EQ(pool.OutstandingLocks(), 0u);
}

// Deleting an empty string is refused just like deleting a free or out-of-range id. Id 1 therefore
// stays taken, and the add at the end gets 3 as the first free id.
TEST_F(TextPoolTest, DeleteRefusesEmptyFreeAndOutOfRangeIds) {
  ASSERT_EQ(pool.AddString(""), 1);
  ASSERT_EQ(pool.AddString("b"), 2);
  const std::int32_t lastUsed = pool.GetLastUsedByte();
  for (std::int32_t id : {1, 3, 0, -1, 1024, 99999}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(pool.DeleteString(id), 0);
  }
  EXPECT_NE(pool.GetStringOffset(1), 0);  // the empty string keeps its id
  EXPECT_EQ(pool.GetLastUsedByte(), lastUsed);
  EXPECT_EQ(pool.AddString("c"), 3);
}

TEST_F(TextPoolTest, GetStringCharsLimitsAndTerminates) {
  ASSERT_EQ(pool.AddString("abcdef"), 1);
  struct Case {
    int max;
    const char* expected;
  };
  // A positive limit cuts the copy, a limit above the length has no effect, and 0 or a negative
  // value means no limit. The '#' filling exposes a missing terminator, which the string
  // comparison would run into.
  for (const Case c : {Case{3, "abc"}, Case{6, "abcdef"}, Case{10, "abcdef"}, Case{0, "abcdef"}, Case{-5, "abcdef"}}) {
    SCOPED_TRACE(c.max);
    char buffer[16];
    std::memset(buffer, '#', sizeof(buffer));
    EXPECT_EQ(pool.GetStringChars(buffer, 1, c.max), static_cast<int>(std::strlen(c.expected)));
    EXPECT_STREQ(buffer, c.expected);
  }
  // For a free or out-of-range id the buffer is not touched at all, not even by a terminator.
  // Callers must go by the returned 0 and not by the buffer's contents.
  char untouched[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(pool.GetStringChars(untouched, 2, 0), 0);
  EXPECT_EQ(pool.GetStringChars(untouched, 0, 0), 0);
  EXPECT_EQ(pool.GetStringChars(untouched, 50000, 0), 0);
  EXPECT_EQ(std::string(untouched, 4), "####");
}

// The target's length decides what happens. If it is at least as long as the stored text, the text
// overwrites its front and the rest stays: "12345678" with "abc" gives "abc45678". If it is
// shorter, the text is appended: "xy" with "hello" gives "xyhello". To get the plain text, start
// with an empty target.
TEST_F(TextPoolTest, GetStringCStringAppendsOrOverwrites) {
  ASSERT_EQ(pool.AddString("abc"), 1);
  ASSERT_EQ(pool.AddString("hello"), 2);
  struct Case {
    std::string before;
    std::int32_t id;
    int length;
    std::string after;
  };
  const Case cases[] = {
      {"", 1, 3, "abc"},
      {"12345678", 1, 3, "abc45678"},
      {"xyz", 1, 3, "abc"},
      {"xy", 2, 5, "xyhello"},
      {"kept", 3, 0, "kept"},
      {"kept", 0, 0, "kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before + " <- id " + std::to_string(c.id));
    std::string s = c.before;
    EXPECT_EQ(pool.GetStringCString(s, c.id), c.length);
    EXPECT_EQ(s, c.after);
  }
}

TEST_F(TextPoolTest, PutStringLeavesTheOldBytesBehind) {
  ASSERT_EQ(pool.AddString("old text"), 1);
  ASSERT_EQ(pool.AddString("other"), 2);
  const std::int32_t lastUsed = pool.GetLastUsedByte();
  const std::int32_t oldOffset = pool.GetStringOffset(1);
  ASSERT_EQ(pool.PutString("new", 1), 1);
  // A replacement is stored behind the last used byte, even if it is shorter than the old text.
  // Here the last used byte is 1 + 9 + 6 = 16, so "new" starts at 17 and its 4 bytes end at 20.
  EXPECT_EQ(pool.GetStringOffset(1), lastUsed + 1);
  EXPECT_EQ(pool.GetLastUsedByte(), lastUsed + 4);
  EXPECT_EQ(Read(1), "new");
  EXPECT_EQ(Read(2), "other");
  // The old string is still readable by its offset, unreferenced.
  std::string s;
  EXPECT_EQ(pool.ReadPoolStringToCString(oldOffset, s), 8);
  EXPECT_EQ(s, "old text");
  // Deleting the id afterwards removes only the current string.
  ASSERT_EQ(pool.DeleteString(1), 1);
  // The delete takes out the 4 bytes of "new" and brings the last used byte back to 16. The 9
  // bytes of "old text" stay in the pool, since no id leads to them any more.
  EXPECT_EQ(pool.GetLastUsedByte(), lastUsed);
  EXPECT_EQ(Read(2), "other");
}

TEST_F(TextPoolTest, ReadsAtBadOffsetsStayInsideThePool) {
  ASSERT_EQ(pool.AddString("abc"), 1);
  const std::int32_t capacity = pool.GetPoolCapacity();
  // A string that reaches the capacity makes the pool grow first.
  ASSERT_EQ(pool.WritePoolString(capacity - 9, "123456789"), 1);
  const std::int32_t grown = pool.GetPoolCapacity();
  EXPECT_EQ(grown, capacity + capacity / 2 - 1);
  // The largest 32-bit value is included because adding a string length to it would overflow, so
  // the range check cannot rest on such a sum.
  for (std::int32_t offset : {0, -1, -100000, grown + 1, grown + 5000, 0x7FFFFFFF}) {
    SCOPED_TRACE(offset);
    char buffer[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
    EXPECT_EQ(pool.ReadPoolString(offset, buffer, 0), 0);
    EXPECT_EQ(buffer[0], '#');
    std::string s = "kept";
    EXPECT_EQ(pool.ReadPoolStringToCString(offset, s), 0);
    EXPECT_EQ(s, "kept");
  }
  // A character read as a length byte ('z' = 122) that runs past the block
  // reads as no string.
  ASSERT_EQ(pool.WritePoolString(grown - 3, "zz"), 1);
  std::string s = "kept";
  EXPECT_EQ(pool.ReadPoolStringToCString(grown - 2, s), 0);
  EXPECT_EQ(s, "kept");
  EXPECT_EQ(pool.ReadPoolStringToCString(grown - 3, s), 2);
  // The target "kept" is longer than the 2 characters read, so only its front is overwritten.
  EXPECT_EQ(s, "zzpt");
}

TEST_F(TextPoolTest, WritePoolStringGrowsWhenTheStringReachesTheCapacity) {
  const std::int32_t capacity = pool.GetPoolCapacity();
  // Ends one byte before the capacity: fits as it is.
  ASSERT_EQ(pool.WritePoolString(capacity - 6, "abcde"), 1);
  EXPECT_EQ(pool.GetPoolCapacity(), capacity);
  // Reaches the capacity: the pool grows by half first (the recorded
  // capacity stays one byte below the block's size).
  ASSERT_EQ(pool.WritePoolString(capacity - 5, "abcde"), 1);
  EXPECT_EQ(pool.GetPoolCapacity(), capacity + capacity / 2 - 1);
  std::string s;
  EXPECT_EQ(pool.ReadPoolStringToCString(capacity - 5, s), 5);
  EXPECT_EQ(s, "abcde");
  EXPECT_EQ(pool.WritePoolString(pool.GetPoolCapacity() + 1, "x"), 0);
  EXPECT_EQ(pool.WritePoolString(0, "x"), 0);
}

TEST_F(TextPoolTest, PoolGrowthKeepsEveryString) {
  std::map<std::int32_t, std::string> stored;
  const std::int32_t capacity = pool.GetPoolCapacity();
  int i = 0;
  // Ends with the add that made the pool grow, so the string stored during the move is checked
  // along with the older ones.
  while (pool.GetPoolCapacity() == capacity) {
    std::string text = "string number " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 200), 'q');
    ++i;
    const std::int32_t id = pool.AddString(text);
    ASSERT_NE(id, 0);
    stored[id] = text;
  }
  EXPECT_EQ(pool.GetPoolCapacity(), capacity + capacity / 2 - 1);
  for (const auto& [id, text] : stored) ASSERT_EQ(Read(id), text) << id;
  EXPECT_EQ(status, 0);
}

// Adds, replacements and deletions in random order against a plain map.
TEST_F(TextPoolTest, MatchesAModelThroughMixedEdits) {
  std::mt19937 rng(12345);
  std::map<std::int32_t, std::string> model;
  for (int step = 0; step < 4000; ++step) {
    const int op = static_cast<int>(rng() % 3);
    const std::string text(rng() % 40, static_cast<char>('a' + rng() % 26));
    if (op == 0 || model.empty()) {
      const std::int32_t id = pool.AddString(text);
      ASSERT_NE(id, 0);
      // The pool must never hand out an id that the model still holds as taken.
      ASSERT_EQ(model.count(id), 0u);
      model[id] = text;
    } else {
      auto it = model.begin();
      std::advance(it, static_cast<long>(rng() % model.size()));
      if (op == 1) {
        ASSERT_EQ(pool.PutString(text, it->first), 1);
        it->second = text;
      } else {
        const int deleted = pool.DeleteString(it->first);
        // An empty string cannot be deleted, so its entry has to stay in the model too. Otherwise
        // the id would count as free here while the pool still keeps it.
        ASSERT_EQ(deleted, it->second.empty() ? 0 : 1);
        if (deleted) model.erase(it);
      }
    }
  }
  for (const auto& [id, text] : model) ASSERT_EQ(Read(id), text) << id;
  EXPECT_EQ(pool.OutstandingLocks(), 0u);
}

TEST_F(TextPoolTest, RemoveAllStringsFreesEveryId) {
  for (int i = 0; i < 1100; ++i) ASSERT_NE(pool.AddString("t"), 0);
  const std::int32_t capacity = pool.GetIdCapacity();
  // The 1100 adds grew the table to 1536 entries. Removing everything clears the entries and
  // resets the used bytes but keeps the table's size, so refilling needs no new growth up to that
  // size.
  pool.RemoveAllStrings();
  EXPECT_EQ(pool.GetIdCapacity(), capacity);
  EXPECT_EQ(pool.GetLastUsedByte(), 1);
  EXPECT_EQ(pool.GetStringOffset(1), 0);
  EXPECT_EQ(pool.GetStringOffset(1099), 0);
  EXPECT_EQ(pool.AddString("again"), 1);
  EXPECT_EQ(Read(1), "again");
}

TEST_F(TextPoolTest, IdLimitSetsItsBitAndRefusesFurtherIds) {
  std::int32_t last = 0;
  int growths = 0;
  for (std::int32_t id = 1; id < TextPool::kMaxIds; ++id) {
    const std::int32_t capacity = pool.GetIdCapacity();
    // An empty string costs one pool byte, its length, so the ids run out before the pool does.
    last = pool.AddString("");
    if (last != id) break;
    growths += pool.GetIdCapacity() != capacity;
  }
  ASSERT_EQ(last, TextPool::kMaxIds - 1);
  // Grown by half each time: the table was copied a few times, not once per
  // few ids.
  EXPECT_LE(growths, 25);
  EXPECT_EQ(pool.GetIdCapacity(), TextPool::kMaxIds);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(pool.AddString("one more"), 0);
  EXPECT_EQ(status, kStoreNoStringIds);
  EXPECT_EQ(pool.GetIdCapacity(), TextPool::kMaxIds);
  // A freed id is still found while the bit is set.
  ASSERT_EQ(pool.PutString("x", 77), 1);
  ASSERT_EQ(pool.DeleteString(77), 1);
  // Starts at a value that is no valid id, so the check shows that the call really wrote its
  // result.
  std::int32_t id = -1;
  pool.FindFreeStringId(id);
  EXPECT_EQ(id, 77);
}

TEST_F(TextPoolTest, PoolLimitSetsItsBitAndKeepsTheStoredStrings) {
  const std::string text(255, 'p');
  ASSERT_EQ(pool.AddString("first"), 1);
  // Replacing one id's string over and over only ever grows the pool.
  int stores = 0;
  int growths = 0;
  // The capacity is read before each store and compared after it, so a growth is counted with the
  // store that caused it. The failing store ends the loop uncounted.
  for (std::int32_t capacity = pool.GetPoolCapacity(); pool.PutString(text, 2) == 1; capacity = pool.GetPoolCapacity()) {
    ++stores;
    growths += pool.GetPoolCapacity() != capacity;
  }
  // A store uses 256 bytes, so 60000 of them fill more than 15 million bytes. Growing by half
  // reaches such sizes in few steps, which the bound on growths checks.
  EXPECT_GT(stores, 60000);
  EXPECT_LE(growths, 25);
  // The last growth stops at the limit itself.
  EXPECT_EQ(pool.GetPoolCapacity(), TextPool::kMaxPoolBytes - 1);
  EXPECT_EQ(status, kStorePoolFull);
  EXPECT_LE(pool.GetPoolCapacity(), TextPool::kMaxPoolBytes);
  const std::int32_t lastUsed = pool.GetLastUsedByte();
  EXPECT_EQ(Read(1), "first");
  EXPECT_EQ(Read(2), text);
  // Stores that fit without growing still succeed; growing ones are refused.
  const std::int32_t room = pool.GetPoolCapacity() - lastUsed - 1;
  if (room > 1) {
    EXPECT_EQ(pool.PutString(std::string(static_cast<std::size_t>(room - 1), 's'), 3), 1);
  }
  // The failed store that ended the loop had 255 characters too, and the pool has no more room now
  // than it had then.
  EXPECT_EQ(pool.PutString(text, 4), 0);
  EXPECT_EQ(status, kStorePoolFull);
}

TEST_F(TextPoolTest, PoolGrowthRetriesOnceAfterCompacting) {
  const std::string text(200, 'g');
  while (pool.GetLastUsedByte() + 201 < pool.GetPoolCapacity()) ASSERT_NE(pool.AddString(text), 0);
  const std::int32_t capacity = pool.GetPoolCapacity();
  std::int32_t id = 0;
  {
    // The first allocation fails, the memory is compacted once and the second try succeeds. Such a
    // recovered failure must not leave a bit in the status word.
    platform::ScopedAllocFailure failOnce(0, 1);
    id = pool.AddString(text);
    EXPECT_EQ(failOnce.compactions(), 1);
  }
  ASSERT_NE(id, 0);
  EXPECT_EQ(status, 0);
  EXPECT_GT(pool.GetPoolCapacity(), capacity);
  EXPECT_EQ(Read(id), text);
}

TEST_F(TextPoolTest, OutOfMemorySetsItsBitAndDamagesNothing) {
  struct Case {
    const char* what;
    bool fillIds;  // true: the id table must grow; false: the pool must grow
  };
  for (const Case c : {Case{"id table", true}, Case{"pool", false}}) {
    SCOPED_TRACE(c.what);
    // The bit left by the previous case would make the pool refuse growth, so it is cleared before
    // the pool is created anew.
    status = 0;
    ASSERT_TRUE(pool.Create());
    std::map<std::int32_t, std::string> stored;
    if (c.fillIds) {
      // The 1023 short numbers fill the id table but take only about 4000 bytes, so the add below
      // has room in the pool and fails on the table alone. In the other case some 80 long strings
      // fill the pool while the table stays nearly empty.
      for (int i = 1; i < 1024; ++i) stored[pool.AddString(std::to_string(i))] = std::to_string(i);
    } else {
      const std::string text(250, 'f');
      while (pool.GetLastUsedByte() + 251 < pool.GetPoolCapacity()) stored[pool.AddString(text)] = text;
    }
    const std::int32_t ids = pool.GetIdCapacity();
    const std::int32_t bytes = pool.GetPoolCapacity();
    const std::int32_t lastUsed = pool.GetLastUsedByte();
    {
      // Both the first try and the one after compacting fail. Capacities, used bytes and strings
      // must be as before, so the old block may be given up only once the new one exists.
      platform::ScopedAllocFailure failTwice(0, 2);
      EXPECT_EQ(pool.AddString(std::string(250, 'n')), 0);
      EXPECT_EQ(failTwice.failures(), 2);
      EXPECT_EQ(failTwice.compactions(), 1);
    }
    EXPECT_EQ(status, kStoreOutOfMemory);
    EXPECT_EQ(pool.GetIdCapacity(), ids);
    EXPECT_EQ(pool.GetPoolCapacity(), bytes);
    EXPECT_EQ(pool.GetLastUsedByte(), lastUsed);
    for (const auto& [id, text] : stored) ASSERT_EQ(Read(id), text) << id;
    // With the bit set, growth stays refused after memory is back.
    EXPECT_EQ(pool.AddString(std::string(250, 'n')), 0);
    EXPECT_EQ(pool.OutstandingLocks(), 0u);
  }
}

TEST(TextPoolLifetime, FreesEverythingItAllocated) {
  // Taken before the pool exists and compared as a difference, so blocks that other code holds do
  // not disturb the result.
  const std::size_t before = platform::MemLiveBlocks();
  const std::size_t bytesBefore = platform::MemLiveBytes();
  {
    std::uint16_t status = 0;
    TextPool pool(status);
    ASSERT_TRUE(pool.Create());
    // Enough ids and bytes to make both blocks grow, so a block left behind by a move would show
    // up in the counts below.
    for (int i = 0; i < 3000; ++i) ASSERT_NE(pool.AddString(std::string(100, 'k')), 0);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(pool.PutString(std::string(200, 'r'), 1), 1);
    ASSERT_TRUE(pool.Create());  // a second create replaces the first blocks
    EXPECT_EQ(platform::MemLiveBlocks(), before + 2);
    pool.Free();
    // A second Free on an already freed pool must do nothing, and Create must work again after it.
    pool.Free();
    EXPECT_EQ(platform::MemLiveBlocks(), before);
    ASSERT_TRUE(pool.Create());
    ASSERT_NE(pool.AddString("left for the destructor"), 0);
  }
  EXPECT_EQ(platform::MemLiveBlocks(), before);
  EXPECT_EQ(platform::MemLiveBytes(), bytesBefore);
}

TEST(TextPoolLifetime, FailedCreateLeavesNoBlockAndRefusesEverything) {
  const std::size_t before = platform::MemLiveBlocks();
  std::uint16_t status = 0;
  TextPool pool(status);
  {
    // Lets the first block be allocated and fails the second, so Create has to give the first one
    // back. One failure is enough here, whereas growth tries again after compacting.
    platform::ScopedAllocFailure failSecond(1, 1);
    EXPECT_FALSE(pool.Create());
  }
  EXPECT_FALSE(pool.Exists());
  EXPECT_EQ(platform::MemLiveBlocks(), before);
  EXPECT_EQ(pool.AddString("x"), 0);
  EXPECT_EQ(pool.PutString("x", 1), 0);
  EXPECT_EQ(pool.DeleteString(1), 0);
  char buffer[4] = {'#', 0, 0, 0};
  EXPECT_EQ(pool.GetStringChars(buffer, 1, 0), 0);
  EXPECT_EQ(pool.ReadPoolString(1, buffer, 0), 0);
  EXPECT_EQ(buffer[0], '#');
}

}  // namespace

namespace {

// Fills a pool by a seeded mix of adds and replacements (the replaced
// strings leave unreferenced bytes between the live ones); the ids given.
std::vector<std::int32_t> FillMixed(TextPool& pool, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::int32_t> ids;
  for (int step = 0; step < 600; ++step) {
    const std::string text(rng() % 30, static_cast<char>('a' + rng() % 26));
    if (ids.empty() || rng() % 4 != 0) {
      // About three in four steps add a string. The others replace one, and lengths from 0 to 29
      // bring in some empty strings.
      ids.push_back(pool.AddString(text));
    } else {
      pool.PutString(text, ids[rng() % ids.size()]);
    }
  }
  return ids;
}

}  // namespace

// One batch delete leaves the pool as deleting the same ids one by one
// does: the offsets of every id, the used bytes, the strings and the next
// free id. The lists repeat ids and hold free, empty and out-of-range ones.
TEST(TextPoolBatchDelete, MatchesDeletingOneAtATime) {
  constexpr unsigned kSeeds[] = {1, 7, 42, 1234};
  constexpr std::int32_t kOutOfRange = 5000;
  for (unsigned seed : kSeeds) {
    std::uint16_t statusOne = 0, statusBatch = 0;
    TextPool one(statusOne), batch(statusBatch);
    ASSERT_TRUE(one.Create());
    ASSERT_TRUE(batch.Create());
    const std::vector<std::int32_t> ids = FillMixed(one, seed);
    ASSERT_EQ(FillMixed(batch, seed), ids);
    // A different seed keeps the choice of ids independent of the numbers that filled the pools.
    std::mt19937 rng(seed + 1);
    std::vector<std::int32_t> doomed;
    for (std::int32_t id : ids)
      if (rng() % 3 == 0) doomed.push_back(id);
    std::shuffle(doomed.begin(), doomed.end(), rng);
    // Repeats an id already in the list. One by one, its second delete finds the id free and
    // returns 0, so the batch must not count it twice or close its gap twice.
    doomed.push_back(doomed.front());
    doomed.push_back(0);
    doomed.push_back(kOutOfRange);
    // The last entry of the table, 1023, is in range but was never handed out, so it stands for
    // the free ids.
    doomed.push_back(one.GetIdCapacity() - 1);

    std::int32_t removedOne = 0;
    for (std::int32_t id : doomed) removedOne += one.DeleteString(id);
    EXPECT_EQ(batch.DeleteStrings(doomed), removedOne) << seed;
    ASSERT_EQ(batch.GetLastUsedByte(), one.GetLastUsedByte()) << seed;
    // Runs over the whole table and not just the filled ids, so an offset changed by mistake in a
    // free entry is found as well.
    for (std::int32_t id = 0; id < one.GetIdCapacity(); ++id) {
      ASSERT_EQ(batch.GetStringOffset(id), one.GetStringOffset(id)) << seed << " id " << id;
      std::string a, b;
      one.GetStringCString(a, id);
      batch.GetStringCString(b, id);
      ASSERT_EQ(b, a) << seed << " id " << id;
    }
    // The batch must also leave the search for free ids in the same state, so that both pools hand
    // out the same id next.
    EXPECT_EQ(batch.AddString("next"), one.AddString("next")) << seed;
    EXPECT_EQ(batch.OutstandingLocks(), 0u);
  }
}
