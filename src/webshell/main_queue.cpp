#include "webshell/main_queue.h"

namespace veskor::webshell {

MainQueue::MainQueue(std::function<bool()> wake) : wake_(std::move(wake)) {}

bool MainQueue::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  tasks_.push_back(std::move(task));
  // One wake per idle spell: a drain on its way takes everything queued
  // before it finds the queue empty. A wake that failed is tried again with
  // the next task.
  if (!wake_pending_) wake_pending_ = wake_();
  return true;
}

void MainQueue::drain() {
  // One task at a time, outside the lock: a task may post, or drain in a
  // nested loop of its own.
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) {
        wake_pending_ = false;
        return;
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void MainQueue::close() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(tasks_);
  }
  // Destroyed outside the lock: a task may own what posts in its destructor.
}

}  // namespace veskor::webshell
