/*
 * Turns drawing calls into 16-bit metafile records. A drawing method first brings the file's pen,
 * brush, font or modes up to date through the Use methods, which compare the context's state with
 * the m_file copies and write records where they differ; then it writes its own record with Begin
 * and the word helpers. That order matters because a record's size goes out before its parameters
 * and nothing may come between them. The constructor writes a header with its sizes still zero,
 * and Finish has to be called after the drawing to add the end record and fill them in.
 */
#include "platform/draw/wmfwriter.h"

#include <algorithm>
#include <cstring>

#include "platform/draw/bitmap.h"
#include "platform/draw/wmfreader.h"
#include "platform/draw/wmfrecords.h"
#include "platform/storage/outputfile.h"
#include "platform/system/textconvert.h"

namespace platform {

namespace {

constexpr std::int32_t kMapAnisotropic = 8;
constexpr std::uint16_t kWmfTransparent = 1;
constexpr std::uint16_t kWmfOpaque = 2;
constexpr std::uint16_t kBrushStyleSolid = 0;
constexpr std::uint16_t kBrushStyleNull = 1;
constexpr std::uint16_t kDibRgbColors = 0;
constexpr std::size_t kFaceBytes = 32;  // the face name field, its NUL included
// Five number words and eight flag bytes make the 9, and the face name adds 16, so a font record
// has 25 parameter words.
constexpr std::size_t kFontWords = 9 + kFaceBytes / 2;
constexpr std::uint16_t kMetafileVersion = 0x0300;

// Values outside the 16-bit range stop at its ends: 40000 becomes 32767 instead of wrapping to
// -25536.
std::int16_t Clamp16(std::int64_t v) { return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767)); }

std::uint16_t PenStyleWord(const Pen& pen) {
  switch (pen.style) {
    case kPenNull: return 5;
    case kPenDash: return 1;
    case kPenInsideFrame: return 6;
    case kPenSolid: break;
  }
  return 0;
}

}  // namespace

// m_start is taken before anything is written, so Finish can patch the header even when the
// metafile does not begin at the start of the file.
WmfWriterDC::WmfWriterDC(OutputFile& out, const IntRect& frame)
    : m_out(out), m_start(out.Size()), m_frame(frame) {
  // The context's own clip box is the frame.
  DeviceContext::SetWindowOrg(frame.left, frame.top);
  SurfaceChanged();
  // The header, its sizes written by Finish.
  const std::uint8_t header[kWmfHeaderWords * 2] = {1, 0, kWmfHeaderWords, 0, kMetafileVersion & 0xFF,
                                                    kMetafileVersion >> 8};
  m_out.Write(header, sizeof header);
  // The mapping mode goes before the window records because a player ignores a window extent set
  // under a fixed mapping mode.
  Record1(wmfrec::kSetMapMode, kMapAnisotropic);
  Begin(wmfrec::kSetWindowOrg, 2);
  Word(frame.top);
  Word(frame.left);
  Begin(wmfrec::kSetWindowExt, 2);
  Word(frame.Height());
  Word(frame.Width());
  // What the file starts with, as a context starts.
  Record1(wmfrec::kSetBkMode, kWmfOpaque);
  // Room for the three selected objects and one more, since a replacement is created while the
  // object it replaces still holds its entry.
  m_entries.reserve(kSlots + 1);
}

// Does not call Finish. Without that call the file has no end record and the header's sizes stay
// zero.
WmfWriterDC::~WmfWriterDC() = default;

// The size counts the record's own header, in 16-bit words. It must match what the caller writes
// next, because a player steps from record to record by it.
void WmfWriterDC::Begin(std::uint16_t function, std::size_t parameterWords) {
  const auto words = static_cast<std::uint32_t>(kWmfRecordHeaderWords + parameterWords);
  m_maxRecordWords = std::max(m_maxRecordWords, words);
  ++m_records;
  m_out.PutLe32(words);
  m_out.PutLe16(function);
}

void WmfWriterDC::Word(std::int32_t value) { m_out.PutLe16(static_cast<std::uint16_t>(Clamp16(value))); }
void WmfWriterDC::Words(std::uint32_t value) { m_out.PutLe32(value); }

