// The program's side of a drawing's point, snap, selection, measurement
// and file members (automation/documentinput.h).

#include <cstring>
#include <memory>
#include <utility>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "automation/host/appdocumentgroups.h"
#include "automation/host/autoparameterobject.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/memory/memory.h"
#include "platform/window/messages.h"
#include "view/halvview.h"
#include "view/keypointentry.h"
#include "view/pick.h"
#include "view/pick/snapgrid.h"
#include "view/pick/snaps.h"

namespace automation {

namespace {

// These ids name the same command at each stage: a member that starts a command here hands the
// identical id to the run that follows. The options and play ids go through RunHandler to the main
// frame instead, and kCmdSaveDrawing goes straight to the drawing's own save.
constexpr std::uint16_t kCmdPointRequest = 10427;
constexpr std::uint16_t kCmdArea = 10179;
constexpr std::uint16_t kCmdVolume = 10308;
constexpr std::uint16_t kCmdCenterOfGravity = 10527;
constexpr std::uint16_t kCmdLength = 10528;
constexpr std::uint16_t kCmdAngleBetweenLines = 10519;
constexpr std::uint16_t kCmdExtrude = 10151;
constexpr std::uint16_t kCmdSave = 10019;
constexpr std::uint16_t kCmdSaveAsFile = 10020;
constexpr std::uint16_t kCmdSaveDrawing = 10523;
constexpr std::uint16_t kCmdOptions = 10300;
constexpr std::uint16_t kCmdAnimationPlay = 4187;
// ExecuteCommand's flag for a command started and executed at once.
constexpr std::uint16_t kExecuteAtOnce = 0x2000;
// The cursor moves: only there (1), or there with the point shown (2).
constexpr std::uint32_t kCursorOnly = 1;
constexpr std::uint32_t kCursorWithPoint = 2;
// The nearest line and its picked segment's ends.
constexpr std::int32_t kPickLinesWithEnds = kPickWithEnds | kPickVectors;
// The point slot: wanted, received, then the points.
constexpr std::size_t kSlotHeaderBytes = 2 * sizeof(std::int32_t);

// World and Of change the layout only, with no shift or scaling; moving to the client's origin and
// unit is ToClient's work. A ClientPoint may therefore hold world coordinates, as it does in Snap
// and Extents.
PointRecord World(const ClientPoint& p) { return PointRecord{p.x, p.y, p.z, 1.0, 0}; }
ClientPoint Of(const PointRecord& p) { return {p.x, p.y, p.z}; }

// Gives null for a null pointer and for parameters of another class, so each caller tests the
// result. The pointer reaches into the object and is good only while that object lives.
CAutoParameter* ValuesOf(CommandParameters* parameters) {
  auto* object = dynamic_cast<CAutoParameterObject*>(parameters);
  return object ? &object->parameters : nullptr;
}

// Turns a client's calls into the program's commands. Most members clear the drawing's result
// words, start a command through the application, run it on the points already given and return
// m_nPendingInput cut to 16 bits. A command may wait for the user, and the drawing may close
// meanwhile and take this object with it. Members that wait therefore keep local copies of the
// alive flag and of the drawing reference, and touch neither the drawing nor a field once the flag
// reads false.
class AppDocumentInput : public DocumentInput {
 public:
  AppDocumentInput(CHALVApp& app, CHALVDoc& doc) : app_(app), doc_(doc) {}
  // The flag is shared, so a wait still on the stack keeps it in existence and can read false
  // after this object's memory is gone.
  ~AppDocumentInput() override { *alive_ = false; }

  // The point slot doubles as the state: CollectPoints puts it in place before the start and
  // removes it on a refused start and at its end.
  bool IsCollectingPoints() const override { return doc_.m_tracePoints.get() != nullptr; }
  // The exchange leaves an empty prompt behind, so the same prompt is handed out once.
  std::string TakePrompt() override { return std::exchange(doc_.m_strPrompt, std::string()); }

