/*
 * Runs load jobs one at a time on a single thread that the first accepted submit starts. A job
 * passes from submit through the queue to loop, which runs it outside the lock and hands it to
 * finish, where it is marked done and the waiters are woken. One mutex guards the queue and both
 * flags, so a waiter testing its condition under that mutex cannot miss a wake-up.
 */
#include "engine/scene/resource_worker.h"

#include <system_error>

#include "engine/core/log.h"

namespace engine {

ResourceWorker::~ResourceWorker() {
    std::deque<std::shared_ptr<ResourceJob>> dropped;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        dropped.swap(queue_);
        for (auto& job : dropped) job->done.store(true, std::memory_order_release);
    }
    wake_.notify_all();
    finished_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool ResourceWorker::submit(std::shared_ptr<ResourceJob> job) {
    std::lock_guard lock(mutex_);
    if (stop_) return false;
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { loop(); });
        } catch (const std::system_error& e) {
            log_error(std::string("ResourceLoader: fil de chargement impossible: ") + e.what());
            return false;
        }
    }
    queue_.push_back(std::move(job));
    wake_.notify_one();
    return true;
}

void ResourceWorker::finish(ResourceJob& job) {
    {
        std::lock_guard lock(mutex_);
        job.done.store(true, std::memory_order_release);
        running_job_ = false;
    }
    finished_.notify_all();
}

void ResourceWorker::loop() {
    for (;;) {
        std::shared_ptr<ResourceJob> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            // Set under the same lock as the pop: otherwise wait_idle could see an empty queue and
            // return while this job is about to run.
            running_job_ = true;
        }
        if (!job->cancelled.load()) run_(*job);
        finish(*job);
    }
}

void ResourceWorker::wait(const ResourceJob& job) {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return job.done.load(std::memory_order_acquire); });
}

void ResourceWorker::wait_idle() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return stop_ || (queue_.empty() && !running_job_); });
}

}  // namespace engine
