// Automation over the session bus, as a client meets it: the program runs
// as a process of its own (offscreen) on a private bus daemon, the
// benchmark is its client, and every call waits for its answer. Beside each
// case, in the same run:
//   BM_BusBaseline/MainThread  a bare QtDBus method of a bare server process
//                         (platform/bus/bareserver), answered from its main loop as
//                         a method a main-thread object exports is: the
//                         baseline the goals count in
//   BM_BusBaseline/InPlace     the same method answered in the bus thread,
//                         never reaching a main loop (the floor of a call)
//   BM_BusBaselineGet     the bare server's property Get from its main loop,
//                         the baseline of a Get
//   BM_BusBaselineGetAll  the bare server's GetAll of an entity's 30 names and
//                         value types, the floor of an entity's GetAll
//   BM_BusProgramPing     Peer.Ping of the program's own connection, which
//                         the bus library answers before our objects see it
// and, for the members that do work, the same members run in-process on an
// in-process copy of the program (ObjectFor(doc)->Invoke, the call the bus
// layer makes, without the bus).
//
// Goals: a trivial member (IsDrawingChanged, a property Get) 1.15 baselines;
// SetPoint, SetPoint, Lines(FALSE) 3.3 baselines plus the three in-process;
// per entity AutoEntity(i), GetAll, Release 3.2 baselines plus the
// in-process read of the entity; start-up to idle at most 5 ms slower with
// the bus than without; no wake-ups of an idle program.
//
// Run the medians with e.g.
//   build-rel/bench/halv_bench --benchmark_filter='Bus' --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/halvapp.h"
#include "automation/documentobject.h"
#include "automation/host/automationserver.h"
#include "automation/objectregistry.h"
#include "bench/benchdrawing.h"
#include "core/records.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/bus/bus.h"
#include "platform/window/messages.h"
#include "startupfolder.h"
#include "support/busdaemon.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr char kApplicationName[] = "Halvorine.Application";
constexpr char kApplicationPath[] = "/Halvorine/Application";
constexpr char kDocumentInterface[] = "Halvorine.Document";
constexpr char kEntityInterface[] = "Halvorine.AutoEntity";
constexpr char kObjectInterface[] = "Halvorine.Object";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr char kBareServiceName[] = "Halvorine.BareServer";
constexpr char kBareInterface[] = "Halvorine.Bare";
constexpr char kSessionBusVariable[] = "DBUS_SESSION_BUS_ADDRESS";
constexpr std::chrono::seconds kReadyLimit{60};
// The drawing the program serves holds this many entities (and the lines
// the SetPoint case adds after them).
constexpr int kEntities = 1000;
// How long an idle program is watched for wake-ups.
constexpr std::chrono::seconds kIdleWatch{3};
// Beside the program, as the build puts them (its settings file comes from
// the benchmark: no tip box at start, which would lock the commands).
constexpr const char* kBesideFiles[] = {"HV97CMD.INI", "HV97TIPS.TXT", "HVHATCH.SYS", "adinit.dat", "adinit.dwg"};

// Copies the files the built program reads beside it into `folder`.
void CopyBesideFiles(const fs::path& folder) {
  const fs::path built = HALV_BENCH_PROGRAM;
  std::error_code ec;
  for (const char* name : kBesideFiles)
    fs::copy_file(built.parent_path() / name, folder / name, fs::copy_options::overwrite_existing, ec);
}

// ---- processes ----

// The environment of a child: this process's, less the names in `drop`,
// with `set` ("NAME=value") over it.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& set, const std::vector<std::string>& drop) {
  std::vector<std::string> out;
  auto named = [](const std::string& entry, const std::string& name) {
    return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=';
  };
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool keep = true;
    for (const std::string& name : drop) keep = keep && !named(entry, name);
    for (const std::string& given : set) keep = keep && !named(entry, given.substr(0, given.find('=')));
    if (keep) out.push_back(entry);
  }
  out.insert(out.end(), set.begin(), set.end());
  return out;
}

