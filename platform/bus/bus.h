#pragma once
// The user's session message bus, over which automation clients reach the
// program's objects.
//
//   Value, SignatureOf            the few value types members take and give
//   Member, Interface             one member table per interface, in dispatch
//                                 order; its introspection text is made from it
//   ObjectTree                    what the program serves below its root path
//   SessionBus                    the connection: serving, names, watching
//                                 clients leave
//
// Only the session bus of the user is used, and only over a local socket
// (a "unix:" address): a tcp address or none leaves the bus off. Calls from
// a connection of another user are refused. A call is handled from the
// message loop after the bus layer has taken it, never inside it, so a
// member may wait in a nested loop while further calls are served, and a
// member may make new objects.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::bus {

// An object reference on the bus; "/" stands for none.
struct ObjectPath {
  std::string path = "/";
  bool operator==(const ObjectPath&) const = default;
};

// n, i, d, b, s, o and ad.
using Value = std::variant<std::int16_t, std::int32_t, double, bool, std::string, ObjectPath, std::vector<double>>;

// The bus type text of a value ("n", "i", "d", "b", "s", "o", "ad").
std::string SignatureOf(const Value& value);
// A value of that type holding zero, false, "" or none; false for a type
// the bus layer does not carry.
bool DefaultValueOf(std::string_view signature, Value* value);

enum class MemberKind { kMethod, kProperty };

struct Argument {
  std::string name;
  std::string type;  // one of the value types
  bool out = false;  // a result (a method's return comes first among them)
};

struct Member {
  std::string name;
  MemberKind kind = MemberKind::kMethod;
  std::vector<Argument> arguments;  // a method's, in and out in order
  std::string type;                 // a property's type
  bool writable = false;            // a property that takes a put
  // Its dispatch id, where a table leaves out members of its order; 0: the
  // member's position in the table, from 1.
  int dispatchId = 0;
};

// A method's and a property's entry of a member table.
Member MethodMember(std::string name, std::vector<Argument> arguments = {}, int dispatchId = 0);
Member PropertyMember(std::string name, std::string type, bool writable, int dispatchId = 0);

// One interface: its members in dispatch order (member i has the dispatch
// id i + 1 unless it names its own, which the introspection text carries
// as an annotation).
struct Interface {
  std::string name;
  std::vector<Member> members;

  // The index of the member of that name and kind, or -1.
  int IndexOf(std::string_view member, MemberKind kind) const;
  // The signature of a method's in or out arguments ("" for none).
  std::string InSignature(int index) const;
  std::string OutSignature(int index) const;
  // The indices of the properties in the order of their names, as a GetAll
  // answer lists them (of two of one name, the later). Made on the first
  // ask: a table is complete before it is served.
  const std::vector<int>& PropertiesByName() const;

  mutable std::vector<int> propertiesByName_ = {};
  mutable bool propertiesSorted_ = false;
};

// The annotation that carries a member's dispatch id.
inline constexpr char kDispatchIdAnnotation[] = "Halvorine.DispatchId";

// The <interface> element of one interface, as served and as written into
// the user's interfaces folder.
std::string InterfaceXml(const Interface& interface);
// A whole introspection document: the interfaces of an object, the names
// of the nodes below it.
std::string IntrospectionXml(const std::vector<const Interface*>& interfaces, const std::vector<std::string>& children);

// The bus errors members answer with.
inline constexpr char kErrorInvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";
inline constexpr char kErrorUnknownObject[] = "org.freedesktop.DBus.Error.UnknownObject";
inline constexpr char kErrorUnknownMethod[] = "org.freedesktop.DBus.Error.UnknownMethod";
inline constexpr char kErrorUnknownProperty[] = "org.freedesktop.DBus.Error.UnknownProperty";
inline constexpr char kErrorPropertyReadOnly[] = "org.freedesktop.DBus.Error.PropertyReadOnly";
inline constexpr char kErrorAccessDenied[] = "org.freedesktop.DBus.Error.AccessDenied";
inline constexpr char kErrorLimitsExceeded[] = "org.freedesktop.DBus.Error.LimitsExceeded";
inline constexpr char kErrorFailed[] = "org.freedesktop.DBus.Error.Failed";

// The caller of a member: its connection's unique name.
struct Caller {
  std::string uniqueName;
};

enum class Access { kCall, kGet, kSet };

// What a member gives back: its out values (a property's value for a get),
// or an error.
struct Reply {
  std::vector<Value> values;
  std::string errorName;
  std::string errorMessage;

