#pragma once
// The drawing exchange toolkit: our own reader and writer of DXF files (and,
// through platform/dwg/dwgfile.h, of DWG files). The import and the export call
// nothing else.
//
// Map:
//   dxfdrawing.h     the toolkit's calls and records (this file)
//   dxfgroups.h/.cpp the group reader (ASCII and binary), value types
//   dxfread.cpp      open: the one pass over the file, tables, blocks, walks
//   dxfwrite.cpp     new drawings, records, handles and the ASCII writer
//
// Reading streams: the open makes one pass that checks every group and notes
// where each block and the entities section start; walking an entity list
// parses its entities from the kept bytes as it goes, so no tree of the file
// is ever built (an open for a walk that checks keeps the parsed entities
// of the drawing's block definitions, up to kDxfKeptBlockEntities). Every count, length and value is checked; a damaged file
// gives "not a valid DXF file (line N: ...)" as the last error and no handle.
// An open that leaves the entities section to its walk (SetCheckInWalk)
// reads that section once: the walk of model space checks it as it parses
// and then checks the rest of the file, failing with the open's message.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dwg/dxfgroups.h"
#include "platform/storage/filebytes.h"

namespace platform {

struct DxfPoint {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

// The header variables the import and export use.
struct DxfHeader {
  std::string acadVer = "AC1012";
  double ltScale = 1.0;   // $LTSCALE
  int pdMode = 0;         // $PDMODE
  double pdSize = 0.0;    // $PDSIZE
  DxfPoint extMin;        // $EXTMIN
  DxfPoint extMax;        // $EXTMAX
  int tileMode = 1;       // $TILEMODE
  int plineGen = 0;       // $PLINEGEN
  DxfPoint viewCtr;       // $VIEWCTR
  double viewSize = 9.0;  // $VIEWSIZE
};

enum class DxfTable { kLineType, kLayer, kBlockRecord, kViewport };

// One record of a table. Which fields hold depends on the table.
struct DxfTableRecord {
  std::uint64_t handle = 0;
  std::string name;
  int flags = 0;                      // group 70
  bool flagged = false;               // the toolkit skips it (a damaged or xref-dependent record)
  // LAYER
  int color = 7;                      // group 62; negative: the layer is off
  std::string lineType = "CONTINUOUS";
  // LTYPE
  std::string description;            // group 3
  double patternLength = 0.0;         // group 40
  std::vector<double> pattern;        // groups 49
  // VPORT
  DxfPoint lowerLeft;                 // group 10
  DxfPoint upperRight{1.0, 1.0, 0.0};  // group 11
  DxfPoint viewDirection{0.0, 0.0, 1.0};  // group 16
  double frontClip = 0.0;             // group 43
  double backClip = 0.0;              // group 44
  // BLOCK_RECORD (from the blocks section when the file has no such table)
  DxfPoint basePoint;
  bool spaceBlock = false;            // *MODEL_SPACE or *PAPER_SPACE (and the later layouts)
};

// The header of an entity, as the walk gives it.
struct DxfEntityHeader {
  std::string kind;                   // "LINE", "VERTEX", ...
  std::uint64_t handle = 0;
  std::string layer = "0";
  std::string lineType = "BYLAYER";
  int color = 256;                    // 0 BYBLOCK, 256 BYLAYER
  double thickness = 0.0;
  DxfPoint extrusion{0.0, 0.0, 1.0};
  double lineTypeScale = 1.0;
  bool paperSpace = false;            // group 67
};

// The data of an entity by DXF group: points 10 to 16, reals 38 to 49,
// angles 50 and 51, integers 70 to 79 and 90, texts 1 to 3 and 7.
struct DxfEntityData {
  static constexpr int kPoints = 7;
  DxfPoint point[kPoints];            // groups 10..16 (x), 20..26 (y), 30..36 (z)
  double real[12] = {};               // groups 38..49
  double angle[2] = {};               // groups 50, 51
  int integer[10] = {};               // groups 70..79
  int count90 = 0;                    // group 90
  std::string text;                   // group 1 (MTEXT: the pieces of 3 and then 1)
  std::string name;                   // group 2 (block name, attribute tag)
  std::string style;                  // group 7
  // Long data: SPLINE fit points (11), MLINE vertices (11); read by the
  // long-data calls.
  std::vector<DxfPoint> longPoints;
  std::vector<double> longReals;      // SPLINE knots and weights, MLINE element values

