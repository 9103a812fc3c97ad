/*
 * Serves a client's copy of one drawing entity. Fill loads the copy, and Invoke then answers gets
 * from it by member index. A put of a write-through member first looks up the drawing named by
 * Document, writes to the entity that ID names there, and only then updates the copy, so a refused
 * put leaves both as they were. With no Document set, such puts change the copy alone. Points are
 * not kept here: they pass between the drawing and a client's point object.
 */
#include "automation/autoentity.h"

#include <limits>
#include <utility>

#include "automation/applicationobject.h"
#include "automation/autopoint.h"
#include "automation/documentmembers.h"
#include "automation/documentobject.h"
#include "platform/system/textconvert.h"

namespace automation {

namespace {

using platform::bus::Argument;
using platform::bus::MethodMember;
using platform::bus::PropertyMember;

// The members in dispatch order.
enum Member : int {
  // The values are indexes into the member table, so this list and the property calls in
  // MakeAutoEntityInterface must keep the same order. An entry added to one only would make later
  // members answer for their neighbours.
  kPointPtr,
  kStringPtr,
  kGroup,
  kSolid,
  kEntityType,
  kNPoints,
  kMark,
  kSmooth,
  kId,
  kDocument,
  kColor,
  kLayer,
  kLineThickness,
  kLineScale,
  kLineType,
  kText,
  kMaterialIndex,
  kFirstDummy,  // Dummy18 ... Dummy30 share one member
  // Thirteen members: Dummy18 has index 17 and Dummy30 index 29, which puts GetPoint at 30 and
  // SetPoint at 31. The 12 and the loop bounds 18 and 30 in the table must change together.
  kLastDummy = kFirstDummy + 12,
  kGetPoint,
  kSetPoint,
};

Interface MakeAutoEntityInterface() {
  Interface i;
  i.name = "Halvorine.AutoEntity";
  // Every property is declared writable; which puts reach the drawing is decided later by
  // kWriteThroughs.
  auto property = [&i](const char* name, const char* type) { i.members.push_back(PropertyMember(name, type, true)); };
  property("pointPtr", "i");
  property("stringPtr", "i");
  property("group", "n");
  property("solid", "n");
  property("entityType", "n");
  property("nPoints", "n");
  property("mark", "n");
  property("smooth", "n");
  property("ID", "i");
  property("Document", "o");
  property("Color", "i");
  property("Layer", "n");
  property("LineThickness", "d");
  property("LineScale", "d");
  property("LineType", "n");
  property("Text", "s");
  property("MaterialIndex", "n");
  for (int n = 18; n <= 30; ++n) property(("Dummy" + std::to_string(n)).c_str(), "n");
  // The point is an input of both methods, GetPoint included: it names the client's point object,
  // into which the coordinates are written instead of being returned.
  const std::vector<Argument> pointArguments = {{"n", "n"}, {"point", "o"}};
  i.members.push_back(MethodMember("GetPoint", pointArguments));
  i.members.push_back(MethodMember("SetPoint", pointArguments));
  return i;
}

// A plain member property: a get gives it, a put stores it.
template <typename T>
Reply Plain(T& member, Access access, const std::vector<Value>& arguments) {
  // T must be exactly the alternative the table's type letter stands for, or std::get throws.
  // Nothing here reaches the drawing.
  if (access == Access::kSet) {
    member = std::get<T>(arguments.at(0));
    return Reply::Of({});
  }
  return Reply::Of({member});
}

Reply InvalidValue(const std::string& what) { return Reply::Error(platform::bus::kErrorInvalidArgs, what); }

Reply EntityGone(std::int32_t id) {
  return Reply::Error(platform::bus::kErrorFailed,
                      "Entity " + std::to_string(id) + " is not in the drawing (any more).");
}

// The write-through fields and the range of values their record field holds.
struct WriteThrough {
  // Both bounds are inclusive and are compared as doubles, which hold every 16-bit and 32-bit
  // integer exactly.
  Member member;
  EntityField field;
  double lowest;
  double highest;
};
// Lets every finite number through; an infinity lies outside and is refused.
constexpr double kAnyNumber = std::numeric_limits<double>::max();
// The bus type can be wider than the record: Layer arrives as a 16-bit number, yet 300 is refused
// because the field ends at 255. A row added here also needs a case in PutField's second switch,
// or the copy falls behind the drawing.
constexpr WriteThrough kWriteThroughs[] = {
    {kMark, EntityField::kMark, 0, 255},
    {kSmooth, EntityField::kSmooth, 0, 255},
    {kColor, EntityField::kColor, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()},
    {kLayer, EntityField::kLayer, 0, 255},
    {kLineThickness, EntityField::kLineThickness, -kAnyNumber, kAnyNumber},
    {kLineScale, EntityField::kLineScale, -kAnyNumber, kAnyNumber},
    {kLineType, EntityField::kLineType, -128, 127},
    {kMaterialIndex, EntityField::kMaterial, 0, std::numeric_limits<std::int16_t>::max()},
};

const WriteThrough* WriteThroughOf(int index) {
  for (const WriteThrough& w : kWriteThroughs)
    if (w.member == index) return &w;
  // Null means that a put changes only the object; Invoke uses this as its test before calling
  // PutField.
  return nullptr;
}

double AsNumber(const Value& value) {
  if (const auto* s = std::get_if<std::int16_t>(&value)) return *s;
  if (const auto* l = std::get_if<std::int32_t>(&value)) return *l;
  return std::get<double>(value);
}

}  // namespace

const Interface& AutoEntityInterface() {
  static const Interface kInterface = MakeAutoEntityInterface();
  return kInterface;
}

Reply RefusedWhileBusy() {
  return Reply::Error(kErrorBusy, "The program takes no changes now (a box is open or commands are locked).");
}

// On success the object is wholly replaced, apart from dummy.
bool CAutoEntity::Fill(DocumentEntities& entities, std::int32_t index, const ObjectPath& drawing) {
  EntityHeader read;
  // Read into a local first, so an index that names no entity leaves the members untouched.
  if (!entities.ReadHeader(index, read)) return false;
  header = read;
  id = index;
  document = drawing;
  std::string whole = read.stringId != 0 ? entities.ReadText(index) : std::string();
  // Cut before the search, so a marker beyond the limit no longer counts and the text then has no
  // font part.
  if (whole.size() > kMaxEntityTextBytes) whole.resize(kMaxEntityTextBytes);
  const std::size_t marker = whole.find(kFontSuffixMarker);
  if (marker == std::string::npos) {
    text = std::move(whole);
    fontSuffix.clear();
  } else {
    text = whole.substr(0, marker);
    // The marker stays at the head of the font part. For "AB", marker, "F1" the text is "AB" and
    // the suffix is marker plus "F1", so joining the two gives back the whole string.
    fontSuffix = whole.substr(marker);
  }
  return true;
}

// Since id stays, later puts still write to the entity it names, even when this header came from
// another one.
void CAutoEntity::TakeHeader(const EntityHeader& read) { header = read; }

// Callers must test refusal before entities: entities is null both for an error and for an object
// without a drawing, and only refusal tells them apart.
CAutoEntity::Target CAutoEntity::Resolve(bool changes) const {
  Target target;
  if (document.path == ObjectPath{}.path) return target;
  target.object = registry_.FindAs<DocumentObject>(document);
  if (!target.object) {
    target.refusal = Reply::Error(platform::bus::kErrorFailed, "The drawing of this entity (" + document.path +
                                                                   ") is closed.");
    return target;
  }
  target.entities = target.object->Host().Entities();
  if (!target.entities) {
    target.object = nullptr;
    target.refusal = GroupNotServed();
  } else if (changes && !target.object->Host().TakesChanges()) {
    // The pointers are cleared along with the refusal, so no caller can write through them. Reads
    // pass changes as false and work while a box is open.
    target.object = nullptr;
    target.entities = nullptr;
    target.refusal = RefusedWhileBusy();
  }
  return target;
}

Reply CAutoEntity::PutField(int index, const Value& value) {
  // The index must be one listed in kWriteThroughs, as the result is used without a null test;
  // Invoke has made sure of that.
  const WriteThrough& w = *WriteThroughOf(index);
  const double number = AsNumber(value);
  // Comes before the drawing is looked up, so the range also holds for an object without a
  // drawing. For LineType, -128 and 127 pass and 128 is refused.
  if (number < w.lowest || number > w.highest)
    return InvalidValue(AutoEntityInterface().members[static_cast<std::size_t>(index)].name + " takes no " +
                        std::to_string(number));
  const Target target = Resolve(true);
  if (target.refusal.Failed()) return target.refusal;
  if (target.entities) {
    switch (target.entities->WriteField(id, w.field, number)) {
      case EntityWrite::kDone:
      case EntityWrite::kNoText:
        break;
      case EntityWrite::kNoEntity:
        return EntityGone(id);
      case EntityWrite::kBadValue:
        return InvalidValue("The drawing holds no such value there.");
    }
  }
  // Reached only once the drawing took the value or when there is no drawing. The original value
  // is stored rather than the double, so the member keeps its own type.
  switch (w.field) {
    case EntityField::kMark: header.mark = std::get<std::int16_t>(value); break;
    case EntityField::kSmooth: header.smooth = std::get<std::int16_t>(value); break;
    case EntityField::kColor: header.color = std::get<std::int32_t>(value); break;
    case EntityField::kLayer: header.layer = std::get<std::int16_t>(value); break;
    case EntityField::kLineThickness: header.lineThickness = std::get<double>(value); break;
    case EntityField::kLineScale: header.lineScale = std::get<double>(value); break;
    case EntityField::kLineType: header.lineType = std::get<std::int16_t>(value); break;
    case EntityField::kMaterial: header.material = std::get<std::int16_t>(value); break;
  }
  return Reply::Of({});
}

Reply CAutoEntity::PutText(const std::string& utf8) {
  // Converted first so that the marker search and the length limit work on the drawing's bytes: an
  // accented letter takes two bytes in UTF-8 but one in Latin-1.
  std::string bytes = platform::Utf8ToLatin1(utf8);
  // The marker would start a second font part.
  if (bytes.find(kFontSuffixMarker) != std::string::npos)
    return InvalidValue("A text holds no character 20 (it starts the font part).");
  // The text is cut to what the entity holds beside its font part.
  const std::size_t room = fontSuffix.size() < kMaxEntityTextBytes ? kMaxEntityTextBytes - fontSuffix.size() : 0;
  // A text that is too long is shortened without an error. A font part of 10 bytes leaves the text
  // 10 bytes less than the limit.
  if (bytes.size() > room) bytes.resize(room);
  const Target target = Resolve(true);
  if (target.refusal.Failed()) return target.refusal;
  if (!target.entities) {
    text = std::move(bytes);
    return Reply::Of({});
  }
  std::int32_t stringId = 0;
  // The font part is appended again, so a put of Text changes the words and keeps the font. The
  // drawing reports the string's ID through stringId, and the copy takes it only on success.
  switch (target.entities->WriteText(id, bytes + fontSuffix, stringId)) {
    case EntityWrite::kDone:
      text = std::move(bytes);
      header.stringId = stringId;
      return Reply::Of({});
    case EntityWrite::kNoText:
      // The client gets an empty reply, but the text member keeps its old value, as the drawing
      // stored nothing.
      return Reply::Of({});  // an entity without a text takes none
    case EntityWrite::kNoEntity:
      return EntityGone(id);
    case EntityWrite::kBadValue:
      break;
  }
  return Reply::Error(platform::bus::kErrorFailed, "The drawing could not store the text.");
}

Reply CAutoEntity::PutDocument(const ObjectPath& path) {
  // An empty path detaches the object: later puts of fields and text change only the copy.
  if (path.path == ObjectPath{}.path) {
    document = path;
    return Reply::Of({});
  }
  DocumentObject* object = registry_.FindAs<DocumentObject>(path);
  // A refused path leaves the former drawing in place. An accepted one leaves ID alone, so the
  // same number then names an entity of the new drawing.
  if (!object) return InvalidValue(path.path + " is no drawing's object.");
  // The drawing's own path: the active drawing's path would follow the
  // activation to another drawing.
  document = registry_.PathOf(object);
  return Reply::Of({});
}

Reply CAutoEntity::PointMember(bool write, std::int16_t n, const ObjectPath& pointPath) {
  CAutoPoint* point = registry_.FindAs<CAutoPoint>(pointPath);
  // Without a point object there is nothing to fill or to read from, so the call ends here, before
  // the drawing is looked up.
  if (!point) return Reply::Of({});
  const Target target = Resolve(write);
  if (target.refusal.Failed()) return target.refusal;
  if (!target.entities) return Reply::Of({});
  // The points are those of the entity ID names, never pointPtr's: that
  // member is the client's and could name any entity's points.
  if (!write) {
    // Read into a local array, so a failed read leaves the client's point as it was.
    double xyz[3];
    if (!target.entities->ReadPoint(id, n, xyz)) {
      // ReadPoint fails alike for a missing entity and a missing point; reading the header again
      // tells which error to give.
      EntityHeader now;
      if (!target.entities->ReadHeader(id, now)) return EntityGone(id);
      return InvalidValue("Entity " + std::to_string(id) + " has no point " + std::to_string(n) + ".");
    }
    point->x = xyz[0];
    point->y = xyz[1];
    point->z = xyz[2];
    return Reply::Of({});
  }
  const double xyz[3] = {point->x, point->y, point->z};
  switch (target.entities->WritePoint(id, n, xyz)) {
    case EntityWrite::kDone:
    case EntityWrite::kNoText:
      return Reply::Of({});
    case EntityWrite::kNoEntity:
      return EntityGone(id);
    // Covers a wrong point number as well as coordinates out of range, hence the message that
    // names both.
    case EntityWrite::kBadValue:
      break;
  }
  return InvalidValue("Entity " + std::to_string(id) + " has no point " + std::to_string(n) +
                      ", or the point lies beyond the drawing's range.");
}

Reply CAutoEntity::Invoke(int index, Access access, std::vector<Value>& arguments, const Caller&) {
  const bool put = access == Access::kSet;
  if (index == kGetPoint || index == kSetPoint)
    return PointMember(index == kSetPoint, std::get<std::int16_t>(arguments.at(0)),
                       std::get<ObjectPath>(arguments.at(1)));
  // Must come before the switch: there, the cases of the write-through members would store a put
  // in the copy without telling the drawing. As it stands they serve gets only.
  if (put && WriteThroughOf(index)) return PutField(index, arguments.at(0));
  switch (index) {
    // A put here changes the client's copy and nothing in the drawing, as it does for stringPtr,
    // group, solid, entityType and nPoints.
    case kPointPtr: return Plain(header.firstPoint, access, arguments);
    case kStringPtr: return Plain(header.stringId, access, arguments);
    case kGroup: return Plain(header.group, access, arguments);
    case kSolid: return Plain(header.solid, access, arguments);
    case kEntityType: return Plain(header.entityType, access, arguments);
    case kNPoints: return Plain(header.pointCount, access, arguments);
    case kMark: return Plain(header.mark, access, arguments);
    case kSmooth: return Plain(header.smooth, access, arguments);
    // A put redirects the object: later write-throughs and point calls go to the entity with the
    // new number. It is not checked here, so a wrong one shows up only at the next use.
    case kId: return Plain(id, access, arguments);
    case kDocument:
      if (put) return PutDocument(std::get<ObjectPath>(arguments.at(0)));
      return Reply::Of({document});
    case kColor: return Plain(header.color, access, arguments);
    case kLayer: return Plain(header.layer, access, arguments);
    case kLineThickness: return Plain(header.lineThickness, access, arguments);
    case kLineScale: return Plain(header.lineScale, access, arguments);
    case kLineType: return Plain(header.lineType, access, arguments);
    case kText:
      if (put) return PutText(std::get<std::string>(arguments.at(0)));
      // Gives the text without its font part, which no member exposes.
      return Reply::Of({platform::Latin1ToUtf8(text)});
    case kMaterialIndex: return Plain(header.material, access, arguments);
    // Dummy18 to Dummy30 land here and share one value.
    default: return Plain(dummy, access, arguments);
  }
}

}  // namespace automation
