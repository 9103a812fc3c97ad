// The WMF export: the drawing as the active view shows it, drawn by the
// entity drawers into a metafile context through a copy of that view
// zoomed so that the drawing's larger side spans about 10000 logical
// units, behind a placeable header, written beside the target and renamed
// over it when whole.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "document/doctypes.h"
#include "document/extents.h"
#include "document/halvdoc.h"
#include "exchange/export.h"
#include "files/recognise.h"
#include "platform/draw/wmfplay.h"
#include "platform/draw/wmfwriter.h"
#include "platform/storage/outputfile.h"
#include "view/draw/drawcontext.h"
#include "view/draw/drawentity.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace {

const ExchangeFormat kWmfExportFormat = {
    {64077, "Windows Metafile (*.wmf)|*.wmf|All Files (*.*)|*.*||"},
    {547, "WMF"},
    {517, ".WMF"},
    {64078, "Save Windows Metafile"},
    {64079, "Halvorine Metafile Export"},
    {0, ""},
    [] { return HalvApp() ? &HalvApp()->m_exchange.wmfFolder : nullptr; },
};

constexpr double kSpan = 10000.0;
constexpr double kMarginShare = 0.04;
constexpr std::uint16_t kUnitsPerInch = 576;

// The character set of a stored text's font part (0 without one).
int TextCharSet(const std::string& text) {
  const std::size_t marker = text.find(kTextFontSuffixMarker);
  // The marker, weight (3), italic (1), then the set (3 digits).
  if (marker == std::string::npos || text.size() < marker + 8) return 0;
  return std::atoi(text.substr(marker + 5, 3).c_str());
}

bool IsTextType(unsigned type) {
  return type == kEntText3D || type == kEntText2D || type == kEntAttribute || type == kEntTextArc;
}

}  // namespace

void CHVExport::WmfPlaceableHeader(int width, int height, std::uint8_t (&out)[22]) {
  const std::uint16_t words[10] = {
      static_cast<std::uint16_t>(platform::kPlaceableWmfKey & 0xFFFF),
      static_cast<std::uint16_t>(platform::kPlaceableWmfKey >> 16),
      0,
      0,
      0,
      static_cast<std::uint16_t>(width),
      static_cast<std::uint16_t>(height),
      kUnitsPerInch,
      0,
      0};
  std::uint16_t sum = 0;
  for (int i = 0; i < 10; ++i) {
    out[2 * i] = static_cast<std::uint8_t>(words[i]);
    out[2 * i + 1] = static_cast<std::uint8_t>(words[i] >> 8);
    sum ^= words[i];
  }
  out[20] = static_cast<std::uint8_t>(sum);
  out[21] = static_cast<std::uint8_t>(sum >> 8);
}

CHVExport::WmfFrame CHVExport::FitWmfFrame(CHALVView& view) const {
  WmfFrame frame;
  double min[3], max[3];
  // The drawing's size in the view without the widening the extents query
  // adds (2 on every side; an axis of no extent is given 1).
  const auto measure = [&](double& w, double& h) {
    document->ComputeDrawingExtents(view, min, max, 0, 0);
    w = std::max(0.0, std::fabs(max[0] - min[0]) - 2.0 * kExtentsWidening);
    h = std::max(0.0, std::fabs(max[1] - min[1]) - 2.0 * kExtentsWidening);
  };
  const auto fit = [](double w, double h) {
    double scale = 0.0;
    if (w > 0.0) scale = kSpan / w;
    if (h > 0.0) scale = scale > 0.0 ? std::min(scale, kSpan / h) : kSpan / h;
    return std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
  };
  const double zoom = view.currentView.viewZoom;
  double w = 0.0, h = 0.0;
  measure(w, h);
  double scale = fit(w, h);
  view.currentView.viewZoom = zoom * scale;
  view.BuildViewTransform();
  measure(w, h);
  if (w <= 1.0 && h <= 1.0) {
    // Zoomed in, the drawing is still no larger than the extents' filler: a
    // drawing of no width and no height keeps the view's scale.
    scale = 1.0;
  } else {
    // Once more from the zoomed size, which the fixed widening no longer
    // pulls off the span.
    scale *= fit(w, h);
  }
  view.currentView.viewZoom = zoom * scale;
  view.BuildViewTransform();
  document->ComputeDrawingExtents(view, min, max, 0, 0);
  frame.scale = scale;
  const double fw = std::fabs(max[0] - min[0]), fh = std::fabs(max[1] - min[1]);
  frame.width = static_cast<int>(std::min(fw, 30000.0));
  frame.height = static_cast<int>(std::min(fh, 30000.0));
  frame.margin = static_cast<int>(kMarginShare * std::max(frame.width, frame.height));
  frame.originX = min[0];
  frame.originY = min[1];
  return frame;
}

