/*
 * Loads a placeable metafile, checks its headers and replays its records on a device context,
 * scaled into a target rectangle. ReadPlaceableWmf yields a view into the caller's bytes, which
 * PlayPlaceableWmf hands to a Player. The Player walks the records in file order, because each one
 * may change the window, the object table or the drawing state that later ones depend on. A record
 * that does not fit its parameters stops the walk, while functions without a case are passed over.
 */
#include "platform/draw/wmfplay.h"

#include "platform/draw/bitmap.h"
#include "platform/image/dib.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "platform/draw/wmfreader.h"
#include "platform/draw/wmfrecords.h"

namespace platform {

namespace {

constexpr std::uint16_t kWmfPenNull = 5;
constexpr std::uint16_t kWmfBrushNull = 1;
constexpr std::uint16_t kWmfWinding = 2;

// Built byte by byte, low byte first, so that neither the alignment of p nor the byte order of the
// machine matters.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::int16_t I16(const std::uint8_t* p) { return static_cast<std::int16_t>(U16(p)); }
std::uint32_t U32(const std::uint8_t* p) { return U16(p) | static_cast<std::uint32_t>(U16(p + 2)) << 16; }

// Truncates, but never goes below 1: 2880 units at 1440 per inch give 192 pixels. The sign is
// dropped, so a mirrored box has a size too. perInch must not be 0, which a kWhole read has
// checked.
int PixelsOf(int units, std::uint16_t perInch) {
  return std::max(1, static_cast<int>(static_cast<long long>(std::abs(units)) * kWmfPreviewDpi / perInch));
}

// One slot of the object table. kNone marks it free, and kOther marks it taken by an object that
// selecting ignores.
struct WmfObject {
  enum Kind { kNone, kPen, kBrush, kOther } kind = kNone;
  Pen pen;
  Brush brush;
};

// Maps metafile logical units to the target rectangle.
class Player {
 public:
  Player(DeviceContext& dc, const PlaceableWmf& wmf, const IntRect& target)
      : dc_(dc), guard_(&dc), target_(target), objects_(std::max<std::size_t>(wmf.objectCount, 1)) {
    // The header's box serves as the window until a window record replaces its origin or extent.
    org_ = {wmf.left, wmf.top};
    ext_ = {wmf.right - wmf.left, wmf.bottom - wmf.top};
    guard_.SelectPen(SolidPen(0));
    guard_.SelectBrush(SolidBrush(0xFFFFFF));
    guard_.SetPolyFillMode(kAlternate);
    guard_.SetBkMode(kOpaque);
  }

  bool Play(const std::uint8_t* records, std::size_t bytes) {
    WmfRecordReader reader({records, bytes});
    WmfRecord record;
    while (reader.Next(record))
      if (!Record(record.Function(), record)) return false;
    return !reader.Failed();
  }

 private:
  // Moves a point from the window to the target: with origin 0, extent 1000 and a target 200 wide
  // from 10, x 500 becomes 110. A negative extent mirrors the axis, and a zero one puts all points
  // on the target's left or top edge instead of dividing by zero.
  IntPoint Map(int x, int y) const {
    const double sx = ext_.x != 0 ? static_cast<double>(target_.Width()) / ext_.x : 0.0;
    const double sy = ext_.y != 0 ? static_cast<double>(target_.Height()) / ext_.y : 0.0;
    return {target_.left + static_cast<int>(std::lround((x - org_.x) * sx)),
            target_.top + static_cast<int>(std::lround((y - org_.y) * sy))};
  }
  // Pen widths follow the horizontal scale alone and stay at least 1, so thin lines survive
  // shrinking: width 20 becomes 4 at 200 pixels for 1000 units, and width 2 becomes 1.
  int MapWidth(int width) const {
    if (ext_.x == 0) return 1;
    return std::max(1, static_cast<int>(std::lround(std::abs(static_cast<double>(width) * target_.Width() / ext_.x))));
  }

  // Points as x, y pairs from word `first` on.
  bool Points(const WmfRecord& p, std::size_t first, std::size_t count, std::vector<IntPoint>& out) const {
    // Checked for the whole list at once, because I() itself does not test its index. Three points
    // from word 1 need 7 words.
    if (!p.Has(first + 2 * count)) return false;
    out.clear();
    for (std::size_t i = 0; i < count; ++i) out.push_back(Map(p.I(first + 2 * i), p.I(first + 2 * i + 1)));
    return true;
  }

  // The object into the lowest free slot; false when the table is full.
  bool Create(const WmfObject& object) {
    // Later records name objects by slot index, so the order of filling matters: once slot 1 of
    // three is deleted, the next object must go there and not to the end.
    for (WmfObject& slot : objects_)
      if (slot.kind == WmfObject::kNone) {
        slot = object;
        return true;
      }
    return false;
  }

