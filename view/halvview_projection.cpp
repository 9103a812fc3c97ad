// The view's projections and its side of the view bar: the presets of the
// projection list, filling the list and selecting this view's entry, a
// choice in the list, and the typed viewpoint fields.

#include <cmath>
#include <cstdio>
#include <string>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "commands/edit/recorder.h"
#include "document/halvdoc.h"
#include "frame/bars/viewbar.h"
#include "frame/mainframe.h"
#include "platform/system/stringtable.h"
#include "view/halvview.h"

namespace {

// What a recording keeps of a changed view: Set View with its state.
constexpr std::uint16_t kCmdSetViewRecorded = 10009;

// One preset of the list: its string, its projection and its angles (a
// preset that keeps the angles leaves them as they are).
struct ProjectionPreset {
  unsigned stringId;
  const char* text;
  std::int32_t projection;
  // When false, the three angles are fillers that ApplyProjectionSelection never reads: Parallel
  // changes the projection alone.
  bool setsAngles;
  // Radians, copied unchanged into the view, which is what lets SyncProjectionCombo recognise a
  // preset by exact comparison.
  double xAngle, yAngle, zAngle;
};

constexpr double kQuarterTurn = 1.5707963267949;
// A preset's position here is its row in the list and also its value in projectionIndex, so
// reordering the rows means changing the kEntry constants below with them.
constexpr ProjectionPreset kPresets[CHALVView::kProjectionPresetCount] = {
    {29, "Perspective", 0, true, 0.26179938779915, -0.3490658503988667, 0.0},
    {30, "Isometric", 1, true, 0.6154816340695417, -0.78539816339745, 0.0},
    {31, "Front View", 1, true, 0.0, 0.0, 0.0},
    {32, "Top View", 1, true, kQuarterTurn, 0.0, 0.0},
    {33, "Side View", 1, true, 0.0, -kQuarterTurn, 0.0},
    {34, "Parallel", 1, false, 0.0, 0.0, 0.0},
};
constexpr int kEntryPerspective = 0;
constexpr int kEntryIsometric = 1;
constexpr int kEntryFront = 2;
constexpr int kEntryTop = 3;
constexpr int kEntrySide = 4;
constexpr int kEntryParallel = 5;
// Largest difference allowed between the components of the view normal, whose magnitudes are all
// equal (about 0.577 for a unit normal) when the drawing is seen along a cube's diagonal.
constexpr double kIsometricTolerance = 0.00001;

constexpr double kRadiansPerDegree = 0.017453292519943334;
constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;
constexpr double kAngleFieldLimit = 360.0;
constexpr double kDistanceFieldMinimum = 1.0;
constexpr double kDistanceFieldMaximum = 10000000000.0;

// Null without a main frame, so callers test the result. A hidden bar is returned too, which lets
// FillProjectionCombo fill the list before the bar is shown.
CHVViewBar* ViewBar() {
  CMainFrame* frame = AppMainFrame();
  return frame ? frame->m_pViewToolbox : nullptr;
}

// The view bar when its window is shown.
CHVViewBar* VisibleViewBar() {
  CHVViewBar* bar = ViewBar();
  return bar && bar->IsVisible() ? bar : nullptr;
}

PointRecord Corner(const double* xyz) { return PointRecord{xyz[0], xyz[1], xyz[2], 1.0, 0}; }

}  // namespace

// ---- The list -------------------------------------------------------------------------

void CHALVView::FillProjectionCombo() {
  // The presets go in first and in table order, so that a preset's row equals its index in
  // kPresets; the stored views follow them.
  CHVViewBar* bar = ViewBar();
  CHVComboBox* list = bar ? bar->ProjectionList() : nullptr;
  if (!list) return;
  list->ResetContent();
  for (const ProjectionPreset& preset : kPresets) list->AddString(platform::ResString(preset.stringId, preset.text));
  const CMainFrame* frame = AppMainFrame();
  for (int i = 0; frame && i < frame->GetStoredViewCount(); ++i) {
    std::string name;
    if (frame->GetStoredViewName(i, name)) list->AddString(name);
  }
}