  double Real(int code) const { return code >= 38 && code <= 49 ? real[code - 38] : 0.0; }
  int Integer(int code) const { return code >= 70 && code <= 79 ? integer[code - 70] : 0; }
};

class DxfDrawing;
class OutputFile;
class DxfEntityList;
namespace dxfwrite {
class GroupWriter;
}
using DxfHandle = std::shared_ptr<DxfDrawing>;

// The toolkit's error codes.
enum class DxfError {
  kNone = 0,
  kNotStarted,        // a call before Initialise
  kOpenFailed,        // the file could not be read
  kInvalidFile,       // a damaged or cut file
  kDwgFailed,         // the DWG codec refused the file
  kWriteFailed,       // the file could not be written
  kNoRecord,          // a lookup found nothing
  kRefused,           // a record or entity could not be added
  kCancelled,         // the progress call stopped the open
};

// Bytes of a file's head that tell what it is, and the largest DXF file
// held in memory whole; a larger one is read a window at a time.
inline constexpr std::size_t kDxfHeadBytes = 64 * 1024;
inline constexpr std::uint64_t kDxfHeldFileBytes = std::uint64_t{64} << 20;
// Why the head of a file is no DXF or DWG file's (empty when it may be
// one): an ASCII file's first line that is not blank must hold no zero
// byte and end within the head (unless the head is the whole file). line
// is that line's number.
std::string_view DxfHeadProblem(std::string_view head, bool whole, long& line);

// How many entities of the entities section an open reads at most, by
// kinds: past `most` entities of the `counted` kinds its pass stops with
// the first one over (that one still read), and the rest of the file is
// left unread (DxfDrawing::StoppedAtLimit). An importer whose drawing has
// room for `most` entities, and that makes at least one of each counted
// kind, knows the entity over the limit cannot be kept.
struct DxfEntityLimit {
  std::uint64_t most = UINT64_MAX;
  std::set<std::string, std::less<>> counted;
};
// A walk that checks as it goes (DxfToolkit::SetCheckInWalk) judges after
// this many entities of the limit's kinds whether the rest of the file, as
// dense in them, would hold more than twice the limit; if so it checks and
// counts the rest of the section up to the limit at once, without parsing
// it, and ends there when it is past, as the checking open would: an
// importer then converts only what came before instead of everything up
// to the limit, to be taken back.
inline constexpr std::uint64_t kDxfLookAheadAfter = 4096;
// Such an open parses the entities of the block definitions it passes (of
// the drawing's own blocks, not the spaces' or external references') and
// keeps them for the blocks' walks, so a block is read once, up to this
// many entities in all (a few MiB); the walks of later blocks read them
// again from the file.
inline constexpr std::size_t kDxfKeptBlockEntities = 16384;

// The toolkit: started for one import or export and stopped after it.
class DxfToolkit {
 public:
  // Start with the data file of a new drawing's defaults; false (and the
  // error) when it is missing or bad. Stop forgets the defaults.
  bool Initialise(const std::string& dataFilePath);
  void Stop();
  bool IsStarted() const { return m_started; }
  // The option word (0) and the default file readers; kept for callers
  // that set them before every open.
  void SetOptions(int optionWord) { m_options = optionWord; }
  void SelectDefaultReaders() { m_defaultReaders = true; }

  // Drawings. Open tells DWG, ASCII and binary DXF apart by content: a
  // file whose head is neither is refused before the rest is read.
  DxfHandle OpenDrawing(const std::string& path);
  DxfHandle OpenDrawingBytes(std::string bytes);
  DxfHandle OpenDrawingBytes(FileBytes bytes);
  DxfHandle NewDrawing();
  enum class SaveAs { kDxf, kDwg };
  // Writes AC1012 beside the target and renames it on success, so a failed
  // save leaves an old file as it was.
  bool SaveDrawing(const DxfHandle& drawing, const std::string& path, SaveAs format);
  void CloseDrawing(DxfHandle& drawing) { drawing.reset(); }

