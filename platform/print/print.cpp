/*
 * Lists printers, prints jobs and runs the system's print dialogs. A PrinterRecord is turned into
 * a QPrinter, which gives metrics and, for system printers, the device to paint on; jobs to a file
 * use the QPrinter for measures and send the drawing to a PdfWriter. PrintJob keeps one Painter
 * state and lends it to the PrinterDC of the current page, whose drawing methods choose the road
 * by its `pdf` pointer. Lines are gathered in that state and stroked together, so a method that
 * paints or changes the clip flushes them first. The context must be gone before its page is
 * ended, since its destructor strokes the last lines.
 */
#include "platform/print/print.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegion>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/draw/bitmap.h"
#include "platform/draw/image.h"
#include "platform/draw/image_qt.h"
#include "platform/print/pdfwriter.h"
#include "platform/system/textconvert.h"
#include "platform/draw/textdraw.h"

namespace platform {

namespace {

constexpr float kMmPerInch = 25.4f;
constexpr float Mm(float mm) { return mm / kMmPerInch; }
// MetricsOf reports this for system printers that can make copies; Qt says whether they can, not
// how many.
constexpr int kSystemMaxCopies = 30000;

// Height x width of the paper codes 1..41, portrait.
constexpr std::array<PaperInches, 41> kPaperTable = {{
    {11.0f, 8.5f},            // 1 letter
    {11.0f, 8.5f},            // 2 letter small
    {17.0f, 11.0f},           // 3 tabloid
    {11.0f, 17.0f},           // 4 ledger
    {14.0f, 8.5f},            // 5 legal
    {8.5f, 5.5f},             // 6 statement
    {10.5f, 7.5f},            // 7 executive
    {Mm(420), Mm(297)},       // 8 A3
    {Mm(297), Mm(210)},       // 9 A4
    {Mm(297), Mm(210)},       // 10 A4 small
    {Mm(210), Mm(148)},       // 11 A5
    {Mm(354), Mm(250)},       // 12 B4
    {Mm(257), Mm(182)},       // 13 B5
    {13.0f, 8.5f},            // 14 folio
    {Mm(275), Mm(215)},       // 15 quarto
    {14.0f, 10.0f},           // 16 10x14
    {17.0f, 11.0f},           // 17 11x17
    {11.0f, 8.5f},            // 18 note
    {8.875f, 3.875f},         // 19 envelope #9
    {9.5f, 4.125f},           // 20 envelope #10
    {10.375f, 4.5f},          // 21 envelope #11
    {11.0f, 4.5f},            // 22 envelope #12
    {11.5f, 5.0f},            // 23 envelope #14
    {22.0f, 17.0f},           // 24 C sheet
    {34.0f, 22.0f},           // 25 D sheet
    {48.0f, 36.0f},           // 26 E sheet
    {Mm(220), Mm(110)},       // 27 envelope DL
    {Mm(229), Mm(162)},       // 28 envelope C5
    {Mm(458), Mm(324)},       // 29 envelope C3
    {Mm(324), Mm(229)},       // 30 envelope C4
    {Mm(162), Mm(114)},       // 31 envelope C6
    {Mm(229), Mm(114)},       // 32 envelope C65
    {Mm(353), Mm(250)},       // 33 envelope B4
    {Mm(250), Mm(176)},       // 34 envelope B5
    {Mm(125), Mm(176)},       // 35 envelope B6
    {Mm(230), Mm(110)},       // 36 envelope Italy
    {7.5f, 3.875f},           // 37 envelope Monarch
    {6.5f, 3.625f},           // 38 envelope 6 3/4
    {11.0f, 14.875f},         // 39 US standard fanfold
    {12.0f, 8.5f},            // 40 German standard fanfold
    {13.0f, 8.5f},            // 41 German legal fanfold
}};

// Passes the length along, since a string_view need not end in a null character.
QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QColor ToQColor(ColorRef color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }

// The page size of a paper code: Qt's size of that code where it has one,
// else the table's size as a custom page.
QPageSize PageSizeFor(int paperCode) {
  // Qt answers Custom for a code it does not know. The table is tried next, and Letter is the last
  // resort.
  const QPageSize::PageSizeId id = QPageSize::id(paperCode);
  if (id != QPageSize::Custom) return QPageSize(id);
  if (std::optional<PaperInches> p = PaperTableSize(paperCode))
    return QPageSize(QSizeF(p->width, p->height), QPageSize::Inch);
  return QPageSize(QPageSize::Letter);
}

// A printer set up from the record, or null when the record's printer is
// not there. The built-in printer writes PDF without margins.
std::unique_ptr<QPrinter> MakePrinter(const PrinterRecord& record) {
  // Used for jobs, metrics and dialogs alike, so what it sets here is where the dialogs start
  // from.
  std::unique_ptr<QPrinter> printer;
  if (IsBuiltInPdfPrinter(record)) {
    printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setResolution(kPdfPrinterDpi);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Inch);
  } else {
    const QPrinterInfo info = QPrinterInfo::printerInfo(ToQString(record.device));
    if (info.isNull()) return nullptr;
    printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  }
  // A code outside the table leaves the paper size that the printer came with.
  if (record.paperCode >= 1 && record.paperCode <= static_cast<int>(kPaperTable.size()))
    printer->setPageSize(PageSizeFor(record.paperCode));
  printer->setPageOrientation(record.orientation == kOrientLandscape ? QPageLayout::Landscape
                                                                      : QPageLayout::Portrait);
  // The origin is then the corner of the printable area, in line with the resolution and offset
  // that MetricsOf reports.
  printer->setFullPage(false);
  // The job makes no copies of its own: the print loop repeats pages.
  printer->setCopyCount(1);
  return printer;
}

// The paper's own size in points, from the size as its definition gives it
// (A4 210 x 297 mm): Qt's sizes in points and inches are rounded (595 x 842
// points, 8.27 x 11.69 inches for A4).
QRectF PaperPoints(const QPageLayout& layout) {
  const QPageSize size = layout.pageSize();
  // Points in one unit of the definition. A4 is defined in millimetres, so 297 x 72 / 25.4 gives
  // 841.89 points.
  double perUnit = 1.0;
  switch (size.definitionUnits()) {
    case QPageSize::Millimeter: perUnit = 72.0 / 25.4; break;
    case QPageSize::Inch: perUnit = 72.0; break;
    case QPageSize::Pica: perUnit = 12.0; break;
    case QPageSize::Didot: perUnit = 72.0 / 67.54; break;
    case QPageSize::Cicero: perUnit = 12.0 * 72.0 / 67.54; break;
    case QPageSize::Point: break;
  }
  QSizeF points = size.definitionSize() * perUnit;
  // The definition is the upright sheet, so landscape swaps its sides.
  if (layout.orientation() == QPageLayout::Landscape) points.transpose();
  return QRectF(QPointF(0.0, 0.0), points);
}

// The resolution fields cover the printable area, the physical size covers the whole sheet, and
// the offset is the margin between them. A sheet 4960 pixels wide with margins of 100 on both
// sides gives a horzRes of 4760 and an offset of 100.
PrinterMetrics MetricsOf(QPrinter& printer, const PrinterRecord& record) {
  PrinterMetrics m;
  const int dpi = printer.resolution();
  const QPageLayout layout = printer.pageLayout();
  const QRect paint = layout.paintRectPixels(dpi);
  const QRect full = layout.fullRectPixels(dpi);
  m.logPixelsX = m.logPixelsY = dpi;
  m.horzRes = paint.width();
  m.vertRes = paint.height();
  m.printingOffset = IntPoint{paint.left() - full.left(), paint.top() - full.top()};
  m.physicalSize = IntPoint{full.width(), full.height()};
  const QRectF paintMm = layout.paintRect(QPageLayout::Millimeter);
  // Rounded to the nearest millimetre, as a cast alone would turn 209.9 into 209.
  m.horzSizeMm = static_cast<int>(std::lround(paintMm.width()));
  m.vertSizeMm = static_cast<int>(std::lround(paintMm.height()));
  // One copy means that the printer repeats nothing by itself; the built-in PDF printer stays at
  // that.
  m.maxCopies = 1;
  if (!IsBuiltInPdfPrinter(record)) {
    if (printer.supportsMultipleCopies()) m.maxCopies = kSystemMaxCopies;
  }
  return m;
}

// The device name is what MakePrinter later looks the printer up by. A default paper whose code is
// not in the table is recorded as custom.
PrinterRecord RecordOf(const QPrinterInfo& info) {
  PrinterRecord r;
  r.driver = "CUPS";
  r.device = info.printerName().toStdString();
  r.port = info.printerName().toStdString();
  const int code = info.defaultPageSize().windowsId();
  r.paperCode = PaperTableSize(code) ? code : kPaperCustom;
  return r;
}

// When set, it answers both system dialogs in their place; its second argument is true for page
// setup.
PrintDialogPresenter g_presenter = nullptr;

// The record's choice written back from a printer the user set up.
void TakeBack(const QPrinter& printer, PrinterRecord* record) {
  // The printer is exchanged only when the dialog picked another system printer. If that one is
  // not found in the list, the old record stays, and the paper and orientation are still taken
  // over.
  if (printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty() &&
      printer.printerName().toStdString() != record->device) {
    if (std::optional<PrinterRecord> chosen = FindPrinter(printer.printerName().toStdString())) {
      const PrinterRecord old = *record;
      *record = *chosen;
      // The new record knows nothing of the quality chosen earlier, so that is carried over.
      record->quality = old.quality;
    }
  }
  // Read after the exchange above, so that the paper set in the dialog wins over the new printer's
  // default.
  const int code = printer.pageLayout().pageSize().windowsId();
  record->paperCode = PaperTableSize(code) ? code : kPaperCustom;
  record->orientation =
      printer.pageLayout().orientation() == QPageLayout::Landscape ? kOrientLandscape : kOrientPortrait;
  record->copies = std::max(1, printer.copyCount());
}

}  // namespace

