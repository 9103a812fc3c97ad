#pragma once
// The style changes of the selected entities: what the style dialogs and
// the Info box's attribute sub-dialogs write. One set of values and one
// apply per dialog template; a sub-dialog and a style dialog differ only in
// where they open and in their start values (the *Start functions).
//
// Every apply follows one frame: nothing without a selection, without a
// ticked attribute or without a selected entity of the kind (no undo step
// then); the selection markers are erased, one undo step holds every
// changed entity, the entities of the kind are changed (others untouched),
// the box of what changed is repainted once in every view, the markers are
// drawn again. An entity that cannot be changed (its new text too long for
// the text store, no plane through its box) is skipped, the rest are
// written and the outcome says why once.
//
//   styleapply.cpp       the frame, line style, arrow, point mark, colour,
//                        material
//   styleapply_text.cpp  texts, dimensions, hatches
//
// Lengths in the values are drawing units (the stored ones divided by the
// drawing's DrawingUnit), angles degrees, as the dialogs show them.

#include <cstdint>
#include <optional>
#include <string>

class CHALVDoc;

struct StyleApplyOutcome {
  std::int32_t changed = 0;  // entities written
  std::int32_t skipped = 0;  // entities of the kind left as they were
  bool stepSaved = false;    // one undo step holds the change
  // Why entities were skipped (empty when none was), shown once.
  std::string problem;
};

// ---- Line style (template 8148) -------------------------------------------------
struct LineStyleValues {
  int lineType = -1;  // picture number 0 to 12; -1 none chosen
  double scale = 2.0;
  double width = 0.0;
  bool filled = false;  // the drawing's "FilledWideLine", always written
  bool applyType = false;
  bool applyScale = false;
  bool applyWidth = false;
};
inline constexpr int kLineTypePictures = 13;
// The style dialog's start: the last selected line-like entity in table
// order (line type -1 and width 0 when there is none).
LineStyleValues LineStyleStart(const CHALVDoc& doc);
// The sub-dialog's start: the first selected entity.
LineStyleValues LineStyleStartOfFirst(const CHALVDoc& doc);
// Sets the drawing's FilledWideLine and writes the ticked attributes and the
// fill switch into every selected line-like entity, the undo copies made in
// the same walk. Runs without a ticked box (the fill is always written).
StyleApplyOutcome ApplyLineStyle(CHALVDoc& doc, const LineStyleValues& values);

// ---- Arrow (template 8149) ------------------------------------------------------
// The pictures are the Info box's arrowhead entries (ui/infobox/
// dimensionlists.h: ArrowheadEntryOfCode, ArrowheadCodeOfEntry).
struct ArrowStyleValues {
  int picture = 0;
  double size = 2.0;
  bool applyType = false;
  bool applySize = false;
};
ArrowStyleValues ArrowStyleStart(const CHALVDoc& doc);  // the first selected arrow
StyleApplyOutcome ApplyArrowStyle(CHALVDoc& doc, const ArrowStyleValues& values);

// ---- Point mark (template 8152) -------------------------------------------------
inline constexpr int kPointMarkPictures = 4;
struct PointStyleValues {
  int style = 0;  // picture number 0 to 3 (stored as style + 1)
  double size = 2.0;
  bool applyType = false;
  bool applySize = false;
};
PointStyleValues PointStyleStart(const CHALVDoc& doc);  // the first selected point mark
StyleApplyOutcome ApplyPointStyle(CHALVDoc& doc, const PointStyleValues& values);

// ---- Text (template 8150) -------------------------------------------------------
struct TextStyleValues {
  std::string text;  // without font part
  double height = 2.0;
  std::string fontPart;  // the characters after character 20
  bool fontChosen = false;
  bool applyFont = false;
  bool applyText = false;
  bool applySize = false;
};
// The first selected text-bearing entity's content and height.
TextStyleValues TextStyleStart(const CHALVDoc& doc);
// currentFontPart: the font part a text without one takes (the current
// text font's). A text whose box width follows its new content is measured
// by the text engine's glyph advances in its own font.
StyleApplyOutcome ApplyTextStyle(CHALVDoc& doc, const TextStyleValues& values, const std::string& currentFontPart);
// A text's box (types 3 and 13) scaled about its first point, in its own
// plane, to the height (drawing units); z is left alone. False (nothing
// written) for a box of no height or one that spans no plane.
bool ResizeTextBox(CHALVDoc& doc, std::int32_t entity, double height);

// ---- Dimension (template 8151) --------------------------------------------------
inline constexpr int kAccuracyEntries = 23;
inline constexpr int kDefaultAccuracyEntry = 10;  // ".001"
struct DimensionStyleValues {
  double textSize = 2.0;
  int accuracyEntry = kDefaultAccuracyEntry;  // 0 to 22: accuracy entry - 7
  int arrowPicture = 0;
  int format = -1;  // 0 to 3; -1 none chosen
  std::string fontPart;
  bool fontChosen = false;
  bool applyFont = false;
  bool applySize = false;
  bool applyAccuracy = false;
  bool applyArrow = false;
  bool applyFormat = false;
};
// The first selected dimension's text size (the distance of its text
// anchors, its last two points) and number format.
DimensionStyleValues DimensionStyleStart(const CHALVDoc& doc);
StyleApplyOutcome ApplyDimensionStyle(CHALVDoc& doc, const DimensionStyleValues& values);

// ---- Hatch (template 8140) ------------------------------------------------------
struct HatchStyleValues {
  std::string patternName;  // the chosen list entry's name
  double scale = 1.0;       // as stored
  double angle = 0.0;       // degrees as shown
  bool applyPattern = false;
  bool applyScale = false;
  bool applyAngle = false;
};
StyleApplyOutcome ApplyHatchStyle(CHALVDoc& doc, const HatchStyleValues& values, bool geographicAngle);

// ---- Material (template 8154) ---------------------------------------------------
// The material the selected planes and grid headers share; nothing when
// they differ or none is selected.
std::optional<std::uint16_t> SharedSelectedMaterial(const CHALVDoc& doc);
// The material and its colour to the selected planes and grid headers.
StyleApplyOutcome ApplyMaterialStyle(CHALVDoc& doc, std::uint16_t material);

// ---- Colour and material of the whole selection ---------------------------------
// Colour 10671, 10115 and 12503: the colour to every selected entity.
StyleApplyOutcome ApplyColorToSelection(CHALVDoc& doc, std::int32_t color);
// 10500: the material and its colour to every selected entity; 12504: the
// material alone to the selected planes and grid headers.
StyleApplyOutcome ApplyMaterialToSelection(CHALVDoc& doc, std::uint16_t material, bool planesOnly);
