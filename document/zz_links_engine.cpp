// Least versions of routines other owners write, so that the engine links.

#include "core/pointbuffer.h"
#include "core/records.h"
#include "document/halvdoc.h"

// Line (10025) builds one Vector from its two entered points; no other
// executor exists here, and those commands do nothing.
int CHALVDoc::CompleteDrawingCommand(int commandId) {
  constexpr int kCmdLine = 10025;
  if (commandId != kCmdLine) return 0;
  std::vector<PointRecord> points(PointWorkBuffer::kCapacity);
  std::int32_t count = 0;
  CopyCommandPoints(points.data(), count);
  if (count < 2) return 0;
  return AddEntity(kEntVector, points.data(), 2, std::string(), 0);
}

// No immediate command has its executor here: nothing is done.
int CHALVDoc::DispatchCommand(int commandId, int argument) {
  (void)commandId;
  (void)argument;
  return 0;
}

int CHALVDoc::DrawSelectionHandles(int mode) {
  (void)mode;
  return HasSelection() ? 1 : 0;
}

void CHALVDoc::DrawEnteredPoints() {}
