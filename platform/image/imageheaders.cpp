/*
 * Writes and reads the fixed fields of PCX and Photoshop headers. Each writer and its reader walk
 * the same field order, so a change to one needs the same change in the other. PCX is
 * little-endian and read through a local cursor; Photoshop is big-endian and moves the caller's
 * cursor, leaving it just past the header.
 */
#include "platform/image/imageheaders.h"

#include <algorithm>

namespace platform {

void WritePcxHeader(ByteSink& out, const PcxHeader& h) {
  out.U8(kPcxMarker), out.U8(h.version), out.U8(h.encoding), out.U8(h.bitsPerPixel);
  out.Le16(h.xMin), out.Le16(h.yMin), out.Le16(h.xMax), out.Le16(h.yMax);
  out.Le16(h.hDpi), out.Le16(h.vDpi);
  out.data.insert(out.data.end(), std::begin(h.colourMap), std::end(h.colourMap));
  out.U8(0), out.U8(h.planes);
  out.Le16(h.bytesPerLine), out.Le16(h.paletteInfo);
  out.Le16(0), out.Le16(0);  // screen size
  // The fields above take 74 bytes, and 54 more fill the header to 128.
  out.Zeros(54);
}

bool ReadPcxHeaderFields(std::span<const std::uint8_t> bytes, PcxHeader* h) {
  if (bytes.size() < kPcxHeaderBytes || bytes[0] != kPcxMarker) return false;
  // Starts at 1 because the marker was tested above.
  ByteCursor c(bytes, 1);
  h->version = c.U8(), h->encoding = c.U8(), h->bitsPerPixel = c.U8();
  h->xMin = c.Le16(), h->yMin = c.Le16(), h->xMax = c.Le16(), h->yMax = c.Le16();
  h->hDpi = c.Le16(), h->vDpi = c.Le16();
  const std::span<const std::uint8_t> map = c.Take(sizeof h->colourMap);
  std::copy(map.begin(), map.end(), std::begin(h->colourMap));
  c.Skip(1);
  h->planes = c.U8();
  h->bytesPerLine = c.Le16();
  h->paletteInfo = c.Le16();
  return c.Ok();
}

void WritePsdHeader(ByteSink& out, const PsdHeader& h) {
  out.Be32(kPsdSignature), out.Be16(h.version), out.Zeros(6), out.Be16(h.channels);
  out.Be32(h.height), out.Be32(h.width), out.Be16(h.depth), out.Be16(h.mode);
}

bool ReadPsdHeaderFields(ByteCursor& in, PsdHeader* h) {
  // Input under four bytes reads as 0 and ends here too.
  if (in.Be32() != kPsdSignature) return in.Fail(), false;
  h->version = in.Be16();
  in.Skip(6);
  h->channels = in.Be16();
  h->height = in.Be32(), h->width = in.Be32();
  h->depth = in.Be16(), h->mode = in.Be16();
  return in.Ok();
}

}  // namespace platform
