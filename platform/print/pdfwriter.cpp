/*
 * Turns drawing calls into a PDF file written front to back, without seeking. Drawing methods
 * append operators to content_, which Spill hands to the page's zlib stream in pieces; EndPage
 * writes the compressed result as one object and then the page that refers to it. Images go to the
 * file at once, ahead of their page's content. Object numbers are given out before the objects are
 * written and their offsets noted, so that Finish can write the page tree, catalogue and
 * cross-reference table last. The calls go Open, then BeginPage, drawing and EndPage for a page,
 * then Finish; the first error is kept and stops further output.
 */
#include "platform/print/pdfwriter.h"

#include <zlib.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

// Fast compression: page content is large and simple, and the time of a
// print is mostly spent compressing it.
constexpr int kDeflateLevel = 1;
// Content is compressed in pieces of this size as it grows.
constexpr std::size_t kSpillBytes = 1 << 18;
constexpr std::size_t kFileBuffer = 1 << 16;
// Digits after the point of the numbers in content streams.
constexpr double kNumberScale = 1000.0;
// PDF's default unit is 1/72 inch; BeginPage divides this by the device resolution to scale pixels
// to points.
constexpr double kPointsPerInch = 72.0;
// The hidden text's font: every character as wide as half its em, scaled
// per run to the width of the drawn glyphs.
constexpr int kHiddenCharWidth = 500;
constexpr double kPi = 3.14159265358979323846;

// std::to_chars ignores the locale, so no grouping signs can get into the file. The longest long
// long takes 20 characters with its sign, so the buffer is large enough and the error code needs
// no look.
void AppendInteger(std::string& out, long long value) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

// PDF numbers have no exponent form, so the value is rounded to thousandths and written as plain
// digits, with trailing zeros dropped. The space at the end separates it from what follows. For
// -0.25, scaled is -250, whole 0 and fraction 250, which gives "-0.25 ".
void AppendNumber(std::string& out, double value) {
  const long long scaled = std::llround(value * kNumberScale);
  const long long whole = scaled / static_cast<long long>(kNumberScale);
  long long fraction = scaled % static_cast<long long>(kNumberScale);
  // A whole part of 0 has lost the sign, so it is put in by hand; for -1.5 the whole part -1
  // brings its own.
  if (scaled < 0 && whole == 0) out.push_back('-');
  AppendInteger(out, whole);
  if (fraction != 0) {
    if (fraction < 0) fraction = -fraction;
    const char digits[3] = {static_cast<char>('0' + fraction / 100), static_cast<char>('0' + fraction / 10 % 10),
                            static_cast<char>('0' + fraction % 10)};
    // The loop below stops by itself: the fraction is not zero here, so one of the three digits is
    // not '0'.
    std::size_t length = 3;
    while (digits[length - 1] == '0') --length;
    out.push_back('.');
    out.append(digits, length);
  }
  out.push_back(' ');
}

// A PDF text string: UTF-16BE with its byte-order mark, in hex.
std::string PdfTextString(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "<FEFF";
  auto unit = [&out](unsigned u) {
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(u >> shift) & 0xF]);
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    // A stray byte, or a lead byte whose sequence runs past the end, keeps these defaults: it
    // becomes U+FFFD and the loop moves on by one byte.
    unsigned code = 0xFFFD;
    std::size_t length = 1;
    if (c < 0x80) {
      code = c;
    } else if ((c >> 5) == 0x6 && i + 1 < utf8.size()) {
      code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu), length = 2;
    } else if ((c >> 4) == 0xE && i + 2 < utf8.size()) {
      code = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6) |
             (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
      length = 3;
    } else if ((c >> 3) == 0x1E && i + 3 < utf8.size()) {
      code = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 12) |
             ((static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu) << 6) |
             (static_cast<unsigned char>(utf8[i + 3]) & 0x3Fu);
      length = 4;
    }
    i += length;
    // Codes past the first 65536 need a surrogate pair. U+1F600 less 0x10000 is 0xF600: its upper
    // bits 0x3D give D83D and its lower ten bits 0x200 give DE00.
    if (code >= 0x10000 && code <= 0x10FFFF) {
      code -= 0x10000;
      unit(0xD800 | (code >> 10));
      unit(0xDC00 | (code & 0x3FF));
    } else {
      // Four-byte sequences can encode values above 0x10FFFF, which UTF-16 cannot hold; they are
      // replaced too.
      unit(code > 0xFFFF ? 0xFFFD : code);
    }
  }
  out.push_back('>');
  return out;
}

}  // namespace