  // Asks the user for up to count points through a memory block that the drawing holds while the
  // point request runs. The result is -1 when the block cannot be had, kResultFailed when the
  // start is refused, and otherwise the drawing's pending input word. The count must be zero or
  // more, since both the block size and the later clamp rest on it.
  PointWait CollectPoints(std::int16_t count, const std::string& prompt) override {
    PointWait wait;
    CHALVDoc& doc = doc_;
    const std::shared_ptr<bool> alive = alive_;
    // Taken before the wait, so every point of this call is measured from the same origin and
    // unit, whatever changes while the user is picking.
    const InputBase base = Base();
    // The world's zero point as the client sees it: with the origin at (10, 0, 0) and a unit of 2
    // it is (-5, 0, 0).
    wait.unfilled = ToClient({}, base);
    const std::size_t bytes = kSlotHeaderBytes + static_cast<std::size_t>(count) * sizeof(PointRecord);
    platform::MemHandle slot = platform::MemAlloc(platform::kMemMoveable | platform::kMemZeroInit, bytes);
    if (!slot) {
      wait.result = -1;
      return wait;
    }
    {
      platform::MemLockGuard<std::int32_t> header(slot);
      header[0] = count;
      header[1] = 0;
    }
    // The drawing's holder owns the block from here, so the later exits release it through reset.
    // The header's lock has already ended with its scope.
    doc.m_tracePoints.reset(slot);
    doc.m_nReturnValue = 0;
    doc.m_nPendingInput = 0;
    if (CMainFrame* frame = app_.m_pMainWnd) frame->ShowCommandPrompt(kCmdPointRequest, &prompt);
    // A refused start (another command holds the input) waits for nothing.
    if (!app_.StartCommand(&doc, kCmdPointRequest, CHALVDoc::kStartByAutomation)) {
      doc.m_tracePoints.reset();
      wait.result = kResultFailed;
      return wait;
    }
    doc.SetCommandText(prompt);
    wait.started = true;
    // False means the drawing went during the wait. The slot went with it, so this exit leaves it
    // alone and reports through documentGone.
    if (!doc.RunCommandWithGivenPoints(kCmdPointRequest, false, [alive] { return *alive; })) {
      wait.documentGone = true;
      return wait;
    }
    {
      platform::MemLockGuard<unsigned char> block(doc.m_tracePoints.get());
      if (block) {
        std::int32_t header[2];
        std::memcpy(header, block.get(), sizeof header);
        // The low 16 bits carry the number received, and the clamp keeps the loop inside the
        // block: with a count of 2, a header word of 0x10003 gives 3 and is cut to 2.
        const std::int32_t received = std::clamp(header[1] & 0xFFFF, 0, static_cast<std::int32_t>(count));
        for (std::int32_t i = 0; i < received; ++i) {
          PointRecord point;
          // The block is locked as plain bytes with the records behind the two header words, so
          // each is copied into a proper record before use.
          std::memcpy(&point, block.get() + kSlotHeaderBytes + static_cast<std::size_t>(i) * sizeof point,
                      sizeof point);
          wait.points.push_back(ToClient(Of(point), base));
        }
      }
    }
    // Released after the lock's scope has closed; from here IsCollectingPoints gives false again.
    doc.m_tracePoints.reset();
    wait.result = static_cast<std::int16_t>(doc.m_nPendingInput);
    return wait;
  }

  // A snapshot of what a client's point can be measured from. The last point falls back to the
  // origin when none was entered or it cannot be read, and the cursor does so when there is no
  // active view.
  InputBase Base() override {
    InputBase base;
    const double* origin = doc_.GetOrigin();
    base.origin = {origin[0], origin[1], origin[2]};
    base.lastPoint = base.origin;
    PointRecord last{};
    if (doc_.m_nEnteredPoints > 0 && doc_.GetLastCommandPoint(last)) base.lastPoint = Of(last);
    base.unit = doc_.m_dDrawingUnit;
    base.twoD = doc_.m_n2DDrawing != 0;
    base.mathematicalAngle = doc_.m_bMathematicalAngle;
    base.entered = doc_.m_nEnteredPoints > 0;
    base.cursor = base.origin;
    if (const CHALVView* view = doc_.ActiveDrawingView()) base.cursor = Of(view->cursorPoint);
    // Sends 1.0 through the typed Z conversion and looks at the sign alone: a negative answer
    // means the current coordinate system turns Z round.
    base.zReversed = TypedZ(1.0, app_.m_nCoordSystem) < 0.0;
    return base;
  }

