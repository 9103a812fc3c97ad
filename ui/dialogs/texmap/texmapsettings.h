#pragma once
// What the Texture Mapping dialog edits, without its window: the settings
// that make up a surface's 16-byte TextureDescriptor (built and read back
// byte for byte), their limits, the texture axis from two picked points,
// the selection's textures as the dialog reads them, and the writes of a
// texture into the selected planes and grids (one undo step of command
// 10660 each).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/records.h"
#include "platform/draw/image.h"

class CHALVDoc;

namespace texmap {

inline constexpr std::uint16_t kCmdTextureMapping = 10660;

// The mapping list (4240): the kind is 16 x mapping + option.
enum Mapping : int {
  kMappingNone = -1,
  kMappingSpherical = 0,
  kMappingGridPatch = 1,
  kMappingBox = 2,
  kMappingCylindrical = 3,
  kMappingPlaneWarp = 4,
};
inline constexpr int kMappingCount = 5;
// The number of options (4239) of a mapping.
int MappingOptionCount(int mapping);
// The slot of the angle kept for a mapping: spherical, plane warp,
// cylindrical, box (-1 for the grid patch, which has none).
int AngleSlot(int mapping);

struct TexMapSettings {
  bool tile = false;
  bool seamless = false;
  // The Seamlessly state kept for each mode: tile counts, or stretching.
  bool seamlessTile = false;
  bool seamlessStretch = false;
  bool mirrorHorizontally = false;
  bool mirrorVertically = false;
  int quarterTurns = 0;  // 0..3
  bool customise = false;  // stretch by image scale and aspect ratio
  int tilesAcross = 1, tilesDown = 1;  // 1..255
  float imageScale = 1.0f;   // 0.0016..100
  float aspectRatio = 1.0f;  // 0.002..100
  int mapping = kMappingNone;
  int kind = 0;  // descriptor byte 3
  int angle = 0;  // degrees, the Rotate field
  std::array<int, 4> angles{};  // kept per mapping (AngleSlot)
  // |x| and |y| of the unit texture axis x 4294967295, and its signs (bit 0
  // x, bit 1 y, bit 2 z negative): (0, -1, 0) at first.
  std::uint32_t axisX = 0;
  std::uint32_t axisY = 0xFFFFFFFFu;
  std::uint8_t axisSigns = 2;
  bool setBoundary = false;
  // Four boundary corners picked on the plane (point indices).
  bool cornersSet = false;
  std::array<std::uint16_t, 4> corners{};
};

// The defaults the dialog goes back to when the selection has no common
// texture (Clear Texture keeps the image scale, aspect ratio and the
// stretching switch: keepStretching).
void ResetSettings(TexMapSettings& s, bool keepStretching = false);

// The descriptor of the settings, byte for byte as the dialog writes it.
TextureDescriptor BuildDescriptor(const TexMapSettings& s);
// The settings a textured descriptor holds (what the dialog shows for a
// selection that shares it); the picked corners stay as they were.
void ReadDescriptor(const TextureDescriptor& d, TexMapSettings& s);
// Bytes 0, 3 and 15 equal: the settings that decide how a texture maps.
bool SameTextureSettings(const TextureDescriptor& a, const TextureDescriptor& b);

// The limits of the two stretching fields: the image scale to at most 100
// and at least the largest of 1 / width, 0.0016 and ratio / width (each a
// little above); the aspect ratio to at most width x scale (a little
// below, at most 100) and at least 0.002.
float ClampImageScale(float scale, float ratio, int imageWidth);
float ClampAspectRatio(float ratio, float scale, int imageWidth);

// The texture axis from the direction of two entered points (homogeneous:
// each divided by its w): false, the axis unchanged, when a w is near 0 or
// the points are (nearly) equal.
bool DirectionFromPoints(const PointRecord& p, const PointRecord& q, TexMapSettings& s);

// The selected entities the dialog works on: the selection list when it
// holds 1..200 entries, else every entity with the selected bit; planes
// and grid headers only.
std::vector<std::int32_t> SelectedSurfaces(const CHALVDoc& doc);

// What the selection holds, as the dialog reads it.
struct SelectionTextures {
  bool any = false;       // the selection is not empty
  bool surface = false;   // a plane or grid is selected
  bool textured = false;  // the first of them is textured
  bool allSame = false;   // all of them share its texture settings and file
  bool planeOnly = true;  // planes only, none of a solid
  // The selection is exactly one plane (its index), else -1.
  std::int32_t singlePlane = -1;
  TextureDescriptor first{};
  std::string fileName;
};
SelectionTextures ReadSelectionTextures(const CHALVDoc& doc);

// Writes the descriptor and the picture's name into every selected plane
// and grid (their old names deleted), as one undo step of command 10660.
// False when a name could not be stored (the drawing then holds what was
// written before the failure, and the undo step covers it).
bool WriteTextureToSelection(CHALVDoc& doc, const TextureDescriptor& d, const std::string& fileName);
// Takes the texture off every selected plane and grid: no name, all-zero
// descriptor; one undo step.
void ClearTextureOfSelection(CHALVDoc& doc);

// The picture as the preview shows it: the image turned and mirrored as
// the texture lookup turns and mirrors it (a quarter-turned image is the
// other way round).
platform::Image ArrangePreview(const platform::Image& source, int quarterTurns, bool mirrorHorizontally,
                               bool mirrorVertically);

}  // namespace texmap
