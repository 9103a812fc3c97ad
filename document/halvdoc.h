#pragma once
// The drawing document: it owns the drawing store, a table of entity records
// and a table of point records, each held in movable memory blocks that are
// locked only for the length of one access.

#include <cstddef>
#include <cstdint>

#include "document/records.h"
#include "platform/memory.h"

// Bits of the store status word. Failing growth sets them; only the document
// reset clears them, and while any is set every growing operation refuses.
enum StoreStatus : std::uint16_t {
  kStoreOutOfMemory = 0x01,    // a block could not be had, even after compacting
  kStoreTableFull = 0x04,      // a directory holds its maximum of blocks
  kStoreNoStringIds = 0x08,    // the text pool has no free string id
  kStorePoolFull = 0x10,       // the text pool would pass its byte limit
  kStoreMaterialsFull = 0x20,  // the material table is full
};

// A table of fixed-size records in movable memory: a directory block (the
// block count and the block handles) and data blocks of kPerBlock records.
// Record i lives in block i / kPerBlock at slot i % kPerBlock. Every access
// locks the directory and the data block it needs and unlocks both before it
// returns. Indices outside the allocated blocks read as zeroed records and
// are never written.
template <typename Record, std::int32_t kPerBlockT, std::int32_t kMaxBlocksT>
class RecordBlockTable {
 public:
  static constexpr std::int32_t kPerBlock = kPerBlockT;
  static constexpr std::int32_t kMaxBlocks = kMaxBlocksT;
  static constexpr std::size_t kBlockBytes = sizeof(Record) * static_cast<std::size_t>(kPerBlock);

  struct Directory {
    std::int32_t blockCount;
    platform::MemHandle blocks[kMaxBlocks];
  };

  RecordBlockTable() = default;
  ~RecordBlockTable() { Free(); }
  RecordBlockTable(const RecordBlockTable&) = delete;
  RecordBlockTable& operator=(const RecordBlockTable&) = delete;

  // Makes the directory with one data block. False (and no table) on failure.
  bool Create();
  // Frees every block and the directory.
  void Free();
  bool Exists() const { return directory_ != nullptr; }

  // Records that the allocated blocks hold.
  std::int32_t Capacity() const { return capacity_; }
  std::int32_t BlockCount() const { return capacity_ / kPerBlock; }
  bool InRange(std::int32_t index) const { return index >= 0 && index < capacity_; }

  // Adds one zero-filled block (compacting and retrying once on failure).
  // Sets kStoreTableFull or kStoreOutOfMemory in status when it cannot.
  bool AddBlock(std::uint16_t& status);

  // Copies records [first, first + count) out of or into the table, one
  // block lock per block crossed. The range must lie within the capacity.
  void Read(std::int32_t first, std::int32_t count, Record* out) const;
  void Write(std::int32_t first, std::int32_t count, const Record* in);

  // Calls fn(Record&) on record index with its block locked; false (fn not
  // called) for an index outside the table.
  template <typename Fn>
  bool Access(std::int32_t index, Fn&& fn) const;

  // Calls fn(Record&, index) for records [first, first + count) block by
  // block; fn returns false to stop. The range must lie within the capacity.
  template <typename Fn>
  void ForEach(std::int32_t first, std::int32_t count, Fn&& fn) const;

  // Locks still held on the directory and the data blocks (0 between calls).
  unsigned OutstandingLocks() const;

 private:
  platform::MemHandle directory_ = nullptr;
  std::int32_t capacity_ = 0;
};

using EntityTable = RecordBlockTable<EntityRecord, 4096, 100>;
using PointTable = RecordBlockTable<PointRecord, 16384, 500>;

class CHALVDoc {
 public:
  CHALVDoc();
  ~CHALVDoc();
  CHALVDoc(const CHALVDoc&) = delete;
  CHALVDoc& operator=(const CHALVDoc&) = delete;

  // Gives the store its initial state: both tables with one block each,
  // counts, serial counter and status word 0, origin at 0, unmodified.
  // When a table cannot be made both capacities stay 0 and nothing appends.
  void ResetDocument();

  // ---- Document flags -------------------------------------------------------
  bool IsModified() const { return m_bModified; }
  void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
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
  std::int32_t GetEntityCount() const { return m_nEntityCount; }
  std::int32_t GetEntityCapacity() const { return m_entities.Capacity(); }
  std::int32_t GetPointCount() const { return m_nPointCount; }
  std::int32_t GetPointCapacity() const { return m_points.Capacity(); }
  std::int32_t GetSerialCounter() const { return m_nSerial; }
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
  // columns c, c + 1; each flag tells whether the edge leaving it is drawn.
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
  // rewrite 0 appends them, rewrite 1 overwrites the existing ones.
  int UpdateEntityExtents(std::int32_t entity, int rewrite);

