#pragma once
// The import object: one per import of a foreign format or paste of
// clipboard text, made for the command and destroyed after it. It serves
// the paste of plain text (one Text entity per line) and the import of DWG
// and DXF drawings.
//
// Map:
//   import.cpp        construction, the text paste, text measuring
//   import_choose.cpp the Import dialog
//   import_dxf.cpp    DWG and DXF: the driver, tables, blocks and inserts
//   import_dxfents.cpp DWG and DXF: the entities and texts
//   dxftables.cpp     colour and line-type tables, matrices, text codes

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "core/records.h"
#include "platform/memory/memory.h"

class CHALVDoc;
class CHVText;
struct DxfImportState;
class CProgressDialog;
namespace platform {
class DxfDrawing;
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
  // The point-mark size and kind ReadDwgHeader takes from the header.
  static void PointMarkFromHeader(double pdSize, int pdMode, double extentX, double extentY, double& size,
                                  int& kind);
  // Set while an import runs: cancel it at the next check (the progress
  // window's Cancel).
  bool cancelRequested = false;
  // The progress window the import feeds and polls (none headless).
  CProgressDialog* progressDialog = nullptr;
  std::int32_t entitiesAdded = 0;
  // The most entities and block copies one import makes: past it the import
  // stops as a full drawing does (block inserts can nest into more copies
  // than any drawing holds).
  std::int64_t maxEntities = 8'000'000;

  CHALVDoc* document = nullptr;
  double unitScale = 1.0;   // the document's unit scale, copied at construction
  double textHeight = 2.0;  // the text size the paste uses ("TextSize")
  double* workX = nullptr;  // kWorkPoints coordinates each
  double* workY = nullptr;
  PointWorkBuffer pointBuffer;

 private:
  // The lines of a text as stored: split at CR and LF, empty lines left
  // out, each with the current text font part.
  static std::vector<std::string> StoredLines(const std::string& utf8Text);

  friend struct DxfImportState;
  std::string m_lastError;
  platform::PinnedBlock<double> m_workX;
  platform::PinnedBlock<double> m_workY;
  std::unique_ptr<CHVText> m_measure;
};
