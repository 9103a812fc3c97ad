/*
 * Runs the modeless Auto Trace dialog, which edits the document's trace settings in place,
 * previews the source bitmap, and starts the tracing. WindowProc sends button, slider, mouse and
 * drawing messages to the methods here. A colour or bitmap pick is also a command posted to the
 * main frame, and the application's m_wDialogPickCommand records which one is under way, so each
 * path that ends a pick has to clear it. The application owns the dialog through one shared
 * pointer, which the free functions at the end fill, query and empty.
 */
#include "ui/dialogs/tools/autotracedialog.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/halvapp.h"
#include "app/waitcursorscope.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/draw/dc.h"
#include "platform/draw/bitmap.h"
#include "platform/system/stringtable.h"
#include "platform/window/viewwidget.h"
#include "view/halvview.h"

namespace {

constexpr int kLineLabels[] = {3538, 3539, 3540};
constexpr int kCurveLabels[] = {3544, 3545, 3546};
constexpr int kToleranceMin = 0, kToleranceMax = 5;
constexpr int kColourToleranceMin = 1;
constexpr std::uint16_t kFinishEnd = 0x0004;
constexpr std::uint16_t kFinishImmediate = 0x2000;
constexpr unsigned kMsgNothingToTrace = 64238;
constexpr std::string_view kMsgNothingToTraceText =
    "Nothing to Trace. Change the Color and/or Tolerance Values and try again.";
constexpr platform::ColorRef kBlack = 0x000000, kWhite = 0xFFFFFF, kGrey = 0x808080;

// The result is a reference that the base class receives, so the fallback for a missing template
// is static and not a local that would be gone on return.
const platform::DialogTemplate& TraceTemplate() {
  static const platform::DialogTemplate kEmpty{};
  const platform::DialogTemplate* t = platform::FindDialogTemplate(CAutoTraceDialog::kTemplate);
  return t ? *t : kEmpty;
}

platform::Rect Inset(platform::Rect r, int by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }

// A raised or sunken frame of one pixel's light and dark lines.
void DrawFrame(platform::DeviceContext& dc, const platform::Rect& r, bool sunken) {
  platform::DCStateGuard state(&dc);
  state.SelectPen(platform::Pen{platform::kPenSolid, 1, sunken ? kGrey : kWhite});
  dc.MoveTo(r.left, r.bottom - 1);
  dc.LineTo(r.left, r.top);
  dc.LineTo(r.right - 1, r.top);
  state.SelectPen(platform::Pen{platform::kPenSolid, 1, sunken ? kWhite : kBlack});
  // The second pen carries on from the top right corner where the first stopped, so the order of
  // the lines matters: left and top first, then right and bottom.
  dc.LineTo(r.right - 1, r.bottom - 1);
  dc.LineTo(r.left, r.bottom - 1);
}

// Returns the address of the application's pointer, not a copy, so that callers can replace or
// reset the dialog itself. Null means there is no application object.
std::shared_ptr<CAutoTraceDialog>* DialogSlot() {
  CHALVApp* app = HalvApp();
  return app ? &app->m_pAutoTraceDialog : nullptr;
}

}  // namespace

// The document is passed as a plain pointer and is not owned here, so the dialog has to be
// destroyed before the document is.
CAutoTraceDialog::CAutoTraceDialog(platform::MessageLoop& loop, CHALVDoc* doc, const platform::FrameWindow* owner)
    : platform::Dialog(loop, TraceTemplate(), owner), m_pDoc(doc) {}