// Works out the row from currentView, not from projectionIndex, which stays as it is. The tests
// run from the special to the general and the first match wins. The number fields are refreshed
// even when there is no list.
void CHALVView::SyncProjectionCombo() {
  CHVViewBar* bar = VisibleViewBar();
  CHVComboBox* list = bar ? bar->ProjectionList() : nullptr;
  if (list) {
    const ViewParameters& v = currentView;
    // Magnitudes only, so an isometric view from any corner counts, not just the one the preset
    // sets.
    const double vx = std::abs(v.viewNormal[0]);
    const double vy = std::abs(v.viewNormal[1]);
    const double vz = std::abs(v.viewNormal[2]);
    int entry = -1;
    if (std::abs(vx - vy) < kIsometricTolerance && std::abs(vx - vz) < kIsometricTolerance && v.viewProj == 1) {
      entry = kEntryIsometric;
    } else if (v.viewXAngle == 0.0 && v.viewYAngle == 0.0 && v.viewProj == 1) {
      // The Z angle is not tested here or in the next two cases: a front view rotated by 30
      // degrees in its own plane still shows as Front View.
      entry = kEntryFront;
    } else if (v.viewXAngle == kQuarterTurn && v.viewYAngle == 0.0 && v.viewProj == 1) {
      entry = kEntryTop;
    } else if (v.viewXAngle == 0.0 && v.viewYAngle == -kQuarterTurn && v.viewProj == 1) {
      entry = kEntrySide;
    } else {
      // Reached only when no fixed preset fits, so a stored view with the angles of Front View and
      // projection 1 shows as Front View. Of several stored views that match, the first is taken.
      const CMainFrame* frame = AppMainFrame();
      for (int i = 0; frame && i < frame->GetStoredViewCount(); ++i) {
        StoredView stored;
        if (!frame->GetStoredView(i, stored)) continue;
        if (stored.xAngle == v.viewXAngle && stored.yAngle == v.viewYAngle && stored.zAngle == v.viewZAngle &&
            stored.projection == v.viewProj) {
          entry = kFirstStoredViewEntry + i;
          break;
        }
      }
      // What is left is named by its projection alone, whatever its angles. Any other projection
      // value keeps entry at -1, and the list keeps its selection.
      if (entry < 0 && v.viewProj == 0) entry = kEntryPerspective;
      else if (entry < 0 && v.viewProj == 1) entry = kEntryParallel;
    }
    if (entry >= 0) list->SetCurSel(entry);
  }
  UpdateViewBarValues();
}

void CHALVView::UpdateViewBarValues() {
  CHVViewBar* bar = VisibleViewBar();
  if (!viewInitialised || !bar) return;
  const double* prp = currentView.viewPRP;
  // Kept in the member as well as shown: OnViewBarFieldChanged compares the typed distance with
  // it.
  viewerDistance = std::sqrt(prp[0] * prp[0] + prp[1] * prp[1] + prp[2] * prp[2]);
  // A missing document or a zero unit counts as 1, which avoids a division by zero. A distance of
  // 500 with a unit of 10 is shown as 50.
  const double unit = m_pDocument && m_pDocument->m_dDrawingUnit != 0.0 ? m_pDocument->m_dDrawingUnit : 1.0;
  // The order must follow kFieldIds. The Y angle is shown with its sign turned: the Perspective
  // preset, with Y -0.349 and X 0.262, reads 20 and 15.
  const double values[4] = {-currentView.viewYAngle * kDegreesPerRadian, currentView.viewXAngle * kDegreesPerRadian,
                            currentView.viewZAngle * kDegreesPerRadian, viewerDistance / unit};
  for (std::size_t i = 0; i < CHVViewBar::kFieldIds.size(); ++i) {
    if (CHVEdit* field = bar->Field(CHVViewBar::kFieldIds[i])) {
      char text[64];
      // Rounded for display only: 12.4 degrees reads 12 while the view keeps the full angle.
      std::snprintf(text, sizeof text, "%.0lf", values[i]);
      field->SetText(text);
    }
  }
}

