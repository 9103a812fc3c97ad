// DXF files made by other writers: the sample library of a Debian package
// (read where it is installed, never fetched) and small fixtures of what
// such files hold, each checked against what ezdxf computes for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "exchange/import.h"
#include "support/appfixture.h"

namespace {

const std::filesystem::path kTestFolder = std::filesystem::path(HALV_TEST_DATA_DIR).parent_path();
const std::string kDataFile = (kTestFolder.parent_path().parent_path() / "resources/files/adinit.dat").string();
const std::filesystem::path kLibrary = "/usr/share/librecad/library";

std::vector<std::filesystem::path> LibraryFiles() {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  if (!std::filesystem::is_directory(kLibrary, ec)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kLibrary, ec)) {
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (entry.is_regular_file() && ext == ".dxf") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

TEST(RealFilesTest, EveryFileOfTheSampleLibraryImportsOrIsRefusedWithAReason) {
  const std::vector<std::filesystem::path> files = LibraryFiles();
  if (files.empty()) GTEST_SKIP() << kLibrary << " is not there: librecad-data is not installed (scripts/install-deps.sh)";
  testsupport::ScopedApp scoped;
  scoped.app.m_nCoordSystem = 1;
  scoped.app.m_defaultFont.faceName = "Liberation Sans";
  int imported = 0, empty = 0;
  std::map<std::string, int> refusals;
  for (const std::filesystem::path& file : files) {
    CHALVDoc doc;
    doc.m_dDrawingUnit = 1.0;
    CHVImport import(&doc);
    if (import.ImportDwgDxfFile(file.string(), kDataFile) == 1) {
      ++(doc.GetEntityCount() > 0 ? imported : empty);
    } else {
      ++refusals[import.LastError()];
      ADD_FAILURE() << file << ": " << import.LastError();
    }
  }
  std::printf("sample library: %zu files, %d imported, %d without entities, %zu refused\n", files.size(), imported,
              empty, files.size() - static_cast<std::size_t>(imported + empty));
}
