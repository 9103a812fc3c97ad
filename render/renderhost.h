#pragma once
// What a render needs of the program around it, passed in: message
// pumping and the user's break, progress, messages to the user, and the
// settings of the run. The program's host is render/host/; tests make
// their own.

#include <cstdint>
#include <string_view>

#include "platform/draw/dc.h"

namespace render {

class RenderHost {
 public:
  virtual ~RenderHost() = default;
  // Lets waiting messages through; false when the run must stop (the
  // user's cancel, or the message loop is ending).
  virtual bool PumpMessages() = 0;
  // Takes the waiting keyboard messages out of the queue; true when Esc was
  // among them.
  virtual bool TakeEscape() = 0;
  // Whether the running command has its option box (the Cancel strip):
  // the rasteriser pumps between rows only then.
  virtual bool HasOptionBox() const = 0;
  // The rasteriser's pump: every waiting message, offered to the option
  // box first; false when the user's cancel is set afterwards.
  virtual bool PumpOptionBox() = 0;
  // Gives the keyboard focus to the option box's Cancel button.
  virtual void FocusCancel() {}
  // Progress in the status bar (screen) or the print window (printing).
  virtual void BeginProgress() {}
  virtual void ShowProgress(int done, int total, int startPercent, int spanPercent) { (void)done, (void)total, (void)startPercent, (void)spanPercent; }
  virtual void ShowPrintProgress(int done, int total, int startPercent, int spanPercent) { (void)done, (void)total, (void)startPercent, (void)spanPercent; }
  virtual void EndProgress() {}
  // A message box with the text (OK).
  virtual void Message(std::string_view text) = 0;
  // Posts the Regenerate command (10040) to the main frame.
  virtual void PostRegenerate() = 0;
  // Redraws the view normally (hidden lines of a drawing too small for them).
  virtual void RedrawView() = 0;
  // Draws the unselected entities into the window and its target, as the
  // view draws them (the selection's shading lies over them).
  virtual void DrawUnselectedEntities(platform::DeviceContext& dc) { (void)dc; }
};

// The settings a run reads, copied when it starts.
struct RenderSettings {
  int shadeMethod = 0;        // 0 Quick (Flat), 1 Gouraud, 2 Phong
  bool antiAliasing = false;
  bool shadeLines = false;    // the Shading Options' "&Line"
  bool hideLines = false;     // the Hide Command's "&Line"
  bool printLines = false;    // the print option for lines
  bool printSelectionOnly = false;
  double smoothingAngle = 0.5235987755983;  // radians
  double textureOrigin[3] = {0.0, 0.0, 0.0};
  platform::ColorRef paperColour = 0x02FFFFFF;
  // The drawing's smoothing-links flag: 1 for Gouraud and Phong.
  bool smoothingLinks = false;
  // The view draws a material or texture preview: only entities marked
  // 0x40 take part, and the rasteriser does not pump.
  bool previewMode = false;
  // Brushes of plain RGB colours.
  bool fixedPalette = false;
};

// The commands that name a render's kind.
inline constexpr std::uint16_t kModeShade = 10014;
inline constexpr std::uint16_t kModeShadeSection = 10297;
inline constexpr std::uint16_t kModeQuickShade = 10015;
inline constexpr std::uint16_t kModeQuickShadeSection = 10296;
inline constexpr std::uint16_t kModeHiddenLines = 10021;
inline constexpr std::uint16_t kModeHiddenLinesSection = 10295;
inline constexpr std::uint16_t kCmdRegenerate = 10040;

inline bool IsHiddenLineMode(std::uint16_t mode) { return mode == kModeHiddenLines || mode == kModeHiddenLinesSection; }
inline bool IsBrushMode(std::uint16_t mode) { return mode == kModeQuickShade || mode == kModeQuickShadeSection; }

// The renderer's messages.
inline constexpr std::string_view kMsgNoMemory =
    "Not enough memory to shade or remove hidden lines. Close one or more applications or drawing files and try "
    "again.";
inline constexpr std::string_view kMsgNoBitmapBuffer = "Not Enough memory for Bitmap-Buffer";
inline constexpr std::string_view kMsgNoDepthBuffer = "Not Enough memory for Z-Buffer";
inline constexpr std::string_view kMsgNoRasterOperation = "The printer dose not support the raster operation";

}  // namespace render