// ---- Printers ---------------------------------------------------------------

bool IsBuiltInPdfPrinter(const PrinterRecord& printer) {
  // The driver is compared as well: a system printer of the same name has a different driver in
  // its record.
  return printer.device == kPdfPrinterName && printer.driver == kPdfPrinterName;
}

// The built-in printer comes first, so the list is not empty even on a system without printers.
// DefaultPrinter and both dialogs rely on that when they take front().
std::vector<PrinterRecord> EnumPrinters() {
  std::vector<PrinterRecord> list;
  PrinterRecord pdf;
  pdf.driver = std::string(kPdfPrinterName);
  pdf.device = std::string(kPdfPrinterName);
  pdf.port = std::string(kFilePort);
  list.push_back(pdf);
  for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
    // A system printer with the built-in name is left out, so that a search by name finds one
    // meaning.
    if (info.printerName().toStdString() == kPdfPrinterName) continue;
    list.push_back(RecordOf(info));
  }
  return list;
}

PrinterRecord DefaultPrinter() {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (!info.isNull()) return RecordOf(info);
  return EnumPrinters().front();
}

// The name must match exactly. The list is built anew at each call, so printers added or removed
// meanwhile are noticed.
std::optional<PrinterRecord> FindPrinter(std::string_view device) {
  for (const PrinterRecord& r : EnumPrinters())
    if (r.device == device) return r;
  return std::nullopt;
}

std::optional<PaperInches> PaperTableSize(int paperCode) {
  // Codes count from 1 and the array from 0: code 9, A4, is entry 8.
  if (paperCode < 1 || paperCode > static_cast<int>(kPaperTable.size())) return std::nullopt;
  return kPaperTable[static_cast<std::size_t>(paperCode - 1)];
}

// Sets up a printer just to measure it and starts no job; the result is empty when the record's
// printer is gone.
std::optional<PrinterMetrics> QueryPrinterMetrics(const PrinterRecord& printer) {
  std::unique_ptr<QPrinter> qp = MakePrinter(printer);
  if (!qp) return std::nullopt;
  return MetricsOf(*qp, printer);
}

// ---- The printer's device context --------------------------------------------

// The page is drawn either through Qt's painter (system printers) or, for
// PDF files, straight into our own PDF writer: Qt's PDF engine compresses
// page content at its slow default level, which cost most of a print.
struct PrinterDC::Painter {
  // Stays inactive for PDF jobs; StartDoc begins it on the printer for the others.
  QPainter painter;
  // Not owned: PrintJob::State holds the writer and clears this pointer when the job ends.
  PdfWriter* pdf = nullptr;  // the page goes to the writer, not the painter
  int dpi = kPdfPrinterDpi;
  // In device pixels, and meaningful only with clipRestricted. A restricted but empty region hides
  // everything, while an unrestricted one stands for the whole page.
  QRegion clip;
  bool clipRestricted = false;
  // Lines and polylines in one pen, stroked together as one path: a path
  // per line costs the page far more than its segments. Points are the
  // device pixels' centres, so that a one-pixel line covers the pixels the
  // raster contexts paint.
  QPainterPath lines;
  // The pen of the lines waiting. It must not change while lineElements is above 0, as FlushLines
  // strokes with it.
  Pen linesPen;
  // Counts points, not segments; 0 means that nothing waits. For PDF the points are already in the
  // writer's open path and `lines` stays empty.
  int lineElements = 0;
};