  // Moving only shifts the cursor and gives 0 with nothing entered. Otherwise the point is entered
  // by a command, and silent mode leaves out just the cursor move before it.
  std::int16_t EnterWorldPoint(const ClientPoint& world, bool moveOnly) override {
    doc_.m_nReturnValue = 0;
    doc_.m_nPendingInput = 0;
    PointRecord point = World(world);
    if (CHALVView* view = doc_.ActiveDrawingView()) {
      if (moveOnly) view->MoveCursorTo(point, kCursorOnly);
      else if (!doc_.m_bSilentMode) view->MoveCursorTo(point, kCursorWithPoint);
    }
    if (moveOnly) return 0;
    // Must be in place before the start, which carries no point of its own. It is converted
    // afresh, so it does not depend on what MoveCursorTo did with its argument.
    doc_.m_automationPoint = World(world);
    app_.StartCommand(&doc_, kCmdAutomationPoints, CHALVDoc::kStartByAutomation);
    return static_cast<std::int16_t>(doc_.m_nPendingInput);
  }

  // The two flags are read differently: relativeToOrigin holds for exactly 1, moveCursorOnly for
  // anything but 0. A 2 therefore sets the second and not the first, and an absent value counts as
  // 0 for both.
  std::optional<PolarValues> PolarOf(CommandParameters* parameters) override {
    CAutoParameter* p = ValuesOf(parameters);
    if (!p) return std::nullopt;
    PolarValues values;
    values.distance = p->distance.value;
    values.angle = p->angle.value;
    values.orientation = p->orientation.value;
    values.relativeToOrigin = p->relativeToOrigin.Take().value_or(0) == 1;
    values.moveCursorOnly = p->moveCursorOnly.Take().value_or(0) != 0;
    return values;
  }

  std::optional<AskedPoint> TakePendingRelative() override {
    return TakePending(app_.m_keyPoints.pendingPointRelative);
  }
  std::optional<AskedPoint> TakePendingPolar() override { return TakePending(app_.m_keyPoints.pendingPointPolar); }

  // The offset fills the box beforehand, and the box writes the user's values back into the same
  // entry. They are remembered application-wide for the next box; a cancelled box returns earlier
  // and leaves the remembered values as they were.
  std::optional<AskedPoint> AskRelative(const ClientPoint& offset) override {
    PointRelativeEntry entry;
    entry.dx = offset.x;
    entry.dy = offset.y;
    entry.dz = offset.z;
    entry.twoD = doc_.m_n2DDrawing != 0;
    entry.base = ClientBase();
    if (!ProgramPointEntryPrompter().AskPointRelative(entry)) return std::nullopt;
    CHALVApp::KeyboardPointState& remembered = app_.m_keyPoints;
    remembered.relativeTo = entry.base.relativeTo;
    remembered.lastRelative[0] = entry.dx;
    remembered.lastRelative[1] = entry.dy;
    remembered.lastRelative[2] = entry.dz;
    return AskedPoint{{entry.dx, entry.dy, entry.dz}, 0, entry.moveOnly};
  }
  std::optional<AskedPoint> AskPolar(double distance, double angle, std::int16_t plane) override {
    // The box shows the angle as the user reads angles.
    const bool mathematical = doc_.m_bMathematicalAngle;
    PointPolarEntry entry;
    entry.distance = distance;
    // The same subtraction serves both ways: a client's 30 is shown as 60, and a 60 left in the
    // box goes back as 90 - 60 = 30. With mathematical angles both steps pass the value through.
    entry.angle = mathematical ? angle : 90.0 - angle;
    entry.plane = plane;
    entry.twoD = doc_.m_n2DDrawing != 0;
    entry.base = ClientBase();
    if (!ProgramPointEntryPrompter().AskPointPolar(entry)) return std::nullopt;
    CHALVApp::KeyboardPointState& remembered = app_.m_keyPoints;
    // A 2D drawing's box leaves the remembered plane alone, so the choice made in a 3D drawing
    // survives it.
    if (!entry.twoD) remembered.polarPlane = entry.plane;
    remembered.relativeTo = entry.base.relativeTo;
    remembered.lastPolarDistance = entry.distance;
    const double given = mathematical ? entry.angle : 90.0 - entry.angle;
    return AskedPoint{{entry.distance, given, 0.0}, static_cast<std::int16_t>(entry.plane), entry.moveOnly};
  }

