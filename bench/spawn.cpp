// SPDX-License-Identifier: GPL-3.0-or-later
// bench-spawn PROGRAM [ARG...]: starts PROGRAM and reports, besides what it
// prints, the clock reading taken just before starting it ("spawn_ns") and
// its peak memory ("maxrss_kib", getrusage of the child). The kernel carries
// the starting process's own high-water mark over into the child's at exec,
// so the child is started from this small process, never from the
// benchmark driver, whose memory would show up as the child's.
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "clock.h"

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench-spawn PROGRAM [ARG...]\n");
        return 2;
    }
    std::fflush(stdout);
    const std::int64_t start = lumiver::bench::nowNs();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[1], nullptr, nullptr, argv + 1, environ) != 0) {
        std::perror(argv[1]);
        return 127;
    }
    std::printf("spawn_ns %lld\n", static_cast<long long>(start));
    std::fflush(stdout);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return 126;
    std::printf("maxrss_kib %ld\nexit_status %d\n", usage.ru_maxrss,
                WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return 0;
}
