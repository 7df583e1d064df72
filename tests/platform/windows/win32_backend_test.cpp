// The Win32 backend on the shell's seam, under Wine's display, with the
// stand-in engine runtime: tasks posted from another thread reach the loop,
// a window keeps the address it is asked to show before its view exists,
// and closing it reports it gone.
#include <windows.h>
// The headers below need the types windows.h declares.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "base/scope_guard.h"
#include "base/utf16.h"
#include "scratch_folder.h"
#include "webshell/app_handle.h"
#include "webshell/backend.h"
#include "webshell/builder.h"

namespace veskor::webshell {
namespace {

TEST(Win32Backend, RunsTasksFromOtherThreadsAndReportsAClosedWindowGone) {
  SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", to_wide(VESKOR_WEBVIEW2_STANDIN_FOLDER).c_str());
  ScopeGuard unset([] { SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", nullptr); });
  veskor::testing::ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty());
  auto backend = make_platform_backend({scratch / "profile"});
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
  // Closed as a person closes it: asked first, gone last.
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), WindowEvent::Destroyed);
  EXPECT_EQ(std::ranges::count(events, WindowEvent::Destroyed), 1);
  EXPECT_EQ(std::ranges::count(events, WindowEvent::CloseRequested), 1);
}

}  // namespace
}  // namespace veskor::webshell
