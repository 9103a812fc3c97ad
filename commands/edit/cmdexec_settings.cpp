// Apply settings to the selection and take settings from a picked entity.

#include <cmath>
#include <string>

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "commands/edit/editredraw.h"
#include "commands/edit/selectedentities.h"
#include "commands/edit/styleapply.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "document/doctypes.h"
#include "frame/mainframe.h"
#include "ui/dialogs/command/linestylebox.h"
#include "view/pick.h"

namespace {

// These ids choose the case in TakeAttributesFromEntity. An id with no case there still runs the
// pick, changes no setting and returns 0.
constexpr std::uint16_t kCmdSameColorAs = 10338;
constexpr std::uint16_t kCmdSameMaterialAs = 10339;
constexpr std::uint16_t kCmdTakeDimArrow = 10450;
constexpr std::uint16_t kCmdTakeDimExtension = 10451;
constexpr std::uint16_t kCmdTakeDimTextFormat = 10452;
constexpr std::uint16_t kCmdTakeDimTextStyle = 10453;
constexpr std::uint16_t kCmdTakeDimTolerance = 10454;
constexpr std::uint16_t kCmdTakeDimAll = 10455;
constexpr std::uint16_t kCmdTakePointMark = 10458;
constexpr std::uint16_t kCmdTakeLineStyle = 10465;
constexpr std::uint16_t kCmdTakeCircleRadius = 10475;
constexpr std::uint16_t kCmdTakeTextStyle = 10490;
constexpr std::uint16_t kCmdTakeTextStyleToo = 10491;

constexpr double kTakePickAperture = 20.0;
// A dimension's settings text is read up to this many characters.
constexpr std::int32_t kDimensionTextMax = 260;
// The point-mark pick takes only point marks.
constexpr char kPointMarkTypes[] = {static_cast<char>(kEntPointMark), '\0'};
// The line types accepted as a mark kind, both ends included: 1 and 4 are taken, while 0 or 5
// leaves the current kind as it was.
constexpr int kPointMarkKindFirst = 1;
constexpr int kPointMarkKindLast = 4;

// The line-like kinds that carry a line style and the fill switch.
bool IsCurveEntityType(unsigned type) {
  switch (type) {
    case kEntVector:
    case kEntEllipse:
    case kEntCurve:
    case kEntEllipseArc5:
    case kEntEllipseArc:
    case kEntBezier:
    case kEntBezierCurve:
    case kEntCircleArc:
      return true;
    default:
      return false;
  }
}

// A plain range test, so it holds only while the dimension types are numbered without a foreign
// type between kEntDimFirst and kEntDimLast.
bool IsDimensionType(unsigned type) { return type >= kEntDimFirst && type <= kEntDimLast; }

// Attributes and text arcs are not counted here. Callers that want them test for them separately,
// because their size is kept differently or not handled at all.
bool IsTextType(unsigned type) { return type == kEntText3D || type == kEntText2D; }

// The common pass of 12500 to 12507: every selected entity of the table
// that the filter takes, erased, changed and drawn again (not drawn at all
// without redraw).
template <typename Filter, typename Change>
void ApplyToSelected(CHALVDoc& doc, Filter&& takes, Change&& change, bool redraw = true) {
  if (!doc.HasSelection()) return;
  // One pass object spans the whole loop, and its destructor runs after the last entity has been
  // drawn.
  EditRedrawPass pass(doc, ShadingModeSetting());
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    // Selection is read from the flag of each table entry, in index order. The filter sees just
    // the type, so a check that needs the record belongs in the change callback.
    if (!(doc.GetEntityFlags(e) & kMarkSelected) || !takes(doc.GetEntityType(e))) continue;
    // The erase has to come before the change, while the document still holds the entity's old
    // look and place.
    if (redraw) pass.Erase(e);
    change(e);
    if (redraw) pass.Draw(e);
  }
}

bool AnyType(unsigned) { return true; }

double Distance(const PointRecord& a, const PointRecord& b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

}  // namespace

// Falls back to the caller's own document when there is no application, main window or active
// child document. The result can differ from m_pDocument, so callers take both the settings and
// the entities from the returned reference.
CHALVDoc& CHALVCmdExec::ApplyTargetDocument(CHALVDoc& own) {
  const CHALVApp* app = HalvApp();
  if (app && app->m_pMainWnd) {
    if (CHALVDoc* active = app->m_pMainWnd->GetActiveChildDocument()) return *active;
  }
  return own;
}