  // Errors.
  DxfError LastError() const { return m_error; }
  std::string ErrorText(DxfError code) const;
  std::string LastErrorText() const { return m_errorText.empty() ? ErrorText(m_error) : m_errorText; }
  void ClearError() {
    m_error = DxfError::kNone;
    m_errorText.clear();
  }

  // The defaults of a new drawing (from the data file).
  const DxfHeader& DefaultHeader() const { return m_defaults.header; }
  DxfTableRecord DefaultLayer() const { return m_defaults.layer; }
  DxfTableRecord DefaultViewport() const { return m_defaults.viewport; }
  const std::string& DefaultTextStyle() const { return m_defaults.textStyle; }

  void Fail(DxfError code, std::string text = {});

  // Called now and then while an open makes its pass over the file, with
  // the bytes passed and the file's size; false stops the open
  // (kCancelled). Empty: no calls.
  void SetProgress(std::function<bool(std::uint64_t done, std::uint64_t total)> progress) {
    m_progress = std::move(progress);
  }
  // A DXF file of more than largestHeld bytes is read a window of about
  // windowBytes at a time (kDxfHeldFileBytes and kDxfWindowBytes unless set).
  void SetStreamLimits(std::uint64_t largestHeld, std::size_t windowBytes) {
    m_largestHeld = largestHeld;
    m_windowBytes = windowBytes;
  }
  // The entity limit of the opens that follow (none unless set).
  void SetEntityLimit(DxfEntityLimit limit) { m_entityLimit = std::move(limit); }
  // Whether the opens that follow leave the entities section (and what
  // follows it) to be checked by the walk of model space. The open's
  // progress call then goes on through that walk. Off unless set.
  void SetCheckInWalk(bool checkInWalk) { m_checkInWalk = checkInWalk; }

 private:
  // Opens bytes held whole; unreadableText is the error should the file
  // under them change while it is read.
  DxfHandle OpenHeld(FileBytes bytes, std::string unreadableText);
  // Makes the pass over the drawing's source; null (and the error) when it fails.
  DxfHandle Scan(DxfHandle drawing);
  struct Defaults {
    DxfHeader header;
    DxfTableRecord layer;
    DxfTableRecord viewport;
    std::string textStyle = "STANDARD";
  };
  bool m_started = false;
  bool m_defaultReaders = true;
  int m_options = 0;
  DxfError m_error = DxfError::kNone;
  std::string m_errorText;
  std::function<bool(std::uint64_t, std::uint64_t)> m_progress;
  std::uint64_t m_largestHeld = kDxfHeldFileBytes;
  std::size_t m_windowBytes = kDxfWindowBytes;
  DxfEntityLimit m_entityLimit;
  bool m_checkInWalk = false;
  Defaults m_defaults;
  friend bool ReadDxfDefaults(std::string_view text, DxfToolkit::Defaults& out, std::string& error);
};

// Reads the data file's text form ("name = value" lines, '#' comments).
bool ReadDxfDefaults(std::string_view text, DxfToolkit::Defaults& out, std::string& error);

// An open or new drawing.
class DxfDrawing {
 public:
  DxfDrawing();
  ~DxfDrawing();
  DxfDrawing(const DxfDrawing&) = delete;
  DxfDrawing& operator=(const DxfDrawing&) = delete;

  // Header.
  DxfHeader& Header() { return m_header; }
  const DxfHeader& Header() const { return m_header; }

