// The main frame's side of the Info box: which panel fits the active
// drawing's selection, when the shown panel is refilled in place and when
// it is replaced, how a new one is captioned, placed and shown, and the
// refresh the commands ask for after they changed the selection.

#include <algorithm>

#include "app/coresettings.h"
#include "core/scopedvalue.h"
#include "document/halvdoc.h"
#include "document/infocmds.h"
#include "frame/bars/infoboxbar.h"
#include "frame/mainframe.h"
#include "platform/dialogs/dialog.h"
#include "platform/system/stringtable.h"
#include "platform/window/window.h"
#include "ui/infobox/infopanel.h"

namespace {

constexpr char kPlaceSection[] = "Infobox";
constexpr char kPlaceLeft[] = "Left";
constexpr char kPlaceTop[] = "Top";
// Both keys at this value: the panel opens below the Info Box bar.
constexpr int kNoPlace = -100;
// The bar's item whose width the first panel is moved left by.
constexpr int kPlaceItem = 10;
// Refreshes asked for while one runs: each is one more run, at most this
// many in a row (a fill that asks again on every run must not loop).
constexpr int kMostRefreshRuns = 3;

bool IsSingleEntityKind(int kind) { return kind != kPanelMultiple && kind != kPanelGridSolidGroup && kind != 0; }

// Whether the panel kind shows the selection of the mode whose first
// selected entity has the type.
bool KindFits(int kind, InfoPanelMode mode, unsigned firstType) {
  switch (kind) {
    case kPanelMultiple: return mode == InfoPanelMode::kMultiple;
    case kPanelGridSolidGroup:
      return mode == InfoPanelMode::kGroup || mode == InfoPanelMode::kSolid || mode == InfoPanelMode::kGrid;
    case 0: return false;
    default: return mode == InfoPanelMode::kEntity && PanelKindOfType(firstType) == kind;
  }
}

// The panel kind word a new panel of the mode starts with; 0 for none.
int KindOfMode(InfoPanelMode mode, unsigned firstType) {
  switch (mode) {
    case InfoPanelMode::kEntity: return PanelKindOfType(firstType);
    case InfoPanelMode::kMultiple: return kPanelMultiple;
    case InfoPanelMode::kSolid: return kPanelGridSolidGroup | kSubKindSolid;
    case InfoPanelMode::kGrid: return kPanelGridSolidGroup | kSubKindGrid;
    case InfoPanelMode::kGroup: return kPanelGridSolidGroup | kSubKindGroup;
    default: return 0;
  }
}

}  // namespace

void CMainFrame::InfoPanelDeleter::operator()(CInfoPanel* panel) const { delete panel; }

std::string CMainFrame::GetEntityTypeName(unsigned type) {
  struct TypeName {
    unsigned type;
    unsigned string;
    const char* text;
  };
  // Shorter than the Info box's caption names: the lists that show them are
  // narrow.
  static constexpr TypeName kNames[] = {
      {1, 14, "Vector"},       {2, 15, "Ellipse"},    {3, 16, "Text"},       {13, 16, "Text"},
      {4, 17, "Curve"},        {5, 18, "Arc"},        {7, 19, "Ellip Arc"},  {11, 20, "Bezier"},
      {12, 21, "Bz Curve"},    {16, 22, "Cir Arc"},   {17, 64342, "Hatch"},  {22, 64377, "Text Arc"},
      {24, 64226, "Arrow"},    {26, 64258, "Symbol"}, {31, 24, "Plane"},     {32, 64098, "Grid"},
      {90, 64128, "Bitmap"},
  };
  for (const TypeName& n : kNames)
    if (n.type == type) return platform::ResString(n.string, n.text);
  return platform::ResString(64378, "Unknown");
}

CInfoPanel* CMainFrame::GetVisibleInfoPanel() const {
  return m_pInfoPanel && m_pInfoPanel->IsVisible() ? m_pInfoPanel.get() : nullptr;
}

void CMainFrame::DestroyInfoPanel() {
  if (m_pInfoPanel) {
    m_pInfoPanel->SavePosition();
    if (m_pInfoPanel->InHandler()) {
      m_pInfoPanel->Hide();
      m_retiredInfoPanel = std::move(m_pInfoPanel);
      RequestInfoBoxRefresh();
    } else {
      m_pInfoPanel.reset();
    }
  }
  m_nInfoPanelKind = 0;
}

void CMainFrame::DeleteRetiredInfoPanel() {
  if (m_retiredInfoPanel && !m_retiredInfoPanel->InHandler()) m_retiredInfoPanel.reset();
}

void CMainFrame::RequestInfoBoxRefresh() {
  if (m_infoRefresh.posted) return;
  m_infoRefresh.posted = PostTo(Handle(), kMsgInfoBoxRefresh, 0);
}

CMainFrame::InfoBoxShownKey CMainFrame::InfoBoxKeyNow() const {
  const CHALVDoc* doc = GetActiveChildDocument();
  if (!doc) return {};
  return {doc, doc->SelectionStamp(), doc->ExtentsStamp()};
}

int CMainFrame::FillInfoPanel(CHALVDoc& doc, std::int32_t entity) {
  if (!m_pInfoPanel) return 0;
  m_pInfoPanel->Fill(doc, entity, m_nInfoPanelKind);
  m_infoShown = InfoBoxKeyNow();
  return 1;
}

void CMainFrame::ForgetInfoBoxDocument(const CHALVDoc* doc) {
  if (m_pInfoPanel && m_pInfoPanel->Document() == doc) DestroyInfoPanel();
  if (m_infoShown.doc == doc) m_infoShown = {};
}