// ---- A choice -------------------------------------------------------------------------

void CHALVView::OnProjectionSelected(int index) {
  // The index is a list row, either a preset or a stored view; ApplyProjectionSelection tells them
  // apart.
  if (!m_pDocument || m_pDocument->m_n2DDrawing != 0) return;
  if (VisibleViewBar()) projectionIndex = index;
  // With the bar hidden the last choice is applied again.
  ApplyProjectionSelection();
}

void CHALVView::ApplyProjectionSelection() {
  if (!m_pDocument || m_pDocument->m_n2DDrawing != 0) return;
  double oldMin[3] = {};
  double oldMax[3] = {};
  // Measured before currentView changes, because FitExtentsAfterTurn needs the size and centre the
  // drawing had under the old projection.
  m_pDocument->ComputeDrawingExtents(*this, oldMin, oldMax, 0, 1);
  bool applied = false;
  ViewParameters& v = currentView;
  if (projectionIndex >= 0 && projectionIndex < kProjectionPresetCount) {
    const ProjectionPreset& preset = kPresets[projectionIndex];
    v.viewProj = preset.projection;
    if (preset.setsAngles) {
      v.viewXAngle = preset.xAngle;
      v.viewYAngle = preset.yAngle;
      v.viewZAngle = preset.zAngle;
    }
    applied = true;
  } else if (const CMainFrame* frame = AppMainFrame()) {
    StoredView stored;
    // Rows past the presets are turned into an index among the stored views. If none is delivered,
    // applied stays false and the view keeps its state.
    if (frame->GetStoredView(projectionIndex - kFirstStoredViewEntry, stored)) {
      v.viewProj = stored.projection;
      v.viewXAngle = stored.xAngle;
      v.viewYAngle = stored.yAngle;
      v.viewZAngle = stored.zAngle;
      // The points' weights stay the view's: a record read from the settings
      // carries none.
      for (int i = 0; i < 3; ++i) {
        v.viewVRP[i] = stored.viewReference[i];
        v.viewPRP[i] = stored.projectionReference[i];
      }
      v.viewBack = stored.back;
      v.viewFront = stored.front;
      applied = true;
    }
  }
  if (applied) {
    // The first build puts the new angles into effect for the measuring in FitExtentsAfterTurn;
    // the second takes in the pan which that method changes last.
    BuildViewTransform();
    FitExtentsAfterTurn(Corner(oldMin), Corner(oldMax));
    BuildViewTransform();
    RedrawView();
  }
  cursorPlaneLevel = 0.0;
  // The selected row can differ from the chosen one: Parallel picked while both X and Y angles are
  // 0 ends as Front View. This and the steps after it run even if nothing was applied.
  SyncProjectionCombo();
  forcePerspective = 0;
  TakeKeyboardFocus();
  // The viewer state that resulted is what a recording keeps.
  if (CHALVApp* app = HalvApp()) recorder::RecordIfRecording(*app, m_pDocument, kCmdSetViewRecorded, 0);
}

void CHALVView::SetProjection(int index) {
  // Presets only; a stored view's row is refused.
  if (index < 0 || index >= kProjectionPresetCount) return;
  if (!m_pDocument || m_pDocument->m_n2DDrawing != 0) return;
  // The same change as a choice in the list, the list's own choice kept.
  const std::int32_t kept = projectionIndex;
  // ApplyProjectionSelection takes its choice from the member, so the index is lent to it for the
  // call.
  projectionIndex = index;
  ApplyProjectionSelection();
  projectionIndex = kept;
}

