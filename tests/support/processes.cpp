// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/processes.h"
#include "support/waiting.h"

#include <functional>

namespace lumiver::test {

// Builds on the list of child processes: a message from it, the ended ones picked out of it, and
// two bounded waits. The waits take a fresh list at each check, as children end and are collected
// meanwhile.
std::string describe(const std::vector<ChildProcess>& children) {
    std::string out;
    for (const ChildProcess& child : children)
        out +=
            (out.empty() ? "" : " ") + std::to_string(child.pid) + " (state " + child.state + ")";
    return out;
}

std::vector<pid_t> zombieChildren() {
    std::vector<pid_t> out;
    for (const ChildProcess& child : childProcesses()) {
        if (child.state == 'Z')
            out.push_back(child.pid);
    }
    return out;
}

bool zombiesCollectedWithin(int boundMs) {
    return waitUntil([] { return zombieChildren().empty(); }, boundMs);
}

// Stricter than the wait for zombies: a child that still runs keeps this one waiting too.
bool childrenGoneWithin(int boundMs) {
    return waitUntil([] { return childProcesses().empty(); }, boundMs);
}

} // namespace lumiver::test
