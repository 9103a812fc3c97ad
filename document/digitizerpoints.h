#pragma once
// Points of the drawing that lay out a digitizer menu: Digitizer Menu
// Create (10531, three points: two corners and the reference point) and the
// cell command (10538, two corners) hand their entered points to whoever
// keeps the menus (the main frame's digitizer menus), which sets itself
// here. Without one the points are dropped.

#include <cstdint>
#include <functional>

#include "core/records.h"

class CHALVDoc;
class CHALVView;

using DigitizerPointsHandler =
    std::function<void(CHALVDoc& doc, CHALVView* view, std::uint16_t commandId, const PointRecord* points,
                       std::int32_t count)>;

void SetDigitizerPointsHandler(DigitizerPointsHandler handler);
// Hands the points on; false without a handler.
bool HandDigitizerPoints(CHALVDoc& doc, CHALVView* view, std::uint16_t commandId, const PointRecord* points,
                         std::int32_t count);
