#pragma once
// The drawing-exchange part of the import: tables shared with the export
// (colours, line types, the extrusion frame) and the reader's state.
#include <array>
#include <span>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"

// A 4x4 matrix as core/vecmath.h lays it out (row-major; translation in
// elements 3, 7, 11), held by value.
using DxfMatrix = std::array<double, 16>;

// The 256 colours of the exchange colour numbers, palette-relative RGB.
const std::array<std::int32_t, 256>& AciColorTable();
// The colour of a colour number; numbers outside 0..255 give entry 0.
std::int32_t AciToColor(int number);
// The nearest colour number (first of equal distances); 0 is given as 250.
int ColorToAci(std::int32_t color);

// A line-type name as the import maps it (CONTINUOUS 0, DASHED 1, ...,
// BYLAYER 20, BYBLOCK 21); -1 for an unknown name.
int LineTypeFromName(std::string_view name);
// The name the export writes for a line type (CONTINUOUS for others).
std::string_view LineTypeName(int lineType);
// The thirteen line types a written drawing takes from the template.
std::span<const std::string_view> TemplateLineTypeNames();

// The frame of an extrusion direction: the arbitrary-axis rule with its
// 1/64 threshold, or (exactZero) the exact test of zero components.
void ArbitraryAxisFrame(double nx, double ny, double nz, DxfMatrix& m, bool exactZero = false);

// Whether a plane's normal points against the way the program orients
// planes (z below 0; on z = 0, y below 0; on both, x below 0). An arc runs
// counter-clockwise about its normal, the program's arcs about the
// oriented plane's: such an arc's start and end change places.
bool ReversedNormal(double nx, double ny, double nz);
// The normal a plane with the given normal gets from the transform's
// linear part, its sense kept as the transform carries arcs (a mirror
// reverses it).
void TransformNormal(const DxfMatrix& m, double n[3]);

// A transformed point.
PointRecord TransformPoint(const DxfMatrix& m, const PointRecord& p);
DxfMatrix IdentityMatrix();
DxfMatrix MultiplyMatrix(const DxfMatrix& a, const DxfMatrix& b);
DxfMatrix TranslationMatrix(double x, double y, double z);
DxfMatrix ScaleMatrix(double x, double y, double z);
DxfMatrix RotationZMatrix(double angle);

// The percent codes of a text: %%d, %%p, %%c, %%%, %%nnn.
void ReplacePercentCodes(std::string& text);
// The paragraphs of an MTEXT as plain lines: formatting codes and
// grouping braces go, \U+ characters become the drawing's single-byte
// characters ('?' where it has none), an empty paragraph stays an empty
// line. A stacked fraction (\S...;) and escaped braces are kept for the
// text conversion.
std::vector<std::string> MTextLines(std::string_view text);

// The three signs as percent codes; the new length.
std::size_t EncodeControlCodes(std::string& text);

// Points of an elliptic arc in its plane (start == end: a full turn).
void EllipseArcPoints(double cx, double cy, double start, double end, double rx, double ry, double rotation,
                      std::vector<double>& x, std::vector<double>& y);
