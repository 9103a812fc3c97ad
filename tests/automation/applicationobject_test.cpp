// The application object through a client on a private bus, over a host
// that records what the program was asked to do.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "automation/applicationobject.h"
#include "automation/objectregistry.h"
#include "platform/bus/bus.h"
#include "platform/window/messages.h"
#include "busfixture.h"

namespace {

using automation::ApplicationHost;
using automation::AutomationObject;
using automation::CHVAPP;
using automation::ObjectRegistry;
using platform::bus::Access;
using platform::bus::Caller;
using platform::bus::Interface;
using platform::bus::ObjectPath;
using platform::bus::Reply;
using platform::bus::SessionBus;
using platform::bus::Value;

constexpr char kApplicationInterface[] = "Halvorine.Application";

// Its member table is empty: the tests need only its address, which the host compares, and the
// path the registry gives it.
class Drawing : public AutomationObject {
 public:
  const Interface& DispatchInterface() const override {
    // A function static, so the returned reference stays valid after the call and both drawings
    // share the one table.
    static const Interface kInterface{"Halvorine.Document", {}};
    return kInterface;
  }
  Reply Invoke(int, Access, std::vector<Value>&, const Caller&) override { return Reply::Of({}); }
};

// What a client can read back is kept in plain fields, while commands are appended to said in the
// order they arrive. A test compares the whole list, so a call too many fails it just as a missing
// one does.
class RecordingHost : public ApplicationHost {
 public:
  bool TakesChanges() const override { return takesChanges; }
  std::int16_t GetErrorCode() const override { return errorCode; }
  void SetErrorCode(std::int16_t code) override { errorCode = code; }
  bool MainWindowVisible() const override { return visible; }
  void ShowMainWindow(bool show) override {
    visible = show;
    // Hiding counts as well as showing; a test that compares shows must read it before the next
    // hide.
    ++shows;
  }
  void BringMainWindowToTop() override { said.push_back("top"); }
  void CloseMainWindow() override { said.push_back("close"); }
  WindowRect MainWindowRect() const override { return rect; }
  void MoveMainWindow(const WindowRect& r) override { rect = r; }
  void MainWindowCommand(WindowCommand c) override {
    said.push_back(c == WindowCommand::kMinimize ? "minimize" : c == WindowCommand::kMaximize ? "maximize" : "restore");
  }
  void RestoreWindowPlacement() override { said.push_back("placement"); }
  std::string ProgramFile() const override { return "/opt/Halvorine 97/bin/halvorine"; }
  bool PointSelectMode() const override { return pointSelect; }
  void SetPointSelectMode(bool on) override {
    pointSelect = on;
    said.push_back("points");
  }
  bool SelectMode2D() const override { return twoD; }
  void SetSelectMode2D(bool on) override {
    twoD = on;
    said.push_back(on ? "select2d" : "select3d");
  }
  int OperationMode() const override { return 0; }
  void OpenDrawing(const std::string& name) override { said.push_back("open " + name); }
  void NewDrawing() override { said.push_back("new"); }
  void SaveSettings(unsigned groups) override { said.push_back("save " + std::to_string(groups)); }
  AutomationObject* ActiveDocument() override { return active; }
  bool ActivateDocument(AutomationObject* d) override {
    // Drawings are known by address. Any other object gives false and leaves active as it was.
    if (d != &first && d != &second) return false;
    active = d;
    return true;
  }
  // Follows active, not the two drawings: with active null the count is 0, although Document(1)
  // would still answer.
  int DocumentCount() override { return active ? 2 : 0; }
  // Numbers start at 1. The null for any other number is what a client sees as the path "/".
  AutomationObject* Document(int n) override { return n == 1 ? &first : n == 2 ? &second : nullptr; }
  bool CloseDocument(AutomationObject* d, bool save, const std::string& file) override {
    if (d != &first && d != &second) return false;
    said.push_back(std::string("close doc ") + (save ? "saving " : "") + file);
    return true;
  }

