// What the Info box writes is what the drawing exports: a line's end typed
// in its panel, the layer chosen on the Info Box bar and a text's height
// typed in its panel, read from the exported DXF file by ezdxf (skipped
// where the python3-ezdxf package is not installed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/export.h"
#include "frame/bars/infoboxbar.h"
#include "dxfpeer.h"
#include "infoboxfixture.h"
#include "support/tempdir.h"
#include "ui/infobox/pointpanels.h"
#include "ui/infobox/textpanels.h"

namespace {

using infoboxtest::P;

constexpr int kWallsLayer = 3;

constexpr char kReadScript[] =
    "import sys, ezdxf\n"
    "doc = ezdxf.readfile(sys.argv[1])\n"
    "for e in doc.modelspace():\n"
    "    t = e.dxftype()\n"
    "    if t == 'LINE':\n"
    "        print('|'.join(map(str, ['line', e.dxf.layer, e.dxf.end.x, e.dxf.end.y, e.dxf.start.x])))\n"
    "    elif t == 'TEXT':\n"
    "        print('|'.join(map(str, ['text', e.dxf.layer, e.dxf.height, e.dxf.text])))\n";

class InfoBoxPeer : public infoboxtest::InfoBoxTest {};

TEST_F(InfoBoxPeer, EzdxfReadsTheEndTheLayerAndTheHeightThePanelsWrote) {
  if (!infoboxtest::HavePythonModule("ezdxf"))
    GTEST_SKIP() << "ezdxf is not installed (Debian package python3-ezdxf)";
  app().m_nCoordSystem = 1;
  doc.SetLayerName(kWallsLayer, "WALLS");
  doc.SetLayerStatus(kWallsLayer, doc.GetLayerStatus(0));
  const std::int32_t line = Add(kEntVector, {P(0, 0), P(3, 4)});
  const std::int32_t text = Add(kEntText3D, {P(0, 10), P(8, 10), P(0, 12), P(8, 12)}, "Room");

  Select({line});
  ASSERT_NE(ExpandAs<CVectorInfoPanel>(), nullptr);
  Choose(3450, 1);
  Type(3058, "10");
  ASSERT_NE(frame().m_pInfoBoxBar, nullptr);
  frame().m_pInfoBoxBar->OnLayerSelEndOk(kWallsLayer);

  Select({text});
  ASSERT_NE(ExpandAs<CTextInfoPanel>(), nullptr);
  Type(3068, "5");

  const infoboxtest::PeerRead read = infoboxtest::ReadExportedDxf(doc, kReadScript);
  ASSERT_TRUE(read.failure.empty()) << read.failure;
  int sawLine = 0, sawText = 0;
  for (const std::vector<std::string>& f : read.rows) {
    if (f.size() == 5 && f[0] == "line") {
      EXPECT_EQ(f[1], "3 WALLS");
      EXPECT_DOUBLE_EQ(std::stod(f[2]), 10.0);
      EXPECT_DOUBLE_EQ(std::stod(f[3]), 4.0);
      EXPECT_DOUBLE_EQ(std::stod(f[4]), 0.0);
      ++sawLine;
    } else if (f.size() == 4 && f[0] == "text") {
      EXPECT_NE(f[1], "3 WALLS") << "the text stayed on its layer";
      EXPECT_NEAR(std::stod(f[2]), 5.0, 1e-9);
      EXPECT_EQ(f[3], "Room");
      ++sawText;
    }
  }
  EXPECT_EQ(sawLine, 1) << read.output;
  EXPECT_EQ(sawText, 1) << read.output;
}

}  // namespace
