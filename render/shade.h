#pragma once
// The depth-buffer renderer: one object for one piece of work (a whole
// view or a section of it shaded, its hidden lines removed, or a page
// printed shaded or with hidden lines), made on its caller's stack over
// the run's scene, the view mapping and the host, and dropped at the end.
//
// Where the members are defined (render/):
//   shade.cpp            construction, the run's tables, pixel and item
//                        access, the device colours
//   shade_render.cpp     Render: the entry of a whole render
//   shade_prep.cpp       lights, shade colours, neighbour links, vertex
//                        normals, boxes and depth ranges
//   shade_depthpass.cpp  the depth pass of planes and grids (and the item
//                        buffer of the hidden-line modes)
//   shade_scanline.cpp   the scanline rasterisers of smooth shading and
//                        their anti-aliasing
//   shade_flat.cpp       Quick (Flat) shading with brushes
//   shade_view.cpp       the screen driver and the selection's shading
//   shade_hidden.cpp     the hidden-line driver, the outline tracers and
//                        the depth-tested lines
//   shade_print.cpp      the printer driver in bands
//   shade_entity.cpp     single entities against a view's depth buffers:
//                        the buffers' fill, shaded surfaces and
//                        depth-tested lines
//
// Coordinates are the view's: client pixels and view depths, the render
// rectangle inclusive on all four sides. Nothing here is written into the
// drawing: the scene is the run's own copy.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"
#include "render/buffers.h"
#include "render/colour.h"
#include "render/edgetable.h"
#include "render/lighting.h"
#include "render/renderhost.h"
#include "render/scene.h"
#include "render/shaderandom.h"
#include "render/texmap.h"
#include "render/viewdepth.h"
#include "render/workarray.h"

namespace render {

// Where a render draws: the device (the view's window, or the printer) and
// the picture that keeps what was drawn (the view's target bitmap in a
// memory context; none when printing). Client pixel (x, y) lies at
// (x - origin.x, y - origin.y) in the target.
struct RenderTargets {
  platform::DeviceContext* dc = nullptr;
  platform::DeviceContext* target = nullptr;
  platform::Bitmap* targetBitmap = nullptr;
  platform::IntPoint origin{};
  // The view's client rectangle in logical units (right and bottom
  // exclusive): the rectangle of a render of the whole view.
  platform::IntRect client{};
};

// Receives the lines of the hidden-line drawers: each from (x0, y0) to
// (x1, y1), the end pixel left out, in client pixels.
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void Line(int x0, int y0, int x1, int y1) = 0;
};

// Draws the lines on a device with its selected pen and, when there is a
// target, the same lines there moved by minus the origin.
class DeviceLineSink : public LineSink {
 public:
  DeviceLineSink(platform::DeviceContext& dc, platform::DeviceContext* target, platform::IntPoint origin)
      : dc_(dc), target_(target), origin_(origin) {}
  void Line(int x0, int y0, int x1, int y1) override;
  void SetOrigin(platform::IntPoint origin) { origin_ = origin; }

 private:
  platform::DeviceContext& dc_;
  platform::DeviceContext* target_;
  platform::IntPoint origin_;
};

// One-pixel solid pens of the line passes on a device (and its target): a
// new pen only when the colour changes, the earlier pens back at the end.
class LinePens {
 public:
  LinePens(platform::DeviceContext& dc, platform::DeviceContext* target);
  ~LinePens();
  LinePens(const LinePens&) = delete;
  LinePens& operator=(const LinePens&) = delete;
  void Use(platform::ColorRef colour);

 private:
  platform::DeviceContext& dc_;
  platform::DeviceContext* target_;
  platform::Pen dcOld_;
  platform::Pen targetOld_;
  bool made_ = false;
  platform::ColorRef colour_ = 0;
};

// The pen colour of a hidden-line outline on screen or a printer: the
// entity's colour (the paper's on a device of fewer than 3 colours), and
// the inverse of the paper colour where the device would show it as the
// paper. `paper` is the device's nearest colour to the paper colour.
platform::ColorRef HiddenLineColour(const platform::DeviceContext& dc, std::int32_t colour, platform::ColorRef paper,
                                    bool fewColours);
