// A caller of another user is refused: on a private bus that lets every
// user connect, a client run as another user (gdbus under setpriv) calls
// the served objects and gets AccessDenied, and nothing it asked for runs;
// the same call of this user is served. On a bus where no connection
// says who it is, no caller's user can be told: every caller is refused,
// this user's too.

#include <gtest/gtest.h>

#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/bus/bus.h"
#include "support/busdaemon.h"
#include "platform/window/messages.h"

namespace {

using platform::bus::Access;
using platform::bus::Caller;
using platform::bus::Interface;
using platform::bus::Reply;
using platform::bus::SessionBus;
using platform::bus::Value;
using testsupport::BusDaemon;
using testsupport::BusUsers;

constexpr char kRoot[] = "/Test";
constexpr char kService[] = "Halvorine.Test";
constexpr char kInterfaceName[] = "Halvorine.Test";
// The other user the client runs as.
constexpr char kOtherUser[] = "65534";  // nobody, nogroup
constexpr int kClientLimitMs = 30000;
constexpr std::int32_t kCountAtStart = 7;
constexpr char kAccessDenied[] = "org.freedesktop.DBus.Error.AccessDenied";
// Our refusal's text: the daemon's own refusals (its policy) carry the same
// error name.
constexpr char kRefusal[] = "Calls of another user are refused.";

// One object with a member that changes something, a writable property
// and a read; it counts what reached it.
class CountingTree : public platform::bus::ObjectTree {
 public:
  CountingTree() {
    interface_.name = kInterfaceName;
    interface_.members = {platform::bus::MethodMember("Bump", {{"count", "i", true}}),
                          platform::bus::PropertyMember("Count", "i", true)};
  }
  std::vector<const Interface*> InterfacesAt(const std::string& path) override {
    if (path == kRoot) return {&interface_};
    return {};
  }
  std::vector<std::string> ChildrenOf(const std::string&) override { return {}; }
  Reply Invoke(const std::string&, const Interface&, int index, Access access, std::vector<Value>& arguments,
               const Caller&) override {
    ++invocations;
    if (index == 0) return Reply::Of({++count});
    if (access == Access::kSet) count = std::get<std::int32_t>(arguments.at(0));
    return Reply::Of({count});
  }

  int invocations = 0;
  std::int32_t count = kCountAtStart;

 private:
  Interface interface_;
};

// What a gdbus client printed and how it ended.
struct ClientRun {
  bool finished = false;
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

// Runs gdbus with the arguments, as the other user when `asOtherUser`,
// while this process serves the bus.
ClientRun RunClient(const std::vector<QString>& gdbusArguments, bool asOtherUser) {
  QStringList arguments;
  QString program = QStringLiteral("gdbus");
  if (asOtherUser) {
    program = QStringLiteral("setpriv");
    arguments << QStringLiteral("--reuid=%1").arg(kOtherUser) << QStringLiteral("--regid=%1").arg(kOtherUser)
              << QStringLiteral("--clear-groups") << QStringLiteral("gdbus");
  }
  for (const QString& a : gdbusArguments) arguments << a;
  QProcess client;
  client.setProcessChannelMode(QProcess::MergedChannels);
  client.start(program, arguments);
  ClientRun run;
  QElapsedTimer timer;
  timer.start();
  while (client.state() != QProcess::NotRunning && timer.elapsed() < kClientLimitMs)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  run.finished = client.state() == QProcess::NotRunning && client.exitStatus() == QProcess::NormalExit;
  if (!run.finished) client.kill(), client.waitForFinished();
  run.exitCode = client.exitCode();
  run.output = client.readAll().toStdString();
  return run;
}

struct ForeignCall {
  const char* what;
  std::vector<QString> gdbus;  // after "call --address A --dest S --object-path /Test"
};

std::vector<ForeignCall> Calls() {
  return {
      {"a method that changes the count", {QStringLiteral("--method"), QStringLiteral("Halvorine.Test.Bump")}},
      {"a put of the property",
       {QStringLiteral("--method"), QStringLiteral("org.freedesktop.DBus.Properties.Set"), QString::fromLatin1(kInterfaceName),
        QStringLiteral("Count"), QStringLiteral("<int32 99>")}},
      {"a read of the property",
       {QStringLiteral("--method"), QStringLiteral("org.freedesktop.DBus.Properties.Get"), QString::fromLatin1(kInterfaceName),
        QStringLiteral("Count")}},
      {"the object's introspection", {QStringLiteral("--method"), QStringLiteral("org.freedesktop.DBus.Introspectable.Introspect")}},
  };
}

class ForeignCallerTest : public ::testing::TestWithParam<BusUsers> {
 protected:
  void SetUp() override {
    if (::getuid() != 0)
      GTEST_SKIP() << "a caller of another user needs a second user: run as root to start the client as nobody";
    if (FindProgram("gdbus").isEmpty() || FindProgram("setpriv").isEmpty())
      GTEST_SKIP() << "gdbus (libglib2.0-bin) and setpriv (util-linux) are needed";
    platform::EnsureEventLoopApplication();
    daemon_ = std::make_unique<BusDaemon>(std::string(), GetParam());
    if (!daemon_->Running()) GTEST_SKIP() << "dbus-daemon is not installed (scripts/install-deps.sh brings it)";
    std::string whyNot;
    server_ = SessionBus::ConnectTo(daemon_->Address(), &whyNot);
    ASSERT_TRUE(server_) << whyNot;
    ASSERT_TRUE(server_->Serve(kRoot, tree_));
    ASSERT_EQ(server_->RequestName(kService, 0), platform::bus::NameRequest::kPrimaryOwner);
  }

