// The drawing's point, snap, selection, measurement and file members and
// those that start or call a command at once: what they hand the
// program's side, what they refuse, and what a client gets back; through a
// client on a private bus.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/autopoint.h"
#include "automation/documentinput.h"
#include "automation/documentobject.h"
#include "platform/bus/bus.h"
#include "busfixture.h"
#include "parametersfake.h"

namespace {

using automation::ClientPoint;
using automation::CommandParameters;
using automation::GivenValues;
using automation::Measurement;
using automation::PointWait;
using automation::SnapKind;
using platform::bus::Caller;
using platform::bus::ObjectPath;
using platform::bus::Reply;
using platform::bus::Value;

// The status most members below give when they refuse or find nothing. Some members answer
// kStatusNotNow or an error reply instead, so the refusal table spells out the expected form for
// each one.
constexpr std::int16_t kFailed = automation::kResultFailed;
// World units per client unit. A power of two keeps the scaling exact in binary doubles: client 4
// becomes 100 + 4 * 8 = 132, and (132 - 100) / 8 is 4 again. That is why many tests can compare
// points with EXPECT_EQ.
constexpr double kUnit = 8.0;
// Nonzero and different on each axis, so a swapped axis or a forgotten origin changes the result
// of a conversion.
const ClientPoint kOrigin{100.0, 200.0, 300.0};
// The number of scales the fake has room for: a list of 199 must pass and one of 200 must be
// refused before ExtrudeVaried is reached.
constexpr std::size_t kScaleRoom = 199;

using Parameters = automationtest::FakeParameters;

// One command as the host received it. The values are copied into given because the parameter
// object may belong to the member and be destroyed when the call ends; read given after a call,
// and do not follow the pointer unless the object is known to be alive.
struct Run {
  std::uint16_t commandId;
  const Parameters* parameters;
  GivenValues given;
};

// Stands in for the program's side of the input members. Each override records its arguments in a
// public list or answers from a public field, so a test sets the fields first, calls through the
// bus, and then reads the lists. Points arrive here in world coordinates wherever the parameter is
// called world.
class FakeInput : public automation::DocumentInput {
 public:
  // ---- points clicked
  bool IsCollectingPoints() const override { return collecting; }
  // The exchange leaves the prompt empty, so a prompt set by the client serves one request and the
  // next falls back to the member's own text.
  std::string TakePrompt() override { return std::exchange(prompt, std::string()); }
  // Plays the whole wait in one call. The request is recorded first, then duringWait runs while
  // collecting is true, so calls made from the hook see a wait in progress. nextWait is copied
  // after the hook, which lets the hook change the outcome, and started is forced to true whatever
  // the test set.
  PointWait CollectPoints(std::int16_t count, const std::string& shown) override {
    collections.push_back({count, shown});
    collecting = true;
    if (duringWait) duringWait();
    collecting = false;
    PointWait wait = nextWait;
    wait.started = true;
    return wait;
  }
  // ---- points handed in
  automation::InputBase Base() override { return base; }
  std::int16_t EnterWorldPoint(const ClientPoint& world, bool moveOnly) override {
    entered.push_back({world, moveOnly});
    return 0;
  }
  // Gives nothing for a null pointer or another class of object, since the pointer form of
  // dynamic_cast yields null in both cases. SetPointPolar is expected to turn that into kFailed.
  std::optional<automation::PolarValues> PolarOf(CommandParameters* p) override {
    auto* own = dynamic_cast<Parameters*>(p);
    if (!own) return std::nullopt;
    return own->polar;
  }
  // Taking a typed point empties its slot, so it serves one call. The boxes' answer below differs:
  // it stays until the test replaces or resets it.
  std::optional<automation::AskedPoint> TakePendingRelative() override { return std::exchange(pendingRelative, {}); }
  std::optional<automation::AskedPoint> TakePendingPolar() override { return std::exchange(pendingPolar, {}); }
  // An unset answer plays the user cancelling the box. The offset is recorded either way, so a
  // test can check what the box was opened with.
  std::optional<automation::AskedPoint> AskRelative(const ClientPoint& offset) override {
    asked.push_back(offset);
    return answer;
  }
  // Packs distance, angle and plane into the three places of a ClientPoint so both boxes share one
  // list: distance 3, angle 30, plane 2 is recorded as {3, 30, 2}.
  std::optional<automation::AskedPoint> AskPolar(double distance, double angle, std::int16_t plane) override {
    asked.push_back({distance, angle, static_cast<double>(plane)});
    return answer;
  }
  // The record is made before world is overwritten, so it holds the starting point of the search
  // and not its result. A search that finds nothing is recorded too, which lets tests tell it from
  // a call refused earlier.
  bool Snap(SnapKind kind, ClientPoint& world, const ClientPoint* second) override {
    snaps.push_back({kind, world, second ? std::optional(*second) : std::nullopt});
    if (!snapTo) return false;
    world = *snapTo;
    return true;
  }
  // Without snapTo the answer is -1 and the three points stay as they were. Otherwise the segment
  // runs from the origin one unit along x, which a client sees as (0, 0, 0) to (1, 0, 0); 7 is
  // just a number to recognise in the reply.
  std::int32_t NearestSegment(ClientPoint& world, ClientPoint& start, ClientPoint& end) override {
    if (!snapTo) return -1;
    world = *snapTo;
    start = ClientPoint{kOrigin.x, kOrigin.y, kOrigin.z};
    end = ClientPoint{kOrigin.x + kUnit, kOrigin.y, kOrigin.z};
    return 7;
  }
  void MoveCursor(const ClientPoint& world) override { cursor = world; }
  // ---- selection, measurement
  std::int16_t Select(bool threeD, std::int16_t mode) override {
    selections.push_back({threeD, mode});
    return 0;
  }
  // The centre is written only when asked for, and in client units already: the test expects 1.5,
  // 2.5, 3.5 back unchanged, with no origin or scale applied.
  double Measure(Measurement kind, ClientPoint* centre) override {
    measured.push_back(kind);
    if (centre) *centre = {1.5, 2.5, 3.5};
    return kind == Measurement::kVolume ? 64.0 : 12.0;
  }
  std::optional<double> AngleBetweenLines(bool) override { return 45.0; }
  // The reference cast throws std::bad_cast for an object of another class, so the caller must
  // have sorted those out before it gets here.
  void SetAngleOf(CommandParameters& p, double a) override { dynamic_cast<Parameters&>(p).angle = a; }
  std::optional<std::pair<ClientPoint, ClientPoint>> Extents() override { return extents; }
  std::size_t VariedScaleRoom() const override { return kScaleRoom; }
  std::int16_t ExtrudeVaried(const std::vector<double>& s, bool) override {
    scales = s;
    return 0;
  }
  // ---- parameter objects
  std::unique_ptr<CommandParameters> MakeParameters(const GivenValues& values) override {
    // The counter goes in with the object so that ownAlive can tell how many objects made here
    // still exist. Those made by InputHost::MakeParameters get no counter and do not show in it.
    auto own = std::make_unique<Parameters>(&ownAlive);
    own->given = values;
    return own;
  }
  // Merges instead of replacing: a field that is not set in values leaves the object's own value
  // alone. If the object holds rangeType 1 and values sets just showCmdLine, both are set
  // afterwards. Other fields, such as fileName and scaleFactor, are not carried over here.
  void Give(CommandParameters& p, const GivenValues& values) override {
    GivenValues& g = dynamic_cast<Parameters&>(p).given;
    if (values.showCmdLine) g.showCmdLine = values.showCmdLine;
    if (values.selectOnly) g.selectOnly = values.selectOnly;
    if (values.rangeType) g.rangeType = values.rangeType;
  }
  // Takes ownership, which keeps the object alive after the Close call has returned. Another call
  // would destroy the object held before.
  void KeepForClose(std::unique_ptr<CommandParameters> p) override { closing = std::move(p); }
  // Moves the name out and leaves the field unset, so a second Open with the same object finds no
  // name.
  std::optional<std::string> TakeFileName(CommandParameters& p) override {
    return std::exchange(dynamic_cast<Parameters&>(p).given.fileName, std::nullopt);
  }
  // ---- files and the table members
  std::int16_t Open(const std::string& name, bool) override {
    opened.push_back(name);
    return 0;
  }
  std::int16_t Save() override { return 0; }
  std::int16_t SaveAs(const std::string& name) override {
    savedAs.push_back(name);
    return 0;
  }
  // A null text and an empty one are both recorded as "", so the list cannot tell them apart.
  std::int16_t StartAndExecute(std::uint16_t id, std::uint16_t flags, const std::string* text,
                               bool anyway) override {
    started.push_back({id, flags, text ? *text : "", anyway});
    return 0;
  }
  bool TextAsOutline() override { return textAsOutline; }
  bool AnimationMode() override { return animationMode; }
  std::int32_t KeyframeCount() override { return keyframes; }
  std::int16_t RunHandler(std::uint16_t id) override {
    handlers.push_back(id);
    return 0;
  }
  // The view page's position can be set by a test, with 0 playing a page the sheet leaves out; any
  // other page sits at 8.
  int OptionsPagePosition(int page) override { return page == automation::kOptionsPageView ? viewPage : 8; }
  std::int16_t OpenOptionsAt(int position) override {
    optionsOpened.push_back(position);
    return 0;
  }
  std::int16_t SetProjection(int index) override {
    projections.push_back(index);
    return 0;
  }
  void ResumeMacro() override { ++resumed; }
  bool WaitForRunningCommand(std::uint16_t commandId) override {
    waitedFor.push_back(commandId);
    return true;
  }

