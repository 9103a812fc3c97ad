// The raster core on a 100 x 100-cell wavy grid (20,000 triangles) over
// half of a 1024 x 768 view and of a 1920 x 1080 one: Quick, Gouraud and
// Phong (with anti-aliasing) shading and hidden-line removal, against a
// plain depth-only scanline fill of the same triangles (the limit) and,
// where Mesa's off-screen renderer is built in, llvmpipe drawing the same
// grid with fixed-function Gouraud and one light and with a per-pixel
// shader of eight lights. Run with LP_NUM_THREADS=1 for llvmpipe on one
// thread.
//
// A full-screen plane textured by its four corners, and one of 64 corners
// textured by the Coons patch of its outline, are measured against the
// same planes untextured.
//
// An A4 page at 600 dpi printed Smooth Shade into memory (the page in
// bands, each handed to the page as one image) is measured against the
// screen shading of the same number of pixels.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"
#include "platform/print/print.h"
#include "platform/window/messages.h"
#include "render/shade.h"
#include "render/texmap.h"

#ifdef HALV_HAVE_OSMESA
// Must stand before the GL headers: glext.h declares glCreateShader and the other later functions
// only when it is set, and MesaGl takes the types of its pointers from those declarations.
#define GL_GLEXT_PROTOTYPES 1  // the declarations the entry points are typed by
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>
#endif

namespace {

// Cells a side, so 101 x 101 points and 2 * 100 * 100 = 20,000 triangles. The scene, the plain
// fill and the Mesa grid all size their rows by it.
constexpr int kCells = 100;

// Answers the renderer's calls with fixed values and does nothing else, so that messages, an
// option box or redraws add no work to the timings.
class QuietHost : public render::RenderHost {
 public:
  bool PumpMessages() override { return true; }
  bool TakeEscape() override { return false; }
  bool HasOptionBox() const override { return false; }
  bool PumpOptionBox() override { return true; }
  void Message(std::string_view) override {}
  void PostRegenerate() override {}
  void RedrawView() override {}
};

// World and view coordinates are the same here, which lets the scenes below be laid out directly
// in pixels.
class IdentityMapping : public render::ViewMapping {
 public:
  void WorldToView(const PointRecord* in, PointRecord* out, int count) const override {
    // Whole records are copied, so the fields after x, y and z pass through unchanged.
    for (int i = 0; i < count; ++i) out[i] = in[i];
  }
  void ViewToWorld(const double* view, double* world) const override {
    world[0] = view[0], world[1] = view[1], world[2] = view[2];
  }
};

// The grid's points, row by row: over the left half of the view.
std::vector<PointRecord> GridPoints(int width, int height) {
  std::vector<PointRecord> points;
  // For a width of 1024 and a height of 768, w is 510 and h is 764: x runs from 1 to 511 and y
  // from 1 to 765, which keeps the grid's edge inside the image.
  const double w = width / 2.0 - 2, h = height - 4.0;
  for (int i = 0; i <= kCells; ++i)
    for (int j = 0; j <= kCells; ++j) {
      const double x = 1 + w * j / kCells, y = 1 + h * i / kCells;
      // The wave keeps z between 170 and 230, inside the 0 to 1000 depth range that MesaGrid::Draw
      // sets up.
      points.push_back(PointRecord{x, y, 200 + 30 * std::sin(x / 40.0) * std::cos(y / 35.0), 1.0, 0});
    }
  return points;
}

// Builds one lit grid entity in the form the renderer takes: a header, then one row entity for
// each line of points. The header must go in first, and its rows follow in order.
render::RenderScene GridScene(int width, int height) {
  render::RenderScene scene;
  scene.lights[0].on = true;
  scene.lights[0].horizontalAngle = 0.4f;
  scene.lights[0].verticalAngle = 0.3f;
  scene.lights[0].intensity = 1.0f;
  render::RenderMaterial m = render::DefaultRenderMaterial();
  m.specular = 60;
  m.contrast = 50;
  scene.materials.PushBack(m);
  const std::vector<PointRecord> points = GridPoints(width, height);
  render::SceneEntity header;
  header.type = render::kTypeGridHeader;
  header.colour = 0x0240A0E0;
  header.smooth = 1;
  header.pointCount = kCells + 1;
  // The header has no points of its own, hence the null pointer; its count is the number of rows
  // that follow.
  scene.Add(header, nullptr, kCells + 1);
  // The count is written again into the stored header, which is entity 0 because the scene was
  // empty, so it holds 101 whatever Add made of an entity without points.
  scene.Entity(0).pointCount = kCells + 1;
  for (int i = 0; i <= kCells; ++i) {
    render::SceneEntity row;
    row.type = render::kTypeGridRow;
    row.colour = header.colour;
    // Row i starts at i * 101 in the row-by-row list; row 2, for example, takes points 202 to 302.
    scene.Add(row, &points[static_cast<std::size_t>(i) * (kCells + 1)], kCells + 1);
  }
  return scene;
}

// Shared body of the grid benchmarks. The scene, the images and the settings are made once outside
// the loop; what is timed is setting up a shader object and rendering one frame with it.
void RenderGrid(benchmark::State& state, std::uint16_t mode, int method, bool antiAliasing) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  render::RenderScene scene = GridScene(width, height);
  platform::ImageDC window(width, height, 0xFFFFFF);
  platform::Bitmap bitmap(width, height, 0xFFFFFF);
  // Declared after the bitmap it selects, so it is destroyed first and never outlives that bitmap.
  platform::MemoryDC memory;
  memory.SelectBitmap(&bitmap);
  QuietHost host;
  IdentityMapping mapping;
  render::RenderSettings settings;
  settings.shadeMethod = method;
  settings.antiAliasing = antiAliasing;
  // Smoothing is on for every method but 0; the hidden-line run passes method 1 and so has it on
  // too.
  settings.smoothingLinks = method != 0;
  for (auto _ : state) {
    // A new object for each frame keeps its set-up cost in the measurement and carries nothing
    // over in it from the frame before.
    render::CHALVShade shade(scene, mapping, host, settings, mode);
    render::RenderTargets t;
    t.dc = &window;
    t.target = &memory;
    t.targetBitmap = &bitmap;
    t.client = {0, 0, width, height};
    benchmark::DoNotOptimize(shade.Render(t, nullptr, 1));
  }
  // Items are triangles, 20,000 a frame, the same unit as in the plain fill and the llvmpipe runs,
  // so the rates can be compared directly.
  state.SetItemsProcessed(state.iterations() * 2 * kCells * kCells);
}

