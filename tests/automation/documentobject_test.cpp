// The drawing's object: the dispatch order of its members, Command by name,
// and the methods that run one command each, with the client's parameter
// object or one of their own; through a client on a private bus.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "automation/documentobject.h"
#include "automation/objectregistry.h"
#include "platform/bus/bus.h"
#include "platform/window/messages.h"
#include "busfixture.h"
#include "parametersfake.h"

namespace {

using automation::CommandForm;
using automation::CommandParameters;
using automation::ObjectRegistry;
using platform::bus::Caller;
using platform::bus::Interface;
using platform::bus::ObjectPath;
using platform::bus::Reply;
using platform::bus::SessionBus;
using platform::bus::Value;

// Checks both what a bus client gets back from the drawing's object and what that object asks of
// its host. A call goes from the client over the bus to the served document, which turns it into
// calls on RecordingHost; the host records them, and the test compares the reply with the record.
// Tests steer the host through its public fields, such as takesChanges and status. The record
// grows through a whole test, so counts hold only from the test's start or from the last clear.
constexpr char kDocumentInterface[] = "Halvorine.Document";
// The same id as the table's entry for "Lines", but reached here through the host's look-up of the
// name "Line".
constexpr std::uint16_t kLineCommand = 10025;
// Neither 0 nor the 60 for "not now", so a reply of 52 can only be the host's own status passed
// on.
constexpr std::int16_t kStatusFailed = 52;

using Parameters = automationtest::FakeParameters;

// One call of RunAutomationCommand as it looked at that moment. The flags are copied because a
// method's own parameter object is gone once the call returns; after that the pointer serves only
// for comparison and must not be followed.
struct Run {
  std::uint16_t commandId;
  const Parameters* parameters;
  std::optional<bool> showCmdLine, incomplete;
  int ownObjectsAlive;
};

// Plays the drawing's part for the served object: answers are fixed or come from its fields, and
// what the tests need to see is recorded.
class RecordingHost : public automation::DocumentHost {
 public:
  bool TakesChanges() const override { return takesChanges; }
  std::int16_t RunAutomationCommand(std::uint16_t id, CommandParameters* p) override {
    // The cast gives null both for no parameter and for one of another class; the run is still
    // recorded, with both flags unset.
    const auto* parameters = dynamic_cast<const Parameters*>(p);
    runs.push_back({id, parameters, parameters ? parameters->given.showCmdLine : std::nullopt,
                    parameters ? parameters->incomplete : std::nullopt, ownAlive});
    return status;
  }
  // Each object made here gets the address of ownAlive, which is how a test sees that one exists
  // during the run and none after it.
  std::unique_ptr<CommandParameters> MakeParameters() override { return std::make_unique<Parameters>(&ownAlive); }
  Reply NewAutoParameter(const Caller& caller) override {
    // The caller's unique bus name, which a test can compare with the client's own.
    newParameterCallers.push_back(caller.uniqueName);
    return Reply::Of({ObjectPath{"/Halvorine/Object/77"}});
  }
  std::vector<std::string> newParameterCallers;
  std::int16_t SetPoint(double x, double y, double z) override {
    points.push_back({x, y, z});
    return 0;
  }
  std::int16_t EnteredPointCount() override { return static_cast<std::int16_t>(points.size()); }
  // Past 32767 on purpose: cut to 16 bits it would come out as 4464.
  std::int32_t EntityCount() override { return 70000; }
  bool IsModified() override { return true; }
  bool IsAnythingSelected() override { return selected > 0; }
  std::int32_t SelectedCount() override { return selected; }
  std::int16_t ClearSelection() override {
    selected = 0;
    return 0;
  }
  std::int32_t selected = 3;
  std::vector<std::array<double, 3>> points;
  // 0 stands for no such command. The counter shows whether a name was refused before the host was
  // asked at all.
  std::uint16_t CommandIdFromName(const std::string& name) override {
    ++lookUps;
    return name == "Line" ? kLineCommand : 0;
  }