  // Every call the program's side got that changes something.
  std::size_t Changes() const {
    // Scales adds the length of the last list and not a number of calls, so compare this sum with
    // zero or with an earlier sum. Cursor moves, box questions, macro resumes and waits for a
    // running command are not in it; tests that need those look at their own fields.
    return collections.size() + entered.size() + snaps.size() + selections.size() + measured.size() +
           scales.size() + opened.size() + savedAs.size() + started.size() + handlers.size() + optionsOpened.size() +
           projections.size();
  }

  struct Collection {
    std::int16_t count;
    std::string prompt;
  };
  struct Entered {
    ClientPoint world;
    bool moveOnly;
  };
  // One snap search as it was asked for. The second point is set only for searches that were
  // handed two lines.
  struct Snapped {
    SnapKind kind;
    ClientPoint world;
    std::optional<ClientPoint> second;
  };
  struct Started {
    std::uint16_t id, flags;
    std::string text;
    bool anyway;
  };
  // The last point starts on the origin and the cursor lies at -50 on each axis, far from both, so
  // an expected position shows which of them an offset was added to.
  automation::InputBase base{kOrigin, kOrigin, kUnit, false, true, ClientPoint{-50, -50, -50}, false, false};
  bool collecting = false;
  // Runs inside CollectPoints and may call the server again. It stays set for later waits until
  // the test replaces it.
  std::function<void()> duringWait;
  PointWait nextWait;
  std::string prompt;
  std::vector<Collection> collections;
  std::vector<Entered> entered;
  // The two pending points are consumed when taken, while answer is reused for each box that
  // opens.
  std::optional<automation::AskedPoint> pendingRelative, pendingPolar, answer;
  std::vector<ClientPoint> asked;
  // Where a snap lands, in world coordinates. Unset means nothing is found, both for Snap and for
  // NearestSegment.
  std::optional<ClientPoint> snapTo, cursor;
  std::vector<Snapped> snaps;
  std::vector<std::pair<bool, std::int16_t>> selections;
  std::vector<Measurement> measured;
  std::optional<std::pair<ClientPoint, ClientPoint>> extents;
  std::vector<double> scales;
  std::unique_ptr<CommandParameters> closing;
  // Live parameter objects made by FakeInput. It tells an object kept past its call from one
  // destroyed with it.
  int ownAlive = 0;
  std::vector<std::string> opened, savedAs;
  std::vector<Started> started;
  bool textAsOutline = false, animationMode = false;
  std::int32_t keyframes = 0;
  int viewPage = 1;
  std::vector<std::uint16_t> handlers;
  std::vector<int> optionsOpened, projections;
  int resumed = 0;
  std::vector<std::uint16_t> waitedFor;
};

// The document behind the bus object. It logs commands and entered points, and gives access to the
// fake above. Points reach it through SetPoint in client coordinates, unlike the world points that
// FakeInput::EnterWorldPoint gets.
class InputHost : public automation::DocumentHost {
 public:
  bool TakesChanges() const override { return takesChanges; }
  // A null pointer or a foreign class is logged with no pointer and empty values, so rangeType and
  // the rest read as unset for a command run without parameters. The reply's status is whatever
  // the test put in status.
  std::int16_t RunAutomationCommand(std::uint16_t id, CommandParameters* p) override {
    const auto* parameters = dynamic_cast<const Parameters*>(p);
    runs.push_back({id, parameters, parameters ? parameters->given : GivenValues{}});
    return status;
  }
  std::unique_ptr<CommandParameters> MakeParameters() override { return std::make_unique<Parameters>(); }
  std::uint16_t CommandIdFromName(const std::string&) override { return 0; }
  Reply NewAutoParameter(const Caller&) override { return Reply::Of({ObjectPath{}}); }
  std::int16_t SetPoint(double x, double y, double z) override {
    points.push_back({x, y, z});
    return 0;
  }
  // Counts the same list SetPoint fills, so a test can pretend points were entered by filling
  // points directly, as the Shade and HideLines test does.
  std::int16_t EnteredPointCount() override { return static_cast<std::int16_t>(points.size()); }
  std::int32_t EntityCount() override { return entities; }
  bool IsModified() override { return false; }
  bool IsAnythingSelected() override { return false; }
  std::int32_t SelectedCount() override { return 0; }
  std::int16_t ClearSelection() override { return 0; }
  // A null result plays a host that does not offer these members at all; they are then expected to
  // answer with kErrorFailed.
  automation::DocumentInput* Input() override { return serveInput ? &input : nullptr; }

