#pragma once
// The application's animated wait cursor for the length of a scope (none
// without an application).

#include "app/halvapp.h"

class AnimatedWaitCursorScope {
 public:
  explicit AnimatedWaitCursorScope(CHALVApp* app) : m_app(app) {
    if (m_app) m_app->BeginAnimatedWaitCursor();
  }
  ~AnimatedWaitCursorScope() {
    if (m_app) m_app->EndAnimatedWaitCursor();
  }
  AnimatedWaitCursorScope(const AnimatedWaitCursorScope&) = delete;
  AnimatedWaitCursorScope& operator=(const AnimatedWaitCursorScope&) = delete;

 private:
  CHALVApp* m_app;
};
