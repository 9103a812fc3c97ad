// The export object: the Export dialog's choice of format and the routines
// the writers share.
#include "exchange/export.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/halvapp.h"
#include "core/plane.h"
#include "document/halvdoc.h"
#include "ui/dialogs/exchange/exchangedialogs.h"
#include "exchange/import.h"
#include "frame/mainframe.h"
#include "frame/progress.h"
#include "platform/dwg/dxfdrawing.h"
#include "platform/storage/outputfile.h"
#include "platform/system/stringtable.h"

namespace {

// Turns a file name or the Export dialog's answer into an export command, and gives the writers
// their common steps. ChooseExportFile passes the chosen name through SaveExportPath and
// CommandFromExtension, so the extension decides both the remembered folder and the command
// returned. A text writer runs between BeginTextExport and EndTextExport on one OutputFile, and
// their error texts land in m_lastError. IsConvexPolygon, MeasureTextWidth and DwgLayerName serve
// the entity writers.
constexpr unsigned kExportFilterString = 64373;
constexpr unsigned kExportTitleString = 64374;
constexpr unsigned kDxfExtensionString = 516;

// The active document's title up to its first '.' or ':'.
std::string TitleStem(const CHALVDoc* doc) {
  if (!doc) return std::string();
  std::string title = doc->GetTitle();
  // "Plan.v2:1" gives "Plan"; a title that begins with a dot gives an empty stem, which leaves the
  // bare extension as the proposed name.
  const std::size_t cut = title.find_first_of(".:");
  if (cut != std::string::npos) title.resize(cut);
  return title;
}

}  // namespace

CHVExport::CHVExport(CHALVDoc* doc) : document(doc) {}
CHVExport::~CHVExport() = default;

std::uint16_t CHVExport::CommandFromExtension(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) return kNoFormat;
  std::string extension = fileName.substr(dot + 1);
  // toupper is undefined for negative values, so a char above 127 has to pass through unsigned
  // char first.
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Row {
    const char* text;
    std::uint16_t command;
  };
  // The first row found inside the extension wins. A name ending in a dot has an empty extension,
  // matches no row and ends as kNoFormat.
  static constexpr Row kRows[] = {{"DXF", 10331}, {"WRL", 10407}, {"WPG", 10218}, {"RIB", 10421},
                                  {"IGS", 10355}, {"WMF", 10126}, {"DWG", 10543}};
  for (const Row& r : kRows)
    if (extension.find(r.text) != std::string::npos) return r.command;
  return kNoFormat;
}

void CHVExport::SaveExportPath(const std::string& fileName) {
  CHALVApp* app = HalvApp();
  if (!app) return;
  std::string* folder = nullptr;
  switch (CommandFromExtension(fileName)) {
    case kCmdExportDxf: folder = &app->m_exchange.dxfFolder; break;
    case kCmdExportDwg: folder = &app->m_exchange.dwgFolder; break;
    case 10407: folder = &app->m_strPathDir[kVRMLDir]; break;
    case 10218: folder = &app->m_exchange.wpgFolder; break;
    case 10126: folder = &app->m_exchange.wmfFolder; break;
    case 10355: folder = &app->m_exchange.igesFolder; break;
    case 10421: folder = &app->m_exchange.ribFolder; break;
    default: return;
  }
  CHALVApp::GetPathDirectory(fileName, *folder);
}

std::uint16_t CHVExport::ChooseExportFile() {
  CHALVApp* app = HalvApp();
  CMainFrame* frame = AppMainFrame();
  filePath = TitleStem(document) + platform::ResString(kDxfExtensionString, ".DXF");
  bool unattached = false;
  CExportFileDialog dialog(app ? app->m_exchange.exportSelectedOnly : unattached,
                           document && document->HasSelection());
  dialog.request.save = true;
  dialog.request.title = platform::ResString(kExportTitleString, "Export File");
  dialog.request.flags = platform::kOfnHideReadOnly | platform::kOfnEnableTemplate;
  dialog.request.filters = platform::ParseFilterText(platform::ResString(
      kExportFilterString,
      "DXF Format (*.dxf)|*.dxf|AutoCAD DWG (*.dwg)|*.dwg|IGES format (*.igs)|*.igs|RIB format (*.rib)|*.rib|"
      "VRML format (*.wrl)|*.wrl|WPG format (*.wpg)|*.wpg|WMF format (*.wmf)|*.wmf||All Files (*.*)|*.*||"));
  dialog.request.defaultExtension = "DXF";
  dialog.request.initialName = filePath;
  if (app) dialog.request.startFolder = app->m_exchange.dxfFolder;
  bool confirmed = false;
  {
    ModalScope modal(frame);
    confirmed = dialog.Run(frame ? frame->Window() : nullptr, app ? app->m_fileDialogPresenter : platform::FileDialogPresenter{});
  }
  // A cancelled dialog keeps every remembered folder as it was.
  if (!confirmed) return 0;
  SaveExportPath(dialog.fileName);
  filePath = dialog.fileName;
  if (document) document->SetCommandText(filePath);
  // May be kNoFormat, which is not the 0 of a cancel: the folders were then left alone, but the
  // command text is already set.
  return CommandFromExtension(filePath);
}

