// The material list: its order, growth, .lst bytes, dialog lines and pages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "platform/print/print.h"
#include "support/appfixture.h"
#include "support/pdftools.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"
#include "ui/dialogs/print/materiallist.h"

namespace {

// Feeds names to CHALVMat in two ways and checks what comes out. Some tests put attribute entities
// in an empty drawing and let BuildMaterialList gather them; the others call CollectMaterials on
// the empty drawing first and then add names directly. Either way the sorted entries are the
// shared result, from which the .lst file, the dialog lines and the printed pages are made. The
// printing tests write to a PDF in the temporary folder and read it back.
class MaterialListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
  }
  void AddAttribute(const std::string& text) {
    std::vector<PointRecord> b(PointWorkBuffer::kCapacity);
    // The integer division i / 2 steps y once after two points: (0,0), (10,0), (20,5), (30,5).
    for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(i)] = PointRecord{i * 10.0, (i / 2) * 5.0, 0, 0, 0};
    doc.AddEntity(kEntAttribute, b.data(), 4, text, 0);
  }
  testsupport::ScopedApp app;
  CHALVDoc doc;
  testsupport::TempDir dir;
};

std::vector<std::pair<std::string, int>> Listed(const CHALVMat& list) {
  std::vector<std::pair<std::string, int>> out;
  // The texts are copied into strings, so that the comparison is by content and not by address.
  for (const MaterialCountEntry& e : list.Entries()) out.emplace_back(e.text, e.count);
  return out;
}

TEST_F(MaterialListTest, TextsAreTrimmedCutAtTheFontSuffixAndSortedByBytes) {
  // The literal is split after \x14 because the A of Arial is a hex digit and would otherwise
  // become part of the escape. Three of the eight texts reduce to "Oak".
  for (const char* text : {"Oak", "oak", " Oak ", "Oak\x14" "Arial", "Birch", "Oaken", "", "Ash"}) AddAttribute(text);
  CHALVMat list(&doc);
  ASSERT_EQ(list.BuildMaterialList(), 1);
  // Byte order puts the empty text first, a prefix before the longer word, and capital O before
  // small o, so "Oaken" precedes "oak".
  const std::vector<std::pair<std::string, int>> expected = {
      {"", 1}, {"Ash", 1}, {"Birch", 1}, {"Oak", 3}, {"Oaken", 1}, {"oak", 1}};
  EXPECT_EQ(Listed(list), expected);
  EXPECT_EQ(doc.GetEntityCount(), 8) << "the drawing is as before";
}

TEST_F(MaterialListTest, EntryTwoHundredAndOneGrowsTheTableByFifty) {
  CHALVMat list(&doc);
  ASSERT_EQ(list.CollectMaterials(), 1);
  for (int i = 0; i < CHALVMat::kInitialCapacity; ++i) {
    // Adding 1000 keeps the names distinct and equally long, so each call makes a new entry and
    // fills one more place.
    std::string text = "M" + std::to_string(1000 + i);
    ASSERT_EQ(list.AddMaterialName(text), 1);
  }
  EXPECT_EQ(list.Capacity(), CHALVMat::kInitialCapacity);
  // "A" sorts before every "M" name, so the entry that forces the growth must also go in at the
  // front.
  std::string more = "A";
  ASSERT_EQ(list.AddMaterialName(more), 1);
  EXPECT_EQ(list.Capacity(), CHALVMat::kInitialCapacity + CHALVMat::kGrowth);
  EXPECT_EQ(list.Count(), CHALVMat::kInitialCapacity + 1);
  EXPECT_STREQ(list.Entries().front().text, "A");
}

TEST_F(MaterialListTest, TheLstFileHoldsOneCrLfLinePerEntryAndNoHeader) {
  for (int i = 0; i < 4; ++i) AddAttribute("Oak");
  AddAttribute("Pine");
  CHALVMat list(&doc);
  ASSERT_EQ(list.BuildMaterialList(), 1);
  const std::string path = dir.File("list.lst");
  ASSERT_TRUE(list.SaveList(path));
  // The count is right-aligned in six columns and followed directly by the comma.
  EXPECT_EQ(testsupport::ReadFile(path), "     4,Oak\r\n     1,Pine\r\n");
  EXPECT_FALSE(list.SaveList(dir.File("no/such/folder/list.lst")));
}