namespace {

// Lines gathered before they are stroked together.
constexpr int kMaxGatheredElements = 1 << 16;

}  // namespace

// The painter is borrowed and has to outlive the context, because the destructor still draws into
// it.
PrinterDC::PrinterDC(Painter* painter, int width, int height) : painter_(painter), width_(width), height_(height) {
  SetPrinting(true);
  SurfaceChanged();
}

namespace {

QPen QtPen(const Pen& pen);

PdfRgb PdfColor(ColorRef color) {
  return PdfRgb{static_cast<std::uint8_t>(GetRValue(color)), static_cast<std::uint8_t>(GetGValue(color)),
                static_cast<std::uint8_t>(GetBValue(color))};
}

// The pen as the Qt road strokes it: round ends on wide pens, the dash
// pattern on one-pixel dashed ones.
PdfStroke PdfPen(const Pen& pen) {
  PdfStroke stroke;
  stroke.color = PdfColor(pen.color);
  // A width of 0 is drawn as one pixel, the same as in QtPen.
  stroke.width = std::max(1, pen.width);
  stroke.round = stroke.width > 1;
  stroke.dashed = pen.style == kPenDash && stroke.width == 1;
  return stroke;
}

// The writer's path painted with the pen and the brush (either may be null).
void PaintPdfPath(PdfWriter& pdf, const Pen& pen, const Brush& brush, bool evenOdd) {
  // Each branch ends the path, even when there is nothing to paint; otherwise its points would
  // turn up in the next shape.
  const bool stroke = pen.style != kPenNull, fill = brush.style != kBrushNull;
  if (stroke && fill) {
    pdf.FillAndStroke(PdfColor(brush.color), evenOdd, PdfPen(pen));
  } else if (stroke) {
    pdf.Stroke(PdfPen(pen));
  } else if (fill) {
    pdf.Fill(PdfColor(brush.color), evenOdd);
  } else {
    pdf.DropPath();
  }
}

// The device pixels drawing can reach: the clip region's bounds, or the page.
QRect VisibleArea(const PrinterDC::Painter& p, int width, int height) {
  return p.clipRestricted ? p.clip.boundingRect() : QRect(0, 0, width, height);
}

// The gathered lines stroked now: before any other drawing, a clip change
// and the end of the page.
void FlushLines(PrinterDC::Painter& p) {
  // For PDF the writer's open path holds the waiting lines and nothing else. Callers therefore
  // flush before they add a path of their own, or both would be painted as one.
  if (p.lineElements == 0) return;
  p.lineElements = 0;
  if (p.pdf) {
    p.pdf->Stroke(PdfPen(p.linesPen));
    return;
  }
  p.painter.setPen(QtPen(p.linesPen));
  p.painter.setBrush(Qt::NoBrush);
  p.painter.drawPath(p.lines);
  p.lines.clear();
}

// A polyline of logical points, gathered at their device pixels' centres;
// one that lies wholly outside `visible` (device pixels) is left out.
void GatherLine(PrinterDC::Painter& p, const DeviceContext& dc, const QRect& visible, const IntPoint* points,
                int count) {
  const Pen& pen = dc.GetPen();
  // Flushed before linesPen is replaced, so the old lines keep their pen. The limit counts the new
  // points too: with 65535 waiting, a line of two flushes first.
  if (p.lineElements > 0 && (p.linesPen != pen || p.lineElements + count > kMaxGatheredElements)) FlushLines(p);
  if (p.lineElements == 0) p.linesPen = pen;
  const IntPoint shift = dc.GetViewportOrg();
  const IntPoint origin = dc.GetWindowOrg();
  // The mapping is a plain shift plus half a pixel. With a viewport origin of 10 and a window
  // origin of 4, logical x 20 becomes 26.5. The values turn to double before subtracting, so large
  // origins do not overflow.
  const double dx = static_cast<double>(shift.x) - origin.x + 0.5, dy = static_cast<double>(shift.y) - origin.y + 0.5;
  auto device = [dx, dy](const IntPoint& q) { return QPointF(q.x + dx, q.y + dy); };
  // Bounds of the points in logical units; the shift is added in the test below.
  double left = points[0].x, right = left, top = points[0].y, bottom = top;
  for (int i = 1; i < count; ++i) {
    left = std::min<double>(left, points[i].x);
    right = std::max<double>(right, points[i].x);
    top = std::min<double>(top, points[i].y);
    bottom = std::max<double>(bottom, points[i].y);
  }
  // Wide pens reach half their width past the points (round caps too).
  const double reach = std::max(1, pen.width) + 1.0;
  // QRect::right() is the last pixel, not the edge, hence the + 1. On a page 1000 wide, a
  // one-pixel vertical line at x 1003 has its centre at 1003.5 and, less a reach of 2, starts at
  // 1001.5, past 1000: it is left out.
  if (right + dx + reach < visible.left() || left + dx - reach > visible.right() + 1 ||
      bottom + dy + reach < visible.top() || top + dy - reach > visible.bottom() + 1) {
    return;
  }
  if (p.pdf) {
    // Starting with its own move keeps this polyline apart from the ones gathered before it.
    p.pdf->MoveTo(points[0].x + dx, points[0].y + dy);
    for (int i = 1; i < count; ++i) p.pdf->LineTo(points[i].x + dx, points[i].y + dy);
  } else {
    p.lines.moveTo(device(points[0]));
    for (int i = 1; i < count; ++i) p.lines.lineTo(device(points[i]));
  }
  p.lineElements += count;
}

}  // namespace

// The lines still waiting have to be stroked while the page is open, so PrintJob destroys the
// context before it ends the page.
PrinterDC::~PrinterDC() { FlushLines(*painter_); }

int PrinterDC::SurfaceWidth() const { return width_; }
int PrinterDC::SurfaceHeight() const { return height_; }

