// The style applies of the selection: the frame's users for line styles,
// arrows, point marks, colours and materials.

#include "commands/edit/styleapply.h"

#include <cmath>

#include "commands/edit/stylepass.h"
#include "core/entitytypes.h"
#include "ui/infobox/dimensionlists.h"

namespace {

bool IsLineLike(unsigned type) { return IsCurveEntityType(static_cast<int>(type)) != 0; }

// Planes and grid headers only; a grid row is turned down even when it is selected along with its
// header.
bool TakesMaterial(unsigned type) { return type == kEntPlane || type == kEntGridHeader; }

// Selected entities of the types the predicate takes, from the summary.
template <typename Takes>
bool SummaryHolds(const CHALVDoc& doc, Takes&& takes) {
  // The per-type counts answer the question without a walk over the selection; the loop stops at
  // the first accepted type with a count above zero.
  const SelectionSummary& s = doc.GetSelectionSummary();
  for (unsigned type = 0; type < 256; ++type)
    if (takes(type) && s.TypeCount(type) > 0) return true;
  return false;
}

// An arrow's or a point mark's size: the last defining point lies the size
// along x from the one before it, at that point's y and its own z.
bool SetHeadSize(CHALVDoc& doc, std::int32_t e, double size) {
  EntityRecord r{};
  doc.GetEntityRecord(e, r);
  // With fewer than two points there is no pair to set: nothing is written, and false tells the
  // caller that this entity did not change.
  if (r.pointCount < 2) return false;
  // Index of the last point but one. With firstPoint 40 and pointCount 3 this is 41, so points 41
  // and 42 are read and written back.
  const std::int32_t first = r.firstPoint + r.pointCount - 2;
  PointRecord head[2]{};
  doc.GetPointsRelative(head, 2, first);
  // Only the last point moves. With the point before it at x 10 and a size of 2.5 it lands at x
  // 12.5. Its z stays as read.
  head[1].x = head[0].x + size;
  head[1].y = head[0].y;
  doc.PutPointsRelative(head, 2, first, 0);
  // The extents depend on the points, so they are renewed after the points are stored.
  doc.UpdateEntityExtents(e, 1);
  return true;
}

// The first selected entity whose type `takes` accepts; -1 when none.
template <typename Takes>
std::int32_t FirstSelectedOf(const CHALVDoc& doc, Takes&& takes) {
  // SelectedEntities gives table order, so the match returned is the one with the lowest index,
  // not the one picked first.
  for (const std::int32_t e : SelectedEntities(doc))
    if (takes(doc.GetEntityType(e))) return e;
  return -1;
}

// Stored lengths are divided by the drawing unit here and multiplied by it again in
// ApplyLineStyle: with a unit of 10, a stored scale of 25 is shown as 2.5. The filled flag comes
// from the document, not from the record.
LineStyleValues LineStyleOf(const CHALVDoc& doc, const EntityRecord& r) {
  LineStyleValues v;
  v.lineType = r.lineType;
  v.scale = r.lineScale / doc.m_dDrawingUnit;
  v.width = r.lineThickness / doc.m_dDrawingUnit;
  v.filled = doc.m_bFilledWideLine;
  return v;
}

}  // namespace

// ---- Line style --------------------------------------------------------------------

LineStyleValues LineStyleStart(const CHALVDoc& doc) {
  LineStyleValues v;
  v.filled = doc.m_bFilledWideLine;
  std::int32_t last = -1;
  // There is no early exit: each match overwrites the one before, so the line-like entity with the
  // highest index supplies the values.
  for (const std::int32_t e : SelectedEntities(doc))
    if (IsLineLike(doc.GetEntityType(e))) last = e;
  // Without a line-like entity the default values go back, with only the document's filled flag
  // set.
  if (last < 0) return v;
  EntityRecord r{};
  doc.GetEntityRecord(last, r);
  return LineStyleOf(doc, r);
}

