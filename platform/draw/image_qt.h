#pragma once
// Between the platform's image and Qt's. For the platform's own .cpp files
// (and its tests) only: nothing above the platform includes Qt.

#include <QImage>

#include <cstdint>
#include <span>

#include "platform/draw/image.h"

namespace platform {

// A deep copy as Qt's Format_RGB32 image.
QImage ToQImage(const Image& image);
// Qt's image over the pixels without a copy; valid while `image` lives
// unchanged in size.
QImage WrapAsQImage(const Image& image);
// Any Qt image as opaque 0xffRRGGBB pixels (null for a null one).
Image FromQImage(const QImage& image);
// A PNG file of 8 bits or fewer a channel (palette, grey or RGB, with or
// without transparency), not interlaced, decoded by the PNG library itself
// as Format_ARGB32 with the pixels Qt's reader gives it, without loading
// Qt's image plug-ins; a null image for any other file.
QImage DecodeAlphaPng(std::span<const std::uint8_t> bytes);

}  // namespace platform
