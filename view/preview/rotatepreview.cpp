// The rotate drag's picture and the slant's sheared box.

#include "view/preview/rotatepreview.h"

#include <cmath>

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "core/scopedvalue.h"
#include "core/vecmath.h"
#include "document/halvdoc.h"
#include "view/draw/clip.h"
#include "view/halvview.h"
#include "view/preview/dragimage.h"

namespace {

constexpr double kDegreesToRadians = 3.1415926535898 / 180.0;
// The box is flat when its lower and upper first corners are this close.
constexpr double kFlatBox = 0.00001;
// Two closed rectangles of five points each: 0 to 4 the lower, 5 to 9 the upper, each repeating
// its first corner as its last.
constexpr int kBoxPoints = 10;
// Also the step in the box array from a lower corner to the upper corner above it.
constexpr int kRectanglePoints = 5;

// The points the axis choice takes from the list before the drag's own:
// About 2-Points its two, About a Line and On a Plane the pick point.
int AxisPointCount(int axisChoice) {
  switch (axisChoice) {
    case CHALVCmdExec::kRotateAbout2Points: return 2;
    case CHALVCmdExec::kRotateAboutLine:
    case CHALVCmdExec::kRotateOnPlane: return 1;
    default: return 0;
  }
}

// The points the preview needs for the sub-mode as it stands.
int PointsNeeded(int subMode) {
  // Each axis choice needs its axis points plus two more. A value with the typed-angle offset
  // matches no axis case and takes the default of 2.
  switch (subMode) {
    case CHALVCmdExec::kRotateAbout2Points: return 4;
    case CHALVCmdExec::kRotateAboutLine:
    case CHALVCmdExec::kRotateOnPlane: return 3;
    case kRotateShowUnturned: return 1;
    default: return 2;
  }
}

// Each axis is tested by itself, so the tolerance bounds the three differences and not the
// distance between the points.
bool Near(const PointRecord& a, const PointRecord& b, double tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

}  // namespace

// The caller must store the current drag point in the document's drag state first, because it
// becomes the rotation reference at the end. All failures return before the document is written
// to.
bool WorkOutRotationDrag(CHALVDoc& doc, int axisChoice, const PointRecord* points, int count) {
  const CHALVApp* app = HalvApp();
  if (!app) return false;
  const bool animation = doc.m_bAnimationMode;
  CHALVCmdExec executor(&doc);
  CHALVCmdExec::RotationAxis axis;
  // A typed angle can be previewed with fewer points than the axis choice takes, so the count
  // passed on is held to what the list has.
  const int axisPoints = std::min(AxisPointCount(axisChoice), count);
  if (executor.FindRotationAxis(axisChoice, points, axisPoints, animation, axis) != CHALVCmdExec::kRotationAxisFound)
    return false;
  // theta turns the other way from the entered angle; each matrix below
  // turns as the command does.
  const double theta = -static_cast<double>(app->m_cmdOptions.rotateAngle) * kDegreesToRadians;
  double rotation[16];
  // The signs differ by case and must stay in step with the command. For an entered 30, theta is
  // -0.5236: X and Y get -0.5236, or 0.5236 in animation mode, while Z and the free axis get
  // 0.5236 in both modes.
  switch (axisChoice) {
    case CHALVCmdExec::kRotateAboutX: RotationXMatrix4(animation ? -theta : theta, rotation); break;
    case CHALVCmdExec::kRotateAboutY: RotationYMatrix4(animation ? -theta : theta, rotation); break;
    case CHALVCmdExec::kRotateAboutZ: RotationZMatrix4(-theta, rotation); break;
    default: {
      // The free axis is turned about the origin; the pivot comes in through the two translations
      // below, as for X, Y and Z.
      const PointRecord origin{0.0, 0.0, 0.0, 0.0, 0};
      AxisRotationMatrix4(origin, axis.direction, -theta, rotation);
      break;
    }
  }
  CHALVDoc::RotationDragState& drag = doc.m_rotationDrag;
  drag.angle = theta;
  drag.axis = axis.direction;
  double matrix[16];
  double step[16];
  // Three factors are gathered in this order: the move by the pivot, the turn, the move by minus
  // the pivot. Without the pair of moves the selection would swing about the origin instead of the
  // pivot.
  TranslationMatrix4(Vector3{axis.pivot.x, axis.pivot.y, axis.pivot.z}, matrix);
  MultiplyMatrix4(matrix, rotation);
  TranslationMatrix4(Vector3{-axis.pivot.x, -axis.pivot.y, -axis.pivot.z}, step);
  MultiplyMatrix4(matrix, step);
  doc.SetAnimationMatrix(matrix);
  doc.m_input.rotationReference = drag.current;
  doc.m_input.rotationReferenceKind = 1;
  return true;
}

void DrawRotatePreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  CHALVApp* app = HalvApp();
  if (!dc || !doc || !app || !points) return;
  int subMode = app->m_inputSettings.rotationAxis;
  int needed = PointsNeeded(subMode);
  // Worked example: a sub-mode of 12 needs 2 - 1 = 1 point and becomes axis choice 2. The test
  // starts at 9 so that the unturned value plus the offset, -1 + 10, is caught too and goes back
  // to -1.
  if (subMode >= kRotateTypedAngleOffset - 1) {
    needed -= 1;
    subMode -= kRotateTypedAngleOffset;
  }
  // The need less one is the index read next, so a short list or a need below one has to stop
  // here.
  if (count < needed || needed < 1) return;
  // The current drag point: the last of the points needed.
  doc->m_rotationDrag.current = points[needed - 1];

