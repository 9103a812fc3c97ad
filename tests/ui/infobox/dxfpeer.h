#pragma once
// The peer checks of the Info box tests: the drawing exported as DXF and
// read by a Python script of another library (ezdxf), whose printed lines
// come back split at '|'.

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "document/halvdoc.h"
#include "exchange/export.h"
#include "support/tempdir.h"

namespace infoboxtest {

inline bool HavePythonModule(const char* module) {
  return std::system(("/usr/bin/python3 -c 'import " + std::string(module) + "' >/dev/null 2>&1").c_str()) == 0;
}

// The fields of one printed line.
inline std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '|');) fields.push_back(field);
  return fields;
}

struct PeerRead {
  std::vector<std::vector<std::string>> rows;  // the fields of each printed line
  std::string output;                          // all it printed
  std::string failure;                         // why it could not be read; empty when it was
};

// Exports the drawing as DXF (with the program's own data and template
// files) and runs the script over it with the file's path as argument.
inline PeerRead ReadExportedDxf(CHALVDoc& doc, const char* script) {
  const std::filesystem::path repository =
      std::filesystem::path(HALV_TEST_DATA_DIR).parent_path().parent_path().parent_path();
  testsupport::TempDir temp;
  const std::string path = temp.File("exported.dxf");
  PeerRead read;
  CHVExport exporter(&doc);
  if (exporter.ExportDwgDxfFile(path, false, (repository / "resources/files/adinit.dat").string(),
                                (repository / "resources/files/adinit.dwg").string()) != 1) {
    read.failure = "export: " + exporter.LastError();
    return read;
  }
  const std::string program = temp.Write("read.py", script);
  const std::string out = temp.File("read.out");
  const int status = std::system(("/usr/bin/python3 '" + program + "' '" + path + "' > '" + out + "' 2>&1").c_str());
  read.output = testsupport::ReadFile(out);
  if (status != 0) {
    read.failure = "script: " + read.output;
    return read;
  }
  std::istringstream lines(read.output);
  for (std::string line; std::getline(lines, line);) read.rows.push_back(Fields(line));
  return read;
}

}  // namespace infoboxtest