// A process of the benchmark's, killed and waited for with the object (a
// program asked to end would offer its changed drawing for saving).
class ChildProcess {
 public:
  ChildProcess(std::vector<std::string> words, std::vector<std::string> environment) {
    std::vector<char*> argv, envp;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Offscreen Qt notes and the program's traces stay out of the figures.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ChildProcess() { End(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }
  bool Running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
  void End() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// The voluntary context switches of every thread of a process so far, by
// thread: each is a wake-up from a wait.
using ThreadWakeUps = std::map<std::string, std::int64_t>;
ThreadWakeUps WakeUps(pid_t pid) {
  ThreadWakeUps byThread;
  std::error_code ec;
  for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
        byThread[task.path().filename().string()] = std::stoll(line.substr(line.find(':') + 1));
  }
  return byThread;
}

// The wake-ups between two samples. A thread that ended between them woke
// at least once to end (its own count went with it); one that began counts
// from nothing. Summing the totals instead gave a negative figure whenever
// a thread ended.
std::int64_t WakeUpsBetween(const ThreadWakeUps& before, const ThreadWakeUps& after) {
  std::int64_t total = 0;
  for (const auto& [thread, count] : after) {
    const auto earlier = before.find(thread);
    total += count - (earlier == before.end() ? 0 : earlier->second);
  }
  for (const auto& [thread, count] : before)
    if (!after.contains(thread)) total += 1;
  return total;
}

// The CPU time of a process so far (all its threads), in clock ticks.
std::int64_t CpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  std::int64_t utime = 0, stime = 0;
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n == 14) utime = std::stoll(field);
    if (n == 15) stime = std::stoll(field);
  }
  return utime + stime;
}

// Counts the served program's CPU time per iteration (its own work for the
// calls, beside what the client waits for) into the benchmark's counters.
class ServerCpu {
 public:
  explicit ServerCpu(pid_t pid) : pid_(pid), start_(CpuTicks(pid)) {}
  void Report(benchmark::State& state) const {
    const double ticks = static_cast<double>(CpuTicks(pid_) - start_);
    const double perTick = 1e6 / static_cast<double>(::sysconf(_SC_CLK_TCK));
    if (state.iterations() > 0) state.counters["server_cpu_us"] = ticks * perTick / static_cast<double>(state.iterations());
  }

 private:
  pid_t pid_;
  std::int64_t start_;
};

// A copy of the built program in a folder of its own, with the files it
// reads beside it and the user's folders inside.
class ProgramCopy {
 public:
  ProgramCopy() {
    std::error_code ec;
    const fs::path built = HALV_BENCH_PROGRAM;
    if (!fs::exists(built, ec)) return;
    fs::copy_file(built, folder_.File("halvorine"), ec);
    if (ec) return;
    CopyBesideFiles(fs::path(folder_.File("halvorine")).parent_path());
    std::ofstream(folder_.File("HALV97.INI")) << "[Tips Of The Day]\nShowTipsAtStart=0\n";
    program_ = folder_.File("halvorine");
  }
  const std::string& Program() const { return program_; }
  std::vector<std::string> Environment(const std::optional<std::string>& busAddress) const {
    std::vector<std::string> set = {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + folder_.File("config"),
                                    "XDG_DATA_HOME=" + folder_.File("data")};
    if (busAddress) set.push_back(std::string(kSessionBusVariable) + "=" + *busAddress);
    return ChildEnvironment(set, {"HALV_IDLE_BEACON", "DBUS_STARTER_ADDRESS", "DBUS_STARTER_BUS_TYPE",
                                  busAddress ? std::string() : std::string(kSessionBusVariable)});
  }

 private:
  benchdrawing::BenchFolder folder_;
  std::string program_;
};

// ---- the client's calls ----

using platform::bus::ObjectPath;
using platform::bus::Reply;
using platform::bus::Value;

// One call of the client; `statusOnly` for answers of types the bus layer
// does not read (GetAll's dictionary).
struct BusCall {
  std::string destination, path, interface, member;
  std::vector<Value> arguments;
  bool statusOnly = false;
};

// The servers of the run on one private bus, started once, and the client.
class BusServers {
 public:
  static BusServers& Get() {
    static BusServers* servers = [] {
      auto* made = new BusServers();
      benchdrawing::AtEndOfRun([made] { delete made; });
      return made;
    }();
    return *servers;
  }

  // Empty when everything is up; otherwise what is missing.
  const std::string& WhyNot() const { return whyNot_; }
  const std::string& Program() const { return programName_; }
  const std::string& Document() const { return documentPath_; }
  pid_t ProgramPid() const { return program_ ? program_->Pid() : -1; }
  pid_t BarePid() const { return bare_ ? bare_->Pid() : -1; }
  const ProgramCopy& Copy() const { return copy_; }

  Reply Call(const BusCall& call) {
    return call.statusOnly
               ? client_->CallForStatus(call.destination, call.path, call.interface, call.member, call.arguments)
               : client_->Call(call.destination, call.path, call.interface, call.member, call.arguments);
  }

