// The program's start sequence on the headless backend: facility order, the
// setup step, second launches, and the exit status with its message.
#include "app/start.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <thread>

#include "base/scope_guard.h"
#include "fake_key_storage.h"
#include "headless_backend.h"
#include "scratch_folder.h"
#include "shell/app_context.h"
#include "shell/handoff_payload.h"
#include "webshell/app_handle.h"
#include "webshell/local_origin.h"

namespace veskor::app {
namespace {

using Record = veskor::testing::HeadlessBackend::Record;

// Plays the channel between two copies of the program. start() is given the transport itself, so
// the settings and the record live in a shared Log that the test can still read afterwards.
struct FakeTransport final : shell::SingleInstanceTransport {
  // The test presets `first`, `claim_error` and `listener_present` before the start; the transport
  // fills in `searches`, `sent` and `receive`.
  struct Log {
    std::mutex mutex;
    bool first = true;
    std::optional<std::string> claim_error;
    bool listener_present = true;
    int searches = 0;
    std::vector<std::pair<std::uint64_t, std::string>> sent;
    shell::HandoffReceiver receive;
  };
  explicit FakeTransport(std::shared_ptr<Log> log) : log(std::move(log)) {}
  // An error takes precedence over `first`. True means that this copy is the first one, false that
  // another already runs.
  std::expected<bool, std::string> claim() override {
    if (log->claim_error) return std::unexpected(*log->claim_error);
    return log->first;
  }
  // Keeps the receiver, so that a test can call it with a payload as if another launch had sent
  // one.
  std::expected<void, std::string> listen(shell::HandoffReceiver receive) override {
    std::lock_guard lock(log->mutex);
    log->receive = std::move(receive);
    return {};
  }
  bool find_first() override {
    ++log->searches;
    return log->listener_present;
  }
  // The payload is copied because the view need not outlive the call. The time limit plays no part
  // here, as nothing is waited for.
  void send(std::uint64_t kind, std::string_view payload, std::chrono::milliseconds) override {
    log->sent.emplace_back(kind, std::string(payload));
  }
  std::shared_ptr<Log> log;
};

// Gathers the fakes, the settings of one start and what was observed. The callbacks made by
// services() capture `this`, so the harness must outlive the program it runs. `args` and
// `window_state_file` are copied when services() is called and must be set before that.
struct Harness {
  std::shared_ptr<Record> record = std::make_shared<Record>();
  std::shared_ptr<FakeTransport::Log> transport = std::make_shared<FakeTransport::Log>();
  // Borrowed: the program owns the backend. It stays null until make_backend succeeds, which shows
  // whether a start got as far as the toolkit.
  veskor::testing::HeadlessBackend* backend = nullptr;
  std::vector<int> ended;
  // Carries the application handle from the program's thread to the test's. A promise can be
  // fulfilled once, so a harness serves one run that reaches the worker.
  std::promise<webshell::AppHandle> started;
  bool backend_fails = false;
  bool worker_fails = false;
  std::vector<std::string> args{"veskor"};
  std::optional<std::filesystem::path> window_state_file;

  SystemServices services() {
    SystemServices services;
    services.make_backend = [this]() -> std::expected<std::unique_ptr<webshell::Backend>, std::string> {
      if (backend_fails) return std::unexpected(std::string("cannot open the display"));
      auto made = std::make_unique<veskor::testing::HeadlessBackend>(record);
      // Noted before ownership passes to the caller with the return.
      backend = made.get();
      return made;
    };
    // The program always has one; these tests call no device command.
    services.key_storage = std::make_shared<identity::testing::FakeKeyStorage>();
    services.single_instance = std::make_unique<FakeTransport>(transport);
    services.args = args;
    services.window_state_file = window_state_file;
    // Each variable reads as unset, so the environment of the machine running the tests does not
    // reach the program through this service.
    services.environment = [](std::string_view) { return std::optional<std::string>(); };
    // Only notes the code, so start() carries on and returns where a real process would be gone.
    services.end_process = [this](int code) { ended.push_back(code); };
    // Called from the setup step. Fulfilling the promise wakes run(); returning false makes the
    // start fail.
    services.start_update_worker = [this](const webshell::AppHandle& app) {
      if (worker_fails) return false;
      started.set_value(app);
      return true;
    };
    return services;
  }

  // Runs the program on a thread; `drive` plays the engine once setup is done.
  RunOutcome run(const std::function<void(const webshell::AppHandle&)>& drive) {
    auto context = shell::AppContext::from_build_config();
    // The program needs a thread of its own, since start() returns only when the program ends and
    // `drive` has to act before that. The context is captured by reference, which holds because
    // run() does not return before the thread is done.
    std::future<RunOutcome> outcome = std::async(std::launch::async, [&] { return start(context, services()); });
    auto app = started.get_future();
    // Limited, because a start that fails before the worker would leave the promise unfulfilled
    // for good.
    if (app.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "the setup step did not start the update worker";
    } else {
      auto handle = app.get();
      call_on_main(handle, [] {});  // the rest of the setup step has run
      drive(handle);
    }
    if (outcome.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "the program did not end";
      // Returning is no way out: the destructor of a future from std::async waits for its thread,
      // so a program that never ends would hang the test run instead of failing it.
      std::abort();
    }
    return outcome.get();
  }