// The pen colour of a line printed with hidden lines removed: black on a
// printer of fewer than 3 colours, else the entity's colour unless the
// printer shows it as the paper colour (then the paper's inverse).
platform::ColorRef PrintLineColour(const platform::DeviceContext& dc, std::int32_t colour, platform::ColorRef paper);

// The bands of a printed page: the depth buffer of one band holds at most
// this many floats.
inline constexpr std::int64_t kBandDepthElements = 2097152;
struct PrintBands {
  int height = 0;  // rows per band
  int count = 0;
};
// The bands of the drawing box (inclusive on every side); the hidden-line
// modes give each band two rows less (their bands overlap by two rows).
PrintBands PrintBandLayout(const platform::IntRect& box, bool hidden);

// Where single entities are drawn: the view's picture (its back buffer)
// and the context drawing into it (without a picture, surfaces go onto the
// context pixel by pixel); client pixel (x, y) lies at (x - origin.x,
// y - origin.y) there.
struct EntityTarget {
  platform::Image* picture = nullptr;
  platform::DeviceContext* dc = nullptr;
  platform::IntPoint origin{};
  // The client pixels drawn on by the last call (inclusive; empty when
  // nothing was drawn): the part of the window to show again.
  PixelRect drawn{};
};

// The brush path's item value of a pixel no face has been drawn on.
inline constexpr std::int32_t kNoFace = 500;

class CHALVShade {
 public:
  CHALVShade(RenderScene& scene, const ViewMapping& mapping, RenderHost& host, const RenderSettings& settings,
             std::uint16_t mode, ShadeRandom& random = ProcessShadeRandom());
  ~CHALVShade();
  CHALVShade(const CHALVShade&) = delete;
  CHALVShade& operator=(const CHALVShade&) = delete;

  // ---- The entry (shade_render.cpp) -------------------------------------------
  // Renders by the mode: the whole client area, or the section (left, top,
  // right, bottom in client coordinates); range 2 shades the selection
  // only. 0 when the drawing has nothing (or a driver could not start),
  // else the driver's result; 1 also after a failed depth buffer (the
  // user was told and a Regenerate is posted).
  int Render(const RenderTargets& targets, const double* section, int range);

  // ---- Drivers (each takes the render rectangle as four doubles) ----------
  int ShadeView(platform::DeviceContext& dc, const double* rect);
  int ShadeSelection(platform::DeviceContext& dc, const double* rect);
  int RenderHiddenLines(platform::DeviceContext& dc, const double* rect);
  // The page's drawing for the printer in bands; `page` in the printer's
  // view pixels. 0 when it cannot print (the job should end without the
  // page), else 1.
  int PrintShaded(platform::DeviceContext& dc, const double* page);
  // Whether the last run failed for want of memory (its message shown).
  bool RanOutOfMemory() const { return outOfMemory_; }

  // ---- Scene preparation (shade_prep.cpp) -----------------------------------
  void PrepareDeviceColours(const platform::DeviceContext& dc);
  int PrepareLights();
  int PrepareSurfaceColours(bool printer = false);
  void ResetNeighbourLinks();
  int FindNeighbourSurfaces(int range);
  // The normals at the corners of a plane, or of the grid cell (rowEntity,
  // column) of a grid header: the outline in `points` (view coordinates),
  // its count, a normal per corner and the face's own normal. 0 when the
  // face has no normal or a cell more than four corners.
  int ComputeVertexNormals(std::int32_t entity, WorkArray<Attribute3>& normals, WorkArray<PointRecord>& points,
                           int* count, std::int32_t rowEntity, int column, double* faceNormal);
  static int FindSharedVertex(const PointRecord* points, int count, const PointRecord* references,
                              int referenceCount, int start);
  void SetBoundingBox(const PointRecord* points, int count);
  int PointsInBoundingBox(const PointRecord* points, int count) const;
  void GetEntityDepthRange(std::int32_t entity, double* minimum, double* maximum) const;

  // ---- The depth pass (shade_depthpass.cpp) ---------------------------------
  void DepthPassPlane(bool printer, std::int32_t entity);
  void DepthPassGrid(bool printer, std::int32_t header);

