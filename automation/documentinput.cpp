/*
 * Builds the part of the drawing object's member table through which a client enters points,
 * snaps, measures, selects and runs commands. AddInputMembers registers four groups, whose lambdas
 * unpack the arguments and hand the work to the host or its DocumentInput. Points cross between
 * client and world coordinates by the origin and unit of an InputBase. Some calls wait for the
 * user, and a client may release its objects meanwhile, so these are found again by path after the
 * wait. Simple commands, option pages and projections come from one table.
 */
#include "automation/documentinput.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "automation/autopoint.h"
#include "automation/documentmembers.h"

namespace automation {

namespace {

using platform::bus::Argument;

// The commands the members run.
constexpr std::uint16_t kCmdEraseLast = 10371;
constexpr std::uint16_t kCmdClose = 10387;
constexpr std::uint16_t kCmdExtrude = 10151;
constexpr std::uint16_t kCmdSaveAs = 10020;
constexpr std::uint16_t kCmdShade = 10299;
constexpr std::uint16_t kCmdShadeSection = 10297;
constexpr std::uint16_t kCmdHideLines = 10298;
constexpr std::uint16_t kCmdHideLinesSection = 10295;
constexpr std::uint16_t kCmdSetOrigin = 10127;
constexpr std::uint16_t kCmdTextAsOutline = 10489;
constexpr std::uint16_t kCmdAnimationSaveTemplate = 10640;
constexpr std::uint16_t kCmdAnimationLoadTemplate = 10641;
// A shade or hidden-line run over the section between two given corners.
constexpr std::int16_t kRangeSection = 1;
constexpr std::int16_t kRangeDrawing = 0;
// The longest prompt the point request shows.
constexpr std::size_t kMaxPromptBytes = 259;
constexpr double kPi = 3.1415926535898;

// AddSpecialMembers makes one member for each row, and TableWork reads the number by the row's
// form: a command id for kApply and kHandler, a page id for kOptionsPage, and the projection
// itself for kProjection, so the 0 to 5 there are no commands. A row under the wrong form sends
// its number to the wrong call.
constexpr TableMethod kTableMethods[] = {
    {"ApplyFill", 12500, TableForm::kApply},
    {"ApplyWidth", 12501, TableForm::kApply},
    {"ApplyLineStyle", 12502, TableForm::kApply},
    {"ApplyColor", 12503, TableForm::kApply},
    {"ApplyMaterial", 12504, TableForm::kApply},
    {"ApplyArrowSize", 12505, TableForm::kApply},
    {"ApplyTextSize", 12506, TableForm::kApply},
    {"ApplyLayer", 12507, TableForm::kApply},
    {"LightSource", 10022, TableForm::kHandler},
    {"InfoBox", 10112, TableForm::kHandler},
    {"MaterialOptions", 10499, TableForm::kHandler},
    {"CustomColor", 10023, TableForm::kHandler},
    {"LayerOptions", 10011, TableForm::kHandler},
    {"SnapGrid", 10212, TableForm::kHandler},
    {"SetSnapGridSize", 10213, TableForm::kHandler},
    {"SelectMode2D", 10000, TableForm::kHandler},
    {"SelectMode3D", 10001, TableForm::kHandler},
    {"PointSelectMode", 10002, TableForm::kHandler},
    {"DraftingMode2D", 10430, TableForm::kHandler},
    {"ToggleAnimationMode", 10630, TableForm::kHandler},
    {"AnimationBegin", 4184, TableForm::kHandler},
    {"AnimationPrevious", 4185, TableForm::kHandler},
    {"AnimationNext", 4189, TableForm::kHandler},
    {"AnimationEnd", 4191, TableForm::kHandler},
    {"AnimationStop", 2935, TableForm::kHandler},
    {"AnimationPlay", 4187, TableForm::kHandler},
    {"Options", 10300, TableForm::kHandler},
    {"New", 57600, TableForm::kHandler},
    {"ShowHide", kOptionsPageView, TableForm::kOptionsPage},
    {"CursorStepSize", kOptionsPageCursor, TableForm::kOptionsPage},
    {"PerspectiveProjection", 0, TableForm::kProjection},
    {"IsometricView", 1, TableForm::kProjection},
    {"FrontView", 2, TableForm::kProjection},
    {"TopView", 3, TableForm::kProjection},
    {"SideView", 4, TableForm::kProjection},
    {"ParallelProjection", 5, TableForm::kProjection},
};

Reply Short(std::int16_t value) { return Reply::Of({value}); }
// For members whose reply has no word to carry a refusal: the Apply rows and the two SaveAsWith
// members return nothing, and Area, Volume and Length return a double that would read as a
// measurement.
Reply NotNowError() { return Reply::Error(platform::bus::kErrorFailed, "The drawing takes no changes now."); }
Reply FileNameTooLong() {
  return Reply::Error(platform::bus::kErrorInvalidArgs, "The file name is longer than a file name may be.");
}

// Scales the client's numbers by the unit and moves them to the origin: with origin.x 100 and unit
// 10, a client's 2.5 becomes 125. A very large number can overflow to infinity here.
ClientPoint ToWorld(const ClientPoint& p, const InputBase& base) {
  return {base.origin.x + p.x * base.unit, base.origin.y + p.y * base.unit, base.origin.z + p.z * base.unit};
}
// The inverse of ToWorld: 125 goes back to 2.5. Both directions need the same InputBase, since
// another origin or unit would shift the result, and the unit must not be zero.
ClientPoint ToClient(const ClientPoint& w, const InputBase& base) {
  return {(w.x - base.origin.x) / base.unit, (w.y - base.origin.y) / base.unit, (w.z - base.origin.z) / base.unit};
}
ClientPoint Of(const CAutoPoint& p) { return {p.x, p.y, p.z}; }
// A client's finite numbers can still scale past the doubles' range.
bool Finite(const ClientPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
void Store(CAutoPoint& p, const ClientPoint& c) {
  p.x = c.x;
  p.y = c.y;
  p.z = c.z;
}

// The pointer is good only while the registry holds the object, so a member that waits for the
// user looks the path up again instead of keeping it.
CommandParameters* ParametersOf(const DocumentObject& object, const Value& path) {
  // Anything but a command-parameter object counts as none.
  return object.Registry().FindAs<CommandParameters>(std::get<ObjectPath>(path));
}

// Adds a member of the group; a host that does not serve the group
// answers every one of them with an error.
void InputMethod(DocumentTableBuilder& table, std::string name, std::vector<Argument> arguments,
                 std::function<Reply(DocumentObject&, DocumentHost&, DocumentInput&, std::vector<Value>&)> work) {
  // The closure asks the host for its input side at each call and passes it on as a reference, so
  // the members' own work needs no null test of it.
  table.Method(std::move(name), std::move(arguments),
               [work = std::move(work)](DocumentObject& object, DocumentHost& host, std::vector<Value>& a,
                                        const Caller&) {
                 DocumentInput* input = host.Input();
                 return input ? work(object, host, *input, a) : GroupNotServed();
               });
}

// ---- Points the user clicks ----

Reply GetPoints(DocumentHost& host, DocumentInput& input, std::int16_t count) {
  const auto none = [] { return Reply::Of({std::int16_t{0}, std::vector<double>{}, std::vector<double>{}, std::vector<double>{}}); };
  // One wait per drawing: a second would take the first one's slot.
  if (count < 1 || !host.TakesChanges() || input.IsCollectingPoints()) return none();
  // Asked for only after the refusals, so a refused call takes no prompt. An empty one is replaced
  // by a text made from the count: 3 gives "Set 3 points."
  std::string prompt = input.TakePrompt();
  if (prompt.empty()) prompt = "Set " + std::to_string(count) + " points.";
  // The min lets resize only shorten: without it, a short prompt would be padded with zero bytes
  // up to the limit.
  prompt.resize(std::min(prompt.size(), kMaxPromptBytes));
  // Counted before the wait and compared after it: a different count then runs the erase-last
  // command once. That comparison reads the host, so documentGone has to be tested before it in
  // the same condition.
  const std::int32_t entities = host.EntityCount();
  const PointWait wait = input.CollectPoints(count, prompt);
  std::vector<double> xs, ys, zs;
  for (const ClientPoint& p : wait.points) {
    xs.push_back(p.x);
    ys.push_back(p.y);
    zs.push_back(p.z);
  }
  // The number of points that arrived, which need not be the count asked for; each of the three
  // arrays has this length.
  const auto received = static_cast<std::int16_t>(wait.points.size());
  // The drawing went meanwhile: its host is gone with it.
  if (!wait.documentGone && wait.started && host.EntityCount() != entities)
    host.RunAutomationCommand(kCmdEraseLast, nullptr);
  return Reply::Of({received, std::move(xs), std::move(ys), std::move(zs)});
}

// Waits for one point and puts it into the client's point object. When the path names no point
// object after the wait, nothing is stored, and the client still gets the wait's own result word.
Reply GetPoint(DocumentObject& object, DocumentHost& host, DocumentInput& input, const ObjectPath& point,
               std::string prompt) {
  if (!host.TakesChanges() || input.IsCollectingPoints()) return Short(kResultFailed);
  ObjectRegistry& registry = object.Registry();
  prompt.resize(std::min(prompt.size(), kMaxPromptBytes));
  const PointWait wait = input.CollectPoints(1, prompt);
  // Must come before the registry is used again, which is reached through the drawing. A wait that
  // began but brought no point goes on from here and stores wait.unfilled.
  if (wait.documentGone || !wait.started) return Short(kResultFailed);
  // The point object is looked up after the wait: the client may have
  // released it meanwhile.
  if (auto* target = registry.FindAs<CAutoPoint>(point))
    Store(*target, wait.points.empty() ? wait.unfilled : wait.points.front());
  return Short(wait.result);
}

// ---- Points handed in ----

Reply Enter(DocumentInput& input, const ClientPoint& point, bool moveOnly) {
  // The last test before a computed point reaches the drawing, shared by Relative and Polar: an
  // offset of 1e308 with unit 100 overflows to infinity and is refused with nothing entered.
  if (!Finite(point)) return Short(kResultFailed);
  input.EnterWorldPoint(point, moveOnly);
  return Short(0);
}

// Finds its offset in one of three places, tried in order: one already typed and pending, the
// member's own when no dialog is wanted, and the dialog's answer, which starts from the member's
// own. A typed offset brings its own moveOnly; the member's is entered with false.
Reply Relative(DocumentInput& input, const ClientPoint& offset, bool showDialog) {
  // One snapshot serves the whole call: after the dialog, the offset still applies to the point
  // that was last when the member was called.
  const InputBase base = input.Base();
  // A typed offset waiting for its point goes first; the member's own are not used then.
  if (const std::optional<AskedPoint> pending = input.TakePendingRelative())
    return Enter(input, TypedRelativePoint(base.entered ? base.lastPoint : base.cursor, pending->values, base),
                 pending->moveOnly);
  if (!showDialog) return Enter(input, RelativePoint(base.lastPoint, offset, base), false);
  const std::optional<AskedPoint> answer = input.AskRelative(offset);
  // Cancel: nothing entered.
  if (!answer) return Short(0);
  return Enter(input, TypedRelativePoint(base.lastPoint, answer->values, base), answer->moveOnly);
}

// Takes the same three steps as Relative, with distance, angle and plane from the client's
// parameter object. Those values are needed even for a pending typed point, because
// relativeToOrigin can still decide its base.
Reply Polar(DocumentInput& input, CommandParameters* parameters, bool showDialog) {
  const std::optional<PolarValues> values = input.PolarOf(parameters);
  // Returns before the pending point is taken, so a call without usable values does not use it up.
  if (!values) return Short(kResultFailed);
  const InputBase base = input.Base();
  ClientPoint last = base.lastPoint;
  // Only x and y move to the origin; the base keeps the height of the last point.
  if (values->relativeToOrigin) {
    last.x = base.origin.x;
    last.y = base.origin.y;
  }
  // In 2D each plane becomes 0, the xy plane, whatever the client or the dialog chose, so z cannot
  // change there. In 3D the number passes through to PolarPoint.
  const auto planeOf = [&](std::int16_t plane) { return base.twoD ? 0 : plane; };
  // While base.entered is false the cursor is the base, and relativeToOrigin has no effect on the
  // pending point.
  if (const std::optional<AskedPoint> pending = input.TakePendingPolar())
    return Enter(input,
                 PolarPoint(base.entered ? last : base.cursor, pending->values.x, pending->values.y,
                            planeOf(pending->plane), base),
                 pending->moveOnly);
  if (!showDialog)
    return Enter(input, PolarPoint(last, values->distance, values->angle, planeOf(values->orientation), base),
                 values->moveCursorOnly);
  const std::optional<AskedPoint> answer =
      input.AskPolar(values->distance, values->angle, static_cast<std::int16_t>(planeOf(values->orientation)));
  if (!answer) return Short(0);
  return Enter(input, PolarPoint(last, answer->values.x, answer->values.y, planeOf(answer->plane), base),
               answer->moveOnly);
}

// A snap on the client's point objects: converted, snapped, written back,
// then entered or the cursor moved there.
Reply SnapPoints(DocumentObject& object, DocumentHost& host, DocumentInput& input, SnapKind kind,
                 const ObjectPath& firstPath, const ObjectPath* secondPath, bool enter) {
  if (!host.TakesChanges()) return Short(kResultFailed);
  auto* first = object.Registry().FindAs<CAutoPoint>(firstPath);
  auto* second = secondPath ? object.Registry().FindAs<CAutoPoint>(*secondPath) : nullptr;
  // secondPath is null for a snap on one point, so only a path that was given and names no point
  // object fails. Both objects are found before either is written.
  if (!first || (secondPath && !second)) return Short(kResultFailed);
  const InputBase base = input.Base();
  ClientPoint world = ToWorld(Of(*first), base);
  std::optional<ClientPoint> other;
  if (second) other = ToWorld(Of(*second), base);
  if (!Finite(world) || (other && !Finite(*other))) return Short(kResultFailed);
  // Snap takes world by reference and leaves the point it found there. A failed snap returns
  // before the stores, so the client's points keep their values.
  if (!input.Snap(kind, world, other ? &*other : nullptr)) return Short(kResultFailed);
  const ClientPoint found = ToClient(world, base);
  // Written before the point is entered, so the objects hold the snapped position even if SetPoint
  // reports a failure. After Intersect2Snap both have the same coordinates.
  Store(*first, found);
  if (second) Store(*second, found);
  // The host takes client coordinates and MoveCursor takes world ones, so each gets its own form
  // of the same point.
  if (enter) return Short(host.SetPoint(found.x, found.y, found.z));
  input.MoveCursor(world);
  return Short(0);
}

// ---- Commands with parameters of the member's own or the client's ----

Reply RunWithRange(DocumentObject& object, DocumentHost& host, DocumentInput& input, const std::vector<Value>& a,
                   std::uint16_t wholeId, std::uint16_t sectionId) {
  if (!host.TakesChanges()) return Short(kStatusNotNow);
  CommandParameters* parameters = ParametersOf(object, a[0]);
  // Without a parameter object the whole-drawing command runs with no parameters, and showDialog
  // has no effect.
  if (!parameters) return Short(host.RunAutomationCommand(wholeId, nullptr));
  const bool show = std::get<bool>(a[1]);
  // The section command needs entered points and no dialog. With two points entered and showDialog
  // false, Shade runs kCmdShadeSection with kRangeSection; with showDialog true it runs kCmdShade
  // with kRangeDrawing. Command id and range type both follow this one flag so that they agree.
  const bool section = !show && host.EnteredPointCount() > 0;
  GivenValues values;
  values.showCmdLine = show;
  values.rangeType = section ? kRangeSection : kRangeDrawing;
  input.Give(*parameters, values);
  return Short(host.RunAutomationCommand(section ? sectionId : wholeId, parameters));
}

Reply SaveAsWith(DocumentObject& object, DocumentHost& host, DocumentInput& input, const std::vector<Value>& a,
                 bool selectedOnly) {
  if (!host.TakesChanges()) return NotNowError();
  // A path that names no parameter object runs nothing and still gets the empty reply.
  if (CommandParameters* parameters = ParametersOf(object, a[0])) {
    GivenValues values;
    values.showCmdLine = std::get<bool>(a[1]);
    // Set for SaveSelected alone; SaveAsSpecial leaves the field as GivenValues starts it and does
    // not assign false.
    if (selectedOnly) values.selectOnly = true;
    input.Give(*parameters, values);
    host.RunAutomationCommand(kCmdSaveAs, parameters);
  }
  return Reply::Of({});
}

Reply TableWork(DocumentHost& host, DocumentInput& input, const TableMethod& method) {
  // The Apply members are registered without an output, so their refusal has to be an error; the
  // other forms have a result word for it. AddSpecialMembers makes the same distinction, and the
  // two must agree.
  if (!host.TakesChanges()) return method.form == TableForm::kApply ? NotNowError() : Short(kResultFailed);
  switch (method.form) {
    case TableForm::kApply:
      input.StartAndExecute(method.commandId, kStartEndRunning, nullptr, true);
      return Reply::Of({});
    case TableForm::kHandler:
      return Short(input.RunHandler(method.commandId));
    case TableForm::kProjection:
      return Short(input.SetProjection(method.commandId));
    case TableForm::kOptionsPage: {
      // The table names a page by its id, but the dialog opens by position, so the id is converted
      // here. A position of 0 or below opens nothing and gives 0.
      const int position = input.OptionsPagePosition(method.commandId);
      return Short(position > 0 ? input.OpenOptionsAt(position) : std::int16_t{0});
    }
  }
  return Short(kResultFailed);
}

void AddPointMembers(DocumentTableBuilder& table) {
  table.Method("SetPoint", {{"x", "d"}, {"y", "d"}, {"z", "d"}, {"result", "n", true}},
               [](DocumentObject&, DocumentHost& host, std::vector<Value>& a, const Caller&) {
                 return Changing(host, [&] {
                   return host.SetPoint(std::get<double>(a[0]), std::get<double>(a[1]), std::get<double>(a[2]));
                 });
               });
  table.Method("SetPoints", {{"count", "n"}, {"xs", "ad"}, {"ys", "ad"}, {"zs", "ad"}, {"entered", "n", true}},
               [](DocumentObject& object, DocumentHost&, std::vector<Value>& a, const Caller&) {
                 return Reply::Of({object.SetPoints(a)});
               });
  table.Method("GetPointSetNum", {{"count", "n", true}},
               [](DocumentObject&, DocumentHost& host, std::vector<Value>&, const Caller&) {
                 return Reply::Of({host.EnteredPointCount()});
               });
  // A pointer from another process means nothing here.
  table.Method("SetMultiPoints", {{"value", "d"}},
               [](DocumentObject&, DocumentHost&, std::vector<Value>&, const Caller&) { return Reply::Of({}); });
  InputMethod(table, "GetPoints",
              {{"count", "n"}, {"received", "n", true}, {"xs", "ad", true}, {"ys", "ad", true}, {"zs", "ad", true}},
              [](DocumentObject&, DocumentHost& host, DocumentInput& input, std::vector<Value>& a) {
                return GetPoints(host, input, std::get<std::int16_t>(a[0]));
              });
  InputMethod(table, "GetPoint", {{"point", "o"}, {"prompt", "s"}, {"result", "n", true}},
              [](DocumentObject& object, DocumentHost& host, DocumentInput& input, std::vector<Value>& a) {
                return GetPoint(object, host, input, std::get<ObjectPath>(a[0]), std::get<std::string>(a[1]));
              });
  InputMethod(table, "SetPointRelative",
              {{"dx", "d"}, {"dy", "d"}, {"dz", "d"}, {"showDialog", "b"}, {"result", "n", true}},
              [](DocumentObject&, DocumentHost& host, DocumentInput& input, std::vector<Value>& a) {
                if (!host.TakesChanges()) return Short(kResultFailed);
                return Relative(input, {std::get<double>(a[0]), std::get<double>(a[1]), std::get<double>(a[2])},
                                std::get<bool>(a[3]));
              });
  InputMethod(table, "SetPointPolar", {{"parameter", "o"}, {"showDialog", "b"}, {"result", "n", true}},
              [](DocumentObject& object, DocumentHost& host, DocumentInput& input, std::vector<Value>& a) {
                if (!host.TakesChanges()) return Short(kResultFailed);
                return Polar(input, ParametersOf(object, a[0]), std::get<bool>(a[1]));
              });
  InputMethod(table, "Origin", {{"status", "n", true}},
              [](DocumentObject&, DocumentHost& host, DocumentInput&, std::vector<Value>&) {
                if (!host.TakesChanges()) return Short(kStatusNotNow);
                return Short(host.RunAutomationCommand(kCmdSetOrigin, nullptr));
              });
  // The Part's loop waits for ever when nothing runs: only the named,
  // running command is waited for.
  InputMethod(table, "GetPointFromView", {{"commandId", "n"}},
              [](DocumentObject&, DocumentHost& host, DocumentInput& input, std::vector<Value>& a) {
                if (!host.TakesChanges())
                  return Reply::Error(platform::bus::kErrorFailed, "The program takes no input from clients now.");
                // Command ids are unsigned 16-bit numbers but arrive as signed shorts: 57600 comes
                // in as -7936, and the cast turns it back into 57600.
                input.WaitForRunningCommand(static_cast<std::uint16_t>(std::get<std::int16_t>(a[0])));
                return Reply::Of({});
              });
  InputMethod(table, "ResumeTarquell", {{"result", "n", true}},
              [](DocumentObject&, DocumentHost&, DocumentInput& input, std::vector<Value>&) {
                input.ResumeMacro();
                return Short(0);
              });
}

void AddSnapMembers(DocumentTableBuilder& table) {
  struct OnePointSnap {
    const char* name;
    SnapKind kind;
  };
  // These snaps differ only in name and kind. Each lambda copies its kind, because the loop
  // variable is gone by the time a client calls.
  for (const OnePointSnap snap : {OnePointSnap{"GravitySnap", SnapKind::kGravity},
                                  OnePointSnap{"LineSnap", SnapKind::kLine},
                                  OnePointSnap{"MidpointSnap", SnapKind::kMidpoint},
                                  OnePointSnap{"Intersect1Snap", SnapKind::kIntersect1}})
    InputMethod(table, snap.name, {{"point", "o"}, {"enter", "b"}, {"result", "n", true}},
                [kind = snap.kind](DocumentObject& object, DocumentHost& host, DocumentInput& input,
                                   std::vector<Value>& a) {
                  return SnapPoints(object, host, input, kind, std::get<ObjectPath>(a[0]), nullptr,
                                    std::get<bool>(a[1]));
                });
  InputMethod(table, "Intersect2Snap", {{"first", "o"}, {"second", "o"}, {"enter", "b"}, {"result", "n", true}},
              [](DocumentObject& object, DocumentHost& host, DocumentInput& input, std::vector<Value>& a) {
                // The second path goes by address so that null can stand for a snap on one point.
                return SnapPoints(object, host, input, SnapKind::kIntersect2, std::get<ObjectPath>(a[0]),
                                  &std::get<ObjectPath>(a[1]), std::get<bool>(a[2]));
              });
  InputMethod(table, "GetNearestSegment",
              {{"point", "o"}, {"start", "o"}, {"end", "o"}, {"entity", "i", true}},
              [](DocumentObject& object, DocumentHost&, DocumentInput& input, std::vector<Value>& a) {
                const ObjectRegistry& registry = object.Registry();
                auto* point = registry.FindAs<CAutoPoint>(std::get<ObjectPath>(a[0]));
                auto* start = registry.FindAs<CAutoPoint>(std::get<ObjectPath>(a[1]));
                auto* end = registry.FindAs<CAutoPoint>(std::get<ObjectPath>(a[2]));
                // All three paths must name point objects, because all three are written on
                // success. The -1 stands for a wrong path as well as for no segment.
                if (!point || !start || !end) return Reply::Of({std::int32_t{-1}});
                const InputBase base = input.Base();
                ClientPoint world = ToWorld(Of(*point), base), from, to;
                // The search starts from world, which comes back as the point to store, while from
                // and to receive the segment's ends. A negative entity returns before the stores,
                // so the client's points stay as they were.
                const std::int32_t entity = input.NearestSegment(world, from, to);
                if (entity < 0) return Reply::Of({std::int32_t{-1}});
                Store(*point, ToClient(world, base));
                Store(*start, ToClient(from, base));
                Store(*end, ToClient(to, base));
                return Reply::Of({entity});
              });
  InputMethod(table, "AngleBetween2Lines", {{"parameter", "o"}, {"showResult", "b"}, {"result", "n", true}},
              [](DocumentObject& object, DocumentHost& host, DocumentInput& input, std::vector<Value>& a) {
                if (!host.TakesChanges()) return Short(kResultFailed);
                CommandParameters* parameters = ParametersOf(object, a[0]);
                // There is nowhere to put an angle without a parameter object, so the call ends
                // before AngleBetweenLines can start its wait.
                if (!parameters) return Short(0);
                // The path is copied and the registry taken before the wait, so that the pointer
                // found above is not needed afterwards.
                const ObjectPath path = std::get<ObjectPath>(a[0]);
                ObjectRegistry& registry = object.Registry();
                const std::optional<double> angle = input.AngleBetweenLines(std::get<bool>(a[1]));
                // The object is found again: the client may have released it during the wait.
                if (angle)
                  if (CommandParameters* still = registry.FindAs<CommandParameters>(path))
                    input.SetAngleOf(*still, *angle);
                return Short(0);
              });
}

void AddMeasurementMembers(DocumentTableBuilder& table) {
  struct Measuring {
    const char* name;
    Measurement kind;
  };
  for (const Measuring m : {Measuring{"Area", Measurement::kArea}, Measuring{"Volume", Measurement::kVolume},
                            Measuring{"Length", Measurement::kLength}})
    InputMethod(table, m.name, {{"value", "d", true}},
                [kind = m.kind](DocumentObject&, DocumentHost& host, DocumentInput& input, std::vector<Value>&) {
                  if (!host.TakesChanges()) return NotNowError();
                  return Reply::Of({input.Measure(kind, nullptr)});
                });
  InputMethod(table, "GetCenterOfGravity", {{"point", "o"}, {"found", "b", true}},
              [](DocumentObject& object, DocumentHost& host, DocumentInput& input, std::vector<Value>& a) {
                if (!host.TakesChanges()) return Reply::Of({false});
                // The point is looked up only after Measure, so no pointer to a client's object is
                // held while the measuring runs.
                ObjectRegistry& registry = object.Registry();
                const ObjectPath path = std::get<ObjectPath>(a[0]);
                ClientPoint centre;
                input.Measure(Measurement::kCenterOfGravity, &centre);
                auto* point = registry.FindAs<CAutoPoint>(path);
                if (point) Store(*point, centre);
                // Tells whether the path named a point object that could take the centre.
                return Reply::Of({point != nullptr});
              });
  // The extents: in drawing units, not from the origin.
  for (int axis = 0; axis < 3; ++axis)
    for (const bool max : {false, true}) {
      // Axis 0 with max false gives GetMinX, and axis 2 with max true gives GetMaxZ.
      std::string name = std::string(max ? "GetMax" : "GetMin") + static_cast<char>('X' + axis);
      InputMethod(table, std::move(name), {{"value", "d", true}},
                  [axis, max](DocumentObject&, DocumentHost&, DocumentInput& input, std::vector<Value>&) {
                    const auto bounds = input.Extents();
                    if (!bounds) return Reply::Of({0.0});
                    // The first corner holds the minimums and the second the maximums. Only the
                    // scale is undone below: with unit 10, a maximum x of 250 gives 25 wherever
                    // the origin is, so the value matches a client coordinate only when the origin
                    // is at zero.
                    const ClientPoint& p = max ? bounds->second : bounds->first;
                    const double value[] = {p.x, p.y, p.z};
                    return Reply::Of({value[axis] / input.Base().unit});
                  });
    }
  for (const bool threeD : {false, true})
    InputMethod(table, threeD ? "Select3D" : "Select2D", {{"mode", "n"}, {"result", "n", true}},
                [threeD](DocumentObject&, DocumentHost& host, DocumentInput& input, std::vector<Value>& a) {
                  if (!host.TakesChanges()) return Short(kResultFailed);
                  return Short(input.Select(threeD, std::get<std::int16_t>(a[0])));
                });
  table.Method("IsAnythingSelected", {{"selected", "b", true}},
               [](DocumentObject&, DocumentHost& host, std::vector<Value>&, const Caller&) {
                 return Reply::Of({host.IsAnythingSelected()});
               });
  table.Method("GetSelectedEntitiesNo", {{"count", "i", true}},
               [](DocumentObject&, DocumentHost& host, std::vector<Value>&, const Caller&) {
                 return Reply::Of({host.SelectedCount()});
               });
  table.Method("ClearSelection", {{"result", "n", true}},
               [](DocumentObject&, DocumentHost& host, std::vector<Value>&, const Caller&) {
                 return Changing(host, [&] { return host.ClearSelection(); });
               });
  InputMethod(table, "ExtrudeVaried", {{"scales", "ad"}, {"showDialog", "b"}, {"result", "n", true}},
              [](DocumentObject&, DocumentHost& host, DocumentInput& input, std::vector<Value>& a) {
                const auto& scales = std::get<std::vector<double>>(a[0]);
                // More scales than the list holds: refused before anything starts.
                if (!host.TakesChanges() || scales.size() > input.VariedScaleRoom()) return Short(kResultFailed);
                return Short(input.ExtrudeVaried(scales, std::get<bool>(a[1])));
              });
}

void AddSpecialMembers(DocumentTableBuilder& table) {
  InputMethod(table, "Close", {{"saveChanges", "b"}, {"fileName", "s"}, {"status", "n", true}},
              [](DocumentObject&, DocumentHost& host, DocumentInput& input, std::vector<Value>& a) {
                const std::string& name = std::get<std::string>(a[1]);
                // Tested before TakesChanges, so a name that is too long gives the argument error
                // even while the drawing is busy. SaveAs and the two animation members keep this
                // order.
                if (name.size() > kMaxFileNameBytes) return FileNameTooLong();
                if (!host.TakesChanges()) return Short(kStatusNotNow);
                GivenValues values;
                values.saveChanges = std::get<bool>(a[0]);
                values.fileName = name;
                // These parameters belong to the member and not to a client. The command gets a
                // bare pointer to them, so own has to live until it has returned.
                std::unique_ptr<CommandParameters> own = input.MakeParameters(values);
                const std::int16_t status = host.RunAutomationCommand(kCmdClose, own.get());
                // Ownership moves to the input side, so the parameters outlive this call; those of
                // ExtrudeFixed are destroyed when its lambda returns.
                input.KeepForClose(std::move(own));
                return Short(status);
              });
  InputMethod(table, "ExtrudeFixed", {{"scale", "d"}, {"showDialog", "b"}, {"status", "n", true}},
              [](DocumentObject&, DocumentHost& host, DocumentInput& input, std::vector<Value>& a) {
                if (!host.TakesChanges()) return Short(kStatusNotNow);
                GivenValues values;
                values.scaleFactor = std::get<double>(a[0]);
                values.showCmdLine = std::get<bool>(a[1]);
                std::unique_ptr<CommandParameters> own = input.MakeParameters(values);
                return Short(host.RunAutomationCommand(kCmdExtrude, own.get()));
              });
  InputMethod(table, "SaveAsSpecial", {{"parameter", "o"}, {"showDialog", "b"}},
              [](DocumentObject& object, DocumentHost& host, DocumentInput& input, std::vector<Value>& a) {
                return SaveAsWith(object, host, input, a, false);
              });
  InputMethod(table, "SaveSelected", {{"parameter", "o"}, {"showDialog", "b"}},
              [](DocumentObject& object, DocumentHost& host, DocumentInput& input, std::vector<Value>& a) {
                return SaveAsWith(object, host, input, a, true);
              });
  InputMethod(table, "Shade", {{"parameter", "o"}, {"showDialog", "b"}, {"status", "n", true}},
              [](DocumentObject& object, DocumentHost& host, DocumentInput& input, std::vector<Value>& a) {
                return RunWithRange(object, host, input, a, kCmdShade, kCmdShadeSection);
              });
  InputMethod(table, "HideLines", {{"parameter", "o"}, {"showDialog", "b"}, {"status", "n", true}},
              [](DocumentObject& object, DocumentHost& host, DocumentInput& input, std::vector<Value>& a) {
                return RunWithRange(object, host, input, a, kCmdHideLines, kCmdHideLinesSection);
              });
  InputMethod(table, "Open", {{"parameter", "o"}, {"showDialog", "b"}, {"status", "n", true}},
              [](DocumentObject& object, DocumentHost& host, DocumentInput& input, std::vector<Value>& a) {
                if (!host.TakesChanges()) return Short(kStatusNotNow);
                CommandParameters* parameters = ParametersOf(object, a[0]);
                // A path without a parameter object and an object without a file name both end as
                // an empty optional, and the answer is then 0 with nothing opened.
                const std::optional<std::string> name = parameters ? input.TakeFileName(*parameters) : std::nullopt;
                if (!name) return Short(0);
                if (name->size() > kMaxFileNameBytes) return FileNameTooLong();
                return Short(input.Open(*name, std::get<bool>(a[1])));
              });
  InputMethod(table, "Save", {{"result", "n", true}},
              [](DocumentObject&, DocumentHost& host, DocumentInput& input, std::vector<Value>&) {
                if (!host.TakesChanges()) return Short(kResultFailed);
                return Short(input.Save());
              });
  InputMethod(table, "SaveAs", {{"fileName", "s"}, {"result", "n", true}},
              [](DocumentObject&, DocumentHost& host, DocumentInput& input, std::vector<Value>& a) {
                const std::string& name = std::get<std::string>(a[0]);
                if (name.size() > kMaxFileNameBytes) return FileNameTooLong();
                if (!host.TakesChanges()) return Short(kResultFailed);
                return Short(input.SaveAs(name));
              });
  InputMethod(table, "ShowTextAsOutline", {{"on", "b"}, {"result", "n", true}},
              [](DocumentObject&, DocumentHost& host, DocumentInput& input, std::vector<Value>& a) {
                if (!host.TakesChanges()) return Short(kResultFailed);
                // The command below is started without an on or off value, so it may run only when
                // the present state differs from the one asked for.
                if (input.TextAsOutline() == std::get<bool>(a[0])) return Short(0);
                return Short(input.StartAndExecute(kCmdTextAsOutline, kStartAutomationOrigin, nullptr, false));
              });
  for (const bool save : {true, false})
    InputMethod(table, save ? "AnimationSaveTemplate" : "AnimationLoadTemplate",
                {{"fileName", "s"}, {"result", "n", true}},
                [save](DocumentObject&, DocumentHost& host, DocumentInput& input, std::vector<Value>& a) {
                  const std::string& name = std::get<std::string>(a[0]);
                  if (name.size() > kMaxFileNameBytes) return FileNameTooLong();
                  if (!host.TakesChanges()) return Short(kResultFailed);
                  // A template holds the keys between at least two frames.
                  if (!input.AnimationMode() || (save && input.KeyframeCount() < 2)) return Short(0);
                  // The name lies in the argument list, so its address is good for the length of
                  // this call. Loading skips the keyframe test and works with fewer than two.
                  return Short(input.StartAndExecute(save ? kCmdAnimationSaveTemplate : kCmdAnimationLoadTemplate,
                                                     kStartAutomationOrigin, &name, false));
                });
  for (const TableMethod& method : kTableMethods) {
    std::vector<Argument> result;
    // Without this output, TableWork may answer an Apply row only with an empty reply or an error;
    // the other forms answer with one short.
    if (method.form != TableForm::kApply) result.push_back({"result", "n", true});
    InputMethod(table, std::string(method.name), std::move(result),
                [method](DocumentObject&, DocumentHost& host, DocumentInput& input, std::vector<Value>&) {
                  return TableWork(host, input, method);
                });
  }
}

}  // namespace

// The offset is in client units and the base in world coordinates: from (100, 50, 0) with unit 10,
// the offset (2, -1, 3) leads to (120, 40, 30). Neither twoD nor zReversed matters here.
ClientPoint RelativePoint(const ClientPoint& base, const ClientPoint& offset, const InputBase& input) {
  return {base.x + offset.x * input.unit, base.y + offset.y * input.unit, base.z + offset.z * input.unit};
}

// The rule for offsets the user typed. From z 0 with unit 10, a typed 3 leads to z 30, or to -30
// when zReversed is set; in 2D the typed z is ignored and the base's z stays.
ClientPoint TypedRelativePoint(const ClientPoint& base, const ClientPoint& offset, const InputBase& input) {
  ClientPoint p{base.x + offset.x * input.unit, base.y + offset.y * input.unit, base.z};
  if (!input.twoD) p.z = base.z + (input.zReversed ? -offset.z : offset.z) * input.unit;
  return p;
}

// Goes the given distance, in client units, from the base within one plane and leaves the third
// coordinate alone. With mathematicalAngle off, base (0, 0, 0), unit 10, distance 5, angle 90 and
// plane 0, degrees is 0 and the point is (50, 0, 0).
ClientPoint PolarPoint(const ClientPoint& base, double distance, double angle, int plane, const InputBase& input) {
  // A mathematical angle starts at the plane's first axis and turns toward the second. The other
  // kind starts at the second and turns toward the first, so its 0 becomes 90 degrees and points
  // along +y in the xy plane.
  const double degrees = input.mathematicalAngle ? angle : 90.0 - angle;
  // Whole turns are dropped before the conversion, and the sign stays: 360 in the second kind
  // gives 90 - 360 = -270, the same direction as 90. An infinite angle gives NaN, which Enter
  // refuses.
  const double a = std::fmod(degrees, 360.0) * kPi / 180.0;
  const double d = distance * input.unit;
  ClientPoint p = base;
  // The plane's first axis takes the cosine and its second the sine: y and z for plane 1, x and z
  // for plane 2, x and y for 0 and each other number.
  switch (plane) {
    case 1:
      p.y = base.y + d * std::cos(a);
      p.z = base.z + d * std::sin(a);
      break;
    case 2:
      p.x = base.x + d * std::cos(a);
      p.z = base.z + d * std::sin(a);
      break;
    default:
      p.x = base.x + d * std::cos(a);
      p.y = base.y + d * std::sin(a);
      break;
  }
  return p;
}

// The span refers to a constant array that lives as long as the program, so a caller may keep it.
std::span<const TableMethod> InputTableMethods() { return kTableMethods; }

void AddInputMembers(DocumentTableBuilder& table) {
  AddPointMembers(table);
  AddSnapMembers(table);
  AddMeasurementMembers(table);
  AddSpecialMembers(table);
}

// Enters the first count points, so longer arrays are allowed and their tails ignored. With count
// 3 and only two values in ys, the shortest length is 2 and the answer is 0.
std::int16_t DocumentObject::SetPoints(std::vector<Value>& arguments) {
  const std::int16_t count = std::get<std::int16_t>(arguments[0]);
  const auto& xs = std::get<std::vector<double>>(arguments[1]);
  const auto& ys = std::get<std::vector<double>>(arguments[2]);
  const auto& zs = std::get<std::vector<double>>(arguments[3]);
  // Every point is there before the first goes in: a short array enters
  // none (not the points before the gap).
  if (count < 1 || static_cast<std::size_t>(count) > std::min({xs.size(), ys.size(), zs.size()})) return 0;
  // A drawing that takes no changes gives 0 before the first point goes in, the same answer as for
  // a bad count.
  if (!host_.TakesChanges()) return 0;
  for (std::int16_t i = 0; i < count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    host_.SetPoint(xs[at], ys[at], zs[at]);
  }
  return count;
}

}  // namespace automation
