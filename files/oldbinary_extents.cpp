// The lighter readings of an old binary drawing: its extents and handle
// points for Merge's drag box, its symbol definition block, and a
// thumbnail drawn straight into a device.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

#include "app/halvapp.h"
#include "core/coordrange.h"
#include "core/entitytypes.h"
#include "core/olddims.h"
#include "document/halvdoc.h"
#include "files/coordrefusal.h"
#include "files/oldbinary.h"
#include "platform/draw/dc.h"
#include "platform/memory/memory.h"
#include "view/draw/drawentity.h"
#include "view/halvview.h"

using namespace oldbinary;

namespace {

struct Extents {
  PointRecord lower{};
  PointRecord upper{};
};

void PutBytes(std::uint8_t* block, std::size_t at, const void* data, std::size_t n) { std::memcpy(block + at, data, n); }

// No room for a symbol definition: the user is told and no block is given.
bool SymbolMemoryShort(SymbolCacheRecord& out) {
  if (CHALVApp* a = HalvApp()) a->ShowMessageBox("There isn't enough memory to load the symbol");
  out.block = nullptr;
  return false;
}

}  // namespace

// Walks the records only as far as the handle record or the first ordinary entity, then works from
// what it has gathered. A read that fails midway ends the loop the same way as the end mark does,
// so a cut-off drawing can still give a box. False comes back only for an unreadable header or for
// corners or handles that are not finite.
bool CHALVRetrieveBinary::ReadDrawingExtents(TagSource& in, InsertPreviewBlock& preview) {
  FileHeader header;
  if (!ReadFileHeader(in, header)) return false;
  // Zero doubles as the sign that no handle record was found, which the fallback after the loop
  // tests, so a count left from an earlier use must not survive.
  preview.handleCount = 0;
  double ratio = 1.0;
  StickyEntityFields sticky;
  OldEntity e;
  std::vector<std::uint8_t> payload;
  for (;;) {
    std::int16_t head[2]{};
    if (!ReadBytes(in, head, sizeof head)) break;
    const int code = head[0], length = head[1];
    if (code == kCodeEnd && length == -1) break;
    if (code == kCodeExtents) {
      if (!ReadExtentsRecord(in, header, length, preview.lower, preview.upper)) break;
    } else if (code >= kCodeSettingsFirst && code <= kCodeSettingsLast) {
      // A negative length would turn into a huge size in the cast below, so it ends the reading
      // first.
      if (length < 0) break;
      payload.resize(static_cast<std::size_t>(length));
      if (!ReadBytes(in, payload.data(), payload.size())) break;
      double u = 0.0;
      if (code == kCodeDrawingUnit && FirstReal(payload, header, u) && u > 0.0) {
        // The ratio turns the file's units into the open document's. With a document unit of 10
        // and a file unit of 2.5 it is 4, so the box grows fourfold. A quotient that is zero,
        // infinite or not a number leaves the ratio as it was.
        const double r = m_doc.m_dDrawingUnit / u;
        if (std::isfinite(r) && r > 0.0) ratio = r;
      }
    } else if (code == kCodeMaterialTable) {
      if (!ReadMaterialTable(in, false, false)) break;
    } else if (code >= 0 && code <= kCodeEntityLast) {
      if (code == kTypeHandles) {
        if (!ReadEntity(in, header, code, length, sticky, e, false)) break;
        PointRecord handles[kMaxHandles]{};
        // ReadEntity leaves the points in m_x, m_y and m_z and their number in e. The number is
        // capped because the local array holds kMaxHandles entries.
        const int n = std::min(e.pointCount, kMaxHandles);
        for (int i = 0; i < n; ++i) handles[i] = PointRecord{m_x[i], m_y[i], m_z[i], 0.0, 0};
        const int count = ReduceHandles(handles, n);
        std::copy_n(handles, count, preview.handles);
        preview.handleCount = count;
        break;
      }
      // The first ordinary entity ends the search, so a handle record counts only when it comes
      // before the drawing's contents. The remaining extension records are read and dropped by the
      // next line to reach what follows them.
      if (code < kExtensionFirst || (code > kExtensionPlainLast && (code & 0xFF) == kExtensionSymbolLowByte)) break;
      if (!ReadEntity(in, header, code, length, sticky, e, false)) break;
    } else if (length < 0 || !in.Discard(static_cast<std::uint64_t>(length))) {
      break;
    }
  }
  // Without handles of its own the drawing gets three from the box, all at the lower z. A box from
  // (0,0,0) to (4,3,2) gives (0,0,0), (4,0,0) and (4,3,0).
  if (preview.handleCount == 0) {
    const PointRecord& lo = preview.lower;
    const PointRecord& up = preview.upper;
    preview.handles[0] = lo;
    preview.handles[1] = PointRecord{up.x, lo.y, lo.z, 0.0, 0};
    preview.handles[2] = PointRecord{up.x, up.y, lo.z, 0.0, 0};
    preview.handleCount = 3;
  }
  if (ratio != 1.0) {
    // Scaling is done about the first handle, which therefore stays put, and the loop below starts
    // at 1. With that handle at x = 1 and a ratio of 4, a point at x = 3 moves to 1 + 2 * 4 = 9.
    const PointRecord h0 = preview.handles[0];
    const auto scaled = [&](PointRecord& p) {
      p.x = h0.x + (p.x - h0.x) * ratio;
      p.y = h0.y + (p.y - h0.y) * ratio;
      p.z = h0.z + (p.z - h0.z) * ratio;
    };
    scaled(preview.lower);
    scaled(preview.upper);
    for (int i = 1; i < preview.handleCount; ++i) scaled(preview.handles[i]);
  }
  // Corners far apart enough to overflow give no drag box.
  const auto finite = [](const PointRecord& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
  };
  if (!finite(preview.lower) || !finite(preview.upper)) return false;
  for (int i = 0; i < preview.handleCount; ++i) {
    if (!finite(preview.handles[i])) return false;
  }
  return true;
}

