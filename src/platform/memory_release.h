#pragma once

// Hands memory the program has freed back to the system. glibc keeps freed arenas for reuse, so
// a phone that once held a large workspace would otherwise stay that large.
//
// Threads: any; it may take some milliseconds on a large heap, so not on the GUI thread.

namespace bruneld {

void releaseFreedMemory();

} // namespace bruneld