  // The caller's point is overwritten on success alone; without an active view, or with nothing
  // found, it keeps its value and the answer is false.
  bool Snap(SnapKind kind, ClientPoint& world, const ClientPoint* second) override {
    CHALVView* view = doc_.ActiveDrawingView();
    if (!view) return false;
    PointRecord point = World(world);
    int found = 0;
    switch (kind) {
      case SnapKind::kGravity: found = SnapToNearestPoint(view, point); break;
      case SnapKind::kLine: found = SnapToLine(view, point, 0.0); break;
      case SnapKind::kMidpoint: found = SnapToMidpoint(view, point); break;
      case SnapKind::kIntersect1: found = SnapToIntersection(view, point); break;
      case SnapKind::kIntersect2: {
        // The first call picks the first line, the second finds the crossing.
        doc_.ClearPickList();
        // Leaves found at 0, so a missing second point or a failed first pick ends as nothing
        // found.
        if (!second || !SnapToIntersectionOfTwoLines(view, point)) break;
        PointRecord other = World(*second);
        found = SnapToIntersectionOfTwoLines(view, other);
        // The crossing comes back in the second call's record, so that one replaces the first
        // point as the result.
        if (found) point = other;
        doc_.ClearPickList();
        break;
      }
    }
    if (!found) return false;
    world = Of(point);
    return true;
  }

  // The first record goes in as the place to look and comes back as the picked point; the other
  // two receive the segment's ends. On -1 none of the three references has been written.
  std::int32_t NearestSegment(ClientPoint& world, ClientPoint& start, ClientPoint& end) override {
    CHALVView* view = doc_.ActiveDrawingView();
    if (!view) return -1;
    PointRecord points[3] = {World(world), {}, {}};
    std::int32_t entity = -1, pointIndex = -1;
    if (!PickEntity({*view, points, &entity, &pointIndex, nullptr, kPickLinesWithEnds, 0.0, nullptr, -1}) ||
        entity < 0)
      return -1;
    world = Of(points[0]);
    start = Of(points[1]);
    end = Of(points[2]);
    return entity;
  }

  void MoveCursor(const ClientPoint& world) override {
    PointRecord point = World(world);
    if (CHALVView* view = doc_.ActiveDrawingView()) view->MoveCursorTo(point, kCursorOnly);
  }

  std::int16_t Select(bool threeD, std::int16_t mode) override {
    doc_.m_nReturnValue = 0;
    doc_.m_nPendingInput = 0;
    // The mode travels through the application's state, not through the start call, so it has to
    // be set before the command starts.
    app_.m_automation.selectMode = mode;
    const std::uint16_t id = threeD ? kCmdSelect3D : kCmdSelect2D;
    CHALVDoc& doc = doc_;
    if (!app_.StartCommand(&doc, id, CHALVDoc::kStartByAutomation) || !RunGiven(id)) return kResultFailed;
    return static_cast<std::int16_t>(doc.m_nPendingInput);
  }

  double Measure(Measurement kind, ClientPoint* centre) override {
    CHALVDoc& doc = doc_;
    CHALVDoc::SolidMeasurements& m = doc.m_measurements;
    // Indexed by the value of Measurement, so the order here must follow that enumeration; a new
    // kind needs its id at the matching place.
    const std::uint16_t ids[] = {kCmdArea, kCmdVolume, kCmdCenterOfGravity, kCmdLength};
    const std::uint16_t id = ids[static_cast<int>(kind)];
    // The measuring commands store their result and show no box meanwhile.
    if (kind != Measurement::kLength) m.measuringForAutomation = 1;
    const bool started = app_.StartCommand(&doc, id, CHALVDoc::kStartByAutomation) != 0;
    // The drawing is gone here, and the measurements with it, so the flag is not reset on this
    // path. A refused start skips the run but still reaches the line that clears the flag.
    if (started && !RunGiven(id)) return 0.0;
    m.measuringForAutomation = 0;
    // Filled for any kind when the caller passes a place for it. The centre of gravity has no
    // single number to give, so that kind returns 0.0.
    if (centre) *centre = {m.centerOfGravity[0], m.centerOfGravity[1], m.centerOfGravity[2]};
    switch (kind) {
      case Measurement::kArea: return m.automationArea;
      case Measurement::kVolume: return m.automationVolume;
      case Measurement::kLength: return m.automationLength;
      case Measurement::kCenterOfGravity: break;
    }
    return 0.0;
  }

