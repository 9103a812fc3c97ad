#pragma once
// Regular polygons, the profiles of the solids of revolution and the frame
// of a text.
//
// DefineRegularPolygon turns the two or three points entered for the
// Polygon commands into the closed outline of a regular polygon.
// BuildSolidPrimitive prepares one of the eight solids of revolution: from
// the entered points it computes a profile polyline and an axis, which the
// solid commands sweep about the axis through a full turn.
//
// Point buffers are 5000-record PointWorkBuffers; nothing is written past
// them whatever the input.

#include <cstdint>

#include "core/records.h"

inline constexpr std::uint16_t kCmdPolygonEdge = 10077;
inline constexpr std::uint16_t kCmdPolygonCenterVertex = 10078;

inline constexpr std::uint16_t kCmdSphere = 10062;
inline constexpr std::uint16_t kCmdHemisphere = 10064;
inline constexpr std::uint16_t kCmdCylinder = 10065;
inline constexpr std::uint16_t kCmdCone = 10067;
inline constexpr std::uint16_t kCmdTorus = 10652;
inline constexpr std::uint16_t kCmdTube = 10653;
inline constexpr std::uint16_t kCmdTruncatedCone = 10654;
inline constexpr std::uint16_t kCmdPyramid = 10655;

// Values of a primitive's option byte.
inline constexpr std::uint8_t kPrimitiveCircumscribe = 1;  // facets touch the radius in their middles
inline constexpr std::uint8_t kPrimitiveQuarterTurn = 2;   // profile and axis turned (sphere, hemisphere, torus)

// Regular polygon of sides sides (3 to 4999). Polygon (edge): P0 and P1 the
// ends of one side. Polygon (center-vertex): P0 the centre and P1 a vertex,
// or with sideMiddle at 1 the middle of a side. An entered P2 fixes the
// plane. On success the buffer holds the sides + 1 points of the closed
// outline (counter-clockwise in the plane's oriented frame) and count is
// sides + 1. 1 done, 0 nothing usable.
int DefineRegularPolygon(std::uint16_t commandId, PointRecord* points, int& count, int sides,
                         std::uint8_t sideMiddle);

// Moves B1 about the axis of revolution (through B0, at right angles to
// B0->B1 and to the normal) by angle and out to |B0B1| / cos(angle); B2 follows
// B1 along the axis. The normal of B0, B1, B2 is recomputed. 1 done, 0 no
// plane (normal unchanged).
int CircumscribeAboutAxis(PointRecord* b, double& nx, double& ny, double& nz, double angle);

// Profile and axis of a solid primitive. a: the entered points (a 5000-record
// buffer); b: room for four work points; segments: the segments around the
// axis; profileSteps: the sphere's and hemisphere's steps per half turn, the
// torus's points of its profile circle; option: the primitive's option byte.
// On success a and aCount hold the profile, b[0] -> b[1] the axis and flag
// is set for the hemisphere (1 or -1), cylinder, torus, tube and truncated
// cone (see the solid commands). 1 done, 0 nothing usable.
int BuildSolidPrimitive(PointRecord* a, int& aCount, PointRecord* b, std::uint16_t commandId, int segments,
                        int profileSteps, int& flag, std::uint8_t option);

// Turns the three stored points of a 2-D text (base, width end, height end)
// into the four corners of the 3-D text form, in place (points needs room
// for 4). The record's line-type scale is the angle in degrees, its line
// type the justification: 2 shifts the frame back by its width, 1 by half.
void TextBaseToCorners(PointRecord* points, const EntityRecord& record);
