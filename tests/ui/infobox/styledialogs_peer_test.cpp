// What the style dialogs write is what peers read: ezdxf reads the text
// height, the line type and the layers from the DXF export after style
// changes, and fontTools' advance widths of DejaVu Sans give the width a
// text's box takes with a new text (each skipped where its Debian package,
// python3-ezdxf or python3-fonttools, is not installed).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/styleapply.h"
#include "exchange/export.h"
#include "dxfpeer.h"
#include "infoboxfixture.h"
#include "platform/draw/fonts.h"
#include "support/tempdir.h"

namespace {

using infoboxtest::P;

const std::string kFont = FormatFontSuffix(400, 0, 0, 34, "DejaVu Sans");
constexpr int kPartsLayer = 4;
constexpr int kStyledLineType = 1;
// The name the DXF export gives line type 1.
constexpr char kStyledLineTypeName[] = "BORDERX2";

constexpr char kReadScript[] =
    "import sys, ezdxf\n"
    "doc = ezdxf.readfile(sys.argv[1])\n"
    "for e in doc.modelspace():\n"
    "    t = e.dxftype()\n"
    "    if t == 'LINE':\n"
    "        print('|'.join(map(str, ['line', e.dxf.layer, e.dxf.linetype])))\n"
    "    elif t == 'TEXT':\n"
    "        print('|'.join(map(str, ['text', e.dxf.layer, e.dxf.height, e.dxf.text])))\n";

// The advance widths of two texts in DejaVu Sans, in font units.
constexpr char kAdvanceScript[] =
    "import sys\n"
    "from fontTools.ttLib import TTFont\n"
    "f = TTFont(sys.argv[1])\n"
    "cmap = f.getBestCmap()\n"
    "hmtx = f['hmtx']\n"
    "for text in sys.argv[2:]:\n"
    "    print(sum(hmtx[cmap[ord(c)]][0] for c in text))\n";

class StyleDialogPeer : public infoboxtest::InfoBoxTest {};

TEST_F(StyleDialogPeer, EzdxfReadsTheHeightLineTypeAndLayersAfterStyleChanges) {
  if (!infoboxtest::HavePythonModule("ezdxf")) GTEST_SKIP() << "ezdxf is not installed (Debian package python3-ezdxf)";
  doc.SetLayerName(kPartsLayer, "PARTS");
  doc.SetLayerStatus(kPartsLayer, doc.GetLayerStatus(0));
  const std::int32_t line = Add(kEntVector, {P(0, 0), P(3, 4)});
  const std::int32_t text = Add(kEntText3D, {P(0, 10), P(8, 10), P(0, 12), P(8, 12)}, "Room" + kFont);
  doc.SetEntityLayer(text, kPartsLayer);
  Select({line, text});

  LineStyleValues lineStyle;
  lineStyle.lineType = kStyledLineType;
  lineStyle.applyType = true;
  ASSERT_TRUE(ApplyLineStyle(doc, lineStyle).stepSaved);
  TextStyleValues textStyle;
  textStyle.height = 5.0;
  textStyle.applySize = true;
  ASSERT_TRUE(ApplyTextStyle(doc, textStyle, kFont.substr(1)).stepSaved);

  const infoboxtest::PeerRead read = infoboxtest::ReadExportedDxf(doc, kReadScript);
  ASSERT_TRUE(read.failure.empty()) << read.failure;
  int sawLine = 0, sawText = 0;
  for (const std::vector<std::string>& f : read.rows) {
    if (f.size() == 3 && f[0] == "line") {
      EXPECT_EQ(f[2], kStyledLineTypeName);
      ++sawLine;
    } else if (f.size() == 4 && f[0] == "text") {
      EXPECT_EQ(f[1], "4 PARTS") << "the style change keeps the layer";
      EXPECT_NEAR(std::stod(f[2]), 5.0, 1e-9);
      EXPECT_EQ(f[3], "Room");
      ++sawText;
    }
  }
  EXPECT_EQ(sawLine, 1) << read.output;
  EXPECT_EQ(sawText, 1) << read.output;
}

// A new text widens the box by the ratio of the advance widths that
// fontTools reads from the font file.
TEST_F(StyleDialogPeer, NewTextWidthFollowsTheFontsAdvanceWidths) {
  if (!infoboxtest::HavePythonModule("fontTools")) GTEST_SKIP() << "fontTools is not installed (Debian package python3-fonttools)";
  const std::optional<platform::TrueTypeFace> face = platform::FindTrueTypeFace("DejaVu Sans");
  if (!face || face->file.empty()) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
  const std::string fontFile = face->file;
  const std::string oldText = "Room";
  const std::string newText = "Wide hall";
  const std::int32_t text = Add(kEntText2D, {P(0, 0), P(10, 0), P(0, 2), P(10, 2)}, oldText + kFont);
  Select({text});
  TextStyleValues v;
  v.text = newText;
  v.applyText = true;
  ASSERT_TRUE(ApplyTextStyle(doc, v, kFont.substr(1)).stepSaved);
  std::vector<PointRecord> p(PointWorkBuffer::kCapacity);
  std::int32_t n = 0;
  doc.GetEntityPoints(text, p.data(), n);
  const double width = p[1].x - p[0].x;

  testsupport::TempDir temp;
  const std::string script = temp.Write("advance.py", kAdvanceScript);
  const std::string out = temp.File("advance.out");
  ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + fontFile + "' '" + oldText + "' '" + newText +
                         "' > '" + out + "' 2>&1")
                            .c_str()),
            0)
      << testsupport::ReadFile(out);
  std::istringstream advances(testsupport::ReadFile(out));
  double oldAdvance = 0.0, newAdvance = 0.0;
  advances >> oldAdvance >> newAdvance;
  ASSERT_GT(oldAdvance, 0.0);
  // The engine measures at its own size in whole pixels: within a percent.
  EXPECT_NEAR(width / 10.0, newAdvance / oldAdvance, 0.01 * newAdvance / oldAdvance);
  EXPECT_NEAR(p[2].y - p[0].y, 2.0, 1e-9) << "the height stays";
}

}  // namespace
