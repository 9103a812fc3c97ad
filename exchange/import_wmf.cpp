// Metafiles: a placeable metafile file (the WMF import) and the
// clipboard's metafile (Paste). Their records are walked with the
// bounds-checked reader of platform/draw; lines, polylines, polygons,
// rectangles, ellipses, arcs, texts and device-independent bitmaps become
// entities, pen, font and text records change the conversion's state, and
// every other record is skipped. A record whose counts or sizes do not fit
// it ends the import: "not a valid metafile (record N)", nothing kept.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "app/docaccess.h"
#include "app/halvapp.h"
#include "core/coordrange.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "exchange/import.h"
#include "platform/draw/rasterimage.h"
#include "platform/draw/wmfplay.h"
#include "platform/draw/wmfreader.h"
#include "platform/draw/wmfrecords.h"
#include "platform/storage/filebytes.h"
#include "platform/system/stringtable.h"
#include "platform/system/textconvert.h"
#include "platform/window/clipboard.h"

namespace {

constexpr unsigned kMsgBadRecord = 64930;
constexpr char kBadRecordText[] = "%s is not a valid metafile (record %d).";
constexpr unsigned kMsgNotPlaceable = 64933;
constexpr char kNotPlaceableText[] = "%s is not a placeable metafile.";
constexpr unsigned kMsgNotReadable = 64932;
constexpr char kNotReadableText[] = "%s could not be read.";

const ExchangeFormat kWmfFormat = {
    {64077, "Windows Metafile (*.wmf)|*.wmf|All Files (*.*)|*.*||"},
    {547, "WMF"},
    {0, ""},
    {64215, "Import Windows Metafile"},
    {64216, "Halvorine Metafile Import"},
    {64217, "Processing Metafile Records"},
    [] { return HalvApp() ? &HalvApp()->m_exchange.wmfFolder : nullptr; },
};

// The palette-relative colour of a COLORREF.
std::int32_t PaletteColor(std::uint32_t colorRef) {
  return static_cast<std::int32_t>(0x02000000u | (colorRef & 0x00FFFFFFu));
}

// Text alignment flags.
constexpr std::uint32_t kAlignHorizontal = 0x06;
constexpr std::uint32_t kAlignCenter = 0x06;
constexpr std::uint32_t kAlignRight = 0x02;
constexpr std::uint32_t kAlignVertical = 0x18;
constexpr std::uint32_t kAlignBottom = 0x08;
// EXTTEXTOUT options that bring the rectangle.
constexpr std::uint16_t kExtTextRectangle = 0x0002 | 0x0004;
// A pen that draws nothing.
constexpr std::uint16_t kPenNull = 5;
// Bitmap compressions whose bits are rows of the stated size.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

// The message of a record that does not fit, with the file's name.
std::string BadRecordMessage(const std::string& name, std::uint32_t record) {
  std::string message = FormatExchangeMessage(kMsgBadRecord, kBadRecordText, name);
  if (const std::size_t d = message.find("%d"); d != std::string::npos)
    message.replace(d, 2, std::to_string(record));
  return message;
}

// Indices kept of n points so that at most `limit` remain: every s-th, with
// s the smallest step that brings n / s to the limit.
int ThinningStep(int n, int limit) {
  int step = 1;
  while (n / step > limit) ++step;
  return step;
}

// A little-endian 32-bit value of a byte span (in range: the caller checked).
std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// The bytes of a device-independent bitmap (header, colours, bits) as a
// bitmap file, when its sizes hold within the bytes given.
bool DibAsBitmapFile(std::span<const std::uint8_t> dib, std::vector<std::uint8_t>& file) {
  if (dib.size() < 12) return false;
  const std::uint32_t headerSize = Le32(dib, 0);
  std::int64_t width = 0, height = 0;
  std::uint32_t bitCount = 0, compression = kBiRgb, colorsUsed = 0, imageSize = 0;
  std::uint64_t colorBytes = 0;
  if (headerSize == 12) {
    // The older core header: 16-bit sizes, three bytes a colour.
    width = Le16(dib, 4);
    height = Le16(dib, 6);
    bitCount = Le16(dib, 10);
    if (bitCount < 16) colorBytes = 3ull << bitCount;
  } else {
    if (headerSize < 40 || headerSize > dib.size()) return false;
    width = static_cast<std::int32_t>(Le32(dib, 4));
    height = static_cast<std::int32_t>(Le32(dib, 8));
    bitCount = Le16(dib, 14);
    compression = Le32(dib, 16);
    imageSize = Le32(dib, 20);
    colorsUsed = Le32(dib, 32);
    if (colorsUsed > 65536) return false;
    if (bitCount < 16)
      colorBytes = 4ull * (colorsUsed ? colorsUsed : 1u << std::min(bitCount, 8u));
    else if (bitCount == 16 || bitCount == 32)
      colorBytes = 4ull * colorsUsed + (headerSize == 40 && compression == kBiBitfields ? 12 : 0);
    else
      colorBytes = 4ull * colorsUsed;
  }
  const std::int64_t rows = height < 0 ? -height : height;
  if (width <= 0 || rows == 0 || width > platform::kMaxImageSide || rows > platform::kMaxImageSide) return false;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    return false;
  std::uint64_t bitsBytes = 0;
  if (compression == kBiRgb || compression == kBiBitfields) {
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bitCount + 31) / 32 * 4;
    bitsBytes = rowBytes * static_cast<std::uint64_t>(rows);
  } else {
    bitsBytes = imageSize;
    if (bitsBytes == 0) return false;
  }
  const std::uint64_t total = headerSize + colorBytes + bitsBytes;
  if (total > dib.size()) return false;
  const std::uint64_t fileSize = 14 + total;
  file.resize(static_cast<std::size_t>(fileSize));
  const auto put32 = [&](std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 4; ++i) file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, fileSize);
  put32(6, 0);
  put32(10, 14 + headerSize + colorBytes);
  std::memcpy(file.data() + 14, dib.data(), static_cast<std::size_t>(total));
  return true;
}

