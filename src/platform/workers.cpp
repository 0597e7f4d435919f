// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/workers.h"

#include <deque>
#include <map>
#include <utility>

#include "platform/thread_start.h"

namespace lumiver {

Job::Job(Work work, std::function<void()> finished)
    : work_(std::move(work)), finishedCall_(std::move(finished)) {}

void Job::run() {
    std::exception_ptr error;
    if (progress_.cancelled()) {
        error = std::make_exception_ptr(Cancelled());
    } else {
        try {
            work_(progress_);
        } catch (...) {
            error = std::current_exception();
        }
    }
    {
        std::lock_guard lock(mutex_);
        error_ = error;
        finished_ = true;
    }
    ended_.notify_all();
    if (finishedCall_)
        finishedCall_();
}

bool Job::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

bool Job::waitFor(std::chrono::nanoseconds wait) const {
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, wait, [this] { return finished_; });
}

void Job::rethrow() const {
    std::exception_ptr error;
    {
        std::lock_guard lock(mutex_);
        error = error_;
    }
    if (error)
        std::rethrow_exception(error);
}

namespace {

// A worker lives as long as the process: its thread may be stuck in a
// system call that never returns, and nothing it uses may go away under it.
// Neither the workers nor their table are ever destroyed.
struct Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Job>> queue;
    bool busy = false;
    bool hasThread = false;
};

struct Workers {
    std::mutex mutex;
    std::map<QString, Worker*> byVolume;
};

Workers& workers() {
    static Workers* all = new Workers;
    return *all;
}

void* workerMain(void* argument) {
    nameThisThread("lumiver-worker");
    Worker& worker = *static_cast<Worker*>(argument);
    std::unique_lock lock(worker.mutex);
    for (;;) {
        worker.wake.wait(lock, [&] { return !worker.queue.empty(); });
        std::shared_ptr<Job> job = std::move(worker.queue.front());
        worker.queue.pop_front();
        worker.busy = true;
        lock.unlock();
        job->run();
        // What the work kept goes here, on this thread, when no one else
        // holds the job any more.
        job.reset();
        lock.lock();
        worker.busy = false;
    }
    return nullptr;
}

} // namespace

int runOnWorker(const QString& volume, std::shared_ptr<Job> job) {
    Workers& all = workers();
    std::lock_guard lock(all.mutex);
    Worker*& slot = all.byVolume[volume];
    if (!slot)
        slot = new Worker;
    Worker& worker = *slot;
    if (!worker.hasThread) {
        if (const int error = startThread(workerMain, &worker))
            return error;
        worker.hasThread = true;
    }
    {
        std::lock_guard queueLock(worker.mutex);
        worker.queue.push_back(std::move(job));
    }
    worker.wake.notify_one();
    return 0;
}

bool workersIdle() {
    Workers& all = workers();
    std::lock_guard lock(all.mutex);
    for (const auto& [volume, worker] : all.byVolume) {
        std::lock_guard queueLock(worker->mutex);
        if (worker->busy || !worker->queue.empty())
            return false;
    }
    return true;
}

} // namespace lumiver