void CAutoTraceDialog::OnInitDialog() {
  SetMouseMessages(true);
  SetClientOwnerDrawn(true);
  if (!m_pDoc) return;
  const CHALVDoc::TraceSettings& s = m_pDoc->m_trace;
  // The ranges are set before the positions, so that a stored value is placed within the right
  // limits. Since s refers to the live settings, the values read back below replace the stored
  // ones at once.
  SetScrollRange(kLineTolerance, kToleranceMin, kToleranceMax);
  SetScrollRange(kCurveTolerance, kToleranceMin, kToleranceMax);
  SetScrollRange(kColourTolerance, kColourToleranceMin, kToleranceMax);
  SetScrollPos(kLineTolerance, s.lineTolerance);
  SetScrollPos(kCurveTolerance, s.curveTolerance);
  SetScrollPos(kColourTolerance, s.colourSampleSize);
  // The settings are what the sliders could show.
  m_pDoc->m_trace.lineTolerance = GetScrollPos(kLineTolerance);
  m_pDoc->m_trace.curveTolerance = GetScrollPos(kCurveTolerance);
  m_pDoc->m_trace.colourSampleSize = GetScrollPos(kColourTolerance);
  SelectBitmapEntity();
  CheckDlgButton(kDetectLines, s.detectLines);
  CheckDlgButton(kDetectCurves, s.detectCurves);
}

void CAutoTraceDialog::SelectBitmapEntity() {
  if (!m_pDoc) return;
  std::int32_t& source = m_pDoc->m_trace.source;
  const std::int32_t count = m_pDoc->GetEntityCount();
  // A source that still points to a bitmap is kept. Otherwise, say after that entity was deleted,
  // the first bitmap in the drawing is taken, and with none the source stays at -1, which OnTrace
  // tests for.
  if (source < 0 || source >= count || m_pDoc->GetEntityType(source) != kEntBitmap) {
    source = -1;
    for (std::int32_t i = 0; i < count && source < 0; ++i)
      if (m_pDoc->GetEntityType(i) == kEntBitmap) source = i;
  }
  RedrawClient();
}

platform::Rect CAutoTraceDialog::PreviewArea() const {
  const std::optional<platform::Rect> frame = DlgItemRect(kPreview);
  return frame ? Inset(*frame, 2) : platform::Rect{};
}

// The painting and the click test both use this rectangle, so a clicked point matches the pixel
// seen there. It is empty when there is no picture.
platform::Rect CAutoTraceDialog::PicturePlace() const {
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0, left = 0, top = 0;
  if (!m_pDoc || !m_pDoc->TracePictureOnScreen(pixels, width, height, left, top)) return {};
  const platform::Rect area = PreviewArea();
  // The smaller ratio makes the whole picture fit. A 400 x 200 picture in a 100 x 100 area gets
  // the scale 0.25, becomes 100 x 50 and is placed 25 pixels down.
  const double scale = std::min(static_cast<double>(area.Width()) / width, static_cast<double>(area.Height()) / height);
  const int w = static_cast<int>(width * scale), h = static_cast<int>(height * scale);
  const int x = area.left + (area.Width() - w) / 2, y = area.top + (area.Height() - h) / 2;
  return {x, y, x + w, y + h};
}

void CAutoTraceDialog::PaintPreview(const platform::DrawItem& item) {
  if (!item.dc || !m_pDoc) return;
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0, left = 0, top = 0;
  if (!m_pDoc->TracePictureOnScreen(pixels, width, height, left, top)) return;
  const platform::Rect place = PicturePlace();
  if (place.Width() <= 0 || place.Height() <= 0) return;
  platform::Image picture(width, height);
  if (picture.IsNull()) return;
  // The copy is bounded by the source vector alone, so TracePictureOnScreen must not return more
  // than width x height pixels.
  std::copy(pixels.begin(), pixels.end(), picture.Bits());
  const std::vector<std::uint8_t> bits = platform::ImageToDib24Bits(picture);
  const platform::DibInfoHeader header = platform::MakeDib24Header(width, height);
  item.dc->StretchDIBits(place.left, place.top, place.Width(), place.Height(), 0, 0, width, height, bits.data(),
                         bits.size(), header, platform::kSrcCopy);
}