void WmfWriterDC::Point(int x, int y) {
  Word(x);
  Word(y);
}

// Keeps the low 16 bits of the value and does not clamp, unlike Word.
void WmfWriterDC::Record1(std::uint16_t function, std::int32_t value) {
  Begin(function, 1);
  m_out.PutLe16(static_cast<std::uint16_t>(value));
}

// A create record names no table entry: the player puts the object in the lowest free one. The
// search follows the same rule, so the indexes in later select and delete records agree with the
// player's table. With the pen in entry 0 and the brush in 1, a new pen takes 2 and frees 0, and
// the next new object takes 0.
int WmfWriterDC::TakeEntry(Slot slot) {
  int entry = 0;
  while (entry < static_cast<int>(m_entries.size()) && m_entries[static_cast<std::size_t>(entry)] >= 0) ++entry;
  if (entry == static_cast<int>(m_entries.size())) m_entries.push_back(-1);
  m_entries[static_cast<std::size_t>(entry)] = slot;
  return entry;
}

// The new pen is created and selected before the old one is deleted, because a selected object
// must not be deleted. m_filePen means nothing until m_entryOf holds an entry, so the first use
// always creates a pen.
void WmfWriterDC::UsePen() {
  const Pen& pen = GetPen();
  if (m_entryOf[kPenSlot] >= 0 && pen == m_filePen) return;
  const int entry = TakeEntry(kPenSlot);
  Begin(wmfrec::kCreatePen, 5);
  Word(PenStyleWord(pen));
  Word(pen.width);
  // The record holds the width as a point, whose y part is not used.
  Word(0);
  Words(pen.color & 0xFFFFFFu);
  Record1(wmfrec::kSelectObject, entry);
  if (const int old = m_entryOf[kPenSlot]; old >= 0) {
    Record1(wmfrec::kDeleteObject, old);
    m_entries[static_cast<std::size_t>(old)] = -1;
  }
  m_entryOf[kPenSlot] = entry;
  m_filePen = pen;
}

void WmfWriterDC::UseBrush() {
  const Brush& brush = GetBrush();
  if (m_entryOf[kBrushSlot] >= 0 && brush == m_fileBrush) return;
  const int entry = TakeEntry(kBrushSlot);
  Begin(wmfrec::kCreateBrush, 4);
  Word(brush.style == kBrushNull ? kBrushStyleNull : kBrushStyleSolid);
  Words(brush.color & 0xFFFFFFu);
  // The last word is the hatch, which solid and null brushes ignore.
  Word(0);
  Record1(wmfrec::kSelectObject, entry);
  if (const int old = m_entryOf[kBrushSlot]; old >= 0) {
    Record1(wmfrec::kDeleteObject, old);
    m_entries[static_cast<std::size_t>(old)] = -1;
  }
  m_entryOf[kBrushSlot] = entry;
  m_fileBrush = brush;
}

// The character set belongs to the font object, so a change of the set alone also makes a new
// font.
void WmfWriterDC::UseFont() {
  const FontDesc& font = GetFont();
  const std::uint8_t charSet = m_charSet == kWmfCharSetSymbol ? kWmfCharSetSymbol : kWmfCharSetWestern;
  if (m_entryOf[kFontSlot] >= 0 && font == m_fileFont && charSet == m_fileCharSet) return;
  const int entry = TakeEntry(kFontSlot);
  Begin(wmfrec::kCreateFont, kFontWords);
  Word(font.height);
  Word(font.width);
  Word(font.escapement);
  Word(font.orientation);
  Word(font.weight);
  const std::uint8_t flags[8] = {static_cast<std::uint8_t>(font.italic ? 1 : 0), 0, 0, charSet, 0, 0, 0, 0};
  m_out.Write(flags, sizeof flags);
  char face[kFaceBytes] = {};
  // At most 31 bytes go into the zeroed field, so a NUL always ends the name; a name of 40 bytes
  // is cut to 31.
  std::memcpy(face, font.faceName.data(), std::min(font.faceName.size(), kFaceBytes - 1));
  m_out.Write(face, sizeof face);
  Record1(wmfrec::kSelectObject, entry);
  if (const int old = m_entryOf[kFontSlot]; old >= 0) {
    Record1(wmfrec::kDeleteObject, old);
    m_entries[static_cast<std::size_t>(old)] = -1;
  }
  m_entryOf[kFontSlot] = entry;
  m_fileFont = font;
  m_fileCharSet = charSet;
}

