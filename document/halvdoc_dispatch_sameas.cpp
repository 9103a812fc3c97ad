// Same As: the attribute set taken from a template entity and carried over
// to the selected entities, by the template's kind and each entity's kind.

#include <cmath>
#include <numbers>
#include <string>

#include "core/plane.h"
#include "core/pointbuffer.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "document/textcontent.h"
#include "document/undostore.h"
#include "view/pick.h"

namespace {

// The undo step under which the selected entities are copied before an
// attribute change (the layer list's id).
constexpr std::uint16_t kAttributeUndoStep = 2927;
// Marks the font part at the end of a stored text.
constexpr char kFontSuffixMarker = '\x14';
// Defining points of a text's box that the size change scales.
constexpr int kTextBoxPoints = 4;

// The group decides which pass of StyleCopier handles a template and which entities that pass
// restyles. Layer and colour go across groups, the rest only within one.
enum class Kind { kNone, kLineLike, kArrow, kText, kDimension, kHatch, kPointMark, kSurface };

// Dimensions are a range of type codes, so they are tested in the default branch after the single
// types. A code outside the cases and the range gives kNone.
Kind KindOfType(unsigned type) {
  switch (type) {
    case kEntVector:
    case kEntEllipse:
    case kEntCurve:
    case kEntEllipseArc:
    case kEntBezier:
    case kEntBezierCurve:
    case kEntCircleArc:
      return Kind::kLineLike;
    case kEntArrow:
      return Kind::kArrow;
    case kEntText3D:
    case kEntText2D:
    case kEntAttribute:
    case kEntTextArc:
      return Kind::kText;
    case kEntHatch:
      return Kind::kHatch;
    case kEntPointMark:
      return Kind::kPointMark;
    case kEntPlane:
    case kEntGridHeader:
    case kEntGridRow:
      return Kind::kSurface;
    default:
      return type >= kEntDimFirst && type <= kEntDimLast ? Kind::kDimension : Kind::kNone;
  }
}

// A surface or a member of a solid takes the template's material.
bool IsSurfaceLike(const EntityRecord& r) { return KindOfType(r.entityType) == Kind::kSurface || r.solid != 0; }

// Entities of no kind group are left as they are.
bool HasKind(const EntityRecord& r) { return KindOfType(r.entityType) != Kind::kNone || r.solid != 0; }

// The text's characters up to its font part, and its font part.
std::string TextBody(const std::string& text) { return text.substr(0, text.find(kFontSuffixMarker)); }
// The marker stays in the returned part, so TextBody plus FontSuffix gives the whole text again:
// "AB", marker, "F" splits into "AB" and marker plus "F". Without a marker the result is empty.
std::string FontSuffix(const std::string& text) {
  const std::size_t at = text.find(kFontSuffixMarker);
  return at == std::string::npos ? std::string() : text.substr(at);
}

// Writes one template's attributes onto the selected entities. RunPass walks the selection,
// CopyExtras picks the copy routine for the pass, and a routine that returns false ends the walk.
class StyleCopier {
 public:
  StyleCopier(CHALVDoc& doc, const EntityRecord& templ, std::int32_t templateIndex)
      : doc_(doc), templ_(templ), templateIndex_(templateIndex) {
    // Read once, before any entity is written, since the template may itself be selected and have
    // its text replaced during the pass.
    doc_.GetEntityTextCString(templateIndex_, templateText_);
  }

  // One pass over the selection; false when it stopped (stopCode then set
  // where a plane routine gave one).
  bool RunPass(Kind pass, int& stopCode) {
    const std::int32_t count = doc_.GetEntityCount();
    for (std::int32_t e = 0; e < count; ++e) {
      if (!(doc_.GetEntityFlags(e) & kMarkSelected)) continue;
      EntityRecord r{};
      doc_.GetEntityRecord(e, r);
      if (!HasKind(r)) continue;
      // Layer and colour are set before the kinds are compared, so a line template also moves a
      // selected text to its layer. Only entities without a kind and outside a solid are passed
      // over.
      doc_.SetEntityLayer(e, templ_.layer);
      doc_.SetEntityColor(e, templ_.color);
      if (!CopyExtras(pass, e, r, stopCode)) return false;
    }
    return true;
  }

 private:
  // Returning true for an entity of another kind means "nothing more to copy, go on"; false stops
  // the whole pass.
  bool CopyExtras(Kind pass, std::int32_t e, const EntityRecord& r, int& stopCode) {
    const Kind kind = KindOfType(r.entityType);
    switch (pass) {
      case Kind::kLineLike:
        if (kind != Kind::kLineLike) return true;
        CopyLineStyle(e);
        doc_.SetEntityFilled(e, templ_.filled);
        return true;
      case Kind::kArrow:
        if (kind != Kind::kArrow) return true;
        CopyLineStyle(e);
        CopyArrowHead(e, r);
        return true;
      case Kind::kText:
        // Attribute entities belong to the text group but are left out here: they take layer and
        // colour, not font or size.
        if (r.entityType != kEntText3D && r.entityType != kEntText2D && r.entityType != kEntTextArc) return true;
        return CopyTextStyle(e, stopCode);
      case Kind::kDimension:
        if (kind != Kind::kDimension) return true;
        return CopyDimensionStyle(e);
      case Kind::kHatch:
        if (kind != Kind::kHatch) return true;
        CopyHatchStyle(e);
        return true;
      case Kind::kSurface:
        if (IsSurfaceLike(r)) doc_.SetEntityMaterial(e, templ_.material);
        return true;
      case Kind::kPointMark:
      case Kind::kNone:
        return true;
    }
    return true;
  }