// Reads the first selected entity whatever its type, where LineStyleStart looks for the last
// line-like one; that search is the fallback when no first entity is found.
LineStyleValues LineStyleStartOfFirst(const CHALVDoc& doc) {
  std::int32_t first = -1;
  if (!doc.FindFirstSelected(first)) return LineStyleStart(doc);
  EntityRecord r{};
  doc.GetEntityRecord(first, r);
  return LineStyleOf(doc, r);
}

StyleApplyOutcome ApplyLineStyle(CHALVDoc& doc, const LineStyleValues& values) {
  if (!doc.HasSelection()) return {};
  // The document's flag changes as soon as there is a selection, even if it holds nothing
  // line-like.
  doc.m_bFilledWideLine = values.filled;
  // The range is tested before the value is narrowed to eight bits. A type outside it is left out,
  // while scale, width and the filled flag can still be written.
  const bool writeType = values.applyType && values.lineType >= 0 && values.lineType < kLineTypePictures;
  const auto lineType = static_cast<std::int8_t>(values.lineType);
  const auto scale = static_cast<float>(values.scale * doc.m_dDrawingUnit);
  const auto width = static_cast<float>(values.width * doc.m_dDrawingUnit);
  const auto filled = static_cast<std::uint8_t>(values.filled ? 1 : 0);
  return stylepass::ApplyToRecords(
      doc, SummaryHolds(doc, IsLineLike), [](const EntityRecord& r) { return IsLineLike(r.entityType); },
      [&](EntityRecord& r) {
        if (writeType) r.lineType = lineType;
        if (values.applyScale) r.lineScale = scale;
        if (values.applyWidth) r.lineThickness = width;
        // Unlike the other three values this has no apply switch, so each line-like record takes
        // it.
        r.filled = filled;
      });
}

// ---- Arrow ----------------------------------------------------------------------------

ArrowStyleValues ArrowStyleStart(const CHALVDoc& doc) {
  ArrowStyleValues v;
  const std::int32_t arrow = FirstSelectedOf(doc, [](unsigned t) { return t == kEntArrow; });
  if (arrow < 0) return v;
  EntityRecord r{};
  doc.GetEntityRecord(arrow, r);
  // A line type below 1 gives -1, which ApplyArrowStyle refuses as a picture, so handing these
  // values back leaves the arrow's type alone.
  v.picture = r.lineType >= 1 ? ArrowheadEntryOfCode(r.lineType) : -1;
  if (r.pointCount >= 2) {
    PointRecord head[2]{};
    doc.GetPointsRelative(head, 2, r.firstPoint + r.pointCount - 2);
    // The inverse of SetHeadSize: points at x 10 and 12.5 with a drawing unit of 0.5 give 5. The
    // difference keeps its sign.
    v.size = (head[1].x - head[0].x) / doc.m_dDrawingUnit;
  }
  return v;
}

StyleApplyOutcome ApplyArrowStyle(CHALVDoc& doc, const ArrowStyleValues& values) {
  const bool writeType = values.applyType && values.picture >= 0 && values.picture < kArrowheadEntries;
  if (!doc.HasSelection() || (!writeType && !values.applySize)) return {};
  const double size = values.size * doc.m_dDrawingUnit;
  const int code = ArrowheadCodeOfEntry(values.picture);
  return stylepass::ApplyToEntities(doc, stylepass::SelectedOfKind(doc, [](unsigned t) { return t == kEntArrow; }),
                                    [&](std::int32_t e) {
                                      bool wrote = false;
                                      if (writeType) wrote = doc.SetEntityLineType(e, code) != 0;
                                      // SetHeadSize stands left of the || so that it runs even
                                      // when the type was already written; the other way round it
                                      // would be skipped.
                                      if (values.applySize) wrote = SetHeadSize(doc, e, size) || wrote;
                                      return wrote;
                                    });
}

// ---- Point mark -----------------------------------------------------------------------

