// A running application on the headless backend, for driving command calls
// the way the script bridge does: the event loop on a thread of its own, a
// window per label at a chosen address, and replies waited for with a bound.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "headless_backend.h"
#include "webshell/app_handle.h"
#include "webshell/invoke.h"

namespace veskor::testing {

struct Reply {
  webshell::InvokeResult result;
  std::thread::id thread;  // where respond ran
};

class HeadlessApp {
 public:
  explicit HeadlessApp(webshell::CommandHandler handler);
  ~HeadlessApp();
  HeadlessApp(const HeadlessApp&) = delete;
  HeadlessApp& operator=(const HeadlessApp&) = delete;

  // The address the window with this label shows from now on; the window
  // is made when there is none.
  void show(const std::string& label, const std::string& url);
  // Sends a bridge call from the window and returns at once; the reply
  // arrives through `respond`. A label that names no window sends it from a
  // window that closes right after.
  void send(webshell::Invoke invoke);
  // Sends a call and waits (bounded) for its reply; nothing when none came.
  std::optional<Reply> call(const std::string& command, const Json& args, const std::string& label = "main");

  const webshell::AppHandle& handle() const { return *app_; }
  std::thread::id loop_thread() const { return loop_.get_id(); }

 private:
  std::shared_ptr<HeadlessBackend::Record> record_;
  HeadlessBackend* backend_ = nullptr;
  std::optional<webshell::AppHandle> app_;
  std::thread loop_;
};

// The address of a site page, on the build's service host.
std::string site_url(std::string_view path = "/");

}  // namespace veskor::testing
