#pragma once
// What the application helpers read from and write to a drawing document,
// in one place.

#include <cstdint>
#include <string_view>

class CHALVDoc;

// Internal units per drawing unit.
double DocumentUnitScale(const CHALVDoc& doc);
// The document's text font face.
void SetDocumentFontName(CHALVDoc& doc, std::string_view face);
// True for a two-dimensional drawing.
bool DocumentIs2D(const CHALVDoc& doc);
// Whether a failed command shows its message (automation may turn it off).
bool DocumentShowsErrorMessages(const CHALVDoc& doc);
// After a failed command: pending input state and return value -1.
void MarkDocumentCommandFailed(CHALVDoc& doc);
