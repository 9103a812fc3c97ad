// The drawing's members that make helper objects, read entities, select by
// entity and manage the view windows; through a client on a private bus.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/applicationobject.h"
#include "automation/autoentity.h"
#include "automation/autopoint.h"
#include "automation/documentobject.h"
#include "entitiesfake.h"

namespace {

using automation::ViewCommand;
using automationtest::EntitiesBusTest;
using platform::bus::ObjectPath;
using platform::bus::Reply;
using platform::bus::Value;

constexpr std::int32_t kText = 0;
constexpr std::int32_t kLine = 1;
// Members with a short result report failure through it, in a reply that itself succeeded; ShortOf
// therefore passes it on.
constexpr std::int16_t kResultFailed = -1;

using DocumentEntitiesTest = EntitiesBusTest;

// A failed reply gives -100, which is neither the 0 nor the -1 that the members answer with, so it
// cannot be taken for a result.
std::int16_t ShortOf(const Reply& reply) {
  EXPECT_FALSE(reply.Failed()) << reply.errorMessage;
  return reply.Failed() ? std::int16_t{-100} : std::get<std::int16_t>(reply.values.at(0));
}

TEST_F(DocumentEntitiesTest, EachFactoryCallMakesAFreshObjectOfTheCallersOwn) {
  for (const char* factory : {"AutoPoint", "AutoValue"}) {
    const std::string first = Make(factory);
    const std::string second = Make(factory);
    EXPECT_NE(first, second) << factory;
    // rfind with position 0 looks only at the start of the string, so a result of 0 means that the
    // path begins with the prefix.
    EXPECT_EQ(first.rfind("/Halvorine/Object/", 0), 0u) << first;
  }
  EXPECT_NE(MakeEntity(kText), MakeEntity(kText));
  // Two points, two values and two entities, all counted under the client's bus name.
  EXPECT_EQ(registry.HelperCount(client->UniqueName()), 6u);
  // The parameter object comes from the host, which is told the name of the client that asked.
  EXPECT_EQ(Make("AutoParameter"), "/Halvorine/Object/9999");
  EXPECT_EQ(host.parameterCallers, std::vector<std::string>{client->UniqueName()});

  // Another client may not free them; their maker may.
  std::string whyNot;
  // A second connection has a bus name of its own, and ownership goes by that name.
  auto other = platform::bus::SessionBus::ConnectTo(daemon.Address(), &whyNot);
  ASSERT_TRUE(other) << whyNot;
  const std::string point = Make("AutoPoint");
  EXPECT_EQ(other->Call(server->UniqueName(), point, automation::kObjectInterfaceName, "Release", {}).errorName,
            "org.freedesktop.DBus.Error.AccessDenied");
  EXPECT_FALSE(Call(point, automation::kObjectInterfaceName, "Release").Failed());
  // After Release the path itself is gone, so the error is about the object and not about the
  // property.
  EXPECT_EQ(Get(point, kPoint, "x").errorName, "org.freedesktop.DBus.Error.UnknownObject");
}

TEST_F(DocumentEntitiesTest, AClientHoldingTheMostObjectsGetsNoMore) {
  // Filled through the registry directly under the client's name. Only value objects are added,
  // yet points and entities are refused too: the limit is on the sum, not on each class.
  for (std::size_t i = 0; i < automation::ObjectRegistry::kHelpersPerClient; ++i)
    ASSERT_FALSE(registry.AddHelper(std::make_unique<automation::CAutoValue>(), client->UniqueName()).empty());
  for (const char* factory : {"AutoPoint", "AutoValue", "AutoEntity"}) {
    // AutoEntity needs an index; with it given, the limit is the one thing left to refuse.
    const std::vector<Value> arguments =
        factory == std::string("AutoEntity") ? std::vector<Value>{kText} : std::vector<Value>{};
    EXPECT_EQ(CallDocument(factory, arguments).errorName, "org.freedesktop.DBus.Error.LimitsExceeded") << factory;
  }
  EXPECT_EQ(registry.HelperCount(client->UniqueName()), automation::ObjectRegistry::kHelpersPerClient);
}

TEST_F(DocumentEntitiesTest, FactoriesAreMethodsInTheirPlacesSoReadingAllPropertiesMakesNothing) {
  const std::pair<const char*, int> places[] = {
      {"AutoPoint", 75}, {"AutoValue", 76}, {"AutoParameter", 77}, {"AutoEntity", 372}};
  const platform::bus::Interface& table = automation::DocumentInterface();
  for (const auto& [name, id] : places) {
    EXPECT_EQ(automation::DocumentDispatchId(name), id) << name;
    // IndexOf is negative when there is no such member. As properties, the factories would run
    // whenever a client asks for all properties, and each time leave objects behind that count
    // against its limit.
    EXPECT_GE(table.IndexOf(name, platform::bus::MemberKind::kMethod), 0) << name;
    EXPECT_LT(table.IndexOf(name, platform::bus::MemberKind::kProperty), 0) << name;
  }
  // The program's own client takes no dictionary answer: the server has
  // served every property once the answer is back.
  client->Call(server->UniqueName(), documentPath, "org.freedesktop.DBus.Properties", "GetAll",
               {std::string(kDocument)});
  EXPECT_EQ(registry.HelperCount(client->UniqueName()), 0u);
  EXPECT_TRUE(host.parameterCallers.empty());
}

TEST_F(DocumentEntitiesTest, AnIndexThatNamesNoEntityGivesAnEmptyObject) {
  // The drawing has entities 0 and 1, so 2 is the first index past the end; the others are a
  // negative one and the largest the argument can hold.
  for (std::int32_t index : {std::int32_t{2}, std::int32_t{-1}, std::int32_t{2147483647}}) {
    const std::string entity = MakeEntity(index);
    ASSERT_FALSE(entity.empty()) << index;
    // ID -1 and no drawing belong together: without a drawing a put changes the member alone, so
    // the Color put below succeeds and writes nothing.
    EXPECT_EQ(EntityValue<std::int32_t>(entity, "ID"), -1) << index;
    EXPECT_EQ(EntityValue<ObjectPath>(entity, "Document").path, "/") << index;
    EXPECT_EQ(EntityValue<std::int32_t>(entity, "Color"), 0) << index;
    // It writes nowhere.
    EXPECT_FALSE(Set(entity, kEntity, "Color", std::int32_t{3}).Failed());
  }
  EXPECT_TRUE(host.drawing.writes.empty());
}

// GetEntity copies the line's header into an object made for the text. Layer and nPoints become
// the line's, while ID, Text and the target of later writes stay the text's.
TEST_F(DocumentEntitiesTest, GetEntityRefillsTheHeaderAndTheObjectStillWritesToItsOwnEntity) {
  const std::string entity = MakeEntity(kText);
  // Set to a value other than zero first. GetEntity clears the drawing's result word, once, as
  // cleared shows.
  host.drawing.resultWord = 9;
  EXPECT_EQ(ShortOf(CallDocument("GetEntity", {kLine, ObjectPath{entity}})), 0);
  EXPECT_EQ(host.drawing.cleared, 1);
  EXPECT_EQ(EntityValue<std::int16_t>(entity, "Layer"), 1);
  EXPECT_EQ(EntityValue<std::int16_t>(entity, "nPoints"), 2);
  EXPECT_EQ(EntityValue<std::int32_t>(entity, "ID"), kText);
  EXPECT_EQ(EntityValue<std::string>(entity, "Text"), "Caf\xC3\xA9");
  ASSERT_FALSE(Set(entity, kEntity, "Color", std::int32_t{0x02123456}).Failed());
  ASSERT_EQ(host.drawing.writes.size(), 1u);
  EXPECT_EQ(host.drawing.writes[0].index, kText);

  // Bad indices give -1 and leave the object; an object of another class is left too.
  for (std::int32_t index : {std::int32_t{-1}, std::int32_t{2}})
    EXPECT_EQ(ShortOf(CallDocument("GetEntity", {index, ObjectPath{entity}})), kResultFailed) << index;
  EXPECT_EQ(EntityValue<std::int16_t>(entity, "nPoints"), 2);
  const std::string point = Make("AutoPoint");
  // The answer is 0 even though nothing was filled in: only a bad index gives -1, not an object of
  // the wrong class.
  EXPECT_EQ(ShortOf(CallDocument("GetEntity", {kText, ObjectPath{point}})), 0);
  EXPECT_EQ(std::get<double>(Get(point, kPoint, "x").values.at(0)), 0.0);
}

TEST_F(DocumentEntitiesTest, EntityKeepsTheNumberAndGetSelectAnswersMinusOnePastTheSelection) {
  host.drawing.resultWord = 4;
  // The number is kept without a check against the drawing, which has just two entities, and the
  // result word goes from 4 to 0.
  EXPECT_EQ(ShortOf(CallDocument("Entity", {std::int32_t{12}})), 0);
  EXPECT_EQ(host.drawing.currentEntity, 12);
  EXPECT_EQ(host.drawing.resultWord, 0);

  auto selectedAt = [&](std::int32_t n) {
    const Reply reply = CallDocument("GetSelect", {n});
    EXPECT_FALSE(reply.Failed()) << reply.errorMessage;
    return reply.Failed() ? -100 : std::get<std::int32_t>(reply.values.at(0));
  };
  EXPECT_EQ(selectedAt(0), -1);
  // The argument counts through the selection from 0 and the answer is the entity's index: place 1
  // gives 5.
  host.drawing.selected = {1, 5};
  EXPECT_EQ(selectedAt(0), 1);
  EXPECT_EQ(selectedAt(1), 5);
  EXPECT_EQ(selectedAt(2), -1);
  EXPECT_EQ(selectedAt(-1), -1);
}

TEST_F(DocumentEntitiesTest, SelectionAndViewMembersReachTheDrawingAndAreRefusedWhileBusy) {
  host.drawing.views = 3;
  host.drawing.activeView = 2;
  // The replies are not looked at; the checks below go by what the drawing recorded, in this
  // order.
  const auto run = [&] {
    CallDocument("SelectEntity", {kLine, std::int16_t{1}});
    CallDocument("SelectEntity", {std::int32_t{-1}, std::int16_t{0}});
    CallDocument("SelectLastEntity");
    CallDocument("SetActiveView", {std::int16_t{3}});
    CallDocument("CloseView", {std::int16_t{1}});
    CallDocument("MinimizeView", {std::int16_t{1}});
    CallDocument("MaximizeView", {std::int16_t{2}});
    CallDocument("RestoreView", {std::int16_t{3}});
  };
  run();
  using Select = std::pair<std::int32_t, bool>;
  // Any index is passed on, even -1, and the short argument arrives as a bool. SelectLastEntity
  // becomes a select of index 1, the last entity, with false.
  EXPECT_EQ(host.drawing.selects, (std::vector<Select>{{kLine, true}, {-1, false}, {kLine, false}}));
  EXPECT_EQ(host.drawing.activeView, 3);
  EXPECT_EQ(host.drawing.closed, std::vector<std::int16_t>{1});
  using Command = std::pair<std::int16_t, ViewCommand>;
  EXPECT_EQ(host.drawing.viewCommands,
            (std::vector<Command>{{1, ViewCommand::kMinimize}, {2, ViewCommand::kMaximize}, {3, ViewCommand::kRestore}}));
  EXPECT_EQ(ShortOf(CallDocument("GetTotalViews")), 3);
  EXPECT_EQ(ShortOf(CallDocument("GetActiveView")), 3);

  // While a box is open: refused at once, nothing reaches the drawing; reads go on.
  host.takesChanges = false;
  EXPECT_EQ(CallDocument("SelectEntity", {kLine, std::int16_t{0}}).errorName, automation::kErrorBusy);
  EXPECT_EQ(CallDocument("CloseView", {std::int16_t{1}}).errorName, automation::kErrorBusy);
  EXPECT_EQ(CallDocument("MinimizeView", {std::int16_t{1}}).errorName, automation::kErrorBusy);
  // This member has a result, so being busy shows as -1 in it, where the three calls above give
  // the busy error.
  EXPECT_EQ(ShortOf(CallDocument("SelectLastEntity")), kResultFailed);
  // The counts are still those left by run.
  EXPECT_EQ(host.drawing.selects.size(), 3u);
  EXPECT_EQ(host.drawing.closed.size(), 1u);
  EXPECT_EQ(host.drawing.viewCommands.size(), 3u);
  EXPECT_EQ(ShortOf(CallDocument("GetTotalViews")), 3);
  EXPECT_FALSE(CallDocument("GetSelect", {std::int32_t{0}}).Failed());
  // Making an entity object only reads the drawing, so it is served while busy.
  EXPECT_FALSE(CallDocument("AutoEntity", {kText}).Failed());
}

TEST_F(DocumentEntitiesTest, AHostWithoutTheGroupAnswersWithAnError) {
  host.served = false;
  // SelectLastEntity answers -1 when the program is busy, but with no entities to serve it gives a
  // bus error instead.
  for (const char* member : {"GetTotalViews", "SelectLastEntity"})
    EXPECT_EQ(CallDocument(member).errorName, "org.freedesktop.DBus.Error.Failed") << member;
  EXPECT_TRUE(CallDocument("AutoEntity", {kText}).Failed());
  // The failed AutoEntity must not leave an object behind that counts against the client's limit.
  EXPECT_EQ(registry.HelperCount(client->UniqueName()), 0u);
  // The holders need nothing of the drawing.
  EXPECT_FALSE(Make("AutoPoint").empty());
}

}  // namespace
