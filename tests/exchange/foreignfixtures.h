#pragma once
// Where the foreign-format fixtures lie (written by
// fixtures/make_foreign_fixtures.py and fixtures/make_peer_fixtures.sh), and
// the peers the tests run on them.
#include <filesystem>
#include <string>

namespace foreignfixtures {

inline const std::filesystem::path kTestFolder = std::filesystem::path(HALV_TEST_DATA_DIR).parent_path();
inline const std::string kFolder = (kTestFolder / "fixtures" / "foreign").string() + "/";

inline std::string Fixture(const std::string& name) { return kFolder + name; }

}  // namespace foreignfixtures
