// The session bus connection over QtDBus. One virtual object per served
// root takes every message for its paths; it only queues the call and
// answers later from the message loop, because QtDBus holds its object
// tree locked while a handler runs (a member that waits in a nested loop
// or makes a new object would block the connection there).

#include <unistd.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "platform/bus/bus.h"
#include "platform/system/trace.h"

namespace platform::bus {

namespace {

constexpr char kIntrospectable[] = "org.freedesktop.DBus.Introspectable";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";

std::string ToStd(const QString& text) { return text.toStdString(); }

// The value of one incoming argument of the given type; false when it does
// not hold that type or a number in it is not finite.
bool FromVariant(const QVariant& variant, std::string_view type, Value* value) {
  // An array of doubles is taken only as a still-marshalled QDBusArgument with exactly the
  // signature "ad"; a variant that already holds a QList<double> is refused.
  if (type == "ad") {
    if (variant.metaType() != QMetaType::fromType<QDBusArgument>()) return false;
    const QDBusArgument argument = variant.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("ad")) return false;
    QList<double> list;
    argument >> list;
    std::vector<double> numbers(list.begin(), list.end());
    // One NaN or infinity refuses the whole array, while an empty array passes and gives an empty
    // vector.
    for (const double d : numbers)
      if (!std::isfinite(d)) return false;
    *value = std::move(numbers);
    return true;
  }
  // Each branch wants the exact metatype and converts nothing: an int 5 given for type "d" falls
  // through to false instead of becoming 5.0.
  if (type == "n" && variant.metaType() == QMetaType::fromType<short>()) *value = static_cast<std::int16_t>(variant.value<short>());
  else if (type == "i" && variant.metaType() == QMetaType::fromType<int>()) *value = static_cast<std::int32_t>(variant.toInt());
  else if (type == "d" && variant.metaType() == QMetaType::fromType<double>()) {
    const double d = variant.toDouble();
    if (!std::isfinite(d)) return false;
    *value = d;
  } else if (type == "b" && variant.metaType() == QMetaType::fromType<bool>()) *value = variant.toBool();
  else if (type == "s" && variant.metaType() == QMetaType::fromType<QString>()) *value = ToStd(variant.toString());
  else if (type == "o" && variant.metaType() == QMetaType::fromType<QDBusObjectPath>())
    *value = ObjectPath{ToStd(variant.value<QDBusObjectPath>().path())};
  else return false;
  return true;
}

// QtDBus picks the wire type from the variant's metatype, so the overload chosen here decides what
// the receiver sees: an int16 goes out as "n", an int32 as "i". That is why the integer overloads
// name short and int explicitly.
struct ToVariantVisitor {
  QVariant operator()(std::int16_t v) const { return QVariant::fromValue<short>(v); }
  QVariant operator()(std::int32_t v) const { return QVariant::fromValue<int>(v); }
  QVariant operator()(double v) const { return QVariant::fromValue<double>(v); }
  QVariant operator()(bool v) const { return QVariant::fromValue<bool>(v); }
  QVariant operator()(const std::string& v) const { return QString::fromStdString(v); }
  QVariant operator()(const ObjectPath& v) const {
    const QString path = QString::fromStdString(v.path);
    // The bus has no empty object path, so an empty one is sent as "/".
    return QVariant::fromValue(QDBusObjectPath(path.isEmpty() ? QStringLiteral("/") : path));
  }
  QVariant operator()(const std::vector<double>& v) const {
    return QVariant::fromValue(QList<double>(v.begin(), v.end()));
  }
};

QVariant ToVariant(const Value& value) { return std::visit(ToVariantVisitor{}, value); }

// The bus type of a value wrapped in a variant argument (a property's put).
std::string VariantSignature(const QVariant& variant) {
  // A value still marshalled knows its own signature, while a decoded one is looked up by
  // metatype. A type QtDBus has no signature for gives an empty string, which FromVariant matches
  // with nothing and so refuses.
  if (variant.metaType() == QMetaType::fromType<QDBusArgument>())
    return ToStd(variant.value<QDBusArgument>().currentSignature());
  const char* signature = QDBusMetaType::typeToSignature(variant.metaType());
  return signature ? signature : "";
}

// A value of whatever type an answer holds; false for a type we do not carry.
bool FromAnswer(const QVariant& variant, Value* value) {
  // Variants are unwrapped as deep as they are nested, which is how the variant in a Get answer
  // becomes a plain value. The inner value's own signature is then passed as the wanted type, so a
  // type outside FromVariant's list, such as "u", gives false.
  if (variant.metaType() == QMetaType::fromType<QDBusVariant>())
    return FromAnswer(variant.value<QDBusVariant>().variant(), value);
  return FromVariant(variant, VariantSignature(variant), value);
}

// A GetAll answer: the properties' names and values in the order of their
// names, marshalled straight as the a{sv} a QVariantMap of them would make
// (without building and sorting the map for each call).
struct PropertyList {
  std::vector<std::pair<QString, QVariant>> entries;
};

// Writes the entries as they stand, without sorting or dropping duplicates; whoever fills the list
// has to keep the order. Each value is wrapped in a QDBusVariant to match the value type named in
// beginMap, and an empty list still makes a well-formed empty map.
QDBusArgument& operator<<(QDBusArgument& argument, const PropertyList& list) {
  argument.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QDBusVariant>());
  for (const auto& [name, value] : list.entries) {
    argument.beginMapEntry();
    argument << name << QDBusVariant(value);
    argument.endMapEntry();
  }
  argument.endMap();
  return argument;
}