  FakeInput input;
  bool serveInput = true;
  bool takesChanges = true;
  std::int16_t status = 0;
  std::int32_t entities = 5;
  std::vector<Run> runs;
  std::vector<ClientPoint> points;
};

// Registers two points and one value for the client before each test. The registry owns them, so
// the raw pointers hold as long as the object is registered: once a client releases its point,
// autoPoint must not be read any more.
class DocumentInputTest : public automationtest::DocumentBusTest<InputHost> {
 protected:
  void SetUp() override {
    DocumentBusTest::SetUp();
    // A skip or fatal failure in the base SetUp returns just from that function, so it has to be
    // checked here before the client is used below.
    if (IsSkipped() || HasFatalFailure()) return;
    auto point = std::make_unique<automation::CAutoPoint>();
    // The raw pointer has to be taken before the move, which leaves the unique_ptr null.
    autoPoint = point.get();
    pointPath = registry.AddHelper(std::move(point), client->UniqueName());
    auto second = std::make_unique<automation::CAutoPoint>();
    secondPoint = second.get();
    secondPath = registry.AddHelper(std::move(second), client->UniqueName());
    auto value = std::make_unique<automation::CAutoValue>();
    autoValue = value.get();
    valuePath = registry.AddHelper(std::move(value), client->UniqueName());
    Serve();
  }
  double Number(const Reply& reply) {
    EXPECT_FALSE(reply.Failed()) << reply.errorMessage;
    return reply.Failed() ? -100.0 : std::get<double>(reply.values.at(0));
  }
  void SetPoint(automation::CAutoPoint& p, ClientPoint c) {
    p.x = c.x;
    p.y = c.y;
    p.z = c.z;
  }
  static ClientPoint Of(const automation::CAutoPoint& p) { return {p.x, p.y, p.z}; }
  // Client to world coordinates, the way the members are expected to convert: {1, 1, 1} becomes
  // {108, 208, 308}.
  static ClientPoint World(ClientPoint c) {
    return {kOrigin.x + c.x * kUnit, kOrigin.y + c.y * kUnit, kOrigin.z + c.z * kUnit};
  }

  // host belongs to the base class and is built before this reference is bound to it.
  FakeInput& input = host.input;
  std::string pointPath, secondPath, valuePath;
  automation::CAutoPoint* autoPoint = nullptr;
  automation::CAutoPoint* secondPoint = nullptr;
  automation::CAutoValue* autoValue = nullptr;
};

// ---- Points the user clicks ----

TEST_F(DocumentInputTest, GetPointsGivesTheClickedPointsAndTheirCount) {
  // Three different points, so the reply shows the turn from rows to columns: after the count come
  // the x values {1, 4, 7}, then the y values and then the z values.
  input.nextWait.points = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  const Reply reply = Call("GetPoints", {std::int16_t{3}});
  ASSERT_FALSE(reply.Failed()) << reply.errorMessage;
  EXPECT_EQ(std::get<std::int16_t>(reply.values.at(0)), 3);
  EXPECT_EQ(std::get<std::vector<double>>(reply.values.at(1)), (std::vector<double>{1, 4, 7}));
  EXPECT_EQ(std::get<std::vector<double>>(reply.values.at(2)), (std::vector<double>{2, 5, 8}));
  EXPECT_EQ(std::get<std::vector<double>>(reply.values.at(3)), (std::vector<double>{3, 6, 9}));
  ASSERT_EQ(input.collections.size(), 1u);
  EXPECT_EQ(input.collections[0].count, 3);
  // With no prompt set by the client the text is built from the count.
  EXPECT_EQ(input.collections[0].prompt, "Set 3 points.");
  // Nothing drawn meanwhile: nothing erased.
  EXPECT_TRUE(host.runs.empty());

  // A cancelled request gives what was clicked so far; the client's
  // prompt is used once, cut to what the status bar holds.
  input.nextWait.points = {{1, 2, 3}};
  // 400 characters are cut to 259, and the prompt is empty after the request even though that
  // request was cancelled early.
  input.prompt = std::string(400, 'p');
  EXPECT_EQ(Short(Call("GetPoints", {std::int16_t{3}})), 1);
  EXPECT_EQ(input.collections[1].prompt, std::string(259, 'p'));
  EXPECT_TRUE(input.prompt.empty());
}

TEST_F(DocumentInputTest, GetPointsErasesWhatTheRequestDrew) {
  input.nextWait.points = {{1, 2, 3}, {4, 5, 6}};
  // One entity more than before the wait is what marks something as drawn. The first test leaves
  // the count at 5 and expects no command at all.
  input.duringWait = [&] { ++host.entities; };
  EXPECT_EQ(Short(Call("GetPoints", {std::int16_t{2}})), 2);
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].commandId, 10371);
}

TEST_F(DocumentInputTest, HostileCountsAndASecondWaitAreRefused) {
  // -32768 is the edge case: its negation does not fit in 16 bits, and any of the negative counts
  // would become huge if turned into an unsigned size.
  for (const std::int16_t count : {std::int16_t{0}, std::int16_t{-1}, std::int16_t{-32768}}) {
    const Reply reply = Call("GetPoints", {count});
    // The refusal is an ordinary reply with count 0 and empty arrays, not an error, so a client
    // that ignores the count still reads valid arrays.
    EXPECT_EQ(Short(reply), 0) << count;
    EXPECT_TRUE(std::get<std::vector<double>>(reply.values.at(1)).empty());
  }
  EXPECT_TRUE(input.collections.empty());

  // A client calls again while the first request waits for the user: the
  // second is refused and the first one's slot stays.
  std::optional<std::int16_t> secondPoints, secondPoint;
  // The nested calls must be turned away before CollectPoints, or the hook would call itself
  // without end. The results are optionals, so the comparisons below also fail if the hook never
  // ran.
  input.duringWait = [&] {
    secondPoints = Short(Call("GetPoints", {std::int16_t{2}}));
    secondPoint = Short(Call("GetPoint", {ObjectPath{pointPath}, std::string("again")}));
  };
  input.nextWait.points = {{1, 1, 1}};
  EXPECT_EQ(Short(Call("GetPoints", {std::int16_t{1}})), 1);
  EXPECT_EQ(secondPoints, 0);
  EXPECT_EQ(secondPoint, kFailed);
  EXPECT_EQ(input.collections.size(), 1u);
}

