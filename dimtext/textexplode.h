#pragma once
// The text step of the explode walker: the glyph outlines of a text entity
// (types 3, 13 after its corners were built, 15 and 22) added to the
// document as polylines.
#include <string>

#include "core/records.h"

class CHALVDoc;
class CHALVView;

void RenderTextForExplode(CHALVDoc& doc, CHALVView& view, const EntityRecord& sourceCopy,
                          unsigned storedType, PointRecord* points, int count, const std::string& text);
