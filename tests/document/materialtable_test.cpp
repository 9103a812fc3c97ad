/*
 * Drives the material table through its public calls: records with patterned property bytes are
 * added, changed, renamed, deleted and merged, and then names, bytes, count, capacity and status
 * are read back. Deleting shifts the later indices, so lists of entity indices go through the
 * table's callbacks to show where each reference ends up. Two tests run random but repeatable
 * operations and compare the table with a slower answer worked out in the test. The table shares a
 * status word with its owner and refuses to append while an error is set there, though changes in
 * place still work. Further tests load the built-in list from text into such a table.
 */
#include "document/materialtable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "document/blocktable.h"
#include "platform/memory/memory.h"

namespace {

// Property byte i becomes seed + i, wrapping at 256, so two records made with the same seed have
// equal properties whatever their names. The loop writes on from ambient through the following
// fields, which relies on the properties lying next to each other in the record. The record starts
// zeroed and the copy stops one byte short, so the name stays terminated.
MaterialRecord Make(const char* name, std::uint8_t seed) {
  MaterialRecord r{};
  std::uint8_t* bytes = &r.ambient;
  for (std::size_t i = 0; i < MaterialTable::kPropertyBytes; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i);
  std::strncpy(r.name, name, sizeof(r.name) - 1);
  return r;
}

// The entities of a drawing as far as materials go: one index each, rebound
// the way the document rebinds its entity records.
struct FakeEntities {
  // Entry k is the material index used by entity k.
  std::vector<std::uint16_t> materials;
  int calls = 0;
  // The callback captures this object by pointer, so the object must outlive every use of it. The
  // call count lets a test tell that a refused deletion did not touch the entities.
  MaterialTable::RebindFn Rebind() {
    return [this](std::uint16_t deleted, std::uint16_t general) {
      ++calls;
      for (std::uint16_t& m : materials) m = MaterialTable::ReboundIndex(m, deleted, general);
    };
  }
  // One call covers all the deletions of a pass, where Rebind is called once for each deleted
  // material.
  MaterialTable::RemapFn Remap() {
    return [this](const MaterialTable::Remap& remap) {
      ++calls;
      for (std::uint16_t& m : materials) m = remap.Apply(m);
    };
  }
};

class MaterialTableTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(table.Create()); }

  // Materials M0 .. M<n-1>, "General" at generalAt (-1: none).
  void Fill(int n, int generalAt = -1) {
    // The seeds 0, 11, 22 and so on stay distinct for up to 256 materials, because 11 is odd.
    // Tests rely on them: a record made with seed 22 has the properties of M2.
    for (int i = 0; i < n; ++i) {
      const std::string name = i == generalAt ? "General" : "M" + std::to_string(i);
      ASSERT_EQ(table.AddMaterial(Make(name.c_str(), static_cast<std::uint8_t>(i * 11))), 1);
    }
  }

  // Declared before the table, which keeps referring to it: members are destroyed in reverse
  // order, so the word outlives its user.
  std::uint16_t status = 0;
  MaterialTable table{status};
};

