#pragma once
// The export object: one per export of the drawing to a foreign format,
// made for the command and destroyed after it. It writes DXF (and DWG,
// through the toolkit's DWG writer), Windows metafiles and WPG pictures.
//
// Map:
//   export.cpp      the Export dialog's choice, extensions, shared routines
//   export_dxf.cpp  the DWG and DXF export: header, tables, entities
//   export_wmf.cpp  the metafile export through the entity drawers
//   export_wpg.cpp  the WPG export
//   export_avi.cpp  the AVI export of the keyframe animation
//   export_iges.cpp the IGES export (igeswriter.* its line layout)
//   export_rib.cpp  the RIB export
//   export_vrml1.cpp the VRML 1.0 export
//   export_vrml2.cpp the VRML 2.0 export with the key-frame animation
// The text formats write through TextOut (textout.h).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/records.h"
#include "exchange/dxfimport.h"
#include "exchange/exchangeflow.h"
#include "platform/video/aviwriter.h"
#include "view/animframe.h"

class CHALVDoc;
class CHALVView;
class CProgressDialog;
class TextOut;
namespace platform {
class OutputFile;
class DxfDrawing;
class DxfToolkit;
struct DxfEntityHeader;
struct DxfEntityData;
}  // namespace platform

class CHVExport {
 public:
  static constexpr std::uint16_t kCmdExportDxf = 10331;
  static constexpr std::uint16_t kCmdExportDwg = 10543;
  static constexpr std::uint16_t kNoFormat = 0xFFFF;

  explicit CHVExport(CHALVDoc* document);
  ~CHVExport();
  CHVExport(const CHVExport&) = delete;
  CHVExport& operator=(const CHVExport&) = delete;

  // ---- The Export dialog ---------------------------------------------------
  // The export command of the chosen file, kNoFormat for a name whose
  // extension names no format, 0 when cancelled.
  std::uint16_t ChooseExportFile();
  // The export command of a file name by its extension (a substring match,
  // so ".dxfx" is DXF); kNoFormat when none.
  static std::uint16_t CommandFromExtension(const std::string& fileName);
  // Remembers the file's folder as that of its format.
  static void SaveExportPath(const std::string& fileName);

  // ---- DWG and DXF ------------------------------------------------------------
  // Commands 10543 and 10331: the file from the command text, or asked for.
  // 1 when the file was written.
  int ExportDwgDxf(std::uint16_t commandId);
  // The same to a given file, headless. dataFile and templateFile are the
  // toolkit's "adinit.dat" and "adinit.dwg". A file already under the name
  // is only replaced by a whole new one.
  int ExportDwgDxfFile(const std::string& path, bool dwg, const std::string& dataFile,
                       const std::string& templateFile);
  const std::string& LastError() const { return m_lastError; }
  // Messages of refused records and a missing template: the export went on.
  const std::vector<std::string>& Warnings() const { return m_warnings; }

  // ---- Windows metafiles ---------------------------------------------------
  // Command 10126: the file from the command text, or asked for. 1 when it
  // was written; a cancel or a failed write leaves the old file.
  int ExportWmf();
  // The same to a given file, drawn as sourceView shows the drawing (a
  // fresh view without it), headless.
  int ExportWmfFile(const std::string& path, const CHALVView* sourceView);
  // The metafile's frame: the view's zoom factor, the drawing's size in
  // metafile units and the margin around it, and the view point of the
  // drawing's lower corner, which becomes the metafile's (0, 0).
  struct WmfFrame {
    double scale = 1.0;
    int width = 0;
    int height = 0;
    int margin = 0;
    double originX = 0.0;
    double originY = 0.0;
  };
  // Zooms the view so that the drawing's larger side spans 10000 units
  // (a drawing of no size keeps the scale) and measures the frame.
  WmfFrame FitWmfFrame(CHALVView& view) const;
  // The placeable header of a picture of width x height units at 576 units
  // per inch, with its checksum.
  static void WmfPlaceableHeader(int width, int height, std::uint8_t (&out)[22]);
  // The frame of the last metafile written (for tests).
  WmfFrame lastWmfFrame;

