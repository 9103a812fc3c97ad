// Least definitions of routines other owners write, for the keyboard input
// to link on its own branch.

#include "frame/bars/coordbar.h"
#include "view/halvview.h"

void CHALVView::EnterPointAt(PointRecord point, std::uintptr_t /*keyFlags*/) {
  MoveCursorTo(point, 2);
  EnterClickPoint(point);
}

void CHALVView::OnLButtonDown(std::uintptr_t /*keyFlags*/, platform::IntPoint /*client*/) {
  if (inputMode != 4) EnterClickPoint(injectedPoint);
}

void CHALVView::OnLButtonUp(std::uintptr_t /*keyFlags*/, platform::IntPoint /*client*/) {}

void CHALVView::ClearCoordinateLocks() {
  for (std::int32_t& lock : coordLocks) lock = 0;
  TakeKeyboardFocus();
}

bool CHVNewCoordBar::HasWindow() const { return false; }
bool CHVNewCoordBar::IsVisible() const { return false; }
int CHVNewCoordBar::FocusedField() const { return -1; }
void CHVNewCoordBar::FocusAbsoluteFields() {}
void CHVNewCoordBar::FocusRelativeFields() {}
