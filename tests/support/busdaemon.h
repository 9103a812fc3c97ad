#pragma once
// A private session bus for one test: a dbus-daemon of its own, on a socket
// in a fresh folder, ended with the object. Tests never use the user's bus.

#include <string>

namespace testsupport {

// Who may connect to the daemon.
enum class BusUsers {
  kOwn,             // this process's user alone (a session bus)
  kAny,             // every user, each known by its uid
  kAnonymous,       // every user, and no connection says who it is
};

class BusDaemon {
 public:
  // `serviceFolder`: where the daemon looks for the service files of the
  // programs it starts for a call (none: it starts none).
  explicit BusDaemon(const std::string& serviceFolder = std::string(), BusUsers users = BusUsers::kOwn);
  ~BusDaemon();
  BusDaemon(const BusDaemon&) = delete;
  BusDaemon& operator=(const BusDaemon&) = delete;

  // Empty when the daemon could not be started (dbus-daemon missing).
  const std::string& Address() const { return address_; }
  bool Running() const { return !address_.empty(); }
  // Ends the daemon now (a test of the bus going away).
  void Stop();

 private:
  std::string folder_;
  std::string address_;
  int processId_ = -1;
};

}  // namespace testsupport
