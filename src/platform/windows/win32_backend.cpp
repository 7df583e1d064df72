#include "platform/windows/win32_backend.h"

#include <shellapi.h>

#include <thread>

#include "base/utf16.h"
#include "platform/windows/win32_window.h"

namespace veskor::platform {
namespace {

constexpr wchar_t dispatcher_class[] = L"VeskorDispatcher";
constexpr UINT drain_main_queue = WM_APP + 1;

}  // namespace

std::expected<std::unique_ptr<Win32Backend>, std::string> Win32Backend::create() {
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
  auto backend = std::make_unique<Win32Backend>(std::move(handle));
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
  return Win32Window::create(std::move(description), events);
}

std::expected<std::string, std::string> Win32Backend::engine_version() {
  return std::unexpected(std::string("the browser engine loader is not available"));
}

webshell::Status Win32Backend::open_with_system(const std::string& url) {
  auto result =
      reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", to_wide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result <= 32) return std::unexpected("ShellExecuteW failed (" + std::to_string(result) + ")");
  return {};
}

void Win32Backend::show_message_dialog(webshell::MessageDialog dialog, std::function<void(bool)> answered) {
  // The dialog runs on its own thread so the main window stays usable.
  std::thread([dialog = std::move(dialog), answered = std::move(answered)] {
    int choice = MessageBoxW(nullptr, to_wide(dialog.message).c_str(), to_wide(dialog.title).c_str(),
                             MB_OKCANCEL | MB_ICONINFORMATION);
    answered(choice == IDOK);
  }).detach();
}

}  // namespace veskor::platform

namespace veskor::webshell {
std::expected<std::unique_ptr<Backend>, std::string> make_platform_backend() {
  auto backend = platform::Win32Backend::create();
  if (!backend) return std::unexpected(backend.error());
  return std::unique_ptr<Backend>(std::move(*backend));
}
}  // namespace veskor::webshell
