#pragma once
// Reader of the text drawing format (".hv3", ".hv2"). One reader serves one
// call: opening a drawing into the document (the running command File Open
// or its alias), merging or inserting one at up to three entered points
// (Merge, Insert), reading only the extents and handles for the drag box of
// Merge and Insert, and reading a whole drawing as a packed symbol
// definition for the symbol cache.
//
// Files from outside are untrusted: lines are read to their end and cut,
// every count is checked against the room it goes to (5000 points an
// entity, 256 layers, 8 lights, 3 handles), nothing recurses on file data,
// and a read that stops early says so in its result, so the caller keeps
// the document marked modified.
//
// Map: asciiread.cpp (the whole drawing, settings, materials, entities),
// asciipreview.cpp (extents, symbol definitions and thumbnails).

#include <cstdint>
#include <string>
#include <vector>

#include "core/records.h"
#include "files/asciiformat.h"
#include "files/coordrefusal.h"
#include "files/materialremap.h"
#include "files/mergetransform.h"
#include "files/nativeread.h"
#include "files/oldbinary.h"
#include "files/recognise.h"
#include "platform/draw/bitmap.h"

class CHALVApp;
class CHALVDoc;
class CHALVView;
namespace platform {
class DeviceContext;
}

enum class AsciiReadStatus {
  kComplete,    // read to the end of the file
  kNotDrawing,  // no extents line: the file holds no drawing, nothing was read
  kIncomplete,  // the file ended inside a record, or the document refused
                // entities (a table full, memory short): what was read stays
  kNoMemory,    // no work memory: nothing was read
  kCancelled,   // the user stopped the read: what was read stays
};

// Overflow bits of a read, each reported once (messages 64046 to 64051).
enum AsciiOverflowBit : std::uint16_t {
  kOverflowMemory = 0x01,
  kOverflowEntities = 0x02,
  kOverflowPoints = 0x04,
  kOverflowStrings = 0x08,
  kOverflowCharacters = 0x10,
  kOverflowMaterials = 0x20,
};

// One entity record as the file gives it, before placement.
struct AsciiEntity {
  EntityRecord record{};
  int fields = 0;        // numbers of the header line
  int fileMaterial = 0;  // field 13
  int colorIndex = 0;    // the standard colour index of the short headers
  bool flat = false;     // a point line of fewer than 3 numbers
  std::string text;
  std::vector<PointRecord> points;
};

// The count of handle points that stay when a second equal to the first
// and a third equal to the second are dropped.
int DropRepeatedHandles(const PointRecord* handles, int count);

class CHALVRetrieveAscii {
 public:
  // host and openHost may be null (the defaults are used: no windows).
  explicit CHALVRetrieveAscii(CHALVDoc& doc, NativeReadHost* host = nullptr, OldBinaryOpenHost* openHost = nullptr);
  CHALVRetrieveAscii(const CHALVRetrieveAscii&) = delete;
  CHALVRetrieveAscii& operator=(const CHALVRetrieveAscii&) = delete;

  // Reads a whole drawing. targets: up to three points the drawing is
  // placed onto (Merge, Insert); the document's running command, read when
  // the reader was made, decides the mode. nameSays2D: the file's name ends
  // in ".hv2" (the extents line decides again).
  AsciiReadStatus ReadDrawing(ascii::AsciiLineSource& in, const PointRecord* targets, int targetCount,
                              bool nameSays2D = false);
  // The extents, unit scale and handle points: false when the file holds
  // no drawing.
  bool ReadDrawingExtents(ascii::AsciiLineSource& in, InsertPreviewBlock& preview);
  // The whole drawing as a symbol definition block; false (and no block)
  // when memory is short or the file holds no drawing.
  bool ReadSymbol(SymbolCacheRecord& out, ascii::AsciiLineSource& in);
  // Draws the drawing into dc, fitted at 90 % of size and centred, through
  // a view of its own that starts from sourceView (when given): 1, also
  // for a file without extents (nothing is drawn then).
  int DrawThumbnail(ascii::AsciiLineSource& in, platform::DeviceContext& dc, PictureSize size,
                    const CHALVView* sourceView);

  // Reads the lines of settings record code (20, 40, 41 or 42) whose header
  // was read; with apply the values go to the application and the
  // document. scale is the read's scale factor (in and out), fileUnit the
  // file's unit scale (out). False when the file ended inside the record.
  bool ReadSettingsRecord(int code, long long count, double& scale, double& fileUnit, int targetCount, bool apply,
                          ascii::AsciiLineSource& in);

