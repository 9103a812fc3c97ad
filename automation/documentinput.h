#pragma once
// The drawing object's side in the program for its members of one group:
// points a client hands in or asks the user for, snaps, the selection,
// the measurements, and the members that start a command of their own
// (the file members, the form E and F members).
//
//   ClientPoint, GivenValues      what crosses between the object and its side
//   PointWait                     what a wait for the user's clicks gave
//   DocumentInput                 the program's side
//   RelativePoint, PolarPoint     the point arithmetic of the relative and polar members
//   ScaledMethods, HandlerMethods the table members of the group (forms E and F)

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace automation {

class CommandParameters;

// A point in world coordinates or in client coordinates (drawing units
// from the drawing's origin), as the member says.
struct ClientPoint {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  bool operator==(const ClientPoint&) const = default;
};

// Values a member sets (and marks given) on a parameter object.
struct GivenValues {
  std::optional<bool> showCmdLine, saveChanges, selectOnly;
  std::optional<double> scaleFactor;
  std::optional<std::int16_t> rangeType;
  std::optional<std::string> fileName;
};

// A polar point's values as a client's parameter object gives them.
struct PolarValues {
  double distance = 0.0;
  double angle = 0.0;  // degrees
  std::int16_t orientation = 0;
  bool relativeToOrigin = false;  // given and 1 (the flag is taken)
  bool moveCursorOnly = false;    // given and 1 (the flag is taken)
};

// Where relative and polar points start and how they scale.
struct InputBase {
  ClientPoint origin;      // world
  ClientPoint lastPoint;   // world: the running command's last point, or the origin
  double unit = 1.0;       // world units per drawing unit
  bool twoD = false;
  bool mathematicalAngle = true;
  ClientPoint cursor;      // world: the active view's cursor
  bool entered = false;    // the running command holds a point
  bool zReversed = false;  // the coordinate system turns an offset's z round
};

// A point's values as a point box or a typed point gives them: the offset
// (dx, dy, dz), or distance, angle (degrees, as a client gives it) and plane.
struct AskedPoint {
  ClientPoint values;
  std::int16_t plane = 0;
  bool moveOnly = false;
};

struct PointWait {
  // The drawing went while the wait ran: its object and side are gone
  // and nothing of them may be touched.
  bool documentGone = false;
  bool started = false;        // the point request ran
  std::int16_t result = 0;     // the automation result word
  std::vector<ClientPoint> points;  // client coordinates, in click order
  // The client image of an unfilled place (world zero).
  ClientPoint unfilled;
};

enum class Measurement { kArea, kVolume, kCenterOfGravity, kLength };
enum class SnapKind { kGravity, kLine, kMidpoint, kIntersect1, kIntersect2 };

class DocumentInput {
 public:
  virtual ~DocumentInput() = default;

  // ---- Points the user clicks for the client
  // A GetPoint or GetPoints waits on this drawing (its point slot exists).
  virtual bool IsCollectingPoints() const = 0;
  // The Prompt property's text, which the next collection uses up.
  virtual std::string TakePrompt() = 0;
  // Runs the point request for `count` points with the prompt in the
  // status bar, in a nested wait, until the user has clicked them or ended
  // the request.
  virtual PointWait CollectPoints(std::int16_t count, const std::string& prompt) = 0;

  // ---- Points handed in
  virtual InputBase Base() = 0;
  // Enters the world point into the running command (moveOnly: only the
  // cursor goes there); the automation result word.
  virtual std::int16_t EnterWorldPoint(const ClientPoint& world, bool moveOnly) = 0;
  // The polar values of a client's parameter object (null: not one).
  virtual std::optional<PolarValues> PolarOf(CommandParameters* parameters) = 0;
  // The pending relative or polar point the user typed (or a macro gave), taken.
  virtual std::optional<AskedPoint> TakePendingRelative() = 0;
  virtual std::optional<AskedPoint> TakePendingPolar() = 0;
  // The point box shown over the values (relative to the last point or
  // the origin); the user's values, nullopt on Cancel.
  virtual std::optional<AskedPoint> AskRelative(const ClientPoint& offset) = 0;
  virtual std::optional<AskedPoint> AskPolar(double distance, double angle, std::int16_t plane) = 0;

  // ---- Snaps in the active view (world points); false: nothing found.
  virtual bool Snap(SnapKind kind, ClientPoint& world, const ClientPoint* second) = 0;
  // The line nearest the world point: its index, the nearest point and
  // the segment's ends; -1 for none.
  virtual std::int32_t NearestSegment(ClientPoint& world, ClientPoint& start, ClientPoint& end) = 0;
  // Moves the active view's cursor to the world point.
  virtual void MoveCursor(const ClientPoint& world) = 0;

  // ---- Selection, measurement, extents
  virtual std::int16_t Select(bool threeD, std::int16_t mode) = 0;
  // Runs the measuring command on the given points and gives what it
  // stored (the centre of gravity into `centre`).
  virtual double Measure(Measurement kind, ClientPoint* centre) = 0;
  // The angle between the two lines picked at the given points (degrees);
  // the command shows its result box when showResult.
  virtual std::optional<double> AngleBetweenLines(bool showResult) = 0;
  virtual void SetAngleOf(CommandParameters& parameters, double angle) = 0;
  // The bounds of all entities in drawing units (not from the origin);
  // nullopt for an empty drawing.
  virtual std::optional<std::pair<ClientPoint, ClientPoint>> Extents() = 0;
  // The places of the varied-extrusion scale list after the end scale.
  virtual std::size_t VariedScaleRoom() const = 0;
  virtual std::int16_t ExtrudeVaried(const std::vector<double>& scales, bool showDialog) = 0;

  // ---- Parameter objects of the members' own
  virtual std::unique_ptr<CommandParameters> MakeParameters(const GivenValues& values) = 0;
  virtual void Give(CommandParameters& parameters, const GivenValues& values) = 0;
  // The close runs after the member returns: its values stay alive until
  // the next close.
  virtual void KeepForClose(std::unique_ptr<CommandParameters> parameters) = 0;
  // A client's parameter object's file name when it was given (the flag is taken).
  virtual std::optional<std::string> TakeFileName(CommandParameters& parameters) = 0;

  // ---- Files
  virtual std::int16_t Open(const std::string& fileName, bool showDialog) = 0;
  virtual std::int16_t Save() = 0;
  virtual std::int16_t SaveAs(const std::string& fileName) = 0;

  // ---- Commands started and executed at once (form E), handlers (form F)
  // Starts the command with the flags and executes it (text: its text
  // argument set between); executeAnyway: also when the start was refused.
  virtual std::int16_t StartAndExecute(std::uint16_t commandId, std::uint16_t startFlags, const std::string* text,
                                       bool executeAnyway) = 0;
  virtual bool TextAsOutline() = 0;
  virtual bool AnimationMode() = 0;
  virtual std::int32_t KeyframeCount() = 0;
  // The command's handler called at once; the result word.
  virtual std::int16_t RunHandler(std::uint16_t commandId) = 0;
  // The options sheet at the page's position (1-based, 0: left out).
  virtual int OptionsPagePosition(int page) = 0;
  virtual std::int16_t OpenOptionsAt(int position) = 0;
  virtual std::int16_t SetProjection(int index) = 0;

  // ---- The macro runner
  virtual void ResumeMacro() = 0;

  // ---- The wait for a running command's remaining points
  // Waits, serving the user and other calls, until the command ends; at
  // once when the drawing runs no such command. False when the drawing
  // went during the wait.
  virtual bool WaitForRunningCommand(std::uint16_t commandId) = 0;
};

// The relative point a client hands in without the box: base + offset × unit.
ClientPoint RelativePoint(const ClientPoint& base, const ClientPoint& offset, const InputBase& input);
// The relative point of a box or a typed offset: z by the coordinate
// system's direction, kept in a 2-D drawing.
ClientPoint TypedRelativePoint(const ClientPoint& base, const ClientPoint& offset, const InputBase& input);
// The polar point in the plane (0 X-Y, 1 Y-Z, 2 X-Z, any other X-Y); the
// angle in degrees, 90 minus it when the mathematical angle is off.
ClientPoint PolarPoint(const ClientPoint& base, double distance, double angle, int plane, const InputBase& input);

// The form E and F members: name, command id.
enum class TableForm { kApply, kHandler, kProjection, kOptionsPage };
struct TableMethod {
  std::string_view name;
  std::uint16_t commandId;  // the page or projection index for those forms
  TableForm form;
};
std::span<const TableMethod> InputTableMethods();

// Form E's start flags.
inline constexpr std::uint16_t kStartEndRunning = 8;
inline constexpr std::uint16_t kStartAutomationOrigin = 0x4000;
// Pages of the options sheet by their fixed place.
inline constexpr int kOptionsPageView = 0;
inline constexpr int kOptionsPageCursor = 7;

}  // namespace automation