TEST_F(MaterialTableTest, DuplicatesAreRenamedByTheirNewIndex) {
  Fill(4, 1);
  struct Case {
    const char* what;
    MaterialRecord record;
    const char* storedName;
  };
  // The table starts with indices 0 to 3, so the cases land on 4 to 8. Seed 22 repeats M2, which
  // makes the unnamed record a duplicate, while Copper has the properties of material 1 and still
  // keeps its name, since a named record is compared by name only. The last case collides with the
  // Mat_4 that the first one was given.
  const Case cases[] = {
      {"same name, other case", Make("general", 200), "Mat_4"},
      {"unnamed, equal properties", Make("", 22), "Mat_5"},
      {"unnamed, new properties", Make("", 150), ""},
      {"new name", Make("Copper", 11), "Copper"},
      {"name of a renamed duplicate", Make("MAT_4", 99), "Mat_8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint16_t index = table.GetCount();
    ASSERT_EQ(table.AddMaterial(c.record), 1);
    EXPECT_EQ(table.GetMaterialName(index), c.storedName);
    // Renaming changes the name alone; the properties are stored as passed in.
    EXPECT_EQ(table.GetMaterialAmbient(index), c.record.ambient);
  }
  // The newcomer is renamed, not the material that held the name first.
  EXPECT_EQ(table.GetMaterialName(1), "General");
}

TEST_F(MaterialTableTest, IsNewMaterialAndFindMaterialIgnoreCase) {
  Fill(3, 2);
  EXPECT_EQ(table.IsNewMaterial(Make("GENERAL", 1)), 0);
  EXPECT_EQ(table.IsNewMaterial(Make("m1", 1)), 0);
  EXPECT_EQ(table.IsNewMaterial(Make("Other", 0)), 1);  // named: properties do not count
  // Seed 11 gives the properties of M1, and without a name those decide; seed 12 on the next line
  // matches no material.
  EXPECT_EQ(table.IsNewMaterial(Make("", 11)), 0);
  EXPECT_EQ(table.IsNewMaterial(Make("", 12)), 1);
  EXPECT_EQ(table.FindMaterial("gEnErAl"), 2);
  EXPECT_EQ(table.FindMaterial("M0"), 0);
  EXPECT_EQ(table.FindMaterial("nothing"), MaterialTable::kNone);
  // Nothing is found because each material here has a name. A stored unnamed record does match the
  // empty name, as the walk in AgreesWithAWalkOverTheTable expects.
  EXPECT_EQ(table.FindMaterial(""), MaterialTable::kNone);
  EXPECT_EQ(table.FindGeneralMaterial(), 2);
}

TEST_F(MaterialTableTest, RenamingKeepsNamesUnique) {
  Fill(8);
  struct Case {
    const char* newName;
    const char* result;
  };
  // Index 5 supplies the number in Mat_5. A name held by another material is replaced whatever its
  // case, but the material's own name is no clash, so "M5" stays. An empty name also becomes
  // Mat_5, although AddMaterial can store an unnamed record. The long name is cut to 16
  // characters.
  const Case cases[] = {
      {"M2", "Mat_5"},   {"m2", "Mat_5"}, {"M5", "M5"}, {"Fresh", "Fresh"}, {"fresh", "fresh"},
      {"", "Mat_5"},     {"Mat_5", "Mat_5"}, {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newName);
    // Each rename starts from "M5".
    ASSERT_EQ(table.SetMaterialName(5, "M5"), 1);
    ASSERT_EQ(table.GetMaterialName(5), "M5");
    EXPECT_EQ(table.SetMaterialName(5, c.newName), 1);
    EXPECT_EQ(table.GetMaterialName(5), c.result);
    EXPECT_EQ(table.GetMaterialName(2), "M2");
  }
  EXPECT_EQ(table.GetCount(), 8);
}

TEST_F(MaterialTableTest, StoredNamesAlwaysEndInsideTheirField) {
  MaterialRecord r = Make("", 3);
  std::memset(r.name, 'N', sizeof(r.name));  // no NUL at all
  ASSERT_EQ(table.AddMaterial(r), 1);
  // Sixteen characters and the terminating NUL.
  char name[17];
  ASSERT_TRUE(table.GetMaterialName(0, name));
  EXPECT_EQ(std::string(name), std::string(16, 'N'));
  // Overwriting a material with its own name must not count as a duplicate, or the result would be
  // Mat_0.
  ASSERT_EQ(table.SetMaterial(0, r), 1);
  EXPECT_EQ(table.GetMaterialName(0), std::string(16, 'N'));
}

TEST_F(MaterialTableTest, PropertyAccessorsChangeOnlyTheirByte) {
  Fill(3);
  // Pairs each getter and setter with the byte of the record it should reach, counted from the
  // start of the record. Bytes 6 to 8 are left out here.
  struct Property {
    const char* name;
    std::uint8_t (MaterialTable::*get)(std::uint16_t) const;
    int (MaterialTable::*set)(std::uint16_t, std::uint8_t);
    std::size_t offset;
  };
  const Property properties[] = {
      {"ambient", &MaterialTable::GetMaterialAmbient, &MaterialTable::SetMaterialAmbient, 0},
      {"diffuse", &MaterialTable::GetMaterialDiffuse, &MaterialTable::SetMaterialDiffuse, 1},
      {"contrast", &MaterialTable::GetMaterialContrast, &MaterialTable::SetMaterialContrast, 2},
      {"specular", &MaterialTable::GetMaterialSpecular, &MaterialTable::SetMaterialSpecular, 3},
      {"texture scale", &MaterialTable::GetMaterialTextureScale, &MaterialTable::SetMaterialTextureScale, 4},
      {"texture type", &MaterialTable::GetMaterialTextureType, &MaterialTable::SetMaterialTextureType, 5},
      {"byte 9", &MaterialTable::GetMaterialByte9, &MaterialTable::SetMaterialByte9, 9},
      {"byte 10", &MaterialTable::GetMaterialByte10, &MaterialTable::SetMaterialByte10, 10},
  };
  for (const Property& p : properties) {
    SCOPED_TRACE(p.name);
    MaterialRecord before{};
    // Read afresh for each property, because the bytes set in earlier rounds stay changed in the
    // table.
    ASSERT_TRUE(table.GetMaterial(1, before));
    EXPECT_EQ((table.*p.set)(1, 0xA5), 1);
    EXPECT_EQ((table.*p.get)(1), 0xA5);
    MaterialRecord after{};
    ASSERT_TRUE(table.GetMaterial(1, after));
    // Turns the earlier copy into the expected record, so comparing whole records catches a setter
    // that also touches a neighbouring byte or the name. Material 1 holds the bytes 11 to 21 at
    // first, so 0xA5 is a visible change.
    reinterpret_cast<std::uint8_t*>(&before)[p.offset] = 0xA5;
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(before)), 0);
    // A getter past the end returns 0 and adds nothing; the setters behave differently and append.
    EXPECT_EQ((table.*p.get)(500), 0);  // past the count
  }
  EXPECT_EQ(table.GetCount(), 3);
}

