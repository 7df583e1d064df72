// Windows as the shell keeps them, on the headless backend: found by label,
// one error for a label without a window, and a destroyed window deleted
// only after the backend's report has returned.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "headless_backend.h"
#include "webshell/app_handle.h"
#include "webshell/builder.h"

namespace veskor::webshell {
namespace {

using Record = testing::HeadlessBackend::Record;
using Strings = std::vector<std::string>;

WindowDescription labelled(const std::string& label) {
  WindowDescription description;
  description.label = label;
  description.url = "https://localhost/" + label;
  return description;
}

// Runs `setup` as the setup step of an application on the headless backend,
// then `after` as a task of the loop, which ends after it.
void run_app(const std::shared_ptr<Record>& record,
             std::function<void(const AppHandle&, testing::HeadlessBackend&)> setup,
             std::function<void(const AppHandle&)> after = {}, WindowEventHandler on_event = {}) {
  auto backend = std::make_unique<testing::HeadlessBackend>(record);
  testing::HeadlessBackend* engine = backend.get();
  Builder builder;
  builder.window_event_handler(std::move(on_event));
  builder.setup([&](const AppHandle& app) -> Status {
    setup(app, *engine);
    app.post_to_main([app, &after] {
      if (after) after(app);
      app.request_exit(0);
    });
    return {};
  });
  auto app = builder.build({}, std::move(backend), {});
  ASSERT_TRUE(app);
  auto code = app->run();
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 0);
}

TEST(WindowLookup, ASecondWindowUnderATakenLabelIsRefusedBeforeTheBackendMakesIt) {
  auto record = std::make_shared<Record>();
  run_app(record, [](const AppHandle& app, testing::HeadlessBackend&) {
    ASSERT_TRUE(app.create_window(labelled("main")));
    Status second = app.create_window(labelled("main"));
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "a window labelled 'main' already exists");
    EXPECT_EQ(app.window_labels(), Strings{"main"});
  });
  EXPECT_EQ(record->created, Strings{"main"});
}

TEST(WindowLookup, EveryOperationOnALabelWithoutAWindowGivesTheOneError) {
  using Operation = std::function<std::optional<std::string>(const AppHandle&, const std::string&)>;
  auto error_of = [](auto result) -> std::optional<std::string> {
    if (result) return std::nullopt;
    return result.error();
  };
  const std::pair<const char*, Operation> operations[] = {
      {"show", [&](const AppHandle& app, const std::string& label) { return error_of(app.show(label)); }},
      {"unminimize", [&](const AppHandle& app, const std::string& label) { return error_of(app.unminimize(label)); }},
      {"set_focus", [&](const AppHandle& app, const std::string& label) { return error_of(app.set_focus(label)); }},
      {"close", [&](const AppHandle& app, const std::string& label) { return error_of(app.close(label)); }},
      {"navigate",
       [&](const AppHandle& app, const std::string& label) { return error_of(app.navigate(label, "https://a/")); }},
      {"current_url", [&](const AppHandle& app, const std::string& label) { return error_of(app.current_url(label)); }},
      {"geometry", [&](const AppHandle& app, const std::string& label) { return error_of(app.geometry(label)); }},
      {"set_geometry",
       [&](const AppHandle& app, const std::string& label) { return error_of(app.set_geometry(label, {})); }},
      {"set_min_inner_size",
       [&](const AppHandle& app, const std::string& label) {
         return error_of(app.set_min_inner_size(label, {900, 600}));
       }},
  };
  auto record = std::make_shared<Record>();
  run_app(record, [&](const AppHandle& app, testing::HeadlessBackend&) {
    for (const auto& [name, operation] : operations) {
      SCOPED_TRACE(name);
      // Made anew after close.
      if (!app.has_window("main")) {
        ASSERT_TRUE(app.create_window(labelled("main")));
      }
      EXPECT_EQ(operation(app, "view-3"), "no window labelled 'view-3'");
      EXPECT_EQ(operation(app, "main"), std::nullopt);
    }
  });
}

TEST(WindowLookup, ADestroyedWindowLeavesAtOnceAndIsDeletedAfterTheReport) {
  auto record = std::make_shared<Record>();
  Strings seen;
  auto on_event = [&](const AppHandle& app, const std::string& label, WindowEvent event) {
    if (event != WindowEvent::Destroyed) return;
    seen.push_back(label);
    // Inside the backend's report: gone from the shell, not yet deleted.
    EXPECT_FALSE(app.has_window(label));
    std::lock_guard lock(record->mutex);
    EXPECT_TRUE(record->deleted.empty());
  };
  run_app(
      record,
      [](const AppHandle& app, testing::HeadlessBackend& engine) {
        ASSERT_TRUE(app.create_window(labelled("main")));
        ASSERT_TRUE(app.create_window(labelled("view-1")));
        engine.destroy_window("main");
        EXPECT_EQ(app.window_labels(), Strings{"view-1"});
        EXPECT_EQ(app.current_url("main").error(), "no window labelled 'main'");
        // The label can be taken again.
        ASSERT_TRUE(app.create_window(labelled("main")));
      },
      [&](const AppHandle& app) {
        std::lock_guard lock(record->mutex);
        EXPECT_EQ(record->deleted, Strings{"main"});
        EXPECT_EQ(app.window_labels(), (Strings{"main", "view-1"}));
      },
      on_event);
  EXPECT_EQ(seen, Strings{"main"});
}

TEST(WindowLookup, CloseAsksToCloseThenTheWindowIsGone) {
  auto record = std::make_shared<Record>();
  std::vector<std::pair<std::string, WindowEvent>> events;
  run_app(
      record,
      [](const AppHandle& app, testing::HeadlessBackend&) {
        ASSERT_TRUE(app.create_window(labelled("view-1")));
        ASSERT_TRUE(app.close("view-1"));
        EXPECT_FALSE(app.has_window("view-1"));
      },
      {}, [&](const AppHandle&, const std::string& label, WindowEvent event) { events.emplace_back(label, event); });
  EXPECT_EQ(events, (std::vector<std::pair<std::string, WindowEvent>>{{"view-1", WindowEvent::CloseRequested},
                                                                      {"view-1", WindowEvent::Destroyed}}));
  EXPECT_EQ(record->deleted, Strings{"view-1"});
}

}  // namespace
}  // namespace veskor::webshell
