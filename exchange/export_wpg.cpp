// The WPG export: the drawing as the active view shows it, as polylines and
// texts of a WordPerfect Graphics file (version 1 records) with a fixed
// map of 256 colours. Compound entities are exploded first and their
// pieces removed again; curves are flattened. The file is written beside
// the target and renamed over it when whole.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "app/halvapp.h"
#include "core/curves.h"
#include "core/entitytypes.h"
#include "core/pointbuffer.h"
#include "document/doctypes.h"
#include "document/explode.h"
#include "document/halvdoc.h"
#include "exchange/export.h"
#include "files/recognise.h"
#include "frame/curvework.h"
#include "platform/storage/outputfile.h"
#include "view/halvview.h"

namespace {

// Turns the document's entities into a stream of typed records, each with its own length.
// ExportWpg runs the dialog flow and hands the chosen path to ExportWpgFile, which opens the
// output and has WpgWriteHeader set the scale and offsets in m_wpg before any point is mapped. The
// loop then projects each exported entity through a private view, flips y, and sends it to
// WpgPolyline or WpgText, preceded by its line attributes. Those helpers share m_wpg, whose output
// pointer is only set while the export runs. Pieces added by exploding sit behind the original
// entities and are deleted by index afterwards.
const ExchangeFormat kWpgFormat = {
    {64241, "WordPerfect Graphics (*.wpg)|*.wpg|All Files (*.*)|*.*||"},
    {554, "WPG"},
    {524, ".WPG"},
    {64242, "Export WPG File"},
    {64243, "Halvorine WPG Export"},
    {0, ""},
    [] { return HalvApp() ? &HalvApp()->m_exchange.wpgFolder : nullptr; },
};

constexpr double kSpan = 32000.0;
constexpr std::uint8_t kStartData = 15, kFillAttributes = 1, kColorMap = 14, kLineAttributes = 2, kPolyline = 6,
                       kTextAttributes = 13, kText = 12, kEndData = 16;

// The record writer: type, length (one byte up to 254, else 255 and a
// word), data.
class WpgRecords {
 public:
  explicit WpgRecords(platform::OutputFile& out) : m_out(out) {}
  // The length must equal the bytes the caller then writes, as nothing checks it. A polyline of 63
  // points has 4 * 63 + 2 = 254 bytes and takes the one-byte form; 64 points give 258, written as
  // 255, 2, 1. With longForm the word is used even for a short record.
  void Begin(std::uint8_t type, std::size_t length, bool longForm = false) {
    m_out.PutByte(type);
    if (!longForm && length <= 254) {
      m_out.PutByte(static_cast<std::uint8_t>(length));
    } else {
      m_out.PutByte(255);
      m_out.PutLe16(static_cast<std::uint16_t>(length));
    }
  }
  void Byte(int v) { m_out.PutByte(static_cast<std::uint8_t>(v)); }
  void Word(int v) { m_out.PutLe16(static_cast<std::uint16_t>(v)); }

 private:
  platform::OutputFile& m_out;
};

}  // namespace

// Built once, on the first call. The index is 16 * b + j: b picks the red level and the lower or
// upper half of the green levels, j the green within that half and the blue. So 8 reds, 8 greens
// and 4 blues each combine exactly once; index 0 is black and index 255 is white.
const std::array<std::array<std::uint8_t, 3>, 256>& CHVExport::WpgColorMap() {
  static const std::array<std::array<std::uint8_t, 3>, 256> map = [] {
    std::array<std::array<std::uint8_t, 3>, 256> m{};
    std::uint8_t level[8];
    for (int k = 0; k < 8; ++k) level[k] = static_cast<std::uint8_t>(std::lround(k * 255.0 / 7.0));
    const std::uint8_t blue[4] = {0, 85, 170, 255};
    for (int b = 0; b < 16; ++b) {
      const int g0 = b < 8 ? 0 : 4;
      for (int j = 0; j < 16; ++j) {
        std::uint8_t g = 0, bl = 0;
        if (j < 8) {
          g = level[g0 + j / 2];
          bl = blue[j % 2];
        } else if (j < 12) {
          // Green runs downwards here: j = 8 takes the highest level of the half and j = 11 the
          // lowest. The order is part of the map that is written to the file, so changing it
          // changes what every stored index means.
          g = level[g0 + 11 - j];
          bl = blue[2];
        } else {
          g = level[g0 + j - 12];
          bl = blue[3];
        }
        m[static_cast<std::size_t>(16 * b + j)] = {level[b % 8], g, bl};
      }
    }
    return m;
  }();
  return map;
}