// Builds the definition block in one pass over the records, with fixed header fields at set
// offsets and entries appended behind them. A failed read in the loop ends the pass but keeps the
// entries so far. An unreadable header or a block that fails validation returns false without
// touching out, while a shortage of memory also sets out.block to null.
bool CHALVRetrieveBinary::ReadSymbol(SymbolCacheRecord& out, TagSource& in) {
  m_wMaterialBase = m_doc.Materials().GetCount();
  const int currentLayer = m_doc.m_nLayer;
  FileHeader header;
  if (!ReadFileHeader(in, header)) return false;
  // Both answers are taken once before the loop, because the ids registered while reading would
  // otherwise change them halfway through the symbol.
  const bool groupsInUse = m_doc.AnyGroupIdUsed();
  const bool solidsInUse = m_doc.HasSolidIds() != 0;
  m_materialRemap.Clear();
  m_nMaterialsAdded = 0;

  // The entries go straight into the movable block, which grows in place
  // (its room at least doubling), so a large symbol is neither copied per
  // entry nor copied out whole at the end.
  platform::MemBlockOwner owned(
      platform::MemAlloc(platform::kMemMoveable | platform::kMemZeroInit, symbolblock::kInitialBytes));
  if (!owned) return SymbolMemoryShort(out);
  // This is a plain copy of the handle. The owner keeps the block until the release at the end, so
  // every early return lets go of it.
  platform::MemHandle block = owned.get();
  std::size_t used = 0;  // bytes of the entries
  std::size_t capacity = symbolblock::kInitialRecordCapacity;
  std::size_t failedSize = 0;
  const auto putHeader = [&](std::size_t at, const void* data, std::size_t n) {
    // The lock lasts for one copy only. The block can move when an entry makes it grow, so its
    // address is taken afresh for each write and never kept.
    const platform::MemLockGuard<std::uint8_t> bytes(block);
    PutBytes(bytes.get(), at, data, n);
  };
  std::vector<PointRecord> entryPoints;
  OutOfRangeEntities outOfRange;
  std::int64_t entityNumber = 0;
  double unit = 1.0;
  // The unit and the handle count get their defaults now, so the header holds usable values even
  // when the file has no records for them.
  putHeader(symbolblock::kUnitOffset, &unit, sizeof unit);
  std::int32_t handleCount = 0;
  putHeader(symbolblock::kHandleCountOffset, &handleCount, sizeof handleCount);

  StickyEntityFields sticky;
  OldEntity e;
  std::vector<std::uint8_t> payload;
  int layer = currentLayer;
  bool materialSettingsSeen = false;
  const CHALVApp* app = HalvApp();
  const std::int32_t paper = app ? app->m_crPaperColor : 0x02FFFFFF;
  for (;;) {
    std::int16_t head[2]{};
    if (!ReadBytes(in, head, sizeof head)) break;
    const int code = head[0], length = head[1];
    if (code == kCodeEnd && length == -1) break;
    // Settings records are read in full even when unused, to reach the next record. The drawing
    // unit is left out of this branch because it is stored in the block's header further down.
    if (code >= kCodeSettingsFirst && code <= kCodeSettingsLast && code != kCodeDrawingUnit) {
      if (length < 0) break;
      payload.resize(static_cast<std::size_t>(length));
      if (!ReadBytes(in, payload.data(), payload.size())) break;
      if (IsMaterialSettingCode(code)) {
        ReadSettingsRecord(code, payload, header.singles);
        materialSettingsSeen = true;
      }
      continue;
    }
    // Material settings arrive as a run of records. They are gathered first and imported together
    // when a record of another kind arrives, before that record is handled. The same call after
    // the loop covers a file that ends within such a run.
    if (materialSettingsSeen) {
      ImportSettingsMaterials(false);
      materialSettingsSeen = false;
    }
    if (code == kCodeExtents) {
      Extents x;
      if (!ReadExtentsRecord(in, header, length, x.lower, x.upper)) break;
      putHeader(symbolblock::kLowerOffset, &x.lower, sizeof x.lower);
      putHeader(symbolblock::kUpperOffset, &x.upper, sizeof x.upper);
      const PointRecord handles[3] = {x.lower, PointRecord{x.upper.x, x.lower.y, x.lower.z, 0.0, 0},
                                      PointRecord{x.upper.x, x.upper.y, x.lower.z, 0.0, 0}};
      putHeader(symbolblock::kHandlesOffset, handles, sizeof handles);
      handleCount = 3;
      putHeader(symbolblock::kHandleCountOffset, &handleCount, sizeof handleCount);
      // An extents record puts the unit back to 1, so a unit takes effect only when its record
      // comes after the extents.
      unit = 1.0;
      putHeader(symbolblock::kUnitOffset, &unit, sizeof unit);
    } else if (code == kCodeDrawingUnit) {
      if (length < 0) break;
      payload.resize(static_cast<std::size_t>(length));
      if (!ReadBytes(in, payload.data(), payload.size())) break;
      double u = 0.0;
      // A unit that is too small, or is not a number, fails this comparison and leaves the earlier
      // one in force.
      if (FirstReal(payload, header, u) && u >= kMinDrawingUnit) {
        unit = u;
        putHeader(symbolblock::kUnitOffset, &unit, sizeof unit);
      }
    } else if (code == kCodeMaterialTable) {
      if (!ReadMaterialTable(in, true, false)) break;
    } else if (code >= 0 && code <= kCodeEntityLast) {
      // Counted before anything is skipped, so the number given for a refused entity is its place
      // among all the entity records of the file, handle records and layer switches included.
      ++entityNumber;
      if (!ReadEntity(in, header, code, length, sticky, e, false)) break;
      if (e.code < 0) continue;
      const int type = e.record.entityType;
      if (type == kTypeHandles) {
        PointRecord handles[kMaxHandles]{};
        int n = std::min(e.pointCount, kMaxHandles);
        for (int i = 0; i < n; ++i) handles[i] = PointRecord{m_x[i], m_y[i], m_z[i], 0.0, 0};
        // Handles beyond the coordinate range are passed over, as in a drawing.
        for (int i = 0; i < n; ++i) {
          if (!InCoordinateRange(handles[i])) n = i;
        }
        const int count = ReduceHandles(handles, n);
        // An empty result leaves the handles already taken from the extents in place.
        if (count > 0) {
          handleCount = count;
          putHeader(symbolblock::kHandlesOffset, handles, sizeof(PointRecord) * count);
          putHeader(symbolblock::kHandleCountOffset, &handleCount, sizeof handleCount);
        }
        continue;
      }
      if (type == kTypeLayerSwitch) {
        // A layer switch applies to the entities after it. Layer 5 sends them to layer 5, if
        // kLayerCount is above 5, while 0, a missing word or a number out of range sends them back
        // to the layer current in the document.
        const int l = e.headerWords >= 1 ? e.words[0] : 0;
        layer = l > 0 && l < kLayerCount ? l : currentLayer;
        continue;
      }
      ConvertEntity(header, e, true);
      EntityRecord r = e.record;
      r.color = MapOldDrawingColor(sticky.colorWords, paper);
      r.layer = static_cast<std::uint8_t>(layer);
      r.mark = 0;
      r.stringId = 0;
      r.firstPoint = 0;
      // An index past the table falls back to material 0. With 12 materials, 11 is kept and 12
      // becomes 0.
      if (r.material >= m_doc.Materials().GetCount()) r.material = 0;
      if (r.group != 0 && !groupsInUse) m_doc.UseGroupId(r.group);
      if (r.solid != 0 && !solidsInUse) m_doc.UseSolidId(r.solid);
      if (type == kEntSymbol || type == kEntBitmap) r.lineType = 2;
      // A grid header is stored without points, whatever count was read for it.
      const int count = r.entityType == kEntGridHeader ? 0 : e.pointCount;
      entryPoints.resize(static_cast<std::size_t>(count));
      for (int i = 0; i < count; ++i) entryPoints[static_cast<std::size_t>(i)] = PointRecord{m_x[i], m_y[i], m_z[i], 0.0, 0};
      // A point beyond the coordinates the drawing holds: the entity is left
      // out and named, as the drawing reader does.
      if (!std::all_of(entryPoints.begin(), entryPoints.end(),
                       [](const PointRecord& p) { return InCoordinateRange(p); })) {
        outOfRange.Refuse(entityNumber, static_cast<unsigned>(type));
        continue;
      }
      // A grown block keeps its handle.
      if (!symbolblock::AppendRecord(block, used, capacity, r, e.text, entryPoints, failedSize)) {
        return SymbolMemoryShort(out);
      }
      if (type == kEntSymbol || type == kEntBitmap) {
        // The search for the linked file works on a copy. The entry just stored already holds the
        // name as the file gave it.
        std::string name = e.text;
        m_pHost->FindMissingLinkedFile(m_doc, name, type);
        type == kEntSymbol ? m_pHost->AcquireSymbol(m_doc, name, 9) : m_pHost->AcquirePicture(m_doc, name, 9);
      }
    } else if (length < 0 || !in.Discard(static_cast<std::uint64_t>(length))) {
      break;
    }
  }
  if (materialSettingsSeen) ImportSettingsMaterials(false);
  symbolblock::WriteEndMark(block, used);
  if (handleCount == 0) {
    // A drawing without extents or handles: one handle at the origin.
    handleCount = 1;
    putHeader(symbolblock::kHandleCountOffset, &handleCount, sizeof handleCount);
  }
  // Corners beyond the coordinate range give way to the frame of the
  // entities kept.
  symbolblock::FrameWithinRange(block, used);
  m_doc.RemoveDuplicateMaterials();

  // Only the filled part is counted, not the spare room the block gained while growing.
  const std::uint32_t size = static_cast<std::uint32_t>(used + symbolblock::kFixedBytes);
  // A definition that fails its own checks (a unit that is no number, say)
  // is no symbol: the block is let go.
  {
    const platform::MemLockGuard<const std::uint8_t> bytes(owned.get());
    if (!symbolblock::Validate({bytes.get(), size})) return false;
  }
  if (outOfRange.Any()) m_pHost->ReportProblem(outOfRange.Message());
  out.state = 0;
  out.size = size;
  // Ownership passes to the caller here, after validation has succeeded and its lock has ended.
  out.block = owned.release();
  return true;
}

