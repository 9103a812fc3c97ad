#pragma once
// The animated drawing of the playback and film tests: one line in the
// animation mode, keyed at frame 0 where it stands and at `lastKeyframe`
// 50 units to the right; nothing selected afterwards.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/vecmath.h"
#include "document/halvdoc.h"
#include "document/keyframes.h"
#include "view/halvview.h"

namespace viewtest {

inline constexpr double kLineMove = 50.0;

inline void AddLineMovingUntil(CHALVDoc& doc, CHALVView& view, std::int32_t lastKeyframe) {
  doc.m_bAnimationMode = true;
  PointRecord pts[2]{};
  view.ClientToWorldOnPlane(platform::IntPoint{20, 75}, pts[0]);
  view.ClientToWorldOnPlane(platform::IntPoint{60, 75}, pts[1]);
  ASSERT_EQ(doc.AddEntity(kEntVector, pts, 2, std::string(), 0), 1);
  doc.SetEntityColor(0, 0x020000FF);
  doc.ClearSelection(kMarkSelected);
  for (const std::int32_t f : {0, lastKeyframe}) {
    if (f == lastKeyframe) {
      double m[16];
      IdentityMatrix4(m);
      m[3] = kLineMove;
      ASSERT_TRUE(doc.m_entityMatrices.AddSlot());
      doc.m_entityMatrices.SetLast(0, m);
      AnimationTransform t = ResetAnimationTransform();
      t.translation.x = kLineMove;
      doc.SetEntityFlags(0, kMarkSelected);
      doc.SetAnimationTransform(t);
    }
    doc.m_animation.frame = f;
    doc.RecordKeyframe();
  }
  doc.SetEntityFlags(0, 0);
}

}  // namespace viewtest