  // ---- WPG ---------------------------------------------------------------------
  // Command 10218: the file from the command text, or asked for. 1 when it
  // was written; a cancel or a failed write leaves the old file.
  int ExportWpg();
  // The same to a given file, as sourceView shows the drawing (a fresh view
  // without it), headless.
  int ExportWpgFile(const std::string& path, const CHALVView* sourceView);
  // The file's 256 colours (red, green, blue): eight levels of red and
  // green, four of blue.
  static const std::array<std::array<std::uint8_t, 3>, 256>& WpgColorMap();
  // The entry nearest to a palette-relative colour.
  static int WpgNearestIndex(std::int32_t color);
  // The file's line style of a line type of the program.
  static int WpgLineStyle(int lineType);
  // The records, on the file of the running export.
  void WpgWriteHeader(double x0, double y0, double x1, double y1);
  void WpgMapPoint(double x, double y, double& outX, double& outY) const;
  void WpgLineAttributes(int colorIndex, int style, double width);
  void WpgPolyline(const PointRecord* points, int count);
  void WpgText(const EntityRecord& record, int colorIndex, const PointRecord* points, int count, std::string text);

  // ---- AVI ---------------------------------------------------------------------
  static constexpr std::uint16_t kCmdExportAvi = 10643;
  // What the AVI Option dialog and the compression choice give.
  struct AviOptions {
    int displayMode = 2;  // 0 wireframe, 1 hidden lines, 2 shading
    int shadingKind = 1;  // quick, Gouraud, Phong
    FrameFilters filters;
    platform::AviCompression compression = platform::AviCompression::kUncompressed;
    int quality = 75;
    int rate = 15;
    std::uint64_t segmentBytes = std::uint64_t{1} << 30;
  };
  // Command 10643: every frame from the first to the last keyframe of the
  // active view, at samples of their frame numbers, into the file from the
  // command text (".AVI" added without an extension) or the save dialog. 1
  // when written or with fewer than two keyframes (nothing happens); a
  // cancel or a failure leaves the old file.
  int ExportAvi();
  // The same to a given file and view, with the options given, headless.
  int ExportAviFile(const std::string& path, CHALVView& view, const AviOptions& options);
  // Asks the AVI options (template 8301) and the compression; false when
  // the compression is cancelled. Unset (headless), the presets stand.
  std::function<bool(AviOptions&)> aviOptionsPrompt;
  // ---- IGES --------------------------------------------------------------------
  // Command 10355: the file from the command text, or asked for. 1 when it
  // was written; a cancel or a failed write leaves the old file.
  int ExportIges();
  // The same to a given file, headless.
  int ExportIgesFile(const std::string& path);

  // ---- RIB ---------------------------------------------------------------------
  // Command 10421: the planes and grid cells as polygons. 1 when the file
  // was written; a cancel or a failed write leaves the old file.
  int ExportRib();
  int ExportRibFile(const std::string& path);
  static void WriteRibHeader(TextOut& out, const std::string& scene);
  static void WriteRibColor(TextOut& out, std::int32_t color);
  static void WriteRibPolygon(TextOut& out, const PointRecord* points, int count);
  void WriteRibGrid(TextOut& out, std::int32_t header, PointRecord* buffer);

  // ---- VRML ----------------------------------------------------------------------
  // Command 10407: VRML 1.0. 1 when the file was written; a cancel or a
  // failed write leaves the old file. The drawing is left as it was.
  int ExportVrml1();
  int ExportVrml1File(const std::string& path);
  // Command 10642: VRML 2.0, every entity a Transform of its own.
  int ExportVrml2();
  int ExportVrml2File(const std::string& path);