void CHALVCmdExec::ApplyFillToSelection() {
  CHALVDoc& doc = ApplyTargetDocument(*m_pDocument);
  const int filled = doc.m_bFilledWideLine ? 1 : 0;
  ApplyToSelected(doc, IsCurveEntityType, [&](std::int32_t e) { doc.SetEntityFilled(e, filled); });
}

// Thickness comes from the application and the fill switch from the document. Both are written, so
// applying a thickness also replaces the fill state of each selected curve.
void CHALVCmdExec::ApplyThicknessToSelection() {
  CHALVDoc& doc = ApplyTargetDocument(*m_pDocument);
  const CHALVApp* app = HalvApp();
  if (!app) return;
  const int filled = doc.m_bFilledWideLine ? 1 : 0;
  ApplyToSelected(doc, IsCurveEntityType, [&](std::int32_t e) {
    doc.SetEntityThickness(e, app->m_fLineBold);
    doc.SetEntityFilled(e, filled);
  });
}

// As with thickness, the document's fill switch is written along with the line type.
void CHALVCmdExec::ApplyLineTypeToSelection() {
  CHALVDoc& doc = ApplyTargetDocument(*m_pDocument);
  const CHALVApp* app = HalvApp();
  if (!app) return;
  const int filled = doc.m_bFilledWideLine ? 1 : 0;
  ApplyToSelected(doc, IsCurveEntityType, [&](std::int32_t e) {
    doc.SetEntityLineType(e, app->m_byLineType);
    doc.SetEntityFilled(e, filled);
  });
}

// The colour is an application setting, unlike the material below, which is the document's. The
// leading :: in the call reaches the free function; without it the name would resolve to this
// member, which takes no arguments.
void CHALVCmdExec::ApplyColorToSelection() {
  CHALVDoc& doc = ApplyTargetDocument(*m_pDocument);
  const CHALVApp* app = HalvApp();
  if (!app) return;
  ::ApplyColorToSelection(doc, app->m_crCurrentColor);
}

void CHALVCmdExec::ApplyMaterialToSelection() {
  CHALVDoc& doc = ApplyTargetDocument(*m_pDocument);
  ::ApplyMaterialToSelection(doc, doc.m_wMaterial, true);
}

void CHALVCmdExec::ApplyArrowSizeToSelection() {
  CHALVDoc& doc = ApplyTargetDocument(*m_pDocument);
  const CHALVApp* app = HalvApp();
  if (!app) return;
  const double size = app->m_cmdOptions.arrowSize;
  ApplyToSelected(
      doc, [](unsigned type) { return type == kEntArrow; },
      [&](std::int32_t e) {
        EntityRecord r{};
        doc.GetEntityRecord(e, r);
        // With fewer than two points there is no head to resize. The entity is left unchanged,
        // though the pass still erases and redraws it.
        if (r.pointCount < 2) return;
        // The head is carried by the last two points: the last lies the
        // arrow size along x from the one before, at its own z.
        PointRecord head[2]{};
        // Index of the second to last point: with firstPoint 40 and pointCount 5 this is 43, so
        // points 43 and 44 are read and written back.
        const std::int32_t first = r.firstPoint + r.pointCount - 2;
        doc.GetPointsRelative(head, 2, first);
        // With head[0] at x 3, y 7 and a size of 2, the last point goes to x 5, y 7. Any earlier
        // slant of the head in x and y is lost.
        head[1].x = head[0].x + size;
        head[1].y = head[0].y;
        // The w values are taken from the points as stored, so that the write back of the relative
        // coordinates leaves them unchanged.
        PointRecord stored[2]{};
        doc.GetPoints(stored, 2, first);
        head[0].w = stored[0].w;
        head[1].w = stored[1].w;
        doc.PutPointsRelative(head, 2, first, 1);
        // The points have moved, so the extents are brought up to date before the pass draws the
        // entity.
        doc.UpdateEntityExtents(e, 1);
      });
}

