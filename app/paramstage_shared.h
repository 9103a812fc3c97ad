#pragma once
// What the two supplied-value stages (pending parameters of typed commands
// and macros, automation parameters) write the same way: the settings that
// both reach through one conversion.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CHALVApp;
class CHALVDoc;

namespace paramstage {

// The text cut to at most `maximum` characters (the size of its field).
std::string CutToField(std::string_view text, std::size_t maximum);

// A 32-bit integer from a number: truncated toward zero, held to the range
// of the type (a supplied number may be anything).
std::int32_t TruncateToInt(double value);

// The face name of the current text font, cut to its field; an empty name
// changes nothing.
void SetTextFontFace(CHALVApp& app, std::string_view face);
// The general text size and the current document's copy.
void SetTextSize(CHALVApp& app, CHALVDoc* current, double size);
// The circles' Draw As: 0 neither, 1 as lines, 2 in the plane; any other
// value changes nothing.
void SetCircleDrawAs(CHALVApp& app, std::int32_t mode);
// The polygons' creation mode: 2 shapes as planes, 0 as lines, others nothing.
void SetShapeCreateAs(CHALVApp& app, std::int32_t mode);
// The fixed-scale setting of pasting, moving, merging and loading, and the
// current document's copy.
void SetFixedScale(CHALVApp& app, CHALVDoc* current, std::int32_t value);
// Layer n of the document marked for saving (layers 0 to 255).
void MarkLayerForSaving(CHALVDoc* doc, std::int32_t layer);
// One-shot flag n set (1 to 99; others are skipped).
void SetOneShotFlag(CHALVApp& app, std::int32_t n);
// Selection Rotate with an axis of 0 to 5 runs as its sub-command of that
// axis (the document's current command changes); other axes leave the
// command as it is. The id the command runs as.
std::uint16_t SelectRotateVariant(CHALVDoc* doc, std::uint16_t commandId, std::int32_t axis);
// The orientation switch (a byte) and the facet count of a solid
// primitive: each solid has settings of its own.
std::uint8_t& SolidOrientation(CHALVApp& app, std::uint16_t commandId);
std::int32_t& SolidFacetCount(CHALVApp& app, std::uint16_t commandId);
// Places of the corner and edge radii among the fillet sizes.
inline constexpr std::size_t kFilletCornerSlot = 2;
inline constexpr std::size_t kFilletEdgeSlot = 3;  // and the next one

// The dimension family: each command's kind of text settings and its
// decoration set.
enum DimTextField { kDimFormat, kDimLocation, kDimOrientation, kDimPrecision };
struct DimFamilyMember {
  std::uint16_t commandId;
  int textKind;   // index into DimensionStyle::m_text
  int affixKind;  // index into DimensionStyle::m_affixes and m_tolerance; -1 none
};
const DimFamilyMember* FindDimFamilyMember(std::uint16_t commandId);
// Index of the pullout's text settings.
inline constexpr int kDimTextKindLinear = 0;
inline constexpr int kDimTextKindPullout = 7;
// One text setting of a kind, with the current document's copy where the
// kind has one (linear format and precision, angular precision).
void SetDimText(CHALVApp& app, CHALVDoc* current, int textKind, DimTextField field, std::int32_t value);

}  // namespace paramstage
