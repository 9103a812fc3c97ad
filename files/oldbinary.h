#pragma once
// Reader of the program's older binary drawing files (".hw2", ".hw3"),
// which are read but never written. One reader object serves one reading:
// a whole drawing into a document (opened, merged or added), only the
// extents and handle points (the drag box of Merge), a symbol definition
// block for the symbol cache, or a thumbnail drawn straight into a device.
//
// Map of the files:
//   oldbinary.cpp          header, records of settings, layer names, colours,
//                          the entity records and the material import
//   oldbinary_drawing.cpp  the whole drawing (open, merge and add modes)
//   oldbinary_extents.cpp  extents, symbol definition and thumbnail
//
// The format: a 6-byte header (kind, version, real size), for an extended
// 3-D file a 4-byte drawing-mode record, then records each opened by a
// 4-byte head (code, length); little-endian and unaligned throughout.
//
// Files from outside are untrusted: every count and length is checked
// before it is used; headers over 22 words, strings over 261 bytes, more
// than 5000 points, 3 handles, 8 light or 257 layer values are read to
// their end and the excess dropped. A read that stops early says so in its
// result, and the document then stays marked modified.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "files/materialremap.h"
#include "files/nativeread.h"
#include "files/recognise.h"
#include "files/tagstream.h"
#include "platform/draw/bitmap.h"
#include "platform/storage/inputfile.h"

class CHALVDoc;
class CHALVView;
struct MaterialRecord;
struct OldBinaryReading;
namespace platform {
class DeviceContext;
}

namespace oldbinary {
// Header kinds and the lowest version read.
inline constexpr int kKind2DFirst = 1000;
inline constexpr int kKind2DLast = 1099;
inline constexpr int kKind3DFirst = 1100;
inline constexpr int kKind3DLast = 1199;
inline constexpr int kMinVersion = 4;
inline constexpr int kExtendedMinVersion = 6;
inline constexpr int kSingleRealSize = 4;
inline constexpr int kDoubleRealSize = 8;

// Record codes.
inline constexpr int kCodeEnd = -1;
inline constexpr int kCodeEntityLast = 1000;
inline constexpr int kCodeExtents = 1200;
inline constexpr int kCodeSettingsFirst = 1300;
inline constexpr int kCodeSettingsLast = 1399;
inline constexpr int kCodeDrawingUnit = 1309;
inline constexpr int kCodeMaterialTable = 1400;
inline constexpr int kCodeWorkingPlane = 1401;
inline constexpr int kCodeDrawingMode = 1402;
inline constexpr int kWorkingPlaneLength = 65;
inline constexpr int kMaterialItemBytes = 32;

// Entity types with a meaning of their own in this format.
inline constexpr int kTypeHandles = 0;
inline constexpr int kTypeLayerSwitch = 21;
inline constexpr int kTypeOldLinearDimension = 18;
inline constexpr int kTypeOldAngularDimension = 19;
inline constexpr int kExtensionFirst = 257;
inline constexpr int kExtensionPlainLast = 768;
inline constexpr int kExtensionSymbolLowByte = 26;

// Limits of the readers' buffers.
inline constexpr int kMaxHeaderWords = 22;
inline constexpr int kMaxPoints = 5000;
inline constexpr int kMaxHandles = 3;
inline constexpr std::size_t kMaxString = 261;
inline constexpr int kMaxLayerValues = 257;
inline constexpr int kMaxLayerNames = 256;
inline constexpr std::size_t kLayerNameLength = 20;
// The smallest drawing unit a file may set.
inline constexpr double kMinDrawingUnit = 1e-20;

// The overflow bits and the messages that report them, in this order.
inline constexpr std::uint16_t kOverflowMemory = 0x01;
inline constexpr std::uint16_t kOverflowEntities = 0x02;
inline constexpr std::uint16_t kOverflowPoints = 0x04;
inline constexpr std::uint16_t kOverflowStrings = 0x08;
inline constexpr std::uint16_t kOverflowCharacters = 0x10;
inline constexpr std::uint16_t kOverflowMaterials = 0x20;

// The header as read, and what follows from it.
struct FileHeader {
  std::int16_t kind = 0;
  std::int16_t version = 0;
  std::int16_t realSize = 8;
  int dimensions = 0;  // 2 or 3; 0 when refused
  bool singles = false;
  bool extended = false;
  bool drawing2D = false;  // set from the kind, or from the drawing-mode record

