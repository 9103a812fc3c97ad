// The native reader's two lighter jobs: the leading sections of a drawing
// for the drag preview, and a whole drawing as a symbol definition block;
// and the checks every definition block passes before it is walked.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "app/halvapp.h"
#include "core/coordrange.h"
#include "core/entitytypes.h"
#include "core/entitylimits.h"
#include "core/pointbuffer.h"
#include "document/extents.h"
#include "document/halvdoc.h"
#include "files/nativelayout.h"
#include "files/nativeread.h"
#include "files/nativereaditems.h"
#include "platform/system/paths.h"
#include "platform/system/stringtable.h"

namespace nl = nativelayout;
namespace sb = symbolblock;

namespace {

// ReadSymbol joins these two strings when the block cannot grow: the memory message comes first,
// then the number of bytes that was asked for.
constexpr unsigned kMsgSymbolMemory = 64521;
constexpr unsigned kMsgSymbolSize = 64522;

PointRecord ScaledAbout(const PointRecord& p, const PointRecord& centre, double q) {
  PointRecord r = p;
  r.x = centre.x + (p.x - centre.x) * q;
  r.y = centre.y + (p.y - centre.y) * q;
  r.z = centre.z + (p.z - centre.z) * q;
  return r;
}

// Copies the bytes instead of assigning through a cast pointer, since an offset in a byte block
// need not be aligned for T. Nothing is checked here: the caller must know that offset + sizeof(T)
// lies within the block.
template <typename T>
void Put(std::uint8_t* base, std::size_t offset, const T& value) {
  std::memcpy(base + offset, &value, sizeof value);
}

}  // namespace

// ---- Symbol definition blocks ----------------------------------------------------------------

bool sb::ReadRecordAt(std::span<const std::uint8_t> block, std::size_t offset, RecordView& out) {
  // The offset is compared with the size first, so the subtraction cannot wrap below zero, and no
  // sum is formed that could overflow.
  if (offset > block.size() || block.size() - offset < sizeof(EntityRecord)) return false;
  std::memcpy(&out.record, block.data() + offset, sizeof(EntityRecord));
  // A closing record gives false just as a cut-off record does. A caller that must tell them apart
  // looks at the type byte where the walk stopped, as Validate does.
  if (out.record.entityType == 0) return false;
  const std::size_t textStart = offset + sizeof(EntityRecord);
  // The text has no stored length, so its end is the first zero byte. When the record reaches
  // exactly to the end of the block the search range is empty, and the record is refused.
  const auto end = std::find(block.begin() + static_cast<std::ptrdiff_t>(textStart), block.end(), std::uint8_t{0});
  if (end == block.end()) return false;
  const std::size_t textLength = static_cast<std::size_t>(end - block.begin()) - textStart;
  const std::size_t countOffset = textStart + textLength + 1;
  if (block.size() - countOffset < 2) return false;
  std::uint16_t n = 0;
  std::memcpy(&n, block.data() + countOffset, sizeof n);
  const std::size_t pointsOffset = countOffset + 2;
  // Dividing the bytes left by the size of a point avoids a product. A count that claims more
  // points than the block holds is refused before anyone reads them.
  if ((block.size() - pointsOffset) / sizeof(PointRecord) < n) return false;
  out.offset = offset;
  // The text is a view into the block, not a copy, so it can be used only while the block's memory
  // stays where it is. After a false return the record may already be overwritten while the other
  // fields keep their earlier values.
  out.text = std::string_view(reinterpret_cast<const char*>(block.data()) + textStart, textLength);
  out.pointCount = n;
  out.pointsOffset = pointsOffset;
  return true;
}

