#include "frame/mainframe.h"

CMainFrame::CMainFrame() {
  for (auto& h : m_workBlocks) h = platform::MemAlloc(platform::kMemMoveable | platform::kMemZeroInit, kWorkBlockBytes);
}

CMainFrame::~CMainFrame() {
  for (auto& h : m_workBlocks) h = platform::MemFree(h);
}

bool CMainFrame::HasWorkBlocks() const {
  for (auto h : m_workBlocks)
    if (!h) return false;
  return true;
}