void CAutoTraceDialog::PaintSwatch(const platform::DrawItem& item) {
  if (!item.dc) return;
  const platform::Rect face = Inset(item.rect, 3);
  item.dc->FillRect({face.left, face.top, face.right, face.bottom},
                    platform::Brush{platform::kBrushSolid, item.dc->GetNearestColor(m_crPicked & 0xFFFFFFu)});
  DrawFrame(*item.dc, item.rect, item.pressed);
}

void CAutoTraceDialog::PaintSelectButton(const platform::DrawItem& item) {
  if (!item.dc) return;
  // A pointer's cross hair: pick in the drawing.
  platform::DCStateGuard state(item.dc);
  state.SelectPen(platform::Pen{platform::kPenSolid, 1, item.disabled ? kGrey : kBlack});
  const int cx = (item.rect.left + item.rect.right) / 2, cy = (item.rect.top + item.rect.bottom) / 2;
  // The arms are a third of the shorter side, but at least 2 pixels: a 30 x 24 button gets arms of
  // 8.
  const int r = std::max(std::min(item.rect.Width(), item.rect.Height()) / 3, 2);
  item.dc->MoveTo(cx - r, cy);
  item.dc->LineTo(cx + r + 1, cy);
  item.dc->MoveTo(cx, cy - r);
  item.dc->LineTo(cx, cy + r + 1);
  DrawFrame(*item.dc, item.rect, item.pressed);
}

// Brings the sliders and their labels in line with the two detection switches. It has to run after
// a switch changes and after OnTrace has enabled the controls wholesale.
void CAutoTraceDialog::EnableDetection() {
  if (!m_pDoc) return;
  const bool lines = m_pDoc->m_trace.detectLines, curves = m_pDoc->m_trace.detectCurves;
  EnableDlgItem(kLineTolerance, lines);
  for (const int id : kLineLabels) EnableDlgItem(id, lines);
  EnableDlgItem(kCurveTolerance, curves);
  for (const int id : kCurveLabels) EnableDlgItem(id, curves);
}

void CAutoTraceDialog::Scroll(int id, int code, int thumb) {
  if (!m_pDoc) return;
  const int low = id == kColourTolerance ? kColourToleranceMin : kToleranceMin;
  int position = GetScrollPos(id);
  switch (code) {
    case platform::kSbLineUp:
    // A page moves by one step just like a line, as the whole range is at most 0 to 5.
    case platform::kSbPageUp: --position; break;
    case platform::kSbLineDown:
    case platform::kSbPageDown: ++position; break;
    case platform::kSbThumbPosition:
    case platform::kSbThumbTrack: position = thumb; break;
    case platform::kSbLeftEnd: position = low; break;
    case platform::kSbRightEnd: position = kToleranceMax; break;
    default: return;
  }
  // The clamp also covers the thumb value, which arrives in the message. The colour slider stops
  // at 1, the other two at 0.
  position = std::clamp(position, low, kToleranceMax);
  SetScrollPos(id, position);
  if (id == kLineTolerance) m_pDoc->m_trace.lineTolerance = position;
  if (id == kCurveTolerance) m_pDoc->m_trace.curveTolerance = position;
  if (id == kColourTolerance) m_pDoc->m_trace.colourSampleSize = position;
}

void CAutoTraceDialog::EndPickCommand() {
  CHALVApp* app = HalvApp();
  if (!app || !m_pDoc) return;
  const std::uint16_t running = app->m_wDialogPickCommand;
  if (running == kCmdPickColour) m_bPicking = false;
  // The record is cleared before the command is told to finish, so code that runs inside
  // ExecuteCommand no longer finds a pick under way.
  app->m_wDialogPickCommand = 0;
  // The posted command may not have started yet, or another may have taken its place, so the
  // document is told to finish only if it is running this very one.
  if ((running == kCmdPickColour || running == kCmdPickBitmap) && m_pDoc->m_wRunningCommand == running)
    m_pDoc->ExecuteCommand(running, kFinishEnd, 0, nullptr);
}

