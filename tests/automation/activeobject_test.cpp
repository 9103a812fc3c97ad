// The served objects' paths and lifetimes, and the active document across
// running copies: two copies (two connections, each with its registry and
// registrar) on a private bus, and a client asking "Halvorine.Document" for
// its active document's file name.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "automation/activeobject.h"
#include "automation/objectregistry.h"
#include "platform/bus/bus.h"
#include "platform/window/messages.h"
#include "support/busdaemon.h"
#include "busfixture.h"

namespace {

using automation::ActiveObjectRegistrar;
using automation::ActiveObjectStack;
using automation::AutomationObject;
using automation::ObjectRegistry;
using platform::bus::Access;
using platform::bus::Caller;
using platform::bus::Interface;
using platform::bus::Member;
using platform::bus::MemberKind;
using platform::bus::ObjectPath;
using platform::bus::Reply;
using platform::bus::SessionBus;
using platform::bus::Value;

using automationtest::PumpUntil;

Interface NamedInterface(const std::string& name) {
  Interface i;
  i.name = name;
  i.members.push_back(platform::bus::PropertyMember("FileName", "s", false));
  return i;
}

// A drawing's object: it answers its file name.
class FakeDocument : public AutomationObject {
 public:
  explicit FakeDocument(std::string name) : name_(std::move(name)) {}
  const Interface& DispatchInterface() const override {
    static const Interface kInterface = NamedInterface("Halvorine.Document");
    return kInterface;
  }
  Reply Invoke(int, Access, std::vector<Value>&, const Caller&) override { return Reply::Of({name_}); }

 private:
  std::string name_;
};

// A helper object; its member may run code of the test while it runs.
class FakeHelper : public AutomationObject {
 public:
  const Interface& DispatchInterface() const override {
    static const Interface kInterface = NamedInterface("Halvorine.AutoValue");
    return kInterface;
  }
  Reply Invoke(int, Access, std::vector<Value>&, const Caller&) override {
    if (duringCall) duringCall();
    return Reply::Of({text});  // reads the object after the call's work
  }
  std::function<void()> duringCall;
  std::string text = "value";
};

TEST(ObjectRegistry, PathsAreNeverUsedTwiceAndAFreedOrForeignPathIsNone) {
  ObjectRegistry registry;
  FakeDocument a("a.hv"), b("b.hv");
  EXPECT_EQ(registry.AddDocument(a), "/Halvorine/Document/1");
  const std::string second = registry.AddDocument(b);
  EXPECT_EQ(second, "/Halvorine/Document/2");
  registry.RemoveDocument(b);
  EXPECT_EQ(registry.Find(ObjectPath{second}), nullptr);
  EXPECT_EQ(registry.AddDocument(b), "/Halvorine/Document/3");

  const std::string helper = registry.AddHelper(std::make_unique<FakeHelper>(), ":1.5");
  EXPECT_EQ(helper, "/Halvorine/Object/1");
  EXPECT_NE(registry.FindAs<FakeHelper>(ObjectPath{helper}), nullptr);
  // One of another class, none, and a path never used count as none.
  EXPECT_EQ(registry.FindAs<FakeDocument>(ObjectPath{helper}), nullptr);
  EXPECT_EQ(registry.Find(ObjectPath{}), nullptr);
  EXPECT_EQ(registry.Find(ObjectPath{"/Halvorine/Object/99"}), nullptr);
  EXPECT_EQ(registry.PathOf(registry.Find(ObjectPath{helper})).path, helper);
  EXPECT_EQ(registry.PathOf(nullptr).path, "/");

  // Only the maker releases it; the number is not given out again.
  EXPECT_FALSE(registry.Release(helper, ":1.6"));
  EXPECT_TRUE(registry.Release(helper, ":1.5"));
  EXPECT_EQ(registry.Find(ObjectPath{helper}), nullptr);
  EXPECT_EQ(registry.AddHelper(std::make_unique<FakeHelper>(), ":1.5"), "/Halvorine/Object/2");
}

TEST(ObjectRegistry, AClientHoldsAtMostItsShareAndLeavingFreesOnlyItsOwn) {
  ObjectRegistry registry;
  for (std::size_t i = 0; i < ObjectRegistry::kHelpersPerClient; ++i)
    ASSERT_FALSE(registry.AddHelper(std::make_unique<FakeHelper>(), ":1.7").empty()) << i;
  EXPECT_TRUE(registry.AddHelper(std::make_unique<FakeHelper>(), ":1.7").empty());
  const std::string other = registry.AddHelper(std::make_unique<FakeHelper>(), ":1.8");
  ASSERT_FALSE(other.empty());
  registry.ClientGone(":1.7");
  EXPECT_EQ(registry.HelperCount(":1.7"), 0u);
  EXPECT_NE(registry.Find(ObjectPath{other}), nullptr);
  EXPECT_FALSE(registry.AddHelper(std::make_unique<FakeHelper>(), ":1.7").empty());
}

TEST(ObjectRegistry, AHelperFreedWhileItsMemberRunsLivesUntilTheMemberReturns) {
  ObjectRegistry registry;
  auto made = std::make_unique<FakeHelper>();
  FakeHelper* helper = made.get();
  const std::string path = registry.AddHelper(std::move(made), ":1.9");
  // The client leaves while the member waits (its nested loop served the
  // bus's notice): the member still reads its own fields afterwards.
  helper->duringCall = [&] { registry.ClientGone(":1.9"); };
  std::vector<Value> none;
  const Reply reply = registry.Invoke(path, helper->DispatchInterface(), 0, Access::kGet, none, Caller{":1.9"});
  ASSERT_FALSE(reply.Failed());
  EXPECT_EQ(std::get<std::string>(reply.values[0]), "value");
  EXPECT_EQ(registry.Find(ObjectPath{path}), nullptr);
}

// One running copy: its connection, objects, order and registrar.
struct Copy {
  explicit Copy(const std::string& address) {
    std::string whyNot;
    bus = SessionBus::ConnectTo(address, &whyNot);
    if (!bus) return;
    bus->Serve(automation::kRootPath, registry);
    stack = std::make_unique<ActiveObjectStack>(*bus, automation::kActiveDocumentName);
    registrar = std::make_unique<ActiveObjectRegistrar>(
        *stack, [this](AutomationObject* document) { registry.SetActiveDocument(document); });
    stack->WatchChanges([this] { registrar->OnBroadcast(); });
  }
  ~Copy() {
    registrar.reset();
    stack.reset();
  }
  ObjectRegistry registry;
  std::unique_ptr<SessionBus> bus;
  std::unique_ptr<ActiveObjectStack> stack;
  std::unique_ptr<ActiveObjectRegistrar> registrar;
};

class ActiveDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::EnsureEventLoopApplication();
    if (!daemon.Running()) GTEST_SKIP() << "dbus-daemon is not installed (scripts/install-deps.sh brings it)";
    a = std::make_unique<Copy>(daemon.Address());
    b = std::make_unique<Copy>(daemon.Address());
    std::string whyNot;
    client = SessionBus::ConnectTo(daemon.Address(), &whyNot);
    ASSERT_TRUE(a->bus && b->bus && client) << whyNot;
  }
  void TearDown() override {
    client.reset();
    b.reset();
    a.reset();
  }
  // The file name of the document the client reaches as the active one
  // ("" when there is none).
  std::string Active() {
    const Reply reply = client->GetProperty(automation::kActiveDocumentName, automation::kActiveDocumentPath,
                                            "Halvorine.Document", "FileName");
    return reply.Failed() ? std::string() : std::get<std::string>(reply.values.at(0));
  }
  bool ActiveBecomes(const std::string& name) {
    return PumpUntil([&] { return Active() == name; });
  }

  testsupport::BusDaemon daemon;
  std::unique_ptr<Copy> a, b;
  std::unique_ptr<SessionBus> client;
  FakeDocument docA{"a.hv"}, docB{"b.hv"};
};

