#pragma once
// The drawing's commands of the Selection Filter and Object Edit dialogs:
// 10647 shows or hides the Selection Filter dialog; 10688 (Drawing object
// edit) and 10689 run at once through the command engine, which shows the
// Object Edit dialog, and then hold the input for the dialog until it is
// hidden or closed.

#include <cstdint>

class CHALVDoc;
class CMainFrame;
class DocCommandEngine;

inline constexpr std::uint16_t kCmdSelectionFilter = 10647;
inline constexpr std::uint16_t kCmdDrawingObjectEdit = 10688;
inline constexpr std::uint16_t kCmdObjectEditSecond = 10689;

// False for another id.
bool RunObjectDialogCommand(CMainFrame& frame, CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine);