 private:
  BusServers() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchdrawing::EnsureWindowSystem();
    if (!daemon_.Running()) {
      whyNot_ = "dbus-daemon is not installed (scripts/install-deps.sh brings it)";
      return;
    }
    if (copy_.Program().empty()) {
      whyNot_ = "the program was not built beside the benchmarks";
      return;
    }
    std::string whyNotConnected;
    client_ = platform::bus::SessionBus::ConnectTo(daemon_.Address(), &whyNotConnected);
    if (!client_) {
      whyNot_ = "the client could not reach the private bus: " + whyNotConnected;
      return;
    }
    // The program opens the drawing of kEntities entities.
    benchdrawing::SizedDrawing* drawing = benchdrawing::BenchDrawings::Get().Drawing(kEntities);
    if (!drawing) {
      whyNot_ = "the drawing of the entity case could not be built";
      return;
    }
    program_ = std::make_unique<ChildProcess>(std::vector<std::string>{copy_.Program(), drawing->savedFile},
                                              copy_.Environment(daemon_.Address()));
    bare_ = std::make_unique<ChildProcess>(std::vector<std::string>{HALV_BENCH_BARE_SERVER, daemon_.Address()},
                                           ChildEnvironment({}, {}));
    programName_ = OwnerOnceServed(kApplicationName);
    if (programName_.empty() || OwnerOnceServed(kBareServiceName).empty()) {
      whyNot_ = "the program or the bare server did not come up on the bus";
      return;
    }
    // The opened drawing's object, once its view is the active one.
    const auto limit = std::chrono::steady_clock::now() + kReadyLimit;
    while (std::chrono::steady_clock::now() < limit) {
      const Reply active = client_->GetProperty(programName_, kApplicationPath, kApplicationName, "ActiveDocument");
      const auto* path = active.Failed() || active.values.empty() ? nullptr : std::get_if<ObjectPath>(&active.values[0]);
      if (path && path->path != "/") {
        documentPath_ = path->path;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (documentPath_.empty()) whyNot_ = "the program serves no active drawing";
  }

  // The unique name of the owner of a well-known name, once there is one.
  std::string OwnerOnceServed(const char* name) {
    const auto limit = std::chrono::steady_clock::now() + kReadyLimit;
    while (std::chrono::steady_clock::now() < limit) {
      const Reply owner = client_->Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                        "GetNameOwner", {std::string(name)});
      if (!owner.Failed() && !owner.values.empty())
        if (const auto* unique = std::get_if<std::string>(&owner.values[0])) return *unique;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::string();
  }

  testsupport::BusDaemon daemon_;
  ProgramCopy copy_;
  std::unique_ptr<platform::bus::SessionBus> client_;
  std::unique_ptr<ChildProcess> program_;
  std::unique_ptr<ChildProcess> bare_;
  std::string programName_;
  std::string documentPath_;
  std::string whyNot_;
};

// The servers, or the benchmark skipped with the reason.
BusServers* ServersOrSkip(benchmark::State& state) {
  BusServers& servers = BusServers::Get();
  if (!servers.WhyNot().empty()) {
    state.SkipWithError(servers.WhyNot().c_str());
    return nullptr;
  }
  return &servers;
}

// One call per iteration, answered without an error; the CPU time the
// answering server spent per call goes beside it.
void TimeCall(benchmark::State& state, const BusCall& call) {
  BusServers* servers = ServersOrSkip(state);
  if (!servers) return;
  const ServerCpu serverCpu(call.destination == kBareServiceName ? servers->BarePid() : servers->ProgramPid());
  for (auto _ : state) {
    const Reply reply = servers->Call(call);
    if (reply.Failed()) {
      state.SkipWithError((reply.errorName + ": " + reply.errorMessage).c_str());
      return;
    }
  }
  serverCpu.Report(state);
}

// ---- the baseline ----

void BM_BusBaseline(benchmark::State& state, const char* path) {
  TimeCall(state, BusCall{kBareServiceName, path, kBareInterface, "IsDrawingChanged", {}});
}
BENCHMARK_CAPTURE(BM_BusBaseline, MainThread, "/Bare/MainThread")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BusBaseline, InPlace, "/Bare/InPlace")->Unit(benchmark::kMicrosecond);

// The bare server's property Get: the baseline of a Get (the same two
// strings in, a variant out).
void BM_BusBaselineGet(benchmark::State& state) {
  TimeCall(state, BusCall{kBareServiceName, "/Bare/MainThread", kProperties, "Get",
                          {std::string(kBareInterface), std::string("ErrorCode")}});
}
BENCHMARK(BM_BusBaselineGet)->Unit(benchmark::kMicrosecond);