// The records of a clipboard metafile: after its placeable header when it
// has one; empty when its headers do not hold.
std::span<const std::uint8_t> MetafileRecords(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 4 && Le32(bytes, 0) == platform::kPlaceableWmfKey) {
    const auto wmf = platform::ReadPlaceableWmf(bytes.data(), bytes.size(), platform::PlaceableCheck::kKeyOnly);
    if (!wmf) return {};
    return {wmf->records, wmf->recordBytes};
  }
  const auto header = platform::ReadWmfHeader(bytes);
  if (!header) return {};
  return bytes.first(2 * static_cast<std::size_t>(header->sizeWords));
}

}  // namespace

void CHVImport::MapMetafilePoint(double x, double y, double& outX, double& outY) const {
  outX = (x - metafileWindow[0]) * (metafileOutput[2] / metafileWindow[2]) + metafileOutput[0];
  outY = metafileOutput[3] - (y - metafileWindow[1]) * (metafileOutput[3] / metafileWindow[3]) + metafileOutput[1];
}

bool CHVImport::AddMetafileEntity(unsigned type, const PointRecord* points, int count, const std::string& text) {
  PointRecord* p = pointBuffer.data();
  std::copy(points, points + count, p);
  for (int i = 0; i < count; ++i) {
    p[i].z = metafileZ;
    if (!InCoordinateRange(p[i])) return false;
  }
  // A refused entity (a degenerate one) is left out; the conversion goes on.
  if (document->AddEntity(type, p, count, text, 1) != 1) return false;
  document->SetEntityColor(document->GetEntityCount() - 1, currentColor);
  return true;
}

bool CHVImport::FlushMetafilePolyline() {
  if (polylinePending && metafilePoints.size() >= 2)
    AddMetafileEntity(kEntVector, metafilePoints.data(), static_cast<int>(metafilePoints.size()), std::string());
  polylinePending = false;
  metafilePoints.clear();
  return true;
}

