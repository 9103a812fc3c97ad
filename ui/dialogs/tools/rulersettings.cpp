/*
 * Lets the user choose into how many parts a ruler unit is divided, by clicking one of four drawn
 * sample rulers or its radio button. The arrays kPictures, kRadios and kParts run in parallel, so
 * one index links a picture, its button and its number of parts. While the dialog is open the
 * choice is held in m_nChoice as a picture's control id; m_nDivision takes it only on OK.
 */
#include "ui/dialogs/tools/rulersettings.h"

#include <cmath>
#include <cstdio>

#include "app/halvapp.h"
#include "platform/draw/dc.h"

namespace {

constexpr platform::ColorRef kChosenColor = 0x0000FF;  // red (0x00bbggrr)
constexpr platform::ColorRef kOtherColor = 0xFF0000;   // blue
constexpr platform::ColorRef kWhite = 0xFFFFFF;
constexpr int kUnits = 3;

const platform::DialogTemplate& RulerTemplate() {
  static const platform::DialogTemplate kEmpty;
  const platform::DialogTemplate* t = platform::FindDialogTemplate(CRulerSettingsDialog::kTemplateId);
  return t ? *t : kEmpty;
}

// Gives -1 for an id that is no picture; callers must check before indexing kParts.
int IndexOfPicture(int picture) {
  for (int i = 0; i < 4; ++i)
    if (CRulerSettingsDialog::kPictures[i] == picture) return i;
  return -1;
}

}  // namespace

// Keeps 4, 8 and 16 and turns everything else into 10, so 0 or 5 also selects the ten-part ruler.
int RulerParts(std::int32_t division) { return division == 4 || division == 8 || division == 16 ? division : 10; }

CRulerSettingsDialog::CRulerSettingsDialog(platform::MessageLoop& loop, std::int32_t division,
                                           const platform::FrameWindow* owner)
    : Dialog(loop, RulerTemplate(), owner), m_nDivision(division) {}

void CRulerSettingsDialog::OnInitDialog() {
  const int parts = RulerParts(m_nDivision);
  for (int i = 0; i < 4; ++i)
    if (kParts[i] == parts) m_nChoice = kPictures[i];
  Choose(m_nChoice);
}

// The sample's colour depends on m_nChoice, so it is set before the redraws, and both the picture
// losing the choice and the one gaining it are redrawn.
void CRulerSettingsDialog::Choose(int picture) {
  const int old = m_nChoice;
  m_nChoice = picture;
  for (int i = 0; i < 4; ++i) CheckDlgButton(kRadios[i], kPictures[i] == picture);
  RedrawDlgItem(old);
  RedrawDlgItem(picture);
}

void CRulerSettingsDialog::DrawRulerSample(const platform::DrawItem& item) const {
  const int index = IndexOfPicture(item.controlId);
  if (index < 0 || !item.dc) return;
  platform::DeviceContext& dc = *item.dc;
  const bool chosen = item.controlId == m_nChoice;
  const platform::Rect& r = item.rect;
  // The margins leave room for the end labels. A rectangle 156 wide and 52 high gives w = 120 and
  // h = 40, hence units of u = 40 and long ticks of t = 20.
  const double w = r.Width() - 36.0;
  const double h = r.Height() - 12.0;
  const double u = w / kUnits;
  const double t = h / 2;
  const int n = kParts[index];
  platform::FontDesc font;
  // A negative height asks for the character height rather than the cell height; t is rounded to
  // the nearest pixel.
  font.height = -static_cast<int>(std::floor(t + 0.5));
  font.weight = 100;
  if (const CHALVApp* app = HalvApp()) {
    FontDescription face;
    app->InitDefaultFont(face);
    font.faceName = face.faceName;
  }
  dc.SelectFont(font);
  dc.SetTextAlign(platform::kTaBaseline | platform::kTaCenter);
  dc.SetBkMode(platform::kTransparent);
  // White first, then the colour one pixel up and left: an embossed look.
  for (int pass = 0; pass < 2; ++pass) {
    const platform::ColorRef color = pass == 0 ? kWhite : chosen ? kChosenColor : kOtherColor;
    const double x0 = r.left + 18.0 - pass;
    const double y0 = r.bottom - 5.0 - pass;
    dc.SelectPen(platform::Pen{platform::kPenSolid, 1, color});
    dc.SetTextColor(color);
    const auto line = [&](double xa, double ya, double xb, double yb) {
      dc.MoveTo(static_cast<int>(xa), static_cast<int>(ya));
      dc.LineTo(static_cast<int>(xb), static_cast<int>(yb));
    };
    line(x0, y0, x0 + kUnits * u, y0);
    for (int k = 0; k <= kUnits; ++k) {
      const double x = x0 + k * u;
      line(x, y0, x, y0 - t);
      char label[8];
      std::snprintf(label, sizeof label, "%d", k);
      // The text is aligned by baseline and centre, so the number stands centred two pixels above
      // its tick.
      dc.TextOut(static_cast<int>(x), static_cast<int>(y0 - t - 2), label);
    }
    for (int k = 0; k < kUnits; ++k) {
      const double x = x0 + u / 2 + k * u;
      // The half-unit tick is as long as the unit ticks but has no number.
      line(x, y0, x, y0 - t);
      for (int j = 1; j < n; ++j) {
        // The middle was drawn above as a long tick. With n = 4 and u = 40, j = 2 is skipped and
        // short ticks fall at 10 and 30.
        if (2 * j == n) continue;
        const double xs = x0 + k * u + j * u / n;
        line(xs, y0, xs, y0 - t / 2);
      }
    }
  }
}

platform::LResult CRulerSettingsDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                   platform::LParam lParam) {
  if (message == platform::kWmDrawItem) {
    if (const auto* item = reinterpret_cast<const platform::DrawItem*>(lParam)) DrawRulerSample(*item);
    // Tells the sender that the item has been drawn.
    return 1;
  }
  if (message == platform::kWmCommand && platform::CommandOriginOf(wParam) == 0) {
    const int id = platform::CommandIdOf(wParam);
    for (int i = 0; i < 4; ++i)
      if (id == kPictures[i] || id == kRadios[i]) return Choose(kPictures[i]), 0;
    if (id == platform::kIdOkButton) {
      // If the choice matches no picture, the first entry of kParts is stored.
      m_nDivision = kParts[IndexOfPicture(m_nChoice) < 0 ? 0 : IndexOfPicture(m_nChoice)];
      EndDialog(platform::kIdOkButton);
      return 0;
    }
  }
  return Dialog::WindowProc(message, wParam, lParam);
}
