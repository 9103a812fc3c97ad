// Member tables and their introspection text.

#include <algorithm>
#include <string>

#include "platform/bus/bus.h"

namespace platform::bus {

namespace {

// Maps bus values to their type text and back to defaults, and turns member tables into
// introspection XML. MethodMember and PropertyMember make the entries of an Interface, and IndexOf
// finds the position that the signature functions and ObjectTree::Invoke take. PropertiesByName
// keeps a sorted list inside the Interface, so its members must not change after the first ask.
// InterfaceXml writes one table, and IntrospectionXml sets those texts between the standard
// interfaces and the child nodes.
struct SignatureVisitor {
  std::string operator()(std::int16_t) const { return "n"; }
  std::string operator()(std::int32_t) const { return "i"; }
  std::string operator()(double) const { return "d"; }
  std::string operator()(bool) const { return "b"; }
  std::string operator()(const std::string&) const { return "s"; }
  std::string operator()(const ObjectPath&) const { return "o"; }
  std::string operator()(const std::vector<double>&) const { return "ad"; }
};

// Works character by character, so the ampersand of an escape just written is not escaped again.
// Apostrophes can stay, since AppendAttribute delimits values with double quotes.
void AppendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

// Writes its own leading blank, so calls can follow an element's name or one another. Only the
// value is escaped; the name must already be valid XML.
void AppendAttribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendEscaped(out, value);
  out += '"';
}

void AppendAnnotation(std::string& out, std::string_view indent, std::string_view name, std::string_view value) {
  out += indent;
  out += "<annotation";
  AppendAttribute(out, "name", name);
  AppendAttribute(out, "value", value);
  out += "/>\n";
}

constexpr char kEmitsChangedAnnotation[] = "org.freedesktop.DBus.Property.EmitsChangedSignal";

}  // namespace

Member MethodMember(std::string name, std::vector<Argument> arguments, int dispatchId) {
  Member m;
  m.name = std::move(name);
  m.arguments = std::move(arguments);
  m.dispatchId = dispatchId;
  return m;
}

Member PropertyMember(std::string name, std::string type, bool writable, int dispatchId) {
  Member m;
  m.name = std::move(name);
  // Needed because a Member starts out as a method.
  m.kind = MemberKind::kProperty;
  m.type = std::move(type);
  m.writable = writable;
  m.dispatchId = dispatchId;
  return m;
}

std::string SignatureOf(const Value& value) { return std::visit(SignatureVisitor{}, value); }

// The explicit types choose the variant's alternative: n and i both hold zero, yet SignatureOf
// must give back the same letter. For an unknown signature *value is left as it was.
bool DefaultValueOf(std::string_view signature, Value* value) {
  if (signature == "n") *value = std::int16_t{0};
  else if (signature == "i") *value = std::int32_t{0};
  else if (signature == "d") *value = 0.0;
  else if (signature == "b") *value = false;
  else if (signature == "s") *value = std::string();
  else if (signature == "o") *value = ObjectPath{};
  else if (signature == "ad") *value = std::vector<double>();
  else return false;
  return true;
}

// Compares the kind too, so a method and a property may share a name. Of two equal entries it
// returns the first, whereas PropertiesByName keeps the later.
int Interface::IndexOf(std::string_view member, MemberKind kind) const {
  for (std::size_t i = 0; i < members.size(); ++i)
    if (members[i].kind == kind && members[i].name == member) return static_cast<int>(i);
  return -1;
}

// The index must be valid: a -1 from IndexOf has to be caught before this call. Arguments s and d
// in and ad out give sd here and ad from OutSignature.
std::string Interface::InSignature(int index) const {
  std::string signature;
  for (const Argument& a : members[static_cast<std::size_t>(index)].arguments)
    if (!a.out) signature += a.type;
  return signature;
}

std::string Interface::OutSignature(int index) const {
  std::string signature;
  for (const Argument& a : members[static_cast<std::size_t>(index)].arguments)
    if (a.out) signature += a.type;
  return signature;
}

const std::vector<int>& Interface::PropertiesByName() const {
  if (propertiesSorted_) return propertiesByName_;
  std::vector<int> order;
  for (std::size_t i = 0; i < members.size(); ++i)
    if (members[i].kind == MemberKind::kProperty) order.push_back(static_cast<int>(i));
  // Bus member names are ASCII, so their bytes sort as the names do.
  auto name = [this](int index) -> const std::string& { return members[static_cast<std::size_t>(index)].name; };
  // Stability keeps members of one name in table order, which the duplicate test below depends on.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return name(a) < name(b); });
  propertiesByName_.clear();
  // Keeps the last entry of each run of equal names. Properties B, A, B at 0, 1, 2 sort to 1, 0, 2
  // and leave 1, 2.
  for (std::size_t i = 0; i < order.size(); ++i)
    if (i + 1 == order.size() || name(order[i]) != name(order[i + 1])) propertiesByName_.push_back(order[i]);
  // A separate flag, because an interface without properties has a finished list that is empty.
  propertiesSorted_ = true;
  return propertiesByName_;
}

