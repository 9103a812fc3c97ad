#pragma once
// The import object: one per import of a foreign format or paste of the
// clipboard, made for the command and destroyed after it. It serves the
// paste of plain text (one Text entity per line) and of metafiles, and the
// imports of DWG, DXF, XYZ point files, metafiles and HPGL plots.
//
// Map:
//   import.cpp          construction, the text paste, text measuring
//   import_choose.cpp   the Import dialog
//   import_dxf.cpp      DWG and DXF: the driver, tables, blocks and inserts
//   import_dxfents.cpp  DWG and DXF: the entities and texts
//   dxftables.cpp       colour and line-type tables, matrices, text codes
//   import_xyz.cpp      XYZ point files
//   import_wmf.cpp      metafile files and the clipboard's metafile
//   import_hpgl.cpp     HPGL: the reader, the dispatch, the settings
//   import_hpglshapes.cpp HPGL: what the plot commands draw
//   import_iges.cpp     IGES: the entries into entities (igesreader.* reads the file)
//   exchangeflow.cpp    the flow every format shares (file, progress, end)

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/entitylimits.h"
#include "core/pointbuffer.h"
#include "core/records.h"
#include "exchange/exchangeflow.h"
#include "platform/memory/memory.h"

class CHALVDoc;
class CHVText;
struct DxfImportState;
class CProgressDialog;
namespace platform {
class WmfRecord;
class DxfDrawing;
class DxfToolkit;
class DxfEntityList;
struct DxfEntityHeader;
struct DxfEntityData;
}  // namespace platform

class CHVImport {
 public:
  // Points of the work arrays.
  static constexpr int kWorkPoints = 5000;
  // Gap between pasted text lines, in text heights (a line pitch of 1.25).
  static constexpr double kLineGap = 0.25;

  explicit CHVImport(CHALVDoc* document);
  ~CHVImport();
  CHVImport(const CHVImport&) = delete;
  CHVImport& operator=(const CHVImport&) = delete;

  // False when a work array could not be had: the object must not be used.
  bool IsValid() const { return workX != nullptr && workY != nullptr && pointBuffer.IsValid(); }

  // The clipboard's text as Text entities, one per non-empty line. With
  // placeFlag 0 it only measures: the document's drag box becomes the
  // block the lines will cover (lower corner at 0, one handle point there).
  // With placeFlag 1 it also adds the texts, the first line on top and the
  // last one's lower-left corner at insert[0]. scratchCount is not used.
  // 1 when the clipboard held at least one line (and, placing, every text
  // was added); 0 otherwise.
  int PasteText(PointRecord* insert, std::int32_t scratchCount, int placeFlag);
  // The same on a given text (UTF-8), for callers that hold it already.
  int PasteTextFrom(const std::string& utf8Text, PointRecord* insert, int placeFlag);

  // The box of a stored text at a capital height: x = (0, w, w, 0),
  // y = (0, 0, h, h), count 4; w is measured with the current text font
  // (the font part of the text, or the application's when it has none).
  void MeasureTextBox(double* x, double* y, double height, const std::string& text, int& count);

  // ---- XYZ point files -------------------------------------------------------
  // How the points of a file become entities.
  enum XyzMode : int {
    kXyzVectors = 1,  // one Vector through each run of points
    kXyzCurve = 2,    // one Curve through each run
    kXyzMarks = 3,    // a cross of two Vectors at each point
    kXyzCircles = 4,  // a small circle at each point
  };
  // Command 10354: the file from the command text or asked for, the
  // options dialog, the points. 1 when the file was read; 0 on cancel or
  // failure (then nothing it added is left).
  int ImportXyz();
  // The same for a given file and options, without asking; size is the
  // mark's or circle's size in drawing units.
  int ImportXyzFile(const std::string& path, int mode, double size);
  // Splits a line at " ,;:\t\n\r\f" and reads each field as a number:
  // the first three into the point (missing ones 0), count = the fields
  // found. A field that is not a number counts and reads as 0; one that
  // reads as infinite or not a number makes the result false.
  static bool ParseXyzLine(std::string_view line, PointRecord& point, int& count);