namespace {

// A rectangle of device pixels filled with a colour.
void FillDeviceRect(PrinterDC::Painter& p, const QRect& r, ColorRef color) {
  // Expects the gathered lines to be flushed, since the rectangle would otherwise join their path
  // in the writer.
  if (p.pdf) {
    p.pdf->Rect(r.left(), r.top(), r.width(), r.height());
    p.pdf->Fill(PdfColor(color), false);
    return;
  }
  p.painter.fillRect(r, ToQColor(color));
}

// The part `from` of an image, mirrored as asked, shown in `where`.
void PdfImage(PdfWriter& pdf, const Image& image, const QRect& from, bool flipX, bool flipY, const QRectF& where) {
  // `from` must lie within the image, as rows and pixels are read without a check; both callers
  // intersect it with the image first.
  const int w = from.width(), h = from.height();
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  std::uint8_t* out = rgb.data();
  for (int y = 0; y < h; ++y) {
    // Mirrored rows are read from the end: with three rows, output row 0 comes from row 2.
    const std::uint32_t* row = image.Row(from.top() + (flipY ? h - 1 - y : y)) + from.left();
    for (int x = 0; x < w; ++x) {
      // Pixels hold red, green and blue from bit 16 downwards; the top byte is dropped, as the
      // writer takes plain RGB.
      const std::uint32_t pixel = row[flipX ? w - 1 - x : x];
      *out++ = static_cast<std::uint8_t>(pixel >> 16);
      *out++ = static_cast<std::uint8_t>(pixel >> 8);
      *out++ = static_cast<std::uint8_t>(pixel);
    }
  }
  pdf.Image(PdfRect{where.left(), where.top(), where.width(), where.height()}, w, h, rgb.data());
}

// Device point of a logical one at the pixel's centre, so that a one-pixel
// outline covers the pixels the raster contexts paint.
QPointF Centre(const DeviceContext& dc, int x, int y) {
  // LPtoDP gives the pixel's corner, and the half moves the point to its middle.
  IntPoint p{x, y};
  dc.LPtoDP(&p, 1);
  return QPointF(p.x + 0.5, p.y + 0.5);
}

QRect DeviceRect(const DeviceContext& dc, int left, int top, int right, int bottom) {
  // The corners may come in either order; they are sorted so that the width and height do not turn
  // negative.
  IntRect r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  dc.LPtoDP(&r);
  return QRect(r.left, r.top, r.Width(), r.Height());
}

QPen QtPen(const Pen& pen) {
  // Without this a null pen would still be drawn, since Qt knows no such style but NoPen.
  if (pen.style == kPenNull) return QPen(Qt::NoPen);
  const int width = std::max(1, pen.width);
  QPen q(ToQColor(pen.color));
  q.setWidth(width);
  if (width > 1) {
    q.setCapStyle(Qt::RoundCap);
    q.setJoinStyle(Qt::RoundJoin);
  } else {
    q.setCapStyle(Qt::FlatCap);
    q.setJoinStyle(Qt::MiterJoin);
  }
  // Qt measures dashes in pen widths, so the lengths are pixels only at a width of 1; wider dashed
  // pens are drawn solid.
  if (pen.style == kPenDash && width == 1) q.setDashPattern({static_cast<qreal>(kPenDashOn), static_cast<qreal>(kPenDashOff)});
  return q;
}

QBrush QtBrush(const Brush& brush) {
  if (brush.style == kBrushNull) return QBrush(Qt::NoBrush);
  return QBrush(ToQColor(brush.color));
}

}  // namespace

// Brings the writer or the painter in line with `clip` and `clipRestricted`; it has to follow each
// change of the two.
void PrinterDC::ApplyClip() {
  if (PdfWriter* pdf = painter_->pdf) {
    if (!painter_->clipRestricted) {
      pdf->ClearClip();
      return;
    }
    std::vector<PdfRect> rects;
    // A QRegion yields rectangles that do not overlap. An empty one yields none, and SetClip then
    // hides all drawing.
    for (const QRect& r : painter_->clip) rects.push_back(PdfRect{static_cast<double>(r.left()), static_cast<double>(r.top()),
                                                                 static_cast<double>(r.width()), static_cast<double>(r.height())});
    pdf->SetClip(rects);
    return;
  }
  QPainter& p = painter_->painter;
  if (painter_->clipRestricted) {
    p.setClipRegion(painter_->clip);
  } else {
    p.setClipping(false);
  }
}

// The lines waiting belong to the old clip and are stroked before it changes. The base class gives
// the return value, while the region kept here is what clips the output.
int PrinterDC::IntersectClipRect(int left, int top, int right, int bottom) {
  FlushLines(*painter_);
  const int kind = DeviceContext::IntersectClipRect(left, top, right, bottom);
  const QRect r = DeviceRect(*this, left, top, right, bottom);
  // The first clip is cut to the page as well: on a page 1000 wide, pixels 900 to 1200 become 900
  // to 1000.
  painter_->clip = painter_->clipRestricted ? painter_->clip.intersected(r) : QRegion(r).intersected(QRect(0, 0, width_, height_));
  painter_->clipRestricted = true;
  ApplyClip();
  return kind;
}

int PrinterDC::ExcludeClipRect(int left, int top, int right, int bottom) {
  FlushLines(*painter_);
  const int kind = DeviceContext::ExcludeClipRect(left, top, right, bottom);
  const QRect r = DeviceRect(*this, left, top, right, bottom);
  // Without a clip the region is empty but means the whole page, so the page itself is what the
  // rectangle is taken from.
  const QRegion base = painter_->clipRestricted ? painter_->clip : QRegion(0, 0, width_, height_);
  painter_->clip = base.subtracted(r);
  painter_->clipRestricted = true;
  ApplyClip();
  return kind;
}

int PrinterDC::ResetClipRegion() {
  FlushLines(*painter_);
  const int kind = DeviceContext::ResetClipRegion();
  // The region is emptied, but it is the flag that lifts the clip.
  painter_->clip = QRegion();
  painter_->clipRestricted = false;
  ApplyClip();
  return kind;
}

// Moves the position without drawing, so the gathered lines can go on waiting.
IntPoint PrinterDC::MoveTo(int x, int y) { return DeviceContext::MoveTo(x, y); }

bool PrinterDC::LineTo(int x, int y) {
  // The start is read before the position moves. A null pen draws nothing, yet the position still
  // ends at the new point.
  const IntPoint ends[2] = {GetCurrentPosition(), {x, y}};
  DeviceContext::MoveTo(x, y);
  if (GetPen().style == kPenNull) return true;
  GatherLine(*painter_, *this, VisibleArea(*painter_, width_, height_), ends, 2);
  return true;
}

bool PrinterDC::Polyline(const IntPoint* points, int count) {
  // Leaves the current position as it was, unlike LineTo.
  if (!points || count < 2) return false;
  if (GetPen().style == kPenNull) return true;
  GatherLine(*painter_, *this, VisibleArea(*painter_, width_, height_), points, count);
  return true;
}

bool PrinterDC::Polygon(const IntPoint* points, int count) {
  if (!points || count < 2) return false;
  // A polygon is the case of one ring, with the count's address serving as the list of counts.
  return PolyPolygon(points, &count, 1);
}

