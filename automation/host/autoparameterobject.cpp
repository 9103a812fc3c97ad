/*
 * Offers a command's parameters to clients as properties of one bus object. A single table ties
 * each property's name and bus type to a field of CAutoParameter; the interface is built from it,
 * and Invoke uses the same row index to read or write the field. The values are kept in the object
 * itself, and a command sees them when the program's m_pAutomationParameter is pointed at them.
 * The table, the interface and Invoke must therefore stay in step.
 */
#include "automation/host/autoparameterobject.h"

#include <variant>

#include "app/halvapp.h"

namespace automation {

namespace {

// The longest text a value takes: a longer one is cut (a file name is
// refused instead, since a cut one would name another file).
constexpr std::size_t kMaxTextBytes = 4095;

using Field = std::variant<AutoShort CAutoParameter::*, AutoDouble CAutoParameter::*, AutoBool CAutoParameter::*,
                           AutoString CAutoParameter::*>;
// The type letter is what the bus announces, n for a 16-bit integer, d for a double, b for a
// boolean and s for a string, while the field decides what Invoke takes out of the argument. The
// two must agree: a row marked "d" that points to an AutoShort would announce a double and then
// look for a short. Two rows may share a field, as fileName and name do, and then a write to one
// is read back through the other.
struct PropertyRow {
  const char* name;
  const char* type;
  Field field;
};

// In the order of the object's dispatch table.
const PropertyRow kProperties[] = {
    {"alignment", "n", &CAutoParameter::alignment},
    {"angle", "d", &CAutoParameter::angle},
    {"arrowSize", "d", &CAutoParameter::arrowSize},
    {"arrowType", "n", &CAutoParameter::arrowType},
    {"axis", "n", &CAutoParameter::axis},
    {"balloonSize", "d", &CAutoParameter::balloonSize},
    {"connectType", "n", &CAutoParameter::connectType},
    {"createAs", "n", &CAutoParameter::createAs},
    {"depth", "d", &CAutoParameter::depth},
    {"dimFormat", "n", &CAutoParameter::dimFormat},
    {"distance", "d", &CAutoParameter::distance},
    {"endpointOnly", "b", &CAutoParameter::endpointOnly},
    {"fileName", "s", &CAutoParameter::fileName},
    {"name", "s", &CAutoParameter::fileName},
    {"gapSize", "d", &CAutoParameter::gapSize},
    {"hammerType", "n", &CAutoParameter::hammerType},
    {"length", "d", &CAutoParameter::length},
    {"nBreak", "n", &CAutoParameter::nBreak},
    {"nCopy", "n", &CAutoParameter::nCopy},
    {"nFacet", "n", &CAutoParameter::nFacet},
    {"nLatitude", "n", &CAutoParameter::nLatitude},
    {"nLongitude", "n", &CAutoParameter::nLongitude},
    {"nPlane1", "n", &CAutoParameter::nPlane1},
    {"nPlane2", "n", &CAutoParameter::nPlane2},
    {"nRepCopy1", "n", &CAutoParameter::nRepCopy1},
    {"nRepCopy2", "n", &CAutoParameter::nRepCopy2},
    {"nRepCopy3", "n", &CAutoParameter::nRepCopy3},
    {"nSegment", "n", &CAutoParameter::nSegment},
    {"nSide", "n", &CAutoParameter::nSide},
    {"nSurface", "n", &CAutoParameter::nSurface},
    {"offset", "d", &CAutoParameter::offset},
    {"orientation", "n", &CAutoParameter::orientation},
    {"overSize", "d", &CAutoParameter::overSize},
    {"pointSize", "d", &CAutoParameter::pointSize},
    {"pointType", "n", &CAutoParameter::pointType},
    {"precision", "n", &CAutoParameter::precision},
    {"radius", "d", &CAutoParameter::radius},
    {"radius1", "d", &CAutoParameter::radius1},
    {"radius2", "d", &CAutoParameter::radius2},
    {"saveAs2D", "b", &CAutoParameter::saveAs2D},
    {"saveDouble", "b", &CAutoParameter::saveDouble},
    {"saveHidden", "b", &CAutoParameter::saveHidden},
    {"selectLoad", "b", &CAutoParameter::selectLoad},
    {"selectOnly", "b", &CAutoParameter::selectOnly},
    {"textContent", "s", &CAutoParameter::textContent},
    {"textJust", "n", &CAutoParameter::textJust},
    {"textLocation", "n", &CAutoParameter::textLocation},
    {"textScale", "d", &CAutoParameter::textScale},
    {"textSize", "d", &CAutoParameter::textSize},
    {"textStyle", "n", &CAutoParameter::textStyle},
    {"thickness", "d", &CAutoParameter::thickness},
    {"trimShortEnd", "b", &CAutoParameter::trimShortEnd},
    {"viewName", "s", &CAutoParameter::viewName},
    {"width", "d", &CAutoParameter::width},
    {"xScale", "d", &CAutoParameter::xScale},
    {"yScale", "d", &CAutoParameter::yScale},
    {"zScale", "d", &CAutoParameter::zScale},
    {"zoomFactor", "d", &CAutoParameter::zoomFactor},
    {"zoomStatic", "b", &CAutoParameter::zoomStatic},
    {"fixedScale", "n", &CAutoParameter::fixedScale},
    {"hammerFreeEdge", "b", &CAutoParameter::hammerFreeEdge},
    {"originalLines", "b", &CAutoParameter::originalLines},
    {"range2D", "b", &CAutoParameter::range2D},
    {"showText", "b", &CAutoParameter::showText},
    {"showDimension", "b", &CAutoParameter::showDimension},
    {"showLines", "b", &CAutoParameter::showLines},
    {"quickShading", "b", &CAutoParameter::quickShading},
    {"moveCursorOnly", "b", &CAutoParameter::moveCursorOnly},
    {"relativeToOrigin", "b", &CAutoParameter::relativeToOrigin},
    {"showCmdLine", "b", &CAutoParameter::showCmdLine},
    {"incomplete", "b", &CAutoParameter::incomplete},
    {"font", "s", &CAutoParameter::font},
    {"scaleFactor", "d", &CAutoParameter::scaleFactor},
    {"patternType", "n", &CAutoParameter::patternType},
    {"list", "s", &CAutoParameter::list},
    {"show", "b", &CAutoParameter::show},
    {"arcLength", "d", &CAutoParameter::arcLength},
    {"fixedLength", "b", &CAutoParameter::fixedLength},
    {"saveChanges", "b", &CAutoParameter::saveChanges},
    {"tolerance", "s", &CAutoParameter::tolerance},
    {"toleranceUpper", "s", &CAutoParameter::toleranceUpper},
    {"toleranceLower", "s", &CAutoParameter::toleranceLower},
    {"toleranceType", "n", &CAutoParameter::toleranceType},
    {"prefixIndex", "n", &CAutoParameter::prefixIndex},
    {"suffixIndex", "n", &CAutoParameter::suffixIndex},
    {"toleranceTextSize", "d", &CAutoParameter::toleranceTextSize},
    {"showArrow", "b", &CAutoParameter::showArrow},
    {"rangeType", "n", &CAutoParameter::rangeType},
    {"division", "n", &CAutoParameter::division},
    {"lmark", "d", &CAutoParameter::lmark},
    {"smark", "d", &CAutoParameter::smark},
    {"type", "n", &CAutoParameter::type},
    {"execute", "n", &CAutoParameter::execute},
    {"move", "n", &CAutoParameter::move},
    {"reference", "b", &CAutoParameter::reference},
    {"acurve", "b", &CAutoParameter::acurve},
    {"perpendicular", "b", &CAutoParameter::perpendicular},
    {"xAngle", "d", &CAutoParameter::xAngle},
    {"yAngle", "d", &CAutoParameter::yAngle},
    {"zAngle", "d", &CAutoParameter::zAngle},
    {"xyAngle", "d", &CAutoParameter::xyAngle},
    {"area", "d", &CAutoParameter::area},
    {"volume", "d", &CAutoParameter::volume},
    {"interference", "b", &CAutoParameter::interference},
    {"linePosition", "n", &CAutoParameter::linePosition},
    {"shadeStyle", "n", &CAutoParameter::shadeStyle},
};

Interface MakeAutoParameterInterface() {
  Interface i;
  i.name = "Halvorine.AutoParameter";
  // Members are added in the table's order, so a member's position is also its row number. Invoke
  // relies on this, and sorting or skipping rows here would make it reach the wrong fields.
  for (const PropertyRow& row : kProperties) i.members.push_back(platform::bus::PropertyMember(row.name, row.type, true));
  return i;
}

// Cuts a text at a character boundary.
std::string CutText(std::string text) {
  if (text.size() <= kMaxTextBytes) return text;
  // The byte at this index is the first one to be dropped, and it exists because the text is
  // longer than the limit. While it is a UTF-8 continuation byte, the cut would split a character,
  // so the loop steps back. A three-byte character starting at 4094 has a continuation byte at
  // 4095; the loop stops at 4094 and the whole character is left out.
  std::size_t end = kMaxTextBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

}  // namespace

const Interface& AutoParameterInterface() {
  // Built on the first call and kept until the program ends, so the reference returned stays good
  // for callers that store it.
  static const Interface kInterface = MakeAutoParameterInterface();
  return kInterface;
}

// The program may be null; the destructor then has no pointer to clear.
CAutoParameterObject::CAutoParameterObject(CHALVApp* app) : app_(app) {}

CAutoParameterObject::~CAutoParameterObject() {
  // A command may have left the program pointing at these parameters, and the pointer must not
  // outlive them. If it has moved on to another object's parameters it is not touched.
  if (app_ && app_->m_pAutomationParameter == &parameters) app_->m_pAutomationParameter = nullptr;
}

Reply CAutoParameterObject::Invoke(int index, Access access, std::vector<Value>& arguments, const Caller&) {
  // The index is not checked here, so it must be a member position from AutoParameterInterface.
  const PropertyRow& row = kProperties[index];
  const bool put = access == Access::kSet;
  // Both names of the file name field are checked, so the limit can't be passed by using the other
  // one. The refusal comes before anything is stored, and the earlier name stays. The argument is
  // looked at just for a write, since a read may bring none.
  if (put && (std::string_view(row.name) == "fileName" || std::string_view(row.name) == "name") &&
      std::get<std::string>(arguments[0]).size() > kMaxFileNameBytes)
    return Reply::Error(platform::bus::kErrorInvalidArgs, "A file name of more than 4095 bytes is not taken.");
  // The row's field is one of four kinds of member pointer, and the function below is compiled
  // once for each. That is why the branches use if constexpr: an ordinary if would have to compile
  // every branch for every kind, and a text can't be set from a boolean.
  return std::visit(
      [&](auto field) -> Reply {
        // A reference, so a write lands in this object and not in a copy. It also makes
        // decltype(property) a reference type, which is why the tests compare with AutoBool& and
        // not AutoBool.
        auto& property = parameters.*field;
        using Stored = std::decay_t<decltype(property.value)>;
        // A read gives the stored value whether or not the client has set it. An AutoBool goes out
        // as a real boolean, so a stored 1 is sent as true.
        if (!put) {
          if constexpr (std::is_same_v<decltype(property), AutoBool&>) return Reply::Of({property.value != 0});
          else return Reply::Of({property.value});
        }
        // A boolean is stored as 1 or 0, and a long text is cut without an error. Numbers are
        // taken in exactly the stored type, with no conversion, so the argument must already match
        // the type the interface announces.
        if constexpr (std::is_same_v<decltype(property), AutoBool&>)
          property.Set(std::get<bool>(arguments[0]) ? 1 : 0);
        else if constexpr (std::is_same_v<Stored, std::string>)
          property.Set(CutText(std::get<std::string>(arguments[0])));
        else
          property.Set(std::get<Stored>(arguments[0]));
        // A write is answered with an empty reply.
        return Reply::Of({});
      },
      row.field);
}

}  // namespace automation
