#pragma once
// The built program in a process of its own on a private bus, driven by a
// client script of another bus library (python3-dbus, tests/app/data):
//   PeerProgram::Missing   why the peers are not here (a test skips)
//   PeerProgram::Run       one program run with one client; what it printed

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "startupfixture.h"
#include "support/busdaemon.h"
#include "support/tempdir.h"
#include "xvfbfixture.h"

namespace peertest {

// What one client run gave.
struct ClientRun {
  int status = -1;                         // the client's exit status
  std::string output;                      // all it printed
  std::map<std::string, std::string> seen;  // its key=value lines
  std::string programLog;                  // what the program printed
};

class PeerProgram {
 public:
  // Empty when python3 has the modules (a Python import list), the program
  // is built beside the tests and dbus-daemon runs.
  std::string Missing(const std::string& pythonModules = "dbus") const {
    if (std::system(("/usr/bin/python3 -c 'import " + pythonModules + "' 2>/dev/null").c_str()) != 0)
      return "python3 cannot import " + pythonModules + " (scripts/install-deps.sh brings it)";
    if (xvfbtest::BuiltProgram().empty()) return "the halvorine executable was not found beside the tests";
    if (!daemon.Running()) return "dbus-daemon is not installed (scripts/install-deps.sh brings it)";
    return {};
  }

  // Starts a copy of the program in the sandbox, offscreen on the private
  // bus, runs the script with the bus address and ends the program: a
  // changed drawing would ask before closing.
  ClientRun Run(const std::string& script) {
    ClientRun run;
    const std::string program = sandbox.root.File("halvorine");
    std::filesystem::copy_file(xvfbtest::BuiltProgram(), program, std::filesystem::copy_options::overwrite_existing);
    sandbox.root.Write("HV97CMD.INI", testsupport::ReadFile(std::string(HALV_TEST_DATA_DIR) +
                                                            "/../../../resources/files/HV97CMD.INI"));
    const std::string pidFile = sandbox.root.File("pid");
    const std::string log = sandbox.root.File("program.log");
    const std::string start = "(env DBUS_SESSION_BUS_ADDRESS='" + daemon.Address() + "' QT_QPA_PLATFORM=offscreen '" +
                              program + "' > '" + log + "' 2>&1 & echo $! > '" + pidFile + "')";
    if (std::system(start.c_str()) != 0) {
      run.output = "the program could not be started";
      return run;
    }
    const std::string results = sandbox.root.File("results.txt");
    // The clients print what the program answered, which need not be ASCII.
    const std::string client = "PYTHONIOENCODING=utf-8 /usr/bin/python3 '" + std::string(HALV_TEST_DATA_DIR) + "/" +
                               script + "' '" + daemon.Address() + "' > '" + results + "' 2>&1";
    run.status = std::system(client.c_str());
    const std::string pid = testsupport::ReadFile(pidFile);
    if (!pid.empty()) std::system(("kill -9 " + pid + " 2>/dev/null").c_str());
    run.output = testsupport::ReadFile(results);
    run.seen = xvfbtest::ReadResults(results);
    run.programLog = testsupport::ReadFile(log);
    return run;
  }

  testsupport::BusDaemon daemon;
  startuptest::ProgramSandbox sandbox;
};

}  // namespace peertest