TEST_F(DocumentInputTest, AWaitWhoseDrawingWentTouchesNothingOfIt) {
  // The drawing went during the wait (a client's Close): no erasing run
  // on its gone host, no point written.
  input.duringWait = [&] { ++host.entities; };
  // The raised entity count would call for the erasing command on its own; documentGone has to win
  // over it. The points clicked before the drawing went are still reported, hence the result 1 for
  // a request of 2.
  input.nextWait.documentGone = true;
  input.nextWait.points = {{1, 2, 3}};
  EXPECT_EQ(Short(Call("GetPoints", {std::int16_t{2}})), 1);
  EXPECT_TRUE(host.runs.empty());
  // A known value to begin with, so that any write into the object would show.
  SetPoint(*autoPoint, {9, 9, 9});
  EXPECT_EQ(Short(Call("GetPoint", {ObjectPath{pointPath}, std::string()})), kFailed);
  EXPECT_EQ(Of(*autoPoint), (ClientPoint{9, 9, 9}));
}

TEST_F(DocumentInputTest, GetPointFillsThePointObjectFoundAfterTheWait) {
  input.nextWait.points = {{1.5, -2, 0}};
  EXPECT_EQ(Short(Call("GetPoint", {ObjectPath{pointPath}, std::string("Pick it")})), 0);
  EXPECT_EQ(Of(*autoPoint), (ClientPoint{1.5, -2, 0}));
  EXPECT_EQ(input.collections.back().count, 1);
  EXPECT_EQ(input.collections.back().prompt, "Pick it");
  // Cancelled: the image of the unfilled place.
  input.nextWait.points.clear();
  // These are the client coordinates of world (0, 0, 0): (0 - 100) / 8 = -12.5, -200 / 8 = -25 and
  // -300 / 8 = -37.5. A cancelled GetPoint still answers 0, so the status does not tell the client
  // that nothing was clicked.
  input.nextWait.unfilled = {-12.5, -25, -37.5};
  EXPECT_EQ(Short(Call("GetPoint", {ObjectPath{pointPath}, std::string()})), 0);
  EXPECT_EQ(Of(*autoPoint), input.nextWait.unfilled);
  // The client releases its point while the user clicks: nothing written
  // to the freed object, no failure.
  input.nextWait.points = {{1, 1, 1}};
  // The release goes through the bus in the middle of the wait. The member must therefore look the
  // object up by its path after the wait, not hold a pointer across it.
  input.duringWait = [&] {
    EXPECT_FALSE(client->Call(server->UniqueName(), pointPath, automation::kObjectInterfaceName, "Release", {}).Failed());
  };
  EXPECT_EQ(Short(Call("GetPoint", {ObjectPath{pointPath}, std::string()})), 0);
  // Asks the registry and does not touch autoPoint, which points to a destroyed object from here
  // on.
  EXPECT_EQ(registry.Find(ObjectPath{pointPath}), nullptr);
}

// ---- Refusals while the program takes no changes ----

TEST_F(DocumentInputTest, MembersThatChangeAnythingAreRefusedWhileModal) {
  host.takesChanges = false;
  const ObjectPath param{parameterPath}, point{pointPath};
  // One member with valid arguments and the form its refusal takes. Arguments have to be
  // acceptable otherwise, or the call could fail for another reason than the modal state.
  struct Case {
    const char* member;
    std::vector<Value> arguments;
    std::optional<std::int16_t> result;  // none: an error reply
  };
  // The refusals differ by member: a count of 0, kFailed, kStatusNotNow, or an error reply for
  // members such as Area, whose result is a measurement, and SaveSelected, which returns no value.
  // A member added to the interface that changes something needs its row here.
  const std::vector<Case> cases = {
      {"GetPoints", {std::int16_t{2}}, 0},
      {"GetPoint", {point, std::string()}, kFailed},
      {"SetPointRelative", {1.0, 0.0, 0.0, false}, kFailed},
      {"SetPointPolar", {param, false}, kFailed},
      {"GravitySnap", {point, true}, kFailed},
      {"Intersect2Snap", {point, ObjectPath{secondPath}, false}, kFailed},
      {"AngleBetween2Lines", {param, false}, kFailed},
      {"Select2D", {std::int16_t{1}}, kFailed},
      {"Area", {}, std::nullopt},
      {"ExtrudeVaried", {std::vector<double>{1, 2}, false}, kFailed},
      {"Origin", {}, automation::kStatusNotNow},
      {"Close", {false, std::string()}, automation::kStatusNotNow},
      {"ExtrudeFixed", {2.0, false}, automation::kStatusNotNow},
      {"Shade", {param, false}, automation::kStatusNotNow},
      {"Open", {param, false}, automation::kStatusNotNow},
      {"Save", {}, kFailed},
      {"SaveAs", {std::string("/tmp/x.hv")}, kFailed},
      {"SaveSelected", {param, false}, std::nullopt},
      {"ShowTextAsOutline", {true}, kFailed},
      {"AnimationLoadTemplate", {std::string("t")}, kFailed},
      {"ApplyColor", {}, std::nullopt},
      {"LightSource", {}, kFailed},
      {"TopView", {}, kFailed},
      {"ShowHide", {}, kFailed},
  };
  for (const Case& c : cases) {
    const Reply reply = Call(c.member, c.arguments);
    if (c.result) EXPECT_EQ(Short(reply), *c.result) << c.member;
    else EXPECT_TRUE(reply.Failed()) << c.member;
  }
  const bool found = false;
  EXPECT_EQ(std::get<bool>(Call("GetCenterOfGravity", {point}).values.at(0)), found);
  // Both sides are checked, since some members reach the input object and others run a command
  // through the host.
  EXPECT_EQ(input.Changes(), 0u);
  EXPECT_TRUE(host.runs.empty());
  // Reads are served.
  input.extents = std::pair{ClientPoint{8, 16, 24}, ClientPoint{80, 160, 240}};
  // 160 / 8 = 20. The origin is not subtracted; with it the answer would be (160 - 200) / 8 = -5.
  EXPECT_EQ(Number(Call("GetMaxY")), 20.0);
}

TEST_F(DocumentInputTest, AHostWithoutTheGroupAnswersWithAnError) {
  host.serveInput = false;
  for (const char* member : {"Area", "GetMinX", "Save", "ApplyLayer"})
    EXPECT_EQ(Call(member).errorName, platform::bus::kErrorFailed) << member;
}

// ---- Points handed in ----

