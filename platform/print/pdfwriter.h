#pragma once
// A small PDF writer for the printer's pages: one file, pages of a given
// size whose content is drawn in device pixels (y down, origin at the
// page's top-left corner), strokes and fills of paths in RGB, rectangular
// clip regions, RGB images, and invisible text over drawn glyphs so that
// the page's words can still be found and read back.
//
// Content streams and images are Flate-compressed at a fast level while
// they are written. A write that fails makes the writer fail: Finish then
// returns false, the file is removed and Error() says why.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct PdfRgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const PdfRgb&, const PdfRgb&) = default;
};

struct PdfStroke {
  PdfRgb color;
  int width = 1;
  bool round = false;   // round caps and joins, else butt caps and mitre joins
  bool dashed = false;  // the one-pixel dash pattern
  friend bool operator==(const PdfStroke&, const PdfStroke&) = default;
};

// A rectangle in device pixels.
struct PdfRect {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;
};

class PdfWriter {
 public:
  // The dash pattern of dashed strokes, in pixels.
  PdfWriter(double dashOn, double dashOff);
  ~PdfWriter();
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  // Creates the file; false (with Error()) when it cannot be written.
  bool Open(const std::string& path, std::string_view title);
  bool IsOpen() const { return file_ != nullptr; }
  // A page of `widthPt` x `heightPt` points whose device pixels are
  // `pixelsPerInch` to the inch.
  void BeginPage(double widthPt, double heightPt, int pixelsPerInch);
  // False when the page could not be written.
  bool EndPage();
  // Writes the page tree, the cross-reference table and the trailer and
  // closes the file; false (the file removed) when anything failed.
  bool Finish();
  // Closes and removes the file.
  void Abandon();
  const std::string& Error() const { return error_; }
  int PageCount() const { return static_cast<int>(pageObjects_.size()); }

  // ---- Page content (between BeginPage and EndPage) ----
  // Drawing is clipped to the union of the rectangles (nothing shows for
  // none) until ClearClip.
  void SetClip(const std::vector<PdfRect>& rects);
  void ClearClip();

  // The path under construction.
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
  void ClosePath();
  void Rect(double x, double y, double width, double height);
  bool HasPath() const { return pathOpen_; }

  // Paint and end the path.
  void Stroke(const PdfStroke& stroke);
  void Fill(const PdfRgb& color, bool evenOdd);
  void FillAndStroke(const PdfRgb& fill, bool evenOdd, const PdfStroke& stroke);
  // Ends the path unpainted.
  void DropPath();

  // An image of `pixelWidth` x `pixelHeight` RGB samples (rows from the
  // top, three bytes a pixel) shown in the rectangle.
  void Image(const PdfRect& where, int pixelWidth, int pixelHeight, const std::uint8_t* rgb);

  // Text that is read but not seen, in the bytes' Latin-1 characters: its
  // base line starts at (x, y) and runs `angleDegrees` counter-clockwise
  // for `widthPx` pixels, in a font of `emPx` pixels.
  void HiddenText(double x, double y, double angleDegrees, double emPx, double widthPx, std::string_view latin1);

 private:
  struct Stream;
  std::uint32_t NewObject();
  void StartObject(std::uint32_t id);
  void Write(std::string_view bytes);
  void Fail(const std::string& what);
  void Op(std::string_view op);
  void Number(double value);
  void Color(const PdfRgb& color);
  void ApplyStroke(const PdfStroke& stroke);
  void ApplyFill(const PdfRgb& color);
  void EndClip();
  void Spill(bool finish);
  bool WriteStreamObject(std::uint32_t id, std::string_view dictionary, const std::string& deflated);

  std::FILE* file_ = nullptr;
  std::string path_;
  std::string error_;
  bool failed_ = false;
  bool owned_ = false;  // the file is ours and not finished
  std::uint64_t offset_ = 0;
  std::vector<std::uint64_t> objectOffsets_;  // by object number - 1
  std::vector<std::uint32_t> pageObjects_;
  std::uint32_t catalogObject_ = 0;
  std::uint32_t pagesObject_ = 0;
  std::uint32_t fontObject_ = 0;
  std::uint32_t infoObject_ = 0;
  std::string dash_;

  // The page being drawn.
  bool inPage_ = false;
  double pageWidthPt_ = 0.0;  // the paper's own size, to the hundredth of a point
  double pageHeightPt_ = 0.0;
  std::string content_;  // not yet compressed
  std::unique_ptr<Stream> deflater_;
  std::vector<std::uint32_t> pageImages_;
  bool pageHasText_ = false;
  bool pathOpen_ = false;
  bool clipped_ = false;
  // What the content has set, so that it is set again only when it changes.
  bool strokeKnown_ = false;
  PdfStroke stroke_;
  bool fillKnown_ = false;
  PdfRgb fill_;
};

}  // namespace platform
