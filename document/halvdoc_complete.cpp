// Completion of a drawing command: its entities built from the entered
// points of the top command-stack entry, with the undo generation of the
// drawing, the recorder's copy and the failure report; and the toggling of
// the entered-point marks.

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "commands/create/hatchentity.h"
#include "core/entitytypes.h"
#include "core/pointbuffer.h"
#include "document/animrun.h"
#include "document/completionbuilders.h"
#include "document/geometrystamp.h"
#include "document/halvdoc.h"
#include "document/undostore.h"
#include "document/workpoints.h"
#include "view/halvview.h"

namespace {

// Error code of a failed drawing command ("Command failed!").
constexpr int kCompletionFailedCode = 52;

// Commands the frame or a row treats by name.
// Insert, Merge, Paste and Load Symbol take 1 to 3 points.
constexpr std::int32_t kInsertMaxPoints = 3;

// What a row does before (and around) its builder.
enum class RowKind {
  kLine,            // built here: a Vector entity through the points
  kOrthoLine,       // built here: the points aligned to the axes, then a line
  kHatch,           // built here: a hatch over the boundary
  kPlain,           // the builder with the points
  kCursorFallback,  // without a point the cursor point is the one point
  kBearing,         // the text row without the fall-back
  kInsertHandles,   // the fall-back, then at most three points
  kMerge,           // Insert with handles while "Select object when created" is on
  kPointMark,       // only with a point; without one nothing fails
  kUndoFirst,       // Extrude and Surface Patch: the undo step, then the points again
  kArray,           // the first handle point put twice in front of the points
  kWholeRow,        // the builder does the whole row (Paste, Load Symbol, Load Image)
};

struct RowRange {
  std::uint16_t first;
  std::uint16_t last;
  RowKind kind;
};

// Every row of the completion.
constexpr RowRange kRows[] = {
    {10018, 10018, RowKind::kPlain},  // Arrow
    {10025, 10025, RowKind::kLine},
    {10026, 10026, RowKind::kPlain},  // Curve
    {10028, 10030, RowKind::kPlain},  // Bezier Curve, Box, Circle
    {10043, 10043, RowKind::kMerge},
    {10062, 10062, RowKind::kPlain},  // Sphere
    {10064, 10065, RowKind::kPlain},  // Hemisphere, Cylinder
    {10067, 10069, RowKind::kPlain},  // Cone, Arc, Plane
    {10074, 10079, RowKind::kPlain},  // circles, arc, polygons, wall
    {10110, 10110, RowKind::kCursorFallback},  // Text 2-D
    {10113, 10114, RowKind::kCursorFallback},  // Text 3-D, Attribute
    {10120, 10121, RowKind::kPlain},           // Dimension, Dimension Angle
    {10134, 10135, RowKind::kPlain},           // Circular Array, Sweep
    {10151, 10151, RowKind::kUndoFirst},       // Extrude
    {10161, 10161, RowKind::kPlain},           // 2-D Box
    {10167, 10168, RowKind::kCursorFallback},  // Selection Duplicate, copy by handles
    {10185, 10185, RowKind::kInsertHandles},
    {10194, 10194, RowKind::kPlain},  // Selection Mirror
    {10202, 10204, RowKind::kPlain},  // tangent circle, perpendiculars
    {10205, 10205, RowKind::kUndoFirst},  // Surface Patch
    {10209, 10209, RowKind::kWholeRow},   // Load Image File
    {10211, 10211, RowKind::kOrthoLine},
    {10219, 10220, RowKind::kPlain},           // arcs
    {10323, 10323, RowKind::kPlain},           // Perpendicular Plane
    {10328, 10328, RowKind::kPlain},           // Parallel
    {10341, 10341, RowKind::kCursorFallback},  // copy to a new location
    {10392, 10392, RowKind::kArray},
    {10432, 10434, RowKind::kPlain},  // dimensions
    {10440, 10444, RowKind::kPlain},
    {10449, 10449, RowKind::kPlain},
    {10456, 10456, RowKind::kPlain},
    {10457, 10457, RowKind::kPointMark},
    {10460, 10460, RowKind::kPlain},  // Parallel by Distance
    {10468, 10469, RowKind::kPlain},  // Ellipse, Elliptical Arc
    {10471, 10471, RowKind::kWholeRow},        // Load Symbol
    {10472, 10472, RowKind::kCursorFallback},  // Text Arc
    {10473, 10474, RowKind::kPlain},           // Pullout, circle
    {10476, 10476, RowKind::kPlain},
    {10480, 10483, RowKind::kPlain},           // tangents, Balloon
    {10487, 10487, RowKind::kPlain},
    {10539, 10539, RowKind::kCursorFallback},  // Text Block
    {10540, 10540, RowKind::kHatch},
    {10541, 10542, RowKind::kPlain},  // Hatch Line, Hatch Fill
    {10600, 10600, RowKind::kPlain},
    {10602, 10603, RowKind::kPlain},
    {10604, 10604, RowKind::kLine},   // Sketch
    {10605, 10605, RowKind::kBearing},
    {10606, 10606, RowKind::kPlain},  // Tickmark
    {10652, 10655, RowKind::kPlain},  // Torus, Tube, Truncated Cone, Pyramid
    {10658, 10658, RowKind::kPlain},  // Rounded Box
    {57637, 57637, RowKind::kWholeRow},  // Paste
};

const RowRange* FindRow(std::uint16_t id) {
  for (const RowRange& r : kRows)
    if (id >= r.first && id <= r.last) return &r;
  return nullptr;
}

bool BuiltHere(RowKind kind) {
  return kind == RowKind::kLine || kind == RowKind::kOrthoLine || kind == RowKind::kHatch;
}

struct SuppliedRows {
  std::map<std::uint16_t, CompletionBuilder> builders;
  CommandRecorder recorder;
};

SuppliedRows& Supplied() {
  static SuppliedRows rows;
  return rows;
}

// Each point from the second on keeps the coordinate along which it moved
// most from the point before it (already aligned) and takes the others from
// that point; equal moves favour x, then z.
void AlignToAxes(PointRecord* points, std::int32_t count) {
  for (std::int32_t i = 1; i < count; ++i) {
    const PointRecord& prev = points[i - 1];
    PointRecord& p = points[i];
    const double dx = std::abs(p.x - prev.x);
    const double dy = std::abs(p.y - prev.y);
    const double dz = std::abs(p.z - prev.z);
    if (dx < dy && dz < dy) {
      p.x = prev.x;
      p.z = prev.z;
    } else if (dx < dz && dy < dz) {
      p.x = prev.x;
      p.y = prev.y;
    } else {
      p.y = prev.y;
      p.z = prev.z;
    }
  }
}

}  // namespace