void CAutoTraceDialog::PostPickCommand(std::uint16_t id) {
  CHALVApp* app = HalvApp();
  CMainFrame* frame = app ? app->m_pMainWnd : nullptr;
  if (!frame || !Loop()) return;
  // The id is recorded before the message is posted, so it is in place when the command starts.
  // Posting lets the present message finish first.
  app->m_wDialogPickCommand = id;
  Loop()->PostMessage(frame->Handle(), platform::kWmCommand, platform::MakeCommandWParam(id, 0), 0);
}

void CAutoTraceDialog::Click(int x, int y) {
  if (!m_bPicking || !m_pDoc) return;
  const platform::Rect area = PicturePlace();
  // A click beside the picture leaves the pick active, so the user can try again.
  if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) return;
  m_bPicking = false;
  // The colour is read from the dialog as drawn, so it is that of the scaled preview and not of
  // the bitmap's own pixel.
  const platform::Image shown = GrabClient();
  if (!shown.IsNull() && x < shown.Width() && y < shown.Height()) {
    const std::uint32_t p = shown.Pixel(x, y);
    m_crPicked = platform::Rgb32ToColorRef(p);
  }
  // The half pixel aims at the pixel's centre. With the picture 100 wide, its first column gives
  // 0.005 and its last 0.995, so the fraction stays inside 0 to 1 and does not depend on the
  // preview's size.
  m_fPickX = (x - area.left + 0.5) / area.Width();
  m_fPickY = (y - area.top + 0.5) / area.Height();
  m_pDoc->m_traceRegionColour = m_crPicked;
  m_pDoc->PickTraceColours(m_fPickX, m_fPickY);
  RedrawDlgItem(kSwatch);
  CHALVApp* app = HalvApp();
  if (app && app->m_wDialogPickCommand == kCmdPickColour) {
    // Cleared before the command finishes, so that a later EndPickCommand does not finish the same
    // pick a second time.
    app->m_wDialogPickCommand = 0;
    if (m_pDoc->m_wRunningCommand == kCmdPickColour) m_pDoc->ExecuteCommand(kCmdPickColour, kFinishImmediate, 0, nullptr);
  }
}

void CAutoTraceDialog::OnTrace() {
  if (!m_pDoc) return;
  // A pick still open is ended first, because the tracing mark below uses the same application
  // field.
  EndPickCommand();
  if (m_pDoc->m_trace.source < 0) {
    if (CHALVApp* app = HalvApp()) app->ShowMessageBox(platform::ResString(kMsgNothingToTrace, kMsgNothingToTraceText));
    return;
  }
  // The colours are picked again from the last clicked point, since the colour slider may have
  // moved after the click and Scroll changes only the setting.
  m_pDoc->PickTraceColours(m_fPickX, m_fPickY);
  constexpr int kControls[] = {kDetectLines, kDetectCurves, kLineTolerance, kCurveTolerance, kColourTolerance,
                               kTrace, kSelectBitmap, kSwatch, platform::kIdOkButton};
  // The controls stay disabled during the trace, so the settings cannot be changed or a second
  // trace started from them.
  for (const int id : kControls) EnableDlgItem(id, false);
  CHALVApp* app = HalvApp();
  if (app) app->m_wDialogPickCommand = kTracing;
  {
    // The inner block ends the wait cursor scope before the controls are enabled again.
    const AnimatedWaitCursorScope wait(app);
    m_pDoc->AutoTraceBitmap();
  }
  if (app) app->m_wDialogPickCommand = 0;
  for (const int id : kControls) EnableDlgItem(id, true);
  // The loop above enabled both sliders. With line detection off, this call disables the line
  // slider and its labels again.
  EnableDetection();
}

void CAutoTraceDialog::OnClose() {
  EndPickCommand();
  // The hidden dialog counts as closed; the next Auto Trace makes a new one.
  Hide();
}