  void CopyLineStyle(std::int32_t e) {
    doc_.SetEntityLineType(e, templ_.lineType);
    doc_.SetEntityThickness(e, templ_.lineThickness);
    doc_.SetEntityLineScale(e, templ_.lineScale);
  }


  std::string EntityText(std::int32_t e) const {
    std::string s;
    doc_.GetEntityTextCString(e, s);
    return s;
  }

  // The entity's text with the template's font part in place of its own.
  std::string WithTemplateFont(const std::string& text) const {
    const std::string suffix = FontSuffix(templateText_);
    if (suffix.empty()) return text;  // the template names no font: keep the entity's
    return TextBody(text) + suffix;
  }

  // The head is held in the last two defining points. With 5 template points and 3 entity points,
  // the template's points 3 and 4 replace the entity's points 1 and 2.
  void CopyArrowHead(std::int32_t e, const EntityRecord& r) {
    const int n = templ_.pointCount;
    const int m = r.pointCount;
    if (n < 2 || m < 2) return;
    PointRecord from[2];
    doc_.GetPoints(from, 2, templ_.firstPoint + n - 2);
    PointRecord to[2];
    doc_.GetPoints(to, 2, r.firstPoint + m - 2);
    for (int i = 0; i < 2; ++i) {
      // Only the coordinates are taken over, so each point keeps the entity's own w.
      to[i].x = from[i].x;
      to[i].y = from[i].y;
      to[i].z = from[i].z;
    }
    doc_.PutPoints(to, 2, r.firstPoint + m - 2, 1);
    doc_.UpdateEntityExtents(e, 1);
  }

  // Changes the font part first, then scales the four box points by the ratio of the two text
  // sizes. Arc texts and texts with fewer points get the font only.
  bool CopyTextStyle(std::int32_t e, int& stopCode) {
    ReplaceEntityString(doc_, e, WithTemplateFont(EntityText(e)));
    PointWorkBuffer buffer;
    if (!buffer.IsValid()) return false;
    EntityRecord r{};
    doc_.GetEntityRecord(e, r);
    if (r.entityType == kEntTextArc || r.pointCount < kTextBoxPoints) return true;
    double a = 0.0;
    double templateSize = 0.0;
    double c = 0.0;
    doc_.GetEntitySizeParams(templ_, a, templateSize, c);
    double entitySize = 0.0;
    doc_.GetEntitySizeParams(r, a, entitySize, c);
    // Written as negated comparisons so that a NaN size is refused along with zero and negative
    // ones, before the division.
    if (!(entitySize > 0.0) || !(templateSize > 0.0)) return true;
    const double ratio = templateSize / entitySize;
    PointRecord* p = buffer.data();
    // Scaling about the first point is the same on absolute points as on
    // points relative to the origin; absolute points keep their w.
    doc_.GetPoints(p, kTextBoxPoints, r.firstPoint);
    PlaneRotation rotation{};
    if (r.entityType == kEntText3D) {
      double nx = 0.0;
      double ny = 0.0;
      double nz = 0.0;
      // A 3D text may lie in any plane, so its box is turned flat before x and y are scaled and
      // turned back afterwards. Without a normal the pass stops and the routine's code goes to the
      // caller.
      const int code = PlaneNormalFrom3Points(p[0], p[1], p[2], &nx, &ny, &nz, 1);
      if (code != 0) {
        stopCode = code;
        return false;
      }
      PlaneRotationFromNormal(nx, ny, nz, &rotation, 1);
      RotatePointsToPlane(p, kTextBoxPoints, rotation, 1, 0.0);
    }
    // Point 0 is the fixed point, so the text stays in place. Template size 5 over entity size 2.5
    // gives ratio 2: a corner 4 away from point 0 ends up 8 away.
    for (int i = 1; i < kTextBoxPoints; ++i) {
      p[i].x = p[0].x + (p[i].x - p[0].x) * ratio;
      p[i].y = p[0].y + (p[i].y - p[0].y) * ratio;
    }
    if (r.entityType == kEntText3D) RotatePointsFromPlane(p, kTextBoxPoints, rotation, 1, 0.0);
    doc_.PutPoints(p, kTextBoxPoints, r.firstPoint, 1);
    doc_.UpdateEntityExtents(e, 1);
    return true;
  }

