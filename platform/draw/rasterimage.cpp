#include "platform/draw/rasterimage.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <span>
#include <utility>
#include <vector>
#include <system_error>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>

#include "platform/system/paths.h"
#include "platform/draw/image_qt.h"
#include "platform/image/dib.h"
#include "platform/image/imageread.h"
#include "platform/storage/inputfile.h"

namespace platform {

namespace {

constexpr std::uint64_t kMaxExpansion = 1024;
constexpr std::uint64_t kSmallImagePixelBytes = 1024 * 1024 * 4;
// The largest picture file read, and the head read for a file's headers.
constexpr std::size_t kMaxImageFileBytes = std::size_t{512} << 20;
constexpr std::size_t kImageHeadBytes = 64 * 1024;

// The name's extension in lower case, without its dot.
std::string FormatOfName(const std::string& path) {
  std::string suffix = std::filesystem::u8path(path).extension().string();
  if (!suffix.empty()) suffix.erase(0, 1);
  std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return suffix;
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

// Decodes through the window system's readers. The size comes from the
// header, before any pixel: one that cannot be told, is not acceptable or
// is more than the bytes can hold is refused.
// A file's name suggests its format (`format`, lower case, may be empty):
// Targa has no mark of its own that the readers could tell it by.
bool QtDecode(std::span<const std::uint8_t> bytes, const std::string& format, Image& pixels, int& sourceBits) {
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  if (!buffer.open(QIODevice::ReadOnly)) return false;
  const std::uint64_t allowed = ImagePixelAllowance(bytes.size());
  QImageReader reader(&buffer);
  if (!format.empty()) reader.setFormat(QByteArray::fromStdString(format));
  const AllocationLimitScope limit(static_cast<int>((allowed + (1u << 20) - 1) >> 20));
  const QSize size = reader.size();
  if (!size.isValid() || !FitsImageAllowance(size.width(), size.height(), bytes.size())) return false;
  QImage decoded;
  if (!reader.read(&decoded) || decoded.isNull()) return false;
  if (!FitsImageAllowance(decoded.width(), decoded.height(), bytes.size())) return false;
  // 32-bit pixels without alpha are what 24-bit sources decode to.
  const int bits = decoded.depth() == 32 && !decoded.hasAlphaChannel() ? 24 : decoded.depth();
  const QImage rgb = decoded.convertToFormat(QImage::Format_RGB32);
  if (rgb.isNull()) return false;
  Image converted = FromQImage(rgb);
  if (converted.IsNull()) return false;
  pixels = std::move(converted);
  sourceBits = bits;
  return true;
}

ImageReadError DecodeTgaWithHeader(std::span<const std::uint8_t> bytes, Image* out, ImageHeader* header) {
  ImageHeader found;
  if (const ImageReadError e = ReadTgaHeader(bytes, &found); e != ImageReadError::kOk) return e;
  if (const ImageReadError e = DecodeTga(bytes, out); e != ImageReadError::kOk) return e;
  *header = found;
  return ImageReadError::kOk;
}

// Our own readers for the formats they know, the window system's for the
// rest.
bool DecodeBytes(std::span<const std::uint8_t> bytes, const std::string& format, Image& pixels, int& sourceBits) {
  Image own;
  ImageHeader header;
  ImageReadError e = DecodeOwnImage(bytes, &own, &header);
  // Targa has no mark: the name says it, or it is tried after the rest.
  const bool namedTarga = format == "tga";
  if (e == ImageReadError::kNotThisFormat && namedTarga) e = DecodeTgaWithHeader(bytes, &own, &header);
  if (e == ImageReadError::kOk) {
    pixels = std::move(own);
    sourceBits = BmpBitsForDepth(header.bitsPerPixel);
    return true;
  }
  if (e != ImageReadError::kNotThisFormat) return false;
  // A name may say another format than the bytes are: then the bytes tell.
  if (QtDecode(bytes, format, pixels, sourceBits) || (!format.empty() && QtDecode(bytes, {}, pixels, sourceBits)))
    return true;
  if (namedTarga || DecodeTgaWithHeader(bytes, &own, &header) != ImageReadError::kOk) return false;
  pixels = std::move(own);
  sourceBits = BmpBitsForDepth(header.bitsPerPixel);
  return true;
}

// The whole of a regular file, up to the largest input a picture is read from.
bool ReadImageFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::size_t limit = kMaxImageFileBytes) {
  const InputFile file = InputFile::Open(path);
  if (!file.IsOpen() || file.Size() == 0 || file.Size() > limit) return false;
  bytes.resize(static_cast<std::size_t>(file.Size()));
  return file.ReadAt(0, bytes.data(), bytes.size());
}

const char* FormatName(ImageFileFormat format) {
  switch (format) {
    case ImageFileFormat::kJpeg: return "JPEG";
    case ImageFileFormat::kTiff: return "TIFF";
    default: return "BMP";
  }
}

}  // namespace

std::uint64_t ImagePixelAllowance(std::uint64_t dataBytes) {
  return std::min(kMaxImagePixelBytes, std::max(kSmallImagePixelBytes, dataBytes * kMaxExpansion));
}

bool FitsImageAllowance(int width, int height, std::uint64_t dataBytes) {
  return RasterImage::IsAcceptableSize(width, height) &&
         static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4 <= ImagePixelAllowance(dataBytes);
}

RasterImage::RasterImage(platform::Image image) : image_(std::move(image)) {}

bool RasterImage::IsAcceptableSize(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
  return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4 <= kMaxImagePixelBytes;
}

std::vector<std::uint8_t> RasterImage::Dib24Bits() const {
  if (image_.IsNull()) return {};
  return ImageToDib24Bits(image_);
}

namespace {

// What the window system's readers tell of a file's header; `format` the
// name's suggestion, or empty to go by the bytes.
bool QtFileInfo(const std::string& path, const std::string& format, ImageFileInfo* info) {
  QImageReader reader(QString::fromStdString(path));
  if (!format.empty()) reader.setFormat(QByteArray::fromStdString(format));
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) return false;
  ImageFileInfo found;
  const QByteArray kind = reader.format().toLower();
  static const std::pair<const char*, int> kCodes[] = {{"tif", 3}, {"tiff", 3}, {"tga", 4},   {"bmp", 6},
                                                       {"dib", 6}, {"jpg", 10}, {"jpeg", 10}};
  for (const auto& [name, code] : kCodes)
    if (kind == name) found.formatCode = code;
  const QImage::Format pixels = reader.imageFormat();
  const int depth = pixels == QImage::Format_Invalid ? 24 : QImage::toPixelFormat(pixels).bitsPerPixel();
  found.bitsPerPixel = depth == 32 ? 24 : depth;
  found.width = size.width();
  found.height = size.height();
  *info = found;
  return true;
}

}  // namespace