void CHALVCmdExec::ApplyTextSettingsToSelection() {
  CHALVDoc& doc = ApplyTargetDocument(*m_pDocument);
  const CHALVApp* app = HalvApp();
  if (!app) return;
  const double unit = doc.m_dDrawingUnit;
  // The default size is divided by the drawing unit to get the height of a text box. A size of 5
  // with a unit of 0.5 gives 10.
  const double height = app->m_dDefTextSize / unit;
  ApplyToSelected(
      doc,
      [](unsigned type) { return IsTextType(type) || type == kEntAttribute || type == kEntTextArc; },
      [&](std::int32_t e) {
        const unsigned type = doc.GetEntityType(e);
        if (type == kEntAttribute) {
          // An attribute keeps its size without the unit, so the division is undone: 10 * 0.5
          // gives 5 again.
          doc.SetEntityLineScale(e, height * unit);
        } else if (IsTextType(type)) {
          // A text in its own plane that spans none is left as it is.
          ResizeTextBox(doc, e, height);
        }
        // Text arcs keep their geometry.
      });
}

void CHALVCmdExec::ApplyLayerToSelection() {
  CHALVDoc& doc = ApplyTargetDocument(*m_pDocument);
  const int layer = doc.m_nLayer;
  // The last argument turns off erasing and drawing, so the layer changes with no redraw of the
  // entities from this loop.
  ApplyToSelected(doc, AnyType, [&](std::int32_t e) { doc.SetEntityLayer(e, layer); }, false);
}

// Works on m_pDocument itself, not on the active child's document. It returns 0 without an
// application or a selection, and otherwise 1, even if the selection holds no curve.
int CHALVCmdExec::ApplyLineStyleToSelection() {
  CHALVDoc& doc = *m_pDocument;
  const CHALVApp* app = HalvApp();
  if (!app || !doc.HasSelection()) return 0;
  const int filled = doc.m_bFilledWideLine ? 1 : 0;
  doc.DrawSelectionHandles(2);
  {
    // The inner block ends the pass, and runs its destructor, before the handles are drawn again
    // below.
    EditRedrawPass pass(doc, ShadingModeSetting());
    for (const std::int32_t e : SelectedEntities(doc)) {
      if (!IsCurveEntityType(doc.GetEntityType(e))) continue;
      pass.Erase(e);
      doc.SetEntityLineType(e, app->m_byLineType);
      doc.SetEntityLineScale(e, app->m_fLineScale);
      doc.SetEntityThickness(e, app->m_fLineBold);
      doc.SetEntityFilled(e, filled);
      pass.Draw(e);
    }
  }
  doc.DrawSelectionHandles(1);
  // The Info box shows the new style once the main frame has it.
  return 1;
}

