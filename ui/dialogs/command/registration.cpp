/*
 * Ties the class names of the command option boxes to factories that build them.
 * RegisterCommandOptionDialogs runs through a fixed list, and each line hands one name and one
 * factory to the box table through the Register template. No box is built while registering; that
 * happens when a factory is called. Two of the included headers are in sibling folders, so the
 * list is not limited to the dialogs of this one.
 */
#include "ui/dialogs/command/registration.h"

#include <memory>

#include "app/optionboxes.h"
#include "ui/dialogs/command/bearingdialog.h"
#include "ui/dialogs/command/canceldialog.h"
#include "ui/dialogs/command/drawingdialogs.h"
#include "ui/dialogs/command/editdialogs.h"
#include "ui/dialogs/command/editdialogs_a.h"
#include "ui/dialogs/command/editdialogs_b.h"
#include "ui/dialogs/command/shapedialogs.h"
#include "ui/dialogs/command/sweephatchdialogs.h"
#include "ui/dialogs/command/textblockdialogs.h"
#include "ui/dialogs/command/textdialogs.h"
#include "ui/dialogs/command/viewrundialogs.h"
#include "ui/dialogs/dimension/dimensiondialogs.h"
#include "ui/dialogs/texmap/texmappick.h"

namespace {

// The lambda captures nothing and makes a new Box at each call, owned by the unique_ptr it
// returns. Box must therefore be constructible without arguments. The name is passed as plain
// text, so the compiler cannot tell when it differs from the type: a misspelt name still builds,
// but files the factory under the wrong key.
template <typename Box>
void Register(const char* boxClass) {
  RegisterOptionBoxClass(boxClass, [] { return std::make_unique<Box>(); });
}

}  // namespace

// A new option box needs its header included above and one line here, with the type and the text
// spelt alike. Each name occurs once in the list, so no two lines compete for the same entry.
void RegisterCommandOptionDialogs() {
  Register<CZoomDialog>("CZoomDialog");
  Register<CCircleDialog>("CCircleDialog");
  Register<CPolygonDialog>("CPolygonDialog");
  Register<CArcDialog>("CArcDialog");
  Register<CArc6Dialog>("CArc6Dialog");
  Register<CCurveDialog>("CCurveDialog");
  Register<CSetViewDialog>("CSetViewDialog");
  Register<CWalkThroughDialog>("CWalkThroughDialog");
  Register<CHammerDialog>("CHammerDialog");
  Register<CChamferDialog>("CChamferDialog");
  Register<CFilletDialog>("CFilletDialog");
  Register<CRotateDialog>("CRotateDialog");
  // editdlgA
  Register<CTrimDialog>("CTrimDialog");
  Register<CArrayDialog>("CArrayDialog");
  Register<CScaleDialog>("CScaleDialog");
  Register<CSelectionZoomDialog>("CSelectionZoomDialog");
  Register<CMirrorDialog>("CMirrorDialog");
  Register<CJoinDialog>("CJoinDialog");
  Register<CStretchDialog>("CStretchDialog");
  Register<CSurfaceConnectDialog>("CSurfaceConnectDialog");
  Register<CApplyToSelectionDialog>("CApplyToSelectionDialog");
  // dlglayer
  Register<CCancelOptionDialog>("CCancelOptionDialog");
  Register<CTexMapPickDialog>("CTexMapPickDialog");
  // shapedlg
  Register<C2DBoxDialog>("C2DBoxDialog");
  Register<CSphereDialog>("CSphereDialog");
  Register<CCylinderConeDialog>("CCylinderConeDialog");
  Register<CRoundedBoxDialog>("CRoundedBoxDialog");
  Register<CWallDialog>("CWallDialog");
  Register<CArrowDialog>("CArrowDialog");
  Register<CExtrudeDialog>("CExtrudeDialog");
  Register<CPointMarkDialog>("CPointMarkDialog");
  Register<CTickMarksDialog>("CTickMarksDialog");
  Register<CSlantDialog>("CSlantDialog");
  // editdlgB
  Register<CCircleTangentDialog>("CCircleTangentDialog");
  Register<CDrawPerpendicularDialog>("CDrawPerpendicularDialog");
  Register<CSurfacePatchDialog>("CSurfacePatchDialog");
  Register<CPerpendicularPlaneDialog>("CPerpendicularPlaneDialog");
  Register<CFilletCornerDialog>("CFilletCornerDialog");
  Register<CFilletEdgeDialog>("CFilletEdgeDialog");
  Register<CMergeOptionDialog>("CMergeOptionDialog");
  Register<CDistanceDialog>("CDistanceDialog");
  Register<CSegmentDialog>("CSegmentDialog");
  // sweephatch
  Register<CSweepDialog>("CSweepDialog");
  Register<CHatchDialog>("CHatchDialog");
  Register<CAngleLineDialog>("CAngleLineDialog");
  Register<CLoadImageOptionDialog>("CLoadImageOptionDialog");
  // texts and dimensions
  Register<CTextDialog>("CTextDialog");
  Register<CTextArcDialog>("CTextArcDialog");
  Register<CTextBlockDialog>("CTextBlockDialog");
  Register<CDimensionDialog>("CDimensionDialog");
  Register<CDimensionArcDialog>("CDimensionArcDialog");
  Register<CDimDiameterDialog>("CDimDiameterDialog");
  Register<CPulloutDialog>("CPulloutDialog");
  Register<CBalloonDialog>("CBalloonDialog");
  Register<CBearingDialog>("CBearingDialog");
}
