#pragma once
// The drawing document: one per open drawing. It owns the drawing store (the
// entity and point tables, the text pool, the materials), the layer and light
// tables, the selection list, the command stack, the group and solid id sets,
// the undo and redo stores' tables, the document's copy of the drawing
// settings and its colour table. Every table lives in movable memory blocks
// that are locked only for the length of one access. The document needs no
// window: views, frames and the embedding server attach to it from outside.
//
// Where the members are defined (document/):
//   halvdoc.cpp              records, single fields, runs of points, the
//                            points of one entity, the active drawing view
//   halvdoc_reset.cpp        ResetDocument and its steps, layers, lights,
//                            the colour table, path strings, default view
//   halvdoc_addentity.cpp    entity appends, AddEntity, extents points
//   halvdoc_extents.cpp      drawing bounds and extents, the kept extents
//   halvdoc_deletemarked.cpp DeleteMarkedEntities and compaction
//   halvdoc_forwards.cpp     text pool, materials, measurements, undo and
//                            redo (forwards to their components)
//   halvdoc_selection.cpp    selection list, group and solid ids, switches
//   halvdoc_commandstack.cpp command stack and entered points
//   halvdoc_drawall.cpp      drawing passes, selection hit test (flags in
//                            drawall.h)
//   halvdoc_picklist.cpp     the pick list
//   halvdoc_file.cpp         file life: new, open, save, auto-save, close,
//                            view titles (docfile.h: the auto-save target)
//   halvdoc_caches.cpp       picture and symbol caches, symbol files
//   halvdoc_linkedfiles.cpp  the search for moved linked files
//   halvdoc_dispatch.cpp     DispatchCommand: the frame, the case table
//                            and the view, selection-mode and undo cases
//   halvdoc_dispatch_doc.cpp the cases with steps of their own: select
//                            previous, handles, grid, origin
//   halvdoc_dispatch_sameas.cpp  Same As: the attribute set and
//                            ApplyStyleToSelection
//   halvdoc_dispatch_chain.cpp   Combine Lines and Make Plane
//   halvdoc_paste.cpp        Paste: its two stages and its update rule
//   halvdoc_givenpoints.cpp  an automation caller's command run on the
//                            points it gave, the wait for the user's rest

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/animcmds.h"
#include "document/animkeys.h"
#include "document/blocktable.h"
#include "document/curvecache.h"
#include "document/doctypes.h"
#include "document/drawall.h"
#include "document/linkcache.h"
#include "document/materialtable.h"
#include "core/autotrace.h"
#include "core/plane.h"
#include "core/records.h"
#include "document/textpool.h"
#include "platform/dialogs/listbox.h"
#include "platform/draw/rasterimage.h"
#include "platform/memory/memory.h"
#include "platform/window/tablet.h"
#include "document/picturecache.h"
#include "document/selectionsummary.h"
#include "document/symbolcache.h"

struct DocCommandUpdate;
class CHALVView;
class InputFocusAccess;
class CCommandOptionDialog;
class TagSink;
namespace platform {
class DeviceContext;
}

// Copies of a command's entities, points and strings, in tables of the same
// shape as the drawing's (the undo and redo stores).
struct StoreTables {
  // Failures of these tables go to a word of their own, so a full or failing
  // undo or redo store never makes the drawing refuse its appends.
  std::uint16_t status = 0;
  EntityTable entities;
  PointTable points;
  TextPool text{status};
  std::int32_t entityCount = 0;
  std::int32_t pointCount = 0;
  void Free() {
    entities.Free();
    points.Free();
    text.Free();
    entityCount = 0;
    pointCount = 0;
    status = 0;
  }
};

// Colour, layer and their use-current switches of new dimensions, texts or
// attributes.
struct KindDefaults {
  std::int32_t color = 0x02000000;
  bool useCurrentColor = true;
  std::uint8_t layer = 1;
  bool useCurrentLayer = true;
};
enum DefaultKind : int { kDefaultsDim = 0, kDefaultsText = 1, kDefaultsAttr = 2, kDefaultsKindCount = 3 };

// The selection filter: an on switch, switches per kind and four value
// lists (blocks with counts of int32 entries), made by the filter dialog.
// kindSwitch is indexed by SelectionFilterKind, lists and counts by
// SelectionFilterList. What it accepts: document/selectionfilter.h.
enum SelectionFilterKind : int {
  kFilterByColour = 0,
  kFilterByLayer = 1,
  kFilterByType = 2,
  kFilterByLineType = 3,
  kFilterGroupsOnly = 4,
  kFilterSolidsOnly = 5,
};
enum SelectionFilterList : int {
  kFilterListTypes = 0,
  kFilterListColours = 1,
  kFilterListLayers = 2,
  kFilterListLineTypes = 3,
};
struct SelectionFilter {
  bool on = false;
  std::array<std::int32_t, 8> kindSwitch{};
  std::array<MovableBlock, 4> lists;
  std::array<std::int32_t, 4> counts{};
  void Empty() {
    on = false;
    kindSwitch.fill(0);
    for (MovableBlock& b : lists) b.Free();
    counts.fill(0);
  }
};

class CHALVDoc {
 public:
  CHALVDoc();
  ~CHALVDoc();
  CHALVDoc(const CHALVDoc&) = delete;
  CHALVDoc& operator=(const CHALVDoc&) = delete;

  // Gives the document its initial state: every table allocated at its
  // initial size, the built-in materials, the application's lights and
  // settings copied. When a block cannot be had the entity capacities are 0
  // and every later append fails; nothing further is initialised then.
  void ResetDocument();

  // ---- Document flags -------------------------------------------------------
  bool IsModified() const { return m_bModified; }
  // A change that made the drawing modified may have moved entities, so the
  // kept extents are looked at again.
  void SetModifiedFlag(bool modified = true) {
    m_bModified = modified;
    if (modified) NoteExtentsChanged();
  }
  // Set by the shaded display once the views' background z-buffers are built;
  // cleared by the store when a plane, grid or symbol changes in shading mode.
  bool IsBackgroundZBufferValid() const { return m_bBackgroundZValid; }
  void SetBackgroundZBufferValid(bool valid) { m_bBackgroundZValid = valid; }
  // Origin of the relative point accessors.
  void SetOrigin(double x, double y, double z);
  const double* GetOrigin() const { return m_origin; }

  // ---- Store state ----------------------------------------------------------
  std::uint16_t GetStoreStatus() const { return m_wStoreStatus; }
  // The other tables of the store report their failures here.
  void SetStoreStatusBits(std::uint16_t bits) { m_wStoreStatus |= bits; }
  // Lifts the store's refusal for one scope: the status word is saved and
  // cleared, and on leaving it holds the saved bits with any raised
  // meanwhile. Only for appends that fill room just freed (an undo's
  // re-adds after its take-out), so that a refusal met earlier does not
  // cost the drawing the entities the undo took out.
  class StoreRefusalLift {
   public:
    explicit StoreRefusalLift(CHALVDoc& doc) : doc_(doc), saved_(std::exchange(doc.m_wStoreStatus, 0)) {}
    ~StoreRefusalLift() { doc_.m_wStoreStatus |= saved_; }
    StoreRefusalLift(const StoreRefusalLift&) = delete;
    StoreRefusalLift& operator=(const StoreRefusalLift&) = delete;

   private:
    CHALVDoc& doc_;
    std::uint16_t saved_;
  };
  std::int32_t GetEntityCount() const { return m_nEntityCount; }
  // Hides the entities from the given index on (nothing is dropped) for the
  // pan preview's repaints; the caller puts the old count back.
  void SetVisibleEntityCount(std::int32_t count) {
    m_nEntityCount = count;
    InvalidateSelectionSummary();
  }
  std::int32_t GetEntityCapacity() const { return m_entities.Capacity(); }
  std::int32_t GetPointCount() const { return m_nPointCount; }
  std::int32_t GetPointCapacity() const { return m_points.Capacity(); }
  std::int32_t GetSerialCounter() const { return m_nSerial; }
  // Puts the serial counter back after entities that were added for a
  // moment (a render's exploded pieces) have been dropped again.
  void RestoreSerialCounter(std::int32_t serial) { m_nSerial = serial; }
  const EntityTable& Entities() const { return m_entities; }
  const PointTable& Points() const { return m_points; }

  // ---- Whole records --------------------------------------------------------
  void GetEntityRecord(std::int32_t entity, EntityRecord& out) const;
  // Writes the record (growing by one block when the index is at or beyond the
  // capacity); 1, or 0 when refused. The entity count is not changed.
  int PutEntityRecord(std::int32_t entity, EntityRecord record);
  // Copies only entityType, firstPoint, stringId and pointCount into out.
  void GetEntityHeader(std::int32_t entity, EntityRecord& out) const;

  // ---- Single fields (setters return 1, or 0 for an index outside the table)
  std::int32_t GetEntityColor(std::int32_t entity) const;
  int SetEntityColor(std::int32_t entity, std::int32_t color);
  double GetEntityThickness(std::int32_t entity) const;
  int SetEntityThickness(std::int32_t entity, double thickness);
  double GetEntityLineScale(std::int32_t entity) const;
  int SetEntityLineScale(std::int32_t entity, double scale);
  std::int32_t GetEntityFirstPoint(std::int32_t entity) const;
  std::int32_t GetEntityStringId(std::int32_t entity) const;
  std::int16_t GetEntityGroup(std::int32_t entity) const;
  int SetEntityGroup(std::int32_t entity, std::int16_t group);
  std::int16_t GetEntitySolid(std::int32_t entity) const;
  int SetEntitySolid(std::int32_t entity, std::int16_t solid);
  std::uint16_t GetEntityMaterial(std::int32_t entity) const;
  int SetEntityMaterial(std::int32_t entity, std::uint16_t material);
  // The texture of a plane or grid: the 16 descriptor bytes and the string
  // id of its picture's name (SetEntityTexture), or the bytes alone (a
  // turned texture axis). The drawing is modified; 1, or 0 for an index
  // outside the table.
  int SetEntityTexture(std::int32_t entity, const TextureDescriptor& texture, std::int32_t stringId);
  int SetEntityTextureData(std::int32_t entity, const TextureDescriptor& texture);
  unsigned GetEntityType(std::int32_t entity) const;
  int SetEntityType(std::int32_t entity, unsigned type);
  int GetEntityPointCount(std::int32_t entity) const;
  int SetEntityPointCount(std::int32_t entity, int count);
  int GetEntityLayer(std::int32_t entity) const;
  int SetEntityLayer(std::int32_t entity, int layer);
  int GetEntityFlags(std::int32_t entity) const;
  int SetEntityFlags(std::int32_t entity, int flags);
  int OrEntityFlags(std::int32_t entity, int flags);
  int GetEntitySmooth(std::int32_t entity) const;
  int SetEntitySmooth(std::int32_t entity, int smooth);
  int SetEntityFilled(std::int32_t entity, int filled);
  int GetEntityLineType(std::int32_t entity) const;
  int SetEntityLineType(std::int32_t entity, int lineType);

