// The style applies that rewrite texts: texts, attributes and arc texts,
// dimensions and hatches.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/styleapply.h"
#include "commands/edit/stylepass.h"
#include "core/entitytypes.h"
#include "core/plane.h"
#include "dimtext/hvdim.h"
#include "dimtext/hvtext.h"
#include "document/textcontent.h"
#include "document/textpool.h"
#include "ui/infobox/dimensionlists.h"

namespace {

// Rewrites the stored strings and points of the selected texts, dimensions and hatches to take on
// the ticked attributes. Each apply first discards ticks without a usable value, then hands a
// per-entity lambda to stylepass::ApplyToEntities, which saves the undo step before the first
// lambda runs. Strings are split at the font marker, edited and joined again, and must fit the
// text store. A lambda that returns false has its entity counted as skipped and leaves the reason
// in a shared string, so the last reason wins; it reaches the outcome only when the frame reported
// no problem itself.
constexpr int kTextBoxPoints = 4;
constexpr std::size_t kTextStoreLimit = TextPool::kMaxLength;
// A dimension's settings: accuracy, arrowhead and format codes, each + 40.
constexpr std::size_t kAccuracyChar = 0;
constexpr std::size_t kArrowChar = 1;
constexpr std::size_t kFormatChar = 2;
// Keeps negative codes storable as characters: accuracy -7 becomes character 33, format 3 becomes
// character 43.
constexpr int kSettingsBias = 40;
// Entry 0 is accuracy code -7, the default entry 10 is code 3 and the last entry 22 is code 15.
constexpr int kAccuracyEntryBias = 7;
constexpr int kFormats = 4;
constexpr double kDegreesToRadians = 3.1415926535898 / 180.0;
constexpr double kGeographicQuarter = 90.0;

bool IsStyledText(unsigned type) {
  return type == kEntText3D || type == kEntText2D || type == kEntAttribute || type == kEntTextArc;
}
bool IsDimension(unsigned type) { return type >= kEntDimFirst && type <= kEntDimLast; }
bool IsBoxText(unsigned type) { return type == kEntText3D || type == kEntText2D; }

// The buffer starts zeroed, so the result is an empty string when nothing is written into it.
std::string WholeText(const CHALVDoc& doc, std::int32_t e) {
  char buffer[kTextStoreLimit + 2] = {};
  doc.GetEntityText(e, buffer);
  return buffer;
}

// hasMarker tells a text with an empty font part from one without a marker; only the latter takes
// the current font in ReplaceContent.
struct TextParts {
  std::string content;
  std::string fontPart;  // after the marker; empty when there is none
  bool hasMarker = false;
};

// Cuts at the first marker, so a further marker would stay inside the font part.
TextParts Split(const std::string& whole) {
  TextParts parts;
  const std::size_t at = whole.find(kTextFontSuffixMarker);
  if (at == std::string::npos) {
    parts.content = whole;
    return parts;
  }
  parts.content = whole.substr(0, at);
  parts.fontPart = whole.substr(at + 1);
  parts.hasMarker = true;
  return parts;
}

// Writes the marker even for an empty font part, so the length to check is content plus one plus
// font part.
std::string Join(const std::string& content, const std::string& fontPart) {
  return content + kTextFontSuffixMarker + fontPart;
}

std::string TooLongProblem() {
  char text[160];
  std::snprintf(text, sizeof text,
                "A text with its font part would be longer than %zu characters, the text store's limit: "
                "such texts were left as they were.",
                kTextStoreLimit);
  return text;
}

constexpr char kNoPlaneProblem[] = "A text whose box spans no plane was left as it was.";
constexpr char kDimensionProblem[] = "A dimension whose points could not take the change was left as it was.";

// The box of a text in the frame of its own plane; false when P0, P1, P2
// span none.
struct PlaneBox {
  PointRecord p[kTextBoxPoints]{};
  PlaneRotation rotation{};
};
// On success box.p holds coordinates in the plane's frame, no longer the drawing's. A caller that
// wants to store them must turn them back with the same box.rotation first; ApplyTextStyle only
// uses the result as a test.
bool BoxInPlane(const CHALVDoc& doc, const EntityRecord& r, PlaneBox& box) {
  if (r.pointCount < kTextBoxPoints) return false;
  doc.GetPointsRelative(box.p, kTextBoxPoints, r.firstPoint);
  double nx = 0.0;
  double ny = 0.0;
  double nz = 0.0;
  if (PlaneNormalFrom3Points(box.p[0], box.p[1], box.p[2], &nx, &ny, &nz, 0) != 0) return false;
  PlaneRotationFromNormal(nx, ny, nz, &box.rotation, 1);
  RotatePointsToPlane(box.p, kTextBoxPoints, box.rotation, 1, 0.0);
  return true;
}

// The text engine's width of a stored text (content and font part) in its
// own font; nothing when its font does not open.
std::optional<double> EngineWidth(CHALVDoc& doc, const std::string& whole, const EntityRecord& r) {
  CHVText engine(&doc, nullptr, whole, &r);
  if (!engine.HasFont()) return std::nullopt;
  return engine.MeasureWidth(1.0);
}

// The Text step of one entity: the new content with the entity's font part,
// a text's box widened by the ratio of the new and old advances. False
// (nothing written) with the problem set.
bool ReplaceContent(CHALVDoc& doc, std::int32_t e, const TextStyleValues& values, const std::string& currentFontPart,
                    std::string& problem) {
  EntityRecord r{};
  doc.GetEntityRecord(e, r);
  const TextParts old = Split(WholeText(doc, e));
  // A text keeps its own font part here, even an empty one; changing the font is left to
  // ReplaceFontPart.
  const std::string fontPart = old.hasMarker ? old.fontPart : currentFontPart;
  const std::string whole = Join(values.text, fontPart);
  // Checked before anything is written, so that returning false means the entity is untouched.
  if (whole.size() > kTextStoreLimit) {
    problem = TooLongProblem();
    return false;
  }
  PlaneBox box;
  bool rescale = false;
  // Only the two box texts have a width to adapt. An old text without content gives no width to
  // form a ratio with, so its box stays as it is.
  if (IsBoxText(r.entityType) && !old.content.empty()) {
    if (!BoxInPlane(doc, r, box)) {
      problem = kNoPlaneProblem;
      return false;
    }
    // Both widths are measured with the same font part, also when the old text had no marker, so
    // that their ratio reflects the content alone.
    const std::optional<double> oldWidth = EngineWidth(doc, Join(old.content, fontPart), r);
    const std::optional<double> newWidth = EngineWidth(doc, whole, r);
    if (oldWidth && newWidth && *oldWidth > 0.0) {
      // With an old width of 4 and a new one of 6, k is 1.5: a P1 that was 4 from P0 ends up 6
      // from it. P3 is moved from P2 in the same way, so the edge from P0 to P2, the text's
      // height, does not change.
      const double k = *newWidth / *oldWidth;
      PointRecord* p = box.p;
      p[1].x = p[0].x + k * (p[1].x - p[0].x);
      p[1].y = p[0].y + k * (p[1].y - p[0].y);
      p[3].x = p[2].x + k * (p[3].x - p[2].x);
      p[3].y = p[2].y + k * (p[3].y - p[2].y);
      rescale = true;
    }
  }
  // The string goes first because storing it can fail; the box is written only after it succeeded,
  // so the two never disagree.
  if (!ReplaceEntityString(doc, e, whole)) {
    problem = TooLongProblem();
    return false;
  }
  if (rescale) {
    RotatePointsFromPlane(box.p, kTextBoxPoints, box.rotation, 1, 0.0);
    doc.PutPointsRelative(box.p, kTextBoxPoints, r.firstPoint, 0);
    doc.UpdateEntityExtents(e, 1);
  }
  return true;
}

// The Font step: everything after the marker becomes the chosen font part.
bool ReplaceFontPart(CHALVDoc& doc, std::int32_t e, const std::string& fontPart, std::string& problem) {
  // Reads the stored text again, so content that ReplaceContent wrote just before is kept.
  const std::string whole = Join(Split(WholeText(doc, e)).content, fontPart);
  if (whole.size() > kTextStoreLimit || !ReplaceEntityString(doc, e, whole)) {
    problem = TooLongProblem();
    return false;
  }
  return true;
}

// The points of an entity relative to the origin.
std::vector<PointRecord> PointsOf(const CHALVDoc& doc, const EntityRecord& r) {
  std::vector<PointRecord> p(r.pointCount);
  if (r.pointCount > 0) doc.GetPointsRelative(p.data(), r.pointCount, r.firstPoint);
  return p;
}

// One infinite or NaN coordinate rejects the whole set, which keeps a failed dimension calculation
// out of the document.
bool AllFinite(const std::vector<PointRecord>& points) {
  for (const PointRecord& p : points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  return true;
}

}  // namespace

// ---- Texts ------------------------------------------------------------------------------

bool ResizeTextBox(CHALVDoc& doc, std::int32_t e, double height) {
  EntityRecord r{};
  doc.GetEntityRecord(e, r);
  if (r.pointCount < kTextBoxPoints) return false;
  double a = 0.0;
  double b = 0.0;
  double c = 0.0;
  doc.GetEntitySizeParams(r, a, b, c);
  // Written as a negated comparison so that a NaN height is refused as well as zero or a negative
  // one before the division.
  if (!(b > 0.0)) return false;
  const double ratio = height / b;
  PointRecord p[kTextBoxPoints]{};
  doc.GetPoints(p, kTextBoxPoints, r.firstPoint);
  PlaneRotation rotation{};
  // Only the 3-D text is turned into its plane; the 2-D text is scaled directly in the drawing's x
  // and y.
  if (r.entityType == kEntText3D) {
    double nx = 0.0;
    double ny = 0.0;
    double nz = 0.0;
    if (PlaneNormalFrom3Points(p[0], p[1], p[2], &nx, &ny, &nz, 1) != 0) return false;
    PlaneRotationFromNormal(nx, ny, nz, &rotation, 1);
    RotatePointsToPlane(p, kTextBoxPoints, rotation, 1, 0.0);
  }
  // About the first point in x and y; z stays.
  const PointRecord oldSecond = p[1];
  p[2].x = p[0].x + (p[2].x - p[0].x) * ratio;
  p[2].y = p[0].y + (p[2].y - p[0].y) * ratio;
  p[1].x = p[0].x + (p[1].x - p[0].x) * ratio;
  p[1].y = p[0].y + (p[1].y - p[0].y) * ratio;
  // P3 is scaled in two steps, first away from the old P1, then away from the new P2, so P2 must
  // be updated before. For a box (0,0), (4,0), (0,2), (4,2) and ratio 1.5 the corner is (4,3) and
  // P3 becomes (6,3), in line with P1 at (6,0) and P2 at (0,3).
  const double cornerX = oldSecond.x + (p[3].x - oldSecond.x) * ratio;
  const double cornerY = oldSecond.y + (p[3].y - oldSecond.y) * ratio;
  p[3].x = p[2].x + (cornerX - p[2].x) * ratio;
  p[3].y = p[2].y + (cornerY - p[2].y) * ratio;
  if (r.entityType == kEntText3D) RotatePointsFromPlane(p, kTextBoxPoints, rotation, 1, 0.0);
  doc.PutPoints(p, kTextBoxPoints, r.firstPoint, 1);
  doc.UpdateEntityExtents(e, 1);
  return true;
}

// Stops at the first entity that can hold text. Without one the defaults stand: empty text and
// height 2.
TextStyleValues TextStyleStart(const CHALVDoc& doc) {
  TextStyleValues v;
  for (const std::int32_t e : SelectedEntities(doc)) {
    if (!EntityTypeHasText(static_cast<int>(doc.GetEntityType(e)))) continue;
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    double a = 0.0;
    double c = 0.0;
    // The second size parameter is the height, the same one ResizeTextBox divides by.
    doc.GetEntitySizeParams(r, a, v.height, c);
    v.text = Split(WholeText(doc, e)).content;
    break;
  }
  return v;
}

StyleApplyOutcome ApplyTextStyle(CHALVDoc& doc, const TextStyleValues& values, const std::string& currentFontPart) {
  const bool writeFont = values.applyFont && values.fontChosen;
  // "Text Font" ticked with no font chosen writes nothing: no step.
  if (!doc.HasSelection() || (!writeFont && !values.applyText && !values.applySize)) return {};
  std::string problem;
  const double unit = doc.m_dDrawingUnit;
  StyleApplyOutcome outcome =
      stylepass::ApplyToEntities(doc, stylepass::SelectedOfKind(doc, IsStyledText), [&](std::int32_t e) {
        const unsigned type = doc.GetEntityType(e);
        // A text whose box spans no plane takes no new size: it is left
        // whole rather than half written.
        if (values.applySize && type == kEntText3D) {
          EntityRecord r{};
          doc.GetEntityRecord(e, r);
          PlaneBox box;
          if (!BoxInPlane(doc, r, box)) {
            problem = kNoPlaneProblem;
            return false;
          }
        }
        // The order matters: the content is measured in the font part the entity has before the
        // font step replaces it, and the size comes last so that it scales the box already widened
        // for the new content.
        if (values.applyText && !ReplaceContent(doc, e, values, currentFontPart, problem)) return false;
        // A font part that does not fit counts as a skip only when no new text was written;
        // otherwise the entity has changed and counts as such, while the problem is still
        // reported.
        if (writeFont && !ReplaceFontPart(doc, e, values.fontPart, problem) && !values.applyText) return false;
        if (values.applySize) {
          // An attribute keeps its height as line scale in stored units: 2.5 with a drawing unit
          // of 10 is written as 25. ResizeTextBox takes the drawing units as they are.
          if (type == kEntAttribute) doc.SetEntityLineScale(e, values.height * unit);
          else if (IsBoxText(type)) ResizeTextBox(doc, e, values.height);
        }
        return true;
      });
  if (outcome.problem.empty()) outcome.problem = problem;
  return outcome;
}

// ---- Dimensions ---------------------------------------------------------------------------

DimensionStyleValues DimensionStyleStart(const CHALVDoc& doc) {
  DimensionStyleValues v;
  for (const std::int32_t e : SelectedEntities(doc)) {
    if (!IsDimension(doc.GetEntityType(e))) continue;
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    const std::vector<PointRecord> p = PointsOf(doc, r);
    if (p.size() >= 2) {
      const PointRecord& a = p[p.size() - 2];
      const PointRecord& b = p[p.size() - 1];
      // Plan distance of the two anchors: 25 stored units apart with a drawing unit of 10 shows as
      // 2.5.
      v.textSize = std::hypot(b.x - a.x, b.y - a.y) / doc.m_dDrawingUnit;
    }
    const std::string text = WholeText(doc, e);
    if (text.size() > kFormatChar) {
      // Character 42 is format 2; character 44 would be 4, out of range, and shows as none chosen.
      const int format = text[kFormatChar] - kSettingsBias;
      v.format = format >= 0 && format < kFormats ? format : -1;
    }
    break;
  }
  return v;
}

StyleApplyOutcome ApplyDimensionStyle(CHALVDoc& doc, const DimensionStyleValues& values) {
  const bool writeFont = values.applyFont && values.fontChosen;
  // A ticked attribute whose value is out of range, such as format -1 for none chosen, counts as
  // not ticked, so it neither starts an undo step nor reaches the stored characters.
  const bool writeArrow = values.applyArrow && values.arrowPicture >= 0 && values.arrowPicture < kArrowheadEntries;
  const bool writeFormat = values.applyFormat && values.format >= 0 && values.format < kFormats;
  const bool writeAccuracy =
      values.applyAccuracy && values.accuracyEntry >= 0 && values.accuracyEntry < kAccuracyEntries;
  if (!doc.HasSelection() || (!writeFont && !values.applySize && !writeAccuracy && !writeArrow && !writeFormat))
    return {};
  std::string problem;
  CHALVView* view = doc.ActiveDrawingView();
  StyleApplyOutcome outcome =
      stylepass::ApplyToEntities(doc, stylepass::SelectedOfKind(doc, IsDimension), [&](std::int32_t e) {
        EntityRecord r{};
        doc.GetEntityRecord(e, r);
        std::string text = WholeText(doc, e);
        // The three setting characters and both text anchors must exist, since the steps below
        // index them directly.
        if (text.size() <= kFormatChar || r.pointCount < 2) {
          problem = kDimensionProblem;
          return false;
        }
        // The points and the settings are worked out first and written
        // together: a dimension is changed whole or not at all.
        std::vector<PointRecord> p = PointsOf(doc, r);
        if (values.applySize) {
          // Works on the local copy of the points; the document is not touched until every check
          // below has passed.
          CHVDim dim(&doc, view, text, &r);
          dim.SetTextHeight(p.data(), values.textSize * doc.m_dDrawingUnit);
        }
        // The settings are the first characters of the content, so they survive the exchange of
        // the font part. Done before the accuracy step, so that the CHVDim built there gets the
        // new font.
        if (writeFont) text = Join(Split(text).content, values.fontPart);
        if (writeAccuracy) {
          // Entry 10 gives accuracy 3, stored as character 43. Entry 4 gives -3, which an angular
          // dimension raises to 0.
          int accuracy = values.accuracyEntry - kAccuracyEntryBias;
          if (r.entityType == kEntDimFirst && accuracy < 0) accuracy = 0;  // angles
          CHVDim dim(&doc, view, text, &r);
          dim.RecenterText(p.data(), accuracy, text[kFormatChar] - kSettingsBias);
          text[kAccuracyChar] = static_cast<char>(accuracy + kSettingsBias);
        }
        if (writeArrow) text[kArrowChar] = static_cast<char>(ArrowheadCodeOfEntry(values.arrowPicture) + kSettingsBias);
        if (writeFormat) text[kFormatChar] = static_cast<char>(values.format + kSettingsBias);
        if (!AllFinite(p)) {
          problem = kDimensionProblem;
          return false;
        }
        if (text.size() > kTextStoreLimit) {
          problem = TooLongProblem();
          return false;
        }
        // With only the size ticked the string is the same and is not stored again. The points
        // follow only after the string was accepted.
        if (text != WholeText(doc, e) && !ReplaceEntityString(doc, e, text)) {
          problem = TooLongProblem();
          return false;
        }
        doc.PutPointsRelative(p.data(), static_cast<std::int32_t>(p.size()), r.firstPoint, 0);
        doc.UpdateEntityExtents(e, 1);
        return true;
      });
  if (outcome.problem.empty()) outcome.problem = problem;
  return outcome;
}

// ---- Hatches --------------------------------------------------------------------------------

StyleApplyOutcome ApplyHatchStyle(CHALVDoc& doc, const HatchStyleValues& values, bool geographicAngle) {
  const bool writePattern = values.applyPattern && !values.patternName.empty();
  if (!doc.HasSelection() || (!writePattern && !values.applyScale && !values.applyAngle)) return {};
  // A geographic angle counts from the vertical axis the other way round: 30 shown becomes 60
  // here.
  const double degrees = geographicAngle ? kGeographicQuarter - values.angle : values.angle;
  const double a = degrees * kDegreesToRadians;
  std::string problem;
  StyleApplyOutcome outcome = stylepass::ApplyToEntities(
      doc, stylepass::SelectedOfKind(doc, [](unsigned t) { return t == kEntHatch; }), [&](std::int32_t e) {
        EntityRecord r{};
        doc.GetEntityRecord(e, r);
        // The one step that can fail comes first, so a skipped hatch keeps its scale and angle
        // too.
        if (writePattern && !ReplaceEntityString(doc, e, values.patternName)) {
          problem = TooLongProblem();
          return false;
        }
        if (values.applyScale) doc.SetEntityLineScale(e, values.scale);
        // The angle is stored as a direction: the last point is put one unit from the first, for
        // 90 degrees at first plus (0, 1), and keeps its z. At least two points are needed, or the
        // first would be moved itself.
        if (values.applyAngle && r.pointCount >= 2) {
          PointRecord first{};
          PointRecord last{};
          const std::int32_t anglePoint = r.firstPoint + r.pointCount - 1;
          doc.GetPointsRelative(&first, 1, r.firstPoint);
          doc.GetPointsRelative(&last, 1, anglePoint);
          last.x = first.x + std::cos(a);
          last.y = first.y + std::sin(a);
          doc.PutPointsRelative(&last, 1, anglePoint, 0);
        }
        return true;
      });
  if (outcome.problem.empty()) outcome.problem = problem;
  return outcome;
}