bool ImageGetFileInfo(const std::string& path, ImageFileInfo* info) {
  if (info == nullptr || !IsRegularFile(path)) return false;
  const InputFile file = InputFile::Open(path);
  if (!file.IsOpen()) return false;
  // Our readers' headers lie in the file's head; a picture whose opcodes
  // or metafile header reach further is read whole.
  std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), kImageHeadBytes)));
  if (head.empty() || !file.ReadAt(0, head.data(), head.size())) return false;
  ImageHeader header;
  ImageReadError e = ReadOwnImageHeader(head, &header);
  if (e != ImageReadError::kOk && e != ImageReadError::kNotThisFormat && file.Size() > head.size()) {
    if (!ReadImageFile(path, head)) return false;
    e = ReadOwnImageHeader(head, &header);
  }
  if (e == ImageReadError::kOk) {
    *info = {header.formatCode, header.bitsPerPixel, header.width, header.height};
    return true;
  }
  if (e != ImageReadError::kNotThisFormat) return false;
  // Targa has no mark: the name says it, or it is tried after the rest.
  const std::string format = FormatOfName(path);
  if (format == "tga" && ReadTgaHeader(head, &header) == ImageReadError::kOk) {
    *info = {header.formatCode, header.bitsPerPixel, header.width, header.height};
    return true;
  }
  if (QtFileInfo(path, format, info) || (!format.empty() && QtFileInfo(path, {}, info))) return true;
  if (format == "tga" || ReadTgaHeader(head, &header) != ImageReadError::kOk) return false;
  *info = {header.formatCode, header.bitsPerPixel, header.width, header.height};
  return true;
}

bool ImageLoadFile(RasterImage& out, const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (!IsRegularFile(path) || !ReadImageFile(path, bytes) || bytes.size() > static_cast<std::size_t>(INT32_MAX))
    return false;
  Image pixels;
  int bits = 0;
  if (!DecodeBytes(bytes, FormatOfName(path), pixels, bits)) return false;
  out.image_ = std::move(pixels);
  out.sourceBits_ = bits;
  return true;
}

bool ImageLoadFromMemory(const std::uint8_t* data, std::size_t size, RasterImage& out) {
  if (data == nullptr || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) return false;
  Image pixels;
  int bits = 0;
  if (!DecodeBytes(std::span<const std::uint8_t>(data, size), {}, pixels, bits)) return false;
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
