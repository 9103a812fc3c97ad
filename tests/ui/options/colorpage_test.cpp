// The Color page and the Color Palette dialog on their real windows: a
// colour picked in the palette, what makes the views draw again, Restore
// Defaults and Cancel, Save As Default's keys; the palette's hue,
// lightness and saturation, and its Layer page mode recolouring the chosen
// layers as one undo step.
#include <gtest/gtest.h>

#include "document/undostore.h"
#include "optionsfixture.h"
#include "support/steps.h"
#include "ui/options/colorpage.h"
#include "ui/options/colorpalette.h"
#include "ui/options/layerpage.h"
#include "ui/options/optionssheet.h"

namespace {

using Page = CColorPage;

class ColorPageTest : public optionstest::OptionsPageTest {
 protected:
  // The page within a sheet that is not run, so that its redrawing of the
  // views shows in the sheet's flag.
  // The sheet goes before its page, as in the program.
  Page* OpenInSheet() {
    sheet.reset();
    page_ = std::make_unique<Page>(Loop(), Frame());
    sheet = std::make_unique<COptionsSheet>(Loop(), Frame());
    sheet->AddSlotPage(kPageColor, *page_);
    page_->ShowModeless(false);
    return page_.get();
  }
  // Answers the palette dialog with the cell of that hue, lightness 120 and
  // full saturation.
  std::unique_ptr<testsupport::Steps> AnswerPalette(int cell) {
    return std::make_unique<testsupport::Steps>(
        Loop(), std::vector<testsupport::Steps::Step>{
                    {"palette", [] { return dynamic_cast<CColorPaletteDialog*>(platform::Dialog::RunningModal()); },
                     [cell] {
                       auto* palette = dynamic_cast<CColorPaletteDialog*>(platform::Dialog::RunningModal());
                       palette->SetCurSel(CColorPaletteDialog::kGrid, cell);
                       palette->ClickButton(CColorPaletteDialog::kOk);
                     }}});
  }
  std::unique_ptr<Page> page_;
  std::unique_ptr<COptionsSheet> sheet;
};

TEST_F(ColorPageTest, APickedBackgroundReachesTheApplicationAndTheDrawingAndRedrawsOnce) {
  // The palette shows its cells at the lightness of the colour it starts
  // from: a middle grey's.
  App().m_crPaperColor = 0x02808080;
  auto page = OpenInSheet();
  auto steps = AnswerPalette(0);  // hue 0, full saturation: red
  page->ClickButton(4258);
  EXPECT_TRUE(steps->Finished());
  EXPECT_EQ(page->m_colours[Page::kBackground], 0x020000FF);
  EXPECT_EQ(App().m_crPaperColor, 0x02808080) << "nothing before OK";
  page->OnOK();
  EXPECT_EQ(App().m_crPaperColor, 0x020000FF);
  EXPECT_EQ(Doc().m_crBackgroundColor, 0x020000FF);
  EXPECT_TRUE(sheet->m_bViewsRedrawn);
}

TEST_F(ColorPageTest, OnlyTheBackgroundTheGridAndWithASelectionItsColoursRedrawTheViews) {
  struct Case {
    const char* what;
    Page::Colour colour;
    bool selection;
    bool redrawn;
  };
  const Case cases[] = {
      {"2-D cursor", Page::k2DCursor, false, false},   {"rubber band", Page::kRubberBand, false, false},
      {"grid", Page::kGrid, false, true},              {"selection, nothing selected", Page::kSelection, false, false},
      {"selection, with a selection", Page::kSelection, true, true},
      {"handles, with a selection", Page::kHandle, true, true},
  };
  const std::int32_t line = AddLine(0, 0, 1, 1);
  std::int32_t colour = 0x02123456;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Doc().SetEntityFlags(line, c.selection ? kMarkSelected : 0);
    Doc().RebuildSelectionList();
    auto page = OpenInSheet();
    page->m_colours[c.colour] = ++colour;  // never the colour it had
    page->OnOK();
    EXPECT_EQ(sheet->m_bViewsRedrawn, c.redrawn);
  }
  EXPECT_EQ(App().m_cr2dCursorColor, 0x02123457);
  EXPECT_EQ(Doc().m_crCursorColor, 0x02123457);
}