TEST_F(MaterialTableTest, ColourPacksAndUnpacksRedGreenBlue) {
  MaterialRecord r = Make("Red", 0);
  r.red = 255;
  r.green = 0;
  r.blue = 0;
  ASSERT_EQ(table.AddMaterial(r), 1);
  // Red sits in the low byte, then green, then blue, under a fixed 0x02 in the top byte. So
  // 0x02123456 below means blue 0x12, green 0x34 and red 0x56.
  EXPECT_EQ(table.GetMaterialColor(0), 0x020000FF);
  ASSERT_EQ(table.SetMaterialColor(0, 0x02123456), 1);
  EXPECT_EQ(table.GetMaterialColor(0), 0x02123456);
  MaterialRecord out{};
  ASSERT_TRUE(table.GetMaterial(0, out));
  EXPECT_EQ(out.red, 0x56);
  EXPECT_EQ(out.green, 0x34);
  EXPECT_EQ(out.blue, 0x12);
  EXPECT_EQ(out.ambient, r.ambient);
  // Past the end the whole value is 0, without the 0x02 that marks a stored colour.
  EXPECT_EQ(table.GetMaterialColor(1), 0);
}

TEST_F(MaterialTableTest, SettersPastTheEndAppendACopyOfGeneral) {
  Fill(4, 2);
  // Seed 22 is what Fill gave index 2, so this only adds the library flag. The flag must be set
  // for the later check to show that the copy drops it.
  ASSERT_EQ(table.SetMaterial(2, [] {
              MaterialRecord g = Make("General", 22);
              g.libraryFlag = MaterialTable::kLibraryMaterial;
              return g;
            }()),
            1);
  // Index 4 equals the count, so the setter first appends a copy of General and then changes the
  // ambient value in the copy. Keeping the name would make a duplicate, hence Mat_4.
  EXPECT_EQ(table.SetMaterialAmbient(4, 77), 1);
  ASSERT_EQ(table.GetCount(), 5);
  EXPECT_EQ(table.GetMaterialName(4), "Mat_4");
  EXPECT_EQ(table.GetMaterialAmbient(4), 77);
  EXPECT_EQ(table.GetMaterialDiffuse(4), table.GetMaterialDiffuse(2));
  EXPECT_EQ(table.GetMaterialColor(4), table.GetMaterialColor(2));
  // The copy is the user's own material, not one of the built-in list.
  EXPECT_EQ(table.GetMaterialLibraryFlag(2), MaterialTable::kLibraryMaterial);
  EXPECT_EQ(table.GetMaterialLibraryFlag(4), 0);
  // Any index past the end appends at the end; a name is set in the copy.
  EXPECT_EQ(table.SetMaterialName(900, "Tin"), 1);
  EXPECT_EQ(table.GetMaterialName(5), "Tin");
  EXPECT_EQ(table.SetMaterialColor(6, 0x02010203), 1);
  EXPECT_EQ(table.GetMaterialColor(6), 0x02010203);
  EXPECT_EQ(table.GetMaterialName(6), "Mat_6");
  // SetMaterial past the end appends the record itself.
  EXPECT_EQ(table.SetMaterial(40, Make("Zinc", 1)), 1);
  EXPECT_EQ(table.GetMaterialName(7), "Zinc");
  EXPECT_EQ(table.GetCount(), 8);
}

TEST_F(MaterialTableTest, SettersPastTheEndWithoutGeneralCopyMaterialZero) {
  Fill(2);
  // With no General to copy, the new material takes its values from material 0: the ambient value
  // stays the same and only diffuse becomes 9.
  EXPECT_EQ(table.SetMaterialDiffuse(2, 9), 1);
  EXPECT_EQ(table.GetMaterialAmbient(2), table.GetMaterialAmbient(0));
  EXPECT_EQ(table.GetMaterialDiffuse(2), 9);
  EXPECT_EQ(table.GetMaterialName(2), "Mat_2");
}