// qDBusRegisterMetaType needs both directions of streaming. Reading goes through a QVariantMap, so
// the entries come out sorted by name.
const QDBusArgument& operator>>(const QDBusArgument& argument, PropertyList& list) {
  QVariantMap map;
  argument >> map;
  list.entries.assign(map.keyValueBegin(), map.keyValueEnd());
  return argument;
}

// The function-local static makes the registration run once per process, however many connections
// are opened. It has to come before the first PropertyList is put in a message, because QtDBus
// cannot marshal an unregistered type; ConnectTo therefore calls it before connecting.
void RegisterPropertyList() {
  static const int registered = qDBusRegisterMetaType<PropertyList>().id();
  (void)registered;
}

// Waits in a nested loop (the program's messages and calls are handled)
// until the answer is there.
QDBusMessage WaitForAnswer(const QDBusPendingCall& pending) {
  if (!pending.isFinished()) {
    QEventLoop loop;
    QDBusPendingCallWatcher watcher(pending);
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, [&loop] { loop.quit(); });
    // Asked a second time because the answer may have come in while the watcher was being set up;
    // then there is nothing to wait for.
    if (!pending.isFinished()) loop.exec();
  }
  return pending.reply();
}

// Numbers the connections for their names. Qt shares one connection between all users of a name,
// so a fresh number keeps two SessionBus objects from closing each other's.
std::atomic<int> connectionCount{0};

}  // namespace

class ServedRoot;

// The state behind one SessionBus. The served roots and the signal handlers keep its plain
// address, so it lives on the heap and stays there while the owning pointer moves.
struct SessionBus::Impl {
  QString connectionName;
  // QDBusConnection has no default constructor, so this stands in until ConnectTo assigns the real
  // connection.
  QDBusConnection connection{QString()};
  QObject context;  // owns the watchers and is the queued calls' target
  // Owned here, and deleted by Disconnect. Serve adds to this list and to rootPaths together, so
  // both have the same length and order.
  std::vector<ServedRoot*> roots;
  std::vector<QString> rootPaths;
  // Remembers the verdict on each caller, refusals included, so that the bus is asked for a user
  // id once per caller and not once per call.
  std::map<std::string, bool> callerAllowed;  // unique names are never reused on a bus
  QDBusServiceWatcher* callerWatcher = nullptr;
  std::function<void(const std::string&)> callerGone;
  std::function<void()> disconnected;
  // Goes from true to false and never back. A lost bus clears this alone and leaves the roots and
  // watchers in place; only Disconnect also sets closed and takes them down.
  bool connected = true;
  bool closed = false;  // Disconnect has let go of the connection

  void Dispatch(ServedRoot& root, const QDBusMessage& message);
  bool CallerAllowed(const QString& sender);
  QDBusMessage Answer(ServedRoot& root, const QDBusMessage& message);
  QDBusMessage Call(ObjectTree& tree, const std::string& path, const Interface& interface,
                    const QDBusMessage& message);
  QDBusMessage Property(ObjectTree& tree, const std::string& path, const Interface& interface,
                        const QDBusMessage& message);
  QDBusMessage Introspect(ObjectTree& tree, const std::string& path, const QDBusMessage& message);
  void NoteDisconnected();
};

