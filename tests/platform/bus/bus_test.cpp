// The session bus layer on a private bus daemon: calls with every value
// type, checked arguments, properties, introspection (read back by gdbus
// and checked against the bus's document type by xmllint), names queued and
// pushed, callers leaving, the bus going, and calls served while a member
// waits in a nested loop.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QMetaObject>
#include <QVariant>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/bus/bus.h"
#include "support/busdaemon.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"

namespace {

using platform::bus::Access;
using platform::bus::Argument;
using platform::bus::Caller;
using platform::bus::Interface;
using platform::bus::Member;
using platform::bus::MemberKind;
using platform::bus::NameRequest;
using platform::bus::ObjectPath;
using platform::bus::Reply;
using platform::bus::SessionBus;
using platform::bus::Value;

constexpr char kRoot[] = "/Test";
constexpr char kService[] = "Halvorine.Test";
// The same limit is the timeout of each D-Bus call sent here and the longest a pump runs, so an
// answer that does not come fails a test instead of hanging it.
constexpr int kWaitLimitMs = 20000;

// Pumps the message loop until the condition holds (or the limit passes).
template <typename Condition>
bool PumpUntil(Condition done) {
  // The condition is tested before the clock, so one that already holds succeeds without handling
  // an event. A handler run by processEvents may itself pump; the time it takes counts against
  // this timer, which is looked at again only when it returns.
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > kWaitLimitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

Member Method(std::string name, std::vector<Argument> arguments) {
  return platform::bus::MethodMember(std::move(name), std::move(arguments));
}

Member Property(std::string name, std::string type, bool writable) {
  return platform::bus::PropertyMember(std::move(name), std::move(type), writable);
}

// The tree and the introspection test each build their own copy from here, so the XML expected and
// the XML served come from one table.
Interface TestInterface() {
  Interface i;
  i.name = kService;
  // Order matters: Invoke gets a member's position in this list, and the introspection test
  // expects dispatch id 6 for Release, which stands at index 5. A member put in before it shifts
  // both numbers. Echo's seven results repeat the types of its seven arguments in the same order,
  // so the arguments can go back as they are.
  i.members = {
      Method("Echo", {{"n", "n"}, {"i", "i"}, {"d", "d"}, {"b", "b"}, {"s", "s"}, {"o", "o"}, {"ad", "ad"},
                      {"rn", "n", true}, {"ri", "i", true}, {"rd", "d", true}, {"rb", "b", true},
                      {"rs", "s", true}, {"ro", "o", true}, {"rad", "ad", true}}),
      Property("Count", "i", true),
      Method("MakeObject", {{"object", "o", true}}),
      Property("Name", "s", false),
      Method("WaitForRelease", {{"released", "n", true}}),
      Method("Release", {}),
      // Last in the table and first by name; one whose read fails.
      Property("Amount", "d", false),
      Property("Absent", "i", false),
  };
  return i;
}

// A test tree: the root object, and objects it makes at /Test/Object/N.
class TestTree : public platform::bus::ObjectTree {
 public:
  TestTree() : interface_(TestInterface()) {}

  // One Interface serves the root and each made object; the pointers lead into this tree, so it
  // has to outlive their use. An empty result means no object: /Test/Object has children but no
  // interface, and a call to /Test/Nothing is answered with the unknown object error.
  std::vector<const Interface*> InterfacesAt(const std::string& path) override {
    if (path == kRoot || made_.count(path)) return {&interface_};
    return {};
  }
  // Children are single path parts, not whole paths: the root gives "Object" once something is
  // made, and /Test/Object gives "1" for /Test/Object/1. They come in the map's text order, so
  // "10" would stand before "2".
  std::vector<std::string> ChildrenOf(const std::string& path) override {
    if (path == kRoot && !made_.empty()) return {"Object"};
    if (path == std::string(kRoot) + "/Object") {
      std::vector<std::string> names;
      for (const auto& [made, unused] : made_) names.push_back(made.substr(made.rfind('/') + 1));
      return names;
    }
    return {};
  }
  // The index is turned back into a name through the table, and the branches go by name. Only
  // Count looks at the access, since it is the one property that can be written.
  Reply Invoke(const std::string& path, const Interface&, int index, Access access, std::vector<Value>& arguments,
               const Caller& caller) override {
    // Counted before any branch, so a count of 0 proves that a refused call did not get as far as
    // the object.
    ++invocations;
    lastCaller = caller.uniqueName;
    const std::string& name = interface_.members[static_cast<std::size_t>(index)].name;
    if (name == "Echo") return Reply::Of(arguments);
    if (name == "Count") {
      if (access == Access::kSet) count = std::get<std::int32_t>(arguments[0]);
      return Reply::Of({count});
    }
    // Answers with the object's own path, which lets a test tell which object was reached.
    if (name == "Name") return Reply::Of({path});
    if (name == "Amount") return Reply::Of({2.5});
    if (name == "MakeObject") {
      // The number goes up before it is used, so the first object is /Test/Object/1.
      const std::string made = std::string(kRoot) + "/Object/" + std::to_string(++lastObject);
      made_[made] = true;
      return Reply::Of({ObjectPath{made}});
    }
    if (name == "WaitForRelease") {
      // A member that waits in a nested loop, as a command run for a
      // client does; further calls are served meanwhile.
      waiting = true;
      // Queued, so that the callback runs from the pump below, inside the nested loop, and not
      // before it starts.
      if (onWait) QMetaObject::invokeMethod(QCoreApplication::instance(), onWait, Qt::QueuedConnection);
      // The flag is not reset, so once Release has come a later wait on this tree ends at once.
      // When the limit passes first, the reply carries 0 instead of 1.
      PumpUntil([this] { return released; });
      waiting = false;
      return Reply::Of({static_cast<std::int16_t>(released ? 1 : 0)});
    }
    if (name == "Release") {
      released = true;
      return Reply::Of({});
    }
    // Absent has no branch above and ends here; this is the failing read that GetAll has to leave
    // out.
    return Reply::Error(platform::bus::kErrorFailed, "unexpected member");
  }

  int invocations = 0;
  std::int32_t count = 7;
  bool waiting = false;
  bool released = false;
  std::string lastCaller;
  std::function<void()> onWait;  // run from the waiting member's loop

 private:
  Interface interface_;
  // Keyed by full object path; only the keys are used.
  std::map<std::string, bool> made_;
  int lastObject = 0;
};

// Server and client share one process and one thread but have separate connections to a private
// daemon, so a blocking call would keep the server from answering it. Members are destroyed in
// reverse order: the daemon is declared first and goes last, and the tree outlives the server that
// calls it.
class BusTest : public ::testing::Test {
 protected:
  // A missing daemon skips the test, while a daemon that runs but cannot be used fails it. After a
  // skip the server and client are still null when TearDown runs.
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    if (!daemon.Running()) GTEST_SKIP() << "dbus-daemon is not installed (scripts/install-deps.sh brings it)";
    std::string whyNot;
    server = SessionBus::ConnectTo(daemon.Address(), &whyNot);
    ASSERT_TRUE(server) << whyNot;
    ASSERT_TRUE(server->Serve(kRoot, tree));
    // Qt hands back the existing connection when a name is used again, so the counter gives each
    // test a connection of its own.
    client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
        QString::fromStdString(daemon.Address()), QStringLiteral("bus-test-client-%1").arg(++clients)));
    ASSERT_TRUE(client->isConnected());
  }
  void TearDown() override {
    // The client is null after a skipped set-up and in the test that disconnects it itself. Qt
    // closes the connection only when the last QDBusConnection referring to it is gone, hence the
    // reset that follows.
    if (client) QDBusConnection::disconnectFromBus(client->name());
    client.reset();
    server.reset();
  }

  // Addressed to the server's unique name, so the tests need not own a well-known name to reach
  // it.
  QDBusMessage NewCall(const QString& member, const QString& interface = QString::fromLatin1(kService),
                       const QString& path = QString::fromLatin1(kRoot)) {
    return QDBusMessage::createMethodCall(QString::fromStdString(server->UniqueName()), path, interface, member);
  }
  // Sends the call and pumps the loop (the server runs in this thread too)
  // until its answer arrives.
  QDBusMessage Send(const QDBusMessage& call) {
    // Sent without blocking, because the answer is produced by the event loop pumped on the next
    // line. If the limit passes, the expectation fails and reply() gives an invalid message, which
    // the callers' type checks then catch.
    QDBusPendingCall pending = client->asyncCall(call, kWaitLimitMs);
    EXPECT_TRUE(PumpUntil([&] { return pending.isFinished(); }));
    return pending.reply();
  }
  QDBusMessage GetProperty(const QString& name) {
    QDBusMessage call = NewCall(QStringLiteral("Get"), QStringLiteral("org.freedesktop.DBus.Properties"));
    call << QString::fromLatin1(kService) << name;
    return Send(call);
  }
  QDBusMessage SetProperty(const QString& name, const QVariant& value) {
    QDBusMessage call = NewCall(QStringLiteral("Set"), QStringLiteral("org.freedesktop.DBus.Properties"));
    // The value is wrapped twice: QDBusVariant makes it travel as type "v", which Set requires,
    // and the outer QVariant lets it be appended. A bare 12 would go out as a plain "i".
    call << QString::fromLatin1(kService) << name << QVariant::fromValue(QDBusVariant(value));
    return Send(call);
  }

  testsupport::BusDaemon daemon;
  TestTree tree;
  std::unique_ptr<SessionBus> server;
  std::unique_ptr<QDBusConnection> client;
  static inline int clients = 0;
};

