// The drawing's settings members: properties checked and brought to their
// fields before the program stores them, the layer and material methods,
// the print sizes and the option pairs; through a client on a private bus.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/applicationobject.h"
#include "automation/documentobject.h"
#include "automation/documentsettings.h"
#include "busfixture.h"

namespace {

using automation::DocumentObject;
using automation::DocumentSettings;
using automation::PrintSide;
using automation::PrintSize;
using automation::SettingMode;
using platform::bus::Reply;
using platform::bus::Value;

// Checks how settings pass from a bus client into the program's store and back. DocumentObject
// takes each call or property access, checks and converts the value, and goes to FakeSettings
// through SettingsHost; the tests compare the reply with what the fake then holds. Two mode
// properties take another way: a put runs a toggle command on the host, and the host turns the
// mode over. The fake's state is shared by all steps of a test, so later checks often rely on
// values stored by earlier ones.
constexpr char kDocumentInterface[] = "Halvorine.Document";
// SettingsHost turns modes[0] over on this command and modes[1] on the next one.
constexpr std::uint16_t kDraftingToggle = 10430;
constexpr std::uint16_t kAnimationToggle = 10630;
// Valid material numbers are thus 0 to 2, and 3 is the first one past the table.
constexpr std::int16_t kMaterials = 3;
// Stored as the "Layer" value at the start; it's the one layer whose status can't be set.
constexpr std::int16_t kCurrentLayer = 1;

// The program's side: a store of values, layers and a printer.
class FakeSettings : public DocumentSettings {
 public:
  // Gives each property and option a value of its declared type first, because the getters look
  // names up with at(), which throws for a missing one.
  FakeSettings() {
    for (const auto& p : automation::SettingProperties()) {
      Value v;
      platform::bus::DefaultValueOf(p.type, &v);
      // The placeholders all share the one key "Dummy", so a read under a name such as Dummy130
      // would find nothing here.
      values[std::string(p.shape == automation::SettingShape::kDummy ? "Dummy" : p.name)] = v;
    }
    // Must follow the loop, which would otherwise put the type's default back.
    values["Layer"] = kCurrentLayer;
    for (const auto& o : automation::SettingOptions()) {
      Value v;
      platform::bus::DefaultValueOf(o.type, &v);
      options[std::string(o.name)] = v;
    }
    // Held in 32 bits whatever type the table names, since the getter is tested with a value wider
    // than 16 bits. Must also follow its loop.
    options["AutoSaveTime"] = std::int32_t{0};
  }
  Value Property(std::string_view name) override { return values.at(std::string(name)); }
  // Notes the name of each put that gets this far; an empty list proves that a put was stopped
  // before the store.
  bool PutProperty(std::string_view name, const Value& value) override {
    puts.push_back(std::string(name));
    values[std::string(name)] = value;
    return true;
  }
  void SetStatus(std::int16_t s) override { status = s; }
  // Clears two separate things, the ReturnValue property and the result word. Tests set them to -1
  // beforehand to see it happen.
  void ClearResult() override {
    values["ReturnValue"] = std::int16_t{0};
    resultWord = 0;
  }
  // The enum's value is the index, so its order must match the indexes that SettingsHost turns
  // over.
  bool ModeOn(SettingMode mode) override { return modes[static_cast<int>(mode)]; }
  std::int16_t MaterialCount() override { return kMaterials; }
  std::string LayerName(int layer) override { return layerNames[static_cast<std::size_t>(layer)]; }
  void SetLayerName(int layer, const std::string& name) override { layerNames[static_cast<std::size_t>(layer)] = name; }
  int LayerStatus(int layer) override { return layerStatus[static_cast<std::size_t>(layer)]; }
  void SetLayerStatus(int layer, int s) override { layerStatus[static_cast<std::size_t>(layer)] = s; }
  std::optional<PrintSize> PrintSizes() override { return printer; }
  bool PrintFitsToPaper() override { return fitToPaper; }
  bool SetPrintSide(PrintSide side, double value) override {
    // Nothing without a printer; in the measurement unit (2), the
    // proportion of the drawing (2 : 1) kept.
    value *= 2;
    // Tested after the doubling and before the printer: a finite value may overflow to infinity
    // here, and false tells the caller to refuse it.
    if (!std::isfinite(value)) return false;
    if (!printer) return true;
    // A height of 3 becomes 6 with a width of 12; a width of 3 becomes 6 with a height of 3. The
    // panels go back to 1 by 1.
    if (side == PrintSide::kHeight) printer = PrintSize{value, value * 2, 1, 1};
    else printer = PrintSize{value / 2, value, 1, 1};
    return true;
  }
  Value Option(std::string_view name) override { return options.at(std::string(name)); }
  void SetOption(std::string_view name, const Value& value) override { options[std::string(name)] = value; }

