// Opening DXF and DWG files: the one checking pass, the tables, the block
// ranges and the entity walks.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <deque>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_map>

#include "platform/dwg/dwgfile.h"
#include "platform/dwg/dxfdrawing.h"
#include "platform/dwg/dxfgroups.h"
#include "platform/storage/filebytes.h"
#include "platform/storage/inputfile.h"

namespace platform {

namespace {

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::uint64_t ParseHandle(std::string_view hex) {
  std::uint64_t value = 0;
  while (!hex.empty() && hex.front() == ' ') hex.remove_prefix(1);
  std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
  return value;
}

bool IsSpaceBlockName(std::string_view name) {
  const std::string up = Upper(name);
  // R12 writers name them with a leading '$' as well.
  for (std::string_view prefix : {"*MODEL_SPACE", "*PAPER_SPACE", "$MODEL_SPACE", "$PAPER_SPACE"})
    if (up.rfind(prefix, 0) == 0) return true;
  return false;
}

bool IsGroup(const DxfGroup& g, int code, std::string_view text) { return g.code == code && g.text == text; }

}  // namespace

// What an opened drawing keeps of its file: the bytes (or, for a file too
// large to hold, the open file read a window at a time) and where the block
// definitions and the entities section lie in them.
struct DxfDrawing::Source {
  FileBytes bytes;
  std::unique_ptr<InputFile> file;
  std::size_t windowBytes = kDxfWindowBytes;
  DxfForm form = DxfForm::kAscii;
  struct Range {
    DxfGroupReader::Mark begin;
    DxfGroupReader::Mark end;
  };
  // Block definitions by upper-case name: the range from the BLOCK entity
  // up to its ENDBLK.
  std::unordered_map<std::string, Range> blocks;
  // The entities of block definitions an open that leaves the entities
  // section to its walk parsed as it passed them (up to
  // kDxfKeptBlockEntities in all), by upper-case name: their walks give
  // these instead of reading the definitions again.
  using ParsedEntities = std::vector<std::pair<DxfEntityHeader, DxfEntityData>>;
  std::unordered_map<std::string, ParsedEntities> parsedBlocks;
  std::size_t parsedBlockEntities = 0;
  Range entities;
  bool hasEntities = false;
  // Whether any entity of the entities section says it is in paper space;
  // without one, a walk of paper space passes the section over.
  bool paperEntities = false;
  // The pass stopped in the entities section past the caller's limit: the
  // entity range ends after the first entity over it, the rest is unread.
  bool stoppedAtLimit = false;
  // The error of a file that changed under its mapping while it was read.
  std::string unreadableText = "the file could not be read";
  // The open left the entities section (and the rest of the file) to the
  // walk of model space, which checks it with the open's entity limit and
  // progress call.
  bool checkInWalk = false;
  DxfEntityLimit limit;
  std::function<void(std::uint64_t, std::uint64_t)> progress;
  bool checkedWhole = false;
  bool needsCheckingOpen = false;
  // Whether the bytes read are the file's: its mapping lost no page, and
  // a file read by windows is as it was opened.
  bool Intact() const { return bytes.Intact() && (!file || file->Unchanged()); }
};

namespace {

// Parses one entity's groups into the header and data.
class DxfEntityParser {
 public:
  // Reads the entity whose group 0 was just read (kind); false when the
  // groups are not of an entity.
  static void Parse(DxfGroupReader& reader, std::string_view kind, DxfEntityHeader& h, DxfEntityData& d,
                    std::deque<std::pair<DxfEntityHeader, DxfEntityData>>& pending) {
    Reset(h, d);
    h.kind.assign(kind);
    // The kind's text lies in the reader's window, which the reads below
    // may move.
    const bool light = kind == "LWPOLYLINE";
    const bool manyPoints = kind == "SPLINE" || kind == "MLINE";
    const bool multiLineText = kind == "MTEXT";
    std::vector<DxfEntityData> vertices;  // LWPOLYLINE
    double constantWidth = 0.0;
    int textPieces = 0;
    std::string pieces;
    DxfGroup g;
    for (;;) {
      if (!reader.Next(g)) break;
      if (g.code == 0) {
        reader.Unread();
        break;
      }
      const int code = g.code;
      switch (code) {
        case 5: h.handle = ParseHandle(g.text); continue;
        case 8: h.layer.assign(g.text); continue;
        case 6: h.lineType.assign(g.text); continue;
        case 62: h.color = static_cast<int>(g.integer); continue;
        case 39: h.thickness = g.real; continue;
        case 48: h.lineTypeScale = g.real; break;
        case 67: h.paperSpace = g.integer == 1; continue;
        case 210: h.extrusion.x = g.real; continue;
        case 220: h.extrusion.y = g.real; continue;
        case 230: h.extrusion.z = g.real; continue;
        case 1: d.text.assign(g.text); continue;
        case 3:
          if (multiLineText) {
            pieces += g.text;
            ++textPieces;
          }
          continue;
        case 2: d.name.assign(g.text); continue;
        case 7: d.style.assign(g.text); continue;
        case 90: d.count90 = static_cast<int>(g.integer); continue;
        default: break;
      }
      if (light) {
        if (code == 10) {
          vertices.emplace_back();
          vertices.back().point[0].x = g.real;
          continue;
        }
        if (code == 20 && !vertices.empty()) {
          vertices.back().point[0].y = g.real;
          continue;
        }
        if ((code == 40 || code == 41 || code == 42) && !vertices.empty()) {
          vertices.back().real[code - 38] = g.real;
          if (code != 42) vertices.back().integer[9] |= code == 40 ? 1 : 2;  // width given
          continue;
        }
        if (code == 43) constantWidth = g.real;
      }
      if (manyPoints && code >= 11 && code <= 31 && code % 10 == 1) {
        if (code == 11) d.longPoints.emplace_back();
        if (d.longPoints.empty()) continue;
        DxfPoint& p = d.longPoints.back();
        (code == 11 ? p.x : code == 21 ? p.y : p.z) = g.real;
        continue;
      }
      if (manyPoints && (code == 40 || code == 41)) d.longReals.push_back(g.real);
      if (code >= 10 && code <= 36 && code % 10 < DxfEntityData::kPoints) {
        DxfPoint& p = d.point[code % 10];
        (code < 20 ? p.x : code < 30 ? p.y : p.z) = g.real;
      } else if (code >= 38 && code <= 49) {
        d.real[code - 38] = g.real;
      } else if (code == 50 || code == 51) {
        d.angle[code - 50] = g.real;
      } else if (code >= 70 && code <= 79) {
        d.integer[code - 70] = static_cast<int>(g.integer);
      }
    }
    if (multiLineText && textPieces > 0) d.text = pieces + d.text;
    if (light) ExpandLightPolyline(h, d, vertices, constantWidth, pending);
  }

