/*
 * Returns the folder set on the application, or the platform's when empty.
 */
#include "app/halvapp.h"
#include "platform/system/paths.h"

std::string CHALVApp::GetProgramFolder() const {
  return m_strProgramFolder.empty() ? platform::ProgramFolder() : m_strProgramFolder;
}
