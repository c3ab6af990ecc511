// Benchmarks that draw take `--cores N` to run on N cores only, as a customer's small laptop
// has. The pin is made before anything starts, so every thread and every child process (the
// reference programs included) inherits it.
#pragma once

#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tiravond::bench {

// Removes `--cores N` from argv (so Qt never sees it) and pins the process to the first N
// cores it may use. Returns N, or 0 when the option is absent; exits on a bad value.
inline int pinCoresFromArguments(int &argc, char **argv)
{
    int wanted = 0;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cores") == 0 && i + 1 < argc) {
            wanted = std::atoi(argv[++i]);
            if (wanted <= 0) {
                std::fprintf(stderr, "--cores needs a positive number\n");
                std::exit(2);
            }
            continue;
        }
        argv[out++] = argv[i];
    }
    argc = out;
    argv[argc] = nullptr;
    if (wanted == 0)
        return 0;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        std::perror("sched_getaffinity");
        std::exit(2);
    }
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < wanted; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &pinned);
            ++taken;
        }
    }
    if (taken < wanted) {
        std::fprintf(stderr, "only %d cores are available, %d asked for\n", taken, wanted);
        std::exit(2);
    }
    if (sched_setaffinity(0, sizeof pinned, &pinned) != 0) {
        std::perror("sched_setaffinity");
        std::exit(2);
    }
    std::printf("pinned to %d cores\n", wanted);
    return wanted;
}

} // namespace tiravond::bench
