#pragma once
// Dropping entities an exchange added: only those from a first index on,
// whatever marks the older entities carry.
#include <cstdint>

class CHALVDoc;

// Deletes the entities from first on whose mark holds all bits of mask
// (releasing their links); the older entities keep their marks.
void DeleteNewMarkedEntities(CHALVDoc& doc, std::int32_t first, int mask);
// Deletes every entity from first on.
void DeleteEntitiesFrom(CHALVDoc& doc, std::int32_t first);