  std::size_t RealBytes() const { return singles ? 4 : 8; }
};

// The fields an entity header does not carry keep the previous record's.
struct StickyEntityFields {
  std::int16_t colorWords[3] = {0, 0, 0};  // h1 to h3
  float thickness = 0.0f;
  float lineScale = 1.0f;
  std::int8_t lineType = 0;
  std::int16_t solid = 0;
  std::int16_t group = 0;
  std::int32_t fileMaterial = -1;  // the last material index read; -1 none
  std::uint16_t material = 0;      // its document material
  std::uint8_t smooth = 1;
};

// One entity record as read: the converted record without placement, its
// coordinates in the three arrays, its point flags and its text.
struct OldEntity {
  int code = 0;  // the record's code (the type, or an extension code)
  EntityRecord record{};
  int headerWords = 0;
  std::int16_t words[kMaxHeaderWords]{};
  int pointCount = 0;  // kept points (at most kMaxPoints)
  std::string text;
  bool textured = false;
};
// The extents record (length bytes): the lower and upper corners, z 0 in a
// 2-D file; false on a short read or a value that is not finite.
bool ReadExtentsRecord(TagSource& in, const FileHeader& header, int length, PointRecord& lower, PointRecord& upper);
// The first real of a payload of the file's real size; false when it is
// missing or not finite.
bool FirstReal(std::span<const std::uint8_t> payload, const FileHeader& header, double& out);
// How many of the handle points count: a point repeating the one before
// ends the list.
int ReduceHandles(const PointRecord* handles, int count);
}  // namespace oldbinary

// How a whole-drawing reading ended.
enum class OldBinaryReadStatus {
  kRefused,     // not a file of this format: nothing changed
  kComplete,    // read to its end
  kCancelled,   // the user stopped it; what was read stays
  kIncomplete,  // damaged or cut short, or a table filled: what was read stays, the user was told
};

// What the reading modes decide from the document's running command.
enum class OldBinaryMode {
  kOpen,   // File Open: the drawing becomes the document, with its settings
  kMerge,  // Paste, Merge and the insert at handles: placed, not drawn
  kAdd,    // any other command: drawn like an open, only materials applied
};
OldBinaryMode OldBinaryModeFor(std::uint16_t runningCommand);

// Steps of an open that reach the windows of the drawing. The defaults do
// what a document without windows can: the mode flag is switched, there is
// no side file (the views would be tiled, so the extents are fitted), and
// there is no view for the view settings.
class OldBinaryOpenHost {
 public:
  virtual ~OldBinaryOpenHost() = default;
  // Switches the document between 2-D and 3-D.
  virtual void SwitchDrawingMode(CHALVDoc& doc, bool to2D);
  // Restores the window layout of the drawing's side file; true when there
  // is none and the views were tiled afresh (the extents are then fitted).
  virtual bool RestoreWindowLayout(CHALVDoc& doc, const std::string& path, bool kind2D);
  virtual void FitBoxInAllViews(CHALVDoc& doc, const PointRecord& lower, const PointRecord& upper);
  // Draws the opened drawing, whole or in part, in its views again: the
  // readers draw nothing while they read, and views painted meanwhile
  // (their buffers too) show the drawing as it was then.
  virtual void ShowReadDrawing(CHALVDoc& doc);
  // The view the view settings of a file go to; null without one.
  virtual CHALVView* ActiveView(CHALVDoc& doc);
};

// The palette-relative colour of an old colour word: a non-negative word is
// the red byte of a direct colour (green and blue given apart); a negative
// one the index of a standard colour, with its substitute where the
// standard colour equals the paper colour, or from 16 on a palette index.
std::int32_t MapOldDrawingColor(int colorWord, std::int32_t paperColor);
std::int32_t MapOldDrawingColor(const std::int16_t words[3], std::int32_t paperColor);

class CHALVRetrieveBinary {
 public:
  // host and openHost may be null (the defaults are used).
  explicit CHALVRetrieveBinary(CHALVDoc& doc, NativeReadHost* host = nullptr, OldBinaryOpenHost* openHost = nullptr);
  ~CHALVRetrieveBinary();
  CHALVRetrieveBinary(const CHALVRetrieveBinary&) = delete;
  CHALVRetrieveBinary& operator=(const CHALVRetrieveBinary&) = delete;

  // True only when exactly count bytes arrived.
  static bool ReadBytes(TagSource& in, void* buffer, std::size_t count);
  // 2 for a 2-D kind, 3 for a 3-D kind, 0 when refused.
  static int CheckFileHeader(int kind, int version);
  // Reads and checks the header (and an extended file's drawing-mode
  // record); false when it cannot be read or is refused.
  static bool ReadFileHeader(TagSource& in, oldbinary::FileHeader& header);
  // True when the bytes begin with a header this reader takes.
  static bool IsOldBinaryDrawing(std::span<const std::uint8_t> head);
  static bool IsMaterialSettingCode(int code);

  // Applies one settings record (open mode; the material codes in every
  // mode); singles is set for a file of real size 4.
  void ReadSettingsRecord(int code, std::span<const std::uint8_t> payload, bool singles);
  void ReadLayerNames(std::span<const std::uint8_t> payload);
  // Beeps and shows one message for each set bit, in the order of the bits.
  // Shared by the text reader, whose overflow bits are the same.
  static void ReportReadOverflow(std::uint16_t bits);

