#pragma once
// Reader of the native drawing stream. One reader serves one call: opening a
// drawing into an empty document (or loading it for a container), merging,
// inserting or pasting a drawing into the current one, reading only the
// leading sections of a drawing (for the drag preview of Merge and Insert)
// and reading a whole drawing as a packed symbol definition.
//
// Files from outside are untrusted: every count and length is checked against
// the buffer it goes to, nested skips are bounded, symbol definition blocks
// are validated before anything walks them, and a read that stops early says
// so in its result (the document then stays marked modified, so that a later
// save cannot silently replace the original by a partial drawing).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/commandids.h"
#include "core/plane.h"
#include "core/records.h"
#include "files/coordrefusal.h"
#include "files/nativewrite.h"
#include "files/tagstream.h"
#include "platform/memory/memory.h"

class CHALVDoc;
class CHALVApp;

// Running commands that decide what a read does.
namespace nativeread {
inline constexpr std::uint16_t kCmdNone = 0xFFFF;
inline constexpr std::uint16_t kCmdFileOpen = 57601;
inline constexpr std::uint16_t kCmdFileOpenAlias = 10228;
// Points of the reader's work block.
inline constexpr int kWorkPoints = 5000;
}  // namespace nativeread

// ---- Blocks the reader fills ---------------------------------------------------------

// The drag preview of Merge and Insert: extents corners and up to three handles.
struct InsertPreviewBlock {
  PointRecord lower{};
  PointRecord upper{};
  std::int32_t handleCount = 0;  // 0 to 3
  PointRecord handles[3]{};
};

// View parameters kept for a container from the container-view section.
struct ContainerViewRecord {
  std::int32_t present = 0;
  std::int32_t projection = 0;
  double zoom = 0.0;
  double angles[3]{};
  double viewReference[3]{};
  double projectionReference[3]{};
  double backDepth = 0.0;            // tag 1061
  double frontDepth = 0.0;           // tag 1060
  double panOffset[2]{};             // tag 2004
  double viewOrigin[2]{};            // tag 2005
  std::int32_t scrollBarsShown = 0;  // tag 4015, 0 or 1
  std::int32_t scrollTotal[2]{};     // tag 4501
  std::int32_t scrollPage[2]{};      // tag 4502
  std::int32_t scrollLine[2]{};      // tag 4503
  std::int32_t scrollPosition[2]{};  // tag 4500
};

// A symbol definition as the symbol cache keeps it: a movable block laid out
// as described in namespace symbolblock and its size in bytes.
struct SymbolCacheRecord {
  std::int32_t referenceCount = 0;
  std::uint16_t state = 0;
  std::int16_t depth = 0;
  platform::MemHandle block = nullptr;
  std::uint32_t size = 0;
};

// Layout of a symbol definition block (little-endian, unaligned):
//   0 lower corner, 33 upper corner (PointRecord each), 66 unit scale (double,
//   0 without a unit section), 74 handle count (int32, 1 to 3), 78 three
//   handle PointRecords, 177 zeros, 210 the entity records: each a 70-byte
//   EntityRecord, its text and a zero, a 16-bit point count n, n PointRecords;
//   the list ends with a record whose type byte is 0.
namespace symbolblock {
inline constexpr std::size_t kLowerOffset = 0;
inline constexpr std::size_t kUpperOffset = 33;
inline constexpr std::size_t kUnitOffset = 66;
inline constexpr std::size_t kHandleCountOffset = 74;
inline constexpr std::size_t kHandlesOffset = 78;
inline constexpr std::size_t kRecordsOffset = kSymbolBlockHeaderBytes;
inline constexpr std::size_t kTypeOffset = 30;  // type byte inside an EntityRecord
// Header plus the closing record.
inline constexpr std::size_t kFixedBytes = kRecordsOffset + sizeof(EntityRecord);
inline constexpr std::size_t kInitialBytes = 4306;
inline constexpr std::size_t kInitialRecordCapacity = 4096;
// Bytes one record takes.
inline constexpr std::size_t RecordBytes(std::size_t textLength, std::size_t points) {
  return sizeof(EntityRecord) + textLength + 1 + 2 + sizeof(PointRecord) * points;
}

// One record of a validated block.
struct RecordView {
  std::size_t offset = 0;  // of the EntityRecord
  EntityRecord record{};
  std::string_view text;
  std::uint16_t pointCount = 0;
  std::size_t pointsOffset = 0;
};

// True when the block's size holds the header, every record lies inside it
// with a terminated text and its points, every point lies in the range of
// coordinates the program holds (core/coordrange.h), and the list is closed
// by a record of type 0. Only a valid block may be walked.
bool Validate(std::span<const std::uint8_t> block);
// Calls visit(record) for each record of a valid block (false stops the
// walk); false when the block is not valid.
template <typename Visit>
bool ForEachRecord(std::span<const std::uint8_t> block, Visit&& visit);
// The record at offset of a valid block; false at the closing record or
// when the record does not fit.
bool ReadRecordAt(std::span<const std::uint8_t> block, std::size_t offset, RecordView& out);
// Appends one record (the block grows when the room, capacity bytes of
// records, would not hold it; used counts the record bytes). False when the
// block could not grow: failedSize then holds the size asked for.
bool AppendRecord(platform::MemHandle& block, std::size_t& used, std::size_t& capacity, EntityRecord record,
                  std::string_view text, std::span<const PointRecord> points, std::size_t& failedSize);
// The header's corners, handles and unit scale, and the closing record
// after used bytes of records.
void WriteCorners(platform::MemHandle block, const PointRecord& lower, const PointRecord& upper);
// handles: three records, of which handleCount count.
void WriteHandles(platform::MemHandle block, const PointRecord* handles, int handleCount);
void WriteUnit(platform::MemHandle block, double unit);
void WriteEndMark(platform::MemHandle block, std::size_t used);
// A closed block (used bytes of records) whose corners lie beyond the range
// of coordinates the program holds, as a file framed by the entities its
// reader left out has them, is framed by the points of the records it kept
// instead; handles beyond the range become that frame's default handles.
void FrameWithinRange(platform::MemHandle block, std::size_t used);
}  // namespace symbolblock