bool sb::Validate(std::span<const std::uint8_t> block) {
  if (block.size() < kFixedBytes) return false;
  std::int32_t handles = 0;
  std::memcpy(&handles, block.data() + kHandleCountOffset, sizeof handles);
  // The count becomes an unsigned length for heldPoints below, where a negative number would turn
  // into a huge one, and the block has places for three handles.
  if (handles < 0 || handles > 3) return false;
  // Every point of the definition lies in the range of coordinates the
  // drawing holds, as in the drawing itself: an insert's transform and the
  // extents work on them.
  const auto heldPoints = [&block](std::size_t at, std::size_t count) {
    // This loop checks values, not bounds: the places passed in must already be known to lie
    // inside the block. The w value has to be finite but is not held to the coordinate range.
    for (std::size_t i = 0; i < count; ++i) {
      PointRecord p;
      std::memcpy(&p, block.data() + at + i * sizeof(PointRecord), sizeof p);
      if (!InCoordinateRange(p) || !std::isfinite(p.w)) return false;
    }
    return true;
  };
  double unit = 0.0;
  std::memcpy(&unit, block.data() + kUnitOffset, sizeof unit);
  if (!std::isfinite(unit) || !heldPoints(kLowerOffset, 1) || !heldPoints(kUpperOffset, 1) ||
      !heldPoints(kHandlesOffset, static_cast<std::size_t>(handles))) {
    return false;
  }
  std::size_t offset = kRecordsOffset;
  RecordView view;
  // The offset moves on only past a record that was accepted whole, so when the loop ends it still
  // points at the record that was refused, and the last test can judge that one.
  while (ReadRecordAt(block, offset, view)) {
    if (!heldPoints(view.pointsOffset, view.pointCount)) return false;
    offset = view.pointsOffset + sizeof(PointRecord) * view.pointCount;
  }
  // The walk stopped: valid only at a whole closing record of type 0.
  return block.size() - offset >= sizeof(EntityRecord) && block[offset + kTypeOffset] == 0;
}

// Both used and capacity count record bytes alone, without the fixed part of the block. A record
// is laid down as the EntityRecord, its text with a closing zero, a 16-bit point count and the
// points, which is the order ReadRecordAt expects. If growing fails, block, used and capacity keep
// their values and failedSize tells how much was wanted.
bool sb::AppendRecord(platform::MemHandle& block, std::size_t& used, std::size_t& capacity, EntityRecord record,
                      std::string_view text, std::span<const PointRecord> points, std::size_t& failedSize) {
  const std::size_t n = points.size();
  const std::size_t need = used + text.size() + sizeof(PointRecord) * n + 143;
  if (need >= capacity) {
    // The room grows with the block (at least doubling), so a large
    // definition is not copied over and over as it arrives. The new room is
    // not cleared: nothing past the records is read, each record is written
    // whole and the closing record is written when the list ends.
    const std::size_t room = std::max(need + kInitialRecordCapacity, 2 * capacity);
    // The difference of the two constants is the part of the block that is not record room. It is
    // added for the allocation only, so capacity goes on counting records alone.
    platform::MemHandle grown =
        platform::MemReAlloc(block, room + (kInitialBytes - kInitialRecordCapacity), platform::kMemMoveable);
    if (!grown) {
      failedSize = room + (kInitialBytes - kInitialRecordCapacity);
      return false;
    }
    block = grown;
    capacity = room;
  }
  // In a block the text and points follow their record directly, so the references into a
  // drawing's own stores have no meaning here and are cleared.
  record.firstPoint = 0;
  record.stringId = 0;
  // The lock is taken after any growth, because reallocating may move the memory and leave an
  // earlier pointer stale.
  platform::MemLockGuard<std::uint8_t> bytes(block);
  std::uint8_t* at = bytes.get() + kRecordsOffset + used;
  std::memcpy(at, &record, sizeof record);
  at += sizeof record;
  std::memcpy(at, text.data(), text.size());
  at[text.size()] = 0;
  at += text.size() + 1;
  // The count field is 16 bits wide, so a caller must not pass more than 65535 points.
  const auto count = static_cast<std::uint16_t>(n);
  std::memcpy(at, &count, sizeof count);
  // An empty span may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (n > 0) std::memcpy(at + 2, points.data(), sizeof(PointRecord) * n);
  used += RecordBytes(text.size(), n);
  return true;
}

void sb::WriteCorners(platform::MemHandle block, const PointRecord& lower, const PointRecord& upper) {
  platform::MemLockGuard<std::uint8_t> bytes(block);
  Put(bytes.get(), kLowerOffset, lower);
  Put(bytes.get(), kUpperOffset, upper);
}

// Three points are copied whatever handleCount says, so handles must point to an array of three.
// The count tells readers how many of them are meant.
void sb::WriteHandles(platform::MemHandle block, const PointRecord* handles, int handleCount) {
  platform::MemLockGuard<std::uint8_t> bytes(block);
  Put(bytes.get(), kHandleCountOffset, std::int32_t{handleCount});
  std::memcpy(bytes.get() + kHandlesOffset, handles, sizeof(PointRecord) * 3);
}

void sb::WriteUnit(platform::MemHandle block, double unit) {
  platform::MemLockGuard<std::uint8_t> bytes(block);
  Put(bytes.get(), kUnitOffset, unit);
}

// Growing leaves the new memory uncleared, so the closing record has to be written out as zeros.
// Its type of 0 is what stops ReadRecordAt, and any walk over the finished block depends on it.
void sb::WriteEndMark(platform::MemHandle block, std::size_t used) {
  platform::MemLockGuard<std::uint8_t> bytes(block);
  std::memset(bytes.get() + kRecordsOffset + used, 0, sizeof(EntityRecord));
}

