#pragma once
// The packed records of a drawing. Files, the clipboard and the undo store
// carry them byte for byte, so their layouts are exact: packed, little-endian.

#include <cstdint>
#include <type_traits>

#pragma pack(push, 1)

// Texture mapping settings of an entity; a non-zero first byte marks the
// entity as textured.
struct TextureDescriptor {
  std::uint8_t bytes[16];
};

// One point: world coordinates x, y, z, the owner-defined w, and a flag byte.
struct PointRecord {
  double x;
  double y;
  double z;
  double w;
  std::uint8_t flag;
};

// One drawing entity.
struct EntityRecord {
  std::int32_t color;          // 0x02000000 + red + green*256 + blue*65536
  float lineThickness;         // pen width of line-like types
  float lineScale;             // pattern scale; text angle (13); char size (15)
  std::int32_t firstPoint;     // index of the first point; -1 when none
  std::int32_t stringId;       // text pool id; 0 = no text
  std::int16_t group;          // low 14 bits: group id
  std::int16_t solid;          // low 14 bits: solid id
  std::uint16_t material;      // material table index
  std::int32_t serial;         // serial number given when added
  std::uint8_t entityType;     // entity type code
  std::uint16_t pointCount;    // defining points; grid header: row count
  std::uint8_t layer;          // 0..255
  std::uint8_t mark;           // mark bits (see EntityMark)
  std::uint8_t smooth;         // 0 or 1
  std::uint8_t filled;         // 0 or 1
  std::int8_t lineType;        // line type; text (13): alignment
  std::int32_t workValue;      // -1 when appended
  std::int16_t workWord;       // 0 when appended
  std::uint8_t workBytes[6];
  std::int8_t undoMark;
  std::int8_t prevUndoMark;
  std::uint8_t redoMark;
  std::uint8_t prevRedoMark;
  TextureDescriptor texture;
};

#pragma pack(pop)

static_assert(sizeof(TextureDescriptor) == 16);
static_assert(sizeof(PointRecord) == 33);
static_assert(sizeof(EntityRecord) == 70);
static_assert(std::is_trivially_copyable_v<EntityRecord>);
static_assert(std::is_trivially_copyable_v<PointRecord>);

// Bits of EntityRecord::mark.
enum EntityMark : std::uint8_t {
  kMarkSelected = 0x01,
  kMarkPrevSelected = 0x02,
  kMarkSkipDraw = 0x08,
  kMarkNeverDrawn = 0x40,
  kMarkWork = 0x80,
};

// Entity type codes shared by the store, the drawers and the file formats.
enum EntityType : std::uint8_t {
  kEntVector = 1,
  kEntEllipse = 2,
  kEntText3D = 3,
  kEntCurve = 4,
  kEntEllipseArc5 = 5,
  kEntEllipseArc = 7,
  kEntBezier = 11,
  kEntBezierCurve = 12,
  kEntText2D = 13,
  kEntAttribute = 15,
  kEntCircleArc = 16,
  kEntHatch = 17,
  kEntTextArc = 22,
  kEntArrow = 24,
  kEntSymbol = 26,
  kEntPlane = 31,
  kEntGridHeader = 32,
  kEntGridRow = 33,
  kEntPointMark = 70,
  kEntDimFirst = 74,  // 74 'J' angular ... 81 'Q' coordinate
  kEntDimLast = 81,
  kEntBitmap = 90,
  kEntStringBearing = 103,
};
