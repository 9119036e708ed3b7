#pragma once
// The loader's background thread for pictures and sounds: requests queue up and are decoded
// one after the other, in request order, so that the frame thread never decodes and the
// worker never competes with itself for the disk. Scenes have their own workers (SceneLoader).
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/scene/loaded_resource.h"

namespace engine {

class FileSystem;

/// One background load, shared by the request table and the worker.
struct ResourceJob {
    /// Cleaned path.
    std::string key;
    ResourceKind kind = ResourceKind::Unknown;
    /// Taken on the requesting thread; must live until the job is done.
    FileSystem* fs = nullptr;
    /// 0..1, written by the worker.
    std::atomic<double> progress{0.0};
    /// Set once `result` is final (also for a cancelled job).
    std::atomic<bool> done{false};
    /// Nobody will fetch it: skipped when not started yet.
    std::atomic<bool> cancelled{false};
    /// Written by the worker before `done`; read only after `done`.
    LoadedResource result;
};

class ResourceWorker {
  public:
    /// Runs one job on the worker thread (fills `result` and `progress`).
    using Run = std::function<void(ResourceJob&)>;
    explicit ResourceWorker(Run run) : run_(std::move(run)) {}
    /// Stops after the running job; queued jobs are dropped as done.
    ~ResourceWorker();
    ResourceWorker(const ResourceWorker&) = delete;
    ResourceWorker& operator=(const ResourceWorker&) = delete;

    /// Queues a job, starting the thread on first use; false when no thread can be started.
    bool submit(std::shared_ptr<ResourceJob> job);
    /// Blocks until the job is done.
    void wait(const ResourceJob& job);
    /// Blocks until the queue is empty and nothing runs.
    void wait_idle();

  private:
    void loop();
    void finish(ResourceJob& job);

    Run run_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::deque<std::shared_ptr<ResourceJob>> queue_;
    bool running_job_ = false;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace engine