  // ---- Metafiles -------------------------------------------------------------
  // Command 10340: a placeable metafile file. 1 when every record was
  // converted; 0 on cancel or failure ("not a valid metafile (record N)"),
  // then nothing it added is left.
  int ImportWmf();
  // The same for a given file, without asking.
  int ImportWmfFile(const std::string& path);
  // The clipboard's metafile into the drawing: the paste box (the
  // document's drag box, its upper corner the width and height) with its
  // lower-left corner at the insert point. 1 when it was converted.
  int PasteMetafile(const PointRecord& insert);
  // The same on metafile bytes (a plain metafile or a placeable one).
  int PasteMetafileBytes(std::span<const std::uint8_t> bytes, const PointRecord& insert);
  // The size of a clipboard metafile's paste box in device pixels: the
  // placeable header's box in hundredths of a millimetre at the screen's
  // pixels per millimetre, or 300 x 300 for a plain metafile.
  static void MetafilePasteSize(std::span<const std::uint8_t> bytes, double pixelsPerMmX, double pixelsPerMmY,
                                double& width, double& height);
  // One record into the drawing; false for a record whose parameters do
  // not hold what its function needs (the conversion ends there). An
  // entity the drawing refuses is left out.
  bool ConvertMetafileRecord(const platform::WmfRecord& record);
  // Metafile logical units to drawing units, y turned upwards.
  void MapMetafilePoint(double x, double y, double& outX, double& outY) const;

  // The metafile conversion's state.
  double metafileWindow[4] = {0.0, 0.0, 100.0, 100.0};  // origin x, y, extent x, y
  double metafileOutput[4] = {0.0, 0.0, 100.0, 100.0};
  int metafileSource = 0;  // 1 a file, 2 the clipboard
  bool polylinePending = false;
  std::vector<PointRecord> metafilePoints;  // the pending polyline, or the record's points
  std::int32_t currentColor = 0x02000000;
  std::uint32_t textAlign = 0;
  double textAngle = 0.0;
  std::uint8_t metafileCharSet = 0;
  double metafileZ = 0.0;  // the level of what is added (the paste's point)

  // The progress window and break check of the running import.
  ExchangeProgress progress;

  // ---- HPGL plots -------------------------------------------------------------
  // Command 10066: 1 when the file was read to its end; 0 on cancel (then
  // nothing it added is left), when no file was chosen, it could not be
  // read or a number in it is out of range.
  int ImportHpgl();
  // The same for a given file, without asking.
  int ImportHpglFile(const std::string& path);
  // The same on the bytes of a plot; name is what its messages call it.
  int ImportHpglBytes(std::string_view bytes, const std::string& name);

  // ---- IGES ---------------------------------------------------------------------
  // Command 10359: 1 when the file was read to its end; 0 on cancel or
  // failure ("not a valid IGES file (line N)"), then nothing it added is
  // left. Kinds of entity without a conversion are named afterwards.
  int ImportIges();
  // The same for a given file, without asking.
  int ImportIgesFile(const std::string& path);
  // The same on the bytes of a file; name is what its messages call it.
  int ImportIgesBytes(std::string_view bytes, const std::string& name);
  // The kinds of entity the last IGES, DWG or DXF import passed over:
  // "Not imported: type 126 (40), 144 (2)", "Not imported: HATCH 12,
  // LEADER 3" ("" when every one had its conversion).
  std::string notImportedText;
  // Shows it after an import (the trace under automation).
  void ReportNotImported() const;

  // ---- The Import dialog -------------------------------------------------------
  // The import command of the chosen file (10544, 10332, 10359, 10340,
  // 10066, 10354) with its name as the command's text, or 0 (cancelled or
  // no format: the quiet-end flag is set).
  std::uint16_t ChooseImportFile();
  // The import command of a file name's extension; fallback when it names
  // no format.
  static std::uint16_t ImportCommandFromName(const std::string& fileName, std::uint16_t fallback);