// Replaces a frame that lies beyond the coordinate range with one measured from the records that
// were kept. The end mark must be in place first, because the walk runs up to it.
void sb::FrameWithinRange(platform::MemHandle block, std::size_t used) {
  Extents box;
  {
    const platform::MemLockGuard<const std::uint8_t> bytes(block);
    const std::span<const std::uint8_t> all(bytes.get(), kRecordsOffset + used + sizeof(EntityRecord));
    PointRecord lower, upper;
    std::memcpy(&lower, all.data() + kLowerOffset, sizeof lower);
    std::memcpy(&upper, all.data() + kUpperOffset, sizeof upper);
    // With both corners in range nothing is touched, neither the frame nor the handles.
    if (InCoordinateRange(lower) && InCoordinateRange(upper)) return;
    std::size_t offset = kRecordsOffset;
    RecordView view;
    while (ReadRecordAt(all, offset, view)) {
      for (std::size_t i = 0; i < view.pointCount; ++i) {
        PointRecord p;
        std::memcpy(&p, all.data() + view.pointsOffset + i * sizeof p, sizeof p);
        box.Add(p);
      }
      offset = view.pointsOffset + sizeof(PointRecord) * view.pointCount;
    }
  }
  // Nothing kept: an empty frame at the origin.
  if (box.min.x > box.max.x) box.min = box.max = PointRecord{};
  box.min.w = box.max.w = 0.0;
  box.min.flag = box.max.flag = 0;
  WriteCorners(block, box.min, box.max);
  PointRecord handles[3];
  std::int32_t handleCount = 0;
  {
    const platform::MemLockGuard<const std::uint8_t> bytes(block);
    std::memcpy(&handleCount, bytes.get() + kHandleCountOffset, sizeof handleCount);
    std::memcpy(handles, bytes.get() + kHandlesOffset, sizeof handles);
  }
  // The clamp keeps the stored count within the local array. The test for n > 0 matters as well:
  // all_of is true for an empty range, and a block without handles would otherwise be left without
  // any.
  const int n = std::clamp(handleCount, 0, 3);
  if (n > 0 && std::all_of(handles, handles + n, [](const PointRecord& p) { return InCoordinateRange(p); })) return;
  DefaultInsertHandles(box.min, box.max, handles);
  WriteHandles(block, handles, 3);
}

// Uses three corners of the box's lower face. For a box from (0, 0, 0) to (4, 3, 2) they are (0,
// 0, 0), (4, 0, 0) and (4, 3, 0).
void DefaultInsertHandles(const PointRecord& lower, const PointRecord& upper, PointRecord* handles) {
  handles[0] = PointRecord{lower.x, lower.y, lower.z, 0.0, 0};
  handles[1] = PointRecord{upper.x, lower.y, lower.z, 0.0, 0};
  handles[2] = PointRecord{upper.x, upper.y, lower.z, 0.0, 0};
}

// The first handle is the fixed point, so the loop starts at the second. With the first handle at
// x = 2, an upper x of 10 and q = 0.5 the upper x becomes 6. The handles must be set before this
// is called.
void ScaleInsertPreview(InsertPreviewBlock& preview, double q) {
  if (q == 1.0) return;
  const PointRecord h0 = preview.handles[0];
  preview.lower = ScaledAbout(preview.lower, h0, q);
  preview.upper = ScaledAbout(preview.upper, h0, q);
  for (int i = 1; i < preview.handleCount; ++i) preview.handles[i] = ScaledAbout(preview.handles[i], h0, q);
}

// ---- Linked file names --------------------------------------------------------------------------