void BM_QuickShade(benchmark::State& s) { RenderGrid(s, render::kModeQuickShade, 0, false); }
void BM_GouraudShade(benchmark::State& s) { RenderGrid(s, render::kModeShade, 1, false); }
void BM_PhongShade(benchmark::State& s) { RenderGrid(s, render::kModeShade, 2, false); }
void BM_PhongShadeAntiAliased(benchmark::State& s) { RenderGrid(s, render::kModeShade, 2, true); }
// Differs from the Gouraud run in the mode alone; method and anti-aliasing are the same.
void BM_HiddenLineRemoval(benchmark::State& s) { RenderGrid(s, render::kModeHiddenLines, 1, false); }

// A full-screen plane of four corners, shaded by Gouraud with a 256 x 256
// picture laid across it by its corners, and the same plane untextured.
// The picture is held in memory, as a loaded one is.
class CheckerTexture final : public render::TextureImage {
 public:
  // Squares of 16 pixels in two colours. Pixel (20, 5) gives 20 / 16 + 5 / 16 = 1, which is odd,
  // so it takes the first colour. With 16 squares a side, an even number, the pattern runs on
  // unbroken from one tile to the next.
  CheckerTexture() {
    for (int row = 0; row < kSide; ++row)
      for (int column = 0; column < kSide; ++column)
        pixels_.push_back(((column / 16 + row / 16) % 2) != 0 ? 0x0030C0E0u : 0x00E08020u);
  }
  int Width() const override { return kSide; }
  int Height() const override { return kSide; }
  // Rows lie one after another, so column 3 of row 2 is at 2 * 256 + 3 = 515. Both arguments must
  // be within 0 to 255.
  std::uint32_t Pixel(int column, int row) const override {
    return pixels_[static_cast<std::size_t>(row * kSide + column)];
  }
  // The whole picture in the same row order as Pixel. The pointer holds as long as the object
  // does, since the table is not changed after construction.
  const std::uint32_t* Pixels() const override { return pixels_.data(); }

 private:
  static constexpr int kSide = 256;
  std::vector<std::uint32_t> pixels_;
};

