#pragma once
// Builders of drawing-command rows that come with later pieces of the
// program. The completion builds Line, Sketch, Ortho Line and Hatch itself;
// the builder of any other row is supplied here by command id (tests supply
// their own). A row with neither is missing: its command builds, records and
// reports nothing.
//
// The completion still does each row's own preparation before it calls the
// supplied builder: the cursor point as the one entered point, the handle
// points of Array, the undo step of Extrude and Surface Patch, and so on. A
// supplied builder does what the row's builder method does.

#include <cstdint>
#include <cstdio>
#include <functional>

#include "core/records.h"

class CHALVDoc;

// Builds the command's entities from its entered points. points is the
// completion's work buffer (room for CHALVDoc::kCommandMaxPoints records)
// holding count points. 1 on success; anything else is a failure, after
// which the completion drops whatever the builder added.
using CompletionBuilder =
    std::function<int(CHALVDoc& doc, std::uint16_t commandId, PointRecord* points, std::int32_t count)>;

// Whether the id (user ranges folded) names a row of the completion.
bool IsCompletionRowId(std::uint16_t commandId);
// Supplies the builder of the row of commandId (user ranges folded); an
// empty builder withdraws it. False, with nothing changed, for an id that
// names no row or whose row the completion builds itself.
bool SetCompletionBuilder(std::uint16_t commandId, CompletionBuilder builder);
// The supplied builder of the row, or null.
const CompletionBuilder* FindCompletionBuilder(std::uint16_t commandId);

// Supplies a builder for the length of a scope; the one supplied before
// comes back at its end.
class CompletionBuilderScope {
 public:
  CompletionBuilderScope(std::uint16_t commandId, CompletionBuilder builder);
  ~CompletionBuilderScope();
  CompletionBuilderScope(const CompletionBuilderScope&) = delete;
  CompletionBuilderScope& operator=(const CompletionBuilderScope&) = delete;

 private:
  std::uint16_t id_;
  CompletionBuilder previous_;
};

// Supplies the completion of Paste (57637): the drawing or text on the
// clipboard inserted at the entered points (document/halvdoc_paste.cpp).
void RegisterPasteCompletion();

// Supplies the completion of the copying commands: Selection Duplicate
// (10167), the copy by handles (10168), Selection Mirror (10194) and the
// copy to a new location (10341) (document/halvdoc_dispatch_dupmirror.cpp).
void RegisterSelectionCopyCompletion();

// tangents: supplies the completion of the tangent lines (10480 to 10482)
// and the tangent circles (10202, 10487) (commands/create/cmdsave_tangents.cpp).
void RegisterTangentCompletion();

// arrays: supplies the completion of Circular Array (10134) and Array
// (10392) (commands/create/cmdsave_arrays.cpp).
void RegisterArraysCompletion();

// parallels: supplies the completion of Parallel (10328), Parallel by
// Distance (10460) and Tickmark (10606)
// (commands/edit/cmdexec_parallel_completion.cpp).
void RegisterParallelsCompletion();

// perps: supplies the completion of the perpendiculars (10203, 10204), the
// perpendicular plane (10323), 2-D Box (10161) and Wall (10079)
// (commands/create/cmdsave_boxwall.cpp).
void RegisterPerpsCompletion();

// solids: supplies the completion of Box (10029), the eight solids of
// revolution (10062, 10064, 10065, 10067, 10652 to 10655), Rounded Box
// (10658), Sweep (10135) and Extrude (10151)
// (commands/create/cmdsave_solids.cpp).
void RegisterSolidsCompletion();
// surfaces: supplies the completion of Surface Patch (10205)
// (commands/create/cmdsave_surface.cpp).
void RegisterSurfaceCompletion();

// merge: supplies the completion of Merge (10043) and of the insert at
// handle points (10185): the drawing file read into the document at the
// entered points (document/halvdoc_merge.cpp).
void RegisterMergeCompletion();

// hatch: supplies the completion of Hatch Line (10541) and Hatch Fill
// (10542) (commands/create/cmdsave_hatch.cpp).
void RegisterHatchCompletion();

// dimensions: supplies the completion of the dimension commands whose
// kinds the builder creates (commands/create/cmdsave_dimension.cpp).
void RegisterDimensionCompletion();

// images: supplies the completion of Load Image File (10209): the chosen
// picture placed as a bitmap entity at the entered points
// (document/halvdoc_images.cpp).
void RegisterImageCompletion();

// Writes a completed command to the open command file while the macro
// recorder records (file, command id, argument). The recorder comes with
// the macro language; until one is supplied nothing is written.
using CommandRecorder = std::function<void(std::FILE* file, std::uint16_t commandId, int argument)>;
void SetCommandRecorder(CommandRecorder recorder);
const CommandRecorder& GetCommandRecorder();