  // Works in steps that each store their result: second character and font part, then the measured
  // length, and the first character last.
  bool CopyDimensionStyle(std::int32_t e) {
    std::string text = EntityText(e);
    if (text.size() >= 2 && templateText_.size() >= 2) {
      text[1] = templateText_[1];
      doc_.PutString(text, doc_.GetEntityStringId(e));
    }
    ReplaceEntityString(doc_, e, WithTemplateFont(text));
    PointWorkBuffer buffer;
    if (!buffer.IsValid()) return false;
    const int n = templ_.pointCount;
    EntityRecord r{};
    doc_.GetEntityRecord(e, r);
    if (n >= 2 && r.pointCount >= 2) {
      PointRecord ends[2];
      doc_.GetPoints(ends, 2, templ_.firstPoint + n - 2);
      const double unit = doc_.m_dDrawingUnit;
      // The length is that between the template's last two points, in x and y only. Dividing by
      // the drawing unit here is undone by the multiplication in the SetMeasuredLength call.
      const double length = std::hypot(ends[1].x - ends[0].x, ends[1].y - ends[0].y) / unit;
      PointRecord* p = buffer.data();
      doc_.GetPoints(p, r.pointCount, r.firstPoint);
      std::string current = EntityText(e);
      CHVDim dim(&doc_, ActiveViewOf(doc_), current, &r);
      dim.SetMeasuredLength(p, length * unit);
      doc_.PutPoints(p, r.pointCount, r.firstPoint, 1);
      doc_.UpdateEntityExtents(e, 1);
    }
    std::string last = EntityText(e);
    if (!last.empty() && !templateText_.empty()) {
      // Set only now, so CHVDim above was given a text that still had the entity's own first
      // character.
      last[0] = templateText_[0];
      doc_.PutString(last, doc_.GetEntityStringId(e));
    }
    return true;
  }

  void CopyHatchStyle(std::int32_t e) {
    ReplaceEntityString(doc_, e, templateText_);
    doc_.SetEntityLineScale(e, templ_.lineScale);
    const int n = templ_.pointCount;
    EntityRecord r{};
    doc_.GetEntityRecord(e, r);
    if (n < 2 || r.pointCount < 2) return;
    PointRecord tFirst{};
    PointRecord tLast{};
    doc_.GetPoints(&tFirst, 1, templ_.firstPoint);
    doc_.GetPoints(&tLast, 1, templ_.firstPoint + n - 1);
    const double dx = tLast.x - tFirst.x;
    const double dy = tLast.y - tFirst.y;
    const double d = std::hypot(dx, dy);
    // A template without a direction gives none: the entity keeps its own.
    if (!(d > 0.0)) return;
    // acos covers only 0 to pi, so directions that don't point to positive y are mirrored: dx 0,
    // dy -2 gives 2 pi - pi/2 = 3 pi/2.
    const double angle = dy > 0.0 ? std::acos(dx / d) : 2.0 * std::numbers::pi - std::acos(dx / d);
    PointRecord first{};
    PointRecord last{};
    doc_.GetPoints(&first, 1, r.firstPoint);
    doc_.GetPoints(&last, 1, r.firstPoint + r.pointCount - 1);
    // The last point is placed one unit from the entity's first, so the template's direction is
    // carried over but not its length.
    last.x = first.x + std::cos(angle);
    last.y = first.y + std::sin(angle);
    doc_.PutPoints(&last, 1, r.firstPoint + r.pointCount - 1, 1);
  }

  CHALVDoc& doc_;
  // A copy, so writing to a selected template during the pass doesn't change the values handed to
  // later entities.
  const EntityRecord templ_;
  const std::int32_t templateIndex_;
  std::string templateText_;
};

}  // namespace

// Keeps the record and the index only. The template's text and points are read from the document
// later, when ApplyStyleToSelection runs. Returns 0 and leaves the stored set alone when nothing
// is selected.
int CHALVDoc::TakeFirstSelectedAttributes() {
  std::int32_t first = -1;
  if (!FindFirstSelected(first)) return 0;
  GetEntityRecord(first, m_attributeSet);
  m_nAttributeEntity = first;
  return 1;
}

int CHALVDoc::ApplyStyleToSelection(int* undoSaved, int* stopCode) {
  if (undoSaved) *undoSaved = 0;
  if (!HasSelection()) return 0;
  const int saved = SaveUndoForCommand(kAttributeUndoStep, nullptr, 0);
  // Reported before anything is changed, so the caller knows of the step even when a pass stops
  // halfway and 0 is returned.
  if (undoSaved) *undoSaved = saved;
  const EntityRecord templ = m_attributeSet;
  StyleCopier copier(*this, templ, m_nAttributeEntity);
  const Kind templateKind = KindOfType(templ.entityType);
  int code = 0;
  bool done = true;
  if (templateKind != Kind::kNone && templateKind != Kind::kSurface) done = copier.RunPass(templateKind, code);
  // A template that is part of a solid gets this second pass for its material, after the pass of
  // its own kind. A plane or grid template gets only this one.
  if (done && IsSurfaceLike(templ)) done = copier.RunPass(Kind::kSurface, code);
  if (!done) {
    if (stopCode) *stopCode = code;
    return 0;
  }
  JoinNewEntitiesToStep(*this);
  return UpdateLayerUsage();
}