  // The unturned picture is settled before the reference kind is looked at, so it is drawn
  // whatever the kind is and leaves the kind as it was.
  const bool unturned = subMode == kRotateShowUnturned;
  if (unturned) {
    double identity[16];
    IdentityMatrix4(identity);
    doc->SetAnimationMatrix(identity);
  } else if (doc->m_input.rotationReferenceKind == -1) {
    // The kind is not changed here, so redraws keep ending at this point until other code sets it.
    doc->m_input.rotationReference = points[0];
    return;
  } else if (doc->m_input.rotationReferenceKind == 0 && !WorkOutRotationDrag(*doc, subMode, points, count)) {
    return;
  }

  // Read before the mode is forced on below, or the choice between the two pictures would be lost.
  // The turn is also worked out before that, since its signs depend on the real mode.
  const bool wasAnimated = doc->m_bAnimationMode;
  const int uniform = unturned ? 1 : 0;
  {
    const ScopedValue<std::int32_t> shading(app->m_nShadingMode, 0);
    const ScopedValue<bool> animation(doc->m_bAnimationMode, true);
    // The drag angle is stored negated, so minus it is the entered angle again: 30 degrees is
    // stored as -0.5236 and passed as 0.5236.
    if (wasAnimated && !unturned) {
      // Each entity turns about its own animated position.
      DrawSelectionDragImage(dc, view, points[0], uniform, 1, &doc->m_rotationDrag.axis, -doc->m_rotationDrag.angle);
    } else {
      DrawSelectionDragImage(dc, view, points[0], uniform, 0, nullptr, 0.0);
    }
  }
  // Placed after the inner block, so the handles are drawn with the shading and animation mode put
  // back and only the point selection held at 0.
  const ScopedValue<std::int32_t> noPointSelect(app->m_nPointSelect, 0);
  doc->DrawSelectionHandles(1);
}

// The box array must have room for ten points. When the shear cannot be prepared it already holds
// the unsheared corners, so use it only after true.
bool SlantPreviewBox(CHALVDoc& doc, const PointRecord* points, int count, PointRecord* box) {
  const CHALVApp* app = HalvApp();
  if (!app || !points || count < 2) return false;
  const CHALVDoc::SelectionHandles& handles = doc.Handles();
  const PointRecord& lo = handles.minCorner;
  const PointRecord& hi = handles.maxCorner;
  const auto at = [](double x, double y, double z) { return PointRecord{x, y, z, 0.0, 0}; };
  box[0] = at(lo.x, lo.y, lo.z);
  box[1] = at(hi.x, lo.y, lo.z);
  box[2] = at(hi.x, hi.y, lo.z);
  box[3] = at(lo.x, hi.y, lo.z);
  box[4] = box[0];
  box[5] = at(lo.x, lo.y, hi.z);
  box[6] = at(hi.x, lo.y, hi.z);
  box[7] = at(hi.x, hi.y, hi.z);
  box[8] = at(lo.x, hi.y, hi.z);
  box[9] = box[5];
  CHALVCmdExec::SlantShear shear;
  if (!CHALVCmdExec::PrepareSlantShear(app->m_cmdOptions.slantAxis, app->m_cmdOptions.slantAngle,
                                       handles.points[0], points[0], points[1], shear))
    return false;
  // The repeated closing corners are sheared with the rest, so both rectangles stay closed.
  CHALVCmdExec::ApplySlantShear(shear, box, kBoxPoints);
  return true;
}

void DrawSlantPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  if (!dc || !doc) return;
  PointRecord box[kBoxPoints];
  if (!SlantPreviewBox(*doc, points, count, box)) return;
  DrawPolyline(dc, view, box, kRectanglePoints, 0);
  // A flat box has its upper rectangle on its lower one, and drawing the same lines twice with a
  // NOT-XOR pen would wipe them out.
  if (Near(box[0], box[5], kFlatBox)) return;
  DrawPolyline(dc, view, box + kRectanglePoints, kRectanglePoints, 0);
  // The fifth point of each rectangle repeats the first, so four edges are enough; corner 2, for
  // example, joins points 2 and 7.
  for (int corner = 0; corner < 4; ++corner) {
    PointRecord edge[2] = {box[corner], box[corner + kRectanglePoints]};
    DrawPolyline(dc, view, edge, 2, 0);
  }
}
