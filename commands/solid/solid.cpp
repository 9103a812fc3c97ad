// The solid work object: construction, the scratch tables, adding entities
// with the attribute set, the loads and copies every routine uses, and the
// split of a grid around one cell.

#include "commands/solid/solid.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "commands/solid/solid_faces.h"
#include "commands/solid/solidhost.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"

namespace {

// The comparison in IsBeyondPlaneLevel is strict, so a difference of exactly this much still
// counts as on the plane.
constexpr double kPlaneStepTolerance = 0.05;

// Element sizes of the growable blocks: four int tables, then eight
// coordinate tables of three doubles each.
constexpr int kIntTables = 4;

// Result is in bytes: for a capacity of 1000, blocks 0 to 3 take 4000 each and the coordinate
// blocks 8000 each.
std::size_t GrowableBytes(int block, std::int32_t capacity) {
  const std::size_t element = block < kIntTables ? sizeof(std::int32_t) : sizeof(double);
  return element * static_cast<std::size_t>(capacity);
}

// The layer takes part: visible and editable.


}  // namespace

// An early return leaves m_failed at its initial value. It becomes 0 only after every block and
// the seam table exist and the table pointers are bound.
CHALVSolid::CHALVSolid(CHALVDoc* document, SolidHost* host) : m_pDocument(document), m_pHost(host) {
  if (!m_pHost) {
    m_ownHost = std::make_unique<SolidHost>();
    m_pHost = m_ownHost.get();
  }
  m_attributes.layer = document ? document->m_nLayer : 0;
  m_attributes.color = m_pHost->Settings().currentColor;
  // Saved at once, so that RestoreAttributes before the first SetAttributes gives these defaults
  // back.
  m_savedAttributes = m_attributes;
  if (!document) return;
  for (int b = 0; b < kGrowableBlocks; ++b) {
    if (!Allocate(m_blocks[b], GrowableBytes(b, m_capacity))) return;
  }
  // The order must match BindTables, which picks these blocks by their offset from
  // kGrowableBlocks.
  const std::size_t fixedBytes[kFixedBlocks] = {
      sizeof(double) * 15,                                            // cutting plane: 3 x 5
      sizeof(PointRecord) * static_cast<std::size_t>(kMostPoints + 1),  // point buffer and a spare
      sizeof(std::int32_t) * kMostLines,                              // line end states
      sizeof(std::int32_t) * kMostKept,                               // kept columns
      sizeof(std::int32_t) * kMostKept,                               // intact rows
  };
  for (int f = 0; f < kFixedBlocks; ++f) {
    if (!Allocate(m_blocks[kGrowableBlocks + f], fixedBytes[f])) return;
  }
  m_seams = new (std::nothrow) PointRecord[3 * kMostSeams]();
  if (!m_seams) return;
  BindTables();
  m_failed = 0;
}

// Also copes with a construction that stopped half way: the seam pointer may be null and Release
// skips blocks without a handle.
CHALVSolid::~CHALVSolid() {
  delete[] m_seams;
  for (Block& block : m_blocks) Release(block);
}

// When the lock fails the handle stays in the block, so that Release can still free it.
bool CHALVSolid::Allocate(Block& block, std::size_t bytes) {
  block.handle = platform::MemAlloc(platform::kMemMoveable | platform::kMemZeroInit, bytes);
  if (!block.handle) return false;
  block.data = platform::MemLock(block.handle);
  return block.data != nullptr;
}

void CHALVSolid::Release(Block& block) {
  if (!block.handle) return;
  if (block.data) platform::MemUnlock(block.handle);
  platform::MemFree(block.handle);
  block = Block{};
}

// The block is unlocked so that it may move. If it cannot grow, the old handle is locked again and
// its contents stay usable, but the address may differ, so callers must run BindTables afterwards.
bool CHALVSolid::Reallocate(Block& block, std::size_t bytes) {
  platform::MemUnlock(block.handle);
  block.data = nullptr;
  platform::MemHandle grown = platform::MemReAlloc(block.handle, bytes, platform::kMemZeroInit);
  if (grown) block.handle = grown;
  block.data = platform::MemLock(block.handle);
  return grown != nullptr && block.data != nullptr;
}

