/*
 * Computes and paints a horizontal or vertical ruler, with a mark that follows the cursor and, on
 * the horizontal one, a button for setting the origin. A paint runs from PaintWindow through
 * DoPaint to DrawScale, which reads the view, has ComputeRulerScale pick the spacing and
 * RulerMarks list the ticks, and then draws them. The mark has two routes: MoveCursorMarkTo stores
 * a position and invalidates strips for the next paint, while MoveCursorMark draws straight into a
 * device context. Both share markHidden_, markX_ and markY_, which record the line now on the
 * picture.
 */
#include "frame/bars/rulerbar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "frame/dialogservices.h"
#include "platform/draw/bitmapresource.h"

namespace {

constexpr double kLabelSteps[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000};
constexpr int kStrideSteps[] = {2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
constexpr double kLargeLabelStep = 10000.0;
constexpr int kMinLabelCharacters = 3;
constexpr int kLabelRoomCharacters = 2;  // a gap of two characters between labels
constexpr double kMinTickPixels = 10.0;
constexpr double kMinSubdivisionPixels = 3.0;
constexpr platform::ColorRef kMarkColor = 0xFF00FF;  // magenta
constexpr int kOriginBitmap = 5398;
constexpr int kOriginBitmapX = 14;
constexpr int kOriginBitmapY = 14;

std::string WholeNumberText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

void Line(platform::DeviceContext& dc, platform::ColorRef color, int x0, int y0, int x1, int y1) {
  dc.SelectPen(platform::SolidPen(color));
  dc.MoveTo(x0, y0);
  dc.LineTo(x1, y1);
}

}  // namespace

int RulerDivisions(int setting) { return setting == 4 || setting == 8 || setting == 16 ? setting : 10; }

// Rounds up to a step that reads well: 12 gives 20, 6000 gives 10000, and above that whole
// multiples of 10000 are used, so 23000 gives 30000.
double RulerLabelStep(double smallest) {
  for (double step : kLabelSteps)
    if (smallest <= step) return step;
  if (smallest < kLargeLabelStep) return kLargeLabelStep;
  return kLargeLabelStep * std::ceil(smallest / kLargeLabelStep);
}

RulerScale ComputeRulerScale(double start, double end, double origin, double unitScale, double zoom,
                             int divisionSetting) {
  RulerScale s;
  // Room is measured on the longer text of the two ends, sign included, and on at least 3
  // characters. Ends of -50 and 1200 count as 4, which with the gap makes 6 characters.
  const std::size_t characters = std::max({WholeNumberText((start - origin) / unitScale).size(),
                                           WholeNumberText((end - origin) / unitScale).size(),
                                           static_cast<std::size_t>(kMinLabelCharacters)});
  // The room in pixels is divided by zoom and by unitScale, which turns it into ruler units, the
  // measure of labelStep.
  const double smallest =
      static_cast<double>(characters + kLabelRoomCharacters) * CRulerBar::kFontPixels / zoom / unitScale;
  s.labelStep = RulerLabelStep(smallest);
  s.divisions = RulerDivisions(divisionSetting);
  const double pixelsPerUnit = unitScale * zoom;
  // Each finer kind of tick needs the coarser one. With 10 divisions, 40 pixels per unit show
  // every subdivision (4 pixels each), 25 show units and halves, 15 show units only, and 3 show
  // none of them.
  s.unitTicks = pixelsPerUnit >= kMinTickPixels;
  s.halfTicks = s.unitTicks && pixelsPerUnit / 2 >= kMinTickPixels;
  s.everySubdivision = s.halfTicks && pixelsPerUnit / s.divisions >= kMinSubdivisionPixels;
  const int wholeStep = static_cast<int>(s.labelStep);
  // period and tickStride are counted in subdivisions, not units: a label step of 20 with 10
  // divisions is a period of 200.
  s.period = wholeStep * s.divisions;
  if (s.everySubdivision) {
    s.tickStride = 1;
  } else if (s.halfTicks) {
    s.tickStride = s.divisions / 2;
  } else if (s.unitTicks) {
    s.tickStride = s.divisions;
  } else {
    s.tickStride = s.period;  // ticks only at the labels unless a stride fits
    // Takes the first stride whose ticks stand at least 10 pixels apart and that is smaller than
    // the label step. At 3 pixels per unit and a label step of 20, 2 units are too close (6
    // pixels) and 5 units fit (15), so the stride is 50 subdivisions.
    for (int d : kStrideSteps)
      if (pixelsPerUnit * d >= kMinTickPixels && s.labelStep > d) {
        s.tickStride = s.divisions * d;
        break;
      }
  }
  return s;
}

std::vector<RulerMark> RulerMarks(double start, double end, double origin, double unitScale, const RulerScale& s) {
  std::vector<RulerMark> marks;
  // A stride of 0 would never move p forward and the loop would not end; a unitScale of 0 would be
  // a divisor.
  if (s.tickStride <= 0 || s.period <= 0 || unitScale == 0) return marks;
  // Begins on a label position before start, so that c = 0 stands for a label from the first step.
  // For start 37, origin 0, unit 1 and label step 20 this is (2 - 1) * 20 = 20; marks up to and
  // including 37 are then stepped over but not stored.
  double p = (std::ceil((start - origin) / unitScale / s.labelStep) - 1) * s.labelStep * unitScale + origin;
  const double step = unitScale * s.tickStride / s.divisions;
  // Kept at 1 or more because it is used as a modulus.
  const int half = std::max(1, s.divisions / 2);
  int c = 0;
  while (p < end) {
    if (p > start) {
      RulerMark m;
      m.position = p;
      // The order decides the kind, coarsest first, as one position can meet several tests: with
      // 10 divisions, c = 10 is also a multiple of 5 but must become a unit tick.
      if (c == 0) m.tick = RulerTick::kLabel;
      else if (s.unitTicks && c % s.divisions == 0) m.tick = RulerTick::kUnit;
      else if (s.halfTicks && c % half == 0) m.tick = RulerTick::kHalf;
      else if (s.everySubdivision) m.tick = RulerTick::kSubdivision;
      else if (c % s.tickStride == 0) m.tick = RulerTick::kStride;
      if (c == 0) {
        m.label = WholeNumberText((p - origin) / unitScale);
        // Adding steps can leave p a hair below the origin, which prints as "-0"; this turns it
        // into "0".
        TrimNumberText(m.label);
      }
      if (m.tick != RulerTick::kNone) marks.push_back(std::move(m));
    }
    c += s.tickStride;
    // c counts subdivisions since the last label and starts again at 0 when the period is reached,
    // which makes the next position a label.
    if (c >= s.period) c = 0;
    p += step;
  }
  return marks;
}

int RulerTickLength(RulerTick tick, bool vertical) {
  constexpr int kLabelTick = 7;
  constexpr int kUnitTickHorizontal = 11;
  constexpr int kUnitTickVertical = 13;
  constexpr int kSubdivisionTick = 2;
  switch (tick) {
    case RulerTick::kLabel:
    case RulerTick::kHalf:
    case RulerTick::kStride: return kLabelTick;
    case RulerTick::kUnit: return vertical ? kUnitTickVertical : kUnitTickHorizontal;
    case RulerTick::kSubdivision: return kSubdivisionTick;
    case RulerTick::kNone: break;
  }
  return 0;
}

// Zeros are cut only behind a decimal point: "2.500" becomes "2.5" and "3.00" becomes "3", while
// "100" stays whole.
void TrimNumberText(std::string& text) {
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (text.empty()) text = "0";
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0" || text.empty()) text = "0";
}

// ---- The bar -------------------------------------------------------------------------

CRulerBar::CRulerBar(int id, bool vertical) : ControlBarWindow(id), vertical_(vertical) {
  // The default painter of labels. DrawScale calls it through this member and draws no labels
  // while it is empty.
  labelPainter_ = [this](platform::DeviceContext& dc, int x, int y, const std::string& text, bool upright) {
    DrawLabel(dc, x, y, text, upright);
  };
  // The thickness across the ruler; its length follows the drawing window.
  if (vertical_) SetClientSize(kThickness, 0);
  else SetClientSize(0, kThickness);
  SetPaintHandler([this](platform::DeviceContext& dc, int width, int height) { PaintWindow(dc, width, height); });
  // Every press is the ruler's (it has no other use for them), so the
  // release comes here even after a press outside the origin square.
  SetLeftButtonHandler([this](int x, int y) {
    // Only a press accepted in the origin square captures the mouse, so its release arrives even
    // when the pointer has left the bar and the button can come up again. Without a modalFlag link
    // the frame counts as not modal.
    if (OnLButtonDown(x, y, links_.modalFlag ? links_.modalFlag() : 0)) SetCapture();
    return true;
  });
  SetLeftButtonUpHandler([this](int x, int y) {
    if (HasCapture()) ReleaseCapture();
    if (OnLButtonUp(x, y, links_.modalFlag ? links_.modalFlag() : 0) && links_.postSetOrigin) links_.postSetOrigin();
  });
  SetRightClickHandler([this](int x, int y) {
    if (!originPressed_ && links_.contextMenu) links_.contextMenu(ClientToScreen(x, y));
  });
}

// The vertical ruler's text is turned by 90 degrees here, in the font itself.
platform::FontDesc CRulerBar::LabelFont() const {
  constexpr int kLabelWeight = 100;
  constexpr int kUpright = 900;  // tenths of a degree
  platform::FontDesc font;
  font.height = -kFontPixels;
  font.weight = kLabelWeight;
  font.faceName = labelFace_;
  if (vertical_) font.escapement = font.orientation = kUpright;
  return font;
}

// The point is the middle of the text's baseline. The unnamed flag is not used, since LabelFont
// already turns the text by vertical_.
void CRulerBar::DrawLabel(platform::DeviceContext& dc, int x, int y, const std::string& text, bool) const {
  platform::DCStateGuard guard(&dc);
  guard.SetTextColor(0);
  guard.SetBkMode(platform::kTransparent);
  platform::FontScope font(&dc, LabelFont());
  const unsigned align = dc.SetTextAlign(platform::kTaBaseline | platform::kTaCenter);
  dc.TextOut(x, y, text);
  dc.SetTextAlign(align);
}

void CRulerBar::PaintWindow(platform::DeviceContext& dc, int width, int height) {
  // Each paint starts from a fresh picture: no mark is on it yet. The
  // window's background is the button face (the face leaves the borders).
  markHidden_ = true;
  dc.FillRect({0, 0, width, height}, platform::Brush{platform::kBrushSolid, kSysButtonFace});
  DoPaint(dc, width, height);
  if (!windowMark_) return;
  // Drawn last, because the mark is combined with the pixels beneath it. Its place is noted so
  // that a later MoveCursorMark can take it off again.
  DrawCursorMark(dc, windowMark_->x, windowMark_->y, width, height);
  markX_ = windowMark_->x;
  markY_ = windowMark_->y;
  markHidden_ = false;
}

void CRulerBar::InvalidateMark(int x, int y) {
  if (vertical_) InvalidateRect({0, y, ClientWidth(), y + 1});
  else InvalidateRect({x, 0, x + 1, ClientHeight()});
}

// Nothing is drawn here: the strips at the old and the new place are invalidated and PaintWindow
// draws the mark from windowMark_. The old strip must be invalidated before windowMark_ is
// overwritten.
void CRulerBar::MoveCursorMarkTo(platform::ScreenPoint at) {
  const platform::ScreenPoint origin = ClientToScreen(0, 0);
  const platform::IntPoint client{at.x - origin.x, at.y - origin.y};
  if (windowMark_ == client) return;
  if (windowMark_) InvalidateMark(windowMark_->x, windowMark_->y);
  windowMark_ = client;
  InvalidateMark(client.x, client.y);
}

void CRulerBar::HideCursorMark() {
  if (!windowMark_) return;
  InvalidateMark(windowMark_->x, windowMark_->y);
  windowMark_.reset();
}

void CRulerBar::DoPaint(platform::DeviceContext& dc, int width, int height) {
  // The mark is drawn in not-xor: a repaint under it would leave it half.
  if (!markHidden_) {
    DrawCursorMark(dc, markX_, markY_, width, height);
    markHidden_ = true;
  }
  {
    platform::DCStateGuard guard(&dc);
    // Moves the origin inside the border for face and scale. It is put back before the origin
    // button, which is drawn in plain client coordinates.
    const platform::IntPoint saved = dc.SetViewportOrg(vertical_ ? kBorderTop : kBorderLeft, vertical_ ? 0 : kBorderTop);
    DrawFace(dc, width, height);
    DrawScale(dc, width, height);
    dc.SetViewportOrg(saved.x, saved.y);
  }
  if (!vertical_) DrawOriginButton(dc);
}

// The vertical face is the horizontal one with the axes swapped: rows 0 to 3 become columns 0 to
// 3, and bottom - 5 to bottom - 8 become right - 5 to right - 8. Change both branches together.
void CRulerBar::DrawFace(platform::DeviceContext& dc, int width, int height) const {
  dc.FillRect({0, 0, width, height}, platform::Brush{platform::kBrushSolid, kSysWindow});
  const int right = width;
  const int bottom = height;
  if (!vertical_) {
    Line(dc, kSysButtonFace, 0, 0, right, 0);
    Line(dc, kSysButtonFace, 0, 1, right, 1);
    Line(dc, kSysButtonShadow, 0, 2, right, 2);
    Line(dc, kSysWindowFrame, 0, 3, right, 3);
    Line(dc, kSysButtonFace, 0, bottom - 5, right, bottom - 5);
    Line(dc, kSysButtonFace, 0, bottom - 6, right, bottom - 6);
    Line(dc, kSysButtonHighlight, 0, bottom - 7, right, bottom - 7);
    Line(dc, kSysButtonFace, 0, bottom - 8, right, bottom - 8);
    Line(dc, kSysButtonShadow, 0, 2, 0, bottom - 6);
    Line(dc, kSysWindowFrame, 1, 2, 1, bottom - 6);
  } else {
    Line(dc, kSysButtonFace, 0, 0, 0, bottom);
    Line(dc, kSysButtonFace, 1, 0, 1, bottom);
    Line(dc, kSysButtonShadow, 2, 0, 2, bottom);
    Line(dc, kSysWindowFrame, 3, 0, 3, bottom);
    Line(dc, kSysButtonFace, right - 5, 0, right - 5, bottom);
    Line(dc, kSysButtonFace, right - 6, 0, right - 6, bottom);
    Line(dc, kSysButtonHighlight, right - 7, 0, right - 7, bottom);
    Line(dc, kSysButtonFace, right - 8, 0, right - 8, bottom);
    Line(dc, kSysButtonShadow, 2, 0, right - 6, 0);
    Line(dc, kSysWindowFrame, 2, 1, right - 6, 1);
  }
}

void CRulerBar::DrawScale(platform::DeviceContext& dc, int width, int height) const {
  const std::optional<ViewReading> view = ReadView();
  // Without a usable view the ruler keeps its empty face.
  if (!view || !view->clientToWorld || !view->worldToClient || view->zoom <= 0 || view->unitScale == 0) return;
  // The horizontal ruler's scale starts under the origin button.
  const int from = vertical_ ? 0 : -kBorderLeft;
  const int to = vertical_ ? height : width;
  const double a = view->clientToWorld(from);
  const double b = view->clientToWorld(to);
  // World values may fall while client values grow, so the ends are sorted; RulerMarks walks
  // upwards from start to end.
  const double start = std::min(a, b);
  const double end = std::max(a, b);
  const RulerScale scale = ComputeRulerScale(start, end, view->origin, view->unitScale, view->zoom, divisionSetting_);
  dc.SelectPen(platform::SolidPen(0));
  for (const RulerMark& m : RulerMarks(start, end, view->origin, view->unitScale, scale)) {
    // Taking off kBorderLeft cancels the shift that DoPaint gave the viewport. The vertical ruler
    // is not shifted along its length and needs no correction.
    const int at = view->worldToClient(m.position) - (vertical_ ? 0 : kBorderLeft);
    const int length = RulerTickLength(m.tick, vertical_);
    if (vertical_) {
      dc.MoveTo(kTickStart, at);
      dc.LineTo(kTickStart + length, at);
    } else {
      dc.MoveTo(at, kTickStart);
      dc.LineTo(at, kTickStart + length);
    }
    constexpr int kLabelInsetBottom = 11;
    constexpr int kLabelInsetRight = 12;
    if (!m.label.empty() && labelPainter_) {
      if (vertical_) labelPainter_(dc, width - kLabelInsetRight, at, m.label, true);
      else labelPainter_(dc, at, height - kLabelInsetBottom, m.label, false);
    }
  }
}

void CRulerBar::DrawOriginButton(platform::DeviceContext& dc) const {
  dc.FillRect({0, 0, kOriginSquare.right, kOriginSquare.bottom}, platform::Brush{platform::kBrushSolid, kSysButtonFace});
  platform::DrawBitmapResource(dc, kOriginBitmap, kOriginBitmapX, kOriginBitmapY);
  DrawButtonBorder(dc, kOriginSquare, originPressed_ ? kOdsSelected : kOdsDefault, 2);
}

void CRulerBar::DrawCursorMark(platform::DeviceContext& dc, int x, int y, int width, int height) const {
  platform::DCStateGuard guard(&dc);
  guard.SelectPen(platform::SolidPen(kMarkColor));
  // Drawing the same line twice restores the picture. On white FFFFFF the pen FF00FF gives not
  // (00FF00) = FF00FF, and a second pass gives not (000000) = FFFFFF.
  guard.SetROP2(platform::kR2NotXorPen);
  constexpr int kMarkFrom = 8;
  constexpr int kMarkInset = 4;
  if (vertical_) {
    dc.MoveTo(kMarkFrom, y);
    dc.LineTo(width - kMarkInset, y);
  } else {
    dc.MoveTo(x, kMarkFrom);
    dc.LineTo(x, height - kMarkInset);
  }
}

// Takes the old line off by drawing it again, unless none is on the picture, then draws the new
// one. Width and height must be those the old line was drawn with, or a piece of it stays behind.
void CRulerBar::MoveCursorMark(platform::DeviceContext& dc, int x, int y, int width, int height) {
  if (markHidden_) markHidden_ = false;
  else DrawCursorMark(dc, markX_, markY_, width, height);
  DrawCursorMark(dc, x, y, width, height);
  markX_ = x;
  markY_ = y;
}

// True means the press was taken and the button is shown pressed; the caller then captures the
// mouse.
bool CRulerBar::OnLButtonDown(int x, int y, std::int32_t frameModal) {
  if (frameModal) {
    platform::MessageBeep();
    return false;
  }
  if (!kOriginSquare.Contains(x, y)) return false;
  originPressed_ = true;
  InvalidateRect(kOriginSquare);
  return true;
}

// True asks the caller to post the set-origin command. A press in the square released outside it
// only lets the button up and returns false.
bool CRulerBar::OnLButtonUp(int x, int y, std::int32_t frameModal) {
  if (frameModal) {
    if (originPressed_) platform::MessageBeep();
    return false;
  }
  if (originPressed_) {
    originPressed_ = false;
    InvalidateRect(kOriginSquare);
  }
  // A release in the square starts the command even after a press elsewhere.
  return kOriginSquare.Contains(x, y);
}
