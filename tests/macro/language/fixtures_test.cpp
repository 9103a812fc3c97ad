// The fixture programs of data/programs: each runs from a copy of the
// folder, once with the prepared-line cache and once re-reading every
// line; both traces must be the expected one, and so must the files the
// program leaves.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "programharness.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

const std::string kPrograms = std::string(HALV_TEST_DATA_DIR) + "/programs";

// Directory iteration has no defined order, so the names are sorted to give the test cases the
// same order on each run.
std::vector<std::string> FixtureNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kPrograms))
    if (entry.path().extension() == ".tqs") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Outcome {
  std::vector<std::string> trace;
  std::vector<std::string> files;  // the expected files as the run left them
};

// Each run gets its own fresh copy of the whole folder, so files written by the prepared run
// cannot leak into the re-reading one or change the fixtures themselves. copy_file refuses
// directories, so kPrograms must stay flat.
Outcome RunFixture(const macrotest::Fixture& fixture, bool prepared) {
  testsupport::TempDir dir;
  for (const auto& entry : fs::directory_iterator(kPrograms))
    fs::copy_file(entry.path(), fs::path(dir.path()) / entry.path().filename());
  macrotest::ProgramRun run;
  run.Setup(fixture.text, dir.path());
  run.host().programFolder = dir.path();
  Outcome out;
  out.trace = run.RunFile(dir.File(fixture.name), prepared);
  // Read in the order of expectedFiles, because the test pairs files[i] with expectedFiles[i].
  for (const auto& [name, content] : fixture.expectedFiles) out.files.push_back(testsupport::ReadFile(dir.File(name)));
  return out;
}

class ProgramFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(ProgramFixture, TraceAsExpectedWithAndWithoutPreparedLines) {
  const macrotest::Fixture fixture = macrotest::ReadFixture(kPrograms + "/" + GetParam());
  ASSERT_FALSE(fixture.expected.empty()) << "a fixture without expectations";
  const Outcome prepared = RunFixture(fixture, true);
  const Outcome reread = RunFixture(fixture, false);
  EXPECT_EQ(prepared.trace, fixture.expected);
  // Compared with the prepared trace rather than the expected one: a failure here alone means that
  // the two ways of reading lines disagree.
  EXPECT_EQ(reread.trace, prepared.trace);
  for (std::size_t i = 0; i < fixture.expectedFiles.size(); ++i) {
    EXPECT_EQ(prepared.files[i], fixture.expectedFiles[i].second) << fixture.expectedFiles[i].first;
    EXPECT_EQ(reread.files[i], prepared.files[i]) << fixture.expectedFiles[i].first;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramFixture, ::testing::ValuesIn(FixtureNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // Drops the four characters of ".tqs" and turns what is not a letter or
                           // digit into "_", since googletest refuses other characters: "a-b.tqs"
                           // becomes "a_b". Names must still differ afterwards, as duplicates are
                           // refused too.
                           std::string name = info.param.substr(0, info.param.size() - 4);
                           std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                           return name;
                         });

}  // namespace
