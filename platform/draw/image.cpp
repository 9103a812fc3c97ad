#include "platform/draw/image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <png.h>

#include <csetjmp>

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include "platform/draw/image_qt.h"

namespace platform {

void Image::FreePixels::operator()(std::uint32_t* p) const { std::free(p); }

Image::Image(int width, int height, std::uint32_t pixel) {
  if (width <= 0 || height <= 0 || width > kMaxImageWidth) return;
  // calloc: a large block is fresh pages of the system's, not touched here.
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  pixels_.reset(static_cast<std::uint32_t*>(std::calloc(count, sizeof(std::uint32_t))));
  if (!pixels_) return;  // a null image, as a failed allocation of a surface is
  width_ = width;
  height_ = height;
  unreached_ = true;
  pixel_ = pixel;
}

Image::Image(const Image& other) : Image(other.width_, other.height_, other.pixel_) {
  if (IsNull() || other.unreached_) return;
  unreached_ = false;
  std::memcpy(pixels_.get(), other.pixels_.get(), ByteCount());
}

Image& Image::operator=(const Image& other) {
  if (this != &other) *this = Image(other);
  return *this;
}

Image::Image(Image&& other) noexcept
    : width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      pixels_(std::move(other.pixels_)),
      unreached_(std::exchange(other.unreached_, false)),
      pixel_(std::exchange(other.pixel_, 0)) {}

Image& Image::operator=(Image&& other) noexcept {
  if (this != &other) {
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    pixels_ = std::move(other.pixels_);
    unreached_ = std::exchange(other.unreached_, false);
    pixel_ = std::exchange(other.pixel_, 0);
  }
  return *this;
}

void Image::Spread() const {
  unreached_ = false;
  std::fill(pixels_.get(), pixels_.get() + PixelCount(), pixel_);
}

void Image::Fill(std::uint32_t pixel) {
  if (IsNull()) return;
  // Pixels never reached have no pointer into them that could miss a
  // colour not yet written.
  if (unreached_) {
    pixel_ = pixel;
    return;
  }
  std::fill(pixels_.get(), pixels_.get() + PixelCount(), pixel);
}

Image Image::Copy(int x, int y, int width, int height) const {
  const int left = std::max(x, 0);
  const int top = std::max(y, 0);
  const int right = std::min(x + width, width_);
  const int bottom = std::min(y + height, height_);
  if (right <= left || bottom <= top) return {};
  if (unreached_) return Image(right - left, bottom - top, pixel_);
  Image out(right - left, bottom - top);
  if (out.IsNull()) return out;
  for (int row = top; row < bottom; ++row) std::copy(Row(row) + left, Row(row) + right, out.Row(row - top));
  return out;
}

bool operator==(const Image& a, const Image& b) {
  if (a.width_ != b.width_ || a.height_ != b.height_) return false;
  if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull();
  if (a.unreached_ && b.unreached_) return a.pixel_ == b.pixel_;
  // One colour against pixels: neither image is reached by the comparison.
  if (a.unreached_ || b.unreached_) {
    const Image& plain = a.unreached_ ? a : b;
    const std::uint32_t* pixels = (a.unreached_ ? b : a).pixels_.get();
    return std::all_of(pixels, pixels + a.PixelCount(), [&](std::uint32_t p) { return p == plain.pixel_; });
  }
  return std::equal(a.pixels_.get(), a.pixels_.get() + a.PixelCount(), b.pixels_.get());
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

namespace {

// The largest picture decoded here: the window system's reader refuses
// pictures above its allocation limit (256 MB), and those go to it.
constexpr std::size_t kMostDirectPngBytes = std::size_t{256} << 20;

struct PngSource {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

void ReadPngBytes(png_structp png, png_bytep to, png_size_t count) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (count > source->bytes.size() - source->at) png_error(png, "cut short");
  std::memcpy(to, source->bytes.data() + source->at, count);
  source->at += count;
}

void IgnorePngWarning(png_structp, png_const_charp) {}
// A damaged file goes to the other reader, which reports it: nothing printed here.
[[noreturn]] void StopPng(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// What a libpng read decodes into: Begin (after the header is read) says
// whether the file is of the kind wanted, makes room and sets the
// transforms; Row gives each row's place.
class PngRowsTarget {
 public:
  virtual bool Begin(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height) = 0;
  virtual png_bytep Row(png_uint_32 y) = 0;

 protected:
  ~PngRowsTarget() = default;
};

// Decodes the file by the PNG library itself; false (the target's rows
// then say nothing) for a file of another kind or one the library finds
// damaged, which nothing here reports. No object with a destructor lives in
// this frame across the library's calls (its errors jump back).
bool ReadPngRows(std::span<const std::uint8_t> bytes, PngRowsTarget& target) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, StopPng, IgnorePngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  PngSource source{bytes};
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, ReadPngBytes);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const bool taken = png_get_interlace_type(png, info) == PNG_INTERLACE_NONE && width > 0 && height > 0 &&
                     width <= static_cast<png_uint_32>(kMaxImageWidth) &&
                     std::size_t{width} * height * sizeof(std::uint32_t) <= kMostDirectPngBytes &&
                     target.Begin(png, info, width, height);
  if (!taken) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_read_update_info(png, info);
  for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, target.Row(y), nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// The common kind of picture, 8-bit RGB without transparency or
// interlacing, with the transforms the window system's reader uses for it
// (an opaque filler byte, blue first): the same pixels, without loading the
// reader's plug-ins at start-up. Everything else is left to that reader,
// which then decides as it always did.
class PlainPngTarget final : public PngRowsTarget {
 public:
  explicit PlainPngTarget(Image& into) : into_(into) {}
  bool Begin(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height) override {
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8 ||
        png_get_valid(png, info, PNG_INFO_tRNS))
      return false;
    into_ = Image(static_cast<int>(width), static_cast<int>(height));
    if (into_.IsNull()) return false;
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    return true;
  }
  png_bytep Row(png_uint_32 y) override { return reinterpret_cast<png_bytep>(into_.Row(static_cast<int>(y))); }

 private:
  Image& into_;
};

// Palette, grey and RGB pictures of 8 bits or fewer a channel, with or
// without transparency, as non-premultiplied ARGB: the colours the window
// system's reader gives their pixels (its palette entries carry the
// transparency of the file's; a grey picture's transparent grey is that
// grey at alpha 0).
class AlphaPngTarget final : public PngRowsTarget {
 public:
  explicit AlphaPngTarget(QImage& into) : into_(into) {}
  bool Begin(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height) override {
    const int type = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) > 8 || (type != PNG_COLOR_TYPE_PALETTE && type != PNG_COLOR_TYPE_GRAY &&
                                             type != PNG_COLOR_TYPE_GRAY_ALPHA && type != PNG_COLOR_TYPE_RGB &&
                                             type != PNG_COLOR_TYPE_RGB_ALPHA))
      return false;
    into_ = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
    if (into_.isNull()) return false;
    png_set_expand(png);  // palette to RGB, small greys to 8 bits, tRNS to alpha
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // where no alpha came
    return true;
  }
  png_bytep Row(png_uint_32 y) override { return into_.scanLine(static_cast<int>(y)); }

 private:
  QImage& into_;
};

}  // namespace

QImage DecodeAlphaPng(std::span<const std::uint8_t> bytes) {
  QImage image;
  AlphaPngTarget target(image);
  if (!ReadPngRows(bytes, target)) return QImage();
  return image;
}

bool ImageDecodePlainPng(std::span<const std::uint8_t> bytes, Image& out) {
  // Into a picture of its own: a file damaged past its header leaves `out` as it was.
  Image direct;
  PlainPngTarget target(direct);
  if (!ReadPngRows(bytes, target)) return false;
  out = std::move(direct);
  return true;
}

bool ImageDecodePng(std::span<const std::uint8_t> bytes, Image& out) {
  if (ImageDecodePlainPng(bytes, out)) return true;
  QImage decoded;
  if (!decoded.loadFromData(bytes.data(), static_cast<qsizetype>(bytes.size()), "PNG")) return false;
  Image image = FromQImage(decoded);
  if (image.IsNull()) return false;
  out = std::move(image);
  return true;
}

}  // namespace platform