  std::map<std::string, Value> values, options;
  std::vector<std::string> puts;
  // A value no test expects, so that a status of 0 shows it was really written.
  std::int16_t status = -100;
  int resultWord = -1;
  bool modes[2] = {false, false};
  // Names are held in the program's one-byte characters, not in UTF-8; tests that fill them
  // directly must do the same.
  std::array<std::string, automation::kLayerCount> layerNames{};
  std::array<int, automation::kLayerCount> layerStatus{};
  // Empty means that there is no printer.
  std::optional<PrintSize> printer;
  bool fitToPaper = false;
};

// A host with little behind it but its settings: it records the commands run and carries out the
// two toggles. The other answers are fixed, as no test here looks at them.
class SettingsHost : public automation::DocumentHost {
 public:
  bool TakesChanges() const override { return takesChanges; }
  std::int16_t RunAutomationCommand(std::uint16_t id, automation::CommandParameters*) override {
    runs.push_back(id);
    // A put served while the toggle runs (the wait serves calls).
    if (during) during();
    // Turned over only after the hook above has run, so a put served from the hook still sees the
    // old state.
    if (id == kDraftingToggle) settings.modes[0] = !settings.modes[0];
    if (id == kAnimationToggle) settings.modes[1] = !settings.modes[1];
    return 0;
  }
  std::unique_ptr<automation::CommandParameters> MakeParameters() override { return nullptr; }
  std::uint16_t CommandIdFromName(const std::string&) override { return 0; }
  Reply NewAutoParameter(const platform::bus::Caller&) override { return Reply::Of({}); }
  std::int16_t SetPoint(double, double, double) override { return 0; }
  std::int16_t EnteredPointCount() override { return 0; }
  std::int32_t EntityCount() override { return 0; }
  bool IsModified() override { return false; }
  bool IsAnythingSelected() override { return false; }
  std::int32_t SelectedCount() override { return 0; }
  std::int16_t ClearSelection() override { return 0; }
  // Null stands for a host that serves no settings; a test switches to it through served.
  DocumentSettings* Settings() override { return served ? &settings : nullptr; }

  FakeSettings settings;
  bool served = true;
  bool takesChanges = true;
  std::vector<std::uint16_t> runs;
  std::function<void()> during;
};

class DocumentSettingsTest : public automationtest::ServerAndClient {
 protected:
  void SetUp() override {
    ServerAndClient::SetUp();
    // The base may have skipped or failed, and its return doesn't end this function; without a bus
    // there is nothing to serve.
    if (IsSkipped() || HasFatalFailure()) return;
    // The registry chooses the path, and each helper below addresses the document by it.
    path = registry.AddDocument(document);
    Serve();
  }
  Reply Call(const std::string& member, const std::vector<Value>& arguments = {}) {
    return client->Call(server->UniqueName(), path, kDocumentInterface, member, arguments);
  }
  // Hands back the whole reply, refusals included, so that tests can look at the error's name.
  Reply Put(const std::string& name, const Value& value) {
    return client->SetProperty(server->UniqueName(), path, kDocumentInterface, name, value);
  }
  // A failed read is reported with the property's name and yields an empty Value, as a failed
  // reply may have no values to take.
  Value Get(const std::string& name) {
    const Reply reply = client->GetProperty(server->UniqueName(), path, kDocumentInterface, name);
    EXPECT_FALSE(reply.Failed()) << name << ": " << reply.errorMessage;
    return reply.Failed() ? Value{} : reply.values.at(0);
  }
  // T must be the exact type the member answers with: std::get throws for another one, even for a
  // wider integer.
  template <typename T>
  T Result(const Reply& reply) {
    EXPECT_FALSE(reply.Failed()) << reply.errorMessage;
    return reply.Failed() ? T{} : std::get<T>(reply.values.at(0));
  }

