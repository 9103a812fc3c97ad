#pragma once
// The import object: one per import of a foreign format or paste of
// clipboard text, made for the command and destroyed after it. So far it
// serves the paste of plain text: one Text entity per line.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "core/records.h"
#include "platform/memory.h"

class CHALVDoc;
class CHVText;

class CHVImport {
 public:
  // Points of the work arrays.
  static constexpr int kWorkPoints = 5000;
  // Gap between pasted text lines, in text heights (a line pitch of 1.25).
  static constexpr double kLineGap = 0.25;

  explicit CHVImport(CHALVDoc* document);
  ~CHVImport();
  CHVImport(const CHVImport&) = delete;
  CHVImport& operator=(const CHVImport&) = delete;

  // False when a work array could not be had: the object must not be used.
  bool IsValid() const { return workX != nullptr && workY != nullptr && pointBuffer.IsValid(); }

  // The clipboard's text as Text entities, one per non-empty line. With
  // placeFlag 0 it only measures: the document's drag box becomes the
  // block the lines will cover (lower corner at 0, one handle point there).
  // With placeFlag 1 it also adds the texts, the first line on top and the
  // last one's lower-left corner at insert[0]. scratchCount is not used.
  // 1 when the clipboard held at least one line (and, placing, every text
  // was added); 0 otherwise.
  int PasteText(PointRecord* insert, std::int32_t scratchCount, int placeFlag);
  // The same on a given text (UTF-8), for callers that hold it already.
  int PasteTextFrom(const std::string& utf8Text, PointRecord* insert, int placeFlag);

  // The box of a stored text at a capital height: x = (0, w, w, 0),
  // y = (0, 0, h, h), count 4; w is measured with the current text font
  // (the font part of the text, or the application's when it has none).
  void MeasureTextBox(double* x, double* y, double height, const std::string& text, int& count);

  CHALVDoc* document = nullptr;
  double unitScale = 1.0;   // the document's unit scale, copied at construction
  double textHeight = 2.0;  // the text size the paste uses ("TextSize")
  double* workX = nullptr;  // kWorkPoints coordinates each
  double* workY = nullptr;
  PointWorkBuffer pointBuffer;

 private:
  // The lines of a text as stored: split at CR and LF, empty lines left
  // out, each with the current text font part.
  static std::vector<std::string> StoredLines(const std::string& utf8Text);

  platform::PinnedBlock<double> m_workX;
  platform::PinnedBlock<double> m_workY;
  std::unique_ptr<CHVText> m_measure;
};