  // The switch for showing the result is put back to true after a run and after a refused start
  // alike, so one silent call does not silence later ones. A refused start and a drawing that went
  // both give no value.
  std::optional<double> AngleBetweenLines(bool showResult) override {
    CHALVDoc& doc = doc_;
    doc.m_bShowAngleResult = showResult;
    const bool started = app_.StartCommand(&doc, kCmdAngleBetweenLines, CHALVDoc::kStartByAutomation) != 0;
    if (started && !RunGiven(kCmdAngleBetweenLines)) return std::nullopt;
    doc.m_bShowAngleResult = true;
    if (!started) return std::nullopt;
    return doc.m_lastMeasurement.angleBetweenLines;
  }
  void SetAngleOf(CommandParameters& parameters, double angle) override {
    if (CAutoParameter* p = ValuesOf(&parameters)) p->angle.value = angle;
  }

  // An empty drawing has no extents and gives no value. The two corners are in world coordinates,
  // not shifted to the client's origin.
  std::optional<std::pair<ClientPoint, ClientPoint>> Extents() override {
    if (doc_.GetEntityCount() <= 0) return std::nullopt;
    PointRecord bounds[2]{};
    doc_.GetDrawingBounds(bounds, 0, 1, 1);
    return std::pair{Of(bounds[0]), Of(bounds[1])};
  }

  // One less than the list's length because element 0 is not the client's to set: a list of 8
  // factors has room for 7.
  std::size_t VariedScaleRoom() const override { return app_.m_varyingScales.factors.size() - 1; }
  // The scales go in between start and run, since the start would wipe them if they were written
  // earlier. Scales of 0.5 and 2.0 land in elements 1 and 2, and those beyond the list's end are
  // dropped.
  std::int16_t ExtrudeVaried(const std::vector<double>& scales, bool showDialog) override {
    CHALVDoc& doc = doc_;
    doc.m_nReturnValue = 0;
    doc.m_nPendingInput = 0;
    doc.m_bDialogsAllowed = showDialog;
    app_.m_inputSettings.extrudeVaryingScale = 1;
    if (!app_.StartCommand(&doc, kCmdExtrude, CHALVDoc::kStartByAutomation)) return kResultFailed;
    // The start reset the list; element 0 stays the fixed end scale.
    for (std::size_t i = 0; i < scales.size() && i + 1 < app_.m_varyingScales.factors.size(); ++i)
      app_.m_varyingScales.factors[i + 1] = static_cast<float>(scales[i]);
    if (!RunGiven(kCmdExtrude)) return kResultFailed;
    return static_cast<std::int16_t>(doc.m_nPendingInput);
  }

  std::unique_ptr<CommandParameters> MakeParameters(const GivenValues& values) override {
    auto own = std::make_unique<CAutoParameterObject>(&app_);
    Give(*own, values);
    return own;
  }
  // Sets just the values that are present; the others keep what the parameters already held. Yes
  // and no are stored as 1 and 0, and parameters of another class are left untouched.
  void Give(CommandParameters& parameters, const GivenValues& values) override {
    CAutoParameter* p = ValuesOf(&parameters);
    if (!p) return;
    if (values.showCmdLine) p->showCmdLine.Set(*values.showCmdLine ? 1 : 0);
    if (values.saveChanges) p->saveChanges.Set(*values.saveChanges ? 1 : 0);
    if (values.selectOnly) p->selectOnly.Set(*values.selectOnly ? 1 : 0);
    if (values.scaleFactor) p->scaleFactor.Set(*values.scaleFactor);
    if (values.rangeType) p->rangeType.Set(*values.rangeType);
    if (values.fileName) p->fileName.Set(*values.fileName);
  }
  // Takes ownership and drops whatever was kept before; the object then lives until the next call
  // or until this side goes.
  void KeepForClose(std::unique_ptr<CommandParameters> parameters) override { closing_ = std::move(parameters); }
  std::optional<std::string> TakeFileName(CommandParameters& parameters) override {
    CAutoParameter* p = ValuesOf(&parameters);
    return p ? p->fileName.Take() : std::nullopt;
  }