  SettingsHost host;
  // A short name for the host's store. It and document both refer to host, which must therefore
  // stay declared before them.
  FakeSettings& settings = host.settings;
  DocumentObject document{host, registry};
  std::string path;
};

TEST_F(DocumentSettingsTest, PropertiesHaveTheirTypesAndPlaces) {
  const auto& members = document.DispatchInterface().members;
  struct Expected {
    const char* name;
    const char* type;
    bool writable;
    int dispatchId;
  };
  // Types are bus signatures: i is a 32-bit and n a 16-bit integer, d a double, s a string.
  // PathName and FileName are the two that can't be written.
  for (const Expected& e : {Expected{"Color", "i", true, 1}, Expected{"Material", "n", true, 2},
                            Expected{"DrawingUnit", "d", true, 21}, Expected{"FontName", "s", true, 72},
                            Expected{"PathName", "s", false, 80}, Expected{"FileName", "s", false, 81},
                            Expected{"Prompt", "s", true, 85}, Expected{"DragAsBox", "n", true, 97},
                            Expected{"Dummy130", "n", true, 130}}) {
    const auto found = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.name == e.name; });
    ASSERT_NE(found, members.end()) << e.name;
    EXPECT_EQ(found->kind, platform::bus::MemberKind::kProperty) << e.name;
    EXPECT_EQ(found->type, e.type) << e.name;
    EXPECT_EQ(found->writable, e.writable) << e.name;
    EXPECT_EQ(found->dispatchId, e.dispatchId) << e.name;
  }
  // Every member the group names has its place in the order.
  for (const auto& p : automation::SettingProperties()) EXPECT_NE(automation::DocumentDispatchId(p.name), 0) << p.name;
  // The bus answers this with its own read-only error, not with the one for bad arguments.
  EXPECT_EQ(Put("PathName", std::string("/elsewhere")).errorName, platform::bus::kErrorPropertyReadOnly);
}

TEST_F(DocumentSettingsTest, PutsAreBroughtToTheirFieldsOrRefused) {
  struct Case {
    const char* name;
    Value put;
    std::optional<Value> stored;  // none: refused, nothing stored
  };
  // Longer than the font name field, so it must come out cut.
  const std::string longFont(40, 'F');
  const std::string accented = "Caf\xC3\xA9 \xE2\x82\xAC";  // "Café €": é one byte inside, € none
  // Angles lose their full turns but keep their sign: 725 is 2 times 360 plus 5, and -725 gives
  // -5. Font name and prompt are cut to their length, while a print name that is too long is
  // refused. Units and grid sizes must be above 0, and layers run from 0 to 255.
  const Case cases[] = {
      {"XAngle", 725.0, 5.0},
      {"YAngle", -725.0, -5.0},
      {"ZAngle", 1e300, std::fmod(1e300, 360.0)},  // wrapped at once, never stepped down
      {"TextSize", 2.0, 2.0},
      {"FontName", longFont, std::string(automation::kFontNameChars, 'F')},
      {"FontName", accented, std::string("Caf\xE9 ?")},
      {"Prompt", std::string(300, 'p'), std::string(automation::kPromptChars, 'p')},
      {"DrawingUnit", 25.4, 25.4},
      {"DrawingUnit", 0.0, std::nullopt},
      {"DrawingUnit", -1.0, std::nullopt},
      {"SnapGridSize", 0.0, std::nullopt},
      {"SnapGridSize", 0.5, 0.5},
      {"Layer", std::int16_t{256}, std::nullopt},
      {"Layer", std::int16_t{-1}, std::nullopt},
      {"Layer", std::int16_t{255}, std::int16_t{255}},
      {"PrintName", std::string(automation::kMaxFileNameBytes + 1, 'n'), std::nullopt},
      {"PrintName", std::string("/tmp/out.prn"), std::string("/tmp/out.prn")},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that a refused put can be shown never to have reached the store.
    settings.puts.clear();
    const Reply reply = Put(c.name, c.put);
    if (!c.stored) {
      EXPECT_EQ(reply.errorName, platform::bus::kErrorInvalidArgs) << c.name;
      EXPECT_TRUE(settings.puts.empty()) << c.name;
      continue;
    }
    EXPECT_FALSE(reply.Failed()) << c.name << ": " << reply.errorMessage;
    // Compares the type as well as the value, since both are part of a Value.
    EXPECT_EQ(settings.values.at(c.name), *c.stored) << c.name;
  }
  // A layer outside the drawing's says so in the status too.
  Put("Layer", std::int16_t{300});
  // The error alone wouldn't tell a client that reads the status; the refused put must set that
  // too.
  EXPECT_EQ(settings.status, automation::kStatusOutOfRange);
  // Texts go out as UTF-8 again.
  settings.values["FontName"] = std::string("Caf\xE9");
  // One byte in the store, two on the bus: 0xE9 goes out as C3 A9.
  EXPECT_EQ(std::get<std::string>(Get("FontName")), "Caf\xC3\xA9");
  // Left over from the table above, where 300 characters were put; read here straight from the
  // settings, not over the bus.
  EXPECT_EQ(settings.Prompt(), std::string(automation::kPromptChars, 'p'));
  // Non-finite numbers never arrive.
  EXPECT_EQ(Put("TextSize", std::numeric_limits<double>::quiet_NaN()).errorName, platform::bus::kErrorInvalidArgs);
  // Still the 2.0 stored by the table's TextSize case.
  EXPECT_EQ(std::get<double>(settings.values.at("TextSize")), 2.0);
}