  bool takesChanges = true;
  // Not zero, so that the clearing done when the application object is made can be seen.
  std::int16_t errorCode = 5;
  bool visible = true;
  int shows = 0;
  WindowRect rect{10, 20, 800, 600};
  bool pointSelect = false;
  bool twoD = true;
  Drawing first, second;
  AutomationObject* active = &first;
  std::vector<std::string> said;
};

class ApplicationObjectTest : public automationtest::ServerAndClient {
 protected:
  void SetUp() override {
    ServerAndClient::SetUp();
    // A skip or a failed ASSERT in the base only returns from the base's SetUp. Without this check
    // the code would go on to Serve with a null server.
    if (IsSkipped() || HasFatalFailure()) return;
    application = std::make_unique<CHVAPP>(host, registry);
    // The registry gets a bare pointer and the fixture keeps the ownership, so a test that
    // replaces application must call SetApplication again.
    registry.SetApplication(application.get());
    firstPath = registry.AddDocument(host.first);
    secondPath = registry.AddDocument(host.second);
    // Comes last, so the application and both drawings are in the registry before the client's
    // first call.
    Serve();
  }
  Reply Get(const std::string& name) {
    return client->GetProperty(server->UniqueName(), automation::kApplicationPath, kApplicationInterface, name);
  }
  Reply Set(const std::string& name, const Value& value) {
    return client->SetProperty(server->UniqueName(), automation::kApplicationPath, kApplicationInterface, name, value);
  }
  Reply Call(const std::string& name, const std::vector<Value>& arguments = {}) {
    return client->Call(server->UniqueName(), automation::kApplicationPath, kApplicationInterface, name, arguments);
  }
  // T must be the exact type the member answers with, as std::get throws on another one: int32_t
  // will not do for an int16_t. A failed reply gives T{}, but the failure is already recorded, so
  // a test that expects 0 cannot pass by it.
  template <typename T>
  T GetAs(const std::string& name) {
    const Reply reply = Get(name);
    EXPECT_FALSE(reply.Failed()) << name << ": " << reply.errorMessage;
    return reply.Failed() ? T{} : std::get<T>(reply.values.at(0));
  }

