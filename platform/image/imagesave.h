#pragma once
// Saving a picture in the eight formats of the image save dialog, by the
// imaging format codes the program uses: Windows bitmap, JPEG and TIFF
// through the window system's image support, Targa, ZSoft PCX, Photoshop,
// Macintosh PICT and placeable Windows metafiles by our own writers (no
// Debian package writes those four without a large imaging library whose
// coders have a long record of faults on crafted files).
//
// Map:
//   ImageFormatCode                 the codes shared with the save dialog
//   EncodeTga .. EncodePlaceableWmf our writers, each a whole file in memory
//   ImageEncodeAs                   any of the eight by code
//   ImageSaveFile                   written beside the target, renamed over it

#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw/image.h"

namespace platform {

enum ImageFormatCode : int {
  kImagePcx = 1,
  kImageTiff = 3,
  kImageTarga = 4,
  kImageBmp = 6,
  kImageJpeg = 10,
  kImageWmf = 15,
  kImagePict = 56,
  kImagePsd = 76,
};

// The window system's JPEG quality of a quality factor: 2 (saves) is 95,
// 16 (the picture store) 80; others in between by a straight line.
int JpegQualityOfFactor(int qualityFactor);

// 24-bit uncompressed true-colour Targa, rows top first (descriptor bit 5),
// with the version 2 footer.
std::vector<std::uint8_t> EncodeTga(const Image& image);
// ZSoft PCX version 5, 8 bits in 3 planes, rows run-length coded.
std::vector<std::uint8_t> EncodePcx(const Image& image);
// Photoshop, one flat RGB composite of 8 bits a channel, raw.
std::vector<std::uint8_t> EncodePsd(const Image& image);
// A PICT 2 file: the 512-byte leader, the version 2 header and one
// DirectBitsRect of 32-bit pixels, rows packed by component.
std::vector<std::uint8_t> EncodePict(const Image& image);
// A placeable Windows metafile at 96 units an inch holding one STRETCHDIB
// record of the 24-bit picture.
std::vector<std::uint8_t> EncodePlaceableWmf(const Image& image);

// The picture in the format of `code` at 24 bits; false for an unknown
// code, a null picture or a failed encoder.
bool ImageEncodeAs(const Image& image, int code, int qualityFactor, std::vector<std::uint8_t>& out);
// Writes it as a file: beside the target, then renamed over it, so a
// failure leaves what was there and no cut file.
bool ImageSaveFile(const std::string& path, const Image& image, int code, int qualityFactor);

}  // namespace platform