TEST_F(DocumentSettingsTest, MaterialPastTheTableTakesTheFirstWithStatus61) {
  // The last valid number of three. The status must become 0 here, having started at -100.
  ASSERT_FALSE(Put("Material", std::int16_t{2}).Failed());
  EXPECT_EQ(settings.status, 0);
  EXPECT_EQ(std::get<std::int16_t>(settings.values.at("Material")), 2);
  // Just past either end. Unlike a wrong layer, a wrong material isn't refused: the put succeeds,
  // stores 0 and reports itself through the status alone.
  for (const std::int16_t past : {kMaterials, std::int16_t{-1}}) {
    ASSERT_FALSE(Put("Material", past).Failed());
    EXPECT_EQ(settings.status, automation::kStatusOutOfRange) << past;
    EXPECT_EQ(std::get<std::int16_t>(settings.values.at("Material")), 0) << past;
  }
  EXPECT_EQ(Result<std::int16_t>(Call("GetMaterialCount")), kMaterials);
}

TEST_F(DocumentSettingsTest, ThePlaceholdersShareOneValue) {
  // Written under one name and read under another, which works only if the object leads both to
  // the shared value.
  ASSERT_FALSE(Put("Dummy98", std::int16_t{7}).Failed());
  EXPECT_EQ(std::get<std::int16_t>(Get("Dummy130")), 7);
}

TEST_F(DocumentSettingsTest, PutsWhileTheProgramTakesNoChangesChangeNothing) {
  host.takesChanges = false;
  settings.puts.clear();
  // Property puts and methods without a result can only refuse with an error; the two layer
  // methods below refuse through the number they return, and each with its own.
  EXPECT_EQ(Put("Color", std::int32_t{5}).errorName, automation::kErrorBusy);
  EXPECT_EQ(Put("DraftingMode", true).errorName, automation::kErrorBusy);
  EXPECT_EQ(Call("SetPrintHeight", {3.0}).errorName, automation::kErrorBusy);
  EXPECT_EQ(Call("SetSelectOnCreate", {true}).errorName, automation::kErrorBusy);
  // Layer 3 isn't the current one, so nothing but takesChanges can cause the refusal.
  EXPECT_EQ(Result<std::int16_t>(Call("SetLayerName", {std::int16_t{3}, std::string("x")})), automation::kStatusNotNow);
  EXPECT_EQ(Result<std::int16_t>(Call("SetLayerStatus", {std::int16_t{3}, false, false})), automation::kResultFailed);
  EXPECT_TRUE(settings.puts.empty());
  // The DraftingMode put would have run its toggle, so the list of commands must be empty as well.
  EXPECT_TRUE(host.runs.empty());
  EXPECT_EQ(settings.layerNames[3], "");
  EXPECT_FALSE(std::get<bool>(settings.options.at("SelectOnCreate")));
  // Reads are served.
  EXPECT_EQ(std::get<std::int32_t>(Get("Color")), 0);
  EXPECT_FALSE(Result<bool>(Call("GetSelectOnCreate")));
  // A host that serves no settings answers plainly.
  host.served = false;
  EXPECT_EQ(client->GetProperty(server->UniqueName(), path, kDocumentInterface, "Color").errorName,
            platform::bus::kErrorFailed);
}