// m_fileTextColor starts as kClrInvalid, which makes the first text write its colour unless it has
// that very value.
void WmfWriterDC::UseTextColor() {
  if (GetTextColor() == m_fileTextColor) return;
  m_fileTextColor = GetTextColor();
  Begin(wmfrec::kSetTextColor, 2);
  Words(m_fileTextColor & 0xFFFFFFu);
}

// Lines and bitmaps pass false, as the polygon fill mode does not affect them; a changed fill mode
// then waits for the next filled shape.
void WmfWriterDC::UseModes(bool fill) {
  if (GetROP2() != m_fileRop) {
    m_fileRop = GetROP2();
    Record1(wmfrec::kSetRop2, m_fileRop);
  }
  if (fill && GetPolyFillMode() != m_fileFillMode) {
    m_fileFillMode = GetPolyFillMode();
    Record1(wmfrec::kSetPolyFillMode, m_fileFillMode);
  }
}

// This setter and the next change only the context. UseModes writes the record when something is
// drawn, so a mode set and put back between two shapes leaves no record.
int WmfWriterDC::SetROP2(int mode) { return DeviceContext::SetROP2(mode); }
int WmfWriterDC::SetPolyFillMode(int mode) { return DeviceContext::SetPolyFillMode(mode); }

// Unlike the drawing modes, a new background colour is written at once. The test reads the colour
// back after the base call, so setting the same one again writes nothing.
ColorRef WmfWriterDC::SetBkColor(ColorRef color) {
  const ColorRef old = DeviceContext::SetBkColor(color);
  if (GetBkColor() != m_fileBkColor) {
    m_fileBkColor = GetBkColor();
    Begin(wmfrec::kSetBkColor, 2);
    Words(m_fileBkColor & 0xFFFFFFu);
  }
  return old;
}

// m_fileBkMode starts as kOpaque, in step with the record the constructor wrote, so a first call
// with kOpaque adds no record.
int WmfWriterDC::SetBkMode(int mode) {
  const int old = DeviceContext::SetBkMode(mode);
  if (GetBkMode() != m_fileBkMode) {
    m_fileBkMode = GetBkMode();
    Record1(wmfrec::kSetBkMode, m_fileBkMode == kOpaque ? kWmfOpaque : kWmfTransparent);
  }
  return old;
}

IntPoint WmfWriterDC::MoveTo(int x, int y) {
  Begin(wmfrec::kMoveTo, 2);
  Word(y);
  Word(x);
  return DeviceContext::MoveTo(x, y);
}

bool WmfWriterDC::LineTo(int x, int y) {
  UsePen();
  UseModes(false);
  Begin(wmfrec::kLineTo, 2);
  Word(y);
  Word(x);
  // The line record already moves the player's position. Calling the base method makes the context
  // follow without writing a move record.
  DeviceContext::MoveTo(x, y);
  return true;
}

void WmfWriterDC::DrawPoints(std::uint16_t function, const IntPoint* points, int count) {
  Begin(function, 1 + 2 * static_cast<std::size_t>(count));
  Word(count);
  for (int i = 0; i < count; ++i) Point(points[i].x, points[i].y);
}

bool WmfWriterDC::Polyline(const IntPoint* points, int count) {
  if (!points || count < 2) return false;
  UsePen();
  UseModes(false);
  // A record holds at most 32767 points; a longer line goes on in the next
  // from the point where the last one stopped.
  constexpr int kMost = 32767;
  // For 40000 points the first record holds points 0 to 32766 and the second starts again at 32766
  // with the remaining 7234, so the line has no gap.
  for (int at = 0; at < count - 1; at += kMost - 1) DrawPoints(wmfrec::kPolyline, points + at, std::min(kMost, count - at));
  return true;
}

bool WmfWriterDC::Polygon(const IntPoint* points, int count) {
  if (!points || count < 2) return false;
  if (count > 32767) return PolyPolygon(points, &count, 1);
  UsePen();
  UseBrush();
  UseModes(true);
  DrawPoints(wmfrec::kPolygon, points, count);
  return true;
}

