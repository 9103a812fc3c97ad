/*
 * Runs the import and export commands of a document. The two general commands only let the user
 * choose a file and put its format's command into restartWith; the command for that format then
 * does the work in one of the other cases. Imports note the entity count first, run the reader,
 * destroy it and pass count and result to FinishImport. Exports put the document's modified flag
 * back afterwards. A result of 0 means nothing was done or it failed.
 */
#include "exchange/exchangecases.h"

#include <memory>

#include "app/halvapp.h"
#include "document/dispatchcall.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "frame/mainframe.h"
#include "platform/system/stringtable.h"
#include "view/zoom.h"

namespace {

// FormatName repeats some of these numbers as literals, so a changed id has to be changed there as
// well.
constexpr std::uint16_t kCmdImportDwg = 10544;
constexpr std::uint16_t kCmdImportDxf = 10332;
constexpr std::uint16_t kCmdImportXyz = 10354;
constexpr std::uint16_t kCmdImportWmf = 10340;
constexpr std::uint16_t kCmdImportHpgl = 10066;
constexpr std::uint16_t kCmdImportIges = 10359;
constexpr std::uint16_t kCmdExportWmf = 10126;
constexpr std::uint16_t kCmdExportWpg = 10218;
constexpr std::uint16_t kCmdExportIges = 10355;
constexpr std::uint16_t kCmdExportRib = 10421;
constexpr std::uint16_t kCmdExportVrml1 = 10407;
constexpr std::uint16_t kCmdExportVrml2 = 10642;
constexpr unsigned kMsgReaderMissing = 64388;

const char* FormatName(std::uint16_t command) {
  switch (command) {
    case 10359: return "IGES";
    case 10340: return "WMF";
    case 10066: return "HPGL";
    case 10354: return "XYZ";
    default: return "this";
  }
}

}  // namespace

// A result of 0 returns before anything is touched, so a failed or cancelled import leaves
// selection, handles and views as they were.
void FinishImport(CHALVDoc& doc, std::int32_t countBefore, int result) {
  if (result == 0) return;
  if (countBefore > 0) {
    doc.Handles().count = 0;
    const std::int32_t count = doc.GetEntityCount();
    for (std::int32_t i = 0; i < count; ++i) {
      // New entities are told from old ones by index alone: with 10 before and 13 now, 0 to 9 lose
      // their marks and 10 to 12 may be selected.
      if (i < countBefore) {
        doc.SetEntityFlags(i, 0);
        continue;
      }
      if (!(doc.GetLayerStatus(doc.GetEntityLayer(i)) & kLayerEditable)) continue;
      doc.SetEntityFlags(i, kMarkSelected);
      // A grid header is selected too, but its first point is not used as the handle point.
      if (doc.GetEntityType(i) == kEntGridHeader) continue;
      PointRecord first{};
      doc.GetEntityPointRange(i, 0, 1, &first);
      doc.SetHandlePoints(&first, 1);
    }
    // Follows the loop so that the list is rebuilt once, after the marks are final.
    doc.RebuildSelectionList();
  }
  // Fitted first and drawn whole once; a view the fit did not draw paints
  // what waited.
  CHALVZoom zoom(&doc);
  zoom.FitToAllWindows(1);
  zoom.UpdateAllViewsNow();
}

namespace dispatchcases {

int ImportDrawing(DispatchCall& call) {
  CHALVDoc& doc = call.doc;
  // Counted before the reader exists, because FinishImport takes this number as the border between
  // old and new entities.
  const std::int32_t before = doc.GetEntityCount();
  auto import = std::make_unique<CHVImport>(&doc);
  const int result = import->ImportDwgDxf(call.commandId);
  import.reset();
  FinishImport(doc, before, result);
  return result;
}

int ImportForeign(DispatchCall& call) {
  CHALVDoc& doc = call.doc;
  const std::int32_t before = doc.GetEntityCount();
  auto import = std::make_unique<CHVImport>(&doc);
  // Stays 0 for an invalid importer or an unlisted command, and FinishImport then does nothing.
  int result = 0;
  if (import->IsValid()) {
    switch (call.commandId) {
      case kCmdImportXyz: result = import->ImportXyz(); break;
      case kCmdImportWmf: result = import->ImportWmf(); break;
      case kCmdImportHpgl: result = import->ImportHpgl(); break;
      case kCmdImportIges: result = import->ImportIges(); break;
      default: break;
    }
  }
  import.reset();
  FinishImport(doc, before, result);
  return result;
}

int ExportDrawing(DispatchCall& call) {
  CHALVDoc& doc = call.doc;
  const bool modified = doc.IsModified();
  auto exporter = std::make_unique<CHVExport>(&doc);
  const int result = exporter->ExportDwgDxf(call.commandId);
  // Writing a file does not change the drawing, so whatever the exporter did to the flag is
  // undone, on failure too.
  doc.SetModifiedFlag(modified);
  return result;
}

int ExportForeign(DispatchCall& call) {
  CHALVDoc& doc = call.doc;
  const bool modified = doc.IsModified();
  auto exporter = std::make_unique<CHVExport>(&doc);
  int result = 0;
  switch (call.commandId) {
    case kCmdExportWmf: result = exporter->ExportWmf(); break;
    case kCmdExportWpg: result = exporter->ExportWpg(); break;
    case CHVExport::kCmdExportAvi:
      // The capture by reference holds because the exporter is destroyed before this function
      // returns, while the caller's document lives on.
      exporter->aviOptionsPrompt = [&doc](CHVExport::AviOptions& options) { return AskAviOptions(doc, options); };
      result = exporter->ExportAvi();
      break;
    case kCmdExportIges: result = exporter->ExportIges(); break;
    case kCmdExportRib: result = exporter->ExportRib(); break;
    case kCmdExportVrml1: result = exporter->ExportVrml1(); break;
    case kCmdExportVrml2: result = exporter->ExportVrml2(); break;
    default: break;
  }
  doc.SetModifiedFlag(modified);
  return result;
}

int ImportFile(DispatchCall& call) {
  auto import = std::make_unique<CHVImport>(&call.doc);
  const std::uint16_t chosen = import->ChooseImportFile();
  if (chosen == 0) return 0;
  // DWG and DXF go through without a lookup; another format must have a dispatch case, or the
  // restart would find nothing to run.
  if (chosen != kCmdImportDwg && chosen != kCmdImportDxf && !CHALVDoc::HasDispatchCase(chosen)) {
    // A format whose reader is not part of this release says so.
    std::string text = platform::ResString(kMsgReaderMissing,
                                           "%s can't be imported yet: its reader is not part of this release.");
    if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, FormatName(chosen));
    ModalScope modal(AppMainFrame());
    call.app.ShowMessageBox(text);
    // The user has just been told, so the failure is marked as needing no further report.
    call.doc.m_engine.quietFailure = true;
    return 0;
  }
  call.restartWith = chosen;
  return 1;
}

int ExportFile(DispatchCall& call) {
  CHVExport exporter(&call.doc);
  const std::uint16_t chosen = exporter.ChooseExportFile();
  if (chosen == 0) {
    call.doc.m_engine.quietFailure = true;
    return 0;
  }
  if (chosen == CHVExport::kNoFormat) return 1;  // nothing to write
  call.restartWith = chosen;
  return 1;
}

}  // namespace dispatchcases
