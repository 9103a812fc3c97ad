/*
 * Gathers the figures of a drawing and shows them as label texts in a modal dialog. The command
 * handler opens a command scope and runs the dialog, whose initialisation collects the figures
 * once and writes them out. The collector takes the totals from the document, then walks the
 * entity table to count type codes and grow one common box. A constant table links those counts to
 * their labels, so a type code without a row is counted but not shown.
 */
#include "ui/dialogs/command/drawinginfodialog.h"

#include <algorithm>
#include <cstdio>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "core/box.h"
#include "document/commandscope.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "view/zoom.h"

namespace {

constexpr std::uint16_t kCmdDrawingInfo = 10042;


// The empty template is static so that the returned reference stays valid after the call when the
// id is not found.
const platform::DialogTemplate& TemplateOf(int id) {
  static const platform::DialogTemplate kEmpty{};
  const platform::DialogTemplate* t = platform::FindDialogTemplate(id);
  return t ? *t : kEmpty;
}

std::string Count(std::int64_t n) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(n));
  return text;
}

}  // namespace

// Each row is a label's control id and one or two type codes. The row of label 4008 shows the sum
// of two codes; the others have 0 as their second code and show one count.
const std::array<DistributionRow, 27> kDrawingDistributionRows{{
    {4011, kEntArrow, 0},        {4007, kEntAttribute, 0},   {3991, kEntEllipseArc5, 0},
    {3869, kEntBitmap, 0},       {4009, kEntCircleArc, 0},   {4008, kEntBezier, kEntBezierCurve},
    {3003, kEntCurve, 0},        {3999, 74, 0},              {3992, 77, 0},
    {4001, 80, 0},               {4018, 81, 0},              {4019, 76, 0},
    {4000, 75, 0},               {4020, 79, 0},              {3993, 78, 0},
    {4010, kEntEllipse, 0},      {4006, kEntEllipseArc, 0},  {4014, kEntGridHeader, 0},
    {4013, kEntGridRow, 0},      {3187, kEntHatch, 0},       {4012, kEntPlane, 0},
    {4004, kEntPointMark, 0},    {4005, kEntSymbol, 0},      {3997, kEntText2D, 0},
    {3998, kEntText3D, 0},       {4003, kEntTextArc, 0},     {3002, kEntVector, 0},
}};

DrawingInformation CollectDrawingInformation(const CHALVDoc& doc) {
  DrawingInformation info;
  info.pathName = doc.GetPathName();
  info.entityCount = doc.GetEntityCount();
  info.pointCount = doc.GetPointCount();
  for (int layer = 0; layer < kLayerCount; ++layer)
    if (doc.GetLayerStatus(layer) & kLayerHasEntities) ++info.layersInUse;

  // One pass: the kinds, and the box of the stored extents points.
  PointRecord low{}, high{};
  bool any = false;
  const EntityTable& table = doc.Entities();
  const PointTable& points = doc.Points();
  table.ForEach(0, std::min(info.entityCount, table.Capacity()), [&](EntityRecord& r, std::int32_t) {
    // Counted before the checks below, so an entity without usable extents still appears in its
    // kind's figure.
    ++info.byType[r.entityType];
    // The two extents points stored after the entity's own (read straight
    // from the table: this pass runs over every entity of the drawing).
    const std::int64_t at = std::int64_t{r.firstPoint} + r.pointCount;
    // With firstPoint 10 and pointCount 4 the extents lie at 14 and 15, so the table must hold at
    // least 16 points. The sum is taken in 64 bits so that it cannot overflow. Grid headers add
    // nothing to the box.
    if (r.entityType == kEntGridHeader || r.firstPoint < 0 || at + 2 > points.Capacity()) return true;
    PointRecord corners[2];
    points.Read(static_cast<std::int32_t>(at), 2, corners);
    // An entity without geometry keeps an empty box.
    if (corners[0].x > corners[1].x || corners[0].y > corners[1].y || corners[0].z > corners[1].z) return true;
    // The first usable box replaces the zeroed corners. Widening from zero would pull the origin
    // in: a drawing from x 100 to 150 would measure 150 instead of 50.
    if (!any) {
      low = corners[0];
      high = corners[1];
      any = true;
      return true;
    }
    WidenBox(low, high, corners[0], corners[1]);
    return true;
  });
  // A unit of zero or less counts as 1, which avoids dividing by it. A span of 50 with a unit of
  // 2.5 gives 20. With no usable box the sizes stay 0.
  const double unit = doc.m_dDrawingUnit > 0.0 ? doc.m_dDrawingUnit : 1.0;
  if (any) {
    info.sizeX = (high.x - low.x) / unit;
    info.sizeY = (high.y - low.y) / unit;
    info.sizeZ = (high.z - low.z) / unit;
  }
  return info;
}

CDrawingInformationDialog::CDrawingInformationDialog(platform::MessageLoop& loop, const CHALVDoc& doc,
                                                     const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner), doc_(doc) {}

void CDrawingInformationDialog::OnInitDialog() {
  const DrawingInformation info = CollectDrawingInformation(doc_);
  SetDlgItemText(kFileLabel, info.pathName);
  char size[160];
  std::snprintf(size, sizeof size, "%.3lf x %.3lf x %.3lf", info.sizeX, info.sizeY, info.sizeZ);
  SetDlgItemText(kSizeLabel, size);
  SetDlgItemText(kLayersLabel, Count(info.layersInUse));
  SetDlgItemText(kEntitiesLabel, Count(info.entityCount));
  SetDlgItemText(kPointsLabel, Count(info.pointCount));
  for (const DistributionRow& row : kDrawingDistributionRows) {
    std::int64_t n = info.byType[row.firstType];
    if (row.secondType != 0) n += info.byType[row.secondType];
    SetDlgItemText(row.controlId, Count(n));
  }
  if (const CHALVApp* app = HalvApp(); app && app->m_pMainWnd) app->m_pMainWnd->CenterOverFrame(*this);
}

void OnDrawingInfo(CHALVDoc& doc) {
  CHALVApp* app = HalvApp();
  if (!app) return;
  EngineCommandScope command(app, &doc, kCmdDrawingInfo, kStartForce);
  CMainFrame* frame = app->m_pMainWnd;
  {
    // This inner block ends the modal scope and destroys the dialog before the views are
    // repainted, while the command scope lasts until the function returns.
    ModalScope modal(frame);
    CDrawingInformationDialog dialog(app->m_messageLoop, doc, frame ? frame->Window() : nullptr);
    dialog.DoModal();
  }
  CHALVZoom(&doc).UpdateAllViewsNow();
}