  // Shows one message per set bit, in bit order.
  static void ReportReadOverflow(std::uint16_t bits);

  const MaterialRemapTable& MaterialRemap() const { return m_materialRemap; }
  std::uint16_t OverflowBits() const { return m_wOverflow; }
  // The file's unit scale as its settings record gave it (0 without one).
  double FileUnitScale() const { return m_dFileUnit; }
  // The entities the last read left out for points beyond the coordinate
  // range (the read said so through the host).
  const OutOfRangeEntities& OutOfRange() const { return m_outOfRange; }
  // Whether the last read was incomplete for more than those entities.
  bool DamagedOtherwise() const { return m_bDamagedOtherwise; }
  // The extents line of the last read: a 2-D drawing (4 to 6 numbers).
  bool FileIs2D() const { return m_bFile2D; }

  // Reads the header line's entity fields and then the point and text
  // lines of one entity record (code and count from the header). false
  // when the record is damaged: a negative count, or the file ended inside
  // it (a last line without its line end was cut off too).
  bool ReadEntityRecord(const double* fields, int n, ascii::AsciiLineSource& in, AsciiEntity& out);

 private:
  struct ReadState;

  bool OpenMode() const;
  // The leading lines and the extents line: the numbers of the extents
  // line (fewer than 4: no drawing).
  int ReadExtentsLine(ascii::AsciiLineSource& in, double* values, std::size_t lineChars);
  // Skips count lines; false at the end of the file.
  bool SkipLines(ascii::AsciiLineSource& in, long long count);
  bool ReadHandleLines(ascii::AsciiLineSource& in, long long count, PointRecord* handles, int& found);
  void HandleHandles(ReadState& st, PointRecord* handles, int count);
  bool ReadLayerNames(ascii::AsciiLineSource& in, long long count, bool open);
  bool ReadOldMaterials(ascii::AsciiLineSource& in, long long count);
  bool ReadMaterials(ascii::AsciiLineSource& in, long long count);
  bool ReadWorkingPlane(ascii::AsciiLineSource& in, long long count, bool open);
  bool ReadSettings42(int count, double& fileUnit, bool apply, ascii::AsciiLineSource& in);
  bool ReadSettings20(double& fileUnit, bool apply, ascii::AsciiLineSource& in);
  bool ReadSettings41(int code, int count, double& fileUnit, double scale, bool apply, ascii::AsciiLineSource& in);
  void HandleEntity(ReadState& st, AsciiEntity& entity);
  // The placement-free fixes of every reader: a text's fourth corner, an
  // arc's end on its radius, the older dimension forms.
  void FixEntityGeometry(AsciiEntity& entity, bool rebuildAngular);
  // An older linear dimension (and, with rebuildAngular, an older angular
  // one) as the current dimension it describes.
  void RebuildOldDimension(AsciiEntity& entity, bool rebuildAngular);
  // The document's failure bits that appeared during the read.
  void TakeStoreFailures(std::uint16_t before);

  CHALVDoc& m_doc;
  NativeReadHost m_defaultHost;
  NativeReadHost* m_pHost;
  OldBinaryOpenHost m_defaultOpenHost;
  OldBinaryOpenHost* m_pOpenHost;
  CHALVApp* m_pApp;
  std::uint16_t m_wCommand;
  std::uint16_t m_wOverflow = 0;
  std::uint16_t m_wBaseMaterial = 0;
  double m_dFileUnit = 0.0;
  bool m_bFile2D = false;
  bool m_bAllSymbolsFound = true;
  MaterialRemapTable m_materialRemap;
  OutOfRangeEntities m_outOfRange;
  bool m_bDamagedOtherwise = false;
  // The colour of the last header read (grid rows keep it).
  std::int32_t m_carriedColor = 0x02000000;
  // The point lines of an entity record, one after another.
  std::string m_pointLine;
};

// A thumbnail of the text drawing in a new bitmap of the paper colour
// (through CHALVRetrieveAscii::DrawThumbnail). result (when given)
// receives DrawThumbnail's result.
platform::Bitmap RenderAsciiThumbnail(CHALVDoc& doc, ascii::AsciiLineSource& in, PictureSize size,
                                      const CHALVView* sourceView, int* result = nullptr);

// A thumbnail of the older binary or text drawing in the file, tried in that
// order, on the background, through the source view as a toolbox button's
// picture is drawn; an empty bitmap when the file is neither or does not
// open.
platform::Bitmap RenderOlderDrawingFileThumbnail(CHALVDoc& doc, const std::string& path, PictureSize size,
                                                 const CHALVView* sourceView, platform::ColorRef background);