  RecordingHost host;
  // Made from host and the registry. Declared after host, and with the registry in the base class,
  // it is destroyed before both.
  std::unique_ptr<CHVAPP> application;
  std::string firstPath, secondPath;
};

// A member's dispatch number is its place in the table plus one, so a member put in or taken out
// shifts the numbers of all that follow it.
TEST_F(ApplicationObjectTest, TheMembersStandInTheirDispatchOrder) {
  const Interface& i = application->DispatchInterface();
  struct Expected {
    const char* name;
    int dispatchId;
  };
  for (const Expected& e : {Expected{"Application", 1}, Expected{"Path", 10}, Expected{"ActiveDocument", 11},
                            Expected{"OperationMode", 16}, Expected{"Dummy17", 17}, Expected{"Dummy30", 30},
                            Expected{"BringToTop", 31}, Expected{"GetDocument", 43}}) {
    // Stays -1 when the name is missing, which matches no expected number. A member at index 9
    // counts as 10, the number wanted for Path.
    int found = -1;
    for (std::size_t k = 0; k < i.members.size(); ++k)
      if (i.members[k].name == e.name) found = static_cast<int>(k) + 1;
    EXPECT_EQ(found, e.dispatchId) << e.name;
  }
  // Together with GetDocument at 43 this makes GetDocument the last member: one appended after it
  // fails here, though no number above has moved.
  EXPECT_EQ(i.members.size(), 43u);
}

TEST_F(ApplicationObjectTest, IdentityStateAndTheStoredWindowValues) {
  EXPECT_EQ(GetAs<std::string>("FullName"), "/opt/Halvorine 97/bin/halvorine");
  // Path is the directory without a closing slash and Name the last component, both taken from the
  // host's ProgramFile. The space in the directory must come through unchanged.
  EXPECT_EQ(GetAs<std::string>("Path"), "/opt/Halvorine 97/bin");
  EXPECT_EQ(GetAs<std::string>("Name"), "halvorine");
  EXPECT_EQ(GetAs<std::string>("ProgramVersion"), "9.00");
  EXPECT_EQ(GetAs<std::int16_t>("ErrorCode"), 0);  // cleared when the object is made
  EXPECT_EQ(GetAs<ObjectPath>("Application").path, automation::kApplicationPath);

  // Left moves only the left edge: the window's current top and size stay.
  host.rect = {10, 33, 640, 480};
  ASSERT_FALSE(Set("Left", std::int16_t{100}).Failed());
  EXPECT_EQ(host.rect.left, 100);
  EXPECT_EQ(host.rect.top, 33);
  EXPECT_EQ(host.rect.width, 640);
  // On its own this could be either the stored value or the window's edge, as both are 100. The
  // Top read that follows tells them apart: it gives 0 while the window's top is 33.
  EXPECT_EQ(GetAs<std::int16_t>("Left"), 100);
  // Reading gives what a client set, not the window's place.
  EXPECT_EQ(GetAs<std::int16_t>("Top"), 0);

  // OperationMode has no put; SelectMode takes only 2 and 3.
  EXPECT_EQ(Set("OperationMode", std::int16_t{7}).errorName, platform::bus::kErrorPropertyReadOnly);
  EXPECT_EQ(GetAs<std::int16_t>("OperationMode"), 0);
  // A value out of range is not an error: the put succeeds, the mode stays 2 and the host is not
  // called.
  ASSERT_FALSE(Set("SelectMode", std::int16_t{5}).Failed());
  EXPECT_EQ(GetAs<std::int16_t>("SelectMode"), 2);
  ASSERT_FALSE(Set("SelectMode", std::int16_t{3}).Failed());
  EXPECT_EQ(GetAs<std::int16_t>("SelectMode"), 3);
  ASSERT_FALSE(Set("PointSelectMode", false).Failed());  // as it is: nothing done
  // One entry for three successful puts: SelectMode 5 and the unchanged PointSelectMode never got
  // to the host, and SelectMode 3 arrived as SetSelectMode2D(false).
  EXPECT_EQ(host.said, std::vector<std::string>{"select3d"});
}

TEST_F(ApplicationObjectTest, ShowWindowShowsOnceAndTheMethodsReachTheProgram) {
  host.visible = false;
  // Made anew so that it starts out with a hidden window. The assignment destroys the old object,
  // so the registry must be given the new pointer before the next call.
  application = std::make_unique<CHVAPP>(host, registry);
  registry.SetApplication(application.get());
  ASSERT_FALSE(Call("ShowWindow", {std::int16_t{1}}).Failed());
  ASSERT_FALSE(Call("ShowWindow", {std::int16_t{1}}).Failed());
  // The second call finds the window shown and does not reach the host.
  EXPECT_EQ(host.shows, 1);
  ASSERT_FALSE(Call("ShowWindow", {std::int16_t{0}}).Failed());
  EXPECT_FALSE(host.visible);

  // The order counts, as said is compared as a whole below; Quit is the one that leaves "close".
  for (const char* method : {"BringToTop", "Minimize", "Maximize", "Restore", "SaveSettings", "New", "Quit"})
    ASSERT_FALSE(Call(method).Failed()) << method;
  ASSERT_FALSE(Call("Open", {std::string("a.hv")}).Failed());
  const Reply init = Call("InitializeHALV", {std::string()});
  ASSERT_FALSE(init.Failed());
  EXPECT_TRUE(std::get<bool>(init.values.at(0)));
  // InitializeHALV is the source of the closing "placement". ShowWindow leaves no trace here,
  // since the host counts it in shows instead.
  EXPECT_EQ(host.said, (std::vector<std::string>{"top", "minimize", "maximize", "restore", "save 1392", "new",
                                                 "close", "open a.hv", "placement"}));
}

TEST_F(ApplicationObjectTest, AWindowAClientHidAndLeftIsShownAgain) {
  // The registry does not know how to bring the window back; it runs this function when a client
  // that still holds the window hidden goes away.
  registry.Holds().SetUndo(automation::ClientHolds::Hold::kWindowHidden, [this] { host.ShowMainWindow(true); });
  host.visible = true;
  // Visible reads the window as it is, whoever changed it.
  ASSERT_FALSE(Set("Visible", false).Failed());
  EXPECT_FALSE(GetAs<bool>("Visible"));
  host.visible = true;
  EXPECT_TRUE(GetAs<bool>("Visible"));
  // The window was made visible behind the object's back, so the hide must go by the window's real
  // state. Going by the last put, it would do nothing and the next check would fail.
  ASSERT_FALSE(Call("ShowWindow", {std::int16_t{0}}).Failed());
  ASSERT_FALSE(host.visible);
  // Called directly with the client's bus name, under which its holds are kept; the connection
  // itself stays open for the second half.
  registry.ClientGone(client->UniqueName());
  EXPECT_TRUE(host.visible);
  // Shown again by the client itself, nothing is left to undo.
  ASSERT_FALSE(Call("ShowWindow", {std::int16_t{0}}).Failed());
  ASSERT_FALSE(Call("ShowWindow", {std::int16_t{1}}).Failed());
  // Taken after the client's own show. A hold left behind would run the undo in ClientGone and
  // raise the count by one.
  const int shows = host.shows;
  registry.ClientGone(client->UniqueName());
  EXPECT_EQ(host.shows, shows);
}

TEST_F(ApplicationObjectTest, DrawingsAreListedActivatedAndClosedByTheirObjects) {
  EXPECT_EQ(GetAs<ObjectPath>("ActiveDocument").path, firstPath);
  EXPECT_EQ(std::get<std::int16_t>(Call("GetTotalDocuments").values.at(0)), 2);
  struct Case {
    std::int16_t n;
    std::string path;
  };
  // Numbers outside 1 to 2 are answered with the path "/", not with an error.
  for (const Case& c : {Case{1, firstPath}, Case{2, secondPath}, Case{0, "/"}, Case{3, "/"}, Case{-1, "/"}})
    EXPECT_EQ(std::get<ObjectPath>(Call("GetDocument", {c.n}).values.at(0)).path, c.path) << c.n;

  ASSERT_FALSE(Set("ActiveDocument", ObjectPath{secondPath}).Failed());
  EXPECT_EQ(GetAs<ObjectPath>("ActiveDocument").path, secondPath);
  // The application object itself is no drawing: nothing happens.
  ASSERT_FALSE(Set("ActiveDocument", ObjectPath{automation::kApplicationPath}).Failed());
  EXPECT_EQ(GetAs<ObjectPath>("ActiveDocument").path, secondPath);

  // The first drawing is closed while the second is active: the argument decides, not the active
  // drawing.
  ASSERT_FALSE(Call("CloseDocument", {ObjectPath{firstPath}, true, std::string("b.hv")}).Failed());
  // No object stands at this path. The call still succeeds, and the single entry in said shows
  // that the host was not asked.
  ASSERT_FALSE(Call("CloseDocument", {ObjectPath{"/Halvorine/Object/4"}, true, std::string()}).Failed());
  EXPECT_EQ(host.said, std::vector<std::string>{"close doc saving b.hv"});
}

// What a member does decides, not its kind: GetTotalDocuments is a method like New, yet it is
// served because it only reads.
TEST_F(ApplicationObjectTest, ChangesAreRefusedWhileTheProgramTakesNoneButReadsAreServed) {
  host.takesChanges = false;
  EXPECT_EQ(Call("New").errorName, automation::kErrorBusy);
  EXPECT_EQ(Set("Left", std::int16_t{3}).errorName, automation::kErrorBusy);
  EXPECT_EQ(std::get<std::int16_t>(Call("GetTotalDocuments").values.at(0)), 2);
  EXPECT_EQ(GetAs<std::int16_t>("SelectMode"), 2);
  EXPECT_TRUE(host.said.empty());
}

TEST_F(ApplicationObjectTest, AFileNameTooLongIsRefusedNotCut) {
  // One byte over the limit; the Open further down uses exactly the limit and must pass, so the
  // limit itself is allowed.
  const std::string longName(automation::kMaxFileNameBytes + 1, 'a');
  EXPECT_EQ(Call("Open", {longName}).errorName, platform::bus::kErrorInvalidArgs);
  // The name is checked even though save is false here.
  EXPECT_EQ(Call("CloseDocument", {ObjectPath{firstPath}, false, longName}).errorName,
            platform::bus::kErrorInvalidArgs);
  ASSERT_FALSE(Call("Open", {std::string(automation::kMaxFileNameBytes, 'b')}).Failed());
  EXPECT_EQ(host.said.size(), 1u);
}

}  // namespace
