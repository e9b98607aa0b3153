#pragma once

#include <ctime>
#include <sys/resource.h>

// Processor seconds used so far by this process and by the children it has waited for (the ffmpeg
// command the benchmarks run): on a shared machine the fair measure, where wall time is not.
inline double processorSeconds()
{
    timespec self {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &self);
    rusage children {};
    getrusage (RUSAGE_CHILDREN, &children);
    return (double) self.tv_sec + (double) self.tv_nsec * 1e-9
           + (double) children.ru_utime.tv_sec + (double) children.ru_utime.tv_usec * 1e-6
           + (double) children.ru_stime.tv_sec + (double) children.ru_stime.tv_usec * 1e-6;
}