  // ---- Runs of points -------------------------------------------------------
  // Reads count records from first; records outside the table read as zeros.
  void GetPoints(PointRecord* out, std::int32_t count, std::int32_t first) const;
  // Overwrites count records from first (w kept with keepW, else 0); grows by
  // one block when first + count reaches the capacity. 1, or 0 when refused.
  int PutPoints(const PointRecord* points, std::int32_t count, std::int32_t first, int keepW);
  // x, y, z minus the origin; w and the flag of out are not written.
  void GetPointsRelative(PointRecord* out, std::int32_t count, std::int32_t first) const;
  // x, y, z plus the origin and w (kept or 0); stored flags stay.
  int PutPointsRelative(const PointRecord* points, std::int32_t count, std::int32_t first, int keepW);
  // Bulk appends: grow by one block when the count would reach the capacity.
  int AppendPoints(const PointRecord* points, std::int32_t count, int keepW);
  int AppendPointsXYZ(const double* x, const double* y, const double* z, std::int32_t count);
  int AppendPointsXYZFlags(const double* x, const double* y, const double* z, const std::uint8_t* flags,
                           std::int32_t count);
  int AppendPointsXYZFloat(const float* x, const float* y, const float* z, std::int32_t count);
  // Appends one point, growing only when the table is full; the document
  // stays unmodified.
  int AppendPoint(double x, double y, double z, double w, std::uint8_t flag);

  // ---- Points of one entity -------------------------------------------------
  // count = the defining points copied (pointCount, at most maxPoints).
  void GetEntityPoints(std::int32_t entity, PointRecord* points, std::int32_t& count,
                       std::int32_t maxPoints = INT32_MAX) const;
  // Point n when n < pointCount and the entity has points; else out stays.
  void GetEntityPoint(std::int32_t entity, int n, PointRecord& out) const;
  // count records from firstPoint + offset (pointCount and pointCount + 1
  // reach the extents points).
  void GetEntityPointRange(std::int32_t entity, int offset, std::int32_t count, PointRecord* out) const;
  // Point n minus the origin into out[0..2]; nothing when n is out of range.
  void GetEntityPointRelative(std::int32_t entity, int n, double* out) const;
  // The point of the given column of every row that follows the grid header.
  void GetGridColumn(std::int32_t header, int column, PointRecord* points, std::int32_t& count) const;
  // The closed outline (2 to 5 points) of the cell between rows r, r + 1 and
  // columns c, c + 1; each flag is the hidden mark of the edge leaving it (set:
  // the edge is hidden).
  void GetGridCellPolygon(PointRecord* points, std::int32_t& count, std::int32_t row, int column) const;

  // ---- Low-level entity appends ----------------------------------------------
  // Appends a record filled by the caller (the serial it carries is kept),
  // growing only when the table is full; workValue becomes -1 and workWord 0.
  // With computeExtents its two extents points are appended from its stored
  // points; if that fails its points are dropped and 0 returned.
  int AppendEntityRecord(EntityRecord record, char* text, int computeExtents);
  // Appends the points and the record: pointCount = count, redoMark 0, the
  // serial from the counter (advanced except for a grid row), firstPoint the
  // current point count (-1 for a grid header). keepFlags bit 0 keeps the
  // caller's workValue, bit 1 its workWord.
  int AppendEntityWithPoints(EntityRecord record, char* text, PointRecord* points, std::int32_t count,
                             int keepFlags, int clearPointFlags);
  // Recomputes the entity's two extents points from its stored points:
  // rewrite 0 appends them, rewrite 1 overwrites the existing ones. text:
  // the entity's text when it is not stored yet (a dimension's extents
  // depend on it); null reads the stored one.
  int UpdateEntityExtents(std::int32_t entity, int rewrite, const char* text = nullptr);
  // The boxes of the curves' expansions this drawing made, by entity
  // (document/curvecache.h): the pick index reads and adds to them.
  CurveExtentsCache& CurveExtents() const { return m_curveExtents; }

  // ---- Adding entities and extents -------------------------------------------
  // Adds an entity with the current settings (application colour, line
  // style and smooth switch; the document's layer, material and filled
  // wide-line switch). points: the caller's buffer of 5000 records with the
  // count defining points (for a grid header count is its row count and the
  // points are ignored); on return it holds the expanded geometry. An open
  // plane ring is closed. 1 added; 0 failed, with the tables, counts and
  // serial counter as before.
  int AddEntity(unsigned type, PointRecord* points, std::int32_t count, const std::string& text,
                int clearPointFlags);
  // A polyline (Vector) of the count points of a work buffer, point flags
  // cleared; an entity holds a whole buffer's worth. 1 added; 0 failed.
  int AddPolyline(PointRecord* points, std::int32_t count);
  // Expands points in place by type and appends the two extents points.
  int AppendExtentsPoints(unsigned type, PointRecord* points, std::int32_t count, const std::string& text);
  // Rebuilds the frame points and extents of a symbol insert from its cached
  // symbol drawing (nothing while the symbol is not cached).
  void UpdateSymbolExtents(std::int32_t entity);
  // Copies the record, the defining points and, when length is given, at most
  // *length characters of the text (length becomes the number copied). An
  // entity without points leaves points, text and length untouched.
  void GetEntity(std::int32_t entity, EntityRecord& record, PointRecord* points, char* text,
                 std::int32_t* length) const;
  // GetEntity for a record already read: the points and text only.
  void GetEntityContents(const EntityRecord& record, PointRecord* points, char* text, std::int32_t* length) const;
  // The two stored extents points; 0 for a grid header.
  int GetEntityExtents(std::int32_t entity, PointRecord& min, PointRecord& max) const;
  // The same for an entity whose record is already read.
  int GetEntityExtents(const EntityRecord& record, PointRecord& min, PointRecord& max) const;
  // World-space bounds of the counted entities from their stored extents
  // points; out[0] the minimum, out[1] the maximum. With shown, the bounds
  // for allLayers 0 (the shown layers, as the pictures measure them) go
  // there from the same walk. A large drawing is walked in parts on worker
  // threads, with the same results.
  void GetDrawingBounds(PointRecord* out, int selectedOnly, int noPadding, int allLayers,
                        PointRecord* shown = nullptr) const;
  // Projection of one world point into a view's x, y and depth.
  using ViewProjection = std::function<void(const PointRecord& world, double* view)>;
  // Extents of the expanded geometry of the counted entities, projected by
  // the view's transform (min and max of 3 doubles each). No entities or no
  // projection: (0, 0, 0) and (0.01, 0.01, 0.01).
  void ComputeDrawingExtents(const ViewProjection& project, double* min, double* max, int selectedOnly,
                             int allLayers) const;
  // The same in x and y: rectangle = min x, min y, max x, max y.
  void ComputeViewExtents(const ViewProjection& project, double* rectangle, int selectedOnly, int allLayers) const;
  // Removes every entity whose mark holds all bits of mask, with its points
  // and string, and closes the gaps in both tables; with releaseLinks the
  // linked pictures and symbols are given back. The result of
  // UpdateLayerUsage, or 0 when no work buffer could be had.
  int DeleteMarkedEntities(int mask, int releaseLinks);
  // True when the entity takes part in the drawing-extents queries; with
  // layerStatus (kLayerCount states, as GetLayerStatus gives them) the
  // layers are looked up there.
  bool CountsForExtents(const EntityRecord& record, int selectedOnly, int allLayers) const;
  bool CountsForExtents(const EntityRecord& record, int selectedOnly, int allLayers,
                        const std::uint8_t* layerStatus) const;
  // The entity's extents box (two corners, in place) as the animation mode
  // shows it: the box of its moved corners; unchanged without a matrix.
  void MoveBoxByAnimation(std::int32_t entity, PointRecord* corners) const;

  // ---- Text pool (forwards to the document's TextPool) --------------------------
  std::int32_t AddString(std::string_view text);
  int PutString(std::string_view text, std::int32_t id);
  void FindFreeStringId(std::int32_t& id);
  int GetStringChars(char* buffer, std::int32_t id, int maxLength) const;
  int GetStringCString(std::string& s, std::int32_t id) const;
  int ReadPoolString(std::int32_t offset, char* buffer, int maxLength) const;
  int ReadPoolStringToCString(std::int32_t offset, std::string& s) const;
  int WritePoolString(std::int32_t offset, std::string_view text);
  int DeleteString(std::int32_t id);
  // The entity's whole text by its string id; the length.
  int GetEntityText(std::int32_t entity, char* buffer) const;
  int GetEntityTextCString(std::int32_t entity, std::string& s) const;
  const TextPool& Strings() const { return m_textPool; }

  // ---- Materials (forwards to the document's MaterialTable) ----------------------
  int AddMaterial(MaterialRecord record);
  int IsNewMaterial(const MaterialRecord& record) const;
  std::uint16_t FindMaterial(std::string_view name) const;
  void GetMaterial(std::uint16_t index, MaterialRecord& out) const;
  int SetMaterial(std::uint16_t index, MaterialRecord record);
  // Removes the material; entities of it take "General", later ones move down.
  int DeleteMaterial(std::uint16_t index);
  void RemoveDuplicateMaterials();
  void GetMaterialName(std::uint16_t index, char* buffer) const;
  int SetMaterialName(std::uint16_t index, std::string_view name);
  std::int32_t GetMaterialColor(std::uint16_t index) const;
  int SetMaterialColor(std::uint16_t index, std::int32_t color);
  std::uint8_t GetMaterialLibraryFlag(std::uint16_t index) const;
  std::uint8_t GetMaterialAmbient(std::uint16_t index) const;
  int SetMaterialAmbient(std::uint16_t index, std::uint8_t value);
  std::uint8_t GetMaterialDiffuse(std::uint16_t index) const;
  int SetMaterialDiffuse(std::uint16_t index, std::uint8_t value);
  std::uint8_t GetMaterialContrast(std::uint16_t index) const;
  int SetMaterialContrast(std::uint16_t index, std::uint8_t value);
  std::uint8_t GetMaterialSpecular(std::uint16_t index) const;
  int SetMaterialSpecular(std::uint16_t index, std::uint8_t value);
  std::uint8_t GetMaterialTextureScale(std::uint16_t index) const;
  int SetMaterialTextureScale(std::uint16_t index, std::uint8_t value);
  std::uint8_t GetMaterialTextureType(std::uint16_t index) const;
  int SetMaterialTextureType(std::uint16_t index, std::uint8_t value);
  std::uint8_t GetMaterialByte9(std::uint16_t index) const;
  int SetMaterialByte9(std::uint16_t index, std::uint8_t value);
  std::uint8_t GetMaterialByte10(std::uint16_t index) const;
  int SetMaterialByte10(std::uint16_t index, std::uint8_t value);
  const MaterialTable& Materials() const { return m_materials; }
  // Adds every material's name in table order; the index of the entry that
  // bears the name of the current material, or -1.
  int FillMaterialCombo(platform::ListBoxSink& combo) const;

  // ---- Layers and lights ------------------------------------------------------------
  // Status byte of layer 0..255 (LayerStatusBit); 0 without a layer table.
  int GetLayerStatus(int layer) const;
  // Stores the low byte of status.
  void SetLayerStatus(int layer, int status);
  std::string GetLayerName(int layer) const;
  // Names keep at most 20 characters.
  void SetLayerName(int layer, std::string_view name);
  // Recomputes every layer's has-entities bit from the entities; 1, or 0
  // without a layer table.
  int UpdateLayerUsage();
  bool GetLight(int index, LightRecord& out) const;
  bool SetLight(int index, const LightRecord& light);
  // Copies the application's current colour into m_crColor when they differ.
  void SyncCurrentColor();
  void UpdateCurrentColor() { SyncCurrentColor(); }
  // The text font face of the document.
  std::string GetTextFontName() const { return m_strFontName; }