// corners: 4 (the corner mapping) or 64 (16 a side: the Coons patch of
// the outline's per-pixel table).
void RenderScreenPlane(benchmark::State& state, bool textured, int corners = 4) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  render::RenderScene scene;
  scene.lights[0].on = true;
  scene.lights[0].horizontalAngle = 0.4f;
  scene.lights[0].verticalAngle = 0.3f;
  scene.lights[0].intensity = 1.0f;
  scene.materials.PushBack(render::DefaultRenderMaterial());
  const double w = width - 1.0, h = height - 1.0;
  // The first corner is repeated as the fifth so that side s always runs from square[s] to
  // square[s + 1]. The depths of opposite corners add up alike (200 + 260 = 240 + 220), which puts
  // all four on one flat plane.
  const PointRecord square[5] = {{1, 1, 200, 1, 0}, {w, 1, 240, 1, 0}, {w, h, 260, 1, 0}, {1, h, 220, 1, 0},
                                 {1, 1, 200, 1, 0}};
  std::vector<PointRecord> outline;
  // One point a side for 4 corners, 16 for 64; corners has to be a multiple of 4 for the outline
  // to have that many.
  const int perSide = corners / 4;
  for (int side = 0; side < 4; ++side)
    for (int k = 0; k < perSide; ++k) {
      // t starts at 0 and stops short of 1, because the end of a side is the first point of the
      // next and would otherwise appear twice. With 16 a side and a width of 1920, k = 4 gives t =
      // 0.25, x = 480.5 and z = 210.
      const double t = static_cast<double>(k) / perSide;
      const PointRecord& a = square[side];
      const PointRecord& b = square[side + 1];
      outline.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, 1, 0});
    }
  // Closes the outline on its first point, so 4 corners are stored as 5 points and 64 as 65.
  outline.push_back(outline.front());
  render::SceneEntity plane;
  plane.type = render::kTypePlane;
  plane.colour = 0x02FFFFFF;
  if (textured) {
    render::TextureFields f;
    f.textured = true;
    // The corner count picks the mapping: more than four corners take the warp over the outline,
    // four take the corner mapping.
    f.kind = corners > 4 ? render::kTexPlaneWarp : render::kTexGridAndPlane;
    f.tile = true;
    f.tilesAcross = 4;
    f.tilesDown = 3;
    // Encoded only once all the fields are filled in, since the plane carries the encoded
    // descriptor and not the fields.
    plane.texture = render::EncodeTextureDescriptor(f);
    plane.hasTextureName = true;
    // Index into scene.textures. The list is still empty here, so the picture pushed below becomes
    // number 0; a second texture would need its own index.
    plane.textureImage = 0;
    scene.textures.push_back(std::make_shared<CheckerTexture>());
  }
  scene.Add(plane, outline.data(), static_cast<std::int32_t>(outline.size()));
  platform::ImageDC window(width, height, 0xFFFFFF);
  platform::Bitmap bitmap(width, height, 0xFFFFFF);
  platform::MemoryDC memory;
  memory.SelectBitmap(&bitmap);
  QuietHost host;
  IdentityMapping mapping;
  render::RenderSettings settings;
  settings.shadeMethod = 1;
  for (auto _ : state) {
    render::CHALVShade shade(scene, mapping, host, settings, render::kModeShade);
    render::RenderTargets t;
    t.dc = &window;
    t.target = &memory;
    t.targetBitmap = &bitmap;
    t.client = {0, 0, width, height};
    benchmark::DoNotOptimize(shade.Render(t, nullptr, 1));
  }
  // Items are pixels of the view here, not triangles, so these rates do not compare with those of
  // the grid runs.
  state.SetItemsProcessed(state.iterations() * width * height);
}
// Each textured run has an untextured twin with the same outline and size; the difference between
// the two is the cost of the texture.
void BM_ScreenPlaneUntextured(benchmark::State& s) { RenderScreenPlane(s, false); }
void BM_ScreenPlaneTextured(benchmark::State& s) { RenderScreenPlane(s, true); }
void BM_ScreenPlane64Untextured(benchmark::State& s) { RenderScreenPlane(s, false, 64); }
void BM_ScreenPlane64CoonsTextured(benchmark::State& s) { RenderScreenPlane(s, true, 64); }