  // ---- Smooth shading (shade_scanline.cpp) ----------------------------------
  void ShadePlane(bool printing, std::int32_t entity);
  // The texture set-up of a plane about to be shaded from its screen
  // outline (n points, the last repeating the first): true when its
  // pixels take texels (a loaded image, a usable corner kind, four corners
  // at least 3 pixels apart that make a convex outline).
  bool BeginTexturedPlane(std::int32_t entity, const PointRecord* outline, int n);
  // currentColour for client pixel (x, y) of a textured plane or cell.
  void TakeTexel(int x, int y, double z);
  void TakeWorldTexel(int x, int y, double z);
  // The image the texels come from, as the lookups read it.
  const TexelSource& Texels() {
    if (texelSource.image != textureImage) texelSource = TexelSource(*textureImage);
    return texelSource;
  }
  // The world kinds' frame from the surface's points; false when it has
  // none.
  bool BeginWorldTexture(std::int32_t entity, const TextureFields& f);
  // A textured grid's set-up: its image and, by the grid's arc lengths in
  // the world, each column's and row's share of the texture (the kinds
  // for grids, 16 and 17); false when the grid is shaded in its colour.
  bool BeginTexturedGrid(std::int32_t header, std::int32_t rows, int columns);
  // A cell's corner mapping and its place in the texture; false leaves
  // the cell in the surface colour.
  bool BeginTexturedCell(const PointRecord* outline, int n, int column, std::int32_t row);
  // The mapping of an outline by its distinct corners (points within
  // `near` pixels of a kept one repeat it): four convex corners by the
  // corner mapping (mode 1), three by the widened triangle (mode 2), a
  // dart or (a plane) many corners by a per-pixel table (mode 3); false
  // when none can be had.
  bool SetCornerTexture(const PointRecord* outline, int n, int near, bool cell);
  // Tiling by size: the tile counts from the lengths along u and v in the
  // world (of the image being set up), or from the corners' world sides.
  void TileBySize(double lu, double lv);
  void TileByCorners();
  // The world distance of two view points (flat: both at depth 0, and the
  // distance in the world's x and y).
  double WorldDistance(const PointRecord& a, const PointRecord& b, bool flat) const;
  void ShadeGrid(bool printing, std::int32_t header);

  // ---- Quick (Flat) shading (shade_flat.cpp) --------------------------------
  void FlatShadePlane(platform::DeviceContext& dc, std::int32_t entity);
  void FlatShadeGrid(platform::DeviceContext& dc, std::int32_t header);
  std::int32_t FlatPixelColour(std::int32_t colour, int darknessIndex, int darkness) const;

  // ---- Hidden lines (shade_hidden.cpp) --------------------------------------
  void DrawPlaneOutline(LineSink& sink, std::int32_t plane);
  void DrawGridCellOutlines(LineSink& sink, std::int32_t header);
  void DrawLineHidden(LineSink& sink, std::int32_t entity);

  // ---- Single entities (shade_entity.cpp) -------------------------------------
  // Fills a view's background buffer over the client rectangle (every
  // visible surface; with leaveOutSelection the unselected ones only), or
  // its image buffer over the rectangle (the selected ones). False when
  // the buffer's memory is not there (it is left empty then).
  bool FillBackgroundZBuffer(ViewDepthBuffers& buffers, const PixelRect& client, bool leaveOutSelection);
  bool FillImageZBuffer(ViewDepthBuffers& buffers, const PixelRect& rect);
  // Readies a run that draws single entities: the projection, the lights,
  // the surface colours and the neighbour links of the whole scene, once.
  // False when there is nothing to draw with (no light, no memory).
  bool BeginEntityDrawing(const platform::DeviceContext& device);
  // One plane or grid header shaded against the buffers (animation: against
  // both, else the background alone) into the target; white is never
  // written. False when it could not be drawn for want of memory.
  bool DrawSurfaceEntityShaded(EntityTarget& target, const ViewDepthBuffers& buffers, std::int32_t entity,
                               bool animation);
  // One line entity, plane outline or grid mesh with its hidden parts left
  // out, in a one-pixel pen of its colour (the paper's inverse where it
  // would vanish into the paper).
  void DrawLineEntityWithDepth(EntityTarget& target, const ViewDepthBuffers& buffers, std::int32_t entity,
                               bool animation);
  // The entity's rectangle of client pixels cut to the background buffer;
  // false when it misses the buffer.
  bool EntityRect(const ViewDepthBuffers& buffers, std::int32_t entity, bool animation, PixelRect* rect) const;