  bool Record(std::uint16_t function, const WmfRecord& p) {
    std::vector<IntPoint>& pts = points_;
    switch (function) {
      case wmfrec::kSetWindowOrg:
        if (!p.Has(2)) return false;
        // Coordinates are stored with y before x, here and in the other records that take single
        // points.
        org_ = {p.I(1), p.I(0)};
        return true;
      case wmfrec::kSetWindowExt:
        if (!p.Has(2)) return false;
        ext_ = {p.I(1), p.I(0)};
        return true;
      case wmfrec::kSetBkMode:
        if (!p.Has(1)) return false;
        guard_.SetBkMode(p.U(0) == kOpaque ? kOpaque : kTransparent);
        return true;
      case wmfrec::kSetPolyFillMode:
        if (!p.Has(1)) return false;
        guard_.SetPolyFillMode(p.U(0) == kWmfWinding ? kWinding : kAlternate);
        return true;
      case wmfrec::kSetBkColor:
      case wmfrec::kSetTextColor:
        if (!p.Has(2)) return false;
        if (function == wmfrec::kSetBkColor) {
          guard_.SetBkColor(p.U32(0) & 0xFFFFFFu);
        } else {
          guard_.SetTextColor(p.U32(0) & 0xFFFFFFu);
        }
        return true;
      case wmfrec::kCreatePen: {
        if (!p.Has(5)) return false;
        WmfObject pen{WmfObject::kPen, {}, {}};
        // The low four bits hold the line style; the other bits are ignored.
        const std::uint16_t style = p.U(0) & 0x0F;
        pen.pen.width = MapWidth(p.I(1));
        pen.pen.color = p.U32(3) & 0xFFFFFFu;
        // Tests the mapped width, so it has to come after MapWidth. A patterned style is dashed
        // only at one pixel: style 2 at width 3 is drawn solid.
        pen.pen.style = style == kWmfPenNull ? kPenNull : (style != 0 && pen.pen.width == 1 ? kPenDash : kPenSolid);
        return Create(pen);
      }
      case wmfrec::kCreateBrush: {
        if (!p.Has(3)) return false;
        WmfObject brush{WmfObject::kBrush, {}, {}};
        brush.brush = p.U(0) == kWmfBrushNull ? NullBrush() : SolidBrush(p.U32(1) & 0xFFFFFFu);
        return Create(brush);
      }
      case wmfrec::kCreatePalette:
      case wmfrec::kCreatePatternBrush:
      case wmfrec::kDibCreatePatternBrush:
      case wmfrec::kCreateFont:
      // Without a slot for these, each object created after them would land at a lower index than
      // the file expects.
      case wmfrec::kCreateRegion: return Create(WmfObject{WmfObject::kOther, {}, {}});
      case wmfrec::kSelectObject:
      case wmfrec::kDeleteObject: {
        if (!p.Has(1) || p.U(0) >= objects_.size()) return false;
        WmfObject& object = objects_[p.U(0)];
        if (function == wmfrec::kDeleteObject) {
          // Resetting the kind to kNone is what lets Create use the slot again. Selecting a slot
          // that holds neither pen nor brush changes nothing and is no failure.
          object = WmfObject{};
        } else if (object.kind == WmfObject::kPen) {
          guard_.SelectPen(object.pen);
        } else if (object.kind == WmfObject::kBrush) {
          guard_.SelectBrush(object.brush);
        }
        return true;
      }
      case wmfrec::kMoveTo:
      case wmfrec::kLineTo: {
        if (!p.Has(2)) return false;
        const IntPoint to = Map(p.I(1), p.I(0));
        if (function == wmfrec::kMoveTo) {
          dc_.MoveTo(to.x, to.y);
        } else {
          dc_.LineTo(to.x, to.y);
        }
        return true;
      }
      case wmfrec::kPolyline:
      case wmfrec::kPolygon: {
        if (!p.Has(1) || !Points(p, 1, p.U(0), pts)) return false;
        const int n = static_cast<int>(pts.size());
        // Too few points to draw, yet the record is well formed, so playing goes on.
        if (n < 2) return true;
        if (function == wmfrec::kPolyline) {
          dc_.Polyline(pts.data(), n);
        } else {
          dc_.Polygon(pts.data(), n);
        }
        return true;
      }
      case wmfrec::kPolyPolygon: {
        if (!p.Has(1)) return false;
        const std::size_t polygons = p.U(0);
        // The counts fill words 1 to n and the points follow them. For two polygons of 4 and 3
        // points, the points start at word 3 and the record needs 17 words.
        if (!p.Has(1 + polygons)) return false;
        std::vector<int> counts;
        std::size_t total = 0;
        for (std::size_t k = 0; k < polygons; ++k) {
          counts.push_back(p.U(1 + k));
          total += counts.back();
          // A polygon of fewer than two points is refused by the context.
          if (counts.back() < 2) return false;
        }
        if (!Points(p, 1 + polygons, total, pts)) return false;
        if (polygons > 0) dc_.PolyPolygon(pts.data(), counts.data(), static_cast<int>(polygons));
        return true;
      }
      case wmfrec::kRectangle:
      case wmfrec::kEllipse: {
        if (!p.Has(4)) return false;
        // The corners are stored last one first: words 3 and 2 hold x and y of one, words 1 and 0
        // those of the other.
        const IntPoint a = Map(p.I(3), p.I(2)), b = Map(p.I(1), p.I(0));
        if (function == wmfrec::kRectangle) {
          dc_.Rectangle(a.x, a.y, b.x, b.y);
        } else {
          dc_.Ellipse(a.x, a.y, b.x, b.y);
        }
        return true;
      }
      case wmfrec::kStretchDib: {
        // rop (2 words), colour use, source h, w, y, x, destination h, w, y, x,
        // then the packed DIB, decoded within the record's bytes.
        if (!p.Has(11)) return false;
        Image picture;
        if (DecodeDib(p.BytesFrom(11), &picture) != DibError::kOk) return true;  // an unreadable picture draws nothing
        const IntPoint a = Map(p.I(10), p.I(9));
        // Maps the far corner rather than the size, so that pictures which touch in the metafile
        // share the same pixel edge.
        const IntPoint b = Map(p.I(10) + p.I(8), p.I(9) + p.I(7));
        const std::vector<std::uint8_t> bits = ImageToDib24Bits(picture);
        // A mirrored window can put b left of or above a; the smaller corner and the absolute size
        // keep the destination rectangle positive.
        dc_.StretchDIBits(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y), p.I(6),
                          p.I(5), p.I(4), p.I(3), bits.data(), bits.size(),
                          MakeDib24Header(picture.Width(), picture.Height()), p.U32(0));
        return true;
      }
      default: return true;  // not needed for a preview
    }
  }