  // A whole drawing; the running command decides the mode. targets are up
  // to three points the drawing is placed onto.
  OldBinaryReadStatus ReadDrawing(TagSource& in, const PointRecord* targets, int targetCount);
  // The extents and handle points only; false when the header is refused.
  bool ReadDrawingExtents(TagSource& in, InsertPreviewBlock& preview);
  // The drawing as a symbol definition block; false on a refused header or
  // a memory failure (out then keeps no block).
  bool ReadSymbol(SymbolCacheRecord& out, TagSource& in);
  // Draws the drawing into the device, fitted at 90 % into size and
  // centred, through a view that starts from sourceView's parameters (a
  // fresh view without it; sourceView is not changed). 0 when refused, 1
  // when drawn (also what was read before a damaged record).
  int DrawThumbnail(TagSource& in, platform::DeviceContext& dc, PictureSize size, const CHALVView* sourceView);

  std::uint16_t OverflowBits() const { return m_wOverflow; }
  std::uint16_t MaterialBase() const { return m_wMaterialBase; }
  const MaterialRemapTable& MaterialRemap() const { return m_materialRemap; }

 private:
  struct PendingMaterials;

  bool HandleEntity(TagSource& in, OldBinaryReading& st, int code, int length);
  bool ReadEntity(TagSource& in, const oldbinary::FileHeader& header, int code, int length,
                  oldbinary::StickyEntityFields& sticky, oldbinary::OldEntity& out, bool keepFlags);
  bool ReadPointArrays(TagSource& in, const oldbinary::FileHeader& header, int n, bool& shortX);
  bool ReadTexture(TagSource& in, oldbinary::OldEntity& out);
  bool ReadStringField(TagSource& in, std::string& text);
  // Conversion rules of old entities: text box, arc end, old dimensions,
  // texts (tidy, font part), settings characters of single files.
  void ConvertEntity(const oldbinary::FileHeader& header, oldbinary::OldEntity& e, bool rebuildDimensions);
  // Imports one material record of the file (a table item or a material
  // the settings records made).
  void ImportMaterial(MaterialRecord record, int& added, bool toBar);
  // The materials settings records made from the material base on.
  void ImportSettingsMaterials(bool toBar);
  // A material table record (its head read): 32-byte items are imported
  // (with importItems), others skipped; false on a short read.
  bool ReadMaterialTable(TagSource& in, bool importItems, bool toBar);
  // The document's table-full and memory bits as overflow bits.
  void NoteStoreFailure();

  CHALVDoc& m_doc;
  NativeReadHost m_defaultHost;
  NativeReadHost* m_pHost;
  OldBinaryOpenHost m_defaultOpenHost;
  OldBinaryOpenHost* m_pOpenHost;
  std::uint16_t m_wOverflow = 0;
  std::uint16_t m_wMaterialBase = 0;
  std::uint16_t m_wCommand = 0;
  MaterialRemapTable m_materialRemap;
  int m_nMaterialsAdded = 0;
  // Coordinates of the record being read, and its point flags.
  std::vector<double> m_x, m_y, m_z;
  std::vector<std::uint8_t> m_flags;
  std::vector<std::uint8_t> m_raw;  // an array that the source did not hold in place
};

// A thumbnail of the drawing in a new bitmap of the paper colour (through
// CHALVRetrieveBinary::DrawThumbnail); an empty bitmap when the file is not
// of this format. result (when given) receives DrawThumbnail's result.
platform::Bitmap RenderOldBinaryThumbnail(CHALVDoc& doc, TagSource& in, PictureSize size, const CHALVView* sourceView,
                                          int* result = nullptr);

// The parts of a thumbnail that every reader drawing one shares.
// Zooms and pans view so that the box of lower and upper, as the view
// projects it, fills 90 % of size, centred.
void FitThumbnailBox(CHALVView& view, const PointRecord& lower, const PointRecord& upper, PictureSize size);
// Draws one entity record in its own colour with a solid pen; a colour the
// paper would hide is drawn inverted.
void DrawThumbnailRecord(platform::DeviceContext& dc, CHALVView& view, const PointRecord* prevRow, PointRecord* points,
                         EntityRecord record, std::string_view text, std::int32_t paper);
// A new bitmap of size on the background (the paper colour when none is
// given) with what draw draws into it; an empty bitmap when draw returns 0.
// result (when given) receives draw's result.
platform::Bitmap RenderThumbnail(PictureSize size, const std::function<int(platform::DeviceContext&)>& draw,
                                 int* result, std::optional<platform::ColorRef> background = std::nullopt);

// An old binary drawing file read in pieces from the start; every read
// fails when the file is not a regular file that could be opened.
class OldBinaryFileSource : public TagSource {
 public:
  explicit OldBinaryFileSource(const std::string& path) : file_(platform::InputFile::Open(path)) {}
  bool IsOpen() const { return file_.IsOpen(); }
  std::uint64_t TotalBytes() const override { return file_.Size(); }
  std::uint64_t TakenBytes() const override { return offset_ - Available(); }

 protected:
  bool Refill() override;

 private:
  static constexpr std::size_t kPieceBytes = 64 * 1024;
  platform::InputFile file_;
  std::uint64_t offset_ = 0;
  std::vector<std::uint8_t> piece_;
};

// True when the file begins with a header of this format (and, for an
// extended 3-D file, its drawing-mode record).
bool IsOldBinaryFile(const std::string& path);
