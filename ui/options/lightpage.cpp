/*
 * Carries the active drawing's lights between the drawing's records, the page's numbers and the
 * controls. Set-up fills the numbers from the records and shows them; OK and Save As Default go
 * the other way, reading the controls first and then calling Store. A spinner message reaches
 * Spin, which reads the fields, steps one number and shows it again, so the drawing stays
 * unchanged until Store runs. The records hold fractions and radians while the numbers hold
 * percent and degrees, so loading and storing must convert as exact inverses.
 */
#include "ui/options/lightpage.h"

#include <cmath>
#include <string>

#include "app/settingsfile.h"
#include "core/numentry.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"

namespace {

constexpr double kPi = 3.1415926535898;
constexpr double kStep = 10.0;
const unsigned kAngleEntry = kEntryShowRange | kEntryWriteWindow | kEntryAngle;

// The page's single-precision values.
double Single(double value) { return static_cast<double>(static_cast<float>(value)); }

}  // namespace

CLightPage::CLightPage(platform::MessageLoop& loop, CMainFrame& frame) : COptionsPage(loop, frame, kPageLight) {
  for (int n = 0; n < kLights; ++n) {
    m_intensity[n] = {kIntensityFirst + n, 0.0, 100.0, 0, kPagePlainNumber, 0.0};
    m_horizontal[n] = {kHorizontalFirst + n, -360.0, 360.0, 0, kAngleEntry, 0.0};
    m_vertical[n] = {kVerticalFirst + n, -360.0, 360.0, 0, kAngleEntry, 0.0};
    m_horizontal[n].wrap = m_vertical[n].wrap = true;
  }
  // These are addresses of the page's own array elements, written out one by one: a change of
  // kLights needs this list changed too.
  SetNumbers({&m_intensity[0],  &m_intensity[1],  &m_intensity[2],  &m_intensity[3],  &m_intensity[4],
              &m_intensity[5],  &m_intensity[6],  &m_intensity[7],  &m_horizontal[0], &m_horizontal[1],
              &m_horizontal[2], &m_horizontal[3], &m_horizontal[4], &m_horizontal[5], &m_horizontal[6],
              &m_horizontal[7], &m_vertical[0],   &m_vertical[1],   &m_vertical[2],   &m_vertical[3],
              &m_vertical[4],   &m_vertical[5],   &m_vertical[6],   &m_vertical[7]});
}

void CLightPage::OnInitDialog() {
  SetControlNotifications(true);
  if (const CHALVDoc* doc = Document()) {
    for (int n = 0; n < kLights; ++n) {
      LightRecord light{};
      if (!doc->GetLight(n, light)) continue;
      m_on[n] = light.on != 0;
      // Rounding to single precision removes the residue of the stored float: 0.35 is held as
      // 0.349999994, gives 34.9999994 here and loads as 35.
      m_intensity[n].Load(Single(light.intensity * 100.0));
      m_horizontal[n].Load(Single(light.horizontalAngle * 180.0 / kPi));
      m_vertical[n].Load(Single(light.verticalAngle * 180.0 / kPi));
    }
  }
  UpdateData(false);
  ShowSaveAsDefault();
  SetFocusToDlgItem(kIntensityFirst);
  SelectDlgItemText(kIntensityFirst);
}

void CLightPage::DoDataExchange(bool save) {
  for (int n = 0; n < kLights; ++n) {
    if (save) m_on[n] = IsDlgButtonChecked(kOnFirst + n);
    else CheckDlgButton(kOnFirst + n, m_on[n]);
  }
  for (int n = 0; n < kLights; ++n) {
    ExchangeNumber(save, m_intensity[n]);
    ExchangeNumber(save, m_horizontal[n]);
    ExchangeNumber(save, m_vertical[n]);
  }
}