 private:
  // The header and data of a new entity, as default-made ones are, keeping
  // the room their texts and lists already have.
  static void Reset(DxfEntityHeader& h, DxfEntityData& d) {
    static const DxfEntityHeader kHeader;
    h.handle = kHeader.handle;
    h.layer.assign(kHeader.layer);
    h.lineType.assign(kHeader.lineType);
    h.color = kHeader.color;
    h.thickness = kHeader.thickness;
    h.extrusion = kHeader.extrusion;
    h.lineTypeScale = kHeader.lineTypeScale;
    h.paperSpace = kHeader.paperSpace;
    std::fill(std::begin(d.point), std::end(d.point), DxfPoint{});
    std::fill(std::begin(d.real), std::end(d.real), 0.0);
    std::fill(std::begin(d.angle), std::end(d.angle), 0.0);
    std::fill(std::begin(d.integer), std::end(d.integer), 0);
    d.count90 = 0;
    d.text.clear();
    d.name.clear();
    d.style.clear();
    d.longPoints.clear();
    d.longReals.clear();
  }

  // A light polyline stands for a POLYLINE with its VERTEX entities and
  // SEQEND: the walk gives those.
  static void ExpandLightPolyline(DxfEntityHeader& h, DxfEntityData& d, std::vector<DxfEntityData>& vertices,
                                  double constantWidth,
                                  std::deque<std::pair<DxfEntityHeader, DxfEntityData>>& pending) {
    const double elevation = d.real[0];  // group 38
    h.kind = "POLYLINE";
    DxfEntityData poly;
    poly.point[0] = DxfPoint{0.0, 0.0, elevation};
    poly.integer[0] = d.integer[0] & 1;  // closed
    poly.real[40 - 38] = constantWidth;
    poly.real[41 - 38] = constantWidth;
    DxfEntityHeader vertexHeader = h;
    vertexHeader.kind = "VERTEX";
    for (DxfEntityData& v : vertices) {
      DxfEntityData out;
      out.point[0] = DxfPoint{v.point[0].x, v.point[0].y, elevation};
      out.real[40 - 38] = (v.integer[9] & 1) ? v.real[40 - 38] : constantWidth;
      out.real[41 - 38] = (v.integer[9] & 2) ? v.real[41 - 38] : constantWidth;
      out.real[42 - 38] = v.real[42 - 38];
      pending.emplace_back(vertexHeader, std::move(out));
    }
    DxfEntityHeader end = h;
    end.kind = "SEQEND";
    pending.emplace_back(end, DxfEntityData{});
    d = std::move(poly);
  }
};

// The one pass over a file: header, tables, block ranges, entity range.
class DxfScanner {
 public:
  DxfScanner(DxfDrawing& drawing, DxfDrawing::Source& source, std::vector<DxfTableRecord>* tables)
      : m_drawing(drawing), m_source(source), m_tables(tables),
        m_reader(source.bytes.View(), source.file.get(), source.form, source.windowBytes) {}

  void SetProgress(std::function<void(std::uint64_t, std::uint64_t)> progress) {
    m_reader.SetProgress(std::move(progress));
  }
  void SetEntityLimit(const DxfEntityLimit& limit) { m_limit = limit; }
  void SetCheckInWalk(bool checkInWalk) { m_checkInWalk = checkInWalk; }