// Draws each entity as soon as it is read, through a view of its own, so the source view is not
// changed. Returns 0 only when the header cannot be read. A file that breaks off later still gives
// 1 and whatever was drawn.
int CHALVRetrieveBinary::DrawThumbnail(TagSource& in, platform::DeviceContext& dc, PictureSize size,
                                       const CHALVView* sourceView) {
  FileHeader header;
  if (!ReadFileHeader(in, header)) return 0;
  CHALVView view(&m_doc);
  StartPictureView(view, sourceView, size);
  view.scrollBarsShown = 0;
  view.previewDrawing = true;

  const CHALVApp* app = HalvApp();
  const std::int32_t paper = app ? app->m_crPaperColor : 0x02FFFFFF;
  StickyEntityFields sticky;
  OldEntity e;
  std::vector<PointRecord> points(kMaxPoints + kRebuiltLinearDimensionPoints);
  std::vector<PointRecord> previousRow(kMaxPoints + 1);
  bool gridOpen = false;
  bool firstRow = false;
  std::int32_t lastColor = 0x02000000;
  for (;;) {
    // Tested at the top of each round, so an overflow raised by the last record is reported before
    // the next is read. The flag is cleared so that it is not reported twice.
    if (m_wOverflow != 0) {
      ReportReadOverflow(m_wOverflow);
      m_wOverflow = 0;
      break;
    }
    std::int16_t head[2]{};
    if (!ReadBytes(in, head, sizeof head)) break;
    const int code = head[0], length = head[1];
    if (code == kCodeEnd && length == -1) break;
    if (code == kCodeExtents) {
      Extents x;
      if (!ReadExtentsRecord(in, header, length, x.lower, x.upper)) break;
      // The view is fitted when the extents arrive, so only the entities after them are drawn to
      // that fit.
      FitThumbnailBox(view, x.lower, x.upper, size);
    } else if (code == kCodeMaterialTable) {
      if (!ReadMaterialTable(in, false, false)) break;
    } else if (code >= 0 && code <= kCodeEntityLast) {
      if (!ReadEntity(in, header, code, length, sticky, e, false)) break;
      if (e.code < 0) continue;
      const int type = e.record.entityType;
      // These records are passed over before the grid flags are touched, so one lying between two
      // rows does not close the grid.
      if (type == kTypeHandles || type == kTypeLayerSwitch) continue;
      if (type == kEntGridHeader) {
        gridOpen = true;
        firstRow = true;
        continue;
      }
      ConvertEntity(header, e, false);
      EntityRecord r = e.record;
      r.color = type == kEntGridRow ? lastColor : MapOldDrawingColor(sticky.colorWords, paper);
      lastColor = r.color;
      if ((type == kEntAttribute || type == kEntHatch) && r.lineScale == 0.0f) r.lineScale = 1.0f;
      const int count = std::min(e.pointCount, kMaxPoints);
      for (int i = 0; i < count; ++i) points[static_cast<std::size_t>(i)] = PointRecord{m_x[i], m_y[i], m_z[i], 0.0, 0};
      const PointRecord* prev = nullptr;
      // A row is drawn together with the one before it. The first row after a header has none and
      // goes out as a kEntVector; the second gets the first as prev, the third gets the second. A
      // row with no open grid is passed on with a null prev.
      if (type == kEntGridRow && gridOpen) {
        if (firstRow) {
          r.entityType = kEntVector;
        } else {
          prev = previousRow.data();
        }
      }
      DrawThumbnailRecord(dc, view, prev, points.data(), r, e.text, paper);
      if (type == kEntGridRow && gridOpen) {
        // Saved after drawing, for the next row to use. An entity other than a row closes the grid
        // in the branch below.
        std::copy_n(points.begin(), count, previousRow.begin());
        firstRow = false;
      } else {
        gridOpen = false;
      }
    } else if (length < 0 || !in.Discard(static_cast<std::uint64_t>(length))) {
      break;
    }
  }
  return 1;
}

