// The application behind every AppHandle (internal to the window shell).
#pragma once

#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "webshell/app_handle.h"
#include "webshell/async_runtime.h"
#include "webshell/backend.h"
#include "webshell/builder.h"
#include "webshell/facility.h"
#include "webshell/main_queue.h"
#include "webshell/window_table.h"

namespace veskor::webshell {

class AppCore : public std::enable_shared_from_this<AppCore> {
 public:
  AppCore(AppConfig config, std::unique_ptr<Backend> backend, std::vector<std::string> args);
  ~AppCore();

  // Main thread.
  Status create_window(WindowDescription description);
  void on_window_event(const std::string& label, WindowEvent event, const WindowEvents& from);
  void on_invoke(Invoke invoke);

  bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

  // Runs `operation` on the main thread and waits for its result.
  template <class F>
  auto call_on_main(F operation) -> std::invoke_result_t<F> {
    if (on_main_thread()) return operation();
    using R = std::invoke_result_t<F>;
    auto job = std::make_shared<std::packaged_task<R()>>(std::move(operation));
    auto result = job->get_future();
    if (!main_queue_->post([job] { (*job)(); })) return R(std::unexpected(std::string("the event loop has ended")));
    try {
      return result.get();
    } catch (const std::future_error&) {
      return R(std::unexpected(std::string("the event loop has ended")));
    }
  }

  // Runs `operation` with the window labelled `label` on the main thread and
  // waits for its result; the one error when there is no such window.
  template <class F>
  auto with_window(std::string_view label, F operation) -> std::invoke_result_t<F, PlatformWindow&> {
    using R = std::invoke_result_t<F, PlatformWindow&>;
    return call_on_main([&]() -> R {
      auto window = windows_.find(label);
      if (!window) return R(std::unexpected(window.error()));
      return operation(**window);
    });
  }

  AppHandle handle() { return AppHandle(shared_from_this()); }

  AppConfig config_;
  std::unique_ptr<Backend> backend_;
  // Shared with the backend, which may post bridge replies to it.
  std::shared_ptr<MainQueue> main_queue_;
  std::vector<std::string> args_;
  std::thread::id main_thread_ = std::this_thread::get_id();
  AsyncRuntime runtime_;

  std::vector<std::unique_ptr<Facility>> facilities_;
  // The first facilities_initialised_ facilities have initialised; only they
  // do exit work (a second copy ends while the first facility initialises).
  std::atomic<std::size_t> facilities_initialised_ = 0;
  std::map<StateKey, std::shared_ptr<void>> state_;
  CommandHandler command_handler_;
  WindowEventHandler window_event_handler_;

  std::mutex listeners_mutex_;
  std::uint64_t next_listener_ = 1;
  std::vector<std::pair<std::uint64_t, std::pair<std::string, std::shared_ptr<EventListener>>>> listeners_;

  std::once_flag cleanup_once_;
  std::atomic<bool> loop_running_ = false;

  // Main thread only. Declared after the backend: windows go first.
  WindowTable windows_;
};

}  // namespace veskor::webshell
