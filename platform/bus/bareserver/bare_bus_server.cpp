// The automation benchmarks' baseline: a bus server that does nothing but
// answer, over the same QtDBus the program serves its objects with. It
// serves one method, Halvorine.Bare.IsDrawingChanged (no arguments, a
// BOOL), a property Get (any name: a short 0 in a variant) and a GetAll
// (the 30 names and value types an entity object answers with, made once),
// at two paths:
//   /Bare/MainThread  answered from the main thread's event loop, as QtDBus
//                     answers a method a main-thread object exports (the
//                     call crosses from the bus thread to the main thread)
//   /Bare/InPlace     answered where QtDBus hands the message over, without
//                     reaching the main thread (the floor of a served call)
// Usage: halv_bare_bus_server <bus address>; SIGTERM ends it.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMetaObject>
#include <QString>
#include <QVariantMap>

#include <cstdio>

namespace {

constexpr char kServiceName[] = "Halvorine.BareServer";
constexpr char kInterface[] = "Halvorine.Bare";
constexpr char kMember[] = "IsDrawingChanged";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";

// What an entity object's GetAll holds: its names, each with a value of
// its type (i, n, o, d, s).
QVariantMap EntityLikeProperties() {
  QVariantMap all;
  auto shortNamed = [&all](const QString& name) { all.insert(name, QVariant::fromValue<short>(1)); };
  for (const char* name : {"group", "solid", "entityType", "nPoints", "mark", "smooth", "Layer", "LineType",
                           "MaterialIndex"})
    shortNamed(QString::fromLatin1(name));
  for (int n = 18; n <= 30; ++n) shortNamed(QStringLiteral("Dummy%1").arg(n));
  for (const char* name : {"pointPtr", "stringPtr", "ID", "Color"}) all.insert(QString::fromLatin1(name), 7);
  all.insert(QStringLiteral("Document"), QVariant::fromValue(QDBusObjectPath(QStringLiteral("/Halvorine/Document/1"))));
  all.insert(QStringLiteral("LineThickness"), 0.25);
  all.insert(QStringLiteral("LineScale"), 1.0);
  all.insert(QStringLiteral("Text"), QString());
  return all;
}

class BareMethod : public QDBusVirtualObject {
 public:
  BareMethod(QDBusConnection connection, bool onMainThread) : connection_(connection), onMainThread_(onMainThread) {}

  bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    const bool isMethod = message.interface() == QLatin1String(kInterface) && message.member() == QLatin1String(kMember);
    const bool isProperties = message.interface() == QLatin1String(kProperties);
    const bool isGet = isProperties && message.member() == QLatin1String("Get") && message.signature() == QLatin1String("ss");
    const bool isGetAll =
        isProperties && message.member() == QLatin1String("GetAll") && message.signature() == QLatin1String("s");
    if (!isMethod && !isGet && !isGetAll) return false;
    const QVariant value = isMethod   ? QVariant(false)
                           : isGetAll ? QVariant::fromValue(all_)
                                      : QVariant::fromValue(QDBusVariant(QVariant::fromValue<short>(0)));
    if (!onMainThread_) return connection_.send(message.createReply(value));
    message.setDelayedReply(true);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this, message, value] { connection_.send(message.createReply(value)); },
        Qt::QueuedConnection);
    return true;
  }
  QString introspect(const QString&) const override { return QString(); }

 private:
  QDBusConnection connection_;
  bool onMainThread_;
  const QVariantMap all_ = EntityLikeProperties();
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: halv_bare_bus_server <bus address>\n");
    return 2;
  }
  QDBusConnection connection = QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[1]), QStringLiteral("bare"));
  if (!connection.isConnected()) {
    std::fprintf(stderr, "halv_bare_bus_server: %s\n", qPrintable(connection.lastError().message()));
    return 1;
  }
  BareMethod mainThread(connection, true);
  BareMethod inPlace(connection, false);
  if (!connection.registerVirtualObject(QStringLiteral("/Bare/MainThread"), &mainThread) ||
      !connection.registerVirtualObject(QStringLiteral("/Bare/InPlace"), &inPlace) ||
      !connection.registerService(QLatin1String(kServiceName)))
    return 1;
  return app.exec();
}
