#pragma once
// CHALVCmdSave: the creation executor. The command engine makes one on the
// stack when a drawing command has its points and calls the command's
// builder; the previews call its computations with the entered points and
// the cursor point. It owns nothing.

#include <cstdint>

#include "core/records.h"

class CHALVDoc;

class CHALVCmdSave {
 public:
  explicit CHALVCmdSave(CHALVDoc* document);
  CHALVCmdSave(const CHALVCmdSave&) = delete;
  CHALVCmdSave& operator=(const CHALVCmdSave&) = delete;

  // Perpendicular Plane (10323): P0 picks a line, curve or circle in the
  // active view, P1 (moved onto that entity) is the centre of a square of
  // the perpendicular plane width at right angles to the picked segment.
  // 1 with the closed square in points 0 to 4 and count 5; 0 (nothing
  // written) with fewer than two points, nothing under P0, or P1 off that
  // entity. points needs room for 5 records.
  int ComputePerpendicularPlane(std::uint16_t commandId, PointRecord* points, std::int32_t& count);

 private:
  CHALVDoc* m_pDocument;
};
