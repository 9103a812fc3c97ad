#pragma once
// The window-layout side file of the older drawing formats: a text file
// beside an ".hv2", ".hv3", ".hw2" or ".hw3" drawing (".A3D" beside the
// ASCII ones, ".B3D" beside the old binary ones) that says which windows
// the drawing had and how each viewed it, or how its four tiles did. It is
// only read; nothing writes it.
//
// The file: a first line naming the product, then either a line with
// "HalvorineTile" (the tile form) or the body at once (the window form).
// The body is sections opened by a line holding "VIEW" (any case), each
// followed by lines of numbers: a code and its values.

#include <string>

#include "files/oldbinary.h"

class CHALVDoc;
class CHALVView;
class DrawingWindowHost;

// Side-file codes.
namespace sidelayout {
inline constexpr int kWindow = 10001;
inline constexpr int kScrolling = 10002;
inline constexpr int kProjection = 10003;
inline constexpr int kScale = 10004;
inline constexpr int kAngles = 10005;
inline constexpr int kTarget = 10006;
inline constexpr int kViewer = 10007;
inline constexpr int kDepths = 10008;
inline constexpr int kScrollBars = 10009;
inline constexpr int kTileProjection = 10010;
inline constexpr int kTileScale = 10011;
inline constexpr int kTileAngles = 10012;
inline constexpr int kTileTarget = 10013;
inline constexpr int kTileViewer = 10014;
inline constexpr int kTileDepths = 10015;
inline constexpr int kTileScrollBars = 10016;
inline constexpr int kTwoDimAfterLoading = 10017;
// How far a window's corner may lie from the right and bottom of the client.
inline constexpr int kOnScreenMargin = 100;
}  // namespace sidelayout

// The side file's name: the drawing's path without an extension shorter
// than 5 characters (from its last '.'), then ".A3D" for the letter 'A' or
// 'a', else ".B3D". When that file does not exist but one whose extension
// differs only in case does, that one is named.
std::string SideLayoutFileName(const std::string& drawingPath, char letter);

struct SideLayoutResult {
  CHALVView* activate = nullptr;  // the view to activate; null without a view
  bool tiled = false;             // no side file: the views were tiled afresh
  bool twoDimAfterLoading = false;  // the file asks for 2-D mode
};

// Restores the drawing's windows from its side file (see above); with
// singleView the active window alone is shown maximised, parallel and
// unturned, and no file is read. Windows stay on the MDI client.
SideLayoutResult RestoreWindowLayout(DrawingWindowHost& host, const std::string& drawingPath, char letter,
                                     bool singleView);
// The same on the drawing's windows in the main frame; without a main
// frame nothing is restored and the result names no view.
SideLayoutResult RestoreWindowLayout(CHALVDoc& doc, const std::string& drawingPath, char letter, bool singleView);

// The steps of an old binary drawing's open on the drawing's windows in
// the main frame: the side file's layout, the fit of the extents when the
// views were tiled afresh, the switch to 2-D the side file asks for, and
// the active view for the file's view settings.
class SideLayoutOpenHost : public OldBinaryOpenHost {
 public:
  // letter: 'B' for the side file of an old binary drawing, 'A' for that
  // of a text drawing.
  explicit SideLayoutOpenHost(char letter = 'B') : m_letter(letter) {}
  bool RestoreWindowLayout(CHALVDoc& doc, const std::string& path, bool kind2D) override;
  void FitBoxInAllViews(CHALVDoc& doc, const PointRecord& lower, const PointRecord& upper) override;
  void ShowReadDrawing(CHALVDoc& doc) override;
  CHALVView* ActiveView(CHALVDoc& doc) override;

 private:
  char m_letter;
};