TEST_F(ColorPageTest, RestoreDefaultsWaitsForOkAndResetsTheSelectionWindowToo) {
  App().m_crSelectionColor = 0x02C800C8;
  App().m_crRubberColor2 = 0x02000000;
  {
    auto page = Open<Page>();
    page->ClickButton(Page::kRestoreDefaults);
    EXPECT_EQ(page->m_colours[Page::kSelection], 0x02FF00FF);
  }  // cancelled: never applied
  EXPECT_EQ(App().m_crSelectionColor, 0x02C800C8);
  auto page = Open<Page>();
  page->ClickButton(Page::kRestoreDefaults);
  page->OnOK();
  EXPECT_EQ(App().m_crSelectionColor, 0x02FF00FF);
  EXPECT_EQ(App().m_crRubberColor, 0x0200FF00);
  EXPECT_EQ(App().m_crRubberColor2, 0x02FF0000);
}

TEST_F(ColorPageTest, SaveAsDefaultWritesTheColourGroup) {
  if (!HaveCrudini()) GTEST_SKIP() << "crudini is not installed";
  auto page = Open<Page>();
  page->m_colours[Page::kBackground] = 0x02000080;
  page->ClickButton(kSaveAsDefaultButton);
  EXPECT_EQ(IniValue("Color Options", "PaperColor"), "128 0 0");
  EXPECT_EQ(IniValue("Color Options", "SelectionColor").has_value(), true);
}

TEST(ColorPalette, HueLightnessAndSaturation) {
  struct Case {
    int r, g, b;
    HlsColor hls;
  };
  const Case cases[] = {
      {255, 0, 0, {0, 120, 240}},    {0, 255, 0, {80, 120, 240}}, {0, 0, 255, {160, 120, 240}},
      {255, 255, 255, {0, 240, 0}}, {0, 0, 0, {0, 0, 0}},         {128, 128, 128, {160, 120, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.r << "," << c.g << "," << c.b);
    const HlsColor hls = RgbToHls(c.r, c.g, c.b);
    EXPECT_EQ(hls.hue, c.hls.hue);
    EXPECT_EQ(hls.lightness, c.hls.lightness);
    EXPECT_EQ(hls.saturation, c.hls.saturation);
    const std::int32_t back = HlsToRgb(hls.hue, hls.lightness, hls.saturation);
    EXPECT_NEAR(back & 0xFF, c.r, 1);
    EXPECT_NEAR((back >> 8) & 0xFF, c.g, 1);
    EXPECT_NEAR((back >> 16) & 0xFF, c.b, 1);
    EXPECT_EQ(back >> 24, 2) << "palette-relative";
  }
}

TEST_F(ColorPageTest, SetColorOfTheLayerPageRecoloursTheChosenLayersAsOneStep) {
  AddLine(0, 0, 1, 1, 0);
  AddLine(0, 2, 1, 2, 3);
  AddLine(0, 3, 1, 3, 3);
  // The palette starts from the colour of the current layer's first entity.
  for (std::int32_t i = 0; i < 3; ++i) Doc().SetEntityColor(i, 0x02808080);
  Doc().m_nLayer = 0;
  const std::int32_t before = Doc().GetEntityColor(0);
  auto layers = std::make_unique<CLayerPage>(Loop(), Frame());
  layers->ShowModeless(false);
  SelectRows(*layers, CLayerPage::kList, {3});
  auto steps = AnswerPalette(0);
  layers->ClickButton(CLayerPage::kSetColor);
  EXPECT_TRUE(steps->Finished());
  EXPECT_EQ(Doc().GetEntityColor(1), 0x020000FF);
  EXPECT_EQ(Doc().GetEntityColor(2), 0x020000FF);
  EXPECT_EQ(Doc().GetEntityColor(0), before) << "another layer";
  ASSERT_EQ(Undo(Doc()), 1);
  EXPECT_EQ(Doc().GetEntityColor(1), before);
  EXPECT_EQ(Doc().GetEntityColor(2), before);
}

}  // namespace