// The limit: every triangle's depth written by a plain scanline fill.
void FillTriangle(std::vector<float>& depth, int width, int height, const PointRecord& a, const PointRecord& b,
                  const PointRecord& c) {
  // Only the pointers are sorted, by y, so v[0] is the top corner and v[2] the bottom one while
  // the shared grid points stay untouched.
  const PointRecord* v[3] = {&a, &b, &c};
  std::sort(v, v + 3, [](const PointRecord* p, const PointRecord* q) { return p->y < q->y; });
  // Takes only whole rows that lie within the triangle, clipped to the image. A triangle from y =
  // 8.64 to 16.28 covers rows 9 to 16; one that falls between two rows leaves the loop empty.
  const int y0 = std::max(0, static_cast<int>(std::ceil(v[0]->y)));
  const int y1 = std::min(height - 1, static_cast<int>(std::floor(v[2]->y)));
  for (int y = y0; y <= y1; ++y) {
    // Finds x and depth where the edge from p to q crosses row y. A level edge has no height to
    // divide by, so t is 0 and the result is p itself.
    const auto at = [y](const PointRecord* p, const PointRecord* q, double& x, double& z) {
      const double t = q->y == p->y ? 0.0 : (y - p->y) / (q->y - p->y);
      x = p->x + (q->x - p->x) * t;
      z = p->z + (q->z - p->z) * t;
    };
    double xa, za, xb, zb;
    // The edge from top to bottom corner spans every row, while the other side changes edge at the
    // middle corner. On the middle corner's own row the lower edge is used, which starts exactly
    // there.
    at(v[0], v[2], xa, za);
    if (y < v[1]->y) at(v[0], v[1], xb, zb);
    else at(v[1], v[2], xb, zb);
    // The middle corner may lie on either side of the long edge, so the ends are put in order from
    // left to right, each depth staying with its x.
    if (xa > xb) std::swap(xa, xb), std::swap(za, zb);
    const int x0 = std::max(0, static_cast<int>(std::ceil(xa)));
    const int x1 = std::min(width - 1, static_cast<int>(std::floor(xb)));
    // A span without width, as at a corner, would divide by zero; its depth step is set to 0
    // instead.
    const double dz = xb > xa ? (zb - za) / (xb - xa) : 0.0;
    float* row = depth.data() + static_cast<std::size_t>(y) * width;
    // Depth is moved from the edge to the first pixel drawn. With xa = 10.25 the first pixel is 11
    // and z starts at za + 0.75 * dz; a span clipped at the left border is carried forward in the
    // same way.
    double z = za + (x0 - xa) * dz;
    for (int x = x0; x <= x1; ++x, z += dz)
      if (z < row[x]) row[x] = static_cast<float>(z);
  }
}

// Works on the same points and sizes as RenderGrid, but with no scene, lighting or colour, and
// calls FillTriangle for two triangles in each cell.
void BM_PlainDepthFill(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const std::vector<PointRecord> p = GridPoints(width, height);
  std::vector<float> depth(static_cast<std::size_t>(width) * height);
  // Returns a reference into the point list, so FillTriangle reads the grid without copying
  // points.
  const auto at = [&](int i, int j) -> const PointRecord& { return p[static_cast<std::size_t>(i) * (kCells + 1) + j]; };
  for (auto _ : state) {
    // Clearing belongs to the timed frame and has to be repeated: against the depths left by the
    // last frame nearly every comparison would fail, and later frames would do less writing than
    // the first.
    std::fill(depth.begin(), depth.end(), 1e30f);
    for (int i = 0; i < kCells; ++i)
      for (int j = 0; j < kCells; ++j) {
        // Both triangles share the diagonal from (i, j) to (i + 1, j + 1), the same split that
        // MesaGrid uses for its indices.
        FillTriangle(depth, width, height, at(i, j), at(i, j + 1), at(i + 1, j + 1));
        FillTriangle(depth, width, height, at(i, j), at(i + 1, j + 1), at(i + 1, j));
      }
    benchmark::DoNotOptimize(depth.data());
  }
  state.SetItemsProcessed(state.iterations() * 2 * kCells * kCells);
}

// ---- The printed page ------------------------------------------------------------------

// A printer page that takes the bands' images and keeps nothing.
class PageSink : public platform::DeviceContext {
 public:
  // Marks the context as a printing one before it is handed to PrintShaded.
  PageSink() { SetPrinting(true); }
  // Drops the pixels and counts the call, so the run into memory has no output cost of its own.
  // The result is nonzero because 0 means failure in the Windows call of this name.
  int StretchDIBits(int, int, int, int, int, int, int, int, const std::uint8_t*, std::size_t,
                    const platform::DibInfoHeader&, std::uint32_t) override {
    ++images;
    return 1;
  }
  int images = 0;
};

// Method 1 with smoothing, as the Gouraud grid run has it, shared by the screen and printer
// branches so that both shade alike.
render::RenderSettings SmoothShade() {
  render::RenderSettings settings;
  settings.shadeMethod = 1;
  settings.smoothingLinks = true;
  return settings;
}