void FitThumbnailBox(CHALVView& view, const PointRecord& lower, const PointRecord& upper, PictureSize size) {
  PointRecord corners[8];
  for (int i = 0; i < 8; ++i) {
    // The three low bits of i choose upper or lower for x, y and z. For i = 5, binary 101, the
    // corner is upper x, lower y, upper z.
    corners[i] = PointRecord{(i & 1) ? upper.x : lower.x, (i & 2) ? upper.y : lower.y, (i & 4) ? upper.z : lower.z,
                             0.0, 0};
  }
  const auto bounds = [&](double* mn, double* mx) {
    PointRecord projected[8];
    view.WorldToViewArray(corners, projected, 8, false);
    mn[0] = mn[1] = 1e30;
    mx[0] = mx[1] = -1e30;
    for (const PointRecord& p : projected) {
      mn[0] = std::min(mn[0], p.x);
      mn[1] = std::min(mn[1], p.y);
      mx[0] = std::max(mx[0], p.x);
      mx[1] = std::max(mx[1], p.y);
    }
  };
  double mn[2], mx[2];
  bounds(mn, mx);
  const double bw = mx[0] - mn[0], bh = mx[1] - mn[1];
  double factor = 0.0;
  // The tighter direction decides. A projected box of 200 by 50 in a 100 by 100 picture gives
  // min(0.5, 2) = 0.5. A box flat in one direction uses the other, and a single point leaves the
  // zoom alone.
  if (bw > 0.0 && bh > 0.0) {
    factor = std::min(size.width / bw, size.height / bh);
  } else if (bw > 0.0) {
    factor = size.width / bw;
  } else if (bh > 0.0) {
    factor = size.height / bh;
  }
  // The 0.9 leaves a margin: the box of 200 above comes out 90 wide in a picture of 100.
  if (factor > 0.0 && std::isfinite(factor)) view.currentView.viewZoom *= 0.9 * factor;
  // The transform must be rebuilt before measuring again, since the centring below needs the box
  // as it lies at the new zoom.
  view.BuildViewTransform();
  bounds(mn, mx);
  // The distance from the picture's middle to the box's middle. A box from 30 to 120 in a width of
  // 100 gives 75 - 50 = 25, which is added to the pan.
  const double cx = (mn[0] + mx[0]) / 2 - static_cast<double>(size.width / 2);
  const double cy = (mn[1] + mx[1]) / 2 - static_cast<double>(size.height / 2);
  if (std::isfinite(cx) && std::isfinite(cy)) {
    view.currentView.panOffset[0] += cx;
    view.currentView.panOffset[1] += cy;
  }
}

