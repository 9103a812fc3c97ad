// The text format's lighter readers: the extents and handles for the drag
// box of Merge and Insert, a whole drawing as a symbol definition, and a
// thumbnail drawn straight into a device.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/halvapp.h"
#include "core/coordrange.h"
#include "core/entitytypes.h"
#include "core/olddims.h"
#include "document/halvdoc.h"
#include "files/asciiread.h"
#include "files/oldbinary.h"
#include "platform/draw/dc.h"
#include "view/halvview.h"

using namespace ascii;
namespace sb = symbolblock;

namespace {

constexpr std::size_t kLineNumbers = 40;

PointRecord Pt(double x, double y, double z) { return PointRecord{x, y, z, 0.0, 0}; }

bool Finite(const PointRecord& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Skips one record whose header gave code and count: the lines that belong
// to it. False at the end of the file inside the record.
bool SkipRecordLines(AsciiLineSource& in, int code, long long count) {
  std::string line;
  long long lines = count;
  const RecordKind kind = KindOfRecord(code);
  if (kind == RecordKind::kLayer || kind == RecordKind::kIgnored) return true;
  if (kind == RecordKind::kEntity) {
    const unsigned type = EntityTypeOfCode(code);
    if (type == kEntGridHeader) return true;
    // Point lines are those of 2 numbers or more; others do not count.
    double v[kLineNumbers];
    for (long long read = 0; read < count;) {
      if (!in.ReadLine(line, kLineChars)) return false;
      if (ParseStrict(line, v) >= 2) ++read;
    }
    lines = HasTextLine(type) ? 1 : 0;
  }
  for (long long i = 0; i < lines; ++i) {
    if (!in.ReadLine(line, kLineChars)) return false;
  }
  return true;
}

// Entry bytes a symbol block starts with for a file of that many bytes:
// an entity's record and a point's take two to three times the bytes of the
// lines that give them. Room that is never written costs no memory (its
// pages are never touched) and is given back at the end, while a block
// that must grow is copied whole.
std::size_t SymbolRoomFor(std::uint64_t fileBytes) {
  constexpr std::uint64_t kEntryBytesPerFileByte = 3;
  constexpr std::uint64_t kMostRoom = std::uint64_t{1} << 28;
  const std::uint64_t room = std::min(fileBytes, kMostRoom / kEntryBytesPerFileByte) * kEntryBytesPerFileByte;
  return static_cast<std::size_t>(std::max<std::uint64_t>(room, sb::kInitialRecordCapacity));
}

}  // namespace

bool CHALVRetrieveAscii::ReadDrawingExtents(AsciiLineSource& in, InsertPreviewBlock& preview) {
  double ext[8] = {};
  const int n = ReadExtentsLine(in, ext, kExtentsLineChars);
  if (n < 4) return false;
  const double zLow = n >= 7 ? ext[5] : 0.0;
  const double zHigh = n >= 7 ? ext[5] + ext[6] : 0.0;
  preview.lower = Pt(ext[0], ext[1], zLow);
  preview.upper = Pt(ext[0] + ext[2], ext[1] + ext[3], zHigh);
  preview.handleCount = 0;
  double q = 1.0;
  std::string line;
  double f[kLineNumbers];
  RecordHeader header;
  while (ReadRecordHeader(in, line, f, header)) {
    const int code = header.code;
    const long long count = header.count;
    const RecordKind kind = KindOfRecord(code);
    if (kind == RecordKind::kHandles) {
      int found = 0;
      PointRecord handles[3]{};
      if (!ReadHandleLines(in, std::min<long long>(count, 3), handles, found)) break;
      std::copy_n(handles, 3, preview.handles);
      preview.handleCount = DropRepeatedHandles(handles, found);
      break;
    }
    if (kind == RecordKind::kSettings) {
      double scale = 1.0, fileUnit = 0.0;
      if (!ReadSettingsRecord(code, count, scale, fileUnit, 0, false, in)) break;
      q = scale;
      continue;
    }
    if (!SkipRecordLines(in, code, count)) break;
  }
  if (preview.handleCount == 0) {
    DefaultInsertHandles(preview.lower, preview.upper, preview.handles);
    preview.handleCount = 3;
  }
  ScaleInsertPreview(preview, q);
  // Corners far out at the limits of a double may add up to no number: no
  // box to drag.
  bool finite = Finite(preview.lower) && Finite(preview.upper);
  for (int i = 0; i < preview.handleCount; ++i) finite = finite && Finite(preview.handles[i]);
  return finite;
}

bool CHALVRetrieveAscii::ReadSymbol(SymbolCacheRecord& out, AsciiLineSource& in) {
  out.block = nullptr;
  out.size = 0;
  // The reader's own buffers come first, at their full size, so that the
  // block is not hemmed in by them while it grows.
  std::string line;
  line.reserve(kLineChars + 1);
  m_pointLine.reserve(kLineChars + 1);
  AsciiEntity entity;
  entity.points.reserve(kMaxPoints);
  entity.text.reserve(kLineChars + 1);
  // Room for as many entry bytes as the file is likely to give, so that a
  // large drawing seldom makes the block grow; what is left over goes at
  // the end.
  // Only the header is cleared: the room for the records is written before
  // it is read, and clearing a guess of many megabytes would cost as much
  // as reading the file.
  constexpr unsigned kBlockFlags = platform::kMemMoveable;
  std::size_t room = SymbolRoomFor(in.BytesLeft());
  platform::MemBlockOwner owned(platform::MemAlloc(kBlockFlags, room + sb::kRecordsOffset));
  // Without memory for the guess the block starts small and grows.
  if (!owned && room > sb::kInitialRecordCapacity) {
    room = sb::kInitialRecordCapacity;
    owned.reset(platform::MemAlloc(kBlockFlags, sb::kInitialBytes));
  }
  if (!owned) return false;
  {
    const platform::MemLockGuard<std::uint8_t> bytes(owned.get());
    std::memset(bytes.get(), 0, sb::kRecordsOffset);
  }
  m_pHost->BeginWaitCursor();
  platform::MemHandle block = owned.get();
  std::size_t used = 0;
  std::size_t capacity = room;
  std::size_t failedSize = 0;
  bool ok = true;

  double ext[8] = {};
  const int n = ReadExtentsLine(in, ext, kLineChars);
  const double zLow = n >= 7 ? ext[5] : 0.0;
  const PointRecord lower = Pt(ext[0], ext[1], zLow);
  const PointRecord upper = Pt(ext[0] + ext[2], ext[1] + ext[3], n >= 7 ? zLow + ext[6] : 0.0);
  PointRecord handles[3];
  DefaultInsertHandles(lower, upper, handles);
  sb::WriteCorners(block, lower, upper);
  sb::WriteHandles(block, handles, 3);
  sb::WriteUnit(block, 1.0);

  double f[kLineNumbers];
  RecordHeader header;
  m_outOfRange = OutOfRangeEntities{};
  std::int64_t entityNumber = 0;
  while (n >= 4 && ReadRecordHeader(in, line, f, header)) {
    const int code = header.code;
    const long long count = header.count;
    const int k = header.n;
    const RecordKind kind = KindOfRecord(code);
    if (kind == RecordKind::kHandles) {
      int found = 0;
      PointRecord read[3]{};
      if (!ReadHandleLines(in, count, read, found)) break;
      if (found > 0) sb::WriteHandles(block, read, found);
    } else if (kind == RecordKind::kSettings) {
      double scale = 1.0, fileUnit = 0.0;
      if (!ReadSettingsRecord(code, count, scale, fileUnit, 0, false, in)) break;
      if (fileUnit > 0.0) sb::WriteUnit(block, fileUnit);
    } else if (kind == RecordKind::kEntity) {
      ++entityNumber;
      if (!ReadEntityRecord(f, k, in, entity)) break;
      EntityRecord& r = entity.record;
      const unsigned type = r.entityType;
      if (IsDimensionType(type)) TurnDimensionCharactersBack(entity.text);
      if (!IsStorableEntityType(type)) continue;
      FixEntityGeometry(entity, false);
      // A point beyond the coordinates the drawing holds (read so, or made
      // so by the fixing of a text or arc far out): the entity is left out
      // and named, as the drawing reader does.
      if (!std::all_of(entity.points.begin(), entity.points.end(),
                       [](const PointRecord& p) { return InCoordinateRange(p); })) {
        m_outOfRange.Refuse(entityNumber, type);
        continue;
      }
      // Symbol entries carry no links of their own: group, solid and
      // material 0, and a colour index below 1 counts as 1.
      r.group = 0;
      r.solid = 0;
      r.material = 0;
      r.smooth = 1;
      if (entity.fields < 6 && entity.colorIndex < 1) r.color = static_cast<std::int32_t>(StandardColor(1));
      if (type == kEntSymbol || type == kEntBitmap) r.lineType = 2;
      const std::size_t points = type == kEntGridHeader ? 0 : entity.points.size();
      if (!sb::AppendRecord(block, used, capacity, r, entity.text,
                            std::span<const PointRecord>(entity.points.data(), points), failedSize)) {
        ok = false;
        break;
      }
      if (type == kEntSymbol || type == kEntBitmap) {
        std::string name = entity.text;
        m_pHost->FindMissingLinkedFile(m_doc, name, static_cast<int>(type));
        type == kEntSymbol ? m_pHost->AcquireSymbol(m_doc, name, 9) : m_pHost->AcquirePicture(m_doc, name, 9);
      }
    } else if (!SkipRecordLines(in, code, count)) {
      break;
    }
  }
  m_pHost->EndWaitCursor();
  // A file without an extents line holds no drawing: no definition, so
  // the next reader may try it.
  if (!ok || n < 4) return false;
  sb::WriteEndMark(block, used);
  // Corners beyond the coordinate range (or no numbers) give way to the
  // frame of the entities kept.
  sb::FrameWithinRange(block, used);
  // A definition that fails the checks every definition passes (a unit or
  // handle that is no number, say) is no symbol.
  {
    const platform::MemLockGuard<const std::uint8_t> bytes(block);
    if (!sb::Validate({bytes.get(), used + sb::kFixedBytes})) return false;
  }
  // The room the entries did not take is given back.
  // (A shrink that fails leaves the block as it was.)
  if (capacity > used) static_cast<void>(platform::MemReAlloc(block, used + sb::kFixedBytes, platform::kMemMoveable));
  if (m_outOfRange.Any()) m_pHost->ReportProblem(m_outOfRange.Message());
  out.block = owned.release();
  out.size = static_cast<std::uint32_t>(used + sb::kFixedBytes);
  out.referenceCount = 0;
  return true;
}

int CHALVRetrieveAscii::DrawThumbnail(AsciiLineSource& in, platform::DeviceContext& dc, PictureSize size,
                                      const CHALVView* sourceView) {
  double ext[8] = {};
  const int n = ReadExtentsLine(in, ext, kLineChars);
  // A file without extents draws nothing beyond the paper.
  if (n < 4) return 1;
  CHALVView view(&m_doc);
  StartPictureView(view, sourceView, size);
  view.scrollBarsShown = 0;
  view.previewDrawing = true;
  // A flat drawing's box is given a depth of 1, so that it projects to an
  // area in any view.
  const PointRecord lower = Pt(ext[0], ext[1], n >= 7 ? ext[5] : 0.0);
  const PointRecord upper = Pt(ext[0] + ext[2], ext[1] + ext[3], n >= 7 ? ext[5] + ext[6] : 1.0);
  FitThumbnailBox(view, lower, upper, size);

  const std::int32_t paper = m_pApp ? m_pApp->m_crPaperColor : 0x02FFFFFF;
  // The drawer may look at the room past a record's own points (a short
  // arc or dimension): every record is drawn from buffers of full room.
  std::vector<PointRecord> points(kMaxPoints + kRebuiltLinearDimensionPoints);
  std::vector<PointRecord> previousRow(kMaxPoints + kRebuiltLinearDimensionPoints);
  bool gridOpen = false;
  bool firstRow = false;
  std::string line;
  double f[kLineNumbers];
  AsciiEntity entity;
  RecordHeader header;
  while (ReadRecordHeader(in, line, f, header)) {
    const int code = header.code;
    const long long count = header.count;
    const RecordKind kind = KindOfRecord(code);
    if (kind == RecordKind::kSettings) {
      double scale = 1.0, fileUnit = 0.0;
      if (!ReadSettingsRecord(code, count, scale, fileUnit, 0, false, in)) break;
      continue;
    }
    if (kind != RecordKind::kEntity) {
      if (!SkipRecordLines(in, code, count)) break;
      continue;
    }
    if (!ReadEntityRecord(f, header.n, in, entity)) break;
    EntityRecord& r = entity.record;
    const unsigned type = r.entityType;
    if (type == kEntGridHeader) {
      gridOpen = true;
      firstRow = true;
      continue;
    }
    if (!IsStorableEntityType(type)) continue;
    FixEntityGeometry(entity, false);
    const std::size_t kept = std::min(entity.points.size(), points.size());
    std::copy_n(entity.points.begin(), kept, points.begin());
    std::fill(points.begin() + static_cast<std::ptrdiff_t>(kept), points.end(), PointRecord{});
    const bool gridRow = type == kEntGridRow && gridOpen;
    const PointRecord* prev = nullptr;
    if (gridRow) {
      if (firstRow) {
        r.entityType = kEntVector;
      } else {
        prev = previousRow.data();
      }
    }
    DrawThumbnailRecord(dc, view, prev, points.data(), r, entity.text, paper);
    if (gridRow) {
      previousRow.swap(points);
      firstRow = false;
    } else {
      gridOpen = false;
    }
  }
  return 1;
}

platform::Bitmap RenderAsciiThumbnail(CHALVDoc& doc, AsciiLineSource& in, PictureSize size,
                                      const CHALVView* sourceView, int* result) {
  CHALVRetrieveAscii reader(doc);
  return RenderThumbnail(
      size, [&](platform::DeviceContext& dc) { return reader.DrawThumbnail(in, dc, size, sourceView); }, result);
}

platform::Bitmap RenderOlderDrawingFileThumbnail(CHALVDoc& doc, const std::string& path, PictureSize size,
                                                 const CHALVView* sourceView, platform::ColorRef background) {
  int drawn = 0;
  if (IsOldBinaryFile(path)) {
    OldBinaryFileSource binary(path);
    CHALVRetrieveBinary reader(doc);
    platform::Bitmap picture = RenderThumbnail(
        size, [&](platform::DeviceContext& dc) { return reader.DrawThumbnail(binary, dc, size, sourceView); }, &drawn,
        background);
    if (drawn) return picture;
  }
  AsciiFileSource text(path);
  if (!text.IsOpen()) return {};
  CHALVRetrieveAscii reader(doc);
  return RenderThumbnail(
      size, [&](platform::DeviceContext& dc) { return reader.DrawThumbnail(text, dc, size, sourceView); }, &drawn,
      background);
}
