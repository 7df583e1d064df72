// Tasks for the main thread, in the order they were posted. The shell owns
// the queue; a backend only wakes its event loop, which then drains it.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace veskor::webshell {

class MainQueue {
 public:
  // `wake` must be safe from any thread and must not block: it asks the
  // event loop to call drain() on the main thread soon, and says false when
  // that request could not be made. It is called under the queue's lock, so
  // it never runs once close() has returned.
  explicit MainQueue(std::function<bool()> wake);
  MainQueue(const MainQueue&) = delete;
  MainQueue& operator=(const MainQueue&) = delete;

  // Any thread: queues `task`; false once the loop has ended.
  bool post(std::function<void()> task);
  // Main thread: runs the tasks queued so far and those they post, in order.
  void drain();
  // Main thread, once the loop has ended: refuses further tasks and drops
  // the ones still waiting (a caller waiting on one learns the loop ended).
  void close();

 private:
  std::function<bool()> wake_;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool wake_pending_ = false;  // a drain is on its way and takes what is queued
  bool closed_ = false;
};

}  // namespace veskor::webshell