int CHVExport::ExportWmfFile(const std::string& path, const CHALVView* sourceView) {
  m_lastError.clear();
  if (!document) return 0;
  CHALVApp* app = HalvApp();
  const bool selectedOnly = app && app->m_exchange.exportSelectedOnly;

  // A view of its own: the live one is never zoomed.
  CHALVView view(document);
  PictureSize size{1000, 1000};
  if (sourceView && sourceView->clientWidth > 0 && sourceView->clientHeight > 0)
    size = PictureSize{sourceView->clientWidth, sourceView->clientHeight};
  StartPictureView(view, sourceView, size);
  const WmfFrame frame = FitWmfFrame(view);
  lastWmfFrame = frame;

  platform::OutputFile out;
  if (!out.Open(path)) {
    m_lastError = out.ErrorText();
    return 0;
  }
  std::uint8_t header[22];
  WmfPlaceableHeader(frame.width, frame.height, header);
  out.Write(header, sizeof header);
  const int m = frame.margin;
  platform::WmfWriterDC dc(out, platform::IntRect{-m, -m, frame.width + m, frame.height + m});

  PointWorkBuffer buffer;
  if (!buffer.IsValid()) return 0;
  const std::int32_t metafileOutput = document->m_nMetafileOutput;
  const std::int32_t exportDrawing = document->m_nExportDrawing;
  document->m_nMetafileOutput = 1;
  document->m_nExportDrawing = 1;
  view.printOffset[0] = frame.originX;
  view.printOffset[1] = frame.originY;
  const std::int32_t paper = AppPaperColor();
  const DrawContext context = DrawContextOf(app);
  const std::int32_t count = document->GetEntityCount();
  bool cancelled = false;
  for (std::int32_t i = 0; i < count; ++i) {
    if (!progress.Poll(static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(count))) {
      cancelled = true;
      break;
    }
    EntityRecord r;
    document->GetEntityRecord(i, r);
    if (r.entityType == kEntGridRow || (r.mark & kMarkNeverDrawn)) continue;
    if (!(document->GetLayerStatus(r.layer) & kLayerVisible)) continue;
    if (selectedOnly && !(r.mark & kMarkSelected)) continue;
    // An entity of the paper's colour would vanish: it takes the inverse.
    const auto color = static_cast<platform::ColorRef>(VisibleOnPaperColor(&dc, r.color, paper));
    dc.SelectPen(platform::SolidPen(color, CHALVDoc::GetPenWidth(r.entityType, r.lineThickness)));
    dc.SelectBrush(platform::SolidBrush(color));
    dc.SetTextColor(color);
    dc.SetBkMode(platform::kTransparent);
    if (IsTextType(r.entityType)) {
      std::string text;
      document->GetEntityTextCString(i, text);
      dc.SetTextCharSet(TextCharSet(text) == platform::kWmfCharSetSymbol ? platform::kWmfCharSetSymbol
                                                                         : platform::kWmfCharSetWestern);
    }
    DrawStoredEntity(context, &dc, &view, i, r, 0, 0, &buffer);
  }
  document->m_nMetafileOutput = metafileOutput;
  document->m_nExportDrawing = exportDrawing;
  if (cancelled || !progress.PollNow(static_cast<std::uint64_t>(count), static_cast<std::uint64_t>(count))) {
    out.Discard();
    return 0;
  }
  if (!dc.Finish() || !out.Commit()) {
    m_lastError = out.ErrorText();
    return 0;
  }
  return 1;
}

int CHVExport::ExportWmf() {
  ExportFlow flow(*this, kWmfExportFormat);
  if (!flow.ChooseFile()) return 0;
  flow.ShowProgress();
  {
    // Every view up to date first, as the user sees the drawing.
    CHALVZoom zoom(document);
    zoom.UpdateAllViewsNow();
  }
  return flow.Finish(ExportWmfFile(flow.Path(), document->ActiveDrawingView()));
}