// The handles a drawing without its own has: the lower extents corner and
// the two corners beside it at the lower depth.
void DefaultInsertHandles(const PointRecord& lower, const PointRecord& upper, PointRecord* handles);
// Scales the corners and the handles after the first about the first by q
// (a drawing of another unit scale keeps its size in the document's units).
void ScaleInsertPreview(InsertPreviewBlock& preview, double q);

// ---- What the reader needs from the rest of the program ---------------------------------

// Services of the document, its views and caches and the user interface that
// a read uses. The defaults do what a document without views, caches or a
// window can do: nothing is drawn, no linked file is found or loaded, and
// symbol and picture data read from a drawing are dropped.
inline constexpr std::uint64_t kReadProgressFromBytes = std::uint64_t{4} << 20;
// Records or tags a read passes between two looks at the user (progress,
// cancel).
inline constexpr unsigned kRecordsPerProgress = 256;

class NativeReadHost {
 public:
  virtual ~NativeReadHost() = default;

  // -- Linked files. Names are those stored in the drawing; whoever loads a
  //    file resolves the name with ResolveLinkedFileName first.
  virtual bool AcquireSymbol(CHALVDoc& doc, std::string_view name, int flags);
  virtual bool AcquirePicture(CHALVDoc& doc, std::string_view name, int flags);
  // Looks for a missing linked file (type 26 or 90); true with a new name.
  virtual bool FindMissingLinkedFile(CHALVDoc& doc, std::string& name, int type);
  // Looks for a missing texture file; true with a new path.
  virtual bool FindMissingFile(CHALVDoc& doc, std::string& path);
  virtual void LoadSymbolReferences(CHALVDoc& doc, std::string_view name);
  virtual bool IsSymbolCached(const CHALVDoc& doc, std::string_view name);
  // Takes over a validated definition block (and frees it when the name is
  // already cached).
  virtual void RegisterSymbol(CHALVDoc& doc, platform::MemHandle block, std::uint32_t size,
                              std::string_view name);
  virtual void AddPictureFromData(CHALVDoc& doc, std::span<const std::uint8_t> data, std::string_view name);
  virtual void ClearLoadingSymbolSet(CHALVDoc& doc);

  // -- Document blocks the document does not keep itself.
  virtual bool IsServingContainer(const CHALVDoc& doc);
  virtual void StoreContainerView(CHALVDoc& doc, const ContainerViewRecord& view);
  // Takes a drawing's working plane: every view of the document takes its
  // view snapshot and rebuilds its transform, then the document keeps it.
  virtual void StoreWorkingPlane(CHALVDoc& doc, const NativeWorkingPlane& plane);
  // Open mode keeps the drawing's stored handles.
  virtual void StoreDrawingHandles(CHALVDoc& doc, const PointRecord* handles, int count);
  virtual void ShowCurrentLayerInBar(CHALVDoc& doc);
  // A new material: its name goes into the material bar, which is refreshed.
  virtual void MaterialAdded(CHALVDoc& doc, std::string_view name);