  void Run() {
    DxfGroup g;
    bool afterHeader = false;
    for (;;) {
      m_reader.Require(g);
      if (g.code == 999) continue;
      if (IsGroup(g, 0, "EOF")) break;
      if (afterHeader && g.code == 9) {
        // Some writers end the header early and go on with its variables
        // up to a second ENDSEC: they are read as the header's.
        m_reader.Unread();
        ReadHeader();
        continue;
      }
      afterHeader = false;
      if (!IsGroup(g, 0, "SECTION")) m_reader.Fail(g.line, "SECTION expected");
      m_reader.Require(g);
      if (g.code != 2) m_reader.Fail(g.line, "section name expected");
      const std::string name(g.text);
      if (name == "HEADER") {
        ReadHeader();
        afterHeader = true;
      } else if (name == "TABLES") {
        ReadTables();
      } else if (name == "BLOCKS") {
        ReadBlocks();
      } else if (name == "ENTITIES" && m_checkInWalk) {
        // The walk of model space reads the section and what follows.
        m_source.entities.begin = m_reader.Position();
        m_source.entities.end = DxfGroupReader::Mark{SIZE_MAX, 0};
        m_source.hasEntities = true;
        m_source.checkInWalk = true;
        break;
      } else if (name == "ENTITIES") {
        m_source.entities.begin = m_reader.Position();
        m_paperSeen = false;
        m_counting = true;
        m_source.entities.end = SkipEntitiesTo("ENDSEC");
        m_counting = false;
        m_source.hasEntities = true;
        m_source.paperEntities = m_paperSeen;
        if (m_source.stoppedAtLimit) break;
        m_reader.Require(g);  // ENDSEC
      } else {
        SkipSection();
      }
    }
    FinishBlockRecords();
  }

  // The entities section from the entity that starts at `at`, with
  // `counted` entities of the limit's kinds before it, checked and counted
  // as Run does without a walk: true when it goes past the limit before the
  // section ends (the drawing then says it stopped there).
  bool CheckAheadToLimit(const DxfGroupReader::Mark& at, std::uint64_t counted) {
    m_reader.Seek(at);
    m_counting = true;
    m_counted = counted;
    SkipEntitiesTo("ENDSEC");
    m_counting = false;
    return m_source.stoppedAtLimit;
  }

  // The file from the entities section's ENDSEC (at) on, for an open that
  // left the section to the walk: checked as Run checks it; false when it
  // holds a section Run would have read into the drawing.
  bool RunRest(const DxfGroupReader::Mark& at) {
    m_reader.Seek(at);
    DxfGroup g;
    m_reader.Require(g);  // ENDSEC
    for (;;) {
      m_reader.Require(g);
      if (g.code == 999) continue;
      if (IsGroup(g, 0, "EOF")) return true;
      if (!IsGroup(g, 0, "SECTION")) m_reader.Fail(g.line, "SECTION expected");
      m_reader.Require(g);
      if (g.code != 2) m_reader.Fail(g.line, "section name expected");
      if (g.text == "HEADER" || g.text == "TABLES" || g.text == "BLOCKS" || g.text == "ENTITIES") return false;
      SkipSection();
    }
  }

 private:
  // Skips groups up to the next group 0 (given back), checking each.
  void SkipToNextEntity() {
    if (m_reader.SkipToGroupZero()) m_paperSeen = true;
  }

  void SkipSection() {
    DxfGroup g;
    for (;;) {
      m_reader.Require(g);
      if (IsGroup(g, 0, "ENDSEC")) return;
      if (IsGroup(g, 0, "EOF")) m_reader.Fail(g.line, "ENDSEC expected");
    }
  }

  // Reads the group 0 that starts the next entity, at `at`; false, with the
  // reader back at `at`, when it is the end text instead. A group that
  // starts no entity, or a section's or the file's end, fails the read.
  bool ReadEntityStartBefore(std::string_view endText, DxfGroupReader::Mark at, DxfGroup& g) {
    m_reader.Require(g);
    if (g.code != 0) m_reader.Fail(g.line, "entity expected");
    if (g.text == endText) {
      m_reader.Seek(at);
      return false;
    }
    if (g.text == "EOF" || g.text == "ENDSEC" || g.text == "SECTION" || g.text == "BLOCK")
      m_reader.Fail(g.line, std::string(endText) + " expected");
    return true;
  }

  // Skips entities until a group 0 with the given text, which is left
  // unread; gives the place where it starts.
  DxfGroupReader::Mark SkipEntitiesTo(std::string_view endText) {
    DxfGroup g;
    for (;;) {
      const DxfGroupReader::Mark at = m_reader.Position();
      if (!ReadEntityStartBefore(endText, at, g)) return at;
      const bool counted = m_counting && m_limit.counted.contains(g.text);
      SkipToNextEntity();
      if (counted && ++m_counted > m_limit.most) {
        // This entity cannot be kept: the walk ends with it, and the rest
        // of the file is not read.
        m_source.stoppedAtLimit = true;
        return m_reader.Position();
      }
    }
  }

  // As SkipEntitiesTo (with the same checks and failures), parsing each
  // entity into out as a walk gives it, up to `room` entities: past them
  // out is dropped, the rest only checked, and kept set false.
  DxfGroupReader::Mark ParseEntitiesTo(std::string_view endText, DxfDrawing::Source::ParsedEntities& out,
                                       std::size_t room, bool& kept);

  static void ReadPoint(const DxfGroup& g, int base, DxfPoint& p) {
    if (g.code == base) p.x = g.real;
    if (g.code == base + 10) p.y = g.real;
    if (g.code == base + 20) p.z = g.real;
  }

