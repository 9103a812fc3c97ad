#pragma once
// Settings that values supplied ahead of a command (typed lines, command
// files, macro programs and automation calls) set and that no option box of
// the program keeps yet; the commands that use them read them here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The show switches of hidden-line removal and of shading, in the order
// the parameters name them.
struct StagedShowSwitches {
  std::int32_t showText = 0;
  std::int32_t showDimension = 0;
  std::int32_t showLines = 0;
  std::int32_t showArrow = 0;
};

struct StagedSettings {
  // Longest texts the fields keep (longer supplied texts are cut).
  static constexpr std::size_t kCurrentTextMax = 259;     // the text engine's working text
  static constexpr std::size_t kTextBlockMax = 4095;       // the text block's supplied lines together
  static constexpr std::size_t kToleranceTextMax = 259;    // as the settings file keeps it

  // ---- Files ----
  std::int32_t saveBeforeClosing = 1;  // Close saves a modified drawing first
  std::int32_t namedToolboxShow = -1;  // show named toolbox: 1 show, 0 hide, -1 toggle (at start)
  std::int32_t selectAfterLoading = 0;
  std::int32_t saveAs2D = 0;
  std::int32_t saveDouble = 0;
  std::int32_t saveHidden = 0;
  std::int32_t saveSelectedOnly = 0;
  std::int32_t saveWithHandles = 0;

  // ---- Creation ----
  double tangentCircleRadius = 160.0;
  double perpendicularLength = 400.0;  // Perpendicular from a Line, world units
  std::int32_t textCreationMode = 0;
  double textLineSpacing = 0.0;        // extra space between lines, times the text height
  // The text the text, pullout and balloon commands place.
  std::string currentText;

  // ---- Editing ----
  std::int32_t mirrorSwitch = 0;
  float circularArrayOffset = 0.0f;
  std::int32_t circularArrayPerpendicular = 0;
  float sweepOffset = 0.0f;
  std::int32_t arrayPerpendicular = 0;
  std::int32_t extrudePerpendicular = 0;

  // ---- Hidden-line removal and shading ----
  StagedShowSwitches hideShow;
  std::int32_t hideRangeType = 0;
  StagedShowSwitches shadeShow;
  std::int32_t shadeRangeType = 0;
  std::int32_t shadeMode = 1;
  std::int32_t shadeSwitch = 0;
  // Command 12508's own switches and its fifth one.
  StagedShowSwitches sectionShow;
  std::int32_t sectionFifthSwitch = 0;

  // ---- Dimensions ----
  std::int32_t staticDimension = 0;  // the dimension creation switch
};