// Passes the messages of one root on to Impl. It holds references only, so the tree given to Serve
// must live until Disconnect has deleted this object.
class ServedRoot : public QDBusVirtualObject {
 public:
  ServedRoot(SessionBus::Impl& bus, ObjectTree& tree) : bus_(bus), tree_(tree) {}
  ObjectTree& Tree() { return tree_; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
    // Returning false tells QtDBus that the message was not handled here; true claims it, and the
    // answer is then owed by Dispatch.
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    // Without this QtDBus would send an empty reply of its own as soon as the handler returns,
    // before Dispatch has the real one.
    message.setDelayedReply(true);
    // The message is copied into the closure because the reference ends with this handler. Having
    // this object as the target means that calls still queued when it is deleted are dropped and
    // never reach a dead root.
    QMetaObject::invokeMethod(this, [this, message] { bus_.Dispatch(*this, message); }, Qt::QueuedConnection);
    return true;
  }
  // Introspection is answered by Dispatch, like every other call.
  QString introspect(const QString&) const override { return QString(); }

 private:
  SessionBus::Impl& bus_;
  ObjectTree& tree_;
};

// Lets in only callers that run under this process's user id. A new caller costs a blocking
// question to the bus; later calls are answered from the map.
bool SessionBus::Impl::CallerAllowed(const QString& sender) {
  const std::string name = ToStd(sender);
  const auto known = callerAllowed.find(name);
  if (known != callerAllowed.end()) return known->second;
  const QDBusReply<uint> uid = connection.interface()->serviceUid(sender);
  // A failed lookup, for instance because the caller has already left the bus, counts as a
  // refusal.
  const bool allowed = uid.isValid() && uid.value() == static_cast<uint>(getuid());
  if (!allowed) Trace("bus: refused the caller %s of another user\n", name.c_str());
  callerAllowed.emplace(name, allowed);
  // Only admitted callers are watched, so callerGone is not told about those that were refused.
  if (allowed && callerWatcher) callerWatcher->addWatchedService(sender);
  return allowed;
}

// Runs from the message loop, outside QtDBus's lock, and sends at most one reply for each message.
void SessionBus::Impl::Dispatch(ServedRoot& root, const QDBusMessage& message) {
  // The connection may have dropped while the call sat in the queue. No reply could be delivered
  // then, so the call is not carried out either.
  if (!connection.isConnected()) {
    NoteDisconnected();
    return;
  }
  const QDBusMessage reply = CallerAllowed(message.service())
                                 ? Answer(root, message)
                                 : message.createErrorReply(kErrorAccessDenied, QStringLiteral("Calls of another user are refused."));
  // A caller that wants no reply still gets its call carried out; only the result, or the error,
  // is thrown away.
  if (!message.isReplyRequired()) return;
  connection.send(reply);
}

QDBusMessage SessionBus::Impl::Answer(ServedRoot& root, const QDBusMessage& message) {
  const std::string path = ToStd(message.path());
  ObjectTree& tree = root.Tree();
  const QString interfaceName = message.interface();
  // Handled before the check for interfaces, since a path may have children but no interface of
  // its own. Such a path can be introspected while every other call to it gets the unknown object
  // error.
  if (interfaceName == QLatin1String(kIntrospectable) && message.member() == QLatin1String("Introspect"))
    return Introspect(tree, path, message);
  const std::vector<const Interface*> interfaces = tree.InterfacesAt(path);
  if (interfaces.empty())
    return message.createErrorReply(kErrorUnknownObject, QStringLiteral("No object at %1").arg(message.path()));
  if (interfaceName == QLatin1String(kProperties)) {
    // Get, Set and GetAll name the interface first.
    const QList<QVariant> given = message.arguments();
    const std::string named = given.isEmpty() ? std::string() : ToStd(given.front().toString());
    // An empty interface name picks the first interface at the path. Property makes the same
    // comparison again for the argument it reads.
    for (const Interface* interface : interfaces)
      if (named.empty() || interface->name == named) return Property(tree, path, *interface, message);
    // Asking for all properties of an interface that is not here gives an empty map, whereas Get
    // and Set give an error.
    if (message.member() == QLatin1String("GetAll")) return message.createReply(QVariant::fromValue(QVariantMap()));
    return message.createErrorReply(kErrorUnknownProperty,
                                    QStringLiteral("No interface %1 here").arg(QString::fromStdString(named)));
  }
  // A call without an interface name goes to the first that has the member.
  const std::string member = ToStd(message.member());
  for (const Interface* interface : interfaces) {
    // With an interface name only that name is compared, and Call reports a missing member.
    // Without one, the member itself has to be found, so that interfaces lacking it are passed
    // over.
    if (interfaceName.isEmpty() ? interface->IndexOf(member, MemberKind::kMethod) >= 0
                                : interfaceName == QString::fromStdString(interface->name))
      return Call(tree, path, *interface, message);
  }
  return message.createErrorReply(kErrorUnknownMethod,
                                  QStringLiteral("No method %1 of %2 here").arg(message.member(), interfaceName));
}