  // -- Application settings outside the application object.
  virtual bool UseOriginalScale();
  virtual void SetPrintScale(double scale, bool fitToPaper);
  virtual void SetExtraReal(double value);
  virtual void OnIdle();

  // -- The read's user interface.
  virtual void BeginWaitCursor();
  virtual void EndWaitCursor();
  // True when a cancel strip exists (made now or already there).
  virtual bool CreateCancelStrip(CHALVDoc& doc);
  virtual void DestroyCancelStrip(CHALVDoc& doc);
  virtual void PumpMessages();
  virtual bool CancelRequested();
  // How far a read of known size has come (while a cancel strip stands; its
  // end ends the showing). Reads of fewer than kReadProgressFromBytes show
  // none: the bars would only flicker.
  virtual void ShowReadProgress(CHALVDoc& doc, std::uint64_t done, std::uint64_t total);
  // True when entities are drawn as they are read.
  virtual bool DrawWhileLoading();
  virtual bool HasView();
  virtual int NearestColor(int color);
  virtual void DrawEntityWhileReading(CHALVDoc& doc, std::int32_t entity, int color);
  virtual void RefreshRulers(CHALVDoc& doc);
  // Tells the user that a read stopped early or a symbol could not be loaded.
  virtual void ReportProblem(std::string_view message);
};

// The file a name stored in a drawing stands for: only its last path
// component (either separator) is kept and looked for in the folders the
// user chose, in order; it must be a regular file there. Empty when the name
// has no usable component or no such file exists.
std::string ResolveLinkedFileName(std::string_view storedName, std::span<const std::string> folders);

// Removes the entities from first on (an unfinished grid), with their
// points, keeping the marks of the entities before them.
void DropReadEntitiesFrom(CHALVDoc& doc, std::int32_t first);

// ---- The reader ---------------------------------------------------------------------------

enum class NativeReadStatus {
  kComplete,    // read up to the end of the drawing
  kCancelled,   // the user stopped the read; what was read stays
  kIncomplete,  // damaged or truncated: what was read stays, the user was told
  kNoMemory,    // no work block: nothing was read
};

// Where the reader's tag loop stopped.
enum class ReadStop { kEnd, kEndOfData, kCancel, kBadEntity, kBadTag, kBadSection };

class CRetrieveBinary {
 public:
  // host may be null (the defaults are used).
  explicit CRetrieveBinary(CHALVDoc& doc, NativeReadHost* host = nullptr);
  ~CRetrieveBinary();
  CRetrieveBinary(const CRetrieveBinary&) = delete;
  CRetrieveBinary& operator=(const CRetrieveBinary&) = delete;

  // Reads a whole drawing (a leading title item is passed over); targets
  // are up to three points the drawing is placed onto (Merge, Insert,
  // Paste). The document's running command, read when the reader was made,
  // decides the mode.
  NativeReadStatus ReadDrawing(TagSource& in, const PointRecord* targets, int targetCount);
  // Reads the title and the sections before the first entity into preview.
  bool ReadDrawingExtents(TagSource& in, InsertPreviewBlock& preview);
  // Reads a whole drawing as a symbol definition block (a leading title
  // item is passed over). On failure out keeps no block.
  bool ReadSymbol(SymbolCacheRecord& out, TagSource& in);

  // Section readers: called with the section's start tag read; they return
  // with the current tag at the section's end tag. work is a point buffer
  // for the handle lists.
  bool ReadExtents(TagSource& in, PointRecord& lower, PointRecord& upper);
  bool ReadHandles(TagSource& in, std::span<PointRecord> work, PointRecord* points, int& count);
  bool ReadLayers(TagSource& in, bool openMode);
  bool ReadMaterials(TagSource& in);
  bool ReadMaterial(TagSource& in, int index);
  bool ReadLights(TagSource& in);
  bool ReadLight(TagSource& in, int index);
  bool ReadWorkingPlane(TagSource& in);
  bool ReadContainerView(TagSource& in);
  bool ReadSettings(TagSource& in, double scale);
  bool ReadPictures(TagSource& in);
  bool ReadSymbols(TagSource& in);
  // Maps the material index of every record through the material remap
  // table (indices beyond it become 0); false when the block is not valid.
  bool RemapSymbolMaterials(std::span<std::uint8_t> block) const;