bool PrinterDC::PolyPolygon(const IntPoint* points, const int* counts, int polygonCount) {
  FlushLines(*painter_);
  if (!points || !counts || polygonCount < 1) return false;
  // The counts are checked before the first point is sent, so a bad one leaves no half-built path
  // in the writer.
  for (int k = 0; k < polygonCount; ++k)
    if (counts[k] < 2) return false;
  if (PdfWriter* pdf = painter_->pdf) {
    int at = 0;
    // The rings share one path and are painted once, so that under the even-odd rule a ring inside
    // another cuts a hole. `at` is the index of a ring's first point in the common array.
    for (int k = 0; k < polygonCount; ++k) {
      const QPointF first = Centre(*this, points[at].x, points[at].y);
      pdf->MoveTo(first.x(), first.y());
      for (int i = 1; i < counts[k]; ++i) {
        const QPointF q = Centre(*this, points[at + i].x, points[at + i].y);
        pdf->LineTo(q.x(), q.y());
      }
      pdf->ClosePath();
      at += counts[k];
    }
    // Any mode but winding fills by the even-odd rule, as on the Qt road below.
    PaintPdfPath(*pdf, GetPen(), GetBrush(), GetPolyFillMode() != kWinding);
    return true;
  }
  QPainterPath path;
  path.setFillRule(GetPolyFillMode() == kWinding ? Qt::WindingFill : Qt::OddEvenFill);
  int at = 0;
  for (int k = 0; k < polygonCount; ++k) {
    const int n = counts[k];
    if (n < 2) return false;
    QPolygonF poly;
    for (int i = 0; i < n; ++i) poly << Centre(*this, points[at + i].x, points[at + i].y);
    // addPolygon leaves its subpath open; repeating the first point closes the outline for the
    // pen.
    poly << poly.front();
    path.addPolygon(poly);
    at += n;
  }
  QPainter& p = painter_->painter;
  p.setPen(QtPen(GetPen()));
  p.setBrush(QtBrush(GetBrush()));
  p.drawPath(path);
  return true;
}

bool PrinterDC::Rectangle(int left, int top, int right, int bottom) {
  FlushLines(*painter_);
  const QRect r = DeviceRect(*this, left, top, right, bottom);
  if (r.width() < 1 || r.height() < 1) return false;
  if (PdfWriter* pdf = painter_->pdf) {
    if (GetPen().style == kPenNull) {
      if (GetBrush().style == kBrushNull) return true;
      // Without a pen the last column and row stay free: a device rectangle at 10, 10 wide, is
      // filled from 10 to 19.
      pdf->Rect(r.left(), r.top(), r.width() - 1, r.height() - 1);
    } else {
      // With a pen the outline runs through pixel centres: the same rectangle goes from 10.5 to
      // 19.5, and a one-pixel stroke covers pixels 10 to 19 exactly.
      pdf->Rect(r.left() + 0.5, r.top() + 0.5, r.width() - 1, r.height() - 1);
    }
    PaintPdfPath(*pdf, GetPen(), GetBrush(), false);
    return true;
  }
  QPainter& p = painter_->painter;
  // Handled apart so that the fill matches the PDF road's size, one pixel less each way.
  if (GetPen().style == kPenNull) {
    if (GetBrush().style != kBrushNull) p.fillRect(QRectF(r.left(), r.top(), r.width() - 1, r.height() - 1), QtBrush(GetBrush()));
    return true;
  }
  p.setPen(QtPen(GetPen()));
  p.setBrush(QtBrush(GetBrush()));
  p.drawRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 1, r.height() - 1));
  return true;
}

