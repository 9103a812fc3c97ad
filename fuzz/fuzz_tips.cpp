// The tips file of Tip of the Day (HV97TIPS.TXT). Whatever it holds, the
// parse keeps to its limits: every tip is one line, no longer than a tip
// may be, without trailing white space, and every number asked for selects
// a tip or tells that there is none.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzzsupport.h"
#include "ui/dialogs/tools/tipsfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> tips = ParseTips(text);
  FUZZ_CHECK(tips.size() <= text.size());
  for (const std::string& tip : tips) {
    FUZZ_CHECK(tip.size() <= kTipMaxBytes);
    FUZZ_CHECK(tip.find('\n') == std::string::npos);
    FUZZ_CHECK(tip.find('\0') == std::string::npos);
    FUZZ_CHECK(tip.empty() || (tip.back() != ' ' && tip.back() != '\t' && tip.back() != '\r'));
  }
  for (int asked : {-1, 0, 1, static_cast<int>(tips.size()), 1 << 30}) {
    int startAt = asked;
    const std::optional<std::string> tip = SelectTip(tips, startAt);
    FUZZ_CHECK(tip.has_value() == !tips.empty());
    if (tip) FUZZ_CHECK(startAt >= 0 && static_cast<std::size_t>(startAt) < tips.size() && *tip == tips[startAt]);
  }
  return 0;
}