  // One entity record (100 already read): attributes, points (at most
  // points.size()) and text.
  bool ReadEntity(std::span<PointRecord> points, std::uint16_t command, EntityRecord& record, std::string& text,
                  TagSource& in, bool symbolMode);
  bool ReadEntityAttributes(TagSource& in, EntityRecord& record, std::string& text, bool symbolMode);
  bool ReadEntityPoints(TagSource& in, std::span<PointRecord> points, int expected);
  // Adds the record, an entity of layer 0 going on the current layer.
  int AppendEntity(EntityRecord record, std::string& text, int computeExtents);
  // Places the targets onto the drawing's handles (h handles, t targets;
  // both counts may change).
  void MapHandlesOntoTargets(PointRecord* handles, int& h, PointRecord* targets, int& t);

  std::uint16_t CurrentTag() const { return m_wTag; }
  // Material indices of the stream's materials in the document.
  const std::vector<std::uint16_t>& MaterialRemap() const { return m_materialRemap; }
  ReadStop LastStop() const { return m_stop; }
  // False when a symbol insert named a symbol that is not cached (the
  // document then links its symbols and pictures again).
  bool AllSymbolsFound() const { return m_bAllSymbolsFound; }
  // The entities the last read left out for points beyond the coordinate
  // range (the read named them in its report).
  const OutOfRangeEntities& OutOfRange() const { return m_outOfRange; }

 private:
  struct IdPair {
    std::int16_t file;
    std::int16_t doc;
  };
  struct ReadState;

  bool OpenMode() const;
  bool ReadTag(TagSource& in);
  // Reads the first tag, passing over a title item.
  bool ReadFirstTag(TagSource& in);
  // Skips items until endTag (the start tag was read); false on a failed skip.
  bool SkipToEnd(TagSource& in, std::uint16_t endTag);
  ReadStop ReadLoop(TagSource& in, std::span<PointRecord> work, ReadState& st);
  void SetFramesFromExtents(ReadState& st, const PointRecord& lower, const PointRecord& upper);
  bool HandleHandlesSection(TagSource& in, std::span<PointRecord> work, ReadState& st);
  bool HandleUnitSection(TagSource& in, ReadState& st);
  bool HandleDrawingModeSection(TagSource& in, ReadState& st);
  bool HandleEntity(TagSource& in, std::span<PointRecord> work, ReadState& st);
  bool ReadUnitSection(TagSource& in, double& stored);
  void DropEntitiesFrom(std::int32_t first);
  // The layer-0 rule and the text in the document's append buffer (260 bytes).
  void PrepareAppend(EntityRecord& record, const std::string& text, char* buffer) const;
  bool AppendEntityWithPoints(EntityRecord record, const std::string& text, std::span<PointRecord> points);
  std::int16_t RemapId(std::int16_t stored, bool solid);
  // A 9000-range item's payload into a new movable block (grown as the
  // data arrives, so a false size cannot claim memory the stream lacks).
  bool ReadLinkedBlock(TagSource& in, std::string& name, platform::MemHandle& block, std::uint32_t& size);
  void MakeLinkedFileAvailable(const EntityRecord& record, std::string& text);
  // Symbol definition reading.
  bool ReadSymbolEntities(TagSource& in, std::span<PointRecord> work, platform::MemHandle& block,
                          std::size_t& used, std::size_t& capacity, std::size_t& failedSize);

  CHALVDoc& m_doc;
  NativeReadHost m_defaultHost;
  NativeReadHost* m_pHost;
  CHALVApp* m_pApp;
  std::uint16_t m_wTag = 0;
  bool m_bLayerZeroRule = true;
  bool m_bEmptyDocument = false;
  bool m_bContainer = false;
  bool m_bDamaged = false;
  // Whether the entity being read named its point count.
  bool m_bPointCountRead = false;
  bool m_bAllSymbolsFound = true;
  std::uint16_t m_wCommand = nativeread::kCmdNone;
  std::vector<std::uint16_t> m_materialRemap;
  std::vector<IdPair> m_solidRemap;
  std::vector<IdPair> m_groupRemap;
  ReadStop m_stop = ReadStop::kEnd;
  OutOfRangeEntities m_outOfRange;
};

// ---- Template definitions --------------------------------------------------------------------

template <typename Visit>
bool symbolblock::ForEachRecord(std::span<const std::uint8_t> block, Visit&& visit) {
  if (!Validate(block)) return false;
  std::size_t offset = kRecordsOffset;
  RecordView view;
  while (ReadRecordAt(block, offset, view)) {
    if (!visit(view)) break;
    offset = view.pointsOffset + sizeof(PointRecord) * view.pointCount;
  }
  return true;
}
