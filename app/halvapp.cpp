#include "app/halvapp.h"

#include <cassert>

#include "frame/mainframe.h"
#include "platform/stringtable.h"

namespace {
// The one application object of the run (set by its constructor).
CHALVApp* gApp = nullptr;
}  // namespace

CHALVApp* HalvApp() { return gApp; }

CHALVApp::CHALVApp() {
  assert(gApp == nullptr && "only one application object may exist");
  gApp = this;
}

CHALVApp::~CHALVApp() {
  if (gApp == this) gApp = nullptr;
}

std::string CHALVApp::GetAppTitle() const { return platform::ResString(57344, "Halvorine"); }

int CHALVApp::ShowMessageBox(std::string_view text, unsigned style) {
  ModalScope modal(m_pMainWnd);
  return m_pPresenter->Show(text, GetAppTitle(), style);
}

int CHALVApp::ShowMessageBox(unsigned stringId, unsigned style) {
  return ShowMessageBox(platform::ResString(stringId), style);
}

void CHALVApp::SetMessageBoxPresenter(platform::MessageBoxPresenter* presenter) {
  m_pPresenter = presenter ? presenter : &m_standardPresenter;
}
