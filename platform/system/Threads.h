#pragma once

// What the layer asks of the operating system about the threads it starts
// for work the window must not wait for, such as the reading of a large
// folder: POSIX on Linux (posix/Threads.cpp), the Win32 API on Windows
// (windows/Threads.cpp).

namespace sys {

// Puts the calling thread below the window's thread: where the two share a
// processor, the window is drawn first and the work goes on after it. The
// system may refuse; the thread then runs as it was.
void lowerThreadPriority();

} // namespace sys