bool WmfWriterDC::PolyPolygon(const IntPoint* points, const int* counts, int polygonCount) {
  if (!points || !counts || polygonCount < 1) return false;
  std::size_t total = 0;
  for (int i = 0; i < polygonCount; ++i) {
    // The counts are checked before anything is written, so a refused call leaves the file as it
    // was.
    if (counts[i] < 2) return false;
    total += static_cast<std::size_t>(counts[i]);
  }
  // Counts are 16-bit words: larger polygons are written one by one.
  if (total > 32767 || polygonCount > 32767) {
    // Two polygons of 20000 points each make a total of 40000, so each becomes a polygon record of
    // its own.
    const IntPoint* p = points;
    for (int i = 0; i < polygonCount; ++i) {
      if (counts[i] <= 32767) Polygon(p, counts[i]);
      p += counts[i];
    }
    return true;
  }
  UsePen();
  UseBrush();
  UseModes(true);
  // Polygons of 3 and 4 points take 1 + 2 + 14 = 17 parameter words.
  Begin(wmfrec::kPolyPolygon, 1 + static_cast<std::size_t>(polygonCount) + 2 * total);
  Word(polygonCount);
  for (int i = 0; i < polygonCount; ++i) Word(counts[i]);
  for (std::size_t i = 0; i < total; ++i) Point(points[i].x, points[i].y);
  return true;
}

bool WmfWriterDC::Rectangle(int left, int top, int right, int bottom) {
  UsePen();
  UseBrush();
  UseModes(true);
  Begin(wmfrec::kRectangle, 4);
  Word(bottom);
  Word(right);
  Word(top);
  Word(left);
  return true;
}

bool WmfWriterDC::Ellipse(int left, int top, int right, int bottom) {
  UsePen();
  UseBrush();
  UseModes(true);
  Begin(wmfrec::kEllipse, 4);
  Word(bottom);
  Word(right);
  Word(top);
  Word(left);
  return true;
}

