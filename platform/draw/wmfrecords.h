#pragma once
// Windows metafile record functions: the word that follows each record's
// size and names what the record does.

#include <cstdint>

namespace platform::wmfrec {

// Played (or followed) by the metafile player.
inline constexpr std::uint16_t kEof = 0x0000;
inline constexpr std::uint16_t kSetBkMode = 0x0102;
inline constexpr std::uint16_t kSetPolyFillMode = 0x0106;
inline constexpr std::uint16_t kSetBkColor = 0x0201;
inline constexpr std::uint16_t kSetTextColor = 0x0209;
inline constexpr std::uint16_t kSetWindowOrg = 0x020B;
inline constexpr std::uint16_t kSetWindowExt = 0x020C;
inline constexpr std::uint16_t kLineTo = 0x0213;
inline constexpr std::uint16_t kMoveTo = 0x0214;
inline constexpr std::uint16_t kSelectObject = 0x012D;
inline constexpr std::uint16_t kDeleteObject = 0x01F0;
inline constexpr std::uint16_t kPolygon = 0x0324;
inline constexpr std::uint16_t kPolyline = 0x0325;
inline constexpr std::uint16_t kEllipse = 0x0418;
inline constexpr std::uint16_t kRectangle = 0x041B;
inline constexpr std::uint16_t kPolyPolygon = 0x0538;
inline constexpr std::uint16_t kCreatePen = 0x02FA;
inline constexpr std::uint16_t kCreateBrush = 0x02FC;
// Objects that take a slot in the object table but draw nothing here.
inline constexpr std::uint16_t kCreatePalette = 0x00F7;
inline constexpr std::uint16_t kCreatePatternBrush = 0x01F9;
inline constexpr std::uint16_t kDibCreatePatternBrush = 0x0142;
inline constexpr std::uint16_t kCreateFont = 0x02FB;
inline constexpr std::uint16_t kCreateRegion = 0x06FF;
// Text, bitmaps and the rest that the import and the writer use.
inline constexpr std::uint16_t kTextOut = 0x0521;
inline constexpr std::uint16_t kExtTextOut = 0x0A32;
inline constexpr std::uint16_t kSetTextAlign = 0x012E;
inline constexpr std::uint16_t kSetMapMode = 0x0103;
inline constexpr std::uint16_t kSetRop2 = 0x0104;
inline constexpr std::uint16_t kArc = 0x0817;
inline constexpr std::uint16_t kStretchDib = 0x0F43;

}  // namespace platform::wmfrec
