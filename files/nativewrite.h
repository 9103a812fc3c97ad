#pragma once
// The native drawing writer: puts a drawing into the tagged stream that the
// "Contents" stream of a drawing file and the private clipboard format hold
// (section and tag numbers: files/nativelayout.h). Every item goes through a
// TagSink; the first byte the sink refuses makes the whole save fail, and
// the writer reports failure, never success, for a stream it could not
// finish.
//
// Modes, all chosen by the caller: a normal save, a clipboard copy (the
// document's running command is Copy), a selection-only save, Save Layer
// (running command 10330) and the 2-D projection save.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/plane.h"
#include "core/records.h"
#include "files/tagstream.h"

class CHALVApp;
class CHALVDoc;
class CHALVView;

// The running command of Save Layer.
inline constexpr std::uint16_t kCmdSaveLayer = 10330;

// Save switches and the application settings the stream carries. Callers
// usually start from NativeSaveSwitches::FromApp and set the switches of
// the command being run.
struct NativeSaveSwitches {
  bool selectionOnly = false;      // "Save Selection Only"
  bool projection2D = false;       // "Save 2-D Projection"
  bool hiddenLineRemoval = false;  // "With Hidden Line Removal" (2-D projection only)
  bool saveParam = true;           // "SaveParam": write the settings section
  bool saveDouble = true;          // full layer names (off: cut to 9 characters)
  bool saveHandles = false;        // set by Save, Save As and Save Selection
  // Settings section values kept by the application.
  double cursorStepLarge = 8.0;
  double cursorStepSmall = 2.0;
  std::int16_t bearingAngleFormat = 4;
  std::int16_t bearingAnglePrecision = 1;
  std::int16_t bearingLengthFormat = 0;
  std::int16_t bearingLengthPrecision = 3;
  std::int16_t pointMarkType = 1;
  double pointMarkSize = 16.0;
  double printScale = 1.0;

  // The values the application holds (defaults above for the rest); a null
  // application gives the defaults.
  static NativeSaveSwitches FromApp(const CHALVApp* app);
};

// The user working plane of a drawing.
struct NativeWorkingPlane {
  bool set = false;
  PointRecord origin{};
  PlaneRotation rotation{1.0, 0.0, 1.0, 0.0};
  double depth = 0.0;
};

// Linked files and drawing state the document keeps outside its tables:
// the cached pictures and symbol drawings, the stored handle points and the
// working plane. Everything is optional; the defaults write no picture, no
// symbol, no stored handles and no working plane.
class NativeSaveSources {
 public:
  virtual ~NativeSaveSources() = default;
  // The image of a cached picture as file bytes (BMP up to 8 bits per pixel,
  // else JPEG); false when it is not cached or cannot be saved.
  virtual bool PictureImage(std::string_view fileName, std::vector<std::uint8_t>& out) const;
  // The definition block of a cached symbol; null when it is not cached.
  virtual const std::vector<std::uint8_t>* SymbolDefinition(std::string_view fileName) const;
  // The drawing's stored handle points (at most 3).
  virtual std::vector<PointRecord> StoredHandles() const;
  virtual NativeWorkingPlane WorkingPlane() const;
};

// One entity record of a symbol definition block.
struct SymbolBlockRecord {
  EntityRecord record;
  std::string text;
};
// The entity records of a symbol definition block (from byte 210 on, each
// the 70-byte record, a zero-terminated text, a 16-bit point count and the
// 33-byte points, until a record of type 0). Reading stops at the first
// record that does not fit the block.
std::vector<SymbolBlockRecord> ReadSymbolBlockRecords(std::span<const std::uint8_t> block);
inline constexpr std::size_t kSymbolBlockHeaderBytes = 210;

// ---- Shared by the projection saves of every format ----------------------------------

// The view rectangle (left, top, right, bottom) of the entities a
// projection save takes, projected through the view.
void ComputeProjectedExtents(const CHALVDoc& doc, const CHALVView& view, double* rect, bool selectedOnly,
                             bool allLayers);
// The type a 2-D projection save writes an entity as (curves become point
// chains of type 1, a 2-D text a text in space).
unsigned ProjectedEntityType(unsigned type);
// Expands a curve's defining points in place into the point chain a 2-D
// projection save writes (count in and out; the buffer holds the work
// buffer's capacity).
void ExpandForProjection(unsigned type, PointRecord* points, int& count);

// The pieces a projection save writes in place of compound entities: made
// by the explode walker when the scope begins (the sources get the work
// mark), removed again when it ends, on every path, failures included; the
// marks of the drawing's own entities are put back.
class ProjectionPieces {
 public:
  // filters: zero-terminated type strings walked in order; flags: the
  // explode walker's selection and Save Layer bits.
  ProjectionPieces(CHALVDoc& doc, std::span<const char* const> filters, int flags);
  ~ProjectionPieces();
  ProjectionPieces(const ProjectionPieces&) = delete;
  ProjectionPieces& operator=(const ProjectionPieces&) = delete;
  // The drawing's own entities are [0, Start()); pieces follow.
  std::int32_t Start() const { return m_start; }
  // A source entity that its pieces stand in for.
  bool IsReplaced(std::int32_t entity, const EntityRecord& record) const {
    return entity < m_start && (record.mark & kMarkWork) != 0;
  }
  // Removes the pieces now; false when some could not be removed.
  bool Remove();

 private:
  CHALVDoc& m_doc;
  std::int32_t m_start = 0;
  std::vector<std::uint8_t> m_marks;
  bool m_bRemoved = false;
};