// The zlib stream of one page. The compressed bytes gather in `out` until EndPage, since the
// object's /Length stands before its data. It cannot be copied, because zlib's inner state belongs
// to this one z_stream.
struct PdfWriter::Stream {
  Stream() {
    // Zeroed allocator fields make zlib use its default allocation functions, so this must come
    // before deflateInit.
    std::memset(&z, 0, sizeof z);
    ok = deflateInit(&z, kDeflateLevel) == Z_OK;
  }
  ~Stream() {
    if (ok) deflateEnd(&z);
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Compresses `in` onto `out`; with `finish` the stream ends.
  bool Add(const std::string& in, bool finish) {
    if (!ok) return false;
    // zlib's input pointer is not const by default, though deflate only reads from it; hence the
    // const_cast.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    const int flush = finish ? Z_FINISH : Z_NO_FLUSH;
    for (;;) {
      // Room is made for what the remaining input may need, and the loop goes round again if zlib
      // has still not finished. Input already taken is not compressed twice, as deflate moves
      // next_in and avail_in on.
      const std::size_t room = deflateBound(&z, z.avail_in) + 64;
      const std::size_t used = out.size();
      out.resize(used + room);
      z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
      z.avail_out = static_cast<uInt>(room);
      const int result = deflate(&z, flush);
      // Cuts off the part of the room deflate left unused, so that out.size() is the exact count
      // of compressed bytes.
      out.resize(out.size() - z.avail_out);
      if (result == Z_STREAM_ERROR) return ok = false;
      // Without `finish`, consumed input is enough: zlib may hold back output until a later call.
      // With it, only Z_STREAM_END says that the last bytes and the checksum are out.
      if (finish ? result == Z_STREAM_END : z.avail_in == 0) return true;
    }
  }

  z_stream z;
  bool ok = false;
  std::string out;
};

// The dash operator is built once, with phase 0, for ApplyStroke to copy: lengths of 3 and 1 give
// "[3 1 ] 0 d".
PdfWriter::PdfWriter(double dashOn, double dashOff) {
  dash_ = "[";
  AppendNumber(dash_, dashOn);
  AppendNumber(dash_, dashOff);
  dash_ += "] 0 d";
}

// A writer destroyed before Finish removes its partial file. Finish sets file_ to null, so a
// completed file is left alone.
PdfWriter::~PdfWriter() {
  if (file_) Abandon();
}

// Keeps the first cause; errors after it are mostly its consequences and would hide it.
void PdfWriter::Fail(const std::string& what) {
  if (failed_) return;
  failed_ = true;
  error_ = "cannot write " + path_ + ": " + what;
}

// The file's bytes must go through here: offset_ is counted by hand and the cross-reference table
// is built from it.
void PdfWriter::Write(std::string_view bytes) {
  if (failed_ || !file_) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    Fail(std::strerror(errno));
    return;
  }
  offset_ += bytes.size();
}

// Reserves a number, so that others can refer to an object before it is written. Numbers start at
// 1, as object 0 is the head of the table's free list; the offset stays 0 until StartObject.
std::uint32_t PdfWriter::NewObject() {
  objectOffsets_.push_back(0);
  return static_cast<std::uint32_t>(objectOffsets_.size());
}

// Notes where the object begins, so it must come directly before the object's own bytes, after the
// previous object has ended.
void PdfWriter::StartObject(std::uint32_t id) {
  objectOffsets_[id - 1] = offset_;
  std::string head;
  AppendInteger(head, id);
  head += " 0 obj\n";
  Write(head);
}

