#include "ui/dialogs/command/registration.h"

#include <memory>

#include "app/optionboxes.h"
#include "ui/dialogs/command/canceldialog.h"
#include "ui/dialogs/command/drawingdialogs.h"
#include "ui/dialogs/command/editdialogs.h"
#include "ui/dialogs/command/editdialogs_b.h"
#include "ui/dialogs/command/viewrundialogs.h"

namespace {

template <typename Box>
void Register(const char* boxClass) {
  RegisterOptionBoxClass(boxClass, [] { return std::make_unique<Box>(); });
}

}  // namespace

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
  // dlglayer
  Register<CCancelOptionDialog>("CCancelOptionDialog");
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
}
