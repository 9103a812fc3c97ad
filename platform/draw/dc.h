#pragma once
// The program's device context: pens, brushes, raster modes, lines,
// polygons, pixels, rectangles, clipping, logical/device mapping and block
// transfers, drawing into an Image (0xffRRGGBB per pixel).
//
// Pixel rules the drawing code depends on:
// - a line leaves out its last pixel, so consecutive segments of a polyline
//   paint every shared vertex exactly once;
// - every primitive is rasterised here (no anti-aliasing), so results are
//   exact and repeatable;
// - pixels, lines, fills and wide lines all follow the raster mode, so
//   drawing anything twice with kR2NotXorPen restores the image bit for bit.
//   A single call paints each pixel of its outline (and of its fill) once.
//
// Colours come in as 0x00bbggrr, or palette-relative as 0x02bbggrr; the
// high byte is ignored except where palette emulation is switched on, where
// every colour is mapped to the nearest entry of the selected palette.
//
// Coordinates are logical; device = logical - window origin + viewport
// origin (one logical unit per pixel). The clip region is the surface,
// narrowed by IntersectClipRect and with holes from ExcludeClipRect.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/image.h"

namespace platform {

class Palette;

using ColorRef = std::uint32_t;

inline constexpr ColorRef kClrInvalid = 0xFFFFFFFFu;
inline constexpr ColorRef kPaletteRelative = 0x02000000u;

constexpr ColorRef Rgb(int r, int g, int b) {
  return static_cast<ColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr ColorRef PaletteRgb(int r, int g, int b) { return kPaletteRelative | Rgb(r, g, b); }
constexpr int GetRValue(ColorRef c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(ColorRef c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(ColorRef c) { return static_cast<int>((c >> 16) & 0xFF); }
// 0x00bbggrr to the image's 0x00RRGGBB (and back).
constexpr std::uint32_t ColorRefToRgb32(ColorRef c) {
  return (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
         (static_cast<std::uint32_t>(GetGValue(c)) << 8) | static_cast<std::uint32_t>(GetBValue(c));
}
constexpr ColorRef Rgb32ToColorRef(std::uint32_t p) {
  return Rgb(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
             static_cast<int>(p & 0xFF));
}

struct IntPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const IntPoint&, const IntPoint&) = default;
};

// Right and bottom are exclusive.
struct IntRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  std::int32_t Width() const { return right - left; }
  std::int32_t Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(std::int32_t x, std::int32_t y) const {
    return x >= left && x < right && y >= top && y < bottom;
  }
  friend bool operator==(const IntRect&, const IntRect&) = default;
};

// ---- Pens, brushes, modes ---------------------------------------------------

enum PenStyle : int {
  kPenSolid = 0,
  kPenDash = 1,  // one pixel wide only: runs of kPenDashOn pixels, kPenDashOff apart
  kPenNull = 5,
  kPenInsideFrame = 6,
};

struct Pen {
  PenStyle style = kPenSolid;
  int width = 1;  // 0 and 1 both draw one pixel wide
  ColorRef color = 0;
  friend bool operator==(const Pen&, const Pen&) = default;
};

enum BrushStyle : int {
  kBrushSolid = 0,
  kBrushNull = 1,
};

struct Brush {
  BrushStyle style = kBrushSolid;
  ColorRef color = 0xFFFFFF;
  friend bool operator==(const Brush&, const Brush&) = default;
};

inline Pen SolidPen(ColorRef color, int width = 1) { return Pen{kPenSolid, width, color}; }
// The dash pattern of a one-pixel kPenDash pen, in pixels along the line's
// major axis; it runs on through the segments of one polyline.
inline constexpr int kPenDashOn = 18;
inline constexpr int kPenDashOff = 6;
inline Pen DashedPen(ColorRef color) { return Pen{kPenDash, 1, color}; }
inline Pen NullPen() { return Pen{kPenNull, 1, 0}; }
inline Brush SolidBrush(ColorRef color) { return Brush{kBrushSolid, color}; }
inline Brush NullBrush() { return Brush{kBrushNull, 0}; }

// Binary raster modes (pen P, destination D).
enum RasterOp2 : int {
  kR2Black = 1,        // 0
  kR2NotMergePen = 2,  // ~(P | D)
  kR2MaskNotPen = 3,   // ~P & D
  kR2NotCopyPen = 4,   // ~P
  kR2MaskPenNot = 5,   // P & ~D
  kR2Not = 6,          // ~D
  kR2XorPen = 7,       // P ^ D
  kR2NotMaskPen = 8,   // ~(P & D)
  kR2MaskPen = 9,      // P & D
  kR2NotXorPen = 10,   // ~(P ^ D)
  kR2Nop = 11,         // D
  kR2MergeNotPen = 12, // ~P | D
  kR2CopyPen = 13,     // P
  kR2MergePenNot = 14, // P | ~D
  kR2MergePen = 15,    // P | D
  kR2White = 16,       // 1
};

enum PolyFillMode : int {
  kAlternate = 1,
  kWinding = 2,
};

enum BackgroundMode : int {
  kTransparent = 1,
  kOpaque = 2,
};

// ---- Fonts and text -----------------------------------------------------------

// A font as text output asks for it. Height: negative the em height, positive
// the cell height, 0 the default size (kDefaultFontEmHeight); width 0 the
// natural width, else the average character width; escapement and
// orientation in tenths of a degree counter-clockwise (the text runs along
// the escapement); an unknown or empty face is served by the default sans
// face, as the font mapper of the platform does.
struct FontDesc {
  int height = 0;
  int width = 0;
  int escapement = 0;
  int orientation = 0;
  int weight = 400;
  bool italic = false;
  std::string faceName;
  friend bool operator==(const FontDesc&, const FontDesc&) = default;
};
inline constexpr int kDefaultFontEmHeight = 12;

// Text alignment flags: one horizontal and one vertical choice.
enum TextAlignFlags : unsigned {
  kTaLeft = 0,
  kTaRight = 2,
  kTaCenter = 6,
  kTaTop = 0,
  kTaBottom = 8,
  kTaBaseline = 24,
};
inline constexpr unsigned kTaHorizontalMask = 6;
inline constexpr unsigned kTaVerticalMask = 24;

// Ternary raster codes of BitBlt (any of the 256 is accepted; these are the
// ones the program uses). Pattern = the selected brush colour.
inline constexpr std::uint32_t kSrcCopy = 0x00CC0020;    // S
inline constexpr std::uint32_t kSrcPaint = 0x00EE0086;   // S | D
inline constexpr std::uint32_t kSrcAnd = 0x008800C6;     // S & D
inline constexpr std::uint32_t kSrcInvert = 0x00660046;  // S ^ D
inline constexpr std::uint32_t kNotSrcCopy = 0x00330008; // ~S
inline constexpr std::uint32_t kDstInvert = 0x00550009;  // ~D
inline constexpr std::uint32_t kPatCopy = 0x00F00021;    // P
inline constexpr std::uint32_t kBlackness = 0x00000042;
inline constexpr std::uint32_t kWhiteness = 0x00FF0062;

// Result kinds of the clip calls.
enum RegionKind : int {
  kRegionError = 0,
  kNullRegion = 1,
  kSimpleRegion = 2,
  kComplexRegion = 3,
};

struct DibInfoHeader;

// What a device can do, as the renderer asks it.
inline constexpr int kTechRasterDisplay = 1;
inline constexpr int kTechRasterPrinter = 2;
struct DeviceCaps {
  // Colours reach the device through a palette (only while palette
  // emulation is on).
  bool palette = false;
  // Scales device-independent bits onto the device (StretchDIBits).
  bool stretchDib = true;
  // Colours the device shows: -1 for more than 256 (true colour), 2 for a
  // black-and-white or greyscale printer.
  int colourCount = -1;
  int technology = kTechRasterDisplay;
};

// ---- The device context -----------------------------------------------------

class DeviceContext {
 public:
  DeviceContext() = default;
  virtual ~DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  // Selected objects: each returns the one selected before.
  virtual Pen SelectPen(const Pen& pen);
  virtual Brush SelectBrush(const Brush& brush);
  const Pen& GetPen() const { return pen_; }
  const Brush& GetBrush() const { return brush_; }

  virtual int SetROP2(int mode);  // returns the previous mode (0 for an invalid one)
  int GetROP2() const { return rop2_; }
  virtual int SetPolyFillMode(int mode);  // returns the previous mode
  int GetPolyFillMode() const { return fillMode_; }
  virtual ColorRef SetTextColor(ColorRef color);
  ColorRef GetTextColor() const { return textColor_; }
  virtual ColorRef SetBkColor(ColorRef color);
  ColorRef GetBkColor() const { return bkColor_; }
  virtual int SetBkMode(int mode);
  int GetBkMode() const { return bkMode_; }

  // Text. The selected font is a description; its glyphs come from the
  // installed TrueType faces, rasterised without anti-aliasing (a pixel is
  // inside when its centre is), so text follows the raster mode like every
  // fill: drawn twice with kR2NotXorPen it leaves the image as it was. The
  // opaque background fills the text's cell with the background colour.
  virtual FontDesc SelectFont(const FontDesc& font);  // returns the one selected before
  const FontDesc& GetFont() const { return font_; }
  virtual unsigned SetTextAlign(unsigned align);  // returns the previous flags
  unsigned GetTextAlign() const { return textAlign_; }
  // Whether the selected font is a TrueType one (the font-data query of the
  // platform succeeds): false only when no installed face can serve it.
  virtual bool SelectedFontIsTrueType() const;
  // Draws the bytes of `text` (one character each, Latin-1) with the
  // reference point at (x, y) by the text alignment.
  virtual bool TextOut(int x, int y, std::string_view text);
  // Width (sum of the advances, rounded) and height (the cell) of the text
  // in the selected font, unrotated; (0, cell) for an empty text.
  virtual IntPoint GetTextExtent(std::string_view text) const;
  // The same for a UTF-8 text (a window's own text, as a name typed into a
  // field); a byte that starts no whole sequence stands for its Latin-1
  // character.
  bool TextOutUtf8(int x, int y, std::string_view text);
  IntPoint GetTextExtentUtf8(std::string_view text) const;

  // Palette: selection is not owned. RealizePalette returns the entry count.
  virtual const Palette* SelectPalette(const Palette* palette);
  const Palette* GetPalette() const { return palette_; }
  virtual int RealizePalette();
  // With emulation on (an 8-bit display), drawn colours snap to the nearest
  // entry of the selected palette; off (the default), colours pass through.
  void SetPaletteEmulation(bool on) { paletteEmulation_ = on; }
  bool PaletteEmulation() const { return paletteEmulation_; }
  // The colour the device would show for the colour (0x00bbggrr).
  ColorRef GetNearestColor(ColorRef color) const;

  // Printer contexts carry the flag; everything else draws the same.
  bool IsPrinting() const { return printing_; }
  void SetPrinting(bool printing) { printing_ = printing; }
  // The device's capabilities: a palette device while palette emulation is
  // on (its colour count the selected palette's size, 256 without one), a
  // raster printer while printing, true colour otherwise.
  DeviceCaps GetDeviceCaps() const;
  // A device that shows only this many colours (2: a greyscale printer);
  // 0 takes the count back to what the device reports itself.
  void SetColourCount(int colours) { colourCount_ = colours; }
  // A device that cannot scale device-independent bits (a plotter).
  void SetStretchDibSupported(bool supported) { stretchDib_ = supported; }

  // Logical/device mapping.
  virtual IntPoint SetWindowOrg(int x, int y);
  virtual IntPoint SetViewportOrg(int x, int y);
  IntPoint GetWindowOrg() const { return windowOrg_; }
  IntPoint GetViewportOrg() const { return viewportOrg_; }
  void LPtoDP(IntPoint* points, int count) const;
  void DPtoLP(IntPoint* points, int count) const;
  void LPtoDP(IntRect* rect) const;
  void DPtoLP(IntRect* rect) const;

  // Clipping. GetClipBox gives the bounds of the clip region in logical
  // units and its kind; the others return the kind of the new region.
  virtual int GetClipBox(IntRect* rect) const;
  virtual int IntersectClipRect(int left, int top, int right, int bottom);
  virtual int ExcludeClipRect(int left, int top, int right, int bottom);
  // Removes every clip restriction (the whole surface again).
  virtual int ResetClipRegion();
  // Whether a logical point lies in the clip region.
  bool PtVisible(int x, int y) const;

  // Lines with the selected pen; the current position is logical.
  virtual IntPoint MoveTo(int x, int y);
  virtual bool LineTo(int x, int y);
  IntPoint GetCurrentPosition() const { return position_; }
  virtual bool Polyline(const IntPoint* points, int count);
  // Filled with the brush by the fill mode, then outlined with the pen.
  virtual bool Polygon(const IntPoint* points, int count);
  virtual bool PolyPolygon(const IntPoint* points, const int* counts, int polygonCount);
  // Outline with the pen, inside filled with the brush. With a 1-pixel pen
  // the outline covers the outer ring of [left, right) x [top, bottom); with
  // the null pen the fill covers [left, right - 1) x [top, bottom - 1).
  virtual bool Rectangle(int left, int top, int right, int bottom);
  // The ellipse inscribed in [left, right) x [top, bottom): a pixel belongs
  // to it when its centre does. Its outer ring, as wide as the pen, is
  // drawn with the pen and the rest filled with the brush, both by the
  // raster mode (each pixel once).
  virtual bool Ellipse(int left, int top, int right, int bottom);
  // Fills [left, right) x [top, bottom) with the brush in copy mode.
  virtual bool FillRect(const IntRect& rect, const Brush& brush);

  // Pixels follow the raster mode. SetPixel returns the colour set
  // (kClrInvalid outside the clip region); GetPixel kClrInvalid outside it.
  virtual ColorRef SetPixel(int x, int y, ColorRef color);
  virtual bool SetPixelV(int x, int y, ColorRef color);
  virtual ColorRef GetPixel(int x, int y) const;

  // Block transfer from `source` (logical units of each context). Only the
  // part inside both surfaces and this context's clip region is changed.
  virtual bool BitBlt(int x, int y, int width, int height, const DeviceContext* source, int xSrc,
                      int ySrc, std::uint32_t rop);
  // Bits of a bottom-up 24-bit device-independent bitmap (rows padded to 4
  // bytes, `size` bytes in all) scaled nearest-neighbour into the
  // destination rectangle; source coordinates count rows from the top of the
  // image. Returns the number of destination rows drawn (0 on a bad header
  // or when `size` is too small for the header's rows).
  virtual int StretchDIBits(int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc,
                            int hSrc, const std::uint8_t* bits, std::size_t size,
                            const DibInfoHeader& header, std::uint32_t rop);
  // Unscaled copy; same rules.
  int SetDIBitsToDevice(int xDst, int yDst, int width, int height, int xSrc, int ySrc,
                        const std::uint8_t* bits, std::size_t size, const DibInfoHeader& header);

  // The drawing surface (null for a context that only records).
  virtual const Image* Surface() const { return nullptr; }
  // The surface holds one bit per pixel (only black and white).
  virtual bool SurfaceIsMonochrome() const { return false; }
  // Width and height of the surface in device pixels.
  virtual int SurfaceWidth() const;
  virtual int SurfaceHeight() const;

 protected:
  virtual Image* MutableSurface() { return nullptr; }
  // Called after the surface changes size (a bitmap was selected).
  void SurfaceChanged();

 private:
  // TextOut's work, with the text as bytes or as UTF-8.
  bool PaintText(int x, int y, std::string_view text, bool utf8);
  // The colour written for a requested colour (palette snap, RGB32 bits).
  std::uint32_t DeviceRgb(ColorRef color) const;
  // The clip region in device pixels (the whole surface when unrestricted).
  // The reference stays valid until the clip region or surface changes.
  const std::vector<IntRect>& ClipRects() const;
  void RestrictClip();
  IntPoint ToDevice(int x, int y) const;

  Pen pen_{kPenSolid, 1, 0};
  Brush brush_{kBrushSolid, 0xFFFFFF};
  int rop2_ = kR2CopyPen;
  int fillMode_ = kAlternate;
  ColorRef textColor_ = 0;
  ColorRef bkColor_ = 0xFFFFFF;
  int bkMode_ = kOpaque;
  FontDesc font_{};
  unsigned textAlign_ = kTaLeft | kTaTop;
  const Palette* palette_ = nullptr;
  bool paletteEmulation_ = false;
  bool printing_ = false;
  int colourCount_ = 0;
  bool stretchDib_ = true;
  IntPoint windowOrg_{};
  IntPoint viewportOrg_{};
  IntPoint position_{};
  // Clip region in device pixels: disjoint rectangles.
  std::vector<IntRect> clip_;
  bool clipRestricted_ = false;
  // The whole surface as a region, kept so that unrestricted drawing calls
  // need no allocation; refreshed when the surface size differs.
  mutable std::vector<IntRect> wholeSurface_;
};

// Puts back what a scope changed on a device context: pens, brushes, colours
// and modes set through the guard are restored, last change first, when it
// ends. A setting is saved the first time the guard changes it; settings it
// never touched are left alone. A null context makes every call a no-op.
class DCStateGuard {
 public:
  explicit DCStateGuard(DeviceContext* dc) : dc_(dc) {}
  ~DCStateGuard() {
    for (int i = count_ - 1; i >= 0; --i) Restore(saved_[static_cast<std::size_t>(i)]);
  }
  DCStateGuard(const DCStateGuard&) = delete;
  DCStateGuard& operator=(const DCStateGuard&) = delete;

  void SelectPen(const Pen& pen) {
    if (!dc_) return;
    const Pen old = dc_->SelectPen(pen);
    if (Fresh(kPen)) Push({kPen, old, {}, 0, 0});
  }
  void SelectBrush(const Brush& brush) {
    if (!dc_) return;
    const Brush old = dc_->SelectBrush(brush);
    if (Fresh(kBrush)) Push({kBrush, {}, old, 0, 0});
  }
  void SetTextColor(ColorRef color) { SetColor(kTextColor, color); }
  void SetBkColor(ColorRef color) { SetColor(kBkColor, color); }
  void SetBkMode(int mode) { SetMode(kBkMode, mode); }
  void SetROP2(int mode) { SetMode(kRop, mode); }
  void SetPolyFillMode(int mode) { SetMode(kFillMode, mode); }

 private:
  enum Kind : unsigned { kPen, kBrush, kTextColor, kBkColor, kBkMode, kRop, kFillMode, kKinds };
  struct Saved {
    Kind kind;
    Pen pen;
    Brush brush;
    ColorRef color;
    int mode;
  };

  bool Fresh(Kind kind) {
    const unsigned bit = 1u << kind;
    if (touched_ & bit) return false;
    touched_ |= bit;
    return true;
  }
  void Push(const Saved& saved) { saved_[static_cast<std::size_t>(count_++)] = saved; }
  void SetColor(Kind kind, ColorRef color) {
    if (!dc_) return;
    const ColorRef old = kind == kTextColor ? dc_->SetTextColor(color) : dc_->SetBkColor(color);
    if (Fresh(kind)) Push({kind, {}, {}, old, 0});
  }
  void SetMode(Kind kind, int mode) {
    if (!dc_) return;
    const int old = kind == kBkMode ? dc_->SetBkMode(mode)
                    : kind == kRop  ? dc_->SetROP2(mode)
                                    : dc_->SetPolyFillMode(mode);
    if (Fresh(kind)) Push({kind, {}, {}, 0, old});
  }
  void Restore(const Saved& s) {
    switch (s.kind) {
      case kPen: dc_->SelectPen(s.pen); break;
      case kBrush: dc_->SelectBrush(s.brush); break;
      case kTextColor: dc_->SetTextColor(s.color); break;
      case kBkColor: dc_->SetBkColor(s.color); break;
      case kBkMode: dc_->SetBkMode(s.mode); break;
      case kRop: dc_->SetROP2(s.mode); break;
      case kFillMode: dc_->SetPolyFillMode(s.mode); break;
      case kKinds: break;
    }
  }

  DeviceContext* dc_;
  Saved saved_[kKinds] = {};
  int count_ = 0;
  unsigned touched_ = 0;
};

// Selects a font into a context for a scope and puts the one before back
// when it ends. A null context makes it a no-op.
class FontScope {
 public:
  FontScope(DeviceContext* dc, const FontDesc& font) : dc_(dc) {
    if (dc_) old_ = dc_->SelectFont(font);
  }
  ~FontScope() {
    if (dc_) dc_->SelectFont(old_);
  }
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

 private:
  DeviceContext* dc_;
  FontDesc old_;
};

// A context drawing into an image it owns or borrows.
class ImageDC : public DeviceContext {
 public:
  // Owns a width x height image filled with `fill` (0x00bbggrr).
  ImageDC(int width, int height, ColorRef fill = 0xFFFFFF);
  // Borrows the image; it must outlive the context.
  explicit ImageDC(platform::Image* image);
  ~ImageDC() override;

  const platform::Image* Surface() const override { return image_; }
  platform::Image& Image() { return *image_; }

 protected:
  ImageDC();
  platform::Image* MutableSurface() override { return image_; }
  void SetTarget(platform::Image* image);

 private:
  std::unique_ptr<platform::Image> owned_;
  platform::Image* image_ = nullptr;
};

}  // namespace platform