// The explicit short makes the first argument an "n" and not an "i". 70000 does not fit 16 bits
// and the text is not plain ASCII, so a narrowed integer or a wrong text encoding would show in
// the echo. The number and the list come from the caller, so that the refusal test can put in
// values that are not finite.
QDBusMessage& AddEcho(QDBusMessage& call, double d, const QList<double>& list) {
  call << QVariant::fromValue<short>(-3) << 70000 << d << true << QStringLiteral("Zażółć") 
       << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/Halvorine/Object/5"))) << QVariant::fromValue(list);
  return call;
}

TEST_F(BusTest, EveryValueTypeGoesThereAndBack) {
  QDBusMessage call = NewCall(QStringLiteral("Echo"));
  AddEcho(call, 2.5, {1.0, -2.25, 1e300});
  const QDBusMessage reply = Send(call);
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  // Eight characters but seven arguments, as "ad" is one type.
  EXPECT_EQ(reply.signature(), QStringLiteral("nidbsoad"));
  const QList<QVariant> out = reply.arguments();
  ASSERT_EQ(out.size(), 7);
  EXPECT_EQ(out[0].value<short>(), -3);
  EXPECT_EQ(out[1].toInt(), 70000);
  EXPECT_EQ(out[2].toDouble(), 2.5);
  EXPECT_TRUE(out[3].toBool());
  EXPECT_EQ(out[4].toString(), QStringLiteral("Zażółć"));
  EXPECT_EQ(out[5].value<QDBusObjectPath>().path(), QStringLiteral("/Halvorine/Object/5"));
  QList<double> list;
  // The array arrives still marshalled, as a QDBusArgument, and has to be streamed out before it
  // can be compared.
  out[6].value<QDBusArgument>() >> list;
  EXPECT_EQ(list, (QList<double>{1.0, -2.25, 1e300}));
  // The unique name the bus gave the client is the one the tree was told, so Invoke can tell
  // callers apart.
  EXPECT_EQ(tree.lastCaller, client->baseService().toStdString());
}

