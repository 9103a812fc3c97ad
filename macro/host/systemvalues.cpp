// The SYS and SYS$ values a program reads and sets: one row per code with
// its reading, its setting, the range a setting takes (tested on the value
// as given) and whether it is a length (divided by the drawing unit when
// read, multiplied when set). The runner answers its own codes first
// (0, 1, 36, 90 to 99, 181, 999); a code without a row reads 0 and sets
// nothing. Settings the program keeps nowhere yet are plain stored values
// of the running program.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <map>
#include <vector>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "macro/conversions.h"
#include "macro/host/appmacrohost.h"
#include "view/halvview.h"

namespace macro {

namespace {

// Made afresh for each read or write. doc may be null and the rows must test for it. u is the
// drawing unit with 0 already replaced by 1, so rows may divide by it. stored refers to the host's
// own map, which is why stored values last from one call to the next.
struct Context {
  CHALVApp& app;
  CHALVDoc* doc;
  double u;
  std::map<int, double>& stored;
};

// Getters of a length row give world units; setters of one get them.
using Getter = std::function<double(Context&)>;
using Setter = std::function<void(Context&, double value, int n)>;

enum RowFlags : unsigned {
  kPlain = 0,
  kLength = 1,   // divided by u when read, multiplied when set
  kAnyValue = 2,  // no range
};

// SetSystemValue tests low and high, both inclusive, unless kAnyValue is set. A row with a setter
// but neither a range nor kAnyValue would take 0 and nothing else. The setter gets the number
// twice: v as a double and n as a whole number.
struct Row {
  int code;
  Getter get;
  Setter set;  // empty: the code reads only
  double low = 0.0;
  double high = 0.0;
  unsigned flags = kPlain;
};

// Tests the value itself, so 0.5 counts as on. AppSwitch tests the whole number n instead.
int Switch(double v) { return v != 0.0 ? 1 : 0; }

// A colour component: code + 0 red, + 1 green, + 2 blue.
double Component(std::int32_t color, int part) {
  // Shifts as unsigned, so a set top bit does not spread. 0x00FF8040 gives 64 for part 0, 128 for
  // part 1 and 255 for part 2.
  return static_cast<double>((static_cast<std::uint32_t>(color) >> (8 * part)) & 0xFF);
}
std::int32_t WithComponent(std::int32_t color, int part, int value, bool flag) {
  // Drops the top byte, replaces one component and sets the flag bit again when asked. 0x02102030
  // with part 1 and value 255 becomes 0x0210FF30, or 0x0010FF30 without the flag.
  std::uint32_t c = static_cast<std::uint32_t>(color) & 0x00FFFFFFu;
  c = (c & ~(0xFFu << (8 * part))) | ((static_cast<std::uint32_t>(value) & 0xFFu) << (8 * part));
  return static_cast<std::int32_t>(flag ? (c | 0x02000000u) : c);
}

template <typename T>
Row AppValue(int code, T CHALVApp::*field, double low, double high, unsigned flags = kPlain) {
  // The lambdas outlive this call, so they hold the member pointer by value. A floating-point
  // field takes v, any other takes n. The range is tested before that: 15.5 on a row of 0 to 15 is
  // refused, not cut to 15.
  return Row{code, [field](Context& c) { return static_cast<double>(c.app.*field); },
             [field](Context& c, double v, int n) {
               if constexpr (std::is_floating_point_v<T>) c.app.*field = static_cast<T>(v);
               else c.app.*field = static_cast<T>(n);
             },
             low, high, flags};
}

Row AppSwitch(int code, std::int32_t CHALVApp::*field) {
  // Any whole number but 0 is stored as 1. A read returns the field as it stands.
  return Row{code, [field](Context& c) { return static_cast<double>(c.app.*field); },
             [field](Context& c, double, int n) { c.app.*field = n != 0 ? 1 : 0; }, 0, 0, kAnyValue};
}

Row Stored(int code, double low = 0, double high = 0, unsigned flags = kAnyValue) {
  // Asks count first, so reading a code that was never set gives 0 without adding it to the map.
  // The value is kept as a double, with its fraction.
  return Row{code, [code](Context& c) { return c.stored.count(code) ? c.stored[code] : 0.0; },
             [code](Context& c, double v, int) { c.stored[code] = v; }, low, high, flags};
}

void AddColor(std::vector<Row>& rows, int base, std::int32_t CHALVApp::*field, bool flag = true) {
  // Three codes in a row from base: 300 makes 300 for red, 301 for green and 302 for blue.
  for (int part = 0; part < 3; ++part)
    rows.push_back(Row{base + part, [field, part](Context& c) { return Component(c.app.*field, part); },
                       [field, part, flag](Context& c, double, int n) {
                         c.app.*field = WithComponent(c.app.*field, part, n, flag);
                       },
                       0, 255});
}

Row DocValue(int code, std::function<double(CHALVDoc&)> get, std::function<void(CHALVDoc&, double, int)> set,
             double low = 0, double high = 0, unsigned flags = kPlain) {
  // Without a drawing a read gives 0 and a setting does nothing, so the functions passed in need
  // not test for one.
  Row r{code, [get](Context& c) { return c.doc ? get(*c.doc) : 0.0; }, {}, low, high, flags};
  // The setter stays empty when none was given. SetSystemValue and SystemValueRanges both take an
  // empty setter to mean a code that can just be read.
  if (set)
    r.set = [set](Context& c, double v, int n) {
      if (c.doc) set(*c.doc, v, n);
    };
  return r;
}

double Extent(Context& c, int which) {
  // An empty drawing has no bounds, so all six values read 0.
  if (!c.doc || c.doc->GetEntityCount() == 0) return 0.0;
  PointRecord box[2]{};
  c.doc->GetDrawingBounds(box, 0, 1, 1);
  // The order follows the codes 120 to 125: x and y of the first corner, x and y of the second,
  // then the two z values. So 124 is the first corner's z. The rows divide by the unit.
  const double values[6] = {box[0].x, box[0].y, box[1].x, box[1].y, box[0].z, box[1].z};
  return values[which];
}

std::vector<Row> BuildRows() {
  // The rows may be added in any order, since they are sorted at the end. Each code may appear
  // once: with two rows for a code it would be open which one FindRow returns.
  std::vector<Row> rows;
  // Drawing and current settings.
  rows.push_back(DocValue(3, [](CHALVDoc& d) { return d.m_nLayer; },
                          [](CHALVDoc& d, double, int n) { d.m_nLayer = static_cast<std::int16_t>(n); }, 0, 255));
  // Written to the application and to the open drawing so that the two agree; read from the
  // application alone. Several rows below follow the same pattern.
  rows.push_back(Row{4, [](Context& c) { return static_cast<double>(c.app.m_byLineType); },
                     [](Context& c, double, int n) {
                       c.app.m_byLineType = static_cast<std::uint8_t>(n);
                       if (c.doc) c.doc->m_nLineType = static_cast<std::int16_t>(n);
                     },
                     0, 13});
  // Scales by the unit itself, so it must not carry kLength as well, or the value would be scaled
  // twice. With a unit of 10 a setting of 2 is stored as 20 and reads back as 2.
  rows.push_back(Row{5, [](Context& c) { return c.app.m_fLineScale / c.u; },
                     [](Context& c, double v, int) {
                       c.app.m_fLineScale = static_cast<float>(v * c.u);
                       // Copied from the float field and not from v, so the drawing holds the same
                       // rounded number as the application.
                       if (c.doc) c.doc->m_dLineScale = c.app.m_fLineScale;
                     },
                     0.0001, 1e7});
  rows.push_back(Row{6, [](Context& c) { return c.app.m_fLineBold / c.u; },
                     [](Context& c, double v, int) {
                       c.app.m_fLineBold = static_cast<float>(v * c.u);
                       if (c.doc) c.doc->m_dLineThickness = c.app.m_fLineBold;
                     },
                     0, 1e10});
  rows.push_back(AppValue(7, &CHALVApp::m_nCoordPrec, -7, 15));
  rows.push_back(AppValue(8, &CHALVApp::m_nAnglePrec, 0, 15));
  rows.push_back(DocValue(9, [](CHALVDoc& d) { return d.GetEntityCount(); }, {}));
  rows.push_back(Row{12, [](Context& c) { return c.app.m_dDefTextSize / c.u; },
                     [](Context& c, double v, int) {
                       c.app.m_dDefTextSize = v * c.u;
                       if (c.doc) c.doc->m_dTextSize = c.app.m_dDefTextSize;
                     },
                     0.0001, 1e7});
  rows.push_back(Row{13, [](Context& c) { return c.app.m_dDefTextAngle; },
                     [](Context& c, double v, int) {
                       c.app.m_dDefTextAngle = v;
                       if (c.doc) c.doc->m_dTextAngle = v;
                     },
                     -360, 360});
  rows.push_back(AppValue(21, &CHALVApp::m_nShowAttribute, 0, 1));
  rows.push_back(AppValue(22, &CHALVApp::m_nSaveParam, 0, 1));
  // The sense is turned round: the program's 1 means mathematical angles, while the application
  // keeps a flag for geographic ones. The drawing's flag has the same sense as the program's
  // value.
  rows.push_back(Row{23, [](Context& c) { return c.app.m_nGeographicAngle ? 0.0 : 1.0; },
                     [](Context& c, double, int n) {
                       c.app.m_nGeographicAngle = n ? 0 : 1;
                       if (c.doc) c.doc->m_bMathematicalAngle = n != 0;
                     },
                     0, 1});
  rows.push_back(Row{24, [](Context& c) { return static_cast<double>(c.app.m_nFillWideLine); },
                     [](Context& c, double v, int) {
                       c.app.m_nFillWideLine = Switch(v);
                       if (c.doc) c.doc->m_bFilledWideLine = Switch(v) != 0;
                     },
                     0, 1});
  rows.push_back(DocValue(25, [](CHALVDoc& d) { return d.m_nSound; },
                          [](CHALVDoc& d, double, int n) { d.m_nSound = static_cast<std::int16_t>(n); }, 0, 2));
  // Reads 1 when multiple layers are off. A setting between 0 and 1 passes the range but matches
  // neither case and changes nothing.
  rows.push_back(DocValue(26, [](CHALVDoc& d) { return d.m_bMultipleLayer ? 0.0 : 1.0; },
                          [](CHALVDoc& d, double v, int) {
                            if (v == 0.0) d.SetMultipleLayer(1);
                            else if (v == 1.0) d.SetMultipleLayer(0);
                          },
                          0, 1));
  // kPlain has to be given: the default of Stored is kAnyValue, which would leave the range of 1
  // to 2 untested.
  rows.push_back(Stored(29, 1, 2, kPlain));
  rows.push_back(AppValue(30, &CHALVApp::m_dCursorStepLarge, 0.0001, 1e7, kLength));
  rows.push_back(AppValue(31, &CHALVApp::m_dCursorStepSmall, 0.0001, 1e7, kLength));
  rows.push_back(DocValue(32, [](CHALVDoc& d) { return d.m_dDrawingUnit; },
                          [](CHALVDoc& d, double v, int) { d.m_dDrawingUnit = v; }, 0.0001, 1e7));
  // Setting 0 clears the selection; other values are ignored, as nothing could be selected from a
  // bare number. Code 80 works the same way but reads the number selected.
  rows.push_back(DocValue(34, [](CHALVDoc& d) { return d.HasSelection() ? 1.0 : 0.0; },
                          [](CHALVDoc& d, double v, int) {
                            if (v == 0.0 && d.HasSelection()) d.ClearSelection(1);
                          },
                          0, 0, kAnyValue));
  rows.push_back(DocValue(35, [](CHALVDoc& d) { return d.m_nPolygonSide; },
                          [](CHALVDoc& d, double, int n) { d.m_nPolygonSide = static_cast<std::int16_t>(n); }, 2,
                          100));
  rows.push_back(DocValue(36, [](CHALVDoc& d) { return d.m_bSilentMode ? 1.0 : 0.0; },
                          [](CHALVDoc& d, double v, int) { d.m_bSilentMode = v != 0.0; }, 0, 0, kAnyValue));
  rows.push_back(AppValue(37, &CHALVApp::m_nCursorStepMode, 1, 2));
  rows.push_back(Stored(38, 0, 1, kPlain));
  rows.push_back(Stored(39, 1, 4, kPlain));
  rows.push_back(AppValue(40, &CHALVApp::m_nCrosshair, 0, 1));
  // A stored length is kept in world units and so follows a change of the unit: 5 set with a unit
  // of 10 is kept as 50 and reads 2 once the unit is 25.
  rows.push_back(Stored(42, 0.00001, 1e10, kLength));
  rows.push_back(Stored(60));
  rows.push_back(Stored(61));
  rows.push_back(DocValue(80, [](CHALVDoc& d) { return d.CountSelected(); },
                          [](CHALVDoc& d, double, int n) {
                            if (n == 0) d.ClearSelection(1);
                          },
                          0, 0, kAnyValue));
  rows.push_back(DocValue(998, [](CHALVDoc& d) { return d.IsModified() ? 1.0 : 0.0; }, {}));
  // Grid.
  rows.push_back(AppValue(14, &CHALVApp::m_nDisplayGridType2, 0, 2));
  rows.push_back(AppValue(15, &CHALVApp::m_nDisplayGrid, 0, 1));
  rows.push_back(AppValue(17, &CHALVApp::m_nSnapGrid, 0, 1));
  rows.push_back(AppValue(19, &CHALVApp::m_dDisplayGridSize, 0.0001, 1e7, kLength));
  rows.push_back(AppValue(20, &CHALVApp::m_dSnapGridSize, 0.0001, 1e7, kLength));
  rows.push_back(Row{252, [](Context& c) { return static_cast<double>(c.app.m_nDisplayGridExtent); },
                     [](Context& c, double v, int n) {
                       if (v > 0.0) c.app.m_nDisplayGridExtent = n;
                     },
                     0, 0, kAnyValue});
  // The program counts the grid types from 0 and the field from 1, so 0 to 2 here are 1 to 3 in
  // the application and the drawing.
  rows.push_back(Row{253, [](Context& c) { return static_cast<double>(c.app.m_nDisplayGridType - 1); },
                     [](Context& c, double, int n) {
                       c.app.m_nDisplayGridType = n + 1;
                       if (c.doc) c.doc->m_nGridType = static_cast<std::int16_t>(n + 1);
                     },
                     0, 2});
  // Extents and handle points.
  for (int i = 0; i < 6; ++i)
    rows.push_back(Row{120 + i, [i](Context& c) { return Extent(c, i) / c.u; }, {}});
  // The place in this list is the index into m_dHandle. The third value of each group of three has
  // a code outside the sequence: 203 stands sixth and so reaches index 5.
  const int handleCodes[9] = {190, 191, 202, 192, 193, 203, 194, 195, 204};
  for (int i = 0; i < 9; ++i)
    rows.push_back(Row{handleCodes[i], [i](Context& c) { return c.doc ? c.doc->m_dHandle[static_cast<std::size_t>(i)] / c.u : 0.0; },
                       [i](Context& c, double v, int) {
                         if (c.doc) c.doc->m_dHandle[static_cast<std::size_t>(i)] = v * c.u;
                       },
                       0, 0, kAnyValue});
  // General options.
  rows.push_back(Row{110, [](Context& c) { return static_cast<double>(c.app.m_nCoordSystem); },
                     [](Context& c, double, int n) {
                       if (n == -1 || n == 1) c.app.m_nCoordSystem = n;
                     },
                     0, 0, kAnyValue});
  rows.push_back(DocValue(240, [](CHALVDoc& d) { return d.m_nUseBoundingBox; },
                          [](CHALVDoc& d, double, int n) { d.m_nUseBoundingBox = n != 0 ? 1 : 0; }, 0, 0, kAnyValue));
  rows.push_back(AppSwitch(241, &CHALVApp::m_nSavePreviewBitmap));
  rows.push_back(AppSwitch(242, &CHALVApp::m_nSelectAsCreated));
  rows.push_back(AppSwitch(243, &CHALVApp::m_nShadingMode));
  rows.push_back(AppSwitch(244, &CHALVApp::m_nUseSingleLine));
  rows.push_back(AppSwitch(247, &CHALVApp::m_nGroupAsCreated));
  rows.push_back(AppValue(249, &CHALVApp::m_n2dWorkingPlane, 0, 2));
  rows.push_back(Stored(245));
  rows.push_back(Stored(248));
  rows.push_back(Stored(470));
  rows.push_back(Stored(481));
  rows.push_back(Stored(997));
  // Text, attribute and dimension defaults.
  rows.push_back(AppSwitch(254, &CHALVApp::m_nTextColorCurrent));
  rows.push_back(AppSwitch(255, &CHALVApp::m_nTextLayerCurrent));
  // The upper bound of 1e300 in effect refuses just negative numbers. Larger ones keep their low 8
  // bits: 300 is stored as 44.
  rows.push_back(Row{256, [](Context& c) { return static_cast<double>(c.app.m_byTextLayer); },
                     [](Context& c, double, int n) { c.app.m_byTextLayer = static_cast<std::uint8_t>(n & 0xFF); }, 0,
                     1e300});
  rows.push_back(AppValue(257, &CHALVApp::m_nDefTextAlign, 0, 2));
  rows.push_back(Row{259, [](Context& c) { return c.app.m_dDefTextVScale; },
                     [](Context& c, double v, int) {
                       if (v > 0.0) c.app.m_dDefTextVScale = v;
                     },
                     0, 0, kAnyValue});
  rows.push_back(AppSwitch(261, &CHALVApp::m_nAttrColorCurrent));
  rows.push_back(AppSwitch(262, &CHALVApp::m_nAttrLayerCurrent));
  rows.push_back(Row{263, [](Context& c) { return static_cast<double>(c.app.m_byAttrLayer); },
                     [](Context& c, double, int n) { c.app.m_byAttrLayer = static_cast<std::uint8_t>(n & 0xFF); }, 0,
                     1e300});
  rows.push_back(Row{264, [](Context& c) { return static_cast<double>(c.app.m_nDimLayerCurrent); },
                     [](Context& c, double v, int) { c.app.m_nDimLayerCurrent = Switch(v); }, 0, 0, kAnyValue});
  rows.push_back(Row{265, [](Context& c) { return static_cast<double>(c.app.m_nDimColorCurrent); },
                     [](Context& c, double v, int) { c.app.m_nDimColorCurrent = Switch(v); }, 0, 0, kAnyValue});
  // Giving a layer number also turns off the switch that code 264 reads and sets.
  rows.push_back(Row{413, [](Context& c) { return static_cast<double>(c.app.m_byDimLayer); },
                     [](Context& c, double, int n) {
                       c.app.m_byDimLayer = static_cast<std::uint8_t>(n);
                       c.app.m_nDimLayerCurrent = 0;
                     },
                     0, 255});
  // Colours.
  AddColor(rows, 300, &CHALVApp::m_crCurrentColor);
  AddColor(rows, 303, &CHALVApp::m_crBrushColor);
  AddColor(rows, 306, &CHALVApp::m_crRubberColor);
  AddColor(rows, 309, &CHALVApp::m_crGridColor);
  AddColor(rows, 312, &CHALVApp::m_crPointColor);
  AddColor(rows, 315, &CHALVApp::m_crSelectionColor);
  AddColor(rows, 318, &CHALVApp::m_crDimColor);
  AddColor(rows, 321, &CHALVApp::m_crPaperColor);
  AddColor(rows, 324, &CHALVApp::m_crRubberColor2);
  AddColor(rows, 327, &CHALVApp::m_crSelectPointColor);
  AddColor(rows, 331, &CHALVApp::m_cr2dCursorColor);
  AddColor(rows, 334, &CHALVApp::m_cr3dCursorXColor);
  AddColor(rows, 337, &CHALVApp::m_cr3dCursorYColor);
  AddColor(rows, 340, &CHALVApp::m_cr3dCursorZColor);
  // These three groups are stored without the flag bit. Because WithComponent clears the top byte,
  // writing one component also removes a flag that was there before.
  AddColor(rows, 353, &CHALVApp::m_crTextColor, false);
  AddColor(rows, 356, &CHALVApp::m_crAttrColor, false);
  // The same field as codes 318 to 320, which do set the flag; the last write decides whether it
  // is there.
  AddColor(rows, 359, &CHALVApp::m_crDimColor, false);
  // Printing.
  rows.push_back(Row{10, [](Context& c) { return c.app.m_dPrintUnit; },
                     [](Context& c, double v, int) {
                       if (v == 1.0 || v == 0.0254 || v == 2.54 || v == 25.4) c.app.m_dPrintUnit = v;
                     },
                     0, 0, kAnyValue});
  rows.push_back(Row{134, [](Context& c) { return c.app.m_fTopMargin; },
                     [](Context& c, double v, int) { c.app.m_fTopMargin = static_cast<float>(v); }, 0, 0, kAnyValue});
  rows.push_back(Row{135, [](Context& c) { return c.app.m_fBottomMargin; },
                     [](Context& c, double v, int) { c.app.m_fBottomMargin = static_cast<float>(v); }, 0, 0,
                     kAnyValue});
  rows.push_back(Row{136, [](Context& c) { return c.app.m_fLeftMargin; },
                     [](Context& c, double v, int) { c.app.m_fLeftMargin = static_cast<float>(v); }, 0, 0, kAnyValue});
  rows.push_back(Row{137, [](Context& c) { return c.app.m_fRightMargin; },
                     [](Context& c, double v, int) { c.app.m_fRightMargin = static_cast<float>(v); }, 0, 0,
                     kAnyValue});
  rows.push_back(AppSwitch(162, &CHALVApp::m_nPrintCentered));
  rows.push_back(AppSwitch(163, &CHALVApp::m_nPrintFitToPaper));
  rows.push_back(AppSwitch(164, &CHALVApp::m_nPrintOverallArea));
  rows.push_back(AppValue(165, &CHALVApp::m_nPrintPanelMark, 0, 2));
  rows.push_back(AppSwitch(166, &CHALVApp::m_nPrintPanelNumber));
  for (int code : {11, 150, 151, 152, 167, 170, 446}) rows.push_back(Stored(code));
  // Dimension indexes stored as given.
  for (int code = 401; code <= 412; ++code) rows.push_back(Stored(code));
  for (int code : {415, 416, 417, 418, 419, 421, 425, 428, 450, 451}) rows.push_back(Stored(code));
  for (int code = 452; code <= 469; ++code)
    if (code != 460 && code != 462) rows.push_back(Stored(code));
  // Views and windows the program answers from the active view.
  rows.push_back(Row{210, [](Context& c) { return c.doc && c.doc->ActiveDrawingView() ? 1.0 : 0.0; }, {}});
  rows.push_back(Row{212, [](Context& c) { return c.app.m_pMainWnd && c.app.m_pMainWnd->GetActiveChildDocument() ? 1.0 : 0.0; }, {}});
  rows.push_back(Row{344, [](Context& c) { return c.doc && c.doc->m_n2DDrawing ? 1.0 : 0.0; }, {}});
  rows.push_back(Row{345, [](Context& c) { return static_cast<double>(c.app.m_nPointSelect); }, {}});
  // FindRow searches by halves and needs the rows in ascending order of code.
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.code < b.code; });
  return rows;
}