  // Tables: count, rewind and next record; lookups by handle and name.
  int RecordCount(DxfTable table) const;
  void Rewind(DxfTable table);
  // False past the last record.
  bool NextRecord(DxfTable table, DxfTableRecord& out);
  const DxfTableRecord* FindByHandle(DxfTable table, std::uint64_t handle) const;
  const DxfTableRecord* FindByName(DxfTable table, std::string_view name) const;
  // Renames a block record; references to the old name then give the new.
  bool RenameBlockRecord(std::string_view oldName, const std::string& newName);
  // The name an INSERT or DIMENSION reference stands for now.
  std::string BlockNameOf(const std::string& referenced) const;

  // Writing: a new unique handle, and adding records (false when refused:
  // an empty or taken name).
  std::uint64_t NewHandle() { return m_nextHandle++; }
  bool AddRecord(DxfTable table, const DxfTableRecord& record);

  // Entity lists: of a block by name ("*MODEL_SPACE", "*PAPER_SPACE" or a
  // block's), or of a block record. Null when there is none.
  std::unique_ptr<DxfEntityList> EntityList(std::string_view blockName);

  // Writing entities into model space (false when refused).
  bool AddEntity(const DxfEntityHeader& header, const DxfEntityData& data);
  const std::vector<std::pair<DxfEntityHeader, DxfEntityData>>& NewEntities() const { return m_added; }
  // Room for as many entities, when the writer knows about how many come.
  void ReserveEntities(std::size_t count) { m_added.reserve(count); }

  // The ASCII AC1012 text of the drawing, whole or written to a file as it
  // is made (false when the file could not be written).
  std::string WriteDxfText() const;
  bool WriteDxfFile(OutputFile& file) const;

  // Reader state (dxfread.cpp).
  struct Source;
  std::unique_ptr<Source> source;
  // Whether the open stopped past the toolkit's entity limit.
  bool StoppedAtLimit() const;
  // An open that left the entities section to its walk: whether the walk
  // has checked the file to its end (or to the entity limit, or up to the
  // damage it reported); before that a failed import cannot tell whether
  // the file is whole.
  bool CheckedWhole() const;
  // Whether such a walk met what it cannot give as the checking open would
  // (entities of paper space in the entities section, which an import
  // converts before model space, or a header, table or block section after
  // it): the import must start again with an open that checks first. The
  // walk then ends without an error.
  bool NeedsCheckingOpen() const;

 private:
  friend class DxfToolkit;
  void WriteDxf(dxfwrite::GroupWriter& w) const;
  DxfHeader m_header;
  std::vector<DxfTableRecord> m_tables[4];
  std::size_t m_cursor[4] = {};
  // The record each table's last name lookup found: an export asks for the
  // same layer and line type entity after entity.
  mutable std::size_t m_lastFound[4] = {};
  std::vector<std::pair<std::string, std::string>> m_renamed;
  std::vector<std::pair<DxfEntityHeader, DxfEntityData>> m_added;
  std::uint64_t m_nextHandle = 0x30;
};

// A walk over one entity list.
class DxfEntityList {
 public:
  virtual ~DxfEntityList() = default;
  virtual void Rewind() = 0;
  // The next entity; false at the end or on a damaged entity (then error
  // holds the message).
  virtual bool Next(DxfEntityHeader& header, DxfEntityData& data) = 0;
  const std::string& Error() const { return m_error; }

  // Long data of the last entity: the chain of its further values.
  void OpenLongData(const DxfEntityData& data) {
    m_long = &data;
    m_longPoint = m_longReal = 0;
  }
  bool NextLongPoint(DxfPoint& out) {
    if (!m_long || m_longPoint >= m_long->longPoints.size()) return false;
    out = m_long->longPoints[m_longPoint++];
    return true;
  }
  bool NextLongReal(double& out) {
    if (!m_long || m_longReal >= m_long->longReals.size()) return false;
    out = m_long->longReals[m_longReal++];
    return true;
  }
  void CloseLongData() { m_long = nullptr; }

 protected:
  std::string m_error;

 private:
  const DxfEntityData* m_long = nullptr;
  std::size_t m_longPoint = 0;
  std::size_t m_longReal = 0;
};

// The message of a damaged file at a line.
std::string DxfInvalidMessage(long line, std::string_view what);

}  // namespace platform