TEST_F(MaterialTableTest, DeletingRebindsTheEntities) {
  Fill(10, 7);
  FakeEntities entities;
  for (std::uint16_t m = 0; m < 10; ++m) entities.materials.push_back(m);
  // An entity without a material must keep kNone; taken for an ordinary index above 3, it would be
  // lowered by one.
  entities.materials.push_back(MaterialTable::kNone);
  ASSERT_EQ(table.DeleteMaterial(3, entities.Rebind()), 1);
  EXPECT_EQ(entities.calls, 1);
  // General moved from 7 to 6; material 3's entity takes it.
  const std::vector<std::uint16_t> expected = {0, 1, 2, 6, 3, 4, 5, 6, 7, 8, MaterialTable::kNone};
  EXPECT_EQ(entities.materials, expected);
  EXPECT_EQ(table.GetCount(), 9);
  // Later materials move down one place, so M4 now sits at 3 and M9 at 8.
  EXPECT_EQ(table.GetMaterialName(3), "M4");
  EXPECT_EQ(table.GetMaterialName(8), "M9");
  EXPECT_EQ(table.GetMaterialName(6), "General");
}

TEST_F(MaterialTableTest, DeletingGeneralOrTheLastMaterial) {
  Fill(3, 1);
  FakeEntities entities{{0, 1, 2}};
  ASSERT_EQ(table.DeleteMaterial(1, entities.Rebind()), 1);
  // With General itself gone the fallback is material 0, so entity 1 takes 0, and entity 2 follows
  // its material from 2 to 1.
  EXPECT_EQ(entities.materials, (std::vector<std::uint16_t>{0, 0, 1}));
  // Only indices 0 and 1 are left. The refusal must come before the callback, or the entities
  // would be rebound for a deletion that did not happen; the call count stays at 1.
  EXPECT_EQ(table.DeleteMaterial(2, entities.Rebind()), 0);
  EXPECT_EQ(entities.calls, 1);
  // This sends each entity to the one material left, now index 0. The next deletion empties the
  // table and leaves kNone for all three.
  ASSERT_EQ(table.DeleteMaterial(0, entities.Rebind()), 1);
  ASSERT_EQ(table.DeleteMaterial(0, entities.Rebind()), 1);
  // Nothing is left to fall back on.
  EXPECT_EQ(entities.materials,
            (std::vector<std::uint16_t>{MaterialTable::kNone, MaterialTable::kNone, MaterialTable::kNone}));
  EXPECT_EQ(table.GetCount(), 0);
  EXPECT_EQ(table.DeleteMaterial(0, nullptr), 0);
}

TEST_F(MaterialTableTest, RemoveDuplicateMaterialsKeepsTheFirstOfEachSet) {
  const MaterialRecord a = Make("A", 1), b = Make("B", 2), c = Make("C", 3);
  // The seeds run 1, 2, 1, 3, 2, 1, so indices 2, 4 and 5 repeat earlier properties and 0, 1 and 3
  // survive as 0, 1 and 2.
  for (const MaterialRecord& r : {a, b, Make("A2", 1), c, Make("B2", 2), Make("A3", 1)})
    ASSERT_EQ(table.AddMaterial(r), 1);
  FakeEntities entities{{0, 1, 2, 3, 4, 5}};
  EXPECT_EQ(table.RemoveDuplicateMaterials(entities.Remap()), 3);
  ASSERT_EQ(table.GetCount(), 3);
  EXPECT_EQ(table.GetMaterialName(0), "A");
  EXPECT_EQ(table.GetMaterialName(1), "B");
  EXPECT_EQ(table.GetMaterialName(2), "C");
  // No "General": the entities of deleted materials fall back on material 0.
  EXPECT_EQ(entities.materials, (std::vector<std::uint16_t>{0, 1, 0, 2, 0, 0}));
  // A pass that finds no duplicates must leave the entities alone, so the callback count does not
  // rise.
  EXPECT_EQ(table.RemoveDuplicateMaterials(entities.Remap()), 0);
  EXPECT_EQ(entities.calls, 1);
}

// The deletions one at a time, from the last down, as the table did them
// before it removed duplicates in one pass.
int RemoveDuplicatesOneByOne(MaterialTable& table, FakeEntities& entities) {
  int removed = 0;
  // Going downwards, a deletion moves only materials that were already checked. Index 0 has no
  // earlier material and is kept. The signed counters let the inner loop end at -1.
  for (std::int32_t i = table.GetCount() - 1; i >= 1; --i) {
    MaterialRecord later{};
    table.GetMaterial(static_cast<std::uint16_t>(i), later);
    for (std::int32_t j = i - 1; j >= 0; --j) {
      MaterialRecord earlier{};
      table.GetMaterial(static_cast<std::uint16_t>(j), earlier);
      if (MaterialTable::SameProperties(later, earlier)) {
        table.DeleteMaterial(static_cast<std::uint16_t>(i), entities.Rebind());
        ++removed;
        // After the deletion index i may hold another material or none, so the search must stop at
        // the first match.
        break;
      }
    }
  }
  return removed;
}