// Built at the first call and never changed after it, so the pointers FindRow returns stay valid.
// The rows hold no application or drawing; both come in with the Context.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = BuildRows();
  return rows;
}

const Row* FindRow(int code) {
  const std::vector<Row>& rows = Rows();
  // lower_bound stops at the first row not below the code, which may be a different one: 16 stops
  // at 17. Hence the test for equality.
  const auto it = std::lower_bound(rows.begin(), rows.end(), code, [](const Row& r, int c) { return r.code < c; });
  return it != rows.end() && it->code == code ? &*it : nullptr;
}

// A folder slot: the drawing's path settings and the program's own slots.
int PathSlotOf(int code) {
  // Codes 6 and 20 lead to the same folder. The -1 sends the callers on to the program's own
  // slots.
  switch (code) {
    case 6:
    case 20: return kDrawingDir;
    case 21: return kSymbolDir;
    case 22: return kBmpDir;
    case 23: return kMacroDir;
    case 24: return kTarquellDir;
    case 25: return kViewDir;
    case 34: return kMatListDir;
    default: return -1;
  }
}
bool IsProgramSlot(int code) { return (code >= 27 && code <= 30) || code == 33 || code == 35; }

std::string FolderPart(std::string_view text) {
  // The last part counts as a file name, so a folder needs a separator at its end: "/work/parts/"
  // gives "/work/parts", but "/work/parts" gives "/work". Both kinds of slash are accepted. A text
  // without any gives an empty folder.
  const std::size_t at = text.find_last_of("\\/");
  return at == std::string_view::npos ? std::string() : std::string(text.substr(0, at));
}

}  // namespace