  // ---- Colour table ----------------------------------------------------------------
  static constexpr int kPaletteEntries = 256;
  // Builds the 256-entry colour table from the main frame's colour block;
  // entries 0..lastIndex are then replaced by the given RGB triples when
  // lastIndex is non-zero and the fixed-palette flag is clear.
  void BuildPalette(const std::uint8_t* rgb, int lastIndex);
  // RGB bytes of one entry.
  const std::uint8_t* PaletteEntry(int index) const { return &m_palette.rgb[static_cast<std::size_t>(index) * 3]; }
  bool IsPaletteMade() const { return m_palette.made; }
  bool IsFixedPalette() const { return m_palette.fixed; }
  void SetFixedPalette(bool fixed) { m_palette.fixed = fixed; }

  // ---- Views ------------------------------------------------------------------------
  // The active view of the main frame's active drawing window when it shows
  // this document, else null.
  CHALVView* ActiveDrawingView() const;

  // ---- Linked files -----------------------------------------------------------------
  LinkCache& PictureLinks() { return m_linkedFiles.pictureLinks; }
  LinkCache& SymbolLinks() { return m_linkedFiles.symbolLinks; }
  bool FindSymbol(std::string_view fileName) const { return m_linkedFiles.symbolLinks.Contains(fileName); }
  void ReleaseSymbol(std::string_view fileName) { m_linkedFiles.symbolLinks.Release(fileName); }
  void ReleasePicture(std::string_view fileName) { m_linkedFiles.pictureLinks.Release(fileName); }
  void ReleaseAllSymbols() { m_linkedFiles.symbolLinks.ReleaseAll(); }
  void ReleaseAllPictures() { m_linkedFiles.pictureLinks.ReleaseAll(); }

  // ---- Blocks of later operations -------------------------------------------------
  platform::MemHandle CommandStackBlock() const { return m_commandStack.Handle(); }
  platform::MemHandle GroupIdBlock() const { return m_groupIds.Handle(); }
  platform::MemHandle SolidIdBlock() const { return m_solidIds.Handle(); }
  platform::MemHandle SelectionListBlock() const { return m_selectionList.Handle(); }
  platform::MemHandle PickListBlock() const { return m_pickList.Handle(); }
  platform::MemHandle PathStringBlock() const { return m_pathStrings.Handle(); }
  platform::MemHandle DefaultViewBlockHandle() const { return m_defaultView.Handle(); }
  StoreTables& UndoTables() { return m_undo; }
  StoreTables& RedoTables() { return m_redo; }
  // The path string of kind 0 (file being opened or saved), 1 or 2.
  std::string GetPathString(int kind) const;
  void SetPathString(int kind, std::string_view path);
  bool GetDefaultView(DefaultViewBlock& out) const;

  // ---- Document settings --------------------------------------------------------
  // Named after their automation properties; the prefix gives the type (m_b
  // bool, m_n 16- or 32-bit integer, m_w unsigned 16-bit, m_d double, m_cr
  // palette-relative colour, m_str text). Lengths are in internal units:
  // divided by m_dDrawingUnit where the application keeps them per unit.
  double m_dDrawingUnit = 8.0;
  bool m_bDraftingMode = false;
  std::int32_t m_n2DDrawing = 0;
  std::int32_t m_crColor = 0x02000000;
  std::uint16_t m_wMaterial = 0xFFFF;
  std::int16_t m_nLayer = 1;
  std::int16_t m_nLineType = 0;
  double m_dLineThickness = 0.0;
  double m_dLineScale = 0.0;
  bool m_bFilledWideLine = false;
  bool m_bFillText = false;
  std::int32_t m_nFillOutlineText = 0;
  bool m_bSmoothSurface = false;
  bool m_bMultipleLayer = true;
  std::int16_t m_nDimPrecision = 0;
  std::int16_t m_nAngDimPrecision = 0;
  std::int16_t m_nDimensionType = 0;
  bool m_bStaticDimension = false;
  double m_dDimensionTextSize = 0.0;
  double m_dDimensionOvershoot = 0.0;
  double m_dDimensionGap = 0.0;
  double m_dDimArrowheadScale = 0.0;
  std::int16_t m_nDimArrowheadType = 0;
  double m_dArrowSize = 0.0;
  double m_dMeasureUnit = 1.0;
  double m_dTextSize = 0.0;
  double m_dTextAngle = 0.0;
  std::int16_t m_nGridType = 0;
  bool m_bShowGrid = false;
  bool m_bShowSnapGrid = false;
  double m_dGridSize = 0.0;
  double m_dSnapGridSize = 0.0;
  // Display and snap grid as the application keeps them (not per unit).
  double m_dDisplayGridSize = 0.0;
  std::int32_t m_nDisplayGridExtent = 0;
  std::int32_t m_nDisplayGridType2 = 0;
  PointRecord m_displayGridCenter{};
  double m_dSnapGridSpacing = 0.0;
  bool m_bShowAttribute = false;
  bool m_bSaveParameter = false;
  bool m_bMathematicalAngle = true;
  std::int16_t m_nSound = 0;
  std::int16_t m_nPolygonSide = 0;
  std::int16_t m_nPointType = 0;
  std::int16_t m_nCursorMoveMode = 0;
  double m_dLCursorStepSize = 0.0;
  double m_dSCursorStepSize = 0.0;
  bool m_bEnableCrosshair = false;
  bool m_bMirrorText = false;
  std::int16_t m_nCoordinateSystem = 0;
  std::int16_t m_nScaleMode = 0;
  double m_dPrinterTopMargin = 0.0;
  double m_dPrinterBottomMargin = 0.0;
  double m_dPrinterLeftMargin = 0.0;
  double m_dPrinterRightMargin = 0.0;
  bool m_bPrintCentered = false;
  bool m_bPrintFitToPaper = false;
  bool m_bPrintConsiderAll = false;
  std::int16_t m_nPrintPanelMark = 0;
  bool m_bPrintPanelNumber = false;
  std::int16_t m_nPrintOutputFormat = 0;
  std::int32_t m_crBrushColor = 0;
  std::int32_t m_crRubberbandColor = 0;
  std::int32_t m_crGridColor = 0;
  std::int32_t m_crPointColor = 0;
  std::int32_t m_crBackgroundColor = 0;
  std::int32_t m_crHiliteColor = 0;
  std::int32_t m_crHandleColor = 0;
  std::int32_t m_crCursorColor = 0;
  std::int32_t m_crCursor3DXColor = 0;
  std::int32_t m_crCursor3DYColor = 0;
  std::int32_t m_crCursor3DZColor = 0;
  // Defaults of new dimensions, texts and attributes: the copy the drawing
  // code uses and the copy beside the automation properties.
  std::array<KindDefaults, kDefaultsKindCount> m_kindDefaults{};
  std::array<KindDefaults, kDefaultsKindCount> m_autoKindDefaults{};
  std::string m_strTextDefaultFont;
  std::int32_t m_nTextDefaultStyle = 0;
  std::int32_t m_nTextDefaultAlign = 0;
  double m_dTextDefaultSize = 0.0;
  double m_dTextDefaultAngle = 0.0;
  std::string m_strFontName;
  std::int32_t m_nUseBoundingBox = 0;
  std::int32_t m_nUseSingleLine = 0;
  // Handle1X, Handle1Y, Handle1Z, ... Handle3Z.
  std::array<double, 9> m_dHandle{};
  bool m_bSilentMode = false;
  bool m_bShowErrorMessage = false;
  // Automation ReturnValue: -1 after a failed command.
  std::int32_t m_nReturnValue = 0;
  // Input state of the running command; -1 after a failed command.
  std::int32_t m_nPendingInput = 0;
  bool m_bSaveEmptyFile = false;
  bool m_bAnimationMode = false;
  std::int32_t m_nAnimationFrameCur = 0;
  std::int32_t m_nRubberType = 0;
  std::string m_strPrompt;

  // ---- Texts and arrays of the commands -----------------------------------------
  std::string m_strPathName;
  std::string m_strFileName;
  std::string m_strAutoSaveFile;
  std::string m_strPrintName;
  std::string m_strDefaultViewName;
  std::array<std::string, 4> m_strCommandText;
  std::array<std::vector<std::string>, 3> m_commandStrings;
  std::array<std::vector<std::uint16_t>, 3> m_commandWords;
  std::vector<std::uint8_t> m_commandBytes;

  // ---- Working state ----------------------------------------------------------------
  // State word: bit 0 set at construction; bits 1 to 6 the missing-file state.
  std::uint32_t m_dwState = 0;
  std::int32_t m_nDocumentNumber = 1;
  // The embedding state: whether the drawing serves a container and how
  // the container shows it.
  struct EmbeddingState {
    bool createdForContainer = false;  // made or opened for a container, not by the user
    bool inPlaceAtCreation = false;    // the program edited in place when it was made
    std::int32_t itemExtent[2] = {200, 200};
    std::int32_t tileMode[2] = {0, 0};  // [0] the views' tile mode, [1] 1 when proportional
  };
  EmbeddingState m_embedding;
  std::uint16_t m_wRunningCommand = kCmdSelect3D;
  // stages: switches the running command to a variant of itself: the id
  // only (no stack entry, no option box).
  void SetCurrentCommandId(std::uint16_t id) { m_wRunningCommand = id; }
  bool m_bCommandFinished = false;
  bool m_bBusy = false;
  // The command engine's working state.
  struct CommandEngineState {
    std::uint16_t pendingSnap = 0;
    std::uint16_t lastRepeatCommand = 0;
    // The running command's option box and, for 10317 and 10343, the slide
    // template box; the document owns both.
    CCommandOptionDialog* optionBoxes[2] = {nullptr, nullptr};
    // Set by an executor that has already told the user why it stopped (or
    // was cancelled): the dispatch then shows no "Command failed!".
    bool quietFailure = false;
    // The command whose rubber band its start already drew (points handed
    // over by a macro or automation): the feedback the command's road
    // shows after the start is on the screen then, and another draw would
    // take it away.
    std::uint16_t bandShownByStart = 0;

