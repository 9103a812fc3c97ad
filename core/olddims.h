#pragma once
// Dimensions and texts as the older drawing formats stored them: the
// rebuilding of an old linear or angular dimension description into the
// points and settings text of a current dimension entity, and the clean-up
// of a text read from an old file.
//
// The settings texts end with the text-font part of the current text font;
// the caller passes it in (core has no application settings).

#include <string>
#include <string_view>

inline constexpr int kOldLinearDimensionPoints = 8;
inline constexpr int kRebuiltLinearDimensionPoints = 12;
inline constexpr int kOldAngularDimensionPoints = 9;
// Character that joins a stored text and its font part.
inline constexpr char kFontPartSeparator = 20;

// The settings texts of rebuilt dimensions, without the font part.
std::string OldLinearDimensionSettings();
std::string OldAngularDimensionSettings();

// Rebuilds an old linear dimension: the arrays hold the 8 old points on
// entry and room for 12; on return they hold the 12 points of a linear
// dimension (type 75), count is 12 and settings its settings text followed
// by fontPart. A side of no length contributes no direction (the points
// then coincide instead of becoming undefined). Returns 1.
int RebuildLinearDimension(int& type, double* x, double* y, double* z, int& count, std::string& settings,
                           std::string_view fontPart);
// Rebuilds an old angular dimension of count points (9: vertex, two leg
// points, four further points, two size points) into type 74 in place;
// 0 (nothing changed) when the first three points span no plane or fewer
// than 9 points are given.
int RebuildAngularDimension(int& type, double* x, double* y, double* z, int count, std::string& settings,
                            std::string_view fontPart);

// Cleans a text read from an old file into a buffer of length + 1 bytes
// (the text and a terminator within the first length bytes): zero bytes
// inside the text, at most two, become the font-part separator; a trailing
// CR or LF is dropped. Returns the number of joins made (0 to 2).
int TidyReadTextLine(char* text, int length);