// Sets every table pointer from the locked blocks. It has to run again after any reallocation,
// since the old pointers may then point at released memory.
void CHALVSolid::BindTables() {
  auto ints = [&](int b) { return static_cast<std::int32_t*>(m_blocks[b].data); };
  auto reals = [&](int b) { return static_cast<double*>(m_blocks[b].data); };
  m_crossingPositions = ints(0);
  m_pieceStartsCopy = ints(1);
  m_pieceStarts = ints(2);
  m_pointTags = ints(3);
  // Each entry takes three consecutive blocks, x, y and z: m_work has 4 to 6, m_pointList 7 to 9,
  // and so on to m_faceCopy with 25 to 27.
  SolidXYZ* coords[] = {&m_work, &m_pointList, &m_saved, &m_merged, &m_path, &m_otherFace, &m_piece, &m_faceCopy};
  int b = kIntTables;
  for (SolidXYZ* c : coords) {
    c->x = reals(b++);
    c->y = reals(b++);
    c->z = reals(b++);
  }
  double* plane = reals(kGrowableBlocks);
  // One block of 15 doubles holds all three axes: x in 0 to 4, y in 5 to 9, z in 10 to 14.
  m_cuttingPlane = SolidXYZ{plane, plane + 5, plane + 10};
  m_pointBuffer = static_cast<PointRecord*>(m_blocks[kGrowableBlocks + 1].data);
  m_lineEndStates = ints(kGrowableBlocks + 2);
  m_keptColumns = ints(kGrowableBlocks + 3);
  m_intactRows = ints(kGrowableBlocks + 4);
}

int CHALVSolid::GrowTables() {
  const std::int32_t grown = m_capacity + kGrowStep;
  int result = 1;
  for (int b = 0; b < kGrowableBlocks; ++b) {
    if (!Reallocate(m_blocks[b], GrowableBytes(b, grown))) {
      result = 0;
      break;
    }
  }
  // A block that failed keeps its old size, so the capacity stays until
  // every table has the new one.
  if (result) m_capacity = grown;
  // Needed after a failure too, because blocks handled before the failing one may already have
  // moved.
  BindTables();
  return result;
}

// Here last is the highest index to be used, not a count: with last equal to m_capacity the tables
// still grow by one step. On failure m_status tells the reason, and quiet only suppresses the
// message and selects another status.
bool CHALVSolid::EnsureCapacity(std::int32_t last, bool quiet) {
  while (last >= m_capacity) {
    if (!GrowTables()) {
      if (quiet) {
        m_status = kSolidNoRoomQuiet;
      } else {
        m_pHost->ShowMessage(kNotEnoughMemory);
        m_status = kSolidNoRoom;
      }
      return false;
    }
  }
  return true;
}

// ---- Entities -----------------------------------------------------------------------

int CHALVSolid::AddSolidEntity(unsigned type, const double* xs, const double* ys, const double* zs,
                               std::int32_t count) {
  if (count > kMostPoints || count < 0) return 0;
  CHALVDoc& doc = *m_pDocument;
  if (!m_pointBuffer) return 0;
  // The input arrays are read from index 0, so callers with 1-based tables pass the address of
  // element 1. Without xs the buffer goes in as it stands; SplitGridAroundCell does this for grid
  // headers, whose count is the number of rows.
  if (xs) {
    for (std::int32_t i = 0; i < count; ++i) m_pointBuffer[i] = PointRecord{xs[i], ys[i], zs[i], 0.0, 0};
  }
  if (!doc.AddEntity(type, m_pointBuffer, count, std::string(), 1)) return 0;
  // The new entity is the last one in the document, which is how its record is found for the
  // attributes.
  const std::int32_t added = doc.GetEntityCount() - 1;
  EntityRecord r{};
  doc.GetEntityRecord(added, r);
  r.color = m_attributes.color;
  r.layer = static_cast<std::uint8_t>(m_attributes.layer);
  r.solid = m_attributes.solid;
  r.material = m_attributes.material;
  r.smooth = static_cast<std::uint8_t>(m_attributes.smooth);
  r.group = m_attributes.group;
  doc.PutEntityRecord(added, r);
  ++m_solidEpoch;
  return 1;
}

// There is only one saved set: a second call before RestoreAttributes replaces the first saved set
// with the attributes then in force.
void CHALVSolid::SetAttributes(std::int32_t color, std::int32_t layer, std::int16_t solid, std::uint16_t material,
                               std::int32_t smooth, std::int16_t group) {
  m_savedAttributes = m_attributes;
  // The members are filled by position, in an order that differs from the parameters.
  m_attributes = SolidAttributes{layer, smooth, group, material, solid, color};
}

void CHALVSolid::RestoreAttributes() { m_attributes = m_savedAttributes; }

// A grid header's point count is its number of rows, and the rows follow it directly: a header at
// 10 with 3 rows marks 10 to 13. The end is clamped to the last entity.
void CHALVSolid::MarkForDelete(std::int32_t entity) {
  CHALVDoc& doc = *m_pDocument;
  std::int32_t last = entity;
  if (doc.GetEntityType(entity) == kEntGridHeader)
    last = std::min(entity + doc.GetEntityPointCount(entity), doc.GetEntityCount() - 1);
  for (std::int32_t e = entity; e <= last; ++e) doc.SetEntityFlags(e, 0x81);
}