  // ---- DWG and DXF --------------------------------------------------------
  // Commands 10544 and 10332 (which only picks the dialog's filter and the
  // default extension): the file from the command text, or asked for.
  // 1 when the drawing was imported; 0 when nothing was (cancel, missing or
  // damaged file): then the drawing, its layers and the undo state are as
  // they were.
  int ImportDwgDxf(std::uint16_t commandId = 10544);
  // The same for a given file, without asking: headless callers and tests.
  // dataFile is the toolkit's data file ("adinit.dat").
  int ImportDwgDxfFile(const std::string& path, const std::string& dataFile);
  // The message of the last failure ("" when it failed quietly).
  const std::string& LastError() const { return m_lastError; }
  void SetLastError(std::string text) { m_lastError = std::move(text); }
  // The point-mark size and kind ReadDwgHeader takes from the header.
  static void PointMarkFromHeader(double pdSize, int pdMode, double extentX, double extentY, double& size,
                                  int& kind);
  // Set while an import runs: cancel it at the next check (the progress
  // window's Cancel).
  bool cancelRequested = false;
  // The progress window the import feeds and polls (none headless).
  CProgressDialog* progressDialog = nullptr;
  // Whether the progress window is due to be fed and asked again: every
  // repaint waits on the window system, so it is fed at most once per
  // ExchangeProgress::kPollInterval, which still answers Cancel at once.
  bool ProgressDue();
  std::int32_t entitiesAdded = 0;
  // The most entities and block copies one import makes: past it the import
  // stops as a full drawing does (block inserts can nest into more copies
  // than any drawing holds).
  std::int64_t maxEntities = 8'000'000;
  // Whether a DXF import reads the file once, checking its entities as it
  // converts them; off, the open checks the whole file first (the same
  // results and messages, one more pass).
  bool checkDxfInWalk = true;

  CHALVDoc* document = nullptr;
  double unitScale = 1.0;   // the document's unit scale, copied at construction
  double textHeight = 2.0;  // the text size the paste uses ("TextSize")
  double* workX = nullptr;  // kWorkPoints coordinates each
  double* workY = nullptr;
  PointWorkBuffer pointBuffer;

 private:
  std::chrono::steady_clock::time_point m_lastProgressFeed{};
  // One open and conversion of a DWG or DXF file.
  enum class ImportAttempt { kFailed, kImported, kNeedsCheckingOpen };
  ImportAttempt ImportDxfOnce(platform::DxfToolkit& toolkit, const std::string& path, bool checkInWalk);
  // The lines of a text as stored: split at CR and LF, empty lines left
  // out, each with the current text font part.
  static std::vector<std::string> StoredLines(const std::string& utf8Text);

  // The metafile conversion of a record list, for the file and the paste.
  // name: the file (or the clipboard) its messages name.
  int ConvertMetafile(std::span<const std::uint8_t> records, const std::string& name);
  // Adds the pending polyline of LINETO records.
  bool FlushMetafilePolyline();
  bool AddMetafileEntity(unsigned type, const PointRecord* points, int count, const std::string& text);
  bool MetafileText(const platform::WmfRecord& record, bool extended);
  bool MetafileBitmap(const platform::WmfRecord& record);
  void MetafileFont(const platform::WmfRecord& record);
  // The XYZ file's runs of points into entities.
  bool AddXyzRun(std::vector<PointRecord>& run, int mode, double half);

  friend struct DxfImportState;
  friend class HpglImport;
  std::string m_lastError;
  // The metafile's bitmaps' picture names: one stem, numbered.
  std::string m_pictureStem;
  int m_pictureCount = 0;
  platform::PinnedBlock<double> m_workX;
  platform::PinnedBlock<double> m_workY;
  std::unique_ptr<CHVText> m_measure;
};
