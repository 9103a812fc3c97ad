// Planes through entered points, arrows and point marks.

#include <string>

#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "commands/create/createpoints.h"
#include "commands/create/createquestions.h"
#include "core/arcdefs.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"

// Stores planes, arrows and point marks from entered points. Plane closes the ring by repeating
// the first point, which is why count must stay below the buffer's capacity. A ring that is not
// planar is put to the user, who may have it flattened, kept as it is or cancelled. Arrow and
// PointMark add points that carry a size as a distance, and Arrow fills its own record where the
// others go through Add.
int CHALVCmdSave::Plane(PointRecord* points, std::int32_t count) {
  if (!points || count < 3 || count >= PointWorkBuffer::kCapacity || AllPointsCoincide(points, count)) return 0;
  // Three points always lie in a plane: closed without a question.
  if (count == 3) {
    points[3] = points[0];
    return Add(kEntPlane, points, 4);
  }
  if (!SamePointXYZ(points[0], points[count - 1])) {
    points[count] = points[0];
    ++count;
  }
  if (IsPolygonPlanar(points, count, 1)) return Add(kEntPlane, points, count);
  switch (CurrentCreationQuestions().AskMakePlane()) {
    case MakePlaneAnswer::kFlat:
      if (!FlattenPolygonToPlane(points, count)) return 0;
      return Add(kEntPlane, points, count);
    case MakePlaneAnswer::kContinue:
      return Add(kEntPlane, points, count);
    case MakePlaneAnswer::kCancel:
      break;
  }
  return 0;
}

int CHALVCmdSave::Arrow(std::uint16_t, PointRecord* points, std::int32_t count) {
  // The head takes two points behind the line's.
  if (!points || count < 2 || count + 2 > PointWorkBuffer::kCapacity || AllPointsCoincide(points, count)) return 0;
  const CreationSettings s = CurrentCreationSettings();
  const CHALVApp* app = HalvApp();
  CHALVDoc& doc = *m_pDocument;
  EntityRecord record{};
  record.color = app ? app->m_crCurrentColor : doc.m_crColor;
  record.lineThickness = app ? app->m_fLineBold : static_cast<float>(doc.m_dLineThickness);
  record.lineScale = app ? app->m_fLineScale : static_cast<float>(doc.m_dLineScale);
  record.entityType = kEntArrow;
  record.lineType = static_cast<std::int8_t>(s.arrowheadType);
  record.layer = static_cast<std::uint8_t>(doc.m_nLayer);
  record.material = doc.m_wMaterial;
  // The head's size is the distance between the last two points.
  points[count] = points[count - 1];
  points[count + 1] = points[count - 1];
  // The head's size lies along x: an arrow size of 2 and a text height of 3 put the last point 6
  // beyond the tip.
  points[count + 1].x += s.arrowSize * s.textHeight;
  return doc.AppendEntityWithPoints(record, nullptr, points, count + 2, 0, 1);
}

int CHALVCmdSave::PointMark(PointRecord point) {
  const CreationSettings s = CurrentCreationSettings();
  PointWorkBuffer points;
  if (!points.IsValid()) return 0;
  points[0] = point;
  points[1] = point;
  points[2] = point;
  // The mark's size is kept as the y distance of the third point from the first two.
  points[2].y += s.pointMarkSize;
  if (!Add(kEntPointMark, points.data(), 3)) return 0;
  // The mark kind is set on the last entity, the one just added, so nothing may be added in
  // between.
  m_pDocument->SetEntityLineType(m_pDocument->GetEntityCount() - 1, s.pointMarkKind);
  return 1;
}