QDBusMessage SessionBus::Impl::Introspect(ObjectTree& tree, const std::string& path, const QDBusMessage& message) {
  const std::vector<const Interface*> interfaces = tree.InterfacesAt(path);
  const std::vector<std::string> children = tree.ChildrenOf(path);
  // Only a path with neither interfaces nor children is unknown. A path with children alone gets a
  // description, which lets a browsing tool walk down from it to the objects below.
  if (interfaces.empty() && children.empty())
    return message.createErrorReply(kErrorUnknownObject, QStringLiteral("No object at %1").arg(message.path()));
  return message.createReply(QString::fromStdString(IntrospectionXml(interfaces, children)));
}

// Checks the signature, decodes the in arguments, invokes the member through the tree and turns
// its reply into a message. The tree is not invoked unless every argument has been decoded.
QDBusMessage SessionBus::Impl::Call(ObjectTree& tree, const std::string& path, const Interface& interface,
                                    const QDBusMessage& message) {
  const int index = interface.IndexOf(ToStd(message.member()), MemberKind::kMethod);
  if (index < 0) return message.createErrorReply(kErrorUnknownMethod, QStringLiteral("No method %1").arg(message.member()));
  const std::string expected = interface.InSignature(index);
  // Comparing the whole signature checks the number, order and types of the arguments at once: a
  // method taking a double and a string expects "ds", so "d" and "sd" are both refused.
  if (ToStd(message.signature()) != expected)
    return message.createErrorReply(
        kErrorInvalidArgs,
        QStringLiteral("%1 takes (%2)").arg(message.member(), QString::fromStdString(expected)));
  std::vector<Value> arguments;
  const QList<QVariant> given = message.arguments();
  std::size_t at = 0;
  // The member's list mixes in and out arguments, while the message carries only the in ones, so
  // "at" advances for those alone. For in, out, in the message's arguments 0 and 1 go with list
  // positions 0 and 2.
  for (const Argument& a : interface.members[static_cast<std::size_t>(index)].arguments) {
    if (a.out) continue;
    Value value;
    // The signature already matched, so what is mainly left to catch is a double that is NaN or
    // infinite. The message counts arguments from 1.
    if (at >= static_cast<std::size_t>(given.size()) || !FromVariant(given[static_cast<qsizetype>(at)], a.type, &value))
      return message.createErrorReply(kErrorInvalidArgs,
                                      QStringLiteral("Argument %1 of %2 is not a finite value of its type")
                                          .arg(static_cast<int>(at) + 1)
                                          .arg(message.member()));
    arguments.push_back(std::move(value));
    ++at;
  }
  const Reply reply = tree.Invoke(path, interface, index, Access::kCall, arguments, Caller{ToStd(message.service())});
  if (reply.Failed())
    return message.createErrorReply(QString::fromStdString(reply.errorName), QString::fromStdString(reply.errorMessage));
  QList<QVariant> out;
  for (const Value& v : reply.values) out.push_back(ToVariant(v));
  return message.createReply(out);
}

