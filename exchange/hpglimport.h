#pragma once
// The HPGL import of one plot: the reader and the command handlers over
// the state of exchange/hpglstate.h, adding entities through the import
// object. import_hpgl.cpp holds the reader, the dispatch and the setting
// commands; import_hpglshapes.cpp what the drawing commands add.
#include <cstdint>
#include <string>
#include <string_view>

#include "exchange/hpglstate.h"

class CHVImport;

class HpglImport {
 public:
  HpglImport(CHVImport& import, std::string_view bytes);

  // Reads the plot to its end: 1; 0 when the break check stopped it, the
  // drawing refused a shape (Refusal says why; the rest is not read) or a
  // number was out of range (then CHVImport's LastError says where).
  int Run();
  HpglState& State() { return m_s; }
  // Why the drawing refused a shape, which stopped the import (empty when
  // it did not).
  const std::string& Refusal() const { return m_refusal; }

  // ---- The reader ------------------------------------------------------------
  // The transition table, the reader and the settings as IN leaves them.
  void Reset();
  // Takes the next character: false at the end of the file (class kEnd,
  // the character as it was).
  bool NextChar();
  void Lookup();
  void AddNumber();
  void Dispatch(int command);
  void SkipEscape();

  // ---- Settings (import_hpgl.cpp) ------------------------------------------------
  void Initialize();     // IN
  void Defaults();       // DF
  void ScalingPoints();  // IP
  void Scale();          // SC
  void Rotate();         // RO
  void SelectPen();      // SP
  void LineType();       // LT
  void FillType();       // FT
  void Direction(bool relative);  // DI, DR
  void AbsoluteSize();   // SI
  void RelativeSize();   // SR
  void Slant();          // SL
  void LabelOrigin();    // LO
  void DefineTerminator();  // DT
  void SymbolMode();     // SM
  void TickLength();     // TL
  static std::int32_t PenColor(int pen);

  // ---- Shapes (import_hpglshapes.cpp) -------------------------------------------
  void AddShape();
  void Plot();
  void Arc(bool relative);
  void Circle();
  void Rectangle(bool relative, bool fill);
  void Wedge(bool fill);
  void PolygonMode();
  void PolygonOut(bool fill);
  void LabelSetup();
  void LabelOriginOffset();
  void AddLabelText(const std::string& text);
  void Label();
  void SymbolAt();
  void CharacterPlot();
  void UserCharacter();
  void TickX();
  void TickY();
  void EncodedPolyline();
  const char* FillName() const;
  // One number of an encoded polyline; false when 20 bytes pass without
  // an ending byte or the file ends first.
  bool DecodeNumber(double& value);

  // The transformation of user units into the drawing (for tests).
  void ToDrawing(double x, double y, double& outX, double& outY) const;

 private:
  // A point of a plotted run: into the polygon buffer in polygon mode.
  void PlotPoint(double x, double y);
  // Adds the shape held in xs, ys with the pen held down.
  void AddShapePenDown();
  // The break check by time.
  bool Poll();

  CHVImport& m_import;
  HpglState m_s;
  bool m_stopped = false;
  std::string m_refusal;
};
