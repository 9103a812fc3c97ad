// The view's projections and its side of the view bar.

#include "view/halvview.h"

void CHALVView::SyncProjectionCombo() { UpdateViewBarValues(); }
