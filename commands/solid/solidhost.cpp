// The host of a drawing without windows: its own curve work.

#include "commands/solid/solidhost.h"

#include <array>

#include "platform/memory/memory.h"

struct SolidHost::OwnCurves {
  CurveExpansionState state;
  std::array<platform::MemBlockOwner, kSplineWorkArrays> arrays;
};

SolidHost::SolidHost() = default;
SolidHost::~SolidHost() = default;

CurveWork SolidHost::Curves() {
  if (!curves_) {
    curves_ = std::make_unique<OwnCurves>();
    for (auto& block : curves_->arrays)
      block.reset(platform::MemAlloc(platform::kMemMoveable | platform::kMemZeroInit,
                                     sizeof(double) * kSplineWorkDoubles));
  }
  CurveWork work;
  for (const auto& block : curves_->arrays) {
    if (!block) return work;  // without every array the expanders do nothing
  }
  work.state = &curves_->state;
  for (int i = 0; i < kSplineWorkArrays; ++i)
    work.splineArrays[static_cast<std::size_t>(i)] = curves_->arrays[static_cast<std::size_t>(i)].get();
  return work;
}