  static QString FindProgram(const char* name) {
    for (const char* dir : {"/usr/bin", "/bin", "/usr/sbin", "/sbin"}) {
      const QString candidate = QString::fromLatin1(dir) + QLatin1Char('/') + QLatin1String(name);
      if (::access(candidate.toLocal8Bit().constData(), X_OK) == 0) return candidate;
    }
    return QString();
  }

  std::vector<QString> CallArguments(const ForeignCall& call) const {
    std::vector<QString> arguments = {QStringLiteral("call"), QStringLiteral("--address"),
                                      QString::fromStdString(daemon_->Address()), QStringLiteral("--dest"),
                                      QString::fromLatin1(kService), QStringLiteral("--object-path"),
                                      QString::fromLatin1(kRoot)};
    arguments.insert(arguments.end(), call.gdbus.begin(), call.gdbus.end());
    return arguments;
  }

  std::unique_ptr<BusDaemon> daemon_;
  CountingTree tree_;
  std::unique_ptr<SessionBus> server_;
};

TEST_P(ForeignCallerTest, IsRefusedAndNothingItAskedForRuns) {
  for (const ForeignCall& call : Calls()) {
    const ClientRun run = RunClient(CallArguments(call), true);
    ASSERT_TRUE(run.finished) << call.what << ": the client did not end";
    EXPECT_NE(run.exitCode, 0) << call.what << ": " << run.output;
    EXPECT_NE(run.output.find(kAccessDenied), std::string::npos) << call.what << ": " << run.output;
    EXPECT_NE(run.output.find(kRefusal), std::string::npos) << call.what << ": " << run.output;
  }
  EXPECT_EQ(tree_.invocations, 0);
  EXPECT_EQ(tree_.count, kCountAtStart);
  // The refusal is the caller's user: this user's same call is served
  // where the bus can tell who calls.
  const ClientRun own = RunClient(CallArguments(Calls().front()), false);
  ASSERT_TRUE(own.finished);
  if (GetParam() == BusUsers::kAnonymous) {
    EXPECT_NE(own.output.find(kRefusal), std::string::npos) << own.output;
    EXPECT_EQ(tree_.invocations, 0);
  } else {
    EXPECT_EQ(own.exitCode, 0) << own.output;
    EXPECT_EQ(tree_.invocations, 1);
    EXPECT_EQ(tree_.count, kCountAtStart + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(KnownOrAnonymous, ForeignCallerTest, ::testing::Values(BusUsers::kAny, BusUsers::kAnonymous),
                         [](const ::testing::TestParamInfo<BusUsers>& info) {
                           return std::string(info.param == BusUsers::kAny ? "ByItsUid" : "Anonymous");
                         });

}  // namespace
