#pragma once
// Exact hidden-line removal for the program: the passes the drawing writers
// run when a 2-D projection is saved with "With Hidden Line Removal", and
// Print As Hide (Pen Plotter), each over a snapshot of the drawing taken
// through the view.

#include <cstdint>

#include "files/asciiwrite.h"
#include "files/nativewrite.h"
#include "platform/draw/dc.h"

class CHALVDoc;
class CHALVView;

namespace renderhost {

// The print output format of Print As Hide (Pen Plotter).
inline constexpr int kPrintHidePenPlotter = 4;

class NativeHidePass final : public NativeHiddenLinePass {
 public:
  NativeHidePass(CHALVDoc& doc, CHALVView& view) : doc_(doc), view_(view) {}
  bool Run(CSaveBinary& writer, TagSink& out, std::int32_t piecesStart) override;

 private:
  CHALVDoc& doc_;
  CHALVView& view_;
};

class AsciiHidePass final : public AsciiHiddenLinePass {
 public:
  AsciiHidePass(CHALVDoc& doc, CHALVView& view) : doc_(doc), view_(view) {}
  bool Run(CHALVSaveAscii& writer, ascii::AsciiLineSink& out, std::int32_t piecesStart) override;

 private:
  CHALVDoc& doc_;
  CHALVView& view_;
};

// The visible pieces of the drawing drawn on the printer's context within
// the clip box (the view prints; its transform gives the printer's
// pixels), each entity with a solid pen of its width and colour. False when
// the removal's memory could not be had (the user has been told).
bool PrintHiddenLines(CHALVDoc& doc, CHALVView& view, platform::DeviceContext& dc, const double* clipBox);

}  // namespace renderhost