    double referencePoint[3] = {-100000.0, -100000.0, -100000.0};
    // Working switches of the command engine, views, text engine, shading
    // and importers (1 after the reset).
    std::array<std::int32_t, 11> workSwitches{};
    std::string recorderTempFile;
  };
  CommandEngineState m_engine;
  // The live input's state that belongs to the drawing rather than to one
  // of its views.
  struct LiveInputState {
    CHALVView* clickedView = nullptr;  // took the last click while the feedback was hidden
    CHALVView* cursorView = nullptr;   // ran SetCursorPointInViews last
    bool altPan = false;               // Pan runs because Alt is held
    bool playback = false;             // a recorded video or a walk-through plays in the views
    // The rotation reference of the Selection Rotate family: a kind word
    // (cleared by the moves) and the point.
    std::int32_t rotationReferenceKind = 0;
    PointRecord rotationReference{0.0, 0.0, 0.0, 1.0, 0};
    bool traceEraseBand = false;  // erase the band before the trace list completes
  };
  LiveInputState m_input;
  // A Set View (10301) or Walk-Through (10657) run: each box's closed flag
  // (false while its box is open, true once OK or Cancel closed it) and the
  // drawing state of the views meanwhile (7 while they are put back, else 1).
  struct ViewRunState {
    bool setViewClosed = true;
    bool walkThroughClosed = true;
    std::int32_t drawingState = 1;
  };
  ViewRunState m_viewRun;
  std::int32_t m_nUndoSteps = 0;
  std::int32_t m_nRedoSteps = 0;
  // The animation state: the keys read with the drawing and the frame shown.
  struct AnimationState {
    std::int32_t lastFrame = 9999;
    std::int32_t keyframeCount = 0;
    std::int32_t frame = 0;
    bool playing = false;  // an animation plays
  };
  AnimationState m_animation;
  // The importers' state: their scales, values and mode.
  struct ImportState {
    double scale[2] = {1.0, 1.0};
    float values[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    std::int16_t mode = 1;
  };
  ImportState m_import;
  // Auto trace (halvdoc_autotrace.cpp): the tolerances and switches the
  // Auto Trace dialog edits, the source bitmap entity (-1 none), the region
  // colour shown by the dialog's swatch and the colours picked from the
  // picture.
  struct TraceSettings : core::TraceSettings {
    std::int32_t source = -1;
  };
  TraceSettings m_trace;
  platform::ColorRef m_traceRegionColour = 0x02000000u;
  core::TraceColourList m_traceColours;
  // Auto Trace Bitmap (10651): opens the Auto Trace dialog when none is
  // shown (and there is a window system), else traces (TraceBitmapEntity).
  int AutoTraceBitmap();
  // Traces the source bitmap entity's outline of the picked colours into
  // polylines and curves of one new group, one undo step: 0 without a
  // source bitmap entity or when it has no size on the screen, else 1 (also
  // after messages 64208 and 64238).
  int TraceBitmapEntity();
  // Fills the colour list from the source entity's picture at fractions of
  // it (from its left and top), by the colour sample size.
  void PickTraceColours(double fx, double fy);
  // The source entity's picture at its size on the screen (nearest pixel),
  // with that size and its top-left client pixel; false without a source
  // bitmap entity, a view, a size or a picture.
  bool TracePictureOnScreen(std::vector<std::uint32_t>& pixels, int& width, int& height, int& left, int& top);
  // Raster images (halvdoc_images.cpp). The picture file chosen for Load
  // Image File: its format, depth and size from its headers.
  platform::ImageFileInfo m_imageFileInfo;
  // The image open dialog (title string, its flags); false when cancelled.
  bool ChooseImageFile(std::string& name, unsigned titleId, std::uint32_t flags);
  // Chooses a file when name is empty, then reads its headers into
  // m_imageFileInfo; false when cancelled or the headers give no size.
  bool PrepareImageFile(std::string& name);
  // Load Image File (10209): the file named by the command text or chosen,
  // placed by one or two points.
  void OnLoadImageFile();
  // Adds a bitmap entity of the file at the points (one or two) of the
  // active view, held or referenced by the open dialog's choice.
  bool PlaceBitmapAtPoints(const std::string& fileName, PointRecord* points, std::int32_t count);
  // The bitmap entity of the four corners from the placing points (room for
  // four in points); the result of AddEntity.
  int AddImageEntity(CHALVView& view, PointRecord* points, std::int32_t count, int width, int height,
                     const std::string& name);
  // The image save dialog; the chosen file, its format code and extension.
  bool ChooseSaveImageFile(std::string& name, std::uint32_t flags, int& code, std::string& extension);
  // Scan Image (10638, halvdoc_scan.cpp): one scan from the chosen scanner
  // as a bitmap entity at the active view's top-left; true also after the
  // failure message (64237) or a cancel, false when keeping the scan or
  // adding the entity failed.
  bool ScanImage();
  // Select Scanner Source (10639): the scanners there are, in a list; true
  // when one was chosen (it is remembered in the settings file).
  bool SelectScanSource();
  // Writes the view's picture, or the part two points span, as an image
  // file (the name given, else chosen); false when nothing was written.
  bool CaptureViewToImageFile(CHALVView& view, std::string& name, const PointRecord* points, std::int32_t count,
                              bool given);
  // Save Image File (10208).
  int SaveImageFile(PointRecord* points, std::int32_t count);
  SelectionFilter m_selectionFilter;
  // The animation's current state: the matrix and transform record the
  // drawers apply while the animation mode flag is set (identity and the
  // reset record after a reset), and the per-entity matrices.
  double m_animationMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  AnimationTransform m_animationTransform = ResetAnimationTransform();
  EntityMatrixList m_entityMatrices;
  void SetAnimationMatrix(const double* matrix16);
  void GetAnimationMatrix(double* out16) const;
  void SetAnimationTransform(AnimationTransform record) { m_animationTransform = record; }
  // Drops the entity's per-entity matrix slot (every slot keyed to it).
  void RemoveEntityMatrix(std::int32_t entity);
  // Whether entities are shown through their matrices now (the animation
  // mode, with any matrix).
  bool AnimatesEntities() const {
    return m_bAnimationMode && m_entityMatrices.Count() > 0 && m_nStoredGeometryScopes == 0;
  }
  // While one lives the entities count where they are stored, whatever the
  // animation mode shows: the writers of files measure the stored drawing.
  class StoredGeometryScope {
   public:
    explicit StoredGeometryScope(const CHALVDoc& doc) : doc_(doc) { ++doc_.m_nStoredGeometryScopes; }
    ~StoredGeometryScope() { --doc_.m_nStoredGeometryScopes; }
    StoredGeometryScope(const StoredGeometryScope&) = delete;
    StoredGeometryScope& operator=(const StoredGeometryScope&) = delete;

   private:
    const CHALVDoc& doc_;
  };
  mutable std::int32_t m_nStoredGeometryScopes = 0;
  // While one lives the entity and point tables and the texts are pinned:
  // a pass that reads every record (a save, a picture) takes no lock pair
  // per access, and a worker reading beside it touches no lock count.
  class RecordPassScope {
   public:
    explicit RecordPassScope(const CHALVDoc& doc)
        : entities_(doc.m_entities), points_(doc.m_points), texts_(doc.m_textPool) {}

   private:
    TablePin<EntityTable> entities_;
    TablePin<PointTable> points_;
    TablePin<TextPool> texts_;
  };
  // The matrix the entity is shown, measured and picked through in the
  // animation mode (a grid row's is its header's); false outside the mode
  // or without one.
  bool AnimatedMatrixOf(std::int32_t entity, double* out16) const;
  // The same for an entity whose type is in hand (the drawers ask once per
  // entity drawn).
  bool AnimatedMatrixOf(std::int32_t entity, unsigned type, double* out16) const;
  // Moves the entity's points by that matrix, in place; false (the points
  // as they were) without one.
  bool ApplyAnimatedMatrix(std::int32_t entity, PointRecord* points, std::int32_t count) const;
  bool ApplyAnimatedMatrix(std::int32_t entity, unsigned type, PointRecord* points, std::int32_t count) const;
  // infobox: the animation commands' state: the drawing's keyframes with
  // the hidden-line and shaded frame switches (at most one of them on), the
  // playback loop switch, where the template question stands on leaving the
  // mode, and the template name (emptied on entering it).
  AnimationKeys m_animationKeys;
  bool m_bAnimationLoop = false;
  AnimationTemplateState m_animationTemplateState = AnimationTemplateState::kAsk;
  std::string m_strAnimationTemplateName;
  // Frees every keyframe (the keyframe count becomes 0).
  void FreeKeyframes();
  // Frees the per-entity animation matrices.
  void FreeEntityMatrices();
  // Empties the keyframes, their display switches, the loop switch and the
  // template state and name (the drawing's reset).
  void ResetAnimationCommandState();
  // ---- Keyframe animation (halvdoc_keyframes.cpp; the arithmetic in
  // keyframes.h) ----
  // Brings the animated entities, the active view's camera and the lights to
  // the current frame (m_animation.frame); does not redraw. Nothing with
  // fewer than two keyframes.
  void ShowAnimationFrame();
  // Records the drawing's state as a keyframe at the current frame (merged
  // into one already there); nothing without a recordable entity or memory.
  void RecordKeyframe();
  // Deletes the keyframe at the current frame; false when there is none.
  bool DeleteKeyframe();
  // Copies the keyframe of frame source to frame target; false when the
  // target holds one, the source none, or memory fails.
  bool CopyKeyframe(std::int32_t target, std::int32_t source);
  // The lights of the keyframe that holds at the frame become the drawing's.
  void ApplyKeyframeLights(std::int32_t frame);
  // The entity's moving centre at the frame; false when it has none there.
  bool InterpolateKeyframePosition(std::int32_t entity, std::int32_t frame, double* x, double* y, double* z) const;
  // The keyframes changed: every view's temporary film is stale and leaving
  // the mode asks for the template again.
  void MarkAnimationChanged();

  // Points entered so far for the running command (kept by the command's
  // entered-point list).
  std::int32_t m_nEnteredPoints = 0;
  // Reference points kept with the copied or inserted drawing (Paste,
  // Merge, Insert and Load Symbol take that many points).
  std::int32_t m_nKeptReferencePoints = 0;
  // Move takes one point instead of one per selection reference point.
  bool m_bOnePointMove = false;
  // Points the macro runner asks command 10370 for.
  std::int32_t m_nMacroPointsWanted = 0;
  // Trace point list: a movable block of an int32 capacity, an int32 count
  // and then the points.
  platform::MemBlockOwner m_tracePoints;
  // tabletState: 0 off, 3 waiting for the two calibration corners, 1 tracing.
  std::int32_t m_nTabletState = 0;
  // modes: the display switches of the mode commands, the section render
  // switch (the renderer's smoothing-links flag: 1 for the Gouraud and
  // Phong methods, whose corner normals follow their neighbours; 0 for
  // Quick shading and hidden-line removal), the
  // close-after-stop switch (1 Close asked during playback, 2 the frame's
  // close) and the length MeasurePickedEntityLength measured last.
  bool m_bPaletteShown = false;
  bool m_bObjectsAsBitmap = false;
  std::int32_t m_nSectionRender = 1;
  std::int32_t m_nCloseAfterStop = 0;
  double m_dMeasuredLength = 0.0;
  // Measures the entity nearest to the point in the active view (0 when
  // none is near).
  void MeasurePickedEntityLength(PointRecord point);
  // tablet: the tracing context of command 10507 (null while tracing is off),
  // the puck button actions taken from the user's settings when it opened,
  // and the calibration: world units per output unit and the world point of
  // the output origin (kept until the next calibration).
  std::unique_ptr<platform::TabletContext> m_tabletContext;
  platform::TabletButtonActions m_tabletButtons;
  double m_tabletScale = 1.0;
  PointRecord m_tabletOrigin{0.0, 0.0, 0.0, 1.0, 0};

  // ---- Measurements of entities (the geometry lives in core/measure) ----------------
  double GetEntityLength(EntityRecord entity) const;
  void GetArcMeasures(EntityRecord entity, double& radius, double& start, double& sweep,
                      double& arcLength) const;
  void GetEllipseMeasures(EntityRecord entity, double& firstSemiAxis, double& secondSemiAxis, double& start,
                          double& sweep, double& perimeter) const;
  void GetEntitySizeParams(EntityRecord entity, double& a, double& b, double& c) const;
  int GetSelectionSmoothState() const;

