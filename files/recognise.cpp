/*
 * Decides whether a file or byte range is a native drawing, and makes, stores and reads back the
 * small pictures that go with one. The header forms differ in their byte source and length limit
 * and share TestHeader, so a change there reaches files, streams and memory alike. Pictures go out
 * by way of a private CHALVView that is first fitted to the drawing's measured extents and then
 * drawn into a new bitmap; the document's display settings are switched for that pass and put
 * back. Pictures come in through ReadPictureStream, which first recognises the drawing, then opens
 * the stream and hands its bytes to DibFromBmpFile for checking and repacking.
 */
#include "files/recognise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "files/tagstream.h"
#include "platform/draw/palette.h"
#include "platform/image/dib.h"
#include "platform/storage/compoundfile.h"
#include "platform/system/paths.h"
#include "view/halvview.h"

namespace {

// Largest picture stream read back (a 100 x 100 picture at 32 bits is 40 KB;
// anything far beyond that is no picture of ours).
constexpr std::uint64_t kMaxPictureStreamBytes = 16u << 20;
// Largest width or height of a picture read back.
constexpr std::int64_t kMaxPictureSide = 8192;

// Low byte first, whatever the machine's own order: the bytes 0x88 0x13 give 0x1388, which is
// 5000, the header tag.
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const std::uint8_t* p) {
  // Each byte is widened to unsigned before its shift, so a high byte of 0x80 or more does not
  // shift into the sign bit of an int.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void PutLe16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutLe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The header test shared by the stream and memory forms: reads the tag,
// the length (below `limit`) and the text through `read`.
template <typename Read>
bool TestHeader(Read&& read, std::uint16_t limit, bool* truncated) {
  // Cleared first, so that a false result with `truncated` still false means the bytes were there
  // but were not a drawing header.
  if (truncated) *truncated = false;
  std::uint8_t word[2];
  if (!read(word, 2)) {
    if (truncated) *truncated = true;
    return false;
  }
  // A wrong tag ends the test without counting as truncation; the file is simply something else.
  if (Le16(word) != kDrawingHeaderTag) return false;
  if (!read(word, 2)) {
    if (truncated) *truncated = true;
    return false;
  }
  const std::uint16_t length = Le16(word);
  // This test must come before the text is read: it keeps `length` inside the array below, which
  // is sized for the larger of the two limits. A caller passing a limit above
  // kHeaderTitleLimitFile would break that.
  if (length >= limit) return false;
  std::array<char, kHeaderTitleLimitFile> text{};
  if (!read(text.data(), length)) {
    if (truncated) *truncated = true;
    return false;
  }
  return IsDrawingTitle(std::span<const char>(text.data(), length));
}

// Keeps a bad image apart from a lack of memory, because ReadPictureStream clears the caller's
// handle for the first and leaves it alone for the second.
enum class DibStatus { kOk, kNoImage, kOutOfMemory };

// Checks a .BMP file image and copies its packed DIB out: the headers and
// colour table from behind the file header, the rows from the file's pixel
// offset (which must lie behind the table and inside the file), as far as
// the header says they reach. Run-length rows must decode inside the
// picture.
DibStatus DibFromBmpFile(std::span<const std::uint8_t> data, platform::MemHandle& out) {
  out = nullptr;
  // The file header plus the four-byte size field that starts the information header; this also
  // covers the read of the pixel offset at bytes 10 to 13.
  if (data.size() < kBmpFileHeaderSize + 4) return DibStatus::kNoImage;
  if (data[0] != 'B' || data[1] != 'M') return DibStatus::kNoImage;
  const std::span<const std::uint8_t> dib = data.subspan(kBmpFileHeaderSize);
  platform::DibLayout layout;
  if (platform::ParseDib(dib, &layout) != platform::DibError::kOk) return DibStatus::kNoImage;
  // A negative height marks rows stored top-down; only its magnitude counts for the size limit and
  // the row bytes.
  const int height = layout.height < 0 ? -layout.height : layout.height;
  if (layout.width > kMaxPictureSide || height > kMaxPictureSide) return DibStatus::kNoImage;
  const std::uint64_t pixelOffset = Le32(&data[10]);
  // The parsed offset counts from the information header, while the file's pixel offset counts
  // from the start of the file, so the file header is added before the two are compared. A 24-bit
  // image with a 40-byte header and no table gives 14 + 40 = 54.
  const std::uint64_t headerEnd = kBmpFileHeaderSize + layout.bitsOffset;
  if (pixelOffset < headerEnd || pixelOffset > data.size()) return DibStatus::kNoImage;
  const bool runs = layout.compression == platform::kDibRle4 || layout.compression == platform::kDibRle8;
  // For plain rows the size follows from the layout: 100 x 100 at 24 bits has a stride of 300, so
  // 30000 bytes. The product is formed in 64 bits so that it cannot wrap.
  std::uint64_t rowsBytes = static_cast<std::uint64_t>(layout.stride) * static_cast<std::uint64_t>(height);
  if (runs) {
    // The size of run-length rows cannot be worked out from the stride. It is taken from the image
    // size field at byte 20 of the information header, or, where that is zero, from everything up
    // to the end of the file.
    const std::uint32_t stated = Le32(&dib[20]);
    rowsBytes = stated != 0 ? stated : data.size() - pixelOffset;
  }
  // The subtraction cannot go below zero because the pixel offset was checked against the data
  // size above.
  if (rowsBytes > data.size() - pixelOffset) return DibStatus::kNoImage;
  const std::size_t headBytes = layout.bitsOffset;
  // A packed DIB has its rows straight behind the colour table, so a gap that the file leaves
  // between the two is dropped here.
  const std::size_t packedSize = static_cast<std::size_t>(headBytes + rowsBytes);
  // The owner holds the block until the release at the end, so the early returns below need no
  // freeing of their own.
  platform::MemBlockOwner owned(platform::MemAlloc(platform::kMemMoveable, packedSize));
  {
    // The inner scope ends the lock before the handle is released to the caller.
    const platform::MemLockGuard<std::uint8_t> lock(owned.get());
    if (!lock) return DibStatus::kOutOfMemory;
    std::memcpy(lock.get(), dib.data(), headBytes);
    std::memcpy(lock.get() + headBytes, data.data() + pixelOffset, static_cast<std::size_t>(rowsBytes));
    // Plain rows are proved by their size alone, but run-length codes can point outside the
    // picture. They are decoded once into a throwaway image, and a failure rejects the file.
    if (runs) {
      platform::Image check;
      if (platform::DecodeDib(std::span<const std::uint8_t>(lock.get(), packedSize), &check) != platform::DibError::kOk)
        return DibStatus::kNoImage;
    }
  }
  out = owned.release();
  return DibStatus::kOk;
}

// Callers may pass no status, so the readers below report through here instead of testing the
// pointer each time.
void SetStatus(PictureReadStatus* status, PictureReadStatus value) {
  if (status) *status = value;
}

// Turns the view's PointRecord result into the three plain doubles that the extents code works
// with; both ways of measuring the drawing go through it.
void ProjectToView(const CHALVView& view, const PointRecord& world, double* out) {
  PointRecord v{};
  view.WorldToView(world, v);
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

// From this many entities on, a picture is fitted to the drawing's stored
// world bounds instead of its expanded geometry: each picture measures the
// drawing twice, and on a large drawing those passes cost more than the
// drawing of the picture. The fit differs only where the expanded geometry
// is smaller than the stored boxes (rotated views), a pixel or so.
constexpr std::int32_t kBoundsFitEntities = 20000;

// The view extents of stored world bounds: the box's eight corners
// projected, widened as the document widens the extents of its geometry.
void StoredBoundsInView(const PointRecord* bounds, const CHALVView& view, double* min, double* max) {
  // The three low bits of `corner` choose the lower or upper bound for x, y and z: corner 5,
  // binary 101, takes the upper x, the lower y and the upper z. All eight are needed because a
  // rotated view can put any of them outermost.
  for (int corner = 0; corner < 8; ++corner) {
    const PointRecord world{(corner & 1) ? bounds[1].x : bounds[0].x, (corner & 2) ? bounds[1].y : bounds[0].y,
                            (corner & 4) ? bounds[1].z : bounds[0].z, 1.0, 0};
    double v[3];
    ProjectToView(view, world, v);
    for (int i = 0; i < 3; ++i) {
      // The first corner sets both limits, so the caller's arrays need no starting values.
      min[i] = corner == 0 ? v[i] : std::min(min[i], v[i]);
      max[i] = corner == 0 ? v[i] : std::max(max[i], v[i]);
    }
  }
  // A flat extent gets a length of 1, and x and y then gain 2 on each side. A box that projects to
  // x = 50 alone becomes 50 to 51 and then 48 to 53, so later divisions by the width meet no zero.
  for (int i = 0; i < 3; ++i) {
    if (min[i] == max[i]) max[i] += 1.0;
  }
  for (int i = 0; i < 2; ++i) {
    min[i] -= 2.0;
    max[i] += 2.0;
  }
}

// The drawing's extents in the view: of its expanded geometry, or of the
// stored bounds when they are given.
void DrawingExtentsInView(const CHALVDoc& doc, const CHALVView& view, bool selectedOnly,
                          const PointRecord* storedBounds, double* min, double* max) {
  // `selectedOnly` has no effect on this path: the caller must already have limited the stored
  // bounds to the selection.
  if (storedBounds) {
    StoredBoundsInView(storedBounds, view, min, max);
    return;
  }
  doc.ComputeDrawingExtents([&view](const PointRecord& world, double* out) { ProjectToView(view, world, out); },
                            min, max, selectedOnly ? 1 : 0, 0);
}

}  // namespace

// ---- The drawing header ---------------------------------------------------------------

bool IsDrawingTitle(std::span<const char> stored) {
  // Without a zero byte the search stops at the end of the span, so the text need not be
  // terminated. The 17-letter title matches with a stored length of 17, or of 18 with its
  // terminator.
  const auto end = std::find(stored.begin(), stored.end(), '\0');
  const std::string_view text(stored.data(), static_cast<std::size_t>(end - stored.begin()));
  return text == kDrawingTitle;
}

bool ReadDrawingHeader(TagSource& in, bool* truncated) {
  return TestHeader([&in](void* buffer, std::size_t size) { return in.ReadExact(buffer, size); },
                    kHeaderTitleLimit, truncated);
}

bool HasDrawingHeader(platform::Stream* stream) {
  // The test reads from the stream's present position; it does not go to the start first.
  if (!stream || !stream->IsOpen()) return false;
  const bool result = TestHeader(
      [stream](void* buffer, std::size_t size) { return stream->Read(buffer, size) == size; },
      kHeaderTitleLimitFile, nullptr);
  // Rewound whether or not the header matched, so that the caller can go on to read the drawing
  // from its first byte.
  stream->Seek(0, platform::SeekOrigin::kBegin);
  return result;
}

bool HasDrawingHeader(std::span<const std::uint8_t> data) {
  MemoryTagSource in(data);
  return TestHeader([&in](void* buffer, std::size_t size) { return in.ReadExact(buffer, size); },
                    kHeaderTitleLimitFile, nullptr);
}

DrawingFileKind RecogniseDrawingFile(const std::string& path, bool* readError) {
  if (readError) *readError = false;
  // The header is the tag, the length and a title below kHeaderTitleLimit.
  constexpr std::size_t kHeaderBytes = 4 + kHeaderTitleLimit;
  std::vector<std::uint8_t> head;
  // The longest title accepted is 19 bytes, so a header takes at most 4 + 19 = 23 of the 24 bytes
  // asked for. Running out of bytes below therefore points to a short "Contents".
  switch (platform::ReadRootStreamHead(path, kContentsStream, kHeaderBytes, head)) {
    case platform::StorageError::kOk:
      break;
    case platform::StorageError::kCorrupt:
      return DrawingFileKind::kDamaged;
    case platform::StorageError::kIo:
    case platform::StorageError::kOutOfMemory:
      // A read can fail on a file of any sort. The signature decides whether to report an
      // unreadable compound file or just no drawing.
      return platform::HasCompoundFileSignature(path) ? DrawingFileKind::kUnreadable : DrawingFileKind::kNotDrawing;
    default:  // no compound file, no "Contents", no file
      return DrawingFileKind::kNotDrawing;
  }
  MemoryTagSource in(head);
  bool truncated = false;
  if (ReadDrawingHeader(in, &truncated)) return DrawingFileKind::kDrawing;
  if (readError) *readError = truncated;
  // Here the structure was sound; a header cut short counts as damage, while a complete but
  // different beginning means another kind of file.
  return truncated ? DrawingFileKind::kDamaged : DrawingFileKind::kNotDrawing;
}

bool IsDrawingStorage(const std::string& path, bool* readError) {
  // Damaged and unreadable files also give false; a caller that must tell them apart needs
  // RecogniseDrawingFile.
  return RecogniseDrawingFile(path, readError) == DrawingFileKind::kDrawing;
}

// ---- .BMP file images -------------------------------------------------------------------

platform::MemHandle MakeBmpFileImage(const platform::Bitmap& bitmap) {
  if (bitmap.IsNull()) return nullptr;
  const std::vector<std::uint8_t> dib = platform::ImageToPackedDib24(bitmap.Image());
  const std::size_t total = kBmpFileHeaderSize + dib.size();
  platform::MemBlockOwner owned(platform::MemAlloc(platform::kMemMoveable | platform::kMemZeroInit, total));
  const platform::MemLockGuard<std::uint8_t> lock(owned.get());
  if (!lock) return nullptr;
  std::uint8_t* p = lock.get();
  p[0] = 'B';
  p[1] = 'M';
  // The file header holds the total size at byte 2, two reserved words at 6 and 8, and the pixel
  // offset at 10. With 24 bits there is no colour table, so the rows start at 14 + 40 = 54.
  PutLe32(p + 2, static_cast<std::uint32_t>(total));
  PutLe16(p + 6, 0);
  PutLe16(p + 8, 0);
  PutLe32(p + 10, static_cast<std::uint32_t>(kBmpFileHeaderSize + platform::kDibInfoHeaderSize));
  std::memcpy(p + kBmpFileHeaderSize, dib.data(), dib.size());
  // The lock ends after the handle is given up; the block stays.
  return owned.release();
}

namespace {

// The file's bytes for a source of `deviceBits`; without a palette the
// colour table comes from the program's standard palette.
std::vector<std::uint8_t> BmpBytes(const platform::Bitmap& bitmap, int deviceBits, const std::uint8_t* paletteRgb,
                                   int paletteEntries) {
  if (bitmap.IsNull()) return {};
  // Built on the first call and kept, so the default span below stays valid for as long as the
  // program runs.
  static const std::array<std::uint8_t, 768> standard = platform::StandardPaletteRgb();
  std::span<const std::uint8_t> palette(standard);
  // Entries beyond 256 are ignored. The span counts bytes, so 16 entries make 48.
  if (paletteRgb != nullptr && paletteEntries > 0)
    palette = std::span<const std::uint8_t>(paletteRgb, 3 * static_cast<std::size_t>(std::min(paletteEntries, 256)));
  return platform::EncodeBmpFile(bitmap.Image(), deviceBits, palette);
}

}  // namespace

bool SaveBitmapFile(const platform::Bitmap& bitmap, int deviceBits, const std::uint8_t* paletteRgb, int paletteEntries,
                    const std::string& path) {
  if (path.empty()) return false;
  const std::vector<std::uint8_t> file = BmpBytes(bitmap, deviceBits, paletteRgb, paletteEntries);
  // An empty result from the encoding stops here, before the target file is touched.
  return !file.empty() && platform::ReplaceFileContents(path, file.data(), file.size());
}

bool WriteBitmapToStream(const platform::Bitmap& bitmap, int deviceBits, const std::uint8_t* paletteRgb,
                         int paletteEntries, platform::Stream& stream) {
  const std::vector<std::uint8_t> file = BmpBytes(bitmap, deviceBits, paletteRgb, paletteEntries);
  return !file.empty() && stream.Write(file.data(), file.size()) == platform::StorageError::kOk;
}

platform::MemHandle ReadDibFile(std::span<const std::uint8_t> data) {
  platform::MemHandle out = nullptr;
  // The status can be dropped because the handle is set only on success and stays null otherwise.
  DibFromBmpFile(data, out);
  return out;
}

// ---- Rendering ----------------------------------------------------------------------------

void StartPictureView(CHALVView& view, const CHALVView* sourceView, PictureSize size) {
  view.SetClientSize(size.width, size.height);
  // A source view that has not been initialised yet has no usable parameters and is treated like
  // no source at all.
  if (sourceView && sourceView->viewInitialised) {
    view.currentView = sourceView->currentView;
    view.pixelAspect = sourceView->pixelAspect;
    // Whole-number halves, so a height of 23 puts the origin at 11. CentreExtents halves the size
    // in the same way, and the two must agree for the picture to sit in the middle.
    view.viewOrigin[0] = static_cast<double>(size.width / 2);
    view.viewOrigin[1] = static_cast<double>(size.height / 2);
    view.currentView.panOffset[0] = view.currentView.panOffset[1] = 0.0;
    view.viewInitialised = 1;
    // The transform is derived from the fields set above, so it is rebuilt last.
    view.BuildViewTransform();
  } else {
    view.InitialiseViewParameters();
  }
}

namespace {

// Pans the view so that the view extents [min, max] sit centred on the
// picture.
void CentreExtents(CHALVView& view, PictureSize size, const double* min, const double* max) {
  // The offset from the picture's middle to that of the extents is added to the pan. Extents from
  // 10 to 50 on a picture 100 wide have their centre at 30, so the pan changes by 30 - 50 = -20.
  const double cx = (min[0] + max[0]) / 2 - static_cast<double>(size.width / 2);
  const double cy = (min[1] + max[1]) / 2 - static_cast<double>(size.height / 2);
  if (std::isfinite(cx) && std::isfinite(cy)) {
    view.currentView.panOffset[0] += cx;
    view.currentView.panOffset[1] += cy;
  }
}

// The drawing pass into a new bitmap of the view's size on the paper
// colour, without the grid and without clipping.
platform::Bitmap DrawPicture(CHALVDoc& doc, CHALVView& view, PictureSize size, bool selectedOnly) {
  // The mask keeps the three colour bytes and clears the top one.
  const platform::ColorRef paper = static_cast<platform::ColorRef>(AppPaperColor()) & 0xFFFFFF;
  platform::Bitmap bitmap(size.width, size.height, paper);
  if (bitmap.IsNull()) return bitmap;
  platform::MemoryDC dc;
  dc.SelectBitmap(&bitmap);
  {
    // These two settings belong to the caller's document, so they are saved here and put back
    // after the pass. The view's flags are not restored, as both callers pass a view of their own.
    const std::int16_t rendering = doc.m_nPreviewRendering;
    const bool grid = doc.m_bShowGrid;
    doc.m_nPreviewRendering = 1;
    doc.m_bShowGrid = false;
    view.previewDrawing = true;
    view.scrollBarsShown = 0;
    const std::uint8_t filter[2] = {static_cast<std::uint8_t>(selectedOnly ? kFilterOwnColours | kFilterSelectedOnly
                                                                          : kFilterOwnColours),
                                    0};
    doc.DrawAllEntities(&dc, &view, nullptr, 0, filter);
    doc.m_nPreviewRendering = rendering;
    doc.m_bShowGrid = grid;
  }
  // The device context holds a pointer to this local bitmap and must let go of it before the
  // bitmap is returned.
  dc.SelectBitmap(nullptr);
  return bitmap;
}

}  // namespace

platform::Bitmap RenderDrawingPicture(CHALVDoc& doc, const CHALVView* sourceView, PictureSize size,
                                      bool selectedOnly, const PointRecord* knownBounds) {
  if (size.width <= 0 || size.height <= 0) return {};
  const CHALVDoc::RecordPassScope pass(doc);
  CHALVView view(&doc);
  StartPictureView(view, sourceView, size);

  // Centre the extents and scale them to 90 % of the picture.
  PointRecord bounds[2];
  const bool boundsFit = doc.GetEntityCount() >= kBoundsFitEntities;
  // Known bounds are used only at or above the entity limit; a smaller drawing is measured from
  // its geometry even when the caller supplies them.
  if (boundsFit && knownBounds) {
    bounds[0] = knownBounds[0];
    bounds[1] = knownBounds[1];
  } else if (boundsFit) {
    doc.GetDrawingBounds(bounds, selectedOnly ? 1 : 0, 1, 0);
  }
  const PointRecord* fitBounds = boundsFit ? bounds : nullptr;
  double min[3], max[3];
  DrawingExtentsInView(doc, view, selectedOnly, fitBounds, min, max);
  const double centre[3] = {(min[0] + max[0]) / 2, (min[1] + max[1]) / 2, (min[2] + max[2]) / 2};
  double target[3];
  // The middle of the extents is taken back to world coordinates and becomes the view's reference
  // point, so the zoom that follows works about the drawing's own centre. A result that is not
  // finite leaves the old point in place.
  view.ViewToWorld(centre, target);
  if (std::isfinite(target[0]) && std::isfinite(target[1]) && std::isfinite(target[2])) {
    for (int i = 0; i < 3; ++i) view.currentView.viewVRP[i] = target[i];
  }
  const double width = max[0] - min[0], height = max[1] - min[1];
  double factor = 0.0;
  if (width > 0.0 && height > 0.0) {
    // The tighter side decides. Extents of 200 x 50 on a 100 x 100 picture give min(0.5, 2) = 0.5,
    // and with the 0.9 below the drawing comes out about 90 wide.
    factor = std::min(size.width / width, size.height / height);
  } else if (width > 0.0) {
    factor = size.width / width;
  } else if (height > 0.0) {
    factor = size.height / height;
  }
  // Extents without any size leave the factor at 0 and the zoom as it was.
  if (factor > 0.0 && std::isfinite(factor)) view.currentView.viewZoom *= 0.9 * factor;
  view.BuildViewTransform();

  // Measured again because the reference point and the zoom have both changed; the pan then takes
  // up whatever offset is left.
  DrawingExtentsInView(doc, view, selectedOnly, fitBounds, min, max);
  CentreExtents(view, size, min, max);
  return DrawPicture(doc, view, size, selectedOnly);
}

platform::Bitmap RenderSelectionAtViewScale(CHALVDoc& doc, const CHALVView* sourceView, int longestSide) {
  if (longestSide <= 0 || !doc.HasSelection()) return {};
  CHALVView view(&doc);
  // The final size is not known until the selection has been measured, so the view starts on a
  // square of the longest side.
  const PictureSize start{longestSide, longestSide};
  StartPictureView(view, sourceView, start);

  PointRecord bounds[2];
  const bool boundsFit = doc.GetEntityCount() >= kBoundsFitEntities;
  if (boundsFit) doc.GetDrawingBounds(bounds, 1, 1, 0);
  const PointRecord* fitBounds = boundsFit ? bounds : nullptr;
  double min[3], max[3];
  DrawingExtentsInView(doc, view, true, fitBounds, min, max);
  // The margin for both sides together, 2 x 4 = 8 pixels.
  const double margin = 2.0 * kSelectionPictureMargin;
  double width = max[0] - min[0] + margin, height = max[1] - min[1] + margin;
  if (!std::isfinite(width) || !std::isfinite(height)) return {};
  // Too large at the view's scale: the same view zoomed out to fit.
  const double longest = std::max(width, height);
  if (longest > longestSide) {
    // The margin keeps its size under zoom, so it is taken off both lengths first. With a limit of
    // 200 and a longest side of 400 the factor is 192 / 392, about 0.49.
    const double factor = (longestSide - margin) / (longest - margin);
    view.currentView.viewZoom *= factor;
    view.BuildViewTransform();
    DrawingExtentsInView(doc, view, true, fitBounds, min, max);
    width = max[0] - min[0] + margin;
    height = max[1] - min[1] + margin;
  }
  // Sizes are rounded up so that no part of a pixel is cut off. The clamp absorbs the small excess
  // that can remain after zooming, since the widening of the extents does not shrink with the
  // drawing.
  const PictureSize size{std::clamp(static_cast<int>(std::ceil(width)), 1, longestSide),
                         std::clamp(static_cast<int>(std::ceil(height)), 1, longestSide)};
  // The view origin follows the picture's centre: extents move with it.
  view.SetClientSize(size.width, size.height);
  view.viewOrigin[0] = static_cast<double>(size.width / 2);
  view.viewOrigin[1] = static_cast<double>(size.height / 2);
  view.BuildViewTransform();
  // The new origin has shifted the extents, so the earlier figures cannot be used for centring.
  DrawingExtentsInView(doc, view, true, fitBounds, min, max);
  CentreExtents(view, size, min, max);
  return DrawPicture(doc, view, size, true);
}

// ---- Reading the pictures back ---------------------------------------------------------

bool ReadPictureStream(const std::string& path, std::string_view streamName, platform::MemHandle& dib,
                       PictureReadStatus* status) {
  if (!IsDrawingStorage(path)) {
    SetStatus(status, PictureReadStatus::kNotDrawing);
    return false;
  }
  platform::CompoundFile file = platform::CompoundFile::Open(path, false);
  // From here on the answer is true even on failure: the file has been recognised as a drawing,
  // and only `status` tells what went wrong with the picture.
  if (!file.IsOpen()) {
    SetStatus(status, PictureReadStatus::kStorageFailed);
    return true;
  }
  // Only this stream's sectors are read, so damage elsewhere does not matter.
  platform::StorageError error = platform::StorageError::kOk;
  platform::Stream stream = file.Root().OpenStream(streamName, &error);
  if (!stream.IsOpen()) {
    SetStatus(status, error == platform::StorageError::kNotFound      ? PictureReadStatus::kMissingStream
                      : error == platform::StorageError::kOutOfMemory ? PictureReadStatus::kOutOfMemory
                                                                      : PictureReadStatus::kStorageFailed);
    return true;
  }
  const std::uint64_t size = stream.Size();
  if (size == 0) {
    SetStatus(status, PictureReadStatus::kEmpty);
    return true;
  }
  // Tested before the buffer is made, so that a huge stated size does not lead to a huge
  // allocation.
  if (size > kMaxPictureStreamBytes) {
    dib = nullptr;
    SetStatus(status, PictureReadStatus::kNoImage);
    return true;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  const std::size_t got = stream.Read(bytes.data(), bytes.size());
  // A short read is not an error in itself. The buffer shrinks to what arrived, and the checks on
  // the image decide whether that is enough.
  bytes.resize(got);
  platform::MemHandle out = nullptr;
  switch (DibFromBmpFile(bytes, out)) {
    case DibStatus::kOk:
      dib = out;
      SetStatus(status, PictureReadStatus::kRead);
      break;
    case DibStatus::kNoImage:
      dib = nullptr;
      SetStatus(status, PictureReadStatus::kNoImage);
      break;
    case DibStatus::kOutOfMemory:
      SetStatus(status, PictureReadStatus::kOutOfMemory);
      break;
  }
  return true;
}

bool ReadPreviewBitmap(const std::string& path, platform::MemHandle& dib, PictureReadStatus* status) {
  return ReadPictureStream(path, kPreviewStream, dib, status);
}

bool ReadSymbolBitmap(const std::string& path, platform::MemHandle& dib, PictureReadStatus* status) {
  return ReadPictureStream(path, kSymbolBitmapStream, dib, status);
}

bool ReadToolboxIcon(const std::string& path, bool largeButtons, platform::MemHandle& dib,
                     PictureReadStatus* status) {
  // The icon's status is kept back at first, because a missing icon is not reported when the
  // preview takes its place.
  PictureReadStatus own = PictureReadStatus::kNotDrawing;
  const bool drawing = ReadPictureStream(path, largeButtons ? kLargeIconStream : kSmallIconStream, dib, &own);
  // Only a missing stream leads to the preview; an empty or unusable icon stream is reported as it
  // is.
  if (drawing && own == PictureReadStatus::kMissingStream) return ReadPreviewBitmap(path, dib, status);
  SetStatus(status, own);
  return drawing;
}
