#pragma once
// Sizes of entities as the Info box, the measuring commands and the
// attribute dialogs show them. Lengths are in drawing units (internal units
// divided by the document's drawing unit), angles in degrees.
//
// Each operation takes the document and the entity's record by value and
// reads the entity's points from the document's point table; the document
// is only read.

#include "core/records.h"

class CHALVDoc;

// Length along the entity: curves and Beziers along their expansions, an
// arrow without its head, every other type along its stored points. 0 when
// a work block cannot be had or the entity has no points.
double GetEntityLength(const CHALVDoc& doc, EntityRecord entity);

// Radius, start angle, sweep and arc length of a circle or arc (type 16). A
// sweep of (almost) nothing is a full turn. Nothing is written for an entity
// with fewer than two points.
void GetArcMeasures(const CHALVDoc& doc, EntityRecord entity, double& radius, double& start, double& sweep,
                    double& arcLength);

// The two semi-axes, start angle, sweep (360 for a whole ellipse) and
// perimeter of an ellipse (type 2) or elliptical arc. Nothing is written
// when a work block cannot be had or the entity has no points.
void GetEllipseMeasures(const CHALVDoc& doc, EntityRecord entity, double& firstSemiAxis, double& secondSemiAxis,
                        double& start, double& sweep, double& perimeter);

// The Info box size values of the entity by type (bitmap: width, height;
// text: width, height, angle; text arc: radius, start angle, sweep;
// attribute: its character size; others: the distances from the first point
// to the second and third, and the line-type scale). Nothing is written when
// a work block cannot be had.
void GetEntitySizeParams(const CHALVDoc& doc, EntityRecord entity, double& a, double& b, double& c);

// 0 when no selected entity is smooth (or nothing is selected), 1 when every
// selected entity is, 2 when only some are.
int GetSelectionSmoothState(const CHALVDoc& doc);
