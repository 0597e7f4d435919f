// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/workers.h"

#include <deque>
#include <map>
#include <thread>
#include <utility>

#include "platform/system/thread_start.h"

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
    // What the work captured (copies of the caller's strings, shared results)
    // is let go before the end is told: the thread that waits then finds it
    // released, and ThreadSanitizer sees the order even where the caller's
    // last release happens inside an uninstrumented library.
    work_ = nullptr;
    {
        std::lock_guard lock(mutex_);
        // Moved, not copied: this thread keeps no hold on the exception once
        // the waiting thread may be looking at it.
        error_ = std::move(error);
        finished_ = true;
    }
    endedFlag_.store(true, std::memory_order_release);
    ended_.notify_all();
    if (finishedCall_)
        finishedCall_();
}

bool Job::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

// How long a waiting thread, or an idle worker, looks again and again before
// it sleeps: most work ends within it, and a sleep and a wake-up cost each
// side more than the work itself (a file's length, a small folder).
constexpr auto kSpin = std::chrono::microseconds(200);

bool Job::waitFor(std::chrono::nanoseconds wait) const {
    const auto spinUntil =
        std::chrono::steady_clock::now() + std::min<std::chrono::nanoseconds>(wait, kSpin);
    while (std::chrono::steady_clock::now() < spinUntil) {
        if (endedFlag_.load(std::memory_order_acquire))
            return true;
        // A worker started just now runs first on this thread's processor:
        // looking without giving way would hold its start back for the
        // whole look.
        std::this_thread::yield();
    }
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, wait, [this] { return finished_; });
}

void Job::rethrow() {
    std::exception_ptr error;
    {
        std::lock_guard lock(mutex_);
        error = std::exchange(error_, nullptr);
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
    // The queue's length, for a look without the lock.
    std::atomic<int> queued{0};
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
        --worker.queued;
        worker.busy = true;
        lock.unlock();
        job->run();
        // What the work kept goes here, on this thread, when no one else
        // holds the job any more.
        job.reset();
        // The next piece of work often follows at once (the lists of one
        // step): looked for a moment before sleeping.
        const auto spinUntil = std::chrono::steady_clock::now() + kSpin;
        while (worker.queued.load(std::memory_order_acquire) == 0 &&
               std::chrono::steady_clock::now() < spinUntil) {
            // The thread just woken for the result may share this processor.
            std::this_thread::yield();
        }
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
        ++worker.queued;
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
