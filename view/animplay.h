#pragma once
// Playing the keyframe animation and a recorded walk-through in a view's
// window, frame by frame at the film rate (20 frames a second, none
// dropped): each frame is drawn with every entity in its own colour and put
// into the window at once. The loops run while the document's animation
// plays (the Stop button clears it) and the control's pump lets them go on
// (Esc ends a keyframe playback); with the document's repeat switch they
// start again. The selection is restored exactly afterwards.

#include <cstdint>
#include <functional>

class CHALVDoc;
class CHALVView;

struct PlaybackControl {
  // Handles the waiting messages; false once playback is to end.
  std::function<bool()> pump;
  // Shows the frame (or position) number in the animation bar.
  std::function<void(std::int32_t)> showFrame;
  // Frames per second each frame waits for (0: as fast as drawn).
  int rate = 20;
};

// The program's control: the application's message loop (Esc ends a
// keyframe playback when escapeEnds) and the main frame's animation bar.
PlaybackControl ProgramPlaybackControl(bool escapeEnds);

// Frames from the first keyframe's to the last keyframe's, both included;
// the frames shown. Nothing with fewer than two keyframes. The current
// frame is left at the last frame shown.
int PlayKeyframeAnimation(CHALVDoc& doc, CHALVView& view, const PlaybackControl& control);
// Positions 0 to count - 1 of the view's path; the positions shown. Nothing
// with fewer than two positions. The view is left at the last position.
int PlayWalkThrough(CHALVDoc& doc, CHALVView& view, const PlaybackControl& control);