  // ---- State the drivers share (tests read it) ------------------------------
  struct RenderRect {
    std::int32_t left = 0, right = 0, top = 0, bottom = 0;
  };
  RenderRect renderRect;
  DepthBuffer depth;
  ItemBuffer item;
  ShadeImage image;
  int colourMode = kColourDirect;
  bool gouraud = false;
  bool printing = false;  // colours without dithering; hidden lines: fewer than 3 colours
  bool hiddenLinePass = false;
  bool sectionFlag = false;
  bool displayLines = false;
  std::int32_t faceKey = 0;
  std::int32_t currentColour = 0;
  // A textured plane while it is shaded: its image (null when untextured),
  // its corner mapping and its own colour, which a pixel without a texel
  // takes.
  const TextureImage* textureImage = nullptr;
  TexelSource texelSource;  // textureImage's, once a surface takes a texel
  std::unique_ptr<TextureMapper> textureMapper;
  PointRecord textureCorners[5]{};
  std::int32_t surfaceColourCopy = 0;
  // A textured grid: its image (the cells' textureImage while each maps),
  // the column lengths and row spacings (entry 0 is 0; the last the
  // total), and the cell's place: u and v extent, u and v offset.
  const TextureImage* gridTextureImage = nullptr;
  std::vector<double> columnLengths, rowSpacings;
  bool texturePlaced = false;
  bool textureWorld = false;  // the world kinds: texels by the pixel's world point
  int textureMode = -1;       // 1 four corners, 2 three, 3 the per-pixel table, 4 the turned rectangle
  const TextureImage* textureSetupImage = nullptr;  // the image a set-up is for
  // The span being drawn: its first and last pixel and its ends' exact x.
  bool textureSpan = false;
  int textureSpanFirst = 0, textureSpanLast = 0;
  double textureSpanFirstX = 0, textureSpanLastX = 0;
  void SetTextureSpan(int first, int last, double firstX, double lastX) {
    textureSpan = true;
    textureSpanFirst = first, textureSpanLast = last;
    textureSpanFirstX = firstX, textureSpanLastX = lastX;
  }
  double texturePlace[4] = {1, 1, 0, 0};
  // The colour of the first pixel a depth test passed (the background).
  std::uint8_t background[3] = {255, 255, 255};
  bool firstPixel = true;
  platform::IntPoint origin{};
  int intensityDivisor = kScreenIntensityDivisor;
  IntensityTable intensity;
  ErrorShares shares;
  NoiseTables noise;
  WorkArray<ErrorTriple> errorRows;  // the allocated pair, side by side
  PixelColourer colourer;

  // The element of the depth buffer and the item buffer at client pixel
  // (x, y) (the item buffer of the hidden-line modes has a border of one).
  float& DepthAt(int x, int y) { return depth.Row(y - renderRect.top)[x - renderRect.left]; }
  std::int32_t& HiddenItemAt(int x, int y) {
    return item.Row(y - renderRect.top + 1)[x - renderRect.left + 1];
  }
  std::int32_t& BrushItemAt(int x, int y) { return item.Row(y - renderRect.top)[x - renderRect.left]; }

