#pragma once

#include <time.h>

// CPU time of the calling thread, in seconds: what a frame costs without its waits, and
// without what other threads of the process do meanwhile.
inline double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
