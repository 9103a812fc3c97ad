// The RIB export: the drawing's surfaces for a renderer, as a RenderMan
// Interface Bytestream text: a fixed camera and light, then one coloured
// Polygon per plane and per grid cell. Symbols are exploded first, so the
// planes inside them are written too, and their pieces removed again.
#include <algorithm>
#include <ctime>

#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "document/doctypes.h"
#include "document/explode.h"
#include "document/halvdoc.h"
#include "exchange/export.h"
#include "exchange/textout.h"
#include "platform/storage/outputfile.h"

namespace {

// The lambda looks the folder up when it is called and gives null while there is no application
// object, so this constant holds no pointer into the application.
const ExchangeFormat kRibFormat = {
    {64244, "RenderMan (*.rib)|*.rib|All Files (*.*)|*.*||"},
    {555, "RIB"},
    {525, ".RIB"},
    {64245, "Export RIB File"},
    {64246, "Halvorine RIB Export"},
    {0, ""},
    [] { return HalvApp() ? &HalvApp()->m_exchange.ribFolder : nullptr; },
};

}  // namespace

void CHVExport::WriteRibHeader(TextOut& out, const std::string& scene) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%m/%d/%y, %H:%M:%S", &local);
  out.Put("##RenderMan RIB-Structure 1.0\n");
  out.Put("##Scene ");
  // A line end in the name would end the comment early.
  std::string name = scene;
  std::replace_if(name.begin(), name.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  out.Put(name);
  out.Put("\n##Creator: Halvorine File Translator\n##Creation Date: ");
  out.Put(stamp);
  // Transforms ahead of WorldBegin place the world before the camera, and the one written last
  // acts on the points first: 30 degrees about y, then -15 about x, then 2000 along z. Swapping
  // the lines would swing the drawing around the camera.
  out.Put("\nversion 3.03\n"
          "Display \"RenderMAN\" \"framebuffer\" \"rgb\"\n"
          "Format 256 192 1\n"
          "LightSource \"distantlight\" 1\n"
          "Projection \"perspective\" \"fov\" [30]\n"
          "Translate 0.0 0.0 2000.0\n"
          "Rotate -15.0 1.0 0.0 0.0\n"
          "Rotate 30.0 0.0 1.0 0.0\n"
          "WorldBegin\n");
}

// Red sits in the lowest byte, then green, then blue; the top byte is ignored. 0x000080FF gives
// 255, 128 and 0, so 1.0, about 0.5 and 0.0.
void CHVExport::WriteRibColor(TextOut& out, std::int32_t color) {
  out.Put("Color [");
  out.Triple((color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, ((color >> 16) & 0xFF) / 255.0, 1, ' ', "]\n");
}

void CHVExport::WriteRibPolygon(TextOut& out, const PointRecord* points, int count) {
  out.Put("Polygon \"P\" [\n");
  for (int i = 0; i < count; ++i) out.Triple(points[i].x, points[i].y, points[i].z, 5, ' ', "\n");
  out.Put("]\n");
}

// The rows are the entities right after the header. With the header at 10 and 4 rows they are 11
// to 14, last is 14, and r runs from 11 to 13, so r + 1 is still a row. The entity count caps this
// when fewer rows follow than the header states.
void CHVExport::WriteRibGrid(TextOut& out, std::int32_t header, PointRecord* buffer) {
  const std::int32_t rows = document->GetEntityPointCount(header);
  const std::int32_t last = std::min<std::int32_t>(header + rows, document->GetEntityCount() - 1);
  for (std::int32_t r = header + 1; r < last; ++r) {
    // A cell needs its corners in both rows.
    const int columns = std::min(document->GetEntityPointCount(r), document->GetEntityPointCount(r + 1)) - 1;
    for (int c = 0; c < columns; ++c) {
      std::int32_t n = 0;
      document->GetGridCellPolygon(buffer, n, r, c);
      WriteRibPolygon(out, buffer, n);
    }
  }
}

int CHVExport::ExportRibFile(const std::string& path) {
  m_lastError.clear();
  if (!document) return 0;
  CHALVDoc& doc = *document;
  CHALVApp* app = HalvApp();
  const bool selectedOnly = app && app->m_exchange.exportSelectedOnly;
  platform::OutputFile file;
  if (!BeginTextExport(file, path)) return 0;
  PointWorkBuffer buffer;
  if (!buffer.IsValid()) return 0;
  // Counted before anything is exploded, so EndTextExport can tell the drawing's own entities from
  // the pieces added behind them.
  const std::int32_t before = doc.GetEntityCount();
  bool ok = true;
  {
    // The inner block ends the writer's life before EndTextExport takes the file.
    TextOut out(file);
    WriteRibHeader(out, path);
    const char symbols[] = {static_cast<char>(kEntSymbol), 0};
    ExplodeDocumentEntities(doc, symbols, 0, 0);
    // Taken after the explosion, so the loop reaches the pieces as well.
    const std::int32_t count = doc.GetEntityCount();
    for (std::int32_t i = 0; i < count; ++i) {
      if (!progress.Poll(static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(count))) {
        ok = false;
        break;
      }
      EntityRecord r;
      doc.GetEntityRecord(i, r);
      // Grid rows are passed over here because their header writes them.
      if (r.entityType != kEntPlane && r.entityType != kEntGridHeader) continue;
      if (!(doc.GetLayerStatus(r.layer) & kLayerVisible)) continue;
      if (selectedOnly && !(r.mark & kMarkSelected)) continue;
      WriteRibColor(out, r.color);
      if (r.entityType == kEntPlane) {
        // A plane with more points than the buffer holds is cut to its first kCapacity points.
        const int n = std::min<int>(r.pointCount, PointWorkBuffer::kCapacity);
        doc.GetEntityPointRange(i, 0, n, buffer.data());
        WriteRibPolygon(out, buffer.data(), n);
      } else {
        WriteRibGrid(out, i, buffer.data());
      }
    }
    // A cancelled export leaves the world block open and reports ok as false to EndTextExport.
    if (ok) out.Put("WorldEnd\n");
  }
  return EndTextExport(doc, before, ok, file);
}

int CHVExport::ExportRib() {
  ExportFlow flow(*this, kRibFormat);
  if (!flow.ChooseFile()) return 0;
  flow.ShowProgress();
  return flow.Finish(ExportRibFile(flow.Path()));
}