 private:
  // The depth a rasterised pixel is tested against: the run's own buffer,
  // or the view's stored ones while single entities are drawn.
  float TestDepth(int x, int y) {
    return viewDepth_ ? viewDepth_->StoredDepth(x, y, animation_) : DepthAt(x, y);
  }
  // A highlight: white in a whole render, a light grey on single entities
  // (white is their transparent colour).
  void PutHighlight(std::uint8_t* p) const;
  void DrawDepthSegment(const PointRecord& p, const PointRecord& q, const PointRecord* outline, int n, int edge,
                        bool curve);
  int RowRunDepth(const PointRecord* p, int n, int i, int y, int x, double* depth) const;
  int OutlineDepthAtColumn(const PointRecord* p, int n, double* yy, int x, double* depth);
  int OutlineDepthAtRow(const PointRecord* p, int n, int y, double* xx, double* depth);
  void DrawOutlineWithDepth(const PointRecord* p, int n);
  bool FillZBuffer(DepthBuffer& buffer, const PixelRect& rect, int selection);
  // The pixel of the output image at client (x, y); null outside it.
  std::uint8_t* PixelAt(int x, int y) { return image.PixelAt(x - origin.x, y - origin.y); }
  void CapturePixel(const std::uint8_t* pixel);
  bool Visible(const SceneEntity& e) const;
  bool PrintSelected(const SceneEntity& e, bool printer) const;
  bool TakesPart(std::int32_t i, int range) const;
  // Every failed allocation of a run: the message once, a Regenerate.
  void OutOfMemory(std::string_view message = kMsgNoMemory);
  // Projects the scene once per run.
  bool ProjectScene();
  // The start of the screen drivers: projection, lights and colours, the
  // device, the intensity table and the render rectangle. False when
  // there is nothing to shade.
  bool StartRun(platform::DeviceContext& dc, const double* rect);
  void DepthPassAll(bool printer);
  // The colour mode of a palette device and its tables; false when the
  // error rows could not be had.
  bool PrepareDither();
  // One plane or grid by the mode's path.
  void ShadeSurface(platform::DeviceContext& dc, std::int32_t i);
  // The image into the target bitmap and onto the device.
  void ShowImage(platform::DeviceContext& dc);
  void DrawDisplayLines(platform::DeviceContext& dc, bool printSelectedOnly);

  struct SpanContext;
  // False when the run must stop (a cancel, or memory).
  bool ShadePolygon(bool printer, PointRecord* points, int n, const Attribute3* normals, const double* faceNormal,
                    const MaterialTerms& terms, bool grid);
  void ShadeSpan(SpanContext& s, int line, int i);
  int SpanPixelValue(SpanContext& s, const double* attribute, int at);
  void EdgePixel(int darkness, int a, int b, std::uint8_t* pixel, double crossing, bool rightEnd, bool columns,
                 bool antiAlias);
  void DepthPassPolygon(bool printer, std::int32_t entity, std::int32_t header, const PointRecord* points, int n,
                        bool hidden, bool marks, bool grid, std::int32_t cellKey);
  void FlatShadePolygon(platform::DeviceContext& dc, const PointRecord* points, int n, int darkness,
                        bool recordSinglePixels);
  void DrawFlatRun(platform::DeviceContext& dc, int x1, int x2, int y, std::int32_t colour, int darkness);
  void TraceOutline(LineSink& sink, const PointRecord* points, int n, std::int32_t key, bool grid);

  RenderScene& scene_;
  const ViewMapping& mapping_;
  RenderHost& host_;
  RenderSettings settings_;
  std::uint16_t mode_;
  // The device of the run is a printer's.
  bool printerDevice_ = false;
  // The material terms of the surface being rasterised.
  MaterialTerms terms_{};
  ShadeRandom& random_;
  RenderTargets targets_{};
  bool projected_ = false;
  bool outOfMemory_ = false;
  double box_[6] = {};  // the bounding box of SetBoundingBox
  double smoothingCos_ = 0.0;
  NoiseWork noiseWork_;
  // Work lists reused from surface to surface.
  EdgeLists edges_;
  WorkArray<Attribute3> normals_;
  WorkArray<Attribute3> attributes_;
  WorkArray<PointRecord> outline_;
  WorkArray<PointRecord> candidate_;
  WorkArray<PointRecord> references_;
  WorkArray<PointRecord> regions_[4];
  struct CornerNormals {
    WorkArray<PointRecord> list;
  };
  CornerNormals corners_[4];
  WorkArray<std::uint8_t> accepted_;
  // The marked edges of the face in the depth pass that run along a row.
  struct FlatBand {
    double x0, x1, y;
  };
  WorkArray<FlatBand> flatBands_;
  // While single entities are drawn: the view's buffers and the flag.
  const ViewDepthBuffers* viewDepth_ = nullptr;
  bool animation_ = false;
  bool entityReady_ = false;
  // The depth-tested line walks: their target, its origin and the pen's
  // open run.
  platform::DeviceContext* lineDc_ = nullptr;
  platform::IntPoint lineOrigin_{};
  struct Crossing {
    double x, z;
    int edge;
  };
  WorkArray<Crossing> crossingList_;
  WorkArray<PointRecord> linePoints_;
};

}  // namespace render
