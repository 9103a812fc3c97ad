#pragma once
// The document's command cases of shading and hidden-line removal: the
// whole view (Shade 10014, Quick Shade 10015, the switch-on shade 12510 and
// hidden lines 10021) and a section given by two corners (10297, 10296 and
// 10295), and the two commands that ask first (Shading 10299 and Hidden
// Line Removal 10298). A render never changes the drawing nor its modified
// state; the texts, dimensions and arrows the settings name are drawn over
// the picture afterwards.

struct DispatchCall;

namespace dispatchcases {
int RenderWholeView(DispatchCall& call);
int RenderSection(DispatchCall& call);
int ShadingDialog(DispatchCall& call);
int HideDialog(DispatchCall& call);
}  // namespace dispatchcases