  // Points entered so far for the running command (kept by the command's
  // entered-point list).
  std::int32_t m_nEnteredPoints = 0;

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

  EntityTable m_entities;
  PointTable m_points;
  std::int32_t m_nEntityCount = 0;
  std::int32_t m_nPointCount = 0;
  std::int32_t m_nSerial = 0;
  std::uint16_t m_wStoreStatus = 0;
  bool m_bModified = false;
  bool m_bBackgroundZValid = false;
  double m_origin[3] = {0.0, 0.0, 0.0};
};

// ---- RecordBlockTable -------------------------------------------------------

template <typename Record, std::int32_t P, std::int32_t M>
bool RecordBlockTable<Record, P, M>::Create() {
  Free();
  directory_ = platform::MemAlloc(platform::kMemMoveable | platform::kMemZeroInit, sizeof(Directory));
  if (!directory_) return false;
  platform::MemHandle block = platform::MemAlloc(platform::kMemMoveable | platform::kMemZeroInit, kBlockBytes);
  if (!block) {
    Free();
    return false;
  }
  platform::MemLockGuard<Directory> dir(directory_);
  dir->blocks[0] = block;
  dir->blockCount = 1;
  capacity_ = kPerBlock;
  return true;
}

template <typename Record, std::int32_t P, std::int32_t M>
void RecordBlockTable<Record, P, M>::Free() {
  if (!directory_) return;
  {
    platform::MemLockGuard<Directory> dir(directory_);
    for (std::int32_t i = 0; i < dir->blockCount; ++i) platform::MemFree(dir->blocks[i]);
  }
  platform::MemFree(directory_);
  directory_ = nullptr;
  capacity_ = 0;
}

template <typename Record, std::int32_t P, std::int32_t M>
bool RecordBlockTable<Record, P, M>::AddBlock(std::uint16_t& status) {
  if (!directory_) {
    status |= kStoreOutOfMemory;
    return false;
  }
  platform::MemLockGuard<Directory> dir(directory_);
  if (dir->blockCount >= kMaxBlocks) {
    status |= kStoreTableFull;
    return false;
  }
  platform::MemHandle block =
      platform::MemAllocWithRetry(platform::kMemMoveable | platform::kMemZeroInit, kBlockBytes);
  if (!block) {
    status |= kStoreOutOfMemory;
    return false;
  }
  dir->blocks[dir->blockCount++] = block;
  capacity_ += kPerBlock;
  return true;
}

template <typename Record, std::int32_t P, std::int32_t M>
template <typename Fn>
void RecordBlockTable<Record, P, M>::ForEach(std::int32_t first, std::int32_t count, Fn&& fn) const {
  if (!directory_ || count <= 0) return;
  platform::MemLockGuard<Directory> dir(directory_);
  std::int32_t index = first;
  const std::int32_t end = first + count;
  while (index < end) {
    const std::int32_t blockEnd = (index / kPerBlock + 1) * kPerBlock;
    const std::int32_t runEnd = end < blockEnd ? end : blockEnd;
    platform::MemLockGuard<Record> block(dir->blocks[index / kPerBlock]);
    for (; index < runEnd; ++index) {
      if (!fn(block[static_cast<std::size_t>(index % kPerBlock)], index)) return;
    }
  }
}

template <typename Record, std::int32_t P, std::int32_t M>
void RecordBlockTable<Record, P, M>::Read(std::int32_t first, std::int32_t count, Record* out) const {
  ForEach(first, count, [&](Record& r, std::int32_t i) {
    out[i - first] = r;
    return true;
  });
}

template <typename Record, std::int32_t P, std::int32_t M>
void RecordBlockTable<Record, P, M>::Write(std::int32_t first, std::int32_t count, const Record* in) {
  ForEach(first, count, [&](Record& r, std::int32_t i) {
    r = in[i - first];
    return true;
  });
}

template <typename Record, std::int32_t P, std::int32_t M>
unsigned RecordBlockTable<Record, P, M>::OutstandingLocks() const {
  if (!directory_) return 0;
  unsigned locks = platform::MemLockCount(directory_);
  platform::MemLockGuard<Directory> dir(directory_);
  for (std::int32_t i = 0; i < dir->blockCount; ++i) locks += platform::MemLockCount(dir->blocks[i]);
  return locks;
}

template <typename Record, std::int32_t P, std::int32_t M>
template <typename Fn>
bool RecordBlockTable<Record, P, M>::Access(std::int32_t index, Fn&& fn) const {
  if (!InRange(index)) return false;
  platform::MemLockGuard<Directory> dir(directory_);
  platform::MemLockGuard<Record> block(dir->blocks[index / kPerBlock]);
  fn(block[static_cast<std::size_t>(index % kPerBlock)]);
  return true;
}
