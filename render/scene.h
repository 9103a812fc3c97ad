#pragma once
// The run's own tables: what a render sees of the drawing. The host fills
// them from the document once, before the run (entities in the drawing's
// order, so an entity's index is its index in the drawing and a plane's
// face key; world points with curves already expanded and animation
// applied; the lights and the materials), and the run projects the points
// into a table of view points of its own. Nothing of a run is ever written
// back into the drawing: neighbour links, shade colours and the marks of
// the band passes live here.
//
// View coordinates: x the pixel column, y the pixel row, z the view depth
// (smaller is nearer), as the ViewMapping gives them.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/records.h"
#include "render/lighting.h"
#include "render/texmap.h"
#include "render/workarray.h"

namespace render {

inline constexpr std::uint8_t kTypePlane = 31;
inline constexpr std::uint8_t kTypeGridHeader = 32;
inline constexpr std::uint8_t kTypeGridRow = 33;
// Arrows: their shaft takes part in the exact hidden-line removal.
inline constexpr std::uint8_t kTypeArrow = 24;
// The line-like types: vectors, ellipses and their arcs, curves, Beziers,
// circles and arcs.
bool IsLineLikeType(std::uint8_t type);
bool IsSurfaceType(std::uint8_t type);

// Bits of the drawing's flag byte that the run reads.
inline constexpr std::uint8_t kMarkSelectedBit = 0x01;
inline constexpr std::uint8_t kMarkPreviewBit = 0x40;
// The run's own marks (the band and texture passes).
enum RunMark : std::uint8_t {
  kRunNotInBand = 0x04,      // no point in the current band
  kRunTextureGroup = 0x08,   // drawn with its texture group
  kRunAboveBands = 0x20,     // wholly above the current band: done
};

struct SceneEntity {
  std::uint8_t type = 0;
  std::uint8_t mark = 0;  // the drawing's flag byte
  bool layerVisible = true;
  std::uint8_t smooth = 0;
  std::int16_t solid = 0;
  std::uint16_t material = 0;
  std::int32_t colour = 0;
  // Into the run's points; -1 for an entity without points (grid header).
  std::int32_t firstPoint = -1;
  // Points; for a grid header the number of its rows, which follow it.
  std::int32_t pointCount = 0;
  TextureDescriptor texture{};
  bool hasTextureName = false;
  // The loaded texture (RenderScene::textures), -1 when none loaded: the
  // surface is then shaded in its colour.
  std::int32_t textureImage = -1;
  // Set by the projection when every point came out finite and in range.
  bool drawable = true;
  // A piece of a symbol or hatch the host exploded for the run: the index
  // of the drawing's entity it came from; -1 for the drawing's own.
  std::int32_t source = -1;
  // ---- Written by the run ----
  std::int32_t shadeColour = 0;
  std::int32_t neighbourStart = -1;
  std::int32_t neighbourCount = 0;
  std::uint8_t runMarks = 0;
  // A grid header's rows as Project counted them (RenderScene::GridRows).
  std::int32_t projectedRows = -1;
};

// Where the run's points come from and go: the view's transform.
class ViewMapping {
 public:
  virtual ~ViewMapping() = default;
  // World to view coordinates; out may be in.
  virtual void WorldToView(const PointRecord* in, PointRecord* out, int count) const = 0;
  // A view point (x, y, depth) back to the world.
  virtual void ViewToWorld(const double* view, double* world) const = 0;
};

class RenderScene {
 public:
  WorkArray<SceneEntity> entities;
  // Points in world coordinates, as the entities index them.
  WorkArray<PointRecord> world;
  // The run's projection of `world` (same indices), made by Project.
  WorkArray<PointRecord> view;
  LightSet lights{};
  WorkArray<RenderMaterial> materials;
  // The texture images the surfaces name, loaded by the host.
  std::vector<std::shared_ptr<const TextureImage>> textures;
  // The drawing's unit length (textures tiled by size count in its units).
  double unitScale = 1.0;
  // The number of entities the drawing itself holds: the rest are the
  // pieces of symbols and hatches the host exploded for the run.
  std::int32_t drawingEntityCount = 0;

  std::int32_t Count() const { return static_cast<std::int32_t>(entities.size()); }
  SceneEntity& Entity(std::int32_t i) { return entities[static_cast<std::size_t>(i)]; }
  const SceneEntity& Entity(std::int32_t i) const { return entities[static_cast<std::size_t>(i)]; }
  // The material of the index (the first one, or a plain default, when the
  // index names none).
  RenderMaterial Material(std::uint16_t index) const;

  // Appends an entity with its world points; false when a table could not
  // grow. The entity's firstPoint and pointCount are set here (a grid
  // header: pass rows as its count and no points).
  bool Add(const SceneEntity& entity, const PointRecord* points, std::int32_t count);

  // Projects the points of the surfaces, the line-like entities and the
  // arrows into `view` and marks the entities whose points are not all
  // finite (or lie absurdly far off) as not drawable; false when the table
  // could not grow.
  bool Project(const ViewMapping& mapping);

  // The view points of an entity.
  const PointRecord* ViewPoints(std::int32_t entity) const;
  PointRecord* ViewPoints(std::int32_t entity);
  // The points of a grid header's rows: the number of rows, and the points
  // per row (the first row's count, which every row is read with).
  std::int32_t GridRows(std::int32_t header) const;
  std::int32_t GridColumns(std::int32_t header) const;
  // Whether a row has point c (rows of other lengths are cut to theirs).
  bool RowHasPoint(std::int32_t row, int c) const;
  // The closed outline of the cell between row entity `row` and the next
  // one, columns c and c + 1, in view coordinates: repeated corners
  // dropped, the first repeated at the end, each flag the hidden mark of
  // the edge leaving it. Returns the point count (0 when the cell is cut
  // off by a short row or a broken point). out holds at least 5 points.
  int GridCellPolygon(std::int32_t row, int column, PointRecord* out) const;
 private:
  // The table's size when Project counted the grids' rows (-1: not counted).
  std::int32_t rowsCountedAt_ = -1;
};

}  // namespace render
