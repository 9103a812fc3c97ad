#pragma once
// Printers and print jobs.
//
// Map:
// - PrinterRecord: our printer description (the device-mode and the
//   device-names blocks in one): driver, device, port, paper code,
//   orientation, copies, quality.
// - EnumPrinters / DefaultPrinter / FindPrinter: the printers the system
//   offers over CUPS, always with the built-in "PDF" printer on "FILE:", so
//   printing works where no printer is installed.
// - PaperTableSize: the paper codes 1 to 41 in inches; PaperCodeForSize
//   the other way.
// - QueryPrinterMetrics: what a printer device context reports (printable
//   pixels, pixels per inch, printing offset, physical page, copies it can
//   make itself); nothing when no context can be made for the record.
// - PrintJob: one document sent to a printer or to a PDF file, page by
//   page, with its PrinterDC: the DeviceContext calls as vectors on the
//   page (a path per polyline, pens in device pixels, both fill modes,
//   clipping, DIBs as images; copy mode only). Printers are driven through
//   Qt; PDF files are written by our own PdfWriter (pdfwriter.h), text as
//   filled glyph outlines with the text hidden over them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/dc.h"

namespace platform {

inline constexpr std::string_view kPdfPrinterName = "PDF";
inline constexpr std::string_view kFilePort = "FILE:";
// The device-mode orientation codes.
inline constexpr int kOrientPortrait = 1;
inline constexpr int kOrientLandscape = 2;
// Paper code of a size the table does not hold: the device measures it.
inline constexpr int kPaperCustom = 256;
// Resolution of the built-in PDF printer (pixels per inch).
inline constexpr int kPdfPrinterDpi = 300;

struct PrinterRecord {
  std::string driver;  // "PDF" for the built-in printer, else "CUPS"
  std::string device;  // the printer's name
  std::string port;    // "FILE:" for the built-in printer
  int paperCode = 1;   // 1..41 of the paper table, or kPaperCustom
  int orientation = kOrientPortrait;
  int copies = 1;
  int quality = -4;     // -4 high .. -1 draft
  int yResolution = 0;  // 0: the device's own
  friend bool operator==(const PrinterRecord&, const PrinterRecord&) = default;
};

// The built-in PDF printer comes first; then the system's printers.
std::vector<PrinterRecord> EnumPrinters();
// The system's default printer, else the built-in PDF printer.
PrinterRecord DefaultPrinter();
// The printer of that device name, if it is listed.
std::optional<PrinterRecord> FindPrinter(std::string_view device);
bool IsBuiltInPdfPrinter(const PrinterRecord& printer);

struct PaperInches {
  float height = 0.0f;
  float width = 0.0f;
};
// Codes 1..41 (portrait height x width, single precision); nothing for others.
std::optional<PaperInches> PaperTableSize(int paperCode);

struct PrinterMetrics {
  int horzRes = 0;  // printable width in device pixels
  int vertRes = 0;
  int logPixelsX = 0;
  int logPixelsY = 0;
  IntPoint printingOffset{};  // the printable area's top-left on the paper, pixels
  IntPoint physicalSize{};    // the paper in pixels, as oriented
  int horzSizeMm = 0;         // printable area in millimetres
  int vertSizeMm = 0;
  int maxCopies = 1;          // copies the device makes itself
};
// Nothing when no device context can be made for the record (an unknown
// printer, a bad paper code).
std::optional<PrinterMetrics> QueryPrinterMetrics(const PrinterRecord& printer);

struct TextMetrics {
  int lineHeight = 0;
  int averageWidth = 0;
};
// Text alignment flags: horizontal (left, right, centre) and vertical (top,
// bottom) may be combined.
inline constexpr int kAlignLeft = 0;
inline constexpr int kAlignRight = 2;
inline constexpr int kAlignCentre = 6;
inline constexpr int kAlignTop = 0;
inline constexpr int kAlignBottom = 8;
inline constexpr int kDefaultFontPoints = 10;

// The printer's device context: every drawing call goes as vectors to the
// page. Device coordinates are the printer's pixels with the origin at the
// printable area's top-left corner, as on the screen's contexts.
class PrinterDC : public DeviceContext {
 public:
  ~PrinterDC() override;