void CHVImport::MetafileFont(const platform::WmfRecord& r) {
  // The 16-bit logical font: five words, eight bytes, then the face name.
  FontDescription font;
  font.height = r.I(0);
  font.width = r.I(1);
  font.escapement = r.I(2);
  font.orientation = r.I(3);
  font.weight = r.I(4);
  const std::span<const std::uint8_t> bytes = r.BytesFrom(5);
  font.italic = bytes[0];
  font.charSet = bytes[3];
  font.pitchAndFamily = bytes[7];
  std::string face;
  for (std::size_t i = 8; i < bytes.size() && i < 8 + 32 && bytes[i] != 0; ++i)
    face.push_back(static_cast<char>(bytes[i]));
  face = platform::CharSetToLatin1(face, 0);
  if (face.size() > FontDescription::kFaceNameMax) face.resize(FontDescription::kFaceNameMax);
  font.faceName = face;
  metafileCharSet = font.charSet;
  if (CHALVApp* app = HalvApp()) app->m_defaultFont = font;
  SetDocumentFontName(*document, font.faceName);
  textAngle = font.escapement * 3.1415926535898 / 1800.0;
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
  MapMetafilePoint(0.0, 0.0, x0, y0);
  if (font.height < 0)
    MapMetafilePoint(0.0, -static_cast<double>(font.height), x1, y1);
  else
    MapMetafilePoint(0.0, static_cast<double>(static_cast<int>(font.height / 1.4)), x1, y1);
  textHeight = std::fabs(y1 - y0) / 1.4;
}

bool CHVImport::MetafileText(const platform::WmfRecord& r, bool extended) {
  int count = 0;
  std::size_t textWord = 0;
  double x = 0.0, y = 0.0;
  if (!extended) {
    if (!r.Has(1)) return false;
    count = r.I(0);
    if (count < 0) return false;
    textWord = 1;
    const std::size_t after = textWord + (static_cast<std::size_t>(count) + 1) / 2;
    if (!r.Has(after + 2)) return false;
    y = r.I(after);
    x = r.I(after + 1);
  } else {
    if (!r.Has(4)) return false;
    y = r.I(0);
    x = r.I(1);
    count = r.I(2);
    const std::uint16_t options = r.U(3);
    if (count < 0) return false;
    textWord = 4;
    if (options & kExtTextRectangle) {
      if (!r.Has(8)) return false;
      double xa = 0.0, ya = 0.0, xb = 0.0, yb = 0.0;
      MapMetafilePoint(r.I(4), r.I(5), xa, ya);
      MapMetafilePoint(r.I(4), r.I(7), xb, yb);
      // The rectangle's height in drawing units is the text's.
      if (std::fabs(ya - yb) > 0.0) textHeight = std::fabs(ya - yb);
      textWord = 8;
    }
    // The characters may end without the padding byte.
    if (r.Words() * 2 < textWord * 2 + static_cast<std::size_t>(count)) return false;
  }
  const std::span<const std::uint8_t> chars = r.BytesFrom(textWord).first(static_cast<std::size_t>(count));
  std::string raw(chars.begin(), chars.end());
  if (const std::size_t nul = raw.find('\0'); nul != std::string::npos) raw.resize(nul);
  if (raw.empty()) return true;
  std::string text = platform::CharSetToLatin1(raw, metafileCharSet);

  int corners = 0;
  workX[0] = workY[0] = 0.0;
  MeasureTextBox(workX, workY, textHeight, text, corners);
  const double w = workX[1];
  const double h = textHeight;
  double rx = 0.0, ry = 0.0;
  MapMetafilePoint(x, y, rx, ry);
  // The box's lower-left corner from the reference point, along the text.
  double dx = 0.0, dy = 0.0;
  if ((textAlign & kAlignHorizontal) == kAlignCenter)
    dx = -w / 2.0;
  else if ((textAlign & kAlignHorizontal) == kAlignRight)
    dx = -w;
  if ((textAlign & kAlignVertical) == 0)
    dy = -h;
  else if ((textAlign & kAlignVertical) == kAlignBottom)
    dy = 0.2 * h;
  const double offsets[4][2] = {{dx, dy}, {dx + w, dy}, {dx, dy + h}, {dx + w, dy + h}};
  // A turned text turns about its reference point, alignment and all.
  const double c = std::cos(textAngle), s = std::sin(textAngle);
  PointRecord box[4] = {};
  for (int i = 0; i < 4; ++i) {
    box[i].x = rx + c * offsets[i][0] - s * offsets[i][1];
    box[i].y = ry + s * offsets[i][0] + c * offsets[i][1];
  }
  if (const CHALVApp* app = HalvApp()) app->AppendTextFontSuffix(text);
  AddMetafileEntity(kEntText3D, box, 4, text);
  return true;
}

