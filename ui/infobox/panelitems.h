#pragma once
// The owner-drawn items and small read-outs the Info box panels share with
// the attribute dialogs: the "Same As" button, the arrowhead and point-mark
// style entries, the hatch pattern button; the area read-out, the smooth
// button's caption and its switch.

#include <cstdint>
#include <string>

class CHALVDoc;
class CMainFrame;
namespace platform {
class Dialog;
struct DrawItem;
}  // namespace platform

// The "Same As" button: its picture centred on a raised face.
void DrawSameAsButton(const platform::DrawItem& item);
// An arrowhead entry of a list: item 0 to 11 (the list's order) on white,
// inverted while selected. False (nothing drawn) for another item.
bool DrawArrowStyleItem(const platform::DrawItem& item);
// A point-mark style entry: item 0 to 3 (plus, plus in a square, plus in a
// circle, plus in a square with its diagonals), centred across the entry
// at its top on white, inverted while selected. False for another item.
bool DrawPointMarkStyleItem(const platform::DrawItem& item);
// The picture of picture number 0 to 3 of the point-mark entries (-1 for
// another), and the point-mark style stored for it (the number plus 1).
int PointMarkStylePicture(int item);
// The hatch pattern button: light grey while disabled, else the pattern of
// that name (the first of the frame's table that matches exactly) fitted to
// the button's height; nothing but the border without an active drawing,
// for an empty name or a name not in the table.
void DrawHatchPatternItem(const platform::DrawItem& item, const std::string& name, CMainFrame& frame);

// The area read-out of an entity in the static `controlId`: the area the
// solid kernel measures for it (its closed polygon, circles and curves
// expanded), in drawing units squared with two decimals; left empty when
// the kernel's work tables could not be had.
void ShowEntityArea(platform::Dialog& window, int controlId, CHALVDoc& doc, std::int32_t entity);

// The smooth button's caption for GetSelectionSmoothState: "False" (0),
// "True" (1), "Partial" (2).
std::string SmoothStateText(int state);
// The smooth switch of the selection: when none is smooth every selected
// entity becomes smooth, else none does; one undo step, the selection
// drawn again. The new state (0 or 1).
int ToggleSelectionSmooth(CHALVDoc& doc);