// The bare server's GetAll of a dictionary made once with an entity
// object's 30 names and value types: the floor of an entity's GetAll, which
// every process on the way (the server making it, the bus daemon and the
// client checking it) pays for per entry.
void BM_BusBaselineGetAll(benchmark::State& state) {
  TimeCall(state, BusCall{kBareServiceName, "/Bare/MainThread", kProperties, "GetAll", {std::string(kBareInterface)}, true});
}
BENCHMARK(BM_BusBaselineGetAll)->Unit(benchmark::kMicrosecond);

void BM_BusProgramPing(benchmark::State& state) {
  BusServers* servers = ServersOrSkip(state);
  if (!servers) return;
  TimeCall(state, BusCall{servers->Program(), kApplicationPath, "org.freedesktop.DBus.Peer", "Ping", {}});
}
BENCHMARK(BM_BusProgramPing)->Unit(benchmark::kMicrosecond);

// ---- trivial members ----

void BM_BusIsDrawingChanged(benchmark::State& state) {
  BusServers* servers = ServersOrSkip(state);
  if (!servers) return;
  TimeCall(state, BusCall{servers->Program(), servers->Document(), kDocumentInterface, "IsDrawingChanged", {}});
}
BENCHMARK(BM_BusIsDrawingChanged)->Unit(benchmark::kMicrosecond);

void BM_BusPropertyGet(benchmark::State& state) {
  BusServers* servers = ServersOrSkip(state);
  if (!servers) return;
  TimeCall(state, BusCall{servers->Program(), kApplicationPath, kProperties, "Get",
                          {std::string(kApplicationName), std::string("ErrorCode")}});
}
BENCHMARK(BM_BusPropertyGet)->Unit(benchmark::kMicrosecond);

// ---- SetPoint, SetPoint, Lines(FALSE) ----

// The three calls of one line, in order.
std::vector<BusCall> LineCalls(const std::string& destination, const std::string& document) {
  return {BusCall{destination, document, kDocumentInterface, "SetPoint", {0.0, 0.0, 0.0}},
          BusCall{destination, document, kDocumentInterface, "SetPoint", {10.0, 5.0, 0.0}},
          BusCall{destination, document, kDocumentInterface, "Lines", {false}}};
}

void BM_BusSetPointSetPointLines(benchmark::State& state) {
  BusServers* servers = ServersOrSkip(state);
  if (!servers) return;
  const std::vector<BusCall> calls = LineCalls(servers->Program(), servers->Document());
  const ServerCpu serverCpu(servers->ProgramPid());
  for (auto _ : state) {
    for (const BusCall& call : calls) {
      const Reply reply = servers->Call(call);
      const auto* status = reply.Failed() || reply.values.empty() ? nullptr : std::get_if<std::int16_t>(&reply.values[0]);
      if (!status || *status != 0) {
        state.SkipWithError(reply.Failed() ? reply.errorMessage.c_str() : "a member answered a status other than 0");
        return;
      }
    }
  }
  serverCpu.Report(state);
}
BENCHMARK(BM_BusSetPointSetPointLines)->Unit(benchmark::kMicrosecond);

// An in-process copy of the program on a bus of its own (the automation
// server starts only with one), for the members run without the bus.
class InProcessProgram {
 public:
  static InProcessProgram& Get() {
    static InProcessProgram* program = [] {
      auto* made = new InProcessProgram();
      benchdrawing::AtEndOfRun([made] { delete made; });
      return made;
    }();
    return *program;
  }
  ~InProcessProgram() {
    if (app_) app_->ExitInstance();
  }

  const std::string& WhyNot() const { return whyNot_; }
  // Handles every queued message and what Qt has pending (the paints the
  // member asked for), as the served program's main loop does after each
  // call before it takes the next.
  void Drain() {
    platform::Message message;
    do {
      while (app_->m_messageLoop.PeekMessage(message, platform::kPmRemove)) app_->m_messageLoop.DispatchMessage(message);
      platform::ProcessPendingEvents();
    } while (app_->m_messageLoop.PeekMessage(message, 0));
  }
  // Runs a member of the active drawing's object as the bus layer does,
  // then what it left for the loop (each call is a turn of the served
  // program's loop of its own).
  bool Run(const char* member, std::vector<platform::bus::Value> arguments, platform::bus::Reply* reply) {
    const int index = automation::DocumentInterface().IndexOf(member, platform::bus::MemberKind::kMethod);
    if (index < 0) return false;
    *reply = document_->Invoke(index, platform::bus::Access::kCall, arguments, platform::bus::Caller{":in-process"});
    Drain();
    return !reply->Failed();
  }

