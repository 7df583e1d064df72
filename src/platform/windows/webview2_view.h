// The engine's view inside one window: its controller and webview, the
// shell's settings and scripts, the packaged pages, the bridge and the two
// rules. The view comes asynchronously; until then it keeps the address it
// is asked to show. The engine's handlers hold it weakly: a view that is gone
// (its window closed) answers nothing, and a reply for a document that has
// since been left is dropped.
#pragma once

#include <windows.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "platform/windows/webview2/abi.h"
#include "platform/windows/webview2/com_ptr.h"
#include "webshell/app_config.h"
#include "webshell/main_queue.h"
#include "webshell/platform_window.h"
#include "webshell/window.h"

namespace veskor::platform {

// What every view takes from the backend; all of it outlives the views.
struct ViewContext {
  const webshell::AppConfig* config = nullptr;
  std::shared_ptr<webshell::MainQueue> main_queue;  // replies leave from the main thread
};

class WebView2View final : public std::enable_shared_from_this<WebView2View> {
 public:
  using Failed = std::function<void(const std::string& error)>;
  using Shown = std::function<void()>;

  WebView2View(HWND parent, webshell::WindowDescription description, webshell::WindowEvents& events,
               ViewContext context);
  WebView2View(const WebView2View&) = delete;
  WebView2View& operator=(const WebView2View&) = delete;

  // Starts making the controller in `environment`. Exactly one of the two
  // runs later, from the loop: `shown` once the view shows the first address,
  // `failed` when the engine refused the view.
  void create(webview2::ComPtr<webview2::ICoreWebView2Environment> environment, Shown shown, Failed failed);

  webshell::Status navigate(const std::string& url);
  std::string current_url() const;
  void fit(const RECT& client);
  void parent_moved();
  void focus();
  // The engine lets go of the view; nothing reaches the window afterwards.
  void close();

 private:
  std::expected<void, std::string> attach(webview2::ICoreWebView2Controller* controller);
  void apply_settings();
  void add_scripts();
  std::expected<void, std::string> add_handlers();

  HRESULT on_navigation_starting(webview2::ICoreWebView2NavigationStartingEventArgs* args);
  HRESULT on_content_loading();
  HRESULT on_new_window_requested(webview2::ICoreWebView2NewWindowRequestedEventArgs* args);
  HRESULT on_web_message(webview2::ICoreWebView2WebMessageReceivedEventArgs* args);
  HRESULT on_web_resource_requested(webview2::ICoreWebView2WebResourceRequestedEventArgs* args);
  void post_reply(std::uint64_t document, const std::string& json);

  HWND parent_;
  webshell::WindowDescription description_;
  webshell::WindowEvents* events_;  // null once closed
  ViewContext context_;
  std::string url_;  // what the view is to show once it exists
  // Counts the top-level documents the view has shown, at their commit: a
  // reply is for the document of the count it was asked under. A navigation
  // that never commits (a download, a 204, a stop) leaves the page as it was.
  std::uint64_t document_ = 0;
  webview2::ComPtr<webview2::ICoreWebView2Environment> environment_;
  webview2::ComPtr<webview2::ICoreWebView2Controller> controller_;
  webview2::ComPtr<webview2::ICoreWebView2> webview_;
};

}  // namespace veskor::platform