  DeviceContext& dc_;
  DCStateGuard guard_;
  IntRect target_;
  IntPoint org_{};
  IntPoint ext_{};
  std::vector<WmfObject> objects_;
  // Scratch list that Points refills for each record, kept as a member so its memory is reused.
  std::vector<IntPoint> points_;
};

}  // namespace

int PlaceableWmf::PixelWidth() const { return PixelsOf(right - left, unitsPerInch); }
int PlaceableWmf::PixelHeight() const { return PixelsOf(bottom - top, unitsPerInch); }

// The result points into `bytes` and does not own them, so they must outlive it and stay
// unchanged.
std::optional<PlaceableWmf> ReadPlaceableWmf(const std::uint8_t* bytes, std::size_t size, PlaceableCheck check) {
  if (!bytes || size < kPlaceableHeaderSize + kWmfHeaderSize) return std::nullopt;
  if (U32(bytes) != kPlaceableWmfKey) return std::nullopt;
  PlaceableWmf wmf;
  wmf.left = I16(bytes + 6);
  wmf.top = I16(bytes + 8);
  wmf.right = I16(bytes + 10);
  wmf.bottom = I16(bytes + 12);
  wmf.unitsPerInch = U16(bytes + 14);
  if (check == PlaceableCheck::kWhole) {
    // The checksum is the XOR of the ten words before it.
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < 10; ++i) sum ^= U16(bytes + 2 * i);
    if (sum != U16(bytes + 20)) return std::nullopt;
    // Only an empty box is refused; one with right below left passes.
    if (wmf.unitsPerInch == 0 || wmf.right == wmf.left || wmf.bottom == wmf.top) return std::nullopt;
  }
  const std::optional<WmfHeader> header =
      ReadWmfHeader({bytes + kPlaceableHeaderSize, size - kPlaceableHeaderSize});
  if (!header) return std::nullopt;
  wmf.records = bytes + kPlaceableHeaderSize;
  // Taken from the header, not from the buffer, so bytes after the metafile are not played.
  // ReadWmfHeader has made sure that this many are present.
  wmf.recordBytes = static_cast<std::size_t>(header->sizeWords) * 2;
  wmf.objectCount = header->objectCount;
  return wmf;
}

bool LoadPlaceableWmfFile(const std::string& path, std::vector<std::uint8_t>* bytes) {
  if (!bytes) return false;
  bytes->clear();
  std::ifstream in(path, std::ios::binary);
  std::uint8_t key[4] = {};
  // Reading the key first turns other files away after four bytes. From here on a failure leaves
  // the list empty.
  if (!in.read(reinterpret_cast<char*>(key), sizeof key) || U32(key) != kPlaceableWmfKey) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // The size is bounded before memory is taken for it; a failed tellg gives -1 and ends here too.
  if (size <= 0 || static_cast<std::uint64_t>(size) > kMaxWmfFileBytes) return false;
  bytes->resize(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes->data()), size)) {
    bytes->clear();
    return false;
  }
  return true;
}

bool PlayPlaceableWmf(DeviceContext& dc, const PlaceableWmf& wmf, const IntRect& target) {
  if (!wmf.records || target.IsEmpty()) return false;
  Player player(dc, wmf, target);
  return player.Play(wmf.records, wmf.recordBytes);
}

}  // namespace platform