// Answers Get, Set and GetAll for one interface. The signature is compared before any argument is
// indexed, so given[0] to given[2] exist wherever they are used.
QDBusMessage SessionBus::Impl::Property(ObjectTree& tree, const std::string& path, const Interface& interface,
                                        const QDBusMessage& message) {
  const QList<QVariant> given = message.arguments();
  const QString member = message.member();
  const std::string signature = ToStd(message.signature());
  const Caller caller{ToStd(message.service())};
  auto ownInterface = [&](const QVariant& name) {
    const QString text = name.toString();
    return text.isEmpty() || text == QString::fromStdString(interface.name);
  };
  auto get = [&](int index, QVariant* value) -> Reply {
    std::vector<Value> none;
    Reply reply = tree.Invoke(path, interface, index, Access::kGet, none, caller);
    // Exactly one value is required, because the next step takes the front of the list, which must
    // not be empty.
    if (!reply.Failed() && reply.values.size() != 1)
      reply = Reply::Error(kErrorFailed, "The property gave no value");
    if (!reply.Failed()) *value = ToVariant(reply.values.front());
    return reply;
  };
  // A GetAll with any other signature falls through to the unknown method error below.
  if (member == QLatin1String("GetAll") && signature == "s") {
    if (!ownInterface(given[0])) return message.createReply(QVariant::fromValue(QVariantMap()));
    const std::vector<int>& order = interface.PropertiesByName();
    PropertyList all;
    all.entries.reserve(order.size());
    // The indices are passed in name order and each value is appended as it is handed over, which
    // gives PropertyList the order it relies on.
    tree.ReadProperties(path, interface, order, caller, [&](int index, Value& value) {
      const std::string& name = interface.members[static_cast<std::size_t>(index)].name;
      // Bus member names are plain ASCII, so Latin-1 decoding gives the same text as UTF-8 with
      // less work.
      all.entries.emplace_back(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())), ToVariant(value));
    });
    return message.createReply(QVariant::fromValue(all));
  }
  const bool isGet = member == QLatin1String("Get") && signature == "ss";
  const bool isSet = member == QLatin1String("Set") && signature == "ssv";
  if (!isGet && !isSet) return message.createErrorReply(kErrorUnknownMethod, QStringLiteral("No method %1").arg(member));
  // A foreign interface name and an unknown property both end as a negative index and get the same
  // error.
  const int index = ownInterface(given[0]) ? interface.IndexOf(ToStd(given[1].toString()), MemberKind::kProperty) : -1;
  if (index < 0)
    return message.createErrorReply(kErrorUnknownProperty, QStringLiteral("No property %1").arg(given[1].toString()));
  const Member& property = interface.members[static_cast<std::size_t>(index)];
  if (isGet) {
    QVariant value;
    const Reply reply = get(index, &value);
    if (reply.Failed())
      return message.createErrorReply(QString::fromStdString(reply.errorName), QString::fromStdString(reply.errorMessage));
    // Get is declared to return a variant, so the value is wrapped; sent bare, it would go out
    // with the signature "d", say, instead of "v".
    return message.createReply(QVariant::fromValue(QDBusVariant(value)));
  }
  // Tested before the value is looked at, so a read-only property reports that even when the value
  // has the wrong type too.
  if (!property.writable)
    return message.createErrorReply(kErrorPropertyReadOnly, QStringLiteral("%1 is read-only").arg(given[1].toString()));
  const QVariant inner = given[2].value<QDBusVariant>().variant();
  Value value;
  // The type must match exactly: an "i" sent for a "d" property is refused, not widened. The
  // FromVariant part adds the check for finite numbers.
  if (VariantSignature(inner) != property.type || !FromVariant(inner, property.type, &value))
    return message.createErrorReply(
        kErrorInvalidArgs,
        QStringLiteral("%1 takes a finite value of type %2").arg(given[1].toString(), QString::fromStdString(property.type)));
  std::vector<Value> arguments{std::move(value)};
  const Reply reply = tree.Invoke(path, interface, index, Access::kSet, arguments, caller);
  if (reply.Failed())
    return message.createErrorReply(QString::fromStdString(reply.errorName), QString::fromStdString(reply.errorMessage));
  return message.createReply();
}

// Both Dispatch and the timer set up in ConnectTo can get here for the same loss, but only the
// first is reported. After Disconnect the flag is already false, so a close made by the program
// itself is not reported.
void SessionBus::Impl::NoteDisconnected() {
  if (!connected) return;
  // Cleared before the callback runs, so that a callback which leads back here does nothing the
  // second time.
  connected = false;
  Trace("bus: the session bus went away\n");
  if (disconnected) disconnected();
}

