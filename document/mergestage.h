#pragma once
// The first stage of Merge as the command map reaches it: Merge (10043) and
// Insert Drawing (10412) drag the drawing as Merge; the insert at handle
// points (10185) keeps its own id, so that its completion leaves the
// inserted entities selected (document/halvdoc_merge.cpp).

#include <cstdint>

class CHALVDoc;

void RunMergeFirstStage(CHALVDoc& doc, std::uint16_t reachedAs);