TEST_F(DocumentSettingsTest, TogglesArePostedOnce) {
  // The same state: nothing runs. Another: the toggle runs once, even when
  // the same put arrives again while it runs.
  ASSERT_FALSE(Put("DraftingMode", false).Failed());
  // The mode starts off, so putting false asks for no change.
  EXPECT_TRUE(host.runs.empty());
  // Called while the first toggle runs and before the mode has turned over. The mode still reads
  // false then, so going by the state alone would run the toggle again and turn it back off.
  host.during = [&] {
    host.during = nullptr;
    EXPECT_FALSE(Put("DraftingMode", true).Failed());
  };
  ASSERT_FALSE(Put("DraftingMode", true).Failed());
  EXPECT_EQ(host.runs, (std::vector<std::uint16_t>{kDraftingToggle}));
  EXPECT_TRUE(settings.modes[0]);
  // The mode is on by now, so this third put has nothing to do.
  ASSERT_FALSE(Put("DraftingMode", true).Failed());
  EXPECT_EQ(host.runs.size(), 1u);
  // The animation toggle turns the property itself over: the put stores nothing of its own.
  settings.puts.clear();
  ASSERT_FALSE(Put("AnimationMode", true).Failed());
  ASSERT_FALSE(Put("AnimationMode", true).Failed());
  // Two puts, one run: the first turned modes[1] on, and the second found it so. The drafting
  // toggle is still in the list from above.
  EXPECT_EQ(host.runs, (std::vector<std::uint16_t>{kDraftingToggle, kAnimationToggle}));
  EXPECT_TRUE(settings.puts.empty());
}

TEST_F(DocumentSettingsTest, Layers) {
  // One past the last layer. A read out of range isn't an error: it answers with an empty name and
  // sets the status.
  EXPECT_EQ(Result<std::string>(Call("GetLayerName", {std::int16_t{256}})), "");
  EXPECT_EQ(settings.status, automation::kStatusOutOfRange);
  EXPECT_EQ(Result<std::int16_t>(Call("SetLayerName", {std::int16_t{3}, std::string(25, 'L')})), 0);
  EXPECT_EQ(settings.layerNames[3], std::string(automation::kLayerNameChars, 'L'));
  // Cut by characters: a name of two-byte characters keeps twenty of them.
  std::string umlauts;
  // 25 characters in 50 bytes; a cut by bytes would leave only ten of them.
  for (int i = 0; i < 25; ++i) umlauts += "\xC3\xBC";
  EXPECT_EQ(Result<std::int16_t>(Call("SetLayerName", {std::int16_t{5}, umlauts})), 0);
  // Twenty characters of one byte each inside, which go out again as forty bytes below.
  EXPECT_EQ(settings.layerNames[5], std::string(automation::kLayerNameChars, '\xFC'));
  EXPECT_EQ(Result<std::string>(Call("GetLayerName", {std::int16_t{5}})).size(), 2 * automation::kLayerNameChars);
  EXPECT_EQ(Result<std::int16_t>(Call("SetLayerName", {std::int16_t{-1}, std::string("x")})),
            automation::kStatusOutOfRange);

  // The highest layer of the name, whatever its case; none: -1 with 58.
  settings.layerNames[7] = "Walls";
  settings.layerNames[200] = "WALLS";
  // Both 7 and 200 match when case is ignored, and the higher number wins.
  EXPECT_EQ(Result<std::int16_t>(Call("GetLayerNumber", {std::string("walls")})), 200);
  EXPECT_EQ(settings.status, 0);
  settings.layerNames[9] = "\xC4pfel";  // Äpfel
  // Case is ignored beyond ASCII too: 0xC4 in the store and the client's lower-case letter are the
  // same one.
  EXPECT_EQ(Result<std::int16_t>(Call("GetLayerNumber", {std::string("\xC3\xA4PFEL")})), 9);
  EXPECT_EQ(Result<std::int16_t>(Call("GetLayerNumber", {std::string("roof")})), -1);
  EXPECT_EQ(settings.status, automation::kStatusNoSuchName);
  // Far longer than any layer name can be; it answers like an unknown name.
  EXPECT_EQ(Result<std::int16_t>(Call("GetLayerNumber", {std::string(5000, 'W')})), -1);
  // "€" becomes "?" inside: it names no layer, not one called "?".
  settings.layerNames[11] = "?";
  EXPECT_EQ(Result<std::int16_t>(Call("GetLayerNumber", {std::string("\xE2\x82\xAC")})), -1);
  // A real question mark still finds its layer, so the refusal above comes from the character that
  // has no place in the program's set, not from the "?" itself.
  EXPECT_EQ(Result<std::int16_t>(Call("GetLayerNumber", {std::string("?")})), 11);

  // Status bits: editable needs visible; other bits stay; the current layer refuses.
  constexpr int kOtherBit = 0x01;
  struct StatusCase {
    bool visible, editable;
    int bits;
  };
  // Bit 0x02 is visible and 0x04 editable. Asking for editable without visible gives neither.
  for (const StatusCase& c : {StatusCase{true, true, 0x06}, StatusCase{true, false, 0x02},
                              StatusCase{false, true, 0x00}, StatusCase{false, false, 0x00}}) {
    // Starts with all three bits set, so clearing is tested as well: visible without editable
    // turns 0x07 into 0x03, and not visible leaves 0x01.
    settings.layerStatus[4] = kOtherBit | 0x06;
    EXPECT_EQ(Result<std::int16_t>(Call("SetLayerStatus", {std::int16_t{4}, c.visible, c.editable})), 0);
    EXPECT_EQ(settings.layerStatus[4], kOtherBit | c.bits) << c.visible << c.editable;
  }
  settings.layerStatus[kCurrentLayer] = 0x06;
  // Here the result is just -1, and the status tells the reason: not now for the current layer,
  // out of range for layer 999 below.
  EXPECT_EQ(Result<std::int16_t>(Call("SetLayerStatus", {kCurrentLayer, false, false})), -1);
  EXPECT_EQ(settings.status, automation::kStatusNotNow);
  EXPECT_EQ(settings.layerStatus[kCurrentLayer], 0x06);
  EXPECT_EQ(Result<std::int16_t>(Call("SetLayerStatus", {std::int16_t{999}, true, true})), -1);
  EXPECT_EQ(settings.status, automation::kStatusOutOfRange);
}

