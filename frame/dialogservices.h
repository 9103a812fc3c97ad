#pragma once
// Small services the frame offers dialogs, option boxes and bars: the
// border of an owner-drawn button, a material's preview picture painted
// into an item, a material found by the name a list shows, and the place of
// a box over the main window. The system colours they draw with are the
// standard ones (kSys*).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/draw/dc.h"
#include "platform/draw/image.h"
#include "platform/window/window.h"

class CHALVDoc;

// The standard system colours (0x00bbggrr).
inline constexpr platform::ColorRef kSysButtonFace = 0xC0C0C0;
inline constexpr platform::ColorRef kSysButtonShadow = 0x808080;
inline constexpr platform::ColorRef kSysButtonHighlight = 0xFFFFFF;
inline constexpr platform::ColorRef kSysButtonText = 0x000000;
inline constexpr platform::ColorRef kSysWindow = 0xFFFFFF;
inline constexpr platform::ColorRef kSysWindowText = 0x000000;
inline constexpr platform::ColorRef kSysWindowFrame = 0x000000;

// Owner-draw item states.
inline constexpr unsigned kOdsSelected = 0x0001;
inline constexpr unsigned kOdsFocus = 0x0010;
inline constexpr unsigned kOdsDefault = 0x0020;

// Frames the rectangle in the button face, draws its outline with the
// context's pen (corners open), a focus frame with the focus bit, and a
// bevel of `bevel` lines (0 to 3; more count as 3) sunk when selected.
int DrawButtonBorder(platform::DeviceContext& dc, const platform::Rect& rect, unsigned itemState, int bevel);

// Where a box of width x height goes over the frame's rectangle: centred
// over it on each axis where it is smaller, else centred on the screen.
platform::IntPoint CenterOverFramePosition(int width, int height, const platform::Rect& frame,
                                           const platform::Rect& screen);

// The file a material preview is read from: the name's file part (after
// the last ':', '\\' or '/') in the program's folder. A list's text never
// names a file elsewhere, whatever folder it carries.
std::string MaterialPreviewPath(std::string_view name, std::string_view programFolder);

// The preview picture of a material into the item rectangle: the file (a
// .BMP) of MaterialPreviewPath in the user's preview folder, else in the
// program's, when it reads. The middle of a picture larger
// than the item is shown; a smaller one is centred. 0 without a document,
// 1 painted, 2 no picture.
int DrawMaterialPreview(platform::DeviceContext& dc, const platform::Rect& item, std::string_view name,
                        const CHALVDoc* doc, std::string_view programFolder);
// The same whatever the drawing: 1 painted, 2 no picture. A file that does
// not read falls back to the program's picture of the name.
int PaintMaterialPreviewFile(platform::DeviceContext& dc, const platform::Rect& item, std::string_view name,
                             std::string_view programFolder);
// The program's own preview picture of a built-in material (its sphere
// rendered by the raster core when the program was built, 113 x 110 on
// the button face), found by the name's file part without its extension
// (any case): "gold.mpv" gives GOLD's. Null for any other name.
platform::Image MaterialPreviewResource(std::string_view name);
// Where a picture of one axis goes in an item of that axis: source offset
// and destination offset.
void PreviewPlacement(int picture, int item, int& sourceOffset, int& destOffset);

// The material index of a listed name ('*' marks at both ends removed in
// place): 0xFFFF when the drawing has no such material, 0 without a drawing.
std::uint16_t FindMaterialIndex(const CHALVDoc* doc, std::string& name);