// Smooth Shade of a page of width x height pixels on the printer (arg 2: 1
// into a PDF file through the built-in PDF printer, 0 into memory) or on
// the screen (arg 2: -1), the grid over the whole page.
void ShadePage(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const int where = static_cast<int>(state.range(2));
  // GridPoints fills only the left half of the width it is given, so twice the page width is
  // passed. For a page 2480 wide, x then runs from 1 to 2479.
  render::RenderScene scene = GridScene(2 * width, height);
  QuietHost host;
  IdentityMapping mapping;
  const render::RenderSettings settings = SmoothShade();
  // Left, top, right and bottom with the last pixel included, hence the minus one.
  const double page[4] = {0, 0, width - 1.0, height - 1.0};
  state.counters["Mpixels"] = width * static_cast<double>(height) / 1e6;
  // The screen run draws the page in one piece, with a window and a bitmap of full page size
  // allocated outside the loop.
  if (where < 0) {
    platform::ImageDC window(width, height, 0xFFFFFF);
    platform::Bitmap bitmap(width, height, 0xFFFFFF);
    platform::MemoryDC memory;
    memory.SelectBitmap(&bitmap);
    for (auto _ : state) {
      render::CHALVShade shade(scene, mapping, host, settings, render::kModeShade);
      render::RenderTargets t;
      t.dc = &window;
      t.target = &memory;
      t.targetBitmap = &bitmap;
      t.client = {0, 0, width, height};
      benchmark::DoNotOptimize(shade.Render(t, nullptr, 1));
    }
    return;
  }
  if (where == 0) {
    for (auto _ : state) {
      PageSink sink;
      render::CHALVShade shade(scene, mapping, host, settings, render::kModeShade);
      benchmark::DoNotOptimize(shade.PrintShaded(sink, page));
    }
    return;
  }
  // Only the PDF run gets this far; the other two return above and need no application object.
  platform::EnsureEventLoopApplication();  // the PDF printer stands on Qt's application object
  platform::PrinterRecord pdf;
  pdf.driver = pdf.device = std::string(platform::kPdfPrinterName);
  pdf.port = std::string(platform::kFilePort);
  pdf.paperCode = 9;  // A4
  // Each iteration writes to this one path, so a single file is left to remove at the end.
  const std::string file = "/tmp/halv_render_bench.pdf";
  for (auto _ : state) {
    // The job is opened and closed inside the loop, so the time covers starting the document,
    // shading the page and finishing the file.
    platform::PrintJob job(pdf);
    if (!job.StartDoc("bench", file) || !job.StartPage()) {
      // SkipWithError only marks the run as failed and does not leave the loop, so the return is
      // needed.
      state.SkipWithError("the PDF printer did not start");
      return;
    }
    render::CHALVShade shade(scene, mapping, host, settings, render::kModeShade);
    benchmark::DoNotOptimize(shade.PrintShaded(*job.Dc(), page));
    job.EndPage();
    job.EndDoc();
  }
  std::remove(file.c_str());
}

#ifdef HALV_HAVE_OSMESA

