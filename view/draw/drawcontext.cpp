/*
 * Fills the context handed to the entity drawers, with colours from the application and the state,
 * tables and work blocks from its main frame. Parts that are missing keep their defaults, so state
 * can be null and has to be tested before use.
 */
#include "view/draw/drawcontext.h"

#include "app/halvapp.h"
#include "frame/curvework.h"
#include "frame/mainframe.h"
#include "view/draw/entitydrawstate.h"

DrawContext DrawContextOf(const CHALVApp* app) {
  DrawContext context;
  if (!app) return context;
  context.haveSettings = true;
  context.paperColor = app->m_crPaperColor;
  context.selectionColor = app->m_crSelectionColor;
  context.selectPointColor = app->m_crSelectPointColor;
  context.gridColor = app->m_crGridColor;
  CMainFrame* frame = app->m_pMainWnd;
  if (!frame) return context;
  // This and the pattern pointer lead into the frame's own members, so a context must not outlive
  // the frame.
  context.state = &frame->m_entityDrawState;
  context.patterns = &frame->m_patternTables;
  static_assert(kDrawWorkBlockCount == CMainFrame::kWorkBlockCount);
  static_assert(kDrawWorkBlockDoubles == CMainFrame::kWorkDoubles);
  for (int i = 0; i < kDrawWorkBlockCount; ++i) context.workBlocks[static_cast<std::size_t>(i)] = frame->WorkBlock(i);
  context.curveWork = FrameCurveWork(frame);
  return context;
}

DrawContext ProgramDrawContext() { return DrawContextOf(HalvApp()); }

EntityDrawState* GetEntityDrawState() {
  CHALVApp* app = HalvApp();
  return app && app->m_pMainWnd ? &app->m_pMainWnd->m_entityDrawState : nullptr;
}
