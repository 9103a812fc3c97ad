/*
 * Carries the choices of the two AVI export dialogs between public members and controls. The
 * caller presets the members; OnInitDialog copies them to the controls, and WindowProc greys
 * dependent controls as radio buttons are clicked and copies the controls back only on OK. The
 * first dialog stores its six members and hands OK on to the base class. The second checks the
 * quality first and ends itself, so that a refused entry keeps it open.
 */
#include "ui/dialogs/exchange/avioptiondialog.h"

#include <array>

#include "app/halvapp.h"
#include "core/numentry.h"
#include "frame/mainframe.h"
#include "ui/dialogs/command/optionfields.h"

namespace {

// The constructors pass on a reference, so an id without a template gets a static empty one, which
// outlives the call, instead of a null pointer being dereferenced.
const platform::DialogTemplate& TemplateOf(int id) {
  static const platform::DialogTemplate kEmpty;
  const platform::DialogTemplate* found = platform::FindDialogTemplate(id);
  return found ? *found : kEmpty;
}

using Dialog = CAviOptionDialog;
// The three render mode radios are left out, so they stay clickable while these seven are greyed.
constexpr std::array<int, 7> kShadingControls{Dialog::kQuickShading, Dialog::kGouraud,   Dialog::kPhong,
                                              Dialog::kShowText,     Dialog::kShowLines, Dialog::kShowDimensions,
                                              Dialog::kShowArrows};

// ExchangeCheck works on a bool while the members are 32-bit integers. The value passes through a
// bool in both directions, so it ends up exactly 0 or 1 after loading as well as after saving.
void ExchangeSwitch(platform::Dialog* dialog, bool save, int controlId, std::int32_t& value) {
  bool on = value != 0;
  ExchangeCheck(dialog, save, controlId, on);
  value = on ? 1 : 0;
}

constexpr unsigned kQualityEntry = kEntryPlainNumber | kEntryWriteWindow | kEntryShowRange;

}  // namespace

CAviOptionDialog::CAviOptionDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner) {}

void CAviOptionDialog::OnInitDialog() {
  if (CMainFrame* frame = AppMainFrame()) frame->CenterOverFrame(*this);
  DoDataExchange(false);
  // Must follow the loading above. A preset of -1 (none chosen) greys the controls just as
  // wireframe does, since only 2 enables them.
  EnableShadingControls(m_nRenderMode == kRenderShading);
}

void CAviOptionDialog::EnableShadingControls(bool enable) {
  for (int id : kShadingControls) EnableDlgItem(id, enable);
}

void CAviOptionDialog::DoDataExchange(bool save) {
  // The member holds the offset from the first id of a run of three: 4354 + 2 is 4356, kShading,
  // which is why kRenderShading is 2. The ids of each group must stay consecutive.
  ExchangeRadio(this, save, kWireframe, 3, m_nRenderMode);
  ExchangeRadio(this, save, kQuickShading, 3, m_nShadingKind);
  ExchangeSwitch(this, save, kShowText, m_bShowText);
  ExchangeSwitch(this, save, kShowDimensions, m_bShowDimensions);
  ExchangeSwitch(this, save, kShowLines, m_bShowLines);
  ExchangeSwitch(this, save, kShowArrows, m_bShowArrows);
}

platform::LResult CAviOptionDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                               platform::LParam lParam) {
  if (message == platform::kWmCommand && platform::CommandOriginOf(wParam) == 0) {
    const int id = platform::CommandIdOf(wParam);
    if (id == kWireframe || id == kHiddenLines || id == kShading) {
      // The click has checked its button before it is told. The members
      // wait for OK: after Cancel they are what the dialog started with.
      EnableShadingControls(IsDlgButtonChecked(kShading));
    } else if (id == platform::kIdOkButton) {
      // Copied before the base class is given the command below, so the members are up to date
      // when it acts on OK.
      DoDataExchange(true);
    }
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}

CAviCompressionDialog::CAviCompressionDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner) {}

void CAviCompressionDialog::EnableQuality(bool enable) {
  EnableDlgItem(kQualityLabel, enable);
  EnableDlgItem(kQualityField, enable);
}

void CAviCompressionDialog::OnInitDialog() {
  if (CMainFrame* frame = AppMainFrame()) frame->CenterOverFrame(*this);
  CheckDlgButton(motionJpeg ? kMotionJpeg : kUncompressed, true);
  // ExchangeNumber works on a double, so the integer goes through a local.
  double value = quality;
  ExchangeNumber(this, false, NumericField{kQualityField, kMinimumQuality, kMaximumQuality, 0, kQualityEntry}, value);
  EnableQuality(motionJpeg);
}

// Leaves quality alone unless the entry is accepted, then truncates the double to an integer. A
// nested call during the range message reports false, which makes OK stop as for a bad entry.
bool CAviCompressionDialog::ReadQuality() {
  // The range message moves the focus, which must not read the field again.
  if (m_reading) return false;
  m_reading = true;
  double value = quality;
  const bool accepted = ExchangeNumber(
      this, true, NumericField{kQualityField, kMinimumQuality, kMaximumQuality, 0, kQualityEntry}, value);
  if (accepted) quality = static_cast<int>(value);
  m_reading = false;
  return accepted;
}

platform::LResult CAviCompressionDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                    platform::LParam lParam) {
  if (message == platform::kWmCommand && platform::CommandOriginOf(wParam) == 0) {
    const int id = platform::CommandIdOf(wParam);
    if (id == kUncompressed || id == kMotionJpeg) {
      EnableQuality(id == kMotionJpeg);
    } else if (id == platform::kIdOkButton) {
      const bool jpeg = IsDlgButtonChecked(kMotionJpeg);
      // Whole frames need no quality: a bad entry in the greyed field
      // does not hold them up.
      if (jpeg && !ReadQuality()) return 0;
      // Set only once the quality has passed, so a refused OK leaves both members as they were.
      // Choosing uncompressed frames keeps the earlier quality.
      motionJpeg = jpeg;
      EndDialog(platform::kIdOkButton);
      return 0;
    }
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}