bool PdfWriter::Open(const std::string& path, std::string_view title) {
  // A second Open while a file is open is refused, and the first file goes on untouched. After
  // Finish or Abandon the writer can be opened again, so the state of the last file is cleared
  // below.
  if (file_) return false;
  path_ = path;
  error_.clear();
  failed_ = false;
  offset_ = 0;
  objectOffsets_.clear();
  pageObjects_.clear();
  file_ = std::fopen(path.c_str(), "wb");
  // Set only once the file was opened, so that Abandon does not delete something at a path this
  // writer could not open.
  owned_ = file_ != nullptr;
  if (!file_) {
    error_ = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  // setvbuf has to come before the first read or write on the file.
  std::setvbuf(file_, nullptr, _IOFBF, kFileBuffer);
  // The binary comment tells readers the file holds binary streams.
  Write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  // The catalogue and the page tree get their numbers now but are written by Finish, when the
  // pages are known. Pages name pagesObject_ as their parent long before that.
  catalogObject_ = NewObject();
  pagesObject_ = NewObject();
  fontObject_ = NewObject();
  const std::uint32_t descriptor = NewObject();
  infoObject_ = NewObject();

  std::string font =
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding /FirstChar 0 /LastChar 255 "
      "/FontDescriptor ";
  AppendInteger(font, descriptor);
  font += " 0 R /Widths [";
  // HiddenText counts on this one width when it stretches text, so the table gives it for the 256
  // codes. A line break after 32 entries keeps the lines short.
  for (int i = 0; i < 256; ++i) {
    AppendInteger(font, kHiddenCharWidth);
    font.push_back(i % 32 == 31 ? '\n' : ' ');
  }
  font += "] >>\nendobj\n";
  StartObject(fontObject_);
  Write(font);
  StartObject(descriptor);
  Write("<< /Type /FontDescriptor /FontName /Helvetica /Flags 32 /FontBBox [-166 -225 1000 931] /ItalicAngle 0 "
        "/Ascent 905 /Descent -212 /CapHeight 716 /StemV 88 >>\nendobj\n");
  StartObject(infoObject_);
  Write("<< /Title " + PdfTextString(title) + " /Producer (Halvorine) >>\nendobj\n");
  // Short headers may still sit in the stdio buffer here, so a full disk can go unnoticed until a
  // later write or the flush in Finish.
  if (failed_) {
    const std::string error = error_;
    Abandon();
    error_ = error;
    return false;
  }
  return true;
}

void PdfWriter::BeginPage(double widthPt, double heightPt, int pixelsPerInch) {
  if (!file_ || inPage_) return;
  inPage_ = true;
  // Rounded to hundredths, so A4's 841.8898 points become 841.89. The matrix below and the
  // MediaBox in EndPage use the same value, which keeps device row 0 on the paper's top edge.
  pageWidthPt_ = std::round(widthPt * 100.0) / 100.0;
  pageHeightPt_ = std::round(heightPt * 100.0) / 100.0;
  content_.clear();
  deflater_ = std::make_unique<Stream>();
  pageImages_.clear();
  pageHasText_ = false;
  pathOpen_ = false;
  clipped_ = false;
  // Nothing is known of the new page's graphics state, so the first stroke and the first fill
  // write out their settings in full.
  strokeKnown_ = fillKnown_ = false;
  // Device pixels, y down from the page's top-left corner.
  const double scale = kPointsPerInch / std::max(1, pixelsPerInch);
  // This q is closed by the Q in EndPage. The matrix maps y to height - scale * y: at 600 pixels
  // per inch the scale is 0.12, and row 100 of an 842-point page lies at 842 - 12 = 830 points.
  content_ += "q\n";
  Number(scale);
  content_ += "0 0 ";
  Number(-scale);
  content_ += "0 ";
  Number(pageHeightPt_);
  // Mitres longer than twice the line width are bevelled, as the painters
  // of the screen do (a sharp corner of a thin line gets no spike).
  Op("cm 2 M");
}

// Empties content_ into the page's compressor. `finish` ends the zlib stream, so it is passed
// once, by EndPage, after the last operator.
void PdfWriter::Spill(bool finish) {
  if (!deflater_) return;
  if (!deflater_->Add(content_, finish)) Fail("the page could not be compressed");
  content_.clear();
}

void PdfWriter::Op(std::string_view op) {
  content_ += op;
  content_.push_back('\n');
  // The size is checked here alone; text appended straight to content_ waits for the next Op.
  if (content_.size() >= kSpillBytes) Spill(false);
}

void PdfWriter::Number(double value) { AppendNumber(content_, value); }

void PdfWriter::Color(const PdfRgb& color) {
  // Bytes become PDF's range 0 to 1: 128 is written as 0.502.
  constexpr double kLevels = 255.0;
  Number(color.r / kLevels);
  Number(color.g / kLevels);
  Number(color.b / kLevels);
}

// Q brings back the colours, width and dash from before the clip's q, so the remembered ones no
// longer hold and are forgotten.
void PdfWriter::EndClip() {
  if (!clipped_) return;
  Op("Q");
  clipped_ = false;
  strokeKnown_ = fillKnown_ = false;
}

// PDF can only narrow a clip, not widen it. A new one therefore goes back to the unclipped state
// first and saves it again, so clips do not nest.
void PdfWriter::SetClip(const std::vector<PdfRect>& rects) {
  if (!inPage_) return;
  DropPath();
  EndClip();
  content_ += "q\n";
  clipped_ = true;
  if (rects.empty()) {
    // An empty rectangle as the clip path lets nothing through.
    Op("0 0 0 0 re W n");
    return;
  }
  // The rectangles form one path clipped by the nonzero rule, so overlapping ones still add up to
  // their union.
  for (const PdfRect& r : rects) Rect(r.x, r.y, r.width, r.height);
  Op("W n");
  pathOpen_ = false;
}

void PdfWriter::ClearClip() {
  if (!inPage_) return;
  DropPath();
  EndClip();
}

// MoveTo and Rect mark a path as open; LineTo, CurveTo and ClosePath do not, and need one of them
// first. Without the mark the painting methods do nothing.
void PdfWriter::MoveTo(double x, double y) {
  Number(x);
  Number(y);
  Op("m");
  pathOpen_ = true;
}

void PdfWriter::LineTo(double x, double y) {
  Number(x);
  Number(y);
  Op("l");
}

void PdfWriter::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  Number(x1);
  Number(y1);
  Number(x2);
  Number(y2);
  Number(x3);
  Number(y3);
  Op("c");
}

