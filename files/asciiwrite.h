#pragma once
// Writer of the text drawing format: the drawing in three dimensions
// (".hv3") or a flat projection of what the active view shows (".hv2").
// Every line goes through an AsciiLineSink; the first line the sink refuses
// makes the save fail.
//
// Switches come from NativeSaveSwitches (the same save dialog serves both
// formats): selection only, the projection's hidden-line removal, the
// settings record (saveParam: off writes the short record 20) and the form
// for older readers (saveDouble off: materials as record 25, curves and
// dimensions converted to what older readers know). Save Layer is the
// running command 10330, Save Selection 10186.

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "core/records.h"
#include "files/asciiformat.h"
#include "files/nativewrite.h"

class CHALVDoc;
class CHALVView;

class CHALVSaveAscii;

// Runs hidden-line removal for a projection written with it: hands every
// visible piece to CHALVSaveAscii::WriteHiddenPiece. The entities from
// piecesStart on are the pieces the projection exploded. False when the
// removal could not run or a piece could not be written: the save fails.
class AsciiHiddenLinePass {
 public:
  virtual ~AsciiHiddenLinePass() = default;
  virtual bool Run(CHALVSaveAscii& writer, ascii::AsciiLineSink& out, std::int32_t piecesStart) = 0;
};

class CHALVSaveAscii {
 public:
  // view: the document's active drawing view, or null (a projection and the
  // conversion of 2-D texts need one). sources may be null (no stored
  // handles, no working plane). hiddenLines: the pass a projection with
  // hidden-line removal writes its lines through (null: written as without).
  CHALVSaveAscii(CHALVDoc& doc, CHALVView* view, const NativeSaveSwitches& switches,
                 const NativeSaveSources* sources = nullptr, AsciiHiddenLinePass* hiddenLines = nullptr);

  // One visible piece of hidden-line removal: a 2-point Vector record of
  // the entity's attributes, the view points a and b written in drawing
  // units like every projected point.
  bool WriteHiddenPiece(ascii::AsciiLineSink& out, EntityRecord record, const PointRecord& a, const PointRecord& b);
  // Whether the entity takes part in this save (selection only, Save Layer).
  bool SaveEntityFilter(const EntityRecord& record) const;

  // Writes the whole drawing; projection: the flat projection into the view.
  // False when the sink refused a line, a projection has no view, or an
  // entity could not be converted (the file then ends after the last whole
  // record). The pieces a projection explodes are always removed again.
  bool WriteDrawing(ascii::AsciiLineSink& out, bool projection);

  // One entity record: its points (count of them, already page points when
  // projecting; work room of the point work buffer's capacity, which a
  // conversion may use), the record copy, the standard colour index and the
  // colour's red, green and blue. convert: the form for older readers.
  bool WriteEntity(ascii::AsciiLineSink& out, std::vector<PointRecord>& points, int count, EntityRecord record,
                   int colorIndex, int red, int green, int blue, bool projection, bool convert);

 private:
  bool WriteExtentsLine(ascii::AsciiLineSink& out, bool projection);
  bool WriteSettings(ascii::AsciiLineSink& out, bool projection);
  bool WriteSettings42(ascii::AsciiLineSink& out);
  bool WriteMaterials(ascii::AsciiLineSink& out);
  bool WriteWorkingPlane(ascii::AsciiLineSink& out);
  bool WriteLayerNames(ascii::AsciiLineSink& out);
  bool WriteHandles(ascii::AsciiLineSink& out, bool projection);
  bool WriteEntities(ascii::AsciiLineSink& out, bool projection, std::int32_t start,
                     const ProjectionPieces* pieces);
  // A view point as page coordinates: the projected world origin at (0, 0),
  // y pointing up, in drawing units.
  PointRecord MapToPage(const PointRecord& viewPoint) const;
  bool Put(ascii::AsciiLineSink& out, const char* format, ...) __attribute__((format(printf, 3, 4)));
  bool PutEntityLine(ascii::AsciiLineSink& out, const char* format, ...) __attribute__((format(printf, 3, 4)));
  bool FormatLine(const char* format, va_list args);
  std::string EntityText(const EntityRecord& record) const;

  CHALVDoc& m_doc;
  CHALVView* m_pView;
  NativeSaveSwitches m_switches;
  const NativeSaveSources* m_pSources;
  AsciiHiddenLinePass* m_pHiddenLines;
  int m_lastLayer = -1;
  bool m_bSaveLayer = false;
  double m_projectedOrigin[2] = {0.0, 0.0};
  double m_dPageScale = 1.0;
  std::string m_line;
};

// The 8 points of the older linear dimension record 18 from the 12 of a
// linear dimension: points 7, 9, 2, 3, 4, 5, then (0, 0, 0) and (d, 0, 0)
// with d the distance of points 10 and 11. The buffer holds 12 points.
void ConvertLinearDimForAscii(PointRecord* points);
