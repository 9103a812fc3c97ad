/*
 * Builds the bearing text from two points and keeps it, the reverse switch and the readout formats
 * in step between the option box and the application's settings. StoreSettings does the main work:
 * it first takes the formats from the options box, if one is open, and then builds the text from
 * the stored values, so a changed format shows at once. The options box belongs to this dialog and
 * is dropped on its closing command or before the window goes.
 */
#include "ui/dialogs/command/bearingdialog.h"

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "core/format.h"
#include "core/plane.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/dialogs/dialog.h"
#include "platform/window/window.h"
#include "ui/dialogs/command/optionfields.h"
#include "ui/dialogs/tools/bearingoptions.h"

namespace {

constexpr std::uint16_t kBearingTemplate = 8227;
constexpr double kDegreesPerRadian = 180.0 / 3.1415926535898;

CHALVDoc* CurrentDocument() {
  CHALVApp* app = HalvApp();
  return app ? app->GetCurrentDocument() : nullptr;
}

// A missing document or a unit of 0 or less counts as 1.0, which leaves the distance undivided.
double UnitOf(const CHALVDoc* doc) { return doc && doc->m_dDrawingUnit > 0.0 ? doc->m_dDrawingUnit : 1.0; }

}  // namespace

std::string BearingText(const PointRecord& first, const PointRecord& second, double drawingUnit, int angleFormat,
                        int anglePrecision, int distanceFormat, int distancePrecision) {
  double dx = 0.0;
  double dy = 0.0;
  double dz = 0.0;
  double distance = 0.0;
  PointDelta3D(first, second, &dx, &dy, &dz, &distance);
  const double angle = VectorAngle(dx, dy, nullptr);
  const NumberSettings settings = CurrentNumberSettings();
  std::string out;
  // The angle is in radians until here; pi / 2 is passed on as 90.
  FormatAngle(out, angle * kDegreesPerRadian, angleFormat, anglePrecision, settings);
  out += "  ";
  std::string length;
  // A distance of 50 with a drawing unit of 10 is formatted as 5; with a unit of 0 it stays 50.
  FormatLength(distance / (drawingUnit > 0.0 ? drawingUnit : 1.0), distanceFormat, distancePrecision, settings, length);
  return out + length;
}

CBearingDialog::CBearingDialog(CMainFrame* parent) : CCommandOptionDialog(kBearingTemplate, parent) {}

CBearingDialog::~CBearingDialog() = default;

bool CBearingDialog::DoDataExchange(bool save) {
  platform::Dialog* w = Window();
  if (!w) return true;
  ExchangeCheck(w, save, kReverseCheck, check[0]);
  // What is typed into the field is never read: the box writes it.
  if (!save) w->SetDlgItemText(kTextField, text);
  return true;
}

void CBearingDialog::StoreSettings() {
  CHALVApp* app = HalvApp();
  if (!app) return;
  auto& readout = app->m_cmdOptions.readout;
  if (options) {
    // The controls must be read into the options box's members before those are copied below.
    options->UpdateData(true);
    options->StoreTextSettings();
    readout[0] = options->angleFormat;
    // The member holds a list item, the setting a precision; the offset converts between them.
    readout[1] = options->anglePrecisionItem - CBearingOptionsDialog::kAnglePrecisionOffset;
    readout[2] = options->distanceFormat;
    readout[3] = options->distancePrecisionItem - CBearingOptionsDialog::kDistancePrecisionOffset;
  }
  app->m_cmdOptions.bearingReverseText = check[0] ? 1 : 0;
  CHALVDoc* doc = document ? document : CurrentDocument();
  text.clear();
  // Both points are read by index below, so fewer than two leave the text empty, and the field is
  // emptied too.
  if (doc && doc->GetCommandPointCountAt(doc->GetCommandStackTop()) >= 2) {
    PointRecord first{};
    PointRecord second{};
    doc->GetCommandPoint(first, 0);
    doc->GetCommandPoint(second, 1);
    text = BearingText(first, second, UnitOf(doc), readout[0], readout[1], readout[2], readout[3]);
  }
  if (platform::Dialog* w = Window()) w->SetDlgItemText(kTextField, text);
}

void CBearingDialog::OpenOptions() {
  platform::Dialog* w = Window();
  if (!w || !w->Loop()) return;
  if (!options) {
    options = std::make_unique<CBearingOptionsDialog>(*w->Loop(), document ? document : CurrentDocument());
    options->SetParent(w);
  }
  options->ShowModeless(true);
}

void CBearingDialog::DestroyWindow() {
  // The options box has this window as its parent, so it goes first.
  options.reset();
  CCommandOptionDialog::DestroyWindow();
}

bool CBearingDialog::OnControlCommand(int controlId, std::uint16_t code) {
  if (code != 0) return false;
  if (controlId == CBearingOptionsDialog::kClosedCommand) {
    // With the pointer null again, the next click on Options builds a new box.
    options.reset();
    return true;
  }
  if (controlId == kOptionsButton) {
    OpenOptions();
    return true;
  }
  return false;
}