// Scales and shifts the view so that the turned drawing fills about the same area around the same
// centre. It needs a document and a transform already built for the new angles, and the caller
// must build again afterwards.
void CHALVView::FitExtentsAfterTurn(PointRecord oldMin, PointRecord oldMax) {
  double a[3] = {};
  double b[3] = {};
  m_pDocument->ComputeDrawingExtents(*this, a, b, 0, 1);
  const double width = b[0] - a[0];
  const double height = b[1] - a[1];
  // A drawing flat in one direction keeps the scale of the other.
  const double sx = width != 0.0 ? (oldMax.x - oldMin.x) / width : 0.0;
  const double sy = height != 0.0 ? (oldMax.y - oldMin.y) / height : 0.0;
  // The mean of both ratios: an old extent of 200 by 100 against a new one of 100 by 100 gives 2
  // and 1, so the zoom grows by 1.5. With no extent either way the factor is 1.
  const double mean = width != 0.0 && height != 0.0 ? (sx + sy) / 2 : width != 0.0 ? sx : height != 0.0 ? sy : 1.0;
  if (std::isfinite(mean) && mean > 0.0) currentView.viewZoom *= mean;
  // The centre has to be measured at the new zoom, so the transform is rebuilt in between.
  BuildViewTransform();
  m_pDocument->ComputeDrawingExtents(*this, a, b, 0, 1);
  // Moves the centre back: with the new one at 60 and the old one at 50, the offset grows by 10.
  currentView.panOffset[0] += (b[0] + a[0]) / 2 - (oldMax.x + oldMin.x) / 2;
  currentView.panOffset[1] += (b[1] + a[1]) / 2 - (oldMax.y + oldMin.y) / 2;
}

// ---- The typed fields -------------------------------------------------------------------

void CHALVView::OnViewBarFieldChanged(int /*controlId*/) {
  // All four fields are read again whichever one changed, and each is compared with the view to
  // find out what is new.
  if (!m_pDocument || m_pDocument->m_n2DDrawing != 0) return;
  CHVViewBar* bar = VisibleViewBar();
  if (!bar) return;
  ViewParameters& v = currentView;
  bool changed = false;
  auto readAngle = [&](int id, double current) {
    // Starts at the current angle, so an entry that yields no value counts as no change.
    double value = current;
    ParseNumericEntry(bar->Field(id), -kAngleFieldLimit, kAngleFieldLimit, &value, current, 1, kRadiansPerDegree, 3,
                      0);
    return value;
  };
  // The same sign turn as in UpdateViewBarValues: a typed 20 is stored as about -0.349 radians.
  const double horizontal = readAngle(CHVViewBar::kHorizontalAngleId, -v.viewYAngle);
  if (-horizontal != v.viewYAngle) {
    v.viewYAngle = -horizontal;
    changed = true;
  }
  const double vertical = readAngle(CHVViewBar::kVerticalAngleId, v.viewXAngle);
  if (vertical != v.viewXAngle) {
    v.viewXAngle = vertical;
    changed = true;
  }
  const double rotation = readAngle(CHVViewBar::kRotationAngleId, v.viewZAngle);
  if (rotation != v.viewZAngle) {
    v.viewZAngle = rotation;
    changed = true;
  }
  double distance = viewerDistance;
  const double unit = m_pDocument->m_dDrawingUnit;
  ParseNumericEntry(bar->Field(CHVViewBar::kDistanceId), kDistanceFieldMinimum, kDistanceFieldMaximum, &distance,
                    viewerDistance, 0, unit, 3, 0);
  if (distance != viewerDistance) {
    SetViewerDistance(distance);
    changed = true;
  }
  // However many fields differ, there is one redraw and one recorded step; with no difference
  // nothing is redrawn or recorded.
  if (changed) {
    SyncProjectionCombo();
    BuildViewTransform();
    RedrawView();
    if (CHALVApp* app = HalvApp()) recorder::RecordIfRecording(*app, m_pDocument, kCmdSetViewRecorded, 0);
  }
}
