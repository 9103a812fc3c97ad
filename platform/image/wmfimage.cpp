// A placeable metafile as a picture: played by our player onto white.

#include <algorithm>
#include <cmath>

#include "platform/draw/dc.h"
#include "platform/draw/rasterimage.h"
#include "platform/draw/wmfplay.h"
#include "platform/image/imageread.h"
#include "platform/image/imagesave.h"

namespace platform {
namespace {

// The picture's size in pixels, made smaller (keeping its proportions)
// until it fits the allowance of the file's bytes: a metafile can name any
// size, but it draws at any.
ImageReadError WmfPictureSize(std::span<const std::uint8_t> bytes, std::optional<PlaceableWmf>* wmf, int* width,
                              int* height) {
  if (bytes.size() < 4 || (bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24) !=
                              kPlaceableWmfKey)
    return ImageReadError::kNotThisFormat;
  *wmf = ReadPlaceableWmf(bytes.data(), bytes.size());
  if (!*wmf) return ImageReadError::kBadHeader;
  double w = (*wmf)->PixelWidth(), h = (*wmf)->PixelHeight();
  const double allowed = static_cast<double>(ImagePixelAllowance(bytes.size())) / 4;
  const double scale = std::min({1.0, std::sqrt(allowed / (w * h)), kMaxImageSide / w, kMaxImageSide / h});
  *width = std::max(1, static_cast<int>(std::floor(w * scale)));
  *height = std::max(1, static_cast<int>(std::floor(h * scale)));
  return ImageReadError::kOk;
}

}  // namespace

ImageReadError ReadWmfImageHeader(std::span<const std::uint8_t> bytes, ImageHeader* header) {
  std::optional<PlaceableWmf> wmf;
  int w = 0, h = 0;
  if (const ImageReadError e = WmfPictureSize(bytes, &wmf, &w, &h); e != ImageReadError::kOk) return e;
  *header = {kImageWmf, 1, w, h};
  return ImageReadError::kOk;
}

ImageReadError DecodeWmfImage(std::span<const std::uint8_t> bytes, Image* out) {
  std::optional<PlaceableWmf> wmf;
  int w = 0, h = 0;
  if (const ImageReadError e = WmfPictureSize(bytes, &wmf, &w, &h); e != ImageReadError::kOk) return e;
  if (const ImageReadError e = CheckImageAllowance(w, h, bytes.size()); e != ImageReadError::kOk) return e;
  ImageDC dc(w, h, 0xFFFFFF);
  if (dc.Image().IsNull()) return ImageReadError::kTooLarge;
  if (!PlayPlaceableWmf(dc, *wmf, {0, 0, w, h})) return ImageReadError::kBadData;
  *out = std::move(dc.Image());
  return ImageReadError::kOk;
}

}  // namespace platform
