// A small fixed pool of worker threads for command tasks, extra-window
// creation and the network work of update cycles.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace veskor::webshell {

class AsyncRuntime {
 public:
  explicit AsyncRuntime(std::size_t workers);
  ~AsyncRuntime();
  AsyncRuntime(const AsyncRuntime&) = delete;
  AsyncRuntime& operator=(const AsyncRuntime&) = delete;

  void spawn(std::function<void()> task);

  // Runs `work` on a worker and waits for its result (never from a worker).
  template <class F>
  auto block_on(F work) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    auto job = std::make_shared<std::packaged_task<R()>>(std::move(work));
    auto result = job->get_future();
    spawn([job] { (*job)(); });
    return result.get();
  }

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace veskor::webshell
