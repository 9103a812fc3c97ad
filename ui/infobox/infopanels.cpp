// The panel of each kind.

#include "ui/infobox/curvepanels.h"
#include "ui/infobox/infopanel.h"
#include "ui/infobox/objectpanels.h"
#include "ui/infobox/pointpanels.h"
#include "ui/infobox/textpanels.h"

// Builds the panel object that belongs to a kind word. Only the high byte picks the class, so a
// word that also carries a sub-kind can be passed as it is: 0xF69, a solid, masks to 0xF00 and
// gives the Grid, Solid or Group panel. The caller owns the result and still has to run its Create
// to get a window. Zero or an unlisted high byte, such as 0x1000, gives null, so the result must
// be tested before use.
std::unique_ptr<CInfoPanel> MakeInfoPanel(int kind, CMainFrame& frame) {
  switch (kind & kPanelKindMask) {
    case kPanelSymbol: return std::make_unique<CSymbolInfoPanel>(frame);
    case kPanelMultiple: return std::make_unique<CMultipleInfoPanel>(frame);
    case kPanelVector: return std::make_unique<CVectorInfoPanel>(frame);
    case kPanelCircleArc: return std::make_unique<CCircleArcInfoPanel>(frame);
    case kPanelPlane: return std::make_unique<CPlaneInfoPanel>(frame);
    case kPanelText: return std::make_unique<CTextInfoPanel>(frame);
    case kPanelBitmap: return std::make_unique<CBitmapInfoPanel>(frame);
    case kPanelAttribute: return std::make_unique<CAttributeInfoPanel>(frame);
    case kPanelTextArc: return std::make_unique<CTextArcInfoPanel>(frame);
    case kPanelDimension: return std::make_unique<CDimensionInfoPanel>(frame);
    case kPanelPointMark: return std::make_unique<CPointMarkInfoPanel>(frame);
    case kPanelEllipseArc: return std::make_unique<CEllipseArcInfoPanel>(frame);
    case kPanelHatch: return std::make_unique<CHatchInfoPanel>(frame);
    case kPanelArrow: return std::make_unique<CArrowInfoPanel>(frame);
    case kPanelGridSolidGroup: return std::make_unique<CGridSolidGroupInfoPanel>(frame);
    default: return nullptr;
  }
}
