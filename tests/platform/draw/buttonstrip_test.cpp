// The compiled-in button strips decoded ahead on another thread while the
// user-interface thread asks for the same strips.
#include "platform/draw/buttonstrip.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/system/aheadwork.h"

namespace {

// Strips of the bars the main frame makes at start (small colour buttons),
// and one id that names no strip.
constexpr int kStartStrips[] = {5401, 5001, 5020, 5006, 5007, 5008, 5009, 5010, 5011, 5000, 5003, 5004, 5019};
constexpr int kNoStrip = 1;

TEST(ButtonStrips, StripsDecodedAheadAreTheOnesAskedForMeanwhile) {
  std::vector<int> ids(std::begin(kStartStrips), std::end(kStartStrips));
  ids.push_back(kNoStrip);
  std::vector<const platform::Image*> found(ids.size(), nullptr);
  {
    platform::AheadWork ahead([&ids] { platform::PrepareButtonStrips(ids); });
    // Asked for from the last while the thread decodes from the first: each
    // waits for a strip being decoded, or decodes it itself, never both.
    for (std::size_t i = ids.size(); i-- > 0;) found[i] = platform::FindButtonStrip(ids[i]);
  }
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == kNoStrip) {
      EXPECT_EQ(found[i], nullptr);
      continue;
    }
    ASSERT_NE(found[i], nullptr) << ids[i];
    EXPECT_EQ(found[i], platform::FindButtonStrip(ids[i])) << "one picture for the run";
    EXPECT_EQ(*found[i], platform::DecodeButtonStrip(ids[i])) << ids[i];
  }
  platform::PrepareButtonStrips(ids);  // decoded already: left as they are
  EXPECT_EQ(found[0], platform::FindButtonStrip(ids[0]));
}

}  // namespace