// ---- The supplied builders -------------------------------------------------------

bool IsCompletionRowId(std::uint16_t commandId) { return FindRow(FoldUserCommand(commandId)) != nullptr; }

bool SetCompletionBuilder(std::uint16_t commandId, CompletionBuilder builder) {
  const std::uint16_t id = FoldUserCommand(commandId);
  const RowRange* row = FindRow(id);
  if (!row || BuiltHere(row->kind)) return false;
  if (builder) {
    Supplied().builders[id] = std::move(builder);
  } else {
    Supplied().builders.erase(id);
  }
  return true;
}

const CompletionBuilder* FindCompletionBuilder(std::uint16_t commandId) {
  const auto& builders = Supplied().builders;
  const auto it = builders.find(FoldUserCommand(commandId));
  return it == builders.end() ? nullptr : &it->second;
}

CompletionBuilderScope::CompletionBuilderScope(std::uint16_t commandId, CompletionBuilder builder)
    : id_(commandId) {
  if (const CompletionBuilder* before = FindCompletionBuilder(commandId)) previous_ = *before;
  SetCompletionBuilder(commandId, std::move(builder));
}

CompletionBuilderScope::~CompletionBuilderScope() { SetCompletionBuilder(id_, std::move(previous_)); }

void SetCommandRecorder(CommandRecorder recorder) { Supplied().recorder = std::move(recorder); }
const CommandRecorder& GetCommandRecorder() { return Supplied().recorder; }

