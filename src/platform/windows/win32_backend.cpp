#include "platform/windows/win32_backend.h"

#include <shellapi.h>

#include <cstdio>
#include <thread>

#include "platform/windows/base/wide_text.h"
#include "platform/windows/missing_runtime_dialog.h"
#include "platform/windows/task_dialog_prompt.h"
#include "platform/windows/win32_window.h"

namespace veskor::platform {
namespace {

constexpr wchar_t dispatcher_class[] = L"VeskorDispatcher";
constexpr UINT drain_main_queue = WM_APP + 1;
// The status of a start that failed (as the shell's own start failures end).
constexpr int start_failure_status = 101;

}  // namespace

std::expected<std::unique_ptr<Win32Backend>, std::string> Win32Backend::create(
    const webshell::BackendOptions& options) {
  // The engine wants a single-threaded apartment on the thread of its windows.
  ComApartment com;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  Win32Window::register_class(instance);
  WNDCLASSEXW dispatcher{};
  dispatcher.cbSize = sizeof(dispatcher);
  dispatcher.lpfnWndProc = dispatcher_proc;
  dispatcher.hInstance = instance;
  dispatcher.lpszClassName = dispatcher_class;
  RegisterClassExW(&dispatcher);
  WindowHandle handle(
      CreateWindowExW(0, dispatcher_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr));
  if (!handle) return std::unexpected("CreateWindowExW failed (" + std::to_string(GetLastError()) + ")");
  auto backend = std::make_unique<Win32Backend>(std::move(handle), std::move(com), options);
  SetWindowLongPtrW(backend->dispatcher_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(backend.get()));
  return backend;
}

LRESULT CALLBACK Win32Backend::dispatcher_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == drain_main_queue) {
    auto* backend = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (backend && backend->main_queue_) backend->main_queue_->drain();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void Win32Backend::attach(const webshell::AppConfig& config, std::shared_ptr<webshell::MainQueue> main_queue) {
  config_ = &config;
  main_queue_ = std::move(main_queue);
}

bool Win32Backend::wake() { return PostMessageW(dispatcher_.get(), drain_main_queue, 0, 0) != 0; }

int Win32Backend::run() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return exit_code_;
}

void Win32Backend::exit(int code) {
  exit_code_ = code;
  PostQuitMessage(code);
}

std::expected<std::unique_ptr<webshell::PlatformWindow>, std::string> Win32Backend::create_window(
    webshell::WindowDescription description, webshell::WindowEvents& events) {
  if (auto started = environment_.start(); !started) {
    if (started.error().failure == webview2::LoaderFailure::RuntimeNotFound) {
      // Shown before the window fails: the person learns what to install.
      (void)show_missing_runtime_dialog(nullptr, [this](const std::string& url) { (void)open_with_system(url); });
    }
    return std::unexpected(started.error().text);
  }
  WindowContext context;
  context.view = {config_, main_queue_};
  context.environment = &environment_;
  context.on_view_shown = [this] { any_view_shown_ = true; };
  context.on_view_failed = [this](HWND window, const std::string& error) { on_view_failed(window, error); };
  return Win32Window::create(std::move(description), events, context);
}

void Win32Backend::on_view_failed(HWND window, const std::string& error) {
  // A window closed before its view came: its view is not wanted, and the
  // close has taken its own way (an ordinary exit, for the main window).
  if (!IsWindow(window)) return;
  if (any_view_shown_) {
    // A later window without its view shows nothing: it goes, as an extra
    // window that cannot be made simply does not open.
    PostMessageW(window, WM_CLOSE, 0, 0);
    return;
  }
  // The first window's view is part of the setup step, and its failure ends
  // the start as the step's own errors do.
  std::fprintf(stderr, "Failed to setup app: %s\n", error.c_str());
  exit(start_failure_status);
}

std::expected<std::string, std::string> Win32Backend::engine_version() {
  auto version = webview2::runtime_version_string();
  if (!version) return std::unexpected(version.error().text);
  return *version;
}

webshell::Status Win32Backend::open_with_system(const std::string& url) {
  // Any thread: the shell may hand the address to an extension made through COM.
  ComApartment com;
  std::wstring file = to_wide(url);
  SHELLEXECUTEINFOW execute{};
  execute.cbSize = sizeof execute;
  // Called from the engine's callbacks too: an address no program takes
  // fails here instead of opening the system's own dialogs in a nested loop;
  // and done before the call returns, whatever the thread.
  execute.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  execute.lpVerb = L"open";
  execute.lpFile = file.c_str();
  execute.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&execute)) {
    return std::unexpected("ShellExecuteExW failed (" + std::to_string(GetLastError()) + ")");
  }
  return {};
}

void Win32Backend::show_message_dialog(webshell::MessageDialog dialog, std::function<void(bool)> answered) {
  // The dialog runs on its own thread so the main window stays usable. The
  // answer may open or start something through the shell, which wants COM.
  std::thread([dialog = std::move(dialog), answered = std::move(answered)] {
    ComApartment com;
    answered(ask_with_task_dialog(dialog));
  }).detach();
}

}  // namespace veskor::platform

namespace veskor::webshell {
void prepare_platform_process() {
  // Per monitor (v2): Windows neither stretches our windows as bitmaps nor
  // hands us scaled coordinates, sends WM_DPICHANGED when a window changes
  // monitor, and scales the frame itself. Looked up at run time, as it came
  // with Windows 10 1703; systems that refuse v2 get the first per-monitor
  // mode, older ones system awareness.
  using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  auto set_context = user32 ? reinterpret_cast<SetContext>(
                                  reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")))
                            : nullptr;
  if (set_context) {
    if (set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return;
    // Already chosen for the process (Wine makes every process per monitor).
    if (GetLastError() == ERROR_ACCESS_DENIED) return;
    if (set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE)) return;
  }
  SetProcessDPIAware();
}

std::expected<std::unique_ptr<Backend>, std::string> make_platform_backend(const BackendOptions& options) {
  auto backend = platform::Win32Backend::create(options);
  if (!backend) return std::unexpected(backend.error());
  return std::unique_ptr<Backend>(std::move(*backend));
}
}  // namespace veskor::webshell