// Uses points[0] alone to pick an entity and copies settings from it. It returns 0 when nothing is
// picked, the id is unknown or a dimension command hits another kind. The point mark, line style
// and circle commands return 1 on a wrong kind, with nothing taken.
int CHALVCmdExec::TakeAttributesFromEntity(PointRecord* points, std::int32_t count, std::uint16_t commandId) {
  CHALVDoc& doc = *m_pDocument;
  CHALVApp* app = HalvApp();
  CHALVView* view = ActiveViewOf(doc);
  if (!app || !view || !points || count < 1) return 0;
  PointRecord probe[3] = {points[0], {}, {}};
  std::int32_t entity = -1;
  std::int32_t segment = 0;
  // Just this command narrows the pick by type. The others can hit any kind and check it
  // afterwards in their case.
  const bool pointMarks = commandId == kCmdTakePointMark;
  const PickRequest request{*view,
                            probe,
                            &entity,
                            &segment,
                            nullptr,
                            pointMarks ? kPickTypeLetters : 0,
                            kTakePickAperture,
                            pointMarks ? kPointMarkTypes : nullptr,
                            -1};
  if (!PickEntity(request) || entity < 0) return 0;
  EntityRecord r{};
  doc.GetEntityRecord(entity, r);
  const unsigned type = r.entityType;
  switch (commandId) {
    case kCmdSameColorAs:
      app->m_crCurrentColor = r.color;
      doc.SyncCurrentColor();
      return 1;
    case kCmdSameMaterialAs:
      doc.m_wMaterial = r.material;
      // The colour comes from the material, not from the picked entity's own colour, so that the
      // current colour and material agree.
      app->m_crCurrentColor = doc.GetMaterialColor(r.material);
      doc.SyncCurrentColor();
      // The material bar shows the material once the main frame has it.
      return 1;
    case kCmdTakeDimArrow:
    case kCmdTakeDimExtension:
    case kCmdTakeDimTextFormat:
    case kCmdTakeDimTextStyle:
    case kCmdTakeDimTolerance:
    case kCmdTakeDimAll: {
      if (!IsDimensionType(type)) return 0;
      std::string full;
      doc.GetEntityTextCString(entity, full);
      // A shorter text is kept whole, and an empty one stays empty, since substr from position 0
      // is valid for any length.
      const std::string settings = full.substr(0, kDimensionTextMax);
      // Each parser reads its own copy: the readers cut the text.
      auto take = [&](void (CHALVApp::*parse)(EntityRecord, std::string&, const CHALVDoc&)) {
        std::string text = settings;
        (app->*parse)(r, text, doc);
      };
      switch (commandId) {
        case kCmdTakeDimArrow: take(&CHALVApp::TakeDimArrowFromEntity); break;
        case kCmdTakeDimExtension: take(&CHALVApp::TakeDimExtensionFromEntity); break;
        case kCmdTakeDimTextFormat: take(&CHALVApp::TakeDimTextFormatFromEntity); break;
        case kCmdTakeDimTextStyle: take(&CHALVApp::TakeDimTextStyleFromEntity); break;
        case kCmdTakeDimTolerance: take(&CHALVApp::TakeDimToleranceFromEntity); break;
        // The outer cases let just the six dimension ids in here, so this branch is
        // kCmdTakeDimAll.
        default:
          take(&CHALVApp::TakeDimArrowFromEntity);
          take(&CHALVApp::TakeDimExtensionFromEntity);
          take(&CHALVApp::TakeDimTextFormatFromEntity);
          take(&CHALVApp::TakeDimToleranceFromEntity);
          take(&CHALVApp::TakeDimTextStyleFromEntity);
          break;
      }
      return 1;
    }
    case kCmdTakePointMark: {
      if (type != kEntPointMark) return 1;
      // For a point mark the lineType field carries the mark's kind. Kind and size are taken
      // independently, so a kind out of range does not stop the size from being read.
      if (r.lineType >= kPointMarkKindFirst && r.lineType <= kPointMarkKindLast)
        app->m_cmdOptions.pointMarkType = r.lineType;
      if (r.pointCount >= 3) {
        PointRecord p[3]{};
        doc.GetPoints(p, 3, r.firstPoint);
        // The size is the distance between the second and third points: (1,0,0) and (1,3,4) give
        // 5.
        app->m_cmdOptions.pointMarkSize = Distance(p[1], p[2]);
      }
      return 1;
    }
    case kCmdTakeLineStyle:
      if (!IsCurveEntityType(type)) return 1;
      // The values go to the application, where ApplyLineStyleToSelection reads them, and to the
      // document as well. The application holds the line type in one byte, so it is narrowed here.
      app->m_byLineType = static_cast<std::uint8_t>(r.lineType);
      app->m_fLineScale = r.lineScale;
      app->m_fLineBold = r.lineThickness;
      doc.m_nLineType = r.lineType;
      doc.m_dLineScale = r.lineScale;
      doc.m_dLineThickness = r.lineThickness;
      ShowTakenLineStyle();
      return 1;
    case kCmdTakeCircleRadius:
      if (type != kEntCircleArc || r.pointCount < 2) return 1;
      {
        PointRecord p[2]{};
        doc.GetPoints(p, 2, r.firstPoint);
        // The radius is the distance between the arc's first two points: (0,0,0) and (3,4,0) give
        // 5.
        app->m_cmdOptions.circle[kCircleRadiusSlot] = Distance(p[0], p[1]);
      }
      return 1;
    case kCmdTakeTextStyle:
    case kCmdTakeTextStyleToo: {
      std::string text;
      doc.GetEntityTextCString(entity, text);
      // This runs for whatever kind was picked, ahead of the type checks below.
      app->ReadTextFontSuffix(text);
      // Direction and height belong to texts and attributes only: other
      // kinds keep other values in those fields.
      const bool textLike = IsTextType(type) || type == kEntAttribute || type == kEntTextArc;
      if (textLike) app->m_nDefTextAlign = r.lineType;
      if (type == kEntAttribute) {
        app->m_dDefTextSize = r.lineScale;
      } else if (IsTextType(type)) {
        double a = 0.0;
        double b = 0.0;
        double c = 0.0;
        doc.GetEntitySizeParams(r, a, b, c);
        // The reverse of ApplyTextSettingsToSelection: a height of 10 with a unit of 0.5 gives a
        // default size of 5. Of the three size values just the second is used.
        app->m_dDefTextSize = b * doc.m_dDrawingUnit;
      }
      // Done for other kinds too; the document then receives the default size that was already
      // current.
      doc.m_dTextSize = app->m_dDefTextSize;
      return 1;
    }
    default:
      return 0;
  }
}