  // ---- Undo and redo (the store's work lives in document/undostore) ----------------
  int SaveUndoForCommand(std::uint16_t command, const PointRecord* points, std::int32_t count);
  void FinishUndoStep();
  int Undo(bool keepRedo = true);
  int Redo();
  void ClearUndoHistory();

  // ---- Drawing passes and the selection hit test ---------------------------------
  // Flags, filters and hit kinds: document/drawall.h.
  // Pen width of an entity: the rounded thickness for line-like types, else 1.
  static int GetPenWidth(unsigned type, float lineThickness);
  // The screen pass; clipBox is four doubles in view coordinates or null.
  void DrawAllEntities(platform::DeviceContext* dc, CHALVView* view, const double* clipBox, int drawFlags,
                       const std::uint8_t* typeFilter);
  // The printing pass: layer by layer, no selection colour, no break polling.
  void PrintAllEntities(platform::DeviceContext* dc, CHALVView* view, const double* clipBox, int unused,
                        const std::uint8_t* typeFilter);
  // Everything but the selection (skipMarked: leave out marks 0x08 instead).
  void DrawUnselectedEntities(platform::DeviceContext* dc, CHALVView* view, int skipMarked, int noBreak,
                              const double* clipBox);
  // Clears point-selection bits (flags 0x01 bit 0, 0x02 bit 1, 0x04 skip
  // selected) of every entity whose type is in typeCodes (null: all).
  void ClearPointSelectionMarks(int flags, const char* typeCodes);
  // The 8-point box of a text, attribute or bitmap as seen in the view; 1.
  int GetTextBoxPoints(CHALVView* view, std::int32_t entity, PointRecord* out8) const;
  // Where the cursor hits the selection (SelectionHitKind); may snap cursor.
  int PickSelectionHandle(CHALVView* view, PointRecord& cursor, std::int32_t& entity, std::int32_t& position) const;
  // The direct-manipulation command a press there starts (0 none); keeps
  // the pick in m_dragPick.edit and, for a drag of the selection, m_dragPick.box.
  std::uint16_t HitTestSelection(CHALVView* view, PointRecord cursor, int keyFlags);
  // Views draw into their back buffers too while set.
  std::int32_t m_nBackBufferDrawing = 0;
  // Set while the shaded picture of the views shows the drawing as it is;
  // an edit repainted by box clears it.
  std::int32_t m_nShadedImageValid = 0;
  // Bit 0: draw every entity without the clip test.
  std::int32_t m_nClipOption = 0;
  // Set while an exporter draws the drawing (selected entities keep colour).
  std::int32_t m_nExportDrawing = 0;
  // Set while a preview picture of the drawing is rendered (nothing clipped).
  std::int16_t m_nPreviewRendering = 0;
  // Set while the drawing is written as a metafile.
  std::int32_t m_nMetafileOutput = 0;
  // The embedded server item while the document serves a container; null.
  void* m_pServerItem = nullptr;
  // The pick state of a direct manipulation: what a press on the selection
  // hit and, for a drag of the selection, its box.
  struct DragPickState {
    DragEditBlock edit{};
    DragBoxBlock box{};
  };
  DragPickState m_dragPick;
  // Set while the selection is moved or copied by dragging it (from the
  // press on its handle to the release); the Rotate and Scale boxes opened
  // meanwhile keep to what a drag can do.
  bool m_bDragging = false;
  // ---- Rotate drag (halvdoc_rotatecmds.cpp, the rotate preview) ----
  // The turn the rotate drag shows, worked out while
  // m_input.rotationReferenceKind is 0 and reused while it is 1: the unit
  // direction of the axis and the angle in radians; the current drag point
  // (the start point is m_input.rotationReference) and the three axis
  // directions the command starts from.
  struct RotationDragState {
    PointRecord axis{0.0, 0.0, 1.0, 0.0, 0};
    double angle = 0.0;
    PointRecord current{0.0, 0.0, 0.0, 1.0, 0};
    PointRecord axisPoints[3]{{1.0, 0.0, 0.0, 0.0, 0}, {0.0, 1.0, 0.0, 0.0, 0}, {0.0, 0.0, 1.0, 0.0, 0}};
  };
  RotationDragState m_rotationDrag;
  // ---- end of rotate drag ----

  // ---- Merge (halvdoc_merge.cpp) ---------------------------------------------------
  // The first stage of Merge (10043, 10185, 10412): the file named by the
  // command's text, or chosen in the open dialog, has its outline read into
  // the drag box, and the document's current command becomes 10043 so that
  // the views drag it and the completion inserts the drawing.
  void OnMerge();
  // Reads the extents and handle points of a drawing file (or of the open
  // drawing of that path) into the drag box, relative to its lower corner,
  // and keeps the name as the application's merge file name. A file that
  // is neither there nor open is reported and the command cancelled (-1);
  // 1 when the box was read, 0 when the file could not be read as a drawing.
  int LoadMergeExtents(const std::string& fileName);
  // The symbol commands: Load Symbol of the File menu (10711: a symbol, or
  // the drawing exploded, by the dialog's choice) and Load Symbol (10471),
  // whose first stage reads the symbol file's extents into the drag box
  // (1 read; 0 reported as no symbol and the command cancelled; -1 a file
  // that is not there, reported and cancelled). InsertSymbol adds the
  // Symbol entity at the entered handle points: 1, or 0 with nothing added.
  void OnInsertSymbolFile();
  void OnLoadSymbol();
  int LoadSymbolExtents(const std::string& fileName);
  int InsertSymbol(const std::string& fileName, const PointRecord* points, std::int32_t count);
  // A copy of the document's full path name.
  std::string GetPathNameCopy() const { return m_strPathName; }

  // ---- Paste (halvdoc_paste.cpp) ---------------------------------------------------
  // Paste in two stages. The first (10006, 57637) starts the command and
  // reads what the clipboard holds into the drag box: the program's own
  // drawing (its extents and handle points, relative to its lower corner),
  // else the block the text's lines will cover; with nothing usable the
  // command is cancelled. The second runs from the command's completion.
  void OnEditPaste();
  // Enables the item when the clipboard holds the program's drawing or text.
  void OnUpdateEditPaste(DocCommandUpdate& item) const;
  // Reads the clipboard's drawing into the document at the entered points
  // (up to three, already mapped through the drag box's handle frame), or
  // adds the clipboard's text lines at the first point. A damaged or
  // foreign drawing is reported and leaves the drawing unchanged. 1 when
  // something was pasted.
  int PasteDrawingFromClipboard(PointRecord* points, std::int32_t count);

  // ---- Selection, group and solid ids; command stack and entered points ----------
  // The selection's corners and handle points (and a saved copy of the
  // previous selection's).
  struct SelectionHandles {
    PointRecord minCorner{};
    PointRecord maxCorner{};
    std::int32_t count = 0;  // 0 to 3
    PointRecord points[3]{};
  };

#pragma pack(push, 1)
  // A picked item of a command: the entity, the picked point and further
  // bytes kept as given.
  struct CommandItem {
    std::int32_t entity;
    PointRecord point;
    std::uint8_t extra[37];
  };
  // State of one command on the command stack.
  struct CommandStackEntry {
    std::uint16_t commandId;
    std::uint16_t startFlags;  // 0x0800 macro, 0x4000 automation, 0x0200 interrupted
    std::int32_t dialogShown;
    std::int32_t pointCount;
    PointRecord points[5000];
    char text[260];
    std::int32_t itemCount;
    CommandItem items[4];
  };
#pragma pack(pop)
  static constexpr std::int32_t kCommandMaxPoints = 5000;
  static constexpr int kCommandMaxItems = 4;
  static constexpr std::uint16_t kStartByMacro = 0x0800;
  static constexpr std::uint16_t kStartByAutomation = 0x4000;
  static constexpr std::uint16_t kStartInterrupted = 0x0200;
  static constexpr std::uint16_t kStartByTypedLine = 0x8000;
  static constexpr int kClearSelectionNoInfoBox = 0x800;

  // Empties the selection list, both handle blocks, the group and solid id
  // sets and their names (for the document reset).
  void ResetSelectionState();
  // -- Selection: the mark bits are the truth; the list is a short index.
  int HasSelection() const;
  // Lowest selected index (grid rows included); index -1 when none.
  int FindFirstSelected(std::int32_t& index) const;
  // Selected entities other than grid rows.
  int CountSelected() const;
  // Index + 1 of the n-th (1-based) selected entity other than grid rows; 0.
  std::int32_t FindNthSelected(std::int32_t n) const;
  // Adds (bit 0 of add) or removes one entity from the list; marks untouched.
  void SetSelectionListMember(std::int32_t entity, int add);
  void RebuildSelectionList();
  // flags without 0x01 (and not 0): clears those mark bits everywhere;
  // otherwise deselects everything, keeping it as the previous selection.
  void ClearSelection(int flags);
  // swap: exchanges current and previous selection; else the current one
  // becomes the previous one too.
  void RestoreSelection(int swap);
  void SetSelectedSmooth(int flag);
  // What the selection holds (halvdoc_selection.cpp): counts by type, the
  // shared group or solid, the one grid header and the first index, kept
  // as entities are selected and deselected; a summary made stale by a
  // whole-table change is built again here by one walk.
  const SelectionSummary& GetSelectionSummary() const;
  // Tells the summary that the selection may have changed in ways it did
  // not see (marks rewritten in bulk, entities moved or deleted).
  void InvalidateSelectionSummary() const {
    m_selectionSummaryValid = false;
    ++m_selectionStamp;
  }
  // Advances whenever a selected entity, or which entities are selected,
  // may have changed: the Info box refreshes when it moved.
  std::uint64_t SelectionStamp() const { return m_selectionStamp; }
  // The selection list's count and its stored indices.
  std::int32_t GetSelectionListCount() const;
  std::vector<std::int32_t> GetSelectionListIndices() const;
  SelectionHandles& Handles() { return m_handles; }
  const SelectionHandles& SavedHandles() const { return m_savedHandles; }
  // The drawing's own handle points (Set Drawing Handles), written with the
  // drawing as the points a merge or an insert of it lands on.
  struct DrawingHandleList {
    std::int32_t count = 0;  // 0 to 3
    PointRecord points[3]{};
  };
  DrawingHandleList& DrawingHandles() { return m_drawingHandles; }
  const DrawingHandleList& DrawingHandles() const { return m_drawingHandles; }

  // -- Group and solid ids 1..10240 (0 = none).
  void ClearGroupIds();
  void ClearSolidIds();
  int GetFreeGroupId() const;
  int GetFreeSolidId() const;
  void UseGroupId(int id);
  void UseSolidId(int id);
  void FreeGroupId(int id, int reset);
  void FreeSolidId(int id, int reset);
  bool AnyGroupIdUsed() const { return m_groups.anyUsed; }
  int IsGroupIdUsed(int id) const;
  int HasSolidIds();
  int IsSolidIdUsed(int id) const;
  void RenumberGroups(std::int32_t first, std::int32_t end);
  void RenumberSolids(std::int32_t first, std::int32_t end);
  void RenumberGroupsInRange(std::int32_t first, std::int32_t last);
  void RenumberSolidsInRange(std::int32_t first, std::int32_t last);
  // Gives the entities from first on whose solid id lies outside 1..10240
  // fresh ids (what a reader does with a drawing it read).
  void FreshenForeignSolidIds(std::int32_t first);
  int SetGroupName(int id, const std::string& name);
  int SetSolidName(int id, const std::string& name);
  const std::vector<std::uint16_t>& GroupNameIds() const { return m_groups.ids; }
  const std::vector<std::string>& GroupNames() const { return m_groups.names; }
  const std::vector<std::uint16_t>& SolidNameIds() const { return m_solids.ids; }
  const std::vector<std::string>& SolidNames() const { return m_solids.names; }