// Red is in the low byte of the colour, blue in the third. The least sum of squared differences
// wins, and on a tie the lower index stays because the comparison is strict.
int CHVExport::WpgNearestIndex(std::int32_t color) {
  const int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  const auto& map = WpgColorMap();
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 256; ++i) {
    const long dr = map[static_cast<std::size_t>(i)][0] - r, dg = map[static_cast<std::size_t>(i)][1] - g,
               db = map[static_cast<std::size_t>(i)][2] - b;
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

// Line types without a case of their own, 0 included, become style 1, the same style that the grid
// lines and the paper-coloured header attributes use.
int CHVExport::WpgLineStyle(int lineType) {
  switch (lineType) {
    case 1: return 2;
    case 2: return 5;
    case 3:
    case 8: return 4;
    case 4:
    case 7: return 6;
    case 5: return 3;
    case 6: return 7;
    default: return 1;
  }
}

// Valid only after WpgWriteHeader has set the scale and offsets. The y passed in must already be
// negated, as the header's extents are.
void CHVExport::WpgMapPoint(double x, double y, double& outX, double& outY) const {
  outX = x * m_wpg.scale + m_wpg.offsetX;
  outY = y * m_wpg.scale + m_wpg.offsetY;
}

void CHVExport::WpgLineAttributes(int colorIndex, int style, double width) {
  WpgRecords w(*m_wpg.out);
  w.Begin(kLineAttributes, 4);
  w.Byte(style);
  w.Byte(colorIndex);
  // The width is in drawing units and is scaled like the coordinates, then rounded and held within
  // an unsigned word; a width of 0 stays 0.
  w.Word(static_cast<int>(std::clamp(std::floor(width * m_wpg.scale + 0.5), 0.0, 65535.0)));
}

void CHVExport::WpgPolyline(const PointRecord* points, int count) {
  if (count < 1) return;
  // All points are converted before the record is begun, so a line that is left out leaves no
  // half-written record behind. The negated comparisons below also reject a coordinate that is not
  // a number.
  std::vector<int> xy(2 * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    double x = 0, y = 0;
    WpgMapPoint(points[i].x, points[i].y, x, y);
    // A line beyond the file's 16-bit range is left out.
    if (!(std::fabs(x) <= 32767.0) || !(std::fabs(y) <= 32767.0)) return;
    xy[2 * static_cast<std::size_t>(i)] = static_cast<int>(std::floor(x + 0.5));
    xy[2 * static_cast<std::size_t>(i) + 1] = static_cast<int>(std::floor(y + 0.5));
  }
  WpgRecords w(*m_wpg.out);
  w.Begin(kPolyline, 4 * static_cast<std::size_t>(count) + 2);
  w.Word(count);
  for (int v : xy) w.Word(v);
}

// Needs three projected points: the first is the text's position, the second gives its direction
// and the third its height, as the distance from the first. Fewer points write nothing.
void CHVExport::WpgText(const EntityRecord& record, int colorIndex, const PointRecord* points, int count,
                        std::string text) {
  if (count < 3) return;
  double x[3], y[3];
  for (int i = 0; i < 3; ++i) WpgMapPoint(points[i].x, points[i].y, x[i], y[i]);
  const double angle = std::atan2(y[1] - y[0], x[1] - x[0]);
  double height = std::hypot(x[2] - x[0], y[2] - y[0]);
  // An attribute takes its height from lineScale, or 16 when that is zero, and this value is not
  // multiplied by the map scale.
  if (record.entityType == kEntAttribute) height = record.lineScale != 0.0f ? record.lineScale : 16.0;
  // The font suffix is cut before the length limit, so it neither shows in the drawing nor uses up
  // the 260 characters.
  if (const std::size_t suffix = text.find(kTextFontSuffixMarker); suffix != std::string::npos) text.resize(suffix);
  if (text.size() > 260) text.resize(260);
  // The fraction is dropped and negative angles are wrapped, so -90 is written as 270.
  int degrees = static_cast<int>(angle * 180.0 / 3.1415926535898);
  if (degrees < 0) degrees += 360;
  degrees %= 360;
  WpgRecords w(*m_wpg.out);
  // The 22 bytes are the fields up to the angle: 2 + 2 + 10 + 2 + 3 + 1 + 2. Adding or resizing a
  // field means changing this number too.
  w.Begin(kTextAttributes, 22);
  w.Word(0xFFFF);
  w.Word(static_cast<int>(height * 1.5 + 0.5));
  for (int i = 0; i < 10; ++i) w.Byte(0);
  w.Word(0x1150);
  for (int i = 0; i < 3; ++i) w.Byte(0);
  w.Byte(colorIndex);
  w.Word(degrees);
  w.Begin(kText, text.size() + 6, true);
  w.Word(static_cast<int>(text.size()));
  w.Word(static_cast<int>(std::clamp(x[0], -32768.0, 32767.0)));
  w.Word(static_cast<int>(std::clamp(y[0], -32768.0, 32767.0)));
  m_wpg.out->Put(text);
}

void CHVExport::WpgWriteHeader(double x0, double y0, double x1, double y1) {
  // An axis without extent gets the full span, which avoids a division by zero and lets the other
  // axis decide the scale.
  if (x1 == x0) {
    x0 = 0;
    x1 = kSpan;
  }
  if (y1 == y0) {
    y0 = 0;
    y1 = kSpan;
  }
  // One scale for both axes keeps the proportions. A drawing of 640 by 320 gives min(50, 100) = 50
  // and so fills 32000 by 16000. With the offsets, the corner x0, y0 lands on 18, 36 and the far
  // side stays below WpgPolyline's limit of 32767.
  m_wpg.scale = std::min(kSpan / (x1 - x0), kSpan / (y1 - y0));
  m_wpg.offsetX = 18 - x0 * m_wpg.scale;
  m_wpg.offsetY = 36 - y0 * m_wpg.scale;
  platform::OutputFile& out = *m_wpg.out;
  const std::uint8_t header[16] = {0xFF, 'W', 'P', 'C', 16, 0, 0, 0, 1, 22, 1, 0, 0, 0, 0, 0};
  out.Write(header, sizeof header);
  double mx0 = 0, my0 = 0, mx1 = 0, my1 = 0;
  WpgMapPoint(x0, y0, mx0, my0);
  WpgMapPoint(x1, y1, mx1, my1);
  WpgRecords w(out);
  w.Begin(kStartData, 6);
  w.Byte(1);
  w.Byte(0);
  w.Word(static_cast<int>(std::floor(std::fabs(mx1 - mx0) + 0.5)));
  w.Word(static_cast<int>(std::floor(std::fabs(my1 - my0) + 0.5)));
  w.Begin(kFillAttributes, 2);
  w.Byte(0);
  w.Byte(0);
  // 772 bytes are the two words, 4 bytes, and 256 colours of 3 bytes each.
  w.Begin(kColorMap, 772, true);
  w.Word(0);
  w.Word(256);
  for (const auto& c : WpgColorMap()) out.Write(c.data(), 3);
  WpgLineAttributes(WpgNearestIndex(AppPaperColor()), 1, 1.0);
}

int CHVExport::ExportWpgFile(const std::string& path, const CHALVView* sourceView) {
  // Open and commit failures fill this text; a cancelled export returns 0 and leaves it empty.
  m_lastError.clear();
  if (!document) return 0;
  CHALVApp* app = HalvApp();
  const bool selectedOnly = app && app->m_exchange.exportSelectedOnly;
  // The view's projection on a copy of its own.
  CHALVView view(document);
  PictureSize size{1000, 1000};
  if (sourceView && sourceView->clientWidth > 0 && sourceView->clientHeight > 0)
    size = PictureSize{sourceView->clientWidth, sourceView->clientHeight};
  StartPictureView(view, sourceView, size);

  platform::OutputFile out;
  if (!out.Open(path)) {
    m_lastError = out.ErrorText();
    return 0;
  }
  // The helpers write through this pointer to a local object, so it must be cleared before the
  // function ends.
  m_wpg.out = &out;
  double rect[4];
  document->ComputeViewExtents(view, rect, 0, 0);
  // The points are written with y negated, so the extents are negated as well, which swaps the
  // lower and upper y.
  WpgWriteHeader(rect[0], -rect[3], rect[2], -rect[1]);

  PointWorkBuffer buffer;
  if (!buffer.IsValid()) return 0;
  // Entities from this index on are the exploded pieces, so the count has to be taken before the
  // first explode call.
  const std::int32_t before = document->GetEntityCount();
  // The type lists end with a zero. Symbols are exploded first, so that what they yield is already
  // in the document when the later passes run.
  const char symbols[] = {static_cast<char>(kEntSymbol), 0};
  const char dimensions[] = {75, 74, 77, 80, 76, 81, 79, 78, 0};
  const char pieces[] = {static_cast<char>(kEntPointMark), static_cast<char>(kEntArrow), static_cast<char>(kEntText3D),
                         static_cast<char>(kEntTextArc), static_cast<char>(kEntHatch), 0};
  ExplodeDocumentEntities(*document, symbols, 0, 0, &view);
  ExplodeDocumentEntities(*document, dimensions, 0, 0, &view);
  ExplodeDocumentEntities(*document, pieces, 0, 0, &view);
  const std::int32_t background = WpgNearestIndex(AppPaperColor());
  // Counted again after exploding, so that the loop reaches the pieces.
  const std::int32_t count = document->GetEntityCount();
  bool cancelled = false;
  PointRecord* p = buffer.data();
  for (std::int32_t i = 0; i < count; ++i) {
    if (!progress.Poll(static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(count))) {
      cancelled = true;
      break;
    }
    EntityRecord r;
    document->GetEntityRecord(i, r);
    if (!(document->GetLayerStatus(r.layer) & kLayerVisible)) continue;
    if (selectedOnly && !(r.mark & kMarkSelected)) continue;
    int colorIndex = WpgNearestIndex(r.color);
    // The comparison is by map index, so a colour merely close to the paper's is inverted too.
    // White on white paper becomes black.
    if (colorIndex == background) colorIndex = WpgNearestIndex(r.color ^ 0x00FFFFFF);
    const unsigned type = r.entityType;
    // Only half the buffer is filled from the document, since the curve expansion below works in
    // place and needs room for more points.
    int n = std::min<int>(r.pointCount, PointWorkBuffer::kCapacity / 2);
    const auto project = [&](int points) {
      view.WorldToViewArray(p, p, points, false);
      for (int k = 0; k < points; ++k) p[k].y = -p[k].y;
    };
    // The header's point count is the number of rows, stored as the entities right after it. They
    // take the header's colour, layer test and selection test. The loop index is not moved past
    // them; the type filter below skips rows when the loop reaches them.
    if (type == kEntGridHeader) {
      // Each row, then each column through the rows.
      const int rows = r.pointCount;
      std::vector<std::vector<PointRecord>> grid;
      for (int row = 1; row <= rows && i + row < count; ++row) {
        EntityRecord rr;
        document->GetEntityRecord(i + row, rr);
        const int m = std::min<int>(rr.pointCount, PointWorkBuffer::kCapacity / 2);
        document->GetEntityPointRange(i + row, 0, m, p);
        project(m);
        grid.emplace_back(p, p + m);
        WpgLineAttributes(colorIndex, 1, 0.0);
        WpgPolyline(p, m);
      }
      const std::size_t columns = grid.empty() ? 0 : grid.front().size();
      for (std::size_t c = 0; c < columns; ++c) {
        std::vector<PointRecord> column;
        // The first row sets the number of columns; a shorter row adds no point, and the line
        // joins its neighbours directly.
        for (const auto& row : grid)
          if (c < row.size()) column.push_back(row[c]);
        WpgLineAttributes(colorIndex, 1, 0.0);
        WpgPolyline(column.data(), static_cast<int>(column.size()));
      }
      continue;
    }
    const bool curve = type == kEntCircleArc || type == kEntEllipse || type == kEntEllipseArc5 ||
                       type == kEntEllipseArc || type == kEntCurve || type == kEntBezier || type == kEntBezierCurve;
    // This also drops the originals of exploded symbols, arrows and hatches, whose pieces are
    // exported in their place.
    if (!curve && type != kEntVector && type != kEntText2D && type != kEntAttribute && type != kEntPlane) continue;
    document->GetEntityPointRange(i, 0, n, p);
    switch (type) {
      case kEntCircleArc: ExpandArc(p, n, 18); break;
      case kEntEllipse:
      case kEntEllipseArc5:
      case kEntEllipseArc: ExpandEllipse(static_cast<int>(type), p, n, 18); break;
      case kEntCurve: ExpandSplineCurve(p, n, nullptr, 200); break;
      case kEntBezier: ExpandBezierPoints(p, n, 36); break;
      case kEntBezierCurve: ExpandBezierChain(p, n, 36); break;
      default: break;
    }
    if (IsCurveEntityType(static_cast<int>(type)))
      WpgLineAttributes(colorIndex, WpgLineStyle(std::max<int>(r.lineType, 0)), r.lineThickness);
    else
      WpgLineAttributes(colorIndex, 1, 0.0);
    // Projection follows the expansion, so curves are flattened in drawing coordinates and n is by
    // now the expanded count.
    project(n);
    if (type == kEntText2D || type == kEntAttribute) {
      std::string text;
      document->GetEntityTextCString(i, text);
      WpgText(r, colorIndex, p, n, text);
    } else {
      WpgPolyline(p, n);
    }
  }
  // The exploded pieces go again.
  for (std::int32_t i = before; i < document->GetEntityCount(); ++i) document->SetEntityFlags(i, 0x80);
  // A cancelled loop breaks out instead of returning, so the document loses the pieces in that
  // case too.
  if (document->GetEntityCount() > before) document->DeleteMarkedEntities(0x80, 1);
  m_wpg.out = nullptr;
  if (cancelled || !progress.PollNow(static_cast<std::uint64_t>(count), static_cast<std::uint64_t>(count))) {
    out.Discard();
    return 0;
  }
  // Written through the local object, as m_wpg.out is already cleared.
  WpgRecords(out).Begin(kEndData, 0);
  if (!out.Commit()) {
    m_lastError = out.ErrorText();
    return 0;
  }
  return 1;
}

int CHVExport::ExportWpg() {
  ExportFlow flow(*this, kWpgFormat);
  if (!flow.ChooseFile()) return 0;
  flow.ShowProgress();
  return flow.Finish(ExportWpgFile(flow.Path(), document->ActiveDrawingView()));
}