  static Reply Of(std::vector<Value> values) { return Reply{std::move(values), {}, {}}; }
  static Reply Error(std::string name, std::string message) { return Reply{{}, std::move(name), std::move(message)}; }
  bool Failed() const { return !errorName.empty(); }
};

// The objects the program serves below its root path. The bus layer has
// checked a call's arguments against the member's signature (and every
// number for being finite) before it asks the tree.
class ObjectTree {
 public:
  virtual ~ObjectTree() = default;
  // The interfaces of the object at `path`, none when no object lives there.
  virtual std::vector<const Interface*> InterfacesAt(const std::string& path) = 0;
  // The names of the nodes directly below `path`, for introspection.
  virtual std::vector<std::string> ChildrenOf(const std::string& path) = 0;
  // Runs member `index` of one of the object's interfaces. For a get
  // `arguments` is empty; for a set it holds the new value.
  virtual Reply Invoke(const std::string& path, const Interface& interface, int index, Access access,
                       std::vector<Value>& arguments, const Caller& caller) = 0;
  // Reads the properties `indices` of one of the object's interfaces for
  // a GetAll, handing each value read to `take` in turn (a property whose
  // read fails is left out). This one asks Invoke for each; a tree may
  // find the object once for all of them.
  using PropertyTaker = std::function<void(int index, Value& value)>;
  virtual void ReadProperties(const std::string& path, const Interface& interface, const std::vector<int>& indices,
                              const Caller& caller, const PropertyTaker& take);
};

// RequestName's flags and answers, as the bus has them.
inline constexpr unsigned kNameAllowReplacement = 1;
inline constexpr unsigned kNameReplaceExisting = 2;
inline constexpr unsigned kNameDoNotQueue = 4;
enum class NameRequest { kPrimaryOwner = 1, kInQueue = 2, kExists = 3, kAlreadyOwner = 4, kFailed = 0 };

class SessionBus {
 public:
  // Connects to the user's session bus (DBUS_SESSION_BUS_ADDRESS, or the
  // starter's address when the bus started the program). Null,
  // with the reason, when there is none, it is not a local socket, or it
  // cannot be reached.
  static std::unique_ptr<SessionBus> Connect(std::string* whyNot);
  // The same for a given address (the tests' own bus daemon).
  static std::unique_ptr<SessionBus> ConnectTo(const std::string& address, std::string* whyNot);
  // True when every transport of the address is a local socket.
  static bool IsLocalAddress(const std::string& address);

  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  std::string UniqueName() const;

  // Serves `tree` at `root` and every path below it, until the bus goes.
  bool Serve(const std::string& root, ObjectTree& tree);

  // The bus's RequestName with these flags, and ReleaseName.
  NameRequest RequestName(const std::string& name, unsigned flags);
  bool ReleaseName(const std::string& name);
  // True while this connection is the primary owner of the name.
  bool IsPrimaryOwner(const std::string& name) const;
  // Told whenever the primary owner of `name` changes (ours or another's).
  void WatchName(const std::string& name, std::function<void()> changed);

  // Calls a member of an object another connection serves and waits for
  // the answer, handling the program's messages meanwhile (its own objects
  // are served during the wait). A timeout or a lost bus is an error reply.
  Reply Call(const std::string& destination, const std::string& path, const std::string& interface,
             const std::string& member, const std::vector<Value>& arguments, int timeoutMs = kCallTimeoutMs);
  // The same call for a caller that needs only whether it succeeded: the
  // answer's values are not read, whatever their types (GetAll's
  // dictionary, say).
  Reply CallForStatus(const std::string& destination, const std::string& path, const std::string& interface,
                      const std::string& member, const std::vector<Value>& arguments, int timeoutMs = kCallTimeoutMs);
  Reply GetProperty(const std::string& destination, const std::string& path, const std::string& interface,
                    const std::string& name);
  Reply SetProperty(const std::string& destination, const std::string& path, const std::string& interface,
                    const std::string& name, const Value& value);
  static constexpr int kCallTimeoutMs = 25000;

  // Told once when a caller's connection leaves the bus (each caller that
  // has called a member is watched).
  void OnCallerGone(std::function<void(const std::string& uniqueName)> gone);
  // Told when the connection to the bus is lost.
  void OnDisconnected(std::function<void()> lost);
  bool IsConnected() const;
  // Leaves the bus now (names and served objects go with the connection);
  // later calls fail plainly.
  void Disconnect();

  struct Impl;

 private:
  explicit SessionBus(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::bus