  // -- Switches.
  void SetMultipleLayer(int on);
  // Only the stored switch: the redrawing toggle needs a view.
  void SetShowAttribute(int on, int redraw);

  // -- Command stack: top -1 = no entry, 0 = the base entry.
  std::int32_t GetCommandStackTop() const;
  // Pushes an entry (growing the block by one entry); 0 when refused.
  int PushCommandEntry(std::uint16_t commandId, std::uint16_t startFlags);
  // Pops the top entry; 0 when there is none.
  int PopCommandEntry();
  int GetCommandText(std::string& out) const;
  void SetCommandText(std::string_view text);
  void SetCommandPath(std::string path);
  int GetStartFlags4800() const;
  int GetStartFlag4000() const;
  int GetStartFlag0800() const;
  std::int32_t GetCommandStackValue() const;
  void SetCommandStackValue(std::int32_t value);
  int GetCommandItems(CommandItem* out, int maximum) const;
  void SetCommandItem(const CommandItem& item, int slot);
  std::uint16_t GetCommandIdAt(std::int32_t entry) const;
  int SetCommandIdAt(std::int32_t entry, std::uint16_t id);
  std::int32_t GetCommandPointCountAt(std::int32_t entry) const;
  int SetStartFlagsAt(std::int32_t entry, std::uint16_t flags);
  // 0 for an index out of range.
  std::uint16_t GetStartFlagsAt(std::int32_t entry) const;
  void SetCommandPoints(const PointRecord* points, std::int32_t count);
  int AddCommandPoint(PointRecord point);
  int AddCommandPointFromView(PointRecord point, int markFlag);
  int GetLastCommandPoint(PointRecord& out) const;
  // Empties the running command's entered points (the stack entry stays).
  void ClearCommandPoints();
  // Enter (10073), Escape (10070) and the focus cycle (10206): they act by
  // where the keyboard focus is (halvdoc_enterescape.cpp).
  void OnEnter();
  void OnEscape();
  void OnCycleFocus();
  // The focus they read and move; null: the program's (ProgramInputFocus).
  InputFocusAccess* m_pInputFocus = nullptr;
  // Takes the last point off the top entry, its item count capped at the
  // points left, and lowers the entered-point count; 0 when it holds none.
  int DropLastCommandPoint();
  // Points of one entry (count points from the first); 0 out of range.
  int GetCommandPointsAt(std::int32_t entry, PointRecord* out, std::int32_t maximum) const;
  void SetHandlePoints(const PointRecord* points, std::int32_t count);
  // Dialog-shown setting a pushed entry starts with.
  std::int32_t m_nCommandDialogShown = 1;

  // ---- Running, interrupting and finishing commands -------------------------------
  // The command engine's document side:
  //   halvdoc_execute.cpp       SetCurrentCommand, ExecuteCommand, the
  //                             entered-point accessors of the top entry,
  //                             IsCursorInView, RefreshCommandFeedback
  //   halvdoc_dispatch*.cpp     DispatchCommand: the immediate commands
  //   halvdoc_complete.cpp      CompleteDrawingCommand, DrawEnteredPoints
  //   halvdoc_namedobjects.cpp  the named groups and solids
  //   halvdoc_handles.cpp       the selection markers
  // The current command is m_wRunningCommand; only the engine writes it.
  // 1 when the command is current; 0 when an interrupt found no room for
  // its entry (nothing changed then).
  int SetCurrentCommand(std::uint16_t commandId, std::uint16_t startFlags, std::uint16_t inheritedFlags);
  // handshake: the macro hand-shake word of the caller, or null.
  void ExecuteCommand(std::uint16_t commandId, std::uint16_t finishFlags, std::int32_t dispatchArgument,
                      std::uint16_t* handshake);
  // Finishes a command an automation caller started (StartCommand with
  // kStartByAutomation): executed on the points given so far, or, when it
  // wants more, after a nested wait for the user's. `stillThere` tells
  // whether the document still exists (a client may close it meanwhile);
  // false when it went during the wait (nothing of it may be touched then).
  bool RunCommandWithGivenPoints(std::uint16_t commandId, bool allowMore, const std::function<bool()>& stillThere);
  // The nested wait until the running command has finished; false when
  // the document went meanwhile.
  bool WaitForCommandEnd(const std::function<bool()>& stillThere);
  // The top entry's points (index 0 to 4999); nothing on an empty stack.
  void SetCommandPoint(const PointRecord& point, std::int32_t index);
  void GetCommandPoint(PointRecord& out, std::int32_t index) const;
  // out has room for kCommandMaxPoints; count 0 on an empty stack.
  void CopyCommandPoints(PointRecord* out, std::int32_t& count) const;
  void CopyCommandPointsToList(std::vector<PointRecord>& list, std::int32_t& count) const;
  // The top entry's id, points (room for kCommandMaxPoints), count and text.
  void GetCommandStackTop(std::uint16_t& commandId, PointRecord* points, std::int32_t& count,
                          std::string& text) const;
  int IsCursorInView() const;
  void RefreshCommandFeedback(std::uint16_t commandId);
  // -- The engine's own steps (halvdoc_execute.cpp, halvdoc_commandstack.cpp).
  // Destroys and deletes option box 0 (the option box) or 1 (the second box).
  void DestroyOptionBox(int slot);
  // Files the entities from firstNew on as made by the current command:
  // select them as created, set the selection reference point, group them
  // as created, and draw them and the selection markers.
  void FileCreatedEntities(std::int32_t firstNew);
  // The crosshair and rubber band are shown (the active view's switch) and
  // the switch of every view of the drawing.
  bool IsCommandFeedbackShown() const;
  void SetCommandFeedback(bool shown);
  // Grows the stack block so that one entry more fits above the top (a
  // negative top counting as 0); false when it cannot grow.
  bool ReserveCommandEntry();
  // Plain start: room for two entries, top 1, entry 1 made for the command.
  void StartCommandEntry(std::uint16_t commandId, std::uint16_t startFlags);
  // Clear: room for two entries, top 0, entry 0 reset.
  void ClearCommandStack();
  // The block back at two entries with entry `top` made anew as the top.
  void ResetCommandStackTo(std::int32_t top, std::uint16_t commandId, std::uint16_t startFlags);
  // Entry 0 reset (no command); the top is left where it is.
  void ResetBaseCommandEntry();
  // The top entry's points and items dropped (count 0, item count 0).
  void ClearTopCommandEntry();
  // Appends the point to entry 1 (the points collected for an automation caller).
  void AppendEntryOnePoint(const PointRecord& point);
  // The point an automation call handed over, and whether it lets the
  // command's option box open (showCmdLine).
  PointRecord m_automationPoint{};
  bool m_bDialogsAllowed = true;
  // The immediate commands; 1 when the command did its work.
  int DispatchCommand(int commandId, int argument);
  // Builds the drawing command's entities from its entered points; 1 on success.
  int CompleteDrawingCommand(int commandId);
  // Mode 2 erases, any other mode draws; 0 when nothing is selected.
  int DrawSelectionHandles(int mode);
  void DrawSelectionHandlesInView(CHALVView* view, platform::DeviceContext* dc, int mode);
  // Toggles the running command's entered-point marks in the active view.
  void DrawEnteredPoints();
  // Whether the dispatch has a case, and the completion a row, whose
  // executor is built; an id without one is blocked (app/commandroads.h).
  static bool HasDispatchCase(std::uint16_t commandId);
  static bool HasCompletionRow(std::uint16_t commandId);

  // Drops the entities from entityCount on and the points from pointCount
  // on (what a failed command added), with their strings and linked files,
  // and the strings stored since the pool's last used byte was
  // lastUsedByte that no remaining entity names.
  void DropEntitiesFrom(std::int32_t entityCount, std::int32_t pointCount, std::int32_t lastUsedByte);
  // -- Same As: the attribute set taken from a template entity and carried
  // over to the selection (halvdoc_dispatch_sameas.cpp).
  // A copy of the template's record, and the template's index (-1 none).
  EntityRecord m_attributeSet{};
  std::int32_t m_nAttributeEntity = -1;
  // The first selected entity's record becomes the attribute set; 0 when
  // nothing is selected.
  int TakeFirstSelectedAttributes();
  // Carries the attribute set over to the selected entities under one undo
  // step. 1 (the layer-usage update's result) when every entity was done; 0
  // when nothing is selected, the undo step could not be saved, no work
  // buffer could be had or a text's points span no plane (stopCode, when
  // given, then gets the plane routine's code). *undoSaved tells whether
  // the step was saved, so a stop part-way can be rolled back.
  int ApplyStyleToSelection(int* undoSaved = nullptr, int* stopCode = nullptr);

  // -- Measurements and VRML anchors of the edit commands.
  // The last measurement: distance (drawing units); the X, Y, Z and XY
  // angles of Angle & Distance and the angle between two lines (degrees).
  struct LastMeasurement {
    double distance = 0.0;
    double xAngle = 0.0;
    double yAngle = 0.0;
    double zAngle = 0.0;
    double xyAngle = 0.0;
    double angleBetweenLines = 0.0;
  };
  LastMeasurement m_lastMeasurement;
  // The results of the solid and measuring commands (commands/solid/):
  // areas in square and volumes in cubic drawing units, the centre of
  // gravity in drawing units. While measuringForAutomation is set the
  // commands only store automationArea, automationVolume and
  // centerOfGravity, and show nothing.
  struct SolidMeasurements {
    std::int32_t interferenceResult = 0;  // the last Interference Check: 1 interfering
    double lastArea = 0.0;
    double lastVolume = 0.0;
    std::int32_t measuringForAutomation = 0;
    double automationArea = 0.0;
    double automationVolume = 0.0;  // signed
    double centerOfGravity[3] = {0.0, 0.0, 0.0};
    double automationLength = 0.0;
  };
  SolidMeasurements m_measurements;
  // Angle between two lines shows its result (an automation call may turn
  // it off for its command).
  bool m_bShowAngleResult = true;
  // One VRML anchor: the entities of the group are written inside an
  // anchor node with the address and description.
  struct VrmlAnchorRecord {
    std::string address;
    std::string description;
    std::int32_t flag = 0;
    std::int32_t group = 0;
  };
  std::vector<VrmlAnchorRecord> m_vrmlAnchors;

