/*
 * Lets tests call the entity members over a private bus and check both the reply and what reached
 * the drawing. A call goes from the client to the served document object, which gets the fake
 * drawing from its host; the fake answers from a list in memory and either changes that list or
 * only logs the request. The test body works on the same fake directly, to prepare state before a
 * call and to inspect it afterwards. Set-up has to start the base fixture first, then fill the
 * drawing and register the document, and serve last.
 */
#pragma once
// A drawing of a few entities for the entity members' tests: its side of
// the entity group keeps what it was asked, and a host that serves only
// that group, its drawing's object served on the private bus.

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "automation/autoentity.h"
#include "automation/documententities.h"
#include "automation/documentobject.h"
#include "busfixture.h"

namespace automationtest {

// The fake checks point numbers against the points vector, not header.pointCount, so a test that
// changes one should change the other to keep the entity consistent.
struct FakeEntity {
  automation::EntityHeader header;
  std::string text;
  std::vector<std::array<double, 3>> points;
};

class FakeEntities : public automation::DocumentEntities {
 public:
  static constexpr int kMaterials = 3;

  bool ReadHeader(std::int32_t index, automation::EntityHeader& header) override {
    if (!Has(index)) return false;
    header = entities[static_cast<std::size_t>(index)].header;
    return true;
  }
  std::string ReadText(std::int32_t index) override { return Has(index) ? At(index).text : std::string(); }
  // Here n counts within the entity, from 0; header.firstPoint plays no part. On false xyz is left
  // as it was.
  bool ReadPoint(std::int32_t index, int n, double xyz[3]) override {
    if (!HasPoint(index, n)) return false;
    const auto& p = At(index).points[static_cast<std::size_t>(n)];
    std::copy(p.begin(), p.end(), xyz);
    return true;
  }
  // The entity is checked before the point, which decides the answer: with the two standard
  // entities, index 2 gives kNoEntity, while index 1 with point 2 gives kBadValue.
  automation::EntityWrite WritePoint(std::int32_t index, int n, const double xyz[3]) override {
    if (!Has(index)) return automation::EntityWrite::kNoEntity;
    if (!HasPoint(index, n)) return automation::EntityWrite::kBadValue;
    At(index).points[static_cast<std::size_t>(n)] = {xyz[0], xyz[1], xyz[2]};
    return automation::EntityWrite::kDone;
  }
  // An accepted write is only logged; the header keeps its old value, so a later read does not
  // show it. Materials 0 to 2 pass and 3 is a bad value, and a refused write leaves no log entry.
  automation::EntityWrite WriteField(std::int32_t index, automation::EntityField field, double value) override {
    if (!Has(index)) return automation::EntityWrite::kNoEntity;
    if (field == automation::EntityField::kMaterial && value >= kMaterials) return automation::EntityWrite::kBadValue;
    writes.push_back({index, field, value});
    return automation::EntityWrite::kDone;
  }
  // A string id of 0 marks an entity without text. A successful write gives a fresh id to both the
  // header and the caller: the standard text goes from 7 to 101 on the first write. On failure
  // stringId is not touched.
  automation::EntityWrite WriteText(std::int32_t index, const std::string& stored, std::int32_t& stringId) override {
    if (!Has(index)) return automation::EntityWrite::kNoEntity;
    if (At(index).header.stringId == 0) return automation::EntityWrite::kNoText;
    At(index).text = stored;
    stringId = At(index).header.stringId = ++lastStringId;
    return automation::EntityWrite::kDone;
  }
  void ClearResult() override { resultWord = 0; ++cleared; }
  std::int16_t ResultWord() override { return resultWord; }
  void SetCurrentEntityNumber(std::int32_t number) override { currentEntity = number; }
  // A negative n becomes a huge number in the cast, so it gives -1 just like one past the end.
  std::int32_t SelectedAt(std::int32_t n) override {
    return static_cast<std::size_t>(n) < selected.size() ? selected[static_cast<std::size_t>(n)] : -1;
  }
  void SelectEntity(std::int32_t index, bool add) override { selects.push_back({index, add}); }
  // Logged in the same list as SelectEntity: two entities give {1, false}, and an empty drawing
  // gives index -1. Neither method changes selected.
  void SelectLastEntity() override { selects.push_back({static_cast<std::int32_t>(entities.size()) - 1, false}); }
  std::int16_t ViewCount() override { return views; }
  std::int16_t ActiveViewNumber() override { return activeView; }
  void ActivateView(std::int16_t number) override { activeView = number; }
  // Only logged; the view count and the active view stay as they were.
  void CloseView(std::int16_t number) override { closed.push_back(number); }
  void CommandView(std::int16_t number, automation::ViewCommand command) override {
    viewCommands.push_back({number, command});
  }

  struct Write {
    std::int32_t index;
    automation::EntityField field;
    double value;
  };

  bool Has(std::int32_t index) const { return index >= 0 && static_cast<std::size_t>(index) < entities.size(); }
  bool HasPoint(std::int32_t index, int n) const {
    return Has(index) && n >= 0 && static_cast<std::size_t>(n) < At(index).points.size();
  }
  // Does not check the index, so callers ask Has or HasPoint first.
  FakeEntity& At(std::int32_t index) { return entities[static_cast<std::size_t>(index)]; }
  const FakeEntity& At(std::int32_t index) const { return entities[static_cast<std::size_t>(index)]; }

