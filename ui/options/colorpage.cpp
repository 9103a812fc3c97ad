/*
 * Edits a working copy of the display colours, m_colours, and writes it back only when Store runs.
 * The copy, the pointers from AppColours and DocumentColours and the ids in kButtons are matched
 * by position alone. The constructor loads the copy, OnInitDialog notes the four colours that can
 * call for a redraw, and button clicks change the copy until OnOK or OnSaveAsDefault stores it.
 */
#include "ui/options/colorpage.h"

#include <algorithm>

#include "app/settingsfile.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "ui/options/colorpalette.h"

namespace {

// The application's colour of each page colour.
std::array<std::int32_t*, CColorPage::kColourCount> AppColours(CHALVApp& app) {
  // The order must be that of the Colour enum, since the constructor and Store pair these pointers
  // with m_colours by index.
  return {&app.m_crPaperColor,      &app.m_cr2dCursorColor,  &app.m_cr3dCursorXColor, &app.m_cr3dCursorYColor,
          &app.m_cr3dCursorZColor,  &app.m_crGridColor,      &app.m_crSelectionColor, &app.m_crRubberColor,
          &app.m_crPointColor,      &app.m_crSelectPointColor, &app.m_crRubberColor2};
}

// The drawing's copy of each shown colour.
std::array<std::int32_t*, CColorPage::kColourCount - 1> DocumentColours(CHALVDoc& doc) {
  // Same order as AppColours but one shorter: the selection-window colour is last in the enum and
  // has no copy here, so Store stops one entry earlier for the drawing.
  return {&doc.m_crBackgroundColor, &doc.m_crCursorColor,   &doc.m_crCursor3DXColor, &doc.m_crCursor3DYColor,
          &doc.m_crCursor3DZColor,  &doc.m_crGridColor,     &doc.m_crHiliteColor,    &doc.m_crRubberbandColor,
          &doc.m_crPointColor,      &doc.m_crHandleColor};
}

}  // namespace

CColorPage::CColorPage(platform::MessageLoop& loop, CMainFrame& frame) : COptionsPage(loop, frame, kPageColor) {
  if (CHALVApp* app = HalvApp()) {
    const auto colours = AppColours(*app);
    for (int i = 0; i < kColourCount; ++i) m_colours[i] = *colours[i];
  }
}

void CColorPage::OnInitDialog() {
  setUpBackground_ = m_colours[kBackground];
  setUpGrid_ = m_colours[kGrid];
  setUpSelection_ = m_colours[kSelection];
  setUpHandle_ = m_colours[kHandle];
}

bool CColorPage::OnDrawItem(const platform::DrawItem& item) {
  const auto at = std::find(kButtons.begin(), kButtons.end(), item.controlId);
  if (at == kButtons.end()) return false;
  // The button's position in kButtons is its colour index: id 4254 stands at position 5, which is
  // kGrid.
  DrawColorSwatch(item, m_colours[static_cast<std::size_t>(at - kButtons.begin())]);
  return true;
}

void CColorPage::Store() {
  CHALVApp* app = HalvApp();
  if (!app) return;
  const auto colours = AppColours(*app);
  for (int i = 0; i < kColourCount; ++i) *colours[i] = m_colours[i];
  if (CHALVDoc* current = app->GetCurrentDocument()) {
    const auto copies = DocumentColours(*current);
    for (int i = 0; i < kColourCount - 1; ++i) *copies[i] = m_colours[i];
  }
}

void CColorPage::OnOK() {
  Store();
  if (CHALVDoc* doc = Document()) {
    const bool selection = doc->HasSelection() != 0;
    if (m_colours[kBackground] != setUpBackground_ || m_colours[kGrid] != setUpGrid_ ||
        (selection && (m_colours[kSelection] != setUpSelection_ || m_colours[kHandle] != setUpHandle_)))
      RedrawViews(doc);
  }
  // The stored colours become the new reference, so a second OK without further changes does not
  // redraw.
  setUpBackground_ = m_colours[kBackground];
  setUpGrid_ = m_colours[kGrid];
  setUpSelection_ = m_colours[kSelection];
  setUpHandle_ = m_colours[kHandle];
  RecordLastPage();
}

void CColorPage::OnRestoreDefaults() {
  m_colours = kRestored;
  for (int id : kButtons) RedrawDlgItem(id);
}

void CColorPage::OnSaveAsDefault() {
  // The set-up colours are left as they were, so a later OK still sees the difference and redraws
  // the views.
  Store();
  if (CHALVApp* app = HalvApp()) app->SaveSettings(kSettingsColors);
}

platform::LResult CColorPage::WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) {
  if (message == platform::kWmCommand && platform::CommandOriginOf(wParam) == 0) {
    const int id = platform::CommandIdOf(wParam);
    if (id == kRestoreDefaults) return OnRestoreDefaults(), 0;
    if (id == kSaveAsDefaultButton) return OnSaveAsDefault(), 0;
    const auto at = std::find(kButtons.begin(), kButtons.end(), id);
    if (at != kButtons.end()) {
      std::int32_t& colour = m_colours[static_cast<std::size_t>(at - kButtons.begin())];
      // Without a chosen colour the entry keeps its value and the page is not marked as modified.
      if (const std::optional<std::int32_t> chosen = PickColor(CColorPaletteDialog::kModeColorPage, colour)) {
        colour = *chosen;
        SetModified();
      }
      RedrawDlgItem(id);
      return 0;
    }
  }
  return COptionsPage::WindowProc(message, wParam, lParam);
}
