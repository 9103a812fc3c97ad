#pragma once
// The curve expanders on the main frame's state: its curve continuation and
// its work blocks 5 to 11 as the spline's work arrays. The expanders
// themselves are core's (core/curves.h); these keep the program's entry
// points.

#include "core/curves.h"

class CMainFrame;

// The frame's curve work (empty without a frame: the expanders then do
// nothing).
CurveWork FrameCurveWork(CMainFrame* frame);

// The expanders of core/curves.h on the application's main frame.
void ExpandSplineCurve(PointRecord* buffer, int& count, int* continuation, int pointBudget);
int ExpandNextBezierSegment(PointRecord* buffer, int& count, int& more, int n);
int ExpandBezierChain(PointRecord* buffer, int& count, int n);