  IntPoint MoveTo(int x, int y) override;
  bool LineTo(int x, int y) override;
  bool Polyline(const IntPoint* points, int count) override;
  bool Polygon(const IntPoint* points, int count) override;
  bool PolyPolygon(const IntPoint* points, const int* counts, int polygonCount) override;
  bool Rectangle(int left, int top, int right, int bottom) override;
  bool Ellipse(int left, int top, int right, int bottom) override;
  bool FillRect(const IntRect& rect, const Brush& brush) override;
  ColorRef SetPixel(int x, int y, ColorRef color) override;
  bool SetPixelV(int x, int y, ColorRef color) override;
  // Nothing can be read back from paper.
  ColorRef GetPixel(int x, int y) const override;
  bool BitBlt(int x, int y, int width, int height, const DeviceContext* source, int xSrc, int ySrc,
              std::uint32_t rop) override;
  int StretchDIBits(int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc, int hSrc,
                    const std::uint8_t* bits, std::size_t size, const DibInfoHeader& header,
                    std::uint32_t rop) override;
  int IntersectClipRect(int left, int top, int right, int bottom) override;
  int ExcludeClipRect(int left, int top, int right, int bottom) override;
  int ResetClipRegion() override;
  int SurfaceWidth() const override;
  int SurfaceHeight() const override;
  // The selected font's text as real text on the page (a PDF keeps it
  // as text), placed as the screen's contexts place it.
  bool TextOut(int x, int y, std::string_view text) override;

  // A line of text at the logical point, placed by the alignment flags
  // (the point is its top-left by default), in the text colour, a font of
  // `heightPx` device pixels (0: the default 10-point font), `weight`
  // 100..900, on the background colour when the mode is opaque. The
  // printer's own text routine, for the program's printed labels.
  void TextLine(int x, int y, std::string_view text, int heightPx = 0, int weight = 400, int align = kAlignLeft);
  // Line height (with leading) and average character width of the
  // default font, in device pixels.
  TextMetrics DefaultTextMetrics() const;

  struct Painter;  // the page painter, private to print.cpp

 private:
  friend class PrintJob;
  explicit PrinterDC(Painter* painter, int width, int height);
  void ApplyClip();

  Painter* painter_;
  int width_;
  int height_;
};

// One print job. StartDoc opens it (a PDF file when the printer is the
// built-in one or `fileName` is not empty, else the system printer), pages
// follow, EndDoc finishes and AbortDoc drops it. The job makes no copies:
// the caller sends each page as often as it needs.
class PrintJob {
 public:
  explicit PrintJob(const PrinterRecord& printer);
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // False when the job cannot start (no printer, an unwritable file, or the
  // built-in PDF printer without a file name).
  bool StartDoc(std::string_view docName, std::string_view fileName);
  // StartPage returns false when the job is not open.
  bool StartPage();
  bool EndPage();
  bool EndDoc();
  void AbortDoc();
  bool IsOpen() const;
  int PagesStarted() const { return pages_; }

  // The page's context, valid from StartPage to EndPage.
  PrinterDC* Dc() { return dc_.get(); }
  const PrinterMetrics& Metrics() const { return metrics_; }
  // Why the PDF file could not be written, after a StartDoc, EndPage or
  // EndDoc that failed ("" otherwise).
  const std::string& ErrorText() const { return error_; }

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::unique_ptr<PrinterDC> dc_;
  PrinterRecord printer_;
  PrinterMetrics metrics_{};
  int pages_ = 0;
  std::string error_;
};

// The system's print and page set-up dialogs over a printer record; true
// when the user chose OK (the record then holds the choice). Outside
// dialogs a test presenter may answer (SetPrintDialogPresenter).
bool RunSystemPrintDialog(PrinterRecord* printer, int* firstPage, int* lastPage, int minPage, int maxPage);
bool RunSystemPageSetupDialog(PrinterRecord* printer);
// Tests answer the system dialogs: the function is called instead of the
// dialog and its result returned. Null restores the dialogs.
using PrintDialogPresenter = bool (*)(PrinterRecord* printer, bool pageSetup);
void SetPrintDialogPresenter(PrintDialogPresenter presenter);

}  // namespace platform