  // The outcome comes back through the application's error code, not the drawing's result words,
  // so it is cleared first or an earlier failure would be reported again.
  std::int16_t Open(const std::string& fileName, bool showDialog) override {
    app_.m_automation.errorCode = 0;
    app_.OpenDrawingByName(fileName, showDialog);
    return static_cast<std::int16_t>(app_.m_automation.errorCode);
  }
  // SaveDrawingCommand runs whether or not the start was accepted, and the answer is whatever the
  // pending input word holds afterwards.
  std::int16_t Save() override {
    doc_.m_nReturnValue = 0;
    doc_.m_nPendingInput = 0;
    doc_.SetCommandText(doc_.m_strPathName);
    app_.StartCommand(&doc_, kCmdSave, CHALVDoc::kStartByAutomation);
    doc_.SaveDrawingCommand(kCmdSaveDrawing, 1);
    return static_cast<std::int16_t>(doc_.m_nPendingInput);
  }
  std::int16_t SaveAs(const std::string& fileName) override {
    doc_.m_nReturnValue = 0;
    doc_.m_nPendingInput = 0;
    app_.StartCommand(&doc_, kCmdSaveAsFile, CHALVDoc::kStartByAutomation);
    return doc_.SaveCompoundFile(fileName) ? static_cast<std::int16_t>(doc_.m_nPendingInput) : kResultFailed;
  }

  // The text is set after the start and before the execution, so it is in place when the command
  // runs. A refused start executes only if the caller insists; otherwise the result is what the
  // start left in the pending input word.
  std::int16_t StartAndExecute(std::uint16_t commandId, std::uint16_t startFlags, const std::string* text,
                               bool executeAnyway) override {
    doc_.m_nReturnValue = 0;
    doc_.m_nPendingInput = 0;
    const bool started = app_.StartCommand(&doc_, commandId, startFlags) != 0;
    if (text) doc_.SetCommandPath(*text);
    if (started || executeAnyway) doc_.ExecuteCommand(commandId, kExecuteAtOnce, 0, nullptr);
    return static_cast<std::int16_t>(doc_.m_nPendingInput);
  }
  bool TextAsOutline() override { return !doc_.m_bFillText; }
  bool AnimationMode() override { return doc_.m_bAnimationMode; }
  std::int32_t KeyframeCount() override { return doc_.m_animation.keyframeCount; }

  std::int16_t RunHandler(std::uint16_t commandId) override {
    doc_.m_nReturnValue = 0;
    doc_.m_nPendingInput = 0;
    CMainFrame* frame = app_.m_pMainWnd;
    if (!frame) return kResultFailed;
    // The Animation bar's play runs from the frame's queue.
    if (commandId == kCmdAnimationPlay) {
      // Posting returns before the command has run, so the 0 says only that it was queued.
      frame->PostFrameCommand(commandId, 0);
      return 0;
    }
    CHALVDoc& doc = doc_;
    const std::shared_ptr<bool> alive = alive_;
    // The handler may close the drawing, so the flag is read before the result word; a drawing
    // that went counts as a failure.
    frame->RouteCommand(commandId, 0);
    return *alive ? static_cast<std::int16_t>(doc.m_nPendingInput) : kResultFailed;
  }
  // A page outside 0 to kOptionsPageCount - 1 gets position 0 and never reaches the table.
  int OptionsPagePosition(int page) override {
    if (page < 0 || page >= kOptionsPageCount) return 0;
    return app_.m_nPagePos[static_cast<std::size_t>(page)];
  }
  std::int16_t OpenOptionsAt(int position) override {
    // Set before the command is routed, so the position is already there when the options handler
    // runs.
    if (CMainFrame* frame = app_.m_pMainWnd) frame->m_nLastOptionsPage = position;
    return RunHandler(kCmdOptions);
  }
  std::int16_t SetProjection(int index) override {
    doc_.m_nReturnValue = 0;
    doc_.m_nPendingInput = 0;
    CHALVView* view = doc_.ActiveDrawingView();
    if (!view) return kResultFailed;
    view->SetProjection(index);
    return 0;
  }

