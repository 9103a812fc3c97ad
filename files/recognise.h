#pragma once
// Telling a native drawing from other files, and the small pictures kept
// beside the drawing in its compound file: rendering them, packing them as
// .BMP file images, and reading them back.
//
// A native drawing is a compound file whose stream "Contents" starts with
// the drawing header: tag 5000, a 16-bit length and the title
// "Halvorine Drawing". Every read here checks each size it meets against
// the bytes really there: drawing files may be truncated or hostile.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "platform/draw/bitmap.h"
#include "platform/memory/memory.h"

class CHALVDoc;
class CHALVView;
class TagSource;
namespace platform {
class Stream;
}

inline constexpr std::uint16_t kDrawingHeaderTag = 5000;
inline constexpr std::string_view kDrawingTitle = "Halvorine Drawing";
// Stored title lengths at or above these are no drawing.
inline constexpr std::uint16_t kHeaderTitleLimit = 20;
inline constexpr std::uint16_t kHeaderTitleLimitFile = 264;

// Element names of a drawing's compound file.
inline constexpr std::string_view kContentsStream = "Contents";
inline constexpr std::string_view kPreviewStream = "PREVIEW";
inline constexpr std::string_view kSymbolBitmapStream = "SYMBOLBMP";
inline constexpr std::string_view kLargeIconStream = "LARGEICON";
inline constexpr std::string_view kSmallIconStream = "SMALLICON";
inline constexpr std::string_view kViewDataStream = "VIEWDATA";
inline constexpr std::string_view kAnimationStorage = "ANIMATION TEMPLATES";

// Sizes of the four pictures.
struct PictureSize {
  int width;
  int height;
};
inline constexpr PictureSize kPreviewSize{100, 100};
inline constexpr PictureSize kSymbolBitmapSize{40, 40};
inline constexpr PictureSize kLargeIconSize{24, 23};
inline constexpr PictureSize kSmallIconSize{16, 15};

// ---- The drawing header ---------------------------------------------------------

// True when the title text equals the drawing title: compared exactly up to
// the stored length, a zero byte inside the stored text ending the text.
bool IsDrawingTitle(std::span<const char> stored);

// Reads the header from the source's position: true when the tag is 5000,
// the length below 20 and the text the drawing title. The source is left
// after the title. `truncated` (when given) is set when the source ended
// inside the header, which callers treat as a read error.
bool ReadDrawingHeader(TagSource& in, bool* truncated = nullptr);

// The same test on an open stream (lengths below 264 accepted), which is
// put back to its start in every case. False for a null or closed stream.
bool HasDrawingHeader(platform::Stream* stream);
// The same on bytes in memory (the clipboard's copy of a drawing).
bool HasDrawingHeader(std::span<const std::uint8_t> data);

// What a file is, as far as opening it as a drawing goes. Only the head of
// "Contents" is read, with the compound file's structure.
enum class DrawingFileKind {
  kDrawing,     // a compound file whose "Contents" begins with the drawing header
  kNotDrawing,  // no compound file, or one without "Contents" or the header
  kDamaged,     // a compound file whose structure is broken, or whose "Contents" ends inside the header
  kUnreadable,  // a compound file that could not be read (a read error, no memory)
};
// `readError` (when given) is set when "Contents" was shorter than the header.
DrawingFileKind RecogniseDrawingFile(const std::string& path, bool* readError = nullptr);

// True when the file is a compound file whose "Contents" stream begins with
// the drawing header. `readError` (when given) is set when "Contents" was
// shorter than the header; the answer is then false.
bool IsDrawingStorage(const std::string& path, bool* readError = nullptr);

// ---- .BMP file images ---------------------------------------------------------------

inline constexpr std::size_t kBmpFileHeaderSize = 14;

// The bitmap as a complete 24-bit .BMP file image ("BM" file header, 40-byte
// information header, rows bottom-up) in a new movable block; null when the
// block cannot be had or the bitmap is empty.
platform::MemHandle MakeBmpFileImage(const platform::Bitmap& bitmap);

