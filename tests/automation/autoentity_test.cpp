// The point, value and entity objects a client gets from a drawing: their
// members, an entity's write-through into the drawing and its points, and
// what a closed drawing, a busy program and bad values give; through a
// client on a private bus.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/applicationobject.h"
#include "automation/autoentity.h"
#include "automation/autopoint.h"
#include "entitiesfake.h"

namespace {

using automation::EntityField;
using automationtest::EntitiesBusTest;
using platform::bus::ObjectPath;
using platform::bus::Reply;
using platform::bus::Value;

constexpr char kValue[] = "Halvorine.AutoValue";
constexpr char kInvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";
// Indices into the fixture's drawing: entity 0 has a text and four points, entity 1 is the last
// one and has two points and no text.
constexpr std::int32_t kText = 0;
constexpr std::int32_t kLine = 1;

using AutoEntityTest = EntitiesBusTest;

TEST_F(AutoEntityTest, PointAndValueHoldWhatIsPutAndStartAtZero) {
  const std::string point = Make("AutoPoint");
  const std::string value = Make("AutoValue");
  struct Case {
    std::string path;
    const char* interface;
    const char* name;
    Value zero;
    Value put;
  };
  // The fractions are exact in binary, so they can be compared with ==. The value -70000 does not
  // fit 16 bits and would come back changed if it were narrowed on the way.
  const Case cases[] = {
      {point, kPoint, "x", 0.0, 1.25},  {point, kPoint, "y", 0.0, -3.5},          {point, kPoint, "z", 0.0, 1e9},
      {value, kValue, "value", std::int32_t{0}, std::int32_t{-70000}}, {value, kValue, "realValue", 0.0, 0.125},
  };
  // Zero is read just before each put, when the members earlier in the list have already been set:
  // y must still be 0 after x became 1.25.
  for (const Case& c : cases) {
    EXPECT_EQ(Get(c.path, c.interface, c.name).values.at(0), c.zero) << c.name;
    ASSERT_FALSE(Set(c.path, c.interface, c.name, c.put).Failed()) << c.name;
  }
  // A second pass once everything is set: two members sharing storage would both show the later
  // put.
  for (const Case& c : cases) EXPECT_EQ(Get(c.path, c.interface, c.name).values.at(0), c.put) << c.name;
}

TEST_F(AutoEntityTest, AnEntityObjectCarriesTheHeaderItsDrawingAndItsTextWithoutTheFontPart) {
  const std::string entity = MakeEntity(kText);
  EXPECT_EQ(EntityValue<std::int32_t>(entity, "ID"), kText);
  EXPECT_EQ(EntityValue<ObjectPath>(entity, "Document").path, documentPath);
  EXPECT_EQ(EntityValue<std::int32_t>(entity, "Color"), 0x020000FF);
  EXPECT_EQ(EntityValue<std::int16_t>(entity, "Layer"), 2);
  EXPECT_EQ(EntityValue<double>(entity, "LineScale"), 1.5);
  EXPECT_EQ(EntityValue<std::int16_t>(entity, "entityType"), 13);
  EXPECT_EQ(EntityValue<std::int16_t>(entity, "nPoints"), 4);
  // The id the drawing's header holds for the text, copied when the object was made.
  EXPECT_EQ(EntityValue<std::int32_t>(entity, "stringPtr"), 7);
  // The drawing's single-byte text reaches the client as UTF-8.
  EXPECT_EQ(EntityValue<std::string>(entity, "Text"), "Caf\xC3\xA9");
  // An entity with no text answers with an empty string, not with an error.
  EXPECT_EQ(EntityValue<std::string>(MakeEntity(kLine), "Text"), "");

  // Made through the active drawing's path, it names the drawing itself.
  registry.SetActiveDocument(&document);
  const Reply made = client->Call(server->UniqueName(), automation::kActiveDocumentPath, kDocument, "AutoEntity",
                                  {std::int32_t{kLine}});
  ASSERT_FALSE(made.Failed()) << made.errorMessage;
  EXPECT_EQ(EntityValue<ObjectPath>(std::get<ObjectPath>(made.values.at(0)).path, "Document").path, documentPath);
}

// Each put must do two things: write one field of the entity in the drawing, and change the
// object's own member so that a read gives the new value.
TEST_F(AutoEntityTest, WriteThroughPutsReachTheEntityThatIdNames) {
  const std::string entity = MakeEntity(kLine);
  struct Case {
    const char* name;
    Value value;
    EntityField field;
    // The drawing's record keeps every value as a double, whatever the member's type; the largest
    // whole number here, 0x0200FF00, is exact in one.
    double written;
  };
  // Layer 255 is the highest it takes, as 256 is refused in the next test, and LineType -3 shows
  // that this field is signed.
  const Case cases[] = {
      {"mark", std::int16_t{1}, EntityField::kMark, 1},
      {"smooth", std::int16_t{1}, EntityField::kSmooth, 1},
      {"Color", std::int32_t{0x0200FF00}, EntityField::kColor, 0x0200FF00},
      {"Layer", std::int16_t{255}, EntityField::kLayer, 255},
      {"LineThickness", 0.5, EntityField::kLineThickness, 0.5},
      {"LineScale", 2.0, EntityField::kLineScale, 2.0},
      {"LineType", std::int16_t{-3}, EntityField::kLineType, -3},
      {"MaterialIndex", std::int16_t{2}, EntityField::kMaterial, 2},
  };
  for (const Case& c : cases) {
    const Reply put = Set(entity, kEntity, c.name, c.value);
    ASSERT_FALSE(put.Failed()) << c.name << ": " << put.errorMessage;
    ASSERT_FALSE(host.drawing.writes.empty()) << c.name;
    EXPECT_EQ(host.drawing.writes.back().index, kLine) << c.name;
    EXPECT_EQ(host.drawing.writes.back().field, c.field) << c.name;
    EXPECT_EQ(host.drawing.writes.back().value, c.written) << c.name;
    EXPECT_EQ(Get(entity, kEntity, c.name).values.at(0), c.value) << c.name;
  }
  // Eight puts, eight writes: none is written twice and none touches a second field.
  EXPECT_EQ(host.drawing.writes.size(), std::size(cases));
}

TEST_F(AutoEntityTest, ValuesTheFieldCannotHoldAreRefusedAndChangeNothing) {
  const std::string entity = MakeEntity(kLine);
  struct Case {
    const char* name;
    Value value;
  };
  // Most values lie just outside what the field holds: 256 and -1 for 0 to 255, 128 for a signed
  // byte. They fit the member's 16-bit type, so the bus lets them through and the object has to
  // refuse them.
  const Case cases[] = {
      {"Layer", std::int16_t{256}},        {"Layer", std::int16_t{-1}},   {"mark", std::int16_t{-1}},
      {"smooth", std::int16_t{256}},       {"LineType", std::int16_t{128}}, {"MaterialIndex", std::int16_t{-1}},
      // Past the drawing's materials: the drawing refuses it.
      {"MaterialIndex", std::int16_t{automationtest::FakeEntities::kMaterials}},
  };
  for (const Case& c : cases) {
    // The member has to keep its old value also in the last case, where the refusal comes from the
    // drawing. The object may therefore change its own copy only once the drawing has taken the
    // value.
    const Value before = Get(entity, kEntity, c.name).values.at(0);
    EXPECT_EQ(Set(entity, kEntity, c.name, c.value).errorName, kInvalidArgs) << c.name;
    EXPECT_EQ(Get(entity, kEntity, c.name).values.at(0), before) << c.name;
  }
  EXPECT_TRUE(host.drawing.writes.empty());
}

TEST_F(AutoEntityTest, PlainPutsChangeOnlyTheMemberAndTheDummiesShareOne) {
  const std::string entity = MakeEntity(kText);
  // These members are the client's own copy. Even a put of ID writes nothing; it only changes
  // which entity later writes go to, which is why kText is named directly further down.
  const std::pair<const char*, Value> plain[] = {
      {"pointPtr", std::int32_t{6}}, {"stringPtr", std::int32_t{9}}, {"group", std::int16_t{4}},
      {"solid", std::int16_t{5}},    {"entityType", std::int16_t{1}}, {"nPoints", std::int16_t{40}},
      {"ID", std::int32_t{kLine}},
  };
  for (const auto& [name, value] : plain) {
    ASSERT_FALSE(Set(entity, kEntity, name, value).Failed()) << name;
    EXPECT_EQ(Get(entity, kEntity, name).values.at(0), value) << name;
  }
  EXPECT_TRUE(host.drawing.writes.empty());
  // stringPtr was set to 9 above, yet the drawing's header still holds 7.
  EXPECT_EQ(host.drawing.At(kText).header.stringId, 7);

  // Put under one name and read under two others: the dummy members have a single value between
  // them.
  ASSERT_FALSE(Set(entity, kEntity, "Dummy18", std::int16_t{42}).Failed());
  EXPECT_EQ(EntityValue<std::int16_t>(entity, "Dummy30"), 42);
  EXPECT_EQ(EntityValue<std::int16_t>(entity, "Dummy24"), 42);
}

TEST_F(AutoEntityTest, WithoutADrawingEveryPutChangesOnlyTheMember) {
  const std::string entity = MakeEntity(kText);
  // An empty path takes the drawing away, and Document then reads as "/". From here on even Color
  // and Text, otherwise written through, stay in the object.
  ASSERT_FALSE(Set(entity, kEntity, "Document", ObjectPath{}).Failed());
  ASSERT_FALSE(Set(entity, kEntity, "Color", std::int32_t{5}).Failed());
  ASSERT_FALSE(Set(entity, kEntity, "Text", std::string("Tea")).Failed());
  EXPECT_EQ(EntityValue<std::int32_t>(entity, "Color"), 5);
  EXPECT_EQ(EntityValue<std::string>(entity, "Text"), "Tea");
  EXPECT_TRUE(host.drawing.writes.empty());
  // The literal is split after \x14 because a hex escape takes in every hex digit that follows,
  // and the font part begins with digits.
  EXPECT_EQ(host.drawing.At(kText).text, "Caf\xE9\x14" "0400000001Sans");

  // Document takes a drawing's object or none, nothing else.
  const std::string point = Make("AutoPoint");
  // A path to an object of another class and a path to no object get the same error, and neither
  // disturbs the empty Document.
  EXPECT_EQ(Set(entity, kEntity, "Document", ObjectPath{point}).errorName, kInvalidArgs);
  EXPECT_EQ(Set(entity, kEntity, "Document", ObjectPath{"/Halvorine/Document/999"}).errorName, kInvalidArgs);
  EXPECT_EQ(EntityValue<ObjectPath>(entity, "Document").path, "/");
  registry.SetActiveDocument(&document);
  // The active drawing's path is resolved at the put: Document reads back as the drawing's own
  // path.
  ASSERT_FALSE(Set(entity, kEntity, "Document", ObjectPath{automation::kActiveDocumentPath}).Failed());
  EXPECT_EQ(EntityValue<ObjectPath>(entity, "Document").path, documentPath);
}

TEST_F(AutoEntityTest, AnObjectWhoseDrawingClosedOrWhoseEntityWentSaysSo) {
  const std::string text = MakeEntity(kText);
  const std::string line = MakeEntity(kLine);
  const std::string point = Make("AutoPoint");
  // Takes away the line, the last entity, so index 1 names nothing while the text at index 0
  // stays. The drawing is still registered, so the error has to speak of the entity.
  host.drawing.entities.pop_back();
  const Reply gone = Set(line, kEntity, "Color", std::int32_t{1});
  EXPECT_TRUE(gone.Failed());
  EXPECT_NE(gone.errorMessage.find("not in the drawing"), std::string::npos) << gone.errorMessage;

  // Ends the drawing's registration; the entity and point objects made from it are still served
  // and must answer for themselves.
  registry.RemoveDocument(document);
  // GetPoint is refused along with the writes: points are read from the drawing at each call and
  // are not part of the object's copy.
  const std::vector<Reply> refused = {
      Set(text, kEntity, "Color", std::int32_t{1}),
      Set(text, kEntity, "Text", std::string("x")),
      Call(text, kEntity, "GetPoint", {std::int16_t{0}, ObjectPath{point}}),
      Call(text, kEntity, "SetPoint", {std::int16_t{0}, ObjectPath{point}}),
  };
  for (const Reply& reply : refused) {
    EXPECT_TRUE(reply.Failed());
    EXPECT_NE(reply.errorMessage.find("is closed"), std::string::npos) << reply.errorMessage;
  }
  EXPECT_TRUE(host.drawing.writes.empty());
  // The snapshot is still read.
  EXPECT_EQ(EntityValue<std::int32_t>(text, "Color"), 0x020000FF);
}

TEST_F(AutoEntityTest, WhileTheProgramTakesNoChangesWritesAreRefusedAndReadsServed) {
  const std::string entity = MakeEntity(kText);
  const std::string point = Make("AutoPoint");
  host.takesChanges = false;
  EXPECT_EQ(Set(entity, kEntity, "Color", std::int32_t{1}).errorName, automation::kErrorBusy);
  EXPECT_EQ(Set(entity, kEntity, "Text", std::string("x")).errorName, automation::kErrorBusy);
  EXPECT_EQ(Call(entity, kEntity, "SetPoint", {std::int16_t{0}, ObjectPath{point}}).errorName, automation::kErrorBusy);
  // A refused put leaves the object's own copy unchanged too, not just the drawing.
  EXPECT_EQ(EntityValue<std::int32_t>(entity, "Color"), 0x020000FF);
  EXPECT_TRUE(host.drawing.writes.empty());
  // Allowed while busy, because it reads the drawing and changes only the client's point object.
  ASSERT_FALSE(Call(entity, kEntity, "GetPoint", {std::int16_t{1}, ObjectPath{point}}).Failed());
  EXPECT_EQ(std::get<double>(Get(point, kPoint, "x").values.at(0)), 10.0);
}

TEST_F(AutoEntityTest, PointsAreThoseOfTheEntityIdNamesWhateverPointPtrSays) {
  const std::string entity = MakeEntity(kText);
  const std::string point = Make("AutoPoint");
  // A copy, not a reference, so the comparisons below would notice a change to the line's points.
  const auto line = host.drawing.At(kLine).points;
  // pointPtr names the line's first point: the client's member, not the drawing's.
  ASSERT_FALSE(Set(entity, kEntity, "pointPtr", std::int32_t{6}).Failed());
  // Points count from 0, so 3 is the last of the text's four. Were pointPtr used, the answer would
  // not be the text's (10, 2).
  ASSERT_FALSE(Call(entity, kEntity, "GetPoint", {std::int16_t{3}, ObjectPath{point}}).Failed());
  EXPECT_EQ(std::get<double>(Get(point, kPoint, "x").values.at(0)), 10.0);
  EXPECT_EQ(std::get<double>(Get(point, kPoint, "y").values.at(0)), 2.0);
  // Read and written back: unchanged.
  ASSERT_FALSE(Call(entity, kEntity, "SetPoint", {std::int16_t{3}, ObjectPath{point}}).Failed());
  EXPECT_EQ(host.drawing.At(kText).points[3], (std::array<double, 3>{10, 2, 0}));
  // The point object still holds (10, 2, 0) from GetPoint. With x set to 7, SetPoint writes (7, 2,
  // 0) to point 0, so y comes from what was read before.
  ASSERT_FALSE(Set(point, kPoint, "x", 7.0).Failed());
  ASSERT_FALSE(Call(entity, kEntity, "SetPoint", {std::int16_t{0}, ObjectPath{point}}).Failed());
  EXPECT_EQ(host.drawing.At(kText).points[0], (std::array<double, 3>{7, 2, 0}));
  EXPECT_EQ(host.drawing.At(kLine).points, line);

  // A point the entity does not have is refused; a point argument that is
  // no point object leaves everything as it was.
  for (std::int16_t n : {std::int16_t{-1}, std::int16_t{4}, std::int16_t{32767}}) {
    EXPECT_EQ(Call(entity, kEntity, "SetPoint", {n, ObjectPath{point}}).errorName, kInvalidArgs) << n;
    EXPECT_EQ(Call(entity, kEntity, "GetPoint", {n, ObjectPath{point}}).errorName, kInvalidArgs) << n;
  }
  const std::string value = Make("AutoValue");
  // Unlike a bad index, a wrong or empty point argument is no error: the call succeeds and point 1
  // stays (10, 0, 0).
  EXPECT_FALSE(Call(entity, kEntity, "SetPoint", {std::int16_t{1}, ObjectPath{value}}).Failed());
  EXPECT_FALSE(Call(entity, kEntity, "SetPoint", {std::int16_t{1}, ObjectPath{}}).Failed());
  EXPECT_EQ(host.drawing.At(kText).points[1], (std::array<double, 3>{10, 0, 0}));
  EXPECT_EQ(host.drawing.At(kLine).points, line);
}

TEST_F(AutoEntityTest, TextPutKeepsTheFontPartAndIsCutToTheEntitysRoom) {
  const std::string entity = MakeEntity(kText);
  const std::string fontPart = "\x14" "0400000001Sans";
  // The euro sign is three bytes in UTF-8 and becomes a single '?', one for the character and not
  // one for each byte.
  ASSERT_FALSE(Set(entity, kEntity, "Text", std::string("Tea \xE2\x82\xAC 5")).Failed());
  // A character beyond the single-byte range becomes '?'.
  EXPECT_EQ(host.drawing.At(kText).text, "Tea ? 5" + fontPart);
  // The object shows the text as the drawing stored it, not as the client sent it.
  EXPECT_EQ(EntityValue<std::string>(entity, "Text"), "Tea ? 5");
  // Compared with the id the drawing holds now, not with the earlier 7: stringPtr has to follow
  // the text that was put.
  EXPECT_EQ(EntityValue<std::int32_t>(entity, "stringPtr"), host.drawing.At(kText).header.stringId);

  ASSERT_FALSE(Set(entity, kEntity, "Text", std::string(400, 'a')).Failed());
  // The limit covers text and font part together. The font part takes 15 bytes, the marker and 14
  // characters, so the 400 letters are cut to the limit less 15 and the font survives whole.
  EXPECT_EQ(host.drawing.At(kText).text, std::string(automation::kMaxEntityTextBytes - fontPart.size(), 'a') + fontPart);

  // The marker would start a second font part.
  EXPECT_EQ(Set(entity, kEntity, "Text", std::string("a\x14" "b")).errorName, kInvalidArgs);
  EXPECT_EQ(EntityValue<std::string>(entity, "Text"), std::string(automation::kMaxEntityTextBytes - fontPart.size(), 'a'));

  // An entity without a text takes none.
  const std::string line = MakeEntity(kLine);
  // The put succeeds but is dropped: both the object and the drawing keep an empty text.
  ASSERT_FALSE(Set(line, kEntity, "Text", std::string("x")).Failed());
  EXPECT_EQ(EntityValue<std::string>(line, "Text"), "");
  EXPECT_EQ(host.drawing.At(kLine).text, "");
}

}  // namespace
