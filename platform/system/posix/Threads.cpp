#include "Threads.h"

#include <algorithm>
#include <cerrno>

#include <sys/resource.h>
#include <unistd.h>

namespace sys {

void lowerThreadPriority() {
    // Linux gives each thread a nice value of its own. Ten steps below its
    // own, as nice(1) lowers a program: the window then has nine tenths of
    // a processor the two share, and the work still moves when the window
    // is busy. Relative to the thread's own, so that a program started with
    // nice is lowered further, never raised.
    constexpr int steps = 10;
    constexpr int lowest = 19;
    const auto thread = static_cast<id_t>(::gettid());
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, thread, std::min(nice + steps, lowest));
}

} // namespace sys