TEST_F(DocumentInputTest, TypedPointsAndThePointBoxesComeBeforeTheMembersOwnValues) {
  using automation::AskedPoint;
  // A typed offset waiting: from the cursor without an entered point, the
  // member's own values unused; the coordinate system turns z round.
  input.base.zReversed = true;
  // The last field asks for a cursor move only. Starting at the cursor, the offset gives -50 + 8 =
  // -42, -50 + 16 = -34 and, with z reversed, -50 - 24 = -74; the 9s passed to the member must not
  // show up anywhere.
  input.pendingRelative = AskedPoint{{1, 2, 3}, 0, true};
  EXPECT_EQ(Short(Call("SetPointRelative", {9.0, 9.0, 9.0, false})), 0);
  ASSERT_EQ(input.entered.size(), 1u);
  EXPECT_EQ(input.entered[0].world, (ClientPoint{-50 + kUnit, -50 + 2 * kUnit, -50 - 3 * kUnit}));
  EXPECT_TRUE(input.entered[0].moveOnly);
  // The box: shown over the member's offset, its answer from the last point.
  input.base.lastPoint = World({1, 1, 1});
  // With an entered point the base changes from the cursor to the last point, here (108, 208,
  // 308).
  input.base.entered = true;
  input.answer = AskedPoint{{2, 0, 1}, 0, false};
  EXPECT_EQ(Short(Call("SetPointRelative", {0.5, 0.25, 0.0, true})), 0);
  EXPECT_EQ(input.asked.back(), (ClientPoint{0.5, 0.25, 0.0}));
  // The answer {2, 0, 1} gives 108 + 16 = 124, 208 and, still reversed, 308 - 8 = 300.
  EXPECT_EQ(input.entered.back().world, (ClientPoint{World({3, 1, 1}).x, World({3, 1, 1}).y, World({1, 1, 1}).z - kUnit}));
  // Cancel: nothing entered, 0.
  input.answer.reset();
  // Cancelling answers 0 just like success, so the unchanged number of entered points is the real
  // check.
  EXPECT_EQ(Short(Call("SetPointRelative", {0.5, 0.25, 0.0, true})), 0);
  EXPECT_EQ(Short(Call("SetPointPolar", {ObjectPath{parameterPath}, true})), 0);
  EXPECT_EQ(input.entered.size(), 2u);
  // The polar box gets the parameter's values; a typed polar point starts at the last point.
  parameters->polar = {3, 30, 2, false, false};
  // Distance 2 at 90 degrees in plane 0 runs along y: 208 + 16 = 224. The box's answer replaces
  // the values of the parameter object, which were used just to fill the box.
  input.answer = AskedPoint{{2, 90, 0}, 0, false};
  EXPECT_EQ(Short(Call("SetPointPolar", {ObjectPath{parameterPath}, true})), 0);
  EXPECT_EQ(input.asked.back(), (ClientPoint{3, 30, 2}));
  EXPECT_NEAR(input.entered.back().world.y, World({1, 3, 1}).y, 1e-9);
  // The field after the point is the plane. In plane 1 an angle of 0 runs along y, so the point
  // moves from 208 to 216 in y and keeps its x. The call passes false for the box, and the typed
  // point is taken all the same.
  input.pendingPolar = AskedPoint{{1, 0, 0}, 1, false};
  EXPECT_EQ(Short(Call("SetPointPolar", {ObjectPath{parameterPath}, false})), 0);
  EXPECT_NEAR(input.entered.back().world.y, World({1, 2, 1}).y, 1e-9);
  EXPECT_NEAR(input.entered.back().world.x, World({1, 1, 1}).x, 1e-9);
  EXPECT_EQ(input.entered.size(), 4u);
}

TEST_F(DocumentInputTest, RelativeAndPolarPointsFromTheLastPoint) {
  // No entered point: from the origin, in drawing units.
  EXPECT_EQ(Short(Call("SetPointRelative", {1.0, 0.0, -2.0, false})), 0);
  ASSERT_EQ(input.entered.size(), 1u);
  // Client (1, 0, -2) from the origin is world (108, 200, 284).
  EXPECT_EQ(input.entered[0].world, (ClientPoint{kOrigin.x + kUnit, kOrigin.y, kOrigin.z - 2 * kUnit}));
  EXPECT_FALSE(input.entered[0].moveOnly);

  struct Polar {
    double distance, angle;
    std::int16_t plane;
    bool mathematical;
    ClientPoint offset;  // from the last point, in drawing units
  };
  input.base.lastPoint = World({1, 1, 1});
  // With the mathematical setting, 0 degrees runs along x in plane 0; without it, along y. At 90
  // degrees plane 1 gives z, and at 0 degrees plane 2 gives x. 450 degrees counts as 90, and the
  // unknown plane 9 gives x at 0 degrees, as plane 0 does.
  for (const Polar& p : {Polar{1, 0, 0, false, {0, 1, 0}}, Polar{2, 90, 0, true, {0, 2, 0}},
                         Polar{1, 90, 1, true, {0, 0, 1}}, Polar{1, 0, 2, true, {1, 0, 0}},
                         Polar{1, 450, 0, true, {0, 1, 0}}, Polar{1, 0, 9, true, {1, 0, 0}}}) {
    parameters->polar = {p.distance, p.angle, p.plane, false, false};
    input.base.mathematicalAngle = p.mathematical;
    // Cleared in each round so that entered[0] is this round's point.
    input.entered.clear();
    EXPECT_EQ(Short(Call("SetPointPolar", {ObjectPath{parameterPath}, false})), 0);
    ASSERT_EQ(input.entered.size(), 1u);
    const ClientPoint want = World({1 + p.offset.x, 1 + p.offset.y, 1 + p.offset.z});
    // A tolerance is needed here because the sine and cosine of angles such as 90 degrees are not
    // exact in doubles.
    EXPECT_NEAR(input.entered[0].world.x, want.x, 1e-9) << p.angle << "/" << p.plane;
    EXPECT_NEAR(input.entered[0].world.y, want.y, 1e-9) << p.angle << "/" << p.plane;
    EXPECT_NEAR(input.entered[0].world.z, want.z, 1e-9) << p.angle << "/" << p.plane;
  }
  // From the origin's x and y, the cursor only; a 2-D drawing keeps plane 0.
  parameters->polar = {1, 0, 1, true, true};
  input.base.twoD = true;
  input.entered.clear();
  EXPECT_EQ(Short(Call("SetPointPolar", {ObjectPath{parameterPath}, false})), 0);
  EXPECT_NEAR(input.entered[0].world.x, kOrigin.x + kUnit, 1e-9);
  EXPECT_NEAR(input.entered[0].world.y, kOrigin.y, 1e-9);
  EXPECT_NEAR(input.entered[0].world.z, World({1, 1, 1}).z, 1e-9);
  EXPECT_TRUE(input.entered[0].moveOnly);
  // Not a parameter object: -1, nothing entered.
  EXPECT_EQ(Short(Call("SetPointPolar", {ObjectPath{pointPath}, false})), kFailed);
  EXPECT_EQ(input.entered.size(), 1u);
  // Finite numbers that scale past the doubles' range enter nothing.
  constexpr double kHuge = 1e308;
  EXPECT_EQ(Short(Call("SetPointRelative", {kHuge, 0.0, 0.0, false})), kFailed);
  parameters->polar = {kHuge, 0, 0, false, false};
  EXPECT_EQ(Short(Call("SetPointPolar", {ObjectPath{parameterPath}, false})), kFailed);
  SetPoint(*autoPoint, {kHuge, 0, 0});
  EXPECT_EQ(Short(Call("GravitySnap", {ObjectPath{pointPath}, true})), kFailed);
  // The one point left from the cursor-only call above. The failed calls added none, and the snap
  // was refused before any search ran.
  EXPECT_EQ(input.entered.size(), 1u);
  EXPECT_TRUE(input.snaps.empty());
}

