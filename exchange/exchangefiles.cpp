#include "exchange/exchangefiles.h"

#include "app/halvapp.h"
#include "platform/paths.h"

namespace {

std::string BesideProgram(const char* name) {
  const CHALVApp* app = HalvApp();
  std::string folder = app && !app->m_strProgramFolder.empty() ? app->m_strProgramFolder : platform::ProgramFolder();
  if (!folder.empty() && !platform::IsPathSeparator(folder.back())) folder.push_back(platform::kPathSeparator);
  return folder + name;
}

}  // namespace

std::string ExchangeDataFile() { return BesideProgram("adinit.dat"); }
std::string ExchangeTemplateFile() { return BesideProgram("adinit.dwg"); }