PointStyleValues PointStyleStart(const CHALVDoc& doc) {
  PointStyleValues v;
  const std::int32_t mark = FirstSelectedOf(doc, [](unsigned t) { return t == kEntPointMark; });
  if (mark < 0) return v;
  EntityRecord r{};
  doc.GetEntityRecord(mark, r);
  // Styles count from 0 and stored line types from 1: a stored 3 is style 2, and ApplyPointStyle
  // adds the 1 again.
  v.style = r.lineType - 1;
  if (r.pointCount >= 2) {
    PointRecord p[2]{};
    doc.GetPoints(p, 2, r.firstPoint + r.pointCount - 2);
    // The distance in space between the last two points, so its direction does not matter: offsets
    // of 3, 4 and 0 give 5 before the division by the unit.
    v.size = std::sqrt((p[1].x - p[0].x) * (p[1].x - p[0].x) + (p[1].y - p[0].y) * (p[1].y - p[0].y) +
                       (p[1].z - p[0].z) * (p[1].z - p[0].z)) /
             doc.m_dDrawingUnit;
  }
  return v;
}

StyleApplyOutcome ApplyPointStyle(CHALVDoc& doc, const PointStyleValues& values) {
  const bool writeType = values.applyType && values.style >= 0 && values.style < kPointMarkPictures;
  if (!doc.HasSelection() || (!writeType && !values.applySize)) return {};
  const double size = values.size * doc.m_dDrawingUnit;
  return stylepass::ApplyToEntities(doc,
                                    stylepass::SelectedOfKind(doc, [](unsigned t) { return t == kEntPointMark; }),
                                    [&](std::int32_t e) {
                                      bool wrote = false;
                                      if (values.applySize) wrote = SetHeadSize(doc, e, size);
                                      // The call comes before || wrote, so the style is set
                                      // whether or not the size was written.
                                      if (writeType) wrote = doc.SetEntityLineType(e, values.style + 1) != 0 || wrote;
                                      return wrote;
                                    });
}

// ---- Colour and material ------------------------------------------------------------------

StyleApplyOutcome ApplyColorToSelection(CHALVDoc& doc, std::int32_t color) {
  if (!doc.HasSelection()) return {};
  return stylepass::ApplyToRecords(
      doc, true, [](const EntityRecord&) { return true; }, [&](EntityRecord& r) { r.color = color; }, true);
}

// With planesOnly, planes and grid headers take the material and keep their colour. Without it,
// the type test accepts every record and the material's colour is written too.
StyleApplyOutcome ApplyMaterialToSelection(CHALVDoc& doc, std::uint16_t material, bool planesOnly) {
  if (!doc.HasSelection()) return {};
  const std::int32_t color = doc.GetMaterialColor(material);
  return stylepass::ApplyToRecords(
      doc, !planesOnly || SummaryHolds(doc, TakesMaterial),
      [&](const EntityRecord& r) { return !planesOnly || TakesMaterial(r.entityType); },
      [&](EntityRecord& r) {
        r.material = material;
        if (!planesOnly) r.color = color;
      },
      !planesOnly);
}

// An empty result has two meanings: no selected plane or grid header, or differing materials.
// Materials 4, 4 and 7 end the loop at the third.
std::optional<std::uint16_t> SharedSelectedMaterial(const CHALVDoc& doc) {
  std::optional<std::uint16_t> shared;
  for (const std::int32_t e : SelectedEntities(doc)) {
    if (!TakesMaterial(doc.GetEntityType(e))) continue;
    const std::uint16_t m = doc.GetEntityMaterial(e);
    if (shared && *shared != m) return std::nullopt;
    shared = m;
  }
  return shared;
}

// Reaches the same kinds as ApplyMaterialToSelection with planesOnly, but writes the material's
// colour as well.
StyleApplyOutcome ApplyMaterialStyle(CHALVDoc& doc, std::uint16_t material) {
  if (!doc.HasSelection()) return {};
  const std::int32_t color = doc.GetMaterialColor(material);
  // Grid rows and other kinds take no material: without a plane or grid
  // header nothing is changed and no step is made.
  return stylepass::ApplyToRecords(
      doc, SummaryHolds(doc, TakesMaterial), [](const EntityRecord& r) { return TakesMaterial(r.entityType); },
      [&](EntityRecord& r) {
        r.material = material;
        r.color = color;
      });
}
