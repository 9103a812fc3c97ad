// The built-in materials' own preview pictures, made at build time by the
// raster core: for every material of the built-in list, the preview
// sphere shaded in it under the preview light, 113 x 110 pixels on the
// button face, as a packed DIB. Writes the DIBs one after another into
// the first file and "NAME BYTES" lines, in the same order, into the
// second; the program embeds both (frame/dialogservices.cpp reads them).
//
// Usage: halv_materialpictures <dib file> <names file>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "document/materialtable.h"
#include "platform/draw/bitmap.h"
#include "render/preview.h"

namespace {

constexpr int kWidth = 113;
constexpr int kHeight = 110;
constexpr platform::ColorRef kFace = 0xC0C0C0;
// As on the Material page: the outline 17 pixels inside half the box.
constexpr double kRadius = kWidth / 2.0 - 17.0;
// The preview sphere's faces: 16 around, 16 from pole to pole.
constexpr int kFaces = 16;
constexpr double kPi = 3.141592653589793;

// World x, y and z as the picture's column, row and depth.
class PictureMapping : public render::ViewMapping {
 public:
  void WorldToView(const PointRecord* in, PointRecord* out, int count) const override {
    for (int i = 0; i < count; ++i) out[i] = in[i];
  }
  void ViewToWorld(const double* view, double* world) const override {
    for (int k = 0; k < 3; ++k) world[k] = view[k];
  }
};

// The sphere as a smooth grid of rows of latitude, marked as a preview's.
bool AddSphere(render::RenderScene& scene) {
  render::SceneEntity header;
  header.type = render::kTypeGridHeader;
  header.mark = render::kMarkPreviewBit;
  header.smooth = 1;
  header.pointCount = kFaces + 1;
  if (!scene.Add(header, nullptr, kFaces + 1)) return false;
  scene.Entity(0).pointCount = kFaces + 1;
  for (int i = 0; i <= kFaces; ++i) {
    const double lat = -kPi / 2 + kPi * i / kFaces;
    std::vector<PointRecord> row;
    for (int j = 0; j <= kFaces; ++j) {
      const double lon = 2 * kPi * j / kFaces;
      row.push_back(PointRecord{kRadius * std::cos(lat) * std::cos(lon), kRadius * std::sin(lat),
                                kRadius * std::cos(lat) * std::sin(lon), 1.0, 0});
    }
    render::SceneEntity r;
    r.type = render::kTypeGridRow;
    r.mark = render::kMarkPreviewBit;
    if (!scene.Add(r, row.data(), static_cast<std::int32_t>(row.size()))) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <dib file> <names file>\n", argv[0]);
    return 2;
  }
  std::uint16_t status = 0;
  MaterialTable table(status);
  std::vector<std::string> names;
  if (!table.Create()) return 1;
  LoadBuiltInMaterials(table, BuiltInMaterialListText(), &names);
  std::ofstream dibs(argv[1], std::ios::binary | std::ios::trunc);
  std::ofstream list(argv[2], std::ios::binary | std::ios::trunc);
  if (!dibs || !list || names.empty()) return 1;
  const PictureMapping mapping;
  render::RenderSettings settings;
  settings.shadeMethod = 1;  // Gouraud
  for (std::uint16_t m = 0; m < table.GetCount(); ++m) {
    MaterialRecord record{};
    if (!table.GetMaterial(m, record)) return 1;
    render::RenderScene scene;
    if (!AddSphere(scene)) return 1;
    render::MaterialPreview preview;
    preview.width = kWidth;
    preview.height = kHeight;
    preview.face = kFace;
    preview.material = render::RenderMaterial{record.ambient, record.diffuse, record.contrast, record.specular,
                                              record.textureScale, record.textureType, record.red, record.green,
                                              record.blue, record.byte9, record.byte10};
    // A material without a colour of its own (the general one) takes the
    // entity's: its sphere is shown grey.
    const bool black = record.red == 0 && record.green == 0 && record.blue == 0;
    preview.colour = black ? 0x02C0C0C0 : 0x02000000 | record.red | (record.green << 8) | (record.blue << 16);
    preview.centre = PointRecord{0.0, 0.0, 0.0, 1.0, 0};
    render::QuietRenderHost host;
    platform::Bitmap picture;
    if (!render::RenderMaterialPreview(scene, mapping, host, settings, preview, picture)) {
      std::fprintf(stderr, "%s: could not render %s\n", argv[0], record.name);
      return 1;
    }
    const std::vector<std::uint8_t> dib = platform::ImageToPackedDib24(picture.Image());
    dibs.write(reinterpret_cast<const char*>(dib.data()), static_cast<std::streamsize>(dib.size()));
    list << table.GetMaterialName(m) << ' ' << dib.size() << '\n';
  }
  dibs.close();
  list.close();
  return dibs && list ? 0 : 1;
}