// Lists the table's rows in order of code. Codes 480 and 996 are answered by the host before the
// table and do not appear.
std::vector<SystemValueRange> SystemValueRanges() {
  std::vector<SystemValueRange> out;
  for (const Row& r : Rows())
    out.push_back({r.code, static_cast<bool>(r.set), r.low, r.high, (r.flags & kLength) != 0, (r.flags & kAnyValue) != 0});
  return out;
}

double AppMacroHost::GetSystemValue(int code, int*) {
  // These two live in members of the host and have no row, so they must be answered before the
  // search. Code 480 reads how many numbers the pick filter holds.
  if (code == 996) return askBeforeEscape_ ? 1.0 : 0.0;
  if (code == 480) return static_cast<double>(pickFilter_.size());
  const Row* row = FindRow(code);
  if (!row) return 0.0;
  CHALVDoc* doc = Document();
  // No drawing, or a drawing unit of 0, makes the unit 1, so the divisions in the rows and below
  // hold.
  Context c{app_, doc, doc && doc->m_dDrawingUnit != 0.0 ? doc->m_dDrawingUnit : 1.0, stored_};
  // A length row hands over world units: a field of 50 with a unit of 10 reads 5.
  const double v = row->get(c);
  return (row->flags & kLength) ? v / c.u : v;
}

