// Digitizer menu files (.DGM). A file the reader takes keeps to the limits
// (the cell count, the command length, a rectangle whose numbers fit) and
// comes back the same when written and read again; placing it anywhere
// either fits or leaves it as it was.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "fuzzsupport.h"
#include "ui/dialogs/tools/digitizermenu.h"

namespace {

bool SameLayout(const DigitizerMenuLayout& a, const DigitizerMenuLayout& b) {
  if (a.input.originX != b.input.originX || a.input.originY != b.input.originY ||
      a.input.extentX != b.input.extentX || a.input.extentY != b.input.extentY || a.referenceX != b.referenceX ||
      a.referenceY != b.referenceY || a.cells.size() != b.cells.size())
    return false;
  for (std::size_t i = 0; i < a.cells.size(); ++i) {
    const DigitizerCell& x = a.cells[i];
    const DigitizerCell& y = b.cells[i];
    if (x.left != y.left || x.top != y.top || x.right != y.right || x.bottom != y.bottom || x.command != y.command)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  DigitizerMenuLayout layout;
  if (!ParseDigitizerMenu(text, layout)) {
    FUZZ_CHECK(layout.cells.empty());
    return 0;
  }
  FUZZ_CHECK(layout.cells.size() <= kMaxDigitizerCells);
  FUZZ_CHECK(layout.input.extentX >= 0 && layout.input.extentY >= 0);
  for (const DigitizerCell& cell : layout.cells) FUZZ_CHECK(cell.command.size() <= kDigitizerCommandMax);

  DigitizerMenuLayout again;
  const std::string written = FormatDigitizerMenu(layout);
  FUZZ_CHECK(ParseDigitizerMenu(written, again));
  // A command with a line end in it is cut there when written.
  bool plain = true;
  for (const DigitizerCell& cell : layout.cells) plain = plain && cell.command.find('\r') == std::string::npos;
  if (plain) FUZZ_CHECK(SameLayout(layout, again));

  for (const std::int32_t at : {0, -1, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}) {
    DigitizerMenuLayout moved = layout;
    if (MoveDigitizerMenu(moved, at, at)) {
      FUZZ_CHECK(moved.referenceX == at && moved.referenceY == at);
    } else {
      FUZZ_CHECK(SameLayout(moved, layout));
    }
    if (!layout.cells.empty()) {
      const DigitizerCell& first = layout.cells.front();
      const int hit = FindDigitizerCell(layout.cells, first.left, first.bottom);
      FUZZ_CHECK(hit == -1 || hit >= 0);
    }
  }
  return 0;
}