void PdfWriter::ClosePath() { Op("h"); }

void PdfWriter::Rect(double x, double y, double width, double height) {
  Number(x);
  Number(y);
  Number(width);
  Number(height);
  Op("re");
  pathOpen_ = true;
}

// Writes just the settings that differ from the last stroke: two strokes that differ in colour
// alone cost one RG. stroke_ has to mirror what the content has set, which is why EndClip clears
// strokeKnown_.
void PdfWriter::ApplyStroke(const PdfStroke& stroke) {
  const bool known = strokeKnown_;
  if (!known || stroke.color != stroke_.color) {
    Color(stroke.color);
    content_ += "RG ";
  }
  if (!known || stroke.width != stroke_.width) {
    AppendInteger(content_, stroke.width);
    content_ += " w ";
  }
  if (!known || stroke.round != stroke_.round) content_ += stroke.round ? "1 J 1 j " : "0 J 0 j ";
  if (!known || stroke.dashed != stroke_.dashed) {
    content_ += stroke.dashed ? dash_ : std::string_view("[] 0 d");
    content_.push_back(' ');
  }
  stroke_ = stroke;
  strokeKnown_ = true;
}

void PdfWriter::ApplyFill(const PdfRgb& color) {
  if (fillKnown_ && color == fill_) return;
  Color(color);
  content_ += "rg ";
  fill_ = color;
  fillKnown_ = true;
}

void PdfWriter::Stroke(const PdfStroke& stroke) {
  if (!pathOpen_) return;
  ApplyStroke(stroke);
  Op("S");
  pathOpen_ = false;
}

void PdfWriter::Fill(const PdfRgb& color, bool evenOdd) {
  if (!pathOpen_) return;
  ApplyFill(color);
  Op(evenOdd ? "f*" : "f");
  pathOpen_ = false;
}

void PdfWriter::FillAndStroke(const PdfRgb& fill, bool evenOdd, const PdfStroke& stroke) {
  if (!pathOpen_) return;
  ApplyFill(fill);
  ApplyStroke(stroke);
  // B fills first and strokes second, so the outline lies over the fill's edge.
  Op(evenOdd ? "B*" : "B");
  pathOpen_ = false;
}

void PdfWriter::DropPath() {
  if (!pathOpen_) return;
  Op("n");
  pathOpen_ = false;
}

bool PdfWriter::WriteStreamObject(std::uint32_t id, std::string_view dictionary, const std::string& deflated) {
  StartObject(id);
  std::string head = "<< ";
  head += dictionary;
  head += " /Filter /FlateDecode /Length ";
  AppendInteger(head, static_cast<long long>(deflated.size()));
  // /Length counts the compressed bytes alone; the line break before endstream is not part of it.
  head += " >>\nstream\n";
  Write(head);
  Write(deflated);
  Write("\nendstream\nendobj\n");
  return !failed_;
}

