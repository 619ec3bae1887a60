// Draw-list callbacks that drive the stencil buffer for shape clips (internal to the toolkit layer).
//
// A shape clip at nesting level L is drawn as: PushBegin(L), the shape, PushEnd(L), the content, PopBegin(L),
// the shape again, PopEnd(L). Push raises the stencil from L to L+1 inside the shape; content then draws
// only where the stencil equals L+1; pop lowers it back. Overlapping triangles of the shape change a pixel
// once, because each step tests for the level it expects. The level travels as the callback's data pointer.
#pragma once

#include <cstdint>

struct ImDrawList;
struct ImDrawCmd;

namespace korvane::gui::toolkit::stencil {

void PushBegin(const ImDrawList*, const ImDrawCmd* cmd);
void PushEnd(const ImDrawList*, const ImDrawCmd* cmd);
void PopBegin(const ImDrawList*, const ImDrawCmd* cmd);
void PopEnd(const ImDrawList*, const ImDrawCmd* cmd);
// A boundary between recorded ranges of a draw list: it keeps ImGui from merging commands across it.
void Boundary(const ImDrawList*, const ImDrawCmd* cmd);

inline bool IsStencil(void (*cb)(const ImDrawList*, const ImDrawCmd*)) {
    return cb == &PushBegin || cb == &PushEnd || cb == &PopBegin || cb == &PopEnd;
}
inline void* Level(int level) { return reinterpret_cast<void*>(static_cast<intptr_t>(level)); }
inline int LevelOf(void* data) { return static_cast<int>(reinterpret_cast<intptr_t>(data)); }

}  // namespace korvane::gui::toolkit::stencil