TEST_F(DocumentSettingsTest, PrintGetters) {
  // Without a printer every size is 0.
  EXPECT_EQ(Result<double>(Call("GetPrintHeight")), 0.0);
  EXPECT_EQ(Result<std::int32_t>(Call("GetPrintXPanel")), 0);
  // Without a printer the set has nothing to change and mustn't bring one into being.
  Call("SetPrintHeight", {3.0});
  EXPECT_FALSE(settings.printer.has_value());

  // Height, width, then the panels across and down, all different so that no getter can pass with
  // another's value.
  settings.printer = PrintSize{4.0, 8.0, 2, 3};
  EXPECT_EQ(Result<double>(Call("GetPrintHeight")), 4.0);
  EXPECT_EQ(Result<double>(Call("GetPrintWidth")), 8.0);
  EXPECT_EQ(Result<std::int32_t>(Call("GetPrintXPanel")), 2);
  EXPECT_EQ(Result<std::int32_t>(Call("GetPrintYPanel")), 3);
  // A set goes in print units times the measurement unit (2), the
  // proportion kept; ReturnValue and the result word cleared first.
  settings.values["ReturnValue"] = std::int16_t{-1};
  ASSERT_FALSE(Call("SetPrintHeight", {3.0}).Failed());
  // 3 times the unit of 2 is a height of 6, and the 2 : 1 proportion makes the width 12.
  EXPECT_EQ(Result<double>(Call("GetPrintWidth")), 12.0);
  EXPECT_EQ(std::get<std::int16_t>(settings.values.at("ReturnValue")), 0);
  EXPECT_EQ(settings.resultWord, 0);
  // Fit to paper: the set changes nothing but those two.
  settings.fitToPaper = true;
  // Put back to -1, so that the clearing can be seen a second time.
  settings.resultWord = -1;
  ASSERT_FALSE(Call("SetPrintWidth", {100.0}).Failed());
  // Still 12; had the set gone through, the width would be 200.
  EXPECT_EQ(Result<double>(Call("GetPrintWidth")), 12.0);
  EXPECT_EQ(settings.resultWord, 0);
  settings.fitToPaper = false;
  EXPECT_EQ(Call("SetPrintWidth", {-1.0}).errorName, platform::bus::kErrorInvalidArgs);
  // Finite, so it passes the check on arguments that aren't, but doubling it overflows.
  // SetPrintSide then returns false, which the client sees as bad arguments.
  EXPECT_EQ(Call("SetPrintWidth", {std::numeric_limits<double>::max()}).errorName, platform::bus::kErrorInvalidArgs);
  EXPECT_EQ(Result<double>(Call("GetPrintWidth")), 12.0);
}