void CHVExport::ExtrusionMatrix(const double* direction, DxfMatrix& m) {
  ArbitraryAxisFrame(direction[0], direction[1], direction[2], m, true);
}

// The result is the x of the box's second corner. The import object is built on the first call and
// kept for the later ones.
double CHVExport::MeasureTextWidth(double height, const std::string& text) {
  // One measurement for imports and exports: the import object's.
  if (!m_measure) m_measure = std::make_unique<CHVImport>(document);
  double x[4], y[4];
  int count = 0;
  m_measure->MeasureTextBox(x, y, height, text, count);
  return x[1];
}

bool CHVExport::BeginTextExport(platform::OutputFile& file, const std::string& path) {
  if (file.Open(path)) return true;
  m_lastError = file.ErrorText();
  return false;
}

int CHVExport::EndTextExport(CHALVDoc& doc, std::int32_t firstPiece, bool written, platform::OutputFile& file) {
  // The pieces go whether or not the file was written. With firstPiece 120 and 135 entities now,
  // 120 to 134 are marked, so firstPiece must be the count taken before the first piece was added.
  for (std::int32_t i = firstPiece; i < doc.GetEntityCount(); ++i) doc.SetEntityFlags(i, 0x80);
  if (doc.GetEntityCount() > firstPiece) doc.DeleteMarkedEntities(0x80, 1);
  if (!written) {
    file.Discard();
    return 0;
  }
  if (!file.Commit()) {
    m_lastError = file.ErrorText();
    return 0;
  }
  return 1;
}

bool CHVExport::IsConvexPolygon(PointRecord* p, int& count) {
  if (count < 1) return false;
  const PointRecord& first = p[0];
  const PointRecord& last = p[count - 1];
  // An open ring gains a point, so a triangle reaches the tests below with count 4 and needs no
  // turn test.
  if (last.x != first.x || last.y != first.y || last.z != first.z) p[count++] = first;
  if (count <= 3) return false;
  if (count == 4) return true;
  PlaneRotation rotation{};
  if (!PolygonPlaneRotation(p, count, &rotation, 1)) return false;
  RotatePointsToPlane(p, count, rotation, 1, 0.0);
  double ex = p[1].x - p[0].x, ey = p[1].y - p[0].y;
  int sign = 0;
  bool convex = true;
  for (int i = 0; i + 2 < count && convex; ++i) {
    const double dx = p[i + 2].x - p[i + 1].x, dy = p[i + 2].y - p[i + 1].y;
    // Cross product of two successive edges: its sign is the direction of the turn. In a unit
    // square (1, 0) then (0, 1) gives 1 * 1 - 0 * 0 = 1, a left turn; one turn of the other sign
    // settles the answer.
    const double turn = ex * dy - ey * dx;
    ex = dx;
    ey = dy;
    if (turn == 0.0) continue;
    const int s = turn > 0.0 ? 1 : -1;
    if (sign == 0) sign = s;
    else if (s != sign) convex = false;
  }
  // Reached after a failed turn test too, because the loop ends by its flag and not by a return:
  // the caller's points have to come back out of the plane.
  RotatePointsFromPlane(p, count, rotation, 1, 0.0);
  return convex;
}

std::string CHVExport::DwgLayerName(int layer) const {
  const std::string name = document ? document->GetLayerName(layer) : std::string();
  return name.empty() ? std::to_string(layer) : std::to_string(layer) + " " + name;
}
