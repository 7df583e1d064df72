// The Win32 backend on the shell's seam, under Wine's display, with the
// stand-in engine runtime: tasks posted from another thread reach the loop,
// a window keeps the address it is asked to show before its view exists,
// and closing it reports it gone; the system opener shows nothing of its own.
#include <windows.h>
// The headers below need the types windows.h declares.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/scope_guard.h"
#include "platform/windows/base/wide_text.h"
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

// The environment's answer comes through the loop. A window closed before it
// came wants no view: the engine is asked for none, and the failure of a view
// nobody wants does not end the program as a failed start.
TEST(Win32Backend, AWindowClosedBeforeTheEngineIsReadyAsksItForNoView) {
  SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", to_wide(VESKOR_WEBVIEW2_STANDIN_FOLDER).c_str());
  ScopeGuard unset([] { SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", nullptr); });
  auto backend = make_platform_backend();
  ASSERT_TRUE(backend) << backend.error();
  // The stand-in's own controls, once the backend has loaded it.
  auto standin = [](const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"EmbeddedBrowserWebView.dll"), name));
  };

  Builder builder;
  builder.setup([&](const AppHandle& app) -> Status {
    WindowDescription main;
    main.label = "main";
    main.url = "https://localhost/";
    main.title = "VESKOR closed early";
    if (auto created = app.create_window(main); !created) return created;
    if (auto* clear = reinterpret_cast<void (*)()>(standin("standin_clear_record"))) clear();
    SendMessageW(FindWindowW(L"VeskorWindow", L"VESKOR closed early"), WM_CLOSE, 0, 0);
    EXPECT_FALSE(app.has_window("main"));
    // Queued behind the environment's answer.
    app.post_to_main([app] { app.request_exit(7); });
    return {};
  });
  auto app = builder.build({}, std::move(*backend), {});
  ASSERT_TRUE(app);
  auto code = app->run();
  ASSERT_TRUE(code) << code.error();
  EXPECT_EQ(*code, 7);
  auto* record = reinterpret_cast<const char* (*)()>(standin("standin_record"));
  ASSERT_TRUE(record);
  std::string lines = record();
  EXPECT_EQ(lines.find("\"event\":\"controller"), std::string::npos) << lines;
}

// A visible top-level window of this process, if there is one.
HWND visible_window_of_this_process() {
  HWND found = nullptr;
  EnumWindows(
      [](HWND window, LPARAM data) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
        *reinterpret_cast<HWND*>(data) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The opener runs inside the engine's callbacks: an address that no program
// takes fails there, without the system asking which program to use (a
// dialog and a loop of its own inside the callback).
TEST(Win32Backend, AnAddressNoProgramTakesFailsWithoutAnyWindow) {
  auto backend = make_platform_backend();
  ASSERT_TRUE(backend) << backend.error();
  ASSERT_EQ(visible_window_of_this_process(), nullptr);
  HANDLE returned = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ScopeGuard close_event([returned] { CloseHandle(returned); });
  Status opened;
  std::thread call([&] {
    opened = (*backend)->open_with_system("veskor-no-handler-here:nothing");
    SetEvent(returned);
  });
  // No event says that a window appeared: looked for until the call returns.
  HWND shown = nullptr;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (WaitForSingleObject(returned, 20) == WAIT_TIMEOUT && std::chrono::steady_clock::now() < deadline) {
    if ((shown = visible_window_of_this_process())) break;
  }
  if (shown) {
    // The call waits for it: answered as a person would, to end the test.
    wchar_t title[256] = {};
    GetWindowTextW(shown, title, 256);
    ADD_FAILURE() << "the opener showed a window: " << from_wide(title);
    while (WaitForSingleObject(returned, 100) == WAIT_TIMEOUT && std::chrono::steady_clock::now() < deadline) {
      if (HWND left = visible_window_of_this_process()) PostMessageW(left, WM_CLOSE, 0, 0);
    }
  }
  ASSERT_EQ(WaitForSingleObject(returned, 0), WAIT_OBJECT_0) << "the opener did not return";
  call.join();
  EXPECT_FALSE(opened);
}

}  // namespace
}  // namespace veskor::webshell