  void ReadHeader() {
    DxfHeader& h = m_drawing.Header();
    DxfGroup g;
    std::string variable;
    for (;;) {
      m_reader.Require(g);
      if (IsGroup(g, 0, "ENDSEC")) return;
      if (g.code == 0) m_reader.Fail(g.line, "ENDSEC expected");
      if (g.code == 9) {
        variable = std::string(g.text);
        continue;
      }
      if (variable == "$ACADVER" && g.code == 1) h.acadVer = std::string(g.text);
      else if (variable == "$LTSCALE" && g.code == 40) h.ltScale = g.real;
      else if (variable == "$PDMODE" && g.code == 70) h.pdMode = static_cast<int>(g.integer);
      else if (variable == "$PDSIZE" && g.code == 40) h.pdSize = g.real;
      else if (variable == "$EXTMIN") ReadPoint(g, 10, h.extMin);
      else if (variable == "$EXTMAX") ReadPoint(g, 10, h.extMax);
      else if (variable == "$TILEMODE" && g.code == 70) h.tileMode = static_cast<int>(g.integer);
      else if (variable == "$PLINEGEN" && g.code == 70) h.plineGen = static_cast<int>(g.integer);
      else if (variable == "$VIEWCTR") ReadPoint(g, 10, h.viewCtr);
      else if (variable == "$VIEWSIZE" && g.code == 40) h.viewSize = g.real;
    }
  }

  void ReadTables() {
    DxfGroup g;
    for (;;) {
      m_reader.Require(g);
      if (IsGroup(g, 0, "ENDSEC")) return;
      if (!IsGroup(g, 0, "TABLE")) m_reader.Fail(g.line, "TABLE expected");
      m_reader.Require(g);
      if (g.code != 2) m_reader.Fail(g.line, "table name expected");
      const std::string table(g.text);
      SkipToNextEntity();
      for (;;) {
        m_reader.Require(g);
        if (IsGroup(g, 0, "ENDTAB")) break;
        if (g.code != 0 || g.text == "ENDSEC" || g.text == "EOF") m_reader.Fail(g.line, "ENDTAB expected");
        if (g.text == "LTYPE" && table == "LTYPE") ReadRecord(DxfTable::kLineType);
        else if (g.text == "LAYER" && table == "LAYER") ReadRecord(DxfTable::kLayer);
        else if (g.text == "BLOCK_RECORD" && table == "BLOCK_RECORD") ReadRecord(DxfTable::kBlockRecord);
        else SkipToNextEntity();
      }
    }
  }

  void ReadRecord(DxfTable table) {
    DxfTableRecord r;
    DxfGroup g;
    for (;;) {
      m_reader.Require(g);
      if (g.code == 0) {
        m_reader.Unread();
        break;
      }
      switch (g.code) {
        case 5: r.handle = ParseHandle(g.text); break;
        case 2: r.name = std::string(g.text); break;
        case 70: r.flags = static_cast<int>(g.integer); break;
        case 62: r.color = static_cast<int>(g.integer); break;
        case 6: r.lineType = std::string(g.text); break;
        case 3: r.description = std::string(g.text); break;
        case 40: r.patternLength = g.real; break;
        case 49: r.pattern.push_back(g.real); break;
        default: break;
      }
    }
    // Records that hang on an external reference are not the drawing's own.
    r.flagged = (r.flags & 16) != 0 || r.name.empty();
    m_tables[static_cast<int>(table)].push_back(std::move(r));
  }

  void ReadBlocks() {
    DxfGroup g;
    for (;;) {
      const DxfGroupReader::Mark at = m_reader.Position();
      m_reader.Require(g);
      if (IsGroup(g, 0, "ENDSEC")) return;
      if (!IsGroup(g, 0, "BLOCK")) m_reader.Fail(g.line, "BLOCK expected");
      DxfTableRecord block;
      std::uint64_t handle = 0;
      for (;;) {
        m_reader.Require(g);
        if (g.code == 0) {
          m_reader.Unread();
          break;
        }
        if (g.code == 2) block.name = std::string(g.text);
        else if (g.code == 70) block.flags = static_cast<int>(g.integer);
        else if (g.code == 5) handle = ParseHandle(g.text);
        else ReadPoint(g, 10, block.basePoint);
      }
      if (block.name.empty()) m_reader.Fail(g.line, "block without a name");
      block.handle = handle;
      block.spaceBlock = IsSpaceBlockName(block.name);
      // External references and their dependents have no entities of ours.
      block.flagged = (block.flags & (4 | 16)) != 0;
      const std::string key = Upper(block.name);
      const bool second = m_source.blocks.count(key) != 0;  // a second definition of a name is ignored
      // The import walks each block of its own once, after this pass: its
      // entities are parsed now, where the pass reads them anyway (space
      // blocks are walked with the entities section, as ranges).
      bool parse = m_checkInWalk && !second && !block.spaceBlock && !block.flagged &&
                   m_source.parsedBlockEntities < kDxfKeptBlockEntities;
      DxfDrawing::Source::Range range;
      range.begin = at;
      DxfDrawing::Source::ParsedEntities parsed;
      if (parse) {
        // The walk of a block gives its BLOCK entity first: its few groups
        // are read again as an entity.
        m_reader.Seek(at);
        m_reader.Require(g);
        DxfEntityHeader header;
        DxfEntityData data;
        std::deque<std::pair<DxfEntityHeader, DxfEntityData>> none;
        DxfEntityParser::Parse(m_reader, g.text, header, data, none);
        parsed.emplace_back(std::move(header), std::move(data));
      }
      range.end = parse ? ParseEntitiesTo("ENDBLK", parsed, kDxfKeptBlockEntities - m_source.parsedBlockEntities, parse)
                        : SkipEntitiesTo("ENDBLK");
      m_reader.Require(g);
      SkipToNextEntity();
      if (second) continue;
      if (parse) {
        m_source.parsedBlockEntities += parsed.size();
        m_source.parsedBlocks.emplace(key, std::move(parsed));
      }
      m_source.blocks.emplace(key, range);
      m_blocks.push_back(std::move(block));
    }
  }