TEST(MaterialTableDuplicates, OnePassGivesWhatDeletingOneByOneGave) {
  // Small tables of few distinct property sets, "General" (in either case)
  // anywhere or nowhere, and entities naming every index, none, and indices
  // past the end.
  std::mt19937 random(15);
  for (int round = 0; round < 300; ++round) {
    // Each table has its own status word, so an error in one cannot make the other refuse an
    // append.
    std::uint16_t status[2] = {0, 0};
    MaterialTable fast(status[0]), slow(status[1]);
    ASSERT_TRUE(fast.Create());
    ASSERT_TRUE(slow.Create());
    const int count = 1 + static_cast<int>(random() % 24);
    for (int i = 0; i < count; ++i) {
      // Five seeds for up to 24 materials make duplicates frequent; with six or more materials at
      // least one is certain.
      const auto seed = static_cast<std::uint8_t>(random() % 5);
      const unsigned kind = random() % 6;
      const std::string name = kind == 0 ? "General" : kind == 1 ? "GENERAL" : "M" + std::to_string(i);
      MaterialRecord r = Make(name.c_str(), seed);
      // Appended (a duplicate name renamed), then overwritten with the name
      // as given, so that "General" may come more than once.
      for (MaterialTable* t : {&fast, &slow}) {
        ASSERT_EQ(t->SetMaterial(static_cast<std::uint16_t>(i), r), 1);
        ASSERT_EQ(t->SetMaterial(static_cast<std::uint16_t>(i), r), 1);
      }
    }
    FakeEntities viaRemap, viaDeletes;
    // Indices count to count + 2 name no material, and both ways must still treat them alike.
    for (int m = 0; m < count + 3; ++m) viaRemap.materials.push_back(static_cast<std::uint16_t>(m));
    viaRemap.materials.push_back(MaterialTable::kNone);
    viaDeletes.materials = viaRemap.materials;

    // The deletions one by one provide the expected count, records and entity indices for the
    // single pass.
    const int removedSlow = RemoveDuplicatesOneByOne(slow, viaDeletes);
    ASSERT_EQ(fast.RemoveDuplicateMaterials(viaRemap.Remap()), removedSlow) << round;
    ASSERT_EQ(fast.GetCount(), slow.GetCount()) << round;
    for (std::uint16_t i = 0; i < fast.GetCount(); ++i) {
      MaterialRecord a{}, b{};
      fast.GetMaterial(i, a);
      slow.GetMaterial(i, b);
      // The records are compared whole, so the surviving names must agree as well as the
      // properties.
      EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << round << " at " << i;
    }
    EXPECT_EQ(viaRemap.materials, viaDeletes.materials) << round;
    EXPECT_EQ(fast.FindGeneralMaterial(), slow.FindGeneralMaterial()) << round;
  }
}

TEST_F(MaterialTableTest, GrowsByTenUpToTheLimit) {
  // Create leaves room for 64 materials before the first append.
  EXPECT_EQ(table.GetCapacity(), 64);
  // Unnamed records equal to material 0: each is renamed, so all are stored.
  const MaterialRecord same = Make("", 5);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(table.AddMaterial(same), 1);
  EXPECT_EQ(table.GetCapacity(), 64);
  // The 65th record does not fit, and the block grows by ten places to 74.
  ASSERT_EQ(table.AddMaterial(same), 1);
  EXPECT_EQ(table.GetCapacity(), 74);
  while (table.GetCount() < MaterialTable::kMaxMaterials) ASSERT_EQ(table.AddMaterial(same), 1) << table.GetCount();
  // The last growth ends exactly at the limit, with no spare places beyond the highest index.
  EXPECT_EQ(table.GetCapacity(), MaterialTable::kMaxMaterials);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(table.GetMaterialName(65529), "Mat_65529");

  // The refusal leaves the count alone and records the reason in the shared status word.
  EXPECT_EQ(table.AddMaterial(Make("Last", 9)), 0);
  EXPECT_EQ(status, kStoreMaterialsFull);
  EXPECT_EQ(table.GetCount(), MaterialTable::kMaxMaterials);
  // This index is one past the end, so the setter would have to append and fails for lack of room.
  EXPECT_EQ(table.SetMaterialAmbient(MaterialTable::kMaxMaterials, 1), 0);
  EXPECT_EQ(table.GetMaterialName(65529), "Mat_65529");
  // Changes in place need no room and still work.
  EXPECT_EQ(table.SetMaterialAmbient(100, 1), 1);
  EXPECT_EQ(table.GetMaterialAmbient(100), 1);
}

TEST_F(MaterialTableTest, RefusesToAppendWhileTheStatusWordIsSet) {
  Fill(2);
  // The value is set from outside, as another user of the shared word might do. Index 2 equals the
  // count, so the ambient setter below would have to append and is refused too; neither call may
  // overwrite the value.
  status = kStoreTableFull;
  EXPECT_EQ(table.AddMaterial(Make("X", 50)), 0);
  EXPECT_EQ(table.SetMaterialAmbient(2, 1), 0);
  EXPECT_EQ(table.GetCount(), 2);
  EXPECT_EQ(status, kStoreTableFull);
}

