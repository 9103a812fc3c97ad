/*
 * Builds the text of a new DXF drawing whose line-type table gets one record per template name,
 * the dashes taken from the program's own line styles; a toolkit or drawing that cannot be set up
 * gives an empty string.
 */
#include <string>

#include "exchange/dxfimport.h"
#include "exchange/export.h"
#include "frame/hatchpatterns.h"
#include "platform/dwg/dxfdrawing.h"

namespace {

// Drawing units of one line-style entry.
constexpr double kEntryLength = 0.0625;

}  // namespace

std::string MakeTemplateDrawingText(const std::string& dataFile) {
  platform::DxfToolkit toolkit;
  if (!toolkit.Initialise(dataFile)) return std::string();
  platform::DxfHandle drawing = toolkit.NewDrawing();
  if (!drawing) return std::string();
  const LineStyleTable styles = BuildLineStyleTable();
  for (std::string_view name : TemplateLineTypeNames()) {
    const bool doubled = name == "DIVIDEX2";
    const std::string_view patternOf = doubled ? std::string_view("DIVIDE2") : name;
    int style = -1;
    for (int t = 0; t < 12; ++t)
      if (LineTypeName(t) == patternOf) style = t;
    platform::DxfTableRecord r;
    r.name = std::string(name);
    r.description = r.name;
    // Style 0 and a name without a match (-1) get no pattern.
    if (style > 0 && style <= kLineStyleCount) {
      const LineStyleRecord& s = styles.styles[style];
      for (int i = 0; i < s.entryCount; ++i) {
        // Entries alternate dash and gap, gaps negative. Entries 8 and 4 give 0.5 and -0.25 with a
        // length of 0.75, doubled 1.0, -0.5 and 1.5.
        const double length = s.entries[i] * kEntryLength * (doubled ? 2.0 : 1.0);
        r.pattern.push_back(i % 2 == 0 ? length : -length);
        r.patternLength += length;
      }
    } else {
      r.description = "Solid line";
    }
    drawing->AddRecord(platform::DxfTable::kLineType, r);
  }
  return drawing->WriteDxfText();
}