void AppMacroHost::SetSystemValue(int code, double value) {
  if (code == 996) {
    askBeforeEscape_ = TruncToInt(value) != 0;
    return;
  }
  if (code == 480) {
    // 0 empties the filter, 5 adds 5 unless it is there already, and -5 takes it out. Just the low
    // 8 bits count, so 261 is the same as 5.
    const int n = TruncToInt(value);
    if (n == 0) pickFilter_.clear();
    else if (n > 0 && std::find(pickFilter_.begin(), pickFilter_.end(), n & 0xFF) == pickFilter_.end())
      pickFilter_.push_back(n & 0xFF);
    else if (n < 0) std::erase(pickFilter_, (-n) & 0xFF);
    return;
  }
  const Row* row = FindRow(code);
  // NaN has to be caught here: both comparisons of the range test are false for it, so it would
  // pass. Refused settings are dropped without a message.
  if (!row || !row->set || std::isnan(value)) return;
  if (!(row->flags & kAnyValue) && (value < row->low || value > row->high)) return;
  CHALVDoc* doc = Document();
  // The unit scales just the double. The whole number is cut from the value as given, so the
  // setter of a length row has to use v and not n.
  Context c{app_, doc, doc && doc->m_dDrawingUnit != 0.0 ? doc->m_dDrawingUnit : 1.0, stored_};
  // A length is stored in world units, as the settings keep it.
  row->set(c, (row->flags & kLength) ? value * c.u : value, TruncToInt(value));
}