bool WmfWriterDC::FillRect(const IntRect& rect, const Brush& brush) {
  // The brush's fill with no outline: a null pen for the one record.
  const Pen pen = DeviceContext::SelectPen(NullPen());
  const Brush old = DeviceContext::SelectBrush(brush);
  const int rop = DeviceContext::SetROP2(kR2CopyPen);
  // With a null pen a player draws a rectangle one unit short at the right and bottom, so both
  // edges grow by one: 0 to 10 is written as 0 to 11.
  Rectangle(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
  // Only the context is put back. The file keeps the null pen and this brush until a shape needs
  // others, so a run of fills with one brush creates them once.
  DeviceContext::SetROP2(rop);
  DeviceContext::SelectBrush(old);
  DeviceContext::SelectPen(pen);
  return true;
}

ColorRef WmfWriterDC::SetPixel(int x, int y, ColorRef color) {
  SetPixelV(x, y, color);
  return color;
}

bool WmfWriterDC::SetPixelV(int x, int y, ColorRef color) {
  // A pixel is a one-unit line in its colour.
  const Pen pen = DeviceContext::SelectPen(SolidPen(color, 1));
  // A player leaves out the last point of a line, so going from x to x + 1 marks a single unit.
  const IntPoint pts[2] = {{x, y}, {x + 1, y}};
  Polyline(pts, 2);
  DeviceContext::SelectPen(pen);
  return true;
}

ColorRef WmfWriterDC::GetPixel(int, int) const { return kClrInvalid; }

bool WmfWriterDC::TextOut(int x, int y, std::string_view text) {
  if (text.empty()) return true;
  // Has to run before the conversion below, because it sets the m_fileCharSet that the conversion
  // uses.
  UseFont();
  UseTextColor();
  if (GetTextAlign() != m_fileTextAlign) {
    m_fileTextAlign = GetTextAlign();
    Record1(wmfrec::kSetTextAlign, static_cast<std::int32_t>(m_fileTextAlign));
  }
  std::string bytes = Latin1ToCharSet(text, m_fileCharSet);
  // A count is a 16-bit word; longer texts are cut there.
  if (bytes.size() > 32766) bytes.resize(32766);
  // Parameters are whole words, but the count keeps the unpadded length: 5 bytes give a count of
  // 5, 6 bytes of text and 1 + 3 + 2 = 6 parameter words.
  const std::size_t padded = (bytes.size() + 1) & ~std::size_t{1};
  Begin(wmfrec::kTextOut, 1 + padded / 2 + 2);
  Word(static_cast<std::int32_t>(bytes.size()));
  bytes.resize(padded, '\0');
  m_out.Put(bytes);
  Word(y);
  Word(x);
  return true;
}

int WmfWriterDC::StretchDIBits(int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc, int hSrc,
                               const std::uint8_t* bits, std::size_t size, const DibInfoHeader& header,
                               std::uint32_t rop) {
  if (!bits || !IsSupportedDib24(header)) return 0;
  const std::size_t rows = static_cast<std::size_t>(std::abs(header.height));
  const std::size_t image = DibRowStride(header.width, 24) * rows;
  if (size < image) return 0;
  // The header and bits must fit a record's 32-bit size.
  const std::size_t words = 11 + (kDibInfoHeaderSize + image + 1) / 2;
  if (words > 0x7FFFFFF0u) return 0;
  UseModes(false);
  Begin(wmfrec::kStretchDib, words);
  Words(rop);
  Word(kDibRgbColors);
  // The rectangles go out in the reverse of this method's own parameter order, from hSrc back to
  // xDst.
  Word(hSrc);
  Word(wSrc);
  Word(ySrc);
  Word(xSrc);
  Word(hDst);
  Word(wDst);
  Word(yDst);
  Word(xDst);
  DibInfoHeader written = header;
  written.sizeImage = static_cast<std::uint32_t>(image);
  // A 24-bit image has no colour table, so the bits follow the header directly.
  written.clrUsed = 0;
  std::uint8_t headerBytes[kDibInfoHeaderSize];
  WriteDibInfoHeader(written, headerBytes);
  m_out.Write(headerBytes, sizeof headerBytes);
  m_out.Write(bits, image);
  // Fills the word that the rounded size already counts, so the next record starts where a player
  // expects it.
  if ((kDibInfoHeaderSize + image) % 2 != 0) m_out.PutByte(0);
  return static_cast<int>(rows);
}

bool WmfWriterDC::BitBlt(int, int, int, int, const DeviceContext*, int, int, std::uint32_t) {
  // Nothing of a screen's pixels goes into a picture of vectors.
  return false;
}

// A second call writes nothing and only reports the file's state.
bool WmfWriterDC::Finish() {
  if (m_finished) return !m_out.Failed();
  m_finished = true;
  Begin(wmfrec::kEof, 0);
  // Measured after the end record so that the size includes it; 300 bytes are stored as 150 words.
  const std::uint64_t bytes = m_out.Size() - m_start;
  std::uint8_t sizes[10];
  const auto words = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes / 2, 0xFFFFFFFFu));
  // m_entries never shrinks, so its size is the largest number of entries used at one time.
  const auto objects = static_cast<std::uint16_t>(std::max<std::size_t>(m_entries.size(), 1));
  const std::uint32_t values[] = {words, objects, m_maxRecordWords};
  sizes[0] = static_cast<std::uint8_t>(values[0]);
  sizes[1] = static_cast<std::uint8_t>(values[0] >> 8);
  sizes[2] = static_cast<std::uint8_t>(values[0] >> 16);
  sizes[3] = static_cast<std::uint8_t>(values[0] >> 24);
  sizes[4] = static_cast<std::uint8_t>(values[1]);
  sizes[5] = static_cast<std::uint8_t>(values[1] >> 8);
  sizes[6] = static_cast<std::uint8_t>(values[2]);
  sizes[7] = static_cast<std::uint8_t>(values[2] >> 8);
  sizes[8] = static_cast<std::uint8_t>(values[2] >> 16);
  sizes[9] = static_cast<std::uint8_t>(values[2] >> 24);
  // mtSize at byte 6, mtNoObjects at 10, mtMaxRecord at 12.
  m_out.WriteAt(m_start + 6, sizes, sizeof sizes);
  return !m_out.Failed();
}

}  // namespace platform