TEST_F(MaterialTableTest, OutOfMemoryRetriesOnceThenSetsItsBit) {
  // Fills the table to its capacity, so the next append has to allocate.
  Fill(64);
  {
    // One failed allocation leads to one compaction and a second try, which succeeds. The caller
    // sees an ordinary append, and the status stays 0.
    platform::ScopedAllocFailure failOnce(0, 1);
    EXPECT_EQ(table.AddMaterial(Make("Retried", 1)), 1);
    EXPECT_EQ(failOnce.compactions(), 1);
  }
  EXPECT_EQ(status, 0);
  // The count is 65 after the retried record, so nine more reach 74. Their names M0 to M8 are
  // already taken and get replaced, which does not matter here.
  Fill(74 - 65);  // full again
  ASSERT_EQ(table.GetCount(), table.GetCapacity());
  std::vector<std::string> names;
  for (std::uint16_t i = 0; i < table.GetCount(); ++i) names.push_back(table.GetMaterialName(i));
  {
    // The retry fails as well, so the append is given up after two failures.
    platform::ScopedAllocFailure failTwice(0, 2);
    EXPECT_EQ(table.AddMaterial(Make("Refused", 2)), 0);
    EXPECT_EQ(failTwice.failures(), 2);
  }
  EXPECT_EQ(status, kStoreOutOfMemory);
  // A failed growth must leave the old block as it was: capacity, count and each name are the same
  // as before.
  EXPECT_EQ(table.GetCapacity(), 74);
  ASSERT_EQ(table.GetCount(), 74);
  for (std::uint16_t i = 0; i < 74; ++i) EXPECT_EQ(table.GetMaterialName(i), names[i]);
  // Allocation works again here, but the bit set by the earlier failure still blocks appending.
  EXPECT_EQ(table.AddMaterial(Make("Still refused", 3)), 0);
  // The failed paths must release their locks on the block too.
  EXPECT_EQ(table.OutstandingLocks(), 0u);
}

TEST_F(MaterialTableTest, TruncateDropsOnlyLaterMaterials) {
  Fill(6);
  // A count above the present one changes nothing; the table is not extended.
  table.TruncateTo(9);
  EXPECT_EQ(table.GetCount(), 6);
  table.TruncateTo(4);
  EXPECT_EQ(table.GetCount(), 4);
  EXPECT_EQ(table.FindMaterial("M4"), MaterialTable::kNone);
  // If the look-up still remembered the dropped name, this record would be stored as Mat_4.
  ASSERT_EQ(table.AddMaterial(Make("M4", 0)), 1);  // the name is free again
  EXPECT_EQ(table.GetMaterialName(4), "M4");
}

TEST(MaterialTableLifetime, FreesItsBlock) {
  const std::size_t before = platform::MemLiveBlocks();
  {
    std::uint16_t status = 0;
    MaterialTable table(status);
    ASSERT_TRUE(table.Create());
    // Three hundred records need 24 growths of ten, from 64 to 304 places, so a block left behind
    // by a growth would show in the count below.
    for (int i = 0; i < 300; ++i) ASSERT_EQ(table.AddMaterial(Make("", 7)), 1);
    // A second Create must give back the first block and start empty, which leaves one live block
    // more than before.
    ASSERT_TRUE(table.Create());
    EXPECT_EQ(platform::MemLiveBlocks(), before + 1);
    EXPECT_EQ(table.GetCount(), 0);
  }
  EXPECT_EQ(platform::MemLiveBlocks(), before);
  std::uint16_t status = 0;
  MaterialTable table(status);
  {
    platform::ScopedAllocFailure failAll;
    EXPECT_FALSE(table.Create());
  }
  // After a failed Create there is no block to append to; the call returns 0 and allocates nothing
  // that stays behind.
  EXPECT_EQ(table.AddMaterial(Make("X", 1)), 0);
  EXPECT_EQ(platform::MemLiveBlocks(), before);
}

// ---- The built-in list ----------------------------------------------------------

class BuiltInMaterialsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(table.Create()); }
  std::uint16_t status = 0;
  MaterialTable table{status};
  std::vector<std::string> names;
};

