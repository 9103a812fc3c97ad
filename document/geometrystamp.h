#pragma once
// The stamp of a drawing's counted entities: it moves, to a value no
// drawing held before, whenever a counted entity's record or points may
// have changed or entities went away (a write of records or points, a
// deletion, a roll-back, a reset). Appending entities leaves it, so what is
// kept for one state of a drawing (the pick index) can take the new ones in.
//
// The store's own writes move it; an editor that changes the tables some
// other way calls NoteGeometryChanged.

#include <cstdint>

class CHALVDoc;

std::uint64_t GeometryStamp(const CHALVDoc& doc);
void NoteGeometryChanged(const CHALVDoc& doc);
// The drawing goes away: its stamp is dropped.
void ForgetGeometryStamp(const CHALVDoc& doc);
