#pragma once
// An entity of a drawing as a client holds it ("Halvorine.AutoEntity"): a
// snapshot of its header, its text and the drawing it came from. Settable
// header fields and the text write through into the entity that ID names
// in that drawing; the points are read and written through a client's
// point object. The drawing is held by path and looked up on every use, so
// an object that outlives its drawing answers with a clear error.
//
//   AutoEntityInterface    the member table (dispatch order)
//   CAutoEntity            the object: Fill, TakeHeader, Invoke

#include <cstdint>
#include <string>
#include <vector>

#include "automation/documententities.h"
#include "automation/objectregistry.h"

namespace automation {

class DocumentObject;

const Interface& AutoEntityInterface();

// The reply of a member that would change something while the program
// takes no changes (a box is open or commands are locked).
Reply RefusedWhileBusy();

class CAutoEntity : public AutomationObject {
 public:
  explicit CAutoEntity(ObjectRegistry& registry) : registry_(registry) {}

  const Interface& DispatchInterface() const override { return AutoEntityInterface(); }
  Reply Invoke(int index, Access access, std::vector<Value>& arguments, const Caller& caller) override;

  // Fills the object from entity `index` of the drawing served at
  // `document`: its header, ID, Document and its text split at the font
  // part. False (the object left empty) when the index names no entity.
  bool Fill(DocumentEntities& entities, std::int32_t index, const ObjectPath& document);
  // Copies a header into the header members (GetEntity): ID, Document and
  // the text stay.
  void TakeHeader(const EntityHeader& header);

  // The members (drawing texts in drawing bytes).
  EntityHeader header;
  std::int32_t id = -1;  // -1: an empty object, naming no entity
  ObjectPath document;
  std::string text;
  std::string fontSuffix;  // from the marker on; "" without a font part
  std::int16_t dummy = 0;

 private:
  // The drawing's side of Document for a write-through: null with an
  // empty reply when Document is none (only the member changes), null
  // with an error when the drawing is gone or takes no changes now.
  struct Target {
    DocumentObject* object = nullptr;
    DocumentEntities* entities = nullptr;
    Reply refusal;
  };
  Target Resolve(bool changes) const;
  Reply PutField(int index, const Value& value);
  Reply PutText(const std::string& utf8);
  Reply PutDocument(const ObjectPath& path);
  Reply PointMember(bool write, std::int16_t n, const ObjectPath& point);

  ObjectRegistry& registry_;
};

}  // namespace automation