  // The block records, in the order of the definitions, the space blocks
  // last; handles from the BLOCK_RECORD table where the file has one.
  void FinishBlockRecords() {
    auto& records = m_tables[static_cast<int>(DxfTable::kBlockRecord)];
    std::unordered_map<std::string, std::uint64_t> handles;
    for (const DxfTableRecord& r : records) handles.emplace(Upper(r.name), r.handle);
    std::stable_partition(m_blocks.begin(), m_blocks.end(), [](const DxfTableRecord& r) { return !r.spaceBlock; });
    for (DxfTableRecord& b : m_blocks) {
      const auto it = handles.find(Upper(b.name));
      if (it != handles.end()) b.handle = it->second;
    }
    records = std::move(m_blocks);
  }

  DxfDrawing& m_drawing;
  DxfDrawing::Source& m_source;
  std::vector<DxfTableRecord>* m_tables;
  DxfGroupReader m_reader;
  std::vector<DxfTableRecord> m_blocks;
  bool m_paperSeen = false;  // a group 67 of 1 since the last reset
  DxfEntityLimit m_limit;
  bool m_checkInWalk = false;
  bool m_counting = false;  // in the entities section
  std::uint64_t m_counted = 0;
};

DxfGroupReader::Mark DxfScanner::ParseEntitiesTo(std::string_view endText, DxfDrawing::Source::ParsedEntities& out,
                                                 std::size_t room, bool& kept) {
  std::deque<std::pair<DxfEntityHeader, DxfEntityData>> pending;
  DxfGroup g;
  for (;;) {
    if (out.size() > room) {
      DxfDrawing::Source::ParsedEntities().swap(out);
      kept = false;
      return SkipEntitiesTo(endText);
    }
    const DxfGroupReader::Mark at = m_reader.Position();
    if (!ReadEntityStartBefore(endText, at, g)) return at;
    DxfEntityHeader header;
    DxfEntityData data;
    DxfEntityParser::Parse(m_reader, g.text, header, data, pending);
    out.emplace_back(std::move(header), std::move(data));
    for (auto& entity : pending) out.push_back(std::move(entity));
    pending.clear();
  }
}

// A walk over the entities of a block definition its open parsed.
class DxfParsedList final : public DxfEntityList {
 public:
  DxfParsedList(const DxfDrawing& drawing, const DxfDrawing::Source::ParsedEntities& entities)
      : m_drawing(drawing), m_entities(entities) {}
  void Rewind() override { m_next = 0; }
  bool Next(DxfEntityHeader& header, DxfEntityData& data) override {
    if (m_next >= m_entities.size()) return false;
    header = m_entities[m_next].first;
    data = m_entities[m_next].second;
    ++m_next;
    // Renames made since the open hold, as in a walk of the bytes.
    if (header.kind == "INSERT" || header.kind == "DIMENSION") data.name = m_drawing.BlockNameOf(data.name);
    return true;
  }

 private:
  const DxfDrawing& m_drawing;
  const DxfDrawing::Source::ParsedEntities& m_entities;
  std::size_t m_next = 0;
};

// A walk over ranges of the kept bytes, optionally of one space only.
class DxfRangeList final : public DxfEntityList {
 public:
  // spaces[i]: -1 every entity of range i, 0 model space only, 1 paper space only.
  // checkedRange: the index of the range this walk checks as it goes (the
  // entities section of an open that left it to the walk), else none.
  DxfRangeList(DxfDrawing& drawing, std::vector<DxfDrawing::Source::Range> ranges, std::vector<int> spaces,
               std::size_t checkedRange = SIZE_MAX)
      : m_drawing(drawing), m_ranges(std::move(ranges)), m_spaces(std::move(spaces)),
        m_reader(drawing.source->bytes.View(), drawing.source->file.get(), drawing.source->form,
                 drawing.source->windowBytes),
        m_checkedRange(checkedRange) {
    if (m_checkedRange != SIZE_MAX && drawing.source->progress) m_reader.SetProgress(drawing.source->progress);
    Rewind();
  }

  void Rewind() override {
    m_index = 0;
    m_pending.clear();
    m_counted = 0;
    m_checkedDone = false;
    m_lookedAhead = false;
    if (!m_ranges.empty()) m_reader.Seek(m_ranges[0].begin);
  }