bool CHALVDoc::HasCompletionRow(std::uint16_t commandId) {
  const RowRange* row = FindRow(FoldUserCommand(commandId));
  if (!row) return false;
  return BuiltHere(row->kind) || FindCompletionBuilder(commandId) != nullptr;
}

// ---- Dropping what a failed command added -------------------------------------------

void CHALVDoc::DropEntitiesFrom(std::int32_t entityCount, std::int32_t pointCount, std::int32_t lastUsedByte) {
  const std::int32_t stored = std::min(m_nEntityCount, m_entities.Capacity());
  for (std::int32_t i = std::max(entityCount, 0); i < stored; ++i) {
    EntityRecord r;
    GetEntityRecord(i, r);
    ReleaseEntity(r, 1);
  }
  m_nEntityCount = std::clamp(entityCount, 0, m_nEntityCount);
  InvalidateSelectionSummary();
  m_nPointCount = std::clamp(pointCount, 0, m_nPointCount);

  // Strings stored since then that no remaining entity names (a builder may
  // store texts it never gave an entity, or fail before it did).
  std::set<std::int32_t> left;
  for (std::int32_t id = 1; id < m_textPool.GetIdCapacity(); ++id)
    if (m_textPool.GetStringOffset(id) >= lastUsedByte) left.insert(id);
  if (!left.empty()) {
    m_entities.ForEach(0, std::min(m_nEntityCount, m_entities.Capacity()), [&](EntityRecord& r, std::int32_t) {
      left.erase(r.stringId);
      return !left.empty();
    });
  }
  // The latest first, so that each deletion moves the fewest bytes.
  std::vector<std::pair<std::int32_t, std::int32_t>> byOffset;
  for (std::int32_t id : left) byOffset.emplace_back(m_textPool.GetStringOffset(id), id);
  std::sort(byOffset.rbegin(), byOffset.rend());
  for (const auto& entry : byOffset) m_textPool.DeleteString(entry.second);
  NoteExtentsChanged();
  NoteGeometryChanged(*this);
}

// ---- The completion -----------------------------------------------------------------------