// Only the low eight bits are compared, and every requested bit must be set: flags 0x80 fail a
// test for 0x81. With bits 0 the answer is true.
bool CHALVSolid::HasAllFlags(std::int32_t entity, int bits) const {
  return (m_pDocument->GetEntityFlags(entity) & bits & 0xFF) == (bits & 0xFF);
}

void CHALVSolid::SetSolidId(std::int32_t entity, std::int16_t solid) {
  if (m_pDocument->GetEntityType(entity) == kEntVector) InvalidateLineIndex();
  m_pDocument->SetEntitySolid(entity, solid);
  ++m_solidEpoch;
}

void CHALVSolid::DeleteMarked(int mask) {
  m_pDocument->DeleteMarkedEntities(mask, 1);
  InvalidateLineIndex();
  ++m_solidEpoch;
}

bool CHALVSolid::TakesPart(std::int32_t entity, bool selectedOnly) const {
  const CHALVDoc& doc = *m_pDocument;
  EntityRecord r{};
  doc.GetEntityRecord(entity, r);
  if ((doc.GetLayerStatus(r.layer) & kLayerVisibleEditable) != kLayerVisibleEditable) return false;
  // Both bits together exclude an entity, as set by MarkForDelete; one of them alone does not.
  if ((r.mark & 0x81) == 0x81) return false;
  return !selectedOnly || (r.mark & kMarkSelected) != 0;
}

// ---- Loads and copies ---------------------------------------------------------------------

void CHALVSolid::PutDocumentPoint(std::int32_t pointIndex, double x, double y, double z) {
  const PointRecord p{x, y, z, 0.0, 0};
  m_pDocument->PutPoints(&p, 1, pointIndex, 0);
  // Only a point index is known here, not the type of its entity, so the line index is dropped for
  // any point.
  InvalidateLineIndex();
}

// Tables are used from index 1, and element 0 is left alone. The copy runs upwards, so shifting a
// table towards higher indices within itself needs CopyXYZBackward.
std::int32_t CHALVSolid::CopyXYZ(const SolidXYZ& from, const SolidXYZ& to, std::int32_t count) {
  for (std::int32_t i = 1; i <= count; ++i) {
    to.x[i] = from.x[i];
    to.y[i] = from.y[i];
    to.z[i] = from.z[i];
  }
  return count;
}

std::int32_t CHALVSolid::CopyXY(const double* fromX, const double* fromY, double* toX, double* toY,
                                std::int32_t count) {
  for (std::int32_t i = 1; i <= count; ++i) {
    toX[i] = fromX[i];
    toY[i] = fromY[i];
  }
  return count;
}

std::int32_t CHALVSolid::CopyInts(const std::int32_t* from, std::int32_t* to, std::int32_t count) {
  for (std::int32_t i = 1; i <= count; ++i) to[i] = from[i];
  return count;
}

// Starting at the end keeps an overlapping upward shift intact: with count 3 and shift 1, 3 goes
// to 4, then 2 to 3, then 1 to 2. The target must have room for count + shift.
void CHALVSolid::CopyXYZBackward(const SolidXYZ& from, const SolidXYZ& to, std::int32_t count, std::int32_t shift) {
  for (std::int32_t i = count; i >= 1; --i) {
    to.x[i + shift] = from.x[i];
    to.y[i + shift] = from.y[i];
    to.z[i + shift] = from.z[i];
  }
}

bool CHALVSolid::LoadEntityPolygon(std::int32_t entity, const SolidXYZ& to, std::int32_t& count) {
  const CHALVDoc& doc = *m_pDocument;
  const std::int32_t n = doc.GetEntityPointCount(entity);
  count = 0;
  // Leaves room for one point behind the polygon. Growing rebinds the tables, and since to is a
  // reference, a member table passed in is seen with its new pointers; a copy of it would keep the
  // old ones.
  if (!EnsureCapacity(n + 1)) return false;
  LoadEntityPointRange(entity, 0, n, to);
  count = n;
  return true;
}

// The range is half-open and counted from 0 within the entity, while the target starts at 1: first
// 2 and end 5 put points 2, 3 and 4 into elements 1 to 3. Capacity is the caller's concern.
void CHALVSolid::LoadEntityPointRange(std::int32_t entity, std::int32_t first, std::int32_t end,
                                      const SolidXYZ& to) {
  const CHALVDoc& doc = *m_pDocument;
  const std::int32_t base = doc.GetEntityFirstPoint(entity);
  std::int32_t k = 1;
  for (std::int32_t i = first; i < end; ++i, ++k) {
    PointRecord p{};
    doc.GetPoints(&p, 1, base + i);
    to.x[k] = p.x;
    to.y[k] = p.y;
    to.z[k] = p.z;
  }
}