// Runs hidden-line removal for a 2-D projection save: hands every visible
// piece to CSaveBinary::WritePlainEntity. The entities from piecesStart on
// are the pieces the projection exploded (the selection rules were applied
// when they were made). False when the removal could not run or a piece
// could not be written: the save then fails.
class NativeHiddenLinePass {
 public:
  virtual ~NativeHiddenLinePass() = default;
  virtual bool Run(class CSaveBinary& writer, TagSink& out, std::int32_t piecesStart) = 0;
};

// Work of the caller's run beside the entity records (see WriteNativeDrawing);
// it gets the bounds of the shown layers measured with the extents section's
// (unpadded, as GetDrawingBounds(bounds, 0, 1, 0) gives them).
using NativeAlongside = std::function<void(const PointRecord* shownBounds)>;

class CSaveBinary {
 public:
  // view: the document's active drawing view, or null (a 2-D projection
  // save and the container-view section need one). sources may be null.
  CSaveBinary(CHALVDoc& doc, CHALVView* view, const NativeSaveSwitches& switches,
              const NativeSaveSources* sources = nullptr, NativeHiddenLinePass* hiddenLines = nullptr);

  // Writes the whole stream. False when the sink refused a byte, when a 2-D
  // projection save has no view, or when its work memory could not be had.
  // alongside: see WriteNativeDrawing.
  bool WriteDrawing(TagSink& out, const NativeAlongside& alongside = {});

  // The entry of hidden-line removal: one visible piece, its points already
  // view points; group, solid, line type, thickness and filled are written
  // as 0.
  bool WritePlainEntity(TagSink& out, const EntityRecord& record, std::span<const PointRecord> viewPoints);

  // A view point (x, y) in page coordinates: the projected world origin at
  // (0, 0), y pointing up, drawing scale, z 0.
  PointRecord MapToPage(const PointRecord& viewPoint) const;
  // Whether the entity takes part in this save.
  bool SaveEntityFilter(const EntityRecord& record) const;

  bool IsClipboardCopy() const { return m_bClipboard; }
  bool IsSaveLayer() const { return m_bSaveLayer; }
  bool IsProjection2D() const { return m_bProjection2D; }

 private:
  bool WriteExtentsSection(TagSink& out);
  bool WriteProjectedExtents(TagSink& out);
  bool WriteExtentsCorners(TagSink& out, PointRecord lower, PointRecord upper, std::uint8_t flag2D);
  bool WriteContainerView(TagSink& out);
  bool WriteSettings(TagSink& out);
  bool WriteLights(TagSink& out);
  bool WriteMaterials(TagSink& out);
  bool WriteWorkingPlane(TagSink& out);
  bool WriteHandles(TagSink& out);
  bool WriteLayers(TagSink& out);
  bool WritePictures(TagSink& out);
  bool WriteSymbols(TagSink& out);
  bool WriteEntities(TagSink& out);
  bool WritesBeside(const NativeAlongside& alongside) const;
  bool WriteEntitiesBeside(TagSink& out, const NativeAlongside& alongside);
  bool WriteEntity(TagSink& out, std::int32_t entity, std::vector<PointRecord>& work);
  bool WriteEntityPoints(TagSink& out, std::span<const PointRecord> points);
  bool WriteEntityAttributes(TagSink& out, const EntityRecord& record, std::string_view text, bool hasText);
  bool WriteProjectedEntities(TagSink& out);
  bool WriteProjectedEntity(TagSink& out, std::int32_t entity, std::vector<PointRecord>& work);
  bool WritePageList(TagSink& out, std::span<PointRecord> points, bool alreadyView);

  // The entities that may link pictures or symbols (pictures and symbols
  // that take part in the save), in index order: found once for both.
  const std::vector<std::int32_t>& LinkingEntities();
  void MarkPicturesToSave(std::set<std::string>& pictures);
  void MarkSymbolPictures(std::string_view symbol, std::set<std::string>& pictures, std::set<std::string>& walking);
  void MarkSymbolsToSave(std::set<std::string>& symbols);
  void MarkNestedSymbols(std::string_view symbol, std::set<std::string>& symbols, std::set<std::string>& walking);
  const std::vector<std::uint8_t>* CachedSymbol(std::string_view name) const;
  std::string EntityText(const EntityRecord& record) const;

  CHALVDoc& m_doc;
  CHALVView* m_pView;
  NativeSaveSwitches m_switches;
  const NativeSaveSources* m_pSources;
  NativeHiddenLinePass* m_pHiddenLines;
  bool m_bClipboard = false;
  bool m_bSaveLayer = false;
  bool m_bProjection2D = false;
  bool m_bServingContainer = false;
  double m_projectedOrigin[3] = {0.0, 0.0, 0.0};
  // The shown layers' bounds, measured with the extents section's when the
  // records are written beside the caller's work.
  bool m_bMeasureShown = false;
  PointRecord m_shownBounds[2]{};
  std::optional<std::vector<std::int32_t>> m_linkingEntities;
  double m_dPageScale = 1.0;
};

// The top-level entry of a native save: the drawing's stream into out.
// During a clipboard copy the 2-D projection switch is ignored. True only
// when the whole stream was written.
//
// alongside: work of the caller's (the file's pictures) that may run beside
// the bulk of the save. When the whole drawing is written as it stands (no
// projection, selection, layer or clipboard rule, no animation shown), the
// entity records are written on a worker thread while alongside runs on the
// calling thread; it may read the drawing and change the drawing passes'
// own state, but must not change the tables, the texts or the origin, nor
// touch out. Otherwise, or when the header already failed, it is not run:
// the caller does that work itself afterwards.
bool WriteNativeDrawing(TagSink& out, CHALVDoc& doc, CHALVView* view, const NativeSaveSwitches& switches,
                        const NativeSaveSources* sources = nullptr, NativeHiddenLinePass* hiddenLines = nullptr,
                        const NativeAlongside& alongside = {});