int CHALVDoc::CompleteDrawingCommand(int commandId) {
  const auto identifier = FoldUserCommand(static_cast<std::uint16_t>(commandId));
  // A row whose builder is missing does nothing at all.
  if (!HasCompletionRow(identifier)) return 0;
  const RowKind kind = FindRow(identifier)->kind;
  CHALVApp* app = HalvApp();

  const std::int32_t entitiesBefore = m_nEntityCount;
  const std::int32_t pointsBefore = m_nPointCount;
  const std::int32_t stringsBefore = m_textPool.GetLastUsedByte();
  int result = 1;
  if (app) app->m_nExtraMessageId = 0;

  {
    PointWorkBuffer work(PointWorkBuffer::Fill::kUnfilled);
    if (!work.IsValid()) {
      // Without room for the points nothing can be built; the user is told.
      if (app) app->ReportCommandFailed(kCompletionFailedCode);
      return 0;
    }
    PointRecord* points = work.data();
    std::int32_t count = 0;
    CopyEnteredPointsToWork(*this, points, count);
    CHALVView* view = ActiveDrawingView();
    const CompletionBuilder* builder = FindCompletionBuilder(identifier);
    auto build = [&](std::uint16_t id) { return (*builder)(*this, id, points, count); };
    // The cursor point as the one entered point, kept in the stack entry too.
    auto cursorFallback = [&] { TakeCursorPointWhenNoneEntered(*this, view ? &view->cursorPoint : nullptr, points, count); };
    // The merge strip's (and the open dialog's) "Select object when created".
    const bool selectWhenCreated = app && app->m_nSelectWhenCreated != 0;

    switch (kind) {
      case RowKind::kLine:
        result = AddPolyline(points, count);
        break;
      case RowKind::kOrthoLine:
        AlignToAxes(points, count);
        result = AddPolyline(points, count);
        break;
      case RowKind::kHatch: {
        auto hatch = std::make_unique<CHALVHatch>(this);
        result = hatch->StoreHatch(points, count);
        break;
      }
      case RowKind::kPlain:
      case RowKind::kBearing:
        result = build(identifier);
        break;
      case RowKind::kCursorFallback:
        cursorFallback();
        result = build(identifier);
        break;
      case RowKind::kInsertHandles:
        cursorFallback();
        count = std::min(count, kInsertMaxPoints);
        result = build(identifier);
        break;
      case RowKind::kMerge:
        if (selectWhenCreated) cursorFallback();
        count = std::min(count, kInsertMaxPoints);
        if (selectWhenCreated) {
          m_wRunningCommand = kCmdInsertWithHandles;
          result = build(kCmdInsertWithHandles);
        } else {
          result = build(identifier);
        }
        m_wRunningCommand = kCmdMerge;
        m_engine.lastRepeatCommand = kCmdMerge;
        break;
      case RowKind::kPointMark:
        if (count > 0) result = build(identifier);
        break;
      case RowKind::kUndoFirst:
        // A step that could not be saved whole stops the command before
        // anything is built: it could never be undone.
        if (SaveUndoStep(*this, identifier, points, count) == UndoSaveOutcome::kCopyFailed) {
          result = 0;
          break;
        }
        CopyEnteredPointsToWork(*this, points, count);
        result = build(identifier);
        break;
      case RowKind::kArray: {
        const std::int32_t kept = std::min(count, kCommandMaxPoints - 2);
        std::memmove(points + 2, points, static_cast<std::size_t>(std::max(kept, 0)) * sizeof(PointRecord));
        points[0] = points[1] = m_handles.points[0];
        count = kept + 2;
        result = build(identifier);
        break;
      }
      case RowKind::kWholeRow: {
        const int built = build(identifier);
        // Paste reports its own trouble; the completion never fails it.
        result = identifier == kCmdPaste ? 1 : built;
        break;
      }
    }
  }

  if (app && app->m_macro.recording && !app->m_macro.recordPaused) {
    if (const CommandRecorder& record = GetCommandRecorder()) record(app->m_macro.recordFile, identifier, 0);
  }

  if (result == 1) {
    const bool extrudeAlongCurve = app && app->m_cmdOptions.extrudeAlongCurve != 0;
    const bool keepsCopies = identifier == kCmdSurfacePatch || (identifier == kCmdExtrude && !extrudeAlongCurve);
    FinishDrawingStep(*this, entitiesBefore, !keepsCopies);
    RecordKeyframeAfterCommand(*this, identifier, true);
  } else {
    DropEntitiesFrom(entitiesBefore, pointsBefore, stringsBefore);
    if (app) app->ReportCommandFailed(kCompletionFailedCode);
  }
  return result;
}

// ---- Entered-point marks ----------------------------------------------------------------

void CHALVDoc::DrawEnteredPoints() {
  if (m_nEnteredPoints < 1) return;
  CHALVView* view = ActiveDrawingView();
  const std::int32_t top = GetCommandStackTop();
  if (!view || top < 0) return;
  // Copied out first: drawing must not hold the stack block locked.
  std::vector<PointRecord> points(static_cast<std::size_t>(kCommandMaxPoints));
  const int count = GetCommandPointsAt(top, points.data(), kCommandMaxPoints);
  for (int i = 0; i < count; ++i) view->ToggleEnteredPointMark(points[static_cast<std::size_t>(i)]);
}
