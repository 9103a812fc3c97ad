#pragma once
// The files beside the program that the DWG and DXF exchange reads: the
// defaults of a new drawing and the template drawing of the line types.
#include <string>

// "adinit.dat" in the program's folder.
std::string ExchangeDataFile();
// "adinit.dwg" in the program's folder.
std::string ExchangeTemplateFile();