TEST_F(ActiveDocumentTest, TheCopyTheUserWorkedInLastServesItsDrawing) {
  a->registrar->Register(&docA);
  EXPECT_TRUE(ActiveBecomes("a.hv"));
  b->registrar->Register(&docB);
  EXPECT_TRUE(ActiveBecomes("b.hv"));
  EXPECT_TRUE(PumpUntil([&] { return !a->registrar->Registered(); }));
  EXPECT_EQ(a->registrar->Remembered(), &docA);

  // Back to the first copy: it is on top again and serves its drawing.
  a->registrar->OnAppActivate();
  EXPECT_TRUE(ActiveBecomes("a.hv"));
  EXPECT_TRUE(PumpUntil([&] { return a->registrar->Registered() && !b->registrar->Registered(); }));

  // A second view of the same drawing registers it again, still on top.
  a->registrar->Register(&docA);
  EXPECT_TRUE(a->registrar->Registered());
  EXPECT_TRUE(ActiveBecomes("a.hv"));
}

TEST_F(ActiveDocumentTest, ClosingTheRegisteredDrawingHandsOverToTheNextCopy) {
  a->registrar->Register(&docA);
  b->registrar->Register(&docB);
  ASSERT_TRUE(ActiveBecomes("b.hv"));
  b->registrar->Revoke(&docB);
  EXPECT_EQ(b->registrar->Remembered(), nullptr);
  EXPECT_TRUE(ActiveBecomes("a.hv"));
  // The closed drawing is never registered later, however the order goes.
  b->registrar->OnAppActivate();
  EXPECT_TRUE(PumpUntil([&] { return Active().empty(); }));
  EXPECT_FALSE(b->registrar->Registered());
}

TEST_F(ActiveDocumentTest, ACopyThatEndsFreesTheName) {
  a->registrar->Register(&docA);
  b->registrar->Register(&docB);
  ASSERT_TRUE(ActiveBecomes("b.hv"));
  // As a crash would: the connection goes without a word.
  b->bus->Disconnect();
  EXPECT_TRUE(ActiveBecomes("a.hv"));
}

}  // namespace
