// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/processes.h"

#include <QElapsedTimer>
#include <QTest>
#include <functional>

namespace lumiver::test {

namespace {

bool turnEventsUntil(const std::function<bool()>& done, int boundMs) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (done())
            return true;
        if (waited.elapsed() > boundMs)
            return false;
        QTest::qWait(50);
    }
}

} // namespace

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
    return turnEventsUntil([] { return zombieChildren().empty(); }, boundMs);
}

bool childrenGoneWithin(int boundMs) {
    return turnEventsUntil([] { return childProcesses().empty(); }, boundMs);
}

} // namespace lumiver::test