void CLightPage::Store() {
  CHALVDoc* doc = Document();
  if (!doc) return;
  for (int n = 0; n < kLights; ++n) {
    LightRecord light{};
    // The record is read before it is changed, so whatever the page does not edit goes back as it
    // was.
    if (!doc->GetLight(n, light)) continue;
    light.on = m_on[n] ? 1 : 0;
    // What came in unfit stays as it was until it is edited.
    if (!m_intensity[n].keepStored) light.intensity = static_cast<float>(m_intensity[n].value / 100.0);
    if (!m_horizontal[n].keepStored) light.horizontalAngle = static_cast<float>(m_horizontal[n].value * kPi / 180.0);
    if (!m_vertical[n].keepStored) light.verticalAngle = static_cast<float>(m_vertical[n].value * kPi / 180.0);
    doc->SetLight(n, light);
  }
}

void CLightPage::OnOK() {
  // A refused field ends OK before the drawing or the defaults are touched.
  if (!UpdateData(true)) return;
  if (!Document()) return;
  Store();
  if (CHALVApp* app = HalvApp()) app->TakeDefaultsFromDocument(kSettingsLights);
  RecordLastPage();
}

void CLightPage::OnSaveAsDefault() {
  // A refused value keeps its previous one; the page stores in any case.
  UpdateData(true);
  if (!Document()) return;
  Store();
  if (CHALVApp* app = HalvApp()) app->SaveSettings(kSettingsLights);
}

// The spinner's offset in its block is the light's number: 3802 is 3800 + 2, the horizontal angle
// of light 2. An id outside the three blocks finds no number and does nothing.
void CLightPage::Spin(int spinner, bool up) {
  PageNumber* number = nullptr;
  bool angle = false;
  if (spinner >= kIntensitySpinFirst && spinner < kIntensitySpinFirst + kLights) {
    number = &m_intensity[spinner - kIntensitySpinFirst];
  } else if (spinner >= kHorizontalSpinFirst && spinner < kHorizontalSpinFirst + kLights) {
    number = &m_horizontal[spinner - kHorizontalSpinFirst];
    angle = true;
  } else if (spinner >= kVerticalSpinFirst && spinner < kVerticalSpinFirst + kLights) {
    number = &m_vertical[spinner - kVerticalSpinFirst];
    angle = true;
  }
  if (!number) return;
  // The edit as it stands, then the step.
  UpdateData(true);
  double v = number->value + (up ? kStep : -kStep);
  if (angle) {
    // Angles go round instead of stopping: 355 stepped up gives 365 and becomes 5, while exactly
    // 360 stays 360.
    if (v > 360.0) v -= 360.0;
    if (v < -360.0) v += 360.0;
  } else {
    // Intensity stops at its ends, so 95 stepped up gives 100. Tiny residues next to 10 and 0 are
    // then snapped to the exact value.
    v = std::fmin(std::fmax(v, 0.0), 100.0);
    if (std::fabs(v - 10.0) < 0.000001) v = 10.0;
    else if (std::fabs(v) < 0.000001) v = 0.0;
  }
  number->value = v;
  // Without this, Store would skip the stepped value and keep the drawing's old one.
  number->keepStored = false;
  UpdateData(false);
  SetFocusToDlgItem(number->id);
  SelectDlgItemText(number->id);
  SetModified();
}

platform::LResult CLightPage::WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) {
  if (message == platform::kWmVScroll) {
    const int spinner = static_cast<int>(lParam);
    // The range 3784 to 3823 also covers the edit ids between the spinner blocks; Spin ignores
    // those.
    if (spinner >= kIntensitySpinFirst && spinner < kVerticalSpinFirst + kLights) {
      const unsigned code = static_cast<unsigned>(wParam & 0xFFFF);
      if (code == platform::kSbLineUp || code == platform::kSbLineDown) Spin(spinner, code == platform::kSbLineUp);
      return 0;
    }
  }
  if (message == platform::kWmCommand && platform::CommandOriginOf(wParam) == 0) {
    const int id = platform::CommandIdOf(wParam);
    if (id == kSaveAsDefaultButton) return OnSaveAsDefault(), 0;
    if (id >= kOnFirst && id < kOnFirst + kLights) return SetModified(), 0;
  }
  return COptionsPage::WindowProc(message, wParam, lParam);
}
