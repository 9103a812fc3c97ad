#pragma once
// The drawing's command map: which handler runs for each command id that
// reaches the active drawing, and which rule sets the enabled and checked
// state of its menu items and buttons. The map is fixed data; the handlers
// begin their command through the engine handed in, so the map itself keeps
// no state and reaches no application object.

#include <cstdint>
#include <functional>
#include <span>

class CHALVDoc;
class InfoBoxHost;

// How a handler begins its command.
enum class DocCommandVariant : std::uint8_t {
  kStart8,                    // Start(8)
  kStart40,                   // Start(0x40)
  kStart8WithSwitch,          // start switch 1, then Start(8)
  kStart40WithSwitch,         // start switch 1, then Start(0x40)
  kStart8OnSelection,         // only with a selection: Start(8)
  kStart40OnSelection,        // only with a selection: Start(0x40)
  kStart8OnSelectionSwitch,   // only with a selection: start switch 1, Start(8)
  kStart40InCommand,          // only while a command is current: Start(0x40)
  kStart8OnEntities,          // only when the drawing has entities: Start(8)
  kExecute8,                  // Start(8); when taken, execute
  kExecute40,                 // Start(0x40); when taken, execute
  kExecute8OnSelection,       // only with a selection
  kExecute8OnEntities,        // only when the drawing has entities
  kExecute40Always,           // Start(0x40), execute whatever the start said
  kExecute40InCommand,        // only while a command is current; execute always
  kExecuteRender,             // Start(8); when taken, execute with 0x2100
  kExecute8LockGuarded,       // beep while an input lock is held; else as kExecute8
  kFeedback,                  // Start(8); when taken, refresh its feedback
  kFeedbackWithSwitch,        // start switch 1, then as kFeedback
  kFeedbackOnSelection,       // only with a selection, as kFeedback
  kFeedbackWithSwitchAlways,  // start switch 1, Start(8), feedback always
  kHelpTopic,                 // opens a help topic
  kDoNothing,                 // handled, changes nothing
  kOtherHandler,              // the drawing's own file and edit handlers
  kFamily,                    // a handler that does work of its own
};

struct DocCommandEntry {
  std::uint16_t id;
  DocCommandVariant variant;
  // The command started and executed (an alias runs another id; a help
  // entry keeps its topic here); 0 = the entry's own id.
  std::uint32_t target = 0;
};

// A range entry: the handler receives the id and says whether it took it.
struct DocCommandRangeEntry {
  std::uint16_t first;
  std::uint16_t last;
};

// The single-id entries, sorted by id, and the four range entries.
std::span<const DocCommandEntry> DocCommandMap();
std::span<const DocCommandRangeEntry> DocCommandRanges();
// The entry of an id (a range id gives a kFamily entry of its own id), or
// null when the map has none.
const DocCommandEntry* FindDocCommand(std::uint16_t id);
// The id a handler starts and executes for id (aliases resolved).
std::uint16_t DocCommandTarget(const DocCommandEntry& entry);
// Whether the entry's handler is built: the start-and-execute patterns and
// the do-nothing entries are; help (no help viewer) and the families whose
// work is not built are not; of the other handlers, the ones that exist.
bool IsDocCommandHandlerBuilt(const DocCommandEntry& entry);
// Whether the handler finishes its command at once through the dispatch
// (else it waits for points and completes by its input row).
bool DocCommandExecutesAtOnce(DocCommandVariant variant);

// What the handlers call. The frame hands in the application's engine; the
// tests record the calls.
class DocCommandEngine {
 public:
  virtual ~DocCommandEngine() = default;
  // StartCommand: 1 taken, 0 refused.
  virtual int Start(CHALVDoc& doc, std::uint16_t id, std::uint16_t startFlags) = 0;
  virtual void Execute(CHALVDoc& doc, std::uint16_t id, std::uint16_t finishFlags) = 0;
  virtual void Feedback(CHALVDoc& doc, std::uint16_t id) = 0;
  // Either word of the input lock is held.
  virtual bool InputLocked() const = 0;
  virtual void Beep() = 0;
};

// Runs the handler of id; false when the map has no built handler for it
// (the routing then offers the id to the next receiver).
bool RunDocCommand(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine);

// ---- Update rules -------------------------------------------------------------------------

// One menu item, button or popup item being refreshed.
struct DocCommandUpdate {
  std::uint16_t id = 0;
  // The item opens a sub-menu: the rule greys it by its position.
  bool popup = false;
  bool enabled = true;
  bool checked = false;
  void Enable(bool on) { enabled = on; }
  void SetCheck(bool on) { checked = on; }
};

// What the rules read outside the drawing: the blocked test and the state
// of the application, the frame and the active view.
struct DocUpdateFacts {
  // IsCommandBlocked(id, 1, none) != 0; empty = nothing blocked.
  std::function<bool(std::uint16_t)> blocked;
  bool twoDSelection = true;        // the application's 2-D selection switch
  bool pointSelection = false;      // the application's point-selection switch
  bool crosshair = false;           // the "Crosshair" setting
  bool surfaceSmoothing = false;    // the surface-smoothing setting
  bool moveCursorOnly = false;      // the Move Cursor Only switch
  bool macroRunnerExists = false;   // a macro runner window exists
  bool recordingFileOpen = false;   // a command recording file is open
  bool recordingPaused = false;     // and its recording is paused
  bool infoBoxVisible = false;      // the Info box bar is visible
  bool animationBarVisible = false;
  bool timeLineVisible = false;     // the Time Line dialog exists and is visible
  bool selectionFilterVisible = false;
  bool activeViewExists = false;
  bool rulerShown = false;          // the active view shows its ruler
  bool zoomHistory = false;         // the active view's zoom history holds a view
  bool zoomRedo = false;            // the active view can redo a zoom
  bool walkThroughPath = false;     // the active view's walk-through path has > 1 point
  // The main frame's point-constraint word (angle modes, 0x8000 fixed
  // distance).
  std::uint32_t pointConstraintWord = 0;
  // The Info box shows the multiple-entity panel (and its entity type) or
  // the plane panel.
  bool infoMultiplePanel = false;
  std::int32_t infoMultipleType = 0;
  bool infoPlanePanel = false;
  // Switches of the drawing that its own data does not hold yet.
  bool keepsWindowLayout = false;
  bool paletteSwitch = false;
  bool filledTextShown = false;
  bool objectsAsBitmap = false;
  bool workingPlaneSet = false;
  // infobox: the Info box bar and its panel, which Expand's update closes
  // and whose layer list it fills; null while the bar does not exist.
  InfoBoxHost* infoBox = nullptr;
};

// Applies the id's update rule; false when the map has no rule for it.
bool UpdateDocCommand(CHALVDoc& doc, const DocUpdateFacts& facts, DocCommandUpdate& item);
