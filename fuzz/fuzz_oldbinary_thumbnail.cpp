// The old binary reader's thumbnail: an accepted file draws into a toolbox
// button's picture of the right size; a refused one draws nothing.

#include <cstddef>
#include <cstdint>
#include <span>

#include "document/halvdoc.h"
#include "files/oldbinary.h"
#include "files/tagstream.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::Application();
  CHALVDoc doc;
  MemoryTagSource in(std::span<const std::uint8_t>(data, size));
  int result = -1;
  const platform::Bitmap bitmap = RenderOldBinaryThumbnail(doc, in, kLargeIconSize, nullptr, &result);
  FUZZ_CHECK(result == 0 || result == 1);
  FUZZ_CHECK(bitmap.IsNull() == (result == 0));
  if (result == 1) FUZZ_CHECK(bitmap.Width() == kLargeIconSize.width && bitmap.Height() == kLargeIconSize.height);
  FUZZ_CHECK(doc.GetEntityCount() == 0);
  return 0;
}