  bool Next(DxfEntityHeader& header, DxfEntityData& data) override {
    try {
      for (;;) {
        if (!m_pending.empty()) {
          header = std::move(m_pending.front().first);
          data = std::move(m_pending.front().second);
          m_pending.pop_front();
          return true;
        }
        if (m_index >= m_ranges.size()) return Ended();
        const bool checking = m_index == m_checkedRange;
        if (checking ? m_checkedDone : m_reader.Position().offset >= m_ranges[m_index].end.offset) {
          if (++m_index < m_ranges.size()) m_reader.Seek(m_ranges[m_index].begin);
          continue;
        }
        const DxfGroupReader::Mark at = m_reader.Position();
        if (checking && !m_lookedAhead && m_counted >= kDxfLookAheadAfter && LikelyPastTheLimit(at)) {
          m_lookedAhead = true;
          if (CheckAheadToLimit(at)) {
            // As the checking open: nothing past the limit can be kept,
            // and the rest of the file is not read.
            m_drawing.source->checkedWhole = true;
            m_checkedDone = true;
            continue;
          }
        }
        DxfGroup g;
        m_reader.Require(g);
        if (g.code != 0) m_reader.Fail(g.line, "entity expected");
        bool overLimit = false;
        if (checking) {
          if (CheckedSectionEnds(g, at)) continue;
          overLimit = m_drawing.source->limit.counted.contains(g.text) && ++m_counted > m_drawing.source->limit.most;
        }
        DxfEntityParser::Parse(m_reader, g.text, header, data, m_pending);
        if (header.kind == "INSERT" || header.kind == "DIMENSION") data.name = m_drawing.BlockNameOf(data.name);
        if (overLimit) {
          // As the checking open: the walk ends with this entity, the rest
          // of the file unread.
          m_drawing.source->stoppedAtLimit = true;
          m_drawing.source->checkedWhole = true;
          m_checkedDone = true;
        }
        const int space = m_spaces[m_index];
        if (space >= 0 && header.paperSpace != (space == 1)) {
          m_pending.clear();
          if (checking) {
            // An entity of paper space the import should have had first.
            m_drawing.source->needsCheckingOpen = true;
            m_index = m_ranges.size();
            return false;
          }
          continue;
        }
        return true;
      }
    } catch (const DxfFormatError& e) {
      if (m_index == m_checkedRange) m_drawing.source->checkedWhole = true;
      m_error = e.what();
      m_index = m_ranges.size();
      m_pending.clear();
      return Ended();
    } catch (const DxfCancelled&) {
      // The progress call stopped the walk: no error, the caller knows.
      m_index = m_ranges.size();
      m_pending.clear();
      return false;
    }
  }

 private:
  // The end of the walk: what was read holds only if the file is still as
  // it was read (a cut file's lost pages read as zeros).
  bool Ended() {
    if (!m_drawing.source->Intact()) m_error = m_drawing.source->unreadableText;
    return false;
  }

  // Whether the checked section, at the density of counted entities it has
  // shown so far, would hold more than twice the limit up to the file's end.
  bool LikelyPastTheLimit(const DxfGroupReader::Mark& at) const {
    const DxfDrawing::Source& source = *m_drawing.source;
    const std::uint64_t most = source.limit.most;
    const std::uint64_t size = source.file ? source.file->Size() : source.bytes.View().size();
    const std::uint64_t done = at.offset - m_ranges[m_checkedRange].begin.offset;
    if (most == UINT64_MAX || done == 0 || size <= at.offset || m_counted > most) return false;
    const long double ahead = static_cast<long double>(size - at.offset) * static_cast<long double>(m_counted) /
                              static_cast<long double>(done);
    return static_cast<long double>(m_counted) + ahead > 2.0L * static_cast<long double>(most);
  }

  // Checks the rest of the section up to the limit without parsing its
  // entities: true when it passes the limit. Throws as the checking open
  // would for damage before that.
  bool CheckAheadToLimit(const DxfGroupReader::Mark& at) {
    DxfDrawing::Source& source = *m_drawing.source;
    DxfScanner ahead(m_drawing, source, nullptr);
    ahead.SetEntityLimit(source.limit);
    if (source.progress) ahead.SetProgress(source.progress);
    return ahead.CheckAheadToLimit(at, m_counted);
  }

  // At a group 0 of the checked section (which starts at `at`): whether it
  // ends the section, whose ENDSEC the rest of the file follows. Throws as
  // the checking open would for a group that cannot be there.
  bool CheckedSectionEnds(const DxfGroup& g, const DxfGroupReader::Mark& at) {
    if (g.text == "ENDSEC") {
      DxfDrawing::Source& source = *m_drawing.source;
      DxfScanner rest(m_drawing, source, nullptr);
      if (source.progress) rest.SetProgress(source.progress);
      if (rest.RunRest(at)) source.checkedWhole = true;
      else source.needsCheckingOpen = true;
      m_checkedDone = true;
      return true;
    }
    if (g.text == "EOF" || g.text == "SECTION" || g.text == "BLOCK") m_reader.Fail(g.line, "ENDSEC expected");
    return false;
  }

