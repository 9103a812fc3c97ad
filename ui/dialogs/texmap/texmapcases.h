#pragma once
// The document's command cases of texture mapping: Texture Mapping (10660)
// opens the dialog; the picks of a texture axis (10663) and of four
// boundary corners (10664) hand their entered points to it.

struct DispatchCall;

namespace dispatchcases {
int TextureMapping(DispatchCall& call);
int TexturePickPoints(DispatchCall& call);
}  // namespace dispatchcases