// ---- Snaps ----

TEST_F(DocumentInputTest, SnapsWorkInWorldPointsAndGiveClientPoints) {
  SetPoint(*autoPoint, {1, 2, 3});
  // World (132, 240, 348), which must come back to the client as (4, 5, 6).
  input.snapTo = World({4, 5, 6});
  EXPECT_EQ(Short(Call("GravitySnap", {ObjectPath{pointPath}, true})), 0);
  ASSERT_EQ(input.snaps.size(), 1u);
  // The search starts from the client's point turned into world coordinates, (108, 216, 324).
  EXPECT_EQ(input.snaps[0].world, World({1, 2, 3}));
  EXPECT_EQ(Of(*autoPoint), (ClientPoint{4, 5, 6}));
  // Entered through SetPoint, in client coordinates.
  ASSERT_EQ(host.points.size(), 1u);
  EXPECT_EQ(host.points[0], (ClientPoint{4, 5, 6}));
  // Not entered: the cursor goes there.
  EXPECT_EQ(Short(Call("MidpointSnap", {ObjectPath{pointPath}, false})), 0);
  // The cursor is moved in world coordinates, whereas SetPoint above was given client ones.
  EXPECT_EQ(input.cursor, World({4, 5, 6}));
  EXPECT_EQ(host.points.size(), 1u);
  // Two lines: the crossing written into both objects, entered once.
  SetPoint(*secondPoint, {7, 8, 9});
  input.snapTo = World({0.5, 0.5, 0});
  EXPECT_EQ(Short(Call("Intersect2Snap", {ObjectPath{pointPath}, ObjectPath{secondPath}, true})), 0);
  EXPECT_EQ(input.snaps.back().kind, SnapKind::kIntersect2);
  // The second object's own place goes along as the second line's point, read before the crossing
  // overwrites it.
  EXPECT_EQ(input.snaps.back().second, World({7, 8, 9}));
  EXPECT_EQ(Of(*autoPoint), (ClientPoint{0.5, 0.5, 0}));
  EXPECT_EQ(Of(*secondPoint), (ClientPoint{0.5, 0.5, 0}));
  EXPECT_EQ(host.points.size(), 2u);

  // Nothing found, or objects of another class: -1 and both points kept.
  input.snapTo.reset();
  const std::size_t tried = input.snaps.size();
  // snapsRun separates the two ways to fail: 1 for a search that ran and found nothing, 0 for an
  // argument refused before any search, such as a value object, a parameter object or an unknown
  // path.
  struct Failing {
    const char* member;
    std::vector<Value> arguments;
    std::size_t snapsRun;
  };
  for (const Failing& f : {Failing{"LineSnap", {ObjectPath{pointPath}, true}, 1},
                           Failing{"Intersect2Snap", {ObjectPath{pointPath}, ObjectPath{secondPath}, true}, 1},
                           Failing{"Intersect1Snap", {ObjectPath{valuePath}, true}, 0},
                           Failing{"Intersect2Snap", {ObjectPath{pointPath}, ObjectPath{parameterPath}, true}, 0},
                           Failing{"GravitySnap", {ObjectPath{"/Halvorine/Object/999"}, true}, 0}}) {
    const std::size_t before = input.snaps.size();
    EXPECT_EQ(Short(Call(f.member, f.arguments)), kFailed) << f.member;
    EXPECT_EQ(input.snaps.size() - before, f.snapsRun) << f.member;
  }
  EXPECT_GT(input.snaps.size(), tried);
  EXPECT_EQ(Of(*autoPoint), (ClientPoint{0.5, 0.5, 0}));
  EXPECT_EQ(Of(*secondPoint), (ClientPoint{0.5, 0.5, 0}));
  EXPECT_EQ(host.points.size(), 2u);
}

TEST_F(DocumentInputTest, NearestSegmentGivesTheLineAndItsEnds) {
  // The member fills three points and the fixture has two, so a third one is registered for this
  // test.
  auto end = std::make_unique<automation::CAutoPoint>();
  automation::CAutoPoint* endPoint = end.get();
  const std::string endPath = registry.AddHelper(std::move(end), client->UniqueName());
  const auto call = [&](const std::string& a, const std::string& b, const std::string& c) {
    const Reply reply = Call("GetNearestSegment", {ObjectPath{a}, ObjectPath{b}, ObjectPath{c}});
    EXPECT_FALSE(reply.Failed());
    return std::get<std::int32_t>(reply.values.at(0));
  };
  input.snapTo = World({0.5, 0, 0});
  // A segment could be found here, since snapTo is set; the -1 comes from the value object in the
  // middle place.
  EXPECT_EQ(call(pointPath, valuePath, endPath), -1);
  EXPECT_EQ(call(pointPath, secondPath, endPath), 7);
  EXPECT_EQ(Of(*autoPoint), (ClientPoint{0.5, 0, 0}));
  EXPECT_EQ(Of(*secondPoint), (ClientPoint{0, 0, 0}));
  EXPECT_EQ(Of(*endPoint), (ClientPoint{1, 0, 0}));
  input.snapTo.reset();
  EXPECT_EQ(call(pointPath, secondPath, endPath), -1);
  // The measured angle goes into the client's parameter object; another
  // object skips it and still answers 0.
  EXPECT_EQ(Short(Call("AngleBetween2Lines", {ObjectPath{parameterPath}, false})), 0);
  EXPECT_EQ(parameters->angle, 45.0);
  // The angle has nowhere to go, yet the status is 0, so a client cannot tell from it that the
  // angle was dropped.
  EXPECT_EQ(Short(Call("AngleBetween2Lines", {ObjectPath{pointPath}, true})), 0);
}

// ---- Measurement, extents, selection ----