  DxfDrawing& m_drawing;
  std::vector<DxfDrawing::Source::Range> m_ranges;
  std::vector<int> m_spaces;
  DxfGroupReader m_reader;
  std::size_t m_index = 0;
  std::deque<std::pair<DxfEntityHeader, DxfEntityData>> m_pending;
  std::size_t m_checkedRange = SIZE_MAX;
  std::uint64_t m_counted = 0;  // entities of the limit's kinds in the checked range
  bool m_checkedDone = false;   // the checked range has ended
  bool m_lookedAhead = false;   // the rest of the checked range was checked ahead once
};

}  // namespace

DxfDrawing::DxfDrawing() = default;
DxfDrawing::~DxfDrawing() = default;
bool DxfDrawing::StoppedAtLimit() const { return source && source->stoppedAtLimit; }
bool DxfDrawing::CheckedWhole() const { return !source || !source->checkInWalk || source->checkedWhole; }
bool DxfDrawing::NeedsCheckingOpen() const { return source && source->needsCheckingOpen; }

std::unique_ptr<DxfEntityList> DxfDrawing::EntityList(std::string_view blockName) {
  if (!source) return nullptr;
  const std::string key = Upper(blockName);
  std::vector<Source::Range> ranges;
  std::vector<int> spaces;
  const auto block = source->blocks.find(key);
  if (key == "*MODEL_SPACE" || key == "*PAPER_SPACE") {
    // The space block's entities (later releases keep the paper space's
    // there), then those of the entities section that belong to the space.
    if (block != source->blocks.end()) {
      ranges.push_back(block->second);
      spaces.push_back(-1);
    }
    std::size_t checkedRange = SIZE_MAX;
    if (source->hasEntities && (key == "*MODEL_SPACE" || source->paperEntities)) {
      if (source->checkInWalk && key == "*MODEL_SPACE") checkedRange = ranges.size();
      ranges.push_back(source->entities);
      spaces.push_back(key == "*MODEL_SPACE" ? 0 : 1);
    }
    return std::make_unique<DxfRangeList>(*this, std::move(ranges), std::move(spaces), checkedRange);
  }
  if (block == source->blocks.end()) return nullptr;
  if (const auto parsed = source->parsedBlocks.find(key); parsed != source->parsedBlocks.end())
    return std::make_unique<DxfParsedList>(*this, parsed->second);
  ranges.push_back(block->second);
  spaces.push_back(-1);
  return std::make_unique<DxfRangeList>(*this, std::move(ranges), std::move(spaces));
}

std::string DxfDrawing::BlockNameOf(const std::string& referenced) const {
  for (const auto& [from, to] : m_renamed)
    if (from == referenced) return to;
  return referenced;
}

bool DxfDrawing::RenameBlockRecord(std::string_view oldName, const std::string& newName) {
  auto& records = m_tables[static_cast<int>(DxfTable::kBlockRecord)];
  for (DxfTableRecord& r : records) {
    if (r.name == oldName) {
      m_renamed.emplace_back(r.name, newName);
      r.name = newName;
      m_lastFound[static_cast<int>(DxfTable::kBlockRecord)] = 0;  // another record may match first now
      return true;
    }
  }
  return false;
}

int DxfDrawing::RecordCount(DxfTable table) const {
  return static_cast<int>(m_tables[static_cast<int>(table)].size());
}

void DxfDrawing::Rewind(DxfTable table) { m_cursor[static_cast<int>(table)] = 0; }

bool DxfDrawing::NextRecord(DxfTable table, DxfTableRecord& out) {
  const int t = static_cast<int>(table);
  if (m_cursor[t] >= m_tables[t].size()) return false;
  out = m_tables[t][m_cursor[t]++];
  return true;
}

const DxfTableRecord* DxfDrawing::FindByHandle(DxfTable table, std::uint64_t handle) const {
  for (const DxfTableRecord& r : m_tables[static_cast<int>(table)])
    if (r.handle == handle && handle != 0) return &r;
  return nullptr;
}

const DxfTableRecord* DxfDrawing::FindByName(DxfTable table, std::string_view name) const {
  // Names compare without regard to case, as the format's do.
  const auto same = [&](const std::string& other) {
    return other.size() == name.size() &&
           std::equal(other.begin(), other.end(), name.begin(), [](char a, char b) {
             return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
           });
  };
  const auto& records = m_tables[static_cast<int>(table)];
  std::size_t& last = m_lastFound[static_cast<int>(table)];
  if (last < records.size() && same(records[last].name)) return &records[last];
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (same(records[i].name)) {
      last = i;
      return &records[i];
    }
  }
  return nullptr;
}

void DxfToolkit::Fail(DxfError code, std::string text) {
  m_error = code;
  m_errorText = std::move(text);
}

std::string DxfToolkit::ErrorText(DxfError code) const {
  switch (code) {
    case DxfError::kNone: return "no error";
    case DxfError::kNotStarted: return "the drawing exchange toolkit is not started";
    case DxfError::kOpenFailed: return "the file could not be read";
    case DxfError::kInvalidFile: return "not a valid DXF file";
    case DxfError::kDwgFailed: return "the DWG file could not be read";
    case DxfError::kWriteFailed: return "the file could not be written";
    case DxfError::kNoRecord: return "no such record";
    case DxfError::kRefused: return "the record could not be added";
    case DxfError::kCancelled: return "the reading was cancelled";
  }
  return "unknown error";
}