  std::vector<FakeEntity> entities;
  std::vector<Write> writes;
  std::int32_t lastStringId = 100;
  std::int16_t resultWord = 0;
  int cleared = 0;
  std::int32_t currentEntity = -1;
  std::vector<std::int32_t> selected;
  std::vector<std::pair<std::int32_t, bool>> selects;
  std::int16_t views = 1;
  std::int16_t activeView = 1;
  std::vector<std::int16_t> closed;
  std::vector<std::pair<std::int16_t, automation::ViewCommand>> viewCommands;
};

// A host of the entity group only (the command path is not asked here).
class EntitiesHost : public automation::DocumentHost {
 public:
  bool TakesChanges() const override { return takesChanges; }
  std::int16_t RunAutomationCommand(std::uint16_t, automation::CommandParameters*) override { return 0; }
  std::unique_ptr<automation::CommandParameters> MakeParameters() override { return nullptr; }
  std::uint16_t CommandIdFromName(const std::string&) override { return 0; }
  // Keeps the caller's bus name and answers with a fixed path; no object is created for it here.
  platform::bus::Reply NewAutoParameter(const platform::bus::Caller& caller) override {
    parameterCallers.push_back(caller.uniqueName);
    return platform::bus::Reply::Of({platform::bus::ObjectPath{"/Halvorine/Object/9999"}});
  }
  std::int16_t SetPoint(double, double, double) override { return 0; }
  std::int16_t EnteredPointCount() override { return 0; }
  std::int32_t EntityCount() override { return static_cast<std::int32_t>(drawing.entities.size()); }
  bool IsModified() override { return false; }
  bool IsAnythingSelected() override { return false; }
  std::int32_t SelectedCount() override { return 0; }
  std::int16_t ClearSelection() override { return 0; }
  // Clearing served lets a test see how the document behaves when its host has no entity group.
  automation::DocumentEntities* Entities() override { return served ? &drawing : nullptr; }

  FakeEntities drawing;
  bool takesChanges = true;
  bool served = true;
  std::vector<std::string> parameterCallers;
};

// Two entities: a text (a string, its font part after the marker, four
// points) and a line (two points, no string).
inline void FillTwoEntities(FakeEntities& drawing) {
  FakeEntity text;
  text.header.entityType = 13;
  text.header.firstPoint = 0;
  text.header.stringId = 7;
  text.header.pointCount = 4;
  text.header.color = 0x020000FF;
  text.header.layer = 2;
  text.header.lineScale = 1.5;
  // The literal is split after \x14 because a hex escape takes in every hex digit that follows;
  // joined up, the digits of the font part would become part of the escape.
  text.text = "Caf\xE9\x14" "0400000001Sans";
  text.points = {{0, 0, 0}, {10, 0, 0}, {0, 2, 0}, {10, 2, 0}};
  FakeEntity line;
  line.header.entityType = 1;
  line.header.firstPoint = 6;  // after the text's points and its two extents points
  line.header.pointCount = 2;
  line.header.layer = 1;
  line.points = {{1, 1, 1}, {5, 5, 5}};
  drawing.entities = {text, line};
}

// The drawing's object on the bus with a client's calls to it.
class EntitiesBusTest : public ServerAndClient {
 protected:
  static constexpr char kDocument[] = "Halvorine.Document";
  static constexpr char kEntity[] = "Halvorine.AutoEntity";
  static constexpr char kPoint[] = "Halvorine.AutoPoint";

  void SetUp() override {
    ServerAndClient::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    FillTwoEntities(host.drawing);
    documentPath = registry.AddDocument(document);
    Serve();
  }

  platform::bus::Reply Call(const std::string& path, const std::string& interface, const std::string& member,
                            const std::vector<platform::bus::Value>& arguments = {}) {
    return client->Call(server->UniqueName(), path, interface, member, arguments);
  }
  platform::bus::Reply CallDocument(const std::string& member, const std::vector<platform::bus::Value>& arguments = {}) {
    return Call(documentPath, kDocument, member, arguments);
  }
  platform::bus::Reply Get(const std::string& path, const std::string& interface, const std::string& name) {
    return client->GetProperty(server->UniqueName(), path, interface, name);
  }
  platform::bus::Reply Set(const std::string& path, const std::string& interface, const std::string& name,
                           const platform::bus::Value& value) {
    return client->SetProperty(server->UniqueName(), path, interface, name, value);
  }
  // A new object from one of the document's factories: its path ("" on an error).
  std::string Make(const std::string& factory, const std::vector<platform::bus::Value>& arguments = {}) {
    const platform::bus::Reply made = CallDocument(factory, arguments);
    EXPECT_FALSE(made.Failed()) << factory << ": " << made.errorMessage;
    return made.Failed() ? std::string() : std::get<platform::bus::ObjectPath>(made.values.at(0)).path;
  }
  std::string MakeEntity(std::int32_t index) { return Make("AutoEntity", {index}); }
  // T must match the type the property holds, or std::get throws. A failed read is recorded and
  // gives T{}, so the test goes on.
  template <typename T>
  T EntityValue(const std::string& path, const std::string& name) {
    const platform::bus::Reply reply = Get(path, kEntity, name);
    EXPECT_FALSE(reply.Failed()) << name << ": " << reply.errorMessage;
    return reply.Failed() ? T{} : std::get<T>(reply.values.at(0));
  }

  EntitiesHost host;
  automation::DocumentObject document{host, registry};
  std::string documentPath;
};

}  // namespace automationtest