bool CHVImport::MetafileBitmap(const platform::WmfRecord& r) {
  // Raster operation (two words), usage, source height, width, y, x,
  // destination height, width, y, x, then the bitmap.
  if (!r.Has(11)) return false;
  const double destHeight = r.I(7), destWidth = r.I(8), destY = r.I(9), destX = r.I(10);
  std::vector<std::uint8_t> file;
  if (!DibAsBitmapFile(r.BytesFrom(11), file)) return false;
  // One made-up name a metafile (the document's waits for a new time stamp),
  // numbered for each of its bitmaps.
  if (m_pictureStem.empty()) document->MakeUniquePictureName(m_pictureStem);
  std::string name;
  do {
    name = m_pictureStem + "." + std::to_string(++m_pictureCount);
  } while (document->Pictures().Contains(name));
  // Bits that do not decode leave the picture out and the import goes on.
  if (document->AddPictureFromData(file.data(), file.size(), name) != 1) return true;
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
  MapMetafilePoint(destX, destY, x1, y1);
  MapMetafilePoint(destX + destWidth, destY + destHeight, x2, y2);
  PointRecord* p = pointBuffer.data();
  p[0] = PointRecord{x1, y2, 0.0, 0.0, 0};
  p[1] = PointRecord{x2, y2, 0.0, 0.0, 0};
  p[2] = PointRecord{x2, y1, 0.0, 0.0, 0};
  p[3] = PointRecord{x1, y1, 0.0, 0.0, 0};
  if (document->AddEntity(kEntBitmap, p, 4, name, 1) == 1)
    document->SetEntityLineType(document->GetEntityCount() - 1, 1);
  return true;
}

