#pragma once
// The process's memory, as the system sees it.

namespace sl {

// Hands the heap's free pages back to the system. A scene switch frees the old scene and the
// new one's parsing and building at once, and the allocator would otherwise keep them
// resident for the rest of the run.
void ReturnFreedMemory();

}  // namespace sl
