// Material files: the written text, values round trip, the older layout's
// shading values, separators and comments, and files that are short or
// carry numbers no byte can hold; the file on disk (written beside and
// renamed, read only from a regular file, failures told to the caller)
// and a retrieved material added to the drawing under its name.

#include "document/materialfile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "document/halvdoc.h"
#include "support/tempdir.h"

namespace {

MaterialFileValues Example() {
  MaterialFileValues v;
  v.ambient = 2, v.diffuse = 100, v.specular = 15, v.contrast = 64, v.textureType = 0, v.textureScale = 20;
  v.shading1 = 100, v.shading2 = 30;
  v.red = 40, v.green = 20, v.blue = 0;
  return v;
}

bool Same(const MaterialFileValues& a, const MaterialFileValues& b) {
  return a.ambient == b.ambient && a.diffuse == b.diffuse && a.contrast == b.contrast && a.specular == b.specular &&
         a.textureScale == b.textureScale && a.textureType == b.textureType && a.red == b.red &&
         a.green == b.green && a.blue == b.blue && a.shading1 == b.shading1 && a.shading2 == b.shading2;
}

TEST(MaterialFile, WritesTheLayoutAndReadsItBack) {
  const std::string text = FormatMaterialFile(Example());
  std::string want = "0.0200 1.0000 0.7500 64.0000 0 0.2000 1.0000 0.3000\r\n1 49\r\n16\r\n40 20 0\r\n31 11 0\r\n"
                     "22 2 0\r\n13 0 0\r\n4 0 0\r\n";
  for (int i = 0; i < 11; ++i) want += "0 0 0\r\n";
  EXPECT_EQ(text, want);
  MaterialFileValues read;
  ASSERT_EQ(ParseMaterialFile(text, read), MaterialFileStatus::kOk);
  EXPECT_TRUE(Same(read, Example()));
  // Values that need the scaling right: ambient 29, specular 3.
  MaterialFileValues odd = Example();
  odd.ambient = 29, odd.specular = 3, odd.red = 255, odd.green = 135, odd.blue = 136;
  MaterialFileValues back;
  ASSERT_EQ(ParseMaterialFile(FormatMaterialFile(odd), back), MaterialFileStatus::kOk);
  EXPECT_TRUE(Same(back, odd));
}

TEST(MaterialFile, TheOlderLayoutTakesItsShadingFromTheRamp) {
  struct Case {
    const char* what;
    std::string text;
    int shading2;
  };
  const Case cases[] = {
      {"a step of 9", "0.02 1 0.75 64 0 0.2\n1 49\n16\n40 20 0\n31 11 0\n", 14},
      {"no step", "0.02 1 0.75 64 0 0.2\n1 49\n16\n40 20 0\n40 11 0\n", 0},
      {"black", "0.02 1 0.75 64 0 0.2\n1 49\n16\n0 0 0\n0 0 0\n", 100},
      {"a short fifth line", "0.02 1 0.75 64 0 0.2\n1 49\n16\n40 20 0\n31\n", 100},
  };
  for (const Case& c : cases) {
    MaterialFileValues v;
    v.shading1 = 7;
    ASSERT_EQ(ParseMaterialFile(c.text, v), MaterialFileStatus::kOk) << c.what;
    EXPECT_EQ(v.shading1, 100) << c.what;
    EXPECT_EQ(v.shading2, c.shading2) << c.what;
  }
}

TEST(MaterialFile, SeparatorsCommentsAndLongLines) {
  MaterialFileValues v;
  const std::string line1 = "0.5,0.6 , 1.0,10,2,0.3,0.9,0.4 ; a comment " + std::string(4000, 'x');
  ASSERT_EQ(ParseMaterialFile(line1 + "\n1 49\n16\n10, 20, 30\n", v), MaterialFileStatus::kOk);
  EXPECT_EQ(v.ambient, 50);
  EXPECT_EQ(v.diffuse, 60);
  EXPECT_EQ(v.specular, 20);
  EXPECT_EQ(v.contrast, 10);
  EXPECT_EQ(v.textureType, 2);
  EXPECT_EQ(v.textureScale, 30);
  EXPECT_EQ(v.shading1, 90);
  EXPECT_EQ(v.shading2, 40);
  EXPECT_EQ(v.blue, 30);
}

TEST(MaterialFile, BadFiles) {
  const char* const bad[] = {
      "",
      "0.02 1 0.75 64 0 0.2 1 0.3\n1 49\n16\n",                      // three lines only
      "0.02 1 0.75 64 0 0.2\n1 49\n16\n40 20 0\n",                   // older layout without line 5
      "nan 1 0.75 64 0 0.2 1 0.3\n1 49\n16\n40 20 0\n",              // not finite
      "0.02 1 0.75 64 0 0.2 1 0.3\n1 49\n16\n40 20 1e12\n",          // past 32 bits
      "1e300 1 0.75 64 0 0.2 1 0.3\n1 49\n16\n40 20 0\n",            // past 32 bits once scaled
  };
  for (const char* text : bad) {
    MaterialFileValues v;
    EXPECT_EQ(ParseMaterialFile(text, v), MaterialFileStatus::kBad) << text;
  }
}

TEST(MaterialFile, NamesFromPaths) {
  EXPECT_EQ(MaterialNameFromPath("/home/u/mats/Brushed Aluminium Plate.mat"), "Brushed Aluminiu");
  EXPECT_EQ(MaterialNameFromPath("general.mat"), "general");
  EXPECT_EQ(MaterialNameFromPath("/x/y.z/name.v1.mat"), "name.v1");
}

TEST(MaterialFileOnDisk, WrittenAndReadBack) {
  testsupport::TempDir dir;
  MaterialFileValues v = Example();
  v.ambient = 29, v.specular = 3;
  const std::string path = dir.File("Brushed Aluminium Plate.mat");
  ASSERT_EQ(WriteMaterialFileAt(path, v), MaterialFileIo::kOk);
  const std::string text = testsupport::ReadFile(path);
  EXPECT_EQ(text.substr(0, 14), "0.2900 1.0000 ");
  EXPECT_NE(text.find(" 0.1500 "), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(path + ".writing"));
  MaterialFileValues back;
  ASSERT_EQ(ReadMaterialFileAt(path, back), MaterialFileIo::kOk);
  EXPECT_TRUE(Same(back, v));
  EXPECT_EQ(MaterialNameFromPath(path), "Brushed Aluminiu");
  // Written again over the old one.
  v.ambient = 50;
  ASSERT_EQ(WriteMaterialFileAt(path, v), MaterialFileIo::kOk);
  ASSERT_EQ(ReadMaterialFileAt(path, back), MaterialFileIo::kOk);
  EXPECT_EQ(back.ambient, 50);
}

TEST(MaterialFileOnDisk, FailuresAreToldToTheCaller) {
  testsupport::TempDir dir;
  MaterialFileValues v = Example();
  EXPECT_EQ(WriteMaterialFileAt(dir.File("no such folder/a.mat"), v), MaterialFileIo::kCannotWrite);
  EXPECT_EQ(WriteMaterialFileAt("", v), MaterialFileIo::kCannotWrite);
  // A folder in the file's place is not replaced.
  std::filesystem::create_directories(dir.File("taken.mat"));
  EXPECT_EQ(WriteMaterialFileAt(dir.File("taken.mat"), v), MaterialFileIo::kCannotWrite);
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("taken.mat")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("taken.mat.writing")));
  MaterialFileValues back;
  EXPECT_EQ(ReadMaterialFileAt(dir.File("missing.mat"), back), MaterialFileIo::kCannotOpen);
  EXPECT_EQ(ReadMaterialFileAt(dir.File("taken.mat"), back), MaterialFileIo::kCannotOpen);
  EXPECT_EQ(ReadMaterialFileAt(dir.Write("short.mat", "0.1 0.2 0.3 4 0 0.2 1 1\r\n1 49\r\n16\r\n"), back),
            MaterialFileIo::kBad);
  EXPECT_EQ(ReadMaterialFileAt(dir.Write("huge.mat", std::string(kMaxMaterialFileBytes + 1, '1')), back),
            MaterialFileIo::kBad);
}

