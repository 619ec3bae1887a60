// The process's heap: giving memory freed after a burst of work back to the system.
#pragma once

namespace korvane::platform {

// Returns the heap's free pages to the system. The allocator keeps memory it was handed back for reuse, so a
// long-running program that once needed much (decoding images, baking glyphs) would otherwise stay at that
// size. Costs about a millisecond: call it after such work, not on every frame.
void TrimHeap();

}  // namespace korvane::platform