TEST_F(DocumentSettingsTest, OptionPairs) {
  // Stored values of their own type, read back as given.
  struct Case {
    const char* set;
    const char* get;
    const char* option;
    Value value;
  };
  // Setter, getter and option are named one by one because they don't always agree: the getter
  // here is GetTextAsOutLine, with a capital L.
  for (const Case& c : {Case{"SetPrintArrow", "GetPrintArrow", "PrintArrow", true},
                        Case{"SetPrintCopies", "GetPrintCopies", "PrintCopies", std::int16_t{4}},
                        Case{"SetTextAsOutline", "GetTextAsOutLine", "TextAsOutline", true},
                        Case{"SetDimensionDefaultColor", "GetDimensionDefaultColor", "DimensionDefaultColor",
                             std::int32_t{0x020000FF}}}) {
    ASSERT_FALSE(Call(c.set, {c.value}).Failed()) << c.set;
    // Looks into the store before reading back, so that a setter and getter sharing the same wrong
    // option would be caught.
    EXPECT_EQ(settings.options.at(c.option), c.value) << c.set;
    const Reply read = Call(c.get);
    ASSERT_FALSE(read.Failed()) << c.get;
    EXPECT_EQ(read.values.at(0), c.value) << c.get;
  }
  // Layers keep 8 bits; the autosave time is read in 16; the grid plane is GridType − 1.
  ASSERT_FALSE(Call("SetTextDefaultLayer", {std::int16_t{0x1234}}).Failed());
  // Only the low byte of 0x1234 is left.
  EXPECT_EQ(Result<std::int16_t>(Call("GetTextDefaultLayer")), 0x34);
  settings.options["AutoSaveTime"] = std::int32_t{0x12345};
  // The low 16 bits of 0x12345.
  EXPECT_EQ(Result<std::int16_t>(Call("GetAutoSaveTime")), 0x2345);
  ASSERT_FALSE(Call("SetAutoSaveTime", {std::int16_t{-2}}).Failed());
  // Widened with its sign: -2 stays -2 in 32 bits and doesn't become 65534.
  EXPECT_EQ(std::get<std::int32_t>(settings.options.at("AutoSaveTime")), -2);
  settings.values["GridType"] = std::int16_t{1};
  EXPECT_EQ(Result<std::int16_t>(Call("GetGridPlane")), 0);
  ASSERT_FALSE(Call("SetGridPlane", {std::int16_t{2}}).Failed());
  // Plane 2 is stored as type 3, the reverse of the read above, where type 1 gave plane 0.
  EXPECT_EQ(std::get<std::int16_t>(settings.values.at("GridType")), 3);
  // One more than the largest 16-bit number has no room in GridType, so the put is refused and
  // doesn't wrap to a negative one.
  EXPECT_EQ(Call("SetGridPlane", {std::numeric_limits<std::int16_t>::max()}).errorName,
            platform::bus::kErrorInvalidArgs);
  // The constant ones.
  ASSERT_FALSE(Call("SetIconStyle", {std::int16_t{5}}).Failed());
  // The set is accepted without an error, yet the getter keeps its fixed answer.
  EXPECT_EQ(Result<std::int16_t>(Call("GetIconStyle")), 0);
  ASSERT_FALSE(Call("SetTextSizeConstant", {false}).Failed());
  EXPECT_TRUE(Result<bool>(Call("GetTextSizeConstant")));
  ASSERT_FALSE(Call("SetPrintFileName", {std::string("/tmp/x.prn")}).Failed());
  EXPECT_EQ(Result<std::string>(Call("GetPrintFileName")), "");
  // Though the name isn't kept, its length is still checked.
  EXPECT_EQ(Call("SetPrintFileName", {std::string(automation::kMaxFileNameBytes + 1, 'n')}).errorName,
            platform::bus::kErrorInvalidArgs);
}

}  // namespace