TEST_F(BusTest, WrongArgumentsAndNumbersThatAreNotFiniteAreRefusedBeforeTheObjectSeesThem) {
  struct Case {
    const char* what;
    double d;
    QList<double> list;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The two scalar cases send an empty list and the two list cases a finite scalar, so each
  // refusal has a single cause.
  for (const Case& c : {Case{"NaN", nan, {}}, Case{"infinity", inf, {}}, Case{"NaN in the list", 1.0, {1.0, nan}},
                        Case{"-infinity in the list", 1.0, {-inf}}}) {
    QDBusMessage call = NewCall(QStringLiteral("Echo"));
    AddEcho(call, c.d, c.list);
    const QDBusMessage reply = Send(call);
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.what;
    EXPECT_EQ(reply.errorName().toStdString(), platform::bus::kErrorInvalidArgs) << c.what;
  }
  QDBusMessage short_ = NewCall(QStringLiteral("Echo"));
  // Two arguments of type "i" where Echo takes seven, the first of them an "n".
  short_ << 1 << 2;
  EXPECT_EQ(Send(short_).errorName().toStdString(), platform::bus::kErrorInvalidArgs);
  EXPECT_EQ(Send(NewCall(QStringLiteral("NoSuchMember"))).errorName().toStdString(), platform::bus::kErrorUnknownMethod);
  // Member and interface exist, so only the path can be the cause of this error.
  EXPECT_EQ(Send(NewCall(QStringLiteral("Release"), QString::fromLatin1(kService), QStringLiteral("/Test/Nothing")))
                .errorName()
                .toStdString(),
            platform::bus::kErrorUnknownObject);
  EXPECT_EQ(tree.invocations, 0);
}

TEST_F(BusTest, PropertiesAreReadWrittenAndReadOnlyOnesRefuseAPut) {
  QDBusMessage got = GetProperty(QStringLiteral("Count"));
  ASSERT_EQ(got.type(), QDBusMessage::ReplyMessage) << got.errorMessage().toStdString();
  EXPECT_EQ(got.arguments().at(0).value<QDBusVariant>().variant().toInt(), 7);

  EXPECT_EQ(SetProperty(QStringLiteral("Count"), 12).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(tree.count, 12);
  // A value of another type, and a property without puts.
  EXPECT_EQ(SetProperty(QStringLiteral("Count"), 1.5).errorName().toStdString(), platform::bus::kErrorInvalidArgs);
  // The value has the property's own type, so the refusal comes from the missing put and not from
  // a type check.
  EXPECT_EQ(SetProperty(QStringLiteral("Name"), QStringLiteral("x")).errorName().toStdString(),
            platform::bus::kErrorPropertyReadOnly);
  EXPECT_EQ(GetProperty(QStringLiteral("Nothing")).errorName().toStdString(), platform::bus::kErrorUnknownProperty);
  // The refused 1.5 was neither stored nor cut down to 1.
  EXPECT_EQ(tree.count, 12);

  // GetAll: every property read, by name (as a QVariantMap of them is
  // sent), each in a variant of its own type; one whose read fails is left out.
  QDBusMessage all = NewCall(QStringLiteral("GetAll"), QStringLiteral("org.freedesktop.DBus.Properties"));
  all << QString::fromLatin1(kService);
  const QDBusMessage reply = Send(all);
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(reply.signature().toStdString(), "a{sv}");
  const QDBusArgument dict = reply.arguments().at(0).value<QDBusArgument>();
  // Kept beside the map because a QVariantMap sorts its keys, which would hide the order in which
  // the entries were sent.
  std::vector<std::pair<std::string, std::string>> entries;  // name, value type
  QVariantMap map;
  dict.beginMap();
  while (!dict.atEnd()) {
    QString name;
    QDBusVariant value;
    dict.beginMapEntry();
    dict >> name >> value;
    dict.endMapEntry();
    entries.emplace_back(name.toStdString(), value.variant().typeName());
    map.insert(name, value.variant());
  }
  dict.endMap();
  // Amount comes first although it is declared after Count and Name, and Absent is missing.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Amount", "double"}, {"Count", "int"}, {"Name", "QString"}};
  EXPECT_EQ(entries, expected);
  EXPECT_EQ(map.value(QStringLiteral("Amount")).toDouble(), 2.5);
  EXPECT_EQ(map.value(QStringLiteral("Count")).toInt(), 12);
  EXPECT_EQ(map.value(QStringLiteral("Name")).toString(), QString::fromLatin1(kRoot));
}

TEST_F(BusTest, ACallIsServedWhileAMemberWaitsAndAMemberMayMakeObjects) {
  // What the test does while the member waits runs inside its nested loop.
  QString path;
  QString nameOfNew;
  bool finishedEarly = true;
  // QDBusPendingCall cannot be default-constructed, and the callback has to refer to it before the
  // call is made; the optional gives it a place until then.
  std::optional<QDBusPendingCall> waiting;
  tree.onWait = [&] {
    const QDBusMessage made = Send(NewCall(QStringLiteral("MakeObject")));
    // Leaving here sends no Release, so the waiting member ends only at its own limit and the path
    // check below fails.
    if (made.type() != QDBusMessage::ReplyMessage) return;
    path = made.arguments().at(0).value<QDBusObjectPath>().path();
    QDBusMessage ofNew = QDBusMessage::createMethodCall(QString::fromStdString(server->UniqueName()), path,
                                                        QStringLiteral("org.freedesktop.DBus.Properties"),
                                                        QStringLiteral("Get"));
    ofNew << QString::fromLatin1(kService) << QStringLiteral("Name");
    // value(0) gives an empty QVariant when the answer has no arguments, so an error reply ends as
    // an empty name and not as an access out of range.
    nameOfNew = Send(ofNew).arguments().value(0).value<QDBusVariant>().variant().toString();
    // Taken before Release is sent: the two calls above were answered while the first was still
    // open.
    finishedEarly = waiting->isFinished();
    (void)Send(NewCall(QStringLiteral("Release")));
  };
  // Only sends the call. The server handles it in the pump that follows, so the optional is filled
  // by the time the callback reads it.
  waiting = client->asyncCall(NewCall(QStringLiteral("WaitForRelease")), kWaitLimitMs);
  ASSERT_TRUE(PumpUntil([&] { return waiting->isFinished(); }));
  EXPECT_EQ(path, QStringLiteral("/Test/Object/1"));
  EXPECT_EQ(nameOfNew, path);
  EXPECT_FALSE(finishedEarly);
  ASSERT_EQ(waiting->reply().type(), QDBusMessage::ReplyMessage) << waiting->reply().errorMessage().toStdString();
  // 1 means that Release ended the wait; 0 would mean that the limit did.
  EXPECT_EQ(waiting->reply().arguments().at(0).value<short>(), 1);
}

TEST_F(BusTest, TheIntrospectionTextIsValidAndCarriesTheDispatchIds) {
  (void)Send(NewCall(QStringLiteral("MakeObject")));
  QDBusMessage call = NewCall(QStringLiteral("Introspect"), QStringLiteral("org.freedesktop.DBus.Introspectable"));
  const QDBusMessage reply = Send(call);
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
  const std::string xml = reply.arguments().at(0).toString().toStdString();
  EXPECT_NE(xml.find(platform::bus::InterfaceXml(TestInterface())), std::string::npos);
  // Only the direct child is listed, not "Object/1", and it is there because MakeObject was called
  // first.
  EXPECT_NE(xml.find("<node name=\"Object\"/>"), std::string::npos);
  EXPECT_NE(xml.find("<method name=\"Release\">\n      <annotation name=\"Halvorine.DispatchId\" value=\"6\"/>"),
            std::string::npos);

  // The bus's document type accepts it (xmllint), and gdbus, another
  // client library, reads the objects and members from it.
  constexpr char kDtd[] = "/usr/share/xml/dbus-1/introspect.dtd";
  // The checks above have run by now; a skip here leaves out only those that need the outside
  // tools.
  if (!std::filesystem::exists(kDtd)) GTEST_SKIP() << "introspect.dtd (libdbus-1-dev) is not installed";
  testsupport::TempDir folder;
  const std::string file = folder.Write("node.xml", xml);
  EXPECT_EQ(std::system(("xmllint --noout --nonet --dtdvalid " + std::string(kDtd) + " " + file + " 2>&1").c_str()), 0);
  // gdbus waits for the answer while this process serves it: run it in the
  // background and pump until it is done.
  const std::string out = folder.File("gdbus.txt");
  // The subshell runs in the background, so system() returns at once and its 0 says nothing of how
  // gdbus fared. "done" is written after a semicolon, so it comes even when gdbus fails and the
  // pump need not run to its limit. The quotes keep the shell from splitting the address at
  // special characters.
  const std::string command = "(DBUS_SESSION_BUS_ADDRESS='" + daemon.Address() + "' gdbus introspect --session --dest " +
                              server->UniqueName() + " --object-path /Test > " + out + " 2>&1; echo done >> " + out +
                              ") &";
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_TRUE(PumpUntil([&] { return testsupport::ReadFile(out).find("done") != std::string::npos; }));
  const std::string listed = testsupport::ReadFile(out);
  EXPECT_NE(listed.find("interface Halvorine.Test"), std::string::npos) << listed;
  EXPECT_NE(listed.find("WaitForRelease(out n released)"), std::string::npos) << listed;
  EXPECT_NE(listed.find("readwrite i Count"), std::string::npos) << listed;
  EXPECT_NE(listed.find("node Object"), std::string::npos) << listed;
}

TEST_F(BusTest, NamesQueueInTurnAndAPushTakesTheNameUntilItIsRemoved) {
  std::string whyNot;
  std::unique_ptr<SessionBus> second = SessionBus::ConnectTo(daemon.Address(), &whyNot);
  ASSERT_TRUE(second) << whyNot;
  int changes = 0;
  // Watched before the first request, so that the name's first owner counts as a change too. The
  // two expected below are the name going to the server and then passing to the second connection.
  server->WatchName("Halvorine.Application", [&] { ++changes; });

  // Queued: the first copy answers, the next takes over when it leaves.
  EXPECT_EQ(server->RequestName("Halvorine.Application", 0), NameRequest::kPrimaryOwner);
  // Without the replace flag a second request does not disturb the owner; it waits its turn.
  EXPECT_EQ(second->RequestName("Halvorine.Application", 0), NameRequest::kInQueue);
  EXPECT_TRUE(server->IsPrimaryOwner("Halvorine.Application"));
  EXPECT_FALSE(second->IsPrimaryOwner("Halvorine.Application"));
  EXPECT_TRUE(server->ReleaseName("Halvorine.Application"));
  EXPECT_TRUE(PumpUntil([&] { return second->IsPrimaryOwner("Halvorine.Application"); }));
  EXPECT_TRUE(PumpUntil([&] { return changes >= 2; }));

  // Pushed (allow replacement and replace): the newest owns it, the older
  // ones wait below it and get it back in turn.
  constexpr unsigned kPush = platform::bus::kNameAllowReplacement | platform::bus::kNameReplaceExisting;
  EXPECT_EQ(server->RequestName("Halvorine.Document", kPush), NameRequest::kPrimaryOwner);
  // This takes both flags: the owner allowed replacement and the newcomer asks for it. The owner
  // pushed out is put in the queue, since it did not ask to stay out of it, and so gets the name
  // back on the release below.
  EXPECT_EQ(second->RequestName("Halvorine.Document", kPush), NameRequest::kPrimaryOwner);
  EXPECT_FALSE(server->IsPrimaryOwner("Halvorine.Document"));
  EXPECT_TRUE(second->ReleaseName("Halvorine.Document"));
  EXPECT_TRUE(PumpUntil([&] { return server->IsPrimaryOwner("Halvorine.Document"); }));
}

TEST_F(BusTest, ACallerLeavingAndTheBusGoingAreTold) {
  std::vector<std::string> gone;
  server->OnCallerGone([&](const std::string& name) { gone.push_back(name); });
  bool lost = false;
  server->OnDisconnected([&] { lost = true; });
  (void)Send(NewCall(QStringLiteral("Release")));
  // Read while the connection is still open, as the unique name belongs to it.
  const std::string callerName = client->baseService().toStdString();
  QDBusConnection::disconnectFromBus(client->name());
  client.reset();
  ASSERT_TRUE(PumpUntil([&] { return !gone.empty(); }));
  // One caller left, so one name is reported, and it is that caller's.
  EXPECT_EQ(gone, std::vector<std::string>{callerName});

  // A client's leaving must not be taken for the loss of the bus; the server's own link ends only
  // when the daemon stops.
  EXPECT_TRUE(server->IsConnected());
  daemon.Stop();
  EXPECT_TRUE(PumpUntil([&] { return lost; }));
  EXPECT_FALSE(server->IsConnected());
}

TEST(BusInterface, PropertiesByNameListEachNameOnceInNameOrder) {
  Interface i;
  i.members = {Property("b", "i", false), Method("a", {}), Property("C", "n", true), Property("a", "s", false),
               Property("b", "d", false)};
  // Upper case sorts first, as the names' characters do; of the two "b" the
  // later one is read (a map of them keeps the last).
  EXPECT_EQ(i.PropertiesByName(), (std::vector<int>{2, 3, 4}));
  Interface none;
  none.members = {Method("m", {})};
  EXPECT_TRUE(none.PropertiesByName().empty());
}

TEST(BusAddress, OnlyLocalSocketsAreUsed) {
  struct Case {
    const char* address;
    bool local;
  };
  // An address may list several alternatives separated by semicolons, and one that is not a local
  // socket spoils the whole list: two unix paths pass, a unix path followed by tcp does not.
  // Neither an empty address nor autolaunch names a socket, so both are turned down.
  for (const Case& c : {Case{"unix:path=/run/user/1000/bus", true}, Case{"unix:abstract=/tmp/dbus-x,guid=1", true},
                        Case{"unix:path=/a;unix:path=/b", true}, Case{"tcp:host=localhost,port=4000", false},
                        Case{"unix:path=/a;tcp:host=h,port=1", false}, Case{"", false},
                        Case{"autolaunch:", false}, Case{"nonce-tcp:host=x", false}}) {
    EXPECT_EQ(SessionBus::IsLocalAddress(c.address), c.local) << c.address;
  }
  std::string whyNot;
  EXPECT_EQ(SessionBus::ConnectTo("tcp:host=127.0.0.1,port=1", &whyNot), nullptr);
  // The text shows that the kind of address was refused, and not that a connection to the port was
  // tried and failed.
  EXPECT_NE(whyNot.find("not a local socket"), std::string::npos) << whyNot;
}

}  // namespace