  // Runs on the loop thread and waits for it.
  void call_on_main(const webshell::AppHandle& app, std::function<void()> task) {
    // The promise and the task are captured by reference, which the wait below makes valid.
    // Calling this from the loop thread itself would wait for a task that cannot start.
    std::promise<void> done;
    app.post_to_main([&] {
      task();
      done.set_value();
    });
    done.get_future().wait();
  }

  // Returns a copy taken under the lock, because the program goes on in its own thread. A label
  // without a window makes at() throw.
  std::vector<std::string> calls(const std::string& label) {
    std::lock_guard lock(record->mutex);
    return record->windows.at(label).calls;
  }
};

std::string launcher_url() {
  return std::string(webshell::local_origin.scheme) + "://" + std::string(webshell::local_origin.host) + "/index.html";
}

// Destroying the main window is what ends the program. A `drive` has to finish with this, or run()
// aborts after its ten seconds.
void close_main(Harness& harness, const webshell::AppHandle& app) {
  harness.call_on_main(app, [&] { harness.backend->destroy_window("main"); });
}

TEST(Start, ComposesFacilitiesInOrderOpensTheMainWindowAndEndsWithIt) {
  Harness harness;
  auto outcome = harness.run([&](const webshell::AppHandle& app) {
    EXPECT_EQ(app.facility_names(), (std::vector<std::string>{"single-instance", "deep-link", "window-state", "opener",
                                                              "updater", "dialog"}));
    {
      // Held for this block only: harness.calls() further down locks the same mutex.
      std::lock_guard lock(harness.record->mutex);
      EXPECT_EQ(harness.record->created, std::vector<std::string>{"main"});
      const auto& main = harness.record->windows.at("main");
      EXPECT_EQ(main.url, launcher_url());
      EXPECT_EQ(main.description.title, "VESKOR");
      EXPECT_EQ(main.description.inner_size.width, 1280);
      // Made at 600 x 400, raised right after.
      EXPECT_EQ(main.calls, std::vector<std::string>{"min 900x600"});
    }
    // The deep-link listener is in place once setup is done.
    harness.call_on_main(
        app, [&] { app.emit("deep-link://new-url", R"([ "veskor://account/settings?tab=security#keys" ])"); });
    // Entry 0 is the minimum size set during setup, so entry 1 is the first effect of the link.
    // The link's host becomes the first part of the path, and query and fragment are kept.
    EXPECT_EQ(harness.calls("main").at(1), "navigate https://localhost/account/settings?tab=security#keys");
    // Extra windows do not keep the program alive; the main window does.
    harness.call_on_main(app, [&] { harness.backend->request_new_window("main", "https://localhost/x"); });
    ASSERT_TRUE(harness.record->windows.size() >= 1);
    close_main(harness, app);
  });
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.message, "");
  // Ending by closing the window goes back through start()'s return value, not through
  // end_process.
  EXPECT_TRUE(harness.ended.empty());
}

// A weak handle does not keep the application alive, so it can tell whether something else does.
TEST(Start, TheApplicationIsFreedOnceTheProgramEnds) {
  Harness harness;
  std::optional<webshell::WeakAppHandle> weak;
  harness.run([&](const webshell::AppHandle& app) {
    weak.emplace(app);
    close_main(harness, app);
  });
  // Its deep-link listener and the single-instance receiver are its own.
  ASSERT_TRUE(weak.has_value());
  // The harness still holds the transport's Log, and with it the receiver given to listen(). A
  // receiver with a strong handle to the application would therefore fail this check.
  EXPECT_FALSE(weak->lock()) << "what the application keeps holds it";
}

TEST(Start, ALinkOnTheCommandLineOpensItsPageDuringSetup) {
  Harness harness;
  // The scheme is in capitals because URL schemes ignore case; the page opens under the same
  // address as for a lower-case link.
  harness.args = {"veskor", "VESKOR://account"};
  auto outcome = harness.run([&](const webshell::AppHandle& app) {
    EXPECT_EQ(harness.calls("main"),
              (std::vector<std::string>{"min 900x600", "navigate https://localhost/account", "unminimize", "focus"}));
    close_main(harness, app);
  });
  EXPECT_EQ(outcome.status, 0);
}

TEST(Start, ListenerPayloadsThatAreNotArraysOfUrlsAreIgnoredWhole) {
  Harness harness;
  harness.run([&](const webshell::AppHandle& app) {
    // A bare string, an array with a number, an array with a text that is no URL, broken JSON and
    // an object. The two arrays begin with a good link, so a listener that opened links one by one
    // until the bad entry would be caught.
    for (const char* payload : {R"("veskor://a")", R"(["veskor://a", 5])", R"(["veskor://a", "no url"])", "[", "{}"}) {
      harness.call_on_main(app, [&] { app.emit("deep-link://new-url", payload); });
    }
    EXPECT_EQ(harness.calls("main"), std::vector<std::string>{"min 900x600"});
    close_main(harness, app);
  });
}

TEST(Start, SecondLaunchesAreHandedToTheMainWindow) {
  Harness harness;
  harness.run([&](const webshell::AppHandle& app) {
    // Calls the receiver from the test's thread; the empty task queued behind the hand-off makes
    // sure it has run before the next delivery.
    auto deliver = [&](std::vector<std::string> args) {
      harness.transport->receive(shell::handoff_kind, shell::encode_handoff("/home/someone", args));
      harness.call_on_main(app, [] {});  // the hand-off runs as a posted task
    };
    deliver({"veskor"});
    // Expected to raise the window without navigating: here the link follows another argument,
    // unlike the lone link delivered below.
    deliver({"veskor", "--flag", "veskor://account"});
    // A link with an empty path segment is not opened either; the launch still raises the window.
    deliver({"veskor", "veskor://account//x"});
    // Gives six calls: navigate, unminimize and focus for the link, then unminimize, show and
    // focus for the launch itself.
    deliver({"veskor", "veskor://account/settings"});
    // The older form joins folder, program and arguments with '|' and is told apart by its kind.
    // Its link has the same effect as one in the current form.
    harness.transport->receive(shell::legacy_handoff_kind, "/home/someone|veskor|veskor://legacy");
    harness.call_on_main(app, [] {});
    // One group per hand-off: what each delivery did to the main window.
    // clang-format off
    EXPECT_EQ(harness.calls("main"),
              (std::vector<std::string>{"min 900x600",
                                        "unminimize", "show", "focus",
                                        "unminimize", "show", "focus",
                                        "unminimize", "show", "focus",
                                        "navigate https://localhost/account/settings", "unminimize", "focus",
                                        "unminimize", "show", "focus",
                                        "navigate https://localhost/legacy", "unminimize", "focus",
                                        "unminimize", "show", "focus"}));
    // clang-format on
    close_main(harness, app);
  });
}

TEST(Start, ASecondCopyHandsItsCommandLineOverAndEndsWithZero) {
  Harness harness;
  harness.transport->first = false;
  harness.args = {"veskor", "veskor://account"};
  auto context = shell::AppContext::from_build_config();
  // Called directly and not through run(), which would wait for an update worker that a second
  // copy does not start.
  RunOutcome outcome = start(context, harness.services());
  EXPECT_EQ(harness.ended, std::vector<int>{0});
  ASSERT_EQ(harness.transport->sent.size(), 1u);
  EXPECT_EQ(harness.transport->sent[0].first, shell::handoff_kind);
  // Decoded again before comparing, so the test depends on what arrives and not on the encoding's
  // bytes.
  auto handoff = shell::decode_handoff(shell::handoff_kind, harness.transport->sent[0].second);
  ASSERT_TRUE(handoff);
  EXPECT_EQ(handoff->args, harness.args);
  // Handed over before the toolkit started.
  EXPECT_EQ(harness.backend, nullptr);
  EXPECT_EQ(outcome.status, 101);  // only reached because the fake does not end the process
}

TEST(Start, ASecondCopyLeavesTheWindowStateFileAsItIs) {
  // The first copy owns the file: it may still crash or be killed, and then
  // the layout it read at its start is all the user has.
  veskor::testing::ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty());
  // A complete entry that the facility would accept, on a single line. Window state is written
  // with an indent of two, so even an unchanged state saved again would differ from this text.
  const std::string saved = R"({"main": {"width": 1000, "height": 700, "x": 40, "y": 50, "prev_x": 40, "prev_y": 50,)"
                            R"( "maximized": false, "visible": true, "decorated": true, "fullscreen": false}})";
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // program starts.
  std::ofstream(scratch / ".window-state.json", std::ios::binary) << saved;
  Harness harness;
  harness.transport->first = false;
  harness.args = {"veskor", "veskor://account"};
  harness.window_state_file = scratch / ".window-state.json";
  start(shell::AppContext::from_build_config(), harness.services());
  EXPECT_EQ(harness.ended, std::vector<int>{0});
  std::stringstream kept;
  kept << std::ifstream(scratch / ".window-state.json", std::ios::binary).rdbuf();
  EXPECT_EQ(kept.str(), saved);
}

TEST(Start, ASecondCopyInAFolderWhoseNameIsNoUnicodeHandsItOverWithReplacementCharacters) {
  veskor::testing::ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty());
#ifdef _WIN32
  // Windows file names may hold an unpaired surrogate.
  auto folder = scratch.path() / std::wstring{L'a', static_cast<wchar_t>(0xD800), L'-', L'b'};
#else
  // Linux file names may hold bytes that are no UTF-8.
  auto folder = scratch.path() / "a\xFF-b";
#endif
  std::error_code not_made;
  // Takes an error code, so that a system refusing the name leads to the skip or the assertion
  // below and not to an exception.
  std::filesystem::create_directory(folder, not_made);
#ifdef _WIN32
  // NTFS takes such names; Wine does not.
  if (not_made) GTEST_SKIP() << "this system cannot make a folder with such a name: " << not_made.message();
#endif
  ASSERT_FALSE(not_made) << not_made.message();
  // Works in `folder` until the end of the test, then where it was before.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  // Declared after `scratch`, so it runs first and the process has left the folder before
  // `scratch` is destroyed. It also covers the early return of a failed ASSERT. The error is
  // ignored because a throw during destruction would end the process.
  ScopeGuard back([&before] {
    std::error_code ignored;
    std::filesystem::current_path(before, ignored);
  });
  Harness harness;
  harness.transport->first = false;
  start(shell::AppContext::from_build_config(), harness.services());
  EXPECT_EQ(harness.ended, std::vector<int>{0});
  ASSERT_EQ(harness.transport->sent.size(), 1u);
  auto handoff = shell::decode_handoff(shell::handoff_kind, harness.transport->sent[0].second);
  ASSERT_TRUE(handoff);
  // EF BF BD is U+FFFD in UTF-8: the one unreadable unit becomes one replacement character, and
  // the letters around it stay. Only the end is compared, as the scratch folder's own path varies.
  EXPECT_TRUE(handoff->directory.ends_with("a\xEF\xBF\xBD-b")) << handoff->directory;
}

TEST(Start, ASecondCopyWithoutAFirstCopysListenerGivesUpAfterFortyLooks) {
  Harness harness;
  harness.transport->first = false;
  harness.transport->listener_present = false;
  auto context = shell::AppContext::from_build_config();
  auto begun = std::chrono::steady_clock::now();
  start(context, harness.services());
  auto waited = std::chrono::steady_clock::now() - begun;
  EXPECT_EQ(harness.transport->searches, 40);
  EXPECT_TRUE(harness.transport->sent.empty());
  EXPECT_EQ(harness.ended, std::vector<int>{0});
  // Forty looks have 39 pauses of 25 ms between them, 975 ms in all. There is no upper bound,
  // since a sleep may last longer on a busy machine.
  EXPECT_GE(waited, std::chrono::milliseconds(39 * 25));
}

// Each case has its own harness, as one start uses up its services. These starts fail and return
// by themselves, so no thread or `drive` is needed. The text before the cause tells the stage: a
// backend or facility that fails is worded differently from a failed setup step.
TEST(Start, FailedStartsEndWith101AndTheirMessage) {
  {
    Harness harness;
    harness.backend_fails = true;
    auto outcome = start(shell::AppContext::from_build_config(), harness.services());
    EXPECT_EQ(outcome.status, 101);
    EXPECT_EQ(outcome.message, "the VESKOR app could not start: cannot open the display");
  }
  {
    Harness harness;
    harness.record->fail_create = true;
    auto outcome = start(shell::AppContext::from_build_config(), harness.services());
    EXPECT_EQ(outcome.status, 101);
    EXPECT_EQ(outcome.message, "Failed to setup app: window creation failed");
  }
  {
    // For example a hand-off folder that is not the user's alone.
    Harness harness;
    harness.transport->claim_error = "/tmp/veskor-1000 is not a folder of this user's alone";
    auto outcome = start(shell::AppContext::from_build_config(), harness.services());
    EXPECT_EQ(outcome.status, 101);
    EXPECT_EQ(outcome.message,
              "the VESKOR app could not start: single-instance: /tmp/veskor-1000 is not a folder of this user's alone");
    // A failed claim is not taken for a second copy, which would have ended the process with 0;
    // the start also stops before a window is made.
    EXPECT_TRUE(harness.ended.empty());
    EXPECT_TRUE(harness.record->created.empty());
  }
  {
    Harness harness;
    // Makes start_update_worker return false, so the promise stays unfulfilled; run() would report
    // that as a failure of its own.
    harness.worker_fails = true;
    auto outcome = start(shell::AppContext::from_build_config(), harness.services());
    EXPECT_EQ(outcome.status, 101);
    EXPECT_EQ(outcome.message, "failed to spawn thread");
  }
}

}  // namespace
}  // namespace veskor::app
