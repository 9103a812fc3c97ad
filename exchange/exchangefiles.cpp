/*
 * Finds the exchange's data files beside the program and starts the toolkit on the one it is
 * given, turning a failed start into a message for the caller to show.
 */
#include "exchange/exchangefiles.h"

#include "app/halvapp.h"
#include "platform/system/paths.h"
#include "platform/system/stringtable.h"

namespace {

constexpr unsigned kMsgDataFile = 64012;

std::string BesideProgram(const char* name) {
  const CHALVApp* app = HalvApp();
  // The application's folder is preferred; without an application, or with that folder empty, the
  // platform's answer is used.
  std::string folder = app && !app->m_strProgramFolder.empty() ? app->m_strProgramFolder : platform::ProgramFolder();
  if (!folder.empty() && !platform::IsPathSeparator(folder.back())) folder.push_back(platform::kPathSeparator);
  return folder + name;
}

}  // namespace

std::string ExchangeDataFile() { return BesideProgram("adinit.dat"); }
std::string ExchangeTemplateFile() { return BesideProgram("adinit.dwg"); }

bool DxfToolkitSession::Start(const std::string& dataFile, std::string& error) {
  if (toolkit.Initialise(dataFile)) return true;
  error = platform::ResString(kMsgDataFile, "Error opening file %s.\nCheck the path and try it again.");
  if (const std::size_t at = error.find("%s"); at != std::string::npos) error.replace(at, 2, dataFile);
  return false;
}