bool CHVImport::ConvertMetafileRecord(const platform::WmfRecord& r) {
  namespace rec = platform::wmfrec;
  const std::uint16_t function = r.Function();
  if (polylinePending && function != rec::kLineTo) FlushMetafilePolyline();
  const auto point = [&](double x, double y) {
    PointRecord p{};
    MapMetafilePoint(x, y, p.x, p.y);
    return p;
  };
  // The most points of a thinned polyline or polygon (with its closing point).
  const int limit = kMaxEntityPoints - 1;
  switch (function) {
    case rec::kMoveTo:
      if (!r.Has(2)) return false;
      metafilePoints.assign(1, point(r.I(1), r.I(0)));
      return true;
    case rec::kLineTo:
      if (!r.Has(2)) return false;
      polylinePending = true;
      metafilePoints.push_back(point(r.I(1), r.I(0)));
      if (static_cast<int>(metafilePoints.size()) >= kMaxEntityPoints) {
        // A long run goes on as a new polyline from its last point.
        const PointRecord last = metafilePoints.back();
        FlushMetafilePolyline();
        metafilePoints.assign(1, last);
        polylinePending = true;
      }
      return true;
    case rec::kSetWindowOrg:
      if (!r.Has(2)) return false;
      metafileWindow[1] = r.I(0);
      metafileWindow[0] = r.I(1);
      return true;
    case rec::kSetWindowExt:
      if (!r.Has(2) || r.I(0) == 0 || r.I(1) == 0) return false;
      metafileWindow[3] = r.I(0);
      metafileWindow[2] = r.I(1);
      if (metafileSource == 1) {
        // One logical unit is one drawing unit.
        metafileOutput[3] = metafileWindow[3] * unitScale;
        metafileOutput[2] = metafileWindow[2] * unitScale;
      }
      return true;
    case rec::kCreatePen:
      if (!r.Has(5)) return false;
      if ((r.U(0) & 0x0F) != kPenNull) currentColor = PaletteColor(r.U32(3));
      return true;
    case rec::kSetTextColor:
      if (!r.Has(2)) return false;
      currentColor = PaletteColor(r.U32(0));
      return true;
    case rec::kSetTextAlign:
      if (!r.Has(1)) return false;
      textAlign = r.U(0);
      return true;
    case rec::kCreateFont:
      if (!r.Has(9)) return false;
      MetafileFont(r);
      return true;
    case rec::kRectangle: {
      if (!r.Has(4)) return false;
      const PointRecord a = point(r.I(3), r.I(2)), b = point(r.I(1), r.I(0));
      const PointRecord box[5] = {a, {b.x, a.y, 0, 0, 0}, b, {a.x, b.y, 0, 0, 0}, a};
      AddMetafileEntity(kEntVector, box, 5, std::string());
      return true;
    }
    case rec::kEllipse: {
      if (!r.Has(4)) return false;
      const PointRecord a = point(r.I(3), r.I(2)), b = point(r.I(1), r.I(0));
      const PointRecord c{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, 0, 0, 0};
      if (r.I(1) - r.I(3) == r.I(0) - r.I(2)) {
        // A whole circle from its left point; the plane point a quarter turn
        // on lays it face up.
        const double radius = std::fabs(c.x - a.x);
        const PointRecord circle[4] = {c, {a.x, c.y, 0, 0, 0}, {a.x, c.y, 0, 0, 0}, {c.x, c.y - 2.0 * radius, 0, 0, 0}};
        AddMetafileEntity(kEntCircleArc, circle, 4, std::string());
      } else {
        const PointRecord ellipse[3] = {c, {a.x, c.y, 0, 0, 0}, {c.x, b.y, 0, 0, 0}};
        AddMetafileEntity(kEntEllipse, ellipse, 3, std::string());
      }
      return true;
    }
    case rec::kArc: {
      // End y, x; start y, x; bottom, right, top, left.
      if (!r.Has(8)) return false;
      const PointRecord a = point(r.I(7), r.I(6)), b = point(r.I(5), r.I(4));
      const PointRecord c{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, 0, 0, 0};
      const PointRecord start = point(r.I(3), r.I(2)), end = point(r.I(1), r.I(0));
      const double radius = (std::fabs(b.x - a.x) + std::fabs(b.y - a.y)) / 4.0;
      if (!(radius > 0.0) || (start.x == c.x && start.y == c.y)) return true;
      // Counter-clockwise from the start's direction to the end's, on the
      // circle of the box; the plane point a quarter turn on from the start.
      const double s = std::atan2(start.y - c.y, start.x - c.x);
      const double e = (end.x == c.x && end.y == c.y) ? s : std::atan2(end.y - c.y, end.x - c.x);
      const auto at = [&](double angle, double r0) {
        return PointRecord{c.x + r0 * std::cos(angle), c.y + r0 * std::sin(angle), 0, 0, 0};
      };
      const PointRecord arc[4] = {c, at(s, radius), e == s ? at(s, radius) : at(e, radius),
                                  at(s + std::numbers::pi / 2.0, 2.0 * radius)};
      AddMetafileEntity(kEntCircleArc, arc, 4, std::string());
      return true;
    }
    case rec::kPolygon:
    case rec::kPolyline: {
      if (!r.Has(1)) return false;
      const int n = r.I(0);
      if (n < 0 || !r.Has(1 + 2 * static_cast<std::size_t>(n))) return false;
      if (n == 0) return true;
      const int step = ThinningStep(n, limit);
      metafilePoints.clear();
      for (int i = 0; i < n / step; ++i) {
        const std::size_t w = 1 + 2 * static_cast<std::size_t>(i * step);
        metafilePoints.push_back(point(r.I(w), r.I(w + 1)));
      }
      if (function == rec::kPolygon) metafilePoints.push_back(metafilePoints.front());
      if (metafilePoints.size() >= 2)
        AddMetafileEntity(kEntVector, metafilePoints.data(), static_cast<int>(metafilePoints.size()), std::string());
      metafilePoints.clear();
      return true;
    }
    case rec::kPolyPolygon: {
      if (!r.Has(1)) return false;
      const std::size_t polygons = r.U(0);
      if (!r.Has(1 + polygons)) return false;
      std::size_t total = 0;
      for (std::size_t k = 0; k < polygons; ++k) total += r.U(1 + k);
      if (!r.Has(1 + polygons + 2 * total)) return false;
      std::size_t word = 1 + polygons;
      for (std::size_t k = 0; k < polygons; ++k) {
        const int n = r.U(1 + k);
        const int step = ThinningStep(n, limit);
        metafilePoints.clear();
        for (int i = 0; i < n / step; ++i) {
          const std::size_t w = word + 2 * static_cast<std::size_t>(i * step);
          metafilePoints.push_back(point(r.I(w), r.I(w + 1)));
        }
        word += 2 * static_cast<std::size_t>(n);
        if (metafilePoints.empty()) continue;
        metafilePoints.push_back(metafilePoints.front());
        AddMetafileEntity(kEntVector, metafilePoints.data(), static_cast<int>(metafilePoints.size()), std::string());
      }
      metafilePoints.clear();
      return true;
    }
    case rec::kTextOut: return MetafileText(r, false);
    case rec::kExtTextOut: return MetafileText(r, true);
    case rec::kStretchDib: return MetafileBitmap(r);
    default: return true;
  }
}