void CMainFrame::RefreshInfoBoxWhenChanged() {
  if (!GetVisibleInfoPanel() || m_infoRefresh.busy) return;
  if (InfoBoxKeyNow() == m_infoShown) return;
  RefreshInfoBox();
  // A refresh that filled nothing (the panel went) is not tried again
  // until something changes once more.
  m_infoShown = InfoBoxKeyNow();
}

int CMainFrame::UpdateInfoBoxPanel(CHALVDoc* doc) {
  if (!doc) return 0;
  // The panel shows the active drawing; another drawing's selection
  // changes nothing in it, unless the panel still shows that drawing.
  if (doc != GetActiveChildDocument()) {
    if (m_pInfoPanel && m_pInfoPanel->Document() == doc) DestroyInfoPanel();
    return 1;
  }
  std::int32_t first = -1;
  const bool selected = doc->FindFirstSelected(first) != 0;
  if (!selected || !GetVisibleInfoPanel()) {
    if (GetVisibleInfoPanel()) DestroyInfoPanel();
    if (!selected) m_bInfoPanelRequested = false;
    m_bInfoBoxBarMark = false;
    return 1;
  }
  const InfoPanelMode mode = ExpandPanelMode(*doc);
  EntityRecord record{};
  doc->GetEntityRecord(first, record);
  if (KindFits(m_nInfoPanelKind & kPanelKindMask, mode, record.entityType)) return FillInfoPanel(*doc, first);
  DestroyInfoPanel();
  return CreateInfoBoxPanel(record, mode);
}

int CMainFrame::CreateInfoBoxPanel(EntityRecord first, InfoPanelMode mode) {
  // The panel it replaces goes, hidden or not.
  DestroyInfoPanel();
  m_bInfoBoxBarMark = false;
  CHALVDoc* doc = GetActiveChildDocument();
  const int kind = KindOfMode(mode, first.entityType);
  if (!doc || kind == 0) return 0;
  std::unique_ptr<CInfoPanel> panel = MakeInfoPanel(kind & kPanelKindMask, *this);
  if (!panel) return 0;
  m_nInfoPanelKind = kind;
  m_pInfoPanel.reset(panel.release());
  if (!m_pInfoPanel->Create(*doc, m_nInfoPanelKind)) {
    m_pInfoPanel.reset();
    m_nInfoPanelKind = 0;
    return 0;
  }
  platform::Dialog& window = *m_pInfoPanel->Window();
  if (mode != InfoPanelMode::kMultiple) window.SetCaption(InfoBoxCaption(first, m_pInfoPanel->Entity()));

  int x = ReadIniInt(kPlaceSection, kPlaceLeft, kNoPlace);
  int y = ReadIniInt(kPlaceSection, kPlaceTop, kNoPlace);
  if (x == kNoPlace && y == kNoPlace && m_pInfoBoxBar && m_pInfoBoxBar->IsVisible()) {
    const CInfoBoxBar& bar = *m_pInfoBoxBar;
    const int itemWidth = kPlaceItem < bar.ButtonCount() ? bar.Button(kPlaceItem).rect.Width() : 0;
    const platform::ScreenPoint corner = bar.ClientToScreen(bar.ClientWidth(), bar.ClientHeight());
    x = corner.x - itemWidth;
    y = corner.y;
  }
  window.MoveWindow(x, y);
  m_pInfoPanel->Show();
  // Kept inside every edge of the screen (a panel larger than the screen
  // keeps its top left corner on it).
  const platform::Rect placed = window.WindowRect();
  const platform::Rect screen = platform::ScreenRect();
  const int width = placed.Width();
  const int height = placed.Height();
  const int left = std::max(screen.left, std::min(placed.left, screen.right - width));
  const int top = std::max(screen.top, std::min(placed.top, screen.bottom - height));
  if (left != placed.left || top != placed.top) window.MoveWindow(left, top);
  m_pInfoPanel->FocusActiveView();
  m_infoShown = InfoBoxKeyNow();
  return 1;
}

void CMainFrame::RefreshInfoBox() {
  if (m_infoRefresh.busy) {
    m_infoRefresh.again = true;
    return;
  }
  const ScopedValue<bool> busy(m_infoRefresh.busy, true);
  DeleteRetiredInfoPanel();
  for (int run = 0; run < kMostRefreshRuns; ++run) {
    m_infoRefresh.again = false;
    if (!GetVisibleInfoPanel()) break;
    CHALVDoc* doc = GetActiveChildDocument();
    if (!doc) {
      // The drawing the panel showed is no longer there to write to.
      DestroyInfoPanel();
      break;
    }
    std::int32_t first = -1;
    if (!doc->FindFirstSelected(first)) {
      UpdateInfoBoxPanel(doc);
    } else {
      const int listed = doc->GetSelectionListCount();
      const int kind = m_nInfoPanelKind & kPanelKindMask;
      EntityRecord record{};
      doc->GetEntityRecord(first, record);
      if (listed > 1 || !IsSingleEntityKind(kind) || PanelKindOfType(record.entityType) != kind) {
        UpdateInfoBoxPanel(doc);
      } else {
        FillInfoPanel(*doc, first);
      }
      if (m_pInfoPanel && (m_nInfoPanelKind & kPanelKindMask) != kPanelMultiple && m_pInfoPanel->Window())
        m_pInfoPanel->Window()->SetCaption(InfoBoxCaption(record, first));
    }
    if (!m_infoRefresh.again) break;
  }
  m_infoRefresh.again = false;
}