TEST_F(DocumentInputTest, MeasurementsAndTheCentreOfGravity) {
  // Area and length share the number 12, so it is the recorded list at the end that proves each
  // member asked for its own kind of measurement.
  EXPECT_EQ(Number(Call("Volume")), 64.0);
  EXPECT_EQ(Number(Call("Area")), 12.0);
  EXPECT_EQ(Number(Call("Length")), 12.0);
  EXPECT_TRUE(std::get<bool>(Call("GetCenterOfGravity", {ObjectPath{pointPath}}).values.at(0)));
  EXPECT_EQ(Of(*autoPoint), (ClientPoint{1.5, 2.5, 3.5}));
  // Another class of object: measured all the same, FALSE, the object kept.
  autoValue->realValue = 4.0;
  // The measurement runs before the object's class matters, which is why kCenterOfGravity stands
  // twice in the list below.
  EXPECT_FALSE(std::get<bool>(Call("GetCenterOfGravity", {ObjectPath{valuePath}}).values.at(0)));
  EXPECT_EQ(autoValue->realValue, 4.0);
  EXPECT_EQ(input.measured, (std::vector<Measurement>{Measurement::kVolume, Measurement::kArea, Measurement::kLength,
                                                      Measurement::kCenterOfGravity,
                                                      Measurement::kCenterOfGravity}));
}

TEST_F(DocumentInputTest, ExtentsAreInDrawingUnitsWithoutTheOrigin) {
  // Without extents the answer is 0, not an error.
  for (const char* member : {"GetMinX", "GetMaxZ"}) EXPECT_EQ(Number(Call(member)), 0.0) << member;
  // Divided by the scale only: -8 / 8 = -1 for the smallest x. Subtracting the origin as for
  // points would give -13.5.
  input.extents = std::pair{ClientPoint{-8, 16, 24}, ClientPoint{80, 160, 240}};
  struct Case {
    const char* member;
    double value;
  };
  for (const Case& c : {Case{"GetMinX", -1}, Case{"GetMinY", 2}, Case{"GetMinZ", 3}, Case{"GetMaxX", 10},
                        Case{"GetMaxY", 20}, Case{"GetMaxZ", 30}})
    EXPECT_EQ(Number(Call(c.member)), c.value) << c.member;
}

TEST_F(DocumentInputTest, SelectionAndVariedExtrusion) {
  EXPECT_EQ(Short(Call("Select2D", {std::int16_t{1}})), 0);
  EXPECT_EQ(Short(Call("Select3D", {std::int16_t{3}})), 0);
  // The flag tells the two members apart; the mode is passed on as given.
  EXPECT_EQ(input.selections, (std::vector<std::pair<bool, std::int16_t>>{{false, 1}, {true, 3}}));

  const std::vector<double> four{1.0, 1.5, 2.0, 2.5};
  EXPECT_EQ(Short(Call("ExtrudeVaried", {four, false})), 0);
  EXPECT_EQ(input.scales, four);
  // Past the scale table: -1 and the extrusion never starts.
  input.scales.clear();
  // 200 scales, one more than the room. The call after it, with exactly 199, shows that the limit
  // itself is allowed.
  EXPECT_EQ(Short(Call("ExtrudeVaried", {std::vector<double>(kScaleRoom + 1, 1.0), false})), kFailed);
  EXPECT_TRUE(input.scales.empty());
  EXPECT_EQ(Short(Call("ExtrudeVaried", {std::vector<double>(kScaleRoom, 3.0), true})), 0);
  EXPECT_EQ(input.scales.size(), kScaleRoom);
  // A pointer of another process has no effect.
  const std::size_t changes = input.Changes();
  // The call is accepted without an error, and the sum of changes shows that it did nothing.
  EXPECT_FALSE(Call("SetMultiPoints", {1.0}).Failed());
  EXPECT_EQ(input.Changes(), changes);
}

// ---- Commands with parameter objects of their own or the client's ----

TEST_F(DocumentInputTest, CloseAndExtrudeRunWithObjectsOfTheirOwn) {
  EXPECT_EQ(Short(Call("Close", {true, std::string("/tmp/closed.hv")})), 0);
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].commandId, 10387);
  EXPECT_EQ(host.runs[0].given.saveChanges, true);
  EXPECT_EQ(host.runs[0].given.fileName, "/tmp/closed.hv");
  // The close is posted: its values outlive the call.
  EXPECT_EQ(input.ownAlive, 1);
  EXPECT_EQ(Short(Call("ExtrudeFixed", {2.5, false})), 0);
  EXPECT_EQ(host.runs[1].commandId, 10151);
  EXPECT_EQ(host.runs[1].given.scaleFactor, 2.5);
  EXPECT_EQ(host.runs[1].given.showCmdLine, false);
  // Still the one from Close: the object made for ExtrudeFixed was destroyed when that call ended.
  EXPECT_EQ(input.ownAlive, 1);
  // A file name longer than any fails before anything runs.
  for (const char* member : {"Close", "SaveAs", "AnimationSaveTemplate"}) {
    // Close takes its save flag before the name, while the other two take the name alone.
    std::vector<Value> arguments;
    if (std::string(member) == "Close") arguments.push_back(false);
    // One byte over the limit, the shortest name that must be refused. It is refused as an invalid
    // argument, not with kFailed.
    arguments.push_back(std::string(automation::kMaxFileNameBytes + 1, 'f'));
    EXPECT_EQ(Call(member, arguments).errorName, platform::bus::kErrorInvalidArgs) << member;
  }
  EXPECT_EQ(host.runs.size(), 2u);
  EXPECT_TRUE(input.savedAs.empty());
}

TEST_F(DocumentInputTest, ShadeAndHideLinesTakeTheSectionOnlyWithGivenPointsAndNoDialog) {
  struct Case {
    const char* member;
    bool parameter, showDialog;
    int givenPoints;
    std::uint16_t command;
    std::optional<std::int16_t> rangeType;
  };
  // The section command, 10297 for Shade and 10295 for HideLines, needs a parameter object, no
  // dialog and at least one given point. Missing any of them gives the plain command, 10299 or
  // 10298. rangeType becomes 1 or 0 to match, and stays unset when there is no object to write it
  // to.
  for (const Case& c : {Case{"Shade", false, false, 2, 10299, std::nullopt}, Case{"Shade", true, false, 2, 10297, 1},
                        Case{"Shade", true, true, 2, 10299, 0}, Case{"Shade", true, false, 0, 10299, 0},
                        Case{"HideLines", true, false, 1, 10295, 1}, Case{"HideLines", false, true, 0, 10298, std::nullopt}}) {
    host.points.assign(static_cast<std::size_t>(c.givenPoints), ClientPoint{});
    host.runs.clear();
    // Give merges into the object, so values left by the row before would otherwise pass for this
    // row's.
    parameters->given = {};
    // Without a parameter the path still names a live object, a point, so the rows cover the wrong
    // class and not an empty path.
    EXPECT_EQ(Short(Call(c.member, {ObjectPath{c.parameter ? parameterPath : pointPath}, c.showDialog})), 0);
    ASSERT_EQ(host.runs.size(), 1u) << c.member;
    EXPECT_EQ(host.runs[0].commandId, c.command) << c.member << c.givenPoints;
    EXPECT_EQ(host.runs[0].given.rangeType, c.rangeType) << c.member << c.givenPoints;
    if (c.parameter) EXPECT_EQ(host.runs[0].given.showCmdLine, c.showDialog);
  }
}

