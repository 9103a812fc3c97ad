#pragma once
// The explode walker: reduces compound entities of a drawing to simple ones
// by appending their simple form (vectors and planes) to the same document.
// The source entities stay where they are; the walker can mark them for
// deletion. Callers judge the outcome by comparing entity counts.

#include <cstdint>

#include "core/records.h"

class CHALVDoc;
class CHALVView;

// Flag bits of ExplodeEntities, tested in this order.
enum ExplodeFlag : int {
  kExplodeSelectedOnly = 0x01,     // only entities whose mark has bit 0
  kExplodeSaveLayerOnly = 0x02,    // only entities on layers marked for Save Layer
  kExplodeHiddenLayers = 0x04,     // also entities on hidden layers
  kExplodeFrameSymbolsOnly = 0x08, // a symbol takes part only with 5 points
  kExplodeMarkSources = 0x10,      // converted sources get the work mark 0x80
};

// The one command whose walk converts planes and grids into vectors.
inline constexpr std::uint16_t kCmdVectorConvert = 10152;
inline constexpr std::uint16_t kCmdSelectionExplode = 10153;

// Steps and point budgets the walker hands the curve expanders.
inline constexpr int kExplodeArcStepsPerPi = 18;
inline constexpr int kExplodeCurvePointBudget = 200;
inline constexpr int kExplodeBezierPoints = 36;

// Walks the active document of the main frame. filter: zero-terminated, one
// entity type code per byte. Does nothing without an active document or
// when the work buffer cannot be had.
void ExplodeEntities(const char* filter, int flags, std::uint16_t command);

// The same walk on the given document. Hatches, arrows and point marks are
// drawn into entities in the given view (their shapes depend on it, e.g.
// arrowheads stand upright on the screen); without one, in a plan view.
void ExplodeDocumentEntities(CHALVDoc& doc, const char* filter, int flags, std::uint16_t command,
                             CHALVView* view = nullptr);

// The same for one entity, whatever its selection mark and layer (an
// export that writes each compound entity through its own pieces).
void ExplodeDocumentEntity(CHALVDoc& doc, std::int32_t entity, std::uint16_t command, CHALVView* view = nullptr);

// Gives the entities from index first to the end the source's colour and
// group id; the line-like ones also lose their line style (type 0, scale
// 1.0, thickness 0.0). Used after an engine has drawn a source's pieces.
void FinishExplodedEntities(CHALVDoc& doc, std::int32_t first, const EntityRecord& source);
