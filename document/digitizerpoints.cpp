/*
 * Keeps one handler for the whole program and passes a command's entered points to it; setting an
 * empty handler makes handing on report false again.
 */
#include "document/digitizerpoints.h"

#include <utility>

namespace {

DigitizerPointsHandler& Handler() {
  static DigitizerPointsHandler handler;
  return handler;
}

}  // namespace

void SetDigitizerPointsHandler(DigitizerPointsHandler handler) { Handler() = std::move(handler); }

bool HandDigitizerPoints(CHALVDoc& doc, CHALVView* view, std::uint16_t commandId, const PointRecord* points,
                         std::int32_t count) {
  if (!Handler()) return false;
  Handler()(doc, view, commandId, points, count);
  return true;
}