 private:
  InProcessProgram() {
    if (!daemon_.Running()) {
      whyNot_ = "dbus-daemon is not installed";
      return;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!benchdrawing::EnsureWindowSystem()) {
      whyNot_ = "no window system";
      return;
    }
    // The files and settings the served program has beside it, so that
    // both show the same windows and draw as much.
    CopyBesideFiles(folder_.path());
    const std::string settings = folder_.path() + "/HALV97.INI";
    std::ofstream(settings) << "[Tips Of The Day]\nShowTipsAtStart=0\n";
    ::setenv(kSessionBusVariable, daemon_.Address().c_str(), 1);
    // The same drawing the served program opens, so that both draw as much.
    benchdrawing::SizedDrawing* drawing = benchdrawing::BenchDrawings::Get().Drawing(kEntities);
    if (!drawing) {
      whyNot_ = "the drawing could not be built";
      return;
    }
    app_ = std::make_unique<CHALVApp>();
    app_->m_strProgramFolder = folder_.path();
    app_->m_strCommandLine = drawing->savedFile;
    const bool started = app_->InitInstance();
    ::unsetenv(kSessionBusVariable);
    // What start-up posted (the first drawing's window and its activation)
    // runs, as the program's main loop runs it before a client's first call.
    if (started) Drain();
    CHALVDoc* doc = started && app_->m_pMainWnd ? app_->m_pMainWnd->GetActiveChildDocument() : nullptr;
    if (doc && app_->m_automation.server) document_ = app_->m_automation.server->ObjectFor(doc);
    if (!document_) whyNot_ = "the in-process program has no drawing served";
  }

  testsupport::BusDaemon daemon_;
  bench::StartupFolder folder_;
  std::unique_ptr<CHALVApp> app_;
  automation::AutomationObject* document_ = nullptr;
  std::string whyNot_;
};

void BM_InProcessSetPointSetPointLines(benchmark::State& state) {
  InProcessProgram& program = InProcessProgram::Get();
  if (!program.WhyNot().empty()) {
    state.SkipWithError(program.WhyNot().c_str());
    return;
  }
  platform::bus::Reply reply;
  for (auto _ : state) {
    const bool ran = program.Run("SetPoint", {0.0, 0.0, 0.0}, &reply) && program.Run("SetPoint", {10.0, 5.0, 0.0}, &reply) &&
                     program.Run("Lines", {false}, &reply);
    if (!ran || std::get<std::int16_t>(reply.values.at(0)) != 0) {
      state.SkipWithError("a member failed in-process");
      return;
    }
  }
}
BENCHMARK(BM_InProcessSetPointSetPointLines)->Unit(benchmark::kMicrosecond);

// ---- 1,000 entities: AutoEntity(i), GetAll, Release ----