  // -- Named groups and solids (kind 0 group, 1 solid).
  struct NamedObjectList {
    std::vector<std::string> names;
    std::vector<std::uint16_t> numbers;
    std::vector<std::uint8_t> kinds;
  };
  int IsNewNamedObject(std::uint16_t number, std::uint8_t kind) const;
  int IsNamedObjectUsed(std::int32_t position) const;
  void AddNamedObject(std::int32_t entity, int kind);
  void RemoveNamedObject(std::int32_t position);
  int IsNamedObjectNameUsed(std::string name) const;
  void RefreshNamedObjects();
  int NamedObjectsMayHaveChanged(std::uint16_t commandId, std::uint16_t flags, std::int32_t countBefore) const;
  NamedObjectList m_namedObjects;

  // ---- The drawing's views and window title --------------------------------------
  // The views showing this drawing, in the order they were made; the
  // document framework owns them, the document only lists them.
  void AddView(CHALVView* view) {
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end()) m_views.push_back(view);
  }
  void RemoveView(CHALVView* view) { std::erase(m_views, view); }
  const std::vector<CHALVView*>& Views() const { return m_views; }
  // The drawing's title ("Untitled-1", the file's name).
  const std::string& GetTitle() const { return m_strTitle; }
  void SetTitle(std::string title) { m_strTitle = std::move(title); }
  // Views made so far and still open (each view takes the count as its
  // ordinal when it is first shown, and lowers it when it goes).
  std::int32_t m_nViewCount = 0;
  // The named-view marks, one per view window number: a view a client
  // named keeps its name through the program's window tiling. Cleared at
  // reset.
  void SetNamedViewMark(std::int32_t windowNumber) {
    if (windowNumber < 0) return;
    if (static_cast<std::size_t>(windowNumber) >= m_namedViewMarks.size())
      m_namedViewMarks.resize(static_cast<std::size_t>(windowNumber) + 1, 0);
    m_namedViewMarks[static_cast<std::size_t>(windowNumber)] = 1;
  }
  bool IsNamedView(std::int32_t windowNumber) const {
    return windowNumber >= 0 && static_cast<std::size_t>(windowNumber) < m_namedViewMarks.size() &&
           m_namedViewMarks[static_cast<std::size_t>(windowNumber)] != 0;
  }
  std::vector<std::int32_t> m_namedViewMarks;

  // ---- The drawing's file life ---------------------------------------------------
  // The save switches the writer reads, set around every save command.
  struct SaveSwitches {
    bool selectionOnly = false;    // only selected entities are written
    bool output2D = false;         // the drawing written flattened to 2-D
    bool hiddenLines2D = false;    // the second 2-D form of the writer
    bool longLayerNames = true;    // off: layer names cut to 9 characters
    bool referencePoints = false;  // the handle points are written
  };
  // Asks for a file name (the Save As dialog): name in and out, the dialog
  // title's string id; 1 when confirmed. Empty: the application's dialog.
  using SaveNamePrompt = std::function<int(CHALVDoc& doc, std::string& name, unsigned titleId)>;

  // Life cycle of the document framework; 1 on success, 0 on failure.
  int OnNewDocument();
  int OnOpenDocument(const char* path);
  int OnSaveDocument(const char* path);
  void OnCloseDocument();
  // Asks whether to save a modified drawing before it closes; 0 stops the
  // close.
  int SaveModified();
  // Saves under the name (the document's own, or the one asked for when
  // empty); ask 0 writes a copy and keeps the document's name and state.
  int DoSaveDrawing(const char* name, int ask);
  // The common body of the save commands.
  void SaveDrawingCommand(std::uint16_t commandId, int ask);
  void OnFileSave();
  void OnFileSaveAs();
  void OnSaveSelection();
  void OnSaveLayer();
  // 10212 Snap Grid: switches the snap grid (ShowSnapGrid) and resets the
  // grid's residual; nothing when the command cannot start.
  void OnSnapGrid();
  // 10004/57634 Copy and 10005/57635 Cut: start the command with flag 8 and,
  // when it is taken, run it at once through the dispatch.
  void OnEditCopy();
  void OnEditCut();
  // Whether the save commands may run now (their update handlers).
  bool CanFileSave() const;
  bool CanFileSaveAs() const;
  bool CanSaveSelection() const;
  // Writes the "(AutoSave)" copy beside the drawing; 1 when written.
  int AutoSave();
  void DeleteAutoSaveFile();
  // A complete native file as a copy (the document's name and state kept).
  int SaveCompoundFile(const std::string& path);
  // The drawing stream the clipboard copy holds, into out: the native
  // writer with the save settings, which takes the selection alone while
  // the running command is Copy (57634). False when the stream could not be
  // finished.
  bool WriteClipboardStream(TagSink& out);
  int SaveAsciiDrawing(const char* path);
  static bool HasNativeExtension(std::string_view path);
  // Retitles every view: "title : view name".
  void UpdateViewTitles();
  // View positions: -1 is none.
  std::ptrdiff_t GetFirstViewPosition() const;
  CHALVView* NextViewOrNull(std::ptrdiff_t& position) const;
  // The document's path name (the file it was read from or saved to); a
  // new name also becomes the title.
  const std::string& GetPathName() const { return m_strPathName; }
  void SetPathName(const std::string& path);

  // The save state.
  struct SaveState {
    SaveSwitches switches;
    // Set when an auto-save cleared the modified flag: the next Save and
    // the close still treat the drawing as modified.
    bool autoSaved = false;
    // Set while a drawing is read; cleared when a linked symbol is missing.
    bool symbolsCurrent = false;
    // The main frame said No to saving a drawing.
    bool declinedToSave = false;
    SaveNamePrompt promptName;
  };
  SaveState m_save;
  // Told after a view's caption changed, so its window shows the new title.
  std::function<void(CHALVView* view)> m_onViewTitleChanged;
  // The drawing's container: the view layout and the animation templates
  // kept between opening and saving (made on first use).
  std::shared_ptr<class CompoundDocument> m_container;
  CompoundDocument& Container();

  // planes: the working plane laid through the drawing (the rotation that
  // took its plane onto X-Y, the in-plane angle and the point it was laid
  // through), the window layout kept for the mode last left (kind 0 none,
  // 2 a 2-D layout, 3 a 3-D one; the "2dWorkingPlane" value in force when a
  // 2-D layout was kept, else -1; its temporary file) and the switches of
  // the 2-D/3-D switch.
  struct WorkingPlaneState {
    bool set = false;
    PlaneRotation rotation{1.0, 0.0, 1.0, 0.0};
    double angle = 0.0;
    PointRecord origin{};
  };
  WorkingPlaneState m_workingPlane;
  struct ModeLayoutState {
    std::int32_t kind = 0;
    std::int32_t plane = -1;
    std::string file;
  };
  ModeLayoutState m_modeLayout;
  bool m_bModeSwitched = false;
  bool m_bKeepsWindowLayout = true;
  bool m_bHasStoredLayout = false;
  bool m_bFullRepaintPending = false;

  // ---- Picture and symbol caches, linked files -----------------------------------
  // Pictures of bitmap entities, keyed by upper-cased file name. The counts
  // are the picture link counts above (ReleasePicture, ReleaseAllPictures);
  // Pictures().Release gives the count before the call.
  int AcquirePicture(std::string_view key, const std::string& file, int flags);
  void RemovePicture(std::string_view name);
  int GetPicture(std::string_view name, PictureRecord& out) const;
  void SetPictureState(std::int32_t value, const char* name);
  int AddPictureFromData(const std::uint8_t* data, std::size_t size, std::string_view name);
  int CreateBlankPicture(int width, int height, std::string_view name);
  // A made-up key "#%dpicture%u" no other picture has.
  void MakeUniquePictureName(std::string& out);
  void ClearPictureCache();
  PictureCache& Pictures() { return m_linkedFiles.pictures; }
  const PictureCache& Pictures() const { return m_linkedFiles.pictures; }

  // Symbol drawings of symbol inserts, keyed by upper-cased file name; the
  // counts are the symbol link counts above.
  int AcquireSymbol(std::string_view key, const std::string& file, int flags);
  // Reads a symbol file (a native drawing) into out; 1 on success, and 1
  // without a definition for a symbol being read already.
  int LoadSymbolFile(SymbolRecord& out, const std::string& file);
  void RemoveSymbol(std::string_view name);
  // Takes over a definition block (freed here in every case).
  void RegisterSymbol(platform::MemHandle block, std::uint32_t size, std::string_view name);
  int FindSymbol(std::string_view name, SymbolRecord& out) const;
  void SetSymbolState(std::int32_t value, const char* name);
  void FreeSymbolDefinition(SymbolRecord& record) const;
  void ClearSymbolCache();
  int IsSymbolLoading(std::string_view name) const { return m_linkedFiles.symbols.IsLoading(name) ? 1 : 0; }
  void MarkSymbolLoading(std::string_view name) { m_linkedFiles.symbols.MarkLoading(name); }
  void UnmarkSymbolLoading(std::string_view name) { m_linkedFiles.symbols.UnmarkLoading(name); }
  void ClearLoadingSymbolSet() { m_linkedFiles.symbols.ClearLoading(); }
  SymbolCache& Symbols() { return m_linkedFiles.symbols; }
  const SymbolCache& Symbols() const { return m_linkedFiles.symbols; }

  // Linked files that moved (document/linkedfiles.cpp). path holds at most
  // 259 characters; on 1 it holds the path found. entity: index, or -1 to
  // mark record instead (both may be absent).
  int FindMissingLinkedFile(std::int32_t entity, std::string& path, int type, int ask, EntityRecord* record);
  int FindMissingFile(std::string& path, int ask);
  int GetDragFeedbackMode() const;
  // The drag box of a move or copy of the selection from the selection's
  // corners: minimum at the origin, maximum the size, the handle points
  // relative to the minimum.
  void LoadDragBoxFromBounds(const PointRecord& minimum, const PointRecord& maximum);
  void SetUseBoundingBox(std::int32_t value) { m_nUseBoundingBox = value; }
  // Empties both caches and the loading set and clears the missing-file bits.
  void ResetLinkedFiles();
  // Missing-file search: the skip masks that Skip All set (picture 0x16,
  // symbol 0x08, texture 0x64) and, kept apart so that one kind's marks
  // never skip another kind, the bits set before prompting.
  struct MissingFileSearch {
    std::int32_t skipMasks = 0;
    std::int32_t searchedBits = 0;
  };
  MissingFileSearch m_missingFiles;

  // ---- The pick list that links the successive picks of one command -------------
  struct PickListEntry {
    std::int32_t entity = -1;
    std::int32_t pointIndex = 0;
    std::int32_t part = 0;
  };
  // Entries in the pick list (0 without its block).
  std::int32_t GetPickListCount() const;
  void ClearPickList();
  // Entry n (0-based); false when n is outside the list.
  bool GetPickListEntry(std::int32_t n, PickListEntry& out) const;
  // Appends one entry; 0 with nothing changed when the list is full or absent.
  int AppendPickList(const PickListEntry& entry);

  // ---- The extents the document keeps between queries ----------------------------
  // The view overloads answer from what the document keeps: the world box of
  // the counted entities' stored extents points, and per projection the
  // world points where the projected extents were reached. Projections that
  // differ only by a positive scale and a shift of each view axis (zoom,
  // pan, the view origin) share one entry. Both follow the change stamp.
  void ComputeDrawingExtents(const CHALVView& view, double* min, double* max, int selectedOnly,
                             int allLayers) const;
  void ComputeViewExtents(const CHALVView& view, double* rectangle, int selectedOnly, int allLayers) const;
  // Every change of geometry, of the entity set or of what counts for the
  // extents advances it; the store's appends, extents updates and deletion
  // do so themselves, other editors call NoteExtentsChanged.
  std::uint64_t ExtentsStamp() const { return m_extentsStamp; }
  void NoteExtentsChanged() { ++m_extentsStamp; }
  // Walks over every entity made for an extents query (tests, benchmarks).
  std::int32_t ExtentsWalkCount() const { return m_kept.walks; }