// The GL entry points of Mesa's off-screen library itself: other GL
// libraries the program links may come first in the symbol lookup.
struct MesaGl {
  // Each pointer takes its type from the header's own declaration, so calls through it are checked
  // like direct ones. All of them are null until Load has run.
  decltype(&::glViewport) Viewport = nullptr;
  decltype(&::glClearColor) ClearColor = nullptr;
  decltype(&::glClear) Clear = nullptr;
  decltype(&::glEnable) Enable = nullptr;
  decltype(&::glMatrixMode) MatrixMode = nullptr;
  decltype(&::glLoadIdentity) LoadIdentity = nullptr;
  decltype(&::glOrtho) Ortho = nullptr;
  decltype(&::glUseProgram) UseProgram = nullptr;
  decltype(&::glShadeModel) ShadeModel = nullptr;
  decltype(&::glLightfv) Lightfv = nullptr;
  decltype(&::glColor3f) Color3f = nullptr;
  decltype(&::glEnableClientState) EnableClientState = nullptr;
  decltype(&::glVertexPointer) VertexPointer = nullptr;
  decltype(&::glNormalPointer) NormalPointer = nullptr;
  decltype(&::glDrawElements) DrawElements = nullptr;
  decltype(&::glFinish) Finish = nullptr;
  decltype(&::glCreateShader) CreateShader = nullptr;
  decltype(&::glShaderSource) ShaderSource = nullptr;
  decltype(&::glCompileShader) CompileShader = nullptr;
  decltype(&::glGetShaderiv) GetShaderiv = nullptr;
  decltype(&::glCreateProgram) CreateProgram = nullptr;
  decltype(&::glAttachShader) AttachShader = nullptr;
  decltype(&::glLinkProgram) LinkProgram = nullptr;
  decltype(&::glGetProgramiv) GetProgramiv = nullptr;
  // Looks up each function by name and returns true only if none is missing. MesaGrid calls it
  // once its context is current and before any drawing.
  bool Load() {
    Viewport = reinterpret_cast<decltype(&::glViewport)>(OSMesaGetProcAddress("glViewport"));
    ClearColor = reinterpret_cast<decltype(&::glClearColor)>(OSMesaGetProcAddress("glClearColor"));
    Clear = reinterpret_cast<decltype(&::glClear)>(OSMesaGetProcAddress("glClear"));
    Enable = reinterpret_cast<decltype(&::glEnable)>(OSMesaGetProcAddress("glEnable"));
    MatrixMode = reinterpret_cast<decltype(&::glMatrixMode)>(OSMesaGetProcAddress("glMatrixMode"));
    LoadIdentity = reinterpret_cast<decltype(&::glLoadIdentity)>(OSMesaGetProcAddress("glLoadIdentity"));
    Ortho = reinterpret_cast<decltype(&::glOrtho)>(OSMesaGetProcAddress("glOrtho"));
    UseProgram = reinterpret_cast<decltype(&::glUseProgram)>(OSMesaGetProcAddress("glUseProgram"));
    ShadeModel = reinterpret_cast<decltype(&::glShadeModel)>(OSMesaGetProcAddress("glShadeModel"));
    Lightfv = reinterpret_cast<decltype(&::glLightfv)>(OSMesaGetProcAddress("glLightfv"));
    Color3f = reinterpret_cast<decltype(&::glColor3f)>(OSMesaGetProcAddress("glColor3f"));
    EnableClientState = reinterpret_cast<decltype(&::glEnableClientState)>(OSMesaGetProcAddress("glEnableClientState"));
    VertexPointer = reinterpret_cast<decltype(&::glVertexPointer)>(OSMesaGetProcAddress("glVertexPointer"));
    NormalPointer = reinterpret_cast<decltype(&::glNormalPointer)>(OSMesaGetProcAddress("glNormalPointer"));
    DrawElements = reinterpret_cast<decltype(&::glDrawElements)>(OSMesaGetProcAddress("glDrawElements"));
    Finish = reinterpret_cast<decltype(&::glFinish)>(OSMesaGetProcAddress("glFinish"));
    CreateShader = reinterpret_cast<decltype(&::glCreateShader)>(OSMesaGetProcAddress("glCreateShader"));
    ShaderSource = reinterpret_cast<decltype(&::glShaderSource)>(OSMesaGetProcAddress("glShaderSource"));
    CompileShader = reinterpret_cast<decltype(&::glCompileShader)>(OSMesaGetProcAddress("glCompileShader"));
    GetShaderiv = reinterpret_cast<decltype(&::glGetShaderiv)>(OSMesaGetProcAddress("glGetShaderiv"));
    CreateProgram = reinterpret_cast<decltype(&::glCreateProgram)>(OSMesaGetProcAddress("glCreateProgram"));
    AttachShader = reinterpret_cast<decltype(&::glAttachShader)>(OSMesaGetProcAddress("glAttachShader"));
    LinkProgram = reinterpret_cast<decltype(&::glLinkProgram)>(OSMesaGetProcAddress("glLinkProgram"));
    GetProgramiv = reinterpret_cast<decltype(&::glGetProgramiv)>(OSMesaGetProcAddress("glGetProgramiv"));
    // A function added to the struct needs its field, its lookup above and its place in this test,
    // or a missing one would be noticed only when called through null.
    return Viewport && ClearColor && Clear && Enable && MatrixMode && LoadIdentity && Ortho && UseProgram && ShadeModel && Lightfv && Color3f && EnableClientState && VertexPointer && NormalPointer && DrawElements && Finish && CreateShader && ShaderSource && CompileShader && GetShaderiv && CreateProgram && AttachShader && LinkProgram && GetProgramiv;
  }
};