void DrawThumbnailRecord(platform::DeviceContext& dc, CHALVView& view, const PointRecord* prevRow, PointRecord* points,
                         EntityRecord record, std::string_view text, std::int32_t paper) {
  const std::int32_t c = record.color;
  // Compares the three colour bytes only, leaving out the top byte. An entity in the paper's own
  // colour would not show, so each channel is inverted: 0xFFFFFF on white paper becomes
  // 0x02000000. The record is a copy, so the caller's colour stays as it was.
  if ((platform::ColorRef(c) & 0xFFFFFF) == (platform::ColorRef(paper) & 0xFFFFFF)) {
    record.color =
        0x02000000 | ((255 - (c & 0xFF)) | (255 - ((c >> 8) & 0xFF)) << 8 | (255 - ((c >> 16) & 0xFF)) << 16);
  }
  dc.SetBkMode(platform::kTransparent);
  DrawEntityRecord(&dc, &view, prevRow, points, record, text, kPenIntoDC, 0, -1);
}

platform::Bitmap RenderThumbnail(PictureSize size, const std::function<int(platform::DeviceContext&)>& draw,
                                 int* result, std::optional<platform::ColorRef> background) {
  if (!background) {
    const CHALVApp* app = HalvApp();
    const std::int32_t paper = app ? app->m_crPaperColor : 0x02FFFFFF;
    background = static_cast<platform::ColorRef>(paper);
  }
  // The mask drops the top byte, so the bitmap is filled with the plain colour.
  platform::Bitmap bitmap(size.width, size.height, *background & 0xFFFFFF);
  int drawn = 0;
  if (!bitmap.IsNull()) {
    platform::MemoryDC dc;
    dc.SelectBitmap(&bitmap);
    drawn = draw(dc);
    // The bitmap is taken out of the device before the device goes away and the bitmap is
    // returned.
    dc.SelectBitmap(nullptr);
  }
  if (result) *result = drawn;
  // When the callback returns 0, or the bitmap could not be made, the caller gets an empty bitmap,
  // and result, if given, holds 0.
  return drawn ? bitmap : platform::Bitmap{};
}

