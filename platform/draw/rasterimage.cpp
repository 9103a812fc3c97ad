#include "platform/draw/rasterimage.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>
#include <system_error>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include "platform/system/paths.h"
#include "platform/draw/image_qt.h"
#include "platform/draw/wmfplay.h"

namespace platform {

namespace {

// Compressed images may expand a lot, but not without bound: the pixels of
// an image are at most this many times the bytes of its file, or a small
// image's worth for very small files.
constexpr std::uint64_t kMaxExpansion = 1024;
constexpr std::uint64_t kSmallImagePixelBytes = 1024 * 1024 * 4;

std::uint64_t AllowedPixelBytes(std::uint64_t dataBytes) {
  return std::min(kMaxImagePixelBytes, std::max(kSmallImagePixelBytes, dataBytes * kMaxExpansion));
}

bool FitsAllowance(int width, int height, std::uint64_t allowed) {
  return RasterImage::IsAcceptableSize(width, height) &&
         static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4 <= allowed;
}

bool IsRegularFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(std::filesystem::u8path(path), ec) && !ec;
}

// The image readers' allocation limit (in megabytes) for a scope. The limit
// is one for the whole process, so it is put back when the scope ends: a
// small image's limit must not refuse every larger picture loaded later.
class AllocationLimitScope {
 public:
  explicit AllocationLimitScope(int megabytes) : before_(QImageReader::allocationLimit()) {
    QImageReader::setAllocationLimit(megabytes);
  }
  ~AllocationLimitScope() { QImageReader::setAllocationLimit(before_); }
  AllocationLimitScope(const AllocationLimitScope&) = delete;
  AllocationLimitScope& operator=(const AllocationLimitScope&) = delete;

 private:
  int before_;
};

// Decodes from an open device, refusing sizes from the header that are not
// acceptable, or more than the device's bytes can hold, before any pixels
// are allocated.
bool Decode(QIODevice* device, QImage& image, int& sourceBits) {
  const std::uint64_t allowed = AllowedPixelBytes(static_cast<std::uint64_t>(std::max<qint64>(device->size(), 0)));
  QImageReader reader(device);
  const AllocationLimitScope limit(static_cast<int>((allowed + (1u << 20) - 1) >> 20));
  const QSize size = reader.size();
  if (size.isValid() && !FitsAllowance(size.width(), size.height(), allowed)) return false;
  QImage decoded;
  if (!reader.read(&decoded) || decoded.isNull()) return false;
  if (!FitsAllowance(decoded.width(), decoded.height(), allowed)) return false;
  // 32-bit pixels without alpha are what 24-bit sources decode to.
  sourceBits = decoded.depth() == 32 && !decoded.hasAlphaChannel() ? 24 : decoded.depth();
  image = decoded.convertToFormat(QImage::Format_RGB32);
  return !image.isNull();
}

const char* FormatName(ImageFileFormat format) {
  switch (format) {
    case ImageFileFormat::kJpeg: return "JPEG";
    case ImageFileFormat::kTiff: return "TIFF";
    default: return "BMP";
  }
}

}  // namespace

RasterImage::RasterImage(platform::Image image) : image_(std::move(image)) {}

bool RasterImage::IsAcceptableSize(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
  return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4 <= kMaxImagePixelBytes;
}

std::vector<std::uint8_t> RasterImage::Dib24Bits() const {
  if (image_.IsNull()) return {};
  return ImageToDib24Bits(image_);
}

bool ImageGetFileInfo(const std::string& path, ImageFileInfo* info) {
  if (info == nullptr || !IsRegularFile(path)) return false;
  ImageFileInfo found;
  std::vector<std::uint8_t> head;
  if (LoadPlaceableWmfFile(path, &head)) {
    const std::optional<PlaceableWmf> wmf = ReadPlaceableWmf(head.data(), head.size());
    if (!wmf) return false;
    found = {15, 1, wmf->PixelWidth(), wmf->PixelHeight()};
  } else {
    QImageReader reader(QString::fromStdString(path));
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return false;
    const QByteArray format = reader.format().toLower();
    static const std::pair<const char*, int> kCodes[] = {{"pcx", 1}, {"tif", 3}, {"tiff", 3}, {"tga", 4}, {"bmp", 6},
                                                         {"dib", 6}, {"jpg", 10}, {"jpeg", 10}, {"pct", 56},
                                                         {"pict", 56}, {"psd", 76}};
    for (const auto& [name, code] : kCodes)
      if (format == name) found.formatCode = code;
    const QImage::Format kind = reader.imageFormat();
    const int depth = kind == QImage::Format_Invalid ? 24 : QImage::toPixelFormat(kind).bitsPerPixel();
    found.bitsPerPixel = depth == 32 ? 24 : depth;
    found.width = size.width();
    found.height = size.height();
  }
  *info = found;
  return true;
}

bool ImageLoadFile(RasterImage& out, const std::string& path) {
  if (!IsRegularFile(path)) return false;
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return false;
  QImage image;
  int bits = 0;
  if (!Decode(&file, image, bits)) return false;
  Image pixels = FromQImage(image);
  if (pixels.IsNull()) return false;
  out.image_ = std::move(pixels);
  out.sourceBits_ = bits;
  return true;
}

bool ImageLoadFromMemory(const std::uint8_t* data, std::size_t size, RasterImage& out) {
  if (data == nullptr || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) return false;
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return false;
  QImage image;
  int bits = 0;
  if (!Decode(&buffer, image, bits)) return false;
  Image pixels = FromQImage(image);
  if (pixels.IsNull()) return false;
  out.image_ = std::move(pixels);
  out.sourceBits_ = bits;
  return true;
}

bool ImageCreateBlank(RasterImage& out, int width, int height) {
  if (!RasterImage::IsAcceptableSize(width, height)) return false;
  Image image(width, height, 0xFFFFFFFFu);
  if (image.IsNull()) return false;
  out.image_ = std::move(image);
  out.sourceBits_ = 24;
  return true;
}

bool ImageEncode(const RasterImage& image, ImageFileFormat format, std::vector<std::uint8_t>& out, int quality) {
  if (image.IsNull()) return false;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly)) return false;
  QImageWriter writer(&buffer, FormatName(format));
  if (quality >= 0) writer.setQuality(quality);
  if (!writer.write(WrapAsQImage(image.Image()))) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

bool ImageSave(const RasterImage& image, const std::string& path, ImageFileFormat format) {
  std::vector<std::uint8_t> bytes;
  return ImageEncode(image, format, bytes) && ReplaceFileContents(path, bytes.data(), bytes.size());
}

}  // namespace platform
