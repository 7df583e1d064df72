#include "webshell/async_runtime.h"

namespace veskor::webshell {

AsyncRuntime::AsyncRuntime(std::size_t workers) {
  workers_.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) workers_.emplace_back([queue = queue_] { work(*queue); });
}

AsyncRuntime::~AsyncRuntime() {
  {
    std::lock_guard lock(queue_->mutex);
    queue_->stopping = true;
  }
  queue_->wake.notify_all();
  // The last handle to the application may be dropped by one of our own
  // tasks: that worker cannot join itself, so it is let go. It keeps the
  // queue alive and ends once the queue is empty.
  for (auto& worker : workers_) {
    if (worker.get_id() == std::this_thread::get_id()) {
      worker.detach();
    } else {
      worker.join();
    }
  }
}

void AsyncRuntime::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(queue_->mutex);
    queue_->tasks.push_back(std::move(task));
  }
  queue_->wake.notify_one();
}

void AsyncRuntime::work(Queue& queue) {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(queue.mutex);
      queue.wake.wait(lock, [&queue] { return queue.stopping || !queue.tasks.empty(); });
      if (queue.tasks.empty()) return;
      task = std::move(queue.tasks.front());
      queue.tasks.pop_front();
    }
    // The task may hold the last reference to the runtime: when it goes at
    // the end of this turn, only `queue` may be touched.
    task();
  }
}

}  // namespace veskor::webshell
