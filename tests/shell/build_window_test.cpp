#include "shell/build_window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "addresses.h"
#include "base/url.h"
#include "running_app.h"
#include "shell/page_script.h"
#include "shell/user_agent.h"

namespace veskor::shell {
namespace {

using testing::address;
using testing::RunningApp;
using Strings = std::vector<std::string>;

veskor::testing::HeadlessWindow window(RunningApp& app, const std::string& label) {
  std::lock_guard lock(app.record().mutex);
  auto found = app.record().windows.find(label);
  if (found == app.record().windows.end()) {
    ADD_FAILURE() << "no window " << label;
    return {};
  }
  return found->second;
}

template <class T>
T recorded(RunningApp& app, T RunningApp::Record::*field) {
  std::lock_guard lock(app.record().mutex);
  return app.record().*field;
}

bool created_count(RunningApp& app, std::size_t count) {
  return app.wait_for([count](const RunningApp::Record& record) { return record.created.size() == count; });
}

TEST(BuildWindow, MainWindowOpensTheLauncherPageAndIsRaisedTo900x600) {
  RunningApp app(create_main_window);
  app.call_on_main([](auto&) {});
  EXPECT_EQ(recorded(app, &RunningApp::Record::created), Strings{"main"});
  veskor::testing::HeadlessWindow main = window(app, "main");
  const webshell::WindowDescription& description = main.description;
  EXPECT_EQ(description.url, address("{scheme}://{local}/index.html"));
  EXPECT_EQ(description.title, "VESKOR");
  EXPECT_EQ(description.inner_size.width, 1280);
  EXPECT_EQ(description.inner_size.height, 800);
  EXPECT_EQ(description.min_inner_size.width, 900);
  EXPECT_EQ(description.min_inner_size.height, 600);
  EXPECT_TRUE(description.centered);
  EXPECT_TRUE(description.content_protected);
  EXPECT_EQ(description.user_agent, user_agent("120.0.1.2", "0.3.0"));
  EXPECT_EQ(description.init_script, page_script());
  EXPECT_TRUE(description.on_navigation);
  EXPECT_TRUE(description.on_new_window);
  EXPECT_EQ(main.calls, Strings{"min 900x600"});
}

TEST(BuildWindow, WithoutAnEngineVersionTheUserAgentCarries0000) {
  RunningApp app(create_main_window, [](RunningApp::Record& record) { record.engine_missing = true; });
  app.call_on_main([](auto&) {});
  EXPECT_EQ(window(app, "main").description.user_agent,
            "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/0.0.0.0 "
            "Safari/537.36 Edg/0.0.0.0 VESKOR-Desktop/0.3.0 (Windows)");
}

TEST(BuildWindow, AFailedMainWindowFailsTheSetupStep) {
  RunningApp app(create_main_window, [](RunningApp::Record& record) { record.fail_create = true; });
  auto result = app.finish();
  ASSERT_TRUE(result.has_value());
  ASSERT_FALSE(result->has_value());
  EXPECT_EQ(result->error(), "window creation failed");
  EXPECT_TRUE(recorded(app, &RunningApp::Record::created).empty());
}

TEST(BuildWindow, AnApplicationThatEndsWithItsWindowOpenIsFreed) {
  std::optional<webshell::WeakAppHandle> weak;
  {
    RunningApp app(create_main_window);
    app.call_on_main([](auto&) {});
    ASSERT_EQ(recorded(app, &RunningApp::Record::created), Strings{"main"});
    weak.emplace(app.handle());
  }
  EXPECT_FALSE(weak->lock()) << "the window's handlers keep the application";
}

TEST(BuildWindow, BuildWindowHandsBackTheShellsError) {
  RunningApp app([](const webshell::AppHandle&) -> webshell::Status { return {}; },
                 [](RunningApp::Record& record) { record.fail_create = true; });
  webshell::Status built = build_window(app.handle(), "view-7", address("https://{host}/"), 1100);
  ASSERT_FALSE(built.has_value());
  EXPECT_EQ(built.error(), "window creation failed");
}

TEST(BuildWindow, SitePagesAskingForANewWindowGetNumberedExtraWindows) {
  RunningApp app(create_main_window);
  auto request = [&](const std::string& from, const std::string& url, bool by_user = true) {
    app.call_on_main(
        [&](veskor::testing::HeadlessBackend& backend) { backend.request_new_window(from, url, by_user); });
  };

  // What script asks for on its own neither takes a label nor reaches the system.
  request("main", address("https://{host}/by-script"), false);
  request("main", "https://other.example/by-script", false);
  request("main", address("https://{host}/report/7?x=1#y"));
  ASSERT_TRUE(created_count(app, 2));
  // Nothing of these may take a label or open a window.
  request("main", "");
  request("main", "about:blank");
  request("main", address("blob:https://{host}/4a1e7f"));
  request("main", address("{scheme}://{local}/index.html"));
  request("main", "data:text/html,x");
  request("main", "veskor://account");
  // These go to the system.
  request("main", "https://other.example/page");
  request("main", address("http://{host}/"));
  request("main", "mailto:someone@example.com");
  {
    std::lock_guard lock(app.record().mutex);
    app.record().engine_version = "121.0.0.0";
  }
  request("main", address("https://www.{host}/"));
  ASSERT_TRUE(created_count(app, 3));
  // Extra windows carry the same rules.
  request("view-1", address("https://{host}/third"));
  ASSERT_TRUE(created_count(app, 4));
  request("view-2", "tel:+15551234567");
  // The system's handler gets one argument, whatever the address holds.
  request("view-2", "mailto:a\"b c\\d");

  EXPECT_EQ(recorded(app, &RunningApp::Record::created), (Strings{"main", "view-1", "view-2", "view-3"}));
  EXPECT_EQ(recorded(app, &RunningApp::Record::opened),
            (Strings{"https://other.example/page", address("http://{host}/"), "mailto:someone@example.com",
                     "tel:+15551234567", "mailto:a%22b%20c%5Cd"}));

  struct Expected {
    const char* label;
    const char* url;
    const char* engine;
  };
  const Expected extra[] = {
      {"view-1", "https://{host}/report/7?x=1#y", "120.0.1.2"},
      {"view-2", "https://www.{host}/", "121.0.0.0"},
      {"view-3", "https://{host}/third", "121.0.0.0"},
  };
  for (const Expected& e : extra) {
    SCOPED_TRACE(e.label);
    veskor::testing::HeadlessWindow view = window(app, e.label);
    EXPECT_EQ(view.description.url, address(e.url));
    EXPECT_EQ(view.description.title, "VESKOR");
    EXPECT_EQ(view.description.inner_size.width, 1100);
    EXPECT_EQ(view.description.inner_size.height, 800);
    EXPECT_EQ(view.description.min_inner_size.width, 600);
    EXPECT_EQ(view.description.min_inner_size.height, 400);
    EXPECT_TRUE(view.description.centered);
    EXPECT_TRUE(view.description.content_protected);
    EXPECT_EQ(view.description.user_agent, user_agent(std::string(e.engine), "0.3.0"));
    EXPECT_EQ(view.description.init_script, page_script());
    EXPECT_TRUE(view.calls.empty());
  }
}

TEST(BuildWindow, NumberingStartsAgainInTheNextRun) {
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    RunningApp app(create_main_window);
    app.call_on_main([](veskor::testing::HeadlessBackend& backend) {
      backend.request_new_window("main", address("https://{host}/"));
    });
    ASSERT_TRUE(created_count(app, 2));
    EXPECT_EQ(recorded(app, &RunningApp::Record::created), (Strings{"main", "view-1"}));
  }
}

TEST(BuildWindow, WindowsNavigateByTheNavigationRule) {
  RunningApp app(create_main_window);
  app.call_on_main([](veskor::testing::HeadlessBackend& backend) {
    backend.request_new_window("main", address("https://{host}/"));
  });
  ASSERT_TRUE(created_count(app, 2));

  struct Case {
    const char* url;
    bool proceeds;
    bool opened;
  };
  const Case cases[] = {
      {"https://{host}/account", true, false},
      {"https://www.{host}:443/x", true, false},
      {"{scheme}://{local}/index.html?offline=1&return=x", true, false},
      {"about:blank", true, false},
      {"https://{host}:8443/", false, true},
      {"https://other.example/", false, true},
      {"mailto:someone@example.com", false, true},
      {"data:text/html,x", false, false},
      {"file:///etc/passwd", false, false},
      {"veskor://account", false, false},
  };
  for (const char* label : {"main", "view-1"}) {
    for (const Case& c : cases) {
      std::string url = address(c.url);
      SCOPED_TRACE(std::string(label) + " to " + url);
      std::string before = window(app, label).url;
      std::size_t opened_before = recorded(app, &RunningApp::Record::opened).size();
      bool proceeded = false;
      app.call_on_main(
          [&](veskor::testing::HeadlessBackend& backend) { proceeded = backend.start_navigation(label, url); });
      EXPECT_EQ(proceeded, c.proceeds);
      Strings opened = recorded(app, &RunningApp::Record::opened);
      EXPECT_EQ(opened.size(), opened_before + (c.opened ? 1 : 0));
      if (c.opened) {
        EXPECT_EQ(opened.back(), parse_url(url)->href());
      }
      if (!c.proceeds) {
        EXPECT_EQ(window(app, label).url, before);
      }
    }
  }
}

}  // namespace
}  // namespace veskor::shell
