/*
 * Runs an application on the headless backend for tests of command handlers. The constructor
 * starts the loop thread, which builds the application and gives its handle back from the setup
 * step. Calls are then posted to that loop, pass through the backend into the shell, and come back
 * through the invoke's respond callback. The record holds the windows and is shared with the
 * backend, so its mutex guards direct changes from the test thread.
 */
#include "headless_app.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>

#include "build_config.h"
#include "webshell/builder.h"

namespace veskor::testing {

std::string site_url(std::string_view path) {
  return "https://" + std::string(config::service_host) + std::string(path);
}

HeadlessApp::HeadlessApp(webshell::CommandHandler handler) : record_(std::make_shared<HeadlessBackend::Record>()) {
  auto backend = std::make_unique<HeadlessBackend>(record_);
  // Kept as a plain pointer because ownership moves on to the builder; send() uses it on the loop
  // thread.
  backend_ = backend.get();
  std::promise<webshell::AppHandle> started;
  auto running = started.get_future();
  loop_ = std::thread([&, backend = std::move(backend)]() mutable {
    webshell::AppConfig config;
    config.product_name = std::string(config::product_name);
    config.version = std::string(config::app_version);
    config.identifier = "localhost.app";
    // Let every call through, so that only the commands' own check decides.
    config.permission_check = [](std::string_view, const webshell::Caller&) { return true; };
    webshell::Builder builder;
    builder.command_handler(std::move(handler)).setup([&](const webshell::AppHandle& app) -> webshell::Status {
      started.set_value(app);
      return {};
    });
    auto app = builder.build(std::move(config), std::move(backend), {});
    if (!app) {
      started.set_exception(std::make_exception_ptr(std::runtime_error(app.error())));
      return;
    }
    app->run();
  });
  // Blocks until the setup step has run, so the other methods can rely on app_ being set.
  app_ = running.get();
}

HeadlessApp::~HeadlessApp() {
  // The exit request has to come before the join, since the loop does not end by itself.
  app_->request_exit(0);
  loop_.join();
  app_.reset();
}

void HeadlessApp::show(const std::string& label, const std::string& url) {
  if (!app_->has_window(label)) {
    webshell::WindowDescription description;
    description.label = label;
    description.url = url;
    if (auto created = app_->create_window(std::move(description)); !created) {
      ADD_FAILURE() << "the window " << label << " was not made: " << created.error();
      return;
    }
  }
  // The page is there already, as if the engine had loaded it.
  std::lock_guard lock(record_->mutex);
  // Writes the address straight into the record, so no navigation handler is asked and no call is
  // recorded.
  record_->windows.at(label).url = url;
}

void HeadlessApp::send(webshell::Invoke invoke) {
  // The handle is copied and the invoke moved into the task, so the caller may return before it
  // runs.
  app_->post_to_main([app = *app_, backend = backend_, invoke = std::move(invoke)]() mutable {
    // A label without a window stands for a window that closed right after
    // its page sent the call: the call is on its way, the window is not.
    std::string label = invoke.caller.window_label;
    // Decided on the loop thread, right before the call goes out, and remembered, because the
    // window made below would change the answer.
    bool gone = !app.has_window(label);
    if (gone) {
      webshell::WindowDescription description;
      description.label = label;
      (void)app.create_window(std::move(description));
    }
    (void)backend->send_invoke(std::move(invoke));
    // Comes after the call was handed over: without a live window the backend would not deliver it
    // at all.
    if (gone) backend->destroy_window(label);
  });
}

std::optional<Reply> HeadlessApp::call(const std::string& command, const Json& args, const std::string& label) {
  // Shared with the respond callback, so a reply that comes after the time-out still finds its
  // promise.
  auto reply = std::make_shared<std::promise<Reply>>();
  auto arrived = reply->get_future();
  webshell::Invoke invoke;
  invoke.command = command;
  invoke.args = args;
  invoke.caller.window_label = label;
  invoke.caller.url = site_url();
  invoke.respond = [reply](webshell::InvokeResult result) {
    // Takes the id of the thread that runs respond, which lets a test compare it with
    // loop_thread().
    reply->set_value({std::move(result), std::this_thread::get_id()});
  };
  send(std::move(invoke));
  if (arrived.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return std::nullopt;
  return arrived.get();
}

}  // namespace veskor::testing