// ---- SessionBus ----

bool SessionBus::IsLocalAddress(const std::string& address) {
  if (address.empty()) return false;
  std::size_t start = 0;
  while (start <= address.size()) {
    // The last entry has no semicolon after it; find then gives npos, which min cuts down to the
    // end of the string.
    const std::size_t end = std::min(address.find(';', start), address.size());
    const std::string_view transport(address.data() + start, end - start);
    if (!transport.empty() && transport.substr(0, 5) != "unix:") return false;
    start = end + 1;
  }
  // Reached with no foreign transport found; this turns down a list made of empty entries only,
  // such as ";".
  return address.find("unix:") != std::string::npos;
}

std::unique_ptr<SessionBus> SessionBus::Connect(std::string* whyNot) {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // A program the session bus started for a call is told the bus's address
  // this way.
  const char* starterType = std::getenv("DBUS_STARTER_BUS_TYPE");
  // The starter's address is used only when the usual variable is unset or empty and the starter
  // was a session bus; one started by another kind of bus finds no address here.
  if ((!address || !*address) && starterType && std::string_view(starterType) == "session")
    address = std::getenv("DBUS_STARTER_ADDRESS");
  if (!address || !*address) {
    if (whyNot) *whyNot = "there is no session bus (DBUS_SESSION_BUS_ADDRESS is not set)";
    Trace("bus: automation is off: no session bus\n");
    return nullptr;
  }
  return ConnectTo(address, whyNot);
}

std::unique_ptr<SessionBus> SessionBus::ConnectTo(const std::string& address, std::string* whyNot) {
  if (!IsLocalAddress(address)) {
    if (whyNot) *whyNot = "the session bus is not a local socket: " + address;
    Trace("bus: automation is off: the session bus %s is not a local socket\n", address.c_str());
    return nullptr;
  }
  RegisterPropertyList();
  auto impl = std::make_unique<Impl>();
  impl->connectionName = QStringLiteral("halvorine-bus-%1").arg(++connectionCount);
  impl->connection = QDBusConnection::connectToBus(QString::fromStdString(address), impl->connectionName);
  if (!impl->connection.isConnected()) {
    const std::string reason = ToStd(impl->connection.lastError().message());
    // Qt keeps even a failed connection under its name until it is told to let go of it.
    QDBusConnection::disconnectFromBus(impl->connectionName);
    if (whyNot) *whyNot = "the session bus cannot be reached: " + reason;
    Trace("bus: automation is off: %s\n", reason.c_str());
    return nullptr;
  }
  // The Impl stays at this address when the unique_ptr is moved into the SessionBus below, so the
  // handlers may keep the plain pointer. They have context as their receiver, so Qt drops them
  // when it is destroyed.
  Impl* raw = impl.get();
  // Starts with no names to watch; CallerAllowed adds each admitted caller.
  raw->callerWatcher = new QDBusServiceWatcher(QString(), raw->connection, QDBusServiceWatcher::WatchForUnregistration,
                                               &raw->context);
  QObject::connect(raw->callerWatcher, &QDBusServiceWatcher::serviceUnregistered, &raw->context,
                   [raw](const QString& service) {
                     // A unique name does not come back, so its watch has no further use.
                     raw->callerWatcher->removeWatchedService(service);
                     if (raw->callerGone) raw->callerGone(ToStd(service));
                   });
  // The connection's own "Disconnected" signal, which the bus library sends
  // when the bus goes, reaches a slot by name: a timer's start(), whose
  // timeout tells the program (the bus layer has no moc-made slots).
  auto* lost = new QTimer(&raw->context);
  // Together with the zero interval, this makes one start() give one timeout from the message
  // loop, outside the delivery of the signal itself.
  lost->setSingleShot(true);
  lost->setInterval(0);
  QObject::connect(lost, &QTimer::timeout, &raw->context, [raw] { raw->NoteDisconnected(); });
  raw->connection.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                          QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), lost,
                          SLOT(start()));
  return std::unique_ptr<SessionBus>(new SessionBus(std::move(impl)));
}