TEST_F(BuiltInMaterialsTest, LoadsTheTwentyThreeMaterialsInOrder) {
  // The return value is the number of materials added, and the names come back in the same order
  // as the table's indices.
  EXPECT_EQ(LoadBuiltInMaterials(table, BuiltInMaterialListText(), &names), 23);
  const std::vector<std::string> expected = {
      "Aluminum", "Army",  "Black",  "Brass", "Brick",  "Cherry", "Chrome",   "Cobalt",
      "Concrete", "CrystalB", "General", "Gold", "Leaves", "Marble", "Oak",     "Pearl",
      "Roof",     "RoyalB", "Ruby",   "Steel", "Turq",   "Walnut", "White"};
  EXPECT_EQ(names, expected);
  ASSERT_EQ(table.GetCount(), 23);
  for (std::uint16_t i = 0; i < 23; ++i) {
    EXPECT_EQ(table.GetMaterialName(i), expected[i]);
    EXPECT_EQ(table.GetMaterialLibraryFlag(i), MaterialTable::kLibraryMaterial);
  }
  // General has ten materials before it in the list, hence index 10.
  EXPECT_EQ(table.FindGeneralMaterial(), 10);
  EXPECT_EQ(status, 0);
}

TEST_F(BuiltInMaterialsTest, ValuesGoToTheirFields) {
  ASSERT_EQ(LoadBuiltInMaterials(table, BuiltInMaterialListText(), nullptr), 23);
  // File order: ambient diffuse specular contrast red green blue byte9 byte10
  // textureType textureScale.
  struct Expected {
    const char* name;
    std::uint8_t values[11];
  };
  const Expected cases[] = {
      {"Brick", {0, 100, 0, 20, 169, 73, 73, 66, 14, 2, 40}},
      {"General", {2, 100, 15, 64, 0, 0, 0, 100, 30, 0, 20}},
      {"Marble", {0, 100, 100, 20, 204, 204, 175, 80, 19, 1, 10}},
      {"Pearl", {37, 70, 12, 20, 255, 219, 182, 100, 34, 0, 20}},
      {"White", {10, 100, 15, 20, 255, 255, 255, 100, 10, 0, 40}},
  };
  for (const Expected& e : cases) {
    SCOPED_TRACE(e.name);
    // Looked up by name, so the cases do not depend on positions in the list.
    const std::uint16_t i = table.FindMaterial(e.name);
    ASSERT_NE(i, MaterialTable::kNone);
    MaterialRecord r{};
    ASSERT_TRUE(table.GetMaterial(i, r));
    // Gathered in file order, which is not the order in the record: specular comes before contrast
    // in the text but after it in the record.
    const std::uint8_t got[11] = {r.ambient, r.diffuse, r.specular, r.contrast, r.red,         r.green,
                                  r.blue,    r.byte9,   r.byte10,   r.textureType, r.textureScale};
    EXPECT_EQ(std::memcmp(got, e.values, sizeof(got)), 0);
  }
}

