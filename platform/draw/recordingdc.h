#pragma once
// A device context that records every call with its arguments, for tests
// that check what is drawn without comparing pixels. It keeps the selected
// pen, brush, modes, origins, clip region and current position like any
// context, so callers behave as they would on screen; it has no pixels
// (GetPixel answers kClrInvalid) unless it is given an image to draw into.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw/dc.h"

namespace platform {

struct DcCall {
  std::string name;                 // the method name, e.g. "LineTo"
  std::vector<std::int64_t> args;   // scalar arguments in call order
  std::vector<IntPoint> points;     // point arguments (logical units)
  Pen pen;                          // the pen selected when the call was made
  Brush brush;                      // the brush selected when the call was made
  int rop2 = kR2CopyPen;            // the raster mode when the call was made
  std::string text;                 // the text of TextOut, the face of SelectFont
};

class RecordingDC : public DeviceContext {
 public:
  // A surface of the given size without pixels.
  RecordingDC(int width = 640, int height = 480);
  // Records and also draws into the image (borrowed).
  explicit RecordingDC(Image* image);

  const std::vector<DcCall>& Calls() const { return calls_; }
  void Clear() { calls_.clear(); }
  // Calls of one name, in order.
  std::vector<DcCall> CallsNamed(const std::string& name) const;
  int CountOf(const std::string& name) const;

  Pen SelectPen(const Pen& pen) override;
  Brush SelectBrush(const Brush& brush) override;
  int SetROP2(int mode) override;
  int SetPolyFillMode(int mode) override;
  ColorRef SetTextColor(ColorRef color) override;
  ColorRef SetBkColor(ColorRef color) override;
  int SetBkMode(int mode) override;
  FontDesc SelectFont(const FontDesc& font) override;
  unsigned SetTextAlign(unsigned align) override;
  bool TextOut(int x, int y, std::string_view text) override;
  const Palette* SelectPalette(const Palette* palette) override;
  int RealizePalette() override;
  IntPoint SetWindowOrg(int x, int y) override;
  IntPoint SetViewportOrg(int x, int y) override;
  int IntersectClipRect(int left, int top, int right, int bottom) override;
  int ExcludeClipRect(int left, int top, int right, int bottom) override;
  int ResetClipRegion() override;
  IntPoint MoveTo(int x, int y) override;
  bool LineTo(int x, int y) override;
  bool Polyline(const IntPoint* points, int count) override;
  bool Polygon(const IntPoint* points, int count) override;
  bool PolyPolygon(const IntPoint* points, const int* counts, int polygonCount) override;
  bool Rectangle(int left, int top, int right, int bottom) override;
  bool Ellipse(int left, int top, int right, int bottom) override;
  bool FillRect(const IntRect& rect, const Brush& brush) override;
  ColorRef SetPixel(int x, int y, ColorRef color) override;
  bool SetPixelV(int x, int y, ColorRef color) override;
  bool BitBlt(int x, int y, int width, int height, const DeviceContext* source, int xSrc, int ySrc,
              std::uint32_t rop) override;
  int StretchDIBits(int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc, int hSrc,
                    const std::uint8_t* bits, std::size_t size, const DibInfoHeader& header,
                    std::uint32_t rop) override;

  const Image* Surface() const override { return image_; }
  int SurfaceWidth() const override;
  int SurfaceHeight() const override;

 protected:
  Image* MutableSurface() override { return image_; }

 private:
  void Record(const char* name, std::vector<std::int64_t> args,
              std::vector<IntPoint> points = {}, std::string text = {});

  int width_;
  int height_;
  Image* image_ = nullptr;
  std::vector<DcCall> calls_;
};

}  // namespace platform