// The image becomes an object of its own at once. That is possible in the middle of a page because
// the page's content is still in memory and no other object is open.
void PdfWriter::Image(const PdfRect& where, int pixelWidth, int pixelHeight, const std::uint8_t* rgb) {
  if (!inPage_ || !rgb || pixelWidth < 1 || pixelHeight < 1) return;
  DropPath();
  // Widened before multiplying: 30000 x 30000 x 3 is 2.7 billion, more than an int holds.
  const std::size_t bytes = static_cast<std::size_t>(pixelWidth) * static_cast<std::size_t>(pixelHeight) * 3;
  std::string deflated(compressBound(static_cast<uLong>(bytes)), '\0');
  uLongf length = static_cast<uLongf>(deflated.size());
  if (compress2(reinterpret_cast<Bytef*>(deflated.data()), &length, rgb, static_cast<uLong>(bytes), kDeflateLevel) !=
      Z_OK) {
    Fail("an image could not be compressed");
    return;
  }
  deflated.resize(length);
  const std::uint32_t id = NewObject();
  std::string dictionary = "/Type /XObject /Subtype /Image /Width ";
  AppendInteger(dictionary, pixelWidth);
  dictionary += " /Height ";
  AppendInteger(dictionary, pixelHeight);
  dictionary += " /ColorSpace /DeviceRGB /BitsPerComponent 8";
  WriteStreamObject(id, dictionary, deflated);
  pageImages_.push_back(id);
  // The image's unit square, its first row on top.
  content_ += "q ";
  // The unit square's top edge, at 1, is the image's first row. With y 100 and height 50 the
  // matrix has -50 and 150, so the top lands on 150 - 50 = 100 and the bottom on 150.
  Number(where.width);
  content_ += "0 0 ";
  Number(-where.height);
  Number(where.x);
  Number(where.y + where.height);
  content_ += "cm /Im";
  // Names count from /Im1 within the page, and EndPage lists pageImages_ with the same numbering.
  AppendInteger(content_, static_cast<long long>(pageImages_.size()));
  Op(" Do Q");
}

void PdfWriter::HiddenText(double x, double y, double angleDegrees, double emPx, double widthPx,
                           std::string_view latin1) {
  if (!inPage_ || latin1.empty() || emPx <= 0) return;
  DropPath();
  pageHasText_ = true;
  const double angle = angleDegrees * kPi / 180.0;
  const double c = std::cos(angle), s = std::sin(angle);
  // Text space is y up; the page's device space is y down.
  content_ += "BT /F1 1 Tf 3 Tr ";
  // The font has size 1, so the matrix carries the em size. At 90 degrees and an em of 100 it is 0
  // -100 -100 0: the text advances towards smaller y, up the page.
  Number(emPx * c);
  Number(-emPx * s);
  Number(-emPx * s);
  Number(-emPx * c);
  Number(x);
  Number(y);
  content_ += "Tm ";
  // Ten characters at an em of 100 pixels are 500 wide by the font's table; if the glyphs drawn
  // took 450, Tz is 90 percent.
  const double natural = static_cast<double>(latin1.size()) * kHiddenCharWidth / 1000.0 * emPx;
  Number(natural > 0 ? 100.0 * widthPx / natural : 100.0);
  content_ += "Tz (";
  for (const char ch : latin1) {
    const unsigned char u = static_cast<unsigned char>(ch);
    // Brackets and backslashes would end or change the string, so they are escaped. Bytes outside
    // printable ASCII become three octal digits, 0xE9 giving \351; the fixed length keeps a
    // following digit apart.
    if (u == '(' || u == ')' || u == '\\') {
      content_.push_back('\\');
      content_.push_back(ch);
    } else if (u < 0x20 || u > 0x7E) {
      const char octal[4] = {'\\', static_cast<char>('0' + (u >> 6)), static_cast<char>('0' + ((u >> 3) & 7)),
                             static_cast<char>('0' + (u & 7))};
      content_.append(octal, 4);
    } else {
      content_.push_back(ch);
    }
  }
  Op(") Tj ET");
}