int CHVImport::ConvertMetafile(std::span<const std::uint8_t> records, const std::string& name) {
  polylinePending = false;
  metafilePoints.clear();
  metafilePoints.reserve(kMaxEntityPoints);
  if (const CHALVApp* app = HalvApp()) textHeight = app->m_dTextSize;
  textAngle = 0.0;
  textAlign = 0;
  metafileCharSet = 0;
  platform::WmfRecordReader reader(records);
  platform::WmfRecord record;
  while (reader.Next(record)) {
    if (metafileSource == 1 && !progress.Poll(reader.WordsRead(), reader.TotalWords())) return 0;
    if (!ConvertMetafileRecord(record)) {
      reader.FailRecord();
      break;
    }
  }
  if (reader.Failed()) {
    m_lastError = BadRecordMessage(name, reader.RecordNumber());
    return 0;
  }
  // A run of LINETO records at the very end is a polyline too.
  FlushMetafilePolyline();
  if (metafileSource == 1 && !progress.PollNow(reader.TotalWords(), reader.TotalWords())) return 0;
  return 1;
}

int CHVImport::ImportWmfFile(const std::string& path) {
  m_lastError.clear();
  if (!IsValid() || !document) return 0;
  platform::FileBytes file;
  if (!file.Read(path)) {
    m_lastError = FormatExchangeMessage(kMsgNotReadable, kNotReadableText, path);
    return 0;
  }
  const std::string_view view = file.View();
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(view.data()), view.size());
  if (bytes.size() < 4 || Le32(bytes, 0) != platform::kPlaceableWmfKey) {
    m_lastError = FormatExchangeMessage(kMsgNotPlaceable, kNotPlaceableText, path);
    return 0;
  }
  const std::optional<platform::PlaceableWmf> wmf =
      platform::ReadPlaceableWmf(bytes.data(), bytes.size(), platform::PlaceableCheck::kKeyOnly);
  if (!wmf) {
    // The metafile header, or its size, does not hold.
    m_lastError = BadRecordMessage(path, 0);
    return 0;
  }
  ImportTakeBack takeBack(document);
  metafileSource = 1;
  metafileZ = 0.0;
  metafileWindow[0] = metafileWindow[1] = 0.0;
  metafileWindow[2] = metafileWindow[3] = 100.0;
  metafileOutput[0] = metafileOutput[1] = 0.0;
  metafileOutput[2] = metafileOutput[3] = 100.0 * unitScale;
  if (ConvertMetafile({wmf->records, wmf->recordBytes}, path) != 1) return 0;
  // What was drawn holds only if the file was not cut or written while read.
  if (!file.Intact()) {
    m_lastError = FormatExchangeMessage(kMsgNotReadable, kNotReadableText, path);
    return 0;
  }
  takeBack.Keep();
  return 1;
}

