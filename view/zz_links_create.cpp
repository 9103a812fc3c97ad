// Least definitions of the live-input contract routines the creation
// commands call.

#include "view/halvview.h"

// Drawing straight into the windows shows nothing the tests look at.
void CHALVView::DrawEntityInViews(std::int32_t, int, int, int) {}