std::string AppMacroHost::GetSystemString(int code) {
  CHALVDoc* doc = Document();
  // The application's folders are looked up first, then the program's own slots, then the
  // remaining codes. The two groups of slots share no code.
  const int slot = PathSlotOf(code);
  if (slot >= 0) return app_.m_strPathDir[static_cast<std::size_t>(slot)];
  if (IsProgramSlot(code)) return programSlots_[code];
  switch (code) {
    case 2: return doc ? doc->GetPathName() : std::string();
    case 7:
    case 8: {
      const std::time_t now = std::time(nullptr);
      std::tm local{};
      // localtime_r fills the caller's own structure, so no shared buffer is involved. Both
      // formats give 8 characters, which fit the 16 with the closing zero.
      localtime_r(&now, &local);
      char text[16];
      std::strftime(text, sizeof(text), code == 7 ? "%H:%M:%S" : "%m/%d/%y", &local);
      return text;
    }
    case 9: return app_.m_strCommandLine;
    case 36: return app_.GetProgramFolder();
    case 94: return app_.GetTextFontName();
    default: return std::string();
  }
}

void AppMacroHost::SetSystemString(int code, std::string_view text) {
  const int slot = PathSlotOf(code);
  if (slot >= 0 || IsProgramSlot(code)) {
    // An empty text leaves the folder as it was.
    if (text.empty()) return;
    const std::string folder = FolderPart(text);
    // An application folder keeps its new value after the program has ended. A program slot
    // belongs to the host and goes when the session is deleted.
    if (slot >= 0) app_.m_strPathDir[static_cast<std::size_t>(slot)] = folder;
    else programSlots_[code] = folder;
  }
}

}  // namespace macro