std::string ResolveLinkedFileName(std::string_view storedName, std::span<const std::string> folders) {
  // Keeps what follows the last separator or colon, so a folder stored with the name has no
  // influence: "C:tile.bmp" becomes "tile.bmp".
  std::size_t start = 0;
  for (std::size_t i = 0; i < storedName.size(); ++i) {
    if (platform::IsPathSeparator(storedName[i]) || storedName[i] == ':') start = i + 1;
  }
  const std::string base(storedName.substr(start));
  // A name ending in a separator leaves nothing, the dot names mean folders, and a zero character
  // would cut the name short in system calls. They get the same empty result as a file that is not
  // found.
  if (base.empty() || base == "." || base == ".." || base.find('\0') != std::string::npos) return {};
  namespace fs = std::filesystem;
  std::error_code ec;
  // Folders are tried in the order given, and each one fully before the next. A match that differs
  // in letter case in the first folder therefore wins over an exact match in the second.
  for (const std::string& folder : folders) {
    // An empty folder joined with the name would give a relative path, and so search the current
    // directory.
    if (folder.empty()) continue;
    const fs::path exact = fs::path(folder) / base;
    if (fs::is_regular_file(exact, ec)) return exact.string();
    // Names from other systems may differ in letter case only.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string candidate = it->path().filename().string();
      // Comparing lengths first keeps std::equal from reading past the end of base. The casts to
      // unsigned char are needed because toupper is not defined for negative char values.
      if (candidate.size() == base.size() &&
          std::equal(candidate.begin(), candidate.end(), base.begin(), [](char a, char b) {
            return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
          }) &&
          fs::is_regular_file(it->path(), ec)) {
        return it->path().string();
      }
    }
  }
  return {};
}

// ---- Leading sections --------------------------------------------------------------------------

bool CRetrieveBinary::ReadDrawingExtents(TagSource& in, InsertPreviewBlock& preview) {
  nativeitems::PointWorkBlock work;
  if (!work.Allocate()) return false;
  std::string title;
  if (!ReadTag(in) || m_wTag != nl::kTitle || !nativeitems::ReadText(in, title, 0)) return false;
  preview.handleCount = 0;
  double q = 1.0;
  bool extentsRead = false;
  bool handlesRead = false;
  for (;;) {
    // Running out of tags here is not a failure: the preview is made from what was read so far. If
    // no extents section came, lower and upper keep the values the caller put in them.
    if (!ReadTag(in)) break;
    const std::uint16_t tag = m_wTag;
    if (tag == nl::kEntityBegin || tag == nl::kEndOfDrawing) break;
    // The native writer puts the unit directly after the extents and before the handles, so the
    // unit is known by the time both flags are set.
    if (extentsRead && handlesRead) break;
    if (tag == nl::kExtentsBegin) {
      if (!ReadExtents(in, preview.lower, preview.upper)) return false;
      extentsRead = true;
    } else if (tag == nl::kHandlesBegin) {
      int count = 0;
      if (!ReadHandles(in, work.span(), preview.handles, count) || count == 0) return false;
      preview.handleCount = count;
      handlesRead = true;
    } else if (tag == nl::kUnitBegin) {
      double stored = 0.0;
      if (!ReadUnitSection(in, stored)) return false;
      // A zero, negative, tiny or non-finite unit leaves the factor at 1. With a document unit of
      // 10 and a stored unit of 5 the factor is 2, and the preview doubles in size.
      if (stored > 1e-20 && std::isfinite(stored)) q = m_doc.m_dDrawingUnit / stored;
    } else if (tag < 100 || tag > 999) {
      return false;
    } else if (!SkipTaggedItem(tag, in)) {
      break;
    }
  }
  if (preview.handleCount == 0) {
    // Default handles are made before the scaling, so they are scaled together with the corners
    // they were taken from.
    DefaultInsertHandles(preview.lower, preview.upper, preview.handles);
    preview.handleCount = 3;
  }
  ScaleInsertPreview(preview, q);
  return true;
}

// ---- Symbol definitions -------------------------------------------------------------------------

bool CRetrieveBinary::ReadSymbol(SymbolCacheRecord& out, TagSource& in) {
  // Cleared at once, so that every false return leaves an empty record behind.
  out.block = nullptr;
  out.size = 0;
  // The zeroed memory gives sections that do not appear a defined value, for example a handle
  // count of 0. The owner frees the block on each failing path.
  platform::MemBlockOwner owned(platform::MemAlloc(platform::kMemMoveable | platform::kMemZeroInit, sb::kInitialBytes));
  nativeitems::PointWorkBlock work;
  if (!owned || !work.Allocate()) return false;
  m_pHost->BeginWaitCursor();
  std::size_t used = 0;
  std::size_t capacity = sb::kInitialRecordCapacity;
  std::size_t failedSize = 0;
  // Growing the block keeps its handle, so the owner holds it throughout.
  platform::MemHandle block = owned.get();
  m_outOfRange = OutOfRangeEntities{};
  const bool ok = ReadSymbolEntities(in, work.span(), block, used, capacity, failedSize);
  m_pHost->EndWaitCursor();
  if (!ok) {
    // Only a failed growth sets failedSize. Other failures return false without a message from
    // here.
    if (failedSize != 0) {
      char size[64];
      std::snprintf(size, sizeof size,
                    platform::ResString(kMsgSymbolSize, "The size required = %u").c_str(),
                    static_cast<unsigned>(failedSize));
      m_pHost->ReportProblem(
          platform::ResString(kMsgSymbolMemory, "There isn't enough memory \nto load the symbol:\n") + size);
    }
    return false;
  }
  // FrameWithinRange walks the records up to the end mark, so these two calls must stay in this
  // order.
  sb::WriteEndMark(owned.get(), used);
  sb::FrameWithinRange(owned.get(), used);
  if (m_outOfRange.Any()) m_pHost->ReportProblem(m_outOfRange.Message());
  // From here the caller's record owns the block. The size counts the bytes in use, not the larger
  // room that may have been allocated.
  out.block = owned.release();
  out.size = static_cast<std::uint32_t>(used + sb::kFixedBytes);
  out.referenceCount = 0;
  return true;
}