TEST_F(MaterialListTest, DialogLinesAreTheHeaderItsRuleAndTheEntries) {
  AddAttribute("Oak");
  CHALVMat list(&doc);
  ASSERT_EQ(list.BuildMaterialList(), 1);
  const std::vector<std::string> lines = MaterialListLines(list.Entries());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 19), " Count    Attribute");
  EXPECT_EQ(lines[1], std::string(lines[0].size(), '-'));
  EXPECT_EQ(lines[2], "         1    Oak");
}

TEST_F(MaterialListTest, PrintedListHasItsHeadingsPiecesAndPageNumbers) {
  if (!testsupport::EnsureWidgetApp()) GTEST_SKIP() << "needs a widget application";
  ASSERT_TRUE(testsupport::HavePdfTools());
  CHALVMat list(&doc);
  ASSERT_EQ(list.CollectMaterials(), 1);
  std::string longText(250, 'x');
  // The markers at both ends of the 250 characters show whether a text too long for its line is
  // printed through to its end.
  longText.replace(0, 5, "Start");
  longText.replace(245, 5, "Final");
  ASSERT_EQ(list.AddMaterialName(longText), 1);
  for (int i = 0; i < 120; ++i) {
    std::string text = "Material " + std::to_string(100 + i);
    ASSERT_EQ(list.AddMaterialName(text), 1);
  }
  platform::PrinterRecord pdfPrinter = platform::EnumPrinters().front();
  pdfPrinter.orientation = platform::kOrientPortrait;
  const std::string pdf = dir.File("list.pdf");
  platform::PrintJob job(pdfPrinter);
  ASSERT_TRUE(job.StartDoc("Material List", pdf));
  int asked = 0;
  // The callback counts its calls and keeps answering true. Two copies of 121 entries must ask 242
  // times, once per entry and copy.
  ASSERT_TRUE(PrintMaterialList(job, list.Entries(), 2, [&asked] { return ++asked > 0; }));
  EXPECT_EQ(asked, 2 * list.Count());
  const int pages = testsupport::PdfPageCount(pdf);
  EXPECT_GE(pages, 4);
  EXPECT_EQ(pages % 2, 0) << "each copy has the same pages";
  const std::string text = testsupport::PdfText(pdf);
  for (const char* word : {"Count", "Attribute", "Start", "Final", "Material 219"})
    EXPECT_NE(text.find(word), std::string::npos) << word;
  // The footers "- 1 -", "- 2 -": the text layer keeps their narrow blanks
  // too close to read back as blanks.
  std::string packed;
  for (char c : text)
    if (c != ' ') packed.push_back(c);
  for (const char* footer : {"-1-", "-2-"}) EXPECT_NE(packed.find(footer), std::string::npos) << footer;
}

TEST_F(MaterialListTest, ACancelAbortsTheJob) {
  if (!testsupport::EnsureWidgetApp()) GTEST_SKIP() << "needs a widget application";
  CHALVMat list(&doc);
  ASSERT_EQ(list.CollectMaterials(), 1);
  std::string text = "Oak";
  list.AddMaterialName(text);
  const std::string pdf = dir.File("list.pdf");
  platform::PrintJob job(platform::EnumPrinters().front());
  ASSERT_TRUE(job.StartDoc("Material List", pdf));
  // The first answer is already false, so the job must be closed with nothing readable left in the
  // output.
  EXPECT_FALSE(PrintMaterialList(job, list.Entries(), 1, [] { return false; }));
  EXPECT_FALSE(job.IsOpen());
  EXPECT_TRUE(testsupport::ReadFile(pdf).empty());
}

}  // namespace
