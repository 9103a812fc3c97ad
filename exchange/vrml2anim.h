#pragma once
// The key-frame animation as the VRML 2.0 export writes it: which entities
// move, and for each key (one per keyframe of the drawing, at the fractions
// q / (K - 1)) the translation, turn and uniform scale that carry an
// entity from its pose at its first keyframe to its pose at that keyframe's
// frame, as playback shows it there. Values are in drawing units and the
// drawing's right-handed axes; the writer scales and mirrors them.
//
// The keyframes' blocks stay locked while an object lives: the drawing's
// keyframes must not change meanwhile.

#include <cstdint>
#include <vector>

#include "document/keyframes.h"

class Vrml2Animation {
 public:
  explicit Vrml2Animation(const KeyframeArray& frames);

  int KeyCount() const { return static_cast<int>(m_frames.size()); }
  // q / (K - 1).
  double KeyFraction(int key) const;
  // The whole animation's length in seconds at 20 frames a second.
  double CycleInterval() const;
  // Its first and last keyframes exist and differ.
  bool IsAnimated(std::int32_t entity) const;
  // The entity's matrix at its first keyframe; false when none holds it.
  bool FirstMatrix(std::int32_t entity, double* out16) const;

  // Each key leaves its value as it was for a key after the entity's last
  // keyframe (the caller passes the previous key's value in, keys in
  // ascending order); keys up to its first keyframe are the rest values.
  // The translation (x, y, z) applied after the turn and the scale.
  void Vrml2PositionKey(std::int32_t entity, int key, double* xyz) const;
  // Axis x, y, z (unit) and the angle, 0 to pi, turning right-handed about it.
  void Vrml2RotationKey(std::int32_t entity, int key, double* axisAngle) const;
  // The uniform scale.
  void Vrml2ScaleKey(std::int32_t entity, int key, double* factor) const;

 private:
  enum class Key { kRest, kKeep, kMove };
  // The movement from the entity's first pose to key `key`'s, with the
  // translation in elements 3, 7 and 11.
  Key Movement(std::int32_t entity, int key, double* out16) const;
  // An entity's first and last keyframes and its first pose's inverse,
  // found once for the keys the writer asks one after another.
  struct Track {
    std::int32_t entity = -1;
    int first = -1;
    int last = -1;
    double inverse[16] = {};
  };
  const Track& TrackOf(std::int32_t entity) const;

  const KeyframeArray& m_frames;
  HolderIndex m_index;
  mutable Track m_track;
  // The tracked entity's movement at each key, found when first asked
  // (the position, turn and scale keys of an index share it).
  mutable std::vector<double> m_moved;
  mutable std::vector<Key> m_movedKind;
  mutable std::vector<bool> m_movedKnown;
};
