#pragma once
// The per-entity drawers: every stored entity reaches a device through
// DrawEntity (by its index in the document) or DrawEntityRecord (a record
// and points that need not be stored). Both fill the EntityDrawState of
// their draw context and hand the entity to the primitive drawer of its
// type through one dispatch; where they differ (circle steps, hidden plane
// edges, grid headers and rows, the text's entity index, the colour and
// the targets) is stated below.

#include <cstdint>
#include <string_view>

#include "core/records.h"
#include "view/draw/drawcontext.h"
#include "view/draw/entitydrawstate.h"

namespace platform {
class DeviceContext;
struct IntPoint;
}
class CHALVView;
class PointWorkBuffer;

// Circle and ellipse resolutions, in steps per half-turn.
inline constexpr int kEntityStepsScreen = 48;
inline constexpr int kEntityStepsPrinter = 90;
inline constexpr int kRecordStepsScreen = 24;
inline constexpr int kRecordStepsPrinter = 64;

// Bits of DrawEntityRecord's pen mode.
enum RecordPenMode : int {
  kPenIntoDC = 1,          // select a pen and brush of the colour into the DC
  kPenIntoBackBuffer = 2,  // the same into the view's back buffer
};

// Draws entity `entityIndex` of the view's document in the program's draw
// context, looked up once per call. `gridRow` non-zero lets a grid row draw
// its whole grid surface (a row alone draws nothing); `erase` draws in the
// paper colour, a selected entity is drawn in the selection colour. Plane
// edges from a point with flag byte 1 are left out; circles and ellipses
// take kEntityStepsScreen or kEntityStepsPrinter. `buffer` is a work buffer
// the caller lends (5000 points) or null, in which case the main frame's
// shared buffer is taken for the call. Returns 0 when the view or its
// document is missing, else the drawer's result.
int DrawEntity(platform::DeviceContext* dc, CHALVView* view, int entityIndex, int gridRow, int erase,
               PointWorkBuffer* buffer);
// DrawEntity for the walks over the drawing: `record` is the entity's
// record as the walk read it, and the context is the walk's, looked up once
// for all its entities.
int DrawStoredEntity(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, int entityIndex,
                     const EntityRecord& record, int gridRow, int erase, PointWorkBuffer* buffer);

// The stored entities the drawing pass may draw from runs made beforehand
// (see ThinLineRunMaker), with a clip box that stays the pass's: solid thin
// lines and circles. ThinLineWidthLimit is the widest line the view draws
// thin; MayDrawAsThinLine tells by the record, ThinLinePolyline turns its
// points (read into a work buffer) into the polyline DrawStoredEntity would
// draw, without the program's views: its count, or -1 when the entity
// needs them after all.
double ThinLineWidthLimit(const CHALVView& view);
bool MayDrawAsThinLine(const EntityRecord& record, double widthLimit);
int ThinLinePolyline(const EntityRecord& record, PointRecord* points);
// The targets, origin and clip box DrawStoredEntity gives the state for the
// device and view (the same for every entity of a pass into one device:
// the drawers leave its clip and mapping as they found them).
struct StoredEntityTargets {
  DrawClipBox clipBox;
  std::int32_t originX = 0;
  std::int32_t originY = 0;
  platform::DeviceContext* backBufferDC = nullptr;
};
StoredEntityTargets TargetsForStoredEntities(platform::DeviceContext* dc, const CHALVView* view);
// Whether a pass into dc through view may draw thin lines from prepared runs
// at all: no shading or animation mode, no drag image being built, no
// printing and no clipping (a preview picture).
bool PassMayDrawPreparedLines(platform::DeviceContext* dc, const CHALVView* view);
// DrawStoredEntity for an entity MayDrawAsThinLine admits, from its runs
// (runs of them, their points one after another) and the pass's targets:
// the same state and pixels without reading or projecting its points. -1
// when the pass may no longer draw prepared lines (then draw it with
// DrawStoredEntity).
int DrawPreparedThinLine(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, int entityIndex,
                         const EntityRecord& record, const StoredEntityTargets& targets,
                         const platform::IntPoint* runPoints, const std::int32_t* runLengths, int runs);

// Draws an entity given as a record and its points (record.pointCount of
// them; the array must hold 5000 points because curve drawers expand in
// place). `prevRow` are the points of the grid row before this one or null.
// A colour that would vanish on the paper is replaced in `record` (see the
// pen mode bits). Unlike DrawEntity: grid headers draw nothing, a grid row
// draws itself and its lines to prevRow, plane edges are all drawn, texts
// get entity index -1 and circles kRecordStepsScreen or
// kRecordStepsPrinter; the clip box and origin are left as they are.
// Returns the drawer's result, 0 when nothing was drawn.
int DrawEntityRecord(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view,
                     const PointRecord* prevRow, PointRecord* points, EntityRecord& record, std::string_view text,
                     int penMode, int erase, int entityIndex);
// The same in the program's draw context.
int DrawEntityRecord(platform::DeviceContext* dc, CHALVView* view, const PointRecord* prevRow, PointRecord* points,
                     EntityRecord& record, std::string_view text, int penMode, int erase, int entityIndex);

// Texts (3, 13), attributes (15) and text arcs (22), drawn by the text
// engine of the drawing pass (re-targeted to each entity). 0 when there is
// nothing to draw, else 1.
int DrawTextEntity(platform::DeviceContext* dc, CHALVView* view, const EntityRecord& record, PointRecord* points,
                   std::string_view text, int entityIndex);

// Dimensions (74 to 81), drawn by the dimension builder's renderer of the
// record's kind from its defining points (left unchanged) and settings text.
// 0 without a device context, a document or points.
int DrawDimensionEntity(platform::DeviceContext* dc, CHALVView* view, const EntityRecord& record,
                        PointRecord* points, std::string_view text);

// The colour an entity of colour `color` is drawn in on a paper of colour
// `paper` on this device: the paper's inverse (each component XOR 255) when
// both map to the same device colour, else the colour itself.
std::int32_t VisibleOnPaperColor(platform::DeviceContext* dc, std::int32_t color, std::int32_t paper);