  // What one kept answer was computed for.
  struct ExtentsCountKey {
    std::uint64_t stamp = 0;
    std::int32_t entityCount = 0;
    std::int32_t pointCount = 0;
    std::uint64_t layerHash = 0;
    bool selectedOnly = false;
    bool allLayers = false;
    bool showAttribute = false;
    bool copyRunning = false;
    bool operator==(const ExtentsCountKey&) const = default;
  };
  // The projected extremes of one projection: the world points where the
  // minimum and maximum of x, y and depth were reached.
  struct ProjectedExtremes {
    ExtentsCountKey count;
    bool boxForAttributes = false;
    std::array<double, 16> direction{};  // canonical rows of the projection
    bool found = false;                  // something was counted
    std::array<PointRecord, 6> points{};
  };

  // ---- Closing point gaps (halvdoc_pointgaps.cpp; the line edits) ----------------
  // After entities shrank in place (each one's points and two extents
  // points rewritten from its first point on, fewer than before): moves
  // every point run down onto the end of the run before it, in one pass
  // over the tables, and lowers the point count to the sum of the runs.
  // 1, or 0 without a work buffer (nothing moved).
  int ClosePointGaps();

  // names: the symbol refresh, calculator and repeat handlers and the repeat
  // file name (document/halvdoc_usercmds.cpp).
  // Loads the symbols of the linked inserts on visible layers that are not
  // loaded yet (each file looked for when it is not where its name says) and
  // redraws the inserts whose symbol is then there.
  void OnRefreshSymbols();
  // Starts the calculator program "ZUder.Exe" from the program's folder;
  // says 64012 when it is not there.
  void OnCalculator();
  // Repeats the last repeatable command as a typed command, handing on the
  // file it used.
  void OnRepeatCommand();
  // The file the last insert, macro, command-file or executable run used.
  void SetCommandFileName(std::string_view name) { m_strRepeatFileName = name; }
  std::string m_strRepeatFileName;  // names: the repeat file name

 private:
  bool ShadingModeOn() const;
  // Clears the background-z-buffer flag when shading is on and the type is
  // one the background z-buffers depend on (pointOwner: the type of the
  // entity whose points changed, else the type of a changed record).
  void InvalidateBackgroundFor(unsigned type, bool pointOwner);
  // The entity whose point range holds the point (-1 when none).
  std::int32_t FindPointOwner(std::int32_t point) const;
  // Growth rule of the operations that write [first, first + count): refuse
  // while the status word is set, add a block when the end reaches the
  // capacity (or passes it, when growOnlyWhenFull), refuse when one block is
  // not enough.
  bool PreparePointRange(std::int32_t first, std::int32_t count, bool growOnlyWhenFull);
  // Appends count records made by make(i), after the bulk growth rule.
  template <typename Make>
  int AppendPointRun(std::int32_t count, Make&& make);
  template <typename Fn>
  int UpdateEntity(std::int32_t entity, Fn&& fn);
  template <typename T, typename Fn>
  T ReadEntityField(std::int32_t entity, Fn&& fn) const;

  // Reset steps.
  void ClearWorkingState();
  void SetUnallocatedSettings();
  bool AllocateTables();
  void LoadMaterials();
  void ResetLayers();
  void CopyDefaultsFromApp();
  void CopyPropertiesFromApp();
  void FillDefaultView();
  // Fills the record of a new entity from the current settings.
  EntityRecord NewEntityRecord(unsigned type, std::int32_t count);
  // Stores the text of a string-keeping type (with the font suffix for a
  // text type); the id, 0 for no text, -1 when the pool refused it.
  std::int32_t StoreEntityText(const EntityRecord& record, char* text);
  void TakeBackEntityText(std::int32_t id);
  // Expands the points by type into the buffer and gives their extents.
  void ExpandForExtents(unsigned type, PointRecord* buffer, std::int32_t& count, const std::string& text) const;
  // Deletes the string of a removed entity and gives back its linked file.
  void ReleaseEntity(const EntityRecord& record, int releaseLinks);
  // Gives back the linked file of a removed entity (none when its string is
  // already gone: a file name read from it would be empty).
  void ReleaseEntityLink(const EntityRecord& record, int releaseLinks, bool stringGone);
  void MarkLayerUsed(int layer);
  // Every entity of material `deleted` takes `general`; later ones move down.
  void RebindMaterials(std::uint16_t deleted, std::uint16_t general);
  // Moves count points from `from` down to `to` (to < from) through the buffer.
  void MovePointsDown(std::int32_t from, std::int32_t to, std::int32_t count, PointRecord* buffer);
  // Collects the view-projected extents of the counted entities: 1 done, 0
  // nothing counted, -1 no work buffer (min and max untouched).
  int CollectProjectedExtents(const ViewProjection& project, bool boxForAttributes, double* min,
                               double* max, int selectedOnly, int allLayers) const;

  EntityTable m_entities;
  PointTable m_points;
  std::int32_t m_nEntityCount = 0;
  std::int32_t m_nPointCount = 0;
  std::int32_t m_nSerial = 0;
  std::uint16_t m_wStoreStatus = 0;
  bool m_bModified = false;
  bool m_bBackgroundZValid = false;
  double m_origin[3] = {0.0, 0.0, 0.0};

  TextPool m_textPool{m_wStoreStatus};
  MaterialTable m_materials{m_wStoreStatus};
  StoreTables m_undo;
  StoreTables m_redo;
  MovableBlock m_commandStack;
  MovableBlock m_groupIds;
  MovableBlock m_solidIds;
  MovableBlock m_selectionList;
  MovableBlock m_lightTable;
  MovableBlock m_pickList;
  MovableBlock m_layerNames;
  MovableBlock m_layerStatus;
  MovableBlock m_pathStrings;
  MovableBlock m_defaultView;
  std::int32_t m_nGroupIdCapacity = 0;
  std::int32_t m_nSolidIdCapacity = 0;
  // The document's caches of linked files: the use counts of the pictures
  // and symbols its entities name, and what was read of them (the caches
  // keep their use counts in the link caches).
  struct LinkedFileCaches {
    LinkCache pictureLinks;
    LinkCache symbolLinks;
    PictureCache pictures{pictureLinks};
    SymbolCache symbols{symbolLinks};
  };
  LinkedFileCaches m_linkedFiles;
  // The colour table and its two switches.
  struct Palette {
    std::array<std::uint8_t, kPaletteEntries * 3> rgb{};
    bool made = false;
    bool fixed = false;
  };
  Palette m_palette;

  // Calls fn(entry) on the entry with the stack locked; false when the
  // index is outside 0..top (fn not called).
  template <typename Fn>
  bool AccessCommandEntry(std::int32_t entry, Fn&& fn) const;
  // The same on the top entry when top >= minTop.
  template <typename Fn>
  bool AccessTopEntry(std::int32_t minTop, Fn&& fn) const;
  int AppendCommandPoint(PointRecord point, bool flattenIn2D, bool mark);
  // Per command-stack entry: one past the last point written into it since
  // it was made (the points beyond are zero), so that making it again
  // clears only those and not all 5000. Kept for the block
  // m_commandPointsBlock; a new block starts zeroed with no marks.
  std::vector<std::int32_t> m_commandPointsWritten;
  platform::MemHandle m_commandPointsBlock = nullptr;
  void NoteCommandPointsWritten(std::int32_t entry, std::int32_t end);
  // The entry's mark, set back to 0 (the entry is being made again).
  std::int32_t TakeCommandPointsWritten(std::int32_t entry);
  void RefillSelectionList(std::int32_t* list);
  void RenumberIds(std::int32_t first, std::int32_t end, bool solid);
  void RenumberIdsInRange(std::int32_t first, std::int32_t last, bool solid);
  int SetIdName(std::vector<std::uint16_t>& ids, std::vector<std::string>& names, bool solid, int id,
                const std::string& name);
  void SwapSelectionMarks();
  // The summary of the mark bits and whether it is in step with them; the
  // record setters keep it so (NoteSelectionChange) while it is.
  mutable SelectionSummary m_selectionSummary;
  mutable bool m_selectionSummaryValid = false;
  // Advanced by every change the summary hears of or misses.
  mutable std::uint64_t m_selectionStamp = 0;
  void NoteSelectionChange(std::int32_t entity, const EntityRecord& before, const EntityRecord& after) {
    if (!((before.mark | after.mark) & kMarkSelected)) return;
    ++m_selectionStamp;
    if (m_selectionSummaryValid && entity < m_nEntityCount) m_selectionSummary.Change(entity, before, after);
  }
  void BuildSelectionSummary() const;

  SelectionHandles m_handles;
  SelectionHandles m_savedHandles;
  DrawingHandleList m_drawingHandles;
  // What the document keeps of its group ids and of its solid ids beside
  // their bit sets: whether any is in use, and the names given to ids.
  struct IdNames {
    bool anyUsed = false;
    std::vector<std::uint16_t> ids;
    std::vector<std::string> names;
  };
  IdNames m_groups;
  IdNames m_solids;

  std::vector<CHALVView*> m_views;
  std::string m_strTitle;

  ExtentsCountKey CurrentCountKey(int selectedOnly, int allLayers) const;
  // The extents query over a view; -1 no work buffer, 0 nothing, 1 done.
  int ProjectedFromView(const CHALVView& view, bool boxForAttributes, double* min, double* max,
                        int selectedOnly, int allLayers) const;
  // The world box of the counted entities' stored extents (entities with
  // geometry only); false when none counts.
  bool CountedWorldBox(const ExtentsCountKey& key, PointRecord& min, PointRecord& max) const;
  // Hands every world point of the counted entities' measured geometry to
  // visit (expanded by type; texts and bitmaps, and attributes with
  // boxForAttributes, by their box). Results as CollectProjectedExtents.
  int WalkProjectedGeometry(bool boxForAttributes, int selectedOnly, int allLayers,
                            const std::function<void(const PointRecord&)>& visit) const;

  std::uint64_t m_extentsStamp = 1;
  // What the extents queries keep between calls (the queries are const).
  struct KeptExtents {
    std::int32_t walks = 0;  // walks over every entity made so far
    // The world box of the counted entities' stored extents points.
    bool worldBoxValid = false;
    ExtentsCountKey worldBoxKey;
    bool worldBoxFound = false;
    PointRecord worldBox[2]{};
    // A few projections (views) kept at once, the oldest replaced first.
    static constexpr int kProjections = 4;
    std::array<ProjectedExtremes, kProjections> projected{};
    std::array<bool, kProjections> projectedValid{};
    int projectedNext = 0;
  };
  mutable KeptExtents m_kept;
  mutable CurveExtentsCache m_curveExtents;
};

// Whether a finished command is kept as the one the repeat-last-command
// handler starts again: 0 for the selection, view, undo and other
// non-repeating commands, 1 for every other identifier.
int IsRepeatableCommand(std::uint16_t commandId);