TEST_F(DocumentInputTest, FileMembersAndTheirParameterObjects) {
  // Save Selected marks its object select-only; without an object nothing runs.
  EXPECT_TRUE(Call("SaveSelected", {ObjectPath{parameterPath}, false}).values.empty());
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].commandId, 10020);
  EXPECT_EQ(host.runs[0].given.selectOnly, true);
  // Removes the selectOnly that SaveSelected set; otherwise the check that SaveAsSpecial leaves it
  // unset could not hold.
  parameters->given = {};
  EXPECT_FALSE(Call("SaveAsSpecial", {ObjectPath{parameterPath}, true}).Failed());
  EXPECT_FALSE(host.runs[1].given.selectOnly.has_value());
  EXPECT_EQ(host.runs[1].given.showCmdLine, true);
  // An empty path is no error: the reply is normal and the number of runs stays at 2.
  EXPECT_FALSE(Call("SaveSelected", {ObjectPath{}, false}).Failed());
  EXPECT_EQ(host.runs.size(), 2u);
  // Open takes the object's file name once; without one nothing opens.
  parameters->given.fileName = "/tmp/a drawing.hv";
  EXPECT_EQ(Short(Call("Open", {ObjectPath{parameterPath}, false})), 0);
  // The first Open took the name out of the object, so this one has nothing to open. All three
  // calls answer 0, and the list below is what shows that one file was opened.
  EXPECT_EQ(Short(Call("Open", {ObjectPath{parameterPath}, false})), 0);
  EXPECT_EQ(Short(Call("Open", {ObjectPath{pointPath}, false})), 0);
  EXPECT_EQ(input.opened, (std::vector<std::string>{"/tmp/a drawing.hv"}));
  // Save As passes an empty name on as it is.
  EXPECT_EQ(Short(Call("SaveAs", {std::string()})), 0);
  EXPECT_EQ(input.savedAs, (std::vector<std::string>{""}));
}

// ---- Commands started at once and handlers ----

TEST_F(DocumentInputTest, StartedAtOnceOnlyWhenTheirConditionHolds) {
  // The outline switch already as asked: nothing started.
  input.textAsOutline = true;
  EXPECT_EQ(Short(Call("ShowTextAsOutline", {true})), 0);
  EXPECT_TRUE(input.started.empty());
  EXPECT_EQ(Short(Call("ShowTextAsOutline", {false})), 0);
  // Templates only in animation mode; saving needs two keyframes.
  EXPECT_EQ(Short(Call("AnimationLoadTemplate", {std::string("*walk.tpl")})), 0);
  input.animationMode = true;
  input.keyframes = 1;
  // One keyframe is too few to save; the same call goes through once there are two.
  EXPECT_EQ(Short(Call("AnimationSaveTemplate", {std::string("*walk.tpl")})), 0);
  input.keyframes = 2;
  EXPECT_EQ(Short(Call("AnimationSaveTemplate", {std::string("*walk.tpl")})), 0);
  EXPECT_EQ(Short(Call("AnimationLoadTemplate", {std::string("*walk.tpl")})), 0);
  // The Apply members return nothing and execute even when not started.
  EXPECT_TRUE(Call("ApplyColor").values.empty());
  // In order: the outline switch, the template save, the template load and ApplyColor. The calls
  // whose condition did not hold left no entry.
  ASSERT_EQ(input.started.size(), 4u);
  EXPECT_EQ(input.started[0].id, 10489);
  EXPECT_EQ(input.started[1].id, 10640);
  EXPECT_EQ(input.started[1].text, "*walk.tpl");
  EXPECT_EQ(input.started[2].id, 10641);
  EXPECT_EQ(input.started[3].id, 12503);
  EXPECT_EQ(input.started[3].flags, automation::kStartEndRunning);
  EXPECT_TRUE(input.started[3].anyway);
  EXPECT_FALSE(input.started[0].anyway);
  EXPECT_EQ(input.started[0].flags, automation::kStartAutomationOrigin);
}

TEST_F(DocumentInputTest, TableMembersReachTheirHandlers) {
  // Walks the program's own table, so a new entry is called here without a change to the loop. The
  // exact lists and the count of 20 below then need updating.
  for (const automation::TableMethod& m : automation::InputTableMethods()) {
    const Reply reply = Call(std::string(m.name));
    ASSERT_FALSE(reply.Failed()) << m.name << ": " << reply.errorMessage;
    // Members of the Apply form return nothing; the others return one value.
    EXPECT_EQ(reply.values.size(), m.form == automation::TableForm::kApply ? 0u : 1u) << m.name;
  }
  // Each projection is reached once, in table order.
  EXPECT_EQ(input.projections, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  // The view page's position, then the one the fake gives for any other page.
  EXPECT_EQ(input.optionsOpened, (std::vector<int>{1, 8}));
  EXPECT_EQ(input.handlers.size(), 20u);
  EXPECT_EQ(input.handlers.front(), 10022);
  // A page the sheet leaves out: nothing opened.
  input.viewPage = 0;
  // The member answers 0 although no page was opened.
  EXPECT_EQ(Short(Call("ShowHide")), 0);
  EXPECT_EQ(input.optionsOpened.size(), 2u);
  // Origin runs on the command path; Resume Tarquell always answers 0.
  host.status = 52;
  // 52 is a number unlike the usual results, to show that the command's status reaches the client
  // unchanged.
  EXPECT_EQ(Short(Call("Origin")), 52);
  EXPECT_EQ(host.runs.back().commandId, 10127);
  // The host's status is still 52, so the 0 cannot come from a command run. The single resume also
  // shows that the table loop above did not cause one.
  EXPECT_EQ(Short(Call("ResumeTarquell")), 0);
  EXPECT_EQ(input.resumed, 1);
}

// The wait for a running command's remaining points names its command;
// while the program takes no input it is refused and waits for nothing.
TEST_F(DocumentInputTest, GetPointFromViewWaitsForTheNamedCommandOnly) {
  // Sent as a signed 16-bit number and recorded as an unsigned one. It has to be constexpr,
  // because the braces in the last check reject a narrowing conversion of a value not known at
  // compile time.
  constexpr std::int16_t kLines = 10025;
  const Reply waited = Call("GetPointFromView", {kLines});
  ASSERT_FALSE(waited.Failed()) << waited.errorMessage;
  EXPECT_TRUE(waited.values.empty());
  host.takesChanges = false;
  EXPECT_TRUE(Call("GetPointFromView", {kLines}).Failed());
  // One entry after two calls: the refused call did not reach the wait.
  EXPECT_EQ(input.waitedFor, std::vector<std::uint16_t>{kLines});
}

}  // namespace
