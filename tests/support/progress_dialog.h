// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Long work as a test meets it: the progress dialog the user sees, and work
// that goes on exactly as long as the test wants.

#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>

class QProgressDialog;
class QPushButton;

namespace lumiver::test {

// Runs `act` once a progress dialog is up, from within the event loop that
// the long work runs meanwhile. `shown`, when given, is set once it ran.
void whenProgressShows(std::function<void(QProgressDialog&)> act, bool* shown = nullptr);

// Runs `act` once long work waits with the event loop running, before its
// progress dialog shows: where input given "during the work" arrives.
void whenWorkWaits(std::function<void()> act);

// The dialog's two lines (what the work does, its counts) and its Cancel
// button, nullptr when it offers none.
QString progressText(const QProgressDialog& dialog);
QPushButton* cancelButton(const QProgressDialog& dialog);

// A gate that long work waits at until the test opens it. Should the test
// never open it (a failure elsewhere), it opens by itself after a long
// while, so that a failing test ends instead of hanging.
class Gate {
public:
    void open();
    // Called by the work: returns once the gate is open.
    void pass();
    // Whether the work has reached the gate.
    bool reached();
    bool opened();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    bool reached_ = false;
};

} // namespace lumiver::test
