// The missing-file prompt: what it shows per kind, Browse (a regular file of
// another folder chooses that folder; anything else keeps the prompt),
// Skip, Skip All and Embed as the document's search acts on them, and a
// drawing whose pictures were skipped keeping their names through a save.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "support/tempdir.h"
#include "ui/dialogs/command/missingfiledialog.h"
#include "ui/dialogs/command/optionboxfixture.h"

namespace {

using testsupport::OptionBoxTest;

// A record from x and y alone; the other three members are zero.
PointRecord Pt(double x, double y) { return PointRecord{x, y, 0.0, 0.0, 0}; }

// The process id keeps test runs that go on side by side from sharing a name: with id 4321 the
// stem "halv_kept_" gives "halv_kept_4321.bmp". The same stem gives the same name again within one
// process, so each file needs a stem of its own.
std::string Unique(const char* stem) { return std::string(stem) + std::to_string(::getpid()) + ".bmp"; }

// A picture file a search can find: only its being a regular file counts.
void WriteFile(const std::string& path) { std::ofstream(path) << "BM"; }

// Answers each shown prompt, from the prompt's own message loop: a timer
// looks for it (a posted message would keep the readers' pumping busy).
class Answerer : public platform::MessageTarget {
 public:
  // The timer must be running before the search starts, because the search does not return to the
  // test until its prompt has been answered.
  Answerer(platform::MessageLoop& loop, std::function<void(CMissingFileDialog&)> steps)
      : MessageTarget(loop), steps_(std::move(steps)) {
    loop.SetTimer(Handle(), 1, 5);
  }
  // Stopped here, while the base's handle still exists; the id must be the one given to SetTimer.
  ~Answerer() override { Loop()->KillTimer(Handle(), 1); }
  platform::LResult WindowProc(platform::MsgId message, platform::WParam, platform::LParam) override {
    if (message != platform::kWmTimer) return 0;
    // Null when no dialog runs modally, and the cast also gives null for a dialog of another kind,
    // so such ticks do nothing.
    auto* prompt = dynamic_cast<CMissingFileDialog*>(platform::Dialog::RunningModal());
    // The steps have to close the prompt before they return. If it stayed open, the next tick
    // would run them again and count the prompt twice.
    if (prompt && prompt->IsVisible()) steps_(*prompt);
    return 0;
  }

