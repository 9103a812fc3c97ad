#pragma once
// The object snap commands of the active drawing: chosen from a menu, a
// bar or a program a snap becomes the drawing's pending snap, which the
// next click applies; sent from its accelerator key it acts at once at the
// cursor. Every snap has a move form that only moves the cursor, and the
// Move Cursor Only switch turns the snap bar's buttons into the move forms.

#include <cstdint>

class CHALVDoc;
class CMainFrame;
class DocCommandEngine;
namespace platform {
class TextWindow;
}

// The keyboard focus a snap key meets: whether a window of the program
// holds it, and the bar edit field holding it, if one does (the key's
// character goes there instead).
struct SnapKeyFocus {
  bool anyWindow = false;
  platform::TextWindow* editField = nullptr;
};
// The frame's focus: the program is the active one, and the field of the
// coordinate or view bar with the focus.
SnapKeyFocus FrameKeyFocus(const CMainFrame& frame);

// The move form of a snap (10071 gives 10374, ...) and back; 0 when the id
// is no snap or no move form.
std::uint16_t SnapMoveForm(std::uint16_t snap);
std::uint16_t SnapOfMoveForm(std::uint16_t move);

// Runs a snap command for the drawing: the snaps, their move forms, the
// snap bar's buttons, Disable Snap Mode (10222) and Move Cursor Only
// (10676). The origin is the frame's command origin. False when the id is
// none of them.
bool RunSnapCommand(CMainFrame& frame, CHALVDoc& doc, std::uint16_t commandId, DocCommandEngine& engine,
                    const SnapKeyFocus& focus);