bool CRetrieveBinary::ReadSymbolEntities(TagSource& in, std::span<PointRecord> work, platform::MemHandle& block,
                                         std::size_t& used, std::size_t& capacity, std::size_t& failedSize) {
  const std::span<PointRecord> points = work.first(std::min(work.size(), static_cast<std::size_t>(kMaxEntityPoints)));
  if (!ReadFirstTag(in)) return false;
  std::int64_t entityNumber = 0;
  // ReadFirstTag has already fetched the tag for the first round, so that round must not read
  // another and lose it.
  for (bool first = true;; first = false) {
    if (!first && !ReadTag(in)) return false;  // a definition must end with 999
    const std::uint16_t tag = m_wTag;
    if (tag == nl::kEndOfDrawing) return true;
    if (tag == nl::kExtentsBegin) {
      PointRecord corners[2]{};
      if (!ReadExtents(in, corners[0], corners[1])) return false;
      // Corners beyond the coordinate range are replaced at the end
      // (symbolblock::FrameWithinRange).
      PointRecord handles[3];
      // The corners supply handles in case no handles section follows. A handles section read
      // later writes over them, so the order of the two sections decides which handles remain.
      DefaultInsertHandles(corners[0], corners[1], handles);
      sb::WriteCorners(block, corners[0], corners[1]);
      sb::WriteHandles(block, handles, 3);
    } else if (tag == nl::kHandlesBegin) {
      PointRecord handles[3]{};
      int count = 0;
      if (!ReadHandles(in, work, handles, count)) return false;
      // Handles beyond the coordinate range are passed over, as in a drawing.
      for (int i = 0; i < count; ++i) {
        // Lowering count also ends the loop, so this handle and those after it are dropped. If the
        // second of three is out of range, one handle is kept.
        if (!InCoordinateRange(handles[i])) count = i;
      }
      if (count > 0) sb::WriteHandles(block, handles, count);
    } else if (tag == nl::kUnitBegin) {
      double stored = 0.0;
      if (!ReadUnitSection(in, stored)) return false;
      sb::WriteUnit(block, stored);
    } else if (tag == nl::kMaterialsBegin) {
      if (!ReadMaterials(in)) return false;
    } else if (tag == nl::kPicturesBegin) {
      if (!ReadPictures(in)) return false;
    } else if (tag == nl::kSymbolsBegin) {
      if (!ReadSymbols(in)) return false;
    } else if (tag == nl::kEntityBegin) {
      EntityRecord record{};
      std::string text;
      if (!ReadEntity(points, m_wCommand, record, text, in, true)) return false;
      // Refused entities are counted too, so the number in the message is the entity's place in
      // the definition, starting at 1.
      ++entityNumber;
      if (text.size() > kStoredTextMax) text.resize(kStoredTextMax);
      // A grid header's point count is not taken as a number of points to store, so its record
      // goes in with an empty list.
      const std::size_t n = record.entityType == kEntGridHeader ? 0 : record.pointCount;
      // An entity with a point beyond the coordinates the drawing holds is
      // left out and named, as the drawing's own reader does.
      if (!std::all_of(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(n),
                       [](const PointRecord& p) { return InCoordinateRange(p); })) {
        m_outOfRange.Refuse(entityNumber, record.entityType);
        continue;
      }
      if (!sb::AppendRecord(block, used, capacity, record, text, points.first(n), failedSize)) return false;
      if (record.entityType == kEntSymbol || record.entityType == kEntBitmap) MakeLinkedFileAvailable(record, text);
      if (IsSurfaceEntityType(record.entityType) && record.texture.bytes[0] != 0) m_pHost->FindMissingFile(m_doc, text);
    } else if (tag == nl::kEntityEnd) {
      continue;
    } else if (tag < 100 || tag > 999 || !SkipTaggedItem(tag, in)) {
      return false;
    }
  }
}