std::string_view DxfHeadProblem(std::string_view head, bool whole, long& line) {
  if (LooksLikeDwg(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(head.data()), head.size())) ||
      head.substr(0, kDxfBinarySentinel.size()) == kDxfBinarySentinel) {
    return {};
  }
  // An ASCII file: its first line that is not blank is a group code.
  line = 1;
  for (std::size_t at = 0;; ++line) {
    const std::size_t end = head.find('\n', at);
    const std::string_view text = head.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (text.find('\0') != std::string_view::npos) return "bad group code";
    if (end == std::string_view::npos) return whole ? std::string_view() : "a line is too long";
    if (text.find_first_not_of(" \t\r") != std::string_view::npos) return {};
    at = end + 1;
  }
}

DxfHandle DxfToolkit::OpenDrawing(const std::string& path) {
  ClearError();
  auto file = std::make_unique<InputFile>(InputFile::Open(path));
  const auto unreadable = [&] {
    Fail(DxfError::kOpenFailed, "the file " + path + " could not be read");
    return nullptr;
  };
  if (!file->IsOpen()) return unreadable();
  // The first bytes tell a file that is no drawing at all (a file of zeros,
  // say) before the rest is read.
  std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(file->Size(), kDxfHeadBytes)), '\0');
  if (file->ReadHead(head.data(), head.size()) != head.size()) return unreadable();
  long line = 1;
  const std::string_view problem = DxfHeadProblem(head, head.size() == file->Size(), line);
  if (!problem.empty()) {
    Fail(DxfError::kInvalidFile, DxfInvalidMessage(line, problem));
    return nullptr;
  }
  // A DXF file too large to hold is read a window at a time as it is
  // walked; a DWG file is decoded whole.
  const bool dwg = LooksLikeDwg(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(head.data()),
                                                               head.size()));
  if (file->Size() > m_largestHeld && !dwg) {
    auto source = std::make_unique<DxfDrawing::Source>();
    source->unreadableText = "the file " + path + " could not be read";
    source->windowBytes = m_windowBytes;
    if (std::string_view(head).substr(0, kDxfBinarySentinel.size()) == kDxfBinarySentinel)
      source->form = DxfForm::kBinary;
    source->file = std::move(file);
    auto drawing = std::make_shared<DxfDrawing>();
    drawing->source = std::move(source);
    return Scan(std::move(drawing));
  }
  FileBytes bytes;
  if (!bytes.Read(path)) return unreadable();
  return OpenHeld(std::move(bytes), "the file " + path + " could not be read");
}

DxfHandle DxfToolkit::OpenDrawingBytes(std::string bytes) {
  FileBytes held;
  held.Take(std::move(bytes));
  return OpenDrawingBytes(std::move(held));
}

DxfHandle DxfToolkit::OpenDrawingBytes(FileBytes bytes) { return OpenHeld(std::move(bytes), ErrorText(DxfError::kOpenFailed)); }

DxfHandle DxfToolkit::OpenHeld(FileBytes bytes, std::string unreadableText) {
  ClearError();
  if (!m_started) {
    Fail(DxfError::kNotStarted);
    return nullptr;
  }
  auto source = std::make_unique<DxfDrawing::Source>();
  source->unreadableText = std::move(unreadableText);
  const std::string_view view = bytes.View();
  const auto* data = reinterpret_cast<const std::uint8_t*>(view.data());
  if (LooksLikeDwg(std::span<const std::uint8_t>(data, view.size()))) {
    std::string text, error;
    const bool decoded = DwgToDxf(std::span<const std::uint8_t>(data, view.size()), text, error);
    if (!bytes.Intact()) {
      Fail(DxfError::kOpenFailed, source->unreadableText);
      return nullptr;
    }
    if (!decoded) {
      Fail(DxfError::kDwgFailed, error);
      return nullptr;
    }
    source->bytes.Take(std::move(text));
  } else {
    source->bytes = std::move(bytes);
    if (source->bytes.View().substr(0, kDxfBinarySentinel.size()) == kDxfBinarySentinel)
      source->form = DxfForm::kBinary;
  }
  auto drawing = std::make_shared<DxfDrawing>();
  drawing->source = std::move(source);
  return Scan(std::move(drawing));
}

DxfHandle DxfToolkit::Scan(DxfHandle drawing) {
  try {
    DxfScanner scanner(*drawing, *drawing->source, drawing->m_tables);
    scanner.SetEntityLimit(m_entityLimit);
    scanner.SetCheckInWalk(m_checkInWalk);
    if (m_progress) {
      // A copy of the call: a walk that checks may outlast the toolkit's.
      auto progress = [call = m_progress](std::uint64_t done, std::uint64_t total) {
        if (!call(done, total)) throw DxfCancelled();
      };
      scanner.SetProgress(progress);
      if (m_checkInWalk) drawing->source->progress = progress;
    }
    if (m_checkInWalk) drawing->source->limit = m_entityLimit;
    scanner.Run();
  } catch (const DxfFormatError& e) {
    if (!drawing->source->Intact()) {
      Fail(DxfError::kOpenFailed, drawing->source->unreadableText);
      return nullptr;
    }
    Fail(DxfError::kInvalidFile, e.what());
    return nullptr;
  } catch (const DxfCancelled&) {
    Fail(DxfError::kCancelled);
    return nullptr;
  }
  if (!drawing->source->Intact()) {
    Fail(DxfError::kOpenFailed, drawing->source->unreadableText);
    return nullptr;
  }
  return drawing;
}

}  // namespace platform
