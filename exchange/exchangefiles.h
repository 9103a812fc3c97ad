#pragma once
// The files beside the program that the DWG and DXF exchange reads: the
// defaults of a new drawing and the template drawing of the line types.
#include <string>

#include "platform/dwg/dxfdrawing.h"

// "adinit.dat" in the program's folder.
std::string ExchangeDataFile();
// "adinit.dwg" in the program's folder.
std::string ExchangeTemplateFile();

// The toolkit started on the data file for the length of a scope (an
// import or an export) and stopped however the scope ends.
class DxfToolkitSession {
 public:
  DxfToolkitSession() = default;
  ~DxfToolkitSession() { toolkit.Stop(); }
  DxfToolkitSession(const DxfToolkitSession&) = delete;
  DxfToolkitSession& operator=(const DxfToolkitSession&) = delete;
  // False, with error set to message 64012 naming the file, when the data
  // file is missing or bad.
  bool Start(const std::string& dataFile, std::string& error);

  platform::DxfToolkit toolkit;
};