// llvmpipe drawing the grid: fixed-function Gouraud with one light, or a
// per-pixel shader of eight lights.
class MesaGrid {
 public:
  // Makes the context, loads the functions, then builds the vertex arrays and, if asked, the
  // shader program. Any failure returns early with ready_ still false, so callers must ask Ready
  // before Draw.
  MesaGrid(int width, int height, bool perPixel)
      : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height) {
    // RGBA colour with a 24-bit depth buffer and no stencil or accumulation buffer; the depth
    // buffer is needed for the test that Draw turns on.
    context_ = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    // Mesa draws straight into pixels_, which therefore must not be resized while the context is
    // in use. The context stays current on this thread, and Draw relies on that.
    if (!context_ || !OSMesaMakeCurrent(context_, pixels_.data(), GL_UNSIGNED_BYTE, width, height)) return;
    if (!gl_.Load()) return;
    const std::vector<PointRecord> p = GridPoints(width, height);
    const auto at = [&](int i, int j) { return p[static_cast<std::size_t>(i) * (kCells + 1) + j]; };
    for (int i = 0; i <= kCells; ++i)
      for (int j = 0; j <= kCells; ++j) {
        const PointRecord c = at(i, j);
        // Slopes are taken between the neighbours on both sides. On the border the index is
        // clamped, so the point itself stands in for the missing neighbour: at j = 0 the
        // difference is between points 0 and 1.
        const PointRecord dx = at(i, std::min(j + 1, kCells)), dxm = at(i, std::max(j - 1, 0));
        const PointRecord dy = at(std::min(i + 1, kCells), j), dym = at(std::max(i - 1, 0), j);
        const double ux = dx.x - dxm.x, uz = dx.z - dxm.z, vy = dy.y - dym.y, vz = dy.z - dym.z;
        // Normal of (ux, 0, uz) x (0, vy, vz), towards the viewer (-z).
        double nx = -uz * vy, ny = -ux * vz, nz = ux * vy;
        // Never zero: neighbours always differ in x along a row and in y along a column, so nz is
        // not zero.
        const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
        nx /= len, ny /= len, nz /= len;
        // GL looks down the negative z axis, so depths of 170 to 230 are stored as -170 to -230.
        // Points with a smaller z in the grid stay the nearer ones.
        vertices_.insert(vertices_.end(), {static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(-c.z)});
        normals_.insert(normals_.end(), {static_cast<float>(nx), static_cast<float>(ny), static_cast<float>(-nz)});
      }
    for (int i = 0; i < kCells; ++i)
      for (int j = 0; j < kCells; ++j) {
        // Must follow the order in which the vertices were added: the point at row 1, column 0 has
        // index 101.
        const auto v = [](int r, int c) { return static_cast<GLuint>(r * (kCells + 1) + c); };
        indices_.insert(indices_.end(), {v(i, j), v(i, j + 1), v(i + 1, j + 1), v(i, j), v(i + 1, j + 1), v(i + 1, j)});
      }
    if (perPixel) program_ = Program();
    // The fixed-function run needs no program; the per-pixel run is ready only if its program
    // compiled and linked.
    ready_ = !perPixel || program_ != 0;
  }
  ~MesaGrid() {
    // The constructor may have failed to get a context, so null is checked. Destroying the context
    // releases its shader program too, and pixels_ still exists at this point.
    if (context_) OSMesaDestroyContext(context_);
  }
  bool Ready() const { return ready_; }

  // Sets all the state it needs in every frame, so a frame does not depend on what the last one
  // left behind.
  void Draw() {
    gl_.Viewport(0, 0, width_, height_);
    gl_.ClearColor(1, 1, 1, 1);
    gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl_.Enable(GL_DEPTH_TEST);
    gl_.MatrixMode(GL_PROJECTION);
    gl_.LoadIdentity();
    // The half-pixel shift puts whole coordinates on pixel centres (x = 0 lands at 0.5 in the
    // window), matching the plain fill, which samples at whole x and y. Bottom and top are swapped
    // because y runs downwards in the grid.
    gl_.Ortho(-0.5, width_ - 0.5, height_ - 0.5, -0.5, 0.0, 1000.0);
    gl_.MatrixMode(GL_MODELVIEW);
    gl_.LoadIdentity();
    if (program_) {
      gl_.UseProgram(program_);
    } else {
      gl_.ShadeModel(GL_SMOOTH);
      gl_.Enable(GL_LIGHTING);
      gl_.Enable(GL_LIGHT0);
      // A fourth component of 0 makes this a direction, not a place. GL transforms it by the
      // modelview matrix in force at the call, so the identity has to be loaded first.
      const GLfloat direction[4] = {-0.4f, -0.3f, 1.0f, 0.0f};
      gl_.Lightfv(GL_LIGHT0, GL_POSITION, direction);
      // With lighting on, GL ignores the current colour unless this is enabled; it makes the
      // Color3f below the material's ambient and diffuse colour.
      gl_.Enable(GL_COLOR_MATERIAL);
    }
    gl_.Color3f(0.9f, 0.6f, 0.25f);
    gl_.EnableClientState(GL_VERTEX_ARRAY);
    gl_.EnableClientState(GL_NORMAL_ARRAY);
    // A stride of 0 means tightly packed triples. GL reads them from the vectors' own memory, so
    // these must stay unchanged while drawing.
    gl_.VertexPointer(3, GL_FLOAT, 0, vertices_.data());
    gl_.NormalPointer(GL_FLOAT, 0, normals_.data());
    gl_.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, indices_.data());
    // Waits until the frame is really drawn; without it the loop could time little more than the
    // queueing of commands.
    gl_.Finish();
  }

 private:
  // Returns 0 on failure, a value GL never gives to a real shader, so Program can test it
  // directly.
  GLuint Compile(GLenum kind, const char* source) {
    const GLuint s = gl_.CreateShader(kind);
    gl_.ShaderSource(s, 1, &source, nullptr);
    gl_.CompileShader(s);
    GLint ok = 0;
    gl_.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    return ok ? s : 0;
  }
  GLuint Program() {
    // The normal is passed on untransformed, which is right only because Draw loads an identity
    // modelview matrix.
    const char* vertex =
        "varying vec3 n; void main() { n = gl_Normal; gl_FrontColor = gl_Color; "
        "gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }";
    // The lights stand in a ring, 0.785 radians (45 degrees) apart, so light 2 lies towards about
    // (0, 0.5, 1). The normal is brought back to unit length for each pixel because interpolation
    // shortens it, and the sum of ambient, diffuse and highlight parts is capped at 1.
    const char* fragment =
        "varying vec3 n; void main() { vec3 m = normalize(n); vec3 c = vec3(0.1); "
        "for (int i = 0; i < 8; ++i) { float a = float(i) * 0.785; "
        "vec3 l = normalize(vec3(cos(a) * 0.5, sin(a) * 0.5, 1.0)); float d = max(dot(m, l), 0.0); "
        "vec3 h = normalize(l + vec3(0.0, 0.0, 1.0)); float s = pow(max(dot(m, h), 0.0), 32.0); "
        "c += gl_Color.rgb * d * 0.12 + vec3(s * 0.1); } gl_FragColor = vec4(min(c, vec3(1.0)), 1.0); }";
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex), fs = Compile(GL_FRAGMENT_SHADER, fragment);
    if (!vs || !fs) return 0;
    const GLuint p = gl_.CreateProgram();
    gl_.AttachShader(p, vs);
    gl_.AttachShader(p, fs);
    gl_.LinkProgram(p);
    GLint ok = 0;
    gl_.GetProgramiv(p, GL_LINK_STATUS, &ok);
    // As with Compile, 0 stands for failure, and the constructor turns it into ready_ = false.
    return ok ? p : 0;
  }

  MesaGl gl_;
  int width_, height_;
  std::vector<std::uint32_t> pixels_;
  OSMesaContext context_ = nullptr;
  std::vector<float> vertices_, normals_;
  std::vector<GLuint> indices_;
  GLuint program_ = 0;
  bool ready_ = false;
};