TEST(MaterialFileOnDisk, ARetrievedMaterialIsAddedUnderANameTheDrawingLacks) {
  CHALVDoc doc;
  doc.ResetDocument();
  ASSERT_GT(doc.Materials().GetCount(), 0);
  MaterialRecord current{};
  doc.GetMaterial(0, current);
  const std::string taken(current.name);
  ASSERT_FALSE(taken.empty());
  MaterialFileValues v = Example();
  v.shading1 = 7, v.shading2 = 8;
  const std::uint16_t before = doc.Materials().GetCount();
  std::string upper = taken;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::uint16_t index = 0xFFFF;
  EXPECT_EQ(AddRetrievedMaterial(doc, 0, v, upper, &index), MaterialRetrieve::kNameTaken) << upper;
  EXPECT_EQ(doc.Materials().GetCount(), before);
  ASSERT_EQ(AddRetrievedMaterial(doc, 0, v, "From A File", &index), MaterialRetrieve::kAdded);
  EXPECT_EQ(doc.Materials().GetCount(), before + 1);
  MaterialRecord added{};
  doc.GetMaterial(index, added);
  EXPECT_STREQ(added.name, "From A File");
  EXPECT_EQ(added.ambient, v.ambient);
  EXPECT_EQ(added.red, v.red);
  EXPECT_EQ(added.byte9, current.byte9) << "the shading values stay the current material's";
  EXPECT_EQ(added.byte10, current.byte10);
  EXPECT_EQ(added.libraryFlag, 0);
}

}  // namespace