platform::LResult CAutoTraceDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                               platform::LParam lParam) {
  switch (message) {
    case platform::kWmCommand: {
      if (platform::CommandOriginOf(wParam) != 0) break;
      CHALVApp* app = HalvApp();
      const std::uint16_t running = app ? app->m_wDialogPickCommand : 0;
      switch (platform::CommandIdOf(wParam)) {
        case kDetectLines:
          if (m_pDoc) m_pDoc->m_trace.detectLines = IsDlgButtonChecked(kDetectLines);
          EnableDetection();
          return 0;
        case kDetectCurves:
          if (m_pDoc) m_pDoc->m_trace.detectCurves = IsDlgButtonChecked(kDetectCurves);
          EnableDetection();
          return 0;
        case kSwatch:
          // Pressing the swatch again during a colour pick does nothing, while a bitmap pick is
          // ended first, as the two share one record.
          if (running == kCmdPickColour) return 0;
          if (running == kCmdPickBitmap) EndPickCommand();
          m_bPicking = true;
          PostPickCommand(kCmdPickColour);
          return 0;
        case kSelectBitmap:
          if (running == kCmdPickColour) EndPickCommand();
          // The value of running was read before EndPickCommand cleared the record, so a colour
          // pick is ended and then followed by the bitmap pick, while a bitmap pick already under
          // way is not posted twice.
          if (running != kCmdPickBitmap) PostPickCommand(kCmdPickBitmap);
          return 0;
        case kTrace: OnTrace(); return 0;
        case platform::kIdOkButton:
        case platform::kIdCancelButton: OnClose(); return 0;
        default: break;
      }
      break;
    }
    case platform::kWmHScroll:
      // Here lParam carries the slider's control id; the scroll code is in the low word of wParam
      // and the thumb position in the high word.
      Scroll(static_cast<int>(lParam), static_cast<int>(wParam & 0xFFFF), static_cast<int>(wParam >> 16 & 0xFFFF));
      return 0;
    case platform::kWmLButtonDown:
      // The cast to 16 signed bits keeps coordinates left of or above the client area negative:
      // 0xFFFF becomes -1, not 65535.
      Click(static_cast<std::int16_t>(lParam & 0xFFFF), static_cast<std::int16_t>(lParam >> 16 & 0xFFFF));
      return 0;
    case platform::kWmDrawItem: {
      const auto& item = *reinterpret_cast<const platform::DrawItem*>(lParam);
      if (item.controlId == platform::kDialogClientItem) PaintPreview(item);
      if (item.controlId == kSwatch) PaintSwatch(item);
      if (item.controlId == kSelectBitmap) PaintSelectButton(item);
      return 1;
    }
    default: break;
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}

// A dialog that was closed is hidden but still in the slot, so visibility decides and not the
// pointer alone. The returned pointer does not keep the dialog alive.
CAutoTraceDialog* ShownAutoTraceDialog() {
  std::shared_ptr<CAutoTraceDialog>* slot = DialogSlot();
  return slot && *slot && (*slot)->IsVisible() ? slot->get() : nullptr;
}

CAutoTraceDialog* OpenAutoTraceDialog(CHALVDoc& doc) {
  CHALVApp* app = HalvApp();
  std::shared_ptr<CAutoTraceDialog>* slot = DialogSlot();
  if (!app || !slot || !platform::HaveWindowSystem()) return nullptr;
  if (CAutoTraceDialog* shown = ShownAutoTraceDialog()) return shown;
  CMainFrame* frame = app->m_pMainWnd;
  // The hidden dialog is destroyed before the new one is built; assignment alone would let the two
  // exist together for a moment.
  slot->reset();
  doc.m_traceRegionColour = 0x02000000u;
  *slot = std::make_shared<CAutoTraceDialog>(app->m_messageLoop, &doc, frame ? frame->Window() : nullptr);
  (*slot)->ShowModeless();
  return slot->get();
}

// Pointers handed out earlier by OpenAutoTraceDialog or ShownAutoTraceDialog must not be used
// after this. Without a dialog or an application the call does nothing.
void DestroyAutoTraceDialog() {
  if (std::shared_ptr<CAutoTraceDialog>* slot = DialogSlot()) slot->reset();
}
