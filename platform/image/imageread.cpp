#include "platform/image/imageread.h"

#include "platform/draw/rasterimage.h"

namespace platform {
namespace {

struct OwnReader {
  ImageReadError (*header)(std::span<const std::uint8_t>, ImageHeader*);
  ImageReadError (*decode)(std::span<const std::uint8_t>, Image*);
};

// In the order they are tried. Each reader knows its own start; one that
// finds its format and then a fault still claims the bytes, so that the
// fault is what is reported. PCX has a single marker byte, so it comes
// last: its version, coding and depth bytes must hold too.
constexpr OwnReader kReaders[] = {
    {ReadPsdHeader, DecodePsd},
    {ReadWmfImageHeader, DecodeWmfImage},
    {ReadPcdHeader, DecodePcd},
    {ReadPictHeader, DecodePict},
    {ReadPcxHeader, DecodePcx},
};

// The reader whose format the bytes start as, and its header's result.
const OwnReader* Sniff(std::span<const std::uint8_t> bytes, ImageHeader* header, ImageReadError* result) {
  for (const OwnReader& reader : kReaders) {
    const ImageReadError e = reader.header(bytes, header);
    if (e != ImageReadError::kNotThisFormat) {
      *result = e;
      return &reader;
    }
  }
  *result = ImageReadError::kNotThisFormat;
  return nullptr;
}

}  // namespace

ImageReadError CheckImageAllowance(int width, int height, std::size_t dataBytes) {
  return FitsImageAllowance(width, height, dataBytes) ? ImageReadError::kOk : ImageReadError::kTooLarge;
}

ImageReadError ReadOwnImageHeader(std::span<const std::uint8_t> bytes, ImageHeader* header) {
  ImageHeader found;
  ImageReadError e;
  Sniff(bytes, &found, &e);
  if (e == ImageReadError::kOk) *header = found;
  return e;
}

ImageReadError DecodeOwnImage(std::span<const std::uint8_t> bytes, Image* out, ImageHeader* header) {
  ImageHeader found;
  ImageReadError e;
  const OwnReader* reader = Sniff(bytes, &found, &e);
  if (e != ImageReadError::kOk) return e;
  Image image;
  if (const ImageReadError d = reader->decode(bytes, &image); d != ImageReadError::kOk) return d;
  *out = std::move(image);
  if (header) *header = found;
  return ImageReadError::kOk;
}

}  // namespace platform
