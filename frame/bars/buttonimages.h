#pragma once
// Button modes and the image strips of the bars: which bitmap id each bar
// and each fly-out group of the Main Toolbox loads in the current mode, and
// cutting an image out of a strip over the button face.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/draw/bitmap.h"

class CHALVApp;
class CHALVDoc;
class CHALVView;

// The four looks of the buttons ("Toolbar Button" "Size" and "Color").
enum class ButtonMode { kLargeColor = 0, kLargeMono = 1, kSmallColor = 2, kSmallMono = 3 };

ButtonMode ButtonModeOf(bool large, bool colour);
// The application's current mode; small colour without an application.
ButtonMode CurrentButtonMode(const CHALVApp* app);
inline bool IsLargeMode(ButtonMode m) { return m == ButtonMode::kLargeColor || m == ButtonMode::kLargeMono; }
inline bool IsColorMode(ButtonMode m) { return m == ButtonMode::kLargeColor || m == ButtonMode::kSmallColor; }

struct ButtonGeometry {
  int buttonWidth;
  int buttonHeight;
  int imageWidth;
  int imageHeight;
};
ButtonGeometry GeometryOf(ButtonMode mode);

// A bar's strip per mode (large colour, large mono, small colour, small
// mono); 0 where the bar has none.
using StripIds = std::array<int, 4>;
inline constexpr StripIds kMainToolbarStrips{4144, 4142, 2, 4140};
inline constexpr StripIds kCommandBarStrips{5252, 5267, 5001, 5282};
inline constexpr StripIds kViewBarStrips{5326, 0, 5000, 0};
inline constexpr StripIds kColorBarStrips{5253, 5268, 5003, 5283};
inline constexpr StripIds kSnapBarStrips{5255, 5270, 5019, 5285};
// The material bar has one strip per size, colour in both looks.
inline constexpr StripIds kMaterialBarStrips{5327, 5327, 5004, 5004};
inline constexpr StripIds kUserButtonStrips{5303, 5311, 5054, 5307};
inline constexpr StripIds kInfoBoxBarStrips{5403, 5404, 5401, 5402};
// Images of the user-button library strip.
inline constexpr int kUserButtonLibraryImages = 40;
// Fly-out groups with strips of their own; the others use group 0's.
inline constexpr int kToolboxRowsWithStrips = 11;

inline int StripOf(const StripIds& ids, ButtonMode mode) { return ids[static_cast<std::size_t>(mode)]; }
// The strip of fly-out group `row` from the string table (2040 + row large
// colour, 2120 + row large mono, 2080 + row small colour, 2160 + row small
// mono); group 0's strip when the entry is missing or not a number.
int ToolboxRowStrip(int row, ButtonMode mode);
// The strips the bars that the main frame makes at start take in the mode,
// in the order it makes them, each once, from the Info Box bar's on (the
// first bar's is asked for at once).
std::vector<int> StartupBarStrips(ButtonMode mode);

// The strip of the id as a bitmap, its light grey background turned into
// `face` (0x00bbggrr); nullopt when there is no such strip.
std::optional<platform::Bitmap> LoadStripOverFace(int id, platform::ColorRef face);
// The picture of a drawing file on a button of the mode, image sized: a
// native drawing's toolbox icon (its preview when it has none), stretched;
// an older binary or text drawing drawn from the file through the view on
// light grey (the button face). Null when the file gives none, or is of an
// older format and there is no document or view (frame/bars/toolimages.cpp).
platform::Bitmap DrawingFileButtonImage(const std::string& path, ButtonMode mode, CHALVDoc* doc,
                                        const CHALVView* view);
// Image `index` of a strip into `cell` of `target` (both image sized).
void CopyStripImage(const platform::Bitmap& strip, int index, int imageWidth, platform::Bitmap& target, int cell);