void MesaBench(benchmark::State& state, bool perPixel) {
  // Built before the loop, so computing the normals and compiling the shaders are not part of the
  // frame time.
  MesaGrid grid(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), perPixel);
  // Not ready covers a missing context, a missing GL function and a failed shader program alike;
  // the run is then reported as skipped.
  if (!grid.Ready()) {
    state.SkipWithError("no off-screen GL context");
    return;
  }
  grid.Draw();  // the first frame compiles the pipeline
  for (auto _ : state) grid.Draw();
  state.SetItemsProcessed(state.iterations() * 2 * kCells * kCells);
}

void BM_LlvmpipeGouraudOneLight(benchmark::State& s) { MesaBench(s, false); }
void BM_LlvmpipePerPixelEightLights(benchmark::State& s) { MesaBench(s, true); }
BENCHMARK(BM_LlvmpipeGouraudOneLight)->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LlvmpipePerPixelEightLights)->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

#endif

// The two arguments are width and height, read by the benchmarks as range(0) and range(1).
BENCHMARK(BM_PlainDepthFill)->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickShade)->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GouraudShade)->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhongShade)->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhongShadeAntiAliased)->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HiddenLineRemoval)->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenPlaneUntextured)->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenPlaneTextured)->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenPlane64Untextured)->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenPlane64CoonsTextured)->Args({1920, 1080})->Unit(benchmark::kMillisecond);
// A4 at 600 dpi (4960 x 7016) and at the PDF printer's 300 dpi (2480 x 3508).
BENCHMARK(ShadePage)
    ->Name("SmoothShadePage")
    ->ArgNames({"w", "h", "printer"})
    ->Args({4960, 7016, 0})
    ->Args({4960, 7016, -1})
    ->Args({2480, 3508, 1})
    ->Args({2480, 3508, -1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
