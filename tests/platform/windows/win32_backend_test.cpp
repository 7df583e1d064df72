// The Win32 backend on the shell's seam, under Wine's display: tasks posted
// from another thread reach the loop, a window keeps the address it is asked
// to show before any view exists, and closing it reports it gone.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "webshell/app_handle.h"
#include "webshell/backend.h"
#include "webshell/builder.h"

namespace veskor::webshell {
namespace {

TEST(Win32Backend, RunsTasksFromOtherThreadsAndReportsAClosedWindowGone) {
  auto backend = make_platform_backend();
  ASSERT_TRUE(backend) << backend.error();

  std::mutex mutex;
  std::condition_variable changed;
  bool ended = false;
  std::vector<WindowEvent> events;

  Builder builder;
  builder.window_event_handler([&](const AppHandle& app, const std::string& label, WindowEvent event) {
    if (label != "main") return;
    events.push_back(event);
    if (event == WindowEvent::Destroyed) {
      EXPECT_FALSE(app.has_window("main"));
      app.request_exit(7);
    }
  });
  builder.setup([](const AppHandle& app) -> Status {
    WindowDescription main;
    main.label = "main";
    main.url = "https://localhost/";
    main.title = "VESKOR test";
    if (auto created = app.create_window(main); !created) return created;
    EXPECT_EQ(app.current_url("main"), "https://localhost/");
    EXPECT_TRUE(app.navigate("main", "https://localhost/account"));
    EXPECT_EQ(app.current_url("main"), "https://localhost/account");
    EXPECT_TRUE(app.set_min_inner_size("main", {900, 600}));
    auto geometry = app.geometry("main");
    EXPECT_TRUE(geometry && geometry->visible);
    // Closed from a task another thread posts, once the loop runs.
    std::thread([app] { app.post_to_main([app] { EXPECT_TRUE(app.close("main")); }); }).join();
    return {};
  });
  auto app = builder.build({}, std::move(*backend), {});
  ASSERT_TRUE(app);

  // A loop that never ends is stopped, with a failure, after a bound.
  std::thread watchdog([&, handle = app->handle()] {
    std::unique_lock lock(mutex);
    if (!changed.wait_for(lock, std::chrono::seconds(30), [&] { return ended; })) {
      ADD_FAILURE() << "the closed window was not reported gone";
      handle.request_exit(99);
    }
  });
  auto code = app->run();
  {
    std::lock_guard lock(mutex);
    ended = true;
  }
  changed.notify_all();
  watchdog.join();

  ASSERT_TRUE(code) << code.error();
  EXPECT_EQ(*code, 7);
  EXPECT_EQ(events, std::vector<WindowEvent>{WindowEvent::Destroyed});
}

}  // namespace
}  // namespace veskor::webshell
