#include "Threads.h"

#include <windows.h>

namespace sys {

void lowerThreadPriority() {
    // Relative to the process's priority class, as every thread priority is.
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

} // namespace sys
