#pragma once
// Records and sizes of the document's smaller tables: layers, lights, the
// default view block and the fixed-size blocks the document allocates at
// reset for the selection, command stack, id sets and pick list.

#include <cstddef>
#include <cstdint>
#include <type_traits>

// ---- Layers -------------------------------------------------------------------

inline constexpr int kLayerCount = 256;
inline constexpr std::size_t kLayerNameBytes = 21;  // 20 characters and a NUL
inline constexpr std::size_t kLayerNameMax = kLayerNameBytes - 1;

// Bits of a layer's status byte.
enum LayerStatusBit : std::uint8_t {
  kLayerHasEntities = 0x01,
  kLayerVisible = 0x02,
  kLayerEditable = 0x04,
  kLayerMultiEditable = 0x08,  // editable while multiple-layer editing is on
  kLayerSaveMark = 0x10,       // marked for Save Layer
};
// Status of every layer after the reset: visible and editable (also in
// multiple-layer mode), no entities, not marked.
inline constexpr std::uint8_t kLayerStatusAfterReset = kLayerVisible | kLayerEditable | kLayerMultiEditable;

// ---- Lights -------------------------------------------------------------------

#pragma pack(push, 1)

// One light source of a drawing. The renderer fills the derived part (its
// direction and half-way vectors) each time it shades.
struct LightRecord {
  std::int32_t on;          // non-zero = on
  float horizontalAngle;    // radians
  float verticalAngle;      // radians
  float intensity;          // 0 to 1
  std::uint8_t derived[112];
};

// Viewing parameters a new view of an embedded document takes over while
// inUse is set.
struct DefaultViewBlock {
  std::int32_t inUse;
  std::int32_t spare[2];
  std::int32_t projection;
  double zoom;
  double viewerDistance;
  double angles[3];               // radians
  double viewReference[4];        // x, y, z, w
  double projectionReference[4];  // x, y, z, w
  double depths[2];      // back and front, as view-layout tag 2003 carries them
  double viewOrigin[2];  // view-layout tag 2004
  double panOffset[2];   // view-layout tag 2005
  std::int32_t scrollTotal[2];
  std::int32_t scrollPage[2];
  std::int32_t scrollLine[2];
  std::int32_t scrollPosition[2];
  std::int32_t reserved;  // pads the block to its stored size
};

#pragma pack(pop)

static_assert(sizeof(LightRecord) == 128);
static_assert(sizeof(DefaultViewBlock) == 204);
static_assert(std::is_trivially_copyable_v<LightRecord>);
static_assert(std::is_trivially_copyable_v<DefaultViewBlock>);

inline constexpr int kDocLightCount = 8;

// ---- Sizes of the blocks the reset allocates ----------------------------------

inline constexpr std::size_t kCommandStackBytes = 331148;  // top index and two entries
inline constexpr std::int32_t kIdSetCapacity = 10240;       // group and solid ids
inline constexpr std::size_t kIdSetBytes = kIdSetCapacity / 8;
inline constexpr std::int32_t kSelectionListMax = 200;
inline constexpr std::size_t kSelectionListBytes = 4 + 4 * kSelectionListMax;  // 804
inline constexpr std::int32_t kPickListMax = 60;
inline constexpr std::size_t kPickListBytes = 4 + 12 * kPickListMax;  // 724
inline constexpr int kPathStringCount = 3;
inline constexpr std::size_t kPathStringBytes = 260;
inline constexpr std::size_t kLightTableBytes = sizeof(LightRecord) * kDocLightCount;  // 1024

// Running commands the reset chooses from.
inline constexpr std::uint16_t kCmdSelect2D = 10000;
inline constexpr std::uint16_t kCmdSelect3D = 10001;
inline constexpr std::uint16_t kCmdCopy = 57634;
