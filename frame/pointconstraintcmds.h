#pragma once
// The point-constraint commands: the angle commands and Fixed Distance set
// the main frame's constraint word that the next click obeys, and the J
// key's popup offers them at the mouse pointer.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/window.h"

class CHALVDoc;
class CMainFrame;

// The word's change for the command: an angle command replaces the whole
// word with its bit (ending Fixed Distance and any other angle), 10623
// toggles the fixed distance bit. Nothing while no command runs. False
// when the id is none of them.
bool ApplyConstraintCommand(std::uint16_t commandId, bool commandRunning, std::uint32_t& word);

// The popup's items: the commands that are not blocked, the offset angle in
// the "more" and "less" items and the fixed distance in its item; a
// separator goes only with the item it stands before.
std::vector<platform::MenuItem> ConstraintPopupItems(const std::function<bool(std::uint16_t)>& blocked,
                                                     double offsetAngleDegrees, double fixedDistance);

// The text of the Fixed Distance item with the distance (drawing units).
std::string FixedDistanceItemText(double fixedDistance);

// Runs the command on the frame's word (10625: shows the popup); false when
// the id is none of the point-constraint commands.
bool RunPointConstraintCommand(CMainFrame& frame, CHALVDoc& doc, std::uint16_t commandId);