SessionBus::SessionBus(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Disconnect may already have been called; its closed flag makes the second round do nothing.
SessionBus::~SessionBus() { Disconnect(); }

std::string SessionBus::UniqueName() const { return ToStd(impl_->connection.baseService()); }

// SubPath routes the root and every path below it to the one virtual object. The tree is kept by
// reference and must outlive the connection.
bool SessionBus::Serve(const std::string& root, ObjectTree& tree) {
  auto* served = new ServedRoot(*impl_, tree);
  if (!impl_->connection.registerVirtualObject(QString::fromStdString(root), served, QDBusConnection::SubPath)) {
    // A refused registration leaves the object with no owner, so it is deleted here and not
    // entered in the lists.
    delete served;
    Trace("bus: could not serve %s\n", root.c_str());
    return false;
  }
  impl_->roots.push_back(served);
  impl_->rootPaths.push_back(QString::fromStdString(root));
  return true;
}

NameRequest SessionBus::RequestName(const std::string& name, unsigned flags) {
  if (!IsConnected()) return NameRequest::kFailed;
  // The bus's own call, so that the flags reach it as given (Qt's helper
  // adds do-not-queue to replace-existing).
  QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                     QStringLiteral("/org/freedesktop/DBus"),
                                                     QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
  // The bus expects the signature "su", so the flags have to go as an unsigned 32-bit number.
  call << QString::fromStdString(name) << static_cast<uint>(flags);
  const QDBusMessage reply = impl_->connection.call(call);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    Trace("bus: RequestName %s failed\n", name.c_str());
    return NameRequest::kFailed;
  }
  const uint answer = reply.arguments().front().toUInt();
  // The bus answers with a code from 1 to 4, which becomes the enumerator of the same value, so
  // NameRequest's numbers must stay those of the protocol. A 0 or a 5 counts as a failure.
  return answer >= 1 && answer <= 4 ? static_cast<NameRequest>(answer) : NameRequest::kFailed;
}

bool SessionBus::ReleaseName(const std::string& name) {
  if (!IsConnected()) return false;
  const QDBusReply<bool> reply = impl_->connection.interface()->unregisterService(QString::fromStdString(name));
  return reply.isValid() && reply.value();
}

// Compares the name's current owner with our own unique name. When nobody owns the name the bus
// answers with an error, which gives false.
bool SessionBus::IsPrimaryOwner(const std::string& name) const {
  if (!IsConnected()) return false;
  const QDBusReply<QString> owner = impl_->connection.interface()->serviceOwner(QString::fromStdString(name));
  return owner.isValid() && owner.value() == impl_->connection.baseService();
}

// Calls back whenever the name gains, loses or changes its owner, without saying which; the
// callback has to ask again, for example with IsPrimaryOwner. It must not be empty, since it is
// called unchecked. The watch lasts until Disconnect.
void SessionBus::WatchName(const std::string& name, std::function<void()> changed) {
  auto* watcher = new QDBusServiceWatcher(QString::fromStdString(name), impl_->connection,
                                          QDBusServiceWatcher::WatchForOwnerChange, &impl_->context);
  QObject::connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, &impl_->context,
                   [changed = std::move(changed)](const QString&, const QString&, const QString&) { changed(); });
}

namespace {

// Shared by Call and CallForStatus. A timeout or an unreachable destination comes back as an error
// message like one sent by the other side, so callers need only test the reply's type.
QDBusMessage CallAndWait(QDBusConnection& connection, const std::string& destination, const std::string& path,
                         const std::string& interface, const std::string& member, const std::vector<Value>& arguments,
                         int timeoutMs) {
  QDBusMessage call = QDBusMessage::createMethodCall(QString::fromStdString(destination), QString::fromStdString(path),
                                                     QString::fromStdString(interface), QString::fromStdString(member));
  QList<QVariant> given;
  for (const Value& v : arguments) given.push_back(ToVariant(v));
  call.setArguments(given);
  return WaitForAnswer(connection.asyncCall(call, timeoutMs));
}

}  // namespace