  // ---- Shared routines ------------------------------------------------------
  // The start of a text export: the file opened beside its place; false
  // (with the error kept for LastError) when it cannot be.
  bool BeginTextExport(platform::OutputFile& file, const std::string& path);
  // The end of a text export: the pieces made for it (entities from
  // `firstPiece` on) leave the drawing, and the file replaces the old one
  // only when it was written whole. 1 when it did.
  int EndTextExport(CHALVDoc& doc, std::int32_t firstPiece, bool written, platform::OutputFile& file);
  // True when the polygon (closed by a copy of its first point when open;
  // the array needs room for it) is convex in its plane.
  static bool IsConvexPolygon(PointRecord* points, int& count);
  // The frame of a direction: the arbitrary-axis rule with an exact zero test.
  static void ExtrusionMatrix(const double* direction, DxfMatrix& m);
  // The width of a stored text at a capital height, in the current text font.
  double MeasureTextWidth(double height, const std::string& text);
  // "%d %s" with the layer's number and name ("%d" without a name).
  std::string DwgLayerName(int layer) const;

  // The writers, public for their tables' tests. Points are the drawing's.
  bool WriteDwgPlane(const EntityRecord& entity, const PointRecord* points, int count);
  bool WriteDwgLines(const EntityRecord& entity, const PointRecord* points, int count);
  bool WriteDwgCircleArc(const EntityRecord& entity, const PointRecord* points, std::int32_t index);
  bool WriteDwgText(const EntityRecord& entity, const PointRecord* points, std::string text);
  // The drawing the writers add to (a new toolkit drawing, or a test's).
  void SetTarget(platform::DxfDrawing* drawing, double unitScale, double zSign);

  CHALVDoc* document = nullptr;
  std::string filePath;
  // The progress window the export feeds and polls (none headless); its
  // Cancel ends the export without touching the target.
  CProgressDialog* progressDialog = nullptr;
  // The progress and break check of the exports that go through the
  // common flow.
  ExchangeProgress progress;

 private:
  bool WriteDwgEntity(std::int32_t index);
  bool Add(platform::DxfEntityHeader& header, const platform::DxfEntityData& data);
  PointRecord Out(const PointRecord& p) const;
  platform::DxfEntityHeader HeaderOf(const EntityRecord& entity, const char* kind, bool lineType) const;

  platform::DxfDrawing* m_target = nullptr;
  double m_unitScale = 1.0;
  double m_zSign = -1.0;
  // A DWG export writes arcs of the plan the other way up, about +z:
  // readers of DWG files place those alike, not all do so for -z.
  bool m_arcsAboutPlus = false;
  std::string m_lastError;
  std::vector<std::string> m_warnings;
  // The WPG export's file and its mapping of view units.
  struct WpgState {
    platform::OutputFile* out = nullptr;
    double scale = 1.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
  } m_wpg;
  std::unique_ptr<class CHVImport> m_measure;
  std::vector<PointRecord> m_points;
  mutable std::vector<std::string> m_layerNames;  // DwgLayerName by layer, made as reached
  // The last colour's number: neighbours mostly share their colour.
  mutable std::int32_t m_lastColor = 0;
  mutable int m_lastAci = -1;
};

// The program's answer to the AVI export's questions: the AVI Option
// dialog on the presets (its values taken whichever button closes it) and
// the compression dialog on the choice kept for the run (Cancel: false).
// A command started by a macro or automation asks nothing: the presets
// and the kept compression stand.
bool AskAviOptions(CHALVDoc& doc, CHVExport::AviOptions& options);

// The template drawing of the line types a written drawing takes: the
// thirteen names, each with the dash pattern of the program's line style
// that the export writes under that name (DIVIDEX2, which no style is
// written as, takes DIVIDE2's at twice the length). Written by the toolkit;
// "adinit.dwg" beside the program holds it.
std::string MakeTemplateDrawingText(const std::string& dataFile);