namespace {

// Preview files: a material's name makes a file name only as a plain file
// name; the reader takes the user's preview, else the program's, and skips
// what is no regular file.
TEST(MaterialPreviewFile, OnlyAPlainNameMakesAFileName) {
  const struct {
    const char* material;
    const char* file;
  } kCases[] = {{"Gold", "Gold.MPV"},      {"Brushed Steel", "Brushed Steel.MPV"}, {"", ""}, {".", ""}, {"..", ""},
                {"../Gold", ""},           {"a/b", ""},                             {"a\\b", ""}, {"tab\there", ""},
                {"..Gold", "..Gold.MPV"}};
  for (const auto& c : kCases) EXPECT_EQ(MaterialPreviewFileName(c.material), c.file) << "\"" << c.material << "\"";
  EXPECT_EQ(MaterialPreviewWritePath("/data/user", "Gold"), "/data/user/Gold.MPV");
  EXPECT_EQ(MaterialPreviewWritePath("/data/user", "../Gold"), "");
  EXPECT_EQ(MaterialPreviewWritePath("", "Gold"), "");
}

TEST(MaterialPreviewFile, TheReaderLooksInTheUsersFolderThenTheProgramsFolder) {
  testsupport::TempDir dir;
  const std::string user = dir.File("user"), program = dir.File("program");
  dir.Write("program/Gold.MPV", "program's");
  dir.Write("program/Wood.MPV", "program's");
  dir.Write("user/Wood.MPV", "user's");
  dir.Write("user/Glass.MPV/inside", "a folder");
  dir.Write("program/Glass.MPV", "program's");
  EXPECT_EQ(FindMaterialPreview(user, program, "Wood"), user + "/Wood.MPV");
  EXPECT_EQ(FindMaterialPreview(user, program, "Gold"), program + "/Gold.MPV");
  EXPECT_EQ(FindMaterialPreview(user, program, "Glass"), program + "/Glass.MPV");
  EXPECT_EQ(FindMaterialPreview(user, program, "Marble"), "");
  EXPECT_EQ(FindMaterialPreview(user, program, "../program/Gold"), "");
  EXPECT_EQ(FindMaterialPreview("", program, "Wood"), program + "/Wood.MPV");
}

}  // namespace