void ObjectTree::ReadProperties(const std::string& path, const Interface& interface, const std::vector<int>& indices,
                                const Caller& caller, const PropertyTaker& take) {
  for (const int index : indices) {
    // Made anew for each property, since Invoke may change the vector it is given.
    std::vector<Value> none;
    Reply reply = Invoke(path, interface, index, Access::kGet, none, caller);
    // A read that does not give exactly one value is skipped like a failed one. The reference
    // passed to take ends with this pass, so the taker must copy or move what it keeps.
    if (!reply.Failed() && reply.values.size() == 1) take(index, reply.values.front());
  }
}

std::string InterfaceXml(const Interface& interface) {
  std::string out = "  <interface";
  AppendAttribute(out, "name", interface.name);
  out += ">\n";
  for (std::size_t i = 0; i < interface.members.size(); ++i) {
    const Member& m = interface.members[i];
    // An id of its own does not shift the members after it: in a table whose second member names
    // 12, the third still gets 3.
    const std::string id = std::to_string(m.dispatchId > 0 ? m.dispatchId : static_cast<int>(i) + 1);
    if (m.kind == MemberKind::kProperty) {
      out += "    <property";
      AppendAttribute(out, "name", m.name);
      AppendAttribute(out, "type", m.type);
      AppendAttribute(out, "access", m.writable ? "readwrite" : "read");
      out += ">\n";
      AppendAnnotation(out, "      ", kDispatchIdAnnotation, id);
      // Tells clients that no change signal is sent for the property, so they should not rely on a
      // cached value.
      AppendAnnotation(out, "      ", kEmitsChangedAnnotation, "false");
      out += "    </property>\n";
      continue;
    }
    out += "    <method";
    AppendAttribute(out, "name", m.name);
    out += ">\n";
    // Written in table order, which must match the order in which the signatures are put together.
    for (const Argument& a : m.arguments) {
      out += "      <arg";
      if (!a.name.empty()) AppendAttribute(out, "name", a.name);
      AppendAttribute(out, "type", a.type);
      AppendAttribute(out, "direction", a.out ? "out" : "in");
      out += "/>\n";
    }
    AppendAnnotation(out, "      ", kDispatchIdAnnotation, id);
    out += "    </method>\n";
  }
  out += "  </interface>\n";
  return out;
}

std::string IntrospectionXml(const std::vector<const Interface*>& interfaces, const std::vector<std::string>& children) {
  std::string out =
      "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
      "<node>\n"
      "  <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
      "    <method name=\"Introspect\">\n"
      "      <arg name=\"xml_data\" type=\"s\" direction=\"out\"/>\n"
      "    </method>\n"
      "  </interface>\n";
  // A path that only leads to other nodes has no interfaces, and so no properties to offer.
  if (!interfaces.empty())
    out +=
        "  <interface name=\"org.freedesktop.DBus.Properties\">\n"
        "    <method name=\"Get\">\n"
        "      <arg name=\"interface_name\" type=\"s\" direction=\"in\"/>\n"
        "      <arg name=\"property_name\" type=\"s\" direction=\"in\"/>\n"
        "      <arg name=\"value\" type=\"v\" direction=\"out\"/>\n"
        "    </method>\n"
        "    <method name=\"Set\">\n"
        "      <arg name=\"interface_name\" type=\"s\" direction=\"in\"/>\n"
        "      <arg name=\"property_name\" type=\"s\" direction=\"in\"/>\n"
        "      <arg name=\"value\" type=\"v\" direction=\"in\"/>\n"
        "    </method>\n"
        "    <method name=\"GetAll\">\n"
        "      <arg name=\"interface_name\" type=\"s\" direction=\"in\"/>\n"
        "      <arg name=\"props\" type=\"a{sv}\" direction=\"out\"/>\n"
        "    </method>\n"
        "  </interface>\n";
  for (const Interface* interface : interfaces) out += InterfaceXml(*interface);
  // Each name is relative to the described object, and the node stays empty: a client introspects
  // the child's own path for its contents.
  for (const std::string& child : children) {
    out += "  <node";
    AppendAttribute(out, "name", child);
    out += "/>\n";
  }
  out += "</node>\n";
  return out;
}

}  // namespace platform::bus
