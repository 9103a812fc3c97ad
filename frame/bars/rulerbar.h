#pragma once
// The rulers along the top and the left of a drawing window (CRulerBar).
// Map of this header:
//   RulerScale / ComputeRulerScale   label step, subdivisions and tick stride
//                                    for a zoom (pixels per drawing unit)
//   RulerMarks                        the ticks and labels between two world
//                                    coordinates of the ruler's axis
//   TrimNumberText                    a label without trailing zeros, "-0" as "0"
//   CRulerBar                         the bar: face, scale, cursor mark and
//                                    the origin button (command 10127)

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/draw/dc.h"
#include "platform/window/window.h"

class CMainFrame;

inline constexpr std::uint16_t kCmdSetDrawingOrigin = 10127;

// How a scale is divided at one zoom.
struct RulerScale {
  double labelStep = 1.0;  // drawing units between labels (D)
  int divisions = 10;      // subdivisions of a unit (X)
  bool unitTicks = false;
  bool halfTicks = false;
  bool everySubdivision = false;
  int tickStride = 0;      // subdivisions from one tick to the next (K)
  int period = 0;          // subdivisions from one label to the next (M)
};

// The subdivisions of the "Ruler" "Division" setting: 4, 8 or 16, else 10.
int RulerDivisions(int setting);
// The label step for the smallest step that leaves room for the labels.
double RulerLabelStep(double smallest);
// The scale between world coordinates start and end (start below end) of
// the ruler's axis: origin O, unit scale S (world units per drawing unit),
// zoom Z (pixels per world unit), the division setting.
RulerScale ComputeRulerScale(double start, double end, double origin, double unitScale, double zoom,
                             int divisionSetting);

enum class RulerTick { kNone, kLabel, kUnit, kHalf, kSubdivision, kStride };
struct RulerMark {
  double position = 0.0;  // world coordinate on the axis
  RulerTick tick = RulerTick::kNone;
  std::string label;      // only with a label tick
};
std::vector<RulerMark> RulerMarks(double start, double end, double origin, double unitScale, const RulerScale& scale);
// Tick lengths in pixels (the unit tick is longer on the vertical ruler).
int RulerTickLength(RulerTick tick, bool vertical);

// In place: trailing zeros after a decimal point go, then a point left at
// the end; "-0" becomes "0".
void TrimNumberText(std::string& text);

class CRulerBar : public platform::ControlBarWindow {
 public:
  static constexpr int kThickness = 35;
  static constexpr int kBorderLeft = 34;  // room for the origin button
  static constexpr int kBorderTop = 4;
  static constexpr int kBorderBottom = 6;
  static constexpr int kFontPixels = 12;
  static constexpr int kTickStart = 4;
  // The origin button's square (client coordinates).
  static constexpr platform::Rect kOriginSquare{6, 6, 34, 34};

  // What the ruler reads of the active view of its frame (none: no scale).
  struct ViewReading {
    // World coordinate on the ruler's axis of a ruler client position, and
    // back (positions along the axis, in ruler client pixels).
    std::function<double(int)> clientToWorld;
    std::function<int(double)> worldToClient;
    double origin = 0.0;     // the drawing origin's coordinate on the axis
    double unitScale = 1.0;  // world units per drawing unit
    double zoom = 1.0;       // pixels per world unit
  };

  CRulerBar(int id, bool vertical);
  bool IsVertical() const { return vertical_; }

  // The active view, or an empty function while there is none.
  void SetViewSource(std::function<std::optional<ViewReading>()> source) { viewSource_ = std::move(source); }
  // What the source reads now (nullopt without a source or a view).
  std::optional<ViewReading> ReadView() const { return viewSource_ ? viewSource_() : std::nullopt; }
  // "Ruler" "Division".
  void SetDivisionSetting(int setting) { divisionSetting_ = setting; }
  // Text output of the labels; by default the context's own text in the
  // label face (SetLabelFace), turned upright on the vertical ruler. A null
  // painter leaves the labels out.
  using LabelPainter = std::function<void(platform::DeviceContext&, int x, int y, const std::string&, bool vertical)>;
  void SetLabelPainter(LabelPainter painter) { labelPainter_ = std::move(painter); }
  void SetLabelFace(std::string face) { labelFace_ = std::move(face); }
  // The font of the labels (12 pixels, light; turned by 90 degrees on the
  // vertical ruler).
  platform::FontDesc LabelFont() const;

  // What the ruler asks of the main frame: its modal-box flag, the origin
  // command's post, the bars' context menu at a point of the screen.
  struct FrameLinks {
    std::function<std::int32_t()> modalFlag;
    std::function<void()> postSetOrigin;
    std::function<void(platform::ScreenPoint)> contextMenu;
  };
  void SetFrameLinks(FrameLinks links) { links_ = std::move(links); }

  // Paints the ruler of the client size into the context.
  void DoPaint(platform::DeviceContext& dc, int width, int height);
  // The cursor mark at a client point (drawn in not-xor, so drawing it
  // again removes it).
  void MoveCursorMark(platform::DeviceContext& dc, int x, int y, int width, int height);
  void DrawCursorMark(platform::DeviceContext& dc, int x, int y, int width, int height) const;
  bool MarkHidden() const { return markHidden_; }
  // The cursor mark in the bar's window follows the screen point (the
  // view's cursor): the window repaints with the mark there.
  void MoveCursorMarkTo(platform::ScreenPoint at);
  // The window takes the mark away (the cursor left the view).
  void HideCursorMark();

  // The origin button: true when the release posts 10127.
  bool OnLButtonDown(int x, int y, std::int32_t frameModal);
  bool OnLButtonUp(int x, int y, std::int32_t frameModal);
  bool OriginPressed() const { return originPressed_; }

 private:
  void DrawFace(platform::DeviceContext& dc, int width, int height) const;
  void DrawScale(platform::DeviceContext& dc, int width, int height) const;
  void DrawOriginButton(platform::DeviceContext& dc) const;
  void DrawLabel(platform::DeviceContext& dc, int x, int y, const std::string& text, bool vertical) const;
  // The window's paint: the ruler, then the mark where the cursor is.
  void PaintWindow(platform::DeviceContext& dc, int width, int height);
  void InvalidateMark(int x, int y);

  bool vertical_;
  int divisionSetting_ = 4;
  std::function<std::optional<ViewReading>()> viewSource_;
  LabelPainter labelPainter_;
  std::string labelFace_;
  FrameLinks links_;
  // Where the window shows the mark (client coordinates), when it does.
  std::optional<platform::IntPoint> windowMark_;
  int markX_ = 0;
  int markY_ = 0;
  bool markHidden_ = true;
  bool originPressed_ = false;
};
