#pragma once
// A device context that writes what is drawn on it as the records of a
// 16-bit Windows metafile into an output file: the metafile header, the
// mapping of its window, then one record per call, as the published format
// orders their parameters (a single point y then x, point arrays x then y,
// rectangles bottom, right, top, left). Pens, brushes and fonts go through
// a small object table: an object is made, selected and its predecessor
// deleted only when something is drawn with a different one, so a run of
// calls with one pen writes it once. Texts are TEXTOUT records in their
// font (the bytes turned from the drawing's single-byte form into the
// font's character set), bitmaps STRETCHDIB records.
//
// Coordinates are logical units of the context and are written as 16-bit
// values (clamped). Nothing is read back: GetPixel answers kClrInvalid.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/draw/dc.h"

namespace platform {

class OutputFile;

// The font character set written for texts of a drawing's character set:
// a symbol face keeps its own bytes, every other text is written in the
// Western set (Windows-1252).
inline constexpr std::uint8_t kWmfCharSetWestern = 0;
inline constexpr std::uint8_t kWmfCharSetSymbol = 2;

class WmfWriterDC : public DeviceContext {
 public:
  // Starts the metafile at the file's current position. `frame` is the
  // logical rectangle the picture's window shows (its origin and extent);
  // it is also the context's clip box.
  WmfWriterDC(OutputFile& out, const IntRect& frame);
  ~WmfWriterDC() override;

  // The character set of the texts drawn from now on (the text's own).
  void SetTextCharSet(std::uint8_t charSet) { m_charSet = charSet; }

  // Writes the end record and the sizes into the metafile header; false
  // when the file failed.
  bool Finish();
  // Records written so far (header and end record not counted).
  std::uint32_t RecordCount() const { return m_records; }

  int SetROP2(int mode) override;
  int SetPolyFillMode(int mode) override;
  ColorRef SetBkColor(ColorRef color) override;
  int SetBkMode(int mode) override;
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
  ColorRef GetPixel(int x, int y) const override;
  bool TextOut(int x, int y, std::string_view text) override;
  int StretchDIBits(int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc, int hSrc,
                    const std::uint8_t* bits, std::size_t size, const DibInfoHeader& header,
                    std::uint32_t rop) override;
  bool BitBlt(int x, int y, int width, int height, const DeviceContext* source, int xSrc, int ySrc,
              std::uint32_t rop) override;
  int SurfaceWidth() const override { return m_frame.Width(); }
  int SurfaceHeight() const override { return m_frame.Height(); }

 private:
  enum Slot : int { kPenSlot, kBrushSlot, kFontSlot, kSlots };
  void Begin(std::uint16_t function, std::size_t parameterWords);
  void Word(std::int32_t value);
  void Words(std::uint32_t value);
  void Point(int x, int y);  // x then y
  void Record1(std::uint16_t function, std::int32_t value);
  // The selected object of a slot made current in the file.
  void UsePen();
  void UseBrush();
  void UseFont();
  void UseTextColor();
  void UseModes(bool fill);
  // Makes an object in the lowest free table entry, selects it and deletes
  // the slot's previous one.
  int TakeEntry(Slot slot);
  void DrawPoints(std::uint16_t function, const IntPoint* points, int count);

  OutputFile& m_out;
  std::uint64_t m_start = 0;
  IntRect m_frame;
  std::uint32_t m_records = 0;
  std::uint32_t m_maxRecordWords = 0;
  // The object table: which slot holds each entry (-1 free).
  std::vector<int> m_entries;
  int m_entryOf[kSlots] = {-1, -1, -1};
  // What the file's selections and modes are now.
  Pen m_filePen{};
  Brush m_fileBrush{};
  FontDesc m_fileFont{};
  std::uint8_t m_fileCharSet = 0;
  ColorRef m_fileTextColor = kClrInvalid;
  unsigned m_fileTextAlign = 0;
  int m_fileRop = kR2CopyPen;
  int m_fileFillMode = kAlternate;
  int m_fileBkMode = kOpaque;
  ColorRef m_fileBkColor = 0xFFFFFF;
  std::uint8_t m_charSet = kWmfCharSetWestern;
  bool m_finished = false;
};

}  // namespace platform
