// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <cstring>

namespace lumiver::bench {

// This process's memory from /proc/self/smaps_rollup, in KiB: the pages only
// it has written (heap, stacks, written data), and its proportional share
// of every page it maps. Unlike ru_maxrss, neither counts in full the
// libraries' clean pages that every Qt program shares.
struct MemoryNow {
    long privateDirtyKib = -1;
    long pssKib = -1;
};

inline MemoryNow memoryNow() {
    MemoryNow m;
    FILE* f = std::fopen("/proc/self/smaps_rollup", "re");
    if (!f)
        return m;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        long kib = 0;
        if (std::sscanf(line, "Private_Dirty: %ld kB", &kib) == 1)
            m.privateDirtyKib = kib;
        else if (std::sscanf(line, "Pss: %ld kB", &kib) == 1)
            m.pssKib = kib;
    }
    std::fclose(f);
    return m;
}

// "private_dirty_kib N" and "pss_kib N" lines, as the child programs print.
inline void printMemory(const char* prefix = "") {
    const MemoryNow m = memoryNow();
    std::printf("%sprivate_dirty_kib %ld\n%spss_kib %ld\n", prefix, m.privateDirtyKib, prefix,
                m.pssKib);
    std::fflush(stdout);
}

} // namespace lumiver::bench