// Writes the bitmap as a .BMP file for a screen of `deviceBits` (planes x
// bits a pixel): 1, 4 or 8 bits a pixel for a depth of 1, 2 to 4 or 5 to 8,
// with a colour table of 2, 16 or 256 entries taken from the palette's first
// entries (`paletteRgb`: `paletteEntries` red, green, blue triplets; the
// program's standard palette when none is given) and each pixel the nearest
// of them; 24 bits without a table above 8. Rows bottom-up, no row limit.
// The file is written beside the target and renamed over it (its old
// permissions kept), so a failure leaves what was there and no cut file.
// False for an empty bitmap or a file that cannot be written.
bool SaveBitmapFile(const platform::Bitmap& bitmap, int deviceBits, const std::uint8_t* paletteRgb, int paletteEntries,
                    const std::string& path);
// The same bytes written at the stream's position; false for an empty
// bitmap or a failed write.
bool WriteBitmapToStream(const platform::Bitmap& bitmap, int deviceBits, const std::uint8_t* paletteRgb,
                         int paletteEntries, platform::Stream& stream);

// The packed DIB (information header, colour table, rows) of a .BMP file
// image, in a new movable block. Null when the image has no "BM" header,
// when a size or offset in it does not fit the data, or when no block can
// be had.
platform::MemHandle ReadDibFile(std::span<const std::uint8_t> data);

// ---- Rendering a picture of the drawing -----------------------------------------------

// Sets a view made for a picture of size: the source view's projection and
// scale when it is given (centred on the picture, pan cleared), else a fresh
// view of its document.
void StartPictureView(CHALVView& view, const CHALVView* sourceView, PictureSize size);

// Draws the drawing (the selected entities only with selectedOnly) into a
// new width x height bitmap through a view made for the purpose: it starts
// from `sourceView`'s parameters when given, else from a fresh view of the
// document, and is zoomed and panned so that the extents fill 90 % of the
// smaller side, centred. The source view is not changed. The background is
// the paper colour. An empty bitmap when the sizes are not positive.
// knownBounds: the drawing's bounds as GetDrawingBounds(bounds, selectedOnly,
// 1, 0) gives them, when the caller has them already (a save measured them).
platform::Bitmap RenderDrawingPicture(CHALVDoc& doc, const CHALVView* sourceView, PictureSize size,
                                      bool selectedOnly, const PointRecord* knownBounds = nullptr);

// The selected entities at the scale and projection of `sourceView` (a
// fresh view of the document without it), on the paper colour, in a bitmap
// just large enough for them and kSelectionPictureMargin pixels on each
// side; when that would be longer than `longestSide` on either side, the
// picture is zoomed out to fit. An empty bitmap without a selection.
inline constexpr int kSelectionPictureMargin = 4;
platform::Bitmap RenderSelectionAtViewScale(CHALVDoc& doc, const CHALVView* sourceView, int longestSide);

// ---- Reading the pictures back -------------------------------------------------------

enum class PictureReadStatus {
  kNotDrawing,      // false: the file is no native drawing
  kRead,            // true: the out handle holds the picture
  kEmpty,           // true: the stream is empty; the out handle untouched
  kNoImage,         // true: the stream holds no usable .BMP image; out null
  kMissingStream,   // true: the file has no such stream; out untouched
  kStorageFailed,   // true: the storage could not be opened again, or the stream is damaged
  kOutOfMemory,     // true: no block for the picture; out untouched
};

// Reads the named picture stream of a drawing file into a packed DIB in a
// new movable block (the caller frees it). False only when the file is no
// native drawing; `status` tells the rest.
bool ReadPictureStream(const std::string& path, std::string_view streamName, platform::MemHandle& dib,
                       PictureReadStatus* status = nullptr);
// "PREVIEW" and "SYMBOLBMP".
bool ReadPreviewBitmap(const std::string& path, platform::MemHandle& dib, PictureReadStatus* status = nullptr);
bool ReadSymbolBitmap(const std::string& path, platform::MemHandle& dib, PictureReadStatus* status = nullptr);
// "LARGEICON" with large toolbar buttons, "SMALLICON" otherwise; when that
// stream is missing, the preview instead.
bool ReadToolboxIcon(const std::string& path, bool largeButtons, platform::MemHandle& dib,
                     PictureReadStatus* status = nullptr);
