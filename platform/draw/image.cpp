#include "platform/draw/image.h"

#include <algorithm>
#include <new>

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include "platform/draw/image_qt.h"

namespace platform {

Image::Image(int width, int height, std::uint32_t pixel) {
  if (width <= 0 || height <= 0 || width > kMaxImageWidth) return;
  try {
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), pixel);
  } catch (const std::bad_alloc&) {
    return;  // a null image, as a failed allocation of a surface is
  }
  width_ = width;
  height_ = height;
}

void Image::Fill(std::uint32_t pixel) { std::fill(pixels_.begin(), pixels_.end(), pixel); }

Image Image::Copy(int x, int y, int width, int height) const {
  const int left = std::max(x, 0);
  const int top = std::max(y, 0);
  const int right = std::min(x + width, width_);
  const int bottom = std::min(y + height, height_);
  if (right <= left || bottom <= top) return {};
  Image out(right - left, bottom - top);
  if (out.IsNull()) return out;
  for (int row = top; row < bottom; ++row) std::copy(Row(row) + left, Row(row) + right, out.Row(row - top));
  return out;
}

QImage WrapAsQImage(const Image& image) {
  if (image.IsNull()) return {};
  return QImage(reinterpret_cast<const uchar*>(image.Bits()), image.Width(), image.Height(),
                static_cast<qsizetype>(image.Stride() * sizeof(std::uint32_t)), QImage::Format_RGB32);
}

QImage ToQImage(const Image& image) { return WrapAsQImage(image).copy(); }

Image FromQImage(const QImage& source) {
  if (source.isNull()) return {};
  const QImage rgb = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
  Image out(rgb.width(), rgb.height());
  if (out.IsNull()) return out;
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(y));
    std::uint32_t* to = out.Row(y);
    for (int x = 0; x < rgb.width(); ++x) to[x] = kOpaquePixel | line[x];
  }
  return out;
}

bool ImageSavePng(const Image& image, const std::string& path) {
  if (image.IsNull()) return false;
  return WrapAsQImage(image).save(QString::fromStdString(path), "PNG");
}

bool ImageLoadPng(const std::string& path, Image& out) {
  QImage loaded;
  if (!loaded.load(QString::fromStdString(path), "PNG")) return false;
  Image image = FromQImage(loaded);
  if (image.IsNull()) return false;
  out = std::move(image);
  return true;
}

bool ImageEncodePng(const Image& image, std::vector<std::uint8_t>& out) {
  if (image.IsNull()) return false;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !WrapAsQImage(image).save(&buffer, "PNG")) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

bool ImageDecodePng(std::span<const std::uint8_t> bytes, Image& out) {
  QImage decoded;
  if (!decoded.loadFromData(bytes.data(), static_cast<qsizetype>(bytes.size()), "PNG")) return false;
  Image image = FromQImage(decoded);
  if (image.IsNull()) return false;
  out = std::move(image);
  return true;
}

}  // namespace platform
