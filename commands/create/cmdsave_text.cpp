// Text: the text commands' entities, made by the text engine from the
// entered points and the command's text.

#include <string>

#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "core/plane.h"
#include "dimtext/hvtext.h"
#include "document/completionbuilders.h"
#include "document/halvdoc.h"
#include "document/textpool.h"

namespace {

// Messages of a refused text.
constexpr std::int32_t kMsgNoArcForText = 64995;
constexpr std::int32_t kMsgTextTooLong = 64996;

void Refuse(std::int32_t message) {
  if (CHALVApp* app = HalvApp()) app->m_nExtraMessageId = message;
}

constexpr double kDegreesPerRadian = 180.0 / 3.1415926535898;

// Bearing: the text runs along the first two points (from the second to the
// first when reversed) and stands at the third. False with fewer points.
bool TakeBearingPoints(CHALVDoc& doc, PointRecord* points, std::int32_t& count) {
  if (count < 3) return false;
  CHALVApp* app = HalvApp();
  const bool reverse = app && app->m_cmdOptions.bearingReverseText != 0;
  const PointRecord& from = reverse ? points[1] : points[0];
  const PointRecord& to = reverse ? points[0] : points[1];
  const double degrees = VectorAngle(to.x - from.x, to.y - from.y, nullptr) * kDegreesPerRadian;
  if (app) {
    app->m_dDefTextAngle = degrees;
    if (CHALVDoc* current = app->GetCurrentDocument()) current->m_dTextAngle = degrees;
  }
  doc.m_lastMeasurement.xyAngle = degrees;
  points[0] = points[2];
  count = 1;
  return true;
}

}  // namespace

int CHALVCmdSave::Text(PointRecord* points, std::int32_t count, const std::string& text, std::uint16_t commandId) {
  if (!m_pDocument || !points) return 0;
  if (text.empty() && commandId != kCmdPlaceTextBlock) return 1;
  const CHALVApp* app = HalvApp();
  const bool attribute = commandId == kCmdPlaceAttribute;
  EntityRecord header{};
  header.firstPoint = -1;
  header.color = m_pDocument->m_crColor;
  header.layer = static_cast<std::uint8_t>(m_pDocument->m_nLayer);
  header.lineThickness = static_cast<float>(m_pDocument->m_dLineThickness);
  header.lineScale = static_cast<float>(m_pDocument->m_dLineScale);
  if (app) {
    if (attribute) {
      if (!app->m_nAttrColorCurrent) header.color = app->m_crAttrColor;
      if (!app->m_nAttrLayerCurrent) header.layer = app->m_byAttrLayer;
      header.lineScale = static_cast<float>(app->m_dDefTextSize);
    } else {
      if (!app->m_nTextColorCurrent) header.color = app->m_crTextColor;
      if (!app->m_nTextLayerCurrent) header.layer = app->m_byTextLayer;
    }
    header.lineType = static_cast<std::int8_t>(app->m_nDefTextAlign);
  }
  header.material = m_pDocument->m_wMaterial;
  switch (commandId) {
    case kCmdPlaceAttribute: header.entityType = kEntAttribute; break;
    case kCmdPlaceText2D: header.entityType = kEntText2D; break;
    case kCmdPlaceTextArc:
      if (count < 3) return 0;
      header.entityType = kEntTextArc;
      if (app) header.lineScale = static_cast<float>(app->m_dDefTextVScale);
      break;
    case kCmdPlaceBearing:
      if (!TakeBearingPoints(*m_pDocument, points, count)) return 0;
      header.entityType = kEntText3D;
      break;
    default: header.entityType = kEntText3D; break;
  }
  header.pointCount = static_cast<std::uint16_t>(attribute ? 1 : count);

  CHVText engine(m_pDocument, m_pDocument->ActiveDrawingView(), text, &header);
  // The pool keeps texts whole: a text that cannot be stored with its font
  // part is refused, never cut.
  // A text without a font part gets the current one, which the font reader
  // would make room for by shortening the text: measured whole here.
  const bool hasFontPart = text.find(CHVText::kFontPartMarker) != std::string::npos;
  const std::size_t fontPart = hasFontPart ? 0 : engine.FullText().size() - engine.Text().size();
  if (text.size() >= CHVText::kTextMax || text.size() + fontPart > TextPool::kMaxLength) {
    Refuse(kMsgTextTooLong);
    return 0;
  }
  int n = count;
  if (commandId == kCmdPlaceTextArc) {
    if (!engine.CreateArcText(nullptr, points, n)) {
      Refuse(kMsgNoArcForText);
      return 0;
    }
    return 1;
  }
  if (commandId == kCmdPlaceTextBlock) {
    // The block's lines come from the application's text content.
    engine.CreateVectorText(nullptr, points, n);
    return 1;
  }
  // Stored as one text entity (the vector form is not kept by the options).
  engine.RenderText(nullptr, points, n, kTextRenderStore, 0);
  return 1;
}

void RegisterTextCompletion() {
  const auto text = [](CHALVDoc& doc, std::uint16_t id, PointRecord* points, std::int32_t count) {
    std::string command;
    if (id != kCmdPlaceTextBlock) doc.GetCommandText(command);
    return CHALVCmdSave(&doc).Text(points, count, command, id);
  };
  for (std::uint16_t id :
       {kCmdPlaceText2D, kCmdPlaceText3D, kCmdPlaceAttribute, kCmdPlaceTextArc, kCmdPlaceTextBlock, kCmdPlaceBearing})
    SetCompletionBuilder(id, text);
}
