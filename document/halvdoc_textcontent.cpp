// Change Content: the content of a text replaced, its font part kept, and a
// text's base line fitted to the new width.

#include <cmath>
#include <string>

#include "app/halvapp.h"
#include "core/plane.h"
#include "dimtext/hvtext.h"
#include "document/halvdoc.h"
#include "document/textcontent.h"
#include "document/undostore.h"
#include "frame/mainframe.h"
#include "platform/window/window.h"
#include "view/halvview.h"

namespace {

// Base line start, base line end, top start and top end of a text.
constexpr int kTextPoints = 4;
constexpr int kHandlesErase = 2;
constexpr int kHandlesDraw = 1;

// A text's points 1 and 3 moved along its base line so that it is as wide
// as its content in its font; a width that cannot be measured (no font)
// keeps the length.
void FitTextToContent(CHALVDoc& doc, std::int32_t entity) {
  const double width = TextContentWidth(doc, entity);
  if (width > 0.0) SetTextBaseLength(doc, entity, width);
}

}  // namespace

// Gives 0 when there is nothing to measure: fewer than four points, an empty text, or one that
// begins with the font marker. The text height is the distance from point 0 to point 2.
double TextContentWidth(CHALVDoc& doc, std::int32_t entity) {
  EntityRecord record{};
  doc.GetEntityRecord(entity, record);
  if (record.pointCount < kTextPoints) return 0.0;
  PointRecord p[kTextPoints];
  doc.GetPoints(p, kTextPoints, record.firstPoint);
  double dx = 0.0, dy = 0.0, dz = 0.0, height = 0.0;
  PointDelta3D(p[0], p[2], &dx, &dy, &dz, &height);
  std::string text;
  doc.GetEntityTextCString(entity, text);
  if (text.empty() || text.front() == kTextFontSuffixMarker) return 0.0;
  return CHVText(&doc, doc.ActiveDrawingView(), text, &record).MeasureWidth(height);
}

// Points 0 and 2 stay, and both end points are set from the same scaled base vector, so the top
// line ends up parallel to the base and as long. With a base from (0,0) to (4,0) and length 6, k
// is 1.5: point 1 goes to (6,0) and point 3 to 6 right of point 2.
bool SetTextBaseLength(CHALVDoc& doc, std::int32_t entity, double length) {
  EntityRecord record{};
  doc.GetEntityRecord(entity, record);
  // The negated comparison also refuses NaN, which a plain length <= 0.0 would let through.
  if (record.pointCount < kTextPoints || !(length > 0.0) || !std::isfinite(length)) return false;
  PointRecord p[kTextPoints];
  doc.GetPoints(p, kTextPoints, record.firstPoint);
  double dx = 0.0, dy = 0.0, dz = 0.0, old = 0.0;
  PointDelta3D(p[0], p[1], &dx, &dy, &dz, &old);
  // A base line of no length has no direction to stretch along and would divide by zero.
  if (old <= 0.0) return false;
  const double k = length / old;
  p[1].x = p[0].x + dx * k;
  p[1].y = p[0].y + dy * k;
  p[1].z = p[0].z + dz * k;
  p[3].x = p[2].x + dx * k;
  p[3].y = p[2].y + dy * k;
  p[3].z = p[2].z + dz * k;
  doc.PutPoints(p, kTextPoints, record.firstPoint, 1);
  doc.UpdateEntityExtents(entity, 1);
  return true;
}

bool ReplaceEntityString(CHALVDoc& doc, std::int32_t entity, std::string_view text) {
  const std::int32_t id = doc.AddString(text);
  // The new string is added first, so a failure here leaves the entity with its old text.
  if (id == 0) return false;
  EntityRecord r{};
  doc.GetEntityRecord(entity, r);
  const std::int32_t old = r.stringId;
  r.stringId = id;
  doc.PutEntityRecord(entity, r);
  // Deleted only after the record has stopped using it; equal ids are skipped, or the string just
  // assigned would go.
  if (old != 0 && old != id) doc.DeleteString(old);
  return true;
}

bool HasEditableContent(unsigned entityType) {
  switch (entityType) {
    case kEntText3D:
    case kEntText2D:
    case kEntAttribute:
    case kEntTextArc: return true;
    default: return false;
  }
}

bool ChangeTextContent(CHALVDoc& doc, TextContentPrompter& prompter) {
  std::int32_t entity = -1;
  if (!doc.FindFirstSelected(entity)) return false;
  const unsigned type = static_cast<unsigned>(doc.GetEntityType(entity));
  if (!HasEditableContent(type)) {
    platform::MessageBeep();
    return false;
  }
  std::string whole;
  doc.GetEntityTextCString(entity, whole);
  const std::size_t cut = whole.find(kTextFontSuffixMarker);
  // Without a marker cut is npos, and substr then takes the whole string as content.
  std::string content = whole.substr(0, cut);
  const std::string fontPart = cut == std::string::npos ? std::string() : whole.substr(cut);
  CHALVApp* app = HalvApp();
  bool confirmed = false;
  {
    ModalScope modal(app ? app->m_pMainWnd : nullptr);
    confirmed = prompter.AskTextContent(content);
  }
  if (!confirmed) return false;

  std::string text = content + fontPart;
  if (fontPart.empty() && app) app->AppendTextFontSuffix(text);
  // Opened after the prompt, so a cancelled dialog returns before any undo step begins.
  UndoStepScope step(doc, kCmdChangeContent, nullptr, 0);
  CHALVView* view = doc.ActiveDrawingView();
  doc.DrawSelectionHandles(kHandlesErase);
  // This draw has to come before the replacement, while the entity still has its old text and
  // points.
  if (view) view->DrawEntityInViews(entity, 1, 1, 1);
  const bool replaced = ReplaceEntityString(doc, entity, text);
  // Attributes and arc texts get the new string but keep their points.
  if (replaced && (type == kEntText3D || type == kEntText2D)) FitTextToContent(doc, entity);
  if (view) view->DrawEntityInViews(entity, 0, 1, 1);
  doc.DrawSelectionHandles(kHandlesDraw);
  return replaced;
}

void OnChangeTextContent(CHALVDoc& doc) { ChangeTextContent(doc, ProgramTextContentPrompter()); }