void CHALVSolid::LoadGridCell(const SolidXYZ& to, std::int32_t& count, std::int32_t row, int column) {
  PointRecord cell[6]{};
  std::int32_t n = 0;
  m_pDocument->GetGridCellPolygon(cell, n, row, column);
  n = std::min<std::int32_t>(n, 5);
  for (std::int32_t i = 0; i < n; ++i) {
    to.x[i + 1] = cell[i].x;
    to.y[i + 1] = cell[i].y;
    to.z[i + 1] = cell[i].z;
  }
  count = n;
}

void CHALVSolid::SavePolygon() {
  m_savedCount = m_workCount;
  CopyXYZ(m_work, m_saved, m_workCount);
}

void CHALVSolid::RestorePolygon() {
  m_workCount = m_savedCount;
  CopyXYZ(m_saved, m_work, m_savedCount);
}

int CHALVSolid::ComputeFacePlane(PlaneRotation& out, int orient) {
  const std::int32_t n = std::min(m_workCount, kMostPoints);
  // Moves the 1-based polygon into the 0-based point buffer, overwriting what AddSolidEntity or
  // others left there.
  for (std::int32_t i = 0; i < n; ++i) m_pointBuffer[i] = PointRecord{m_work.x[i + 1], m_work.y[i + 1], m_work.z[i + 1], 0.0, 0};
  if (n < 2) return 0;
  return PolygonPlaneRotation(m_pointBuffer, n, &out, orient);
}

// A positive eraseSide means below the level, a negative one above it, and 0 never matches. With
// level 10 and eraseSide 1, 9.9 is beyond but 9.96 is not.
bool CHALVSolid::IsBeyondPlaneLevel(double level, double value, std::int32_t eraseSide) {
  if (eraseSide > 0) return value - level < -kPlaneStepTolerance;
  if (eraseSide < 0) return value - level > kPlaneStepTolerance;
  return false;
}

// ---- Splitting a grid around one cell ------------------------------------------------------

void CHALVSolid::SplitGridAroundCell(int column, std::int32_t row, std::int32_t header, std::int16_t solid,
                                     std::int32_t& planeIndex) {
  // The cell between row and row + 1 becomes a plane of its own, and the rest of the grid is added
  // again as up to four smaller grids. New entities go to the end, so header and row stay valid
  // indices throughout.
  CHALVDoc& doc = *m_pDocument;
  EntityRecord h{};
  doc.GetEntityRecord(header, h);
  const std::int32_t last = std::min(header + doc.GetEntityPointCount(header), doc.GetEntityCount() - 1);
  const std::int32_t perRow = doc.GetEntityPointCount(row);
  SetAttributes(h.color, h.layer, solid, h.material, h.smooth, h.group);
  // The old grid is marked only at the very end, so after a failure it is still unmarked.
  const auto fail = [&] {
    m_status = kSolidNoAnswer;
    RestoreAttributes();
  };
  std::int32_t n = 0;
  LoadGridCell(m_piece, n, row, column);
  if (!AddSolidEntity(kEntPlane, &m_piece.x[1], &m_piece.y[1], &m_piece.z[1], n)) return fail();
  planeIndex = doc.GetEntityCount() - 1;
  // Only the cell's plane gets the solid passed in; the remaining grids keep the header's.
  m_attributes.solid = h.solid;
  if (!EnsureCapacity(perRow + 1)) return fail();
  // Rows first..end-1 of the grid again, each from its point first on.
  const auto addRows = [&](std::int32_t first, std::int32_t end, std::int32_t from, std::int32_t points) {
    if (!AddSolidEntity(kEntGridHeader, nullptr, nullptr, nullptr, end - first)) return false;
    for (std::int32_t r = first; r < end; ++r) {
      LoadEntityPointRange(r, from, from + points, m_piece);
      if (!AddSolidEntity(kEntGridRow, &m_piece.x[1], &m_piece.y[1], &m_piece.z[1], points)) return false;
    }
    return true;
  };
  // Neighbouring grids repeat their common row or column. With header 10, rows 11 to 15 of 5
  // points, row 12 and column 1, this adds rows 11 and 12, then points 2 to 4 and points 0 to 1 of
  // rows 12 and 13, then rows 13 to 15. A strip without cells is left out.
  if (row > header + 1 && !addRows(header + 1, row + 1, 0, perRow)) return fail();
  if (column + 2 < perRow && !addRows(row, row + 2, column + 1, perRow - column - 1)) return fail();
  if (column > 0 && !addRows(row, row + 2, 0, column + 1)) return fail();
  if (row < last - 1 && !addRows(row + 1, last + 1, 0, perRow)) return fail();
  MarkForDelete(header);
  RestoreAttributes();
}