int CHVImport::ImportWmf() {
  ImportFlow flow(*this, kWmfFormat);
  if (!flow.ChooseFile()) return 0;
  flow.ShowProgress();
  return flow.Finish(ImportWmfFile(flow.Path()));
}

void CHVImport::MetafilePasteSize(std::span<const std::uint8_t> bytes, double pixelsPerMmX, double pixelsPerMmY,
                                  double& width, double& height) {
  width = height = 300.0;
  if (bytes.size() < 4 || Le32(bytes, 0) != platform::kPlaceableWmfKey) return;
  const auto wmf = platform::ReadPlaceableWmf(bytes.data(), bytes.size(), platform::PlaceableCheck::kKeyOnly);
  if (!wmf || wmf->unitsPerInch == 0) return;
  // The box as positive extents in hundredths of a millimetre.
  const double hundredthsX = std::abs(wmf->right - wmf->left) / static_cast<double>(wmf->unitsPerInch) * 2540.0;
  const double hundredthsY = std::abs(wmf->bottom - wmf->top) / static_cast<double>(wmf->unitsPerInch) * 2540.0;
  if (hundredthsX <= 0.0 || hundredthsY <= 0.0) return;
  width = hundredthsX * pixelsPerMmX / 100.0;
  height = hundredthsY * pixelsPerMmY / 100.0;
}

int CHVImport::PasteMetafileBytes(std::span<const std::uint8_t> bytes, const PointRecord& insert) {
  m_lastError.clear();
  if (!IsValid() || !document) return 0;
  const std::span<const std::uint8_t> records = MetafileRecords(bytes);
  if (records.empty()) {
    m_lastError = BadRecordMessage(platform::ResString(64934, "The clipboard's picture"), 0);
    return 0;
  }
  ImportTakeBack takeBack(document);
  CHALVApp* app = HalvApp();
  // Font records replace the application's text font: it is put back.
  const FontDescription font = app ? app->m_defaultFont : FontDescription{};
  const DragBoxBlock& box = document->m_dragPick.box;
  metafileSource = 2;
  metafileZ = insert.z;
  metafileOutput[0] = insert.x;
  metafileOutput[1] = insert.y;
  metafileOutput[2] = box.maximum.x - box.minimum.x;
  metafileOutput[3] = box.maximum.y - box.minimum.y;
  metafileWindow[0] = metafileWindow[1] = 0.0;
  metafileWindow[2] = metafileWindow[3] = 100.0;
  const int result = ConvertMetafile(records, platform::ResString(64934, "The clipboard's picture"));
  if (app) {
    app->m_defaultFont = font;
    SetDocumentFontName(*document, font.faceName);
  }
  if (result != 1) return 0;
  takeBack.Keep();
  return 1;
}

int CHVImport::PasteMetafile(const PointRecord& insert) {
  const std::optional<std::vector<std::uint8_t>> bytes = platform::GetClipboardMetafile();
  if (!bytes) return 0;
  return PasteMetafileBytes(*bytes, insert);
}