// Does not look at the values in the answer, so a method returning a type that Value cannot hold
// still counts as a success here, where Call would report a failure.
Reply SessionBus::CallForStatus(const std::string& destination, const std::string& path, const std::string& interface,
                                const std::string& member, const std::vector<Value>& arguments, int timeoutMs) {
  if (!IsConnected()) return Reply::Error(kErrorFailed, "Not connected to the session bus");
  const QDBusMessage reply = CallAndWait(impl_->connection, destination, path, interface, member, arguments, timeoutMs);
  if (reply.type() == QDBusMessage::ErrorMessage)
    return Reply::Error(ToStd(reply.errorName()), ToStd(reply.errorMessage()));
  return Reply::Of({});
}

Reply SessionBus::Call(const std::string& destination, const std::string& path, const std::string& interface,
                       const std::string& member, const std::vector<Value>& arguments, int timeoutMs) {
  if (!IsConnected()) return Reply::Error(kErrorFailed, "Not connected to the session bus");
  const QDBusMessage reply = CallAndWait(impl_->connection, destination, path, interface, member, arguments, timeoutMs);
  if (reply.type() == QDBusMessage::ErrorMessage)
    return Reply::Error(ToStd(reply.errorName()), ToStd(reply.errorMessage()));
  std::vector<Value> values;
  for (const QVariant& v : reply.arguments()) {
    Value value;
    // One value that cannot be carried fails the whole reply, although the other side has already
    // carried out the call.
    if (!FromAnswer(v, &value)) return Reply::Error(kErrorFailed, "The answer holds a type the program does not take");
    values.push_back(std::move(value));
  }
  return Reply::Of(std::move(values));
}

Reply SessionBus::GetProperty(const std::string& destination, const std::string& path, const std::string& interface,
                              const std::string& name) {
  // The answer is a single variant, which FromAnswer unwraps, so the reply holds the plain value.
  return Call(destination, path, kProperties, "Get", {interface, name});
}

Reply SessionBus::SetProperty(const std::string& destination, const std::string& path, const std::string& interface,
                              const std::string& name, const Value& value) {
  if (!IsConnected()) return Reply::Error(kErrorFailed, "Not connected to the session bus");
  // The value goes wrapped in a variant, which our value type has no place for.
  QDBusMessage call = QDBusMessage::createMethodCall(QString::fromStdString(destination), QString::fromStdString(path),
                                                     QLatin1String(kProperties), QStringLiteral("Set"));
  call << QString::fromStdString(interface) << QString::fromStdString(name)
       << QVariant::fromValue(QDBusVariant(ToVariant(value)));
  const QDBusMessage reply = WaitForAnswer(impl_->connection.asyncCall(call, kCallTimeoutMs));
  if (reply.type() == QDBusMessage::ErrorMessage)
    return Reply::Error(ToStd(reply.errorName()), ToStd(reply.errorMessage()));
  return Reply::Of({});
}

// There is room for one listener: a later one replaces the earlier, and an empty function turns
// the notice off, since it is tested before each call.
void SessionBus::OnCallerGone(std::function<void(const std::string&)> gone) { impl_->callerGone = std::move(gone); }

void SessionBus::OnDisconnected(std::function<void()> lost) { impl_->disconnected = std::move(lost); }

// Takes everything down in a fixed order: watchers, registrations, root objects, then the
// connection. The connected flag is cleared first, so nothing done on the way is reported as a
// lost bus.
void SessionBus::Disconnect() {
  impl_->connected = false;
  if (impl_->closed) return;
  impl_->closed = true;
  // The watchers hold the connection too: it closes only when none does.
  const QObjectList watchers = impl_->context.children();
  for (QObject* watcher : watchers) delete watcher;
  impl_->callerWatcher = nullptr;
  // Unregistered before the objects are deleted, so that QtDBus has no path left that leads to a
  // deleted root.
  for (const QString& root : impl_->rootPaths) impl_->connection.unregisterObject(root, QDBusConnection::UnregisterTree);
  for (ServedRoot* root : impl_->roots) delete root;
  impl_->roots.clear();
  impl_->rootPaths.clear();
  // Our own handle counts as a user of the connection as well, so it is replaced before the name
  // is released.
  impl_->connection = QDBusConnection(QString());
  QDBusConnection::disconnectFromBus(impl_->connectionName);
}

// The flag alone would miss a loss that the timer has not reported yet, and the connection is
// asked for that case.
bool SessionBus::IsConnected() const { return impl_->connected && impl_->connection.isConnected(); }

}  // namespace platform::bus
