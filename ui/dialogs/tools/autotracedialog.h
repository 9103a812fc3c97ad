#pragma once
// Auto Trace Bitmap (template 8202): the modeless panel of command 10651.
// It shows the source bitmap entity's picture as it lies on the screen,
// scaled into its preview; a click there (after the colour swatch was
// pressed) picks the colour of the region to trace; the bitmap itself is
// picked in the drawing (command 10708), the colour in a view too (10707).
// Its sliders and switches edit the drawing's trace settings; "&Trace" runs
// the trace. The application keeps the one open dialog.

#include <cstdint>

#include "platform/dialogs/dialog.h"

class CHALVDoc;

class CAutoTraceDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8202;
  static constexpr int kDetectLines = 3537;
  static constexpr int kLineTolerance = 3541;
  static constexpr int kDetectCurves = 3543;
  static constexpr int kCurveTolerance = 3547;
  static constexpr int kSwatch = 3548;
  static constexpr int kColourTolerance = 3550;
  static constexpr int kPreview = 3552;
  static constexpr int kSelectBitmap = 3553;
  static constexpr int kTrace = 3554;
  // The pick commands, and the code the application holds while tracing.
  static constexpr std::uint16_t kCmdPickColour = 10707;
  static constexpr std::uint16_t kCmdPickBitmap = 10708;
  static constexpr std::uint16_t kTracing = 60000;

  CAutoTraceDialog(platform::MessageLoop& loop, CHALVDoc* doc, const platform::FrameWindow* owner = nullptr);

  // Keeps the drawing's trace source when it is a bitmap entity, else takes
  // the first bitmap entity (-1 when there is none); repaints the preview.
  void SelectBitmapEntity();
  // The preview's area and the picture's place in it (client pixels); an
  // empty place when there is no picture.
  platform::Rect PreviewArea() const;
  platform::Rect PicturePlace() const;

  CHALVDoc* m_pDoc;
  std::uint32_t m_crPicked = 0x02000000u;  // palette-relative black
  bool m_bPicking = false;                 // a click in the preview is awaited
  double m_fPickX = 0.5;                   // the picked place, fractions of the picture
  double m_fPickY = 0.5;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  void OnTrace();
  void OnClose();
  void Scroll(int id, int code, int thumb);
  void EnableDetection();
  void Click(int x, int y);
  // Ends a running pick command (10707 or 10708) as the dialog's buttons do.
  void EndPickCommand();
  void PostPickCommand(std::uint16_t id);
  void PaintPreview(const platform::DrawItem& item);
  void PaintSwatch(const platform::DrawItem& item);
  void PaintSelectButton(const platform::DrawItem& item);
};

// The application's one Auto Trace dialog: shown for the drawing (made
// when there is none, or when the last one was closed); null without a
// window system.
CAutoTraceDialog* OpenAutoTraceDialog(CHALVDoc& doc);
// The open dialog, null when none is shown.
CAutoTraceDialog* ShownAutoTraceDialog();
// Closes and frees the dialog (the program's end, a drawing closed).
void DestroyAutoTraceDialog();
