#pragma once
// Placeable Windows metafiles (WMF) played through a device context, for
// picture previews. The file is untrusted: every size, count and object
// index is checked against the bytes and the header, and a record that
// does not fit ends the playing.
//
// Played: window origin and extent, pens, solid and hatched brushes (as
// their colour), fill and background modes, text colour, MoveTo/LineTo,
// Polyline, Polygon, PolyPolygon, Rectangle, Ellipse. Text, regions,
// bitmaps and palettes are skipped (their objects still take their slots).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/draw/dc.h"

namespace platform {

inline constexpr std::uint32_t kPlaceableWmfKey = 0x9AC6CDD7u;
inline constexpr std::size_t kPlaceableHeaderSize = 22;
inline constexpr std::size_t kWmfHeaderSize = 18;
// Screen pixels per inch a picture's own size is given in.
inline constexpr int kWmfPreviewDpi = 96;

struct PlaceableWmf {
  // The picture's box in metafile units, and the units per inch.
  std::int16_t left = 0;
  std::int16_t top = 0;
  std::int16_t right = 0;
  std::int16_t bottom = 0;
  std::uint16_t unitsPerInch = 0;
  // The records: from the metafile header on, as long as its size says.
  const std::uint8_t* records = nullptr;
  std::size_t recordBytes = 0;
  std::uint16_t objectCount = 0;  // the object table's slots

  // The picture's size in pixels at kWmfPreviewDpi (at least 1 x 1).
  int PixelWidth() const;
  int PixelHeight() const;
};

// What of the placeable header must hold: everything (a preview draws
// the box), or only the key (an import, which uses no more of it).
enum class PlaceableCheck { kWhole, kKeyOnly };
// The headers of a placeable metafile's bytes; nothing when the key, the
// metafile header or its size do not hold, or (kWhole) the header
// checksum or the box.
std::optional<PlaceableWmf> ReadPlaceableWmf(const std::uint8_t* bytes, std::size_t size,
                                             PlaceableCheck check = PlaceableCheck::kWhole);

// The bytes of a file that starts with the placeable key, up to
// kMaxWmfFileBytes; false for any other file or one that cannot be read.
inline constexpr std::size_t kMaxWmfFileBytes = std::size_t{64} << 20;
bool LoadPlaceableWmfFile(const std::string& path, std::vector<std::uint8_t>* bytes);

// Plays the metafile's records so that its window fills `target` (device
// coordinates of `dc`). The context's pen, brush and modes are put back
// afterwards. False when a record was malformed (what came before it is
// drawn).
bool PlayPlaceableWmf(DeviceContext& dc, const PlaceableWmf& wmf, const IntRect& target);

}  // namespace platform