platform::Bitmap RenderOldBinaryThumbnail(CHALVDoc& doc, TagSource& in, PictureSize size, const CHALVView* sourceView,
                                          int* result) {
  CHALVRetrieveBinary reader(doc);
  return RenderThumbnail(
      size, [&](platform::DeviceContext& dc) { return reader.DrawThumbnail(in, dc, size, sourceView); }, result);
}

// ---- Files ------------------------------------------------------------------------------------------

bool OldBinaryFileSource::Refill() {
  // The end of the file and a file that is not open look the same to the reader: no more bytes.
  if (!file_.IsOpen() || offset_ >= file_.Size()) return false;
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, file_.Size() - offset_));
  piece_.resize(n);
  if (!file_.ReadAt(offset_, piece_.data(), n)) return false;
  // The offset moves on only after a successful read. The read window points into piece_, so the
  // buffer must stay unchanged until the next refill replaces both.
  offset_ += n;
  SetReadWindow(piece_.data(), piece_.data() + n);
  return true;
}

bool IsOldBinaryFile(const std::string& path) {
  const platform::InputFile file = platform::InputFile::Open(path);
  if (!file.IsOpen()) return false;
  std::uint8_t head[10]{};
  const std::size_t n = file.ReadHead(head, sizeof head);
  // Only the bytes actually read are handed over, so a file shorter than ten bytes is judged by
  // its true length.
  return CHALVRetrieveBinary::IsOldBinaryDrawing({head, n});
}