 private:
  std::function<void(CMissingFileDialog&)> steps_;
};

class MissingFileTest : public OptionBoxTest {
 protected:
  void TearDown() override {
    // The presenter is set through a free function and outlives the test, while the lambdas the
    // tests install hold references to the tests' locals. It is emptied before the next test can
    // call it.
    SetMissingFileBrowsePresenter({});
    OptionBoxTest::TearDown();
  }
  // Runs the steps in every prompt that comes up while `ask` runs.
  template <typename Ask>
  auto WithPrompts(std::function<void(CMissingFileDialog&)> steps, Ask ask) {
    // Lives as long as the call to `ask`, and holds `steps` by reference, which is valid because
    // the parameter outlives it. The counts add up over several calls in one test.
    Answerer answerer(app().m_messageLoop, [&](CMissingFileDialog& prompt) {
      ++prompts;
      // Sampled while the prompt is up, since the flag's value after the search would tell nothing
      // about the time in between.
      modalWhileShown = frame().m_nModal;
      steps(prompt);
    });
    return ask();
  }
  // Adds a bitmap entity spanning (0,0) to (10,10) that names a picture file. Gives its index, or
  // -1 when the document refuses it.
  std::int32_t AddPicture(CHALVDoc& d, const std::string& name) {
    std::vector<PointRecord> buffer(PointWorkBuffer::kCapacity);
    buffer[0] = Pt(0, 0);
    buffer[1] = Pt(10, 10);
    if (!d.AddEntity(kEntBitmap, buffer.data(), 2, name, 0)) return -1;
    const std::int32_t added = d.GetEntityCount() - 1;
    // Line type 2 stands for a linked picture here; a search that embeds changes it to 1, which
    // the tests look for.
    d.SetEntityLineType(added, 2);
    return added;
  }
  // Calls the window procedure directly, so the button's whole effect, including closing the
  // prompt, has happened when this returns.
  static void Click(CMissingFileDialog& prompt, int id) {
    prompt.WindowProc(platform::kWmCommand, platform::MakeCommandWParam(static_cast<std::uint16_t>(id), 0), 0);
  }
  int prompts = 0;
  // Starts at -1, which is neither flag value, so a prompt that never came cannot pass for one.
  int modalWhileShown = -1;
  // A folder the search does not know until Browse chooses it.
  testsupport::TempDir elsewhere;
};

// Runs one search per kind and answers it with Skip. Type 0 goes through FindMissingFile, the
// other two through FindMissingLinkedFile without an entity (-1). For a texture the Embed box is
// still checked but disabled.
TEST_F(MissingFileTest, EachKindNamesItselfAndItsFile) {
  struct Case {
    int type;  // 0: texture
    const char* caption;
    const char* title;
    const char* firstFilter;
    bool embedEnabled;
  };
  const Case cases[] = {
      {kEntBitmap, "Bitmap Load", "Looking for the image: gone.bmp", "All Image File", true},
      {kEntSymbol, "Symbol Load", "Looking for the symbol: gone.bmp", "All Halvorine Drawings", true},
      {0, "Texture Load", "Looking for the texture:gone.bmp", "All Image File", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    // The prompt shows this path whole, while the browse title and initial name hold just the part
    // after the last backslash, "gone.bmp".
    std::string path = "C:\\DRAWINGS\\gone.bmp";
    const int found = WithPrompts(
        [&](CMissingFileDialog& prompt) {
          EXPECT_EQ(prompt.Caption(), c.caption);
          EXPECT_EQ(prompt.GetDlgItemText(CMissingFileDialog::kPathLabel), path);
          EXPECT_NE(prompt.GetDlgItemText(CMissingFileDialog::kMessageLabel).find("is not found"), std::string::npos);
          EXPECT_TRUE(prompt.IsDlgButtonChecked(CMissingFileDialog::kEmbedCheck));
          EXPECT_EQ(prompt.IsDlgItemEnabled(CMissingFileDialog::kEmbedCheck), c.embedEnabled);
          const platform::FileDialogRequest request = prompt.BrowseRequest();
          EXPECT_EQ(request.title, c.title);
          EXPECT_EQ(request.initialName, "gone.bmp");
          ASSERT_EQ(request.filters.size(), 2u);
          EXPECT_EQ(request.filters[0].description, c.firstFilter);
          EXPECT_EQ(request.filters[1].pattern, "*.*");
          Click(prompt, CMissingFileDialog::kSkipButton);
        },
        [&] { return c.type ? doc.FindMissingLinkedFile(-1, path, c.type, 1, nullptr) : doc.FindMissingFile(path, 1); });
    EXPECT_EQ(found, 0);
    EXPECT_EQ(path, "C:\\DRAWINGS\\gone.bmp") << "Skip keeps the name";
    EXPECT_EQ(modalWhileShown, 1) << "the frame's modal flag is up meanwhile";
  }
  EXPECT_EQ(prompts, 3);
  // Skip answers for one file; unlike Skip All it leaves no mask, which is why each of the three
  // searches asked.
  EXPECT_EQ(doc.m_missingFiles.skipMasks, 0);
}

// Browse: Cancel, a folder and a device keep the prompt; a file of another
// folder chooses that folder, the missing file is found there by its own
// name, the folder is looked in from then on and Embed marks the entity.
TEST_F(MissingFileTest, BrowseChoosesTheFolderOfARegularFile) {
  const std::string name = Unique("halv_missing_");
  WriteFile(elsewhere.File(name));
  WriteFile(elsewhere.File("another.txt"));
  // Answer i serves click i: 0 cancels, 1 is the folder itself, 2 a device, 3 a regular file lying
  // beside the missing one.
  std::vector<platform::FileDialogResult> answers = {
      {false, {}},
      {true, {elsewhere.path()}},
      {true, {"/dev/null"}},
      {true, {elsewhere.File("another.txt")}},
  };
  std::size_t asked = 0;
  SetMissingFileBrowsePresenter([&](const platform::FileDialogRequest&) {
    // The bound keeps a click beyond the fourth from reading past the list.
    return asked < answers.size() ? answers[asked++] : platform::FileDialogResult{};
  });
  const std::int32_t entity = AddPicture(doc, "D:\\OLD\\" + name);
  ASSERT_GE(entity, 0);
  std::string path = "D:\\OLD\\" + name;
  const int found = WithPrompts(
      [&](CMissingFileDialog& prompt) {
        for (std::size_t i = 0; i < answers.size(); ++i) {
          Click(prompt, CMissingFileDialog::kBrowseButton);
          // Checked after each click: for i = 0, 1 and 2 the prompt must still be running and
          // visible, and for i = 3 it must have closed.
          EXPECT_EQ(platform::Dialog::RunningModal() == &prompt && prompt.IsVisible(), i + 1 < answers.size())
              << "answer " << i;
        }
      },
      [&] { return doc.FindMissingLinkedFile(entity, path, kEntBitmap, 1, nullptr); });
  ASSERT_EQ(found, 1);
  EXPECT_EQ(prompts, 1);
  // The search rewrites `path`. The comparison asks whether both names lead to the same file, so a
  // different spelling of the temporary folder does not matter.
  EXPECT_TRUE(std::filesystem::equivalent(path, elsewhere.File(name))) << path;
  EXPECT_EQ(doc.GetEntityLineType(entity), 1) << "embed was checked";

  // The next file of the folder is found without asking.
  const std::string second = Unique("halv_second_");
  WriteFile(elsewhere.File(second));
  std::string next = "E:\\" + second;
  // Runs without an Answerer, as no prompt may come. The folder in `next` differs from the first
  // one, so the file can be found by its name alone.
  EXPECT_EQ(doc.FindMissingLinkedFile(-1, next, kEntBitmap, 1, nullptr), 1);
  EXPECT_EQ(prompts, 1);
}

// Two rounds with a record in place of an entity: with Embed unchecked the record keeps line type
// 2, and with the box left as it starts the record gets 1. Browse picks the missing file itself
// here.
TEST_F(MissingFileTest, EmbedUncheckedLeavesTheRecordLinked) {
  const std::string name = Unique("halv_linked_");
  WriteFile(elsewhere.File(name));
  SetMissingFileBrowsePresenter([&](const platform::FileDialogRequest&) {
    return platform::FileDialogResult{true, {elsewhere.File(name)}};
  });
  EntityRecord record{};
  record.lineType = 2;
  std::string path = "/gone/" + name;
  ASSERT_EQ(WithPrompts(
                [&](CMissingFileDialog& prompt) {
                  prompt.CheckDlgButton(CMissingFileDialog::kEmbedCheck, false);
                  // The box is changed first and its command sent afterwards, the order in which a
                  // user's click reaches a dialog.
                  Click(prompt, CMissingFileDialog::kEmbedCheck);
                  Click(prompt, CMissingFileDialog::kBrowseButton);
                },
                [&] { return doc.FindMissingLinkedFile(-1, path, kEntSymbol, 1, &record); }),
            1);
  EXPECT_EQ(record.lineType, 2);
  record.lineType = 2;
  // Forgets the folder chosen in the first round; with it still listed the file would be found
  // without a prompt. The path is set again too, because the first search rewrote it.
  app().m_searchPaths[1].clear();
  path = "/gone/" + name;
  ASSERT_EQ(WithPrompts([&](CMissingFileDialog& prompt) { Click(prompt, CMissingFileDialog::kBrowseButton); },
                        [&] { return doc.FindMissingLinkedFile(-1, path, kEntSymbol, 1, &record); }),
            1);
  EXPECT_EQ(record.lineType, 1) << "embed, as the prompt starts";
}

TEST_F(MissingFileTest, SkipAllStopsThePromptsOfItsKindOnly) {
  std::string picture = "/gone/a.bmp";
  EXPECT_EQ(WithPrompts([&](CMissingFileDialog& p) { Click(p, CMissingFileDialog::kSkipAllButton); },
                        [&] { return doc.FindMissingLinkedFile(-1, picture, kEntBitmap, 1, nullptr); }),
            0);
  // 0x16 is 0x02, 0x04 and 0x10 together; all three bits have to be set, and other bits are not
  // looked at.
  EXPECT_EQ(doc.m_missingFiles.skipMasks & 0x16, 0x16);
  picture = "/gone/b.bmp";
  // The steps would answer a prompt that came up by mistake, so the count below fails instead of
  // the test hanging.
  EXPECT_EQ(WithPrompts([&](CMissingFileDialog& p) { Click(p, CMissingFileDialog::kSkipButton); },
                        [&] { return doc.FindMissingLinkedFile(-1, picture, kEntBitmap, 1, nullptr); }),
            0);
  EXPECT_EQ(prompts, 1) << "no prompt for the next picture";
  std::string symbol = "/gone/c.hv";
  EXPECT_EQ(WithPrompts([&](CMissingFileDialog& p) { Click(p, CMissingFileDialog::kSkipButton); },
                        [&] { return doc.FindMissingLinkedFile(-1, symbol, kEntSymbol, 1, nullptr); }),
            0);
  EXPECT_EQ(prompts, 2) << "symbols still ask";
  // A macro program's drawing is never asked.
  doc.m_bSilentMode = true;
  std::string texture = "/gone/d.bmp";
  EXPECT_EQ(WithPrompts([&](CMissingFileDialog& p) { Click(p, CMissingFileDialog::kSkipButton); },
                        [&] { return doc.FindMissingFile(texture, 1); }),
            0);
  EXPECT_EQ(prompts, 2);
  doc.m_bSilentMode = false;
}

// Skip All while opening, then a save: the names stay in the drawing, and
// opening the saved drawing asks again.
TEST_F(MissingFileTest, SkippedPicturesKeepTheirNamesThroughASave) {
  // Writes a drawing, opens it with Skip All, saves it under a second name and opens that. Both
  // entities must still carry the original name.
  const std::string name = "C:\\PICTURES\\" + Unique("halv_kept_");
  {
    CHALVDoc source;
    source.ResetDocument();
    // Two pictures of one name, so that a single Skip All has a second picture to answer for.
    ASSERT_GE(AddPicture(source, name), 0);
    ASSERT_GE(AddPicture(source, name), 0);
    ASSERT_EQ(source.OnSaveDocument(elsewhere.File("first.hv").c_str()), 1);
  }
  const auto open = [&](CHALVDoc& d, const std::string& file) {
    return WithPrompts([&](CMissingFileDialog& p) { Click(p, CMissingFileDialog::kSkipAllButton); },
                       [&] { return d.OnOpenDocument(file.c_str()); });
  };
  CHALVDoc opened;
  ASSERT_EQ(open(opened, elsewhere.File("first.hv")), 1);
  EXPECT_EQ(prompts, 1) << "Skip All answers for the second picture too";
  ASSERT_EQ(opened.GetEntityCount(), 2);
  ASSERT_EQ(opened.OnSaveDocument(elsewhere.File("second.hv").c_str()), 1);

  // The skip masks belong to a document, so this new one starts without the Skip All given to
  // `opened`, and `prompts` goes from 1 to 2.
  CHALVDoc reopened;
  ASSERT_EQ(open(reopened, elsewhere.File("second.hv")), 1);
  EXPECT_EQ(prompts, 2) << "the reopened drawing asks again";
  ASSERT_EQ(reopened.GetEntityCount(), 2);
  for (std::int32_t e = 0; e < 2; ++e) {
    std::string text;
    reopened.GetEntityTextCString(e, text);
    EXPECT_EQ(text, name);
  }
}

}  // namespace
