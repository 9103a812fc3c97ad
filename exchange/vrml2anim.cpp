/*
 * Computes the position, rotation and scale keys of moving entities from the drawing's keyframes.
 * The three key methods all go through Movement, which undoes the entity's first pose and applies
 * its pose at the key, and then each reads its own part of that matrix. TrackOf keeps the search
 * results and movements of one entity at a time, so asking all keys of an entity before the next
 * one avoids repeated work. These caches change inside const methods, so threads must not share an
 * object.
 */
#include "exchange/vrml2anim.h"

#include <algorithm>
#include <cmath>

#include "core/vecmath.h"

namespace {

// Length of the first column of the 3x3 part; it stands for the whole scale because the scale is
// taken as uniform.
double ColumnScale(const double* m) { return std::sqrt(m[0] * m[0] + m[4] * m[4] + m[8] * m[8]); }

}  // namespace

Vrml2Animation::Vrml2Animation(const KeyframeArray& frames) : m_frames(frames), m_index(frames) {}

double Vrml2Animation::KeyFraction(int key) const {
  return KeyCount() > 1 ? static_cast<double>(key) / (KeyCount() - 1) : 0.0;
}

double Vrml2Animation::CycleInterval() const {
  if (m_frames.empty()) return 0.0;
  // Keyframes at frames 0 and 60 give 3 seconds. The difference is taken in double, and a single
  // keyframe gives 0.
  return (static_cast<double>(m_frames.back().frame) - m_frames.front().frame) / 20.0;
}

bool Vrml2Animation::IsAnimated(std::int32_t entity) const {
  const Track& track = TrackOf(entity);
  return track.first >= 0 && track.last >= 0 && track.first != track.last;
}

bool Vrml2Animation::FirstMatrix(std::int32_t entity, double* out16) const {
  int slot = -1;
  const int first = m_index.Holder(0, KeyCount(), 1, entity, &slot);
  if (first < 0) return false;
  CopyMatrix4(m_index.Slots(first).Matrix(slot), out16);
  return true;
}

// The reference is to the one cached track, so a call for another entity overwrites what it shows.
const Vrml2Animation::Track& Vrml2Animation::TrackOf(std::int32_t entity) const {
  if (m_track.entity == entity) return m_track;
  m_track = Track{};
  m_track.entity = entity;
  int slot = -1;
  m_track.first = m_index.Holder(0, KeyCount(), 1, entity, &slot);
  if (m_track.first >= 0) InvertMatrix4(m_index.Slots(m_track.first).Matrix(slot), m_track.inverse);
  m_track.last = m_index.Holder(KeyCount() - 1, -1, -1, entity, &slot);
  const auto keys = static_cast<std::size_t>(KeyCount());
  m_moved.resize(16 * keys);
  // The resize above may leave the previous entity's numbers in m_moved; clearing the known flags
  // is what keeps them from being used.
  m_movedKind.assign(keys, Key::kRest);
  m_movedKnown.assign(keys, false);
  return m_track;
}

Vrml2Animation::Key Vrml2Animation::Movement(std::int32_t entity, int key, double* out16) const {
  const Track& track = TrackOf(entity);
  // With keyframes 2 and 5 as first and last, keys 0 to 2 rest, 3 to 5 are computed and 6 onwards
  // keep. An entity that does not move rests at every key, so this test comes before the one for
  // kKeep.
  if (track.first < 0 || track.last < 0 || track.first == track.last || key <= track.first) return Key::kRest;
  if (key > track.last) return Key::kKeep;
  // The three keys of an index share their movement: it is found once.
  double* moved = m_moved.data() + 16 * static_cast<std::size_t>(key);
  Key& kind = m_movedKind[static_cast<std::size_t>(key)];
  if (!m_movedKnown[static_cast<std::size_t>(key)]) {
    // Set before the attempt, so a key without a usable matrix is not tried again for the next two
    // values.
    m_movedKnown[static_cast<std::size_t>(key)] = true;
    kind = Key::kRest;
    if (EntityMatrixAtKeyframe(m_frames, m_index, key, entity, moved)) {
      MultiplyMatrix4(moved, track.inverse);
      kind = std::all_of(moved, moved + 16, [](double v) { return std::isfinite(v); }) ? Key::kMove : Key::kRest;
    }
  }
  // The matrix means something only with kMove; for kRest it may hold leftovers, and the early
  // returns above do not write it at all.
  CopyMatrix4(moved, out16);
  return kind;
}

void Vrml2Animation::Vrml2PositionKey(std::int32_t entity, int key, double* xyz) const {
  double m[16];
  switch (Movement(entity, key, m)) {
    case Key::kKeep: return;
    case Key::kRest: xyz[0] = xyz[1] = xyz[2] = 0.0; return;
    case Key::kMove:
      // The turn and the scale act about the origin, so the translation
      // is the movement's whole one, the first pose's own included.
      xyz[0] = m[3];
      xyz[1] = m[7];
      xyz[2] = m[11];
      return;
  }
}

void Vrml2Animation::Vrml2RotationKey(std::int32_t entity, int key, double* axisAngle) const {
  double m[16];
  const Key kind = Movement(entity, key, m);
  if (kind == Key::kKeep) return;
  // The rest value goes in first, so each early return below leaves a unit axis with angle 0.
  axisAngle[0] = 1.0;
  axisAngle[1] = axisAngle[2] = axisAngle[3] = 0.0;
  if (kind == Key::kRest) return;
  m[3] = m[7] = m[11] = 0.0;
  bool turns = false;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (r != c && std::fabs(m[4 * r + c]) >= kKeyframeEps) turns = true;
  const double s = ColumnScale(m);
  if (!turns || !(s > 0.0)) return;
  // The axis is the one the angle turns about (right-handed), so a
  // clockwise turn seen from +z gets an axis towards -z.
  const AxisTurn turn = TurnOfMatrix(m, s);
  if (std::fabs(turn.angle) < kKeyframeEps) return;
  axisAngle[0] = turn.axis.x;
  axisAngle[1] = turn.axis.y;
  axisAngle[2] = turn.axis.z;
  axisAngle[3] = turn.angle;
}

void Vrml2Animation::Vrml2ScaleKey(std::int32_t entity, int key, double* factor) const {
  double m[16];
  switch (Movement(entity, key, m)) {
    case Key::kKeep: return;
    case Key::kRest: *factor = 1.0; return;
    case Key::kMove: {
      // A first pose at scale 2 and a key pose at scale 3 give 1.5, since the movement is relative
      // to the first pose.
      const double s = ColumnScale(m);
      *factor = s > 0.0 ? s : 1.0;
      return;
    }
  }
}