bool PrinterDC::Ellipse(int left, int top, int right, int bottom) {
  FlushLines(*painter_);
  const QRect r = DeviceRect(*this, left, top, right, bottom);
  if (r.width() < 1 || r.height() < 1) return false;
  if (PdfWriter* pdf = painter_->pdf) {
    // Four cubic quarters through the ends of the axes.
    constexpr double kKappa = 0.5522847498307936;
    // The ellipse runs through the centres of its outermost pixels. For left 10 and width 11, rx
    // is 5 and cx 15.5, so it reaches from 10.5 to 20.5.
    const double rx = (r.width() - 1) / 2.0, ry = (r.height() - 1) / 2.0;
    const double cx = r.left() + 0.5 + rx, cy = r.top() + 0.5 + ry;
    // The control points lie this far along the tangents, the usual ratio for a cubic that follows
    // a quarter of a circle.
    const double kx = kKappa * rx, ky = kKappa * ry;
    // Starts at the right end and goes by the bottom, the left and the top back to the start, with
    // y growing downwards.
    pdf->MoveTo(cx + rx, cy);
    pdf->CurveTo(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
    pdf->CurveTo(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
    pdf->CurveTo(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
    pdf->CurveTo(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
    pdf->ClosePath();
    PaintPdfPath(*pdf, GetPen(), GetBrush(), false);
    return true;
  }
  QPainter& p = painter_->painter;
  p.setPen(QtPen(GetPen()));
  p.setBrush(QtBrush(GetBrush()));
  p.drawEllipse(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 1, r.height() - 1));
  return true;
}

bool PrinterDC::FillRect(const IntRect& rect, const Brush& brush) {
  FlushLines(*painter_);
  const QRect r = DeviceRect(*this, rect.left, rect.top, rect.right, rect.bottom);
  // Unlike Rectangle, this fills the full width and height. An empty rectangle or a null brush
  // reports false.
  if (r.isEmpty() || brush.style == kBrushNull) return false;
  FillDeviceRect(*painter_, r, brush.color);
  return true;
}

ColorRef PrinterDC::SetPixel(int x, int y, ColorRef color) {
  FlushLines(*painter_);
  // A pixel outside the clip is not drawn and gives kClrInvalid, which SetPixelV turns into false.
  if (!PtVisible(x, y)) return kClrInvalid;
  IntPoint p{x, y};
  LPtoDP(&p, 1);
  // A pixel is a filled square of one device pixel; on paper there is no finer raster to set.
  FillDeviceRect(*painter_, QRect(p.x, p.y, 1, 1), color);
  return color & 0x00FFFFFFu;
}

bool PrinterDC::SetPixelV(int x, int y, ColorRef color) { return SetPixel(x, y, color) != kClrInvalid; }

// What has gone to the printer or the file cannot be read back.
ColorRef PrinterDC::GetPixel(int, int) const { return kClrInvalid; }

bool PrinterDC::BitBlt(int x, int y, int width, int height, const DeviceContext* source, int xSrc, int ySrc,
                       std::uint32_t rop) {
  FlushLines(*painter_);
  // The corners are sorted, so a negative width or height gives the same area and does not mirror
  // the picture.
  const QRect dst = DeviceRect(*this, x, y, x + width, y + height);
  if (dst.isEmpty()) return false;
  // These three need no source and are done before the source is looked at, so it may be null for
  // them. A null brush paints nothing but still succeeds.
  switch (rop) {
    case kWhiteness: FillDeviceRect(*painter_, dst, Rgb(255, 255, 255)); return true;
    case kBlackness: FillDeviceRect(*painter_, dst, Rgb(0, 0, 0)); return true;
    case kPatCopy:
      if (GetBrush().style != kBrushNull) FillDeviceRect(*painter_, dst, GetBrush().color);
      return true;
    default: break;
  }
  // A source without a readable surface fails here, before its mapping is used.
  const Image* surface = source ? source->Surface() : nullptr;
  if (!surface || surface->IsNull()) return false;
  IntPoint s{xSrc, ySrc};
  // The source point goes through the origins of the source context, not through this one's.
  source->LPtoDP(&s, 1);
  QPainter& p = painter_->painter;
  if (PdfWriter* pdf = painter_->pdf) {
    // The part of the source that the surface holds, at its place.
    const QRect from = QRect(s.x, s.y, dst.width(), dst.height()).intersected(QRect(0, 0, surface->Width(), surface->Height()));
    // The area asked for misses the source altogether: nothing to draw, and no error.
    if (from.isEmpty()) return true;
    // The part cut off shifts the place: a source x of -10 with a target left of 100 leaves `from`
    // starting at 0, drawn at 100 + 0 + 10 = 110.
    PdfImage(*pdf, *surface, from, false, false,
             QRectF(dst.left() + from.left() - s.x, dst.top() + from.top() - s.y, from.width(), from.height()));
    return true;
  }
  p.drawImage(QPointF(dst.left(), dst.top()), WrapAsQImage(*surface), QRect(s.x, s.y, dst.width(), dst.height()));
  return true;
}

int PrinterDC::StretchDIBits(int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc, int hSrc,
                             const std::uint8_t* bits, std::size_t size, const DibInfoHeader& header,
                             std::uint32_t) {
  FlushLines(*painter_);
  // The header and the bits come from drawings: the conversion checks the
  // header, the stride and the row count against the bytes given.
  Image image;
  if (!bits || !Dib24BitsToImage(header, bits, size, &image) || image.IsNull()) return 0;
  // An extent of 0 has no area and no direction to mirror by.
  if (wSrc == 0 || hSrc == 0 || wDst == 0 || hDst == 0) return 0;
  const QRect dst = DeviceRect(*this, xDst, yDst, xDst + wDst, yDst + hDst);
  // A negative extent runs back from the start: x 50 with width -20 covers 30 to 50. The result is
  // cut to the image, which PdfImage needs.
  const QRect src = QRect(std::min(xSrc, xSrc + wSrc), std::min(ySrc, ySrc + hSrc), std::abs(wSrc), std::abs(hSrc))
                        .intersected(QRect(0, 0, image.Width(), image.Height()));
  if (src.isEmpty()) return 0;
  // Mirrored when just one of the two extents is negative; with both negative the directions
  // cancel out.
  const bool flipX = (wSrc < 0) != (wDst < 0), flipY = (hSrc < 0) != (hDst < 0);
  if (PdfWriter* pdf = painter_->pdf) {
    PdfImage(*pdf, image, src, flipX, flipY, QRectF(dst));
    return dst.height();
  }
  // The part is copied first, so the mirroring turns the chosen pixels and not the whole image.
  QImage q = WrapAsQImage(image).copy(src);
  if (flipX || flipY) q = q.mirrored(flipX, flipY);
  painter_->painter.drawImage(QRectF(dst), q);
  return dst.height();
}

namespace {

constexpr int kPointsPerInch = 72;

constexpr char kPrinterFace[] = "DejaVu Sans";

QFont PrinterFont(int heightPx, int weight) {
  QFont font(QString::fromLatin1(kPrinterFace));
  // Qt does not accept a pixel size below 1, and the weight is kept in the range of its
  // enumeration.
  font.setPixelSize(std::max(1, heightPx));
  font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
  return font;
}

}  // namespace

TextMetrics PrinterDC::DefaultTextMetrics() const {
  // The font is sized in pixels: without the painter's device (the PDF
  // writer's pages) its metrics are the same.
  QPaintDevice* device = painter_->pdf ? nullptr : painter_->painter.device();
  // Points become pixels through the resolution: at 600 dpi a 12-point font would be 600 x 12 / 72
  // = 100 pixels high.
  const int dpi = device ? device->logicalDpiY() : painter_->dpi;
  const QFontMetrics metrics(PrinterFont(dpi * kDefaultFontPoints / kPointsPerInch, 400), device);
  return TextMetrics{metrics.height() + metrics.leading(), metrics.averageCharWidth()};
}

bool PrinterDC::TextOut(int x, int y, std::string_view text) {
  FlushLines(*painter_);
  text::TextRun run;
  // Placing comes before the check for empty text, so a font that cannot be placed reports failure
  // even when there is nothing to draw.
  if (!text::PlaceTextRun(GetFont(), GetTextAlign(), x, y, text, &run)) return false;
  if (text.empty()) return true;
  // The run is placed in logical coordinates: the window and viewport
  // origins move it as they move every other call.
  IntPoint origin{0, 0};
  // Mapping the point 0, 0 gives the shift alone, which is then added to each point placed in
  // logical coordinates.
  LPtoDP(&origin, 1);
  if (PdfWriter* pdf = painter_->pdf) {
    // The glyphs are drawn as the raster contexts draw them, filled
    // outlines (no font to embed), with the text itself hidden over them so
    // that it is still read back as text.
    text::TextShape shape;
    if (!text::LayoutText(GetFont(), GetTextAlign(), x, y, text, &shape)) return false;
    // The cell is painted before the glyphs, so that they lie on it. It is a polygon of four
    // points rather than a rectangle, as the text may be turned.
    if (GetBkMode() == kOpaque) {
      pdf->MoveTo(shape.cell[0].x + origin.x, shape.cell[0].y + origin.y);
      for (int i = 1; i < 4; ++i) pdf->LineTo(shape.cell[i].x + origin.x, shape.cell[i].y + origin.y);
      pdf->ClosePath();
      pdf->Fill(PdfColor(GetBkColor()), false);
    }
    std::size_t at = 0;
    for (const int count : shape.counts) {
      // Outlines too short to enclose anything are skipped, but `at` still moves past their points
      // so that the next one starts in the right place.
      if (count >= 2) {
        pdf->MoveTo(shape.points[at].x + origin.x, shape.points[at].y + origin.y);
        for (int i = 1; i < count; ++i) pdf->LineTo(shape.points[at + i].x + origin.x, shape.points[at + i].y + origin.y);
        pdf->ClosePath();
      }
      at += static_cast<std::size_t>(std::max(count, 0));
    }
    // One fill for the whole text. For blanks alone there is no open path and this does nothing;
    // the hidden text is written all the same, so blanks are read back too.
    pdf->Fill(PdfColor(GetTextColor()), false);
    // The drawn extent is passed as the width, so that selecting the hidden text covers the
    // visible glyphs.
    pdf->HiddenText(run.x + origin.x, run.y + origin.y, run.angleDegrees, run.emPixels,
                    GetTextExtent(text).x, text);
    return true;
  }
  QPainter& p = painter_->painter;
  const double dx = run.x + origin.x, dy = run.y + origin.y;
  // The background is painted as a turned cell here, and Qt's own background stays transparent
  // below; it would otherwise be painted a second time.
  if (GetBkMode() == kOpaque) {
    text::TextShape shape;
    if (text::LayoutText(GetFont(), GetTextAlign(), x, y, text, &shape)) {
      QPolygonF cell;
      for (const IntPoint& c : shape.cell) cell << QPointF(c.x + origin.x, c.y + origin.y);
      QPainterPath path;
      path.addPolygon(cell);
      path.closeSubpath();
      p.fillPath(path, ToQColor(GetBkColor()));
    }
  }
  QFont font(QString::fromStdString(run.family));
  const int dpi = p.device() ? p.device()->logicalDpiY() : kPdfPrinterDpi;
  // Qt takes points here: an em of 100 pixels at 600 dpi is 12 points. The lower bound keeps the
  // size above zero, as Qt requires.
  font.setPointSizeF(std::max(0.1, run.emPixels * kPointsPerInch / dpi));
  font.setWeight(static_cast<QFont::Weight>(std::clamp(run.weight, 100, 900)));
  font.setItalic(run.italic);
  // Qt takes whole percent, so 1.25 becomes 125. A stretch within a thousandth of 1 is left at the
  // font's own width.
  if (std::abs(run.stretch - 1.0) > 1e-3) font.setStretch(std::clamp(static_cast<int>(run.stretch * 100 + 0.5), 1, 4000));
  font.setKerning(false);
  // Saved because the shift and rotation below would otherwise apply to everything drawn later on
  // the page.
  p.save();
  p.setFont(font);
  p.setPen(ToQColor(GetTextColor()));
  p.setBackgroundMode(Qt::TransparentMode);
  p.translate(dx, dy);
  // The angle is counter-clockwise, while Qt turns clockwise for positive values on a y-down page.
  p.rotate(-run.angleDegrees);
  p.drawText(QPointF(0, 0), QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
  p.restore();
  return true;
}

void PrinterDC::TextLine(int x, int y, std::string_view text, int heightPx, int weight, int align) {
  FlushLines(*painter_);
  if (painter_->pdf) {
    // The same font through the context's own text: the alignment flags
    // are the text alignment's.
    FontDesc font;
    // A height of 0 or less asks for the default size, worked out as in DefaultTextMetrics.
    font.height = -(heightPx > 0 ? heightPx : painter_->dpi * kDefaultFontPoints / kPointsPerInch);
    font.weight = std::clamp(weight, 100, 900);
    font.faceName = kPrinterFace;
    const FontScope scope(this, font);
    // The alignment is put back after the text, so the caller's own setting survives.
    const unsigned oldAlign = SetTextAlign(static_cast<unsigned>(align));
    // TextOut reads its bytes as Latin-1, while this method is given UTF-8.
    TextOut(x, y, Utf8ToLatin1(text));
    SetTextAlign(oldAlign);
    return;
  }
  QPainter& p = painter_->painter;
  if (heightPx <= 0) heightPx = p.device()->logicalDpiY() * kDefaultFontPoints / kPointsPerInch;
  p.setFont(PrinterFont(heightPx, weight));
  p.setPen(ToQColor(GetTextColor()));
  if (GetBkMode() == kOpaque) {
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(ToQColor(GetBkColor()));
  } else {
    p.setBackgroundMode(Qt::TransparentMode);
  }
  const QString line = ToQString(text);
  const QFontMetrics metrics(p.font(), p.device());
  IntPoint at{x, y};
  LPtoDP(&at, 1);
  double left = at.x;
  const int width = metrics.horizontalAdvance(line);
  // The centre flag is compared as a whole and before the right one: if the two shared a bit, a
  // plain test for right would catch centred text as well.
  if ((align & kAlignCentre) == kAlignCentre) {
    left -= width / 2.0;
  } else if (align & kAlignRight) {
    left -= width;
  }
  // Qt draws from the base line, while y is the text's top or bottom. With y 100 and an ascent of
  // 20, text hung from its top has its base line at 120.
  const double baseline = (align & kAlignBottom) ? at.y - metrics.descent() : at.y + metrics.ascent();
  p.drawText(QPointF(left, baseline), line);
  // The opaque mode must not stay behind in the painter for later drawing.
  p.setBackgroundMode(Qt::TransparentMode);
}

// ---- Print jobs ---------------------------------------------------------------

struct PrintJob::State {
  std::unique_ptr<QPrinter> printer;
  // PDF files are written by our own writer; the printer then only gives
  // the page's size and resolution.
  std::unique_ptr<PdfWriter> pdf;
  QRectF pagePoints;  // the paper's own size, not rounded to whole points
  // Declared after the printer and so destroyed before it; a QPainter must not outlive the device
  // it paints on.
  PrinterDC::Painter painter;
  std::string fileName;
  bool open = false;
  // Set for the built-in printer and for a system printer given a file name; both go through the
  // PDF writer.
  bool toFile = false;
};

PrintJob::PrintJob(const PrinterRecord& printer) : state_(std::make_unique<State>()), printer_(printer) {}

PrintJob::~PrintJob() {
  // A job neither ended nor aborted is treated as aborted, so no partial file is left.
  if (IsOpen()) AbortDoc();
}

bool PrintJob::IsOpen() const { return state_->open; }

bool PrintJob::StartDoc(std::string_view docName, std::string_view fileName) {
  if (state_->open) return false;
  state_->printer = MakePrinter(printer_);
  if (!state_->printer) return false;
  QPrinter& qp = *state_->printer;
  state_->toFile = IsBuiltInPdfPrinter(printer_) || !fileName.empty();
  if (state_->toFile) {
    // The built-in printer has no device to fall back on, so it needs a file name.
    if (fileName.empty()) return false;
    qp.setOutputFormat(QPrinter::PdfFormat);
    qp.setOutputFileName(ToQString(fileName));
    state_->fileName = std::string(fileName);
  }
  qp.setDocName(ToQString(docName));
  // Measured after the output format is set, so that the metrics are those of the printer as the
  // job will use it.
  metrics_ = MetricsOf(qp, printer_);
  error_.clear();
  state_->painter.dpi = qp.resolution();
  if (state_->toFile) {
    state_->pagePoints = PaperPoints(qp.pageLayout());
    state_->pdf = std::make_unique<PdfWriter>(kPenDashOn, kPenDashOff);
    // The error text is taken before the writer is destroyed. The job stays closed, and StartDoc
    // can be tried again.
    if (!state_->pdf->Open(state_->fileName, docName)) {
      error_ = state_->pdf->Error();
      state_->pdf.reset();
      state_->printer.reset();
      return false;
    }
    state_->open = true;
    pages_ = 0;
    return true;
  }
  // Starts the job on the system printer and opens its first page; StartPage counts on that.
  if (!state_->painter.painter.begin(&qp)) {
    state_->printer.reset();
    return false;
  }
  state_->open = true;
  pages_ = 0;
  return true;
}

bool PrintJob::StartPage() {
  if (!state_->open) return false;
  if (PdfWriter* pdf = state_->pdf.get()) {
    // A page left open is closed here. The context goes first, since its destructor strokes the
    // last lines into that page.
    if (dc_) {
      dc_.reset();
      pdf->EndPage();
    }
    pdf->BeginPage(state_->pagePoints.width(), state_->pagePoints.height(), state_->painter.dpi);
    state_->painter.pdf = pdf;
    // The clip of the last page does not carry over; BeginPage starts the writer's page without
    // one as well.
    state_->painter.clipRestricted = false;
    state_->painter.clip = QRegion();
    ++pages_;
    dc_.reset(new PrinterDC(&state_->painter, metrics_.horzRes, metrics_.vertRes));
    return true;
  }
  // The painter's start is the first page; every further one is a new sheet.
  if (pages_ > 0 && !state_->printer->newPage()) return false;
  ++pages_;
  state_->painter.painter.resetTransform();
  state_->painter.painter.setClipping(false);
  state_->painter.clipRestricted = false;
  // Without smoothing, edges keep to whole device pixels.
  state_->painter.painter.setRenderHint(QPainter::Antialiasing, false);
  dc_.reset(new PrinterDC(&state_->painter, metrics_.horzRes, metrics_.vertRes));
  return true;
}

bool PrintJob::EndPage() {
  if (!state_->open || !dc_) return false;
  // Strokes the waiting lines, so it must come before the writer ends the page. For a system
  // printer this is all: the sheet changes at the next StartPage or at the job's end.
  dc_.reset();
  if (PdfWriter* pdf = state_->pdf.get()) {
    if (!pdf->EndPage()) {
      error_ = pdf->Error();
      return false;
    }
  }
  return true;
}

bool PrintJob::EndDoc() {
  if (!state_->open) return false;
  // Remembered before the context is released, as that is the sign of a page still to be ended.
  const bool pageOpen = dc_ != nullptr;
  dc_.reset();
  state_->open = false;
  // The writer is moved out of the state, so it is destroyed on return and a new job starts
  // without it. The painter's plain pointer is cleared to match.
  if (std::unique_ptr<PdfWriter> pdf = std::move(state_->pdf)) {
    state_->painter.pdf = nullptr;
    state_->printer.reset();
    if (pageOpen) pdf->EndPage();
    // Success is judged here: errors from any page stay in the writer, and Finish reports them.
    const bool written = pdf->Finish();
    if (!written) error_ = pdf->Error();
    return written;
  }
  // Ending the painter hands over the job, so it comes before the printer is released.
  const bool ok = state_->painter.painter.end();
  state_->printer.reset();
  return ok;
}

void PrintJob::AbortDoc() {
  if (!state_->open) return;
  // Released first, while the painter and the writer it draws into still exist.
  dc_.reset();
  state_->open = false;
  if (std::unique_ptr<PdfWriter> pdf = std::move(state_->pdf)) {
    state_->painter.pdf = nullptr;
    state_->printer.reset();
    pdf->Abandon();
    return;
  }
  // Cancelled before the painter ends, since ending it would complete the job.
  if (!state_->toFile) state_->printer->abort();
  state_->painter.painter.end();
  state_->printer.reset();
  // An aborted job to a file leaves no file behind.
  if (state_->toFile) QFile::remove(ToQString(state_->fileName));
}

// ---- System dialogs -----------------------------------------------------------

void SetPrintDialogPresenter(PrintDialogPresenter presenter) { g_presenter = presenter; }

bool RunSystemPrintDialog(PrinterRecord* printer, int* firstPage, int* lastPage, int minPage, int maxPage) {
  if (!printer) return false;
  // The presenter gets the record alone; the page range is left as the caller set it.
  if (g_presenter) return g_presenter(printer, false);
  std::unique_ptr<QPrinter> qp = MakePrinter(*printer);
  // When the record's printer is gone, the dialog opens on the built-in one, for which MakePrinter
  // does not return null.
  if (!qp) qp = MakePrinter(EnumPrinters().front());
  // MakePrinter sets one copy for jobs, so the record's number is put in here for the dialog to
  // show and TakeBack to read.
  qp->setCopyCount(std::max(1, printer->copies));
  QPrintDialog dialog(qp.get());
  dialog.setMinMax(minPage, maxPage);
  // The caller's range is offered only if it fits the limits; otherwise the dialog starts without
  // one.
  if (firstPage && lastPage && *firstPage >= minPage && *lastPage <= maxPage) qp->setFromTo(*firstPage, *lastPage);
  // Cancelling leaves the record and the range unchanged.
  if (dialog.exec() != QDialog::Accepted) return false;
  TakeBack(*qp, printer);
  // A fromPage of 0 means that no range was chosen, and the caller's numbers stay.
  if (firstPage && lastPage && qp->fromPage() > 0) {
    *firstPage = qp->fromPage();
    *lastPage = qp->toPage();
  }
  return true;
}

bool RunSystemPageSetupDialog(PrinterRecord* printer) {
  if (!printer) return false;
  if (g_presenter) return g_presenter(printer, true);
  std::unique_ptr<QPrinter> qp = MakePrinter(*printer);
  // The same fallback as in the print dialog: the built-in printer stands in for a missing one.
  if (!qp) qp = MakePrinter(EnumPrinters().front());
  QPageSetupDialog dialog(qp.get());
  if (dialog.exec() != QDialog::Accepted) return false;
  TakeBack(*qp, printer);
  return true;
}

}  // namespace platform