TEST_F(BuiltInMaterialsTest, ListTextEndsAndSkipsLikeTheReader) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> names;
  };
  // An item is a name and eleven numbers, and the rest up to the ';' is skipped; without any ';'
  // that swallows B. An incomplete item ends the list, so C is not reached after the short B. A
  // repeated name is passed over, whereas AddMaterial would rename it, and reading goes on with C.
  const Case cases[] = {
      {"line feeds only", "A 1 2 3 4 5 6 7 8 9 10 11;\nB 1 2 3 4 5 6 7 8 9 10 12;\n", {"A", "B"}},
      {"no ';' after the last item", "A 1 2 3 4 5 6 7 8 9 10 11;\r\nB 1 2 3 4 5 6 7 8 9 10 12", {"A", "B"}},
      {"no ';' at all: one item", "A 1 2 3 4 5 6 7 8 9 10 11 B 1 2 3 4 5 6 7 8 9 10 12", {"A"}},
      {"short item ends the list", "A 1 2 3 4 5 6 7 8 9 10 11;\r\nB 1 2 3;\r\nC 1 2 3 4 5 6 7 8 9 10 13;\r\n", {"A"}},
      {"word for a number ends the list", "A 1 2 3 4 5 6 7 8 9 10 x;\r\n", {}},
      {"text cut inside an item", "A 1 2 3 4 5 6 7 8 9 10", {}},
      {"same name again is skipped", "A 1 2 3 4 5 6 7 8 9 10 11;\r\na 9 9 9 9 9 9 9 9 9 9 9;\r\nC 1 2 3 4 5 6 7 8 9 10 13;", {"A", "C"}},
      {"empty text", "", {}},
      {"long name is cut", "ABCDEFGHIJKLMNOPQRSTUVWXYZ 1 2 3 4 5 6 7 8 9 10 11;", {"ABCDEFGHIJKLMNOP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Creating the table again empties it, so names from one case cannot count as repeats in the
    // next.
    ASSERT_TRUE(table.Create());
    names.clear();
    EXPECT_EQ(LoadBuiltInMaterials(table, c.text, &names), static_cast<int>(c.names.size()));
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(table.GetCount(), c.names.size());
  }
}

TEST_F(BuiltInMaterialsTest, ValuesKeepTheirLowByte) {
  // 256 becomes 0, 257 becomes 1, -1 becomes 0xFF, and 1000, which is 0x3E8, leaves 0xE8 for red.
  // The last number does not fit in 32 bits; its low byte is 0xFF.
  ASSERT_EQ(LoadBuiltInMaterials(table, "W 256 257 -1 +7 1000 0 0 0 0 0 99999999999;", nullptr), 1);
  EXPECT_EQ(table.GetMaterialAmbient(0), 0);
  EXPECT_EQ(table.GetMaterialDiffuse(0), 1);
  EXPECT_EQ(table.GetMaterialSpecular(0), 0xFF);
  EXPECT_EQ(table.GetMaterialContrast(0), 7);
  EXPECT_EQ(table.GetMaterialColor(0) & 0xFF, 1000 & 0xFF);
  EXPECT_EQ(table.GetMaterialTextureScale(0), static_cast<std::uint8_t>(99999999999LL & 0xFF));
}

TEST_F(BuiltInMaterialsTest, ReadsOnlyWithinTheGivenText) {
  // The view ends in the middle of the second item; the bytes after it hold
  // the rest of a valid item, which must not be read.
  const std::string buffer = "A 1 2 3 4 5 6 7 8 9 10 11;\r\nB 1 2 3 4 5 6 7 8 9 10 12;\r\n";
  // "10 12" occurs only in the second item, so the view stops after that item's ninth number and B
  // is incomplete.
  const std::string_view view(buffer.data(), buffer.find("10 12"));
  EXPECT_EQ(LoadBuiltInMaterials(table, view, &names), 1);
  EXPECT_EQ(names, std::vector<std::string>{"A"});
}

// Look-ups answer what a walk over the table answers, through appends,
// changes in place, renames, deletions and truncation.
TEST(MaterialTableLookup, AgreesWithAWalkOverTheTable) {
  std::mt19937 random(8);
  std::uint16_t status = 0;
  MaterialTable table(status);
  ASSERT_TRUE(table.Create());
  // Chosen to collide: "a" and "A" differ only in case, and Mat_3 can also arise when the table
  // renames a duplicate at index 3.
  const char* names[] = {"", "a", "A", "b", "General", "Mat_3", "x"};
  // Returns the first match, so FindMaterial must report the lowest index when a name is stored
  // more than once. An empty name matches an unnamed record.
  auto walkFind = [&](std::string_view name) {
    for (std::uint16_t i = 0; i < table.GetCount(); ++i) {
      const std::string n = table.GetMaterialName(i);
      if (n.size() == name.size() &&
          std::equal(n.begin(), n.end(), name.begin(), [](char p, char q) { return std::tolower(p) == std::tolower(q); }))
        return i;
    }
    return MaterialTable::kNone;
  };
  // A named record is new when its name is unused; an unnamed one when no material has its
  // properties. In an empty table the loop does not run and any record is new.
  auto walkIsNew = [&](const MaterialRecord& r) {
    for (std::uint16_t i = 0; i < table.GetCount(); ++i) {
      MaterialRecord m{};
      table.GetMaterial(i, m);
      if (r.name[0] == '\0' ? MaterialTable::SameProperties(r, m) : walkFind(r.name) != MaterialTable::kNone) return 0;
    }
    return 1;
  };
  for (int step = 0; step < 2000; ++step) {
    // Reaches from 0 to one beyond the count, so the calls hit existing materials, the place just
    // after the last, and an index past that. Adding 2 also keeps the divisor above zero when the
    // table is empty.
    const auto index = static_cast<std::uint16_t>(random() % (table.GetCount() + 2));
    const char* name = names[random() % 7];
    const auto seed = static_cast<std::uint8_t>(random() % 4);
    switch (random() % 8) {
      case 0: case 1: table.AddMaterial(Make(name, seed)); break;
      case 2: table.SetMaterial(index, Make(name, seed)); break;
      case 3: table.SetMaterialName(index, name); break;
      case 4: table.SetMaterialAmbient(index, seed); break;
      // No entities exist here, so there is no callback to pass. An index past the end is simply
      // refused.
      case 5: table.DeleteMaterial(index, nullptr); break;
      case 6: table.TruncateTo(index); break;
      default: table.RemoveDuplicateMaterials(nullptr); break;
    }
    // Checked after every step, so a look-up left stale by one operation shows up at that step,
    // whose number is printed.
    for (const char* n : names) ASSERT_EQ(table.FindMaterial(n), walkFind(n)) << step << " " << n;
    for (std::uint8_t s = 0; s < 4; ++s) {
      for (const char* n : names) {
        const MaterialRecord probe = Make(n, s);
        ASSERT_EQ(table.IsNewMaterial(probe), walkIsNew(probe)) << step;
      }
    }
  }
}

}  // namespace
