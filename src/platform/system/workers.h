// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/system/progress.h"

namespace lumiver {

// One piece of work handed to a worker. The thread that handed it over and
// the worker share it, and whoever lets go last frees it: a caller that
// stopped waiting (Cancel) leaves the work everything it needs.
class Job {
public:
    using Work = std::function<void(Progress&)>;
    // `finished`, when given, is called on the worker's thread once the work
    // has ended (or was dropped); it must only wake the thread that waits.
    explicit Job(Work work, std::function<void()> finished = {});
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    Progress& progress() { return progress_; }

    // Runs the work on the calling thread. Work cancelled before it began is
    // dropped unstarted.
    void run();
    bool finished() const;
    // Waits for the end at most `wait`; true when it has ended.
    bool waitFor(std::chrono::nanoseconds wait) const;
    // Throws again what the work threw, once it has ended, and takes it from
    // the job: the exception is then freed by the thread that caught it, never
    // by the worker letting go of the job. (Its count of holders is kept
    // inside the C++ runtime, where ThreadSanitizer cannot see it order the
    // worker's free after this thread's last look.)
    void rethrow();

private:
    Work work_;
    std::function<void()> finishedCall_;
    Progress progress_;
    mutable std::mutex mutex_;
    mutable std::condition_variable ended_;
    bool finished_ = false;
    // The same, for a look without the lock.
    std::atomic<bool> endedFlag_{false};
    std::exception_ptr error_;
};

// Hands the job to the long-lived worker of `volume` (a key that names a
// volume, its root as the caller knows it without touching the file
// system), which runs its jobs one after another: a read costs no thread
// start, and a volume that stopped answering holds one worker, with the jobs
// queued behind it, never a thread per try. Returns 0, or the system's error
// number when the worker has no thread and none can be started: the job has
// not run then, and the caller runs it itself.
int runOnWorker(const QString& volume, std::shared_ptr<Job> job);

// Whether no worker has a job, running or queued.
bool workersIdle();

} // namespace lumiver