void BM_BusEntitiesReadAndReleased(benchmark::State& state) {
  BusServers* servers = ServersOrSkip(state);
  if (!servers) return;
  const std::string& program = servers->Program();
  const ServerCpu serverCpu(servers->ProgramPid());
  for (auto _ : state) {
    for (std::int32_t i = 0; i < kEntities; ++i) {
      const Reply made = servers->Call(BusCall{program, servers->Document(), kDocumentInterface, "AutoEntity", {i}});
      const auto* entity = made.Failed() || made.values.empty() ? nullptr : std::get_if<ObjectPath>(&made.values[0]);
      if (!entity) {
        state.SkipWithError(("AutoEntity is not served: " + made.errorName + ": " + made.errorMessage).c_str());
        return;
      }
      Reply reply = servers->Call(BusCall{program, entity->path, kProperties, "GetAll", {std::string(kEntityInterface)}, true});
      if (!reply.Failed()) reply = servers->Call(BusCall{program, entity->path, kObjectInterface, "Release", {}});
      if (reply.Failed()) {
        state.SkipWithError((reply.errorName + ": " + reply.errorMessage).c_str());
        return;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
  serverCpu.Report(state);
}
BENCHMARK(BM_BusEntitiesReadAndReleased)->Unit(benchmark::kMillisecond);

// One entity object's GetAll alone, beside the bare GetAll.
void BM_BusEntityGetAll(benchmark::State& state) {
  BusServers* servers = ServersOrSkip(state);
  if (!servers) return;
  const Reply made =
      servers->Call(BusCall{servers->Program(), servers->Document(), kDocumentInterface, "AutoEntity", {std::int32_t{0}}});
  const auto* entity = made.Failed() || made.values.empty() ? nullptr : std::get_if<ObjectPath>(&made.values[0]);
  if (!entity) {
    state.SkipWithError(("AutoEntity is not served: " + made.errorName + ": " + made.errorMessage).c_str());
    return;
  }
  TimeCall(state, BusCall{servers->Program(), entity->path, kProperties, "GetAll", {std::string(kEntityInterface)}, true});
  servers->Call(BusCall{servers->Program(), entity->path, kObjectInterface, "Release", {}});
}
BENCHMARK(BM_BusEntityGetAll)->Unit(benchmark::kMicrosecond);

// The same entities read in-process: each entity's record and points.
void BM_InProcessEntitiesRead(benchmark::State& state) {
  benchdrawing::SizedDrawing* drawing = benchdrawing::BenchDrawings::Get().Drawing(kEntities);
  if (!drawing) {
    state.SkipWithError("the drawing could not be built");
    return;
  }
  const CHALVDoc& doc = *drawing->doc;
  std::vector<PointRecord> points;
  for (auto _ : state) {
    for (std::int32_t i = 0; i < kEntities; ++i) {
      EntityRecord record;
      doc.GetEntityRecord(i, record);
      points.resize(record.pointCount + 2u);
      std::int32_t count = 0;
      doc.GetEntityPoints(i, points.data(), count, static_cast<std::int32_t>(points.size()));
      benchmark::DoNotOptimize(points.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_InProcessEntitiesRead)->Unit(benchmark::kMillisecond);

// ---- start-up and idle ----

// Start to idle and File Exit, in-process, with the user's session bus (a
// private daemon) and without one.
void BM_BusStartToIdle(benchmark::State& state, bool withBus) {
  std::optional<testsupport::BusDaemon> daemon;
  if (withBus) {
    daemon.emplace();
    if (!daemon->Running()) {
      state.SkipWithError("dbus-daemon is not installed");
      return;
    }
  }
  bench::StartupFolder folder;
  if (folder.path().empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::optional<std::string> oldAddress;
  if (const char* old = std::getenv(kSessionBusVariable)) oldAddress = old;
  if (withBus) ::setenv(kSessionBusVariable, daemon->Address().c_str(), 1);
  else ::unsetenv(kSessionBusVariable);
  for (auto _ : state)
    if (!folder.RunProgramToIdle()) state.SkipWithError("the run failed");
  if (oldAddress) ::setenv(kSessionBusVariable, oldAddress->c_str(), 1);
  else ::unsetenv(kSessionBusVariable);
}
BENCHMARK_CAPTURE(BM_BusStartToIdle, WithoutBus, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_BusStartToIdle, WithBus, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The wake-ups of the idle program, with the bus (the served program of the
// other cases, idle between them) and without one (a second copy started
// with no session bus), counted over the same span.
void BM_BusIdleWakeUps(benchmark::State& state) {
  BusServers* servers = ServersOrSkip(state);
  if (!servers) return;
  ChildProcess withoutBus({servers->Copy().Program()}, servers->Copy().Environment(std::nullopt));
  // The copy without a bus has no signal of being up: it is up once its
  // CPU time stops growing.
  std::int64_t last = -2;
  for (int settled = 0; settled < 5 && withoutBus.Running();) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::int64_t now = CpuTicks(withoutBus.Pid());
    settled = now == last ? settled + 1 : 0;
    last = now;
  }
  double withBusCount = 0, withoutBusCount = 0;
  for (auto _ : state) {
    const ThreadWakeUps withBefore = WakeUps(servers->ProgramPid());
    const ThreadWakeUps withoutBefore = WakeUps(withoutBus.Pid());
    std::this_thread::sleep_for(kIdleWatch);
    withBusCount += static_cast<double>(WakeUpsBetween(withBefore, WakeUps(servers->ProgramPid())));
    withoutBusCount += static_cast<double>(WakeUpsBetween(withoutBefore, WakeUps(withoutBus.Pid())));
  }
  const double seconds = static_cast<double>(kIdleWatch.count()) * static_cast<double>(state.iterations());
  state.counters["with_bus_per_s"] = withBusCount / seconds;
  state.counters["without_bus_per_s"] = withoutBusCount / seconds;
}
BENCHMARK(BM_BusIdleWakeUps)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