  // True at once when no id is given or another command is running; false means solely that the
  // drawing went during the wait.
  bool WaitForRunningCommand(std::uint16_t commandId) override {
    doc_.m_nReturnValue = 0;
    doc_.m_nPendingInput = 0;
    if (commandId == 0 || doc_.m_wRunningCommand != commandId) return true;
    // Cleared before waiting, so that the end of an earlier command is not taken for the end of
    // this one.
    doc_.m_bCommandFinished = false;
    // The wait's condition tests this copy first and reads the running command only while it is
    // true, so it never looks into a drawing that has gone.
    const std::shared_ptr<bool> alive = alive_;
    CHALVDoc& doc = doc_;
    // A command the user ends, or one another replaces, ends the wait too.
    doc.WaitForCommandEnd([alive, &doc, commandId] { return *alive && doc.m_wRunningCommand == commandId; });
    return *alive;
  }

  void ResumeMacro() override {
    doc_.m_nReturnValue = 0;
    doc_.m_nPendingInput = 0;
    CMainFrame* frame = app_.m_pMainWnd;
    if (!frame) return;
    const std::int32_t code = frame->m_macroWait.waitCode;
    // With the input active either wait code resumes the macro; without it only
    // kMacroWaitDeactivate does. A pending kMacroWaitActivate then stays set for later.
    const bool active = frame->IsInputActive();
    // A wait for the program's return resumes when it comes back by itself.
    const bool resume = active ? (code == kMacroWaitActivate || code == kMacroWaitDeactivate)
                               : code == kMacroWaitDeactivate;
    if (!resume) return;
    if (frame->HasMacroRunner()) frame->PostToMacroRunner(kCmdMacroFinished);
    // Cleared even when there is no runner to post to, so the same wait cannot be resumed twice.
    frame->m_macroWait.waitCode = 0;
  }

 private:
  // A client's point box: relative to the last point, or to the origin
  // without one; the cursor is no base for it.
  PointBaseChoice ClientBase() const {
    PointBaseChoice base;
    const bool entered = doc_.m_nEnteredPoints > 0;
    base.relativeTo = kRelativeToLastPoint;
    base.noCursorBase = true;
    // Without an entered point both flags go up together, which leaves the origin as the base
    // despite the choice set above.
    base.noLastPoint = !entered;
    base.originOnly = !entered;
    return base;
  }
  // Works on the application's own record and clears its mark, so a typed point is handed out once
  // and a second call gives none.
  static std::optional<AskedPoint> TakePending(CHALVApp::TypedPoint& pending) {
    if (!pending.present) return std::nullopt;
    pending.present = false;
    return AskedPoint{{pending.values[0], pending.values[1], pending.values[2]},
                      static_cast<std::int16_t>(pending.plane), pending.moveOnly};
  }
  // Needs a unit other than zero. With the origin at (100, 50, 0) and a unit of 10, the world
  // point (130, 70, 0) becomes (3, 2, 0).
  static ClientPoint ToClient(const ClientPoint& w, const InputBase& base) {
    return {(w.x - base.origin.x) / base.unit, (w.y - base.origin.y) / base.unit, (w.z - base.origin.z) / base.unit};
  }
  // Runs the started command on the given points; false when the drawing
  // went during the wait (this object with it).
  bool RunGiven(std::uint16_t id) {
    // The condition captures this copy and not the object, which may be destroyed while the
    // command still waits. After a false answer the caller must leave without using its fields.
    const std::shared_ptr<bool> alive = alive_;
    return doc_.RunCommandWithGivenPoints(id, false, [alive] { return *alive; });
  }

  CHALVApp& app_;
  CHALVDoc& doc_;
  // Cleared when the drawing's side goes: a wait that outlives it sees it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::unique_ptr<CommandParameters> closing_;
};

}  // namespace

// Both references are kept, not copied, so the application and the drawing must outlive the
// object. The registry is not used here: new parameters go to the caller as owned pointers.
std::unique_ptr<DocumentInput> MakeAppDocumentInput(CHALVApp& app, CHALVDoc& doc, ObjectRegistry*) {
  return std::make_unique<AppDocumentInput>(app, doc);
}

}  // namespace automation