  bool takesChanges = true;
  std::int16_t status = 0;
  int ownAlive = 0;
  int lookUps = 0;
  std::vector<Run> runs;
};

class DocumentObjectTest : public automationtest::DocumentBusTest<RecordingHost> {
 protected:
  void SetUp() override {
    DocumentBusTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it must be
    // checked here, or Serve would run on a fixture that isn't set up.
    if (IsSkipped() || HasFatalFailure()) return;
    Serve();
  }
};

TEST_F(DocumentObjectTest, MembersKeepTheirPlaceInTheWholeOrder) {
  // The last member, GetViewIndex, has number 501 too, so numbers start at 1. A member put in or
  // taken out would shift the number of each one after it.
  EXPECT_EQ(automation::DocumentMemberOrder().size(), 501u);
  struct Expected {
    const char* name;
    int dispatchId;
  };
  // Picked at the ends and where one group meets the next: 97 to 98 and 130 to 132. An unknown
  // name gives 0.
  for (const Expected& e : {Expected{"Color", 1}, Expected{"DragAsBox", 97}, Expected{"Dummy98", 98},
                            Expected{"Dummy130", 130}, Expected{"Command", 131}, Expected{"Box", 132},
                            Expected{"GetViewIndex", 501}, Expected{"NoSuchMember", 0}})
    EXPECT_EQ(automation::DocumentDispatchId(e.name), e.dispatchId) << e.name;
  // The served table is in that order, each member with its own number.
  const Interface& served = document.DispatchInterface();
  // Starting at 0 also catches a served member without a place in the order, since its number
  // would be 0. Gaps are allowed, duplicates aren't.
  int last = 0;
  for (const auto& m : served.members) {
    EXPECT_GT(m.dispatchId, last) << m.name;
    EXPECT_EQ(m.dispatchId, automation::DocumentDispatchId(m.name)) << m.name;
    last = m.dispatchId;
  }
  const std::string xml = platform::bus::InterfaceXml(served);
  // Compared to the letter, line breaks and indentation included: Box takes no input, so its
  // 16-bit status comes first, followed by the number.
  EXPECT_NE(xml.find("<method name=\"Box\">\n      <arg name=\"status\" type=\"n\" direction=\"out\"/>\n"
                     "      <annotation name=\"Halvorine.DispatchId\" value=\"132\"/>"),
            std::string::npos);
}

TEST_F(DocumentObjectTest, EveryCommandMethodRunsItsCommand) {
  for (const automation::CommandMethod& method : automation::DocumentCommandMethods()) {
    // Stays empty for the remaining form, whose methods take no arguments, such as Box. An empty
    // ObjectPath means no parameter object.
    std::vector<Value> arguments;
    if (method.form == CommandForm::kB) arguments = {ObjectPath{}, false};
    if (method.form == CommandForm::kC) arguments = {false};
    if (method.form == CommandForm::kD || method.form == CommandForm::kLoadSymbol)
      arguments = {ObjectPath{}, false, false};
    // Cleared for each method, so that exactly one run, and the right one, belongs to the call
    // below.
    host.runs.clear();
    EXPECT_EQ(Short(Call(std::string(method.name), arguments)), 0) << method.name;
    ASSERT_EQ(host.runs.size(), 1u) << method.name;
    EXPECT_EQ(host.runs[0].commandId, method.commandId) << method.name;
  }
  // A few by hand against the list: Box, Circle4, Lines, Merge, Quit.
  for (const auto& expected : std::vector<std::pair<std::string, std::uint16_t>>{
           {"Box", 10029}, {"Circle4", 10474}, {"Lines", 10025}, {"Merge", 10043}, {"Quit", 57665}}) {
    // The loop above takes name and id from the same table and can't notice a wrong id in it;
    // these written-out ids can.
    const auto& methods = automation::DocumentCommandMethods();
    const auto found =
        std::find_if(methods.begin(), methods.end(), [&](const auto& m) { return m.name == expected.first; });
    ASSERT_NE(found, methods.end()) << expected.first;
    EXPECT_EQ(found->commandId, expected.second) << expected.first;
  }
}

TEST_F(DocumentObjectTest, TheClientsParameterObjectOrTheMethodsOwnCarriesTheFlags) {
  // Form B: the client's object takes show dialog; form D incomplete too.
  EXPECT_EQ(Short(Call("Circle4", {ObjectPath{parameterPath}, false})), 0);
  EXPECT_EQ(Short(Call("Curve", {ObjectPath{parameterPath}, true, true})), 0);
  // Load Symbol ignores its third argument.
  parameters->incomplete.reset();
  // The client's object lives on between calls and still held the true from Curve. Only after the
  // reset above does an unset flag in runs[2] show that the third argument was left alone.
  EXPECT_EQ(Short(Call("LoadSymbol", {ObjectPath{parameterPath}, true, true})), 0);
  // An object of another class, or none, counts as no parameter.
  EXPECT_EQ(Short(Call("Circle4", {ObjectPath{documentPath}, false})), 0);
  // Form C: an object of the method's own, alive for the run only.
  EXPECT_EQ(Short(Call("Lines", {true})), 0);
  // In call order: Circle4, Curve, LoadSymbol, Circle4 with the document's path, Lines. The
  // indexes below rely on it.
  ASSERT_EQ(host.runs.size(), 5u);
  EXPECT_EQ(host.runs[0].parameters, parameters);
  // An unset optional doesn't equal false, so this also proves that the flag was set.
  EXPECT_EQ(host.runs[0].showCmdLine, false);
  EXPECT_EQ(host.runs[1].showCmdLine, true);
  EXPECT_EQ(host.runs[1].incomplete, true);
  EXPECT_EQ(host.runs[2].showCmdLine, true);
  EXPECT_FALSE(host.runs[2].incomplete.has_value());
  EXPECT_EQ(host.runs[3].parameters, nullptr);
  EXPECT_NE(host.runs[4].parameters, nullptr);
  // The single argument of form C arrives as incomplete, not as showCmdLine.
  EXPECT_EQ(host.runs[4].incomplete, true);
  EXPECT_EQ(host.runs[4].ownObjectsAlive, 1);
  EXPECT_EQ(host.ownAlive, 0);
}

TEST_F(DocumentObjectTest, EachCallOfAutoParameterMakesAnObjectForItsCaller) {
  // Two reads, so that a reply kept from the first would show up as a missing second caller.
  for (int read = 0; read < 2; ++read) {
    const Reply reply = client->Call(server->UniqueName(), documentPath, kDocumentInterface, "AutoParameter", {});
    ASSERT_FALSE(reply.Failed()) << reply.errorMessage;
    EXPECT_EQ(std::get<ObjectPath>(reply.values.at(0)).path, "/Halvorine/Object/77");
  }
  EXPECT_EQ(host.newParameterCallers, (std::vector<std::string>(2, client->UniqueName())));
  EXPECT_EQ(automation::DocumentDispatchId("AutoParameter"), 77);
}

TEST_F(DocumentObjectTest, SetPointsEntersAllItsPointsOrNone) {
  const std::vector<double> xs{1, 2, 3}, ys{4, 5, 6}, zs{7, 8, 9};
  struct Case {
    std::int16_t count;
    std::vector<double> zs;
    std::int16_t result;
    std::size_t entered;
  };
  // The result is the number of points entered. A count below the arrays' length takes that many,
  // so 2 of 3 enters two; one longer than any of the three arrays, as 4 of 3 or 3 with two z
  // values, enters none.
  for (const Case& c : {Case{3, zs, 3, 3}, Case{2, zs, 2, 2}, Case{0, zs, 0, 0}, Case{-1, zs, 0, 0},
                        Case{4, zs, 0, 0}, Case{3, {7, 8}, 0, 0}}) {
    host.points.clear();
    EXPECT_EQ(Short(Call("SetPoints", {c.count, xs, ys, c.zs})), c.result) << c.count;
    EXPECT_EQ(host.points.size(), c.entered) << c.count;
  }
  host.points.clear();
  EXPECT_EQ(Short(Call("SetPoint", {1.5, -2.0, 0.25})), 0);
  ASSERT_EQ(host.points.size(), 1u);
  EXPECT_EQ(host.points[0], (std::array<double, 3>{1.5, -2.0, 0.25}));
  // Counts the one point entered by SetPoint after the clear.
  EXPECT_EQ(Short(Call("GetPointSetNum", {})), 1);
  // The reads: a long count past a short's range, the modified flag.
  const Reply count = Call("GetEntityCount", {});
  ASSERT_FALSE(count.Failed());
  EXPECT_EQ(std::get<std::int32_t>(count.values.at(0)), 70000);
  EXPECT_TRUE(std::get<bool>(Call("IsDrawingChanged", {}).values.at(0)));
  EXPECT_TRUE(std::get<bool>(Call("IsAnythingSelected", {}).values.at(0)));
  EXPECT_EQ(std::get<std::int32_t>(Call("GetSelectedEntitiesNo", {}).values.at(0)), 3);
  EXPECT_EQ(Short(Call("ClearSelection", {})), 0);
  EXPECT_FALSE(std::get<bool>(Call("IsAnythingSelected", {}).values.at(0)));
  // A number that is not finite never reaches the drawing.
  EXPECT_EQ(Call("SetPoint", {std::numeric_limits<double>::infinity(), 0.0, 0.0}).errorName,
            platform::bus::kErrorInvalidArgs);
  host.takesChanges = false;
  EXPECT_EQ(Short(Call("SetPoint", {0.0, 0.0, 0.0})), automation::kResultFailed);
  // SetPoints reports a refusal as 0 points entered, where SetPoint answers with kResultFailed.
  EXPECT_EQ(Short(Call("SetPoints", {std::int16_t{3}, xs, ys, zs})), 0);
  // Still the single point from before: neither the infinite number nor the two refused calls
  // added one.
  EXPECT_EQ(host.points.size(), 1u);
}

TEST_F(DocumentObjectTest, CommandByNameAndTheStatusesAClientSees) {
  EXPECT_EQ(Short(Call("Command", {std::string("Line"), ObjectPath{parameterPath}})), 0);
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].commandId, kLineCommand);
  EXPECT_EQ(host.runs[0].parameters, parameters);
  EXPECT_EQ(Short(Call("Command", {std::string("nosuch"), ObjectPath{}})), automation::kStatusNoSuchCommand);
  // A name too long for any command is none, without a look-up.
  const int lookUps = host.lookUps;
  // One byte over the limit, the shortest name that must be refused by length.
  EXPECT_EQ(Short(Call("Command", {std::string(automation::kMaxCommandNameBytes + 1, 'L'), ObjectPath{}})),
            automation::kStatusNoSuchCommand);
  EXPECT_EQ(host.lookUps, lookUps);
  // The command path's own status reaches the client.
  host.status = kStatusFailed;
  EXPECT_EQ(Short(Call("Box", {})), kStatusFailed);
  // While the program takes no changes: 60 at once, nothing run.
  host.takesChanges = false;
  // Box has just run above, so the list must be emptied for the check that nothing runs.
  host.runs.clear();
  EXPECT_EQ(Short(Call("Box", {})), automation::kStatusNotNow);
  // A name the host knows, so the refusal can't come from the look-up.
  EXPECT_EQ(Short(Call("Command", {std::string("Line"), ObjectPath{}})), automation::kStatusNotNow);
  EXPECT_TRUE(host.runs.empty());
  // Wrong argument types never reach the drawing.
  EXPECT_EQ(Call("Circle4", {std::string("x"), false}).errorName, platform::bus::kErrorInvalidArgs);
}

}  // namespace