// The open path and clip are closed before the last Q, and the stream is finished before its
// output is read. The page object follows its content, and its place in pageObjects_ decides the
// page order.
bool PdfWriter::EndPage() {
  if (!inPage_) return false;
  DropPath();
  EndClip();
  Op("Q");
  Spill(true);
  inPage_ = false;
  const std::uint32_t contents = NewObject();
  WriteStreamObject(contents, "", deflater_->out);
  deflater_.reset();
  const std::uint32_t page = NewObject();
  std::string object = "<< /Type /Page /Parent ";
  AppendInteger(object, pagesObject_);
  object += " 0 R /MediaBox [0 0 ";
  AppendNumber(object, pageWidthPt_);
  object.push_back(' ');
  AppendNumber(object, pageHeightPt_);
  object += "] /Contents ";
  AppendInteger(object, contents);
  object += " 0 R /Resources << /ProcSet [/PDF /Text /ImageC]";
  if (pageHasText_) {
    object += " /Font << /F1 ";
    AppendInteger(object, fontObject_);
    object += " 0 R >>";
  }
  if (!pageImages_.empty()) {
    object += " /XObject <<";
    for (std::size_t i = 0; i < pageImages_.size(); ++i) {
      object += " /Im";
      AppendInteger(object, static_cast<long long>(i + 1));
      object.push_back(' ');
      AppendInteger(object, pageImages_[i]);
      object += " 0 R";
    }
    object += " >>";
  }
  object += " >> >>\nendobj\n";
  StartObject(page);
  Write(object);
  pageObjects_.push_back(page);
  return !failed_;
}

// Ends a page still open, then writes the two objects whose numbers Open reserved. The table must
// come last, when the offsets are known.
bool PdfWriter::Finish() {
  if (!file_) return false;
  if (inPage_) EndPage();
  std::string pages = "<< /Type /Pages /Count ";
  AppendInteger(pages, static_cast<long long>(pageObjects_.size()));
  pages += " /Kids [";
  for (const std::uint32_t page : pageObjects_) {
    AppendInteger(pages, page);
    pages += " 0 R ";
  }
  pages += "] >>\nendobj\n";
  StartObject(pagesObject_);
  Write(pages);
  std::string catalog = "<< /Type /Catalog /Pages ";
  AppendInteger(catalog, pagesObject_);
  catalog += " 0 R >>\nendobj\n";
  StartObject(catalogObject_);
  Write(catalog);

  // Every entry is exactly 20 bytes.
  const std::uint64_t xref = offset_;
  std::string table = "xref\n0 ";
  // The count includes object 0: the five objects of Open and one page without images, which adds
  // two, give 8.
  AppendInteger(table, static_cast<long long>(objectOffsets_.size() + 1));
  table += "\n0000000000 65535 f \n";
  for (const std::uint64_t at : objectOffsets_) {
    char entry[21];
    // Ten digits, five digits, the letter and the separators make 20 characters; the array's 21st
    // is for the terminator.
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(at));
    table.append(entry, 20);
  }
  table += "trailer\n<< /Size ";
  AppendInteger(table, static_cast<long long>(objectOffsets_.size() + 1));
  table += " /Root ";
  AppendInteger(table, catalogObject_);
  table += " 0 R /Info ";
  AppendInteger(table, infoObject_);
  table += " 0 R >>\nstartxref\n";
  AppendInteger(table, static_cast<long long>(xref));
  table += "\n%%EOF\n";
  Write(table);

  // Buffered bytes may fail only now, so both the flush and the close are checked before the file
  // counts as written.
  if (!failed_ && std::fflush(file_) != 0) Fail(std::strerror(errno));
  const int closed = std::fclose(file_);
  file_ = nullptr;
  if (!failed_ && closed != 0) Fail(std::strerror(errno));
  // file_ is null by now, so Abandon does not close it again, but owned_ is still set and the
  // broken file is removed.
  if (failed_) {
    const std::string error = error_;
    Abandon();
    error_ = error;
    return false;
  }
  owned_ = false;
  return true;
}

// The file is closed before it is removed, as some systems refuse to remove an open one. After
// Finish has succeeded owned_ is false and the file stays.
void PdfWriter::Abandon() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  inPage_ = false;
  deflater_.reset();
  // Only the unfinished file of our own is removed: a device given as the
  // path stays.
  std::error_code ec;
  if (owned_ && std::filesystem::is_regular_file(path_, ec)) std::filesystem::remove(path_, ec);
  owned_ = false;
}

}  // namespace platform
